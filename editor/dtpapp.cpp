#include "dtpapp.h"

CDtpApp::CDtpApp() = default;

BOOL CDtpApp::InitInstance() {
  if (ActivateRunningCopy()) return FALSE;  // the command line is not passed on
  SetDialogBkColor(RGB(192, 192, 192), RGB(0, 0, 0));
  if (!AfxOleInit()) {
    AfxMessageBox(IDP_OLE_INIT_FAILED);
    return FALSE;
  }
  LoadStdProfileSettings(4);
  char module[MAX_PATH] = "";
  GetModuleFileNameA(m_hInstance, module, MAX_PATH);
  StartUp(module, ProfileStore{m_pszProfileName, m_pszExeName});
  return OpenMainWindow();
}

BOOL CDtpApp::OpenMainWindow() {
  // The document template with the main frame and the editing view, and the
  // command line, come with the editor's frame.
  return m_pMainWnd != nullptr;
}

int CDtpApp::ExitInstance() {
  ShutDown();
  return CWinApp::ExitInstance();
}
