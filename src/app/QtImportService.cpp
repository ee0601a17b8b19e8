#include "app/QtImportService.h"

#include <QString>

#include <memory>

#include "app/AppDelegateDatabase.h"
#include "app/HudHosting.h"
#include "app/ImportWindows.h"
#include "app/WickController.h"
#include "import/ImportDatabase.h"
#include "import/ImportDriver.h"
#include "platform/log/Log.h"
#include "platform/threads/MainThread.h"

namespace tarnwick {

QtImportService::QtImportService(WickController& controller) : controller_(controller) {}

QtImportService::~QtImportService() {
  if (driver_) {
    driver_->endadding();
    driver_->join();
  }
}

bool QtImportService::ensureDriver() {
  if (driver_) return true;
  auto* db = dynamic_cast<AppDelegateDatabase*>(controller_.database());
  const auto& sd = controller_.supportDict();
  if (!db || !sd) return false;
  database_ = std::make_unique<ImportDatabase>(db->delegate(), *sd);
  ImportHooks hooks;
  database_->fillHooks(hooks);
  WickController* c = &controller_;
  hooks.addNewSessionToAllSessionsDict = [c](const std::string& id) {
    c->mainThread().runAndWait([c, id] {
      c->addNewSessionToAllSessionsDict(id);
      c->sortAllSessionsArrayAndUpdateSessionTable();
    });
  };
  hooks.sessionCount = [c] {
    int n = 0;
    c->mainThread().runAndWait([&] { n = static_cast<int>(c->sessionList().sorted()->size()); });
    return n;
  };
  hooks.setCurrentSession = [c] { c->mainThread().post([c] { c->setCurrentSession(); }); };
  hooks.setTableMessage = [c](const std::string& text) {
    QString q = QString::fromStdString(text);
    c->mainThread().post([c, q] { c->setTableMessage(q); });
  };
  // The prompt, the first run's windows and the progress window; the import
  // thread waits for them.
  hooks.promptUserToAddNewSessions = [c](int total, double seconds) {
    return c->importWindows().promptUserToAddNewSessions(total, seconds);
  };
  hooks.showWelcomeWindow = [c](int total, double seconds) {
    c->mainThread().runAndWait([c] { c->orderOutForFirstRunWindow(); });
    c->importWindows().showWelcomeWindow(total, seconds);
  };
  hooks.showNoSessionsWindow = [c] {
    c->mainThread().runAndWait([c] { c->orderOutForFirstRunWindow(); });
    c->importWindows().showNoSessionsWindow();
  };
  auto lastCounted = std::make_shared<int>(0);
  hooks.showAddingWindow = [c, lastCounted](int total) {
    *lastCounted = 0;
    c->importWindows().showAddingWindow(total);
    c->mainThread().runAndWait(
        [c] { c->setTableMessage(QString::fromLatin1(kImportingSessionsMessage)); });
  };
  // Called after every session with the sessions stored so far: a session
  // that did not raise the count was skipped.
  hooks.addingProgress = [c, lastCounted](int counted, int, double) {
    const bool stored = counted > *lastCounted;
    *lastCounted = counted;
    c->importWindows().sessionHandled(stored);
  };
  hooks.endAdding = [c] { c->importWindows().endAdding(); };
  hooks.importFinished = [c](const ImportCounts& counts, const LiveSessions& live) {
    c->hudHosting().takeImport(live);
    c->mainThread().post([c, counts] { c->importDidFinish(counts); });
  };
  driver_ = std::make_unique<ImportDriver>(*sd, controller_.dataFolder(), std::move(hooks));
  return true;
}

void QtImportService::startImport(bool onLaunch, bool fromUpdateTimer) {
  if (!ensureDriver()) {
    logMessage("import", "the stores are not ready: no import");
    return;
  }
  // The shell's flags as they stand when this import starts.
  const Preferences& prefs = controller_.preferences();
  if (prefs.new_sessions_only) driver_->new_sessions_only = true;
  driver_->new_session_limit = prefs.new_session_limit;
  driver_->relaunched_after_parsing = prefs.relaunched_after_parsing;
  driver_->mandatory_rebuild = controller_.mandatoryRebuild();
  driver_->user_clicked_rebuild = controller_.userClickedRebuild();
  driver_->rebuild_just_called = controller_.rebuildJustCalled();
  ImportDriver::Sender sender = onLaunch          ? ImportDriver::Sender::Launch
                                : fromUpdateTimer ? ImportDriver::Sender::Timer
                                                  : ImportDriver::Sender::Menu;
  driver_->newfiles(sender);
}

bool QtImportService::isRunning() const { return driver_ && driver_->running(); }

void QtImportService::requestStop() {
  if (driver_) driver_->endadding();
}

void QtImportService::join() {
  if (driver_) driver_->join();
}

}  // namespace tarnwick
