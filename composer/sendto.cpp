// Send To: the card as the screen shows it becomes a small web page with one
// picture in the hand-over folder, and the mail dispatcher is started on that
// folder. The dispatcher packs everything the folder holds, so the folder is
// emptied first; and because emptying deletes files, only a folder that is
// plainly the program's hand-over folder is ever emptied.
#include <cstdio>
#include <cstring>
#include <string>

#include "compositor.h"
#include "glenvo.h"
#include "imagefile.h"
#include "resource.h"

DispatcherStartProc StartDispatcher = ShellExecuteA;

namespace {

const char kPageName[] = "card0001.htm";
const char kDispatcherName[] = "Parcelo.EXE";
const char kPackageName[] = "crevlo.exe";
constexpr UINT kFirstPageLine = 9000;
constexpr UINT kLastPageLine = 9016;
// The lines whose placeholders are replaced: the title, the table and the picture.
constexpr UINT kTitleLine = 9007;
constexpr UINT kTableLine = 9010;
constexpr UINT kPictureLine = 9012;

// The part of a path after its last backslash or colon.
const char* FileNamePart(const char* path) {
  const char* name = path;
  for (const char* c = path; *c; ++c) {
    if (*c == '\\' || *c == ':') name = c + 1;
  }
  return name;
}

bool IsFolder(const char* path) {
  DWORD attributes = GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The short form of an existing folder, ending with a backslash; false when
// it has none or it does not fit the 256-byte buffers of Send To.
bool ShortFolder(const char* folder, char* shortForm) {
  char withSlash[MAX_PATH];
  const size_t length = std::strlen(folder);
  if (length == 0 || length + 2 > sizeof withSlash) return false;
  std::memcpy(withSlash, folder, length + 1);
  if (withSlash[length - 1] != '\\') std::strcat(withSlash, "\\");
  if (!IsFolder(withSlash)) return false;
  DWORD got = GetShortPathNameA(withSlash, shortForm, kHandOverPathSize);
  if (got == 0 || got >= kHandOverPathSize - 1) return false;
  if (shortForm[got - 1] != '\\') {
    shortForm[got] = '\\';
    shortForm[got + 1] = '\0';
  }
  return true;
}

// Whether `inner` is `outer` or lies below it; both are short forms ending
// with a backslash.
bool IsWithin(const char* inner, const char* outer) {
  const size_t length = std::strlen(outer);
  return length > 0 && std::strlen(inner) >= length && _strnicmp(inner, outer, length) == 0;
}

// The folder is the program's hand-over folder only when it is none of the
// folders whose files the program keeps: not the program's own folder or one
// above it (a drive's root among them), and not a folder of the kit.
bool IsOwnHandOverFolder(const char* folder) {
  char other[kHandOverPathSize];
  if (ShortFolder(ProgramFolder, other) && IsWithin(other, folder)) return false;
  for (const char* kit : {Settings.stampPath, Settings.photoPath, Settings.framePath, Settings.cardPath,
                          Settings.wallPaperPath, Settings.thumbPath}) {
    if (ShortFolder(kit, other) && _stricmp(other, folder) == 0) return false;
  }
  return true;
}

// Replaces the placeholders of one page line: "$N" the page's name, "$W" and
// "$H" the picture's size, "$P" the picture's name; any other "$" is dropped
// with the character after it.
std::string FillPlaceholders(const char* line, const char* pageName, const ImageDesc* desc, const char* pictureName) {
  std::string out;
  for (const char* c = line; *c; ++c) {
    if (*c != '$') {
      out += *c;
      continue;
    }
    const char kind = c[1];
    if (kind == '\0') break;
    ++c;
    switch (kind) {
      case 'N': out += pageName; break;
      case 'W': out += std::to_string(desc->width); break;
      case 'H': out += std::to_string(desc->height); break;
      case 'P': out += pictureName; break;
      default: break;
    }
  }
  return out;
}

bool WriteAll(HANDLE file, const std::string& text) {
  DWORD written = 0;
  return WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
         written == text.size();
}

// The card composed at its own size, 24 bits a pixel, rows bottom first, with
// the text fields burnt in; the member follows the photo's depth.
HGLOBAL ComposeCardPicture() {
  switch (Card.photoDesc.bitsPerPixel) {
    case 1: return ComposeMail1(&Card);
    case 8: return ComposeMail8(&Card);
    default: return ComposeMail24(&Card);  // a card without a photo composes as on the screen
  }
}

}  // namespace

BOOL HandOverFolder(char* shortFolder) {
  shortFolder[0] = '\0';
  if (Settings.tempPath[0] == '\0') {
    ShowMessageId(MainWindow, IDS_NO_HANDOVER_FOLDER, nullptr, MB_ICONHAND);
    return FALSE;
  }
  if (!ShortFolder(Settings.tempPath, shortFolder) || !IsOwnHandOverFolder(shortFolder)) {
    shortFolder[0] = '\0';
    ShowMessageId(MainWindow, IDS_BAD_HANDOVER_FOLDER, Settings.tempPath, MB_ICONHAND);
    return FALSE;
  }
  return TRUE;
}

BOOL DispatcherPath(const char* shortFolder, char* program) {
  // The folder's parent: cut after the backslash before the folder's last one.
  const size_t length = std::strlen(shortFolder);
  if (length < 2) return FALSE;
  size_t cut = length - 1;
  while (cut > 0 && shortFolder[cut - 1] != '\\') --cut;
  if (cut == 0 || cut + sizeof kDispatcherName > kHandOverPathSize) return FALSE;
  std::memcpy(program, shortFolder, cut);
  std::memcpy(program + cut, kDispatcherName, sizeof kDispatcherName);
  return TRUE;
}

void DispatcherCommandLine(const char* shortFolder, char* commandLine, size_t size) {
  // The folder goes without its closing backslash, which the dispatcher adds:
  // inside quotes a closing backslash would escape the quote. Quotes are needed
  // only where the short form keeps a blank.
  std::string folder(shortFolder);
  if (folder.size() > 3 && folder.back() == '\\') folder.pop_back();
  if (folder.find(' ') != std::string::npos) folder = "\"" + folder + "\"";
  std::snprintf(commandLine, size, "/d %s /s %s /cmd %s", folder.c_str(), kPackageName, kPageName);
}

void EmptyTempFolder(const char* folder) {
  // Files are deleted by their full path: the process's current folder is
  // neither used nor changed, so a folder that cannot be entered empties
  // nothing else. Sub-folders stay.
  char pattern[MAX_PATH];
  if (std::snprintf(pattern, sizeof pattern, "%s*.*", folder) >= static_cast<int>(sizeof pattern)) return;
  WIN32_FIND_DATAA found;
  HANDLE walk = FindFirstFileA(pattern, &found);
  if (walk == INVALID_HANDLE_VALUE) return;
  do {
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    char path[MAX_PATH];
    if (std::snprintf(path, sizeof path, "%s%s", folder, found.cFileName) >= static_cast<int>(sizeof path)) continue;
    DeleteFileA(path);
  } while (FindNextFileA(walk, &found));
  FindClose(walk);
}

int OutputCardPage(const char* pagePath, const ImageDesc* desc, HGLOBAL picture) {
  char picturePath[kHandOverPathSize];
  lstrcpynA(picturePath, pagePath, sizeof picturePath);
  ReplaceExtension(picturePath, "JPG");
  if (!SaveImageFile(picturePath, kJpegType, 0, desc, picture)) {
    ShowMessageId(MainWindow, IDS_CANNOT_CREATE, picturePath, MB_ICONHAND);
    return 0;
  }
  HANDLE file = CreateFileA(pagePath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    ShowMessageId(MainWindow, IDS_CANNOT_CREATE, pagePath, MB_ICONHAND);
    return 0;
  }
  const char* pageName = FileNamePart(pagePath);
  const char* pictureName = FileNamePart(picturePath);
  bool written = true;
  for (UINT id = kFirstPageLine; id <= kLastPageLine && written; ++id) {
    char line[256] = "";
    LoadStringA(AppInstance, id, line, sizeof line);
    std::string text = (id == kTitleLine || id == kTableLine || id == kPictureLine)
                           ? FillPlaceholders(line, pageName, desc, pictureName)
                           : std::string(line);
    if (id != kLastPageLine) text += "\r\n";
    written = WriteAll(file, text);
  }
  CloseHandle(file);
  if (!written) {
    DeleteFileA(pagePath);
    ShowMessageId(MainWindow, IDS_CANNOT_CREATE, pagePath, MB_ICONHAND);
    return 0;
  }
  return 1;
}

void SendCard(HWND owner) {
  // Everything that can be known before a file is touched is checked first:
  // a Send To that cannot reach the dispatcher changes nothing.
  char folder[kHandOverPathSize];
  if (!HandOverFolder(folder)) return;
  char program[kHandOverPathSize] = "";
  if (!DispatcherPath(folder, program) || GetFileAttributesA(program) == INVALID_FILE_ATTRIBUTES) {
    ShowMessageId(owner, IDS_CANNOT_START_DISPATCHER, program[0] ? program : kDispatcherName, MB_ICONHAND);
    return;
  }
  char plugin[MAX_PATH] = "";
  if (!ImagePluginPath(kJpegType, plugin, sizeof plugin) || GetFileAttributesA(plugin) == INVALID_FILE_ATTRIBUTES) {
    ShowMessageId(owner, IDS_NO_JPEG_PLUGIN, plugin[0] ? plugin : "jpgcodec.DLL", MB_ICONHAND);
    return;
  }
  char page[kHandOverPathSize];
  if (std::snprintf(page, sizeof page, "%s%s", folder, kPageName) >= static_cast<int>(sizeof page)) {
    ShowMessageId(owner, IDS_BAD_HANDOVER_FOLDER, Settings.tempPath, MB_ICONHAND);
    return;
  }
  HGLOBAL picture = ComposeCardPicture();
  if (!picture) {
    ShowMessageId(owner, IDS_NO_CARD_PICTURE, nullptr, MB_ICONHAND);
    return;
  }

  EmptyTempFolder(folder);
  ImageDesc desc = Card.wallpaperTile;
  desc.width = static_cast<uint16_t>(Card.width);
  desc.height = static_cast<uint16_t>(Card.height);
  desc.bytesPerLine = static_cast<uint16_t>(CanvasStride(Card.width));
  desc.planes = 1;
  desc.bitsPerPixel = 24;
  desc.palette = nullptr;
  const int written = OutputCardPage(page, &desc, picture);
  GlobalFree(picture);
  if (!written) return;

  char commandLine[kHandOverPathSize + 64];
  DispatcherCommandLine(folder, commandLine, sizeof commandLine);
  HINSTANCE started = StartDispatcher(owner, nullptr, program, commandLine, nullptr, SW_SHOW);
  if (reinterpret_cast<INT_PTR>(started) <= 32) ShowMessageId(owner, IDS_CANNOT_START_DISPATCHER, program, MB_ICONHAND);
}
