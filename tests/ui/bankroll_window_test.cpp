// The bankroll window from the results tab of the main window, on the
// demonstration sessions: it goes away with the results tab and comes back
// with it.

#include <gtest/gtest.h>

#include <QToolButton>

#include "app/MainWindow.h"
#include "app/PaneHosting.h"
#include "app/WickController.h"
#include "panes/results/view/BankrollWindow.h"
#include "panes/results/view/ResultsPaneWidget.h"
#include "ui/support/ControllerFixture.h"

namespace tarnwick::testing {
namespace {

struct ResultsTab {
  ControllerRig rig;
  WickController* c = nullptr;
  MainWindow* window = nullptr;
  panes::ResultsPaneWidget* results = nullptr;
  QToolButton* bankrollButton = nullptr;

  ResultsTab() {
    c = &launchOnDemonstrations(rig);
    window = c->mainWindow();
    if (!c->paneHosting()) return;
    results = &c->paneHosting()->resultsPane();
    window->showPane(MainWindow::ResultsPane);
    for (QToolButton* b : results->findChildren<QToolButton*>())
      if (b->text() == "Bankroll...") bankrollButton = b;
  }
  ~ResultsTab() {
    if (c) c->quit();
  }
  panes::BankrollWindow& bankroll() { return results->bankrollWindow(); }
};

TEST(BankrollWindowOfTheResultsTab, GoesAwayWithTheTabAndComesBackWithIt) {
  ResultsTab t;
  ASSERT_NE(t.results, nullptr);
  ASSERT_NE(t.bankrollButton, nullptr);
  t.bankrollButton->click();
  ASSERT_TRUE(t.bankroll().isVisible());
  const MainWindow::Pane others[] = {MainWindow::ReplayerPane, MainWindow::GraphPane,
                                     MainWindow::StatisticsPane, MainWindow::AnalysisPane};
  for (MainWindow::Pane pane : others) {
    SCOPED_TRACE(pane);
    t.window->showPane(pane);
    EXPECT_FALSE(t.bankroll().isVisible());
    EXPECT_TRUE(t.bankrollButton->isChecked());  // still open for the results tab
    t.window->showPane(MainWindow::ResultsPane);
    EXPECT_TRUE(t.bankroll().isVisible());
  }
  // Closed, it stays closed when the results tab comes back.
  t.bankrollButton->click();
  EXPECT_FALSE(t.bankroll().isVisible());
  t.window->showPane(MainWindow::ReplayerPane);
  t.window->showPane(MainWindow::ResultsPane);
  EXPECT_FALSE(t.bankroll().isVisible());
  EXPECT_FALSE(t.bankrollButton->isChecked());
}

}  // namespace
}  // namespace tarnwick::testing
