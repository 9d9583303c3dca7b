// The viewer's calls into the window, shell, COM and common dialog libraries,
// bound on first use. Unpacking needs none of them, and loading them at start
// (with the display driver, themes and printing libraries they bring along)
// took most of the viewer's own start-up; they are loaded when a box is shown,
// a folder is chosen or the package's command is run.
#pragma once
#include <windows.h>

namespace viewer {

// The entry `name` of the system library `library`, loaded if need be. A
// system library that cannot be loaded ends the viewer.
FARPROC SystemEntry(const char* library, const char* name);

}  // namespace viewer

// VIEWER_CALL("user32.dll", MessageBoxA)(...) calls MessageBoxA without
// importing it.
#define VIEWER_CALL(library, function) \
  (reinterpret_cast<decltype(&function)>(reinterpret_cast<void*>(::viewer::SystemEntry(library, #function))))
