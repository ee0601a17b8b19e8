// The Replayer tab in the main window: choosing a session in the session
// table shows its table, and the View menu's theme and four-colour switches
// change the table at once and are kept in the preferences; the window's
// keys and the Replayer menu step, play and save the hand shown; playback
// pauses while another tab is shown.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QStatusBar>
#include <QTest>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "app/MainWindow.h"
#include "app/ReplayerHosting.h"
#include "browser/view/SessionBrowser.h"
#include "browser/view/SessionTableModel.h"
#include "common/WaitFor.h"
#include "model/SessionFile.h"
#include "model/SupportDict.h"
#include "replayer/view/ReplayerPane.h"
#include "ui/support/ControllerFixture.h"

namespace tarnwick {
namespace {

using testing::ControllerRig;
using testing::sessionEntry;

// A heads-up sit-and-go of `hands` hands (numbered from 77), as the
// parsers write it: Ann folds her aces, or (`toTheFlop`) calls and both
// check the flop.
void writeHeadsUp(const std::string& dataFolder, const std::string& dt, const std::string& id,
                  int hands = 1, bool toTheFlop = false) {
  SessionFile f;
  f.header.sc = 2;
  f.header.st = "SNG";
  f.header.pn = "Ann";
  f.header.si = id;
  f.header.ti = "Heads-up";
  f.header.dt = dt;
  f.header.sn = "PS";
  SessionHand hand;
  hand.header.bt = 0;
  hand.header.si = 0;
  hand.header.bi = 1;
  hand.header.sa = 10;
  hand.header.ba = 20;
  hand.header.hn = "77";
  hand.header.pc = 2;
  for (int i = 0; i < 2; ++i) {
    hand.header.seats[static_cast<size_t>(i)].present = true;
    hand.header.seats[static_cast<size_t>(i)].s = 1500;
  }
  hand.header.seats[0].h0 = "AS";
  hand.header.seats[0].h1 = "AD";
  auto act = [](int ac, int pl, int64_t am, int id) {
    SessionAction a;
    a.ac = ac;
    a.pl = pl;
    a.am = am;
    a.id = id;
    return a;
  };
  hand.streets = {{act(1, 0, 10, 0), act(2, 1, 20, 0), act(0, -1, 0, 0), act(3, 0, 0, 1),
                   act(99, -1, 0, 2)}};
  if (toTheFlop) {
    hand.header.bc = "KC7H2D";
    hand.streets = {{act(1, 0, 10, 0), act(2, 1, 20, 0), act(0, -1, 0, 0), act(5, 0, 10, 1),
                     act(4, 1, 0, 2), act(99, -1, 0, 3)},
                    {act(0, -1, 0, 1), act(4, 1, 0, 2), act(4, 0, 0, 3), act(99, -1, 0, 4)}};
  }
  for (int h = 0; h < hands; ++h) {
    hand.header.hn = std::to_string(77 + h);
    f.hands.push_back(hand);
  }
  const int ann = f.addPlayer("Ann");
  const int bob = f.addPlayer("Bob");
  for (int h = 1; h <= hands; ++h) {
    f.setSeatPlayer(h, 0, ann);
    f.setSeatPlayer(h, 1, bob);
  }
  f.finish();
  const auto path = sessionFilePath(dataFolder, dt, id);
  ASSERT_TRUE(path);
  ASSERT_TRUE(f.write(*path));
}

// SupportDict of the present versions with no file, folder or session
// yet; the tests add their sessions.
PlistValue currentSupportDict() {
  PlistValue sd = PlistValue::dict();
  for (const char* k : {"files", "folders", "skipped", "sfiles"}) sd.set(k, PlistValue::dict());
  sd.set("dbversion", "7");
  sd.set("ffversion", "3");
  return sd;
}

// The data folder with one session of Ann's, "PS 55", of `hands` hands.
void writeOneSession(const ControllerRig& rig, int hands) {
  std::filesystem::create_directories(rig.dataFolder);
  PlistValue sd = currentSupportDict();
  sd.set("PS 55", sessionEntry("2012/03/04 10:00", "Ann", "PS", "SNG"));
  ASSERT_TRUE(sd.writeFile(rig.supportPath()));
  writeHeadsUp(rig.dataFolder, "2012/03/04 10:00", "PS 55", hands);
}

// The table is drawn once the percentages come back from their thread.
bool waitForTable(replayer::ReplayerPane& pane) {
  return testing::waitUntil([&] { return !pane.table().extras().handName.empty(); },
                            [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 20); });
}

TEST(ReplayerTab, AChosenSessionShowsItsTableAndTheThemeIsKept) {
  ControllerRig rig;
  writeOneSession(rig, 1);

  WickController& c = rig.launch();
  replayer::ReplayerPane& pane = c.mainWindow()->replayerPane();
  EXPECT_FALSE(pane.replayer().hasSession());
  SessionBrowser& browser = c.mainWindow()->sessionBrowser();
  const long row = browser.sessionModel().rows()->indexOf("PS 55");
  ASSERT_GE(row, 0);
  browser.selectSessionRow(row, false);
  ASSERT_TRUE(pane.replayer().hasSession());
  EXPECT_EQ(pane.replayer().sessionId(), "PS 55");
  ASSERT_TRUE(waitForTable(pane));
  EXPECT_EQ(pane.table().extras().handName, "Hand #77");
  EXPECT_GT(pane.equity().win[0] + pane.equity().win[1] + pane.equity().tie[0], 99.0f);
  const int ann = pane.replayer().state().seatSlots[0];
  EXPECT_EQ(pane.table().layers()[replayer::layer::kHoleCard1 + ann].contents, "AS");

  // The Blue Table: at once, and kept.
  c.mainWindow()->trigger(MainWindow::Command::Theme2);
  EXPECT_EQ(pane.settings().theme, 2);
  EXPECT_EQ(pane.table().extras().tablePicture, "background3");
  EXPECT_EQ(rig.prefs->values["theme"], "2");
  EXPECT_TRUE(c.mainWindow()->optionChecked(MainWindow::Command::Theme2));
  // Four-colour suits toggle and are kept too.
  c.mainWindow()->trigger(MainWindow::Command::FourColourSuits);
  EXPECT_TRUE(pane.settings().fourColourSuits);
  EXPECT_EQ(rig.prefs->values["fourcolor"], "1");
  c.quit();

  // The next run starts with them.
  WickController& again = rig.relaunchRun();
  EXPECT_EQ(again.mainWindow()->replayerPane().settings().theme, 2);
  EXPECT_TRUE(again.mainWindow()->replayerPane().settings().fourColourSuits);
  EXPECT_TRUE(again.mainWindow()->optionChecked(MainWindow::Command::Theme2));
  again.quit();
}

// The four-colour switch redraws the cards where the replay stands: the
// hand, street and action shown stay.
TEST(ReplayerTab, TheFourColourSwitchKeepsTheHandStreetAndActionShown) {
  ControllerRig rig;
  std::filesystem::create_directories(rig.dataFolder);
  PlistValue sd = currentSupportDict();
  sd.set("PS 55", sessionEntry("2012/03/04 10:00", "Ann", "PS", "SNG"));
  ASSERT_TRUE(sd.writeFile(rig.supportPath()));
  writeHeadsUp(rig.dataFolder, "2012/03/04 10:00", "PS 55", 2, true);

  WickController& c = rig.launch();
  MainWindow& window = *c.mainWindow();
  replayer::ReplayerPane& pane = window.replayerPane();
  SessionBrowser& browser = window.sessionBrowser();
  browser.selectSessionRow(browser.sessionModel().rows()->indexOf("PS 55"), false);
  ASSERT_TRUE(waitForTable(pane));
  c.replayerHosting().item(ReplayerHosting::Item::NextHand)->trigger();
  pane.nextprevstreet(1);
  pane.nextprevaction(1);
  ASSERT_TRUE(waitForTable(pane));
  const replayer::Position shown = pane.replayer().position();
  ASSERT_EQ(shown.hand, 2);
  ASSERT_EQ(shown.street, 1);
  ASSERT_EQ(pane.table().layers()[replayer::layer::kBoardCard].contents, "KC");

  for (const char* want : {"KCG", "KC"}) {
    window.trigger(MainWindow::Command::FourColourSuits);
    QCoreApplication::processEvents();
    EXPECT_EQ(pane.replayer().position(), shown) << want;
    EXPECT_EQ(pane.table().layers()[replayer::layer::kBoardCard].contents, want);
  }
  c.quit();
}

// Sets an environment variable for one scope (the Desktop follows HOME).
class EnvScope {
 public:
  EnvScope(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) ::setenv(name, value, 1);
    else ::unsetenv(name);
  }
  ~EnvScope() {
    if (old_) ::setenv(name_, old_->c_str(), 1);
    else ::unsetenv(name_);
  }
  EnvScope(const EnvScope&) = delete;
  EnvScope& operator=(const EnvScope&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

std::string readText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(ReplayerTab, TheWindowsKeysAndTheReplayerMenuStepPlayAndSaveTheHand) {
  ControllerRig rig;
  EnvScope home("HOME", rig.home.c_str());
  EnvScope config("XDG_CONFIG_HOME", nullptr);
  std::filesystem::create_directories(rig.dataFolder);
  // The client's hand-history file of the newer session: two hands.
  const std::string history = rig.home + "/hh/Heads-up.txt";
  std::filesystem::create_directories(rig.home + "/hh");
  const std::string hand77 =
      "PokerStars Game #77: Tournament #55, Hold'em No Limit - Level I (10/20)\n"
      "Seat 1: Ann (1500 in chips)\nSeat 2: Bob (1500 in chips)\n*** SUMMARY ***\n\n";
  std::ofstream(history) << hand77
                         << "PokerStars Game #78: Tournament #55, Hold'em No Limit\n"
                            "Seat 1: Ann (1500 in chips)\n\n";
  PlistValue sd = currentSupportDict();
  PlistValue newer = sessionEntry("2012/03/04 10:00", "Ann", "PS", "SNG");
  newer.set("f0", history);
  sd.set("PS 55", newer);
  sd.set("PS 54", sessionEntry("2012/03/03 10:00", "Ann", "PS", "SNG"));
  ASSERT_TRUE(sd.writeFile(rig.supportPath()));
  writeHeadsUp(rig.dataFolder, "2012/03/04 10:00", "PS 55", 2);
  writeHeadsUp(rig.dataFolder, "2012/03/03 10:00", "PS 54");

  WickController& c = rig.launch();
  MainWindow& window = *c.mainWindow();
  replayer::ReplayerPane& pane = window.replayerPane();
  ReplayerHosting& hosting = c.replayerHosting();
  SessionBrowser& browser = window.sessionBrowser();
  const long row = browser.sessionModel().rows()->indexOf("PS 55");
  ASSERT_EQ(row, 0);
  browser.selectSessionRow(row, false);
  ASSERT_TRUE(waitForTable(pane));
  ASSERT_EQ(pane.replayer().sessionId(), "PS 55");
  // The window carries the replayer's title.
  EXPECT_FALSE(pane.replayerWindowTitle().isEmpty());
  EXPECT_EQ(window.windowTitle(), pane.replayerWindowTitle());

  // Keys that no widget takes (here on a label of the tab) step the hand.
  QWidget* label = window.findChild<QLabel*>("handselection");
  ASSERT_NE(label, nullptr);
  auto position = [&] { return pane.replayer().state().position; };
  const auto start = position();
  QTest::keyClick(label, Qt::Key_Right);
  EXPECT_NE(position().step, start.step);
  QTest::keyClick(label, Qt::Key_Left);
  EXPECT_EQ(position().step, start.step);
  QTest::keyClick(label, Qt::Key_PageDown);
  EXPECT_EQ(pane.replayer().currentHand(), 2);
  QTest::keyClick(label, Qt::Key_PageUp);
  EXPECT_EQ(pane.replayer().currentHand(), 1);
  // Ctrl+Page Down: the older session, the row below.
  QTest::keyClick(label, Qt::Key_PageDown, Qt::ControlModifier);
  EXPECT_EQ(browser.selectedSessionRow(), 1);
  EXPECT_EQ(pane.replayer().sessionId(), "PS 54");
  QTest::keyClick(label, Qt::Key_PageUp, Qt::ControlModifier);
  EXPECT_EQ(pane.replayer().sessionId(), "PS 55");
  ASSERT_TRUE(waitForTable(pane));

  // Space plays and pauses; the menu item says which comes next.
  QAction* play = hosting.item(ReplayerHosting::Item::PlayPause);
  EXPECT_TRUE(play->text().startsWith("Start Hand Playback"));
  QTest::keyClick(label, Qt::Key_Space);
  EXPECT_TRUE(pane.playing());
  EXPECT_TRUE(play->text().startsWith("Pause Hand Playback"));
  play->trigger();
  EXPECT_FALSE(pane.playing());
  EXPECT_TRUE(play->text().startsWith("Start Hand Playback"));
  hosting.item(ReplayerHosting::Item::NextHand)->trigger();
  EXPECT_EQ(pane.replayer().currentHand(), 2);
  hosting.item(ReplayerHosting::Item::PrevHand)->trigger();

  // The switches are kept in the preferences and checked in the menu.
  QTest::keyClick(label, Qt::Key_A);
  EXPECT_EQ(rig.prefs->values["animateplayback"], "0");
  EXPECT_FALSE(hosting.item(ReplayerHosting::Item::Animation)->isChecked());
  pane.playbackSliderMoved(75);
  EXPECT_EQ(rig.prefs->values["playbackspeed"], "75");
  hosting.item(ReplayerHosting::Item::HideAllNames)->trigger();
  EXPECT_EQ(rig.prefs->values["hidenames"], "2");
  EXPECT_TRUE(hosting.item(ReplayerHosting::Item::HideAllNames)->isChecked());
  hosting.item(ReplayerHosting::Item::PlaybackControls)->trigger();
  EXPECT_EQ(rig.prefs->values["playbackup"], "no");
  window.trigger(MainWindow::Command::TextChat);
  EXPECT_EQ(rig.prefs->values["text"], "no");
  EXPECT_FALSE(window.optionChecked(MainWindow::Command::TextChat));

  // Saving through the menu: the hand as the client wrote it, and the
  // session's files, on the Desktop of the home.
  hosting.item(ReplayerHosting::Item::SaveHand)->trigger();
  const std::filesystem::path desktop = std::filesystem::path(rig.home) / "Desktop";
  EXPECT_EQ(readText(desktop / "Tarnwick Hand #77.txt"), hand77);
  // Where it went, on the table and the status line.
  EXPECT_EQ(window.tableMessage(), "\nHand #77 written to desktop: ~/Desktop/Tarnwick Hand #77.txt");
  EXPECT_EQ(window.statusBar()->currentMessage(),
            "Hand #77 written to desktop: ~/Desktop/Tarnwick Hand #77.txt");
  hosting.item(ReplayerHosting::Item::SaveSession)->trigger();
  EXPECT_EQ(window.statusBar()->currentMessage(),
            "Session \"PS 55\" written to desktop: ~/Desktop/Tarnwick Session PS 55");
  EXPECT_EQ(readText(desktop / "Tarnwick Session PS 55" / "Heads-up.txt"), readText(history));
  // The hand-history file turned into a FIFO: both saves return at once
  // and name the file that could not be read.
  std::filesystem::rename(history, history + ".away");
  ASSERT_EQ(::mkfifo(history.c_str(), 0644), 0);
  hosting.item(ReplayerHosting::Item::SaveSession)->trigger();
  EXPECT_EQ(window.tableMessage(),
            "\nSession \"PS 55\": 0 of 1 files copied; not copied: Heads-up.txt (it is not a "
            "regular file)");
  hosting.item(ReplayerHosting::Item::SaveHand)->trigger();
  EXPECT_EQ(window.tableMessage(),
            "\nHand #77 not saved: the hand-history file Heads-up.txt cannot be read (it is not a "
            "regular file)");
  std::filesystem::remove(history);
  std::filesystem::rename(history + ".away", history);
  c.quit();

  // The next run starts with the speed and switches kept.
  WickController& again = rig.relaunchRun();
  replayer::ReplayerPane& next = again.mainWindow()->replayerPane();
  EXPECT_EQ(next.playbackSpeed(), 75);
  EXPECT_FALSE(next.playbackControlsShown());
  EXPECT_FALSE(next.chatDrawerOpen());
  EXPECT_FALSE(again.replayerHosting().item(ReplayerHosting::Item::PlaybackControls)->isChecked());
  again.quit();
}

// The replayer's name switches reach the session table at once; names shown
// again list the sessions anew, sorted, with the shown one still chosen.
TEST(ReplayerTab, HiddenNamesLeaveTheSessionTableAndComeBackAtOnce) {
  ControllerRig rig;
  std::filesystem::create_directories(rig.dataFolder);
  PlistValue sd = currentSupportDict();
  sd.set("PS 55", sessionEntry("2012/03/04 10:00", "Ann", "PS", "SNG"));
  sd.set("PS 54", sessionEntry("2012/03/03 10:00", "Cid", "PS", "SNG"));
  ASSERT_TRUE(sd.writeFile(rig.supportPath()));
  writeHeadsUp(rig.dataFolder, "2012/03/04 10:00", "PS 55");
  writeHeadsUp(rig.dataFolder, "2012/03/03 10:00", "PS 54");

  WickController& c = rig.launch();
  ReplayerHosting& hosting = c.replayerHosting();
  SessionBrowser& browser = c.mainWindow()->sessionBrowser();
  SessionTableModel& model = browser.sessionModel();
  auto players = [&] {
    std::vector<std::string> names;
    for (int row = 0; row < model.rowCount(); ++row)
      names.push_back(
          model.data(model.index(row, SessionTableModel::PlayerColumn)).toString().toStdString());
    return names;
  };
  const long row = model.rows()->indexOf("PS 55");
  ASSERT_EQ(row, 0);
  browser.selectSessionRow(row, false);
  ASSERT_EQ(c.mainWindow()->replayerPane().replayer().sessionId(), "PS 55");
  EXPECT_EQ(players(), (std::vector<std::string>{"Ann", "Cid"}));

  // Hidden, whichever switch hides them.
  hosting.item(ReplayerHosting::Item::HideAllNames)->trigger();
  EXPECT_EQ(players(), (std::vector<std::string>{"Hero", "Hero"}));
  hosting.item(ReplayerHosting::Item::HideHeroName)->trigger();
  EXPECT_EQ(players(), (std::vector<std::string>{"Hero", "Hero"}));

  // A newer session came meanwhile: shown again, the list is read anew and
  // sorted newest first, the session shown stays the chosen row.
  ASSERT_TRUE(c.supportDict()->setEntry(
      "PS 56", SessionEntry(sessionEntry("2012/03/05 10:00", "Dee", "PS", "SNG"))));
  writeHeadsUp(rig.dataFolder, "2012/03/05 10:00", "PS 56");
  hosting.item(ReplayerHosting::Item::HideHeroName)->trigger();
  EXPECT_EQ(players(), (std::vector<std::string>{"Dee", "Ann", "Cid"}));
  EXPECT_EQ(browser.selectedSessionRow(), 1);
  EXPECT_EQ(c.mainWindow()->replayerPane().replayer().sessionId(), "PS 55");
  c.quit();
}

// Playback steps the hand only while the Replayer tab is shown: another tab
// pauses it (still playing, so the menu offers to pause), the Replayer tab
// resumes it, and a pause asked for from another tab brings the table back
// paused.
TEST(ReplayerTab, AnotherTabPausesPlaybackAndTheReplayerTabResumesIt) {
  ControllerRig rig;
  writeOneSession(rig, 3);

  WickController& c = rig.launch();
  MainWindow& window = *c.mainWindow();
  replayer::ReplayerPane& pane = window.replayerPane();
  QAction* play = c.replayerHosting().item(ReplayerHosting::Item::PlayPause);
  window.sessionBrowser().selectSessionRow(0, false);
  ASSERT_TRUE(waitForTable(pane));

  struct Case {
    const char* what;
    bool controlsUp;
  };
  for (const Case& k : {Case{"playback buttons shown", true}, Case{"buttons hidden", false}}) {
    SCOPED_TRACE(k.what);
    if (pane.playbackControlsShown() != k.controlsUp)
      c.replayerHosting().item(ReplayerHosting::Item::PlaybackControls)->trigger();
    play->trigger();
    ASSERT_TRUE(pane.playing());
    EXPECT_TRUE(pane.playbackStepping());
    for (MainWindow::Pane other : {MainWindow::StatisticsPane, MainWindow::ResultsPane}) {
      window.showPane(other);
      EXPECT_FALSE(pane.playbackStepping());
      EXPECT_TRUE(pane.playing());
    }
    EXPECT_TRUE(play->text().startsWith("Pause Hand Playback"));
    window.showPane(MainWindow::ReplayerPane);
    EXPECT_TRUE(pane.playbackStepping());

    // Paused from another tab: the Replayer tab comes back, paused, and
    // stays paused across the next visit elsewhere.
    window.showPane(MainWindow::GraphPane);
    play->trigger();
    EXPECT_EQ(window.currentPane(), MainWindow::ReplayerPane);
    EXPECT_FALSE(pane.playing());
    EXPECT_FALSE(pane.playbackStepping());
    window.showPane(MainWindow::AnalysisPane);
    window.showPane(MainWindow::ReplayerPane);
    EXPECT_FALSE(pane.playbackStepping());
  }
  c.quit();
}

}  // namespace
}  // namespace tarnwick
