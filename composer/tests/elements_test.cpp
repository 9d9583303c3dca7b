// The card's pictures loaded from files: BMP files through the installed BMP
// plug-in, frame files through the scripted plug-in under the Targa plug-in's
// name. Depths each element takes or refuses with its message, where stamps and
// frames land, the wallpaper's tiling from the bottom-left corner, the photo's
// fit, and a card saved without some of its pictures.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "bmpfile.h"
#include "compositor.h"
#include "fakecodec.h"
#include "fieldlist.h"
#include "glenvo.h"
#include "imagefile.h"
#include "testkit.h"
#include "testsupport.h"

namespace {

std::string Out(const std::string& name) { return testkit::JoinPath(testkit::TestOut(), name); }

int Gradient24(int x, int y) { return (x * 9) | ((y * 17) << 8) | (((x + y) * 5) << 16); }
int Index8(int x, int y) { return (x + y * 7) & 255; }
int Checker1(int x, int y) { return (x + y) % 2; }

std::string WriteBmp(const std::string& name, int width, int height, int bits, int (*pixel)(int, int)) {
  std::string path = Out(name);
  testkit::WriteFile(path, MakeBmp(width, height, bits, 3780, pixel));
  return path;
}

std::vector<uint8_t> Bytes(HGLOBAL block) {
  std::vector<uint8_t> out(block ? GlobalSize(block) : 0);
  if (block) {
    std::memcpy(out.data(), GlobalLock(block), out.size());
    GlobalUnlock(block);
  }
  return out;
}

class ElementsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitComposerForTest();
    // The program folder holds the BMP plug-in and the scripted one as the Targa plug-in.
    const std::string folder = Out("program");
    CreateDirectoryA(folder.c_str(), nullptr);
    CopyFileA(testkit::JoinPath(testkit::InstallDir(), "bmpcodec.dll").c_str(),
              testkit::JoinPath(folder, "bmpcodec.dll").c_str(), FALSE);
    const std::string targa = testkit::JoinPath(folder, "tgacodec.DLL");
    CopyFileA(testkit::JoinPath(testkit::BinDir(), "fakecodec.dll").c_str(), targa.c_str(), FALSE);
    module_ = LoadLibraryA(targa.c_str());
    ASSERT_NE(module_, nullptr);
    script_ = reinterpret_cast<FakeScriptProc>(GetProcAddress(module_, "fakeScript"))();
    *script_ = {};
    lstrcpynA(ProgramFolder, (folder + "\\").c_str(), sizeof ProgramFolder);
    ResetCard();
    Card.width = 300;
    Card.height = 200;
  }
  void TearDown() override {
    ResetCard();
    lstrcpynA(ProgramFolder, (testkit::TestOut() + "\\").c_str(), sizeof ProgramFolder);
    if (module_) FreeLibrary(module_);
  }
  // The scripted plug-in's answer for a frame file of width x height.
  std::string Frame(const std::string& name, int answer, int width, int height, int bits) {
    script_->headerAnswer = answer;
    script_->header.width = uint16_t(width);
    script_->header.height = uint16_t(height);
    script_->header.bytesPerLine = uint16_t((width * 3 + 3) & ~3);
    script_->header.bitsPerPixel = uint16_t(bits);
    std::string path = Out(name);
    testkit::WriteFile(path, "frame");
    return path;
  }

  HMODULE module_ = nullptr;
  FakeCodecScript* script_ = nullptr;
};

TEST_F(ElementsTest, EachElementTakesItsDepthsAndRefusesOthersWithItsMessage) {
  const std::string photo24 = WriteBmp("p24.bmp", 40, 20, 24, Gradient24);
  const std::string photo8 = WriteBmp("p8.bmp", 40, 20, 8, Index8);
  const std::string photo1 = WriteBmp("p1.bmp", 40, 20, 1, Checker1);
  const std::string eight = WriteBmp("e8.STP", 16, 16, 8, Index8);
  const auto photo = [](const std::string& p) { return LoadPhoto(nullptr, p.c_str()); };
  const auto stamp = [](const std::string& p) { return LoadStamp(nullptr, p.c_str()); };
  const auto wallpaper = [](const std::string& p) { return LoadWallpaper(nullptr, p.c_str()); };
  const auto frame = [](const std::string& p) { return LoadFrame(nullptr, p.c_str(), FALSE); };
  struct Case {
    const char* what;
    BOOL (*load)(const std::string&);
    std::string path;
    int targaAnswer;  // for files of the scripted plug-in: 1 or 3 (four bytes a pixel)
    bool loaded;
    const char* message;
  } cases[] = {
      {"24-bit photo", photo, photo24, 0, true, nullptr},
      {"8-bit photo", photo, photo8, 0, true, nullptr},
      {"four-byte photo", photo, Out("deep.TGA"), 3, false, "The photo must be ture color!, please try again"},
      {"1-bit photo", photo, photo1, 0, true, nullptr},
      {"8-bit stamp", stamp, eight, 0, false, "The photo must be ture color!, please try again"},
      {"8-bit wallpaper", wallpaper, eight, 0, false, "The wallpaper must be ture color!, please try again"},
      {"24-bit frame", frame, Out("flat.FRM"), 1, false, "The Frame must be ture color!, please try again"},
      {"32-bit frame", frame, Out("deep.FRM"), 3, true, nullptr},
      {"missing photo", photo, Out("absent.bmp"), 0, false, "Error!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.targaAnswer) Frame(c.path.substr(c.path.rfind('\\') + 1), c.targaAnswer, 8, 8, 24);
    testkit::DialogWatcher watcher;
    EXPECT_EQ(c.load(c.path) != FALSE, c.loaded);
    if (c.message) {
      ASSERT_TRUE(watcher.WaitForCount(1, 5000));
      EXPECT_EQ(watcher.Seen()[0].text, c.message);
      EXPECT_EQ(watcher.Seen()[0].title, "Vimble! Glenvo");
    } else {
      EXPECT_TRUE(watcher.Seen().empty());
    }
  }
  // The last photo taken stays: the 1-bit one, with its own descriptor.
  EXPECT_EQ(std::string(Card.photoPath), photo1);
  EXPECT_EQ(Card.photoDesc.bitsPerPixel, 1);
  EXPECT_EQ(Card.stampImage, nullptr);
  EXPECT_EQ(Card.wallpaperImage, nullptr);
  EXPECT_EQ(Card.frameDesc.width, 8);
}

TEST_F(ElementsTest, APictureThatCannotBeHadLeavesTheOldOne) {
  testkit::DialogWatcher watcher;
  const std::string good = WriteBmp("good.STP", 30, 20, 24, Gradient24);
  ASSERT_TRUE(LoadStamp(nullptr, good.c_str()));
  const HGLOBAL stamp = Card.stampImage;
  const RECT place = Card.stampRect;
  for (const std::string& bad : {Out("absent.STP"), WriteBmp("deep.STP", 8, 8, 8, Index8)}) {
    EXPECT_FALSE(LoadStamp(nullptr, bad.c_str()));
    EXPECT_EQ(Card.stampImage, stamp);
    EXPECT_EQ(std::string(Card.stampPath), good);
    EXPECT_EQ(Card.stampDesc.width, 30);
    EXPECT_TRUE(EqualRect(&Card.stampRect, &place));
  }
  const std::string wall = WriteBmp("good.WPR", 10, 10, 24, Gradient24);
  ASSERT_TRUE(LoadWallpaper(nullptr, wall.c_str()));
  const std::vector<uint8_t> background = Bytes(Card.wallpaperImage);
  EXPECT_FALSE(LoadWallpaper(nullptr, Out("absent.WPR").c_str()));
  EXPECT_EQ(Bytes(Card.wallpaperImage), background);
  EXPECT_EQ(std::string(Card.wallpaperPath), wall);
  EXPECT_EQ(watcher.Seen().size(), 3u);
}

TEST_F(ElementsTest, StampsKeepTheirCentreAndStayOnTheCard) {
  testkit::DialogWatcher watcher;
  struct Case {
    const char* what;
    RECT before;
    int width, height;
    RECT after;
  } cases[] = {
      {"larger, centred on the old centre", {100, 50, 150, 90}, 97, 88, {77, 26, 174, 114}},
      {"pushed back from the right", {250, 50, 290, 90}, 97, 88, {202, 26, 299, 114}},
      {"pushed down from the top", {100, -5, 140, 10}, 40, 60, {100, 0, 140, 60}},
      {"wider than the card: flush right", {0, 0, 10, 10}, 320, 20, {-21, 0, 299, 20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Card.stampRect = c.before;
    const std::string file = WriteBmp("s.STP", c.width, c.height, 24, Gradient24);
    ASSERT_TRUE(LoadStamp(nullptr, file.c_str()));
    EXPECT_EQ(Card.stampRect.left, c.after.left);
    EXPECT_EQ(Card.stampRect.top, c.after.top);
    EXPECT_EQ(Card.stampRect.right, c.after.right);
    EXPECT_EQ(Card.stampRect.bottom, c.after.bottom);
    // The mask follows the stamp's shape: the wide one for a wide stamp.
    ApplyStampMaskRule();
    EXPECT_EQ(Card.stampMaskDesc.width, c.width > c.height ? 97 : 88);
  }
  EXPECT_TRUE(watcher.Seen().empty());
}

TEST_F(ElementsTest, FramesSplitIntoPictureAndMaskAndKeepTheirCentre) {
  testkit::DialogWatcher watcher;
  Card.frameRect = {100, 40, 199, 139};  // 100 x 100 around (149.5, 89.5)
  Card.photoDesc.width = 40;
  Card.photoDesc.height = 20;
  const std::string file = Frame("gold.FRM", 3, 5, 60, 24);
  ASSERT_TRUE(LoadFrame(nullptr, file.c_str(), TRUE));
  EXPECT_EQ(Card.frameRect.left, 100 + 47);
  EXPECT_EQ(Card.frameRect.top, 40 + 20);
  EXPECT_EQ(Card.frameRect.right, 147 + 4);
  EXPECT_EQ(Card.frameRect.bottom, 60 + 59);
  EXPECT_EQ(Card.frameDesc.bitsPerPixel, 24);
  EXPECT_EQ(Card.frameDesc.bytesPerLine, 16);
  EXPECT_EQ(Card.frameMaskDesc.bitsPerPixel, 8);
  EXPECT_EQ(Card.frameMaskDesc.bytesPerLine, 8);
  // The plug-in's bytes are i * 7: each pixel's first three are the colour,
  // the fourth the transparency.
  const std::vector<uint8_t> colours = Bytes(Card.frameImage), weights = Bytes(Card.frameMaskImage);
  // The host turns the plug-in's rows top row first: row r is file row 59 - r.
  for (int r : {0, 31, 59}) {
    for (int c = 0; c < 5; ++c) {
      const size_t source = size_t(59 - r) * 20 + c * 4;
      for (int k = 0; k < 3; ++k) EXPECT_EQ(colours[r * 16 + c * 3 + k], uint8_t((source + k) * 7)) << r << "," << c;
      EXPECT_EQ(weights[r * 8 + c], uint8_t((source + 3) * 7)) << r << "," << c;
    }
  }

  // A frame taller than the card lands on it first, and a tall photo is
  // fitted into the frame where it lies on the card.
  Card.photoDesc.width = 20;
  Card.photoDesc.height = 40;
  const std::string tall = Frame("tall.FRM", 3, 200, 260, 24);
  ASSERT_TRUE(LoadFrame(nullptr, tall.c_str(), TRUE));
  EXPECT_EQ(Card.frameRect.top, -60);
  EXPECT_EQ(Card.frameRect.bottom, 199);
  EXPECT_EQ(Card.photoRect.top, Card.frameRect.top + 30);
  EXPECT_EQ(Card.photoRect.bottom, Card.frameRect.bottom - 30);
  EXPECT_GE(Card.photoRect.left, Card.frameRect.left + 30);
  EXPECT_TRUE(watcher.Seen().empty());
}

TEST_F(ElementsTest, WallpaperTilesFromTheBottomLeftCorner) {
  struct Case {
    const char* what;
    uint32_t cardWidth, cardHeight;
    int tileWidth, tileHeight;
  } cases[] = {{"tile wider than the card", 10, 6, 13, 4}, {"partial tile at the top", 30, 10, 7, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetCard();
    Card.width = c.cardWidth;
    Card.height = c.cardHeight;
    const std::string file = WriteBmp("tile.WPR", c.tileWidth, c.tileHeight, 24, Gradient24);
    ASSERT_TRUE(LoadWallpaper(nullptr, file.c_str()));
    EXPECT_EQ(Card.wallpaperTile.width, c.tileWidth);
    const std::vector<uint8_t> canvas = Bytes(Card.wallpaperImage);
    const size_t stride = CanvasStride(c.cardWidth);
    ASSERT_GE(canvas.size(), stride * c.cardHeight);
    for (uint32_t y = 0; y < c.cardHeight; ++y) {
      // Card row y shows tile row th - 1 - ((h - 1 - y) mod th).
      const int tileRow = c.tileHeight - 1 - int((c.cardHeight - 1 - y) % c.tileHeight);
      for (uint32_t x = 0; x < c.cardWidth; ++x) {
        const int v = Gradient24(int(x % c.tileWidth), tileRow);
        const uint8_t* p = &canvas[stride * y + x * 3];
        ASSERT_EQ(p[0], uint8_t(v)) << x << "," << y;
        ASSERT_EQ(p[1], uint8_t(v >> 8)) << x << "," << y;
        ASSERT_EQ(p[2], uint8_t(v >> 16)) << x << "," << y;
      }
    }
  }
}

TEST_F(ElementsTest, FittingKeepsThePicturesShape) {
  struct Case {
    int width, height;
    RECT area, fitted;
  } cases[] = {
      {40, 20, {30, 30, 129, 129}, {30, 55, 129, 105}},   // twice as wide: full width, centred
      {20, 40, {30, 30, 129, 129}, {55, 30, 105, 129}},   // twice as high: full height
      {100, 100, {0, 0, 99, 99}, {0, 0, 100, 99}},        // square into square: full height
      {200, 150, {70, 56, 269, 295}, {70, 101, 269, 251}},
      {0, 10, {5, 5, 20, 20}, {5, 5, 20, 20}},            // no size: the area itself
      {10, 10, {50, 50, 40, 40}, {50, 50, 40, 40}},       // an area turned inside out
  };
  for (const Case& c : cases) {
    ImageDesc desc = {};
    desc.width = uint16_t(c.width);
    desc.height = uint16_t(c.height);
    RECT got;
    FitRectKeepAspect(&desc, &got, c.area.left, c.area.top, c.area.right, c.area.bottom);
    EXPECT_TRUE(EqualRect(&got, &c.fitted))
        << c.width << "x" << c.height << ": " << got.left << "," << got.top << "," << got.right << "," << got.bottom;
  }
}

// A card whose pictures could not be had when it was opened keeps their paths:
// saved, the file holds no block for them, and opened again they come from
// their files.
TEST_F(ElementsTest, ACardSavedWithoutAPictureFindsItAgainOnOpening) {
  testkit::DialogWatcher watcher;
  const std::string folder = Out("kit");
  CreateDirectoryA(folder.c_str(), nullptr);
  for (char* setting : {Settings.stampPath, Settings.wallPaperPath, Settings.photoPath, Settings.framePath}) {
    lstrcpyA(setting, (folder + "\\").c_str());
  }
  const std::string wall = WriteBmp("kit\\w.WPR", 8, 8, 24, Gradient24);
  ASSERT_TRUE(LoadWallpaper(nullptr, wall.c_str()));
  // The stamp's file was missing at opening: its path and size are all that is left.
  lstrcpyA(Card.stampPath, (folder + "\\s.STP").c_str());
  Card.stampDesc.width = 30;
  Card.stampDesc.height = 20;
  Card.stampDesc.bitsPerPixel = 24;
  Card.stampDesc.bytesPerLine = 92;
  Card.stampRect = {10, 10, 40, 30};
  const std::string saved = Out("without stamp.GLV");
  ASSERT_TRUE(OutputCardFile(nullptr, saved.c_str()));
  const std::string file = testkit::ReadFile(saved);
  ASSERT_GE(file.size(), 1600u);
  EXPECT_EQ(file.substr(8 + 856, 28), std::string(28, '\0')) << "no stamp block is claimed";
  EXPECT_NE(file.substr(8 + 284, 28), std::string(28, '\0')) << "the wallpaper is carried";

  WriteBmp("kit\\s.STP", 30, 20, 24, Gradient24);
  ResetCard();
  ASSERT_EQ(ReadCardFile(nullptr, saved.c_str()), kCardRead);
  EXPECT_EQ(Card.stampImage, nullptr);
  ReloadElementImages();
  ASSERT_NE(Card.stampImage, nullptr);
  EXPECT_EQ(Card.stampDesc.width, 30);
  EXPECT_NE(Card.stampMaskImage, nullptr);
  EXPECT_TRUE(watcher.Seen().empty());
}

}  // namespace
