// PCX files: 1 bit, 16 colours (one 4-bit plane or four 1-bit planes), 4
// colours, 256 colours with the palette at the end, and 24 bits in three planes.
// Lines are decoded and encoded one at a time, so that a file read from disk
// or written to it never has to be held whole.
#include <cstring>

#include "internal.h"

namespace imaging {

// Reads the fields in file order and leaves the reader at kPcxHeaderBytes, where the image data
// starts. Success promises a supported depth, an area within kMaxPixels and lines long enough for
// the width; the later unpacking indexes on that promise.
int PcxReadHeader(Reader& in, PcxHeader& h) {
  uint8_t reserved;
  if (!in.U8(h.manufacturer) || !in.U8(h.version) || !in.U8(h.encoding) || !in.U8(h.bitsPerPlane) ||
      !in.U16(h.xMin) || !in.U16(h.yMin) || !in.U16(h.xMax) || !in.U16(h.yMax) || !in.U16(h.dpiX) ||
      !in.U16(h.dpiY))
    return IMG_ERR_READ;
  const uint8_t* ega = in.Take(48);
  if (!ega || !in.U8(reserved) || !in.U8(h.planes) || !in.U16(h.bytesPerLine) || !in.U16(h.paletteInfo) ||
      !in.Seek(kPcxHeaderBytes))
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

// tail is the start of the last kPcxTableBytes of the file, or null, and counts only at depth 8,
// where a missing marker falls back to a grey ramp. File triples run red first, RGBQUAD blue
// first. Depth 24 gives an empty palette.
std::vector<RGBQUAD> PcxPaletteOf(const PcxHeader& h, const uint8_t* tail) {
  std::vector<RGBQUAD> palette;
  switch (h.depth()) {
    case 1:
      palette = {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}};
      break;
    case 4: {
      int colors = h.bitsPerPlane == 2 ? 4 : 16;
      for (int i = 0; i < colors; ++i)
        palette.push_back(RGBQUAD{h.egaPalette[3 * i + 2], h.egaPalette[3 * i + 1], h.egaPalette[3 * i], 0});
      break;
    }
    case 8:
      // The 256-colour palette follows the image, behind a 12 marker byte.
      if (tail && tail[0] == 0x0C) {
        const uint8_t* p = tail + 1;
        for (int i = 0; i < 256; ++i) palette.push_back(RGBQUAD{p[3 * i + 2], p[3 * i + 1], p[3 * i], 0});
      } else {
        for (int i = 0; i < 256; ++i) palette.push_back(RGBQUAD{uint8_t(i), uint8_t(i), uint8_t(i), 0});
      }
      break;
  }
  return palette;
}

// A two-byte run pair yields at most 63 bytes, under 32 per byte read, so an encoded file is
// refused only if it cannot be complete: 1000 bytes left cover no more than 32000 line bytes.
bool PcxFits(const PcxHeader& h, uint64_t left) {
  const uint64_t needed = uint64_t(h.lineBytes()) * uint64_t(h.height());
  return h.encoding == 0 ? left >= needed : left * 32 >= needed;
}

// Fills one line, all planes together. A run may cross the line's end; its rest stays in runLeft_
// and runValue_ and opens the next line, so lines must be fetched in order through the same
// object.
int PcxLines::Next(ByteSource& in, uint8_t* line) {
  const size_t lineBytes = h_.lineBytes();
  if (h_.encoding == 0) return in.Read(line, lineBytes) ? IMG_SUCCESS : IMG_ERR_READ;
  size_t i = 0;
  while (i < lineBytes) {
    if (runLeft_) {
      size_t n = std::min(runLeft_, lineBytes - i);
      std::memset(line + i, runValue_, n);
      i += n;
      runLeft_ -= n;
      continue;
    }
    size_t available = 0;
    const uint8_t* bytes = in.Peek(&available);
    if (!bytes) return IMG_ERR_READ;
    // Literal bytes straight from what is at hand; a run pair may straddle it.
    size_t used = 0;
    while (used < available && i < lineBytes) {
      const uint8_t b = bytes[used];
      // Two high bits set mark a count in the lower six: 0xC5 0x20 stands for five bytes of 0x20.
      // The run is only recorded here and written out on the next round.
      if ((b & 0xC0) != 0xC0) {
        line[i++] = b;
        ++used;
        continue;
      }
      // The count byte stays unread while the literals before it are advanced over; the next round
      // then starts on it and takes the branch for split pairs.
      if (used + 1 == available) break;
      runLeft_ = b & 0x3F;
      runValue_ = bytes[used + 1];
      used += 2;
      break;
    }
    if (used == 0) {  // a run's count byte at the end of what is at hand
      uint8_t pair[2];
      if (!in.Read(pair, 2)) return IMG_ERR_READ;
      runLeft_ = pair[0] & 0x3F;
      runValue_ = pair[1];
      continue;
    }
    in.Advance(used);
  }
  return IMG_SUCCESS;
}

// Turns a decoded line into a bitmap row: blue first at 24 bits, two pixels a byte at depth 4. row
// needs StrideFor bytes, which are cleared first because nibbles are ORed in.
void PcxLineToRow(const PcxHeader& h, const uint8_t* line, uint8_t* row) {
  const int width = h.width();
  const size_t plane = h.bytesPerLine;
  const size_t stride = size_t(StrideFor(width, h.depth()));
  std::memset(row, 0, stride);
  switch (h.depth()) {
    case 24:
      for (int x = 0; x < width; ++x) {
        row[3 * x] = line[2 * plane + x];
        row[3 * x + 1] = line[plane + x];
        row[3 * x + 2] = line[x];
      }
      break;
    case 8:
      std::memcpy(row, line, size_t(width));
      break;
    case 1:
      std::memcpy(row, line, size_t(width + 7) / 8);
      // Blanks the bits past the picture: at width 10 the mask is 0xC0, keeping the last byte's
      // top two pixels.
      if (width % 8) row[width / 8] &= uint8_t(0xFF00 >> (width % 8));
      break;
    case 4:
      for (int x = 0; x < width; ++x) {
        uint8_t v = 0;
        if (h.planes == 4) {
          // Plane p supplies bit p, so a pixel set in planes 0 and 2 becomes colour 5.
          for (int p = 0; p < 4; ++p) v |= ((line[p * plane + (x >> 3)] >> (7 - (x & 7))) & 1) << p;
        } else if (h.bitsPerPlane == 2) {
          v = (line[x >> 2] >> (6 - 2 * (x & 3))) & 3;
        } else {
          v = (x & 1) ? line[x >> 1] & 15 : line[x >> 1] >> 4;
        }
        row[x >> 1] |= uint8_t(v << ((x & 1) ? 0 : 4));
      }
      break;
  }
}

int PcxInfo(Reader& in, FileFacts& facts) {
  PcxHeader h;
  int rc = PcxReadHeader(in, h);
  if (rc != IMG_SUCCESS) return rc;
  facts.width = h.width();
  facts.height = h.height();
  facts.bitsPerPixel = h.depth();
  return IMG_SUCCESS;
}

// Checks the size before allocating, sets the palette, then unpacks line by line. Lines and raster
// both run top-down, so no row is flipped.
int PcxDecode(Reader& in, Raster& out) {
  PcxHeader h;
  int rc = PcxReadHeader(in, h);
  if (rc != IMG_SUCCESS) return rc;
  const int width = h.width(), height = h.height();
  // A short file cannot claim a huge picture.
  if (!PcxFits(h, in.left())) return IMG_ERR_READ;
  rc = out.Allocate(width, height, h.depth() != 24);
  if (rc != IMG_SUCCESS) return rc;
  out.dpiX = h.dpiX;
  out.dpiY = h.dpiY;
  const int depth = h.depth();
  if (depth != 24) {
    // Keeps the file's own depth: 2 for a four-colour file, whose depth() is 4.
    out.storedBits = h.planes * h.bitsPerPlane;
    const size_t size = in.size();
    // The table is found from the file's end, since the encoded image's length is not known
    // beforehand.
    out.palette = PcxPaletteOf(h, size >= kPcxHeaderBytes + kPcxTableBytes ? in.At(size - kPcxTableBytes) : nullptr);
  }
  std::vector<uint8_t> line(h.lineBytes());
  PcxLines lines(h);
  ReaderSource source(in);
  for (int y = 0; y < height; ++y) {
    rc = lines.Next(source, line.data());
    if (rc != IMG_SUCCESS) return rc;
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
  if (!lines.Ended()) return IMG_ERR_FORMAT;  // a run reaching past the last line
  if (out.indexed)
    for (uint8_t v : out.index)
      if (v >= out.palette.size()) return IMG_ERR_FORMAT;
  return IMG_SUCCESS;
}

namespace {

// A line's runs, at most two bytes a byte of the line: a byte repeated, or one
// that looks like a run's count, goes out as a run pair.
size_t EncodeLine(const uint8_t* line, size_t n, uint8_t* out) {
  uint8_t* start = out;
  for (size_t i = 0; i < n;) {
    const uint8_t v = line[i];
    // A lone byte of 0xC0 or more must go out as a run of one, or a reader would take it for a
    // count: 0xC5 becomes 0xC1 0xC5, while 0x41 stays single.
    if (i + 1 == n || line[i + 1] != v) {
      if ((v & 0xC0) == 0xC0) *out++ = 0xC1;
      *out++ = v;
      ++i;
      continue;
    }
    // Six count bits cap a run at 63, so 100 equal bytes are written as 63 and 37.
    size_t run = 2;
    while (i + run < n && run < 63 && line[i + run] == v) ++run;
    *out++ = uint8_t(0xC0 | run);
    *out++ = v;
    i += run;
  }
  return size_t(out - start);
}

// Weighted 3 to 6 to 1 and left unscaled, from 0 to 2550, as it is only compared.
int Luma(const RGBQUAD& q) { return q.rgbRed * 3 + q.rgbGreen * 6 + q.rgbBlue; }

}  // namespace

// Sends the header, the coded lines from the top down and, at depth 8, the trailing palette.
// Four-bit pixels are split into four one-bit planes, 24-bit ones into three byte planes.
int PcxEncode(const RowsView& picture, ByteSink& out, const EncodeOptions& options) {
  const int depth = picture.bits;
  const int width = picture.width, height = picture.height;
  const uint8_t planes = depth == 24 ? 3 : (depth == 4 ? 4 : 1);
  const uint8_t bitsPerPlane = (depth == 8 || depth == 24) ? 8 : 1;
  uint16_t bytesPerLine = uint16_t((size_t(width) * bitsPerPlane + 7) / 8);
  // Line lengths are made even: 17 pixels at one bit need 3 bytes and get 4.
  bytesPerLine += bytesPerLine & 1;
  std::vector<RGBQUAD> palette = picture.palette;
  // Padding to 256 lets the header and the final table index the palette whatever its size.
  palette.resize(256, RGBQUAD{0, 0, 0, 0});
  // One-bit PCX readers show 0 as black and 1 as white.
  const bool invert = depth == 1 && Luma(palette[0]) > Luma(palette[1]);
  uint8_t header[kPcxHeaderBytes] = {0x0A, 5, 1, bitsPerPlane};
  auto put16 = [&header](size_t at, uint16_t v) {
    header[at] = uint8_t(v);
    header[at + 1] = uint8_t(v >> 8);
  };
  put16(8, uint16_t(width - 1));
  put16(10, uint16_t(height - 1));
  put16(12, uint16_t(options.dpiX < 0 ? 72 : options.dpiX));
  put16(14, uint16_t(options.dpiY < 0 ? 72 : options.dpiY));
  for (int i = 0; i < 16; ++i) {
    header[16 + 3 * i] = palette[i].rgbRed;
    header[17 + 3 * i] = palette[i].rgbGreen;
    header[18 + 3 * i] = palette[i].rgbBlue;
  }
  header[65] = planes;
  put16(66, bytesPerLine);
  put16(68, 1);
  if (!out.Put(header, sizeof header)) return IMG_ERR_WRITE;
  const size_t lineBytes = size_t(bytesPerLine) * planes;
  std::vector<uint8_t> line(lineBytes), coded(2 * lineBytes);
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = picture.Row(height - 1 - y);
    switch (depth) {
      case 1:
        // The buffer is reused and bits are ORed in, so the previous row must be cleared. Depths 8
        // and 24 overwrite the same bytes each time, and their padding stays zero.
        std::fill(line.begin(), line.end(), 0);
        for (int x = 0; x < width; ++x) {
          int bit = ((row[x >> 3] >> (7 - (x & 7))) & 1) ^ (invert ? 1 : 0);
          if (bit) line[x >> 3] |= uint8_t(0x80 >> (x & 7));
        }
        break;
      case 4:
        std::fill(line.begin(), line.end(), 0);
        for (int x = 0; x < width; ++x) {
          int v = (x & 1) ? row[x >> 1] & 15 : row[x >> 1] >> 4;
          for (int plane = 0; plane < 4; ++plane)
            if ((v >> plane) & 1) line[plane * bytesPerLine + (x >> 3)] |= uint8_t(0x80 >> (x & 7));
        }
        break;
      case 8:
        std::memcpy(line.data(), row, size_t(width));
        break;
      case 24: {
        uint8_t* red = line.data();
        uint8_t* green = red + bytesPerLine;
        uint8_t* blue = green + bytesPerLine;
        for (int x = 0; x < width; ++x, row += 3) {
          red[x] = row[2];
          green[x] = row[1];
          blue[x] = row[0];
        }
        break;
      }
    }
    // Each line is coded alone, so no run crosses its end, and coded has room for the worst case.
    // Taken is asked only once the line has been put.
    if (!out.Put(coded.data(), EncodeLine(line.data(), line.size(), coded.data())) || !picture.Taken())
      return IMG_ERR_WRITE;
  }
  if (depth == 8) {
    // This must come last, as PcxDecode looks for the marker exactly kPcxTableBytes before the
    // end.
    uint8_t table[kPcxTableBytes] = {0x0C};
    for (int i = 0; i < 256; ++i) {
      table[1 + 3 * i] = palette[i].rgbRed;
      table[2 + 3 * i] = palette[i].rgbGreen;
      table[3 + 3 * i] = palette[i].rgbBlue;
    }
    if (!out.Put(table, sizeof table)) return IMG_ERR_WRITE;
  }
  return IMG_SUCCESS;
}

}  // namespace imaging
