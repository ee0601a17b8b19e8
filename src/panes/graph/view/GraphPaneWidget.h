#pragma once

// The graph pane as one widget, for the main window's Graph tab: the
// stacks and pots buttons, the hands, label-mode, won/lost and street
// controls, the three check boxes, the four player pop-ups with their colour
// bars, the position and range controls and the spinner above; the chart
// with its y axis, x axis and info line below. It owns the pane's core
// (WickGraph: settings, worker) and shows what the worker publishes. The
// control models (player slots, shared pane controls, the graph's own
// controls) are the main window's; the widget mirrors them and sends them
// the user's actions.

#include <QImage>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "panes/controls/GraphControls.h"
#include "panes/controls/PaneControls.h"
#include "panes/controls/PaneTargetRouter.h"
#include "panes/controls/PlayerSlots.h"
#include "panes/graph/GraphChart.h"
#include "panes/graph/WickGraph.h"
#include "panes/view/PaneChartWidget.h"

class QCheckBox;
class QLabel;
class QToolButton;

namespace tarnwick::panes {

class CanvasView;
class PaneFilterRow;
class PanePopup;
class PlayerSlotRow;
class ProgressSpinner;
class SegmentedControl;

// A chart the worker drew, with what the drawing leaves for the axes.
class GraphPicture : public ChartPicture {
 public:
  GraphDrawn drawn;
};

// The chart: draws the published result with the current hand and the
// replayer's seat names; a click makes a hand the replayer's, a drag shows
// the hand under the pointer. The worker draws each new result's chart
// (all but the highlight and the grid) as it publishes it.
class WickGraphChart : public PaneChartWidget {
  Q_OBJECT
 public:
  WickGraphChart(WickGraph& pane, int width, int height, QWidget* parent = nullptr);

  void setSeatNames(const std::array<std::string, kGraphSeats>& names);
  // How the players are named while names are hidden; the worker's drawings
  // read it too.
  void setShownNames(ShownNames names);
  // A new result: draw the chart again.
  void redraw();
  // The chart as the view draws it now (the current hand, the seat names).
  GraphView view() const;
  const GraphDrawn& lastDrawn() const { return drawn_; }

  // After each drawing (the axes, the info line and the street control
  // follow it).
  std::function<void(const GraphDrawn&)> onDrawn;
  std::function<void(int hand)> onHandClicked;
  std::function<void(int hand)> onHandHovered;

  // The worker's drawing of a new result's chart (worker thread).
  std::shared_ptr<const PanePicture> drawPublished(const GraphPublished& shown) const;

  // A release or a drag at x (what the mouse does; tests).
  void releaseAt(double x);
  void dragAt(double x);

 protected:
  // The chart but the current hand's highlight and the grid, drawn once
  // per published result; those two and the background on every paint.
  void drawChart(Canvas& canvas) override;
  void drawUnderChart(Canvas& canvas) override;
  std::shared_ptr<const void> chartIdentity() const override { return identity_; }
  std::shared_ptr<const ChartPicture> chartPicture() const override;
  void chartTaken(const ChartPicture& picture) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  WickGraph& pane_;
  std::array<std::string, kGraphSeats> seatNames_;
  mutable std::mutex names_mutex_;
  ShownNames names_;
  std::shared_ptr<const void> identity_;
  GraphDrawn drawn_;
};

class GraphPaneWidget : public QWidget,
                        private GraphPaneListener,
                        private GraphControlTarget {
  Q_OBJECT
 public:
  struct Models {
    PlayerSlots& players;
    PaneControls& controls;
    GraphControls& graph;
  };
  // The chart's smallest size: it takes the room the pane is given.
  static constexpr int kChartWidth = 860;
  static constexpr int kChartHeight = 420;

  // `source` is read on the pane's worker thread and must outlive the
  // widget. The worker starts at once; the pane computes when it is in
  // front.
  GraphPaneWidget(GraphSource& source, MainThread& mainThread, Models models,
                  QWidget* parent = nullptr, int chartWidth = kChartWidth,
                  int chartHeight = kChartHeight);
  ~GraphPaneWidget() override;

  // The core, for the main window's other calls (setMaxHand,
  // setForceRecalculation, setCurrencyType).
  WickGraph& pane() { return *pane_; }
  // The graph pane's entry of the shared controls' router.
  void registerWith(PaneTargetRouter& router);

  // The tab shown or hidden; shown asks for a run.
  void setInFront(bool front);
  // A newly chosen session (after the slots were filled for it).
  void setSession(const WickGraph::SessionChoice& session, int seatCount);
  // The replayer shows hand h; `seatNames` are the names at its seats.
  void setCurHand(int h, const std::array<std::string, kGraphSeats>& seatNames);
  // Names hidden or shown again: the chart and its texts name the players
  // so (the seat names come with the next setCurHand).
  void setShownNames(ShownNames names);
  // After a player choice: the slots' players to the pane.
  void setPlayerIndices();
  void setTheme(int theme);
  int theme() const { return theme_; }
  void setViewMessageLine1(std::optional<std::string> line1, std::optional<std::string> line2);

  // The description of hand h in the hand list, when the list's selected
  // row is that hand ("" none): the info line names it after the hand
  // number.
  std::function<std::string(int hand)> selectedHandDescription;
  // The hand line of a drag over the chart: "hand <n>" and the hand's
  // description (setSessionHandInfoText:); without a description the info
  // line stays as it is.
  void setSessionHandInfoText(int hand, const std::optional<std::string>& description);
  // The info line shown now.
  std::string infoText() const;
  WickGraphChart* chart() const { return chart_; }
  // What the y axis shows now (its range, money and currency).
  const GraphYAxisState& yAxisState() const { return ystate_; }
  // The whole pane drawn into an image (renders and tests).
  QImage render();

 signals:
  // A click on the graph: make the hand the replayer's
  // (setHandFromSessionWindow:).
  void handChosen(int hand);
  // A drag over the graph: the hand under the pointer (setSessionHandInfoText:).
  void handHovered(int hand);

 private:
  // GraphPaneListener (main thread).
  void redisplay() override;
  void startSessionProgressAnimation() override;
  void stopSessionProgressAnimation() override;
  void setGraphInfoText(const std::string& text) override;
  void enableGraphButtonsDependingOnSeatCount(int seats) override;
  void eraseXAxis() override;
  void eraseYAxis() override;
  // GraphControlTarget.
  void setGraphType(int type) override { pane_->setGraphType(type); }
  void setAllHands(bool all) override { pane_->setAllHands(all); }
  void setWinStreet(int street) override { pane_->setWinStreet(street); }
  void setWonOrLost(int filter) override { pane_->setWonOrLost(filter); }
  void setDrawInflections(int mode) override { pane_->setDrawInflections(mode); }
  void setDrawBlinds(bool on) override { pane_->setDrawBlinds(on); }
  void setShowResults(bool on) override { pane_->setShowResults(on); }
  void setDrawPlayerCount(bool on) override { pane_->setDrawPlayerCount(on); }
  void recalculate() override { pane_->recalculate(); }

  void buildControls(QWidget* box);
  void refreshSlots();
  void refreshControls();
  void chartDrawn(const GraphDrawn& drawn);
  void showInfo(const std::string& text);
  // The current hand moved: the highlight and the info line follow.
  void showCurrentHand();
  void updateInfoLine();

  Models models_;
  std::unique_ptr<WickGraph> pane_;
  int theme_ = 0;
  std::vector<std::pair<Observers*, int>> observing_;
  std::string info_;
  GraphXAxisState xstate_;
  GraphYAxisState ystate_;

  QToolButton* stacksButton_ = nullptr;
  QToolButton* potsButton_ = nullptr;
  SegmentedControl* hands_ = nullptr;
  SegmentedControl* labels_ = nullptr;
  SegmentedControl* wonLost_ = nullptr;
  SegmentedControl* street_ = nullptr;
  QCheckBox* blinds_ = nullptr;
  QCheckBox* results_ = nullptr;
  QCheckBox* playerCount_ = nullptr;
  PaneFilterRow* filters_ = nullptr;
  std::unique_ptr<PlayerSlotRow> slotRow_;
  ProgressSpinner* spinner_ = nullptr;
  WickGraphChart* chart_ = nullptr;
  CanvasView* xaxis_ = nullptr;
  CanvasView* xcaption_ = nullptr;  // "hands", under the y axis
  CanvasView* yaxis_ = nullptr;
  CanvasView* infoView_ = nullptr;
};

}  // namespace tarnwick::panes
