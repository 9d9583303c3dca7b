// Glenvo.INI beside the program: [CardInfo] with the folders and the start
// template, [Status] and [TextTool] with the text tool's settings.
#include <cstdio>
#include <cstring>

#include "fieldlist.h"
#include "glenvo.h"
#include "thumbs.h"

// Reads the program's settings from the INI file into Settings, Card and the text tool's globals,
// and writes the text tool's part back. SetSettingsFileFromProgram has to run first, because the
// reads and writes here go through the path in SettingsFile. LoadSettings is the way in: it resets
// the font, has LoadCardInfo resolve the folders and open a start template, then lays the stored
// font, alignment and color over the defaults. Status values are addressed by id through one table
// that both reading and writing use, so the two directions cannot disagree on a key.
CardInfoSettings Settings;
// Has to hold a full path: the profile functions look for a bare file name in the Windows folder.
char SettingsFile[MAX_PATH];
// Zero-based position of the start template in the order FindFirstFileA lists the *.CTP files. It
// is also 0 when the folder has none.
int CurrentTemplateItem = -1;

namespace {

const char kCardInfo[] = "CardInfo";

struct StatusKey {
  int id;
  const char* section;
  const char* key;
};
const StatusKey kStatusKeys[] = {
    {kSettingToolbar, "Status", "Toolbar"},     {kSettingFont, "Status", "Font"},
    {kSettingSize, "Status", "Size"},           {kSettingBold, "Status", "Bold"},
    {kSettingItalic, "Status", "Italic"},       {kSettingUnderline, "Status", "Underline"},
    {kSettingAlignment, "Status", "Alignment"}, {kSettingTextColor, "TextTool", "TextColorID"},
    {kSettingToolTip, "Status", "ToolTip"},
};

// An unknown id gives nullptr, which the read functions turn into FALSE and WriteStatusSetting
// into doing nothing.
const StatusKey* FindStatusKey(int id) {
  for (const StatusKey& key : kStatusKeys) {
    if (key.id == id) return &key;
  }
  return nullptr;
}

// A missing key yields an empty string. The value buffer needs 256 bytes, since ResolveFolder
// later copies that many into it.
void ReadCardInfoString(const char* key, char* value) {
  GetPrivateProfileStringA(kCardInfo, key, "", value, 255, SettingsFile);
}

}  // namespace

// The installed kit names its folders relative to the program, so that the
// suite works wherever it was put; a full path is taken as it stands.
void ResolveFolder(char* folder) {
  // An empty value, a leading slash or a drive colon counts as not relative. The test for '\0'
  // comes first so that folder[1] is read only when it belongs to the string.
  bool relative = folder[0] != '\0' && folder[0] != '\\' && folder[0] != '/' && folder[1] != ':';
  // A joined length of 255 still leaves room for the terminator; anything longer keeps the value
  // unchanged.
  if (!relative || std::strlen(ProgramFolder) + std::strlen(folder) >= 256) return;
  char resolved[256];
  // There is no separator in the format, so ProgramFolder has to end in one: "C:\Kit\" and
  // "Cards\" give "C:\Kit\Cards\".
  std::snprintf(resolved, sizeof resolved, "%s%s", ProgramFolder, folder);
  std::memcpy(folder, resolved, sizeof resolved);
}

namespace {

// Finds the start template: "Template" when it is one of the templates of the
// template folder, else the first template found, written back to "Template".
void FindStartTemplate(char* startTemplate) {
  startTemplate[0] = '\0';
  char pattern[MAX_PATH];
  std::snprintf(pattern, sizeof pattern, "%s*.CTP", Settings.cardPath);
  CurrentTemplateItem = -1;
  if (Settings.templatePath[0] != '\0') {
    WIN32_FIND_DATAA found;
    HANDLE walk = FindFirstFileA(pattern, &found);
    bool matched = false;
    if (walk != INVALID_HANDLE_VALUE) {
      do {
        // Counting from -1 before the comparison makes the first file 0; a match on the third file
        // leaves 2.
        ++CurrentTemplateItem;
        char candidate[MAX_PATH];
        std::snprintf(candidate, sizeof candidate, "%s%s", Settings.cardPath, found.cFileName);
        // Compares whole paths without regard to case, so a template outside the card folder does
        // not match.
        if (lstrcmpiA(candidate, Settings.templatePath) == 0) {
          matched = true;
          break;
        }
      } while (FindNextFileA(walk, &found));
      FindClose(walk);
    }
    // Without a match the counter stands on the last file, so it is set back to send the search
    // into the fallback below.
    if (!matched) CurrentTemplateItem = -1;
  }
  if (CurrentTemplateItem == -1) {
    CurrentTemplateItem = 0;
    WIN32_FIND_DATAA found;
    HANDLE walk = FindFirstFileA(pattern, &found);
    if (walk != INVALID_HANDLE_VALUE) {
      std::snprintf(startTemplate, 256, "%s%s", Settings.cardPath, found.cFileName);
      FindClose(walk);
    }
    // With no template in the folder this stores an empty value, and the empty startTemplate tells
    // LoadCardInfo to open nothing.
    WritePrivateProfileStringA(kCardInfo, "Template", startTemplate, SettingsFile);
  } else {
    lstrcpynA(startTemplate, Settings.templatePath, 256);
  }
}

}  // namespace

// Overwrites what follows the last dot, in place, so the buffer must have room for the new
// extension. A path without a dot stays as it is.
void ReplaceExtension(char* path, const char* extension) {
  char* dot = std::strrchr(path, '.');
  if (dot) std::strcpy(dot + 1, extension);
}

void SetSettingsFileFromProgram(const char* programPath) {
  // Copies at most MAX_PATH - 5 characters, so that the new extension fits even where the old one
  // was shorter.
  lstrcpynA(SettingsFile, programPath, sizeof SettingsFile - 4);
  ReplaceExtension(SettingsFile, "INI");
}

// The value is both input and output: what the caller puts in is the default for a missing key,
// and an unknown id leaves it untouched.
BOOL ReadStatusSetting(int id, int* value) {
  const StatusKey* key = FindStatusKey(id);
  if (!key) return FALSE;
  *value = static_cast<int>(GetPrivateProfileIntA(key->section, key->key, *value, SettingsFile));
  return TRUE;
}

BOOL ReadStatusSettingText(int id, char* text, int size) {
  const StatusKey* key = FindStatusKey(id);
  if (!key) return FALSE;
  GetPrivateProfileStringA(key->section, key->key, text, text, size, SettingsFile);
  return TRUE;
}

void WriteStatusSetting(int id, const char* text) {
  const StatusKey* key = FindStatusKey(id);
  if (key) WritePrivateProfileStringA(key->section, key->key, text, SettingsFile);
}

void LoadCardInfo() {
  Card.marker = 1;
  Settings.cardThumb = static_cast<int>(GetPrivateProfileIntA(kCardInfo, "Cardthumb", 1, SettingsFile));
  Settings.photoThumb = static_cast<int>(GetPrivateProfileIntA(kCardInfo, "PhotoThumb", 1, SettingsFile));
  struct {
    const char* key;
    char* value;
  } folders[] = {
      {"StampPath", Settings.stampPath}, {"PhotoPath", Settings.photoPath},
      {"FramePath", Settings.framePath}, {"CardPath", Settings.cardPath},
      {"WallPaperPath", Settings.wallPaperPath}, {"TempPath", Settings.tempPath},
      {"ThumbPath", Settings.thumbPath},
  };
  // The folders come before the template because FindStartTemplate builds its search pattern and
  // its candidates from the resolved cardPath.
  for (auto& folder : folders) {
    ReadCardInfoString(folder.key, folder.value);
    ResolveFolder(folder.value);
  }
  ReadCardInfoString("Template", Settings.templatePath);
  // The kit names its start template relative to the program, as its folders.
  ResolveFolder(Settings.templatePath);
  Card.backStyle = static_cast<uint8_t>(GetPrivateProfileIntA(kCardInfo, "BackStyle", 0, SettingsFile));
  Card.width = GetPrivateProfileIntA(kCardInfo, "CardWidth", 500, SettingsFile);
  Card.height = GetPrivateProfileIntA(kCardInfo, "CardHeight", 352, SettingsFile);
  Card.stampImage = nullptr;
  Card.reserved2 = 0;

  if (!FieldList.entries) InitFieldList();
  char startTemplate[256];
  FindStartTemplate(startTemplate);
  // A missing or unreadable template leaves the card empty; nothing is shown.
  // A template that names its pictures instead of carrying them gets them from
  // their files, as it does when it is chosen in the desk panel.
  if (startTemplate[0] != '\0' && ReadCardFile(MainWindow, startTemplate) == kCardRead) ReloadElementImages();
}

void ResetTextToolFont() {
  std::memset(&CurrentTextFont, 0, sizeof CurrentTextFont);
  CurrentTextFont.lfQuality = PROOF_QUALITY;
}

// The reset comes first because the code below fills only some fields of the font; the others keep
// their zeros.
void LoadSettings() {
  ResetTextToolFont();
  LoadCardInfo();
  char face[32] = "";
  ReadStatusSettingText(kSettingFont, face, sizeof face);
  lstrcpynA(CurrentTextFont.lfFaceName, face, sizeof CurrentTextFont.lfFaceName);
  LookupStartFace();
  // These are the defaults; a key missing from the file leaves its variable as set here.
  int size = 12, bold = 0, italic = 0, underline = 0, alignment = 0, color = 0;
  ReadStatusSetting(kSettingSize, &size);
  ReadStatusSetting(kSettingBold, &bold);
  ReadStatusSetting(kSettingItalic, &italic);
  ReadStatusSetting(kSettingUnderline, &underline);
  ReadStatusSetting(kSettingAlignment, &alignment);
  ReadStatusSetting(kSettingTextColor, &color);
  CurrentTextFont.lfHeight = size;
  CurrentTextFont.lfWeight = bold ? FW_BOLD : FW_NORMAL;
  CurrentTextFont.lfItalic = static_cast<BYTE>(italic);
  CurrentTextFont.lfUnderline = static_cast<BYTE>(underline);
  // Values outside the tools' ranges fall back to the defaults.
  CurrentAlignment = (alignment >= 0 && alignment <= 2) ? alignment : 0;
  CurrentColorIndex = (color >= 0 && color < kColorCount) ? color : 0;
}

// Writes back the keys LoadSettings reads, and two it does not: Toolbar records whether the text
// dialog is open at this moment, and ToolTip is written as 1 regardless.
void SaveSettings() {
  char number[16];
  WriteStatusSetting(kSettingToolbar, TextSetupDialog ? "1" : "0");
  WriteStatusSetting(kSettingToolTip, "1");
  WriteStatusSetting(kSettingFont, CurrentTextFont.lfFaceName);
  std::snprintf(number, sizeof number, "%ld", static_cast<long>(CurrentTextFont.lfHeight));
  WriteStatusSetting(kSettingSize, number);
  WriteStatusSetting(kSettingBold, CurrentTextFont.lfWeight == FW_BOLD ? "1" : "0");
  WriteStatusSetting(kSettingItalic, CurrentTextFont.lfItalic ? "1" : "0");
  WriteStatusSetting(kSettingUnderline, CurrentTextFont.lfUnderline ? "1" : "0");
  std::snprintf(number, sizeof number, "%d", CurrentAlignment);
  WriteStatusSetting(kSettingAlignment, number);
  std::snprintf(number, sizeof number, "%d", CurrentColorIndex);
  WriteStatusSetting(kSettingTextColor, number);
  FreeElementImages();
  SaveThumbIndex();
}
