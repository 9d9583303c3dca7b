// Command bar, status bar and hints: the five bitmap buttons across the top,
// the status field with its size grip and percentage display along the bottom,
// and the popup that names the bar element under a resting cursor.
#include <cstdio>
#include <cstring>

#include "glenvo.h"
#include "resource.h"

// Turns mouse input on the bars into commands, help texts and hints, and shows the program's
// progress. CommandBarProc keeps hoverButton and pressState in step with the mouse and sends a
// button's command to the parent on release, while SetStatusText shows the matching help text
// below. The message loop calls TrackHint, which finds the element under the cursor and, after a
// rest, has ShowHint size the popup and DrawHint paint it. The state is held in globals, one set
// for one window of each kind. RegisterBarClasses must run before the windows are created.
HWND CommandBar = nullptr;
HWND StatusBar = nullptr;
HWND HintWindow = nullptr;
// String id of the hint now on screen, 0 for none. TrackHintOnce compares against it so that a
// hint already shown is not drawn again.
int ShownHintId = 0;

namespace {

constexpr char kCommandClass[] = "IMC_GLENVOCOMMAND10";
constexpr char kStatusClass[] = "IMC_GLENVOSTAT10";
constexpr char kHintClass[] = "IMC_GLENVOHINT10";
constexpr int kCommandBarId = 901;
constexpr int kStatusBarHeight = 17;
constexpr UINT_PTR kHintTimer = 1001;
// In milliseconds, measured with GetTickCount from the moment the cursor came over a named
// element.
constexpr DWORD kHintRestTime = 600;
constexpr COLORREF kGray = RGB(128, 128, 128);
constexpr COLORREF kLightGray = RGB(192, 192, 192);
constexpr COLORREF kWhite = RGB(255, 255, 255);

struct CommandButton {
  RECT rect;  // right and bottom exclusive
  int command;
  int bitmaps[3];  // normal, hover, pressed
  int statusId;
};
// The index is shared: ButtonAt returns it, pressState encodes it, and the hint string is
// IDS_HINT_BUTTON_FIRST plus it. Changing the order here therefore means changing the order of the
// hint strings too. The command id doubles as the id of the status text.
const CommandButton kButtons[] = {
    {{5, 2, 48, 39}, IDM_OPEN, {110, 150, 130}, IDM_OPEN},
    {{49, 2, 92, 39}, IDM_SAVE, {111, 151, 131}, IDM_SAVE},
    {{93, 2, 136, 39}, IDM_ACQUIRE, {112, 152, 132}, IDM_ACQUIRE},
    {{137, 2, 180, 39}, IDM_PRINT, {113, 153, 133}, IDM_PRINT},
    {{181, 2, 224, 39}, IDM_SEND_TO, {114, 154, 134}, IDM_SEND_TO},
};
constexpr int kButtonCount = sizeof kButtons / sizeof kButtons[0];
// The values index CommandButton::bitmaps, so both orders must stay the same.
enum ButtonState { kNormal = 0, kHover = 1, kPressed = 2 };

// Command bar.
int hoverButton = -1;
int pressState = 0;  // i + 1 held on button i, -(i + 1) held with the cursor off it

// Status bar.
RECT statusField;
// Kept after drawing because WM_PAINT and ShowProgress draw it again without loading the string.
char statusText[256];
int statusId = 0;
// Percentage last drawn, or -1 when none is, so that a first call with 0 still draws.
int lastPercent = -1;
HCURSOR cursorBeforeBusy = nullptr;

// Hints.
DWORD firstSeen = 0;
// True while TrackHintOnce runs; a call of TrackHint that arrives in the meantime returns at once.
bool tracking = false;
char hintText[64];

HFONT CreateUiFont() { return CreateScreenFont(12, 400, "MS Sans Serif"); }

// LineTo leaves out the end pixel but moves the current position there, so a plain LineTo after
// this call carries the line on around a corner.
void Line(HDC dc, int x1, int y1, int x2, int y2) {
  MoveToEx(dc, x1, y1, nullptr);
  LineTo(dc, x2, y2);
}

// A pen of one colour selected for the lifetime of the object.
class ScopedPen {
 public:
  ScopedPen(HDC dc, COLORREF colour) : dc_(dc), pen_(CreatePen(PS_SOLID, 1, colour)) { old_ = SelectObject(dc, pen_); }
  // The old pen goes back first, since a pen must not be deleted while it is selected. The DC must
  // still be valid here, so the object's scope has to close before EndPaint or ReleaseDC.
  ~ScopedPen() {
    SelectObject(dc_, old_);
    DeleteObject(pen_);
  }

 private:
  HDC dc_;
  HPEN pen_;
  HGDIOBJ old_;
};

// PtInRect leaves out right and bottom, so the one-pixel gaps belong to no button: x = 47 is
// button 0, x = 48 gives -1 and x = 49 is button 1.
int ButtonAt(POINT point) {
  for (int i = 0; i < kButtonCount; ++i) {
    if (PtInRect(&kButtons[i].rect, point)) return i;
  }
  return -1;
}

// The casts to short keep the sign. While the mouse is captured, a point left of the window
// arrives as 0xFFFB, for example, and must become -5 and not 65531.
POINT MessagePoint(LPARAM lParam) {
  return {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
}

// Paints straight to the window instead of invalidating it, so the change is visible at once. An
// index outside the table or a missing bar is ignored.
void DrawCommandButton(int index, ButtonState state) {
  if (index < 0 || index >= kButtonCount || !CommandBar) return;
  HDC dc = GetDC(CommandBar);
  RECT cell = kButtons[index].rect;
  DrawResourceBitmapCentred(dc, kButtons[index].bitmaps[state], &cell);
  ReleaseDC(CommandBar, dc);
}

void ShowButtonStatus(POINT point) {
  int button = ButtonAt(point);
  SetStatusText(CommandBar, button >= 0 ? kButtons[button].statusId : IDS_HINT_MENU_CLOSED, TRUE);
}

// With a button held, the press follows the cursor. Pressed on button 0, pressState is 1; sliding
// to button 2 draws 0 normal, sets -1, then draws 2 pressed and sets 3, so letting go there issues
// the command of button 2. Sliding into a gap leaves -1, and coming back to button 0 makes it 1
// again. With nothing held, only the hover picture changes.
void OnCommandMouseMove(HWND window, POINT point) {
  ShowButtonStatus(point);
  int under = ButtonAt(point);
  if (pressState != 0) {
    int held = (pressState > 0 ? pressState : -pressState) - 1;
    if (under == held) {
      if (pressState < 0) {
        DrawCommandButton(held, kPressed);
        pressState = held + 1;
      }
      return;
    }
    if (pressState > 0) {
      DrawCommandButton(held, kNormal);
      pressState = -(held + 1);
    }
    if (under >= 0) {
      DrawCommandButton(under, kPressed);
      pressState = under + 1;
    }
    return;
  }
  if (under == hoverButton) return;
  if (hoverButton >= 0) DrawCommandButton(hoverButton, kNormal);
  if (under < 0) {
    hoverButton = -1;
    // Ends the capture taken for hovering; otherwise the bar would keep mouse messages meant for
    // the program's other windows.
    ReleaseCapture();
  } else {
    hoverButton = under;
    DrawCommandButton(under, kHover);
    SetCapture(window);  // so that leaving the bar is seen
  }
}

LRESULT CALLBACK CommandBarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND: {
      RECT client;
      GetClientRect(window, &client);
      TileResourceBitmap(reinterpret_cast<HDC>(wParam), 210, &client);
      // Non-zero tells Windows that the background is done, so the class brush is not painted over
      // the tiles.
      return 1;
    }
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      RECT meet;
      for (const CommandButton& button : kButtons) {
        if (!IntersectRect(&meet, &button.rect, &paint.rcPaint)) continue;
        DrawResourceBitmapCentred(dc, button.bitmaps[0], &button.rect);
      }
      RECT client;
      GetClientRect(window, &client);
      {
        // The inner braces end the pen's life while the paint DC is still valid; EndPaint follows
        // below.
        ScopedPen gray(dc, kGray);
        Line(dc, 0, 0, client.right, 0);
      }
      {
        ScopedPen white(dc, kWhite);
        Line(dc, 0, 1, client.right, 1);
      }
      EndPaint(window, &paint);
      return 0;
    }
    // Windows does not send this message while the mouse is captured, which is why
    // OnCommandMouseMove sets the status text as well. The break lets DefWindowProc set the class
    // cursor.
    case WM_SETCURSOR: {
      POINT point;
      GetCursorPos(&point);
      ScreenToClient(window, &point);
      ShowButtonStatus(point);
      break;
    }
    case WM_MOUSEMOVE:
      OnCommandMouseMove(window, MessagePoint(lParam));
      return 0;
    case WM_LBUTTONDOWN:
      if (pressState == 0) {
        if (hoverButton >= 0) DrawCommandButton(hoverButton, kNormal);
        // Hover and press are not shown together. After the release hoverButton is still -1, so
        // the next move over a button starts hovering afresh and takes the capture again.
        hoverButton = -1;
        int under = ButtonAt(MessagePoint(lParam));
        if (under >= 0) {
          DrawCommandButton(under, kPressed);
          pressState = under + 1;
          SetCapture(window);
        }
      }
      return 0;
    case WM_LBUTTONUP:
      if (pressState != 0) {
        // State and capture are given up before the command is sent. SendMessage returns only when
        // the command is finished, and a dialog opened by it must find the mouse free and
        // CommandButtonHeld false.
        int state = pressState;
        pressState = 0;
        ReleaseCapture();
        // A negative state means that the cursor was off the buttons when the mouse button came
        // up: the press is dropped without a command.
        if (state > 0) {
          DrawCommandButton(state - 1, kNormal);
          SendMessageA(GetParent(window), WM_COMMAND, kButtons[state - 1].command, 0);
        }
      }
      return 0;
    case WM_COMMAND:
      return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

// ---- status bar ----

void SetStatusField(HWND window) {
  RECT client;
  GetClientRect(window, &client);
  // Leaves 32 pixels at the right for the size grip. A client area of 640 by 17 gives the field 5,
  // 2, 608, 16.
  statusField = {client.left + 5, 2, client.right - 32, client.bottom - 1};
}

// The area within the sunken edge. Text and progress are painted inside it, so the edge survives
// without being redrawn.
RECT FieldInside() {
  return {statusField.left + 3, statusField.top + 1, statusField.right - 1, statusField.bottom - 1};
}

// Clears the field before writing, as a shorter text would leave the tail of the old one. It puts
// the DC back as it was, because PaintStatusBar passes in its paint DC.
void DrawStatusText(HDC dc) {
  RECT inside = FieldInside();
  FillRect(dc, &inside, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
  HFONT font = CreateUiFont();
  HGDIOBJ oldFont = SelectObject(dc, font);
  int oldMode = SetBkMode(dc, TRANSPARENT);
  COLORREF oldColour = SetTextColor(dc, RGB(0, 0, 0));
  DrawTextA(dc, statusText, -1, &inside, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  SetTextColor(dc, oldColour);
  SetBkMode(dc, oldMode);
  SelectObject(dc, oldFont);
  DeleteObject(font);
}

void PaintStatusBar(HWND window, HDC dc) {
  RECT client;
  GetClientRect(window, &client);
  const int right = client.right, bottom = client.bottom;
  {
    ScopedPen white(dc, kWhite);
    // The size grip is made of diagonals from the right edge to the bottom edge. Each white one is
    // followed by two gray ones, as 15 by 14 and 13, and the next offset, 12, stays background.
    for (int k : {15, 11, 7, 3}) Line(dc, right, bottom - k, right - k, bottom);
  }
  {
    ScopedPen gray(dc, kGray);
    for (int k : {14, 13, 10, 9, 6, 5, 2, 1}) Line(dc, right, bottom - k, right - k, bottom);
    // Gray along the left and top and white along the right and bottom make the field look sunken.
    Line(dc, statusField.left, statusField.bottom - 1, statusField.left, statusField.top);
    LineTo(dc, statusField.right, statusField.top);
  }
  {
    ScopedPen white(dc, kWhite);
    Line(dc, statusField.right - 1, statusField.top + 1, statusField.right - 1, statusField.bottom - 1);
    LineTo(dc, statusField.left, statusField.bottom - 1);
  }
  DrawStatusText(dc);
}

LRESULT CALLBACK StatusBarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      SetStatusField(window);
      return 0;
    case WM_SIZE:
      // The field's right end depends on the width. The whole bar is invalidated because the class
      // has no redraw style, and the grip and edge would otherwise remain at their old place.
      SetStatusField(window);
      InvalidateRect(window, nullptr, TRUE);
      UpdateWindow(window);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      PaintStatusBar(window, dc);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_SETCURSOR:
      if (!TextSetupDialog) {
        POINT point;
        GetCursorPos(&point);
        ScreenToClient(window, &point);
        if (PtInRect(&statusField, point)) SetStatusText(window, IDS_STATUS_BAR_HINT, TRUE);
      }
      break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

// ---- hints ----

LRESULT CALLBACK HintWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      ValidateRect(window, nullptr);  // the hint draws itself when shown
      return 0;
    case WM_DESTROY:
      KillTimer(window, kHintTimer);
      return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

enum HintStyle { kHintAtOnce = 0, kHintDown = 1, kHintUp = 2 };

// Needs the popup visible and at its final size, since it reads the client area and draws directly
// to the window. The picture is built in memory first, so the roll-out only copies finished rows.
void DrawHint(HintStyle style) {
  RECT client;
  GetClientRect(HintWindow, &client);
  const int width = client.right, height = client.bottom;
  HDC dc = GetDC(HintWindow);
  HDC memory = CreateCompatibleDC(dc);
  HBITMAP picture = CreateCompatibleBitmap(dc, width, height);
  HGDIOBJ oldBitmap = SelectObject(memory, picture);

  HBRUSH brush = HintBrush ? HintBrush : CreateSolidBrush(RGB(255, 255, 223));
  FillRect(memory, &client, brush);
  // HintBrush is shared and must survive; only the brush made here for want of it is deleted.
  if (brush != HintBrush) DeleteObject(brush);
  HFONT font = CreateUiFont();
  HGDIOBJ oldFont = SelectObject(memory, font);
  SetBkMode(memory, TRANSPARENT);
  SetTextColor(memory, RGB(0, 0, 0));
  TextOutA(memory, 2, 2, hintText, lstrlenA(hintText));
  SelectObject(memory, oldFont);
  DeleteObject(font);
  {
    ScopedPen black(memory, RGB(0, 0, 0));
    Line(memory, 0, 0, width - 1, 0);
    LineTo(memory, width - 1, height - 1);
    Line(memory, 0, 0, 0, height - 1);
    // Runs to width and not width - 1, because the end pixel is left out and the lower right
    // corner would stay open.
    LineTo(memory, width, height - 1);
  }

  switch (style) {
    case kHintDown:
      // Rolls down from the top edge: the strip shown is the picture's bottom rows.
      for (int rows = 1; rows <= height; ++rows) {
        BitBlt(dc, 0, 0, width, rows, memory, 0, height - rows, SRCCOPY);
        Delay(10);
      }
      break;
    case kHintUp:
      // Rolls up from the bottom edge: with rows = 1 the picture's top row lies on the lowest
      // line, and each pass moves it one line higher.
      for (int rows = 1; rows <= height; ++rows) {
        BitBlt(dc, 0, height - rows, width, rows, memory, 0, 0, SRCCOPY);
        Delay(10);
      }
      break;
    default:
      BitBlt(dc, 0, 0, width, height, memory, 0, 0, SRCCOPY);
      break;
  }
  SelectObject(memory, oldBitmap);
  DeleteObject(picture);
  DeleteDC(memory);
  ReleaseDC(HintWindow, dc);
}

void ShowHint(int id, POINT place, HintStyle style) {
  ShownHintId = id;
  if (LoadStringA(AppInstance, id, hintText, sizeof hintText) <= 0) hintText[0] = '\0';
  HDC dc = GetDC(HintWindow);
  HFONT font = CreateUiFont();
  HGDIOBJ old = SelectObject(dc, font);
  SIZE size = {0, 0};
  GetTextExtentPoint32A(dc, hintText, lstrlenA(hintText), &size);
  SelectObject(dc, old);
  DeleteObject(font);
  ReleaseDC(HintWindow, dc);
  // Two pixels on every side for the frame and a gap; DrawHint starts the text at 2, 2 to match. A
  // text of 60 by 13 gives a popup of 64 by 17.
  const int width = size.cx + 4, height = size.cy + 4;
  // The hidden popup is moved before it is shown, so it does not flash up at its former place. It
  // is shown without activation to leave the keyboard with the window being used.
  if (!IsWindowVisible(HintWindow)) {
    SetWindowPos(HintWindow, nullptr, place.x, place.y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(HintWindow, SW_SHOWNOACTIVATE);
  }
  SetWindowPos(HintWindow, HWND_TOPMOST, place.x, place.y, width, height, SWP_NOACTIVATE);
  DrawHint(style);
}

// Picks the hint for the cursor's place and decides whether it is due. The wait runs from arrival
// over a named element and is not restarted by movement from one to another; leaving for a spot
// without a hint resets it through HideHint.
void TrackHintOnce() {
  POINT cursor;
  GetCursorPos(&cursor);
  POINT inMain = cursor;
  ScreenToClient(MainWindow, &inMain);
  HWND child = ChildWindowFromPointEx(MainWindow, inMain, CWP_SKIPINVISIBLE);

  int id = 0;
  POINT place = {0, 0};
  HintStyle style = kHintAtOnce;
  if (CommandBar && IsWindowVisible(CommandBar) && child == CommandBar) {
    POINT point = cursor;
    ScreenToClient(CommandBar, &point);
    int button = ButtonAt(point);
    if (button >= 0) {
      id = IDS_HINT_BUTTON_FIRST + button;
      place = {kButtons[button].rect.left, kButtons[button].rect.bottom + 2};
      // The popup is not a child window, so its place has to be in screen coordinates.
      ClientToScreen(CommandBar, &place);
      style = kHintDown;
    }
  } else if (StatusBar && IsWindowVisible(StatusBar) && !TextSetupDialog && child == StatusBar) {
    POINT point = cursor;
    ScreenToClient(StatusBar, &point);
    if (PtInRect(&statusField, point)) {
      id = IDS_HINT_STATUS_BAR;
      place = {statusField.left, statusField.top - 22};
      ClientToScreen(StatusBar, &place);
      style = kHintUp;
    }
  }
  if (id == 0) {
    HideHint();
    return;
  }
  if (id == ShownHintId) return;
  // A hint for another element is already up: it is replaced without a new wait. The windows below
  // are repainted first, so that the old popup's area is restored before the new one rolls out.
  if (IsWindowVisible(HintWindow)) {
    ShowWindow(HintWindow, SW_HIDE);
    RepaintTextToolbar();
    UpdateWindow(MainWindow);
    if (CanvasWindow) UpdateWindow(CanvasWindow);
    firstSeen = 0;
  } else {
    if (firstSeen == 0) {
      firstSeen = GetTickCount();
      // 0 stands for "not waiting", so a tick count that happens to be 0 is stored as 1.
      if (firstSeen == 0) firstSeen = 1;
      return;
    }
    // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFF00 to 0x00000158
    // gives 600.
    if (GetTickCount() - firstSeen < kHintRestTime) return;
  }
  ShowHint(id, place, style);
}

// The brush is a stock object index. The hint class passes NULL_BRUSH, so its background is not
// erased before DrawHint paints it.
void Register(HINSTANCE instance, const char* name, UINT style, WNDPROC procedure, HCURSOR cursor, int brush) {
  WNDCLASSA windowClass = {};
  windowClass.style = style;
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = instance;
  windowClass.hCursor = cursor;
  windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(brush));
  windowClass.lpszClassName = name;
  RegisterClassA(&windowClass);
}

}  // namespace

void RegisterBarClasses(HINSTANCE instance) {
  HCURSOR finger = LoadCursorA(instance, "CUR_FINGER");
  if (!finger) finger = LoadCursor(nullptr, IDC_ARROW);
  HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW);
  // With CS_DBLCLKS the second press of a double click arrives as WM_LBUTTONDBLCLK, which
  // CommandBarProc does not act on, so a double click issues its command once.
  Register(instance, kCommandClass, CS_DBLCLKS, CommandBarProc, finger, LTGRAY_BRUSH);
  Register(instance, kStatusClass, CS_DBLCLKS, StatusBarProc, arrow, LTGRAY_BRUSH);
  Register(instance, kHintClass, 0, HintWndProc, arrow, NULL_BRUSH);
}

void CreateCommandBar(HWND parent) {
  RECT client;
  GetClientRect(parent, &client);
  hoverButton = -1;
  pressState = 0;
  CommandBar = CreateWindowA(kCommandClass, nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER, 0, 0, client.right,
                             kCommandBarHeight, parent, reinterpret_cast<HMENU>(kCommandBarId), AppInstance, nullptr);
}

void CreateStatusBar(HWND parent) {
  RECT client;
  GetClientRect(parent, &client);
  // Matches the empty text. SetStatusText ignores an id equal to statusId, so both have to be
  // reset together.
  statusId = 0;
  statusText[0] = '\0';
  lastPercent = -1;
  StatusBar = CreateWindowA(kStatusClass, "", WS_CHILD | WS_VISIBLE, 0, client.bottom - kStatusBarHeight, client.right,
                            kStatusBarHeight, parent, nullptr, AppInstance, nullptr);
}

void CreateBars(HWND parent) {
  CreateCommandBar(parent);
  CreateStatusBar(parent);
}

void LayoutBars(HWND parent, int sizeType) {
  // A minimized window has no useful client size; the bars keep their places until it is restored.
  if (sizeType == SIZE_MINIMIZED) return;
  RECT client;
  GetClientRect(parent, &client);
  if (CommandBar) MoveWindow(CommandBar, 0, 0, client.right, kCommandBarHeight, TRUE);
  // A change of size sends WM_SIZE to the bar, which recomputes statusField.
  if (StatusBar) MoveWindow(StatusBar, 0, client.bottom - kStatusBarHeight, client.right, kStatusBarHeight, TRUE);
}

void CreateHintWindow(HWND parent) {
  // Disabled so that it takes no mouse input, and a popup so that it may reach beyond the main
  // window. The size is a start value; ShowHint sets the real one.
  HintWindow = CreateWindowA(kHintClass, "", WS_POPUP | WS_CLIPSIBLINGS | WS_DISABLED, 0, 0, 8, 8, parent, nullptr,
                             AppInstance, nullptr);
  ShownHintId = 0;
  firstSeen = 0;
  SetTimer(parent, kHintTimer, 1000, nullptr);  // a resting cursor is noticed every second
}

// Also clears the wait, so after a click or key press the hint needs a full rest before it
// returns.
void HideHint() {
  if (HintWindow && IsWindowVisible(HintWindow)) ShowWindow(HintWindow, SW_HIDE);
  ShownHintId = 0;
  firstSeen = 0;
}

void TrackHint() {
  if (tracking || !HintWindow || !MainWindow) return;
  tracking = true;
  TrackHintOnce();
  tracking = false;
}

// The window argument is not used; there is one status bar. With draw FALSE the text is only
// stored and appears at the next paint. A string that cannot be loaded empties the field.
void SetStatusText(HWND, int stringId, BOOL draw) {
  if (stringId == statusId) return;
  statusId = stringId;
  if (LoadStringA(AppInstance, stringId, statusText, sizeof statusText) <= 0) statusText[0] = '\0';
  if (draw && StatusBar) {
    HDC dc = GetDC(StatusBar);
    DrawStatusText(dc);
    ReleaseDC(StatusBar, dc);
  }
}

// Pairs with EndBusy and must not be nested: one cursor is remembered, so a second call would save
// the wait cursor as the one to restore.
void ShowBusy(int stringId) {
  if (TextSetupDialog) return;
  cursorBeforeBusy = SetCursor(LoadCursor(nullptr, IDC_WAIT));
  SetStatusText(StatusBar, stringId, TRUE);
}

void EndBusy() {
  if (TextSetupDialog) return;
  SetStatusText(StatusBar, IDS_NO_STATUS, TRUE);
  lastPercent = -1;
  if (StatusBar) {
    // ShowProgress painted over the field, and SetStatusText draws nothing if the id is unchanged,
    // so the whole bar is painted again.
    InvalidateRect(StatusBar, nullptr, TRUE);
    UpdateWindow(StatusBar);
  }
  SetCursor(cursorBeforeBusy);
}

// Splits the field into a number box at the left and a bar that carries the status text. Repeating
// the same percentage returns early, which spares callers in tight loops the drawing.
void ShowProgress(int percent) {
  if (TextSetupDialog || !StatusBar || percent == lastPercent) return;
  HDC dc = GetDC(StatusBar);
  HFONT font = CreateUiFont();
  HGDIOBJ oldFont = SelectObject(dc, font);

  SIZE hundred = {0, 0};
  GetTextExtentPoint32A(dc, "100%", 4, &hundred);
  // Sized for the widest usual number, so the bar's start does not shift as the digits grow.
  RECT box = {statusField.left + 3, statusField.top + 1, statusField.left + hundred.cx + 5, statusField.bottom - 1};
  FillRect(dc, &box, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
  char number[16];
  std::snprintf(number, sizeof number, "%3d%%", percent);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0, 0, 0));
  DrawTextA(dc, number, -1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  {
    ScopedPen white(dc, kWhite);
    Line(dc, box.right, box.top, box.right, box.bottom);
  }

  RECT bar = {box.right + 1, box.top, statusField.right - 1, box.bottom};
  if (bar.right > bar.left) {
    // The clamp is for the bar alone; the number shows the value as passed. For a bar from 38 to
    // 607 and 50 percent, split is 38 + 569 * 50 / 100 = 322.
    int clamped = percent < 0 ? 0 : percent > 100 ? 100 : percent;
    int split = bar.left + (bar.right - bar.left) * clamped / 100;
    RECT done = {bar.left, bar.top, split, bar.bottom};
    RECT rest = {split, bar.top, bar.right, bar.bottom};
    TEXTMETRICA metrics = {};
    GetTextMetricsA(dc, &metrics);
    int y = bar.top + ((bar.bottom - bar.top) - metrics.tmHeight) / 2;
    if (y < bar.top) y = bar.top;
    const int x = bar.left + 2;
    const int length = lstrlenA(statusText);
    SetBkMode(dc, OPAQUE);
    SetTextColor(dc, kWhite);
    SetBkColor(dc, RGB(0, 0, 255));
    // The text is drawn twice from the same origin, white on blue clipped to the done part and
    // black on gray clipped to the rest. A letter crossing the split thus changes colour in the
    // middle.
    ExtTextOutA(dc, x, y, ETO_OPAQUE | ETO_CLIPPED, &done, statusText, length, nullptr);
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkColor(dc, kLightGray);
    ExtTextOutA(dc, x, y, ETO_OPAQUE | ETO_CLIPPED, &rest, statusText, length, nullptr);
  }
  SelectObject(dc, oldFont);
  DeleteObject(font);
  ReleaseDC(StatusBar, dc);
  lastPercent = percent;
}

int ShownPercent() { return lastPercent; }

// Also true while the cursor has slid off the held button, because the negative states count as
// held.
BOOL CommandButtonHeld() { return pressState != 0; }

// Here right and bottom are the last column and row of the button, unlike in kButtons; hence the +
// 1 when centring: 0 to 23 with a 16-pixel bitmap starts at 4. Styles 0 and 3 look raised, 2 looks
// pressed, and others get no edge. Without a bitmap just the face and edge are drawn.
void DrawBitmapButton(HDC dc, HBITMAP bitmap, int style, const RECT* rect) {
  FillRect(dc, rect, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
  BITMAP info = {};
  if (bitmap) GetObjectA(bitmap, sizeof info, &info);
  int x = rect->left + (rect->right - rect->left + 1 - info.bmWidth) / 2;
  int y = rect->top + (rect->bottom - rect->top + 1 - info.bmHeight) / 2;
  const int left = rect->left, top = rect->top, right = rect->right, bottom = rect->bottom;
  if (style == 0 || style == 3) {
    {
      ScopedPen gray(dc, kGray);
      Line(dc, right - 1, top + 1, right - 1, bottom - 1);
      Line(dc, left + 1, bottom - 1, right - 1, bottom - 1);
    }
    {
      ScopedPen white(dc, kWhite);
      Line(dc, left, top, right - 1, top);
      Line(dc, left, top, left, bottom - 1);
    }
    ScopedPen black(dc, RGB(0, 0, 0));
    Line(dc, right, top, right, bottom);
    Line(dc, left, bottom, right, bottom);
  } else if (style == 2) {
    // The picture moves one pixel right and down with the pressed face.
    ++x;
    ++y;
    {
      ScopedPen black(dc, RGB(0, 0, 0));
      Line(dc, left, top, right - 1, top);
      Line(dc, left, top, left, bottom - 1);
    }
    {
      ScopedPen white(dc, kWhite);
      Line(dc, right, top, right, bottom);
      Line(dc, left, bottom, right, bottom);
    }
    ScopedPen gray(dc, kGray);
    Line(dc, left + 1, top + 1, right - 2, top + 1);
    Line(dc, left + 1, top + 1, left + 1, bottom - 2);
  }
  if (bitmap) {
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(dc, x, y, info.bmWidth, info.bmHeight, memory, 0, 0, SRCCOPY);
    // Deselects the caller's bitmap, so it can be selected elsewhere or deleted afterwards.
    SelectObject(memory, old);
    DeleteDC(memory);
  }
}
