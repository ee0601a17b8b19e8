/*
 * Builds the WickController that the UI tests drive, filling each service with a recording double
 * or the real class as the rig's flags say. The rig's prefs, import and rebuild pointers refer to
 * objects that the services own, so they must not be used after the owner is gone. The import
 * double runs a real thread that lasts until it is stopped, which lets tests check how quitting
 * waits for it. The remaining helpers write session data and carry a first run through to its
 * relaunch.
 */
#include "ui/support/ControllerFixture.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QMessageBox>
#include <QMetaObject>

#include "app/AppDelegateDatabase.h"
#include "app/ImportWindows.h"
#include "app/LaunchQt.h"
#include "app/QtImportService.h"
#include "browser/SessionList.h"
#include "common/WaitFor.h"
#include "ui/support/QtTestApp.h"

namespace tarnwick::testing {

// Destroying a std::thread that is still joinable ends the process, so the thread is stopped and
// joined here even if the test never quit.
ThreadedImportDouble::~ThreadedImportDouble() {
  requestStop();
  if (thread_.joinable()) thread_.join();
}

void ThreadedImportDouble::startImport(bool onLaunch, bool fromUpdateTimer) {
  starts.emplace_back(onLaunch, fromUpdateTimer);
  // Assigning over a joinable thread would also end the process. The join waits for the earlier
  // run, which must already have been told to stop; only then is stop_ cleared, so that run cannot
  // miss its signal.
  if (thread_.joinable()) thread_.join();
  {
    std::lock_guard lock(mutex_);
    stop_ = false;
  }
  // Set before the thread exists, so the caller sees the import running as soon as this returns.
  running_ = true;
  thread_ = std::thread([this] {
    {
      std::unique_lock lock(mutex_);
      cv_.wait(lock, [this] { return stop_; });
    }
    if (target_) {
      // Blocks this thread until the target's thread serves the call from its event loop, so
      // running_ stays true until the hand-over is done.
      QMetaObject::invokeMethod(
          target_, [this] { handOverServed = true; }, Qt::BlockingQueuedConnection);
    }
    running_ = false;
  });
}

void ThreadedImportDouble::requestStop() {
  std::lock_guard lock(mutex_);
  stop_ = true;
  cv_.notify_all();
}

void ThreadedImportDouble::join() {
  if (thread_.joinable()) thread_.join();
  joined = true;
}

WickController& ControllerRig::make() {
  // Qt needs its application object before any widget is made.
  qtTestApp();
  WickControllerServices s;
  s.env.home = home;
  s.env.user = "tester";
  s.env.resourceDir = resourceDir;
  auto p = std::make_unique<MemoryPrefStore>();
  p->values = storedPrefs;
  prefs = p.get();
  s.prefs = std::move(p);
  import = nullptr;
  if (realImport) {
    s.makeImportService = [this](WickController& c) {
      return std::make_unique<QtImportService>(c, unnotifiedFolder, folderWalkPeriod);
    };
  } else {
    // The pointer stays null until the controller calls this factory.
    s.makeImportService = [this](WickController& c) {
      auto imp = std::make_unique<ThreadedImportDouble>(&c);
      import = imp.get();
      return imp;
    };
  }
  if (realRebuildQuestion) {
    rebuild = nullptr;
    s.rebuild = std::make_unique<QtRebuildDialog>();
  } else {
    auto rb = std::make_unique<RebuildDouble>();
    rebuild = rb.get();
    s.rebuild = std::move(rb);
  }
  s.launchKeys = std::make_unique<KeysDouble>(keys);
  if (realImport || realStores) {
    s.makeDatabase = [](const std::string& dataFolder) {
      return std::make_unique<AppDelegateDatabase>(dataFolder);
    };
  } else {
    s.makeDatabase = [this](const std::string&) {
      return std::make_unique<DatabaseDouble>(&databaseLog);
    };
  }
  s.relaunchDelayMs = relaunchDelayMs;
  s.checkForNewVersion = checkForNewVersion;
  // Looks up chooseFolders when called, so a test may set it after make(); the plain values around
  // it are copied now.
  s.chooseFolders = [this] { return chooseFolders ? chooseFolders() : std::vector<std::string>{}; };
  s.dbVersion = dbVersion;
  s.ffVersion = "3";
  s.locale = locale;
  s.exitApplication = [this](int code) { exits.push_back(code); };
  s.reportFatal = [this](const QString& text) { fatals.push_back(text); };
  // The new controller is built before the assignment destroys an older one.
  controller = std::make_unique<WickController>(std::move(s));
  return *controller;
}

PlistValue ControllerRig::supportOnDisk() const {
  if (auto read = PlistValue::readFile(supportPath())) return std::move(*read);
  return PlistValue();
}

PlistValue sessionEntry(const std::string& dt, const std::string& pn, const std::string& sn,
                        const std::string& st) {
  PlistValue e = PlistValue::dict();
  e.set("dt", dt);
  e.set("pn", pn);
  e.set("sn", sn);
  e.set("st", st);
  return e;
}

void writeSessionFile(const std::string& dataFolder, const std::string& dt, const std::string& id,
                      const std::string& title, bool markedError) {
  PlistValue file = PlistValue::dict();
  PlistValue header = PlistValue::dict();
  header.set("si", id);
  header.set("ti", title);
  header.set("sc", PlistValue::integer(6));
  file.set("0", header);
  PlistValue hand = PlistValue::dict();
  file.set("1", hand);
  if (markedError) file.set("error", "1");
  auto path = sessionFilePath(dataFolder, dt, id);
  // Must hold before the path is dereferenced. A failed ASSERT leaves only this function, and the
  // calling test goes on.
  ASSERT_TRUE(path);
  ASSERT_TRUE(file.writeFile(*path));
}

namespace {

void drainEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents, 10); }

}  // namespace

WickController& launchOnDemonstrations(ControllerRig& rig) {
  rig.realImport = true;
  rig.resourceDir = TARNWICK_SOURCE_DIR "/resources";
  WickController& first = rig.launch();
  EXPECT_TRUE(
      waitUntil([&] { return first.importWindows().openPrompt() != nullptr; }, drainEvents));
  // The wait above may time out without ending the function, so the prompt can still be null.
  if (QMessageBox* welcome = first.importWindows().openPrompt())
    for (QAbstractButton* b : welcome->buttons())
      if (b->text() == "Continue") b->click();
  EXPECT_TRUE(waitUntil([&] { return !rig.exits.empty(); }, drainEvents));
  return rig.relaunchRun();
}

}  // namespace tarnwick::testing
