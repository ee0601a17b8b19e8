// The skipped files as the player meets them in the main window: the count
// on the status line at the end of an import, the list that File › Copy
// Skipped Files to the Desktop copies, and how both follow the hand-history
// folder. Whether the launch's question about new sessions is answered
// "Import Now" or "Later" (the update timer then imports them), the status
// line counts the files the copy copies; a temporary file a tick read before
// it was renamed over its table is gone, and neither listed nor copied.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QMessageBox>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "app/ImportController.h"
#include "app/ImportWindows.h"
#include "app/MainWindow.h"
#include "app/WickController.h"
#include "browser/SessionFile.h"
#include "browser/SessionList.h"
#include "common/WaitFor.h"
#include "import/HeadlessImport.h"
#include "import/HistoryFolders.h"
#include "import/support/ImportTestSupport.h"
#include "ui/support/ControllerFixture.h"
#include "ui/support/TimerImports.h"

namespace tarnwick::testing {
namespace {

namespace fs = std::filesystem;

void drain() { QCoreApplication::processEvents(QEventLoop::AllEvents, 10); }

// The files under the Desktop's copy folder, by their paths inside it.
std::set<std::string> copiedFiles(const ControllerRig& rig) {
  std::set<std::string> files;
  const fs::path folder = fs::path(rig.home) / "Desktop" / kSkippedFolderName;
  if (!fs::exists(folder)) return files;
  for (const auto& e : fs::recursive_directory_iterator(folder))
    if (e.is_regular_file()) files.insert(fs::relative(e.path(), folder).string());
  return files;
}

const fs::path kHistory = fs::path("Documents") / "HandHistory";

// A table imported before the run (so the launch asks about what is new),
// then, new to the launch, a table of the player's and four files that
// give no session of it: an Omaha table (a skipped session), the later
// PokerStars layout, another site's hands and a tournament summary.
const std::set<std::string> kSkippedNames = {"omaha.txt", "later.txt", "rio.txt",
                                             "tournament.txt"};

void putHistory(const ControllerRig& rig) {
  const fs::path history = fs::path(rig.home) / kHistory;
  writeText(history / "aludra.txt", psHand(1));
  {
    HeadlessImport before(rig.dataFolder, {history.string() + "/"});
    ASSERT_TRUE(before.run(ImportDriver::Sender::Menu, -1));
    ASSERT_EQ(before.lastCounts().newSessions, 1);
  }
  writeText(history / "deneb.txt", psHand(2, "Deneb"));
  std::string omaha = psHand(5, "Canopus");
  omaha.replace(omaha.find("Hold'em No Limit"), 16, "Omaha Pot Limit");
  writeText(history / "omaha.txt", omaha);
  std::string later = psHand(6, "Mira");
  later.replace(later.find("PokerStars Game #"), 17, "PokerStars Hand #");
  writeText(history / "later.txt", later);
  writeText(history / "rio.txt",
            "Run It Once Poker Hand #30266126:  Hold'em No Limit (\xE2\x82\xAC" "0.05/"
            "\xE2\x82\xAC" "0.10) - 2019/06/25 16:12 UTC [2019/06/25 17:12 CET]\n"
            "Table ID '3026326' 6-Max Seat #1 is the button\n");
  writeText(history / "tournament.txt",
            "PokerStars Tournament #1531000000, No Limit Hold'em\nBuy-In: $3.00/$0.30\n");
}

TEST(SkippedFiles, TheStatusLineCountsTheFilesTheCopyCopiesWhicheverTheAnswer) {
  std::map<std::string, QString> toldBy;  // answer -> status line
  for (const char* answer : {"Import Now", "Later"}) {
    SCOPED_TRACE(answer);
    ControllerRig rig;
    rig.realImport = true;
    putHistory(rig);
    WickController& c = rig.launch();
    ASSERT_TRUE(waitUntil([&] { return c.importWindows().openPrompt() != nullptr; }, drain));
    QMessageBox* prompt = c.importWindows().openPrompt();
    // The Omaha table, skipped, is not asked about.
    EXPECT_TRUE(prompt->text().startsWith("1 new or updated session found."))
        << prompt->text().toStdString();
    bool clicked = false;
    for (QAbstractButton* b : prompt->buttons())
      if (b->text() == answer) {
        b->click();
        clicked = true;
      }
    ASSERT_TRUE(clicked);
    if (std::string(answer) == "Later") {
      // The launch's import ends without importing; the timer's imports.
      ASSERT_TRUE(waitUntil([&] { return !c.importController().running(); }, drain));
      EXPECT_EQ(finishedImports(c), 0);
      timerImport(c);
    } else {
      ASSERT_TRUE(waitUntil([&] { return finishedImports(c) > 0; }, drain));
    }
    toldBy[answer] = c.mainWindow()->tableMessage();
    // With TARNWICK_RENDERS set, the main window as the player sees it then
    // is written there (skipped-count-<answer>.png).
    if (const char* renders = std::getenv("TARNWICK_RENDERS")) {
      for (int k = 0; k < 5; ++k) drain();
      const QString file = QString("%1/skipped-count-%2.png").arg(renders).arg(answer);
      EXPECT_TRUE(c.mainWindow()->grab().save(file)) << file.toStdString();
    }
    EXPECT_EQ(toldBy[answer], "1 new session\n1 skipped session, 4 skipped files\n2 total sessions");

    c.mainWindow()->trigger(MainWindow::Command::SaveSkippedSessions);
    EXPECT_EQ(c.mainWindow()->tableMessage(),
              "\n4 skipped files were copied to the \"Tarnwick Skipped\" folder");
    EXPECT_EQ(copiedFiles(rig), kSkippedNames);
    c.quit();
  }
  EXPECT_EQ(toldBy["Later"], toldBy["Import Now"]);
}

// A table rewritten the way an editor or a client saves a file: the new
// text goes to a temporary ".txt" file beside it, which is then renamed
// over the table. A tick that comes in between reads the temporary file,
// a copy of the table's first hands, and skips it; once it is renamed it
// is gone, and the list and its copy leave it out.
TEST(SkippedFiles, ATemporaryFileRenamedOverItsTableLeavesTheSkippedList) {
  ControllerRig rig;
  rig.realImport = true;
  const fs::path history = fs::path(rig.home) / kHistory;
  const fs::path table = history / "aludra.txt";
  writeText(table, psHand(1) + psHand(2));
  {
    HeadlessImport before(rig.dataFolder, {history.string() + "/"});
    ASSERT_TRUE(before.run(ImportDriver::Sender::Menu, -1));
  }
  WickController& c = rig.launch();
  ASSERT_TRUE(waitUntil(
      [&] {
        if (QMessageBox* prompt = c.importWindows().openPrompt()) prompt->accept();
        return finishedImports(c) > 0;
      },
      drain));
  timerImport(c);

  const fs::path temporary = history / ".aludra.txt.3f9k2.txt";
  writeText(temporary, psHand(1) + psHand(2) + psHand(3));
  timerImport(c);
  c.mainWindow()->trigger(MainWindow::Command::SaveSkippedSessions);
  ASSERT_EQ(c.mainWindow()->tableMessage(),
            "\nOne skipped file was copied to the \"Tarnwick Skipped\" folder");

  fs::rename(temporary, table);
  timerImport(c);
  const SessionListSnapshotPtr rows = c.sessionList().sorted();
  ASSERT_EQ(rows->size(), 1u);
  const auto shown = loadSessionFile((*rows)[0].dictpath);
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->session->hands.size(), 3u);
  c.mainWindow()->trigger(MainWindow::Command::SaveSkippedSessions);
  EXPECT_EQ(c.mainWindow()->tableMessage(), "\nNo files were skipped");

  // The next walk of every file forgets it.
  const long before = finishedImports(c);
  c.mainWindow()->trigger(MainWindow::Command::NewFiles);
  ASSERT_TRUE(waitUntil([&] { return finishedImports(c) > before; }, drain));
  EXPECT_FALSE(c.supportDict()->skipReason(temporary.string()));
  EXPECT_FALSE(c.supportDict()->skippedPath(temporary.filename().string()));
  c.quit();
}

}  // namespace
}  // namespace tarnwick::testing
