#include "app/QtImportService.h"

#include <QString>

#include <memory>

#include "app/AppDelegateDatabase.h"
#include "app/HudHosting.h"
#include "app/ImportWindows.h"
#include "app/WickController.h"
#include "browser/SessionList.h"
#include "import/ImportDatabase.h"
#include "import/ImportDriver.h"
#include "platform/log/Log.h"
#include "platform/threads/MainThread.h"

namespace tarnwick {

std::shared_ptr<std::atomic<bool>> PostedSessions::posting(const std::string& id) {
  auto done = std::make_shared<std::atomic<bool>>(false);
  pending_.push_back({id, done});
  return done;
}

int PostedSessions::count(const SessionList& list) {
  // A posted add that has run is in every list published after its flag
  // was read: it is counted there.
  std::erase_if(pending_, [](const Pending& p) { return p.done->load(std::memory_order_acquire); });
  const SessionListSnapshotPtr sorted = list.sorted();
  int n = static_cast<int>(sorted->size());
  for (const Pending& p : pending_)
    if (sorted->indexOf(p.id) < 0) ++n;
  return n;
}

namespace {

// The import's questions and progress as the shell answers them. Every call
// but the prompt and the first run's windows posts its work to the GUI
// thread and goes on; none waits for it. The session list the import counts
// is the published list plus the sessions it posted that are not in it yet.
class QtImportUi : public ImportUi {
 public:
  explicit QtImportUi(WickController& controller) : c_(&controller) {}

  void addNewSessionToAllSessionsDict(const std::string& id) override {
    WickController* c = c_;
    c->mainThread().post([c, id, done = listed_.posting(id)] {
      c->addNewSessionToAllSessionsDict(id);
      c->sortAllSessionsArrayAndUpdateSessionTable();
      done->store(true, std::memory_order_release);
    });
  }
  int sessionCount() override { return listed_.count(c_->sessionList()); }
  void setCurrentSession() override {
    WickController* c = c_;
    c->mainThread().post([c] { c->setCurrentSession(); });
  }
  // The shown session grew: the replayer takes it over on the GUI thread.
  void updateCurrentSession(const std::string& id,
                            std::shared_ptr<const SessionFile> session) override {
    WickController* c = c_;
    c->mainThread().post([c, id, session = std::move(session)] {
      c->updateCurrentSession(id, session);
    });
  }
  void setTableMessage(const std::string& text) override {
    WickController* c = c_;
    QString q = QString::fromStdString(text);
    c->mainThread().post([c, q] { c->setTableMessage(q); });
  }
  // The prompt and the first run's windows: the import thread waits for
  // their answer (given by a click, or "later" when the GUI thread stops
  // the import), never for the GUI thread itself.
  bool promptUserToAddNewSessions(int total, double seconds) override {
    return c_->importWindows().promptUserToAddNewSessions(total, seconds);
  }
  void showWelcomeWindow(int total, double seconds) override {
    WickController* c = c_;
    c->mainThread().post([c] { c->orderOutForFirstRunWindow(); });
    c->importWindows().showWelcomeWindow(total, seconds);
  }
  void showNoSessionsWindow() override {
    WickController* c = c_;
    c->mainThread().post([c] { c->orderOutForFirstRunWindow(); });
    c->importWindows().showNoSessionsWindow();
  }
  void showAddingWindow(int total) override {
    WickController* c = c_;
    lastCounted_ = 0;
    c->importWindows().showAddingWindow(total);
    c->mainThread().post([c] {
      c->setTableMessage(QString::fromLatin1(kImportingSessionsMessage));
      c->setMultiPaneMessage("Importing sessions...", std::string());
    });
  }
  // Called after every session with the sessions stored so far: a session
  // that did not raise the count was skipped.
  void addingProgress(int counted, int, double) override {
    const bool stored = counted > lastCounted_;
    lastCounted_ = counted;
    c_->importWindows().sessionHandled(stored);
  }
  void endAdding() override { c_->importWindows().endAdding(); }
  void importFinished(const ImportCounts& counts, const LiveSessions& live) override {
    WickController* c = c_;
    c->hudHosting().takeImport(live);
    c->mainThread().post([c, counts] { c->importDidFinish(counts); });
  }

 private:
  WickController* c_;
  PostedSessions listed_;  // import thread only
  int lastCounted_ = 0;    // import thread only
};

}  // namespace

QtImportService::QtImportService(WickController& controller,
                                 std::function<bool(const std::string&)> unnotified,
                                 std::chrono::milliseconds walkPeriod)
    : controller_(controller), unnotified_(std::move(unnotified)), walkPeriod_(walkPeriod) {}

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
  ui_ = std::make_unique<QtImportUi>(controller_);
  driver_ = std::make_unique<ImportDriver>(*sd, controller_.dataFolder(), *database_, *ui_);
  driver_->followFolderChanges(unnotified_, walkPeriod_);
  driver_->setShownSession(shown_session_);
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
  driver_->mandatory_rebuild = controller_.mandatoryRebuild();
  driver_->user_clicked_rebuild = controller_.userClickedRebuild();
  driver_->rebuild_just_called = controller_.rebuildJustCalled();
  ImportDriver::Sender sender = onLaunch          ? ImportDriver::Sender::Launch
                                : fromUpdateTimer ? ImportDriver::Sender::Timer
                                                  : ImportDriver::Sender::Menu;
  driver_->newfiles(sender);
}

void QtImportService::setShownSession(const std::string& id) {
  shown_session_ = id;
  if (driver_) driver_->setShownSession(id);
}

bool QtImportService::isRunning() const { return driver_ && driver_->running(); }

void QtImportService::requestStop() {
  if (driver_) driver_->endadding();
}

void QtImportService::join() {
  if (driver_) driver_->join();
}

}  // namespace tarnwick
