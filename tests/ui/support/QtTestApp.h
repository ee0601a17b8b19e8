#pragma once

#include <QApplication>

namespace tarnwick::testing {

// The one QApplication of a widget test program, made on first use.
QApplication& qtTestApp();

}  // namespace tarnwick::testing
