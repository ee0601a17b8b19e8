/*
 * Builds the pane's controls and chart area around one WickStatistics core and carries traffic
 * both ways. User actions go to the shared control models or to the core; results come back as
 * listener calls on the main thread, where redisplay() repaints the chart and x axis and rewrites
 * the info line. Changes in the models arrive through observers, which refresh the pop-ups, slots
 * and filter row or pass new players on. The core gets its first settings before its worker
 * starts, and at the end the connections are undone before the worker is stopped.
 */
#include "panes/statistics/view/StatisticsPaneWidget.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "panes/statistics/view/StatisticsViews.h"
#include "panes/view/PaneFilterRow.h"
#include "panes/view/FlowRow.h"
#include "panes/view/PanePopup.h"
#include "panes/view/PlayerSlotRow.h"
#include "panes/view/ProgressSpinner.h"
#include "panes/view/QtCanvas.h"
#include "settings/ThemeColours.h"

namespace tarnwick::panes {

// The order matters: the listener first, then the widgets its calls touch, then the model
// connections, then the first settings, and the worker last. A run therefore never reports to a
// spinner, chart or filter row that has not been made.
StatisticsPaneWidget::StatisticsPaneWidget(StatisticsSource& source, MainThread& mainThread,
                                           Models models, StatisticsHandSource* hands,
                                           QWidget* parent, int chartWidth, int chartHeight)
    : QWidget(parent), models_(models), hands_(hands),
      pane_(std::make_unique<WickStatistics>(source, mainThread, chartWidth, chartHeight)) {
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
  // The chart gets a function instead of an object, so each drawing asks for the newest published
  // result. A size change travels the other way, through onResized, and takes effect with the next
  // run; until then the chart lays the old result out again for itself.
  chart_ = new WickStatisticsChart([this] { return pane_->published(); }, chartWidth, chartHeight,
                                   this);
  chart_->onPressed = [this](double x, double y) { clickChart(x, y); };
  // The runs lay their groups out for the chart's size.
  chart_->onResized = [this](int w, int h) { pane_->setPixelSize(w, h); };
  title_ = new WickStatisticsTitleText(theme_, chartWidth, this);
  yaxis_ = new WickStatisticsYAxis(theme_, chartHeight, this);
  // The x axis keeps references to the core and to theme_, the other small views one to theme_.
  // They read them at each drawing, so these members must be alive whenever a view paints.
  xaxis_ = new WickStatisticsXAxis(*pane_, theme_, chartWidth, this);
  info_ = new WickStatisticsInfoText(theme_, chartWidth, this);
  // The chart takes the room the pane has; the axes and lines follow it.
  yaxis_->grow(Qt::Vertical);
  // The title, x axis and info line widen with the chart but keep their heights, as the y axis
  // gets taller but keeps its width. Together with the stretch on column 1 and row 1 this gives
  // all spare room to the chart cell.
  for (CanvasView* v : {static_cast<CanvasView*>(title_), static_cast<CanvasView*>(xaxis_),
                        static_cast<CanvasView*>(info_)})
    v->grow(Qt::Horizontal);
  grid->addWidget(title_, 0, 1);
  grid->addWidget(yaxis_, 1, 0);
  grid->addWidget(chart_, 1, 1);
  grid->addWidget(xaxis_, 2, 1);
  grid->addWidget(info_, 3, 1);
  grid->setColumnStretch(1, 1);
  grid->setRowStretch(1, 1);
  column->addLayout(grid, 1);

  // The control models: the chooser hands its statistics to this pane; the
  // slots and shared controls are watched.
  models_.chooser.onSetStatistics = [this](const std::array<int, kStatisticSlots>& ids) {
    pane_->setStatisticsIndex(ids);
  };
  models_.chooser.onRecalculate = [this] { pane_->recalculate(); };
  // Each registration is stored as the observer list and the id it returned, because the
  // destructor needs both to remove it. The models are shared and not owned here, so a
  // registration left behind would call into a destroyed widget.
  observing_.emplace_back(&models_.chooser.changed, models_.chooser.changed.add([this] { refreshChooser(); }));
  observing_.emplace_back(&models_.players.changed, models_.players.changed.add([this] { refreshSlots(); }));
  observing_.emplace_back(&models_.players.slotsChanged,
                          models_.players.slotsChanged.add([this] { setPlayerIndices(); }));
  observing_.emplace_back(&models_.players.recalculate,
                          models_.players.recalculate.add([this] { pane_->recalculate(); }));
  observing_.emplace_back(&models_.controls.changed,
                          models_.controls.changed.add([this] { refreshControls(); }));

  // The pane starts from what the controls show.
  const PositionChoice& pos = models_.controls.positions(ControlPane::Statistics);
  // A position above 0 wins, then a range above 0, then 40. With playerPosition 0 and playerRange
  // 20 the pane gets 20; with both 0 it gets 40.
  pane_->setPosition(pos.playerPosition > 0 ? pos.playerPosition
                                            : pos.playerRange > 0 ? pos.playerRange : 40);
  pane_->setPlayersLeft(models_.controls.globalPlayersLeft());
  // This must come after onSetStatistics is installed, since that callback is the way the chosen
  // statistics reach the core.
  models_.chooser.setStatistics();
  setPlayerIndices();
  refreshChooser();
  refreshSlots();
  refreshControls();
  // Started last, so that the first run finds the position, table size and players already set.
  pane_->start();
}

// First the models are cut off, so that no callback reaches this widget any more. Then terminate()
// joins the worker, and only after that is the listener taken away, while the core still exists.
StatisticsPaneWidget::~StatisticsPaneWidget() {
  for (auto& [observers, id] : observing_) observers->remove(id);
  models_.chooser.onSetStatistics = nullptr;
  models_.chooser.onRecalculate = nullptr;
  pane_->terminate();
  pane_->setListener(nullptr);
}

void StatisticsPaneWidget::buildControls(QWidget* box) {
  auto* rows = new QVBoxLayout(box);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(6);

  auto label = [box](const char* text) {
    auto* l = new QLabel(QString::fromUtf8(text), box);
    l->setTextFormat(Qt::PlainText);
    l->setMinimumWidth(62);
    return l;
  };

  auto* statRow = new FlowRow;
  statRow->addControl(label("Statistics"));
  // Each lambda copies k, so every pop-up keeps its own slot number. The chooser prepares the menu
  // just before it opens and resets it once it is hidden, whether or not an item was chosen.
  for (int k = 0; k < kStatisticSlots; ++k) {
    auto* popup = new PanePopup(box);
    popup->setMinimumWidth(96);
    connect(popup, &PanePopup::aboutToShowPopup, this,
            [this, k] { models_.chooser.prepareStatisticsPopUpButtonMenu(k); });
    connect(popup, &PanePopup::popupHidden, this,
            [this, k] { models_.chooser.resetStatisticsPopUpButtonMenu(k); });
    connect(popup, &PanePopup::itemChosen, this,
            [this, k](int id) { models_.chooser.statisticspopupmenuselection(k, id); });
    statPopups_[static_cast<std::size_t>(k)] = popup;
    statRow->addControl(popup);
  }
  statRow->addStretch();
  spinner_ = new ProgressSpinner(box);
  // Joined to the last pop-up, so the spinner never wraps onto a line alone. The stretch added
  // before it takes the spare width and pushes it to the right end.
  statRow->addControl(spinner_, true);
  rows->addLayout(statRow);

  auto* playerRow = new FlowRow;
  playerRow->addControl(label("Players"));
  slotRow_ = std::make_unique<PlayerSlotRow>(box, playerRow, models_.players, theme_);
  playerRow->addStretch();
  rows->addLayout(playerRow);

  filters_ = new PaneFilterRow(models_.controls, ControlPane::Statistics, QStringLiteral("Show"), box);
  connect(filters_, &PaneFilterRow::previousIntervalRequested, this,
          &StatisticsPaneWidget::previousIntervalRequested);
  connect(filters_, &PaneFilterRow::nextIntervalRequested, this,
          &StatisticsPaneWidget::nextIntervalRequested);
  rows->addWidget(filters_);
}

// Lets the shared controls reach this pane through the router's entry for it. The three setters
// ask for a run themselves when the value changed; recalculate asks for one directly.
void StatisticsPaneWidget::registerWith(PaneTargetRouter& router) {
  PaneTargetRouter::Pane& p = router.pane(ControlPane::Statistics);
  p.setPosition = [this](int code) { pane_->setPosition(code); };
  p.setPlayersLeft = [this](int c) { pane_->setPlayersLeft(c); };
  p.setGameType = [this](int g, int m) { pane_->setGameType(g, m); };
  p.recalculate = [this] { pane_->recalculate(); };
}

// The front flag is set before the run is asked for, because the pane computes when it is in
// front. Hiding the tab asks for nothing.
void StatisticsPaneWidget::setInFront(bool front) {
  pane_->setInFront(front);
  if (front) pane_->recalculate();
}

// Indices and names are handed over in one call, so the core gets them as a matching pair. It runs
// at construction and whenever the model reports changed slots.
void StatisticsPaneWidget::setPlayerIndices() {
  pane_->setPlayerIndices(models_.players.indices(), models_.players.names());
}

void StatisticsPaneWidget::setTheme(int theme) {
  if (theme == theme_) return;
  // Must be set before the updates below: the axes, info line and title read theme_ by reference
  // when they paint, so a repaint is all they need. The chart and the player model are told the
  // number instead.
  theme_ = theme;
  models_.players.setTheme(theme);
  chart_->setTheme(theme);
  xaxis_->update();
  yaxis_->update();
  info_->update();
  title_->update();
}

void StatisticsPaneWidget::setViewMessageLine1(std::optional<std::string> line1,
                                               std::optional<std::string> line2) {
  chart_->setViewMessageLine1(std::move(line1), std::move(line2));
}

void StatisticsPaneWidget::setPrevNextEnabled(bool previous, bool next) {
  filters_->setPrevNextEnabled(previous, next);
}

std::string StatisticsPaneWidget::infoText() const { return info_->text(); }

void StatisticsPaneWidget::setInfoText(const std::string& text) { info_->setStatisticsInfoText(text); }

// Empties only the text; the published result stays, and the next redisplay() with a result writes
// the line again.
void StatisticsPaneWidget::clearInfoText() {
  setInfoText("");
  chart_->update();
}

// ---------------------------------------------------------------------------
// Mirroring the models

void StatisticsPaneWidget::refreshChooser() {
  // Copies each slot's menu into its pop-up. A title's position equals its statistic id: item0
  // takes position 0 and the loop adds ids 1 to kItems - 1, so the id from ids() fits the same
  // numbering as the titles.
  for (int k = 0; k < kStatisticSlots; ++k) {
    const StatisticChooser::Menu& m = models_.chooser.menu(k);
    std::vector<std::string> titles;
    std::vector<bool> enabled(m.enabled.begin(), m.enabled.end());
    titles.emplace_back(m.item0);
    for (int id = 1; id < StatisticChooser::kItems; ++id)
      titles.emplace_back(StatisticChooser::itemText(id));
    statPopups_[static_cast<std::size_t>(k)]->setItems(titles, enabled,
                                                       models_.chooser.ids()[static_cast<std::size_t>(k)]);
  }
}

void StatisticsPaneWidget::refreshSlots() { slotRow_->refresh(); }

void StatisticsPaneWidget::refreshControls() { filters_->refresh(); }

// ---------------------------------------------------------------------------
// From the worker (posted to the main thread)

void StatisticsPaneWidget::redisplay() {
  // The local pointer keeps one result alive for the whole call, so text and session count come
  // from the same run even if the worker publishes again meanwhile.
  const StatisticsPublishedPtr shown = pane_->published();
  chart_->update();
  xaxis_->update();
  // Before the first result there is nothing to describe, so the info line stays as it is; the
  // repaints above have been asked for already.
  if (!shown) return;
  setInfoText(statisticsInfoText(withShownNames(*shown, models_.players.shownNames()), playerClicked_));
  // A run that read no sessions still updates the info line but leaves the window's title alone.
  if (shown->result.sessioncount > 0) emit statisticsTitleTextRequested();
}

void StatisticsPaneWidget::startStatisticsProgressIndicatorAnimation() { spinner_->start(); }
void StatisticsPaneWidget::stopStatisticsProgressIndicatorAnimation() { spinner_->stop(); }

// Passed on as a signal, since the session navigation lives outside this widget.
void StatisticsPaneWidget::setSessionIntervalCount(int count) {
  emit sessionIntervalCountChanged(count);
}

void StatisticsPaneWidget::setNoSessionsFoundMode() { models_.controls.setNoSessionsFoundMode(); }
void StatisticsPaneWidget::enablePlayerCountButtons() { models_.controls.enablePlayerCountButtons(); }
void StatisticsPaneWidget::enableAllPlayerCountButtons() {
  models_.controls.enableAllPlayerCountButtons();
}
void StatisticsPaneWidget::enablePositionButtonsDependingOnSeatCount(int seats) {
  models_.controls.enablePositionButtonsDependingOnSeatCount(seats);
}

// ---------------------------------------------------------------------------
// Clicks

void StatisticsPaneWidget::clickChart(double x, double y) {
  // The chart's own laid-out object is used, not pane_->published(): its group and bar widths are
  // those for the chart's present width. They have to agree with the bar heights of the last
  // drawing for the click to find the right bar.
  const StatisticsPublishedPtr shown = chart_->shown();
  if (!shown) return;
  // The texts name the players as the pop-ups do; the hands listed are the
  // real player's.
  const StatisticsClick click =
      statisticsClick(withShownNames(*shown, models_.players.shownNames()), chart_->barHeights(),
                      chart_->height(), x, y, playerClicked_);
  // A click that hits nothing of use leaves the info line untouched. One that acts always sets the
  // text, but goes on to the hand list only when it asks for one and names a player.
  if (!click.acted) return;
  setInfoText(click.infoText);
  if (!click.listHands || !click.player) return;
  // Name, position and table size come from the settings of the run that is shown, not from the
  // controls. The list then matches the bar clicked even when the controls have changed since.
  const std::string name =
      shown->settings.playerNames[static_cast<std::size_t>(*click.player)].value_or("");
  std::vector<int> list;
  // Without a hand source, for chart code 92, or when the session is not found, the list stays
  // empty. The signal is still emitted with its label, so receivers must accept an empty list.
  if (hands_ && click.chartCode != 92) {
    // A session no longer stored lists nothing.
    if (auto session = hands_->session(shown->result.sessionName))
      list = handsForStatistic(click.chartCode, click.streetClicked, name,
                               shown->settings.position, shown->settings.playersleft, *session,
                               hands_->hands(shown->result.sessionName));
  }
  const std::string label = handListLabel(name, click.chartCode, click.streetClicked,
                                          shown->settings.position, shown->settings.playersleft);
  emit handListRequested(list, QString::fromStdString(label));
}

QImage StatisticsPaneWidget::render() { return grab().toImage(); }

}  // namespace tarnwick::panes
