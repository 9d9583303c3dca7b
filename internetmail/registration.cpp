/*
 * Writes the registry entries through which COM finds the mail control and its document objects in
 * the module's own folder. One class is registered first, because the server already registered
 * for it can end the run; the other classes follow, then the two type libraries. m_bKeepExisting
 * and m_bForcedOverwrite carry the verdict on a registered server from one class to the next, so
 * the order of the calls matters. A failure ends the run with FALSE and leaves the keys written so
 * far in place.
 */
#include "registration.h"

#include <cstdlib>
#include <vector>

#include "settings.h"

namespace {

// One open registry key, closed on every path.
class RegKey {
 public:
  RegKey() = default;
  ~RegKey() {
    if (m_hKey != nullptr) RegCloseKey(m_hKey);
  }
  // A copy would close the same handle a second time.
  RegKey(const RegKey&) = delete;
  RegKey& operator=(const RegKey&) = delete;

  // Opens the key if it is already there, so existing values survive. A handle already held is not
  // closed first, so an object takes one successful Create or Open.
  BOOL Create(HKEY parent, LPCSTR subKey) {
    char keyClass[] = "REG_SZ";
    return RegCreateKeyExA(parent, subKey, 0, keyClass, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                           &m_hKey, nullptr) == ERROR_SUCCESS;
  }
  BOOL Open(HKEY parent, LPCSTR subKey) {
    return RegOpenKeyExA(parent, subKey, 0, KEY_ALL_ACCESS, &m_hKey) == ERROR_SUCCESS;
  }
  // The size counts the ending zero, as REG_SZ expects: "abc" is stored as 4 bytes.
  BOOL SetValue(LPCSTR value) {
    return RegSetValueExA(m_hKey, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                          static_cast<DWORD>(strlen(value) + 1)) == ERROR_SUCCESS;
  }
  // The default value: FALSE when it is missing; `isString` tells its kind.
  BOOL QueryValue(CString& value, BOOL& isString) {
    DWORD type = 0;
    DWORD size = 0;
    // With no buffer this call only reports the type and the size, which sizes the buffer below.
    if (RegQueryValueExA(m_hKey, nullptr, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return FALSE;
    isString = type == REG_SZ || type == REG_EXPAND_SZ;
    // One zero byte more than reported, so data stored without an ending zero still ends: 5 bytes
    // are read into 6.
    std::vector<char> data(size + 1, '\0');
    if (RegQueryValueExA(m_hKey, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size) !=
        ERROR_SUCCESS)
      return FALSE;
    value = CString(data.data());
    return TRUE;
  }
  // Lets an open key serve as the parent of the next Create.
  operator HKEY() const { return m_hKey; }

 private:
  HKEY m_hKey = nullptr;
};

// Creates `subKey` below `parent` and sets its default value (when given).
BOOL CreateKeyWithValue(HKEY parent, LPCSTR subKey, LPCSTR value) {
  RegKey key;
  if (!key.Create(parent, subKey)) return FALSE;
  return value == nullptr || key.SetValue(value);
}

}  // namespace

BOOL CControlRegistrar::RegisterMailControls() {
  // Both verdicts belong to one run; a second call on the same object must not inherit them.
  m_bKeepExisting = FALSE;
  m_bForcedOverwrite = FALSE;
  const char* docLib = "{B7FC35A4-8CE7-11CF-9754-00AA00C00908}";
  const char* smtpLib = "{B7FC3570-8CE7-11CF-9754-00AA00C00908}";
  if (!RegisterComClass("CLSID\\{B7FC3591-8CE7-11CF-9754-00AA00C00908}\\", "NetManage DocHeader", "NMOCOD.DLL",
                        docLib, "NMOCOD.DocHeader.1", "NMOCOD.DocHeader"))
    return FALSE;
  // Keeping the registered copy counts as success, and the remaining classes and libraries stay
  // untouched.
  if (m_bKeepExisting) return TRUE;
  if (!RegisterComClass("CLSID\\{B7FC3593-8CE7-11CF-9754-00AA00C00908}\\", "NetManage DocHeaders",
                        "NMOCOD.DLL", docLib, "NMOCOD.DocHeaders.1", "NMOCOD.DocHeaders") ||
      !RegisterComClass("CLSID\\{B7FC3596-8CE7-11CF-9754-00AA00C00908}\\", "NetManage DocInput", "NMOCOD.DLL",
                        docLib, "NMOCOD.DocInput.1", "NMOCOD.DocInput") ||
      !RegisterComClass("CLSID\\{B7FC3573-8CE7-11CF-9754-00AA00C00908}\\", "NetManage SMTP", "SMTPCT.OCX",
                        smtpLib, "NMCT.SMTP.1", "NMCT.SMTP"))
    return FALSE;
  if (m_bKeepExisting) return TRUE;
  return RegisterTypeLibKeys("SOFTWARE\\Classes\\TypeLib\\{B7FC3570-8CE7-11CF-9754-00AA00C00908}\\", "1.0",
                             "NetManage SMTP Client Control", "2", m_strModuleFolder + "SMTPCT.OCX",
                             m_strModuleFolder) &&
         RegisterTypeLibKeys("SOFTWARE\\Classes\\TypeLib\\{B7FC35A4-8CE7-11CF-9754-00AA00C00908}\\", "1.0",
                             "NetManage Internet Support Objects", "0", m_strModuleFolder + "NMOCOD.DLL",
                             m_strModuleFolder);
}

BOOL CControlRegistrar::RegisterComClass(LPCSTR lpszClassKey, LPCSTR lpszName, LPCSTR lpszServerFile,
                                         LPCSTR lpszTypeLib, LPCSTR lpszProgId,
                                         LPCSTR lpszVersionIndependentProgId) {
  CString serverPath = m_strModuleFolder + lpszServerFile;
  RegKey classKey;
  // A key that cannot be opened is treated as a class not yet registered and gets the full set of
  // entries. For an existing class the ProgID entries are left alone.
  if (!classKey.Open(HKEY_CLASSES_ROOT, lpszClassKey)) {
    return classKey.Create(HKEY_CLASSES_ROOT, lpszClassKey) && classKey.SetValue(lpszName) &&
           CreateKeyWithValue(classKey, "InprocServer32\\", serverPath) &&
           CreateKeyWithValue(classKey, "TypeLib\\", lpszTypeLib) &&
           CreateKeyWithValue(classKey, "ProgID\\", lpszProgId) &&
           CreateKeyWithValue(classKey, "VersionIndependentProgID\\", lpszVersionIndependentProgId);
  }

  CString value;
  BOOL isString = FALSE;
  // An existing name is kept; ours is written only where the default value is missing.
  if (!classKey.QueryValue(value, isString) && !classKey.SetValue(lpszName)) return FALSE;

  {
    RegKey server;
    if (!server.Create(classKey, "InprocServer32\\")) return FALSE;
    if (!server.QueryValue(value, isString)) {
      if (!server.SetValue(serverPath)) return FALSE;
    } else {
      if (!isString) return FALSE;
      // A registered path whose file is gone counts as version 0, so it is replaced by ours.
      int version = GetFileAttributesA(value) != INVALID_FILE_ATTRIBUTES ? GetRegisteredControlVersion(value) : 0;
      // The forced flag matters for later classes: if the first class finds "5.00.2823", that call
      // returns 1 and sets the flag, and a later class at "5.1.2727" (2) is overwritten instead of
      // kept.
      if ((version == 2 || version == 3) && !m_bForcedOverwrite) {
        m_bKeepExisting = TRUE;
        return TRUE;
      }
      if (!server.SetValue(serverPath)) return FALSE;
    }
  }

  RegKey typeLib;
  if (!typeLib.Create(classKey, "TypeLib\\")) return FALSE;
  if (!typeLib.QueryValue(value, isString)) return typeLib.SetValue(lpszTypeLib);
  if (!isString) return FALSE;
  if (value != lpszTypeLib) return typeLib.SetValue(lpszTypeLib);
  return TRUE;
}

BOOL CControlRegistrar::RegisterTypeLibKeys(LPCSTR lpszLibraryKey, LPCSTR lpszVersion, LPCSTR lpszName,
                                            LPCSTR lpszFlags, LPCSTR lpszFilePath, LPCSTR lpszHelpFolder) {
  {
    RegKey existing;
    // A library key that exists is accepted whatever it holds. The block closes this handle before
    // the key is created below.
    if (existing.Open(HKEY_LOCAL_MACHINE, lpszLibraryKey)) return TRUE;
  }
  RegKey library;
  if (!library.Create(HKEY_LOCAL_MACHINE, lpszLibraryKey)) return FALSE;
  RegKey version;
  if (!version.Create(library, CString(lpszVersion) + "\\") || !version.SetValue(lpszName)) return FALSE;
  // The "0" key has no value of its own; it only holds the win32 key with the file path.
  return CreateKeyWithValue(version, "FLAGS\\", lpszFlags) && CreateKeyWithValue(version, "0\\", nullptr) &&
         CreateKeyWithValue(version, "0\\win32\\", lpszFilePath) &&
         CreateKeyWithValue(version, "HELPDIR\\", lpszHelpFolder);
}

// Grades a file for RegisterComClass: 0 without readable version text, 1 for the version that
// forces overwriting, 2 and 3 for versions worth keeping, 4 for the rest, which is replaced just
// like 0.
int CControlRegistrar::GetRegisteredControlVersion(LPCSTR lpszFilePath) {
  DWORD handle = 0;
  DWORD size = GetFileVersionInfoSizeA(lpszFilePath, &handle);
  if (size == 0) return 0;
  std::vector<char> block(size);
  if (!GetFileVersionInfoA(lpszFilePath, 0, size, block.data())) return 0;
  LPVOID text = nullptr;
  UINT length = 0;
  char query[] = "\\StringFileInfo\\040904E4\\ProductVersion";
  if (!VerQueryValueA(block.data(), query, &text, &length) || text == nullptr) return 0;
  // Copied while the block is still there.
  CString version(static_cast<LPCSTR>(text), static_cast<int>(strnlen(static_cast<LPCSTR>(text), length)));
  // Only the first digit counts here: "6.0" gives 3, while a text starting with 5 goes on to the
  // exact comparisons.
  if (!version.IsEmpty() && version[0] >= '0' && version[0] <= '9' && version[0] - '0' >= 6) return 3;
  if (version == "5.1.2727") return 2;
  if (version == "5.00.2823") {
    m_bForcedOverwrite = TRUE;
    return 1;
  }
  return 4;
}

BOOL RegisterMailControls() {
  CControlRegistrar registrar(GetModuleFolder());
  return registrar.RegisterMailControls();
}
