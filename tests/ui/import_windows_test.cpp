#include "app/ImportWindows.h"
#include "common/WaitFor.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>

#include <atomic>
#include <functional>
#include <thread>

#include "app/QtImportService.h"
#include "browser/SessionList.h"
#include "platform/plist/PlistValue.h"
#include "platform/qt/QtMainThread.h"
#include "ui/support/QtTestApp.h"
#include "ui/support/SpinUntil.h"

namespace tarnwick {
namespace {

using testing::spinUntil;

// Runs `work` on a thread of its own while this (the GUI) thread serves
// nothing; true when it returned unserved (work that waits for the GUI
// thread never does). Either way the thread is served and joined before
// this returns.
bool returnsUnserved(const std::function<void()>& work) {
  std::atomic<bool> done{false};
  std::thread worker([&] {
    work();
    done = true;
  });
  const bool returned =
      testing::waitUntil([&] { return done.load(); },
                         [] { std::this_thread::sleep_for(std::chrono::milliseconds(5)); });
  spinUntil([&] { return done.load(); });
  worker.join();
  return returned;
}

QAbstractButton* buttonNamed(QMessageBox* box, const QString& text) {
  for (QAbstractButton* b : box->buttons())
    if (b->text() == text) return b;
  return nullptr;
}

TEST(ImportWindows, TheImportThreadWaitsForItsQuestionsAndFirstRunWindows) {
  testing::qtTestApp();
  QtMainThread mainThread;
  QWidget mainWindow;
  mainWindow.show();
  ImportWindows windows(mainThread, [&] { return &mainWindow; });

  auto prompt = [&] { return windows.promptUserToAddNewSessions(360, 3650); };
  auto welcome = [&] {
    windows.showWelcomeWindow(7, 75);
    return true;
  };
  auto noSessions = [&] {
    windows.showNoSessionsWindow();
    return true;
  };
  const QString promptText =
      "360 new or updated sessions found.\nImporting them may take more than an hour.\n";
  const struct {
    const char* name;
    std::function<bool()> ask;
    QString text;
    QString informativeStart;
    Qt::WindowModality modality;  // the first-run windows stand alone
    const char* click;            // nullptr: abandoned (the quit)
    bool answer;
  } cases[] = {
      {"prompt, now", prompt, promptText, "", Qt::WindowModal, "Import Now", true},
      {"prompt, later", prompt, promptText, "", Qt::WindowModal, "Later", false},
      {"prompt, quit", prompt, promptText, "", Qt::WindowModal, nullptr, false},
      {"welcome", welcome, "Welcome to Tarnwick",
       "7 new or updated sessions found.\nImporting them may take more than a minute.",
       Qt::ApplicationModal, "Continue", true},
      {"welcome, quit", welcome, "Welcome to Tarnwick", "7 new", Qt::ApplicationModal, nullptr,
       true},
      {"no sessions", noSessions, "No hand histories were found", "Tarnwick reads",
       Qt::ApplicationModal, "OK", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::atomic<int> answer{-1};
    std::thread import([&] { answer = c.ask() ? 1 : 0; });
    ASSERT_TRUE(spinUntil([&] { return windows.openPrompt() != nullptr; }));
    QMessageBox* box = windows.openPrompt();
    EXPECT_EQ(box->text(), c.text);
    if (!c.informativeStart.isEmpty()) {
      EXPECT_TRUE(box->informativeText().startsWith(c.informativeStart))
          << box->informativeText().toStdString();
    }
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
    EXPECT_EQ(box->windowModality(), c.modality);
    EXPECT_EQ(answer, -1);  // still waiting
    if (c.click)
      buttonNamed(box, c.click)->click();
    else
      windows.abandon();
    ASSERT_TRUE(spinUntil([&] { return answer != -1; }));
    import.join();
    EXPECT_EQ(answer, c.answer ? 1 : 0);
    ASSERT_TRUE(spinUntil([&] { return windows.openPrompt() == nullptr; }));
    windows.reopen();  // after an abandon, the next import asks again
  }
  mainThread.shutdown();
}

TEST(ImportWindows, ProgressWindowCountsEstimatesAndCancels) {
  testing::qtTestApp();
  QtMainThread mainThread;
  QWidget mainWindow;
  mainWindow.setGeometry(100, 100, 800, 600);
  mainWindow.show();
  ImportWindows windows(mainThread, [&] { return &mainWindow; });
  double now = 1000.0;
  windows.clock = [&] { return now; };
  int cancels = 0;
  windows.onCancel = [&] { ++cancels; };

  // From the import thread: posted to the GUI thread.
  std::thread import([&] { windows.showAddingWindow(4); });
  import.join();
  ASSERT_TRUE(spinUntil([&] { return windows.addingWindow() && windows.addingWindow()->isVisible(); }));
  AddingWindow* w = windows.addingWindow();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->adding_window_time->text(), "Estimating time remaining...");
  EXPECT_EQ(w->adding_window_progress->value(), 0);

  now = 1010.0;
  windows.sessionHandled(true);
  EXPECT_EQ(w->adding_window_text->text(), "1 of 4");
  EXPECT_EQ(w->adding_window_time->text(), "About 30 seconds remaining");
  EXPECT_EQ(w->adding_window_progress->value(), 25);
  now = 1012.0;
  windows.sessionHandled(false);  // skipped: no bar step, estimate too recent
  EXPECT_EQ(w->adding_window_text->text(), "1 of 4");
  EXPECT_EQ(w->adding_window_time->text(), "About 30 seconds remaining");
  EXPECT_EQ(w->adding_window_progress->value(), 25);

  w->adding_window_cancel->click();
  EXPECT_EQ(cancels, 1);
  EXPECT_FALSE(w->isVisible());
  windows.endAdding();
  EXPECT_EQ(w->adding_window_text->text(), "");
  EXPECT_EQ(w->adding_window_time->text(), "");
  EXPECT_EQ(w->adding_window_progress->value(), 75);  // the unhandled sessions' steps
  mainThread.shutdown();
}

// The import thread hands the windows their work and goes on; a question
// waits only for its answer, which the GUI thread gives by abandoning it
// before it stops the import (the quit), without serving anything.
TEST(ImportWindows, TheImportThreadNeverWaitsForTheGuiThread) {
  testing::qtTestApp();
  QtMainThread mainThread;
  QWidget mainWindow;
  ImportWindows windows(mainThread, [&] { return &mainWindow; });
  auto prompt = [&](std::atomic<int>& answer) {
    return [&] { answer = windows.promptUserToAddNewSessions(3, 10) ? 1 : 0; };
  };

  // Progress: posted in order, shown once the GUI thread gets to it.
  EXPECT_TRUE(returnsUnserved([&] {
    windows.showAddingWindow(2);
    windows.sessionHandled(true);
    windows.endAdding();
  }));
  QCoreApplication::processEvents();
  ASSERT_NE(windows.addingWindow(), nullptr);
  EXPECT_FALSE(windows.addingWindow()->isVisible());
  EXPECT_EQ(windows.addingWindow()->adding_window_progress->value(), 100);

  // The quit during a prompt: the question is abandoned while its box is
  // still to be opened; a question asked after that answers at once.
  std::atomic<int> answer{-1};
  EXPECT_TRUE(returnsUnserved([&] {
    std::thread quit([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      windows.abandon();
    });
    prompt(answer)();
    quit.join();
  }));
  EXPECT_EQ(answer, 0);
  answer = -1;
  EXPECT_TRUE(returnsUnserved(prompt(answer)));
  EXPECT_EQ(answer, 0);
  // No box opens for a question answered before it could.
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  EXPECT_EQ(windows.openPrompt(), nullptr);
  for (QWidget* w : QApplication::topLevelWidgets())
    EXPECT_FALSE(qobject_cast<QMessageBox*>(w) && w->isVisible());

  // Reopened, a question waits for its click again.
  windows.reopen();
  answer = -1;
  std::thread import(prompt(answer));
  ASSERT_TRUE(spinUntil([&] { return windows.openPrompt() != nullptr; }));
  EXPECT_EQ(answer, -1);
  buttonNamed(windows.openPrompt(), "Import Now")->click();
  ASSERT_TRUE(spinUntil([&] { return answer != -1; }));
  import.join();
  EXPECT_EQ(answer, 1);

  // A question whose box can no longer be opened (the GUI thread stopped
  // taking work) answers "later".
  mainThread.shutdown();
  answer = -1;
  EXPECT_TRUE(returnsUnserved(prompt(answer)));
  EXPECT_EQ(answer, 0);
}

// The import counts the session list while its new sessions are still on
// their way to the GUI thread: each is counted once, before and after it
// arrives, and not at all once the list refused it.
TEST(PostedSessions, CountsTheListAndThePostedSessionsOnce) {
  SessionList list("/data");
  PlistValue support = PlistValue::dict();
  auto entry = [](const char* dt) {
    PlistValue e = PlistValue::dict();
    e.set("dt", dt);
    e.set("st", "Cash");
    return e;
  };
  support.set("Old", entry("2009/03/08 21:15"));
  support.set("New", entry("2009/03/09 21:15"));
  support.set("Refused", entry("no date"));
  list.addAllSessionFilesToAllSessionsDict(nullptr);
  list.addNewSessionToAllSessionsDict(support, "Old");
  PostedSessions posted;
  EXPECT_EQ(posted.count(list), 1);

  auto added = posted.posting("New");
  EXPECT_EQ(posted.count(list), 2);  // posted, not in the list yet
  list.addNewSessionToAllSessionsDict(support, "New");
  EXPECT_EQ(posted.count(list), 2);  // in the list, its task not yet done
  added->store(true);
  EXPECT_EQ(posted.count(list), 2);

  auto refused = posted.posting("Refused");
  EXPECT_EQ(posted.count(list), 3);
  EXPECT_FALSE(list.addNewSessionToAllSessionsDict(support, "Refused"));
  refused->store(true);
  EXPECT_EQ(posted.count(list), 2);
}

}  // namespace
}  // namespace tarnwick
