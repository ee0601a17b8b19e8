#pragma once

// The analysis pane as one widget, for the main window's Analysis tab: the
// analysis type and street controls, the player pop-up, the game,
// table-size, position and range controls, the previous/next interval
// buttons, the progress bar and the spinner above; the chart with its y
// axis, x axis and info line below. It owns the pane's core (WickAnalysis:
// settings, worker) and shows what the worker publishes. The player slots
// and the shared pane controls are the main window's, shared with the
// graph and statistics panes; the widget mirrors them and sends them the
// user's actions.

#include <QImage>
#include <QWidget>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "panes/analysis/AnalysisControls.h"
#include "panes/analysis/WickAnalysis.h"
#include "panes/controls/PaneControls.h"
#include "panes/controls/PaneTargetRouter.h"
#include "panes/controls/PlayerSlots.h"

class QProgressBar;

namespace tarnwick::panes {

class AnalysisChartView;
class CanvasView;
class PaneFilterRow;
class PanePopup;
class ProgressSpinner;
class SegmentedControl;

class AnalysisPaneWidget : public QWidget, private AnalysisPaneListener {
  Q_OBJECT
 public:
  struct Models {
    PlayerSlots& players;
    PaneControls& controls;
  };
  // The chart's smallest size: it takes the room the pane is given.
  static constexpr int kChartWidth = 860;
  static constexpr int kChartHeight = 420;

  // `source` is read on the pane's worker thread and must outlive the
  // widget. The worker starts at once; the pane computes when in front.
  AnalysisPaneWidget(AnalysisSource& source, MainThread& mainThread, Models models,
                     QWidget* parent = nullptr, int chartWidth = kChartWidth,
                     int chartHeight = kChartHeight);
  ~AnalysisPaneWidget() override;

  // The core, for the main window's calls: setSessions (the session
  // list's size and the interval's ids, latest first), setInterval,
  // setPrevOrNextInterval, setForceRecalculation.
  WickAnalysis& pane() { return *pane_; }
  // The analysis pane's entry of the shared controls' router.
  void registerWith(PaneTargetRouter& router);

  // The tab shown or hidden; shown asks for a run.
  void setInFront(bool front);
  // The hero of the session shown in the replayer (setHeroName).
  void setHeroName(const std::string& hero);
  void setTheme(int theme);
  int theme() const { return theme_; }
  void setViewMessageLine1(std::optional<std::string> line1, std::optional<std::string> line2);
  void setPrevNextEnabled(bool previous, bool next);

  AnalysisControls& analysisControls() { return controls_; }
  // What a click on a segment of the type or street control does.
  void chooseAnalysisType(int type);
  void chooseStreetSegment(int segment);
  std::string infoText() const { return info_; }
  // The player slots' names were hidden or shown again: the texts follow.
  void namesChanged() { redisplay(); }
  // Empties the info line at the end of an import (the next run writes it
  // again).
  void clearInfoText();
  double progressValue() const { return progress_; }
  bool progressShown() const;
  // A click in the chart at (x, y), y-up (what a mouse press does).
  void clickChart(double x, double y);
  // The whole pane drawn into an image (renders and tests).
  QImage render();
  QImage renderChart();

 signals:
  // A bar of the current session was clicked: its hands (1-based numbers
  // of the session's hands, or hand ids for plays and bluffs) and the label
  // (setHandList:withLabel:).
  void handListRequested(const std::vector<int>& hands, const QString& label);
  void sessionIntervalCountChanged(int count);
  void previousIntervalRequested();
  void nextIntervalRequested();

 private:
  // AnalysisPaneListener (main thread).
  void redisplay() override;
  void setAnalysisInfoText(const std::string& text) override;
  void startAnalysisProgressIndicatorAnimation() override;
  void stopAnalysisProgressIndicatorAnimation() override;
  void resetAnalysisProgressBar(double increment) override;
  void incrementAnalysisProgressBar() override;
  void hideAnalysisProgressBar() override;
  void setSessionIntervalCount(int count) override;
  void incrementSessionIntervalCount() override;
  void setNoSessionsFoundMode() override;
  void enablePlayerCountButtons() override;
  void enableAllPlayerCountButtons() override;

  void buildControls(QWidget* box);
  void refreshPlayers();
  void refreshControls();
  void refreshAnalysisControls();
  void showInfo(const std::string& text);
  void choosePlayer(int index);

  Models models_;
  std::unique_ptr<WickAnalysis> pane_;
  AnalysisControls controls_;
  std::string hero_;
  int theme_ = 0;
  std::string info_;
  int intervalCount_ = 0;
  double progress_ = 0, increment_ = 0;
  std::vector<std::pair<Observers*, int>> observing_;

  SegmentedControl* typeControl_ = nullptr;
  SegmentedControl* streetControl_ = nullptr;
  PanePopup* playerPopup_ = nullptr;
  PaneFilterRow* filters_ = nullptr;
  QProgressBar* progressBar_ = nullptr;
  ProgressSpinner* spinner_ = nullptr;
  AnalysisChartView* chart_ = nullptr;
  CanvasView* xaxis_ = nullptr;
  CanvasView* yaxis_ = nullptr;
  CanvasView* infoView_ = nullptr;
};

}  // namespace tarnwick::panes
