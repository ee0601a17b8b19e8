#include "statistics/StatsInterval.h"

namespace tarnwick::statistics {

IntervalPredicate intervalPredicate(const StatsInterval& interval) {
  switch (interval.calcType) {
    case 0:
      return interval.careerMode ? IntervalPredicate::StatpaneCareer
                                 : IntervalPredicate::StatpaneNonCareer;
    case 1:
      return interval.careerMode ? IntervalPredicate::PlaybackCareer
                                 : IntervalPredicate::PlaybackNonCareer;
    default:
      return interval.careerMode ? IntervalPredicate::LivehudCareer
                                 : IntervalPredicate::LivehudNonCareer;
  }
}

std::string_view predicateSql(IntervalPredicate predicate) {
  switch (predicate) {
    case IntervalPredicate::StatpaneCareer:
    case IntervalPredicate::LivehudCareer: return "playerName = ?1";
    case IntervalPredicate::StatpaneNonCareer:
      return "playerName = ?1 AND sessionDate >= ?2 AND sessionDate <= ?3";
    case IntervalPredicate::PlaybackCareer: return "playerName = ?1 AND sessionDate < ?2";
    case IntervalPredicate::PlaybackNonCareer:
      return "playerName = ?1 AND sessionDate >= ?2 AND sessionDate < ?3";
    case IntervalPredicate::LivehudNonCareer: return "playerName = ?1 AND sessionDate >= ?2";
  }
  return "playerName = ?1";
}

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

}  // namespace tarnwick::statistics
