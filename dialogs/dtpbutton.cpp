/*
 * Gives picture buttons one shared hover tip. A mouse move over a button in the active window
 * takes the capture, records the tip id and asks the global bubble to appear; later moves decide
 * whether the tip stays, changes, hides or ends. Hiding keeps the hover sequence alive, so a
 * neighbouring button's tip comes at once, while a reset makes the next tip wait for the timer
 * again. The tracking flag, tip id, bubble and keyboard hook are shared by the buttons, which
 * therefore belong on one thread.
 */
#include "dtpbutton.h"

#include "appcore.h"
#include "dib.h"

namespace {

HHOOK g_hHook = nullptr;
int g_nButtons = 0;
BOOL g_bTracking = FALSE;
int g_nTipId = -1;
CBubble g_bubble;

// Leaves the bubble alone: the caller picks Hide to continue the hover sequence or Reset to end
// it. Capture is released just when tracking is on, so a capture held for another purpose
// survives.
void EndTracking() {
  if (g_bTracking) ::ReleaseCapture();
  g_bTracking = FALSE;
  g_nTipId = -1;
}

// Runs for key presses and releases alike. The key is passed on in either case, so ending a tip
// does not swallow input.
LRESULT CALLBACK KeyboardHook(int nCode, WPARAM wParam, LPARAM lParam) {
  if (nCode >= 0 && g_bTracking) {
    EndTracking();
    g_bubble.Reset();
  }
  return ::CallNextHookEx(g_hHook, nCode, wParam, lParam);
}

// The permanent map holds just windows attached to MFC objects. A foreign window gives null, and
// the cast passes null through.
CDtpButton* DtpButtonOf(HWND hWnd) { return dynamic_cast<CDtpButton*>(CWnd::FromHandlePermanent(hWnd)); }

}  // namespace

// ---- the tip window ----

CString CBubble::s_strClass;
int CBubble::s_nHeight = 0;
HFONT CBubble::s_hFont = nullptr;

BEGIN_MESSAGE_MAP(CBubble, CWnd)
  ON_WM_PAINT()
  ON_MESSAGE(WM_SETTEXT, OnSetText)
  ON_WM_TIMER()
END_MESSAGE_MAP()

CBubble::CBubble() : m_bCreated(FALSE), m_bShowing(FALSE), m_nTimerState(-1), m_nMessageId(0), m_hWndOwner(nullptr) {}

// Class and font are made once and kept for later windows. A font failure returns FALSE with the
// window already created, so the caller has to destroy it, as ShowTip does.
BOOL CBubble::Create() {
  if (s_strClass.IsEmpty()) {
    HBRUSH hBrush = ::CreateSolidBrush(RGB(255, 255, 112));
    if (hBrush == nullptr) return FALSE;
    s_strClass = AfxRegisterWndClass(CS_VREDRAW | CS_HREDRAW | CS_SAVEBITS | CS_BYTEALIGNCLIENT, nullptr, hBrush, nullptr);
    if (s_strClass.IsEmpty()) return FALSE;
  }
  m_bCreated = CreateEx(0, s_strClass, "", WS_POPUP | WS_BORDER, 0, 0, 0, 0, nullptr, nullptr);
  if (!m_bCreated) return FALSE;
  if (s_hFont == nullptr) {
    HDC hDC = ::GetDC(m_hWnd);
    LOGFONTA lf = {};
    // The two minus signs cancel, leaving a positive height, which GDI matches against the
    // character cell. At 96 dpi MulDiv gives -15, so lfHeight is 15.
    lf.lfHeight = -MulDiv(-11, ::GetDeviceCaps(hDC, LOGPIXELSY), 72);
    lf.lfCharSet = ANSI_CHARSET;
    lf.lfClipPrecision = 0x12;
    lf.lfQuality = 0;
    lf.lfPitchAndFamily = FF_SWISS;
    s_hFont = ::CreateFontIndirectA(&lf);
    if (s_hFont != nullptr) {
      HGDIOBJ hOld = ::SelectObject(hDC, s_hFont);
      TEXTMETRICA tm = {};
      ::GetTextMetricsA(hDC, &tm);
      // Six border heights cover the frame's two edges plus a margin: with 1-pixel borders, a
      // 16-pixel line without external leading gives a tip 22 pixels high.
      s_nHeight = tm.tmHeight + tm.tmExternalLeading + 6 * ::GetSystemMetrics(SM_CYBORDER);
      ::SelectObject(hDC, hOld);
    }
    ::ReleaseDC(m_hWnd, hDC);
    if (s_hFont == nullptr) return FALSE;
  }
  return TRUE;
}

BOOL CBubble::DestroyWindow() {
  m_bCreated = FALSE;
  return CWnd::DestroyWindow();
}

// Needs the shared font, so Create must have succeeded. With 1-pixel borders, text 50 pixels wide
// gives a width of 56.
CSize CBubble::SizeFor(LPCSTR lpszText) {
  SIZE extent = {0, 0};
  HDC hDC = ::GetDC(m_hWnd);
  HGDIOBJ hOld = ::SelectObject(hDC, s_hFont);
  ::GetTextExtentPoint32A(hDC, lpszText, (int)strlen(lpszText), &extent);
  ::SelectObject(hDC, hOld);
  ::ReleaseDC(m_hWnd, hDC);
  return CSize(extent.cx + 6 * ::GetSystemMetrics(SM_CXBORDER), s_nHeight);
}

void CBubble::Notify(WPARAM wParam) {
  if (m_hWndOwner != nullptr) ::SendMessageA(m_hWndOwner, kSetMessageString, wParam, 0);
}

// Setting the text runs OnSetText, which resizes the window, so the later SetWindowPos can move it
// with SWP_NOSIZE. The wait blocks the calling thread for at least kBubbleSettle milliseconds.
void CBubble::Show(int x, int y, LPCSTR lpszText, UINT nID) {
  if (m_hWnd == nullptr) return;
  ShowWindow(SW_HIDE);
  UpdateWindow();
  SetWindowText(lpszText);
  // Let the window under the tip repaint before the tip's saved bits are taken.
  DWORD dwStart = ::GetTickCount();
  while (::GetTickCount() - dwStart < kBubbleSettle) ::Sleep(5);
  ::SetWindowPos(m_hWnd, HWND_TOP, x, y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
  m_nMessageId = nID;
  if (m_bShowing) {
    ShowWindow(SW_SHOWNOACTIVATE);
    Notify(nID);
    return;
  }
  // A timer already running is not restarted; when it fires it shows the text and id stored by
  // this latest call.
  if (m_nTimerState == 1) return;
  if (SetTimer(kBubbleTimer, kBubbleDelay) != 0) {
    m_nTimerState = 1;
    return;
  }
  // Without a timer the tip appears immediately instead of being lost.
  m_nTimerState = -1;
  ShowWindow(SW_SHOWNOACTIVATE);
  Notify(nID);
  m_bShowing = TRUE;
}

// m_bShowing stays as it is, so after a visible tip the next Show skips the delay. The owner gets
// the idle text even if no tip window exists.
void CBubble::Hide() {
  if (m_hWnd != nullptr) ShowWindow(SW_HIDE);
  if (m_nTimerState == 1) {
    if (m_hWnd != nullptr) KillTimer(kBubbleTimer);
    m_nTimerState = -1;
  }
  Notify(kIdleMessage);
}

void CBubble::Reset() {
  Hide();
  m_bShowing = FALSE;
}

// The window is sized before Default stores the text, keeping its top left corner. Default
// forwards the current message with its original parameters.
LRESULT CBubble::OnSetText(WPARAM, LPARAM lParam) {
  LPCSTR lpszText = lParam != 0 ? reinterpret_cast<LPCSTR>(lParam) : "";
  CSize size = SizeFor(lpszText);
  CRect rect;
  GetWindowRect(&rect);
  MoveWindow(rect.left, rect.top, size.cx, size.cy, TRUE);
  return Default();
}

void CBubble::OnPaint() {
  CPaintDC dc(this);
  HGDIOBJ hOld = ::SelectObject(dc.m_hDC, s_hFont);
  ::SetTextAlign(dc.m_hDC, TA_CENTER);
  ::SetBkMode(dc.m_hDC, TRANSPARENT);
  ::SetTextColor(dc.m_hDC, RGB(0, 0, 0));
  CString strText;
  GetWindowText(strText);
  CRect client;
  GetClientRect(&client);
  SIZE extent = {0, 0};
  ::GetTextExtentPoint32A(dc.m_hDC, strText, strText.GetLength(), &extent);
  ::TextOutA(dc.m_hDC, client.Width() / 2, (client.Height() - extent.cy) / 2, strText, strText.GetLength());
  ::SelectObject(dc.m_hDC, hOld);
}

// Killing the timer makes it one-shot. The state test is needed because a WM_TIMER already queued
// can still arrive after Hide has killed the timer.
void CBubble::OnTimer(UINT_PTR) {
  KillTimer(kBubbleTimer);
  if (m_nTimerState == 1) {
    m_nTimerState = -1;
    ShowWindow(SW_SHOWNOACTIVATE);
    Notify(m_nMessageId);
    m_bShowing = TRUE;
  }
  Default();
}

// ---- the buttons ----

BEGIN_MESSAGE_MAP(CDtpButton, CButton)
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONDOWN()
  ON_WM_CANCELMODE()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CBubble& CDtpButton::Bubble() { return g_bubble; }
HHOOK CDtpButton::HookHandle() { return g_hHook; }
int CDtpButton::ButtonCount() { return g_nButtons; }
BOOL CDtpButton::IsTracking() { return g_bTracking; }
int CDtpButton::CurrentTipId() { return g_nTipId; }

CDtpButton::CDtpButton(LPCSTR lpszNormal, LPCSTR lpszPressed)
    : m_hNormal(nullptr), m_hPressed(nullptr), m_bDown(0), m_strNormal(lpszNormal), m_strPressed(lpszPressed) {
  // The first button installs the hook for the constructing thread; later buttons share it.
  if (g_hHook == nullptr) g_hHook = ::SetWindowsHookExA(WH_KEYBOARD, KeyboardHook, nullptr, ::GetCurrentThreadId());
  g_nButtons++;
}

namespace {

// Reads a named picture once: the name is forgotten whether or not it loads.
HGLOBAL PictureOnce(HGLOBAL& hDib, CString& strName) {
  if (hDib == nullptr && !strName.IsEmpty()) hDib = LoadLibBitmap(strName, nullptr);
  strName.Empty();
  return hDib;
}

}  // namespace

HGLOBAL CDtpButton::NormalPicture() { return PictureOnce(m_hNormal, m_strNormal); }

HGLOBAL CDtpButton::PressedPicture() { return PictureOnce(m_hPressed, m_strPressed); }

CDtpButton::~CDtpButton() {
  // The test sees the count before the decrement, so 1 means this is the last button and the
  // shared hook and tip window can go.
  if (g_nButtons-- == 1) {
    if (g_hHook != nullptr) ::UnhookWindowsHookEx(g_hHook);
    g_hHook = nullptr;
    if (g_bubble.m_hWnd != nullptr) g_bubble.DestroyWindow();
  }
  if (m_hNormal != nullptr) ::GlobalFree(m_hNormal);
  if (m_hPressed != nullptr) ::GlobalFree(m_hPressed);
}

BOOL CDtpButton::Create(LPCSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  // The tip window comes with the first tip (ShowTip): a window of its own made
  // with every button's window would hold up the first showing of the dialogs
  // and of the editor's page bar for a tip nobody has asked for yet.
  return CButton::Create(lpszCaption, dwStyle, rect, pParentWnd, nID);
}

BOOL CDtpButton::PreTranslateMessage(MSG*) { return FALSE; }

void CDtpButton::DrawItem(LPDRAWITEMSTRUCT lpDis) {
  HGLOBAL hDib = m_bDown ? PressedPicture() : NormalPicture();
  if (hDib == nullptr) return;
  // Target and source are the same rectangle, so the picture is not scaled to the button: its size
  // should match the button's.
  DibPaint(lpDis->hDC, &lpDis->rcItem, hDib, &lpDis->rcItem, nullptr);
}

int CDtpButton::TipHitTest(CPoint) { return GetDlgCtrlID(); }

CString CDtpButton::TipText() const {
  CString strCaption;
  GetWindowText(strCaption);
  int nLast = strCaption.ReverseFind('\n');
  return nLast >= 0 ? strCaption.Mid(nLast + 1) : strCaption;
}

void CDtpButton::ShowTip() {
  CPoint cursor;
  ::GetCursorPos(&cursor);
  int nBelow = ::GetSystemMetrics(SM_CYCURSOR) / 2;
  CString strTip = TipText();
  if (g_bubble.m_hWnd == nullptr && !g_bubble.Create()) {
    if (g_bubble.m_hWnd != nullptr) g_bubble.DestroyWindow();
    return;  // no tip; the button works without one
  }
  // Kept on the cursor's screen: left of a right edge, above the cursor at the
  // bottom edge (the page buttons sit at the bottom of the editor).
  CPoint place(cursor.x, cursor.y + nBelow);
  if (g_bubble.m_hWnd != nullptr) {
    CSize size = g_bubble.SizeFor(strTip);
    MONITORINFO info = {sizeof(info)};
    if (::GetMonitorInfoA(::MonitorFromPoint(cursor, MONITOR_DEFAULTTONEAREST), &info)) {
      const RECT& screen = info.rcMonitor;
      // The right edge is handled before the left, so a tip wider than the screen keeps its
      // beginning visible. With the right edge at 1920, x at 1900 and a width of 100, x becomes
      // 1820.
      if (place.x + size.cx > screen.right) place.x = screen.right - size.cx;
      if (place.x < screen.left) place.x = screen.left;
      // Flips the tip above the cursor. With the bottom at 1080, cursor y 1070, offset 16 and
      // height 22, 1086 + 22 is too low, so y becomes 1032.
      if (place.y + size.cy > screen.bottom) place.y = cursor.y - nBelow - size.cy;
      if (place.y < screen.top) place.y = screen.top;
    }
  }
  g_bubble.Show(place.x, place.y, strTip, (UINT)GetDlgCtrlID());
}

// While a button holds the capture it also receives moves made outside it, so each move asks which
// window really lies under the cursor.
void CDtpButton::OnMouseMove(UINT, CPoint point) {
  HWND hActive = ::GetActiveWindow();
  if (hActive == nullptr || !::IsChild(hActive, m_hWnd)) {
    EndTracking();
    g_bubble.Reset();
    Default();
    return;
  }
  if (!g_bTracking) {
    if (::GetCapture() != m_hWnd) {
      SetCapture();
      CWnd* pOwner = GetOwner();
      g_bubble.m_hWndOwner = pOwner != nullptr ? pOwner->m_hWnd : nullptr;
      g_bTracking = TRUE;
      g_nTipId = TipHitTest(point);
      if (g_nTipId != -1) ShowTip();
    }
  }
  if (g_bTracking) {
    CPoint screen = point;
    ClientToScreen(&screen);
    HWND hUnder = ::WindowFromPoint(screen);
    BOOL bUnderButton = FALSE;
    if (hUnder != m_hWnd) {
      for (HWND h = hUnder; h != nullptr && !bUnderButton; h = ::GetParent(h)) bUnderButton = DtpButtonOf(h) != nullptr;
    }
    if (hUnder == m_hWnd) {
      int nTip = TipHitTest(point);
      // A derived button may return different ids for different points; -1 means no tip there, yet
      // tracking goes on.
      if (nTip != g_nTipId) {
        g_nTipId = nTip;
        if (nTip == -1)
          g_bubble.Hide();
        else
          ShowTip();
      }
    } else if (bUnderButton) {
      // Another picture button takes over: capture is given up so that it can start tracking, and
      // Hide instead of Reset lets its tip follow without the delay.
      EndTracking();
      g_bubble.Hide();
    } else if (hUnder != nullptr && hUnder == g_bubble.m_hWnd) {
      // The cursor is on the tip itself. Capture is kept and the id cleared, so the next move over
      // the button counts as a change and shows the tip again.
      g_bubble.Hide();
      g_nTipId = -1;
    } else {
      EndTracking();
      g_bubble.Reset();
    }
  }
  Default();
}

void CDtpButton::OnLButtonDown(UINT, CPoint) {
  if (g_bTracking) {
    // Must come before Default, where the standard button takes the capture for the press;
    // releasing it afterwards would cancel the click.
    EndTracking();
    g_bubble.Reset();
  }
  Default();
}

void CDtpButton::OnCancelMode() {
  if (g_bTracking) {
    EndTracking();
    g_bubble.Reset();
  }
  Default();
}

void CDtpButton::OnDestroy() {
  // A button that goes while it tracks the mouse takes its tip with it, or the
  // next button would show tips without holding the capture.
  if (g_bTracking && ::GetCapture() == m_hWnd) {
    EndTracking();
    g_bubble.Reset();
  }
  Default();
}
