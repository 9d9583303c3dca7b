// Which mail systems are installed: the presence mask of IsMailSystemExist.
#include <windows.h>

#include "bridge.h"
#include "mailbridge/mailbridge.h"

namespace bridge {

namespace {

// cc:Mail: its main window is open, or WIN.INI names its program (and the
// program is not Lotus Notes); then the helper, started with "/e", says.
bool CcMailPresent() {
  if (!FindWindowA("wmFrame", nullptr)) {
    if (lstrcmpiA(WinIniString("LotusMail", "Application").c_str(), "notes") == 0) return false;
    std::string program = WinIniString("LotusMail", "program");
    size_t blank = program.find(' ');
    if (blank != std::string::npos) program.resize(blank);  // arguments follow the blank
    if (program.empty() || !FileExists(program)) return false;
  }
  std::string helper = FindHelper();
  if (helper.empty() || !RunAndWait(helper, "/e")) return false;
  return GetPrivateProfileIntA("Mail", "IsCCMailExist", 0, OwnFile("CWMAIL.TXT").c_str()) != 0;
}

bool EudoraPresent() {
  std::string program;
  return EudoraProgramPath(&program) && FileExists(program);
}

}  // namespace

}  // namespace bridge

extern "C" int __cdecl IsMailSystemExist() {
  int mask = 0;
  if (bridge::CcMailPresent()) mask |= mailbridge::kCcMail;
  if (GetProfileIntA("Mail", "MAPI", 0) != 0) mask |= mailbridge::kSimpleMapi;
  if (bridge::EudoraPresent()) mask |= mailbridge::kEudora;
  return mask;
}
