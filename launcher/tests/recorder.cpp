// A program a launcher button can name: each start appends its whole command line
// as one line to the file named by LAUNCHER_RECORDER_LOG (else recorder.log beside it).
#include <windows.h>

#include <string>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  char log[MAX_PATH] = {};
  if (!GetEnvironmentVariableA("LAUNCHER_RECORDER_LOG", log, MAX_PATH)) {
    GetModuleFileNameA(nullptr, log, MAX_PATH);
    std::string beside = log;
    beside = beside.substr(0, beside.find_last_of('\\') + 1) + "recorder.log";
    lstrcpynA(log, beside.c_str(), MAX_PATH);
  }
  std::string line = std::string(GetCommandLineA()) + "\r\n";
  HANDLE file = CreateFileA(log, FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
  DWORD written = 0;
  WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  CloseHandle(file);
  return 0;
}
