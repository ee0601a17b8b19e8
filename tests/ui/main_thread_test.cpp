#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <memory>
#include <thread>

#include "common/WaitFor.h"
#include "platform/qt/QtMainThread.h"
#include "ui/support/SpinUntil.h"

namespace {

using tarnwick::QtMainThread;
using tarnwick::testing::spinUntil;

class QtMainThreadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!QCoreApplication::instance()) app_ = std::make_unique<QCoreApplication>(argc_, argv_);
  }
  int argc_ = 1;
  char name_[8] = "test_ui";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QCoreApplication> app_;
};

TEST_F(QtMainThreadTest, WorkerTasksRunOnTheGuiThread) {
  QtMainThread main;
  EXPECT_TRUE(main.isMainThread());
  const std::thread::id gui = std::this_thread::get_id();

  // From the GUI thread itself a waiting call runs inline.
  bool inlineRan = false;
  EXPECT_TRUE(main.runAndWait([&] { inlineRan = true; }));
  EXPECT_TRUE(inlineRan);

  std::atomic<bool> workerDone{false};
  std::atomic<bool> waitedResult{false};
  std::vector<int> order;
  std::thread::id ranOn;
  std::thread worker([&] {
    EXPECT_FALSE(main.isMainThread());
    main.post([&] { order.push_back(1); });
    main.post([&] { order.push_back(2); });
    // Waits until the GUI thread has run it, after the posts before it.
    waitedResult = main.runAndWait([&] {
      ranOn = std::this_thread::get_id();
      order.push_back(3);
    });
    workerDone = true;
  });
  EXPECT_TRUE(spinUntil([&] { return workerDone.load(); }));
  worker.join();
  EXPECT_TRUE(waitedResult.load());
  EXPECT_EQ(ranOn, gui);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST_F(QtMainThreadTest, ShutdownReleasesAWaitingWorker) {
  auto main = std::make_unique<QtMainThread>();
  std::atomic<int> ran{0};
  std::atomic<bool> returned{false};
  bool result = true;
  std::thread worker([&] {
    result = main->runAndWait([&] { ++ran; });
    returned = true;
  });
  // The GUI thread does not process events: the worker keeps waiting ...
  QThread::msleep(30);
  EXPECT_FALSE(returned.load());
  // ... until the program shuts the hand-over down (at quit, before joining).
  main->shutdown();
  worker.join();
  EXPECT_FALSE(result);
  QCoreApplication::processEvents();
  EXPECT_EQ(ran.load(), 0);
  main.reset();  // queued tasks die with it
  QCoreApplication::processEvents();
  EXPECT_EQ(ran.load(), 0);
}

}  // namespace
