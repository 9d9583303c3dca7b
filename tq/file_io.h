// Whole reads, writes and seeks on a file handle for the BMP writers; each answers
// false when the system moved fewer bytes than asked for.
#pragma once
#include <windows.h>

namespace tqfile {

inline bool SeekTo(HANDLE file, unsigned long long position) {
  LARGE_INTEGER distance;
  distance.QuadPart = static_cast<LONGLONG>(position);
  return SetFilePointerEx(file, distance, nullptr, FILE_BEGIN) != 0;
}

inline bool Write(HANDLE file, const void* data, DWORD count) {
  DWORD written = 0;
  return WriteFile(file, data, count, &written, nullptr) && written == count;
}

inline bool Read(HANDLE file, void* data, DWORD count) {
  DWORD read = 0;
  return ReadFile(file, data, count, &read, nullptr) && read == count;
}

// A file made empty for writing and reading back; INVALID_HANDLE_VALUE when it cannot be.
inline HANDLE Create(const char* name) {
  return CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace tqfile
