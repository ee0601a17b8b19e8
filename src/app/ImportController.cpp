// Starting, stopping and waiting for the import from the main thread.

#include "app/ImportController.h"

#include <QEventLoop>
#include <QTimer>

#include "app/ImportWindows.h"
#include "browser/Launch.h"

namespace tarnwick {

ImportController::ImportController(std::unique_ptr<ImportService> service,
                                   MainThread& mainThread, std::function<QWidget*()> parentWindow,
                                   std::function<void(const QString&)> setTableMessage)
    : service_(service ? std::move(service) : std::make_unique<NoImportService>()),
      windows_(std::make_unique<ImportWindows>(mainThread, std::move(parentWindow))),
      setTableMessage_(std::move(setTableMessage)) {}

ImportController::~ImportController() { stopAndJoin(); }

void ImportController::startLaunchImport() {
  parsing_on_launch_ = true;
  service_->startImport(true, false);
}

bool ImportController::newfiles(bool fromUpdateTimer) {
  if (service_->isRunning()) {
    if (!fromUpdateTimer) setTableMessage_(kWaitForImportMessage);
    return false;
  }
  update_parse_ = fromUpdateTimer;
  service_->startImport(false, fromUpdateTimer);
  return true;
}

bool ImportController::startFolderImport(bool firstRun) {
  if (service_->isRunning()) {
    setTableMessage_(kWaitForImportMessage);
    return false;
  }
  if (firstRun) parsing_on_launch_ = true;
  update_parse_ = false;
  service_->startImport(firstRun, false);
  return true;
}

void ImportController::stopAndJoin() {
  // A question of the import, open or still to come, would keep it waiting
  // for this thread: answer it "later".
  windows_->abandon();
  service_->requestStop();
  // The import ends after its current session; it never waits for this
  // thread, which meanwhile keeps serving its windows in a nested event
  // loop and joins only a thread that has ended.
  while (service_->isRunning()) {
    QEventLoop loop;
    QTimer::singleShot(10, &loop, &QEventLoop::quit);
    loop.exec();
  }
  service_->join();
  windows_->reopen();
}

void ImportController::importFinished() {
  parsing_on_launch_ = false;
  update_parse_ = false;
  keyboard_parse_ = false;
}

}  // namespace tarnwick
