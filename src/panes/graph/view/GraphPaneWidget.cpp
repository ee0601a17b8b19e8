/*
 * Puts the hand graph on screen: a chart widget that turns clicks and drags into hand numbers, and
 * around it a pane with controls, axes and an info line. Control clicks go to the shared models,
 * whose change notices come back to refresh the buttons. The worker's posts arrive through the
 * listener methods, and a new result marks the chart for a fresh drawing. Each drawing reports its
 * scale through onDrawn, and the axes are painted from that report, so they follow the chart last
 * shown. Listener, observers and picture drawer are in place before the worker starts, and the
 * destructor stops the worker while the chart still exists.
 */
#include "panes/graph/view/GraphPaneWidget.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include "panes/ChartBackground.h"
#include "panes/statistics/StatisticsChart.h"
#include "panes/statistics/view/StatisticsViews.h"
#include "panes/view/PaneFilterRow.h"
#include "panes/view/FlowRow.h"
#include "panes/view/PanePopup.h"
#include "panes/view/PlayerSlotRow.h"
#include "panes/view/ProgressSpinner.h"
#include "panes/view/QtCanvas.h"
#include "panes/view/SegmentedControl.h"

namespace tarnwick::panes {

namespace {

// The y axis's width unless its labels need more.
constexpr int kYAxisWidth = 60;

// A fresh token: the chart is drawn again at the next paint.
std::shared_ptr<const void> newIdentity() { return std::make_shared<const int>(0); }

// The type is tested first, so a stacks graph is Full even with wonorlost 2. For pots, 1 gives
// Full, 2 gives Flipped and other values give Split.
BackgroundKind backgroundOf(const GraphSettings& s) {
  if (s.graphtype == kStacksGraph || s.wonorlost == 1) return BackgroundKind::Full;
  return s.wonorlost == 2 ? BackgroundKind::Flipped : BackgroundKind::Split;
}

}  // namespace

// ---------------------------------------------------------------------------
// The chart

WickGraphChart::WickGraphChart(WickGraph& pane, int width, int height, QWidget* parent)
    : PaneChartWidget(width, height, parent), pane_(pane), identity_(newIdentity()) {
  setCursor(Qt::PointingHandCursor);
}

// Takes no lock, unlike setShownNames, because drawPublished leaves the seat names out of its
// view. It asks for no repaint either; setCurHand gets one afterwards through showCurrentHand.
void WickGraphChart::setSeatNames(const std::array<std::string, kGraphSeats>& names) {
  seatNames_ = names;
}

void WickGraphChart::setShownNames(ShownNames names) {
  // drawPublished copies these names on the worker thread, so writes here and reads there share
  // the mutex.
  std::lock_guard lock(names_mutex_);
  names_ = std::move(names);
}

// A bare update() repaints with the identity unchanged; the new token is what marks the chart
// itself as out of date.
void WickGraphChart::redraw() {
  identity_ = newIdentity();
  update();
}

// Main thread only, since it reads the current hand and the seat names without a lock. The shown
// names are copied under the mutex, so the returned view stays valid after it is released.
GraphView WickGraphChart::view() const {
  GraphView view;
  view.curhand = pane_.curhand();
  view.theme = theme();
  view.seatNames = seatNames_;
  std::lock_guard lock(names_mutex_);
  view.names = names_;
  return view;
}

void WickGraphChart::drawUnderChart(Canvas& canvas) {
  // The result is fetched once and held, so background and graph come from the same run even if
  // the worker publishes another meanwhile. Before the first result the background is Full and no
  // graph is drawn.
  const GraphPublishedPtr shown = pane_.published();
  drawChartBackground(canvas, shown ? backgroundOf(shown->settings) : BackgroundKind::Full, theme());
  if (shown) drawGraph(canvas, *shown, view(), GraphLayer::Under);
}

void WickGraphChart::drawChart(Canvas& canvas) {
  const GraphPublishedPtr shown = pane_.published();
  // With no result yet, drawn_ and the axis flags stay as they are and onDrawn is not called.
  if (!shown) return;
  drawn_ = drawGraph(canvas, *shown, view(), GraphLayer::Over);
  pane_.clearAxisUpdates();
  if (onDrawn) onDrawn(drawn_);
}

// Runs on the worker thread, so it builds its own view instead of calling view(): only the theme
// and the locked copy of the names are filled in. Current hand and seat names keep their defaults,
// and only the Over layer is drawn; the Under layer is left to drawUnderChart.
std::shared_ptr<const PanePicture> WickGraphChart::drawPublished(const GraphPublished& shown) const {
  auto picture = std::make_shared<GraphPicture>();
  drawPicture(*picture, [&](Canvas& canvas) {
    GraphView view;
    view.theme = picture->theme;
    {
      std::lock_guard lock(names_mutex_);
      view.names = names_;
    }
    // The scale is kept with the picture so that chartTaken can report it without drawing again.
    picture->drawn = drawGraph(canvas, shown, view, GraphLayer::Over);
  });
  return picture;
}

std::shared_ptr<const ChartPicture> WickGraphChart::chartPicture() const {
  const GraphPublishedPtr shown = pane_.published();
  // Null before the first result, and also when the published picture is missing or of another
  // type. The cast shares ownership, so the picture outlives its replacement by a later result.
  return shown ? std::dynamic_pointer_cast<const GraphPicture>(shown->picture) : nullptr;
}

// The counterpart of drawChart for a ready picture: it must leave the same state behind, or the
// axes would keep the previous scale. The static_cast relies on chartPicture handing out
// GraphPicture objects only.
void WickGraphChart::chartTaken(const ChartPicture& picture) {
  drawn_ = static_cast<const GraphPicture&>(picture).drawn;
  pane_.clearAxisUpdates();
  if (onDrawn) onDrawn(drawn_);
}

// Uses the chart's present width, which changes as the pane is resized. When mouseUp answers
// nullopt there is neither a repaint nor a callback.
void WickGraphChart::releaseAt(double x) {
  if (auto h = pane_.mouseUp(x, width())) {
    update();
    if (onHandClicked) onHandClicked(*h);
  }
}

// Only reports the hand under the pointer; the current hand stays as it is until the button is
// released.
void WickGraphChart::dragAt(double x) {
  if (auto h = pane_.mouseDragged(x, width()))
    if (onHandHovered) onHandHovered(*h);
}

void WickGraphChart::mouseReleaseEvent(QMouseEvent* event) { releaseAt(event->position().x()); }

void WickGraphChart::mouseMoveEvent(QMouseEvent* event) {
  // For a move event Qt reports the held buttons in buttons(), while button() is NoButton, so this
  // is the test that recognises a drag.
  if (event->buttons() & Qt::LeftButton) dragAt(event->position().x());
}

// ---------------------------------------------------------------------------
// The pane

GraphPaneWidget::GraphPaneWidget(GraphSource& source, MainThread& mainThread, Models models,
                                 QWidget* parent, int chartWidth, int chartHeight)
    : QWidget(parent), models_(models),
      pane_(std::make_unique<WickGraph>(source, mainThread)) {
  // Set before start(), so the worker's first posts already find a listener.
  pane_->setListener(this);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(10, 8, 10, 8);
  column->setSpacing(6);
  auto* controls = new QWidget(this);
  buildControls(controls);
  column->addWidget(controls);

  auto* grid = new QGridLayout;
  grid->setContentsMargins(0, 4, 0, 0);
  grid->setHorizontalSpacing(4);
  grid->setVerticalSpacing(0);
  chart_ = new WickGraphChart(*pane_, chartWidth, chartHeight, this);
  chart_->onDrawn = [this](const GraphDrawn& d) { chartDrawn(d); };
  chart_->onHandClicked = [this](int h) {
    // The info line is brought up to date before the signal, so receivers of handChosen see the
    // pane already on the new hand.
    showCurrentHand();
    emit handChosen(h);
  };
  chart_->onHandHovered = [this](int h) { emit handHovered(h); };
  // The drawing lambdas of these views read the state, text and theme members at paint time, so
  // after changing one of those an update() on the view is enough.
  yaxis_ = new CanvasView(
      kYAxisWidth, chartHeight, [this](Canvas& c) { drawGraphYAxis(c, ystate_, theme_); }, this);
  xaxis_ = new CanvasView(
      chartWidth, 26, [this](Canvas& c) { drawGraphXAxis(c, xstate_, theme_); }, this);
  xcaption_ = new CanvasView(
      kYAxisWidth, 26, [this](Canvas& c) { drawGraphXAxisCaption(c, xstate_, theme_); }, this);
  xcaption_->grow(Qt::Horizontal);
  infoView_ = new CanvasView(
      chartWidth, 24, [this](Canvas& c) { drawStatisticsInfoText(c, info_, theme_); }, this);
  // The chart takes the room the pane has; the axes and the info line
  // follow it.
  yaxis_->grow(Qt::Vertical);
  xaxis_->grow(Qt::Horizontal);
  infoView_->grow(Qt::Horizontal);
  grid->addWidget(yaxis_, 0, 0);
  grid->addWidget(chart_, 0, 1);
  grid->addWidget(xcaption_, 1, 0);
  grid->addWidget(xaxis_, 1, 1);
  grid->addWidget(infoView_, 2, 1);
  grid->setColumnStretch(1, 1);
  grid->setRowStretch(0, 1);
  column->addLayout(grid, 1);

  // The observers capture this, so each registration is stored with its list for the destructor to
  // remove.
  observing_.emplace_back(&models_.players.changed,
                          models_.players.changed.add([this] { refreshSlots(); }));
  observing_.emplace_back(&models_.players.slotsChanged,
                          models_.players.slotsChanged.add([this] { setPlayerIndices(); }));
  observing_.emplace_back(&models_.players.recalculate,
                          models_.players.recalculate.add([this] { pane_->recalculate(); }));
  observing_.emplace_back(&models_.controls.changed,
                          models_.controls.changed.add([this] { refreshControls(); }));
  observing_.emplace_back(&models_.graph.changed,
                          models_.graph.changed.add([this] { refreshControls(); }));

  // The pane starts from what the controls show.
  const PositionChoice& pos = models_.controls.positions(ControlPane::Graph);
  // A positive playerPosition wins, then a positive playerRange, then kAnyPosition. For example,
  // position 0 with range 3 passes 3.
  pane_->setPosition(pos.playerPosition > 0 ? pos.playerPosition
                                            : pos.playerRange > 0 ? pos.playerRange : kAnyPosition);
  models_.graph.startUp(*this);
  setPlayerIndices();
  refreshSlots();
  refreshControls();
  // The chart is drawn with each result on the worker thread; the pane
  // stops its worker before the chart goes.
  pane_->setPictureDrawer([chart = chart_](const GraphPublished& shown) {
    return chart->drawPublished(shown);
  });
  // Started last, so the first run already has the position, the players and the drawer.
  pane_->start();
}

// The order matters. Observers go first so no model change reaches a pane being torn down. The
// worker is then stopped, because its drawer holds a plain pointer to the chart, which Qt deletes
// as a child after this body has run.
GraphPaneWidget::~GraphPaneWidget() {
  for (auto& [observers, id] : observing_) observers->remove(id);
  models_.graph.setTarget(nullptr);
  pane_->terminate();
  pane_->setListener(nullptr);
}

void GraphPaneWidget::buildControls(QWidget* box) {
  auto* rows = new QVBoxLayout(box);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(6);
  auto label = [box](const char* text) {
    auto* l = new QLabel(QString::fromUtf8(text), box);
    l->setTextFormat(Qt::PlainText);
    l->setMinimumWidth(62);
    return l;
  };

  auto* graphRow = new FlowRow;
  graphRow->addControl(label("Graph"));
  auto typeButton = [box](const char* text) {
    auto* b = new QToolButton(box);
    b->setText(QString::fromUtf8(text));
    b->setCheckable(true);
    b->setMinimumWidth(64);
    return b;
  };
  stacksButton_ = typeButton("Stacks");
  potsButton_ = typeButton("Pots");
  connect(stacksButton_, &QToolButton::clicked, this, [this] { models_.graph.setgraph(1); });
  connect(potsButton_, &QToolButton::clicked, this, [this] { models_.graph.setgraph(0); });
  graphRow->addControl(stacksButton_);
  graphRow->addControl(potsButton_, true);
  graphRow->addSpacing(10);
  // The segment number goes to the model unchanged, and refreshControls selects by the same
  // numbers: 0 for all hands, 1 for the 10-hand window. Reordering the captions would change what
  // a click means.
  hands_ = new SegmentedControl({"All hands", "10 hands"}, box);
  connect(hands_, &SegmentedControl::segmentClicked, this,
          [this](int s) { models_.graph.sethandsgraph(s); });
  graphRow->addControl(hands_);
  graphRow->addSpacing(10);
  labels_ = new SegmentedControl({"M-zone", "Big blinds", "No labels"}, box);
  connect(labels_, &SegmentedControl::segmentClicked, this,
          [this](int s) { models_.graph.setinflectionsgraph(s); });
  graphRow->addControl(labels_);
  graphRow->addSpacing(10);
  blinds_ = new QCheckBox(QStringLiteral("Blinds"), box);
  results_ = new QCheckBox(QStringLiteral("Results"), box);
  playerCount_ = new QCheckBox(QStringLiteral("Player count"), box);
  connect(blinds_, &QCheckBox::clicked, this, [this](bool on) { models_.graph.setblindsgraph(on); });
  connect(results_, &QCheckBox::clicked, this, [this](bool on) { models_.graph.setresults(on); });
  connect(playerCount_, &QCheckBox::clicked, this,
          [this](bool on) { models_.graph.setplayercountgraph(on); });
  graphRow->addControl(blinds_);
  graphRow->addControl(results_);
  graphRow->addControl(playerCount_);
  graphRow->addStretch();
  spinner_ = new ProgressSpinner(box);
  graphRow->addControl(spinner_, true);
  rows->addLayout(graphRow);

  auto* playerRow = new FlowRow;
  playerRow->addControl(label("Players"));
  slotRow_ = std::make_unique<PlayerSlotRow>(box, playerRow, models_.players, theme_);
  playerRow->addStretch();
  rows->addLayout(playerRow);

  filters_ = new PaneFilterRow(models_.controls, ControlPane::Graph, QStringLiteral("Show"), box);
  // Here too the index is passed on as it is, so the order of the captions is part of the contract
  // with the model.
  wonLost_ = new SegmentedControl({"All pots", "Won", "Lost"}, box);
  connect(wonLost_, &SegmentedControl::segmentClicked, this,
          [this](int s) { models_.graph.potswonorlost(s); });
  filters_->addTrailing(wonLost_, 12);
  street_ = new SegmentedControl({"Any", "Preflop", "Flop", "Turn", "River", "Showdown"}, box);
  connect(street_, &SegmentedControl::segmentClicked, this,
          [this](int s) { models_.graph.potswononstreet(s); });
  filters_->addTrailing(street_, 6);
  rows->addWidget(filters_);
}

void GraphPaneWidget::registerWith(PaneTargetRouter& router) {
  PaneTargetRouter::Pane& p = router.pane(ControlPane::Graph);
  p.setPosition = [this](int code) {
    // Storing the position does not start a run, so one is asked for right after.
    pane_->setPosition(code);
    pane_->recalculate();
  };
  p.recalculate = [this] { pane_->recalculate(); };
}

void GraphPaneWidget::setInFront(bool front) {
  pane_->setInFront(front);
  if (front) pane_->recalculate();
}

// The players and the reset controls are put in place first because setNewSessionHandCount ends by
// asking for a run, which should see them.
void GraphPaneWidget::setSession(const WickGraph::SessionChoice& session, int seatCount) {
  setPlayerIndices();
  models_.graph.showAllHands();
  models_.graph.setSession(session.sessionType == kCashSessionType, seatCount);
  pane_->setNewSessionHandCount(session);
  chart_->redraw();
}

// The names are stored first so the repaint shows them with the new hand. The result of setCurHand
// can be ignored, since showCurrentHand repaints in either case.
void GraphPaneWidget::setCurHand(int h, const std::array<std::string, kGraphSeats>& seatNames) {
  chart_->setSeatNames(seatNames);
  pane_->setCurHand(h);
  showCurrentHand();
}

// The names reach the worker through the chart, not through a setter of the settings, so the run
// is forced rather than left to a settings comparison.
void GraphPaneWidget::setShownNames(ShownNames names) {
  chart_->setShownNames(std::move(names));
  // The chart's names are drawn with each result.
  pane_->setForceRecalculation();
  pane_->recalculate();
  chart_->redraw();
  updateInfoLine();
}

// Uses update() rather than redraw(): a move to another hand keeps the chart's identity.
void GraphPaneWidget::showCurrentHand() {
  chart_->update();
  updateInfoLine();
}

// With a session the text is built in parts: hand 12 described as "won" gives "hand 12: won: " and
// then the graph's line, and an empty description drops the middle part. Without a session the
// graph's line stands alone, and before any result the old text stays.
void GraphPaneWidget::updateInfoLine() {
  const GraphPublishedPtr shown = pane_->published();
  if (!shown) return;
  const std::string line = graphInfoLine(*shown, chart_->view());
  if (!shown->result.hasSession) {
    showInfo(line);
    return;
  }
  const int hand = pane_->curhand();
  std::string text = "hand " + std::to_string(hand);
  const std::string desc = selectedHandDescription ? selectedHandDescription(hand) : std::string();
  if (!desc.empty()) text += ": " + desc;
  showInfo(text + ": " + line);
}

void GraphPaneWidget::setSessionHandInfoText(int hand,
                                             const std::optional<std::string>& description) {
  // No description leaves the line untouched, whereas an empty one still shows "hand 5: ".
  if (!description) return;
  showInfo("hand " + std::to_string(hand) + ": " + *description);
}

// Only copies the slots into the settings. Runs are requested separately, through the players'
// recalculate notice or by the caller.
void GraphPaneWidget::setPlayerIndices() {
  std::array<int, kGraphPlayers> indices{};
  for (int k = 0; k < kGraphPlayers; ++k)
    indices[static_cast<std::size_t>(k)] = models_.players.getPlayerIndex(k);
  pane_->setPlayerIndices(indices);
}

void GraphPaneWidget::setTheme(int theme) {
  if (theme == theme_) return;
  theme_ = theme;
  models_.players.setTheme(theme);
  // The chart is handed the theme, while the axes and the info line read theme_ when painted and
  // so only need an update.
  chart_->setTheme(theme);
  xaxis_->update();
  xcaption_->update();
  yaxis_->update();
  infoView_->update();
}

void GraphPaneWidget::setViewMessageLine1(std::optional<std::string> line1,
                                          std::optional<std::string> line2) {
  chart_->setViewMessageLine1(std::move(line1), std::move(line2));
}

std::string GraphPaneWidget::infoText() const { return info_; }

void GraphPaneWidget::showInfo(const std::string& text) {
  // Each drawing passes through here by way of updateInfoLine, so unchanged text must not cause
  // another repaint.
  if (text == info_) return;
  info_ = text;
  infoView_->update();
}

QImage GraphPaneWidget::render() { return grab().toImage(); }

// ---------------------------------------------------------------------------
// Mirroring the models

void GraphPaneWidget::refreshSlots() { slotRow_->refresh(); }

// Copies model state into the controls, never the other way. Setting a button's check state in
// code emits toggled but not clicked, and the handlers listen to clicked, so this cannot feed back
// into the model.
void GraphPaneWidget::refreshControls() {
  const GraphControls& g = models_.graph;
  const PaneControls& c = models_.controls;
  stacksButton_->setChecked(g.graphType() == kStacksGraph);
  // Any type other than stacks checks Pots, so exactly one of the two buttons is checked.
  potsButton_->setChecked(g.graphType() != kStacksGraph);
  Segments hands;
  hands.selected = g.allHands() ? 0 : 1;
  hands.enabled = {true, true};
  hands_->setState(hands);
  Segments labels;
  labels.selected = g.labelMode();
  // One flag for each of the three label segments; the count must follow the captions given in
  // buildControls.
  labels.enabled.assign(3, g.labelControlEnabled());
  labels_->setState(labels);
  blinds_->setChecked(g.drawBlinds());
  blinds_->setEnabled(g.blindsButtonEnabled());
  results_->setChecked(g.showResults());
  results_->setEnabled(g.resultsButtonEnabled());
  playerCount_->setChecked(g.drawPlayerCount());
  filters_->refresh();
  wonLost_->setState(c.graphWonLost());
  street_->setState(c.graphStreetWon());
}

// ---------------------------------------------------------------------------
// From the worker (posted to the main thread) and the chart

void GraphPaneWidget::redisplay() { chart_->redraw(); }
void GraphPaneWidget::startSessionProgressAnimation() { spinner_->start(); }
void GraphPaneWidget::stopSessionProgressAnimation() { spinner_->stop(); }
void GraphPaneWidget::setGraphInfoText(const std::string& text) { showInfo(text); }

void GraphPaneWidget::enableGraphButtonsDependingOnSeatCount(int seats) {
  models_.controls.enableGraphButtonsDependingOnSeatCount(seats);
}

void GraphPaneWidget::eraseXAxis() {
  // The flag holds until chartDrawn replaces the state, so repaints in between keep the axis
  // blank.
  xstate_.erase = true;
  xaxis_->update();
  xcaption_->update();
}

void GraphPaneWidget::eraseYAxis() {
  ystate_.erase = true;
  yaxis_->update();
}

// Reached from both drawChart and chartTaken. It turns the reported scale and the published
// settings into the axis state, which also ends any blanking.
void GraphPaneWidget::chartDrawn(const GraphDrawn& d) {
  const GraphPublishedPtr shown = pane_->published();
  if (!shown) return;
  const GraphSettings& s = shown->settings;
  updateInfoLine();
  // When nothing was drawn the last hand is passed as 0 instead of the result's value.
  xstate_ = {shown->result.firstShown, d.drawn ? shown->result.lastShown : 0, false};
  ystate_.minY = d.minY;
  ystate_.maxY = d.maxY;
  ystate_.yZero = d.yZero;
  ystate_.yPerUnit = d.yPerUnit;
  ystate_.cashgame = s.cashgame;
  ystate_.showdecimal = s.showdecimal;
  ystate_.realmoney = s.realmoney;
  ystate_.currency_type = s.currency_type;
  ystate_.erase = false;
  // The y axis as wide as its widest label; the chart gives up the room.
  {
    // Measuring text needs a painter, and a one-pixel image supplies one without touching the
    // screen.
    QImage scratch(1, 1, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&scratch);
    const int width = static_cast<int>(
        graphYAxisWidth(ystate_, chart_->height(), QtCanvas(painter, 1, 1), kYAxisWidth));
    // Changing the width lays out the grid again and resizes the chart, which can lead to another
    // drawing and back here. Acting only on a real change lets that settle. Equal minimum and
    // maximum fix the column: a width of 72 instead of 60 takes 12 pixels from the chart.
    if (width != yaxis_->minimumWidth()) {
      yaxis_->setMinimumWidth(width);
      yaxis_->setMaximumWidth(width);
    }
  }
  xaxis_->update();
  xcaption_->update();
  yaxis_->update();
  // Skipped for stacks and for an empty drawing, so the street buttons then keep their earlier
  // state.
  if (d.drawn && s.graphtype == kPotsGraph) models_.controls.enableSessionStreetButtons(d.highestStreet);
}

}  // namespace tarnwick::panes
