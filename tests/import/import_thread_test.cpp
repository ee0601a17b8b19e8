// The import thread's one state: a cancel given at any moment after a start
// reaches the import, "running" never reads false while the thread is in its
// body, and a second start while one runs is refused. Meant to be run
// repeated (--gtest_repeat) and under the sanitizers.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>

#include "import/ImportThread.h"

namespace tarnwick {
namespace {

using namespace std::chrono_literals;

// A body that imports `sessions` sessions, checking for a cancel before
// each, and can be held at the start of its first session.
struct FakeImport {
  ImportThread& thread;
  int sessions = 3;
  std::atomic<int> stored{0};
  std::promise<void> entered{};        // the body began its first session
  std::shared_future<void> release{};  // the first session may finish
  std::function<void()> body() {
    return [this] {
      for (int i = 0; i < sessions && !thread.cancelled(); ++i) {
        if (i == 0) {
          entered.set_value();
          if (release.valid()) release.wait();
        }
        ++stored;
      }
    };
  }
};

TEST(ImportThread, CancelBeforeTheBodyStoresNothingAndDuringTheFirstSessionStoresOne) {
  enum class When { RightAfterStart, DuringFirstSession, Never };
  struct Case {
    When when;
    int stored;
  };
  for (const Case c : {Case{When::RightAfterStart, 0}, Case{When::DuringFirstSession, 1},
                       Case{When::Never, 3}}) {
    ImportThread thread;
    FakeImport import{thread};
    std::promise<void> gate;
    import.release = gate.get_future().share();
    // The cancel right after the request must not be lost, however soon the
    // thread gets going: the body is held until the cancel is in.
    std::promise<void> startGate;
    std::shared_future<void> started = startGate.get_future().share();
    ASSERT_TRUE(thread.start([&, body = import.body()] {
      started.wait();
      body();
    }));
    if (c.when == When::RightAfterStart) thread.cancel();
    startGate.set_value();
    if (c.when != When::RightAfterStart) {
      import.entered.get_future().wait();
      if (c.when == When::DuringFirstSession) thread.cancel();
    }
    gate.set_value();
    ASSERT_TRUE(thread.waitUntilIdle(5s));
    EXPECT_EQ(import.stored, c.stored) << static_cast<int>(c.when);
    EXPECT_TRUE(thread.joinIfIdle());
  }
}

TEST(ImportThread, RunningHoldsFromTheRequestUntilTheBodyEndsAndASecondStartIsRefused) {
  ImportThread thread;
  std::promise<void> gate;
  std::shared_future<void> open = gate.get_future().share();
  std::atomic<bool> inBody{false};
  ASSERT_TRUE(thread.start([&] {
    inBody = true;
    open.wait();
  }));
  // From the request on: never idle, whatever the new thread is doing.
  for (int i = 0; i < 1000; ++i) ASSERT_TRUE(thread.running());
  EXPECT_FALSE(thread.start([] { ADD_FAILURE() << "a second import ran"; }));
  EXPECT_FALSE(thread.joinIfIdle());  // no join while the import is under way
  EXPECT_FALSE(thread.waitUntilIdle(1ms));
  gate.set_value();
  ASSERT_TRUE(thread.waitUntilIdle(5s));
  EXPECT_TRUE(inBody);
  EXPECT_EQ(thread.state(), ImportThread::State::Idle);

  // A cancel while idle is not kept for the next import.
  thread.cancel();
  std::atomic<bool> sawCancel{true};
  ASSERT_TRUE(thread.start([&] { sawCancel = thread.cancelled(); }));
  ASSERT_TRUE(thread.waitUntilIdle(5s));
  EXPECT_FALSE(sawCancel);
}

TEST(ImportThread, DestroyingCancelsAndWaitsForTheBody) {
  std::atomic<int> sessions{0};
  {
    ImportThread thread;
    ASSERT_TRUE(thread.start([&] {
      while (!thread.cancelled()) {
        ++sessions;
        std::this_thread::sleep_for(100us);
      }
    }));
    while (sessions == 0) std::this_thread::yield();
  }  // must end: the destructor cancels, then waits
  EXPECT_GT(sessions, 0);
}

}  // namespace
}  // namespace tarnwick
