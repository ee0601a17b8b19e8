// What the import started at launch asks about before it imports: the
// sessions it then stores. A file whose only hand is cut short, or a table
// of another game, found beside new hold'em tables, is neither counted in
// the question (or in the first run's welcome) nor stored; with only such a
// file the launch asks nothing, a first run says no session was found, and
// the import still skips the file or passes it over as still being written,
// at every launch alike.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/TestSupport.h"
#include "import/HeadlessImport.h"
#include "import/ImportDriver.h"
#include "import/support/ImportTestSupport.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;
using testing::psHand;
using testing::UnstoredHistory;
using testing::writeText;

// The windows of a launch import, with the session list it finds.
class LaunchWindows : public ImportUi {
 public:
  explicit LaunchWindows(int listed) : listed_(listed) {}
  int sessionCount() override { return listed_; }
  bool promptUserToAddNewSessions(int total, double) override {
    asked.push_back(total);
    return true;
  }
  void showWelcomeWindow(int total, double) override { welcomed.push_back(total); }
  void showNoSessionsWindow() override { ++noSessions; }

  std::vector<int> asked, welcomed;
  int noSessions = 0;

 private:
  int listed_;
};

class LaunchQuestionTest : public testing::QuietImportTest {
 protected:
  testing::ScratchDir dir_;
};

TEST_F(LaunchQuestionTest, TheQuestionCountsTheSessionsTheImportStores) {
  int row = 0;
  for (const UnstoredHistory& unstored : testing::unstoredHistories())
    for (const bool withTables : {true, false})
      for (const bool listed : {true, false}) {
        SCOPED_TRACE(std::string(unstored.what) + (withTables ? ", two new tables" : ", alone") +
                     (listed ? ", a history listed" : ", a first run"));
        const fs::path hh = dir_.path() / ("hh" + std::to_string(row));
        const std::string data = (dir_.path() / ("data" + std::to_string(row++))).string();
        // Two tables of one hand each, written whole: two sessions stored.
        const int tables = withTables ? 2 : 0;
        if (withTables) {
          writeText(hh / "deneb.txt", psHand(2, "Deneb"));
          writeText(hh / "canopus.txt", psHand(3, "Canopus"));
        }
        testing::writeUnstored(hh / "mira.txt", unstored);
        HeadlessImport imp(data, {hh.string()});
        // Two launches: the second finds the tables stored and the file as
        // the first left it.
        for (int launch = 0; launch < 2; ++launch) {
          SCOPED_TRACE(launch == 0 ? "first launch" : "second launch");
          const int expected = launch == 0 ? tables : 0;
          LaunchWindows ui(listed ? 1 : 0);
          imp.setUi(ui);
          ASSERT_TRUE(imp.run(ImportDriver::Sender::Launch));
          const ImportCounts counts = imp.lastCounts();
          EXPECT_EQ(counts.newSessions + counts.updatedSessions, expected);
          const std::vector<int> told = expected > 0 ? std::vector<int>{expected}
                                                     : std::vector<int>{};
          EXPECT_EQ(listed ? ui.asked : ui.welcomed, told);
          EXPECT_EQ(listed ? ui.welcomed : ui.asked, std::vector<int>{});
          EXPECT_EQ(ui.noSessions, !listed && expected == 0 ? 1 : 0);
          // The file is passed over at every launch while it may be written;
          // skipped once otherwise.
          EXPECT_EQ(counts.waitingSessions, unstored.waiting ? 1 : 0);
          EXPECT_EQ(counts.skippedSessions, !unstored.waiting && launch == 0 ? 1 : 0);
        }
      }
}

}  // namespace
}  // namespace tarnwick
