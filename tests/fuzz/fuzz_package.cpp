// Fuzz target for the viewer at the head of every package: each input becomes
// a package (the viewer program named by --arg=<path>, then the input) that
// the viewer's own reading unpacks into a fresh folder, in this process (where
// a fault or a hang is seen as in every target). One case in kProgramEvery is
// also run as the program itself with "/s <folder>", its command included,
// under the debugging interface so that a fault is seen where it happens, in a
// job that ends whatever it started, with its boxes answered. Besides crashes
// and hangs it checks that nothing lands beside the unpack folder and that the
// carried library does not stay.
//
// The first byte of an input chooses how it is laid out: even, the input is
// the entries that follow the marker, an empty command and the real unzip
// library (so a mutation never runs a changed library); odd, the input is all
// that follows the viewer (marker, command and entries with a stand-in
// library), so the command record and the first entry are tried too.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "fuzzkit.h"
#include "package_crafting.h"
#include "package_reader.h"
#include "testkit.h"

namespace {

std::string viewerProgram;
std::string unzipLibrary;
const DWORD kProgramLimitMs = 20000;
// Starting the program costs half a second under Wine, reading in this
// process a few milliseconds: the program's own road (its command line, the
// command it starts) is taken often enough to be tried on every kind of input.
const unsigned kProgramEvery = 50;

std::string ReadWhole(const std::string& path) {
  std::vector<std::string> one = fuzz::ReadSeedFiles(path.substr(0, path.find_last_of('\\')),
                                                     path.substr(path.find_last_of('\\') + 1).c_str());
  return one.empty() ? std::string() : one.front();
}

std::vector<std::string> Seeds() {
  using crafting::Entry;
  using crafting::ZipMember;
  auto member = [](const std::string& name, const std::string& data, bool deflate) {
    ZipMember m;
    m.name = name;
    m.data = data;
    m.deflate = deflate;
    return m;
  };
  const std::string archive = crafting::Zip({member("card0001.htm", "<html>card</html>", true),
                                             member("pictures/", "", false),
                                             member("pictures/photo.dat", std::string(5000, 'p'), true)});
  const std::string small = crafting::Zip({member("note.dat", "a note", false)});
  // The entries after the real library (an even first byte).
  const std::string entriesOnly(1, '\0');
  std::vector<std::string> seeds = {
      entriesOnly + Entry("ZIP00001.zip", archive, 1),
      entriesOnly + Entry("plain.dat", "plain") + Entry("ZIP00002.zip", small, 1),
      entriesOnly + Entry("sub\\", "") + Entry("sub\\x.dat", "x") + Entry("empty.dat", ""),
      entriesOnly + Entry("ZIP00003.zip", archive, 1) + Entry("ZIP00004.zip", small, 1),
      entriesOnly,
  };
  // Marker, command and entries after the viewer (an odd first byte).
  const std::string whole(1, '\1');
  const std::string standIn = "MZ not a library";
  seeds.push_back(whole + crafting::Marker() + crafting::U16(0) + Entry("unpack.dll", standIn) +
                  Entry("ZIP00001.zip", small, 1));
  seeds.push_back(whole + crafting::Marker() + crafting::U16(8) + "note.dat" + Entry("unpack.dll", standIn));
  return seeds;
}

std::string Compose(const std::string& input) {
  if (input.empty()) return viewerProgram;
  if ((static_cast<unsigned char>(input[0]) & 1) == 0)
    return viewerProgram + crafting::Marker() + crafting::U16(0) + crafting::Entry("unpack.dll", unzipLibrary) +
           input.substr(1);
  return viewerProgram + input.substr(1);
}

struct Module {
  uintptr_t base;
  std::string name;
};

std::string NameOf(HANDLE file) {
  char path[MAX_PATH] = "?";
  if (file && GetFinalPathNameByHandleA(file, path, MAX_PATH, 0) == 0) lstrcpyA(path, "?");
  std::string name = path;
  return name.substr(name.find_last_of('\\') + 1);
}

std::string Where(const std::vector<Module>& modules, uintptr_t address) {
  const Module* best = nullptr;
  for (const Module& module : modules)
    if (module.base <= address && (!best || module.base > best->base)) best = &module;
  char text[MAX_PATH + 32];
  if (best)
    std::snprintf(text, sizeof text, "%s+0x%llx", best->name.c_str(),
                  static_cast<unsigned long long>(address - best->base));
  else
    std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(address));
  return text;
}

// A fresh, empty unpack folder.
void EmptyFolder(const std::string& folder) {
  fuzz::DeleteTree(folder);
  CreateDirectoryA(folder.c_str(), nullptr);
}

// What every reading must leave: nothing new beside the unpack folder, and no
// carried library in it.
void CheckFolders(const std::string& work, const std::string& folder, const std::vector<std::string>& before) {
  if (crafting::Listing(work) != before) fuzz::Report("escape", "a file appeared beside the unpack folder");
  if (!crafting::Listing(folder).empty()) fuzz::Count("packages that unpacked something");
  for (const std::string& name : crafting::Listing(folder)) {
    if (name.size() > 4 && _stricmp(name.c_str() + name.size() - 4, ".DLL") == 0 && _strnicmp(name.c_str(), "tmp", 3) == 0)
      fuzz::Report("leftover", "the carried library stayed as " + name);
  }
}

// The viewer's reading, as its program calls it: the unpack folder current.
void ReadPackage(const std::string& package, const std::string& folder) {
  char previous[MAX_PATH] = {};
  GetCurrentDirectoryA(MAX_PATH, previous);
  if (!SetCurrentDirectoryA(folder.c_str())) return;
  std::string command;
  viewer::ExtractPackage(package, folder, false, &command);
  SetCurrentDirectoryA(previous);
  if (!command.empty()) fuzz::Count("packages with a command");
}

void RunProgram(const std::string& work, const std::string& package, const std::string& folder) {
  HANDLE job = CreateJobObjectA(nullptr, nullptr);
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);

  testkit::DialogWatcher watcher;
  std::string line = "\"" + package + "\" /s \"" + folder + "\"";
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, DEBUG_ONLY_THIS_PROCESS | CREATE_SUSPENDED,
                      nullptr, work.c_str(), &startup, &process)) {
    fuzz::Report("start", "the package could not be started");
    CloseHandle(job);
    return;
  }
  AssignProcessToJobObject(job, process.hProcess);
  watcher.Watch(process.dwProcessId);
  ResumeThread(process.hThread);

  std::vector<Module> modules;
  ULONGLONG started = GetTickCount64();
  bool ended = false;
  while (!ended) {
    DEBUG_EVENT event = {};
    if (!WaitForDebugEvent(&event, 200)) {
      if (GetTickCount64() - started > kProgramLimitMs) {
        fuzz::Report("hang", "the viewer had not ended after " + std::to_string(kProgramLimitMs) + " ms");
        TerminateProcess(process.hProcess, 0xDEAD);
        started = GetTickCount64();  // wait for its end
      }
      continue;
    }
    DWORD answer = DBG_CONTINUE;
    switch (event.dwDebugEventCode) {
      case CREATE_PROCESS_DEBUG_EVENT:
        modules.push_back({reinterpret_cast<uintptr_t>(event.u.CreateProcessInfo.lpBaseOfImage), "Pandor32"});
        if (event.u.CreateProcessInfo.hFile) CloseHandle(event.u.CreateProcessInfo.hFile);
        break;
      case LOAD_DLL_DEBUG_EVENT:
        modules.push_back({reinterpret_cast<uintptr_t>(event.u.LoadDll.lpBaseOfDll), NameOf(event.u.LoadDll.hFile)});
        if (event.u.LoadDll.hFile) CloseHandle(event.u.LoadDll.hFile);
        break;
      case EXCEPTION_DEBUG_EVENT: {
        const EXCEPTION_RECORD& record = event.u.Exception.ExceptionRecord;
        if (record.ExceptionCode != EXCEPTION_BREAKPOINT) answer = DBG_EXCEPTION_NOT_HANDLED;
        if (!event.u.Exception.dwFirstChance) {
          char text[128];
          std::snprintf(text, sizeof text, "exception 0x%08lx at ", record.ExceptionCode);
          fuzz::Report("crash", text + Where(modules, reinterpret_cast<uintptr_t>(record.ExceptionAddress)));
          TerminateProcess(process.hProcess, record.ExceptionCode);
        }
        break;
      }
      case EXIT_PROCESS_DEBUG_EVENT:
        ended = true;
        fuzz::Count(("exit code " + std::to_string(event.u.ExitProcess.dwExitCode)).c_str());
        break;
      default:
        break;
    }
    ContinueDebugEvent(event.dwProcessId, event.dwThreadId, answer);
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  // Whatever the package's command started ends with the job.
  TerminateJobObject(job, 0);
  CloseHandle(job);
}

void RunCase(const std::string& input, fuzz::Rng& rng) {
  const std::string& work = fuzz::WorkFolder();
  std::string package = work + "\\package.exe";
  std::string folder = work + "\\in";
  EmptyFolder(folder);
  if (!fuzz::WriteInput(package, Compose(input))) return;
  const std::vector<std::string> before = crafting::Listing(work);
  ReadPackage(package, folder);
  CheckFolders(work, folder, before);
  if (!rng.OneIn(kProgramEvery)) return;
  fuzz::Count("packages run as the program");
  EmptyFolder(folder);
  RunProgram(work, package, folder);
  CheckFolders(work, folder, before);
}

}  // namespace

int main() {
  fuzz::Target target;
  target.name = "package";
  target.seeds = [] {
    std::string install = fuzz::Arg();
    viewerProgram = ReadWhole(install + "\\Pandor32.exe");
    unzipLibrary = ReadWhole(install + "\\unpack.dll");
    if (viewerProgram.empty() || unzipLibrary.empty()) {
      fprintf(stderr, "fuzz_package: no Pandor32.exe and unpack.dll in %s\n", install.c_str());
      ExitProcess(2);
    }
    return Seeds();
  };
  target.run = RunCase;
  target.timeoutMs = 3 * kProgramLimitMs;
  target.maxSize = 256 << 10;
  return fuzz::Main(target);
}
