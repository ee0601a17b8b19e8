#pragma once

// The start-up sequence: the order of the launch's steps and the decisions
// between them (a required rebuild first, the keys held at launch, whether
// the launch import runs and whether the main window shows), apart from the
// windows that carry them out. The program supplies the steps; tests supply
// a recording double and run the sequence without a display.

#include <string>
#include <vector>

#include "browser/Launch.h"

namespace tarnwick {

// What the start-up asks of the program, one call per step.
class StartUpSteps {
 public:
  virtual ~StartUpSteps() = default;
  virtual void readPublicPreferences() = 0;
  // The data folder's path, the stores' services and the folder itself;
  // false ends the start-up (the step said why and ended the program).
  virtual bool prepareDataFolder() = 0;
  // SupportDict read and tidied, summary files forgotten when asked.
  virtual void readSupportDict() = 0;
  virtual void addDefaultHHFolders() = 0;
  // The window's frame and the preferences it shows.
  virtual void restoreWindow() = 0;
  // The stored versions against the build's.
  virtual VersionCheck versionComparison() = 0;
  virtual unsigned launchModifiers() = 0;
  // Toggles a preference the keys ask for, and writes the preferences.
  virtual void toggleNewSessionLimit() = 0;
  virtual void toggleNewSessionsOnly() = 0;
  // Writes the preferences when the start-up changed them; true when it did.
  virtual bool writePreferencesIfNeeded() = 0;
  // The rebuild dialog (and the rebuild when confirmed); true when the user
  // cancelled. `required`: the table message says the rebuild is required.
  virtual bool rebuild(bool required) = 0;
  // SupportDict written, the session list built and sorted, the stores'
  // contexts and statistics caches made, the game-type counts.
  virtual void buildSessionList() = 0;
  // The session-count message and banner; true when the count was shown.
  virtual bool showLaunchMessages(bool welcomeBanner) = 0;
  virtual bool noSessionsOnLaunch() = 0;
  virtual bool relaunchedAfterParsing() = 0;
  // A rebuild deleted the stores and started the program again: its
  // hand histories are to be imported anew ("rebuilding" in SupportDict).
  virtual bool rebuildUnderWay() = 0;
  virtual bool downloadRunning() = 0;
  // The launch import greets a first run with a window of its own.
  virtual bool importShowsFirstRunWindow() = 0;
  virtual void showMainWindow() = 0;
  virtual void setCurrentSession() = 0;
  virtual void startLaunchImport() = 0;
  virtual void startUpdateTimer() = 0;
  enum class KeyMessage { None, NewSessionsOnly, SessionLimit };
  // The menus follow their flags, the launch keys' message, the session
  // controls.
  virtual void finishLaunch(KeyMessage message) = 0;
  // The program is ending (a step ended it): the sequence stops.
  virtual bool quitting() = 0;
  // Ends the program with `status` before any thread exists.
  virtual void exitApplication(int status) = 0;
};

class StartUp {
 public:
  // Steps taken are added to `trace` by name.
  StartUp(StartUpSteps& steps, std::vector<std::string>& trace) : s_(steps), trace_(trace) {}

  // Runs the whole sequence; false when it ended the program early.
  bool run();

  // The decisions, for the rest of the run.
  bool doRebuild() const { return version_.do_rebuild; }
  bool doReparse() const { return version_.do_reparse; }
  bool mandatoryRebuild() const { return version_.mandatoryRebuild(); }
  // A rebuild was asked for at launch (required or by the keys): no launch
  // import; the relaunch after the rebuild imports.
  bool rebuildJustCalled() const { return rebuild_just_called_; }
  bool noSessionsOnLaunch() const { return no_sessions_on_launch_; }
  bool firstLaunchMessageUp() const { return first_launch_message_up_; }

 private:
  void step(const char* name) { trace_.emplace_back(name); }

  StartUpSteps& s_;
  std::vector<std::string>& trace_;
  VersionCheck version_;
  bool rebuild_just_called_ = false;
  bool no_sessions_on_launch_ = false;
  bool first_launch_message_up_ = false;
};

}  // namespace tarnwick
