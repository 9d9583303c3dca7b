// A library built on the framework: its application object starts when the library
// is loaded and ends when it is freed. Taken from the framework when the library
// defines no DllMain of its own.
#include "wnd/fwapp.h"

void AfxInitModuleApp(CWinApp* pApp);

extern "C" BOOL WINAPI DllMain(HINSTANCE hInstance, DWORD dwReason, LPVOID) {
  AFX_MODULE_STATE* pState = AfxGetStaticModuleState();
  if (dwReason == DLL_PROCESS_ATTACH) {
    pState->m_bDLL = TRUE;
    pState->m_hCurrentInstanceHandle = hInstance;
    CWinApp* pApp = pState->m_pCurrentWinApp;
    if (pApp != nullptr) {
      AfxInitModuleApp(pApp);
      // A refused start-up fails the loading of the library.
      if (!pApp->InitInstance()) {
        pApp->ExitInstance();
        return FALSE;
      }
    }
  } else if (dwReason == DLL_PROCESS_DETACH) {
    CWinApp* pApp = pState->m_pCurrentWinApp;
    if (pApp != nullptr) pApp->ExitInstance();
  }
  return TRUE;
}
