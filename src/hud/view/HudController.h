#pragma once

// The HUD as the application runs it: the X11 window source, the HUD core
// (WickHUD) and its worker, the HUD window, the data panels and the control
// panel, the one-second tick and the watch on the window source. It
// switches the HUD on and off, applies the user's choices to the HUD and
// keeps them in the preferences, turns clicks on the panels into data
// panels, and follows every published snapshot on the GUI thread.
//
// The application makes one after its database and statistic queries,
// calls start() once, hands over the live sessions through hud(), and
// sends the HUD menu commands to toggleHUD() / toggleControlPanel() /
// toggleOnPlayback() / toggleGrayText().

#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>

#include "hud/WickHUD.h"
#include "hud/view/HudControlPanel.h"
#include "hud/view/HudDataPanels.h"
#include "hud/view/HudOverlay.h"
#include "settings/Preferences.h"

class QSocketNotifier;

namespace tarnwick::hud {

class X11WindowSource;

class HudController : public QObject, public HudHost {
  Q_OBJECT

 public:
  // `source`: the window source to use (none: the X11 display's).
  HudController(Tarnwick_AppDelegate& database, statistics::StatisticQueries& queries,
                Preferences& prefs, std::function<void()> writePreferences,
                std::unique_ptr<WindowSource> source = {}, QObject* parent = nullptr);
  ~HudController() override;

  // Set-up at launch: the clients' settings, the worker, the choices of the
  // preferences; the HUD comes on when the preferences say so.
  void start();
  // Stops the worker (quit).
  void terminate();

  WickHUD& hud() { return *hud_; }
  HudOverlay& overlay() { return overlay_; }
  HudDataPanels& dataPanels() { return panels_; }
  HudControlPanel& controlPanel() { return control_; }
  // Whether the HUD runs. The preference (hud_is_on) is the player's
  // choice: a run where the HUD cannot follow the tables keeps it as it was
  // and runs without the HUD.
  bool isOn() const { return running_; }

  // The HUD menu commands.
  void toggleHUD();
  // The HUD switched by hand (menu, control panel).
  void setHUDOn(bool on);
  // The control panel's menu item. Its check mark is the player's choice
  // (hud_control_is_on): the panel shows while the HUD is on, or comes with
  // the HUD when it is off; the HUD hiding the panel while another
  // application is in front leaves it ticked. In a run where the HUD cannot
  // work the item is unticked, and choosing it says why.
  void toggleControlPanel();
  bool controlPanelTicked() const;
  // Whether one of the program's own windows other than its main window and
  // the HUD's panels (a dialog, the preferences or the bankroll window) is
  // the one in use: the control panel then stops floating above other
  // windows, so that the window in use stands above it.
  void setOwnWindowInUse(bool inUse);
  void toggleOnPlayback();
  void toggleGrayText();

  // The aggression factor's preference: whether it counts preflop.
  void setPreflopAF(bool includesPreflop);
  // Why the control panel is put away for a while: a new version
  // downloads; the first run's windows stand alone; an import's progress
  // window shows.
  enum class PanelHold : unsigned { Download = 1, FirstRun = 2, Progress = 4 };
  // While any hold is on the control panel stays hidden; once the last one
  // is released it comes back if the HUD and the panel are on.
  void holdControlPanel(PanelHold why, bool held);
  // Shows the control panel when the HUD and the panel are on and it is
  // not held.
  void showControlPanel();

  // How the user is told why the HUD stays off (a message box; tests
  // replace it).
  void setExplain(std::function<void(const QString&)> explain) { explain_ = std::move(explain); }

  // HudHost (worker thread).
  void hudPublished(std::shared_ptr<const HudSnapshot> snapshot) override;
  void longTermBusy(bool busy) override;

  // The last snapshot followed on the GUI thread.
  void follow(std::shared_ptr<const HudSnapshot> snapshot);

 signals:
  // The HUD's on state changed (the menu item's check mark).
  void hudStateChanged(bool on);
  // The control panel's menu item's check mark (controlPanelTicked).
  void controlPanelStateChanged(bool ticked);
  // Switching the HUD on while imports are set to never moved them to
  // every 15 seconds: the import timer must follow.
  void updateIntervalChanged(int seconds);

 private:
  void applyChoices();
  // The user's choice: the panel on (shown when the HUD is on) or put away.
  void setControlPanelOn(bool on);
  // `atLaunch`: the preferences turn it on, leaving the update interval as
  // it is (switching it on by hand moves "never" to 15 seconds).
  void switchOn(bool atLaunch);
  void choices(const HudChoices& c);
  void panelClicked(const PanelClick& click);
  void refreshPanels(const HudSnapshot& snapshot, bool click);
  // Whether the display tells its windows; when not, what it lacks (gap_).
  bool windowsAvailable();
  QString unavailableReason() const;

  Preferences& prefs_;
  std::function<void()> write_;
  std::unique_ptr<WindowSource> source_;
  X11WindowSource* x11_ = nullptr;  // the source when it is the X11 one
  std::unique_ptr<WickHUD> hud_;
  HudOverlay overlay_;
  HudDataPanels panels_;
  HudControlPanel control_;
  QTimer tick_;
  QSocketNotifier* notifier_ = nullptr;
  std::function<void(const QString&)> explain_;
  std::shared_ptr<const HudSnapshot> last_;
  unsigned control_held_ = 0;  // PanelHold bits
  bool running_ = false;
  // The HUD could not be switched on in this run: the display does not
  // tell its windows (gap_ says what it lacks).
  bool unavailable_ = false;
  WindowListGap gap_ = WindowListGap::none;
};

}  // namespace tarnwick::hud
