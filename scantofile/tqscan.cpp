// TQScan.dll: one page scanned into a BMP file through the scanning library's scan to
// files. The caller's window is disabled and its thread waits inside the call, so the
// library keeps a hidden window of its own that receives the session's messages and
// runs its own message loop through the scanning library's event filter until the
// source is closed.
#include <windows.h>

#include <cstring>
#include <string>

#include "suite/win32_kit.h"
#include "tq/tq_api.h"
#include "tq/tqscan_api.h"

namespace {

HINSTANCE g_instance = nullptr;
const char kWindowClass[] = "TQScanToFileWindow";
const char kProductName[] = "TQScan";
const UINT_PTR kIdleTimer = 1;
const UINT kIdleMs = 100;

// Results besides a scan's own (the scanning library's codes).
const int kScanned = 0;
const int kNoScanner = -1;
const int kBadPath = -3;
const int kCancelled = -4;
const int kNotStarted = 1;
const int kBusy = 11;

struct Scan {
  const char* path = nullptr;
  UINT msgGetName = 0, msgXferEnd = 0, msgClosed = 0;
  bool named = false;
  bool finished = false;  // an image's result arrived
  int result = kCancelled;
  bool closed = false;
};
Scan* g_scan = nullptr;

LRESULT CALLBACK ScanWindowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (Scan* scan = g_scan) {
    if (msg == scan->msgGetName) {
      // One page: only the first image gets the caller's name.
      if (!scan->named && lParam) lstrcpynA(reinterpret_cast<char*>(lParam), scan->path, 256);
      scan->named = true;
      return 0;
    }
    if (msg == scan->msgXferEnd) {
      if (!scan->finished) scan->result = static_cast<int>(static_cast<LONG_PTR>(wParam));
      scan->finished = true;
      return 0;
    }
    if (msg == scan->msgClosed) {
      scan->closed = true;
      return 0;
    }
  }
  if (msg == WM_TIMER) return 0;
  return DefWindowProcA(window, msg, wParam, lParam);
}

// The scanning library beside this one.
bool LoadScanningLibrary(suite::Library& library) {
  char path[MAX_PATH] = {};
  DWORD length = GetModuleFileNameA(g_instance, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return false;
  std::string folder(path, length);
  folder.erase(folder.find_last_of('\\') + 1);
  return library.Load((folder + "TQ.dll").c_str());
}

}  // namespace

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    g_instance = instance;
    DisableThreadLibraryCalls(instance);
  }
  return TRUE;
}

extern "C" int WINAPI TQScanToFile(int pixelTypeFlag, const char* path, int showSourceUI, HWND owner) {
  if (!path || !path[0] || std::strlen(path) > 255) return kBadPath;
  if (g_scan) return kBusy;
  suite::Library tq;
  decltype(&tqVimbleScan) vimbleScan;
  decltype(&tqIsDSEvent) isDSEvent;
  decltype(&tqDisableDS) disableDS;
  decltype(&tqCloseDS) closeDS;
  if (!LoadScanningLibrary(tq) || !tq.Bind("tqVimbleScan", &vimbleScan) || !tq.Bind("tqIsDSEvent", &isDSEvent) ||
      !tq.Bind("tqDisableDS", &disableDS) || !tq.Bind("tqCloseDS", &closeDS))
    return kNoScanner;

  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = ScanWindowProc;
  windowClass.hInstance = g_instance;
  windowClass.lpszClassName = kWindowClass;
  RegisterClassA(&windowClass);  // already there from an earlier scan: fine
  HWND window = CreateWindowExA(0, kWindowClass, kProductName, WS_POPUP, 0, 0, 0, 0,
                                owner && IsWindow(owner) ? owner : nullptr, nullptr, g_instance, nullptr);
  if (!window) return kNoScanner;

  Scan scan;
  scan.path = path;
  scan.msgGetName = RegisterWindowMessageA("ScanModule_ScanToFileGetName");
  scan.msgXferEnd = RegisterWindowMessageA("ScanModule_ScanToFileXferEnd");
  scan.msgClosed = RegisterWindowMessageA("ScanModule_ScanToFileDSClosed");
  g_scan = &scan;

  ScanToFileSettings settings = DefaultScanToFileSettings();
  settings.pixelTypeFlag = static_cast<short>(pixelTypeFlag);
  settings.showSourceUI = showSourceUI;
  int result;
  if (!vimbleScan(window, kProductName, &settings)) {
    // A source that took no transfer mechanism is left open by the scanning library.
    disableDS();
    closeDS();
    result = kNotStarted;
  } else {
    // The ticks keep the event filter asked while nothing else arrives, so that an
    // event whose wake-up message a dialog's own loop took is not left waiting.
    SetTimer(window, kIdleTimer, kIdleMs, nullptr);
    bool quitting = false;
    MSG msg;
    while (!scan.closed) {
      BOOL got = GetMessageA(&msg, nullptr, 0, 0);
      if (got == 0) {
        quitting = true;
        break;
      }
      if (got == -1) break;
      if (isDSEvent(&msg)) continue;
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    KillTimer(window, kIdleTimer);
    if (!scan.closed) {
      disableDS();
      closeDS();
    }
    // The caller's loop ends as it was asked to.
    if (quitting) PostQuitMessage(static_cast<int>(msg.wParam));
    result = scan.finished ? scan.result : kCancelled;
    if (result == kScanned && GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES) result = kBadPath;
  }
  g_scan = nullptr;
  DestroyWindow(window);
  return result;
}
