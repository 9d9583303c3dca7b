// For test programs that scan in their own process: Wine's source manager where the
// scanning library looks for it, our test source where the manager finds it, its
// settings file, and no source handed over from an earlier test; the library under
// test bound by export name, the host window it posts to, and the host's loop.
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "testkit.h"

namespace testsource {

inline std::string WindowsDir() {
  char windows[MAX_PATH] = {};
  GetWindowsDirectoryA(windows, MAX_PATH);
  return windows;
}

inline void Install() {
  std::string windows = WindowsDir();
  CopyFileA((windows + "\\system32\\twain_32.dll").c_str(), (windows + "\\TWAIN_32.DLL").c_str(), FALSE);
  CreateDirectoryA((windows + "\\twain_64").c_str(), nullptr);
  std::string ds = testkit::JoinPath(testkit::BinDir(), "sane.ds");
  std::string installed = windows + "\\twain_64\\sane.ds";
  // A source still loaded by a manager in this process is the same file already.
  if (testkit::ReadFile(installed) != testkit::ReadFile(ds)) CopyFileA(ds.c_str(), installed.c_str(), FALSE);
  WriteProfileStringA("Twain", "DesireDS", nullptr);
}

// The source's settings (sane.ini): its log, an image announced at every enable
// unless the settings announce something else, then the settings themselves.
inline bool Script(const std::string& log, const std::string& settings) {
  std::string announce = settings.find("Announce=") == std::string::npos ? "Announce=xferready\r\n" : "";
  return testkit::WriteFile(WindowsDir() + "\\twain_64\\sane.ini", "[Source]\r\nLog=" + log + "\r\n" + announce + settings);
}

// The source's log, a line an entry (line ends dropped).
inline std::vector<std::string> LogLines(const std::string& log) {
  std::vector<std::string> lines;
  std::string text = testkit::ReadFile(log), line;
  for (char c : text) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else if (c != '\r') {
      line += c;
    }
  }
  return lines;
}

// The test source installed, then the library under test loaded from the
// installed suite; null when it does not load.
inline HMODULE LoadInstalledLibrary(const char* file) {
  Install();
  return LoadLibraryA(testkit::JoinPath(testkit::InstallDir(), file).c_str());
}

// Binds an export of the library under test to an entry of its declared type:
//   TESTSOURCE_BIND(module, entries.openDS, tqOpenDS);
template <typename Entry>
void Bind(HMODULE module, Entry& entry, const char* name) {
  entry = reinterpret_cast<Entry>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}
#define TESTSOURCE_BIND(module, entry, name) testsource::Bind<decltype(&name)>(module, entry, #name)

// The messages the scanning library posts to its host window.
struct HostMessages {
  UINT xferStart, xferData, xferEnd, closeDSReq;
};
inline HostMessages RegisterHostMessages() {
  return {RegisterWindowMessageA("ScanModule_XferStart"), RegisterWindowMessageA("ScanModule_XferData"),
          RegisterWindowMessageA("ScanModule_XferEnd"), RegisterWindowMessageA("ScanModule_CloseDSReq")};
}

// The host window, of a class of its own. Never shown: other tests on the same
// desktop look at which window is in front.
inline HWND CreateHostWindow(const char* className, const char* title, WNDPROC proc) {
  WNDCLASSA wc = {};
  wc.lpfnWndProc = proc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = className;
  RegisterClassA(&wc);
  return CreateWindowA(className, title, WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr, wc.hInstance,
                       nullptr);
}

// The host's loop: every message goes to the library's event filter first, until
// `done` or the time is up. An idle loop gets a message now and then, as a live
// desktop gives it: a source event whose wake-up a message box's loop took is
// delivered with the next message.
inline void Pump(HWND host, const std::function<bool(MSG*)>& isDSEvent, const std::function<bool()>& done,
                 DWORD ms) {
  DWORD end = GetTickCount() + ms;
  while (!done() && static_cast<LONG>(end - GetTickCount()) > 0) {
    MSG msg;
    if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT) == WAIT_TIMEOUT)
        PostMessageA(host, WM_NULL, 0, 0);
      continue;
    }
    if (isDSEvent(&msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

}  // namespace testsource
