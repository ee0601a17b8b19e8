#pragma once

// A segmented control of the pane controls: a row of tool buttons in one
// button group that mirrors a core Segments state (the segment shown, the
// enabled segments, single selection or momentary) and reports clicks.

#include <QButtonGroup>
#include <QStringList>
#include <QWidget>
#include <vector>

#include "panes/controls/PaneControls.h"

class QToolButton;

namespace tarnwick::panes {

class SegmentedControl : public QWidget {
  Q_OBJECT
 public:
  SegmentedControl(const QStringList& labels, QWidget* parent = nullptr);

  void setState(const Segments& state);
  int count() const { return static_cast<int>(buttons_.size()); }
  QToolButton* button(int segment) const { return buttons_[static_cast<std::size_t>(segment)]; }
  // The segment shown; -1 none.
  int selected() const;

 signals:
  void segmentClicked(int segment);

 private:
  QButtonGroup group_;
  std::vector<QToolButton*> buttons_;
};

}  // namespace tarnwick::panes
