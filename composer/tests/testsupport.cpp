/*
 * Prepares the composer inside the test process, fills its global state with cards, fields and
 * folders, and turns the outcome into text or a bitmap that a test can compare. The helpers share
 * the composer's own globals, chiefly Card, Settings and the field list, so a test usually starts
 * from ResetCard and adds what it needs. InitComposerForTest acts once per process and the desk
 * helpers then replace folders it has set, so they belong after it. DumpCard shows pixel blocks as
 * checksums, which keeps the expected text short.
 */
#include "testsupport.h"

#include <cstdio>
#include <cstring>

#include "fieldlist.h"
#include "glenvo.h"
#include "testkit.h"
#include "thumbs.h"

namespace {

// The widely used reflected CRC-32, worked bit by bit without a table. It gives the same values as
// zlib's crc32: the nine characters 123456789 yield cbf43926.
uint32_t Crc32(const uint8_t* data, size_t size) {
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    // The subtraction makes a mask: all ones when the low bit is set, zero when it is clear. The
    // polynomial is thus mixed in only for a set bit, without a branch.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// The size comes from the caller's description, not from the block, so it must not exceed what was
// allocated. A null handle and a size of zero both give "none".
std::string BlockCrc(HGLOBAL block, size_t size) {
  if (!block || size == 0) return "none";
  auto* data = static_cast<const uint8_t*>(GlobalLock(block));
  if (!data) return "unlockable";  // a block that was freed under the card
  char text[16];
  std::snprintf(text, sizeof text, "%08x", Crc32(data, size));
  GlobalUnlock(block);
  return text;
}

std::string DescLine(const char* name, const ImageDesc& desc) {
  char line[128];
  std::snprintf(line, sizeof line, "desc %s %u %u %u %u %u %u %d\n", name, desc.fileType, desc.bytesPerLine,
                desc.width, desc.height, desc.planes, desc.bitsPerPixel, desc.resolution);
  return line;
}

std::string RectLine(const char* name, const RECT& rect) {
  char line[128];
  std::snprintf(line, sizeof line, "rect %s %ld %ld %ld %ld\n", name, rect.left, rect.top, rect.right, rect.bottom);
  return line;
}

}  // namespace

// The 11 is the length of the option's name with its equals sign, used both to compare and to skip
// to the value. The first match wins; without the option the result is empty.
std::string FixtureDir() {
  for (int i = 1; i < __argc; ++i) {
    if (std::strncmp(__argv[i], "--fixtures=", 11) == 0) return __argv[i] + 11;
  }
  return std::string();
}

void InitComposerForTest() {
  static bool done = false;
  if (done) return;
  // Later calls return at once, so folders that a test has changed since are not put back.
  done = true;
  std::string settings = testkit::JoinPath(testkit::TestOut(), "Glenvo.INI");
  lstrcpynA(SettingsFile, settings.c_str(), sizeof SettingsFile);
  lstrcpynA(ProgramFolder, (testkit::TestOut() + "\\").c_str(), sizeof ProgramFolder);
  InitResources(GetModuleHandleA(nullptr));
  // These four do not depend on the machine. Settings.cardPath is not set here; only the desk
  // helpers give it a value.
  lstrcpyA(Settings.wallPaperPath, "C:\\Kit\\Wallpapers\\");
  lstrcpyA(Settings.stampPath, "C:\\Kit\\Stamps\\");
  lstrcpyA(Settings.photoPath, "C:\\Kit\\Photos\\");
  lstrcpyA(Settings.framePath, "C:\\Kit\\Frames\\");
}

void ResetCard() {
  // What the undo record keeps belongs to the card that goes.
  DiscardUndo();
  FreeElementImages();
  FreeFieldList();
  // This wipes the handles as well, so it has to follow the calls that free what they refer to.
  std::memset(&Card, 0, sizeof Card);
  InitFieldList();
}

uint16_t AddTextField(const char* name, std::initializer_list<const char*> lines, RECT rect) {
  TextFieldRecord field = {};
  InitField(&field, 'A');
  lstrcpynA(field.name, name, sizeof field.name);
  field.rect = rect;
  field.lineCount = static_cast<uint16_t>(lines.size());
  // The block has 20 slots more than the lines need: two lines give a lineCount of 2 and a
  // bufferCount of 22. Zeroed memory makes the spare slots empty strings.
  field.bufferCount = static_cast<uint16_t>(lines.size() + 20);
  field.text = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, field.bufferCount * kLineSlot);
  auto* slots = static_cast<char*>(GlobalLock(field.text));
  size_t i = 0;
  // A line longer than its slot is cut to kLineSlot - 1 characters and still ends with a zero.
  for (const char* line : lines) lstrcpynA(slots + kLineSlot * i++, line, kLineSlot);
  GlobalUnlock(field.text);
  return AddField(&field);
}

// The fixtures are compared with this text, so the order of the lines and their spacing are part
// of the format. The result is the caller's own number and is only printed.
std::string DumpCard(int result) {
  char line[512];
  std::string out;
  std::snprintf(line, sizeof line, "result %d\ncard %u %u marker %u back %u\n", result, Card.width, Card.height,
                Card.marker, Card.backStyle);
  out += line;
  out += std::string("path wallpaper ") + Card.wallpaperPath + "\n";
  out += std::string("path stamp ") + Card.stampPath + "\n";
  out += std::string("path photo ") + Card.photoPath + "\n";
  out += std::string("path frame ") + Card.framePath + "\n";
  out += RectLine("stamp", Card.stampRect) + RectLine("photo", Card.photoRect) + RectLine("frame", Card.frameRect);
  out += DescLine("tile", Card.wallpaperTile) + DescLine("stamp", Card.stampDesc) +
         DescLine("stampMask", Card.stampMaskDesc) + DescLine("frame", Card.frameDesc) +
         DescLine("frameMask", Card.frameMaskDesc) + DescLine("photo", Card.photoDesc);
  // The canvas has no description of its own, so its size follows from the card's; a zeroed card
  // prints "none" here.
  out += "block canvas " + BlockCrc(Card.wallpaperImage, CanvasStride(Card.width) * Card.height) + "\n";
  out += "block stamp " + BlockCrc(Card.stampImage, ImageBlockSize(Card.stampDesc)) + "\n";
  out += "block stampMask " + BlockCrc(Card.stampMaskImage, ImageBlockSize(Card.stampMaskDesc)) + "\n";
  out += "block frame " + BlockCrc(Card.frameImage, ImageBlockSize(Card.frameDesc)) + "\n";
  out += "block frameMask " + BlockCrc(Card.frameMaskImage, ImageBlockSize(Card.frameMaskDesc)) + "\n";
  out += "block photo " + BlockCrc(Card.photoImage, ImageBlockSize(Card.photoDesc)) + "\n";
  if (Card.photoDesc.palette) {
    // A palette with fewer than 256 colours leaves the rest zero, so the checksum covers the same
    // number of bytes for any palette.
    PALETTEENTRY entries[256] = {};
    GetPaletteEntries(Card.photoDesc.palette, 0, 256, entries);
    std::snprintf(line, sizeof line, "palette %08x\n", Crc32(reinterpret_cast<uint8_t*>(entries), sizeof entries));
    out += line;
  } else {
    out += "palette none\n";
  }
  ForEachField([&](uint16_t, const FieldListEntry& entry) {
    const TextFieldRecord& field = entry.record;
    const LOGFONTA& font = field.font;
    std::snprintf(line, sizeof line, "field %s %c %d %d %ld %ld %u %u %u %u %u %u %s %08lx %u %ld %ld %ld %ld %u %u\n",
                  field.name, field.type, field.spacingA, field.spacingB, font.lfHeight, font.lfWeight, font.lfItalic,
                  font.lfUnderline, font.lfStrikeOut, font.lfCharSet, font.lfQuality, font.lfPitchAndFamily,
                  font.lfFaceName, static_cast<unsigned long>(field.color), field.align, field.rect.left,
                  field.rect.top, field.rect.right, field.rect.bottom, field.lineCount, field.bufferCount);
    out += line;
    auto* slots = static_cast<const char*>(GlobalLock(field.text));
    // Text that cannot be locked adds no lines here, while the field's own line above still tells
    // its lineCount.
    for (unsigned i = 0; slots && i < field.lineCount; ++i) out += std::string("line ") + (slots + i * kLineSlot) + "\n";
    if (slots) GlobalUnlock(field.text);
  });
  return out;
}

bool CaptureClient(HWND window, const std::string& bmpPath) {
  RECT client;
  // A client rectangle starts at 0, 0, so right and bottom are its width and height. A minimised
  // window has none and is refused.
  if (!GetClientRect(window, &client) || client.right <= 0 || client.bottom <= 0) return false;
  POINT origin = {0, 0};
  ClientToScreen(window, &origin);
  const int width = client.right, height = client.bottom;
  // A window of this process is read from its own surface, which holds what
  // was last painted; another process's window only from the screen, which
  // shows it once that process has flushed its drawing.
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  const bool own = owner == GetCurrentProcessId();
  HWND source = own ? window : nullptr;
  if (own) origin = {0, 0};
  HDC screen = GetDC(source);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  // A positive height makes the rows run bottom up, as a BMP file stores them, so the pixels can
  // be appended unchanged.
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, screen, origin.x, origin.y, SRCCOPY);
  // GDI may still hold the copy in its batch; the pixels are read directly below and must be there
  // by then.
  GdiFlush();
  // Each row is padded to a multiple of 4 bytes: a width of 5 needs 15 bytes and takes 16.
  const size_t rows = static_cast<size_t>((width * 3 + 3) & ~3) * height;
  std::string file = "BM";
  auto put32 = [&](uint32_t v) { file.append(reinterpret_cast<const char*>(&v), 4); };
  // The pixels start after the 14-byte file header and the 40-byte info header, hence 54. The
  // three numbers are the file's size, the reserved field and that offset.
  put32(static_cast<uint32_t>(54 + rows));
  put32(0);
  put32(54);
  file.append(reinterpret_cast<const char*>(&info.bmiHeader), 40);
  file.append(static_cast<const char*>(bits), rows);
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(source, screen);
  return testkit::WriteFile(bmpPath, file);
}

std::string ThumbIndexFileOf(const std::string& folder, int count) {
  // One byte that stays zero, 256 for the source and 256 for the thumbnail. With the 8-byte
  // header, an index of two entries has 8 + 2 * 513 = 1034 bytes.
  const size_t entrySize = 513;
  std::string file = "TH";
  file.append(2, '\0');
  // Lowest byte first: a count of 300 is written as 2C 01 00 00.
  for (int shift = 0; shift < 32; shift += 8) file += static_cast<char>((uint32_t(count) >> shift) & 0xFF);
  file.reserve(8 + entrySize * count);
  char source[256], thumb[256];
  for (int i = 0; i < count; ++i) {
    std::string entry(entrySize, '\0');
    std::snprintf(source, sizeof source, "c:\\photos\\p%d.bmp", i);
    std::snprintf(thumb, sizeof thumb, "%s~P%.6X.THM", folder.c_str(), i);
    // The entry is already zeroed and both names are at most 255 characters, so each ends with a
    // zero without copying one.
    std::memcpy(&entry[1], source, std::strlen(source));
    std::memcpy(&entry[257], thumb, std::strlen(thumb));
    file += entry;
  }
  return file;
}

void DrainMessages() {
  MSG message;
  // A WM_PAINT stays pending until its window is validated, so a window that never did that would
  // keep this loop running.
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

HGLOBAL FilledBlock(size_t size, uint8_t value) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
  std::memset(GlobalLock(block), value, size);
  GlobalUnlock(block);
  return block;
}

std::string OutFolder(const std::string& name) {
  const std::string path = testkit::JoinPath(testkit::TestOut(), name);
  // The result is ignored because the call fails when the folder already exists. It makes one
  // level only.
  CreateDirectoryA(path.c_str(), nullptr);
  return path + "\\";
}

void FillFrameWithOpenWindow() {
  // The caller must have set Card.frameDesc first, since the mask's description is copied from it.
  // Rows are 200 * 3 = 600 bytes, already a multiple of 4.
  Card.frameImage = FilledBlock(600 * 200, 40);
  Card.frameMaskDesc = Card.frameDesc;
  Card.frameMaskDesc.bytesPerLine = 200;
  Card.frameMaskDesc.bitsPerPixel = 8;
  Card.frameMaskImage = FilledBlock(200 * 200, 0);
  auto* mask = static_cast<uint8_t*>(GlobalLock(Card.frameMaskImage));
  // Rows and columns 40 to 159 become 255, which is open. The hole is symmetric, so the order of
  // the rows does not matter.
  for (int y = 40; y < 160; ++y) std::memset(mask + 200 * y + 40, 255, 120);
  GlobalUnlock(Card.frameMaskImage);
}

bool OpenMainWindowForTest() {
  InitComposerForTest();
  if (!CreateMainWindow(GetModuleHandleA(nullptr), SW_SHOWNORMAL)) return false;
  SetWindowPos(MainWindow, HWND_TOPMOST, 0, 0, 640, 480, 0);
  return true;
}

void UseOutputFoldersForDesk() {
  // Replaces the output folder that InitComposerForTest put here, and stays so for later tests in
  // the same process.
  lstrcpynA(ProgramFolder, (testkit::InstallDir() + "\\").c_str(), sizeof ProgramFolder);
  LoadThumbIndex(OutFolder("thumbs").c_str());
  lstrcpyA(Settings.cardPath, OutFolder("cards").c_str());
  lstrcpyA(Settings.stampPath, OutFolder("stamps").c_str());
  lstrcpyA(Settings.photoPath, OutFolder("photos").c_str());
  lstrcpyA(Settings.framePath, OutFolder("frames").c_str());
  lstrcpyA(Settings.wallPaperPath, OutFolder("walls").c_str());
}

void UseEmptyFolderForDesk() {
  const std::string empty = OutFolder("empty");
  // The list holds pointers to the buffers in Settings, so the copy below writes into the settings
  // themselves.
  for (char* folder : {Settings.cardPath, Settings.stampPath, Settings.photoPath, Settings.framePath,
                       Settings.wallPaperPath}) {
    lstrcpyA(folder, empty.c_str());
  }
}
