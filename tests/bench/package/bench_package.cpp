// The Windows side of the package benchmark. Each call does one timed run and
// prints its time in milliseconds on standard output; the run script turns the
// numbers into samples.
//
//   bench_package.exe build <folder of Bindoro32.dll> <settings file>
//       MakeEXE32 on the settings file (a folder package), timed in the process.
//   bench_package.exe unpack <unpack.dll> <archive> <empty folder>
//       UnzDllExec into the folder as the viewer calls it (folders kept, no
//       overwriting), timed in the process.
//   bench_package.exe spawn <program> [arguments...]
//       starts the program and waits for its end; the time from the start to the
//       end (the program's own start included: subtract a "spawn ... noop").
//   bench_package.exe noop
//       does nothing; the start of a trivial program for "spawn".
//   bench_package.exe floor <empty folder> <count>
//       the floor of unpacking <count> members into one folder: CreateFile
//       (CREATE_NEW) and one WriteFile of each member's bytes, the sizes and
//       names of make_inputs.py's flat archive.
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "package/zipblocks.h"
#include "../benchkit.h"

using benchkit::Now;

namespace {

[[noreturn]] void Fail(const std::string& what) {
  fprintf(stderr, "bench_package: %s (error %lu)\n", what.c_str(), GetLastError());
  exit(1);
}

// Member i of the flat archive: its name and size (make_inputs.py uses the same rule).
std::string FlatName(int i) {
  char name[32];
  snprintf(name, sizeof name, "m%05d.dat", i);
  return name;
}
DWORD FlatSize(int i) { return 1024 + static_cast<DWORD>((i * 7919) % 3072); }

int Build(const std::string& folder, const std::string& settings) {
  typedef int(__cdecl * MakeExe32Proc)(LPCSTR, int, int);
  HMODULE builder = LoadLibraryA((folder + "\\Bindoro32.dll").c_str());
  if (!builder) Fail("cannot load Bindoro32.dll");
  auto make = reinterpret_cast<MakeExe32Proc>(reinterpret_cast<void*>(GetProcAddress(builder, "MakeEXE32")));
  if (!make) Fail("no MakeEXE32");
  double start = Now();
  int result = make(settings.c_str(), 0, 1);
  double ms = Now() - start;
  if (result != 1) Fail("MakeEXE32 answered " + std::to_string(result));
  printf("%.3f\n", ms);
  return 0;
}

int WINAPI Progress(LONG) { return 0; }

int Unpack(const std::string& dll, const std::string& archive, const std::string& folder) {
  HMODULE unpack = LoadLibraryA(dll.c_str());
  if (!unpack) Fail("cannot load " + dll);
  auto version = reinterpret_cast<GetUnzDllVersionProc>(
      reinterpret_cast<void*>(GetProcAddress(unpack, "GetUnzDllVersion")));
  auto exec = reinterpret_cast<UnzDllExecProc>(reinterpret_cast<void*>(GetProcAddress(unpack, "UnzDllExec")));
  if (!version || !exec) Fail("unpack.dll exports");
  if (!SetCurrentDirectoryA(folder.c_str())) Fail("cannot enter " + folder);
  UnzipParams block = {};
  block.version = version();
  block.callback = Progress;
  block.keepFolders = 1;
  block.overwrite = 0;
  block.archivePath = archive.c_str();
  block.layoutMark = kBlockLayoutMark;
  double start = Now();
  int result = exec(&block);
  double ms = Now() - start;
  if (result != kPackOk) Fail("UnzDllExec answered " + std::to_string(result));
  printf("%.3f\n", ms);
  return 0;
}

int Spawn(int argc, char** argv) {
  std::string line;
  for (int i = 0; i < argc; ++i) {
    if (i) line += ' ';
    line += '"' + std::string(argv[i]) + '"';
  }
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  double start = Now();
  if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
    Fail("cannot start " + line);
  WaitForSingleObject(process.hProcess, INFINITE);
  double ms = Now() - start;
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  printf("%.3f\n", ms);
  return 0;
}

int Floor(const std::string& folder, int count) {
  std::vector<char> bytes(4096);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>('a' + i % 26);
  double start = Now();
  for (int i = 0; i < count; ++i) {
    std::string path = folder + "\\" + FlatName(i);
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) Fail("cannot create " + path);
    DWORD written = 0;
    if (!WriteFile(file, bytes.data(), FlatSize(i), &written, nullptr) || written != FlatSize(i))
      Fail("cannot write " + path);
    CloseHandle(file);
  }
  double ms = Now() - start;
  printf("%.3f\n", ms);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "build" && argc == 4) return Build(argv[2], argv[3]);
  if (mode == "unpack" && argc == 5) return Unpack(argv[2], argv[3], argv[4]);
  if (mode == "spawn" && argc >= 3) return Spawn(argc - 2, argv + 2);
  if (mode == "noop") return 0;
  if (mode == "floor" && argc == 4) return Floor(argv[2], atoi(argv[3]));
  fprintf(stderr, "usage: bench_package.exe build|unpack|spawn|noop|floor ...\n");
  return 2;
}
