// Which mail systems are installed: the presence mask of IsMailSystemExist.
#include <windows.h>

#include "bridge.h"
#include "mailbridge/mailbridge.h"

namespace bridge {

namespace {

// WIN.INI names cc:Mail's program and that file exists; arguments may follow a blank.
bool CcMailProgramExists() {
  std::string program = WinIniString("LotusMail", "program");
  size_t blank = program.find(' ');
  if (blank != std::string::npos) program.resize(blank);
  return !program.empty() && FileExists(program);
}

#ifdef BRIDGE_MAPIMAIL_BUILD

// cc:Mail's main window is open or its program is there.
bool CcMailPresent() { return FindWindowA("wmFrame", nullptr) || CcMailProgramExists(); }

// WIN.INI says MAPI is there, and the library the sends load can be loaded.
bool MapiPresent() {
  if (GetProfileIntA("Mail", "MAPI", 0) == 0) return false;
  HMODULE library = LoadLibraryA("MAPI32.DLL");
  if (!library) return false;
  FreeLibrary(library);
  return true;
}

#else

// cc:Mail: its main window is open, or WIN.INI names its program (and the
// program is not Lotus Notes); then the helper, started with "/e", says.
bool CcMailPresent() {
  if (!FindWindowA("wmFrame", nullptr)) {
    if (lstrcmpiA(WinIniString("LotusMail", "Application").c_str(), "notes") == 0) return false;
    if (!CcMailProgramExists()) return false;
  }
  std::string helper = FindHelper();
  if (helper.empty() || !RunAndWait(helper, "/e")) return false;
  return GetPrivateProfileIntA("Mail", "IsCCMailExist", 0, OwnFile("CWMAIL.TXT").c_str()) != 0;
}

bool MapiPresent() { return GetProfileIntA("Mail", "MAPI", 0) != 0; }

bool EudoraPresent() {
  std::string program;
  return EudoraProgramPath(&program) && FileExists(program);
}

#endif

}  // namespace

}  // namespace bridge

extern "C" int __cdecl IsMailSystemExist() {
  int mask = 0;
  if (bridge::CcMailPresent()) mask |= mailbridge::kCcMail;
  if (bridge::MapiPresent()) mask |= mailbridge::kSimpleMapi;
#ifndef BRIDGE_MAPIMAIL_BUILD
  if (bridge::EudoraPresent()) mask |= mailbridge::kEudora;
#endif
  return mask;
}
