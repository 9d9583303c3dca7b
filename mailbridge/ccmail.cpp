// cc:Mail: the hand-off to the helper program CWMAIL.EXE through CW20.INI and
// CWMAIL.TXT, and the send through cc:Mail's DDE service.
#include <windows.h>
#include <ddeml.h>

#include <cstring>

#include "bridge.h"
#include "mailbridge/mailbridge.h"

namespace bridge {

namespace {

const char kService[] = "WMAIL";
const char kTopic[] = "SendMail";
constexpr DWORD kExecuteTimeoutMs = 90000;
// cc:Mail takes no more attachments in one message.
constexpr int kMostAttachments = 19;

enum class Wait { kNone, kUnderWay, kConnected, kAbandoned };

DWORD g_ddeInstance = 0;
HSZ g_service = nullptr;
HSZ g_topic = nullptr;
HCONV g_conversation = nullptr;
HWND g_notedForeground = nullptr;  // only while waiting
Wait g_wait = Wait::kNone;

void ReleaseStrings() {
  if (g_ddeInstance) {
    if (g_service) DdeFreeStringHandle(g_ddeInstance, g_service);
    if (g_topic) DdeFreeStringHandle(g_ddeInstance, g_topic);
  }
  g_service = nullptr;
  g_topic = nullptr;
}

bool InitializeDde() {
  if (g_ddeInstance && g_service && g_topic) return true;
  if (!g_ddeInstance &&
      DdeInitializeA(&g_ddeInstance, reinterpret_cast<PFNCALLBACK>(DdeCallback),
                     APPCLASS_STANDARD | APPCMD_CLIENTONLY, 0) != DMLERR_NO_ERROR) {
    g_ddeInstance = 0;
    return false;
  }
  g_service = DdeCreateStringHandleA(g_ddeInstance, kService, CP_WINANSI);
  g_topic = DdeCreateStringHandleA(g_ddeInstance, kTopic, CP_WINANSI);
  return g_service && g_topic;
}

// The end of every DDE send: the conversation, the string handles and the
// instance go, so the next send starts from nothing.
void EndDde() {
  if (g_conversation) DdeDisconnect(g_conversation);
  g_conversation = nullptr;
  ReleaseStrings();
  if (g_ddeInstance) DdeUninitialize(g_ddeInstance);
  g_ddeInstance = 0;
}

// cc:Mail may still be starting: try again on every tick of the hidden
// window's timer until it answers or the user has moved on (the window that was
// in front when the wait began is gone).
bool WaitForConnection() {
  g_notedForeground = GetForegroundWindow();
  if (!SetTimer(g_window, kRetryTimer, kRetryPeriodMs, nullptr)) {
    g_notedForeground = nullptr;
    return false;
  }
  g_wait = Wait::kUnderWay;
  while (g_wait == Wait::kUnderWay) {
    MSG msg;
    if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      WaitMessage();
      continue;
    }
    if (msg.message == WM_QUIT) {
      // The caller is closing: give the quit back to its own loop.
      PostQuitMessage(static_cast<int>(msg.wParam));
      ReleaseStrings();
      g_wait = Wait::kAbandoned;
      break;
    }
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  KillTimer(g_window, kRetryTimer);
  g_notedForeground = nullptr;
  bool connected = g_wait == Wait::kConnected;
  g_wait = Wait::kNone;
  return connected;
}

bool Execute(const std::string& command) {
  if (!g_conversation) return false;
  HDDEDATA done = DdeClientTransaction(
      reinterpret_cast<BYTE*>(const_cast<char*>(command.c_str())),
      static_cast<DWORD>(command.size() + 1), g_conversation, nullptr, 0, XTYP_EXECUTE,
      kExecuteTimeoutMs, nullptr);
  return done != 0;
}

class WaitCursor {
 public:
  WaitCursor() : previous_(SetCursor(LoadCursor(nullptr, IDC_WAIT))) {}
  ~WaitCursor() { SetCursor(previous_); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

 private:
  HCURSOR previous_;
};

int AttachAndSend(char* fileList) {
  // The list's "^" separators become the ends of the paths.
  size_t length = std::strlen(fileList);
  for (size_t i = 0; i < length; ++i)
    if (fileList[i] == '^') fileList[i] = '\0';
  int attached = 0;
  for (size_t start = 0; start <= length; start += std::strlen(fileList + start) + 1) {
    if (attached == kMostAttachments) return 1;  // more than cc:Mail takes: nothing is sent
    Execute(std::string("AttachFile ") + (fileList + start));
    ++attached;
  }
  return Execute("Send") ? 0 : 1;
}

}  // namespace

void OnRetryTimer() {
  if (g_wait != Wait::kUnderWay) return;
  bool canConnect = g_ddeInstance && g_service && g_topic;
  HCONV conversation = canConnect ? DdeConnect(g_ddeInstance, g_service, g_topic, nullptr) : nullptr;
  if (conversation) {
    g_conversation = conversation;
    g_wait = Wait::kConnected;
  } else if (!canConnect || !IsWindowVisible(g_notedForeground)) {
    g_wait = Wait::kAbandoned;
  }
}

int HelperSend(const char* fileList) {
  std::string coordination = OwnFile("CW20.INI");
  std::string handOff = OwnFile("CWMAIL.TXT");
  if (GetPrivateProfileIntA("Mail", "IsSMILaunched", 0, coordination.c_str()) == 1)
    return mailbridge::kNothingSent;  // a hand-off is already under way

  HANDLE file = CreateFileA(handOff.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
  DWORD length = static_cast<DWORD>(std::strlen(fileList));
  DWORD written = 0;
  BOOL wrote = WriteFile(file, fileList, length, &written, nullptr);
  CloseHandle(file);
  if (!wrote || written != length) {
    DeleteFileA(handOff.c_str());
    return 1;
  }

  WritePrivateProfileStringA("Mail", "IsSMILaunched", "1", coordination.c_str());
  std::string helper = FindHelper();
  std::string argument = handOff.find(' ') == std::string::npos ? handOff : "\"" + handOff + "\"";
  if (!helper.empty() && RunAndWait(helper, argument)) {
    // The helper resets IsSMILaunched itself when it is done.
    int status = GetPrivateProfileIntA("Mail", "SMIStatus", 0, coordination.c_str());
    DeleteFileA(handOff.c_str());
    return status;
  }
  WritePrivateProfileStringA("Mail", "IsSMILaunched", "0", coordination.c_str());
  DeleteFileA(handOff.c_str());
  return 1;
}

int DdeSend(char* fileList) {
  if (g_wait == Wait::kUnderWay) return 1;  // re-entered from the connection wait
  WaitCursor cursor;
  std::string program = WinIniString("LotusMail", "program");
  if (program.empty() || !StartProgram(program, SW_SHOWMINNOACTIVE)) return 1;
  if (!InitializeDde()) {
    EndDde();
    return 1;
  }
  g_conversation = DdeConnect(g_ddeInstance, g_service, g_topic, nullptr);
  if (!g_conversation && !WaitForConnection()) {
    EndDde();
    return 1;
  }
  if (!Execute("NewMessage")) {
    EndDde();
    return 1;
  }
  int result = AttachAndSend(fileList);
  EndDde();
  return result;
}

}  // namespace bridge

extern "C" LRESULT CALLBACK TimerWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_TIMER:
      if (wp == bridge::kRetryTimer) bridge::OnRetryTimer();
      return 0;
    case WM_DESTROY:
      KillTimer(hwnd, bridge::kRetryTimer);
      return 0;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

extern "C" HDDEDATA CALLBACK DdeCallback(UINT type, UINT, HCONV conversation, HSZ, HSZ, HDDEDATA,
                                         ULONG_PTR, ULONG_PTR) {
  // cc:Mail went away: the transactions that follow fail and the send ends,
  // taking the instance and its string handles with it.
  if (type == XTYP_DISCONNECT && conversation == bridge::g_conversation)
    bridge::g_conversation = nullptr;
  return nullptr;
}
