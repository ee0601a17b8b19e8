/*
 * Builds a row of checkable tool buttons whose group ids are their positions, so a click in the
 * group goes out as segmentClicked with the segment's index. setState puts a Segments state onto
 * the buttons; since setChecked does not raise idClicked, a state set from code does not come back
 * as a click.
 */
#include "panes/view/SegmentedControl.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace tarnwick::panes {

SegmentedControl::SegmentedControl(const QStringList& labels, QWidget* parent) : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  for (int i = 0; i < labels.size(); ++i) {
    auto* b = new QToolButton(this);
    b->setText(labels[i]);
    b->setCheckable(true);
    b->setAutoRaise(false);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    group_.addButton(b, i);
    row->addWidget(b);
    buttons_.push_back(b);
  }
  group_.setExclusive(true);
  connect(&group_, &QButtonGroup::idClicked, this, &SegmentedControl::segmentClicked);
}

void SegmentedControl::setState(const Segments& state) {
  // An exclusive group cannot show no segment: drop exclusivity while
  // setting the checks.
  group_.setExclusive(false);
  for (int i = 0; i < count(); ++i) {
    QToolButton* b = buttons_[static_cast<std::size_t>(i)];
    // A segment past the end of state.enabled counts as disabled.
    const bool enabled = i < static_cast<int>(state.enabled.size()) && state.enabled[static_cast<std::size_t>(i)];
    b->setEnabled(enabled);
    b->setChecked(state.singleSelection && state.selected == i);
  }
  // With no segment shown the group stays non-exclusive, so the row can remain without a check.
  group_.setExclusive(state.singleSelection && state.selected >= 0);
}

int SegmentedControl::selected() const {
  for (int i = 0; i < count(); ++i)
    if (buttons_[static_cast<std::size_t>(i)]->isChecked()) return i;
  return -1;
}

}  // namespace tarnwick::panes
