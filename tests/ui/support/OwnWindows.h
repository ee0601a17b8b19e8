#pragma once

// The program's own windows that a widget test opens and closes in turn
// beside the main window: the preferences window, the question asked before
// a large import (asked from a thread of its own, as the import asks it, and
// answered "Later") and the bankroll window of the results tab; and the
// button of a window found by its text.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QWidget>
#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "app/ImportWindows.h"
#include "app/MainWindow.h"
#include "app/PaneHosting.h"
#include "app/WickController.h"
#include "common/WaitFor.h"
#include "panes/results/view/BankrollWindow.h"
#include "panes/results/view/ResultsPaneWidget.h"

namespace tarnwick::testing {

inline QAbstractButton* buttonOf(QWidget& window, const QString& text) {
  for (QAbstractButton* b : window.findChildren<QAbstractButton*>())
    if (b->text().remove('&') == text) return b;
  return nullptr;
}

// The bankroll window of the results tab, opened with its button.
inline panes::BankrollWindow& openBankrollWindow(WickController& c) {
  c.mainWindow()->showPane(MainWindow::ResultsPane);
  panes::ResultsPaneWidget& results = c.paneHosting()->resultsPane();
  if (QAbstractButton* b = buttonOf(results, "Bankroll...")) b->click();
  return results.bankrollWindow();
}

struct OwnWindowCase {
  const char* what;
  std::function<QWidget*()> open;  // the window opened, in front
  std::function<void(QWidget&)> close;
};

// The three windows' cases on the controller `c`; the question's thread is
// joined when it is answered.
class OwnWindowCases {
 public:
  explicit OwnWindowCases(WickController& c) : c_(c) {}
  ~OwnWindowCases() {
    if (asker_.joinable()) asker_.join();
  }

  std::vector<OwnWindowCase> cases() {
    auto drain = [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 20); };
    return {
        {"preferences window",
         [this]() -> QWidget* {
           c_.mainWindow()->trigger(MainWindow::Command::ShowPreferences);
           return c_.preferencesWindow();
         },
         [](QWidget& w) { w.close(); }},
        {"new-sessions question",
         [this, drain]() -> QWidget* {
           answered_ = false;
           asker_ = std::thread([this] {
             c_.importWindows().promptUserToAddNewSessions(360, 3600);
             answered_ = true;
           });
           waitUntil([&] { return c_.importWindows().openPrompt() != nullptr; }, drain);
           return c_.importWindows().openPrompt();
         },
         [this, drain](QWidget& w) {
           if (QAbstractButton* later = buttonOf(w, "Later")) later->click();
           EXPECT_TRUE(waitUntil([&] { return answered_.load(); }, drain));
           asker_.join();
         }},
        {"bankroll window", [this]() -> QWidget* { return &openBankrollWindow(c_); },
         [this](QWidget& w) {
           if (QAbstractButton* done = buttonOf(w, "Done")) done->click();
           c_.mainWindow()->showPane(MainWindow::ReplayerPane);
         }},
    };
  }

 private:
  WickController& c_;
  std::thread asker_;
  std::atomic<bool> answered_{false};
};

}  // namespace tarnwick::testing
