#pragma once

// The results intervals (0 hour, 1 day, 2 week, 3 month, 4 year, 5 all
// sessions) in the local calendar: the bounds of the interval holding a
// date, a step to the previous or next one, whether the next one has
// begun, the start of the unit that holds a date (the x axis's origin) and
// whole units between two dates. Calendar units are added through the
// fields of a broken-down time and mktime, never as a count of seconds, so
// the days of a clock change have their 23 or 25 hours.

#include <cstdint>
#include <ctime>

namespace tarnwick::panes {

enum ResultsInterval { kHour = 0, kDay = 1, kWeek = 2, kMonth = 3, kYear = 4, kAll = 5 };

struct IntervalBounds {
  std::time_t start = 0, end = 0;
};

// The local midnight that starts the week holding `t`: Sunday when
// `weekStart` is 0, else Monday.
std::time_t weekStartOf(std::time_t t, int weekStart);
// The interval holding `date`: [start, end). "All" is 1900-01-01 to
// 2100-01-01.
IntervalBounds intervalBounds(std::time_t date, int interval, int weekStart);
// `date` moved by `step` units of the interval (nothing for "all").
std::time_t stepInterval(std::time_t date, int interval, int step);
// Whether the interval after the one holding `date` has begun by `now`;
// never for "all".
bool nextIntervalExists(std::time_t date, int interval, int weekStart, std::time_t now);
// The start of the unit holding `date` that the x axis starts from: the
// hour, the day, the week, the first of the month (months and "all") or 1
// January.
std::time_t graphStartDate(std::time_t date, int interval, int weekStart);
// Whole units from `origin` to `date`: minutes (hour, day), hours (week),
// days (month, year, all); negative before the origin, rounded down.
std::int64_t sessionIncrementOffset(std::time_t origin, std::time_t date, int interval);
// Days from 1970-01-01 to the local day of a time, or of its local fields.
std::int64_t localDayNumber(std::time_t t);
std::int64_t localDayNumber(const std::tm& local);
// The days of the month holding `date`.
int daysInMonth(std::time_t date);

// A local date and time from its fields (month 1-12); mktime decides on
// daylight saving.
std::time_t localTime(int year, int month, int day, int hour = 0, int minute = 0);

}  // namespace tarnwick::panes
