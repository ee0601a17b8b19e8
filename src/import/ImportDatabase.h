#pragma once

// The stores as the import uses them: the session writer, the index,
// statistics and results writers, behind the driver's hooks.

#include <memory>

#include "database/IndexStore.h"
#include "database/ResultsStore.h"
#include "database/SessionWriter.h"
#include "database/Tarnwick_AppDelegate.h"
#include "import/ImportDriver.h"
#include "statistics/StatisticsWriter.h"

namespace tarnwick {

class ImportDatabase {
 public:
  ImportDatabase(Tarnwick_AppDelegate& delegate, SupportDict& supportDict);

  // Fills the database hooks of `hooks` (the others are left as they are).
  void fillHooks(ImportHooks& hooks);

  SessionWriter& sessionWriter() { return writer_; }
  IndexStore& indexStore() { return index_; }
  ResultsStore& resultsStore() { return results_; }
  statistics::StatisticsWriter& statisticsWriter() { return statistics_; }

 private:
  SessionWriter writer_;
  IndexStore index_;
  ResultsStore results_;
  statistics::StatisticsWriter statistics_;
};

}  // namespace tarnwick
