// What scripts/run needs done in its rig as a user would do it, and what its own
// test asks of the editor it runs:
//
//   run_driver shot <window class> <program> [arguments...]
//       starts the program, takes what its first dialogs offer (OK: the gallery's
//       first layout, the sheet's defaults) and returns once its main window is
//       up, with no dialog left, painted and still; the screen is then ready to
//       be captured.
//   run_driver print <window class>
//       in the program already running with that main window: waits for the same
//       first screen, prints the document with File Print on the default printer,
//       and closes the program without saving.
//
// It says what it waited for in vain and ends with 1 then.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "screenshot.h"
#include "testkit.h"

namespace {

const WPARAM kFilePrint = 0xE107;  // the framework's File Print command

// The whole screen's pixels, as they are now.
shot::Shot ScreenPixels() {
  const RECT screen = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  return shot::CaptureScreen(screen);
}

bool HasDialog(DWORD pid) {
  for (HWND hwnd : testkit::TopLevelWindows(pid, true))
    if (testkit::WindowClass(hwnd) == "#32770") return true;
  return false;
}

bool Say(const ::testing::AssertionResult& result) {
  if (!result) std::fprintf(stderr, "run_driver: %s\n", result.message());
  return static_cast<bool>(result);
}

// The main window of `pid` once it is up, no dialog of the program is left, its
// thread answers, and the screen has stayed the same for a second and more; the
// start-up dialogs are answered by `watcher` meanwhile.
HWND WaitForFirstScreen(DWORD pid, const char* windowClass) {
  HWND window = nullptr;
  shot::Shot last;
  DWORD stillSince = 0;
  auto settled = [&] {
    window = nullptr;
    for (HWND hwnd : testkit::TopLevelWindows(pid, true))
      if (testkit::WindowClass(hwnd) == windowClass) window = hwnd;
    DWORD_PTR ignored = 0;
    if (!window || HasDialog(pid) || !IsWindowEnabled(window) ||
        !SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &ignored)) {
      last = shot::Shot();
      return false;
    }
    shot::Shot now = ScreenPixels();
    if (!(now == last)) {
      last = std::move(now);
      stillSince = GetTickCount();
      return false;
    }
    return GetTickCount() - stillSince >= 1500;
  };
  return Say(testkit::WaitFor(settled, 120000, std::string("the first screen of ") + windowClass)) ? window
                                                                                                 : nullptr;
}

// What was answered for the user, for the run's output.
void SayAnswered(const testkit::DialogWatcher& watcher) {
  for (const testkit::SeenDialog& dialog : watcher.Seen()) {
    std::string title = dialog.title.empty() ? "a dialog without a title" : "\"" + dialog.title + "\"";
    if (dialog.pressed == 0) {
      std::fprintf(stderr, "run_driver: let %s go by itself\n", title.c_str());
      continue;
    }
    std::string button = dialog.pressed == IDOK ? "OK" : dialog.pressed == IDNO ? "No" : std::to_string(dialog.pressed);
    for (const auto& candidate : dialog.buttons)
      if (candidate.first == dialog.pressed) button = candidate.second;
    std::fprintf(stderr, "run_driver: answered %s with %s\n", title.c_str(), button.c_str());
  }
}

// Takes what the dialogs offer: OK, which is also what the editor's gallery and
// sheets have (drawn buttons, which the watcher does not list); a question about
// unsaved changes is answered No. A box whose only button is Cancel tells of work
// under way (the print job's progress) and goes by itself when the work is done:
// it is left alone, as a user leaves it, for its Cancel would end the work.
int TakeWhatIsOffered(const testkit::SeenDialog& dialog) {
  if (dialog.buttons.size() == 1 && dialog.buttons.front().first == IDCANCEL) return 0;
  for (const auto& button : dialog.buttons)
    if (button.first == IDNO) return IDNO;
  return dialog.buttons.empty() ? IDOK : testkit::DefaultAnswer(dialog);
}

int Shot(const char* windowClass, const std::string& exe, const std::vector<std::string>& args) {
  std::string arguments;
  for (const std::string& arg : args) {
    if (!arguments.empty()) arguments += ' ';
    arguments += arg.find(' ') == std::string::npos ? arg : '"' + arg + '"';
  }
  testkit::DialogWatcher watcher(TakeWhatIsOffered);
  testkit::Process program;
  if (!program.Start(exe, arguments)) {
    std::fprintf(stderr, "run_driver: could not start %s (error %lu)\n", exe.c_str(), program.StartError());
    return 1;
  }
  watcher.Watch(program.Pid());
  bool shown = WaitForFirstScreen(program.Pid(), windowClass) != nullptr;
  SayAnswered(watcher);
  // The program stays, for the screen to be captured; the rig ends it.
  program.Detach();
  return shown ? 0 : 1;
}

int Print(const char* windowClass) {
  HWND window = nullptr;
  if (!Say(testkit::WaitFor([&] { return (window = FindWindowA(windowClass, nullptr)) != nullptr; }, 120000,
                            std::string("a window of class ") + windowClass)))
    return 1;
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, pid);
  testkit::DialogWatcher watcher(TakeWhatIsOffered);
  watcher.Watch(pid);
  if (!WaitForFirstScreen(pid, windowClass)) return 1;
  const size_t before = watcher.Seen().size();
  PostMessageA(window, WM_COMMAND, kFilePrint, 0);
  bool printed = Say(testkit::WaitFor(
      [&] {
        for (size_t i = before; i < watcher.Seen().size(); i++)
          if (watcher.Seen()[i].title == "Print" && watcher.Seen()[i].pressed == IDOK) return true;
        return false;
      },
      60000, "the Print dialog"));
  if (printed) printed = WaitForFirstScreen(pid, windowClass) != nullptr;  // the job is handed over
  PostMessageA(window, WM_CLOSE, 0, 0);
  bool ended = Say(testkit::WaitFor([&] { return WaitForSingleObject(process, 0) == WAIT_OBJECT_0; }, 60000,
                                    "the program to end"));
  CloseHandle(process);
  SayAnswered(watcher);
  return printed && ended ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 4 && std::string(argv[1]) == "shot")
    return Shot(argv[2], argv[3], std::vector<std::string>(argv + 4, argv + argc));
  if (argc == 3 && std::string(argv[1]) == "print") return Print(argv[2]);
  std::fprintf(stderr,
               "usage: run_driver shot <window class> <program> [arguments...]\n"
               "       run_driver print <window class>\n");
  return 2;
}
