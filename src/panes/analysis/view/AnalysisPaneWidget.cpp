/*
 * Builds the analysis pane from Qt widgets and ties it to a WickAnalysis that computes the bars. A
 * choice in a control goes to a model or to the pane's settings, which may start a run; the run
 * reports back through the listener methods on the main thread, and these move the progress bar,
 * the spinner and the info line or ask for a repaint. The chart, the axes and clicks take their
 * data from the latest published result, which may be null before the first run has published. The
 * constructor sets the listener, the hooks and the starting settings before it starts the worker,
 * and the destructor undoes the ties before the widgets go.
 */
#include "panes/analysis/view/AnalysisPaneWidget.h"

#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>
#include <cmath>

#include "panes/analysis/AnalysisChart.h"
#include "panes/statistics/StatisticsChart.h"
#include "panes/statistics/view/StatisticsViews.h"
#include "panes/view/PaneChartWidget.h"
#include "panes/view/PaneFilterRow.h"
#include "panes/view/FlowRow.h"
#include "panes/view/PanePopup.h"
#include "panes/view/ProgressSpinner.h"
#include "panes/view/QtCanvas.h"
#include "panes/view/SegmentedControl.h"

namespace tarnwick::panes {

// The chart: bars of the published result, clicks.
class AnalysisChartView : public PaneChartWidget {
 public:
  AnalysisChartView(const WickAnalysis& pane, int width, int height, QWidget* parent)
      : PaneChartWidget(width, height, parent), pane_(pane) {
    setCursor(Qt::PointingHandCursor);
  }
  // May stay empty; a press is then dropped.
  std::function<void(double, double)> onPressed;

 protected:
  void drawChart(Canvas& canvas) override {
    // The local pointer keeps this result alive for the whole drawing, even if the worker
    // publishes a newer one meanwhile.
    const AnalysisPublishedPtr shown = pane_.published();
    graphAnalysis(canvas, shown.get(), theme());
  }
  // The chart is identified by the result it draws. Handing it over as a shared pointer keeps the
  // address from being reused for another result while someone still holds it.
  std::shared_ptr<const void> chartIdentity() const override { return pane_.published(); }
  void chartPressed(double x, double y) override {
    if (onPressed) onPressed(x, y);
  }

 private:
  const WickAnalysis& pane_;
};

AnalysisPaneWidget::AnalysisPaneWidget(AnalysisSource& source, MainThread& mainThread,
                                       Models models, QWidget* parent, int chartWidth,
                                       int chartHeight)
    : QWidget(parent), models_(models), pane_(std::make_unique<WickAnalysis>(source, mainThread)) {
  pane_->setListener(this);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(10, 8, 10, 8);
  column->setSpacing(6);
  auto* box = new QWidget(this);
  buildControls(box);
  column->addWidget(box);

  auto* grid = new QGridLayout;
  grid->setContentsMargins(0, 4, 0, 0);
  grid->setHorizontalSpacing(4);
  grid->setVerticalSpacing(0);
  chart_ = new AnalysisChartView(*pane_, chartWidth, chartHeight, this);
  chart_->onPressed = [this](double x, double y) { clickChart(x, y); };
  // Each axis fetches the published result when it paints, not when it is built; redisplay()
  // updates both axes along with the chart, so the scales follow the bars.
  yaxis_ = new CanvasView(
      60, chartHeight,
      [this](Canvas& c) {
        const auto shown = pane_->published();
        drawAnalysisYAxis(c, shown.get(), theme_);
      },
      this);
  xaxis_ = new CanvasView(
      chartWidth, 36,
      [this](Canvas& c) {
        const auto shown = pane_->published();
        drawAnalysisXAxis(c, shown.get(), theme_);
      },
      this);
  // Paints info_ as it is at that moment, so showInfo() has only to change the text and ask for an
  // update.
  infoView_ = new CanvasView(
      chartWidth, 24, [this](Canvas& c) { drawStatisticsInfoText(c, info_, theme_); }, this);
  // The chart takes the room the pane has; the axes and the info line
  // follow it.
  yaxis_->grow(Qt::Vertical);
  xaxis_->grow(Qt::Horizontal);
  infoView_->grow(Qt::Horizontal);
  grid->addWidget(yaxis_, 0, 0);
  grid->addWidget(chart_, 0, 1);
  grid->addWidget(xaxis_, 1, 1);
  grid->addWidget(infoView_, 2, 1);
  // Only the chart's cell stretches; the axes and the info line keep their narrow side.
  grid->setColumnStretch(1, 1);
  grid->setRowStretch(0, 1);
  column->addLayout(grid, 1);

  controls_.setGraph = [this](int type) { pane_->setGraph(type); };
  controls_.setStreet = [this](int street) { pane_->setStreet(street); };
  // Captures this and sits in a model that is not owned here, so the destructor has to clear it.
  models_.players.onAnalysisPlayerChoice = [this](int index) {
    pane_->setPlayerChoice(index, models_.players.analysisPlayerName(), hero_);
    pane_->recalculate();
  };
  // Each entry keeps the observer list with the id it gave, which is what the destructor needs to
  // take the observer out again.
  observing_.emplace_back(&models_.players.changed,
                          models_.players.changed.add([this] { refreshPlayers(); }));
  observing_.emplace_back(&models_.controls.changed,
                          models_.controls.changed.add([this] { refreshControls(); }));

  // The pane starts from what the controls show.
  const PositionChoice& pos = models_.controls.positions(ControlPane::Analysis);
  // An exact position wins over a range, and 40 stands in when neither is set: position 0 with
  // range 20 gives 20, both 0 give 40.
  pane_->setPosition(pos.playerPosition > 0 ? pos.playerPosition
                                            : pos.playerRange > 0 ? pos.playerRange : 40);
  pane_->setPlayersLeft(models_.controls.globalPlayersLeft());
  pane_->setStreet(controls_.analysisCurrentStreet());
  refreshPlayers();
  refreshControls();
  refreshAnalysisControls();
  // Last, so that the worker starts with the listener set and the settings above in place.
  pane_->start();
}

// The observers go first, so that no model change reaches a widget being taken down. The worker is
// then stopped before the listener is cleared; posts still waiting in the main thread's queue find
// null and are dropped. The models must still exist here.
AnalysisPaneWidget::~AnalysisPaneWidget() {
  for (auto& [observers, id] : observing_) observers->remove(id);
  models_.players.onAnalysisPlayerChoice = nullptr;
  pane_->terminate();
  pane_->setListener(nullptr);
}

void AnalysisPaneWidget::buildControls(QWidget* box) {
  auto* rows = new QVBoxLayout(box);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(6);
  auto label = [box](const char* text) {
    auto* l = new QLabel(QString::fromUtf8(text), box);
    l->setTextFormat(Qt::PlainText);
    l->setMinimumWidth(62);
    return l;
  };

  auto* typeRow = new FlowRow;
  typeRow->addControl(label("Analysis"));
  // The index of the clicked segment is passed on unchanged as the analysis type, so the order of
  // these titles must match the type numbers.
  typeControl_ = new SegmentedControl(
      {"Draws", "Plays", "Bluffs", "Bets", "Calls", "Hand types", "Hole cards"}, box);
  connect(typeControl_, &SegmentedControl::segmentClicked, this,
          [this](int s) { chooseAnalysisType(s); });
  typeRow->addControl(typeControl_);
  typeRow->addSpacing(10);
  // Here too the index is the value passed on: 0 for any street, 1 for preflop, up to 4 for the
  // river.
  streetControl_ = new SegmentedControl({"Any", "Preflop", "Flop", "Turn", "River"}, box);
  connect(streetControl_, &SegmentedControl::segmentClicked, this,
          [this](int s) { chooseStreetSegment(s); });
  typeRow->addControl(streetControl_);
  typeRow->addStretch();
  progressBar_ = new QProgressBar(box);
  // The same upper end as the cap in incrementAnalysisProgressBar().
  progressBar_->setRange(0, 99);
  progressBar_->setTextVisible(false);
  progressBar_->setFixedWidth(140);
  progressBar_->setVisible(false);
  typeRow->addControl(progressBar_);
  spinner_ = new ProgressSpinner(box);
  typeRow->addControl(spinner_, true);
  rows->addLayout(typeRow);

  filters_ = new PaneFilterRow(models_.controls, ControlPane::Analysis, QStringLiteral("Player"), box);
  playerPopup_ = new PanePopup(box);
  playerPopup_->setMinimumWidth(150);
  connect(playerPopup_, &PanePopup::itemChosen, this, [this](int index) { choosePlayer(index); });
  filters_->addLeading(playerPopup_, 10);
  // Signals joined to signals: the pane only passes the wish on, and whoever listens picks the new
  // interval.
  connect(filters_, &PaneFilterRow::previousIntervalRequested, this,
          &AnalysisPaneWidget::previousIntervalRequested);
  connect(filters_, &PaneFilterRow::nextIntervalRequested, this,
          &AnalysisPaneWidget::nextIntervalRequested);
  rows->addWidget(filters_);
}

// The three setters ask for a run themselves when their value changes; recalculate is the request
// that needs no change.
void AnalysisPaneWidget::registerWith(PaneTargetRouter& router) {
  PaneTargetRouter::Pane& p = router.pane(ControlPane::Analysis);
  p.setPosition = [this](int code) { pane_->setPosition(code); };
  p.setPlayersLeft = [this](int c) { pane_->setPlayersLeft(c); };
  p.setGameType = [this](int g, int m) { pane_->setGameType(g, m); };
  p.recalculate = [this] { pane_->recalculate(); };
  router.redrawAnalysisYAxisFn = [this] { yaxis_->update(); };
}

// The flag is set first, so the request that follows finds the pane in front. Going behind asks
// for nothing.
void AnalysisPaneWidget::setInFront(bool front) {
  pane_->setInFront(front);
  if (front) pane_->recalculate();
}

// The copy in hero_ goes along with later player choices. No run is asked for here.
void AnalysisPaneWidget::setHeroName(const std::string& hero) {
  hero_ = hero;
  pane_->setHeroName(hero);
}

// theme_ must change before the updates, because the axes and the info line read it when they
// paint.
void AnalysisPaneWidget::setTheme(int theme) {
  if (theme == theme_) return;
  theme_ = theme;
  chart_->setTheme(theme);
  xaxis_->update();
  yaxis_->update();
  infoView_->update();
}

void AnalysisPaneWidget::setViewMessageLine1(std::optional<std::string> line1,
                                             std::optional<std::string> line2) {
  chart_->setViewMessageLine1(std::move(line1), std::move(line2));
}

void AnalysisPaneWidget::setPrevNextEnabled(bool previous, bool next) {
  filters_->setPrevNextEnabled(previous, next);
}

// The choice goes through controls_, and the segments are then set from what controls_ holds, so
// the two cannot drift apart.
void AnalysisPaneWidget::chooseAnalysisType(int type) {
  controls_.setanalysisgraph(type);
  refreshAnalysisControls();
  chart_->update();
}

void AnalysisPaneWidget::chooseStreetSegment(int segment) {
  controls_.setanalysisstreet(segment);
  refreshAnalysisControls();
  // Repainted at once, without waiting for the run; the chart follows with redisplay().
  yaxis_->update();
  infoView_->update();
}

// In Qt isVisible() also needs the ancestors to be shown, so this is false in a hidden window even
// when the bar has been switched on.
bool AnalysisPaneWidget::progressShown() const { return progressBar_->isVisible(); }

void AnalysisPaneWidget::choosePlayer(int index) {
  // analysispopupmenuselection: the pop-up's player to the pane, then a run.
  models_.players.setAnalysisPlayer(index);
  // The model has to take the index first, since analysisPlayerName() is read from it here.
  pane_->setPlayerChoice(index, models_.players.analysisPlayerName(), hero_);
  pane_->recalculate();
}

// The one place that writes info_, so the stored text and the painted line stay the same; an equal
// text costs no repaint.
void AnalysisPaneWidget::showInfo(const std::string& text) {
  if (text == info_) return;
  info_ = text;
  infoView_->update();
}

// ---------------------------------------------------------------------------
// Mirroring the models

void AnalysisPaneWidget::refreshPlayers() {
  const auto& menu = models_.players.analysisMenu();
  // An empty menu shows the prompt as its single, disabled item, so there is nothing to choose.
  if (menu.empty())
    playerPopup_->setItems({PlayerSlots::kPrompt}, {false}, 0);
  else
    playerPopup_->setItems(models_.players.shownTitles(menu), std::vector<bool>(menu.size(), true),
                           models_.players.analysisSelected());
}

void AnalysisPaneWidget::refreshControls() { filters_->refresh(); }

void AnalysisPaneWidget::refreshAnalysisControls() {
  typeControl_->setState(controls_.typeControl());
  streetControl_->setState(controls_.streetControl());
}

// ---------------------------------------------------------------------------
// From the worker (posted to the main thread)

void AnalysisPaneWidget::redisplay() {
  // Posts run later than the publication they report, so this may already be a newer result than
  // the one that caused the call.
  const AnalysisPublishedPtr shown = pane_->published();
  chart_->update();
  xaxis_->update();
  yaxis_->update();
  // A run in progress keeps its "%d of %d sessions" line.
  if (shown && (shown->result.complete || !progressBar_->isVisible()))
    showInfo(analysisInfoText(withShownNames(*shown, models_.players.shownNames())));
}

void AnalysisPaneWidget::clearInfoText() {
  showInfo("");
  update();
}

void AnalysisPaneWidget::setAnalysisInfoText(const std::string& text) {
  const AnalysisPublishedPtr shown = pane_->published();
  // The empty line at the end of a long run gives way to the chart's own.
  if (text.empty() && shown) {
    // A long run posts its empty text just before the final publication, so this may still
    // describe the bars so far; the redisplay() that follows puts the final line in place.
    showInfo(analysisInfoText(withShownNames(*shown, models_.players.shownNames())));
    return;
  }
  showInfo(text);
}

void AnalysisPaneWidget::startAnalysisProgressIndicatorAnimation() { spinner_->start(); }
void AnalysisPaneWidget::stopAnalysisProgressIndicatorAnimation() { spinner_->stop(); }

void AnalysisPaneWidget::resetAnalysisProgressBar(double increment) {
  // The step and the sum are kept as fractions, because with 200 sessions a step is 0.495 and
  // whole numbers would lose it.
  increment_ = increment;
  progress_ = 0;
  progressBar_->setValue(0);
  progressBar_->setVisible(true);
}

void AnalysisPaneWidget::incrementAnalysisProgressBar() {
  // With 40 sessions the steps of 2.5 add up to 100 at the last one, which the cap holds at 99.
  // Rounding is for display only: after one step the bar shows 3, after two 5.
  progress_ = std::min(99.0, progress_ + increment_);
  progressBar_->setValue(static_cast<int>(std::lround(progress_)));
}

void AnalysisPaneWidget::hideAnalysisProgressBar() {
  progress_ = 0;
  progressBar_->setValue(0);
  progressBar_->setVisible(false);
}

// The count is kept here because the later increments carry no number, while the signal always
// gives the new total.
void AnalysisPaneWidget::setSessionIntervalCount(int count) {
  intervalCount_ = count;
  emit sessionIntervalCountChanged(count);
}

void AnalysisPaneWidget::incrementSessionIntervalCount() {
  emit sessionIntervalCountChanged(++intervalCount_);
}

void AnalysisPaneWidget::setNoSessionsFoundMode() { models_.controls.setNoSessionsFoundMode(); }
void AnalysisPaneWidget::enablePlayerCountButtons() { models_.controls.enablePlayerCountButtons(); }
void AnalysisPaneWidget::enableAllPlayerCountButtons() {
  models_.controls.enableAllPlayerCountButtons();
}

// ---------------------------------------------------------------------------
// Clicks

void AnalysisPaneWidget::clickChart(double x, double y) {
  const AnalysisPublishedPtr shown = pane_->published();
  if (!shown) return;
  // The texts name the player as the pop-ups do; the hands are his.
  const AnalysisClick click = analysisClick(withShownNames(*shown, models_.players.shownNames()),
                                            chart_->width(), chart_->height(), x, y);
  // The info line changes with every click that has a result behind it, the hand list only when
  // the click asks for one.
  showInfo(click.infoText);
  if (click.listHands) emit handListRequested(click.hands, QString::fromStdString(click.label));
}

// grab() paints the widget with its children into a pixmap, so the image holds the controls and
// axes too; renderChart() leaves them out.
QImage AnalysisPaneWidget::render() { return grab().toImage(); }
QImage AnalysisPaneWidget::renderChart() { return chart_->grab().toImage(); }

}  // namespace tarnwick::panes
