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
#include <filesystem>

#include "app/ImportController.h"
#include "app/ImportWindows.h"
#include "app/MainWindow.h"
#include "app/WickController.h"
#include "common/WaitFor.h"
#include "import/ImportDriver.h"
#include "import/support/ImportTestSupport.h"
#include "platform/fs/WriteFault.h"
#include "ui/support/ControllerFixture.h"

namespace tarnwick::testing {
namespace {

namespace fs = std::filesystem;

// Serves the GUI thread until `done`, within the generous limit of a wait
// on an event.
template <class Pred>
bool spinUntil(Pred done) {
  return waitUntil(done, [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 10); });
}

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
  EXPECT_TRUE(traced(first, "relaunch"));
  EXPECT_EQ(rig.exits, std::vector<int>{0});
  EXPECT_EQ(rig.prefs->values["relaunched"], "1");
  EXPECT_EQ(rig.supportOnDisk().str("type0"), "2");
  const std::vector<std::string> stores = storeFiles(rig.dataFolder);
  ASSERT_FALSE(stores.empty());

  // The relaunched run imports nothing at launch and shows its sessions.
  WickController& second = rig.relaunchRun();
  EXPECT_FALSE(rig.prefs->values.count("relaunched"));
  EXPECT_FALSE(traced(second, "startImport"));
  EXPECT_TRUE(second.mainWindow()->isVisible());
  EXPECT_EQ(second.sessionList().sorted()->size(), 2u);
  EXPECT_EQ(second.mainWindow()->tableMessage(), "\n2 total sessions");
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

  // The run after the rebuild starts empty but shows its window, imports
  // everything again when asked, and starts again once more.
  WickController& third = rig.relaunchRun();
  EXPECT_TRUE(third.mainWindow()->isVisible());
  EXPECT_EQ(third.sessionList().sorted()->size(), 0u);
  third.mainWindow()->trigger(MainWindow::Command::NewFiles);
  ASSERT_TRUE(spinUntil([&] { return !rig.exits.empty(); }));
  EXPECT_EQ(third.mainWindow()->tableMessage(), "\n2 new sessions\n2 total sessions\n");
  EXPECT_EQ(third.sessionList().sorted()->size(), 2u);
  EXPECT_EQ(rig.supportOnDisk().str("type0"), "2");
  EXPECT_FALSE(storeFiles(rig.dataFolder).empty());
}

// A full disk met by an import asked for from the menu: the table message
// says so and that nothing is lost; with room again, the next import takes
// what that one could not store.
TEST(FirstRun, AFullDiskIsToldAndTheNextImportTakesTheRest) {
  ControllerRig rig;
  rig.realImport = true;
  putHandHistories(rig);
  WickController& first = rig.launch();
  ASSERT_TRUE(spinUntil([&] { return first.importWindows().openPrompt() != nullptr; }));
  clickButton(first.importWindows().openPrompt(), "Continue");
  ASSERT_TRUE(spinUntil([&] { return !rig.exits.empty(); }));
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
            "\n2 total sessions\nImporting stopped: the disk is full.\n"
            "Nothing is lost; the rest is imported once there is room again.\n");
  EXPECT_EQ(c.sessionList().sorted()->size(), 2u);

  c.mainWindow()->trigger(MainWindow::Command::NewFiles);
  ASSERT_TRUE(spinUntil([&] { return imports() > before + 1; }));
  EXPECT_EQ(c.mainWindow()->tableMessage(), "\n1 new session\n3 total sessions\n");
  EXPECT_EQ(c.sessionList().sorted()->size(), 3u);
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

  // New sessions into a list that was empty at start-up: counts shown and
  // added by kind, then the program starts again; no import starts meanwhile.
  ImportCounts counts;
  counts.newSessions = 3;
  counts.kinds[0] = 1;  // real cash
  counts.kinds[1] = 1;  // real tournament
  counts.kinds[2] = 1;  // play cash
  c.importDidFinish(counts);
  EXPECT_EQ(c.mainWindow()->tableMessage(), "\n3 new sessions\n0 total sessions\n");
  EXPECT_EQ(rig.supportOnDisk().str("type0"), "1");
  EXPECT_EQ(rig.supportOnDisk().str("type2"), "1");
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

// The update key starts the import the menu starts; only its end says so
// when nothing was found, and the end of every import forgets the key.
TEST(EndOfImport, AnImportOfTheUpdateKeyAnswersEvenWhenItFindsNothing) {
  ControllerRig rig;
  WickController& c = rig.launch();
  QWidget* label = c.mainWindow()->findChild<QLabel*>("handselection");
  ASSERT_NE(label, nullptr);
  struct Case {
    const char* name;
    bool byKey;
    const char* message;
  };
  const Case cases[] = {
      {"menu", false, ""},
      {"update key", true, "\nNo new or updated sessions\n0 total sessions\n"},
      {"menu after the key", false, ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    rig.import->requestStop();
    ASSERT_TRUE(spinUntil([&] { return !rig.import->isRunning(); }));
    const size_t starts = rig.import->starts.size();
    if (k.byKey)
      QTest::keyClick(label, Qt::Key_U);
    else
      c.mainWindow()->trigger(MainWindow::Command::NewFiles);
    ASSERT_EQ(rig.import->starts.size(), starts + 1);
    EXPECT_EQ(rig.import->starts.back(), std::make_pair(false, false));
    EXPECT_EQ(c.importController().keyboardParse(), k.byKey);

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
