// The Replayer tab in the main window: choosing a session in the session
// table shows its table, and the View menu's theme and four-colour switches
// change the table at once and are kept in the preferences.

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>

#include "app/MainWindow.h"
#include "browser/view/SessionBrowser.h"
#include "browser/view/SessionTableModel.h"
#include "model/SessionFile.h"
#include "replayer/view/ReplayerPane.h"
#include "ui/support/ControllerFixture.h"

namespace tarnwick {
namespace {

using testing::ControllerRig;
using testing::sessionEntry;

// A heads-up sit-and-go of one hand, as the parsers write it.
void writeHeadsUp(const std::string& dataFolder, const std::string& dt, const std::string& id) {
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
  f.hands.push_back(hand);
  f.setSeatPlayer(1, 0, f.addPlayer("Ann"));
  f.setSeatPlayer(1, 1, f.addPlayer("Bob"));
  f.finish();
  const auto path = sessionFilePath(dataFolder, dt, id);
  ASSERT_TRUE(path);
  ASSERT_TRUE(f.write(*path));
}

TEST(ReplayerTab, AChosenSessionShowsItsTableAndTheThemeIsKept) {
  ControllerRig rig;
  std::filesystem::create_directories(rig.dataFolder);
  PlistValue sd = PlistValue::dict();
  for (const char* k : {"files", "folders", "skipped", "sfiles"}) sd.set(k, PlistValue::dict());
  sd.set("dbversion", "7");
  sd.set("ffversion", "3");
  sd.set("PS 55", sessionEntry("2012/03/04 10:00", "Ann", "PS", "SNG"));
  ASSERT_TRUE(sd.writeFile(rig.supportPath()));
  writeHeadsUp(rig.dataFolder, "2012/03/04 10:00", "PS 55");

  WickController& c = rig.launch();
  replayer::ReplayerPane& pane = c.mainWindow()->replayerPane();
  EXPECT_FALSE(pane.replayer().hasSession());
  SessionBrowser& browser = c.mainWindow()->sessionBrowser();
  const long row = browser.sessionModel().rows()->indexOf("PS 55");
  ASSERT_GE(row, 0);
  browser.selectSessionRow(row, false);
  ASSERT_TRUE(pane.replayer().hasSession());
  EXPECT_EQ(pane.replayer().sessionId(), "PS 55");
  // The table is drawn once the percentages come back from their thread.
  QElapsedTimer waited;
  waited.start();
  while (pane.table().extras().handName.empty() && waited.elapsed() < 10000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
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

}  // namespace
}  // namespace tarnwick
