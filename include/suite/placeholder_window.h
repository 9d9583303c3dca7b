// A stand-in main window for programs whose own start-up is still to come: it
// registers the program's main window class, shows one window and ends with
// exit code 0 when the window is closed.
#pragma once
#include <windows.h>

namespace suite {

inline LRESULT CALLBACK PlaceholderWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

inline int RunPlaceholderWindow(HINSTANCE instance, const char* className, const char* title,
                                int show) {
  WNDCLASSA wc = {};
  wc.lpfnWndProc = PlaceholderWndProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1);
  wc.lpszClassName = className;
  if (!RegisterClassA(&wc)) return 1;
  HWND hwnd = CreateWindowA(className, title, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                            800, 600, nullptr, nullptr, instance, nullptr);
  if (!hwnd) return 1;
  ShowWindow(hwnd, show);
  UpdateWindow(hwnd);
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return static_cast<int>(msg.wParam);
}

}  // namespace suite
