// The Frame Attribute dialog on the screen: its controls filled from the
// members and read back, the fill and line controls switched off for objects
// without an interior and for objects that are not lines, the "Others..."
// rows (a cancelled colour dialog puts the list back on its row; a chosen
// colour goes to the custom slot of its own table only), and the preview.
#include <gtest/gtest.h>

#include "dibfixture.h"
#include "geometry.h"
#include "graphprop.h"
#include "screenshot.h"
#include "testkit.h"

namespace {

constexpr DWORD kRed = 0xFF0000, kBlue = 0x0000FF, kWhite = 0xFFFFFF;

// The dialog with its colour dialog answered by the test.
class CTestGraphPropertyDlg : public CGraphPropertyDlg {
 public:
  BOOL bScripted = TRUE;
  BOOL bChoose = FALSE;
  COLORREF chosen = RGB(0, 0, 0);
  int asked = 0;

 protected:
  BOOL ChooseCustomColor(COLORREF* pColor) override {
    asked++;
    if (!bScripted) return CGraphPropertyDlg::ChooseCustomColor(pColor);
    if (bChoose) *pColor = chosen;
    return bChoose;
  }
};

// The dialog modeless and on the screen, for as long as the test needs it.
struct Shown {
  explicit Shown(CGraphPropertyDlg& dlg) : dlg(dlg) {
    EXPECT_TRUE(dlg.Create(IDD_GRAPH_PROPERTY));
    dlg.ShowWindow(SW_SHOW);
    dlg.UpdateWindow();
    Pump(100);
  }
  ~Shown() { dlg.DestroyWindow(); }
  HWND Item(UINT nID) const { return ::GetDlgItem(dlg.m_hWnd, (int)nID); }
  LRESULT Send(UINT nID, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) const {
    return ::SendMessageA(Item(nID), msg, wParam, lParam);
  }
  // The user picks a row of a list.
  void PickRow(UINT nID, int nRow, bool combo) const {
    Send(nID, combo ? CB_SETCURSEL : LB_SETCURSEL, nRow);
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(nID, combo ? CBN_SELCHANGE : LBN_SELCHANGE), (LPARAM)Item(nID));
    Pump(50);
  }
  CGraphPropertyDlg& dlg;
};

// The slots 16 of both colour tables, put back after each test.
class GraphProperty : public testing::Test {
 protected:
  void SetUp() override {
    savedStandard = StandardColors[kCustomColorSlot];
    savedFill = FillBackColors[kCustomColorSlot];
  }
  void TearDown() override {
    StandardColors[kCustomColorSlot] = savedStandard;
    FillBackColors[kCustomColorSlot] = savedFill;
  }
  COLORREF savedStandard = 0, savedFill = 0;
};

TEST_F(GraphProperty, ControlsShowTheMembersAndGiveThemBack) {
  CTestGraphPropertyDlg dlg;
  dlg.m_nPattern = 5;
  dlg.m_nForeColor = 9;
  dlg.m_nBackColor = 12;
  dlg.m_nLineColor = 1;
  dlg.m_nWidth = 8;
  dlg.m_nLineEnd = 2;
  dlg.m_bBallPoint = 1;
  Shown shown(dlg);
  CString caption;
  dlg.GetWindowText(caption);
  EXPECT_STREQ(caption, "Frame Attribute");
  const struct {
    UINT id;
    bool combo;
    int count, selected, height;
  } lists[] = {
      {IDC_GP_PATTERN, false, 39, 5, 30},   {IDC_GP_FORE_COLOR, true, 17, 9, 24},
      {IDC_GP_BACK_COLOR, true, 17, 12, 24}, {IDC_GP_LINE_COLOR, true, 17, 1, 24},
      {IDC_GP_LINE_WIDTH, true, 21, 8, -1},  {IDC_GP_LINE_ENDS, false, 4, 2, -1},
  };
  for (const auto& l : lists) {
    SCOPED_TRACE(l.id);
    EXPECT_EQ(shown.Send(l.id, l.combo ? CB_GETCOUNT : LB_GETCOUNT), l.count);
    EXPECT_EQ(shown.Send(l.id, l.combo ? CB_GETCURSEL : LB_GETCURSEL), l.selected);
    if (l.height > 0) {
      EXPECT_EQ(shown.Send(l.id, l.combo ? CB_GETITEMHEIGHT : LB_GETITEMHEIGHT, 0), l.height);
    }
    EXPECT_TRUE(::IsWindowEnabled(shown.Item(l.id)));
  }
  // The rows' data: colour and pattern indices, the line-end pictures in index order.
  EXPECT_EQ(shown.Send(IDC_GP_BACK_COLOR, CB_GETITEMDATA, 16), 16);
  EXPECT_EQ(shown.Send(IDC_GP_PATTERN, LB_GETITEMDATA, 38), 38);
  const UINT pictures[] = {141, 143, 142, 144};
  for (int i = 0; i < 4; i++) EXPECT_EQ(shown.Send(IDC_GP_LINE_ENDS, LB_GETITEMDATA, i), (LRESULT)pictures[i]);
  char text[16] = "";
  shown.Send(IDC_GP_LINE_WIDTH, CB_GETLBTEXT, 20, (LPARAM)text);
  EXPECT_STREQ(text, "5");
  shown.Send(IDC_GP_LINE_WIDTH, CB_GETLBTEXT, 1, (LPARAM)text);
  EXPECT_STREQ(text, "0.25");
  EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_GP_BALL_POINT), 1u);

  // What the user picks comes back in the members.
  shown.PickRow(IDC_GP_PATTERN, 7, false);
  shown.PickRow(IDC_GP_LINE_WIDTH, 20, true);
  shown.PickRow(IDC_GP_FORE_COLOR, 3, true);
  shown.Send(IDC_GP_LINE_ENDS, LB_SETCURSEL, 3);
  dlg.CheckDlgButton(IDC_GP_BALL_POINT, BST_UNCHECKED);
  ASSERT_TRUE(dlg.UpdateData(TRUE));
  EXPECT_EQ(dlg.m_nPattern, 7);
  EXPECT_EQ(dlg.m_nWidth, 20);
  EXPECT_EQ(dlg.m_nForeColor, 3);
  EXPECT_EQ(dlg.m_nBackColor, 12);
  EXPECT_EQ(dlg.m_nLineEnd, 3);
  EXPECT_EQ(dlg.m_bBallPoint, 0);
}

TEST_F(GraphProperty, ObjectsWithoutInteriorOrArrowsHaveTheirControlsOff) {
  const struct {
    BOOL noFill;
    int lineEnd;
  } cases[] = {{TRUE, -1}, {FALSE, -1}, {TRUE, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.noFill << " " << c.lineEnd);
    CTestGraphPropertyDlg dlg;
    dlg.m_bNoFill = c.noFill;
    dlg.m_nLineEnd = c.lineEnd;
    Shown shown(dlg);
    for (UINT id : {IDC_GP_FORE_COLOR, IDC_GP_BACK_COLOR, IDC_GP_PATTERN})
      EXPECT_EQ(::IsWindowEnabled(shown.Item(id)) != FALSE, !c.noFill) << id;
    for (UINT id : {IDC_GP_LINE_ENDS, IDC_GP_BALL_POINT})
      EXPECT_EQ(::IsWindowEnabled(shown.Item(id)) != FALSE, c.lineEnd >= 0) << id;
    EXPECT_TRUE(::IsWindowEnabled(shown.Item(IDC_GP_LINE_COLOR)));
    EXPECT_EQ(shown.Send(IDC_GP_LINE_ENDS, LB_GETCOUNT), c.lineEnd >= 0 ? 4 : 0);
  }
}

TEST_F(GraphProperty, OthersFillsTheCustomSlotOfItsOwnTable) {
  const struct {
    UINT id;
    int CGraphPropertyDlg::*member;
    COLORREF* table;
    COLORREF* other;
  } rows[] = {
      {IDC_GP_BACK_COLOR, &CGraphPropertyDlg::m_nBackColor, FillBackColors, StandardColors},
      {IDC_GP_FORE_COLOR, &CGraphPropertyDlg::m_nForeColor, StandardColors, FillBackColors},
      {IDC_GP_LINE_COLOR, &CGraphPropertyDlg::m_nLineColor, StandardColors, FillBackColors},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.id);
    StandardColors[kCustomColorSlot] = RGB(9, 9, 9);
    FillBackColors[kCustomColorSlot] = RGB(9, 9, 9);
    CTestGraphPropertyDlg dlg;
    dlg.*row.member = 4;
    Shown shown(dlg);
    // Cancelled: the list is back on the row it showed, nothing changes.
    shown.PickRow(row.id, kOthersColorItem, true);
    EXPECT_EQ(dlg.asked, 1);
    EXPECT_EQ(shown.Send(row.id, CB_GETCURSEL), 4);
    EXPECT_EQ(dlg.*row.member, 4);
    EXPECT_EQ(row.table[kCustomColorSlot], RGB(9, 9, 9));
    // Chosen: the colour in this list's table, the row kept.
    dlg.bChoose = TRUE;
    dlg.chosen = RGB(10, 200, 30);
    shown.PickRow(row.id, kOthersColorItem, true);
    EXPECT_EQ(shown.Send(row.id, CB_GETCURSEL), kOthersColorItem);
    EXPECT_EQ(dlg.*row.member, kOthersColorItem);
    EXPECT_EQ(row.table[kCustomColorSlot], RGB(10, 200, 30));
    EXPECT_EQ(row.other[kCustomColorSlot], RGB(9, 9, 9));
  }
}

TEST_F(GraphProperty, TheColourDialogCancelledLeavesTheRow) {
  CTestGraphPropertyDlg dlg;
  dlg.bScripted = FALSE;
  dlg.m_nLineColor = 2;
  Shown shown(dlg);
  testkit::DialogWatcher watcher([](const testkit::SeenDialog&) { return IDCANCEL; });
  shown.PickRow(IDC_GP_LINE_COLOR, kOthersColorItem, true);
  ASSERT_TRUE(watcher.WaitForCount(1, 20000));
  EXPECT_EQ(shown.Send(IDC_GP_LINE_COLOR, CB_GETCURSEL), 2);
  EXPECT_EQ(dlg.m_nLineColor, 2);
}

TEST_F(GraphProperty, ThePreviewShowsFillAndBorder) {
  struct Case {
    const char* name;
    int pattern, width, lineColor;
    BOOL noFill;
  };
  const Case cases[] = {
      {"no fill pattern, no border", 0, 0, 9, FALSE},
      {"no fill pattern, a wide red border", 0, 5, 9, FALSE},
      {"a line", -1, 3, 12, TRUE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CTestGraphPropertyDlg dlg;
    dlg.m_nPattern = c.pattern;
    dlg.m_nWidth = c.width;
    dlg.m_nLineColor = c.lineColor;
    dlg.m_nForeColor = 0;
    dlg.m_nBackColor = 15;
    dlg.m_bNoFill = c.noFill;
    Shown shown(dlg);
    ::SetWindowPos(dlg.m_hWnd, HWND_TOP, 10, 10, 0, 0, SWP_NOSIZE);
    ::RedrawWindow(dlg.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    Pump(100);
    shot::Shot s = shot::Capture(shown.Item(IDC_GP_PREVIEW));
    ASSERT_GT(s.cx, 20);
    int cx = s.cx, cy = s.cy;
    if (c.noFill) {
      EXPECT_EQ(s.At(cx / 2, cy / 2), kBlue);  // the line across the middle
      EXPECT_EQ(s.At(cx / 2, 4), kWhite);
      continue;
    }
    // "Null" in the middle of white.
    int dark = 0;
    for (int y = cy / 2 - 4; y <= cy / 2 + 4; y++)
      for (int x = cx / 2 - 12; x <= cx / 2 + 12; x++) dark += s.At(x, y) != kWhite;
    EXPECT_GT(dark, 0);
    EXPECT_EQ(s.At(cx / 4, cy / 4), kWhite);
    EXPECT_EQ(s.At(1, cy / 2), c.width > 0 ? kRed : kWhite) << std::hex << s.At(1, cy / 2);
  }
}

}  // namespace
