#include <windows.h>

#include "suite/placeholder_window.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
  return suite::RunPlaceholderWindow(instance, "Pandor32", "Pandor32", show);
}
