// Wall-clock arithmetic: conversions, weekdays and the calendar sums that the
// session navigation steps with (month ends, leap days).

#include <gtest/gtest.h>

#include "platform/time/CivilTime.h"

namespace tarnwick {
namespace {

CivilMinutes at(int y, int mo, int d, int h = 0, int mi = 0) {
  return civilMinutes(CivilDateTime{y, mo, d, h, mi});
}

TEST(CivilTime, RoundTripsAndWeekdaysAgainstAKnownCalendar) {
  EXPECT_EQ(at(1970, 1, 1), 0);
  EXPECT_EQ(civilWeekday(at(1970, 1, 1)), 4);   // Thursday
  EXPECT_EQ(civilWeekday(at(2009, 1, 11)), 0);  // Sunday
  EXPECT_EQ(civilWeekday(at(2009, 1, 5)), 1);   // Monday
  EXPECT_EQ(civilWeekday(at(2000, 2, 29)), 2);  // Tuesday
  EXPECT_EQ(civilWeekday(at(1969, 12, 31, 23, 59)), 3);
  EXPECT_EQ(civilDayOfYear(at(2008, 12, 31)), 366);
  EXPECT_EQ(civilDayOfYear(at(2009, 3, 1)), 60);

  // Every day from 1999 to 2030 converts back to itself, one day apart,
  // with the weekday advancing by one.
  CivilMinutes previous = at(1998, 12, 31, 7, 45);
  for (int y = 1999; y <= 2030; ++y)
    for (int m = 1; m <= 12; ++m)
      for (int d = 1; d <= daysInMonth(y, m); ++d) {
        const CivilMinutes t = at(y, m, d, 7, 45);
        ASSERT_EQ(civilDateTime(t), (CivilDateTime{y, m, d, 7, 45}));
        ASSERT_EQ(t - previous, kMinutesPerDay);
        ASSERT_EQ(civilWeekday(t), (civilWeekday(previous) + 1) % 7);
        previous = t;
      }
}

TEST(CivilTime, AddsMonthsBeforeDaysAndClampsToTheMonthsEnd) {
  struct Case {
    CivilMinutes from;
    int years, months, days, hours, minutes;
    CivilMinutes expected;
  } cases[] = {
      {at(2009, 3, 31, 12), 0, -1, 0, 0, 0, at(2009, 2, 28, 12)},
      {at(2008, 3, 31, 12), 0, -1, 0, 0, 0, at(2008, 2, 29, 12)},  // leap year
      {at(2008, 2, 29), 1, 0, 0, 0, 0, at(2009, 2, 28)},
      {at(2008, 2, 29), 4, 0, 0, 0, 0, at(2012, 2, 29)},
      {at(2009, 1, 31), 0, 1, -15, 0, 0, at(2009, 2, 13)},  // month first, then days
      {at(2009, 8, 31), 1, -6, 0, 0, 0, at(2010, 2, 28)},   // net +6 months in one step
      {at(2009, 12, 15), 0, 1, 0, 0, 0, at(2010, 1, 15)},
      {at(2009, 1, 15), 0, -13, 0, 0, 0, at(2007, 12, 15)},
      {at(2009, 3, 1), 0, 0, 0, 0, -1, at(2009, 2, 28, 23, 59)},
      {at(2009, 1, 5, 8, 30), 0, 0, 0, -12, 0, at(2009, 1, 4, 20, 30)},
  };
  for (const auto& c : cases) {
    const CivilDateTime f = civilDateTime(c.from);
    SCOPED_TRACE(std::to_string(f.year) + "/" + std::to_string(f.month) + "/" +
                 std::to_string(f.day));
    EXPECT_EQ(addCivil(c.from, c.years, c.months, c.days, c.hours, c.minutes), c.expected);
  }
  EXPECT_EQ(startOfCivilDay(at(2009, 3, 29, 2, 30)), at(2009, 3, 29));
  EXPECT_EQ(startOfCivilDay(at(1969, 7, 20, 20, 17)), at(1969, 7, 20));
}

// Month and weekday names as the hand histories write them, whole or in
// three letters, in any case; other languages' names are not read.
TEST(CivilTime, EnglishMonthAndWeekdayNames) {
  struct Case {
    const char* text;
    int month;
    std::size_t monthLength;
    int weekday;
    std::size_t weekdayLength;
  } cases[] = {
      {"July 21, 2010", 7, 4, 0, 0},   {"Jul 21", 7, 3, 0, 0},
      {"DECEMBER", 12, 8, 0, 0},       {"Juli 21", 7, 3, 0, 0},
      {"Mai 21", 0, 0, 0, 0},          {"Wed, July", 0, 0, 3, 3},
      {"Wednesday, July", 0, 0, 3, 9}, {"sun,", 0, 0, 0, 3},
      {"Mi, 21. Juli", 0, 0, 0, 0},    {"", 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const EnglishName month = readEnglishMonth(c.text);
    EXPECT_EQ(month.length, c.monthLength);
    if (c.monthLength) {
      EXPECT_EQ(month.number, c.month);
    }
    const EnglishName weekday = readEnglishWeekday(c.text);
    EXPECT_EQ(weekday.length, c.weekdayLength);
    if (c.weekdayLength) {
      EXPECT_EQ(weekday.number, c.weekday);
    }
  }
}

}  // namespace
}  // namespace tarnwick
