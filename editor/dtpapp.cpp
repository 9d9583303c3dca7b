#include "dtpapp.h"

BEGIN_MESSAGE_MAP(CDtpApp, CWinApp)
  ON_COMMAND(ID_APP_ABOUT, OnAppAbout)
END_MESSAGE_MAP()

CDtpApp::CDtpApp() = default;

BOOL CDtpApp::InitInstance() {
  if (ActivateRunningCopy()) return FALSE;  // the command line is not passed on
  SetDialogBkColor(RGB(192, 192, 192), RGB(0, 0, 0));
  if (!AfxOleInit()) {
    AfxMessageBox(IDP_OLE_INIT_FAILED);
    return FALSE;
  }
  LoadStdProfileSettings(4);
  char module[MAX_PATH] = "";
  GetModuleFileNameA(m_hInstance, module, MAX_PATH);
  StartUp(module, ProfileStore{m_pszProfileName, m_pszExeName});
  return OpenMainWindow();
}

BOOL CDtpApp::OpenMainWindow() {
  // The document template with the main frame and the editing view, and the
  // command line, come with the editor's frame.
  return m_pMainWnd != nullptr;
}

int CDtpApp::ExitInstance() {
  ShutDown();
  return CWinApp::ExitInstance();
}

void CDtpApp::OnAppAbout() {
  CAboutDlg about(m_hSkin[1]);  // OK.BMP
  about.DoModal();
}

CAboutDlg::CAboutDlg(HGLOBAL hOkPicture, CWnd* pParent) : CDialog(IDD_ABOUTBOX, pParent), m_hOkPicture(hOkPicture) {}

BOOL CAboutDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  CenterWindow();
  CWnd* pOk = GetDlgItem(IDOK);
  const BITMAPINFOHEADER* pHeader =
      m_hOkPicture != nullptr ? static_cast<const BITMAPINFOHEADER*>(GlobalLock(m_hOkPicture)) : nullptr;
  if (pHeader != nullptr && pOk != nullptr) {
    int width, height;
    if (pHeader->biSize == sizeof(BITMAPCOREHEADER)) {
      const BITMAPCOREHEADER* pCore = reinterpret_cast<const BITMAPCOREHEADER*>(pHeader);
      width = pCore->bcWidth;
      height = pCore->bcHeight;
    } else {
      width = pHeader->biWidth;
      height = pHeader->biHeight < 0 ? -pHeader->biHeight : pHeader->biHeight;
    }
    CRect button;
    pOk->GetWindowRect(&button);
    ScreenToClient(&button);
    pOk->MoveWindow(button.left, button.top, width, height);
  }
  if (m_hOkPicture != nullptr) GlobalUnlock(m_hOkPicture);
  return TRUE;
}
