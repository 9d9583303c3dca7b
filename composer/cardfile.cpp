// The card file: a 1600-byte header holding the card record, the text records
// with their line blocks, then the raw pixel blocks of the pictures and, for an
// 8-bit photo, its palette.
//
// Card files travel between machines, so the reader checks every count, size,
// rectangle and string against what the file holds before it allocates, and
// replaces the current card only when the whole file was good.
#include <cstring>
#include <utility>
#include <vector>

#include "card.h"
#include "fieldlist.h"
#include "glenvo.h"
#include "resource.h"
#include "suite/win32_kit.h"

CardRecord Card;

namespace {

constexpr size_t kPiece = 65536;  // large blocks go through the file in pieces
constexpr int32_t kMaxCoordinate = 32767;
constexpr uint16_t kMaxLineCount = 0xFFFF - 20;  // bufferCount = lineCount + 20 is 16-bit
// A field font taller than the tallest card (8192 pixels at 96 dots per inch)
// shows at most a piece of one letter, and every letter of it takes seconds to
// rasterise: a card carrying one would hang every paint.
constexpr LONG kMaxPointSize = 6144;

// Fields shared by the stored and the in-memory forms; the handle slots are
// left to the caller, since their meaning differs between the two.
template <typename Src, typename Dst>
void CopyDescFields(const Src& from, Dst& to) {
  to.fileType = from.fileType;
  to.unused1 = from.unused1;
  to.bytesPerLine = from.bytesPerLine;
  to.width = from.width;
  to.height = from.height;
  to.planes = from.planes;
  to.bitsPerPixel = from.bitsPerPixel;
  to.unused2 = from.unused2;
  to.resolution = from.resolution;
  std::memcpy(to.unused3, from.unused3, sizeof to.unused3);
  to.palette = {};
}

template <typename Src, typename Dst>
void CopyCardFields(const Src& from, Dst& to) {
  to.marker = from.marker;
  std::memcpy(to.unused1, from.unused1, sizeof to.unused1);
  to.width = from.width;
  to.height = from.height;
  to.backStyle = from.backStyle;
  std::memcpy(to.unused2, from.unused2, sizeof to.unused2);
  std::memcpy(to.wallpaperPath, from.wallpaperPath, sizeof to.wallpaperPath);
  std::memcpy(to.unused3, from.unused3, sizeof to.unused3);
  CopyDescFields(from.wallpaperTile, to.wallpaperTile);
  to.stampRect = from.stampRect;
  to.reserved1 = 0;
  std::memcpy(to.stampPath, from.stampPath, sizeof to.stampPath);
  std::memcpy(to.unused4, from.unused4, sizeof to.unused4);
  CopyDescFields(from.stampDesc, to.stampDesc);
  std::memcpy(to.unused5, from.unused5, sizeof to.unused5);
  CopyDescFields(from.stampMaskDesc, to.stampMaskDesc);
  to.photoRect = from.photoRect;
  to.frameRect = from.frameRect;
  std::memcpy(to.photoPath, from.photoPath, sizeof to.photoPath);
  std::memcpy(to.framePath, from.framePath, sizeof to.framePath);
  to.reserved2 = from.reserved2;
  CopyDescFields(from.photoDesc, to.photoDesc);
  CopyDescFields(from.frameDesc, to.frameDesc);
  CopyDescFields(from.frameMaskDesc, to.frameMaskDesc);
  to.fieldCount = from.fieldCount;
  to.reserved3 = from.reserved3;
  to.wallpaperImage = {};
  to.stampImage = {};
  to.stampMaskImage = {};
  to.photoImage = {};
  to.frameImage = {};
  to.frameMaskImage = {};
}

template <typename Src, typename Dst>
void CopyFieldRecord(const Src& from, Dst& to) {
  to.type = from.type;
  to.reserved1 = from.reserved1;
  std::memcpy(to.reserved2, from.reserved2, sizeof to.reserved2);
  to.reserved3 = from.reserved3;
  std::memcpy(to.name, from.name, sizeof to.name);
  to.spacingA = from.spacingA;
  to.spacingB = from.spacingB;
  to.font = from.font;
  to.color = from.color;
  to.reserved4 = from.reserved4;
  to.align = from.align;
  std::memcpy(to.reserved5, from.reserved5, sizeof to.reserved5);
  to.rect = from.rect;
  to.bufferCount = from.bufferCount;
  to.lineCount = from.lineCount;
  to.text = {};
}

bool IsTerminated(const char* text, size_t size) { return std::memchr(text, '\0', size) != nullptr; }

// A string that fills its whole field keeps all but its last character.
void Terminate(char* text, size_t size) {
  if (!IsTerminated(text, size)) text[size - 1] = '\0';
}

bool InCoordinateRange(const RECT& rect) {
  auto inRange = [](LONG v) { return v >= -kMaxCoordinate - 1 && v <= kMaxCoordinate; };
  return inRange(rect.left) && inRange(rect.top) && inRange(rect.right) && inRange(rect.bottom);
}

// The pictures are scaled into their rectangles: those must not be inverted.
bool IsValidRect(const RECT& rect) {
  return InCoordinateRange(rect) && rect.left <= rect.right && rect.top <= rect.bottom;
}

// A descriptor either describes no picture (an empty block) or a picture whose
// rows hold its width at its depth.
bool IsValidDesc(const ImageDescFile& desc) {
  if (ImageBlockSize(desc) == 0) return true;
  switch (desc.bitsPerPixel) {
    case 1: case 8: case 24: case 32: break;
    default: return false;
  }
  if (desc.width == 0) return false;
  size_t rowBytes = (static_cast<size_t>(desc.width) * desc.bitsPerPixel + 7) / 8;
  return desc.bytesPerLine >= rowBytes;
}

class FileReader {
 public:
  explicit FileReader(HANDLE file) : file_(file) {
    LARGE_INTEGER size;
    size_ = GetFileSizeEx(file, &size) ? static_cast<uint64_t>(size.QuadPart) : 0;
  }
  uint64_t Size() const { return size_; }
  uint64_t Position() const { return position_; }
  uint64_t Remaining() const { return size_ - position_; }
  bool Fits(uint64_t offset, uint64_t bytes) const { return offset <= size_ && bytes <= size_ - offset; }

  bool Read(void* buffer, size_t bytes) {
    if (bytes > Remaining()) return false;
    auto* out = static_cast<char*>(buffer);
    while (bytes > 0) {
      DWORD piece = static_cast<DWORD>(bytes < kPiece ? bytes : kPiece);
      DWORD got = 0;
      if (!ReadFile(file_, out, piece, &got, nullptr) || got != piece) return false;
      out += piece;
      bytes -= piece;
      position_ += piece;
    }
    return true;
  }

  bool Seek(uint64_t offset) {
    if (offset > size_) return false;
    LARGE_INTEGER to;
    to.QuadPart = static_cast<LONGLONG>(offset);
    if (!SetFilePointerEx(file_, to, nullptr, FILE_BEGIN)) return false;
    position_ = offset;
    return true;
  }

 private:
  HANDLE file_;
  uint64_t size_ = 0;
  uint64_t position_ = 0;
};

// Reads `bytes` into a new zero-filled movable block; nullptr when the file is short.
HGLOBAL ReadBlock(FileReader& reader, size_t bytes) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes ? bytes : 1);
  if (!block) return nullptr;
  void* data = GlobalLock(block);
  bool ok = data && reader.Read(data, bytes);
  if (data) GlobalUnlock(block);
  if (!ok) {
    GlobalFree(block);
    return nullptr;
  }
  return block;
}

using LoadedCard = CardFileContents;

bool ReadTextRecords(FileReader& reader, uint32_t fieldCount, LoadedCard& loaded) {
  for (uint32_t i = 0; i < fieldCount; ++i) {
    TextFieldRecordFile stored;
    if (!reader.Read(&stored, sizeof stored)) return false;
    if (stored.type != 'A') continue;  // other kinds carry no text
    // Any alignment draws (an unknown one from the start point) and an inverted
    // rectangle is widened by its lines; coordinates and sizes beyond what the
    // card can hold, and more lines than a text block counts, are refused.
    if (!InCoordinateRange(stored.rect) || stored.font.lfHeight < -kMaxPointSize ||
        stored.font.lfHeight > kMaxPointSize || stored.lineCount > kMaxLineCount) {
      return false;
    }
    Terminate(stored.name, sizeof stored.name);
    Terminate(stored.font.lfFaceName, sizeof stored.font.lfFaceName);
    size_t textBytes = (static_cast<size_t>(stored.lineCount) + 1) * kLineSlot;
    if (textBytes > reader.Remaining()) return false;

    if (loaded.fields.size() >= kMaxFields) return false;
    TextFieldRecord field;
    CopyFieldRecord(stored, field);
    field.bufferCount = static_cast<uint16_t>(stored.lineCount + 20);
    field.text = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, static_cast<size_t>(field.bufferCount) * kLineSlot);
    if (!field.text) return false;
    loaded.fields.push_back(field);
    auto* lines = static_cast<char*>(GlobalLock(field.text));
    bool ok = lines && reader.Read(lines, textBytes);
    for (size_t slot = 0; ok && slot <= stored.lineCount; ++slot) Terminate(lines + slot * kLineSlot, kLineSlot);
    if (lines) GlobalUnlock(field.text);
    if (!ok) return false;
  }
  return true;
}

// Repeats the tile over a card-size canvas from the bottom-left corner: the
// first stored tile row is the card's bottom row.
HGLOBAL BuildWallpaperCanvas(const uint8_t* tile, const ImageDesc& tileDesc, uint32_t width, uint32_t height) {
  size_t stride = CanvasStride(width);
  HGLOBAL canvas = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, stride * height);
  if (!canvas) return nullptr;
  auto* pixels = static_cast<uint8_t*>(GlobalLock(canvas));
  if (!pixels) {
    GlobalFree(canvas);
    return nullptr;
  }
  size_t tileRowBytes = static_cast<size_t>(tileDesc.width) * 3;
  size_t cardRowBytes = static_cast<size_t>(width) * 3;
  for (uint32_t k = 0; k < height; ++k) {
    const uint8_t* tileRow = tile + static_cast<size_t>(k % tileDesc.height) * tileDesc.bytesPerLine;
    uint8_t* row = pixels + static_cast<size_t>(height - 1 - k) * stride;
    for (size_t x = 0; x < cardRowBytes; x += tileRowBytes) {
      size_t run = cardRowBytes - x < tileRowBytes ? cardRowBytes - x : tileRowBytes;
      std::memcpy(row + x, tileRow, run);
    }
  }
  GlobalUnlock(canvas);
  return canvas;
}

bool ReadWallpaper(FileReader& reader, LoadedCard& loaded) {
  const ImageDesc& tileDesc = loaded.card.wallpaperTile;
  size_t tileBytes = ImageBlockSize(tileDesc);
  if (tileBytes == 0) return true;  // no wallpaper: no canvas
  if (tileDesc.bitsPerPixel != 24 || tileBytes > reader.Remaining()) return false;
  std::vector<uint8_t> tile(tileBytes);
  if (!reader.Read(tile.data(), tileBytes)) return false;
  loaded.card.wallpaperImage = BuildWallpaperCanvas(tile.data(), tileDesc, loaded.card.width, loaded.card.height);
  return loaded.card.wallpaperImage != nullptr;
}

bool ReadPictureBlock(FileReader& reader, uint32_t offset, const ImageDesc& desc, HGLOBAL* slot) {
  size_t bytes = ImageBlockSize(desc);
  if (bytes == 0) return true;
  if (!reader.Fits(offset, bytes) || !reader.Seek(offset)) return false;
  *slot = ReadBlock(reader, bytes);
  return *slot != nullptr;
}

bool ReadPhotoPalette(FileReader& reader, LoadedCard& loaded) {
  if (loaded.card.photoDesc.bitsPerPixel != 8 || ImageBlockSize(loaded.card.photoDesc) == 0) return true;
  uint8_t entries[256 * 4];
  if (!reader.Read(entries, sizeof entries)) return false;
  PALETTEENTRY logical[256];
  for (int i = 0; i < 256; ++i) logical[i] = {entries[i * 4], entries[i * 4 + 1], entries[i * 4 + 2], 0};
  loaded.card.photoDesc.palette = CreatePalette256(logical);
  return loaded.card.photoDesc.palette != nullptr;
}

bool IsValidHeader(const CardRecordFile& stored, const FileReader& reader) {
  if (stored.width == 0 || stored.height == 0 || stored.width > kMaxCardSide || stored.height > kMaxCardSide) {
    return false;
  }
  for (const RECT* rect : {&stored.stampRect, &stored.photoRect, &stored.frameRect}) {
    if (!IsValidRect(*rect)) return false;
  }
  for (const ImageDescFile* desc : {&stored.wallpaperTile, &stored.stampDesc, &stored.stampMaskDesc,
                                    &stored.photoDesc, &stored.frameDesc, &stored.frameMaskDesc}) {
    if (!IsValidDesc(*desc)) return false;
  }
  // Each text record takes at least its 124 bytes.
  return stored.fieldCount <= reader.Remaining() / sizeof(TextFieldRecordFile);
}

// Replaces the current card and its text fields by what was read. The new
// list's block is allocated first, so that a failure keeps the current card.
bool CommitCard(LoadedCard& loaded, void (*beforeReplacing)()) {
  FieldListState previous = FieldList;
  InitFieldList();
  if (!FieldList.entries || !ReserveFields(static_cast<uint32_t>(loaded.fields.size()))) {
    if (FieldList.entries) GlobalFree(FieldList.entries);
    FieldList = previous;
    return false;
  }
  FieldListState fresh = FieldList;
  FieldList = previous;
  if (beforeReplacing) beforeReplacing();
  FreeElementImages();
  FreeFieldList();
  FieldList = fresh;
  Card = loaded.card;
  for (const TextFieldRecord& field : loaded.fields) AddField(&field);
  loaded.committed = true;
  return true;
}

int ReadCardFrom(FileReader& reader, LoadedCard& loaded) {
  uint8_t head[8];
  CardRecordFile stored;
  if (!reader.Read(head, sizeof head) || head[0] != kCardMagic || !reader.Read(&stored, sizeof stored) ||
      !IsValidHeader(stored, reader)) {
    return kFileBadFormat;
  }
  for (char* path : {stored.wallpaperPath, stored.stampPath, stored.photoPath, stored.framePath}) {
    Terminate(path, sizeof stored.wallpaperPath);
  }
  RerootPath(Settings.wallPaperPath, stored.wallpaperPath);
  RerootPath(Settings.stampPath, stored.stampPath);
  RerootPath(Settings.photoPath, stored.photoPath);
  RerootPath(Settings.framePath, stored.framePath);
  CopyCardFields(stored, loaded.card);

  if (!ReadTextRecords(reader, stored.fieldCount, loaded)) return kFileBadFormat;

  // Text records that do not end where the wallpaper begins: keep the fields
  // and paths, and let the caller reload the pictures from the paths.
  if (reader.Position() != stored.wallpaperImage) return kCardRead;
  loaded.carried = true;

  ImageDesc& photo = loaded.card.photoDesc;
  if (!ReadWallpaper(reader, loaded) ||
      !ReadPictureBlock(reader, stored.stampImage, loaded.card.stampDesc, &loaded.card.stampImage) ||
      !ReadPictureBlock(reader, stored.stampMaskImage, loaded.card.stampMaskDesc, &loaded.card.stampMaskImage) ||
      !ReadPictureBlock(reader, stored.frameImage, loaded.card.frameDesc, &loaded.card.frameImage) ||
      !ReadPictureBlock(reader, stored.frameMaskImage, loaded.card.frameMaskDesc, &loaded.card.frameMaskImage) ||
      !ReadPictureBlock(reader, stored.photoImage, photo, &loaded.card.photoImage) ||
      !ReadPhotoPalette(reader, loaded)) {
    return kFileBadFormat;
  }
  return kCardRead;
}

// ---- writing ----

class FileWriter {
 public:
  explicit FileWriter(HANDLE file) : file_(file) {}
  bool ok() const { return ok_; }
  uint32_t Position() const { return static_cast<uint32_t>(position_); }
  // A position that no longer fits the file's 32-bit offset slots fails the write.
  bool PositionFits() const { return position_ <= 0xFFFFFFFFull; }

  void Write(const void* data, size_t bytes) {
    auto* in = static_cast<const char*>(data);
    while (ok_ && bytes > 0) {
      DWORD piece = static_cast<DWORD>(bytes < kPiece ? bytes : kPiece);
      DWORD written = 0;
      ok_ = WriteFile(file_, in, piece, &written, nullptr) && written == piece;
      in += piece;
      bytes -= piece;
      position_ += piece;
    }
  }
  void WriteZeros(size_t bytes) {
    static const char zeros[4096] = {};
    while (ok_ && bytes > 0) {
      size_t piece = bytes < sizeof zeros ? bytes : sizeof zeros;
      Write(zeros, piece);
      bytes -= piece;
    }
  }
  // Writes `bytes` from a global block, padding with zeros where the block is
  // missing or smaller than its descriptor says.
  void WriteBlock(HGLOBAL block, size_t bytes) {
    size_t have = 0;
    const void* data = nullptr;
    if (block && (data = GlobalLock(block)) != nullptr) {
      have = GlobalSize(block);
      if (have > bytes) have = bytes;
      Write(data, have);
      GlobalUnlock(block);
    }
    WriteZeros(bytes - have);
  }
  void Rewind() {
    LARGE_INTEGER zero = {};
    ok_ = ok_ && SetFilePointerEx(file_, zero, nullptr, FILE_BEGIN);
  }

 private:
  HANDLE file_;
  bool ok_ = true;
  uint64_t position_ = 0;
};

// The tile is what the canvas shows from its bottom-left corner; rows and bytes
// the card does not cover are written as zeros.
void WriteWallpaperTile(FileWriter& writer, const ImageDescFile& tileDesc) {
  size_t rowBytes = tileDesc.bytesPerLine;
  if (ImageBlockSize(tileDesc) == 0) return;
  size_t stride = CanvasStride(Card.width);
  const uint8_t* canvas = Card.wallpaperImage ? static_cast<const uint8_t*>(GlobalLock(Card.wallpaperImage)) : nullptr;
  size_t canvasBytes = canvas ? GlobalSize(Card.wallpaperImage) : 0;
  for (uint32_t k = 0; k < tileDesc.height; ++k) {
    size_t copied = 0;
    if (canvas && k < Card.height) {
      size_t rowStart = static_cast<size_t>(Card.height - 1 - k) * stride;
      if (rowStart + stride <= canvasBytes) {
        copied = rowBytes < stride ? rowBytes : stride;
        writer.Write(canvas + rowStart, copied);
      }
    }
    writer.WriteZeros(rowBytes - copied);
  }
  if (canvas) GlobalUnlock(Card.wallpaperImage);
}

void WritePhotoPalette(FileWriter& writer) {
  if (Card.photoDesc.bitsPerPixel != 8 || ImageBlockSize(Card.photoDesc) == 0) return;
  PALETTEENTRY entries[256] = {};
  if (Card.photoDesc.palette) {
    GetPaletteEntries(Card.photoDesc.palette, 0, 256, entries);
  } else {
    // An 8-bit photo is always read with its palette; should one be missing,
    // a gray ramp keeps the file complete for the reader.
    FillGrayRamp(entries);
  }
  uint8_t stored[256 * 4];
  for (int i = 0; i < 256; ++i) {
    stored[i * 4] = entries[i].peRed;
    stored[i * 4 + 1] = entries[i].peGreen;
    stored[i * 4 + 2] = entries[i].peBlue;
    stored[i * 4 + 3] = entries[i].peFlags;
  }
  writer.Write(stored, sizeof stored);
}

bool WriteCardTo(FileWriter& writer) {
  uint8_t head[8] = {kCardMagic, 0, 0, 0, kCardVersion & 0xFF, 0, 0, 0};
  CardRecordFile stored;
  std::memset(&stored, 0, sizeof stored);
  CopyCardFields(Card, stored);
  writer.Write(head, sizeof head);
  writer.Write(&stored, sizeof stored);  // placeholder until the offsets are known

  uint32_t written = 0;
  ForEachField([&](uint16_t, const FieldListEntry& entry) {
    const TextFieldRecord& field = entry.record;
    if (field.type != 'A' || !field.text) return;
    TextFieldRecordFile record;
    std::memset(&record, 0, sizeof record);
    CopyFieldRecord(field, record);
    writer.Write(&record, sizeof record);
    writer.WriteBlock(field.text, (static_cast<size_t>(field.lineCount) + 1) * kLineSlot);
    ++written;
  });

  // A picture the card lacks (a card opened while its file could not be had)
  // is written as no picture at all, so that the next open loads it from its
  // path again rather than taking an empty block for it.
  if (!Card.wallpaperImage) stored.wallpaperTile = {};
  for (const auto& slot : {std::make_pair(Card.stampImage, &stored.stampDesc),
                           std::make_pair(Card.stampMaskImage, &stored.stampMaskDesc),
                           std::make_pair(Card.frameImage, &stored.frameDesc),
                           std::make_pair(Card.frameMaskImage, &stored.frameMaskDesc),
                           std::make_pair(Card.photoImage, &stored.photoDesc)}) {
    if (!slot.first) *slot.second = {};
  }
  stored.wallpaperImage = writer.Position();
  WriteWallpaperTile(writer, stored.wallpaperTile);
  const struct {
    uint32_t* slot;
    HGLOBAL block;
    const ImageDescFile& desc;
  } blocks[] = {
      {&stored.stampImage, Card.stampImage, stored.stampDesc},
      {&stored.stampMaskImage, Card.stampMaskImage, stored.stampMaskDesc},
      {&stored.frameImage, Card.frameImage, stored.frameDesc},
      {&stored.frameMaskImage, Card.frameMaskImage, stored.frameMaskDesc},
      {&stored.photoImage, Card.photoImage, stored.photoDesc},
  };
  for (const auto& block : blocks) {
    *block.slot = writer.Position();
    writer.WriteBlock(block.block, ImageBlockSize(block.desc));
  }
  if (Card.photoImage) WritePhotoPalette(writer);
  if (!writer.PositionFits()) return false;

  stored.fieldCount = written;
  writer.Rewind();
  writer.Write(head, sizeof head);
  writer.Write(&stored, sizeof stored);
  return writer.ok();
}

}  // namespace

CardFileContents::~CardFileContents() {
  if (committed) return;
  for (TextFieldRecord& field : fields) {
    if (field.text) GlobalFree(field.text);
  }
  for (HGLOBAL block : {card.wallpaperImage, card.stampImage, card.stampMaskImage, card.photoImage,
                        card.frameImage, card.frameMaskImage}) {
    if (block) GlobalFree(block);
  }
  if (card.photoDesc.palette) DeleteObject(card.photoDesc.palette);
}

int ReadCardFileContents(const char* path, CardFileContents* contents) {
  if (GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES) return kFileMissing;
  HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return kFileCannotOpen;
  FileReader reader(file);
  int result = ReadCardFrom(reader, *contents);
  CloseHandle(file);
  return result;
}

BOOL IsCardHeader(const void* firstBytes) { return static_cast<const uint8_t*>(firstBytes)[0] == kCardMagic; }

BOOL IsCardFile(const char* path) {
  HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return FALSE;
  uint8_t first = 0;
  DWORD got = 0;
  BOOL ok = ReadFile(file, &first, 1, &got, nullptr) && got == 1 && IsCardHeader(&first);
  CloseHandle(file);
  return ok;
}

void RerootPath(const char* folder, char* path) {
  if (path[0] == '\0') return;
  // Only the file name of a stored path is kept: a drive, a folder or a
  // parent step from another machine never reaches outside the folder.
  const char* name = path;
  for (const char* p = path; *p; ++p) {
    if (*p == '\\' || *p == '/' || *p == ':') name = p + 1;
  }
  char rerooted[256];
  size_t folderLength = std::strlen(folder);
  size_t nameLength = std::strlen(name);
  if (nameLength == 0 || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0 ||
      folderLength + nameLength >= sizeof rerooted) {
    path[0] = '\0';
    return;
  }
  std::memcpy(rerooted, folder, folderLength);
  std::memcpy(rerooted + folderLength, name, nameLength + 1);
  std::memcpy(path, rerooted, folderLength + nameLength + 1);
}

void ClampRectToCard(RECT* rect) {
  LONG right = static_cast<LONG>(Card.width) - 1;
  LONG bottom = static_cast<LONG>(Card.height) - 1;
  if (rect->left < 0) OffsetRect(rect, -rect->left, 0);
  if (rect->right > right) OffsetRect(rect, right - rect->right, 0);
  if (rect->top < 0) OffsetRect(rect, 0, -rect->top);
  if (rect->bottom > bottom) OffsetRect(rect, 0, bottom - rect->bottom);
}

int ReadCardFile(HWND, const char* path, void (*beforeReplacing)()) {
  LoadedCard loaded;
  int result = ReadCardFileContents(path, &loaded);
  if (result == kCardRead && !CommitCard(loaded, beforeReplacing)) return kFileBadFormat;
  return result;
}

BOOL OutputCardFile(HWND owner, const char* path) {
  // Written beside the target, then moved over it, so the old card survives
  // any failure on the way.
  suite::ReplacingFile replacing;
  bool ok = replacing.Begin(path, "GLV");
  if (ok) {
    suite::ScopedHandle file = suite::CreateForWriting(replacing.path());
    ok = file.ok();
    if (ok) {
      FileWriter writer(file.get());
      ok = WriteCardTo(writer);
      ok = file.Close() && ok;
    }
    ok = ok && replacing.Commit();
  }
  if (!ok) {
    ShowMessageId(owner, IDS_CANNOT_CREATE, path, MB_ICONHAND);
    return FALSE;
  }
  return TRUE;
}
