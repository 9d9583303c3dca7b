// The state each module (the program, or a library built on the framework) keeps
// for itself: its instance, the module resources are loaded from and its
// application object. The framework is linked into every module, so each has
// its own copy; a library's dialogs and strings therefore come from the library
// while its code runs, and the calling program's state is untouched.
#pragma once

#include "core/fwdefs.h"

class CWinApp;

struct AFX_MODULE_STATE {
  CWinApp* m_pCurrentWinApp;          // the module's application object, NULL until built
  HINSTANCE m_hCurrentInstanceHandle; // the module itself
  HINSTANCE m_hCurrentResourceHandle; // NULL: the module itself
  LPCSTR m_lpszCurrentAppName;
  BOOL m_bDLL;                        // the module is a library
  HBRUSH m_hDlgBkBrush;               // SetDialogBkColor: NULL keeps the system colours
  COLORREF m_crDlgTextClr;
};

// The state in effect now; the module's own unless AFX_MANAGE_STATE switched it.
AFX_MODULE_STATE* AfxGetModuleState();
// The module's own state.
AFX_MODULE_STATE* AfxGetStaticModuleState();

// Makes a state current for a scope and restores the previous one after it.
struct AFX_MAINTAIN_STATE {
  explicit AFX_MAINTAIN_STATE(AFX_MODULE_STATE* pNewState);
  ~AFX_MAINTAIN_STATE();
  AFX_MAINTAIN_STATE(const AFX_MAINTAIN_STATE&) = delete;
  AFX_MAINTAIN_STATE& operator=(const AFX_MAINTAIN_STATE&) = delete;

 private:
  AFX_MODULE_STATE* m_pPrevModuleState;
};
#define AFX_MANAGE_STATE(p) AFX_MAINTAIN_STATE fwManageState_(p)

// The module's own instance handle.
HINSTANCE AfxGetInstanceHandle();
// The module resources are loaded from: strings now, dialogs, menus and bitmaps
// of the window side; the module itself unless set (NULL sets it back).
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE hInstResource);
// The module a resource of that name and type lies in: the resource module first,
// then the module itself, so a library finds the framework's standard resources
// it carries even while a caller's module is current.
HINSTANCE AfxFindResourceHandle(LPCSTR lpszName, LPCSTR lpszType);
