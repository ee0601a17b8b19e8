#pragma once

// A statistics pane on a source held in memory: stored rows by player,
// session, street and position, and answers to the statistic queries by
// kind, position, player and street (with the counts' fill-when-zero
// protocol of the real queries). The pane runs on its own worker thread;
// settle() drains the main-thread queue until the pane rests.

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "panes/statistics/WickStatistics.h"
#include "platform/threads/MainThread.h"

namespace tarnwick::panes::testing {

class FakeSource : public StatisticsSource {
 public:
  using RowKey = std::tuple<std::string, std::string, int, int>;  // player, session, street, position
  using QueryKey = std::tuple<statistics::Kind, statistics::Pos, std::string, int>;
  struct Answer {
    std::int32_t value = 0, sessions = 0, hands = 0;
  };

  std::map<std::string, std::int64_t> seats;  // session id -> seats
  std::map<RowKey, std::map<std::string, std::int64_t>> rows;
  std::map<QueryKey, Answer> answers;

  // Sets one counter of a stored row (the row then exists).
  void row(const std::string& player, const std::string& session, int street, int position,
           const std::map<std::string, std::int64_t>& values);

  std::optional<SessionFacts> sessionFacts(const std::string& sessionId) override;
  std::optional<CounterRow> sessionRow(const std::string& player, const std::string& sessionId,
                                       int street, int position) override;
  void beginIntervalRun(const statistics::StatsInterval& interval, std::uint32_t kinds) override;
  std::int32_t query(statistics::Kind kind, statistics::Pos pos, const std::string& player,
                     std::int32_t street, std::int32_t& sessionCount,
                     std::int32_t& totalHandCount) override;
  void endIntervalRun() override;

  // What was asked (worker thread; read after settle()).
  std::vector<QueryKey> asked;
  std::vector<RowKey> rowsRead;
  statistics::StatsInterval interval;
  int runsBegun = 0, runsEnded = 0;
  // Called on the worker thread before each query and row read.
  std::function<void()> beforeRead;
};

class RecordingListener : public StatisticsPaneListener {
 public:
  void redisplay() override { calls.push_back("redisplay"); }
  void startStatisticsProgressIndicatorAnimation() override { calls.push_back("start"); }
  void stopStatisticsProgressIndicatorAnimation() override { calls.push_back("stop"); }
  void setSessionIntervalCount(int count) override {
    calls.push_back("count " + std::to_string(count));
  }
  void setNoSessionsFoundMode() override { calls.push_back("no sessions"); }
  void enablePlayerCountButtons() override { calls.push_back("player count buttons"); }
  void enableAllPlayerCountButtons() override { calls.push_back("all player count buttons"); }
  void enablePositionButtonsDependingOnSeatCount(int seats) override {
    calls.push_back("position buttons " + std::to_string(seats));
  }
  bool saw(const std::string& call) const;
  std::vector<std::string> calls;
};

// A pane of 800 x 400 on a fake source, in front, with ten sessions in the
// list and "S1" shown.
struct PaneRig {
  FakeSource source;
  QueuedMainThread main;
  RecordingListener listener;
  WickStatistics pane{source, main, 800, 400};

  PaneRig();
  ~PaneRig();
  // Chooses players (names in popups 1-4, none for an empty popup) and
  // statistics.
  void choose(const std::array<std::optional<std::string>, kPlayerSlots>& players,
              const std::array<int, kStatisticSlots>& statistics);
  // recalculate (unless `request` is false), then drains until every run
  // asked for has finished; the published object, which must hold the
  // requested settings.
  StatisticsPublishedPtr settle(bool request = true);
};

}  // namespace tarnwick::panes::testing
