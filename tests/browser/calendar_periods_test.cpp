// The periods, step boundaries and interval titles of the calendar
// navigation, in two time zones: they follow the wall clock, so the days on
// which daylight saving time begins or ends are whole calendar days.

#include <gtest/gtest.h>

#include "browser/CalendarPeriods.h"
#include "common/TestSupport.h"

namespace tarnwick {
namespace {

// Wall-clock minutes of a date with no time zone applied. Leaving out the hour and minute gives
// midnight, so at(2009, 1, 5) is the very start of 5 January, the form most calendar boundaries
// below take.
CivilMinutes at(int y, int mo, int d, int h = 0, int mi = 0) {
  return civilMinutes(CivilDateTime{y, mo, d, h, mi});
}

// The flag selects calendar periods and the number is the weekday a week starts on, 1 for Monday
// and 0 for Sunday. Sunday 11 January 2009 therefore ends the week of the 5th under this setting
// but opens a new week under the next one.
constexpr CalendarSettings kCalendarMonday{true, 1};
constexpr CalendarSettings kCalendarSunday{true, 0};
// With the flag off, a period is laid around the reference date: a day runs from 12 hours before
// it to 12 hours after, a week three and a half days either way.
constexpr CalendarSettings kCentred{false, 1};

class CalendarPeriodsTest : public ::testing::TestWithParam<const char*> {
 protected:
  // Built with the fixture and so in force before a test body computes its first date, then
  // destroyed after the body ends. GoogleTest sets the parameter before it constructs the fixture,
  // which makes GetParam() usable here.
  testing::ZoneScope zone_{GetParam()};
};

// The expected values are the same in both zones. In Berlin 02:30 on 29 March 2009 is skipped by
// the clock and 02:30 on 25 October comes twice, so arithmetic on elapsed time would miss these
// rows by an hour. A centred year counts six months back and clamps the day: 31 August gives 28
// February, and the end is a year after that.
TEST_P(CalendarPeriodsTest, PeriodsOfAReferenceDate) {
  struct Case {
    const char* name;
    CalendarUnit unit;
    CalendarSettings settings;
    CivilMinutes date;
    Period expected;
  } cases[] = {
      {"week from Monday, Sunday date", CalendarUnit::Week, kCalendarMonday, at(2009, 1, 11, 14, 30),
       {at(2009, 1, 5), at(2009, 1, 12)}},
      {"week from Sunday, Sunday date", CalendarUnit::Week, kCalendarSunday, at(2009, 1, 11, 14, 30),
       {at(2009, 1, 11), at(2009, 1, 18)}},
      {"week across the year end", CalendarUnit::Week, kCalendarMonday, at(2009, 1, 1, 0, 0),
       {at(2008, 12, 29), at(2009, 1, 5)}},
      {"centred day", CalendarUnit::Day, kCentred, at(2009, 1, 8, 8, 30),
       {at(2009, 1, 7, 20, 30), at(2009, 1, 8, 20, 30)}},
      {"centred week", CalendarUnit::Week, kCentred, at(2009, 1, 8, 12, 0),
       {at(2009, 1, 5), at(2009, 1, 12)}},
      {"centred month", CalendarUnit::Month, kCentred, at(2009, 3, 20, 10, 0),
       {at(2009, 3, 5, 10), at(2009, 4, 5, 10)}},
      {"month of a leap day", CalendarUnit::Month, kCalendarMonday, at(2008, 2, 29, 21, 0),
       {at(2008, 2, 1), at(2008, 3, 1)}},
      {"year", CalendarUnit::Year, kCalendarMonday, at(2009, 7, 1, 12, 0),
       {at(2009, 1, 1), at(2010, 1, 1)}},
      {"centred year from a 31st", CalendarUnit::Year, kCentred, at(2009, 8, 31, 9, 0),
       {at(2009, 2, 28, 9), at(2010, 2, 28, 9)}},
      // Berlin springs forward at 02:00 and New York three weeks earlier:
      // the day still runs from midnight to midnight on the clock.
      {"day of a spring change", CalendarUnit::Day, kCalendarMonday, at(2009, 3, 29, 2, 30),
       {at(2009, 3, 29), at(2009, 3, 30)}},
      {"centred day over an autumn change", CalendarUnit::Day, kCentred, at(2009, 10, 25, 2, 30),
       {at(2009, 10, 24, 14, 30), at(2009, 10, 25, 14, 30)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Period p = periodOf(c.unit, c.date, c.settings);
    EXPECT_EQ(p.start, c.expected.start);
    EXPECT_EQ(p.end, c.expected.end);
    // Periods are half-open: the start belongs to the period and the end to the following one, so
    // neighbours share no minute.
    EXPECT_TRUE(p.contains(p.start));
    EXPECT_FALSE(p.contains(p.end));
  }
}

// The centred month rows fit a shift of one month, clamped, followed by the centred period there.
// From 31 March the next month gives 30 April, less 15 days 15 April. The previous month gives 28
// February, less 15 days 13 February, whose period ends on 13 March at 12:00, and the bound is one
// minute earlier.
TEST_P(CalendarPeriodsTest, StepBoundaries) {
  struct Case {
    const char* name;
    CalendarUnit unit;
    CalendarSettings settings;
    CivilMinutes date;
    CivilMinutes next;
    // The bound goes with a flag telling whether a session exactly on it still counts as previous;
    // among these rows only the centred year includes it.
    PrevStepBoundary prev;
  } cases[] = {
      // Calendar periods: the next step starts at the next period, the
      // previous one looks strictly before the current period.
      {"calendar day", CalendarUnit::Day, kCalendarMonday, at(2009, 2, 28, 23, 0),
       at(2009, 3, 1), {at(2009, 2, 28), false}},
      {"calendar week from Sunday", CalendarUnit::Week, kCalendarSunday, at(2009, 1, 10, 9, 0),
       at(2009, 1, 11), {at(2009, 1, 4), false}},
      {"calendar month", CalendarUnit::Month, kCalendarMonday, at(2009, 3, 31, 12, 0),
       at(2009, 4, 1), {at(2009, 3, 1), false}},
      {"calendar year", CalendarUnit::Year, kCalendarMonday, at(2009, 5, 1, 12, 0),
       at(2010, 1, 1), {at(2009, 1, 1), false}},
      // Centred periods keep their own formulas.
      {"centred day", CalendarUnit::Day, kCentred, at(2009, 1, 8, 8, 30),
       at(2009, 1, 8, 20, 30), {at(2009, 1, 7, 20, 30), false}},
      {"centred week", CalendarUnit::Week, kCentred, at(2009, 1, 8, 12, 0),
       at(2009, 1, 12), {at(2009, 1, 5), false}},
      {"centred month from a 31st", CalendarUnit::Month, kCentred, at(2009, 3, 31, 12, 0),
       at(2009, 4, 15, 12), {at(2009, 3, 13, 11, 59), false}},
      {"centred month from January 31", CalendarUnit::Month, kCentred, at(2009, 1, 31, 12, 0),
       at(2009, 2, 13, 12), {at(2009, 1, 16, 11, 59), false}},
      {"centred year", CalendarUnit::Year, kCentred, at(2009, 7, 1, 12, 0),
       at(2010, 1, 1, 12), {at(2009, 1, 1, 12), true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(nextStepBoundary(c.unit, c.date, c.settings), c.next);
    const PrevStepBoundary prev = prevStepBoundary(c.unit, c.date, c.settings);
    EXPECT_EQ(prev.bound, c.prev.bound);
    EXPECT_EQ(prev.inclusive, c.prev.inclusive);
  }
}

// Titles show a last moment inside the interval, not the period's end: a centred day ending at
// 20:30 reads 20:29, and a centred month ending on 5 April reads 4 April.
TEST_P(CalendarPeriodsTest, IntervalTitles) {
  struct Case {
    // A plain int, so that the last row can pass 6, a type that yields an empty title.
    int type;
    CalendarSettings settings;
    CivilMinutes date;
    const char* expected;
  } cases[] = {
      {kIntervalDay, kCalendarMonday, at(2009, 1, 5, 8, 30), "Monday 5 January 2009"},
      {kIntervalDay, kCentred, at(2009, 1, 5, 8, 30),
       "Sunday 4 January 2009 20:30 - Monday 5 January 2009 20:29"},
      {kIntervalDay, kCentred, at(2009, 1, 5, 20, 5),
       "Monday 5 January 2009 08:05 - Tuesday 6 January 2009 08:04"},
      {kIntervalDay, kCentred, at(2009, 10, 25, 2, 30),
       "Saturday 24 October 2009 14:30 - Sunday 25 October 2009 14:29"},
      {kIntervalWeek, kCalendarMonday, at(2009, 1, 11, 14, 30),
       "Monday 5 January 2009 - Sunday 11 January 2009"},
      {kIntervalWeek, kCalendarSunday, at(2009, 1, 11, 14, 30),
       "Sunday 11 January 2009 - Saturday 17 January 2009"},
      {kIntervalWeek, kCentred, at(2009, 1, 8, 12, 0),
       "Monday 5 January 2009 00:00 - Sunday 11 January 2009 23:59"},
      {kIntervalMonth, kCalendarMonday, at(2009, 1, 20, 10, 0), "January 2009"},
      {kIntervalMonth, kCentred, at(2009, 3, 20, 10, 0),
       "Thursday 5 March 2009 10:00 - Saturday 4 April 2009 10:00"},
      {kIntervalYear, kCalendarMonday, at(2009, 5, 1, 10, 0), "2009"},
      {kIntervalYear, kCentred, at(2009, 7, 1, 12, 0),
       "Wednesday 31 December 2008 12:00 - Wednesday 30 December 2009 12:00"},
      {kIntervalSession, kCentred, at(2009, 7, 1, 12, 0), "PS 12 NL $0.25/$0.50"},
      {kIntervalCareer, kCentred, at(2009, 7, 1, 12, 0), "March 2008  - January 2009 "},
      {6, kCalendarMonday, at(2009, 7, 1, 12, 0), ""},
  };
  for (const auto& c : cases) {
    IntervalTitleInput in;
    in.sessionCount = 3;
    in.intervalType = c.type;
    in.settings = c.settings;
    in.referenceDate = c.date;
    // Every row gets the window title and the oldest and newest session, though only the session
    // and career rows show them. The career title's double and trailing spaces are part of the
    // expected text.
    in.windowTitleText = "PS 12 NL $0.25/$0.50";
    in.oldestSession = at(2008, 3, 14, 22, 0);
    in.newestSession = at(2009, 1, 2, 1, 0);
    EXPECT_EQ(intervalTitle(in), c.expected) << "type " << c.type;
  }

  // Each of these two inputs leaves out one thing, first the session count and then the reference
  // date, so each empty title has a single cause.
  IntervalTitleInput none;
  none.intervalType = kIntervalMonth;
  none.referenceDate = at(2009, 1, 1);
  EXPECT_EQ(intervalTitle(none), "") << "no sessions";
  IntervalTitleInput noDate;
  noDate.sessionCount = 1;
  noDate.intervalType = kIntervalMonth;
  EXPECT_EQ(intervalTitle(noDate), "") << "no reference date";
}

// Runs each test above once per zone; without it no TEST_P body would run.
INSTANTIATE_TEST_SUITE_P(Zones, CalendarPeriodsTest,
                         ::testing::Values(testing::kBerlinZone, testing::kNewYorkZone));

}  // namespace
}  // namespace tarnwick
