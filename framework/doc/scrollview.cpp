// Scroll views.
#include "doc/fwdoc.h"

// Scrolls a view over a drawing whose size is held in device units. SetScrollSizes stores the
// sizes and UpdateBars passes them to the window's scroll bars, which hold the current position
// themselves, so GetScrollPosition reads it back from them. Bar messages and ScrollToPosition both
// end in OnScrollBy, where the new position is limited and the pixels are moved. OnPrepareDC then
// shifts the origin by the same position, so that later painting lines up with what was scrolled.
IMPLEMENT_DYNAMIC(CScrollView, CView)

const SIZE CScrollView::sizeDefault = {0, 0};

CScrollView::CScrollView() : m_nMapMode(MM_TEXT) {}

void CScrollView::SetScrollSizes(int nMapMode, SIZE sizeTotal, const SIZE& sizePage, const SIZE& sizeLine) {
  m_nMapMode = nMapMode;
  m_totalDev = CSize(sizeTotal.cx > 0 ? sizeTotal.cx : 0, sizeTotal.cy > 0 ? sizeTotal.cy : 0);
  m_pageDev = sizePage;
  m_lineDev = sizeLine;
  // A page or line size that is not positive is derived: a total of 1000 gives a page of 100 and a
  // line of 10. A total of 50 gives a page of 5, whose tenth is 0, so the line is raised to 1 and
  // an arrow still moves.
  if (m_pageDev.cx <= 0) m_pageDev.cx = m_totalDev.cx / 10;
  if (m_pageDev.cy <= 0) m_pageDev.cy = m_totalDev.cy / 10;
  if (m_lineDev.cx <= 0) m_lineDev.cx = m_pageDev.cx / 10;
  if (m_lineDev.cy <= 0) m_lineDev.cy = m_pageDev.cy / 10;
  if (m_lineDev.cx <= 0) m_lineDev.cx = 1;
  if (m_lineDev.cy <= 0) m_lineDev.cy = 1;
  // Before the window exists the sizes are only kept; OnSize sets the bars later.
  if (m_hWnd != nullptr) {
    UpdateBars();
    Invalidate(TRUE);
  }
}

void CScrollView::GetDeviceScrollSizes(int& nMapMode, SIZE& sizeTotal, SIZE& sizePage, SIZE& sizeLine) const {
  nMapMode = m_nMapMode;
  sizeTotal = m_totalDev;
  sizePage = m_pageDev;
  sizeLine = m_lineDev;
}

CPoint CScrollView::GetScrollPosition() const {
  return CPoint(::GetScrollPos(m_hWnd, SB_HORZ), ::GetScrollPos(m_hWnd, SB_VERT));
}

void CScrollView::UpdateBars() {
  // The bars show only while the total is larger than the window; a position that
  // the new size puts past the end moves back.
  CPoint ptOld = GetScrollPosition();
  for (int nPass = 0; nPass < 2; nPass++) {  // a bar that appears narrows the other side
    CRect rect;
    GetClientRect(&rect);
    SCROLLINFO info = {};
    info.cbSize = sizeof(info);
    info.fMask = SIF_RANGE | SIF_PAGE;
    // The range includes its last value. A total of 500 gives 0 to 499, and with a page of 200 the
    // bar stops at 300, the same limit as the total minus the window in OnScrollBy.
    info.nMax = m_totalDev.cx > 0 ? m_totalDev.cx - 1 : 0;
    info.nPage = (UINT)(rect.Width() > 0 ? rect.Width() : 0);
    ::SetScrollInfo(m_hWnd, SB_HORZ, &info, TRUE);
    info.nMax = m_totalDev.cy > 0 ? m_totalDev.cy - 1 : 0;
    info.nPage = (UINT)(rect.Height() > 0 ? rect.Height() : 0);
    ::SetScrollInfo(m_hWnd, SB_VERT, &info, TRUE);
  }
  CPoint ptNew = GetScrollPosition();
  if (ptNew != ptOld) Invalidate(TRUE);
}

void CScrollView::ScrollToPosition(POINT pt) {
  CPoint ptOld = GetScrollPosition();
  OnScrollBy(CSize(pt.x - ptOld.x, pt.y - ptOld.y), TRUE);
}

// Returns whether the position changes; with bDoScroll FALSE it only answers and moves nothing.
BOOL CScrollView::OnScrollBy(CSize sizeScroll, BOOL bDoScroll) {
  CPoint ptOld = GetScrollPosition();
  CRect rect;
  GetClientRect(&rect);
  int xMax = m_totalDev.cx - rect.Width();
  int yMax = m_totalDev.cy - rect.Height();
  CPoint ptNew(ptOld.x + sizeScroll.cx, ptOld.y + sizeScroll.cy);
  // The upper limit must come first. A total of 300 in a window of 500 gives a limit of -200,
  // which the check against 0 then lifts to 0.
  if (ptNew.x > xMax) ptNew.x = xMax;
  if (ptNew.y > yMax) ptNew.y = yMax;
  if (ptNew.x < 0) ptNew.x = 0;
  if (ptNew.y < 0) ptNew.y = 0;
  if (ptNew == ptOld) return FALSE;
  if (bDoScroll) {
    ScrollWindow(ptOld.x - ptNew.x, ptOld.y - ptNew.y);
    ::SetScrollPos(m_hWnd, SB_HORZ, ptNew.x, TRUE);
    ::SetScrollPos(m_hWnd, SB_VERT, ptNew.y, TRUE);
  }
  return TRUE;
}

void CScrollView::OnScroll(int nBar, UINT nSBCode) {
  SCROLLINFO info = {};
  info.cbSize = sizeof(info);
  info.fMask = SIF_ALL;
  ::GetScrollInfo(m_hWnd, nBar, &info);
  int nPage = nBar == SB_HORZ ? m_pageDev.cx : m_pageDev.cy;
  int nLine = nBar == SB_HORZ ? m_lineDev.cx : m_lineDev.cy;
  int nTotal = nBar == SB_HORZ ? m_totalDev.cx : m_totalDev.cy;
  int nPos = info.nPos;
  switch (nSBCode) {
    case SB_TOP: nPos = 0; break;
    // Past the last position on purpose; OnScrollBy brings it back to the end.
    case SB_BOTTOM: nPos = nTotal; break;
    case SB_LINEUP: nPos -= nLine; break;
    case SB_LINEDOWN: nPos += nLine; break;
    case SB_PAGEUP: nPos -= nPage; break;
    case SB_PAGEDOWN: nPos += nPage; break;
    case SB_THUMBTRACK: nPos = info.nTrackPos; break;  // the 32-bit position, not the message's 16 bits
    case SB_THUMBPOSITION: nPos = info.nTrackPos; break;
    default: return;
  }
  CSize sizeScroll = nBar == SB_HORZ ? CSize(nPos - info.nPos, 0) : CSize(0, nPos - info.nPos);
  OnScrollBy(sizeScroll, TRUE);
}

void CScrollView::OnHScroll(UINT nSBCode, UINT, CScrollBar* pScrollBar) {
  if (pScrollBar != nullptr) {
    CView::OnHScroll(nSBCode, 0, pScrollBar);  // a scroll bar control of its own
    return;
  }
  OnScroll(SB_HORZ, nSBCode);
}

void CScrollView::OnVScroll(UINT nSBCode, UINT, CScrollBar* pScrollBar) {
  if (pScrollBar != nullptr) {
    CView::OnVScroll(nSBCode, 0, pScrollBar);
    return;
  }
  OnScroll(SB_VERT, nSBCode);
}

void CScrollView::OnSize(UINT nType, int, int) {
  Default();
  if (nType != SIZE_MINIMIZED) UpdateBars();
}

void CScrollView::OnPrepareDC(CDC* pDC, CPrintInfo* pInfo) {
  pDC->SetMapMode(m_nMapMode);
  // On the screen the drawing moves with the scroll position; a printed page does not.
  if (!pDC->IsPrinting()) {
    CPoint pt = GetScrollPosition();
    // At position 120 the origin is -120, so the drawing's device row 120 appears at the top of
    // the window.
    pDC->SetViewportOrg(-pt.x, -pt.y);
  }
  CView::OnPrepareDC(pDC, pInfo);
}

BEGIN_MESSAGE_MAP(CScrollView, CView)
  ON_WM_SIZE()
  ON_WM_HSCROLL()
  ON_WM_VSCROLL()
END_MESSAGE_MAP()
