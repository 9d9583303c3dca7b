// What the Windows sides of the benchmarks share: a clock in milliseconds and
// the test of a program's first paint.
#pragma once
#include <windows.h>

#include <string.h>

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
  HWND dialog;
};

inline BOOL CALLBACK CollectTopLevel(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<WindowSearch*>(data);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner != search->process || !IsWindowVisible(window)) return TRUE;
  search->windows.push_back(window);
  char name[16] = "";
  GetClassNameA(window, name, sizeof name);
  if (strcmp(name, "#32770") == 0) search->dialog = window;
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
// children included, has been painted (no update region left). With dialog,
// one of them must be a dialog box, and it must answer a message.
inline bool Painted(DWORD process, bool dialog = false) {
  WindowSearch search{process, {}, nullptr};
  EnumWindows(CollectTopLevel, reinterpret_cast<LPARAM>(&search));
  if (search.windows.empty() || (dialog && search.dialog == nullptr)) return false;
  for (HWND window : search.windows) {
    if (GetUpdateRect(window, nullptr, FALSE)) return false;
    bool painted = true;
    EnumChildWindows(window, CheckChild, reinterpret_cast<LPARAM>(&painted));
    if (!painted) return false;
  }
  DWORD_PTR result = 0;
  return !dialog || SendMessageTimeoutA(search.dialog, WM_NULL, 0, 0, SMTO_NORMAL, 60000, &result) != 0;
}

}  // namespace benchkit
