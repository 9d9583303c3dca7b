/*
 * Gives the tests their shared tools: paths from the environment, file helpers, window lookups,
 * child processes, timed waits, an answerer for dialogs and a lock between test runs. A
 * DialogWatcher runs WatchLoop on a thread of its own, which polls the watched processes for
 * dialogs, describes each one, asks the answer function what to press and records the result; both
 * sides work on one State under its mutex. Finite limits that callers give to the waits go through
 * Ceiling, so one environment variable slows them all down together. WaitFor and WaitForCount pump
 * messages between checks, so windows of the calling thread stay alive meanwhile.
 */
#include "testkit.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>

namespace testkit {

std::string Env(const char* name) {
  char buffer[4096];
  DWORD n = GetEnvironmentVariableA(name, buffer, sizeof buffer);
  // On success n is the length without the terminator; for a buffer too small it is the size
  // needed. A value of up to 4095 characters fits, and a longer one reads like an unset one rather
  // than being cut short.
  if (n == 0 || n >= sizeof buffer) return std::string();
  return std::string(buffer, n);
}

std::string InstallDir() { return Env("SUITE_INSTALL"); }
std::string SourceDir() { return Env("SUITE_SOURCE"); }
std::string BinDir() { return Env("SUITE_BIN"); }

std::string TestOut() {
  std::string out = Env("SUITE_TESTOUT");
  if (out.empty()) {
    char buffer[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, buffer);
    out = buffer;
  }
  return out;
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  char last = folder.back();
  // A folder that already ends in a separator gets no second one: "S:\" and "out" give "S:\out".
  if (last == '\\' || last == '/') return folder + name;
  return folder + "\\" + name;
}

bool FileExists(const std::string& path) {
  DWORD attributes = GetFileAttributesA(path.c_str());
  // A folder of that name does not count as a file.
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// A file that cannot be opened gives an empty string, the same as an empty file;
// MachineLock::Holder relies on getting no error here.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Inside this namespace this name and ReadFile hide the Win32 functions, hence the leading ::
// where the system's own WriteFile is meant.
bool WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

std::string SmallDisk() {
  std::string folder = Env("SUITE_SMALL_DISK");
  // The folder counts only if it holds the marker file "small-disk"; a variable that points
  // anywhere else gives an empty string.
  return !folder.empty() && FileExists(JoinPath(folder, "small-disk")) ? folder : std::string();
}

// Returns the path of the filler file, which the caller must delete to get the space back, or an
// empty string with no filler left behind.
std::string FillDisk(const std::string& folder, DWORD keepFree) {
  std::string path = JoinPath(folder, "filler.bin");
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::string();
  std::vector<char> block(1 << 20, 'f');
  // Ever smaller writes, down to single bytes, until not even one fits.
  for (DWORD size = static_cast<DWORD>(block.size()); size > 0; size /= 2) {
    // Starting with written equal to size lets the loop begin afresh for each size: 1 MiB, then
    // 512 KiB, and so on to 1 byte. A failed or short write ends the round.
    DWORD written = size;
    while (written == size && ::WriteFile(file, block.data(), size, &written, nullptr)) {
    }
  }
  bool filled = true;
  // The room to keep free is made by cutting the end off the full file. A file smaller than
  // keepFree cannot give that much back, which counts as failure.
  if (keepFree > 0) {
    LARGE_INTEGER size = {};
    LARGE_INTEGER end = {};
    filled = GetFileSizeEx(file, &size) && size.QuadPart >= keepFree;
    end.QuadPart = size.QuadPart - keepFree;
    filled = filled && SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file);
  }
  CloseHandle(file);
  if (!filled) {
    DeleteFileA(path.c_str());
    return std::string();
  }
  return path;
}

std::string WindowClass(HWND hwnd) {
  char name[256] = {};
  GetClassNameA(hwnd, name, sizeof name);
  return name;
}

// Reads a window's text without hanging on a thread that does not answer.
std::string WindowText(HWND hwnd) {
  char text[2048] = {};
  DWORD_PTR result = 0;
  // A timeout gives an empty string, just like a window without text, so a caller who needs the
  // difference has to read again, as WatchLoop does.
  if (!SendMessageTimeoutA(hwnd, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text),
                           SMTO_ABORTIFHUNG, 1000, &result))
    return std::string();
  text[sizeof text - 1] = 0;
  return text;
}

namespace {

struct EnumTopLevel {
  DWORD pid;
  bool visibleOnly;
  std::vector<HWND> found;
};

BOOL CALLBACK CollectTopLevel(HWND hwnd, LPARAM param) {
  auto* search = reinterpret_cast<EnumTopLevel*>(param);
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  if (pid == search->pid && (!search->visibleOnly || IsWindowVisible(hwnd)))
    search->found.push_back(hwnd);
  return TRUE;
}

BOOL CALLBACK CollectChildren(HWND hwnd, LPARAM param) {
  reinterpret_cast<std::vector<HWND>*>(param)->push_back(hwnd);
  return TRUE;
}

// The cast to unsigned char matters: tolower is undefined for negative values, which characters
// above 127 have where char is signed.
std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

SeenDialog Describe(HWND dialog, DWORD pid) {
  SeenDialog seen;
  seen.hwnd = dialog;
  seen.pid = pid;
  seen.title = WindowText(dialog);
  std::vector<HWND> children;
  EnumChildWindows(dialog, CollectChildren, reinterpret_cast<LPARAM>(&children));
  for (HWND child : children) {
    // EnumChildWindows also visits the children of children; only the dialog's direct controls are
    // described.
    if (GetParent(child) != dialog) continue;
    std::string cls = Lower(WindowClass(child));
    int id = GetDlgCtrlID(child);
    if (cls == "static") {
      std::string text = WindowText(child);
      if (text.empty()) continue;
      seen.statics.push_back(text);
      // A static with this id is taken as the message itself, wherever it stands among the others;
      // without one, the first static that has text serves.
      if (id == 0xFFFF) seen.text = text;
    } else if (cls == "button") {
      // The low four bits hold the button's type. Check boxes, radio buttons, group boxes and
      // owner-drawn buttons are left out, so a dialog with only drawn buttons is reported with an
      // empty button list.
      LONG style = GetWindowLongA(child, GWL_STYLE) & 0x0F;
      if (style == BS_PUSHBUTTON || style == BS_DEFPUSHBUTTON)
        seen.buttons.emplace_back(id, WindowText(child));
    }
  }
  if (seen.text.empty() && !seen.statics.empty()) seen.text = seen.statics.front();
  return seen;
}

}  // namespace

std::vector<HWND> TopLevelWindows(DWORD pid, bool visibleOnly) {
  EnumTopLevel search{pid, visibleOnly, {}};
  EnumWindows(CollectTopLevel, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Picks the first of OK, Cancel and No that the dialog has: OK/Cancel gives OK, Yes/No/Cancel
// gives Cancel, Yes/No gives No. With none of them the first button listed is taken, and with no
// buttons at all Cancel.
int DefaultAnswer(const SeenDialog& dialog) {
  for (int wanted : {IDOK, IDCANCEL, IDNO}) {
    for (const auto& button : dialog.buttons)
      if (button.first == wanted) return wanted;
  }
  if (!dialog.buttons.empty()) return dialog.buttons.front().first;
  return IDCANCEL;
}

// ---------------------------------------------------------------------------
// DialogWatcher

struct DialogWatcher::State {
  // Guards the members below except stop, which is atomic because the loop reads it without the
  // lock.
  mutable std::mutex lock;
  std::set<DWORD> pids;
  DialogAnswer answer;
  std::vector<SeenDialog> seen;
  std::set<HWND> handled;
  std::atomic<bool> stop{false};
};

namespace {

DWORD WINAPI WatchLoop(LPVOID param) {
  // The thread takes its own share of the state and frees the heap copy that carried it over. The
  // state thus stays valid even if the watcher is destroyed before the loop has ended.
  auto state = *reinterpret_cast<std::shared_ptr<DialogWatcher::State>*>(param);
  delete reinterpret_cast<std::shared_ptr<DialogWatcher::State>*>(param);
  while (!state->stop) {
    std::set<DWORD> pids;
    {
      std::lock_guard<std::mutex> guard(state->lock);
      // Works on a copy, so that the lock is not held during the slow window calls below and Watch
      // or Seen need not wait for them.
      pids = state->pids;
      // Forget windows that are gone, so a reused handle is seen again.
      for (auto it = state->handled.begin(); it != state->handled.end();)
        it = IsWindow(*it) ? std::next(it) : state->handled.erase(it);
    }
    for (DWORD pid : pids) {
      for (HWND hwnd : TopLevelWindows(pid, true)) {
        if (WindowClass(hwnd) != "#32770") continue;
        {
          std::lock_guard<std::mutex> guard(state->lock);
          if (state->handled.count(hwnd)) continue;
        }
        // Let the dialog finish its initialisation before it is read: once its
        // thread answers a message, WM_INITDIALOG is behind it.
        DWORD_PTR ignored = 0;
        SendMessageTimeoutA(hwnd, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, Ceiling(10000), &ignored);
        // The dialog may have closed during the wait, which can be long if its thread is busy.
        if (!IsWindow(hwnd)) continue;
        // A busy machine may show the box before its texts answer: read again
        // for a little while rather than record an empty box. Some boxes have
        // no title, so an empty one is read again only a few times.
        SeenDialog seen = Describe(hwnd, pid);
        // With no static text it reads again up to ten times, about half a second; with text but
        // no title only four times, about 200 ms.
        for (int retry = 0; retry < 10 && (seen.statics.empty() || (seen.title.empty() && retry < 4)) &&
                            IsWindow(hwnd);
             ++retry) {
          Sleep(50);
          seen = Describe(hwnd, pid);
        }
        // A window that closed before anything of it could be read (a progress
        // box that came and went) is no box anybody saw.
        if (!IsWindow(hwnd) && seen.title.empty() && seen.statics.empty() && seen.buttons.empty()) continue;
        DialogAnswer answer;
        {
          std::lock_guard<std::mutex> guard(state->lock);
          // The function is copied under the lock and called without it, so an answer may take its
          // time or call the watcher's own methods without a deadlock. It runs on the watcher's
          // thread, not the test's.
          answer = state->answer;
        }
        // 0 means press nothing: the dialog is still recorded, once, and left to close by itself.
        seen.pressed = answer ? answer(seen) : 0;
        if (seen.pressed != 0) {
          HWND button = GetDlgItem(hwnd, seen.pressed);
          // Sends what a click on the button would send to the dialog. It is posted, so the loop
          // does not block while the dialog acts on it, perhaps by opening another one.
          PostMessageA(hwnd, WM_COMMAND, MAKEWPARAM(seen.pressed, BN_CLICKED),
                       reinterpret_cast<LPARAM>(button));
        }
        std::lock_guard<std::mutex> guard(state->lock);
        state->handled.insert(hwnd);
        state->seen.push_back(seen);
      }
    }
    Sleep(25);
  }
  return 0;
}

}  // namespace

DialogWatcher::DialogWatcher(DialogAnswer answer) : state_(std::make_shared<State>()) {
  state_->answer = std::move(answer);
  // The test's own process is watched from the start; others are added with Watch.
  state_->pids.insert(GetCurrentProcessId());
  auto* handoff = new std::shared_ptr<State>(state_);
  thread_ = CreateThread(nullptr, 0, WatchLoop, handoff, 0, nullptr);
  // Without a thread nobody else would free the handed-over pointer.
  if (!thread_) delete handoff;
}

DialogWatcher::~DialogWatcher() {
  state_->stop = true;
  if (thread_) {
    // The wait is limited, as the loop may be held up by a dialog that does not answer; it then
    // ends later on its own share of the state.
    WaitForSingleObject(thread_, 5000);
    CloseHandle(thread_);
  }
}

// Takes effect on the loop's next pass; dialogs the process already has open are picked up as
// well.
void DialogWatcher::Watch(DWORD pid) {
  std::lock_guard<std::mutex> guard(state_->lock);
  state_->pids.insert(pid);
}

void DialogWatcher::SetAnswer(DialogAnswer answer) {
  std::lock_guard<std::mutex> guard(state_->lock);
  state_->answer = std::move(answer);
}

std::vector<SeenDialog> DialogWatcher::Seen() const {
  std::lock_guard<std::mutex> guard(state_->lock);
  return state_->seen;
}

bool DialogWatcher::WaitForCount(size_t count, DWORD timeoutMs) const {
  timeoutMs = Ceiling(timeoutMs);
  DWORD start = GetTickCount();
  for (;;) {
    {
      std::lock_guard<std::mutex> guard(state_->lock);
      if (state_->seen.size() >= count) return true;
    }
    if (GetTickCount() - start > timeoutMs) return false;
    PumpMessages(20);
  }
}

// ---------------------------------------------------------------------------
// Process

Process::~Process() {
  // A child still running is ended with its owner, unless Detach has let go of it.
  if (Running()) Kill();
  if (process_) CloseHandle(process_);
}

bool Process::Start(const std::string& exe, const std::string& args, const std::string& cwd) {
  std::string commandLine = "\"" + exe + "\"";
  if (!args.empty()) commandLine += " " + args;
  // CreateProcessA takes the command line as a writable buffer, so it gets a zero-terminated copy.
  std::vector<char> mutableLine(commandLine.begin(), commandLine.end());
  mutableLine.push_back(0);
  std::string folder = cwd;
  // Without a given folder the program starts in its own: "S:\out\app.exe" runs in "S:\out". A
  // bare file name inherits the caller's folder.
  if (folder.empty()) {
    size_t slash = exe.find_last_of("\\/");
    if (slash != std::string::npos) folder = exe.substr(0, slash);
  }
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info = {};
  // A refusal that a missing or broken file explains is final; any other is tried
  // again for a while, as a busy machine has refused starts now and then.
  DWORD start = GetTickCount();
  for (;;) {
    if (CreateProcessA(exe.c_str(), mutableLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                       folder.empty() ? nullptr : folder.c_str(), &startup, &info))
      break;
    startError_ = GetLastError();
    const bool final = startError_ == ERROR_FILE_NOT_FOUND || startError_ == ERROR_PATH_NOT_FOUND ||
                       startError_ == ERROR_BAD_EXE_FORMAT || startError_ == ERROR_ACCESS_DENIED ||
                       startError_ == ERROR_DIRECTORY;
    if (final || GetTickCount() - start > Ceiling(10000)) return false;
    Sleep(250);
  }
  CloseHandle(info.hThread);
  process_ = info.hProcess;
  pid_ = info.dwProcessId;
  return true;
}

HWND Process::WaitForWindow(const char* className, DWORD timeoutMs) const {
  timeoutMs = Ceiling(timeoutMs);
  DWORD start = GetTickCount();
  do {
    for (HWND hwnd : TopLevelWindows(pid_, true)) {
      if (!className || WindowClass(hwnd) == className) return hwnd;
    }
    // Checked after the windows, so a program that has ended cuts the wait short instead of using
    // up the limit.
    if (!Running()) return nullptr;
    Sleep(30);
  } while (GetTickCount() - start < timeoutMs);
  return nullptr;
}

void Process::CloseWindows() const {
  for (HWND hwnd : TopLevelWindows(pid_, false)) PostMessageA(hwnd, WM_CLOSE, 0, 0);
}

bool Process::WaitForExit(DWORD timeoutMs, DWORD* exitCode) {
  if (!process_) return false;
  // INFINITE is passed on untouched, because Ceiling would turn it into a finite limit.
  if (WaitForSingleObject(process_, timeoutMs == INFINITE ? INFINITE : Ceiling(timeoutMs)) != WAIT_OBJECT_0)
    return false;
  if (exitCode) GetExitCodeProcess(process_, exitCode);
  return true;
}

void Process::Kill() {
  if (process_) {
    TerminateProcess(process_, 99);
    // TerminateProcess returns before the process is gone, so this waits for the actual end.
    WaitForSingleObject(process_, 5000);
  }
}

void Process::Detach() {
  if (process_) CloseHandle(process_);
  // With no handle Running is false, so the destructor leaves the program alone. The pid is kept,
  // and window lookups by it still work.
  process_ = nullptr;
}

bool Process::Running() const {
  return process_ && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT;
}

bool FinishesWithin(DWORD ceilingMs, std::function<void()> work) {
  struct Job {
    std::function<void()> work;
    static DWORD WINAPI Run(void* p) {
      static_cast<Job*>(p)->work();
      return 0;
    }
  };
  // The job lives on the heap because the thread may still be using it when the time is up; it is
  // freed only once the work is known to be done.
  auto* job = new Job{std::move(work)};
  HANDLE thread = CreateThread(nullptr, 0, Job::Run, job, 0, nullptr);
  if (thread == nullptr) {
    delete job;
    return false;
  }
  const bool done = WaitForSingleObject(thread, Ceiling(ceilingMs)) == WAIT_OBJECT_0;
  if (!done) TerminateThread(thread, 1);  // the job is left behind with what it held
  CloseHandle(thread);
  if (done) delete job;
  return done;
}

DWORD Ceiling(DWORD ms) {
  // Read once, at the first call; later changes of the variable have no effect. Values of 1 or
  // less count as 1, so limits are never shortened.
  static const double scale = [] {
    double value = std::atof(Env("SUITE_TIME_SCALE").c_str());
    return value > 1 ? value : 1.0;
  }();
  // Limits from one second up to a minute become a full minute, while shorter ones stay short:
  // with a scale of 2, 5000 gives 120000 but 500 gives 1000, and 0 stays 0 for a single try.
  if (ms >= 1000 && ms < 60000) ms = 60000;
  double scaled = ms * scale;
  // Stays below INFINITE, which the wait functions would take as no limit at all.
  return scaled >= INFINITE ? INFINITE - 1 : static_cast<DWORD>(scaled);
}

::testing::AssertionResult WaitFor(const std::function<bool()>& condition, DWORD limitMs, const std::string& what) {
  DWORD limit = Ceiling(limitMs);
  DWORD start = GetTickCount();
  for (;;) {
    if (condition()) return ::testing::AssertionSuccess();
    // Tested after the condition, so even a limit of 0 checks the condition once.
    if (GetTickCount() - start >= limit)
      return ::testing::AssertionFailure() << "waited " << limit / 1000.0 << " s for " << what << ", in vain";
    PumpMessages(20);
  }
}

::testing::AssertionResult OpenClipboardWhenFree(HWND owner) {
  // After success the caller holds the clipboard and must close it.
  return WaitFor([owner] { return OpenClipboard(owner) != FALSE; }, 30000, "the clipboard to be free");
}

// ---------------------------------------------------------------------------
// MachineLock
//
// A byte range lock on a file in the machine's /tmp: Wine takes the same lock on
// the Linux file, so rigs of other prefixes (other wineservers) see it too. The
// locked byte lies far past the holder's description, which stays readable.

namespace {
const DWORD kLockedByte = 1u << 30;
const char kLockFolder[] = "Z:\\tmp\\suite-locks";
}  // namespace

MachineLock::MachineLock(const std::string& name) : path_(JoinPath(kLockFolder, name + ".lock")) {
  CreateDirectoryA("Z:\\tmp", nullptr);
  CreateDirectoryA(kLockFolder, nullptr);
  // Opening never decides who holds the lock: the file is shared with everybody, and OPEN_ALWAYS
  // keeps the current holder's description in it.
  file_ = CreateFileA(path_.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

MachineLock::~MachineLock() {
  if (file_ == INVALID_HANDLE_VALUE) return;
  if (held_) {
    OVERLAPPED at = {};
    at.Offset = kLockedByte;
    UnlockFileEx(file_, 0, 1, 0, &at);
  }
  CloseHandle(file_);
}

bool MachineLock::Acquire(DWORD limitMs) {
  // A second call takes no second lock, so the single unlock in the destructor is enough.
  if (held_) return true;
  if (file_ == INVALID_HANDLE_VALUE) return false;
  DWORD limit = Ceiling(limitMs);
  DWORD start = GetTickCount();
  for (;;) {
    OVERLAPPED at = {};
    at.Offset = kLockedByte;
    // Fails at once instead of blocking, so that the loop can keep the limit. The lock belongs to
    // the file handle: another MachineLock of the same name is refused even within the same
    // process.
    if (LockFileEx(file_, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) break;
    if (GetTickCount() - start >= limit) return false;
    Sleep(100);
  }
  held_ = true;
  char holder[512];
  wsprintfA(holder, "process %lu of the test writing to %s", GetCurrentProcessId(), TestOut().c_str());
  DWORD written = 0;
  SetFilePointer(file_, 0, nullptr, FILE_BEGIN);
  ::WriteFile(file_, holder, lstrlenA(holder), &written, nullptr);
  // Cuts off what is left of a longer description by an earlier holder; the file pointer stands
  // right behind the text just written.
  SetEndOfFile(file_);
  return true;
}

std::string MachineLock::Holder() const {
  std::string text = ReadFile(path_);
  // The file can be empty while the lock is held, between taking the lock and writing the
  // description.
  return text.empty() ? "another test on this machine" : text;
}

void PumpMessages(DWORD ms) {
  DWORD start = GetTickCount();
  do {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    // Sleeps until new input arrives, but at most 10 ms, so the loop neither spins nor overruns
    // its time by much. Even with ms of 0 the queue is emptied once.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  } while (GetTickCount() - start < ms);
}

}  // namespace testkit
