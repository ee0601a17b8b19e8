#pragma once

// The update timer's imports as a widget test drives them: one import of the
// timer run to its end on the real controller, and the count of imports the
// controller has finished (from its trace).

#include <gtest/gtest.h>

#include <algorithm>

#include "app/ImportController.h"
#include "app/WickController.h"
#include "ui/support/SpinUntil.h"

namespace tarnwick::testing {

inline long finishedImports(const WickController& c) {
  return std::count(c.trace().begin(), c.trace().end(), "importFinished");
}

// One import of the update timer, to its end (a tick that comes while an
// import runs is dropped: it comes once the last has ended).
inline void timerImport(WickController& c) {
  ASSERT_TRUE(spinUntil([&] { return !c.importController().running(); }));
  const long before = finishedImports(c);
  c.newfiles(true);
  ASSERT_TRUE(spinUntil([&] { return finishedImports(c) > before; }));
  QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

}  // namespace tarnwick::testing
