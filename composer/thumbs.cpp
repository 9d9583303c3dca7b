// Thumbnail cache: the index THUMBTAB.LIB, the thumbnail files and their names.
#include "thumbs.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "glenvo.h"
#include "imagefile.h"

namespace {

// The field length counts the closing zero, so the longest name is 255 characters. With the flag
// byte, an entry takes 1 + 256 + 256 = 513 bytes, which the static_assert below holds it to.
// Changing this length changes the layout of the index file.
constexpr int kPathField = 256;
constexpr int kHeaderBytes = 8;
constexpr DWORD kNameTimeoutMs = 30000;
constexpr LONG kPixelsPerMetre72Dpi = 2834;
// File header, info header and 256 RGBQUADs of palette, so this is also the offset of the first
// pixel byte.
constexpr DWORD kBmpPrefix = 14 + 40 + 256 * 4;  // 1078

// One index entry, as kept in memory and in the file.
#pragma pack(push, 1)
struct ThumbEntry {
  uint8_t flag;
  char source[kPathField];
  char thumb[kPathField];
};
#pragma pack(pop)
static_assert(sizeof(ThumbEntry) == kThumbEntrySize, "an index entry is 513 bytes");

char ThumbFolder[MAX_PATH];
// Null means no index is loaded, and then lookups and additions fail. Otherwise entries 0 to
// IndexCount - 1 are in use and IndexCount stays at or below IndexCapacity. The block is movable,
// so an entry pointer is good only between LockEntries and UnlockEntries.
HGLOBAL IndexBlock;
uint16_t IndexCount;
uint16_t IndexCapacity;

// ---- palette and dither tables ----

struct Tables {
  RGBQUAD palette[256];
  uint8_t cube[216];      // qR + 6 qG + 36 qB -> palette entry
  uint8_t vga[16];        // 4-bit standard colours -> palette entry
  uint8_t ones[9];        // count of set bits -> gray entry
  uint8_t bitCount[256];
};

// Thresholds from 0 to 50, the range of the remainder after dividing by 51, which is the step
// between cube levels. Level compares the two.
const uint8_t kDither[8][8] = {
    {0, 38, 9, 47, 2, 40, 11, 50},   {25, 12, 35, 22, 27, 15, 37, 24}, {6, 44, 3, 41, 8, 47, 5, 43},
    {31, 19, 28, 15, 34, 21, 31, 18}, {1, 39, 11, 49, 0, 39, 10, 48},  {27, 14, 36, 23, 26, 13, 35, 23},
    {7, 46, 4, 43, 7, 45, 3, 42},    {33, 20, 30, 17, 32, 19, 29, 16},
};

struct Rgb {
  uint8_t r, g, b;
};

// Four colours are left out of the 6x6x6 cube: 216 - 4 = 212, which with 28 grays and 16 extras
// makes exactly 256. Adding or removing one here would break that sum.
bool IsMissingCubeColour(int r, int g, int b) {
  return (r == 51 && g == 255 && b == 0) || (r == 0 && g == 255 && b == 51) || (r == 51 && g == 0 && b == 255) ||
         (r == 0 && g == 51 && b == 255);
}

// Exact match only. A colour that is absent gives entry 0, which is black, so what BuildTables
// looks up has to be in the palette already.
int FindColour(const RGBQUAD* palette, int r, int g, int b) {
  for (int i = 0; i < 256; ++i)
    if (palette[i].rgbRed == r && palette[i].rgbGreen == g && palette[i].rgbBlue == b) return i;
  return 0;
}

// Builds the palette first and then the lookup tables, because those are filled by searching the
// finished palette.
Tables BuildTables() {
  Tables t = {};
  // The system's static colours sit at both ends, so that a thumbnail shown on
  // a 256-colour screen keeps them; the rest follow in cube, gray, extra order.
  const Rgb low[10] = {{0, 0, 0},     {128, 0, 0},   {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
                       {128, 0, 128}, {0, 128, 128}, {192, 192, 192}, {192, 220, 192}, {166, 202, 240}};
  const Rgb high[10] = {{255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},   {0, 255, 0},
                        {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255}, {255, 255, 255}};
  const uint8_t grays[28] = {4,   8,   12,  17,  22,  28,  34,  41,  57,  66,  77,  85,  95,  119,
                             128, 129, 134, 150, 178, 192, 193, 203, 215, 221, 227, 234, 241, 248};
  const Rgb extras[16] = {{128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
                          {128, 0, 128},   {0, 128, 128},   {192, 220, 192}, {166, 202, 240},
                          {255, 251, 240}, {160, 160, 164}, {129, 0, 0},     {0, 129, 0},
                          {129, 129, 0},   {0, 0, 129},     {129, 0, 129},   {0, 129, 129}};
  Rgb all[256];
  int n = 0;
  for (int b = 0; b < 6; ++b)
    for (int g = 0; g < 6; ++g)
      for (int r = 0; r < 6; ++r)
        if (!IsMissingCubeColour(r * 51, g * 51, b * 51)) all[n++] = {uint8_t(r * 51), uint8_t(g * 51), uint8_t(b * 51)};
  for (uint8_t v : grays) all[n++] = {v, v, v};
  for (const Rgb& c : extras) all[n++] = c;
  auto same = [](const Rgb& a, const Rgb& b) { return a.r == b.r && a.g == b.g && a.b == b.b; };
  auto isStatic = [&](const Rgb& c) {
    for (const Rgb& s : low)
      if (same(s, c)) return true;
    for (const Rgb& s : high)
      if (same(s, c)) return true;
    return false;
  };
  auto put = [&](int i, const Rgb& c) { t.palette[i] = {c.b, c.g, c.r, 0}; };
  // The static colours take entries 0 to 9 and 246 to 255. The colour comes in as r, g, b and put
  // stores it in RGBQUAD order.
  for (int i = 0; i < 10; ++i) put(i, low[i]), put(246 + i, high[i]);
  int next = 10;
  // Twenty of the 256 collected colours are static ones already placed: 8 cube corners, 2 grays
  // and 10 extras. The other 236 fill entries 10 to 245 exactly, so next ends at 246 and never
  // runs into the high block.
  for (int i = 0; i < n; ++i)
    if (!isStatic(all[i])) put(next++, all[i]);

  for (int qb = 0; qb < 6; ++qb)
    for (int qg = 0; qg < 6; ++qg)
      for (int qr = 0; qr < 6; ++qr) {
        int r = qr * 51, g = qg * 51, b = qb * 51;
        // A colour left out of the cube borrows a neighbour: (51, 255, 0) and (0, 255, 51) become
        // pure green, (51, 0, 255) and (0, 51, 255) pure blue. Without this FindColour would
        // return black for them.
        if (IsMissingCubeColour(r, g, b)) {
          if (b == 0 || g == 255) r = 0, g = 255, b = 0;
          else r = 0, g = 0, b = 255;
        }
        t.cube[qr + 6 * qg + 36 * qb] = uint8_t(FindColour(t.palette, r, g, b));
      }
  const Rgb vga[16] = {{0, 0, 0},       {0, 0, 128},     {0, 128, 0},   {0, 128, 128}, {128, 0, 0},   {128, 0, 128},
                       {128, 128, 0},   {128, 128, 128}, {192, 192, 192}, {0, 0, 255}, {0, 255, 0},   {0, 255, 255},
                       {255, 0, 0},     {255, 0, 255},   {255, 255, 0}, {255, 255, 255}};
  for (int i = 0; i < 16; ++i) t.vga[i] = uint8_t(FindColour(t.palette, vga[i].r, vga[i].g, vga[i].b));
  // Gray levels for 0 to 8 set bits. Each is a gray in the palette, from the cube (102, 153), the
  // gray list (34, 66, 193, 221) or the static colours, so the lookup finds it.
  const uint8_t levels[9] = {0, 34, 66, 102, 128, 153, 193, 221, 255};
  for (int k = 0; k < 9; ++k) t.ones[k] = uint8_t(FindColour(t.palette, levels[k], levels[k], levels[k]));
  for (int v = 0; v < 256; ++v)
    for (int bit = 0; bit < 8; ++bit) t.bitCount[v] += (v >> bit) & 1;
  return t;
}

// The tables are built on the first call and shared from then on.
const Tables& T() {
  static const Tables tables = BuildTables();
  return tables;
}

// Turns 0..255 into a cube level 0..5, rounding up when the remainder beats the threshold. For 140
// the quotient is 2 and the remainder 38, so thresholds up to 37 give 3 and higher ones give 2.
// 255 has no remainder and stays at 5, so the cube index cannot overflow.
inline int Level(int v, int threshold) { return v % 51 > threshold ? v / 51 + 1 : v / 51; }

// Picks the threshold by position in an 8x8 tile, so a flat colour between two levels comes out as
// a mix of both. The same threshold serves the three channels.
inline uint8_t Dither(int r, int g, int b, int x, int y) {
  int threshold = kDither[x & 7][y & 7];
  return T().cube[Level(r, threshold) + 6 * Level(g, threshold) + 36 * Level(b, threshold)];
}

// ---- index ----

ThumbEntry* LockEntries() { return IndexBlock ? static_cast<ThumbEntry*>(GlobalLock(IndexBlock)) : nullptr; }
void UnlockEntries() {
  if (IndexBlock) GlobalUnlock(IndexBlock);
}

// The capacity for `count` entries and room to add more, never beyond what
// the 16-bit counters can hold.
uint16_t GrownCapacity(uint32_t count) {
  // The sum is made in 32 bits before the limit is applied: 5 gives 25, and 65510 gives 65520
  // rather than 65530.
  return uint16_t(std::min<uint32_t>(count + kThumbIndexGrowth, kThumbMaxEntries));
}

// Replaces the index with an empty one. The new block is obtained before the old is freed, so a
// failure leaves the current index as it was.
bool Allocate(uint16_t capacity) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, SIZE_T(capacity) * kThumbEntrySize);
  if (!block) return false;
  if (IndexBlock) GlobalFree(IndexBlock);
  IndexBlock = block;
  IndexCapacity = capacity;
  IndexCount = 0;
  return true;
}

// The fields come straight from the file. This has to pass before a field is handed to a string
// function, or the read could run on past the field.
bool Terminated(const char* field) { return std::memchr(field, 0, kPathField) != nullptr; }

bool HasSeparatorOrDrive(const char* name) {
  for (const char* p = name; *p; ++p)
    if (*p == '\\' || *p == '/' || *p == ':') return true;
  return false;
}

// A thumbnail file must be a plain ".THM" file directly in the thumbnail
// folder: the index is outside input, and its names are written to in place.
bool InThumbFolder(const char* path) {
  size_t folderLength = std::strlen(ThumbFolder);
  size_t length = std::strlen(path);
  // The path must be longer than the folder plus ".THM", so at least one character of name
  // remains. The folder part is compared without regard to case and independently of the user's
  // locale.
  if (length <= folderLength + 4 || CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, path, int(folderLength),
                                                   ThumbFolder, int(folderLength)) != CSTR_EQUAL)
    return false;
  const char* name = path + folderLength;
  // With no separator or colon after the folder part, the path cannot lead into a subfolder, to
  // another drive or up through "..\".
  if (HasSeparatorOrDrive(name) || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return false;
  return lstrcmpiA(path + length - 4, ".THM") == 0;
}

bool FileExists(const char* path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

// Writes bytes to a temporary file beside path and puts it in path's place.
bool ReplaceFileWith(const char* path, const void* first, DWORD firstSize, const void* second, DWORD secondSize) {
  char temporary[MAX_PATH + 8];
  // The temporary name is four characters longer than path and still has to fit in MAX_PATH with
  // its closing zero.
  if (lstrlenA(path) + 4 >= MAX_PATH) return false;
  lstrcpyA(temporary, path);
  lstrcatA(temporary, ".$$$");
  HANDLE file = CreateFileA(temporary, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD done = 0;
  bool ok = WriteFile(file, first, firstSize, &done, nullptr) && done == firstSize;
  if (ok && secondSize) ok = WriteFile(file, second, secondSize, &done, nullptr) && done == secondSize;
  // The file is closed even after a failed write, and a failing close counts as a failed write. It
  // must be closed before the move, since it was opened without sharing.
  ok = CloseHandle(file) && ok;
  if (!ok || !MoveFileExA(temporary, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    DeleteFileA(temporary);
    return false;
  }
  return true;
}

// ---- names ----

struct NameGenerator {
  NameGenerator() : state(GetTickCount()), start(GetTickCount()) {}
  // A linear congruential step that returns bits 16 to 30 of the state, a number from 0 to 32767.
  int Next() {
    state = state * 214013u + 2531011u;
    return int((state >> 16) & 0x7FFF);
  }
  // The unsigned difference stays right when the tick count wraps round to 0.
  bool TimedOut() const { return GetTickCount() - start > kNameTimeoutMs; }
  uint32_t state;
  DWORD start;
};

// Tries random numbers until a name is not taken, and gives up with 0 after 30 seconds. The name
// is only tested and no file is created, so it is not reserved for the caller. On a timeout the
// buffer still holds the last name tried, so the result must be checked.
int FreeName(char* name, const char* folder, const char* format) {
  if (std::strlen(folder) + 16 >= kPathField) return 0;  // "~X" + six digits + ".THM" would not fit
  NameGenerator generator;
  for (;;) {
    std::snprintf(name, kPathField, format, folder, generator.Next());
    if (generator.TimedOut()) return 0;
    if (!FileExists(name)) return 1;
  }
}

}  // namespace

const RGBQUAD* ThumbPalette() { return T().palette; }

// Must run before the other index functions are of use. The folder is put straight in front of
// file names with no separator added, so it has to end in one. An index already loaded is dropped
// without being saved.
void LoadThumbIndex(const char* folder) {
  lstrcpynA(ThumbFolder, folder ? folder : "", sizeof ThumbFolder);
  if (IndexBlock) GlobalFree(IndexBlock);
  IndexBlock = nullptr;
  IndexCount = IndexCapacity = 0;

  char path[MAX_PATH + 16];
  std::snprintf(path, sizeof path, "%sTHUMBTAB.LIB", ThumbFolder);
  HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  uint8_t header[kHeaderBytes] = {};
  DWORD done = 0;
  LARGE_INTEGER size = {};
  if (file == INVALID_HANDLE_VALUE || !GetFileSizeEx(file, &size) ||
      !ReadFile(file, header, kHeaderBytes, &done, nullptr) || done != kHeaderBytes) {
    // Missing or too short for its header: start empty.
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    Allocate(kThumbIndexGrowth);
    return;
  }
  // The count is stored low byte first: bytes 0x2C 0x01 mean 300.
  uint32_t stated = header[4] | header[5] << 8;  // only the low 16 bits count
  // Take no more entries than the file holds, nor more than the index can.
  uint64_t present = (uint64_t(size.QuadPart) - kHeaderBytes) / kThumbEntrySize;
  if (stated > present) stated = uint32_t(present);
  if (stated > kThumbMaxEntries) stated = kThumbMaxEntries;
  if (!Allocate(GrownCapacity(stated))) {
    CloseHandle(file);
    return;
  }
  ThumbEntry* entries = LockEntries();
  ThumbEntry entry;
  uint16_t kept = 0;
  for (uint32_t i = 0; i < stated; ++i) {
    // A short read ends the loop and keeps the entries read so far.
    if (!ReadFile(file, &entry, sizeof entry, &done, nullptr) || done != sizeof entry) break;
    // An entry with an unterminated or empty name, or a thumbnail outside the
    // folder, is dropped: its thumbnail is made again when it is next needed.
    if (!Terminated(entry.source) || !Terminated(entry.thumb) || !entry.source[0] || !InThumbFolder(entry.thumb))
      continue;
    // Kept entries are packed together, so a dropped one leaves no gap, and kept may end below
    // stated.
    entry.flag = 0;
    entries[kept++] = entry;
  }
  IndexCount = kept;
  UnlockEntries();
  CloseHandle(file);
}

// Also unloads the index: after this, lookups find nothing until LoadThumbIndex runs again. The
// block is freed whether or not the file could be written.
void SaveThumbIndex() {
  if (!IndexBlock) return;
  char path[MAX_PATH + 16];
  std::snprintf(path, sizeof path, "%sTHUMBTAB.LIB", ThumbFolder);
  uint8_t header[kHeaderBytes] = {'T', 'H', 0, 0, uint8_t(IndexCount), uint8_t(IndexCount >> 8), 0, 0};
  ThumbEntry* entries = LockEntries();
  // Written beside the old index and put in its place, so that a failed write
  // leaves the previous index as it was.
  ReplaceFileWith(path, header, kHeaderBytes, entries, DWORD(IndexCount) * kThumbEntrySize);
  UnlockEntries();
  GlobalFree(IndexBlock);
  IndexBlock = nullptr;
  IndexCount = IndexCapacity = 0;
}

int ThumbIndexCount() { return IndexCount; }

BOOL IsThumbnailFilePath(const char* path) { return path && InThumbFolder(path); }

// A linear search that ignores case and stops at the first match, so of two entries for one source
// the earlier wins. thumbPath is left untouched when nothing is found.
int FindThumbnail(const char* sourcePath, char* thumbPath) {
  if (!IndexBlock || !IndexCount || !sourcePath) return 0;
  const ThumbEntry* entries = LockEntries();
  int found = 0;
  for (uint16_t i = 0; i < IndexCount && !found; ++i) {
    if (lstrcmpiA(entries[i].source, sourcePath) == 0) {
      lstrcpynA(thumbPath, entries[i].thumb, kPathField);
      found = 1;
    }
  }
  UnlockEntries();
  return found;
}

// Appends without looking for an existing entry; a caller that wants one entry per source calls
// FindThumbnail first.
int AddThumbEntry(const char* sourcePath, const char* thumbPath) {
  // A name cut to fit would stand for another file; such a source gets no entry.
  if (!IndexBlock || !sourcePath || !thumbPath || !sourcePath[0] || std::strlen(sourcePath) >= kPathField ||
      std::strlen(thumbPath) >= kPathField)
    return -1;
  // The block grows before it takes the entry; a full index takes no more.
  if (IndexCount >= IndexCapacity) {
    if (IndexCapacity >= kThumbMaxEntries) return -1;
    const uint16_t capacity = GrownCapacity(IndexCapacity);
    // If the block cannot grow, the old handle stays valid and the index is unchanged, so the new
    // handle is stored only after the test. New entries arrive zeroed.
    HGLOBAL grown = GlobalReAlloc(IndexBlock, SIZE_T(capacity) * kThumbEntrySize, GMEM_MOVEABLE | GMEM_ZEROINIT);
    if (!grown) return -1;
    IndexBlock = grown;
    IndexCapacity = capacity;
  }
  ThumbEntry* entries = LockEntries();
  if (!entries) return -1;
  ThumbEntry& entry = entries[IndexCount];
  entry.flag = 0;
  lstrcpynA(entry.source, sourcePath, kPathField);
  lstrcpynA(entry.thumb, thumbPath, kPathField);
  UnlockEntries();
  // Returns the index of the new entry and then counts it, so the first entry gets 0.
  return IndexCount++;
}

// Kinds 0 to 3 pick the letter C, P, F or S. kThumbInPlace has no format and gives 0. The name
// buffer must hold 256 bytes.
int MakeThumbName(char* name, int kind) {
  static const char* const formats[4] = {"%s~C%.6X.THM", "%s~P%.6X.THM", "%s~F%.6X.THM", "%s~S%.6X.THM"};
  if (kind < 0 || kind > 3) return 0;
  return FreeName(name, ThumbFolder, formats[kind]);
}

// The depth decides the file type. These names go to the photo folder from the settings, not to
// the thumbnail folder.
int MakeTempImageName(char* name, int bitsPerPixel) {
  const char* format = bitsPerPixel == 1 ? "%s~S%.6X.TIF"
                       : bitsPerPixel == 8 ? "%s~S%.6X.BMP"
                       : bitsPerPixel == 24 ? "%s~S%.6X.JPG"
                                            : nullptr;
  if (!format) return 0;
  return FreeName(name, Settings.photoPath, format);
}

// Returns a complete 8-bit BMP file image in a movable block that the caller frees, or null. The
// picture is only read and stays the caller's.
HGLOBAL MakeThumbDib(const ImageDesc* desc, HGLOBAL picture, int kind) {
  if (!desc || !picture) return nullptr;
  const int width = desc->width, height = desc->height, bits = desc->bitsPerPixel;
  // One whole-number step for both directions keeps the proportions and brings the longer side to
  // 80 or less. 640x480 gives max(8, 6) = 8 and an 80x60 thumbnail.
  const int step = std::max((width + 79) / 80, (height + 79) / 80);
  if (step == 0) return nullptr;
  const int tw = width / step, th = height / step;
  // A very long, thin picture can lose its short side: 1000x5 has step 13, and 5 / 13 is 0 rows.
  if (tw == 0 || th == 0) return nullptr;
  // BMP rows are padded to a multiple of four bytes, so 50 pixels take 52. The block is
  // zero-filled, which leaves the padding at 0.
  const int rb = (tw + 3) & ~3;
  const SIZE_T stride = desc->bytesPerLine;
  // The descriptor must describe the block it came with.
  if ((bits == 1 || bits == 4 || bits == 8 || bits == 24) && stride < (SIZE_T(width) * bits + 7) / 8) return nullptr;
  // The sampling below reads rows by stride without further checks, so this test is what keeps it
  // inside the source block.
  if (GlobalSize(picture) < stride * height) return nullptr;

  const SIZE_T imageBytes = SIZE_T(rb) * th;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, imageBytes + kBmpPrefix + 1);
  if (!block) return nullptr;
  auto* out = static_cast<uint8_t*>(GlobalLock(block));
  const auto* source = static_cast<const uint8_t*>(GlobalLock(picture));
  if (!out || !source) {
    if (source) GlobalUnlock(picture);
    if (out) GlobalUnlock(block);
    GlobalFree(block);
    return nullptr;
  }

  BITMAPFILEHEADER fileHeader = {};
  fileHeader.bfType = 0x4D42;
  fileHeader.bfSize = DWORD(imageBytes + kBmpPrefix);
  fileHeader.bfOffBits = kBmpPrefix;
  BITMAPINFOHEADER info = {};
  info.biSize = sizeof info;
  info.biWidth = tw;
  info.biHeight = th;
  info.biPlanes = 1;
  info.biBitCount = 8;
  info.biCompression = BI_RGB;
  info.biSizeImage = DWORD(imageBytes);
  info.biXPelsPerMeter = info.biYPelsPerMeter = kPixelsPerMetre72Dpi;
  std::memcpy(out, &fileHeader, sizeof fileHeader);
  std::memcpy(out + sizeof fileHeader, &info, sizeof info);
  auto* colours = reinterpret_cast<RGBQUAD*>(out + sizeof fileHeader + sizeof info);
  // An 8-bit picture with its own palette keeps it, so its pixel values can be copied as they are.
  // PALETTEENTRY and RGBQUAD order red and blue differently, hence the copy by field.
  if (bits == 8 && desc->palette) {
    PALETTEENTRY entries[256] = {};
    GetPaletteEntries(desc->palette, 0, 256, entries);
    for (int i = 0; i < 256; ++i) colours[i] = {entries[i].peBlue, entries[i].peGreen, entries[i].peRed, 0};
  } else {
    std::memcpy(colours, T().palette, sizeof T().palette);
  }

  // A 4-bit picture's values, turned into thumbnail entries a source row at a time.
  uint8_t fourBit[16] = {};
  bool fourBitFixed = true;
  std::vector<uint8_t> converted(bits == 4 ? width : 0);
  PALETTEENTRY fourBitColours[16] = {};
  if (bits == 4) {
    // One entry that is not gray is enough to have the colours dithered from the picture's
    // palette; otherwise the fixed table of 16 standard colours is used.
    if (desc->palette && GetPaletteEntries(desc->palette, 0, 16, fourBitColours) == 16) {
      for (const PALETTEENTRY& e : fourBitColours)
        if (e.peRed != e.peGreen || e.peGreen != e.peBlue) fourBitFixed = false;
    }
    for (int i = 0; i < 16; ++i) fourBit[i] = T().vga[i];
  }

  const Tables& t = T();
  const int lastByte = (width + 7) / 8 - 1;
  for (int r = 0; r < th; ++r) {
    const int y = r * step;
    const uint8_t* row = source + stride * y;
    // BMP rows run from the bottom up. Kind 0 delivers the top row first and is turned over here;
    // the other kinds already have the bottom row first.
    uint8_t* target = out + kBmpPrefix + SIZE_T(rb) * (kind == kThumbCard ? th - 1 - r : r);
    switch (bits) {
      case 8:
        for (int c = 0; c < tw; ++c) target[c] = row[c * step];
        break;
      case 24:
        for (int c = 0; c < tw; ++c) {
          // Source pixels are stored blue, green, red.
          const uint8_t* p = row + SIZE_T(c) * step * 3;
          target[c] = Dither(p[2], p[1], p[0], c, r);
        }
        break;
      case 4:
        for (int x = 0; x < width; ++x) {
          int v = (row[x / 2] >> (x % 2 ? 0 : 4)) & 15;
          converted[x] = fourBitFixed ? fourBit[v]
                                      : Dither(fourBitColours[v].peRed, fourBitColours[v].peGreen,
                                               fourBitColours[v].peBlue, x, r);
        }
        for (int c = 0; c < tw; ++c) target[c] = converted[c * step];
        break;
      case 1:
        for (int c = 0; c < tw; ++c) {
          const int x = c * step;
          // Up to a step of 4 a single pixel is sampled: a set bit gives 255, white in the
          // thumbnail palette, and a clear bit 0, black.
          if (step <= 4) {
            target[c] = (row[x / 8] >> (7 - x % 8)) & 1 ? 255 : 0;
            continue;
          }
          // With larger steps the whole byte around the pixel is counted, giving 0 to 8 set bits
          // and so one of nine grays.
          const int byteIndex = std::min(x / 8, lastByte);
          int k = t.bitCount[row[byteIndex]];
          // The extra rows lie above y by less than one step. With step 8 and y 16 they are rows
          // 12, 14 and 10; counts of 8, 4, 4 and 0 add to 16, and 16 / 4 = 4 gives gray 128.
          if (y > step) {
            // Heavily reduced line art: spread the count over rows in between.
            const int others[3] = {y - step / 2, y - step / 4, y - 3 * (step / 4)};
            for (int other : others) k += t.bitCount[source[stride * other + byteIndex]];
            k /= 4;
          }
          target[c] = t.ones[k];
        }
        break;
      default:
        break;
    }
  }
  GlobalUnlock(picture);
  GlobalUnlock(block);
  return block;
}

// thumbPath is both input and output for kThumbInPlace and output only for the other kinds. It
// changes only on success.
int SaveThumbnail(const ImageDesc* desc, HGLOBAL picture, char* thumbPath, int kind) {
  if (!thumbPath) return 0;
  HGLOBAL dib = MakeThumbDib(desc, picture, kind);
  if (!dib) return 0;
  char target[kPathField] = {};
  int ok = 0;
  if (kind == kThumbInPlace) {
    // Rewritten in place only inside the thumbnail folder.
    ok = thumbPath[0] && std::strlen(thumbPath) < kPathField && InThumbFolder(thumbPath);
    if (ok) lstrcpynA(target, thumbPath, kPathField);
  } else {
    ok = MakeThumbName(target, kind);
  }
  if (ok) {
    const auto* bytes = static_cast<const uint8_t*>(GlobalLock(dib));
    const auto* info = reinterpret_cast<const BITMAPINFOHEADER*>(bytes + sizeof(BITMAPFILEHEADER));
    // Recomputes the file size from the header in the block, without the spare byte allocated at
    // the end. A 50x25 thumbnail gives 52 * 25 + 1078 = 2378 bytes.
    DWORD size = DWORD(((info->biWidth + 3) & ~3) * info->biHeight) + kBmpPrefix;
    ok = ReplaceFileWith(target, bytes, size, nullptr, 0);
    GlobalUnlock(dib);
    if (ok) lstrcpyA(thumbPath, target);
  }
  GlobalFree(dib);
  return ok;
}

// The picture and its descriptor remain the caller's to free.
int RecordThumbnail(const char* sourcePath, const ImageDesc* desc, HGLOBAL picture, int kind) {
  char thumbPath[kPathField] = {};
  if (!SaveThumbnail(desc, picture, thumbPath, kind)) return 0;
  if (AddThumbEntry(sourcePath, thumbPath) >= 0) return 1;
  DeleteFileA(thumbPath);
  return 0;
}

// A known thumbnail is returned without opening the source file, unless refresh is set. The kind
// is checked only when a picture has to be read.
int ThumbnailForImageFile(const char* sourcePath, int kind, BOOL refresh, char* thumbPath) {
  if (!sourcePath || std::strlen(sourcePath) >= kPathField) return 0;
  char known[kPathField] = {};
  const bool found = FindThumbnail(sourcePath, known) != 0;
  if (found && !refresh) {
    lstrcpyA(thumbPath, known);
    return 1;
  }
  if (kind < kThumbPhoto || kind > kThumbStamp) return 0;
  ImageDesc desc = {};
  // The plug-ins give rows bottom row first, as every kind but 0 expects.
  HGLOBAL picture = ReadImageFile(MainWindow, sourcePath, &desc, FALSE, TRUE);
  if (!picture) return 0;
  int ok;
  if (found) {
    // A refresh keeps the name already in the index, so no entry is added. kThumbInPlace takes
    // bottom-up rows like the photo, frame and stamp kinds.
    ok = SaveThumbnail(&desc, picture, known, kThumbInPlace);
  } else {
    known[0] = 0;
    ok = SaveThumbnail(&desc, picture, known, kind);
    if (ok) AddThumbEntry(sourcePath, known);
  }
  GlobalFree(picture);
  // The reader may hand back a palette with the picture; both are released here once the thumbnail
  // is written.
  if (desc.palette) DeleteObject(desc.palette);
  if (ok) lstrcpyA(thumbPath, known);
  return ok;
}
