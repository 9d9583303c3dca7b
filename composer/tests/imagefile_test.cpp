// Pictures read and saved through the installed BMP plug-in: the row order the
// composer keeps, resolutions and palettes, a table of damaged and refused
// files with the message each one gives, silent failures without a plug-in,
// and the packed-DIB helpers.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "bmpfile.h"
#include "fakecodec.h"
#include "glenvo.h"
#include "imagefile.h"
#include "resource.h"
#include "testkit.h"
#include "testsupport.h"
#include "thumbs.h"

namespace {

// Checks reading, probing, saving and packed-DIB sizes against pictures built in memory from small
// pixel formulas. One fixture points ProgramFolder at the installed BMP plug-in; the other puts
// the scripted plug-in there and checks the numbers the host passes to it. ProgramFolder, Card,
// Settings and the other globals outlive a test, so what one test sets there can reach the next.
// Message boxes are caught by a DialogWatcher, which has to exist before the call that may raise
// one.
std::string Out(const std::string& name) { return testkit::JoinPath(testkit::TestOut(), name); }

// One product for each byte of the pixel, the lowest byte being stored first. Up to x 28 and y 15
// no product spills into the next byte: they give 252, 255 and 215. A larger picture would mix the
// channels.
int Gradient24(int x, int y) { return (x * 9) | ((y * 17) << 8) | (((x + y) * 5) << 16); }
// Each row starts 7 further on than the one before, so pixel (3, 1) is 10 and a row read from the
// wrong place shows.
int Index8(int x, int y) { return (x + y * 7) & 255; }
int Checker1(int x, int y) { return (x + y) % 2; }
// Used for the 4-bit file that the reader has to refuse; the mask keeps the value within 0 to 15.
int Nibble4(int x, int y) { return (x + y) & 15; }

// The depths the composer takes, each with a picture that shows its row order.
struct Depth {
  int bits;
  // Gives a packed colour at 24 bits and a palette index at 8 and 1.
  int (*pixel)(int, int);
};
const Depth kDepths[] = {{24, Gradient24}, {8, Index8}, {1, Checker1}};

// Copies the whole block, so a size that is off shows in comparisons too. The block must not be
// null: callers assert that first.
std::vector<uint8_t> Bytes(HGLOBAL block) {
  std::vector<uint8_t> out(GlobalSize(block));
  std::memcpy(out.data(), GlobalLock(block), out.size());
  GlobalUnlock(block);
  return out;
}

// A picture read through the host, freed with its palette.
struct Picture {
  // desc is already zeroed by its initialiser when this body runs, so a refused read leaves
  // nothing stale for the destructor. The FALSE in the call means no progress reports.
  Picture(const std::string& path, BOOL keepBottomUp) {
    block = ReadImageFile(nullptr, path.c_str(), &desc, FALSE, keepBottomUp);
  }
  // The block and the palette are two separate resources, and either can be missing: a refused
  // file has no block, and a picture can come without a palette.
  ~Picture() {
    if (block) GlobalFree(block);
    if (desc.palette) DeleteObject(desc.palette);
  }
  // A copy would free the same block and palette a second time.
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;
  ImageDesc desc = {};
  HGLOBAL block = nullptr;
};

class ImageFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitComposerForTest();
    // The host puts the plug-in's file name straight behind this folder, hence the backslash at
    // the end.
    lstrcpynA(ProgramFolder, (testkit::InstallDir() + "\\").c_str(), sizeof ProgramFolder);
    // Without the plug-in, reads fail with no message, so its absence is reported here and not as
    // a puzzling failure in each test.
    ASSERT_TRUE(testkit::FileExists(testkit::JoinPath(testkit::InstallDir(), "bmpcodec.dll")));
  }
  void TearDown() override { lstrcpynA(ProgramFolder, (testkit::TestOut() + "\\").c_str(), sizeof ProgramFolder); }

  static std::string Write(const std::string& name, const std::string& bytes) {
    std::string path = Out(name);
    EXPECT_TRUE(testkit::WriteFile(path, bytes));
    return path;
  }
};

TEST_F(ImageFileTest, TypesComeFromTheExtension) {
  struct Case {
    const char* path;
    int type;
  } cases[] = {
      {"a.tif", 1},   {"B.PCX", 2},        {"c.bmp", 3},      {"d.Wpr", 3}, {"e.STP", 3}, {"f.msk", 3},
      {"g.jpg", 4},   {"h.TGA", 5},        {"i.frm", 5},      {"j.gif", 0}, {"noext", 0}, {".bmp", 0},
      {"a.b.BMP", 3}, {"C:\\x.bmp\\y", 0}, {"photo.jpeg", 0}, {"a.", 0},
  };
  // Only what follows the last dot of the file name counts, in either case. A dot in a folder name
  // does not, nor does a name that is all extension, like \".bmp\"; both give 0, as an unknown
  // extension does.
  for (const Case& c : cases) EXPECT_EQ(PluginIndexFromExt(c.path), c.type) << c.path;
}

TEST_F(ImageFileTest, ReadingGivesTopRowFirstUnlessAskedOtherwise) {
  for (const Depth& c : kDepths) {
    SCOPED_TRACE(c.bits);
    // 13 pixels leave padding at every depth tried: 39 bytes grow to 40 at 24 bits, 13 to 16 at 8
    // bits, and 2 to 4 at 1 bit. Code that forgets the padding fails here.
    const int width = 13, height = 7;
    std::string path = Write("pic" + std::to_string(c.bits) + ".bmp", MakeBmp(width, height, c.bits, 3780, c.pixel));
    Picture read(path, FALSE);
    const ImageDesc& desc = read.desc;
    ASSERT_NE(read.block, nullptr);
    EXPECT_EQ(desc.fileType, 3);
    EXPECT_EQ(desc.width, width);
    EXPECT_EQ(desc.height, height);
    EXPECT_EQ(desc.bitsPerPixel, c.bits);
    EXPECT_EQ(desc.planes, 1);
    EXPECT_EQ(desc.bytesPerLine, (width * c.bits + 31) / 32 * 4);
    // 3780 * 0.0254 is 96.01, rounded to 96.
    EXPECT_EQ(desc.resolution, 96);  // 3780 pixels a metre
    EXPECT_EQ(GlobalSize(read.block), size_t(desc.bytesPerLine) * height);
    std::vector<uint8_t> top = Bytes(read.block);
    // Steps by the padded row length, so row y of the block is compared with row y of the formula,
    // counted from the top.
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const uint8_t* row = top.data() + y * desc.bytesPerLine;
        int v = c.pixel(x, y);
        if (c.bits == 24) {
          ASSERT_EQ(row[x * 3], uint8_t(v));
          ASSERT_EQ(row[x * 3 + 2], uint8_t(v >> 16));
        } else if (c.bits == 8) {
          ASSERT_EQ(row[x], v);
        } else {
          // The leftmost pixel is the highest bit of its byte: pixel 9 is in byte 1, shifted down
          // by 6.
          ASSERT_EQ((row[x / 8] >> (7 - x % 8)) & 1, v) << x << "," << y;
        }
      }
    }
    if (c.bits == 8) {
      ASSERT_NE(desc.palette, nullptr);
      PALETTEENTRY entry = {};
      // Three different values are expected for this entry, so a swap of red and blue, which BMP
      // files store the other way round from PALETTEENTRY, would be noticed.
      GetPaletteEntries(desc.palette, 10, 1, &entry);
      EXPECT_EQ(RGB(entry.peRed, entry.peGreen, entry.peBlue), RGB(245, 10, 5));
    }

    // The same file with its rows left as stored: row 0 here has to equal row 6 of the first read,
    // padding included.
    Picture bottom(path, TRUE);
    ASSERT_NE(bottom.block, nullptr);
    std::vector<uint8_t> rows = Bytes(bottom.block);
    for (int y = 0; y < height; ++y)
      EXPECT_EQ(0, std::memcmp(rows.data() + y * desc.bytesPerLine,
                               top.data() + (height - 1 - y) * desc.bytesPerLine, desc.bytesPerLine));
  }
}

TEST_F(ImageFileTest, APictureWithoutResolutionIsTakenAt300Dpi) {
  // The 0 is the pixels per metre written to the header, which stands for a resolution not given.
  std::string path = Write("nores.bmp", MakeBmp(4, 4, 24, 0, Gradient24));
  {
    Picture read(path, FALSE);
    ASSERT_NE(read.block, nullptr);
    EXPECT_EQ(read.desc.resolution, 300);
  }
  ImageDesc probed = {};
  // Reading replaces the missing value by 300, while the probe hands on the 0, so the two
  // descriptors of one file differ.
  ASSERT_TRUE(ProbeImageFile(path.c_str(), &probed));
  EXPECT_EQ(probed.resolution, 0) << "the probe keeps what the file says";
}

TEST_F(ImageFileTest, DamagedAndRefusedFilesAreReportedWithTheirMessage) {
  std::string good = MakeBmp(8, 8, 24, 3780, Gradient24);
  std::string badMagic = good;
  // The first byte of the \"BM\" signature.
  badMagic[0] = 'X';
  std::string zeroWidth = good;
  // The width is a four-byte field at offset 18: 14 bytes of file header, then the 4 bytes of
  // biSize.
  std::memset(&zeroWidth[18], 0, 4);
  std::string depth16 = MakeBmp(8, 8, 24, 3780, Gradient24);
  // Low byte of biBitCount at offset 28; the high byte is 0 already. The rows stay those of a
  // 24-bit picture, so it is the header alone that gets the file refused.
  depth16[28] = 16;
  std::string depth32 = good;
  depth32[28] = 32;
  CreateDirectoryA(Out("folder.bmp").c_str(), nullptr);  // exists, but is no file to open
  struct Case {
    const char* name;
    std::string bytes;  // empty: not written
    const char* message;  // expected box text, nullptr: none
  } cases[] = {
      {"empty.bmp", std::string("\0", 0), "Invalidate file format!"},
      {"short.bmp", good.substr(0, 20), "Invalidate file format!"},
      {"magic.bmp", badMagic, "Invalidate file format!"},
      {"zerowidth.bmp", zeroWidth, "Support 24/8/1 bit(s) image only!"},
      {"four.bmp", MakeBmp(8, 8, 4, 3780, Nibble4), "Support 24/8/1 bit(s) image only!"},
      {"sixteen.bmp", depth16, "Support 24/8/1 bit(s) image only!"},
      {"thirtytwo.bmp", depth32, "Support 24/8/1 bit(s) image only!"},
      {"missing.bmp", "", "Error!"},
      {"folder.bmp", "", "Error!"},
      {"picture.gif", good, "Error!"},
      {"noextension", good, "Error!"},
  };
  // The last two names hold a good BMP, which shows that the extension picks the plug-in and the
  // contents are not looked at to find one.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = Out(c.name);
    // Empty bytes mean that no file is written, except for empty.bmp, which has to exist with a
    // length of zero. folder.bmp is the directory made above.
    if (!c.bytes.empty() || std::string(c.name) == "empty.bmp") testkit::WriteFile(path, c.bytes);
    // One watcher for each case, so that the count of 1 below cannot include a box from the case
    // before.
    testkit::DialogWatcher watcher;
    ImageDesc desc = {};
    HGLOBAL block = ReadImageFile(nullptr, path.c_str(), &desc, FALSE, FALSE);
    EXPECT_EQ(block, nullptr);
    ASSERT_TRUE(watcher.WaitForCount(1, 5000));
    auto seen = watcher.Seen();
    // Waiting for one box does not rule out a second, so the number is checked as well.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, c.message);
    EXPECT_EQ(seen[0].title, "Vimble! Glenvo");
    // The probe reads the header only: a zero width still passes it.
    EXPECT_EQ(IsImageFile(path.c_str()), std::string(c.name) == "zerowidth.bmp");
  }
}

// The plug-in answers FALSE when the file ends before its rows do: the picture
// is not taken, and the reader says why.
TEST_F(ImageFileTest, APictureCutShortInItsRowsIsRefused) {
  testkit::DialogWatcher watcher;
  std::string good = MakeBmp(16, 16, 24, 3780, Gradient24);
  // A row takes 48 bytes, so the 200 cut off are the last four rows and part of a fifth. The
  // header stays whole and passes its checks, and the failure comes only while the pixels are
  // read.
  std::string path = Write("truncated.bmp", good.substr(0, good.size() - 200));
  Picture read(path, FALSE);
  EXPECT_EQ(read.block, nullptr);
  // A refused read must leave no palette behind, since a caller that gets no block has no reason
  // to look for one.
  EXPECT_EQ(read.desc.palette, nullptr);
  ASSERT_TRUE(watcher.WaitForCount(1, 5000));
  EXPECT_EQ(watcher.Seen()[0].text, "Invalidate file format!");
}

TEST_F(ImageFileTest, WithoutItsPlugInAPictureFailsSilently) {
  std::string frame = Write("frame.FRM", MakeBmp(4, 4, 24, 0, Gradient24));
  std::string tiff = Write("photo.tif", MakeBmp(4, 4, 24, 0, Gradient24));
  std::string bmp = Write("ok.bmp", MakeBmp(4, 4, 24, 0, Gradient24));
  testkit::DialogWatcher watcher;
  ImageDesc desc = {};
  // No plug-in can be loaded from here, so reading, probing and saving all have to fail, and
  // without a box.
  lstrcpyA(ProgramFolder, "C:\\no\\such\\folder\\");
  EXPECT_EQ(ReadImageFile(nullptr, bmp.c_str(), &desc, FALSE, FALSE), nullptr);
  EXPECT_FALSE(IsImageFile(bmp.c_str()));
  EXPECT_FALSE(SaveImageFile(Out("none.bmp").c_str(), 3, 0, &desc, nullptr));
  lstrcpynA(ProgramFolder, (testkit::InstallDir() + "\\").c_str(), sizeof ProgramFolder);
  // The .FRM name leads to the Targa plug-in. Where one is installed it would be given these BMP
  // bytes and could answer differently, so the check is made only without it.
  if (!testkit::FileExists(testkit::JoinPath(testkit::InstallDir(), "tgacodec.dll"))) {
    EXPECT_EQ(ReadImageFile(nullptr, frame.c_str(), &desc, FALSE, FALSE), nullptr);
  }
  EXPECT_FALSE(IsImageFile(frame.c_str())) << "frames are never probed";
  // There is no event to wait for when nothing should happen, so a late box gets 300 ms to appear.
  Sleep(300);
  EXPECT_TRUE(watcher.Seen().empty());
  // The same file passes once the folder is right again, so the failures above came from the
  // missing plug-in and not from the picture.
  EXPECT_TRUE(IsImageFile(bmp.c_str()));
}

TEST_F(ImageFileTest, SavedPicturesReadBackTheSame) {
  for (const Depth& c : kDepths) {
    SCOPED_TRACE(c.bits);
    // 11811 * 0.0254 is 299.9994, which has to round to 300 and not be cut to 299. The width of 21
    // again leaves padding in the rows.
    std::string source = Write("src" + std::to_string(c.bits) + ".bmp", MakeBmp(21, 9, c.bits, 11811, c.pixel));
    // Read with the rows bottom first, the order in which SaveImageFile takes them; the second
    // read below does the same, so the blocks can be compared byte for byte.
    Picture read(source, TRUE);
    const ImageDesc& desc = read.desc;
    ASSERT_NE(read.block, nullptr);
    EXPECT_EQ(desc.resolution, 300);
    std::string target = Out("saved" + std::to_string(c.bits) + ".STP");
    // An older file under the target's name makes the save replace something instead of just
    // creating it.
    testkit::WriteFile(target, "an older picture");
    ASSERT_TRUE(SaveImageFile(target.c_str(), 3, 0, &desc, read.block));
    // The name with .$$$ added is used while saving; it must be gone once the save has succeeded.
    EXPECT_FALSE(testkit::FileExists(target + ".$$$"));
    Picture again(target, TRUE);
    ASSERT_NE(again.block, nullptr);
    EXPECT_EQ(again.desc.width, desc.width);
    EXPECT_EQ(again.desc.height, desc.height);
    EXPECT_EQ(again.desc.bitsPerPixel, desc.bitsPerPixel);
    EXPECT_EQ(again.desc.resolution, 300);
    EXPECT_EQ(Bytes(again.block), Bytes(read.block));
    if (c.bits == 8) {
      PALETTEENTRY a[256], b[256];
      GetPaletteEntries(desc.palette, 0, 256, a);
      GetPaletteEntries(again.desc.palette, 0, 256, b);
      EXPECT_EQ(0, std::memcmp(a, b, sizeof a));
    }
  }
}

TEST_F(ImageFileTest, SavesThatCannotBeDoneWriteNothing) {
  Picture read(Write("src.bmp", MakeBmp(8, 8, 24, 0, Gradient24)), TRUE);
  const ImageDesc& desc = read.desc;
  HGLOBAL block = read.block;
  ASSERT_NE(block, nullptr);
  // The type argument decides here, not the extension: 0 and 9 are refused for a .bmp name, and 5
  // can be read but not saved. A folder that does not exist fails without a message.
  struct Case {
    const char* name;
    int type;
    const char* message;
  } cases[] = {{"frame.tga", 5, "Error!"}, {"zero.bmp", 0, "Error!"}, {"nine.bmp", 9, "Error!"},
               {"no\\such\\folder\\x.bmp", 3, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testkit::DialogWatcher watcher;
    std::string path = Out(c.name);
    EXPECT_FALSE(SaveImageFile(path.c_str(), c.type, 0, &desc, block));
    EXPECT_FALSE(testkit::FileExists(path));
    if (c.message) {
      ASSERT_TRUE(watcher.WaitForCount(1, 5000));
      EXPECT_EQ(watcher.Seen()[0].text, c.message);
    } else {
      Sleep(200);
      EXPECT_TRUE(watcher.Seen().empty());
    }
  }
  // A descriptor promising more rows than the block holds is refused, and the
  // picture already there stays.
  std::string kept = Out("kept.bmp");
  testkit::WriteFile(kept, "old");
  // Shares the block and palette handle with desc, which stays their owner; nothing is freed
  // through this copy.
  ImageDesc taller = desc;
  // The block holds 8 rows of 24 bytes, 192 in all, while 400 rows would need 9600. Without the
  // refusal the save would read past its end.
  taller.height = 400;
  EXPECT_FALSE(SaveImageFile(kept.c_str(), 3, 0, &taller, block));
  EXPECT_EQ(testkit::ReadFile(kept), "old");
}

TEST_F(ImageFileTest, PackedDibHelpers) {
  struct Case {
    DWORD size;
    WORD bits;
    DWORD used;
    WORD colours, paletteBytes;
  } cases[] = {{40, 1, 0, 2, 8},      {40, 4, 0, 16, 64},  {40, 8, 0, 256, 1024}, {40, 8, 17, 17, 68},
               {40, 24, 0, 0, 0},     {12, 1, 0, 2, 6},    {12, 8, 0, 256, 768},  {12, 24, 0, 0, 0},
               {40, 16, 0, 0, 0}};
  // A 40-byte header has palette entries of 4 bytes, a 12-byte one entries of 3, so 256 colours
  // take 1024 or 768 bytes. A biClrUsed of 17 lowers the count to 17, or 68 bytes; 16 and 24 bits
  // have no palette.
  for (const Case& c : cases) {
    BITMAPINFOHEADER header = {};
    header.biSize = c.size;
    if (c.size == 12) {
      // The old header is shorter and keeps its bit count at offset 10 instead of 14, so it is
      // written through its own type over the same memory.
      auto* core = reinterpret_cast<BITMAPCOREHEADER*>(&header);
      core->bcBitCount = c.bits;
    } else {
      header.biBitCount = c.bits;
      header.biClrUsed = c.used;
    }
    EXPECT_EQ(DibNumColors(&header), c.colours) << c.size << "/" << c.bits;
    EXPECT_EQ(PaletteSize(&header), c.paletteBytes) << c.size << "/" << c.bits;
  }

  // Room for the header, 256 palette entries of 4 bytes and the rows, which need 60 of the last
  // 100 bytes.
  HGLOBAL dib = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 40 + 1024 + 100);
  auto* header = static_cast<BITMAPINFOHEADER*>(GlobalLock(dib));
  *header = {40, 10, 5, 1, 8, 0, 0, 0, 0, 0, 0};
  GlobalUnlock(dib);
  BITMAPINFOHEADER info = {};
  ASSERT_TRUE(DibInfo(dib, &info));
  // The header leaves both fields at 0 and DibInfo works them out: 10 bytes a row are padded to
  // 12, times 5 rows, and 8 bits without a count mean 256 colours.
  EXPECT_EQ(info.biSizeImage, 12u * 5);
  EXPECT_EQ(info.biClrUsed, 256u);
  EXPECT_FALSE(DibInfo(nullptr, &info));
  GlobalFree(dib);
  HGLOBAL tiny = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 4);
  EXPECT_TRUE(DibInfo(tiny, &info)) << "a block too small for a header is read as far as it goes";
  GlobalFree(tiny);
}

// What a plug-in's progress puts on the status bar: nothing for a range of
// 0 to 0, else the share of the range done.
TEST_F(ImageFileTest, ProgressOfZeroToZeroLeavesTheStatusBarAlone) {
  RegisterBarClasses(GetModuleHandleA(nullptr));
  HWND parent = CreateWindowA("STATIC", "", WS_POPUP, 0, 0, 400, 100, nullptr, nullptr, nullptr, nullptr);
  CreateStatusBar(parent);
  ASSERT_NE(StatusBar, nullptr);
  ShowBusy(IDM_OPEN);
  struct Case {
    // A shown value of -1 means that no percentage was put up.
    int first, last, current, shown;
  } cases[] = {{0, 0, 0, -1}, {7, 7, 3, -1}, {0, 10, 5, 50}, {-5, 5, 5, 100}, {0, 400, 100, 25}};
  for (const Case& c : cases) {
    // Starting afresh clears the percentage of the case before; otherwise an empty range could
    // seem to have shown one.
    EndBusy();
    ShowBusy(IDM_OPEN);
    EXPECT_EQ(ProgressToStatus(c.first, c.last, c.current), 0) << "the plug-in is never asked to stop";
    // The share is counted from first, not from 0: for -5 to 5 at 5 it is 10 of 10, so 100. An
    // empty range such as 7 to 7 would divide by zero and is left out.
    EXPECT_EQ(ShownPercent(), c.shown) << c.first << " to " << c.last;
  }
  EndBusy();
  DestroyWindow(parent);
  // The bar was destroyed along with its parent, so the global would otherwise keep a dead handle
  // for later tests.
  StatusBar = nullptr;
}

// The scripted plug-in under the JPEG plug-in's name in the test's own folder.
class FakePluginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitComposerForTest();
    folder_ = testkit::JoinPath(testkit::TestOut(), "fake");
    CreateDirectoryA(folder_.c_str(), nullptr);
    std::string plugin = testkit::JoinPath(folder_, "jpgcodec.DLL");
    CopyFileA(testkit::JoinPath(testkit::BinDir(), "fakecodec.dll").c_str(), plugin.c_str(), FALSE);
    // The host loads the plug-in by this same path and so gets this same module, which is why it
    // sees the answers set through script_.
    module_ = LoadLibraryA(plugin.c_str());
    ASSERT_NE(module_, nullptr);
    script_ = reinterpret_cast<FakeScriptProc>(GetProcAddress(module_, "fakeScript"))();
    *script_ = {};
    lstrcpynA(ProgramFolder, (folder_ + "\\").c_str(), sizeof ProgramFolder);
    picture_ = testkit::JoinPath(folder_, "photo.JPG");
    // The scripted plug-in does not read the file; it only has to exist so that the host can open
    // it.
    testkit::WriteFile(picture_, "whatever the plug-in makes of it");
  }
  void TearDown() override {
    lstrcpynA(ProgramFolder, (testkit::TestOut() + "\\").c_str(), sizeof ProgramFolder);
    // script_ points into the library and is not valid after this.
    if (module_) FreeLibrary(module_);
  }
  // The casts keep the low 16 bits, so a height of -5 is passed as 65531 and has to be seen as
  // negative by the host. Only xResolution is set, and the host's single resolution is expected to
  // come from it.
  void Header(int answer, int width, int height, int rowBytes, int bits) {
    script_->headerAnswer = answer;
    script_->header.width = uint16_t(width);
    script_->header.height = uint16_t(height);
    script_->header.bytesPerLine = uint16_t(rowBytes);
    script_->header.bitsPerPixel = uint16_t(bits);
    script_->header.xResolution = 150;
  }

  std::string folder_, picture_;
  HMODULE module_ = nullptr;
  FakeCodecScript* script_ = nullptr;
};

TEST_F(FakePluginTest, EverySizeFromAPlugInIsCheckedBeforeUse) {
  // Ten pixels at 24 bits need 30 bytes, padded to 32; a hundred need 300, so 12 is too short. At
  // four bytes a pixel 20000 make 80000, more than a 16-bit row length holds, although the 27232
  // stated is in range. 33 pixels at 1 bit need 5 bytes, and 8 is accepted.
  struct Case {
    const char* name;
    int answer, width, height, rowBytes, bits;
    const char* message;  // nullptr: read
  } cases[] = {
      {"header refused", 0, 10, 10, 32, 24, "Invalidate file format!"},
      {"zero width", 1, 0, 10, 32, 24, "Support 24/8/1 bit(s) image only!"},
      {"negative height", 1, 10, -5, 32, 24, "Support 24/8/1 bit(s) image only!"},
      {"zero row bytes", 1, 10, 10, 0, 24, "Support 24/8/1 bit(s) image only!"},
      {"row bytes past 32767", 1, 10, 10, 40000, 24, "Support 24/8/1 bit(s) image only!"},
      {"no depth", 1, 10, 10, 32, 0, "Support 24/8/1 bit(s) image only!"},
      {"four bits", 1, 10, 10, 8, 4, "Support 24/8/1 bit(s) image only!"},
      {"thirty-two bits", 1, 10, 10, 40, 32, "Support 24/8/1 bit(s) image only!"},
      {"rows too short for 24 bits", 1, 100, 10, 12, 24, "Invalidate file format!"},
      {"rows too short for 8 bits", 1, 100, 10, 96, 8, "Invalidate file format!"},
      {"four bytes a pixel too wide", 3, 20000, 2, 60000 & 0x7FFF, 24, "Invalidate file format!"},
      {"24 bits", 1, 10, 6, 32, 24, nullptr},
      {"1 bit, rows padded", 1, 33, 3, 8, 1, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Header(c.answer, c.width, c.height, c.rowBytes, c.bits);
    // The script outlives a case, so the size left by an earlier read is cleared; it staying 0
    // proves that the refusal came before the pixels.
    script_->readSize = 0;
    testkit::DialogWatcher watcher;
    ImageDesc desc = {};
    HGLOBAL block = ReadImageFile(nullptr, picture_.c_str(), &desc, FALSE, FALSE);
    if (c.message) {
      EXPECT_EQ(block, nullptr);
      EXPECT_EQ(script_->readSize, 0u) << "no pixels are read";
      ASSERT_TRUE(watcher.WaitForCount(1, 5000));
      EXPECT_EQ(watcher.Seen()[0].text, c.message);
    } else {
      ASSERT_NE(block, nullptr);
      EXPECT_EQ(desc.fileType, 4);
      EXPECT_EQ(desc.resolution, 150);
      EXPECT_EQ(script_->readSize, uint32_t(c.rowBytes * c.height));
      // The block must have exactly the size the plug-in is told to fill: 32 * 6 = 192 bytes in
      // the 24-bit case.
      EXPECT_EQ(script_->readBlockSize, size_t(c.rowBytes * c.height));
      GlobalFree(block);
    }
  }
}

TEST_F(FakePluginTest, AnAnswerOfThreeMeansFourBytesAPixel) {
  Header(3, 10, 4, 32, 24);
  Picture read(picture_, FALSE);
  ASSERT_NE(read.block, nullptr);
  EXPECT_EQ(read.desc.bitsPerPixel, 32);
  // The row length is worked out anew as 10 * 4 and the 32 from the header is dropped; four rows
  // make the 160 bytes below.
  EXPECT_EQ(read.desc.bytesPerLine, 40);
  EXPECT_EQ(script_->readSize, 160u);
  EXPECT_EQ(GlobalSize(read.block), 160u);
}

TEST_F(FakePluginTest, ProgressReportsNeverAskThePlugInToStop) {
  Header(1, 10, 4, 32, 24);
  script_->progressSteps = 8;
  {
    // The fourth argument of ReadImageFile decides: FALSE here sets no callback, although the
    // script has steps to report.
    Picture quiet(picture_, FALSE);
    EXPECT_EQ(script_->progressCalls, 0) << "no callback without progress";
  }
  ImageDesc desc = {};
  HGLOBAL block = ReadImageFile(nullptr, picture_.c_str(), &desc, TRUE, FALSE);
  ASSERT_NE(block, nullptr);
  // Steps 0 to 8, both included.
  EXPECT_EQ(script_->progressCalls, 9);
  EXPECT_EQ(script_->nonZeroAnswers, 0);
  GlobalFree(block);
}

TEST_F(FakePluginTest, SavesPassTheDepthAndReplaceTheFileOnlyWhenComplete) {
  struct Case {
    int bits;
    bool palette;
    // The expected code depends on depth and palette together: 4 bits give 2 with a palette and 4
    // without, 8 bits give 3 and 5.
    uint16_t typeCode;
  } depths[] = {{1, false, 0}, {24, false, 1}, {4, true, 2}, {4, false, 4}, {8, true, 3}, {8, false, 5}};
  PALETTEENTRY grey[256];
  FillGrayRamp(grey);
  HPALETTE palette = CreatePalette256(grey);
  for (const Case& c : depths) {
    SCOPED_TRACE(c.bits);
    ImageDesc desc = {};
    desc.width = 16;
    desc.height = 5;
    desc.bitsPerPixel = uint8_t(c.bits);
    // Rows padded to four bytes: 16 pixels take 4 bytes at 1 bit, 8 at 4 bits, 16 at 8 bits and 48
    // at 24 bits.
    desc.bytesPerLine = uint16_t((16 * c.bits + 31) / 32 * 4);
    desc.resolution = 200;
    desc.palette = c.palette ? palette : nullptr;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, desc.bytesPerLine * 5);
    script_->saveHeaderAnswer = script_->saveImgAnswer = 1;
    // One name for every depth, so from the second case on the save replaces a finished file.
    std::string target = testkit::JoinPath(folder_, "out.jpg");
    ASSERT_TRUE(SaveImageFile(target.c_str(), 4, 7, &desc, block));
    EXPECT_EQ(script_->savedHeader.typeCode, c.typeCode);
    EXPECT_EQ(script_->savedHeader.bitsPerPixel, c.bits);
    EXPECT_EQ(script_->savedHeader.xResolution, 200);
    EXPECT_EQ(script_->savedHeader.yResolution, 200);
    EXPECT_EQ(script_->savedWithPalette, c.palette ? 1 : 0);
    EXPECT_EQ(script_->savedSubformat, 7);
    EXPECT_EQ(script_->savedSize, uint32_t(desc.bytesPerLine * 5));
    // The text of the header call followed by that of the pixel call, with nothing left of the
    // earlier file.
    EXPECT_EQ(testkit::ReadFile(target), "FAKEDATA");
    GlobalFree(block);
  }
  // Lent to several descriptors in turn, so it is deleted once, after the last.
  DeleteObject(palette);

  // A plug-in that fails half-way leaves the old picture untouched.
  struct Failure {
    // The header call fails first, then the pixel call. The plug-in writes its text before it
    // answers 0, so in both cases a part of a file has to be thrown away.
    int header, pixels;
  } failures[] = {{0, 1}, {1, 0}};
  for (const Failure& f : failures) {
    std::string target = testkit::JoinPath(folder_, "kept.jpg");
    testkit::WriteFile(target, "the old picture");
    ImageDesc desc = {};
    desc.width = 4, desc.height = 2, desc.bitsPerPixel = 24, desc.bytesPerLine = 12;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 24);
    script_->saveHeaderAnswer = f.header;
    script_->saveImgAnswer = f.pixels;
    EXPECT_FALSE(SaveImageFile(target.c_str(), 4, 0, &desc, block));
    EXPECT_EQ(testkit::ReadFile(target), "the old picture");
    EXPECT_FALSE(testkit::FileExists(target + ".$$$"));
    GlobalFree(block);
  }
}

// A picture on the command line is decoded once: the probe reads its header
// only, and the rows read become the card's photo top row first at once,
// without the file being read back. The photo file of its own is written
// afterwards, from the same rows handed over as they came (bottom row first).
TEST_F(FakePluginTest, AnImportedPictureIsDecodedOnceAndBecomesThePhoto) {
  Header(1, 10, 4, 32, 24);
  script_->saveHeaderAnswer = script_->saveImgAnswer = 1;
  const std::string photos = testkit::JoinPath(folder_, "photos");
  CreateDirectoryA(photos.c_str(), nullptr);
  lstrcpynA(Settings.photoPath, (photos + "\\").c_str(), sizeof Settings.photoPath);
  testkit::DialogWatcher watcher;
  // Tells a picture that could not be imported from a file that is no picture at all.
  BOOL isPicture = FALSE;
  ASSERT_TRUE(ImportPictureAsPhoto(picture_.c_str(), &isPicture));
  EXPECT_TRUE(isPicture);
  EXPECT_EQ(script_->pixelReads, 1);
  EXPECT_EQ(script_->headerReads, 2);  // the probe and the read

  const std::string kept = Card.photoPath;
  // Makes sure that the substr calls below start inside the string.
  ASSERT_GT(kept.size(), photos.size() + 1);
  const std::string name = kept.substr(photos.size() + 1);
  EXPECT_EQ(kept.substr(0, photos.size() + 1), photos + "\\");
  EXPECT_EQ(name.substr(0, 2), "~S");
  EXPECT_EQ(name.substr(name.size() - 4), ".JPG");
  EXPECT_EQ(cardModified, 1);
  // Shown before its file is written.
  EXPECT_TRUE(PhotoSavePending());
  EXPECT_FALSE(testkit::FileExists(kept));
  ASSERT_TRUE(FinishPhotoSave());
  EXPECT_FALSE(PhotoSavePending());
  EXPECT_TRUE(watcher.Seen().empty());
  EXPECT_EQ(testkit::ReadFile(kept), "FAKEDATA");
  EXPECT_EQ(script_->savedSize, 128u);
  EXPECT_EQ(script_->savedHeader.width, 10);
  EXPECT_EQ(script_->savedHeader.bitsPerPixel, 24);
  int wrongSaved = 0;  // the plug-in's own first row, as it filled it
  // The first 32 bytes saved are the first 32 the plug-in filled, so the rows were not turned
  // before saving, though the card's copy is.
  for (int i = 0; i < 32; ++i) wrongSaved += script_->savedStart[i] != static_cast<uint8_t>(i * 7);
  EXPECT_EQ(wrongSaved, 0);

  EXPECT_EQ(Card.photoDesc.fileType, 4);
  EXPECT_EQ(Card.photoDesc.width, 10);
  EXPECT_EQ(Card.photoDesc.height, 4);
  EXPECT_EQ(Card.photoDesc.bitsPerPixel, 24);
  EXPECT_EQ(Card.photoDesc.resolution, 150);
  ASSERT_NE(Card.photoImage, nullptr);
  // Card row 0 is the plug-in's row 3, which starts at byte 96, so its first value is 96 * 7 =
  // 672, cut to 160.
  std::vector<uint8_t> rows = Bytes(Card.photoImage);
  ASSERT_EQ(rows.size(), 128u);
  int wrong = 0;
  for (int y = 0; y < 4; ++y)  // the plug-in's row 3 - y, as it filled them
    for (int i = 0; i < 32; ++i) wrong += rows[32 * y + i] != static_cast<uint8_t>((32 * (3 - y) + i) * 7);
  EXPECT_EQ(wrong, 0);
  // Card is global: without this the next test would start with this photo and its path.
  FreeElementImages();
  Card.photoPath[0] = '\0';
}

// A photo file that cannot be written is reported, and the card goes back to
// the photo it had, unchanged as it was.
TEST_F(FakePluginTest, AnImportedPhotoWhoseFileCannotBeWrittenGivesWayToTheEarlierOne) {
  Header(1, 10, 4, 32, 24);
  script_->saveHeaderAnswer = 1;
  // The header is accepted and the pixels fail, so the save breaks off after the file has been
  // started.
  script_->saveImgAnswer = 0;
  const std::string photos = testkit::JoinPath(folder_, "photos");
  CreateDirectoryA(photos.c_str(), nullptr);
  lstrcpynA(Settings.photoPath, (photos + "\\").c_str(), sizeof Settings.photoPath);
  HGLOBAL earlier = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 12);
  // The card owns the block from here on, so the test does not free it itself.
  Card.photoImage = earlier;
  Card.photoDesc = {};
  Card.photoDesc.width = 2, Card.photoDesc.height = 2, Card.photoDesc.bitsPerPixel = 24,
  Card.photoDesc.bytesPerLine = 6;
  lstrcpynA(Card.photoPath, "C:\\earlier.jpg", sizeof Card.photoPath);
  const RECT earlierRect = {40, 50, 60, 70};
  Card.photoRect = earlierRect;
  // Cleared so that the return to 0 after the failed save can be told from a flag that was set
  // before.
  cardModified = 0;

  testkit::DialogWatcher watcher;
  BOOL isPicture = FALSE;
  ASSERT_TRUE(ImportPictureAsPhoto(picture_.c_str(), &isPicture));
  // The new photo is on the card at once, while the earlier one has to be kept until the save is
  // settled.
  EXPECT_NE(Card.photoImage, earlier);
  EXPECT_EQ(cardModified, 1);
  // Copied now, as the failed save puts the earlier path back into the card.
  const std::string tried = Card.photoPath;
  EXPECT_FALSE(FinishPhotoSave());
  ASSERT_EQ(watcher.Seen().size(), 1u);
  // The message has to name the file that could not be written; the last 12 characters of its path
  // are looked for.
  EXPECT_NE(watcher.Seen()[0].text.find(tried.substr(tried.size() - 12)), std::string::npos);
  // The very same handle comes back. It could not have been read again, since its path is only a
  // made-up name.
  EXPECT_EQ(Card.photoImage, earlier);
  EXPECT_EQ(Card.photoDesc.width, 2);
  EXPECT_STREQ(Card.photoPath, "C:\\earlier.jpg");
  EXPECT_TRUE(EqualRect(&Card.photoRect, &earlierRect));
  EXPECT_EQ(cardModified, 0);
  EXPECT_FALSE(testkit::FileExists(tried));
  EXPECT_FALSE(testkit::FileExists(tried + ".$$$"));
  // Frees the earlier block too, which belongs to the card again.
  FreeElementImages();
  Card.photoPath[0] = '\0';
}

// With the photo list on the desk, the new photo file's thumbnail is made from
// the rows read: the list that shows it reads nothing more.
TEST_F(FakePluginTest, ThePhotoListGetsTheImportedPhotosThumbnailWithoutAnotherRead) {
  Header(1, 10, 4, 32, 24);
  script_->saveHeaderAnswer = script_->saveImgAnswer = 1;
  const std::string photos = testkit::JoinPath(folder_, "photos");
  const std::string thumbs = testkit::JoinPath(folder_, "thumbs");
  CreateDirectoryA(photos.c_str(), nullptr);
  CreateDirectoryA(thumbs.c_str(), nullptr);
  lstrcpynA(Settings.photoPath, (photos + "\\").c_str(), sizeof Settings.photoPath);
  LoadThumbIndex((thumbs + "\\").c_str());
  // Set before the import, since the thumbnail is made along the way only while the photo list is
  // showing.
  DeskMode = kDeskPhotos;
  testkit::DialogWatcher watcher;
  BOOL isPicture = FALSE;
  ASSERT_TRUE(ImportPictureAsPhoto(picture_.c_str(), &isPicture));
  ASSERT_TRUE(FinishPhotoSave());
  DeskMode = kDeskButtons;
  EXPECT_EQ(script_->pixelReads, 1);
  char thumb[256] = {};
  // The index already knows the photo, so asking for its thumbnail decodes nothing and the count
  // stays at 1.
  ASSERT_TRUE(ThumbnailForImageFile(Card.photoPath, kThumbPhoto, FALSE, thumb));
  EXPECT_EQ(script_->pixelReads, 1);
  // Three characters past the folder are the backslash and the \"~P\" that starts a photo
  // thumbnail's name.
  EXPECT_EQ(std::string(thumb).substr(0, thumbs.size() + 3), thumbs + "\\~P");
  EXPECT_NE(GetFileAttributesA(thumb), INVALID_FILE_ATTRIBUTES);
  EXPECT_TRUE(watcher.Seen().empty());
  FreeElementImages();
  Card.photoPath[0] = '\0';
  LoadThumbIndex(nullptr);
}

}  // namespace
