#include <gtest/gtest.h>
#include <signal.h>

#include <QCoreApplication>
#include <QTimer>

#include "platform/qt/QuitOnSignals.h"

namespace {

// SIGTERM ends the event loop normally (exec returns 0) instead of killing
// the process, so the program can stop its threads in order.
TEST(QuitOnSignals, TerminationSignalQuitsTheEventLoop) {
  int argc = 1;
  char name[] = "test_ui";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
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
