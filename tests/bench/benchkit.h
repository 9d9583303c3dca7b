// What the Windows sides of the benchmarks share: a clock in milliseconds and
// the test of a program's first paint.
#pragma once
#include <windows.h>

#include <vector>

namespace benchkit {

inline double Now() {
  static LARGE_INTEGER frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f;
  }();
  LARGE_INTEGER counter;
  QueryPerformanceCounter(&counter);
  return static_cast<double>(counter.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

struct WindowSearch {
  DWORD process;
  std::vector<HWND> windows;
};

inline BOOL CALLBACK CollectTopLevel(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<WindowSearch*>(data);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner == search->process && IsWindowVisible(window)) search->windows.push_back(window);
  return TRUE;
}

inline BOOL CALLBACK CheckChild(HWND child, LPARAM data) {
  if (IsWindowVisible(child) && GetUpdateRect(child, nullptr, FALSE)) {
    *reinterpret_cast<bool*>(data) = false;
    return FALSE;
  }
  return TRUE;
}

// Whether the process shows a top-level window and every visible window of it,
// children included, has been painted (no update region left).
inline bool Painted(DWORD process) {
  WindowSearch search{process, {}};
  EnumWindows(CollectTopLevel, reinterpret_cast<LPARAM>(&search));
  if (search.windows.empty()) return false;
  for (HWND window : search.windows) {
    if (GetUpdateRect(window, nullptr, FALSE)) return false;
    bool painted = true;
    EnumChildWindows(window, CheckChild, reinterpret_cast<LPARAM>(&painted));
    if (!painted) return false;
  }
  return true;
}

}  // namespace benchkit
