// Picture buttons and their shared tip: the pictures they paint, the tip's
// timer, place and text while the mouse moves over, between and off the
// buttons, and what ends a tip (a key, a click, the last button going).
#include <gtest/gtest.h>

#include <vector>

#include "dibfixture.h"
#include "dtpbutton.h"
#include "skintest_res.h"
#include "testkit.h"

namespace {

constexpr DWORD kFace = 0xD03030, kPressed = 0x3030D0;
constexpr UINT kAlpha = 201, kBeta = 202;

class CButtonHost : public CDialog {
 public:
  CButtonHost() : CDialog(IDD_BUTTON_HOST) {}
  std::vector<WPARAM> m_status;  // the status texts the tip sent
  std::vector<UINT> m_clicked;

 protected:
  LRESULT OnSetMessageString(WPARAM wParam, LPARAM) {
    m_status.push_back(wParam);
    return 0;
  }
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    if (HIWORD(wParam) == BN_CLICKED && (LOWORD(wParam) == kAlpha || LOWORD(wParam) == kBeta)) {
      m_clicked.push_back(LOWORD(wParam));
      return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
  }
  void OnCancel() override {}
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CButtonHost, CDialog)
  ON_MESSAGE(kSetMessageString, OnSetMessageString)
END_MESSAGE_MAP()

// A host dialog with two neighbouring picture buttons, shown and active.
struct Gallery {
  CButtonHost host;
  CDtpButton alpha, beta;
  explicit Gallery(POINT at = {60, 60}) {
    host.Create(IDD_BUTTON_HOST);
    ::SetWindowPos(host.m_hWnd, HWND_TOP, at.x, at.y, 0, 0, SWP_NOSIZE);
    alpha.m_hNormal = SolidDib(50, 30, kFace);
    alpha.m_hPressed = SolidDib(50, 30, kPressed);
    alpha.Create("Shows the alpha page\nAlpha", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(10, 10, 60, 40), &host, kAlpha);
    beta.Create("Beta", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(60, 10, 110, 40), &host, kBeta);
    host.ShowWindow(SW_SHOW);
    host.SetForegroundWindow();
    ::SetActiveWindow(host.m_hWnd);
    host.UpdateWindow();
    Pump(100);
  }
  ~Gallery() {
    beta.DestroyWindow();
    alpha.DestroyWindow();
    host.DestroyWindow();
  }
};

CPoint CentreOf(CWnd& wnd) {
  CRect r;
  wnd.GetWindowRect(&r);
  return r.CenterPoint();
}

// The mouse at a screen point, reported to `receiver` (the button under the
// mouse, or the one holding the capture).
void MoveMouse(CWnd& receiver, CPoint screen) {
  ::SetCursorPos(screen.x, screen.y);
  CPoint client = screen;
  receiver.ScreenToClient(&client);
  receiver.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(client.x, client.y));
}

// Pumps until the tip is on show; the milliseconds that took, or -1.
int WaitForTip(DWORD limit = 1000) {
  DWORD start = GetTickCount();
  while (GetTickCount() - start < testkit::Ceiling(limit)) {
    if (CDtpButton::Bubble().IsWindowVisible()) return (int)(GetTickCount() - start);
    Pump(5);
  }
  return -1;
}

// Ends a hover sequence the way the system does when it takes the mouse away.
void EndTracking(CDtpButton& tracking) {
  tracking.SendMessage(WM_CANCELMODE);
  ASSERT_FALSE(CDtpButton::IsTracking());
  ASSERT_EQ(::GetCapture(), nullptr);
}

CString BubbleText() {
  CString text;
  CDtpButton::Bubble().GetWindowText(text);
  return text;
}

TEST(DtpButton, TheTipIsTheCaptionAfterItsLastLineFeed) {
  struct {
    const char* caption;
    const char* tip;
  } cases[] = {{"Shading", "Shading"}, {"Show the front page\nFront", "Front"},
               {"a\nb\nc", "c"},       {"ends with one\n", ""},
               {"", ""}};
  CButtonHost host;
  host.Create(IDD_BUTTON_HOST);
  for (const auto& c : cases) {
    CDtpButton button;
    ASSERT_TRUE(button.Create(c.caption, WS_CHILD | BS_OWNERDRAW, CRect(0, 0, 10, 10), &host, 300));
    EXPECT_STREQ(button.TipText(), c.tip) << c.caption;
    button.DestroyWindow();
  }
  host.DestroyWindow();
}

TEST(DtpButton, PaintsItsPressedPictureOnlyWhenTheDownFlagIsSet) {
  Gallery g;
  CRect alpha = RectIn(g.alpha.m_hWnd, g.host.m_hWnd);
  auto colourAt = [&](void) { return shot::Capture(g.host.m_hWnd).At(alpha.left + 25, alpha.top + 15); };
  EXPECT_EQ(colourAt(), kFace);
  // Held down without the flag: still the face.
  g.alpha.SetState(TRUE);
  Pump(30);
  EXPECT_EQ(colourAt(), kFace);
  g.alpha.SetState(FALSE);
  g.alpha.m_bDown = 1;
  g.alpha.Invalidate();
  Pump(30);
  EXPECT_EQ(colourAt(), kPressed);
  // Without pictures nothing is painted: the button shows what lies behind it.
  CRect beta = RectIn(g.beta.m_hWnd, g.host.m_hWnd);
  shot::Shot s = shot::Capture(g.host.m_hWnd);
  EXPECT_EQ(s.At(beta.left + 25, beta.top + 15), s.At(beta.left + 25, beta.bottom + 10));
}

TEST(DtpButton, TheLastButtonTakesTheHookAndTheTipWindowAlongAndTheNextBringsThemBack) {
  ASSERT_EQ(CDtpButton::ButtonCount(), 0);
  EXPECT_EQ(CDtpButton::HookHandle(), nullptr);
  {
    CDtpButton first;  // the hook comes with the object, before any window
    EXPECT_NE(CDtpButton::HookHandle(), nullptr);
    EXPECT_EQ(CDtpButton::ButtonCount(), 1);
    {
      Gallery g;
      EXPECT_EQ(CDtpButton::ButtonCount(), 3);
      EXPECT_EQ(CDtpButton::Bubble().m_hWnd, nullptr);  // no tip asked for yet
      MoveMouse(g.alpha, CentreOf(g.alpha));
      EXPECT_GE(WaitForTip(), 0);
      EXPECT_TRUE(::IsWindow(CDtpButton::Bubble().m_hWnd));
      EXPECT_TRUE(CDtpButton::Bubble().m_bCreated);
      EXPECT_EQ(CDtpButton::Bubble().m_hWndOwner, g.host.m_hWnd);
      EndTracking(g.alpha);
    }
    EXPECT_EQ(CDtpButton::ButtonCount(), 1);
    EXPECT_NE(CDtpButton::Bubble().m_hWnd, nullptr);  // a button is left
  }
  EXPECT_EQ(CDtpButton::ButtonCount(), 0);
  EXPECT_EQ(CDtpButton::HookHandle(), nullptr);
  EXPECT_EQ(CDtpButton::Bubble().m_hWnd, nullptr);
  EXPECT_FALSE(CDtpButton::Bubble().m_bCreated);

  Gallery again;
  EXPECT_NE(CDtpButton::HookHandle(), nullptr);
  MoveMouse(again.alpha, CentreOf(again.alpha));
  EXPECT_GE(WaitForTip(), 0);
  EXPECT_STREQ(BubbleText(), "Alpha");
  EndTracking(again.alpha);
}

TEST(DtpButton, TheFirstTipWaitsForTheTimerTheNeighboursTipDoesNot) {
  Gallery g;
  ASSERT_EQ(::GetActiveWindow(), g.host.m_hWnd);
  CBubble& bubble = CDtpButton::Bubble();

  CPoint at = CentreOf(g.alpha);
  MoveMouse(g.alpha, at);
  EXPECT_TRUE(CDtpButton::IsTracking());
  EXPECT_EQ(::GetCapture(), g.alpha.m_hWnd);
  EXPECT_EQ(CDtpButton::CurrentTipId(), (int)kAlpha);
  EXPECT_FALSE(bubble.IsWindowVisible());  // pending on the timer
  EXPECT_EQ(bubble.m_nTimerState, 1);
  int waited = WaitForTip();
  EXPECT_GE(waited, 50);
  EXPECT_TRUE(bubble.m_bShowing);
  EXPECT_EQ(bubble.m_nTimerState, -1);
  EXPECT_STREQ(BubbleText(), "Alpha");
  ASSERT_FALSE(g.host.m_status.empty());
  EXPECT_EQ(g.host.m_status.back(), (WPARAM)kAlpha);

  // Placed below the cursor by half the cursor's height, as wide as its text.
  CRect tip;
  bubble.GetWindowRect(&tip);
  EXPECT_EQ(tip.left, at.x);
  EXPECT_EQ(tip.top, at.y + ::GetSystemMetrics(SM_CYCURSOR) / 2);
  EXPECT_EQ(tip.Size(), bubble.SizeFor("Alpha"));
  EXPECT_EQ(tip.Height(), CBubble::s_nHeight);

  // Moving within the button changes nothing.
  MoveMouse(g.alpha, at + CPoint(3, 2));
  EXPECT_TRUE(bubble.IsWindowVisible());

  // Straight onto the neighbour: the first lets go, the second shows at once.
  CPoint onBeta = CentreOf(g.beta);
  MoveMouse(g.alpha, onBeta);
  EXPECT_FALSE(CDtpButton::IsTracking());
  EXPECT_EQ(::GetCapture(), nullptr);
  EXPECT_FALSE(bubble.IsWindowVisible());
  EXPECT_TRUE(bubble.m_bShowing);
  EXPECT_EQ(g.host.m_status.back(), (WPARAM)kIdleMessage);
  MoveMouse(g.beta, onBeta);
  EXPECT_TRUE(bubble.IsWindowVisible());
  EXPECT_STREQ(BubbleText(), "Beta");
  EXPECT_EQ(g.host.m_status.back(), (WPARAM)kBeta);

  // Off onto the dialog and back: the timer again.
  CRect beta;
  g.beta.GetWindowRect(&beta);
  MoveMouse(g.beta, CPoint(beta.left + 10, beta.bottom + 20));
  EXPECT_FALSE(CDtpButton::IsTracking());
  EXPECT_FALSE(bubble.m_bShowing);
  EXPECT_FALSE(bubble.IsWindowVisible());
  MoveMouse(g.beta, onBeta);
  EXPECT_FALSE(bubble.IsWindowVisible());
  EXPECT_EQ(bubble.m_nTimerState, 1);
  EXPECT_GE(WaitForTip(), 50);

  // Onto the tip itself: the tip goes, the button keeps the mouse.
  CRect tipNow;
  bubble.GetWindowRect(&tipNow);
  MoveMouse(g.beta, tipNow.CenterPoint());
  EXPECT_FALSE(bubble.IsWindowVisible());
  EXPECT_TRUE(CDtpButton::IsTracking());
  EXPECT_EQ(CDtpButton::CurrentTipId(), -1);
  EXPECT_EQ(::GetCapture(), g.beta.m_hWnd);
  EndTracking(g.beta);
}

TEST(DtpButton, AClickOrAKeyEndsTheTip) {
  Gallery g;
  CBubble& bubble = CDtpButton::Bubble();

  // A click: the tip goes and the button gets its click.
  MoveMouse(g.alpha, CentreOf(g.alpha));
  ASSERT_GE(WaitForTip(), 0);
  g.alpha.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  EXPECT_FALSE(bubble.IsWindowVisible());
  EXPECT_FALSE(bubble.m_bShowing);
  EXPECT_FALSE(CDtpButton::IsTracking());
  g.alpha.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  Pump(30);
  EXPECT_EQ(g.host.m_clicked, std::vector<UINT>{kAlpha});

  // A key stroke of the thread: the keyboard hook takes the tip and the capture.
  MoveMouse(g.beta, CentreOf(g.beta));
  ASSERT_GE(WaitForTip(), 0);
  ASSERT_EQ(::GetCapture(), g.beta.m_hWnd);
  INPUT keys[2] = {};
  keys[0].type = keys[1].type = INPUT_KEYBOARD;
  keys[0].ki.wVk = keys[1].ki.wVk = VK_SHIFT;
  keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
  ASSERT_EQ(::SendInput(2, keys, sizeof(INPUT)), 2u);
  // Only the keys: the mouse move the capture's end brings starts a new hover.
  DWORD start = GetTickCount();
  while (CDtpButton::IsTracking() && GetTickCount() - start < 1000) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) DispatchMessageA(&msg);
    Sleep(5);
  }
  EXPECT_FALSE(CDtpButton::IsTracking());
  EXPECT_FALSE(bubble.IsWindowVisible());
  EXPECT_EQ(::GetCapture(), nullptr);
  EXPECT_EQ(CDtpButton::CurrentTipId(), -1);
}

TEST(DtpButton, AButtonOfAnInactiveWindowShowsNoTip) {
  Gallery g;
  CWnd other;
  other.CreateEx(0, AfxRegisterWndClass(0), "Other", WS_POPUP | WS_VISIBLE, 600, 600, 50, 50, nullptr, nullptr);
  other.SetForegroundWindow();
  ::SetActiveWindow(other.m_hWnd);
  ASSERT_NE(::GetActiveWindow(), g.host.m_hWnd);
  MoveMouse(g.alpha, CentreOf(g.alpha));
  EXPECT_FALSE(CDtpButton::IsTracking());
  EXPECT_EQ(::GetCapture(), nullptr);
  Pump(150);
  EXPECT_FALSE(CDtpButton::Bubble().IsWindowVisible());
  other.DestroyWindow();
}

TEST(DtpButton, ATipAtTheScreensCornerStaysOnTheScreen) {
  int cx = ::GetSystemMetrics(SM_CXSCREEN), cy = ::GetSystemMetrics(SM_CYSCREEN);
  CRect host;
  {
    CButtonHost probe;
    probe.Create(IDD_BUTTON_HOST);
    probe.GetWindowRect(&host);
    probe.DestroyWindow();
  }
  // The host's bottom-right corner on the screen's.
  Gallery g(POINT{cx - host.Width(), cy - host.Height()});
  CRect beta;
  g.beta.GetWindowRect(&beta);
  g.beta.MoveWindow(CRect(CPoint(host.Width() - 60, host.Height() - 60), CSize(50, 30)));
  // Moved within the host's client area; find its place on the screen again.
  g.beta.GetWindowRect(&beta);
  CPoint at(beta.right - 2, beta.bottom - 2);
  MoveMouse(g.beta, at);
  ASSERT_GE(WaitForTip(), 0);
  CRect tip;
  CDtpButton::Bubble().GetWindowRect(&tip);
  EXPECT_LE(tip.right, cx);
  EXPECT_LE(tip.bottom, cy);
  EXPECT_LT(tip.bottom, at.y);  // above the cursor, not over it
  EndTracking(g.beta);
}

}  // namespace
