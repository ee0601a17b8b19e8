// The hand-type analysis of a player over the hand in which he is knocked
// out of a tournament: the cards he shows in that hand count as those of
// any other hand he showed, as the hole-card analysis counts them. The
// expected bars are read from the words of the showdown lines.

#include <gtest/gtest.h>

#include <array>
#include <sstream>
#include <string>
#include <vector>

#include "common/TestSupport.h"
#include "database/Tarnwick_AppDelegate.h"
#include "import/HeadlessImport.h"
#include "import/support/ImportTestSupport.h"
#include "panes/analysis/AnalysisEngine.h"
#include "panes/analysis/AnalysisSource.h"

namespace tarnwick::panes {
namespace {

namespace fs = std::filesystem;

// Two hands of a sit & go: Vera shows a pair and loses chips, then moves
// all in with ace-queen, shows high card and is out in third place.
constexpr const char* kTournament =
    "PokerStars Game #60348646994: Tournament #382394766, 300+20 Hold'em No Limit - Level I "
    "(10/20) - 2011/04/04 22:00:18 ET\n"
    "Table '382394766 1' 9-max Seat #1 is the button\n"
    "Seat 1: Hero (1500 in chips)\n"
    "Seat 2: Vera (1500 in chips)\n"
    "Seat 3: Walt (1500 in chips)\n"
    "Vera: posts small blind 10\n"
    "Walt: posts big blind 20\n"
    "*** HOLE CARDS ***\n"
    "Dealt to Hero [2c 7d]\n"
    "Hero: folds\n"
    "Vera: calls 10\n"
    "Walt: checks\n"
    "*** FLOP *** [9h 5c Jd]\n"
    "Vera: bets 20\n"
    "Walt: calls 20\n"
    "*** TURN *** [9h 5c Jd] [3s]\n"
    "Vera: checks\n"
    "Walt: checks\n"
    "*** RIVER *** [9h 5c Jd 3s] [Kc]\n"
    "Vera: checks\n"
    "Walt: checks\n"
    "*** SHOW DOWN ***\n"
    "Vera: shows [9s 8s] (a pair of Nines)\n"
    "Walt: shows [Ks 4d] (a pair of Kings)\n"
    "Walt collected 80 from pot\n"
    "*** SUMMARY ***\n"
    "Total pot 80 | Rake 0\n"
    "Board [9h 5c Jd 3s Kc]\n"
    "Seat 1: Hero (button) folded before Flop (didn't bet)\n"
    "Seat 2: Vera (small blind) showed [9s 8s] and lost with a pair of Nines\n"
    "Seat 3: Walt (big blind) showed [Ks 4d] and won (80) with a pair of Kings\n"
    "\n\n\n"
    "PokerStars Game #60348679778: Tournament #382394766, 300+20 Hold'em No Limit - Level I "
    "(10/20) - 2011/04/04 22:01:29 ET\n"
    "Table '382394766 1' 9-max Seat #2 is the button\n"
    "Seat 1: Hero (1500 in chips)\n"
    "Seat 2: Vera (1460 in chips)\n"
    "Seat 3: Walt (1540 in chips)\n"
    "Walt: posts small blind 10\n"
    "Hero: posts big blind 20\n"
    "*** HOLE CARDS ***\n"
    "Dealt to Hero [Kh Kd]\n"
    "Vera: raises 1440 to 1460 and is all-in\n"
    "Walt: folds\n"
    "Hero: calls 1440\n"
    "*** FLOP *** [2d 7c 9h]\n"
    "*** TURN *** [2d 7c 9h] [4s]\n"
    "*** RIVER *** [2d 7c 9h 4s] [Jc]\n"
    "*** SHOW DOWN ***\n"
    "Hero: shows [Kh Kd] (a pair of Kings)\n"
    "Vera: shows [As Qs] (high card Ace)\n"
    "Hero collected 2930 from pot\n"
    "Vera finished the tournament in 3rd place\n"
    "*** SUMMARY ***\n"
    "Total pot 2930 | Rake 0\n"
    "Board [2d 7c 9h 4s Jc]\n"
    "Seat 1: Hero (big blind) showed [Kh Kd] and won (2930) with a pair of Kings\n"
    "Seat 2: Vera (button) showed [As Qs] and lost with high card Ace\n"
    "Seat 3: Walt (small blind) folded before Flop\n"
    "\n\n\n";

// The bar of the hand-type chart that a showdown's words name.
int barOfWords(const std::string& words) {
  const std::pair<const char*, int> kinds[] = {
      {"high card", 0},   {"a pair", 1},       {"two pair", 2},      {"three of a kind", 3},
      {"a straight", 4},  {"a flush", 5},      {"a full house", 6},  {"four of a kind", 7}};
  for (const auto& [prefix, bar] : kinds)
    if (words.rfind(prefix, 0) == 0) return bar;
  return -1;
}

// From the text: the player's hands shown, by their preflop bar (a pocket
// pair or high card) and by the river's words.
struct Shown {
  int hands = 0;
  std::array<int, 10> preflop{}, river{};
};

Shown shownByText(const std::string& text, const std::string& player) {
  Shown s;
  std::istringstream lines(text);
  const std::string prefix = player + ": shows [";
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(prefix, 0) != 0) continue;
    const std::string cards = line.substr(prefix.size(), 5);
    ++s.hands;
    ++s.preflop[cards[0] == cards[3] ? 1 : 0];
    const auto open = line.find('(');
    const int bar = barOfWords(line.substr(open + 1, line.rfind(')') - open - 1));
    if (bar >= 0) ++s.river[static_cast<std::size_t>(bar)];
  }
  return s;
}

TEST(AnalysisKnockedOut, HandTypesCountTheHandInWhichThePlayerIsOut) {
  testing::ZoneScope zone("UTC");
  testing::ScratchDir dir;
  const fs::path folder = dir.path() / "hh";
  const fs::path data = dir.path() / "data";
  fs::create_directories(data);
  testing::writeText(folder / "HH20110404 T382394766 No Limit Hold'em 3.00 + 0.20.txt",
                     kTournament);
  HeadlessImport import(data.string(), {folder.string() + "/"});
  ASSERT_TRUE(import.run(ImportDriver::Sender::Menu, -1));

  const Shown expected = shownByText(kTournament, "Vera");
  ASSERT_EQ(expected.hands, 2);
  ASSERT_EQ(expected.river[0], 1);  // "high card Ace", the hand she is out in

  auto source = makeStoreAnalysisSource(import.delegate().stores());
  std::vector<std::string> ids;
  for (const auto& [id, entry] : import.supportDict().entries())
    if (!entry.hasError()) ids.push_back(id);
  ASSERT_EQ(ids.size(), 1u);
  auto run = [&](int type, int street) {
    AnalysisSettings s;
    s.analysisType = type;
    s.street = street;
    s.interval = 5;
    s.playername = std::string("Vera");
    AnalysisResult r;
    AnalysisEngine engine(s, r);
    auto session = source->session(ids[0]);
    if (session) {
      const std::uint16_t seats = engine.playerSeats(*session);
      if (seats != 0) engine.analyzeSession(*session, source->hands(ids[0], seats));
    }
    engine.finish();
    return r;
  };

  // Hole cards: both hands shown.
  EXPECT_EQ(run(kHoleCards, -1).knownHoleCards, expected.hands);
  const struct {
    int street;
    const std::array<int, 10>& bars;
  } cases[] = {{0, expected.preflop}, {3, expected.river}};
  for (const auto& c : cases) {
    SCOPED_TRACE("street " + std::to_string(c.street));
    const AnalysisResult r = run(kHandTypes, c.street);
    for (std::size_t k = 0; k < 10; ++k)
      EXPECT_EQ(r.bars.hitcounts[k], c.bars[k]) << "bar " << k;
  }
}

}  // namespace
}  // namespace tarnwick::panes
