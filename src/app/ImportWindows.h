#pragma once

#include <QDialog>
#include <QPointer>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "import/ImportMessages.h"

class QLabel;
class QMessageBox;
class QProgressBar;
class QPushButton;

namespace tarnwick {

class MainThread;

// The progress window of an import: a bar, the count and the time estimate,
// and Cancel.
class AddingWindow : public QDialog {
  Q_OBJECT
 public:
  explicit AddingWindow(QWidget* parent = nullptr);

  QProgressBar* adding_window_progress = nullptr;
  QLabel* adding_window_text = nullptr;
  QLabel* adding_window_time = nullptr;
  QPushButton* adding_window_cancel = nullptr;

  // Places the window centred on `mainFrame`, its top 159 pixels above the
  // main window's centre.
  void placeOver(const QRect& mainFrame);

 signals:
  void cancelClicked();
};

// The import's windows as the import thread reaches them. Every method may
// be called from any thread: the widgets are made and changed on the GUI
// thread through the main-thread hand-over, and the import thread waits
// for those calls. The new-sessions question is answered on the GUI thread
// while the import thread waits for the answer; the GUI thread never waits
// for the import.
class ImportWindows {
 public:
  // `parent`: the main window, read on the GUI thread (may be null).
  ImportWindows(MainThread& mainThread, std::function<QWidget*()> parent);
  ~ImportWindows();

  // Asks whether to import `count` new or updated sessions now, which may
  // take about `seconds`. True: now. A question that cannot be asked (the
  // program is quitting) answers no.
  bool promptUserToAddNewSessions(int count, double seconds);
  // The first run's windows; each returns when its button was clicked (or
  // the program quits). The welcome window names the `total` sessions found
  // and how long they may take; the no-sessions window says where the
  // program looks for hand histories.
  void showWelcomeWindow(int total, double seconds);
  void showNoSessionsWindow();

  // The progress window for `total` sessions.
  void showAddingWindow(int total);
  // One session handled (`stored` false: skipped); count, bar and estimate.
  void sessionHandled(bool stored);
  // Closes the progress window (the end of the session loop).
  void endAdding();

  // Cancel in the progress window: the import stops after its current
  // session. Called on the GUI thread.
  std::function<void()> onCancel;

  // Answers every open question "later" and closes it (the quit).
  void abandon();

  // For tests, on the GUI thread: the open question, welcome or
  // no-sessions box.
  QMessageBox* openPrompt() const;
  AddingWindow* addingWindow() const { return adding_window_; }
  // The clock of the estimate (seconds); tests set their own.
  std::function<double()> clock;

 private:
  struct Question;
  // Opens the box `make` builds on the GUI thread and waits for it to
  // close. True when the button `make` returned as the yes-button was
  // clicked; false for any other way it closed.
  bool ask(const std::function<QMessageBox*(QWidget* parent, QPushButton** yes)>& make,
           bool overMainWindow);
  MainThread& main_thread_;
  std::function<QWidget*()> parent_;
  QPointer<AddingWindow> adding_window_;
  std::optional<AddingProgress> progress_;  // used on the GUI thread only
  std::mutex questions_mutex_;
  std::vector<std::shared_ptr<Question>> questions_;
};

}  // namespace tarnwick
