/*
 * Works out month lengths and first weekdays from a leap-year table and the weekday of 1 January,
 * which Set stores for GetFirstWeekday to count on from.
 */
#include "calmonth.h"

namespace {
const int kMonthDays[2][12] = {{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
                               {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31}};
}  // namespace

int IsLeapYear(int nYear) { return nYear % 4 == 0 && (nYear % 100 != 0 || nYear % 400 == 0) ? 1 : 0; }

int GetDaysInMonth(int nYear, int nMonth) {
  if (nMonth < 1 || nMonth > 12 || nYear <= 0) return 0;
  return kMonthDays[IsLeapYear(nYear)][nMonth - 1];
}

CCalendarMonth::CCalendarMonth() : m_nReserved(0), m_nYear(1997), m_nMonth(1), m_nDay(1), m_bLeap(0), m_nJan1Weekday(3) {}

CCalendarMonth& CCalendarMonth::Set(int nYear, int nMonth, int nDay) {
  m_nYear = nYear;
  m_nMonth = nMonth;
  m_nDay = nDay;
  m_bLeap = IsLeapYear(nYear);
  m_nReserved = 0;
  int y = nYear - 1;
  // Each full year moves the weekday by one and each leap day by one more. For 1997, 1996 + 499 -
  // 19 + 4 + 1 = 2481, which leaves 3, a Wednesday.
  m_nJan1Weekday = (y + y / 4 - y / 100 + y / 400 + 1) % 7;
  return *this;
}

int CCalendarMonth::GetFirstWeekday(int nYear, int nMonth) const {
  if (nMonth < 1 || nMonth > 12 || nYear <= 0) return 0;
  int bLeap = nYear == m_nYear ? m_bLeap : IsLeapYear(nYear);
  int nWeekday = m_nJan1Weekday;
  for (int m = 0; m < nMonth - 1; m++) nWeekday = (nWeekday + kMonthDays[bLeap != 0][m]) % 7;
  return nWeekday;
}
