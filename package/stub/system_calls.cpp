/*
 * Looks for an already loaded module first, so repeated calls add no reference.
 */
#include "system_calls.h"

namespace viewer {

HMODULE SystemLibrary(const char* library) {
  HMODULE module = GetModuleHandleA(library);
  if (!module) module = LoadLibraryA(library);
  if (!module) ExitProcess(1);
  return module;
}

}  // namespace viewer
