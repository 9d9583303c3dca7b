#include "dtpapp.h"

#include "dtpdoc.h"
#include "dtpview.h"
#include "editor_res.h"
#include "mainfrm.h"
#include "objectdlgs.h"
#include "viewmath.h"

BEGIN_MESSAGE_MAP(CDtpApp, CWinApp)
  ON_COMMAND(ID_APP_ABOUT, OnAppAbout)
  ON_COMMAND(ID_FILE_NEW, OnFileNew)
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
  SetObjectDialogs(EditorObjectDialogs());
  return OpenMainWindow();
}

BOOL CDtpApp::OpenMainWindow() {
  AddDocTemplate(new CSingleDocTemplate(IDR_MAINFRAME, RUNTIME_CLASS(CDtpDocument), RUNTIME_CLASS(CMainFrame),
                                        RUNTIME_CLASS(CDtpView)));
  EnableShellOpen();
  RegisterShellFileTypes(TRUE);

  CString strLine = m_lpCmdLine != nullptr ? m_lpCmdLine : "";
  strLine.TrimLeft();
  strLine.TrimRight();
  if (strLine.IsEmpty()) {
    OnFileNew();
  } else if (ParseCommandLine()) {
    if (m_nMode < kModeCard || m_nMode > kModePoster) return FALSE;
    OnFileNew();
  } else {
    OpenDocumentFile(CommandLinePath(m_lpCmdLine));
    if (m_nMode == kModeNone) m_nMode = ModeForKind(g_nCurDocKind);
  }

  if (m_pMainWnd == nullptr) return FALSE;
  m_pMainWnd->DragAcceptFiles();
  m_pMainWnd->SendMessage(WM_QUERYNEWPALETTE);
  m_pMainWnd->ShowWindow(SW_SHOWMAXIMIZED);
  m_pMainWnd->UpdateWindow();
  return TRUE;
}

BOOL CDtpApp::ParseCommandLine() { return ParseModeSwitch(m_lpCmdLine, &m_nMode); }

void CDtpApp::OnFileNew() {
  if (m_pDocTemplate == nullptr) return;
  g_nCurDocKind = KindForMode(m_nMode);
  g_nCurDocSubKind = 0;
  auto* pDoc = dynamic_cast<CDtpDocument*>(m_pDocTemplate->OpenDocumentFile(nullptr));
  if (pDoc == nullptr) return;
  pDoc->CreatePagesForPrinter(m_bDesignMode);
  pDoc->UpdateAllViews(nullptr, kHintGeometry);
  pDoc->SetModifiedFlag(FALSE);
}

CDocument* CDtpApp::OpenDocumentFile(LPCSTR lpszFileName) {
  auto* pDoc = dynamic_cast<CDtpDocument*>(CWinApp::OpenDocumentFile(lpszFileName));
  if (pDoc == nullptr) return nullptr;
  g_nCurDocKind = pDoc->m_nKind;
  g_nCurDocSubKind = pDoc->m_nSubKind;
  return pDoc;
}

int CDtpApp::ExitInstance() {
  // Objects copied to the clipboard stay there after the program ends.
  COleDataSource::FlushClipboard();
  ShutDown();
  return CWinApp::ExitInstance();
}

void CDtpApp::OnAppAbout() {
  CAboutDlg about(m_hSkin);
  about.DoModal();
}

namespace {
const SkinButton kAboutButtons[] = {{IDOK, kSkinOk, kSkinOkDown}};
}  // namespace

CAboutDlg::CAboutDlg(const HGLOBAL* pSkin, CWnd* pParent)
    : CSkinDialog(IDD_ABOUTBOX, kAboutButtons, 1, pSkin, pParent) {}

BOOL CAboutDlg::OnInitDialog() {
  CSkinDialog::OnInitDialog();
  CenterWindow();
  return TRUE;
}
