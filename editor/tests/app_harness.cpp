// The application object in a harness: CDtpApp with a plain main window of the
// editor's window class in place of the editor's frame.
#include "dtpapp.h"

namespace {

class CHarnessApp : public CDtpApp {
 protected:
  BOOL OpenMainWindow() override {
    CFrameWnd* pFrame = new CFrameWnd;
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = m_hInstance;
    wc.lpszClassName = kMainWindowClass;
    wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
    RegisterClassA(&wc);
    if (!pFrame->Create(kMainWindowClass, "Card", WS_OVERLAPPEDWINDOW | WS_VISIBLE)) {
      delete pFrame;
      return FALSE;
    }
    m_pMainWnd = pFrame;
    return TRUE;
  }
};

CHarnessApp theApp;

}  // namespace
