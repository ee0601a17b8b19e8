// The update timer's imports beside a long history. The hand-history folder
// holds 20,000 files imported before this run (empty ones, which the import
// skips for what they hold), and the program follows what changes in its
// folders rather than walking every file at every tick. Each case changes
// the folders as a client or the user does; the next timer import must show
// the change in the session list, as a walk of every file would: a table
// added deep in the tree, a table that grows, one moved in, folders that
// appear after the start, a folder whose changes made elsewhere are not
// notified (a network share's) and a table there that another machine
// writes, a table replaced by a shorter one. And a table written through a
// link made outside the folders after its import, which no notification
// tells: read once the folders are walked.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMessageBox>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/ImportController.h"
#include "app/ImportWindows.h"
#include "app/WickController.h"
#include "browser/SessionFile.h"
#include "browser/SessionList.h"
#include "common/WaitFor.h"
#include "import/HeadlessImport.h"
#include "ui/support/HistoryTables.h"
#include "ui/support/TimerImports.h"

namespace tarnwick::testing {
namespace {

namespace fs = std::filesystem;

void drain() { QCoreApplication::processEvents(QEventLoop::AllEvents, 10); }

// The hands of the listed session of table `table`; -1 when none is listed.
int listedHands(WickController& c, const std::string& table) {
  const SessionListSnapshotPtr rows = c.sessionList().sorted();
  for (std::size_t i = 0; i < rows->size(); ++i) {
    const auto loaded = loadSessionFile((*rows)[i].dictpath);
    if (loaded && loaded->title.find(table) != std::string::npos)
      return static_cast<int>(loaded->session->hands.size());
  }
  return -1;
}

// A table of `hands` hands; each table's hand numbers are its own.
HistoryTable table(const std::string& name, int hands) {
  return {name, "2011/04/01 12:00:00", "Bob", "Anna", std::vector<std::string>(hands, "Ah Kd")};
}

long long firstGame(const HistoryTable& t) {
  return 27853300000LL + 1000LL * static_cast<long long>(std::hash<std::string>{}(t.table) % 1000);
}

std::string text(const HistoryTable& t) {
  std::string s;
  for (int h = 0; h < static_cast<int>(t.heroCards.size()); ++h)
    s += historyTableHand(t, firstGame(t) + h, h);
  return s;
}

void write(const fs::path& folder, const HistoryTable& t) {
  fs::create_directories(folder);
  std::ofstream(folder / historyTableFileName(t), std::ios::binary) << text(t);
}

TEST(FolderChanges, EachTimerImportReadsWhatChangedBesideALongHistory) {
  ControllerRig rig;
  rig.realImport = true;
  const fs::path history = fs::path(rig.home) / "Documents" / "HandHistory";
  const fs::path old = history / "old";
  // A network share's stand-in: the program is told its changes are not
  // notified.
  const fs::path share = history / "share";
  const fs::path remote = rig.dir / "remote";
  rig.unnotifiedFolder = [share = share.string()](const std::string& f) { return f == share; };
  for (int k = 0; k < 20; ++k) {
    const fs::path folder = old / std::to_string(k);
    fs::create_directories(folder);
    for (int i = 0; i < 1000; ++i)
      std::ofstream(folder / ("HH20090101 Old " + std::to_string(i) + ".txt"));
  }
  const fs::path deep = old / "7" / "a" / "b" / "c";
  fs::create_directories(deep);
  fs::create_directories(share);
  // A client's folder under Wine, installed after the start.
  const fs::path wine =
      fs::path(rig.home) / ".wine/drive_c/users/tester/AppData/Local/PokerStars/HandHistory";

  // Two tables of the player's, imported with the old files before the run.
  HistoryTable growing = table("Growing", 8), shrinking = table("Shrinking", 8);
  write(history, growing);
  write(history, shrinking);
  {
    HeadlessImport before(rig.dataFolder, {history.string() + "/"});
    ASSERT_TRUE(before.run(ImportDriver::Sender::Menu, -1));
    ASSERT_EQ(before.lastCounts().newSessions, 2);
    ASSERT_EQ(before.lastCounts().skippedFiles, 20000);
  }
  WickController& c = rig.launch();
  // The launch's import walks every file; it finds nothing new but may
  // ask about the tables' files, which changed within the hour.
  ASSERT_TRUE(waitUntil(
      [&] {
        if (QMessageBox* prompt = c.importWindows().openPrompt()) prompt->accept();
        return finishedImports(c) > 0;
      },
      drain));
  timerImport(c);
  ASSERT_EQ(listedHands(c, "Growing"), 8);
  ASSERT_EQ(listedHands(c, "Shrinking"), 8);

  struct Case {
    const char* change;
    std::function<void()> make;
    std::string table;
    int hands;
  };
  const std::vector<Case> cases = {
      {"a table added deep in the folder of 20,000", [&] { write(deep, table("Deep", 3)); }, "Deep",
       3},
      {"a table that grows",
       [&] {
         growing.heroCards.resize(10, "Ah Kd");
         write(history, growing);
       },
       "Growing", 10},
      {"a table moved in from another folder",
       [&] {
         const HistoryTable t = table("Moved", 4);
         write(rig.dir / "elsewhere", t);
         fs::rename(rig.dir / "elsewhere" / historyTableFileName(t),
                    old / "3" / historyTableFileName(t));
       },
       "Moved", 4},
      {"a folder made after the start, its table written at once",
       [&] { write(history / "new" / "x" / "y", table("Fresh", 2)); }, "Fresh", 2},
      {"a client's folder that appears after the start", [&] { write(wine, table("Wine", 3)); },
       "Wine", 3},
      {"a table in a folder whose changes are not notified",
       [&] { write(share, table("Share", 5)); }, "Share", 5},
      {"the same table grown, and linked from elsewhere",
       [&] {
         write(share, table("Share", 6));
         fs::create_directories(remote);
         fs::create_hard_link(share / historyTableFileName(table("Share", 6)),
                              remote / historyTableFileName(table("Share", 6)));
       },
       "Share", 6},
      // Another machine's write, which the share does not notify: stood in
      // for by a write through the link (after a tick that read nothing, as
      // one after a tick that read the table looks at it again anyway).
      {"nothing", [] {}, "Share", 6},
      {"the same table grown from elsewhere",
       [&] {
         std::ofstream(remote / historyTableFileName(table("Share", 7)),
                       std::ios::binary | std::ios::in | std::ios::out)
             << text(table("Share", 7));
       },
       "Share", 7},
      {"a table replaced by a shorter one",
       [&] {
         shrinking.heroCards.resize(5);
         write(rig.dir / "elsewhere", shrinking);
         fs::rename(rig.dir / "elsewhere" / historyTableFileName(shrinking),
                    history / historyTableFileName(shrinking));
       },
       "Shrinking", 5},
  };
  for (const Case& k : cases) {
    k.make();
    timerImport(c);
    EXPECT_EQ(listedHands(c, k.table), k.hands) << k.change;
  }
  c.quit();
}

TEST(FolderChanges, ATableLinkedFromOutsideAfterItsImportIsReadWhenTheFoldersAreWalked) {
  // A backup made of hard links after the table was imported, the client
  // then writing through the backup's path: no notification reaches the
  // folder followed, and the timer's import reads the hands once a walk of
  // the folders came (every few minutes; cut short here).
  ControllerRig rig;
  rig.realImport = true;
  rig.folderWalkPeriod = std::chrono::milliseconds(500);
  const fs::path history = fs::path(rig.home) / "Documents" / "HandHistory";
  const fs::path backup = rig.dir / "backup";
  HistoryTable linked = table("Linked", 4);
  write(history, linked);
  fs::create_directories(backup);
  {
    HeadlessImport before(rig.dataFolder, {history.string() + "/"});
    ASSERT_TRUE(before.run(ImportDriver::Sender::Menu, -1));
    ASSERT_EQ(before.lastCounts().newSessions, 1);
  }
  WickController& c = rig.launch();
  ASSERT_TRUE(waitUntil(
      [&] {
        if (QMessageBox* prompt = c.importWindows().openPrompt()) prompt->accept();
        return finishedImports(c) > 0;
      },
      drain));
  timerImport(c);
  ASSERT_EQ(listedHands(c, "Linked"), 4);

  const fs::path outside = backup / historyTableFileName(linked);
  fs::create_hard_link(history / historyTableFileName(linked), outside);
  linked.heroCards.resize(7, "Ah Kd");
  // Written in place, as a client appends: the file both paths name.
  std::ofstream(outside, std::ios::binary) << text(linked);
  ASSERT_EQ(fs::hard_link_count(outside), 2u);
  const auto written = std::chrono::steady_clock::now();
  while (listedHands(c, "Linked") != 7 &&
         std::chrono::steady_clock::now() - written < std::chrono::seconds(5))
    timerImport(c);
  EXPECT_EQ(listedHands(c, "Linked"), 7);
  c.quit();
}

}  // namespace
}  // namespace tarnwick::testing
