// The calendar pages: the names of months and weekdays, the rewriting of year
// and month texts, and CDtpCalendar, which lays a month out as a grid of small
// objects (weekday headers, date pictures, day numbers and date texts) inside a
// frame on a page.
#pragma once

#include "dtpobj.h"

class CDrawImage;
class CDtpDocCore;
class CDrawText;
class CDrawTitle;
class CDtpPage;

// String ids of the month names (January + n) and the weekday headers (SUN + n).
constexpr UINT kFirstMonthNameString = 32961;
constexpr UINT kFirstWeekHeaderString = 32980;

// The year's digits for 0 <= n <= 9999, else an empty string.
CString FormatYear(int n);
// Month 1..12 as digits (style 0), short name "JAN" (1) or full name (2); an
// empty string for another style or a month outside 1..12.
CString FormatMonth(int nMonth, int nStyle);
// The full name of a 0-based month (the string table's, else the built-in one).
CString MonthName(int nMonth0);

// A year text rewritten for the year: "Y" itself, or, when the text's digits
// (less CR, LF and spaces) have Y's length, Y's digits put in their places so
// a layout such as one digit per line is kept. Texts that do not start with a
// digit become Y. Texts holding "<" are the caller's to keep.
CString RewriteYearDigits(const CString& text, int nYear);
// A month text rewritten for month 1..12: the full name, the name one letter
// per line when the text is laid out so, the number, or number and name.
CString RewriteMonthText(const CString& text, int nMonth);

// The grid metrics of a frame of width W and height H (integer divisions).
struct CalendarMetrics {
  CalendarMetrics(int nWidth, int nHeight);
  int hdr;  // header band
  int cw;   // column width
  int rh;   // row height
  int px, py;  // insets
  int iw;   // inner cell width
  int t;    // a third of the inner cell height
};

class CDtpCalendar : public CDtpObj {
 public:
  CDtpCalendar();
  CDtpCalendar(int nYear, int nMonth0);

  void SetFrame(CDtpPage* pPage, int left, int top, int right, int bottom);
  // The empty grid of a calendar-grid picture frame in the rectangle.
  void DrawGrid(CDC* pDC, const RECT& rect);

  // The generators: each appends its objects to the target page; nothing
  // happens without a template.
  void BuildWeekHeaders(CDrawText* pTemplate);
  void BuildMonthGrid(CDrawImage* pTemplate);
  void BuildDayNumbers(CDrawText* pTemplate);
  void BuildDateTexts(CDrawText* pTemplate);
  void SetMonthTitle(CDrawTitle* pCaption);
  void SetYearTitle(CDrawTitle* pCaption);

  // The cell of day 1..days: its top-left corner; FALSE past the six rows.
  BOOL DayCell(int nDay, POINT* pCell) const;
  int GetDayCount() const;

  CDtpPage* m_pTarget;
  int m_nYear;
  int m_nMonth;  // 0 = January
  int m_nLeft, m_nTop, m_nRight, m_nBottom;
};

// The year/month change of a calendar document's page 0: asks for the month
// (or takes the replay one while undoing), moves the calendar texts and
// captions to it, and lays the month grid out again from the first object of
// each sort. FALSE when nothing was done (not a calendar, no page, Cancel).
BOOL RebuildCalendarPage(CDtpDocCore* pDoc, CWnd* pParent);
