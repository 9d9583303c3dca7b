// What the start-up rows' peers share: a dialog box's template built in
// memory, a paint that fills what is to be painted, the end of a dialog on
// OK or Cancel.
#pragma once
#include <windows.h>

#include <string.h>

// A DLGTEMPLATE with the dialog font, then its items, each on a DWORD
// boundary and of a standard class.
class DialogTemplate {
 public:
  DialogTemplate(DWORD style, const char* title, short cx, short cy, WORD items) {
    DLGTEMPLATE head = {};
    head.style = style | DS_SETFONT;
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
    used_ = (used_ + 3) & ~static_cast<size_t>(3);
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

  alignas(4) BYTE bytes_[1024] = {};
  size_t used_ = 0;
};

// Paints the window's update region with a stock brush.
inline void FillUpdate(HWND window, int stockBrush) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  FillRect(dc, &paint.rcPaint, static_cast<HBRUSH>(GetStockObject(stockBrush)));
  EndPaint(window, &paint);
}

// Ends a modal dialog on OK or Cancel; whether the message was that.
inline bool EndOnOkOrCancel(HWND dialog, UINT message, WPARAM wParam) {
  if (message != WM_COMMAND || (LOWORD(wParam) != IDOK && LOWORD(wParam) != IDCANCEL)) return false;
  EndDialog(dialog, LOWORD(wParam));
  return true;
}
