// The start-up's order and decisions.

#include "shell/StartUp.h"

namespace tarnwick {

bool StartUp::run() {
  step("readPublicPreferences");
  s_.readPublicPreferences();
  step("createDataFolder");
  if (!s_.prepareDataFolder()) return false;
  step("readSupportDict");
  s_.readSupportDict();
  step("addDefaultHHFolders");
  s_.addDefaultHHFolders();
  s_.restoreWindow();

  step("versionComparison");
  version_ = s_.versionComparison();

  step("launchKeys");
  StartUpSteps::KeyMessage keyMessage = StartUpSteps::KeyMessage::None;
  switch (launchKeyAction(s_.launchModifiers())) {
    case LaunchKeyAction::None:
      break;
    case LaunchKeyAction::ToggleSessionLimit:
      s_.toggleNewSessionLimit();
      keyMessage = StartUpSteps::KeyMessage::SessionLimit;
      break;
    case LaunchKeyAction::Rebuild:
      s_.rebuild(false);
      rebuild_just_called_ = true;
      break;
    case LaunchKeyAction::ToggleNewSessionsOnly:
      s_.toggleNewSessionsOnly();
      keyMessage = StartUpSteps::KeyMessage::NewSessionsOnly;
      break;
  }
  if (s_.quitting()) return false;

  if (s_.writePreferencesIfNeeded()) step("writePublicPreferences");

  if (version_.mandatoryRebuild()) {
    step("requiredRebuild");
    const bool cancelled = s_.rebuild(true);
    rebuild_just_called_ = true;
    if (s_.quitting()) return false;
    if (cancelled) {
      // No thread exists yet: the program ends at once.
      s_.exitApplication(0);
      return false;
    }
  }

  step("writeSupportDict");
  step("buildSessionList");
  step("initializeAllManagedObjectContexts");
  s_.buildSessionList();

  step("launchMessages");
  first_launch_message_up_ = s_.showLaunchMessages(!version_.do_rebuild);

  no_sessions_on_launch_ = s_.noSessionsOnLaunch();
  // With no sessions the launch import greets the user with a window of its
  // own and brings the main window at its end. Without a launch import (a
  // relaunch) nothing else would show it. The run after a rebuild imports
  // everything again at once, with no greeting: its progress shows over
  // the main window.
  const bool rebuilt = s_.rebuildUnderWay();
  const bool launchImport = !rebuild_just_called_ && (!s_.relaunchedAfterParsing() || rebuilt);
  if (!s_.downloadRunning() &&
      !(no_sessions_on_launch_ && launchImport && !rebuilt && s_.importShowsFirstRunWindow())) {
    step("showMainWindow");
    s_.showMainWindow();
  }

  step("setCurrentSession");
  s_.setCurrentSession();

  if (launchImport) {
    step("startImport");
    s_.startLaunchImport();
  }
  step("updateTimer");
  s_.startUpdateTimer();

  s_.finishLaunch(keyMessage);
  step("launched");
  return true;
}

}  // namespace tarnwick
