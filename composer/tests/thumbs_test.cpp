// The thumbnail cache: thumbnails made from pictures read through the BMP
// plug-in, found again through the index across runs, refreshed in place when
// their source changed; the reduction and colours of each depth; the index
// file's layout (checked again by check_thumbs.py) and a table of damaged
// index files; the names of new thumbnail and temporary photo files.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "bmpfile.h"
#include "glenvo.h"
#include "imagefile.h"
#include "testkit.h"
#include "testsupport.h"
#include "thumbs.h"

namespace {

// The three terms share one integer: x in the bits from 16 up, y in those from 8 up, and the
// masked sum in the low byte. At (10, 20) the value is 0x143C1E.
int Gradient24(int x, int y) { return (x * 2) << 16 | (y * 3) << 8 | ((x + y) & 255); }
// Gives a different value from Gradient24 at the same point, so a source rewritten with it at the
// same size must yield a thumbnail of equal length but other bytes.
int Other24(int x, int y) { return ((x * 7) & 255) << 16 | ((y * 5) & 255) << 8 | 40; }
int Index8(int x, int y) { return (x + 3 * y) & 255; }
int Stripes1(int x, int) { return x % 3 == 0; }

// Copies the block and leaves it unlocked and still owned by the caller. The length is what
// GlobalSize reports, so a check on out.size() tests the allocation and not a size stated in the
// data.
std::vector<uint8_t> Bytes(HGLOBAL block) {
  std::vector<uint8_t> out(GlobalSize(block));
  std::memcpy(out.data(), GlobalLock(block), out.size());
  GlobalUnlock(block);
  return out;
}

// Reads four bytes, low byte first, from any alignment: 36 04 00 00 gives 0x36 + 0x400 = 1078. The
// last byte is widened to unsigned before the shift, because as a promoted int it could run into
// the sign bit.
uint32_t U32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }

// A picture block of the given depth made in memory, with its descriptor.
struct Memory {
  // Rows are rounded up to whole 32-bit words: 5 pixels at 8 bits are 40 bits, (40 + 31) / 32 = 2
  // words, so 8 bytes. The pixels start as zero and stay so unless Fill runs. The size is kept at
  // 1 or more because a movable block of zero bytes would have no memory behind it.
  Memory(int width, int height, int bits) {
    desc.width = uint16_t(width);
    desc.height = uint16_t(height);
    desc.bitsPerPixel = uint8_t(bits);
    desc.planes = 1;
    desc.bytesPerLine = uint16_t((width * bits + 31) / 32 * 4);
    block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, std::max<SIZE_T>(1, SIZE_T(desc.bytesPerLine) * height));
  }
  // The block belongs to this object, and so does a palette once a test has put it into desc. Do
  // not copy a Memory: the copy would hold the same handles and free them a second time.
  ~Memory() {
    GlobalFree(block);
    if (desc.palette) DeleteObject(desc.palette);
  }
  // The callback receives the index of a byte in its row, not of a pixel. At 24 bits, i % 3
  // selects the colour component; at 1 bit, one call sets eight pixels. Padding bytes at the row's
  // end are filled too, and results are cut to their low eight bits.
  void Fill(int (*byte)(int x, int y)) {
    auto* p = static_cast<uint8_t*>(GlobalLock(block));
    for (int y = 0; y < desc.height; ++y)
      for (int i = 0; i < desc.bytesPerLine; ++i) p[y * desc.bytesPerLine + i] = uint8_t(byte(i, y));
    GlobalUnlock(block);
  }
  ImageDesc desc = {};
  HGLOBAL block;
};

// A made thumbnail: the whole BMP image and a pixel reader.
struct Thumb {
  // Takes a copy of the finished image and frees the block at once. When MakeThumbDib refuses the
  // picture, bytes stays empty, so a test must check ok() before it calls a reader below; they
  // index into bytes without looking at its size.
  Thumb(const ImageDesc& desc, HGLOBAL picture, int kind) {
    HGLOBAL dib = MakeThumbDib(&desc, picture, kind);
    if (!dib) return;
    bytes = Bytes(dib);
    GlobalFree(dib);
  }
  bool ok() const { return !bytes.empty(); }
  // The BMP file header takes 14 bytes and the info header's width follows its own 4-byte size
  // field, hence offset 18, with the height after it at 22.
  int width() const { return int(U32(&bytes[18])); }
  int height() const { return int(U32(&bytes[22])); }
  // Rounds the one-byte-per-pixel row up to a multiple of four: 71 becomes 72 and 26 becomes 28,
  // while 80 stays 80.
  int rowBytes() const { return (width() + 3) & ~3; }
  // y counts from the bottom row, as the file stores them.
  int at(int x, int y) const { return bytes[1078 + y * rowBytes() + x]; }
  // The colour table begins after both headers, at 14 + 40 = 54. Its 256 entries of four bytes
  // take 1024 more, which is why the rows begin at 1078.
  RGBQUAD colour(int index) const {
    RGBQUAD q;
    std::memcpy(&q, &bytes[54 + 4 * index], 4);
    return q;
  }
  // Finds the first index with exactly this colour. The -1 for a missing colour cannot equal a
  // pixel from at(), which lies in 0 to 255, so a comparison against it fails instead of matching
  // by chance.
  int Entry(int r, int g, int b) const {
    for (int i = 0; i < 256; ++i) {
      RGBQUAD q = colour(i);
      if (q.rgbRed == r && q.rgbGreen == g && q.rgbBlue == b) return i;
    }
    return -1;
  }
  std::vector<uint8_t> bytes;
};

// The program folder, the settings and the thumbnail index are global, so they outlive a single
// test. Tests that use the index therefore load one for a folder of their own first, and the
// fixture closes whatever index is left open.
class ThumbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitComposerForTest();
    // The program folder must end in a backslash, as file names are appended to it directly, and
    // it must be the install folder, where the BMP plug-in lies.
    lstrcpynA(ProgramFolder, (testkit::InstallDir() + "\\").c_str(), sizeof ProgramFolder);
    // A fatal failure here keeps the test body from running, so a missing plug-in shows up as
    // itself and not as a row of failed thumbnails.
    ASSERT_TRUE(testkit::FileExists(testkit::JoinPath(testkit::InstallDir(), "bmpcodec.dll")));
  }
  // Runs after a test that stopped at a failed ASSERT as well. Saving also releases the index, so
  // entries of one test do not reach the next; with no index loaded the call changes nothing.
  void TearDown() override {
    SaveThumbIndex();
    lstrcpynA(ProgramFolder, (testkit::TestOut() + "\\").c_str(), sizeof ProgramFolder);
  }
  // A fresh folder under the test's output, with the trailing backslash.
  static std::string Folder(const std::string& name) {
    std::string path = testkit::JoinPath(testkit::TestOut(), name);
    // Makes one level only, so a parent has to be created by an earlier call. The result is
    // ignored: a folder that already exists is used with the files it holds.
    CreateDirectoryA(path.c_str(), nullptr);
    return path + "\\";
  }
  // Asks the index alone. The thumbnail file need not exist, which lets the index tests work with
  // invented names. An empty string means that there is no entry.
  static std::string Found(const std::string& source) {
    char thumb[256] = {};
    return FindThumbnail(source.c_str(), thumb) ? thumb : "";
  }
};

// The step is the longer side divided by 80, rounded up, and both sides are divided by it,
// rounding down. For 500 x 352 the step is 7, giving 71 x 50; for 81 x 10 it is 2, giving 40 x 5.
// A side of 80 still has step 1.
TEST_F(ThumbTest, PicturesAreReducedBySamplingToAtMost80Pixels) {
  struct Case {
    int width, height, thumbWidth, thumbHeight;
  } cases[] = {{500, 352, 71, 50}, {80, 80, 80, 80}, {81, 10, 40, 5}, {1, 1, 1, 1},
               {160, 3, 80, 1},    {79, 240, 26, 80}, {6000, 90, 80, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    Memory picture(c.width, c.height, 8);
    Thumb thumb(picture.desc, picture.block, kThumbPhoto);
    ASSERT_TRUE(thumb.ok());
    const uint8_t* b = thumb.bytes.data();
    int rowBytes = (c.thumbWidth + 3) & ~3;
    // For the 71 x 50 thumbnail this is 72 * 50 + 1078 = 4678. The row padding counts, the block's
    // extra byte checked at the end does not.
    uint32_t fileSize = uint32_t(rowBytes * c.thumbHeight + 1078);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b), 2), "BM");
    EXPECT_EQ(U32(b + 2), fileSize);
    EXPECT_EQ(U32(b + 6), 0u);
    EXPECT_EQ(U32(b + 10), 1078u);
    EXPECT_EQ(U32(b + 14), 40u);
    EXPECT_EQ(thumb.width(), c.thumbWidth);
    EXPECT_EQ(thumb.height(), c.thumbHeight);
    // Planes and bits per pixel are 16-bit fields, so they are put together from two bytes here;
    // U32 would read both as one number.
    EXPECT_EQ(b[26] | b[27] << 8, 1);
    EXPECT_EQ(b[28] | b[29] << 8, 8);
    EXPECT_EQ(U32(b + 30), 0u);
    EXPECT_EQ(U32(b + 34), uint32_t(rowBytes * c.thumbHeight));
    EXPECT_EQ(U32(b + 38), 2834u);
    EXPECT_EQ(U32(b + 42), 2834u);
    // Zero colours used means the full table in a BMP of 8 bits, matching the 256 entries before
    // the pixels.
    EXPECT_EQ(U32(b + 46), 0u);
    // The memory block is one byte longer than the file size its header states, so code that
    // writes the thumbnail has to take the length from the header and not from GlobalSize.
    EXPECT_EQ(thumb.bytes.size(), fileSize + 1);
  }
}

TEST_F(ThumbTest, PicturesTheThumbnailCannotBeMadeOfAreRefused) {
  // Each row breaks one rule while the rest fits. "rows too short" has a block of exactly 10 * 100
  // bytes, but 100 pixels at 24 bits need 300 bytes a row. "block too small" is one byte short of
  // its ten rows. "no width" has a block that matches its stride and height.
  struct Case {
    const char* name;
    int width, height, bits, stride;
    SIZE_T blockBytes;
  } cases[] = {
      {"empty", 0, 0, 24, 0, 16},         {"no width", 0, 50, 8, 4, 200},
      {"row thinner than one", 1000, 10, 8, 1000, 10000},  // step 13 leaves no rows
      {"rows too short", 100, 10, 24, 100, 1000},
      {"block too small", 100, 10, 8, 100, 999},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ImageDesc desc = {};
    desc.width = uint16_t(c.width);
    desc.height = uint16_t(c.height);
    desc.bitsPerPixel = uint8_t(c.bits);
    desc.bytesPerLine = uint16_t(c.stride);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, c.blockBytes);
    EXPECT_EQ(MakeThumbDib(&desc, block, kThumbPhoto), nullptr);
    char path[256] = {};
    // Saving has to refuse the same pictures and report it with 0 instead of writing a file.
    EXPECT_EQ(SaveThumbnail(&desc, block, path, kThumbPhoto), 0);
    // The picture block stays the caller's after a refusal, so it is freed here.
    GlobalFree(block);
  }
  Memory sixteen(8, 8, 16);
  Thumb zero(sixteen.desc, sixteen.block, kThumbPhoto);
  ASSERT_TRUE(zero.ok()) << "a depth without a reduction gives an empty picture";
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(zero.at(x, y), 0);
}

TEST_F(ThumbTest, ThePaletteHoldsTheCubeTheGraysAndTheSystemColours) {
  const RGBQUAD* palette = ThumbPalette();
  std::set<uint32_t> seen;
  // Packing each colour into one number lets the set answer whether a colour is present, whatever
  // its index.
  for (int i = 0; i < 256; ++i) seen.insert(palette[i].rgbRed << 16 | palette[i].rgbGreen << 8 | palette[i].rgbBlue);
  EXPECT_EQ(seen.size(), 256u) << "all entries differ";
  auto has = [&](int r, int g, int b) { return seen.count(uint32_t(r << 16 | g << 8 | b)) != 0; };
  // The cube has six levels per component, 51 apart from 0 to 255. Four of its 216 colours must be
  // absent, so the comparison works both ways: adding one of them to the palette fails the test
  // just as losing one of the other 212 does.
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b) {
        bool lacking = (r == 1 && g == 5 && b == 0) || (r == 0 && g == 5 && b == 1) || (r == 1 && g == 0 && b == 5) ||
                       (r == 0 && g == 1 && b == 5);
        EXPECT_EQ(has(r * 51, g * 51, b * 51), !lacking) << r << g << b;
      }
  for (int v : {4, 34, 66, 128, 129, 192, 193, 221, 248}) EXPECT_TRUE(has(v, v, v)) << v;
  EXPECT_TRUE(has(129, 0, 129));
  EXPECT_TRUE(has(255, 251, 240));
  auto rgb = [&](int i) { return palette[i].rgbRed << 16 | palette[i].rgbGreen << 8 | palette[i].rgbBlue; };
  EXPECT_EQ(rgb(0), 0x000000);
  EXPECT_EQ(rgb(255), 0xFFFFFF);
  // These are the twenty static colours Windows keeps at the two ends of a 256-colour palette.
  // Unlike the cube and the grays they are checked by position: ten from index 0 and ten from
  // index 246.
  const int low[10] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0, 0xC0DCC0, 0xA6CAF0};
  const int high[10] = {0xFFFBF0, 0xA0A0A4, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(rgb(i), low[i]) << i;
    EXPECT_EQ(rgb(246 + i), high[i]) << 246 + i;
  }
}

// 24-bit colours are dithered to the cube: pure colours stay pure, and a dark
// gray between two levels becomes a pattern of both.
TEST_F(ThumbTest, TrueColourIsDitheredToTheCube) {
  struct Case {
    int r, g, b;
    int low[3], high[3];  // the two colours a pixel may become
  } cases[] = {
      {255, 255, 255, {255, 255, 255}, {255, 255, 255}},
      {255, 0, 0, {255, 0, 0}, {255, 0, 0}},
      {25, 25, 25, {0, 0, 0}, {51, 51, 51}},
      {40, 255, 0, {0, 255, 0}, {0, 255, 0}},  // (51, 255, 0) is not in the palette
      {0, 30, 255, {0, 0, 255}, {0, 0, 255}},   // nor is (0, 51, 255)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b));
    // Fill takes a plain function pointer, so the lambda cannot capture anything. Static variables
    // can be used in it without a capture, and they are set anew for each case.
    static int r, g, b;
    r = c.r, g = c.g, b = c.b;
    // Below 80 pixels the step is 1, so thumbnail pixel (x, y) comes from picture pixel (x, y),
    // and the 40 x 24 area holds whole repeats of the 8 x 8 pattern. The row is 120 bytes, so no
    // padding disturbs the i % 3 below.
    Memory picture(40, 24, 24);
    picture.Fill([](int i, int) { return i % 3 == 0 ? b : i % 3 == 1 ? g : r; });
    Thumb thumb(picture.desc, picture.block, kThumbPhoto);
    ASSERT_TRUE(thumb.ok());
    // A component is raised to the next level when its remainder over the lower one exceeds the
    // threshold. 255 is 5 * 51 with remainder 0, which does not exceed even threshold 0, so pure
    // colours have equal low and high entries.
    int low = thumb.Entry(c.low[0], c.low[1], c.low[2]), high = thumb.Entry(c.high[0], c.high[1], c.high[2]);
    ASSERT_GE(low, 0);
    ASSERT_GE(high, 0);
    std::set<int> used;
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 40; ++x) {
        int v = thumb.at(x, y);
        ASSERT_TRUE(v == low || v == high) << x << "," << y << ": " << v;
        used.insert(v);
      }
    // Where two colours are possible both must appear; without this a picture rounded to one level
    // would pass the loop above.
    EXPECT_EQ(used.size(), low == high ? 1u : 2u);
    // Only the gray case has two outcomes, so it alone can show where in the pattern each
    // threshold lies.
    if (c.r == 25) {
      // 25 is above the threshold 0 at (0, 0) and below 38 at (0, 1); the
      // 8 x 8 pattern repeats.
      EXPECT_EQ(thumb.at(0, 0), high);
      EXPECT_EQ(thumb.at(0, 1), low);
      EXPECT_EQ(thumb.at(8, 16), high);
      EXPECT_EQ(thumb.at(8, 17), low);
      EXPECT_EQ(thumb.at(1, 1), high);  // threshold 12
      EXPECT_EQ(thumb.at(1, 0), low);   // threshold 25 is not exceeded
    }
  }
}

TEST_F(ThumbTest, PalettePicturesKeepTheirColoursAndLineArtBecomesGray) {
  // 8 bits: the picture's own palette, indices sampled every step.
  {
    Memory picture(160, 100, 8);  // step 2
    picture.Fill([](int x, int y) { return (x + 7 * y) & 255; });
    PALETTEENTRY entries[256];
    // The three components differ for the indices tested, so swapped ones would show: entry 17 is
    // red 17, green 238, blue 5. That matters because a PALETTEENTRY starts with red and an
    // RGBQUAD with blue.
    for (int i = 0; i < 256; ++i) entries[i] = {BYTE(i), BYTE(255 - i), BYTE(i / 3), 0};
    // Memory deletes this palette in its destructor.
    picture.desc.palette = CreatePalette256(entries);
    Thumb thumb(picture.desc, picture.block, kThumbPhoto);
    ASSERT_TRUE(thumb.ok());
    EXPECT_EQ(thumb.width(), 80);
    EXPECT_EQ(thumb.height(), 50);
    for (int i : {0, 17, 255}) {
      RGBQUAD q = thumb.colour(i);
      EXPECT_EQ(q.rgbRed, i);
      EXPECT_EQ(q.rgbGreen, 255 - i);
      EXPECT_EQ(q.rgbBlue, i / 3);
      EXPECT_EQ(q.rgbReserved, 0);
    }
    // Both source coordinates are twice the thumbnail's. At (79, 49) the index is 158 + 7 * 98 =
    // 844, which is 76 after the mask.
    for (int y : {0, 1, 49})
      for (int x : {0, 1, 79}) EXPECT_EQ(thumb.at(x, y), (2 * x + 7 * 2 * y) & 255) << x << "," << y;
  }
  // 1 bit, lightly reduced: the sampled bit is black or white.
  {
    Memory picture(240, 16, 1);  // step 3
    picture.Fill([](int i, int) { return i % 2 ? 0x0F : 0xF0; });
    Thumb thumb(picture.desc, picture.block, kThumbPhoto);
    ASSERT_TRUE(thumb.ok());
    ASSERT_EQ(thumb.width(), 80);
    for (int x = 0; x < 80; ++x) {
      // The bit is looked up as the reduction must find it, highest bit leftmost. For x = 3 the
      // source column is 9: byte 1 is 0x0F, and its second bit from the left is 0, so the pixel is
      // black.
      int sx = 3 * x;
      int bit = ((sx / 8) % 2 ? 0x0F : 0xF0) >> (7 - sx % 8) & 1;
      ASSERT_EQ(thumb.at(x, 2), bit ? 255 : 0) << x;
    }
  }
  // 1 bit, heavily reduced: the set bits of the sampled byte give a gray, from
  // the second sampled row on the mean over four rows.
  {
    Memory picture(800, 40, 1);  // step 10
    // The top ten rows alternate 4 and 8 set bits by byte. Below them whole rows alternate between
    // full and blank, so a mean over several rows differs from the value of a single row.
    picture.Fill([](int i, int y) { return y < 10 ? (i % 2 ? 0xFF : 0x0F) : (y % 2 ? 0x00 : 0xFF); });
    Thumb thumb(picture.desc, picture.block, kThumbPhoto);
    ASSERT_TRUE(thumb.ok());
    ASSERT_EQ(thumb.width(), 80);
    ASSERT_EQ(thumb.height(), 4);
    // Four set bits of eight give gray 128 and eight give white. The indices are looked up in the
    // thumbnail's own colour table, so the test does not depend on where the grays stand.
    int gray128 = thumb.Entry(128, 128, 128), white = thumb.Entry(255, 255, 255);
    // Row 0: byte c * 10 / 8; even bytes hold 4 bits, odd bytes 8.
    for (int c = 0; c < 80; ++c) ASSERT_EQ(thumb.at(c, 0), (c * 10 / 8) % 2 ? white : gray128) << c;
    // Row 2 (source row 20): rows 20, 15, 18 and 14 hold 8, 0, 8 and 8 bits,
    // a mean of 6.
    for (int c = 0; c < 80; ++c) ASSERT_EQ(thumb.at(c, 2), thumb.Entry(193, 193, 193)) << c;
    // Row 1 (source row 10 is not past the step): its own byte only.
    EXPECT_EQ(thumb.at(0, 1), white);
  }
  // 4 bits without a palette: the standard sixteen colours.
  {
    Memory picture(32, 2, 4);
    // Each byte holds two pixels, the left one in the high half: byte 0 is 0x01 and byte 7 is
    // 0xEF. The first 16 pixels thus run through the indices 0 to 15; those after them are not
    // looked at.
    picture.Fill([](int i, int) { return (2 * i) << 4 | (2 * i + 1); });
    Thumb thumb(picture.desc, picture.block, kThumbPhoto);
    ASSERT_TRUE(thumb.ok());
    const int standard[16] = {0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0x808080,
                              0xC0C0C0, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};
    for (int x = 0; x < 16; ++x) {
      // The pixel is resolved through the thumbnail's colour table, so the test fixes the colour
      // that appears and not the index that carries it.
      RGBQUAD q = thumb.colour(thumb.at(x, 0));
      EXPECT_EQ(q.rgbRed << 16 | q.rgbGreen << 8 | q.rgbBlue, standard[x]) << x;
    }
  }
}

TEST_F(ThumbTest, KindZeroTurnsTopFirstRowsIntoFileOrder) {
  Memory picture(10, 6, 8);
  picture.Fill([](int x, int y) { return y * 10 + x; });  // stored row y holds y * 10 + x
  Thumb asStored(picture.desc, picture.block, kThumbPhoto);
  // The card kind reverses the row order: stored row 0, with the values 0 to 9, ends up as row 5,
  // while the photo kind leaves it at row 0.
  Thumb reversed(picture.desc, picture.block, kThumbCard);
  ASSERT_TRUE(asStored.ok() && reversed.ok());
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 10; ++x) {
      EXPECT_EQ(asStored.at(x, y), y * 10 + x);
      EXPECT_EQ(reversed.at(x, 5 - y), y * 10 + x);
    }
  // Row padding stays zero.
  Memory odd(5, 2, 8);
  // Fill also writes 9 into the three padding bytes of each source row, so zeros in the thumbnail
  // show that padding is not copied along with the pixels.
  odd.Fill([](int, int) { return 9; });
  Thumb padded(odd.desc, odd.block, kThumbPhoto);
  ASSERT_TRUE(padded.ok());
  for (int y = 0; y < 2; ++y)
    for (int x = 5; x < 8; ++x) EXPECT_EQ(padded.bytes[1078 + y * 8 + x], 0);
}

// Index file bytes: header with the stated count, then the entries as given.
std::string IndexHeader(uint32_t count) {
  // Eight bytes: two letters, two zeros and the count as 32 bits with the low byte first.
  std::string out = "TH";
  out.append(2, '\0');
  Put32(&out, count);
  return out;
}
std::string Entry(const std::string& source, const std::string& thumb) {
  // An entry is 1 + 256 + 256 bytes: a leading zero byte, the source name at 1 and the thumbnail
  // name at 257, the rest zero. A name of 256 characters or more fills its field and leaves no
  // terminator, which the damaged files below make use of.
  std::string e(513, '\0');
  std::memcpy(&e[1], source.data(), std::min<size_t>(source.size(), 256));
  std::memcpy(&e[257], thumb.data(), std::min<size_t>(thumb.size(), 256));
  return e;
}

TEST_F(ThumbTest, TheIndexFindsWhatWasAddedWhateverTheCaseAndKeepsItAcrossRuns) {
  std::string folder = Folder("index");
  LoadThumbIndex(folder.c_str());
  EXPECT_EQ(ThumbIndexCount(), 0);
  EXPECT_EQ(Found("c:\\photos\\a.bmp"), "");
  // Grows past its first capacity of 20.
  for (int i = 0; i < 25; ++i) {
    std::string source = "c:\\photos\\p" + std::to_string(i) + ".bmp";
    std::string thumb = folder + "~P00000" + std::to_string(i % 10) + ".THM";
    // The result is the new entry's position. Thumbnail names repeat after ten entries here, since
    // the index accepts one name for several sources; p24 gets the name ending in 4.
    ASSERT_EQ(AddThumbEntry(source.c_str(), thumb.c_str()), i);
  }
  EXPECT_EQ(Found("C:\\PHOTOS\\P3.BMP"), folder + "~P000003.THM");
  EXPECT_EQ(Found("c:\\photos\\p24.bmp"), folder + "~P000004.THM");
  // Names must match in full: the beginning of a stored name is not enough.
  EXPECT_EQ(Found("c:\\photos\\p3.bm"), "");
  // A second entry for a source is never looked at: the first one answers.
  ASSERT_EQ(AddThumbEntry("c:\\photos\\p3.bmp", (folder + "~PFFFFFF.THM").c_str()), 25);
  EXPECT_EQ(Found("c:\\photos\\p3.bmp"), folder + "~P000003.THM");
  // A source name that would have to be cut gets no entry.
  std::string tooLong = "c:\\" + std::string(260, 'x');
  // The name has 263 characters and its field has room for 255 and a terminator. A refusal gives
  // -1 and leaves the count alone, so the file below holds 26 entries.
  EXPECT_EQ(AddThumbEntry(tooLong.c_str(), (folder + "~P111111.THM").c_str()), -1);
  EXPECT_EQ(AddThumbEntry("", (folder + "~P111111.THM").c_str()), -1);
  SaveThumbIndex();
  // The index is first written under this temporary name, which must be gone after a successful
  // save.
  EXPECT_FALSE(testkit::FileExists(folder + "THUMBTAB.LIB.$$$"));
  std::string file = testkit::ReadFile(folder + "THUMBTAB.LIB");
  ASSERT_EQ(file.size(), 8u + 26 * 513);
  EXPECT_EQ(file.substr(0, 8), IndexHeader(26));
  // Entry 3 starts at 8 + 3 * 513 = 1547. All 513 bytes are compared, so the unused ends of both
  // names must be zero as well.
  EXPECT_EQ(file.substr(8 + 3 * 513, 513), Entry("c:\\photos\\p3.bmp", folder + "~P000003.THM"));

  // Next run: three entries read back, a fourth added, four written.
  std::string three = IndexHeader(3);
  for (int i = 0; i < 3; ++i) three += Entry("d:\\t" + std::to_string(i) + ".glt", folder + "~P00000" + std::to_string(i) + ".THM");
  testkit::WriteFile(folder + "THUMBTAB.LIB", three);
  LoadThumbIndex(folder.c_str());
  ASSERT_EQ(ThumbIndexCount(), 3);
  EXPECT_EQ(Found("D:\\T2.GLT"), folder + "~P000002.THM");
  EXPECT_EQ(AddThumbEntry("d:\\t3.glt", (folder + "~P000003.THM").c_str()), 3);
  SaveThumbIndex();
  file = testkit::ReadFile(folder + "THUMBTAB.LIB");
  // Byte 4 is the low byte of the count. Apart from it the three entries read must come back byte
  // for byte, with the new one behind them.
  EXPECT_EQ(file, three.replace(4, 1, "\x04") + Entry("d:\\t3.glt", folder + "~P000003.THM"));
  // Saving again without a loaded index leaves the file alone.
  SaveThumbIndex();
  EXPECT_EQ(testkit::ReadFile(folder + "THUMBTAB.LIB").size(), 8u + 4 * 513);
}

// A relative "ThumbPath" is found from the program folder, like every folder
// setting, whatever folder the program was started from.
TEST_F(ThumbTest, TheThumbnailFolderIsFoundFromTheProgramFolder) {
  // The outer folder has to be made before the one inside it.
  const std::string program = Folder("program");
  const std::string thumbs = Folder("program\\Thumbs");
  const std::string elsewhere = Folder("elsewhere");
  std::string index = IndexHeader(1) + Entry("c:\\cards\\a.ctp", thumbs + "~P000001.THM");
  testkit::WriteFile(thumbs + "THUMBTAB.LIB", index);
  // These are settings of the whole process, put back at the end for the tests that follow.
  char savedSettings[MAX_PATH], savedProgram[MAX_PATH], savedFolder[MAX_PATH];
  lstrcpyA(savedSettings, SettingsFile);
  lstrcpyA(savedProgram, ProgramFolder);
  GetCurrentDirectoryA(sizeof savedFolder, savedFolder);
  lstrcpyA(SettingsFile, (program + "Glenvo.INI").c_str());
  lstrcpyA(ProgramFolder, program.c_str());
  WritePrivateProfileStringA("CardInfo", "ThumbPath", "Thumbs\\", SettingsFile);
  // The current folder is now one without a Thumbs folder, so a relative path resolved from there
  // would find no index and the count below would be 0.
  SetCurrentDirectoryA(elsewhere.c_str());

  // Reads the settings and loads the index of the folder they name, so no separate LoadThumbIndex
  // is needed.
  InitResources(GetModuleHandleA(nullptr));
  EXPECT_EQ(ThumbIndexCount(), 1);
  EXPECT_EQ(Found("C:\\CARDS\\A.CTP"), thumbs + "~P000001.THM");
  ASSERT_EQ(AddThumbEntry("c:\\cards\\b.ctp", (thumbs + "~P000002.THM").c_str()), 1);
  SaveThumbIndex();
  EXPECT_EQ(testkit::ReadFile(thumbs + "THUMBTAB.LIB").size(), 8u + 2 * 513);
  EXPECT_FALSE(testkit::FileExists(elsewhere + "Thumbs\\THUMBTAB.LIB"));
  EXPECT_FALSE(testkit::FileExists(elsewhere + "THUMBTAB.LIB"));

  SetCurrentDirectoryA(savedFolder);
  lstrcpyA(SettingsFile, savedSettings);
  lstrcpyA(ProgramFolder, savedProgram);
}

TEST_F(ThumbTest, DamagedIndexFilesLoseOnlyTheirBadEntries) {
  std::string folder = Folder("damaged");
  std::string a = Entry("c:\\a.bmp", folder + "~PAAAAAA.THM");
  std::string b = Entry("c:\\b.bmp", folder + "~PBBBBBB.THM");
  // 256 characters fill the name field to its last byte, so reading it as a string would run on
  // into the thumbnail name. Such an entry has to be dropped whole.
  std::string unterminatedSource = Entry(std::string(256, 's'), folder + "~P000001.THM");
  std::string unterminatedThumb = Entry("c:\\u.bmp", folder + std::string(256, 't'));
  // Entries lie at fixed distances, so a bad one is dropped without losing those behind it. The
  // count is read as its low 16 bits, so 0x00010001 means 1, and the file's length limits it too:
  // an entry of 300 bytes is not taken. A thumbnail must be a .THM directly in the index's folder,
  // compared without regard to case, because a refresh rewrites the file an entry names.
  struct Case {
    const char* name;
    std::string bytes;  // empty: no file
    std::vector<const char*> found;  // sources still found
    int count;
  } cases[] = {
      {"missing", "", {}, 0},
      {"shorter than its header", "T", {}, 0},
      {"header only", IndexHeader(0), {}, 0},
      {"count beyond the entries", IndexHeader(5) + a + b, {"c:\\a.bmp", "c:\\b.bmp"}, 2},
      {"last entry cut short", IndexHeader(2) + a + b.substr(0, 300), {"c:\\a.bmp"}, 1},
      {"count in the high bits", IndexHeader(0x00010001) + a + b, {"c:\\a.bmp"}, 1},
      {"huge count", IndexHeader(0xFFFFFFFF) + a, {"c:\\a.bmp"}, 1},
      {"unterminated source", IndexHeader(3) + a + unterminatedSource + b, {"c:\\a.bmp", "c:\\b.bmp"}, 2},
      {"unterminated thumbnail", IndexHeader(2) + unterminatedThumb + b, {"c:\\b.bmp"}, 1},
      {"empty source", IndexHeader(2) + Entry("", folder + "~P000001.THM") + b, {"c:\\b.bmp"}, 1},
      {"thumbnail elsewhere", IndexHeader(2) + Entry("c:\\x.bmp", "C:\\windows\\win.ini") + a, {"c:\\a.bmp"}, 1},
      {"thumbnail above the folder", IndexHeader(2) + Entry("c:\\x.bmp", folder + "..\\~P000001.THM") + a,
       {"c:\\a.bmp"}, 1},
      {"thumbnail in a subfolder", IndexHeader(2) + Entry("c:\\x.bmp", folder + "sub\\~P000001.THM") + a,
       {"c:\\a.bmp"}, 1},
      {"thumbnail with another drive", IndexHeader(2) + Entry("c:\\x.bmp", folder + "D:x.THM") + a, {"c:\\a.bmp"}, 1},
      {"thumbnail not a .THM", IndexHeader(2) + Entry("c:\\x.bmp", folder + "~P000001.EXE") + a, {"c:\\a.bmp"}, 1},
      {"thumbnail of the folder itself", IndexHeader(2) + Entry("c:\\x.bmp", folder) + a, {"c:\\a.bmp"}, 1},
      {"folder in other case", IndexHeader(1) + Entry("c:\\x.bmp", testkit::JoinPath(testkit::TestOut(), "DAMAGED\\~P1.thm")),
       {"c:\\x.bmp"}, 1},
      {"garbage signature kept", "XY\x07\x07" + IndexHeader(1).substr(4) + a, {"c:\\a.bmp"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears what the case before wrote back, so that "missing" really starts without a file.
    DeleteFileA((folder + "THUMBTAB.LIB").c_str());
    if (!c.bytes.empty()) testkit::WriteFile(folder + "THUMBTAB.LIB", c.bytes);
    LoadThumbIndex(folder.c_str());
    EXPECT_EQ(ThumbIndexCount(), c.count);
    for (const char* source : c.found) EXPECT_NE(Found(source), "") << source;
    // c:\x.bmp is the source of the entries with a questionable thumbnail name, so it may be found
    // exactly when the case lists it.
    EXPECT_EQ(Found("c:\\x.bmp") != "", std::find_if(c.found.begin(), c.found.end(), [](const char* s) {
                                              return std::string(s) == "c:\\x.bmp";
                                            }) != c.found.end());
    EXPECT_EQ(Found("c:\\u.bmp"), "");
    // What is written back is what was kept, and reads back the same.
    SaveThumbIndex();
    std::string written = testkit::ReadFile(folder + "THUMBTAB.LIB");
    // With nothing kept a header of 8 bytes is still written, even where no file existed before.
    // The header is made new too: the odd signature of the last case is read past but comes back
    // as the usual one.
    ASSERT_EQ(written.size(), 8u + 513u * c.count);
    EXPECT_EQ(written.substr(0, 8), IndexHeader(c.count));
  }
}

// The 16-bit counters hold 65,520 entries: an index close to that grows up to
// it and then takes no more, and reads back whole.
TEST_F(ThumbTest, AFullIndexTakesNoMoreEntriesAndKeepsThoseItHas) {
  std::string folder = Folder("full");
  testkit::WriteFile(folder + "THUMBTAB.LIB", ThumbIndexFileOf(folder, 65499));
  LoadThumbIndex(folder.c_str());
  ASSERT_EQ(ThumbIndexCount(), 65499);
  char thumb[256];
  // Entries 65499 to 65519 are the 21 that still fit; the next one would have position 65520 and
  // is refused.
  for (int i = 0; i < 21; ++i) {
    std::string source = "c:\\browsed\\b" + std::to_string(i) + ".bmp";
    std::snprintf(thumb, sizeof thumb, "%s~PB%.5X.THM", folder.c_str(), i);
    ASSERT_EQ(AddThumbEntry(source.c_str(), thumb), 65499 + i);
  }
  EXPECT_EQ(AddThumbEntry("c:\\browsed\\one more.bmp", (folder + "~P111111.THM").c_str()), -1);
  EXPECT_EQ(ThumbIndexCount(), 65520);
  std::snprintf(thumb, sizeof thumb, "%s~P%.6X.THM", folder.c_str(), 0);
  EXPECT_EQ(Found("c:\\photos\\p0.bmp"), thumb);
  // This name stays in the buffer and is compared again after the index has been read back.
  std::snprintf(thumb, sizeof thumb, "%s~PB%.5X.THM", folder.c_str(), 20);
  EXPECT_EQ(Found("c:\\browsed\\b20.bmp"), thumb);
  EXPECT_EQ(Found("c:\\browsed\\one more.bmp"), "");
  SaveThumbIndex();
  std::string file = testkit::ReadFile(folder + "THUMBTAB.LIB");
  // The unsigned factor keeps the product from depending on the int type: 65520 * 513 + 8 is
  // 33,611,768 bytes.
  ASSERT_EQ(file.size(), 8u + 65520u * 513);
  EXPECT_EQ(file.substr(0, 8), IndexHeader(65520));

  // Read back full, it stays full.
  LoadThumbIndex(folder.c_str());
  EXPECT_EQ(ThumbIndexCount(), 65520);
  EXPECT_EQ(Found("c:\\browsed\\b20.bmp"), thumb);
  EXPECT_EQ(AddThumbEntry("c:\\browsed\\one more.bmp", (folder + "~P111111.THM").c_str()), -1);
}

TEST_F(ThumbTest, AnIndexThatCannotBeWrittenLeavesTheOldOne) {
  std::string folder = Folder("locked");
  std::string old = IndexHeader(1) + Entry("c:\\a.bmp", folder + "~PAAAAAA.THM");
  testkit::WriteFile(folder + "THUMBTAB.LIB", old);
  CreateDirectoryA((folder + "THUMBTAB.LIB.$$$").c_str(), nullptr);  // the temporary file cannot be made
  LoadThumbIndex(folder.c_str());
  AddThumbEntry("c:\\b.bmp", (folder + "~PBBBBBB.THM").c_str());
  SaveThumbIndex();
  EXPECT_EQ(testkit::ReadFile(folder + "THUMBTAB.LIB"), old);
  // Saving releases the index even when the write fails, so the entry added above is lost and the
  // old file remains the only record.
  EXPECT_EQ(ThumbIndexCount(), 0);
  // A folder that does not exist: nothing is written, nothing fails loudly.
  LoadThumbIndex((folder + "no\\such\\").c_str());
  AddThumbEntry("c:\\b.bmp", (folder + "no\\such\\~PBBBBBB.THM").c_str());
  SaveThumbIndex();
  EXPECT_FALSE(testkit::FileExists(folder + "no"));
}

bool IsThumbName(const std::string& path, const std::string& folder, char letter) {
  // A name is twelve characters after the folder: the tilde, the kind's letter, six digits and
  // ".THM". The folder is compared with case, so it must be spelled as it was loaded.
  if (path.size() != folder.size() + 12 || path.compare(0, folder.size(), folder) != 0) return false;
  std::string name = path.substr(folder.size());
  if (name[0] != '~' || name[1] != letter || name.substr(8) != ".THM") return false;
  // The search starts at the first digit, and the first character that is no capital hexadecimal
  // digit must be the dot at 8, which makes exactly six of them.
  return name.find_first_not_of("0123456789ABCDEF", 2) == 8;
}

// Made once, found again, kept when stale until the list asks for a refresh,
// and found again in the next run. check_thumbs.py reads what is left in
// "cycle" and recomputes every thumbnail from its source.
TEST_F(ThumbTest, ThumbnailsAreMadeOnceAndFoundAgain) {
  std::string sources = Folder("sources");
  std::string cache = Folder("cycle");
  struct Source {
    const char* name;
    int width, height, bits;
    int (*pixel)(int, int);
    int kind;
  } list[] = {{"photo24.bmp", 500, 352, 24, Gradient24, kThumbPhoto}, {"photo8.bmp", 120, 90, 8, Index8, kThumbPhoto},
              {"line1.bmp", 200, 50, 1, Stripes1, kThumbPhoto},       {"frame.bmp", 81, 10, 24, Gradient24, kThumbFrame},
              {"stamp.bmp", 64, 64, 24, Other24, kThumbStamp}};
  LoadThumbIndex(cache.c_str());
  std::vector<std::string> made;
  for (const Source& s : list) {
    SCOPED_TRACE(s.name);
    std::string path = sources + s.name;
    ASSERT_TRUE(testkit::WriteFile(path, MakeBmp(s.width, s.height, s.bits, 3780, s.pixel)));
    char thumb[256] = {};
    ASSERT_EQ(ThumbnailForImageFile(path.c_str(), s.kind, FALSE, thumb), 1);
    // The string is indexed by the kind: 0 gives C, 1 P, 2 F and 3 S. A new or renumbered kind
    // needs its letter here and in the test of new names.
    EXPECT_TRUE(IsThumbName(thumb, cache, "CPFS"[s.kind])) << thumb;
    EXPECT_TRUE(testkit::FileExists(thumb));
    EXPECT_FALSE(testkit::FileExists(std::string(thumb) + ".$$$"));
    for (const std::string& other : made) EXPECT_NE(other, thumb);
    made.push_back(thumb);
  }
  EXPECT_EQ(ThumbIndexCount(), 5);
  EXPECT_EQ(testkit::ReadFile(made[0]).size(), 4678u);  // 71 x 50 in rows of 72

  // Asked again: the same file, not made again.
  std::string first = testkit::ReadFile(made[0]);
  char again[256] = {};
  // The path differs from the first call in case alone, so it must hit the same entry and add
  // none.
  ASSERT_EQ(ThumbnailForImageFile((sources + "PHOTO24.BMP").c_str(), kThumbPhoto, FALSE, again), 1);
  EXPECT_EQ(again, made[0]);
  EXPECT_EQ(ThumbIndexCount(), 5);

  // The source changes: its thumbnail is shown as it is, whatever its age,
  // until the list's first showing rewrites it in place.
  ASSERT_TRUE(testkit::WriteFile(sources + "photo24.bmp", MakeBmp(500, 352, 24, 3780, Other24)));
  // FALSE asks for whatever the index has, with no look at the source's age; TRUE makes the
  // thumbnail again under the same name and adds no entry.
  ASSERT_EQ(ThumbnailForImageFile((sources + "photo24.bmp").c_str(), kThumbPhoto, FALSE, again), 1);
  EXPECT_EQ(again, made[0]);
  EXPECT_EQ(testkit::ReadFile(made[0]), first);
  ASSERT_EQ(ThumbnailForImageFile((sources + "photo24.bmp").c_str(), kThumbPhoto, TRUE, again), 1);
  EXPECT_EQ(again, made[0]);
  EXPECT_EQ(ThumbIndexCount(), 5);
  std::string refreshed = testkit::ReadFile(made[0]);
  // The new source has the same dimensions, so the length stays and the change must be in the
  // pixels.
  EXPECT_EQ(refreshed.size(), first.size());
  EXPECT_NE(refreshed, first);
  EXPECT_FALSE(testkit::FileExists(made[0] + ".$$$"));

  // A thumbnail deleted behind the index's back stays named by its entry.
  std::string gone = made[4];
  DeleteFileA(gone.c_str());
  // A result of 1 means that the entry was found, not that the file exists, so a caller has to
  // cope with a thumbnail that cannot be opened.
  ASSERT_EQ(ThumbnailForImageFile((sources + "stamp.bmp").c_str(), kThumbStamp, FALSE, again), 1);
  EXPECT_EQ(again, gone);
  EXPECT_FALSE(testkit::FileExists(gone));
  // ... and comes back with a refresh.
  ASSERT_EQ(ThumbnailForImageFile((sources + "stamp.bmp").c_str(), kThumbStamp, TRUE, again), 1);
  EXPECT_TRUE(testkit::FileExists(gone));

  // The next run finds them all.
  SaveThumbIndex();
  LoadThumbIndex(cache.c_str());
  EXPECT_EQ(ThumbIndexCount(), 5);
  for (size_t i = 0; i < made.size(); ++i) EXPECT_EQ(Found(sources + list[i].name), made[i]);

  // A source that cannot be read gives no thumbnail and no entry.
  {
    testkit::DialogWatcher watcher;
    char none[256] = {};
    // The entry is added only for a thumbnail that was made; otherwise the failed source would
    // answer from the index next time.
    EXPECT_EQ(ThumbnailForImageFile((sources + "missing.bmp").c_str(), kThumbPhoto, FALSE, none), 0);
    EXPECT_EQ(ThumbIndexCount(), 5);
  }
  // Leaves the index on disk beside its thumbnails for the script, and closed, so the save in
  // TearDown has nothing to write.
  SaveThumbIndex();
}

TEST_F(ThumbTest, InPlaceRewritesStayInTheThumbnailFolder) {
  std::string cache = Folder("inplace");
  LoadThumbIndex(cache.c_str());
  Memory picture(20, 20, 24);
  // This file lies one level above the cache, so the path with "..\" below names the same file by
  // another route.
  std::string outside = testkit::JoinPath(testkit::TestOut(), "outside.THM");
  testkit::WriteFile(outside, "not a thumbnail");
  struct Case {
    std::string path;
    int result;
  } cases[] = {{"", 0},
               {outside, 0},
               {cache + "..\\outside.THM", 0},
               {cache + "~P123456.BMP", 0},
               {cache + "~P123456.THM", 1}};
  for (Case& c : cases) {
    SCOPED_TRACE(c.path);
    char path[256] = {};
    lstrcpynA(path, c.path.c_str(), sizeof path);
    // For this kind the path is input and names the file to write; for the other kinds it receives
    // the new name.
    EXPECT_EQ(SaveThumbnail(&picture.desc, picture.block, path, kThumbInPlace), c.result);
    if (c.result) {
      // The file did not exist before, so an in-place rewrite may also create it. The step is 1,
      // giving 20 rows of 20 bytes behind the 1078 bytes of headers and colours.
      EXPECT_EQ(testkit::ReadFile(c.path).size(), 20u * 20 + 1078);
    }
  }
  EXPECT_EQ(testkit::ReadFile(outside), "not a thumbnail");
  EXPECT_FALSE(testkit::FileExists(cache + "~P123456.BMP"));
  char path[256] = {};
  EXPECT_EQ(SaveThumbnail(&picture.desc, picture.block, path, 4), 0) << "no such kind";
  EXPECT_EQ(SaveThumbnail(&picture.desc, picture.block, path, kThumbCard), 1);
  EXPECT_TRUE(IsThumbName(path, cache, 'C')) << path;
}

TEST_F(ThumbTest, NewNamesAreFreeAndFollowTheirPatterns) {
  std::string cache = Folder("names");
  std::string photos = Folder("photos");
  LoadThumbIndex(cache.c_str());
  lstrcpyA(Settings.photoPath, photos.c_str());
  std::set<std::string> names;
  for (int kind = 0; kind < 4; ++kind) {
    for (int i = 0; i < 5; ++i) {
      char name[256] = {};
      ASSERT_EQ(MakeThumbName(name, kind), 1);
      EXPECT_TRUE(IsThumbName(name, cache, "CPFS"[kind])) << name;
      // Taken names are skipped.
      EXPECT_TRUE(names.insert(name).second) << name;
      // An empty file is enough to occupy the name, so the following calls for this kind must come
      // up with another.
      testkit::WriteFile(name, "");
      // The number is read after the tilde and the letter. It stays within 15 bits, so the first
      // two of its six digits are 0.
      EXPECT_LE(std::stoi(std::string(name).substr(cache.size() + 2, 6), nullptr, 16), 0x7FFF);
    }
  }
  char name[256] = {};
  EXPECT_EQ(MakeThumbName(name, 7), 0);
  struct Case {
    int bits;
    const char* extension;  // nullptr: refused
  } cases[] = {{1, ".TIF"}, {8, ".BMP"}, {24, ".JPG"}, {4, nullptr}, {32, nullptr}, {0, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bits);
    // A depth with no file type must be turned down at once and not after a search for a free
    // name. The unsigned difference stays right if the tick counter wraps in between.
    DWORD start = GetTickCount();
    char temp[256] = {};
    EXPECT_EQ(MakeTempImageName(temp, c.bits), c.extension ? 1 : 0);
    EXPECT_LT(GetTickCount() - start, 1000u);
    if (!c.extension) continue;
    std::string made = temp;
    ASSERT_EQ(made.size(), photos.size() + 12);
    EXPECT_EQ(made.substr(0, photos.size() + 2), photos + "~S");
    // The extension follows "~S" and six more characters, so the whole name has 2 + 6 + 4 = 12.
    EXPECT_EQ(made.substr(photos.size() + 8), c.extension);
  }
  // A folder too long for any name fails at once.
  LoadThumbIndex(("C:\\" + std::string(245, 'f') + "\\").c_str());
  // The folder takes 3 + 245 + 1 = 249 characters, and twelve more make 261, too long for the
  // 256-byte name buffer. No other number could help, so the call must give up instead of trying
  // on.
  EXPECT_EQ(MakeThumbName(name, 1), 0);
}

}  // namespace
