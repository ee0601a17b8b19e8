// The headless import: the support dictionary, the stores and one import
// driver for the runs asked of it.

#include "import/HeadlessImport.h"

#include "import/HistoryFolders.h"
#include "import/ImportGuard.h"
#include "platform/paths/Paths.h"

namespace tarnwick {

namespace {

SupportDict& readWithFolders(SupportDict& sd, const std::vector<std::string>& folders) {
  sd.readSupportDict();
  // A folder listed already (or inside one) is scanned with it; the others
  // take free keys, so that the folders the player added stay listed.
  listHandHistoryFolders(sd, folders, homeFolder(PathEnvironment::fromProcess()).path);
  return sd;
}

std::vector<StoreProblem> withoutWhatTheImportMends(std::vector<StoreProblem> problems,
                                                    const std::string& dataFolder) {
  leaveOutWhatTheNextImportMends(problems, dataFolder);
  return problems;
}

}  // namespace

HeadlessImport::HeadlessImport(const std::string& dataFolder,
                               const std::vector<std::string>& folders)
    : dataFolder_(dataFolder),
      supportDict_(dataFolder),
      delegate_(dataFolder),
      problems_(withoutWhatTheImportMends(
          (readWithFolders(supportDict_, folders),
           delegate_.initializeAllManagedObjectContexts(&supportDict_)),
          delegate_.stores().dataFolder().string())),
      database_(delegate_, supportDict_) {}

HeadlessImport::~HeadlessImport() { finish(); }

void HeadlessImport::withoutStatistics() { database_.setWithStatistics(false); }

bool HeadlessImport::run(ImportDriver::Sender sender, int liveWindowSeconds) {
  // One driver for every run, as the program keeps one: the live tables it
  // follows carry over from one run to the next.
  if (!driver_ || driverStores_ != stores_ || driverUi_ != ui_) {
    auto driver = std::make_unique<ImportDriver>(supportDict_, dataFolder_, *stores_, *ui_);
    if (follow_) driver->followFolderChanges(unnotified_, walkPeriod_);
    std::lock_guard g(driverMutex_);
    driver->stop_requested = cancelled_;
    driver_ = std::move(driver);
    driverStores_ = stores_;
    driverUi_ = ui_;
  }
  ImportDriver& driver = *driver_;
  driver.liveWindowSeconds = liveWindowSeconds;
  driver.importThreads = importThreads_;
  const bool ran = driver.parseHistoryFiles(sender);
  counts_ = driver.lastCounts();
  live_ = driver.liveSessions();
  return ran;
}

void HeadlessImport::cancel() {
  std::lock_guard g(driverMutex_);
  cancelled_ = true;
  if (driver_) driver_->stop_requested = true;
}

void HeadlessImport::finish() {
  if (finished_) return;
  finished_ = true;
  {
    std::lock_guard g(driverMutex_);
    driver_.reset();
  }
  // The list's file alone holds the import when it ends.
  supportDict_.writeWhole();
  delegate_.applicationShouldTerminate();
}

}  // namespace tarnwick
