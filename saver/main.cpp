// The screen saver program: Windows starts it to show the slide show full-screen,
// to draw it inside the display settings' preview, or to set it up.
#include <stdlib.h>

#include "framework.h"
#include "setupdlg.h"
#include "slidewnd.h"

class CSlideSaverApp : public CWinApp {
 public:
  CSlideSaverApp() : CWinApp("TalvoSaver") {}
  BOOL InitInstance() override;
  void RunSettingsDialog();
};

CSlideSaverApp theApp;

void CSlideSaverApp::RunSettingsDialog() {
  CSlideSetupDlg dlg;
  dlg.DoModal();
}

BOOL CSlideSaverApp::InitInstance() {
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES};
  ::InitCommonControlsEx(&controls);
  HWND hHost = nullptr;
  switch (ScreenSaverCommandLine(__argc - 1, __argv + 1, &hHost)) {
    case kSaverSettings:
      RunSettingsDialog();
      return FALSE;
    case kSaverPreview: {
      if (!::IsWindow(hHost)) return FALSE;
      RECT rect;
      ::GetClientRect(hHost, &rect);
      CSlideWnd* pWnd = new CSlideWnd;
      if (!pWnd->CreateSlideWindow(0, WS_CHILD | WS_VISIBLE, rect, CWnd::FromHandle(hHost))) {
        delete pWnd;
        return FALSE;
      }
      m_pMainWnd = pWnd;
      return TRUE;
    }
    case kSaverFullScreen: {
      CSlideFullScreenWnd* pWnd = new CSlideFullScreenWnd;
      if (!pWnd->CreateFullScreen()) {
        delete pWnd;
        return FALSE;
      }
      m_pMainWnd = pWnd;
      return TRUE;
    }
    default:
      return FALSE;
  }
}
