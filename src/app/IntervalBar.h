#pragma once

// The navigation controls at the right end of the main window's tab bar.
// On the statistics and analysis panes: the interval control (session, day,
// week, month, year, career), the step label and the previous/next step
// buttons. On the graph pane: the older and newer session buttons. The bar
// shows the state the navigation publishes and reports the user's clicks.
// Where the tab bar beside it is short of room for every tab title (a
// narrow window), the interval control folds into a drop-down list and the
// step label is left out.

#include <QPointer>
#include <QWidget>

#include "browser/SessionNavigation.h"

class QComboBox;
class QLabel;
class QToolButton;

namespace tarnwick {

namespace panes {
class SegmentedControl;
}

class IntervalBar : public QWidget {
  Q_OBJECT
 public:
  explicit IntervalBar(QWidget* parent = nullptr);

  void showControls(const NavigationControls& controls);
  // Shows the controls of pane `pane` (pane codes); none on the others.
  void showForPane(int pane);

  panes::SegmentedControl& intervalControl() const { return *interval_; }
  QToolButton* previousInterval() const { return prev_interval_; }
  QToolButton* nextInterval() const { return next_interval_; }
  QToolButton* olderSession() const { return older_session_; }
  QToolButton* newerSession() const { return newer_session_; }
  QLabel* stepLabel() const { return step_label_; }
  // The folded interval control, shown in place of the segments while the
  // bar is compact.
  QComboBox* intervalList() const { return interval_list_; }
  bool compact() const { return compact_; }

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 signals:
  // The interval control: the chosen interval type.
  void intervalChosen(int intervalType);
  // The step buttons: 1 next (newer), 0 previous (older).
  void intervalStepClicked(int segment);
  void sessionStepClicked(int segment);

 private:
  // Compact or not, whichever leaves the tab bar room for every title.
  void fitBesideTabs();
  void setCompact(bool compact);

  QWidget* interval_box_ = nullptr;
  QWidget* session_box_ = nullptr;
  panes::SegmentedControl* interval_ = nullptr;
  QLabel* step_label_ = nullptr;
  QToolButton* prev_interval_ = nullptr;
  QToolButton* next_interval_ = nullptr;
  QToolButton* older_session_ = nullptr;
  QToolButton* newer_session_ = nullptr;
  QComboBox* interval_list_ = nullptr;
  QPointer<QWidget> watched_tabs_;
  bool compact_ = false;
};

}  // namespace tarnwick
