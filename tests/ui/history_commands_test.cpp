/*
 * Triggers the hand history commands on the main window of a launched controller and checks what
 * they leave behind: the table message, the recorded import starts, the saved support dictionary
 * and the files on disk. Each test builds its own rig, so no state passes between them. The first
 * two tests end the launch's import before any command; the rebuild test leaves it running,
 * because stopping it is part of what is checked.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QEventLoop>

#include <filesystem>
#include <fstream>

#include "app/MainWindow.h"
#include "app/WickController.h"
#include "ui/support/ControllerFixture.h"

namespace tarnwick::testing {
namespace {

namespace fs = std::filesystem;

// Returns only once the import reports that it has ended. Events are processed while waiting, in
// slices of up to 10 ms, so work queued on this thread can go on.
void stopImport(ControllerRig& rig) {
  rig.import->requestStop();
  while (rig.import->isRunning()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

TEST(HistoryCommands, AddingFoldersRefusesListedOnesAndImportsNewOnes) {
  ControllerRig rig;
  std::vector<std::string> chosen;
  // Captured by reference: each later assignment to chosen is what the next NewFolder command
  // receives.
  rig.chooseFolders = [&] { return chosen; };
  WickController& c = rig.launch();
  stopImport(rig);
  // The launch may already have recorded starts, so later checks compare against this count.
  const size_t starts = rig.import->starts.size();
  const std::string listed = c.supportDict()->folders().at("1");
  fs::create_directories(listed + "sub");

  chosen = {listed};
  c.mainWindow()->trigger(MainWindow::Command::NewFolder);
  EXPECT_EQ(c.mainWindow()->tableMessage(), "No new hand history folders were chosen");
  chosen = {listed + "sub/"};
  c.mainWindow()->trigger(MainWindow::Command::NewFolder);
  EXPECT_EQ(c.mainWindow()->tableMessage(),
            "No new hand history folders were chosen\n"
            "The chosen folders are subfolders of folders in the list");
  // Neither refusal may start an import.
  EXPECT_EQ(rig.import->starts.size(), starts);

  chosen = {rig.home + "/poker"};
  c.mainWindow()->trigger(MainWindow::Command::NewFolder);
  EXPECT_EQ(rig.supportOnDisk().find("folders")->str("101"), rig.home + "/poker");
  ASSERT_EQ(rig.import->starts.size(), starts + 1);
  // No sessions yet: the import is the first run's.
  EXPECT_TRUE(rig.import->starts.back().first);
  c.quit();
}

TEST(HistoryCommands, SkippedFilesAreCopiedToTheDesktopAndReadAgain) {
  ControllerRig rig;
  WickController& c = rig.launch();
  stopImport(rig);
  c.mainWindow()->trigger(MainWindow::Command::SaveSkippedSessions);
  EXPECT_EQ(c.mainWindow()->tableMessage(), "\nNo files were skipped");
  c.mainWindow()->trigger(MainWindow::Command::RebuildSkipped);
  EXPECT_EQ(c.mainWindow()->tableMessage(), "\nNo skipped files");

  const fs::path file = fs::path(rig.home) / "hh" / "a.txt";
  fs::create_directories(file.parent_path());
  std::ofstream(file) << "PokerStars Hand #1";
  // Gives the file a session beforehand, so that its absence after RebuildSkipped shows the
  // command removed it.
  c.supportDict()->setFileSession("a.txt", "PS 1");
  c.supportDict()->addSkipped("a.txt", file.string());

  c.mainWindow()->trigger(MainWindow::Command::SaveSkippedSessions);
  EXPECT_EQ(c.mainWindow()->tableMessage(),
            "\nOne skipped file was copied to the \"Tarnwick Skipped\" folder");
  // No Desktop folder configured: the home folder stands for it.
  EXPECT_TRUE(fs::exists(fs::path(rig.home) / "Desktop" / "Tarnwick Skipped" / "a.txt"));

  const size_t starts = rig.import->starts.size();
  c.mainWindow()->trigger(MainWindow::Command::RebuildSkipped);
  EXPECT_EQ(rig.import->starts.size(), starts + 1);
  EXPECT_FALSE(c.supportDict()->fileSession("a.txt"));
  // The key itself must be gone, not just emptied.
  EXPECT_FALSE(rig.supportOnDisk().contains("skipped"));
  c.quit();
}

TEST(HistoryCommands, MenuRebuildStopsTheImportDeletesTheStoresAndRelaunches) {
  for (bool cancel : {true, false}) {
    SCOPED_TRACE(cancel ? "cancelled" : "continued");
    ControllerRig rig;
    WickController& c = rig.launch();
    // Without a running import, the check after the rebuild that it has stopped would prove
    // nothing.
    ASSERT_TRUE(rig.import->isRunning());
    // SQLite keeps -wal and -shm files beside a database; the rebuild must delete them along with
    // it.
    for (const char* f : {"s2/s2.qvdb", "s2/s2.qvdb-wal", "s2/s2.qvdb-shm"}) {
      fs::create_directories(fs::path(rig.dataFolder) / "s2");
      std::ofstream(fs::path(rig.dataFolder) / f) << "x";
    }
    // Set before the trigger, since the answer is needed while the command runs.
    rig.rebuild->cancel = cancel;
    c.mainWindow()->trigger(MainWindow::Command::Rebuild);
    EXPECT_EQ(rig.rebuild->asked, std::vector<bool>{false});
    if (cancel) {
      EXPECT_EQ(c.mainWindow()->tableMessage(), "\nRebuild cancelled");
      EXPECT_TRUE(fs::exists(fs::path(rig.dataFolder) / "s2/s2.qvdb"));
      EXPECT_TRUE(rig.exits.empty());
      EXPECT_TRUE(c.mainWindow()->isVisible());
      // Only the cancelled run quits here; the continued one has already recorded its exit with
      // code 0.
      c.quit();
    } else {
      EXPECT_FALSE(rig.import->isRunning());
      for (const char* f : {"s2/s2.qvdb", "s2/s2.qvdb-wal", "s2/s2.qvdb-shm"})
        EXPECT_FALSE(fs::exists(fs::path(rig.dataFolder) / f)) << f;
      EXPECT_TRUE(c.userClickedRebuild());
      EXPECT_EQ(rig.supportOnDisk().str("rebuilding"), "1");
      // The folder list must outlive the rebuild.
      EXPECT_TRUE(rig.supportOnDisk().contains("folders"));
      EXPECT_EQ(rig.prefs->values["relaunched"], "1");
      EXPECT_EQ(rig.exits, std::vector<int>{0});
    }
  }
}

}  // namespace
}  // namespace tarnwick::testing
