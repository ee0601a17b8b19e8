/*
 * Sends each statistic query to one of two readers, picked by the thread code, and flattens the
 * optional answer to a plain integer. The generated members all lead to query; callNamed takes the
 * longer way, from the selector to its index in the named query table, then to the member at that
 * index. The readers hold their own interval settings, which must be in place before a query runs.
 */
#include "statistics/StatisticQueries.h"

#include <limits>

namespace tarnwick::statistics {

namespace {

// Every named member as a callable with one signature, in the order of
// namedQueries().
using Member = std::int32_t (*)(StatisticQueries&, std::string_view, std::int32_t,
                                std::int32_t&, std::int32_t&, ThreadCode);

#define TARNWICK_STREET_MEMBER_ENTRY(KIND, POS)                                            \
  [](StatisticQueries& q, std::string_view p, std::int32_t st, std::int32_t& sc,          \
     std::int32_t& th, ThreadCode t) { return q.get##KIND##POS(p, st, sc, th, t); },
// Drops the street so that showdown members fit the same signature; with no captures, the lambda
// converts to a plain function pointer.
#define TARNWICK_SHOWDOWN_MEMBER_ENTRY(KIND, POS)                                          \
  [](StatisticQueries& q, std::string_view p, std::int32_t, std::int32_t& sc,             \
     std::int32_t& th, ThreadCode t) { return q.get##KIND##POS(p, sc, th, t); },
#define TARNWICK_STREET_MEMBER_ENTRIES(KIND) \
  TARNWICK_STATISTIC_POSITIONS(TARNWICK_STREET_MEMBER_ENTRY, KIND)
#define TARNWICK_SHOWDOWN_MEMBER_ENTRIES(KIND) \
  TARNWICK_STATISTIC_POSITIONS(TARNWICK_SHOWDOWN_MEMBER_ENTRY, KIND)

// Runs parallel to the named query table by index alone. A changed order would still compile but
// answer with another query's number, so both lists must expand the same macros in the same order.
const Member kMembers[kNamedQueryCount] = {
    TARNWICK_STREET_STATISTIC_KINDS(TARNWICK_STREET_MEMBER_ENTRIES)
    TARNWICK_SHOWDOWN_STATISTIC_KINDS(TARNWICK_SHOWDOWN_MEMBER_ENTRIES)
    TARNWICK_LATE_STATISTIC_KINDS(TARNWICK_STREET_MEMBER_ENTRIES)
};

#undef TARNWICK_STREET_MEMBER_ENTRY
#undef TARNWICK_SHOWDOWN_MEMBER_ENTRY
#undef TARNWICK_STREET_MEMBER_ENTRIES
#undef TARNWICK_SHOWDOWN_MEMBER_ENTRIES

}  // namespace

StatisticQueries::StatisticQueries(StoreContexts& contexts)
    : hud_(contexts.hudThreadStatisticsReaderMOC(), "HUD statistics reader"),
      pane_(contexts.statisticsThreadStatisticsReaderMOC(), "statistics pane reader") {}

StatsReader* StatisticQueries::readerForThread(ThreadCode thread) {
  if (thread == ThreadCode::Hud) return &hud_;
  if (thread == ThreadCode::StatisticsPane) return &pane_;
  return nullptr;
}

std::int32_t StatisticQueries::query(Kind kind, Pos pos, std::string_view player,
                                     std::int32_t street, std::int32_t& sessionCount,
                                     std::int32_t& totalHandCount, ThreadCode thread) {
  StatsReader* reader = readerForThread(thread);
  if (!reader) return 0;
  return reader->sum(kind, pos, player, street, sessionCount, totalHandCount).value_or(0);
}

std::int32_t StatisticQueries::callNamed(std::string_view selector, std::string_view player,
                                         std::int32_t street, std::int32_t& sessionCount,
                                         std::int32_t& totalHandCount, ThreadCode thread) {
  const NamedQuery* q = findNamedQuery(selector);
  if (!q) return 0;
  // The subtraction is valid because findNamedQuery returns a pointer into this same array.
  auto index = static_cast<std::size_t>(q - namedQueries().data());
  return kMembers[index](*this, player, street, sessionCount, totalHandCount, thread);
}

std::int32_t StatisticQueries::getPlayerSessionCountWithStartEndDates(std::string_view player) {
  // The HUD reader's interval is used whatever the pane has set.
  const StatsInterval& interval = hud_.interval();
  IntervalPredicate pred = interval.calcType == 1 ? IntervalPredicate::PlaybackNonCareer
                                                  : IntervalPredicate::LivehudNonCareer;
  std::int64_t n = hud_.countSessions(pred, interval, player).value_or(0);
  // Clamps rather than narrows: a count of 3,000,000,000 answers 2147483647, where a bare cast
  // would turn negative.
  return n > std::numeric_limits<std::int32_t>::max() ? std::numeric_limits<std::int32_t>::max()
                                                      : static_cast<std::int32_t>(n);
}

}  // namespace tarnwick::statistics
