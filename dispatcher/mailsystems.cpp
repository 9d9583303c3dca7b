/*
 * Finds out which mail systems the machine has and can write the result to an ini report.
 * ProbeMailSystems gathers three facts into one MailSystems value: the bridge library's presence
 * mask, and whether Netscape and Eudora are registered with files that exist. Present then turns a
 * dispatcher mail type into yes or no from that snapshot, and the report writer asks it for the
 * four types in turn.
 */
#include "mailsystems.h"

#include "mailbridge/mailbridge.h"
#include "options.h"
#include "suite/win32_kit.h"

namespace {

const char kAppPaths[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths";

// The default value of App Paths\<program>, when it names an existing file.
CString AppPath(const char* program) {
  CString keyName = CString(kAppPaths) + "\\" + program;
  HKEY key = nullptr;
  if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyName, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
    return CString();
  char value[MAX_PATH + 1] = {};
  DWORD size = MAX_PATH;  // one byte kept back for the terminator
  DWORD type = 0;
  LONG status = ::RegQueryValueExA(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
  ::RegCloseKey(key);
  if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return CString();
  // The registry may hold a string without its closing zero, so one is put after the bytes read;
  // at the full 260 bytes it lands in value[260], the extra element.
  value[size < MAX_PATH ? size : MAX_PATH] = '\0';
  CString path(value);
  if (path.IsEmpty() || ::GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES) return CString();
  return path;
}

}  // namespace

CString BridgePath() { return ProgramFolder() + mailbridge::kLibraryFile; }

int QueryMailSystems() {
  suite::Library bridge(BridgePath());
  decltype(&IsMailSystemExist) isMailSystemExist;
  return bridge.Bind(mailbridge::kIsMailSystemExist, &isMailSystemExist) ? isMailSystemExist() : -1;
}

CString FindNetscape() { return AppPath("Netscape.exe"); }

BOOL EudoraInstalled() {
  CString program = AppPath("Eudora.exe");
  if (program.IsEmpty()) return FALSE;
  // The backslash is kept: "C:\Eudora\Eudora.exe" gives "C:\Eudora\" and then
  // "C:\Eudora\eumapi32.dll".
  CString library = program.Left(program.ReverseFind('\\') + 1) + "eumapi32.dll";
  return ::GetFileAttributesA(library) != INVALID_FILE_ATTRIBUTES;
}

BOOL MailSystems::Present(int mailType) const {
  switch (mailType) {
    case kMailMicrosoft:
      // -1 has all its bits set, so without the first test a bridge that failed to load would
      // count as having Simple MAPI.
      return bridgeMask != -1 && (bridgeMask & mailbridge::kSimpleMapi) != 0;
    case kMailCcMail:
      return bridgeMask != -1 && (bridgeMask & mailbridge::kCcMail) != 0;
    case kMailNetscape:
      return netscape;
    case kMailEudora:
      return eudora;
    default:
      return FALSE;
  }
}

MailSystems ProbeMailSystems() {
  MailSystems systems;
  systems.bridgeMask = QueryMailSystems();
  systems.netscape = !FindNetscape().IsEmpty();
  systems.eudora = EudoraInstalled();
  return systems;
}

BOOL WriteMailSystemReport(const MailSystems& systems, const CString& programPath) {
  if (programPath.GetLength() <= 3) return FALSE;
  CString report = programPath.Left(programPath.GetLength() - 3) + "ini";
  struct Entry {
    const char* key;
    const char* name;
    int mailType;
  };
  const Entry entries[] = {
      {"1", "MSMail, ", kMailMicrosoft},
      {"2", "CCMail, ", kMailCcMail},
      {"3", "Netscape Mail, ", kMailNetscape},
      {"4", "Eudora Mail, ", kMailEudora},
  };
  BOOL written = ::WritePrivateProfileStringA("Mail", "count", "4", report);
  for (const Entry& entry : entries) {
    CString value = CString(entry.name) + (systems.Present(entry.mailType) ? "1" : "0");
    // The write stands before && so that one failed key does not skip the keys after it; `written`
    // stays FALSE from then on.
    written = ::WritePrivateProfileStringA("Mail", entry.key, value, report) && written;
  }
  return written;
}

BOOL WriteMailSystemReport(const MailSystems& systems) {
  char path[MAX_PATH + 1] = {};
  DWORD length = ::GetModuleFileNameA(nullptr, path, MAX_PATH);
  // A length equal to the buffer size means the path was cut, and a cut path would name the wrong
  // report file.
  if (length == 0 || length >= MAX_PATH) return FALSE;
  return WriteMailSystemReport(systems, path);
}
