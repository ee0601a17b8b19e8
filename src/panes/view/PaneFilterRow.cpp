// The filter row the panes share (see PaneFilterRow.h).

#include "panes/view/PaneFilterRow.h"

#include <QLabel>
#include <QToolButton>

#include "panes/view/FlowRow.h"
#include "panes/view/PanePopup.h"
#include "panes/view/SegmentedControl.h"

namespace tarnwick::panes {

// Keeps a reference to `controls`, which must outlive the row. The constructor only builds and
// connects the widgets; their state is not shown until refresh is called.
PaneFilterRow::PaneFilterRow(PaneControls& controls, ControlPane pane, const QString& title,
                             QWidget* parent)
    : QWidget(parent), controls_(controls), pane_(pane) {
  layout_ = new FlowRow(this);
  auto* label = new QLabel(title, this);
  label->setTextFormat(Qt::PlainText);
  label->setMinimumWidth(62);
  layout_->addControl(label);

  // The graph shows every kind of session at every table size, and steps
  // through its session with the navigation's own buttons.
  const bool intervals = pane != ControlPane::Graph;
  // For the graph, game_, tableSize_, previous_ and next_ stay null, and refresh and
  // setPrevNextEnabled have to allow for that.
  if (intervals) {
    game_ = new PanePopup(this);
    connect(game_, &PanePopup::aboutToShowPopup, this, [this] { controls_.prepareGameTypeMenu(); });
    connect(game_, &PanePopup::itemChosen, this, [this](int item) {
      if (pane_ == ControlPane::Analysis) controls_.analysispopupgameselection(item);
      else controls_.statisticspopupgameselection(item);
    });
    layout_->addControl(game_);
    layout_->addSpacing(10);
    tableSize_ = new SegmentedControl({"All", "Full ring", "Short", "Heads-up"}, this);
    connect(tableSize_, &SegmentedControl::segmentClicked, this, [this](int s) {
      controls_.playercount(pane_, s);
      // The segments are set again from the shared controls, so the row shows what the controls
      // made of the click.
      refresh();
    });
    layout_->addControl(tableSize_);
    layout_->addSpacing(10);
  }
  position_ = new SegmentedControl({"Any", "SB", "BB", "UTG", "HJ", "CO", "BT"}, this);
  connect(position_, &SegmentedControl::segmentClicked, this, [this](int s) {
    controls_.playerposition(pane_, s);
    refresh();
  });
  layout_->addControl(position_);
  layout_->addSpacing(6);
  range_ = new SegmentedControl({"EP", "MP", "LP"}, this);
  connect(range_, &SegmentedControl::segmentClicked, this, [this](int s) {
    controls_.playerrange(pane_, s);
    refresh();
  });
  layout_->addControl(range_);
  // Taken before the stretch is added, so trailing controls go in ahead of it. Spacings count as
  // items: the graph's label, position, spacing and range give 4.
  trailingAt_ = layout_->count();
  layout_->addStretch();
  if (intervals) {
    previous_ = new QToolButton(this);
    previous_->setArrowType(Qt::LeftArrow);
    previous_->setToolTip(QStringLiteral("Previous interval"));
    next_ = new QToolButton(this);
    next_->setArrowType(Qt::RightArrow);
    next_->setToolTip(QStringLiteral("Next interval"));
    connect(previous_, &QToolButton::clicked, this, &PaneFilterRow::previousIntervalRequested);
    connect(next_, &QToolButton::clicked, this, &PaneFilterRow::nextIntervalRequested);
    layout_->addControl(previous_);
    // Kept with the previous arrow, so a line break cannot part the two.
    layout_->addControl(next_, true);
  }
}

// Each call adds two items, the control and its spacing, and so moves the trailing place by 2. The
// first control goes to index 1, just after the label, and the next to 3, so controls stand in the
// order they were added.
void PaneFilterRow::addLeading(QWidget* control, int spacing) {
  layout_->insertControl(leadingAt_++, control);
  layout_->insertSpacing(leadingAt_++, spacing);
  trailingAt_ += 2;
}

// With trailingAt_ at 4 the spacing goes to 4 and the control to 5, which pushes the stretch to 6.
// leadingAt_ lies before both and needs no change.
void PaneFilterRow::addTrailing(QWidget* control, int spacing) {
  layout_->insertSpacing(trailingAt_++, spacing);
  layout_->insertControl(trailingAt_++, control);
}

void PaneFilterRow::refresh() {
  const PositionChoice& p = controls_.positions(pane_);
  position_->setState(p.position);
  range_->setState(p.range);
  if (pane_ == ControlPane::Graph) return;
  const GamePopup& g = controls_.gamePopup(pane_);
  // The order of the titles matters: an item's index is what the game selection handlers receive.
  game_->setItems({"All Sessions", "Cash Games", "Tournaments"},
                  {g.enabled[0], g.enabled[1], g.enabled[2]}, g.selected);
  game_->setEnabled(g.popupEnabled);
  tableSize_->setState(controls_.tableSize(pane_));
  const auto prevNext = controls_.prevNext();
  setPrevNextEnabled(prevNext[0], prevNext[1]);
}

void PaneFilterRow::setPrevNextEnabled(bool previous, bool next) {
  // Both arrows are made together, so testing one is enough; for the graph the call does nothing.
  if (!previous_) return;
  previous_->setEnabled(previous);
  next_->setEnabled(next);
}

}  // namespace tarnwick::panes
