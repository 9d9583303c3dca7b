// The trace viewer the scanning library talks to: a window of class "RuvDiagXprt32"
// and a shared-memory block "RuvDiagXprt32File". Each message WM_USER + 0x1234 means
// "a line waits at the start of the block"; the line is appended to the log file
// named on the command line, one line per text line.
#include <windows.h>

#include <string>

#include "../common/double_log.h"

namespace {

const UINT kLineMessage = WM_USER + 0x1234;
const DWORD kBlockSize = 4096;
const size_t kLineArea = 1024;

const char* g_view = nullptr;
std::string g_logPath;


LRESULT CALLBACK ViewerProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == kLineMessage) {
    size_t length = 0;
    while (length < kLineArea && g_view[length]) ++length;
    doubles::AppendLine(g_logPath, std::string(g_view, length));
    return 0;
  }
  if (msg == WM_CLOSE || msg == WM_DESTROY) {
    // The window goes with the process (destroying it first only waits on the display).
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
  g_logPath = commandLine;
  if (!g_logPath.empty() && g_logPath.front() == '"') g_logPath = g_logPath.substr(1, g_logPath.find('"', 1) - 1);
  if (g_logPath.empty()) return 2;
  HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kBlockSize,
                                      "RuvDiagXprt32File");
  if (!mapping) return 3;
  g_view = static_cast<const char*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0));
  if (!g_view) return 4;
  WNDCLASSA wc = {};
  wc.lpfnWndProc = ViewerProc;
  wc.hInstance = instance;
  wc.lpszClassName = "RuvDiagXprt32";
  if (!RegisterClassA(&wc)) return 5;
  HWND window = CreateWindowA("RuvDiagXprt32", "Trace viewer", WS_OVERLAPPEDWINDOW, 0, 0, 240, 120, nullptr,
                              nullptr, instance, nullptr);
  if (!window) return 6;
  ShowWindow(window, SW_SHOWNOACTIVATE);
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  UnmapViewOfFile(g_view);
  CloseHandle(mapping);
  return 0;
}
