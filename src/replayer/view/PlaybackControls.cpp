// The replayer's control bar: buttons, hand field, speed slider and session
// control, each calling one of the pane's moves.

#include "replayer/view/PlaybackControls.h"

#include <QHBoxLayout>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <algorithm>
#include <QLabel>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>
#include <limits>

#include "replayer/view/ReplayerPane.h"

namespace tarnwick::replayer {

namespace {

// SP_CustomBase stands for "no icon": such a button shows its text, the others their icon alone.
// Without a focus policy a click leaves the keyboard with the table, whose keys move the replayer.
QToolButton* makeButton(QWidget* parent, const QString& text, const QString& tip,
                        QStyle::StandardPixmap icon = QStyle::SP_CustomBase) {
  auto* b = new QToolButton(parent);
  if (icon != QStyle::SP_CustomBase) {
    b->setIcon(parent->style()->standardIcon(icon));
    b->setToolButtonStyle(Qt::ToolButtonIconOnly);
  } else {
    b->setText(text);
  }
  b->setToolTip(tip);
  b->setAutoRaise(true);
  b->setFocusPolicy(Qt::NoFocus);
  return b;
}

// The new widget owns the row, so hiding or moving the widget takes the row's buttons along. The
// caller's row pointer is set to the new row, and the constructor uses one pointer for its groups
// in turn.
QWidget* group(QWidget* parent, QHBoxLayout*& row) {
  auto* w = new QWidget(parent);
  row = new QHBoxLayout(w);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(2);
  return w;
}

}  // namespace

// Builds the groups from left to right and calls refresh() last, since that touches every button,
// the hand field and the slider. The pane must already be able to answer for its replayer, speed
// and session list.
PlaybackControls::PlaybackControls(ReplayerPane& pane, QWidget* parent)
    : QWidget(parent), pane_(pane) {
  setObjectName("playbackcontrols");
  // One line, or two in a narrow pane: the playback group then goes under
  // the others.
  auto* lines = new QVBoxLayout(this);
  lines->setContentsMargins(8, 4, 8, 4);
  lines->setSpacing(4);
  auto* bar = new QHBoxLayout;
  bar->setSpacing(12);
  lines->addLayout(bar);
  second_line_ = new QHBoxLayout;
  second_line_->setSpacing(12);
  lines->addLayout(second_line_);
  first_line_ = bar;

  QHBoxLayout* row = nullptr;
  QWidget* actions = group(this, row);
  action_[0] = makeButton(actions, "", "Previous action", QStyle::SP_ArrowLeft);
  action_[1] = makeButton(actions, "", "Next action", QStyle::SP_ArrowRight);
  // The lambda holds its own copy of the segment number: 0 goes back, 1 goes forward.
  for (int s = 0; s < 2; ++s) {
    row->addWidget(action_[static_cast<size_t>(s)]);
    connect(action_[static_cast<size_t>(s)], &QToolButton::clicked, this,
            [this, s] { pane_.nextprevaction(s); });
  }
  bar->addWidget(actions);
  lead_groups_[0] = actions;

  QWidget* streets = group(this, row);
  const char* names[] = {"Preflop", "Flop", "Turn", "River"};
  for (int s = 0; s < 4; ++s) {
    auto* b = makeButton(streets, names[s], QString("Show the ") + names[s]);
    b->setCheckable(true);
    row->addWidget(b);
    streets_[static_cast<size_t>(s)] = b;
    connect(b, &QToolButton::clicked, this, [this, s] { pane_.nextprevstreet(s); });
  }
  bar->addWidget(streets);
  lead_groups_[1] = streets;

  QWidget* hands = group(this, row);
  hand_[0] = makeButton(hands, "", "Previous hand", QStyle::SP_MediaSkipBackward);
  hand_field_ = new QSpinBox(hands);
  hand_field_->setObjectName("handselection");
  // Any number is taken: 0 goes to hand 1, one above the hand count to the
  // last hand.
  hand_field_->setRange(0, std::numeric_limits<int>::max());
  hand_field_->setButtonSymbols(QAbstractSpinBox::NoButtons);
  hand_field_->setAlignment(Qt::AlignCenter);
  // The value is reported when the entry is finished, not at each digit; otherwise typing 123
  // would visit hands 1 and 12 on the way.
  hand_field_->setKeyboardTracking(false);
  hand_field_->setMinimumWidth(56);
  hand_[1] = makeButton(hands, "", "Next hand", QStyle::SP_MediaSkipForward);
  row->addWidget(hand_[0]);
  row->addWidget(hand_field_);
  row->addWidget(hand_[1]);
  connect(hand_[0], &QToolButton::clicked, this, [this] { pane_.nextprevhand(0); });
  connect(hand_[1], &QToolButton::clicked, this, [this] { pane_.nextprevhand(1); });
  connect(hand_field_, &QSpinBox::valueChanged, this, [this](int hand) {
    // refresh() sets the field too, and that must not select the hand again.
    if (refreshing_) return;
    pane_.selecthand(hand);
    // The field shows the hand the number led to, also when it was the
    // hand shown already.
    refresh();
  });
  bar->addWidget(hands);
  lead_groups_[2] = hands;
  bar->addStretch(1);

  playback_group_ = group(this, row);
  const QStyle::StandardPixmap icons[] = {QStyle::SP_MediaSkipBackward, QStyle::SP_MediaSeekBackward,
                                          QStyle::SP_MediaPlay, QStyle::SP_MediaSeekForward,
                                          QStyle::SP_MediaSkipForward};
  const char* tips[] = {"Start of hand", "Previous street", "Play", "Next street", "End of hand"};
  // The index is the segment number playbackControlClicked acts on, so the order of the icons and
  // tips must match its cases; 2 is play or pause.
  for (int s = 0; s < 5; ++s) {
    auto* b = makeButton(playback_group_, "", tips[s], icons[s]);
    row->addWidget(b);
    playback_[static_cast<size_t>(s)] = b;
    connect(b, &QToolButton::clicked, this, [this, s] { pane_.playbackControlClicked(s); });
  }
  // Copied from the button, so it has the same cache key and the first refresh finds nothing to
  // change.
  play_icon_ = playback_[2]->icon();
  pause_icon_ = style()->standardIcon(QStyle::SP_MediaPause);
  speed_ = new QSlider(Qt::Horizontal, playback_group_);
  speed_->setObjectName("playbackspeed");
  speed_->setRange(0, 100);
  speed_->setSingleStep(25);
  speed_->setPageStep(25);
  speed_->setTickInterval(25);
  speed_->setTickPosition(QSlider::TicksBelow);
  speed_->setFixedWidth(110);
  speed_->setToolTip("Playback speed");
  speed_->setFocusPolicy(Qt::NoFocus);
  connect(speed_, &QSlider::valueChanged, this, [this](int v) {
    // Rounds to the nearest multiple of 25: 37 gives 49 / 25 = 1, so 25, and 38 gives 50 / 25 = 2,
    // so 50. Setting the snapped value runs this handler a second time, and that pass tells the
    // pane, so this one returns.
    const int snapped = (v + 12) / 25 * 25;  // the five speeds
    if (snapped != v) {
      speed_->setValue(snapped);
      return;
    }
    if (!refreshing_) pane_.playbackSliderMoved(snapped);
  });
  auto* speedLabel = new QLabel("Speed", playback_group_);
  row->addSpacing(8);
  row->addWidget(speedLabel);
  row->addWidget(speed_);
  session_[0] = makeButton(playback_group_, "", "Previous session", QStyle::SP_ArrowDown);
  session_[1] = makeButton(playback_group_, "", "Next session", QStyle::SP_ArrowUp);
  row->addSpacing(8);
  row->addWidget(new QLabel("Session", playback_group_));
  for (int s = 0; s < 2; ++s) {
    row->addWidget(session_[static_cast<size_t>(s)]);
    connect(session_[static_cast<size_t>(s)], &QToolButton::clicked, this,
            [this, s] { pane_.playbackSessionControlClicked(s); });
  }
  bar->addWidget(playback_group_);
  // Narrower than one line: the bar wraps (see placePlaybackGroup).
  int lead = 0;
  // The least width is that of the wider of the two wrapped lines. 16 is the left and right
  // margins, and the three leading groups have two gaps: groups of 400 in all with a spacing of 12
  // need 16 + 400 + 24 = 440.
  for (QWidget* g : lead_groups_) lead += g->sizeHint().width();
  setMinimumWidth(16 + std::max(lead + 2 * bar->spacing(), playback_group_->sizeHint().width()));
  refresh();
}

void PlaybackControls::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placePlaybackGroup();
}

void PlaybackControls::placePlaybackGroup() {
  // On one line there are four groups and so three gaps, plus the margins' 16.
  int oneLine = 16 + 3 * first_line_->spacing() + playback_group_->sizeHint().width();
  for (QWidget* g : lead_groups_) oneLine += g->sizeHint().width();
  const bool wrap = width() < oneLine;
  // Resizes come in long runs; the layouts are touched only when the answer changes, or the group
  // would be added again at each of them.
  if (wrap == wrapped_) return;
  wrapped_ = wrap;
  if (wrap) {
    first_line_->removeWidget(playback_group_);
    second_line_->addWidget(playback_group_);
    // Keeps the group at the left of its line instead of spread over the width.
    second_line_->addStretch(1);
  } else {
    // With the group out, what is left in the line is the stretch. takeAt gives up the item, so it
    // is deleted here; left in place, one more stretch would gather at each wrap.
    second_line_->removeWidget(playback_group_);
    while (QLayoutItem* item = second_line_->takeAt(0)) delete item;  // the stretch
    first_line_->addWidget(playback_group_);
  }
}

void PlaybackControls::setPlaybackButtonsVisible(bool visible) {
  playback_group_->setVisible(visible);
}

void PlaybackControls::refresh() {
  // While this is set, the field's and the slider's handlers take a change of value as the pane's
  // own and send no move back.
  refreshing_ = true;
  const Replayer& r = pane_.replayer();
  const ReplayerControls c = r.controls();
  const bool session = r.hasSession();
  action_[0]->setEnabled(session && c.previousAction);
  action_[1]->setEnabled(session && c.nextAction);
  hand_[0]->setEnabled(session && c.previousHand);
  hand_[1]->setEnabled(session && c.nextHand);
  for (int s = 0; s < 4; ++s) {
    QToolButton* b = streets_[static_cast<size_t>(s)];
    b->setEnabled(session && c.streets[static_cast<size_t>(s)]);
    // A click toggles a checkable button by itself; this puts the check back on the street the
    // replayer is at.
    b->setChecked(session && c.selectedStreet == s);
  }
  for (QToolButton* b : playback_) b->setEnabled(session);
  QToolButton* play = playback_[2];
  const QIcon& icon = pane_.playing() ? pause_icon_ : play_icon_;
  // QIcon has no comparison of its own, so the cache keys tell whether the look changes; an
  // unchanged icon causes no repaint.
  if (play->icon().cacheKey() != icon.cacheKey()) play->setIcon(icon);
  const QString tip = pane_.playing() ? "Pause" : "Play";
  if (play->toolTip() != tip) play->setToolTip(tip);
  const SessionControl sessions = pane_.sessionControl();
  // These follow the session list, not the loaded session, so a session can be chosen while none
  // is shown.
  session_[0]->setEnabled(sessions.older);
  session_[1]->setEnabled(sessions.newer);
  hand_field_->setEnabled(session);
  // A number being typed stays until it is entered: the table redraws (a
  // blinking seat, a playback step) refresh the controls several times a
  // second, and setting the value rewrites the field's text.
  const bool typing = hand_field_->hasFocus() &&
                      hand_field_->cleanText() != QString::number(hand_field_->value());
  // Setting even the value it holds repaints the field (and what lies
  // under it), twice a second while a seat blinks.
  if (session && !typing && hand_field_->value() != r.currentHand())
    hand_field_->setValue(r.currentHand());
  // A speed between the steps is snapped by the slider's handler without telling the pane: 30
  // shows as 25 while the pane keeps 30.
  speed_->setValue(pane_.playbackSpeed());
  refreshing_ = false;
}

}  // namespace tarnwick::replayer
