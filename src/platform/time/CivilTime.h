#pragma once

// Wall-clock dates and times as plain numbers: the minutes since
// 1970-01-01 00:00 of the proleptic Gregorian calendar, read off the clock
// face with no time zone. Session dates are written as the local wall clock
// showed them, so comparing and stepping them this way is exact to the
// minute and a day is always midnight to midnight, also on the days when
// daylight saving time begins or ends (23 or 25 hours of real time).

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string_view>

namespace tarnwick {

// Minutes since 1970-01-01 00:00 on the wall clock.
using CivilMinutes = std::int64_t;

struct CivilDateTime {
  int year = 1970;
  int month = 1;  // 1-12
  int day = 1;    // 1-31
  int hour = 0;
  int minute = 0;
  bool operator==(const CivilDateTime&) const = default;
};

inline constexpr CivilMinutes kMinutesPerHour = 60;
inline constexpr CivilMinutes kMinutesPerDay = 24 * 60;

// Days since 1970-01-01 of a calendar date (any month and day in range).
std::int64_t civilDaysFromDate(int year, int month, int day);

CivilMinutes civilMinutes(const CivilDateTime& t);
// The wall-clock fields of a broken-down time (tm_year + 1900, tm_mon + 1,
// tm_mday, tm_hour, tm_min); seconds are dropped.
CivilMinutes civilMinutes(const std::tm& tm);
CivilDateTime civilDateTime(CivilMinutes m);

// 0 Sunday to 6 Saturday.
int civilWeekday(CivilMinutes m);
// Day of the year, 1-366.
int civilDayOfYear(CivilMinutes m);
int daysInMonth(int year, int month);

// Adds calendar units in one step, as a calendar does: years and months
// first (a day the target month lacks becomes its last day: 31 March minus
// one month is 28 or 29 February), then days, hours and minutes as whole
// wall-clock units.
CivilMinutes addCivil(CivilMinutes m, int years, int months, int days, int hours = 0,
                      int minutes = 0);

// 00:00 of the day of `m`.
CivilMinutes startOfCivilDay(CivilMinutes m);

// An English month or weekday name at the start of `text`, as the hand
// histories write them: the whole name or its first three letters, in any
// case ("July", "Jul", "WED"). Read here rather than by the C library,
// whose names follow the process locale. `number` is the month 1-12 or the
// weekday 0 (Sunday) to 6; `length` the bytes read, 0 when no name is there.
struct EnglishName {
  int number = 0;
  std::size_t length = 0;
};
EnglishName readEnglishMonth(std::string_view text);
EnglishName readEnglishWeekday(std::string_view text);

}  // namespace tarnwick
