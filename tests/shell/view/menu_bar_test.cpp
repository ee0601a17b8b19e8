// The menus: every item of the menu bar with its key equivalent and the
// command it sends, no key used twice, Minimize offered only while the main
// window is active, the tray menu and the pop-up menus made at launch.

#include <gtest/gtest.h>

#include <QAction>
#include <QActionGroup>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSet>

#include "common/QtTestApp.h"
#include "common/RecordingMenuCommands.h"
#include "shell/view/MenuBar.h"
#include "shell/view/support/Png.h"

namespace tarnwick {
namespace {

using RecordingCommands = testing::RecordingMenuCommands;

// Builds the real menus on a window that sends its commands to a recorder, then finds items by
// their titles, triggers them and compares what was recorded. The recorder also answers whether
// the main window is active, which drives the state of Minimize. One table is the full list of the
// menu bar: its rows are checked first, and a count over the menus then shows that nothing else is
// there. Calls pile up in the recorder, so they are cleared before a trigger whose calls are
// checked alone. The tray menu and the pop-up menus are built by functions of their own and need
// no window.
QAction* findItem(QMenu* menu, const QString& title) {
  for (QAction* a : menu->actions())
    if (a->text() == title) return a;
  return nullptr;
}

// Titles are compared with their ampersand, which marks the mnemonic letter, so the HUD menu is
// found as H&UD. An entry of the bar without a menu is passed over, and a null result is left for
// the caller to assert on.
QMenu* findMenu(QMenuBar& bar, const QString& title) {
  for (QAction* a : bar.actions())
    if (a->text() == title && a->menu()) return a->menu();
  return nullptr;
}

// Covers the menu bar in three passes over the same menus: the table against the items, the items
// against the table's length and for repeated keys, and then the check marks.
TEST(MenuBar, EveryItemWithItsKeyAndCommand) {
  testing::qtTestApp();
  QMainWindow window;
  RecordingCommands commands;
  const MainMenus menus = buildMenuBar(*window.menuBar(), commands);

  struct Item {
    const char* menu;
    const char* title;
    const char* key;  // portable text, "" for none
    const char* command;
  } items[] = {
      {"&File", "Import New Hands", "Ctrl+R", "newfiles"},
      {"&File", "Add Hand History Folders...", "Ctrl+O", "newfolder"},
      {"&File", "Save Hand to the Desktop", "Ctrl+S", "savecurrenthand"},
      {"&File", "Save Session to the Desktop", "Ctrl+Shift+S", "savecurrentsession"},
      {"&File", "Print...", "Ctrl+P", "printwindow"},
      {"&File", "Copy Skipped Files to the Desktop", "", "saveskippedsessions"},
      {"&File", "Import Skipped Files Again", "", "rebuildskipped"},
      {"&File", "Rebuild Database...", "", "rebuild"},
      {"&File", "Preferences...", "Ctrl+,", "showpreferences"},
      {"&File", "Quit", "Ctrl+Q", "quit"},
      {"&View", "Green Table", "Ctrl+Alt+1", "settheme 0"},
      {"&View", "Gold Table", "Ctrl+Alt+2", "settheme 1"},
      {"&View", "Blue Table", "Ctrl+Alt+3", "settheme 2"},
      {"&View", "Grey Table", "Ctrl+Alt+4", "settheme 3"},
      {"&View", "Four-Colour Suits", "Ctrl+Shift+F", "togglefourcolorsuits"},
      {"&View", "Animate the Table", "Ctrl+Shift+A", "keyanimateplaybackpressed"},
      {"&View", "Learning Mode", "Ctrl+Shift+L", "togglelearningmode"},
      {"&View", "Chat Text", "Ctrl+Shift+T", "settextchatdrawer"},
      {"&View", "Playback Controls", "Ctrl+Shift+P", "showOrHidePlaybackControls"},
      {"&View", "Hide the Hero's Name", "Ctrl+Shift+H", "toggleHideHeroName"},
      {"&View", "Hide All Names", "Ctrl+Alt+H", "toggleHideAllNames"},
      {"&Replayer", "Start Hand Playback", "Space", "keyplaypausepressed"},
      {"&Replayer", "Start of the Hand", "Ctrl+Home", "keystarthandpressed"},
      {"&Replayer", "Previous Action\tLeft", "", "keyprevactionpressed"},
      {"&Replayer", "Next Action\tRight", "", "keynextactionpressed"},
      {"&Replayer", "Previous Street", "Ctrl+Left", "keyprevstreetpressed"},
      {"&Replayer", "Next Street", "Ctrl+Right", "keynextstreetpressed"},
      {"&Replayer", "End of the Hand", "Ctrl+End", "keyendhandpressed"},
      {"&Replayer", "Previous Hand", "Ctrl+Up", "keyprevhandpressed"},
      {"&Replayer", "Next Hand", "Ctrl+Down", "keynexthandpressed"},
      {"&Replayer", "Older Session", "Ctrl+PgDown", "keyprevsessionpressed"},
      {"&Replayer", "Newer Session", "Ctrl+PgUp", "keynextsessionpressed"},
      {"&Replayer", "Follow the Newest Hand", "Ctrl+L", "keylastlivehandpressed"},
      {"H&UD", "HUD", "Ctrl+H", "toggleHUD"},
      {"H&UD", "HUD Control Panel", "Ctrl+Shift+C", "toggleHUDcontrolPanel"},
      {"H&UD", "HUD over the Replayer", "", "toggleHUDonPlayback"},
      {"H&UD", "Grey Text for Small Samples", "", "togglegrayhudtext"},
      {"&Window", "Minimize", "Ctrl+M", "miniaturizewindow"},
      {"&Window", "Restore", "Ctrl+Shift+M", "deminiaturizewindow"},
      {"&Window", "Close", "Ctrl+W", "closewindow"},
      {"&Window", "Tarnwick", "Ctrl+0", "showmainwindow"},
      {"&Window", "Replayer", "Ctrl+1", "playbackpane"},
      {"&Window", "Graph", "Ctrl+2", "sessionpane"},
      {"&Window", "Statistics", "Ctrl+3", "statisticspane"},
      {"&Window", "Analysis", "Ctrl+4", "analysispane"},
      {"&Window", "Results", "Ctrl+5", "resultspane"},
      {"&Help", "Send Feedback...", "", "sendfeedback"},
  };
  // Counts the rows that were found and triggered, to be compared with the number of items on the
  // menus further down.
  int listed = 0;
  for (const auto& i : items) {
    SCOPED_TRACE(std::string(i.menu) + " / " + i.title);
    QMenu* menu = findMenu(*window.menuBar(), i.menu);
    ASSERT_TRUE(menu);
    QAction* action = findItem(menu, i.title);
    ASSERT_TRUE(action);
    // The two single-action items have their key after a tab in the title. Qt shows that part in
    // the shortcut column but binds no key, so their shortcut is expected to be empty like that of
    // items with no key.
    EXPECT_EQ(action->shortcut().toString(QKeySequence::PortableText), QString(i.key));
    // Without this the calls of earlier rows would still be in the list. The comparison below is
    // with a list of exactly one command, so an item that sends its command twice, or a second
    // one, fails too.
    commands.calls.clear();
    action->trigger();
    EXPECT_EQ(commands.calls, std::vector<std::string>{i.command});
    ++listed;
  }

  // Nothing on the menus beyond the table, and no key twice.
  int onMenus = 0;
  // Qt treats a shortcut shared by two enabled actions as ambiguous and triggers neither in the
  // usual way, so a repeated key would make both items useless from the keyboard.
  QSet<QString> keys;
  for (QAction* top : window.menuBar()->actions())
    for (QAction* a : top->menu()->actions()) {
      // Separators are actions as well and would spoil the count, since the table does not list
      // them.
      if (a->isSeparator()) continue;
      ++onMenus;
      const QString key = a->shortcut().toString(QKeySequence::PortableText);
      // Several items have no key, and the empty text would otherwise be reported as a key used
      // twice.
      if (key.isEmpty()) continue;
      EXPECT_FALSE(keys.contains(key)) << key.toStdString();
      keys.insert(key);
    }
  // The rows were all found above, so a larger number here means a menu item that the table does
  // not list. A new menu item therefore needs a row in the table.
  EXPECT_EQ(onMenus, listed);

  // One theme checked at a time; the toggles carry check marks.
  menus.theme_item[2]->trigger();
  EXPECT_TRUE(menus.theme_item[2]->isChecked());
  // The group and the item have to agree: triggering another theme moves the check mark, which is
  // why item 2 is unchecked again once item 0 is triggered.
  EXPECT_EQ(menus.themes->checkedAction(), menus.theme_item[2]);
  menus.theme_item[0]->trigger();
  EXPECT_FALSE(menus.theme_item[2]->isChecked());
  // The object name goes into the failure message, as the pointers in this list would not tell
  // which toggle has no check mark.
  for (QAction* toggle : {menus.four_color_suits_option, menus.animate_playback_option,
                          menus.learning_mode_option, menus.textchat_option,
                          menus.playback_control_item, menus.hide_hero_name_option,
                          menus.hide_all_names_option, menus.last_hand_mode_option,
                          menus.hud_option, menus.hud_control_option,
                          menus.hud_on_playback_option, menus.gray_hud_text_option})
    EXPECT_TRUE(toggle->isCheckable()) << toggle->objectName().toStdString();

  window.resize(720, 200);
  window.show();
  // Lets Qt handle the pending show and layout events, so that the bar has its final size when its
  // picture is taken.
  QCoreApplication::processEvents();
  testing::savePng(window.menuBar()->grab(), "menu_bar");
  for (QMenu* menu : {menus.file, menus.view, menus.replayer, menus.hud, menus.window, menus.help}) {
    // These menus have not been popped up, so they are given the size of their contents before
    // being drawn.
    menu->adjustSize();
    testing::savePng(menu->grab(), "menu_" + menu->objectName());
  }
}

// The state of Minimize is brought up to date when the Window menu is about to open. The test
// emits that signal by hand after each change of the recorder's answer, as the change alone tells
// the menu nothing.
TEST(MenuBar, MinimizeOnlyWhileTheMainWindowIsActive) {
  testing::qtTestApp();
  QMainWindow window;
  RecordingCommands commands;
  const MainMenus menus = buildMenuBar(*window.menuBar(), commands);
  commands.mainActive = false;
  emit menus.window->aboutToShow();
  EXPECT_FALSE(menus.minimize_window_option->isEnabled());
  // Empties the recorder so that the check below sees just what the disabled item sends.
  commands.calls.clear();
  menus.minimize_window_option->trigger();  // a disabled item sends nothing
  EXPECT_TRUE(commands.calls.empty());
  commands.mainActive = true;
  emit menus.window->aboutToShow();
  EXPECT_TRUE(menus.minimize_window_option->isEnabled());
}

// The tray menu is checked by its titles and commands, the pop-up menus by the state in which they
// start: their titles and, for most of them, that they hold no items yet.
TEST(MenuBar, TrayAndPopUpMenus) {
  testing::qtTestApp();
  RecordingCommands commands;
  auto tray = buildTrayMenu(commands);
  std::vector<std::string> titles;
  for (QAction* a : tray->actions())
    if (!a->isSeparator()) {
      titles.push_back(a->text().toStdString());
      // Triggering in the same pass as collecting the titles keeps both lists in menu order, so
      // the second title, HUD, belongs to the second command, toggleHUD.
      a->trigger();
    }
  EXPECT_EQ(titles, (std::vector<std::string>{"Show Tarnwick", "HUD", "Quit"}));
  EXPECT_EQ(commands.calls, (std::vector<std::string>{"showmainwindow", "toggleHUD", "quit"}));

  auto popups = setUpMenus();
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(popups->player_menu[i]->title(), "");
    // The index starts at 0 but the names start at 1: index 0 is player1_menu and index 3 is
    // player4_menu.
    EXPECT_EQ(popups->player_menu[i]->objectName(), QString("player%1_menu").arg(i + 1));
  }
  EXPECT_EQ(popups->analysis_player_menu->title(), "");
  for (size_t i = 0; i < 5; ++i) {
    // These menus start with a placeholder for a title, unlike the others here, whose titles are
    // empty.
    EXPECT_EQ(popups->statistics_stat_menu[i]->title(), "(none)");
    EXPECT_TRUE(popups->statistics_stat_menu[i]->isEmpty());
  }
  // The list holds the addresses of the members, so a member that was not set can be told by the
  // assertion below before its menu is used.
  for (const auto* m : {&popups->results_hero_menu, &popups->results_pokergame_menu,
                        &popups->results_sessiontype_menu, &popups->results_seatcount_menu,
                        &popups->results_buyin_menu, &popups->results_blinds_menu,
                        &popups->results_site_menu, &popups->results_modifier1_menu,
                        &popups->results_modifier2_menu, &popups->results_time_menu,
                        &popups->results_graphtype_menu,
                        &popups->results_bankroll_deposit_hero_menu,
                        &popups->results_bankroll_withdraw_hero_menu,
                        &popups->results_bankroll_edit_hero_menu,
                        &popups->results_bankroll_deposit_currency_menu,
                        &popups->results_bankroll_withdraw_currency_menu,
                        &popups->results_bankroll_edit_currency_menu}) {
    ASSERT_TRUE(*m);
    EXPECT_EQ((*m)->title(), "");
    EXPECT_TRUE((*m)->isEmpty());
  }
}

}  // namespace
}  // namespace tarnwick
