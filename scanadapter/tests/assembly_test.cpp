// Strips of a memory transfer into one packed DIB: pictures delivered in strips of
// every kind the scanning library sends, compared byte for byte with the DIB built
// here from the same pixels, and strips that lie about their sizes.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "assembly.h"
#include "fake_library.h"

namespace {

using tqtwain::ImageAssembly;
using tqtwain_test::FakeLibrary;

// A picture as a source sends it: rows top first, (width x bits + 7) / 8 bytes
// each; planar pictures send three such passes of one byte per pixel.
struct Picture {
  long width = 8, height = 6;
  short bitsPerPixel = 8;
  // One bit per pixel type, 1 shifted left by the type as in ApplyScanSettings. The tests use 1
  // for black and white, 2 for grey, 4 for RGB, 8 for palette and 32 for CMYK.
  WORD pixelTypeFlag = 2;
  bool planar = false;
  short dpi = 100;

  // A planar pass carries one byte per pixel although bitsPerPixel says 24, hence the 8. 17 pixels
  // of 1 bit give (17 + 7) / 8 = 3 bytes, 5 chunky RGB pixels give 15.
  size_t SourceRowBytes() const { return (static_cast<size_t>(width) * (planar ? 8 : bitsPerPixel) + 7) / 8; }
  // The planes lie 50 apart, so swapped planes show up: the first pixel is 1, 51 and 101 in planes
  // 0, 1 and 2. Larger sums wrap to a byte.
  BYTE Sample(long x, long y, int plane) const { return static_cast<BYTE>(x * 7 + y * 13 + plane * 50 + 1); }
  std::vector<BYTE> Row(long y, int plane) const {
    std::vector<BYTE> row(SourceRowBytes());
    // The x given to Sample is a byte index here, so the three bytes of a chunky RGB pixel differ
    // from each other.
    for (size_t i = 0; i < row.size(); ++i) row[i] = Sample(static_cast<long>(i), y, plane);
    // Bits beyond the last pixel of a row are zero, as a source pads them.
    int tail = static_cast<int>((width * (planar ? 8 : bitsPerPixel)) % 8);
    // 17 pixels of 1 bit leave a tail of 1, and 0xff << 7 keeps only the top bit of the last byte.
    // 17 pixels of 4 bits leave 4, and the mask is 0xf0.
    if (tail) row.back() &= static_cast<BYTE>(0xff << (8 - tail));
    return row;
  }
  // Rounded up to whole 32-bit units. Planar pictures count their full 24 bits here, because the
  // DIB holds the merged pixels: 13 pixels are 312 bits, thus 40 bytes, and 5 pixels are 120 bits,
  // thus 16.
  size_t DibRowSize() const { return ((static_cast<size_t>(width) * bitsPerPixel + 31) / 32) * 4; }
  // The pixel rows of the DIB: bottom-up, padded, planes at bytes 2, 1 and 0.
  std::vector<BYTE> DibPixels() const {
    // Filled with zeros so that the padding at the end of each row is expected to be zero too.
    std::vector<BYTE> pixels(DibRowSize() * height, 0);
    for (long y = 0; y < height; ++y) {
      BYTE* target = pixels.data() + DibRowSize() * (height - 1 - y);
      if (planar) {
        for (int plane = 0; plane < 3; ++plane) {
          std::vector<BYTE> row = Row(y, plane);
          for (long x = 0; x < width; ++x) target[x * 3 + 2 - plane] = row[x];
        }
      } else {
        std::vector<BYTE> row = Row(y, 0);
        memcpy(target, row.data(), row.size());
      }
    }
    return pixels;
  }
  // Both layouts report 24 bits per pixel. The planar flag alone tells one pass of three-byte
  // pixels from three passes of single bytes.
  static Picture Rgb(long width, long height, bool planar) {
    Picture picture;
    picture.width = width;
    picture.height = height;
    picture.bitsPerPixel = 24;
    picture.pixelTypeFlag = 4;
    picture.planar = planar;
    return picture;
  }
  ScanImageInfo Info(bool lengthKnown) const {
    ScanImageInfo info = {};
    info.xDpi = info.yDpi = dpi;
    info.imageWidth = width;
    // -1 stands for a length the source does not know in advance. The height of the DIB then has
    // to come from the strips.
    info.imageLength = lengthKnown ? height : -1;
    info.bitsPerPixel = bitsPerPixel;
    info.planar = planar;
    info.pixelTypeFlag = pixelTypeFlag;
    info.mechanismFlag = 4;
    return info;
  }
};

// One strip with its own buffer, which may be larger than its rows.
struct Strip {
  ScanStripInfo info = {};
  // The strip record points at this member, so the pointer is set only after the vector of strips
  // is complete. Moving or copying a Strip would leave it aimed at the old place.
  ScanTransferBuffer buffer = {};
  std::vector<BYTE> bytes;
};

// The strips of `picture`, `rowsPerStrip` rows each, with `pad` bytes of slack
// behind each strip's rows in its buffer.
std::vector<Strip> Strips(const Picture& picture, long rowsPerStrip, bool lengthKnown = true, size_t pad = 16) {
  std::vector<Strip> strips;
  ScanImageInfo image = picture.Info(lengthKnown);
  // The planes follow one another whole, so yOffset starts again at 0 with each of them.
  for (int plane = 0; plane < (picture.planar ? 3 : 1); ++plane) {
    for (long y = 0; y < picture.height; y += rowsPerStrip) {
      // The last strip takes what is left: 9 rows in strips of 4 come as 4, 4 and 1.
      long rows = std::min(rowsPerStrip, picture.height - y);
      Strip strip;
      // Every strip repeats the leading part of the image record, with the same known or unknown
      // length as the start record.
      memcpy(strip.info.image, &image, kScanImageInfoCommon);
      strip.info.bytesPerRow = static_cast<DWORD>(picture.SourceRowBytes());
      strip.info.columns = static_cast<DWORD>(picture.width);
      strip.info.rows = static_cast<DWORD>(rows);
      strip.info.yOffset = static_cast<DWORD>(y);
      for (long r = 0; r < rows; ++r) {
        std::vector<BYTE> row = picture.Row(y + r, plane);
        strip.bytes.insert(strip.bytes.end(), row.begin(), row.end());
      }
      // Taken before the slack is added, so the count covers the rows alone while the buffer is
      // larger.
      strip.info.bytesWritten = static_cast<DWORD>(strip.bytes.size());
      // The 0xee bytes betray an assembly that copies the buffer's full size instead of the rows
      // written.
      strip.bytes.resize(strip.bytes.size() + pad, 0xee);
      strips.push_back(std::move(strip));
    }
  }
  return strips;
}

// Copies the whole block as GlobalSize reports it and leaves the handle to the caller, who still
// has to free it. A null handle gives an empty vector.
std::vector<BYTE> Bytes(HGLOBAL dib) {
  if (!dib) return {};
  auto* block = static_cast<BYTE*>(GlobalLock(dib));
  std::vector<BYTE> bytes(block, block + GlobalSize(dib));
  GlobalUnlock(dib);
  return bytes;
}

// Copied out rather than cast, so the bytes need no alignment. A block too short for a header
// gives a header of zeros.
BITMAPINFOHEADER Header(const std::vector<BYTE>& dib) {
  BITMAPINFOHEADER header = {};
  if (dib.size() >= sizeof header) memcpy(&header, dib.data(), sizeof header);
  return header;
}

// Drives the assembly in the order the adapter's exports do: start, strips, end. The test
// framework builds a new fixture for each test, but transfers within one test share an assembly,
// so anything left over from one would disturb the next.
class Assembly : public ::testing::Test {
 protected:
  // Runs one transfer through the assembly; the DIB's bytes, or nothing.
  std::vector<BYTE> Transfer(const ScanImageInfo& start, std::vector<Strip>& strips, WPARAM status = 0,
                             const ScanImageInfo* end = nullptr) {
    assembly_.OnXferStart(0, &start);
    taken_.clear();
    for (Strip& strip : strips) {
      // The buffers are wired up here, after the test's last change to the bytes, because resizing
      // or replacing a vector may move its data. An emptied strip is sent with size 0 and a null
      // pointer.
      strip.buffer.memory.size = static_cast<DWORD>(strip.bytes.size());
      strip.buffer.memory.data = strip.bytes.empty() ? nullptr : strip.bytes.data();
      strip.info.transferBuffer = &strip.buffer;
      // The loop goes on after a refusal, as a source may still deliver strips, and keeps each
      // answer for the tests to look at.
      taken_.push_back(assembly_.OnXferData(&strip.info));
    }
    // Without an end record of its own the transfer ends with the start record. For an unknown
    // length that record still says -1.
    HGLOBAL dib = assembly_.OnXferEnd(status, end ? end : &start);
    handed_ = dib != nullptr;
    std::vector<BYTE> bytes = Bytes(dib);
    if (dib) {
      // Bytes pairs its lock with an unlock, so a lock counted here was left by the assembly.
      EXPECT_EQ(GlobalFlags(dib) & GMEM_LOCKCOUNT, 0u) << "the DIB is handed over unlocked";
      GlobalFree(dib);
    }
    // Holds for every outcome, whether the image was handed over, failed or refused: after the end
    // the assembly keeps neither strips nor an image.
    EXPECT_EQ(assembly_.HeldStripBlocks(), 0u);
    EXPECT_FALSE(assembly_.HoldsImage());
    return bytes;
  }
  std::vector<BYTE> Transfer(const Picture& picture, long rowsPerStrip, bool lengthKnown) {
    std::vector<Strip> strips = Strips(picture, rowsPerStrip, lengthKnown);
    return Transfer(picture.Info(lengthKnown), strips);
  }

  // Four bytes for each of 2^bits colours: 8 bytes at 1 bit, 64 at 4 bits, 1024 at 8 bits, and
  // none at 24 bits.
  static size_t TableBytes(const std::vector<BYTE>& dib) { return Header(dib).biBitCount <= 8 ? 4u << Header(dib).biBitCount : 0; }
  static std::vector<BYTE> Pixels(const std::vector<BYTE>& dib) {
    size_t skip = sizeof(BITMAPINFOHEADER) + TableBytes(dib);
    return dib.size() < skip ? std::vector<BYTE>() : std::vector<BYTE>(dib.begin() + skip, dib.end());
  }
  static std::vector<BYTE> Table(const std::vector<BYTE>& dib) {
    // Needs a DIB that holds at least its header and table, so callers assert handed_ first.
    return std::vector<BYTE>(dib.begin() + sizeof(BITMAPINFOHEADER), dib.begin() + sizeof(BITMAPINFOHEADER) + TableBytes(dib));
  }

  // Declared before assembly_, which keeps a reference to it: members are constructed in this
  // order and destroyed in reverse.
  FakeLibrary library_;
  ImageAssembly assembly_{library_};
  std::vector<BOOL> taken_;
  bool handed_ = false;
};

// 1400 rows in strips of 100 make 14 strips. The same page is sent with and without its length,
// and both DIBs must match in every byte.
TEST_F(Assembly, GreyPageInStripsOfKnownAndUnknownLengthGivesOneDib) {
  Picture page;
  page.width = 1000;
  page.height = 1400;
  page.dpi = 300;
  std::vector<BYTE> known = Transfer(page, 100, true);
  ASSERT_TRUE(handed_);
  BITMAPINFOHEADER header = Header(known);
  EXPECT_EQ(header.biSize, 40u);
  EXPECT_EQ(header.biWidth, 1000);
  EXPECT_EQ(header.biHeight, 1400);
  EXPECT_EQ(header.biPlanes, 1);
  EXPECT_EQ(header.biBitCount, 8);
  EXPECT_EQ(header.biCompression, static_cast<DWORD>(BI_RGB));
  EXPECT_EQ(header.biSizeImage, 0u);
  // Dots per metre in whole numbers: 3000177 / 254 gives 11811 for 300 dpi.
  EXPECT_EQ(header.biXPelsPerMeter, (300 * 10000 + 177) / 254);
  EXPECT_EQ(header.biYPelsPerMeter, (300 * 10000 + 177) / 254);
  EXPECT_EQ(header.biClrUsed, 0u);
  // Rows of 1000 bytes are already a multiple of 4, so no padding is counted: 40 + 1024 + 1400000
  // = 1401064 bytes.
  ASSERT_EQ(known.size(), 40u + 1024 + 1000 * 1400);
  std::vector<BYTE> table = Table(known);
  for (int k = 0; k < 256; ++k) {
    EXPECT_EQ(table[4 * k], k);
    EXPECT_EQ(table[4 * k + 1], k);
    EXPECT_EQ(table[4 * k + 2], k);
    EXPECT_EQ(table[4 * k + 3], 0);
  }
  std::vector<BYTE> pixels = Pixels(known);
  std::vector<BYTE> first = page.Row(0, 0);
  EXPECT_TRUE(std::equal(first.begin(), first.end(), pixels.end() - 1000)) << "the first row lies last";
  EXPECT_EQ(pixels, page.DibPixels());

  std::vector<BYTE> unknown = Transfer(page, 100, false);
  // Covers the header as well, so the height worked out from the strips must be 1400 although both
  // records said -1.
  EXPECT_EQ(unknown, known);
  EXPECT_EQ(library_.cancels, 0);
}

// Black and white uses 0 and 255, in the order the flavour gives. Grey steps by 256 divided by the
// number of entries, so 4 bits give 0, 16, 32 and 1 bit gives 0 and 128.
TEST_F(Assembly, ColourTablesFollowThePixelTypeAndFlavour) {
  struct Case {
    const char* name;
    short bits;
    WORD type;
    BOOL chocolate;
    std::vector<BYTE> firstEntries;  // blue, green, red, 0 of the first entries
    size_t entries;
  } cases[] = {
      {"black and white, zero is black", 1, 1, TRUE, {0, 0, 0, 0, 255, 255, 255, 0}, 2},
      {"black and white, zero is white", 1, 1, FALSE, {255, 255, 255, 0, 0, 0, 0, 0}, 2},
      {"4-bit grey", 4, 2, TRUE, {0, 0, 0, 0, 16, 16, 16, 0, 32, 32, 32, 0}, 16},
      {"1-bit grey", 1, 2, TRUE, {0, 0, 0, 0, 128, 128, 128, 0}, 2},
      {"palette: red, green, blue become blue, green, red", 8, 8, TRUE, {30, 20, 10, 0, 31, 21, 11, 0}, 256},
      {"24-bit RGB has no table", 24, 4, TRUE, {}, 0},
  };
  // The library's palette runs red, green, blue and a fourth byte. The 99 shows whether that byte
  // is cleared in the table. The sums wrap: entry 255 has red 10 + 255 = 265, stored as 9.
  for (int k = 0; k < 256; ++k) {
    library_.palette[4 * k] = static_cast<BYTE>(10 + k);
    library_.palette[4 * k + 1] = static_cast<BYTE>(20 + k);
    library_.palette[4 * k + 2] = static_cast<BYTE>(30 + k);
    library_.palette[4 * k + 3] = 99;
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    library_.chocolate = c.chocolate;
    Picture picture;
    // An awkward width: 17 pixels need row padding at 1, 4, 8 and 24 bits. The 5 rows in strips of
    // 2 also leave a last strip of one row.
    picture.width = 17;
    picture.height = 5;
    picture.bitsPerPixel = c.bits;
    picture.pixelTypeFlag = c.type;
    std::vector<BYTE> dib = Transfer(picture, 2, true);
    ASSERT_TRUE(handed_);
    std::vector<BYTE> table = Table(dib);
    // The size must match before the comparison below, which reads as many table bytes as the case
    // lists.
    ASSERT_EQ(table.size(), 4 * c.entries);
    EXPECT_TRUE(std::equal(c.firstEntries.begin(), c.firstEntries.end(), table.begin()));
    if (c.type == 8) {
      EXPECT_EQ(std::vector<BYTE>(table.end() - 4, table.end()), (std::vector<BYTE>{29, 19, 9, 0}));
    }
    EXPECT_EQ(Pixels(dib), picture.DibPixels());
    if (c.bits == 1) {
      EXPECT_EQ(picture.DibRowSize(), 4u);
    }
  }
}

// 13 pixels make 39 bytes and one of padding per DIB row, and 9 rows in strips of 4 give three
// strips for each plane. A strip must therefore find both its plane and its row.
TEST_F(Assembly, PlanarRgbFillsRedGreenAndBlueBytesInBothModes) {
  Picture picture = Picture::Rgb(13, 9, true);
  for (bool known : {true, false}) {
    SCOPED_TRACE(known ? "length known" : "length unknown");
    std::vector<BYTE> dib = Transfer(picture, 4, known);
    ASSERT_TRUE(handed_);
    EXPECT_EQ(Header(dib).biBitCount, 24);
    EXPECT_EQ(Pixels(dib), picture.DibPixels());
    // The first pixel of the first row: red at byte 2, blue at byte 0.
    std::vector<BYTE> pixels = Pixels(dib);
    // The first picture row is the last in the DIB: 40 bytes x 8 rows puts it at offset 320.
    size_t last = picture.DibRowSize() * (picture.height - 1);
    EXPECT_EQ(pixels[last + 2], picture.Sample(0, 0, 0));
    EXPECT_EQ(pixels[last + 1], picture.Sample(0, 0, 1));
    EXPECT_EQ(pixels[last + 0], picture.Sample(0, 0, 2));
  }
}

TEST_F(Assembly, PaddedStripsAndTilesLandInPlace) {
  // 24-bit chunky rows already padded to DIB width, in strips of one row.
  Picture picture = Picture::Rgb(5, 4, false);
  for (bool known : {true, false}) {
    SCOPED_TRACE(known ? "length known" : "length unknown");
    std::vector<Strip> strips = Strips(picture, 1, known, 0);
    for (Strip& strip : strips) {
      std::vector<BYTE> padded(strip.bytes);
      padded.resize(16, 0x5a);  // 15 bytes of pixels, one of padding
      strip.bytes = padded;
      // The count now includes the padding byte, while bytesPerRow still says 15. The dibReady
      // mark is what tells that the rows have DIB width.
      strip.info.bytesWritten = 16;
      strip.info.dibReady = 1;
    }
    std::vector<BYTE> dib = Transfer(picture.Info(known), strips);
    ASSERT_TRUE(handed_);
    std::vector<BYTE> expected = picture.DibPixels();
    if (!known)  // copied whole, padding included
      for (size_t row = 0; row < 4; ++row) expected[row * 16 + 15] = 0x5a;
    EXPECT_EQ(Pixels(dib), expected);
  }

  // An 8-bit image of 8 x 2 sent as two tiles of 4 columns side by side.
  Picture tiled;
  tiled.width = 8;
  tiled.height = 2;
  for (bool known : {true, false}) {
    SCOPED_TRACE(known ? "tiles, length known" : "tiles, length unknown");
    // These tiles leave bytesPerRow at 0, so the row length has to come from the other fields: 8
    // bytes written in 2 rows of 4 columns.
    std::vector<Strip> strips(2);
    ScanImageInfo image = tiled.Info(known);
    for (int t = 0; t < 2; ++t) {
      Strip& strip = strips[t];
      memcpy(strip.info.image, &image, kScanImageInfoCommon);
      strip.info.columns = 4;
      strip.info.rows = 2;
      // The tiles start at columns 0 and 4 and share their rows, so neither may overwrite the
      // other half of a row.
      strip.info.xOffset = 4 * t;
      strip.info.bytesWritten = 8;
      for (long y = 0; y < 2; ++y)
        for (long x = 0; x < 4; ++x) strip.bytes.push_back(tiled.Row(y, 0)[4 * t + x]);
    }
    std::vector<BYTE> dib = Transfer(image, strips);
    ASSERT_TRUE(handed_);
    EXPECT_EQ(Header(dib).biWidth, 8);
    EXPECT_EQ(Pixels(dib), tiled.DibPixels());
  }
}

TEST_F(Assembly, FailedTransferGivesNoImageAndKeepsNothing) {
  Picture picture;
  for (bool known : {true, false}) {
    std::vector<Strip> strips = Strips(picture, 2, known);
    // The strips are in order and only the status at the end is non-zero, which is enough to
    // withhold the image.
    Transfer(picture.Info(known), strips, 7);
    EXPECT_FALSE(handed_);
  }
  // A new start drops what an image without an end left behind.
  std::vector<Strip> strips = Strips(picture, 2, false);
  ScanImageInfo unknown = picture.Info(false);
  // Done by hand because Transfer would end the image. Here the second start has to clear up.
  assembly_.OnXferStart(0, &unknown);
  for (Strip& strip : strips) {
    strip.buffer.memory.size = static_cast<DWORD>(strip.bytes.size());
    strip.buffer.memory.data = strip.bytes.data();
    strip.info.transferBuffer = &strip.buffer;
    assembly_.OnXferData(&strip.info);
  }
  // While the length is unknown each strip is kept as a block of its own until the end.
  EXPECT_EQ(assembly_.HeldStripBlocks(), strips.size());
  ScanImageInfo known = picture.Info(true);
  assembly_.OnXferStart(0, &known);
  EXPECT_EQ(assembly_.HeldStripBlocks(), 0u);
  // With a known length the image is there from the start, before any strip arrives.
  EXPECT_TRUE(assembly_.HoldsImage());
  EXPECT_EQ(assembly_.OnXferEnd(1, &known), nullptr);
  EXPECT_FALSE(assembly_.HoldsImage());
}

TEST_F(Assembly, StartsThatAreNotOursOrCmykAssembleNothing) {
  Picture picture;
  ScanImageInfo info = picture.Info(true);
  // A non-zero first argument makes the start be ignored before the library is asked anything, so
  // the call list stays empty.
  assembly_.OnXferStart(1, &info);
  EXPECT_TRUE(library_.calls.empty());
  EXPECT_FALSE(assembly_.HoldsImage());

  // Only the start record is changed and the strips still describe grey, so the refusal must come
  // from the start.
  info.pixelTypeFlag = 32;
  std::vector<Strip> strips = Strips(picture, 3);
  std::vector<BYTE> dib = Transfer(info, strips);
  EXPECT_FALSE(handed_);
  EXPECT_EQ(library_.boxes, std::vector<UINT>{tqtwain::kMsgNoCmyk});
  EXPECT_GE(library_.cancels, 1);
  EXPECT_EQ(library_.calls.front(), "cancel") << "no flavour read for a refused image";
}

// Strips and images whose sizes do not add up: never a read or write outside the
// buffers, the transfer cancelled where the data cannot be trusted.
TEST_F(Assembly, StripsThatDoNotAddUpAreClippedOrCancelled) {
  struct Case {
    const char* name;
    bool known;
    // Damages one strip of an otherwise good transfer, after the buffers are wired up.
    std::function<void(std::vector<Strip>&)> spoil;
    bool cancelled;     // the transfer was cancelled
    bool image;         // an image still came out
    UINT box;           // a message box, or 0
  };
  // Each buffer has 2 rows of 8 bytes plus 16 of slack, 32 in all. So 5 rows need 40 bytes and do
  // not fit, and 5000 rows agree with 40000 bytes written but not with the buffer. With a known
  // length, strips outside the image are dropped or clipped and the image survives. With an
  // unknown length the offsets decide the image's size, so a bad one costs the image.
  const Case cases[] = {
      {"empty buffer", true, [](std::vector<Strip>& s) { s[1].bytes.clear(); }, true, false, 0},
      {"empty buffer, length unknown", false, [](std::vector<Strip>& s) { s[1].bytes.clear(); }, true, false, 0},
      {"bytes written beyond the buffer", true,
       [](std::vector<Strip>& s) { s[0].info.bytesWritten = 1000000; }, true, false, 0},
      {"rows beyond the buffer", true, [](std::vector<Strip>& s) { s[0].info.rows = 5000; s[0].info.bytesWritten = 40000; },
       true, false, 0},
      {"rows beyond the buffer, length unknown", false,
       [](std::vector<Strip>& s) { s[0].info.rows = 5; s[0].info.yOffset = 0; }, false, false, 0},
      {"columns beyond the buffer, length unknown", false,
       [](std::vector<Strip>& s) { s[1].info.columns = 4000; }, false, false, 0},
      {"strip below the image", true, [](std::vector<Strip>& s) { s[2].info.yOffset = 6; }, false, true, 0},
      {"strip far below the image", true, [](std::vector<Strip>& s) { s[2].info.yOffset = 0xfffffff0u; }, false, true, 0},
      {"strip right of the image", true, [](std::vector<Strip>& s) { s[2].info.xOffset = 9; }, false, true, 0},
      {"columns beyond the width", true, [](std::vector<Strip>& s) { s[2].info.columns = 300; }, false, true, 0},
      {"offsets beyond any image, length unknown", false,
       [](std::vector<Strip>& s) { s[2].info.yOffset = 0xfffffff0u; }, true, false, 0},
      {"an image too large to hold, length unknown", false,
       [](std::vector<Strip>& s) { s[2].info.yOffset = 0x7ffff000u; s[2].info.columns = 0x7000000; s[2].info.rows = 1; },
       false, false, tqtwain::kMsgNoMemory},
      {"no transfer buffer", true, [](std::vector<Strip>& s) { s[0].info.transferBuffer = nullptr; }, true, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the counters for each case. The assembly's reference stays valid because the same
    // object is assigned to.
    library_ = FakeLibrary();
    Picture picture;  // 8 x 6, strips of 2 rows
    std::vector<Strip> strips = Strips(picture, 2, c.known);
    for (Strip& strip : strips) {
      strip.buffer.memory.size = static_cast<DWORD>(strip.bytes.size());
      strip.buffer.memory.data = strip.bytes.empty() ? nullptr : strip.bytes.data();
      strip.info.transferBuffer = &strip.buffer;
    }
    c.spoil(strips);
    ScanImageInfo info = picture.Info(c.known);
    assembly_.OnXferStart(0, &info);
    for (Strip& strip : strips) {
      // Buffers are wired before the damage so that a removed pointer stays removed. Size and data
      // are then refreshed here, because a case may have emptied the bytes.
      if (strip.info.transferBuffer) {
        strip.buffer.memory.size = static_cast<DWORD>(strip.bytes.size());
        strip.buffer.memory.data = strip.bytes.empty() ? nullptr : strip.bytes.data();
      }
      assembly_.OnXferData(&strip.info);
    }
    HGLOBAL dib = assembly_.OnXferEnd(0, &info);
    EXPECT_EQ(library_.cancels > 0, c.cancelled);
    EXPECT_EQ(dib != nullptr, c.image);
    EXPECT_EQ(library_.boxes, c.box ? std::vector<UINT>{c.box} : std::vector<UINT>{});
    if (dib) {
      std::vector<BYTE> bytes = Bytes(dib);
      EXPECT_EQ(Header(bytes).biHeight, 6);
      // A dropped or clipped strip does not shrink the DIB: 40 + 1024 + 48 = 1112 bytes, as the
      // start record asked.
      EXPECT_EQ(bytes.size(), 40u + 1024 + 8 * 6);
      GlobalFree(dib);
    }
    EXPECT_EQ(assembly_.HeldStripBlocks(), 0u);
    EXPECT_FALSE(assembly_.HoldsImage());
  }
}

TEST_F(Assembly, ImagesThatCannotBeHeldAreRefused) {
  struct Case {
    const char* name;
    // Sizes that are merely too large bring the message about memory, while impossible ones are
    // refused without a box. A length of -5 shows that only -1 passes for unknown. One row of
    // 0x7fffffff pixels at 64 bits is nearly 16 GiB, beyond what 32 bits can count.
    long width, length;
    short bits;
    UINT box;  // 0: refused silently
  } cases[] = {
      {"larger than memory", 0x7fffffff, 0x7fffffff, 24, tqtwain::kMsgNoMemory},
      {"row beyond memory", 0x7fffffff, 1, 64, tqtwain::kMsgNoMemory},
      {"negative length", 100, -5, 8, 0},
      {"negative width", -100, 5, 8, 0},
      {"no bits per pixel", 100, 5, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    library_ = FakeLibrary();
    Picture picture;
    ScanImageInfo info = picture.Info(true);
    info.imageWidth = c.width;
    info.imageLength = c.length;
    info.bitsPerPixel = c.bits;
    std::vector<Strip> strips = Strips(picture, 2);
    Transfer(info, strips);
    EXPECT_FALSE(handed_);
    EXPECT_GE(library_.cancels, 1);
    EXPECT_EQ(library_.boxes, c.box ? std::vector<UINT>{c.box} : std::vector<UINT>{});
    // After a refused start each strip is turned down, even though the strips themselves are well
    // formed.
    for (BOOL taken : taken_) EXPECT_FALSE(taken);
  }
}

TEST_F(Assembly, StripsWithoutAStartOrAFourthPlaneChangeNothing) {
  Picture picture;
  std::vector<Strip> strips = Strips(picture, 2);
  strips[0].buffer.memory.size = static_cast<DWORD>(strips[0].bytes.size());
  strips[0].buffer.memory.data = strips[0].bytes.data();
  strips[0].info.transferBuffer = &strips[0].buffer;
  // No start has come yet, so a strip with a valid buffer is refused just like a null one, and an
  // end gives no image.
  EXPECT_FALSE(assembly_.OnXferData(&strips[0].info));
  EXPECT_FALSE(assembly_.OnXferData(nullptr));
  EXPECT_EQ(assembly_.OnXferEnd(0, nullptr), nullptr);

  // A planar source that sends a fourth pass: the three planes stay as they were.
  Picture rgb = Picture::Rgb(8, 6, true);
  for (bool known : {true, false}) {
    std::vector<Strip> passes = Strips(rgb, 6, known);
    // 6 rows per strip make one strip per plane, so this copy of the first is a fourth pass. If
    // the planes were counted round again, its 0xff bytes would overwrite the red ones.
    passes.push_back(passes[0]);
    std::fill(passes.back().bytes.begin(), passes.back().bytes.end(), 0xff);
    std::vector<BYTE> dib = Transfer(rgb.Info(known), passes);
    ASSERT_TRUE(handed_);
    EXPECT_EQ(Pixels(dib), rgb.DibPixels());
  }
}

TEST_F(Assembly, EndRecordMayNotClaimMoreThanWasAllocated) {
  Picture picture;
  std::vector<Strip> strips = Strips(picture, 3);
  ScanImageInfo end = picture.Info(true);
  end.imageLength = 4000;
  std::vector<BYTE> dib = Transfer(picture.Info(true), strips, 0, &end);
  ASSERT_TRUE(handed_);
  // The block was sized for 6 rows. A header that took over the 4000 would send every reader far
  // past its end.
  EXPECT_EQ(Header(dib).biHeight, 6);
  // One that claims less is believed.
  strips = Strips(picture, 3);
  end.imageLength = 5;
  dib = Transfer(picture.Info(true), strips, 0, &end);
  EXPECT_EQ(Header(dib).biHeight, 5);
}

}  // namespace
