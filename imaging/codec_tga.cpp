// Targa files: colour-mapped, true-colour and grey, plain or run-length
// encoded, either origin. A file that declares alpha bits and has fully
// transparent pixels gets a transparent colour (see KeyTransparentPixels).
#include "internal.h"

namespace imaging {
namespace {

struct TgaHeader {
  uint8_t idLength, mapType, imageType;
  uint16_t mapFirst, mapLength;
  uint8_t mapEntryBits;
  uint16_t width, height;
  uint8_t depth, descriptor;
  bool rle() const { return imageType >= 9; }
  int kind() const { return imageType & 7; }  // 1 mapped, 2 true colour, 3 grey
  int alphaBits() const { return descriptor & 15; }
  bool topDown() const { return (descriptor & 0x20) != 0; }
  bool rightToLeft() const { return (descriptor & 0x10) != 0; }
};

int ReadHeader(Reader& in, TgaHeader& h) {
  uint16_t xOrigin, yOrigin;
  if (!in.U8(h.idLength) || !in.U8(h.mapType) || !in.U8(h.imageType) || !in.U16(h.mapFirst) ||
      !in.U16(h.mapLength) || !in.U8(h.mapEntryBits) || !in.U16(xOrigin) || !in.U16(yOrigin) ||
      !in.U16(h.width) || !in.U16(h.height) || !in.U8(h.depth) || !in.U8(h.descriptor))
    return IMG_ERR_READ;
  if (h.mapType > 1) return IMG_ERR_FORMAT;
  switch (h.imageType) {
    case 1: case 2: case 3: case 9: case 10: case 11: break;
    default: return IMG_ERR_SUBTYPE;
  }
  if (h.width == 0 || h.height == 0 || int64_t(h.width) * h.height > kMaxPixels) return IMG_ERR_INVALID_SIZE;
  // A colour map is read (and skipped) whatever the image type, so its entries must have a known size.
  if (h.mapType == 1 && h.mapEntryBits != 15 && h.mapEntryBits != 16 && h.mapEntryBits != 24 &&
      h.mapEntryBits != 32)
    return IMG_ERR_SUBTYPE;
  switch (h.kind()) {
    case 1:
      if (h.mapType != 1 || h.depth != 8) return IMG_ERR_SUBTYPE;
      if (h.mapLength == 0 || h.mapLength > 256 || h.mapFirst + h.mapLength > 256) return IMG_ERR_FORMAT;
      break;
    case 2:
      if (h.depth != 15 && h.depth != 16 && h.depth != 24 && h.depth != 32) return IMG_ERR_SUBTYPE;
      break;
    case 3:
      if (h.depth != 8) return IMG_ERR_SUBTYPE;
      break;
  }
  return IMG_SUCCESS;
}

uint32_t Color16(uint32_t v) { return (From555(v) & 0xFFFFFF) | (((v >> 15) & 1) ? 0xFF000000u : 0); }

uint32_t PixelValue(const uint8_t* p, int bytes) {
  switch (bytes) {
    case 1: return p[0];
    case 2: return uint32_t(p[0] | (p[1] << 8));
    case 3: return uint32_t(p[0] | (p[1] << 8) | (p[2] << 16));
    default: return uint32_t(p[0] | (p[1] << 8) | (p[2] << 16)) | (uint32_t(p[3]) << 24);
  }
}

}  // namespace

int TgaInfo(Reader& in, FileFacts& facts) {
  TgaHeader h;
  int rc = ReadHeader(in, h);
  if (rc != IMG_SUCCESS) return rc;
  facts.width = h.width;
  facts.height = h.height;
  facts.bitsPerPixel = h.kind() != 2 ? 8 : (h.depth == 15 ? 16 : h.depth);
  return IMG_SUCCESS;
}

int TgaDecode(Reader& in, Raster& out, const DecodeOptions& options) {
  TgaHeader h;
  int rc = ReadHeader(in, h);
  if (rc != IMG_SUCCESS) return rc;
  if (!in.Skip(h.idLength)) return IMG_ERR_READ;
  std::vector<RGBQUAD> map;
  if (h.mapType == 1) {
    int entryBytes = (h.mapEntryBits + 7) / 8;
    const uint8_t* table = in.Take(size_t(h.mapLength) * entryBytes);
    if (!table) return IMG_ERR_READ;
    for (int i = 0; i < h.mapLength; ++i) {
      uint32_t v = PixelValue(table + i * entryBytes, entryBytes);
      uint32_t c = entryBytes == 2 ? Color16(v) : v;
      map.push_back(RGBQUAD{B(c), G(c), R(c), 0});
    }
  }
  const int pixelBytes = (h.depth + 7) / 8;
  const size_t count = size_t(h.width) * h.height;
  if (!h.rle() && in.left() < count * pixelBytes) return IMG_ERR_READ;
  // A packet gives at most 128 pixels, so a short file cannot claim a huge picture.
  if (h.rle() && uint64_t(in.left()) * 128 < count) return IMG_ERR_READ;
  rc = out.Allocate(h.width, h.height, h.kind() != 2);
  if (rc != IMG_SUCCESS) return rc;
  if (out.indexed) out.storedBits = 8;
  if (h.kind() == 1) {
    out.palette = map;
  } else if (h.kind() == 3) {
    for (int i = 0; i < 256; ++i) out.palette.push_back(RGBQUAD{uint8_t(i), uint8_t(i), uint8_t(i), 0});
  }
  const bool alpha = (h.depth == 32 && h.alphaBits() == 8) || (h.depth == 16 && h.alphaBits() == 1);
  // Pixels arrive in file order; place them by the origin bits.
  size_t done = 0;
  auto store = [&](const uint8_t* p) {
    size_t fileRow = done / h.width, fileColumn = done % h.width;
    size_t y = h.topDown() ? fileRow : h.height - 1 - fileRow;
    size_t x = h.rightToLeft() ? h.width - 1 - fileColumn : fileColumn;
    size_t at = y * h.width + x;
    uint32_t v = PixelValue(p, pixelBytes);
    if (h.kind() == 1) {
      out.index[at] = uint8_t(v - h.mapFirst);
      if (v < h.mapFirst || v - h.mapFirst >= h.mapLength) return false;
    } else if (h.kind() == 3) {
      out.index[at] = uint8_t(v);
    } else {
      uint32_t c = pixelBytes == 2 ? Color16(v) : (pixelBytes == 3 ? v | 0xFF000000u : v);
      if (!alpha) c |= 0xFF000000u;
      out.argb[at] = c;
    }
    ++done;
    return true;
  };
  while (done < count) {
    if (!h.rle()) {
      if (!store(in.Take(pixelBytes))) return IMG_ERR_FORMAT;
      continue;
    }
    uint8_t packet;
    if (!in.U8(packet)) return IMG_ERR_READ;
    size_t run = (packet & 0x7F) + 1u;
    if (run > count - done) return IMG_ERR_FORMAT;
    if (packet & 0x80) {
      const uint8_t* p = in.Take(pixelBytes);
      if (!p) return IMG_ERR_READ;
      for (size_t i = 0; i < run; ++i)
        if (!store(p)) return IMG_ERR_FORMAT;
    } else {
      const uint8_t* p = in.Take(run * pixelBytes);
      if (!p) return IMG_ERR_READ;
      for (size_t i = 0; i < run; ++i)
        if (!store(p + i * pixelBytes)) return IMG_ERR_FORMAT;
    }
  }
  if (alpha && !options.keepAlpha) KeyClearAlpha(out);
  return IMG_SUCCESS;
}

int TgaEncode(const ImgBitmap& bitmap, Writer& out) {
  const int depth = bitmap.BitsPerPixel;
  const bool mapped = depth == 8;
  std::vector<RGBQUAD> palette = PaletteOf(bitmap);
  if (mapped && palette.empty()) palette.push_back(RGBQUAD{0, 0, 0, 0});
  out.U8(0);
  out.U8(mapped ? 1 : 0);
  out.U8(mapped ? 1 : 2);
  out.U16(0);
  out.U16(uint16_t(mapped ? palette.size() : 0));
  out.U8(mapped ? 24 : 0);
  out.U16(0);
  out.U16(0);
  out.U16(uint16_t(bitmap.Width));
  out.U16(uint16_t(bitmap.Height));
  out.U8(uint8_t(depth));
  out.U8(depth == 32 ? 8 : 0);  // bottom-left origin, as the rows are stored
  for (const RGBQUAD& q : palette) {
    if (!mapped) break;
    out.U8(q.rgbBlue);
    out.U8(q.rgbGreen);
    out.U8(q.rgbRed);
  }
  const size_t rowBytes = size_t(bitmap.Width) * (depth / 8);
  const bool anyAlpha = AnyAlpha(bitmap);
  std::vector<uint8_t> alphaRow(depth == 32 ? rowBytes : 0);
  for (int y = 0; y < bitmap.Height; ++y) {
    if (depth != 32) {
      out.Put(RowOf(bitmap, y), rowBytes);
      continue;
    }
    AlphaRowForSave(bitmap, y, anyAlpha, alphaRow.data());
    out.Put(alphaRow.data(), rowBytes);
  }
  return IMG_SUCCESS;
}

}  // namespace imaging
