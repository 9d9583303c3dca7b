// The imaging library against pictures written by other programs (Pillow and
// ImageMagick, made by make_fixtures.py before this test runs), against a corpus
// of broken files, and on device contexts. Files it saves are checked again by
// check_saved.py with Pillow and Ghostscript.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "imaging.h"
#include "testkit.h"

namespace {

// The fixtures lie in a folder beside the test output, not inside it, so make_fixtures.py must
// have filled that folder before the first test asks for a file.
std::string FixtureDir() { return testkit::JoinPath(testkit::TestOut(), "..\\imaging_fixtures"); }
std::string Fixture(const std::string& name) { return testkit::JoinPath(FixtureDir(), name); }
std::string Out(const std::string& name) { return testkit::JoinPath(testkit::TestOut(), name); }

// Fails the test when a bitmap was left allocated or freed twice in a scope.
class LeakGuard {
 public:
  // The guard notes the library's two counters on entry and compares them on exit, so bitmaps
  // already live beforehand do not matter. Declare it before the Owned objects of the same scope:
  // locals die in reverse order, and the guard must look after they have freed theirs.
  LeakGuard() : live_(ImgLiveBitmapCount()), bad_(ImgBadFreeCount()) {}
  ~LeakGuard() {
    // The checks sit in the destructor so that they also run when an ASSERT leaves the test early.
    // They have to be EXPECT, because an ASSERT returns from its function and cannot be used in a
    // destructor.
    EXPECT_EQ(ImgLiveBitmapCount(), live_) << "bitmaps left allocated";
    EXPECT_EQ(ImgBadFreeCount(), bad_) << "bitmaps freed twice";
  }

 private:
  int live_, bad_;
};

// A bitmap freed when the scope ends.
struct Owned {
  // Starts zeroed, so a record that was never loaded has null Pixels and the destructor leaves it
  // alone.
  ImgBitmap b{};
  ~Owned() {
    // A successful ImgFreeBitmap clears Pixels, so a test may free the record by hand earlier
    // without a second free here. That second free would be counted as a bad one and fail the
    // enclosing LeakGuard.
    if (b.Pixels) ImgFreeBitmap(&b);
  }
  // Lets a test write &bitmap where the library wants an ImgBitmap pointer. It yields the address
  // of the record inside, and the tests that spell it &bitmap.b pass the same pointer.
  ImgBitmap* operator&() { return &b; }
  ImgBitmap* operator->() { return &b; }
};

// 32-bit pixels, rows top-down, as 0x00RRGGBB.
struct Image {
  int width = 0, height = 0;
  std::vector<uint32_t> px;
  // Rows follow one another without padding: in a picture 37 wide, (2, 1) is element 1 * 37 + 2 =
  // 39. Nothing checks the range, so callers stay inside width and height.
  uint32_t at(int x, int y) const { return px[size_t(y) * width + x]; }
};

// A 32-bit DIB section selected into a memory DC.
struct Canvas {
  HDC dc = nullptr;
  HBITMAP dib = nullptr;
  HGDIOBJ old = nullptr;
  uint32_t* bits = nullptr;
  int width, height;
  Canvas(int w, int h, uint32_t fill) : width(w), height(h) {
    BITMAPINFO info{};
    // The negative height makes the DIB top-down, so bits[0] is the top left pixel and at() needs
    // no row flip. At 32 bits a row needs no padding either, which lets width serve as the stride.
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* p = nullptr;
    dib = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &p, nullptr, 0);
    bits = static_cast<uint32_t*>(p);
    dc = CreateCompatibleDC(nullptr);
    old = SelectObject(dc, dib);
    // The whole surface starts in one known colour, so a test can tell pixels the library painted
    // from pixels it left alone.
    std::fill(bits, bits + size_t(w) * h, fill);
  }
  ~Canvas() {
    // The bitmap must leave the DC before it is deleted, because GDI does not delete a bitmap that
    // is still selected.
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(dib);
  }
  uint32_t at(int x, int y) {
    // GDI may still hold drawing calls in its batch. Without the flush, reading the bits directly
    // could miss what was just painted.
    GdiFlush();
    // The mask drops the fourth byte, which carries no colour in a BI_RGB bitmap and would spoil
    // comparisons with 0x00RRGGBB values.
    return bits[size_t(y) * width + x] & 0xFFFFFF;
  }
};

// What the bitmap shows when painted one to one.
Image Pixels(const ImgBitmap& bitmap) {
  // The picture is read by painting it, not by looking into its buffer, so one function serves
  // every depth and palette. The tests that compare pixels therefore rely on ImgPaint as well.
  // Pixels it failed to paint would read as black.
  Canvas canvas(bitmap.Width, bitmap.Height, 0);
  RECT all{0, 0, bitmap.Width, bitmap.Height};
  EXPECT_EQ(ImgPaint(canvas.dc, &bitmap, nullptr, nullptr, &all, nullptr, SRCCOPY), IMG_SUCCESS);
  Image image;
  image.width = bitmap.Width;
  image.height = bitmap.Height;
  // Rows are pushed top to bottom and left to right, which is the order Image::at indexes.
  for (int y = 0; y < bitmap.Height; ++y)
    for (int x = 0; x < bitmap.Width; ++x) image.px.push_back(canvas.at(x, y));
  return image;
}

// The hit test as the picture source asks it: a view point (rows from the
// top) converted to the bitmap's own, then the pixel test.
bool OpaqueAt(const ImgBitmap& bitmap, int x, int y) {
  // The conversion rewrites both values in place, so it works on copies. The pixel test then takes
  // the row first and the column second, the reverse of this function's x, y.
  int column = x, row = y;
  EXPECT_EQ(ImgViewToBitmapPoint(&bitmap, 0, &column, &row), IMG_SUCCESS);
  return ImgIsPixelOpaque(&bitmap, row, column) != 0;
}

// The expected picture as raw RGBA, four bytes a pixel, rows top-down. rgb() packs a pixel into
// the 0x00RRGGBB form Image uses, so the two compare directly: bytes 255, 153, 153 give 0xFF9999.
struct Reference {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
  uint32_t rgb(int x, int y) const {
    const uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
    return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
  }
  uint8_t alpha(int x, int y) const { return rgba[(size_t(y) * width + x) * 4 + 3]; }
};

Reference LoadReference(const std::string& path, int w, int h) {
  Reference r;
  r.width = w;
  r.height = h;
  std::string bytes = testkit::ReadFile(path);
  r.rgba.assign(bytes.begin(), bytes.end());
  // This must be EXPECT, since the function returns a value. A file of the wrong length is
  // reported here and then brought to the full size, so later lookups stay inside the vector; the
  // missing pixels become zeros, which count as transparent black.
  EXPECT_EQ(r.rgba.size(), size_t(w) * h * 4) << path;
  r.rgba.resize(size_t(w) * h * 4);
  return r;
}

// The difference of the worst channel, not a sum: 0xFF0000 against 0xFA0300 gives 5 from red, 3
// from green and 0 from blue, so 5. A tolerance thus limits every channel separately. The top byte
// is ignored.
int Distance(uint32_t a, uint32_t b) {
  int d = 0;
  for (int shift = 0; shift < 24; shift += 8)
    d = std::max(d, std::abs(int((a >> shift) & 255) - int((b >> shift) & 255)));
  return d;
}

// Largest channel difference over the picture, skipping pixels a reference marks transparent.
int Compare(const Image& image, const Reference& ref, bool skipClear, std::string& where) {
  int worst = 0;
  for (int y = 0; y < ref.height; ++y)
    for (int x = 0; x < ref.width; ++x) {
      // A clear pixel shows the bitmap's transparent colour, which need not be the colour the
      // reference holds under zero alpha, so comparing the two would say nothing.
      if (skipClear && ref.alpha(x, y) == 0) continue;
      int d = Distance(image.at(x, y), ref.rgb(x, y));
      // Being strict, the test keeps the first of several equally bad pixels. When the pictures
      // are equal, `where` stays as the caller passed it.
      if (d > worst) {
        worst = d;
        std::ostringstream s;
        // The stream turns to hexadecimal only after the coordinates, so the position prints in
        // decimal and both colours in hex.
        s << "(" << x << "," << y << ") got " << std::hex << image.at(x, y) << " want " << ref.rgb(x, y);
        where = s.str();
      }
    }
  return worst;
}

// One line of table.txt: a fixture's name, what ImgGetFileInfo must report about it, and the
// largest channel difference its decoded pixels may show.
struct TableRow {
  std::string file;
  int format, width, height, bits, tolerance;
};

std::vector<TableRow> ReadTable() {
  std::vector<TableRow> rows;
  std::istringstream in(testkit::ReadFile(Fixture("table.txt")));
  // Fields are separated by white space, so a fixture's name cannot contain a blank. Reading stops
  // at the first line that does not parse, which would silently shorten the table; the caller
  // checks the number of rows for that reason.
  TableRow r;
  while (in >> r.file >> r.format >> r.width >> r.height >> r.bits >> r.tolerance) rows.push_back(r);
  return rows;
}

// Transparent pixels count too, since the colour under them is in the reference like any other.
// The result decides whether a palette of a given depth can hold the picture exactly.
size_t DistinctColors(const Reference& ref) {
  std::set<uint32_t> colors;
  for (int y = 0; y < ref.height; ++y)
    for (int x = 0; x < ref.width; ++x) colors.insert(ref.rgb(x, y));
  return colors.size();
}

bool AnyClear(const Reference& ref) {
  // Starts at the first alpha byte and steps a whole pixel at a time. Only a full zero counts as
  // clear; partly transparent pixels do not.
  for (size_t i = 3; i < ref.rgba.size(); i += 4)
    if (ref.rgba[i] == 0) return true;
  return false;
}

// Builds the bytes of a metafile with a placeable header: a red bar over the left 30 percent and
// the blue text "Hi" to its right, with the rest undrawn. The metafile tests need that undrawn
// part for their transparency checks.
std::string PlaceableMetafile() {
  HDC recorder = CreateMetaFileA(nullptr);
  SetWindowOrgEx(recorder, 0, 0, nullptr);
  // The window is the same 1000 by 500 units as the box in the header below, so recorded
  // coordinates map straight onto the picture.
  SetWindowExtEx(recorder, 1000, 500, nullptr);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  HGDIOBJ oldBrush = SelectObject(recorder, red);
  // Without a pen the bar has no outline, so it covers its own 300 units and nothing more.
  SelectObject(recorder, GetStockObject(NULL_PEN));
  Rectangle(recorder, 0, 0, 300, 500);
  HFONT font = CreateFontA(-300, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
  SelectObject(recorder, font);
  // Keeps the player from filling the cells behind the letters, so the space between the strokes
  // stays undrawn.
  SetBkMode(recorder, TRANSPARENT);
  SetTextColor(recorder, RGB(0, 0, 255));
  TextOutA(recorder, 400, 50, "Hi", 2);
  SelectObject(recorder, oldBrush);
  HMETAFILE metafile = CloseMetaFile(recorder);
  DeleteObject(red);
  DeleteObject(font);
  // Called without a buffer, the function returns the size needed, and the second call fills a
  // string of that size.
  UINT size = GetMetaFileBitsEx(metafile, 0, nullptr);
  std::string bits(size, '\0');
  GetMetaFileBitsEx(metafile, size, &bits[0]);
  DeleteMetaFile(metafile);
  // The placeable header: key, handle, box 0,0 - 1000,500 at 1000 units an inch, checksum.
  uint16_t words[11] = {0xCDD7, 0x9AC6, 0, 0, 0, 1000, 500, 1000, 0, 0, 0};
  // The checksum is the XOR of the ten words before it. Here 0xCDD7 ^ 0x9AC6 is 0x5711, the two
  // 1000s cancel, and XOR with 500 (0x01F4) gives 0x56E5. Changing any word of the box changes it,
  // so it is computed and not written out.
  for (int i = 0; i < 10; ++i) words[10] ^= words[i];
  // The length of 22 bytes is given explicitly because the header holds zero bytes, at which a
  // plain string constructor would stop.
  return std::string(reinterpret_cast<char*>(words), 22) + bits;
}

// ---- files ----

TEST(ImagingFiles, EveryFixtureGivesItsInformationAndPixelsAtEveryDepth) {
  std::vector<TableRow> table = ReadTable();
  // Without a lower limit an empty or cut-off table would let the loop pass having checked little
  // or nothing.
  ASSERT_GE(table.size(), 30u);
  LeakGuard guard;
  for (const TableRow& row : table) {
    SCOPED_TRACE(row.file);
    // The outer guard covers the whole test; this one ties a leak to the file named by the trace.
    LeakGuard rowGuard;
    const std::string path = Fixture(row.file);
    ImgFileInfo info{};
    ASSERT_EQ(ImgGetFileInfo(path.c_str(), &info), IMG_SUCCESS);
    EXPECT_EQ(info.Format, row.format);
    EXPECT_EQ(info.Width, row.width);
    EXPECT_EQ(info.Height, row.height);
    EXPECT_EQ(info.BitsPerPixel, row.bits);
    Reference ref = LoadReference(path + ".rgba", row.width, row.height);
    const bool clear = AnyClear(ref);
    const size_t colors = DistinctColors(ref);
    // Depth 0 asks for the depth the file itself has; every other value makes the loader convert.
    for (int depth : {0, 1, 4, 8, 16, 24, 32}) {
      SCOPED_TRACE("depth " + std::to_string(depth));
      Owned bitmap;
      // Initialising only fills in the record and allocates no pixels, so there is nothing to free
      // before the load.
      ImgInitBitmap(&bitmap, info.Width, info.Height, info.BitsPerPixel);
      ASSERT_EQ(ImgLoadFile(path.c_str(), &bitmap, depth, 1, nullptr), IMG_SUCCESS);
      const int expectDepth = depth ? depth : row.bits;
      EXPECT_EQ(bitmap->BitsPerPixel, expectDepth);
      EXPECT_EQ(bitmap->Width, row.width);
      EXPECT_EQ(bitmap->Height, row.height);
      // Transparency must survive at every depth, including those that have no alpha channel:
      // there it is carried by one colour of the bitmap.
      EXPECT_EQ(ImgHasTransparentColor(&bitmap.b), clear ? 1 : 0);
      if (expectDepth <= 8) {
        EXPECT_LE(bitmap->ColorCount, 1 << expectDepth);
      }
      // Exact wherever the depth holds every colour of the picture.
      int tolerance = row.tolerance;
      // A five-bit channel drops the low three bits of a value, so a channel can be off by up to
      // 7, as when 255 becomes 248. A tolerance of 0 would fail a correct conversion.
      if (expectDepth == 16) tolerance = std::max(tolerance, 8);
      // At 4 bits a picture with 16 colours must come back within its tolerance, while one with 17
      // has to lose some. Such a picture still gets the size, depth and transparency checks above;
      // only the pixel comparison is skipped.
      bool comparable = expectDepth >= 16 || colors <= (size_t(1) << expectDepth);
      if (!comparable) continue;
      std::string where;
      int worst = Compare(Pixels(bitmap.b), ref, clear, where);
      EXPECT_LE(worst, tolerance) << where;
    }
  }
}

TEST(ImagingFiles, TransparencyDeclaredByAnAlphaChannelIsTheTransparentColour) {
  LeakGuard guard;
  const std::string path = Fixture("tga32cut.tga");
  Reference ref = LoadReference(path + ".rgba", 37, 23);
  // The same 150 pixels must be clear at all three depths, although only the 32-bit bitmap has
  // room for an alpha value.
  for (int depth : {32, 24, 8}) {
    SCOPED_TRACE(depth);
    Owned bitmap;
    ASSERT_EQ(ImgLoadFile(path.c_str(), &bitmap, depth), IMG_SUCCESS);
    ASSERT_TRUE(ImgHasTransparentColor(&bitmap.b));
    // The count is checked besides the pixel by pixel comparison, so a reference file that lost
    // its clear area, 10 by 15 pixels, cannot make the test pass.
    int clearPixels = 0;
    for (int y = 0; y < 23; ++y)
      for (int x = 0; x < 37; ++x) {
        bool opaque = OpaqueAt(bitmap.b, x, y);
        EXPECT_EQ(opaque, ref.alpha(x, y) != 0) << x << "," << y;
        clearPixels += opaque ? 0 : 1;
      }
    EXPECT_EQ(clearPixels, 10 * 15);
  }
  // A picture whose file declares nothing has no transparent colour: every pixel is a hit.
  Owned plain;
  ASSERT_EQ(ImgLoadFile(Fixture("tga24.tga").c_str(), &plain, 0), IMG_SUCCESS);
  EXPECT_EQ(ImgHasTransparentColor(&plain.b), 0);
  EXPECT_NE(ImgIsPixelOpaque(&plain.b, 0, 0), 0);
}

// Saves every format at every depth from pictures whose colours fit that depth,
// reads each back, and leaves them with their expected pixels for check_saved.py.
TEST(ImagingFiles, SavedFilesReadBackAtTheDepthEachFormatStores) {
  // For each format, the depth asked for on saving and the depth the file must then report. The
  // two differ where a format cannot hold the depth: a 1-bit Targa is written at 8, a 16-bit PCX
  // at 24, and a JPEG at 24 whatever was asked.
  std::map<int, std::map<int, int>> stores = {
      {IMG_FORMAT_BMP, {{1, 1}, {4, 4}, {8, 8}, {16, 16}, {24, 24}, {32, 32}}},
      {IMG_FORMAT_TGA, {{1, 8}, {4, 8}, {8, 8}, {16, 16}, {24, 24}, {32, 32}}},
      {IMG_FORMAT_PCX, {{1, 1}, {4, 4}, {8, 8}, {16, 24}, {24, 24}, {32, 24}}},
      {IMG_FORMAT_TIFF, {{1, 1}, {4, 4}, {8, 8}, {16, 24}, {24, 24}, {32, 32}}},
      {IMG_FORMAT_JPEG, {{1, 24}, {4, 24}, {8, 24}, {16, 24}, {24, 24}, {32, 24}}},
      {IMG_FORMAT_EPS, {{1, 1}, {4, 4}, {8, 8}, {16, 24}, {24, 24}, {32, 24}}},
  };
  const std::map<int, std::string> ext = {{IMG_FORMAT_BMP, "bmp"}, {IMG_FORMAT_TGA, "tga"},
                                          {IMG_FORMAT_PCX, "pcx"}, {IMG_FORMAT_TIFF, "tif"},
                                          {IMG_FORMAT_JPEG, "jpg"}, {IMG_FORMAT_EPS, "eps"}};
  // The source for each depth. Loaded at that depth it must lose nothing, or the later comparison
  // would measure the loader instead of the writer. The 32-bit source is the one with a cut-out,
  // so it also tests how transparency is stored.
  const std::map<int, std::string> sourceFor = {{1, "bmp1.bmp"},   {4, "bmp4.bmp"},   {8, "bmp8.bmp"},
                                                {16, "bmp24.bmp"}, {24, "bmp24.bmp"}, {32, "tga32cut.tga"}};
  LeakGuard guard;
  // The result is ignored on purpose: the call fails when the folder is already there from an
  // earlier run or another test.
  CreateDirectoryA(Out("saved").c_str(), nullptr);
  std::ostringstream manifest;
  for (auto& [format, depths] : stores)
    for (auto& [depth, stored] : depths) {
      const std::string name = "save" + std::to_string(depth) + "." + ext.at(format);
      SCOPED_TRACE(name);
      LeakGuard rowGuard;
      Owned source;
      // JPEG loses detail, least on smooth pictures, so it gets its own source, loaded at 24 bits
      // for every depth asked. This keeps its tolerance of 24 meaningful.
      const std::string from = format == IMG_FORMAT_JPEG ? "smooth.bmp" : sourceFor.at(depth);
      ASSERT_EQ(ImgLoadFile(Fixture(from).c_str(), &source, format == IMG_FORMAT_JPEG ? 24 : depth), IMG_SUCCESS);
      const std::string path = Out("saved\\" + name);
      ASSERT_EQ(ImgSaveFile(path.c_str(), &source.b, format, depth, format == IMG_FORMAT_JPEG ? 16 : 0), IMG_SUCCESS);
      // The expected pixels come from the bitmap that was saved, not from the fixture, so any
      // change made while loading does not count against the writer.
      Image expected = Pixels(source.b);
      // The expected picture for the checker: RGBA, clear where the source is transparent.
      std::string raw;
      for (int y = 0; y < expected.height; ++y)
        for (int x = 0; x < expected.width; ++x) {
          uint32_t c = expected.at(x, y);
          bool opaque = OpaqueAt(source.b, x, y);
          // Bytes go out in the order red, green, blue, alpha, the same layout LoadReference
          // reads.
          raw += char(c >> 16);
          raw += char(c >> 8);
          raw += char(c);
          raw += char(opaque ? 255 : 0);
        }
      testkit::WriteFile(path + ".rgba", raw);
      const int tolerance = format == IMG_FORMAT_JPEG ? 24 : (stored == 16 ? 8 : 0);
      // One line for the checker: name, width, height, tolerance and a flag. The flag is 1 only
      // where the file itself must carry the transparency, that is for a source with a transparent
      // colour stored at 32 bits in something other than BMP.
      manifest << name << " " << expected.width << " " << expected.height << " " << tolerance << " "
               << (source->HasTransparentColor && stored == 32 && format != IMG_FORMAT_BMP ? 1 : 0) << "\n";
      // An EPS file is not read back here; its picture and manifest line, both written by now,
      // leave it to check_saved.py. A step added for every format belongs above this line.
      if (format == IMG_FORMAT_EPS) continue;
      ImgFileInfo info{};
      ASSERT_EQ(ImgGetFileInfo(path.c_str(), &info), IMG_SUCCESS);
      EXPECT_EQ(info.Format, format);
      EXPECT_EQ(info.BitsPerPixel, stored);
      Owned back;
      ASSERT_EQ(ImgLoadFile(path.c_str(), &back, 0), IMG_SUCCESS);
      Image got = Pixels(back.b);
      int worst = 0;
      for (size_t i = 0; i < got.px.size(); ++i) {
        // Turns the running index back into a position: with a width of 37, index 40 is x = 3, y =
        // 1.
        int x = int(i % got.width), y = int(i / got.width);
        // In files without alpha the colour under a transparent pixel is not held to anything. At
        // 32 bits it must come back as well, so those pixels are compared too.
        if (!OpaqueAt(source.b, x, y) && stored != 32) continue;
        worst = std::max(worst, Distance(got.px[i], expected.px[i]));
      }
      EXPECT_LE(worst, tolerance);
      // Targa and TIFF keep transparency in their alpha channel; BMP files are written without one.
      if (stored == 32 && format != IMG_FORMAT_BMP) {
        EXPECT_EQ(ImgHasTransparentColor(&back.b), ImgHasTransparentColor(&source.b));
      }
    }
  // Written once, after all formats. An ASSERT that fails above leaves the test before this point,
  // and the manifest is then not renewed.
  testkit::WriteFile(Out("saved\\manifest.txt"), manifest.str());
}

TEST(ImagingFiles, BrokenFilesGiveTheirCodes) {
  std::istringstream in(testkit::ReadFile(Fixture("broken\\expected.txt")));
  std::string name;
  int code;
  int count = 0;
  LeakGuard guard;
  while (in >> name >> code) {
    SCOPED_TRACE(name);
    ++count;
    const std::string path = Fixture("broken\\" + name);
    Owned bitmap;
    EXPECT_EQ(ImgLoadFile(path.c_str(), &bitmap, 0), code);
    // A failed load must leave the record empty. Otherwise a caller could paint or free pixels
    // that do not exist.
    EXPECT_EQ(bitmap->Pixels, nullptr);
    ImgFileInfo info{};
    int rc = ImgGetFileInfo(path.c_str(), &info);
    // The information call reads less than the load does, so damage in the pixel data may escape
    // it. It may succeed or give the same code as the load, but no third answer is accepted.
    EXPECT_TRUE(rc == code || rc == IMG_SUCCESS) << rc;
  }
  EXPECT_GE(count, 30);
}

// Every cut of a file and every change of a header byte is either read or refused: never a crash.
TEST(ImagingFiles, TruncatedAndAlteredFilesNeverCrash) {
  const char* files[] = {"bmp4rle.bmp", "bmp8rle.bmp", "bmp16_565.bmp", "bmp24os2.bmp", "bmp32v5.bmp",
                         "tga8maprle.tga", "tga16top.tga", "tga32cut.tga", "pcx1.pcx", "pcx4.pcx",
                         "pcx8.pcx", "pcx24.pcx"};
  const std::string scratch = Out("sweep.bin");
  LeakGuard guard;
  // One attempt writes the bytes to the scratch file, loads it and asks for its information. Both
  // answers must be success or a code from -1 to -27. A load that succeeds on altered bytes is
  // fine; Owned frees the result and the guard outside notices any leak.
  auto attempt = [&](const std::string& bytes) {
    testkit::WriteFile(scratch, bytes);
    Owned bitmap;
    int rc = ImgLoadFile(scratch.c_str(), &bitmap, 0);
    EXPECT_TRUE(rc == IMG_SUCCESS || (rc < 0 && rc >= -27)) << rc;
    ImgFileInfo info{};
    rc = ImgGetFileInfo(scratch.c_str(), &info);
    EXPECT_TRUE(rc == IMG_SUCCESS || (rc < 0 && rc >= -27)) << rc;
  };
  std::vector<std::pair<std::string, std::string>> pictures;
  for (const char* file : files) pictures.emplace_back(file, testkit::ReadFile(Fixture(file)));
  pictures.emplace_back("metafile", PlaceableMetafile());
  for (const auto& [file, good] : pictures) {
    SCOPED_TRACE(file);
    ASSERT_FALSE(good.empty());
    // Limits the cuts to at most 150 for a file of any size. For 1000 bytes the step is 1000 / 150
    // + 1 = 7, which gives 143 cuts; the added 1 keeps the step from being 0 for small files. The
    // first cut is an empty file.
    const size_t step = good.size() / 150 + 1;
    for (size_t cut = 0; cut < good.size(); cut += step) attempt(good.substr(0, cut));
    // Alterations stay in the first 140 bytes, where the headers are. In the high byte of a
    // little-endian size, 0x7F makes a huge positive number and 0xFF a negative one, while 0
    // empties the field: the values that upset size calculations.
    for (size_t at = 0; at < std::min<size_t>(good.size(), 140); ++at)
      for (char value : {'\0', '\xFF', '\x7F'}) {
        std::string altered = good;
        altered[at] = value;
        attempt(altered);
      }
  }
}

TEST(ImagingFiles, CallersGetTheRightCodes) {
  LeakGuard guard;
  // The same record goes through several failing loads before one succeeds, so a failure that left
  // pixels behind would show up in the guard.
  Owned bitmap;
  EXPECT_EQ(ImgLoadFile(Out("missing.bmp").c_str(), &bitmap, 0), IMG_ERR_FILE_NOT_FOUND);
  EXPECT_EQ(ImgLoadFile("", &bitmap, 0), IMG_ERR_INVALID_FILENAME);
  EXPECT_EQ(ImgLoadFile(Fixture("bmp24.bmp").c_str(), &bitmap, 7), IMG_ERR_BITS_PER_PIXEL);
  // GIF is recognised, with its own code, and never loaded.
  ImgFileInfo info{};
  ASSERT_EQ(ImgGetFileInfo(Fixture("pic.gif").c_str(), &info), IMG_SUCCESS);
  EXPECT_EQ(info.Format, IMG_FORMAT_GIF);
  EXPECT_EQ(info.BitsPerPixel, 8);
  EXPECT_EQ(ImgLoadFile(Fixture("pic.gif").c_str(), &bitmap, 0), IMG_ERR_NOT_AVAILABLE);

  ASSERT_EQ(ImgLoadFile(Fixture("bmp24.bmp").c_str(), &bitmap, 0), IMG_SUCCESS);
  const std::string target = Out("kept.bmp");
  // Gives the target known contents, so that the failing saves below can be shown not to have
  // opened and emptied it.
  ASSERT_TRUE(testkit::WriteFile(target, "old contents"));
  EXPECT_EQ(ImgSaveFile(target.c_str(), &bitmap.b, IMG_FORMAT_GIF, 8, 0), IMG_ERR_NOT_AVAILABLE);
  EXPECT_EQ(ImgSaveFile(target.c_str(), &bitmap.b, IMG_FORMAT_JPEG, 24, 300), IMG_ERR_QFACTOR);
  EXPECT_EQ(ImgSaveFile(target.c_str(), &bitmap.b, IMG_FORMAT_BMP, 12, 0), IMG_ERR_BITS_PER_PIXEL);
  EXPECT_EQ(ImgSaveFile(Out("no\\such\\folder\\x.bmp").c_str(), &bitmap.b, IMG_FORMAT_BMP, 24, 0), IMG_ERR_OPEN);
  EXPECT_EQ(testkit::ReadFile(target), "old contents");  // failed saves leave the old file alone
  ASSERT_EQ(ImgSaveFile(target.c_str(), &bitmap.b, IMG_FORMAT_BMP, 24, 0), IMG_SUCCESS);
  EXPECT_EQ(testkit::ReadFile(target).substr(0, 2), "BM");
  // No temporary files are left beside it.
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(Out("img*.tmp").c_str(), &found);
  EXPECT_EQ(search, INVALID_HANDLE_VALUE);
  // Closes the search only if a leftover was found; the check above has then already failed the
  // test.
  if (search != INVALID_HANDLE_VALUE) FindClose(search);

  // This plain copy keeps the pixel pointer of a bitmap that is freed on the next line. The
  // library has to recognise that the pointer no longer belongs to a live bitmap and refuse it,
  // rather than read the memory behind it.
  ImgBitmap stale = bitmap.b;
  ImgFreeBitmap(&bitmap);
  EXPECT_EQ(ImgSaveFile(target.c_str(), &stale, IMG_FORMAT_BMP, 24, 0), IMG_ERR_INVALID_BITMAP);
  EXPECT_EQ(ImgResize(&stale, 5, 5, 2), IMG_ERR_INVALID_BITMAP);
}

// ---- records ----

TEST(ImagingRecords, PlainCopiesSharePixelsAndOnlyOneFreeCounts) {
  // This test compares the counters itself and does without a LeakGuard, because it makes one bad
  // free on purpose and the guard would report it.
  const int startLive = ImgLiveBitmapCount();
  // Left uninitialised on purpose: ImgInitBitmap must set every field the calls below look at,
  // Pixels above all.
  ImgBitmap bitmap;
  ASSERT_EQ(ImgInitBitmap(&bitmap, 37, 23, 24), IMG_SUCCESS);
  EXPECT_EQ(bitmap.Pixels, nullptr);
  EXPECT_EQ(bitmap.Width, 37);
  EXPECT_EQ(ImgFreeBitmap(&bitmap), IMG_SUCCESS);  // an empty record frees nothing
  ASSERT_EQ(ImgLoadFile(Fixture("bmp24.bmp").c_str(), &bitmap, 0), IMG_SUCCESS);
  // Copying the struct copies the pointer, so `plain` and `bitmap` show the same pixels and count
  // as one live bitmap. ImgCopyBitmap allocates anew, which is why the count rises by 2 and not by
  // 3.
  ImgBitmap plain = bitmap;
  ImgBitmap copy{};
  ASSERT_EQ(ImgCopyBitmap(&copy, &bitmap), IMG_SUCCESS);
  EXPECT_EQ(ImgLiveBitmapCount(), startLive + 2);
  ASSERT_EQ(ImgShade(&copy, 500), IMG_SUCCESS);  // the copy is independent
  EXPECT_NE(Pixels(copy).px, Pixels(bitmap).px);
  // Shading the real copy changed neither of the two records that share pixels.
  EXPECT_EQ(Pixels(plain).px, Pixels(bitmap).px);
  EXPECT_EQ(ImgFreeBitmap(&copy), IMG_SUCCESS);
  EXPECT_EQ(ImgFreeBitmap(&bitmap), IMG_SUCCESS);
  EXPECT_EQ(bitmap.Pixels, nullptr);
  EXPECT_EQ(ImgLiveBitmapCount(), startLive);
  // A second free through a plain copy is refused and counted, and touches nothing.
  const int bad = ImgBadFreeCount();
  EXPECT_EQ(ImgFreeBitmap(&plain), IMG_ERR_INVALID_BITMAP);
  EXPECT_EQ(ImgBadFreeCount(), bad + 1);
  EXPECT_EQ(ImgLiveBitmapCount(), startLive);
}

TEST(ImagingRecords, ConvertBackFromTemporaryBringsWideDepthsToTwentyFourBits) {
  LeakGuard guard;
  // One file each of 32, 16, 24 and 8 bits: the first two must be changed by the conversion, the
  // last two must keep their depth.
  for (const char* file : {"tga32cut.tga", "tga16.tga", "tga24.tga", "bmp8.bmp"}) {
    SCOPED_TRACE(file);
    Owned own;
    ASSERT_EQ(ImgLoadFile(Fixture(file).c_str(), &own, 0), IMG_SUCCESS);
    const int before = own->BitsPerPixel;
    // Taken from the loaded bitmap, so the comparison below demands exactly the same colours:
    // going from 16 or 32 bits to 24 loses nothing.
    Image pictureBefore = Pixels(own.b);
    const BOOL keyed = own->HasTransparentColor;
    Owned temporary;
    ASSERT_EQ(ImgCopyToTemporary(&own.b, &temporary), IMG_SUCCESS);
    ASSERT_EQ(ImgConvertBack(&own.b, 0, &temporary.b, 1), IMG_SUCCESS);
    EXPECT_EQ(own->BitsPerPixel, before == 16 || before == 32 ? 24 : before);
    EXPECT_EQ(Pixels(own.b).px, pictureBefore.px);
    EXPECT_EQ(own->HasTransparentColor, keyed);
  }
}

// ---- transforms ----

TEST(ImagingTransforms, RightAngleRotationsMatchImageMagick) {
  LeakGuard guard;
  const struct {
    // Angles are in hundredths of a degree, so 9000 is a quarter turn clockwise. A turn of -9000
    // must give the same picture as 27000.
    int hundredths;
    const char* expected;
  } cases[] = {{9000, "rot90_im.bmp"}, {18000, "rot180_im.bmp"}, {27000, "rot270_im.bmp"}, {-9000, "rot270_im.bmp"}};
  for (const char* source : {"bmp24.bmp", "bmp8.bmp", "bmp4.bmp"}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(source) + " " + std::to_string(c.hundredths));
      Owned original, expected, turned;
      ASSERT_EQ(ImgLoadFile(Fixture(source).c_str(), &original, 0), IMG_SUCCESS);
      ASSERT_EQ(ImgLoadFile(Fixture(c.expected).c_str(), &expected, 24), IMG_SUCCESS);
      // Each case turns a fresh copy, so the original stays as the reference for the palette
      // comparison below.
      ASSERT_EQ(ImgCopyBitmap(&turned, &original.b), IMG_SUCCESS);
      ASSERT_EQ(ImgRotate(&turned, c.hundredths, 3, 0xFFFFFF), IMG_SUCCESS);
      ASSERT_EQ(turned->Width, expected->Width);
      ASSERT_EQ(turned->Height, expected->Height);
      EXPECT_EQ(turned->BitsPerPixel, original->BitsPerPixel);
      if (std::string(source) == "bmp24.bmp") {
        EXPECT_EQ(Pixels(turned.b).px, Pixels(expected.b).px);
      } else {
        // Palette pictures turn their own pixels exactly, as ImageMagick's turn moves them.
        Image mine = Pixels(original.b), got = Pixels(turned.b);
        // Brings the angle to 0 to 3 quarter turns. C++ keeps the sign in a remainder, so -9000
        // gives -1; adding 4 and taking the remainder again makes it 3, the same as for 27000.
        int quarter = ((c.hundredths / 9000) % 4 + 4) % 4;
        for (int y = 0; y < got.height; ++y)
          for (int x = 0; x < got.width; ++x) {
            // Finds the source pixel for each result pixel of a 37 by 23 picture, whose last
            // column is 36 and last row 22. After one quarter clockwise, the result's top left
            // pixel (0, 0) comes from (0, 22), the bottom left of the source; after three it comes
            // from (36, 0), the top right.
            int sx = quarter == 1 ? y : quarter == 2 ? 36 - x : 36 - y;
            int sy = quarter == 1 ? 22 - x : quarter == 2 ? 22 - y : x;
            ASSERT_EQ(got.at(x, y), mine.at(sx, sy)) << x << "," << y;
          }
      }
    }
  }
}

TEST(ImagingTransforms, OffAngleRotationGrowsTheCanvasWithTheFillColour) {
  LeakGuard guard;
  for (int depth : {24, 8}) {
    SCOPED_TRACE(depth);
    Owned bitmap;
    ASSERT_EQ(ImgLoadFile(Fixture("bmp24.bmp").c_str(), &bitmap, depth), IMG_SUCCESS);
    Image before = Pixels(bitmap.b);
    const COLORREF fill = RGB(10, 200, 30);
    ASSERT_EQ(ImgRotate(&bitmap, 4500, 3, fill), IMG_SUCCESS);
    // The box around a w by h picture turned by 45 degrees has sides of (w + h) times the sine of
    // 45 degrees: 60 * 0.7071 = 42.43, so 42 pixels each way.
    const int side = int(std::lround((37 + 23) * std::sqrt(0.5)));
    EXPECT_EQ(bitmap->Width, side);
    EXPECT_EQ(bitmap->Height, side);
    Image after = Pixels(bitmap.b);
    // The same colour as `fill` in the order Image uses. A COLORREF keeps red in its low byte, so
    // the two constants cannot be swapped.
    const uint32_t fillRgb = 0x0AC81E;
    // The four corners and (2, 2) lie outside the turned picture and must have the fill exactly,
    // at 8 bits too, so the palette has to contain that colour.
    for (auto [x, y] : {std::pair{0, 0}, {side - 1, 0}, {0, side - 1}, {side - 1, side - 1}, {2, 2}})
      EXPECT_EQ(after.at(x, y), fillRgb) << x << "," << y;
    // Red and green run smoothly across the picture: the middle keeps the middle's.
    uint32_t middle = after.at(side / 2, side / 2), source = before.at(18, 11);
    // The mask removes blue, which does not run smoothly and would make the comparison depend on
    // single pixels. At 8 bits the palette adds its own error, hence the wider limit.
    EXPECT_LE(Distance(middle & 0xFFFF00, source & 0xFFFF00), depth == 8 ? 40 : 12);
  }
}

// Smoothing never mixes the transparent colour into its neighbours: a turned and
// resized green cut-out shows only the transparent colour, green, the white fill
// and mixes of green and white.
TEST(ImagingTransforms, SmoothingLeavesNoFringeOfTheTransparentColour) {
  LeakGuard guard;
  for (int depth : {24, 8}) {
    SCOPED_TRACE(depth);
    Owned bitmap;
    ASSERT_EQ(ImgLoadFile(Fixture("cutgreen.tga").c_str(), &bitmap, depth), IMG_SUCCESS);
    ASSERT_TRUE(ImgHasTransparentColor(&bitmap.b));
    // Resizing comes before turning, so the second smoothing works on edges the first has already
    // softened, and both must respect the transparent colour.
    ASSERT_EQ(ImgResize(&bitmap, 61, 45, 2), IMG_SUCCESS);
    ASSERT_EQ(ImgRotate(&bitmap, 33000, 3, 0xFFFFFF), IMG_SUCCESS);
    ASSERT_TRUE(ImgHasTransparentColor(&bitmap.b));
    const COLORREF k = bitmap->TransparentColor;
    // Swaps the COLORREF, red in the low byte, into the 0x00RRGGBB order of the pixels. Without
    // the swap the key would match only colours whose red and blue are equal.
    const uint32_t key = (uint32_t(GetRValue(k)) << 16) | (uint32_t(GetGValue(k)) << 8) | GetBValue(k);
    int clear = 0;
    for (uint32_t c : Pixels(bitmap.b).px) {
      if (c == key) {
        ++clear;
        continue;
      }
      uint8_t r = uint8_t(c >> 16), g = uint8_t(c >> 8), b = uint8_t(c);
      // Pure green is (0, 255, 0) and white (255, 255, 255), so a mix of them has full green and
      // equal red and blue, as in (128, 255, 128). A colour outside that line has something else
      // blended in. The slack of 5 and 8 allows for rounding and the palette.
      EXPECT_TRUE(g >= 250 && std::abs(int(r) - int(b)) <= 8) << std::hex << c;
    }
    // The loop alone would also pass if the transparent area had vanished, so a minimum number of
    // clear pixels is required.
    EXPECT_GT(clear, 150);
  }
}

TEST(ImagingTransforms, ShadingMovesEveryChannelSixtyPercentTowardWhite) {
  LeakGuard guard;
  // The expected shade of one colour, channel by channel, with integer division: 0 becomes 6 * 255
  // / 10 = 153 (0x99), 100 becomes 100 + 93 = 193, and 255 stays. The pixels are compared exactly,
  // so the library must round down in the same way.
  auto light = [](uint32_t c) {
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
      int x = (c >> shift) & 255;
      out |= uint32_t(x + 6 * (255 - x) / 10) << shift;
    }
    return out;
  };
  EXPECT_EQ(light(0xFF0000), 0xFF9999u);  // the pure red pen of shaded clip art
  for (auto [file, depth] : {std::pair{"bmp24.bmp", 24}, {"bmp24.bmp", 32}, {"bmp8.bmp", 8}, {"bmp1.bmp", 1}}) {
    SCOPED_TRACE(file + std::string(" ") + std::to_string(depth));
    Owned bitmap;
    ASSERT_EQ(ImgLoadFile(Fixture(file).c_str(), &bitmap, depth), IMG_SUCCESS);
    Image before = Pixels(bitmap.b);
    ASSERT_EQ(ImgShade(&bitmap, 500), IMG_SUCCESS);
    Image after = Pixels(bitmap.b);
    for (size_t i = 0; i < before.px.size(); ++i) ASSERT_EQ(after.px[i], light(before.px[i])) << i;
  }
  // The transparent colour stays transparent.
  Owned keyed;
  ASSERT_EQ(ImgLoadFile(Fixture("tga32cut.tga").c_str(), &keyed, 0), IMG_SUCCESS);
  ASSERT_EQ(ImgShade(&keyed, 500), IMG_SUCCESS);
  EXPECT_FALSE(OpaqueAt(keyed.b, 15, 10));
  // A shade of 0 is refused as an invalid parameter, not treated as "no change".
  EXPECT_EQ(ImgShade(&keyed, 0), IMG_ERR_INVALID_PARAMETER);
}

TEST(ImagingTransforms, ResizeAndFlip) {
  LeakGuard guard;
  Owned bitmap;
  ASSERT_EQ(ImgLoadFile(Fixture("bmp24.bmp").c_str(), &bitmap, 0), IMG_SUCCESS);
  Image before = Pixels(bitmap.b);
  Owned flipped;
  ImgCopyBitmap(&flipped, &bitmap.b);
  ASSERT_EQ(ImgFlip(&flipped), IMG_SUCCESS);
  Image upside = Pixels(flipped.b);
  // Flipping turns the picture upside down: row y comes from row 22 - y, and columns stay where
  // they are.
  for (int y = 0; y < 23; ++y)
    for (int x = 0; x < 37; ++x) ASSERT_EQ(upside.at(x, y), before.at(x, 22 - y));

  // The thumbnail path: a picture fitted into 80 x 80 keeps its depth and palette.
  for (auto [w, h] : {std::pair{80, 50}, {10, 6}, {37, 23}, {1, 1}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    Owned copy;
    ImgCopyBitmap(&copy, &bitmap.b);
    ASSERT_EQ(ImgResize(&copy, w, h, 2), IMG_SUCCESS);
    EXPECT_EQ(copy->Width, w);
    EXPECT_EQ(copy->Height, h);
    Image after = Pixels(copy.b);
    // Corners keep the corner colours (within what averaging neighbours can move).
    if (w >= 37) {
      // Checked only when the picture is not made narrower. When it shrinks, a corner pixel
      // averages many source pixels and may rightly differ from the corner's colour.
      EXPECT_LE(Distance(after.at(0, 0), before.at(0, 0)), 2);
      EXPECT_LE(Distance(after.at(w - 1, h - 1), before.at(36, 22)), 2);
    }
  }
  // An even colour stays exactly even at any size.
  Owned even;
  ASSERT_EQ(ImgLoadFile(Fixture("bmp8.bmp").c_str(), &even, 8), IMG_SUCCESS);
  ASSERT_EQ(ImgShade(&even, 1000), IMG_SUCCESS);  // every entry white
  ASSERT_EQ(ImgResize(&even, 80, 50, 2), IMG_SUCCESS);
  EXPECT_EQ(even->BitsPerPixel, 8);
  // Averaging equal colours must return that colour. Weights that did not add up to the whole, or
  // a palette match that drifted, would show as a pixel slightly off white.
  for (uint32_t c : Pixels(even.b).px) ASSERT_EQ(c, 0xFFFFFFu);
  EXPECT_EQ(ImgResize(&even, 0, 5, 2), IMG_ERR_INVALID_SIZE);
}

// ---- painting ----

TEST(ImagingPaint, AnisotropicMappingPutsThePixelsWhereTheyBelong) {
  LeakGuard guard;
  Owned bitmap;
  ASSERT_EQ(ImgLoadFile(Fixture("bmp24.bmp").c_str(), &bitmap, 0), IMG_SUCCESS);
  Image picture = Pixels(bitmap.b);
  const uint32_t background = 0x123456;
  Canvas canvas(200, 200, background);
  SetMapMode(canvas.dc, MM_ANISOTROPIC);
  SetWindowOrgEx(canvas.dc, 10, 20, nullptr);
  SetWindowExtEx(canvas.dc, 100, 100, nullptr);
  SetViewportExtEx(canvas.dc, 200, 300, nullptr);  // x twice, y three times
  // Worked through the mapping, the left edge is (20 - 10) * 2 = 20 and the top (30 - 20) * 3 = 30
  // in device pixels. The width is 74 * 2 = 148 for 37 pixels and the height 23 * 3 = 69 for 23
  // rows, so each picture pixel covers 4 by 3.
  RECT logical{20, 30, 20 + 37 * 2, 30 + 23};       // each pixel: 4 x 3 device pixels
  for (bool transparent : {false, true}) {
    int rc = transparent ? ImgPaintTransparent(canvas.dc, &bitmap.b, nullptr, nullptr, &logical, nullptr, SRCCOPY)
                         : ImgPaint(canvas.dc, &bitmap.b, nullptr, nullptr, &logical, nullptr, SRCCOPY);
    ASSERT_EQ(rc, IMG_SUCCESS);
    for (int y = 0; y < 23; ++y)
      for (int x = 0; x < 37; ++x) ASSERT_EQ(canvas.at(20 + 4 * x + 2, 30 + 3 * y + 1), picture.at(x, y)) << x << "," << y;
    // These four look one device pixel beyond the left, right, top and bottom edges, at x = 19 and
    // 168 and y = 29 and 99. A rectangle rounded outward by one would be caught here.
    EXPECT_EQ(canvas.at(19, 40), background);
    EXPECT_EQ(canvas.at(20 + 4 * 37, 40), background);
    EXPECT_EQ(canvas.at(30, 29), background);
    EXPECT_EQ(canvas.at(30, 30 + 3 * 23), background);
  }
}

TEST(ImagingPaint, TransparentPaintSkipsExactlyTheTransparentColourAndHitTestsAgree) {
  LeakGuard guard;
  Owned bitmap;
  ASSERT_EQ(ImgLoadFile(Fixture("tga32cut.tga").c_str(), &bitmap, 24), IMG_SUCCESS);
  ASSERT_TRUE(ImgHasTransparentColor(&bitmap.b));
  Image plain = Pixels(bitmap.b);
  const uint32_t background = 0x405060;
  Canvas canvas(100, 60, background);
  SetMapMode(canvas.dc, MM_ANISOTROPIC);
  SetWindowExtEx(canvas.dc, 1, 1, nullptr);
  // One logical unit is two device pixels, so every picture pixel covers a 2 by 2 block. The loop
  // checks all four, which catches a transparency mask stretched differently from the picture.
  SetViewportExtEx(canvas.dc, 2, 2, nullptr);
  RECT logical{0, 0, 37, 23};
  ASSERT_EQ(ImgPaintTransparent(canvas.dc, &bitmap.b, nullptr, nullptr, &logical, nullptr, SRCCOPY), IMG_SUCCESS);
  int skipped = 0;
  // RGB() puts its first argument in the low byte. Passing blue first therefore yields 0x00RRGGBB,
  // the order plain.at() returns.
  const uint32_t key = RGB(GetBValue(bitmap->TransparentColor), GetGValue(bitmap->TransparentColor),
                           GetRValue(bitmap->TransparentColor));
  for (int y = 0; y < 23; ++y)
    for (int x = 0; x < 37; ++x) {
      bool opaque = OpaqueAt(bitmap.b, x, y);
      // The hit test and the painted colour are two separate ways to learn that a pixel is clear,
      // and both must name the same pixels, or a click would miss what the user sees.
      EXPECT_EQ(opaque, plain.at(x, y) != key) << x << "," << y;
      for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx)
          ASSERT_EQ(canvas.at(2 * x + dx, 2 * y + dy), opaque ? plain.at(x, y) : background) << x << "," << y;
      skipped += opaque ? 0 : 1;
    }
  EXPECT_EQ(skipped, 150);
  // A point on the far edge of the picture counts as its last pixel.
  EXPECT_NE(ImgIsPixelOpaque(&bitmap.b, 23, 37), 0);
  // A point just before the first row and column counts as a hit too, as rounding of a view point
  // can produce one.
  EXPECT_NE(ImgIsPixelOpaque(&bitmap.b, -1, -1), 0);
}

// Printed through the PostScript driver, a transparent picture shows the page
// under its transparent colour (check_saved.py renders the page with Ghostscript).
TEST(ImagingPaint, TransparentPaintOnAPrinter) {
  LeakGuard guard;
  Owned bitmap;
  ASSERT_EQ(ImgLoadFile(Fixture("cutgreen.tga").c_str(), &bitmap, 24), IMG_SUCCESS);
  HDC dc = CreateDCA("WINSPOOL", "PDF", nullptr, nullptr);
  ASSERT_NE(dc, nullptr) << "no printer: the rig's CUPS queue is missing";
  CreateDirectoryA(Out("saved").c_str(), nullptr);
  const std::string output = Out("saved\\printed.ps");
  DOCINFOA doc{};
  doc.cbSize = sizeof doc;
  doc.lpszDocName = "transparent picture";
  // Sends the printer's output to this file instead of the queue, where the checker finds it.
  doc.lpszOutput = output.c_str();
  ASSERT_GT(StartDocA(dc, &doc), 0);
  ASSERT_GT(StartPage(dc), 0);
  HBRUSH grey = CreateSolidBrush(RGB(128, 128, 128));
  RECT page{200, 200, 200 + 37 * 20, 200 + 23 * 20};
  // The grey area reaches beyond the picture on all sides: 100 to 1100 across against 200 to 940.
  // Grey must therefore show both around the picture and through its cut-out.
  RECT under{100, 100, 1100, 800};
  FillRect(dc, &under, grey);
  DeleteObject(grey);
  EXPECT_EQ(ImgPaintTransparent(dc, &bitmap.b, nullptr, nullptr, &page, nullptr, SRCCOPY), IMG_SUCCESS);
  // The page and then the document must be ended before the output file is complete. The check
  // below sees only that it exists; its contents are judged by check_saved.py.
  ASSERT_GT(EndPage(dc), 0);
  ASSERT_GT(EndDoc(dc), 0);
  DeleteDC(dc);
  EXPECT_TRUE(testkit::FileExists(output));
}

TEST(ImagingPaint, BitmapFromTheDeviceBitmapOfAnExport) {
  LeakGuard guard;
  // As the document export draws: a screen-compatible bitmap in a memory DC under anisotropic mapping.
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  // Made compatible with the screen DC, not the memory DC: a new memory DC holds a one-pixel
  // monochrome bitmap, and one compatible with that would have no colours.
  HBITMAP device = CreateCompatibleBitmap(screen, 77, 51);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(memory, device);
  SetMapMode(memory, MM_ANISOTROPIC);
  SetWindowExtEx(memory, 770, 510, nullptr);
  SetViewportExtEx(memory, 77, 51, nullptr);
  RECT all{0, 0, 770, 510};
  FillRect(memory, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  // Ten logical units make one device pixel, so the box covers 10 to 30 across and 10 to 20 down.
  // FillRect leaves out the right and bottom edges: (29, 19) is the last red pixel and (30, 20) is
  // already white, as checked below.
  RECT box{100, 100, 300, 200};
  FillRect(memory, &box, red);
  DeleteObject(red);
  SetMapMode(memory, MM_TEXT);
  Owned bitmap;
  // The bitmap is read while it is still selected into the memory DC, so the library must cope
  // with that. The copy is its own, and the device bitmap can go before the pixels are looked at.
  ASSERT_EQ(ImgFromDeviceBitmap(device, &bitmap, nullptr), IMG_SUCCESS);
  SelectObject(memory, old);
  DeleteDC(memory);
  DeleteObject(device);
  EXPECT_EQ(bitmap->Width, 77);
  EXPECT_EQ(bitmap->Height, 51);
  EXPECT_EQ(bitmap->BitsPerPixel, 24);
  Image image = Pixels(bitmap.b);
  EXPECT_EQ(image.at(15, 15), 0xFF0000u);
  EXPECT_EQ(image.at(29, 19), 0xFF0000u);
  EXPECT_EQ(image.at(5, 5), 0xFFFFFFu);
  EXPECT_EQ(image.at(30, 20), 0xFFFFFFu);
  // The refused call must also leave the record as it was, because the save below still uses its
  // pixels.
  EXPECT_EQ(ImgFromDeviceBitmap(nullptr, &bitmap, nullptr), IMG_ERR_INVALID_BITMAP);
  // And it saves as the export does: JPEG at 24 bits with quality factor 16.
  EXPECT_EQ(ImgSaveFile(Out("export.jpg").c_str(), &bitmap.b, IMG_FORMAT_JPEG, 24, 16), IMG_SUCCESS);
}

TEST(ImagingPaint, PalettesAndDisplayMode) {
  LeakGuard guard;
  RGBQUAD fixed[256];
  ASSERT_EQ(ImgGetFixedPalette(fixed, 8), IMG_SUCCESS);
  auto rgb = [](const RGBQUAD& q) { return (uint32_t(q.rgbRed) << 16) | (uint32_t(q.rgbGreen) << 8) | q.rgbBlue; };
  EXPECT_EQ(rgb(fixed[0]), 0x000000u);
  EXPECT_EQ(rgb(fixed[255]), 0xFFFFFFu);
  EXPECT_EQ(rgb(fixed[7]), 0xC0C0C0u);
  EXPECT_EQ(rgb(fixed[249]), 0xFF0000u);  // red, blue last: the library gives blue, green, red
  std::set<uint32_t> cube;
  // Entries 10 to 225 are 216 = 6 * 6 * 6 colours. Collecting them in a set shows that none
  // repeats, and 0x336699 is a member because each of its channels is a multiple of 0x33.
  for (int i = 10; i < 226; ++i) cube.insert(rgb(fixed[i]));
  EXPECT_EQ(cube.size(), 216u);
  EXPECT_TRUE(cube.count(0x336699));
  EXPECT_EQ(ImgGetFixedPalette(fixed, 5), IMG_ERR_BITS_PER_PIXEL);

  Owned eight, wide;
  ASSERT_EQ(ImgLoadFile(Fixture("bmp4.bmp").c_str(), &eight, 0), IMG_SUCCESS);
  ASSERT_EQ(ImgLoadFile(Fixture("bmp24.bmp").c_str(), &wide, 0), IMG_SUCCESS);
  HDC screen = GetDC(nullptr);
  // A bitmap with a palette gets a logical palette of its own colours, as many as ColorCount says.
  // One without, like the 24-bit picture, gets 256 standard entries. The caller owns both and
  // deletes them.
  HPALETTE own = ImgCreatePaintPalette(screen, &eight.b);
  HPALETTE standard = ImgCreatePaintPalette(screen, &wide.b);
  ReleaseDC(nullptr, screen);
  ASSERT_NE(own, nullptr);
  ASSERT_NE(standard, nullptr);
  // With no buffer and a count of 0, GetPaletteEntries returns the number of entries in the
  // palette.
  EXPECT_EQ(GetPaletteEntries(own, 0, 0, nullptr), UINT(eight->ColorCount));
  EXPECT_EQ(GetPaletteEntries(standard, 0, 0, nullptr), 256u);
  DeleteObject(own);
  DeleteObject(standard);

  ASSERT_EQ(ImgSetDisplayMode(171, 40), IMG_SUCCESS);
  int mode = 0, value = 0;
  ImgGetDisplayMode(&mode, &value);
  EXPECT_EQ(mode, 171);
  EXPECT_EQ(value, 40);
  // The display mode belongs to the whole library, not to a bitmap, so it is set back to the
  // values the sequence tests use.
  ImgSetDisplayMode(130, 130);
}

// ---- the editor's call sequences ----

// A picture frame's raster source: load, shade, convert a 32-bit Targa, then
// for a turned frame resize, flip and turn a copy, and paint it.
TEST(ImagingSequences, PictureSourceLoadsTurnsAndPaints) {
  LeakGuard guard;
  const std::string path = Fixture("cutgreen.tga");
  ImgSetDisplayMode(130, 130);
  ImgFileInfo info{};
  ASSERT_EQ(ImgGetFileInfo(path.c_str(), &info, 0, nullptr), IMG_SUCCESS);
  Owned own;
  ASSERT_EQ(ImgInitBitmap(&own, info.Width, info.Height, info.BitsPerPixel), IMG_SUCCESS);
  ASSERT_EQ(ImgLoadFile(path.c_str(), &own, info.BitsPerPixel, 1, nullptr), IMG_SUCCESS);
  ASSERT_EQ(ImgShade(&own, 500), IMG_SUCCESS);
  Owned temporary;
  ASSERT_EQ(ImgCopyToTemporary(&own.b, &temporary), IMG_SUCCESS);
  ASSERT_EQ(ImgConvertBack(&own.b, 0, &temporary.b, 1), IMG_SUCCESS);
  // Freed by hand as soon as the conversion is done; the Owned destructor then finds null Pixels
  // and does nothing.
  ImgFreeBitmap(&temporary);
  EXPECT_EQ(own->BitsPerPixel, 24);
  // The transparent colour has to come through the shading, which changes every other colour, and
  // through the drop from 32 to 24 bits.
  ASSERT_TRUE(ImgHasTransparentColor(&own.b));

  Owned working;
  // The frame's own bitmap stays as loaded. Turning smooths and enlarges, so each new angle should
  // start from the original and not from an earlier result.
  ASSERT_EQ(ImgCopyBitmap(&working, &own.b), IMG_SUCCESS);
  ASSERT_EQ(ImgResize(&working, 74, 46, 2), IMG_SUCCESS);
  ASSERT_EQ(ImgFlip(&working), IMG_SUCCESS);
  // A turn of 30 degrees the other way is given as 330 degrees, here 33000 hundredths. White fills
  // the corners that the larger canvas adds.
  ASSERT_EQ(ImgRotate(&working, (360 - 30) * 100, 3, 0xFFFFFF), IMG_SUCCESS);
  EXPECT_GT(working->Width, 74);
  ASSERT_TRUE(ImgHasTransparentColor(&working.b));

  const uint32_t background = 0x203040;
  Canvas canvas(working->Width, working->Height, background);
  HPALETTE palette = ImgCreatePaintPalette(canvas.dc, &working.b);
  HPALETTE previous = SelectPalette(canvas.dc, palette, FALSE);
  RealizePalette(canvas.dc);
  RECT device{0, 0, working->Width, working->Height};
  ASSERT_EQ(ImgPaintTransparent(canvas.dc, &working.b, nullptr, nullptr, &device, nullptr, SRCCOPY), IMG_SUCCESS);
  // The old palette goes back before the new one is deleted, since a palette still selected into a
  // DC must not be deleted.
  SelectPalette(canvas.dc, previous, FALSE);
  DeleteObject(palette);
  EXPECT_EQ(canvas.at(0, 0), 0xFFFFFFu);  // the corners the turn added are white, not see-through
  int through = 0;
  for (int y = 0; y < working->Height; ++y)
    for (int x = 0; x < working->Width; ++x) {
      bool hit = OpaqueAt(working.b, x, y);
      // A pixel counts as a hit exactly when painting covered the background. This works because
      // the background is a colour the shaded green and white picture does not contain.
      ASSERT_EQ(hit, canvas.at(x, y) != background) << x << "," << y;
      through += hit ? 0 : 1;
    }
  EXPECT_GT(through, 300);
}

// An import preview of the gallery: at most 8 bits, fitted into 80 x 80, saved as an 8-bit BMP.
TEST(ImagingSequences, ImportPreviewThumbnail) {
  LeakGuard guard;
  const std::string path = Fixture("jpeg24.jpg");
  ImgFileInfo info{};
  ASSERT_EQ(ImgGetFileInfo(path.c_str(), &info, 0, nullptr), IMG_SUCCESS);
  const int bits = std::min(info.BitsPerPixel, 8);
  ImgSetDisplayMode(130, 130);
  Owned bitmap;
  ImgInitBitmap(&bitmap, info.Width, info.Height, bits);
  // GIF files are recognised but not loaded, so the sequence must rule them out before the load.
  ASSERT_NE(info.Format, IMG_FORMAT_GIF);
  ASSERT_EQ(ImgLoadFile(path.c_str(), &bitmap, bits, 1, nullptr), IMG_SUCCESS);
  // The longer side becomes 80 and the other follows in proportion. MulDiv rounds to the nearest:
  // 80 * 23 / 37 = 49.7 gives 50. A square picture takes the second branch and becomes 80 by 80.
  const int w = info.Width > info.Height ? 80 : MulDiv(80, info.Width, info.Height);
  const int h = info.Width > info.Height ? MulDiv(80, info.Height, info.Width) : 80;
  ASSERT_EQ(ImgResize(&bitmap, w, h, 2), IMG_SUCCESS);
  const std::string preview = Out("CAT.BMP");
  ASSERT_EQ(ImgSaveFile(preview.c_str(), &bitmap.b, IMG_FORMAT_BMP, 8, 0, 0), IMG_SUCCESS);
  ImgFileInfo saved{};
  ASSERT_EQ(ImgGetFileInfo(preview.c_str(), &saved), IMG_SUCCESS);
  EXPECT_EQ(saved.Format, IMG_FORMAT_BMP);
  EXPECT_EQ(saved.Width, 80);
  EXPECT_EQ(saved.Height, MulDiv(80, 23, 37));
  EXPECT_EQ(saved.BitsPerPixel, 8);
}

// ---- metafiles ----

TEST(ImagingMetafiles, TextIsRasterisedAndWhatIsNotDrawnIsTransparent) {
  LeakGuard guard;
  const std::string path = Out("text.wmf");
  ASSERT_TRUE(testkit::WriteFile(path, PlaceableMetafile()));
  ImgFileInfo info{};
  ASSERT_EQ(ImgGetFileInfo(path.c_str(), &info), IMG_SUCCESS);
  EXPECT_EQ(info.Format, IMG_FORMAT_WMF);
  EXPECT_EQ(info.Width, 96);  // one inch at the screen's 96 dots
  // Half as high as wide: 500 units at 1000 to the inch are half an inch, so 48 pixels.
  EXPECT_EQ(info.Height, 48);
  Owned bitmap;
  ASSERT_EQ(ImgLoadFile(path.c_str(), &bitmap, 24), IMG_SUCCESS);
  ASSERT_TRUE(ImgHasTransparentColor(&bitmap.b));
  Image image = Pixels(bitmap.b);
  auto opaque = [&](int x, int y) { return OpaqueAt(bitmap.b, x, y); };
  // The bar ends at 300 / 1000 * 96 = 28.8 pixels, so (10, 24) is well inside it.
  EXPECT_TRUE(opaque(10, 24));
  EXPECT_EQ(image.at(10, 24), 0xFF0000u);
  EXPECT_FALSE(opaque(95, 47));
  // Counts the drawn pixels to the right of the bar, where the text starts at about 38. More than
  // 30 shows that letters were drawn. Fewer than 1920 of the 2688 pixels there shows that the area
  // behind them stayed clear.
  int text = 0;
  for (int y = 0; y < 48; ++y)
    for (int x = 40; x < 96; ++x) text += opaque(x, y) ? 1 : 0;
  EXPECT_GT(text, 30);
  EXPECT_LT(text, 40 * 48);
}

// ---- messages ----

TEST(ImagingMessages, EveryCodeHasItsText) {
  // The texts are compared letter for letter, spelling included. Codes missing from the map, such
  // as -20 and 0, must give the general text.
  const std::map<int, const char*> texts = {
      {-1, "Not enough memory available!"},
      {-2, "Invalid bitmap handle!"},
      {-3, "Not enough memory available!"},
      {-4, "Error seeking to position!"},
      {-5, "Error writing file!"},
      {-6, "File not present - abort!"},
      {-7, "Error reading file!"},
      {-8, "Invalid filename specified!"},
      {-9, "Invalid file format!"},
      {-10, "File not found!"},
      {-11, "Invalid width/height!"},
      {-12, "Image format recognized, but sub-type not supported!"},
      {-13, "Invalid parmameter!"},
      {-14, "Not able to open file!"},
      {-15, "Unknown compression format!"},
      {-16, "Not available for file format requested!"},
      {-17, "VGA card only supports 256 colors (8 bit)!"},
      {-18, "Printer error!"},
      {-19, "Data CRC check error!"},
      {-21, "Invalid QFactor specified!"},
      {-22, "TARGA not installed!"},
      {-23, "Invalid compression format!"},
      {-24, "X origin specified invalid!"},
      {-25, "Y origin specified invalid!"},
      {-26, "Invalid video mode!"},
      {-27, "Invalid bits/pixel!"},
      {-28, "Invalid window size!"},
      {-29, "Escape key pressed!"},
      {-65, "Stamp not found!"},
      {-70, "Invalid group 3 data!"},
      {-71, "Group3 code end of code!"},
      {-72, "Group3 code end of code!"},
      {-73, "Premature EOF at scanline!"},
      {-74, "Premature end-of-line code!"},
      {-75, "Premature end-of-line code!"},
      {-76, "Premature end-of-line code!"},
      {-77, "Premature end-of-line code!"},
      {-78, "Bad version number!"},
      {-79, "Source manager not found!"},
      {-80, "Failure due to unknown causes!"},
      {-81, "Not enough memory to perform operation!"},
      {-82, "No Data Source!"},
      {-83, "DS is connected to max possible apps!"},
      {-84, "DS or DSM reported error, app shouldn't!"},
      {-85, "Unknown capability!"},
      {-86, "Unrecognized MSG DG DAT combination!"},
      {-87, "Data parameter out of range!"},
      {-88, "DG DAT MSG out of expected sequence!"},
      {-89, "Unknown destination App/Src in DSM_Entry!"},
      {-90, "Operation was cancelled!"},
  };
  // The range goes past both ends of the map, so unknown negative codes, 0 and positive numbers
  // are tried as well.
  for (int code = -100; code <= 10; ++code) {
    auto known = texts.find(code);
    const std::string want = known != texts.end() ? known->second : "Internal or Unrecognized Error!";
    EXPECT_EQ(LoadImagingErrorText(code), want) << code;
  }
  EXPECT_EQ(ImagingErrorStringId(-1), 33100u);
  EXPECT_EQ(ImagingErrorStringId(-21), 33119u);
  // The ids do not simply follow the codes. From -22 to -90 there are 30 codes, but the id rises
  // only by 26, from 33119 to 33145, which fits -72, -75, -76 and -77 sharing the string of the
  // code before them. Unknown codes take the next id, 33146.
  EXPECT_EQ(ImagingErrorStringId(-90), 33145u);
  EXPECT_EQ(ImagingErrorStringId(-20), 33146u);
  EXPECT_EQ(ImagingErrorStringId(5), 33146u);
}

}  // namespace
