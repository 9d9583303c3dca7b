// The peer of the editor's start to its layout gallery: a trivial Win32
// program whose first window is a modal dialog box (a text, OK and Cancel,
// from a template in memory), waiting for the user in the dialog's own loop.
#include <windows.h>

#include "peer_kit.h"

namespace {

INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) return TRUE;
  return EndOnOkOrCancel(dialog, message, wParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  DialogTemplate dialog(DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, "Trivial", 240,
                        120, 3);
  dialog.Item(SS_LEFT, 10, 10, 220, 20, 0xFFFF, 0x0082, "Choose a layout.");
  dialog.Item(BS_DEFPUSHBUTTON | WS_TABSTOP, 120, 96, 50, 14, IDOK, 0x0080, "OK");
  dialog.Item(BS_PUSHBUTTON | WS_TABSTOP, 180, 96, 50, 14, IDCANCEL, 0x0080, "Cancel");
  return static_cast<int>(DialogBoxIndirectParamA(instance, dialog.Get(), nullptr, DialogProc, 0));
}
