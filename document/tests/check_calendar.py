#!/usr/bin/env python3
"""Compares the days document_calendar_test found under points of month
calendars (daymap.txt: year, month, flags, week row, column, day) with
Python's calendar, weeks starting on Sunday: the day in that week row and
column, or 0 where the month has none. A calendar whose flags fit its rows to
the month (0x0001, or the planner's 0x1000) was probed in five rows exactly
when the month fits in five weeks."""
import calendar
import collections
import os
import sys

SUNDAY_FIRST = calendar.Calendar(firstweekday=6)


def main():
    path = os.path.join(os.environ["SUITE_TESTOUT_UNIX"], "daymap.txt")
    rows = collections.defaultdict(set)
    checked = 0
    failures = []
    with open(path) as f:
        for line in f:
            year, month, flags, row, column, day = (int(v) for v in line.split())
            weeks = SUNDAY_FIRST.monthdayscalendar(year, month)
            expected = weeks[row][column] if row < len(weeks) else 0
            if day != expected:
                failures.append(f"{year}-{month:02} flags {flags:#06x} row {row} column {column}: {day}, expected {expected}")
            rows[(year, month, flags)].add(row)
            checked += 1
    for (year, month, flags), seen in rows.items():
        weeks = len(SUNDAY_FIRST.monthdayscalendar(year, month))
        expected_rows = 5 if flags & 0x1001 and weeks <= 5 else 6
        if len(seen) != expected_rows:
            failures.append(f"{year}-{month:02} flags {flags:#06x}: {len(seen)} week rows, expected {expected_rows}")
    if checked < 1000:
        failures.append(f"only {checked} probes")
    for failure in failures[:20]:
        print("check_calendar:", failure)
    if failures:
        return 1
    print(f"check_calendar: {checked} probes over {len(rows)} calendars agree with Python's calendar")
    return 0


if __name__ == "__main__":
    sys.exit(main())
