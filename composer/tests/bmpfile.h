// BMP files written byte by byte for the composer's picture tests.
#pragma once
#include <cstdint>
#include <string>

inline void Put16(std::string* s, uint16_t v) { s->append(reinterpret_cast<const char*>(&v), 2); }
inline void Put32(std::string* s, uint32_t v) { s->append(reinterpret_cast<const char*>(&v), 4); }

// A BMP file: pixel(x, y) gives the byte value (8-bit index, 1-bit 0/1) or, for
// 24 bits, a value spread over blue, green, red; y counts from the top.
inline std::string MakeBmp(int width, int height, int bits, uint32_t pixelsPerMetre, int (*pixel)(int, int),
                           int colours = -1) {
  int stride = (width * bits + 31) / 32 * 4;
  if (colours < 0) colours = bits <= 8 ? 1 << bits : 0;
  std::string rows;
  for (int y = height - 1; y >= 0; --y) {
    std::string row(stride, '\0');
    for (int x = 0; x < width; ++x) {
      int v = pixel(x, y);
      if (bits == 24) {
        row[x * 3] = char(v), row[x * 3 + 1] = char(v >> 8), row[x * 3 + 2] = char(v >> 16);
      } else if (bits == 8) {
        row[x] = char(v);
      } else if (bits == 1 && v) {
        row[x / 8] = char(row[x / 8] | (0x80 >> (x % 8)));
      } else if (bits == 4) {
        row[x / 2] = char(row[x / 2] | ((v & 15) << (x % 2 ? 0 : 4)));
      }
    }
    rows += row;
  }
  std::string out = "BM";
  uint32_t offset = 14 + 40 + colours * 4;
  Put32(&out, offset + rows.size());
  Put32(&out, 0);
  Put32(&out, offset);
  Put32(&out, 40);
  Put32(&out, width);
  Put32(&out, height);
  Put16(&out, 1);
  Put16(&out, bits);
  Put32(&out, 0);
  Put32(&out, rows.size());
  Put32(&out, pixelsPerMetre);
  Put32(&out, pixelsPerMetre);
  Put32(&out, colours);
  Put32(&out, 0);
  for (int i = 0; i < colours; ++i) {
    int level = colours == 2 ? i * 255 : i;
    // Colour table entries are blue, green, red, 0.
    if (bits == 8) {
      Put32(&out, uint32_t(level / 2) | uint32_t(level) << 8 | uint32_t(255 - level) << 16);
    } else {
      Put32(&out, uint32_t(level) * 0x010101u);
    }
  }
  return out + rows;
}
