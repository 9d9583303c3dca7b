// Files, WIN.INI and registry values and the programs the bridge starts.
#include <windows.h>

#include <vector>

#include "bridge.h"

namespace bridge {

namespace {

const char kEudoraAppPath[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Eudora.exe";
const char kHelperName[] = "CWMAIL.EXE";

std::string OwnFolder() {
  std::vector<char> buffer(MAX_PATH);
  for (;;) {
    DWORD length = GetModuleFileNameA(g_module, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return std::string();
    if (length < buffer.size()) {
      std::string path(buffer.data(), length);
      size_t slash = path.find_last_of('\\');
      return slash == std::string::npos ? std::string() : path.substr(0, slash);
    }
    buffer.resize(buffer.size() * 2);
  }
}

std::string JoinPath(std::string folder, const char* name) {
  if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder += '\\';
  return folder + name;
}

bool IsAbsolute(const std::string& path) {
  if (path.size() >= 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/')) return true;
  return path.size() >= 2 && path[0] == '\\' && path[1] == '\\';
}

// The folders Windows searches for a program, less the current folder and the
// folder of whatever program loaded the bridge.
std::vector<std::string> SystemSearchFolders() {
  std::vector<std::string> folders;
  char buffer[MAX_PATH];
  UINT length = GetSystemDirectoryA(buffer, MAX_PATH);
  if (length > 0 && length < MAX_PATH) folders.emplace_back(buffer, length);
  length = GetWindowsDirectoryA(buffer, MAX_PATH);
  if (length > 0 && length < MAX_PATH) folders.emplace_back(buffer, length);

  DWORD needed = GetEnvironmentVariableA("PATH", nullptr, 0);
  if (needed == 0) return folders;
  std::string path(needed, '\0');
  DWORD got = GetEnvironmentVariableA("PATH", &path[0], needed);
  if (got == 0 || got >= needed) return folders;
  path.resize(got);
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find(';', start);
    if (end == std::string::npos) end = path.size();
    std::string entry = path.substr(start, end - start);
    if (entry.size() >= 2 && entry.front() == '"' && entry.back() == '"')
      entry = entry.substr(1, entry.size() - 2);
    // A relative entry ("." among them) would reach the current folder.
    if (IsAbsolute(entry)) folders.push_back(entry);
    start = end + 1;
  }
  return folders;
}

}  // namespace

std::string OwnFile(const char* name) { return JoinPath(OwnFolder(), name); }

bool FileExists(const std::string& path) {
  DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::string WinIniString(const char* section, const char* key) {
  char value[128] = {};  // the values the bridge reads are at most 127 characters
  GetProfileStringA(section, key, "", value, sizeof value);
  return value;
}

bool EudoraProgramPath(std::string* path) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kEudoraAppPath, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
    return false;
  char value[MAX_PATH + 1] = {};
  DWORD type = 0;
  DWORD size = MAX_PATH;  // one byte kept for the terminating NUL a value may lack
  LONG status = RegQueryValueExA(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return false;
  value[size < MAX_PATH ? size : MAX_PATH] = 0;
  *path = value;
  return !path->empty();
}

std::string FindHelper() {
  std::string own = OwnFile(kHelperName);
  if (FileExists(own)) return own;
  for (const std::string& folder : SystemSearchFolders()) {
    std::string candidate = JoinPath(folder, kHelperName);
    if (FileExists(candidate)) return candidate;
  }
  return std::string();
}

bool StartProgram(const std::string& commandLine, int show) {
  std::string command = commandLine;  // CreateProcess may write into it
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = static_cast<WORD>(show);
  PROCESS_INFORMATION process = {};
  if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS,
                      nullptr, nullptr, &startup, &process))
    return false;
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}

bool RunAndWait(const std::string& program, const std::string& arguments) {
  std::string command = "\"" + program + "\" " + arguments;
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessA(program.c_str(), &command[0], nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS,
                      nullptr, nullptr, &startup, &process))
    return false;
  CloseHandle(process.hThread);

  // Keep the caller's windows alive while the helper runs. A quit message seen
  // here belongs to the caller's own loop: it is posted again once the wait ends.
  bool quit = false;
  WPARAM quitCode = 0;
  for (;;) {
    DWORD woken = MsgWaitForMultipleObjects(1, &process.hProcess, FALSE, INFINITE, QS_ALLINPUT);
    if (woken != WAIT_OBJECT_0 + 1) break;  // ended, or the wait itself failed
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        quit = true;
        quitCode = msg.wParam;
        continue;
      }
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }
  CloseHandle(process.hProcess);
  if (quit) PostQuitMessage(static_cast<int>(quitCode));
  return true;
}

}  // namespace bridge
