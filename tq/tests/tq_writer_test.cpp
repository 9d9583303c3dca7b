// The BMP writers of scan to file on their own: headers and palettes by image kind,
// strips placed at their rows, planes merged, native DIBs copied, and strip or DIB
// headers that claim more than they hold. Also the repairs of a host's settings.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "scan_module.h"
#include "testkit.h"

namespace {

// bitsPerPixel counts the whole pixel and is shared out evenly over the samples, so 24 bits in 3
// samples gives 8 bits each.
TW_IMAGEINFO Info(int width, int length, TW_INT16 pixelType, TW_INT16 bitsPerPixel, TW_INT16 samples = 1,
                  bool planar = false) {
  TW_IMAGEINFO info = {};
  info.ImageWidth = width;
  info.ImageLength = length;
  info.PixelType = pixelType;
  info.BitsPerPixel = bitsPerPixel;
  info.SamplesPerPixel = samples;
  for (int i = 0; i < samples; ++i) info.BitsPerSample[i] = static_cast<TW_INT16>(bitsPerPixel / samples);
  info.Planar = planar;
  return info;
}

// BytesWritten is given separately instead of being worked out from the rows, so a test can build
// a strip whose numbers contradict each other. The pixels are not attached here; they go to
// AppendBufferToFile as a buffer of their own.
TW_IMAGEMEMXFER Strip(TW_UINT32 bytesPerRow, TW_UINT32 columns, TW_UINT32 rows, TW_UINT32 xOffset, TW_UINT32 yOffset,
                      TW_UINT32 bytesWritten) {
  TW_IMAGEMEMXFER strip = {};
  strip.BytesPerRow = bytesPerRow;
  strip.Columns = columns;
  strip.Rows = rows;
  strip.XOffset = xOffset;
  strip.YOffset = yOffset;
  strip.BytesWritten = bytesWritten;
  return strip;
}

// Copies the bytes because BMP header fields such as the one at offset 2 are not aligned for a
// DWORD. There is no range check: at + 4 must lie within the string, so callers check the file's
// size first.
DWORD Read32(const std::string& bytes, size_t at) {
  DWORD value = 0;
  std::memcpy(&value, bytes.data() + at, 4);
  return value;
}

class Writers : public ::testing::Test {
 protected:
  // One module serves the whole suite, so whatever state it keeps passes from one image, and one
  // test, to the next.
  static void SetUpTestSuite() { module_ = new TScanModule(GetModuleHandleA(nullptr)); }
  static void TearDownTestSuite() {
    delete module_;
    module_ = nullptr;
  }

  // A memory image's file: the headers written, then these strips.
  struct File {
    std::string path;
    HANDLE handle = INVALID_HANDLE_VALUE;
    explicit File(const std::string& name) : path(testkit::JoinPath(testkit::TestOut(), name)) {
      // CREATE_ALWAYS empties the previous case's file of the same name. The share mode of 0 keeps
      // others from opening the path while this handle is open, which is why Bytes closes it
      // before reading.
      handle = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    }
    ~File() { Close(); }
    void Close() {
      if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
      // Resetting the handle lets Bytes and then the destructor both call Close without closing it
      // twice.
      handle = INVALID_HANDLE_VALUE;
    }
    std::string Bytes() {
      Close();
      return testkit::ReadFile(path);
    }
  };

  static TScanModule* module_;
};
TScanModule* Writers::module_ = nullptr;

TEST_F(Writers, HeaderAndPaletteByImageKind) {
  // Rows are padded to 4 bytes: 300 pixels of 1 bit need 38 bytes and take 40. The pixels start
  // after 54 bytes of headers and 4 bytes per colour, so 2 colours give 62 and 256 give 1078.
  struct Case {
    TW_IMAGEINFO info;
    DWORD rowSize, pixelOffset, colours;
    WORD bitCount;
  } cases[] = {
      {Info(300, 200, TWPT_BW, 1), 40, 62, 2, 1},
      {Info(5, 3, TWPT_GRAY, 8), 8, 1078, 256, 8},
      {Info(7, 2, TWPT_PALETTE, 4), 4, 118, 16, 4},
      {Info(1, 4, TWPT_RGB, 24, 3), 4, 54, 0, 24},
  };
  for (const Case& c : cases) {
    File file("header.bmp");
    ASSERT_EQ(module_->WriteDIBHeader(file.handle, &c.info), 0);
    std::string bmp = file.Bytes();
    // The file must have its full length as soon as the header is written, before a single strip
    // arrives.
    DWORD size = c.pixelOffset + c.rowSize * static_cast<DWORD>(c.info.ImageLength);
    ASSERT_EQ(bmp.size(), size) << c.info.BitsPerPixel;
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    EXPECT_EQ(Read32(bmp, 2), size);
    // The offsets are those of the packed headers: 2 is the file size, 10 the start of the pixels,
    // 28 the bit count, 46 the number of colours used, and 54 the first palette entry.
    EXPECT_EQ(Read32(bmp, 10), c.pixelOffset);
    EXPECT_EQ(Read32(bmp, 46), c.colours);
    EXPECT_EQ(static_cast<WORD>(bmp[28]), c.bitCount);
    if (c.info.PixelType == TWPT_BW) {
      EXPECT_EQ(Read32(bmp, 54), 0u);
      EXPECT_EQ(Read32(bmp, 58), 0x00ffffffu);
    } else if (c.info.PixelType == TWPT_GRAY) {
      // Grey entry n holds n in all three colours; 200 is 0xc8.
      EXPECT_EQ(Read32(bmp, 54 + 4 * 200), 0x00c8c8c8u);
    } else if (c.info.PixelType == TWPT_PALETTE) {
      // Without a source's palette every entry is white.
      EXPECT_EQ(Read32(bmp, 54 + 4 * 15), 0x00ffffffu);
    }
  }
}

TEST_F(Writers, ChunkyStripsLandAtTheirRowsAsBlueGreenRed) {
  TW_IMAGEINFO info = Info(3, 4, TWPT_RGB, 24, 3);
  File file("chunky.bmp");
  ASSERT_EQ(module_->WriteDIBHeader(file.handle, &info), 0);
  // Rows 1 and 2 of the picture: pixel (x, y) is red 10y+x, green 100, blue 200.
  std::vector<BYTE> data;
  for (int y = 1; y <= 2; ++y)
    for (int x = 0; x < 3; ++x) data.insert(data.end(), {static_cast<BYTE>(10 * y + x), 100, 200});
  TW_IMAGEMEMXFER strip = Strip(9, 3, 2, 0, 1, 18);
  ASSERT_EQ(module_->AppendBufferToFile(file.handle, &info, &strip, data.data(), static_cast<TW_UINT32>(data.size())), 0);
  // The red and blue swap happens in the caller's own buffer, so its contents are changed after
  // the call: the first byte was red 10 and is now blue 200.
  EXPECT_EQ(data[0], 200);  // swapped in place
  std::string bmp = file.Bytes();
  ASSERT_EQ(bmp.size(), 54u + 12 * 4);
  // Image row 1 is file row 2 (bottom-up), pixel 2 at byte 6.
  const BYTE* row1 = reinterpret_cast<const BYTE*>(bmp.data()) + 54 + 12 * 2;
  EXPECT_EQ(row1[6], 200);
  EXPECT_EQ(row1[7], 100);
  EXPECT_EQ(row1[8], 12);
  EXPECT_EQ(row1[9], 0);  // padding untouched
}

TEST_F(Writers, StripsThatClaimTooMuchWriteOnlyInsideThePicture) {
  TW_IMAGEINFO info = Info(10, 6, TWPT_GRAY, 8);
  const DWORD fileSize = 1078 + 12 * 6;
  // The buffer holds 40 bytes, four rows of 10, so a claim of 100000 rows yields 4. Starting at
  // row 4 of a 6-row picture leaves room for 2. A 40-byte row is cut to the picture's width and
  // counts once. None of these claims is an error: the call still returns 0.
  struct Case {
    const char* what;
    TW_IMAGEMEMXFER strip;
    int rowsWritten;  // rows of 0x7f found in the file afterwards
  } cases[] = {
      {"honest", Strip(10, 10, 2, 0, 0, 20), 2},
      {"rows beyond the buffer", Strip(10, 10, 100000, 0, 0, 1000000), 4},
      {"row longer than the buffer", Strip(0x7fffffff, 10, 1, 0, 0, 0x7fffffff), 0},
      {"row longer than a file row", Strip(40, 40, 1, 0, 0, 40), 1},
      {"rows below the picture", Strip(10, 10, 4, 0, 4, 40), 2},
      {"offset past the last row", Strip(10, 10, 4, 0, 0x7fffffff, 40), 0},
      {"offset past the row end", Strip(10, 10, 4, 0x7ffffff0, 0, 40), 0},
      {"no row width", Strip(0, 10, 4, 0, 0, 40), 0},
  };
  for (const Case& c : cases) {
    File file("lies.bmp");
    ASSERT_EQ(module_->WriteDIBHeader(file.handle, &info), 0);
    std::vector<BYTE> data(40, 0x7f);
    // The call gets a copy because it takes the strip by a writable pointer and may correct its
    // row count.
    TW_IMAGEMEMXFER strip = c.strip;
    EXPECT_EQ(module_->AppendBufferToFile(file.handle, &info, &strip, data.data(), 40), 0) << c.what;
    std::string bmp = file.Bytes();
    ASSERT_EQ(bmp.size(), fileSize) << c.what;
    int rows = 0;
    // Looks only at the first byte of each file row. That is enough since each strip expected to
    // write anything starts at column 0.
    for (int row = 0; row < 6; ++row) rows += bmp[1078 + 12 * row] == 0x7f;
    EXPECT_EQ(rows, c.rowsWritten) << c.what;
    // The padding of every row stays zero: no row ran past its end.
    for (int row = 0; row < 6; ++row) EXPECT_EQ(bmp[1078 + 12 * row + 11], 0) << c.what;
  }
}

TEST_F(Writers, RowCountFollowsTheByteCountOnlyWhenNeitherWidthExplainsIt) {
  TW_IMAGEINFO info = Info(40, 20, TWPT_RGB, 24, 3);  // row size 120
  std::vector<BYTE> data(1200);
  for (TW_UINT32 written : {300u, 1200u}) {
    File file("rows.bmp");
    ASSERT_EQ(module_->WriteDIBHeader(file.handle, &info), 0);
    // The strip claims 10 rows of 100 bytes. 1200 bytes are 10 rows of the picture's own 120, so
    // the count stands; 300 fit neither 1000 nor 1200, so the count becomes 300 / 100 = 3.
    TW_IMAGEMEMXFER strip = Strip(100, 33, 10, 0, 0, written);
    module_->AppendBufferToFile(file.handle, &info, &strip, data.data(), static_cast<TW_UINT32>(data.size()));
    EXPECT_EQ(strip.Rows, written == 300 ? 3u : 10u);
  }
}

TEST_F(Writers, PlanesMergeIntoPixelsAtTheirOffsetAndEveryImageStartsRed) {
  // A 4 x 3 picture whose right half (x 2 and 3) arrives plane by plane in two strips
  // per plane; the left half is left as zeros.
  TW_IMAGEINFO info = Info(4, 3, TWPT_RGB, 24, 3, true);
  // The header write is the only module call between the two images, so the plane position left
  // behind by the first must be dropped by the time the second image's first strip is placed.
  for (int image = 0; image < 2; ++image) {
    File file("planar.bmp");
    ASSERT_EQ(module_->WriteDIBHeader(file.handle, &info), 0);
    // The second image follows one that stopped after its red plane.
    int planes = image == 0 ? 1 : 3;
    for (int plane = 0; plane < planes; ++plane) {
      for (TW_UINT32 y = 0; y < 3; y += 2) {
        TW_UINT32 rows = y == 0 ? 2 : 1;
        std::vector<BYTE> data;
        for (TW_UINT32 r = 0; r < rows; ++r)
          for (int x = 2; x < 4; ++x) data.push_back(static_cast<BYTE>(100 * plane + 10 * (y + r) + x));
        // A plane carries one byte per pixel, so two columns make a row of 2 bytes although they
        // spread over 6 bytes in the file.
        TW_IMAGEMEMXFER strip = Strip(2, 2, rows, 2, y, 2 * rows);
        ASSERT_EQ(module_->AppendBufferToFile(file.handle, &info, &strip, data.data(), static_cast<TW_UINT32>(data.size())), 0);
      }
    }
    if (image == 0) continue;
    std::string bmp = file.Bytes();
    ASSERT_EQ(bmp.size(), 54u + 12 * 3);
    for (int y = 0; y < 3; ++y) {
      const BYTE* row = reinterpret_cast<const BYTE*>(bmp.data()) + 54 + 12 * (2 - y);
      for (int x = 0; x < 4; ++x)
        for (int plane = 0; plane < 3; ++plane) {
          BYTE expected = x < 2 ? 0 : static_cast<BYTE>(100 * plane + 10 * y + x);
          // Plane 0 is red and lands in the last byte of the pixel. For x 3, y 2 and plane 1 the
          // value is 100 + 20 + 3 = 123, at byte 10 of the first file row.
          EXPECT_EQ(row[x * 3 + 2 - plane], expected) << x << "," << y << " plane " << plane;
        }
    }
  }
}

// A packed DIB in a block of exactly its own size, with a header that may lie.
HGLOBAL MakeDib(LONG width, LONG height, WORD bits, DWORD clrUsed, DWORD headerSize = 40) {
  // The palette's room follows from the bit depth alone, and clrUsed and headerSize go only into
  // the header. That lets them lie without changing the block: 5 x 3 at 8 bits takes 40 + 1024 +
  // 24 = 1088 bytes either way.
  DWORD colours = bits <= 8 ? (1u << bits) : 0;
  DWORD row = ((width * bits + 31) / 32) * 4;
  DWORD size = 40 + 4 * colours + row * static_cast<DWORD>(height);
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
  auto* header = static_cast<BITMAPINFOHEADER*>(GlobalLock(block));
  header->biSize = headerSize;
  header->biWidth = width;
  header->biHeight = height;
  header->biPlanes = 1;
  header->biBitCount = bits;
  header->biClrUsed = clrUsed;
  GlobalUnlock(block);
  return block;
}

TEST_F(Writers, NativeDibsAreCopiedAndNeverReadPastTheirBlock) {
  // Each expected size is the 14-byte file header plus the whole block, whatever the DIB claims.
  // With too many colours claimed, the pixel offset stops at the end of the file, 1102.
  struct Case {
    const char* what;
    HGLOBAL dib;
    int result;
    DWORD fileSize, offBits;
  } cases[] = {
      {"8-bit, colours not said", MakeDib(5, 3, 8, 0), 0, 14 + 40 + 1024 + 24, 14 + 40 + 1024},
      {"1-bit, two colours", MakeDib(9, 2, 1, 2), 0, 14 + 40 + 8 + 8, 62},
      {"taller than its block", MakeDib(5, 3, 24, 0), 0, 14 + 40 + 48, 54},
      {"more colours than its block", MakeDib(5, 3, 8, 0x40000000), 0, 14 + 40 + 1024 + 24, 14 + 40 + 1024 + 24},
      {"header longer than its block", MakeDib(5, 3, 8, 0, 0x10000), -3, 0, 0},
  };
  // The third case claims a height of 100 rows in a block of three.
  auto* tall = static_cast<BITMAPINFOHEADER*>(GlobalLock(cases[2].dib));
  // The height is changed after the block is made, because MakeDib would have allocated room for
  // all 100 rows.
  tall->biHeight = 100;
  GlobalUnlock(cases[2].dib);
  for (const Case& c : cases) {
    std::string path = testkit::JoinPath(testkit::TestOut(), "native.bmp");
    EXPECT_EQ(module_->WriteDIBHandleToFile(c.dib, path.c_str()), c.result) << c.what;
    std::string bmp = testkit::ReadFile(path);
    if (c.result == 0) {
      EXPECT_EQ(bmp.size(), c.fileSize) << c.what;
      EXPECT_EQ(Read32(bmp, 2), c.fileSize) << c.what;
      EXPECT_EQ(Read32(bmp, 10), c.offBits) << c.what;
    }
    // The block still belongs to the caller after the write, whether it succeeded or failed.
    GlobalFree(c.dib);
  }
}

TEST_F(Writers, DiskCheckEmptiesTheFileOrReportsThatItCannotMakeIt) {
  TW_IMAGEINFO info = Info(100, 100, TWPT_GRAY, 8);
  std::string path = testkit::JoinPath(testkit::TestOut(), "space.bmp");
  testkit::WriteFile(path, "old contents");
  EXPECT_EQ(module_->CheckDiskSpace(path.c_str(), &info), 0);
  EXPECT_TRUE(testkit::FileExists(path));
  EXPECT_EQ(testkit::ReadFile(path), "");
  EXPECT_EQ(module_->CheckDiskSpace(testkit::JoinPath(testkit::TestOut(), "no\\such\\folder.bmp").c_str(), &info), -3);
  // Three terabytes of pixels, whose size is 0 in 32 bits, do not fit.
  TW_IMAGEINFO huge = Info(1 << 20, 1 << 20, TWPT_RGB, 24, 3);
  // This result needs a drive with less than 3 * 2^40 bytes free under the test folder.
  EXPECT_EQ(module_->CheckDiskSpace(path.c_str(), &huge), -2);
}

TEST(ScanToFileSettings, RepairsPutEveryValueOnItsScale) {
  // The values are matched to fields by position, so adding or moving a field in
  // ScanToFileSettings shifts the ones after it.
  ScanToFileSettings base = {0, 0, 0, 0, 1, 2, 300, 0, -1000, 1000, 0, -1000, 1000, 255, 0, 255, 0, 0, 255, 1, 0, 0, 1};
  // An out-of-range brightness or contrast goes to the middle of its scale, not to the nearest
  // end: 300 on 0 to 255 becomes 255 / 2 = 127. The functions are plain pointers, so the lambdas
  // cannot capture anything.
  struct Case {
    const char* what;
    void (*change)(ScanToFileSettings&);
    void (*check)(const ScanToFileSettings&);
  } cases[] = {
      {"resolution 0", [](ScanToFileSettings& s) { s.resolution = 0; },
       [](const ScanToFileSettings& s) { EXPECT_EQ(s.resolution, 100); }},
      {"resolution -5", [](ScanToFileSettings& s) { s.resolution = -5; },
       [](const ScanToFileSettings& s) { EXPECT_EQ(s.resolution, 100); }},
      {"palette pixels", [](ScanToFileSettings& s) { s.pixelTypeFlag = 8; },
       [](const ScanToFileSettings& s) {
         EXPECT_EQ(s.pixelTypeFlag, 2);
         EXPECT_EQ(s.showSourceUI, 1);
       }},
      {"selector 7", [](ScanToFileSettings& s) { s.selector = 7; },
       [](const ScanToFileSettings& s) { EXPECT_EQ(s.selector, 1); }},
      {"brightness 2000", [](ScanToFileSettings& s) { s.brightness = 2000; },
       [](const ScanToFileSettings& s) { EXPECT_EQ(s.brightness, 0); }},
      {"brightness scale 500 to 500", [](ScanToFileSettings& s) { s.brightnessMin = s.brightnessMax = 500; s.brightness = 500; },
       [](const ScanToFileSettings& s) {
         // An empty scale is replaced along with its value: 500 would fit -1000 to 1000, yet it
         // becomes 0.
         EXPECT_EQ(s.brightnessMin, -1000);
         EXPECT_EQ(s.brightnessMax, 1000);
         EXPECT_EQ(s.brightness, 0);
       }},
      {"brightness 1001 on -999 to 1000", [](ScanToFileSettings& s) { s.brightnessMin = -999; s.brightness = 1001; },
       [](const ScanToFileSettings& s) { EXPECT_EQ(s.brightness, 0); }},
      {"contrast 300 on 0 to 255", [](ScanToFileSettings& s) { s.contrastMin = 0; s.contrastMax = 255; s.contrast = 300; },
       [](const ScanToFileSettings& s) { EXPECT_EQ(s.contrast, 127); }},
      {"highlight 300", [](ScanToFileSettings& s) { s.highlight = 300; },
       [](const ScanToFileSettings& s) { EXPECT_EQ(s.highlight, 255); }},
      {"shadow -5", [](ScanToFileSettings& s) { s.shadow = -5; },
       [](const ScanToFileSettings& s) { EXPECT_EQ(s.shadow, 0); }},
      {"shadow scale reversed", [](ScanToFileSettings& s) { s.shadowMin = 200; s.shadowMax = 10; s.shadow = 50; },
       [](const ScanToFileSettings& s) {
         EXPECT_EQ(s.shadowMin, 0);
         EXPECT_EQ(s.shadowMax, 255);
         // The same goes for a reversed scale: 50 lies within 0 to 255 but is still reset.
         EXPECT_EQ(s.shadow, 0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from a fresh copy, so no change carries over.
    ScanToFileSettings settings = base;
    c.change(settings);
    TScanModule::RepairScanToFileSettings(&settings);
    c.check(settings);
  }
}

}  // namespace
