#include "app/ImportWindows.h"
#include "common/WaitFor.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>

#include <atomic>
#include <functional>
#include <thread>

#include "platform/qt/QtMainThread.h"
#include "ui/support/QtTestApp.h"

namespace tarnwick {
namespace {

// Serves the GUI thread until `done`, within the generous limit of a wait
// on an event.
template <class Pred>
bool spinUntil(Pred done) {
  return testing::waitUntil(
      done, [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 10); });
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
    if (!c.informativeStart.isEmpty())
      EXPECT_TRUE(box->informativeText().startsWith(c.informativeStart))
          << box->informativeText().toStdString();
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

  // From the import thread: every call waits for the GUI thread.
  std::atomic<int> step{0};
  std::thread import([&] {
    windows.showAddingWindow(4);
    step = 1;
  });
  ASSERT_TRUE(spinUntil([&] { return step == 1; }));
  import.join();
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

}  // namespace
}  // namespace tarnwick
