#pragma once

// The stores as the import uses them: the session writer, the index,
// statistics and results writers, behind the driver's hooks.

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "database/IndexStore.h"
#include "database/ResultsStore.h"
#include "database/SessionWriter.h"
#include "database/Tarnwick_AppDelegate.h"
#include "import/ImportDriver.h"
#include "statistics/StatisticsWriter.h"

namespace tarnwick {

// A parsed session's Hands and Actions records and its players' statistics
// counters, made on an import worker thread before the session is stored.
struct PreparedStores {
  std::string id;
  PreparedHands hands;
  std::vector<PlayerRow> players;
  statistics::SessionCounts counts;  // empty when statistics are left out
};

class ImportDatabase {
 public:
  ImportDatabase(Tarnwick_AppDelegate& delegate, SupportDict& supportDict);

  // Fills the database hooks of `hooks` (the others are left as they are).
  void fillHooks(ImportHooks& hooks);
  // Whether the prepared work counts statistics (on unless left out).
  void setCountStatistics(bool count) { countStatistics_ = count; }
  // The work of prepareStores (any thread).
  std::shared_ptr<const PreparedStores> prepare(const std::string& id, const SessionEntry& entry,
                                                const SessionFile& parsed) const;

  SessionWriter& sessionWriter() { return writer_; }
  IndexStore& indexStore() { return index_; }
  ResultsStore& resultsStore() { return results_; }
  statistics::StatisticsWriter& statisticsWriter() { return statistics_; }

 private:
  SessionWriter writer_;
  IndexStore index_;
  ResultsStore results_;
  statistics::StatisticsWriter statistics_;
  std::atomic<bool> countStatistics_{true};
  // The prepared work of the session being stored (import thread).
  const PreparedStores* prepared_ = nullptr;
};

}  // namespace tarnwick
