#include <gtest/gtest.h>
#include <signal.h>

#include <QCoreApplication>
#include <QTimer>
#include <memory>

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
  QTimer::singleShot(0, [] { ::raise(SIGTERM); });
  QTimer::singleShot(5000, [&] {
    timedOut = true;
    QCoreApplication::exit(3);
  });
  EXPECT_EQ(QCoreApplication::exec(), 0);
  EXPECT_FALSE(timedOut);
}

}  // namespace
