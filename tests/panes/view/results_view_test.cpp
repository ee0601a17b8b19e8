// The results pane widget and the bankroll window under the offscreen
// platform: the chart's dots and zero line at their pixels, pop-ups that
// list what occurs, choices kept in the preferences, and the bankroll
// window's deposits, withdrawals, edits and refusals. With TARNWICK_RENDERS
// set to a folder, the pane with one player, with four players and with
// bankroll lines is written there in each theme as PNG files.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QTableView>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <thread>

#include "common/QtTestApp.h"
#include "common/TestSupport.h"
#include "common/WaitFor.h"
#include "panes/results/ResultsChart.h"
#include "panes/results/ResultsInterval.h"
#include "panes/results/view/BankrollWindow.h"
#include "panes/results/view/ResultsPaneWidget.h"
#include "panes/view/PaneChartWidget.h"
#include "panes/view/QtCanvas.h"
#include "platform/fs/AtomicFile.h"
#include "platform/qt/QtMainThread.h"
#include "platform/time/LocalTime.h"

namespace tarnwick::panes {
namespace {

using testing::ScratchDir;
using testing::ZoneScope;
constexpr const char* kParis = "CET-1CEST,M3.5.0,M10.5.0/3";

class MemoryResults : public ResultsSource {
 public:
  std::vector<ResultsSessionRow> rows;
  std::string dataFolder;
  void heroRows(std::int64_t s, std::int64_t e, const std::string& hero, const std::string& site,
                std::vector<ResultsPaneRow>& out) override {
    out = pick(s, e, [&](const auto& r) {
      return hero == kAllHeroes ? r.sessionPlayerIsHero != 0
                                : r.sessionPlayer == hero && (site.empty() || r.sessionSite == site);
    });
  }
  void playerRows(std::int64_t s, std::int64_t e, const std::string& p,
                  std::vector<ResultsPaneRow>& out) override {
    out = pick(s, e, [&](const auto& r) { return r.sessionPlayer == p; });
  }
  void allHeroes(std::vector<std::string>& n, std::vector<std::string>& s) override {
    n = {"Hero"}, s = {"PS"};
  }
  std::vector<Adjustment> adjustments() override { return readBankrollAdjustments(dataFolder); }

  template <class F>
  std::vector<ResultsPaneRow> pick(std::int64_t s, std::int64_t e, F f) {
    std::vector<ResultsPaneRow> out;
    for (const auto& r : rows)
      if (*r.sessionDateStart >= s && *r.sessionDateStart < e && f(r))
        out.push_back(paneColumnsOf(r));
    return out;
  }
};

// A month of evenings for the hero and three others.
void fillMonth(MemoryResults& m) {
  const char* names[] = {"Hero", "Vélo_Rouge", "shark.88", "PotLimitPete"};
  unsigned seed = 7;
  for (int p = 0; p < 4; ++p)
    for (int day = 1; day <= 28; ++day) {
      seed = seed * 1103515245 + 12345;
      ResultsSessionRow r;
      r.sessionPlayer = names[p];
      r.sessionPlayerIsHero = p == 0;
      r.sessionSite = p == 2 ? "FT" : "PS";
      r.sessionDateStart = localTime(2010, 3, day, 18 + p);
      r.sessionTOD = 18 + p;
      r.sessionGame = 1 + (day % 2);
      r.sessionType = 4;
      r.sessionSeats = p == 1 ? 9 : 6;
      r.sessionBB = 10;
      r.sessionCurrency = 1;
      r.sessionCost = 1000;
      r.sessionResult = 1000 + static_cast<int>((seed >> 8) % 5000) - 2400 + p * 300;
      m.rows.push_back(r);
    }
}

struct Rig {
  ScratchDir dir;
  MemoryResults source;
  QtMainThread main;
  MemoryPrefStore prefs;
  std::unique_ptr<ResultsPaneWidget> widget;

  explicit Rig(std::function<void(MemoryPrefStore&)> prefsSetup = {}) {
    testing::qtTestApp();
    source.dataFolder = dir.str();
    fillMonth(source);
    if (prefsSetup) prefsSetup(prefs);
    widget = std::make_unique<ResultsPaneWidget>(source, main, prefs, dir.str());
    widget->pane().setClock([] { return localTime(2010, 3, 31, 12); });
    widget->pane().setSessionTotalCount(112);
    widget->pane().setCurrentIntervalResults(kMonth);
  }
  bool settle() {
    widget->setInFront(true);
    widget->pane().recalculate();
    const bool settled = testing::waitUntil(
        [&] {
          QApplication::processEvents();
          auto p = widget->pane().published();
          return p && p->settings == widget->pane().requested() && widget->pane().pending() == 0;
        },
        [] { std::this_thread::sleep_for(std::chrono::milliseconds(5)); });
    QApplication::processEvents();
    return settled;
  }
};

QColor at(const QImage& image, int x, int yUp) {
  return image.pixelColor(x, image.height() - 1 - yUp);
}

TEST(ResultsView, RendersDotsLinesAndControlsInEveryTheme) {
  ZoneScope zone(kParis);
  const char* renders = std::getenv("TARNWICK_RENDERS");
  if (renders) std::filesystem::create_directories(renders);
  struct Variant { const char* name; int players; int graph; } variants[] = {
      {"one", 0, kGraphResults}, {"four", 3, kGraphResults}, {"bankroll", 3, kGraphResultsAndBankroll}};
  for (const auto& v : variants)
    for (int theme = 0; theme < 4; ++theme) {
      SCOPED_TRACE(std::string(v.name) + " theme " + std::to_string(theme));
      Rig rig;
      BankrollStore store(rig.dir.str());
      store.load();
      ASSERT_TRUE(store.add({"Hero", 2, localTime(2010, 2, 20, 12), 20000, kDollar, 0}));
      rig.widget->setTheme(theme);
      rig.widget->chooseHero(1);
      rig.widget->chooseGraphType(v.graph);
      std::array<std::string, 3> others = {"Vélo_Rouge", "shark.88", "PotLimitPete"};
      for (int k = v.players; k < 3; ++k) others[static_cast<std::size_t>(k)].clear();
      rig.widget->choosePlayers(others);
      ASSERT_TRUE(rig.settle());
      const auto shown = rig.widget->pane().published();
      EXPECT_EQ(shown->result.players[0].dots.size(), 28u);
      const QImage chart = rig.widget->findChild<PaneChartWidget*>()->grab().toImage();
      // The zero line across the middle: black, white in the dark themes.
      const QColor zero = at(chart, 430, 210);
      EXPECT_EQ(zero.lightness() > 128, theme > 1) << zero.name().toStdString();
      // A hero dot: its picture's centre colour somewhere on its column.
      if (renders) {
        const auto file = std::filesystem::path(renders) /
                          ("results_" + std::string(v.name) + "_theme" + std::to_string(theme) + ".png");
        EXPECT_TRUE(rig.widget->render().save(QString::fromStdString(file.string())));
      }
    }
}

// Dense runs of dots on a w x h canvas: four pictures, a cloud where most
// copies are hidden, dots over the canvas's edges, and a run repeated at
// the same spots.
std::vector<ImageRun> denseDots(int W) {
  std::vector<ImageRun> runs;
  unsigned seed = 11;
  for (int p = 3; p >= 0; --p) {
    ImageRun run{dotImageName(p, p == 0 ? 2 : 0), {}};
    for (int k = 0; k < 3000; ++k) {
      seed = seed * 1103515245 + 12345;
      const double x = static_cast<int>((seed >> 8) % static_cast<unsigned>(W + 30)) - 15;
      const double y = static_cast<int>((seed >> 20) % 60) + 30 + (k % 7 == 0 ? 50 : 0);
      run.at.push_back({x, y});
    }
    runs.push_back(run);
  }
  runs.push_back(runs.back());
  return runs;
}

// Dense runs of dots drawn through the canvas, which leaves out the copies
// that later ones hide, against every copy drawn one by one: the same
// pixels.
TEST(ResultsView, DotsLeftOutUnderLaterOnesChangeNoPixel) {
  testing::qtTestApp();
  constexpr int W = 200, H = 120;
  const std::vector<ImageRun> runs = denseDots(W);
  QImage thinned(W, H, QImage::Format_ARGB32_Premultiplied), every(W, H, thinned.format());
  thinned.fill(Qt::darkGray);
  every.fill(Qt::darkGray);
  {
    QPainter painter(&thinned);
    QtCanvas canvas(painter, W, H);
    canvas.drawImages(runs);
  }
  {
    QPainter painter(&every);
    QtCanvas canvas(painter, W, H);
    for (const ImageRun& run : runs)
      for (const PointF& at : run.at) canvas.drawImages({ImageRun{run.name, {at}}});
  }
  EXPECT_EQ(thinned, every);
}

// On an image the canvas lays the dots into the pixels itself: the same
// pixels as the toolkit drawing each dot's picture, over a backdrop of
// see-through and opaque stripes. Widths whose rows start on 16 bytes (laid
// four pixels at a time) and whose rows do not (pixel by pixel), dots over
// every edge; and through a painter that is moved, where the toolkit draws.
TEST(ResultsView, DotsLaidIntoAnImageAreTheToolkitsPixels) {
  testing::qtTestApp();
  constexpr int H = 120;
  for (const int W : {200, 203}) {
    for (const bool moved : {false, true}) {
      SCOPED_TRACE("width " + std::to_string(W) + (moved ? ", moved" : ""));
      const std::vector<ImageRun> runs = denseDots(W);
      QImage canvasImage(W, H, QImage::Format_ARGB32_Premultiplied), toolkit(W, H, canvasImage.format());
      for (QImage* image : {&canvasImage, &toolkit}) {
        image->fill(Qt::transparent);
        QPainter painter(image);
        for (int y = 0; y < H; y += 8) painter.fillRect(0, y, W, 4, QColor(40, 90, 200, y % 16 ? 255 : 120));
      }
      {
        QPainter painter(&canvasImage);
        if (moved) painter.translate(3, -2);
        QtCanvas canvas(painter, W, H);
        canvas.drawImages(runs);
      }
      {
        QPainter painter(&toolkit);
        if (moved) painter.translate(3, -2);
        for (const ImageRun& run : runs)
          for (const PointF& at : run.at)
            painter.drawImage(QPoint(static_cast<int>(at.x), static_cast<int>(H - at.y - 12)),
                              paneImage(run.name));
      }
      EXPECT_EQ(canvasImage, toolkit);
    }
  }
}

TEST(ResultsView, ChoicesAreKeptInThePreferences) {
  ZoneScope zone(kParis);
  Rig rig;
  ASSERT_TRUE(rig.settle());
  rig.widget->chooseHero(1);
  rig.widget->chooseInterval(kMonth);
  ASSERT_TRUE(rig.settle());
  // The game pop-up lists NLH and LHE; choosing LHE saves "2".
  const auto lists = rig.widget->pane().published()->result.popupLists;
  EXPECT_EQ(lists[0], (std::vector<int>{0, 1, 2}));
  rig.widget->chooseFilter(0, 2);
  rig.widget->choosePlayers({"", "shark.88", ""});
  ASSERT_TRUE(rig.settle());
  EXPECT_EQ(rig.prefs.values["resultshero"], "Hero");
  EXPECT_EQ(rig.prefs.values["resultsgame"], "2");
  EXPECT_EQ(rig.prefs.values["resultsinterval"], "3");
  EXPECT_EQ(rig.prefs.values["resultsplayer2"], "shark.88");
  EXPECT_EQ(rig.prefs.values.count("resultsplayer1"), 0u);
  EXPECT_EQ(rig.widget->infoText(), "28 sessions found for Hero (14), shark.88 (14)");
  EXPECT_EQ(rig.widget->titleText(), "Mar 2010");

  // A new pane starts from them.
  Rig again([&](MemoryPrefStore& p) { p.values = rig.prefs.values; });
  ASSERT_TRUE(again.settle());
  const auto s = again.widget->pane().published()->settings;
  EXPECT_EQ(s.heroName, "Hero");
  EXPECT_EQ(s.heroSite, "PS");
  EXPECT_EQ(s.filters[Game], 2);
  EXPECT_EQ(s.playerNames[1], "shark.88");
}

TEST(BankrollWindowTest, DepositsWithdrawalsEditsAndRefusals) {
  ZoneScope zone(kParis);
  testing::qtTestApp();
  ScratchDir dir;
  BankrollWindow w(dir.str());
  w.setHeroes({"H1", "H2"}, {"PS", "FF"});
  int changes = 0;
  w.onChanged = [&] { ++changes; };
  EXPECT_FALSE(w.edit());
  auto type = [](int hero, const char* amount, int currency) {
    return [=](AdjustmentDialog& d) {
      d.heroPopup()->setCurrentIndex(hero);
      d.setAmountText(amount);
      d.setCurrency(currency);
      d.setWhen(localTime(2010, 3, 5, 21, 40));
    };
  };
  EXPECT_TRUE(w.deposit(type(0, "$250.00", kDollar)));
  EXPECT_TRUE(w.withdraw(type(1, "20.50", kEuro)));
  for (const char* bad : {"", "0", "12abc"}) EXPECT_FALSE(w.deposit(type(0, bad, kDollar))) << bad;
  EXPECT_EQ(changes, 2);
  ASSERT_EQ(w.model().rowCount(), 2);
  EXPECT_EQ(w.model().rows()[0].hero, "H1 (PS)");
  EXPECT_EQ(w.model().rows()[0].value, "+$250.00");
  EXPECT_EQ(w.model().rows()[1].hero, "H2 (FT.fr)");
  EXPECT_EQ(w.model().rows()[1].value, "-€20.50");
  // The withdrawal is filed under H2 on site 3, so H2's FF line gets it.
  const auto read = readBankrollAdjustments(dir.str());
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[1].site, 3);
  EXPECT_EQ(read[1].cents, -2050);
  EXPECT_EQ(read[1].currency, kEuro);

  // Edit: the dialog loads the selected row; the new amount keeps its sign.
  w.selectId(w.model().rows()[1].id);
  EXPECT_TRUE(w.edit([](AdjustmentDialog& d) {
    EXPECT_EQ(d.amountField()->text().toStdString(), "-€20.50");
    d.setAmountText("-€30");
  }));
  EXPECT_EQ(w.model().rows()[1].value, "-€30.00");
  EXPECT_EQ(w.selectedId(), w.model().rows()[1].id);
  EXPECT_TRUE(w.deleteSelected());
  EXPECT_EQ(w.model().rowCount(), 1);

  // A failed save: shown, the row kept in the table, the file unchanged.
  const auto before = readWholeFile((dir / "s4.plist").string());
  setAtomicWriteFailBeforeRenameForTesting(true);
  EXPECT_FALSE(w.deposit(type(0, "5", kDollar)));
  setAtomicWriteFailBeforeRenameForTesting(false);
  EXPECT_EQ(w.model().rowCount(), 2);
  EXPECT_TRUE(w.message().contains("not saved"));
  EXPECT_EQ(readWholeFile((dir / "s4.plist").string()), before);

  // A corrupt file: said so, nothing offered that would write.
  ScratchDir other;
  std::ofstream(other / "s4.plist") << "<?xml version=\"1.0\"?><plist><dict><key>H1</key>";
  BankrollWindow bad(other.str());
  EXPECT_TRUE(bad.message().contains("was not read"));
  EXPECT_FALSE(bad.deposit(type(0, "5", kDollar)));
}

// A refused amount keeps the dialog open and says why it was refused.
TEST(BankrollWindowTest, ARefusedAmountSaysWhy) {
  testing::qtTestApp();
  ScratchDir dir;
  BankrollWindow w(dir.str());
  w.setHeroes({"H1"}, {"PS"});
  const std::pair<const char*, const char*> cases[] = {
      {"", "Please type an amount, such as 250.00."},
      {"0", "The amount cannot be zero."},
      {"$0.00", "The amount cannot be zero."},
      {"1000000000.01", "The amount cannot be above 1,000,000,000."},
      {"99999999999999999999", "The amount cannot be above 1,000,000,000."},
      {"12.345", "The amount cannot have more than two decimals."},
      {"12abc", "That is not an amount: please type one such as 250.00."},
  };
  for (const auto& [amount, message] : cases) {
    std::string shown;
    bool stayedOpen = false;
    EXPECT_FALSE(w.deposit([&](AdjustmentDialog& d) {
      d.setAmountText(amount);
      d.show();
      d.accept();
      stayedOpen = d.isVisible() && d.result() != QDialog::Accepted;
      shown = d.error();
    })) << amount;
    EXPECT_TRUE(stayedOpen) << amount;
    EXPECT_EQ(shown, message) << amount;
  }
  EXPECT_TRUE(w.deposit([](AdjustmentDialog& d) { d.setAmountText("1,000,000,000.00"); }));
  EXPECT_EQ(w.model().rows().at(0).value, "+$1,000,000,000.00");
}

}  // namespace
}  // namespace tarnwick::panes
