// Hand-history files of hands the player did not play: a table watched, or
// hands another player kept, where no hand deals cards to the player (no
// "Dealt to" line). Nothing names the player, so no session is made: the
// file is skipped with "truncated", as a file none of whose hands reads is,
// whether it was written long ago or within the hour (the hands are whole,
// so it is not taken for a table still being written). The same hands
// with the deal line are imported.

#include <gtest/gtest.h>

#include <sys/time.h>

#include <string>

#include "common/HardHands.h"
#include "common/TestSupport.h"
#include "import/HeadlessImport.h"
#include "import/HistoryFolders.h"
#include "import/support/ImportTestSupport.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;

std::string withoutLine(std::string text, const std::string& line) {
  const std::size_t at = text.find(line);
  EXPECT_NE(at, std::string::npos) << line;
  if (at != std::string::npos) text.erase(at, line.size());
  return text;
}

class UnplayedTablesTest : public testing::QuietImportTest {};

TEST_F(UnplayedTablesTest, AFileWhereNoHandDealsToThePlayerIsSkippedAsTruncated) {
  const std::string stars = testing::psHand(1) + testing::psHand(2);
  const std::string tilt = testing::kTiltSidePotWonThenTied;
  const struct {
    const char* name;
    std::string text;
    bool dealt;
  } tables[] = {
      {"PokerStars, dealt", stars, true},
      {"PokerStars, watched",
       withoutLine(withoutLine(stars, "Dealt to Bob [Ah Kd]\n"), "Dealt to Bob [Ah Kd]\n"), false},
      {"Full Tilt, dealt", tilt, true},
      {"Full Tilt, watched", withoutLine(tilt, "Dealt to Hero [Ah Kd]\n"), false},
  };
  int row = 0;
  for (const auto& t : tables) {
    for (bool live : {false, true}) {
      SCOPED_TRACE(std::string(t.name) + (live ? ", written within the hour" : ", written long ago"));
      ASSERT_EQ(t.text.find("Dealt to") != std::string::npos, t.dealt);
      testing::ScratchDir dir;
      const fs::path file = dir.path() / "hh" / ("table" + std::to_string(row++) + ".txt");
      testing::writeText(file, t.text);
      if (!live) {
        const timeval old[2] = {{1262304000, 0}, {1262304000, 0}};  // 2010/01/01
        ASSERT_EQ(::utimes(file.c_str(), old), 0);
      }
      HeadlessImport imp((dir.path() / "data").string(), {(dir.path() / "hh").string()});
      ASSERT_TRUE(imp.run(ImportDriver::Sender::Menu));
      const ImportCounts counts = imp.lastCounts();
      const std::vector<SkippedFile> skipped = listSkippedFiles(imp.supportDict());
      if (t.dealt) {
        EXPECT_EQ(counts.newSessions, 1);
        EXPECT_TRUE(skipped.empty());
        continue;
      }
      EXPECT_EQ(counts.newSessions, 0);
      EXPECT_EQ(counts.waitingSessions, 0);
      EXPECT_EQ(counts.skippedSessions, 1);
      EXPECT_EQ(counts.skippedFiles, 1);
      ASSERT_EQ(skipped.size(), 1u);
      EXPECT_EQ(skipped[0].path, file.string());
      EXPECT_EQ(skipped[0].word, "truncated");
    }
  }
}

}  // namespace
}  // namespace tarnwick
