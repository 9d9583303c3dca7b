// Control bars and the status bar over the system's status window.
#include "doc/fwbars.h"

// Wraps the system's status and tool bar windows so that a frame can place them, drag them and
// refresh them at idle time. The base class takes the idle message and the mouse: it finds the
// target frame and calls OnUpdateCmdUI, where a bar walks its items with a small CCmdUI subclass
// that turns enable and check calls into changes of one pane or button. The status bar keeps its
// panes in m_panes and pushes them to the window; the tool bar leaves its buttons in the window
// and asks for them by message. Create comes before the calls that fill a bar, since those talk to
// the window.
IMPLEMENT_DYNAMIC(CControlBar, CWnd)
IMPLEMENT_DYNAMIC(CStatusBar, CControlBar)

CControlBar::CControlBar() : m_dwBarStyle(0), m_dwDockStyle(0), m_pDockSite(nullptr), m_pFloatWnd(nullptr) {}

int CControlBar::CalcHeight() {
  CRect rect;
  GetWindowRect(&rect);
  return rect.Height();
}

// A hidden bar is skipped, so its items stay as they were until the first idle pass after it is
// shown. wParam is passed on as bDisableIfNoHndler.
LRESULT CControlBar::OnIdleUpdateCmdUI(WPARAM wParam, LPARAM) {
  if (!IsWindowVisible()) return 0;
  // A floating bar still updates through the frame it belongs to.
  CFrameWnd* pTarget = m_pDockSite != nullptr ? m_pDockSite : dynamic_cast<CFrameWnd*>(GetParent());
  if (pTarget != nullptr) OnUpdateCmdUI(pTarget, (BOOL)wParam);
  return 0;
}

// A drag needs a dock style, a dock site and a press outside the buttons. Any other press goes to
// the control, which would not see its own clicks otherwise.
void CControlBar::OnLButtonDown(UINT, CPoint point) {
  if (m_dwDockStyle == 0 || m_pDockSite == nullptr || !IsDragHandle(point)) {
    Default();
    return;
  }
  m_bDragging = TRUE;
  m_ptGrab = point;
  // Capture brings the button-up here even when the mouse is released far outside the bar.
  SetCapture();
}

void CControlBar::OnMouseMove(UINT, CPoint) {
  if (!m_bDragging) {
    Default();
    return;
  }
  ::SetCursor(::LoadCursorA(nullptr, IDC_SIZEALL));
}

void CControlBar::OnLButtonUp(UINT, CPoint point) {
  if (!m_bDragging) {
    Default();
    return;
  }
  // ReleaseCapture sends WM_CAPTURECHANGED, and OnCaptureChanged clears this flag too, so nothing
  // below may rely on m_bDragging.
  m_bDragging = FALSE;
  ::ReleaseCapture();
  // A press without a move is a click, not a drag.
  if (abs(point.x - m_ptGrab.x) < ::GetSystemMetrics(SM_CXDRAG) &&
      abs(point.y - m_ptGrab.y) < ::GetSystemMetrics(SM_CYDRAG))
    return;
  CPoint ptScreen = point;
  ClientToScreen(&ptScreen);
  // The bar has not moved during the drag, so the grab point still fits its client area. Released
  // at screen (500, 300) after a grab at (10, 5), the last argument is (490, 295), where the
  // client corner should land. OnLButtonDown has already made sure that m_pDockSite is set.
  m_pDockSite->DropControlBar(this, ptScreen, ptScreen - m_ptGrab);
}

void CControlBar::OnCaptureChanged(CWnd*) {
  m_bDragging = FALSE;  // another window took the mouse: the drag is off
  Default();
}

BEGIN_MESSAGE_MAP(CControlBar, CWnd)
  ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
  ON_WM_LBUTTONDOWN()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONUP()
  ON_WM_CAPTURECHANGED()
END_MESSAGE_MAP()

// ----- status bar ----------------------------------------------------------------------

namespace {

// Updates one pane: Enable(FALSE) blanks it, SetCheck shows it popped out.
class CStatusCmdUI : public CCmdUI {
 public:
  CStatusBar* m_pBar = nullptr;
  void Enable(BOOL bOn) override {
    m_bEnableChanged = TRUE;
    // The bit is cleared first and put back only if needed, so the pane's other style bits
    // survive. SetPaneStyle then redraws only on a real change, which keeps idle passes from
    // flickering.
    UINT nStyle = m_pBar->GetPaneStyle((int)m_nIndex) & ~SBPS_DISABLED;
    m_pBar->SetPaneStyle((int)m_nIndex, bOn ? nStyle : nStyle | SBPS_DISABLED);
  }
  void SetCheck(int nCheck) override {
    UINT nStyle = m_pBar->GetPaneStyle((int)m_nIndex) & ~SBPS_POPOUT;
    m_pBar->SetPaneStyle((int)m_nIndex, nCheck ? nStyle | SBPS_POPOUT : nStyle);
  }
  void SetRadio(BOOL bOn) override { SetCheck(bOn ? 1 : 0); }
  void SetText(LPCSTR lpszText) override { m_pBar->SetPaneText((int)m_nIndex, lpszText != nullptr ? lpszText : ""); }
};

// Pixels added to the text width of each pane that does not stretch.
const int kPaneMargin = 8;

}  // namespace

// The CBRS flags are kept in m_dwBarStyle and taken out of the window style, where the same bits
// would mean something else. The empty rectangle is enough because the status window sizes itself
// along the parent's bottom edge.
BOOL CStatusBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID) {
  m_dwBarStyle = dwStyle & (CBRS_TOP | CBRS_BOTTOM);
  DWORD dwWindowStyle = (dwStyle & ~(CBRS_TOP | CBRS_BOTTOM)) | WS_CHILD | CCS_BOTTOM;
  return CWnd::CreateEx(0, STATUSCLASSNAMEA, nullptr, dwWindowStyle, CRect(0, 0, 0, 0), pParentWnd, nID);
}

BOOL CStatusBar::SetIndicators(const UINT* lpIDArray, int nIDCount) {
  m_panes.clear();
  CClientDC dc(this);
  // Widths are measured in the bar's own font; the DC's default font would give panes that do not
  // fit their text. The old font goes back before the DC is released.
  CFont* pOldFont = dc.SelectObject(GetFont());
  for (int i = 0; i < nIDCount; i++) {
    Pane pane = {lpIDArray[i], SBPS_NORMAL, 0, CString()};
    if (pane.nID == ID_SEPARATOR) {
      pane.nStyle = SBPS_STRETCH | SBPS_NOBORDERS;
    } else {
      // The pane is as wide as the text of its id; the text shows until an update.
      CString strText;
      strText.LoadString(pane.nID);
      // Only the part before a line break is shown: "CAP\nCaps Lock" gives a pane that reads and
      // measures "CAP".
      int nNewLine = strText.Find('\n');
      if (nNewLine >= 0) strText = strText.Left(nNewLine);
      pane.cxText = dc.GetTextExtent(strText).cx;
      pane.strText = strText;
    }
    m_panes.push_back(pane);
  }
  if (pOldFont != nullptr) dc.SelectObject(pOldFont);
  UpdateParts();
  return TRUE;
}

// Turns pane widths into the right edges the status window wants. With a client width of 600, a
// scroll bar width of 17 and panes of stretch, 30 and 40, the fixed part is 38 + 48 = 86 and the
// stretch is 600 - 86 - 17 = 497. The edges are 497, 535 and -1. With no panes it returns early,
// as edges.back() needs an element.
void CStatusBar::UpdateParts() {
  if (m_hWnd == nullptr || m_panes.empty()) return;
  CRect rect;
  GetClientRect(&rect);
  int cxFixed = 0;
  for (const Pane& pane : m_panes)
    if (!(pane.nStyle & SBPS_STRETCH)) cxFixed += pane.cxText + kPaneMargin;
  int cxStretch = rect.Width() - cxFixed - ::GetSystemMetrics(SM_CXVSCROLL);
  // In a window too narrow for the fixed panes the stretch pane shrinks to nothing, so the edges
  // never run backwards.
  if (cxStretch < 0) cxStretch = 0;
  std::vector<int> edges;
  int x = 0;
  for (const Pane& pane : m_panes) {
    x += (pane.nStyle & SBPS_STRETCH) ? cxStretch : pane.cxText + kPaneMargin;
    edges.push_back(x);
  }
  edges.back() = -1;  // the last pane runs to the right edge
  SendMessage(SB_SETPARTS, (WPARAM)edges.size(), (LPARAM)edges.data());
  // Border and pop-out types travel with the text, so each part is sent again after a new layout.
  for (int i = 0; i < (int)m_panes.size(); i++) ShowPaneText(i);
}

void CStatusBar::ShowPaneText(int nIndex) {
  const Pane& pane = m_panes[(size_t)nIndex];
  UINT nType = 0;
  if (pane.nStyle & SBPS_NOBORDERS) nType |= SBT_NOBORDERS;
  if (pane.nStyle & SBPS_POPOUT) nType |= SBT_POPOUT;
  // A disabled pane shows nothing; its text comes back when it is enabled.
  LPCSTR lpszShown = (pane.nStyle & SBPS_DISABLED) ? "" : static_cast<LPCSTR>(pane.strText);
  // The part index sits in the low byte of wParam and the drawing type in the bits above it.
  SendMessage(SB_SETTEXTA, (WPARAM)(nIndex | nType), (LPARAM)lpszShown);
}

int CStatusBar::CommandToIndex(UINT nIDFind) const {
  for (size_t i = 0; i < m_panes.size(); i++)
    if (m_panes[i].nID == nIDFind) return (int)i;
  return -1;
}

UINT CStatusBar::GetItemID(int nIndex) const {
  return nIndex >= 0 && nIndex < (int)m_panes.size() ? m_panes[(size_t)nIndex].nID : 0;
}

void CStatusBar::GetItemRect(int nIndex, LPRECT lpRect) const { SendMessage(SB_GETRECT, nIndex, (LPARAM)lpRect); }

void CStatusBar::GetPaneText(int nIndex, CString& rString) const {
  rString = nIndex >= 0 && nIndex < (int)m_panes.size() ? m_panes[(size_t)nIndex].strText : CString();
}

CString CStatusBar::GetPaneText(int nIndex) const {
  CString str;
  GetPaneText(nIndex, str);
  return str;
}

// Returns FALSE only for an index out of range. With bUpdate FALSE the text is stored without
// being sent to the window.
BOOL CStatusBar::SetPaneText(int nIndex, LPCSTR lpszNewText, BOOL bUpdate) {
  if (nIndex < 0 || nIndex >= (int)m_panes.size()) return FALSE;
  Pane& pane = m_panes[(size_t)nIndex];
  if (pane.strText == lpszNewText) return TRUE;  // idle updates repeat the same text
  pane.strText = lpszNewText;
  if (bUpdate && m_hWnd != nullptr) ShowPaneText(nIndex);
  return TRUE;
}

void CStatusBar::GetPaneInfo(int nIndex, UINT& nID, UINT& nStyle, int& cxWidth) const {
  const Pane& pane = m_panes[(size_t)nIndex];
  nID = pane.nID;
  nStyle = pane.nStyle;
  cxWidth = pane.cxText;
}

// cxWidth replaces the measured text width and still gets kPaneMargin on top, so 100 makes a pane
// 108 wide. All edges are computed again because one width shifts the panes after it.
void CStatusBar::SetPaneInfo(int nIndex, UINT nID, UINT nStyle, int cxWidth) {
  if (nIndex < 0 || nIndex >= (int)m_panes.size()) return;
  Pane& pane = m_panes[(size_t)nIndex];
  pane.nID = nID;
  pane.nStyle = nStyle;
  pane.cxText = cxWidth;
  UpdateParts();
}

UINT CStatusBar::GetPaneStyle(int nIndex) const {
  return nIndex >= 0 && nIndex < (int)m_panes.size() ? m_panes[(size_t)nIndex].nStyle : 0;
}

// Redraws this pane alone and leaves the edges as they are; a changed SBPS_STRETCH bit shows in
// the layout at the next UpdateParts.
void CStatusBar::SetPaneStyle(int nIndex, UINT nStyle) {
  if (nIndex < 0 || nIndex >= (int)m_panes.size() || m_panes[(size_t)nIndex].nStyle == nStyle) return;
  m_panes[(size_t)nIndex].nStyle = nStyle;
  if (m_hWnd != nullptr) ShowPaneText(nIndex);
}

void CStatusBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) {
  CStatusCmdUI state;
  state.m_pBar = this;
  state.m_pOther = this;
  state.m_nIndexMax = (UINT)m_panes.size();
  // One state object serves all panes: m_nIndex tells the overrides which pane to change, m_nID is
  // the command being asked about.
  for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; state.m_nIndex++) {
    state.m_nID = m_panes[state.m_nIndex].nID;
    if (state.m_nID == ID_SEPARATOR) continue;  // the message pane belongs to SetMessageText
    state.DoUpdate(pTarget, bDisableIfNoHndler);
  }
}

int CStatusBar::CalcHeight() {
  CRect rect;
  GetWindowRect(&rect);
  return rect.Height();
}

void CStatusBar::OnSize(UINT, int, int) {
  // The control must take its new size first, since UpdateParts reads the client width.
  Default();
  UpdateParts();
}

BEGIN_MESSAGE_MAP(CStatusBar, CControlBar)
  ON_WM_SIZE()
END_MESSAGE_MAP()

// ----- tool bar ---------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CToolBar, CControlBar)

namespace {

// Updates one button: Enable greys it, SetCheck presses it in.
class CToolCmdUI : public CCmdUI {
 public:
  CToolBar* m_pBar = nullptr;
  void Enable(BOOL bOn) override {
    m_bEnableChanged = TRUE;
    // The message finds the button by command id, not by position, so m_nIndex is not used here.
    m_pBar->SendMessage(TB_ENABLEBUTTON, m_nID, MAKELPARAM(bOn ? TRUE : FALSE, 0));
  }
  void SetCheck(int nCheck) override { m_pBar->SendMessage(TB_CHECKBUTTON, m_nID, MAKELPARAM(nCheck != 0, 0)); }
  void SetRadio(BOOL bOn) override { SetCheck(bOn ? 1 : 0); }
  // A handler shared with a menu may set a text; a button has only its picture, so the text is
  // dropped.
  void SetText(LPCSTR) override {}
};

}  // namespace

BOOL CToolBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID) {
  m_dwBarStyle = dwStyle & (CBRS_ALIGN_ANY | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC | CBRS_BORDER_BOTTOM);
  // With a parent that is not a frame this stays null, and OnLButtonDown then starts no drag.
  m_pDockSite = dynamic_cast<CFrameWnd*>(pParentWnd);
  // The low 16 bits hold the CBRS flags in dwStyle but the control's own styles in a tool bar
  // window, so they are dropped and a fixed set is put in. CCS_NOPARENTALIGN and CCS_NORESIZE stop
  // the control from moving or sizing itself.
  DWORD dwWindowStyle = (dwStyle & ~0xFFFFu) | WS_CHILD | TBSTYLE_TOOLTIPS | TBSTYLE_FLAT | TBSTYLE_WRAPABLE |
                        CCS_NODIVIDER | CCS_NOPARENTALIGN | CCS_NORESIZE;
  if (!CWnd::CreateEx(0, TOOLBARCLASSNAMEA, nullptr, dwWindowStyle, CRect(0, 0, 0, 0), pParentWnd, nID))
    return FALSE;
  // The control needs the structure size before any bitmap or button is added.
  SendMessage(TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON));
  return TRUE;
}

BOOL CToolBar::LoadToolBar(UINT nIDResource) {
  LPCSTR lpszResource = MAKEINTRESOURCEA(nIDResource);
  HINSTANCE hInst = AfxFindResourceHandle(lpszResource, RT_TOOLBAR);
  HRSRC hResource = ::FindResourceA(hInst, lpszResource, RT_TOOLBAR);
  if (hResource == nullptr) return FALSE;
  HGLOBAL hGlobal = ::LoadResource(hInst, hResource);
  auto* pData = hGlobal != nullptr ? static_cast<const WORD*>(::LockResource(hGlobal)) : nullptr;
  DWORD nSize = ::SizeofResource(hInst, hResource);
  // Version, sizes and count, then as many ids as the count says, all inside the resource.
  if (pData == nullptr || nSize < 4 * sizeof(WORD) || pData[0] != 1) return FALSE;
  WORD nCount = pData[3];
  // The ids must fit as well: the words 1, 16, 15, 3 and three ids need (4 + 3) * 2 = 14 bytes.
  // The header length was checked above, before pData[3] was read.
  if (nSize < (4 + (DWORD)nCount) * sizeof(WORD) || pData[1] == 0 || pData[2] == 0) return FALSE;
  m_sizeImage = CSize(pData[1], pData[2]);

  std::vector<UINT> ids(pData + 4, pData + 4 + nCount);
  int nImages = 0;
  // Separators have no picture, so the strip is expected to hold one image for each other id.
  for (UINT nID : ids) nImages += nID != ID_SEPARATOR;
  // Sizes go in before the bitmap, because the control cuts the strip by them. The button is 7
  // pixels larger each way: a 16 by 15 image gets a 23 by 22 button.
  SendMessage(TB_SETBITMAPSIZE, 0, MAKELPARAM(m_sizeImage.cx, m_sizeImage.cy));
  SendMessage(TB_SETBUTTONSIZE, 0, MAKELPARAM(m_sizeImage.cx + 7, m_sizeImage.cy + 7));
  if (::FindResourceA(AfxFindResourceHandle(lpszResource, RT_BITMAP), lpszResource, RT_BITMAP) == nullptr)
    return FALSE;
  TBADDBITMAP addBitmap = {AfxFindResourceHandle(lpszResource, RT_BITMAP), nIDResource};
  if (SendMessage(TB_ADDBITMAP, nImages, (LPARAM)&addBitmap) < 0) return FALSE;
  return SetButtons(ids.data(), (int)ids.size());
}

// Replaces all buttons. Pictures are numbered over the real buttons only, so a button, a separator
// and a button get images 0, none and 1. An empty list is accepted and leaves a bar without
// buttons.
BOOL CToolBar::SetButtons(const UINT* lpIDArray, int nIDCount) {
  while (GetCount() > 0) SendMessage(TB_DELETEBUTTON, 0);
  std::vector<TBBUTTON> buttons;
  int iImage = 0;
  for (int i = 0; i < nIDCount; i++) {
    TBBUTTON button = {};
    if (lpIDArray[i] == ID_SEPARATOR) {
      button.fsStyle = TBSTYLE_SEP;
    } else {
      button.iBitmap = iImage++;
      button.idCommand = (int)lpIDArray[i];
      button.fsState = TBSTATE_ENABLED;
      button.fsStyle = TBSTYLE_BUTTON;
    }
    buttons.push_back(button);
  }
  if (!buttons.empty() && !SendMessage(TB_ADDBUTTONSA, buttons.size(), (LPARAM)buttons.data())) return FALSE;
  SendMessage(TB_AUTOSIZE);
  return TRUE;
}

UINT CToolBar::GetItemID(int nIndex) const {
  TBBUTTON button = {};
  if (!SendMessage(TB_GETBUTTON, nIndex, (LPARAM)&button)) return 0;
  return (button.fsStyle & TBSTYLE_SEP) ? ID_SEPARATOR : (UINT)button.idCommand;
}

// Packs style into the low word of nStyle and state into the high word: a check button that is
// enabled and pressed gives 0x00050002.
void CToolBar::GetButtonInfo(int nIndex, UINT& nID, UINT& nStyle, int& iImage) const {
  TBBUTTON button = {};
  SendMessage(TB_GETBUTTON, nIndex, (LPARAM)&button);
  nID = (button.fsStyle & TBSTYLE_SEP) ? ID_SEPARATOR : (UINT)button.idCommand;
  nStyle = button.fsStyle | ((UINT)button.fsState << 16);
  iImage = button.iBitmap;
}

void CToolBar::SetButtonInfo(int nIndex, UINT nID, UINT nStyle, int iImage) {
  TBBUTTONINFOA info = {};
  info.cbSize = sizeof(info);
  info.dwMask = TBIF_BYINDEX | TBIF_COMMAND | TBIF_STYLE | TBIF_IMAGE | TBIF_STATE;
  info.idCommand = (int)nID;
  info.fsStyle = (BYTE)LOWORD(nStyle);
  // A caller that passes a plain style with no state bits gets an enabled, unpressed button.
  info.fsState = (BYTE)(HIWORD(nStyle) != 0 ? HIWORD(nStyle) : TBSTATE_ENABLED);
  info.iImage = iImage;
  SendMessage(TB_SETBUTTONINFOA, nIndex, (LPARAM)&info);
}

UINT CToolBar::GetButtonStyle(int nIndex) const {
  UINT nID, nStyle;
  int iImage;
  GetButtonInfo(nIndex, nID, nStyle, iImage);
  return nStyle;
}

// Reads the id and image back so that only style and state change; the state comes from the high
// word of nStyle.
void CToolBar::SetButtonStyle(int nIndex, UINT nStyle) {
  UINT nID, nOldStyle;
  int iImage;
  GetButtonInfo(nIndex, nID, nOldStyle, iImage);
  SetButtonInfo(nIndex, nID, nStyle, iImage);
}

void CToolBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) {
  CToolCmdUI state;
  state.m_pBar = this;
  state.m_pOther = this;
  state.m_nIndexMax = (UINT)GetCount();
  for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; state.m_nIndex++) {
    state.m_nID = GetItemID((int)state.m_nIndex);
    if (state.m_nID == ID_SEPARATOR) continue;
    state.DoUpdate(pTarget, bDisableIfNoHndler);
  }
}

int CToolBar::CalcHeight() {
  RECT rect = {0, 0, 0, 0};
  // The last button lies in the last row, so its bottom edge is the height of all rows. An empty
  // bar is 2 high.
  if (GetCount() > 0) GetItemRect(GetCount() - 1, &rect);
  return rect.bottom + 2;
}

int CToolBar::CalcWidth() {
  int cx = 0;
  for (int i = 0; i < GetCount(); i++) {
    RECT rect;
    GetItemRect(i, &rect);
    // In a wrapped bar any row may be the widest, so every button is looked at: right edges of 23,
    // 46 and 23 give a width of 48.
    if (rect.right > cx) cx = rect.right;
  }
  return cx + 2;
}

void CToolBar::OnBarStyleChange(DWORD, DWORD dwNewStyle) {
  // On the left or right every button ends a row, so the bar becomes a column.
  BOOL bVertical = (dwNewStyle & (CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT)) != 0 && !IsFloating();
  for (int i = 0; i < GetCount(); i++) {
    TBBUTTONINFOA info = {};
    info.cbSize = sizeof(info);
    info.dwMask = TBIF_BYINDEX | TBIF_STATE;
    SendMessage(TB_GETBUTTONINFOA, i, (LPARAM)&info);
    // Only the wrap bit changes; the enabled and pressed bits read above are written back as they
    // were.
    info.fsState = bVertical ? (info.fsState | TBSTATE_WRAP) : (info.fsState & ~TBSTATE_WRAP);
    SendMessage(TB_SETBUTTONINFOA, i, (LPARAM)&info);
  }
  SendMessage(TB_AUTOSIZE);
}

void CToolBar::SetSizes(SIZE sizeButton, SIZE sizeImage) {
  // LoadBitmap cuts its strip by this size, so it has to match the pictures loaded later.
  m_sizeImage = sizeImage;
  SendMessage(TB_SETBITMAPSIZE, 0, MAKELPARAM(sizeImage.cx, sizeImage.cy));
  SendMessage(TB_SETBUTTONSIZE, 0, MAKELPARAM(sizeButton.cx, sizeButton.cy));
  SendMessage(TB_AUTOSIZE);
}

CToolBar::~CToolBar() {
  // The bar draws from the list LoadBitmap gave it until its window goes, so
  // the list goes with the window (the bar frees only a list it made itself).
  DestroyWindow();
  if (m_hImageList != nullptr) ImageList_Destroy(m_hImageList);
}

// Swaps the pictures and leaves the buttons alone. The image size must have been set before, by
// LoadToolBar or SetSizes. Until the new list is complete nothing in the bar changes, so a failure
// keeps the old pictures.
BOOL CToolBar::LoadBitmap(UINT nIDResource) {
  LPCSTR lpszResource = MAKEINTRESOURCEA(nIDResource);
  HINSTANCE hInst = AfxFindResourceHandle(lpszResource, RT_BITMAP);
  if (::FindResourceA(hInst, lpszResource, RT_BITMAP) == nullptr) return FALSE;
  // Mapped as the bar maps the pictures it loads itself (a bitmap handed over
  // by resource id to a replacement would keep its own grey and so no mask).
  HBITMAP hbmNew = ::CreateMappedBitmap(hInst, (INT_PTR)nIDResource, 0, nullptr, 0);
  if (hbmNew == nullptr) return FALSE;
  BITMAP strip = {};
  ::GetObjectA(hbmNew, sizeof strip, &strip);
  // A strip 128 wide with 16-pixel images gives 8. The test keeps an unset image size from
  // dividing by zero.
  const int nImages = m_sizeImage.cx > 0 ? strip.bmWidth / m_sizeImage.cx : 0;  // the list's first size only
  // The new pictures go to the bar as a list of their own, masked by the
  // buttons' face as the bar masks its own: replacing them inside the bar's
  // list takes that list apart one picture at a time.
  HIMAGELIST hList = ImageList_Create(m_sizeImage.cx, m_sizeImage.cy, ILC_COLOR32 | ILC_MASK, nImages, 2);
  // The list keeps its own copy of the pictures, so the bitmap can be deleted whether or not this
  // works.
  BOOL bAdded = hList != nullptr && ImageList_AddMasked(hList, hbmNew, ::GetSysColor(COLOR_BTNFACE)) >= 0;
  ::DeleteObject(hbmNew);
  if (!bAdded) {
    if (hList != nullptr) ImageList_Destroy(hList);
    return FALSE;
  }
  // The bar gets the new list before the old one is destroyed, so it never draws from a freed
  // list.
  SendMessage(TB_SETIMAGELIST, 0, (LPARAM)hList);
  if (m_hImageList != nullptr) ImageList_Destroy(m_hImageList);
  m_hImageList = hList;
  Invalidate();
  return TRUE;
}

BOOL CToolBar::IsDragHandle(CPoint point) {
  POINT pt = point;
  int nIndex = (int)SendMessage(TB_HITTEST, 0, (LPARAM)&pt);
  // The hit test gives a negative number for a separator or for empty space, and both may be used
  // to drag the bar.
  if (nIndex < 0 || nIndex >= GetCount()) return TRUE;
  return (GetButtonStyle(nIndex) & TBSTYLE_SEP) != 0;
}
