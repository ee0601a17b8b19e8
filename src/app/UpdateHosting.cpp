// The new-version check hosted by the controller.

#include "app/UpdateHosting.h"

#include "app/HudHosting.h"
#include "app/MainWindow.h"
#include "app/PreferencesWindow.h"
#include "app/WickController.h"
#include "shell/InstallerFile.h"
#include "tarnwick_version.h"

namespace tarnwick {

UpdateHosting::UpdateHosting(WickController& controller) : c_(controller) {}

UpdateHosting::~UpdateHosting() = default;

// A later call finds check_ set and returns, so one run makes a single check.
void UpdateHosting::start() {
  if (check_) return;
  NewVersionCheck::Options options;
  options.settings = readUpdateSettings(*c_.services_.prefs);
  options.runningVersion = TARNWICK_VERSION;
  options.downloadFolder = QString::fromStdString(installerFolder(c_.services_.env));
  check_ = std::make_unique<NewVersionCheck>(std::move(options), c_.preferences(), *this);
  // Connected before the check begins, with the check itself as context, so the connection ends
  // with it.
  QObject::connect(check_.get(), &NewVersionCheck::downloadFinished, check_.get(),
                   [this] { c_.download_running_ = false; });
  check_->checkForNewVersion();
}

QWidget* UpdateHosting::dialogParent() { return c_.mainWindow(); }

void UpdateHosting::hideWindowsForDownload() {
  // The launch steps read this flag through downloadRunning().
  c_.download_running_ = true;
  c_.mainWindow()->hide();
  c_.hudHosting().holdForDownload(true);
  c_.preferencesWindow()->hide();
}

void UpdateHosting::restoreWindowsAfterCancel() {
  c_.download_running_ = false;
  c_.mainWindow()->show();
  c_.hudHosting().holdForDownload(false);
  // A preferences window that was not up stays hidden after a cancel.
  if (c_.prefsUp()) c_.preferencesWindow()->show();
}

bool UpdateHosting::mandatoryRebuild() const { return c_.mandatoryRebuild(); }

// With this set, declining the rebuild in rebuild() ends the program.
void UpdateHosting::setMandatoryRebuild() { c_.mandatory_rebuild_ = true; }

// Goes through the controller, which first gathers the panes' choices into the preferences.
void UpdateHosting::writePreferences() { c_.writePublicPreferences(); }

// The ordered quit: import and search are joined before the exit.
void UpdateHosting::quitForUpdate() { c_.quit(); }

}  // namespace tarnwick
