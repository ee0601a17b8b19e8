// The running program as a player uses it, with the real import and stores
// on a home of its own: hand-history files written by the test are imported
// by the first run, then the player replays a hand, a file arrives or the
// shown session grows and the update timer's import takes it in, the player
// searches and clears the search, steps through sessions and restarts. What
// is checked is what the player sees: the session and hand shown, the hand
// count, the selected row, the buttons that can be clicked, the window title
// and the status line.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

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
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>

#include "../../bench/support/HistoryGenerator.h"
#include "app/ImportWindows.h"
#include "app/MainWindow.h"
#include "app/PaneHosting.h"
#include "app/ReplayerHosting.h"
#include "app/WickController.h"
#include "browser/SessionFile.h"
#include "browser/view/SessionBrowser.h"
#include "browser/view/SessionTableModel.h"
#include "common/DataFolderContents.h"
#include "common/HandLedger.h"
#include "common/HardHands.h"
#include "common/WaitFor.h"
#include "import/HeadlessImport.h"
#include "panes/analysis/view/AnalysisPaneWidget.h"
#include "panes/controls/PlayerSlots.h"
#include "panes/graph/view/GraphPaneWidget.h"
#include "panes/results/view/ResultsPaneWidget.h"
#include "panes/statistics/view/StatisticsPaneWidget.h"
#include "panes/view/PanePopup.h"
#include "platform/fs/DataFolderLock.h"
#include "replayer/view/PlaybackControls.h"
#include "replayer/view/ReplayerPane.h"
#include "shell/view/MenuBar.h"
#include "ui/support/ControllerFixture.h"
#include "ui/support/SpinUntil.h"

namespace tarnwick::testing {
namespace {

namespace fs = std::filesystem;

long traceCount(const WickController& c, const std::string& step) {
  return std::count(c.trace().begin(), c.trace().end(), step);
}

// One PokerStars cash hand at table `table`: Anna folds her small blind to
// Bob, whose cards are dealt to the hero's seat. A `newcomer` takes seat 5
// and the button, and folds first.
std::string psHand(long number, const std::string& table, const std::string& day, int minute,
                   const std::string& newcomer = "") {
  char time[32];
  std::snprintf(time, sizeof time, "%02d:%02d:00", 14 + minute / 60, minute % 60);
  const bool three = !newcomer.empty();
  return "PokerStars Game #" + std::to_string(number) +
         ":  Hold'em No Limit ($0.01/$0.02) - " + day + " " + time +
         " ET\n"
         "Table '" + table + "' 9-max Seat #" + (three ? "5" : "3") + " is the button\n"
         "Seat 3: Anna ($2 in chips)\n"
         "Seat 4: Bob ($2 in chips)\n" +
         (three ? "Seat 5: " + newcomer + " ($2 in chips)\n" : "") +
         "Anna: posts small blind $0.01\n"
         "Bob: posts big blind $0.02\n"
         "*** HOLE CARDS ***\n"
         "Dealt to Bob [Ah Kd]\n" +
         (three ? newcomer + ": folds\n" : "") +
         "Anna: folds\n"
         "Uncalled bet ($0.01) returned to Bob\n"
         "Bob collected $0.02 from pot\n"
         "*** SUMMARY ***\n"
         "Total pot $0.02 | Rake $0\n"
         "Seat 3: Anna " + (three ? "" : "(button) ") + "(small blind) folded before Flop\n"
         "Seat 4: Bob (big blind) collected ($0.02)\n" +
         (three ? "Seat 5: " + newcomer + " (button) folded before Flop (didn't bet)\n" : "") +
         "\n\n\n";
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
  // One more hand at the end of the file, as the client writes it (with a
  // player who sits down for it).
  void append(const ControllerRig& rig, const std::string& newcomer = "") {
    std::ofstream out(path(rig), std::ios::binary | std::ios::app);
    out << psHand(firstNumber + hands, name, day, hands, newcomer);
    ++hands;
  }
};

// `count` tables, one a day from 2009/03/01 (the newest last), with
// `hands` hands each.
std::vector<HistoryTable> tables(int count, int hands) {
  std::vector<HistoryTable> out;
  for (int i = 0; i < count; ++i) {
    char day[32];  // room for any int month and day, so the date is never cut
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
  // The session replayed is the one its file holds, hand for hand, while the
  // table grows under it, and after another session was shown in between.
  auto fileBytes = [&](const std::string& table) {
    const long row = rowOf(c, table);
    std::ifstream in((*browserOf(c).sessionModel().rows())[static_cast<size_t>(row)].dictpath,
                     std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  ASSERT_TRUE(c.playbackSession());
  EXPECT_EQ(c.playbackSession()->toBinary(), fileBytes("Vega 2"));
  chooseRow(c, rowOf(c, "Vega 1"));
  for (int k = 0; k < 2; ++k) {
    ts[1].append(rig);
    timerImport(c);
  }
  chooseRow(c, rowOf(c, "Vega 2"));
  EXPECT_EQ(pane.replayer().handCount(), 9);
  for (int k = 0; k < 2; ++k) {
    ts[1].append(rig, k == 0 ? "Newcomer" : "");
    timerImport(c);
    ASSERT_TRUE(c.playbackSession());
    EXPECT_EQ(c.playbackSession()->hands.size(), 10u + k);
    EXPECT_EQ(c.playbackSession()->toBinary(), fileBytes("Vega 2"));
  }
  EXPECT_EQ(pane.replayer().handCount(), 11);

  // A restart (no import at launch) opens the live session at its last
  // hand.
  const auto shown = c.sessionId();
  WickController& again = rig.relaunchRun();
  replayer::ReplayerPane& paneAgain = paneOf(again);
  ASSERT_TRUE(paneAgain.replayer().hasSession());
  EXPECT_EQ(again.sessionId(), shown);
  EXPECT_EQ(paneAgain.replayer().currentHand(), 11);
  again.quit();
}

// A Full Tilt table, followed as it grows like a PokerStars one, reaches
// the replayer hand by hand: its hand count is the file's, and the session
// replayed is the one its session file holds.
TEST(SessionHandOver, AGrowingFullTiltTableReachesTheReplayer) {
  ControllerRig rig;
  const testing::ScratchDir generated;
  bench::HistoryOptions options = bench::oneTableOptions(30);
  options.fullTiltShare = 1;
  options.utf16Share = 0;
  const auto history = bench::generateHistory(generated.path().string(), options);
  ASSERT_EQ(history.files.size(), 1u);
  std::ifstream in(history.files.front().path, std::ios::binary);
  const std::string all((std::istreambuf_iterator<char>(in)), {});
  const std::string title = "Full Tilt Poker Game #";
  std::vector<std::string> hands;
  for (std::size_t at = all.find(title), next; at != std::string::npos; at = next) {
    next = all.find(title, at + 1);
    hands.push_back(all.substr(at, next == std::string::npos ? next : next - at));
  }
  ASSERT_GT(hands.size(), 12u);
  const fs::path file = fs::path(rig.home) / "Documents" / "HandHistory" /
                        fs::path(history.files.front().path).filename();
  fs::create_directories(file.parent_path());
  auto write = [&](std::size_t from, std::size_t to, std::ios::openmode mode) {
    std::ofstream out(file, std::ios::binary | mode);
    for (std::size_t h = from; h < to; ++h) out << hands[h];
  };
  write(0, 5, std::ios::trunc);
  // The table's name, from its first title ("... Table Hadar 3 - ...").
  const std::size_t named = hands[0].find("Table ") + 6;
  const std::string table = hands[0].substr(named, hands[0].find_first_of("-(", named) - named - 1);

  WickController& c = firstRunAndRelaunch(rig, {});
  replayer::ReplayerPane& pane = paneOf(c);
  chooseRow(c, rowOf(c, table));
  EXPECT_EQ(pane.replayer().handCount(), 5);
  auto fileBytes = [&] {
    const long row = rowOf(c, table);
    std::ifstream f((*browserOf(c).sessionModel().rows())[static_cast<size_t>(row)].dictpath,
                    std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  };
  for (std::size_t written = 6; written <= 12; ++written) {
    write(written - 1, written, std::ios::app);
    timerImport(c);
    SCOPED_TRACE(std::to_string(written) + " hands written");
    EXPECT_EQ(pane.replayer().handCount(), static_cast<int>(written));
    EXPECT_TRUE(waitForHandCount(pane, std::to_string(written) + " hands"));
    ASSERT_TRUE(c.playbackSession());
    EXPECT_EQ(c.playbackSession()->toBinary(), fileBytes());
  }
  c.quit();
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

// While the player types a hand number the table keeps redrawing (the seat
// next to act blinks): the field keeps what is typed, digit by digit, until
// Enter takes it to that hand.
TEST(SessionHandOver, TheHandFieldKeepsWhatIsBeingTyped) {
  ControllerRig rig;
  WickController& c = firstRunAndRelaunch(rig, tables(1, 12));
  chooseRow(c, 0);
  replayer::ReplayerPane& pane = paneOf(c);
  QSpinBox* field = pane.controls().handField();
  pane.selecthand(9);
  ASSERT_EQ(field->text(), "9");
  field->setFocus();
  ASSERT_TRUE(spinUntil([&] { return field->hasFocus(); }));
  field->selectAll();
  QTest::keyClick(field, Qt::Key_Backspace);
  // The seats' plates as drawn; the one of the seat next to act blinks.
  auto plates = [&] {
    std::vector<std::string> out;
    for (int slot = 0; slot < replayer::kSeats; ++slot)
      out.push_back(pane.table().layers()[replayer::layer::kBackground + slot].contents);
    return out;
  };
  for (const char* shown : {"", "1", "11"}) {
    SCOPED_TRACE(shown);
    if (*shown) QTest::keyClick(field, shown[std::strlen(shown) - 1]);
    // Two blinks of the seat next to act.
    int blinks = 0;
    std::vector<std::string> last = plates();
    ASSERT_TRUE(spinUntil([&] {
      if (plates() != last) ++blinks, last = plates();
      return blinks >= 2;
    }));
    EXPECT_EQ(field->text().toStdString(), shown);
    EXPECT_EQ(pane.replayer().currentHand(), 9);
  }
  QTest::keyClick(field, Qt::Key_Return);
  EXPECT_EQ(pane.replayer().currentHand(), 11);
  EXPECT_EQ(field->text(), "11");
  // Once entered, the field follows the hand again.
  pane.nextprevhand(1);
  EXPECT_EQ(field->text(), "12");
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

// The player pop-ups of a pane, slot 1 first: those that offer the prompt.
std::vector<panes::PanePopup*> playerPopups(QWidget& pane) {
  std::vector<panes::PanePopup*> out;
  for (panes::PanePopup* p : pane.findChildren<panes::PanePopup*>())
    if (p->count() > 0 && (p->itemText(0) == panes::PlayerSlots::kPrompt ||
                           p->itemText(0) == panes::PlayerSlots::kNoPlayer))
      out.push_back(p);
  return out;
}

// A player who sits down in the session shown joins the player pop-ups of
// the graph, statistics and analysis panes as soon as the import grows the
// session; the players chosen keep their slots, and the newcomer can be
// chosen and drawn.
TEST(SessionHandOver, APlayerWhoJoinsTheShownSessionReachesThePlayerPopups) {
  ControllerRig rig;
  std::vector<HistoryTable> ts = tables(2, 5);
  WickController& c = firstRunAndRelaunch(rig, ts);
  chooseRow(c, rowOf(c, "Vega 2"));
  PaneHosting& panes = *c.paneHosting();
  std::vector<panes::PanePopup*> stats = playerPopups(panes.statisticsPane());
  std::vector<panes::PanePopup*> graph = playerPopups(panes.graphPane());
  ASSERT_EQ(stats.size(), 4u);
  ASSERT_EQ(graph.size(), 4u);
  // The hero in slot 1; Anna chosen in slot 3.
  EXPECT_EQ(stats[0]->currentText(), "Bob");
  emit stats[2]->itemChosen(stats[2]->findText("Anna"));
  QCoreApplication::processEvents();
  ASSERT_EQ(graph[2]->currentText(), "Anna");
  auto analysisPlayers = [&]() -> panes::PanePopup* {
    for (panes::PanePopup* p : panes.analysisPane().findChildren<panes::PanePopup*>())
      if (p->findText("Bob") >= 0) return p;
    return nullptr;
  };
  ASSERT_NE(analysisPlayers(), nullptr);
  EXPECT_LT(analysisPlayers()->findText("Cleo"), 0);

  ts[1].append(rig, "Cleo");
  timerImport(c);
  ASSERT_EQ(paneOf(c).replayer().handCount(), 6);
  for (std::vector<panes::PanePopup*>* popups : {&stats, &graph}) {
    for (panes::PanePopup* p : *popups) EXPECT_GE(p->findText("Cleo"), 0);
    EXPECT_EQ((*popups)[0]->currentText(), "Bob");
    EXPECT_EQ((*popups)[1]->currentText(), panes::PlayerSlots::kPrompt);
    EXPECT_EQ((*popups)[2]->currentText(), "Anna");
  }
  ASSERT_NE(analysisPlayers(), nullptr);
  EXPECT_GE(analysisPlayers()->findText("Cleo"), 0);
  EXPECT_EQ(analysisPlayers()->currentText(), "Bob");

  // Chosen in slot 2 of the graph, the newcomer is the graph's player 2.
  emit graph[1]->itemChosen(graph[1]->findText("Cleo"));
  QCoreApplication::processEvents();
  EXPECT_EQ(stats[1]->currentText(), "Cleo");
  EXPECT_EQ(panes.playerSlots().getPlayerName(1), std::optional<std::string>("Cleo"));
  EXPECT_EQ(panes.graphPane().pane().requested().playerindex[1], graph[1]->findText("Cleo"));
  c.quit();
}

// With a hand chosen, the graph's info line names the hand, its line in the
// hand list and the players' results; a drag over the chart shows the hand
// under the pointer there.
TEST(SessionHandOver, TheGraphInfoLineDescribesTheHandShown) {
  ControllerRig rig;
  WickController& c = firstRunAndRelaunch(rig, tables(1, 5));
  chooseRow(c, 0);
  c.mainWindow()->showPane(MainWindow::GraphPane);
  panes::GraphPaneWidget& graph = c.paneHosting()->graphPane();
  paneOf(c).selecthand(3);
  auto settledGraph = [&] {
    auto p = graph.pane().published();
    return graph.pane().idle() && p && p->settings == graph.pane().requested();
  };
  ASSERT_TRUE(spinUntil(settledGraph));
  ASSERT_TRUE(spinUntil([&] { return !graph.infoText().empty(); }));
  // Bob, dealt the ace of hearts and king of diamonds, wins Anna's small
  // blind: one cent, in the hand list's line and in the graph's.
  const std::string desc = "A\xE2\x99\xA5K\xE2\x99\xA6 (+$0.01)";
  EXPECT_EQ(graph.infoText(), "hand 3: " + desc + ":  Bob (+$0.01) ");

  graph.chart()->dragAt(graph.chart()->width() * 4.5 / 5);
  EXPECT_EQ(graph.infoText(), "hand 5: " + desc);
  c.quit();
}

// "Echo: posts small & big blinds $1.50", then a raise: the live big blind
// counts toward it, the dead small blind toward nothing. What Echo won or
// lost, read from the text, is what the hand list's line and the graph's
// info line say, whether the raise was folded to or called.
TEST(SessionHandOver, ABlindPostedOutOfTurnShowsItsNetInTheHandListAndTheGraph) {
  ControllerRig rig;
  const fs::path folder = fs::path(rig.home) / "Documents" / "HandHistory";
  fs::create_directories(folder);
  const char* const texts[] = {testing::kStarsBothBlindsRaiseFolded,
                               testing::kStarsBothBlindsRaiseCalled};
  for (const char* text : texts) {
    const std::string hand(text);
    std::ofstream(folder / (hand.substr(17, 11) + ".txt"), std::ios::binary) << text;
  }
  WickController& c = firstRunAndRelaunch(rig, {});
  for (const char* text : texts) {
    const std::string hand(text);
    const std::string table = hand.substr(hand.find("Table '") + 7, hand.find("' 6-max") - hand.find("Table '") - 7);
    SCOPED_TRACE(table);
    chooseRow(c, rowOf(c, table));
    c.mainWindow()->showPane(MainWindow::GraphPane);
    panes::GraphPaneWidget& graph = c.paneHosting()->graphPane();
    paneOf(c).selecthand(1);
    const std::int64_t net = testing::readHandLedger(text).net("Echo");
    char money[32];
    std::snprintf(money, sizeof money, "(%c$%lld.%02lld)", net < 0 ? '-' : '+',
                  static_cast<long long>(std::llabs(net) / 100),
                  static_cast<long long>(std::llabs(net) % 100));
    const std::string desc = "A\xE2\x99\xA5K\xE2\x99\xA6 " + std::string(money);
    const std::string expected = "hand 1: " + desc + ":  Echo " + money + " ";
    // The graph of the session shown (not the one shown before it) once
    // its worker has published it.
    spinUntil([&] {
      auto p = graph.pane().published();
      return graph.pane().idle() && p && p->settings == graph.pane().requested() &&
             graph.infoText() == expected;
    });
    EXPECT_EQ(graph.infoText(), expected);
  }
  c.quit();
}

// Four-colour suits keep the hand search: the field's search runs again.
TEST(SessionHandOver, FourColourSuitsKeepTheHandSearch) {
  ControllerRig rig;
  std::vector<HistoryTable> ts = tables(1, 3);
  ts[0].hands = 3;
  WickController& c = firstRunAndRelaunch(rig, ts);
  chooseRow(c, 0);
  ts[0].append(rig, "Cleo");
  timerImport(c);
  ASSERT_EQ(paneOf(c).replayer().handCount(), 4);
  SessionBrowser& browser = browserOf(c);
  QLineEdit* field = browser.handSearchField();
  field->setFocus();
  // The hands in which Cleo has the button: the last one.
  QTest::keyClicks(field, "Cleo button");
  QTest::keyClick(field, Qt::Key_Return);
  ASSERT_EQ(browser.handTable()->model()->rowCount(), 1);
  EXPECT_EQ(paneOf(c).replayer().currentHand(), 4);

  c.mainWindow()->menus().four_color_suits_option->trigger();
  EXPECT_EQ(field->text(), "Cleo button");
  EXPECT_EQ(browser.handTable()->model()->rowCount(), 1);
  EXPECT_EQ(paneOf(c).replayer().currentHand(), 4);
  c.quit();
}

// A tournament's summary file arriving on its own: the results pane counts
// the result it brings at once, as it does for a new session. Full Tilt
// tournaments reach the results through their summaries.
TEST(SessionHandOver, ASummaryAloneReachesTheResultsPane) {
  TARNWICK_REQUIRE_CORPUS(corpus);
  ControllerRig rig;
  const fs::path history = fs::path(rig.home) / "Documents" / "HandHistory";
  fs::create_directories(history);
  const fs::path hands = corpus / "tour" / "FTP" / "Flop";
  const fs::path summaries = corpus / "summaries" / "FTP";
  const std::string sitAndGo = "NLHE-6max-SnG-USD-5-201305";
  const std::string multiTable = "NLHE-9max-MTT-USD-4-201104.rush.onDemand";
  for (const std::string& name : {sitAndGo, multiTable})
    fs::copy_file(hands / (name + ".txt"), history / (name + ".txt"));
  fs::copy_file(summaries / (sitAndGo + ".txt"), history / (sitAndGo + " Summary.txt"));
  WickController& c = firstRunAndRelaunch(rig, {});
  ASSERT_EQ(c.sessionList().getSessionTotalCount(), 2);
  c.mainWindow()->showPane(MainWindow::ResultsPane);
  panes::ResultsPaneWidget& results = c.paneHosting()->resultsPane();
  results.chooseInterval(5);
  ASSERT_TRUE(spinUntil([&] { return results.infoText() == "1 session found for all heroes"; }))
      << results.infoText();

  fs::copy_file(summaries / (multiTable + ".txt"), history / (multiTable + " Summary.txt"));
  timerImport(c);
  EXPECT_EQ(c.sessionList().getSessionTotalCount(), 2);
  EXPECT_TRUE(spinUntil([&] { return results.infoText() == "2 sessions found for all heroes"; }))
      << results.infoText();
  c.quit();
}

// A new table of three hands arrives while the program runs: the update
// timer's import tells one new session, and the imports after it, the
// timer's and the menu's, find nothing to update in the unchanged file.
TEST(SessionHandOver, ANewTableIsToldOnceAsNew) {
  ControllerRig rig;
  WickController& c = firstRunAndRelaunch(rig, tables(2, 3));
  HistoryTable newer{"Vega 9", "2009/04/20", 3, 39000000000L};
  newer.write(rig);
  timerImport(c);
  const QString told = c.mainWindow()->tableMessage();
  EXPECT_TRUE(told.contains("1 new session")) << told.toStdString();
  EXPECT_EQ(browserOf(c).sessionModel().rowCount(), 3);

  timerImport(c);
  EXPECT_FALSE(c.mainWindow()->tableMessage().contains("updated"))
      << c.mainWindow()->tableMessage().toStdString();
  const long before = traceCount(c, "importFinished");
  c.newfiles(false);
  ASSERT_TRUE(spinUntil([&] { return traceCount(c, "importFinished") > before; }));
  EXPECT_FALSE(c.mainWindow()->tableMessage().contains("updated"))
      << c.mainWindow()->tableMessage().toStdString();
  EXPECT_EQ(browserOf(c).sessionModel().rowCount(), 3);
  c.quit();
}

// The hands the analysis pane counts for the session shown, once its run
// is done.
int analysedHands(WickController& c) {
  panes::AnalysisPaneWidget& analysis = c.paneHosting()->analysisPane();
  c.mainWindow()->showPane(MainWindow::AnalysisPane);
  auto settled = [&] {
    auto p = analysis.pane().published();
    return analysis.pane().idle() && p && p->settings == analysis.pane().requested() &&
           p->result.complete;
  };
  EXPECT_TRUE(spinUntil(settled));
  auto p = analysis.pane().published();
  return p ? p->result.thpcount : -1;
}

// The shown table grows while its stored record stops being the one the
// program wrote: another import stores the grown table beside it (as a
// second program on the data folder did), or a Hands row is deleted or
// changed. The next timer import stores the session whole: the analysis
// pane counts every hand, and the data folder ends as a fresh import of
// the table's file makes it.
TEST(SessionHandOver, AGrowingTableStoredBesideTheProgramKeepsEveryHand) {
  struct Case {
    const char* name;
    std::function<void(ControllerRig& rig, const fs::path& history)> change;
  };
  auto changeHands = [](const std::string& sql) {
    return [sql](ControllerRig& rig, const fs::path&) {
      for (const auto& e : fs::recursive_directory_iterator(rig.dataFolder)) {
        if (e.path().filename().string().rfind("s1", 0) != 0 || e.path().extension() != ".qvdb")
          continue;
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(e.path().c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
      }
    };
  };
  const Case cases[] = {
      {"another import stores it",
       [](ControllerRig& rig, const fs::path& history) {
         HeadlessImport other(rig.dataFolder, {history.string()});
         other.run(ImportDriver::Sender::Menu);
       }},
      {"a Hands row deleted",
       changeHands("DELETE FROM Actions WHERE hand_fk IN (SELECT id FROM Hands WHERE "
                   "handid = 4); DELETE FROM Hands WHERE handid = 4")},
      {"a Hands row changed", changeHands("UPDATE Hands SET pcount = 9 WHERE handid = 2")},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ControllerRig rig;
    std::vector<HistoryTable> ts = tables(1, 5);
    WickController& c = firstRunAndRelaunch(rig, ts);
    const fs::path history = ts[0].path(rig).parent_path();
    chooseRow(c, 0);
    // Followed hand by hand: the table lets go of the hands it stored.
    for (int n = 0; n < 3; ++n) {
      ts[0].append(rig);
      timerImport(c);
    }
    ASSERT_EQ(analysedHands(c), 8);
    ts[0].append(rig);
    ts[0].append(rig);
    k.change(rig, history);
    ts[0].append(rig);
    timerImport(c);
    EXPECT_EQ(paneOf(c).replayer().handCount(), 11);
    EXPECT_EQ(analysedHands(c), 11);
    ts[0].append(rig);
    timerImport(c);
    EXPECT_EQ(analysedHands(c), 12);
    c.quit();

    testing::ScratchDir fresh;
    {
      HeadlessImport once(fresh.path().string(), {history.string()});
      once.run(ImportDriver::Sender::Launch);
    }
    // The program's own entries (folders, counts) aside, the stores, the
    // session files and the session's entry are the fresh import's.
    auto grown = contents(rig.dataFolder), made = contents(fresh.path());
    for (const auto& [what, rows] : made)
      EXPECT_TRUE(grown[what] == rows) << what << " differs";
  }
}

// One program writes a data folder at a time: a second one started on a
// folder in use says so, names the folder and ends without writing it, also
// once a file of the folder was deleted or replaced; the folder is free
// again once the first has quit.
TEST(SessionHandOver, ASecondProgramOnADataFolderInUseEndsWithoutWritingIt) {
  ControllerRig rig;
  std::vector<HistoryTable> ts = tables(1, 3);
  WickController& c = firstRunAndRelaunch(rig, ts);
  ASSERT_EQ(browserOf(c).sessionModel().rows()->size(), 1u);
  chooseRow(c, 0);
  ts[0].append(rig);

  ControllerRig second;
  second.realImport = true;
  second.home = rig.home;
  second.dataFolder = rig.dataFolder;
  // It quits before asking for a new version (on a page of this machine
  // that nothing serves).
  second.checkForNewVersion = true;
  second.storedPrefs["versionpageurl"] = "https://127.0.0.1:9/";
  const std::string before = [&] {
    std::ifstream in(rig.supportPath(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  second.launch();
  ASSERT_EQ(second.fatals.size(), 1u);
  EXPECT_NE(second.fatals[0].indexOf(QString::fromStdString(rig.dataFolder)), -1);
  EXPECT_NE(second.fatals[0].indexOf("in use"), -1);
  EXPECT_EQ(second.exits, std::vector<int>{1});
  EXPECT_EQ(std::count(second.controller->trace().begin(), second.controller->trace().end(),
                       "checkForNewVersion"),
            0);
  EXPECT_EQ(second.controller->dataFolder(), rig.dataFolder);
  std::ifstream in(rig.supportPath(), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), before);
  second.controller.reset();

  // No file of the folder deleted or replaced while the first runs lets
  // another one in.
  const std::string lockFile = rig.dataFolder + "/" + DataFolderLock::kFileName;
  const struct {
    const char* name;
    int (*replace)(const char* file);
  } replacements[] = {
      {"deleted", [](const char*) { return 0; }},
      {"a folder", [](const char* f) { return ::mkdir(f, 0700); }},
      {"a FIFO", [](const char* f) { return ::mkfifo(f, 0600); }},
      {"a link", [](const char* f) { return ::symlink("/nonexistent", f); }},
  };
  for (const auto& r : replacements) {
    SCOPED_TRACE(r.name);
    std::error_code ec;
    std::filesystem::remove(lockFile, ec);
    ASSERT_EQ(r.replace(lockFile.c_str()), 0);
    ControllerRig another;
    another.realImport = true;
    another.home = rig.home;
    another.dataFolder = rig.dataFolder;
    another.launch();
    ASSERT_EQ(another.fatals.size(), 1u);
    EXPECT_NE(another.fatals[0].indexOf("in use"), -1);
    EXPECT_EQ(another.exits, std::vector<int>{1});
    another.controller.reset();
  }
  std::filesystem::remove(lockFile);

  // The first goes on: its timer import takes the new hand.
  timerImport(c);
  EXPECT_EQ(c.playbackSession() ? c.playbackSession()->hands.size() : 0u, 4u);
  c.quit();
  rig.controller.reset();
  EXPECT_TRUE(DataFolderLock::take(rig.dataFolder).held());
}

}  // namespace
}  // namespace tarnwick::testing
