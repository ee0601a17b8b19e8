// The demonstration sessions in the results tab of the main window: once the
// user has a history of his own, the session list leaves the demonstration
// sessions out, and so do the results pane's sessions, its hero pop-up, its
// bankroll line and the bankroll window's heroes. A new user's first run
// imports the demonstrations and the user's own tables together; what the
// player sees after the relaunch is checked against the hands written
// here.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <cmath>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/MainWindow.h"
#include "app/PaneHosting.h"
#include "app/WickController.h"
#include "browser/view/SessionBrowser.h"
#include "browser/view/SessionTableModel.h"
#include "common/WaitFor.h"
#include "panes/results/view/BankrollWindow.h"
#include "panes/results/view/ResultsPaneWidget.h"
#include "panes/view/PanePopup.h"
#include "ui/support/ControllerFixture.h"

namespace tarnwick::testing {
namespace {

namespace fs = std::filesystem;

void drain() { QCoreApplication::processEvents(QEventLoop::AllEvents, 10); }

// One hand of a PokerStars cash table: Anna folds her small blind to Bob.
std::string ownHand(int table) {
  char title[160];
  std::snprintf(title, sizeof title,
                "PokerStars Game #%lld:  Hold'em No Limit ($0.01/$0.02) - 2011/03/%02d 12:00:00 ET\n",
                27853167500LL + table, table);
  const std::string name = "Own " + std::to_string(table);
  return std::string(title) + "Table '" + name + "' 9-max Seat #3 is the button\n" +
         "Seat 3: Anna ($2 in chips)\n"
         "Seat 4: Bob ($2 in chips)\n"
         "Anna: posts small blind $0.01\n"
         "Bob: posts big blind $0.02\n"
         "*** HOLE CARDS ***\n"
         "Dealt to Bob [Ah Kd]\n"
         "Anna: folds\n"
         "Uncalled bet ($0.01) returned to Bob\n"
         "Bob collected $0.02 from pot\n"
         "*** SUMMARY ***\n"
         "Total pot $0.02 | Rake $0\n"
         "Seat 3: Anna (button) (small blind) folded before Flop\n"
         "Seat 4: Bob (big blind) collected ($0.02)\n\n\n\n";
}

// Bob's net of a hand, in cents, read from its text: what he collected and
// was returned, less what he posted.
long long bobsNet(const std::string& hand) {
  static const std::regex amount(R"(^(Bob: posts big blind|Uncalled bet|Bob collected) \(?\$([\d.]+))");
  long long net = 0;
  std::istringstream lines(hand);
  for (std::string line; std::getline(lines, line);) {
    std::smatch m;
    if (!std::regex_search(line, m, amount)) continue;
    if (m[1] == "Uncalled bet" && line.find("returned to Bob") == std::string::npos) continue;
    const long long cents = std::llround(std::stod(m[2]) * 100);
    net += m[1] == "Bob: posts big blind" ? -cents : cents;
  }
  return net;
}

constexpr int kOwnTables = 16;

struct OwnHistoryAndDemonstrations {
  ControllerRig rig;
  WickController* c = nullptr;
  panes::ResultsPaneWidget* results = nullptr;
  long long ownNet = 0;

  OwnHistoryAndDemonstrations() {
    const fs::path folder = fs::path(rig.home) / "Documents" / "HandHistory";
    fs::create_directories(folder);
    for (int t = 1; t <= kOwnTables; ++t) {
      const std::string hand = ownHand(t);
      ownNet += bobsNet(hand);
      std::ofstream(folder / ("HH201103" + std::to_string(10 + t) + " Own " + std::to_string(t) +
                              " - $0.01-$0.02 - USD No Limit Hold'em.txt"),
                    std::ios::binary)
          << hand;
    }
    c = &launchOnDemonstrations(rig);
    if (!c->paneHosting()) return;
    results = &c->paneHosting()->resultsPane();
    c->mainWindow()->showPane(MainWindow::ResultsPane);
    results->chooseInterval(5);  // all dates
  }
  ~OwnHistoryAndDemonstrations() {
    if (c) c->quit();
  }
  bool settled() {
    auto p = results->pane().published();
    return p && p->settings == results->pane().requested() && results->pane().pending() == 0 &&
           results->displayed() == p;
  }
  std::vector<std::string> heroItems() {
    for (panes::PanePopup* p : results->findChildren<panes::PanePopup*>())
      if (p->count() > 0 && p->itemText(0) == "all heroes") {
        std::vector<std::string> items;
        for (int i = 0; i < p->count(); ++i) items.push_back(p->itemText(i).toStdString());
        return items;
      }
    return {};
  }
};

TEST(ResultsOfDemonstrations, WhatTheListLeavesOutTheResultsAndBankrollLeaveOut) {
  OwnHistoryAndDemonstrations t;
  ASSERT_NE(t.results, nullptr);
  // The list: the user's own tables, without the demonstrations.
  SessionBrowser& browser = t.c->mainWindow()->sessionBrowser();
  ASSERT_EQ(browser.sessionModel().rowCount(), kOwnTables);
  ASSERT_GT(t.c->sessionList().demos_left_out.load(), 0);

  ASSERT_TRUE(waitUntil([&] { return t.settled(); }, drain));
  const auto shown = t.results->displayed();
  const panes::PlayerResults& all = shown->result.players[0];
  // "16 sessions found for all heroes": the user's own.
  EXPECT_EQ(all.dots.size(), static_cast<size_t>(kOwnTables));
  EXPECT_EQ(t.results->infoText().rfind(std::to_string(kOwnTables) + " sessions found", 0), 0u)
      << t.results->infoText();
  // The hero pop-up and the bankroll window know the user alone.
  EXPECT_EQ(t.heroItems(), (std::vector<std::string>{"all heroes", "Bob (PS)"}));
  const auto& heroes = t.results->bankrollWindow().heroes();
  ASSERT_EQ(heroes.size(), 1u);
  EXPECT_EQ(heroes[0].first, "Bob");
  // The bankroll line ends on the user's own winnings.
  ASSERT_FALSE(all.line.values.empty());
  EXPECT_EQ(all.line.values.back(), t.ownNet);
  EXPECT_EQ(t.ownNet, kOwnTables);  // a cent a table
}

}  // namespace
}  // namespace tarnwick::testing
