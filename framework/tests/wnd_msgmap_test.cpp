// The message map's dispatch: every handler signature gets the arguments its
// message carries (sign-extended where the system packs signed halves, the
// framework objects of the handles it names) and its result goes back as the
// message's result.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "wnd_testkit.h"

namespace {

// Feeds hand-built messages straight into a window object's OnWndMsg and checks which handler ran,
// with which arguments, and what result came back. The recording class overrides nothing in the
// dispatch: its map routes a message to a handler, which formats its arguments into m_record and
// returns a fixed value. The test compares that text and value with a table row. Handles are
// printed as words through g_handles, so the test has to fill it before it dispatches anything,
// and clears it after the real objects are destroyed.
const UINT kRegisteredMessage = ::RegisterWindowMessageA("FrameworkMsgMapTest");

// The handles a message names, so that handlers can tell them by name.
struct Handles {
  HWND hWnd = nullptr;
  HDC hDC = nullptr;
  HMENU hMenu = nullptr;
};
// Shared by the test, which sets it, and the Name overloads and OnMenuSelect, which compare
// against it.
Handles g_handles;

// Tells null apart from an unknown window because a focus message may carry no window: WM_SETFOCUS
// with wParam 0 has to record "null". A CScrollBar pointer also lands in this overload, as a kind
// of CWnd.
std::string Name(const CWnd* pWnd) {
  if (pWnd == nullptr) return "null";
  return pWnd->m_hWnd == g_handles.hWnd ? "wnd" : "other";
}
// Null gives "other" here, as for menus, so a row expecting "dc" fails both on a missing object
// and on one wrapping a different handle.
std::string Name(const CDC* pDC) { return pDC != nullptr && pDC->m_hDC == g_handles.hDC ? "dc" : "other"; }
std::string Name(const CMenu* pMenu) {
  return pMenu != nullptr && pMenu->m_hMenu == g_handles.hMenu ? "menu" : "other";
}

// Answers every message with a handler that writes down what it got.
class CRecordingWnd : public CWnd {
 public:
  std::string m_record;

 protected:
  // Arguments go on to snprintf unchecked, so each must match its format specifier; strings are
  // passed as c_str(), whose temporary lives until this call has copied the text.
  template <typename... Args>
  void Note(const char* format, Args... args) {
    // Longer text would be cut off, still terminated, and the row's comparison would then fail.
    char text[160];
    std::snprintf(text, sizeof text, format, args...);
    // Replaces rather than appends: the record shows only the last handler that ran.
    m_record = text;
  }

  int OnCreate(LPCREATESTRUCT lpcs) { Note("OnCreate %d", lpcs->cx); return 7; }
  void OnDestroy() { Note("OnDestroy"); }
  // Returns 5 rather than TRUE so the test sees the handler's own value passed through, not one
  // reduced to 0 or 1.
  BOOL OnEraseBkgnd(CDC* pDC) { Note("OnEraseBkgnd %s", Name(pDC).c_str()); return 5; }
  void OnSize(UINT nType, int cx, int cy) { Note("OnSize %u %d %d", nType, cx, cy); }
  void OnMove(int x, int y) { Note("OnMove %d %d", x, y); }
  // The cast is needed because UINT_PTR is 64 bits wide in a 64-bit build, while %u reads 32.
  void OnTimer(UINT_PTR nIDEvent) { Note("OnTimer %u", (unsigned)nIDEvent); }
  void OnSetFocus(CWnd* pOldWnd) { Note("OnSetFocus %s", Name(pOldWnd).c_str()); }
  void OnCaptureChanged(CWnd* pWnd) { Note("OnCaptureChanged %s", Name(pWnd).c_str()); }
  BOOL OnQueryNewPalette() { Note("OnQueryNewPalette"); return 3; }
  void OnLButtonDown(UINT nFlags, CPoint point) { Note("OnLButtonDown %u %ld %ld", nFlags, point.x, point.y); }
  BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint point) {
    Note("OnMouseWheel %u %d %ld %ld", nFlags, zDelta, point.x, point.y);
    return 9;
  }
  void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) { Note("OnKeyDown %u %u %u", nChar, nRepCnt, nFlags); }
  // nPos is unsigned but is printed as int to show the sign extension: a position word of 0xFFFF
  // must arrive as -1, where plain zero extension would print 65535.
  void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
    Note("OnHScroll %u %d %s", nSBCode, (int)nPos, Name(pScrollBar).c_str());
  }
  // One handler serves the whole family of colour messages; nCtlColor tells them apart, 1 for an
  // edit control and 6 for a static. The returned brush is just a recognisable number and is never
  // drawn with.
  HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
    Note("OnCtlColor %s %s %u", Name(pDC).c_str(), Name(pWnd).c_str(), nCtlColor);
    return reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(0x44));
  }
  void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDis) { Note("OnDrawItem %d %u", nIDCtl, lpDis->itemID); }
  void OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMis) { Note("OnMeasureItem %d %u", nIDCtl, lpMis->itemID); }
  void OnDeleteItem(int nIDCtl, LPDELETEITEMSTRUCT lpDis) { Note("OnDeleteItem %d %u", nIDCtl, lpDis->itemID); }
  // A negative result checks that the sign survives the trip to LRESULT.
  int OnCompareItem(int nIDCtl, LPCOMPAREITEMSTRUCT lpCis) {
    Note("OnCompareItem %d %u %u", nIDCtl, lpCis->itemID1, lpCis->itemID2);
    return -1;
  }
  // The reflected forms, sent back to the control itself, take no control id, so the wParam of
  // their rows (101 for this one) does not show up in the record.
  void DrawItem(LPDRAWITEMSTRUCT lpDis) { Note("DrawItem %u", lpDis->itemID); }
  void MeasureItem(LPMEASUREITEMSTRUCT lpMis) { Note("MeasureItem %u", lpMis->itemID); }
  void DeleteItem(LPDELETEITEMSTRUCT lpDis) { Note("DeleteItem %u", lpDis->itemID); }
  int CompareItem(LPCOMPAREITEMSTRUCT lpCis) { Note("CompareItem %u", lpCis->itemID1); return 1; }
  void VScroll(UINT nSBCode, UINT nPos) { Note("VScroll %u %d", nSBCode, (int)nPos); }
  BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
    Note("OnSetCursor %s %u %u", Name(pWnd).c_str(), nHitTest, message);
    return 11;
  }
  int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message) {
    Note("OnMouseActivate %s %u %u", Name(pDesktopWnd).c_str(), nHitTest, message);
    return MA_NOACTIVATE;
  }
  void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized) {
    Note("OnActivate %u %s %d", nState, Name(pWndOther).c_str(), bMinimized);
  }
  void OnActivateApp(BOOL bActive, DWORD dwThreadID) { Note("OnActivateApp %d %lu", bActive, dwThreadID); }
  void OnShowWindow(BOOL bShow, UINT nStatus) { Note("OnShowWindow %d %u", bShow, nStatus); }
  void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu) {
    Note("OnInitMenuPopup %s %u %d", Name(pPopupMenu).c_str(), nIndex, bSysMenu);
  }
  // The menu arrives as a raw handle, not a CMenu, so it is compared directly instead of through
  // Name.
  void OnMenuSelect(UINT nItemID, UINT nFlags, HMENU hSysMenu) {
    Note("OnMenuSelect %u %x %s", nItemID, nFlags, hSysMenu == g_handles.hMenu ? "menu" : "other");
  }
  void OnSysCommand(UINT nID, LPARAM lParam) { Note("OnSysCommand %x %ld", nID, (long)lParam); }
  void OnContextMenu(CWnd* pWnd, CPoint point) {
    Note("OnContextMenu %s %ld %ld", Name(pWnd).c_str(), point.x, point.y);
  }
  LRESULT OnNcHitTest(CPoint point) { Note("OnNcHitTest %ld %ld", point.x, point.y); return HTCAPTION; }
  UINT OnGetDlgCode() { Note("OnGetDlgCode"); return DLGC_WANTALLKEYS; }
  // The handle is only turned into a number, 0x55 giving 85; no real drop stands behind it, so it
  // must not be passed to the drag functions.
  void OnDropFiles(HDROP hDropInfo) { Note("OnDropFiles %d", (int)(INT_PTR)hDropInfo); }
  void OnGetMinMaxInfo(MINMAXINFO* lpMMI) { Note("OnGetMinMaxInfo %ld", lpMMI->ptMaxSize.x); }
  void OnWindowPosChanged(WINDOWPOS* lpwndpos) { Note("OnWindowPosChanged %d", lpwndpos->cx); }
  LRESULT OnAppMessage(WPARAM wParam, LPARAM lParam) {
    Note("OnAppMessage %d %ld", (int)wParam, (long)lParam);
    return 21;
  }
  LRESULT OnRegistered(WPARAM wParam, LPARAM lParam) {
    Note("OnRegistered %d %ld", (int)wParam, (long)lParam);
    return 22;
  }
  DECLARE_MESSAGE_MAP()
};

// The ON_WM entries find their handlers by fixed name and signature, so renaming a method above
// breaks its entry. A new handler needs a method, an entry here and a row in the test's table.
// CWnd is named as the base whose map is searched next.
BEGIN_MESSAGE_MAP(CRecordingWnd, CWnd)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_ERASEBKGND()
  ON_WM_SIZE()
  ON_WM_MOVE()
  ON_WM_TIMER()
  ON_WM_SETFOCUS()
  ON_WM_CAPTURECHANGED()
  ON_WM_QUERYNEWPALETTE()
  ON_WM_LBUTTONDOWN()
  ON_WM_MOUSEWHEEL()
  ON_WM_KEYDOWN()
  ON_WM_HSCROLL()
  ON_WM_CTLCOLOR()
  ON_WM_DRAWITEM()
  ON_WM_MEASUREITEM()
  ON_WM_DELETEITEM()
  ON_WM_COMPAREITEM()
  ON_WM_DRAWITEM_REFLECT()
  ON_WM_MEASUREITEM_REFLECT()
  ON_WM_DELETEITEM_REFLECT()
  ON_WM_COMPAREITEM_REFLECT()
  ON_WM_VSCROLL_REFLECT()
  ON_WM_SETCURSOR()
  ON_WM_MOUSEACTIVATE()
  ON_WM_ACTIVATE()
  ON_WM_ACTIVATEAPP()
  ON_WM_SHOWWINDOW()
  ON_WM_INITMENUPOPUP()
  ON_WM_MENUSELECT()
  ON_WM_SYSCOMMAND()
  ON_WM_CONTEXTMENU()
  ON_WM_NCHITTEST()
  ON_WM_GETDLGCODE()
  ON_WM_DROPFILES()
  ON_WM_GETMINMAXINFO()
  ON_WM_WINDOWPOSCHANGED()
  ON_MESSAGE(WM_APP + 5, OnAppMessage)
  ON_REGISTERED_MESSAGE(kRegisteredMessage, OnRegistered)
END_MESSAGE_MAP()

TEST(MessageMap, EachHandlerSignatureGetsItsMessagesArgumentsAndGivesItsResult) {
  // A real window, device context and menu for the handles the messages name.
  HWND hOther = ::CreateWindowA("STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(hOther, nullptr);
  // The test owns all three objects and releases them at its end; the context and menu are created
  // only once the window is known to exist.
  g_handles = {hOther, ::CreateCompatibleDC(nullptr), ::CreatePopupMenu()};
  // Kept as LPARAM, where several messages carry the window; rows that carry it in wParam cast it.
  const auto hWnd = reinterpret_cast<LPARAM>(g_handles.hWnd);
  const auto hDC = reinterpret_cast<WPARAM>(g_handles.hDC);
  const auto hMenu = reinterpret_cast<LPARAM>(g_handles.hMenu);

  // Each structure sets just the fields its handlers print, with a different number for each, so a
  // mixed-up pointer shows in the record. They must outlive the loop below, as the table holds
  // their addresses.
  CREATESTRUCTA create = {};
  create.cx = 321;
  DRAWITEMSTRUCT draw = {};
  draw.itemID = 12;
  MEASUREITEMSTRUCT measure = {};
  measure.itemID = 13;
  DELETEITEMSTRUCT remove = {};
  remove.itemID = 14;
  COMPAREITEMSTRUCT compare = {};
  compare.itemID1 = 15;
  compare.itemID2 = 16;
  MINMAXINFO minmax = {};
  minmax.ptMaxSize.x = 640;
  WINDOWPOS pos = {};
  pos.cx = 77;
  const auto Ptr = [](const void* p) { return reinterpret_cast<LPARAM>(p); };
  // Matches no expected result, so a row expecting 0 passes only if the dispatch really wrote 0
  // for a handler that returns nothing.
  const LRESULT kUnset = 0x5A5A;

  struct Case {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    const char* record;
    LRESULT result;
  };
  // Words are packed to expose wrong unpacking. In the WM_SIZE row the low word 0xFFFD must become
  // -3 and the high word stay 40; the wheel's high word, 0xFF88, must become -120. WM_SYSCOMMAND
  // checks the opposite, an lParam passed on whole: 9 * 65536 + 8 = 589832.
  const Case cases[] = {
      {WM_CREATE, 0, Ptr(&create), "OnCreate 321", 7},
      {WM_DESTROY, 0, 0, "OnDestroy", 0},
      {WM_ERASEBKGND, hDC, 0, "OnEraseBkgnd dc", 5},
      {WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(0xFFFD, 40), "OnSize 2 -3 40", 0},
      {WM_MOVE, 0, MAKELPARAM(0xFFF6, 20), "OnMove -10 20", 0},
      {WM_TIMER, 42, 0, "OnTimer 42", 0},
      {WM_SETFOCUS, (WPARAM)hWnd, 0, "OnSetFocus wnd", 0},
      {WM_SETFOCUS, 0, 0, "OnSetFocus null", 0},
      {WM_CAPTURECHANGED, 0, hWnd, "OnCaptureChanged wnd", 0},  // the window is lParam here
      {WM_QUERYNEWPALETTE, 0, 0, "OnQueryNewPalette", 3},
      {WM_LBUTTONDOWN, MK_SHIFT, MAKELPARAM(0xFFFE, 7), "OnLButtonDown 4 -2 7", 0},
      {WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, (WORD)-120), MAKELPARAM(5, 6), "OnMouseWheel 8 -120 5 6", 9},
      {WM_KEYDOWN, 'A', MAKELPARAM(3, 0x1E), "OnKeyDown 65 3 30", 0},
      {WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, 0xFFFF), hWnd, "OnHScroll 5 -1 wnd", 0},
      {WM_CTLCOLOREDIT, hDC, hWnd, "OnCtlColor dc wnd 1", 0x44},
      {WM_CTLCOLORSTATIC, hDC, hWnd, "OnCtlColor dc wnd 6", 0x44},
      {WM_DRAWITEM, 101, Ptr(&draw), "OnDrawItem 101 12", TRUE},
      {WM_MEASUREITEM, 102, Ptr(&measure), "OnMeasureItem 102 13", TRUE},
      {WM_DELETEITEM, 103, Ptr(&remove), "OnDeleteItem 103 14", TRUE},
      {WM_COMPAREITEM, 104, Ptr(&compare), "OnCompareItem 104 15 16", -1},
      {WM_REFLECT_BASE + WM_DRAWITEM, 101, Ptr(&draw), "DrawItem 12", TRUE},
      {WM_REFLECT_BASE + WM_MEASUREITEM, 102, Ptr(&measure), "MeasureItem 13", TRUE},
      {WM_REFLECT_BASE + WM_DELETEITEM, 103, Ptr(&remove), "DeleteItem 14", TRUE},
      {WM_REFLECT_BASE + WM_COMPAREITEM, 104, Ptr(&compare), "CompareItem 15", 1},
      {WM_REFLECT_BASE + WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 0xFFFE), hWnd, "VScroll 4 -2", 0},
      {WM_SETCURSOR, (WPARAM)hWnd, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE), "OnSetCursor wnd 1 512", 11},
      {WM_MOUSEACTIVATE, (WPARAM)hWnd, MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN), "OnMouseActivate wnd 1 513",
       MA_NOACTIVATE},
      {WM_ACTIVATE, MAKEWPARAM(WA_CLICKACTIVE, 1), hWnd, "OnActivate 2 wnd 1", 0},
      {WM_ACTIVATEAPP, TRUE, 1234, "OnActivateApp 1 1234", 0},
      {WM_SHOWWINDOW, TRUE, SW_PARENTOPENING, "OnShowWindow 1 3", 0},
      {WM_INITMENUPOPUP, (WPARAM)hMenu, MAKELPARAM(2, 1), "OnInitMenuPopup menu 2 1", 0},
      {WM_MENUSELECT, MAKEWPARAM(300, MF_POPUP), hMenu, "OnMenuSelect 300 10 menu", 0},
      {WM_SYSCOMMAND, SC_CLOSE, MAKELPARAM(8, 9), "OnSysCommand f060 589832", 0},
      {WM_CONTEXTMENU, (WPARAM)hWnd, MAKELPARAM(0xFFFF, 0xFFFF), "OnContextMenu wnd -1 -1", 0},
      {WM_NCHITTEST, 0, MAKELPARAM(0xFF00, 12), "OnNcHitTest -256 12", HTCAPTION},
      {WM_GETDLGCODE, 0, 0, "OnGetDlgCode", DLGC_WANTALLKEYS},
      {WM_DROPFILES, 0x55, 0, "OnDropFiles 85", 0},
      {WM_GETMINMAXINFO, 0, Ptr(&minmax), "OnGetMinMaxInfo 640", 0},
      {WM_WINDOWPOSCHANGED, 0, Ptr(&pos), "OnWindowPosChanged 77", 0},
      {WM_APP + 5, 31, -32, "OnAppMessage 31 -32", 21},
      {kRegisteredMessage, 41, 42, "OnRegistered 41 42", 22},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record);
    // A new object for each row starts with an empty record, so text from an earlier row cannot
    // pass for this one. It has no system window attached, which is why even WM_DESTROY can be
    // dispatched to it.
    CRecordingWnd wnd;
    LRESULT lResult = kUnset;
    EXPECT_TRUE(wnd.OnWndMsg(c.message, c.wParam, c.lParam, &lResult));
    EXPECT_EQ(wnd.m_record, c.record);
    EXPECT_EQ(lResult, c.result);
  }

  // A message nobody in the map handles is left to the window's default.
  CRecordingWnd wnd;
  LRESULT lResult = kUnset;
  // Near misses of mapped messages: one past the application message, one past the registered one,
  // and the reflected form of WM_HSCROLL, of which only the plain form is mapped. WM_CHAR simply
  // has no entry.
  for (UINT message : {(UINT)WM_CHAR, (UINT)WM_APP + 6, (UINT)WM_REFLECT_BASE + WM_HSCROLL, kRegisteredMessage + 1}) {
    EXPECT_FALSE(wnd.OnWndMsg(message, 1, 2, &lResult)) << message;
  }
  // The same window took all the unhandled messages, so this one check shows that none of them
  // reached a handler.
  EXPECT_EQ(wnd.m_record, "");
  // An unhandled message must leave the caller's result untouched.
  EXPECT_EQ(lResult, kUnset);

  ::DestroyMenu(g_handles.hMenu);
  ::DeleteDC(g_handles.hDC);
  ::DestroyWindow(hOther);
  g_handles = {};
}

}  // namespace
