/*
 * Puts an import's questions and progress window on the GUI thread while the import runs on a
 * thread of its own. A question becomes a shared Question whose promise the asking thread waits
 * on; a click, abandon() or the loss of the posted task fulfils it, whichever comes first.
 * Progress calls go through onGui(): showAddingWindow() starts the estimate, sessionHandled()
 * advances it and endAdding() drops it, so they belong in that order. questions_mutex_ guards the
 * question list and the abandoned flag; the progress window, the estimate and the held questions
 * belong to the GUI thread.
 */
#include "app/ImportWindows.h"

#include <QEventLoop>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <atomic>
#include <future>

#include "platform/qt/TitleRoom.h"
#include "platform/threads/MainThread.h"

namespace tarnwick {

AddingWindow::AddingWindow(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Importing Sessions");
  setModal(false);
  auto* layout = new QVBoxLayout(this);
  adding_window_progress = new QProgressBar(this);
  adding_window_progress->setRange(0, 100);
  adding_window_text = new QLabel(this);
  adding_window_time = new QLabel(this);
  adding_window_text->setTextFormat(Qt::PlainText);
  adding_window_time->setTextFormat(Qt::PlainText);
  adding_window_cancel = new QPushButton("Cancel", this);
  layout->addWidget(adding_window_progress);
  layout->addWidget(adding_window_text);
  layout->addWidget(adding_window_time);
  layout->addWidget(adding_window_cancel, 0, Qt::AlignRight);
  connect(adding_window_cancel, &QPushButton::clicked, this, &AddingWindow::cancelClicked);
  // Closing the window is a cancel too: the import must not go on unseen.
  connect(this, &QDialog::rejected, this, &AddingWindow::cancelClicked);
  fitWindowTitle(*this);
}

void AddingWindow::placeOver(const QRect& mainFrame) {
  const QPoint centre = mainFrame.center();
  // For a main frame 1520 by 900 at the origin the centre is (759, 449), so a window 400 wide goes
  // to x 559, y 290.
  move(centre.x() - frameGeometry().width() / 2, centre.y() - 159);
}

// Shared by the asking thread, the posted task and the box's handler, so it lives until the last
// of them lets go. Several of them may call give(); the once_flag keeps the first answer, as a
// second set_value() would throw.
struct ImportWindows::Question {
  std::promise<bool> answer;
  std::once_flag answered;
  std::atomic<bool> opened{false};
  // Set ahead of the promise, so a task that runs after the answer sees it and opens no box.
  std::atomic<bool> given{false};
  QPointer<QMessageBox> box;  // GUI thread only
  void give(bool now) {
    std::call_once(answered, [&] {
      given = true;
      answer.set_value(now);
    });
  }
};

ImportWindows::ImportWindows(MainThread& mainThread, std::function<QWidget*()> parent)
    : main_thread_(mainThread), parent_(std::move(parent)) {
  // A steady clock, so that a change of the system time cannot disturb the estimate.
  clock = [] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  };
}

ImportWindows::~ImportWindows() {
  abandon();
  // If the main window owned the progress window and has already destroyed it, the QPointer is
  // null and this does nothing.
  delete adding_window_.data();
}

bool ImportWindows::ask(
    const std::function<QMessageBox*(QWidget* parent, QPushButton** yes)>& make,
    bool overMainWindow) {
  auto q = std::make_shared<Question>();
  std::future<bool> answer = q->answer.get_future();
  {
    // The flag is read and the question listed under one lock, so a concurrent abandon() either
    // refuses the question or finds it in the list and answers it.
    std::lock_guard g(questions_mutex_);
    if (abandoned_) return false;
    questions_.push_back(q);
  }
  // The task carries its own copy of make, because the asking thread may be answered by abandon()
  // and return before the task runs.
  auto open = [this, q, make, overMainWindow] {
    q->opened = true;
    if (q->given) return;  // answered (abandoned) before its box could open
    QWidget* parent = overMainWindow && parent_ ? parent_() : nullptr;
    QPushButton* yes = nullptr;
    QMessageBox* box = make(parent, &yes);
    fitWindowTitle(*box);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Window modality needs a parent to block. A box without one blocks the whole application
    // instead.
    box->setWindowModality(box->parentWidget() ? Qt::WindowModal : Qt::ApplicationModal);
    box->setTextFormat(Qt::PlainText);
    QObject::connect(box, &QMessageBox::finished, box,
                     [q, box, yes] { q->give(yes && box->clickedButton() == yes); });
    q->box = box;
    box->show();  // open() would make every box window-modal
    box->raise();
    box->activateWindow();
  };
  if (main_thread_.isMainThread()) {
    // Called on the GUI thread itself: wait in a nested event loop.
    open();
    // No box means the question was answered before it could open. Otherwise the loop runs until
    // the closed box is deleted, by which time its finished handler has given the answer and
    // answer.get() does not block.
    if (q->box) {
      QEventLoop loop;
      QObject::connect(q->box.data(), &QObject::destroyed, &loop, &QEventLoop::quit);
      loop.exec();
    }
  } else {
    // Posted, never waited for. A task that is dropped unrun (the program is
    // quitting) answers no as it goes. While the questions are held it
    // waits for their release.
    std::shared_ptr<void> unrun(nullptr, [q](void*) {
      // The pointer is null and exists for its deleter, which runs when the last copy goes,
      // whether the task was dropped from the queue or from heldOpens_.
      if (!q->opened) q->give(false);
    });
    main_thread_.post([this, alive = std::weak_ptr<int>(alive_), open, unrun] {
      // If this object is gone, its destructor has answered the question through abandon(), so
      // open() returns at the given check before it uses this.
      if (alive.lock() && held_) {
        heldOpens_.push_back([open, unrun] { open(); });
        return;
      }
      open();
    });
  }
  const bool result = answer.get();
  std::lock_guard g(questions_mutex_);
  std::erase(questions_, q);
  return result;
}

bool ImportWindows::promptUserToAddNewSessions(int count, double seconds) {
  return ask(
      [count, seconds](QWidget* parent, QPushButton** yes) {
        auto* box = new QMessageBox(parent);
        box->setIcon(QMessageBox::Question);
        box->setWindowTitle("New Sessions");
        box->setText(QString::fromStdString(newSessionsPromptText(count, seconds)));
        // The one button with the reject role, so Qt takes it as the escape button: Escape or
        // closing the box also means later.
        box->addButton("Later", QMessageBox::RejectRole);
        *yes = box->addButton("Import Now", QMessageBox::AcceptRole);
        box->setDefaultButton(*yes);
        return box;
      },
      true);
}

void ImportWindows::showWelcomeWindow(int total, double seconds) {
  // The result is dropped, so any way of closing the window counts the same.
  ask(
      [total, seconds](QWidget* parent, QPushButton** yes) {
        auto* box = new QMessageBox(parent);
        box->setIcon(QMessageBox::Information);
        box->setWindowTitle("Welcome to Tarnwick");
        box->setText("Welcome to Tarnwick");
        // The prompt's own words: how many sessions and how long.
        const QString found = QString::fromStdString(newSessionsPromptText(total, seconds)).trimmed();
        box->setInformativeText(found + "\n\nClick Continue to import them now.");
        *yes = box->addButton("Continue", QMessageBox::AcceptRole);
        box->setDefaultButton(*yes);
        return box;
      },
      false);
}

void ImportWindows::showNoSessionsWindow() {
  ask(
      [](QWidget* parent, QPushButton** yes) {
        auto* box = new QMessageBox(parent);
        box->setIcon(QMessageBox::Information);
        box->setWindowTitle("No Sessions Found");
        box->setText("No hand histories were found");
        box->setInformativeText(
            "Tarnwick reads the hand histories your poker client saves. Choose "
            "\"Add Hand History Folders...\" in the File menu to add the folders that "
            "hold yours.");
        *yes = box->addButton("OK", QMessageBox::AcceptRole);
        box->setDefaultButton(*yes);
        return box;
      },
      false);
}

void ImportWindows::abandon() {
  std::vector<std::shared_ptr<Question>> open;
  {
    std::lock_guard g(questions_mutex_);
    abandoned_ = true;
    // Copied so that the boxes close without the mutex held; an asker woken by give() needs it to
    // take its question off the list.
    open = questions_;
  }
  for (const auto& q : open) {
    // Answering before closing frees the waiting thread at once and makes the later give() from
    // the box's finished handler a no-op.
    q->give(false);
    if (main_thread_.isMainThread()) {
      if (q->box) q->box->close();
    } else {
      main_thread_.post([q] {
        if (q->box) q->box->close();
      });
    }
  }
}

void ImportWindows::hold() { held_ = true; }

void ImportWindows::release() {
  held_ = false;
  std::vector<std::function<void()>> opens;
  // The list is emptied before the first box opens, and each entry's unrun guard goes with the
  // local copy.
  opens.swap(heldOpens_);
  for (auto& open : opens) open();
}

void ImportWindows::reopen() {
  std::lock_guard g(questions_mutex_);
  abandoned_ = false;
}

void ImportWindows::onGui(std::function<void()> task) {
  if (main_thread_.isMainThread()) {
    task();
    return;
  }
  // The task holds a bare this. The weak pointer expires together with this object, and the task
  // is then skipped.
  main_thread_.post([alive = std::weak_ptr<int>(alive_), task = std::move(task)] {
    if (alive.lock()) task();
  });
}

QMessageBox* ImportWindows::openPrompt() const {
  std::lock_guard g(const_cast<std::mutex&>(questions_mutex_));
  for (const auto& q : questions_)
    if (q->box) return q->box.data();
  return nullptr;
}

void ImportWindows::showAddingWindow(int total) {
  onGui([this, total] {
    QWidget* parent = parent_ ? parent_() : nullptr;
    if (!adding_window_) {
      adding_window_ = new AddingWindow(parent);
      QObject::connect(adding_window_.data(), &AddingWindow::cancelClicked, adding_window_.data(),
                       [this] {
                         // Only the window goes here. progress_ stays until endAdding(), so
                         // sessions handled meanwhile still update the hidden window.
                         adding_window_->hide();
                         if (onCancel) onCancel();
                       });
    }
    progress_.emplace(total, clock());
    adding_window_->adding_window_progress->setValue(0);
    adding_window_->adding_window_text->clear();
    adding_window_->adding_window_time->setText(kEstimatingTimeText);
    adding_window_->show();
    // Placed after show(), because frameGeometry() includes the window frame only once the window
    // has one.
    if (parent) adding_window_->placeOver(parent->frameGeometry());
    adding_window_->raise();
    if (onAddingWindowShown) onAddingWindowShown(true);
  });
}

void ImportWindows::sessionHandled(bool stored) {
  onGui([this, stored] {
    if (!progress_ || !adding_window_) return;
    AddingProgress::Update up = progress_->sessionHandled(stored, clock());
    adding_window_->adding_window_text->setText(QString::fromStdString(up.countText));
    // An update without a time text leaves the previous estimate standing.
    if (up.timeText) adding_window_->adding_window_time->setText(QString::fromStdString(*up.timeText));
    // Rounds to the nearest whole step: 42.4 gives 42 and 42.5 gives 43.
    adding_window_->adding_window_progress->setValue(static_cast<int>(up.barValue + 0.5));
  });
}

void ImportWindows::endAdding() {
  onGui([this] {
    if (progress_ && adding_window_)
      adding_window_->adding_window_progress->setValue(static_cast<int>(progress_->finish() + 0.5));
    progress_.reset();
    if (!adding_window_) return;
    adding_window_->adding_window_text->clear();
    adding_window_->adding_window_time->clear();
    adding_window_->hide();
    if (onAddingWindowShown) onAddingWindowShown(false);
  });
}

}  // namespace tarnwick
