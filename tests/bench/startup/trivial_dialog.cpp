// The peer of the editor's start to its layout gallery: a trivial Win32
// program whose first window is a modal dialog box (a text, OK and Cancel,
// from a template in memory), waiting for the user in the dialog's own loop.
#include <windows.h>

#include <string.h>

namespace {

// A DLGTEMPLATE and its items, each item on a DWORD boundary.
class Template {
 public:
  Template(const char* title, short cx, short cy, WORD items) {
    DLGTEMPLATE head = {};
    head.style = DS_MODALFRAME | DS_CENTER | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;
    head.cdit = items;
    head.cx = cx;
    head.cy = cy;
    Put(&head, sizeof head);
    Word(0);  // no menu
    Word(0);  // the standard class
    Text(title);
    Word(8);
    Text("MS Shell Dlg");
  }
  void Item(DWORD style, short x, short y, short cx, short cy, WORD id, WORD atom, const char* text) {
    Align();
    DLGITEMTEMPLATE item = {};
    item.style = style | WS_CHILD | WS_VISIBLE;
    item.x = x;
    item.y = y;
    item.cx = cx;
    item.cy = cy;
    item.id = id;
    Put(&item, sizeof item);
    Word(0xFFFF);
    Word(atom);
    Text(text);
    Word(0);  // no creation data
  }
  const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(bytes_); }

 private:
  void Put(const void* data, size_t size) {
    memcpy(bytes_ + used_, data, size);
    used_ += size;
  }
  void Word(WORD w) { Put(&w, sizeof w); }
  void Text(const char* text) {
    do Word(static_cast<WORD>(static_cast<unsigned char>(*text)));
    while (*text++ != '\0');
  }
  void Align() { used_ = (used_ + 3) & ~static_cast<size_t>(3); }

  alignas(4) BYTE bytes_[1024] = {};
  size_t used_ = 0;
};

INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) return TRUE;
  if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
    EndDialog(dialog, LOWORD(wParam));
    return TRUE;
  }
  return FALSE;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  Template dialog("Trivial", 240, 120, 3);
  dialog.Item(SS_LEFT, 10, 10, 220, 20, 0xFFFF, 0x0082, "Choose a layout.");
  dialog.Item(BS_DEFPUSHBUTTON | WS_TABSTOP, 120, 96, 50, 14, IDOK, 0x0080, "OK");
  dialog.Item(BS_PUSHBUTTON | WS_TABSTOP, 180, 96, 50, 14, IDCANCEL, 0x0080, "Cancel");
  return static_cast<int>(DialogBoxIndirectParamA(instance, dialog.Get(), nullptr, DialogProc, 0));
}
