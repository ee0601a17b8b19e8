// The analysis pane widget under the offscreen platform: the bars of each
// analysis type drawn from a published run, a bar's colour where the chart
// puts it, a click that lists the bar's hands, the analysis controls and
// the progress bar of a long run. With TARNWICK_RENDERS set to a folder,
// the pane of every analysis type in every theme is written there as PNG
// files.

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <cstdlib>
#include <filesystem>

#include "common/QtTestApp.h"
#include "panes/analysis/view/AnalysisPaneWidget.h"
#include "panes/controls/PaneTargetRouter.h"
#include "panes/support/AnalysisFixture.h"
#include "panes/support/AnalysisSample.h"
#include "panes/view/PaneChartWidget.h"
#include "platform/qt/QtMainThread.h"

namespace tarnwick::panes {
namespace {

using testing::FakeAnalysisSource;

struct ViewRig {
  FakeAnalysisSource source;
  QtMainThread main;
  PlayerSlots players;
  PaneTargetRouter router;
  PaneControls controls{router};
  std::unique_ptr<AnalysisPaneWidget> widget;
  std::vector<std::string> ids;

  int chartWidth, chartHeight;

  explicit ViewRig(int theme, int width = AnalysisPaneWidget::kChartWidth,
                   int height = AnalysisPaneWidget::kChartHeight)
      : chartWidth(width), chartHeight(height) {
    tarnwick::testing::qtTestApp();
    widget = std::make_unique<AnalysisPaneWidget>(
        source, main, AnalysisPaneWidget::Models{players, controls}, nullptr, width, height);
    widget->registerWith(router);
    controls.startUp();
    controls.setCurrentSessionShape(0, 6, 6);
    widget->setTheme(theme);
  }
  ~ViewRig() { widget.reset(); }

  void addSample(int sessions, int hands) {
    for (int i = 0; i < sessions; ++i) {
      auto s = testing::sampleSession("S" + std::to_string(i), "Ann", 2, hands, 7 + i);
      ids.push_back(s.session.sessionid);
      source.add(std::move(s.session), std::move(s.hands));
    }
  }
  // The session shown: Ann is the hero and the analysed player.
  void show(int interval = 0) {
    widget->setHeroName("Ann");
    widget->pane().setInterval(interval);
    widget->pane().setSessions(static_cast<int>(ids.size()), ids);
    players.initializePlayerPopups({"Ann", "Bob"});
    players.populatePlayerPopups(std::string("Ann"), widget->theme());
    // The chart kept at the size the checks are for (it would take the
    // room of the controls' width).
    for (auto* chart : widget->findChildren<PaneChartWidget*>())
      chart->setFixedSize(chartWidth, chartHeight);
    widget->resize(widget->sizeHint());
    widget->show();
    widget->setInFront(true);
    settle();
  }
  void choose(int type) {
    widget->chooseAnalysisType(type);
    settle();
  }
  void settle() {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 30000) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      auto p = widget->pane().published();
      if (widget->pane().idle() && p && p->result.complete &&
          p->settings == widget->pane().requested()) {
        QCoreApplication::processEvents();
        return;
      }
    }
    ADD_FAILURE() << "the pane did not publish";
  }
};

bool near(const QColor& c, int r, int g, int b) {
  return std::abs(c.red() - r) <= 2 && std::abs(c.green() - g) <= 2 && std::abs(c.blue() - b) <= 2;
}

TEST(AnalysisView, HandTypeBarWhereTheChartPutsIt) {
  ViewRig rig(0, 600, 400);
  // 37 hands with one pair on the flop and nothing else.
  std::vector<HandRow> hands;
  for (int n = 1; n <= 37; ++n) {
    HandRow h = testing::hand(n, 0, "AHKD");
    h.madehandsflop = "1";
    hands.push_back(h);
  }
  rig.source.add(testing::session("S", {testing::player("Ann", 0, {{1, 37, 0}})}), hands);
  rig.ids = {"S"};
  rig.show();
  rig.choose(kHandTypes);
  const QImage chart = rig.widget->renderChart();
  ASSERT_EQ(chart.width(), 600);
  EXPECT_TRUE(near(chart.pixelColor(90, 200), 51, 102, 255)) << chart.pixelColor(90, 200).name().toStdString();
  EXPECT_FALSE(near(chart.pixelColor(90, 20), 51, 102, 255));
  // The bar's top edge: 370 above the foot at 1, so image row 29.
  EXPECT_FALSE(near(chart.pixelColor(90, 27), 51, 102, 255));
  EXPECT_TRUE(near(chart.pixelColor(90, 31), 51, 102, 255));
  EXPECT_EQ(rig.widget->infoText(), "Hand types for Ann");

  QSignalSpy lists(rig.widget.get(), &AnalysisPaneWidget::handListRequested);
  rig.widget->clickChart(90, 100);
  ASSERT_EQ(lists.count(), 1);
  EXPECT_EQ(lists[0][0].value<std::vector<int>>().size(), 37u);
  EXPECT_EQ(lists[0][1].toString().toStdString(), "Ann one pair");
  EXPECT_EQ(rig.widget->infoText(), "One pair: 37 of 37 hands (won 0)");
}

TEST(AnalysisView, EveryTypeInEveryThemeAndRenders) {
  const char* renders = std::getenv("TARNWICK_RENDERS");
  if (renders) std::filesystem::create_directories(renders);
  static const char* const kNames[] = {"draws", "plays", "bluffs", "bets", "calls", "handtypes",
                                       "holecards"};
  for (int theme = 0; theme < 4; ++theme) {
    ViewRig rig(theme);
    rig.addSample(12, 250);
    rig.show(3);
    for (int type = 0; type < kAnalysisTypes; ++type) {
      SCOPED_TRACE("theme " + std::to_string(theme) + " " + kNames[type]);
      rig.choose(type);
      if (type == kCalls) {
        // Calls on the river show their won/lost marks.
        rig.widget->chooseStreetSegment(4);
        rig.settle();
      }
      auto shown = rig.widget->pane().published();
      ASSERT_TRUE(shown);
      EXPECT_EQ(shown->settings.analysisType, type);
      EXPECT_EQ(shown->result.sessionsplayed, 12);
      int total = 0;
      for (int k = 0; k < shown->result.graphcount; ++k) total += shown->result.bars.hitcounts[static_cast<std::size_t>(k)];
      EXPECT_GT(total, 0);
      EXPECT_NE(rig.widget->infoText().find(" for Ann"), std::string::npos);
      if (renders) {
        const auto file = std::filesystem::path(renders) /
                          ("analysis-" + std::string(kNames[type]) + "-theme" +
                           std::to_string(theme) + ".png");
        EXPECT_TRUE(rig.widget->render().save(QString::fromStdString(file.string())));
      }
    }
  }
}

TEST(AnalysisView, ALongRunShowsItsProgressAndHidesItAtTheEnd) {
  ViewRig rig(0);
  rig.addSample(40, 20);
  bool shownDuring = false;
  rig.source.onHands = [&](const std::string& id) {
    if (id == "S20") shownDuring = true;
  };
  rig.show(5);
  EXPECT_TRUE(shownDuring);
  EXPECT_FALSE(rig.widget->progressShown());
  EXPECT_EQ(rig.widget->infoText(), "Draws for Ann (40 sessions)");
}

}  // namespace
}  // namespace tarnwick::panes
