// The first run, the rebuild and the relaunches between them, with the real
// import and stores on a small hand-history folder.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <regex>
#include <sstream>

#include "app/ImportController.h"
#include "app/ImportWindows.h"
#include "app/MainWindow.h"
#include "app/WickController.h"
#include "browser/view/SessionBrowser.h"
#include "browser/view/SessionTableModel.h"
#include "common/HandLedger.h"
#include "common/HardHands.h"
#include "common/WaitFor.h"
#include "import/HistoryFolders.h"
#include "import/ImportDriver.h"
#include "import/support/ImportTestSupport.h"
#include "model/SessionEntry.h"
#include "app/PaneHosting.h"
#include "panes/graph/GraphChart.h"
#include "panes/graph/view/GraphPaneWidget.h"
#include "panes/results/view/ResultsPaneWidget.h"
#include "replayer/view/ReplayerPane.h"
#include "platform/fs/WriteFault.h"
#include "ui/support/ControllerFixture.h"
#include "ui/support/SpinUntil.h"

namespace tarnwick::testing {
namespace {

namespace fs = std::filesystem;

bool traced(const WickController& c, const std::string& step) {
  return std::find(c.trace().begin(), c.trace().end(), step) != c.trace().end();
}

void clickButton(QMessageBox* box, const QString& text) {
  for (QAbstractButton* b : box->buttons())
    if (b->text() == text) return b->click();
  ADD_FAILURE() << "no button " << text.toStdString();
}

// Every store file (with its journal files) under the data folder.
std::vector<std::string> storeFiles(const std::string& dataFolder) {
  std::vector<std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(dataFolder))
    if (e.path().string().find(".qvdb") != std::string::npos)
      files.push_back(fs::relative(e.path(), dataFolder).string());
  std::sort(files.begin(), files.end());
  return files;
}

// The default hand-history folder (no user-dirs.dirs: ~/Documents/HandHistory)
// with two tables of the fixture.
void putHandHistories(const ControllerRig& rig) {
  const fs::path folder = fs::path(rig.home) / "Documents" / "HandHistory";
  fs::create_directories(folder);
  for (const auto& e : fs::directory_iterator(fs::path(TARNWICK_TEST_DIR) / "fixtures/first_run"))
    fs::copy_file(e.path(), folder / e.path().filename());
}

// The first run on the rig's folders: welcomed, imported, ended for the
// relaunch.
WickController& runFirstImport(ControllerRig& rig) {
  WickController& first = rig.launch();
  EXPECT_TRUE(spinUntil([&] { return first.importWindows().openPrompt() != nullptr; }));
  if (QMessageBox* welcome = first.importWindows().openPrompt()) clickButton(welcome, "Continue");
  EXPECT_TRUE(spinUntil([&] { return !rig.exits.empty(); }));
  return first;
}

TEST(FirstRun, WelcomeImportCountsRelaunchThenRebuildAndImportAgain) {
  ControllerRig rig;
  rig.realImport = true;
  putHandHistories(rig);

  // First run: the welcome window stands alone, with the count.
  WickController& first = rig.launch();
  ASSERT_TRUE(spinUntil([&] { return first.importWindows().openPrompt() != nullptr; }));
  QMessageBox* welcome = first.importWindows().openPrompt();
  EXPECT_EQ(welcome->text(), "Welcome to Tarnwick");
  EXPECT_TRUE(welcome->informativeText().startsWith(
      "2 new or updated sessions found.\nImporting them should take only a few seconds."));
  EXPECT_FALSE(first.mainWindow()->isVisible());
  clickButton(welcome, "Continue");

  // The import ends with the counts, and the program starts again.
  ASSERT_TRUE(spinUntil([&] { return !rig.exits.empty(); }));
  EXPECT_EQ(first.mainWindow()->tableMessage(), "\n2 new sessions\n2 total sessions\n");
  EXPECT_NE(first.importWindows().addingWindow(), nullptr);
  EXPECT_TRUE(traced(first, "relaunch"));
  EXPECT_EQ(rig.exits, std::vector<int>{0});
  EXPECT_EQ(rig.prefs->values["relaunched"], "1");
  EXPECT_EQ(rig.supportOnDisk().str("type0"), "2");
  const std::vector<std::string> stores = storeFiles(rig.dataFolder);
  ASSERT_FALSE(stores.empty());

  // The relaunched run imports nothing at launch, shows its sessions and
  // still says what the import found.
  WickController& second = rig.relaunchRun();
  EXPECT_FALSE(rig.prefs->values.count("relaunched"));
  EXPECT_FALSE(traced(second, "startImport"));
  EXPECT_TRUE(second.mainWindow()->isVisible());
  EXPECT_EQ(second.sessionList().sorted()->size(), 2u);
  EXPECT_EQ(second.mainWindow()->tableMessage(), "\n2 new sessions\n2 total sessions\n");
  EXPECT_EQ(second.cashSessionCount(), 2);

  // Rebuild: every store file goes, with its journals; the folders stay.
  second.mainWindow()->trigger(MainWindow::Command::Rebuild);
  EXPECT_EQ(storeFiles(rig.dataFolder), std::vector<std::string>{});
  const PlistValue support = rig.supportOnDisk();
  EXPECT_EQ(support.str("rebuilding"), "1");
  EXPECT_FALSE(support.contains("files"));
  EXPECT_FALSE(support.contains("type0"));
  EXPECT_TRUE(support.contains("folders"));
  EXPECT_EQ(rig.exits, std::vector<int>{0});
  EXPECT_EQ(rig.prefs->values["relaunched"], "1");

  // The run after the rebuild imports everything again at once, with its
  // progress over its main window, though the update timer never imports,
  // and starts again once more.
  rig.prefs->values["interval"] = "4";
  WickController& third = rig.relaunchRun();
  EXPECT_EQ(third.updateTimer().interval(), kUpdateIntervalNever * 1000);
  EXPECT_TRUE(third.mainWindow()->isVisible());
  EXPECT_TRUE(traced(third, "startImport"));
  ASSERT_TRUE(spinUntil([&] { return !rig.exits.empty(); }));
  EXPECT_EQ(third.importWindows().openPrompt(), nullptr);
  EXPECT_NE(third.importWindows().addingWindow(), nullptr);
  EXPECT_EQ(third.mainWindow()->tableMessage(), "\n2 new sessions\n2 total sessions\n");
  EXPECT_EQ(third.sessionList().sorted()->size(), 2u);
  const PlistValue rebuilt = rig.supportOnDisk();
  EXPECT_EQ(rebuilt.str("type0"), "2");
  EXPECT_FALSE(rebuilt.contains("rebuilding"));
  EXPECT_FALSE(storeFiles(rig.dataFolder).empty());

  // The run after that neither imports nor forgets what was found.
  WickController& fourth = rig.relaunchRun();
  EXPECT_FALSE(traced(fourth, "startImport"));
  EXPECT_EQ(fourth.sessionList().sorted()->size(), 2u);
  EXPECT_EQ(fourth.mainWindow()->tableMessage(), "\n2 new sessions\n2 total sessions\n");
  fourth.quit();
}

// Two Full Tilt sit & go summaries as the client writes them, of
// tournaments whose hands are not in the folder.
const char* const kSummaries[][2] = {
    {"FT20110127 $2 + $0.25 Sit & Go (214900008) Summary.txt",
     "Full Tilt Poker Tournament Summary $2 + $0.25 Sit & Go (214900008) Hold'em No Limit\n"
     "Buy-In: $2 + $0.25\n"
     "Buy-In Chips: 1500\n"
     "6 Entries\n"
     "Total Prize Pool: $12\n"
     "Tournament started: 2011/01/27 07:21:00 ET\n"
     "Tournament finished: 2011/01/27 08:38:00 ET\n"
     "\n"
     "1: Hero, $7.80\n"
     "2: Player2, $4.20\n"
     "3: Player3\n"
     "4: Player4\n"
     "5: Player5\n"
     "6: Player6\n"
     "Hero finished in 1st place\n"},
    {"FT20110302 $5 + $0.50 Sit & Go (215300417) Summary.txt",
     "Full Tilt Poker Tournament Summary $5 + $0.50 Sit & Go (215300417) Hold'em No Limit\n"
     "Buy-In: $5 + $0.50\n"
     "Buy-In Chips: 1500\n"
     "6 Entries\n"
     "Total Prize Pool: $30\n"
     "Tournament started: 2011/03/02 19:05:00 ET\n"
     "Tournament finished: 2011/03/02 20:01:00 ET\n"
     "\n"
     "1: Player4, $19.50\n"
     "2: Hero, $10.50\n"
     "3: Player1\n"
     "4: Player2\n"
     "5: Player3\n"
     "6: Player5\n"
     "Hero finished in 2nd place\n"},
};

// The hero's net of a summary in cents, read from its text: the prize on
// the hero's place line less the buy-in and the fee.
long long heroNetOfSummary(const std::string& text) {
  static const std::regex buyIn(R"(^Buy-In: \$([\d.]+) \+ \$([\d.]+))");
  static const std::regex prize(R"(^\d+: Hero, \$([\d.]+))");
  auto cents = [](const std::string& s) { return std::llround(std::stod(s) * 100); };
  long long net = 0;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::smatch m;
    if (std::regex_search(line, m, buyIn)) net -= cents(m[1]) + cents(m[2]);
    if (std::regex_search(line, m, prize)) net += cents(m[1]);
  }
  return net;
}

// The session nets the Results pane shows for all heroes over all dates,
// sorted.
std::vector<long long> resultsPaneNets(WickController& c) {
  if (!c.paneHosting()) return {};
  panes::ResultsPaneWidget& results = c.paneHosting()->resultsPane();
  c.mainWindow()->showPane(MainWindow::ResultsPane);
  results.chooseInterval(5);
  const bool settled = spinUntil([&] {
    auto p = results.pane().published();
    return p && p->settings == results.pane().requested() && results.pane().pending() == 0 &&
           results.displayed() == p;
  });
  EXPECT_TRUE(settled);
  std::vector<long long> nets;
  if (auto shown = results.displayed())
    for (const panes::SessionDot& d : shown->result.players[0].dots) nets.push_back(d.net);
  std::sort(nets.begin(), nets.end());
  return nets;
}

// File > Rebuild Database deletes the results with the stores: the import
// after it reads every summary again, and the Results pane shows each
// tournament's result as it did before.
TEST(FirstRun, TheRebuildReadsEverySummaryAgain) {
  ControllerRig rig;
  rig.realImport = true;
  putHandHistories(rig);
  const fs::path folder = fs::path(rig.home) / "Documents" / "HandHistory";
  std::vector<long long> summaryNets;
  for (const auto& [name, text] : kSummaries) {
    writeText(folder / name, text);
    summaryNets.push_back(heroNetOfSummary(text));
  }
  ASSERT_EQ(summaryNets, (std::vector<long long>{780 - 225, 1050 - 550}));

  runFirstImport(rig);
  ASSERT_FALSE(rig.exits.empty());
  WickController& second = rig.relaunchRun();
  const std::vector<long long> before = resultsPaneNets(second);
  // The two cash sessions and the two tournaments.
  ASSERT_EQ(before.size(), 4u);
  for (long long net : summaryNets) EXPECT_EQ(std::count(before.begin(), before.end(), net), 1);

  second.mainWindow()->trigger(MainWindow::Command::Rebuild);
  ASSERT_EQ(rig.exits, std::vector<int>{0});
  // The run after the rebuild imports everything again and starts anew.
  rig.relaunchRun();
  ASSERT_TRUE(spinUntil([&] { return !rig.exits.empty(); }));

  WickController& fourth = rig.relaunchRun();
  EXPECT_EQ(resultsPaneNets(fourth), before);
  fourth.quit();
}

// Files of games the program does not read are told after the first run's
// relaunch, with the sessions it imported.
TEST(FirstRun, TheRelaunchedRunTellsTheSkippedFiles) {
  ControllerRig rig;
  rig.realImport = true;
  putHandHistories(rig);
  std::string omaha = psHand(1, "Canopus");
  omaha.replace(omaha.find("Hold'em No Limit"), 16, "Omaha Pot Limit");
  writeText(fs::path(rig.home) / "Documents" / "HandHistory" / "omaha.txt", omaha);

  WickController& first = runFirstImport(rig);
  ASSERT_FALSE(rig.exits.empty());
  // The skipped session's file is told with it: the skipped list names it.
  const QString told = "2 new sessions\n1 skipped session, 1 skipped file\n2 total sessions";
  EXPECT_EQ(first.mainWindow()->tableMessage(), told);

  WickController& second = rig.relaunchRun();
  EXPECT_EQ(second.mainWindow()->tableMessage(), told);
  // Said once: a later start shows the count.
  WickController& third = rig.relaunchRun();
  EXPECT_EQ(third.mainWindow()->tableMessage(), "\n2 total sessions");
  third.quit();
}

// The first run's counts agree with each other and with the list: the
// welcome window counts the sessions the import stores (not the
// demonstration sessions, which the list leaves out once the user has
// sessions of his own, nor the Omaha session it skips or the table still
// being written), the end of the import tells the sessions and the files it
// skipped as what they are, and every session told as new is listed.
TEST(FirstRun, TheCountsToldAgreeWithEachOtherAndWithTheList) {
  ControllerRig rig;
  rig.realImport = true;
  rig.resourceDir = std::string(TARNWICK_SOURCE_DIR) + "/resources";
  const fs::path folder = fs::path(rig.home) / "Documents" / "HandHistory";
  fs::create_directories(folder);
  const int tables = 14;
  for (int n = 1; n <= tables; ++n)
    writeText(folder / ("table" + std::to_string(n) + ".txt"),
              psHand(n, "Table " + std::string(1, static_cast<char>('A' + n))));
  // A session of a game the program does not read, and a file of a layout
  // it does not read.
  std::string omaha = psHand(30, "Canopus");
  omaha.replace(omaha.find("Hold'em No Limit"), 16, "Omaha Pot Limit");
  writeText(folder / "omaha.txt", omaha);
  std::string later = psHand(31, "Deneb");
  later.replace(later.find("PokerStars Game #"), 17, "PokerStars Hand #");
  writeText(folder / "later.txt", later);
  // A table whose client is still writing its first hand (the file is
  // fresh): passed over, read once its hand is written.
  const std::string hand = psHand(32, "Electra");
  writeText(folder / "live.txt", hand.substr(0, hand.find("Anna: folds")));

  WickController& first = rig.launch();
  ASSERT_TRUE(spinUntil([&] { return first.importWindows().openPrompt() != nullptr; }));
  QMessageBox* welcome = first.importWindows().openPrompt();
  EXPECT_TRUE(welcome->informativeText().startsWith("14 new or updated sessions found."))
      << welcome->informativeText().toStdString();
  clickButton(welcome, "Continue");
  ASSERT_TRUE(spinUntil([&] { return !rig.exits.empty(); }));
  // The skipped files told are those listed: the Omaha session's and the
  // later layout's, not the file still being written.
  const QString told =
      "14 new sessions\n1 skipped session, 2 skipped files, 1 session still being written\n"
      "14 total sessions";
  EXPECT_EQ(first.mainWindow()->tableMessage(), told);
  SupportDict onDisk(rig.dataFolder);
  onDisk.readSupportDict();
  EXPECT_EQ(listSkippedFiles(onDisk).size(), 2u);

  WickController& second = rig.relaunchRun();
  EXPECT_EQ(second.sessionList().sorted()->size(), static_cast<std::size_t>(tables));
  EXPECT_EQ(second.mainWindow()->sessionBrowser().sessionModel().rowCount(), tables);
  EXPECT_EQ(second.mainWindow()->tableMessage(), told);
  second.quit();
}

// A full disk met by an import asked for from the menu: the table message
// says so and that nothing is lost; with room again, the next import takes
// what that one could not store.
TEST(FirstRun, AFullDiskIsToldAndTheNextImportTakesTheRest) {
  ControllerRig rig;
  rig.realImport = true;
  putHandHistories(rig);
  runFirstImport(rig);
  ASSERT_FALSE(rig.exits.empty());
  WickController& c = rig.relaunchRun();
  ASSERT_EQ(c.sessionList().sorted()->size(), 2u);

  writeText(fs::path(rig.home) / "Documents" / "HandHistory" / "new.txt", psHand(1, "Alpha"));
  auto imports = [&] { return std::count(c.trace().begin(), c.trace().end(), "importFinished"); };
  const auto before = imports();
  setWriteFailureForTesting(ENOSPC);
  c.mainWindow()->trigger(MainWindow::Command::NewFiles);
  const bool ended = spinUntil([&] { return imports() > before; });
  setWriteFailureForTesting(0);
  ASSERT_TRUE(ended);
  EXPECT_EQ(c.mainWindow()->tableMessage(),
            "\nNo new or updated sessions\n2 total sessions\nImporting stopped: the disk is full.\n"
            "Nothing is lost; the rest is imported once there is room again.\n");
  EXPECT_EQ(c.sessionList().sorted()->size(), 2u);

  c.mainWindow()->trigger(MainWindow::Command::NewFiles);
  ASSERT_TRUE(spinUntil([&] { return imports() > before + 1; }));
  EXPECT_EQ(c.mainWindow()->tableMessage(), "\n1 new session\n3 total sessions\n");
  EXPECT_EQ(c.sessionList().sorted()->size(), 3u);
}

// A statistics store overwritten with other bytes: the start-up names it
// and offers the rebuild; declined, an import stores and lists a new session
// but says the store is damaged, and leaves the session marked so that it
// is done again once the stores are made again.
TEST(FirstRun, ADamagedStoreIsToldTheRebuildOfferedAndTheSessionKeptMarked) {
  ControllerRig rig;
  rig.realImport = true;
  putHandHistories(rig);
  runFirstImport(rig);
  ASSERT_FALSE(rig.exits.empty());
  rig.relaunchRun().quit();

  std::string noise(8192, '\0');
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>((i * 7919 + 13) % 251);
  writeText(fs::path(rig.dataFolder) / "s3" / "s3.qvdb", noise);
  const char* told = "The statistics store (s3/s3.qvdb) is damaged.";

  rig.storedPrefs = rig.prefs->values;
  rig.exits.clear();
  rig.controller.reset();
  WickController& c = rig.make();
  rig.rebuild->cancel = true;
  c.applicationDidFinishLaunching();
  EXPECT_TRUE(c.mainWindow()->tableMessage().contains(told));
  ASSERT_TRUE(spinUntil([&] { return !rig.rebuild->asked.empty(); }));
  EXPECT_EQ(rig.rebuild->reasons, std::vector<QString>{told});
  EXPECT_EQ(c.mainWindow()->tableMessage(), "\nRebuild cancelled");

  // The start's own import ends before the new file is put in place, so the
  // import counted below is the menu's.
  auto imports = [&] { return std::count(c.trace().begin(), c.trace().end(), "importFinished"); };
  ASSERT_TRUE(spinUntil([&] { return imports() >= 1; }));
  writeText(fs::path(rig.home) / "Documents" / "HandHistory" / "new.txt", psHand(1, "Canopus"));
  const auto before = imports();
  c.mainWindow()->trigger(MainWindow::Command::NewFiles);
  ASSERT_TRUE(spinUntil([&] { return imports() > before; }));
  EXPECT_EQ(c.mainWindow()->tableMessage(),
            QString("\n1 new session\n3 total sessions\n") + told +
                "\nRebuild the database (File menu) to make it again.\n");
  EXPECT_EQ(c.sessionList().sorted()->size(), 3u);
  const std::string id = "Canopus Hold'em No Limit ($0.01/$0.02) - 2009/05/12 14:01:00 ET";
  const PlistValue* entry = rig.supportOnDisk().find(id);
  ASSERT_NE(entry, nullptr);
  EXPECT_TRUE(entry->contains(SessionEntry::kWritersPending));
  // Offered once a run.
  QCoreApplication::processEvents();
  EXPECT_EQ(rig.rebuild->asked.size(), 1u);
  c.quit();
}

// A damaged store and a new session at the start: the rebuild is asked
// alone (the New Sessions question does not open over it while it is up),
// and the New Sessions question opens once it is answered.
TEST(FirstRun, TheRebuildIsAskedBeforeTheNewSessionsQuestionNotUnderIt) {
  ControllerRig rig;
  rig.realImport = true;
  putHandHistories(rig);
  runFirstImport(rig);
  ASSERT_FALSE(rig.exits.empty());
  rig.relaunchRun().quit();

  std::string noise(8192, '\0');
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>((i * 7919 + 13) % 251);
  writeText(fs::path(rig.dataFolder) / "s3" / "s3.qvdb", noise);
  writeText(fs::path(rig.home) / "Documents" / "HandHistory" / "new.txt", psHand(1, "Canopus"));

  rig.storedPrefs = rig.prefs->values;
  rig.exits.clear();
  rig.controller.reset();
  WickController& c = rig.make();
  rig.rebuild->cancel = true;
  // While the rebuild question is up, the events run as under its dialog:
  // the launch import's question must not open meanwhile.
  bool promptOpened = false;
  rig.rebuild->onAsk = [&] {
    promptOpened = waitUntil([&] { return c.importWindows().openPrompt() != nullptr; },
                             [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 10); },
                             std::chrono::milliseconds(1500));
  };
  c.applicationDidFinishLaunching();
  ASSERT_TRUE(spinUntil([&] { return !rig.rebuild->asked.empty(); }));
  EXPECT_FALSE(promptOpened);
  ASSERT_TRUE(spinUntil([&] { return c.importWindows().openPrompt() != nullptr; }));
  QMessageBox* prompt = c.importWindows().openPrompt();
  EXPECT_EQ(prompt->windowTitle(), "New Sessions");
  EXPECT_TRUE(prompt->text().startsWith("1 new or updated session found.")) << prompt->text().toStdString();
  clickButton(prompt, "Later");
  c.quit();
}

// The sessions' shard emptied between runs (its sessions still listed):
// the start names the file, offers the rebuild, and the rebuild stores the
// sessions into it again.
TEST(FirstRun, AnEmptiedSessionsShardIsToldAndTheRebuildStoresItAgain) {
  ControllerRig rig;
  rig.realImport = true;
  putHandHistories(rig);
  runFirstImport(rig);
  ASSERT_FALSE(rig.exits.empty());
  rig.relaunchRun().quit();

  const fs::path shard = fs::path(rig.dataFolder) / "2009" / "5" / "s12.qvdb";
  ASSERT_TRUE(fs::exists(shard));
  fs::resize_file(shard, 0);
  const char* told = "The sessions store (2009/5/s12.qvdb) has lost sessions stored in it.";

  rig.storedPrefs = rig.prefs->values;
  rig.exits.clear();
  rig.controller.reset();
  WickController& c = rig.make();
  c.applicationDidFinishLaunching();
  EXPECT_EQ(c.mainWindow()->tableMessage(),
            QString("\n") + told + "\nRebuild the database (File menu) to make it again.\n");
  ASSERT_TRUE(spinUntil([&] { return !rig.rebuild->asked.empty(); }));
  EXPECT_EQ(rig.rebuild->reasons, std::vector<QString>{told});
  ASSERT_TRUE(spinUntil([&] { return !rig.exits.empty(); }));

  // The run after the rebuild imports both sessions into the shard again,
  // and the one after it has nothing to tell.
  WickController& rebuilt = rig.relaunchRun();
  ASSERT_TRUE(spinUntil([&] { return !rig.exits.empty(); }));
  EXPECT_EQ(rebuilt.mainWindow()->tableMessage(), "\n2 new sessions\n2 total sessions\n");
  WickController& after = rig.relaunchRun();
  EXPECT_EQ(after.mainWindow()->tableMessage(), "\n2 new sessions\n2 total sessions\n");
  EXPECT_EQ(after.sessionList().sorted()->size(), 2u);
  QCoreApplication::processEvents();
  EXPECT_TRUE(rig.rebuild->asked.empty());
  EXPECT_GT(fs::file_size(shard), 0u);
  after.quit();
}

// A PokerStars cash table played for pounds: stored with its own amounts,
// replayed with the pound sign, kept out of the results, and the start
// after the first import finds no store lacking sessions and asks nothing.
TEST(FirstRun, APoundTableReplaysInPoundsAndTheNextStartAsksNothing) {
  ControllerRig rig;
  rig.realImport = true;
  const fs::path folder = fs::path(rig.home) / "Documents" / "HandHistory";
  fs::create_directories(folder);
  writeText(folder / "pound.txt", testing::kStarsPoundTable);
  runFirstImport(rig);
  ASSERT_FALSE(rig.exits.empty());
  rig.relaunchRun().quit();

  WickController& c = rig.relaunchRun();
  QCoreApplication::processEvents();
  EXPECT_TRUE(rig.rebuild->asked.empty());
  EXPECT_EQ(c.mainWindow()->tableMessage().indexOf("has lost sessions"), -1);
  ASSERT_EQ(c.sessionList().sorted()->size(), 1u);
  const std::string id = c.sessionList().sorted()->at(0)->id;

  replayer::ReplayerPane& pane = c.mainWindow()->replayerPane();
  SessionBrowser& browser = c.mainWindow()->sessionBrowser();
  const long row = browser.sessionModel().rows()->indexOf(id);
  ASSERT_GE(row, 0);
  browser.selectSessionRow(row, false);
  ASSERT_TRUE(testing::waitUntil([&] { return !pane.table().extras().handName.empty(); },
                                 [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 20); }));
  // Every player's plate: his name and, in pounds, what is left of his
  // seat-line stack once the blinds in front of him are taken out.
  const testing::HandLedger ledger = testing::readHandLedger(testing::kStarsPoundTable);
  for (const auto& [name, seat] : ledger.seat) {
    const replayer::SeatState& shown = pane.replayer().state().seats[static_cast<size_t>(seat)];
    EXPECT_EQ(shown.stack + shown.streetBet, ledger.start.at(name)) << name;
    const int slot = pane.replayer().state().seatSlots[static_cast<size_t>(seat)];
    const std::string plate = pane.table().layers()[replayer::layer::kName + slot].plainText();
    char stack[32];
    if (shown.stack % 100 == 0)
      std::snprintf(stack, sizeof stack, "\xC2\xA3%lld", static_cast<long long>(shown.stack / 100));
    else
      std::snprintf(stack, sizeof stack, "\xC2\xA3%lld.%02lld",
                    static_cast<long long>(shown.stack / 100),
                    static_cast<long long>(shown.stack % 100));
    EXPECT_NE(plate.find(name), std::string::npos) << plate;
    EXPECT_NE(plate.find(stack), std::string::npos) << plate << " lacks " << stack;
  }

  // The graph's axis counts in the table's money, as its tooltip does.
  const std::string pound = "\xC2\xA3";
  ASSERT_NE(std::string(testing::kStarsPoundTable).find("(" + pound), std::string::npos);
  c.mainWindow()->showPane(MainWindow::GraphPane);
  panes::GraphPaneWidget& graph = c.paneHosting()->graphPane();
  ASSERT_TRUE(spinUntil([&] {
    const panes::GraphYAxisState& a = graph.yAxisState();
    return !a.erase && a.cashgame && a.maxY > a.minY;
  }));
  const panes::GraphYAxisState& axis = graph.yAxisState();
  EXPECT_EQ(panes::graphYAxisCaption(axis), "pounds");
  const auto labels = panes::graphYAxisLabels(axis, graph.chart()->height());
  ASSERT_FALSE(labels.empty());
  for (const panes::AxisLabel& l : labels)
    EXPECT_NE(l.text.find(pound), std::string::npos) << l.text;
  if (const char* out = std::getenv("TARNWICK_RENDERS"))
    graph.render().save(QString::fromStdString(std::string(out) + "/pound-graph.png"));
  c.quit();
}

TEST(FirstRun, NothingFoundShowsTheNoSessionsWindowAndDoesNotRelaunch) {
  ControllerRig rig;
  rig.realImport = true;
  WickController& c = rig.launch();
  ASSERT_TRUE(spinUntil([&] { return c.importWindows().openPrompt() != nullptr; }));
  EXPECT_EQ(c.importWindows().openPrompt()->text(), "No hand histories were found");
  EXPECT_FALSE(c.mainWindow()->isVisible());
  clickButton(c.importWindows().openPrompt(), "OK");
  ASSERT_TRUE(spinUntil([&] { return traced(c, "importFinished"); }));
  EXPECT_TRUE(c.mainWindow()->isVisible());
  EXPECT_EQ(c.mainWindow()->tableMessage(), "");
  // Starting again would find the same nothing.
  QCoreApplication::processEvents();
  EXPECT_FALSE(traced(c, "relaunchScheduled"));
  EXPECT_TRUE(rig.exits.empty());
  c.quit();
}

TEST(EndOfImport, CountsMessageGameTypesAndTheRelaunchAfterAFirstImport) {
  ControllerRig rig;
  rig.relaunchDelayMs = 50;
  WickController& c = rig.launch();
  rig.import->requestStop();
  ASSERT_TRUE(spinUntil([&] { return !rig.import->isRunning(); }));

  // Nothing found: the progress message goes, nothing else happens.
  c.setTableMessage("\nImporting sessions...");
  c.importDidFinish(ImportCounts{});
  EXPECT_EQ(c.mainWindow()->tableMessage(), "");
  EXPECT_FALSE(c.relaunchPending());

  // New sessions into a list that was empty at start-up: counts shown, the
  // kinds the import added to SupportDict read into the menus' counts, then
  // the program starts again; no import starts meanwhile.
  ImportCounts counts;
  counts.newSessions = 3;
  counts.kinds[0] = 1;  // real cash
  counts.kinds[1] = 1;  // real tournament
  counts.kinds[2] = 1;  // play cash
  // As the import leaves them (it adds its kinds to the counts kept).
  for (int type = 0; type < 4; ++type) c.supportDict()->setTypeCount(type, counts.kinds[type]);
  c.importDidFinish(counts);
  EXPECT_EQ(c.mainWindow()->tableMessage(), "\n3 new sessions\n0 total sessions\n");
  EXPECT_EQ(c.cashSessionCount(), 2);
  EXPECT_EQ(c.tournamentSessionCount(), 1);
  EXPECT_TRUE(c.relaunchPending());
  const size_t starts = rig.import->starts.size();
  c.mainWindow()->trigger(MainWindow::Command::NewFiles);
  EXPECT_EQ(rig.import->starts.size(), starts);
  ASSERT_TRUE(spinUntil([&] { return !rig.exits.empty(); }));
  EXPECT_EQ(rig.prefs->values["relaunched"], "1");
  EXPECT_EQ(rig.exits, std::vector<int>{0});
}

// Import New Hands, from the menu or by the update key, says it is looking
// and its end answers even when nothing was found; an import of another
// command does not, and the end of every import forgets the key.
TEST(EndOfImport, ImportNewHandsAnswersEvenWhenItFindsNothing) {
  ControllerRig rig;
  WickController& c = rig.launch();
  QWidget* label = c.mainWindow()->findChild<QLabel*>("handselection");
  ASSERT_NE(label, nullptr);
  enum class Way { Menu, Key, Other };
  struct Case {
    const char* name;
    Way way;
    const char* message;
  };
  const char* none = "\nNo new or updated sessions\n0 total sessions\n";
  const Case cases[] = {
      {"menu", Way::Menu, none},
      {"update key", Way::Key, none},
      {"skipped files read again", Way::Other, ""},
      {"menu after another", Way::Menu, none},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    rig.import->requestStop();
    ASSERT_TRUE(spinUntil([&] { return !rig.import->isRunning(); }));
    const size_t starts = rig.import->starts.size();
    c.setTableMessage(QString());
    if (k.way == Way::Key)
      QTest::keyClick(label, Qt::Key_U);
    else if (k.way == Way::Menu)
      c.mainWindow()->trigger(MainWindow::Command::NewFiles);
    else
      c.newfiles(false);
    ASSERT_EQ(rig.import->starts.size(), starts + 1);
    EXPECT_EQ(rig.import->starts.back(), std::make_pair(false, false));
    EXPECT_EQ(c.importController().keyboardParse(), k.way != Way::Other);
    EXPECT_EQ(c.mainWindow()->tableMessage(),
              k.way != Way::Other ? "\nLooking for sessions to add..." : "");

    rig.import->requestStop();
    ASSERT_TRUE(spinUntil([&] { return !rig.import->isRunning(); }));
    c.setTableMessage(QString());
    c.importDidFinish(ImportCounts{});
    EXPECT_EQ(c.mainWindow()->tableMessage().toStdString(), k.message);
    EXPECT_FALSE(c.importController().keyboardParse());
  }
  c.quit();
}

}  // namespace
}  // namespace tarnwick::testing
