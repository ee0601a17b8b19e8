// The results chart of the real main window on a German desktop (display
// currency euro) with the player's dollar tables: every point of the chart
// is in euros, the session dots as well as the bankroll line, each dot the
// step the line takes for its session. The amounts are read from the hand
// texts written here and converted at the dollar's rate in euros (0.71).
// With TARNWICK_RENDERS set to a folder, the results tab is written there
// as results-de_DE.png.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLocale>
#include <QPixmap>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/MainWindow.h"
#include "app/PaneHosting.h"
#include "app/WickController.h"
#include "common/HandLedger.h"
#include "common/WaitFor.h"
#include "panes/results/view/ResultsPaneWidget.h"
#include "ui/support/ControllerFixture.h"
#include "ui/support/DrawnTexts.h"

namespace tarnwick::testing {
namespace {

namespace fs = std::filesystem;

void drain() { QCoreApplication::processEvents(QEventLoop::AllEvents, 10); }

// A heads-up hand at $0.50/$1: Anna (button, small blind) raises, Bob
// calls; then the flop's lines and the summary's.
std::string hand(long long game, int day, const std::string& table, const std::string& raise,
                 const std::string& call, const std::string& flop) {
  return "PokerStars Game #" + std::to_string(game) +
         ":  Hold'em No Limit ($0.50/$1) - 2011/03/0" + std::to_string(day) + " 12:00:00 ET\n" +
         "Table '" + table + "' 9-max Seat #3 is the button\n"
         "Seat 3: Anna ($100 in chips)\n"
         "Seat 4: Bob ($100 in chips)\n"
         "Anna: posts small blind $0.50\n"
         "Bob: posts big blind $1\n"
         "*** HOLE CARDS ***\n"
         "Dealt to Bob [Ah Kd]\n" +
         raise + call + "*** FLOP *** [2c 7d 9h]\n" + flop + "\n\n\n";
}

// Bob loses $10: he calls $10 and folds to a bet on the flop.
const std::string kLoss = hand(27853167611LL, 5, "Loss", "Anna: raises $9 to $10\n",
                               "Bob: calls $9\n",
                               "Bob: checks\n"
                               "Anna: bets $10\n"
                               "Bob: folds\n"
                               "Uncalled bet ($10) returned to Anna\n"
                               "Anna collected $20 from pot\n"
                               "*** SUMMARY ***\n"
                               "Total pot $20 | Rake $0\n"
                               "Board [2c 7d 9h]\n"
                               "Seat 3: Anna (button) (small blind) collected ($20)\n"
                               "Seat 4: Bob (big blind) folded on the Flop\n");
// Bob wins $25: he calls $25 and his bet on the flop takes the pot.
const std::string kWin = hand(27853167612LL, 6, "Win", "Anna: raises $24 to $25\n",
                              "Bob: calls $24\n",
                              "Bob: bets $30\n"
                              "Anna: folds\n"
                              "Uncalled bet ($30) returned to Bob\n"
                              "Bob collected $50 from pot\n"
                              "*** SUMMARY ***\n"
                              "Total pot $50 | Rake $0\n"
                              "Board [2c 7d 9h]\n"
                              "Seat 3: Anna (button) (small blind) folded on the Flop\n"
                              "Seat 4: Bob (big blind) collected ($50)\n");

TEST(ResultsChartCurrency, OnAGermanDesktopTheDotsOfDollarSessionsAreInEuros) {
  const QLocale before;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  struct Restore {
    QLocale locale;
    ~Restore() { QLocale::setDefault(locale); }
  } restore{before};

  ControllerRig rig;
  rig.realImport = true;
  rig.resourceDir = std::string(TARNWICK_SOURCE_DIR) + "/resources";
  rig.locale = LocaleValues::from("EUR", "DE", ",", ".", "de_DE");
  const fs::path folder = fs::path(rig.home) / "Documents" / "HandHistory";
  fs::create_directories(folder);
  std::ofstream(folder / "HH20110305 Loss - $0.50-$1 - USD No Limit Hold'em.txt",
                std::ios::binary)
      << kLoss;
  std::ofstream(folder / "HH20110306 Win - $0.50-$1 - USD No Limit Hold'em.txt",
                std::ios::binary)
      << kWin;

  // In the order of the days: the text's dollars, and the same in euros.
  std::vector<std::int64_t> dollars, euros;
  for (const std::string* text : {&kLoss, &kWin}) {
    dollars.push_back(readHandLedger(*text).net("Bob"));
    euros.push_back(std::llround(static_cast<double>(dollars.back()) * 0.71));
  }
  ASSERT_EQ(dollars, (std::vector<std::int64_t>{-1000, 2500}));

  WickController& c = launchOnDemonstrations(rig);
  ASSERT_NE(c.paneHosting(), nullptr);
  panes::ResultsPaneWidget& results = c.paneHosting()->resultsPane();
  MainWindow& window = *c.mainWindow();
  window.resize(1280, 720);
  window.show();
  window.showPane(MainWindow::ResultsPane);
  results.chooseInterval(5);  // all dates
  ASSERT_TRUE(waitUntil(
      [&] {
        auto p = results.pane().published();
        return p && p->settings == results.pane().requested() && results.pane().pending() == 0 &&
               results.displayed() == p;
      },
      drain));
  for (int k = 0; k < 5; ++k) drain();
  const auto shown = results.displayed();
  ASSERT_EQ(shown->settings.currency, panes::kEuro);
  const panes::PlayerResults& hero = shown->result.players[0];
  ASSERT_EQ(hero.dots.size(), 2u);
  ASSERT_EQ(hero.line.values.size(), 2u);
  std::int64_t bankroll = 0;
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i == 0 ? "the $10 loss" : "the $25 win");
    EXPECT_EQ(hero.dots[i].net, euros[i]);
    bankroll += euros[i];
    EXPECT_EQ(hero.line.values[i], bankroll);
  }
  // The chart's scale holds the largest dots in euros.
  EXPECT_EQ(shown->result.maxlossamount, euros[0]);
  EXPECT_EQ(shown->result.maxwinamount, euros[1]);
  // The axis writes euros.
  const QStringList texts = drawnTexts(results);
  EXPECT_TRUE(texts.join(" ").contains(QString::fromUtf8("\xE2\x82\xAC")))
      << texts.join(" | ").toStdString();

  if (const char* renders = std::getenv("TARNWICK_RENDERS")) {
    fs::create_directories(renders);
    window.grab().save(QString::fromStdString((fs::path(renders) / "results-de_DE.png").string()));
  }
  c.quit();
}

}  // namespace
}  // namespace tarnwick::testing
