#pragma once

// The statistics pane as one widget, for the main window's Statistics
// tab: the five statistic pop-ups, the four player pop-ups with their
// colour bars, the game, table-size, position and range controls, the
// previous/next interval buttons and the spinner above; the chart with its
// y axis, x axis, title and info lines below. It owns the pane's core
// (WickStatistics: settings, worker) and shows what the worker publishes.
// The control models (statistic chooser, player slots, shared pane
// controls) are the main window's, shared with the graph and analysis
// panes; the widget mirrors them and sends them the user's actions.

#include <QImage>
#include <QWidget>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "panes/controls/PaneControls.h"
#include "panes/controls/PaneTargetRouter.h"
#include "panes/controls/PlayerSlots.h"
#include "panes/controls/StatisticChooser.h"
#include "panes/statistics/WickStatistics.h"

class QLabel;

namespace tarnwick::panes {

class PaneFilterRow;
class PanePopup;
class PlayerSlotRow;
class ProgressSpinner;
class WickStatisticsChart;
class WickStatisticsInfoText;
class WickStatisticsTitleText;
class WickStatisticsXAxis;
class WickStatisticsYAxis;

class StatisticsPaneWidget : public QWidget, private StatisticsPaneListener {
  Q_OBJECT
 public:
  struct Models {
    StatisticChooser& chooser;
    PlayerSlots& players;
    PaneControls& controls;
  };
  // The chart's smallest size: it takes the room the pane is given.
  static constexpr int kChartWidth = 860;
  static constexpr int kChartHeight = 420;

  // `source` is read on the pane's worker thread, `hands` (optional) on
  // the main thread for the hand lists of bar clicks; both must outlive
  // the widget. The worker starts at once; the pane computes when it is in
  // front.
  StatisticsPaneWidget(StatisticsSource& source, MainThread& mainThread, Models models,
                       StatisticsHandSource* hands = nullptr, QWidget* parent = nullptr,
                       int chartWidth = kChartWidth, int chartHeight = kChartHeight);
  ~StatisticsPaneWidget() override;

  // The core, for the main window's calls: setCurrentSession,
  // setSessionTotalCount, setIntervalDates, setInterval, setHeroName,
  // setPrevOrNextInterval, setPreflopAF, setForceRecalculation.
  WickStatistics& pane() { return *pane_; }
  // The statistics pane's entry of the shared controls' router.
  void registerWith(PaneTargetRouter& router);

  // The tab shown or hidden; shown asks for a run.
  void setInFront(bool front);
  // After a session choice: the slots' players to the pane.
  void setPlayerIndices();
  void setTheme(int theme);
  int theme() const { return theme_; }
  void setViewMessageLine1(std::optional<std::string> line1, std::optional<std::string> line2);
  void setPrevNextEnabled(bool previous, bool next);

  // The info line shown now; emptied at the end of an import (the next run
  // writes it again).
  std::string infoText() const;
  void clearInfoText();
  // The player slots' names were hidden or shown again: the texts follow.
  void namesChanged() { redisplay(); }
  WickStatisticsChart* chart() const { return chart_; }
  // A click in the chart at (x, y), y-up (what a mouse press does).
  void clickChart(double x, double y);
  // The whole pane drawn into an image (renders and tests).
  QImage render();

 signals:
  // A bar of the current session was clicked: its hands (1-based numbers
  // of the session's hands by handid; empty for the aggression factor)
  // and the label, for the main window's hand list (setHandList:withLabel:).
  void handListRequested(const std::vector<int>& hands, const QString& label);
  // updateStatisticsTitleText: the main window's title follows the chart.
  void statisticsTitleTextRequested();
  void sessionIntervalCountChanged(int count);
  void previousIntervalRequested();
  void nextIntervalRequested();

 private:
  // StatisticsPaneListener (main thread).
  void redisplay() override;
  void startStatisticsProgressIndicatorAnimation() override;
  void stopStatisticsProgressIndicatorAnimation() override;
  void setSessionIntervalCount(int count) override;
  void setNoSessionsFoundMode() override;
  void enablePlayerCountButtons() override;
  void enableAllPlayerCountButtons() override;
  void enablePositionButtonsDependingOnSeatCount(int seats) override;

  void buildControls(QWidget* box);
  void refreshChooser();
  void refreshSlots();
  void refreshControls();
  void setInfoText(const std::string& text);

  Models models_;
  StatisticsHandSource* hands_;
  std::unique_ptr<WickStatistics> pane_;
  int theme_ = 0;
  int playerClicked_ = 0;
  std::vector<std::pair<Observers*, int>> observing_;

  std::array<PanePopup*, kStatisticSlots> statPopups_{};
  std::unique_ptr<PlayerSlotRow> slotRow_;
  PaneFilterRow* filters_ = nullptr;
  ProgressSpinner* spinner_ = nullptr;
  WickStatisticsChart* chart_ = nullptr;
  WickStatisticsXAxis* xaxis_ = nullptr;
  WickStatisticsYAxis* yaxis_ = nullptr;
  WickStatisticsInfoText* info_ = nullptr;
  WickStatisticsTitleText* title_ = nullptr;
};

}  // namespace tarnwick::panes
