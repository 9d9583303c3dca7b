// A host program of the scanning library, as the suite's programs use it: it loads
// TQ.dll by name, opens a main window, runs the steps named on its command line and
// logs every answer. Its message loop hands each message (thread messages included)
// to tqIsDSEvent, and its window logs the registered messages it receives.
//
//   tq_host.exe <log file> <step> <step> ...
//
// Steps: avail, select, selectnull, find:<text>, findnull:<text>, open, open:<app name>,
// opennull, enable:<showUI>,<modalUI>, loop:<ms> (until "ScanModule_CloseDSReq"
// arrives), disable, close, product, onefile:<flag>, key (logs WIN.INI [Twain]
// DesireDS), exports (calls every export of a session with no manager).
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tq/tq_api.h"

namespace {

// Opened by main before the first Log call. Log uses it unchecked, so nothing may log before main
// has tested it for null.
FILE* g_log = nullptr;
HMODULE g_tq = nullptr;
HWND g_window = nullptr;
// Set by HostProc and read by RunLoop. Nothing sets it back, so a loop step that follows a close
// request ends at once with both counts at 0.
bool g_closeRequested = false;

// The order matters: g_registered uses the same indexes, and HostProc takes index 0 as the close
// request. A new name also needs the array size and both loops over 7 changed.
const char* const kRegisteredNames[] = {
    "ScanModule_CloseDSReq",        "ScanModule_XferStart",         "ScanModule_XferData",
    "ScanModule_XferEnd",           "ScanModule_ScanToFileGetName", "ScanModule_ScanToFileXferEnd",
    "ScanModule_ScanToFileDSClosed"};
UINT g_registered[7];

void Log(const std::string& line) {
  // Flushing after each line keeps the log readable up to the last finished call when the process
  // is killed or crashes in the library.
  std::fprintf(g_log, "%s\n", line.c_str());
  std::fflush(g_log);
}

// Looks the export up again on each use. A missing one is logged and ends the process with code 3,
// so callers can call the result without a null check.
template <typename F>
F Bind(const char* name) {
  auto proc = reinterpret_cast<F>(GetProcAddress(g_tq, name));
  if (!proc) {
    Log(std::string("missing export ") + name);
    std::exit(3);
  }
  return proc;
}
// decltype only takes the declared type from tq_api.h and does not need the function itself, so
// the host needs no import library. The same token, made a string, is the export name.
#define TQ(name) Bind<decltype(&name)>(#name)

LRESULT CALLBACK HostProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  // An entry of 0 means registration failed. It is skipped because it would otherwise match
  // WM_NULL, whose number is also 0.
  for (int i = 0; i < 7; ++i)
    if (g_registered[i] && msg == g_registered[i]) {
      Log(std::string("received ") + kRegisteredNames[i] + " wParam=" + std::to_string(wp) +
          " lParam=" + std::to_string(lp));
      if (i == 0) g_closeRequested = true;
      return 0;
    }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

std::string Parent() { return IsWindowEnabled(g_window) ? "parent enabled" : "parent disabled"; }

// Pumps messages until HostProc sees the close request or the time is up, then logs how many
// messages tqIsDSEvent claimed, window and thread messages apart.
void RunLoop(DWORD ms) {
  auto isDSEvent = TQ(tqIsDSEvent);
  DWORD end = GetTickCount() + ms;
  int claimedWindow = 0, claimedThread = 0;
  // The signed difference stays right when the tick count wraps: with end at 0x10 and the clock at
  // 0xFFFFFFF0 it gives 32 ms left. Waits of 2^31 ms or more would count as already over.
  while (!g_closeRequested && static_cast<LONG>(end - GetTickCount()) > 0) {
    MSG msg;
    if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      // Waits on no handles, only for input, and at most 20 ms, so the deadline and the close flag
      // are checked again even when no message comes.
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
      continue;
    }
    // A claimed message is only counted. It must not be dispatched as well, since the library has
    // already taken it.
    if (isDSEvent(&msg)) {
      // Thread messages carry a null hwnd, which is what tells the two counters apart.
      ++(msg.hwnd ? claimedWindow : claimedThread);
      continue;
    }
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  Log("loop claimed window=" + std::to_string(claimedWindow) + " thread=" + std::to_string(claimedThread) +
      (g_closeRequested ? " close requested" : " timed out"));
}

// The out variables are shared by many calls because only the return values matter here. name is
// shared too: tqFindDataSource searches for whatever tqGetDSProductName left in it.
void CallEveryExport() {
  short s = 0;
  WORD w = 0;
  int i = 0;
  BOOL b = 0;
  double d = 0;
  DWORD dw = 0;
  BYTE palette[1024];
  char name[34] = "Test";
  MSG msg = {};
  TW_CAPABILITY cap = {ICAP_XFERMECH, TWON_DONTCARE16, nullptr};
  struct Call {
    const char* name;
    long long result;
  };
  // A braced list is evaluated from left to right, so the exports run in the order written. All of
  // them run before the first result is logged, so a crash in one leaves no export lines at all.
  std::vector<Call> calls = {
      {"tqIsDSEvent", TQ(tqIsDSEvent)(&msg)},
      {"tqSelectDS", TQ(tqSelectDS)(g_window)},
      {"tqOpenDS", TQ(tqOpenDS)(g_window, "Host")},
      {"tqEnableDS", TQ(tqEnableDS)(1, 1)},
      {"tqDisableDS", TQ(tqDisableDS)()},
      {"tqCloseDS", TQ(tqCloseDS)()},
      {"tqCapNegotiate", TQ(tqCapNegotiate)(MSG_GET, &cap)},
      {"tqIsADFAvailable", TQ(tqIsADFAvailable)(&i)},
      {"tqIsADFPaperLoaded", TQ(tqIsADFPaperLoaded)(&i)},
      {"tqIsPaperLoaded", TQ(tqIsPaperLoaded)(&i)},
      {"tqGetADFEnable", TQ(tqGetADFEnable)(&i)},
      {"tqSetADFEnable", TQ(tqSetADFEnable)(1)},
      {"tqGetBrightness", TQ(tqGetBrightness)(&s, -100, 100)},
      {"tqSetBrightness", TQ(tqSetBrightness)(0, -100, 100)},
      {"tqGetContrast", TQ(tqGetContrast)(&s, -100, 100)},
      {"tqSetContrast", TQ(tqSetContrast)(0, -100, 100)},
      {"tqGetHighlight", TQ(tqGetHighlight)(&s, 0, 255)},
      {"tqSetHighlight", TQ(tqSetHighlight)(0, 0, 255)},
      {"tqGetShadow", TQ(tqGetShadow)(&s, 0, 255)},
      {"tqSetShadow", TQ(tqSetShadow)(0, 0, 255)},
      {"tqGetGamma", TQ(tqGetGamma)(&d)},
      {"tqSetGamma", TQ(tqSetGamma)(2.2)},
      {"tqGetUnit", TQ(tqGetUnit)(&w)},
      {"tqGetMaxArea", TQ(tqGetMaxArea)(&d, &d)},
      {"tqGetPixelFlavor", TQ(tqGetPixelFlavor)(&b)},
      {"tqGetPixelType", TQ(tqGetPixelType)(&w)},
      {"tqSetPixelType", TQ(tqSetPixelType)(1)},
      {"tqGetSupportedPixelType", TQ(tqGetSupportedPixelType)(&w)},
      {"tqSetSupportedPixelType", TQ(tqSetSupportedPixelType)(7)},
      {"tqGetPaperSize", TQ(tqGetPaperSize)(&w)},
      {"tqSetPaperSize", TQ(tqSetPaperSize)(2)},
      {"tqGetSupportedPaperSize", TQ(tqGetSupportedPaperSize)(&w)},
      {"tqSetSupportedPaperSize", TQ(tqSetSupportedPaperSize)(3)},
      {"tqGetXferMech", TQ(tqGetXferMech)(&w)},
      {"tqSetXferMech", TQ(tqSetXferMech)(4)},
      {"tqGetXResolution", TQ(tqGetXResolution)(&s, &s, &s)},
      {"tqSetXResolution", TQ(tqSetXResolution)(300)},
      {"tqGetYResolution", TQ(tqGetYResolution)(&s, &s, &s)},
      {"tqSetYResolution", TQ(tqSetYResolution)(300)},
      {"tqIsThisDPIAvailable", TQ(tqIsThisDPIAvailable)(300, 300)},
      {"tqGetXScale", TQ(tqGetXScale)(&d, &d, &d)},
      {"tqSetXScale", TQ(tqSetXScale)(1.0)},
      {"tqGetYScale", TQ(tqGetYScale)(&d, &d, &d)},
      {"tqSetYScale", TQ(tqSetYScale)(1.0)},
      {"tqSetImageLayout", TQ(tqSetImageLayout)(0, 0, 8.5, 11, 1)},
      {"tqGetMemXferSize", TQ(tqGetMemXferSize)(&dw, &dw, &dw)},
      {"tqGetDSPalette", TQ(tqGetDSPalette)(palette)},
      {"tqGetXferCount", TQ(tqGetXferCount)(&s)},
      {"tqGetDSProductName", TQ(tqGetDSProductName)(name)},
      {"tqGetPendingCount", TQ(tqGetPendingCount)(&s)},
      {"tqSetThreshold", TQ(tqSetThreshold)(128, 0, 255)},
      {"tqSetIndicatorEnable", TQ(tqSetIndicatorEnable)(1)},
      {"tqSetBitDepth", TQ(tqSetBitDepth)(8)},
      {"tqSetUnit", TQ(tqSetUnit)(0)},
      {"tqFindDataSource", TQ(tqFindDataSource)(g_window, name)},
      {"tqVimbleScan", TQ(tqVimbleScan)(g_window, "Host", nullptr)},
  };
  // The session test splits each line at its last space to get the name and the number, so the
  // result must stay last.
  for (const Call& call : calls) Log(std::string("export ") + call.name + " " + std::to_string(call.result));
}

void RunStep(const std::string& step) {
  std::string verb = step.substr(0, step.find(':'));
  // Only the first colon separates, so "open:A:B" gives the argument "A:B". A step with no colon
  // and one with nothing after it both give an empty argument.
  std::string arg = step.find(':') == std::string::npos ? "" : step.substr(step.find(':') + 1);
  if (verb == "avail") {
    Log("tqIsTWAINAvailable " + std::to_string(TQ(tqIsTWAINAvailable)()));
  } else if (verb == "select" || verb == "selectnull") {
    Log("tqSelectDS " + std::to_string(TQ(tqSelectDS)(verb == "select" ? g_window : nullptr)));
  } else if (verb == "find" || verb == "findnull") {
    char name[34] = {};
    // Cuts the text to 33 characters and a NUL, the size of the buffer. The library may write the
    // found source's name back into it, so the log shows name after the call.
    lstrcpynA(name, arg.c_str(), sizeof name);
    BOOL found = TQ(tqFindDataSource)(verb == "find" ? g_window : nullptr, name);
    Log("tqFindDataSource " + std::to_string(found) + " name=" + name);
  } else if (verb == "open" || verb == "opennull") {
    // Looks for the colon again because arg cannot tell "open", which passes a null name, from
    // "open:", which passes an empty one.
    int result = TQ(tqOpenDS)(verb == "open" ? g_window : nullptr, step.find(':') == std::string::npos ? nullptr : arg.c_str());
    Log("tqOpenDS " + std::to_string(result));
  } else if (verb == "enable") {
    int showUI = std::atoi(arg.c_str());
    // For "1,0" the first atoi stops at the comma and gives 1, and this one reads 0 after it.
    // Without a comma modalUI is 0.
    int modalUI = arg.find(',') == std::string::npos ? 0 : std::atoi(arg.c_str() + arg.find(',') + 1);
    int result = TQ(tqEnableDS)(showUI, modalUI);
    Log("tqEnableDS " + std::to_string(result) + " " + Parent() +
        (IsWindowEnabled(GetDesktopWindow()) ? " desktop enabled" : " desktop disabled"));
  } else if (verb == "loop") {
    RunLoop(static_cast<DWORD>(std::atoi(arg.c_str())));
  } else if (verb == "disable") {
    int result = TQ(tqDisableDS)();
    Log("tqDisableDS " + std::to_string(result) + " " + Parent());
  } else if (verb == "close") {
    Log("tqCloseDS " + std::to_string(TQ(tqCloseDS)()));
  } else if (verb == "product") {
    char name[34] = {};
    int result = TQ(tqGetDSProductName)(name);
    Log("tqGetDSProductName " + std::to_string(result) + " name=" + name);
  } else if (verb == "onefile") {
    Log("tqSetOneFileOnly " + std::to_string(TQ(tqSetOneFileOnly)(std::atoi(arg.c_str()))));
  } else if (verb == "key") {
    char value[64] = {};
    // The default text tells an absent key from one that is there but empty, which logs as
    // "DesireDS=".
    GetProfileStringA("Twain", "DesireDS", "(missing)", value, sizeof value);
    Log(std::string("DesireDS=") + value);
  } else if (verb == "disablewnds") {
    // The callback on the host window, a disabled window and a child window: counted
    // with a NULL cursor, then recorded and disabled through a cursor.
    auto disableWnds = TQ(DisableWnds);
    HWND disabled = CreateWindowA("STATIC", "off", WS_POPUP | WS_DISABLED, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    HWND child = CreateWindowA("STATIC", "child", WS_CHILD, 0, 0, 10, 10, g_window, nullptr, nullptr, nullptr);
    DisabledWindowList list = {};
    HWND windows[3] = {g_window, disabled, child};
    for (HWND window : windows) disableWnds(window, &list);
    Log("DisableWnds count=" + std::to_string(list.count) + " " + Parent());
    HWND recorded[3] = {};
    // Setting the cursor switches the callback from counting to recording. The array has a slot
    // for each of the three windows, so it cannot overflow even if all were recorded.
    list.cursor = recorded;
    BOOL answer = TRUE;
    for (HWND window : windows) answer &= disableWnds(window, &list);
    Log("DisableWnds answer=" + std::to_string(answer) + " recorded=" + std::to_string(list.cursor - recorded) +
        (recorded[0] == g_window ? " host first " : " ") + Parent());
    // The second pass disabled the host window, so it is enabled again for the steps that follow.
    EnableWindow(g_window, TRUE);
  } else if (verb == "exports") {
    CallEveryExport();
  } else {
    Log("unknown step " + step);
  }
}

}  // namespace

// Returns 2 for a missing argument or a log that cannot be opened, and 3 when the library does not
// load. Unknown steps are logged but do not change the code.
int main(int argc, char** argv) {
  if (argc < 2) return 2;
  g_log = std::fopen(argv[1], "w");
  if (!g_log) return 2;
  // Done before the window exists, so that HostProc knows the numbers from its first message on.
  for (int i = 0; i < 7; ++i) g_registered[i] = RegisterWindowMessageA(kRegisteredNames[i]);
  WNDCLASSA wc = {};
  wc.lpfnWndProc = HostProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "TqHostWindow";
  RegisterClassA(&wc);
  g_window = CreateWindowA("TqHostWindow", "Scanning host", WS_OVERLAPPEDWINDOW, 40, 40, 320, 200, nullptr,
                           nullptr, wc.hInstance, nullptr);
  ShowWindow(g_window, SW_SHOW);
  // Loaded by name from the suite's folder, as the suite's programs do.
  const char* install = std::getenv("SUITE_INSTALL");
  std::string path = std::string(install ? install : ".") + "\\TQ.dll";
  g_tq = LoadLibraryA(path.c_str());
  if (!g_tq) {
    Log("cannot load " + path);
    return 3;
  }
  // The steps share one loaded library, so a session opened by one step is still there for the
  // next.
  for (int i = 2; i < argc; ++i) RunStep(argv[i]);
  FreeLibrary(g_tq);
  // The session test wants this as the last line. Written after FreeLibrary, it shows that the
  // steps and the unloading all returned.
  Log("done");
  // The window goes with the process (destroying it first only waits on the display).
  std::fclose(g_log);
  return 0;
}
