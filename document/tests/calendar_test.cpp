// Calendar pages: the month grid the generators lay out, the year/month
// change of a calendar document through a scripted Year/Month dialog (and
// its undo without one), the year and month texts, the day under a point
// (written out for the Python checker, which compares it with Python's own
// calendar) and the planner command's Cancel and OK.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "calendar.h"
#include "calmonth.h"
#include "drawimage.h"
#include "drawtitle.h"
#include "testkit.h"
#include "textfixture.h"
#include "undo.h"

namespace {

struct CalendarDialogs : CObjectDialogs {
  BOOL EditText(CWnd*, TextDialogData&) override { return FALSE; }
  BOOL EditCaption(CWnd*, CaptionDialogData&) override { return FALSE; }
  BOOL AskYearMonth(CWnd*, YearMonthDialogData& data) override {
    asked.push_back({data.nYear, data.nMonth});
    if (!answer.first) return FALSE;
    data.nYear = answer.second.first;
    data.nMonth = answer.second.second;
    return TRUE;
  }
  BOOL EditPlanner(CWnd*, PlannerDialogData& data) override { return onPlanner(data); }
  std::pair<bool, std::pair<int, int>> answer{false, {0, 0}};
  std::vector<std::pair<int, int>> asked;
  std::function<BOOL(PlannerDialogData&)> onPlanner = [](PlannerDialogData&) { return FALSE; };
};

struct CalendarTest : ::testing::Test {
  void SetUp() override {
    LoadUndoNames();
    g_nCurDocKind = kDocCalendar;
    g_nCurDocSubKind = 0;
    doc.m_nKind = kDocCalendar;
    page = new CDtpPage(777, 1069, CPoint(0, 0), FALSE);
    page->m_pDocument = &doc;
    doc.m_pages.AddTail(page);
    doc.m_undo.m_nMaxDepth = 10;
  }
  void TearDown() override {
    g_nCurDocKind = kDocNone;
    g_nCurDocSubKind = 0;
  }
  void Answer(int year, int month0) { dialogs.answer = {true, {year, month0}}; }

  template <class T>
  std::vector<T*> All(std::function<bool(T*)> keep = [](T*) { return true; }) {
    std::vector<T*> found;
    for (POSITION p = page->m_objects.GetHeadPosition(); p != nullptr;)
      if (T* obj = dynamic_cast<T*>(static_cast<CDtpObj*>(page->m_objects.GetNext(p))); obj != nullptr && keep(obj))
        found.push_back(obj);
    return found;
  }
  std::vector<CDrawText*> TextsOfKind(int kind) {
    return All<CDrawText>([kind](CDrawText* t) { return t->m_nKind == kind; });
  }
  CDrawText* AddText(const CRect& rect, int kind, const char* text = "") {
    auto* pText = new CDrawText(&rect, kind == kTextMonthCalendar, 0x000B);
    pText->m_nKind = kind;
    pText->m_strText = text;
    page->AddObject(pText);
    return pText;
  }
  CDrawTitle* AddCaption(const CRect& rect, int dateKind, WORD year = 1997, WORD month = 5) {
    auto* pTitle = new CDrawTitle(&rect);
    pTitle->m_nDateKind = dateKind;
    pTitle->m_wYear = year;
    pTitle->m_wMonth = month;
    page->AddObject(pTitle);
    return pTitle;
  }
  // The monthly layout: weekday headers 99 wide and 29 high from (40, 580),
  // one day number, one date text, one date picture, year and month captions.
  void AddMonthlyLayout() {
    for (int i = 0; i < 7; i++) AddText(CRect(40 + 99 * i, 580, 139 + 99 * i, 609), 3, "X");
    AddText(CRect(45, 615, 130, 640), 4, "1")->m_crText = RGB(0, 0, 255);
    AddText(CRect(50, 645, 130, 670), kTextDate);
    const CRect pictureRect(45, 640, 130, 680);
    auto* pPicture = new CDrawImage(&pictureRect, FALSE, 0);
    pPicture->m_nPictureKind = kPictureDate;
    page->AddObject(pPicture);
    AddCaption(CRect(40, 490, 280, 560), 1);
    AddCaption(CRect(300, 490, 737, 560), 2);
  }

  HistoryDoc doc;
  CDtpPage* page = nullptr;
  CalendarDialogs dialogs;
  DialogsInstalled installed{&dialogs};
};

TEST(CalendarTexts, YearsMonthsAndTheirRewriting) {
  EXPECT_STREQ(FormatYear(1998), "1998");
  EXPECT_STREQ(FormatYear(0), "0");
  EXPECT_STREQ(FormatYear(10000), "");
  EXPECT_STREQ(FormatYear(-1), "");
  EXPECT_STREQ(FormatMonth(6, 0), "6");
  EXPECT_STREQ(FormatMonth(6, 1), "JUN");
  EXPECT_STREQ(FormatMonth(12, 2), "December");
  EXPECT_STREQ(FormatMonth(6, 3), "");
  EXPECT_STREQ(FormatMonth(0, 2), "");
  EXPECT_STREQ(FormatMonth(13, 0), "");
  // Each call gives its own string.
  CString a = FormatMonth(1, 2), b = FormatMonth(2, 2);
  EXPECT_STREQ(a, "January");
  EXPECT_STREQ(b, "February");

  struct Case {
    const char* text;
    int year;
    const char* result;
  } years[] = {
      {"1\r\n9\r\n9\r\n7", 1998, "1\r\n9\r\n9\r\n8"},
      {"1 9 9 7", 2026, "2 0 2 6"},
      {"Year", 1998, "1998"},
      {"", 1998, "1998"},
      {"1997", 2001, "2001"},
      {"97", 2001, "2001"},
      {"1 2 3 4 5", 2001, "2001"},  // five digits for four: the plain year
  };
  for (const Case& c : years) EXPECT_STREQ(RewriteYearDigits(c.text, c.year), c.result) << c.text;

  struct MonthCase {
    const char* text;
    int month;
    const char* result;
  } months[] = {
      {"M\r\na\r\ny", 6, "J\r\nu\r\nn\r\ne"},
      {"05 May", 6, "6 June"},
      {"12", 6, "6"},
      {"", 6, "June"},
      {"MAY", 6, "June"},
      {"(May)", 6, "June"},
  };
  for (const MonthCase& c : months) EXPECT_STREQ(RewriteMonthText(c.text, c.month), c.result) << c.text;

  // Texts and captions keep what they cannot rewrite.
  CRect box(0, 0, 100, 50);
  CDrawText year(&box, FALSE, 0), month(&box, FALSE, 0);
  year.m_nKind = 7;
  year.m_wYear = 2000;
  year.m_strText = "<year>";
  year.UpdateYearText();
  EXPECT_STREQ(year.m_strText, "<year>");
  year.m_strText = "1999";
  year.UpdateYearText();
  EXPECT_STREQ(year.m_strText, "2000");
  month.m_wMonth = 3;
  month.m_strText = "<m>";
  month.UpdateMonthText();
  EXPECT_STREQ(month.m_strText, "<m>");
  CDrawTitle title(&box);
  title.m_wMonth = 3;
  title.m_strText = "<m>";
  title.UpdateMonthTitle();  // the caption has no such exception
  EXPECT_STREQ(title.m_strText, "March");
  title.m_wYear = 2000;
  title.m_strText = "Year";
  title.UpdateYearTitle();
  EXPECT_STREQ(title.m_strText, "2000");
}

TEST(CalendarGrid, DaysFillTheCellsFromTheFirstWeekday) {
  CDtpPage page(800, 1000, CPoint(0, 0), FALSE);
  CRect box(0, 0, 10, 10);
  CDrawText numberTemplate(&box, FALSE, 0);
  numberTemplate.m_crText = RGB(0, 128, 0);
  // January 2000 starts on a Saturday and has 31 days: all six rows.
  CDtpCalendar january(2000, 0);
  january.SetFrame(&page, 0, 0, 700, 950);
  january.BuildDayNumbers(&numberTemplate);
  ASSERT_EQ(page.m_objects.GetCount(), 31);
  CalendarMetrics m(700, 950);
  auto cell = [&](int column, int row) {
    return CPoint(column * (m.iw + 2 * m.px) + m.px, m.hdr + row * (3 * m.t + 2 * m.py) + m.py);
  };
  int day = 0;
  for (POSITION p = page.m_objects.GetHeadPosition(); p != nullptr;) {
    auto* text = static_cast<CDrawText*>(page.m_objects.GetNext(p));
    day++;
    EXPECT_EQ(text->m_strText, std::to_string(day).c_str());
    EXPECT_EQ(text->m_nKind, 4);
    EXPECT_EQ(text->m_crText, RGB(0, 128, 0));
    const int index = 6 + day - 1;
    EXPECT_EQ(text->m_rect.TopLeft(), cell(index % 7, index / 7)) << day;
  }
  EXPECT_EQ(static_cast<CDrawText*>(page.m_objects.GetTail())->m_rect.TopLeft(), cell(1, 5));  // the 31st
  page.DeleteObjects();

  // The weekday headers split the frame in seven, SUN first.
  CDtpCalendar june(2026, 5);
  june.SetFrame(&page, 100, 200, 800, 1000);
  june.BuildWeekHeaders(&numberTemplate);
  june.BuildMonthGrid(nullptr);  // no template: nothing
  ASSERT_EQ(page.m_objects.GetCount(), 7);
  auto* first = static_cast<CDrawText*>(page.m_objects.GetHead());
  auto* last = static_cast<CDrawText*>(page.m_objects.GetTail());
  EXPECT_STREQ(first->m_strText, "SUN");
  EXPECT_STREQ(last->m_strText, "SAT");
  EXPECT_EQ(first->m_rect, CRect(100, 200, 200, 250));
  EXPECT_EQ(last->m_rect.left, 700);
  EXPECT_EQ(first->m_nKind, 3);
}

TEST_F(CalendarTest, YearMonthRebuildsTheDaysAndTheTitlesAndUndoesWithoutTheDialog) {
  AddMonthlyLayout();
  Answer(2000, 0);
  ASSERT_TRUE(RebuildCalendarPage(&doc, nullptr));
  SYSTEMTIME today;
  GetLocalTime(&today);
  // A year caption proposes today's month.
  ASSERT_EQ(dialogs.asked.size(), 1u);
  EXPECT_EQ(dialogs.asked[0], std::make_pair((int)today.wYear, today.wMonth - 1));
  EXPECT_EQ(doc.m_nCalendarYear, 2000);
  EXPECT_EQ(doc.m_nCalendarMonth, 0);
  EXPECT_EQ(TextsOfKind(3).size(), 7u);
  std::vector<CDrawText*> numbers = TextsOfKind(4);
  ASSERT_EQ(numbers.size(), 31u);
  EXPECT_STREQ(numbers[0]->m_strText, "1");
  EXPECT_EQ(numbers[0]->m_crText, RGB(0, 0, 255));  // the template's look
  EXPECT_EQ(TextsOfKind(kTextDate).size(), 31u);
  EXPECT_EQ(All<CDrawImage>([](CDrawImage* p) { return p->m_nPictureKind == kPictureDate; }).size(), 31u);
  // Day 1 is a Saturday: the last column, right of the first Friday's place.
  EXPECT_GT(numbers[0]->m_rect.left, numbers[6]->m_rect.left);
  std::vector<CDrawTitle*> captions = All<CDrawTitle>();
  ASSERT_EQ(captions.size(), 2u);
  EXPECT_STREQ(captions[0]->m_strText, "2000");
  EXPECT_STREQ(captions[1]->m_strText, "January");

  // Undo takes the month back without asking.
  ASSERT_TRUE(doc.m_undo.CanUndo());
  ASSERT_TRUE(doc.m_undo.Undo());
  EXPECT_EQ(dialogs.asked.size(), 1u);
  EXPECT_EQ(doc.m_nCalendarYear, today.wYear);
  EXPECT_EQ(doc.m_nCalendarMonth, today.wMonth - 1);
  EXPECT_EQ((int)TextsOfKind(4).size(), GetDaysInMonth(today.wYear, today.wMonth));
  EXPECT_STREQ(All<CDrawTitle>()[1]->m_strText, MonthName(today.wMonth - 1));
  ASSERT_TRUE(doc.m_undo.Redo());
  EXPECT_EQ(TextsOfKind(4).size(), 31u);
  EXPECT_STREQ(All<CDrawTitle>()[0]->m_strText, "2000");
}

TEST_F(CalendarTest, CancelAndAFreshCalendar) {
  AddMonthlyLayout();
  const int before = page->m_objects.GetCount();
  EXPECT_FALSE(RebuildCalendarPage(&doc, nullptr));  // the dialog is cancelled
  EXPECT_EQ(page->m_objects.GetCount(), before);
  EXPECT_FALSE(doc.m_undo.CanUndo());

  // A new calendar asks for this month and leaves nothing to undo.
  doc.m_bFreshCalendar = TRUE;
  Answer(2026, 1);
  EXPECT_TRUE(RebuildCalendarPage(&doc, nullptr));
  doc.m_bFreshCalendar = FALSE;
  EXPECT_EQ(dialogs.asked.back(), std::make_pair(-1, -1));
  EXPECT_FALSE(doc.m_undo.CanUndo());
  EXPECT_EQ(TextsOfKind(4).size(), 28u);
  // Out of range answers change nothing.
  Answer(2026, 12);
  EXPECT_FALSE(RebuildCalendarPage(&doc, nullptr));
  Answer(0, 3);
  EXPECT_FALSE(RebuildCalendarPage(&doc, nullptr));
  EXPECT_EQ(TextsOfKind(4).size(), 28u);
}

TEST_F(CalendarTest, MonthCalendarsMoveWithTheMainMonth) {
  // December 1999 in large between November and January in small.
  CDrawText* november = AddText(CRect(40, 110, 200, 260), kTextMonthCalendar);
  CDrawText* december = AddText(CRect(40, 400, 737, 1040), kTextMonthCalendar);
  CDrawText* january = AddText(CRect(500, 110, 660, 260), kTextMonthCalendar);
  CDrawText* year = AddText(CRect(260, 30, 517, 90), 7, "1999");
  november->m_wYear = 1999, november->m_wMonth = 11;
  december->m_wYear = 1999, december->m_wMonth = 12;
  january->m_wYear = 2000, january->m_wMonth = 1;
  year->m_wYear = 1999;
  Answer(2000, 0);
  ASSERT_TRUE(RebuildCalendarPage(&doc, nullptr));
  EXPECT_EQ(dialogs.asked.back(), std::make_pair(1999, 11));  // the large month is the one shown
  // One month forward each, not a year back.
  EXPECT_EQ(std::make_pair(november->m_wYear, november->m_wMonth), std::make_pair((WORD)1999, (WORD)12));
  EXPECT_EQ(std::make_pair(december->m_wYear, december->m_wMonth), std::make_pair((WORD)2000, (WORD)1));
  EXPECT_EQ(std::make_pair(january->m_wYear, january->m_wMonth), std::make_pair((WORD)2000, (WORD)2));
  EXPECT_STREQ(year->m_strText, "2000");
  EXPECT_TRUE(All<CDrawTitle>().empty());  // the texts show the month: no captions are added

  // Undo without the dialog.
  ASSERT_TRUE(doc.m_undo.Undo());
  EXPECT_EQ(december->m_wMonth, 12);
  EXPECT_EQ(november->m_wMonth, 11);
  EXPECT_STREQ(year->m_strText, "1999");
}

TEST_F(CalendarTest, APageWithoutDaysOrCaptionsGetsTitlesThatShowTheMonth) {
  Answer(2027, 2);
  ASSERT_TRUE(RebuildCalendarPage(&doc, nullptr));
  std::vector<CDrawTitle*> captions = All<CDrawTitle>();
  ASSERT_EQ(captions.size(), 2u);
  EXPECT_EQ(captions[0]->m_nDateKind, kCaptionYearTitle);
  EXPECT_STREQ(captions[0]->m_strText, "2027");
  EXPECT_EQ(captions[1]->m_nDateKind, kCaptionMonthTitle);
  EXPECT_STREQ(captions[1]->m_strText, "March");

  // Only a month caption: a year caption joins it, and both show the month.
  page->DeleteObjects();
  AddCaption(CRect(0, 0, 300, 60), 2);
  Answer(2027, 4);
  ASSERT_TRUE(RebuildCalendarPage(&doc, nullptr));
  captions = All<CDrawTitle>();
  ASSERT_EQ(captions.size(), 2u);
  EXPECT_STREQ(captions[0]->m_strText, "May");
  EXPECT_EQ(captions[1]->m_nDateKind, 1);
  EXPECT_STREQ(captions[1]->m_strText, "2027");
}

TEST_F(CalendarTest, PlannerEditsAreInstalledOnlyOnOk) {
  CDrawText* planner = AddText(CRect(40, 390, 737, 1040), kTextMonthCalendar);
  planner->m_wCalFlags = 0x100A;
  SelectingView view;
  view.page = page;
  view.selection.AddTail(planner);
  PlannerDialogData shown;
  dialogs.onPlanner = [&](PlannerDialogData& data) {
    shown = data;
    if (data.pDayTexts == nullptr) {
      data.pDayTexts = new CStringArray;
      data.pDayTexts->SetSize(32);
      data.pDayAttrs = new CellTextAttr*[32]();
    }
    data.pDayTexts->SetAt(5, "Dentist");
    return FALSE;
  };
  EXPECT_FALSE(planner->OnOpen(&view, FALSE));
  EXPECT_EQ(planner->m_pDayTexts, nullptr);
  EXPECT_EQ(shown.nDay, 1);  // not over a day: the first
  EXPECT_EQ(shown.month.wFlags, 0x000B);  // the preview's flags: not a planner, rows to fit
  EXPECT_FALSE(doc.m_undo.CanUndo());

  dialogs.onPlanner = [&](PlannerDialogData& data) {
    if (data.pDayTexts == nullptr) {
      data.pDayTexts = new CStringArray;
      data.pDayTexts->SetSize(32);
      data.pDayAttrs = new CellTextAttr*[32]();
    }
    data.pDayTexts->SetAt(5, "Dentist");
    data.month.nGridStyle = 4;
    return TRUE;
  };
  EXPECT_TRUE(planner->OnOpen(&view, FALSE));
  ASSERT_NE(planner->m_pDayTexts, nullptr);
  EXPECT_STREQ(planner->m_pDayTexts->GetAt(5), "Dentist");
  EXPECT_EQ(planner->m_wCalFlags, 0x100B);
  EXPECT_EQ(planner->m_wGridStyle, 4);

  // A second Cancel keeps the installed days as they are.
  dialogs.onPlanner = [&](PlannerDialogData& data) {
    data.pDayTexts->SetAt(5, "");
    return FALSE;
  };
  EXPECT_FALSE(planner->OnOpen(&view, FALSE));
  EXPECT_STREQ(planner->m_pDayTexts->GetAt(5), "Dentist");

  ASSERT_TRUE(doc.m_undo.Undo());
  EXPECT_EQ(planner->m_pDayTexts, nullptr);
  EXPECT_EQ(planner->m_wGridStyle, 0);
}

// The pixels of a region of the canvas that are not white.
int Ink(const Canvas& canvas, int left, int top, int right, int bottom) {
  int n = 0;
  for (int y = top; y < bottom; y++)
    for (int x = left; x < right; x++) n += canvas.At(x, y) != RGB(255, 255, 255);
  return n;
}

TEST(MonthCalendar, DrawsTheRowsTheFlagsAskForTheGridAndTheChosenDay) {
  // July 2026 begins on a Wednesday. 700 x 600 with title and weekday rows:
  // eight rows of 75, the days from 150 down.
  struct Case {
    WORD flags;
    WORD grid;
    bool title, weekdays, lines;
  } cases[] = {
      {0x000A, 0, true, true, false},
      {0x030A, 0, false, false, false},  // the rows stay, their texts are hidden
      {0x000A, 1, true, true, true},
      {0x000A, 2, true, true, false},    // vertical lines only
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags * 10 + c.grid);
    Canvas canvas(700, 600);
    CRect box(0, 0, 700, 600);
    CDrawText text(&box, TRUE, c.flags);
    text.m_wYear = 2026;
    text.m_wMonth = 7;
    text.m_wGridStyle = c.grid;
    text.m_lineStyle.nPenStyle = kPenNull;
    text.DrawCalendar(canvas.cdc(), nullptr, FALSE, 1);
    EXPECT_EQ(Ink(canvas, 5, 2, 695, 73) > 0, c.title);
    EXPECT_EQ(Ink(canvas, 5, 77, 695, 148) > 0, c.weekdays);
    // A horizontal line at the foot of the first week, left of its texts.
    EXPECT_EQ(canvas.At(3, 225) != RGB(255, 255, 255), c.lines);
    // The frame of the next pass follows the grid style.
    EXPECT_EQ(text.m_lineStyle.nPenStyle, c.grid == 1 ? kPenSolid : kPenNull);
    // Day 1, chosen, in white on black: far more ink than day 2 beside it.
    const int day1 = Ink(canvas, 303, 152, 397, 222), day2 = Ink(canvas, 403, 152, 497, 222);
    EXPECT_GT(day1, 2 * day2) << day1 << " " << day2;
  }
}

TEST(MonthCalendar, DayFromPointForTheChecker) {
  // Probes at the centres of the week rows' cells of calendars 700 x 600 with
  // four row plans; the checker compares each answer with Python's calendar.
  std::string lines;
  CRect box(0, 0, 700, 600);
  CDrawText text(&box, TRUE, 0);
  struct Plan {
    WORD flags;
    int headerRows;
  } plans[] = {{0x0000, 0}, {0x0001, 0}, {0x000A, 2}, {0x1000, 0}};
  std::vector<int> years;
  for (int y = 1995; y <= 2030; y++) years.push_back(y);
  for (int y : {1900, 2100, 2400}) years.push_back(y);
  for (int year : years)
    for (int month = 1; month <= 12; month++)
      for (const Plan& plan : plans) {
        text.m_wYear = (WORD)year;
        text.m_wMonth = (WORD)month;
        text.m_wCalFlags = plan.flags;
        CCalendarMonth model;
        model.Set(year, month, 1);
        const int first = model.GetFirstWeekday(year, month), days = GetDaysInMonth(year, month);
        const bool fit = (plan.flags & 0x1001) != 0 && first + days <= 35;
        const int weekRows = fit ? 5 : 6;
        const int rowHeight = 600 / (weekRows + plan.headerRows);
        const int top = 600 - weekRows * rowHeight;
        for (int row = 0; row < weekRows; row++)
          for (int column = 0; column < 7; column++) {
            const int x = column * 100 + 50, y = top + row * rowHeight + rowHeight / 2;
            lines += std::to_string(year) + " " + std::to_string(month) + " " + std::to_string(plan.flags) + " " +
                     std::to_string(row) + " " + std::to_string(column) + " " +
                     std::to_string(text.DayFromPoint(x, y)) + "\n";
          }
        // Above the days (the title and weekday rows, or outside): no day.
        EXPECT_EQ(text.DayFromPoint(350, top - 1), 0);
        EXPECT_EQ(text.DayFromPoint(-1, 590), 0);
      }
  ASSERT_TRUE(testkit::WriteFile(testkit::JoinPath(testkit::TestOut(), "daymap.txt"), lines));
  // No grid to hit in a calendar too small for its rows.
  CRect tiny(0, 0, 6, 600);
  CDrawText narrow(&tiny, TRUE, 0);
  EXPECT_EQ(narrow.DayFromPoint(3, 300), 0);
}

}  // namespace
