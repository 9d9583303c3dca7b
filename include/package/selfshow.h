// The self-showing package as the builder writes it and the viewer stub reads
// it: the viewer program, the 16-byte marker, the command record and the
// entries (data size, flag, name length, name, data), all little-endian.
// Also the one check both the viewer and the unzip library apply to every name
// that comes out of a package or an archive.
#pragma once
#include <windows.h>

#include <cstring>
#include <cwchar>
#include <string>

namespace package {

const DWORD kCopyBlock = 32768;        // copy buffer and marker search window
const DWORD kMarkerSize = 16;
const DWORD kMaxEntryName = 260;       // entry names are 0 to 259 bytes
const DWORD kEntryPlain = 0;
const DWORD kEntryZipArchive = 1;      // unpacked with the unzip library, then deleted

// The marker is never stored as such: a program holding its 16 bytes would be
// taken for a package by the first search that reads it. It is built from this
// text by setting bytes 0, 8 and 15 to 0xFF.
inline void BuildPackageMarker(unsigned char marker[kMarkerSize]) {
  static const char kMarkerText[kMarkerSize] = " Quenlor Viewer";
  std::memcpy(marker, kMarkerText, kMarkerSize);
  // Read through a volatile so the compiler cannot fold the finished marker
  // into the program as one constant.
  volatile unsigned char flagByte = 0xFF;
  marker[0] = flagByte;
  marker[8] = flagByte;
  marker[15] = flagByte;
}

inline bool IsNameSeparator(char c) { return c == '\\' || c == '/'; }

namespace detail {

inline bool IsDeviceName(const std::string& component) {
  // Windows maps these names to devices whatever extension follows them. The
  // comparison is made on the name as Windows sees it, in Unicode, so that the
  // superscript digits of the ANSI code page (COM\u00B9, LPT\u00B3) are caught too.
  std::string base = component.substr(0, component.find('.'));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  if (base.empty() || base.size() > 16) return false;
  wchar_t wide[32];
  int length = MultiByteToWideChar(CP_ACP, 0, base.data(), static_cast<int>(base.size()), wide, 31);
  if (length <= 0) return false;
  // Compared in place: the viewer and the unzip library travel in every
  // package, and a wide string class would bring its whole library code along.
  wide[length] = 0;
  for (int i = 0; i < length; ++i)
    if (wide[i] >= L'a' && wide[i] <= L'z') wide[i] = static_cast<wchar_t>(wide[i] - 32);
  static const wchar_t* const kDevices[] = {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$", L"CLOCK$"};
  for (const wchar_t* device : kDevices)
    if (std::wcscmp(wide, device) == 0) return true;
  if (length == 4 && (std::wcsncmp(wide, L"COM", 3) == 0 || std::wcsncmp(wide, L"LPT", 3) == 0)) {
    wchar_t digit = wide[3];
    if ((digit >= L'0' && digit <= L'9') || digit == 0x00B9 || digit == 0x00B2 || digit == 0x00B3)
      return true;
  }
  return false;
}

inline bool IsPlainComponent(const std::string& component) {
  if (component.empty() || component == "." || component == "..") return false;
  // Windows drops trailing dots and blanks, so "..." or ".. " would climb.
  char last = component.back();
  if (last == '.' || last == ' ') return false;
  for (unsigned char c : component) {
    if (c < 0x20 || std::strchr("<>:\"|?*", c)) return false;
  }
  return !IsDeviceName(component);
}

}  // namespace detail

// True when `name` (a package entry or an archive member, "\" or "/" between
// folders, an optional trailing separator for a folder) stays inside the folder
// it is unpacked into: not rooted, no drive or stream (":"), no "." or ".."
// step, no device name, no wildcard. Lead bytes of the ANSI code page are
// stepped over, so a trail byte that looks like "\" is not taken for one.
inline bool IsPlainRelativeName(const std::string& name) {
  if (name.empty() || name.size() >= MAX_PATH || IsNameSeparator(name[0])) return false;
  std::string component;
  for (size_t i = 0; i < name.size(); ++i) {
    char c = name[i];
    if (IsDBCSLeadByte(static_cast<BYTE>(c)) && i + 1 < name.size()) {
      component += c;
      component += name[++i];
      continue;
    }
    if (IsNameSeparator(c)) {
      if (!detail::IsPlainComponent(component)) return false;
      component.clear();
      continue;
    }
    if (c == 0) return false;
    component += c;
  }
  // A trailing separator marks a folder; otherwise the last part is a name.
  return component.empty() ? true : detail::IsPlainComponent(component);
}

// True when a folder between `base` and the file `relative` names (created or
// not) is a link or junction: writing through it could land outside `base`.
inline bool CrossesLink(const std::string& base, const std::string& relative) {
  std::string path = base;
  for (size_t i = 0; i < relative.size(); ++i) {
    char c = relative[i];
    if (IsDBCSLeadByte(static_cast<BYTE>(c)) && i + 1 < relative.size()) {
      i++;
      continue;
    }
    if (!IsNameSeparator(c)) continue;
    std::string folder = base + "\\" + relative.substr(0, i);
    DWORD attributes = GetFileAttributesA(folder.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
      return true;
  }
  return false;
}

// A name with its separators turned into "\".
inline std::string WindowsName(std::string name) {
  for (size_t i = 0; i < name.size(); ++i) {
    if (IsDBCSLeadByte(static_cast<BYTE>(name[i])) && i + 1 < name.size()) {
      i++;
      continue;
    }
    if (name[i] == '/') name[i] = '\\';
  }
  return name;
}

}  // namespace package
