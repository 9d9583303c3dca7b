/*
 * Collects the poster and card print choices and moves them into the editing view. The values sit
 * in the dialog's members and the tile choice in the preview pane, so both have to be fetched
 * while the windows still exist. OnOK copies the tiles and leaves the values for the caller,
 * whereas HandOver applies everything itself and then posts the print or preview command.
 * ApplyPrintChoices stores the view's options before it touches the printer settings, because the
 * orientation is worked out from the active view.
 */
#include "printopt.h"

#include <math.h>

#include "dib.h"
#include "doccore.h"
#include "dtpdoc.h"
#include "dtppreview.h"
#include "dtpview.h"
#include "fileprint_res.h"
#include "printmath.h"

namespace {

// The split combo's items, in the order of SplitCountTable.
const char* const kSplitItems[kSplitCountEntries] = {"1",         "2",        "4 (2x2)",  "8 (2x4)",  "9 (3x3)",
                                                     "16 (4x4)",  "18 (3x6)", "25 (5x5)", "32 (4x8)", "36 (6x6)",
                                                     "49 (7x7)",  "50 (5x10)", "64 (8x8)", "72 (6x12)", "81 (9x9)",
                                                     "98 (7x14)", "100 (10x10)"};

// An index outside the table, such as the -1 of a combo with nothing chosen, falls back to the
// count 1.
int SplitCountAt(int nIndex) {
  return nIndex >= 0 && nIndex < kSplitCountEntries ? SplitCountTable[nIndex] : SplitCountTable[0];
}

CDtpView* MainActiveView() {
  auto* pFrame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
  return pFrame != nullptr ? dynamic_cast<CDtpView*>(pFrame->GetActiveView()) : nullptr;
}

// The application's printer settings in a print-setup dialog object, with the
// orientation of the current document applied.
void ApplyOrientationToDefaults() {
  // This dialog is not shown; it just carries the printer settings. When no default printer can be
  // had there is nothing to turn, and the function returns.
  CPrintDialog dlg(TRUE, PD_NOPAGENUMS | PD_NOSELECTION | PD_HIDEPRINTTOFILE | PD_USEDEVMODECOPIES);
  CWinApp* pApp = AfxGetApp();
  if (pApp == nullptr || !pApp->GetPrinterDeviceDefaults(&dlg.m_pd)) return;
  ApplyDocumentOrientation(&dlg);
}

}  // namespace

BOOL ApplyDocumentOrientation(CPrintDialog* pPD) {
  if (pPD == nullptr || pPD->m_pd.hDevMode == nullptr) return FALSE;
  CDtpView* pView = MainActiveView();
  short nOrientation = DocumentOrientation(g_nCurDocKind, g_nCurDocSubKind, pView != nullptr && pView->m_bTwoSided,
                                           pView != nullptr && pView->m_bSplitDoubled);
  // GetDevMode locks the settings, which is why they are unlocked after the change.
  DEVMODEA* pDevMode = pPD->GetDevMode();
  if (pDevMode == nullptr) return FALSE;
  pDevMode->dmOrientation = nOrientation;
  // The driver heeds dmOrientation when this bit is set.
  pDevMode->dmFields |= DM_ORIENTATION;
  ::GlobalUnlock(pPD->m_pd.hDevMode);
  return TRUE;
}

void ApplyPrintChoices(CDtpView* pView, BOOL bTwoSided, int nPass, int nSplitIndex, BOOL bCutLine) {
  if (pView == nullptr) return;
  pView->m_bTwoSided = bTwoSided;
  pView->m_nPrintPass = nPass;
  pView->m_nSplit = SplitCountAt(nSplitIndex);
  if (g_nCurDocKind == kDocPoster) {
    // A count that is no perfect square prints k x 2k tiles: the paper turns.
    float fRoot = sqrtf((float)pView->m_nSplit);
    BOOL bFraction = fRoot != floorf(fRoot);
    // Orientation is set again when the doubled state flips: going from 16 to 18 turns it on, 18
    // to 32 changes nothing, and 32 to 36 turns it off.
    if (bFraction && !pView->m_bSplitDoubled) {
      pView->m_bSplitDoubled = TRUE;
      ApplyOrientationToDefaults();
    } else if (!bFraction && pView->m_bSplitDoubled) {
      pView->m_bSplitDoubled = FALSE;
      ApplyOrientationToDefaults();
    }
  } else if (g_nCurDocKind == kDocCard) {
    ApplyOrientationToDefaults();
  }
  pView->m_bCutLine = bCutLine;
}

BEGIN_MESSAGE_MAP(CPrintOptionDlg, CSkinDialog)
  ON_BN_CLICKED(IDC_TWO_SIDES, OnTwoSides)
  ON_CBN_SELCHANGE(IDC_SPLIT, OnSplitChange)
  ON_BN_CLICKED(IDC_PRINT_NOW, OnPrintNow)
  ON_BN_CLICKED(IDC_PREVIEW_NOW, OnPreviewNow)
  ON_WM_PAINT()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CPrintOptionDlg::CPrintOptionDlg(CWnd* pParent, const HGLOBAL* pSkin)
    : CSkinDialog(IDD_PRINT_OPTION, kOkPrintButtons, 2, pSkin, pParent),
      m_nPass(-1),
      m_nSplitIndex(-1),
      m_bTwoSided(FALSE),
      m_bCutLine(FALSE),
      m_pDocument(nullptr),
      m_pPreview(nullptr) {}

CPrintOptionDlg::~CPrintOptionDlg() = default;

void CPrintOptionDlg::DoDataExchange(CDataExchange* pDX) {
  CSkinDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_SPLIT, m_cbSplit);
  // The inner-page button must be the first of its radio group, so that 0 is the inner page, 1 the
  // cover and -1 neither.
  DDX_Radio(pDX, IDC_INNER_PAGE, m_nPass);
  DDX_CBIndex(pDX, IDC_SPLIT, m_nSplitIndex);
  DDX_Check(pDX, IDC_TWO_SIDES, m_bTwoSided);
  DDX_Check(pDX, IDC_CUT_LINE, m_bCutLine);
}

BOOL CPrintOptionDlg::OnInitDialog() {
  // The combo's items first, so that the values reach it.
  for (const char* lpszItem : kSplitItems) SendDlgItemMessage(IDC_SPLIT, CB_ADDSTRING, 0, (LPARAM)lpszItem);
  CSkinDialog::OnInitDialog();

  // FALSE for bEnable leaves the control as it is and does not grey it, so the page buttons keep
  // the state of the dialog template until two-sided printing enables them.
  auto show = [this](UINT nID, BOOL bEnable) {
    if (CWnd* pCtrl = GetDlgItem(nID)) {
      pCtrl->ShowWindow(SW_SHOW);
      if (bEnable) pCtrl->EnableWindow(TRUE);
    }
  };
  auto enable = [this](UINT nID, BOOL bEnable) {
    if (CWnd* pCtrl = GetDlgItem(nID)) pCtrl->EnableWindow(bEnable);
  };
  if (g_nCurDocKind == kDocPoster || g_nCurDocKind == kDocSticker)
    show(IDC_CUT_LINE, TRUE);
  else
    enable(IDC_CUT_LINE, FALSE);
  if (g_nCurDocKind == kDocPoster) {
    show(IDC_SPLIT, TRUE);
    show(IDC_POSTER_GROUP, FALSE);
    show(IDC_SPLIT_LABEL, FALSE);
  }
  if (g_nCurDocKind == kDocCard) {
    show(IDC_CARD_GROUP, FALSE);
    show(IDC_TWO_SIDES, TRUE);
    show(IDC_COVER_PAGE, FALSE);
    show(IDC_INNER_PAGE, FALSE);
    if (m_bTwoSided) {
      enable(IDC_INNER_PAGE, TRUE);
      enable(IDC_COVER_PAGE, TRUE);
      UpdateData(FALSE);
    }
  }

  // The pane on page 0's proportions within the frame control.
  CDtpPage* pPage = m_pDocument != nullptr ? m_pDocument->GetPage(0) : nullptr;
  CWnd* pFrame = GetDlgItem(IDC_PREVIEW_AREA);
  if (pPage != nullptr && pFrame != nullptr) {
    CRect rect;
    pFrame->GetWindowRect(&rect);
    ScreenToClient(&rect);
    const int w = pPage->m_nWidth, h = pPage->m_nHeight;
    if (w > 0 && h > 0) {
      if (w > h) {
        // A wide page takes the full width: 800 x 400 in a 200 x 200 frame becomes 100 high, with
        // 50 left above and below.
        int cy = ::MulDiv(rect.Width(), h, w);
        int nCut = (rect.Height() - cy) / 2;
        rect.top += nCut;
        rect.bottom = rect.top + cy;
      } else {
        int cx = ::MulDiv(rect.Height(), w, h);
        int nCut = (rect.Width() - cx) / 2;
        rect.left += nCut;
        rect.right = rect.left + cx;
      }
    }
    auto* pPreview = new CDtpPreview(rect, this);
    // The pane is deleted here when its window was not made; otherwise it goes with its window.
    if (pPreview->m_hWnd != nullptr) {
      m_pPreview = pPreview;
      m_pPreview->SetSplitCount(SplitCountAt(m_nSplitIndex));
      m_pDocument->AddView(m_pPreview);
      pPage->LayoutTexts(m_pPreview);
    } else {
      delete pPreview;
    }
    // Kept even without a pane, because OnPaint fills this area white and OnSplitChange repaints
    // it.
    m_rcPreview = rect;
  }

  m_btnPosterGroup.SubclassDlgItem(IDC_POSTER_GROUP, this);
  m_btnCardGroup.SubclassDlgItem(IDC_CARD_GROUP, this);
  return TRUE;
}

CDtpView* CPrintOptionDlg::ActiveView() const {
  // A dialog is a popup, so the frame is normally its owner. The permanent map returns the real
  // frame object, which the cast needs; a temporary wrapper would fail it.
  HWND hOwner = ::GetWindow(m_hWnd, GW_OWNER);
  if (hOwner == nullptr) hOwner = ::GetParent(m_hWnd);
  auto* pFrame = dynamic_cast<CFrameWnd*>(CWnd::FromHandlePermanent(hOwner));
  return pFrame != nullptr ? dynamic_cast<CDtpView*>(pFrame->GetActiveView()) : nullptr;
}

void CPrintOptionDlg::OnTwoSides() {
  UpdateData(TRUE);
  if (m_bTwoSided) {
    GetDlgItem(IDC_INNER_PAGE)->EnableWindow(TRUE);
    GetDlgItem(IDC_COVER_PAGE)->EnableWindow(TRUE);
    // Switching on starts from the inner page; switching off greys the buttons and leaves m_nPass
    // as read.
    m_nPass = 0;
    UpdateData(FALSE);
  } else {
    GetDlgItem(IDC_INNER_PAGE)->EnableWindow(FALSE);
    GetDlgItem(IDC_COVER_PAGE)->EnableWindow(FALSE);
  }
}

void CPrintOptionDlg::OnSplitChange() {
  UpdateData(TRUE);
  if (m_pPreview != nullptr) {
    m_pPreview->SetSplitCount(SplitCountAt(m_nSplitIndex));
    m_pPreview->Invalidate(TRUE);
  }
  InvalidateRect(&m_rcPreview, TRUE);
}

void CPrintOptionDlg::OnOK() {
  CDtpView* pView = ActiveView();
  if (pView != nullptr && m_pPreview != nullptr) m_pPreview->CopySelectionTo(pView->m_pTileSelection);
  CSkinDialog::OnOK();
}

void CPrintOptionDlg::ApplyToView() {
  UpdateData(TRUE);
  CDtpView* pView = ActiveView();
  if (pView == nullptr) return;
  ApplyPrintChoices(pView, m_bTwoSided, m_nPass, m_nSplitIndex, m_bCutLine);
  if (m_pPreview != nullptr) m_pPreview->CopySelectionTo(pView->m_pTileSelection);
  // The pane is passed as the sender, so it is left out of the update.
  if (CDocument* pDoc = pView->GetDocument()) pDoc->UpdateAllViews(m_pPreview, kHintGeometry);
}

void CPrintOptionDlg::HandOver(UINT nCommand) {
  ApplyToView();
  // IDCANCEL, since the IDOK path would apply the choices a second time. EndDialog does not
  // destroy the window at once, so its owner can still be looked up below.
  EndDialog(IDCANCEL);
  // Posted: the print dialog or the preview comes once this dialog is gone
  // and the main frame takes input again.
  HWND hOwner = ::GetWindow(m_hWnd, GW_OWNER);
  if (hOwner == nullptr) hOwner = ::GetParent(m_hWnd);
  if (hOwner != nullptr) ::PostMessageA(hOwner, WM_COMMAND, nCommand, 0);
}

void CPrintOptionDlg::OnPaint() {
  CPaintDC dc(this);
  HGLOBAL hPattern = Picture(kSkinPattern);
  if (hPattern != nullptr) {
    CRect client;
    GetClientRect(&client);
    DibTile(dc.m_hDC, &client, hPattern, SkinPalette());
  }
  ::FillRect(dc.m_hDC, &m_rcPreview, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
}

void CPrintOptionDlg::OnDestroy() {
  // A parent gets WM_DESTROY before its children, so the pane is still alive and can be taken off
  // the document's view list.
  if (m_pPreview != nullptr && m_pDocument != nullptr && m_pPreview->GetDocument() == m_pDocument)
    m_pDocument->RemoveView(m_pPreview);
  m_pPreview = nullptr;  // the pane deletes itself with its window
  Default();
}
