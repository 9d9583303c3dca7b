// The library's application object: loading the library registers the SMTP
// control and its document objects from the library's own folder, and a failed
// registration refuses the load.
#include <ole2.h>

#include "framework.h"
#include "registration.h"
#include "senddlg.h"

class CInternetMailApp : public CWinApp {
 public:
  BOOL InitInstance() override {
    if (!RegisterMailControls()) return FALSE;
    return CWinApp::InitInstance();
  }
};

CInternetMailApp theApp;

// Shows the send dialog with the host's files ("path^path^...") attached; TRUE
// only when the message went out completely.
extern "C" __declspec(dllexport) BOOL InternetMail_SendFiles(const char* files) {
  ReleaseCapture();
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  // The control is a COM object living on this thread.
  HRESULT hrCom = CoInitialize(nullptr);
  HINSTANCE hCaller = AfxGetResourceHandle();
  AfxSetResourceHandle(AfxGetInstanceHandle());
  INT_PTR nResult;
  {
    CSendMailDlg dlg;
    dlg.AddMailFileList(files);
    nResult = dlg.DoModal();
    AfxSetResourceHandle(hCaller);
  }
  if (SUCCEEDED(hrCom)) CoUninitialize();
  return nResult == IDOK;
}
