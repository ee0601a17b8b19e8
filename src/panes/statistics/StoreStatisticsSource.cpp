// The statistics pane's reads from the stores, on its worker thread: the
// session record through the pane's sessions context, one stored row per
// player, session, street and position, and the interval sums through the
// statistic queries' pane reader, whose interval settings are this worker's
// own.

#include "database/StoreContexts.h"
#include "panes/statistics/StatisticsClick.h"
#include "panes/statistics/StatisticsSource.h"
#include "statistics/StatisticQueries.h"
#include "statistics/StatisticsWriter.h"

namespace tarnwick::panes {

namespace {

class StoreStatisticsSource final : public StatisticsSource {
 public:
  StoreStatisticsSource(StoreContexts& contexts, statistics::StatisticQueries& queries)
      : sessions_(contexts.statisticsThreadSessionsReaderMOC()),
        statistics_(contexts.statisticsThreadStatisticsReaderMOC()),
        reader_(queries.paneReader()) {}

  std::optional<SessionFacts> sessionFacts(const std::string& sessionId) override {
    const auto records = sessions_.fetchSessions(sessionId, "statistics pane");
    if (records.empty()) return std::nullopt;
    return SessionFacts{records.front().seats};
  }

  std::optional<CounterRow> sessionRow(const std::string& player, const std::string& sessionId,
                                       int street, int position) override {
    auto record = statistics::getPlayerStatisticsObjectForPlayer(statistics_, player, sessionId,
                                                                 street, position);
    if (!record) return std::nullopt;
    return CounterRow([r = std::move(*record)](std::string_view key) { return r.count(key); });
  }

  void beginIntervalRun(const statistics::StatsInterval& interval, std::uint32_t kinds) override {
    reader_.setInterval(interval);
    reader_.beginRun(kinds);
  }

  std::int32_t query(statistics::Kind kind, statistics::Pos pos, const std::string& player,
                     std::int32_t street, std::int32_t& sessionCount,
                     std::int32_t& totalHandCount) override {
    return reader_.sum(kind, pos, player, street, sessionCount, totalHandCount).value_or(0);
  }

  void endIntervalRun() override { reader_.endRun(); }

 private:
  // The statistics pane worker's own contexts and statistics reader.
  SessionsContext& sessions_;
  StoreContext& statistics_;
  statistics::StatsReader& reader_;
};

// Hand lists are read on the main thread through a sessions context of
// their own, so a click never waits for a run of the worker.
class StoreStatisticsHandSource final : public StatisticsHandSource {
 public:
  explicit StoreStatisticsHandSource(StoreContexts& contexts)
      : context_(contexts.shardRegistry(), "statistics hand list", false) {}

  std::optional<SessionRow> session(const std::string& sessionId) override {
    auto records = context_.fetchSessions(sessionId, "statistics hand list");
    if (records.empty()) return std::nullopt;
    return std::move(records.front());
  }

  std::vector<HandRow> hands(const std::string& sessionId) override {
    HandQuery query;
    query.fields = handListFields();
    return context_.fetchHands(sessionId, query, "statistics hand list");
  }

 private:
  SessionsContext context_;
};

}  // namespace

std::unique_ptr<StatisticsHandSource> makeStoreStatisticsHandSource(StoreContexts& contexts) {
  return std::make_unique<StoreStatisticsHandSource>(contexts);
}

std::unique_ptr<StatisticsSource> makeStoreStatisticsSource(StoreContexts& contexts,
                                                            statistics::StatisticQueries& queries) {
  return std::make_unique<StoreStatisticsSource>(contexts, queries);
}

}  // namespace tarnwick::panes
