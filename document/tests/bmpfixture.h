// Small BMP files and picture packs built for the picture-loader tests.
#pragma once

#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "clippack.h"
#include "testkit.h"

// A BMP file of zero pixels: info header (40) or core header (12), with a
// colour table for 1, 4 and 8 bits.
inline std::string MakeBmp(int width, int height, int bits, int headerSize = 40) {
  int colours = bits <= 8 ? 1 << bits : 0;
  int entry = headerSize == 12 ? 3 : 4;
  int row = (width * bits + 31) / 32 * 4;
  int offset = 14 + headerSize + colours * entry;
  std::string f(offset + row * height, '\0');
  auto put32 = [&](int at, unsigned v) {
    for (int i = 0; i < 4; i++) f[at + i] = (char)(v >> (8 * i));
  };
  auto put16 = [&](int at, unsigned v) {
    f[at] = (char)v;
    f[at + 1] = (char)(v >> 8);
  };
  f[0] = 'B';
  f[1] = 'M';
  put32(2, (unsigned)f.size());
  put32(10, (unsigned)offset);
  put32(14, (unsigned)headerSize);
  if (headerSize == 12) {
    put16(18, width);
    put16(20, height);
    put16(22, 1);
    put16(24, bits);
  } else {
    put32(18, width);
    put32(22, height);
    put16(26, 1);
    put16(28, bits);
  }
  return f;
}

// The bytes with a little-endian DWORD written at `at`.
inline std::string PatchDword(std::string bytes, size_t at, unsigned value) {
  for (int i = 0; i < 4; i++) bytes[at + i] = (char)(value >> (8 * i));
  return bytes;
}

// The width of a packed DIB, or 0 for NULL; the block is freed.
inline LONG WidthOf(HGLOBAL dib) {
  if (dib == nullptr) return 0;
  LONG width = static_cast<BITMAPINFOHEADER*>(GlobalLock(dib))->biWidth;
  GlobalUnlock(dib);
  GlobalFree(dib);
  return width;
}

// One index record; the offset and length default to where the member's bytes
// land in the data file.
struct PackMember {
  std::string name;
  std::string bytes;
  long long offset = -1;
  long long length = -1;
};

// Writes the data file (every member's bytes back to back) and the index.
inline void WritePack(const std::string& indexPath, const std::string& dataPath, const std::vector<PackMember>& members,
                      const std::string& indexTail = "") {
  std::string index, data;
  for (const PackMember& m : members) {
    ClipPackIndexEntry entry = {};
    memcpy(entry.name, m.name.data(), m.name.size() < 16 ? m.name.size() : 16);
    entry.offset = m.offset >= 0 ? (DWORD)m.offset : (DWORD)data.size();
    entry.length = m.length >= 0 ? (DWORD)m.length : (DWORD)m.bytes.size();
    index.append(reinterpret_cast<const char*>(&entry), sizeof entry);
    data += m.bytes;
  }
  ASSERT_TRUE(testkit::WriteFile(indexPath, index + indexTail));
  ASSERT_TRUE(testkit::WriteFile(dataPath, data));
}
