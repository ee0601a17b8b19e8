// The hand search field, the hand list and the session search as the main
// window hosts them, on real session files and stores.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QStatusBar>
#include <QTest>
#include <atomic>
#include <chrono>
#include <thread>

#include "app/MainWindow.h"
#include "app/SearchHosting.h"
#include "app/WickController.h"
#include "browser/view/HandListModel.h"
#include "browser/view/SessionBrowser.h"
#include "browser/view/SessionTableModel.h"
#include "common/WaitFor.h"
#include "replayer/view/ReplayerPane.h"
#include "replayer/view/TableScene.h"
#include "ui/support/HistoryTables.h"
#include "ui/support/SpinUntil.h"

namespace tarnwick::testing {
namespace {

SessionBrowser& browser(WickController& c) { return c.mainWindow()->sessionBrowser(); }
int shownHand(WickController& c) { return c.mainWindow()->replayerPane().replayer().currentHand(); }

std::vector<int> listedHands(WickController& c) {
  std::vector<int> hands;
  for (const HandListRow& row : c.searchHosting().handList().rows()) hands.push_back(row.hand);
  return hands;
}

int selectedHandRow(WickController& c) {
  const auto rows = browser(c).handTable()->selectionModel()->selectedRows();
  return rows.isEmpty() ? -1 : rows.first().row();
}

void typeInto(QLineEdit* field, const QString& text) {
  field->setFocus();
  field->clear();
  QTest::keyClicks(field, text);
  QTest::keyClick(field, Qt::Key_Return);
}

std::vector<std::string> tableIds(WickController& c) {
  std::vector<std::string> ids;
  auto rows = browser(c).sessionModel().rows();
  for (size_t i = 0; i < rows->size(); ++i) ids.push_back((*rows)[i].id);
  return ids;
}

TEST(SearchHosting, HandSearchFieldListsTheHandsAndTheReplayerFollows) {
  SixTables t;
  WickController& c = *t.c;
  t.choose("Lyra");
  // A new session lists the hero's hands, the first one shown.
  EXPECT_EQ(listedHands(c), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(shownHand(c), 1);

  // A query typed in the field: the matching hands, the first one shown
  // and selected.
  typeInto(browser(c).handSearchField(), "AK");
  EXPECT_EQ(listedHands(c), (std::vector<int>{2, 4}));
  EXPECT_EQ(shownHand(c), 2);
  EXPECT_EQ(selectedHandRow(c), 0);
  EXPECT_EQ(c.mainWindow()->findChild<QLabel*>("handselection")->text(), "2");
  // The rows show the cards as symbols.
  const QString desc = browser(c).handTable()->model()->index(0, HandListModel::DescriptionColumn)
                           .data().toString();
  EXPECT_TRUE(desc.contains(QString::fromUtf8("\u2665")) || desc.contains(QString::fromUtf8("\u2666")))
      << desc.toStdString();

  // A click on the second row shows its hand.
  browser(c).handTable()->selectRow(1);
  EXPECT_EQ(shownHand(c), 4);

  // The replayer's own stepping moves the selection: hand 3 is not listed,
  // hand 2 is.
  c.mainWindow()->replayerPane().nextprevhand(0);
  EXPECT_EQ(shownHand(c), 3);
  EXPECT_EQ(selectedHandRow(c), -1);
  c.mainWindow()->replayerPane().nextprevhand(0);
  EXPECT_EQ(selectedHandRow(c), 0);

  // A pane's clicked bar lists its hands; the graph's click shows a hand.
  c.searchHosting().setHandList({3, 1}, "Bob: folds");
  EXPECT_EQ(listedHands(c), (std::vector<int>{3, 1}));
  EXPECT_EQ(shownHand(c), 3);
  c.searchHosting().setHandFromSessionWindow(1);
  EXPECT_EQ(shownHand(c), 1);

  // Another session clears the search.
  t.choose("Kochab");
  EXPECT_TRUE(browser(c).handSearchField()->text().isEmpty());
  EXPECT_EQ(listedHands(c), (std::vector<int>{1, 2, 3}));
}

// A click anywhere on the pot's panel, on its texts as on its margin,
// searches the hands the player won.
TEST(SearchHosting, AClickOnThePotPanelSearchesTheHandsWon) {
  SixTables t;
  WickController& c = *t.c;
  replayer::ReplayerPane& pane = c.mainWindow()->replayerPane();
  // The cards dealt from the muck, over the pot's texts, are at their seats
  // at once.
  pane.scene().setInstant(true);
  t.choose("Lyra");
  ASSERT_TRUE(spinUntil([&] { return !pane.table().extras().potLabels.empty(); }));
  pane.scene().finishAnimations();
  ASSERT_EQ(pane.table().extras().potLabels, "\n\nPot size:");
  c.mainWindow()->resize(1400, 900);
  c.mainWindow()->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(
      c.mainWindow(), static_cast<int>(std::chrono::milliseconds(testing::kEventLimit).count())));
  replayer::TableView& view = pane.view();
  // The panel, its label "Pot size:" (the third line, right-aligned at
  // the middle) and its amount (left-aligned from the middle).
  const QRectF pot = replayer::TableScene::toScene(replayer::kPotTextArea);
  const double line = pot.top() + 1 + 2.5 * replayer::kPotLineHeight;
  const struct {
    const char* name;
    QPointF at;
  } places[] = {{"the label", {replayer::kPotTextMiddle - 20, line}},
                {"the amount", {replayer::kPotTextMiddle + 12, line}},
                {"the margin", {pot.left() + 4, pot.top() + 4}}};
  for (const auto& place : places) {
    SCOPED_TRACE(place.name);
    browser(c).handSearchField()->clear();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.mapFromScene(place.at));
    EXPECT_EQ(browser(c).handSearchField()->text(), "wins");
  }
}

TEST(SearchHosting, SessionSearchShowsTheFirstSessionFound) {
  SixTables t;
  WickController& c = *t.c;
  t.choose("Lyra");
  typeInto(browser(c).sessionField(), "Carl");
  ASSERT_TRUE(spinUntil([&] { return !c.searchHosting().sessionSearcher()->session_search_running(); }));
  EXPECT_EQ(tableIds(c), (std::vector<std::string>{t.ids.at("Rigel")}));
  EXPECT_EQ(t.shownTable(), "Rigel");

  // An emptied field lists every session again, the shown one selected.
  browser(c).sessionField()->setFocus();
  QTest::keyClick(browser(c).sessionField(), Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(browser(c).sessionField(), Qt::Key_Backspace);
  EXPECT_EQ(tableIds(c).size(), 6u);
  EXPECT_EQ(t.shownTable(), "Rigel");

  // Nothing found: an empty table, the shown session stays, and the table
  // and the status line say that nothing was found.
  for (const char* text : {"'; DROP TABLE x; --", "Slaw"}) {
    typeInto(browser(c).sessionField(), text);
    ASSERT_TRUE(
        spinUntil([&] { return !c.searchHosting().sessionSearcher()->session_search_running(); }));
    EXPECT_TRUE(tableIds(c).empty());
    EXPECT_EQ(t.shownTable(), "Rigel");
    const QString told = QStringLiteral("No sessions found for \"%1\"").arg(text);
    EXPECT_EQ(c.mainWindow()->tableMessage(), "\n" + told);
    EXPECT_EQ(c.mainWindow()->statusBar()->currentMessage(), told);
  }
}

TEST(SearchHosting, ANewSessionSearchCancelsTheRunningOne) {
  SixTables t;
  WickController& c = *t.c;
  t.choose("Lyra");
  // The first search waits on its thread until the second has started.
  std::atomic<int> queries{0};
  std::atomic<bool> release{false};
  c.searchHosting().searchsessions(std::string("2011"));  // makes the searcher
  ASSERT_TRUE(spinUntil([&] { return !c.searchHosting().sessionSearcher()->session_search_running(); }));
  SessionSearcher& searcher = *c.searchHosting().sessionSearcher();
  searcher.setBeforeQueryForTesting([&] {
    if (queries++ == 0)
      while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  });

  typeInto(browser(c).sessionField(), "Carl");
  ASSERT_TRUE(spinUntil([&] { return queries.load() == 1; }));
  // The window does not wait for it.
  typeInto(browser(c).sessionField(), "2010/01/30");
  release = true;
  ASSERT_TRUE(spinUntil([&] { return !searcher.session_search_running(); }));
  EXPECT_EQ(queries.load(), 2);
  // Only the second search's result shows.
  EXPECT_EQ(tableIds(c), (std::vector<std::string>{t.ids.at("Kochab")}));
  EXPECT_EQ(t.shownTable(), "Kochab");
  EXPECT_EQ(searcher.sessionString(), "2010/01/30");
  searcher.setBeforeQueryForTesting(nullptr);
}

}  // namespace
}  // namespace tarnwick::testing
