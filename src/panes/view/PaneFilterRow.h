#pragma once

// The row of filters that the graph, statistics and analysis panes share:
// the game pop-up and the table-size segments (statistics and analysis),
// the position and range segments (all three) and the previous/next
// interval arrows (statistics and analysis). Given its pane, it sends the
// user's choices to the shared pane controls and mirrors their state; the
// pane puts its own controls before the shared ones (the analysis pane's
// player pop-up) or after them (the graph's won/lost and street filters).

#include <QString>
#include <QWidget>

#include "panes/controls/PaneControls.h"

class QToolButton;

namespace tarnwick::panes {

class FlowRow;
class PanePopup;
class SegmentedControl;

class PaneFilterRow : public QWidget {
  Q_OBJECT
 public:
  // `title`: the row's label at its left.
  PaneFilterRow(PaneControls& controls, ControlPane pane, const QString& title,
                QWidget* parent = nullptr);

  // A control of the pane's own, after the row's label and before the
  // shared filters, `spacing` pixels before the next one.
  void addLeading(QWidget* control, int spacing);
  // A control of the pane's own after the shared filters, `spacing` pixels
  // after the one before.
  void addTrailing(QWidget* control, int spacing);

  // Shows the shared controls' state for this pane.
  void refresh();
  void setPrevNextEnabled(bool previous, bool next);

 signals:
  void previousIntervalRequested();
  void nextIntervalRequested();

 private:
  PaneControls& controls_;
  const ControlPane pane_;
  FlowRow* layout_ = nullptr;
  int leadingAt_ = 1;   // where the next leading control goes
  int trailingAt_ = 0;  // where the next trailing control goes
  PanePopup* game_ = nullptr;
  SegmentedControl* tableSize_ = nullptr;
  SegmentedControl* position_ = nullptr;
  SegmentedControl* range_ = nullptr;
  QToolButton* previous_ = nullptr;
  QToolButton* next_ = nullptr;
};

}  // namespace tarnwick::panes
