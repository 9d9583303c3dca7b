/* Started once by scripts/wine-env before any test runs, and alive as long as the rig.
 *
 *   desktop-keeper.exe <ready file>
 *
 * Wine starts its desktop process and the services behind it for the first
 * program that needs them, with that program's standard handles, and ends them
 * when the last program has gone. Without a keeper every test that runs alone
 * pays for the start (seconds, more on a busy machine), and the desktop it started
 * holds the test's output pipe open after the test has ended. This program makes
 * the desktop come up now, asks the RPC service for the running object table so
 * that it is started too, writes the ready file and then stays, owning no window. */
#include <windows.h>
#include <objbase.h>
#include <stdio.h>

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: desktop-keeper <ready file>\n");
    return 2;
  }
  /* The desktop window belongs to Wine's desktop process: asking for its DC
   * waits until that process is up. */
  HDC screen = GetDC(NULL);
  int width = screen ? GetDeviceCaps(screen, HORZRES) : 0;
  if (screen) ReleaseDC(NULL, screen);

  HRESULT rot = E_FAIL;
  if (SUCCEEDED(CoInitialize(NULL))) {
    IRunningObjectTable* table = NULL;
    rot = GetRunningObjectTable(0, &table);
    if (SUCCEEDED(rot)) table->lpVtbl->Release(table);
    CoUninitialize();
  }

  /* Written whole under another name first, so a reader never sees half of it. */
  char partial[MAX_PATH + 8];
  snprintf(partial, sizeof partial, "%s.part", argv[1]);
  FILE* ready = fopen(partial, "w");
  if (!ready) return 1;
  fprintf(ready, "desktop %s, screen width %d, running object table 0x%08lx\n",
          width > 0 ? "up" : "missing", width, (unsigned long)rot);
  fclose(ready);
  if (!MoveFileExA(partial, argv[1], MOVEFILE_REPLACE_EXISTING)) return 1;

  MSG msg;
  while (GetMessageA(&msg, NULL, 0, 0) > 0) DispatchMessageA(&msg);
  return 0;
}
