/*
 * Makes the three page buttons children of the status bar and turns clicks on them into frame
 * commands. A button carries the same id as its pane and its command, so OnSize can find the pane
 * it covers and OnCommand can pass the id on. The m_bDisabled flag, set through SetDisabled,
 * steers the picture, the hand cursor and whether a click goes through.
 */
#include "pagebar.h"

#include "appcore.h"
#include "dib.h"
#include "editor_res.h"

CPageButton::CPageButton(LPCSTR lpszPicture, LPCSTR lpszPressed)
    : CDtpButton(lpszPicture, lpszPressed), m_bDisabled(FALSE) {}

// The flag is the button's own, and the window itself is not disabled by it. An unchanged value
// returns before any repaint, and a value set before the window exists is simply kept for the
// first drawing.
void CPageButton::SetDisabled(BOOL bDisabled) {
  if (m_bDisabled == bDisabled) return;
  m_bDisabled = bDisabled;
  if (m_hWnd != nullptr) Invalidate(FALSE);
}

void CPageButton::DrawItem(LPDRAWITEMSTRUCT lpDis) {
  // The page on show stays pressed in, like a button held down.
  BOOL bDown = (lpDis->itemState & ODS_SELECTED) != 0 || m_bDisabled;
  HGLOBAL hPressed = bDown ? PressedPicture() : nullptr;
  HGLOBAL hDib = hPressed != nullptr ? hPressed : NormalPicture();
  const RECT& rect = lpDis->rcItem;
  if (hDib == nullptr) {
    ::FillRect(lpDis->hDC, &rect, ::GetSysColorBrush(COLOR_BTNFACE));
    ::DrawEdge(lpDis->hDC, const_cast<RECT*>(&rect), bDown ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
    return;
  }
  const void* pHeader = GlobalLock(hDib);
  RECT src = {0, 0, pHeader != nullptr ? DibWidth(pHeader) : 0, pHeader != nullptr ? DibHeight(pHeader) : 0};
  // A top-down DIB has a negative height in its header, but the source rectangle needs a positive
  // one.
  if (src.bottom < 0) src.bottom = -src.bottom;
  GlobalUnlock(hDib);
  DibPaint(lpDis->hDC, &rect, hDib, &src, nullptr);
}

BEGIN_MESSAGE_MAP(CPageStatusBar, CStatusBar)
  ON_WM_SIZE()
  ON_WM_SETCURSOR()
END_MESSAGE_MAP()

CPageStatusBar::CPageStatusBar()
    : m_front("FRONT.BMP", "FRONTD.BMP"), m_inside("INSIDE.BMP", "INSIDED.BMP"), m_back("BACK.BMP", "BACKD.BMP") {}

BOOL CPageStatusBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID) {
  if (!CStatusBar::Create(pParentWnd, dwStyle, nID)) return FALSE;
  struct {
    CPageButton* pButton;
    UINT nID;
  } buttons[] = {{&m_front, ID_PAGE_FRONT}, {&m_inside, ID_PAGE_INSIDE}, {&m_back, ID_PAGE_BACK}};
  for (const auto& b : buttons) {
    CString strCaption;
    strCaption.LoadString(b.nID);
    if (!b.pButton->Create(strCaption, WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(0, 0, 0, 0), this, b.nID))
      return FALSE;
  }
  return TRUE;
}

CPageButton* CPageStatusBar::ButtonOf(UINT nID) {
  switch (nID) {
    case ID_PAGE_FRONT: return &m_front;
    case ID_PAGE_INSIDE: return &m_inside;
    case ID_PAGE_BACK: return &m_back;
    default: return nullptr;
  }
}

void CPageStatusBar::ShowPageButtons(BOOL bShow) {
  for (CPageButton* pButton : {&m_front, &m_inside, &m_back})
    if (pButton->m_hWnd != nullptr) pButton->ShowWindow(bShow ? SW_SHOW : SW_HIDE);
}

void CPageStatusBar::OnSize(UINT nType, int cx, int cy) {
  CStatusBar::OnSize(nType, cx, cy);
  for (CPageButton* pButton : {&m_front, &m_inside, &m_back}) {
    if (pButton->m_hWnd == nullptr) continue;
    // An id with no pane gives -1, and the empty rectangle then shrinks the button out of sight.
    int nIndex = CommandToIndex((UINT)pButton->GetDlgCtrlID());
    CRect rect(0, 0, 0, 0);
    if (nIndex >= 0) GetItemRect(nIndex, &rect);
    pButton->MoveWindow(rect.left, rect.top, rect.Width(), rect.Height());
  }
}

BOOL CPageStatusBar::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
  for (CPageButton* pButton : {&m_front, &m_inside, &m_back}) {
    if (pWnd == pButton && !pButton->m_bDisabled) {
      ::SetCursor(AfxGetApp()->LoadCursor(IDC_HAND_CURSOR));
      return TRUE;
    }
  }
  return CStatusBar::OnSetCursor(pWnd, nHitTest, message);
}

BOOL CPageStatusBar::OnCommand(WPARAM wParam, LPARAM lParam) {
  CPageButton* pButton = ButtonOf(LOWORD(wParam));
  if (pButton == nullptr || HIWORD(wParam) != BN_CLICKED) return CStatusBar::OnCommand(wParam, lParam);
  CWnd* pFrame = GetParent();
  // A click on a disabled button is swallowed here. The zero lParam makes the command look like
  // one from a menu instead of a control's notification.
  if (!pButton->m_bDisabled && pFrame != nullptr) pFrame->SendMessage(WM_COMMAND, LOWORD(wParam), 0);
  return TRUE;
}
