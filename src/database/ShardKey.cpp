#include "database/ShardKey.h"

#include <time.h>

#include <charconv>

namespace tarnwick {

namespace {

// Reads a plain decimal number (no sign, no leading zero unless it is "0")
// that fills the whole text.
std::optional<int> plainNumber(std::string_view text) {
  if (text.empty() || text.size() > 6) return std::nullopt;
  if (text.size() > 1 && text.front() == '0') return std::nullopt;
  int value = 0;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || p != text.data() + text.size()) return std::nullopt;
  return value;
}

struct DateFields {
  int year, month, day, hour, minute;
};

// "%Y/%m/%d %H:%M" with fixed widths; leading zeros allowed as strptime does.
std::optional<DateFields> parseDate(std::string_view dt) {
  auto digits = [&](std::size_t pos, std::size_t n) -> std::optional<int> {
    if (pos + n > dt.size()) return std::nullopt;
    int v = 0;
    for (std::size_t i = pos; i < pos + n; ++i) {
      if (dt[i] < '0' || dt[i] > '9') return std::nullopt;
      v = v * 10 + (dt[i] - '0');
    }
    return v;
  };
  if (dt.size() != 16 || dt[4] != '/' || dt[7] != '/' || dt[10] != ' ' || dt[13] != ':')
    return std::nullopt;
  auto y = digits(0, 4), mo = digits(5, 2), d = digits(8, 2), h = digits(11, 2),
       mi = digits(14, 2);
  if (!y || !mo || !d || !h || !mi) return std::nullopt;
  if (*mo < 1 || *mo > 12 || *d < 1 || *d > 31 || *h > 23 || *mi > 59) return std::nullopt;
  return DateFields{*y, *mo, *d, *h, *mi};
}

}  // namespace

std::string ShardKey::relativePath() const {
  return std::to_string(year) + "/" + std::to_string(month) + "/s1" + std::to_string(part) +
         ".qvdb";
}

int monthPartForDay(int day) {
  if (day < 1 || day > 31) return 0;
  if (day <= 7) return 1;
  if (day <= 14) return 2;
  if (day <= 21) return 3;
  return 4;
}

std::optional<ShardKey> shardForSessionDate(std::string_view dt) {
  auto f = parseDate(dt);
  if (!f) return std::nullopt;
  return ShardKey{f->year, f->month, monthPartForDay(f->day)};
}

std::optional<std::int64_t> sessionDateToUnix(std::string_view dt) {
  auto f = parseDate(dt);
  if (!f) return std::nullopt;
  tzset();
  struct tm tm {};
  tm.tm_year = f->year - 1900;
  tm.tm_mon = f->month - 1;
  tm.tm_mday = f->day;
  tm.tm_hour = f->hour;
  tm.tm_min = f->minute;
  tm.tm_isdst = -1;
  time_t t = mktime(&tm);
  if (t == static_cast<time_t>(-1)) return std::nullopt;  // never a whole minute
  return static_cast<std::int64_t>(t);
}

ShardKey shardForUnixTime(std::int64_t seconds) {
  tzset();
  time_t t = static_cast<time_t>(seconds);
  struct tm tm {};
  localtime_r(&t, &tm);
  return ShardKey{tm.tm_year + 1900, tm.tm_mon + 1, monthPartForDay(tm.tm_mday)};
}

std::optional<ShardKey> shardFromRelativePath(std::string_view path) {
  auto slash1 = path.find('/');
  if (slash1 == std::string_view::npos) return std::nullopt;
  auto slash2 = path.find('/', slash1 + 1);
  if (slash2 == std::string_view::npos) return std::nullopt;
  auto year = plainNumber(path.substr(0, slash1));
  auto month = plainNumber(path.substr(slash1 + 1, slash2 - slash1 - 1));
  std::string_view file = path.substr(slash2 + 1);
  if (!year || !month || file.size() != 8 || file.substr(0, 2) != "s1" ||
      file.substr(3) != ".qvdb")
    return std::nullopt;
  int part = file[2] - '0';
  ShardKey key{*year, *month, part};
  if (!key.valid()) return std::nullopt;
  return key;
}

}  // namespace tarnwick
