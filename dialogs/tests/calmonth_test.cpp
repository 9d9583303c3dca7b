// Month lengths and the weekday of the first of a month.
#include <gtest/gtest.h>

#include "calmonth.h"

// Checks the calendar arithmetic against tables of known dates, for the free function that gives
// month lengths and for the month object that gives weekdays. A month or year out of range yields
// 0 from both.
TEST(CalendarMonth, DaysInMonthAcrossLeapRulesAndBadInput) {
  struct Case {
    int year, month, days;
  } cases[] = {
      {2000, 2, 29}, {2400, 2, 29}, {1900, 2, 28}, {2100, 2, 28}, {2024, 2, 29}, {2023, 2, 28},
      {2001, 12, 31}, {2001, 4, 30}, {2001, 13, 0}, {2001, 0, 0}, {0, 5, 0}, {-4, 2, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.days, GetDaysInMonth(c.year, c.month)) << c.year << "-" << c.month;
}

TEST(CalendarMonth, FirstWeekdayFollowsTheSetYear) {
  CCalendarMonth month;
  // Weekdays count from Sunday as 0, so the 0 for bad input equals a Sunday.
  EXPECT_EQ(3, month.GetFirstWeekday(1997, 1));  // the defaults: 1 January 1997, a Wednesday
  struct Case {
    int year, month, weekday;
  } cases[] = {
      {2000, 1, 6}, {2000, 3, 3}, {2000, 7, 6}, {1997, 1, 3}, {2026, 12, 2}, {1900, 3, 4}, {2000, 13, 0}, {2000, 0, 0},
  };
  for (const Case& c : cases) {
    // Set comes first, because the weekday is worked out for the year held by the object.
    month.Set(c.year, c.month, 1);
    EXPECT_EQ(c.weekday, month.GetFirstWeekday(c.year, c.month)) << c.year << "-" << c.month;
  }
  month.Set(0, 1, 1);
  EXPECT_EQ(0, month.GetFirstWeekday(0, 1));
}
