// The bankroll line of the results chart of the real main window, year by
// year, beside a deposit made today: each year's chart is scaled to the
// line it draws (the level the line enters the year with, the year's
// sessions), not to the deposit or the growth of the years after. No scale
// box is shown, the y axis reaches just past the line's highest level, and
// the line's levels and the session dots stand at the heights the session
// amounts give them on that axis, on a US and on a German desktop. The
// amounts are read from the hand texts written here (in euros on the German
// desktop at the dollar's rate, 0.71). With TARNWICK_RENDERS set to a
// folder, the results tab of each year is written there as
// results-year-<year>-<country>.png.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QLocale>
#include <QPixmap>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/MainWindow.h"
#include "app/PaneHosting.h"
#include "app/WickController.h"
#include "common/HandLedger.h"
#include "common/TestSupport.h"
#include "common/WaitFor.h"
#include "panes/RecordingCanvas.h"
#include "panes/results/ResultsChart.h"
#include "panes/results/view/BankrollWindow.h"
#include "panes/results/view/ResultsPaneWidget.h"
#include "panes/view/PaneChartWidget.h"
#include "ui/support/ControllerFixture.h"
#include "ui/support/DrawnTexts.h"

namespace tarnwick::testing {
namespace {

namespace fs = std::filesystem;

void drain() { QCoreApplication::processEvents(QEventLoop::AllEvents, 10); }

std::string dollars(long long cents) {
  char b[32];
  std::snprintf(b, sizeof b, "$%lld.%02lld", cents / 100, cents % 100);
  return b;
}

// A heads-up hand at $0.50/$1 at noon ET of a day: Anna (button, small
// blind) raises to `raise` cents and Bob calls; on the flop Bob wins the
// pot with a bet Anna folds to, or folds to her bet.
std::string hand(long long game, int year, int month, int day, long long raise, bool bobWins) {
  char date[40];
  std::snprintf(date, sizeof date, "%d/%02d/%02d 12:00:00 ET", year, month, day);
  const std::string table = "Year " + std::to_string(game % 100);
  std::string t = "PokerStars Game #" + std::to_string(game) + ":  Hold'em No Limit ($0.50/$1) - " +
                  date + "\nTable '" + table + "' 9-max Seat #3 is the button\n" +
                  "Seat 3: Anna ($100 in chips)\n"
                  "Seat 4: Bob ($100 in chips)\n"
                  "Anna: posts small blind $0.50\n"
                  "Bob: posts big blind $1\n"
                  "*** HOLE CARDS ***\n"
                  "Dealt to Bob [Ah Kd]\n"
                  "Anna: raises " + dollars(raise - 100) + " to " + dollars(raise) + "\n" +
                  "Bob: calls " + dollars(raise - 100) + "\n" + "*** FLOP *** [2c 7d 9h]\n";
  const std::string pot = dollars(2 * raise);
  if (bobWins)
    t += "Bob: bets $10\nAnna: folds\nUncalled bet ($10) returned to Bob\nBob collected " + pot +
         " from pot\n*** SUMMARY ***\nTotal pot " + pot + " | Rake $0\nBoard [2c 7d 9h]\n" +
         "Seat 3: Anna (button) (small blind) folded on the Flop\n"
         "Seat 4: Bob (big blind) collected (" + pot + ")\n";
  else
    t += "Bob: checks\nAnna: bets $10\nBob: folds\nUncalled bet ($10) returned to Anna\nAnna "
         "collected " + pot + " from pot\n*** SUMMARY ***\nTotal pot " + pot +
         " | Rake $0\nBoard [2c 7d 9h]\n"
         "Seat 3: Anna (button) (small blind) collected (" + pot + ")\n"
         "Seat 4: Bob (big blind) folded on the Flop\n";
  return t + "\n\n\n";
}

struct Session {
  int year, month, day;
  long long raise;
  bool bobWins;
};
// Bob's history: two sessions of 2009, one of 2010, two of 2011.
const Session kHistory[] = {
    {2009, 3, 5, 746, true},  {2009, 6, 10, 980, true}, {2010, 4, 8, 2500, true},
    {2011, 3, 7, 976, false}, {2011, 9, 14, 1234, true},
};

struct Desktop {
  const char* country;
  const char* deposit;  // 1,234.56 as the desktop writes it
  double rate;          // the display currency's amount of a dollar
};

// What the player sees of one year's chart.
struct YearChart {
  QImage image;
  int width = 0, height = 0;
  std::int64_t top = 0;  // the y axis's top caption, cents
  bool scaleBox = false;
};

// A money caption of the y axis ("$20.00", "-€5", "20.00€"), in cents.
std::optional<std::int64_t> axisCents(const QString& text) {
  static const QRegularExpression money(
      QString::fromUtf8("^(-?)[$\xE2\x82\xAC]?(\\d+)(?:\\.(\\d\\d))?[\xE2\x82\xAC]?$"));
  const auto m = money.match(text);
  if (!m.hasMatch() || !(text.contains('$') || text.contains(QString::fromUtf8("\xE2\x82\xAC"))))
    return std::nullopt;
  std::int64_t cents = m.captured(2).toLongLong() * 100 + m.captured(3).toLongLong();
  return m.captured(1).isEmpty() ? cents : -cents;
}

// The day of the year of a date (0 for 1 January), in the local zone.
int dayOfYear(int year, int month, int day) {
  std::tm tm{};
  tm.tm_year = year - 1900, tm.tm_mon = month - 1, tm.tm_mday = day, tm.tm_hour = 12;
  tm.tm_isdst = -1;
  std::mktime(&tm);
  return tm.tm_yday;
}

bool dark(const QImage& image, int x, int row) {
  return x >= 0 && row >= 0 && x < image.width() && row < image.height() &&
         qGray(image.pixel(x, row)) < 90;
}

TEST(ResultsBankrollScale, EachYearIsScaledToTheLineItDrawsNotToALaterDeposit) {
  const Desktop desktops[] = {{"US", "1,234.56", 1.0}, {"DE", "1.234,56", 0.71}};
  for (const Desktop& desk : desktops) {
    SCOPED_TRACE(desk.country);
    ZoneScope zone("CET-1CEST,M3.5.0,M10.5.0/3");
    const QLocale before;
    const bool german = std::string(desk.country) == "DE";
    if (german) QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    struct Restore {
      QLocale locale;
      ~Restore() { QLocale::setDefault(locale); }
    } restore{before};

    ControllerRig rig;
    if (german) rig.locale = LocaleValues::from("EUR", "DE", ",", ".", "de_DE");
    const fs::path folder = fs::path(rig.home) / "Documents" / "HandHistory";
    fs::create_directories(folder);
    // Each session's net as the hand text gives it, in the chart's
    // currency.
    std::vector<std::int64_t> nets;
    long long game = 27853167600LL;
    for (const Session& s : kHistory) {
      const std::string text = hand(++game, s.year, s.month, s.day, s.raise, s.bobWins);
      char name[80];
      std::snprintf(name, sizeof name, "HH%d%02d%02d Year - $0.50-$1 - USD No Limit Hold'em.txt",
                    s.year, s.month, s.day);
      std::ofstream(folder / name, std::ios::binary) << text;
      nets.push_back(std::llround(static_cast<double>(readHandLedger(text).net("Bob")) * desk.rate));
    }
    ASSERT_EQ(readHandLedger(hand(1, 2009, 3, 5, 746, true)).net("Bob"), 746);
    ASSERT_EQ(readHandLedger(hand(1, 2011, 3, 7, 976, false)).net("Bob"), -976);

    WickController& c = launchOnDemonstrations(rig);
    ASSERT_NE(c.paneHosting(), nullptr);
    panes::ResultsPaneWidget& results = c.paneHosting()->resultsPane();
    MainWindow& window = *c.mainWindow();
    window.resize(1366, 768);
    window.show();
    window.showPane(MainWindow::ResultsPane);
    auto settled = [&] {
      auto p = results.pane().published();
      return p && p->settings == results.pane().requested() && results.pane().pending() == 0 &&
             results.displayed() == p;
    };
    results.chooseInterval(5);
    panes::BankrollWindow& bankroll = results.bankrollWindow();
    ASSERT_TRUE(waitUntil([&] { return settled() && !bankroll.heroes().empty(); }, drain));
    ASSERT_EQ(results.displayed()->result.players[0].dots.size(), std::size(kHistory));

    // A deposit of 1,234.56 in the display currency, dated now.
    ASSERT_TRUE(bankroll.deposit([&](panes::AdjustmentDialog& d) { d.setAmountText(desk.deposit); }));
    const auto filed = panes::readBankrollAdjustments(rig.dataFolder);
    ASSERT_EQ(filed.size(), 1u);
    ASSERT_EQ(filed[0].cents, 123456);
    ASSERT_TRUE(waitUntil(
        [&] { return settled() && results.displayed()->result.players[0].line.values.size() == 6; },
        drain));
    EXPECT_EQ(results.displayed()->result.players[0].line.values.back(),
              nets[0] + nets[1] + nets[2] + nets[3] + nets[4] + 123456);

    panes::PaneChartWidget* chartWidget = results.findChild<panes::PaneChartWidget*>();
    ASSERT_NE(chartWidget, nullptr);
    auto showYear = [&](int year) -> YearChart {
      results.chooseInterval(4);
      EXPECT_TRUE(waitUntil(settled, drain));
      for (int k = 0; k < 30 && results.titleText() != std::to_string(year); ++k) {
        results.stepInterval(results.titleText() < std::to_string(year));
        EXPECT_TRUE(waitUntil(settled, drain));
      }
      EXPECT_EQ(results.titleText(), std::to_string(year));
      for (int k = 0; k < 5; ++k) drain();
      YearChart y;
      y.image = chartWidget->grab().toImage();
      y.width = y.image.width();
      y.height = y.image.height();
      for (const QString& t : drawnTexts(results))
        if (auto cents = axisCents(t)) y.top = std::max(y.top, *cents);
      // The chart is kept as a picture: its texts as the chart draws them.
      panes::RecordingCanvas canvas(y.width, y.height);
      panes::ResultsLook look;
      look.theme = results.theme();
      panes::paintResultsChart(canvas, *results.displayed(), results.chartLayout(), look);
      for (const panes::Shape& shape : canvas.shapes())
        if (shape.kind == panes::Shape::Kind::Text && shape.text.rfind("bankroll scale", 0) == 0)
          y.scaleBox = true;
      if (const char* renders = std::getenv("TARNWICK_RENDERS")) {
        fs::create_directories(renders);
        window.grab().save(QString::fromStdString(
            (fs::path(renders) / ("results-year-" + std::to_string(year) + "-" + desk.country +
                                  ".png"))
                .string()));
      }
      return y;
    };

    // Year `year` of the chart: the levels the line takes from the left
    // edge (the first the level it enters with), each from the day of the
    // session that sets it, and the session dots.
    struct Level {
      int fromDay;  // day of the year the level starts (-1: from the left edge)
      std::int64_t cents;
    };
    auto check = [&](int year, const std::vector<Level>& levels, const std::vector<int>& sessions) {
      SCOPED_TRACE(year);
      const YearChart y = showYear(year);
      EXPECT_FALSE(y.scaleBox);
      std::int64_t highest = 0;
      for (const Level& l : levels) highest = std::max(highest, std::abs(l.cents));
      for (int i : sessions) highest = std::max(highest, std::abs(nets[static_cast<std::size_t>(i)]));
      // The axis reaches just past the line and the dots: not to the
      // deposit.
      EXPECT_GT(y.top, highest);
      EXPECT_LE(y.top, 2 * highest);
      if (y.top <= 0 || y.height <= 0) return;
      // Cents per pixel: the axis spans the chart's height from -top to
      // +top; zero at half the height.
      const double C = 2.0 * static_cast<double>(y.top) / y.height;
      const double B = std::trunc(y.height * 0.5);
      auto rowOf = [&](double cents) {
        return static_cast<int>(std::lround(y.height - 1 - (cents / C + B)));
      };
      auto xOfDay = [&](int day) { return day * y.width / 365.0; };
      // Each level: the line crosses the middle of its stretch at its height.
      for (std::size_t k = 0; k < levels.size(); ++k) {
        const double from = levels[k].fromDay < 0 ? 0 : xOfDay(levels[k].fromDay);
        const double to = k + 1 < levels.size() ? xOfDay(levels[k + 1].fromDay) : y.width;
        const int x = static_cast<int>((from + to) / 2);
        const int row = rowOf(static_cast<double>(levels[k].cents));
        bool found = false;
        for (int r = row - 2; r <= row + 2; ++r) found = found || dark(y.image, x, r);
        EXPECT_TRUE(found) << "level " << levels[k].cents << " at x " << x << " row " << row;
      }
      // Each dot: dark all round its centre, at its day and its net.
      for (int i : sessions) {
        const Session& s = kHistory[i];
        const int cx = static_cast<int>(std::lround(xOfDay(dayOfYear(s.year, s.month, s.day)) - 1.5));
        const int cy = rowOf(static_cast<double>(nets[static_cast<std::size_t>(i)]));
        bool whole = true;
        for (int dx = -1; dx <= 1; ++dx)
          for (int dy = -1; dy <= 1; ++dy) whole = whole && dark(y.image, cx + dx, cy + dy);
        EXPECT_TRUE(whole) << "dot of " << nets[static_cast<std::size_t>(i)] << " at " << cx << ", "
                           << cy;
      }
    };
    // 2009: from zero, up at each of the two sessions.
    check(2009,
          {{dayOfYear(2009, 3, 5), nets[0]}, {dayOfYear(2009, 6, 10), nets[0] + nets[1]}},
          {0, 1});
    // 2011: in at the bankroll the end of 2010 left, down and up again.
    const std::int64_t in2011 = nets[0] + nets[1] + nets[2];
    check(2011,
          {{-1, in2011},
           {dayOfYear(2011, 3, 7), in2011 + nets[3]},
           {dayOfYear(2011, 9, 14), in2011 + nets[3] + nets[4]}},
          {3, 4});
    c.quit();
  }
}

}  // namespace
}  // namespace tarnwick::testing
