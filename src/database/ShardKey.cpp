/*
 * Turns a session's date or a Unix time into the year, month and part of month that pick a
 * sessions shard, and turns such a key into its relative path and back. Both date routes end in
 * monthPartForDay, so a session on 12 March gets part 2 either way. The functions keep no state
 * and touch no file.
 */
#include "database/ShardKey.h"

#include <charconv>

#include "platform/time/LocalTime.h"

namespace tarnwick {

namespace {

// Reads a plain decimal number (no sign, no leading zero unless it is "0")
// that fills the whole text.
std::optional<int> plainNumber(std::string_view text) {
  // At most six digits keep the value well inside an int. Refusing a leading zero leaves each
  // number one spelling, so a folder "03" is not read as month 3.
  if (text.empty() || text.size() > 6) return std::nullopt;
  if (text.size() > 1 && text.front() == '0') return std::nullopt;
  int value = 0;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || p != text.data() + text.size()) return std::nullopt;
  return value;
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
  // The same reading as the session files' year and month folders.
  auto tm = parseLocalFields(dt, kSessionDateFormat);
  if (!tm) return std::nullopt;
  return ShardKey{tm->tm_year + 1900, tm->tm_mon + 1, monthPartForDay(tm->tm_mday)};
}

ShardKey shardForUnixTime(std::int64_t seconds) {
  std::tm tm = localFields(static_cast<time_t>(seconds));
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
  // The character needs no digit check of its own: anything but '1' to '4' gives a part that
  // valid() refuses. In "s12.qvdb" it is '2' - '0' = 2.
  int part = file[2] - '0';
  ShardKey key{*year, *month, part};
  if (!key.valid()) return std::nullopt;
  return key;
}

}  // namespace tarnwick
