// The date arithmetic of the calendar pages and month previews: month lengths,
// leap years and the weekday of the first of a month (0 = Sunday).
#pragma once

#include <windows.h>

int IsLeapYear(int nYear);
// The month's length; 0 for a month outside 1..12 or a year of 0 or less.
int GetDaysInMonth(int nYear, int nMonth);

class CCalendarMonth {
 public:
  CCalendarMonth();
  CCalendarMonth& Set(int nYear, int nMonth, int nDay);
  void SetDate(int nYear, int nMonth, int nDay) { Set(nYear, nMonth, nDay); }
  // Weekday of the 1st of the month, counted from the stored weekday of
  // 1 January: Set the year first. 0 for a month outside 1..12 or a year of 0
  // or less.
  int GetFirstWeekday(int nYear, int nMonth) const;

  int m_nReserved;
  int m_nYear;
  int m_nMonth;  // 1..12
  int m_nDay;
  int m_bLeap;
  int m_nJan1Weekday;
};

// The weekend colours of a calendar text, copied into every new calendar.
struct WeekendColors {
  WeekendColors() : m_crSunday(RGB(255, 0, 0)), m_crSaturday(RGB(0, 0, 128)), m_crReserved(0), m_crTitle(0) {}
  void SetSundayColor(COLORREF cr) { m_crSunday = cr; }
  void SetSaturdayColor(COLORREF cr) { m_crSaturday = cr; }
  COLORREF GetSundayColor() const { return m_crSunday; }
  COLORREF GetSaturdayColor() const { return m_crSaturday; }

  COLORREF m_crSunday;
  COLORREF m_crSaturday;
  COLORREF m_crReserved;  // stored and copied only
  COLORREF m_crTitle;
};
