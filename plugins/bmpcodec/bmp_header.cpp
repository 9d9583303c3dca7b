// Header half of the BMP plug-in: reading the file header, bitmap header and
// colour table into the host's info record and palette, writing them for a save.
#include <string.h>

#include "bmp_codec.h"

using fio::Get16;
using fio::Get32;
using fio::Put16;
using fio::Put32;
using fio::ReadExact;
using fio::SeekFile;
using fio::WriteExact;

namespace bmp {

namespace {

constexpr int kFileHeaderBytes = 14;
constexpr int kInfoHeaderBytes = 40;
constexpr int kCoreHeaderBytes = 12;
constexpr int kLargestSide = 32767;  // the info record carries 16-bit signed sizes

// Only an exact white-then-black table of a 1-bit file is turned round; other
// two-colour pictures keep their colours and their pixels.
bool IsWhiteThenBlack(const uint8_t* table) {
  // Bytes 3 and 7 are the unused fourth bytes of the two entries, so their values do not matter.
  return table[0] == 255 && table[1] == 255 && table[2] == 255 && table[4] == 0 &&
         table[5] == 0 && table[6] == 0;
}

void HeaderToInfo(FioImageInfo* info, const BITMAPINFOHEADER& header) {
  int bits = header.biBitCount;
  info->typeCode = TypeCodeFromBitCount(bits);
  info->width = static_cast<uint16_t>(header.biWidth);
  info->height = static_cast<uint16_t>(header.biHeight);
  info->bytesPerLine = static_cast<uint16_t>(RowStride(bits, header.biWidth));
  info->bitsPerPixel = static_cast<uint16_t>(bits);
  auto dpi = [](LONG perMetre) -> uint16_t {
    if (perMetre == 0) return 0;
    // Pixels per metre become rounded dots per inch, with 39.37 inches to the metre: 2835 / 39.37
    // is 72.01, and adding 0.5 before the cut gives 72.
    return static_cast<uint16_t>(static_cast<int>(perMetre * (1.0 / 39.37) + 0.5));
  };
  info->xResolution = dpi(header.biXPelsPerMeter);
  info->yResolution = dpi(header.biYPelsPerMeter);
  info->palette = nullptr;
  info->trailer0 = -1;
  info->trailer1 = -1;
  info->trailer2 = 6;
  info->trailer3 = 1;
}

BITMAPINFOHEADER InfoToHeader(const FioImageInfo& info) {
  BITMAPINFOHEADER header{};
  header.biSize = kInfoHeaderBytes;
  header.biWidth = static_cast<int16_t>(info.width);
  header.biHeight = static_cast<int16_t>(info.height);
  header.biPlanes = 1;
  header.biBitCount = info.bitsPerPixel;
  header.biCompression = BI_RGB;
  header.biSizeImage = static_cast<DWORD>(static_cast<int16_t>(info.bytesPerLine) *
                                          static_cast<int16_t>(info.height));
  header.biXPelsPerMeter = static_cast<LONG>(static_cast<int16_t>(info.xResolution) * 39.37 + 0.5);
  header.biYPelsPerMeter = static_cast<LONG>(static_cast<int16_t>(info.yResolution) * 39.37 + 0.5);
  // The table length follows from the bit count alone, not from the size of the palette.
  // PixelOffset and the last seek of SaveHeaderAt both use this count, so they agree on where the
  // pixels start.
  switch (info.bitsPerPixel) {
    case 1: header.biClrUsed = 2; break;
    case 4: header.biClrUsed = 16; break;
    case 8: header.biClrUsed = 256; break;
    default: header.biClrUsed = 0; break;
  }
  return header;
}

// Counted from the first byte of the file header: 54 header bytes plus four per colour, so an
// 8-bit picture gives 54 + 1024 = 1078 and a 24-bit one 54.
uint32_t PixelOffset(const BITMAPINFOHEADER& header) {
  return static_cast<uint16_t>(54 + 4 * header.biClrUsed);
}

// Fields go out one by one at their byte offsets, so struct padding plays no part. Bytes 6 to 9
// stay zero from the array's initialiser, and the file size field is the pixel offset plus
// biSizeImage.
bool WriteBmpHeader(HANDLE file, const BITMAPINFOHEADER& header) {
  uint8_t bytes[kFileHeaderBytes + kInfoHeaderBytes] = {'B', 'M'};
  uint32_t offset = PixelOffset(header);
  Put32(bytes + 2, header.biSizeImage + offset);
  Put32(bytes + 10, offset);
  uint8_t* h = bytes + kFileHeaderBytes;
  Put32(h + 0, header.biSize);
  Put32(h + 4, static_cast<uint32_t>(header.biWidth));
  Put32(h + 8, static_cast<uint32_t>(header.biHeight));
  Put16(h + 12, header.biPlanes);
  Put16(h + 14, header.biBitCount);
  Put32(h + 16, header.biCompression);
  Put32(h + 20, header.biSizeImage);
  Put32(h + 24, static_cast<uint32_t>(header.biXPelsPerMeter));
  Put32(h + 28, static_cast<uint32_t>(header.biYPelsPerMeter));
  Put32(h + 32, header.biClrUsed);
  Put32(h + 36, header.biClrImportant);
  return WriteExact(file, bytes, sizeof bytes);
}

// The palette's entries as blue-green-red-0 quads.
bool SavePaletteAt(HANDLE file, HPALETTE palette, LONG start) {
  if (fio::IsNoFile(file)) return false;
  if (!palette) return true;
  WORD count = 0;
  if (!GetObjectA(palette, sizeof count, &count) || count == 0) return true;
  suite::OwnedLockedGlobal quads(4u * count);
  if (!quads) return false;
  PALETTEENTRY entries[256];
  uint8_t* out = quads.get();
  // Entries are fetched in groups because the stack array holds 256: a palette of 300 takes one
  // group of 256 and one of 44.
  for (UINT first = 0; first < count; first += 256) {
    UINT chunk = count - first < 256 ? count - first : 256;
    if (GetPaletteEntries(palette, first, chunk, entries) != chunk) return false;
    for (UINT i = 0; i < chunk; ++i, out += 4) {
      out[0] = entries[i].peBlue;
      out[1] = entries[i].peGreen;
      out[2] = entries[i].peRed;
      out[3] = 0;
    }
  }
  if (SeekFile(file, start + 54, FILE_BEGIN) < 0) return false;
  return WriteExact(file, quads.get(), static_cast<uint16_t>(4u * count));
}

HPALETTE PaletteFromQuads(int count, const uint8_t* table) {
  return fio::CreatePaletteFrom(table, count, 4, 2, 1, 0);
}

// Reads the header at startOffset and makes it the one the pixel stages work from. A
// white-then-black table is noticed only when the palette is wanted, since the test needs the
// table bytes; otherwise invertPixels stays false and the pixels are delivered as stored.
bool ReadHeaderAt(HANDLE file, FioImageInfo* info, int wantPalette, LONG startOffset) {
  if (fio::IsNoFile(file) || !info) return false;
  if (SeekFile(file, 0, FILE_BEGIN) < 0 || SeekFile(file, startOffset, FILE_BEGIN) < 0)
    return false;
  BmpState& state = State();
  state.invertPixels = false;
  uint8_t* table = nullptr;
  suite::OwnedLockedGlobal work(wantPalette ? kTableBytes : 0);
  if (wantPalette) {
    if (!work) return false;
    table = work.get();
    memset(table, 0, kTableBytes);
  }
  TableFacts facts;
  BmpHeader header;
  bool ok = ReadBmpHeader(file, &header, table, &facts);
  state.isOneBit = facts.isOneBit;
  state.invertPixels = facts.invertPixels;
  if (!ok) return false;
  // Replaced only after a full success, so a failed read leaves the previous header in place.
  state.currentHeader = header;
  HeaderToInfo(info, header.info);
  if (wantPalette) info->palette = PaletteFromQuads(BmpColourCount(header.info), table);
  return true;
}

bool SaveHeaderAt(HANDLE file, const FioImageInfo* info, int withPalette, LONG start) {
  if (fio::IsNoFile(file) || !info) return false;
  BITMAPINFOHEADER header = InfoToHeader(*info);
  if (SeekFile(file, start, FILE_BEGIN) < 0) return false;
  if (!WriteBmpHeader(file, header)) return false;
  if (withPalette && !SavePaletteAt(file, info->palette, start)) return false;
  // Pixel saves write at the current position, so this seek must come last. It does not depend on
  // what the palette wrote: an 8-bit picture at start 0 goes to 1078 even if its palette had 16
  // entries and filled only 64 bytes.
  return SeekFile(file, start + 54 + 4 * static_cast<LONG>(header.biClrUsed), FILE_BEGIN) >= 0;
}

}  // namespace

// One instance, created on first use: a header read fills it and later pixel reads take sizes and
// inversion from it, so the header read has to come first.
BmpState& State() {
  static BmpState state;
  return state;
}

// Depths 1 and 4 fix the count whatever biClrUsed says, 8 takes 256 when it is 0, and other depths
// have a table only if biClrUsed names one. The 16-bit casts lose nothing on headers from
// ReadBmpHeader, which refuses more than 256 before calling here.
int BmpColourCount(const BITMAPINFOHEADER& header) {
  switch (header.biBitCount) {
    case 1: return 2;
    case 4: return 16;
    case 8: return header.biClrUsed ? static_cast<int16_t>(header.biClrUsed) : 256;
    default: return static_cast<int16_t>(header.biClrUsed);
  }
}

uint16_t TypeCodeFromBitCount(int bitCount) {
  switch (bitCount) {
    case 1: return kFioOneBit;
    case 4: return kFioFourBitPalette;
    case 8: return kFioEightBitPalette;
    case 24: return kFioTrueColour;
    default: return static_cast<uint16_t>(bitCount);
  }
}

// Bits are rounded up to whole 32-bit words: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 is
// 4 words, so 16 bytes, one of them padding. A width of 0 gives 0.
uint64_t RowStride(int bitCount, int width) {
  return (static_cast<uint64_t>(bitCount) * static_cast<uint32_t>(width) + 31) / 32 * 4;
}

// A false return can leave the header and table partly filled and the file position anywhere along
// the way, so callers must drop all three.
bool ReadBmpHeader(HANDLE file, BmpHeader* header, uint8_t* table, TableFacts* facts) {
  *facts = TableFacts{};
  // Kept for going back when there is no file header, and as the base of the pixel offset, which
  // counts from here and not from the start of the file.
  LONG start = SeekFile(file, 0, FILE_CURRENT);
  if (start < 0) return false;
  uint8_t fileHeader[kFileHeaderBytes];
  if (!ReadExact(file, fileHeader, sizeof fileHeader)) return false;
  bool hasFileHeader = fileHeader[0] == 'B' && fileHeader[1] == 'M';
  uint32_t pixelOffset = hasFileHeader ? Get32(fileHeader + 10) : 0;
  if (!hasFileHeader && SeekFile(file, start, FILE_BEGIN) < 0) return false;

  uint8_t raw[kInfoHeaderBytes];
  if (!ReadExact(file, raw, sizeof raw)) return false;
  BITMAPINFOHEADER& h = header->info;
  h = BITMAPINFOHEADER{};
  int64_t height = 0;
  bool core = false;
  switch (Get16(raw)) {
    case kInfoHeaderBytes:
      h.biWidth = static_cast<LONG>(Get32(raw + 4));
      // Held in 64 bits so that the negation below cannot overflow, even for -2147483648.
      height = static_cast<int32_t>(Get32(raw + 8));
      h.biPlanes = Get16(raw + 12);
      h.biBitCount = Get16(raw + 14);
      h.biCompression = Get32(raw + 16);
      h.biSizeImage = Get32(raw + 20);
      h.biXPelsPerMeter = static_cast<LONG>(Get32(raw + 24));
      h.biYPelsPerMeter = static_cast<LONG>(Get32(raw + 28));
      h.biClrUsed = Get32(raw + 32);
      h.biClrImportant = Get32(raw + 36);
      break;
    case kCoreHeaderBytes:
      core = true;
      h.biWidth = Get16(raw + 4);
      height = Get16(raw + 6);
      h.biPlanes = Get16(raw + 8);
      h.biBitCount = Get16(raw + 10);
      // The 40-byte read went past the 12-byte header; 12 - 40 steps back 28 bytes to the first
      // table entry.
      if (SeekFile(file, kCoreHeaderBytes - kInfoHeaderBytes, FILE_CURRENT) < 0) return false;
      break;
    default:
      return false;
  }
  h.biSize = kInfoHeaderBytes;
  // Sizes the 16-bit info record cannot carry, and colour tables longer than the
  // 256-entry work table, are refused rather than cut.
  header->topDown = height < 0;
  if (height < 0) height = -height;
  if (h.biWidth < 0 || h.biWidth > kLargestSide || height > kLargestSide) return false;
  // Has to stand before BmpColourCount, whose 16-bit cast would turn 65537 into 1 and let it
  // through.
  if (h.biClrUsed > kTableEntries) return false;
  h.biHeight = static_cast<LONG>(height);
  facts->isOneBit = h.biBitCount == 1;
  // An uncompressed file may store 0 here, so the size is worked out from the rows: 5 x 10 pixels
  // at 24 bits give 16 * 10 = 160.
  if (h.biSizeImage == 0)
    h.biSizeImage = static_cast<DWORD>(RowStride(h.biBitCount, h.biWidth) * h.biHeight);

  int colours = BmpColourCount(h);
  if (h.biClrUsed == 0) h.biClrUsed = static_cast<DWORD>(colours);
  if (colours < 0 || colours > kTableEntries) return false;
  if (colours != 0) {
    int entryBytes = core ? 3 : 4;
    DWORD tableBytes = static_cast<DWORD>(entryBytes * colours);
    if (table) {
      if (core) {
        uint8_t triples[3 * kTableEntries];
        if (!ReadExact(file, triples, tableBytes)) return false;
        for (int i = 0; i < colours; ++i) {
          memcpy(table + 4 * i, triples + 3 * i, 3);
          table[4 * i + 3] = 0;
        }
      } else if (!ReadExact(file, table, tableBytes)) {
        return false;
      }
      if (colours == 2 && facts->isOneBit && IsWhiteThenBlack(table)) {
        // Table and pixel bits have to change together: this flag, kept in State(), makes
        // ReadPixels flip the bits, so the picture looks the same under the new colour order.
        facts->invertPixels = true;
        const uint8_t blackThenWhite[8] = {0, 0, 0, 0, 255, 255, 255, 0};
        memcpy(table, blackThenWhite, sizeof blackThenWhite);
      }
    } else if (SeekFile(file, static_cast<LONG>(tableBytes), FILE_CURRENT) < 0) {
      return false;
    }
  }
  // The stored offset overrides the position reached after the table, which allows for a gap
  // between the two. Without a file header, or with an offset of 0, the pixels are taken to follow
  // the table directly.
  if (hasFileHeader && pixelOffset != 0) {
    // Written as a subtraction so that the test itself cannot overflow.
    if (pixelOffset > static_cast<uint32_t>(0x7FFFFFFF - start)) return false;
    if (SeekFile(file, start + static_cast<LONG>(pixelOffset), FILE_BEGIN) < 0) return false;
  }
  return true;
}

}  // namespace bmp

using bmp::State;

extern "C" {

int WINAPI fioReadHeader(HANDLE file, FioImageInfo* info, int wantPalette) {
  return bmp::ReadHeaderAt(file, info, wantPalette, 0) ? 1 : 0;
}

int WINAPI fioReadHeaderExt(HANDLE file, FioImageInfo* info, int wantPalette, int startOffset,
                            int) {
  return bmp::ReadHeaderAt(file, info, wantPalette, startOffset) ? 1 : 0;
}

// Header and facts are local, so State() keeps what the last fioReadHeader or fioReadHeaderExt
// stored. The caller owns the returned palette; a picture without a colour table gives null.
HPALETTE WINAPI fioReadPalette(HANDLE file) {
  if (fio::IsNoFile(file) || SeekFile(file, 0, FILE_BEGIN) < 0) return nullptr;
  suite::OwnedLockedGlobal work(bmp::kTableBytes);
  if (!work) return nullptr;
  memset(work.get(), 0, bmp::kTableBytes);
  bmp::BmpHeader header;
  bmp::TableFacts facts;
  if (!bmp::ReadBmpHeader(file, &header, work.get(), &facts)) return nullptr;
  return bmp::PaletteFromQuads(bmp::BmpColourCount(header.info), work.get());
}

int WINAPI fioSaveHeader(HANDLE file, const FioImageInfo* info, int withPalette, int) {
  return bmp::SaveHeaderAt(file, info, withPalette, 0) ? 1 : 0;
}

int WINAPI fioSaveHeaderExt(HANDLE file, const FioImageInfo* info, int withPalette, int,
                            int startOffset, int) {
  return bmp::SaveHeaderAt(file, info, withPalette, startOffset) ? 1 : 0;
}

int WINAPI fioSavePalette(HANDLE file, HPALETTE palette) {
  return bmp::SavePaletteAt(file, palette, 0) ? 1 : 0;
}

int WINAPI fioSavePaletteExt(HANDLE file, HPALETTE palette, int startOffset) {
  return bmp::SavePaletteAt(file, palette, startOffset) ? 1 : 0;
}

int WINAPI fioIsCorrectHeader(const char* path) {
  if (!path) return 0;
  HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 0;
  int answer = 0;
  uint8_t head[14];
  uint8_t raw[40];
  // Without the BM mark, the rewind to 0 is part of the condition, so the 40 bytes read next start
  // at the bitmap header in both cases.
  if (ReadExact(file, head, sizeof head) &&
      ((head[0] == 'B' && head[1] == 'M') || SeekFile(file, 0, FILE_BEGIN) == 0) &&
      ReadExact(file, raw, sizeof raw)) {
    uint32_t size = Get32(raw);
    // A 12-byte header has no compression field, so its size alone is enough; a 40-byte one must
    // be uncompressed, so an RLE file gets 0.
    answer = (size == 40 && Get32(raw + 16) == BI_RGB) || size == 12;
  }
  CloseHandle(file);
  return answer;
}

}  // extern "C"
