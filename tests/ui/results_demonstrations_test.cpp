// The demonstration sessions in the results tab of the main window: once the
// user has a history of his own, the session list leaves the demonstration
// sessions out; the results pane's sessions, its hero pop-up, its bankroll
// line and the bankroll window's heroes leave them out as soon as the user
// has one session of his own, whatever the list shows. A new user's first run
// imports the demonstrations and the user's own tables together; what the
// player sees after the relaunch is checked against the hands written
// here.

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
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

struct OwnHistoryAndDemonstrations {
  ControllerRig rig;
  WickController* c = nullptr;
  panes::ResultsPaneWidget* results = nullptr;
  long long ownNet = 0;

  explicit OwnHistoryAndDemonstrations(int ownTables) {
    const fs::path folder = fs::path(rig.home) / "Documents" / "HandHistory";
    fs::create_directories(folder);
    for (int t = 1; t <= ownTables; ++t) {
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

// The demonstration sessions that come with the program.
int demonstrationCount() {
  int n = 0;
  for (const auto& e :
       fs::directory_iterator(fs::path(TARNWICK_SOURCE_DIR) / "resources/demosessions"))
    n += e.path().extension() == ".txt";
  return n;
}

TEST(ResultsOfDemonstrations, TheResultsAndBankrollLeaveThemOutFromTheFirstOwnSession) {
  const int demos = demonstrationCount();
  ASSERT_GT(demos, 0);
  const struct {
    int ownTables;
    int listed;  // what the session list shows
  } cases[] = {
      // Fewer than 15 sessions: the list still shows the demonstrations.
      {1, 1 + demos},
      {7, 7 + demos},
      // A history of his own: the list leaves them out.
      {16, 16},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.ownTables);
    OwnHistoryAndDemonstrations t(k.ownTables);
    ASSERT_NE(t.results, nullptr);
    SessionBrowser& browser = t.c->mainWindow()->sessionBrowser();
    EXPECT_EQ(browser.sessionModel().rowCount(), k.listed);
    EXPECT_EQ(t.c->sessionList().demos_left_out.load() > 0, k.listed == k.ownTables);

    ASSERT_TRUE(waitUntil([&] { return t.settled(); }, drain));
    const auto shown = t.results->displayed();
    const panes::PlayerResults& all = shown->result.players[0];
    // "N sessions found for all heroes": the user's own.
    EXPECT_EQ(all.dots.size(), static_cast<size_t>(k.ownTables));
    EXPECT_EQ(t.results->infoText().rfind(
                  std::to_string(k.ownTables) + (k.ownTables == 1 ? " session" : " sessions") + " found", 0),
              0u)
        << t.results->infoText();
    // The hero pop-up and the bankroll window know the user alone.
    EXPECT_EQ(t.heroItems(), (std::vector<std::string>{"all heroes", "Bob (PS)"}));
    const auto& heroes = t.results->bankrollWindow().heroes();
    ASSERT_EQ(heroes.size(), 1u);
    EXPECT_EQ(heroes[0].first, "Bob");
    // The bankroll line ends on the user's own winnings, a cent a table.
    ASSERT_FALSE(all.line.values.empty());
    EXPECT_EQ(all.line.values.back(), t.ownNet);
    EXPECT_EQ(t.ownNet, k.ownTables);
    if (const char* renders = std::getenv("TARNWICK_RENDERS"))
      t.results->render().save(QString::fromStdString(
          std::string(renders) + "/results-own-" + std::to_string(k.ownTables) + ".png"));
  }
}

// A new user's first own table, imported from the menu while the
// demonstrations are listed: the results leave the demonstrations out at
// once, without a relaunch.
TEST(ResultsOfDemonstrations, TheFirstOwnTableImportedLaterTakesThemOut) {
  OwnHistoryAndDemonstrations t(0);
  ASSERT_NE(t.results, nullptr);
  ASSERT_TRUE(waitUntil([&] { return t.settled(); }, drain));
  // Only the demonstrations: their results are shown.
  EXPECT_GT(t.results->displayed()->result.players[0].dots.size(), 0u);

  const std::string hand = ownHand(1);
  std::ofstream(fs::path(t.rig.home) / "Documents" / "HandHistory" /
                    "HH20110311 Own 1 - $0.01-$0.02 - USD No Limit Hold'em.txt",
                std::ios::binary)
      << hand;
  auto imports = [&] {
    return std::count(t.c->trace().begin(), t.c->trace().end(), std::string("importFinished"));
  };
  const auto before = imports();
  t.c->mainWindow()->trigger(MainWindow::Command::NewFiles);
  ASSERT_TRUE(waitUntil([&] { return imports() > before; }, drain));
  ASSERT_TRUE(waitUntil(
      [&] { return t.settled() && t.results->displayed()->result.players[0].dots.size() == 1; },
      drain));
  const panes::PlayerResults& all = t.results->displayed()->result.players[0];
  EXPECT_EQ(all.line.values.back(), bobsNet(hand));
  EXPECT_EQ(t.heroItems(), (std::vector<std::string>{"all heroes", "Bob (PS)"}));
}

}  // namespace
}  // namespace tarnwick::testing
