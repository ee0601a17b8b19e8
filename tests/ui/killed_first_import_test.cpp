// The program's own first import killed at several moments: the next
// launch asks for no rebuild, its import (answered in the new-sessions
// window) lists what the killed one stored, and the data folder then holds
// what a first import left to its end makes: the stores, the session files,
// the session list with its game-type counts, and no temporary file. The
// killed program is a death-test child of this one (started anew, so that
// it runs no other test), killed by SIGKILL.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QMessageBox>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "../../bench/support/HistoryGenerator.h"
#include "app/ImportWindows.h"
#include "app/WickController.h"
#include "common/DataFolderContents.h"
#include "model/SupportDict.h"
#include "ui/support/ControllerFixture.h"
#include "ui/support/SpinUntil.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;
using testing::ControllerRig;
using testing::spinUntil;

bool clickButton(QMessageBox* box, const QString& text) {
  if (!box) return false;
  for (QAbstractButton* b : box->buttons())
    if (b->text() == text) {
      b->click();
      return true;
    }
  return false;
}

// A rig on the home folder `home` (its hand histories already written).
void useHome(ControllerRig& rig, const fs::path& home) {
  rig.realImport = true;
  rig.home = home.string();
  rig.dataFolder = (home / ".local/share/Tarnwick").string();
}

// The first run on `home`, its welcome window answered; returns when its
// import has ended (the run then starts itself again).
void firstRun(ControllerRig& rig) {
  WickController& first = rig.launch();
  ASSERT_TRUE(spinUntil([&] { return first.importWindows().openPrompt() != nullptr; }));
  ASSERT_TRUE(clickButton(first.importWindows().openPrompt(), "Continue"));
}

// What a first import left in the data folder of `home`, with the home
// folder (in the paths of the hand-history files) written "<home>".
std::map<std::string, std::multiset<std::string>> contentsOf(const fs::path& data,
                                                             const fs::path& home) {
  std::map<std::string, std::multiset<std::string>> out;
  for (const auto& [what, rows] : testing::contents(data))
    for (std::string row : rows) {
      for (std::size_t at = row.find(home.string()); at != std::string::npos;
           at = row.find(home.string(), at))
        row.replace(at, home.string().size(), "<home>");
      out[what].insert(row);
    }
  return out;
}

TEST(KilledFirstImport, TheNextLaunchAsksNoRebuildAndEndsAsAWholeFirstImport) {
  // This test's folder, which the killed children (this program started
  // anew for each death test) find by their parent's process id.
  const bool child = !GTEST_FLAG_GET(internal_run_death_test).empty();
  const fs::path root = fs::temp_directory_path() /
                        ("tarnwick-killed-first-import-" + std::to_string(child ? getppid() : getpid()));
  const fs::path history = root / "history";
  const double moments[] = {0.2, 0.5, 0.8};
  auto homeOf = [&](int n) { return root / ("home" + std::to_string(n)); };
  auto writeHistory = [&](const fs::path& home) {
    fs::create_directories(home / "Documents");
    fs::copy(history, home / "Documents" / "HandHistory", fs::copy_options::recursive);
  };

  std::chrono::steady_clock::duration span{};
  fs::path clean;
  if (!child) {
    fs::remove_all(root);
    bench::HistoryOptions options;
    options.seed = 31;
    options.sessions = 60;
    options.totalHands = 9000;
    options.tournamentShare = 0.3;
    ASSERT_FALSE(bench::generateHistory(history.string(), options).files.empty());
    // The first import left to its end, timed from the welcome window's
    // answer.
    writeHistory(homeOf(0));
    ControllerRig rig;
    useHome(rig, homeOf(0));
    const auto start = std::chrono::steady_clock::now();
    firstRun(rig);
    ASSERT_TRUE(spinUntil([&] { return !rig.exits.empty(); }));
    span = std::chrono::steady_clock::now() - start;
    rig.controller.reset();
    clean = rig.dataFolder;
  }

  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (int n = 1; n <= static_cast<int>(std::size(moments)); ++n) {
    SCOPED_TRACE("killed at " + std::to_string(moments[n - 1]) + " of the import");
    const fs::path home = homeOf(n);
    if (!child) {
      writeHistory(home);
      // The moment, passed on to the child.
      ::setenv("TARNWICK_KILL_AFTER_MS",
               std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(
                                  span * moments[n - 1])
                                  .count())
                   .c_str(),
               1);
    }
    EXPECT_EXIT(
        {
          ControllerRig rig;
          useHome(rig, home);
          firstRun(rig);
          QTest::qWait(std::atoi(std::getenv("TARNWICK_KILL_AFTER_MS")));
          ::raise(SIGKILL);
        },
        ::testing::KilledBySignal(SIGKILL), "");
    if (child) continue;

    // The next launch: no rebuild asked; the new-sessions window answered,
    // its import lists what the killed one left.
    ControllerRig rig;
    useHome(rig, home);
    WickController& c = rig.launch();
    auto finished = [&] {
      return std::count(c.trace().begin(), c.trace().end(), "importFinished") > 0;
    };
    ASSERT_TRUE(spinUntil([&] {
      return !rig.rebuild->asked.empty() || c.importWindows().openPrompt() != nullptr ||
             finished();
    }));
    EXPECT_TRUE(rig.rebuild->asked.empty());
    EXPECT_TRUE(rig.fatals.empty());
    // The new-sessions window; the welcome window again when the killed
    // import had stored nothing.
    if (QMessageBox* prompt = c.importWindows().openPrompt()) {
      EXPECT_TRUE(clickButton(prompt, "Import Now") || clickButton(prompt, "Continue"));
    }
    ASSERT_TRUE(spinUntil(finished));
    ASSERT_TRUE(spinUntil([&] { return !c.importDriver().isRunning(); }));
    if (rig.exits.empty()) c.quit();
    rig.controller.reset();

    const auto made = contentsOf(rig.dataFolder, home), whole = contentsOf(clean, homeOf(0));
    for (const auto& [what, rows] : whole) {
      const auto it = made.find(what);
      EXPECT_TRUE(it != made.end() && it->second == rows) << what << " differs";
    }
    EXPECT_EQ(made.size(), whole.size());
    SupportDict list(rig.dataFolder), cleanList(clean.string());
    list.readSupportDict();
    cleanList.readSupportDict();
    for (int type = 0; type < 4; ++type)
      EXPECT_EQ(list.typeCount(type), cleanList.typeCount(type)) << "type" << type;
    // The import rate is not compared: only an import long enough to tell
    // measures one, and the import after a late kill may be too short.
    for (const auto& e : fs::recursive_directory_iterator(rig.dataFolder))
      EXPECT_NE(e.path().filename().string()[0], '.') << e.path() << " left";
  }
  if (!child) fs::remove_all(root);
}

}  // namespace
}  // namespace tarnwick
