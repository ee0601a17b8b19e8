#pragma once

// Where the statistics pane's worker reads its numbers: the current
// session's record and its stored statistics rows (one per player, street
// and position), and the statistic queries over an interval. The store
// implementation reads through the statistics pane's own contexts (ThreadCode::StatisticsPane)
// on the worker thread; tests give their own.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "database/Rows.h"
#include "statistics/StatisticKinds.h"
#include "statistics/StatsInterval.h"

namespace tarnwick {
class StoreContexts;
namespace statistics {
class StatisticQueries;
}
}  // namespace tarnwick

namespace tarnwick::panes {

// A stored statistics row: the value of a counter key ("VCA",
// "handCountShort"), a missing value read as 0.
using CounterRow = std::function<std::int64_t(std::string_view key)>;

struct SessionFacts {
  std::int64_t seats = 0;
};

class StatisticsSource {
 public:
  virtual ~StatisticsSource() = default;

  // The session's record; nullopt when there is none.
  virtual std::optional<SessionFacts> sessionFacts(const std::string& sessionId) = 0;
  // The row of a player and session for a statistics street (0 all
  // streets, 1-4, 5 showdown) and position index (0-9); nullopt when none.
  virtual std::optional<CounterRow> sessionRow(const std::string& player,
                                               const std::string& sessionId, int street,
                                               int position) = 0;

  // Interval runs: the interval settings and the kinds the run will ask
  // for, then the queries (the protocol of the named statistic queries:
  // the counts are filled only when they hold 0; a failed or empty read
  // answers 0), then the end of the run.
  virtual void beginIntervalRun(const statistics::StatsInterval& interval,
                                std::uint32_t kinds) = 0;
  virtual std::int32_t query(statistics::Kind kind, statistics::Pos pos,
                             const std::string& player, std::int32_t street,
                             std::int32_t& sessionCount, std::int32_t& totalHandCount) = 0;
  virtual void endIntervalRun() = 0;
};

// What a hand list needs from the sessions store (the statistics pane's
// own reader on the main thread).
class StatisticsHandSource {
 public:
  virtual ~StatisticsHandSource() = default;
  virtual std::optional<SessionRow> session(const std::string& sessionId) = 0;
  // The session's hands ordered by handid.
  virtual std::vector<HandRow> hands(const std::string& sessionId) = 0;
};

// The store: the session record and rows through the statistics pane's
// contexts, the interval through the statistic queries' pane reader.
std::unique_ptr<StatisticsSource> makeStoreStatisticsSource(StoreContexts& contexts,
                                                            statistics::StatisticQueries& queries);
// The hand lists' reader: a sessions context of its own, for the main
// thread, on the stores' shard registry.
std::unique_ptr<StatisticsHandSource> makeStoreStatisticsHandSource(StoreContexts& contexts);

}  // namespace tarnwick::panes
