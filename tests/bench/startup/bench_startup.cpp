// The start-up rows: starts a program and times it until its first paint, that
// is until it shows a top-level window whose every visible window (children
// included) has been painted (no update region left). With --dialog the clock
// runs on until the program shows a dialog box, every visible window of it is
// painted and the dialog answers a message sent to it (the program waits in
// the dialog's message loop for the user). The program is then ended. Prints
// the time in milliseconds.
//
//   bench_startup.exe [--dialog] <program> [arguments...]
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "../bench_clock.h"

namespace {

struct Search {
  DWORD process;
  std::vector<HWND> windows;
  HWND dialog;
};

BOOL CALLBACK CollectTopLevel(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<Search*>(data);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner != search->process || !IsWindowVisible(window)) return TRUE;
  search->windows.push_back(window);
  char name[16] = "";
  GetClassNameA(window, name, sizeof name);
  if (strcmp(name, "#32770") == 0) search->dialog = window;
  return TRUE;
}

BOOL CALLBACK CheckChild(HWND child, LPARAM data) {
  if (IsWindowVisible(child) && GetUpdateRect(child, nullptr, FALSE)) {
    *reinterpret_cast<bool*>(data) = false;
    return FALSE;
  }
  return TRUE;
}

// Every visible window of the process painted (with --dialog: one of them a
// dialog box, which then answers a message).
bool Painted(DWORD process, bool dialog) {
  Search search{process, {}, nullptr};
  EnumWindows(CollectTopLevel, reinterpret_cast<LPARAM>(&search));
  if (search.windows.empty() || (dialog && search.dialog == nullptr)) return false;
  for (HWND window : search.windows) {
    if (GetUpdateRect(window, nullptr, FALSE)) return false;
    bool painted = true;
    EnumChildWindows(window, CheckChild, reinterpret_cast<LPARAM>(&painted));
    if (!painted) return false;
  }
  DWORD_PTR result = 0;
  return !dialog || SendMessageTimeoutA(search.dialog, WM_NULL, 0, 0, SMTO_NORMAL, 60000, &result) != 0;
}

}  // namespace

int main(int argc, char** argv) {
  bool dialog = argc > 1 && strcmp(argv[1], "--dialog") == 0;
  int first = dialog ? 2 : 1;
  if (argc <= first) {
    fprintf(stderr, "usage: bench_startup.exe [--dialog] <program> [arguments...]\n");
    return 2;
  }
  std::string line;
  for (int i = first; i < argc; ++i) {
    if (i > first) line += ' ';
    line += '"' + std::string(argv[i]) + '"';
  }
  std::string program = argv[first];
  std::string folder = program.substr(0, program.find_last_of("\\/"));
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  double start = Now();
  if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &startup,
                      &process)) {
    fprintf(stderr, "bench_startup: cannot start %s\n", line.c_str());
    return 1;
  }
  double ms = -1;
  while (Now() - start < 120000) {
    if (Painted(process.dwProcessId, dialog)) {
      ms = Now() - start;
      break;
    }
    if (WaitForSingleObject(process.hProcess, 1) == WAIT_OBJECT_0) break;
  }
  TerminateProcess(process.hProcess, 0);
  WaitForSingleObject(process.hProcess, INFINITE);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  if (ms < 0) {
    fprintf(stderr, "bench_startup: %s showed no painted window\n", line.c_str());
    return 1;
  }
  printf("%.3f\n", ms);
  return 0;
}
