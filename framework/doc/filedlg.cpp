// The common file dialog with the framework's hook.
#include "doc/fwfiledlg.h"

// Wraps the Windows common dialogs for files and colours in dialog objects. CFileDialog fills an
// OPENFILENAMEA that points into its own buffers; DoModal adds the hook, which attaches the object
// to the dialog's child window on WM_INITDIALOG, and from then on notifications reach the virtual
// handlers. While an Explorer-style dialog is open the path getters ask the window itself, and
// after it has closed they read the result buffer. CColorDialog needs no hook and just runs
// ChooseColorA on its structure.
IMPLEMENT_DYNAMIC(CFileDialog, CDialog)

void AfxInitCommonControls();

namespace {
const DWORD kFileBufferSize = 64 * 1024;  // room for a multiple selection
}

// The child dialog's messages reach AfxWndProc once it is attached (on
// WM_INITDIALOG); what the object leaves to the default comes back here.
UINT_PTR CALLBACK AfxFileDialogHook(HWND hWnd, UINT message, WPARAM, LPARAM lParam) {
  if (message != WM_INITDIALOG) return 0;
  auto* pOfn = reinterpret_cast<OPENFILENAMEA*>(lParam);
  // DoModal stored the object's address in lCustData; this is how the plain callback finds its
  // object.
  auto* pDlg = reinterpret_cast<CFileDialog*>(pOfn->lCustData);
  if (pDlg == nullptr || !pDlg->SubclassWindow(hWnd)) return TRUE;
  return (UINT_PTR)pDlg->OnInitDialog();
}

CFileDialog::CFileDialog(BOOL bOpenFileDialog, LPCSTR lpszDefExt, LPCSTR lpszFileName, DWORD dwFlags,
                         LPCSTR lpszFilter, CWnd* pParentWnd)
    : m_bOpenFileDialog(bOpenFileDialog), m_szFileName(kFileBufferSize, '\0') {
  m_pParentWnd = pParentWnd;
  memset(&m_ofn, 0, sizeof(m_ofn));
  m_szFileTitle[0] = '\0';
  m_ofn.lStructSize = sizeof(m_ofn);
  // The structure keeps raw pointers into this object, so the buffer must not be resized and the
  // object must not move. lpszDefExt is stored as passed and has to live until DoModal is done.
  m_ofn.lpstrFile = m_szFileName.data();
  m_ofn.nMaxFile = kFileBufferSize;
  m_ofn.lpstrFileTitle = m_szFileTitle;
  m_ofn.nMaxFileTitle = MAX_PATH;
  m_ofn.lpstrDefExt = lpszDefExt;
  m_ofn.Flags = dwFlags | OFN_EXPLORER | OFN_ENABLEHOOK;
  if (lpszFileName != nullptr) lstrcpynA(m_szFileName.data(), lpszFileName, (int)kFileBufferSize);
  if (lpszFilter != nullptr) {
    // The bars become NULs; the string ends in two NULs either way.
    m_strFilter = lpszFilter;
    // "Text|*.txt" becomes "Text|*.txt|" and then "Text", NUL, "*.txt", NUL, with the string's own
    // terminator as the second NUL. A filter that already ends in bars merely gets one more.
    m_strFilter += '|';
    // There is no ReleaseBuffer to match: it would measure the text again and cut it at the first
    // NUL.
    LPSTR pch = m_strFilter.GetBuffer(m_strFilter.GetLength());
    for (LPSTR p = pch; *p != '\0'; p++)
      if (*p == '|') *p = '\0';
    m_ofn.lpstrFilter = pch;  // the buffer stays as it is from here on
  }
}

INT_PTR CFileDialog::DoModal() {
  AfxInitCommonControls();
  m_ofn.Flags |= OFN_ENABLEHOOK;
  m_ofn.lpfnHook = AfxFileDialogHook;
  m_ofn.lCustData = reinterpret_cast<LPARAM>(this);
  if (m_ofn.hwndOwner == nullptr) m_ofn.hwndOwner = SafeHwndOf(GetSafeOwner(m_pParentWnd));
  if ((m_ofn.Flags & OFN_ENABLETEMPLATE) && m_ofn.hInstance == nullptr)
    m_ofn.hInstance = AfxFindResourceHandle(m_ofn.lpTemplateName, RT_DIALOG);
  BOOL bResult = m_bOpenFileDialog ? ::GetOpenFileNameA(&m_ofn) : ::GetSaveFileNameA(&m_ofn);
  // The child is gone with the dialog; forget it whatever the outcome.
  if (m_hWnd != nullptr) Detach();
  if (bResult) return IDOK;
  // Both dialog functions return FALSE for a cancel and for an error; an extended error of zero
  // means the user cancelled.
  return ::CommDlgExtendedError() == 0 ? IDCANCEL : -1;
}

namespace {
// Sends the message twice, first without a buffer to learn the size, then to fetch the text. A
// result of zero or less gives an empty string.
CString DialogString(HWND hDlg, UINT nMessage) {
  CString str;
  int nLen = (int)::SendMessageA(hDlg, nMessage, 0, 0);
  if (nLen <= 0) return str;
  ::SendMessageA(hDlg, nMessage, (WPARAM)(nLen + 1), (LPARAM)str.GetBuffer(nLen + 1));
  str.ReleaseBuffer();
  return str;
}
}  // namespace

BEGIN_MESSAGE_MAP(CFileDialog, CDialog)
  ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

HBRUSH CFileDialog::OnCtlColor(CDC*, CWnd* pWnd, UINT) {
  LRESULT lResult = 0;
  // A control's colour request is offered to the control itself first. The dialog's own request is
  // not, as it would come straight back here.
  if (pWnd != nullptr && pWnd->m_hWnd != m_hWnd && ReflectLastMsg(pWnd->m_hWnd, &lResult))
    return reinterpret_cast<HBRUSH>(lResult);
  return reinterpret_cast<HBRUSH>(Default());
}

CString CFileDialog::GetPathName() const {
  // The attached window is a child of the real dialog, so the query goes to its parent.
  if (m_hWnd != nullptr && IsExplorer()) return DialogString(::GetParent(m_hWnd), CDM_GETFILEPATH);
  if ((m_ofn.Flags & OFN_ALLOWMULTISELECT) == 0) return CString(m_ofn.lpstrFile);
  // For a multiple selection this is the first file chosen.
  POSITION pos = GetStartPosition();
  return pos != nullptr ? GetNextPathName(pos) : CString();
}

CString CFileDialog::GetFileName() const {
  CString strPath = GetPathName();
  int nSlash = strPath.ReverseFind('\\');
  return nSlash >= 0 ? strPath.Mid(nSlash + 1) : strPath;
}

// What follows the last dot counts: "a.tar.gz" gives "gz" here and "a.tar" as the title.
CString CFileDialog::GetFileExt() const {
  CString strName = GetFileName();
  int nDot = strName.ReverseFind('.');
  return nDot >= 0 ? strName.Mid(nDot + 1) : CString();
}

CString CFileDialog::GetFileTitle() const {
  CString strName = GetFileName();
  int nDot = strName.ReverseFind('.');
  return nDot >= 0 ? strName.Left(nDot) : strName;
}

CString CFileDialog::GetFolderPath() const {
  if (m_hWnd != nullptr && IsExplorer()) return DialogString(::GetParent(m_hWnd), CDM_GETFOLDERPATH);
  if (m_hWnd != nullptr) {
    // The old layout walks the current folder as the user moves through its folder list.
    char szFolder[MAX_PATH];
    DWORD nLen = ::GetCurrentDirectoryA(MAX_PATH, szFolder);
    return nLen > 0 && nLen < MAX_PATH ? CString(szFolder) : CString();
  }
  CString strPath = GetPathName();
  int nSlash = strPath.ReverseFind('\\');
  return nSlash >= 0 ? strPath.Left(nSlash) : CString();
}

// A multiple selection comes back as the folder, NUL, each name, NUL, and a final NUL;
// a single file as its full path.
POSITION CFileDialog::GetStartPosition() const {
  return m_ofn.lpstrFile[0] != '\0' ? reinterpret_cast<POSITION>(m_ofn.lpstrFile) : nullptr;
}

// For the folder "C:\d" with the names "a" and "b", nFolderLen is 4. The first call skips to
// offset 5, returns "C:\d\a" and leaves the position at 7. The second returns "C:\d\b", finds the
// final NUL at 9 and sets the position to NULL.
CString CFileDialog::GetNextPathName(POSITION& pos) const {
  LPCSTR lpsz = reinterpret_cast<LPCSTR>(pos);
  LPCSTR lpszFolder = m_ofn.lpstrFile;
  LPCSTR lpszEnd = m_ofn.lpstrFile + m_ofn.nMaxFile;
  size_t nFolderLen = strnlen(lpszFolder, m_ofn.nMaxFile);
  // One name only: the buffer holds a full path.
  if (lpszFolder + nFolderLen + 1 >= lpszEnd || lpszFolder[nFolderLen + 1] == '\0') {
    pos = nullptr;
    return CString(lpszFolder, (int)nFolderLen);
  }
  if (lpsz == lpszFolder) lpsz += nFolderLen + 1;
  size_t nLen = strnlen(lpsz, (size_t)(lpszEnd - lpsz));
  LPCSTR lpszNext = lpsz + nLen + 1;
  pos = (lpszNext < lpszEnd && *lpszNext != '\0') ? reinterpret_cast<POSITION>(const_cast<LPSTR>(lpszNext)) : nullptr;
  CString strPath(lpszFolder, (int)nFolderLen);
  // A root folder such as "C:\" already ends in a backslash and must not get a second one.
  if (strPath.GetLength() > 0 && strPath[strPath.GetLength() - 1] != '\\') strPath += '\\';
  return strPath + CString(lpsz, (int)nLen);
}

void CFileDialog::OnInitDone() {}
void CFileDialog::OnFileNameChange() {}
void CFileDialog::OnFolderChange() {}
void CFileDialog::OnTypeChange() {}
// FALSE accepts the file name; an override returning nonzero keeps the dialog open.
BOOL CFileDialog::OnFileNameOK() { return FALSE; }

BOOL CFileDialog::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  NMHDR* pNMHDR = reinterpret_cast<NMHDR*>(lParam);
  LRESULT lResult = 0;
  switch (pNMHDR->code) {
    case CDN_INITDONE:
      OnInitDone();
      break;
    case CDN_SELCHANGE:
      OnFileNameChange();
      break;
    case CDN_FOLDERCHANGE:
      OnFolderChange();
      break;
    case CDN_TYPECHANGE:
      OnTypeChange();
      break;
    case CDN_FILEOK:
      lResult = OnFileNameOK();
      break;
    default:
      return CDialog::OnNotify(wParam, lParam, pResult);
  }
  // A dialog procedure's return value only says whether a message was handled, so the answer to
  // the notification is passed on separately.
  return AfxSetDialogResult(m_hWnd, lResult, pResult);
}

IMPLEMENT_DYNAMIC(CColorDialog, CDialog)

CColorDialog::CColorDialog(COLORREF clrInit, DWORD dwFlags, CWnd* pParentWnd) {
  m_pParentWnd = pParentWnd;
  memset(&m_cc, 0, sizeof(m_cc));
  for (COLORREF& clr : m_clrCustom) clr = RGB(255, 255, 255);
  m_cc.lStructSize = sizeof(m_cc);
  m_cc.rgbResult = clrInit;
  m_cc.lpCustColors = m_clrCustom;
  // Without CC_RGBINIT the dialog would ignore the initial colour in rgbResult.
  m_cc.Flags = dwFlags | CC_RGBINIT;
}

INT_PTR CColorDialog::DoModal() {
  if (m_cc.hwndOwner == nullptr) m_cc.hwndOwner = SafeHwndOf(GetSafeOwner(m_pParentWnd));
  return ::ChooseColorA(&m_cc) ? IDOK : IDCANCEL;
}
