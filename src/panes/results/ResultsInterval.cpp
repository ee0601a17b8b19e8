/*
 * Finds interval bounds, steps and unit offsets in local time. Most calendar work takes a date
 * apart with localFields, changes its fields and has fromFields put it together again, leaving
 * mktime to carry days and months that run over. Differences in days go through daysFromCivil
 * instead, which counts dates and so doesn't depend on the length of a day.
 */
#include "panes/results/ResultsInterval.h"

#include "platform/time/LocalTime.h"

namespace tarnwick::panes {

namespace {

// Takes a copy, because mktime rewrites the fields. The -1 makes it work out daylight saving for
// the new date instead of keeping the old date's flag.
std::time_t fromFields(std::tm tm) {
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // The year is counted from March, so that a leap day comes last. 1970-01-01 becomes year 1969,
  // day 306: era 4 gives 584388, the day within the era is 135080, and their sum less 719468 is 0.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// Days back from a weekday (0 Sunday .. 6 Saturday) to the week's first day.
int weekOffset(int weekday, int weekStart) {
  // With a Monday start, Sunday is the week's last day and lies six days back.
  if (weekStart == 0) return weekday;
  return weekday == 0 ? 6 : weekday - 1;
}

std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  // Division truncates towards zero, so a negative quotient with a remainder goes one lower: -30 /
  // 60 becomes -1, not 0.
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

}  // namespace

std::time_t localTime(int year, int month, int day, int hour, int minute) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  return fromFields(tm);
}

std::time_t weekStartOf(std::time_t t, int weekStart) {
  std::tm tm = localFields(t);
  // The day may fall to zero or below early in a month; mktime then moves into the month before.
  tm.tm_mday -= weekOffset(tm.tm_wday, weekStart);
  tm.tm_hour = tm.tm_min = tm.tm_sec = 0;
  return fromFields(tm);
}

IntervalBounds intervalBounds(std::time_t date, int interval, int weekStart) {
  std::tm tm = localFields(date);
  tm.tm_min = tm.tm_sec = 0;
  if (interval != kHour) tm.tm_hour = 0;
  if (interval == kWeek) tm.tm_mday -= weekOffset(tm.tm_wday, weekStart);
  if (interval == kMonth || interval == kYear) tm.tm_mday = 1;
  if (interval == kYear) tm.tm_mon = 0;
  if (interval >= kAll) return {localTime(1900, 1, 1), localTime(2100, 1, 1)};
  IntervalBounds b;
  b.start = fromFields(tm);
  // The end is a calendar unit later.
  std::tm e = localFields(b.start);
  switch (interval) {
    case kHour: e.tm_hour += 1; break;
    case kDay: e.tm_mday += 1; break;
    case kWeek: e.tm_mday += 7; break;
    case kMonth: e.tm_mon += 1; break;
    default: e.tm_year += 1; break;
  }
  // The end set through the fields above isn't used for an hour.
  if (interval == kHour) {
    // An hour is sixty minutes, also across a clock change.
    b.end = b.start + 3600;
  } else {
    b.end = fromFields(e);
  }
  return b;
}

std::time_t stepInterval(std::time_t date, int interval, int step) {
  if (interval == kHour) return date + 3600 * step;
  std::tm tm = localFields(date);
  switch (interval) {
    case kDay: tm.tm_mday += step; break;
    case kWeek: tm.tm_mday += 7 * step; break;
    case kMonth:
      // From the 31st to a shorter month the day is kept within the month.
      tm.tm_mday = 1;
      // Counting from the 1st, January 31 plus one month gives February 1; keeping day 31 would
      // run over into March. The time of day stays.
      tm.tm_mon += step;
      break;
    case kYear: tm.tm_year += step; break;
    default: return date;
  }
  return fromFields(tm);
}

bool nextIntervalExists(std::time_t date, int interval, int weekStart, std::time_t now) {
  if (interval >= kAll) return false;
  const IntervalBounds b = intervalBounds(date, interval, weekStart);
  // The end is the next interval's first moment, so equality counts as begun.
  return b.end <= now;
}

std::time_t graphStartDate(std::time_t date, int interval, int weekStart) {
  if (interval == kAll) return intervalBounds(date, kMonth, weekStart).start;
  return intervalBounds(date, interval, weekStart).start;
}

std::int64_t localDayNumber(const std::tm& local) {
  return daysFromCivil(local.tm_year + 1900, static_cast<unsigned>(local.tm_mon + 1),
                       static_cast<unsigned>(local.tm_mday));
}

std::int64_t localDayNumber(std::time_t t) { return localDayNumber(localFields(t)); }

std::int64_t sessionIncrementOffset(std::time_t origin, std::time_t date, int interval) {
  switch (interval) {
    case kHour:
    case kDay: return floorDiv(static_cast<std::int64_t>(date - origin), 60);
    case kWeek: return floorDiv(static_cast<std::int64_t>(date - origin), 3600);
    // Subtracting day numbers counts calendar days whatever the time of day: 23:00 to 01:00 the
    // next day is 1.
    default: return localDayNumber(date) - localDayNumber(origin);
  }
}

int daysInMonth(std::time_t date) {
  const IntervalBounds b = intervalBounds(date, kMonth, 0);
  // Elapsed seconds divided by 86400 would lose a day in a month with a 23-hour day.
  return static_cast<int>(localDayNumber(b.end) - localDayNumber(b.start));
}

}  // namespace tarnwick::panes
