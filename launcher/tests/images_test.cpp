// Pictures read through the real BMP plug-in in FIODLL: the probe's messages, the
// silent full read with a table of damaged files, and the bitmap colour tables.
#include <gtest/gtest.h>

#include "fixture.h"

using namespace launchertest;

namespace {

// Each test gets a prepared program folder, in which the setup installs only the BMP plug-in, and
// a watcher that gathers message boxes. A test can therefore check both the text of a failure and
// the silence of a read.
class PluginPictures : public ::testing::Test {
 protected:
  void SetUp() override {
    // This points the launcher's globals at the folder, so it must come before the first probe or
    // read.
    folder_ = PrepareProgramFolder();
    watcher_ = std::make_unique<testkit::DialogWatcher>();
  }
  std::string Picture(const std::string& name, const std::string& bytes) {
    std::string path = testkit::JoinPath(testkit::TestOut(), name);
    testkit::WriteFile(path, bytes);
    return path;
  }
  // The probe's result and the one message box it showed ("" when none).
  std::pair<BOOL, std::string> Probe(const std::string& path, ImageDescriptor* image) {
    // The watcher keeps its list for the whole test, so only boxes beyond this count belong to
    // this probe.
    size_t before = watcher_->Seen().size();
    BOOL ok = ProbeImageByPlugin(path.c_str(), image);
    auto seen = watcher_->Seen();
    if (seen.size() == before) return {ok, ""};
    // EXPECT rather than ASSERT, since the ASSERT macros return without a value and this method
    // has to return one.
    EXPECT_EQ(seen.size(), before + 1);
    EXPECT_EQ(seen.back().title, "TalvoShuttle");
    return {ok, seen.back().text};
  }
  std::string folder_;
  std::unique_ptr<testkit::DialogWatcher> watcher_;
};

TEST_F(PluginPictures, ExtensionClasses) {
  const struct {
    const char* path;
    // 0 means no known class. Case is ignored, but the extension must match whole, so "jpeg" and
    // "tiff" give 0. The last dot of the file name counts, a dot in a folder name does not, and a
    // name with nothing before its dot has no class.
    int expected;
  } cases[] = {{"a.TIF", 1},         {"a.pcx", 2},          {"a.bmp", 3},         {"a.Msk", 3},
               {"a.DWN", 3},         {"a.slt", 3},          {"a.jpg", 4},         {"a.jpeg", 0},
               {"a.tiff", 0},        {"noextension", 0},    {".bmp", 0},          {"C:\\dir.bmp\\file", 0},
               {"C:\\x\\.bmp", 0},   {"C:\\x\\photo.b.jpg", 4}, {"", 0}};
  for (const auto& c : cases) EXPECT_EQ(ClassifyImageExtension(c.path), c.expected) << c.path;
}

TEST_F(PluginPictures, ProbeReportsEachFailureOnce) {
  ImageDescriptor image;
  // The bytes are a good BMP: the extension alone decides here, before any plug-in could look at
  // the content.
  EXPECT_EQ(Probe(Picture("photo.jpeg", SolidBmp(2, 2, 1, 2, 3)), &image), std::make_pair(FALSE, std::string("Error!")));
  EXPECT_EQ(Probe(testkit::JoinPath(testkit::TestOut(), "missing.bmp"), &image),
            std::make_pair(FALSE, std::string("Error!")));
  // Here the extension does lead to the BMP plug-in, and it is the content that is refused, hence
  // another message.
  EXPECT_EQ(Probe(Picture("text.bmp", "this is no picture at all, only some words"), &image),
            std::make_pair(FALSE, std::string("Invalid file format!")));
  // A class whose plug-in is not installed: the path with its doubled backslash.
  EXPECT_EQ(Probe(Picture("scan.tif", "II*"), &image),
            std::make_pair(FALSE, "File " + folder_ + "\\\\FIODLL\\tifcodec.DLL not found!"));
  // A plug-in file that is no library.
  testkit::WriteFile(folder_ + "\\FIODLL\\pcxcodec.DLL", "not a library");
  // The file exists this time, so the failure comes from loading it, and the picture's own content
  // plays no part.
  EXPECT_EQ(Probe(Picture("scan.pcx", "x"), &image),
            std::make_pair(FALSE, "Load Dll file " + folder_ + "\\\\FIODLL\\pcxcodec.DLL fail!"));

  BmpLayout layout;
  layout.width = 5;
  layout.height = 7;
  layout.bits = 8;
  layout.xPixelsPerMeter = 0;
  // A grey ramp: entry i has red, green and blue all equal to i.
  for (int i = 0; i < 256; ++i) layout.palette.push_back(0x010101u * i);
  ImageDescriptor good;
  EXPECT_EQ(Probe(Picture("grey.bmp", MakeBmp(layout)), &good), std::make_pair(TRUE, std::string()));
  EXPECT_EQ(good.width, 5);
  EXPECT_EQ(good.height, 7);
  // Rows are padded to four bytes: 5 pixels of 8 bits are 40 bits, and (40 + 31) / 32 * 4 = 8.
  EXPECT_EQ(good.bytesPerLine, 8);
  EXPECT_EQ(good.bitsPerPixel, 8);
  EXPECT_EQ(good.xResolution, 0);  // the probe keeps what the file says
  EXPECT_EQ(good.valid, 1);
  EXPECT_NE(good.palette, nullptr);
  // The palette is a GDI object that a successful probe leaves to its caller to delete.
  DeleteObject(good.palette);
}

TEST_F(PluginPictures, FullReadTurnsRowsAndFillsResolution) {
  BmpLayout layout;
  layout.width = 1;
  layout.height = 3;
  layout.bits = 24;
  layout.xPixelsPerMeter = 0;
  // One 24-bit pixel takes 3 bytes and a padding byte. Each row carries its own number, counted
  // from the bottom as the file stores them. The explicit length 4 keeps the zero byte, at which a
  // plain literal would end.
  layout.pixels = std::string("\x01\x01\x01\0", 4) + std::string("\x02\x02\x02\0", 4) + std::string("\x03\x03\x03\0", 4);
  std::string path = Picture("rows.bmp", MakeBmp(layout));
  for (BOOL bottomUp : {TRUE, FALSE}) {
    ImageDescriptor image;
    HGLOBAL block = ReadImageByPlugin(path.c_str(), &image, bottomUp);
    ASSERT_NE(block, nullptr);
    // Unlike the probe, the full read replaces a resolution of 0 with 300.
    EXPECT_EQ(image.xResolution, 300);
    EXPECT_EQ(image.bytesPerLine, 4);
    EXPECT_EQ(GlobalSize(block), 12u);
    const BYTE* rows = static_cast<const BYTE*>(GlobalLock(block));
    // TRUE keeps the file's order, so the bottom row, 1, comes first; FALSE puts the top row, 3,
    // first. The middle row is 2 either way.
    EXPECT_EQ(rows[0], bottomUp ? 1 : 3);
    EXPECT_EQ(rows[4], 2);
    EXPECT_EQ(rows[8], bottomUp ? 3 : 1);
    GlobalUnlock(block);
    GlobalFree(block);
  }
  EXPECT_TRUE(watcher_->Seen().empty());
}

TEST_F(PluginPictures, DamagedFilesReadAsNothingAndSilently) {
  std::string good = SolidBmp(3, 2, 10, 20, 30);
  // Overwrites bytes in place, so every other field keeps its offset. After the 14-byte file
  // header come the header size at 14, width at 18, height at 22 and bits per pixel at 28.
  auto patched = [&](size_t at, const std::string& bytes) {
    std::string copy = good;
    copy.replace(at, bytes.size(), bytes);
    return copy;
  };
  // The file is complete, with a row of 40000 * 3 = 120000 bytes, so its width is the only reason
  // to refuse it.
  std::string wide = MakeBmp([] {
    BmpLayout layout;
    layout.width = 40000;  // beyond a signed 16-bit width
    layout.height = 1;
    return layout;
  }());
  // Every case but the last gives no picture. A file whose pixels end early still
  // has a good header: the read does not check what the plug-in delivered, so a
  // picture may come back, but only one whose every size adds up.
  const struct {
    const char* what;
    std::string bytes;
    bool mayGivePicture;
  } cases[] = {
      {"empty", "", false},
      {"only the file header", good.substr(0, 14), false},
      {"header cut short", good.substr(0, 30), false},
      {"zero width", patched(18, std::string(4, '\0')), false},
      {"zero height", patched(22, std::string(4, '\0')), false},
      {"32 bits per pixel", patched(28, std::string("\x20\0", 2)), false},
      {"16 bits per pixel", patched(28, std::string("\x10\0", 2)), false},
      {"unknown header size", patched(14, std::string("\x41\0\0\0", 4)), false},
      {"width beyond 16 bits", wide, false},
      {"pixels cut short", good.substr(0, good.size() - 5), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string path = Picture("damaged.bmp", c.bytes);
    ImageDescriptor image;
    HGLOBAL block = ReadImageByPlugin(path.c_str(), &image, FALSE);
    if (!c.mayGivePicture) {
      EXPECT_EQ(block, nullptr);
    }
    if (block) {
      // Whatever was delivered, the block must hold every row the descriptor promises, or making
      // the bitmap below would read past its end.
      EXPECT_GE(GlobalSize(block), static_cast<SIZE_T>(image.height) * image.bytesPerLine);
      // For the 3-pixel, 24-bit picture this is (72 + 31) / 32 * 4 = 12 bytes.
      EXPECT_GE(image.bytesPerLine, (image.width * image.bitsPerPixel + 31) / 32 * 4);
      HBITMAP bitmap = MakeButtonBitmap(block, image);
      if (bitmap) DeleteObject(bitmap);
      GlobalFree(block);
    }
    // Checked apart from the block, so that a palette is released even when the read gave no
    // picture.
    if (image.palette) DeleteObject(image.palette);
  }
  EXPECT_TRUE(watcher_->Seen().empty());
  ImageDescriptor image;
  EXPECT_EQ(ReadImageByPlugin(Picture("photo.jpeg", good).c_str(), &image, TRUE), nullptr);
  EXPECT_EQ(ReadImageByPlugin(testkit::JoinPath(testkit::TestOut(), "none.bmp").c_str(), &image, TRUE), nullptr);
}

TEST_F(PluginPictures, ColourTables) {
  BitmapInfo256 info;
  FillBitmapInfo(&info, 8, 2, 1, nullptr);
  EXPECT_EQ(info.header.biSize, 40u);
  EXPECT_EQ(info.header.biHeight, 2);
  // Read as one number, a colour entry is 0x00RRGGBB, because blue is its first byte in memory.
  // Without a palette the function supplies its own colours: black and white for 1 bit, a grey
  // ramp for 8 bits, where entry 200 is 0xC8 three times.
  EXPECT_EQ(*reinterpret_cast<DWORD*>(&info.colors[0]), 0x000000u);
  EXPECT_EQ(*reinterpret_cast<DWORD*>(&info.colors[1]), 0xFFFFFFu);
  FillBitmapInfo(&info, 8, 2, 4, nullptr);
  EXPECT_EQ(*reinterpret_cast<DWORD*>(&info.colors[1]), 0x800000u);   // (128, 0, 0) as blue, green, red
  EXPECT_EQ(*reinterpret_cast<DWORD*>(&info.colors[8]), 0xF0F0F0u);
  EXPECT_EQ(*reinterpret_cast<DWORD*>(&info.colors[12]), 0x0000FFu);
  FillBitmapInfo(&info, 8, 2, 8, nullptr);
  EXPECT_EQ(*reinterpret_cast<DWORD*>(&info.colors[200]), 0xC8C8C8u);

  // A two-colour picture whose table is pure red and pure blue keeps them in place.
  BmpLayout layout;
  layout.width = 8;
  layout.height = 1;
  layout.bits = 1;
  layout.palette = {0xFF0000u, 0x0000FFu};
  // 0x0F is 00001111 and the highest bit is the leftmost pixel, so four pixels use entry 0, red,
  // and four use entry 1, blue. Three zero bytes pad the row to four.
  layout.pixels = std::string("\x0F\0\0\0", 4);
  std::string path = Picture("redblue.bmp", MakeBmp(layout));
  ImageDescriptor image;
  HGLOBAL block = ReadImageByPlugin(path.c_str(), &image, TRUE);
  ASSERT_NE(block, nullptr);
  ASSERT_NE(image.palette, nullptr);
  FillBitmapInfo(&info, image.width, image.height, 1, image.palette);
  EXPECT_EQ(info.colors[0].rgbRed, 255);
  EXPECT_EQ(info.colors[0].rgbBlue, 0);
  EXPECT_EQ(info.colors[1].rgbBlue, 255);
  EXPECT_EQ(info.colors[1].rgbRed, 0);
  EXPECT_EQ(info.colors[1].rgbReserved, 0);
  // And the screen bitmap shows them: the left half red, the right half blue.
  HBITMAP bitmap = MakeButtonBitmap(block, image);
  ASSERT_NE(bitmap, nullptr);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  HDC screen = GetDC(nullptr);
  HDC colour = CreateCompatibleDC(screen);
  // Made from the screen's DC, since a new memory DC holds a monochrome bitmap and a copy
  // compatible with that would lose the colours.
  HBITMAP copy = CreateCompatibleBitmap(screen, 8, 1);
  HGDIOBJ oldCopy = SelectObject(colour, copy);
  BitBlt(colour, 0, 0, 8, 1, dc, 0, 0, SRCCOPY);
  EXPECT_EQ(GetPixel(colour, 0, 0), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(colour, 7, 0), RGB(0, 0, 255));
  // A bitmap cannot be deleted while it is selected into a DC, so the old ones go back first.
  SelectObject(colour, oldCopy);
  DeleteObject(copy);
  DeleteDC(colour);
  ReleaseDC(nullptr, screen);
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(bitmap);
  // The bitmap, the palette and the pixel block are separate objects, and the caller frees each of
  // them.
  DeleteObject(image.palette);
  GlobalFree(block);
}

}  // namespace
