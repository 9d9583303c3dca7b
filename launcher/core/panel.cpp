// The skinned panel: start-up, the single-instance rule, painting, hit zones,
// hover tips, moving the panel, dropped files and shutdown.
#include <windows.h>
#include <shellapi.h>
#include <stdio.h>
#include <string.h>

#include "launcher.h"
#include "suite/win32_kit.h"
#include "talvosetup/talvosetup_api.h"

// Runs one borderless window whose look and mouse behaviour are drawn and decided here, all
// through this one global state. RunLauncher prepares paths, bitmaps and window class in that
// order, creates the window and pumps messages. PanelWndProc hands each message to a handler. The
// mouse handlers share pressState: 0 is idle, negative values are the fixed zones or a window
// move, and a positive value is a slot number plus one. A button press sets it, moves redraw by
// it, and the release acts on it and returns to idle.
LauncherState g_launcher;

// Shared by every running copy of the program file: the first start finds -1.
#if defined(_MSC_VER)
#pragma data_seg(".shared")
LONG ShuttleInstanceCounter = -1;
#pragma data_seg()
#else
// The initial value has to be written out: it is what the first increment in RunLauncher turns
// into 0.
LONG ShuttleInstanceCounter __attribute__((section(".shared"), shared)) = -1;
#endif

namespace {

// Right and bottom edges lie outside, and an empty rectangle contains no point, so unused table
// slots cannot be hit.
bool InRect(const RECT& rect, POINT point) { return PtInRect(&rect, point) != FALSE; }

// Draws a zone picture from its resource bits (24-bit, no colour table), centred.
void PaintZoneBitmap(HDC dc, const RECT& zone, int id) {
  // A bitmap resource starts directly with its info header, without the file header of a BMP file.
  HRSRC found = FindResourceA(g_launcher.instance, MAKEINTRESOURCEA(id), reinterpret_cast<LPCSTR>(RT_BITMAP));
  if (!found) return;
  DWORD size = SizeofResource(g_launcher.instance, found);
  HGLOBAL loaded = LoadResource(g_launcher.instance, found);
  const BITMAPINFOHEADER* header = loaded ? static_cast<const BITMAPINFOHEADER*>(LockResource(loaded)) : nullptr;
  // Only an uncomplicated form gets through: full header, 24 bits, positive sizes. Anything else
  // leaves the zone as it was.
  if (!header || size < sizeof(BITMAPINFOHEADER) || header->biSize < sizeof(BITMAPINFOHEADER) ||
      header->biBitCount != 24 || header->biWidth <= 0 || header->biHeight <= 0)
    return;
  LONGLONG rowBytes = (static_cast<LONGLONG>(header->biWidth) * 24 + 31) / 32 * 4;
  // Header and padded rows together must lie within the resource, or drawing would read beyond it.
  // The 64-bit product cannot wrap for large sizes.
  if (header->biSize + rowBytes * header->biHeight > size) return;
  // Holds because 24-bit pictures have no colour table between header and pixels.
  const BYTE* bits = reinterpret_cast<const BYTE*>(header) + header->biSize;
  int width = header->biWidth, height = header->biHeight;
  // Half the spare room goes before the picture, with an odd pixel on the left: in a zone from 601
  // to 617, a picture 15 wide starts at 602.
  int x = zone.left + (zone.right - width - zone.left + 1) / 2;
  int y = zone.top + (zone.bottom - height - zone.top + 1) / 2;
  SetDIBitsToDevice(dc, x, y, width, height, 0, 0, 0, height, bits, reinterpret_cast<const BITMAPINFO*>(header),
                    DIB_RGB_COLORS);
}

// Draws at once, outside WM_PAINT, so a press shows immediately.
void PaintZone(const RECT& zone, int id) {
  HDC dc = GetDC(g_launcher.panel);
  PaintZoneBitmap(dc, zone, id);
  ReleaseDC(g_launcher.panel, dc);
}

// A slot bitmap at the slot's top-left corner, clipped to its rectangle.
void BlitSlotBitmap(HDC dc, const ApplicationEntry& entry, HBITMAP bitmap) {
  if (!bitmap) return;
  BITMAP info = {};
  GetObject(bitmap, sizeof info, &info);
  // The smaller of slot and picture decides, without stretching: a slot of 100 x 40 with a picture
  // of 120 x 30 copies 100 x 30.
  int width = entry.rect.right - entry.rect.left, height = entry.rect.bottom - entry.rect.top;
  if (width > info.bmWidth) width = info.bmWidth;
  if (height > info.bmHeight) height = info.bmHeight;
  if (width <= 0 || height <= 0) return;
  HDC memory = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(dc, entry.rect.left, entry.rect.top, width, height, memory, 0, 0, SRCCOPY);
  // The bitmap has to be deselected before the memory context goes, since it is used again and
  // later deleted.
  SelectObject(memory, old);
  DeleteDC(memory);
}

// Paints a slot in one of its states. Callers ask for the normal face where a button
// has no pressed or hover picture, so such a button keeps its face.
void PaintSlot(int slot, HBITMAP ApplicationEntry::*state) {
  // The member pointer picks one of the entry's three handles; a slot outside the table or without
  // that picture is left unpainted.
  if (slot < 0 || slot >= kApplicationSlots) return;
  const ApplicationEntry& entry = g_launcher.table.slots[slot];
  HBITMAP bitmap = entry.*state;
  if (!bitmap) return;
  HDC dc = GetDC(g_launcher.panel);
  BlitSlotBitmap(dc, entry, bitmap);
  ReleaseDC(g_launcher.panel, dc);
}

// The lowest slot wins where rectangles overlap; -1 means no button.
int SlotAt(POINT point) {
  for (int slot = 0; slot < kApplicationSlots; ++slot)
    if (InRect(g_launcher.table.slots[slot].rect, point)) return slot;
  return -1;
}

// Copies the whole bitmap at its own size. A skin part that failed to load is skipped, and the
// rest of the panel still appears.
void BlitSkin(HDC dc, HBITMAP bitmap, int x, int y) {
  if (!bitmap) return;
  HDC memory = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BITMAP info = {};
  GetObject(bitmap, sizeof info, &info);
  BitBlt(dc, x, y, info.bmWidth, info.bmHeight, memory, 0, 0, SRCCOPY);
  SelectObject(memory, old);
  DeleteDC(memory);
}

// Paints from back to front: skin, zone pictures, then buttons in their normal face. A different
// order would cover the buttons with skin.
void Paint(HWND hwnd) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(hwnd, &paint);
  BlitSkin(dc, g_launcher.skinTop, 0, 0);
  // Tiles start at 85, 141, 197, 253 and 309; the next would start at 365, where the bottom part
  // begins.
  for (int y = 85; y < 365; y += 56) BlitSkin(dc, g_launcher.skinMiddle, 0, y);
  BlitSkin(dc, g_launcher.skinBottom, 0, 365);
  RECT meet;
  const struct {
    const RECT* zone;
    int id;
  } zones[] = {{&g_launcher.closeZone, IDB_CLOSE},
               {&g_launcher.minimiseZone, IDB_MINIMISE},
               {&g_launcher.tipsZone, IDB_TIPS},
               {&g_launcher.preferenceZone, IDB_PREFERENCE}};
  // Pictures outside the area to be repainted are left out.
  for (const auto& zone : zones)
    if (IntersectRect(&meet, zone.zone, &paint.rcPaint)) PaintZoneBitmap(dc, *zone.zone, zone.id);
  for (const ApplicationEntry& entry : g_launcher.table.slots)
    if (entry.normal && IntersectRect(&meet, &entry.rect, &paint.rcPaint)) BlitSlotBitmap(dc, entry, entry.normal);
  EndPaint(hwnd, &paint);
}

// The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is 32. No
// messages are handled meanwhile.
void BusyWait(DWORD ms) {
  DWORD start = GetTickCount();
  while (GetTickCount() - start < ms) {
  }
}

// Rolls the tip's text up into the tips panel.
void ShowTip(int code) {
  // Mouse moves within one zone ask for the same tip again and again; without this test each would
  // restart the roll.
  if (code == g_launcher.shownTip) return;
  g_launcher.shownTip = code;
  ++g_launcher.tipsShown;
  std::string text;
  // Negative codes are fixed tips: -1 loads string IDS_TIP_BASE + 1, and -4 loads IDS_TIP_BASE +
  // 4. Others number a slot, whose text comes from the settings file.
  if (code < 0) {
    char buffer[256] = {};
    LoadStringA(g_launcher.instance, IDS_TIP_BASE - code, buffer, sizeof buffer);
    text = buffer;
  } else if (code < kApplicationSlots) {
    text = g_launcher.table.slots[code].appTips;
  }
  const RECT& tips = g_launcher.tipsZone;
  int width = tips.right - tips.left, height = tips.bottom - tips.top;
  RECT textRect = g_launcher.tipTextRect;
  // Shifts the text area from panel to off-screen coordinates: 38, 430, 473, 468 becomes 18, 8,
  // 453, 46.
  OffsetRect(&textRect, -tips.left, -tips.top);

  HDC screen = GetDC(g_launcher.panel);
  HDC copy = CreateCompatibleDC(screen);
  // Made compatible with the window's context, because a fresh memory context is monochrome and
  // would give a bitmap without colour.
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  HGDIOBJ oldBitmap = SelectObject(copy, bitmap);
  // The background goes in first; the text is then drawn over it with a transparent background.
  PaintZoneBitmap(copy, textRect, IDB_TIPS);
  HFONT font = CreateFontA(18, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
  HGDIOBJ oldFont = SelectObject(copy, font);
  SetTextColor(copy, RGB(0, 255, 128));
  SetBkMode(copy, TRANSPARENT);
  DrawTextA(copy, text.c_str(), -1, &textRect, DT_WORDBREAK | DT_NOPREFIX);
  SelectObject(copy, oldFont);
  DeleteObject(font);

  const RECT& target = g_launcher.tipTextRect;
  int rows = target.bottom - target.top, columns = target.right - target.left;
  // Each pass moves the visible area up by one row and fills the freed bottom row with the next
  // one from the off-screen copy. After 38 passes the old tip has gone; at about 10 ms each this
  // holds up the panel for some 380 ms.
  for (int row = 0; row < rows; ++row) {
    BitBlt(screen, target.left, target.top, columns, rows - 1, screen, target.left, target.top + 1, SRCCOPY);
    BitBlt(screen, target.left, target.bottom - 1, columns, 1, copy, textRect.left, textRect.top + row, SRCCOPY);
    // Without the flush GDI may batch the copies, and the roll would appear in jumps.
    GdiFlush();
    BusyWait(10);
  }
  SelectObject(copy, oldBitmap);
  DeleteObject(bitmap);
  DeleteDC(copy);
  ReleaseDC(g_launcher.panel, screen);
}

// In this drawing mode a second drawing of the same rectangle restores the screen, so calls must
// come in pairs with moveOutline unchanged between them. The whole screen is drawn on, as the
// outline may leave the panel.
void DrawMoveOutline() {
  HDC dc = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
  if (!dc) return;
  HPEN pen = CreatePen(PS_DOT, 4, RGB(255, 0, 0));
  HGDIOBJ oldPen = SelectObject(dc, pen);
  // The hollow brush leaves the inside of the outline untouched.
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  SetROP2(dc, R2_NOTXORPEN);
  SetMapMode(dc, MM_TEXT);
  const RECT& outline = g_launcher.moveOutline;
  Rectangle(dc, outline.left, outline.top, outline.right, outline.bottom);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(pen);
  DeleteDC(dc);
}

// What a move does depends on the press state: idle shows tips and hover faces, a held zone shows
// whether a release would count, a window move shifts the outline, and a held button follows the
// mouse.
void OnMouseMove(POINT point) {
  LauncherState& s = g_launcher;
  switch (s.pressState) {
    case kPressIdle: {
      // Zones and title strip are asked before the slots, so a point in one of them ends here.
      if (InRect(s.closeZone, point)) return ShowTip(kTipClose);
      if (InRect(s.minimiseZone, point)) return ShowTip(kTipMinimise);
      if (InRect(s.preferenceZone, point)) return ShowTip(kTipPreference);
      if (point.y < 20) return ShowTip(kTipTitle);
      int slot = SlotAt(point);
      // While captured, the panel also gets moves outside its window, and so notices that the
      // mouse has left the button.
      if (slot >= 0)
        SetCapture(s.panel);
      else
        ReleaseCapture();
      // Still on the same button: repainting would gain nothing and could flicker.
      if (slot == s.hoverSlot) return;
      if (s.hoverSlot >= 0) PaintSlot(s.hoverSlot, &ApplicationEntry::normal);
      s.hoverSlot = -1;
      if (slot < 0) return;
      PaintSlot(slot, s.table.slots[slot].hover ? &ApplicationEntry::hover : &ApplicationEntry::normal);
      s.hoverSlot = slot;
      return ShowTip(slot);
    }
    case kPressClose:
      // Dragging out of the zone raises the button and dragging back lowers it, while the press
      // itself stays on.
      return PaintZone(s.closeZone, InRect(s.closeZone, point) ? IDB_CLOSE_DOWN : IDB_CLOSE);
    case kPressMinimise:
      return PaintZone(s.minimiseZone, InRect(s.minimiseZone, point) ? IDB_MINIMISE_DOWN : IDB_MINIMISE);
    case kPressPreference:
      return PaintZone(s.preferenceZone, InRect(s.preferenceZone, point) ? IDB_PREFERENCE_DOWN : IDB_PREFERENCE);
    case kPressMove:
      // The old outline must be drawn again, and so erased, before the rectangle changes. The
      // panel stays put during the drag, so differences in its own coordinates are also screen
      // distances.
      DrawMoveOutline();
      OffsetRect(&s.moveOutline, point.x - s.lastPoint.x, point.y - s.lastPoint.y);
      s.lastPoint = point;
      DrawMoveOutline();
      return;
    default: {
      int slot = SlotAt(point);
      // Turns the state back into a slot: 3 means slot 2, and kPressOffButtons gives -1. Sliding
      // to slot 4 then stores 5, so the release starts the button under the mouse, not the one
      // first pressed.
      int pressed = s.pressState > 0 ? s.pressState - 1 : -1;
      if (slot == pressed) return;
      if (pressed >= 0) PaintSlot(pressed, &ApplicationEntry::normal);
      if (slot >= 0) {
        PaintSlot(slot, s.table.slots[slot].pressed ? &ApplicationEntry::pressed : &ApplicationEntry::normal);
        s.pressState = slot + 1;
      } else {
        s.pressState = kPressOffButtons;
      }
    }
  }
}

void OnButtonDown(POINT point) {
  LauncherState& s = g_launcher;
  if (s.pressState != kPressIdle) return;
  // The hover face is taken back and forgotten before the press picture, so the next idle move
  // starts afresh.
  if (s.hoverSlot >= 0) {
    PaintSlot(s.hoverSlot, &ApplicationEntry::normal);
    ReleaseCapture();
    s.hoverSlot = -1;
  }
  // Close and minimise reach from 6 to 22 and so lie partly in the title strip above 20; they must
  // be tested before it or a click there would move the window.
  if (InRect(s.closeZone, point)) {
    PaintZone(s.closeZone, IDB_CLOSE_DOWN);
    SetCapture(s.panel);
    s.pressState = kPressClose;
  } else if (InRect(s.minimiseZone, point)) {
    PaintZone(s.minimiseZone, IDB_MINIMISE_DOWN);
    SetCapture(s.panel);
    s.pressState = kPressMinimise;
  } else if (InRect(s.preferenceZone, point)) {
    PaintZone(s.preferenceZone, IDB_PREFERENCE_DOWN);
    SetCapture(s.panel);
    s.pressState = kPressPreference;
  } else if (point.y >= 20) {
    int slot = SlotAt(point);
    // A click on bare skin leaves the state idle and takes no capture.
    if (slot < 0) return;
    PaintSlot(slot, s.table.slots[slot].pressed ? &ApplicationEntry::pressed : &ApplicationEntry::normal);
    SetCapture(s.panel);
    // One is added because 0 already means idle.
    s.pressState = slot + 1;
  } else {
    s.pressState = kPressMove;
    s.lastPoint = point;
    // The outline starts as the window's rectangle in screen coordinates, the form in which
    // OnButtonUp later places the window.
    GetWindowRect(s.panel, &s.moveOutline);
    DrawMoveOutline();
    SetCapture(s.panel);
  }
}

void RunPreferenceDialog() {
  suite::Library library("TalvoSetup.dll");
  // The pointer's type comes from the declaration in the DLL's header, so the call matches that
  // signature. The library object lives until the dialog call has returned.
  decltype(&ShowTalvoSetupDlg) show;
  if (library.Bind("ShowTalvoSetupDlg", &show)) show();
}

void OnButtonUp(POINT point) {
  LauncherState& s = g_launcher;
  // The state is kept aside and reset before anything runs, so mouse messages handled during a
  // dialog or a scan find the panel idle.
  int state = s.pressState;
  s.pressState = kPressIdle;
  ReleaseCapture();
  switch (state) {
    case kPressMove:
      // Erases the last outline; if the window moved first, the dotted frame would stay on the
      // screen.
      DrawMoveOutline();
      SetWindowPos(s.panel, nullptr, s.moveOutline.left, s.moveOutline.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
      break;
    case kPressPreference:
      PaintZone(s.preferenceZone, IDB_PREFERENCE);
      // As with the other zones, a release outside cancels the press.
      if (InRect(s.preferenceZone, point)) RunPreferenceDialog();
      break;
    case kPressMinimise:
      PaintZone(s.minimiseZone, IDB_MINIMISE);
      if (InRect(s.minimiseZone, point)) ShowWindow(s.panel, SW_MINIMIZE);
      break;
    case kPressClose:
      PaintZone(s.closeZone, IDB_CLOSE);
      // Posted, not sent, so this handler finishes before the window is destroyed.
      if (InRect(s.closeZone, point)) PostMessageA(s.panel, WM_CLOSE, 0, 0);
      break;
    default:
      // Any slot state counts here, while kPressOffButtons falls through without effect. The call
      // takes no argument, so the slot is left in selectedApplication first.
      if (state > 0) {
        PaintSlot(state - 1, &ApplicationEntry::normal);
        s.selectedApplication = state - 1;
        ScanAndDispatch();
      }
      break;
  }
  // Repeated because messages handled during a dialog or scan can take the capture or begin a
  // press again.
  ReleaseCapture();
  s.pressState = kPressIdle;
}

// Dropped pictures are only checked, and the user hears about those that cannot be read. At most
// 49 names are looked at.
void OnDropFiles(HDROP drop) {
  const UINT kMaxDropped = 49;
  // The index 0xFFFFFFFF asks for the number of files instead of a name.
  UINT count = DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
  g_launcher.droppedProbes = 0;
  for (UINT i = 0; i < count && i < kMaxDropped; ++i) {
    char name[260] = {};
    if (DragQueryFileA(drop, i, name, sizeof name) == 0) continue;
    std::string path = name;
    // Strips the first and last character of a quoted name; a lone quote becomes an empty path,
    // which the probe reports as an unknown type.
    if (!path.empty() && path[0] == '"') path = path.size() >= 2 ? path.substr(1, path.size() - 2) : "";
    ++g_launcher.droppedProbes;
    ImageDescriptor image;
    // The palette is not wanted here, but a successful probe hands it over, so it has to be
    // deleted.
    if (ProbeImageByPlugin(path.c_str(), &image) && image.palette) DeleteObject(image.palette);
  }
  DragFinish(drop);
}

// Runs on WM_DESTROY. The posted quit message is what ends the loop in RunLauncher.
void Shutdown() {
  LauncherState& s = g_launcher;
  for (HBITMAP* bitmap : {&s.skinTop, &s.skinMiddle, &s.skinBottom}) {
    if (*bitmap) DeleteObject(*bitmap);
    *bitmap = nullptr;
  }
  FreeApplicationTable(&s.table);
  PostQuitMessage(0);
}

// The sign matters because a captured mouse can lie left of or above the panel: x = -5 would
// otherwise arrive as 65531.
POINT PointOf(LPARAM lParam) {
  return POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
}

}  // namespace

LRESULT CALLBACK PanelWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      Paint(hwnd);
      return 0;
    case WM_LBUTTONDOWN:
      OnButtonDown(PointOf(lParam));
      return 0;
    case WM_MOUSEMOVE:
      OnMouseMove(PointOf(lParam));
      return 0;
    case WM_LBUTTONUP:
      OnButtonUp(PointOf(lParam));
      return 0;
    case WM_DROPFILES:
      OnDropFiles(reinterpret_cast<HDROP>(wParam));
      return 0;
    case WM_CLOSE:
    case WM_ENDSESSION:
      // Destroying the window sends WM_DESTROY, and the clean-up happens there.
      DestroyWindow(hwnd);
      return 0;
    case WM_DESTROY:
      Shutdown();
      return 0;
    case WM_MENUSELECT:
    case WM_ACTIVATEAPP:
    case WM_CHAR:
    case WM_COMMAND:
    case WM_TIMER:
    case WM_INITMENUPOPUP:
      return 0;
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

// "C:\Tools\Wiz.exe" gives the folder "C:\Tools\" and the settings file "C:\Tools\Wiz.INI". A dot
// in a folder name does not count: "C:\v1.2\Wiz" becomes "C:\v1.2\Wiz.INI". Without a backslash
// the folder is empty.
void SetProgramPath(const char* modulePath) {
  std::string path = modulePath;
  size_t slash = path.find_last_of('\\');
  std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  size_t dot = path.find_last_of('.');
  std::string settings = (dot == std::string::npos || (slash != std::string::npos && dot < slash) ? path + "." : path.substr(0, dot + 1)) + "INI";
  snprintf(g_launcher.programFolder, sizeof g_launcher.programFolder, "%s", folder.c_str());
  snprintf(g_launcher.settingsPath, sizeof g_launcher.settingsPath, "%s", settings.c_str());
}

// Must come before the table, the window class and the panel, which take the instance, paths,
// icon, cursor and screen size from here.
void InitLauncher(HINSTANCE instance) {
  g_launcher.instance = instance;
  char modulePath[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, modulePath, MAX_PATH);
  SetProgramPath(modulePath);
  g_launcher.arrow = LoadCursor(nullptr, IDC_ARROW);
  LoadStringA(instance, IDS_CAPTION, g_launcher.caption, sizeof g_launcher.caption);
  g_launcher.icon = LoadIconA(instance, MAKEINTRESOURCEA(IDI_TALVOWIZ));
  g_launcher.moveCursor = LoadCursorA(instance, "CUR_MOVE");
  // An information context is enough, as the device is asked for its size and not drawn on.
  HDC display = CreateICA("DISPLAY", nullptr, nullptr, nullptr);
  g_launcher.screenWidth = GetDeviceCaps(display, HORZRES);
  g_launcher.screenHeight = GetDeviceCaps(display, VERTRES);
  DeleteDC(display);
}

BOOL RegisterPanelClasses() {
  WNDCLASSA unused = {};
  unused.lpfnWndProc = DefWindowProcA;
  unused.hInstance = g_launcher.instance;
  unused.hCursor = g_launcher.arrow;
  // A command bar, a status bar and a hint bubble the panel never creates.
  for (const char* name : {"IMC_CMD20", "IMC_STAT20", "IMC_Hint20"}) {
    unused.lpszClassName = name;
    RegisterClassA(&unused);
  }
  WNDCLASSA panel = {};
  panel.lpfnWndProc = PanelWndProc;
  panel.hInstance = g_launcher.instance;
  panel.hIcon = g_launcher.icon;
  panel.hCursor = g_launcher.arrow;
  panel.lpszClassName = "IMC_QARN40";
  // A class that is already registered counts as success, so the call may be repeated.
  return RegisterClassA(&panel) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

// Centres the panel: on a screen of 1024 x 768 it starts at 192, 139. The handle is stored when
// creation returns, so messages sent during creation still find g_launcher.panel null.
HWND CreatePanel() {
  g_launcher.panel = CreateWindowExA(0, "IMC_QARN40", "TalvoShuttle", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN | WS_SYSMENU,
                                     (g_launcher.screenWidth - kPanelWidth) / 2, (g_launcher.screenHeight - kPanelHeight) / 2,
                                     kPanelWidth, kPanelHeight, nullptr, nullptr, g_launcher.instance, nullptr);
  return g_launcher.panel;
}

int RunLauncher(HINSTANCE instance, int show) {
  // The first copy gets 0 and goes on; a second gets 1 and leaves before it loads or shows
  // anything.
  if (InterlockedIncrement(&ShuttleInstanceCounter) != 0) return 1;
  InitLauncher(instance);
  LoadApplicationTable();
  RegisterPanelClasses();
  if (!CreatePanel()) {
    ShowMessageWithName(nullptr, IDS_CREATE_WINDOW_FAIL, nullptr, MB_ICONSTOP | MB_OK);
    return 0;
  }
  ProbeConfiguredSource();
  ShowWindow(g_launcher.panel, show);
  UpdateWindow(g_launcher.panel);
  // Without this the window would not receive WM_DROPFILES.
  DragAcceptFiles(g_launcher.panel, TRUE);
  MSG message;
  // Ends on the quit message, which returns 0, and also on an error, which returns -1.
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  if (g_launcher.icon) DestroyIcon(g_launcher.icon);
  if (g_launcher.moveCursor) DestroyCursor(g_launcher.moveCursor);
  return static_cast<int>(LOWORD(message.wParam));
}
