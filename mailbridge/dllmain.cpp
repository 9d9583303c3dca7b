// Loading and unloading of the bridge: its hidden window and the helper switch.
#include <windows.h>

#include "bridge.h"

namespace bridge {

HINSTANCE g_module = nullptr;
HWND g_window = nullptr;
int g_helperSwitch = 0;

namespace {
const char kWindowClass[] = "Ovexmail";
}

bool Attach(HINSTANCE module) {
  g_module = module;
  g_helperSwitch = GetProfileIntA("MAIL", "SMI", 0);
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = TimerWndProc;
  windowClass.hInstance = module;
  windowClass.lpszClassName = kWindowClass;
  if (!RegisterClassA(&windowClass)) return false;
  // Never shown: it only carries the connection-retry timer.
  g_window = CreateWindowA(kWindowClass, "", 0, 0, 0, 0, 0, nullptr, nullptr, module, nullptr);
  if (!g_window) {
    UnregisterClassA(kWindowClass, module);
    return false;
  }
  return true;
}

void Detach() {
  if (g_window) DestroyWindow(g_window);
  g_window = nullptr;
  UnregisterClassA(kWindowClass, g_module);
  DropMapi();
}

}  // namespace bridge

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  switch (reason) {
    case DLL_PROCESS_ATTACH:
      DisableThreadLibraryCalls(instance);
      if (!bridge::Attach(instance)) {
        MessageBoxA(GetActiveWindow(), "Initialization Failed", "", MB_OK | MB_ICONERROR);
        return FALSE;
      }
      return TRUE;
    case DLL_PROCESS_DETACH:
      // At process exit (reserved set) the system tears windows and libraries
      // down itself; only an unloading by FreeLibrary cleans up here.
      if (!reserved) bridge::Detach();
      return TRUE;
  }
  return TRUE;
}
