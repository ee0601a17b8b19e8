#pragma once

// The replayer's control bar under the table: previous and next action, the
// street buttons, previous and next hand with the hand number, the five
// playback buttons (start of hand, previous street, play or pause, next
// street, end of hand), the speed slider and the session control. Each
// control calls the pane's move; refresh() shows which can be clicked.

#include <QIcon>
#include <QWidget>
#include <array>

class QSlider;
class QSpinBox;
class QToolButton;
class QHBoxLayout;

namespace tarnwick::replayer {

class ReplayerPane;

class PlaybackControls : public QWidget {
  Q_OBJECT
 public:
  PlaybackControls(ReplayerPane& pane, QWidget* parent = nullptr);

  // Enables, the play or pause look, the hand number and the speed as the
  // pane has them now.
  void refresh();
  // The playback buttons, the speed slider and the session control shown
  // or hidden.
  void setPlaybackButtonsVisible(bool visible);

  QToolButton* actionButton(int segment) const { return action_[static_cast<size_t>(segment)]; }
  QToolButton* streetButton(int street) const { return streets_[static_cast<size_t>(street)]; }
  QToolButton* handButton(int segment) const { return hand_[static_cast<size_t>(segment)]; }
  QToolButton* playbackButton(int segment) const {
    return playback_[static_cast<size_t>(segment)];
  }
  QToolButton* sessionButton(int segment) const { return session_[static_cast<size_t>(segment)]; }
  QSlider* speedSlider() const { return speed_; }
  QSpinBox* handField() const { return hand_field_; }
  // Whether the playback buttons, speed and session control stand on a
  // line of their own (the bar is too narrow for one line).
  bool wrapped() const { return wrapped_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  // The playback group on the first line when the bar is wide enough for
  // it, else on the second.
  void placePlaybackGroup();

  ReplayerPane& pane_;
  std::array<QToolButton*, 2> action_{};
  std::array<QToolButton*, 4> streets_{};
  std::array<QToolButton*, 2> hand_{};
  std::array<QToolButton*, 5> playback_{};
  std::array<QToolButton*, 2> session_{};
  QWidget* playback_group_ = nullptr;
  QHBoxLayout* first_line_ = nullptr;
  QHBoxLayout* second_line_ = nullptr;
  std::array<QWidget*, 3> lead_groups_{};
  bool wrapped_ = false;
  QSlider* speed_ = nullptr;
  QSpinBox* hand_field_ = nullptr;
  // The play button's two icons, made once: an icon made anew at each
  // refresh would leave another drawing of it in Qt's pixmap cache each
  // time the button is painted.
  QIcon play_icon_, pause_icon_;
  bool refreshing_ = false;
};

}  // namespace tarnwick::replayer
