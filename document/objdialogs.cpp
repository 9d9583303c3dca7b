/*
 * Holds the registered dialog provider, the backdrop gallery's shared choice and the import file
 * types, and turns a dialog's colour index into a colour.
 */
#include "objdialogs.h"

#include "geometry.h"

namespace {
CObjectDialogs* g_pObjectDialogs = nullptr;
}

CString g_strBackdropName;
CString g_strBackdropCategory;
BOOL g_bBackdropShading = FALSE;

const char kImportFilter[] =
    "ALL\0*.bmp;*.jpg;*.tga;*.tif;*.wmf\0BMP - Bitmapfile\0*.bmp\0JPG - JPEG\0*.jpg;*.jff;*.jtf\0"
    "TGA - TGA\0*.tga\0TIF - TIF\0*.tif\0WMF - Metafile\0*.wmf\0";

void SetObjectDialogs(CObjectDialogs* pDialogs) { g_pObjectDialogs = pDialogs; }
CObjectDialogs* GetObjectDialogs() { return g_pObjectDialogs; }

BOOL ColorOfIndex(int nIndex, COLORREF* pColor) {
  // A refused index leaves the caller's colour untouched.
  if (nIndex < 0 || nIndex > kCustomColorSlot) return FALSE;
  *pColor = StandardColors[nIndex];
  return TRUE;
}
