// Sending through Simple MAPI: the system's "MAPI32.DLL" or Eudora's own
// library. One library at a time, kept with its logon session from the first
// send until MailSvr_Terminate or the unloading of the bridge.
#include <windows.h>

#include "bridge.h"
#include "mailbridge/mailbridge.h"
#include "mailbridge/simple_mapi.h"
#include "suite/win32_kit.h"

namespace bridge {

namespace {

struct MapiLibrary {
  HMODULE module = nullptr;
  std::string name;  // the name it was loaded under
  simplemapi::LogonProc logon = nullptr;
  simplemapi::LogoffProc logoff = nullptr;
  simplemapi::SendDocumentsProc sendDocuments = nullptr;
  simplemapi::Session session = 0;  // 0 when not logged on
};

MapiLibrary g_mapi;

void Unload() {
  if (g_mapi.module) FreeLibrary(g_mapi.module);
  g_mapi = MapiLibrary();
}

// Before another library takes its place: its session ends with it.
void Release() {
  if (g_mapi.module && g_mapi.session) g_mapi.logoff(g_mapi.session, 0, 0, 0);
  Unload();
}

bool Load(const char* library32) {
  Release();
  HMODULE module = LoadLibraryA(library32);
  if (!module) return false;
  MapiLibrary loaded;
  loaded.module = module;
  loaded.name = library32;
  if (!suite::BindExport(module, simplemapi::kLogonName, &loaded.logon) ||
      !suite::BindExport(module, simplemapi::kLogoffName, &loaded.logoff) ||
      !suite::BindExport(module, simplemapi::kSendDocumentsName, &loaded.sendDocuments)) {
    FreeLibrary(module);
    return false;
  }
  g_mapi = loaded;
  return true;
}

// Steps shared by the MAPI and the Eudora send. A library that an earlier send
// left loaded is used only when it is the one asked for: an Eudora send never
// goes out through MAPI32 and the other way round.
int SendThrough(const std::string& library16, const std::string& library32, char* fileList) {
  (void)library16;  // the 16-bit library is never loaded
  if (!g_mapi.module || lstrcmpiA(g_mapi.name.c_str(), library32.c_str()) != 0) {
    if (!Load(library32.c_str())) return 1;  // no mail library: a failure the caller reports
  }
  if (!g_mapi.session) {
    simplemapi::Session session = 0;
    ULONG status = g_mapi.logon(0, nullptr, nullptr, simplemapi::kLogonUI | simplemapi::kNewSession,
                                0, &session);
    if (status != simplemapi::kSuccess) return mailbridge::kNothingSent;
    g_mapi.session = session;
  }
  // The list may come joined by blanks; MAPI gets it joined by "^".
  if (fileList[0]) {
    for (char* c = fileList + 1; *c; ++c)
      if (*c == ' ') *c = '^';
  }
  char delimiter[] = "^";
  return static_cast<int>(g_mapi.sendDocuments(0, delimiter, fileList, nullptr, 0));
}

}  // namespace

int MapiSend(char* fileList) { return SendThrough("MAPI.DLL", "MAPI32.DLL", fileList); }

#ifndef BRIDGE_MAPIMAIL_BUILD
int EudoraSend(char* fileList) {
  std::string program;
  if (!EudoraProgramPath(&program)) return mailbridge::kNothingSent;
  // Only ever by full path: a bare name would be looked for in the current folder too.
  size_t slash = program.find_last_of("\\/");
  if (slash == std::string::npos) return 1;
  std::string folder = program.substr(0, slash + 1);
  return SendThrough(folder + "eumapi.dll", folder + "eumapi32.dll", fileList);
}
#endif

int MapiTerminate() {
  if (!g_mapi.module) return 0;
  if (g_mapi.session) {
    ULONG status = g_mapi.logoff(g_mapi.session, 0, 0, 0);
    if (status != simplemapi::kSuccess) {
      // The session went with its library; the next send logs on afresh.
      Unload();
      return 0;
    }
    g_mapi.session = 0;
  }
  Unload();
  return 1;
}

void DropMapi() { Unload(); }

}  // namespace bridge

#ifdef BRIDGE_MAPIMAIL_BUILD
// The MAPI send through the library the caller names; the 16-bit name is never
// loaded. A library that an earlier send left loaded under another name is
// logged off and unloaded first.
extern "C" int __cdecl mapiMail_SendFiles(char* fileList, const char* library32,
                                          const char* library16) {
  if (!fileList || !library32 || !*library32) return 0;
  int result = bridge::SendThrough(library16 ? library16 : "", library32, fileList);
  return result == mailbridge::kHandedOver ? 1 : 0;
}
#else
extern "C" int __cdecl Load_MAPI(const char* library16, const char* library32) {
  (void)library16;
  if (!library32 || !*library32) return 0;
  return bridge::Load(library32) ? 1 : 0;
}
#endif
