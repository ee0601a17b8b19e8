#pragma once

// The import without a user interface: the support dictionary with its
// history folders, the stores and their writers as the driver's port to the
// stores, and no user interface.
// Used by the command-line import, and by tests and benchmarks that run the
// real import.

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "database/Tarnwick_AppDelegate.h"
#include "import/ImportDatabase.h"
#include "import/ImportDriver.h"
#include "model/SupportDict.h"

namespace tarnwick {

class HeadlessImport {
 public:
  // Reads the support dictionary of `dataFolder`, lists those of `folders`
  // that are neither listed nor inside a listed folder under free keys from
  // "101" up (beside the folders the player added), and opens every store.
  HeadlessImport(const std::string& dataFolder, const std::vector<std::string>& folders);
  ~HeadlessImport();
  HeadlessImport(const HeadlessImport&) = delete;
  HeadlessImport& operator=(const HeadlessImport&) = delete;

  // The stores that could not be opened as they are (empty when all opened).
  const std::vector<StoreProblem>& storeProblems() const { return problems_; }

  SupportDict& supportDict() { return supportDict_; }
  Tarnwick_AppDelegate& delegate() { return delegate_; }
  ImportDatabase& database() { return database_; }
  // The port the import reaches the stores through (the database unless a
  // caller puts another in front of it, e.g. one that forwards to it) and
  // its user interface; set before `run`, kept by the caller.
  void setStores(ImportStores& stores) { stores_ = &stores; }
  void setUi(ImportUi& ui) { ui_ = &ui; }
  // Leaves the statistics writer out.
  void withoutStatistics();
  // Threads that read sessions ahead (ImportDriver::importThreads).
  void setImportThreads(int threads) { importThreads_ = threads; }
  // Timer imports look at what changed in the folders, as the program's do
  // (ImportDriver::followFolderChanges); `unnotified` and `walkPeriod` as
  // there.
  void followFolderChanges(bool on, std::function<bool(const std::string&)> unnotified = {},
                           std::chrono::milliseconds walkPeriod = kFolderWalkPeriod) {
    follow_ = on;
    unnotified_ = std::move(unnotified);
    walkPeriod_ = walkPeriod;
  }

  // One import of every listed folder; false when it did not run.
  bool run(ImportDriver::Sender sender, int liveWindowSeconds = 3600);
  // Any thread: the import running ends after the session it is storing,
  // as the program's quit ends it, and a later run imports nothing.
  void cancel();
  ImportCounts lastCounts() const { return counts_; }
  // The live sessions the last import kept (timer and launch imports).
  const LiveSessions& liveSessions() const { return live_; }

  // Writes the support dictionary and closes the stores (also done by the
  // destructor).
  void finish();

 private:
  std::string dataFolder_;
  SupportDict supportDict_;
  Tarnwick_AppDelegate delegate_;
  std::vector<StoreProblem> problems_;
  ImportDatabase database_;
  ImportUi noUi_;
  ImportStores* stores_ = &database_;
  ImportUi* ui_ = &noUi_;
  ImportCounts counts_;
  LiveSessions live_;
  int importThreads_ = 0;
  bool follow_ = false;
  std::function<bool(const std::string&)> unnotified_;
  std::chrono::milliseconds walkPeriod_ = kFolderWalkPeriod;
  bool finished_ = false;
  // Guards driver_ against cancel() on another thread.
  std::mutex driverMutex_;
  bool cancelled_ = false;
  // The driver of the runs, made for the stores and window it was given.
  std::unique_ptr<ImportDriver> driver_;
  const ImportStores* driverStores_ = nullptr;
  const ImportUi* driverUi_ = nullptr;
};

}  // namespace tarnwick
