// Shell open: the file type in the registry and the DDE commands of the shell.
#include <dde.h>

#include "doc/fwdoc.h"

namespace {

// Registers the document type for the current user and carries out the commands the shell then
// sends. RegisterShellFileTypes writes its keys through SetClassesKey, where a null value name
// sets the key's default value. The DDE commands it registers have the form that CommandArgument
// takes apart for OnDDECommand. The application and topic names written there are the ones
// EnableShellOpen makes atoms of, so the two must stay the same.
BOOL SetClassesKey(LPCSTR lpszKey, LPCSTR lpszValueName, LPCSTR lpszValue) {
  CString strKey = CString("Software\\Classes\\") + lpszKey;
  HKEY hKey = nullptr;
  if (::RegCreateKeyExA(HKEY_CURRENT_USER, strKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr,
                        &hKey, nullptr) != ERROR_SUCCESS)
    return FALSE;
  LONG lResult = ::RegSetValueExA(hKey, lpszValueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(lpszValue),
                                  (DWORD)lstrlenA(lpszValue) + 1);
  ::RegCloseKey(hKey);
  return lResult == ERROR_SUCCESS;
}

// The quoted argument of a command "[verb("argument")]", or FALSE.
BOOL CommandArgument(const CString& strCommand, LPCSTR lpszVerb, CString& rArgument) {
  CString strPrefix = CString("[") + lpszVerb + "(\"";
  // The 4 stands for the three closing characters and at least one of the name. For [open("a")]
  // the prefix has 7 characters and the whole 11, which just passes, and the argument is the 1
  // character left.
  if (strCommand.GetLength() < strPrefix.GetLength() + 4 ||
      strCommand.Left(strPrefix.GetLength()).CompareNoCase(strPrefix) != 0 || strCommand.Right(3) != "\")]")
    return FALSE;
  rArgument = strCommand.Mid(strPrefix.GetLength(), strCommand.GetLength() - strPrefix.GetLength() - 3);
  // A quote inside the name would end it early: such a command is not one of ours.
  return !rArgument.IsEmpty() && rArgument.Find('"') < 0;
}

}  // namespace

void CWinApp::EnableShellOpen() {
  // A second call would add another reference to both atoms.
  if (m_atomApp != 0) return;
  m_atomApp = ::GlobalAddAtomA(m_pszExeName != nullptr ? m_pszExeName : "");
  m_atomSystemTopic = ::GlobalAddAtomA("system");
}

void CWinApp::RegisterShellFileTypes(BOOL bCompat) {
  if (m_pDocTemplate == nullptr) return;
  CString strExt, strTypeId, strTypeName;
  m_pDocTemplate->GetDocString(strExt, CDocTemplate::filterExt);
  m_pDocTemplate->GetDocString(strTypeId, CDocTemplate::regFileTypeId);
  m_pDocTemplate->GetDocString(strTypeName, CDocTemplate::regFileTypeName);
  if (strTypeId.IsEmpty()) return;
  char szPath[MAX_PATH];
  DWORD nLen = ::GetModuleFileNameA(AfxGetInstanceHandle(), szPath, MAX_PATH);
  // A length of MAX_PATH means the path was cut off, and a cut path must not be registered.
  if (nLen == 0 || nLen >= MAX_PATH) return;
  CString strPath(szPath);

  SetClassesKey(strTypeId, nullptr, strTypeName.IsEmpty() ? strTypeId : strTypeName);
  SetClassesKey(strTypeId + "\\DefaultIcon", nullptr, strPath + ",0");
  // The quotes keep a path with spaces together as one argument.
  SetClassesKey(strTypeId + "\\shell\\open\\command", nullptr, "\"" + strPath + "\" \"%1\"");
  if (bCompat) {
    SetClassesKey(strTypeId + "\\shell\\print\\command", nullptr, "\"" + strPath + "\" /p \"%1\"");
    // The shell hands files to a running copy through DDE.
    CString strApp = m_pszExeName != nullptr ? m_pszExeName : "";
    SetClassesKey(strTypeId + "\\shell\\open\\ddeexec", nullptr, "[open(\"%1\")]");
    SetClassesKey(strTypeId + "\\shell\\open\\ddeexec\\application", nullptr, strApp);
    SetClassesKey(strTypeId + "\\shell\\open\\ddeexec\\topic", nullptr, "system");
    SetClassesKey(strTypeId + "\\shell\\print\\ddeexec", nullptr, "[print(\"%1\")]");
    SetClassesKey(strTypeId + "\\shell\\print\\ddeexec\\application", nullptr, strApp);
    SetClassesKey(strTypeId + "\\shell\\print\\ddeexec\\topic", nullptr, "system");
  }
  // Ties the extension to the type, after the type's own keys have been written.
  if (!strExt.IsEmpty() && strExt[0] == '.') SetClassesKey(strExt, nullptr, strTypeId);
}

BOOL CWinApp::OnDDECommand(LPSTR lpszCommand) {
  CFileFlow flow;
  if (!flow.IsStarted()) return FALSE;
  CString strCommand(lpszCommand);
  strCommand.TrimLeft();
  strCommand.TrimRight();
  CString strFile;
  if (CommandArgument(strCommand, "open", strFile)) {
    if (m_pMainWnd != nullptr && m_pMainWnd->IsIconic()) m_pMainWnd->ShowWindow(SW_RESTORE);
    return OpenDocumentFile(strFile) != nullptr;
  }
  if (CommandArgument(strCommand, "print", strFile)) {
    if (OpenDocumentFile(strFile) == nullptr) return FALSE;
    // The print command carries no file name, so the document has to be opened first. TRUE means
    // that the command was sent, not that printing succeeded.
    if (m_pMainWnd != nullptr) m_pMainWnd->SendMessage(WM_COMMAND, ID_FILE_PRINT_DIRECT);
    return TRUE;
  }
  return FALSE;
}
