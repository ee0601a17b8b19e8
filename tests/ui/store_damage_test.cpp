// Stores and session files damaged under the program, through the real main
// window on sessions the real import stored: the statistics store deleted,
// emptied, missing half its rows or with a page zeroed between runs; damage
// inside the index store, a shard, the statistics players and a session
// file found at the start; a store found malformed by a read while the
// program runs; a store file deleted while the program runs and its timer
// imports go on; a session file cut or unreadable when its row is
// chosen. Each is named in the table
// message with the rebuild offered, and nothing of one session is shown
// under another's row.

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QMessageBox>
#include <QTableView>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "app/ImportController.h"
#include "app/ImportWindows.h"
#include "app/MainWindow.h"
#include "app/PaneHosting.h"
#include "app/WickController.h"
#include "browser/view/SessionBrowser.h"
#include "browser/view/SessionTableModel.h"
#include "common/WaitFor.h"
#include "import/support/ImportTestSupport.h"
#include "panes/statistics/view/StatisticsPaneWidget.h"
#include "ui/support/ControllerFixture.h"
#include "ui/support/SpinUntil.h"

namespace tarnwick::testing {
namespace {

namespace fs = std::filesystem;

void clickButton(QMessageBox* box, const QString& text) {
  for (QAbstractButton* b : box->buttons())
    if (b->text() == text) return b->click();
  ADD_FAILURE() << "no button " << text.toStdString();
}

const char* kRebuildLine = "\nRebuild the database (File menu) to make it again.\n";

// The first run on two tables of the fixture (welcomed, imported, ended
// for the relaunch), and the run after it closed again: the data folder
// holds two stored sessions with their statistics.
void importTwoTables(ControllerRig& rig) {
  rig.realImport = true;
  const fs::path folder = fs::path(rig.home) / "Documents" / "HandHistory";
  fs::create_directories(folder);
  for (const auto& e : fs::directory_iterator(fs::path(TARNWICK_TEST_DIR) / "fixtures/first_run"))
    fs::copy_file(e.path(), folder / e.path().filename());
  WickController& first = rig.launch();
  ASSERT_TRUE(spinUntil([&] { return first.importWindows().openPrompt() != nullptr; }));
  clickButton(first.importWindows().openPrompt(), "Continue");
  ASSERT_TRUE(spinUntil([&] { return !rig.exits.empty(); }));
  rig.relaunchRun().quit();
}

// A launch of the program on the rig's folders (after a run that quit),
// the rebuild it may offer declined or taken.
WickController& launchAgain(ControllerRig& rig, bool declineRebuild) {
  rig.storedPrefs = rig.prefs->values;
  rig.exits.clear();
  rig.controller.reset();
  WickController& c = rig.make();
  rig.rebuild->cancel = declineRebuild;
  c.applicationDidFinishLaunching();
  return c;
}

// What the statistics pane shows of the newest session's hero: the hands
// he played (0 when the pane finds no statistics: every figure "n/a").
int heroHandsInStatistics(WickController& c) {
  c.mainWindow()->sessionBrowser().selectSessionRow(0, false);
  panes::StatisticsPaneWidget& stats = c.paneHosting()->statisticsPane();
  c.mainWindow()->showPane(MainWindow::StatisticsPane);
  const bool settled = spinUntil([&] {
    auto p = stats.pane().published();
    return stats.pane().idle() && p && p->settings == stats.pane().requested();
  });
  EXPECT_TRUE(settled);
  auto p = stats.pane().published();
  const int hands = p ? p->result.players[0].thp : -1;
  c.mainWindow()->showPane(MainWindow::ReplayerPane);
  return hands;
}

bool execSql(const fs::path& file, const std::string& sqlText) {
  sqlite3* db = nullptr;
  bool ok = sqlite3_open(file.c_str(), &db) == SQLITE_OK &&
            sqlite3_exec(db, sqlText.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(db);
  return ok;
}

void zeroPage(const fs::path& file, std::uintmax_t page) {
  std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
  f.seekp(static_cast<std::streamoff>((page - 1) * 4096));
  const std::string zeros(4096, '\0');
  f.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
}

TEST(StoreDamage, EachDamageOfTheStatisticsStoreIsToldAndTheRebuildBringsTheFiguresBack) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> damage;
    const char* told;
  };
  const char* lost = "The statistics store (s3/s3.qvdb) has lost sessions stored in it.";
  const Case cases[] = {
      {"deleted", [](const fs::path& s3) { fs::remove(s3); }, lost},
      {"emptied", [](const fs::path& s3) { fs::resize_file(s3, 0); }, lost},
      {"half of every table's rows deleted",
       [](const fs::path& s3) {
         for (const char* table : {"StatisticsRecords", "StatisticsSessions", "StatisticsPlayers",
                                   "StatisticsPeriods", "StatisticsTotals"})
           ASSERT_TRUE(execSql(s3, std::string("DELETE FROM ") + table + " WHERE rowid % 2 = 0"));
       },
       lost},
      {"half of the players' records deleted",
       [](const fs::path& s3) {
         ASSERT_TRUE(execSql(s3, "DELETE FROM StatisticsRecords WHERE rowid % 2 = 0"));
       },
       lost},
      {"a page zeroed",
       [](const fs::path& s3) { zeroPage(s3, fs::file_size(s3) / 4096 / 2 + 1); },
       "The statistics store (s3/s3.qvdb) is damaged."},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ControllerRig rig;
    importTwoTables(rig);
    WickController& before = launchAgain(rig, false);
    const int hands = heroHandsInStatistics(before);
    EXPECT_GT(hands, 0);
    before.quit();

    const fs::path s3 = fs::path(rig.dataFolder) / "s3" / "s3.qvdb";
    ASSERT_FALSE(fs::exists(s3.string() + "-wal") && fs::file_size(s3.string() + "-wal") > 0);
    k.damage(s3);

    // The start names the store and offers the rebuild, taken here.
    WickController& c = launchAgain(rig, false);
    EXPECT_EQ(c.mainWindow()->tableMessage(), QString("\n") + k.told + kRebuildLine);
    ASSERT_TRUE(spinUntil([&] { return !rig.rebuild->asked.empty(); }));
    EXPECT_EQ(rig.rebuild->reasons, std::vector<QString>{k.told});
    ASSERT_TRUE(spinUntil([&] { return !rig.exits.empty(); }));

    // The run after the rebuild imports the sessions again; the one after
    // it shows the hero's figures as before, and has nothing to tell.
    rig.relaunchRun();
    ASSERT_TRUE(spinUntil([&] { return !rig.exits.empty(); }));
    WickController& after = rig.relaunchRun();
    EXPECT_EQ(after.mainWindow()->tableMessage(), "\n2 new sessions\n2 total sessions\n");
    EXPECT_EQ(heroHandsInStatistics(after), hands);
    EXPECT_TRUE(rig.rebuild->asked.empty());
    after.quit();
  }
}

// A store file deleted while the program runs: the next timer import that
// stores a session names it, as the start would, and offers the rebuild;
// its writers make the file anew instead of writing into the deleted one.
TEST(StoreDamage, AStoreDeletedWhileTheProgramRunsIsToldByTheNextImport) {
  struct Case {
    const char* file;
    const char* told;
  };
  const Case cases[] = {
      {"s3/s3.qvdb", "The statistics store (s3/s3.qvdb) is missing."},
      {"s2/s2.qvdb", "The index store (s2/s2.qvdb) is missing."},
      {"2009/5/s12.qvdb", "The sessions store (2009/5/s12.qvdb) is missing."},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.file);
    ControllerRig rig;
    importTwoTables(rig);
    WickController& c = launchAgain(rig, true);
    auto imports = [&] { return std::count(c.trace().begin(), c.trace().end(), "importFinished"); };
    ASSERT_TRUE(spinUntil([&] { return imports() >= 1; }));
    EXPECT_TRUE(rig.rebuild->asked.empty());

    const fs::path file = fs::path(rig.dataFolder) / k.file;
    ASSERT_TRUE(fs::exists(file));
    for (const char* side : {"", "-wal", "-shm"}) fs::remove(file.string() + side);
    writeText(fs::path(rig.home) / "Documents" / "HandHistory" / "new.txt",
              psHand(1, "Canopus"));
    // A tick asked for while an import runs is dropped: the running one,
    // begun before the file was written, would then be taken for it.
    ASSERT_TRUE(spinUntil([&] { return !c.importController().running(); }));
    const auto before = imports();
    c.newfiles(true);
    ASSERT_TRUE(spinUntil([&] { return imports() > before; }));
    // The rebuild's window carries the sentence (its Cancel then says so in
    // the table message).
    ASSERT_TRUE(spinUntil([&] { return !rig.rebuild->asked.empty(); }));
    EXPECT_EQ(rig.rebuild->reasons, std::vector<QString>{k.told});
    // The session went into a file that is there.
    EXPECT_TRUE(fs::exists(file));

    // Declined: later imports still say it, and offer the rebuild once.
    writeText(fs::path(rig.home) / "Documents" / "HandHistory" / "new2.txt",
              psHand(1, "Deneb"));
    ASSERT_TRUE(spinUntil([&] { return !c.importController().running(); }));
    const auto second = imports();
    c.newfiles(true);
    ASSERT_TRUE(spinUntil([&] { return imports() > second; }));
    EXPECT_EQ(c.mainWindow()->tableMessage(),
              QString("\n1 new session\n4 total sessions\n") + k.told + kRebuildLine);
    EXPECT_EQ(rig.rebuild->asked.size(), 1u);
    c.quit();
  }
}

// A session file cut, overwritten, deleted or made a folder while the
// program runs: choosing its row says that it cannot be read, offers the
// rebuild once, and leaves the shown session whole under its own row.
TEST(StoreDamage, AnUnreadableSessionIsToldAndNothingOfAnotherIsShownUnderItsRow) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> damage;
    const char* state;
  };
  const Case cases[] = {
      {"cut", [](const fs::path& f) { fs::resize_file(f, fs::file_size(f) / 2); },
       " cannot be read."},
      {"overwritten", [](const fs::path& f) { writeText(f, std::string(300, 'x')); },
       " cannot be read."},
      {"deleted", [](const fs::path& f) { fs::remove(f); }, " is missing."},
      {"a folder in its place",
       [](const fs::path& f) {
         fs::remove(f);
         fs::create_directory(f);
       },
       " cannot be read."},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ControllerRig rig;
    importTwoTables(rig);
    WickController& c = launchAgain(rig, true);
    SessionBrowser& browser = c.mainWindow()->sessionBrowser();
    ASSERT_EQ(browser.sessionModel().rowCount(), 2);
    browser.selectSessionRow(1, false);
    ASSERT_TRUE(c.sessionId());
    const std::string shown = *c.sessionId();
    const auto session = c.playbackSession();
    const QString title = c.mainWindow()->windowTitle();
    QAbstractItemModel* hands = browser.handTable()->model();
    const int handRows = hands->rowCount();
    ASSERT_GT(handRows, 0);
    const QVariant firstHand = hands->data(hands->index(0, 1));

    const std::string other = (*browser.sessionModel().rows())[0].id;
    const fs::path file = (*browser.sessionModel().rows())[0].dictpath;
    const std::string relative = fs::relative(file, rig.dataFolder).generic_string();
    k.damage(file);
    const QString told = QString::fromStdString("The file of a stored session (" + relative + ")" +
                                                k.state);

    // Told at each choice; the rebuild offered (and declined here) once.
    for (int click = 0; click < 2; ++click) {
      browser.selectSessionRow(0, false);
      EXPECT_EQ(c.mainWindow()->tableMessage(), "\n" + told + kRebuildLine);
      QCoreApplication::processEvents();
      EXPECT_EQ(c.sessionId(), std::optional<std::string>(shown));
      EXPECT_EQ(browser.selectedSessionRow(), 1);
      EXPECT_EQ(c.playbackSession(), session);
      EXPECT_EQ(c.mainWindow()->windowTitle(), title);
      EXPECT_EQ(hands->rowCount(), handRows);
      EXPECT_EQ(hands->data(hands->index(0, 1)), firstHand);
      EXPECT_EQ(rig.supportOnDisk().str("current"), shown);
    }
    EXPECT_EQ(rig.rebuild->reasons, std::vector<QString>{told});
    EXPECT_NE(other, shown);
    c.quit();
  }
}


// Damage inside the other stores (a table lost among it) and a session file
// cut between runs: the start names each in the table message and offers
// the rebuild.
TEST(StoreDamage, DamageInsideEachStoreIsToldAtTheStart) {
  struct Case {
    const char* name;
    std::function<std::string(const fs::path& data)> damage;  // gives the sentence
  };
  const Case cases[] = {
      {"a page of the index store zeroed",
       [](const fs::path& data) {
         zeroPage(data / "s2" / "s2.qvdb", 4);
         return std::string("The index store (s2/s2.qvdb) is damaged.");
       }},
      {"half a shard's hands deleted",
       [](const fs::path& data) {
         fs::path shard;
         for (const auto& e : fs::recursive_directory_iterator(data))
           if (e.path().filename().string().starts_with("s1") &&
               e.path().extension() == ".qvdb")
             shard = e.path();
         EXPECT_TRUE(execSql(shard, "DELETE FROM Hands WHERE rowid % 2 = 1"));
         return "The sessions store (" + fs::relative(shard, data).generic_string() +
                ") has lost sessions stored in it.";
       }},
      {"the index store's table of players dropped",
       [](const fs::path& data) {
         EXPECT_TRUE(execSql(data / "s2" / "s2.qvdb", "DROP TABLE PlayerSessions"));
         return std::string("The index store (s2/s2.qvdb) is damaged.");
       }},
      {"half the statistics store's player names deleted",
       [](const fs::path& data) {
         EXPECT_TRUE(
             execSql(data / "s3" / "s3.qvdb", "DELETE FROM StatisticsPlayers WHERE rowid % 2 = 0"));
         return std::string("The statistics store (s3/s3.qvdb) has lost sessions stored in it.");
       }},
      {"a session file cut",
       [](const fs::path& data) {
         fs::path file;
         for (const auto& e : fs::recursive_directory_iterator(data))
           if (e.path().extension() == ".plist" && e.path().filename() != "sessions.plist")
             file = e.path();
         fs::resize_file(file, fs::file_size(file) / 2);
         return "The file of a stored session (" + fs::relative(file, data).generic_string() +
                ") cannot be read.";
       }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ControllerRig rig;
    importTwoTables(rig);
    const std::string told = k.damage(rig.dataFolder);
    WickController& c = launchAgain(rig, true);
    EXPECT_EQ(c.mainWindow()->tableMessage(), QString::fromStdString("\n" + told) + kRebuildLine);
    ASSERT_TRUE(spinUntil([&] { return !rig.rebuild->asked.empty(); }));
    EXPECT_EQ(rig.rebuild->reasons, std::vector<QString>{QString::fromStdString(told)});
    c.quit();
  }
}


// A store that a read finds malformed while the program runs (its pages
// zeroed under it): the pane's read tells it in the table message and the
// rebuild is offered, as at the start.
TEST(StoreDamage, AStoreFoundMalformedWhileTheProgramRunsIsTold) {
  ControllerRig rig;
  importTwoTables(rig);
  WickController& c = launchAgain(rig, true);
  auto imports = [&] { return std::count(c.trace().begin(), c.trace().end(), "importFinished"); };
  ASSERT_TRUE(spinUntil([&] { return imports() >= 1; }));
  EXPECT_TRUE(rig.rebuild->asked.empty());

  const fs::path s3 = fs::path(rig.dataFolder) / "s3" / "s3.qvdb";
  const std::uintmax_t pages = fs::file_size(s3) / 4096;
  for (std::uintmax_t page = 2; page <= pages; ++page) zeroPage(s3, page);
  c.mainWindow()->sessionBrowser().selectSessionRow(0, false);
  c.mainWindow()->showPane(MainWindow::StatisticsPane);

  const QString told = "The statistics store (s3/s3.qvdb) is damaged.";
  // The rebuild's window carries the sentence (declined here, the table
  // message then says so).
  ASSERT_TRUE(spinUntil([&] { return !rig.rebuild->asked.empty(); }));
  EXPECT_EQ(rig.rebuild->reasons, std::vector<QString>{told});
  c.mainWindow()->showPane(MainWindow::ReplayerPane);
  c.quit();
}

}  // namespace
}  // namespace tarnwick::testing
