#pragma once

// The results pane as one widget, for the main window's Results tab: the
// hero pop-up, three search fields for compared players with their dots,
// the graph-type pop-up and the bankroll window's button; the nine filter
// pop-ups; the interval segments, previous/next and the current-interval
// button; then the chart with its y axis, x axis, title and info line. It
// owns the pane's core (WickResults: settings, worker) and the bankroll
// window, keeps the results choices in the preferences, and shows what
// the worker publishes.

#include <QWidget>
#include <array>
#include <memory>
#include <optional>
#include <string>

#include "panes/results/BankrollStore.h"
#include "panes/results/ResultsChart.h"
#include "panes/results/WickResults.h"
#include "platform/prefs/PrefStore.h"

class QLabel;
class QLineEdit;
class QToolButton;

namespace tarnwick::panes {

class BankrollWindow;
class CanvasView;
class PanePopup;
class SegmentedControl;
class WickResultsChart;

class ResultsPaneWidget : public QWidget, private ResultsPaneListener {
  Q_OBJECT
 public:
  // The chart's smallest size: it takes the room the pane is given.
  static constexpr int kChartWidth = 860;
  static constexpr int kChartHeight = 420;

  // `source` is read on the pane's worker thread and must outlive the
  // widget; `dataFolder` holds the bankroll file. The saved results
  // choices are applied, then the worker starts; the pane computes when it
  // is in front.
  ResultsPaneWidget(ResultsSource& source, MainThread& mainThread, PrefStore& prefs,
                    const std::string& dataFolder, QWidget* parent = nullptr,
                    int chartWidth = kChartWidth, int chartHeight = kChartHeight);
  ~ResultsPaneWidget() override;

  // The core, for the main window's calls (setSessionTotalCount,
  // setNewSummaryParsed, setCurrency, setWeekStartDay).
  WickResults& pane() { return *pane_; }
  void setInFront(bool front);
  void setTheme(int theme);
  // Names hidden (the replayer's 1 or 2): the heroes show as "Hero" in the
  // hero pop-up and the info line.
  void setHideNames(int hideNames);
  int theme() const { return look_.theme; }
  // The display currency's sign and the locale's country ("FR" writes the
  // sign after the zero caption).
  void setCurrencyLook(const std::string& sign, const std::string& country);
  void setViewMessageLine1(std::optional<std::string> line1, std::optional<std::string> line2);

  std::string infoText() const { return info_; }
  std::string titleText() const { return title_; }
  // The run the pane shows now: the worker publishes first and the pane
  // redraws on the main thread after it, so this may lag pane().published().
  ResultsPublishedPtr displayed() const { return displayed_; }
  // What the chart and its axes are drawn with now: the displayed run laid
  // out for the chart's size (the bankroll scale, the y axis).
  const ResultsLayout& chartLayout() const { return layout_; }
  BankrollWindow& bankrollWindow() { return *bankroll_; }
  // Whether the user has the bankroll window open (its button is on), also
  // while it is put away with the results tab.
  bool bankrollWindowUp() const;
  // Shows the open bankroll window again or puts it away; its button keeps
  // its state.
  void showBankrollWindow(bool show);
  // The whole pane drawn into an image (renders and tests).
  QImage render();

  // The controls' actions, as the widgets send them.
  void chooseHero(int index);
  void choosePlayers(const std::array<std::string, 3>& texts);
  void chooseFilter(int popup, int index);
  void chooseGraphType(int index);
  void chooseInterval(int interval);
  void stepInterval(bool next);
  void jumpToCurrentInterval();

 signals:
  // setResultsTitleText: the main window's title follows the chart.
  void resultsTitleTextChanged(const QString& title);

 private:
  void redisplay() override;
  // The chart's layout for its size now (after a resize).
  void layOut();
  // The y axis as wide as its captions need.
  void fitYAxis();
  void buildControls(QWidget* box);
  void refreshIntervalButtons();
  void refreshDots();
  void writePreferences();
  void applyPreferences();

  PrefStore& prefs_;
  std::unique_ptr<WickResults> pane_;
  std::unique_ptr<BankrollStore> store_;
  ResultsLook look_;
  ResultsLayout layout_;
  QSize laidOutFor_;  // the chart size the layout was made for
  std::string info_, title_;
  ResultsPublishedPtr displayed_;
  // The hero list of the last run (name, site), the hero chosen.
  std::vector<std::string> heroNames_, heroSites_;
  std::string heroName_ = "all heroes", heroSite_ = "any site";
  int hideNames_ = 0;
  std::array<std::vector<int>, 9> lists_;
  int intervalChoice_ = 1;
  std::array<int, 9> savedCodes_{};
  int graphChoice_ = 0;

  PanePopup* heroPopup_ = nullptr;
  QLabel* heroDot_ = nullptr;
  std::array<QLineEdit*, 3> search_{};
  std::array<QLabel*, 3> searchDots_{};
  PanePopup* graphPopup_ = nullptr;
  QToolButton* bankrollButton_ = nullptr;
  std::array<PanePopup*, 9> filters_{};
  SegmentedControl* interval_ = nullptr;
  QToolButton* previous_ = nullptr;
  QToolButton* next_ = nullptr;
  QToolButton* today_ = nullptr;
  WickResultsChart* chart_ = nullptr;
  CanvasView* xaxis_ = nullptr;
  CanvasView* yaxis_ = nullptr;
  CanvasView* infoView_ = nullptr;
  CanvasView* titleView_ = nullptr;
  BankrollWindow* bankroll_ = nullptr;
};

}  // namespace tarnwick::panes
