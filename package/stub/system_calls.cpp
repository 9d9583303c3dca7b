#include "system_calls.h"

namespace viewer {

FARPROC SystemEntry(const char* library, const char* name) {
  HMODULE module = GetModuleHandleA(library);
  if (!module) module = LoadLibraryA(library);
  FARPROC entry = module ? GetProcAddress(module, name) : nullptr;
  if (!entry) ExitProcess(1);
  return entry;
}

}  // namespace viewer
