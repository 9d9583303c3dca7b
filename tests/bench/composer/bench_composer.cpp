// The composer rows: a photo taken by the composer, timed from the moment it is
// handed over to the first paint of the card that shows it (a shown window
// whose every visible window, children included, has no update region left).
// Prints "<milliseconds> <peak working set in MB>" for one run.
//
//   bench_composer.exe start <Glenvo.exe> [photo]   start with the photo (or none)
//   bench_composer.exe import <Glenvo.exe> <photo>  a second start hands the photo
//                                                   to the running copy
//   bench_composer.exe list <Glenvo.exe> <name>     the photo chosen in the desk's
//                                                   photo list
// The composer is ended after each run. The photo folder of the program's copy
// is the one its settings name (Photos beside it); an import leaves its photo
// file there, which the caller removes.
#include <windows.h>
#include <psapi.h>

#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "../benchkit.h"

using benchkit::Now;
using benchkit::Painted;

namespace {

constexpr UINT kListId = 903;             // the desk's list box
constexpr POINT kPhotosButton = {55, 70};  // the desk's third button: the photo list

[[noreturn]] void Fail(const std::string& what) {
  fprintf(stderr, "bench_composer: %s\n", what.c_str());
  exit(1);
}

class Composer {
 public:
  Composer(const std::string& exe, const std::string& argument) {
    std::string line = '"' + exe + '"';
    if (!argument.empty()) line += " \"" + argument + '"';
    std::string folder = exe.substr(0, exe.find_last_of("\\/"));
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &startup, &info_))
      Fail("cannot start " + line);
  }
  ~Composer() {
    TerminateProcess(info_.hProcess, 0);
    WaitForSingleObject(info_.hProcess, INFINITE);
    CloseHandle(info_.hThread);
    CloseHandle(info_.hProcess);
  }
  DWORD id() const { return info_.dwProcessId; }
  HANDLE process() const { return info_.hProcess; }
  // Waits (two minutes at most) until the composer has painted everything it shows.
  void WaitForPaint(double since) const {
    while (!Painted(info_.dwProcessId)) {
      if (Now() - since > 120000) Fail("no painted window");
      if (WaitForSingleObject(info_.hProcess, 1) == WAIT_OBJECT_0) Fail("the composer ended");
    }
  }
  HWND MainWindow() const {
    HWND window = FindWindowA("IMC_GLENVO10", nullptr);
    if (!window) Fail("no main window");
    return window;
  }
  double PeakMegabytes() const {
    PROCESS_MEMORY_COUNTERS counters{};
    if (!GetProcessMemoryInfo(info_.hProcess, &counters, sizeof counters)) return 0;
    return static_cast<double>(counters.PeakWorkingSetSize) / (1024.0 * 1024.0);
  }

 private:
  PROCESS_INFORMATION info_ = {};
};

std::string Folder(const std::string& path) { return path.substr(0, path.find_last_of("\\/")); }

// Names of the photo files ("~S...") in the program copy's photo folder.
std::vector<std::string> PhotoFiles(const std::string& exe) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA found;
  HANDLE walk = FindFirstFileA((Folder(exe) + "\\Photos\\~S*").c_str(), &found);
  if (walk == INVALID_HANDLE_VALUE) return names;
  do names.push_back(found.cFileName);
  while (FindNextFileA(walk, &found));
  FindClose(walk);
  return names;
}

void Report(double ms, double megabytes) { printf("%.3f %.1f\n", ms, megabytes); }

void Start(const std::string& exe, const std::string& photo) {
  double start = Now();
  Composer composer(exe, photo);
  composer.WaitForPaint(start);
  Report(Now() - start, composer.PeakMegabytes());
}

// A second start with the photo hands it to the running copy, which imports it
// and paints the card with it. The composer writes the photo's file of its own
// once that card is painted and nothing else waits, so the file's first
// appearance (the temporary name it is written under counts) follows the
// import, and the paint of the card that shows the photo is waited for from
// there.
void Import(const std::string& exe, const std::string& photo) {
  Composer first(exe, "");
  first.WaitForPaint(Now());
  const size_t before = PhotoFiles(exe).size();
  double start = Now();
  {
    Composer second(exe, photo);
    WaitForSingleObject(second.process(), 60000);
  }
  while (PhotoFiles(exe).size() == before) {
    if (Now() - start > 120000) Fail("no photo file was made");
    Sleep(1);
  }
  first.WaitForPaint(start);
  Report(Now() - start, first.PeakMegabytes());
}

// The desk's photo list is opened (its thumbnails are made then), the photo's
// entry is chosen as a click chooses it, and the card is painted with it.
void List(const std::string& exe, const std::string& name) {
  Composer composer(exe, "");
  composer.WaitForPaint(Now());
  HWND desk = FindWindowExA(composer.MainWindow(), nullptr, "IMC_GELNVODESK10", nullptr);
  if (!desk) Fail("no desk panel");
  SendMessageA(desk, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(kPhotosButton.x, kPhotosButton.y));
  SendMessageA(desk, WM_LBUTTONUP, 0, MAKELPARAM(kPhotosButton.x, kPhotosButton.y));
  HWND list = GetDlgItem(desk, kListId);
  if (!list) Fail("no photo list");
  composer.WaitForPaint(Now());
  LRESULT entry = SendMessageA(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name.c_str()));
  if (entry == LB_ERR) Fail("no entry " + name + " in the photo list");
  double start = Now();
  SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(entry), 0);
  SendMessageA(desk, WM_COMMAND, MAKEWPARAM(kListId, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
  composer.WaitForPaint(start);
  Report(Now() - start, composer.PeakMegabytes());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) Fail("usage: bench_composer.exe start|import|list <Glenvo.exe> [photo]");
  const std::string mode = argv[1], exe = argv[2], photo = argc > 3 ? argv[3] : "";
  if (mode == "start") {
    Start(exe, photo);
  } else if (mode == "import" && !photo.empty()) {
    Import(exe, photo);
  } else if (mode == "list" && !photo.empty()) {
    List(exe, photo);
  } else {
    Fail("unknown mode " + mode);
  }
  return 0;
}
