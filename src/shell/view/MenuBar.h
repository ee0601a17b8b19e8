#pragma once

// The program's menus: the main window's menu bar with every command and
// its key equivalent, the tray icon's menu, and the pop-up menus that the
// panes' pop-up buttons fill. The builder only makes menus and forwards:
// each item calls one method of MenuCommands, which the controller
// implements.

#include <array>
#include <memory>

class QAction;
class QActionGroup;
class QMenu;
class QMenuBar;

namespace tarnwick {

// One method per menu command.
class MenuCommands {
 public:
  virtual ~MenuCommands() = default;

  // File.
  virtual void newfiles() = 0;
  virtual void newfolder() = 0;
  virtual void savecurrenthand() = 0;
  virtual void savecurrentsession() = 0;
  virtual void printwindow() = 0;
  virtual void saveskippedsessions() = 0;
  virtual void rebuildskipped() = 0;
  virtual void rebuild() = 0;
  virtual void showpreferences() = 0;
  virtual void quit() = 0;

  // View: the table's theme (0-3) and the replayer's display switches.
  virtual void settheme(int themeId) = 0;
  virtual void togglefourcolorsuits() = 0;
  virtual void keyanimateplaybackpressed() = 0;
  virtual void togglelearningmode() = 0;
  virtual void settextchatdrawer() = 0;
  virtual void showOrHidePlaybackControls() = 0;
  virtual void toggleHideHeroName() = 0;
  virtual void toggleHideAllNames() = 0;

  // Replayer keys.
  virtual void keyplaypausepressed() = 0;
  virtual void keystarthandpressed() = 0;
  virtual void keyprevactionpressed() = 0;
  virtual void keynextactionpressed() = 0;
  virtual void keyprevstreetpressed() = 0;
  virtual void keynextstreetpressed() = 0;
  virtual void keyendhandpressed() = 0;
  virtual void keyprevhandpressed() = 0;
  virtual void keynexthandpressed() = 0;
  virtual void keyprevsessionpressed() = 0;
  virtual void keynextsessionpressed() = 0;
  virtual void keylastlivehandpressed() = 0;

  // HUD.
  virtual void toggleHUD() = 0;
  virtual void toggleHUDcontrolPanel() = 0;
  virtual void toggleHUDonPlayback() = 0;
  virtual void togglegrayhudtext() = 0;

  // Window.
  virtual void miniaturizewindow() = 0;
  virtual void deminiaturizewindow() = 0;
  virtual void closewindow() = 0;
  virtual void showmainwindow() = 0;
  virtual void playbackpane() = 0;
  virtual void sessionpane() = 0;  // the graph pane
  virtual void statisticspane() = 0;
  virtual void analysispane() = 0;
  virtual void resultspane() = 0;

  // Help.
  virtual void sendfeedback() = 0;

  // Minimize is offered only while the main window is the active window.
  virtual bool mainWindowIsActive() const = 0;
};

// The menus of the menu bar and the items whose state the controller shows
// (check marks, enabling, the play item's title). Owned by the menu bar.
struct MainMenus {
  QMenu* file = nullptr;
  QMenu* view = nullptr;
  QMenu* replayer = nullptr;
  QMenu* hud = nullptr;
  QMenu* window = nullptr;
  QMenu* help = nullptr;

  std::array<QAction*, 4> theme_item{};  // theme_0_item .. theme_3_item, data = theme id
  QActionGroup* themes = nullptr;
  QAction* four_color_suits_option = nullptr;
  QAction* animate_playback_option = nullptr;
  QAction* learning_mode_option = nullptr;
  QAction* textchat_option = nullptr;
  QAction* playback_control_item = nullptr;
  QAction* hide_hero_name_option = nullptr;
  QAction* hide_all_names_option = nullptr;
  QAction* play_pause_item = nullptr;  // "Start Hand Playback" / "Pause Hand Playback"
  QAction* last_hand_mode_option = nullptr;
  QAction* hud_option = nullptr;
  QAction* hud_control_option = nullptr;
  QAction* hud_on_playback_option = nullptr;
  QAction* gray_hud_text_option = nullptr;
  QAction* minimize_window_option = nullptr;
  QAction* main_window_item = nullptr;
};

// Fills `bar` with the program's menus. `commands` must outlive the bar.
MainMenus buildMenuBar(QMenuBar& bar, MenuCommands& commands);

// The tray icon's menu: show the main window, the HUD switch, quit.
std::unique_ptr<QMenu> buildTrayMenu(MenuCommands& commands);

// The pop-up menus made at launch and kept until the process ends; the
// panes fill them.
struct PopupMenus {
  std::array<std::unique_ptr<QMenu>, 4> player_menu;  // player1_menu .. player4_menu
  std::unique_ptr<QMenu> analysis_player_menu;
  std::array<std::unique_ptr<QMenu>, 5> statistics_stat_menu;  // statistics_stat1_menu ..
  std::unique_ptr<QMenu> results_hero_menu;
  std::unique_ptr<QMenu> results_pokergame_menu;
  std::unique_ptr<QMenu> results_sessiontype_menu;
  std::unique_ptr<QMenu> results_seatcount_menu;
  std::unique_ptr<QMenu> results_buyin_menu;
  std::unique_ptr<QMenu> results_blinds_menu;
  std::unique_ptr<QMenu> results_site_menu;
  std::unique_ptr<QMenu> results_modifier1_menu;
  std::unique_ptr<QMenu> results_modifier2_menu;
  std::unique_ptr<QMenu> results_time_menu;
  std::unique_ptr<QMenu> results_graphtype_menu;
  std::unique_ptr<QMenu> results_bankroll_deposit_hero_menu;
  std::unique_ptr<QMenu> results_bankroll_withdraw_hero_menu;
  std::unique_ptr<QMenu> results_bankroll_edit_hero_menu;
  std::unique_ptr<QMenu> results_bankroll_deposit_currency_menu;
  std::unique_ptr<QMenu> results_bankroll_withdraw_currency_menu;
  std::unique_ptr<QMenu> results_bankroll_edit_currency_menu;
  ~PopupMenus();
};

// Makes the pop-up menus, empty: the player menus titled "", the statistic
// menus "(none)", the results and bankroll menus "".
std::unique_ptr<PopupMenus> setUpMenus();

}  // namespace tarnwick
