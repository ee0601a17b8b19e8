#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <regex>
#include <vector>

#include "common/TestSupport.h"
#include "import/SiteParsers.h"
#include "parsers/ParseFullTilt.h"
#include "parsers/ParsePokerStars.h"
#include "platform/text/Decode.h"

namespace tarnwick {
namespace {

// The demonstration sessions that a new user sees: small hold'em sessions
// of both sites, cash and tournament (session ids beginning with "Demo "
// or "999999999"; the session list knows them by the folder they are
// installed in and leaves them out once the user has a history of their
// own); and every chip stays accounted for from one hand to the next.
TEST(DemonstrationSessions, SmallNamedForLeavingOutAndConsistent) {
  const std::filesystem::path folder = std::filesystem::path(TARNWICK_RESOURCE_DIR) / "demosessions";
  const std::regex psTitle(R"(^PokerStars Game #\d+: +(Tournament #(\d+)|Hold'em))");
  const std::regex psTable(R"(^Table '([^']+)')");
  const std::regex ftTitle(R"(^Full Tilt Poker Game #\d+: (.*\((\d+)\), Table|Table ([^-]+) -))");
  const std::regex seat(R"(^Seat \d+: (\S+) \(\$?([\d.]+)( in chips)?\)$)");
  const std::regex rake(R"(^Total pot \$?[\d.]+ \| Rake \$?([\d.]+)$)");

  std::map<std::string, int> kinds;  // site + cash/tournament -> files
  int files = 0;
  for (const auto& item : std::filesystem::directory_iterator(folder)) {
    if (item.path().extension() != ".txt") continue;
    SCOPED_TRACE(item.path().filename().string());
    ++files;
    auto lines = readHandHistoryLines(item.path().string());
    ASSERT_TRUE(lines);
    int hands = 0;
    std::string id;
    bool tournament = false, pokerstars = false;
    // Chips on the table at each hand's start, and each hand's rake.
    std::vector<long> chips, rakes;
    for (const std::string& line : *lines) {
      std::smatch m;
      if (std::regex_search(line, m, psTitle)) {
        chips.push_back(0);
        rakes.push_back(0);
        ++hands;
        pokerstars = true;
        tournament = m[2].matched;
        if (tournament && id.empty()) id = m[2];
      } else if (std::regex_search(line, m, ftTitle)) {
        chips.push_back(0);
        rakes.push_back(0);
        ++hands;
        tournament = m[2].matched;
        if (id.empty()) id = tournament ? std::string(m[2]) : std::string(m[3]);
      } else if (pokerstars && !tournament && id.empty() && std::regex_search(line, m, psTable)) {
        id = m[1];
      } else if (std::regex_match(line, m, seat)) {
        chips.back() += std::lround(std::stod(m[2]) * 100);
      } else if (std::regex_match(line, m, rake)) {
        rakes.back() = std::lround(std::stod(m[1]) * 100);
      }
    }
    for (size_t h = 1; h < chips.size(); ++h)
      EXPECT_EQ(chips[h - 1] - rakes[h - 1], chips[h]) << "hand " << h + 1;
    // The import's parsers read every hand.
    testing::ScratchDir data;
    const ParseResult parsed = pokerstars ? parsePokerStarsFile(item.path().string(), id)
                                          : parseFullTiltFile(item.path().string(), id);
    EXPECT_EQ(parsed.error, kParseOk);
    const std::string sessionPath = writeParsedSession(data.str(), id, parsed);
    auto session = PlistValue::readFile(sessionPath);
    ASSERT_TRUE(session) << sessionPath;
    EXPECT_TRUE(session->contains(std::to_string(hands)));
    EXPECT_FALSE(session->contains(std::to_string(hands + 1)));
    EXPECT_GE(hands, 5);
    EXPECT_LE(hands, 20);
    EXPECT_TRUE(id.rfind(tournament ? "999999999" : "Demo ", 0) == 0) << id;
    ++kinds[std::string(pokerstars ? "PS" : "FT") + (tournament ? " tournament" : " cash")];
  }
  EXPECT_EQ(files, 4);
  EXPECT_EQ(kinds.size(), 4u);
}

}  // namespace
}  // namespace tarnwick
