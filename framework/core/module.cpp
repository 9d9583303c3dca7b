// The module's own state. Every module links its own copy of the framework, so
// __ImageBase names the program or the library this copy was linked into.
#include "core/fwmodule.h"

extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace {

// Constant-initialized, so that an application object built by a static
// constructor in any file finds the state ready; the instance is filled on first use.
AFX_MODULE_STATE g_moduleState = {nullptr, nullptr, nullptr, nullptr, FALSE, nullptr, 0};
AFX_MODULE_STATE* g_pCurrentState = nullptr;  // NULL: the module's own

}  // namespace

AFX_MODULE_STATE* AfxGetStaticModuleState() {
  if (g_moduleState.m_hCurrentInstanceHandle == nullptr)
    g_moduleState.m_hCurrentInstanceHandle = reinterpret_cast<HINSTANCE>(&__ImageBase);
  return &g_moduleState;
}

AFX_MODULE_STATE* AfxGetModuleState() {
  return g_pCurrentState != nullptr ? g_pCurrentState : AfxGetStaticModuleState();
}

AFX_MAINTAIN_STATE::AFX_MAINTAIN_STATE(AFX_MODULE_STATE* pNewState)
    : m_pPrevModuleState(g_pCurrentState) {
  g_pCurrentState = pNewState;
}

AFX_MAINTAIN_STATE::~AFX_MAINTAIN_STATE() { g_pCurrentState = m_pPrevModuleState; }

HINSTANCE AfxGetInstanceHandle() { return AfxGetModuleState()->m_hCurrentInstanceHandle; }

HINSTANCE AfxGetResourceHandle() {
  AFX_MODULE_STATE* pState = AfxGetModuleState();
  return pState->m_hCurrentResourceHandle != nullptr ? pState->m_hCurrentResourceHandle
                                                     : pState->m_hCurrentInstanceHandle;
}

void AfxSetResourceHandle(HINSTANCE hInstResource) {
  AfxGetModuleState()->m_hCurrentResourceHandle = hInstResource;
}

HINSTANCE AfxFindResourceHandle(LPCSTR lpszName, LPCSTR lpszType) {
  HINSTANCE hInst = AfxGetResourceHandle();
  if (::FindResourceA(hInst, lpszName, lpszType) != nullptr) return hInst;
  HINSTANCE hOwn = AfxGetInstanceHandle();
  if (hOwn != hInst && ::FindResourceA(hOwn, lpszName, lpszType) != nullptr) return hOwn;
  return hInst;
}
