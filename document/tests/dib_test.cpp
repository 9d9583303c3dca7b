// Packed DIBs: header layouts read by size and checked against the block, and
// painting and tiling read back from a memory bitmap.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "dib.h"
#include "fakes.h"

namespace {

void PutDword(std::vector<BYTE>& b, size_t at, DWORD v) { memcpy(&b[at], &v, 4); }
void PutWord(std::vector<BYTE>& b, size_t at, WORD v) { memcpy(&b[at], &v, 2); }

// An info-style header of `headerSize` bytes followed by `extra` bytes.
std::vector<BYTE> InfoDib(DWORD headerSize, LONG width, LONG height, WORD bits, DWORD compression,
                          DWORD used, size_t extra) {
  std::vector<BYTE> b(headerSize + extra);
  PutDword(b, 0, headerSize);
  PutDword(b, 4, (DWORD)width);
  PutDword(b, 8, (DWORD)height);
  PutWord(b, 12, 1);
  PutWord(b, 14, bits);
  PutDword(b, 16, compression);
  PutDword(b, 32, used);
  return b;
}

std::vector<BYTE> CoreDib(WORD width, WORD height, WORD bits, size_t extra) {
  std::vector<BYTE> b(12 + extra);
  PutDword(b, 0, 12);
  PutWord(b, 4, width);
  PutWord(b, 6, height);
  PutWord(b, 8, 1);
  PutWord(b, 10, bits);
  return b;
}

TEST(Dib, LayoutsBySize) {
  struct Case {
    const char* name;
    std::vector<BYTE> block;
    bool ok;
    DWORD colours, headerBytes;
  };
  const Case cases[] = {
      // 24 bits: no colour table, pixels right after the header (3 rows of 12 bytes).
      {"info 24-bit", InfoDib(40, 4, 3, 24, BI_RGB, 0, 36), true, 0, 40},
      // 1-bit core: two 3-byte entries, then one 4-byte row.
      {"core 1-bit", CoreDib(8, 1, 1, 6 + 4), true, 2, 18},
      {"info 8-bit full table", InfoDib(40, 4, 2, 8, BI_RGB, 0, 1024 + 8), true, 256, 40 + 1024},
      {"info 8-bit five colours", InfoDib(40, 4, 2, 8, BI_RGB, 5, 20 + 8), true, 5, 60},
      {"bitfields after a plain header", InfoDib(40, 2, 2, 16, BI_BITFIELDS, 0, 12 + 8), true, 0, 52},
      {"bitfields inside a version 5 header", InfoDib(124, 2, 2, 32, BI_BITFIELDS, 0, 16), true, 0, 124},
      {"top-down rows", InfoDib(40, 2, -2, 32, BI_RGB, 0, 16), true, 0, 40},
      {"pixels one byte short", InfoDib(40, 4, 3, 24, BI_RGB, 0, 35), false, 0, 0},
      {"colour table cut", InfoDib(40, 1, 1, 8, BI_RGB, 0, 100), false, 0, 0},
      {"bitfields masks missing", InfoDib(40, 2, 2, 16, BI_BITFIELDS, 0, 8), false, 0, 0},
      {"header size between core and info", InfoDib(20, 1, 1, 24, BI_RGB, 0, 64), false, 0, 0},
      {"header larger than the block", InfoDib(40, 1, 1, 24, BI_RGB, 0, 0), false, 0, 0},
      {"zero width", InfoDib(40, 0, 1, 24, BI_RGB, 0, 64), false, 0, 0},
      {"zero height", InfoDib(40, 1, 0, 24, BI_RGB, 0, 64), false, 0, 0},
      {"huge width", InfoDib(40, 0x7FFFFFFF, 1, 32, BI_RGB, 0, 64), false, 0, 0},
      {"most negative height", InfoDib(40, 1, (LONG)0x80000000, 32, BI_RGB, 0, 64), false, 0, 0},
      {"unknown bit count", InfoDib(40, 1, 1, 7, BI_RGB, 0, 64), false, 0, 0},
      {"too many colours", InfoDib(40, 1, 1, 8, BI_RGB, 257, 2000), false, 0, 0},
      {"compressed without a size", InfoDib(40, 1, 1, 8, BI_RLE8, 0, 2000), false, 0, 0},
      {"unknown compression", InfoDib(40, 1, 1, 24, 9, 0, 64), false, 0, 0},
      {"core 32-bit", CoreDib(1, 1, 32, 64), false, 0, 0},
      {"shorter than any header", std::vector<BYTE>(8, 0), false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DibLayout layout;
    ASSERT_EQ(DibReadLayout(c.block.data(), c.block.size(), &layout), c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(layout.colours, c.colours);
    EXPECT_EQ(layout.headerBytes, c.headerBytes);
    EXPECT_EQ(layout.colours, DibNumColors(c.block.data()));
  }
  std::vector<BYTE> core = CoreDib(300, 200, 4, 0);
  EXPECT_EQ(DibWidth(core.data()), 300);
  EXPECT_EQ(DibHeight(core.data()), 200);
  EXPECT_EQ(DibNumColors(core.data()), 16);
  std::vector<BYTE> info = InfoDib(40, 70000, -5, 24, BI_RGB, 0, 0);
  EXPECT_EQ(DibWidth(info.data()), 70000);
  EXPECT_EQ(DibHeight(info.data()), -5);
}

// A 32-bit bottom-up DIB in global memory whose pixel (x, y from the top) is colour(x, y).
template <typename Colour>
HGLOBAL MakeDib(LONG width, LONG height, Colour colour) {
  std::vector<BYTE> block = InfoDib(40, width, height, 32, BI_RGB, 0, (size_t)width * height * 4);
  for (LONG y = 0; y < height; y++)
    for (LONG x = 0; x < width; x++) {
      COLORREF c = colour(x, y);
      BYTE* px = &block[40 + ((height - 1 - y) * width + x) * 4];
      px[0] = GetBValue(c);
      px[1] = GetGValue(c);
      px[2] = GetRValue(c);
    }
  HGLOBAL handle = GlobalAlloc(GMEM_MOVEABLE, block.size());
  memcpy(GlobalLock(handle), block.data(), block.size());
  GlobalUnlock(handle);
  return handle;
}

const COLORREF kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255), kWhite = RGB(255, 255, 255);

TEST(Dib, PaintCopiesTheSourceRowsCountedFromTheTop) {
  const COLORREF rows[] = {RGB(10, 0, 0), RGB(20, 0, 0), RGB(30, 0, 0), RGB(40, 0, 0)};
  HGLOBAL dib = MakeDib(4, 4, [&](LONG, LONG y) { return rows[y]; });
  Canvas surface(8, 8);
  RECT dest = {2, 3, 6, 5}, src = {0, 0, 4, 2};  // the two top rows copied to rows 3 and 4
  EXPECT_NE(DibPaint(surface.dc(), &dest, dib, &src, nullptr), 0);
  EXPECT_EQ(surface.At(2, 3), rows[0]);
  EXPECT_EQ(surface.At(5, 4), rows[1]);
  EXPECT_EQ(surface.At(2, 2), kWhite);
  EXPECT_EQ(surface.At(2, 5), kWhite);
  // A different size stretches the source into the destination.
  RECT wide = {0, 0, 8, 2}, top = {0, 0, 4, 1};
  EXPECT_NE(DibPaint(surface.dc(), &wide, dib, &top, nullptr), 0);
  EXPECT_EQ(surface.At(7, 1), rows[0]);
  EXPECT_EQ(DibPaint(surface.dc(), &wide, nullptr, &top, nullptr), 0);
  GlobalFree(dib);
}

TEST(Dib, TilesFromTheOriginAndSqueezesTheLastTile) {
  // Left half red, right half blue: a squeezed tile shows both halves narrower.
  HGLOBAL dib = MakeDib(40, 40, [](LONG x, LONG) { return x < 20 ? kRed : kBlue; });
  Canvas surface(120, 50);
  RECT area = {30, 5, 100, 50};  // left and top are not used
  EXPECT_NE(DibTile(surface.dc(), &area, dib, nullptr), 0);
  struct Probe { int x, y; COLORREF colour; };
  const Probe probes[] = {{0, 0, kRed},   {19, 0, kRed},   {20, 0, kBlue},  {45, 0, kRed},
                          {65, 0, kBlue}, {85, 0, kRed},   {95, 0, kBlue},  {99, 45, kBlue},
                          {100, 0, kWhite}, {85, 42, kRed}};
  for (const Probe& p : probes) EXPECT_EQ(surface.At(p.x, p.y), p.colour) << p.x << "," << p.y;
  GlobalFree(dib);
}

TEST(Dib, BadBlocksPaintNothing) {
  Canvas surface(4, 4);
  RECT rect = {0, 0, 4, 4};
  std::vector<BYTE> cut = InfoDib(40, 4, 4, 24, BI_RGB, 0, 10);
  HGLOBAL handle = GlobalAlloc(GMEM_MOVEABLE, cut.size());
  memcpy(GlobalLock(handle), cut.data(), cut.size());
  GlobalUnlock(handle);
  EXPECT_EQ(DibPaint(surface.dc(), &rect, handle, &rect, nullptr), 0);
  EXPECT_EQ(DibTile(surface.dc(), &rect, handle, nullptr), 0);
  EXPECT_EQ(surface.At(1, 1), kWhite);
  GlobalFree(handle);
}

}  // namespace
