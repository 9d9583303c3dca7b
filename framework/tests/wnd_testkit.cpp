// The test programs' application object and helpers.
#include "wnd_testkit.h"
#include "wnd_test_res.h"

// Lets tests drive a real application object without CWinApp::Run. TheApp builds and initialises
// it once, PumpApp gives it messages and idle turns for a limited time, and the closing helpers
// clear what one test would leave to the next.
BEGIN_MESSAGE_MAP(CToyApp, CWinApp)
  ON_COMMAND(ID_TOY_APPONLY, OnAppOnly)
END_MESSAGE_MAP()

CToyApp& TheApp() {
  // Built on first use, so that it never waits on another file's static objects.
  static CToyApp theApp;
  // Must follow theApp: AfxWinInit fills in the current application, which the constructor
  // registers.
  static bool bInit = AfxWinInit(GetModuleHandleA(nullptr), nullptr, const_cast<LPSTR>(""), SW_SHOW);
  (void)bInit;
  return theApp;
}

void PumpApp(DWORD ms) {
  CToyApp& app = TheApp();
  DWORD end = GetTickCount() + ms;
  do {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
      // Only peeked at, so WM_QUIT stays queued until DropQuitMessages removes it.
      if (msg.message == WM_QUIT) return;
      app.PumpMessage();
    }
    LONG lCount = 0;
    while (app.OnIdle(lCount++)) {
    }
    Sleep(5);
  } while ((LONG)(GetTickCount() - end) < 0);
}

int CountTempFiles(const std::string& folder) {
  WIN32_FIND_DATAA data;
  HANDLE hFind = FindFirstFileA((folder + "\\fw*.tmp").c_str(), &data);
  if (hFind == INVALID_HANDLE_VALUE) return 0;
  int nFiles = 0;
  do nFiles++;
  while (FindNextFileA(hFind, &data));
  FindClose(hFind);
  return nFiles;
}


void DropQuitMessages() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
}

bool CloseMainFrameAndTemplate() {
  CToyApp& app = TheApp();
  if (app.m_pMainWnd != nullptr) app.m_pMainWnd->SendMessage(WM_CLOSE);
  bool bClosed = app.m_pMainWnd == nullptr;
  app.AddDocTemplate(nullptr);
  DropQuitMessages();
  return bClosed;
}
