#include <gtest/gtest.h>
#include <signal.h>

#include <QCoreApplication>
#include <QTimer>
#include <memory>

#include "common/WaitFor.h"
#include "platform/qt/QuitOnSignals.h"

namespace {

// SIGTERM ends the event loop normally (exec returns 0) instead of killing
// the process, so the program can stop its threads in order.
TEST(QuitOnSignals, TerminationSignalQuitsTheEventLoop) {
  int argc = 1;
  char name[] = "test_ui";
  char* argv[] = {name, nullptr};
  // The widget tests of this program may already have made the application.
  std::unique_ptr<QCoreApplication> own;
  if (!QCoreApplication::instance()) own = std::make_unique<QCoreApplication>(argc, argv);
  QCoreApplication& app = *QCoreApplication::instance();
  tarnwick::quitOnTerminationSignals(app);
  bool timedOut = false;
  // The limit's timer goes with this test: left pending in the shared
  // application it would end a later test's event loop and write to this
  // frame after it is gone.
  QObject scope;
  QTimer::singleShot(0, &scope, [] { ::raise(SIGTERM); });
  QTimer::singleShot(tarnwick::testing::kEventLimit, &scope, [&] {
    timedOut = true;
    QCoreApplication::exit(3);
  });
  EXPECT_EQ(QCoreApplication::exec(), 0);
  EXPECT_FALSE(timedOut);
}

}  // namespace
