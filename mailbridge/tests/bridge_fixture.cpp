/*
 * Loads a private copy of the installed bridge into the test process and binds its exports to
 * function pointers, and changes profile, registry and environment settings through objects whose
 * destructors undo them. A test takes an emptied folder, puts its settings in place and then
 * builds a Bridge on that folder, since the library can read settings as it loads. Sends pass the
 * bridge a writable buffer and can hand back what it left there. The window helpers give the
 * sending thread a known foreground window and end mail servers that are still running.
 */
#include "bridge_fixture.h"

#include <fstream>
#include <sstream>

#include "suite/win32_kit.h"
#include "testkit.h"

namespace bridgetest {

namespace {

const char kEudoraKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Eudora.exe";

// Works depth first, because RemoveDirectoryA only takes an empty folder. Results are not checked:
// a missing folder falls through without effect, and a file still in use stays behind together
// with its parent folders.
void RemoveTree(const std::string& folder) {
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(testkit::JoinPath(folder, "*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      std::string name = found.cFileName;
      // Following "." would recurse into the same folder without end, and ".." would climb out of
      // the tree. In a do-while, continue still evaluates the condition, so the search moves on.
      if (name == "." || name == "..") continue;
      std::string path = testkit::JoinPath(folder, name);
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) RemoveTree(path);
      else DeleteFileA(path.c_str());
    } while (FindNextFileA(search, &found));
    // Closed before the folder is removed, as an open search handle keeps the folder in use.
    FindClose(search);
  }
  RemoveDirectoryA(folder.c_str());
}

}  // namespace

std::string CaseFolder(const std::string& name) {
  std::string folder = testkit::JoinPath(testkit::TestOut(), name);
  RemoveTree(folder);
  CreateDirectoryA(folder.c_str(), nullptr);
  return folder;
}

std::string DoublePath(const char* file) {
  return testkit::JoinPath(testkit::JoinPath(testkit::BinDir(), "doubles"), file);
}

// FALSE is bFailIfExists, so an existing file of that name is replaced.
bool CopyInto(const std::string& from, const std::string& folder, const char* name) {
  return CopyFileA(from.c_str(), testkit::JoinPath(folder, name).c_str(), FALSE) != FALSE;
}

std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> lines;
  // Binary mode leaves the CR of a CR LF pair in the line, and the loop drops it: "a\r\nb" gives
  // "a" and "b".
  std::ifstream in(path, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

std::string IniValue(const std::string& file, const char* section, const char* key) {
  char value[512] = {};
  GetPrivateProfileStringA(section, key, "(none)", value, sizeof value, file.c_str());
  return value;
}

// Each failure leaves module_ null, so a caller has to check Loaded() before it calls through the
// pointers.
Bridge::Bridge(const std::string& folder, Build build) : folder_(folder) {
  std::string installed = testkit::InstallDir();
  if (build == Build::kMapiMail) installed = testkit::JoinPath(installed, mailbridge::kMapiMailFolder);
  installed = testkit::JoinPath(installed, mailbridge::kLibraryFile);
  if (!CopyInto(installed, folder, mailbridge::kLibraryFile)) return;
  // The full path makes Windows load this copy and not one found on the search path.
  module_ = LoadLibraryA(File(mailbridge::kLibraryFile).c_str());
  if (!module_) return;
  using suite::BindExport;
  bool complete = BindExport(module_, mailbridge::kIsMailSystemExist, &isMailSystemExist_) &&
                  BindExport(module_, mailbridge::kMailSvrSendFiles, &sendFiles_) &&
                  BindExport(module_, mailbridge::kMailSvrTerminate, &terminate_) &&
                  BindExport(module_, mailbridge::kMailSvrLaunchMail, &launchMail_);
  // MsMailSend and LoadMapi are bound for kMain only, MapiMailSend for kMapiMail only; on the
  // other build the pointer stays null.
  if (build == Build::kMain) {
    complete = complete && BindExport(module_, mailbridge::kMsMailSendFiles, &msMailSendFiles_) &&
               BindExport(module_, mailbridge::kLoadMapi, &loadMapi_);
  } else {
    complete = complete && BindExport(module_, mailbridge::kMapiMailSendFiles, &mapiMailSendFiles_);
  }
  if (!complete) {
    FreeLibrary(module_);
    module_ = nullptr;
  }
}

Bridge::~Bridge() {
  if (module_) FreeLibrary(module_);
}

std::string Bridge::File(const char* name) const { return testkit::JoinPath(folder_, name); }

int Bridge::Send(BYTE type, const std::string& list, std::string* changed) const {
  std::vector<char> buffer(list.begin(), list.end());
  buffer.push_back('\0');
  int result = sendFiles_(type, buffer.data());
  // The explicit length keeps nulls written into the list: "A^B" changed to "A\0B" comes back as
  // three characters.
  if (changed) changed->assign(buffer.data(), list.size());
  return result;
}

int Bridge::MsMailSend(const std::string& list) const {
  std::vector<char> buffer(list.begin(), list.end());
  buffer.push_back('\0');
  return msMailSendFiles_(buffer.data());
}

int Bridge::MapiMailSend(const std::string& list, const char* library32, const char* library16,
                         std::string* changed) const {
  std::vector<char> buffer(list.begin(), list.end());
  buffer.push_back('\0');
  int result = mapiMailSendFiles_(buffer.data(), library32, library16);
  if (changed) changed->assign(buffer.data(), list.size());
  return result;
}

void WinIni::Save(const char* section, const char* key) {
  char old[512] = {};
  // The default "\x01" marks a missing key, so a key that exists with an empty value is still told
  // apart and later restored as empty.
  GetProfileStringA(section, key, "\x01", old, sizeof old);
  bool existed = std::string(old) != "\x01";
  saved_.push_back({section, key, existed ? old : "", existed});
}

void WinIni::Set(const char* section, const char* key, const std::string& value) {
  Save(section, key);
  WriteProfileStringA(section, key, value.c_str());
}

void WinIni::Remove(const char* section, const char* key) {
  Save(section, key);
  // A null value deletes the key.
  WriteProfileStringA(section, key, nullptr);
}

// Undone newest first, so that the oldest saved value wins. With "0" in place, Set "1" and Set "2"
// save "0" and "1"; going back writes "1", then "0".
WinIni::~WinIni() {
  for (auto it = saved_.rbegin(); it != saved_.rend(); ++it)
    WriteProfileStringA(it->section.c_str(), it->key.c_str(),
                        it->existed ? it->value.c_str() : nullptr);
}

EudoraInstall::EudoraInstall(const std::string& programPath) {
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kEudoraKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                      nullptr) != ERROR_SUCCESS)
    return;
  // The null name writes the key's default value, where App Paths holds the program's full path.
  // The size counts the terminating null, as REG_SZ needs.
  RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(programPath.c_str()),
                 static_cast<DWORD>(programPath.size() + 1));
  RegCloseKey(key);
}

EudoraInstall::~EudoraInstall() { RegDeleteKeyA(HKEY_LOCAL_MACHINE, kEudoraKey); }

ScopedEnv::ScopedEnv(const char* name, const std::string& value) : name_(name) {
  // With no buffer the call returns the size needed, including the null: 1 for an empty variable,
  // 0 for a missing one. That decides whether the destructor writes a value or deletes the
  // variable.
  existed_ = GetEnvironmentVariableA(name, nullptr, 0) > 0;
  old_ = testkit::Env(name);
  SetEnvironmentVariableA(name, value.c_str());
}

ScopedEnv::~ScopedEnv() {
  SetEnvironmentVariableA(name_.c_str(), existed_ ? old_.c_str() : nullptr);
}

HWND ShowWindowInFront(const char* title) {
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = DefWindowProcA;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = "BridgeTestFront";
  RegisterClassA(&windowClass);  // already there from an earlier window is fine
  HWND hwnd = CreateWindowA("BridgeTestFront", title, WS_POPUP | WS_BORDER, 50, 50, 300, 200,
                            nullptr, nullptr, windowClass.hInstance, nullptr);
  ShowWindow(hwnd, SW_SHOW);
  SetForegroundWindow(hwnd);
  testkit::PumpMessages(100);
  return hwnd;
}

HWND UserWindow() {
  // Created on the first call only; later calls just bring it back to the front if something else
  // is there.
  static HWND window = ShowWindowInFront("user");
  if (GetForegroundWindow() != window) {
    SetForegroundWindow(window);
    testkit::PumpMessages(100);
  }
  return window;
}

void CloseCcMailServers() {
  // Each round deals with one window, and the limit keeps a window that will not close from
  // holding the tests up for ever.
  for (int round = 0; round < 50; ++round) {
    HWND frame = FindWindowA("wmFrame", nullptr);
    if (!frame) return;
    DWORD pid = 0;
    GetWindowThreadProcessId(frame, &pid);
    // A frame of this process is destroyed directly, as waiting for our own process to end could
    // only time out.
    if (pid == GetCurrentProcessId()) {
      DestroyWindow(frame);
      continue;
    }
    // Opened before the close is posted, so the handle is held even if the server ends at once.
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, pid);
    PostMessageA(frame, WM_CLOSE, 0, 0);
    if (process) {
      WaitForSingleObject(process, testkit::Ceiling(5000));
      CloseHandle(process);
    } else {
      Sleep(100);
    }
  }
}

}  // namespace bridgetest
