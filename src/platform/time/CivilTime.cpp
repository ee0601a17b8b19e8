/*
 * Converts between calendar fields and one count of minutes, which the stepping and query
 * functions build on; a small reader for English names stands apart. Both directions count days in
 * 400-year eras of 146097 days whose years begin on 1 March, so that a leap day comes last in its
 * year. Minute counts before 1970 are negative and are split with floorDiv, which keeps the time
 * of day at 0 or above.
 */
#include "platform/time/CivilTime.h"

#include "platform/text/CForms.h"

namespace tarnwick {

namespace {

// Floor division for negative minutes (dates before 1970).
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  // Division in C++ truncates toward zero, so a remainder with unlike signs takes one off: -1 /
  // 1440 becomes -1, which puts minute -1 at 23:59 on 1969-12-31.
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

bool isLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

bool startsWithAsciiWord(std::string_view text, std::string_view word) {
  if (text.size() < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i)
    if (asciiToLower(text[i]) != asciiToLower(word[i])) return false;
  return true;
}

// The whole name first, then its first three letters, name by name.
template <std::size_t N>
EnglishName readEnglishName(std::string_view text, const std::string_view (&names)[N], int first) {
  for (std::size_t i = 0; i < N; ++i) {
    const int number = first + static_cast<int>(i);
    if (startsWithAsciiWord(text, names[i])) return {number, names[i].size()};
    // Text after the three letters is not looked at, so "Sept" gives 9 with length 3 and leaves
    // the "t" to the caller.
    if (startsWithAsciiWord(text, names[i].substr(0, 3))) return {number, 3};
  }
  return {};
}

}  // namespace

// Howard Hinnant's days-from-civil algorithm.
std::int64_t civilDaysFromDate(int year, int month, int day) {
  const std::int64_t y = static_cast<std::int64_t>(year) - (month <= 2 ? 1 : 0);
  const std::int64_t era = floorDiv(y, 400);
  const std::int64_t yoe = y - era * 400;                          // [0, 399]
  const std::int64_t mp = (month + 9) % 12;                        // March = 0
  // The fraction gives the days before month mp, counted from 1 March: 155 / 5 = 31 for April, 308
  // / 5 = 61 for May.
  const std::int64_t doy = (153 * mp + 2) / 5 + day - 1;           // [0, 365]
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;  // [0, 146096]
  return era * 146097 + doe - 719468;
}

CivilMinutes civilMinutes(const CivilDateTime& t) {
  return civilDaysFromDate(t.year, t.month, t.day) * kMinutesPerDay + t.hour * kMinutesPerHour +
         t.minute;
}

CivilMinutes civilMinutes(const std::tm& tm) {
  return civilMinutes(
      CivilDateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min});
}

CivilDateTime civilDateTime(CivilMinutes m) {
  const std::int64_t days = floorDiv(m, kMinutesPerDay);
  const std::int64_t rest = m - days * kMinutesPerDay;
  // Howard Hinnant's civil-from-days algorithm.
  const std::int64_t z = days + 719468;
  const std::int64_t era = floorDiv(z, 146097);
  const std::int64_t doe = z - era * 146097;
  // Leap days are taken out before the division, or the era's last day would spill into year 400:
  // 146096 becomes 145999, and 145999 / 365 is 399.
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  CivilDateTime t;
  t.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  t.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  t.year = static_cast<int>(yoe + era * 400 + (t.month <= 2 ? 1 : 0));
  t.hour = static_cast<int>(rest / kMinutesPerHour);
  t.minute = static_cast<int>(rest % kMinutesPerHour);
  return t;
}

int civilWeekday(CivilMinutes m) {
  // 1970-01-01 was a Thursday (4).
  const std::int64_t days = floorDiv(m, kMinutesPerDay);
  // The inner remainder is negative before 1970, hence the added 7: day -1 gives -1 + 7 + 4 = 10,
  // and 10 % 7 is 3, a Wednesday.
  return static_cast<int>(((days % 7) + 7 + 4) % 7);
}

int civilDayOfYear(CivilMinutes m) {
  const CivilDateTime t = civilDateTime(m);
  return static_cast<int>(civilDaysFromDate(t.year, t.month, t.day) -
                          civilDaysFromDate(t.year, 1, 1)) +
         1;
}

int daysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2 && isLeap(year)) return 29;
  return kDays[(month - 1) % 12];
}

CivilMinutes addCivil(CivilMinutes m, int years, int months, int days, int hours, int minutes) {
  CivilDateTime t = civilDateTime(m);
  if (years != 0 || months != 0) {
    // Counting months from year 0 with January as 0 lets the division carry or borrow years:
    // January 2024 less one month is 24287, which splits into 2023 and December.
    const std::int64_t monthIndex =
        static_cast<std::int64_t>(t.year) * 12 + (t.month - 1) + years * 12LL + months;
    t.year = static_cast<int>(floorDiv(monthIndex, 12));
    t.month = static_cast<int>(monthIndex - static_cast<std::int64_t>(t.year) * 12) + 1;
    const int last = daysInMonth(t.year, t.month);
    if (t.day > last) t.day = last;
  }
  return civilMinutes(t) + static_cast<std::int64_t>(days) * kMinutesPerDay +
         static_cast<std::int64_t>(hours) * kMinutesPerHour + minutes;
}

CivilMinutes startOfCivilDay(CivilMinutes m) {
  return floorDiv(m, kMinutesPerDay) * kMinutesPerDay;
}

EnglishName readEnglishMonth(std::string_view text) {
  static constexpr std::string_view kMonths[] = {
      "January", "February", "March",     "April",   "May",      "June",
      "July",    "August",   "September", "October", "November", "December"};
  return readEnglishName(text, kMonths, 1);
}

EnglishName readEnglishWeekday(std::string_view text) {
  static constexpr std::string_view kWeekdays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                   "Thursday", "Friday", "Saturday"};
  return readEnglishName(text, kWeekdays, 0);
}

}  // namespace tarnwick
