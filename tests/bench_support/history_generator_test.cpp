#include "../../bench/support/HistoryGenerator.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "common/TestSupport.h"
#include "import/SessionFile.h"
#include "parsers/ParseFullTilt.h"
#include "parsers/ParsePokerStars.h"

namespace tarnwick {
namespace {

using bench::GeneratedHistory;
using bench::HistoryOptions;
using bench::HistorySite;

std::string slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// Every generated file parses as one session holding exactly the complete
// hands that were written, whatever its site, kind, encoding or cut.
TEST(HistoryGenerator, EveryHandParses) {
  testing::ScratchDir history, data;
  HistoryOptions options;
  options.seed = 11;
  options.sessions = 40;
  options.totalHands = 2400;
  options.utf16Share = 0.3;
  options.cutShare = 0.3;
  options.tournamentShare = 0.4;
  const GeneratedHistory generated = bench::generateHistory(history.str(), options);
  ASSERT_EQ(generated.files.size(), 40u);

  std::map<std::string, int> kinds;
  int64_t parsedHands = 0, cutHands = 0;
  int index = 0;
  for (const auto& file : generated.files) {
    SCOPED_TRACE(file.path);
    const std::string id = "s" + std::to_string(index++);
    std::string sessionPath;
    if (file.site == HistorySite::PokerStars) {
      auto parsed = parsePokerStarsFile(file.path, id, data.str(), file.cut);
      ASSERT_EQ(parsed.errCode, 0);
      sessionPath = parsed.sessionPath;
    } else {
      FullTiltParseOptions ft;
      ft.liveFile = file.cut;
      auto parsed = parseFullTiltFile(file.path, id, data.str(), ft);
      ASSERT_EQ(parsed.errorCode, 0);
      EXPECT_EQ(parsed.lastHandCutOff, file.cut);
      sessionPath = parsed.sessionFilePath;
    }
    auto session = SessionFile::read(sessionPath);
    ASSERT_TRUE(session);
    EXPECT_EQ(static_cast<int>(session->hands.size()), file.hands);
    parsedHands += static_cast<int64_t>(session->hands.size());
    if (file.cut) ++cutHands;
    ++kinds[std::string(file.site == HistorySite::PokerStars ? "PS" : "FT") +
            (file.tournament ? " tournament" : " cash")];
    if (file.utf16) ++kinds["utf16"];
    if (file.cut) ++kinds["cut"];
  }
  EXPECT_EQ(parsedHands, generated.hands);
  EXPECT_EQ(generated.hands + cutHands, options.totalHands);
  for (const char* kind : {"PS cash", "PS tournament", "FT cash", "FT tournament", "utf16", "cut"})
    EXPECT_GT(kinds[kind], 0) << kind;
}

// The same seed writes the same bytes; another seed writes another history.
TEST(HistoryGenerator, DeterministicFromSeed) {
  testing::ScratchDir a, b, c;
  HistoryOptions options;
  options.sessions = 6;
  options.totalHands = 300;
  options.cutShare = 0.5;
  options.utf16Share = 0.5;
  const auto first = bench::generateHistory(a.str(), options);
  const auto second = bench::generateHistory(b.str(), options);
  options.seed = 2;
  const auto third = bench::generateHistory(c.str(), options);
  ASSERT_EQ(first.files.size(), second.files.size());
  bool anyDifferent = first.files.size() != third.files.size();
  for (size_t i = 0; i < first.files.size(); ++i) {
    const auto name = std::filesystem::path(first.files[i].path).filename();
    EXPECT_EQ(name, std::filesystem::path(second.files[i].path).filename());
    EXPECT_EQ(slurp(first.files[i].path), slurp(second.files[i].path)) << name;
    if (i < third.files.size() && slurp(first.files[i].path) != slurp(third.files[i].path))
      anyDifferent = true;
  }
  EXPECT_TRUE(anyDifferent);
}

}  // namespace
}  // namespace tarnwick
