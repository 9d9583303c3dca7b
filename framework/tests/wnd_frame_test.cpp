// The application and a toy frame: command updates of menus on WM_INITMENUPOPUP
// and of controls during idle, accelerators, the command route to the
// application, the message loop, the profile file and the recent-file list.
#include <gtest/gtest.h>

#include "testkit.h"
#include "wnd_test_res.h"
#include "wnd_testkit.h"

namespace {

// One value, m_nMode, drives the whole frame: commands change it, and update handlers derive menu
// marks, radio buttons, toolbar buttons and pane texts from it. The ToyFrameTest cases share a
// single frame, post or send it messages, and let PumpApp run the message loop and its idle
// updates before they look at the result. SetUp resets only the mode and the automatic menu
// setting, so tests that move the toolbar put it back themselves. The case that runs the
// application to its end has to stay last, since it destroys the frame. The tests after it need
// the application object but no frame.
class CToyFrame : public CFrameWnd {
 public:
  int m_nMode = 0;
  int m_nRefresh = 0;
  int m_nLocked = 0;
  CButton m_radioA, m_radioB;
  CStatic m_pane;
  CStatusBar m_statusBar;
  CToolBar m_toolBar;

 protected:
  int OnCreate(LPCREATESTRUCT lpcs) {
    // The base class goes first, and -1 at any point makes Windows abandon the creation of the
    // window.
    if (CFrameWnd::OnCreate(lpcs) == -1) return -1;
    // The control IDs are the command IDs, so a click sends the mode command and the command's
    // update handler finds the button. BS_RADIOBUTTON doesn't mark itself when clicked; the mark
    // comes from the update handler alone.
    m_radioA.Create("A", WS_VISIBLE | BS_RADIOBUTTON, CRect(10, 10, 60, 30), this, ID_MODE_A);
    m_radioB.Create("B", WS_VISIBLE | BS_RADIOBUTTON, CRect(70, 10, 120, 30), this, ID_MODE_B);
    // Shares its ID with the status bar's second pane, so OnUpdatePane sets the text of both.
    m_pane.Create("", WS_VISIBLE, CRect(10, 40, 200, 60), this, ID_PANE_MODE);
    // The separator takes index 0, the pane for prompts and the idle message, which puts the mode
    // text at index 1.
    static const UINT indicators[] = {ID_SEPARATOR, ID_PANE_MODE};
    if (!m_statusBar.Create(this) || !m_statusBar.SetIndicators(indicators, 2)) return -1;
    if (!m_toolBar.Create(this) || !m_toolBar.LoadToolBar(IDR_TOY)) return -1;
    return 0;
  }
  void OnModeA() { m_nMode = 0; }
  void OnModeB() { m_nMode = 1; }
  // The handler doesn't know what it updates: pCmdUI may stand for a menu item, a radio button or
  // a toolbar button.
  void OnUpdateModeA(CCmdUI* pCmdUI) { pCmdUI->SetRadio(m_nMode == 0); }
  void OnUpdateModeB(CCmdUI* pCmdUI) { pCmdUI->SetRadio(m_nMode == 1); }
  void OnUpdatePane(CCmdUI* pCmdUI) { pCmdUI->SetText(m_nMode == 0 ? "Mode A" : "Mode B"); }
  void OnRefresh() { m_nRefresh++; }
  // The handler exists so that the command counts as handled. Only the update handler below
  // disables it, and the count must therefore stay 0.
  void OnLocked() { m_nLocked++; }
  void OnUpdateLocked(CCmdUI* pCmdUI) { pCmdUI->Enable(FALSE); }
  LRESULT OnIdleUpdateCmdUI(WPARAM, LPARAM) {
    // Runs the update handlers for the frame's child controls. FALSE leaves controls without a
    // command handler as they are instead of disabling them.
    UpdateDialogControls(this, FALSE);
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CToyFrame, CFrameWnd)
  ON_WM_CREATE()
  ON_COMMAND(ID_MODE_A, OnModeA)
  ON_COMMAND(ID_MODE_B, OnModeB)
  ON_UPDATE_COMMAND_UI(ID_MODE_A, OnUpdateModeA)
  ON_UPDATE_COMMAND_UI(ID_MODE_B, OnUpdateModeB)
  ON_UPDATE_COMMAND_UI(ID_PANE_MODE, OnUpdatePane)
  ON_COMMAND(ID_TOY_REFRESH, OnRefresh)
  ON_COMMAND(ID_TOY_LOCKED, OnLocked)
  ON_UPDATE_COMMAND_UI(ID_TOY_LOCKED, OnUpdateLocked)
  ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
END_MESSAGE_MAP()

// One frame serves the whole suite (taking a shown window down is slow on the
// test display); the last test ends it through the message loop.
class ToyFrameTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    TheApp();
    frame_ = new CToyFrame;
    // On failure the main window stays null, and the assertion in SetUp then fails each test
    // before it touches the frame.
    if (!frame_->LoadFrame(IDR_TOY)) return;
    TheApp().m_pMainWnd = frame_;
    frame_->ShowWindow(SW_SHOW);
    PumpApp(50);
  }
  static void TearDownTestSuite() {
    // After the last test the main window is already gone and the pointer null. A filtered run
    // without that test still has a frame to destroy here.
    if (TheApp().m_pMainWnd != nullptr) TheApp().m_pMainWnd->DestroyWindow();
    // The frame deleted itself and asked the loop to end: drop that request.
    DropQuitMessages();
  }
  void SetUp() override {
    ASSERT_NE(TheApp().m_pMainWnd, nullptr);
    // The counters are not reset, which is why tests compare m_nRefresh with its value from
    // before.
    frame_->m_nMode = 0;
    frame_->m_bAutoMenuEnable = TRUE;
  }
  // For an item that doesn't exist GetMenuState returns (UINT)-1, with every flag set. An
  // expectation that the grey flag is clear therefore also proves that the item is there.
  UINT ItemState(UINT nID) { return GetMenuState(GetSubMenu(GetMenu(frame_->m_hWnd), 0), nID, MF_BYCOMMAND); }
  void OpenMenu() {
    // Sends what Windows sends just before it shows a popup, which runs the updates without
    // opening a menu. The lParam holds the popup's position, 0, and FALSE for not being the window
    // menu.
    frame_->SendMessage(WM_INITMENUPOPUP, (WPARAM)GetSubMenu(GetMenu(frame_->m_hWnd), 0), MAKELPARAM(0, FALSE));
  }

  static CToyFrame* frame_;
};

CToyFrame* ToyFrameTest::frame_ = nullptr;

TEST_F(ToyFrameTest, TitleMenuKeysAndIconComeFromTheFrameResource) {
  EXPECT_EQ(testkit::WindowText(frame_->m_hWnd), "Toy Frame");
  EXPECT_NE(GetMenu(frame_->m_hWnd), nullptr);
  EXPECT_NE(frame_->m_hAccelTable, nullptr);
  HICON hIcon = LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDR_TOY));
  ASSERT_NE(hIcon, nullptr);
  // Loading the same icon resource twice gives the same shared handle, so comparing handles is
  // enough.
  EXPECT_EQ(reinterpret_cast<HICON>(GetClassLongPtrA(frame_->m_hWnd, GCLP_HICON)), hIcon);
}

TEST_F(ToyFrameTest, OpeningAPopupGreysItemsNobodyHandlesAndRunsUpdateHandlers) {
  frame_->m_nMode = 1;
  OpenMenu();
  EXPECT_TRUE(ItemState(ID_TOY_NOHANDLER) & MF_GRAYED);
  EXPECT_FALSE(ItemState(ID_TOY_REFRESH) & MF_GRAYED);  // the frame handles it
  EXPECT_FALSE(ItemState(ID_TOY_APPONLY) & MF_GRAYED);  // the application handles it
  EXPECT_FALSE(ItemState(ID_APP_EXIT) & MF_GRAYED);
  EXPECT_TRUE(ItemState(ID_TOY_LOCKED) & MF_GRAYED);    // its update handler says so

  MENUITEMINFOA info = {};
  info.cbSize = sizeof(info);
  // The round mark is part of the item's type, whereas being checked is part of its state, so both
  // have to be requested.
  info.fMask = MIIM_FTYPE | MIIM_STATE;
  HMENU hPopup = GetSubMenu(GetMenu(frame_->m_hWnd), 0);
  ASSERT_TRUE(GetMenuItemInfoA(hPopup, ID_MODE_B, FALSE, &info));
  EXPECT_TRUE(info.fType & MFT_RADIOCHECK);
  EXPECT_TRUE(info.fState & MFS_CHECKED);
  ASSERT_TRUE(GetMenuItemInfoA(hPopup, ID_MODE_A, FALSE, &info));
  EXPECT_FALSE(info.fState & MFS_CHECKED);

  // Without automatic enabling a handler-less item keeps its state.
  EnableMenuItem(hPopup, ID_TOY_NOHANDLER, MF_BYCOMMAND | MF_ENABLED);
  // The first OpenMenu had greyed the item, so it was enabled by hand just above. If it is still
  // enabled after the second call, the update left it alone.
  frame_->m_bAutoMenuEnable = FALSE;
  OpenMenu();
  EXPECT_FALSE(ItemState(ID_TOY_NOHANDLER) & MF_GRAYED);
}

TEST_F(ToyFrameTest, IdleUpdatesSetTheRadioMarkAndTheStatusText) {
  PumpApp(50);
  EXPECT_EQ(testkit::WindowText(frame_->m_pane.m_hWnd), "Mode A");
  EXPECT_EQ(frame_->m_radioA.GetCheck(), BST_CHECKED);
  EXPECT_EQ(frame_->m_radioB.GetCheck(), BST_UNCHECKED);

  // Only the mode changes with the command itself. The texts and marks follow in the idle time of
  // the same pump.
  frame_->PostMessage(WM_COMMAND, ID_MODE_B);
  PumpApp(50);
  EXPECT_EQ(frame_->m_nMode, 1);
  EXPECT_EQ(testkit::WindowText(frame_->m_pane.m_hWnd), "Mode B");
  EXPECT_EQ(frame_->m_radioA.GetCheck(), BST_UNCHECKED);
  EXPECT_EQ(frame_->m_radioB.GetCheck(), BST_CHECKED);
}

TEST_F(ToyFrameTest, StatusBarPanesFollowIdleUpdatesAndMenuPrompts) {
  CStatusBar& bar = frame_->m_statusBar;
  EXPECT_EQ(bar.CommandToIndex(ID_PANE_MODE), 1);
  PumpApp(50);
  EXPECT_STREQ(bar.GetPaneText(1), "Mode A");
  // SB_GETTEXTA takes no buffer size, so the buffer must be roomy enough. Asking the control as
  // well as the object shows that the text really got to the window.
  char szShown[64] = "";
  bar.SendMessage(SB_GETTEXTA, 1, (LPARAM)szShown);
  EXPECT_STREQ(szShown, "Mode A");
  frame_->PostMessage(WM_COMMAND, ID_MODE_B);
  PumpApp(50);
  EXPECT_STREQ(bar.GetPaneText(1), "Mode B");

  // Fly-by help while a menu item is highlighted, the idle message once the menu closes.
  HMENU hPopup = GetSubMenu(GetMenu(frame_->m_hWnd), 0);
  frame_->SendMessage(WM_MENUSELECT, MAKEWPARAM(ID_MODE_A, MF_HILITE), (LPARAM)hPopup);
  EXPECT_STREQ(bar.GetPaneText(0), "Switch to mode A");
  // Flags of 0xFFFF with a null menu are how Windows reports that the menu has closed.
  frame_->SendMessage(WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
  EXPECT_STREQ(bar.GetPaneText(0), "Ready");

  // The bar lies along the bottom of the client area.
  CRect client, barRect;
  frame_->GetClientRect(&client);
  bar.GetWindowRect(&barRect);
  // Window rectangles are in screen coordinates; they are converted before being compared with the
  // client area.
  frame_->ScreenToClient(&barRect);
  EXPECT_EQ(barRect.bottom, client.bottom);
  EXPECT_GT(barRect.Height(), 0);
}

TEST_F(ToyFrameTest, ToolBarFromItsResourceFollowsIdleUpdatesAndGivesTips) {
  CToolBar& bar = frame_->m_toolBar;
  // The separator counts as an item: it sits at index 2, between the mode buttons and the rest.
  ASSERT_EQ(bar.GetCount(), 5);
  EXPECT_EQ(bar.CommandToIndex(ID_MODE_B), 1);
  EXPECT_EQ(bar.GetItemID(2), (UINT)ID_SEPARATOR);
  EXPECT_EQ(bar.GetItemID(4), (UINT)ID_TOY_LOCKED);
  PumpApp(50);
  // These messages take the button's command ID, not its index.
  EXPECT_TRUE(bar.SendMessage(TB_ISBUTTONCHECKED, ID_MODE_A));
  EXPECT_FALSE(bar.SendMessage(TB_ISBUTTONCHECKED, ID_MODE_B));
  EXPECT_TRUE(bar.SendMessage(TB_ISBUTTONENABLED, ID_TOY_REFRESH));
  EXPECT_FALSE(bar.SendMessage(TB_ISBUTTONENABLED, ID_TOY_LOCKED));
  frame_->PostMessage(WM_COMMAND, ID_MODE_B);
  PumpApp(50);
  EXPECT_FALSE(bar.SendMessage(TB_ISBUTTONCHECKED, ID_MODE_A));
  EXPECT_TRUE(bar.SendMessage(TB_ISBUTTONCHECKED, ID_MODE_B));

  // Along the top of the client area, above the status bar's strip at the bottom.
  CRect barRect;
  bar.GetWindowRect(&barRect);
  frame_->ScreenToClient(&barRect);
  EXPECT_EQ(barRect.top, 0);
  EXPECT_GT(barRect.Height(), 15);

  // Builds the request a tooltip would send. idFrom carries the command ID, from which the frame
  // finds the text and puts it into lpszText.
  NMTTDISPINFOA tip = {};
  tip.hdr.hwndFrom = bar.m_hWnd;
  tip.hdr.idFrom = ID_MODE_A;
  tip.hdr.code = TTN_GETDISPINFOA;
  frame_->SendMessage(WM_NOTIFY, 0, (LPARAM)&tip);
  EXPECT_STREQ(tip.lpszText, "Mode A");

  // Docked on the left it becomes a column; floating, it lives in a window of its own
  // titled with its text, still updated and still sending its commands to the frame.
  frame_->EnableDocking(CBRS_ALIGN_ANY);
  // Docking has to be allowed on both sides, by the frame and by the bar.
  bar.EnableDocking(CBRS_ALIGN_ANY);
  bar.SetWindowText("Toolbar");
  frame_->DockControlBar(&bar, AFX_IDW_DOCKBAR_LEFT);
  bar.GetWindowRect(&barRect);
  frame_->ScreenToClient(&barRect);
  EXPECT_EQ(barRect.left, 0);
  EXPECT_GT(barRect.Height(), barRect.Width());
  frame_->FloatControlBar(&bar, CPoint(300, 300));
  ASSERT_TRUE(bar.IsFloating());
  HWND hFloat = ::GetParent(bar.m_hWnd);
  EXPECT_EQ(testkit::WindowText(hFloat), "Toolbar");
  // The floating window is owned by the frame, not a child of it, so it is found through GW_OWNER
  // while the bar's parent is the floating window.
  EXPECT_EQ(::GetWindow(hFloat, GW_OWNER), frame_->m_hWnd);
  // Starts in mode B so that the command for A makes a visible difference. The mode is set back to
  // 1 afterwards to see whether idle updates reach a floating bar.
  frame_->m_nMode = 1;
  ::SendMessageA(hFloat, WM_COMMAND, ID_MODE_A, (LPARAM)bar.m_hWnd);  // a click on button A
  EXPECT_EQ(frame_->m_nMode, 0);
  frame_->m_nMode = 1;
  PumpApp(50);
  EXPECT_TRUE(bar.SendMessage(TB_ISBUTTONCHECKED, ID_MODE_B));
  ::SendMessageA(hFloat, WM_NCLBUTTONDBLCLK, HTCAPTION, 0);  // docks it again
  EXPECT_FALSE(bar.IsFloating());
  EXPECT_EQ(::GetParent(bar.m_hWnd), frame_->m_hWnd);
  // The window existed only for this bar and must go when the bar docks.
  EXPECT_FALSE(::IsWindow(hFloat));
  // Puts the bar back on top, where the other tests expect it.
  frame_->DockControlBar(&bar, AFX_IDW_DOCKBAR_TOP);
  bar.GetWindowRect(&barRect);
  frame_->ScreenToClient(&barRect);
  EXPECT_EQ(barRect.top, 0);
  EXPECT_GT(barRect.Width(), barRect.Height());

  // A bar of its own, so that the refused loads don't disturb the frame's toolbar. Both IDs must
  // be turned down with FALSE.
  CToolBar bad;
  ASSERT_TRUE(bad.Create(frame_));
  EXPECT_FALSE(bad.LoadToolBar(IDR_BADTOOLBAR));
  EXPECT_FALSE(bad.LoadToolBar(999));
  bad.DestroyWindow();
}

// Presses the bar at a client point and lets go at a screen point, as the mouse does.
void DragBar(CControlBar& bar, CPoint from, CPoint toScreen) {
  // Mouse messages carry client coordinates, so the target is converted before the press, while
  // the bar is still in its starting place. Targets left of or above the bar become negative and
  // travel as signed 16-bit halves of the lParam.
  CPoint to = toScreen;
  bar.ScreenToClient(&to);
  bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
  bar.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y));
  bar.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
}

TEST_F(ToyFrameTest, ToolBarDraggedByTheMouseDocksNearASideAndFloatsElsewhere) {
  CToolBar& bar = frame_->m_toolBar;
  bar.SetWindowText("Toolbar");
  frame_->EnableDocking(CBRS_ALIGN_ANY);
  CRect client;
  frame_->GetClientRect(&client);
  // From here on the client rectangle is in screen coordinates, like the targets in the table.
  frame_->ClientToScreen(&client);
  const CPoint center = client.CenterPoint();
  // Each case names the sides the bar may dock to, the drop point on the screen and the side
  // expected. An empty CPoint marks the click, whose target depends on where the bar is and is
  // worked out in the loop.
  struct Case {
    const char* name;
    DWORD dwBarDocking;
    CPoint to;
    DWORD dwSide;  // 0: floating
  } cases[] = {
      {"to the left side", CBRS_ALIGN_ANY, CPoint(client.left + 3, center.y), CBRS_ALIGN_LEFT},
      {"just outside the right side", CBRS_ALIGN_ANY, CPoint(client.right + 5, center.y), CBRS_ALIGN_RIGHT},
      {"to the bottom", CBRS_ALIGN_ANY, CPoint(center.x, client.bottom - 3), CBRS_ALIGN_BOTTOM},
      {"into the middle", CBRS_ALIGN_ANY, center, 0},
      {"to a side the bar may not dock to", CBRS_ALIGN_TOP, CPoint(client.left + 3, center.y), 0},
      {"far outside the frame", CBRS_ALIGN_ANY, CPoint(client.right + 200, client.top), 0},
      {"hardly moved: a click", CBRS_ALIGN_ANY, CPoint(), CBRS_ALIGN_TOP},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All sides are allowed again before docking, because the previous case may have left a
    // restriction. The case's own limit comes after the bar is back on top.
    bar.EnableDocking(CBRS_ALIGN_ANY);
    frame_->DockControlBar(&bar, AFX_IDW_DOCKBAR_TOP);
    bar.EnableDocking(c.dwBarDocking);
    CRect barRect;
    bar.GetClientRect(&barRect);
    CPoint grab(barRect.right - 4, barRect.Height() / 2);  // the free space after the buttons
    CPoint to = c.to;
    // The drop point is the grabbed point moved by one pixel, too little to count as a drag, so
    // the bar has to stay on top.
    if (to == CPoint()) {
      to = grab;
      bar.ClientToScreen(&to);
      to.x += 1;
    }
    DragBar(bar, grab, to);
    EXPECT_EQ(bar.IsFloating(), c.dwSide == 0);
    if (c.dwSide != 0) {
      // Only the alignment bits of the style are compared; they tell which side the bar is docked
      // to.
      EXPECT_EQ(bar.m_dwBarStyle & CBRS_ALIGN_ANY, c.dwSide);
      EXPECT_EQ(::GetParent(bar.m_hWnd), frame_->m_hWnd);
    } else if (bar.IsFloating()) {
      CRect floatRect;
      bar.m_pFloatWnd->GetWindowRect(&floatRect);
      // The grabbed point stays under the pointer. A bar grabbed at (300, 12) and dropped at (700,
      // 500) gets its floating window's corner at (400, 488).
      EXPECT_EQ(floatRect.TopLeft(), CPoint(to.x - grab.x, to.y - grab.y));
    }
  }
  // Pressing a button presses it and drags nothing.
  bar.EnableDocking(CBRS_ALIGN_ANY);
  frame_->DockControlBar(&bar, AFX_IDW_DOCKBAR_TOP);
  CRect buttonRect;
  bar.GetItemRect(0, &buttonRect);
  // The same target docked the bar on the left in the first case. Now the press starts on a
  // button, so the bar must remain on top.
  CPoint toLeft(client.left + 3, center.y);
  DragBar(bar, buttonRect.CenterPoint(), toLeft);
  EXPECT_FALSE(bar.IsFloating());
  EXPECT_EQ(bar.m_dwBarStyle & CBRS_ALIGN_ANY, (DWORD)CBRS_ALIGN_TOP);

  // A floating bar's window dragged by its caption docks where its caption is let go near a side.
  frame_->FloatControlBar(&bar, CPoint(center.x, center.y));
  ASSERT_TRUE(bar.IsFloating());
  HWND hFloat = ::GetParent(bar.m_hWnd);
  CRect floatRect, floatClient;
  ::GetWindowRect(hFloat, &floatRect);
  ::GetClientRect(hFloat, &floatClient);
  ::ClientToScreen(hFloat, reinterpret_cast<POINT*>(&floatClient));
  // Half the distance from the window's top edge to its client area, which is about the middle of
  // the caption.
  int nCaptionMid = (floatClient.top - floatRect.top) / 2;
  // Moves the window so that its caption's middle lies at the given point, then sends the message
  // with which Windows ends a move. Docking is decided on that message, not while the window is
  // moving.
  auto moveCaptionTo = [&](CPoint caption) {
    ::SetWindowPos(hFloat, nullptr, caption.x - floatRect.Width() / 2, caption.y - nCaptionMid, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ::SendMessageA(hFloat, WM_EXITSIZEMOVE, 0, 0);
  };
  // The bar must still float after this, since the next call uses the same window handle again.
  moveCaptionTo(center);
  EXPECT_TRUE(bar.IsFloating());
  moveCaptionTo(CPoint(center.x, client.bottom - 2));
  EXPECT_FALSE(bar.IsFloating());
  EXPECT_FALSE(::IsWindow(hFloat));
  EXPECT_EQ(bar.m_dwBarStyle & CBRS_ALIGN_ANY, (DWORD)CBRS_ALIGN_BOTTOM);
  frame_->DockControlBar(&bar, AFX_IDW_DOCKBAR_TOP);
}

TEST_F(ToyFrameTest, AcceleratorFiresItsCommandFromTheFrameAndFromAChild) {
  int nBefore = frame_->m_nRefresh;
  // Accelerators are translated in the message loop, so the key is posted; a sent message would go
  // straight to the window. The lParam holds a repeat count of 1 and the scan code 0x3F of F5.
  frame_->PostMessage(WM_KEYDOWN, VK_F5, 0x003F0001);
  PumpApp(50);
  EXPECT_EQ(frame_->m_nRefresh, nBefore + 1);
  // The same key sent to a child control: the loop has to look beyond the control to the
  // accelerator table of the frame around it.
  PostMessageA(frame_->m_radioA.m_hWnd, WM_KEYDOWN, VK_F5, 0x003F0001);
  PumpApp(50);
  EXPECT_EQ(frame_->m_nRefresh, nBefore + 2);
}

TEST_F(ToyFrameTest, DisabledCommandsAreIgnoredFromMenusAndKeys) {
  // Two ways to the same disabled command, one posted as if from the menu and one by key. Each
  // must ask the update handler before it runs OnLocked.
  frame_->PostMessage(WM_COMMAND, ID_TOY_LOCKED);
  frame_->PostMessage(WM_KEYDOWN, VK_F6, 0x00400001);
  PumpApp(50);
  EXPECT_EQ(frame_->m_nLocked, 0);
}

TEST_F(ToyFrameTest, CommandNoWindowHandlesReachesTheApplication) {
  int nBefore = TheApp().m_nAppCommands;
  // The frame has no map entry for this ID, so the command has to travel on to the application
  // object, which counts it.
  frame_->PostMessage(WM_COMMAND, ID_TOY_APPONLY);
  PumpApp(50);
  EXPECT_EQ(TheApp().m_nAppCommands, nBefore + 1);
}

TEST_F(ToyFrameTest, RecentFilesFillTheMenuAndAFileThatFailsToOpenLeavesTheList) {
  TheApp().LoadStdProfileSettings(4);
  TheApp().AddToRecentFileList("C:\\cards\\one.crd");
  TheApp().AddToRecentFileList("C:\\cards\\two&three.crd");
  // Differs from the first path only in case. It must not become a third entry, but moves to the
  // front and brings its new spelling along.
  TheApp().AddToRecentFileList("c:\\CARDS\\ONE.CRD");  // the same file, moved up
  OpenMenu();
  HMENU hPopup = GetSubMenu(GetMenu(frame_->m_hWnd), 0);
  char szText[MAX_PATH];
  GetMenuStringA(hPopup, ID_FILE_MRU_FILE1, szText, sizeof szText, MF_BYCOMMAND);
  EXPECT_STREQ(szText, "&1 c:\\CARDS\\ONE.CRD");
  GetMenuStringA(hPopup, ID_FILE_MRU_FILE1 + 1, szText, sizeof szText, MF_BYCOMMAND);
  // The ampersand in the file name is doubled, or the menu would take it as the mark of a shortcut
  // letter.
  EXPECT_STREQ(szText, "&2 C:\\cards\\two&&three.crd");
  EXPECT_EQ(GetMenuState(hPopup, ID_FILE_MRU_FILE1 + 2, MF_BYCOMMAND), (UINT)-1);
  // The items after the list were still updated: Exit stays enabled.
  EXPECT_FALSE(GetMenuState(hPopup, ID_APP_EXIT, MF_BYCOMMAND) & MF_GRAYED);

  // Chooses the second entry. The application notes the path and the opening fails, so the entry
  // must be gone from the list saved below, where File2 falls back to "none".
  frame_->PostMessage(WM_COMMAND, ID_FILE_MRU_FILE1 + 1);
  PumpApp(50);
  ASSERT_EQ(TheApp().m_opened.size(), 1u);
  EXPECT_EQ(TheApp().m_opened[0], "C:\\cards\\two&three.crd");
  TheApp().SaveStdProfileSettings();
  EXPECT_EQ(std::string(TheApp().GetProfileString("Recent File List", "File1")), "c:\\CARDS\\ONE.CRD");
  EXPECT_EQ(std::string(TheApp().GetProfileString("Recent File List", "File2", "none")), "none");
  // Leaves no list behind in the application, and the null key in the last line removes the whole
  // section from the profile.
  delete TheApp().m_pRecentFileList;
  TheApp().m_pRecentFileList = nullptr;
  TheApp().WriteProfileString("Recent File List", nullptr, nullptr);
}

// A guard for the test below: if the loop hasn't ended after 15 seconds, it quits with 99, and the
// test fails on the code instead of hanging.
VOID CALLBACK GiveUp(HWND, UINT, UINT_PTR, DWORD) { PostQuitMessage(99); }

TEST_F(ToyFrameTest, RunEndsWithTheMainWindowAndReturnsExitInstance) {
  // Exit closes the main window; its end posts the quit that ends Run.
  UINT_PTR guard = SetTimer(nullptr, 0, 15000, GiveUp);
  frame_->PostMessage(WM_COMMAND, ID_APP_EXIT);
  int nCode = TheApp().Run();
  KillTimer(nullptr, guard);
  EXPECT_EQ(nCode, 0);
  // Teardown relies on this too: it destroys the main window only if the pointer isn't null.
  EXPECT_EQ(TheApp().m_pMainWnd, nullptr);
}

TEST(Application, ProfileLivesInTheWindowsFolderNamedAfterTheProgram) {
  CToyApp& app = TheApp();
  EXPECT_STREQ(app.m_pszProfileName, "framework_wnd_test.INI");
  EXPECT_STREQ(app.m_pszAppName, "Toy");
  ASSERT_TRUE(app.WriteProfileInt("Settings", "DesignMode", 3));
  // Long enough that a read through a short fixed buffer would come back cut off.
  std::string longValue(700, 'x');
  ASSERT_TRUE(app.WriteProfileString("Settings", "Import", longValue.c_str()));
  EXPECT_EQ(app.GetProfileInt("Settings", "DesignMode", 0), 3u);
  EXPECT_EQ(app.GetProfileInt("Settings", "Missing", 17), 17u);
  EXPECT_EQ(std::string(app.GetProfileString("Settings", "Import")), longValue);
  EXPECT_EQ(std::string(app.GetProfileString("Settings", "Missing", "dflt")), "dflt");
  char szWindows[MAX_PATH];
  GetWindowsDirectoryA(szWindows, MAX_PATH);
  // Windows keeps a private profile given without a path in its own folder, and the name tested at
  // the top has none.
  EXPECT_TRUE(testkit::FileExists(testkit::JoinPath(szWindows, "framework_wnd_test.INI")));
  // A null key deletes the whole section, so the next run starts without these values.
  app.WriteProfileString("Settings", nullptr, nullptr);
}

TEST(Application, MessageBoxesCarryTheApplicationsNameAndTheStringTablesText) {
  TheApp();
  testkit::DialogWatcher watcher;
  EXPECT_EQ(AfxMessageBox(IDP_FW_PARSE_INT), IDOK);
  EXPECT_EQ(AfxMessageBox("Delete the page?", MB_YESNO), IDNO);
  auto seen = watcher.Seen();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].title, "Toy");
  EXPECT_EQ(seen[0].text, "Please enter an integer.");
  EXPECT_EQ(seen[1].text, "Delete the page?");
}

// A window whose handler of one message throws what the test hands it.
class CThrowingWnd : public CWnd {
 public:
  static const UINT kThrow = WM_APP + 7;
  // Throws from inside the window procedure, so the exception surfaces in the framework code that
  // called it. Its static type is CException*, whatever the object is; a catch for a derived
  // pointer type wouldn't match, so the kind must be found out at run time.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == kThrow) throw reinterpret_cast<CException*>(lParam);
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

TEST(Application, AnExceptionThatReachesTheWindowProcedureIsReportedUnlessTheThrowerDidSo) {
  CToyApp& app = TheApp();
  CThrowingWnd wnd;
  ASSERT_TRUE(wnd.CreateEx(0, AfxRegisterWndClass(0), "thrower", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
  // Same type as the archive case in the table, but marked as reported. Only the mark can explain
  // why no box appears.
  CArchiveException* reported = new CArchiveException(CArchiveException::generic);
  reported->m_bReported = TRUE;
  // Each exception is created here and thrown once. The test doesn't delete any of them, which
  // leaves that to whoever catches them.
  const struct {
    const char* name;
    CException* thrown;
    const char* box;  // nullptr: none
  } cases[] = {
      {"out of memory", new CMemoryException, "Out of memory."},
      {"file", new CFileException(CFileException::diskFull), "A file could not be read or written; the operation was not completed."},
      {"archive", new CArchiveException(CArchiveException::badSchema), "A file could not be read or written; the operation was not completed."},
      {"storage", new COleException(E_UNEXPECTED), "An unexpected error occurred; the operation was not completed."},
      {"user already told", new CUserException, nullptr},
      {"marked as reported", reported, nullptr},
  };
  app.m_bRecordBoxes = true;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    app.m_boxes.clear();
    // The send has to return normally with 0, which shows that the exception was stopped before it
    // left the window procedure.
    EXPECT_EQ(wnd.SendMessage(CThrowingWnd::kThrow, 0, reinterpret_cast<LPARAM>(c.thrown)), 0);
    if (c.box) {
      // Comparing the whole list also catches a second box for the same exception.
      EXPECT_EQ(app.m_boxes, std::vector<std::string>{c.box});
    } else {
      EXPECT_TRUE(app.m_boxes.empty());
    }
  }
  app.m_bRecordBoxes = false;
  app.m_boxes.clear();
  EXPECT_TRUE(::IsWindow(wnd.m_hWnd)) << "the window lives on";
  wnd.DestroyWindow();
}

std::string SiblingPath(const char* name) {
  char szPath[MAX_PATH];
  GetModuleFileNameA(nullptr, szPath, MAX_PATH);
  std::string path(szPath);
  // Keeps everything up to and including the last backslash. If there were none, rfind would give
  // npos, npos + 1 wraps to 0, and the bare name would be returned.
  return path.substr(0, path.rfind('\\') + 1) + name;
}

TEST(Application, StartUpThatRefusesEndsTheProgramWithExitInstancesCode) {
  // A refused start ends the whole program, so it is tried in a process of its own, which gets 20
  // seconds to finish.
  testkit::Process program;
  ASSERT_TRUE(program.Start(SiblingPath("fw_refusing_app.exe")));
  DWORD nCode = 0;
  ASSERT_TRUE(program.WaitForExit(20000, &nCode));
  EXPECT_EQ(nCode, 7u);
}

}  // namespace
