// The running program as a player uses it, with the real import and stores
// on a home of its own: hand-history files written by the test are imported
// by the first run, then the player replays a hand, a file arrives or the
// shown session grows and the update timer's import takes it in, the player
// searches and clears the search, steps through sessions and restarts. What
// is checked is what the player sees: the session and hand shown, the hand
// count, the selected row, the buttons that can be clicked, the window title
// and the status line.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "app/ImportWindows.h"
#include "app/MainWindow.h"
#include "app/PaneHosting.h"
#include "app/ReplayerHosting.h"
#include "app/WickController.h"
#include "browser/SessionFile.h"
#include "browser/view/SessionBrowser.h"
#include "browser/view/SessionTableModel.h"
#include "common/WaitFor.h"
#include "panes/graph/view/GraphPaneWidget.h"
#include "replayer/view/PlaybackControls.h"
#include "replayer/view/ReplayerPane.h"
#include "ui/support/ControllerFixture.h"

namespace tarnwick::testing {
namespace {

namespace fs = std::filesystem;

template <class Pred>
bool spinUntil(Pred done) {
  return waitUntil(done, [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 10); });
}

long traceCount(const WickController& c, const std::string& step) {
  return std::count(c.trace().begin(), c.trace().end(), step);
}

// One PokerStars cash hand at table `table`: Anna folds her small blind to
// Bob, whose cards are dealt to the hero's seat.
std::string psHand(long number, const std::string& table, const std::string& day, int minute) {
  char time[32];
  std::snprintf(time, sizeof time, "%02d:%02d:00", 14 + minute / 60, minute % 60);
  return "PokerStars Game #" + std::to_string(number) +
         ":  Hold'em No Limit ($0.01/$0.02) - " + day + " " + time +
         " ET\n"
         "Table '" + table + "' 9-max Seat #3 is the button\n"
         "Seat 3: Anna ($2 in chips)\n"
         "Seat 4: Bob ($2 in chips)\n"
         "Anna: posts small blind $0.01\n"
         "Bob: posts big blind $0.02\n"
         "*** HOLE CARDS ***\n"
         "Dealt to Bob [Ah Kd]\n"
         "Anna: folds\n"
         "Uncalled bet ($0.01) returned to Bob\n"
         "Bob collected $0.02 from pot\n"
         "*** SUMMARY ***\n"
         "Total pot $0.02 | Rake $0\n"
         "Seat 3: Anna (button) (small blind) folded before Flop\n"
         "Seat 4: Bob (big blind) collected ($0.02)\n\n\n\n";
}

// A table the test writes into the default hand-history folder: `hands`
// hands a minute apart on `day`, one session of its own.
struct HistoryTable {
  std::string name;
  std::string day;  // "2009/05/12"
  int hands = 1;
  long firstNumber = 0;

  fs::path path(const ControllerRig& rig) const {
    std::string compact = day;
    compact.erase(std::remove(compact.begin(), compact.end(), '/'), compact.end());
    return fs::path(rig.home) / "Documents" / "HandHistory" /
           ("HH" + compact + " " + name + " - $0.01-$0.02 - USD No Limit Hold'em.txt");
  }
  void write(const ControllerRig& rig) const {
    fs::create_directories(path(rig).parent_path());
    std::ofstream out(path(rig), std::ios::binary);
    for (int h = 0; h < hands; ++h) out << psHand(firstNumber + h, name, day, h);
  }
  // One more hand at the end of the file, as the client writes it.
  void append(const ControllerRig& rig) {
    std::ofstream out(path(rig), std::ios::binary | std::ios::app);
    out << psHand(firstNumber + hands, name, day, hands);
    ++hands;
  }
};

// `count` tables, one a day from 2009/03/01 (the newest last), with
// `hands` hands each.
std::vector<HistoryTable> tables(int count, int hands) {
  std::vector<HistoryTable> out;
  for (int i = 0; i < count; ++i) {
    char day[16];
    std::snprintf(day, sizeof day, "2009/%02d/%02d", 3 + i / 28, 1 + i % 28);
    out.push_back({"Vega " + std::to_string(i + 1), day, hands, 30000000000L + 1000L * i});
  }
  return out;
}

void clickButton(QMessageBox* box, const QString& text) {
  for (QAbstractButton* b : box->buttons())
    if (b->text() == text) return b->click();
  ADD_FAILURE() << "no button " << text.toStdString();
}

// The first run imports the tables (the welcome window answered) and
// starts the program again; the run after it is returned.
WickController& firstRunAndRelaunch(ControllerRig& rig, const std::vector<HistoryTable>& ts) {
  rig.realImport = true;
  for (const HistoryTable& t : ts) t.write(rig);
  WickController& first = rig.launch();
  EXPECT_TRUE(spinUntil([&] { return first.importWindows().openPrompt() != nullptr; }));
  if (QMessageBox* welcome = first.importWindows().openPrompt()) clickButton(welcome, "Continue");
  EXPECT_TRUE(spinUntil([&] { return !rig.exits.empty(); }));
  return rig.relaunchRun();
}

// The update timer's import, to its end.
void timerImport(WickController& c) {
  const long before = traceCount(c, "importFinished");
  c.newfiles(true);
  ASSERT_TRUE(spinUntil([&] { return traceCount(c, "importFinished") > before; }));
  QCoreApplication::processEvents();
}

SessionBrowser& browserOf(WickController& c) { return c.mainWindow()->sessionBrowser(); }
replayer::ReplayerPane& paneOf(WickController& c) { return c.mainWindow()->replayerPane(); }

// The row of the session of table `name` (by the title of its session file).
long rowOf(WickController& c, const std::string& name) {
  auto rows = browserOf(c).sessionModel().rows();
  for (size_t i = 0; i < rows->size(); ++i) {
    auto loaded = loadSessionFile((*rows)[i].dictpath);
    if (loaded && loaded->title.find(name) != std::string::npos) return static_cast<long>(i);
  }
  return -1;
}

std::string shownTitle(WickController& c) {
  auto session = c.playbackSession();
  return session ? session->header.ti : std::string();
}

// The table's texts are drawn once the percentages come back from their
// thread.
bool waitForHandCount(replayer::ReplayerPane& pane, const std::string& text) {
  return spinUntil([&] { return pane.table().extras().handCount == text; });
}

// Chooses the row as a click does; the replayer then shows its hand 1.
void chooseRow(WickController& c, long row) {
  ASSERT_GE(row, 0);
  browserOf(c).selectSessionRow(row, true);
  ASSERT_TRUE(paneOf(c).replayer().hasSession());
}

void typeSearch(WickController& c, const QString& text) {
  QLineEdit* field = browserOf(c).sessionField();
  field->setFocus();
  field->selectAll();
  QTest::keyClicks(field, text);
  QTest::keyClick(field, Qt::Key_Return);
}

bool rowVisible(WickController& c, long row) {
  auto* table = browserOf(c).findChild<QTableView*>("session_table");
  if (!table || row < 0) return false;
  const QRect r = table->visualRect(table->model()->index(static_cast<int>(row), 0));
  return r.isValid() && table->viewport()->rect().contains(r.center());
}

// The shown session grows while a hand is studied: the import hands it to
// the replayer, which keeps the hand, street and step and counts the new
// hand; following the newest hand moves to it; and after a restart the
// session, still being written, opens at its last hand.
TEST(SessionHandOver, AGrowingSessionReachesTheReplayer) {
  ControllerRig rig;
  std::vector<HistoryTable> ts = tables(3, 5);
  WickController& c = firstRunAndRelaunch(rig, ts);
  replayer::ReplayerPane& pane = paneOf(c);
  chooseRow(c, rowOf(c, "Vega 2"));
  pane.selecthand(3);
  pane.nextprevaction(1);
  const replayer::Position studied = pane.replayer().position();
  EXPECT_TRUE(waitForHandCount(pane, "5 hands"));

  ts[1].append(rig);
  timerImport(c);
  EXPECT_EQ(pane.replayer().handCount(), 6);
  EXPECT_TRUE(waitForHandCount(pane, "6 hands"));
  EXPECT_EQ(pane.replayer().position(), studied);
  EXPECT_EQ(pane.controls().handField()->value(), 3);
  EXPECT_TRUE(pane.controls().handButton(1)->isEnabled());
  EXPECT_EQ(c.playbackSession()->hands.size(), 6u);
  EXPECT_EQ(browserOf(c).handTable()->model()->rowCount(), 6);
  // The graph's hand axis reaches the new hand.
  EXPECT_EQ(c.paneHosting()->graphPane().pane().requested().xmaxvalue, 6);

  // "Follow the Newest Hand": the next hand written is shown at once.
  c.replayerHosting().run(ReplayerHosting::Item::LastLiveHand);
  ASSERT_TRUE(pane.lastHandMode());
  ts[1].append(rig);
  timerImport(c);
  EXPECT_EQ(pane.replayer().handCount(), 7);
  EXPECT_EQ(pane.replayer().currentHand(), 7);
  EXPECT_EQ(pane.controls().handField()->value(), 7);

  // A restart (no import at launch) opens the live session at its last
  // hand.
  const auto shown = c.sessionId();
  WickController& again = rig.relaunchRun();
  replayer::ReplayerPane& paneAgain = paneOf(again);
  ASSERT_TRUE(paneAgain.replayer().hasSession());
  EXPECT_EQ(again.sessionId(), shown);
  EXPECT_EQ(paneAgain.replayer().currentHand(), 7);
  again.quit();
}

// A new file while a session is replayed: the list refresh selects the
// replayed session again by its id, and the replayer stays on its hand;
// with a search in force the rows stay as the search left them.
TEST(SessionHandOver, ANewFileLeavesTheReplayedSessionAndTheSearchAlone) {
  ControllerRig rig;
  std::vector<HistoryTable> ts = tables(4, 3);
  WickController& c = firstRunAndRelaunch(rig, ts);
  SessionBrowser& browser = browserOf(c);
  replayer::ReplayerPane& pane = paneOf(c);
  chooseRow(c, rowOf(c, "Vega 2"));
  pane.selecthand(2);
  const auto shown = c.sessionId();

  // A newer table arrives: a row above the replayed one.
  HistoryTable newer{"Vega 9", "2009/04/20", 2, 39000000000L};
  newer.write(rig);
  timerImport(c);
  EXPECT_EQ(browser.sessionModel().rowCount(), 5);
  EXPECT_EQ(c.sessionId(), shown);
  EXPECT_EQ(pane.replayer().sessionId(), *shown);
  EXPECT_EQ(pane.replayer().currentHand(), 2);
  EXPECT_EQ(browser.selectedSessionRow(), rowOf(c, "Vega 2"));
  EXPECT_EQ(c.sessionList().current_session_index, rowOf(c, "Vega 2"));

  // The session search narrows the list to March and shows the first
  // session found; another file keeps the list narrowed and the session.
  typeSearch(c, "2009/03");
  ASSERT_TRUE(spinUntil([&] { return browser.sessionModel().rowCount() == 4; }));
  ASSERT_TRUE(spinUntil([&] { return shownTitle(c).find("Vega 4") != std::string::npos; }));
  const auto found = c.sessionId();
  HistoryTable another{"Vega 10", "2009/04/21", 1, 39100000000L};
  another.write(rig);
  timerImport(c);
  EXPECT_EQ(browser.sessionSearchText(), "2009/03");
  EXPECT_EQ(browser.sessionModel().rowCount(), 4);
  EXPECT_EQ(c.sessionList().sorted()->size(), 6u);
  EXPECT_EQ(c.sessionId(), found);
  EXPECT_EQ(browser.selectedSessionRow(), 0);
  c.quit();
}

// Clearing the search lists every session with the replayed one selected
// and in view.
TEST(SessionHandOver, ClearingTheSearchShowsTheReplayedSession) {
  ControllerRig rig;
  WickController& c = firstRunAndRelaunch(rig, tables(45, 1));
  SessionBrowser& browser = browserOf(c);
  ASSERT_EQ(browser.sessionModel().rowCount(), 45);
  // The oldest session, found by its date, is the first row found.
  typeSearch(c, "2009/03/01");
  ASSERT_TRUE(spinUntil([&] { return browser.sessionModel().rowCount() == 1; }));
  ASSERT_TRUE(spinUntil([&] { return shownTitle(c).find("Vega 1 ") != std::string::npos; }));
  const auto shown = c.sessionId();

  browser.sessionField()->setFocus();
  QTest::keyClick(browser.sessionField(), Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(browser.sessionField(), Qt::Key_Backspace);
  ASSERT_EQ(browser.sessionModel().rowCount(), 45);
  const long row = rowOf(c, "Vega 1 ");
  EXPECT_EQ(row, 44);
  EXPECT_EQ(browser.selectedSessionRow(), row);
  EXPECT_TRUE(rowVisible(c, row));
  EXPECT_EQ(c.sessionId(), shown);
  c.quit();
}

// The older and newer session buttons can be clicked only while the
// session table has a row below or above the selected one.
TEST(SessionHandOver, SessionButtonsFollowTheRowsAroundTheSelection) {
  ControllerRig rig;
  WickController& c = firstRunAndRelaunch(rig, tables(3, 1));
  SessionBrowser& browser = browserOf(c);
  replayer::PlaybackControls& controls = paneOf(c).controls();
  MainWindow& window = *c.mainWindow();
  struct Expect {
    bool older, newer;
  };
  auto check = [&](const char* when, Expect e) {
    SCOPED_TRACE(when);
    EXPECT_EQ(controls.sessionButton(0)->isEnabled(), e.older);
    EXPECT_EQ(controls.sessionButton(1)->isEnabled(), e.newer);
    EXPECT_EQ(window.olderSessionEnabled(), e.older);
    EXPECT_EQ(window.newerSessionEnabled(), e.newer);
  };
  chooseRow(c, 0);
  check("newest row", {true, false});
  controls.sessionButton(0)->click();
  EXPECT_EQ(browser.selectedSessionRow(), 1);
  check("middle row", {true, true});
  controls.sessionButton(0)->click();
  check("oldest row", {false, true});
  const auto oldest = c.sessionId();
  // The older session button of the window steps too.
  controls.sessionButton(1)->click();
  EXPECT_NE(c.sessionId(), oldest);
  check("middle row again", {true, true});
  // A search that finds one session.
  typeSearch(c, "2009/03/03");
  ASSERT_TRUE(spinUntil([&] { return browser.sessionModel().rowCount() == 1; }));
  check("one row", {false, false});
  c.quit();

  // No session at all.
  ControllerRig empty;
  WickController& none = empty.launch();
  EXPECT_FALSE(none.mainWindow()->replayerPane().controls().sessionButton(0)->isEnabled());
  EXPECT_FALSE(none.mainWindow()->replayerPane().controls().sessionButton(1)->isEnabled());
  EXPECT_FALSE(none.mainWindow()->olderSessionEnabled());
  none.quit();
}

// The hand field takes any number: above the hand count it shows the last
// hand, 0 hand 1.
TEST(SessionHandOver, TheHandFieldClampsWhatIsTyped) {
  ControllerRig rig;
  WickController& c = firstRunAndRelaunch(rig, tables(1, 12));
  chooseRow(c, 0);
  replayer::ReplayerPane& pane = paneOf(c);
  QSpinBox* field = pane.controls().handField();
  struct Case {
    const char* typed;
    int shown;
  };
  const Case cases[] = {{"5", 5}, {"100", 12}, {"100", 12}, {"0", 1}, {"12", 12}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.typed);
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, k.typed);
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(pane.replayer().currentHand(), k.shown);
    EXPECT_EQ(field->text().toStdString(), std::to_string(k.shown));
  }
  c.quit();
}

// The window title of a session is the replayer's, however the session was
// reached and whichever tab showed meanwhile.
TEST(SessionHandOver, OneTitleForTheSessionShown) {
  ControllerRig rig;
  std::vector<HistoryTable> ts = tables(2, 2);
  WickController& c = firstRunAndRelaunch(rig, ts);
  MainWindow& window = *c.mainWindow();
  auto expected = [&] { return QString::fromStdString("Poker Stars: " + shownTitle(c)); };

  chooseRow(c, rowOf(c, "Vega 1 "));
  ASSERT_FALSE(shownTitle(c).empty());
  EXPECT_EQ(window.windowTitle(), expected());
  window.showPane(MainWindow::GraphPane);
  EXPECT_EQ(window.windowTitle(), expected());
  window.showPane(MainWindow::ReplayerPane);
  EXPECT_EQ(window.windowTitle(), expected());
  // Stepped to by the session button.
  paneOf(c).controls().sessionButton(1)->click();
  ASSERT_NE(shownTitle(c).find("Vega 2"), std::string::npos);
  EXPECT_EQ(window.windowTitle(), expected());
  // Found by the session search.
  typeSearch(c, "2009/03/01");
  ASSERT_TRUE(spinUntil([&] { return shownTitle(c).find("Vega 1 ") != std::string::npos; }));
  EXPECT_EQ(window.windowTitle(), expected());
  // Grown by the import.
  ts[0].append(rig);
  timerImport(c);
  ASSERT_EQ(paneOf(c).replayer().handCount(), 3);
  EXPECT_EQ(window.windowTitle(), expected());
  c.quit();
}

// The status line's session count is the count the session table lists:
// after the first run's import (the demonstration sessions step aside for
// a history of the user's own), after the restart, and after an import of
// the update timer that adds a session while the restart's message shows.
TEST(SessionHandOver, TheSessionCountToldIsTheCountListed) {
  ControllerRig rig;
  rig.resourceDir = (fs::path(TARNWICK_TEST_DIR).parent_path().parent_path() / "resources").string();
  ASSERT_TRUE(fs::is_directory(rig.resourceDir + "/demosessions"));
  rig.realImport = true;
  std::vector<HistoryTable> ts = tables(16, 1);
  for (const HistoryTable& t : ts) t.write(rig);
  WickController& first = rig.launch();
  ASSERT_TRUE(spinUntil([&] { return first.importWindows().openPrompt() != nullptr; }));
  clickButton(first.importWindows().openPrompt(), "Continue");
  ASSERT_TRUE(spinUntil([&] { return !rig.exits.empty(); }));
  auto countLine = [](int n) { return QString("%1 total sessions").arg(n); };
  const int listedFirst = browserOf(first).sessionModel().rowCount();
  EXPECT_EQ(listedFirst, 16);
  const QString told = first.mainWindow()->tableMessage();
  EXPECT_TRUE(told.contains(countLine(listedFirst))) << told.toStdString();

  // The restart still says what the first run's import found.
  WickController& second = rig.relaunchRun();
  EXPECT_EQ(browserOf(second).sessionModel().rowCount(), listedFirst);
  EXPECT_EQ(second.mainWindow()->tableMessage(), told);

  HistoryTable newer{"Vega 99", "2009/05/20", 1, 39900000000L};
  newer.write(rig);
  timerImport(second);
  EXPECT_EQ(browserOf(second).sessionModel().rowCount(), listedFirst + 1);
  EXPECT_TRUE(second.mainWindow()->tableMessage().contains(countLine(listedFirst + 1)))
      << second.mainWindow()->tableMessage().toStdString();
  second.quit();
}

}  // namespace
}  // namespace tarnwick::testing
