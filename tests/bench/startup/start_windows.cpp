// A second peer of the editor's start to its layout gallery: the windows that
// start shows, with nothing in them and no work behind them. A frame with a
// menu, a tool bar and a status bar is shown maximised and painted, a black
// curtain covers the screen without taking the focus, and a modal dialog with
// a list, OK and Cancel waits for the user in its own loop. Timed like the
// editor, it is what Wine alone takes to show those windows.
#include <windows.h>
#include <commctrl.h>

#include "peer_kit.h"

namespace {

LRESULT CALLBACK FrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      // The bars place themselves in their parent's new client area.
      SendDlgItemMessageA(window, 1, TB_AUTOSIZE, 0, 0);
      SendDlgItemMessageA(window, 2, WM_SIZE, 0, 0);
      return 0;
    case WM_PAINT:
      FillUpdate(window, GRAY_BRUSH);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

INT_PTR CALLBACK CurtainProc(HWND curtain, UINT message, WPARAM, LPARAM) {
  if (message == WM_INITDIALOG) {
    MoveWindow(curtain, 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), FALSE);
    return FALSE;
  }
  if (message != WM_PAINT) return FALSE;
  FillUpdate(curtain, BLACK_BRUSH);
  return TRUE;
}

INT_PTR CALLBACK ChooserProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) {
    for (int i = 0; i < 12; i++) SendDlgItemMessageA(dialog, 100, LB_ADDSTRING, 0, (LPARAM) "Layout");
    return TRUE;
  }
  return EndOnOkOrCancel(dialog, message, wParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_BAR_CLASSES};
  InitCommonControlsEx(&controls);
  WNDCLASSA frameClass = {};
  frameClass.lpfnWndProc = FrameProc;
  frameClass.hInstance = instance;
  frameClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
  frameClass.lpszClassName = "StartWindowsFrame";
  RegisterClassA(&frameClass);
  HMENU menu = CreateMenu();
  const char* const names[] = {"&File", "&Edit", "&View", "&Object", "&Window", "&Help"};
  for (const char* name : names) {
    HMENU popup = CreatePopupMenu();
    AppendMenuA(popup, MF_STRING, 1, "Item");
    AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), name);
  }
  HWND frame = CreateWindowA("StartWindowsFrame", "Card", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT,
                             CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, menu, instance, nullptr);
  HWND bar = CreateWindowExA(0, TOOLBARCLASSNAMEA, nullptr, WS_CHILD | WS_VISIBLE | TBSTYLE_TOOLTIPS, 0, 0, 0, 0,
                             frame, reinterpret_cast<HMENU>(1), instance, nullptr);
  SendMessageA(bar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  TBADDBITMAP pictures = {HINST_COMMCTRL, IDB_STD_LARGE_COLOR};
  SendMessageA(bar, TB_ADDBITMAP, 0, reinterpret_cast<LPARAM>(&pictures));
  TBBUTTON buttons[16] = {};
  for (int i = 0; i < 16; i++) {
    buttons[i].iBitmap = i % 15;
    buttons[i].idCommand = 100 + i;
    buttons[i].fsState = TBSTATE_ENABLED;
    buttons[i].fsStyle = TBSTYLE_BUTTON;
  }
  SendMessageA(bar, TB_ADDBUTTONS, 16, reinterpret_cast<LPARAM>(buttons));
  CreateWindowExA(0, STATUSCLASSNAMEA, "Ready", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, frame, reinterpret_cast<HMENU>(2),
                  instance, nullptr);
  ShowWindow(frame, SW_SHOWMAXIMIZED);
  UpdateWindow(frame);

  DialogTemplate curtainTemplate(WS_POPUP | WS_DISABLED, "", 100, 100, 0);
  HWND curtain = CreateDialogIndirectParamA(instance, curtainTemplate.Get(), nullptr, CurtainProc, 0);
  ShowWindow(curtain, SW_SHOWNOACTIVATE);

  DialogTemplate chooser(DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, "Layouts", 420, 300,
                   3);
  chooser.Item(LBS_NOTIFY | LBS_MULTICOLUMN | WS_VSCROLL | WS_BORDER, 5, 5, 260, 290, 100, 0x0083, "");
  chooser.Item(BS_DEFPUSHBUTTON | WS_TABSTOP, 300, 260, 50, 14, IDOK, 0x0080, "OK");
  chooser.Item(BS_PUSHBUTTON | WS_TABSTOP, 360, 260, 50, 14, IDCANCEL, 0x0080, "Cancel");
  return static_cast<int>(DialogBoxIndirectParamA(instance, chooser.Get(), frame, ChooserProc, 0));
}
