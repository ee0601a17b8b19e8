// The analysis pane's worker over sessions held in memory: which sessions
// qualify, what the progress bar and the info line are told, what is
// published, and requests that arrive during a run.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <thread>

#include "common/WaitFor.h"
#include "panes/analysis/AnalysisControls.h"
#include "panes/analysis/WickAnalysis.h"
#include "panes/support/AnalysisFixture.h"
#include "platform/threads/MainThread.h"

namespace tarnwick::panes {
namespace {

using testing::FakeAnalysisSource;
using testing::hand;
using testing::player;
using testing::session;

struct Recorder : AnalysisPaneListener {
  std::vector<std::string> infos;
  std::vector<double> resets;
  double bar = 0, increment = 0;
  int redisplays = 0, spinnerStarts = 0, spinnerStops = 0, noSessions = 0, enableOne = 0,
      enableAll = 0;
  void redisplay() override { ++redisplays; }
  void setAnalysisInfoText(const std::string& t) override { infos.push_back(t); }
  void startAnalysisProgressIndicatorAnimation() override { ++spinnerStarts; }
  void stopAnalysisProgressIndicatorAnimation() override { ++spinnerStops; }
  void resetAnalysisProgressBar(double inc) override {
    resets.push_back(inc);
    increment = inc;
    bar = 0;
  }
  void incrementAnalysisProgressBar() override { bar += increment; }
  void setNoSessionsFoundMode() override { ++noSessions; }
  void enablePlayerCountButtons() override { ++enableOne; }
  void enableAllPlayerCountButtons() override { ++enableAll; }
};

struct Rig {
  FakeAnalysisSource source;
  QueuedMainThread main;
  Recorder events;
  WickAnalysis pane{source, main};
  std::vector<std::string> ids;

  Rig() {
    pane.setListener(&events);
    pane.start();
  }
  ~Rig() {
    pane.terminate();
    main.drain();
  }
  // n sessions of Ann (hero) with two hands each, Ann in seat 2.
  void addSessions(int n, const std::string& type = "Cash") {
    for (int i = 0; i < n; ++i) {
      const std::string id = "S" + std::to_string(i);
      HandRow h1 = hand(1, 2, "AHAD"), h2 = hand(2, 2, "7C2D");
      source.add(session(id, {player("Ann", 0, {{1, 2, 2}})}, "Ann", type), {h1, h2});
      ids.push_back(id);
    }
  }
  // The pane comes to the front once the choice is made, so the one run it
  // asks for sees the whole choice: a setter of a pane in front asks for a
  // run of its own, which a slow worker may start before or after the
  // setters that follow.
  void choose(int type = kHoleCards) {
    pane.setSessions(static_cast<int>(ids.size()), ids);
    pane.setGraph(type);
    pane.setPlayerChoice(1, "Ann", "Ann");
    pane.setInFront(true);
    pane.recalculate();
  }
  // Waits until every run asked for has finished, then runs its posts.
  AnalysisPublishedPtr settle() {
    if (!tarnwick::testing::waitUntil([&] { return pane.idle(); },
                                      [&] { main.drainFor(std::chrono::milliseconds(2)); }))
      ADD_FAILURE() << "the analysis pane did not come to rest";
    main.drain();
    return pane.published();
  }
};

TEST(AnalysisPane, ProgressFromThirtySessions) {
  struct Case {
    int sessions;
    bool progress;
    double increment;
  } cases[] = {{29, false, 0}, {30, true, 100.0 / 30}, {250, true, 99.0 / 250}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sessions);
    Rig rig;
    rig.addSessions(c.sessions);
    rig.choose();
    auto shown = rig.settle();
    ASSERT_TRUE(shown);
    EXPECT_TRUE(shown->result.complete);
    EXPECT_EQ(shown->result.sessionsplayed, c.sessions);
    EXPECT_EQ(shown->result.thpcount, 2 * c.sessions);
    EXPECT_EQ(shown->result.bars.hitcounts[0], c.sessions);
    EXPECT_EQ(rig.events.resets.size(), c.progress ? 1u : 0u);
    if (c.progress) {
      EXPECT_DOUBLE_EQ(rig.events.increment, c.increment);
      EXPECT_NEAR(rig.events.bar, c.sessions < 100 ? 100.0 : 99.0, 1e-9);
      EXPECT_EQ(rig.events.infos.front(), "1 of " + std::to_string(c.sessions) + " sessions");
      EXPECT_EQ(rig.events.infos.back(), "");
    }
    EXPECT_EQ(rig.events.enableAll, 1);
    EXPECT_EQ(rig.events.spinnerStarts, 1);
    EXPECT_GE(rig.events.spinnerStops, 1);
  }
}

TEST(AnalysisPane, WhatQualifies) {
  Rig rig;
  rig.addSessions(2, "SNG");
  // Another hero's session and a session id without a record.
  rig.source.add(session("X", {player("Ann", 0, {{1, 1, 2}})}, "Bob"), {hand(1, 2, "AHAD")});
  rig.ids.push_back("X");
  rig.ids.push_back("missing");
  rig.pane.setGameType(1, 0);  // cash only: nothing qualifies
  rig.choose();
  auto shown = rig.settle();
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->result.sessioncount, 0);
  EXPECT_EQ(analysisInfoText(*shown), "No cash game sessions found for Ann");
  EXPECT_EQ(rig.events.noSessions, 1);
  rig.pane.setGameType(2, 0);
  shown = rig.settle();
  EXPECT_EQ(shown->result.sessioncount, 2);
  EXPECT_EQ(shown->result.sessionsplayed, 2);
}

TEST(AnalysisPane, NoSessionsAndNoPlayer) {
  Rig rig;
  rig.choose();
  rig.settle();
  EXPECT_FALSE(rig.pane.published());
  ASSERT_FALSE(rig.events.infos.empty());
  EXPECT_EQ(rig.events.infos.back(), "No sessions found");
  Rig none;
  none.addSessions(3);
  none.pane.setSessions(3, none.ids);
  none.pane.setInFront(true);
  none.pane.recalculate();
  none.settle();
  EXPECT_FALSE(none.pane.published());
}

TEST(AnalysisPane, RequestsDuringARunBringOneMoreRunWithTheLastSettings) {
  Rig rig;
  rig.addSessions(3);
  std::mutex m;
  std::condition_variable cv;
  bool entered = false, release = false;
  rig.source.onHands = [&](const std::string&) {
    std::unique_lock lock(m);
    entered = true;
    cv.notify_all();
    cv.wait(lock, [&] { return release; });
  };
  rig.choose(kHoleCards);
  {
    std::unique_lock lock(m);
    cv.wait(lock, [&] { return entered; });
  }
  const auto runs = rig.pane.runCount();
  rig.pane.setStreet(1);
  rig.pane.setGraph(kHandTypes);
  rig.pane.setGraph(kDraws);
  {
    std::lock_guard lock(m);
    release = true;
  }
  cv.notify_all();
  auto shown = rig.settle();
  ASSERT_TRUE(shown);
  EXPECT_EQ(rig.pane.runCount(), runs + 1);
  EXPECT_EQ(shown->settings.analysisType, kDraws);
  EXPECT_EQ(shown->settings.street, 1);
  EXPECT_EQ(rig.events.redisplays, 1);  // the abandoned run published nothing
  // It had counted one session when it stopped, and told the controls
  // nothing: only the last run's three sessions reach them.
  EXPECT_EQ(rig.events.enableOne, 0);
  EXPECT_EQ(rig.events.enableAll, 1);
}

}  // namespace
}  // namespace tarnwick::panes

namespace tarnwick::panes {
namespace {

TEST(AnalysisControlsTest, TypeAndStreetControls) {
  AnalysisControls c;
  std::vector<int> streets, graphs;
  c.setStreet = [&](int s) { streets.push_back(s); };
  c.setGraph = [&](int g) { graphs.push_back(g); };
  c.setanalysisgraph(kHandTypes);
  c.setanalysisstreet(4);  // river
  EXPECT_EQ(streets, std::vector<int>{3});
  c.setanalysisstreet(4);  // the same again: nothing
  EXPECT_EQ(streets.size(), 1u);
  // Draws from the river: back to any, preflop and river disabled.
  c.setanalysisgraph(kDraws);
  EXPECT_EQ(streets.back(), -1);
  EXPECT_EQ(c.streetControl().selected, 0);
  EXPECT_EQ(c.streetControl().enabled, (std::vector<bool>{true, false, true, true, false}));
  // Hole cards: the street stays, the whole control disabled, none shown.
  c.setanalysisstreet(2);
  c.setanalysisgraph(kHoleCards);
  EXPECT_EQ(streets.back(), 1);
  EXPECT_EQ(c.analysisCurrentStreet(), 1);
  EXPECT_EQ(c.streetControl().selected, -1);
  EXPECT_EQ(c.streetControl().enabled, std::vector<bool>(5, false));
  EXPECT_EQ(graphs, (std::vector<int>{kHandTypes, kDraws, kHoleCards}));
}

}  // namespace
}  // namespace tarnwick::panes
