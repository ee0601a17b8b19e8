// The thread primitives: the lock with a condition, the request worker of
// the panes and the HUD, and the queued main thread. Tests wait on events
// (bounded generously), never on time.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "common/WaitFor.h"
#include "platform/threads/ConditionLock.h"
#include "platform/threads/MainThread.h"
#include "platform/threads/PartsPool.h"
#include "platform/threads/RequestWorker.h"

namespace tarnwick {
namespace {

using namespace std::chrono_literals;

using testing::kEventLimit;

// Waits until every request made was followed by a finished run.
bool rests(const RequestWorker& worker) {
  return testing::waitUntil([&] { return worker.idle(); },
                            [] { std::this_thread::sleep_for(1ms); });
}

TEST(ConditionLock, LockingFollowsTheCondition) {
  ConditionLock lock(0);
  EXPECT_EQ(lock.condition(), 0);
  ASSERT_TRUE(lock.tryLock());
  EXPECT_FALSE(lock.tryLock());
  // Held: waiting for any condition times out.
  EXPECT_FALSE(lock.tryLockWhenCondition(0, 10ms));
  lock.unlockWithCondition(1);
  EXPECT_EQ(lock.condition(), 1);
  EXPECT_FALSE(lock.tryLockWhenCondition(0, 10ms));  // free but the wrong condition

  // A waiter for condition 2 wakes when another thread sets it, even though
  // that thread is not the one that took the lock.
  std::atomic<bool> woke{false};
  std::thread waiter([&] {
    lock.lockWhenCondition(2);
    woke = true;
    lock.unlockWithCondition(0);
  });
  lock.lock();
  std::this_thread::sleep_for(20ms);
  EXPECT_FALSE(woke.load());
  std::thread other([&] { lock.unlockWithCondition(2); });
  other.join();
  waiter.join();
  EXPECT_TRUE(woke.load());
  EXPECT_EQ(lock.condition(), 0);
  EXPECT_TRUE(lock.tryLock());
  lock.unlock();
}

// The pane and HUD protocol: requesters change the requested settings and
// ask for a run; the worker snapshots them, computes, and publishes only when
// no newer request came meanwhile. However requests and runs interleave, the
// newest settings requested end up published. Rounds of requests from several
// threads at once land at every point of the worker's loop, including the
// moment it takes a request.
TEST(RequestWorker, NoRequestIsLost) {
  constexpr int kRequesters = 3;
  // Busy threads share the cores with the worker: keep the rounds few enough
  // for a two-core machine, more than enough to hit every point of its loop.
  constexpr int kRounds = 400;
  std::mutex stateMutex;
  int requested = 0;   // the settings: the newest request's number
  int published = -1;  // what the last finished run saw
  std::atomic<int> runs{0};

  RequestWorker worker;
  worker.start([&](uint64_t gen) {
    int snapshot;
    {
      std::lock_guard g(stateMutex);
      snapshot = requested;
    }
    ++runs;
    for (int i = 0; i < snapshot % 5; ++i) {  // some work, polling as a pane does
      if (worker.startOver(gen)) return;
      std::this_thread::yield();
    }
    std::lock_guard g(stateMutex);
    if (!worker.startOver(gen)) published = snapshot;
  });

  std::atomic<int> round{0};
  std::atomic<int> done{0};
  std::atomic<bool> quit{false};
  int counter = 0;
  std::vector<std::thread> requesters;
  for (int t = 0; t < kRequesters; ++t) {
    requesters.emplace_back([&] {
      int seen = 0;
      while (!quit.load()) {
        if (round.load() == seen) {
          std::this_thread::yield();
          continue;
        }
        seen = round.load();
        {
          std::lock_guard g(stateMutex);
          requested = ++counter;
        }
        worker.request();
        ++done;
      }
    });
  }
  for (int r = 1; r <= kRounds; ++r) {
    done = 0;
    round = r;
    while (done.load() < kRequesters) std::this_thread::yield();
    int last;
    {
      std::lock_guard g(stateMutex);
      last = requested;
    }
    auto deadline = std::chrono::steady_clock::now() + 10s;
    bool seen = false;
    while (!seen && std::chrono::steady_clock::now() < deadline) {
      {
        std::lock_guard g(stateMutex);
        seen = published == last;
      }
      if (!seen) std::this_thread::yield();
    }
    if (!seen) {
      quit = true;
      for (auto& t : requesters) t.join();
      FAIL() << "round " << r << ": request " << last << " never ran";
    }
  }
  quit = true;
  for (auto& t : requesters) t.join();
  worker.stopAndJoin();
  EXPECT_GE(runs.load(), kRounds);
  EXPECT_LE(runs.load(), kRounds * kRequesters);
}

TEST(RequestWorker, RequestsDuringARunBringExactlyOneMoreRun) {
  std::mutex m;
  std::condition_variable cv;
  bool release = false;
  std::atomic<int> started{0};
  std::atomic<int> finished{0};
  RequestWorker worker;
  worker.start([&](uint64_t) {
    if (++started == 1) {
      std::unique_lock g(m);
      cv.wait(g, [&] { return release; });
    }
    ++finished;
  });
  worker.request();
  while (started.load() == 0) std::this_thread::sleep_for(1ms);
  uint64_t firstGen = worker.generation();
  for (int i = 0; i < 10; ++i) worker.request();
  EXPECT_TRUE(worker.startOver(firstGen));
  {
    std::lock_guard g(m);
    release = true;
  }
  cv.notify_all();
  // Idle: every request made has had its run, so no third run can follow.
  ASSERT_TRUE(rests(worker));
  EXPECT_EQ(started.load(), 2);
  EXPECT_EQ(finished.load(), 2);
  worker.stopAndJoin();
  EXPECT_TRUE(worker.startOver(worker.generation()));  // stopped runs always start over
}

TEST(RequestWorker, BeforeLoopRunsFirstAndStopJoinsAnIdleWorker) {
  std::vector<std::string> order;
  std::mutex m;
  std::condition_variable cv;
  auto record = [&](const char* step) {
    {
      std::lock_guard g(m);
      order.push_back(step);
    }
    cv.notify_all();
  };
  auto recorded = [&](std::size_t steps) {
    std::unique_lock g(m);
    return cv.wait_for(g, kEventLimit, [&] { return order.size() >= steps; });
  };
  {
    RequestWorker worker;
    worker.start([&](uint64_t) { record("run"); }, [&](uint64_t) { record("before"); });
    ASSERT_TRUE(recorded(1));
    EXPECT_TRUE(rests(worker));
    // No request, no run (the pause only gives a wrong run time to show).
    std::this_thread::sleep_for(20ms);
    {
      std::lock_guard g(m);
      EXPECT_EQ(order, std::vector<std::string>{"before"});
    }
    worker.request();
    ASSERT_TRUE(recorded(2));
    ASSERT_TRUE(rests(worker));
  }  // the destructor stops and joins the worker waiting for a request
  EXPECT_EQ(order, (std::vector<std::string>{"before", "run"}));
}

TEST(QueuedMainThread, PostedTasksRunInOrderWhenDrained) {
  QueuedMainThread main;
  EXPECT_TRUE(main.isMainThread());
  std::vector<int> seen;
  std::thread worker([&] {
    EXPECT_FALSE(main.isMainThread());
    for (int i = 0; i < 5; ++i) main.post([&seen, i] { seen.push_back(i); });
  });
  worker.join();
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(main.pending(), 5u);
  EXPECT_EQ(main.drain(), 5);
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST(QueuedMainThread, RunAndWaitBlocksTheWorkerUntilTheMainThreadRunsIt) {
  QueuedMainThread main;
  // On the main thread itself: inline, no deadlock.
  bool inlineRan = false;
  EXPECT_TRUE(main.runAndWait([&] { inlineRan = true; }));
  EXPECT_TRUE(inlineRan);

  std::atomic<bool> returned{false};
  std::thread::id ranOn;
  bool result = false;
  std::thread worker([&] {
    result = main.runAndWait([&] { ranOn = std::this_thread::get_id(); });
    returned = true;
  });
  while (main.pending() == 0) std::this_thread::sleep_for(1ms);
  std::this_thread::sleep_for(10ms);
  EXPECT_FALSE(returned.load());
  main.drain();
  worker.join();
  EXPECT_TRUE(result);
  EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST(QueuedMainThread, ShutdownReleasesWaitingWorkers) {
  QueuedMainThread main;
  std::atomic<int> ran{0};
  std::vector<std::thread> workers;
  std::atomic<int> refused{0};
  for (int i = 0; i < 4; ++i)
    workers.emplace_back([&] {
      if (!main.runAndWait([&] { ++ran; })) ++refused;
    });
  while (main.pending() < 4) std::this_thread::sleep_for(1ms);
  main.shutdown();
  for (auto& w : workers) w.join();
  EXPECT_EQ(ran.load(), 0);
  EXPECT_EQ(refused.load(), 4);
  std::thread late([&] { EXPECT_FALSE(main.runAndWait([&] { ++ran; })); });
  late.join();
  main.post([&] { ++ran; });
  EXPECT_EQ(main.drain(), 0);
}

// Every part of a burst runs exactly once and all have finished when the
// call returns, bursts after bursts; a part that itself splits its work,
// and bursts from several threads at once, run their parts too (on the
// calling thread when the pool is busy).
TEST(PartsPool, RunsEveryPartOnceBeforeReturning) {
  for (const auto& [parts, threads] : {std::pair{0, 4}, {1, 4}, {2, 2}, {4, 4}, {9, 3}, {16, 8}, {5, 1}}) {
    for (int burst = 0; burst < 50; ++burst) {
      std::vector<std::atomic<int>> ran(static_cast<std::size_t>(parts));
      runParts(parts, threads, [&](int k) { ran[static_cast<std::size_t>(k)].fetch_add(1); });
      for (int k = 0; k < parts; ++k) ASSERT_EQ(ran[static_cast<std::size_t>(k)].load(), 1) << parts;
    }
  }
  std::atomic<int> inner{0};
  runParts(3, 3, [&](int) { runParts(4, 4, [&](int) { inner.fetch_add(1); }); });
  EXPECT_EQ(inner.load(), 12);

  std::atomic<int> total{0};
  std::vector<std::thread> callers;
  for (int t = 0; t < 4; ++t)
    callers.emplace_back([&] {
      for (int burst = 0; burst < 100; ++burst) runParts(4, 2, [&](int) { total.fetch_add(1); });
    });
  for (auto& c : callers) c.join();
  EXPECT_EQ(total.load(), 4 * 100 * 4);
  EXPECT_GE(usefulThreads(4), 1);
  EXPECT_LE(usefulThreads(4), 4);
}

}  // namespace
}  // namespace tarnwick
