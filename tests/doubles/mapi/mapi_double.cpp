// A recording Simple MAPI library. Installed as MAPI32.DLL beside a program (run
// with WINEDLLOVERRIDES=mapi32=n), or as eumapi32.dll in a stand-in Eudora folder.
//
// Every call appends one line to the log file named by MAPI_DOUBLE_LOG (else
// "mapi_double.log" beside the library):
//   MAPILogon dll=<file> ui=0 profile=(null) password=(null) flags=3 reserved=0 result=0 session=1
//   MAPISendDocuments dll=<file> ui=0 delimiter="^" paths="..." names=(null) reserved=0 result=0
//   MAPILogoff dll=<file> session=1 ui=0 flags=0 reserved=0 result=0
// Scripted by the caller's environment, read at each call:
//   MAPI_DOUBLE_LOGON   ok (default), cancel (user abort) or fail (logon failure)
//   MAPI_DOUBLE_SEND    the result MAPISendDocuments returns (default 0)
//   MAPI_DOUBLE_LOGOFF  ok (default) or fail
//   MAPI_DOUBLE_LOAD    refuse: the library fails to load (read when it is loaded)
#include <windows.h>

#include <cstdlib>
#include <string>

#include "../common/double_log.h"
#include "mailbridge/simple_mapi.h"

using namespace doubles;

namespace {

HMODULE g_self = nullptr;
simplemapi::Session g_lastSession = 0;

std::string SelfPath() { return ModulePath(g_self); }

std::string SelfFile() {
  std::string path = SelfPath();
  size_t slash = path.find_last_of('\\');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Text(const char* value) {
  return value ? "\"" + std::string(value) + "\"" : std::string("(null)");
}

void Log(const std::string& line) {
  std::string path = Env("MAPI_DOUBLE_LOG");
  if (path.empty()) path = FolderOf(SelfPath()) + "mapi_double.log";
  AppendLine(path, line);
}

std::string Number(unsigned long long value) { return std::to_string(value); }

}  // namespace

extern "C" ULONG WINAPI MAPILogon(ULONG_PTR uiParam, LPSTR profileName, LPSTR password,
                                  ULONG flags, ULONG reserved, simplemapi::Session* session) {
  std::string script = Env("MAPI_DOUBLE_LOGON");
  ULONG result = simplemapi::kSuccess;
  if (script == "cancel") result = simplemapi::kUserAbort;
  if (script == "fail") result = simplemapi::kLoginFailure;
  simplemapi::Session given = 0;
  if (result == simplemapi::kSuccess) given = ++g_lastSession;
  if (session) *session = given;
  Log("MAPILogon dll=" + SelfFile() + " ui=" + Number(uiParam) + " profile=" + Text(profileName) +
      " password=" + Text(password) + " flags=" + Number(flags) + " reserved=" + Number(reserved) +
      " result=" + Number(result) + " session=" + Number(given));
  return result;
}

extern "C" ULONG WINAPI MAPILogoff(simplemapi::Session session, ULONG_PTR uiParam, ULONG flags,
                                   ULONG reserved) {
  ULONG result = Env("MAPI_DOUBLE_LOGOFF") == "fail" ? simplemapi::kFailure : simplemapi::kSuccess;
  Log("MAPILogoff dll=" + SelfFile() + " session=" + Number(session) + " ui=" + Number(uiParam) +
      " flags=" + Number(flags) + " reserved=" + Number(reserved) + " result=" + Number(result));
  return result;
}

extern "C" ULONG WINAPI MAPISendDocuments(ULONG_PTR uiParam, LPSTR delimiter, LPSTR filePaths,
                                          LPSTR fileNames, ULONG reserved) {
  std::string script = Env("MAPI_DOUBLE_SEND");
  ULONG result = script.empty() ? simplemapi::kSuccess : std::strtoul(script.c_str(), nullptr, 10);
  Log("MAPISendDocuments dll=" + SelfFile() + " ui=" + Number(uiParam) +
      " delimiter=" + Text(delimiter) + " paths=" + Text(filePaths) + " names=" + Text(fileNames) +
      " reserved=" + Number(reserved) + " result=" + Number(result));
  return result;
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    // A MAPI library that is installed but broken.
    if (Env("MAPI_DOUBLE_LOAD") == "refuse") return FALSE;
    g_self = instance;
    DisableThreadLibraryCalls(instance);
  }
  return TRUE;
}
