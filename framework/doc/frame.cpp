// Frame windows: menu, accelerators and title from one resource id, and the
// command route view, frame, application.
#include <dde.h>

#include "doc/fwbars.h"
#include "doc/fwdoc.h"

// Runs the frame window around a view: it creates the view, lays out the control bars, routes
// commands and shows titles, prompts and tool tips. LoadFrame takes title, icon, menu and
// accelerators from one resource id, and the view is made inside OnCreate from the context passed
// along. Commands go to the active view first, then to the frame and last to the application. Bars
// are either docked, taking strips of the client area in RecalcLayout, or float in a
// CFloatingBarWnd that passes their messages back to the frame. The frame also opens dropped files
// and answers DDE requests.
IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

const CRect CFrameWnd::rectDefault(CW_USEDEFAULT, CW_USEDEFAULT, 0, 0);

CFrameWnd::CFrameWnd()
    : m_hAccelTable(nullptr),
      m_hMenuDefault(nullptr),
      m_nIDHelp(0),
      m_pViewActive(nullptr),
      m_pMessageWnd(nullptr) {}

CFrameWnd::~CFrameWnd() {
  if (m_hMenuDefault != nullptr && (m_hWnd == nullptr || ::GetMenu(m_hWnd) != m_hMenuDefault))
    ::DestroyMenu(m_hMenuDefault);
}

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCTA& cs) {
  if (cs.lpszClass == nullptr) {
    // A frame made by LoadFrame takes its resource's icon; the class is made
    // here, so that a frame naming a class of its own loads no icon for nothing.
    HICON hIcon = nullptr;
    if (m_nIDIcon != 0) {
      LPCSTR lpszResource = MAKEINTRESOURCEA(m_nIDIcon);
      hIcon = ::LoadIconA(AfxFindResourceHandle(lpszResource, RT_GROUP_ICON), lpszResource);
    }
    cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorA(nullptr, IDC_ARROW),
                                       reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1), hIcon);
  }
  return TRUE;
}

BOOL CFrameWnd::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                       CWnd* pParentWnd, LPCSTR lpszMenuName, DWORD dwExStyle, CCreateContext* pContext) {
  HMENU hMenu = nullptr;
  if (lpszMenuName != nullptr) {
    hMenu = ::LoadMenuA(AfxFindResourceHandle(lpszMenuName, RT_MENU), lpszMenuName);
    // A menu that was asked for but cannot be loaded stops creation before there is a window.
    if (hMenu == nullptr) return FALSE;
  }
  m_hMenuDefault = hMenu;
  m_strTitle = lpszWindowName;
  // rectDefault is a marker and not a real rectangle: subtracting its CW_USEDEFAULT left edge from
  // 0 would give a meaningless width. It is therefore matched as a whole and replaced by
  // CW_USEDEFAULT in all four places.
  bool bDefault = CRect(rect) == rectDefault;
  return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, bDefault ? CW_USEDEFAULT : rect.left,
                  bDefault ? CW_USEDEFAULT : rect.top, bDefault ? CW_USEDEFAULT : rect.right - rect.left,
                  bDefault ? CW_USEDEFAULT : rect.bottom - rect.top, SafeHwndOf(pParentWnd), hMenu, pContext);
}

// The window title is the first field of the resource string: "App\nDoc" gives "App".
// CDocTemplate::GetDocString splits strings at the same separator.
BOOL CFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext) {
  m_nIDHelp = nIDResource;
  CString strFull;
  strFull.LoadString(nIDResource);
  int nNewLine = strFull.Find('\n');
  m_strTitle = nNewLine >= 0 ? strFull.Left(nNewLine) : strFull;
  LPCSTR lpszResource = MAKEINTRESOURCEA(nIDResource);
  m_nIDIcon = nIDResource;  // the class with this icon comes from PreCreateWindow
  HINSTANCE hMenuInst = AfxFindResourceHandle(lpszResource, RT_MENU);
  // The menu is optional here. Create fails on a menu name it cannot load, so the resource is
  // looked up first and NULL passed if there is none.
  LPCSTR lpszMenu = ::FindResourceA(hMenuInst, lpszResource, RT_MENU) != nullptr ? lpszResource : nullptr;
  // Create assigns its title argument to m_strTitle; the copy keeps that from being an assignment
  // from the member's own buffer.
  CString strTitle = m_strTitle;
  if (!Create(nullptr, strTitle, dwDefaultStyle, rectDefault, pParentWnd, lpszMenu, 0, pContext)) return FALSE;
  // The result is ignored, as a frame may do without accelerators.
  LoadAccelTable(lpszResource);
  return TRUE;
}

BOOL CFrameWnd::LoadAccelTable(LPCSTR lpszResourceName) {
  // The first table stays for the life of the frame; a second load is refused.
  if (m_hAccelTable != nullptr) return FALSE;
  m_hAccelTable = ::LoadAcceleratorsA(AfxFindResourceHandle(lpszResourceName, RT_ACCELERATOR), lpszResourceName);
  return m_hAccelTable != nullptr;
}

void CFrameWnd::SetActiveView(CView* pViewNew, BOOL bNotify) {
  CView* pViewOld = m_pViewActive;
  if (pViewNew == pViewOld) return;
  // Set before the calls, so that both views already find the new state if they ask the frame. The
  // old view hears of the change first, then the new one; either may be NULL.
  m_pViewActive = pViewNew;
  if (bNotify && pViewOld != nullptr) pViewOld->OnActivateView(FALSE, pViewNew, pViewOld);
  if (bNotify && pViewNew != nullptr) pViewNew->OnActivateView(TRUE, pViewNew, pViewOld);
}

int CFrameWnd::OnCreate(LPCREATESTRUCT lpcs) {
  if (CWnd::OnCreate(lpcs) == -1) return -1;
  auto* pContext = static_cast<CCreateContext*>(lpcs->lpCreateParams);
  // A context without a view class gives a frame with no view. If a view was wanted and could not
  // be made, -1 makes the creation of the whole frame fail.
  if (pContext != nullptr && pContext->m_pNewViewClass != nullptr && CreateView(pContext) == nullptr) return -1;
  return 0;
}

// The view starts with an empty rectangle, since RecalcLayout places it later.
CWnd* CFrameWnd::CreateView(CCreateContext* pContext, UINT nID) {
  CObject* pObject = pContext->m_pNewViewClass->CreateObject();
  CView* pView = dynamic_cast<CView*>(pObject);
  if (pView == nullptr) {
    delete pObject;
    return nullptr;
  }
  // The view attaches itself to the context's document as it is created.
  if (!pView->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(0, 0, 0, 0), this, nID, pContext))
    return nullptr;  // a view that failed has deleted itself
  return pView;
}

CDocument* CFrameWnd::GetActiveDocument() {
  CView* pView = m_pViewActive;
  // Before any view has been activated, the window in the first pane stands in for the active one.
  if (pView == nullptr) pView = dynamic_cast<CView*>(CWnd::FromHandlePermanent(::GetDlgItem(m_hWnd, AFX_IDW_PANE_FIRST)));
  return pView != nullptr ? pView->GetDocument() : nullptr;
}

void CFrameWnd::InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible) {
  CView* pView = dynamic_cast<CView*>(CWnd::FromHandlePermanent(::GetDlgItem(m_hWnd, AFX_IDW_PANE_FIRST)));
  if (pView != nullptr) {
    // Activated before its first update, so commands and the title below already work with this
    // view and its document.
    SetActiveView(pView);
    pView->OnInitialUpdate();
  }
  (void)pDoc;
  OnUpdateFrameTitle(TRUE);
  RecalcLayout();
  if (bMakeVisible) {
    // The program's start-up show command is for the main frame's first
    // showing only; later updates (a new or opened document) leave the frame
    // as the user placed it, and bring back only a hidden or minimised one.
    CWinApp* pApp = AfxGetApp();
    int nCmdShow = -1;
    if (pApp != nullptr && pApp->m_pMainWnd == this) {
      nCmdShow = pApp->m_nCmdShow;
      // The value -1 marks the start-up command as used. On the next call nCmdShow therefore stays
      // -1 for a visible window that is not minimised, and ShowWindow is not called at all.
      pApp->m_nCmdShow = -1;
    }
    if (nCmdShow == -1) {
      if (!IsWindowVisible())
        nCmdShow = SW_SHOW;
      else if (IsIconic())
        nCmdShow = SW_RESTORE;
    }
    if (nCmdShow != -1) ShowWindow(nCmdShow);
    UpdateWindow();
    if (pView != nullptr) pView->SetFocus();
  }
}

void CFrameWnd::OnUpdateFrameTitle(BOOL bAddToTitle) {
  CDocument* pDoc = GetActiveDocument();
  CString strTitle = m_strTitle;
  // A document "a.txt" in a frame titled "App" gives "a.txt - App".
  if (bAddToTitle && pDoc != nullptr) strTitle = pDoc->GetTitle() + " - " + m_strTitle;
  CString strOld;
  GetWindowText(strOld);
  // Setting the text only when it differs avoids redrawing the caption, as SetTitle calls this
  // once for each view.
  if (strOld != strTitle) SetWindowText(strTitle);
}

// With a client area of 800 by 600, a 28 pixel bar at the top and a 20 pixel bar at the bottom,
// rect shrinks to 28 through 580 and the view becomes 552 high. Bars are served in z-order, so an
// earlier one gets the full edge and later ones share what is left. Hidden bars take no room.
void CFrameWnd::RecalcLayout(BOOL) {
  // Bars take their strips off the top and the bottom; the view gets the rest.
  CRect rect;
  GetClientRect(&rect);
  for (HWND hChild = ::GetTopWindow(m_hWnd); hChild != nullptr; hChild = ::GetWindow(hChild, GW_HWNDNEXT)) {
    CControlBar* pBar = dynamic_cast<CControlBar*>(CWnd::FromHandlePermanent(hChild));
    if (pBar == nullptr || !pBar->IsWindowVisible()) continue;
    if (dynamic_cast<CStatusBar*>(pBar) != nullptr) pBar->SendMessage(WM_SIZE, SIZE_RESTORED, 0);
    CToolBar* pToolBar = dynamic_cast<CToolBar*>(pBar);
    if (pBar->m_dwBarStyle & (CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT)) {
      // A bar at the side takes a strip as wide as its buttons need; for other bars the height
      // serves as the thickness.
      int cx = pToolBar != nullptr ? pToolBar->CalcWidth() : pBar->CalcHeight();
      if (pBar->m_dwBarStyle & CBRS_ALIGN_LEFT) {
        pBar->MoveWindow(rect.left, rect.top, cx, rect.Height());
        rect.left += cx;
      } else {
        pBar->MoveWindow(rect.right - cx, rect.top, cx, rect.Height());
        rect.right -= cx;
      }
      continue;
    }
    int cy = pBar->CalcHeight();
    if (pBar->m_dwBarStyle & CBRS_ALIGN_TOP) {
      pBar->MoveWindow(rect.left, rect.top, rect.Width(), cy);
      rect.top += cy;
    } else {
      pBar->MoveWindow(rect.left, rect.bottom - cy, rect.Width(), cy);
      rect.bottom -= cy;
    }
  }
  HWND hView = ::GetDlgItem(m_hWnd, AFX_IDW_PANE_FIRST);
  if (hView != nullptr) ::MoveWindow(hView, rect.left, rect.top, rect.Width(), rect.Height(), TRUE);
}

void CFrameWnd::OnSize(UINT nType, int, int) {
  // A minimised window has no client area to share out, and the layout would squeeze the bars and
  // the view to nothing.
  if (nType != SIZE_MINIMIZED) RecalcLayout();
}

void CFrameWnd::SetMessageText(LPCSTR lpszText) {
  // A separate message window, when set, takes the text in place of the status bar.
  if (m_pMessageWnd != nullptr) {
    m_pMessageWnd->SetWindowText(lpszText);
    return;
  }
  // The first pane of the frame's status bar is the message pane.
  CStatusBar* pBar = dynamic_cast<CStatusBar*>(CWnd::FromHandlePermanent(::GetDlgItem(m_hWnd, AFX_IDW_STATUS_BAR)));
  if (pBar != nullptr) pBar->SetPaneText(0, lpszText);
}

void CFrameWnd::OnMenuSelect(UINT nItemID, UINT nFlags, HMENU hSysMenu) {
  // The menu closed: back to the idle message.
  if (nFlags == 0xFFFF && hSysMenu == nullptr) {
    SetMessageText(IDS_FW_IDLEMESSAGE);
    return;
  }
  // Fly-by help: the prompt of the item (its string up to the first "\n").
  if (nFlags & (MF_POPUP | MF_SEPARATOR)) {
    // For a submenu the item value is an index and not a command id, so loading a string by it
    // would show an unrelated prompt.
    SetMessageText("");
    return;
  }
  CString strPrompt;
  if (nItemID != 0 && strPrompt.LoadString(nItemID)) {
    int nNewLine = strPrompt.Find('\n');
    if (nNewLine >= 0) strPrompt = strPrompt.Left(nNewLine);
  }
  // An item without a string clears the prompt of the item before it.
  SetMessageText(strPrompt);
}

void CFrameWnd::SetMessageText(UINT nID) {
  CString str;
  str.LoadString(nID);
  SetMessageText(str);
}

// A key that matches an accelerator is used up here; returning TRUE keeps it from also being
// dispatched as typing.
BOOL CFrameWnd::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST && m_hAccelTable != nullptr &&
      ::TranslateAcceleratorA(m_hWnd, m_hAccelTable, pMsg))
    return TRUE;
  return CWnd::PreTranslateMessage(pMsg);
}

// The first handler that takes the command ends the search. The view's own OnCmdMsg tries its
// document and the document's template before the frame gets its turn.
BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  if (m_pViewActive != nullptr && m_pViewActive->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  CWinApp* pApp = AfxGetApp();
  return pApp != nullptr && pApp->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CFrameWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  // Menus and keys (no control), and buttons of the bars.
  const BOOL bCommand = lParam == 0 || HIWORD(wParam) == BN_CLICKED;
  CWinApp* pApp = AfxGetApp();
  if (!bCommand || pApp == nullptr || !pApp->IsFileFlowCommand(LOWORD(wParam))) return CWnd::OnCommand(wParam, lParam);
  CFileFlow flow;
  // If the flow did not start, the command is dropped and still reported as handled. Otherwise
  // flow stays alive until the return, and so spans the whole command.
  if (!flow.IsStarted()) return TRUE;
  return CWnd::OnCommand(wParam, lParam);
}

void CFrameWnd::OnClose() {
  // The document may keep the frame open (the user cancelled its save prompt).
  CDocument* pDoc = GetActiveDocument();
  if (pDoc != nullptr && !pDoc->CanCloseFrame(this)) return;
  CWinApp* pApp = AfxGetApp();
  if (pDoc != nullptr && pApp != nullptr && pApp->m_pMainWnd == this) {
    // This destroys the frame as well, and PostNcDestroy deletes it, so the method must return
    // without touching a member.
    pDoc->OnCloseDocument();  // takes the frame down with the document
    return;
  }
  DestroyWindow();
}

// Frames have to be created with new, and no pointer to one is valid once its window is gone.
void CFrameWnd::PostNcDestroy() { delete this; }

void CFrameWnd::OnDropFiles(HDROP hDropInfo) {
  CFileFlow flow;
  if (!flow.IsStarted()) {
    ::DragFinish(hDropInfo);
    return;
  }
  SetActiveWindow();
  CWinApp* pApp = AfxGetApp();
  // The index 0xFFFFFFFF asks for the number of files instead of a name.
  UINT nFiles = ::DragQueryFileA(hDropInfo, 0xFFFFFFFF, nullptr, 0);
  for (UINT iFile = 0; iFile < nFiles && pApp != nullptr; iFile++) {
    char szFileName[MAX_PATH];
    // A name that cannot be fetched is skipped and the rest are still opened.
    if (::DragQueryFileA(hDropInfo, iFile, szFileName, MAX_PATH) == 0) continue;
    pApp->OpenDocumentFile(szFileName);
  }
  ::DragFinish(hDropInfo);
}

namespace {

// The small window a floating bar lives in: it hands the bar's commands and
// notifications to the frame and docks the bar again on a double click of its caption.
class CFloatingBarWnd : public CWnd {
 public:
  CFloatingBarWnd(CFrameWnd* pFrame, CControlBar* pBar) : m_pFrame(pFrame), m_pBar(pBar) {}
  void PostNcDestroy() override { delete this; }

 protected:
  // The bar's buttons send their commands to their parent, which is this window while the bar
  // floats. The frame handles them as if the bar were docked.
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    m_pFrame->SendMessage(WM_COMMAND, wParam, lParam);
    return TRUE;
  }
  BOOL OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult) override {
    *pResult = m_pFrame->SendMessage(WM_NOTIFY, reinterpret_cast<NMHDR*>(lParam)->idFrom, lParam);
    return TRUE;
  }
  LRESULT OnNcDoubleClick(WPARAM wParam, LPARAM) {
    if (wParam == HTCAPTION) {
      // Docking destroys this window and thereby deletes the object, so nothing but the return may
      // follow.
      m_pFrame->DockControlBar(m_pBar);
      return 0;
    }
    return Default();
  }
  // Closing docks the bar instead of destroying the window, which would take the bar inside it
  // down too.
  void OnClose() { m_pFrame->DockControlBar(m_pBar); }
  // The window was dragged by its caption: let go with the caption near a side of the
  // frame, the bar docks there. The middle of the caption stands for the mouse, which
  // held it.
  LRESULT OnExitSizeMove(WPARAM, LPARAM) {
    CRect rectWindow, rectClient;
    GetWindowRect(&rectWindow);
    GetClientRect(&rectClient);
    ClientToScreen(&rectClient);
    // The height lies halfway between the window's top and the top of its client area: with 100
    // and 124 the point is at 112, in the middle of the caption.
    CPoint point(rectWindow.CenterPoint().x, (rectWindow.top + rectClient.top) / 2);
    UINT nDockBarID = m_pFrame->DockBarAt(m_pBar, point);
    // A zero id leaves the bar floating where it was dropped. After docking the object is deleted,
    // so no member may be used.
    if (nDockBarID != 0) m_pFrame->DockControlBar(m_pBar, nDockBarID);
    return 0;
  }
  DECLARE_MESSAGE_MAP()

 private:
  CFrameWnd* m_pFrame;
  CControlBar* m_pBar;
};

BEGIN_MESSAGE_MAP(CFloatingBarWnd, CWnd)
  ON_MESSAGE(WM_NCLBUTTONDBLCLK, OnNcDoubleClick)
  ON_MESSAGE(WM_EXITSIZEMOVE, OnExitSizeMove)
  ON_WM_CLOSE()
END_MESSAGE_MAP()

DWORD SideOfDockBar(UINT nDockBarID, DWORD dwAllowed) {
  switch (nDockBarID) {
    case AFX_IDW_DOCKBAR_TOP: return CBRS_ALIGN_TOP;
    case AFX_IDW_DOCKBAR_LEFT: return CBRS_ALIGN_LEFT;
    case AFX_IDW_DOCKBAR_RIGHT: return CBRS_ALIGN_RIGHT;
    case AFX_IDW_DOCKBAR_BOTTOM: return CBRS_ALIGN_BOTTOM;
    default:
      // No particular side was asked for: the first allowed one in the order top, left, bottom,
      // right is taken.
      for (DWORD dwSide : {CBRS_ALIGN_TOP, CBRS_ALIGN_LEFT, CBRS_ALIGN_BOTTOM, CBRS_ALIGN_RIGHT})
        if (dwAllowed & dwSide) return dwSide;
      return CBRS_ALIGN_TOP;
  }
}

}  // namespace

void CFrameWnd::DockControlBar(CControlBar* pBar, UINT nDockBarID) {
  // A side counts as allowed when bar and frame both permit it. If they share none, any side will
  // do. A side named by nDockBarID is used without this check.
  DWORD dwAllowed = pBar->m_dwDockStyle & m_dwDockStyle;
  DWORD dwSide = SideOfDockBar(nDockBarID, dwAllowed != 0 ? dwAllowed : CBRS_ALIGN_ANY);
  CWnd* pFloat = pBar->m_pFloatWnd;
  pBar->m_pFloatWnd = nullptr;
  pBar->m_pDockSite = this;
  if (pFloat != nullptr) {
    // The bar moves back to the frame before the floating window is destroyed, since destroying a
    // window destroys its children.
    pBar->SetParent(this);
    pBar->ModifyStyle(WS_POPUP, WS_CHILD);
    pFloat->DestroyWindow();
  }
  DWORD dwOld = pBar->m_dwBarStyle;
  // Replaces the side and keeps the other style bits, such as fly-by help.
  pBar->m_dwBarStyle = (dwOld & ~CBRS_ALIGN_ANY) | dwSide;
  pBar->OnBarStyleChange(dwOld, pBar->m_dwBarStyle);
  pBar->ShowWindow(SW_SHOW);
  RecalcLayout();
}

void CFrameWnd::FloatControlBar(CControlBar* pBar, CPoint point) {
  pBar->m_pDockSite = this;
  // A bar that already floats keeps its window, which is just moved and resized below.
  if (pBar->m_pFloatWnd == nullptr) {
    CString strTitle;
    pBar->GetWindowText(strTitle);
    auto* pFloat = new CFloatingBarWnd(this, pBar);
    LPCSTR lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorA(nullptr, IDC_ARROW),
                                           reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1), nullptr);
    if (!pFloat->CreateEx(WS_EX_TOOLWINDOW, lpszClass, strTitle, WS_POPUP | WS_CAPTION | WS_SYSMENU, point.x,
                          point.y, 100, 100, m_hWnd, nullptr)) {
      delete pFloat;
      return;
    }
    // Recorded once the window exists, so a failed creation leaves the bar docked as it was.
    pBar->m_pFloatWnd = pFloat;
    pBar->SetParent(pFloat);
  }
  DWORD dwOld = pBar->m_dwBarStyle;
  pBar->m_dwBarStyle = (dwOld & ~CBRS_ALIGN_ANY) | CBRS_ALIGN_TOP;  // a row inside its window
  pBar->OnBarStyleChange(dwOld, pBar->m_dwBarStyle);
  // The window fits the bar.
  CToolBar* pToolBar = dynamic_cast<CToolBar*>(pBar);
  CRect rect(0, 0, pToolBar != nullptr ? pToolBar->CalcWidth() : 200, pBar->CalcHeight());
  // The bar is sized first, while rect still has the bar's own size; the next call widens rect by
  // caption and borders for the outer window.
  pBar->MoveWindow(0, 0, rect.Width(), rect.Height());
  ::AdjustWindowRectEx(&rect, WS_POPUP | WS_CAPTION | WS_SYSMENU, FALSE, WS_EX_TOOLWINDOW);
  pBar->m_pFloatWnd->SetWindowPos(nullptr, point.x, point.y, rect.Width(), rect.Height(),
                                  SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  // The frame's view takes over the strip the bar has left.
  RecalcLayout();
}

// Returns the dock bar id of the nearest allowed side, or 0 when the bar should float. With a
// client area starting at y 100 and a margin of 28, a point at y 90 is 10 from the top and docks
// there if that is the nearest side.
UINT CFrameWnd::DockBarAt(CControlBar* pBar, CPoint ptScreen) {
  CRect rect;
  GetClientRect(&rect);
  ClientToScreen(&rect);
  // Near a side means within the thickness of a docked bar, inside or outside the frame.
  int nMargin = pBar->CalcHeight();
  // A lower limit, so that a very thin bar still has a zone the user can hit.
  if (nMargin < 16) nMargin = 16;
  CRect rectNear = rect;
  rectNear.InflateRect(nMargin, nMargin);
  if (!rectNear.PtInRect(ptScreen)) return 0;
  const struct {
    DWORD dwSide;
    UINT nDockBarID;
    int nDistance;
  } sides[] = {
      {CBRS_ALIGN_TOP, AFX_IDW_DOCKBAR_TOP, abs(ptScreen.y - rect.top)},
      {CBRS_ALIGN_BOTTOM, AFX_IDW_DOCKBAR_BOTTOM, abs(rect.bottom - ptScreen.y)},
      {CBRS_ALIGN_LEFT, AFX_IDW_DOCKBAR_LEFT, abs(ptScreen.x - rect.left)},
      {CBRS_ALIGN_RIGHT, AFX_IDW_DOCKBAR_RIGHT, abs(rect.right - ptScreen.x)},
  };
  DWORD dwAllowed = pBar->m_dwDockStyle & m_dwDockStyle;
  UINT nBest = 0;
  // One more than the margin, so a point exactly at the margin still counts. On equal distances
  // the earlier table entry wins, because the comparison is strict.
  int nBestDistance = nMargin + 1;
  for (const auto& side : sides) {
    if ((dwAllowed & side.dwSide) != 0 && side.nDistance < nBestDistance) {
      nBest = side.nDockBarID;
      nBestDistance = side.nDistance;
    }
  }
  return nBest;
}

// Two points are needed: ptScreen decides whether and where to dock, while ptFloat is the corner
// of the window if the bar floats.
void CFrameWnd::DropControlBar(CControlBar* pBar, CPoint ptScreen, CPoint ptFloat) {
  UINT nDockBarID = DockBarAt(pBar, ptScreen);
  if (nDockBarID != 0)
    DockControlBar(pBar, nDockBarID);
  else
    FloatControlBar(pBar, ptFloat);
}

BOOL CFrameWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  NMHDR* pNMHDR = reinterpret_cast<NMHDR*>(lParam);
  if (pNMHDR->code == TBN_HOTITEMCHANGE) {
    // Fly-by help: the prompt of the button under the mouse, the idle message after.
    auto* pHot = reinterpret_cast<NMTBHOTITEM*>(pNMHDR);
    CControlBar* pBar = dynamic_cast<CControlBar*>(CWnd::FromHandlePermanent(pNMHDR->hwndFrom));
    if (pBar != nullptr && (pBar->m_dwBarStyle & CBRS_FLYBY)) {
      // Leaving means the mouse went off the buttons altogether, so there is no new item to
      // describe.
      if (pHot->dwFlags & HICF_LEAVING) {
        SetMessageText(IDS_FW_IDLEMESSAGE);
      } else {
        CString strPrompt;
        if (strPrompt.LoadString((UINT)pHot->idNew)) {
          int nNewLine = strPrompt.Find('\n');
          if (nNewLine >= 0) strPrompt = strPrompt.Left(nNewLine);
        }
        SetMessageText(strPrompt);
      }
    }
    if (pResult != nullptr) *pResult = 0;
    return TRUE;
  }
  if (pNMHDR->code != TTN_GETDISPINFOA && pNMHDR->code != TTN_GETDISPINFOW)
    return CWnd::OnNotify(wParam, lParam, pResult);
  // A tool bar button's tip: the text after the first "\n" of its command's string.
  CString strTip;
  UINT nID = (UINT)pNMHDR->idFrom;
  if (nID != 0 && strTip.LoadString(nID)) {
    int nNewLine = strTip.Find('\n');
    // "Save the file\nSave" gives the tip "Save". A string without "\n" has no tip text, and the
    // prompt is not used in its place.
    strTip = nNewLine >= 0 ? strTip.Mid(nNewLine + 1) : CString();
  }
  // The tip control asks in ANSI or in Unicode form; the two structures differ, so each has its
  // own branch. Text too long for szText is cut.
  if (pNMHDR->code == TTN_GETDISPINFOA) {
    auto* pInfo = reinterpret_cast<NMTTDISPINFOA*>(pNMHDR);
    lstrcpynA(pInfo->szText, strTip, (int)sizeof(pInfo->szText));
    pInfo->lpszText = pInfo->szText;
  } else {
    auto* pInfo = reinterpret_cast<NMTTDISPINFOW*>(pNMHDR);
    ::MultiByteToWideChar(CP_ACP, 0, strTip, -1, pInfo->szText, (int)(sizeof(pInfo->szText) / sizeof(WCHAR)));
    // A conversion that runs out of room leaves no terminator, so the last place is set to NUL in
    // any case.
    pInfo->szText[sizeof(pInfo->szText) / sizeof(WCHAR) - 1] = L'\0';
    pInfo->lpszText = pInfo->szText;
  }
  if (pResult != nullptr) *pResult = 0;
  return TRUE;
}

LRESULT CFrameWnd::OnDDEInitiate(WPARAM wParam, LPARAM lParam) {
  CWinApp* pApp = AfxGetApp();
  ATOM atomApp = LOWORD(lParam), atomTopic = HIWORD(lParam);
  // Answers only when both atoms match this application and its system topic; other requests get
  // no reply, as the message goes to many windows.
  if (pApp == nullptr || pApp->m_atomApp == 0 || atomApp != pApp->m_atomApp || atomTopic != pApp->m_atomSystemTopic)
    return 0;
  // The reply carries atoms of its own; the client deletes them.
  char szName[256];
  ::GlobalGetAtomNameA(atomApp, szName, sizeof szName);
  // Adding the same name raises the atom's count, so the client's delete does not take away the
  // application's own atom.
  ATOM atomReplyApp = ::GlobalAddAtomA(szName);
  ::GlobalGetAtomNameA(atomTopic, szName, sizeof szName);
  ATOM atomReplyTopic = ::GlobalAddAtomA(szName);
  ::SendMessageA(reinterpret_cast<HWND>(wParam), WM_DDE_ACK, reinterpret_cast<WPARAM>(m_hWnd),
                 MAKELPARAM(atomReplyApp, atomReplyTopic));
  return 0;
}

LRESULT CFrameWnd::OnDDEExecute(WPARAM wParam, LPARAM lParam) {
  UINT_PTR unused = 0, hCommands = 0;
  ::UnpackDDElParam(WM_DDE_EXECUTE, lParam, &unused, &hCommands);
  // Stays FALSE if the block cannot be locked or there is no application. The acknowledgement is
  // posted even then, so the client is not left waiting.
  BOOL bOK = FALSE;
  HGLOBAL hData = reinterpret_cast<HGLOBAL>(hCommands);
  auto* lpsz = static_cast<LPCSTR>(::GlobalLock(hData));
  if (lpsz != nullptr) {
    // A copy bounded by the block's size: the command comes from another program.
    SIZE_T nSize = ::GlobalSize(hData);
    // strnlen stops at the end of the block if the text has no NUL. The copy also lets the block
    // be unlocked before the command runs.
    CString strCommand(lpsz, (int)strnlen(lpsz, nSize));
    ::GlobalUnlock(hData);
    CWinApp* pApp = AfxGetApp();
    if (pApp != nullptr) bOK = pApp->OnDDECommand(strCommand.GetBuffer(strCommand.GetLength()));
  }
  ::PostMessageA(reinterpret_cast<HWND>(wParam), WM_DDE_ACK, reinterpret_cast<WPARAM>(m_hWnd),
                 ::ReuseDDElParam(lParam, WM_DDE_EXECUTE, WM_DDE_ACK, bOK ? 0x8000 : 0, hCommands));
  return 0;
}

// DDE expects a terminate to be answered with a terminate, which tells the client that the
// conversation is over on this side too.
LRESULT CFrameWnd::OnDDETerminate(WPARAM wParam, LPARAM) {
  ::PostMessageA(reinterpret_cast<HWND>(wParam), WM_DDE_TERMINATE, reinterpret_cast<WPARAM>(m_hWnd), 0);
  return 0;
}

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_WM_INITMENUPOPUP()
  ON_WM_MENUSELECT()
  ON_WM_CLOSE()
  ON_WM_DROPFILES()
  ON_MESSAGE(WM_DDE_INITIATE, OnDDEInitiate)
  ON_MESSAGE(WM_DDE_EXECUTE, OnDDEExecute)
  ON_MESSAGE(WM_DDE_TERMINATE, OnDDETerminate)
END_MESSAGE_MAP()
