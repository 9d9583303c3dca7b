// The module resources are loaded from.
#include "fwcore.h"

namespace {
HINSTANCE g_hInstResource = nullptr;  // NULL: the program's own module
}  // namespace

HINSTANCE AfxGetResourceHandle() {
  return g_hInstResource != nullptr ? g_hInstResource : GetModuleHandleA(nullptr);
}

void AfxSetResourceHandle(HINSTANCE hInstResource) { g_hInstResource = hInstResource; }
