/*
 * Stores the folder of the module while it loads, for code that reads it later.
 */
#include <windows.h>

#include <cstring>

#include "builder_state.h"

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(instance, path, MAX_PATH);
    // A length of MAX_PATH means a cut-off path.
    if (length == 0 || length >= MAX_PATH) return FALSE;
    char* slash = std::strrchr(path, '\\');
    if (slash) slash[1] = 0;
    lstrcpynA(builder::libraryFolder, path, MAX_PATH);
  }
  return TRUE;
}
