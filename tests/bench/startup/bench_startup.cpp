// The start-up rows: starts a program and times it until its first paint, that
// is until it shows a top-level window whose every visible window (children
// included) has been painted (no update region left). The program is then
// ended. Prints the time in milliseconds.
//
//   bench_startup.exe <program> [arguments...]
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "../benchkit.h"

using benchkit::Now;
using benchkit::Painted;

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: bench_startup.exe <program> [arguments...]\n");
    return 2;
  }
  std::string line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line += ' ';
    line += '"' + std::string(argv[i]) + '"';
  }
  std::string program = argv[1];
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
    if (Painted(process.dwProcessId)) {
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
