// View > Hide All Names on the imported demonstration sessions: every text
// the main window shows on the replayer tab (the table and its texts, the
// street's hand-history lines beside it, the session and hand lists, the
// fields, the status line, the window title) names the players as the
// table does, at every street of every hand, and no real name is left.
// Hiding the hero's name alone leaves the others.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTextEdit>
#include <array>
#include <set>

#include "app/MainWindow.h"
#include "app/PaneHosting.h"
#include "app/ReplayerHosting.h"
#include "app/WickController.h"
#include "browser/view/SessionBrowser.h"
#include "browser/view/SessionTableModel.h"
#include "model/SessionFile.h"
#include "panes/analysis/view/AnalysisPaneWidget.h"
#include "panes/graph/view/GraphPaneWidget.h"
#include "panes/results/view/BankrollWindow.h"
#include "panes/results/view/ResultsPaneWidget.h"
#include "panes/statistics/view/StatisticsPaneWidget.h"
#include "replayer/PlaybackTable.h"
#include "replayer/view/ReplayerPane.h"
#include "replayer/view/TableScene.h"
#include "shell/view/MenuBar.h"
#include "common/WaitFor.h"
#include "ui/support/ControllerFixture.h"

namespace tarnwick::testing {
namespace {

void drain() { QCoreApplication::processEvents(QEventLoop::AllEvents, 10); }

// Every text the window shows now: its title and status line, the texts
// of its visible widgets and of the rows of its visible lists, and the
// replayer's table with its texts (the layers drawn, the texts around).
std::vector<std::pair<std::string, QString>> shownTexts(MainWindow& window) {
  std::vector<std::pair<std::string, QString>> out;
  out.emplace_back("window title", window.windowTitle());
  out.emplace_back("status line", window.statusBar()->currentMessage());
  for (QWidget* w : window.findChildren<QWidget*>()) {
    if (!w->isVisible()) continue;
    const std::string where = w->metaObject()->className() + (" " + w->objectName().toStdString());
    out.emplace_back(where + " tip", w->toolTip());
    if (auto* l = qobject_cast<QLabel*>(w)) out.emplace_back(where, l->text());
    if (auto* e = qobject_cast<QLineEdit*>(w)) out.emplace_back(where, e->displayText());
    if (auto* t = qobject_cast<QPlainTextEdit*>(w)) out.emplace_back(where, t->toPlainText());
    if (auto* t = qobject_cast<QTextEdit*>(w)) out.emplace_back(where, t->toPlainText());
    if (auto* b = qobject_cast<QAbstractButton*>(w)) out.emplace_back(where, b->text());
    if (auto* c = qobject_cast<QComboBox*>(w))
      for (int i = 0; i < c->count(); ++i) out.emplace_back(where, c->itemText(i));
    if (auto* v = qobject_cast<QAbstractItemView*>(w); v && v->model()) {
      const QAbstractItemModel& m = *v->model();
      for (int r = 0; r < m.rowCount(); ++r)
        for (int col = 0; col < m.columnCount(); ++col)
          for (int role : {int(Qt::DisplayRole), int(Qt::ToolTipRole)})
            out.emplace_back(where + " row " + std::to_string(r), m.data(m.index(r, col), role).toString());
    }
  }
  replayer::ReplayerPane& pane = window.replayerPane();
  pane.flush();
  for (int i = 0; i < replayer::layer::kCount; ++i) {
    const replayer::LayerItem* item = pane.scene().layerItem(i);
    if (!item->isVisible() || item->effectiveOpacity() <= 0) continue;  // a seat not drawn
    out.emplace_back("table layer " + std::to_string(i), item->text());
    out.emplace_back("table layer tip " + std::to_string(i), item->toolTip());
  }
  const replayer::TableExtras& e = pane.table().extras();
  for (const std::string* s : {&e.potLabels, &e.potAmounts, &e.playerName, &e.handName,
                               &e.playerCount, &e.handCount, &e.blindsAnte, &e.historyText,
                               &e.chatText, &e.statusText, &e.bannerText})
    out.emplace_back("table text", QString::fromStdString(*s));
  return out;
}

// Steps through every street of every hand of the session shown, calling
// `look` at each.
template <class Look>
void everyStreet(replayer::ReplayerPane& pane, Look look) {
  const int hands = pane.replayer().handCount();
  for (int hand = 1; hand <= hands; ++hand) {
    pane.selecthand(hand);
    for (int street = 0; street < 4; ++street) {
      pane.nextprevstreet(street);
      look();
    }
    pane.gotoendofhand();
    look();
  }
}

TEST(HiddenNames, NoRealNameIsLeftInAnyTextOfTheReplayerTab) {
  ControllerRig rig;
  WickController& c = launchOnDemonstrations(rig);
  MainWindow& window = *c.mainWindow();
  window.showPane(MainWindow::ReplayerPane);
  replayer::ReplayerPane& pane = window.replayerPane();
  // Each step drawn at once, with its equity.
  pane.setEquitySynchronous(true);
  SessionBrowser& browser = window.sessionBrowser();
  ASSERT_EQ(browser.sessionModel().rowCount(), 4);
  QAction* hideAll = window.menus().hide_all_names_option;
  QAction* hideHero = window.menus().hide_hero_name_option;
  ASSERT_NE(hideAll, nullptr);
  ASSERT_NE(hideHero, nullptr);

  for (int row = 0; row < browser.sessionModel().rowCount(); ++row) {
    browser.selectSessionRow(row, false);
    drain();
    ASSERT_TRUE(c.playbackSession());
    const SessionFile& session = *c.playbackSession();
    SCOPED_TRACE(session.header.ti);
    const std::string hero = session.header.pn;
    std::set<std::string> others;
    for (const SessionPlayer& p : session.players)
      if (p.pn != hero) others.insert(p.pn);
    ASSERT_FALSE(others.empty());

    // Shown, the names are in the hand-history lines (once the session
    // chosen is the one on the table, which a loaded machine may take a
    // moment to reach).
    pane.selecthand(1);
    EXPECT_TRUE(waitUntil(
        [&] { return pane.table().extras().historyText.find(hero) != std::string::npos; }, drain))
        << pane.table().extras().historyText;

    hideAll->trigger();
    ASSERT_TRUE(hideAll->isChecked());
    std::size_t looks = 0;
    everyStreet(pane, [&] {
      ++looks;
      for (const auto& [where, text] : shownTexts(window)) {
        const std::string t = text.toStdString();
        for (const std::string& name : others)
          ASSERT_EQ(t.find(name), std::string::npos) << name << " in " << where << ": " << t;
        ASSERT_EQ(t.find(hero), std::string::npos) << hero << " in " << where << ": " << t;
      }
    });
    EXPECT_GT(looks, 10u);

    // The hero's name alone hidden: the others are shown again.
    hideHero->trigger();
    pane.selecthand(1);
    pane.gotoendofhand();
    bool otherShown = false;
    for (const auto& [where, text] : shownTexts(window)) {
      const std::string t = text.toStdString();
      EXPECT_EQ(t.find(hero), std::string::npos) << hero << " in " << where << ": " << t;
      for (const std::string& name : others) otherShown |= t.find(name) != std::string::npos;
    }
    EXPECT_TRUE(otherShown);
    hideHero->trigger();
    ASSERT_EQ(pane.hideNames(), 0);
  }
  c.quit();
}

// The two hiding modes, each switched on through its View menu item (the
// one switched on before goes off).
struct HidingMode {
  QAction* item;
  int hideNames;
};
std::array<HidingMode, 2> hidingModes(MainWindow& window) {
  return {HidingMode{window.menus().hide_hero_name_option, 1},
          HidingMode{window.menus().hide_all_names_option, 2}};
}

// Switches `mode` on; the replayer hides names as asked.
void switchOn(MainWindow& window, const HidingMode& mode) {
  mode.item->trigger();
  ASSERT_EQ(window.replayerPane().hideNames(), mode.hideNames);
}

// The info lines of the chart tabs, which are drawn rather than held by a
// widget.
std::vector<std::pair<std::string, QString>> paneTexts(PaneHosting& panes) {
  return {{"graph info", QString::fromStdString(panes.graphPane().infoText())},
          {"statistics info", QString::fromStdString(panes.statisticsPane().infoText())},
          {"analysis info", QString::fromStdString(panes.analysisPane().infoText())}};
}

TEST(HiddenNames, TheChartTabsNameThePlayersAsTheTableDoes) {
  ControllerRig rig;
  WickController& c = launchOnDemonstrations(rig);
  MainWindow& window = *c.mainWindow();
  ASSERT_NE(c.paneHosting(), nullptr);
  PaneHosting& panes = *c.paneHosting();
  SessionBrowser& browser = window.sessionBrowser();
  browser.selectSessionRow(0, false);
  drain();
  ASSERT_TRUE(c.playbackSession());
  const SessionFile& session = *c.playbackSession();
  const std::string hero = session.header.pn;
  std::set<std::string> others;
  for (const SessionPlayer& p : session.players)
    if (p.pn != hero) others.insert(p.pn);
  // A second player in the graph and statistics pop-ups, so that the
  // boxes show one beside the hero.
  window.replayerPane().selecthand(1);

  const MainWindow::Pane tabs[] = {MainWindow::GraphPane, MainWindow::StatisticsPane,
                                   MainWindow::AnalysisPane, MainWindow::ResultsPane};
  // The results tab's hero pop-up, once its run listed the heroes.
  auto heroesListed = [&] {
    for (QComboBox* box : window.findChildren<QComboBox*>())
      if (box->isVisible() && box->count() > 1 && box->itemText(0) == "all heroes") return true;
    return false;
  };
  for (const HidingMode& mode : hidingModes(window)) {
    SCOPED_TRACE(mode.hideNames);
    ASSERT_NO_FATAL_FAILURE(switchOn(window, mode));
    for (MainWindow::Pane tab : tabs) {
      SCOPED_TRACE(tab);
      window.showPane(tab);
      if (tab == MainWindow::ResultsPane) {
        EXPECT_TRUE(waitUntil(heroesListed, drain));
      }
      // Each tab runs when shown; its info line names the hero (hidden).
      EXPECT_TRUE(waitUntil(
          [&] {
            for (const auto& [where, text] : paneTexts(panes))
              if (text.contains("Hero")) return true;
            return false;
          },
          drain));
      std::vector<std::pair<std::string, QString>> texts = shownTexts(window);
      for (const auto& t : paneTexts(panes)) texts.push_back(t);
      bool heroShown = false;
      for (const auto& [where, text] : texts) {
        const std::string t = text.toStdString();
        heroShown |= t.find("Hero") != std::string::npos;
        EXPECT_EQ(t.find(hero), std::string::npos) << hero << " in " << where << ": " << t;
        if (mode.hideNames == 2) {
          for (const std::string& name : others)
            EXPECT_EQ(t.find(name), std::string::npos) << name << " in " << where << ": " << t;
        }
      }
      EXPECT_TRUE(heroShown);
    }
  }
  // Shown again: the hero's name is back in the pop-ups.
  window.menus().hide_all_names_option->trigger();
  bool heroBack = false;
  for (const auto& [where, text] : shownTexts(window)) heroBack |= text.contains(QString::fromStdString(hero));
  EXPECT_TRUE(heroBack);
  c.quit();
}

// The results tab's own windows: the bankroll window's table and the hero
// pop-ups of its dialogs show the heroes as "Hero"; with all names hidden
// the players typed for comparing are shown neither in their fields nor
// in the info line.
TEST(HiddenNames, TheBankrollWindowItsDialogsAndTheComparedPlayers) {
  ControllerRig rig;
  WickController& c = launchOnDemonstrations(rig);
  MainWindow& window = *c.mainWindow();
  ASSERT_NE(c.paneHosting(), nullptr);
  panes::ResultsPaneWidget& results = c.paneHosting()->resultsPane();
  window.showPane(MainWindow::ResultsPane);
  results.chooseInterval(5);  // every date: every hero of the demonstrations
  panes::BankrollWindow& bankroll = results.bankrollWindow();
  ASSERT_TRUE(waitUntil([&] { return bankroll.heroes().size() >= 2; }, drain));
  std::set<std::string> heroes;
  for (const auto& [name, site] : bankroll.heroes()) heroes.insert(name);
  ASSERT_FALSE(heroes.empty());
  // One deposit for each hero, and a player of a demonstration to compare.
  for (std::size_t i = 0; i < bankroll.heroes().size(); ++i)
    ASSERT_TRUE(bankroll.deposit([&](panes::AdjustmentDialog& d) {
      d.heroPopup()->setCurrentIndex(static_cast<int>(i));
      d.setAmountText("$100.00");
    }));
  ASSERT_EQ(bankroll.model().rowCount(), static_cast<int>(bankroll.heroes().size()));
  window.sessionBrowser().selectSessionRow(0, false);
  drain();
  ASSERT_TRUE(c.playbackSession());
  std::string other;
  for (const SessionPlayer& p : c.playbackSession()->players)
    if (!heroes.count(p.pn)) other = p.pn;
  ASSERT_FALSE(other.empty());
  results.choosePlayers({other, "", ""});
  bankroll.show();

  for (const HidingMode& mode : hidingModes(window)) {
    SCOPED_TRACE(mode.hideNames);
    ASSERT_NO_FATAL_FAILURE(switchOn(window, mode));
    window.showPane(MainWindow::ResultsPane);
    ASSERT_TRUE(bankroll.isVisible());
    std::set<std::string> hidden = heroes;
    if (mode.hideNames == 2) hidden.insert(other);
    EXPECT_TRUE(waitUntil(
        [&] { return results.infoText().find(" found for ") != std::string::npos; }, drain))
        << results.infoText();
    std::vector<std::pair<std::string, QString>> texts = shownTexts(window);
    texts.emplace_back("results info", QString::fromStdString(results.infoText()));
    // The deposit and edit dialogs' hero pop-ups.
    // Each hero keeps an entry of his own: no two entries read alike.
    auto distinct = [](const QComboBox& box) {
      std::set<QString> items;
      for (int i = 0; i < box.count(); ++i) items.insert(box.itemText(i));
      return items.size() == static_cast<std::size_t>(box.count());
    };
    auto dialogItems = [&](panes::AdjustmentDialog& d) {
      for (int i = 0; i < d.heroPopup()->count(); ++i)
        texts.emplace_back(d.windowTitle().toStdString() + " hero", d.heroPopup()->itemText(i));
      EXPECT_EQ(d.heroPopup()->count(), static_cast<int>(bankroll.heroes().size()));
      EXPECT_TRUE(distinct(*d.heroPopup()));
    };
    bankroll.deposit(dialogItems);
    bankroll.selectId(bankroll.model().rows().front().id);
    bankroll.edit(dialogItems);
    // The results tab's hero pop-up: "all heroes" and one entry per hero.
    QComboBox* heroPopup = nullptr;
    for (QComboBox* box : results.findChildren<QComboBox*>())
      if (box->count() > 0 && box->itemText(0) == "all heroes") heroPopup = box;
    ASSERT_NE(heroPopup, nullptr);
    EXPECT_EQ(heroPopup->count(), static_cast<int>(bankroll.heroes().size()) + 1);
    EXPECT_TRUE(distinct(*heroPopup));
    std::set<QString> heroCells;
    int heroRows = 0;
    for (const auto& [where, text] : texts) {
      const std::string t = text.toStdString();
      // A bankroll row: "Hero", his number when there are several, his site.
      static const QRegularExpression bankrollHero(QStringLiteral("^Hero( \\d+)? \\("));
      if (where.find("QTableView") != std::string::npos && bankrollHero.match(text).hasMatch()) {
        ++heroRows;
        heroCells.insert(text);
      }
      for (const std::string& name : hidden)
        EXPECT_EQ(t.find(name), std::string::npos) << name << " in " << where << ": " << t;
    }
    EXPECT_GE(heroRows, bankroll.model().rowCount());
    // One deposit per hero: as many different hero cells as heroes.
    EXPECT_EQ(heroCells.size(), bankroll.heroes().size());
    if (mode.hideNames == 2) {
      EXPECT_NE(results.infoText().find("Player 1"), std::string::npos) << results.infoText();
    }
  }
  // Shown again: the names are back.
  window.menus().hide_all_names_option->trigger();
  drain();
  const QModelIndex first = bankroll.model().index(0, 0);
  EXPECT_EQ(bankroll.model().data(first, Qt::DisplayRole).toString().toStdString(),
            bankroll.model().rows().front().hero);
  EXPECT_NE(results.infoText().find(other), std::string::npos) << results.infoText();
  c.quit();
}

TEST(HiddenNames, SwitchingTheHidingKeepsTheHandAndStep) {
  ControllerRig rig;
  WickController& c = launchOnDemonstrations(rig);
  MainWindow& window = *c.mainWindow();
  window.showPane(MainWindow::ReplayerPane);
  replayer::ReplayerPane& pane = window.replayerPane();
  window.sessionBrowser().selectSessionRow(0, false);
  drain();
  ASSERT_GE(pane.replayer().handCount(), 2);
  pane.selecthand(2);
  pane.nextprevstreet(1);
  pane.nextprevaction(1);
  const int hand = pane.replayer().currentHand();
  const auto where = pane.replayer().position();
  ASSERT_EQ(hand, 2);
  ASSERT_GT(where.street + where.step, 0);
  for (QAction* item : {window.menus().hide_hero_name_option, window.menus().hide_all_names_option,
                        window.menus().hide_hero_name_option, window.menus().hide_hero_name_option}) {
    SCOPED_TRACE(item->text().toStdString());
    item->trigger();
    drain();
    EXPECT_EQ(pane.replayer().currentHand(), hand);
    EXPECT_EQ(pane.replayer().position().street, where.street);
    EXPECT_EQ(pane.replayer().position().step, where.step);
  }
  EXPECT_EQ(pane.hideNames(), 0);
  c.quit();
}

}  // namespace
}  // namespace tarnwick::testing
