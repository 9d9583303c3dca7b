// The picture object: BMP files from Pillow read and drawn, pictures written back
// (the checker reads them with Pillow), a table of damaged files refused, and the
// preview's scaling and display modes.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "dib.h"
#include "prefs_testkit.h"
#include "testkit.h"

namespace {

// The folder is set once by main before the tests start. Tests that load Pillow's pictures go
// through Fixture and depend on it, while those built on MakeBmp or Picture24 do not.
std::string g_fixtures;  // --fixtures=<folder of Pillow's pictures>

std::string Fixture(const char* name) { return testkit::JoinPath(g_fixtures, name); }
std::string Out(const std::string& name) { return testkit::JoinPath(testkit::TestOut(), name); }

// A memory file holding the bytes, positioned at `at`.
struct BytesFile {
  CMemFile file;
  // An empty string writes nothing, which leaves a file of length zero for the empty-file case.
  // Writing moves the position to the end, so without the seek a reader would start behind the
  // last byte.
  explicit BytesFile(const std::string& bytes, DWORD at = 0) {
    if (!bytes.empty()) file.Write(bytes.data(), (UINT)bytes.size());
    file.Seek((LONG)at, CFile::begin);
  }
};

// ----- BMP files made to measure --------------------------------------------------

COLORREF TableColour(int i) { return RGB((i * 16) & 0xFF, 0, (255 - i * 16) & 0xFF); }

// The defaults describe a valid picture: 4 by 2 pixels at 24 bits, two rows of 12 bytes, 24 pixel
// bytes behind 54 bytes of headers. A test changes just the fields it is about, and MakeBmp does
// not check that they agree, which is how the damaged files come about.
struct BmpLayout {
  char magic[2] = {'B', 'M'};
  LONG width = 4, height = 2;
  WORD bpp = 24;
  DWORD compression = BI_RGB;
  DWORD clrUsed = 0;
  DWORD sizeImage = 0;
  DWORD infoSize = 40;     // value of biSize
  DWORD infoBytes = 40;    // bytes of header actually written
  int tableEntries = -1;   // -1: what the header announces
  DWORD masks = 0;         // bytes of bit-field masks written after the header
  DWORD gap = 0;           // bytes between the colour table and the pixels
  LONG offBitsDelta = 0;   // added to the honest bfOffBits
  DWORD offBitsAbsolute = 0;
  LONG bitsDelta = 0;      // pixel bytes added (or, negative, left out)
  // The index counts stored bytes from the first byte of the bottom row, padding included. The
  // default gives 5, 42, 79 and so on.
  std::function<BYTE(size_t)> pixelByte = [](size_t i) { return (BYTE)(i * 37 + 5); };
};

// Lowest byte first, as BMP files store numbers: 0x07E0 becomes E0 07 00 00.
std::string Put32(DWORD v) { return std::string{(char)v, (char)(v >> 8), (char)(v >> 16), (char)(v >> 24)}; }
std::string Put16(WORD v) { return std::string{(char)v, (char)(v >> 8)}; }

// Rows are rounded up to whole 32-bit units. Three pixels at 24 bits are 72 bits, (72 + 31) / 32 =
// 3 units, so 12 bytes.
size_t RowBytes(WORD bpp, LONG width) { return (((size_t)bpp * (size_t)width + 31) / 32) * 4; }

std::string MakeBmp(const BmpLayout& s) {
  int entries = s.tableEntries;
  // With no explicit number the table follows the header: the colours in use if given, else 2, 16
  // or 256 for 1, 4 or 8 bits, and none above that. The cases with huge clrUsed values set
  // tableEntries themselves, because otherwise that many entries would be built here.
  if (entries < 0) entries = s.clrUsed ? (int)s.clrUsed : (s.bpp <= 8 ? 1 << s.bpp : 0);
  std::string info;
  // These two lines write the eleven fields of a BITMAPINFOHEADER in order, 40 bytes in all. A
  // negative height goes through DWORD unchanged in its bits, so -2 is stored as FE FF FF FF.
  info += Put32(s.infoSize) + Put32((DWORD)s.width) + Put32((DWORD)s.height) + Put16(1) + Put16(s.bpp);
  info += Put32(s.compression) + Put32(s.sizeImage) + Put32(2835) + Put32(2835) + Put32(s.clrUsed) + Put32(0);
  // Only infoBytes decides how much header is written. Zeros fill the longer v4 and v5 headers,
  // while a changed infoSize alone leaves the 40 bytes as they are and merely announces something
  // else.
  info.resize(s.infoBytes, '\0');
  std::string table;
  for (int i = 0; i < entries; i++) {
    COLORREF c = TableColour(i);
    // A table entry is stored blue, green, red, then a zero byte. Entry 1 is RGB(16, 0, 239),
    // written as EF 00 10 00.
    table += std::string{(char)GetBValue(c), (char)GetGValue(c), (char)GetRValue(c), 0};
  }
  if (s.masks) {
    // Red, green and blue masks of 5, 6 and 5 bits take 12 bytes. A nonzero masks value must
    // therefore be at least 12, since the resize below adds masks - 12 zero bytes to them.
    table += Put32(0xF800) + Put32(0x07E0) + Put32(0x001F);
    table.resize(table.size() + s.masks - 12, '\0');
  }
  std::string gap(s.gap, '\x7E');
  // The offset counts from the start of the BMP: 14 bytes of file header plus everything placed
  // before the pixels. The default layout gives 14 + 40 = 54.
  DWORD offBits = (DWORD)(14 + info.size() + table.size() + gap.size()) + s.offBitsDelta;
  if (s.offBitsAbsolute) offBits = s.offBitsAbsolute;
  LONG rows = s.height > 0 ? s.height : -s.height;
  // Widths of zero, below zero or from 100000 up get a token 64 bytes, so the case with a width of
  // 0x7FFFFFFF needs no giant string.
  size_t nBits = s.width > 0 && s.width < 100000 ? RowBytes(s.bpp, s.width) * (size_t)rows : 64;
  if (s.sizeImage) nBits = s.sizeImage;
  // The cast keeps 32 bits. For 0x10000 by 0x10000 pixels at 32 bits the product is 262144 * 65536
  // = 2^34, which comes out as 0 here, so that file announces its rows but carries no pixels. With
  // sizeImage 24 and bitsDelta -10, 14 bytes remain.
  nBits = (size_t)((LONG)nBits + s.bitsDelta);
  std::string bits(nBits, '\0');
  for (size_t i = 0; i < nBits; i++) bits[i] = (char)s.pixelByte(i);
  // The file size and the reserved words are written as zero. The tests that load such files
  // successfully therefore also show that the reader does not insist on a true file size.
  return std::string(s.magic, 2) + Put32(0) + Put32(0) + Put32(offBits) + info + table + gap + bits;
}

// A 24-bit picture whose pixel (x, y) from the top has the colour `colour(x, y)`.
std::string Picture24(int width, int height, std::function<COLORREF(int, int)> colour) {
  BmpLayout s;
  s.width = width;
  s.height = height;
  size_t stride = RowBytes(24, width);
  // Turns a stored byte back into a pixel and a channel. Rows are stored bottom first, so stored
  // row 0 is y = height - 1. With width 3 the stride is 12, and byte 13 is row 1, column 1: the
  // green byte of pixel (0, height - 2).
  s.pixelByte = [=](size_t i) {
    int row = (int)(i / stride), col = (int)(i % stride);
    // Bytes behind the last pixel only pad the row; asking for their colour would call the
    // function with an x outside the picture.
    if (col >= width * 3) return (BYTE)0;
    COLORREF c = colour(col / 3, height - 1 - row);
    int channel = col % 3;
    return channel == 0 ? GetBValue(c) : channel == 1 ? GetGValue(c) : GetRValue(c);
  };
  return MakeBmp(s);
}

// For a palette, GetObject fills in a WORD with the number of entries. A null palette counts as 0,
// which lets a 24-bit picture be compared with its colour count like the others.
int PaletteEntries(HPALETTE hPal) {
  WORD n = 0;
  if (hPal == nullptr || !GetObjectA(hPal, sizeof(n), &n)) return 0;
  return n;
}

// The picture drawn 1:1 onto a canvas of its size, pixel (x, y) from the top.
void ExpectPainted(CDib& dib, int cx, int cy, std::function<COLORREF(int, int)> expected, const char* what) {
  Canvas canvas(cx, cy, RGB(1, 2, 3));
  // A failed ASSERT leaves only this helper, so the calling test carries on with its next step;
  // the text in `what` tells which picture failed.
  ASSERT_TRUE(dib.Paint(canvas.Dc(), 0, 0, cx, cy)) << what;
  for (int y = 0; y < cy; y++)
    for (int x = 0; x < cx; x++) ASSERT_EQ(canvas.At(x, y), expected(x, y)) << what << " at " << x << "," << y;
}

class DibTest : public ::testing::Test {
 protected:
  // The recorded boxes outlive a test. Without the clearing, a box from an earlier test would
  // spoil the checks for none or exactly one.
  void SetUp() override { RecordingApp().m_boxes.clear(); }
};

// ----- reading ------------------------------------------------------------------------

TEST_F(DibTest, ReadsWhatPillowWrites) {
  struct Case {
    const char* name;
    int cx, cy, colours;
    std::function<COLORREF(int, int)> colour;
  } cases[] = {
      {"rgb24.bmp", 3, 2, 0, [](int x, int y) { return RGB(x * 80 + 10, y * 100 + 20, 7 + x + y); }},
      {"pal8.bmp", 5, 4, 256,
       [](int x, int y) {
         // In a picture five pixels wide, x + y * 5 numbers the pixels row by row, and the index
         // runs through 0 to 6 again and again. Pixel (2, 1) is number 7, so index 0 and colour
         // RGB(0, 255, 0).
         int i = (x + y * 5) % 7;
         return RGB(i * 30, 255 - i * 30, i * 10);
       }},
      {"mono.bmp", 9, 3, 2, [](int x, int y) { return (x + y) % 2 ? RGB(255, 255, 255) : RGB(0, 0, 0); }},
  };
  for (const Case& c : cases) {
    BytesFile f(Slurp(Fixture(c.name)));
    CDib dib;
    ASSERT_TRUE(dib.LoadBmp(f.file)) << c.name;
    EXPECT_EQ(dib.GetPictureSize(), CSize(c.cx, c.cy)) << c.name;
    EXPECT_EQ(dib.GetColorCount(), c.colours) << c.name;
    // The palette must have as many entries as the colour table. For rgb24.bmp both are 0.
    EXPECT_EQ(PaletteEntries(dib.GetPalette()), c.colours) << c.name;
    ExpectPainted(dib, c.cx, c.cy, c.colour, c.name);
  }
  EXPECT_TRUE(RecordingApp().m_boxes.empty());
}

TEST_F(DibTest, RowSizesColourCountsAndGaps) {
  // 24 bits, three pixels wide, no image size: rows of 12 bytes, no colour table.
  BmpLayout s24;
  s24.width = 3;
  s24.height = 5;
  BytesFile f24(MakeBmp(s24));
  CDib dib;
  ASSERT_TRUE(dib.LoadBmp(f24.file));
  // Five rows of 12 bytes: the three padding bytes of each row count as well.
  EXPECT_EQ(dib.GetBitsSize(), 60u);
  EXPECT_EQ(dib.GetColorCount(), 0);
  EXPECT_EQ(dib.GetPalette(), nullptr);

  // 8 bits: the colours in use decide the table, all 256 when none is given.
  BmpLayout s8;
  s8.bpp = 8;
  s8.clrUsed = 20;
  // Keeps each index inside the 20 entries. The default bytes would not: the second one is 42.
  s8.pixelByte = [](size_t i) { return (BYTE)(i % 20); };
  BytesFile f8(MakeBmp(s8));
  // The same object is loaded again and again, so these checks also show that a new table and
  // palette replace what the previous picture left.
  ASSERT_TRUE(dib.LoadBmp(f8.file));
  EXPECT_EQ(dib.GetColorCount(), 20);
  EXPECT_EQ(PaletteEntries(dib.GetPalette()), 20);
  s8.clrUsed = 0;
  BytesFile f256(MakeBmp(s8));
  ASSERT_TRUE(dib.LoadBmp(f256.file));
  EXPECT_EQ(dib.GetColorCount(), 256);
  EXPECT_EQ(PaletteEntries(dib.GetPalette()), 256);

  // Bytes between the colour table and the pixels stay in the header block; the
  // pixels are read from where the file header says.
  BmpLayout sGap;
  sGap.bpp = 4;
  sGap.width = 4;
  sGap.gap = 6;
  // Two 4-bit pixels share a byte, the left one in the high half, and each row is two pixel bytes
  // plus two of padding. Byte 5 is stored row 1, column 1, hence y = 0 and x0 = 2, which gives
  // 0x23: pixel (2, 0) has index 2 and pixel (3, 0) index 3.
  sGap.pixelByte = [](size_t i) {
    int row = (int)(i / 4), col = (int)(i % 4);
    int y = 1 - row;
    if (col >= 2) return (BYTE)0;
    int x0 = col * 2;
    return (BYTE)((((x0 + y) % 16) << 4) | ((x0 + 1 + y) % 16));
  };
  BytesFile fGap(MakeBmp(sGap), 0);
  ASSERT_TRUE(dib.LoadBmp(fGap.file));
  // The info header, 16 colours of four bytes, and the gap: 110 bytes.
  EXPECT_EQ(dib.GetHeaderSize(), 40u + 64u + 6u);
  ExpectPainted(dib, 4, 2, [](int x, int y) { return TableColour((x + y) % 16); }, "gap");
  CFile saved;
  ASSERT_TRUE(saved.Open(Out("saved_gap.bmp").c_str(), CFile::modeCreate | CFile::modeWrite));
  EXPECT_TRUE(dib.SaveBmp(saved));
  saved.Close();
  EXPECT_TRUE(RecordingApp().m_boxes.empty());
}

TEST_F(DibTest, ReadsFromTheFilesPositionAndStopsBehindThePixels) {
  BmpLayout s;
  std::string bmp = MakeBmp(s);
  std::string bytes = "junk!" + bmp + "trailing";
  // The BMP starts at byte 5, so its pixel offset must be taken from where reading began and not
  // from the start of the file.
  BytesFile f(bytes, 5);
  CDib dib;
  ASSERT_TRUE(dib.LoadBmp(f.file));
  // The BMP is 54 + 24 = 78 bytes long, so the position must be 83, with the eight bytes of
  // "trailing" unread.
  EXPECT_EQ(f.file.GetPosition(), 5u + bmp.size());
}

// Files a reader meets in the wild: every one is refused with "Read error" and
// leaves the object empty, none is read or drawn past its end.
TEST_F(DibTest, DamagedFilesAreRefused) {
  // The bytes come from a function so that a file is built only when its turn comes. Most cases
  // contradict themselves in one place. The cut colour table, for example, announces 256 entries
  // by its 8 bits but writes 16, so the pixels start at 14 + 40 + 64 = 118 where a full table
  // would end at 1078.
  struct Case {
    const char* what;
    std::function<std::string()> bytes;
  } cases[] = {
      {"empty file", [] { return std::string(); }},
      {"short file header", [] { return std::string("BM\0\0\0\0", 6); }},
      {"wrong type", [] { BmpLayout s; s.magic[0] = 'M'; s.magic[1] = 'B'; return MakeBmp(s); }},
      {"core header", [] { BmpLayout s; s.infoSize = 12; return MakeBmp(s); }},
      {"v4 header", [] { BmpLayout s; s.infoSize = s.infoBytes = 108; return MakeBmp(s); }},
      {"v5 header", [] { BmpLayout s; s.infoSize = s.infoBytes = 124; return MakeBmp(s); }},
      {"pixels inside the file header", [] { BmpLayout s; s.offBitsAbsolute = 20; return MakeBmp(s); }},
      {"pixels before the info header ends", [] { BmpLayout s; s.offBitsAbsolute = 50; return MakeBmp(s); }},
      {"pixels far past the end", [] { BmpLayout s; s.offBitsAbsolute = 0x7FFFFFF0; return MakeBmp(s); }},
      {"headers cut short", [] { return MakeBmp(BmpLayout()).substr(0, 30); }},
      {"zero width", [] { BmpLayout s; s.width = 0; return MakeBmp(s); }},
      {"zero height", [] { BmpLayout s; s.height = 0; return MakeBmp(s); }},
      {"rows stored top first", [] { BmpLayout s; s.height = -2; return MakeBmp(s); }},
      {"huge colours used", [] { BmpLayout s; s.bpp = 8; s.clrUsed = 0x40000000; s.tableEntries = 4; return MakeBmp(s); }},
      {"colours used beyond int", [] { BmpLayout s; s.bpp = 8; s.clrUsed = 0x80000001u; s.tableEntries = 4; return MakeBmp(s); }},
      {"colour table cut short", [] { BmpLayout s; s.bpp = 8; s.tableEntries = 16; return MakeBmp(s); }},
      {"bit fields without masks", [] { BmpLayout s; s.bpp = 16; s.compression = BI_BITFIELDS; return MakeBmp(s); }},
      {"image size below the rows", [] { BmpLayout s; s.sizeImage = 4; return MakeBmp(s); }},
      {"image size past the end", [] { BmpLayout s; s.sizeImage = 24; s.bitsDelta = -10; return MakeBmp(s); }},
      {"pixels cut short", [] { BmpLayout s; s.bitsDelta = -5; return MakeBmp(s); }},
      {"rows wider than memory", [] { BmpLayout s; s.width = 0x7FFFFFFF; s.bpp = 32; return MakeBmp(s); }},
      {"rows times height overflow", [] { BmpLayout s; s.width = 0x10000; s.height = 0x10000; s.bpp = 32; return MakeBmp(s); }},
  };
  for (const Case& c : cases) {
    // Cleared for each case, so that the count below belongs to this file alone.
    RecordingApp().m_boxes.clear();
    BytesFile f(c.bytes());
    CDib dib;
    EXPECT_FALSE(dib.LoadBmp(f.file)) << c.what;
    EXPECT_EQ(dib.GetPictureSize(), CSize(0, 0)) << c.what;
    EXPECT_EQ(dib.GetBits(), nullptr) << c.what;
    EXPECT_EQ(dib.GetPalette(), nullptr) << c.what;
    EXPECT_FALSE(dib.Paint(GetDC(nullptr), 0, 0, 10, 10)) << c.what;
    // One failed read gives one box, however many of the reader's checks the file would fail.
    ASSERT_EQ(RecordingApp().m_boxes.size(), 1u) << c.what;
    EXPECT_EQ(RecordingApp().m_boxes[0], "Read error") << c.what;
  }
}

TEST_F(DibTest, AFailedReadEmptiesAnObjectThatHeldAPicture) {
  BytesFile good(Slurp(Fixture("pal8.bmp")));
  CDib dib;
  ASSERT_TRUE(dib.LoadBmp(good.file));
  BmpLayout s;
  s.infoSize = 12;
  BytesFile bad(MakeBmp(s));
  // The earlier picture's 256 colours, palette and size must all go; otherwise a caller could go
  // on using a picture that is no longer the one asked for.
  EXPECT_FALSE(dib.LoadBmp(bad.file));
  EXPECT_EQ(dib.GetColorCount(), 0);
  EXPECT_EQ(dib.GetPalette(), nullptr);
  EXPECT_EQ(dib.GetPictureSize(), CSize(0, 0));
}

// ----- writing --------------------------------------------------------------------------

bool SameContent(const CDib& a, const CDib& b) {
  // Sizes are compared first because memcmp reads the given length from both blocks and would run
  // past the shorter one.
  if (a.GetBitsSize() != b.GetBitsSize() || a.GetColorCount() != b.GetColorCount()) return false;
  if (memcmp(a.GetBits(), b.GetBits(), a.GetBitsSize()) != 0) return false;
  // Header and colour table only: 40 + 4 * 256 = 1064 bytes for 256 colours, 40 for none.
  DWORD dwHeader = 40 + 4 * (DWORD)a.GetColorCount();
  return memcmp(a.GetInfoHeader(), b.GetInfoHeader(), dwHeader) == 0;
}

TEST_F(DibTest, WrittenFilesReadBackUnchanged) {
  for (const char* name : {"rgb24.bmp", "pal8.bmp", "mono.bmp"}) {
    BytesFile f(Slurp(Fixture(name)));
    CDib dib;
    ASSERT_TRUE(dib.LoadBmp(f.file)) << name;
    std::string outPath = Out(std::string("saved_") + name);
    {
      // The inner block destroys the CFile, and so closes it, before Slurp reads the same path.
      CFile out;
      ASSERT_TRUE(out.Open(outPath.c_str(), CFile::modeCreate | CFile::modeWrite));
      EXPECT_TRUE(dib.SaveBmp(out)) << name;
    }
    BytesFile back(Slurp(outPath));
    CDib again;
    ASSERT_TRUE(again.LoadBmp(back.file)) << name;
    EXPECT_TRUE(SameContent(dib, again)) << name;
  }

  // A bit-field picture keeps its colour masks, without which its pixels mean nothing.
  BmpLayout s;
  s.bpp = 16;
  s.compression = BI_BITFIELDS;
  s.masks = 12;
  // Even bytes 00 and odd bytes F8 make each 16-bit pixel 0xF800, exactly the red mask.
  s.pixelByte = [](size_t i) { return (BYTE)(i % 2 ? 0xF8 : 0x00); };  // pure red
  BytesFile f(MakeBmp(s));
  CDib dib;
  ASSERT_TRUE(dib.LoadBmp(f.file));
  CMemFile mem;
  ASSERT_TRUE(dib.SaveBmp(mem));
  // Writing leaves the position at the end, and LoadBmp reads from wherever the file stands.
  mem.SeekToBegin();
  CDib again;
  ASSERT_TRUE(again.LoadBmp(mem));
  ExpectPainted(again, 4, 2, [](int, int) { return RGB(255, 0, 0); }, "bit fields");
  EXPECT_TRUE(RecordingApp().m_boxes.empty());
}

TEST_F(DibTest, AnEmptyPictureIsNotWritten) {
  CDib dib;
  CMemFile mem;
  EXPECT_FALSE(dib.SaveBmp(mem));
  ASSERT_EQ(RecordingApp().m_boxes.size(), 1u);
  EXPECT_EQ(RecordingApp().m_boxes[0], "write error");
}

TEST_F(DibTest, SerializesAsAPlainBmpFile) {
  CRuntimeClass* pClass = RUNTIME_CLASS(CDib);
  EXPECT_STREQ(pClass->m_lpszClassName, "CDib");
  EXPECT_EQ(pClass->m_wSchema, 0u);
  // Makes the object as MFC does from a class name, without naming its type. It comes from the
  // heap and belongs to the test, which deletes it at the end.
  CObject* pObject = pClass->CreateObject();
  ASSERT_NE(pObject, nullptr);
  CDib* pDib = static_cast<CDib*>(pObject);

  BytesFile f(Slurp(Fixture("pal8.bmp")));
  ASSERT_TRUE(pDib->LoadBmp(f.file));
  std::string path = Out("archived_pal8.bmp");
  {
    CFile out;
    ASSERT_TRUE(out.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite));
    CArchive ar(&out, CArchive::store);
    // Serialize is called directly. Storing the object through the archive's << operator would put
    // MFC's class information in front of the picture, and the file would not begin with "BM".
    pDib->Serialize(ar);
    // The archive holds data in a buffer, so it is closed, and thereby flushed, while the file
    // under it is still open.
    ar.Close();
  }
  CFile in;
  ASSERT_TRUE(in.Open(path.c_str(), CFile::modeRead));
  CArchive ar(&in, CArchive::load);
  CDib again;
  again.Serialize(ar);
  ar.Close();
  EXPECT_TRUE(SameContent(*pDib, again));
  delete pObject;
}

// ----- preview ----------------------------------------------------------------------

COLORREF Coded(int x, int y) { return RGB(x & 0xFF, y & 0xFF, 200); }
// Its blue is 3 where Coded gives 200 throughout, so a pixel the preview left unpainted cannot
// pass for one of the picture.
const COLORREF kMarker = RGB(1, 2, 3);

class PreviewTest : public DibTest {
 protected:
  CWnd host_;
  HWND hStatic_ = nullptr;
  CDIBStatic preview_;

  void SetUp() override {
    DibTest::SetUp();
    // The host is visible because a child of a hidden window gets no WM_PAINT, which the last test
    // relies on.
    ASSERT_TRUE(host_.CreateEx(0, AfxRegisterWndClass(0), "preview", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr,
                               0));
  }
  void TearDown() override {
    // The control goes before its parent, while the preview object is still attached to it.
    if (preview_.m_hWnd != nullptr) preview_.DestroyWindow();
    host_.DestroyWindow();
  }
  // A static control of the given size with the preview attached, as the dialogs
  // do, previewing for a screen of the given size.
  void MakeStatic(int cx, int cy, int cxScreen, int cyScreen) {
    hStatic_ = CreateWindowA("STATIC", "", WS_CHILD | WS_VISIBLE, 0, 0, cx, cy, host_.m_hWnd, (HMENU)1038,
                             GetModuleHandleA(nullptr), nullptr);
    ASSERT_TRUE(preview_.SubclassWindow(hStatic_));
    // Replaces the real screen's size, so the expected numbers are the same on every machine.
    preview_.m_nScreenWidth = cxScreen;
    preview_.m_nScreenHeight = cyScreen;
  }
  // What the preview paints, on a canvas of its size first filled with kMarker.
  std::unique_ptr<Canvas> Draw() {
    CRect rc;
    preview_.GetClientRect(&rc);
    auto canvas = std::make_unique<Canvas>(rc.Width(), rc.Height(), kMarker);
    // Draws straight onto the canvas without waiting for a paint message, so pixels can be checked
    // at once.
    preview_.DrawPicture(canvas->Cdc());
    return canvas;
  }
  void Load(const std::string& bytes, int nMode) {
    // The memory file is gone when Load returns, so whatever the preview draws later must come
    // from what it has already read.
    BytesFile f(bytes);
    preview_.LoadPicture(f.file, nMode);
  }
};

TEST_F(PreviewTest, ScalesByThePreviewAgainstTheScreen) {
  // Read before MakeStatic sets its own numbers: a new preview starts with the size of the real
  // screen.
  EXPECT_EQ(preview_.m_nScreenWidth, GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(preview_.m_nScreenHeight, GetSystemMetrics(SM_CYSCREEN));
  MakeStatic(100, 75, 400, 300);
  Load(Picture24(400, 300, Coded), DIBSTATIC_CENTRE);
  EXPECT_EQ(preview_.GetScaledSize(), CSize(100, 75));
  // Half the screen's width: half the preview's width, in the middle.
  Load(Picture24(200, 300, Coded), DIBSTATIC_CENTRE);
  // The preview is a quarter of the screen each way: 200 / 4 = 50 and 300 / 4 = 75, which leaves
  // 25 columns of desktop on either side.
  EXPECT_EQ(preview_.GetScaledSize(), CSize(50, 75));
  auto canvas = Draw();
  COLORREF crDesktop = GetSysColor(COLOR_BACKGROUND);
  EXPECT_EQ(canvas->At(10, 30), crDesktop);
  EXPECT_EQ(canvas->At(90, 30), crDesktop);
  // Only blue is compared. Red and green depend on which source pixel the scaling picks, while
  // blue is 200 everywhere.
  EXPECT_EQ(GetBValue(canvas->At(50, 30)), 200);
}

TEST_F(PreviewTest, CentreSurroundsOrCutsEvenly) {
  MakeStatic(100, 60, 100, 60);
  // Wider than the preview by 21: 10 columns cut on the left, 11 on the right;
  // 20 rows lower: 10 rows of desktop above and below.
  Load(Picture24(121, 40, Coded), DIBSTATIC_CENTRE);
  auto canvas = Draw();
  COLORREF crDesktop = GetSysColor(COLOR_BACKGROUND);
  EXPECT_EQ(canvas->At(0, 5), crDesktop);
  EXPECT_EQ(canvas->At(50, 55), crDesktop);
  EXPECT_EQ(canvas->At(0, 10), Coded(10, 0));
  // Column 99 + 10 = 109 and row 49 - 10 = 39, the last row of the picture.
  EXPECT_EQ(canvas->At(99, 49), Coded(109, 39));
}

TEST_F(PreviewTest, TileRepeatsFromTheTopLeftWithoutBackground) {
  MakeStatic(100, 50, 100, 50);
  Load(Picture24(30, 20, Coded), DIBSTATIC_TILE);
  auto canvas = Draw();
  // The points lie on both sides of the tile edges and inside the cut tiles at the right and
  // bottom. (61, 45) is in the third tile each way and shows pixel (1, 5).
  for (int x : {0, 29, 30, 61, 90, 95, 99})
    for (int y : {0, 19, 20, 45, 49}) ASSERT_EQ(canvas->At(x, y), Coded(x % 30, y % 20)) << x << "," << y;
}

TEST_F(PreviewTest, StretchCoversTheWholePreview) {
  MakeStatic(100, 100, 100, 100);
  Load(Picture24(10, 10, Coded), DIBSTATIC_STRETCH);
  auto canvas = Draw();
  EXPECT_EQ(canvas->At(0, 0), Coded(0, 0));
  EXPECT_EQ(canvas->At(99, 99), Coded(9, 9));
  // Each pixel covers 10 by 10, so 55 / 10 = 5 and 5 / 10 = 0.
  EXPECT_EQ(canvas->At(55, 5), Coded(5, 0));
}

TEST_F(PreviewTest, NothingToShowFillsWithTheDesktopColour) {
  MakeStatic(100, 75, 400, 300);
  COLORREF crDesktop = GetSysColor(COLOR_BACKGROUND);
  auto expectDesktop = [&](const char* what) {
    auto canvas = Draw();
    EXPECT_EQ(canvas->At(0, 0), crDesktop) << what;
    EXPECT_EQ(canvas->At(99, 74), crDesktop) << what;
  };
  // Three pixels of a 400-pixel screen come to nothing in a 100-pixel preview.
  for (int nMode : {DIBSTATIC_CENTRE, DIBSTATIC_TILE, DIBSTATIC_STRETCH}) {
    Load(Picture24(3, 3, Coded), nMode);
    EXPECT_FALSE(preview_.HasPicture());
    expectDesktop("tiny picture");
  }
  // Mode 7 is none of the three modes: the picture is kept, yet only the background is drawn.
  Load(Picture24(400, 300, Coded), 7);
  EXPECT_TRUE(preview_.HasPicture());
  expectDesktop("unknown mode");
  // Sets a valid mode first, so that the desktop colour below comes from the missing picture and
  // not from the unknown mode.
  preview_.SetDisplayMode(DIBSTATIC_STRETCH);
  preview_.ClearPicture();
  expectDesktop("cleared");
  BmpLayout bad;
  bad.infoSize = 124;
  Load(MakeBmp(bad), DIBSTATIC_STRETCH);
  expectDesktop("unreadable");
  // Only the unreadable file brings a box; pictures too small to show and unknown modes pass
  // silently.
  EXPECT_EQ(RecordingApp().m_boxes.size(), 1u);
  // Painting and palette messages draw without reading anything again.
  Load(Picture24(400, 300, Coded), DIBSTATIC_STRETCH);
  preview_.SendMessage(WM_QUERYNEWPALETTE);
  // The message names the host as the window that changed the palette, since a window is meant to
  // respond to changes made by others and not to its own.
  preview_.SendMessage(WM_PALETTECHANGED, (WPARAM)host_.m_hWnd);
  preview_.Redraw();
  preview_.Invalidate();
  // Lets the pending paint messages reach the control before the last check.
  PumpApp(50);
  EXPECT_TRUE(preview_.HasPicture());
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  for (int i = 1; i < argc; i++) {
    std::string arg = argv[i];
    // "--fixtures=" is 11 characters long, so the folder starts at index 11. If the option is
    // given twice, the last one counts.
    if (arg.rfind("--fixtures=", 0) == 0) g_fixtures = arg.substr(11);
  }
  RecordingApp();
  return RUN_ALL_TESTS();
}
