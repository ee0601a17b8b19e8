#pragma once

// The import as the main window's controller drives it: the import service
// on its own thread, its prompt and progress windows, the flags that say
// which import runs (the launch import, the update timer's, one the user
// asked for), and the stop that waits for the import while the main thread
// keeps serving what the import hands to it. Main thread only.

#include <QString>
#include <atomic>
#include <functional>
#include <memory>

#include "app/LaunchServices.h"

class QWidget;

namespace tarnwick {

class ImportWindows;
class MainThread;

class ImportController {
 public:
  ImportController(std::unique_ptr<ImportService> service, MainThread& mainThread,
                   std::function<QWidget*()> parentWindow,
                   std::function<void(const QString&)> setTableMessage);
  ~ImportController();

  ImportService& service() { return *service_; }
  ImportWindows& windows() { return *windows_; }
  bool running() const { return service_->isRunning(); }

  // The launch import (first-run windows when there are no sessions).
  void startLaunchImport();
  // An import of the menu or the update timer; while one runs the menu's
  // asks the user to wait and the timer's does nothing. False when none
  // started.
  bool newfiles(bool fromUpdateTimer);
  // An import after new folders were added; `firstRun`: the list is empty,
  // the first-run windows show.
  bool startFolderImport(bool firstRun);
  // Asks a running import to stop after its current session (an open
  // question of it is answered), waits for its end while serving the main
  // thread's hand-overs, and joins its thread.
  void stopAndJoin();

  // Flags the import reads: the launch import, an import of the update
  // timer, one the user asked for by key.
  bool parsingOnLaunch() const { return parsing_on_launch_; }
  bool updateParse() const { return update_parse_; }
  bool keyboardParse() const { return keyboard_parse_; }
  // The update key asks for the next import (or the one running): its end
  // then says what it found, also when that is nothing.
  void setKeyboardParse(bool on) { keyboard_parse_ = on; }
  // The end of every import clears them.
  void importFinished();

 private:
  std::unique_ptr<ImportService> service_;
  std::unique_ptr<ImportWindows> windows_;
  std::function<void(const QString&)> setTableMessage_;
  std::atomic<bool> parsing_on_launch_{false};
  std::atomic<bool> update_parse_{false};
  std::atomic<bool> keyboard_parse_{false};
};

}  // namespace tarnwick
