// The calendar navigation through the controls the main window hosts: the
// interval control and step buttons of the tab bar, the window title that
// names the interval, the preference commands bound to the preferences
// window, and the pane switch.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QButtonGroup>
#include <QLabel>
#include <QToolButton>

#include "app/IntervalBar.h"
#include "app/MainWindow.h"
#include "app/NavigationHosting.h"
#include "app/PreferencesWindow.h"
#include "replayer/view/ReplayerPane.h"
#include "app/WickController.h"
#include "browser/view/SessionBrowser.h"
#include "browser/view/SessionTableModel.h"
#include "panes/view/SegmentedControl.h"
#include "replayer/view/ReplayerPane.h"
#include "shell/view/support/Png.h"
#include "ui/support/HistoryTables.h"

namespace tarnwick::testing {
namespace {

IntervalBar& bar(WickController& c) { return c.navigationHosting().intervalBar(); }

// The window as the user sees it, for a person to look at.
void render(WickController& c, const char* name) {
  MainWindow& w = *c.mainWindow();
  w.resize(1200, 760);
  w.show();
  QCoreApplication::processEvents();
  savePng(w.grab(), name);
}

void chooseInterval(WickController& c, int type) {
  bar(c).intervalControl().button(type)->click();
}

TEST(NavigationHosting, StepControlsMoveTheShownSession) {
  SixTables t;
  WickController& c = *t.c;
  c.mainWindow()->showPane(MainWindow::StatisticsPane);

  // Interval types: 0 session, 1 day, 2 week (Monday), 3 month, 4 year.
  // Steps: 1 next (newer), 0 previous (older). A calendar step goes to the
  // nearest period holding a session of the hero (Bob); a previous step
  // ends on the oldest session of that period.
  struct Case {
    const char* from;
    int interval;
    int step;
    const char* expected;
    const char* title;  // the window's title afterwards
  };
  const Case cases[] = {
      {"Lyra", 0, 1, "Mizar", nullptr},
      {"Lyra", 0, 0, "Kochab", nullptr},
      {"Pollux", 0, 1, "Rigel", nullptr},  // the adjacent session, any hero
      {"Lyra", 1, 1, "Mizar", "Monday 1 February 2010"},
      {"Mizar", 1, 0, "Lyra", "Sunday 31 January 2010"},
      {"Lyra", 2, 1, "Mizar", "Monday 1 February 2010 - Sunday 7 February 2010"},
      {"Mizar", 2, 0, "Kochab", "Monday 25 January 2010 - Sunday 31 January 2010"},
      {"Lyra", 3, 1, "Mizar", "February 2010"},
      {"Pollux", 3, 1, "Tegmen", "February 2011"},  // Carl's March session passed over
      {"Pollux", 3, 0, "Mizar", "February 2010"},
      {"Kochab", 4, 1, "Tegmen", "2011"},
      {"Tegmen", 4, 0, "Kochab", "2010"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.from) + " type " + std::to_string(k.interval) + " step " +
                 std::to_string(k.step));
    chooseInterval(c, 0);
    t.choose(k.from);
    chooseInterval(c, k.interval);
    QToolButton* step = k.step == 1 ? bar(c).nextInterval() : bar(c).previousInterval();
    ASSERT_TRUE(step->isEnabled());
    step->click();
    EXPECT_EQ(t.shownTable(), k.expected);
    // The table's selection follows.
    SessionBrowser& browser = c.mainWindow()->sessionBrowser();
    EXPECT_EQ((*browser.sessionModel().rows())[static_cast<size_t>(browser.selectedSessionRow())].id,
              t.ids.at(k.expected));
    if (k.title) {
      EXPECT_EQ(c.mainWindow()->windowTitle().toStdString(), k.title);
    }
  }
  render(c, "main_window_interval_year");
}

TEST(NavigationHosting, ControlsAreEnabledOnlyWhereAStepMoves) {
  SixTables t;
  WickController& c = *t.c;
  c.mainWindow()->showPane(MainWindow::StatisticsPane);
  t.choose("Tegmen");
  EXPECT_FALSE(bar(c).nextInterval()->isEnabled());
  EXPECT_TRUE(bar(c).previousInterval()->isEnabled());
  t.choose("Kochab");
  EXPECT_TRUE(bar(c).nextInterval()->isEnabled());
  EXPECT_FALSE(bar(c).previousInterval()->isEnabled());

  // The year of Tegmen holds no later session; a click on the disabled
  // button does nothing.
  t.choose("Tegmen");
  chooseInterval(c, 4);
  EXPECT_FALSE(bar(c).nextInterval()->isEnabled());
  bar(c).nextInterval()->click();
  EXPECT_EQ(t.shownTable(), "Tegmen");

  // The career: no steps, the label dimmed, the title the span.
  chooseInterval(c, 5);
  EXPECT_FALSE(bar(c).nextInterval()->isEnabled());
  EXPECT_FALSE(bar(c).previousInterval()->isEnabled());
  EXPECT_EQ(bar(c).stepLabel()->text(), "Interval");
  EXPECT_LT(bar(c).stepLabel()->palette().color(QPalette::WindowText).alphaF(), 0.75);
  EXPECT_EQ(c.mainWindow()->windowTitle(), "January 2010  - February 2011 ");
  render(c, "main_window_interval_career");

  // Back on the replayer the title is the replayer's title of the session
  // again (a cash session: the site before the session's title).
  c.mainWindow()->showPane(MainWindow::ReplayerPane);
  EXPECT_EQ(c.mainWindow()->windowTitle().toStdString(), "Poker Stars: " + c.sessionTitleText());
}

TEST(NavigationHosting, GraphSessionControlStepsRowByRow) {
  SixTables t;
  WickController& c = *t.c;
  c.mainWindow()->showPane(MainWindow::GraphPane);
  EXPECT_TRUE(bar(c).olderSession()->isVisible() || !c.mainWindow()->isVisible());
  t.choose("Pollux");
  bar(c).newerSession()->click();
  EXPECT_EQ(t.shownTable(), "Rigel");
  bar(c).newerSession()->click();
  EXPECT_EQ(t.shownTable(), "Tegmen");
  EXPECT_FALSE(bar(c).newerSession()->isEnabled());
  bar(c).olderSession()->click();
  EXPECT_EQ(t.shownTable(), "Rigel");
  render(c, "main_window_graph_session_control");
}

TEST(NavigationHosting, PreferenceCommandsChangeWriteAndTell) {
  SixTables t;
  WickController& c = *t.c;
  PreferencesWindow& prefs = *c.preferencesWindow();
  c.mainWindow()->showPane(MainWindow::StatisticsPane);
  t.choose("Mizar");
  chooseInterval(c, 2);
  EXPECT_EQ(c.mainWindow()->windowTitle(), "Monday 1 February 2010 - Sunday 7 February 2010");

  // Sunday as the first day: the week moves, the title follows, the
  // setting is written; the same choice again writes nothing.
  prefs.prefs_weekstart_radio->button(0)->click();
  EXPECT_EQ(c.preferences().week_start_day, 0);
  EXPECT_EQ(t.rig.prefs->values.at("weekstart"), "0");
  EXPECT_EQ(c.mainWindow()->windowTitle(), "Sunday 31 January 2010 - Saturday 6 February 2010");
  t.rig.prefs->values.erase("weekstart");
  prefs.prefs_weekstart_radio->button(0)->click();
  EXPECT_EQ(t.rig.prefs->values.count("weekstart"), 0u);

  // Centred periods: the title shows the first and the last minute.
  prefs.prefs_calendar_radio->button(1)->click();
  EXPECT_FALSE(c.preferences().global_calendar_on);
  EXPECT_TRUE(c.mainWindow()->windowTitle().contains(" - "));
  EXPECT_TRUE(c.mainWindow()->windowTitle().contains("January 2010"));

  // The update interval reschedules the running update timer; never turns
  // the HUD off with its menu item.
  prefs.prefs_update_radio->button(3)->click();
  EXPECT_EQ(c.updateTimer().interval(), 300 * 1000);
  ASSERT_TRUE(c.preferences().hud_is_on);
  prefs.prefs_update_radio->button(4)->click();
  EXPECT_FALSE(c.preferences().hud_is_on);
  EXPECT_FALSE(c.mainWindow()->optionChecked(MainWindow::Command::Hud));

  // The deal count reaches the replayer; white seat texts its table.
  prefs.prefs_dealcount_radio->button(1)->click();
  EXPECT_EQ(c.preferences().deal_count, 100000);
  prefs.prefs_textcolor_radio->button(1)->click();
  EXPECT_TRUE(c.mainWindow()->replayerPane().settings().allWhite);
}

TEST(NavigationHosting, PaneSwitchKeepsTheChatOnTheReplayer) {
  SixTables t;
  WickController& c = *t.c;
  MainWindow& w = *c.mainWindow();
  replayer::ReplayerPane& pane = w.replayerPane();
  ASSERT_TRUE(c.preferences().textchat_drawer_open);
  ASSERT_TRUE(pane.chatDrawerOpen());
  std::vector<int> planned;
  QObject::connect(&c.navigationHosting(), &NavigationHosting::paneSwitched,
                   [&](const PaneSwitchPlan& plan) { planned.push_back(plan.pane); });
  // The drawer goes with the replayer's pane; the user's choice stays.
  w.showPane(MainWindow::AnalysisPane);
  EXPECT_FALSE(pane.isVisibleTo(&w));
  EXPECT_TRUE(pane.chatDrawerOpen());
  EXPECT_TRUE(w.optionChecked(MainWindow::Command::TextChat));
  EXPECT_TRUE(c.preferences().textchat_drawer_open);
  w.showPane(MainWindow::ReplayerPane);
  EXPECT_TRUE(pane.isVisibleTo(&w));
  EXPECT_TRUE(pane.chatDrawerOpen());
  EXPECT_EQ(planned, (std::vector<int>{3, 0}));
}

}  // namespace
}  // namespace tarnwick::testing
