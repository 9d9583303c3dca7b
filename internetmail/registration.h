// Registers the SMTP control and its document objects, which lie beside this
// library, as COM classes each time the library loads. A newer copy registered
// elsewhere is kept.
#pragma once
#include "framework.h"

class CControlRegistrar {
 public:
  // `moduleFolder` ends with '\'.
  explicit CControlRegistrar(const CString& moduleFolder) : m_strModuleFolder(moduleFolder) {}

  BOOL RegisterMailControls();
  BOOL RegisterComClass(LPCSTR lpszClassKey, LPCSTR lpszName, LPCSTR lpszServerFile, LPCSTR lpszTypeLib,
                        LPCSTR lpszProgId, LPCSTR lpszVersionIndependentProgId);
  BOOL RegisterTypeLibKeys(LPCSTR lpszLibraryKey, LPCSTR lpszVersion, LPCSTR lpszName, LPCSTR lpszFlags,
                           LPCSTR lpszFilePath, LPCSTR lpszHelpFolder);
  int GetRegisteredControlVersion(LPCSTR lpszFilePath);

  BOOL KeepExisting() const { return m_bKeepExisting; }
  BOOL ForcedOverwrite() const { return m_bForcedOverwrite; }

 private:
  CString m_strModuleFolder;
  BOOL m_bKeepExisting = FALSE;
  BOOL m_bForcedOverwrite = FALSE;
};

// The whole registration, from the folder of the module this code is linked into.
BOOL RegisterMailControls();
