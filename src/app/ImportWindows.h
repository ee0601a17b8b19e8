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
// thread through tasks posted to it, and the import thread never waits for
// them. Only a question waits, for its answer: it is given on the GUI thread
// by a click, or from any thread by abandon(), which the GUI thread calls
// before it waits for the import to end, so it never waits for an import
// that waits for it.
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
  // The progress window was shown (true) or went at the end of the session
  // loop (false). Called on the GUI thread.
  std::function<void(bool shown)> onAddingWindowShown;

  // Answers every open question "later" and closes it, and answers every
  // question asked from now on the same at once, until reopen() (the quit,
  // and the stop before a rebuild).
  void abandon();
  // Questions are asked again (no import is under way).
  void reopen();

  // While held (GUI thread), a question the import asks waits unopened, so
  // that another window (the rebuild's) is answered first, not hidden under
  // it; release() opens the questions held.
  void hold();
  void release();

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
  // Runs `task` on the GUI thread: at once when called there, else posted
  // (dropped when this object is gone by the time it would run).
  void onGui(std::function<void()> task);
  MainThread& main_thread_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  std::function<QWidget*()> parent_;
  QPointer<AddingWindow> adding_window_;
  std::optional<AddingProgress> progress_;  // used on the GUI thread only
  std::mutex questions_mutex_;
  std::vector<std::shared_ptr<Question>> questions_;
  bool abandoned_ = false;  // under questions_mutex_
  // GUI thread only: held (hold()), and the questions waiting to open.
  bool held_ = false;
  std::vector<std::function<void()>> heldOpens_;
};

}  // namespace tarnwick
