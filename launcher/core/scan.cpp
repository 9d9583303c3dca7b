// A button press: find the chosen scanner source, scan one picture into a BMP file
// through TQScan.dll and hand the file to the button's target.
#include <windows.h>
#include <shellapi.h>
#include <stdio.h>
#include <string.h>

#include "launcher.h"
#include "suite/win32_kit.h"
#include "tq/tq_api.h"
#include "tq/tqscan_api.h"

namespace {

suite::Library g_scanModule;  // the scanning library, while a press looks for its source
unsigned g_scanCounter = 1;

// Known sources beyond this are not looked at: no installer lists that many, and a
// damaged count must not keep the panel reading for ever.
const int kMaxKnownSources = 256;

const char kRegistryKey[] = "Software\\Quenlor\\TalvoShuttle";

bool Exists(const char* path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

std::string WithBackslash(std::string folder) {
  if (folder.empty() || folder.back() != '\\') folder += '\\';
  return folder;
}

}  // namespace

// Reads a string value of the suite's installation key; empty when missing.
std::string ReadInstallValue(const char* name) {
  char value[256] = {};
  DWORD size = sizeof value - 1;
  DWORD type = 0;
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kRegistryKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return "";
  LONG result = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
  RegCloseKey(key);
  if (result != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return "";
  value[size < sizeof value ? size : sizeof value - 1] = 0;
  return value;
}

BOOL LoadScanModule(HWND) { return g_scanModule.Load("tq.dll"); }

BOOL FreeScanModule(HWND) {
  g_scanModule.Free();
  return TRUE;
}

BOOL FindSelectedSource(HWND parent) {
  decltype(&tqFindDataSource) find;
  if (!g_scanModule.Bind("tqFindDataSource", &find)) return FALSE;
  // The library copies the full product name back: at least 34 bytes.
  char name[256] = {};
  GetPrivateProfileStringA("Twain", "SelDataSource", "", name, sizeof name, g_launcher.settingsPath);
  return find(parent, name) ? TRUE : FALSE;
}

void WriteDefaultSourceFromIni() {
  const char* settings = g_launcher.settingsPath;
  char selected[256] = {};
  GetPrivateProfileStringA("Twain", "SelDataSource", "", selected, sizeof selected, settings);
  int count = static_cast<int>(GetPrivateProfileIntA("Twain", "Count", 0, settings));
  if (count > kMaxKnownSources) count = kMaxKnownSources;
  for (int i = 1; i <= count; ++i) {
    char key[32], name[256] = {};
    snprintf(key, sizeof key, "DataSource%d", i);
    GetPrivateProfileStringA("Twain", key, "", name, sizeof name, settings);
    if (_stricmp(name, selected) != 0) continue;
    char driver[256] = {};
    snprintf(key, sizeof key, "Driver%d", i);
    GetPrivateProfileStringA("Twain", key, "", driver, sizeof driver, settings);
    char windows[MAX_PATH] = {};
    GetWindowsDirectoryA(windows, MAX_PATH);
    std::string path = std::string(windows) + "\\Twain_32\\" + driver;
    WriteProfileStringA("Twain", "Default Source", path.c_str());
    return;
  }
}

BOOL SelectConfiguredSource() {
  if (!FindSelectedSource(g_launcher.panel)) return FALSE;
  WriteDefaultSourceFromIni();
  return TRUE;
}

void ProbeConfiguredSource() {
  if (LoadScanModule(g_launcher.panel)) {
    FindSelectedSource(g_launcher.panel);
    FreeScanModule(g_launcher.panel);
  }
  if (LoadScanModule(g_launcher.panel)) {
    SelectConfiguredSource();
    FreeScanModule(g_launcher.panel);
  }
}

BOOL MakeScanFileName(char* out, size_t size) {
  std::string folder = ReadInstallValue("Path");
  // Without an installed folder there is nowhere the scan could go; a quote would
  // end the file's argument early on a program's command line.
  if (folder.empty() || folder.find('"') != std::string::npos) return FALSE;
  folder = WithBackslash(folder) + "Temp\\";
  for (;;) {
    char name[64];
    snprintf(name, sizeof name, "SCAN%.4X.BMP", g_scanCounter++);
    std::string path = folder + name;
    if (path.size() >= size || path.size() >= MAX_PATH) return FALSE;
    if (!Exists(path.c_str())) {
      memcpy(out, path.c_str(), path.size() + 1);
      return TRUE;
    }
  }
}

BOOL GetListFileName(char* out, size_t size) {
  char folder[128] = {};
  GetPrivateProfileStringA("Directory", "TempDir", "", folder, sizeof folder, "QUENLOR.INI");
  std::string path = WithBackslash(folder) + "~ROVEZAD.LST";
  if (path.size() >= size || path.find('"') != std::string::npos) return FALSE;
  memcpy(out, path.c_str(), path.size() + 1);
  return TRUE;
}

BOOL WriteImageListFile(const char* listPath, const char* picturePath) {
  HANDLE file = CreateFileA(listPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return FALSE;
  std::string text = std::string("[TalvoShuttle]\r\n!") + picturePath + "\r\n";
  DWORD written = 0;
  BOOL ok = WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) && written == text.size();
  CloseHandle(file);
  return ok;
}

bool ReadImageListFile(const char* listPath, const char* readerFolder, ImageList* list) {
  // A list names a handful of pictures; anything far larger is not a list file.
  const DWORD kMaxListBytes = 1 << 20;
  list->source.clear();
  list->pictures.clear();
  HANDLE file = CreateFileA(listPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD high = 0;
  DWORD size = GetFileSize(file, &high);
  bool ok = high == 0 && size != INVALID_FILE_SIZE && size <= kMaxListBytes;
  std::string text;
  if (ok) {
    text.resize(size);
    DWORD read = 0;
    ok = size == 0 || (ReadFile(file, &text[0], size, &read, nullptr) && read == size);
  }
  CloseHandle(file);
  if (!ok) return false;

  size_t wordStart = text.find_first_not_of(" \t\r\n");
  if (wordStart != std::string::npos) {
    size_t wordEnd = text.find_first_of(" \t\r\n", wordStart);
    std::string word = text.substr(wordStart, wordEnd == std::string::npos ? std::string::npos : wordEnd - wordStart);
    size_t open = word.find('['), close = word.find(']');
    if (open != std::string::npos && close != std::string::npos && close > open)
      list->source = word.substr(open + 1, close - open - 1);
  }

  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    start = end == std::string::npos ? text.size() : end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] != '!') continue;
    std::string path = line.substr(1);
    if (!path.empty() && path[0] == '.') {
      // Relative to the reader's own folder, and only inside it: a name that climbs
      // out of the folder or names a drive or share is not taken.
      if (path.size() < 3 || path[1] != '\\') continue;
      std::string rest = path.substr(2);
      bool inside = !rest.empty() && rest[0] != '\\' && rest[0] != '/' && rest.find(':') == std::string::npos;
      for (size_t part = 0; inside && part <= rest.size();) {
        size_t next = rest.find_first_of("\\/", part);
        std::string piece = rest.substr(part, next == std::string::npos ? std::string::npos : next - part);
        if (piece == "..") inside = false;
        part = next == std::string::npos ? rest.size() + 1 : next + 1;
      }
      if (!inside) continue;
      path = std::string(readerFolder) + rest;
    }
    if (path.empty() || path.size() >= MAX_PATH) continue;
    list->pictures.push_back(path);
  }
  return true;
}

std::string FirstListedPicture(const ImageList& list) {
  for (const std::string& path : list.pictures) {
    DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return path;
  }
  return "";
}

std::string QuoteArgument(const std::string& text) { return "\"" + text + "\""; }

std::string ListFileArgument(const std::string& listPath) {
  // The editor cuts its switches at spaces and takes a quoted value from between
  // the quotes of the switch, so the quotes go after the "=", not around it.
  if (listPath.find(' ') == std::string::npos) return "/lst=" + listPath;
  return "/lst=\"" + listPath + "\"";
}

std::string DispatchParameters(const char* appCommand, int appOption, const std::string& argument) {
  std::string parameters = std::string(appCommand) + " ";
  return parameters + (appOption == 1 ? ListFileArgument(argument) : argument);
}

bool StartProcess(const char* application, std::string commandLine, int show) {
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = static_cast<WORD>(show);
  PROCESS_INFORMATION process = {};
  if (!CreateProcessA(application, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
    return false;
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}

void StartTargetProgram(HWND owner, const char* appFile, const std::string& parameters) {
  // A program file is started directly with the arguments as one command line; only
  // what is not a program (a document the settings name) is left to the shell's
  // association, still with the quoted arguments.
  char program[MAX_PATH] = {};
  DWORD found = SearchPathA(nullptr, appFile, ".exe", MAX_PATH, program, nullptr);
  const char* dot = found && found < MAX_PATH ? strrchr(program, '.') : nullptr;
  if (dot && (!_stricmp(dot, ".exe") || !_stricmp(dot, ".com"))) {
    StartProcess(program, QuoteArgument(program) + " " + parameters, SW_SHOW);
    return;
  }
  ShellExecuteA(owner, nullptr, appFile, parameters.c_str(), nullptr, SW_SHOW);
}

void DispatchScannedFile(const char* path) {
  InvalidateRect(g_launcher.panel, nullptr, FALSE);
  UpdateWindow(g_launcher.panel);
  int slot = g_launcher.selectedApplication;
  if (slot < 0 || slot >= kApplicationSlots) return;
  const ApplicationEntry& entry = g_launcher.table.slots[slot];
  switch (TargetOf(entry.appFile)) {
    case kTargetWallpaper:
      RunWallpaperTarget(path);
      return;
    case kTargetScreenSaver:
      RunScreenSaverTarget(path);
      return;
    case kTargetProgram:
      break;
  }
  std::string argument = path;
  if (entry.appOption == 1) {
    char listPath[MAX_PATH] = {};
    GetListFileName(listPath, sizeof listPath);
    WriteImageListFile(listPath, path);
    argument = listPath;
  }
  StartTargetProgram(g_launcher.panel, entry.appFile, DispatchParameters(entry.appCommand, entry.appOption, argument));
}

void ScanAndDispatch() {
  HWND panel = g_launcher.panel;
  LoadScanModule(panel);
  if (!SelectConfiguredSource()) {
    MessageBoxA(panel, "Scanner is not ready!", "TalvoShuttle", MB_OK);
    FreeScanModule(panel);
    return;
  }
  FreeScanModule(panel);
  suite::Library scanToFile("TQScan.dll");
  if (!scanToFile.ok()) return;
  EnableWindow(panel, FALSE);
  decltype(&TQScanToFile) scan;
  char path[MAX_PATH] = {};
  bool named = MakeScanFileName(path, sizeof path);
  int result = scanToFile.Bind("TQScanToFile", &scan) && named ? scan(2, path, 1, panel) : -1;
  scanToFile.Free();
  if (result != 0) {
    if (named) DeleteFileA(path);
  } else {
    DispatchScannedFile(path);
  }
  EnableWindow(panel, TRUE);
}
