// The request protocol of the chart panes: no request is lost, a stale run
// publishes nothing, a hidden pane computes nothing, and what is published
// is the settings the run used together with its result.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "common/WaitFor.h"
#include "panes/PaneWorker.h"

namespace tarnwick::panes {
namespace {

using namespace std::chrono_literals;

struct Settings {
  int value = 0;
  bool operator==(const Settings&) const = default;
};
struct Result {
  int computedFrom = 0;
  std::uint32_t pendingSeen = 0;
};
using Worker = PaneWorker<Settings, Result>;

// A compute step that can be held at a gate, and that records every run.
class Gate {
 public:
  void close() {
    std::lock_guard l(m_);
    open_ = false;
  }
  void open() {
    {
      std::lock_guard l(m_);
      open_ = true;
    }
    cv_.notify_all();
  }
  // Called by the run: tells that it entered, then waits for the gate.
  void pass() {
    std::unique_lock l(m_);
    ++entered_;
    cv_.notify_all();
    cv_.wait(l, [&] { return open_; });
  }
  bool waitEntered(int n) {
    std::unique_lock l(m_);
    return cv_.wait_for(l, tarnwick::testing::kEventLimit, [&] { return entered_ >= n; });
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  bool open_ = true;
  int entered_ = 0;
};

struct Recorder {
  std::mutex m;
  std::vector<int> computed;   // settings value of every run
  std::vector<int> published;  // settings value of every publish
  void run(int v) {
    std::lock_guard l(m);
    computed.push_back(v);
  }
};

// Waits until every run asked for has finished (bounded only for a worker
// that never rests); then the published settings must be the requested ones.
bool settles(Worker& w) {
  if (!tarnwick::testing::waitUntil([&] { return w.idle(); },
                                    [] { std::this_thread::sleep_for(1ms); }))
    return false;
  auto p = w.published();
  return p && p->settings == w.requested() && w.pending() == 0;
}

void set(Worker& w, int v) {
  w.update([v](Settings& s) { s.value = v; });
}

TEST(PaneWorker, RequestsDuringARunGiveExactlyOneFurtherRunWithTheNewestSettings) {
  Worker w;
  Gate gate;
  Recorder rec;
  w.start([&](Worker::Run& run) {
    rec.run(run.settings().value);
    if (run.settings().value == 1) gate.pass();
    if (!run.startOver()) run.publish({run.settings().value, run.pending()});
  });
  w.setInFront(true);
  gate.close();
  set(w, 1);
  ASSERT_TRUE(w.recalculate());
  ASSERT_TRUE(gate.waitEntered(1));
  for (int v : {2, 3, 4}) {
    set(w, v);
    EXPECT_TRUE(w.recalculate());
  }
  gate.open();
  ASSERT_TRUE(settles(w));
  EXPECT_EQ(rec.computed, (std::vector<int>{1, 4}));
  auto shown = w.published();
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->settings.value, 4);
  EXPECT_EQ(shown->result.computedFrom, 4);
}

TEST(PaneWorker, AStaleRunPublishesNothingEvenWhenItTries) {
  Worker w;
  Gate gate;
  std::atomic<int> refused{0};
  w.start([&](Worker::Run& run) {
    if (run.settings().value == 1) gate.pass();
    // Publishing without looking: the worker refuses a stale publish.
    if (!run.publish({run.settings().value, 0})) ++refused;
  });
  w.setInFront(true);
  gate.close();
  set(w, 1);
  w.recalculate();
  ASSERT_TRUE(gate.waitEntered(1));
  set(w, 2);
  w.recalculate();
  gate.open();
  ASSERT_TRUE(settles(w));
  EXPECT_EQ(refused.load(), 1);
  EXPECT_EQ(w.published()->settings.value, 2);
}

TEST(PaneWorker, AHiddenPaneComputesNothingAndAnUnchangedOneNeither) {
  Worker w;
  Recorder rec;
  w.start([&](Worker::Run& run) {
    rec.run(run.settings().value);
    run.publish({run.settings().value, 0});
  });
  set(w, 5);
  EXPECT_FALSE(w.recalculate());  // hidden
  std::this_thread::sleep_for(30ms);
  EXPECT_EQ(w.runCount(), 0u);

  w.setInFront(true);
  EXPECT_TRUE(w.recalculate());
  ASSERT_TRUE(settles(w));
  EXPECT_EQ(w.runCount(), 1u);

  // Nothing changed, no pending or force flag: no run.
  EXPECT_FALSE(w.recalculate());
  // Force counts once, and the change test clears it.
  w.setForceRecalculation();
  EXPECT_TRUE(w.settingsChangedSincePreviousDisplay());
  EXPECT_FALSE(w.settingsChangedSincePreviousDisplay());
  std::this_thread::sleep_for(30ms);
  EXPECT_EQ(w.runCount(), 1u);
  EXPECT_EQ(rec.computed, (std::vector<int>{5}));
}

TEST(PaneWorker, PendingFlagsReachTheRunThatPublishesAndForceCanBeKept) {
  Worker w;
  Gate gate;
  w.start([&](Worker::Run& run) {
    if (run.settings().value == 1) gate.pass();
    run.publish({run.settings().value, run.pending()});
  });
  w.setInFront(true);
  gate.close();
  set(w, 1);
  w.setPending(4);
  w.recalculate();
  ASSERT_TRUE(gate.waitEntered(1));
  // The first run took flag 4 and will be stale: the flag goes back.
  set(w, 2);
  w.setPending(1);
  w.recalculate();
  gate.open();
  ASSERT_TRUE(settles(w));
  EXPECT_EQ(w.published()->result.pendingSeen, 5u);

  // A pane whose change test keeps the force flag (the results pane).
  PaneWorker<Settings, Result> keeps({.changeTestClearsForce = false});
  keeps.setForceRecalculation();
  EXPECT_TRUE(keeps.settingsChangedSincePreviousDisplay());
  EXPECT_TRUE(keeps.settingsChangedSincePreviousDisplay());
}

TEST(PaneWorker, RequestsLandingAtTheEndsOfRunsAreNeverLost) {
  // Requests come while the worker is finishing runs; whatever the timing,
  // the worker always comes to rest showing the last settings requested.
  Worker w;
  std::atomic<int> spin{0};
  w.start([&](Worker::Run& run) {
    for (int i = 0; i < spin.load(); ++i) std::this_thread::yield();
    run.publish({run.settings().value, 0});
  });
  w.setInFront(true);
  for (int round = 0; round < 200; ++round) {
    spin = round % 7;
    set(w, round);
    w.recalculate();
    if (round % 3 == 0) std::this_thread::sleep_for(std::chrono::microseconds(round % 50));
    set(w, round + 1000);
    w.recalculate();
    ASSERT_TRUE(settles(w)) << "round " << round;
    EXPECT_EQ(w.published()->settings.value, round + 1000);
  }
}

TEST(PaneWorker, StopJoinsARunningWorkerAndLaterRequestsDoNothing) {
  Worker w;
  Gate gate;
  w.start([&](Worker::Run& run) {
    gate.pass();
    EXPECT_TRUE(run.startOver());  // the stop makes the run stale
    run.publish({1, 0});
  });
  w.setInFront(true);
  gate.close();
  set(w, 1);
  w.recalculate();
  ASSERT_TRUE(gate.waitEntered(1));
  std::thread stopper([&] { w.stop(); });
  while (!w.stopping()) std::this_thread::yield();
  gate.open();
  stopper.join();
  EXPECT_FALSE(w.published());
  set(w, 2);
  w.recalculate();
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(w.runCount(), 1u);
}

}  // namespace
}  // namespace tarnwick::panes
