/*
 * Builds the results pane's controls, chart and axes, and stands between the user and a
 * WickResults object that does the calculating. A choice in a control is handed to that object and
 * written to the preferences. What it publishes comes back through redisplay, which works out one
 * layout and refreshes the texts, pop-ups and buttons from the same run. The chart and the canvas
 * views around it read shared members (layout, look, title, info text), so these must be up to
 * date before a repaint is asked for. Saved preferences are applied before the calculation is
 * started.
 */
#include "panes/results/view/ResultsPaneWidget.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include "panes/results/ResultsInterval.h"
#include "panes/results/view/BankrollWindow.h"
#include "panes/statistics/view/StatisticsViews.h"
#include "panes/view/PaneChartWidget.h"
#include "panes/view/FlowRow.h"
#include "panes/view/PanePopup.h"
#include "panes/view/QtCanvas.h"
#include "panes/view/SegmentedControl.h"

namespace tarnwick::panes {

// The chart: drawn from the published run with the layout the pane made
// for it.
class WickResultsChart : public PaneChartWidget {
 public:
  // Keeps references, not copies, of the pane, layout and look. The owner changes layout and look
  // in place and the next drawing uses the new values, so all three must stay at the same address
  // while the chart can still draw.
  WickResultsChart(const WickResults& pane, const ResultsLayout& layout, const ResultsLook& look,
                   int width, int height, QWidget* parent)
      : PaneChartWidget(width, height, parent), pane_(pane), layout_(layout), look_(look) {}
  // The size changed: the pane lays the chart out again for it.
  std::function<void()> onResized;

 protected:
  // Before the first run is published nothing is drawn here. The local pointer shares ownership of
  // the run, so a newer one published meanwhile cannot take it away during the painting.
  void drawChart(Canvas& canvas) override {
    const auto shown = pane_.published();
    if (shown) paintResultsChart(canvas, *shown, layout_, look_);
  }
  // The published run itself is the identity. A new layout or look for the same run leaves it
  // unchanged, so such a change needs an explicit redrawChart, as redisplay does.
  std::shared_ptr<const void> chartIdentity() const override { return pane_.published(); }
  void chartResized() override {
    if (onResized) onResized();
  }

 private:
  const WickResults& pane_;
  const ResultsLayout& layout_;
  const ResultsLook& look_;
};

namespace {

// The y axis's width unless its captions need more.
constexpr int kYAxisWidth = 70;

QString qs(const std::string& s) { return QString::fromStdString(s); }

QPixmap dotPixmap(const std::string& name) { return QPixmap::fromImage(paneImage(name)); }

}  // namespace

// The order matters: pane_ exists before the chart that refers to it, bankroll_ before
// buildControls connects to its finished signal, and the controls before applyPreferences writes
// into them.
ResultsPaneWidget::ResultsPaneWidget(ResultsSource& source, MainThread& mainThread,
                                     PrefStore& prefs, const std::string& dataFolder,
                                     QWidget* parent, int chartWidth, int chartHeight)
    : QWidget(parent), prefs_(prefs),
      pane_(std::make_unique<WickResults>(source, mainThread, chartWidth, chartHeight)) {
  pane_->setListener(this);
  // A child of this widget, so Qt deletes it along with the pane.
  bankroll_ = new BankrollWindow(dataFolder, this);
  bankroll_->setWindowFlag(Qt::Window, true);
  bankroll_->onChanged = [this] {
    pane_->setBankrollUpdated();
    pane_->recalculate();
  };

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
  chart_ = new WickResultsChart(*pane_, layout_, look_, chartWidth, chartHeight, this);
  chart_->onResized = [this] { layOut(); };
  titleView_ = new CanvasView(chartWidth, 26, [this](Canvas& c) {
    paintResultsCentredText(c, title_, look_);
  }, this);
  yaxis_ = new CanvasView(kYAxisWidth, chartHeight + 10, [this](Canvas& c) {
    // The captions' levels are the chart's, counted from its bottom; the
    // view is 10 taller, above the chart, so the top caption is not cut.
    paintResultsYAxis(c, layout_, look_);
  }, this);
  xaxis_ = new CanvasView(chartWidth, 36, [this](Canvas& c) {
    paintResultsXAxis(c, layout_, look_);
  }, this);
  infoView_ = new CanvasView(chartWidth, 26, [this](Canvas& c) {
    paintResultsCentredText(c, info_, look_);
  }, this);
  // The chart takes the room the pane has; the axes and the lines follow
  // it. The y axis reaches over the title's row: its bottom is the chart's
  // and the captions at the top are not cut.
  titleView_->grow(Qt::Horizontal);
  xaxis_->grow(Qt::Horizontal);
  infoView_->grow(Qt::Horizontal);
  yaxis_->grow(Qt::Vertical);
  grid->addWidget(titleView_, 0, 1);
  grid->addWidget(yaxis_, 0, 0, 2, 1);
  grid->addWidget(chart_, 1, 1);
  grid->addWidget(xaxis_, 2, 1);
  grid->addWidget(infoView_, 3, 1);
  // Only the cell at row 1, column 1 stretches both ways, so extra room goes to the chart, and the
  // axes and text lines keep their thickness.
  grid->setColumnStretch(1, 1);
  grid->setRowStretch(1, 1);
  column->addLayout(grid, 1);

  // Comes before start, so that the calculation begins with the saved hero, players, filters and
  // interval instead of defaults.
  applyPreferences();
  pane_->start();
}

// The pane is stopped while this widget's members still exist. pane_ itself is destroyed only
// after this body has run.
ResultsPaneWidget::~ResultsPaneWidget() {
  pane_->terminate();
  pane_->setListener(nullptr);
}

// Makes three flowing rows: hero, compared players, graph type and bankroll; then the filters;
// then the interval. Pop-ups get provisional items here, since the heroes and filter lists are
// known only from a published run; redisplay fills them.
void ResultsPaneWidget::buildControls(QWidget* box) {
  auto* rows = new QVBoxLayout(box);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(6);

  auto* first = new FlowRow;
  first->setHangingIndent(false);
  heroDot_ = new QLabel(box);
  heroPopup_ = new PanePopup(box);
  heroPopup_->setMinimumWidth(170);
  connect(heroPopup_, &PanePopup::itemChosen, this, [this](int i) { chooseHero(i); });
  first->addControl(heroDot_);
  first->addControl(heroPopup_, true);
  for (int k = 0; k < 3; ++k) {
    searchDots_[static_cast<std::size_t>(k)] = new QLabel(box);
    auto* field = new QLineEdit(box);
    field->setPlaceholderText(tr("compare player"));
    field->setClearButtonEnabled(true);
    field->setMaximumWidth(140);
    search_[static_cast<std::size_t>(k)] = field;
    // editingFinished comes on Return or when the field loses focus, not at each key, so
    // half-typed names are not sent. All three texts go together because the pane takes the names
    // as one set.
    connect(field, &QLineEdit::editingFinished, this, [this] {
      choosePlayers({search_[0]->text().toStdString(), search_[1]->text().toStdString(),
                     search_[2]->text().toStdString()});
    });
    first->addSpacing(6);
    first->addControl(searchDots_[static_cast<std::size_t>(k)]);
    first->addControl(field, true);
  }
  first->addStretch();
  graphPopup_ = new PanePopup(box);
  graphPopup_->setItems({kGraphTypeTitles.begin(), kGraphTypeTitles.end()}, {true, true, true}, 0);
  connect(graphPopup_, &PanePopup::itemChosen, this, [this](int i) { chooseGraphType(i); });
  bankrollButton_ = new QToolButton(box);
  bankrollButton_->setText(tr("Bankroll..."));
  bankrollButton_->setCheckable(true);
  // Uses toggled instead of clicked, so unchecking the button from code hides the window too.
  connect(bankrollButton_, &QToolButton::toggled, this, [this](bool on) {
    bankroll_->setVisible(on);
    if (on) bankroll_->raise();
  });
  // Closing the dialog by its own means unchecks the button. That runs the toggled handler, which
  // hides a window already hidden, and it ends there.
  connect(bankroll_, &QDialog::finished, this, [this] { bankrollButton_->setChecked(false); });
  first->addControl(graphPopup_);
  first->addControl(bankrollButton_, true);
  rows->addLayout(first);

  auto* second = new FlowRow;
  second->setHangingIndent(false);
  for (std::size_t i = 0; i < filters_.size(); ++i) {
    auto* popup = new PanePopup(box);
    popup->setItems({anyTitle(kPopupFilters[i])}, {true}, 0);
    connect(popup, &PanePopup::itemChosen, this,
            [this, i](int index) { chooseFilter(static_cast<int>(i), index); });
    filters_[i] = popup;
    second->addControl(popup);
  }
  second->addStretch();
  rows->addLayout(second);

  auto* third = new FlowRow;
  third->setHangingIndent(false);
  // The segment positions are the interval numbers used throughout: hour is 0, day 1, up to all at
  // 5. Reordering them would change the meaning of saved preferences.
  interval_ = new SegmentedControl(
      {tr("hour"), tr("day"), tr("week"), tr("month"), tr("year"), tr("all")}, box);
  connect(interval_, &SegmentedControl::segmentClicked, this,
          [this](int s) { chooseInterval(s); });
  previous_ = new QToolButton(box);
  previous_->setArrowType(Qt::LeftArrow);
  next_ = new QToolButton(box);
  next_->setArrowType(Qt::RightArrow);
  today_ = new QToolButton(box);
  today_->setText(tr("current"));
  connect(previous_, &QToolButton::clicked, this, [this] { stepInterval(false); });
  connect(next_, &QToolButton::clicked, this, [this] { stepInterval(true); });
  connect(today_, &QToolButton::clicked, this, [this] { jumpToCurrentInterval(); });
  third->addControl(interval_);
  third->addSpacing(10);
  third->addControl(previous_);
  third->addControl(next_, true);
  third->addControl(today_, true);
  third->addStretch();
  rows->addLayout(third);
}

// ---------------------------------------------------------------------------
// Preferences

void ResultsPaneWidget::applyPreferences() {
  // Reads a whole number and falls back when the key is missing, empty, not a number or too large
  // for an int. std::stoi stops at the first non-digit, so "3x" gives 3; callers clamp the result
  // to their range.
  auto num = [&](const char* key, int fallback) {
    const auto v = prefs_.get(key);
    if (!v || v->empty()) return fallback;
    try {
      return std::stoi(*v);
    } catch (...) {
      return fallback;
    }
  };
  heroName_ = prefs_.get("resultshero").value_or("");
  if (heroName_.empty()) heroName_ = kAllHeroes;
  // With no saved site, all heroes means any site, while a named hero gets an empty site, which is
  // then not passed to the pane below.
  heroSite_ = prefs_.get("resultsherosite").value_or(heroName_ == kAllHeroes ? kAnySite : "");
  std::array<std::string, 3> players;
  for (int k = 0; k < 3; ++k) {
    players[static_cast<std::size_t>(k)] =
        prefs_.get("resultsplayer" + std::to_string(k + 1)).value_or("");
    search_[static_cast<std::size_t>(k)]->setText(qs(players[static_cast<std::size_t>(k)]));
  }
  // A missing interval gives 1, the day. A number outside the range moves to the nearest end, so 9
  // becomes 5, "all".
  intervalChoice_ = std::clamp(num("resultsinterval", 1), 0, 5);
  graphChoice_ = std::clamp(num("resultsgraph", 0), 0, 2);
  for (std::size_t i = 0; i < savedCodes_.size(); ++i)
    savedCodes_[i] = std::clamp(num(kFilterPreferenceKeys[i], 0), 0, 29);

  pane_->setCurrentIntervalResults(intervalChoice_);
  pane_->setHeroName(heroName_);
  if (!heroSite_.empty()) pane_->setHeroSite(heroSite_);
  std::array<std::optional<std::string>, 3> names;
  for (std::size_t k = 0; k < 3; ++k)
    if (!players[k].empty()) names[k] = players[k];
  pane_->setPlayerNames(names);
  // The filters are set by saved code and not by item index, because the pop-up lists that give an
  // index its meaning have not arrived yet.
  for (std::size_t i = 0; i < savedCodes_.size(); ++i)
    pane_->initializeFilter(kPopupFilters[i], savedCodes_[i]);
  pane_->initializeGraph(graphChoice_);
  graphPopup_->setItems({kGraphTypeTitles.begin(), kGraphTypeTitles.end()}, {true, true, true},
                        graphChoice_);
  // A single provisional item naming the saved hero. redisplay takes a count of one or less as a
  // sign that the real list is still to be filled in.
  heroPopup_->setItems({heroName_ == kAllHeroes ? heroName_
                                               : (hideNames_ != 0 ? std::string("Hero") : heroName_) +
                                                     " (" + heroSite_ + ")"},
                       {true}, 0);
  refreshDots();
  refreshIntervalButtons();
}

// Writes the whole set of choices whichever one changed. Player names are read from the search
// fields, so the fields must hold the new texts before this is called.
void ResultsPaneWidget::writePreferences() {
  prefs_.set("resultshero", heroName_.empty() ? std::string(kAllHeroes) : heroName_);
  prefs_.set("resultsherosite", heroSite_);
  for (int k = 0; k < 3; ++k) {
    const std::string key = "resultsplayer" + std::to_string(k + 1);
    const std::string text = search_[static_cast<std::size_t>(k)]->text().toStdString();
    // An empty field removes its key; applyPreferences then reads it back as no player.
    if (text.empty()) prefs_.remove(key);
    else prefs_.set(key, text);
  }
  prefs_.set("resultsinterval", std::to_string(intervalChoice_));
  for (std::size_t i = 0; i < savedCodes_.size(); ++i)
    prefs_.set(kFilterPreferenceKeys[i], std::to_string(savedCodes_[i]));
  prefs_.set("resultsgraph", std::to_string(graphChoice_));
  prefs_.sync();
}

// ---------------------------------------------------------------------------
// Actions

void ResultsPaneWidget::chooseHero(int index) {
  if (index > 0 && static_cast<std::size_t>(index) <= heroNames_.size()) {
    heroName_ = heroNames_[static_cast<std::size_t>(index - 1)];
    heroSite_ = heroSites_[static_cast<std::size_t>(index - 1)];
  } else {
    heroName_ = kAllHeroes;
    heroSite_ = kAnySite;
  }
  pane_->setHeroSite(heroSite_);
  pane_->setHeroName(heroName_);
  writePreferences();
}

// Serves both the fields' own signal and a caller with other texts. A field is rewritten only when
// its text differs, which leaves the cursor alone, and setText does not emit editingFinished, so
// this does not call itself again.
void ResultsPaneWidget::choosePlayers(const std::array<std::string, 3>& texts) {
  std::array<std::optional<std::string>, 3> names;
  for (std::size_t k = 0; k < 3; ++k) {
    if (search_[k]->text().toStdString() != texts[k]) search_[k]->setText(qs(texts[k]));
    if (!texts[k].empty()) names[k] = texts[k];
  }
  refreshDots();
  pane_->setPlayerNames(names);
  writePreferences();
}

// The pane is given the item index, but the preference keeps a code, since an index depends on
// which items the list holds at the time. An index outside lists_[p], as with a list not yet
// filled, is saved as 0.
void ResultsPaneWidget::chooseFilter(int popup, int index) {
  if (popup < 0 || popup >= 9) return;
  const auto p = static_cast<std::size_t>(popup);
  const Filter f = kPopupFilters[p];
  pane_->setFilterItem(f, index);
  const int code = index >= 0 && static_cast<std::size_t>(index) < lists_[p].size()
                       ? lists_[p][static_cast<std::size_t>(index)]
                       : 0;
  // The saved code is the one of the chosen title.
  savedCodes_[p] = code == 0 ? 0 : savedCodeForTitle(f, codeTitle(f, code));
  writePreferences();
}

void ResultsPaneWidget::chooseGraphType(int index) {
  graphChoice_ = std::clamp(index, 0, 2);
  pane_->setGraphType(graphChoice_);
  writePreferences();
}

void ResultsPaneWidget::chooseInterval(int interval) {
  intervalChoice_ = std::clamp(interval, 0, 5);
  pane_->setInterval(intervalChoice_);
  refreshIntervalButtons();
  writePreferences();
}

// Moves to the neighbouring interval of the same length. intervalChoice_ does not change, so
// nothing is saved, and applyPreferences opens at the current interval again.
void ResultsPaneWidget::stepInterval(bool next) {
  pane_->setPrevOrNextInterval(next);
  refreshIntervalButtons();
}

void ResultsPaneWidget::jumpToCurrentInterval() {
  pane_->setCurrentIntervalResults(intervalChoice_);
  refreshIntervalButtons();
}

// Shows the interval requested, not the published one, so the buttons follow a click without
// waiting for the new run.
void ResultsPaneWidget::refreshIntervalButtons() {
  Segments seg;
  seg.selected = pane_->requested().interval;
  seg.enabled.assign(6, true);
  interval_->setState(seg);
  const auto b = pane_->intervalButtons();
  previous_->setEnabled(b.previous);
  next_->setEnabled(b.next);
  today_->setEnabled(b.current);
}

// A player's dot shows only when the field has text, and the hero's only when at least one player
// is compared. The image depends on the theme, so setTheme calls this as well.
void ResultsPaneWidget::refreshDots() {
  bool any = false;
  for (int k = 0; k < 3; ++k) {
    const bool named = !search_[static_cast<std::size_t>(k)]->text().isEmpty();
    any = any || named;
    searchDots_[static_cast<std::size_t>(k)]->setPixmap(
        dotPixmap(named ? dotImageName(k + 1, look_.theme) : "nodot1"));
  }
  heroDot_->setPixmap(dotPixmap(any ? dotImageName(0, look_.theme) : "nodot1"));
}

// ---------------------------------------------------------------------------
// Shown

void ResultsPaneWidget::setInFront(bool front) {
  pane_->setInFront(front);
  if (front) pane_->recalculate();
}

// The button's checked state records that the user wants the window, even while showBankrollWindow
// has it hidden. setVisible(false) does not emit finished, so the button stays checked and a later
// show brings the window back.
bool ResultsPaneWidget::bankrollWindowUp() const { return bankrollButton_->isChecked(); }

void ResultsPaneWidget::showBankrollWindow(bool show) {
  if (!bankrollWindowUp()) return;
  bankroll_->setVisible(show);
  if (show) bankroll_->raise();
}

// look_ is set first because refreshDots and the new layout both read it.
void ResultsPaneWidget::setTheme(int theme) {
  look_.theme = theme;
  chart_->setTheme(theme);
  refreshDots();
  redisplay();
}

void ResultsPaneWidget::setCurrencyLook(const std::string& sign, const std::string& country) {
  look_.currencySign = sign;
  look_.country = country;
  redisplay();
}

void ResultsPaneWidget::setViewMessageLine1(std::optional<std::string> line1,
                                            std::optional<std::string> line2) {
  chart_->setViewMessageLine1(std::move(line1), std::move(line2));
}

// 0 shows names, any other value hides the heroes, and 2 hides the compared players as well. An
// unchanged value returns early, so the pop-up is not refilled for nothing.
void ResultsPaneWidget::setHideNames(int hideNames) {
  if (hideNames == hideNames_) return;
  hideNames_ = hideNames;
  heroNames_.clear();  // the hero pop-up is filled anew
  bankroll_->setHideNames(hideNames);
  // With all names hidden the players typed for comparing are not shown.
  for (QLineEdit* field : search_)
    field->setEchoMode(hideNames == 2 ? QLineEdit::Password : QLineEdit::Normal);
  redisplay();
}

// Brings everything on screen in line with the published run, both for a new run and for a changed
// look. Without a run it returns, and settings already stored take effect at the first one.
void ResultsPaneWidget::redisplay() {
  const ResultsPublishedPtr shown = pane_->published();
  if (!shown) return;
  displayed_ = shown;
  layout_ = layoutResults(*shown, chart_->width(), chart_->height(), look_);
  // Recorded before fitYAxis, which may narrow or widen the chart. The resize then reaches layOut
  // with a size that differs from this one, and the chart is laid out again.
  laidOutFor_ = chart_->size();
  fitYAxis();
  if (hideNames_ != 0) {
    // The hero as "Hero"; with all names hidden the compared players by
    // their places ("Player 1" .. "Player 3").
    ResultsPublished hidden = *shown;
    if (hidden.settings.heroName != kAllHeroes) hidden.settings.heroName = "Hero";
    for (std::size_t k = 0; k < hidden.settings.playerNames.size() && hideNames_ == 2; ++k)
      if (hidden.settings.name(static_cast<int>(k) + 1))
        hidden.settings.playerNames[k] = "Player " + std::to_string(k + 1);
    // Made from the altered copy, so the published run, which others share, keeps the real names.
    info_ = resultsInfoText(hidden);
  } else {
    info_ = resultsInfoText(*shown);
  }
  const std::string title = resultsTitleText(*shown);
  // The signal goes out only when the text changes, not at each redisplay. title_ is stored first,
  // so a slot that calls back in finds the new title.
  if (title != title_) {
    title_ = title;
    emit resultsTitleTextChanged(qs(title_));
  }
  const ResultsResult& r = shown->result;
  // A run without sessions leaves the hero and filter pop-ups as they were, so the user can still
  // change the choice that led to it.
  if (!r.noSessions) {
    // The hero pop-up: "all heroes" and every hero of the store; the hero
    // chosen is matched by name and site.
    if (r.heroNames != heroNames_ || r.heroSites != heroSites_ || heroPopup_->count() <= 1) {
      heroNames_ = r.heroNames;
      heroSites_ = r.heroSites;
      std::vector<std::string> items{kAllHeroes};
      // Stays 0, "all heroes", when no hero matches both name and site. A match at i selects item
      // i + 1, because "all heroes" comes first.
      int selected = 0;
      for (std::size_t i = 0; i < heroNames_.size(); ++i) {
        items.push_back((hideNames_ != 0 ? hiddenHeroName(i, heroNames_.size()) : heroNames_[i]) +
                        " (" + heroSites_[i] + ")");
        if (heroNames_[i] == heroName_ && heroSites_[i] == heroSite_)
          selected = static_cast<int>(i) + 1;
      }
      if (!heroNames_.empty())
        heroPopup_->setItems(items, std::vector<bool>(items.size(), true), selected);
      // The bankroll window gets the real names; it was told separately, through setHideNames,
      // whether to hide them.
      bankroll_->setHeroes(heroNames_, heroSites_);
    }
    for (std::size_t i = 0; i < filters_.size(); ++i) {
      // lists_ must match the items shown, since chooseFilter turns an index into a code through
      // it. An unchanged list keeps its items, and only a differing selection is moved.
      if (r.popupLists[i] != lists_[i]) {
        lists_[i] = r.popupLists[i];
        const auto titles = popupTitles(kPopupFilters[i], lists_[i]);
        filters_[i]->setItems(titles, std::vector<bool>(titles.size(), true), r.popupSelected[i]);
      } else if (filters_[i]->currentIndex() != r.popupSelected[i]) {
        filters_[i]->setCurrentIndex(r.popupSelected[i]);
      }
    }
  }
  bankroll_->setDefaultCurrency(shown->settings.currency);
  refreshIntervalButtons();
  // The chart may have been drawn from this run before its layout was
  // worked out (or with the last run's): draw it with this one.
  chart_->redrawChart();
  xaxis_->update();
  yaxis_->update();
  infoView_->update();
  titleView_->update();
}

// The path for a resized chart: only layout and axes are redone, as texts and pop-ups do not
// depend on size. Returning on an unchanged size ends the round trip in which fitYAxis resizes the
// chart and the chart calls back here.
void ResultsPaneWidget::layOut() {
  const ResultsPublishedPtr shown = pane_->published();
  if (!shown || chart_->size() == laidOutFor_) return;
  layout_ = layoutResults(*shown, chart_->width(), chart_->height(), look_);
  laidOutFor_ = chart_->size();
  fitYAxis();
  xaxis_->update();
  yaxis_->update();
}

void ResultsPaneWidget::fitYAxis() {
  // A one-pixel image gives the painter something to measure text on; nothing drawn here is shown.
  // It is declared before the painter, so it is destroyed after it, as QPainter requires of its
  // device.
  QImage scratch(1, 1, QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&scratch);
  const QtCanvas measure(painter, 1, 1);
  const int width = static_cast<int>(resultsYAxisWidth(layout_, measure, kYAxisWidth));
  // The chart gives up what the captions need; its new size lays it out
  // again (the captions stay as they are).
  if (width != yaxis_->minimumWidth()) {
    // Equal minimum and maximum fix the width, so the grid gives the chart whatever remains.
    yaxis_->setMinimumWidth(width);
    yaxis_->setMaximumWidth(width);
  }
}

// Renders the widget with its child controls. The bankroll window is a window of its own, so it is
// not in the picture.
QImage ResultsPaneWidget::render() { return grab().toImage(); }

}  // namespace tarnwick::panes
