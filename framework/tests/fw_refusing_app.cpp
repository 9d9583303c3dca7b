// A program whose start-up refuses: it builds its main window, then gives up. The
// framework must destroy the window, skip the loop and return ExitInstance's code.
#include "framework.h"

namespace {

class CRefusingApp : public CWinApp {
 public:
  BOOL InitInstance() override {
    CFrameWnd* pFrame = new CFrameWnd;
    if (pFrame->Create(nullptr, "Refusing")) m_pMainWnd = pFrame;
    return FALSE;
  }
  int ExitInstance() override {
    CWinApp::ExitInstance();
    // 7 only when the main window is gone and no loop ran.
    return m_pMainWnd == nullptr && m_msgCur.message == 0 ? 7 : 1;
  }
};

CRefusingApp theApp;

}  // namespace
