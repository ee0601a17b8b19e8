#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <vector>


namespace tarnwick {

class StoreContexts;
class SupportDict;

// The import driver as the controller starts and stops it. It runs on a
// thread of its own and hands its changes of the session list to the main
// thread.
class ImportService {
 public:
  virtual ~ImportService() = default;
  // Starts an import on its own thread. `onLaunch`: the launch import (first
  // import prompt, first-run window); `fromUpdateTimer`: started by a tick of
  // the update timer.
  virtual void startImport(bool onLaunch, bool fromUpdateTimer) = 0;
  virtual bool isRunning() const = 0;
  // Asks a running import to stop after its current session.
  virtual void requestStop() = 0;
  // Waits for the import thread to end; called once it no longer runs.
  virtual void join() = 0;
  // Whether the launch import shows its own first-run window when there are
  // no sessions (the main window then stays in the background).
  virtual bool showsFirstRunWindow() const = 0;
  // The session the replayer shows: an import that stores it again hands it
  // back (WickController::updateCurrentSession).
  virtual void setShownSession(const std::string& /*id*/) {}
};

// Stands in until the import exists: starts nothing.
class NoImportService : public ImportService {
 public:
  void startImport(bool, bool) override {}
  bool isRunning() const override { return false; }
  void requestStop() override {}
  void join() override {}
  bool showsFirstRunWindow() const override { return false; }
};

// The application delegate's services on the stores, as the shell uses
// them.
class DatabaseServices {
 public:
  virtual ~DatabaseServices() = default;
  virtual void initPlaysStrings() {}
  virtual void initFlagCodeStrings() {}
  // Creates the per-thread contexts; once, before any worker thread starts.
  // The session list (when given) says which sessions the stores must hold.
  virtual void initializeAllManagedObjectContexts(const SupportDict* sessionList) {}
  // The stores that cannot be used (damaged, or of another database
  // version), each told in a sentence.
  virtual std::vector<std::string> damagedStores() { return {}; }
  virtual void setUpStatisticsForHUD() {}
  virtual void setUpStatisticsForStatistics() {}
  virtual void setSessionID(const std::string& sessionId) {}
  // Commits the import's writers before the program ends.
  virtual void applicationShouldTerminate() {}
  // The stores, for the rebuild that closes and deletes them; none without.
  virtual StoreContexts* stores() { return nullptr; }
};

// The database rebuild dialog and what follows it.
class RebuildService {
 public:
  virtual ~RebuildService() = default;
  // Asks on the mandatory or the manual rebuild dialog; true when the user
  // cancelled. `reason`, when given, says why the rebuild is offered.
  virtual bool rebuild(bool mandatory, const QString& reason) = 0;
};

// The modifier keys held at launch (LaunchModifier bits).
class LaunchKeySource {
 public:
  virtual ~LaunchKeySource() = default;
  virtual unsigned modifiers() const = 0;
};

}  // namespace tarnwick
