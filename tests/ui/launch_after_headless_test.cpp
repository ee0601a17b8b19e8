// A launch of the window program after the command-line import of the same
// folders: nothing changed, so the launch asks nothing and updates nothing,
// at this launch and the next. The history is held in several copies, as a
// player's is: the same files in three folders and a backup copy inside the
// hand-history folder; each session is one session, its other copies stay
// skipped as copies, however many copies there are.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMessageBox>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/MainWindow.h"
#include "app/ImportWindows.h"
#include "app/WickController.h"
#include "browser/SessionList.h"
#include "common/TestSupport.h"
#include "common/WaitFor.h"
#include "import/HeadlessImport.h"
#include "import/HistoryFolders.h"
#include "model/SessionEntry.h"
#include "ui/support/ControllerFixture.h"
#include "ui/support/HistoryTables.h"

namespace tarnwick::testing {
namespace {

namespace fs = std::filesystem;

void drain() { QCoreApplication::processEvents(QEventLoop::AllEvents, 10); }

long finishedImports(const WickController& c) {
  return std::count(c.trace().begin(), c.trace().end(), "importFinished");
}

TEST(LaunchAfterHeadlessImport, CopiesOfAnUnchangedHistoryAskNothing) {
  TARNWICK_REQUIRE_CORPUS(corpus);
  ControllerRig rig;
  rig.realImport = true;
  const fs::path history = fs::path(rig.home) / "Documents" / "HandHistory";
  // Three copies; TARNWICK_HISTORY_COPIES asks for more (a run by hand with
  // a hundred, as a player's years of copies hold).
  int copies = 3;
  if (const char* n = std::getenv("TARNWICK_HISTORY_COPIES")) copies = std::max(3, std::atoi(n));
  rig.resourceDir = TARNWICK_SOURCE_DIR "/resources";
  std::vector<fs::path> folders = {history, rig.dir / "disk"};
  for (int k = 1; k <= copies; ++k) {
    const fs::path f = (k == 1 ? history : rig.dir / "disk") / ("old-" + std::to_string(k));
    fs::create_directories(f.parent_path());
    fs::copy(corpus, f, fs::copy_options::recursive);
  }
  fs::copy(corpus, history / "backup", fs::copy_options::recursive);
  // And a table of the player's, backed up every day for months: more
  // copies than a session has places for files.
  const HistoryTable table{"Aquila", "2011/04/01 12:00:00", "Bob", "Anna",
                           std::vector<std::string>(3, "Ah Kd")};
  std::string text;
  for (int h = 0; h < 3; ++h) text += historyTableHand(table, 27853300000LL + h, h);
  for (int day = 0; day <= SessionEntry::kMaxFiles + 10; ++day) {
    const fs::path folder = day == 0 ? history : history / "daily" / std::to_string(1000 + day);
    fs::create_directories(folder);
    std::ofstream(folder / historyTableFileName(table), std::ios::binary) << text;
  }

  std::vector<std::string> names;
  for (const fs::path& f : folders) names.push_back(f.string());
  names.push_back(rig.resourceDir + "/demosessions");
  std::size_t sessions = 0, skipped = 0;
  {
    HeadlessImport imp(rig.dataFolder, names);
    ASSERT_TRUE(imp.run(ImportDriver::Sender::Menu, -1));
    ASSERT_GT(imp.lastCounts().newSessions, 0);
    imp.run(ImportDriver::Sender::Menu, -1);
    EXPECT_EQ(imp.lastCounts().newSessions + imp.lastCounts().updatedSessions, 0);
    for (const auto& [id, entry] : imp.supportDict().entries())
      if (!entry.hasError()) ++sessions;
    skipped = listSkippedFiles(imp.supportDict()).size();
  }

  for (int launch = 0; launch < 2; ++launch) {
    SCOPED_TRACE(launch == 0 ? "the launch after the import" : "the launch after it");
    WickController& c = launch == 0 ? rig.launch() : rig.relaunchRun();
    int asked = 0;
    ASSERT_TRUE(waitUntil(
        [&] {
          if (QMessageBox* prompt = c.importWindows().openPrompt()) {
            ++asked;
            prompt->accept();
          }
          return finishedImports(c) > 0;
        },
        drain));
    drain();
    EXPECT_EQ(asked, 0);
    // Nothing new or updated told, none stored.
    const QString message = c.mainWindow()->tableMessage();
    EXPECT_FALSE(message.contains("new") || message.contains("updated")) << message.toStdString();
    std::size_t entries = 0;
    for (const auto& [id, entry] : c.supportDict()->entries())
      if (!entry.hasError()) ++entries;
    EXPECT_EQ(entries, sessions);
    EXPECT_EQ(listSkippedFiles(*c.supportDict()).size(), skipped);
    c.quit();
  }
}

}  // namespace
}  // namespace tarnwick::testing
