/*
 * Converts between text and local-zone times: parsing runs through parseLocalFields, whose fields
 * parseLocal turns into a moment and sessionDateYearMonth reads directly, while formatting and
 * localYear start from localFields.
 */
#include "platform/time/LocalTime.h"

#include <cstring>

#include "platform/text/CForms.h"

namespace tarnwick {

std::optional<std::tm> parseLocalFields(std::string_view text, const char* format) {
  std::string buf(text);  // strptime needs a terminated string
  // A NUL inside the text would end it early for strptime, so text holding one is refused.
  if (buf.size() != std::strlen(buf.c_str())) return std::nullopt;
  std::tm tm{};
  const char* end = nullptr;
  {
    CLocaleScope c;  // names and blanks as in "C", whatever the desktop's language
    end = ::strptime(buf.c_str(), format, &tm);
  }
  // A null end means no match; a character left at end means trailing text.
  if (!end || *end != '\0') return std::nullopt;
  // strptime accepts a day the month does not have; let mktime show it.
  std::tm check = tm;
  check.tm_isdst = -1;
  check.tm_hour = 12;  // away from daylight-saving changes
  check.tm_min = 0;
  check.tm_sec = 0;
  // mktime turns 2009/02/30 into March 2, so the day comes back as 2, not 30.
  if (::mktime(&check) == static_cast<time_t>(-1) || check.tm_mday != tm.tm_mday ||
      check.tm_mon != tm.tm_mon || check.tm_year != tm.tm_year)
    return std::nullopt;
  tm.tm_isdst = -1;
  return tm;
}

std::optional<time_t> parseLocal(std::string_view text, const char* format) {
  auto tm = parseLocalFields(text, format);
  if (!tm) return std::nullopt;
  tm->tm_isdst = -1;
  time_t t = ::mktime(&*tm);
  if (t == static_cast<time_t>(-1)) return std::nullopt;
  return t;
}

std::string formatLocal(time_t t, const char* format) {
  std::tm tm = localFields(t);
  char buf[128];
  CLocaleScope c;
  // A result that does not fit in 128 bytes gives n = 0 and so an empty string.
  size_t n = ::strftime(buf, sizeof buf, format, &tm);
  return std::string(buf, n);
}

std::optional<time_t> parseSessionDate(std::string_view text) {
  return parseLocal(text, kSessionDateFormat);
}

std::string formatSessionDate(time_t t) { return formatLocal(t, kSessionDateFormat); }

std::tm localFields(time_t t) {
  std::tm tm{};
  ::localtime_r(&t, &tm);
  return tm;
}

std::optional<YearMonth> sessionDateYearMonth(std::string_view text) {
  auto tm = parseLocalFields(text, kSessionDateFormat);
  if (!tm) return std::nullopt;
  // tm counts years from 1900 and months from 0: 109 and 4 become 2009 and 5.
  return YearMonth{tm->tm_year + 1900, tm->tm_mon + 1};
}

int localYear(time_t t) { return localFields(t).tm_year + 1900; }

}  // namespace tarnwick
