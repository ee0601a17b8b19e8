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

// The six interval predicates, chosen by calculation type and career mode:
// which of the player's rows (by sessionDate) they select.
enum class IntervalPredicate : std::uint8_t {
  StatpaneCareer,      // every row
  StatpaneNonCareer,   // earliest <= sessionDate <= latest
  PlaybackCareer,      // sessionDate < latest
  PlaybackNonCareer,   // earliest <= sessionDate < latest
  LivehudCareer,       // every row
  LivehudNonCareer,    // earliest <= sessionDate (no upper bound)
};

IntervalPredicate intervalPredicate(const StatsInterval& interval);
bool predicateUsesEarliest(IntervalPredicate predicate);
bool predicateUsesLatest(IntervalPredicate predicate);

// The sessionDate values a predicate selects, as one closed range: the
// strict bounds of the playback predicates become inclusive ones (dates are
// whole seconds), a missing bound the end of the int64 range.
struct DateRange {
  std::int64_t lo;
  std::int64_t hi;
  bool empty() const { return lo > hi; }
  bool operator==(const DateRange&) const = default;
};
DateRange predicateRange(IntervalPredicate predicate, const StatsInterval& interval);
// The range of the interval's own predicate.
DateRange dateRange(const StatsInterval& interval);

// The calculation type as the setter stores it: the low 8 bits of the
// value (257 is stored as 1).
constexpr std::int8_t calculationTypeFromInt(int value) {
  return static_cast<std::int8_t>(value);
}

}  // namespace tarnwick::statistics
