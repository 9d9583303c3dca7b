// The Text and Caption dialogs on real windows: the size field's limit, the
// weight check box, the colour combos' custom colour, the reduced layout, the
// caption effects turning custom and back, the enable rules, the preview's
// pixels, and both dialogs run modally behind the objects' open command.
#include <gtest/gtest.h>

#include <string>

#include "caldlgs.h"
#include "caldlgs_res.h"
#include "captiondlg.h"
#include "dibfixture.h"
#include "dlgres.h"
#include "geometry.h"
#include "objectdlgs.h"
#include "shapes.h"
#include "testkit.h"
#include "textdlg.h"

namespace {

// The list is built on the first call and then shared: each dialog in these tests is given its
// address, and as a static it outlives them.
CFontList& Fonts() {
  static CFontList list;
  return list;
}

// The point size is stored negated, which Windows reads as character height, so 12 becomes an
// lfHeight of -12. The tests compare lfHeight with negative sizes for this reason. A face name too
// long for LF_FACESIZE is cut and still ends in a null.
LOGFONTA Font(const char* face, int points) {
  LOGFONTA lf = {};
  lf.lfHeight = -points;
  lf.lfWeight = FW_NORMAL;
  lstrcpynA(lf.lfFaceName, face, LF_FACESIZE);
  return lf;
}

// A dialog created modeless and shown, for the test to drive.
template <class Dialog>
struct Shown {
  // The dialog belongs to the caller and is only referred to here. Declare it before the Shown, so
  // that its window is destroyed while the dialog object still exists.
  Dialog& dlg;
  // Members that the dialog should start from must be set before this runs, because Create sends
  // WM_INITDIALOG before it returns. EXPECT is used since a fatal ASSERT needs a plain return,
  // which a constructor does not allow.
  Shown(Dialog& d, UINT id) : dlg(d) {
    EXPECT_TRUE(dlg.Create(id));
    dlg.ShowWindow(SW_SHOW);
    dlg.UpdateWindow();
    Pump(50);
  }
  // Only the window goes; the dialog object remains, so a test can close the Shown's block and
  // still read the dialog's members.
  ~Shown() { dlg.DestroyWindow(); }
  HWND Item(int id) const { return ::GetDlgItem(dlg.m_hWnd, id); }
  // What a control tells its dialog when the user changes it.
  void Notify(int id, int code) {
    ::SendMessageA(dlg.m_hWnd, WM_COMMAND, MAKEWPARAM(id, code), (LPARAM)Item(id));
  }
  // BM_CLICK is sent, not posted, so the dialog's handler has finished when this returns. If the
  // button opens a modal dialog, the call lasts until that dialog closes, and something else has
  // to answer it.
  void Click(int id) { ::SendMessageA(Item(id), BM_CLICK, 0, 0); }
  // Pass list as true for a list box and false for a combo box; the two use different messages and
  // notification codes.
  void SelectRow(int id, int row, bool list) {
    ::SendMessageA(Item(id), list ? LB_SETCURSEL : CB_SETCURSEL, row, 0);
    // Setting the selection by message raises no notification, so without this line the row would
    // change and the dialog would not hear of it.
    Notify(id, list ? LBN_SELCHANGE : CBN_SELCHANGE);
  }
  // Reads at most 255 characters. For a combo box this is the text shown in its field.
  std::string Text(int id) const {
    char text[256] = "";
    ::GetWindowTextA(Item(id), text, sizeof text);
    return text;
  }
  // Gives the zero-based row, or -1 when nothing is selected, as LB_ERR and CB_ERR are both -1.
  int Selection(int id, bool list) const {
    return (int)::SendMessageA(Item(id), list ? LB_GETCURSEL : CB_GETCURSEL, 0, 0);
  }
};

TEST(TextDialog, SizeFieldStopsAt1638) {
  CTextDlg dlg(nullptr, TRUE, &Fonts());
  dlg.m_logFont = Font("Liberation Sans", 12);
  Shown<CTextDlg> shown(dlg, IDD_TEXT);
  EXPECT_EQ(shown.Text(IDC_FONT_SIZE), "12");
  struct Case {
    const char* typed;
    const char* shown;
    int height;
  };
  // 1638 is the largest size kept and 1639 the first one cut back. The 72 after the limited 2000
  // shows that an ordinary size is accepted again afterwards. Field text and lfHeight have to
  // agree in each case.
  const Case cases[] = {{"2000", "1638", -1638}, {"72", "72", -72}, {"1638", "1638", -1638}, {"1639", "1638", -1638}};
  for (const Case& c : cases) {
    ::SetWindowTextA(shown.Item(IDC_FONT_SIZE), c.typed);
    // The notification is sent explicitly, as the dialog's reaction to an edited size is what the
    // two checks below look at.
    shown.Notify(IDC_FONT_SIZE, CBN_EDITCHANGE);
    EXPECT_EQ(shown.Text(IDC_FONT_SIZE), c.shown) << c.typed;
    EXPECT_EQ(dlg.m_logFont.lfHeight, c.height) << c.typed;
  }
  // Choosing a listed size takes its number.
  int row = (int)::SendMessageA(shown.Item(IDC_FONT_SIZE), CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)"24");
  // CB_FINDSTRINGEXACT gives -1 when there is no such row, and selecting row -1 would clear the
  // combo instead of choosing a size, so the test stops here.
  ASSERT_GE(row, 0);
  shown.SelectRow(IDC_FONT_SIZE, row, false);
  EXPECT_EQ(dlg.m_logFont.lfHeight, -24);
}

// The check box is only a view of the weight: 600 shows as bold and 500 does not. Clicking it
// writes a whole new weight, so 600 goes to 400 and then to 700; the 600 it began with is not
// restored.
TEST(TextDialog, BoldFollowsTheWeightAndSetsItWhole) {
  CTextDlg dlg(nullptr, TRUE, &Fonts());
  dlg.m_logFont = Font("Liberation Serif", 20);
  dlg.m_logFont.lfWeight = 600;
  dlg.m_logFont.lfItalic = 1;
  Shown<CTextDlg> shown(dlg, IDD_TEXT);
  EXPECT_EQ(::IsDlgButtonChecked(dlg.m_hWnd, IDC_BOLD), (UINT)BST_CHECKED);
  EXPECT_EQ(::IsDlgButtonChecked(dlg.m_hWnd, IDC_ITALIC), (UINT)BST_CHECKED);
  EXPECT_EQ(::IsDlgButtonChecked(dlg.m_hWnd, IDC_UNDERLINE), (UINT)BST_UNCHECKED);
  shown.Click(IDC_BOLD);
  EXPECT_EQ(dlg.m_logFont.lfWeight, 400);
  shown.Click(IDC_BOLD);
  EXPECT_EQ(dlg.m_logFont.lfWeight, 700);
  // Italic began at 1, so this click clears it, while underline and strikeout began at 0 and are
  // set by theirs.
  shown.Click(IDC_ITALIC);
  shown.Click(IDC_UNDERLINE);
  shown.Click(IDC_STRIKEOUT);
  EXPECT_EQ(dlg.m_logFont.lfItalic, 0);
  EXPECT_EQ(dlg.m_logFont.lfUnderline, 1);
  EXPECT_EQ(dlg.m_logFont.lfStrikeOut, 1);
  // A weight of 500 is not bold.
  CTextDlg plain(nullptr, TRUE, &Fonts());
  plain.m_logFont = Font("Liberation Serif", 20);
  plain.m_logFont.lfWeight = 500;
  Shown<CTextDlg> other(plain, IDD_TEXT);
  EXPECT_EQ(::IsDlgButtonChecked(plain.m_hWnd, IDC_BOLD), (UINT)BST_UNCHECKED);
}

TEST(TextDialog, CustomColourSurvivesOkAndNoChoiceIsNoIndex) {
  // StandardColors is shared by the dialogs, not owned by one of them, so this colour stays in
  // place for whatever runs later in the same process.
  StandardColors[kCustomColorSlot] = RGB(1, 2, 3);
  struct Case {
    int index;
    int rows;
    int back;
  };
  // Each case gives the index put in, the rows expected in the combo and the index read back.
  // Index 16 brings a seventeenth row for the custom colour; 5 needs only the sixteen standard
  // ones. Both -1 and the out-of-range 40 select no row, and both come back as -1.
  const Case cases[] = {{16, 17, 16}, {5, 16, 5}, {-1, 16, -1}, {40, 16, -1}};
  for (const Case& c : cases) {
    CTextDlg dlg(nullptr, TRUE, &Fonts());
    dlg.m_logFont = Font("Liberation Sans", 12);
    dlg.m_nColorIndex = c.index;
    Shown<CTextDlg> shown(dlg, IDD_TEXT);
    EXPECT_EQ(::SendMessageA(shown.Item(IDC_TEXT_COLOR), CB_GETCOUNT, 0, 0), c.rows) << c.index;
    // UpdateData(TRUE) reads the controls back into the members, so the next check sees what the
    // combo holds and not simply the value assigned above.
    ASSERT_TRUE(dlg.UpdateData(TRUE));
    EXPECT_EQ(dlg.m_nColorIndex, c.back) << c.index;
  }
}

// Runs the four pairings of full or reduced layout with design mode on or off. The layout decides
// whether the alignment controls show, and design mode alone decides the attribute button.
TEST(TextDialog, LayoutsAndTheAttributeButton) {
  for (BOOL full : {TRUE, FALSE}) {
    for (BOOL design : {FALSE, TRUE}) {
      CTextDlg dlg(nullptr, full, &Fonts());
      dlg.m_logFont = Font("No Such Face", 12);
      dlg.m_nHAlign = 1;
      dlg.m_nVAlign = 2;
      dlg.m_strText = "Hello";
      dlg.m_bDesignMode = design;
      Shown<CTextDlg> shown(dlg, IDD_TEXT);
      // IsWindowVisible promises only a nonzero value for true, so both sides are reduced to bool
      // before they are compared.
      EXPECT_EQ(::IsWindowVisible(shown.Item(IDC_ALIGN_CENTER)) != 0, full != 0);
      EXPECT_EQ(::IsWindowVisible(shown.Item(IDC_GROUP_VERTICAL)) != 0, full != 0);
      EXPECT_EQ(::IsWindowVisible(shown.Item(IDC_CAL_ATTRIBUTE)) != 0, design != 0);
      EXPECT_EQ(::IsWindowEnabled(shown.Item(IDC_CAL_ATTRIBUTE)) != 0, design != 0);
      // A face missing from the list stays as typed, with no sizes.
      EXPECT_EQ(shown.Text(IDC_FONT_FACE), "No Such Face");
      EXPECT_EQ(::SendMessageA(shown.Item(IDC_FONT_SIZE), CB_GETCOUNT, 0, 0), 0);
      // In the reduced layout the alignment controls are hidden, yet the alignments 1 and 2 must
      // still survive the trip through the dialog.
      ASSERT_TRUE(dlg.UpdateData(TRUE));
      EXPECT_EQ(dlg.m_nHAlign, 1);
      EXPECT_EQ(dlg.m_nVAlign, 2);
      EXPECT_STREQ(dlg.m_strText, "Hello");
    }
  }
}

// Waits until the date attribute dialog shows its date part: the watcher may
// see the dialog before it has taken its values.
void SettleRadios(HWND dialog) {
  // Tries 100 times with 20 ms between, about two seconds in all. When that runs out it returns
  // without a word, and the caller's own checks on the radio buttons then fail.
  for (int i = 0; i < 100; i++) {
    // The scan relies on the date part buttons having consecutive ids from IDC_DA_NONE to
    // IDC_DA_NEWBODY.
    for (int id = IDC_DA_NONE; id <= IDC_DA_NEWBODY; id++)
      if (IsDlgButtonChecked(dialog, id)) return;
    Sleep(20);
  }
}

TEST(TextDialog, TheAttributeButtonEditsTheDatePartAndTheFlags) {
  CTextDlg dlg(nullptr, TRUE, &Fonts());
  dlg.m_logFont = Font("Liberation Sans", 12);
  dlg.m_bDesignMode = TRUE;
  dlg.m_nKind = 9;
  dlg.m_nCalFlags = 0x1002 | 0x0040;  // a bit no switch shows is dropped
  dlg.m_wYear = 2026;
  dlg.m_wMonth = 7;
  // The watcher's callback writes these by reference, so they are declared before the watcher and
  // outlive it.
  bool newBody = false, planner = false, week = false;
  testkit::DialogWatcher watcher([&](const testkit::SeenDialog& seen) {
    if (seen.title != "Date Attribute") return 0;
    SettleRadios(seen.hwnd);
    newBody = IsDlgButtonChecked(seen.hwnd, IDC_DA_NEWBODY) != 0;
    planner = IsDlgButtonChecked(seen.hwnd, IDC_DA_PLANNER) != 0;
    week = IsDlgButtonChecked(seen.hwnd, IDC_DA_WEEK_ROW) != 0;
    SendMessageA(GetDlgItem(seen.hwnd, IDC_DA_DATE), BM_CLICK, 0, 0);
    SendMessageA(GetDlgItem(seen.hwnd, IDC_DA_PLANNER), BM_CLICK, 0, 0);
    SendMessageA(GetDlgItem(seen.hwnd, IDC_DA_HIDE_WEEK), BM_CLICK, 0, 0);
    return IDOK;
  });
  {
    // The inner block destroys the dialog's window before the checks below, which read the members
    // of the dialog object.
    Shown<CTextDlg> shown(dlg, IDD_TEXT);
    shown.Click(IDC_CAL_ATTRIBUTE);
  }
  // Stops the test if no dialog was seen; otherwise the three flags would merely hold their
  // initial false.
  ASSERT_TRUE(watcher.WaitForCount(1, 10000));
  EXPECT_TRUE(newBody);
  EXPECT_TRUE(planner);
  EXPECT_TRUE(week);
  EXPECT_EQ(dlg.m_nKind, 5);
  // The flags start as 0x1042. Unchecking the planner switch takes away 0x1000, the hide-week
  // switch adds 0x0200, the untouched week row keeps 0x0002, and 0x0040 is lost because no switch
  // carries it: 0x0202 is left.
  EXPECT_EQ(dlg.m_nCalFlags, 0x0202);
  EXPECT_EQ(dlg.m_wYear, 2026);
  EXPECT_EQ(dlg.m_wMonth, 7);
}

// ---- the calendar dialogs

TEST(CalendarDialogs, YearMonthStartsOnTodayAndKeepsAYearOutOfRange) {
  SYSTEMTIME today;
  GetLocalTime(&today);
  CYearMonthDlg dlg;
  Shown<CYearMonthDlg> shown(dlg, IDD_YEAR_MONTH);
  EXPECT_EQ(shown.Text(IDC_YM_YEAR), std::to_string(today.wYear));
  // SYSTEMTIME counts months from 1 and the list counts rows from 0, so July, month 7, is row 6.
  EXPECT_EQ(shown.Selection(IDC_YM_MONTHS, true), today.wMonth - 1);
  EXPECT_TRUE(::IsWindowEnabled(shown.Item(IDC_YM_MONTHS)));
  ::SendMessageA(dlg.m_hWnd, WM_VSCROLL, SB_LINEUP, (LPARAM)shown.Item(IDC_YM_SPIN));
  EXPECT_EQ(shown.Text(IDC_YM_YEAR), std::to_string(today.wYear + 1));
  ::SendMessageA(dlg.m_hWnd, WM_VSCROLL, SB_LINEDOWN, (LPARAM)shown.Item(IDC_YM_SPIN));
  ::SendMessageA(dlg.m_hWnd, WM_VSCROLL, SB_LINEDOWN, (LPARAM)shown.Item(IDC_YM_SPIN));
  // One step up and two down end a year below the start: 2026 goes to 2027, 2026 and then 2025.
  EXPECT_EQ(shown.Text(IDC_YM_YEAR), std::to_string(today.wYear - 1));

  // The range message holds up OnOK until it is closed, so the watcher that answers it must exist
  // before the call.
  testkit::DialogWatcher watcher;
  ::SetWindowTextA(shown.Item(IDC_YM_YEAR), "0");
  // No month row can be -7, so finding it unchanged afterwards proves that the refused OK wrote no
  // result.
  dlg.m_nResultMonth = -7;
  dlg.OnOK();  // the range message, and the dialog stays
  ASSERT_TRUE(watcher.WaitForCount(1, 10000));
  EXPECT_EQ(dlg.m_nResultMonth, -7);
  ::SetWindowTextA(shown.Item(IDC_YM_YEAR), "1999");
  shown.SelectRow(IDC_YM_MONTHS, 11, true);
  dlg.OnOK();
  EXPECT_EQ(dlg.m_nYear, 1999);
  // The result month is zero-based like the list: row 11, December, comes back as 11.
  EXPECT_EQ(dlg.m_nResultMonth, 11);

  // Given values, and the yearly flag that fixes the month.
  CYearMonthDlg yearly;
  yearly.m_nInitYear = 2030;
  // This is zero-based too, so 4 selects the fifth row, May.
  yearly.m_nInitMonth = 4;
  yearly.m_bYearly = TRUE;
  Shown<CYearMonthDlg> second(yearly, IDD_YEAR_MONTH);
  EXPECT_EQ(second.Text(IDC_YM_YEAR), "2030");
  EXPECT_EQ(second.Selection(IDC_YM_MONTHS, true), 4);
  EXPECT_FALSE(::IsWindowEnabled(second.Item(IDC_YM_MONTHS)));
}

// Text and look are typed for day 5, the selection moves to day 12 by a click in the preview, and
// both days are then read from arrays indexed by day number. Leaving a day stores it; the day
// still on show has to be stored by a call.
TEST(CalendarDialogs, PlannerKeepsEachDaysTextAndLook) {
  CPlannerDlg dlg(nullptr, &Fonts());
  dlg.m_wYear = 2026;
  dlg.m_wMonth = 2;  // begins on a Sunday, 28 days
  dlg.m_wFlags = 0x0003;
  dlg.m_calendarFont = Font("Liberation Sans", 10);
  dlg.m_dayFont = Font("Liberation Sans", 9);
  dlg.m_nDay = 5;
  Shown<CPlannerDlg> shown(dlg, IDD_PLANNER);
  ::InvalidateRect(shown.Item(IDC_PL_PREVIEW), nullptr, TRUE);
  ::UpdateWindow(shown.Item(IDC_PL_PREVIEW));
  ::SetWindowTextA(shown.Item(IDC_PL_TEXT), "Dentist");
  shown.Click(IDC_PL_RIGHT);
  shown.Click(IDC_PL_BOLD);

  // A click beside the month chooses nothing.
  RECT place;
  ::GetWindowRect(shown.Item(IDC_PL_PREVIEW), &place);
  ::MapWindowPoints(nullptr, dlg.m_hWnd, (POINT*)&place, 2);
  ::SendMessageA(dlg.m_hWnd, WM_LBUTTONDOWN, 0, MAKELPARAM(place.right + 20, (place.top + place.bottom) / 2));
  EXPECT_EQ(dlg.m_nDay, 5);
  // Day 12: the fifth column of the second week, below the weekday row.
  const int rows = 6, height = place.bottom - place.top, width = place.right - place.left;
  // The preview is divided into six rows, the weekday names taking the first, and the pixels left
  // over lie above them. With a height of 100, spare is 4 and rowHeight 16, so the second week
  // covers 36 to 51 and the click lands at 44.
  const int spare = height % rows, rowHeight = height / rows, column = width / 7;
  ::SendMessageA(dlg.m_hWnd, WM_LBUTTONDOWN, 0,
                 MAKELPARAM(place.left + 4 * column + column / 2, place.top + spare + 2 * rowHeight + rowHeight / 2));
  // The month begins on a Sunday, so day 12 is 11 days after the first cell: 11 / 7 gives week 1
  // and 11 % 7 gives column 4, both counted from 0.
  EXPECT_EQ(dlg.m_nDay, 12);
  EXPECT_EQ(shown.Text(IDC_PL_DAY), "12");
  // A day without a look of its own keeps the one shown.
  EXPECT_TRUE(::IsDlgButtonChecked(dlg.m_hWnd, IDC_PL_RIGHT));
  ::SetWindowTextA(shown.Item(IDC_PL_TEXT), "Party");
  // Day 5 was stored when the click left it, but "Party" is so far only in the edit field. Without
  // this call the array would have no text for day 12.
  dlg.StoreCurrentDay();
  ASSERT_NE(dlg.m_pDayTexts, nullptr);
  ASSERT_NE(dlg.m_pDayAttrs, nullptr);
  EXPECT_STREQ(dlg.m_pDayTexts->GetAt(5), "Dentist");
  EXPECT_STREQ(dlg.m_pDayTexts->GetAt(12), "Party");
  for (int day : {5, 12}) {
    ASSERT_NE(dlg.m_pDayAttrs[day], nullptr) << day;
    EXPECT_EQ(dlg.m_pDayAttrs[day]->nHAlign, 2) << day;
    EXPECT_EQ(dlg.m_pDayAttrs[day]->lf.lfWeight, FW_BOLD) << day;
  }
  EXPECT_EQ(dlg.m_pDayAttrs[6], nullptr);  // an untouched day has no record
  // Back to day 5: its text comes back; Clear All empties the texts, not the looks.
  dlg.SelectDay(5);
  EXPECT_EQ(shown.Text(IDC_PL_TEXT), "Dentist");
  shown.Click(IDC_PL_CLEAR_ALL);
  EXPECT_EQ(shown.Text(IDC_PL_TEXT), "");
  EXPECT_STREQ(dlg.m_pDayTexts->GetAt(12), "");
  EXPECT_NE(dlg.m_pDayAttrs[12], nullptr);
  // The dialog leaves its arrays to the caller, so they are handed to an object that releases
  // them. It is declared last and is therefore destroyed first; nothing may use the arrays after
  // that.
  CDrawText owner;  // frees the arrays as a text would
  owner.m_pDayTexts = dlg.m_pDayTexts;
  owner.m_pDayAttrs = dlg.m_pDayAttrs;
}

TEST(CalendarDialogs, CalendarAttributeFromThePlannerAndItsLiveSwitches) {
  CCalendarAttrDlg dlg(nullptr, &Fonts());
  dlg.m_logFont = Font("Liberation Sans", 10);
  dlg.m_wYear = 2026;
  dlg.m_wMonth = 5;
  dlg.m_wFlags = 0x0008;
  dlg.m_nGridStyle = 0;
  dlg.m_bMonth = TRUE;
  dlg.m_bAutoScaling = TRUE;
  dlg.m_bFromPlanner = TRUE;
  Shown<CCalendarAttrDlg> shown(dlg, IDD_CALENDAR_ATTR);
  // Opened from the planner, the dialog disables auto scaling. The value must still come back as
  // TRUE, which is checked after UpdateData below.
  EXPECT_FALSE(::IsWindowEnabled(shown.Item(IDC_CA_AUTO_SCALING)));
  EXPECT_TRUE(::IsDlgButtonChecked(dlg.m_hWnd, IDC_CA_MONTH));
  shown.Click(IDC_CA_WEEK);
  // Week adds 0x0002 to the 0x0008 the dialog was given, making 0x000A. The preview takes the
  // change at once, before any UpdateData.
  EXPECT_EQ(dlg.m_preview.m_wFlags, 0x000A);
  shown.Click(IDC_CA_GRID_CROSS);
  EXPECT_EQ(dlg.m_preview.m_wGridStyle, 4);
  // The target has to be chosen before the colour, because it decides which of the colours the
  // colour combo changes.
  shown.SelectRow(IDC_CA_TARGET, 1, false);  // Sunday
  shown.SelectRow(IDC_CA_COLOR, 2, false);
  EXPECT_EQ(dlg.m_weekend.m_crSunday, StandardColors[2]);
  ASSERT_TRUE(dlg.UpdateData(TRUE));
  EXPECT_TRUE(dlg.m_bWeek);
  EXPECT_TRUE(dlg.m_bAutoScaling);
  EXPECT_EQ(dlg.m_nGridStyle, 4);
  EXPECT_EQ(dlg.m_wYear, 2026);
  EXPECT_EQ(dlg.m_wMonth, 5);
}

// ---- the Caption dialog

struct CaptionFixture {
  // A plain struct rather than a gtest fixture: each test makes its own and can still alter the
  // dialog's members before a Shown creates the window.
  CCaptionDlg dlg{nullptr, &Fonts()};
  CaptionFixture() { dlg.m_logFont = Font("Liberation Serif", 12); }
};

TEST(CaptionDialog, EmptyTextBecomesTheSampleAndThePreviewShowsTheCaption) {
  CaptionFixture f;
  f.dlg.m_nFontColor = 9;  // red
  Shown<CCaptionDlg> shown(f.dlg, IDD_CAPTION);
  EXPECT_EQ(shown.Text(IDC_TEXT_EDIT), "ABC");
  EXPECT_FALSE(::IsWindowVisible(shown.Item(IDC_CAL_ATTRIBUTE)));
  EXPECT_EQ(shown.Selection(IDC_EFFECT_LIST, true), 0);
  // The eighteen effects are rows 0 to 17; the last one, 17, is the custom effect that later tests
  // expect after a changed setting.
  EXPECT_EQ(::SendMessageA(shown.Item(IDC_EFFECT_LIST), LB_GETCOUNT, 0, 0), 18);
  EXPECT_EQ(::SendMessageA(shown.Item(IDC_SHAPE_LIST), LB_GETCOUNT, 0, 0), 21);
  ::InvalidateRect(shown.Item(IDC_PREVIEW), nullptr, TRUE);
  ::UpdateWindow(shown.Item(IDC_PREVIEW));
  Pump(50);
  shot::Shot s = shot::Capture(shown.Item(IDC_PREVIEW));
  int red = 0;
  // Captured pixels hold red in the high byte, the reverse of a COLORREF. Only pure red counts, so
  // blended edge pixels are left out.
  for (DWORD p : s.pixels) red += p == 0xFF0000;
  // A low bound is used instead of an exact count, since the number of red pixels depends on how
  // the font is drawn.
  EXPECT_GT(red, 200);
  // The preview shows the sample whatever the caption's text.
  ::SetWindowTextA(shown.Item(IDC_TEXT_EDIT), "A much longer caption text");
  ::InvalidateRect(shown.Item(IDC_PREVIEW), nullptr, TRUE);
  ::UpdateWindow(shown.Item(IDC_PREVIEW));
  Pump(50);
  // The repaint was forced just before, so equal captures mean the sample was drawn again and not
  // that an old picture was still on the window.
  EXPECT_EQ(shot::Capture(shown.Item(IDC_PREVIEW)), s);
}

TEST(CaptionDialog, TheAttributeButtonSetsTheDatePartYearAndMonth) {
  CaptionFixture f;
  f.dlg.m_bDesignMode = TRUE;
  f.dlg.m_nDatePart = 1;
  f.dlg.m_wYear = 2026;
  f.dlg.m_wMonth = 12;
  bool year = false;
  testkit::DialogWatcher watcher([&](const testkit::SeenDialog& seen) {
    if (seen.title != "Date Attribute") return 0;
    SettleRadios(seen.hwnd);
    year = IsDlgButtonChecked(seen.hwnd, IDC_DA_YEAR) != 0;
    SendMessageA(GetDlgItem(seen.hwnd, IDC_DA_NEWYEAR), BM_CLICK, 0, 0);
    return IDOK;
  });
  {
    Shown<CCaptionDlg> shown(f.dlg, IDD_CAPTION);
    EXPECT_TRUE(::IsWindowEnabled(shown.Item(IDC_CAL_ATTRIBUTE)));
    shown.Click(IDC_CAL_ATTRIBUTE);
  }
  ASSERT_TRUE(watcher.WaitForCount(1, 10000));
  EXPECT_TRUE(year);
  // Date part 1 showed as the year button, and choosing the new-year button makes it 7. The year
  // and month were not touched and must return as they were.
  EXPECT_EQ(f.dlg.m_nDatePart, 7);
  EXPECT_EQ(f.dlg.m_wYear, 2026);
  EXPECT_EQ(f.dlg.m_wMonth, 12);
}

// Choosing a preset loads its settings into the members and controls. Changing one setting moves
// the selection to row 17 and keeps the rest of the preset as the starting point of the custom
// effect.
TEST(CaptionDialog, ChangingOneSettingOfAPresetMakesItCustom) {
  CaptionFixture f;
  f.dlg.m_strText = "Hi";
  Shown<CCaptionDlg> shown(f.dlg, IDD_CAPTION);
  shown.SelectRow(IDC_EFFECT_LIST, 3, true);  // "Shadow 2": shadow to the lower left
  EXPECT_EQ(f.dlg.m_nEffect, 3);
  EXPECT_EQ(f.dlg.m_nShadowKind, 1);
  EXPECT_EQ(shown.Selection(IDC_SHADOW_POSITION, false), 1);
  EXPECT_TRUE(f.dlg.m_bOutline);
  // Only the colour changes here; shadow kind 1, position 1 and the outline from "Shadow 2" must
  // all be carried over into the custom effect.
  shown.SelectRow(IDC_SHADOW_COLOR, 5, false);
  EXPECT_EQ(shown.Selection(IDC_EFFECT_LIST, true), 17);
  EXPECT_EQ(f.dlg.m_nEffect, 17);
  EXPECT_EQ(f.dlg.m_nShadowColor, 5);
  EXPECT_EQ(f.dlg.m_nShadowKind, 1);
  EXPECT_EQ(f.dlg.m_nShadowPosition, 1);
  EXPECT_TRUE(f.dlg.m_bOutline);
  EXPECT_EQ(::IsDlgButtonChecked(f.dlg.m_hWnd, IDC_SHADOW_SHADOW), (UINT)BST_CHECKED);

  // The custom settings come back after a visit to a preset.
  shown.Click(IDC_BLEND_RADIANT);
  EXPECT_EQ(f.dlg.m_nBlendKind, 3);
  // "Normal" overwrites the live members with its own values, so the custom settings have to be
  // kept apart from them. Returning to row 17 brings back blend 3, shadow colour 5, shadow kind 1
  // and the outline.
  shown.SelectRow(IDC_EFFECT_LIST, 0, true);  // "Normal"
  EXPECT_EQ(f.dlg.m_nBlendKind, 0);
  EXPECT_FALSE(f.dlg.m_bOutline);
  EXPECT_EQ(f.dlg.m_nShadowKind, 0);
  shown.SelectRow(IDC_EFFECT_LIST, 17, true);
  EXPECT_EQ(f.dlg.m_nBlendKind, 3);
  EXPECT_EQ(f.dlg.m_nShadowColor, 5);
  EXPECT_EQ(f.dlg.m_nShadowKind, 1);
  EXPECT_TRUE(f.dlg.m_bOutline);
  EXPECT_EQ(shown.Selection(IDC_SHADOW_COLOR, false), 5);
  EXPECT_EQ(::IsDlgButtonChecked(f.dlg.m_hWnd, IDC_BLEND_RADIANT), (UINT)BST_CHECKED);

  // A new shape is a custom effect too.
  shown.SelectRow(IDC_EFFECT_LIST, 1, true);
  shown.SelectRow(IDC_SHAPE_LIST, 6, true);
  EXPECT_EQ(f.dlg.m_nShape, 6);
  EXPECT_EQ(f.dlg.m_nEffect, 17);
}

// The starting effect uses no shadow, blend, outline or last colour, so all five combos begin
// disabled. Each switch then enables just what it needs.
TEST(CaptionDialog, EnableRules) {
  CaptionFixture f;
  Shown<CCaptionDlg> shown(f.dlg, IDD_CAPTION);
  EXPECT_FALSE(::IsWindowEnabled(shown.Item(IDC_SHADOW_COLOR)));
  EXPECT_FALSE(::IsWindowEnabled(shown.Item(IDC_SHADOW_POSITION)));
  EXPECT_FALSE(::IsWindowEnabled(shown.Item(IDC_BLEND_COLOR)));
  EXPECT_FALSE(::IsWindowEnabled(shown.Item(IDC_OUTLINE_COLOR)));
  EXPECT_FALSE(::IsWindowEnabled(shown.Item(IDC_LAST_COLOR)));
  shown.Click(IDC_SHADOW_BOLD);
  EXPECT_EQ(f.dlg.m_nShadowKind, 3);
  EXPECT_TRUE(::IsWindowEnabled(shown.Item(IDC_SHADOW_COLOR)));
  // The bold shadow, kind 3, takes a colour but no position; the block shadow clicked next needs
  // both.
  EXPECT_FALSE(::IsWindowEnabled(shown.Item(IDC_SHADOW_POSITION)));
  shown.Click(IDC_SHADOW_BLOCK);
  EXPECT_TRUE(::IsWindowEnabled(shown.Item(IDC_SHADOW_POSITION)));
  shown.Click(IDC_BLEND_DOWN);
  EXPECT_TRUE(::IsWindowEnabled(shown.Item(IDC_BLEND_COLOR)));
  shown.Click(IDC_OUTLINE);
  EXPECT_TRUE(::IsWindowEnabled(shown.Item(IDC_OUTLINE_COLOR)));
  shown.Click(IDC_LAST_COLOR_CHECK);
  EXPECT_TRUE(::IsWindowEnabled(shown.Item(IDC_LAST_COLOR)));
  EXPECT_EQ(f.dlg.m_nEffect, 17);
}

// ---- modal, behind the objects' open command

TEST(ObjectDialogs, TextAndCaptionRunModallyAndReturnTheirValues) {
  // The skinned OK and Cancel are owner-drawn: the watcher is told which to press.
  testkit::DialogWatcher watcher([](const testkit::SeenDialog&) { return IDOK; });
  TextDialogData text;
  text.strText = "Greetings";
  text.nHAlign = 2;
  text.nVAlign = 0;
  text.nColorIndex = 16;
  text.font = Font("Liberation Sans", 14);
  // 600 tells an untouched box from a rewritten one: it shows as bold, but a weight set again from
  // the checked box would come back as 700.
  text.font.lfWeight = 600;
  // The call is modal and returns only when the watcher has pressed OK. The data goes in and comes
  // back through the same object, so the checks below compare it with what was put in.
  ASSERT_TRUE(EditorObjectDialogs()->EditText(nullptr, text));
  EXPECT_STREQ(text.strText, "Greetings");
  EXPECT_EQ(text.nHAlign, 2);
  EXPECT_EQ(text.nVAlign, 0);
  EXPECT_EQ(text.nColorIndex, 16);
  EXPECT_EQ(text.font.lfWeight, 600);  // untouched check boxes change nothing

  CaptionDialogData caption;
  caption.strText = "Cheers";
  caption.font = Font("Liberation Serif", 12);
  caption.nEffect = 13;
  caption.nShape = 4;
  caption.nShadowPosition = 3;
  caption.nOutlineColor = 16;
  ASSERT_TRUE(EditorObjectDialogs()->EditCaption(nullptr, caption));
  EXPECT_STREQ(caption.strText, "Cheers");
  EXPECT_EQ(caption.nEffect, 13);
  EXPECT_EQ(caption.nShape, 4);
  EXPECT_EQ(caption.nShadowPosition, 3);
  EXPECT_EQ(caption.nOutlineColor, 16);
  std::vector<testkit::SeenDialog> seen = watcher.Seen();
  // The count is asserted first because the next lines index the vector. The order of the titles
  // also shows that each command opened its own dialog.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].title, "Text");
  EXPECT_EQ(seen[1].title, "Caption");

  // The same watcher stays in place with a new answer, so the last call ends with Cancel and has
  // to report failure.
  watcher.SetAnswer([](const testkit::SeenDialog&) { return IDCANCEL; });
  TextDialogData cancelled;
  cancelled.font = Font("Liberation Sans", 14);
  EXPECT_FALSE(EditorObjectDialogs()->EditText(nullptr, cancelled));
}

}  // namespace
