// The main window at the smallest size it allows, on the demonstration
// sessions a new user sees: the session list keeps room for all its
// columns, each chart pane fits its tab (the chart shrinks rather than
// sliding its axis below the fold, the rows of controls wrap rather than
// scroll sideways), and the
// replayer's table texts keep a legible size on screen. With
// TARNWICK_RENDERS set to a folder, the whole window at its least size,
// 888 x 560, 960 x 600, 1280 x 720, 1366 x 768 and 1600 x 1000 in every
// theme, each tab in front, is written there as
// window-<w>x<h>-<tab>-theme<k>.png.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <cmath>
#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <tuple>

#include "app/IntervalBar.h"
#include "app/MainWindow.h"
#include "app/NavigationHosting.h"
#include "app/PaneHosting.h"
#include "app/WickController.h"
#include "browser/view/SessionBrowser.h"
#include "browser/view/SessionTableModel.h"
#include "common/WaitFor.h"
#include "panes/view/SegmentedControl.h"
#include "panes/analysis/view/AnalysisPaneWidget.h"
#include "panes/graph/view/GraphPaneWidget.h"
#include "panes/results/view/ResultsPaneWidget.h"
#include "panes/statistics/view/StatisticsPaneWidget.h"
#include "replayer/view/ReplayerPane.h"
#include "shell/view/ThemeFonts.h"
#include "replayer/view/TableScene.h"
#include "ui/support/ControllerFixture.h"

namespace tarnwick::testing {
namespace {

void drain() { QCoreApplication::processEvents(QEventLoop::AllEvents, 10); }
void settle() {
  for (int k = 0; k < 10; ++k) drain();
}

constexpr int kSmallWidth = 888, kSmallHeight = 560;

struct WindowRig {
  ControllerRig rig;
  WickController* c = nullptr;
  PaneHosting* panes = nullptr;
  MainWindow* window = nullptr;

  WindowRig() {
    c = &launchOnDemonstrations(rig);
    panes = c->paneHosting();
    window = c->mainWindow();
  }
  ~WindowRig() {
    if (c) c->quit();
  }
  void resize(int w, int h) {
    window->show();
    window->resize(w, h);
    settle();
  }
  // The tab in front, its pane's run over.
  void show(MainWindow::Pane pane) {
    window->showPane(pane);
    if (pane == MainWindow::ResultsPane) {
      panes->resultsPane().chooseInterval(5);
      waitUntil([&] { return panes->resultsPane().pane().pending() == 0; }, drain);
    } else if (pane == MainWindow::GraphPane) {
      waitUntil([&] { return panes->graphPane().pane().idle(); }, drain);
    } else if (pane == MainWindow::StatisticsPane) {
      waitUntil([&] { return panes->statisticsPane().pane().idle(); }, drain);
    } else if (pane == MainWindow::AnalysisPane) {
      waitUntil([&] { return panes->analysisPane().pane().idle(); }, drain);
    }
    settle();
  }
};

const char* tabName(MainWindow::Pane pane) {
  static const char* const kNames[] = {"replayer", "graph", "statistics", "analysis", "results"};
  return kNames[pane];
}

TEST(SmallWindow, TheListKeepsItsColumnsAndEveryPaneFitsItsTab) {
  WindowRig r;
  ASSERT_NE(r.panes, nullptr);
  // The smallest size the window allows is no larger than 888 x 560.
  const QSize least = r.window->minimumSizeHint().expandedTo(r.window->minimumSize());
  EXPECT_LE(least.width(), kSmallWidth);
  EXPECT_LE(least.height(), kSmallHeight);
  r.resize(kSmallWidth, kSmallHeight);
  ASSERT_EQ(r.window->size(), QSize(kSmallWidth, kSmallHeight));

  // Date, site and type whole, and room for the player's name.
  auto* table = r.window->findChild<QTableView*>("session_table");
  ASSERT_NE(table, nullptr);
  const QHeaderView* header = table->horizontalHeader();
  const int shown = table->viewport()->width();
  for (const int column : {SessionTableModel::DateColumn, SessionTableModel::SiteColumn,
                           SessionTableModel::TypeColumn}) {
    EXPECT_FALSE(header->isSectionHidden(column));
    EXPECT_LE(header->sectionViewportPosition(column) + header->sectionSize(column), shown)
        << "column " << column << " cut";
  }
  EXPECT_GE(shown - header->sectionViewportPosition(SessionTableModel::PlayerColumn), 80);
  // The first row's date reads whole.
  const QString date = table->model()->index(0, SessionTableModel::DateColumn).data().toString();
  ASSERT_FALSE(date.isEmpty());
  EXPECT_LE(table->fontMetrics().horizontalAdvance(date) + 8,
            header->sectionSize(SessionTableModel::DateColumn))
      << date.toStdString();

  // Each pane fits its tab: the chart shrinks, its x axis and info line stay
  // above the fold, and its rows of controls wrap rather than run past the
  // right edge; every control, the Bankroll button among them, is in sight.
  for (const MainWindow::Pane pane : {MainWindow::GraphPane, MainWindow::StatisticsPane,
                                      MainWindow::AnalysisPane, MainWindow::ResultsPane}) {
    SCOPED_TRACE(tabName(pane));
    r.show(pane);
    auto* scroll = qobject_cast<QScrollArea*>(r.window->paneWidget(pane));
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0) << "scrolls down";
    EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0) << "scrolls sideways";
    EXPECT_LE(scroll->widget()->height(), scroll->viewport()->height());
    EXPECT_LE(scroll->widget()->width(), scroll->viewport()->width());
    const QRect seen = scroll->viewport()->rect();
    int controls = 0;
    for (QWidget* w : scroll->widget()->findChildren<QWidget*>()) {
      if (!w->isVisible() ||
          !(qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w) ||
            qobject_cast<QLineEdit*>(w)))
        continue;
      ++controls;
      const QRect at(w->mapTo(scroll->viewport(), QPoint(0, 0)), w->size());
      EXPECT_TRUE(seen.contains(at)) << w->metaObject()->className() << " "
                                     << w->objectName().toStdString() << " at "
                                     << at.x() << "," << at.y() << " " << at.width() << "x"
                                     << at.height();
    }
    EXPECT_GT(controls, 5);
    if (pane == MainWindow::ResultsPane) {
      QAbstractButton* bankroll = nullptr;
      for (auto* b : scroll->widget()->findChildren<QAbstractButton*>())
        if (b->text() == QStringLiteral("Bankroll...")) bankroll = b;
      ASSERT_NE(bankroll, nullptr);
      EXPECT_TRUE(bankroll->isVisible());
      EXPECT_TRUE(seen.contains(QRect(bankroll->mapTo(scroll->viewport(), QPoint(0, 0)),
                                      bankroll->size())));
    }
  }
  // The replayer's table: its seats in the compact arrangement, whose texts
  // are none under 10.5 pixels on screen.
  r.show(MainWindow::ReplayerPane);
  replayer::TableView& view = r.window->replayerPane().view();
  auto* scene = dynamic_cast<replayer::TableScene*>(view.scene());
  ASSERT_NE(scene, nullptr);
  const double scale = view.transform().m11();
  ASSERT_GT(scale, 0);
  EXPECT_LT(scale, 1) << "the table is not shown small at 888 x 560";
  EXPECT_TRUE(scene->compactSeats());
  EXPECT_GE(scene->leastTextSize() * scale, 10.5 - 0.26);
}

// Every tab title in sight beside the navigation controls, at the smallest
// window and at the usual sizes, with each tab in front: the controls fold
// their interval choice into a list only where the titles need the room,
// and the list chooses the interval as the segments do.
TEST(SmallWindow, EveryTabTitleShowsBesideTheNavigation) {
  WindowRig r;
  ASSERT_NE(r.panes, nullptr);
  auto* tabs = r.window->findChild<QTabWidget*>("statistics_window_tabview");
  ASSERT_NE(tabs, nullptr);
  QTabBar* bar = tabs->tabBar();
  IntervalBar& navigation = r.c->navigationHosting().intervalBar();
  const struct {
    int w, h;
    bool compact;  // the interval control folded on the statistics and analysis tabs
  } sizes[] = {{kSmallWidth, kSmallHeight, true}, {1280, 720, false}, {1600, 1000, false}};
  for (const auto& size : sizes) {
    r.resize(size.w, size.h);
    for (const MainWindow::Pane pane :
         {MainWindow::ReplayerPane, MainWindow::GraphPane, MainWindow::StatisticsPane,
          MainWindow::AnalysisPane, MainWindow::ResultsPane}) {
      SCOPED_TRACE(std::to_string(size.w) + " x " + std::to_string(size.h) + " " +
                   tabName(pane));
      r.show(pane);
      // No scroll arrows, every title whole inside the bar, the controls
      // right of it.
      for (auto* arrow : bar->findChildren<QAbstractButton*>())
        EXPECT_FALSE(arrow->isVisible()) << "the tab bar scrolls";
      for (int i = 0; i < bar->count(); ++i) {
        EXPECT_TRUE(bar->rect().contains(bar->tabRect(i))) << bar->tabText(i).toStdString();
        EXPECT_GE(bar->tabRect(i).width(),
                  bar->fontMetrics().horizontalAdvance(bar->tabText(i)))
            << bar->tabText(i).toStdString();
      }
      if (navigation.isVisible()) {
        EXPECT_GE(navigation.geometry().left(), bar->geometry().right());
        EXPECT_LE(navigation.geometry().right(), tabs->width());
      }
      const bool intervals = pane == MainWindow::StatisticsPane || pane == MainWindow::AnalysisPane;
      EXPECT_EQ(navigation.intervalList()->isVisible(), intervals && size.compact);
      EXPECT_EQ(navigation.intervalControl().isVisible(), intervals && !size.compact);
    }
  }
  // The folded list chooses the interval.
  r.resize(kSmallWidth, kSmallHeight);
  r.show(MainWindow::StatisticsPane);
  ASSERT_TRUE(navigation.intervalList()->isVisible());
  for (const int interval : {kIntervalWeek, kIntervalCareer, kIntervalSession}) {
    navigation.intervalList()->activated(interval);
    settle();
    EXPECT_EQ(r.c->navigationHosting().navigation().intervalType(), interval);
    EXPECT_EQ(navigation.intervalList()->currentIndex(), interval);
  }
}

// Contrast ratio of two colours (relative luminance, sRGB), the label's
// opacity taken as whole.
double contrast(const QColor& a, const QColor& b) {
  auto luminance = [](const QColor& c) {
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
  };
  const double x = luminance(a), y = luminance(b);
  return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

// The pot's lines on the replayer's table at every window size and theme,
// through each demonstration session's first hands to their ends: each line
// whole inside the panel under it, and the labels in a colour that stands
// out from the panel. With TARNWICK_RENDERS set, each table with a rake
// line is written there as pot-<w>x<h>-theme<k>.png.
TEST(SmallWindow, ThePotLinesStayOnTheirPanel) {
  const char* renders = std::getenv("TARNWICK_RENDERS");
  WindowRig r;
  ASSERT_NE(r.panes, nullptr);
  replayer::ReplayerPane& pane = r.window->replayerPane();
  auto* scene = dynamic_cast<replayer::TableScene*>(pane.view().scene());
  ASSERT_NE(scene, nullptr);
  auto* sessions = r.window->findChild<QTableView*>("session_table");
  ASSERT_NE(sessions, nullptr);
  const int sessionCount = sessions->model()->rowCount();
  ASSERT_GE(sessionCount, 2);
  // The welcome banner gone (it fades a few seconds after the start).
  ASSERT_TRUE(waitUntil(
      [&] { return pane.table().layers()[replayer::layer::kWelcomeBanner].opacity == 0; }, [] {
        QTest::qWait(50);
      }));
  for (const auto& [w, h] : {std::pair{kSmallWidth, kSmallHeight}, std::pair{960, 600},
                             std::pair{1280, 720}, std::pair{1600, 1000}}) {
    r.resize(w, h);
    r.show(MainWindow::ReplayerPane);
    for (int theme = 0; theme < 4; ++theme) {
      r.c->settheme(theme);
      bool saved = false;
      int shown = 0;
      for (int row = 0; row < sessionCount; ++row) {
        sessions->selectRow(row);
        settle();
        for (int hand = 1; hand <= std::min(3, pane.replayer().handCount()); ++hand) {
          pane.selecthand(hand);
          pane.nextprevstreet(1);
          pane.gotoendofhand();
          // The end of the hand is drawn once its percentages come back
          // from their thread.
          ASSERT_TRUE(waitUntil([&] { return !pane.equityPending(); }, drain));
          pane.scene().finishAnimations();
          SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + " theme " +
                       std::to_string(theme) + " session " + std::to_string(row) + " hand " +
                       std::to_string(hand));
          const QRectF panel = scene->potPanelRect();
          const auto lines = scene->potLines();
          for (const auto& [box, text] : lines) {
            if (text.isEmpty()) continue;
            ++shown;
            EXPECT_FALSE(panel.isEmpty());
            // The line's letters, centred in its box as drawn, at the size
            // drawn.
            const QFontMetricsF m(themeFont(std::max(11.0, std::ceil(scene->leastTextSize())), true));
            const double baseline = box.top() + (box.height() - m.height()) / 2 + m.ascent();
            const QRectF tight = m.tightBoundingRect(text);
            // Labels end at the middle, amounts start from it.
            const double x = box.right() <= replayer::kPotTextMiddle ? box.right() - tight.width()
                                                                     : box.left();
            const QRectF ink(x, baseline + tight.top(), tight.width(), tight.height());
            EXPECT_TRUE(panel.contains(ink))
                << text.toStdString() << " at " << ink.top() << "-" << ink.bottom() << ", panel "
                << panel.top() << "-" << panel.bottom();
          }
          // The labels' colour against the panel as drawn beside them.
          if (!panel.isEmpty()) {
            QGraphicsView& view = pane.view();
            const QImage seen = view.viewport()->grab().toImage();
            // The panel's commonest colour down its left margin (a chip on
            // its way to a winner may cross a point or two).
            std::map<QRgb, int> counts;
            for (double y = panel.top() + 3; y <= panel.bottom() - 3; y += 1) {
              const QPoint at = view.mapFromScene(QPointF(panel.left() + 3, y)) * seen.devicePixelRatio();
              if (seen.rect().contains(at)) ++counts[seen.pixel(at)];
            }
            ASSERT_FALSE(counts.empty());
            const QColor behind = QColor::fromRgb(
                std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
                  return a.second < b.second;
                })->first);
            const auto c = pane.table().extras().potLabelColour;
            EXPECT_GE(contrast(QColor::fromRgbF(c.r, c.g, c.b), behind), 4.5)
                << "label colour on " << behind.name().toStdString();
          }
          const QString rake = QString::fromStdString(pane.table().extras().potLabels);
          if (renders && !saved && rake.contains("Rake")) {
            saved = true;
            r.window->grab().save(QString("%1/pot-%2x%3-theme%4.png").arg(renders).arg(w).arg(h).arg(theme));
          }
        }
      }
      EXPECT_GT(shown, 10);
    }
  }
}

TEST(SmallWindow, RendersAtEverySizeInEveryTheme) {
  const char* renders = std::getenv("TARNWICK_RENDERS");
  if (!renders) GTEST_SKIP() << "TARNWICK_RENDERS not set";
  std::filesystem::create_directories(renders);
  WindowRig r;
  ASSERT_NE(r.panes, nullptr);
  const QSize least = r.window->minimumSizeHint().expandedTo(r.window->minimumSize());
  for (const auto& [w, h] :
       {std::pair{least.width(), least.height()}, std::pair{kSmallWidth, kSmallHeight},
        std::pair{960, 600}, std::pair{1280, 720}, std::pair{1366, 768}, std::pair{1600, 1000}}) {
    r.resize(w, h);
    for (int theme = 0; theme < 4; ++theme) {
      r.c->settheme(theme);
      for (const MainWindow::Pane pane :
           {MainWindow::ReplayerPane, MainWindow::GraphPane, MainWindow::StatisticsPane,
            MainWindow::AnalysisPane, MainWindow::ResultsPane}) {
        r.show(pane);
        r.window->grab();
        settle();
        const auto file = std::filesystem::path(renders) /
                          ("window-" + std::to_string(w) + "x" + std::to_string(h) + "-" +
                           tabName(pane) + "-theme" + std::to_string(theme) + ".png");
        EXPECT_TRUE(r.window->grab().save(QString::fromStdString(file.string()))) << file;
      }
    }
  }
}

}  // namespace
}  // namespace tarnwick::testing
