// The card canvas inside the test process: where it sits in the main window,
// the hit test of the photo's handles, drags and resizes made of mouse messages
// posted to the canvas (id 900) with the card saved after each one for the
// checker, double-clicks that open the desk's lists, and the painted canvas
// captured for the checker's own composite of the card file.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "compositor.h"
#include "fieldlist.h"
#include "glenvo.h"
#include "resource.h"
#include "testkit.h"
#include "testsupport.h"

namespace {

std::string Out(const std::string& name) { return testkit::JoinPath(testkit::TestOut(), name); }

// A 500 x 352 card: a plain background, a 200 x 200 frame at (100, 50) whose
// 40-pixel border is opaque and whose window is open, a photo rectangle that
// reaches into the border, the stamp at the top right and one text field.
void MakeEditCard() {
  ResetCard();
  Card.width = 500;
  Card.height = 352;
  Card.wallpaperImage = FilledBlock(CanvasStride(500) * 352, 200);
  Card.wallpaperTile = {};
  Card.wallpaperTile.width = Card.wallpaperTile.height = 1;
  Card.wallpaperTile.bytesPerLine = 4;
  Card.wallpaperTile.bitsPerPixel = 24;
  Card.frameRect = {100, 50, 299, 249};
  Card.frameDesc = {};
  Card.frameDesc.fileType = 5;
  Card.frameDesc.width = Card.frameDesc.height = 200;
  Card.frameDesc.bytesPerLine = 600;
  Card.frameDesc.bitsPerPixel = 24;
  FillFrameWithOpenWindow();
  Card.photoDesc = {};
  Card.photoDesc.fileType = 3;
  Card.photoDesc.width = Card.photoDesc.height = 60;
  Card.photoDesc.bytesPerLine = 180;
  Card.photoDesc.bitsPerPixel = 24;
  Card.photoImage = FilledBlock(180 * 60, 90);
  Card.photoRect = {130, 80, 269, 219};
  Card.stampDesc = {};
  Card.stampDesc.fileType = 3;
  Card.stampDesc.width = 97;
  Card.stampDesc.height = 88;
  Card.stampDesc.bytesPerLine = 292;
  Card.stampDesc.bitsPerPixel = 24;
  Card.stampImage = FilledBlock(292 * 88, 120);
  Card.stampRect = {380, 20, 477, 108};
  ApplyStampMaskRule();
  uint16_t index = AddTextField("FIELD1", {"Hi"}, {20, 260, 120, 290});
  TextFieldRecord field;
  GetField(index, &field);
  field.font.lfHeight = 12;
  lstrcpyA(field.font.lfFaceName, "Liberation Sans");
  SetField(index, &field);
}

void Post(UINT message, int x, int y) {
  const WPARAM keys = message == WM_LBUTTONUP ? 0 : MK_LBUTTON;
  PostMessageA(GetDlgItem(MainWindow, kCanvasId), message, keys,
               MAKELPARAM(static_cast<WORD>(static_cast<short>(x)), static_cast<WORD>(static_cast<short>(y))));
}

// A press, moves and a release, posted to the canvas as a user makes them.
void Drag(const std::vector<POINT>& path) {
  Post(WM_LBUTTONDOWN, path.front().x, path.front().y);
  for (size_t i = 1; i < path.size(); ++i) Post(WM_MOUSEMOVE, path[i].x, path[i].y);
  Post(WM_LBUTTONUP, path.back().x, path.back().y);
  DrainMessages();
}

RECT Placed(HWND child) {
  RECT rect;
  GetWindowRect(child, &rect);
  MapWindowPoints(nullptr, MainWindow, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

class CanvasTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(OpenMainWindowForTest());
    UseEmptyFolderForDesk();
  }
  void SetUp() override {
    ASSERT_TRUE(IsWindow(MainWindow));
    DrainMessages();
    ClearSelection(0);
    DragMode = kNoDrag;
    cardModified = 0;
  }
};

TEST_F(CanvasTest, SitsWhereThePlacementPutsItForEachWindowAndCard) {
  HWND canvas = GetDlgItem(MainWindow, kCanvasId);
  ASSERT_EQ(canvas, CanvasWindow) << "the canvas is the main window's child 900";
  struct Case {
    int windowWidth, windowHeight;
    uint32_t cardWidth, cardHeight;
  } cases[] = {{640, 480, 500, 352}, {800, 600, 500, 352}, {900, 700, 120, 80}, {641, 481, 501, 353}};
  for (const Case& c : cases) {
    Card.width = c.cardWidth;
    Card.height = c.cardHeight;
    SetWindowPos(MainWindow, nullptr, 0, 0, c.windowWidth, c.windowHeight, SWP_NOMOVE | SWP_NOZORDER);
    LayoutCanvas();
    RECT client;
    GetClientRect(MainWindow, &client);
    const int w = static_cast<int>(c.cardWidth), h = static_cast<int>(c.cardHeight);
    const int left = 110 + ((client.right - 110 - 1) - w) / 2;
    const int top = ((client.bottom - 61) - h) / 2 + 43;
    const RECT placed = Placed(canvas);
    EXPECT_EQ(placed.left, left) << c.windowWidth << "x" << c.windowHeight;
    EXPECT_EQ(placed.top, top);
    EXPECT_EQ(placed.right - placed.left, w);
    EXPECT_EQ(placed.bottom - placed.top, h);
    const RECT desk = Placed(DeskWindow);
    EXPECT_EQ(desk.left, 0);
    EXPECT_EQ(desk.top, 43);
    EXPECT_EQ(desk.right, 110);
    EXPECT_EQ(desk.bottom - desk.top, client.bottom - 61);
  }
  SetWindowPos(MainWindow, nullptr, 0, 0, 640, 480, SWP_NOMOVE | SWP_NOZORDER);
  ResetCard();
}

TEST_F(CanvasTest, HitTestFindsCornersThenEdgesThenInside) {
  const RECT photo = {100, 100, 200, 180};
  struct Case {
    int x, y, code;
  } cases[] = {
      {95, 95, 1},   {104, 104, 1}, {105, 105, 99}, {100, 175, 2}, {200, 100, 3}, {195, 184, 4},
      {96, 140, 5},  {104, 140, 5}, {95, 140, 0},   {204, 140, 6}, {150, 96, 7},  {150, 184, 8},
      {97, 50, 5},   // level with the left edge, far above the photo: still the edge
      {150, 400, 0}, {150, 140, 99}, {199, 179, 4},  // corners win over the inside
  };
  for (const Case& c : cases) EXPECT_EQ(HitTestFrame(&photo, c.x, c.y), c.code) << c.x << "," << c.y;
}

// Each case starts from the same card; the card is saved afterwards under the
// case's name and the checker compares the rectangles in the file.
TEST_F(CanvasTest, DragsAndResizesReachTheSavedCard) {
  struct Case {
    const char* name;
    bool selectPhotoFirst;
    std::vector<POINT> path;
    int dragMode;       // while the press is held
    bool photoSelected; // after the release
    bool fieldSelected;
  } cases[] = {
      {"stamp_moved", false, {{400, 50}, {405, 52}, {410, 55}}, kDragStamp, false, false},
      {"stamp_past_right_edge", false, {{400, 50}, {600, 50}}, kDragStamp, false, false},
      {"stamp_past_top_left", false, {{400, 50}, {-700, -300}}, kDragStamp, false, false},
      {"frame_moved_takes_photo", false, {{110, 60}, {115, 60}, {120, 60}}, kDragFrame, false, false},
      {"photo_border_is_frame", false, {{132, 82}, {142, 87}}, kDragFrame, false, false},
      {"photo_moved_stays_in_frame", false, {{200, 150}, {100, 150}}, kDragPhoto, true, false},
      {"photo_left_edge_stops_at_frame", true, {{131, 150}, {50, 150}}, 5, true, false},
      {"photo_corner_keeps_32", true, {{269, 219}, {0, 0}}, 4, true, false},
      {"photo_edge_far_above", true, {{127, 30}, {150, 30}}, 5, true, false},
      {"photo_top_right_corner", true, {{270, 80}, {400, 120}}, 3, true, false},
      {"field_past_left_edge", false, {{30, 270}, {-100, 270}}, kDragField, false, true},
      {"field_past_bottom", false, {{30, 270}, {30, 900}}, kDragField, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakeEditCard();
    RepaintCanvas();
    ClearSelection(0);
    SelectedField = kNoField;
    if (c.selectPhotoFirst) {
      Drag({{200, 150}});
      ASSERT_TRUE(PhotoSelected);
    }
    cardModified = 0;
    Post(WM_LBUTTONDOWN, c.path.front().x, c.path.front().y);
    for (size_t i = 1; i < c.path.size(); ++i) Post(WM_MOUSEMOVE, c.path[i].x, c.path[i].y);
    DrainMessages();
    EXPECT_EQ(DragMode, c.dragMode);
    EXPECT_EQ(GetCapture(), CanvasWindow) << "a drag holds the mouse";
    Post(WM_LBUTTONUP, c.path.back().x, c.path.back().y);
    DrainMessages();
    EXPECT_EQ(DragMode, kNoDrag);
    EXPECT_NE(GetCapture(), CanvasWindow);
    EXPECT_EQ(cardModified, 1);
    EXPECT_EQ(PhotoSelected != FALSE, c.photoSelected);
    EXPECT_EQ(SelectedField != kNoField, c.fieldSelected);
    ASSERT_TRUE(OutputCardFile(nullptr, Out(std::string(c.name) + ".GLV").c_str()));
  }
  ResetCard();
}

TEST_F(CanvasTest, PressesChangeTheSelection) {
  MakeEditCard();
  RepaintCanvas();
  // A press and release on the stamp without moving still changes the card.
  Drag({{400, 50}});
  EXPECT_EQ(cardModified, 1);
  EXPECT_EQ(Card.stampRect.left, 380);
  // A press inside the selected field drags it without changing the selection;
  // one pixel outside drops the selection before the press is taken afresh.
  Drag({{30, 270}});
  ASSERT_EQ(SelectedField, 0);
  Drag({{119, 289}});
  EXPECT_EQ(SelectedField, 0);
  Drag({{120, 300}});
  EXPECT_EQ(SelectedField, kNoField);
  // The photo's window selects the photo; a press where no handle is drops it.
  Drag({{200, 150}});
  EXPECT_TRUE(PhotoSelected);
  Drag({{450, 300}});
  EXPECT_FALSE(PhotoSelected);
  // A card without a frame mask: the photo's rectangle is the frame's then.
  GlobalFree(Card.frameMaskImage);
  Card.frameMaskImage = nullptr;
  Post(WM_LBUTTONDOWN, 200, 150);
  DrainMessages();
  EXPECT_EQ(DragMode, kDragFrame);
  Post(WM_LBUTTONUP, 200, 150);
  DrainMessages();
  ResetCard();
}

TEST_F(CanvasTest, DoubleClickOpensTheListOfWhatIsUnderThePointer) {
  // The desk lists read the test's empty folders: each opens empty.
  MakeEditCard();
  struct Case {
    int x, y, mode;
  } cases[] = {{200, 150, kDeskPhotos}, {110, 60, kDeskFrames}, {132, 82, kDeskFrames},
               {400, 50, kDeskStamps}, {450, 300, kDeskWallpapers}};
  for (const Case& c : cases) {
    Drag({{450, 300}});
    Drag({{200, 150}});  // the photo is selected...
    Post(WM_LBUTTONDBLCLK, c.x, c.y);
    Post(WM_LBUTTONUP, c.x, c.y);
    DrainMessages();
    EXPECT_EQ(DeskMode, c.mode) << c.x << "," << c.y;
    EXPECT_FALSE(PhotoSelected) << "...and no longer after the double-click";
    HWND list = GetDlgItem(DeskWindow, 903);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 0);
  }
  // The list's header takes the desk back to its buttons.
  SendMessageA(DeskWindow, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 10));
  EXPECT_EQ(DeskMode, kDeskButtons);
  EXPECT_EQ(GetDlgItem(DeskWindow, 903), nullptr);
  ResetCard();
}

// The start template of the kit as the canvas paints it, and the same card
// without its photo; the checker composites the template file itself.
TEST_F(CanvasTest, PaintedCanvasIsTheComposedCard) {
  testkit::DialogWatcher watcher;
  const std::string templ = testkit::JoinPath(testkit::InstallDir(), "Cards\\GREETING.CTP");
  lstrcpyA(OpenPath, templ.c_str());
  ASSERT_EQ(OnFileCommand(IDM_OPEN, 1), 1);
  ASSERT_NE(Card.photoImage, nullptr);
  SetWindowPos(MainWindow, HWND_TOPMOST, 0, 0, 640, 480, SWP_NOMOVE);
  RepaintCanvas();
  ASSERT_TRUE(CaptureClient(CanvasWindow, Out("greeting.bmp")));

  GlobalFree(Card.photoImage);
  Card.photoImage = nullptr;
  RepaintCanvas();
  ASSERT_TRUE(CaptureClient(CanvasWindow, Out("greeting_without_photo.bmp")));
  EXPECT_TRUE(watcher.Seen().empty());
  ResetCard();
}

}  // namespace
