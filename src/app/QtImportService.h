#pragma once

// The import driver as the shell starts it: the core driver on its import
// thread, with the stores as its database and the controller (through the
// main-thread hand-over) as its session list and message line.

#include <memory>
#include <mutex>

#include "app/LaunchServices.h"

namespace tarnwick {

class WickController;
class ImportDriver;
class ImportDatabase;

class QtImportService : public ImportService {
 public:
  explicit QtImportService(WickController& controller);
  ~QtImportService() override;

  void startImport(bool onLaunch, bool fromUpdateTimer) override;
  bool isRunning() const override;
  void requestStop() override;
  void join() override;
  bool showsFirstRunWindow() const override { return true; }

 private:
  // The driver is made at the first import: the data folder, SupportDict
  // and the stores exist only after the start-up prepared them.
  bool ensureDriver();

  WickController& controller_;
  std::unique_ptr<ImportDatabase> database_;
  std::unique_ptr<ImportDriver> driver_;
};

}  // namespace tarnwick
