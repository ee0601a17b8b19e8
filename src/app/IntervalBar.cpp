// The navigation controls of the tab bar.

#include "app/IntervalBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

#include "panes/view/SegmentedControl.h"

namespace tarnwick {

namespace {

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
  row->setContentsMargins(8, 0, 6, 0);

  interval_box_ = new QWidget(this);
  auto* intervals = tightRow(interval_box_);
  interval_ = new panes::SegmentedControl(
      {"Session", "Day", "Week", "Month", "Year", "Career"}, interval_box_);
  interval_->setObjectName("statistics_interval_control");
  step_label_ = new QLabel("Session", interval_box_);
  step_label_->setObjectName("statistics_prevnext_label");
  step_label_->setMinimumWidth(step_label_->fontMetrics().horizontalAdvance("Interval") + 10);
  step_label_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  prev_interval_ = stepButton(interval_box_, "statistics_nextprev_previous", Qt::LeftArrow,
                              "Previous session or period");
  next_interval_ = stepButton(interval_box_, "statistics_nextprev_next", Qt::RightArrow,
                              "Next session or period");
  intervals->addWidget(interval_);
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

  connect(interval_, &panes::SegmentedControl::segmentClicked, this, &IntervalBar::intervalChosen);
  connect(prev_interval_, &QToolButton::clicked, this, [this] { emit intervalStepClicked(0); });
  connect(next_interval_, &QToolButton::clicked, this, [this] { emit intervalStepClicked(1); });
  connect(older_session_, &QToolButton::clicked, this, [this] { emit sessionStepClicked(0); });
  connect(newer_session_, &QToolButton::clicked, this, [this] { emit sessionStepClicked(1); });

  NavigationControls initial;
  showControls(initial);
  showForPane(kPaneReplayer);
}

void IntervalBar::showControls(const NavigationControls& c) {
  panes::Segments segments;
  segments.selected = c.intervalSegment;
  segments.enabled.assign(6, true);
  interval_->setState(segments);
  prev_interval_->setEnabled(c.intervalPrevEnabled);
  next_interval_->setEnabled(c.intervalNextEnabled);
  older_session_->setEnabled(c.sessionPrevEnabled);
  newer_session_->setEnabled(c.sessionNextEnabled);
  step_label_->setText(QString::fromStdString(c.stepLabel));
  // The career has no steps: its label is dimmed.
  QPalette pal = palette();
  QColor text = pal.color(QPalette::WindowText);
  if (c.stepLabelDimmed) text.setAlphaF(0.7f);
  pal.setColor(QPalette::WindowText, text);
  step_label_->setPalette(pal);
}

void IntervalBar::showForPane(int pane) {
  interval_box_->setVisible(pane == kPaneStatistics || pane == kPaneAnalysis);
  session_box_->setVisible(pane == kPaneGraph);
}

}  // namespace tarnwick
