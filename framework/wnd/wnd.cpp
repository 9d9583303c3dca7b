// Windows: the handle maps, creation and subclassing through one window procedure,
// the dispatch of window messages to map entries, reflection, command routing,
// menu updates and the modal loop.
#include <map>
#include <set>
#include <string>

#include "wnd/fwapp.h"
#include "suite/modal_owner.h"

// Ties window handles to CWnd objects and carries messages to them. Creation and subclassing enter
// the object in the permanent map and install AfxWndProc, which looks the object up, records the
// message in g_msgCurrent and calls WindowProc. OnWndMsg searches the message maps from the
// derived class to its bases; what it leaves unhandled goes to the window's former procedure.
// Messages about a control can be reflected to the control's own object. WM_NCDESTROY ends the
// tie: OnNcDestroy detaches the handle and calls PostNcDestroy last, after which the object may no
// longer exist.
IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

namespace {

// This module's windows. Each module has its own maps, so a window belongs to the
// module whose object created or subclassed it.
std::map<HWND, CWnd*>& PermanentMap() {
  static std::map<HWND, CWnd*> map;
  return map;
}
// Wrappers made by FromHandle for windows without an object of their own. They live until
// DeleteTempMap runs or a permanent object is attached to the same window.
std::map<HWND, CWnd*>& TemporaryMap() {
  static std::map<HWND, CWnd*> map;
  return map;
}

// The message AfxWndProc is handling now (Default() passes it on).
MSG g_msgCurrent = {};

// Window creation: the object waiting for its HWND, and the hook that attaches it.
CWnd* g_pWndInit = nullptr;
HHOOK g_hHookCbt = nullptr;
// Window creations now in progress. A child made inside its parent's WM_CREATE raises it to 2, and
// the one hook stays installed until it is back at 0.
int g_nHookDepth = 0;

LRESULT CALLBACK CbtFilterHook(int code, WPARAM wParam, LPARAM lParam) {
  // The system calls this before the new window gets its first message, so attaching here lets the
  // object see its creation messages as well.
  if (code == HCBT_CREATEWND && g_pWndInit != nullptr) {
    CWnd* pWnd = g_pWndInit;
    g_pWndInit = nullptr;  // the first window made is ours; its children are not
    HWND hWnd = reinterpret_cast<HWND>(wParam);
    pWnd->Attach(hWnd);
    pWnd->PreSubclassWindow();
    WNDPROC oldProc = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrA(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
    // The window's former procedure becomes the default handler. AfxWndProc itself must not be
    // stored, since DefWindowProc would then call back into it without end.
    if (oldProc != &AfxWndProc) pWnd->m_pfnSuper = oldProc;
  }
  return ::CallNextHookEx(g_hHookCbt, code, wParam, lParam);
}

}  // namespace

// Must be paired with AfxUnhookWindowCreate. Between the two calls the next window created on this
// thread is taken to be the window of pWnd.
void AfxHookWindowCreate(CWnd* pWnd) {
  if (g_nHookDepth++ == 0)
    g_hHookCbt = ::SetWindowsHookExA(WH_CBT, CbtFilterHook, nullptr, ::GetCurrentThreadId());
  g_pWndInit = pWnd;
}

BOOL AfxUnhookWindowCreate() {
  // The hook clears the pointer when it attaches the object, so a pointer still set means that no
  // window was created for it.
  BOOL bAttached = g_pWndInit == nullptr;
  g_pWndInit = nullptr;
  if (--g_nHookDepth == 0 && g_hHookCbt != nullptr) {
    ::UnhookWindowsHookEx(g_hHookCbt);
    g_hHookCbt = nullptr;
  }
  return bAttached;
}

LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
  CWnd* pWnd = CWnd::FromHandlePermanent(hWnd);
  // Reached, for example, by messages that arrive after the object has been detached while the
  // procedure is still installed.
  if (pWnd == nullptr) return ::DefWindowProcA(hWnd, nMsg, wParam, lParam);
  // Handling a message can send another to this or a different window. The saved copy lets Default
  // and the reflection functions see the outer message again once the inner one is done.
  MSG msgSaved = g_msgCurrent;
  g_msgCurrent.hwnd = hWnd;
  g_msgCurrent.message = nMsg;
  g_msgCurrent.wParam = wParam;
  g_msgCurrent.lParam = lParam;
  // Remains 0 as the answer if the handler throws.
  LRESULT lResult = 0;
  try {
    lResult = pWnd->WindowProc(nMsg, wParam, lParam);
  } catch (CException* e) {
    // An exception must not unwind through the system's message dispatch. The
    // user hears of it here unless the thrower has already told them.
    if (!e->m_bReported) AfxReportException(e);
    e->Delete();
  }
  // Done after WindowProc, so that handlers and the default procedure still have the handle during
  // WM_NCDESTROY. The map is asked again because the handler may have detached or deleted the
  // object; only the pointer is compared, never followed.
  if (nMsg == WM_NCDESTROY && CWnd::FromHandlePermanent(hWnd) == pWnd) pWnd->OnNcDestroy();
  g_msgCurrent = msgSaved;
  return lResult;
}

// ----- handle maps ------------------------------------------------------------------

CWnd::CWnd() : m_hWnd(nullptr), m_pfnSuper(nullptr), m_nFlags(0), m_nModalResult(0), m_bAutoMenuEnable(TRUE) {}

namespace {

// The object whose window CreateEx is making on this thread, and whether it was
// deleted meanwhile; a child made in its WM_CREATE stacks its own on top.
struct Creating {
  // Example: a frame fails WM_CREATE, its window is destroyed and PostNcDestroy deletes the
  // object. The destructor finds itself here and sets bGone, and CreateEx then knows not to touch
  // its own members.
  CWnd* pWnd = nullptr;
  bool bGone = false;
};
thread_local Creating t_creating;

class CreatingWnd {
 public:
  // Saves the record of the creation around this one; the destructor restores it, so the records
  // nest like the calls to CreateEx.
  explicit CreatingWnd(CWnd* pWnd) : m_outer(t_creating) { t_creating = Creating{pWnd, false}; }
  ~CreatingWnd() { t_creating = m_outer; }
  CreatingWnd(const CreatingWnd&) = delete;
  CreatingWnd& operator=(const CreatingWnd&) = delete;
  // Reads the thread's record and not the object, so it may be asked after the CWnd has been
  // deleted.
  bool Gone() const { return t_creating.bGone; }

 private:
  Creating m_outer;
};

}  // namespace

CWnd::~CWnd() {
  if (t_creating.pWnd == this) t_creating.bGone = true;
  // Temporary wrappers fail this test and leave their window alone.
  if (m_hWnd != nullptr && FromHandlePermanent(m_hWnd) == this) {
    // The object is going away with its window still up: take the window along,
    // and keep PostNcDestroy from seeing a half-destroyed object.
    HWND hWnd = m_hWnd;
    // Must come before the window is destroyed: its last messages then go to the former procedure
    // and no longer find this object.
    UnsubclassWindow();
    ::DestroyWindow(hWnd);
  }
}

HWND PASCAL CWnd::SafeHwndOf(const CWnd* pWnd) { return pWnd != nullptr ? pWnd->m_hWnd : nullptr; }

// Returns null for a window this module has no object for and creates nothing, unlike FromHandle.
CWnd* PASCAL CWnd::FromHandlePermanent(HWND hWnd) {
  auto& map = PermanentMap();
  auto it = map.find(hWnd);
  return it != map.end() ? it->second : nullptr;
}

CWnd* PASCAL CWnd::FromHandle(HWND hWnd) {
  if (hWnd == nullptr) return nullptr;
  // A permanent object takes precedence, so the caller gets the real derived class where there is
  // one.
  if (CWnd* pWnd = FromHandlePermanent(hWnd)) return pWnd;
  auto& temp = TemporaryMap();
  auto it = temp.find(hWnd);
  if (it != temp.end()) return it->second;
  // The wrapper is a plain CWnd whatever the window's class is. It does not own the window, and
  // the pointer should not be stored.
  CWnd* pWnd = new CWnd;
  pWnd->m_hWnd = hWnd;
  pWnd->m_nFlags |= WF_TEMPORARY;
  temp[hWnd] = pWnd;
  return pWnd;
}

void PASCAL CWnd::DeleteTempMap() {
  auto& temp = TemporaryMap();
  for (auto& entry : temp) {
    // Cleared first so that the wrapper's destructor has no window to consider.
    entry.second->m_hWnd = nullptr;
    delete entry.second;
  }
  temp.clear();
}

BOOL CWnd::Attach(HWND hWndNew) {
  // An object holds one window at a time; it must be detached before it can take another.
  if (hWndNew == nullptr || m_hWnd != nullptr) return FALSE;
  m_hWnd = hWndNew;
  PermanentMap()[hWndNew] = this;
  // A temporary wrapper of the same window would now be stale.
  auto& temp = TemporaryMap();
  auto it = temp.find(hWndNew);
  if (it != temp.end()) {
    it->second->m_hWnd = nullptr;
    delete it->second;
    temp.erase(it);
  }
  return TRUE;
}

HWND CWnd::Detach() {
  HWND hWnd = m_hWnd;
  if (hWnd != nullptr) {
    auto& map = PermanentMap();
    auto it = map.find(hWnd);
    // The entry is removed only if it is this object's: a temporary wrapper, or an object since
    // replaced in the map, must not remove another's entry.
    if (it != map.end() && it->second == this) map.erase(it);
  }
  m_hWnd = nullptr;
  return hWnd;
}

BOOL CWnd::SubclassWindow(HWND hWnd) {
  // The object enters the map before the procedure is exchanged, so the first message to reach
  // AfxWndProc already finds it.
  if (!::IsWindow(hWnd) || !Attach(hWnd)) return FALSE;
  PreSubclassWindow();
  WNDPROC oldProc = reinterpret_cast<WNDPROC>(
      ::SetWindowLongPtrA(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
  // If AfxWndProc was already installed, the stored procedure is kept; saving AfxWndProc as its
  // own predecessor would recurse forever.
  if (oldProc != &AfxWndProc) *GetSuperWndProcAddr() = oldProc;
  return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent) {
  HWND hWndControl = ::GetDlgItem(pParent->m_hWnd, (int)nID);
  return hWndControl != nullptr && SubclassWindow(hWndControl);
}

// Undoes SubclassWindow: the former procedure goes back in and the window lives on without the
// object. Returns the handle, or null if there was none.
HWND CWnd::UnsubclassWindow() {
  if (m_hWnd == nullptr) return nullptr;
  WNDPROC* lplpfn = GetSuperWndProcAddr();
  if (*lplpfn != nullptr) {
    ::SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(*lplpfn));
    *lplpfn = nullptr;
  }
  return Detach();
}

void CWnd::OnNcDestroy() {
  // The window is gone: give the window its procedure back, forget the handle and
  // let the object decide whether it deletes itself.
  WNDPROC* lplpfn = GetSuperWndProcAddr();
  if (*lplpfn != nullptr) {
    ::SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(*lplpfn));
    *lplpfn = nullptr;
  }
  Detach();
  // The program ends with its main window (a library's application does not own
  // the message loop it runs in).
  CWinApp* pApp = AfxGetApp();
  if (pApp != nullptr && pApp->m_pMainWnd == this) {
    // Posted only when this module is the program itself; a library must not end the loop of its
    // host.
    if (!AfxGetModuleState()->m_bDLL) ::PostQuitMessage(0);
    pApp->m_pMainWnd = nullptr;
  }
  // Must stay the last statement, since an override may delete the object.
  PostNcDestroy();
}

void CWnd::PostNcDestroy() {}
void CWnd::PreSubclassWindow() {}
void CWnd::DoDataExchange(CDataExchange*) {}

// ----- creation -------------------------------------------------------------------

namespace {
const char kDefaultWndClass[] = "FwWnd";
}

BOOL AfxRegisterClass(WNDCLASSA* lpWndClass) {
  WNDCLASSA existing;
  // A class of this name counts as registered, without comparing its other attributes. Repeated
  // calls are therefore harmless, but a name must stand for one set of attributes.
  if (::GetClassInfoA(lpWndClass->hInstance, lpWndClass->lpszClassName, &existing)) return TRUE;
  return ::RegisterClassA(lpWndClass) != 0;
}

LPCSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor, HBRUSH hbrBackground, HICON hIcon) {
  static std::set<std::string> names;  // stable storage for the names handed out
  HINSTANCE hInst = AfxGetInstanceHandle();
  char szName[96];
  // The name is built from all the attributes, so equal requests share one class and different
  // ones cannot collide. A style of 8 gives a name with ":8:" after the instance.
  wsprintfA(szName, "Fw:%p:%x:%p:%p:%p", (void*)hInst, nClassStyle, (void*)hCursor, (void*)hbrBackground,
            (void*)hIcon);
  WNDCLASSA wc = {};
  wc.style = nClassStyle;
  wc.lpfnWndProc = ::DefWindowProcA;
  wc.hInstance = hInst;
  wc.hIcon = hIcon;
  wc.hCursor = hCursor;
  wc.hbrBackground = hbrBackground;
  wc.lpszClassName = szName;
  if (!AfxRegisterClass(&wc)) return nullptr;
  // szName ends with this call. A set's strings do not move when others are added, so the returned
  // pointer stays valid, and a repeated name yields the pointer given before.
  return names.insert(szName).first->c_str();
}

namespace {
LPCSTR DefaultClassName() {
  WNDCLASSA wc = {};
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = ::DefWindowProcA;
  wc.hInstance = AfxGetInstanceHandle();
  wc.hCursor = ::LoadCursorA(nullptr, IDC_ARROW);
  wc.lpszClassName = kDefaultWndClass;
  AfxRegisterClass(&wc);
  return kDefaultWndClass;
}
}  // namespace

// Overrides may change any field of cs before the window is made, or return FALSE to cancel. A
// class name left null is replaced by the default class, which is registered on demand.
BOOL CWnd::PreCreateWindow(CREATESTRUCTA& cs) {
  if (cs.lpszClass == nullptr) cs.lpszClass = DefaultClassName();
  return TRUE;
}

void AfxInitCommonControls() {
  // List views, trackbars, spin buttons and progress bars in dialog templates and
  // wrappers need their classes registered before the first window is made.
  static bool bDone = false;
  if (bDone) return;
  INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_WIN95_CLASSES};
  ::InitCommonControlsEx(&icc);
  bDone = true;
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, int x, int y,
                    int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam) {
  AfxInitCommonControls();
  CREATESTRUCTA cs = {};
  cs.dwExStyle = dwExStyle;
  cs.lpszClass = lpszClassName;
  cs.lpszName = lpszWindowName;
  cs.style = (LONG)dwStyle;
  cs.x = x;
  cs.y = y;
  cs.cx = nWidth;
  cs.cy = nHeight;
  cs.hwndParent = hWndParent;
  cs.hMenu = nIDorHMenu;
  cs.hInstance = AfxGetInstanceHandle();
  cs.lpCreateParams = lpParam;
  if (!PreCreateWindow(cs)) {
    // No window will ever send WM_NCDESTROY, so the cleanup is called here. An object that deletes
    // itself is gone afterwards, and nothing below may touch it.
    PostNcDestroy();
    return FALSE;
  }
  // Installed only after PreCreateWindow, so a window created inside that call is not mistaken for
  // this one.
  AfxHookWindowCreate(this);
  // Must exist before the window is made and outlive the check of Gone below, because the object
  // can be deleted inside CreateWindowExA.
  CreatingWnd creating(this);
  // The arguments are read back from cs, which is how changes made by PreCreateWindow take effect.
  HWND hWnd = ::CreateWindowExA(cs.dwExStyle, cs.lpszClass, cs.lpszName, (DWORD)cs.style, cs.x, cs.y, cs.cx, cs.cy,
                                cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
  AfxUnhookWindowCreate();
  if (hWnd == nullptr) {
    // WM_CREATE may have failed after the window was attached; it is destroyed by
    // now, and an object that deletes itself with its window (a frame) is gone.
    if (!creating.Gone() && m_hWnd != nullptr && !::IsWindow(m_hWnd)) Detach();
    return FALSE;
  }
  return TRUE;
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                    CWnd* pParentWnd, UINT nID, LPVOID lpParam) {
  // Turns edges into sizes: left 10, top 20, right 110, bottom 70 gives a window of 100 by 50 at
  // (10, 20). For a child window the menu argument carries the control id.
  return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top, rect.right - rect.left,
                  rect.bottom - rect.top, SafeHwndOf(pParentWnd), reinterpret_cast<HMENU>((UINT_PTR)nID), lpParam);
}

BOOL CWnd::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                  CWnd* pParentWnd, UINT nID, void* lpParam) {
  return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect, pParentWnd, nID, lpParam);
}

BOOL CWnd::DestroyWindow() {
  HWND hWnd = m_hWnd;
  if (hWnd == nullptr) return FALSE;
  // Found out beforehand, since after the call a permanent object may no longer exist to be asked.
  bool bPermanent = FromHandlePermanent(hWnd) == this;
  BOOL bResult = ::DestroyWindow(hWnd);
  // A permanent object may have deleted itself in PostNcDestroy: touch it only while
  // the map still knows it.
  if (!bPermanent) {
    // A temporary wrapper gets no OnNcDestroy, so its handle is cleared here.
    m_hWnd = nullptr;
  } else if (FromHandlePermanent(hWnd) == this) {
    Detach();
  }
  return bResult;
}

namespace {
// Changes a style word; nFlags (SWP_FRAMECHANGED, ...) makes the window take it in.
BOOL ModifyStyleWord(HWND hWnd, int nIndex, DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
  DWORD dwStyle = (DWORD)::GetWindowLongA(hWnd, nIndex);
  // Removal comes before addition, so a bit named in both ends up set. From 0x50, removing 0x10
  // and adding 0x01 gives 0x41.
  DWORD dwNewStyle = (dwStyle & ~dwRemove) | dwAdd;
  // FALSE means that nothing had to change, and the window is not told to recalculate its frame.
  if (dwStyle == dwNewStyle) return FALSE;
  ::SetWindowLongA(hWnd, nIndex, (LONG)dwNewStyle);
  if (nFlags != 0)
    ::SetWindowPos(hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
  return TRUE;
}
}  // namespace

BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
  return ModifyStyleWord(m_hWnd, GWL_STYLE, dwRemove, dwAdd, nFlags);
}

BOOL CWnd::ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
  return ModifyStyleWord(m_hWnd, GWL_EXSTYLE, dwRemove, dwAdd, nFlags);
}

// ----- small helpers ------------------------------------------------------------------

const MSG* PASCAL CWnd::GetCurrentMessage() { return &g_msgCurrent; }

void CWnd::GetWindowText(CString& rString) const {
  // The length excludes the terminating null, hence the extra character in the buffer and in the
  // count passed on.
  int nLen = ::GetWindowTextLengthA(m_hWnd);
  ::GetWindowTextA(m_hWnd, rString.GetBuffer(nLen + 1), nLen + 1);
  rString.ReleaseBuffer();
}

int CWnd::GetDlgItemText(int nID, CString& rString) const {
  // Emptied first, so that a missing control gives an empty string and a length of 0 and not the
  // caller's old text.
  rString.Empty();
  HWND hWnd = ::GetDlgItem(m_hWnd, nID);
  if (hWnd != nullptr) {
    int nLen = ::GetWindowTextLengthA(hWnd);
    ::GetWindowTextA(hWnd, rString.GetBuffer(nLen + 1), nLen + 1);
    rString.ReleaseBuffer();
  }
  return rString.GetLength();
}

int CWnd::GetCheckedRadioButton(int nIDFirstButton, int nIDLastButton) {
  // The ids of a group must be consecutive. The first checked one is returned, and 0 stands for
  // none.
  for (int nID = nIDFirstButton; nID <= nIDLastButton; nID++)
    if (IsDlgButtonChecked(nID)) return nID;
  return 0;
}

// A RECT is laid out as two points, left/top and right/bottom, so the conversion is applied to
// each in turn.
void CWnd::ClientToScreen(LPRECT lpRect) const {
  ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(lpRect));
  ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(lpRect) + 1);
}

void CWnd::ScreenToClient(LPRECT lpRect) const {
  ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(lpRect));
  ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(lpRect) + 1);
}

CMenu* CWnd::GetMenu() const { return CMenu::FromHandle(::GetMenu(m_hWnd)); }
BOOL CWnd::SetMenu(CMenu* pMenu) { return ::SetMenu(m_hWnd, pMenu->GetSafeHmenu()); }
CMenu* CWnd::GetSystemMenu(BOOL bRevert) const { return CMenu::FromHandle(::GetSystemMenu(m_hWnd, bRevert)); }

void CWnd::DragAcceptFiles(BOOL bAccept) {
  ModifyStyleEx(bAccept ? 0 : WS_EX_ACCEPTFILES, bAccept ? WS_EX_ACCEPTFILES : 0);
}

// For a window without an owner, such as a child, the parent is returned instead.
CWnd* CWnd::GetOwner() const {
  HWND hOwner = ::GetWindow(m_hWnd, GW_OWNER);
  return hOwner != nullptr ? FromHandle(hOwner) : GetParent();
}

CWnd* CWnd::GetTopLevelParent() const {
  HWND hWnd = m_hWnd;
  if (hWnd == nullptr) return nullptr;
  // The style is tested before each step because the system's GetParent returns the owner of a
  // popup; without the test the climb would leave the dialog for the window behind it.
  while (::GetWindowLongA(hWnd, GWL_STYLE) & WS_CHILD) {
    HWND hParent = ::GetParent(hWnd);
    if (hParent == nullptr) break;
    hWnd = hParent;
  }
  return FromHandle(hWnd);
}

// Chooses an owner for a dialog: the given window, else the main window, else the thread's front
// window, each raised to its top-level window because a child cannot own one. Returns null if none
// is found.
CWnd* PASCAL CWnd::GetSafeOwner(CWnd* pParent, HWND* pWndTop) {
  HWND hWnd = SafeHwndOf(pParent);
  if (hWnd == nullptr) hWnd = SafeHwndOf(AfxGetMainWnd());
  if (hWnd == nullptr) hWnd = suite::ThreadFrontWindow();
  while (hWnd != nullptr && (::GetWindowLongA(hWnd, GWL_STYLE) & WS_CHILD)) hWnd = ::GetParent(hWnd);
  // Receives the top-level window itself, before the step to its popup, so it can differ from the
  // window returned.
  if (pWndTop != nullptr) *pWndTop = hWnd;
  // If the owner already has a dialog open, the new one should belong to that dialog and appear
  // above it.
  if (hWnd != nullptr) hWnd = ::GetLastActivePopup(hWnd);
  return FromHandle(hWnd);
}

void CWnd::CenterWindow(CWnd* pAlternateOwner) {
  CRect rcCenter;
  HWND hWndCenter = SafeHwndOf(pAlternateOwner);
  if (hWndCenter == nullptr)
    hWndCenter = (GetStyle() & WS_CHILD) ? ::GetParent(m_hWnd) : ::GetWindow(m_hWnd, GW_OWNER);
  // A hidden or minimised owner has no useful position on screen, so a top-level window is then
  // centred in the work area.
  if (hWndCenter != nullptr && (GetStyle() & WS_CHILD) == 0 && ::IsWindowVisible(hWndCenter) &&
      !::IsIconic(hWndCenter)) {
    ::GetWindowRect(hWndCenter, &rcCenter);
  } else if (GetStyle() & WS_CHILD) {
    ::GetClientRect(::GetParent(m_hWnd), &rcCenter);
    hWndCenter = ::GetParent(m_hWnd);
  } else {
    ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &rcCenter, 0);
  }
  CRect rcWindow;
  GetWindowRect(&rcWindow);
  if (GetStyle() & WS_CHILD) ::ScreenToClient(::GetParent(m_hWnd), reinterpret_cast<LPPOINT>(&rcWindow));
  // For a top-level window: an owner at left 100 and 800 wide with a window 300 wide gives 100 +
  // (800 - 300) / 2 = 350.
  int x = rcCenter.left + (rcCenter.Width() - rcWindow.Width()) / 2;
  int y = rcCenter.top + (rcCenter.Height() - rcWindow.Height()) / 2;
  SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

int CWnd::MessageBox(LPCSTR lpszText, LPCSTR lpszCaption, UINT nType) {
  if (lpszCaption == nullptr) lpszCaption = AfxGetAppName();
  return ::MessageBoxA(m_hWnd, lpszText, lpszCaption, nType);
}

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep, BOOL bOnlyPerm) {
  for (HWND hChild = ::GetTopWindow(m_hWnd); hChild != nullptr; hChild = ::GetWindow(hChild, GW_HWNDNEXT)) {
    if (bOnlyPerm) {
      CWnd* pChild = FromHandlePermanent(hChild);
      // Calls the object directly without going through the window procedure. Windows without an
      // object are skipped, but with bDeep their children are still visited.
      if (pChild != nullptr) pChild->WindowProc(message, wParam, lParam);
    } else {
      ::SendMessageA(hChild, message, wParam, lParam);
    }
    if (bDeep && ::GetTopWindow(hChild) != nullptr) {
      // A local wrapper supplies the recursion with an object without entering the maps. Its
      // handle is cleared afterwards, since the window is not its own.
      CWnd wndChild;
      wndChild.m_hWnd = hChild;
      wndChild.SendMessageToDescendants(message, wParam, lParam, bDeep, bOnlyPerm);
      wndChild.m_hWnd = nullptr;
    }
  }
}

// ----- message dispatch -----------------------------------------------------------------

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT lResult = 0;
  // FALSE from OnWndMsg means that no handler took the message, so the default procedure supplies
  // the result.
  if (!OnWndMsg(message, wParam, lParam, &lResult)) lResult = DefWindowProc(message, wParam, lParam);
  return lResult;
}

LRESULT CWnd::DefWindowProc(UINT nMsg, WPARAM wParam, LPARAM lParam) {
  // The stored value may be a conversion handle and not a real function address, so it has to go
  // through CallWindowProcA.
  if (m_pfnSuper != nullptr) return ::CallWindowProcA(m_pfnSuper, m_hWnd, nMsg, wParam, lParam);
  return ::DefWindowProcA(m_hWnd, nMsg, wParam, lParam);
}

// Repeats the message exactly as it arrived; values a handler has changed in its own parameters
// have no effect. Meaningful only while AfxWndProc is handling a message.
LRESULT CWnd::Default() {
  return DefWindowProc(g_msgCurrent.message, g_msgCurrent.wParam, g_msgCurrent.lParam);
}

namespace {

// Map entries store every handler under one generic type. The cast must restore the type the
// handler was declared with, which its nSig tells; a mismatch is not caught by the compiler.
template <class F>
F As(AFX_PMSG pfn) {
  return reinterpret_cast<F>(pfn);
}

// The control an owner-draw, colour or scroll message of a parent is about, or NULL.
bool IsCtlColor(UINT message) { return message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC; }

HWND ControlOfMessage(HWND hWndParent, UINT message, WPARAM wParam, LPARAM lParam) {
  if (IsCtlColor(message)) return reinterpret_cast<HWND>(lParam);
  switch (message) {
    case WM_DRAWITEM: {
      auto* p = reinterpret_cast<LPDRAWITEMSTRUCT>(lParam);
      // For a menu item hwndItem holds a menu handle and not a window, so no control is reported.
      return p != nullptr && p->CtlType != ODT_MENU ? p->hwndItem : nullptr;
    }
    case WM_MEASUREITEM: {
      // Sent before the control has a handle to give; find it by id.
      auto* p = reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam);
      return p != nullptr && p->CtlType != ODT_MENU ? ::GetDlgItem(hWndParent, (int)p->CtlID) : nullptr;
    }
    case WM_COMPAREITEM: {
      auto* p = reinterpret_cast<LPCOMPAREITEMSTRUCT>(lParam);
      return p != nullptr ? p->hwndItem : nullptr;
    }
    case WM_DELETEITEM: {
      auto* p = reinterpret_cast<LPDELETEITEMSTRUCT>(lParam);
      return p != nullptr ? p->hwndItem : nullptr;
    }
    case WM_HSCROLL:
    case WM_VSCROLL:
      // Null when the bar is part of the window's own frame and not a separate control.
      return reinterpret_cast<HWND>(lParam);
    default:
      (void)wParam;
      return nullptr;
  }
}

bool IsReflectable(UINT message) {
  return message == WM_DRAWITEM || message == WM_MEASUREITEM || message == WM_COMPAREITEM ||
         message == WM_DELETEITEM || message == WM_HSCROLL || message == WM_VSCROLL || IsCtlColor(message);
}

}  // namespace

// Offers the message now being handled by the parent to the control's object. FALSE means that
// there is no such object or it declined, and the parent goes on itself.
BOOL PASCAL CWnd::ReflectLastMsg(HWND hWndChild, LRESULT* pResult) {
  CWnd* pWnd = FromHandlePermanent(hWndChild);
  if (pWnd == nullptr) return FALSE;
  return pWnd->SendChildNotifyLastMsg(pResult);
}

BOOL CWnd::SendChildNotifyLastMsg(LRESULT* pResult) {
  // Reads g_msgCurrent, so it works only inside the parent's handling of the message.
  return OnChildNotify(g_msgCurrent.message, g_msgCurrent.wParam, g_msgCurrent.lParam, pResult);
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  return ReflectChildNotify(message, wParam, lParam, pResult);
}

// Looks for a handler in the control's own maps under the message number raised by
// WM_REFLECT_BASE. This keeps a notification about the control apart from the same message sent by
// its children.
BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (IsCtlColor(message)) {
    for (const AFX_MSGMAP* pMap = GetMessageMap(); pMap != nullptr; pMap = pMap->pBaseMap) {
      const AFX_MSGMAP_ENTRY* lpEntry = FindMessageEntry(pMap->pfnGetEntries(), WM_REFLECT_BASE + WM_CTLCOLOR, 0, 0);
      if (lpEntry == nullptr) continue;
      // Called here directly because a reflected colour handler takes a context and a kind only.
      // The kind is the distance from the first colour message: WM_CTLCOLOREDIT gives 1, which is
      // CTLCOLOR_EDIT.
      HBRUSH hBrush = (this->*As<HBRUSH (CCmdTarget::*)(CDC*, UINT)>(lpEntry->pfn))(
          CDC::FromHandle(reinterpret_cast<HDC>(wParam)), message - WM_CTLCOLORMSGBOX);
      // A NULL brush leaves the colours to the parent.
      if (hBrush == nullptr) return FALSE;
      if (pResult != nullptr) *pResult = reinterpret_cast<LRESULT>(hBrush);
      return TRUE;
    }
    return FALSE;
  }
  switch (message) {
    case WM_COMMAND: {
      int nCode = HIWORD(wParam);
      // The qualified call bypasses any override of OnCmdMsg, so a reflected notification is
      // sought only in the control's maps and not routed onward. The id is 0 because the control
      // speaks of itself.
      if (CCmdTarget::OnCmdMsg(0, MAKELONG(nCode, WM_REFLECT_BASE + WM_COMMAND), nullptr, nullptr)) {
        if (pResult != nullptr) *pResult = 1;
        return TRUE;
      }
      return FALSE;
    }
    case WM_NOTIFY: {
      NMHDR* pNMHDR = reinterpret_cast<NMHDR*>(lParam);
      LRESULT lResult = 0;
      // The handler needs somewhere to write its result even if the caller wants none.
      AFX_NOTIFY notify = {pResult != nullptr ? pResult : &lResult, pNMHDR};
      // MAKELONG keeps the low 16 bits of the code, so NM_CLICK, which is -2, is packed as 0xFFFE
      // with the reflected message number above it.
      return CCmdTarget::OnCmdMsg(0, MAKELONG(pNMHDR->code, WM_REFLECT_BASE + WM_NOTIFY), &notify, nullptr);
    }
    default:
      if (IsReflectable(message)) return OnWndMsg(WM_REFLECT_BASE + message, wParam, lParam, pResult);
      return FALSE;
  }
}

namespace {

// A message and the handler its map entry names.
struct HandlerCall {
  CCmdTarget* pTarget;
  AFX_PMSG pfn;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;

  template <class F>
  F Handler() const {
    return As<F>(pfn);
  }
  // The point of a mouse message: the signed halves of lParam.
  CPoint Point() const { return CPoint((short)LOWORD(lParam), (short)HIWORD(lParam)); }
  // The kind of control of a colour message (CTLCOLOR_EDIT, ...); 0 for any other.
  UINT CtlColorKind() const { return IsCtlColor(message) ? message - WM_CTLCOLORMSGBOX : 0; }
};

// Handlers of numbers, points and the records the message points at. FALSE
// for a signature of another group.
bool CallValueHandler(const HandlerCall& call, UINT_PTR nSig, LRESULT& lResult) {
  CCmdTarget* const p = call.pTarget;
  const WPARAM wParam = call.wParam;
  const LPARAM lParam = call.lParam;
  // The signature in the map entry alone decides how wParam and lParam are unpacked and which type
  // the pointer is cast back to. Handlers returning void leave lResult as the caller set it.
  switch (nSig) {
    case AfxSig_vv: (p->*call.pfn)(); break;
    case AfxSig_bv: lResult = (p->*call.Handler<BOOL (CCmdTarget::*)()>())(); break;
    case AfxSig_lwl: lResult = (p->*call.Handler<LRESULT (CCmdTarget::*)(WPARAM, LPARAM)>())(wParam, lParam); break;
    case AfxSig_is:
      lResult = (p->*call.Handler<int (CCmdTarget::*)(LPCREATESTRUCT)>())(reinterpret_cast<LPCREATESTRUCT>(lParam));
      break;
    case AfxSig_vwii:
      (p->*call.Handler<void (CCmdTarget::*)(UINT, int, int)>())((UINT)wParam, (short)LOWORD(lParam),
                                                                 (short)HIWORD(lParam));
      break;
    case AfxSig_vii:
      (p->*call.Handler<void (CCmdTarget::*)(int, int)>())((short)LOWORD(lParam), (short)HIWORD(lParam));
      break;
    case AfxSig_vwp: (p->*call.Handler<void (CCmdTarget::*)(UINT, CPoint)>())((UINT)wParam, call.Point()); break;
    case AfxSig_vwww:
      (p->*call.Handler<void (CCmdTarget::*)(UINT, UINT, UINT)>())((UINT)wParam, LOWORD(lParam), HIWORD(lParam));
      break;
    // The high half is sign-extended before it becomes unsigned: 0xFFFF arrives as 0xFFFFFFFF and
    // still reads as -1 when cast to int.
    case AfxSig_vww:
      (p->*call.Handler<void (CCmdTarget::*)(UINT, UINT)>())(LOWORD(wParam), (UINT)(short)HIWORD(wParam));
      break;
    case AfxSig_vt: (p->*call.Handler<void (CCmdTarget::*)(UINT_PTR)>())((UINT_PTR)wParam); break;
    case AfxSig_vbw: (p->*call.Handler<void (CCmdTarget::*)(BOOL, UINT)>())((BOOL)wParam, (UINT)lParam); break;
    case AfxSig_vbh: (p->*call.Handler<void (CCmdTarget::*)(BOOL, DWORD)>())((BOOL)wParam, (DWORD)lParam); break;
    case AfxSig_vwwh:
      (p->*call.Handler<void (CCmdTarget::*)(UINT, UINT, HMENU)>())(LOWORD(wParam), HIWORD(wParam),
                                                                    reinterpret_cast<HMENU>(lParam));
      break;
    case AfxSig_vwl: (p->*call.Handler<void (CCmdTarget::*)(UINT, LPARAM)>())((UINT)wParam, lParam); break;
    case AfxSig_wp: lResult = (p->*call.Handler<LRESULT (CCmdTarget::*)(CPoint)>())(call.Point()); break;
    case AfxSig_wv: lResult = (p->*call.Handler<UINT (CCmdTarget::*)()>())(); break;
    case AfxSig_vh: (p->*call.Handler<void (CCmdTarget::*)(HDROP)>())(reinterpret_cast<HDROP>(wParam)); break;
    // Two kinds of record share this signature, so the message number decides which pointer type
    // the handler receives.
    case AfxSig_vpv:
      if (call.message == WM_GETMINMAXINFO)
        (p->*call.Handler<void (CCmdTarget::*)(MINMAXINFO*)>())(reinterpret_cast<MINMAXINFO*>(lParam));
      else
        (p->*call.Handler<void (CCmdTarget::*)(WINDOWPOS*)>())(reinterpret_cast<WINDOWPOS*>(lParam));
      break;
    // The high half is signed: 0xFF88 reaches the handler as -120.
    case AfxSig_bwsp:
      lResult = (p->*call.Handler<BOOL (CCmdTarget::*)(UINT, short, CPoint)>())(LOWORD(wParam), (short)HIWORD(wParam),
                                                                                call.Point());
      break;
    default: return false;
  }
  return true;
}

// Handlers given the framework's objects for the handles the message carries
// (windows, device contexts, menus). FALSE for a signature of another group.
bool CallObjectHandler(const HandlerCall& call, UINT_PTR nSig, LRESULT& lResult) {
  CCmdTarget* const p = call.pTarget;
  const WPARAM wParam = call.wParam;
  const LPARAM lParam = call.lParam;
  // May create temporary wrappers, so handlers should not keep the pointers they are given. A zero
  // handle becomes a null pointer.
  const auto WndOf = [](UINT_PTR handle) { return CWnd::FromHandle(reinterpret_cast<HWND>(handle)); };
  switch (nSig) {
    // A null scroll bar tells the handler that the window's own bar was moved.
    case AfxSig_vwwx:
      (p->*call.Handler<void (CCmdTarget::*)(UINT, UINT, CScrollBar*)>())(LOWORD(wParam), (UINT)(short)HIWORD(wParam),
                                                                          static_cast<CScrollBar*>(WndOf(lParam)));
      break;
    case AfxSig_bD:
      lResult = (p->*call.Handler<BOOL (CCmdTarget::*)(CDC*)>())(CDC::FromHandle(reinterpret_cast<HDC>(wParam)));
      break;
    case AfxSig_hDWw:
      lResult = reinterpret_cast<LRESULT>((p->*call.Handler<HBRUSH (CCmdTarget::*)(CDC*, CWnd*, UINT)>())(
          CDC::FromHandle(reinterpret_cast<HDC>(wParam)), WndOf(lParam), call.CtlColorKind()));
      break;
    case AfxSig_vW:
      // The window that takes the capture comes in lParam, every other one in wParam.
      (p->*call.Handler<void (CCmdTarget::*)(CWnd*)>())(
          WndOf(call.message == WM_CAPTURECHANGED ? (UINT_PTR)lParam : wParam));
      break;
    case AfxSig_bWww:
      lResult =
          (p->*call.Handler<BOOL (CCmdTarget::*)(CWnd*, UINT, UINT)>())(WndOf(wParam), LOWORD(lParam), HIWORD(lParam));
      break;
    case AfxSig_iWww:
      lResult =
          (p->*call.Handler<int (CCmdTarget::*)(CWnd*, UINT, UINT)>())(WndOf(wParam), LOWORD(lParam), HIWORD(lParam));
      break;
    // wParam carries two values: the low half is passed as the number and the high half as the
    // flag, while the other window comes in lParam.
    case AfxSig_vwWb:
      (p->*call.Handler<void (CCmdTarget::*)(UINT, CWnd*, BOOL)>())(LOWORD(wParam), WndOf(lParam),
                                                                    (BOOL)HIWORD(wParam));
      break;
    case AfxSig_vMwb:
      (p->*call.Handler<void (CCmdTarget::*)(CMenu*, UINT, BOOL)>())(CMenu::FromHandle(reinterpret_cast<HMENU>(wParam)),
                                                                     LOWORD(lParam), (BOOL)HIWORD(lParam));
      break;
    case AfxSig_vWp: (p->*call.Handler<void (CCmdTarget::*)(CWnd*, CPoint)>())(WndOf(wParam), call.Point()); break;
    default: return false;
  }
  return true;
}

// Handlers of owner-drawn items, in the parent (with the control's id) or
// reflected to the control. FALSE for a signature of another group.
bool CallOwnerDrawHandler(const HandlerCall& call, UINT_PTR nSig, LRESULT& lResult) {
  CCmdTarget* const p = call.pTarget;
  const int nIDCtl = (int)call.wParam;
  const LPARAM lParam = call.lParam;
  const UINT message = call.message;
  switch (nSig) {
    case AfxSig_vOWNER:
      if (message == WM_DRAWITEM)
        (p->*call.Handler<void (CCmdTarget::*)(int, LPDRAWITEMSTRUCT)>())(nIDCtl,
                                                                          reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
      else if (message == WM_MEASUREITEM)
        (p->*call.Handler<void (CCmdTarget::*)(int, LPMEASUREITEMSTRUCT)>())(
            nIDCtl, reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
      else
        (p->*call.Handler<void (CCmdTarget::*)(int, LPDELETEITEMSTRUCT)>())(
            nIDCtl, reinterpret_cast<LPDELETEITEMSTRUCT>(lParam));
      // The handler returns nothing, so TRUE is supplied to tell the system that the item was
      // dealt with.
      lResult = TRUE;
      break;
    case AfxSig_iis:
      lResult = (p->*call.Handler<int (CCmdTarget::*)(int, LPCOMPAREITEMSTRUCT)>())(
          nIDCtl, reinterpret_cast<LPCOMPAREITEMSTRUCT>(lParam));
      break;
    case AfxSig_vs:
      // Reflected messages arrive with WM_REFLECT_BASE added, so they are compared with the sum.
      // These handlers get no id, because the control is handling its own items.
      if (message == WM_REFLECT_BASE + WM_DRAWITEM)
        (p->*call.Handler<void (CCmdTarget::*)(LPDRAWITEMSTRUCT)>())(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
      else if (message == WM_REFLECT_BASE + WM_MEASUREITEM)
        (p->*call.Handler<void (CCmdTarget::*)(LPMEASUREITEMSTRUCT)>())(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
      else
        (p->*call.Handler<void (CCmdTarget::*)(LPDELETEITEMSTRUCT)>())(reinterpret_cast<LPDELETEITEMSTRUCT>(lParam));
      lResult = TRUE;
      break;
    case AfxSig_is2:
      lResult =
          (p->*call.Handler<int (CCmdTarget::*)(LPCOMPAREITEMSTRUCT)>())(reinterpret_cast<LPCOMPAREITEMSTRUCT>(lParam));
      break;
    default: return false;
  }
  return true;
}

// The handler of a registered message in a map or its bases, or NULL.
const AFX_MSGMAP_ENTRY* FindRegisteredEntry(const AFX_MSGMAP* pMap, UINT message) {
  for (; pMap != nullptr; pMap = pMap->pBaseMap) {
    for (const AFX_MSGMAP_ENTRY* p = pMap->pfnGetEntries(); p->nSig != AfxSig_end; ++p) {
      // The number of a registered message is known only at run time. The entry therefore keeps in
      // nSig the address of the variable holding it, and every such entry shares one nMessage
      // value.
      if (p->nMessage == AFX_REGISTERED_MESSAGE && *reinterpret_cast<const UINT*>(p->nSig) == message) return p;
    }
  }
  return nullptr;
}

}  // namespace

// Returns TRUE if a handler took the message, with its answer in pResult where one is given.
// Commands, notifications and registered messages have their own lookups; the rest are found by
// number and called by signature.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  LRESULT lResult = 0;
  if (message == WM_COMMAND) {
    if (!OnCommand(wParam, lParam)) return FALSE;
    if (pResult != nullptr) *pResult = 1;
    return TRUE;
  }
  if (message == WM_NOTIFY) {
    NMHDR* pNMHDR = reinterpret_cast<NMHDR*>(lParam);
    // A notification without a sender cannot be routed and is left to the default procedure.
    if (pNMHDR == nullptr || pNMHDR->hwndFrom == nullptr || !OnNotify(wParam, lParam, &lResult)) return FALSE;
    if (pResult != nullptr) *pResult = lResult;
    return TRUE;
  }
  if (message >= AFX_REGISTERED_MESSAGE && message <= 0xFFFF) {
    const AFX_MSGMAP_ENTRY* lpEntry = FindRegisteredEntry(GetMessageMap(), message);
    // Registered messages end here either way and never reach the lookup by number.
    if (lpEntry == nullptr) return FALSE;
    lResult = (this->*As<LRESULT (CCmdTarget::*)(WPARAM, LPARAM)>(lpEntry->pfn))(wParam, lParam);
    if (pResult != nullptr) *pResult = lResult;
    return TRUE;
  }

  // Every colour message is one entry; its handler learns the kind of control.
  const UINT nLookup = IsCtlColor(message) ? WM_CTLCOLOR : message;
  const AFX_MSGMAP_ENTRY* lpEntry = nullptr;
  // The search runs from the derived class to its bases and stops at the first entry, so a derived
  // handler hides the one it inherits.
  for (const AFX_MSGMAP* pMap = GetMessageMap(); pMap != nullptr && lpEntry == nullptr; pMap = pMap->pBaseMap)
    lpEntry = FindMessageEntry(pMap->pfnGetEntries(), nLookup, 0, 0);

  if (lpEntry == nullptr) {
    // Nobody here handles an owner-draw, colour or scroll message of a control:
    // the control's own object may.
    if (IsReflectable(message)) {
      HWND hWndCtrl = ControlOfMessage(m_hWnd, message, wParam, lParam);
      CWnd* pChild = hWndCtrl != nullptr ? FromHandlePermanent(hWndCtrl) : nullptr;
      if (pChild != nullptr && pChild != this && pChild->OnChildNotify(message, wParam, lParam, pResult)) return TRUE;
    }
    return FALSE;
  }

  const HandlerCall call = {this, lpEntry->pfn, message, wParam, lParam};
  // The three groups are tried in turn, each declining signatures it does not know. If all
  // decline, the message counts as unhandled and gets default processing.
  if (!CallValueHandler(call, lpEntry->nSig, lResult) && !CallObjectHandler(call, lpEntry->nSig, lResult) &&
      !CallOwnerDrawHandler(call, lpEntry->nSig, lResult))
    return FALSE;
  if (pResult != nullptr) *pResult = lResult;
  return TRUE;
}

namespace {

// Asks only whether a command is enabled, changing nothing on screen.
class CTestCmdUI : public CCmdUI {
 public:
  // Starts as TRUE, so a command without an update handler counts as enabled.
  BOOL m_bEnabled = TRUE;
  void Enable(BOOL bOn) override {
    m_bEnabled = bOn;
    m_bEnableChanged = TRUE;
  }
  // Checks, radio marks and texts are ignored: an update handler may set them freely while only
  // the enabled state is being asked.
  void SetCheck(int) override {}
  void SetRadio(BOOL) override {}
  void SetText(LPCSTR) override {}
};

}  // namespace

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  UINT nID = LOWORD(wParam);
  HWND hWndCtrl = reinterpret_cast<HWND>(lParam);
  int nCode = HIWORD(wParam);
  // No control handle means a menu item or an accelerator.
  if (hWndCtrl == nullptr) {
    if (nID == 0) return FALSE;
    // A menu item or accelerator whose command is disabled does nothing, even when
    // its key is pressed while the menu is closed.
    CTestCmdUI state;
    state.m_nID = nID;
    OnCmdMsg(nID, (int)CN_UPDATE_COMMAND_UI, &state, nullptr);
    // TRUE reports the command as handled, so it goes no further.
    if (!state.m_bEnabled) return TRUE;
    // An accelerator arrives with 1 in the high half of wParam and a menu item with 0; both become
    // the same code for the map lookup.
    nCode = CN_COMMAND;
  } else {
    CWnd* pChild = FromHandlePermanent(hWndCtrl);
    // The control's own object is asked first, and if it takes the notification the parent's
    // handlers do not see it.
    if (pChild != nullptr && pChild != this && pChild->OnChildNotify(WM_COMMAND, wParam, lParam, nullptr))
      return TRUE;
    // A control without an id can only be handled by reflection, as the parent's entries are found
    // by id.
    if (nID == 0) return FALSE;
  }
  return OnCmdMsg(nID, nCode, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult) {
  NMHDR* pNMHDR = reinterpret_cast<NMHDR*>(lParam);
  CWnd* pChild = FromHandlePermanent(pNMHDR->hwndFrom);
  if (pChild != nullptr && pChild != this &&
      pChild->OnChildNotify(WM_NOTIFY, (WPARAM)pNMHDR->idFrom, lParam, pResult))
    return TRUE;
  AFX_NOTIFY notify = {pResult, pNMHDR};
  // WM_NOTIFY in the high half separates these codes from the plain WM_COMMAND notifications that
  // OnCommand routes through the same function.
  return OnCmdMsg((UINT)pNMHDR->idFrom, (int)MAKELONG(pNMHDR->code, WM_NOTIFY), &notify, nullptr);
}

// Default handlers that hand a message to the control first.
void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT lpDrawItemStruct) {
  HWND hWndCtrl = ControlOfMessage(m_hWnd, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(lpDrawItemStruct));
  // Default runs only if there is no control or its object declined, so the item is not processed
  // twice.
  if (hWndCtrl == nullptr || !ReflectLastMsg(hWndCtrl)) Default();
}

void CWnd::OnMeasureItem(int, LPMEASUREITEMSTRUCT lpMeasureItemStruct) {
  // Only a control whose object is already attached can answer; one subclassed after it has sent
  // this message has missed it.
  HWND hWndCtrl = ControlOfMessage(m_hWnd, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(lpMeasureItemStruct));
  if (hWndCtrl == nullptr || !ReflectLastMsg(hWndCtrl)) Default();
}

void CWnd::OnDeleteItem(int, LPDELETEITEMSTRUCT lpDeleteItemStruct) {
  HWND hWndCtrl = lpDeleteItemStruct->hwndItem;
  if (hWndCtrl == nullptr || !ReflectLastMsg(hWndCtrl)) Default();
}

int CWnd::OnCompareItem(int, LPCOMPAREITEMSTRUCT lpCompareItemStruct) {
  LRESULT lResult = 0;
  // The control's comparison result must go back to the system, since it determines the sort
  // order.
  if (ReflectLastMsg(lpCompareItemStruct->hwndItem, &lResult)) return (int)lResult;
  return (int)Default();
}

HBRUSH CWnd::OnCtlColor(CDC*, CWnd* pWnd, UINT) {
  LRESULT lResult = 0;
  // A dialog can receive a colour message about itself; the handle comparison keeps it from
  // reflecting to its own object. A control that returns a null brush also ends up at Default.
  if (pWnd != nullptr && pWnd->m_hWnd != m_hWnd && ReflectLastMsg(pWnd->m_hWnd, &lResult))
    return reinterpret_cast<HBRUSH>(lResult);
  return reinterpret_cast<HBRUSH>(Default());
}

void CWnd::OnHScroll(UINT, UINT, CScrollBar* pScrollBar) {
  // A null bar is the window's own, for which there is no control to ask.
  if (pScrollBar == nullptr || !ReflectLastMsg(pScrollBar->m_hWnd)) Default();
}

void CWnd::OnVScroll(UINT, UINT, CScrollBar* pScrollBar) {
  if (pScrollBar == nullptr || !ReflectLastMsg(pScrollBar->m_hWnd)) Default();
}

// ----- command updates --------------------------------------------------------------

void CWnd::OnInitMenuPopup(CMenu* pMenu, UINT, BOOL bSysMenu) {
  // The system menu has no update handlers here and is left to the default procedure.
  if (bSysMenu || pMenu == nullptr) {
    Default();
    return;
  }
  CCmdUI state;
  state.m_pMenu = pMenu;
  state.m_nIndexMax = pMenu->GetMenuItemCount();
  for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; state.m_nIndex++) {
    state.m_nID = pMenu->GetMenuItemID((int)state.m_nIndex);
    if (state.m_nID == 0) continue;  // separator
    if (state.m_nID == (UINT)-1) continue;  // a nested popup keeps its own state
    state.m_pSubMenu = nullptr;
    // The system's own commands are never disabled for want of a handler.
    state.DoUpdate(this, m_bAutoMenuEnable && state.m_nID < 0xF000);
    // An update handler may have added or removed items (the recent-file list):
    // step past what it put in place of this item.
    UINT nCount = pMenu->GetMenuItemCount();
    if (nCount < state.m_nIndexMax) {
      // Example: the handler at index 5 of 10 items removes its own, leaving 9. The index drops to
      // 4 and the loop's increment returns it to 5, where the following item now stands. Without
      // this step that item would be missed.
      state.m_nIndex -= (state.m_nIndexMax - nCount);
      while (state.m_nIndex < nCount && pMenu->GetMenuItemID((int)state.m_nIndex) == state.m_nID) state.m_nIndex++;
    }
    state.m_nIndexMax = nCount;
  }
}

void CWnd::UpdateDialogControls(CCmdTarget* pTarget, BOOL bDisableIfNoHndler) {
  CCmdUI state;
  CWnd wndTemp;  // wraps each child for the update without entering the maps
  for (HWND hWndChild = ::GetTopWindow(m_hWnd); hWndChild != nullptr;
       hWndChild = ::GetWindow(hWndChild, GW_HWNDNEXT)) {
    state.m_nID = (UINT)::GetDlgCtrlID(hWndChild);
    CWnd* pChild = FromHandlePermanent(hWndChild);
    if (pChild != nullptr) {
      // The permanent object is used where there is one, so update handlers meet the control's
      // real class.
      state.m_pOther = pChild;
    } else {
      wndTemp.m_hWnd = hWndChild;
      state.m_pOther = &wndTemp;
    }
    // Only buttons are disabled for want of a handler; texts and panes stay as they are.
    BOOL bDisable = bDisableIfNoHndler && (::SendMessageA(hWndChild, WM_GETDLGCODE, 0, 0) & DLGC_BUTTON);
    state.DoUpdate(pTarget, bDisable);
  }
  // Cleared so that the wrapper's destructor does not find the last child's handle in it.
  wndTemp.m_hWnd = nullptr;
}

// ----- translation and modal loops --------------------------------------------------

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

// Offers a message to the target window first and then to each parent, until one takes it.
// hWndStop still gets its turn before the walk ends. A thread message has no window and returns
// FALSE at once.
BOOL PASCAL CWnd::WalkPreTranslateTree(HWND hWndStop, MSG* pMsg) {
  for (HWND hWnd = pMsg->hwnd; hWnd != nullptr; hWnd = ::GetParent(hWnd)) {
    CWnd* pWnd = FromHandlePermanent(hWnd);
    if (pWnd != nullptr && pWnd->PreTranslateMessage(pMsg)) return TRUE;
    // Stop at the top-level window: its owner is not part of the tree.
    if (hWnd == hWndStop || (::GetWindowLongA(hWnd, GWL_STYLE) & WS_CHILD) == 0) break;
  }
  return FALSE;
}

BOOL CWnd::ContinueModal() { return (m_nFlags & WF_CONTINUEMODAL) != 0; }

void CWnd::EndModalLoop(int nResult) {
  // Stored on every call, so a second call before the loop returns changes the result but posts no
  // further message.
  m_nModalResult = nResult;
  if (m_nFlags & WF_CONTINUEMODAL) {
    m_nFlags &= ~WF_CONTINUEMODAL;
    PostMessage(WM_NULL);  // wakes the loop if it waits in GetMessage
  }
}

namespace {
bool IsIdleMessage(const MSG& msg) {
  static POINT ptLast = {-1, -1};
  if (msg.message == WM_MOUSEMOVE || msg.message == WM_NCMOUSEMOVE) {
    // The system can report a mouse move without any movement. A move to (10, 10) counts once and
    // its repetition does not, otherwise idle work could keep starting itself again.
    if (msg.pt.x == ptLast.x && msg.pt.y == ptLast.y) return false;
    ptLast = msg.pt;
    return true;
  }
  return msg.message != WM_PAINT && msg.message != 0x0118;  // 0x0118: the caret's system timer
}
}  // namespace

BOOL AfxIsIdleMessage(MSG* pMsg) { return IsIdleMessage(*pMsg); }

int CWnd::RunModalLoop(DWORD) {
  // Starts as TRUE so that idle work, such as the first update of the controls, runs before the
  // loop waits.
  BOOL bIdle = TRUE;
  LONG lIdleCount = 0;
  // Copied so that the idle message does not depend on m_hWnd, which is cleared when the window is
  // destroyed.
  HWND hWndSelf = m_hWnd;
  m_nFlags |= (WF_MODALLOOP | WF_CONTINUEMODAL);
  MSG msg;
  for (;;) {
    // The idle phase lasts until a message is waiting or the window answers 0. The count rises
    // with each round, and PM_NOREMOVE leaves the message for GetMessage below.
    while (bIdle && !::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
      if (!::SendMessageA(hWndSelf, WM_KICKIDLE, MSGF_DIALOGBOX, lIdleCount++)) bIdle = FALSE;
      // The idle handler may itself have ended the loop.
      if (!ContinueModal()) goto ExitModal;
    }
    do {
      if (!::GetMessageA(&msg, nullptr, 0, 0)) {
        // The program is ending: leave the loop and let the outer loop see WM_QUIT.
        ::PostQuitMessage((int)msg.wParam);
        // Overrides any earlier result, so the caller can tell the program's end from an ordinary
        // close.
        m_nModalResult = -1;
        goto ExitModal;
      }
      if (!WalkPreTranslateTree(nullptr, &msg)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
      }
      // Checked after every message, so nothing more is dispatched once EndModalLoop has been
      // called.
      if (!ContinueModal()) goto ExitModal;
      if (IsIdleMessage(msg)) {
        // Idle work is due again with its count from 0, but only once the queue is empty.
        bIdle = TRUE;
        lIdleCount = 0;
      }
    } while (::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
  }
ExitModal:
  // All exits pass here. The object must therefore outlive the loop even if its window was
  // destroyed within it.
  m_nFlags &= ~(WF_MODALLOOP | WF_CONTINUEMODAL);
  return m_nModalResult;
}

// Turns a client rectangle into the window rectangle around it for the current styles. A menu bar
// is not counted, as the FALSE argument says.
void CWnd::CalcWindowRect(LPRECT lpClientRect, UINT) {
  ::AdjustWindowRectEx(lpClientRect, GetStyle(), FALSE, GetExStyle());
}

BOOL CWnd::UpdateData(BOOL bSaveAndValidate) {
  CDataExchange dx(this, bSaveAndValidate);
  // If the exchange fails halfway, what it transferred before the exception stays transferred.
  try {
    DoDataExchange(&dx);
  } catch (CException* e) {
    // A CUserException: the user has been told and the control has the focus.
    e->Delete();
    return FALSE;
  }
  return TRUE;
}

// These entries are reached when no derived class handles the message. An unhandled WM_DRAWITEM,
// for example, runs OnDrawItem, which reflects it to the control's object through ReflectLastMsg,
// OnChildNotify and ReflectChildNotify. A derived class that handles such a message itself ends
// this route unless it calls the base handler.
BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
  ON_WM_DRAWITEM()
  ON_WM_MEASUREITEM()
  ON_WM_DELETEITEM()
  ON_WM_COMPAREITEM()
  ON_WM_CTLCOLOR()
  ON_WM_HSCROLL()
  ON_WM_VSCROLL()
END_MESSAGE_MAP()
