// The desk panel inside the test process: its buttons, the lists of the kit's
// folders (pictures made here as BMP files and card files), entries applied to
// the card, the template preview and the reduced pictures the entries show.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "bmpfile.h"
#include "compositor.h"
#include "fieldlist.h"
#include "glenvo.h"
#include "imagefile.h"
#include "resource.h"
#include "testkit.h"
#include "testsupport.h"
#include "thumbs.h"

namespace {

std::string Out(const std::string& name) { return testkit::JoinPath(testkit::TestOut(), name); }

// Each channel gets its own slope, so a shifted or swapped picture shows: (1, 2) gives 9, 34 and
// 15 from the low byte up. Nothing is masked, so from x = 29 on (29 * 9 = 261) a product spills
// into the next channel, which is harmless for a mere pattern.
int Gradient24(int x, int y) { return (x * 9) | ((y * 17) << 8) | (((x + y) * 5) << 16); }
int Blue24(int, int) { return 0xC00000; }  // red 192 in the top byte: (b, g, r) = (0, 0, 192)
// The mask keeps the value a valid palette index: (10, 40) gives 290, which wraps to 34.
int Index8(int x, int y) { return (x + y * 7) & 255; }

void WriteBmp(const std::string& path, int width, int height, int bits, int (*pixel)(int, int)) {
  testkit::WriteFile(path, MakeBmp(width, height, bits, 3780, pixel));
}

LPARAM At(int x, int y) { return MAKELPARAM(x, y); }

// A press, moves and a release on the desk, as the mouse makes them.
void Mouse(const std::vector<POINT>& path) {
  // SendMessageA returns only after the desk has handled the message, so callers may read DeskMode
  // at once. The path must hold at least one point; a single point makes a plain click, pressed
  // and released in the same place.
  SendMessageA(DeskWindow, WM_MOUSEMOVE, 0, At(path.front().x, path.front().y));
  SendMessageA(DeskWindow, WM_LBUTTONDOWN, MK_LBUTTON, At(path.front().x, path.front().y));
  for (POINT p : path) SendMessageA(DeskWindow, WM_MOUSEMOVE, MK_LBUTTON, At(p.x, p.y));
  SendMessageA(DeskWindow, WM_LBUTTONUP, 0, At(path.back().x, path.back().y));
}

// Gives null while no list is open, which the tests use as a sign that the desk is back on its
// buttons. The same id, 903, goes into the notification that Choose sends.
HWND List() { return GetDlgItem(DeskWindow, 903); }

void CloseList() {
  // The press lands on the header of an open list. The mode is tested first because on the button
  // panel this would be a press with no release to follow it.
  if (DeskMode != kDeskButtons) SendMessageA(DeskWindow, WM_LBUTTONDOWN, MK_LBUTTON, At(50, 10));
}

std::vector<std::string> Entries() {
  std::vector<std::string> names;
  // With no list open the window is null, the count comes back as 0 and the result is empty.
  const int count = static_cast<int>(SendMessageA(List(), LB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    char name[MAX_PATH] = "";
    // LB_GETTEXT is given no buffer size, so the buffer has to be large enough for the longest
    // file name.
    SendMessageA(List(), LB_GETTEXT, i, reinterpret_cast<LPARAM>(name));
    names.push_back(name);
  }
  return names;
}

// Chooses the entry of that name as a click in the list does.
void Choose(const std::string& name) {
  // Starting from -1 searches the whole list from its first entry, and the full text must match,
  // so a name that merely begins alike is not taken.
  const LRESULT index = SendMessageA(List(), LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                     reinterpret_cast<LPARAM>(name.c_str()));
  // A failed ASSERT returns from this helper only; the calling test carries on with the choice not
  // made.
  ASSERT_NE(index, LB_ERR) << name;
  // LB_SETCURSEL does not notify the parent window, so the selection change that a real click
  // would report is sent by hand on the next line.
  SendMessageA(List(), LB_SETCURSEL, index, 0);
  SendMessageA(DeskWindow, WM_COMMAND, MAKEWPARAM(903, LBN_SELCHANGE), reinterpret_cast<LPARAM>(List()));
}

// A card of 200 x 150 carrying a wallpaper and one navy text field, saved as a template.
void WriteCarriedTemplate(const std::string& path, const std::string& framePath) {
  // The design is built in the global Card, which is reset before and after. A test must therefore
  // write its templates before it sets up a card of its own.
  ResetCard();
  Card.width = 200;
  Card.height = 150;
  const size_t stride = CanvasStride(200);
  Card.wallpaperImage = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, stride * 150);
  auto* rows = static_cast<uint8_t*>(GlobalLock(Card.wallpaperImage));
  // Every byte is 230, so the wallpaper is an even light grey and its red can be checked at any
  // uncovered point of the preview.
  for (size_t i = 0; i < stride * 150; ++i) rows[i] = 230;
  GlobalUnlock(Card.wallpaperImage);
  Card.wallpaperTile.width = 200;
  Card.wallpaperTile.height = 150;
  Card.wallpaperTile.bytesPerLine = static_cast<uint16_t>(stride);
  Card.wallpaperTile.bitsPerPixel = 24;
  // The edges count as part of the frame: 20 to 119 is 100 pixels. Less 30 on each side it leaves
  // 50 to 89, the 40 x 40 area in which the template test expects the photo.
  Card.frameRect = {20, 20, 119, 119};
  lstrcpyA(Card.framePath, framePath.c_str());
  // The preview test searches exactly this rectangle for navy pixels, so the two must be changed
  // together.
  uint16_t index = AddTextField("FIELD1", {"HELLO"}, {100, 100, 190, 140});
  // GetField fills a local record; the colour and font set in it reach the card only through
  // SetField.
  TextFieldRecord field;
  GetField(index, &field);
  field.color = RGB(0, 0, 128);
  field.font.lfHeight = 20;
  field.font.lfWeight = FW_BOLD;
  lstrcpyA(field.font.lfFaceName, "Liberation Sans");
  SetField(index, &field);
  ASSERT_TRUE(OutputCardFile(nullptr, path.c_str()));
  ResetCard();
}

// One main window serves the whole suite, and Card, Settings and the files in the output folders
// outlive each test. SetUp only closes the list and clears the modified flag, so a test that
// depends on the card must reset it itself.
class DeskTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(OpenMainWindowForTest());
    UseOutputFoldersForDesk();
  }
  void SetUp() override {
    // A test may end with its list still open; the next one has to start from the buttons.
    CloseList();
    cardModified = 0;
  }
};

TEST_F(DeskTest, ButtonsOpenTheListOfTheButtonReleasedOn) {
  // The button under the release decides, not the one pressed. Add Text comes last because it
  // leaves a dialog open, which is examined after the loop.
  struct Case {
    const char* what;
    std::vector<POINT> path;
    int mode;
  } cases[] = {
      {"click Templates", {{55, 15}}, kDeskTemplates},
      {"press Stamps, release on Frames", {{55, 43}, {55, 70}, {55, 99}}, kDeskFrames},
      {"press Photos, slide off every button", {{55, 71}, {55, 300}}, kDeskButtons},
      {"press Wallpapers, off and back", {{55, 127}, {200, 127}, {55, 127}}, kDeskWallpapers},
      {"click between two buttons", {{55, 29}}, kDeskButtons},
      {"click Add Text", {{55, 155}}, kDeskButtons},
  };
  for (const Case& c : cases) {
    CloseList();
    Mouse(c.path);
    EXPECT_EQ(DeskMode, c.mode) << c.what;
    EXPECT_EQ(List() != nullptr, c.mode != kDeskButtons) << c.what;
    // The desk must give up the mouse capture after every release, also one that hits no button;
    // otherwise it would go on receiving all mouse input.
    EXPECT_NE(GetCapture(), DeskWindow) << c.what;
  }
  // Add Text opened the Text Setting dialog, with the focus in its edit field.
  ASSERT_NE(TextSetupDialog, nullptr);
  EXPECT_EQ(GetFocus(), GetDlgItem(TextSetupDialog, IDC_TEXT_EDIT));
  // Destroying the window must also clear the global handle, or later code would take the dialog
  // for an open one.
  DestroyWindow(TextSetupDialog);
  EXPECT_EQ(TextSetupDialog, nullptr);
  // In a list, a press on the header goes back to the buttons; lower ones are the list's.
  Mouse({{55, 15}});
  // The header's lower edge lies between the two presses: y = 40 leaves the list open, y = 26
  // closes it.
  SendMessageA(DeskWindow, WM_LBUTTONDOWN, MK_LBUTTON, At(50, 40));
  EXPECT_EQ(DeskMode, kDeskTemplates);
  SendMessageA(DeskWindow, WM_LBUTTONDOWN, MK_LBUTTON, At(50, 26));
  EXPECT_EQ(DeskMode, kDeskButtons);
  EXPECT_EQ(List(), nullptr);
}

TEST_F(DeskTest, PhotoListLeavesOutThePlaceholderAndKeepsItsPlace) {
  // The exact comparison below needs a folder without other pictures. Later tests put P.BMP and
  // KEEP.BMP there, so this one has to run before them.
  const std::string photos = Settings.photoPath;
  WriteBmp(photos + "A.BMP", 30, 20, 24, Gradient24);
  WriteBmp(photos + "B.BMP", 20, 30, 8, Index8);
  testkit::WriteFile(photos + "PHTO1000.JPG", "the placeholder");
  testkit::WriteFile(photos + "phto1000.jpg.txt", "not a picture name");
  // The flag is set both in memory and in the settings file, so that clearing only one of them is
  // noticed.
  Settings.photoThumb = 1;
  WritePrivateProfileStringA("CardInfo", "PhotoThumb", "1", SettingsFile);
  OpenDeskList(kDeskPhotos);
  std::vector<std::string> names = Entries();
  // Sorted because the order in which the list shows its entries is not what is checked here.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"A.BMP", "B.BMP"}));
  EXPECT_EQ(SendMessageA(List(), LB_GETCURSEL, 0, 0), LB_ERR) << "nothing chosen yet in this list";
  EXPECT_EQ(Settings.photoThumb, 0) << "the first filling clears the flag";
  // The default of 9 tells a key that is missing from one that was written as 0.
  EXPECT_EQ(GetPrivateProfileIntA("CardInfo", "PhotoThumb", 9, SettingsFile), 0u);
  // UpdateWindow paints at once instead of waiting for the message loop, so both thumbnails are in
  // the index before it is counted.
  UpdateWindow(List());  // the entries draw their thumbnails
  EXPECT_EQ(ThumbIndexCount(), 2);

  // The last entry chosen is remembered, and moves up when the list shrinks.
  testkit::DialogWatcher watcher;
  Choose(Entries()[1]);
  const std::string chosen = Entries()[1];
  CloseList();
  // The entry that was not chosen is deleted. The remembered place is 1, but only place 0 is left,
  // so the selection has to move up to it.
  DeleteFileA((photos + (chosen == "A.BMP" ? "B.BMP" : "A.BMP")).c_str());
  OpenDeskList(kDeskPhotos);
  EXPECT_EQ(Entries().size(), 1u);
  EXPECT_EQ(SendMessageA(List(), LB_GETCURSEL, 0, 0), 0);

  // An empty folder: an empty list, nothing selected.
  CloseList();
  OpenDeskList(kDeskFrames);
  EXPECT_TRUE(Entries().empty());
  EXPECT_EQ(SendMessageA(List(), LB_GETCURSEL, 0, 0), LB_ERR);
  // Neither the shrunken list nor the empty folder may bring up a message.
  EXPECT_TRUE(watcher.Seen().empty());
}

TEST_F(DeskTest, ChoicesChangeTheCardAndABadOneLeavesItAlone) {
  testkit::DialogWatcher watcher;
  ResetCard();
  Card.width = 300;
  Card.height = 200;
  Card.stampRect = {200, 20, 240, 60};
  WriteBmp(std::string(Settings.stampPath) + "GOOD.STP", 97, 88, 24, Gradient24);
  WriteBmp(std::string(Settings.stampPath) + "EIGHT.STP", 97, 88, 8, Index8);
  WriteBmp(std::string(Settings.wallPaperPath) + "RED.WPR", 16, 16, 24, Blue24);
  WriteBmp(std::string(Settings.photoPath) + "P.BMP", 40, 20, 24, Gradient24);

  OpenDeskList(kDeskStamps);
  Choose("GOOD.STP");
  EXPECT_EQ(std::string(Card.stampPath), std::string(Settings.stampPath) + "GOOD.STP");
  EXPECT_EQ(Card.stampDesc.width, 97);
  EXPECT_EQ(Card.stampMaskDesc.width, 97) << "a wide stamp takes the wide mask";
  EXPECT_EQ(cardModified, 1);
  // The handle is kept to prove that a refused stamp leaves the very same picture in the card, not
  // just an equal one.
  const HGLOBAL good = Card.stampImage;
  // Cleared again so that the check after the refused choice speaks for that choice alone.
  cardModified = 0;
  Choose("EIGHT.STP");
  // ASSERT rather than EXPECT, since the next line reads the first message and there must be one.
  ASSERT_TRUE(watcher.WaitForCount(1, 5000));
  EXPECT_EQ(watcher.Seen()[0].text, "The photo must be ture color!, please try again");
  EXPECT_EQ(Card.stampImage, good) << "the old stamp stays when the new one cannot be had";
  EXPECT_EQ(std::string(Card.stampPath), std::string(Settings.stampPath) + "GOOD.STP");
  EXPECT_EQ(cardModified, 0);

  CloseList();
  OpenDeskList(kDeskWallpapers);
  Choose("RED.WPR");
  EXPECT_EQ(std::string(Card.wallpaperPath), std::string(Settings.wallPaperPath) + "RED.WPR");
  ASSERT_NE(Card.wallpaperImage, nullptr);
  const auto* canvas = static_cast<const uint8_t*>(GlobalLock(Card.wallpaperImage));
  // Bytes run blue, green, red, so index 2 is the red of the first pixel, 192 from Blue24.
  EXPECT_EQ(canvas[2], 192);
  GlobalUnlock(Card.wallpaperImage);

  CloseList();
  OpenDeskList(kDeskPhotos);
  Choose("P.BMP");
  EXPECT_EQ(std::string(Card.photoPath), std::string(Settings.photoPath) + "P.BMP");
  // Still the one message from EIGHT.STP: the wallpaper and the photo were accepted silently.
  EXPECT_EQ(watcher.Seen().size(), 1u);
  ResetCard();
}

TEST_F(DeskTest, ATemplateReplacesTheDesignAndKeepsThePhoto) {
  testkit::DialogWatcher watcher;
  const std::string cards = Settings.cardPath;
  // Written before the card is set up, because the helper resets Card.
  WriteCarriedTemplate(cards + "PLAIN.CTP", "");
  testkit::WriteFile(cards + "BROKEN.CTP", std::string(1600, 'x'));
  ResetCard();
  Card.width = 300;
  Card.height = 200;
  // A frame over the whole card gives the photo a different place at first, so the positions
  // checked later can only come from the template's frame.
  Card.frameRect = {0, 0, 299, 199};
  WriteBmp(std::string(Settings.photoPath) + "KEEP.BMP", 40, 20, 24, Gradient24);
  ASSERT_TRUE(LoadPhoto(nullptr, (std::string(Settings.photoPath) + "KEEP.BMP").c_str()));
  const HGLOBAL photo = Card.photoImage;

  OpenDeskList(kDeskTemplates);
  Choose("PLAIN.CTP");
  EXPECT_EQ(Card.width, 200u) << "the template's design";
  EXPECT_EQ(Card.photoImage, photo) << "the photo stays";
  EXPECT_EQ(std::string(Card.photoPath), std::string(Settings.photoPath) + "KEEP.BMP");
  // Fitted again into the template's frame less 30 pixels a side: (50, 50, 89, 89).
  EXPECT_EQ(Card.photoRect.left, 50);
  EXPECT_EQ(Card.photoRect.right, 89);
  // The 40 x 20 photo fills the 40 pixel width at its own size. Of the 40 pixel height 20 are left
  // over, half of them above: 50 + 10 = 60.
  EXPECT_EQ(Card.photoRect.top, 50 + 10);
  EXPECT_EQ(CurrentTemplateItem, static_cast<int>(SendMessageA(List(), LB_GETCURSEL, 0, 0)));
  char written[MAX_PATH] = "";
  GetPrivateProfileStringA("CardInfo", "Template", "", written, sizeof written, SettingsFile);
  EXPECT_EQ(std::string(written), cards + "PLAIN.CTP");
  EXPECT_EQ(cardModified, 1);

  // A file that is not a card leaves the design, and says so: the pictures the
  // undo record had taken are the card's again, and there is nothing to undo.
  const std::string design = DumpCard(0);
  Choose("BROKEN.CTP");
  ASSERT_TRUE(watcher.WaitForCount(1, 5000));
  EXPECT_EQ(watcher.Seen()[0].text, "Can not read " + cards + "BROKEN.CTP file!");
  EXPECT_EQ(Card.width, 200u);
  EXPECT_EQ(Card.photoImage, photo);
  EXPECT_EQ(DumpCard(0), design);
  EXPECT_FALSE(HasUndoRecord());
  ResetCard();
}

TEST_F(DeskTest, PreviewsShowCarriedFieldsAndNamedPictures) {
  const std::string cards = Settings.cardPath;
  WriteCarriedTemplate(cards + "CARRIED.CTP", "");
  // The same design naming its wallpaper: its file has no field drawn and a tiled wall.
  WriteBmp(std::string(Settings.wallPaperPath) + "TILE.WPR", 7, 5, 24, Blue24);
  {
    std::string named = testkit::ReadFile(cards + "CARRIED.CTP");
    const std::string wall = std::string(Settings.wallPaperPath) + "TILE.WPR";
    // Each patch replaces as many bytes as it writes, so the file keeps its length and the offsets
    // after it stay true. The size + 1 takes in the closing zero of the path.
    named.replace(8 + 20, wall.size() + 1, wall.c_str(), wall.size() + 1);
    named[8 + 16] = 0;  // the wallpaper no longer starts where the fields end
    // A 10 x 10 stamp file where the record says 97 x 88: only its own pixels are read.
    const std::string stamp = std::string(Settings.stampPath) + "SMALL.STP";
    WriteBmp(stamp, 10, 10, 24, Gradient24);
    named.replace(8 + 340, stamp.size() + 1, stamp.c_str(), stamp.size() + 1);
    // 150 to 247 and 10 to 98 span 97 x 88, the size the record claims for the stamp.
    const int32_t place[4] = {150, 10, 247, 98};
    named.replace(8 + 312, 16, reinterpret_cast<const char*>(place), 16);
    // 292 is the claimed row length: 97 pixels of 3 bytes make 291, rounded up to a multiple of 4.
    const uint16_t claimed[3] = {292, 97, 88};
    named.replace(8 + 856 + 2, 6, reinterpret_cast<const char*>(claimed), 6);
    named[8 + 856 + 8] = 1;
    named[8 + 856 + 9] = 24;
    testkit::WriteFile(cards + "NAMED.CTP", named);
  }
  // Long enough to be read but all zeros, so it is refused for its format. ABSENT.CTP is never
  // written and gives the other failure.
  testkit::WriteFile(cards + "MAGIC.CTP", std::string(1600, '\0'));
  struct Case {
    const char* name;
    int code;
    bool field;
    int wallRed;
  } cases[] = {{"CARRIED.CTP", kCardRead, true, 230}, {"NAMED.CTP", kCardRead, false, 192},
               {"MAGIC.CTP", kFileBadFormat, false, 0}, {"ABSENT.CTP", kFileMissing, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ImageDesc desc = {};
    int code = 0;
    // On success the caller owns the returned block and frees it at the end of the loop; on
    // failure the result is null and the code tells why.
    HGLOBAL picture = RenderTemplatePreview(nullptr, (cards + c.name).c_str(), &desc, FALSE, &code);
    EXPECT_EQ(code, c.code);
    if (c.code != kCardRead) {
      EXPECT_EQ(picture, nullptr);
      continue;
    }
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(desc.width, 200);
    EXPECT_EQ(desc.height, 150);
    EXPECT_EQ(desc.bitsPerPixel, 24);
    EXPECT_EQ(desc.bytesPerLine, CanvasStride(200));
    const auto* rows = static_cast<const uint8_t*>(GlobalLock(picture));
    int navy = 0;
    for (int y = 100; y < 140; ++y) {
      for (int x = 100; x < 190; ++x) {
        const uint8_t* p = rows + desc.bytesPerLine * (149 - y) + x * 3;  // rows bottom first
        // Only pure navy counts, stored as 128, 0, 0. Edge pixels blended with the wallpaper are
        // passed over, which is why a low limit of 20 is enough to prove the text.
        if (p[0] == 128 && p[1] == 0 && p[2] == 0) ++navy;
      }
    }
    EXPECT_EQ(navy > 20, c.field) << navy;
    // The first row in memory is the bottom one, so this is the lower left corner, clear of both
    // the stamp and the text.
    EXPECT_EQ(rows[2], c.wallRed);
    if (!c.field) {
      // The point (165, 30) is 15 right of and 20 below the stamp's corner at (150, 10).
      const uint8_t* beside = rows + desc.bytesPerLine * (149 - 30) + 165 * 3;  // inside 97 x 88, outside 10 x 10
      EXPECT_EQ(beside[2], 192) << "the stamp is read within its own size";
      // The point (155, 15) is 5 pixels into the stamp. Within 10 x 10 the gradient's red is at
      // most (9 + 9) * 5 = 90, so it cannot be mistaken for the wallpaper's 192.
      const uint8_t* stamped = rows + desc.bytesPerLine * (149 - 15) + 155 * 3;
      EXPECT_NE(stamped[2], 192) << "the stamp itself is drawn";
    }
    GlobalUnlock(picture);
    GlobalFree(picture);
  }
}

TEST_F(DeskTest, ReducedPicturesSitCentredAtTheirStep) {
  // A 300 x 200 frame picture, four bytes a pixel, opaque red on the left half
  // and transparent on the right: step 4 gives 75 x 50 centred in the entry.
  ImageDesc desc = {};
  desc.width = 300;
  desc.height = 200;
  desc.bytesPerLine = 1200;
  desc.bitsPerPixel = 32;
  HGLOBAL picture = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 1200 * 200);
  auto* bytes = static_cast<uint8_t*>(GlobalLock(picture));
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 300; ++x) {
      uint8_t* p = bytes + 1200 * y + x * 4;
      p[2] = 200;
      // The fourth byte counts transparency, not opacity: 0 is solid and 255 lets the background
      // through.
      p[3] = x < 150 ? 0 : 255;
    }
  GlobalUnlock(picture);
  const int step = 4;
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  // Made from the screen, because a new memory DC holds a monochrome bitmap and would give a
  // bitmap without colours. It is larger than the entry, leaving room around it.
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 120, 100);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, bitmap);
  const RECT whole = {0, 0, 120, 100};
  FillRect(dc, &whole, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  const RECT entry = {0, 0, 100, 95};
  DrawReducedFrame(dc, &entry, step, picture, &desc);
  // x = (100 + 1 - 75) / 2 = 13, y = (95 + 1 - 50) / 2 = 23.
  EXPECT_EQ(GetPixel(dc, 12, 40), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(dc, 13, 23), RGB(200, 0, 0));
  // Column 50 - 13 = 37 comes from source column 37 * 4 = 148, still in the red half; row 72 is
  // the last of the 50.
  EXPECT_EQ(GetPixel(dc, 50, 72), RGB(200, 0, 0));
  EXPECT_EQ(GetPixel(dc, 80, 40), RGB(255, 255, 255)) << "transparent parts show white";
  EXPECT_EQ(GetPixel(dc, 87, 40), RGB(255, 255, 255));
  // The picture covers columns 13 to 87, so 88 is the first one past it and must keep the black
  // background.
  EXPECT_EQ(GetPixel(dc, 88, 40), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(dc, 40, 73), RGB(0, 0, 0));
  // A picture whose depth is not the blitter's draws nothing.
  FillRect(dc, &whole, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  desc.bitsPerPixel = 24;
  DrawReducedFrame(dc, &entry, step, picture, &desc);
  desc.bitsPerPixel = 32;
  // 2000 rows of 1200 bytes would need 2,400,000 bytes, while the block was allocated for 240,000.
  desc.height = 2000;  // larger than its block
  DrawReducedImage(dc, &entry, step, picture, &desc);
  // This point was red in the good drawing, so black here shows that neither of the two calls
  // painted it.
  EXPECT_EQ(GetPixel(dc, 50, 50), RGB(0, 0, 0));
  GlobalFree(picture);

  // Thumbnail files: a good one is drawn, damaged ones draw nothing.
  std::string good = MakeBmp(20, 10, 8, 2834, Index8);
  // The damaged files derive from the good one. Offset 18 is the width in a BMP header, changed
  // from 20 to 65535; the explicit length of 4 keeps the zero bytes that would otherwise end the
  // string.
  struct Case {
    const char* what;
    std::string bytes;
    bool drawn;
  } cases[] = {
      {"good", good, true},
      {"cut short", good.substr(0, good.size() - 10), false},
      {"only a header", good.substr(0, 60), false},
      {"huge width", std::string(good).replace(18, 4, std::string("\xff\xff\x00\x00", 4)), false},
      {"24 bits", MakeBmp(20, 10, 24, 2834, Gradient24), false},
      {"empty", "", false},
  };
  for (const Case& c : cases) {
    const std::string path = Out("thumb.THM");
    testkit::WriteFile(path, c.bytes);
    // Blackened before each case, so that the good thumbnail cannot be seen in the cases after it.
    FillRect(dc, &whole, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    DrawThumbnailFile(dc, &entry, path.c_str());
    // Centred: x = (101 - 20) / 2 = 40, y = (96 - 10) / 2 = 43.
    EXPECT_EQ(GetPixel(dc, 45, 45) != RGB(0, 0, 0), c.drawn) << c.what;
  }
  // The old bitmap goes back first, as a bitmap still selected into a DC cannot be deleted.
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

// The pattern is appended directly, so the folder must end with a separator. One match is enough,
// and the search is closed at once.
bool AnyThumbnailFileIn(const std::string& folder) {
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((folder + "*.THM").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  FindClose(search);
  return true;
}

// An index that takes no more entries still shows every photo: a thumbnail it
// cannot record is made for the drawing and deleted after it.
TEST_F(DeskTest, AFullThumbnailIndexStillShowsEveryPhoto) {
  const std::string photo = OutFolder("full photos") + "FULL.BMP";
  WriteBmp(photo, 30, 20, 24, Blue24);
  const std::string full = OutFolder("full thumbs");
  testkit::WriteFile(full + "THUMBTAB.LIB", ThumbIndexFileOf(full, 65520));
  // Loading puts another index in place of the current one, so that one is saved first.
  SaveThumbIndex();
  LoadThumbIndex(full.c_str());
  ASSERT_EQ(ThumbIndexCount(), 65520);
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 120, 100);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, bitmap);
  const RECT whole = {0, 0, 120, 100}, entry = {0, 0, 100, 95};
  // Drawn twice because the first drawing leaves no file behind: the second has to make the
  // thumbnail anew and clean up again.
  for (int drawing = 0; drawing < 2; ++drawing) {
    SCOPED_TRACE(drawing);
    FillRect(dc, &whole, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    DrawElementEntry(dc, &entry, kDeskPhotos, photo.c_str());
    // 30 x 20 centred: x from 35, y from 38.
    EXPECT_NE(GetPixel(dc, 50, 47), RGB(0, 0, 0)) << "the thumbnail is drawn";
    EXPECT_FALSE(AnyThumbnailFileIn(full)) << "no thumbnail file is left that the index does not name";
  }
  EXPECT_EQ(ThumbIndexCount(), 65520);
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  // The index is shared by the whole process; left in place, the full one would refuse the entries
  // of whatever runs next.
  LoadThumbIndex(OutFolder("thumbs").c_str());
}

TEST_F(DeskTest, TheCardCastsAShadow) {
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 60, 60);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, bitmap);
  const RECT whole = {0, 0, 60, 60};
  // White differs from all four shadow levels, so an unpainted pixel cannot pass for a shadow.
  FillRect(dc, &whole, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  const RECT card = {10, 10, 40, 40};
  DrawCardShadow(dc, &card);
  const COLORREF levels[4] = {RGB(0, 0, 0), RGB(128, 128, 128), RGB(160, 160, 160), RGB(192, 192, 192)};
  for (int i = 0; i < 4; ++i) {
    // The card's own edge is at 40, so the shadow takes 41 to 44, black next to the card and
    // lighter outwards, the same on the right and at the bottom.
    EXPECT_EQ(GetPixel(dc, 41 + i, 30), levels[i]) << i;
    EXPECT_EQ(GetPixel(dc, 30, 41 + i), levels[i]) << i;
  }
  // With the card's top at 10 the right-hand shadow begins at 13, so row 12 is still white.
  EXPECT_EQ(GetPixel(dc, 41, 12), RGB(255, 255, 255)) << "the shadow starts 3 pixels down";
  EXPECT_EQ(GetPixel(dc, 45, 30), RGB(255, 255, 255));
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

}  // namespace
