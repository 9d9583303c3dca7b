#include "dtpapp.h"

#include <utility>

#include "curtain.h"
#include "dtpdoc.h"
#include "dtpview.h"
#include "editor_res.h"
#include "fileprint_res.h"
#include "layoutdlg.h"
#include "listfile.h"
#include "mainfrm.h"
#include "objectdlgs.h"
#include "printopt.h"
#include "savedlg.h"
#include "stickerdlg.h"
#include "viewmath.h"

BEGIN_MESSAGE_MAP(CDtpApp, CWinApp)
  ON_COMMAND(ID_APP_ABOUT, OnAppAbout)
  ON_COMMAND(ID_FILE_NEW, OnFileNew)
  ON_COMMAND(ID_FILE_OPEN, OnFileOpen)
  ON_COMMAND(ID_FILE_OPEN_TEMPLATE, OnFileOpenTemplate)
END_MESSAGE_MAP()

CDtpApp::CDtpApp() = default;

BOOL CDtpApp::InitInstance() {
  if (ActivateRunningCopy()) return FALSE;  // the command line is not passed on
  // The layout printer's context is made on a worker from the start and kept
  // for every layout after. Under Wine the driver loads holding the loader's
  // lock, which the windows' resources wait for, so this gains the start little.
  AfxPrepareLayoutPrinterDC();
  // The first window is the frame maximised (the new-document flow maximises
  // it anyway): shown once at its size rather than first at the default one.
  m_nCmdShow = SW_SHOWMAXIMIZED;
  SetDialogBkColor(RGB(192, 192, 192), RGB(0, 0, 0));
  LoadStdProfileSettings(4);
  char module[MAX_PATH] = "";
  GetModuleFileNameA(m_hInstance, module, MAX_PATH);
  StartUp(module, ProfileStore{m_pszProfileName, m_pszExeName});
  SetObjectDialogs(EditorObjectDialogs());
  if (!OpenMainWindow()) return FALSE;
  // OLE starts once the window is up: the clipboard, embedded items and the
  // Insert Object dialog start it themselves when one of them comes first (a
  // file or template with embedded items read at start-up).
  if (!AfxOleInit()) {
    AfxMessageBox(IDP_OLE_INIT_FAILED);
    return FALSE;
  }
  return TRUE;
}

BOOL CDtpApp::OpenMainWindow() {
  AddDocTemplate(new CSingleDocTemplate(IDR_MAINFRAME, RUNTIME_CLASS(CDtpDocument), RUNTIME_CLASS(CMainFrame),
                                        RUNTIME_CLASS(CDtpView)));
  EnableShellOpen();
  RegisterShellFileTypes(TRUE);

  CString strLine = m_lpCmdLine != nullptr ? m_lpCmdLine : "";
  strLine.TrimLeft();
  strLine.TrimRight();
  {
    // The first document's flow, as the commands' flows run.
    CFileFlow flow;
    if (strLine.IsEmpty()) {
      OnFileNew();
    } else if (ParseCommandLine()) {
      if (m_nMode < kModeCard || m_nMode > kModePoster) return FALSE;
      OnFileNew();
    } else {
      OpenDocumentFile(CommandLinePath(m_lpCmdLine));
      if (m_nMode == kModeNone) m_nMode = ModeForKind(g_nCurDocKind);
    }
  }

  if (m_pMainWnd == nullptr) return FALSE;
  m_pMainWnd->DragAcceptFiles();
  m_pMainWnd->SendMessage(WM_QUERYNEWPALETTE);
  m_pMainWnd->ShowWindow(SW_SHOWMAXIMIZED);
  m_pMainWnd->UpdateWindow();
  return TRUE;
}

BOOL CDtpApp::ParseCommandLine() {
  CommandLineSwitches read = ReadCommandLineSwitches(m_lpCmdLine);
  if (!read.bSwitches) {
    CString strLine = m_lpCmdLine != nullptr ? m_lpCmdLine : "";
    strLine.MakeUpper();
    strLine.TrimLeft(' ');
    strLine.TrimRight(' ');
    WriteSelectList(strLine, g_strProgDir);
    return FALSE;
  }
  if (read.bModeSet) m_nMode = read.nMode;
  if (!read.strListFile.IsEmpty()) ReadListFile(read.strListFile);
  return TRUE;
}

BOOL CDtpApp::ReadListFile(const CString& path) { return ReadImageListFile(path, g_strProgDir, m_strListImage); }

BOOL CDtpApp::IsFileFlowCommand(UINT nID) const {
  return nID == ID_FILE_OPEN_TEMPLATE || CWinApp::IsFileFlowCommand(nID);
}

namespace {

CDtpDocument* ActiveDocument(CWnd* pMainWnd) {
  auto* pFrame = dynamic_cast<CFrameWnd*>(pMainWnd);
  return pFrame != nullptr ? dynamic_cast<CDtpDocument*>(pFrame->GetActiveDocument()) : nullptr;
}

}  // namespace

void CDtpApp::OnFileNew() {
  if (m_pDocTemplate == nullptr) return;
  if (m_nMode == kModeSticker) return OnFileNewSticker();
  auto* pDoc = dynamic_cast<CDtpDocument*>(m_pDocTemplate->OpenDocumentFile(nullptr));
  if (pDoc == nullptr) return;
  if (m_pMainWnd != nullptr) m_pMainWnd->ShowWindow(SW_SHOWMAXIMIZED);

  CBackdropWnd curtain;
  g_nCurDocKind = KindForMode(m_nMode);
  if (curtain.m_hWnd != nullptr) curtain.ShowWindow(SW_SHOWNOACTIVATE);
  ChooseLayout(pDoc);
  curtain.DestroyWindow();
  if (m_pMainWnd != nullptr) m_pMainWnd->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

INT_PTR CDtpApp::RunLayoutGallery(CLayoutDlg& gallery) { return gallery.DoModal(); }

BOOL CDtpApp::ChooseLayout(CDtpDocument* pDoc) {
  CLayoutDlg gallery;
  if (RunLayoutGallery(gallery) != IDOK) return FALSE;
  ApplyLayoutTemplate(pDoc, gallery);
  pDoc->UpdateAllViews(nullptr, kHintGeometry);
  return TRUE;
}

void CDtpApp::ApplyLayoutTemplate(CDtpDocument* pDoc, const CLayoutDlg& gallery) {
  if (gallery.m_strTemplate.IsEmpty()) {
    pDoc->CreatePagesForPrinter(m_bDesignMode);
  } else {
    auto* pLayout = new CDtpDocument;
    pLayout->m_bAutoDelete = FALSE;
    if (pLayout->OnOpenDocument(g_strReadyDir + gallery.m_strTemplate)) {
      g_nCurDocSubKind = pLayout->m_nSubKind;
      pDoc->m_nPageWidth = pLayout->m_nPageWidth;
      pDoc->m_nPageHeight = pLayout->m_nPageHeight;
      pDoc->m_nMarginX = pLayout->m_nMarginX;
      pDoc->m_nMarginY = pLayout->m_nMarginY;
      if (pLayout->m_nKind == kDocSticker) {
        if ((pLayout->m_nSubKind & 1) != 0) {
          std::swap(pDoc->m_nPageWidth, pDoc->m_nPageHeight);
          std::swap(pDoc->m_nMarginX, pDoc->m_nMarginY);
        }
        pDoc->m_nMarginX = pDoc->m_nMarginY = 0;
        pDoc->m_labelLayout.Copy(pLayout->m_labelLayout);
        pDoc->m_bLabelLayoutSet = TRUE;
      }
      pDoc->CreatePagesForPrinter(m_bDesignMode);
      for (int i = 0; i < pLayout->GetPageCount() && i < pDoc->GetPageCount(); i++) {
        // The pending list picture goes into the layout's first page, and
        // with its objects into the document.
        if (i == 0 && g_nCurDocKind != kDocSticker) PlaceListImage(pLayout);
        CDtpPage* pFrom = pLayout->GetPage(i);
        CDtpPage* pTo = pDoc->GetPage(i);
        for (POSITION pos = pFrom->m_objects.GetHeadPosition(); pos != nullptr;)
          static_cast<CDtpObj*>(pFrom->m_objects.GetNext(pos))->Clone(pTo);
      }
      pDoc->m_strCategory = gallery.m_strCategory;
      pDoc->m_strTemplate = gallery.m_strTemplate;
      if (pDoc->m_nKind == kDocCalendar) {
        pDoc->UpdateAllViews(nullptr, kHintGeometry);
        OnIdle(0);
        if (m_pMainWnd != nullptr) m_pMainWnd->SendMessage(WM_COMMAND, ID_GENERATE_CALENDAR);
      }
    }
    delete pLayout;
  }
  pDoc->UpdateAllViews(nullptr, kHintGeometry);
  pDoc->SetModifiedFlag(FALSE);
}

void CDtpApp::OnFileOpenTemplate() {
  if (m_nMode == kModeSticker) {
    m_bReuseCurrentDoc = TRUE;
    OnFileNew();
    return;
  }
  if (m_pDocTemplate == nullptr) return;
  CLayoutDlg gallery;
  if (CDtpDocument* pCurrent = ActiveDocument(m_pMainWnd)) {
    gallery.m_strCategory = pCurrent->m_strCategory;
    gallery.m_strTemplate = pCurrent->m_strTemplate;
  }
  if (RunLayoutGallery(gallery) != IDOK) return;
  auto* pDoc = dynamic_cast<CDtpDocument*>(m_pDocTemplate->OpenDocumentFile(nullptr));
  if (pDoc != nullptr) ApplyLayoutTemplate(pDoc, gallery);
}

void CDtpApp::OnFileNewSticker() {
  CDtpDocument* pDoc = nullptr;
  auto* pFrame = dynamic_cast<CFrameWnd*>(m_pMainWnd);
  if (m_bReuseCurrentDoc && pFrame != nullptr) pDoc = dynamic_cast<CDtpDocument*>(pFrame->GetActiveDocument());
  if (pDoc == nullptr) pDoc = dynamic_cast<CDtpDocument*>(m_pDocTemplate->OpenDocumentFile(nullptr));
  if (pDoc == nullptr) return;
  pFrame = dynamic_cast<CFrameWnd*>(m_pMainWnd);
  if (m_pMainWnd != nullptr) m_pMainWnd->ShowWindow(SW_SHOWMAXIMIZED);
  g_nCurDocKind = kDocSticker;
  auto* pView = pFrame != nullptr ? dynamic_cast<CDtpView*>(pFrame->GetActiveView()) : nullptr;
  RunStickerSheet(pDoc, pView != nullptr ? pView->GetCurrentPage() : nullptr);
}

BOOL CDtpApp::RunStickerSheet(CDtpDocument* pDoc, CDtpPage* pPage) {
  return RunStickerSetting(pDoc, pPage, m_strListImage, m_bDesignMode, m_pMainWnd);
}

CDocument* CDtpApp::OpenDocumentFile(LPCSTR lpszFileName) {
  auto* pDoc = dynamic_cast<CDtpDocument*>(CWinApp::OpenDocumentFile(lpszFileName));
  if (pDoc == nullptr) return nullptr;
  g_nCurDocKind = pDoc->m_nKind;
  g_nCurDocSubKind = pDoc->m_nSubKind;
  // The handed picture is shown in the document, not saved into it: the file
  // stays as it was unless the user saves, and closing asks nothing for it.
  if (pDoc->m_nKind != kDocSticker) PlaceListImage(pDoc);
  CPrintDialog printer(TRUE, PD_NOPAGENUMS | PD_NOSELECTION | PD_HIDEPRINTTOFILE | PD_USEDEVMODECOPIES);
  if (GetPrinterDeviceDefaults(&printer.m_pd)) ApplyDocumentOrientation(&printer);
  return pDoc;
}

void CDtpApp::OnFileOpen() {
  CString strPath;
  if (!PromptOpenFileName(strPath)) return;
  if (OpenDocumentFile(strPath) == nullptr && m_pMainWnd != nullptr)
    m_pMainWnd->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

namespace {

// The document file dialog as both prompts use it: the kind's one file type,
// the projects folder, a child template of the program's, a path of at most
// MAX_PATH characters.
void PrepareFileDialog(CSaveDlg& dlg, UINT nTemplate, const CString& strFolder) {
  dlg.m_ofn.Flags |= OFN_ENABLETEMPLATE;
  dlg.m_ofn.lpTemplateName = MAKEINTRESOURCEA(nTemplate);
  dlg.m_ofn.hInstance = AfxGetResourceHandle();
  dlg.m_ofn.lpstrInitialDir = strFolder.IsEmpty() ? nullptr : static_cast<LPCSTR>(strFolder);
  dlg.m_ofn.nMaxFile = MAX_PATH;
}

}  // namespace

BOOL CDtpApp::PromptOpenFileName(CString& strPath) {
  CString strFilter = FileFilterOfKind(g_nCurDocKind);
  CSaveDlg dlg(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
               strFilter.IsEmpty() ? nullptr : static_cast<LPCSTR>(strFilter), m_pMainWnd);
  PrepareFileDialog(dlg, IDD_FILE_OPEN_PREVIEW, m_strProjectsDir);
  CString strTitle;
  strTitle.LoadString(IDS_FW_OPENFILE);
  dlg.m_ofn.lpstrTitle = strTitle;
  if (dlg.DoModal() != IDOK) return FALSE;
  strPath = dlg.GetPathName();
  return TRUE;
}

BOOL CDtpApp::PromptSaveFileName(LPSTR lpszPath) {
  CString strFilter = FileFilterOfKind(g_nCurDocKind);
  CSaveDlg dlg(FALSE, FileTypeOfKind(g_nCurDocKind).lpszDefExt, lpszPath, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
               strFilter.IsEmpty() ? nullptr : static_cast<LPCSTR>(strFilter), m_pMainWnd);
  PrepareFileDialog(dlg, IDD_FILE_SAVE, m_strProjectsDir);
  if (dlg.DoModal() != IDOK) return FALSE;
  lstrcpynA(lpszPath, dlg.GetPathName(), MAX_PATH);
  return TRUE;
}

HPALETTE CDtpApp::GetFramePalette() {
  auto* pFrame = dynamic_cast<CMainFrame*>(m_pMainWnd);
  return pFrame != nullptr && pFrame->GetPalette() != nullptr ? (HPALETTE)pFrame->GetPalette()->GetSafeHandle()
                                                               : nullptr;
}

int CDtpApp::ExitInstance() {
  // Objects copied to the clipboard stay there after the program ends.
  COleDataSource::FlushClipboard();
  ShutDown();
  AfxReleaseLayoutPrinterDC();
  return CWinApp::ExitInstance();
}

void CDtpApp::OnAppAbout() {
  CAboutDlg about;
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
