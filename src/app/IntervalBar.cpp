// The navigation controls of the tab bar.

#include "app/IntervalBar.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

#include "panes/view/SegmentedControl.h"

namespace tarnwick {

namespace {

// Starts disabled; showControls() enables the button once there is something to step to.
QToolButton* stepButton(QWidget* parent, const char* name, Qt::ArrowType arrow,
                        const QString& tip) {
  auto* button = new QToolButton(parent);
  button->setObjectName(name);
  button->setArrowType(arrow);
  button->setToolTip(tip);
  // As tall as the interval control's segments, wide enough to hit.
  button->setFixedSize(26, 22);
  button->setEnabled(false);
  return button;
}

// Constructing the layout on the box installs it as the box's layout, so a box can be passed here
// only once.
QHBoxLayout* tightRow(QWidget* box) {
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(2);
  return row;
}

}  // namespace

IntervalBar::IntervalBar(QWidget* parent) : QWidget(parent) {
  setObjectName("interval_bar");
  auto* row = tightRow(this);
  // Replaces the zero margins of tightRow(), to keep the bar off the last tab and the window's
  // edge.
  row->setContentsMargins(8, 0, 6, 0);

  interval_box_ = new QWidget(this);
  auto* intervals = tightRow(interval_box_);
  const QStringList intervalNames = {"Session", "Day", "Week", "Month", "Year", "Career"};
  interval_ = new panes::SegmentedControl(intervalNames, interval_box_);
  interval_->setObjectName("statistics_interval_control");
  interval_list_ = new QComboBox(interval_box_);
  interval_list_->setObjectName("statistics_interval_list");
  interval_list_->addItems(intervalNames);
  interval_list_->setToolTip("Interval");
  // Must agree with compact_ starting as false: setCompact() returns early when nothing changes
  // and would not correct a wrong start.
  interval_list_->setVisible(false);
  step_label_ = new QLabel("Session", interval_box_);
  step_label_->setObjectName("statistics_prevnext_label");
  // Room for the word Interval and 10 pixels more, so that a shorter text does not shift the step
  // buttons beside it.
  step_label_->setMinimumWidth(step_label_->fontMetrics().horizontalAdvance("Interval") + 10);
  step_label_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  prev_interval_ = stepButton(interval_box_, "statistics_nextprev_previous", Qt::LeftArrow,
                              "Previous session or period");
  next_interval_ = stepButton(interval_box_, "statistics_nextprev_next", Qt::RightArrow,
                              "Next session or period");
  intervals->addWidget(interval_);
  intervals->addWidget(interval_list_);
  intervals->addSpacing(6);
  intervals->addWidget(step_label_);
  intervals->addWidget(prev_interval_);
  intervals->addWidget(next_interval_);

  session_box_ = new QWidget(this);
  auto* sessions = tightRow(session_box_);
  auto* sessionLabel = new QLabel("Session", session_box_);
  older_session_ = stepButton(session_box_, "graph_session_older", Qt::LeftArrow, "Older session");
  newer_session_ = stepButton(session_box_, "graph_session_newer", Qt::RightArrow, "Newer session");
  sessions->addWidget(sessionLabel);
  sessions->addWidget(older_session_);
  sessions->addWidget(newer_session_);

  row->addWidget(interval_box_);
  row->addWidget(session_box_);

  // The segments and the list are filled from the same names in the same order, so an index means
  // the same interval from either. The list's activated signal comes only from the user's choice,
  // so setCurrentIndex() in showControls() is not reported back as a click.
  connect(interval_, &panes::SegmentedControl::segmentClicked, this, &IntervalBar::intervalChosen);
  connect(interval_list_, &QComboBox::activated, this, &IntervalBar::intervalChosen);
  connect(prev_interval_, &QToolButton::clicked, this, [this] { emit intervalStepClicked(0); });
  connect(next_interval_, &QToolButton::clicked, this, [this] { emit intervalStepClicked(1); });
  connect(older_session_, &QToolButton::clicked, this, [this] { emit sessionStepClicked(0); });
  connect(newer_session_, &QToolButton::clicked, this, [this] { emit sessionStepClicked(1); });

  NavigationControls initial;
  // Gives the controls a defined state before the navigation publishes one. The replayer pane then
  // hides both groups.
  showControls(initial);
  showForPane(kPaneReplayer);
}

void IntervalBar::showControls(const NavigationControls& c) {
  panes::Segments segments;
  segments.selected = c.intervalSegment;
  // One entry for each of the six interval names; adding an interval means changing this count
  // too.
  segments.enabled.assign(6, true);
  interval_->setState(segments);
  // A selection outside the list, such as -1, leaves the list on its last entry.
  if (c.intervalSegment >= 0 && c.intervalSegment < interval_list_->count())
    interval_list_->setCurrentIndex(c.intervalSegment);
  prev_interval_->setEnabled(c.intervalPrevEnabled);
  next_interval_->setEnabled(c.intervalNextEnabled);
  older_session_->setEnabled(c.sessionPrevEnabled);
  newer_session_->setEnabled(c.sessionNextEnabled);
  step_label_->setText(QString::fromStdString(c.stepLabel));
  // The career has no steps: its label is dimmed.
  QPalette pal = palette();
  // Starts from the bar's own colour, not the label's, so repeated calls do not fade the label
  // further and an undimmed state restores it in full.
  QColor text = pal.color(QPalette::WindowText);
  if (c.stepLabelDimmed) text.setAlphaF(0.7f);
  pal.setColor(QPalette::WindowText, text);
  step_label_->setPalette(pal);
}

void IntervalBar::showForPane(int pane) {
  interval_box_->setVisible(pane == kPaneStatistics || pane == kPaneAnalysis);
  session_box_->setVisible(pane == kPaneGraph);
  // The groups differ in width, so a change of pane can change whether the bar fits.
  fitBesideTabs();
}

bool IntervalBar::event(QEvent* event) {
  // Put in the tab widget's corner: from now on the bar follows its width.
  if (event->type() == QEvent::ParentChange) fitBesideTabs();
  return QWidget::event(event);
}

bool IntervalBar::eventFilter(QObject* watched, QEvent* event) {
  // The event is only observed. The base class's result is returned, so the tab widget still
  // handles its own resize.
  if (watched == watched_tabs_ && event->type() == QEvent::Resize) fitBesideTabs();
  return QWidget::eventFilter(watched, event);
}

void IntervalBar::fitBesideTabs() {
  // The bar stands in the corner of the tab widget that hosts it.
  auto* tabs = qobject_cast<QTabWidget*>(parentWidget());
  // Until a tab widget is the direct parent there is nothing to measure against, and the bar keeps
  // its present form.
  if (!tabs) return;
  if (watched_tabs_ != tabs) {
    // The filter moves along when the bar gets another host, or the old one would go on triggering
    // refits. The QPointer is null if that host has been destroyed.
    if (watched_tabs_) watched_tabs_->removeEventFilter(this);
    watched_tabs_ = tabs;
    tabs->installEventFilter(this);
  }
  int titles = 0;
  for (int i = 0; i < tabs->count(); ++i) titles += tabs->tabBar()->tabRect(i).width();
  // The full form is always the one measured. With titles of 500, a full bar of 420 and a tab
  // widget of 900, 920 does not fit and the bar folds. Measuring the folded bar instead could find
  // room, unfold it, and flip at each resize.
  setCompact(false);
  // Drops the cached size, so that sizeHint() below reflects the unfolded controls.
  layout()->invalidate();
  const bool tooWide = titles + sizeHint().width() > tabs->width();
  setCompact(tooWide);
}

void IntervalBar::setCompact(bool compact) {
  if (compact == compact_) return;
  compact_ = compact;
  interval_->setVisible(!compact);
  interval_list_->setVisible(compact);
  step_label_->setVisible(!compact);
  // Both layouts cache their size hints, so the inner and the outer are invalidated before
  // updateGeometry() tells the host to ask again.
  interval_box_->layout()->invalidate();
  layout()->invalidate();
  updateGeometry();
}

}  // namespace tarnwick
