// A library on the framework with resources of its own, under the same ids as the
// calling program's.
#include "framework.h"
#include "wnd_shared_dialog.h"

namespace {

class CTestLibApp : public CWinApp {
 public:
  BOOL m_bStarted = FALSE;
  BOOL InitInstance() override {
    char szValue[8];
    if (GetEnvironmentVariableA("FW_TESTLIB_REFUSE", szValue, sizeof szValue) != 0) return FALSE;
    m_bStarted = TRUE;
    return TRUE;
  }
};

CTestLibApp theLibApp;

}  // namespace

extern "C" __declspec(dllexport) BOOL TestLibStarted() { return theLibApp.m_bStarted; }

extern "C" __declspec(dllexport) HINSTANCE TestLibResourceHandle() { return AfxGetResourceHandle(); }

// The way a library's export shows its dialog while the caller's module is the
// current resource module of its own framework copy.
extern "C" __declspec(dllexport) int TestLibShowDialog() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  HINSTANCE hCaller = AfxGetResourceHandle();
  AfxSetResourceHandle(AfxGetInstanceHandle());
  CSharedDialog dlg;
  int nResult = (int)dlg.DoModal();
  AfxSetResourceHandle(hCaller);
  return nResult;
}

extern "C" __declspec(dllexport) int TestLibMessageBox() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  return AfxMessageBox(IDS_SHARED);
}
