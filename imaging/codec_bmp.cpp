// Windows and OS/2 bitmap files: 1, 4 and 8 bits with a palette (RLE4 and RLE8
// read), 16 and 32 bits with or without bit masks, 24 bits; written uncompressed.
#include "internal.h"

namespace imaging {
namespace {

constexpr uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6;

// Filled by ReadHeader. The defaults serve the 12-byte header, which has no compression, colour
// count or masks: rows bottom-up, and colorsUsed 0 for a full palette.
struct BmpHeader {
  uint32_t pixelOffset = 0;
  uint32_t headerSize = 0;
  int width = 0;
  int height = 0;
  bool topDown = false;
  int bitsPerPixel = 0;
  uint32_t compression = kRgb;
  uint32_t colorsUsed = 0;
  uint32_t masks[4] = {0, 0, 0, 0};  // red, green, blue, alpha
  size_t paletteOffset = 0;
  int paletteEntrySize = 4;
};

// Parses either header form, then puts both through the same checks. After IMG_SUCCESS the sides
// are positive and within the limits, the depth is one of six values and the compression suits it;
// BmpDecode relies on this and does not test again.
int ReadHeader(Reader& in, BmpHeader& h) {
  uint16_t magic, planes, bits16;
  uint32_t fileSize, reserved;
  if (!in.U16(magic) || !in.U32(fileSize) || !in.U32(reserved) || !in.U32(h.pixelOffset) ||
      !in.U32(h.headerSize))
    return IMG_ERR_READ;
  if (magic != 0x4D42) return IMG_ERR_FORMAT;
  if (h.headerSize == 12) {
    uint16_t w, hgt;
    if (!in.U16(w) || !in.U16(hgt) || !in.U16(planes) || !in.U16(bits16)) return IMG_ERR_READ;
    h.width = w;
    h.height = hgt;
    h.bitsPerPixel = bits16;
    h.paletteEntrySize = 3;
  } else if (h.headerSize >= 40 && h.headerSize <= 124) {
    uint32_t w, hgt, sizeImage, xppm, yppm, important;
    if (!in.U32(w) || !in.U32(hgt) || !in.U16(planes) || !in.U16(bits16) || !in.U32(h.compression) ||
        !in.U32(sizeImage) || !in.U32(xppm) || !in.U32(yppm) || !in.U32(h.colorsUsed) || !in.U32(important))
      return IMG_ERR_READ;
    int32_t sw = int32_t(w), sh = int32_t(hgt);
    // INT32_MIN has no positive counterpart, so it must be turned away before the negation below.
    // Any other negative height means rows stored top-down, for example -100 for 100 rows.
    if (sw <= 0 || sh == 0 || sh == INT32_MIN) return IMG_ERR_INVALID_SIZE;
    h.width = sw;
    h.topDown = sh < 0;
    h.height = sh < 0 ? -sh : sh;
    h.bitsPerPixel = bits16;
    // Masks sit in the header from 52 bytes on, or follow a 40-byte header.
    int maskCount = 0;
    if (h.headerSize >= 52) maskCount = h.headerSize >= 56 ? 4 : 3;
    else if (h.compression == kBitFields) maskCount = 3;
    else if (h.compression == kAlphaBitFields) maskCount = 4;
    for (int i = 0; i < maskCount; ++i)
      if (!in.U32(h.masks[i])) return IMG_ERR_READ;
    // Skips whatever a longer header holds after its masks, 14 being the file header's size.
    // Behind a 40-byte header the reader already stands past any masks, so either way the palette
    // starts at the position noted next.
    if (h.headerSize > 40 && !in.Seek(14 + h.headerSize)) return IMG_ERR_READ;
  } else {
    return IMG_ERR_SUBTYPE;
  }
  h.paletteOffset = in.pos();
  if (h.width <= 0 || h.height <= 0 || h.width > kMaxSide || h.height > kMaxSide ||
      int64_t(h.width) * h.height > kMaxPixels)
    return IMG_ERR_INVALID_SIZE;
  switch (h.bitsPerPixel) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: return IMG_ERR_SUBTYPE;
  }
  switch (h.compression) {
    case kRgb: break;
    case kRle8: if (h.bitsPerPixel != 8) return IMG_ERR_INVALID_COMPRESSION; break;
    case kRle4: if (h.bitsPerPixel != 4) return IMG_ERR_INVALID_COMPRESSION; break;
    case kBitFields:
    case kAlphaBitFields:
      if (h.bitsPerPixel != 16 && h.bitsPerPixel != 32) return IMG_ERR_INVALID_COMPRESSION;
      break;
    case 4: case 5: return IMG_ERR_SUBTYPE;  // embedded JPEG or PNG
    default: return IMG_ERR_COMPRESSION;
  }
  if ((h.compression == kRle8 || h.compression == kRle4) && h.topDown) return IMG_ERR_INVALID_COMPRESSION;
  if (h.compression == kRgb && h.bitsPerPixel == 16) {
    // Fixed 5-5-5 layout, overriding masks a longer header may have supplied. With no alpha mask
    // the spare top bit is ignored and pixels come out opaque.
    h.masks[0] = 0x7C00; h.masks[1] = 0x03E0; h.masks[2] = 0x001F; h.masks[3] = 0;
  } else if (h.compression == kRgb && h.bitsPerPixel == 32) {
    h.masks[0] = 0xFF0000; h.masks[1] = 0xFF00; h.masks[2] = 0xFF; h.masks[3] = 0;
  }
  return IMG_SUCCESS;
}

// One channel of a bit-mask pixel, scaled to 8 bits.
struct Channel {
  uint32_t mask = 0;
  int shift = 0;
  int bits = 0;
  // Finds shift and bits by counting up, so it expects a fresh Channel. Mask 0x03E0 gives shift 5
  // and bits 5; mask 0x05 returns false. Zero must leave early, as the search for the lowest set
  // bit would never end.
  bool Set(uint32_t m) {
    mask = m;
    if (!m) return true;
    while (!((m >> shift) & 1)) ++shift;
    uint32_t v = m >> shift;
    while (v & 1) { ++bits; v >>= 1; }
    return v == 0;  // the mask's bits must be contiguous
  }
  uint8_t Get(uint32_t pixel, uint8_t absent) const {
    if (!mask) return absent;
    uint32_t v = (pixel & mask) >> shift;
    if (bits >= 8) return uint8_t(v >> (bits - 8));
    // Narrow channels repeat their bits downward, so full scale is 255.
    uint32_t wide = 0;
    int filled = 0;
    // Five bits 10101 become 1010110101 after two rounds; dropping the lowest two leaves 10101101,
    // or 173.
    for (; filled < 8; filled += bits) wide = (wide << bits) | v;
    return uint8_t(wide >> (filled - 8));
  }
};

// Reads byte pairs: a nonzero count repeats the value, a zero count makes the value an escape
// code. Pixels that a delta or an early end skips keep what Allocate put there.
int DecodeRle(Reader& in, const BmpHeader& h, Raster& out) {
  const bool four = h.compression == kRle4;
  int x = 0, y = 0;  // y counts from the bottom row
  // Some writers encode a row's padding too; what lies past the picture in the
  // padded row is dropped, a run beyond that is an error.
  const int paddedWidth = StrideFor(h.width, h.bitsPerPixel) * 8 / h.bitsPerPixel;
  // Stores one pixel and moves right. Five pixels at 4 bits fill a 4-byte row, so paddedWidth is
  // 8: columns 5 to 7 advance x without storing, and column 8 fails. The row is flipped because
  // the raster runs top-down.
  auto put = [&](uint8_t v) -> bool {
    if (x >= paddedWidth || y >= h.height) return false;
    if (x < h.width) out.index[size_t(h.height - 1 - y) * h.width + x] = v;
    ++x;
    return true;
  };
  for (;;) {
    uint8_t count, value;
    if (!in.U8(count) || !in.U8(value)) {
      // Some writers stop after the last row's end of line without an end of bitmap.
      return y >= h.height ? IMG_SUCCESS : IMG_ERR_READ;
    }
    if (count) {
      for (int i = 0; i < count; ++i) {
        // RLE4 runs alternate the two halves of the byte, high first: count 3 with value 0x5A
        // gives 5, 10, 5.
        uint8_t v = four ? ((i & 1) ? value & 15 : value >> 4) : value;
        if (!put(v)) return IMG_ERR_FORMAT;
      }
      continue;
    }
    if (value == 0) {  // end of line
      x = 0;
      // y may equal the height after the last row's end of line; put then refuses further pixels.
      if (++y > h.height) return IMG_ERR_FORMAT;
    } else if (value == 1) {  // end of bitmap
      return IMG_SUCCESS;
    } else if (value == 2) {  // delta
      uint8_t dx, dy;
      if (!in.U8(dx) || !in.U8(dy)) return IMG_ERR_READ;
      x += dx;
      y += dy;
      if (x > paddedWidth || y > h.height) return IMG_ERR_FORMAT;
    } else {  // absolute run, padded to a 16-bit boundary
      // value is at least 3 here. Five RLE4 pixels take 3 bytes, and the odd count makes Take
      // fetch 4, which keeps the stream aligned for the next pair.
      size_t bytes = four ? (value + 1) / 2 : value;
      const uint8_t* run = in.Take(bytes + (bytes & 1));
      if (!run) return IMG_ERR_READ;
      for (int i = 0; i < value; ++i) {
        uint8_t v = four ? ((i & 1) ? run[i / 2] & 15 : run[i / 2] >> 4) : run[i];
        if (!put(v)) return IMG_ERR_FORMAT;
      }
    }
  }
}

}  // namespace

// Runs the same header checks as BmpDecode but does not look at the pixels, so a truncated image
// still reports its facts.
int BmpInfo(Reader& in, FileFacts& facts) {
  BmpHeader h;
  int rc = ReadHeader(in, h);
  if (rc != IMG_SUCCESS) return rc;
  facts.width = h.width;
  facts.height = h.height;
  facts.bitsPerPixel = h.bitsPerPixel;
  return IMG_SUCCESS;
}

int BmpDecode(Reader& in, Raster& out) {
  BmpHeader h;
  int rc = ReadHeader(in, h);
  if (rc != IMG_SUCCESS) return rc;
  const bool indexed = h.bitsPerPixel <= 8;
  const bool rle = h.compression == kRle8 || h.compression == kRle4;
  const size_t stride = size_t(StrideFor(h.width, h.bitsPerPixel));
  // The last row needs only its pixels, not its padding.
  const size_t lastRow = (size_t(h.width) * h.bitsPerPixel + 7) / 8;
  // Checked before Allocate, so a short file cannot reserve a huge raster, and in.At below stays
  // in range. The offset is compared first because the unsigned subtraction would wrap. Run-length
  // data has no fixed size and is checked while decoding.
  if (!rle && (h.pixelOffset > in.size() || in.size() - h.pixelOffset < stride * (h.height - 1) + lastRow))
    return IMG_ERR_READ;
  rc = out.Allocate(h.width, h.height, indexed);
  if (rc != IMG_SUCCESS) return rc;
  if (indexed) {
    // Zero means a full palette, 256 entries at 8 bits; a count larger than the depth can address
    // is cut to that.
    uint32_t entries = h.colorsUsed ? h.colorsUsed : (1u << h.bitsPerPixel);
    if (entries > (1u << h.bitsPerPixel)) entries = 1u << h.bitsPerPixel;
    if (!in.Seek(h.paletteOffset)) return IMG_ERR_READ;
    const uint8_t* table = in.Take(size_t(entries) * h.paletteEntrySize);
    if (!table) return IMG_ERR_READ;
    for (uint32_t i = 0; i < entries; ++i) {
      const uint8_t* e = table + i * h.paletteEntrySize;
      out.palette.push_back(RGBQUAD{e[0], e[1], e[2], 0});
    }
  }
  if (!in.Seek(h.pixelOffset)) return IMG_ERR_READ;
  if (rle) {
    rc = DecodeRle(in, h, out);
  } else {
    Channel red, green, blue, alpha;
    if (!red.Set(h.masks[0]) || !green.Set(h.masks[1]) || !blue.Set(h.masks[2]) || !alpha.Set(h.masks[3]))
      return IMG_ERR_FORMAT;
    for (int row = 0; row < h.height; ++row) {
      const uint8_t* src = in.At(h.pixelOffset + stride * row);
      int y = h.topDown ? row : h.height - 1 - row;
      size_t base = size_t(y) * h.width;
      for (int x = 0; x < h.width; ++x) {
        switch (h.bitsPerPixel) {
          // The leftmost pixel sits in the highest bit: x = 10 reads byte 1 shifted right by 5.
          case 1: out.index[base + x] = (src[x >> 3] >> (7 - (x & 7))) & 1; break;
          case 4: out.index[base + x] = (x & 1) ? src[x >> 1] & 15 : src[x >> 1] >> 4; break;
          case 8: out.index[base + x] = src[x]; break;
          case 24: out.argb[base + x] = Rgb(src[3 * x + 2], src[3 * x + 1], src[3 * x]); break;
          case 16:
          case 32: {
            // Bytes are little-endian; the top one is widened first, as shifting it by 24 in an
            // int could overflow.
            uint32_t v = h.bitsPerPixel == 16
                             ? uint32_t(src[2 * x] | (src[2 * x + 1] << 8))
                             : uint32_t(src[4 * x] | (src[4 * x + 1] << 8) | (src[4 * x + 2] << 16) |
                                        (uint32_t(src[4 * x + 3]) << 24));
            uint8_t a = alpha.Get(v, 255);
            out.argb[base + x] = (uint32_t(a) << 24) | (Rgb(red.Get(v, 0), green.Get(v, 0), blue.Get(v, 0)) & 0xFFFFFF);
            break;
          }
        }
      }
    }
    if (alpha.mask) KeyClearAlpha(out);
  }
  if (rc != IMG_SUCCESS) return rc;
  // A palette shortened by colorsUsed can be smaller than the depth allows: with 16 entries, an
  // 8-bit pixel of value 16 fails here.
  if (indexed)
    for (uint8_t v : out.index)
      if (v >= out.palette.size()) return IMG_ERR_FORMAT;
  return IMG_SUCCESS;
}

// Writes the file header, a 40-byte info header, the palette and the rows in that order; with 256
// colours the pixels start at 14 + 40 + 1024 = 1078. The positive height declares the rows
// bottom-up.
int BmpEncode(const ImgBitmap& bitmap, Writer& out) {
  const int colors = bitmap.BitsPerPixel <= 8 ? bitmap.ColorCount : 0;
  const uint32_t paletteBytes = uint32_t(colors) * 4;
  const uint32_t imageBytes = uint32_t(bitmap.BytesPerLine) * uint32_t(bitmap.Height);
  const uint32_t offset = 14 + 40 + paletteBytes;
  out.U16(0x4D42);
  out.U32(offset + imageBytes);
  out.U32(0);
  out.U32(offset);
  out.U32(40);
  out.U32(uint32_t(bitmap.Width));
  out.U32(uint32_t(bitmap.Height));
  out.U16(1);
  out.U16(uint16_t(bitmap.BitsPerPixel));
  out.U32(kRgb);
  out.U32(imageBytes);
  out.U32(2835);  // 72 dots per inch
  out.U32(2835);
  out.U32(uint32_t(colors));
  out.U32(0);
  std::vector<RGBQUAD> palette = PaletteOf(bitmap);
  for (int i = 0; i < colors; ++i) {
    out.U8(palette[i].rgbBlue);
    out.U8(palette[i].rgbGreen);
    out.U8(palette[i].rgbRed);
    out.U8(0);
  }
  // Stored rows are already bottom-up and DWORD aligned, as the file keeps them.
  out.Put(RowOf(bitmap, 0), imageBytes);
  return IMG_SUCCESS;
}

}  // namespace imaging
