// Frame windows: menu, accelerators and title from one resource id, and the
// command route view, frame, application.
#include "framework.h"

// Creates a frame window and feeds it keyboard shortcuts and commands. LoadFrame gathers the
// resources, passes them through Create to CreateEx and loads the accelerators last. From then on
// PreTranslateMessage turns keys into commands, and OnCmdMsg offers a command to m_pViewActive,
// when set, before the frame's own map and the application; the first taker ends the route.
// Closing destroys the window, after which the object deletes itself.
IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

const CRect CFrameWnd::rectDefault(CW_USEDEFAULT, CW_USEDEFAULT, 0, 0);

CFrameWnd::CFrameWnd()
    : m_hAccelTable(nullptr), m_hMenuDefault(nullptr), m_nIDHelp(0), m_pViewActive(nullptr), m_pMessageWnd(nullptr) {}

CFrameWnd::~CFrameWnd() {
  if (m_hMenuDefault != nullptr && (m_hWnd == nullptr || ::GetMenu(m_hWnd) != m_hMenuDefault))
    ::DestroyMenu(m_hMenuDefault);
}

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCTA& cs) {
  if (cs.lpszClass == nullptr)
    cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorA(nullptr, IDC_ARROW),
                                       reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1), nullptr);
  return TRUE;
}

BOOL CFrameWnd::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                       CWnd* pParentWnd, LPCSTR lpszMenuName, DWORD dwExStyle) {
  HMENU hMenu = nullptr;
  if (lpszMenuName != nullptr) {
    hMenu = ::LoadMenuA(AfxFindResourceHandle(lpszMenuName, RT_MENU), lpszMenuName);
    if (hMenu == nullptr) return FALSE;
  }
  m_hMenuDefault = hMenu;
  m_strTitle = lpszWindowName;
  // rectDefault has zero width and height, so all four values are replaced by CW_USEDEFAULT.
  // Another rectangle is turned into position and size: (10, 20, 110, 70) gives 100 by 50.
  bool bDefault = CRect(rect) == rectDefault;
  return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, bDefault ? CW_USEDEFAULT : rect.left,
                  bDefault ? CW_USEDEFAULT : rect.top, bDefault ? CW_USEDEFAULT : rect.right - rect.left,
                  bDefault ? CW_USEDEFAULT : rect.bottom - rect.top, SafeHwndOf(pParentWnd), hMenu);
}

BOOL CFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd) {
  m_nIDHelp = nIDResource;
  CString strFull;
  strFull.LoadString(nIDResource);
  int nNewLine = strFull.Find('\n');
  // Only the text before the first newline becomes the title: "Editor\nText" gives "Editor".
  m_strTitle = nNewLine >= 0 ? strFull.Left(nNewLine) : strFull;
  LPCSTR lpszResource = MAKEINTRESOURCEA(nIDResource);
  HICON hIcon = ::LoadIconA(AfxFindResourceHandle(lpszResource, RT_GROUP_ICON), lpszResource);
  LPCSTR lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorA(nullptr, IDC_ARROW),
                                         reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1), hIcon);
  HINSTANCE hMenuInst = AfxFindResourceHandle(lpszResource, RT_MENU);
  // Create fails when a named menu cannot be loaded, so a frame without a menu resource must pass
  // null.
  LPCSTR lpszMenu = ::FindResourceA(hMenuInst, lpszResource, RT_MENU) != nullptr ? lpszResource : nullptr;
  // Create assigns its title argument to m_strTitle, so a separate string object is passed instead
  // of the member itself.
  CString strTitle = m_strTitle;
  if (!Create(lpszClass, strTitle, dwDefaultStyle, rectDefault, pParentWnd, lpszMenu)) return FALSE;
  LoadAccelTable(lpszResource);
  return TRUE;
}

BOOL CFrameWnd::LoadAccelTable(LPCSTR lpszResourceName) {
  // One table per frame: a second call leaves the first in place and returns FALSE.
  if (m_hAccelTable != nullptr) return FALSE;
  m_hAccelTable = ::LoadAcceleratorsA(AfxFindResourceHandle(lpszResourceName, RT_ACCELERATOR), lpszResourceName);
  return m_hAccelTable != nullptr;
}

void CFrameWnd::SetActiveView(CWnd* pViewNew, BOOL) { m_pViewActive = pViewNew; }

void CFrameWnd::SetMessageText(LPCSTR lpszText) {
  if (m_pMessageWnd != nullptr) m_pMessageWnd->SetWindowText(lpszText);
}

void CFrameWnd::SetMessageText(UINT nID) {
  CString str;
  str.LoadString(nID);
  SetMessageText(str);
}

BOOL CFrameWnd::PreTranslateMessage(MSG* pMsg) {
  // TRUE tells the message loop that the key is used up; TranslateAccelerator has already sent its
  // command.
  if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST && m_hAccelTable != nullptr &&
      ::TranslateAcceleratorA(m_hWnd, m_hAccelTable, pMsg))
    return TRUE;
  return CWnd::PreTranslateMessage(pMsg);
}

BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  if (m_pViewActive != nullptr && m_pViewActive->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  CWinApp* pApp = AfxGetApp();
  return pApp != nullptr && pApp->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CFrameWnd::OnClose() { DestroyWindow(); }

// Runs after the window's last message, so a frame must come from new and must not be touched once
// destroyed.
void CFrameWnd::PostNcDestroy() { delete this; }

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
  ON_WM_INITMENUPOPUP()
  ON_WM_CLOSE()
END_MESSAGE_MAP()
