// The results tab of the main window while the program runs: sessions that
// an import of the update timer adds are drawn at once, their dots and the
// bankroll line too, which ends on every session's winnings as it would
// for a hero chosen anew. What each table wins is read here from the hand
// text written.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/MainWindow.h"
#include "app/PaneHosting.h"
#include "app/WickController.h"
#include "common/WaitFor.h"
#include "panes/results/view/ResultsPaneWidget.h"
#include "ui/support/HistoryTables.h"

namespace tarnwick::testing {
namespace {

namespace fs = std::filesystem;

void drain() { QCoreApplication::processEvents(QEventLoop::AllEvents, 10); }

// The hero's net of the hands, in cents, from their text: what he
// collected and was given back, less what he put in.
long long heroNet(const std::string& hands, const std::string& hero) {
  const std::regex paid("^" + hero + R"(: (posts (small|big) blind|calls|bets|raises .* to) \$([\d.]+))");
  const std::regex got(R"(^(Uncalled bet \(\$([\d.]+)\) returned to )" + hero + R"(|)" + hero +
                       R"( collected \$([\d.]+) from pot))");
  auto cents = [](const std::string& amount) { return std::llround(std::stod(amount) * 100); };
  long long net = 0;
  std::istringstream lines(hands);
  for (std::string line; std::getline(lines, line);) {
    std::smatch m;
    if (std::regex_search(line, m, paid)) net -= cents(m[3]);
    else if (std::regex_search(line, m, got)) net += cents(m[2].matched ? m[2] : m[3]);
  }
  return net;
}

// A table's hands as its file holds them.
std::string tableHands(const HistoryTable& t, long long firstGame) {
  std::string text;
  for (int hand = 0; hand < static_cast<int>(t.heroCards.size()); ++hand)
    text += historyTableHand(t, firstGame + hand, hand);
  return text;
}

TEST(ResultsOfALiveImport, NewSessionsRedrawTheBankrollLine) {
  ControllerRig rig;
  rig.realImport = true;
  const fs::path folder = fs::path(rig.home) / "Documents" / "HandHistory";
  // The user's history before this run: two tables.
  const std::vector<HistoryTable> earlier = {
      {"Mizar", "2010/02/01 12:00:00", "Bob", "Anna", std::vector<std::string>(6, "Ah Kd")},
      {"Kochab", "2010/01/30 12:00:00", "Carl", "Anna", std::vector<std::string>(2, "Ah Kd")},
  };
  importHistoryTables(rig.dataFolder, folder.string(), earlier);
  long long net = 0;
  for (const HistoryTable& t : earlier)
    net += heroNet(tableHands(t, 27853167501), t.hero);  // the ids do not count

  WickController& c = rig.launch();
  ASSERT_NE(c.paneHosting(), nullptr);
  panes::ResultsPaneWidget& results = c.paneHosting()->resultsPane();
  c.mainWindow()->showPane(MainWindow::ResultsPane);
  results.chooseInterval(5);  // all dates; all heroes, results and bankroll
  auto settled = [&] {
    auto p = results.pane().published();
    return p && p->settings == results.pane().requested() && results.pane().pending() == 0 &&
           results.displayed() == p;
  };
  auto lineEnd = [&] {
    const auto& values = results.displayed()->result.players[0].line.values;
    return values.empty() ? 0LL : static_cast<long long>(values.back());
  };
  ASSERT_TRUE(waitUntil(settled, drain));
  ASSERT_EQ(results.displayed()->result.players[0].dots.size(), earlier.size());
  EXPECT_EQ(lineEnd(), net);

  // Two tables played while the program runs, worth more than the rest;
  // the update timer's import finds them.
  const std::vector<HistoryTable> played = {
      {"Tegmen", "2011/02/10 12:00:00", "Bob", "Anna", std::vector<std::string>(40, "Ah Kd")},
      {"Rigel", "2011/03/15 12:00:00", "Carl", "Anna", std::vector<std::string>(25, "Qs Qh")},
  };
  long long game = 27853169000;
  for (const HistoryTable& t : played) {
    const std::string hands = tableHands(t, game);
    game += 100;
    net += heroNet(hands, t.hero);
    std::ofstream(folder / historyTableFileName(t), std::ios::binary) << hands;
  }
  c.newfiles(true);
  ASSERT_TRUE(waitUntil(
      [&] {
        return settled() &&
               results.displayed()->result.players[0].dots.size() == earlier.size() + 2;
      },
      drain));
  EXPECT_EQ(results.infoText().rfind("4 sessions found", 0), 0u) << results.infoText();
  EXPECT_EQ(lineEnd(), net) << "the line ends on every session's winnings";
  // Each table: -$0.02 at its first hand, a cent at every other.
  EXPECT_EQ(net, (-2 + 5) + (-2 + 1) + (-2 + 39) + (-2 + 24));
  c.quit();
}

}  // namespace
}  // namespace tarnwick::testing
