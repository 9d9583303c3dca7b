/*
 * Paints the screen black from a parentless dialog that creates its window in the constructor. Its
 * palette handler borrows the palette of the main frame, looked up afresh at each message, so the
 * curtain also works while there is no frame.
 */
#include "curtain.h"

#include "mainfrm.h"

BEGIN_MESSAGE_MAP(CBackdropWnd, CDialog)
  ON_WM_PAINT()
  ON_WM_CTLCOLOR()
  ON_WM_QUERYNEWPALETTE()
END_MESSAGE_MAP()

CBackdropWnd::CBackdropWnd() { Create(IDD_CURTAIN, nullptr); }

CBackdropWnd::~CBackdropWnd() {
  // The owner may have destroyed the window already; m_hWnd is then null.
  if (m_hWnd != nullptr) DestroyWindow();
}

BOOL CBackdropWnd::OnInitDialog() {
  CDialog::OnInitDialog();
  MoveWindow(0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN), FALSE);
  // FALSE tells the dialog manager not to set the focus to a control.
  return FALSE;
}

void CBackdropWnd::OnPaint() {
  CPaintDC dc(this);
  CRect rect;
  GetClientRect(&rect);
  ::FillRect(dc.m_hDC, &rect, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
}

HBRUSH CBackdropWnd::OnCtlColor(CDC*, CWnd*, UINT) { return static_cast<HBRUSH>(::GetStockObject(HOLLOW_BRUSH)); }

BOOL CBackdropWnd::OnQueryNewPalette() {
  CMainFrame* pFrame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
  CPalette* pPalette = pFrame != nullptr ? pFrame->GetPalette() : nullptr;
  if (pPalette == nullptr || pPalette->GetSafeHandle() == nullptr) return FALSE;
  // Pixels drawn under the old palette mapping must be painted again.
  Invalidate(FALSE);
  CClientDC dc(this);
  HPALETTE hOld = ::SelectPalette(dc.m_hDC, (HPALETTE)pPalette->GetSafeHandle(), TRUE);
  UINT nChanged = ::RealizePalette(dc.m_hDC);
  ::SelectPalette(dc.m_hDC, hOld, TRUE);
  return nChanged > 0;
}
