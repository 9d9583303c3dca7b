// Texts of the library's result codes, from the string table that imaging.rc
// puts into the module this library is linked into.
#include "imaging.h"

UINT ImagingErrorStringId(int code) {
  if (code <= -1 && code >= -19) return UINT(33099 - code);
  if (code <= -21 && code >= -29) return UINT(33098 - code);
  if (code <= -79 && code >= -90) return UINT(33055 - code);
  switch (code) {
    case -65: return 33128;
    case -70: return 33129;
    case -71:
    case -72: return 33130;
    case -73: return 33131;
    case -74:
    case -75:
    case -76:
    case -77: return 33132;
    case -78: return 33133;
  }
  return 33146;
}

std::string LoadImagingErrorText(int code) {
  HMODULE module = nullptr;
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCSTR>(&LoadImagingErrorText), &module);
  char text[256];
  int length = LoadStringA(module, ImagingErrorStringId(code), text, sizeof text);
  return std::string(text, length > 0 ? size_t(length) : 0);
}
