#pragma once

// The sessions store is split into one file per year, month and part of the
// month: "<year>/<month>/s1<part>.qvdb" under the data folder (no leading
// zeros). The part comes from the day of the session's date: days 1-7 part 1,
// 8-14 part 2, 15-21 part 3, 22 to the month's end part 4.

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarnwick {

struct ShardKey {
  int year = 0;
  int month = 0;  // 1..12
  int part = 0;   // 1..4

  auto operator<=>(const ShardKey&) const = default;
  bool valid() const { return month >= 1 && month <= 12 && part >= 1 && part <= 4; }
  // "2009/3/s12.qvdb"
  std::string relativePath() const;
};

// Part of the month for a day 1..31 (0 outside).
int monthPartForDay(int day);

// The shard of a session date as the session entry writes it,
// "%Y/%m/%d %H:%M" (the fields of the text, no time-zone conversion; the
// same reading that places the session files in their year and month folders).
// nullopt when the text is not such a date.
std::optional<ShardKey> shardForSessionDate(std::string_view dt);

// The shard of a Unix time, in the local time zone.
ShardKey shardForUnixTime(std::int64_t seconds);

// Parses a relative path "<year>/<month>/s1<part>.qvdb" back into its key.
std::optional<ShardKey> shardFromRelativePath(std::string_view path);

}  // namespace tarnwick
