#include <windows.h>

#include "suite/placeholder_window.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
  return suite::RunPlaceholderWindow(instance, "IMC_QARN40", "Talvowiz", show);
}
