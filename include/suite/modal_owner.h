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

// The owner for a message box meant for `owner`. A box enables its owner again
// when it closes, so a disabled owner must not have it: while a modal window of
// this thread starts over the window it has just disabled (a dialog reporting
// from its initialisation, not active yet), the box belongs to that modal
// window, the enabled top-level window of the thread that the owner owns
// (tool windows such as tips aside).
inline HWND MessageBoxOwner(HWND owner) {
  if (owner == nullptr || ::IsWindowEnabled(owner)) return owner;
  DWORD thread = ::GetCurrentThreadId();
  for (HWND hwnd = ::GetTopWindow(nullptr); hwnd != nullptr; hwnd = ::GetWindow(hwnd, GW_HWNDNEXT)) {
    if (::GetWindowThreadProcessId(hwnd, nullptr) != thread || ::GetWindow(hwnd, GW_OWNER) != owner) continue;
    if (!::IsWindowEnabled(hwnd)) continue;
    if (::GetWindowLongA(hwnd, GWL_EXSTYLE) & (WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE)) continue;
    return hwnd;
  }
  return owner;
}

}  // namespace suite
