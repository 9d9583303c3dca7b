/*
 * Builds and runs the editor's main window, cutting its tool bar, status bar and menus down to
 * what the application mode needs. OnCreate also makes the palette and opens the font list, and
 * OnDestroy releases both. The palette is lent to the skin painting through SetSkinPalette, so it
 * must be withdrawn there before it is deleted. Page and layout changes reach the view through
 * GetDtpView, which gives null while no editor view is active.
 */
#include "mainfrm.h"

#include "appcore.h"
#include "dib.h"
#include "dtpdoc.h"
#include "dtpview.h"
#include "editor_res.h"
#include "fontlist.h"
#include "imaging.h"
#include "skin.h"
#include "viewmath.h"

IMPLEMENT_DYNCREATE(CMainFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(CMainFrame, CFrameWnd)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_QUERYNEWPALETTE()
  ON_WM_PALETTECHANGED()
  ON_COMMAND(ID_PAGE_FRONT, OnFrontPage)
  ON_COMMAND(ID_PAGE_INSIDE, OnInnerPage)
  ON_COMMAND(ID_PAGE_BACK, OnBackPage)
  ON_UPDATE_COMMAND_UI(ID_PAGE_FRONT, OnUpdateFrontPage)
  ON_UPDATE_COMMAND_UI(ID_PAGE_INSIDE, OnUpdateInnerPage)
  ON_UPDATE_COMMAND_UI(ID_PAGE_BACK, OnUpdateBackPage)
  ON_COMMAND(ID_VIEW_TOOLBAR, OnViewToolbar)
  ON_UPDATE_COMMAND_UI(ID_VIEW_TOOLBAR, OnUpdateViewToolbar)
END_MESSAGE_MAP()

namespace {

// The application mode of the running editor (-1 without an editor application).
int CurrentMode() {
  auto* pCore = dynamic_cast<CDtpAppCore*>(AfxGetApp());
  return pCore != nullptr ? pCore->m_nMode : kModeNone;
}

// Card mode uses all six panes, the other modes just the first. The pane numbers in OnCreate's
// SetPaneInfo calls are positions in this array.
const UINT kCardIndicators[] = {ID_SEPARATOR, ID_INDICATOR_PAGE, ID_SEPARATOR,
                                ID_PAGE_FRONT, ID_PAGE_INSIDE, ID_PAGE_BACK};

// Tool-bar places of the mode-bound buttons.
constexpr int kFrameButton = 9;     // ID_INSERT_FRAME, cards only
constexpr int kCalendarButton = 12; // ID_YEAR_MONTH, calendars only

}  // namespace

CMainFrame::CMainFrame() : m_pPalette(nullptr), m_hBackground(LoadLibBitmap("backgrnd.bmp", nullptr)) {}

CMainFrame::~CMainFrame() {
  if (m_hBackground != nullptr) GlobalFree(m_hBackground);
  DropPalette();  // normally gone with the window already
}

BOOL CMainFrame::PreCreateWindow(CREATESTRUCTA& cs) {
  WNDCLASSA wc = {};
  wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
  wc.lpfnWndProc = AfxWndProc;
  wc.hInstance = AfxGetInstanceHandle();
  wc.hIcon = ::LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDR_MAINFRAME));
  wc.hCursor = ::LoadCursorA(nullptr, IDC_ARROW);
  wc.lpszClassName = kMainWindowClass;
  if (!AfxRegisterClass(&wc)) return FALSE;
  cs.lpszClass = kMainWindowClass;
  return CFrameWnd::PreCreateWindow(cs);
}

int CMainFrame::OnCreate(LPCREATESTRUCT lpcs) {
  if (CFrameWnd::OnCreate(lpcs) == -1) return -1;
  const int nMode = CurrentMode();

  if (!m_wndToolBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_BORDER_BOTTOM, AFX_IDW_TOOLBAR) ||
      !m_wndToolBar.LoadToolBar(IDR_MAINFRAME))
    return -1;
  m_wndToolBar.LoadBitmap(IDB_TOOLBAR_PICTURES);  // a missing picture strip keeps the plain one
  // Turning an unwanted button into a 6-pixel separator keeps the places of the buttons after it,
  // so the fixed place numbers stay valid.
  if (nMode != kModeCalendar) m_wndToolBar.SetButtonInfo(kCalendarButton, ID_SEPARATOR, TBSTYLE_SEP, 6);
  if (nMode != kModeCard) m_wndToolBar.SetButtonInfo(kFrameButton, ID_SEPARATOR, TBSTYLE_SEP, 6);
  // MFC wants a button at least 7 pixels wider and 6 higher than its picture: 41 + 7 = 48 and 36 +
  // 6 = 42. A larger picture needs larger buttons.
  m_wndToolBar.SetSizes(CSize(48, 42), CSize(41, 36));
  m_wndToolBar.SetBarStyle(m_wndToolBar.GetBarStyle() | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC);
  m_wndToolBar.EnableDocking(CBRS_ALIGN_ANY);
  m_wndToolBar.SetWindowText("Toolbar");
  EnableDocking(CBRS_ALIGN_ANY);
  DockControlBar(&m_wndToolBar);

  if (!m_wndStatusBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, AFX_IDW_STATUS_BAR)) return -1;
  m_wndStatusBar.SetIndicators(kCardIndicators, nMode == kModeCard ? 6 : 1);

  TrimMenus();
  // The message pane shows the idle text from the start, not only after a menu closed.
  SetMessageText(IDS_FW_IDLEMESSAGE);

  if (nMode == kModeCard) {
    m_wndStatusBar.SetPaneInfo(2, ID_SEPARATOR, SBPS_NOBORDERS, 0);
    m_wndStatusBar.SetPaneInfo(3, ID_PAGE_FRONT, SBPS_NOBORDERS, 11);
    m_wndStatusBar.SetPaneInfo(4, ID_PAGE_INSIDE, SBPS_NOBORDERS, 23);
    m_wndStatusBar.SetPaneInfo(5, ID_PAGE_BACK, SBPS_NOBORDERS, 11);
  }

  CreatePalette();
  OpenAppFontList();
  return 0;
}

// The id at position 10 is checked first, so a menu arranged differently is left alone. Entries
// are deleted from the highest position down, because each deletion moves the later ones up by
// one.
void CMainFrame::TrimMenus() {
  HMENU hMenu = ::GetMenu(m_hWnd);
  if (hMenu == nullptr) return;
  const int nMode = CurrentMode();
  HMENU hEdit = ::GetSubMenu(hMenu, 1);
  if (hEdit != nullptr && ::GetMenuItemID(hEdit, 10) == ID_YEAR_MONTH && nMode != kModeCalendar) {
    ::DeleteMenu(hEdit, 10, MF_BYPOSITION);
    ::DeleteMenu(hEdit, 9, MF_BYPOSITION);
  }
  HMENU hView = ::GetSubMenu(hMenu, 2);
  if (hView != nullptr && ::GetMenuItemID(hView, 10) == ID_BACK_COVER && nMode != kModeCard) {
    for (int nPos = 10; nPos >= 7; nPos--) ::DeleteMenu(hView, nPos, MF_BYPOSITION);
  }
}

BOOL CMainFrame::CreatePalette() {
  RGBQUAD colours[256] = {};
  ImgGetFixedPalette(colours, 8);
  // LOGPALETTE declares a single entry, so this struct repeats its layout with room for 256. The
  // colours are copied by field, since RGBQUAD stores blue first and PALETTEENTRY red first.
  struct {
    WORD version;
    WORD count;
    PALETTEENTRY entries[256];
  } logical = {0x300, 256, {}};
  for (int i = 0; i < 256; i++)
    logical.entries[i] = PALETTEENTRY{colours[i].rgbRed, colours[i].rgbGreen, colours[i].rgbBlue, 0};
  auto* pPalette = new CPalette;
  if (!pPalette->CreatePalette(reinterpret_cast<LOGPALETTE*>(&logical))) {
    delete pPalette;
    return FALSE;
  }
  m_pPalette = pPalette;
  SetSkinPalette((HPALETTE)pPalette->GetSafeHandle());
  return TRUE;
}

// Runs in OnDestroy and again in the destructor, where a null m_pPalette ends it at once. The skin
// palette is cleared just when it is still this one, so a palette set elsewhere stays.
void CMainFrame::DropPalette() {
  if (m_pPalette == nullptr) return;
  if (SkinPalette() == (HPALETTE)m_pPalette->GetSafeHandle()) SetSkinPalette(nullptr);
  delete m_pPalette;
  m_pPalette = nullptr;
}

void CMainFrame::OnDestroy() {
  CFrameWnd::OnDestroy();
  DropPalette();
  CloseAppFontList();
}

// Returns whether realizing the palette changed any system entries. The former palette is selected
// back, so m_pPalette does not stay selected in a DC.
BOOL CMainFrame::RealizeFramePalette(BOOL bBackground) {
  if (m_pPalette == nullptr) return FALSE;
  Invalidate(FALSE);
  CClientDC dc(this);
  CPalette* pOld = dc.SelectPalette(m_pPalette, bBackground);
  UINT nChanged = dc.RealizePalette();
  if (pOld != nullptr) dc.SelectPalette(pOld, TRUE);
  return nChanged != 0 && nChanged != GDI_ERROR;
}

BOOL CMainFrame::OnQueryNewPalette() { return RealizeFramePalette(FALSE); }

void CMainFrame::OnPaletteChanged(CWnd* pFocusWnd) {
  // Realizing can itself send WM_PALETTECHANGED to the top-level windows; answering the frame's
  // own change could start an endless round.
  if (pFocusWnd != this) RealizeFramePalette(FALSE);
}

void CMainFrame::RecalcLayout(BOOL bNotify) {
  CFrameWnd::RecalcLayout(bNotify);
  if (CDtpView* pView = GetDtpView()) {
    pView->ResetScrollSizes();
    pView->Invalidate(TRUE);
  }
}

void CMainFrame::OnUpdateFrameTitle(BOOL bAddToTitle) {
  CFrameWnd::OnUpdateFrameTitle(bAddToTitle);
  CString strWord, strCard, strTitle;
  strWord.LoadString(ModeWordId(CurrentMode()));
  strCard.LoadString(IDS_MODE_CARD);
  GetWindowText(strTitle);
  CString strNew = TitleWithModeWord(strTitle, strWord, strCard);
  // The base class has just written the title anew, so the mode word goes in afterwards. The
  // comparison saves setting an unchanged title.
  if (strNew != strTitle) SetWindowText(strNew);
}

CDtpView* CMainFrame::GetDtpView() const { return dynamic_cast<CDtpView*>(GetActiveView()); }

void CMainFrame::ShowPage(int nPage) {
  CDtpView* pView = GetDtpView();
  if (pView == nullptr) return;
  // nPage is stored unchecked, so it must be a page of the document. The selection is dropped
  // because it belongs to the page being left.
  pView->m_nCurPage = nPage;
  pView->Select(nullptr);
  pView->ResetScrollSizes();
  pView->Invalidate(TRUE);
}

void CMainFrame::UpdatePageButton(CCmdUI* pCmdUI, int nPage) {
  CDtpView* pView = GetDtpView();
  auto* pDoc = pView != nullptr ? pView->GetDocument() : nullptr;
  // The button of the page on show is greyed, as are all page buttons without a card document. A
  // non-null pDoc implies a non-null pView.
  BOOL bEnable = pDoc != nullptr && pDoc->m_nKind == kDocCard && pView->m_nCurPage != nPage;
  pCmdUI->Enable(bEnable);
  if (CPageButton* pButton = m_wndStatusBar.ButtonOf(pCmdUI->m_nID)) pButton->SetDisabled(!bEnable);
}

void CMainFrame::OnViewToolbar() {
  if (m_wndToolBar.m_hWnd == nullptr) return;
  m_wndToolBar.ShowWindow(m_wndToolBar.IsWindowVisible() ? SW_HIDE : SW_SHOW);
  RecalcLayout();
}

void CMainFrame::OnUpdateViewToolbar(CCmdUI* pCmdUI) {
  pCmdUI->SetCheck(m_wndToolBar.m_hWnd != nullptr && m_wndToolBar.IsWindowVisible());
}
