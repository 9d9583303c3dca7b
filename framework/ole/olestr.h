// Texts the way OLE's calls take them: wide, in the program's code page.
#pragma once
#include <windows.h>

#include <string>

// `lpsz` (ANSI) as a wide text without its terminating NUL; empty for NULL.
inline std::wstring AfxWideOf(LPCSTR lpsz) {
  if (lpsz == nullptr) return std::wstring();
  int nLen = ::MultiByteToWideChar(CP_ACP, 0, lpsz, -1, nullptr, 0);
  std::wstring str(nLen > 0 ? nLen : 1, L'\0');
  ::MultiByteToWideChar(CP_ACP, 0, lpsz, -1, &str[0], nLen);
  str.resize(nLen > 0 ? nLen - 1 : 0);
  return str;
}
