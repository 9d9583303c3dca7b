// Keeps Wine's desktop process alive while the benchmarks run. Without a
// program on the desktop, Wine ends the desktop process once the last window
// closes and starts it again with the next window, which adds several seconds,
// now and then, to whichever run comes next. A hidden window keeps it up.
//
//   hold_desktop.exe <ready file>   writes the file once its window exists
#include <windows.h>

int main(int argc, char** argv) {
  HWND window = CreateWindowA("STATIC", "bench", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  if (!window) return 1;
  if (argc > 1) {
    HANDLE ready = CreateFileA(argv[1], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (ready != INVALID_HANDLE_VALUE) CloseHandle(ready);
  }
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) DispatchMessageA(&message);
  return 0;
}
