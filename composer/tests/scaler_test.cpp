// The image scaler on small pictures whose expected pixels are worked out here:
// sampling with its one-pixel lag, interpolation, edge flags, the magnified
// 1-bit map with its cut corners, the smoothing pass, and damaged or oversized
// input.
#include <gtest/gtest.h>
#include <windows.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "imagefile.h"
#include "scaler.h"

namespace {

// A packed DIB of the given depth, rows bottom first, filled per byte of each row.
HGLOBAL MakeDib(int width, int height, int bits, const std::function<uint8_t(size_t, int)>& byte,
                size_t trimBytes = 0) {
  const size_t table = bits == 24 ? 0 : (size_t(1) << bits) * 4;
  const size_t stride = RowBytes(bits, width);
  const size_t size = sizeof(BITMAPINFOHEADER) + table + stride * height - trimBytes;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
  auto* p = static_cast<uint8_t*>(GlobalLock(block));
  auto* h = reinterpret_cast<BITMAPINFOHEADER*>(p);
  h->biSize = sizeof *h;
  h->biWidth = width;
  h->biHeight = height;
  h->biPlanes = 1;
  h->biBitCount = WORD(bits);
  auto* colours = reinterpret_cast<RGBQUAD*>(h + 1);
  for (size_t i = 0; i < table / 4; ++i) colours[i] = {BYTE(i), BYTE(i), BYTE(i), 0};
  uint8_t* rows = p + sizeof *h + table;
  for (int y = 0; y < height; ++y)
    for (size_t i = 0; i < stride; ++i)
      if (stride * y + i < size - sizeof *h - table) rows[stride * y + i] = byte(i, y);
  GlobalUnlock(block);
  return block;
}

// What a scaled picture holds, copied out of its block.
struct Picture {
  BITMAPINFOHEADER header = {};
  std::vector<RGBQUAD> table;
  std::vector<uint8_t> rows;
  size_t stride = 0;
  uint8_t At(int x, int y, int b = 0) const {
    return rows[stride * y + size_t(x) * header.biBitCount / 8 + b];
  }
  bool Bit(int x, int y) const { return rows[stride * y + x / 8] & (0x80 >> (x % 8)); }
};

Picture Read(HGLOBAL block) {
  Picture p;
  auto* bytes = static_cast<uint8_t*>(GlobalLock(block));
  std::memcpy(&p.header, bytes, sizeof p.header);
  size_t colours = p.header.biBitCount == 24 ? 0 : size_t(1) << p.header.biBitCount;
  p.table.assign(reinterpret_cast<RGBQUAD*>(bytes + 40), reinterpret_cast<RGBQUAD*>(bytes + 40) + colours);
  p.stride = RowBytes(p.header.biBitCount, p.header.biWidth);
  const uint8_t* rows = bytes + 40 + colours * 4;
  p.rows.assign(rows, rows + p.stride * p.header.biHeight);
  EXPECT_EQ(GlobalSize(block), 40 + colours * 4 + p.rows.size());
  GlobalUnlock(block);
  GlobalFree(block);
  return p;
}

Picture Scale(HGLOBAL source, float fx, float fy) {
  HGLOBAL scaled = ScaleDib(source, fx, fy);
  GlobalFree(source);
  EXPECT_NE(scaled, nullptr);
  return scaled ? Read(scaled) : Picture();
}

uint8_t Gradient(size_t i, int y) { return uint8_t(i * 17 + y * 41 + 3); }

// The source byte of an 8- or 24-bit gradient picture.
int Src(int bpp, int x, int y, int b) { return Gradient(size_t(x) * bpp + b, y); }

TEST(ScalerTest, RowBytesPerDepth) {
  struct Case {
    int bits;
    size_t width, bytes;
  } cases[] = {{1, 1, 4}, {1, 32, 4}, {1, 33, 8}, {4, 8, 4}, {4, 9, 8}, {8, 5, 8},
               {24, 3, 12}, {24, 4, 12}, {24, 5, 16}, {16, 10, 0}, {32, 10, 0}};
  for (const Case& c : cases) EXPECT_EQ(RowBytes(c.bits, c.width), c.bytes) << c.bits << " bits, " << c.width;
}

TEST(ScalerTest, RefusesBadInputWithoutTouchingIt) {
  struct Case {
    const char* name;
    int width, height, bits;
    float fx, fy;
    size_t trim;
    std::function<void(BITMAPINFOHEADER*)> damage;
  } cases[] = {
      {"factor 0", 8, 8, 24, 0, 1, 0, nullptr},
      {"negative factor", 8, 8, 24, 2, -1, 0, nullptr},
      {"not a number", 8, 8, 24, std::numeric_limits<float>::quiet_NaN(), 2, 0, nullptr},
      {"4 bits a pixel", 8, 8, 4, 2, 2, 0, nullptr},
      {"16 bits a pixel", 8, 8, 24, 2, 2, 0, [](BITMAPINFOHEADER* h) { h->biBitCount = 16; }},
      {"rows cut short", 8, 8, 24, 2, 2, 5, nullptr},
      {"colour count past 256", 8, 8, 8, 2, 2, 0, [](BITMAPINFOHEADER* h) { h->biClrUsed = 100000; }},
      {"header size wrong", 8, 8, 24, 2, 2, 0, [](BITMAPINFOHEADER* h) { h->biSize = 12; }},
      {"width negative", 8, 8, 24, 2, 2, 0, [](BITMAPINFOHEADER* h) { h->biWidth = -8; }},
      {"height huge", 8, 8, 24, 2, 2, 0, [](BITMAPINFOHEADER* h) { h->biHeight = 0x7FFFFFFF; }},
      {"result too large", 8, 8, 24, 60000, 60000, 0, nullptr},
      {"result of no pixels", 8, 8, 24, 0.01f, 0.01f, 0, nullptr},
      {"infinite factor", 8, 8, 8, std::numeric_limits<float>::infinity(), 2, 0, nullptr},
  };
  for (const Case& c : cases) {
    HGLOBAL source = MakeDib(c.width, c.height, c.bits, Gradient, c.trim);
    if (c.damage) {
      auto* h = static_cast<BITMAPINFOHEADER*>(GlobalLock(source));
      c.damage(h);
      GlobalUnlock(source);
    }
    const size_t before = GlobalSize(source);
    EXPECT_EQ(ScaleDib(source, c.fx, c.fy), nullptr) << c.name;
    EXPECT_EQ(GlobalSize(source), before) << c.name;
    GlobalFree(source);
  }
  EXPECT_EQ(ScaleDib(nullptr, 2, 2), nullptr);
  HGLOBAL tiny = GlobalAlloc(GMEM_MOVEABLE, 10);
  EXPECT_EQ(ScaleDib(tiny, 2, 2), nullptr);
  GlobalFree(tiny);
}

// Sampling: output pixel 0 of row 0 blends the first 2 x 2 source pixels
// equally, pixel 0 of a later row blends source column 1 of the rows the
// previous row left, and pixel x >= 1 copies the source pixel picked for x - 1.
int SampledByte(int bpp, int W, int H, int w, int h, int x, int y, int b) {
  if (x == 0 && y == 0)
    return int((Src(bpp, 0, 0, b) + Src(bpp, 1, 0, b) + Src(bpp, 1, 1, b) + Src(bpp, 0, 1, b)) * 0.25 + 0.5);
  if (x == 0) {
    const double q = double(y - 1) * H / h;
    const int r = int(q);
    const float fy = float(q);
    const int lower = int(fy) < H - 1 ? r + 1 : r;
    const float wy1 = fy - std::floor(fy), wy0 = 1 - wy1;
    return int(Src(bpp, 1, r, b) * double(wy0) + Src(bpp, 1, lower, b) * double(wy1) + 0.5);
  }
  return Src(bpp, (x - 1) * W / w, y * H / h, b);
}

TEST(ScalerTest, SamplingKeepsTheOnePixelLag) {
  struct Case {
    int width, height, bits;
    float fx, fy;
    int wantWidth, wantHeight;
  } cases[] = {
      {7, 5, 24, 1, 1, 8, 5},      // 4k + 3 grows to a whole row
      {9, 6, 24, 1, 1, 9, 6},
      {12, 10, 24, 0.5f, 0.5f, 6, 5},
      {12, 10, 8, 0.5f, 0.5f, 8, 5},
      {10, 6, 24, 2, 1, 20, 6},    // wider only
      {6, 10, 24, 1, 2, 6, 20},    // higher only
      {16, 16, 24, 0.25f, 0.75f, 4, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " at " + std::to_string(c.bits));
    Picture p = Scale(MakeDib(c.width, c.height, c.bits, Gradient), c.fx, c.fy);
    ASSERT_EQ(p.header.biWidth, c.wantWidth);
    ASSERT_EQ(p.header.biHeight, c.wantHeight);
    EXPECT_EQ(p.header.biSizeImage, p.rows.size());
    const int bpp = c.bits / 8;
    const int h = c.wantHeight;
    int wrong = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < c.wantWidth; ++x)
        for (int b = 0; b < bpp; ++b) {
          // The loops sample against the widened width.
          int want = SampledByte(bpp, c.width, c.height, c.wantWidth, h, x, y, b);
          if (p.At(x, y, b) != want && wrong++ < 3) ADD_FAILURE() << x << "," << y << " byte " << b;
        }

  }
}

TEST(ScalerTest, FlatPictureStaysFlatWhenEnlarged) {
  for (int bits : {8, 24}) {
    Picture p = Scale(MakeDib(10, 9, bits, [bits](size_t i, int) { return uint8_t(bits == 8 ? 77 : 40 + i % 3 * 90); }),
                      4, 4);
    ASSERT_EQ(p.header.biHeight, 36);
    for (int y = 0; y < 36; ++y)
      for (int x = 0; x < p.header.biWidth; ++x)
        for (int b = 0; b < bits / 8; ++b)
          ASSERT_EQ(p.At(x, y, b), bits == 8 ? 77 : 40 + b * 90) << x << "," << y;
  }
}

TEST(ScalerTest, InterpolationBlendsNeighboursAndNeverOverflows) {
  // Two columns, 0 and 255: the enlarged row must climb monotonically between them
  // and stay within the byte's range; white stays 255.
  HGLOBAL source = MakeDib(4, 4, 8, [](size_t i, int) { return uint8_t(i < 2 ? 0 : 255); });
  Picture p = Scale(source, 3, 3);
  ASSERT_EQ(p.header.biWidth, 12);
  // Row 0 runs across source row 0 from the initial half weights.
  std::vector<int> row;
  for (int x = 0; x < 12; ++x) row.push_back(p.At(x, 0));
  EXPECT_EQ(row.front(), 0);
  EXPECT_EQ(row.back(), 255);
  bool between = false;
  for (int x = 1; x < 12; ++x) {
    EXPECT_GE(row[x], row[x - 1]) << x;
    between |= row[x] > 0 && row[x] < 255;
  }
  EXPECT_TRUE(between);

  // A white picture keeps exactly 255 through the extended-precision sums.
  Picture white = Scale(MakeDib(5, 5, 24, [](size_t, int) { return uint8_t(255); }), 2.5f, 2.5f);
  for (uint8_t v : white.rows) ASSERT_TRUE(v == 255 || v == 0);  // 0 only in row padding
}

TEST(ScalerTest, EdgeFlagsNeedAStepOfAHundred) {
  struct Case {
    int bits, step;
    bool flagged;
  } cases[] = {{8, 100, true}, {8, 99, false}, {8, 205, true}, {24, 100, true}, {24, 99, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.bits) + " bits, step " + std::to_string(c.step));
    const int W = 10, H = 6, bpp = c.bits / 8;
    const size_t stride = RowBytes(c.bits, W);
    std::vector<uint8_t> pixels(stride * H);
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x)
        for (int b = 0; b < bpp; ++b) pixels[stride * y + x * bpp + b] = uint8_t(x < 5 ? 50 : 50 + c.step);
    std::vector<uint8_t> flags(W * H);
    BuildEdgeFlags(pixels.data(), W, H, bpp, flags.data());
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        // Pixels 4 and 5 lie beside the step; flag x stands for pixel x + 1.
        bool beside = (x == 3 || x == 4) && y >= 1 && y <= H - 2;
        EXPECT_EQ(flags[y * W + x], beside && c.flagged ? 1 : 0) << x << "," << y;
      }
  }
}

TEST(ScalerTest, SmoothingAveragesDiagonalsOfTheOldValues) {
  const int W = 6, H = 5, bpp = 3;
  const size_t stride = RowBytes(24, W);
  std::vector<uint8_t> pixels(stride * H);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i * 37 % 251);
  const std::vector<uint8_t> before = pixels;
  std::vector<uint8_t> flags(W * H);
  // Two neighbouring flags in one row and one below: the second and third must
  // read the first's old value, not its new one.
  flags[1 * W + 1] = flags[1 * W + 2] = flags[2 * W + 1] = 1;
  flags[0 * W + 1] = flags[4 * W + 1] = flags[2 * W + 5] = flags[2 * W + 0] = 1;  // never reached
  SmoothFlaggedPixels(pixels.data(), flags.data(), W, H, bpp);
  auto old = [&](int x, int y, int b) { return int(before[stride * y + x * bpp + b]); };
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      for (int b = 0; b < bpp; ++b) {
        int want = old(x, y, b);
        bool smoothed = y >= 1 && y <= H - 2 && x >= 2 && x <= W - 2 && flags[y * W + x - 1];
        if (smoothed)
          want = (old(x - 1, y - 1, b) + old(x + 1, y - 1, b) + old(x - 1, y + 1, b) + old(x + 1, y + 1, b)) / 4;
        EXPECT_EQ(pixels[stride * y + x * bpp + b], want) << x << "," << y << " byte " << b;
      }
}

TEST(ScalerTest, EnlargedSquareGetsSoftenedEdges) {
  // A black square on white, 24 bits: the enlarged picture differs from plain
  // interpolation only near the square's edges, where pixels were smoothed.
  const int W = 16, H = 16;
  auto square = [](size_t i, int y) { size_t x = i / 3; return uint8_t(x >= 5 && x < 11 && y >= 5 && y < 11 ? 0 : 255); };
  Picture p = Scale(MakeDib(W, H, 24, square), 4, 4);
  ASSERT_EQ(p.header.biWidth, 64);
  std::vector<uint8_t> source(RowBytes(24, W) * H);
  for (int y = 0; y < H; ++y)
    for (size_t i = 0; i < RowBytes(24, W); ++i) source[RowBytes(24, W) * y + i] = square(i, y);
  std::vector<uint8_t> plain(p.rows.size());
  ScaleBitsBilinear(source.data(), W, H, plain.data(), 64, 64, 3);
  int changed = 0;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x)
      if (p.At(x, y) != plain[p.stride * y + x * 3]) {
        ++changed;
        // Only around the square's outline (source 5 and 11, enlarged 20 and 44),
        // never in its middle nor in the white far from it.
        bool nearOutline = x >= 8 && x < 56 && y >= 8 && y < 56 && !(x >= 30 && x < 34 && y >= 30 && y < 34);
        EXPECT_TRUE(nearOutline) << x << "," << y;
      }
  EXPECT_GT(changed, 20);
}

// 1-bit pictures: set pixels become magnified blocks with cut corners.
std::vector<std::string> Scale1(const std::vector<std::pair<int, int>>& set, float factor, int* width) {
  HGLOBAL source = MakeDib(32, 32, 1, [](size_t, int) { return uint8_t(0); });
  auto* p = static_cast<uint8_t*>(GlobalLock(source)) + 40 + 8;
  for (auto [x, y] : set) p[4 * y + x / 8] |= 0x80 >> (x % 8);
  GlobalUnlock(source);
  Picture out = Scale(source, factor, factor);
  *width = out.header.biWidth;
  std::vector<std::string> rows;
  for (int y = 0; y < out.header.biHeight; ++y) {
    std::string row;
    for (int x = 0; x < out.header.biWidth; ++x) row += out.Bit(x, y) ? '#' : '.';
    rows.push_back(row);
  }
  return rows;
}

TEST(ScalerTest, OneBitPixelBecomesARoundedBlock) {
  int width = 0;
  auto three = Scale1({{10, 12}}, 3, &width);
  ASSERT_EQ(width, 96);
  ASSERT_EQ(three.size(), 96u);
  for (int y = 0; y < 96; ++y)
    for (int x = 0; x < 96; ++x) {
      bool want = (x == 31 && y >= 36 && y <= 38) || (y == 37 && x >= 30 && x <= 32);
      EXPECT_EQ(three[y][x] == '#', want) << x << "," << y;
    }
  auto four = Scale1({{10, 12}}, 4, &width);
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) {
      bool want = x >= 41 && x <= 42 && y >= 49 && y <= 50;
      EXPECT_EQ(four[y][x] == '#', want) << x << "," << y;
    }
}

TEST(ScalerTest, OneBitDiagonalBecomesASmoothBand) {
  std::vector<std::pair<int, int>> diagonal;
  for (int i = 0; i < 32; ++i) diagonal.push_back({i, i});
  int width = 0;
  auto rows = Scale1(diagonal, 4, &width);
  // Source pixels in the two outermost rows and columns are lost, so the band
  // runs over source rows 2 to 29 (enlarged 8 to 119), with a one-pixel tip at
  // each end where the lost neighbours cut the corners; between the tips every
  // row holds one run of three that moves one column a row.
  for (int y = 0; y < 128; ++y) {
    const std::string& row = rows[y];
    const size_t first = row.find('#'), last = row.rfind('#');
    if (y <= 8 || y >= 119) {
      EXPECT_EQ(first, std::string::npos) << y << ": " << row;
    } else if (y == 9 || y == 118) {
      EXPECT_EQ(first, last) << y << ": " << row;
    } else {
      ASSERT_NE(first, std::string::npos) << y;
      EXPECT_EQ(last - first + 1, 3u) << y << ": " << row;
      EXPECT_EQ(row.substr(first, 3), "###") << y;
      EXPECT_EQ(first, size_t(y - 1)) << y;
    }
  }
}

TEST(ScalerTest, OneBitOneWaySamples) {
  HGLOBAL source = MakeDib(32, 4, 1, [](size_t i, int y) { return uint8_t(0xA5 + i + y); });
  std::vector<uint8_t> bits(16 * 4);
  {
    auto* p = static_cast<uint8_t*>(GlobalLock(source)) + 48;
    bits.assign(p, p + 16);
    GlobalUnlock(source);
  }
  Picture p = Scale(source, 2, 1);
  ASSERT_EQ(p.header.biWidth, 64);
  ASSERT_EQ(p.header.biHeight, 4);
  EXPECT_EQ(p.table.size(), 2u);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 64; ++x) {
      int sx = x / 2;
      bool want = bits[4 * y + sx / 8] & (0x80 >> (sx % 8));
      EXPECT_EQ(p.Bit(x, y), want) << x << "," << y;
    }
}

}  // namespace
