/*
 * Builds the menus as Qt objects and wires them to MenuCommands; no command is carried out here. A
 * helper makes an ordinary item and ties its activation to a member function pointer, while the
 * theme items come from a loop because their command takes an id. Nothing is ticked after
 * building: the caller sets check marks through the pointers in MainMenus. The one state followed
 * here is whether Minimize is enabled, which is asked of the commands object again when focus
 * moves or the Window menu opens. The tray and pop-up menus have no parent and belong to the
 * pointers returned.
 */
#include "shell/view/MenuBar.h"

#include <QAction>
#include <QActionGroup>
#include <QGuiApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QWindow>

namespace tarnwick {

namespace {

using Command = void (MenuCommands::*)();

// One item: its title, key equivalent (empty: none), object name (the
// outlet or the action it sends) and command.
QAction* item(QMenu* menu, MenuCommands& commands, const QString& title, const QString& key,
              const char* name, Command command, bool checkable = false) {
  // The menu owns the action it makes, so the returned pointer lasts as long as the menu and the
  // caller must not delete it.
  QAction* action = menu->addAction(title);
  action->setObjectName(name);
  // An empty key leaves the action without a shortcut, as for "Rebuild Database...". In portable
  // text "Ctrl" stands for the Command key on macOS.
  if (!key.isEmpty()) action->setShortcut(QKeySequence(key, QKeySequence::PortableText));
  action->setCheckable(checkable);
  // Qt sends triggered for a click, a shortcut or trigger(), but not for setChecked(), so the
  // controller can correct a check mark without running the command again. A checkable item has
  // already flipped its mark when the command runs. The commands object is held by reference and
  // must outlive the action; the action as context ends the connection with it.
  QObject::connect(action, &QAction::triggered, action,
                   [&commands, command] { (commands.*command)(); });
  return action;
}

// Indexed by theme id: entry 0 is the title of the item that sends settheme(0). Reordering the
// titles would change which id a title sends.
const char* const kThemeTitles[4] = {"Green Table", "Gold Table", "Blue Table", "Grey Table"};

}  // namespace

// Fills the bar from left to right in the order of the calls below and returns plain pointers into
// it, which go stale when the bar is destroyed. Items made through item() carry an object name:
// the MainMenus field where the pointer is kept, otherwise the name of the command, so the rest
// can still be found by name.
MainMenus buildMenuBar(QMenuBar& bar, MenuCommands& c) {
  using M = MenuCommands;
  MainMenus m;

  m.file = bar.addMenu("&File");
  m.file->setObjectName("file_menu");
  item(m.file, c, "Import New Hands", "Ctrl+R", "newfiles", &M::newfiles);
  item(m.file, c, "Add Hand History Folders...", "Ctrl+O", "newfolder", &M::newfolder);
  m.file->addSeparator();
  item(m.file, c, "Save Hand to the Desktop", "Ctrl+S", "savecurrenthand", &M::savecurrenthand);
  item(m.file, c, "Save Session to the Desktop", "Ctrl+Shift+S", "savecurrentsession",
       &M::savecurrentsession);
  item(m.file, c, "Print...", "Ctrl+P", "printwindow", &M::printwindow);
  m.file->addSeparator();
  item(m.file, c, "Copy Skipped Files to the Desktop", "", "saveskippedsessions",
       &M::saveskippedsessions);
  item(m.file, c, "Import Skipped Files Again", "", "rebuildskipped", &M::rebuildskipped);
  item(m.file, c, "Rebuild Database...", "", "rebuild", &M::rebuild);
  m.file->addSeparator();
  // The roles let Qt move this item and Quit into the application menu on macOS, whatever menu
  // they were added to.
  item(m.file, c, "Preferences...", "Ctrl+,", "showpreferences", &M::showpreferences)
      ->setMenuRole(QAction::PreferencesRole);
  m.file->addSeparator();
  item(m.file, c, "Quit", "Ctrl+Q", "quit", &M::quit)->setMenuRole(QAction::QuitRole);

  m.view = bar.addMenu("&View");
  m.view->setObjectName("view_menu");
  m.themes = new QActionGroup(m.view);
  // Ticking one theme unticks the others, so the controller needs to check just the current one.
  // Choosing the ticked theme again leaves it ticked but still sends triggered, so settheme can
  // arrive with the id already in use.
  m.themes->setExclusive(true);
  for (int id = 0; id < 4; ++id) {
    QAction* theme = m.view->addAction(kThemeTitles[id]);
    // Names and data count from 0 but keys from 1: id 0 is theme_0_item with Ctrl+Alt+1, id 3 is
    // theme_3_item with Ctrl+Alt+4.
    theme->setObjectName(QString("theme_%1_item").arg(id));
    theme->setData(id);
    theme->setCheckable(true);
    theme->setShortcut(
        QKeySequence(QString("Ctrl+Alt+%1").arg(id + 1), QKeySequence::PortableText));
    m.themes->addAction(theme);
    // The id is captured by value because the loop variable is gone when the item is used; item()
    // cannot serve here, since its commands take no argument.
    QObject::connect(theme, &QAction::triggered, theme, [&c, id] { c.settheme(id); });
    m.theme_item[static_cast<size_t>(id)] = theme;
  }
  m.view->addSeparator();
  m.four_color_suits_option = item(m.view, c, "Four-Colour Suits", "Ctrl+Shift+F",
                                   "four_color_suits_option", &M::togglefourcolorsuits, true);
  m.animate_playback_option = item(m.view, c, "Animate the Table", "Ctrl+Shift+A",
                                   "animate_playback_option", &M::keyanimateplaybackpressed, true);
  m.learning_mode_option = item(m.view, c, "Learning Mode", "Ctrl+Shift+L", "learning_mode_option",
                                &M::togglelearningmode, true);
  m.view->addSeparator();
  m.textchat_option =
      item(m.view, c, "Chat Text", "Ctrl+Shift+T", "textchat_option", &M::settextchatdrawer, true);
  m.playback_control_item = item(m.view, c, "Playback Controls", "Ctrl+Shift+P",
                                 "playback_control_item", &M::showOrHidePlaybackControls, true);
  m.view->addSeparator();
  m.hide_hero_name_option = item(m.view, c, "Hide the Hero's Name", "Ctrl+Shift+H",
                                 "hide_hero_name_option", &M::toggleHideHeroName, true);
  m.hide_all_names_option = item(m.view, c, "Hide All Names", "Ctrl+Alt+H", "hide_all_names_option",
                                 &M::toggleHideAllNames, true);

  m.replayer = bar.addMenu("&Replayer");
  m.replayer->setObjectName("replayer_menu");
  // Not checkable: whether a hand is playing is shown by changing the title, so the pointer is
  // kept.
  m.play_pause_item = item(m.replayer, c, "Start Hand Playback", "Space", "play_pause_item",
                           &M::keyplaypausepressed);
  m.replayer->addSeparator();
  item(m.replayer, c, "Start of the Hand", "Ctrl+Home", "keystarthandpressed",
       &M::keystarthandpressed);
  // Left and Right are the table's own keys (the session table and the
  // search fields keep theirs): shown in the title, not taken as shortcuts.
  item(m.replayer, c, "Previous Action\tLeft", "", "keyprevactionpressed",
       &M::keyprevactionpressed);
  // QMenu draws the text after a tab in the column where shortcuts appear, so the item looks as if
  // it had the key while no shortcut is registered.
  item(m.replayer, c, "Next Action\tRight", "", "keynextactionpressed",
       &M::keynextactionpressed);
  item(m.replayer, c, "Previous Street", "Ctrl+Left", "keyprevstreetpressed",
       &M::keyprevstreetpressed);
  item(m.replayer, c, "Next Street", "Ctrl+Right", "keynextstreetpressed",
       &M::keynextstreetpressed);
  item(m.replayer, c, "End of the Hand", "Ctrl+End", "keyendhandpressed", &M::keyendhandpressed);
  m.replayer->addSeparator();
  item(m.replayer, c, "Previous Hand", "Ctrl+Up", "keyprevhandpressed", &M::keyprevhandpressed);
  item(m.replayer, c, "Next Hand", "Ctrl+Down", "keynexthandpressed", &M::keynexthandpressed);
  // Previous means older in time: Page Down goes to the older session, Page Up to the newer one.
  item(m.replayer, c, "Older Session", "Ctrl+PgDown", "keyprevsessionpressed",
       &M::keyprevsessionpressed);
  item(m.replayer, c, "Newer Session", "Ctrl+PgUp", "keynextsessionpressed",
       &M::keynextsessionpressed);
  m.replayer->addSeparator();
  m.last_hand_mode_option = item(m.replayer, c, "Follow the Newest Hand", "Ctrl+L",
                                 "last_hand_mode_option", &M::keylastlivehandpressed, true);

  // The mnemonic is the U, because Alt+H already opens Help; two menus with the same letter would
  // be ambiguous.
  m.hud = bar.addMenu("H&UD");
  m.hud->setObjectName("hud_menu");
  m.hud_option = item(m.hud, c, "HUD", "Ctrl+H", "hud_option", &M::toggleHUD, true);
  m.hud_control_option = item(m.hud, c, "HUD Control Panel", "Ctrl+Shift+C", "hud_control_option",
                              &M::toggleHUDcontrolPanel, true);
  m.hud_on_playback_option = item(m.hud, c, "HUD over the Replayer", "", "hud_on_playback_option",
                                  &M::toggleHUDonPlayback, true);
  m.gray_hud_text_option = item(m.hud, c, "Grey Text for Small Samples", "", "gray_hud_text_option",
                                &M::togglegrayhudtext, true);

  m.window = bar.addMenu("&Window");
  m.window->setObjectName("window_menu");
  m.minimize_window_option =
      item(m.window, c, "Minimize", "Ctrl+M", "minimize_window_option", &M::miniaturizewindow);
  item(m.window, c, "Restore", "Ctrl+Shift+M", "deminiaturizewindow", &M::deminiaturizewindow);
  item(m.window, c, "Close", "Ctrl+W", "closewindow", &M::closewindow);
  m.window->addSeparator();
  m.main_window_item =
      item(m.window, c, "Tarnwick", "Ctrl+0", "main_window_item", &M::showmainwindow);
  m.window->addSeparator();
  item(m.window, c, "Replayer", "Ctrl+1", "playbackpane", &M::playbackpane);
  item(m.window, c, "Graph", "Ctrl+2", "sessionpane", &M::sessionpane);
  item(m.window, c, "Statistics", "Ctrl+3", "statisticspane", &M::statisticspane);
  item(m.window, c, "Analysis", "Ctrl+4", "analysispane", &M::analysispane);
  item(m.window, c, "Results", "Ctrl+5", "resultspane", &M::resultspane);

  m.help = bar.addMenu("&Help");
  m.help->setObjectName("help_menu");
  item(m.help, c, "Send Feedback...", "", "sendfeedback", &M::sendfeedback);

  // Minimize only while the main window is the active one: checked when the
  // menu opens and whenever another window becomes active, so that its key
  // follows the same rule.
  QAction* minimize = m.minimize_window_option;
  // Copied into both connections below, so it holds the action pointer by value and the controller
  // by reference. Disabling the action also stops Ctrl+M, not just the click.
  auto update = [minimize, &c] { minimize->setEnabled(c.mainWindowIsActive()); };
  QObject::connect(m.window, &QMenu::aboutToShow, minimize, update);
  // The application outlives the menus, so the action must be the context here: otherwise a focus
  // change after the bar is gone would touch a deleted action. Without a QGuiApplication the
  // menu's own signal still updates the item.
  if (auto* app = qobject_cast<QGuiApplication*>(QGuiApplication::instance()))
    QObject::connect(app, &QGuiApplication::focusWindowChanged, minimize, update);
  // Sets the first state before a signal has come. This calls mainWindowIsActive() during the
  // build, so the controller must already be able to answer it.
  update();
  return m;
}

// These items are separate from those of the menu bar: ticking the HUD item there does not tick
// this one. No pointer to it is returned, so it is reached by its object name "toggleHUD",
// searched from this menu. The items have no keys, which would clash with those of the bar.
std::unique_ptr<QMenu> buildTrayMenu(MenuCommands& c) {
  auto menu = std::make_unique<QMenu>();
  menu->setObjectName("tray_menu");
  item(menu.get(), c, "Show Tarnwick", "", "showmainwindow", &MenuCommands::showmainwindow);
  item(menu.get(), c, "HUD", "", "toggleHUD", &MenuCommands::toggleHUD, true);
  menu->addSeparator();
  item(menu.get(), c, "Quit", "", "quit", &MenuCommands::quit);
  return menu;
}

// Defined here, where QMenu is a complete type; the header just declares it, and unique_ptr cannot
// delete an incomplete type.
PopupMenus::~PopupMenus() = default;

// The menus are made without a parent, so the struct alone deletes them; giving one a parent that
// dies first would lead to a double deletion.
std::unique_ptr<PopupMenus> setUpMenus() {
  auto p = std::make_unique<PopupMenus>();
  auto make = [](const QString& title, const QString& name) {
    auto menu = std::make_unique<QMenu>(title);
    menu->setObjectName(name);
    return menu;
  };
  // Array index 0 is player1_menu, index 3 is player4_menu; the statistic menus below count from 1
  // in the same way.
  for (size_t i = 0; i < p->player_menu.size(); ++i)
    p->player_menu[i] = make("", QString("player%1_menu").arg(i + 1));
  p->analysis_player_menu = make("", "analysis_player_menu");
  for (size_t i = 0; i < p->statistics_stat_menu.size(); ++i)
    p->statistics_stat_menu[i] = make("(none)", QString("statistics_stat%1_menu").arg(i + 1));
  p->results_hero_menu = make("", "results_hero_menu");
  p->results_pokergame_menu = make("", "results_pokergame_menu");
  p->results_sessiontype_menu = make("", "results_sessiontype_menu");
  p->results_seatcount_menu = make("", "results_seatcount_menu");
  p->results_buyin_menu = make("", "results_buyin_menu");
  p->results_blinds_menu = make("", "results_blinds_menu");
  p->results_site_menu = make("", "results_site_menu");
  p->results_modifier1_menu = make("", "results_modifier1_menu");
  p->results_modifier2_menu = make("", "results_modifier2_menu");
  p->results_time_menu = make("", "results_time_menu");
  p->results_graphtype_menu = make("", "results_graphtype_menu");
  // Deposit, withdraw and edit have their own hero and currency menus, so filling one leaves the
  // others as they were.
  p->results_bankroll_deposit_hero_menu = make("", "results_bankroll_deposit_hero_menu");
  p->results_bankroll_withdraw_hero_menu = make("", "results_bankroll_withdraw_hero_menu");
  p->results_bankroll_edit_hero_menu = make("", "results_bankroll_edit_hero_menu");
  p->results_bankroll_deposit_currency_menu = make("", "results_bankroll_deposit_currency_menu");
  p->results_bankroll_withdraw_currency_menu = make("", "results_bankroll_withdraw_currency_menu");
  p->results_bankroll_edit_currency_menu = make("", "results_bankroll_edit_currency_menu");
  return p;
}

}  // namespace tarnwick
