// Targa files: colour-mapped, true-colour and grey, plain or run-length
// encoded, either origin. A file that declares alpha bits and has fully
// transparent pixels gets a transparent colour (see KeyTransparentPixels).
// Pixels are taken a file row at a time, so that a file read from disk never
// has to be held whole.
#include <cstring>

#include "internal.h"

namespace imaging {
namespace {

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

int TgaReadHeader(Reader& in, TgaHeader& h) {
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

std::vector<RGBQUAD> TgaPaletteOf(const TgaHeader& h, const uint8_t* map) {
  std::vector<RGBQUAD> palette;
  if (h.kind() == 3) {
    for (int i = 0; i < 256; ++i) palette.push_back(RGBQUAD{uint8_t(i), uint8_t(i), uint8_t(i), 0});
    return palette;
  }
  const int entryBytes = (h.mapEntryBits + 7) / 8;
  for (int i = 0; h.mapType == 1 && i < h.mapLength; ++i) {
    uint32_t v = PixelValue(map + i * entryBytes, entryBytes);
    uint32_t c = entryBytes == 2 ? Color16(v) : v;
    palette.push_back(RGBQUAD{B(c), G(c), R(c), 0});
  }
  return palette;
}

bool TgaFits(const TgaHeader& h, uint64_t left) {
  const uint64_t count = uint64_t(h.width) * h.height;
  // A packet gives at most 128 pixels, so a short file cannot claim a huge picture.
  return h.rle() ? left * 128 >= count : left >= count * uint64_t(h.pixelBytes());
}

uint32_t TgaColour(const TgaHeader& h, const uint8_t* pixel) {
  const int bytes = h.pixelBytes();
  uint32_t v = PixelValue(pixel, bytes);
  uint32_t c = bytes == 2 ? Color16(v) : (bytes == 3 ? v | 0xFF000000u : v);
  return h.alpha() ? c : c | 0xFF000000u;
}

int TgaRows::Next(ByteSource& in, uint8_t* pixels) {
  const size_t pixelBytes = size_t(h_.pixelBytes());
  if (!h_.rle()) return in.Read(pixels, h_.width * pixelBytes) ? IMG_SUCCESS : IMG_ERR_READ;
  for (size_t done = 0; done < h_.width;) {
    if (runLeft_ == 0) {
      uint8_t packet;
      if (!in.Read(&packet, 1)) return IMG_ERR_READ;
      runLeft_ = (packet & 0x7F) + 1u;
      if (runLeft_ > left_) return IMG_ERR_FORMAT;  // a run past the picture
      left_ -= runLeft_;
      repeat_ = (packet & 0x80) != 0;
      if (repeat_ && !in.Read(value_, pixelBytes)) return IMG_ERR_READ;
    }
    const size_t take = std::min<size_t>(runLeft_, h_.width - done);
    uint8_t* out = pixels + done * pixelBytes;
    if (!repeat_) {
      if (!in.Read(out, take * pixelBytes)) return IMG_ERR_READ;
    } else if (pixelBytes == 1) {
      std::memset(out, value_[0], take);
    } else {
      for (size_t i = 0; i < take; ++i) std::memcpy(out + i * pixelBytes, value_, pixelBytes);
    }
    runLeft_ -= take;
    done += take;
  }
  return IMG_SUCCESS;
}

int TgaInfo(Reader& in, FileFacts& facts) {
  TgaHeader h;
  int rc = TgaReadHeader(in, h);
  if (rc != IMG_SUCCESS) return rc;
  facts.width = h.width;
  facts.height = h.height;
  facts.bitsPerPixel = h.kind() != 2 ? 8 : (h.depth == 15 ? 16 : h.depth);
  return IMG_SUCCESS;
}

int TgaDecode(Reader& in, Raster& out, const DecodeOptions& options) {
  TgaHeader h;
  int rc = TgaReadHeader(in, h);
  if (rc != IMG_SUCCESS) return rc;
  if (!in.Skip(h.idLength)) return IMG_ERR_READ;
  const uint8_t* map = in.Take(h.mapBytes());
  if (!map) return IMG_ERR_READ;
  if (!TgaFits(h, in.left())) return IMG_ERR_READ;
  rc = out.Allocate(h.width, h.height, h.kind() != 2);
  if (rc != IMG_SUCCESS) return rc;
  if (out.indexed) {
    out.storedBits = 8;
    out.palette = TgaPaletteOf(h, map);
  }
  const int pixelBytes = h.pixelBytes();
  std::vector<uint8_t> pixels(size_t(h.width) * pixelBytes);
  TgaRows rows(h);
  ReaderSource source(in);
  // Rows arrive in file order; place them by the origin bits.
  for (int fileRow = 0; fileRow < h.height; ++fileRow) {
    rc = rows.Next(source, pixels.data());
    if (rc != IMG_SUCCESS) return rc;
    const size_t y = h.topDown() ? size_t(fileRow) : size_t(h.height - 1 - fileRow);
    for (int column = 0; column < h.width; ++column) {
      const size_t x = h.rightToLeft() ? size_t(h.width - 1 - column) : size_t(column);
      const size_t at = y * h.width + x;
      const uint8_t* p = &pixels[size_t(column) * pixelBytes];
      if (h.kind() == 1) {
        if (p[0] < h.mapFirst || p[0] - h.mapFirst >= h.mapLength) return IMG_ERR_FORMAT;
        out.index[at] = uint8_t(p[0] - h.mapFirst);
      } else if (h.kind() == 3) {
        out.index[at] = p[0];
      } else {
        out.argb[at] = TgaColour(h, p);
      }
    }
  }
  if (h.alpha() && !options.keepAlpha) KeyClearAlpha(out);
  return IMG_SUCCESS;
}

// Colour-mapped with 8 bits, or true colour. 1-bit and 4-bit pictures are
// written colour-mapped with 8 bits: an index past the table takes its last
// entry, and an index whose colour an earlier entry has takes that one.
int TgaEncode(const RowsView& picture, ByteSink& out) {
  constexpr size_t kTgaBandBytes = 4 << 20;
  const int depth = picture.bits;
  const bool mapped = depth <= 8;
  const int written = mapped ? 8 : depth;
  std::vector<RGBQUAD> palette = picture.palette;
  if (mapped && palette.empty()) palette.push_back(RGBQUAD{0, 0, 0, 0});
  if (!mapped) palette.clear();
  std::vector<uint8_t> head = {0, uint8_t(mapped ? 1 : 0), uint8_t(mapped ? 1 : 2), 0, 0,
                               uint8_t(palette.size()), uint8_t(palette.size() >> 8), uint8_t(mapped ? 24 : 0),
                               0, 0, 0, 0,
                               uint8_t(picture.width), uint8_t(picture.width >> 8),
                               uint8_t(picture.height), uint8_t(picture.height >> 8),
                               uint8_t(written),
                               uint8_t(depth == 32 ? 8 : 0)};  // bottom-left origin, as the rows are stored
  for (const RGBQUAD& q : palette) head.insert(head.end(), {q.rgbBlue, q.rgbGreen, q.rgbRed});
  if (!out.Put(head.data(), head.size())) return IMG_ERR_WRITE;
  uint8_t entryOf[16] = {};
  for (size_t i = 0; depth < 8 && i < 16; ++i) {
    const RGBQUAD& q = palette[std::min(i, palette.size() - 1)];
    size_t first = 0;
    while (palette[first].rgbRed != q.rgbRed || palette[first].rgbGreen != q.rgbGreen ||
           palette[first].rgbBlue != q.rgbBlue)
      ++first;
    entryOf[i] = uint8_t(first);
  }
  const size_t rowBytes = size_t(picture.width) * (written / 8);
  if ((depth == 8 || depth == 24) && picture.stride == rowBytes) {
    // Rows without padding lie end to end as the file has them: they go out
    // in bands of some megabytes straight from the picture's memory.
    const int bandRows = int(std::max<size_t>(1, kTgaBandBytes / rowBytes));
    for (int first = 0; first < picture.height; first += bandRows) {
      const int count = std::min(bandRows, picture.height - first);
      if (!out.Put(picture.Row(first), rowBytes * size_t(count))) return IMG_ERR_WRITE;
      for (int i = 0; i < count; ++i)
        if (!picture.Taken()) return IMG_ERR_WRITE;
    }
    return IMG_SUCCESS;
  }
  const bool anyAlpha = AnyAlpha(picture);
  std::vector<uint8_t> changed(depth == 32 || depth < 8 ? rowBytes : 0);
  for (int y = 0; y < picture.height; ++y) {
    const uint8_t* row = picture.Row(y);
    if (depth == 32) {
      AlphaRowForSave(picture, y, anyAlpha, changed.data());
      row = changed.data();
    } else if (depth < 8) {
      for (int x = 0; x < picture.width; ++x)
        changed[x] = entryOf[depth == 1 ? (row[x >> 3] >> (7 - (x & 7))) & 1
                                        : ((x & 1) ? row[x >> 1] & 15 : row[x >> 1] >> 4)];
      row = changed.data();
    }
    if (!out.Put(row, rowBytes) || !picture.Taken()) return IMG_ERR_WRITE;
  }
  return IMG_SUCCESS;
}

}  // namespace imaging
