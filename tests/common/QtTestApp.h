#pragma once

// The one QApplication of a widget test program, made on first use on the
// offscreen platform (unless the test made it itself, on the platform of
// its choice).

#include <QApplication>

#include <cstdlib>

#include "platform/text/CForms.h"

namespace tarnwick::testing {

inline QApplication& qtTestApp() {
  static int argc = 1;
  static char name[] = "tarnwick_test";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    if (auto* made = qobject_cast<QApplication*>(QCoreApplication::instance())) return made;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    auto* a = new QApplication(argc, argv);
    // As the program does once its toolkit took the desktop's language.
    useCFormsForNumbersAndDates();
    QApplication::setQuitOnLastWindowClosed(false);
    return a;
  }();
  return *app;
}

}  // namespace tarnwick::testing
