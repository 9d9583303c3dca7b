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

#include "../benchkit.h"

using benchkit::Now;
using benchkit::Painted;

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
