// The bridge's entry points for sending and for starting the mail programs.
#include <windows.h>

#include "bridge.h"
#include "mailbridge/mailbridge.h"

extern "C" int __cdecl MailSvr_SendFiles(BYTE type, char* fileList) {
  if (type == mailbridge::kCcMail) {
    if (!fileList) return 1;
    return bridge::g_helperSwitch ? bridge::HelperSend(fileList) : bridge::DdeSend(fileList);
  }
#ifdef BRIDGE_MAPIMAIL_BUILD
  // This build answers a MAPI send 1 when it went out and 0 otherwise (a
  // cancelled logon too), and any type it does not know 0.
  if (type == mailbridge::kSimpleMapi)
    return fileList && bridge::MapiSend(fileList) == mailbridge::kHandedOver ? 1 : 0;
  return 0;
#else
  if (!fileList) return 1;
  if (type == mailbridge::kSimpleMapi) return bridge::MapiSend(fileList);
  if (type == mailbridge::kEudora) return bridge::EudoraSend(fileList);
  return 1;
#endif
}

#ifndef BRIDGE_MAPIMAIL_BUILD
extern "C" int __cdecl msMail_SendFiles(char* fileList) {
  return MailSvr_SendFiles(mailbridge::kSimpleMapi, fileList);
}
#endif

extern "C" int __cdecl MailSvr_Terminate(BYTE type) {
  switch (type) {
    case mailbridge::kCcMail:
      return 1;
    case mailbridge::kSimpleMapi:
      return bridge::MapiTerminate();
#ifndef BRIDGE_MAPIMAIL_BUILD
    case mailbridge::kEudora:
      return bridge::MapiTerminate();
#endif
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
