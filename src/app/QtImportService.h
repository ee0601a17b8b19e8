#pragma once

// The import driver as the shell starts it: the core driver on its import
// thread, with the stores as its database and the controller (through tasks
// posted to the GUI thread) as its session list and message line.

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/LaunchServices.h"
#include "import/FolderChanges.h"

namespace tarnwick {

class SessionList;
class WickController;

// The session list as the import thread counts it while it posts new
// sessions to the GUI thread: the published list plus the sessions posted
// but not yet added. Used on the import thread only.
class PostedSessions {
 public:
  // Before posting the add of `id`; the posted task sets the flag once the
  // list holds the session (or refused it).
  std::shared_ptr<std::atomic<bool>> posting(const std::string& id);
  int count(const SessionList& list);

 private:
  struct Pending {
    std::string id;
    std::shared_ptr<std::atomic<bool>> done;
  };
  std::vector<Pending> pending_;
};
class ImportDriver;
class ImportDatabase;
class ImportUi;

class QtImportService : public ImportService {
 public:
  // The update timer's imports follow the hand-history folders' changes;
  // `unnotified` (may be empty) names folders to take as ones whose changes
  // are not notified, and `walkPeriod` is how often they walk the folders
  // for the changes no notification tells (ImportDriver::followFolderChanges).
  explicit QtImportService(WickController& controller,
                           std::function<bool(const std::string&)> unnotified = {},
                           std::chrono::milliseconds walkPeriod = kFolderWalkPeriod);
  ~QtImportService() override;

  void startImport(bool onLaunch, bool fromUpdateTimer) override;
  bool isRunning() const override;
  void requestStop() override;
  void join() override;
  bool showsFirstRunWindow() const override { return true; }
  void setShownSession(const std::string& id) override;

 private:
  // The driver is made at the first import: the data folder, SupportDict
  // and the stores exist only after the start-up prepared them.
  bool ensureDriver();

  WickController& controller_;
  // The driver's port to the stores and its user interface: they outlive it.
  std::unique_ptr<ImportDatabase> database_;
  std::unique_ptr<ImportUi> ui_;
  std::unique_ptr<ImportDriver> driver_;
  // Kept until the driver exists.
  std::string shown_session_;
  std::function<bool(const std::string&)> unnotified_;
  std::chrono::milliseconds walkPeriod_;
};

}  // namespace tarnwick
