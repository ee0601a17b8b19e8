#pragma once

// The statistics interval settings: which of a player's sessions a
// statistic query sums (earliest and latest date, career mode, calculation
// type) and over which table-size class. A caller's settings are a value
// that travels with its queries, so two callers on two threads never see
// each other's settings.

#include <cstdint>
#include <string_view>

namespace tarnwick::statistics {

struct StatsInterval {
  std::int64_t earliest = 0;  // sessionDate lower bound, Unix seconds
  std::int64_t latest = 0;    // sessionDate upper bound, Unix seconds
  std::int32_t tableClass = 0;  // players_left: 1 full, 2 short, 3 heads-up, other all
  bool careerMode = false;
  // The caller: 0 statistics pane, 1 the HUD over the replayer (playback),
  // any other value the live HUD.
  std::int8_t calcType = 0;

  bool operator==(const StatsInterval&) const = default;
};

// The six interval predicates, chosen by calculation type and career mode.
enum class IntervalPredicate : std::uint8_t {
  StatpaneCareer,      // playerName = ?1
  StatpaneNonCareer,   // ... AND sessionDate BETWEEN ?2 AND ?3 (both included)
  PlaybackCareer,      // ... AND sessionDate < ?2 (the latest date)
  PlaybackNonCareer,   // ... AND sessionDate >= ?2 AND sessionDate < ?3
  LivehudCareer,       // playerName = ?1
  LivehudNonCareer,    // ... AND sessionDate >= ?2 (no upper bound)
};

IntervalPredicate intervalPredicate(const StatsInterval& interval);
// The SQL condition of a predicate: ?1 is the player name, followed by the
// dates the predicate uses, the earliest before the latest.
std::string_view predicateSql(IntervalPredicate predicate);
bool predicateUsesEarliest(IntervalPredicate predicate);
bool predicateUsesLatest(IntervalPredicate predicate);

// The sessionDate values an interval selects, as one closed range: the
// strict bounds of the playback predicates become inclusive ones (dates are
// whole seconds), a missing bound the end of the int64 range. Every
// predicate is then "playerName = ?1 AND sessionDate BETWEEN lo AND hi".
struct DateRange {
  std::int64_t lo;
  std::int64_t hi;
  bool empty() const { return lo > hi; }
  bool operator==(const DateRange&) const = default;
};
DateRange dateRange(const StatsInterval& interval);

// The calculation type as the setter stores it: the low 8 bits of the
// value (257 is stored as 1).
constexpr std::int8_t calculationTypeFromInt(int value) {
  return static_cast<std::int8_t>(value);
}

}  // namespace tarnwick::statistics
