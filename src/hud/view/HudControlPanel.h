#pragma once

// The HUD control panel: a small window that floats beside the poker
// tables with the HUD switch, the six statistic pop-ups (one per panel
// slot, the closed pop-up in its slot's colour, the open list plain), the
// statistic interval, text or bar graphs, and the options for gray text on
// small samples and for the HUD over the program's own replayer table.
// It only shows values and tells the user's choices; the owner applies
// them to the HUD and keeps them in the preferences. Escape, Ctrl+W, the
// close box and the Close command put it away as the user's choice (closedByUser);
// the owner's own hide() does not. It floats above other windows (the
// poker tables) unless told that a window of the program's own is in use,
// which then stands above it (setKeptAbove).

#include <QWidget>
#include <array>

class QCheckBox;
class QComboBox;
class QPushButton;

namespace tarnwick::hud {

// The pop-up item title of a HUD statistic ID 0-26 ("" for the IDs
// without a statistic) and of a statistic interval 0-7.
const char* hudStatisticTitle(int statId);
const char* hudIntervalTitle(int interval);

struct HudChoices {
  bool hudOn = false;
  std::array<int, 6> stats{17, 0, 1, 2, 3, 20};
  int interval = 2;
  bool graphs = false;
  bool grayText = false;
  bool onPlayback = true;
};

class HudControlPanel : public QWidget {
  Q_OBJECT

 public:
  explicit HudControlPanel(QWidget* parent = nullptr);
  // Shows the values without telling them as choices.
  void setChoices(const HudChoices& choices);
  QComboBox* statPopup(int slot) const { return stats_[static_cast<std::size_t>(slot)]; }
  QComboBox* intervalPopup() const { return interval_; }
  QCheckBox* hudSwitch() const { return hudOn_; }
  QPushButton* graphsButton() const { return graphs_; }
  QCheckBox* grayTextOption() const { return grayText_; }
  QCheckBox* onPlaybackOption() const { return onPlayback_; }
  // Whether the window floats above the others (the window manager's
  // "above" state, changed in place on a window shown); it starts so.
  void setKeptAbove(bool above);
  bool keptAbove() const;

 signals:
  void hudSwitched(bool on);
  // Also told when the statistic shown is chosen again.
  void statChosen(int slot, int statId);
  void intervalChosen(int interval);
  void graphsChosen(bool on);
  void grayTextChosen(bool on);
  void onPlaybackChosen(bool on);
  // The user put the panel away (Escape, Ctrl+W, the close box, Close).
  void closedByUser();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  std::array<QComboBox*, 6> stats_{};
  QComboBox* interval_ = nullptr;
  QCheckBox* hudOn_ = nullptr;
  QPushButton* text_ = nullptr;
  QPushButton* graphs_ = nullptr;
  QCheckBox* grayText_ = nullptr;
  QCheckBox* onPlayback_ = nullptr;
  bool setting_ = false;
};

}  // namespace tarnwick::hud
