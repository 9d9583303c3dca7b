// A recording stand-in for the cc:Mail helper program CWMAIL.EXE.
//
//   CWMAIL.EXE /e            writes [Mail] IsCCMailExist into CWMAIL.TXT of its own folder
//   CWMAIL.EXE <CWMAIL.TXT>  "sends" the listed files: writes [Mail] SMIStatus and
//                            resets IsSMILaunched to 0 in CW20.INI beside that file
//
// Each run appends lines to the log named by CWMAIL_DOUBLE_LOG (else
// "cwmail_double.log" beside the program):
//   run exe=<own path> args=<arguments> cwd=<current folder>
//   probe IsCCMailExist=<value>
//   handoff launched=<IsSMILaunched found> list=<bytes of the hand-off file>
// Started with no arguments it only logs its run. Scripted by the environment it
// inherits: CWMAIL_DOUBLE_EXIST (default 1), CWMAIL_DOUBLE_STATUS (default 0) and
// CWMAIL_DOUBLE_COPY (a file that gets a byte-for-byte copy of the hand-off file),
// CWMAIL_DOUBLE_SLEEP (milliseconds a hand-off takes, default 0) and
// CWMAIL_DOUBLE_HOLD (a file: the hand-off goes on until it exists, so the test
// decides when it ends; ten minutes at most).
#include <windows.h>

#include <cstdlib>
#include <string>

#include "../common/double_log.h"

using namespace doubles;

namespace {

std::string ReadAll(const std::string& path) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return "(missing)";
  std::string bytes;
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
  CloseHandle(file);
  return bytes;
}

std::string Unquoted(std::string text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
    text = text.substr(1, text.size() - 2);
  return text;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  std::string self = ModulePath();
  std::string log = Env("CWMAIL_DOUBLE_LOG");
  if (log.empty()) log = FolderOf(self) + "cwmail_double.log";
  std::string arguments = Arguments();
  char cwd[MAX_PATH] = {};
  GetCurrentDirectoryA(MAX_PATH, cwd);
  AppendLine(log, "run exe=" + self + " args=" + arguments + " cwd=" + cwd);

  if (arguments == "/e") {
    std::string exist = Env("CWMAIL_DOUBLE_EXIST");
    if (exist.empty()) exist = "1";
    std::string probe = FolderOf(self) + "CWMAIL.TXT";
    WritePrivateProfileStringA("Mail", "IsCCMailExist", exist.c_str(), probe.c_str());
    AppendLine(log, "probe IsCCMailExist=" + exist);
    return 0;
  }

  if (arguments.empty()) return 0;

  std::string handOff = Unquoted(arguments);
  std::string coordination = FolderOf(handOff) + "CW20.INI";
  char launched[16] = {};
  GetPrivateProfileStringA("Mail", "IsSMILaunched", "(none)", launched, sizeof launched,
                           coordination.c_str());
  AppendLine(log, std::string("handoff launched=") + launched + " list=" + ReadAll(handOff));
  std::string copy = Env("CWMAIL_DOUBLE_COPY");
  if (!copy.empty()) CopyFileA(handOff.c_str(), copy.c_str(), FALSE);
  Sleep(std::strtoul(Env("CWMAIL_DOUBLE_SLEEP").c_str(), nullptr, 10));
  std::string hold = Env("CWMAIL_DOUBLE_HOLD");
  for (DWORD start = GetTickCount(); !hold.empty() && GetTickCount() - start < 600000;) {
    if (GetFileAttributesA(hold.c_str()) != INVALID_FILE_ATTRIBUTES) break;
    Sleep(50);
  }
  std::string status = Env("CWMAIL_DOUBLE_STATUS");
  if (status.empty()) status = "0";
  WritePrivateProfileStringA("Mail", "SMIStatus", status.c_str(), coordination.c_str());
  WritePrivateProfileStringA("Mail", "IsSMILaunched", "0", coordination.c_str());
  return 0;
}
