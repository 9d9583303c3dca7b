// The seven application buttons, read once from the settings file at start-up.
#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "launcher.h"

namespace {

// A button picture as a screen bitmap; null when it cannot be read.
HBITMAP LoadButtonPicture(const char* path) {
  // The palette that comes with the pixels belongs to this function. It has to outlive
  // MakeButtonBitmap, which takes its colours from it, and is deleted only afterwards.
  ImageDescriptor image;
  HGLOBAL pixels = ReadImageByPlugin(path, &image, TRUE);
  if (!pixels) return nullptr;
  HBITMAP bitmap = MakeButtonBitmap(pixels, image);
  GlobalFree(pixels);
  if (image.palette) DeleteObject(image.palette);
  return bitmap;
}

// The pressed and hover pictures sit beside the normal one with their own extension.
bool CompanionPath(const char* path, const char* extension, char* out, size_t size) {
  // A dot counts only when it lies after the last backslash, so a dotted folder name is not cut.
  // The copy keeps the dot and replaces what follows: "C:\w\Scan.BMP" with "DWN" gives
  // "C:\w\Scan.DWN". A result that does not fit is refused rather than used shortened.
  const char* dot = strrchr(path, '.');
  const char* slash = strrchr(path, '\\');
  if (!dot || (slash && dot < slash)) return false;
  int written = snprintf(out, size, "%.*s%s", static_cast<int>(dot + 1 - path), path, extension);
  return written > 0 && static_cast<size_t>(written) < size;
}

int ReadInt(const char* section, const char* key, const char* file) {
  return static_cast<int>(GetPrivateProfileIntA(section, key, 0, file));
}

}  // namespace

// Takes four numbers in order, each ended by one comma or blank: "10, 20, 110, 60" gives left 10,
// top 20, right 110, bottom 60. Once the text runs out, the remaining fields read an empty number
// and become 0.
RECT ParseAppPosition(const char* text) {
  RECT rect = {0, 0, 0, 0};
  if (!text || !*text) return rect;
  LONG* fields[4] = {&rect.left, &rect.top, &rect.right, &rect.bottom};
  // Unsigned characters keep codes above 127 from comparing as negative and being skipped as
  // blanks.
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  for (LONG* field : fields) {
    while (*p && *p <= 32) ++p;
    const unsigned char* start = p;
    while (*p && *p != ',' && *p > 32) ++p;
    std::string number(reinterpret_cast<const char*>(start), p - start);
    if (*p) ++p;  // the one separator
    *field = strtol(number.c_str(), nullptr, 10);
  }
  return rect;
}

// A match on the eight letters, in either case, proves that index 8 exists; at worst it is the
// terminating zero, which selects neither built-in target.
TargetKind TargetOf(const char* appFile) {
  if (_strnicmp(appFile, "internal", 8) == 0) {
    if (appFile[8] == '0') return kTargetWallpaper;
    if (appFile[8] == '1') return kTargetScreenSaver;
  }
  return kTargetProgram;
}

void ReadApplicationTable(const char* settingsPath, ApplicationTable* table) {
  // Clearing overwrites bitmap handles too, so a table that was filled before must go through
  // FreeApplicationTable first.
  memset(table, 0, sizeof *table);
  int count = ReadInt("Applications", "Count", settingsPath);
  // The panel has seven places; entries beyond them have none and are passed over.
  if (count > kApplicationSlots) count = kApplicationSlots;
  // Keys run from App1 while slots run from 0: App3 fills slots[2]. A missing, zero or negative
  // Count reads no entry.
  for (int n = 1; n <= count; ++n) {
    ApplicationEntry& entry = table->slots[n - 1];
    char key[16];
    snprintf(key, sizeof key, "App%d", n);
    GetPrivateProfileStringA("Applications", key, "", entry.sectionName, 32, settingsPath);
    const char* section = entry.sectionName;
    entry.appOption = ReadInt(section, "AppOption", settingsPath);
    entry.appFormat = ReadInt(section, "AppFormat", settingsPath);
    GetPrivateProfileStringA(section, "AppCommand", "", entry.appCommand, 255, settingsPath);
    char iconFile[255] = {};
    GetPrivateProfileStringA(section, "IconFile", "", iconFile, sizeof iconFile, settingsPath);
    // Leaving an entry here or at the next two exits keeps its rectangle empty, so no point hits
    // it and the panel gets no button for it.
    if (!iconFile[0]) continue;
    int written = snprintf(entry.iconPath, sizeof entry.iconPath, "%sAppinfo\\%s", g_launcher.programFolder, iconFile);
    if (written <= 0 || static_cast<size_t>(written) >= sizeof entry.iconPath) continue;
    entry.normal = LoadButtonPicture(entry.iconPath);
    if (!entry.normal) continue;
    char companion[sizeof entry.iconPath];
    // A companion picture that cannot be read stays null; the panel then shows the normal face in
    // its place.
    if (CompanionPath(entry.iconPath, "DWN", companion, sizeof companion)) entry.pressed = LoadButtonPicture(companion);
    if (CompanionPath(entry.iconPath, "SLT", companion, sizeof companion)) entry.hover = LoadButtonPicture(companion);
    GetPrivateProfileStringA(section, "AppFile", "", entry.appFile, 255, settingsPath);
    GetPrivateProfileStringA(section, "AppTips", "", entry.appTips, 255, settingsPath);
    char position[255] = {};
    GetPrivateProfileStringA(section, "AppPosition", "", position, sizeof position, settingsPath);
    entry.rect = ParseAppPosition(position);
  }
}

void FreeApplicationTable(ApplicationTable* table) {
  for (ApplicationEntry& entry : table->slots) {
    // Clearing each handle after deletion lets the function run twice on one table. Texts and
    // rectangles stay as they were.
    for (HBITMAP* bitmap : {&entry.normal, &entry.pressed, &entry.hover}) {
      if (*bitmap) DeleteObject(*bitmap);
      *bitmap = nullptr;
    }
  }
}

// Needs the instance handle and settings path that InitLauncher stores.
void LoadApplicationTable() {
  auto skin = [](int id) {
    return static_cast<HBITMAP>(LoadImageA(g_launcher.instance, MAKEINTRESOURCEA(id), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
  };
  g_launcher.skinTop = skin(IDB_SKIN_TOP);
  g_launcher.skinBottom = skin(IDB_SKIN_BOTTOM);
  g_launcher.skinMiddle = skin(IDB_SKIN_MIDDLE);
  ReadApplicationTable(g_launcher.settingsPath, &g_launcher.table);
  // Both title buttons meet at x 617 without overlapping, because a rectangle's right edge lies
  // outside it.
  g_launcher.closeZone = {617, 6, 633, 22};
  g_launcher.minimiseZone = {601, 6, 617, 22};
  g_launcher.preferenceZone = {504, 421, 624, 480};
  g_launcher.tipsZone = {20, 422, 489, 480};
  // The text area is the tips zone less its margins: 38, 430, 473, 468, which is 435 wide and 38
  // high.
  g_launcher.tipTextRect = {20 + 18, 422 + 8, 489 - 16, 480 - 12};
}
