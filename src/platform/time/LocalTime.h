#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace tarnwick {

// Dates and times in the local time zone (TZ), through the C library:
// strptime, mktime with tm_isdst = -1 (the zone decides about daylight
// saving), localtime_r and strftime. The formats use numeric fields, and
// strptime and strftime run in the "C" locale of the calling thread, so the
// results do not depend on the locale.

// The session date form, "%Y/%m/%d %H:%M" ("2009/05/12 14:30").
inline constexpr const char* kSessionDateFormat = "%Y/%m/%d %H:%M";

// Reads `text` with a fixed format; the whole text must match and the date
// must exist in the calendar ("2009/02/30" is refused). A wall-clock time
// skipped by a daylight-saving change is read as mktime places it.
std::optional<std::tm> parseLocalFields(std::string_view text, const char* format);
std::optional<time_t> parseLocal(std::string_view text, const char* format);

// Formats a moment in the local zone with a fixed format.
std::string formatLocal(time_t t, const char* format);

// "%Y/%m/%d %H:%M" in the local zone.
std::optional<time_t> parseSessionDate(std::string_view text);
std::string formatSessionDate(time_t t);

// The broken-down local time of a moment.
std::tm localFields(time_t t);

// The year and month (1-12) written in a session date, without going
// through the time zone; nullopt when the text is not a session date.
struct YearMonth {
  int year = 0;
  int month = 0;
  bool operator==(const YearMonth&) const = default;
};
std::optional<YearMonth> sessionDateYearMonth(std::string_view text);

// The local calendar year of a moment.
int localYear(time_t t);

}  // namespace tarnwick
