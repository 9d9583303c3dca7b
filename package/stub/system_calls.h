// The viewer's calls into the window, shell, COM and common dialog libraries,
// bound on first use. Unpacking needs none of them, and loading them at start
// (with the display driver, themes and printing libraries they bring along)
// took most of the viewer's own start-up; they are loaded when a box is shown,
// a folder is chosen or the package's command is run.
#pragma once
#include <windows.h>

#include "suite/win32_kit.h"

namespace viewer {

// The system library `library`, loaded if need be. One that cannot be loaded
// ends the viewer.
HMODULE SystemLibrary(const char* library);

// The entry `name` of the system library `library`, typed as its declared
// prototype. A system library that cannot be loaded, or lacks the entry, ends
// the viewer.
template <typename Entry>
Entry SystemEntry(const char* library, const char* name) {
  Entry entry = suite::GetExport<Entry>(SystemLibrary(library), name);
  if (!entry) ExitProcess(1);
  return entry;
}

}  // namespace viewer

// VIEWER_CALL("user32.dll", MessageBoxA)(...) calls MessageBoxA without
// importing it.
#define VIEWER_CALL(library, function) (::viewer::SystemEntry<decltype(&function)>(library, #function))
