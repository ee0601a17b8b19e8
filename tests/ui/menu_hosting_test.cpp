// The main window's menus with the program behind them: every item of the
// menu bar does what it names (no item without an effect), the check marks
// and the play item's title follow what they stand for.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QUrl>
#include <functional>
#include <set>

#include "app/MainWindow.h"
#include "app/MenuHosting.h"
#include "app/PreferencesWindow.h"
#include "app/WickController.h"
#include "model/SupportDict.h"
#include "replayer/view/ReplayerPane.h"
#include "ui/support/HistoryTables.h"

namespace tarnwick::testing {
namespace {

// Runs the real main window's menu actions on the six-table fixture and compares the program's
// state before and after. The first test pairs each menu action, by object name, with a function
// that reads the state it should change and an optional step that prepares it. It then walks the
// menu bar, triggers each action once and expects a different reading. The other two check exact
// outcomes: texts, check marks and the stored HUD setting, then the window's state and size. The
// tests share nothing, as each builds its own fixture, but within the first one the actions run on
// the state earlier ones left.
std::string str(bool b) { return b ? "1" : "0"; }

TEST(MenuHosting, EveryMenuItemDoesWhatItNames) {
  SixTables t;
  WickController& c = *t.c;
  MainWindow& w = *c.mainWindow();
  replayer::ReplayerPane& pane = w.replayerPane();
  MenuHosting& menus = c.menuHosting();
  const Preferences& prefs = c.preferences();
  t.choose("Lyra");
  t.rig.rebuild->cancel = true;

  std::vector<std::string> printed;
  std::vector<std::string> opened;
  // Printing and opening links are replaced by recorders, so the test reaches no printer or mail
  // program and can count the calls afterwards.
  menus.setPrinter([&](QWidget* shown) { printed.push_back(shown->objectName().toStdString()); });
  menus.setUrlOpener([&](const QUrl& url) {
    opened.push_back(url.toString().toStdString());
    return true;
  });

  using Observe = std::function<std::string()>;
  const Observe message = [&] { return w.tableMessage().toStdString(); };
  // Hand, street and step joined by slashes, such as "1/0/2", so a move in just one of the three
  // already changes the text.
  const Observe position = [&] {
    return std::to_string(pane.replayer().currentHand()) + "/" +
           std::to_string(pane.replayer().position().street) + "/" +
           std::to_string(pane.replayer().position().step);
  };
  const Observe currentPane = [&] { return std::to_string(w.currentPane()); };
  // An import started, or the message that one runs.
  const Observe import = [&] {
    // The number of imports started, followed directly by the message. Either one changing makes
    // the text differ, so "0" with an empty message becomes "1" once an import starts.
    return std::to_string(t.rig.import->starts.size()) + w.tableMessage().toStdString();
  };
  // Each item: what it changes, and what to do before it (the state it
  // needs).
  struct Item {
    // Called twice, before and after the trigger. It must read live state and change nothing
    // itself.
    Observe observe;
    // May be empty, when the item needs no preparation. The loop tests for that, since calling an
    // empty std::function throws.
    std::function<void()> before;
  };
  // Keyed by the action's object name. The map's order is not the order of the run, which is the
  // menu bar's. A row must make sure its item causes a change: theme 0 first switches to theme 3,
  // because choosing a theme already in use would read the same before and after.
  std::map<std::string, Item> items = {
      {"newfiles", {import, [&] { w.setTableMessage(""); }}},
      {"newfolder", {currentPane, [&] { w.showPane(MainWindow::GraphPane); }}},
      {"savecurrenthand", {message, {}}},
      {"savecurrentsession", {message, [&] { w.setTableMessage(""); }}},
      {"printwindow", {[&] { return std::to_string(printed.size()); }, {}}},
      {"saveskippedsessions", {message, [&] { w.setTableMessage(""); }}},
      {"rebuildskipped",
       {import,
        [&] {
          w.setTableMessage("");
          // Puts one skipped file in the support dictionary, replacing what was listed there, so
          // that the item has something to rebuild.
          c.supportDict()->modify([](PlistValue& root) {
            PlistValue skipped = PlistValue::dict();
            skipped.set("/history/a.txt", "1");
            root.set("skipped", skipped);
          });
        }}},
      {"rebuild", {message, [&] { w.setTableMessage(""); }}},
      {"showpreferences", {[&] { return str(c.preferencesWindow()->isVisible()); }, {}}},
      {"theme_0_item", {[&] { return std::to_string(prefs.theme_id); }, [&] { c.settheme(3); }}},
      {"theme_1_item", {[&] { return std::to_string(prefs.theme_id); }, {}}},
      {"theme_2_item", {[&] { return std::to_string(prefs.theme_id); }, {}}},
      {"theme_3_item", {[&] { return std::to_string(prefs.theme_id); }, {}}},
      {"four_color_suits_option", {[&] { return str(pane.settings().fourColourSuits); }, {}}},
      {"animate_playback_option", {[&] { return str(pane.animate()); }, {}}},
      {"learning_mode_option", {[&] { return str(pane.learningMode()); }, {}}},
      {"textchat_option", {[&] { return str(pane.chatDrawerOpen()); }, {}}},
      {"playback_control_item", {[&] { return str(pane.playbackControlsShown()); }, {}}},
      {"hide_hero_name_option", {[&] { return std::to_string(pane.hideNames()); }, {}}},
      {"hide_all_names_option", {[&] { return std::to_string(pane.hideNames()); }, {}}},
      {"play_pause_item", {[&] { return str(pane.playing()); }, {}}},
      {"keystarthandpressed", {position, [&] { pane.gotoendofhand(); }}},
      {"keyprevactionpressed", {position, [&] { pane.selecthand(1); pane.gotoendofhand(); }}},
      {"keynextactionpressed", {position, [&] { pane.selecthand(1); pane.gotostartofhand(); }}},
      {"keyprevstreetpressed", {position, [&] { pane.selecthand(1); pane.gotoendofhand(); }}},
      {"keynextstreetpressed", {position, [&] { pane.selecthand(1); pane.gotostartofhand(); }}},
      {"keyendhandpressed", {position, [&] { pane.gotostartofhand(); }}},
      {"keyprevhandpressed", {position, [&] { pane.selecthand(3); }}},
      {"keynexthandpressed", {position, [&] { pane.selecthand(1); }}},
      {"keyprevsessionpressed", {[&] { return t.shownTable(); }, {}}},
      {"keynextsessionpressed", {[&] { return t.shownTable(); }, {}}},
      {"last_hand_mode_option", {[&] { return str(pane.lastHandMode()); }, {}}},
      {"hud_option", {[&] { return str(prefs.hud_is_on); }, {}}},
      {"hud_control_option", {[&] { return str(prefs.hud_control_is_on); }, {}}},
      {"hud_on_playback_option", {[&] { return str(prefs.hud_on_playback_is_on); }, {}}},
      {"gray_hud_text_option", {[&] { return str(prefs.gray_hud_text_option_is_on); }, {}}},
      {"minimize_window_option",
       {[&] { return str(w.isMinimized()); }, [&] { w.showNormal(); w.activateWindow(); }}},
      {"deminiaturizewindow", {[&] { return str(w.isMinimized()); }, [&] { w.showMinimized(); }}},
      {"closewindow",
       {[&] { return str(c.preferencesWindow()->isVisible()); },
        [&] {
          c.showpreferences();
          // The preferences window is made the active one, so that the close item acts on it and
          // not on the main window.
          QApplication::setActiveWindow(c.preferencesWindow());
        }}},
      {"main_window_item", {[&] { return str(w.isVisible()); }, [&] { w.hide(); }}},
      {"playbackpane", {currentPane, [&] { w.showPane(MainWindow::ResultsPane); }}},
      {"sessionpane", {currentPane, {}}},
      {"statisticspane", {currentPane, {}}},
      {"analysispane", {currentPane, {}}},
      {"resultspane", {currentPane, {}}},
      {"sendfeedback", {[&] { return std::to_string(opened.size()); }, {}}},
      {"quit", {[&] { return std::to_string(t.rig.exits.size()); }, {}}},
  };

  // Every item of the menu bar is in the table, and quit goes last.
  std::vector<QAction*> actions;
  // Goes one level deep: each top-level entry must have a menu, and a submenu inside it would
  // count as a single item needing a row of its own.
  for (QAction* top : w.menuBar()->actions())
    for (QAction* a : top->menu()->actions())
      if (!a->isSeparator()) {
        const std::string name = a->objectName().toStdString();
        EXPECT_TRUE(items.count(name)) << "an item without a case: " << name;
        // Quit is held back here and appended after the loop, so it still runs exactly once, after
        // the items that need a running program.
        if (name != "quit") actions.push_back(a);
      }
  actions.push_back(w.menuBar()->findChild<QAction*>("quit"));
  // Every name found was looked up in the table above, so equal counts also show that no row is
  // left without a menu item.
  ASSERT_EQ(actions.size(), items.size());

  for (QAction* a : actions) {
    const std::string name = a->objectName().toStdString();
    SCOPED_TRACE(name);
    const Item& item = items.at(name);
    if (item.before) item.before();
    // Lets pending window changes from the preparation, such as minimising, arrive before the
    // first reading is taken.
    QCoreApplication::processEvents();
    const std::string before = item.observe();
    a->setEnabled(true);  // minimise asks for the active window
    a->trigger();
    // Read straight after the trigger with no events processed between, so the effect must be
    // immediate. Only a difference is asked for, which lets a switch pass from either starting
    // state.
    EXPECT_NE(item.observe(), before);
  }
  EXPECT_EQ(printed.size(), 1u);
  ASSERT_EQ(opened.size(), 1u);
  // A search from the back limited to position 0, which makes this a test for the prefix.
  EXPECT_EQ(opened[0].rfind("mailto:", 0), 0u);
  EXPECT_EQ(t.rig.exits, std::vector<int>{0});
}

// Checks both directions: a menu item changes the program, and a change made in the replayer comes
// back to the menu. A session is chosen first so there is a hand to play.
TEST(MenuHosting, CheckMarksAndThePlayItemFollow) {
  SixTables t;
  WickController& c = *t.c;
  MainWindow& w = *c.mainWindow();
  const MainMenus& m = w.menus();
  t.choose("Lyra");
  EXPECT_EQ(m.play_pause_item->text(), "Start Hand Playback");
  m.play_pause_item->trigger();
  EXPECT_EQ(m.play_pause_item->text(), "Pause Hand Playback");
  m.play_pause_item->trigger();
  EXPECT_EQ(m.play_pause_item->text(), "Start Hand Playback");

  // The replayer's own key for the animation switch shows on the menu.
  const bool animated = m.animate_playback_option->isChecked();
  // The key goes to the pane and not through the menu, so the check mark can follow only if the
  // pane reports its change.
  w.replayerPane().keyPressed(replayer::ReplayerKey::Animation);
  EXPECT_NE(m.animate_playback_option->isChecked(), animated);

  // Hiding every name: its item checked, the hero's not; the HUD switch
  // written.
  m.hide_all_names_option->trigger();
  EXPECT_TRUE(m.hide_all_names_option->isChecked());
  EXPECT_FALSE(m.hide_hero_name_option->isChecked());
  // A copy taken before the trigger. If the HUD was on, the item must end unchecked and "0" be
  // stored; if it was off, checked and "1". The lookup with at() throws when nothing was written.
  const bool hud = c.preferences().hud_is_on;
  m.hud_option->trigger();
  EXPECT_EQ(m.hud_option->isChecked(), !hud);
  EXPECT_EQ(t.rig.prefs->values.at("hudstate"), hud ? "0" : "1");
}

// Window > Tarnwick brings the main window forward at the size it was left
// at: a maximised window stays maximised, also after it was minimised or
// closed; a window of the user's size keeps that size.
TEST(MenuHosting, TheMainWindowItemKeepsTheWindowsSize) {
  SixTables t;
  MainWindow& w = *t.c->mainWindow();
  QAction* item = w.menuBar()->findChild<QAction*>("main_window_item");
  ASSERT_NE(item, nullptr);
  const QSize userSize(900, 600);
  struct Case {
    const char* what;
    // Both the state set up before leaving and the state expected after coming back.
    bool maximised;
    std::function<void()> leave;  // how the user left the window
  };
  const Case cases[] = {
      {"maximised, behind another window", true, [] {}},
      {"maximised, then minimised", true, [&] { w.showMinimized(); }},
      {"maximised, then closed", true, [&] { w.hide(); }},
      {"of the user's size, then minimised", false, [&] { w.showMinimized(); }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // Clears the minimised, hidden or maximised state the case before left, so that the resize
    // applies to a normal window.
    w.showNormal();
    w.resize(userSize);
    if (k.maximised) w.showMaximized();
    QCoreApplication::processEvents();
    // The size is measured and not assumed, because a maximised window's size depends on the
    // screen.
    const QSize size = w.size();
    // Confirms the starting state was really reached; otherwise the same comparison after the
    // trigger would prove nothing.
    ASSERT_EQ(w.isMaximized(), k.maximised);
    k.leave();
    QCoreApplication::processEvents();
    item->trigger();
    QCoreApplication::processEvents();
    EXPECT_TRUE(w.isVisible());
    // Checked apart from visibility, because Qt also reports a minimised window as visible.
    EXPECT_FALSE(w.isMinimized());
    EXPECT_EQ(w.isMaximized(), k.maximised);
    EXPECT_EQ(w.size(), size);
  }
}

}  // namespace
}  // namespace tarnwick::testing
