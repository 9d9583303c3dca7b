// The kit every test program shares: where the suite and the test's output lie,
// a watcher that answers message boxes and modal dialogs and records their texts,
// and a handle on a program of the suite started under Wine.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace testkit {

// Environment given by the ctest driver (Windows paths).
std::string Env(const char* name);
std::string InstallDir();  // the installed suite (out/install)
std::string SourceDir();   // the repository
std::string BinDir();      // the build's modules (test doubles among them)
std::string TestOut();     // this test's own, fresh output folder
std::string JoinPath(const std::string& folder, const std::string& name);

bool FileExists(const std::string& path);
std::string ReadFile(const std::string& path);
bool WriteFile(const std::string& path, const std::string& bytes);

// A small file system of the test's own to fill on purpose (suite_use_small_disk),
// or "" where none could be mounted.
std::string SmallDisk();
// Writes a file into `folder` until its disk has no room left, then gives
// `keepFree` bytes back (whole pages of a small disk: 4096 leaves one); the
// file's path (deleting it gives the room back), or "" when nothing could be
// written.
std::string FillDisk(const std::string& folder, DWORD keepFree = 0);

// One dialog box the watcher saw.
struct SeenDialog {
  HWND hwnd = nullptr;
  DWORD pid = 0;
  std::string title;
  std::string text;                 // a message box's text (its static 0xFFFF), else the first static
  std::vector<std::string> statics; // every static text, in child order
  std::vector<std::pair<int, std::string>> buttons;  // id and caption
  int pressed = 0;                  // the button id the watcher pressed
};

// Picks the button to press; 0 leaves the dialog alone (the test handles it).
using DialogAnswer = std::function<int(const SeenDialog&)>;

// The answer a careful user gives when a test does not say: OK, else Cancel,
// else No, else the first button.
int DefaultAnswer(const SeenDialog& dialog);

// Watches for dialog boxes (class #32770) of the current process and of any
// process added with Watch(), records them and presses the chosen button. It runs
// on its own thread, so a modal loop on the test's thread is answered too.
class DialogWatcher {
 public:
  explicit DialogWatcher(DialogAnswer answer = DefaultAnswer);
  ~DialogWatcher();
  DialogWatcher(const DialogWatcher&) = delete;
  DialogWatcher& operator=(const DialogWatcher&) = delete;

  void Watch(DWORD pid);
  void SetAnswer(DialogAnswer answer);
  std::vector<SeenDialog> Seen() const;
  // Waits until at least `count` dialogs were seen; false on time-out (the limit
  // times SUITE_TIME_SCALE, as for every wait below).
  bool WaitForCount(size_t count, DWORD timeoutMs) const;

  struct State;  // shared with the watcher thread

 private:
  std::shared_ptr<State> state_;
  HANDLE thread_ = nullptr;
};

// A program started under Wine (a test process starts it like any Windows program).
class Process {
 public:
  Process() = default;
  ~Process();
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  // Starts `exe` with `args` (appended after the quoted program path) in `cwd`
  // (empty: the program's own folder). A start refused by a busy machine is
  // tried again for a while (not one a missing or broken file explains);
  // StartError() keeps the last refusal's code.
  bool Start(const std::string& exe, const std::string& args = "", const std::string& cwd = "");
  // The first visible top-level window of the process (of `className`, if given).
  HWND WaitForWindow(const char* className, DWORD timeoutMs) const;
  // Posts WM_CLOSE to every top-level window of the process.
  void CloseWindows() const;
  // Waits for the end; false on time-out. `exitCode` gets the code.
  bool WaitForExit(DWORD timeoutMs, DWORD* exitCode = nullptr);
  void Kill();
  // Lets the program run on after this object has gone.
  void Detach();
  DWORD Pid() const { return pid_; }
  HANDLE Handle() const { return process_; }
  bool Running() const;
  DWORD StartError() const { return startError_; }

 private:
  HANDLE process_ = nullptr;
  DWORD pid_ = 0;
  DWORD startError_ = 0;
};

// Top-level windows of a process, visible ones only if `visibleOnly`.
std::vector<HWND> TopLevelWindows(DWORD pid, bool visibleOnly);
std::string WindowClass(HWND hwnd);
std::string WindowText(HWND hwnd);

// Runs the calling thread's message queue for `ms` milliseconds.
void PumpMessages(DWORD ms);

// The time limit the kit's waits use for `ms`. A limit of a second or more is a
// ceiling for something expected to happen, and a busy machine may take many
// times longer than a quiet one: it becomes a minute at least. A shorter limit
// is a probe ("still running after 300 ms?") and stands. Either is then
// multiplied by SUITE_TIME_SCALE (default 1), for machines slower still.
DWORD Ceiling(DWORD ms);

// Runs `work` on a thread of its own; false when it had not returned within
// the ceiling (Ceiling applied). A drawing that has not returned is stopped
// where it was, holding GDI's locks: nothing drawn after it can run.
bool FinishesWithin(DWORD ceilingMs, std::function<void()> work);

// Waits until `condition` holds, trying it every few milliseconds while this
// thread's messages run. A limit is a ceiling, never the expected time: choose it
// generously. Reaching it fails with what was waited for and for how long:
//   EXPECT_TRUE(testkit::WaitFor([&] { return FileExists(path); }, 30000, "the saved file"));
::testing::AssertionResult WaitFor(const std::function<bool()>& condition, DWORD limitMs, const std::string& what);

// Opens the clipboard for `owner` (CloseClipboard after), waiting while another
// window has it open: Wine's own clipboard manager opens it for a moment after
// every change to copy it to the X display.
::testing::AssertionResult OpenClipboardWhenFree(HWND owner = nullptr);

// A lock shared by every rig on the machine (every checkout, every Wine prefix),
// for what only one test at a time can have, such as port 25. Held until the
// object goes or the process ends.
class MachineLock {
 public:
  explicit MachineLock(const std::string& name);
  ~MachineLock();
  MachineLock(const MachineLock&) = delete;
  MachineLock& operator=(const MachineLock&) = delete;

  // Takes the lock, waiting for it up to `limitMs`; false when another test on
  // the machine still holds it (Holder() then says which, when it could be read).
  bool Acquire(DWORD limitMs);
  bool Held() const { return held_; }
  std::string Holder() const;

 private:
  std::string path_;
  HANDLE file_ = INVALID_HANDLE_VALUE;
  bool held_ = false;
};

}  // namespace testkit
