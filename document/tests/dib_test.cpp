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

// A DIB of varied pixels: 8 bits with a 256-colour table or 24 bits, stored
// bottom-up or top-down.
HGLOBAL MakeVariedDib(LONG width, LONG height, WORD bits, bool topDown) {
  const DWORD colours = bits == 8 ? 256 : 0;
  const size_t stride = (((size_t)width * bits + 31) / 32) * 4;
  std::vector<BYTE> block = InfoDib(40, width, topDown ? -height : height, bits, BI_RGB, colours,
                                    colours * 4 + stride * height);
  for (DWORD i = 0; i < colours; i++) PutDword(block, 40 + i * 4, (i * 37 % 256) | (i * 11 % 256) << 8 | i << 16);
  BYTE* pixels = &block[40 + colours * 4];
  for (LONG y = 0; y < height; y++)
    for (LONG x = 0; x < width; x++) {
      BYTE* px = pixels + y * stride + x * (bits / 8);
      if (bits == 8) {
        px[0] = (BYTE)(x * 7 + y * 13);
      } else {
        px[0] = (BYTE)(x * 9);
        px[1] = (BYTE)(y * 5);
        px[2] = (BYTE)((x ^ y) * 3);
      }
    }
  HGLOBAL handle = GlobalAlloc(GMEM_MOVEABLE, block.size());
  memcpy(GlobalLock(handle), block.data(), block.size());
  GlobalUnlock(handle);
  return handle;
}

// The tiles as the system's DIB painter gives them one call a tile: what the
// tiler must show, however it gets there.
void PaintEachTile(HDC hdc, const RECT& area, HGLOBAL hDib) {
  auto* info = static_cast<BITMAPINFO*>(GlobalLock(hDib));
  const BITMAPINFOHEADER& head = info->bmiHeader;
  const LONG w = head.biWidth, h = head.biHeight < 0 ? -head.biHeight : head.biHeight;
  const BYTE* bits = reinterpret_cast<const BYTE*>(info) + head.biSize + head.biClrUsed * 4;
  int oldMode = SetStretchBltMode(hdc, COLORONCOLOR);
  for (LONG x = 0; x < area.right; x += w)
    for (LONG y = 0; y < area.bottom; y += h)
      StretchDIBits(hdc, x, y, (x + w < area.right ? x + w : area.right) - x,
                    (y + h < area.bottom ? y + h : area.bottom) - y, 0, 0, w, h, bits, info, DIB_RGB_COLORS,
                    SRCCOPY);
  SetStretchBltMode(hdc, oldMode);
  GlobalUnlock(hDib);
}

TEST(Dib, TilesShowWhatPaintingEachTileShows) {
  ASSERT_GT(GetDeviceCaps(Canvas(1, 1).dc(), BITSPIXEL), 8);  // the canvas is a true-colour target
  struct Case {
    LONG width, height;
    WORD bits;
    bool topDown;
    RECT area;
    POINT scroll;  // the viewport origin, as a scrolled view sets it
  };
  const Case cases[] = {
      {32, 32, 24, false, {0, 0, 200, 150}, {0, 0}},    // whole tiles and squeezed edges
      {33, 17, 8, false, {0, 0, 200, 150}, {0, 0}},     // odd sizes, a colour table
      {20, 30, 24, true, {0, 0, 160, 150}, {0, 0}},     // top-down, whole tiles only
      {64, 64, 24, false, {0, 0, 300, 260}, {-70, -45}}, // scrolled past the first tiles
      {16, 16, 8, true, {0, 0, 40, 20}, {5, 3}},        // one whole tile and edges
      {50, 40, 24, false, {0, 0, 30, 30}, {0, 0}},      // smaller than one tile: squeezed only
  };
  for (const Case& c : cases) {
    HGLOBAL dib = MakeVariedDib(c.width, c.height, c.bits, c.topDown);
    Canvas tiled(200, 150), reference(200, 150);
    SetViewportOrgEx(tiled.dc(), c.scroll.x, c.scroll.y, nullptr);
    SetViewportOrgEx(reference.dc(), c.scroll.x, c.scroll.y, nullptr);
    EXPECT_NE(DibTile(tiled.dc(), &c.area, dib, nullptr), 0);
    PaintEachTile(reference.dc(), c.area, dib);
    EXPECT_TRUE(tiled.Pixels() == reference.Pixels()) << c.width << "x" << c.height << " " << c.bits << " bits";
    GlobalFree(dib);
  }
}

TEST(Dib, TilesOutsideTheClippingAreLeftOut) {
  HGLOBAL dib = MakeVariedDib(32, 32, 24, false);
  RECT area = {0, 0, 200, 150};
  Canvas tiled(200, 150), reference(200, 150);
  PaintEachTile(reference.dc(), area, dib);
  HRGN clip = CreateRectRgn(40, 50, 110, 90);
  SelectClipRgn(tiled.dc(), clip);
  EXPECT_NE(DibTile(tiled.dc(), &area, dib, nullptr), 0);
  for (int y = 0; y < 150; y += 3)
    for (int x = 0; x < 200; x += 3) {
      bool inside = x >= 40 && x < 110 && y >= 50 && y < 90;
      ASSERT_EQ(tiled.At(x, y), inside ? reference.At(x, y) : kWhite) << x << "," << y;
    }
  // Nothing of the area shows: nothing is painted, and that is no failure.
  SetRectRgn(clip, 300, 300, 310, 310);
  SelectClipRgn(tiled.dc(), clip);
  tiled.Fill(kWhite);
  EXPECT_NE(DibTile(tiled.dc(), &area, dib, nullptr), 0);
  SelectClipRgn(tiled.dc(), nullptr);
  EXPECT_EQ(tiled.At(60, 60), kWhite);
  DeleteObject(clip);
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
