#pragma once

// Serving the GUI thread while a widget test waits on an event: the queue is
// drained between looks, so the main window's hand-overs run while the test
// waits, within the generous limit of a wait on an event.

#include <QCoreApplication>
#include <QEventLoop>

#include "common/WaitFor.h"

namespace tarnwick::testing {

template <class Pred>
bool spinUntil(Pred done) {
  return waitUntil(done, [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 10); });
}

}  // namespace tarnwick::testing
