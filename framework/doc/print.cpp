// The print dialog, the application's printer settings and the views' print loop.
#include "doc/fwdoc.h"
#include "doc/fwfiledlg.h"

// Runs printing from the choice of a printer to the last page, on paper or in a preview window.
// The application keeps one pair of printer settings handles and lends them to each CPrintDialog
// that goes through it, while the dialog owns the printer DC made from them. A print job first
// gets its DC through DoPreparePrinting, then calls OnBeginPrinting, then OnPrepareDC and OnPrint
// for each page, and finally OnEndPrinting. The preview calls the same view methods but records a
// page into a metafile drawn against the printer's DC. CPrintInfo holds the dialog, page range and
// current page for either path, so it must outlive every use of the DC.
IMPLEMENT_DYNAMIC(CPrintDialog, CDialog)

// ----- print dialog ------------------------------------------------------------------

CPrintDialog::CPrintDialog(BOOL bPrintSetupOnly, DWORD dwFlags, CWnd* pParentWnd) {
  m_pParentWnd = pParentWnd;
  memset(&m_pd, 0, sizeof(m_pd));
  m_pd.lStructSize = sizeof(m_pd);
  // A set-up dialog gets no DC. The print dialog asks PrintDlg for one, which arrives in m_pd.hDC
  // and belongs to this object.
  m_pd.Flags = dwFlags | (bPrintSetupOnly ? PD_PRINTSETUP : PD_RETURNDC);
  m_pd.nMinPage = 1;
  // 0xFFFF is the largest page a WORD holds and also stands for "page count unknown":
  // CView::OnPrepareDC tests for it. A view that knows its count replaces it through
  // CPrintInfo::SetMaxPage.
  m_pd.nMaxPage = 0xFFFF;
  m_pd.nFromPage = 1;
  m_pd.nToPage = 0xFFFF;
  m_pd.nCopies = 1;
}

CPrintDialog::~CPrintDialog() {
  if (m_pd.hDC != nullptr) ::DeleteDC(m_pd.hDC);
  // Settings handles the application lent stay the application's.
  CWinApp* pApp = AfxGetApp();
  if (m_pd.hDevMode != nullptr && (pApp == nullptr || m_pd.hDevMode != pApp->m_hDevMode)) ::GlobalFree(m_pd.hDevMode);
  if (m_pd.hDevNames != nullptr && (pApp == nullptr || m_pd.hDevNames != pApp->m_hDevNames))
    ::GlobalFree(m_pd.hDevNames);
}

INT_PTR CPrintDialog::DoModal() {
  if (m_pd.hwndOwner == nullptr) m_pd.hwndOwner = SafeHwndOf(GetSafeOwner(m_pParentWnd));
  // A DC left from an earlier run is deleted first, because PrintDlg writes a new one into the
  // same field.
  if (m_pd.hDC != nullptr) {
    ::DeleteDC(m_pd.hDC);
    m_pd.hDC = nullptr;
  }
  // PrintDlg returns zero both for Cancel and for an error, so a failure reaches the caller as
  // IDCANCEL.
  return ::PrintDlgA(&m_pd) ? IDOK : IDCANCEL;
}

BOOL CPrintDialog::GetDefaults() {
  DWORD dwFlags = m_pd.Flags;
  // PD_RETURNDEFAULT fills in the handles without showing a dialog, and PrintDlg accepts it only
  // when both handles are null on entry. No DC is wanted here, so PD_RETURNDC is masked out for
  // the call and the caller's flags are put back afterwards.
  m_pd.Flags = (dwFlags | PD_RETURNDEFAULT) & ~PD_RETURNDC;
  m_pd.hDevMode = nullptr;
  m_pd.hDevNames = nullptr;
  BOOL bResult = ::PrintDlgA(&m_pd);
  m_pd.Flags = dwFlags;
  return bResult;
}

namespace {
// DEVNAMES holds offsets, counted in characters from its own start, to the driver, device and
// output names; pOffset selects one of them. In the ANSI form a character is a byte, hence the
// LPCSTR arithmetic. The text is copied before the block is unlocked, and a null handle gives an
// empty string.
CString DevNamesString(HGLOBAL hDevNames, WORD DEVNAMES::*pOffset) {
  CString str;
  auto* pNames = static_cast<DEVNAMES*>(::GlobalLock(hDevNames));
  if (pNames != nullptr) {
    str = reinterpret_cast<LPCSTR>(pNames) + (pNames->*pOffset);
    ::GlobalUnlock(hDevNames);
  }
  return str;
}
}  // namespace

CString CPrintDialog::GetDeviceName() const { return DevNamesString(m_pd.hDevNames, &DEVNAMES::wDeviceOffset); }

LPDEVMODEA CPrintDialog::GetDevMode() const {
  return m_pd.hDevMode != nullptr ? static_cast<LPDEVMODEA>(::GlobalLock(m_pd.hDevMode)) : nullptr;
}

// Builds the DC from the stored names and settings, for the paths on which PrintDlg did not return
// one. A DC already held is deleted first, so after a failure m_pd.hDC is null, as is the result.
HDC CPrintDialog::CreatePrinterDC() {
  if (m_pd.hDevNames == nullptr) return nullptr;
  CString strDriver = DevNamesString(m_pd.hDevNames, &DEVNAMES::wDriverOffset);
  CString strDevice = DevNamesString(m_pd.hDevNames, &DEVNAMES::wDeviceOffset);
  CString strOutput = DevNamesString(m_pd.hDevNames, &DEVNAMES::wOutputOffset);
  LPDEVMODEA pDevMode = GetDevMode();
  if (m_pd.hDC != nullptr) ::DeleteDC(m_pd.hDC);
  m_pd.hDC = ::CreateDCA(strDriver, strDevice, strOutput.IsEmpty() ? nullptr : static_cast<LPCSTR>(strOutput),
                         pDevMode);
  // Balances the lock taken by GetDevMode; CreateDC needs the settings only during the call.
  if (pDevMode != nullptr) ::GlobalUnlock(m_pd.hDevMode);
  return m_pd.hDC;
}

// ----- print information ----------------------------------------------------------------

CPrintInfo::CPrintInfo()
    : m_pPD(new CPrintDialog(FALSE, PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOSELECTION)),
      m_bDirect(FALSE),
      m_bPreview(FALSE),
      m_bContinuePrinting(TRUE),
      m_nCurPage(1),
      m_nNumPreviewPages(1),
      m_lpUserData(nullptr) {}

// Deleting the dialog also deletes the printer DC, so a CDC attached to that DC has to be detached
// before this runs.
CPrintInfo::~CPrintInfo() { delete m_pPD; }

UINT CPrintInfo::GetFromPage() const {
  return (m_pPD->m_pd.Flags & PD_PAGENUMS) ? m_pPD->m_pd.nFromPage : GetMinPage();
}

UINT CPrintInfo::GetToPage() const { return (m_pPD->m_pd.Flags & PD_PAGENUMS) ? m_pPD->m_pd.nToPage : GetMaxPage(); }

// ----- the application's printer --------------------------------------------------------

BOOL CWinApp::GetPrinterDeviceDefaults(PRINTDLGA* pPrintDlg) {
  // The system is asked for its default printer only while the application holds no names; later
  // calls lend out the handles already held.
  if (m_hDevNames == nullptr) {
    CPrintDialog dlg(FALSE);
    if (!dlg.GetDefaults()) return FALSE;
    m_hDevMode = dlg.m_pd.hDevMode;
    m_hDevNames = dlg.m_pd.hDevNames;
    // The handles now belong to the application, so the temporary dialog must not free them when
    // it goes out of scope.
    dlg.m_pd.hDevMode = nullptr;
    dlg.m_pd.hDevNames = nullptr;
  }
  // The handles are lent, not duplicated. CPrintDialog's destructor recognises them by comparing
  // them with the application's and leaves them alone.
  pPrintDlg->hDevMode = m_hDevMode;
  pPrintDlg->hDevNames = m_hDevNames;
  return TRUE;
}

INT_PTR CWinApp::DoPrintDialog(CPrintDialog* pPD) {
  // The dialog starts from the application's settings and leaves its choice there.
  GetPrinterDeviceDefaults(&pPD->m_pd);
  INT_PTR nResult = pPD->DoModal();
  if (nResult == IDOK) {
    // The application takes over whatever handles the dialog came back with, and frees its old
    // ones only where they differ. Dialog and application then share the same handles, which the
    // dialog's destructor will not free.
    if (pPD->m_pd.hDevMode != m_hDevMode && m_hDevMode != nullptr) ::GlobalFree(m_hDevMode);
    if (pPD->m_pd.hDevNames != m_hDevNames && m_hDevNames != nullptr) ::GlobalFree(m_hDevNames);
    m_hDevMode = pPD->m_pd.hDevMode;
    m_hDevNames = pPD->m_pd.hDevNames;
  } else {
    // A cancelled dialog may still have replaced the handles it was lent.
    if (pPD->m_pd.hDevMode != m_hDevMode && pPD->m_pd.hDevMode != nullptr) ::GlobalFree(pPD->m_pd.hDevMode);
    if (pPD->m_pd.hDevNames != m_hDevNames && pPD->m_pd.hDevNames != nullptr) ::GlobalFree(pPD->m_pd.hDevNames);
    // With the lent handles back in place, the dialog holds the application's current settings
    // again and no freed handle.
    pPD->m_pd.hDevMode = m_hDevMode;
    pPD->m_pd.hDevNames = m_hDevNames;
  }
  return nResult;
}

void CWinApp::OnFilePrintSetup() {
  CPrintDialog dlg(TRUE);
  // The result is not needed: on OK, DoPrintDialog has already stored the new settings in the
  // application.
  DoPrintDialog(&dlg);
}

// ----- the view's print loop ----------------------------------------------------------------

namespace {

// Set by the progress dialog's Cancel and read by AfxAbortProc; each print job clears it before it
// starts.
BOOL g_bUserAbort = FALSE;
HWND g_hWndPrintStatus = nullptr;

// Keeps the program alive while the printer driver works, and lets the progress
// dialog's Cancel end the job.
BOOL CALLBACK AfxAbortProc(HDC, int) {
  MSG msg;
  // Cancel is itself delivered by this loop, so the flag is tested before each further message. A
  // FALSE result then tells GDI to end the job.
  while (!g_bUserAbort && ::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    // The progress dialog is modeless, so its keyboard handling, such as Tab and Esc, works only
    // if its messages pass through IsDialogMessage.
    if (g_hWndPrintStatus == nullptr || !::IsDialogMessageA(g_hWndPrintStatus, &msg)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageA(&msg);
    }
  }
  return !g_bUserAbort;
}

class CPrintingDialog : public CDialog {
 public:
  CPrintingDialog() : CDialog(IDD_FW_PRINTING) {}
  void OnCancel() override {
    // Only the request is recorded; the window stays until OnFilePrint destroys it after the page
    // loop. Disabling it keeps Cancel from being pressed twice.
    g_bUserAbort = TRUE;
    EnableWindow(FALSE);
  }
};

}  // namespace

BOOL CView::OnPreparePrinting(CPrintInfo* pInfo) { return DoPreparePrinting(pInfo); }

BOOL CView::DoPreparePrinting(CPrintInfo* pInfo) {
  CWinApp* pApp = AfxGetApp();
  CPrintDialog* pPD = pInfo->m_pPD;
  if (pInfo->m_bPreview || pInfo->m_bDirect) {
    // The application's printer, no dialog, unless there is no printer set yet.
    if (pApp == nullptr || !pApp->GetPrinterDeviceDefaults(&pPD->m_pd)) {
      // Direct printing gives up when there is no default printer, while a preview falls back to
      // asking the user for one.
      if (pInfo->m_bDirect || pApp == nullptr || pApp->DoPrintDialog(pPD) != IDOK) return FALSE;
    }
  } else {
    pPD->m_pd.nFromPage = (WORD)pInfo->GetMinPage();
    pPD->m_pd.nToPage = (WORD)pInfo->GetMaxPage();
    if (pApp == nullptr || pApp->DoPrintDialog(pPD) != IDOK) return FALSE;
  }
  // The print dialog normally returns a DC, but the path without a dialog supplies only the
  // settings handles, so the DC is made from them here.
  if (pPD->m_pd.hDC == nullptr && pPD->CreatePrinterDC() == nullptr) return FALSE;
  return TRUE;
}

// OnBeginPrinting is called once the DC exists and before StartDoc, the place to create printing
// resources or set the page count. In OnFilePrint, OnEndPrinting follows even when StartDoc fails.
void CView::OnBeginPrinting(CDC*, CPrintInfo*) {}
void CView::OnEndPrinting(CDC*, CPrintInfo*) {}
void CView::OnPrint(CDC* pDC, CPrintInfo*) { OnDraw(pDC); }

void CView::OnFilePrint() {
  CPrintInfo printInfo;
  const MSG* pMsg = GetCurrentMessage();
  // Both print commands arrive here; the message being handled tells which one it was.
  if (pMsg->message == WM_COMMAND && LOWORD(pMsg->wParam) == ID_FILE_PRINT_DIRECT) printInfo.m_bDirect = TRUE;
  if (!OnPreparePrinting(&printInfo)) return;

  CString strOutput;
  if (printInfo.m_pPD->PrintToFile()) {
    CString strTitle;
    strTitle.LoadString(IDS_FW_PRINTTOFILE_TITLE);
    CFileDialog dlg(FALSE, "prn", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                    "Printer Files (*.prn)|*.prn|All Files (*.*)|*.*||", this);
    dlg.m_ofn.lpstrTitle = strTitle;
    // Leaving here is balanced: OnBeginPrinting has not run yet, and printInfo's destructor
    // disposes of the dialog and its DC.
    if (dlg.DoModal() != IDOK) return;
    strOutput = dlg.GetPathName();
  }

  // The spooler takes document names of up to 31 characters.
  CString strDocName = m_pDocument != nullptr ? m_pDocument->GetTitle() : CString();
  if (strDocName.GetLength() > 31) strDocName = strDocName.Left(31);
  DOCINFOA docInfo = {};
  docInfo.cbSize = sizeof(docInfo);
  docInfo.lpszDocName = strDocName;
  docInfo.lpszOutput = strOutput.IsEmpty() ? nullptr : static_cast<LPCSTR>(strOutput);

  CDC dcPrint;
  dcPrint.Attach(printInfo.m_pPD->m_pd.hDC);  // the dialog keeps owning the DC
  dcPrint.m_bPrinting = TRUE;
  OnBeginPrinting(&dcPrint, &printInfo);

  CPrintingDialog dlgStatus;
  g_bUserAbort = FALSE;
  // Printing goes on without a progress window if this fails. g_hWndPrintStatus then stays null
  // and AfxAbortProc dispatches messages directly.
  if (dlgStatus.Create(IDD_FW_PRINTING, this)) {
    dlgStatus.SetDlgItemText(IDC_FW_PRINT_DOCNAME, strDocName);
    dlgStatus.SetDlgItemText(IDC_FW_PRINT_PRINTERNAME, printInfo.m_pPD->GetDeviceName());
    dlgStatus.ShowWindow(SW_SHOW);
    dlgStatus.UpdateWindow();
    g_hWndPrintStatus = dlgStatus.m_hWnd;
  }
  dcPrint.SetAbortProc(AfxAbortProc);

  BOOL bError = dcPrint.StartDoc(&docInfo) <= 0;
  if (bError) {
    AfxMessageBox(IDP_FW_FAILED_TO_START_PRINT, MB_ICONEXCLAMATION);
  } else {
    UINT nFrom = printInfo.GetFromPage();
    UINT nTo = printInfo.GetToPage();
    int nStep = nFrom <= nTo ? 1 : -1;  // a range given backwards prints backwards
    // The end is tested after a page is printed, so the last page is included and a range of one
    // page prints once. A range of 5 to 3 gives nStep -1 and prints 5, 4, 3. With no range and no
    // known count nTo is 65535, and the loop relies on OnPrepareDC to stop it.
    for (printInfo.m_nCurPage = nFrom;; printInfo.m_nCurPage += nStep) {
      // Called before StartPage so that the view can end the job without a blank sheet being
      // started.
      OnPrepareDC(&dcPrint, &printInfo);
      if (!printInfo.m_bContinuePrinting) break;
      CString strPage;
      strPage.Format("Page %u", printInfo.m_nCurPage);
      if (dlgStatus.m_hWnd != nullptr) dlgStatus.SetDlgItemText(IDC_FW_PRINT_PAGENUM, strPage);
      printInfo.m_rectDraw.SetRect(0, 0, dcPrint.GetDeviceCaps(HORZRES), dcPrint.GetDeviceCaps(VERTRES));
      // The printable area is measured in device pixels and converted with the mapping OnPrepareDC
      // has just set.
      dcPrint.DPtoLP(&printInfo.m_rectDraw);
      if (dcPrint.StartPage() <= 0) {
        bError = TRUE;
        break;
      }
      OnPrepareDC(&dcPrint, &printInfo);  // StartPage set the DC back to its defaults
      OnPrint(&dcPrint, &printInfo);
      // The abort procedure is also called directly, so Cancel is noticed at least once per page
      // however often GDI calls it.
      if (dcPrint.EndPage() <= 0 || !AfxAbortProc(dcPrint.m_hDC, 0)) {
        bError = TRUE;
        break;
      }
      if (printInfo.m_nCurPage == nTo) break;
    }
    // A failed or cancelled job is discarded, whereas one the view ended through
    // m_bContinuePrinting is a normal end and is sent.
    if (bError)
      dcPrint.AbortDoc();
    else
      dcPrint.EndDoc();
  }
  OnEndPrinting(&dcPrint, &printInfo);
  g_hWndPrintStatus = nullptr;
  if (dlgStatus.m_hWnd != nullptr) dlgStatus.DestroyWindow();
  // Leaves the DC to the dialog inside printInfo, whose destructor deletes it.
  dcPrint.Detach();
}

// Example: with the maximum still 0xFFFF and no range chosen, page 1 passes and page 2 clears
// m_bContinuePrinting, which ends the print loop or makes the preview refuse the page. pInfo may
// be null, in which case nothing is done.
void CView::OnPrepareDC(CDC* pDC, CPrintInfo* pInfo) {
  // Without a known page count a job prints one page.
  if (pInfo != nullptr && pDC->IsPrinting() && pInfo->GetMaxPage() == 0xFFFF && pInfo->m_nCurPage > 1 &&
      !(pInfo->m_pPD->m_pd.Flags & PD_PAGENUMS))
    pInfo->m_bContinuePrinting = FALSE;
}

// ----- print preview --------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CPreviewView, CWnd)

namespace {
const int kPreviewBarHeight = 30;
const int kPreviewMargin = 10;
}  // namespace

void CView::OnFilePrintPreview() {
  // Allocated on the heap because the preview keeps it long after this method has returned.
  auto* pInfo = new CPrintInfo;
  pInfo->m_bPreview = TRUE;
  if (!OnPreparePrinting(pInfo) || pInfo->m_pPD->m_pd.hDC == nullptr) {
    delete pInfo;
    return;
  }
  // The preview starts at the lower end of the range, even one given backwards: 5 to 3 opens at
  // page 3.
  pInfo->m_nCurPage = pInfo->GetFromPage() <= pInfo->GetToPage() ? pInfo->GetFromPage() : pInfo->GetToPage();
  if (pInfo->m_nCurPage < pInfo->GetMinPage()) pInfo->m_nCurPage = pInfo->GetMinPage();
  CDC dcPrint;
  dcPrint.Attach(pInfo->m_pPD->m_pd.hDC);
  dcPrint.m_bPrinting = TRUE;
  OnBeginPrinting(&dcPrint, pInfo);
  // The CDC is needed only for the OnBeginPrinting call; the DC itself stays with the dialog in
  // pInfo and serves every page rendered later.
  dcPrint.Detach();
  auto* pPreview = new CPreviewView(this, pInfo);
  CWnd* pParent = GetParent();
  if (pParent == nullptr || !pPreview->Create(pParent)) {
    delete pPreview;  // it deletes pInfo
    return;
  }
  ShowWindow(SW_HIDE);
}

void CView::OnEndPrintPreview(CDC* pDC, CPrintInfo* pInfo, POINT, CPreviewView*) {
  // The view releases its printing resources first, while the printer DC and pInfo still exist;
  // only then is it shown, laid out and made active again.
  OnEndPrinting(pDC, pInfo);
  ShowWindow(SW_SHOW);
  CFrameWnd* pFrame = GetParentFrame();
  if (pFrame != nullptr) {
    pFrame->RecalcLayout();
    pFrame->SetActiveView(this);
  }
}

CPreviewView::CPreviewView(CView* pPrintView, CPrintInfo* pInfo)
    : m_pPrintView(pPrintView), m_pInfo(pInfo), m_hPage(nullptr) {}

CPreviewView::~CPreviewView() {
  if (m_hPage != nullptr) ::DeleteEnhMetaFile(m_hPage);
  delete m_pInfo;
}

BOOL CPreviewView::Create(CWnd* pParent) {
  CRect rect;
  pParent->GetClientRect(&rect);
  LPCSTR lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorA(nullptr, IDC_ARROW),
                                         reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1), nullptr);
  // The window covers the parent's whole client area. WS_CLIPCHILDREN keeps the background fill
  // and the page from painting over the buttons.
  if (!CWnd::CreateEx(0, lpszClass, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, rect, pParent, 0)) return FALSE;
  m_btnNext.Create("&Next Page", WS_VISIBLE | BS_PUSHBUTTON, CRect(5, 4, 95, 26), this, idNext);
  m_btnPrev.Create("&Prev Page", WS_VISIBLE | BS_PUSHBUTTON, CRect(100, 4, 190, 26), this, idPrev);
  m_btnClose.Create("&Close", WS_VISIBLE | BS_PUSHBUTTON, CRect(195, 4, 285, 26), this, idClose);
  CFont* pFont = CFont::FromHandle(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT)));
  for (CButton* pButton : {&m_btnNext, &m_btnPrev, &m_btnClose}) pButton->SetFont(pFont);
  ::SetWindowPos(m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  // Comes after the buttons are created, since showing a page also enables or disables Next and
  // Prev.
  if (!SetCurrentPage(m_pInfo->m_nCurPage)) {
    // Not even the first page: nothing to show.
    DestroyWindow();
    return FALSE;
  }
  return TRUE;
}

// Returns a metafile the caller must delete, or null when recording fails or the view says there
// is no such page. m_nCurPage is nPage while the view draws; it stays so on success and goes back
// to its old value on failure.
HENHMETAFILE CPreviewView::RenderPage(UINT nPage) {
  HDC hPrinter = m_pInfo->m_pPD->m_pd.hDC;
  UINT nSavedPage = m_pInfo->m_nCurPage;
  m_pInfo->m_nCurPage = nPage;
  // An earlier refused page may have left this FALSE, which would make every later page look
  // refused too.
  m_pInfo->m_bContinuePrinting = TRUE;
  // The metafile takes the printer's size and resolution, so the view draws the page
  // exactly as it prints it.
  // Its frame is the whole sheet (in 0.01 mm), so playing it scales the sheet, not
  // just what was drawn on it.
  RECT rcFrame = {0, 0, ::GetDeviceCaps(hPrinter, HORZSIZE) * 100, ::GetDeviceCaps(hPrinter, VERTSIZE) * 100};
  // For a printer that reports 210 by 297 mm the frame is 21000 by 29700. With no file name the
  // metafile is kept in memory.
  HDC hRecord = ::CreateEnhMetaFileA(hPrinter, nullptr, &rcFrame, nullptr);
  HENHMETAFILE hPage = nullptr;
  if (hRecord != nullptr) {
    CDC dc;
    dc.Attach(hRecord);
    dc.m_hAttribDC = hPrinter;
    dc.m_bPrinting = TRUE;
    m_pPrintView->OnPrepareDC(&dc, m_pInfo);
    if (m_pInfo->m_bContinuePrinting) {
      m_pInfo->m_rectDraw.SetRect(0, 0, ::GetDeviceCaps(hPrinter, HORZRES), ::GetDeviceCaps(hPrinter, VERTRES));
      dc.DPtoLP(&m_pInfo->m_rectDraw);
      m_pPrintView->OnPrint(&dc, m_pInfo);
    }
    // The attribute DC is the dialog's printer DC, so it is taken out before dc goes out of scope.
    dc.m_hAttribDC = nullptr;
    // The recording must be closed even for a refused page: closing ends the recording DC and
    // yields the handle, which is then deleted.
    hPage = ::CloseEnhMetaFile(dc.Detach());
    if (!m_pInfo->m_bContinuePrinting && hPage != nullptr) {
      ::DeleteEnhMetaFile(hPage);
      hPage = nullptr;
    }
  }
  if (hPage == nullptr) m_pInfo->m_nCurPage = nSavedPage;
  return hPage;
}

BOOL CPreviewView::SetCurrentPage(UINT nPage) {
  UINT nLast = m_pInfo->GetMaxPage();
  if (nPage < m_pInfo->GetMinPage() || nPage > nLast) return FALSE;
  // The new page is rendered before the old one is let go, so a refused page leaves the present
  // one on show. When the page count is unknown, Next stays enabled and the refusal comes from
  // here.
  HENHMETAFILE hPage = RenderPage(nPage);
  if (hPage == nullptr) return FALSE;
  if (m_hPage != nullptr) ::DeleteEnhMetaFile(m_hPage);
  m_hPage = hPage;
  m_pInfo->m_nCurPage = nPage;
  m_btnPrev.EnableWindow(nPage > m_pInfo->GetMinPage());
  m_btnNext.EnableWindow(nPage < nLast);
  Invalidate(TRUE);
  return TRUE;
}

void CPreviewView::ClosePreview() {
  CDC dcPrint;
  dcPrint.Attach(m_pInfo->m_pPD->m_pd.hDC);
  dcPrint.m_bPrinting = TRUE;
  CView* pView = m_pPrintView;
  CPrintInfo* pInfo = m_pInfo;
  pView->OnEndPrintPreview(&dcPrint, pInfo, CPoint(0, 0), this);
  // Must precede DestroyWindow, which through PostNcDestroy deletes this object, its CPrintInfo
  // and with them the printer DC. No member may be used after that call.
  dcPrint.Detach();
  DestroyWindow();  // deletes this
}

// Example: a client area of 800 by 630 leaves 780 by 580 below the bar and inside the margins.
// Paper of 210 by 297 mm at full width would be 1103 high, so the height is cut to 580 and the
// width becomes 410. Centred, the sheet is (195, 40) to (605, 620).
CRect CPreviewView::PageRect() const {
  // The sheet, proportions as on paper, as large as the area below the buttons allows.
  CRect rect;
  GetClientRect(&rect);
  rect.top += kPreviewBarHeight;
  rect.DeflateRect(kPreviewMargin, kPreviewMargin);
  HDC hPrinter = m_pInfo->m_pPD->m_pd.hDC;
  int nPaperW = ::GetDeviceCaps(hPrinter, HORZSIZE), nPaperH = ::GetDeviceCaps(hPrinter, VERTSIZE);
  // Guards the divisions below against a zero paper size; OnPaint draws nothing for the empty
  // rectangle.
  if (nPaperW <= 0 || nPaperH <= 0 || rect.IsRectEmpty()) return CRect();
  int cx = rect.Width(), cy = ::MulDiv(cx, nPaperH, nPaperW);
  if (cy > rect.Height()) {
    cy = rect.Height();
    cx = ::MulDiv(cy, nPaperW, nPaperH);
  }
  int x = rect.left + (rect.Width() - cx) / 2, y = rect.top + (rect.Height() - cy) / 2;
  return CRect(x, y, x + cx, y + cy);
}

BOOL CPreviewView::OnEraseBkgnd(CDC* pDC) {
  CRect rect;
  GetClientRect(&rect);
  pDC->FillSolidRect(&rect, ::GetSysColor(COLOR_APPWORKSPACE));
  return TRUE;
}

void CPreviewView::OnPaint() {
  CPaintDC dc(this);
  CRect rectPage = PageRect();
  if (rectPage.IsRectEmpty()) return;
  // The metafile holds only what the view drew, so the white paper has to be laid down first.
  dc.FillSolidRect(&rectPage, RGB(255, 255, 255));
  if (m_hPage != nullptr) ::PlayEnhMetaFile(dc.m_hDC, m_hPage, &rectPage);
}

// The sheet's place and scale depend on the window size. The recorded page is simply replayed at
// the new size, without calling the view again.
void CPreviewView::OnSize(UINT, int, int) { Invalidate(TRUE); }

// Requires that the preview was allocated with new.
void CPreviewView::PostNcDestroy() { delete this; }

BEGIN_MESSAGE_MAP(CPreviewView, CWnd)
  ON_WM_PAINT()
  ON_WM_SIZE()
  ON_WM_ERASEBKGND()
  ON_COMMAND(idNext, OnNext)
  ON_COMMAND(idPrev, OnPrev)
  ON_COMMAND(idClose, OnClose)
END_MESSAGE_MAP()
