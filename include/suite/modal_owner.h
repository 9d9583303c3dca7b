// The window of the calling thread that a modal window shown without an owner of
// its own belongs in front of: the thread's active window, else its topmost
// visible and enabled top-level window (tool windows such as tips aside). A modal
// window owned by it keeps it disabled while the modal window is up, so its
// program cannot start the same work a second time behind the modal window's back.
// Null when the thread shows no such window.
#pragma once
#include <windows.h>

namespace suite {

inline HWND ThreadFrontWindow() {
  HWND hwnd = ::GetActiveWindow();
  if (hwnd != nullptr) return hwnd;
  DWORD thread = ::GetCurrentThreadId();
  for (hwnd = ::GetTopWindow(nullptr); hwnd != nullptr; hwnd = ::GetWindow(hwnd, GW_HWNDNEXT)) {
    if (::GetWindowThreadProcessId(hwnd, nullptr) != thread) continue;
    if (!::IsWindowVisible(hwnd) || !::IsWindowEnabled(hwnd)) continue;
    if (::GetWindowLongA(hwnd, GWL_EXSTYLE) & (WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE)) continue;
    return hwnd;
  }
  return nullptr;
}

}  // namespace suite
