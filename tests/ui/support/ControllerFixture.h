#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/LaunchServices.h"
#include "app/WickController.h"
#include "import/FolderChanges.h"
#include "common/TestSupport.h"
#include "settings/Preferences.h"

namespace tarnwick::testing {

// An import that runs on a thread of its own until it is asked to stop. On
// its way out it hands one call to the main thread and waits for it: the
// controller's stop must not deadlock even on a worker that waits for it
// (the real import only posts).
class ThreadedImportDouble : public ImportService {
 public:
  explicit ThreadedImportDouble(QObject* mainThreadTarget = nullptr)
      : target_(mainThreadTarget) {}
  ~ThreadedImportDouble() override;

  void startImport(bool onLaunch, bool fromUpdateTimer) override;
  bool isRunning() const override { return running_; }
  void requestStop() override;
  void join() override;
  bool showsFirstRunWindow() const override { return false; }

  std::vector<std::pair<bool, bool>> starts;  // (onLaunch, fromUpdateTimer)
  std::atomic<bool> handOverServed{false};
  std::atomic<bool> joined{false};

 private:
  QObject* target_;
  std::thread thread_;
  std::atomic<bool> running_{false};
  std::mutex mutex_;
  std::condition_variable cv_;
  bool stop_ = false;
};

class RebuildDouble : public RebuildService {
 public:
  bool rebuild(bool mandatory, const QString& reason) override {
    asked.push_back(mandatory);
    reasons.push_back(reason);
    if (onAsk) onAsk();
    return cancel;
  }
  bool cancel = false;
  // Runs while the question is "open" (a real dialog serves the events).
  std::function<void()> onAsk;
  std::vector<bool> asked;
  std::vector<QString> reasons;
};

class KeysDouble : public LaunchKeySource {
 public:
  explicit KeysDouble(unsigned m) : mods(m) {}
  unsigned modifiers() const override { return mods; }
  unsigned mods;
};

class DatabaseDouble : public DatabaseServices {
 public:
  explicit DatabaseDouble(std::vector<std::string>* log) : log_(log) {}
  void initializeAllManagedObjectContexts(const SupportDict*) override {
    log_->push_back("contexts");
  }
  void setSessionID(const std::string& id) override { log_->push_back("session " + id); }
  void applicationShouldTerminate() override { log_->push_back("terminate"); }

 private:
  std::vector<std::string>* log_;
};

// A controller on a scratch data folder, an in-memory preference store and
// doubles for its neighbours. The store and the doubles outlive it.
struct ControllerRig {
  ScratchDir dir;
  std::string home = (dir / "home").string();
  std::string dataFolder = home + "/.local/share/Tarnwick";
  MemoryPrefStore* prefs = nullptr;
  ThreadedImportDouble* import = nullptr;
  RebuildDouble* rebuild = nullptr;
  std::vector<std::string> databaseLog;
  std::vector<int> exits;
  std::vector<QString> fatals;
  unsigned keys = 0;
  const char* dbVersion = "7";
  std::map<std::string, std::string> storedPrefs;
  // The desktop's currency and number forms (a US desktop's unless set).
  LocaleValues locale;
  std::function<std::vector<std::string>()> chooseFolders;
  // The real import and stores in place of the doubles (`import` stays
  // null).
  bool realImport = false;
  // With the real import: folders taken as ones whose changes are not
  // notified (a network share's), which the timer's imports walk in full.
  std::function<bool(const std::string&)> unnotifiedFolder;
  // With the real import: how often the timer's imports walk the folders
  // for the changes no notification tells.
  std::chrono::milliseconds folderWalkPeriod = kFolderWalkPeriod;
  // The program's resources (the demonstration sessions' folder).
  std::string resourceDir = "/opt/tarnwick/resources";
  // The real stores with the import double (the HUD needs them; sessions
  // imported beforehand).
  bool realStores = false;
  int relaunchDelayMs = 0;
  // The new-version check runs (on the page the preference names).
  bool checkForNewVersion = false;
  // The program's own rebuild question in place of the double (`rebuild`
  // stays null).
  bool realRebuildQuestion = false;
  std::unique_ptr<WickController> controller;

  WickController& make();
  WickController& launch() {
    make().applicationDidFinishLaunching();
    return *controller;
  }
  // The run after a relaunch: the preferences carry over, the controller is
  // made anew on the same folders and launched.
  WickController& relaunchRun() {
    storedPrefs = prefs->values;
    exits.clear();
    controller.reset();
    return launch();
  }
  std::string supportPath() const { return dataFolder + "/sessions.plist"; }
  PlistValue supportOnDisk() const;
};

// The first run's import of the demonstration sessions (and whatever the
// rig's hand-history folders hold), answered in its welcome window, then
// the run after the relaunch it schedules, which shows them.
WickController& launchOnDemonstrations(ControllerRig& rig);

PlistValue sessionEntry(const std::string& dt, const std::string& pn, const std::string& sn,
                        const std::string& st);
// Writes a small session file for `id` where the session list will look.
void writeSessionFile(const std::string& dataFolder, const std::string& dt, const std::string& id,
                      const std::string& title, bool markedError = false);

}  // namespace tarnwick::testing
