// PCX files: 1 bit, 16 colours (one 4-bit plane or four 1-bit planes), 4
// colours, 256 colours with the palette at the end, and 24 bits in three planes.
#include <cstring>

#include "internal.h"

namespace imaging {
namespace {

struct PcxHeader {
  uint8_t manufacturer, version, encoding, bitsPerPlane;
  uint16_t xMin, yMin, xMax, yMax;
  uint16_t dpiX, dpiY;
  uint8_t egaPalette[48];
  uint8_t planes;
  uint16_t bytesPerLine, paletteInfo;
  int width() const { return xMax - xMin + 1; }
  int height() const { return yMax - yMin + 1; }
  int depth() const {
    if (planes == 1 && bitsPerPlane == 1) return 1;
    if ((planes == 4 && bitsPerPlane == 1) || (planes == 1 && (bitsPerPlane == 4 || bitsPerPlane == 2))) return 4;
    if (planes == 1 && bitsPerPlane == 8) return 8;
    if (planes == 3 && bitsPerPlane == 8) return 24;
    return 0;
  }
};

int ReadHeader(Reader& in, PcxHeader& h) {
  uint8_t reserved;
  if (!in.U8(h.manufacturer) || !in.U8(h.version) || !in.U8(h.encoding) || !in.U8(h.bitsPerPlane) ||
      !in.U16(h.xMin) || !in.U16(h.yMin) || !in.U16(h.xMax) || !in.U16(h.yMax) || !in.U16(h.dpiX) ||
      !in.U16(h.dpiY))
    return IMG_ERR_READ;
  const uint8_t* ega = in.Take(48);
  if (!ega || !in.U8(reserved) || !in.U8(h.planes) || !in.U16(h.bytesPerLine) || !in.U16(h.paletteInfo) ||
      !in.Seek(128))
    return IMG_ERR_READ;
  std::memcpy(h.egaPalette, ega, 48);
  if (h.manufacturer != 0x0A) return IMG_ERR_FORMAT;
  if (h.encoding > 1) return IMG_ERR_COMPRESSION;
  if (h.xMax < h.xMin || h.yMax < h.yMin) return IMG_ERR_INVALID_SIZE;
  if (int64_t(h.width()) * h.height() > kMaxPixels) return IMG_ERR_INVALID_SIZE;
  if (!h.depth()) return IMG_ERR_SUBTYPE;
  if (h.bytesPerLine < (size_t(h.width()) * h.bitsPerPlane + 7) / 8) return IMG_ERR_FORMAT;
  return IMG_SUCCESS;
}

}  // namespace

int PcxInfo(Reader& in, FileFacts& facts) {
  PcxHeader h;
  int rc = ReadHeader(in, h);
  if (rc != IMG_SUCCESS) return rc;
  facts.width = h.width();
  facts.height = h.height();
  facts.bitsPerPixel = h.depth();
  return IMG_SUCCESS;
}

int PcxDecode(Reader& in, Raster& out) {
  PcxHeader h;
  int rc = ReadHeader(in, h);
  if (rc != IMG_SUCCESS) return rc;
  const int width = h.width(), height = h.height();
  const size_t lineBytes = size_t(h.bytesPerLine) * h.planes;
  // A run pair gives at most 63 bytes, so a short file cannot claim a huge picture.
  const uint64_t needed = uint64_t(lineBytes) * uint64_t(height);
  if (h.encoding == 0 ? in.left() < needed : uint64_t(in.left()) * 32 < needed) return IMG_ERR_READ;
  rc = out.Allocate(width, height, h.depth() != 24);
  if (rc != IMG_SUCCESS) return rc;
  out.dpiX = h.dpiX;
  out.dpiY = h.dpiY;
  const int depth = h.depth();
  if (depth != 24) out.storedBits = h.planes * h.bitsPerPlane;
  if (depth == 1) {
    out.palette = {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}};
  } else if (depth == 4) {
    int colors = h.bitsPerPlane == 2 ? 4 : 16;
    for (int i = 0; i < colors; ++i)
      out.palette.push_back(RGBQUAD{h.egaPalette[3 * i + 2], h.egaPalette[3 * i + 1], h.egaPalette[3 * i], 0});
  } else if (depth == 8) {
    // The 256-colour palette follows the image, behind a 12 marker byte.
    size_t size = in.size();
    if (size >= 128 + 769 && in.At(size - 769)[0] == 0x0C) {
      const uint8_t* p = in.At(size - 768);
      for (int i = 0; i < 256; ++i) out.palette.push_back(RGBQUAD{p[3 * i + 2], p[3 * i + 1], p[3 * i], 0});
    } else {
      for (int i = 0; i < 256; ++i) out.palette.push_back(RGBQUAD{uint8_t(i), uint8_t(i), uint8_t(i), 0});
    }
  }
  std::vector<uint8_t> line(lineBytes);
  uint8_t runValue = 0;
  size_t runLeft = 0;  // runs may carry over into the next line
  for (int y = 0; y < height; ++y) {
    if (h.encoding == 0) {
      const uint8_t* p = in.Take(lineBytes);
      if (!p) return IMG_ERR_READ;
      std::memcpy(line.data(), p, lineBytes);
    } else {
      for (size_t i = 0; i < lineBytes;) {
        if (runLeft) {
          size_t n = std::min(runLeft, lineBytes - i);
          std::memset(&line[i], runValue, n);
          i += n;
          runLeft -= n;
          continue;
        }
        uint8_t b;
        if (!in.U8(b)) return IMG_ERR_READ;
        if ((b & 0xC0) == 0xC0) {
          runLeft = b & 0x3F;
          if (!in.U8(runValue)) return IMG_ERR_READ;
        } else {
          line[i++] = b;
        }
      }
    }
    size_t base = size_t(y) * width;
    for (int x = 0; x < width; ++x) {
      if (depth == 24) {
        out.argb[base + x] = Rgb(line[x], line[h.bytesPerLine + x], line[2 * h.bytesPerLine + x]);
      } else if (h.planes == 1) {
        switch (h.bitsPerPlane) {
          case 1: out.index[base + x] = (line[x >> 3] >> (7 - (x & 7))) & 1; break;
          case 2: out.index[base + x] = (line[x >> 2] >> (6 - 2 * (x & 3))) & 3; break;
          case 4: out.index[base + x] = (x & 1) ? line[x >> 1] & 15 : line[x >> 1] >> 4; break;
          case 8: out.index[base + x] = line[x]; break;
        }
      } else {
        uint8_t v = 0;
        for (int plane = 0; plane < 4; ++plane)
          v |= ((line[plane * h.bytesPerLine + (x >> 3)] >> (7 - (x & 7))) & 1) << plane;
        out.index[base + x] = v;
      }
    }
  }
  if (runLeft) return IMG_ERR_FORMAT;  // a run reaching past the last line
  if (out.indexed)
    for (uint8_t v : out.index)
      if (v >= out.palette.size()) return IMG_ERR_FORMAT;
  return IMG_SUCCESS;
}

namespace {

void EncodeLine(const uint8_t* line, size_t n, Writer& out) {
  for (size_t i = 0; i < n;) {
    uint8_t v = line[i];
    size_t run = 1;
    while (i + run < n && run < 63 && line[i + run] == v) ++run;
    if (run > 1 || (v & 0xC0) == 0xC0) {
      out.U8(uint8_t(0xC0 | run));
      out.U8(v);
    } else {
      out.U8(v);
    }
    i += run;
  }
}

int Luma(const RGBQUAD& q) { return q.rgbRed * 3 + q.rgbGreen * 6 + q.rgbBlue; }

}  // namespace

int PcxEncode(const ImgBitmap& bitmap, Writer& out, const EncodeOptions& options) {
  const int depth = bitmap.BitsPerPixel;
  const int width = bitmap.Width, height = bitmap.Height;
  const uint8_t planes = depth == 24 ? 3 : (depth == 4 ? 4 : 1);
  const uint8_t bitsPerPlane = (depth == 8 || depth == 24) ? 8 : 1;
  uint16_t bytesPerLine = uint16_t((size_t(width) * bitsPerPlane + 7) / 8);
  bytesPerLine += bytesPerLine & 1;
  std::vector<RGBQUAD> palette = PaletteOf(bitmap);
  palette.resize(256, RGBQUAD{0, 0, 0, 0});
  // One-bit PCX readers show 0 as black and 1 as white.
  const bool invert = depth == 1 && Luma(palette[0]) > Luma(palette[1]);
  out.U8(0x0A);
  out.U8(5);
  out.U8(1);
  out.U8(bitsPerPlane);
  out.U16(0);
  out.U16(0);
  out.U16(uint16_t(width - 1));
  out.U16(uint16_t(height - 1));
  out.U16(uint16_t(options.dpiX < 0 ? 72 : options.dpiX));
  out.U16(uint16_t(options.dpiY < 0 ? 72 : options.dpiY));
  for (int i = 0; i < 16; ++i) {
    out.U8(palette[i].rgbRed);
    out.U8(palette[i].rgbGreen);
    out.U8(palette[i].rgbBlue);
  }
  out.U8(0);
  out.U8(planes);
  out.U16(bytesPerLine);
  out.U16(1);
  out.U16(0);
  out.U16(0);
  for (int i = 0; i < 54; ++i) out.U8(0);
  std::vector<uint8_t> line(size_t(bytesPerLine) * planes);
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = RowOf(bitmap, height - 1 - y);
    std::fill(line.begin(), line.end(), 0);
    for (int x = 0; x < width; ++x) {
      switch (depth) {
        case 1: {
          int bit = ((row[x >> 3] >> (7 - (x & 7))) & 1) ^ (invert ? 1 : 0);
          if (bit) line[x >> 3] |= uint8_t(0x80 >> (x & 7));
          break;
        }
        case 4: {
          int v = (x & 1) ? row[x >> 1] & 15 : row[x >> 1] >> 4;
          for (int plane = 0; plane < 4; ++plane)
            if ((v >> plane) & 1) line[plane * bytesPerLine + (x >> 3)] |= uint8_t(0x80 >> (x & 7));
          break;
        }
        case 8: line[x] = row[x]; break;
        case 24:
          line[x] = row[3 * x + 2];
          line[bytesPerLine + x] = row[3 * x + 1];
          line[2 * bytesPerLine + x] = row[3 * x];
          break;
      }
    }
    EncodeLine(line.data(), line.size(), out);
  }
  if (depth == 8) {
    out.U8(0x0C);
    for (int i = 0; i < 256; ++i) {
      out.U8(palette[i].rgbRed);
      out.U8(palette[i].rgbGreen);
      out.U8(palette[i].rgbBlue);
    }
  }
  return IMG_SUCCESS;
}

}  // namespace imaging
