#include "objdialogs.h"

#include "geometry.h"

namespace {
CObjectDialogs* g_pObjectDialogs = nullptr;
}

void SetObjectDialogs(CObjectDialogs* pDialogs) { g_pObjectDialogs = pDialogs; }
CObjectDialogs* GetObjectDialogs() { return g_pObjectDialogs; }

BOOL ColorOfIndex(int nIndex, COLORREF* pColor) {
  if (nIndex < 0 || nIndex > kCustomColorSlot) return FALSE;
  *pColor = StandardColors[nIndex];
  return TRUE;
}
