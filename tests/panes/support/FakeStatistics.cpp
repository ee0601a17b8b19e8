/*
 * Answers the pane's reads from maps that a test fills, and notes what was asked. A test fills the
 * source, chooses players and statistics, then settles and checks the published chart, the
 * listener's calls and the source's notes. The source takes no lock, so its maps should be filled
 * before a run begins and left alone until the pane rests.
 */
#include "panes/support/FakeStatistics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "common/WaitFor.h"

namespace tarnwick::panes::testing {

void FakeSource::row(const std::string& player, const std::string& session, int street,
                     int position, const std::map<std::string, std::int64_t>& values) {
  // Merges into an existing row: named counters are overwritten, others kept. An empty `values`
  // still creates the row, which then reads as all zeros rather than as absent.
  auto& r = rows[{player, session, street, position}];
  for (const auto& [k, v] : values) r[k] = v;
}

std::optional<SessionFacts> FakeSource::sessionFacts(const std::string& sessionId) {
  if (beforeRead) beforeRead();
  const auto it = seats.find(sessionId);
  if (it == seats.end()) return std::nullopt;
  return SessionFacts{it->second};
}

std::optional<CounterRow> FakeSource::sessionRow(const std::string& player,
                                                 const std::string& sessionId, int street,
                                                 int position) {
  if (beforeRead) beforeRead();
  // Noted before the lookup, so reads of rows that do not exist are recorded too.
  rowsRead.emplace_back(player, sessionId, street, position);
  const auto it = rows.find({player, sessionId, street, position});
  if (it == rows.end()) return std::nullopt;
  // The reader holds its own copy of the counters, so later changes to `rows` do not reach it. A
  // counter never set reads as 0.
  return CounterRow([values = it->second](std::string_view key) -> std::int64_t {
    const auto v = values.find(std::string(key));
    return v == values.end() ? 0 : v->second;
  });
}

void FakeSource::beginIntervalRun(const statistics::StatsInterval& iv, std::uint32_t) {
  interval = iv;
  ++runsBegun;
}

std::int32_t FakeSource::query(statistics::Kind kind, statistics::Pos pos,
                               const std::string& player, std::int32_t street,
                               std::int32_t& sessionCount, std::int32_t& totalHandCount) {
  if (beforeRead) beforeRead();
  asked.emplace_back(kind, pos, player, street);
  const auto it = answers.find({kind, pos, player, street});
  if (it == answers.end()) return 0;
  // The counts are filled only while zero, so the first answer wins: after one of 3 sessions, a
  // later one of 5 leaves 3. An SSP query leaves the hand count alone, and a query without an
  // answer touches neither.
  if (sessionCount == 0) sessionCount = it->second.sessions;
  if (totalHandCount == 0 && kind != statistics::Kind::SSP) totalHandCount = it->second.hands;
  return it->second.value;
}

void FakeSource::endIntervalRun() { ++runsEnded; }

bool RecordingListener::saw(const std::string& call) const {
  return std::find(calls.begin(), calls.end(), call) != calls.end();
}

PaneRig::PaneRig() {
  // Attached before the start, so no call from then on is missed.
  pane.setListener(&listener);
  pane.start();
  pane.setInFront(true);
  pane.setSessionTotalCount(10);
  pane.setCurrentSession("S1");
  source.seats["S1"] = 6;
}

PaneRig::~PaneRig() {
  // Ended before the drain, so that posts already queued run while the pane and listener still
  // exist.
  pane.terminate();
  main.drain();
}

void PaneRig::choose(const std::array<std::optional<std::string>, kPlayerSlots>& players,
                     const std::array<int, kStatisticSlots>& statistics) {
  std::array<int, kPlayerSlots> indices{};
  // Popup indices are 1-based with 0 for empty: Ann, none, Bob gives 1, 0, 3.
  for (std::size_t i = 0; i < players.size(); ++i) indices[i] = players[i] ? static_cast<int>(i) + 1 : 0;
  pane.setPlayerIndices(indices, players);
  pane.setStatisticsIndex(statistics);
}

StatisticsPublishedPtr PaneRig::settle(bool request) {
  if (request) pane.recalculate();
  // Waits for the worker, not for time: once it is idle every run asked for
  // has finished and made its posts. The bound only ends a test whose pane
  // never rests.
  if (!tarnwick::testing::waitUntil([&] { return pane.idle(); },
                                    [&] { main.drainFor(std::chrono::milliseconds(2)); })) {
    ADD_FAILURE() << "the statistics pane did not come to rest";
    return pane.published();
  }
  // Posts may still be queued when the worker turns idle; they run before the result is taken.
  main.drain();
  auto p = pane.published();
  // A run that ends with a message instead of a chart also counts as finished. The check does not
  // stop the test, so the caller may still receive null.
  EXPECT_TRUE(p && p->settings == pane.requested() &&
              (p->result.complete || !p->result.message.empty()))
      << "the pane rests without a finished chart of the requested settings";
  return p;
}

}  // namespace tarnwick::panes::testing
