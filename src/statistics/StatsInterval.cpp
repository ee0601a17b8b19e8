/*
 * Turns interval settings into the session dates a query reads. Calculation type and career mode
 * pick one of six predicates, predicateRange rewrites that predicate as a closed int64 range, and
 * dateRange chains the two steps. The results depend on the arguments alone, as no state is kept.
 */
#include "statistics/StatsInterval.h"

#include <limits>

namespace tarnwick::statistics {

IntervalPredicate intervalPredicate(const StatsInterval& interval) {
  switch (interval.calcType) {
    case 0:
      return interval.careerMode ? IntervalPredicate::StatpaneCareer
                                 : IntervalPredicate::StatpaneNonCareer;
    case 1:
      return interval.careerMode ? IntervalPredicate::PlaybackCareer
                                 : IntervalPredicate::PlaybackNonCareer;
    // Negative values land here too: 200 is stored as -56 and selects the live HUD.
    default:
      return interval.careerMode ? IntervalPredicate::LivehudCareer
                                 : IntervalPredicate::LivehudNonCareer;
  }
}

// Must agree with the bounds predicateRange reads: passKey stores 0 for a date reported unused, so
// intervals differing only there share sums.
bool predicateUsesEarliest(IntervalPredicate predicate) {
  return predicate == IntervalPredicate::StatpaneNonCareer ||
         predicate == IntervalPredicate::PlaybackNonCareer ||
         predicate == IntervalPredicate::LivehudNonCareer;
}

bool predicateUsesLatest(IntervalPredicate predicate) {
  return predicate == IntervalPredicate::StatpaneNonCareer ||
         predicate == IntervalPredicate::PlaybackCareer ||
         predicate == IntervalPredicate::PlaybackNonCareer;
}

DateRange dateRange(const StatsInterval& interval) {
  return predicateRange(intervalPredicate(interval), interval);
}

DateRange predicateRange(IntervalPredicate predicate, const StatsInterval& interval) {
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  // "sessionDate < latest" is "sessionDate <= latest - 1"; nothing is
  // below the smallest value.
  const auto before = [](std::int64_t latest) { return latest == kMin ? kMin : latest - 1; };
  // Has lo > hi, so empty() holds; {kMin, kMin} would still select one date.
  constexpr DateRange kNone{kMax, kMin};
  switch (predicate) {
    case IntervalPredicate::StatpaneCareer:
    case IntervalPredicate::LivehudCareer: return {kMin, kMax};
    case IntervalPredicate::StatpaneNonCareer: return {interval.earliest, interval.latest};
    case IntervalPredicate::PlaybackCareer:
      return interval.latest == kMin ? kNone : DateRange{kMin, before(interval.latest)};
    case IntervalPredicate::PlaybackNonCareer:
      // Dates 100 and 200 give {100, 199}; 100 and 100 give {100, 99}, which is empty.
      return interval.latest == kMin ? kNone : DateRange{interval.earliest, before(interval.latest)};
    case IntervalPredicate::LivehudNonCareer: return {interval.earliest, kMax};
  }
  return {kMin, kMax};
}

}  // namespace tarnwick::statistics
