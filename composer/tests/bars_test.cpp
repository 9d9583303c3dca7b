// The command bar, the status bar and the hint popup on the main window under
// the X server: placement, button presses, status texts, the percentage
// display, hints after a resting cursor, and the bitmap button edges.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "bitmaps.h"
#include "glenvo.h"
#include "imagefile.h"
#include "resource.h"
#include "testkit.h"
#include "testsupport.h"

namespace {

// Drives the command bar, status bar and hint popup as real windows and judges them by window
// positions, recorded commands and pixels copied from the screen. The suite creates one main
// window and puts RecordCommands in front of its procedure, so a button press ends up in the
// commands list instead of running. Tests send mouse messages or move the cursor, let Pump work
// off the queue where needed, and read the result through Capture. Because the window is shared, a
// test that changes its size, the busy state or TextSetupDialog has to put it back.
constexpr COLORREF kBlue = RGB(0, 0, 255);

// Cleared before each test and each click case. The tests read it straight after sending the
// button release, so the bar has to deliver its command before that call returns.
std::vector<int> commands;
// Stays null until SetUpTestSuite swaps the window procedure; RecordCommands hands it everything
// but commands.
WNDPROC mainProcedure = nullptr;

// Records the commands the bar sends instead of running them.
LRESULT CALLBACK RecordCommands(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Returning here keeps the command from the program, so a click on Open brings up no dialog that
  // would stall the test.
  if (message == WM_COMMAND) {
    commands.push_back(LOWORD(wParam));
    return 0;
  }
  return CallWindowProcA(mainProcedure, window, message, wParam, lParam);
}

// Works off the waiting messages at least once, even for 0 milliseconds, then repeats until the
// time is up. With track set it also calls TrackHint on each round, which lets a hint appear while
// the test waits.
void Pump(DWORD milliseconds, bool track) {
  DWORD start = GetTickCount();
  do {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
    if (track) TrackHint();
    Sleep(10);
  } while (GetTickCount() - start < milliseconds);
}

// The window's client area as it is on the screen.
void Capture(HWND window, MemoryBitmap* into) {
  // Copies as much as the target bitmap measures, so its size decides how much of the window is
  // compared. GdiFlush completes the batched drawing before the pixels are read from memory.
  HDC dc = GetDC(window);
  BitBlt(into->dc(), 0, 0, into->width(), into->height(), dc, 0, 0, SRCCOPY);
  ReleaseDC(window, dc);
  GdiFlush();
}

RECT ScreenRect(HWND window) {
  RECT rect;
  GetWindowRect(window, &rect);
  return rect;
}

LPARAM At(int x, int y) { return MAKELPARAM(x, y); }

class BarsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    InitComposerForTest();
    ASSERT_TRUE(CreateMainWindow(GetModuleHandleA(nullptr), SW_SHOWNORMAL));
    CreateHintWindow(MainWindow);
    // Has to follow CreateMainWindow, which supplies the window whose procedure is replaced here.
    mainProcedure = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(MainWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(RecordCommands)));
    // Topmost, since Capture reads the screen and a window lying above would end up in the
    // pictures.
    SetWindowPos(MainWindow, HWND_TOPMOST, 20, 20, 700, 500, SWP_SHOWWINDOW);
    SetForegroundWindow(MainWindow);
    Pump(200, false);
  }
  void SetUp() override {
    commands.clear();
    HideHint();
    // The window's top is at y = 20, so y = 5 lies above it and no button or status field is under
    // the cursor when a test begins.
    SetCursorPos(690, 5);  // off the main window
    Pump(50, false);
  }
  static int StatusRow(MemoryBitmap& shot) { return shot.height() / 2; }
};

TEST_F(BarsTest, BarsSpanTheClientAreaAndFollowItsSize) {
  ASSERT_TRUE(IsWindow(CommandBar));
  ASSERT_TRUE(IsWindow(StatusBar));
  char name[64];
  GetClassNameA(CommandBar, name, sizeof name);
  EXPECT_STREQ(name, "IMC_GLENVOCOMMAND10");
  GetClassNameA(StatusBar, name, sizeof name);
  EXPECT_STREQ(name, "IMC_GLENVOSTAT10");
  EXPECT_EQ(GetDlgCtrlID(CommandBar), 901);
  GetClassNameA(HintWindow, name, sizeof name);
  EXPECT_STREQ(name, "IMC_GLENVOHINT10");
  EXPECT_EQ(GetWindow(HintWindow, GW_OWNER), MainWindow);

  // The second size shows that the bars follow a change. SetWindowPos delivers the size message
  // before it returns, so the positions can be read without pumping.
  for (SIZE size : {SIZE{700, 500}, SIZE{820, 600}}) {
    SetWindowPos(MainWindow, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER);
    RECT client, command, status;
    GetClientRect(MainWindow, &client);
    GetWindowRect(CommandBar, &command);
    GetWindowRect(StatusBar, &status);
    // Treats the rectangle as two points and turns screen into client coordinates, so that the
    // edges compare directly with the client area.
    MapWindowPoints(nullptr, MainWindow, reinterpret_cast<POINT*>(&command), 2);
    MapWindowPoints(nullptr, MainWindow, reinterpret_cast<POINT*>(&status), 2);
    EXPECT_EQ(command.left, 0);
    EXPECT_EQ(command.top, 0);
    EXPECT_EQ(command.right, client.right);
    EXPECT_EQ(command.bottom, 43);
    EXPECT_EQ(status.left, 0);
    EXPECT_EQ(status.top, client.bottom - 17);
    EXPECT_EQ(status.right, client.right);
    EXPECT_EQ(status.bottom, client.bottom);
  }
  // Later tests count on the size the suite started with.
  SetWindowPos(MainWindow, nullptr, 0, 0, 700, 500, SWP_NOMOVE | SWP_NOZORDER);
  Pump(50, false);
}

TEST_F(BarsTest, ReleasingOverAButtonRunsItsCommand) {
  struct Case {
    const char* name;
    std::vector<POINT> moves;  // after the press on the first point
    std::vector<int> expected;
  } cases[] = {
      {"click Open", {{20, 20}}, {IDM_OPEN}},
      {"press Open, release on Save", {{20, 20}, {60, 20}}, {IDM_SAVE}},
      {"press Open, slide off everything", {{20, 20}, {60, 20}, {300, 20}}, {}},
      {"slide off and back onto Print", {{150, 20}, {300, 20}, {150, 20}}, {IDM_PRINT}},
      {"click Mail", {{200, 20}}, {IDM_SEND_TO}},
      {"press Print, release on Scan", {{150, 20}, {100, 20}}, {IDM_ACQUIRE}},
      {"press between buttons", {{48, 20}}, {}},
  };
  // The command belongs to the button under the release, not the one pressed: pressing at x = 20
  // and letting go at x = 60 gives Save alone. Letting go at x = 48 or 300, where there is no
  // button, gives an empty list.
  for (const Case& c : cases) {
    commands.clear();
    POINT first = c.moves.front();
    SendMessageA(CommandBar, WM_MOUSEMOVE, 0, At(first.x, first.y));
    SendMessageA(CommandBar, WM_LBUTTONDOWN, MK_LBUTTON, At(first.x, first.y));
    for (POINT p : c.moves) SendMessageA(CommandBar, WM_MOUSEMOVE, MK_LBUTTON, At(p.x, p.y));
    POINT last = c.moves.back();
    SendMessageA(CommandBar, WM_LBUTTONUP, 0, At(last.x, last.y));
    EXPECT_EQ(commands, c.expected) << c.name;
    EXPECT_EQ(GetCapture() == CommandBar, false) << c.name;
    // Ends the hover so that the next case starts with no button lit.
    SendMessageA(CommandBar, WM_MOUSEMOVE, 0, At(400, 20));  // leaves the bar
  }
}

TEST_F(BarsTest, HoverAndPressShowTheirBitmaps) {
  // Wide enough for the whole row of buttons, which the last comparison follows up to x = 224.
  MemoryBitmap normal(230, 41), hover(230, 41), pressed(230, 41);
  Pump(50, false);
  Capture(CommandBar, &normal);
  SendMessageA(CommandBar, WM_MOUSEMOVE, 0, At(150, 20));  // Print
  EXPECT_EQ(GetCapture(), CommandBar) << "hovering captures the mouse to see it leave";
  Capture(CommandBar, &hover);
  SendMessageA(CommandBar, WM_LBUTTONDOWN, MK_LBUTTON, At(150, 20));
  Capture(CommandBar, &pressed);
  // True at the first differing pixel in rows 2 to 38; the column range includes from and leaves
  // out to. Print is looked for in 137 to 179, the buttons left of it in 5 to 135.
  auto differs = [](MemoryBitmap& a, MemoryBitmap& b, int from, int to) {
    for (int y = 2; y < 39; ++y)
      for (int x = from; x < to; ++x)
        if (a.At(x, y) != b.At(x, y)) return true;
    return false;
  };
  EXPECT_TRUE(differs(normal, hover, 137, 180));
  EXPECT_FALSE(differs(normal, hover, 5, 136)) << "other buttons stay normal";
  EXPECT_TRUE(differs(hover, pressed, 137, 180));
  // Sliding off with the button held and releasing there must send nothing and bring every button
  // back to its normal picture.
  SendMessageA(CommandBar, WM_MOUSEMOVE, MK_LBUTTON, At(400, 20));
  SendMessageA(CommandBar, WM_LBUTTONUP, 0, At(400, 20));
  EXPECT_TRUE(commands.empty());
  MemoryBitmap after(230, 41);
  Capture(CommandBar, &after);
  EXPECT_FALSE(differs(normal, after, 5, 224));
}

TEST_F(BarsTest, StatusTextAndPercentageDisplay) {
  RECT client;
  GetClientRect(StatusBar, &client);
  MemoryBitmap shot(client.right, client.bottom);
  // Takes a fresh picture on each call and returns how many columns hold at least one pixel of
  // exactly this color, and the last such column, or -1 if there is none.
  auto inkColumns = [&](COLORREF ink) {
    Capture(StatusBar, &shot);
    int count = 0, last = -1;
    for (int x = 0; x < shot.width(); ++x)
      for (int y = 0; y < shot.height(); ++y)
        if (shot.At(x, y) == ink) {
          ++count;
          last = x;
          break;
        }
    return std::make_pair(count, last);
  };

  SetStatusText(nullptr, IDM_PRINT, TRUE);
  EXPECT_GT(inkColumns(RGB(0, 0, 0)).first, 30) << "the text is written in the field";
  SetStatusText(nullptr, IDS_NO_STATUS, TRUE);  // no such string: the field empties
  EXPECT_EQ(inkColumns(RGB(0, 0, 0)).first, 0);

  ShowBusy(IDM_OPEN);
  EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_WAIT));
  // Field (5, 2, right - 32, 16); the bar starts after the percentage box.
  const int fieldRight = client.right - 32;
  // Collects the bar's right end for 25, 50 and 100 percent; 0 percent draws no blue and adds
  // nothing, hence three entries.
  std::vector<int> blueEdges;
  for (int percent : {0, 25, 50, 100}) {
    ShowProgress(percent);
    auto blue = inkColumns(kBlue);
    if (percent == 0) {
      EXPECT_EQ(blue.first, 0);
    } else {
      EXPECT_GT(blue.first, 0);
      blueEdges.push_back(blue.second);
    }
  }
  // Stops the test here if an entry is missing, since the lines below index the vector.
  ASSERT_EQ(blueEdges.size(), 3u);
  EXPECT_LT(blueEdges[0], blueEdges[1]);
  EXPECT_LT(blueEdges[1], blueEdges[2]);
  // The field's right side is exclusive and its last column is the border. In a bar 692 wide,
  // fieldRight is 660 and the last blue column 658.
  EXPECT_EQ(blueEdges[2], fieldRight - 2) << "100% fills the bar to the field's inner edge";
  EndBusy();
  EXPECT_EQ(inkColumns(kBlue).first, 0) << "the end of the busy state clears the display";

  // The plug-ins' progress reaches the display; a report of 0 to 0 does not.
  ShowBusy(IDM_OPEN);
  ProgressToStatus(0, 0, 0);
  EXPECT_EQ(inkColumns(kBlue).first, 0);
  // A finished report of 400 out of 400 must reach the same column as ShowProgress(100).
  ProgressToStatus(0, 400, 400);
  EXPECT_EQ(inkColumns(kBlue).second, fieldRight - 2);
  EndBusy();
}

TEST_F(BarsTest, RestingOnAButtonShowsItsHintBelowIt) {
  POINT origin = {0, 0};
  ClientToScreen(CommandBar, &origin);
  // Moves the real cursor instead of sending a message, and in screen coordinates, so the bar's
  // origin is added.
  SetCursorPos(origin.x + 60, origin.y + 20);  // Save
  DWORD start = GetTickCount();
  while (!IsWindowVisible(HintWindow) && GetTickCount() - start < testkit::Ceiling(3000)) Pump(20, true);
  // Taken right after the loop. Polling can only make it longer than the true delay, so the test
  // checks a lower bound.
  DWORD waited = GetTickCount() - start;
  ASSERT_TRUE(IsWindowVisible(HintWindow));
  EXPECT_GE(waited, 550u) << "the cursor has to rest first";
  EXPECT_EQ(ShownHintId, 2021);
  RECT hint = ScreenRect(HintWindow);
  // The hint lines up with the left edge of Save at x = 49 and sits 2 pixels below the buttons'
  // bottom at y = 39.
  EXPECT_EQ(hint.left, origin.x + 49);
  EXPECT_EQ(hint.top, origin.y + 39 + 2);

  // The hint's picture: its yellow face with a black outline.
  MemoryBitmap shot(hint.right - hint.left, hint.bottom - hint.top);
  Capture(HintWindow, &shot);
  EXPECT_EQ(shot.At(0, 0), RGB(0, 0, 0));
  EXPECT_TRUE(shot.Has(RGB(255, 255, 223)));

  // The next button replaces it at once.
  SetCursorPos(origin.x + 150, origin.y + 20);  // Print
  // A single call without any waiting: once a hint is showing, moving to another button must not
  // start a new rest period.
  TrackHint();
  EXPECT_EQ(ShownHintId, 2023);
  EXPECT_EQ(ScreenRect(HintWindow).left, origin.x + 137);

  // A button press hides it.
  HideHint();
  EXPECT_FALSE(IsWindowVisible(HintWindow));
  EXPECT_EQ(ShownHintId, 0);
}

TEST_F(BarsTest, TheStatusFieldHasAHintAboveItUnlessTheTextDialogIsOpen) {
  POINT origin = {0, 0};
  ClientToScreen(StatusBar, &origin);
  SetCursorPos(origin.x + 40, origin.y + 8);
  DWORD start = GetTickCount();
  while (!IsWindowVisible(HintWindow) && GetTickCount() - start < testkit::Ceiling(3000)) Pump(20, true);
  ASSERT_TRUE(IsWindowVisible(HintWindow));
  EXPECT_EQ(ShownHintId, IDS_HINT_STATUS_BAR);
  RECT hint = ScreenRect(HintWindow);
  EXPECT_EQ(hint.left, origin.x + 5);
  // The field starts at y = 2 and the hint is 22 high, so its top is 20 pixels above the status
  // bar's own.
  EXPECT_EQ(hint.top, origin.y + 2 - 22);
  HideHint();

  // With the Text Setting dialog open, the status bar has no hint and shows
  // no busy text or percentage.
  HWND standIn = CreateWindowA("STATIC", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  // A plain hidden window is enough to make the bars see a dialog as open.
  TextSetupDialog = standIn;
  // The cursor still rests on the status field, and 1500 ms is far more than the rest a hint
  // needs, so its absence is due to the dialog.
  Pump(1500, true);
  EXPECT_FALSE(IsWindowVisible(HintWindow));
  RECT client;
  GetClientRect(StatusBar, &client);
  MemoryBitmap shot(client.right, client.bottom);
  ShowBusy(IDM_OPEN);
  ShowProgress(60);
  Capture(StatusBar, &shot);
  EXPECT_FALSE(shot.Has(kBlue));
  EndBusy();
  // Cleared before the window is destroyed, so the pointer never names a dead window and later
  // tests see no dialog.
  TextSetupDialog = nullptr;
  DestroyWindow(standIn);
}

TEST_F(BarsTest, BitmapButtonsHaveRaisedSunkenOrFlatEdges) {
  // Created without bits, its contents are undefined, so the block below paints it black to be
  // findable on the button.
  HBITMAP glyph = CreateBitmap(4, 4, 1, 32, nullptr);
  {
    MemoryBitmap fill(4, 4);
    HDC dc = CreateCompatibleDC(fill.dc());
    HGDIOBJ old = SelectObject(dc, glyph);
    RECT all = {0, 0, 4, 4};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    // A bitmap can be selected into only one DC at a time, so the glyph is released before
    // DrawBitmapButton gets it.
    SelectObject(dc, old);
    DeleteDC(dc);
  }
  const COLORREF white = RGB(255, 255, 255), black = RGB(0, 0, 0), gray = RGB(128, 128, 128),
                 light = RGB(192, 192, 192);
  struct Case {
    int style;
    COLORREF topLeft, top1, bottomEdge;
    int glyphX;  // first black column in the middle row: 2 + (19 - 4) / 2, one more when sunken
  } cases[] = {
      {0, white, light, black, 9},
      {3, white, light, black, 9},
      {2, black, gray, white, 10},
      {1, light, light, RGB(10, 200, 10), 9},  // no edge: the row below the rectangle is untouched
  };
  for (const Case& c : cases) {
    MemoryBitmap canvas(30, 30);
    canvas.Fill(RGB(10, 200, 10));
    // The button counts right and bottom as its own: it spans 2 to 20, which is 19 pixels, and its
    // lower edge is looked for in row 20.
    RECT rect = {2, 2, 20, 20};
    DrawBitmapButton(canvas.dc(), glyph, c.style, &rect);
    canvas.bits();
    EXPECT_EQ(canvas.At(2, 2), c.topLeft) << c.style;
    EXPECT_EQ(canvas.At(5, 3), c.top1) << c.style;
    EXPECT_EQ(canvas.At(10, 20), c.bottomEdge) << c.style;
    int firstBlack = -1;
    // Starts at 3 and stops before 19 to keep clear of the edges, which can be black themselves:
    // the sunken style has a black left corner at column 2.
    for (int x = 3; x < 19; ++x)
      if (canvas.At(x, 12) == black) {
        firstBlack = x;
        break;
      }
    EXPECT_EQ(firstBlack, c.glyphX) << c.style;
  }
  DeleteObject(glyph);
}

}  // namespace
