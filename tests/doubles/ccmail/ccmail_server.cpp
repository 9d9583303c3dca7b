// A stand-in for the cc:Mail program: a top-level window of class "wmFrame" and
// the DDE service "WMAIL" with the topic "SendMail", taking execute commands.
//
// Scripted by the environment it inherits (the bridge starts it from WIN.INI,
// whose value leaves little room for arguments):
//   CCMAIL_SERVER_LOG     the log file
//   CCMAIL_SERVER_LATE    answers connections only after this many milliseconds
//                         (cc:Mail still starting)
//   CCMAIL_SERVER_NEVER   1: never answers
//   CCMAIL_SERVER_REFUSE  a command (e.g. NewMessage or Send) answered as not processed
//   CCMAIL_SERVER_LIFE    ends after this many milliseconds (default 60000) if
//                         nobody closes it
//
// Like cc:Mail it runs once: a second start while a "wmFrame" window exists ends at
// once. The log gets one line per event:
//   started args=<arguments> show=<show command>
//   second start
//   answering
//   connect WMAIL SendMail
//   execute <command>
//   disconnect
#include <windows.h>
#include <ddeml.h>

#include <cstdlib>
#include <string>

#include "../common/double_log.h"

using namespace doubles;

namespace {

const char kWindowClass[] = "wmFrame";
constexpr UINT_PTR kAnswerTimer = 1;
constexpr UINT_PTR kLifeTimer = 2;

std::string g_log;
std::string g_refused;
DWORD g_dde = 0;
HSZ g_service = nullptr;
HSZ g_topic = nullptr;
bool g_answering = false;

std::string StringOf(HSZ handle) {
  char text[256] = {};
  DdeQueryStringA(g_dde, handle, text, sizeof text, CP_WINANSI);
  return text;
}

HDDEDATA CALLBACK Callback(UINT type, UINT, HCONV, HSZ topic, HSZ service, HDDEDATA data,
                           ULONG_PTR, ULONG_PTR) {
  switch (type) {
    case XTYP_CONNECT:
      if (!g_answering) return nullptr;
      if (DdeCmpStringHandles(topic, g_topic) != 0 || DdeCmpStringHandles(service, g_service) != 0)
        return nullptr;
      AppendLine(g_log, "connect " + StringOf(service) + " " + StringOf(topic));
      return reinterpret_cast<HDDEDATA>(TRUE);
    case XTYP_EXECUTE: {
      DWORD size = DdeGetData(data, nullptr, 0, 0);
      std::string command(size, '\0');
      if (size) DdeGetData(data, reinterpret_cast<BYTE*>(&command[0]), size, 0);
      command.resize(command.find('\0') == std::string::npos ? command.size() : command.find('\0'));
      AppendLine(g_log, "execute " + command);
      if (!g_refused.empty() && command == g_refused)
        return reinterpret_cast<HDDEDATA>(DDE_FNOTPROCESSED);
      return reinterpret_cast<HDDEDATA>(DDE_FACK);
    }
    case XTYP_DISCONNECT:
      AppendLine(g_log, "disconnect");
      return nullptr;
  }
  return nullptr;
}

void StartAnswering() {
  if (g_answering) return;
  if (DdeNameService(g_dde, g_service, nullptr, DNS_REGISTER)) {
    g_answering = true;
    AppendLine(g_log, "answering");
  }
}

LRESULT CALLBACK FrameProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_TIMER:
      if (wp == kAnswerTimer) {
        KillTimer(hwnd, kAnswerTimer);
        StartAnswering();
      } else if (wp == kLifeTimer) {
        DestroyWindow(hwnd);
      }
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
  g_log = Env("CCMAIL_SERVER_LOG");
  g_refused = Env("CCMAIL_SERVER_REFUSE");
  DWORD late = std::strtoul(Env("CCMAIL_SERVER_LATE").c_str(), nullptr, 10);
  std::string life = Env("CCMAIL_SERVER_LIFE");
  DWORD lifeMs = life.empty() ? 60000 : std::strtoul(life.c_str(), nullptr, 10);
  bool never = Env("CCMAIL_SERVER_NEVER") == "1";
  if (FindWindowA(kWindowClass, nullptr)) {
    AppendLine(g_log, "second start");
    return 0;
  }
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = FrameProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  windowClass.lpszClassName = kWindowClass;
  if (!RegisterClassA(&windowClass)) return 1;
  // A popup: on a display without a window manager, Wine waits seconds for the
  // manager when a framed window is hidden or destroyed.
  HWND frame = CreateWindowA(kWindowClass, "cc:Mail", WS_POPUP | WS_BORDER, 100, 100, 400, 300,
                             nullptr, nullptr, instance, nullptr);
  if (!frame) return 1;
  ShowWindow(frame, show);
  // Only now: a test that has read this line finds the window to close.
  AppendLine(g_log, "started args=" + Arguments() + " show=" + std::to_string(show));

  if (DdeInitializeA(&g_dde, Callback,
                     APPCLASS_STANDARD | CBF_FAIL_ADVISES | CBF_FAIL_REQUESTS | CBF_FAIL_POKES |
                         CBF_SKIP_REGISTRATIONS | CBF_SKIP_UNREGISTRATIONS,
                     0) != DMLERR_NO_ERROR)
    return 1;
  g_service = DdeCreateStringHandleA(g_dde, "WMAIL", CP_WINANSI);
  g_topic = DdeCreateStringHandleA(g_dde, "SendMail", CP_WINANSI);
  if (!never) {
    if (late == 0) StartAnswering();
    else SetTimer(frame, kAnswerTimer, late, nullptr);
  }
  SetTimer(frame, kLifeTimer, lifeMs, nullptr);

  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  if (g_answering) DdeNameService(g_dde, g_service, nullptr, DNS_UNREGISTER);
  DdeFreeStringHandle(g_dde, g_service);
  DdeFreeStringHandle(g_dde, g_topic);
  DdeUninitialize(g_dde);
  return 0;
}
