// The application object, its message loop and idle work, the profile file, the
// recent-file list and message boxes.
#include <string>

#include "wnd/fwapp.h"
#include "suite/modal_owner.h"

// Runs a program from start to exit around one CWinApp, which its constructor registers in the
// module state and the free functions find there. AfxWinMain fills in the names, calls
// InitInstance, then Run, which alternates between messages and idle turns until WM_QUIT leads to
// ExitInstance. The profile name set at start-up must be in place before settings are read or
// written, because the recent-file list is loaded and saved through the same profile calls.
// Message boxes pass through the application's virtual DoMessageBox, so a derived class can
// replace them.
IMPLEMENT_DYNAMIC(CWinApp, CCmdTarget)

void AfxDeleteTempGdiMaps();
BOOL AfxIsIdleMessage(MSG* pMsg);

CWinApp* AfxGetApp() { return AfxGetModuleState()->m_pCurrentWinApp; }

CWnd* AfxGetMainWnd() {
  CWinApp* pApp = AfxGetApp();
  return pApp != nullptr ? pApp->GetMainWnd() : nullptr;
}

LPCSTR AfxGetAppName() {
  LPCSTR lpszName = AfxGetModuleState()->m_lpszCurrentAppName;
  return lpszName != nullptr ? lpszName : "";
}

CWinApp::CWinApp(LPCSTR lpszAppName)
    : m_pszAppName(nullptr),
      m_pszExeName(nullptr),
      m_pszProfileName(nullptr),
      m_pszHelpFilePath(nullptr),
      m_hInstance(nullptr),
      m_hPrevInstance(nullptr),
      m_lpCmdLine(nullptr),
      m_nCmdShow(SW_SHOWNORMAL),
      m_pMainWnd(nullptr),
      m_msgCur(),
      m_pRecentFileList(nullptr),
      m_nWaitCursorCount(0),
      m_hcurWaitCursorRestore(nullptr) {
  // The name is copied into the object's own string, so the caller's buffer need not outlive the
  // call. A null name is left for AfxInitModuleApp to fill in.
  if (lpszAppName != nullptr) {
    m_strAppName = lpszAppName;
    m_pszAppName = m_strAppName;
  }
  AFX_MODULE_STATE* pState = AfxGetModuleState();
  pState->m_pCurrentWinApp = this;
  m_hInstance = pState->m_hCurrentInstanceHandle;
}

// Names of the module the application lives in: its file title, the application's
// name (string 0xE000 when the module has one) and the profile file "<title>.INI".
void AfxInitModuleApp(CWinApp* pApp) {
  AFX_MODULE_STATE* pState = AfxGetModuleState();
  pApp->m_hInstance = pState->m_hCurrentInstanceHandle;
  char szPath[MAX_PATH];
  DWORD nLen = ::GetModuleFileNameA(pApp->m_hInstance, szPath, MAX_PATH);
  // A path that failed or was cut at MAX_PATH counts as empty, so no half name becomes the title.
  if (nLen == 0 || nLen >= MAX_PATH) szPath[0] = '\0';
  CString strTitle(szPath);
  int nSlash = strTitle.ReverseFind('\\');
  if (nSlash >= 0) strTitle = strTitle.Mid(nSlash + 1);
  int nDot = strTitle.ReverseFind('.');
  // "C:\Tools\Demo.exe" has become "Demo.exe" and now turns into "Demo". A dot in first place is
  // kept, or the title would be empty.
  if (nDot > 0) strTitle = strTitle.Left(nDot);
  if (pApp->m_pszExeName == nullptr) {
    pApp->m_strExeName = strTitle;
    pApp->m_pszExeName = pApp->m_strExeName;
  }
  // Only names still null are filled in, so one set earlier wins. The executable name has to come
  // first, as this name and the profile name fall back on it.
  if (pApp->m_pszAppName == nullptr) {
    CString strName;
    if (!strName.LoadString(0xE000)) strName = pApp->m_pszExeName;
    pApp->m_strAppName = strName;
    pApp->m_pszAppName = pApp->m_strAppName;
  }
  if (pApp->m_pszProfileName == nullptr) {
    // A bare file name: the profile functions keep it in the Windows folder.
    pApp->m_strProfileName = CString(pApp->m_pszExeName) + ".INI";
    pApp->m_pszProfileName = pApp->m_strProfileName;
  }
  // The module state keeps a pointer into the application's string, not a copy; a later change of
  // m_strAppName would have to set it again.
  pState->m_lpszCurrentAppName = pApp->m_pszAppName;
}

BOOL AfxWinInit(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow) {
  CWinApp* pApp = AfxGetApp();
  // Without an application object there is nothing to fill in, and the call still succeeds;
  // AfxWinMain makes its own test for that case.
  if (pApp != nullptr) {
    AfxInitModuleApp(pApp);
    pApp->m_hPrevInstance = hPrevInstance;
    pApp->m_lpCmdLine = lpCmdLine;
    pApp->m_nCmdShow = nCmdShow;
  }
  (void)hInstance;
  return TRUE;
}

int AfxWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow) {
  CWinApp* pApp = AfxGetApp();
  if (pApp == nullptr || !AfxWinInit(hInstance, hPrevInstance, lpCmdLine, nCmdShow)) return -1;
  if (!pApp->InitInstance()) {
    // Start-up refused: nothing runs; the exit code comes from ExitInstance.
    if (pApp->m_pMainWnd != nullptr) pApp->m_pMainWnd->DestroyWindow();
    return pApp->ExitInstance();
  }
  return pApp->Run();
}

BOOL CWinApp::InitInstance() { return TRUE; }

int CWinApp::ExitInstance() {
  if (m_pRecentFileList != nullptr) SaveStdProfileSettings();
  // m_msgCur still holds the last message fetched. After Run that is WM_QUIT, whose wParam is the
  // exit code given to PostQuitMessage; if no message was ever fetched it is 0.
  return (int)m_msgCur.wParam;
}

BOOL CWinApp::IsIdleMessage(MSG* pMsg) { return AfxIsIdleMessage(pMsg); }

BOOL CWinApp::PumpMessage() {
  if (!::GetMessageA(&m_msgCur, nullptr, 0, 0)) return FALSE;
  // A message that PreTranslateMessage has used up must not be dispatched as well, or an
  // accelerator key would also reach the window as typing.
  if (!PreTranslateMessage(&m_msgCur)) {
    ::TranslateMessage(&m_msgCur);
    ::DispatchMessageA(&m_msgCur);
  }
  return TRUE;
}

// Idle turns run only while the queue is empty. After the last message OnIdle(0) returns TRUE and
// OnIdle(1) FALSE, which clears bIdle, and PumpMessage then blocks until something arrives. A
// message that IsIdleMessage accepts starts the count again at 0; others leave the idle state as
// it was.
int CWinApp::Run() {
  BOOL bIdle = TRUE;
  LONG lIdleCount = 0;
  for (;;) {
    while (bIdle && !::PeekMessageA(&m_msgCur, nullptr, 0, 0, PM_NOREMOVE)) {
      if (!OnIdle(lIdleCount++)) bIdle = FALSE;
    }
    do {
      if (!PumpMessage()) return ExitInstance();
      if (IsIdleMessage(&m_msgCur)) {
        bIdle = TRUE;
        lIdleCount = 0;
      }
    } while (::PeekMessageA(&m_msgCur, nullptr, 0, 0, PM_NOREMOVE));
  }
}

// Turn 0 updates the command state of the visible main window and its descendants; turn 1 clears
// the temporary maps. The result asks for another turn only after turn 0, so a derived class with
// more idle work has to return TRUE itself for later counts.
BOOL CWinApp::OnIdle(LONG lCount) {
  if (lCount <= 0) {
    CWnd* pMainWnd = m_pMainWnd;
    if (pMainWnd != nullptr && pMainWnd->m_hWnd != nullptr && pMainWnd->IsWindowVisible()) {
      // The main window is called directly because the next call reaches only its descendants.
      pMainWnd->WindowProc(WM_IDLEUPDATECMDUI, TRUE, 0);
      pMainWnd->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
    }
  } else if (lCount == 1) {
    CWnd::DeleteTempMap();
    AfxDeleteTempGdiMaps();
    CMenu::DeleteTempMap();
    CImageList::DeleteTempMap();
  }
  return lCount < 1;
}

BOOL CWinApp::PreTranslateMessage(MSG* pMsg) {
  CWnd* pMainWnd = m_pMainWnd;
  HWND hWndMain = CWnd::SafeHwndOf(pMainWnd);
  if (CWnd::WalkPreTranslateTree(hWndMain, pMsg)) return TRUE;
  // Keys typed in a modeless window the main window owns still reach its accelerators.
  if (pMainWnd != nullptr && pMsg->hwnd != nullptr) {
    // Climbs from the control that got the message to its top-level window, since ownership is a
    // relation between top-level windows.
    HWND hWndTop = pMsg->hwnd;
    while (::GetWindowLongA(hWndTop, GWL_STYLE) & WS_CHILD) hWndTop = ::GetParent(hWndTop);
    if (hWndTop != hWndMain && ::GetWindow(hWndTop, GW_OWNER) == hWndMain) return pMainWnd->PreTranslateMessage(pMsg);
  }
  return FALSE;
}

BOOL CFileFlow::s_bRunning = FALSE;

BOOL CWinApp::IsFileFlowCommand(UINT nID) const {
  switch (nID) {
    case ID_FILE_NEW: case ID_FILE_OPEN: case ID_FILE_CLOSE: case ID_FILE_SAVE: case ID_FILE_SAVE_AS:
      return TRUE;
    default:
      // The range covers the sixteen recent-file commands, the same one the message map gives to
      // OnOpenRecentFile.
      return nID >= ID_FILE_MRU_FILE1 && nID <= ID_FILE_MRU_FILE16;
  }
}

int CWinApp::DoMessageBox(LPCSTR lpszPrompt, UINT nType, UINT) {
  // The owner is the framework's choice, else the active window, and suite::MessageBoxOwner has
  // the last word on it.
  HWND hWndOwner = CWnd::SafeHwndOf(CWnd::GetSafeOwner(nullptr));
  if (hWndOwner == nullptr) hWndOwner = ::GetActiveWindow();
  hWndOwner = suite::MessageBoxOwner(hWndOwner);
  // A message box without an icon gets the one its buttons suggest.
  if ((nType & MB_ICONMASK) == 0) {
    // An icon the caller asked for is kept. MB_YESNO alone gains the question mark, while button
    // sets not listed, such as MB_RETRYCANCEL, stay without an icon.
    switch (nType & MB_TYPEMASK) {
      case MB_OK:
      case MB_OKCANCEL:
        nType |= MB_ICONEXCLAMATION;
        break;
      case MB_YESNO:
      case MB_YESNOCANCEL:
        nType |= MB_ICONQUESTION;
        break;
      default:
        break;
    }
  }
  return ::MessageBoxA(hWndOwner, lpszPrompt, m_pszAppName != nullptr ? m_pszAppName : "", nType);
}

int AfxMessageBox(LPCSTR lpszText, UINT nType, UINT nIDHelp) {
  CWinApp* pApp = AfxGetApp();
  if (pApp != nullptr) return pApp->DoMessageBox(lpszText, nType, nIDHelp);
  return ::MessageBoxA(suite::MessageBoxOwner(::GetActiveWindow()), lpszText, AfxGetAppName(), nType);
}

int AfxMessageBox(UINT nIDPrompt, UINT nType, UINT nIDHelp) {
  CString strPrompt;
  strPrompt.LoadString(nIDPrompt);
  // A help id of -1 stands for "same as the prompt", so each message string can have its own help
  // topic.
  if (nIDHelp == (UINT)-1) nIDHelp = nIDPrompt;
  return AfxMessageBox(strPrompt, nType, nIDHelp);
}

void AfxReportException(const CException* e) {
  UINT nIDPrompt = IDP_FW_INTERNAL_FAILURE;
  const char* pszFallback = "An unexpected error occurred; the operation was not completed.";
  // The kind of exception picks both the string id and the fallback text; file and archive errors
  // share one message, and any other kind gets the general one.
  if (e->IsKindOf(RUNTIME_CLASS(CMemoryException))) {
    nIDPrompt = IDP_FW_NO_MEMORY;
    pszFallback = "Out of memory.";
  } else if (e->IsKindOf(RUNTIME_CLASS(CFileException)) || e->IsKindOf(RUNTIME_CLASS(CArchiveException))) {
    nIDPrompt = IDP_FW_FILE_ERROR;
    pszFallback = "A file could not be read or written; the operation was not completed.";
  }
  // A module without the framework's string table still gets a message.
  CString strPrompt;
  if (!strPrompt.LoadString(nIDPrompt)) strPrompt = pszFallback;
  AfxMessageBox(strPrompt, MB_ICONEXCLAMATION, nIDPrompt);
}

// ----- profile ------------------------------------------------------------------------

UINT CWinApp::GetProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nDefault) {
  return ::GetPrivateProfileIntA(lpszSection, lpszEntry, nDefault, m_pszProfileName);
}

BOOL CWinApp::WriteProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nValue) {
  // The longest value, "-2147483648", takes 11 characters and the closing zero, so 16 are enough.
  char szValue[16];
  wsprintfA(szValue, "%d", nValue);
  return ::WritePrivateProfileStringA(lpszSection, lpszEntry, szValue, m_pszProfileName);
}

CString CWinApp::GetProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszDefault) {
  if (lpszDefault == nullptr) lpszDefault = "";
  CString strValue;
  // The call reports a cut value only by filling the buffer: grow until it fits.
  for (DWORD nSize = 256; nSize <= 65536; nSize *= 2) {
    DWORD nLen = ::GetPrivateProfileStringA(lpszSection, lpszEntry, lpszDefault, strValue.GetBuffer((int)nSize),
                                            nSize, m_pszProfileName);
    strValue.ReleaseBuffer((int)nLen);
    // With a 256-byte buffer a result of 255 may be a cut value, so the next turn tries 512. A
    // value of exactly 255 characters costs one turn more but comes out the same. After 65536 the
    // loop ends and keeps what was read.
    if (nLen < nSize - 1) break;
  }
  return strValue;
}

BOOL CWinApp::WriteProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszValue) {
  // Windows takes a null value as "delete the entry" and a null entry as "delete the section";
  // WriteList relies on the second.
  return ::WritePrivateProfileStringA(lpszSection, lpszEntry, lpszValue, m_pszProfileName);
}

void CWinApp::LoadStdProfileSettings(UINT nMaxMRU) {
  // Sixteen is the number of command ids from ID_FILE_MRU_FILE1 to ID_FILE_MRU_FILE16; a longer
  // list would give menu items ids outside that range.
  if (nMaxMRU > 16) nMaxMRU = 16;
  delete m_pRecentFileList;
  m_pRecentFileList = nullptr;
  if (nMaxMRU == 0) return;
  m_pRecentFileList = new CRecentFileList(0, "Recent File List", "File%d", (int)nMaxMRU);
  m_pRecentFileList->ReadList();
}

void CWinApp::SaveStdProfileSettings() {
  if (m_pRecentFileList != nullptr) m_pRecentFileList->WriteList();
}

void CWinApp::AddToRecentFileList(LPCSTR lpszPathName) {
  if (m_pRecentFileList != nullptr) m_pRecentFileList->Add(lpszPathName);
}

void CWinApp::OnUpdateRecentFileMenu(CCmdUI* pCmdUI) {
  if (m_pRecentFileList == nullptr)
    pCmdUI->Enable(FALSE);
  else
    m_pRecentFileList->UpdateMenu(pCmdUI);
}

BOOL CWinApp::OnOpenRecentFile(UINT nID) {
  if (m_pRecentFileList == nullptr) return FALSE;
  int nIndex = (int)(nID - ID_FILE_MRU_FILE1);
  // FALSE reports the command as not handled. An empty slot counts as no file, so its command
  // never reaches OpenDocumentFile.
  if (nIndex < 0 || nIndex >= m_pRecentFileList->GetSize() || (*m_pRecentFileList)[nIndex].IsEmpty())
    return FALSE;
  // A file that no longer opens leaves the list.
  if (OpenDocumentFile((*m_pRecentFileList)[nIndex]) == nullptr) m_pRecentFileList->Remove(nIndex);
  return TRUE;
}

void CWinApp::OnAppExit() {
  // Closing is requested by message, so the main window handles it as it would its own close
  // button and can still refuse.
  if (m_pMainWnd != nullptr) m_pMainWnd->SendMessage(WM_CLOSE);
}

void CWinApp::SetDialogBkColor(COLORREF clrCtlBk, COLORREF clrCtlText) {
  AFX_MODULE_STATE* pState = AfxGetModuleState();
  // The module state owns the brush, so the old one is deleted before its handle is overwritten.
  if (pState->m_hDlgBkBrush != nullptr) ::DeleteObject(pState->m_hDlgBkBrush);
  pState->m_hDlgBkBrush = ::CreateSolidBrush(clrCtlBk);
  pState->m_crDlgTextClr = clrCtlText;
}

HCURSOR CWinApp::LoadCursor(LPCSTR lpszResourceName) const {
  return ::LoadCursorA(AfxFindResourceHandle(lpszResourceName, RT_GROUP_CURSOR), lpszResourceName);
}

HICON CWinApp::LoadIcon(LPCSTR lpszResourceName) const {
  return ::LoadIconA(AfxFindResourceHandle(lpszResourceName, RT_GROUP_ICON), lpszResourceName);
}

// Codes are 1 to begin, -1 to end and 0 to show the current state again. Begin, begin, end leaves
// the count at 1 and the hourglass on; one more end reaches 0 and puts back the cursor saved by
// the first begin. Only the step from 0 to 1 saves, or a nested begin would save the hourglass
// itself.
void CWinApp::DoWaitCursor(int nCode) {
  m_nWaitCursorCount += nCode;
  if (m_nWaitCursorCount < 0) m_nWaitCursorCount = 0;
  if (m_nWaitCursorCount > 0) {
    HCURSOR hcurPrev = ::SetCursor(::LoadCursorA(nullptr, IDC_WAIT));
    if (nCode > 0 && m_nWaitCursorCount == 1) m_hcurWaitCursorRestore = hcurPrev;
  } else {
    ::SetCursor(m_hcurWaitCursorRestore != nullptr ? m_hcurWaitCursorRestore : ::LoadCursorA(nullptr, IDC_ARROW));
  }
}

// Only the first recent-file id has an update handler, because that one call rebuilds the items of
// the whole list.
BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
  ON_UPDATE_COMMAND_UI(ID_FILE_MRU_FILE1, OnUpdateRecentFileMenu)
  ON_COMMAND_EX_RANGE(ID_FILE_MRU_FILE1, ID_FILE_MRU_FILE16, OnOpenRecentFile)
  ON_COMMAND(ID_APP_EXIT, OnAppExit)
  ON_COMMAND(ID_FILE_NEW, OnFileNew)
  ON_COMMAND(ID_FILE_OPEN, OnFileOpen)
  ON_COMMAND(ID_FILE_PRINT_SETUP, OnFilePrintSetup)
END_MESSAGE_MAP()

// ----- recent files ---------------------------------------------------------------------

CRecentFileList::CRecentFileList(UINT nStart, LPCSTR lpszSection, LPCSTR lpszEntryFormat, int nSize,
                                 int nMaxDispLen)
    : m_nSize(nSize > 0 ? nSize : 1),
      m_arrNames(new CString[nSize > 0 ? nSize : 1]),
      m_strSectionName(lpszSection),
      m_strEntryFormat(lpszEntryFormat),
      m_nStart(nStart),
      m_nMaxDisplayLength(nMaxDispLen) {}

CRecentFileList::~CRecentFileList() { delete[] m_arrNames; }

// Moves a path to the front without listing it twice. In a full list A, B, C, D, adding C stops
// the search at index 2 and gives C, A, B, D. Adding E stops at the last index, 3, so D is
// overwritten and E, A, B, C remains.
void CRecentFileList::Add(LPCSTR lpszPathName) {
  char szFull[MAX_PATH];
  // Full paths make two spellings of one file compare equal; if the full path fails or is too
  // long, the name is stored as given.
  DWORD nLen = ::GetFullPathNameA(lpszPathName, MAX_PATH, szFull, nullptr);
  CString strPath = (nLen > 0 && nLen < MAX_PATH) ? CString(szFull) : CString(lpszPathName);
  int iMRU = 0;
  for (; iMRU < m_nSize - 1; iMRU++)
    if (m_arrNames[iMRU].CompareNoCase(strPath) == 0) break;
  for (; iMRU > 0; iMRU--) m_arrNames[iMRU] = m_arrNames[iMRU - 1];
  m_arrNames[0] = strPath;
}

void CRecentFileList::Remove(int nIndex) {
  if (nIndex < 0 || nIndex >= m_nSize) return;
  // Later names move up to close the gap, since UpdateMenu stops at the first empty name.
  for (int iMRU = nIndex; iMRU < m_nSize - 1; iMRU++) m_arrNames[iMRU] = m_arrNames[iMRU + 1];
  m_arrNames[m_nSize - 1].Empty();
}

void CRecentFileList::ReadList() {
  CWinApp* pApp = AfxGetApp();
  if (pApp == nullptr) return;
  for (int iMRU = 0; iMRU < m_nSize; iMRU++) {
    CString strEntry;
    // Entries count from 1 while the array counts from 0: index 0 is "File1". A missing entry
    // reads as an empty name.
    strEntry.Format(m_strEntryFormat, iMRU + 1);
    m_arrNames[iMRU] = pApp->GetProfileString(m_strSectionName, strEntry);
  }
}

void CRecentFileList::WriteList() {
  CWinApp* pApp = AfxGetApp();
  if (pApp == nullptr) return;
  // The section is written afresh, so entries of a longer earlier list go too.
  pApp->WriteProfileString(m_strSectionName, nullptr, nullptr);
  for (int iMRU = 0; iMRU < m_nSize; iMRU++) {
    if (m_arrNames[iMRU].IsEmpty()) continue;
    CString strEntry;
    strEntry.Format(m_strEntryFormat, iMRU + 1);
    pApp->WriteProfileString(m_strSectionName, strEntry, m_arrNames[iMRU]);
  }
}

namespace {
// "&1 name" with any '&' of the name doubled; a path longer than the display
// length shows only its file name.
CString MenuText(int nNumber, const CString& strPath, int nMaxDisplayLength) {
  CString strName = strPath;
  if (strName.GetLength() > nMaxDisplayLength) {
    int nSlash = strName.ReverseFind('\\');
    if (nSlash >= 0) strName = strName.Mid(nSlash + 1);
  }
  // Doubled because a menu takes a single '&' as the mark of an access key: file 1, "C:\A&B.txt",
  // becomes "&1 C:\A&&B.txt". The length was tested before this, so the extra characters do not
  // count.
  strName.Replace("&", "&&");
  CString strText;
  strText.Format("&%d ", nNumber);
  return strText + strName;
}
}  // namespace

// Replaces the placeholder, or the items of an earlier update, with the current names. With three
// names and the first item at position 5, they go in at 5, 6 and 7; m_nIndex ends at 8 and is set
// back to 7, so the caller's own step leads to the item behind them.
void CRecentFileList::UpdateMenu(CCmdUI* pCmdUI) {
  CMenu* pMenu = pCmdUI->m_pMenu;
  if (pMenu == nullptr) return;
  if (m_arrNames[0].IsEmpty()) {
    pCmdUI->Enable(FALSE);  // no files: the placeholder item stays, greyed
    return;
  }
  // Deleted by command id, as some of these items may not exist and positions shift with each
  // deletion.
  for (int iMRU = 0; iMRU < m_nSize; iMRU++) pMenu->DeleteMenu(pCmdUI->m_nID + iMRU, MF_BYCOMMAND);
  // Ids rise in list order, which is how OnOpenRecentFile gets the index back from the command.
  UINT nID = pCmdUI->m_nID;
  for (int iMRU = 0; iMRU < m_nSize && !m_arrNames[iMRU].IsEmpty(); iMRU++) {
    pMenu->InsertMenu(pCmdUI->m_nIndex++, MF_STRING | MF_BYPOSITION, nID++,
                      MenuText(iMRU + 1 + (int)m_nStart, m_arrNames[iMRU], m_nMaxDisplayLength));
  }
  pCmdUI->m_nIndex--;  // the loop goes on after the last item put in
  // The number of items may have changed, so the caller's loop limit is counted afresh.
  pCmdUI->m_nIndexMax = pMenu->GetMenuItemCount();
  pCmdUI->m_bEnableChanged = TRUE;
}
