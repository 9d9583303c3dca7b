// The bridge's entry points for sending and for starting the mail programs.
#include <windows.h>

#include "bridge.h"
#include "mailbridge/mailbridge.h"

extern "C" int __cdecl MailSvr_SendFiles(BYTE type, char* fileList) {
  if (!fileList) return 1;
  switch (type) {
    case mailbridge::kCcMail:
      return bridge::g_helperSwitch ? bridge::HelperSend(fileList) : bridge::DdeSend(fileList);
    case mailbridge::kSimpleMapi:
      return bridge::MapiSend(fileList);
    case mailbridge::kEudora:
      return bridge::EudoraSend(fileList);
  }
  return 1;
}

extern "C" int __cdecl msMail_SendFiles(char* fileList) {
  return MailSvr_SendFiles(mailbridge::kSimpleMapi, fileList);
}

extern "C" int __cdecl MailSvr_Terminate(BYTE type) {
  switch (type) {
    case mailbridge::kCcMail:
      return 1;
    case mailbridge::kSimpleMapi:
    case mailbridge::kEudora:
      return bridge::MapiTerminate();
  }
  return 0;
}

extern "C" int __cdecl MailSvr_LaunchMail(BYTE type) {
  if (type == mailbridge::kCcMail) {
    std::string program = bridge::WinIniString("LotusMail", "program");
    return !program.empty() && bridge::StartProgram(program, SW_SHOWMINNOACTIVE) ? 1 : 0;
  }
  if (type == mailbridge::kSimpleMapi) {
    char windows[MAX_PATH];
    UINT length = GetWindowsDirectoryA(windows, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return 0;
    std::string program = std::string(windows, length) + "\\msmail.exe";
    return bridge::StartProgram("\"" + program + "\"", SW_SHOWNORMAL) ? 1 : 0;
  }
  return 0;
}
