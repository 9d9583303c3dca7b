#include <windows.h>

#include "suite/placeholder_window.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
  return suite::RunPlaceholderWindow(instance, "Cardwright32", "cardmain", show);
}
