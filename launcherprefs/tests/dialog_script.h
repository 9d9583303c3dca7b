// Drives a modal dialog of the code under test from a second thread, as a user
// would: the test's thread runs the dialog, the script finds it by its caption,
// works its controls with messages and closes it. Message boxes the dialog shows
// meanwhile are answered Yes (else the careful default) and recorded.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <string>
#include <thread>

#include "testkit.h"

namespace dialogscript {

// The dialog with this caption that this process shows: another test program
// beside this one may show the same dialog, and scripting that one would leave
// ours open and send the other our pointers.
inline HWND FindDialog(const char* caption, DWORD timeoutMs) {
  DWORD start = GetTickCount();
  for (;;) {
    for (HWND hwnd : testkit::TopLevelWindows(GetCurrentProcessId(), true))
      if (testkit::WindowClass(hwnd) == "#32770" && testkit::WindowText(hwnd) == caption) return hwnd;
    if (GetTickCount() - start > testkit::Ceiling(timeoutMs)) return nullptr;
    Sleep(20);
  }
}

inline int AnswerYes(const testkit::SeenDialog& box) {
  for (const auto& button : box.buttons)
    if (button.first == IDYES) return IDYES;
  return testkit::DefaultAnswer(box);
}

// Runs `show` (which returns when the dialog has closed) on this thread and
// `script` on another once the dialog with the caption is up. A script that does
// not close the dialog has it cancelled after it returns.
class Runner {
 public:
  explicit Runner(const char* caption) : caption_(caption), watcher_([this](const testkit::SeenDialog& box) {
    if (box.title == caption_) return 0;  // the script's own
    return AnswerYes(box);
  }) {}

  bool Run(const std::function<void()>& show, const std::function<void(HWND)>& script) {
    bool found = false;
    std::thread driver([&] {
      HWND hDlg = FindDialog(caption_.c_str(), 60000);
      if (hDlg == nullptr) return;
      found = true;
      script(hDlg);
      // The script's own OK or Cancel may take a while on a busy machine: a
      // Cancel sent in the middle of it would be taken as the user's.
      for (DWORD start = GetTickCount(); IsWindow(hDlg) && GetTickCount() - start < testkit::Ceiling(5000);) Sleep(20);
      if (IsWindow(hDlg)) PostMessageA(hDlg, WM_COMMAND, IDCANCEL, 0);
    });
    show();
    driver.join();
    return found;
  }

  std::vector<testkit::SeenDialog> Boxes() const { return watcher_.Seen(); }

 private:
  std::string caption_;
  testkit::DialogWatcher watcher_;
};

// ---- what the script does with the controls

inline HWND Item(HWND hParent, int id) { return GetDlgItem(hParent, id); }

inline void Click(HWND hParent, int id) {
  SendMessageA(hParent, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)Item(hParent, id));
}

inline void CheckRadio(HWND hParent, int id, int firstId, int lastId) {
  for (int other = firstId; other <= lastId; other++)
    SendMessageA(Item(hParent, other), BM_SETCHECK, other == id ? BST_CHECKED : BST_UNCHECKED, 0);
  Click(hParent, id);
}

inline int RowCount(HWND hList) { return (int)SendMessageA(hList, LVM_GETITEMCOUNT, 0, 0); }

inline std::string RowText(HWND hList, int row) {
  char text[260] = "";
  LVITEMA item = {};
  item.iSubItem = 0;
  item.pszText = text;
  item.cchTextMax = sizeof text;
  SendMessageA(hList, LVM_GETITEMTEXTA, row, (LPARAM)&item);
  return text;
}

inline int FindRow(HWND hList, const std::string& text) {
  for (int row = 0; row < RowCount(hList); row++)
    if (RowText(hList, row) == text) return row;
  return -1;
}

// Selects exactly these rows (the list tells its parent of every change).
inline void SelectRows(HWND hList, std::initializer_list<int> rows) {
  LVITEMA item = {};
  item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  item.state = 0;
  SendMessageA(hList, LVM_SETITEMSTATE, (WPARAM)-1, (LPARAM)&item);
  for (int row : rows) {
    item.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageA(hList, LVM_SETITEMSTATE, row, (LPARAM)&item);
  }
}

// Waits until the condition holds (the dialog's thread works on posted input);
// the limit is a ceiling for a busy machine, not the time it takes.
inline bool WaitFor(const std::function<bool()>& condition, DWORD timeoutMs = 60000) {
  DWORD start = GetTickCount();
  while (!condition()) {
    if (GetTickCount() - start > testkit::Ceiling(timeoutMs)) return false;
    Sleep(20);
  }
  return true;
}

// The Delete key released over the list, as the user deletes the selected files.
inline void PressDelete(HWND hList) {
  PostMessageA(hList, WM_KEYDOWN, VK_DELETE, 1);
  PostMessageA(hList, WM_KEYUP, VK_DELETE, 0xC0000001);
}

// A 24-bit BMP file of one colour.
inline std::string SolidBmp(int cx, int cy, COLORREF colour) {
  int rowBytes = (cx * 3 + 3) & ~3;
  std::string bytes(54 + rowBytes * cy, '\0');
  BITMAPFILEHEADER* file = reinterpret_cast<BITMAPFILEHEADER*>(&bytes[0]);
  file->bfType = 0x4D42;
  file->bfSize = (DWORD)bytes.size();
  file->bfOffBits = 54;
  BITMAPINFOHEADER* info = reinterpret_cast<BITMAPINFOHEADER*>(&bytes[14]);
  info->biSize = sizeof(BITMAPINFOHEADER);
  info->biWidth = cx;
  info->biHeight = cy;
  info->biPlanes = 1;
  info->biBitCount = 24;
  for (int y = 0; y < cy; y++)
    for (int x = 0; x < cx; x++) {
      char* pixel = &bytes[54 + y * rowBytes + x * 3];
      pixel[0] = (char)GetBValue(colour);
      pixel[1] = (char)GetGValue(colour);
      pixel[2] = (char)GetRValue(colour);
    }
  return bytes;
}

}  // namespace dialogscript
