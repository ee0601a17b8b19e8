/*
 * Creates the QApplication on the first call and returns the same one afterwards; a
 * QT_QPA_PLATFORM already set wins over offscreen.
 */
#include "ui/support/QtTestApp.h"

#include <cstdlib>

namespace tarnwick::testing {

QApplication& qtTestApp() {
  // QApplication keeps referring to argc and argv, so they must live as long as it does.
  static int argc = 1;
  static char name[] = "test_ui";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    auto* a = new QApplication(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    return a;
  }();
  return *app;
}

}  // namespace tarnwick::testing
