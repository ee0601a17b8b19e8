// A blind that takes a player's whole stack is put in by force: the stored
// call counts and bet ratios of the hand hold only the calls the text
// shows, on both sites, while a real all-in call beside it still counts as
// a call of the whole stack. The expected values are read from the hand
// text: a seat's preflop calls are its "calls" lines before the flop.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/TestSupport.h"
#include "database/SessionReadHelpers.h"
#include "database/Tarnwick_AppDelegate.h"
#include "import/HeadlessImport.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;

// The blinds are 20/40 but Bodo has only 20, so his big blind is short and takes his whole stack.
// Alma posts 20 and calls 470, which makes her 490. Cleo's 615 is matched up to 490, so 125 goes
// back. The main pot is 3 x 20 = 60 and the side pot 2 x 470 = 940.
constexpr const char* kTiltHand =
    "Full Tilt Poker Game #32654487081: $5 Sit & Go (Super Turbo) (253843023), Table 1 - NL "
    "Hold'em - 20/40 - 19:02:47 ET - 2013/05/14\n"
    "Seat 1: Alma (490)\n"
    "Seat 2: Bodo (20)\n"
    "Seat 4: Cleo (615)\n"
    "Seat 6: Hero (675)\n"
    "Alma posts the small blind of 20\n"
    "Bodo posts the big blind of 20, and is all in\n"
    "The button is in seat #6\n"
    "*** HOLE CARDS ***\n"
    "Dealt to Hero [8s 5h]\n"
    "Cleo raises to 615, and is all in\n"
    "Hero folds\n"
    "Alma calls 470, and is all in\n"
    "Cleo shows [Ac Qc]\n"
    "Alma shows [Ah Kh]\n"
    "Bodo shows [6s 2d]\n"
    "Uncalled bet of 125 returned to Cleo\n"
    "*** FLOP *** [2s Td Qh] (Total Pot: 1,000, 3 Players, 2 All-In)\n"
    "*** TURN *** [2s Td Qh] [Jd] (Total Pot: 1,000, 3 Players, 2 All-In)\n"
    "*** RIVER *** [2s Td Qh Jd] [7s] (Total Pot: 1,000, 3 Players, 2 All-In)\n"
    "Cleo shows a pair of Queens\n"
    "Alma shows a straight, Ace high\n"
    "Alma wins the side pot (940) with a straight, Ace high\n"
    "Bodo shows a pair of Twos\n"
    "Alma wins the main pot (60) with a straight, Ace high\n"
    "*** SUMMARY ***\n"
    "Total pot 1,000 Main pot 60. Side pot 940. | Rake 0\n"
    "Board: [2s Td Qh Jd 7s]\n"
    "Seat 1: Alma (small blind) showed [Ah Kh] and won (1,000) with a straight, Ace high\n"
    "Seat 2: Bodo (big blind) showed [6s 2d] and lost with a pair of Twos\n"
    "Seat 4: Cleo showed [Ac Qc] and lost with a pair of Queens\n"
    "Seat 6: Hero (button) didn't bet (folded)\n"
    "\n\n\n";

// Here the big blind of 20 is exactly Bodo's stack. Alma posts 10 and calls 480, again 490 in all,
// and Hero gets back 675 - 490 = 185. The pots are the same 60 and 940.
constexpr const char* kStarsHand =
    "PokerStars Game #60348646994: Tournament #382394766, 300+20 Hold'em No Limit - Level I "
    "(10/20) - 2011/04/04 22:00:18 ET\n"
    "Table '382394766 1' 9-max Seat #3 is the button\n"
    "Seat 1: Alma (490 in chips)\n"
    "Seat 2: Bodo (20 in chips)\n"
    "Seat 3: Hero (675 in chips)\n"
    "Alma: posts small blind 10\n"
    "Bodo: posts big blind 20 and is all-in\n"
    "*** HOLE CARDS ***\n"
    "Dealt to Hero [8s 5h]\n"
    "Hero: raises 655 to 675 and is all-in\n"
    "Alma: calls 480 and is all-in\n"
    "Uncalled bet (185) returned to Hero\n"
    "*** FLOP *** [2s Td Qh]\n"
    "*** TURN *** [2s Td Qh] [Jd]\n"
    "*** RIVER *** [2s Td Qh Jd] [7s]\n"
    "*** SHOW DOWN ***\n"
    "Alma: shows [Ah Kh] (a straight, Ten to Ace)\n"
    "Hero: shows [8s 5h] (high card Queen)\n"
    "Bodo: shows [6s 2d] (a pair of Twos)\n"
    "Alma collected 940 from side pot\n"
    "Alma collected 60 from main pot\n"
    "*** SUMMARY ***\n"
    "Total pot 1000 Main pot 60. Side pot 940. | Rake 0\n"
    "Board [2s Td Qh Jd 7s]\n"
    "Seat 1: Alma (small blind) showed [Ah Kh] and won (1000) with a straight, Ten to Ace\n"
    "Seat 2: Bodo (big blind) showed [6s 2d] and lost with a pair of Twos\n"
    "Seat 3: Hero (button) showed [8s 5h] and lost with high card Queen\n"
    "\n\n\n";

// From the text: the seat (0-based) of each player and his preflop calls.
struct TextSeat {
  // Stays -1 until a seat line names the player.
  int seat = -1;
  int preflopCalls = 0;
};

// Reads the expected values straight from the hand text, without the import code, so that the two
// can be compared.
TextSeat readSeat(const std::string& text, const std::string& name) {
  TextSeat t;
  std::istringstream lines(text);
  bool preflop = false;
  for (std::string line; std::getline(lines, line);) {
    // The first matching line wins, since a summary line such as "Seat 1: Alma (small blind)" fits
    // the pattern too. For "Seat 2: Bodo (20)" stoi stops at the colon and gives 2, so the seat is
    // 1.
    if (line.rfind("Seat ", 0) == 0 && t.seat < 0 &&
        line.find(": " + name + " (") != std::string::npos)
      t.seat = std::stoi(line.substr(5)) - 1;
    if (line.rfind("*** HOLE CARDS", 0) == 0) preflop = true;
    if (line.rfind("*** FLOP", 0) == 0) preflop = false;
    // Covers both forms, "Alma calls 470" of Full Tilt and "Alma: calls 480" of PokerStars. Blinds
    // are posted before the hole cards line and shown as "posts", so they are not counted.
    if (preflop && (line.rfind(name + " calls ", 0) == 0 || line.rfind(name + ": calls ", 0) == 0))
      ++t.preflopCalls;
  }
  return t;
}

// Imports one hand of each site into its own new data folder and compares the stored row with the
// text.
TEST(ForcedAllIn, ABlindThatTakesTheWholeStackIsNoCallAndNoBetRatio) {
  testing::ZoneScope zone("UTC");
  const struct {
    const char* site;
    const char* file;
    const char* text;
  } cases[] = {
      {"Full Tilt", "FT20130514 $5 Sit & Go (Super Turbo) (253843023), No Limit Hold'em.txt",
       kTiltHand},
      {"PokerStars", "HH20110404 T382394766 No Limit Hold'em 3.00 + 0.20.txt", kStarsHand},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.site);
    testing::ScratchDir dir;
    const fs::path folder = dir.path() / "hh";
    fs::create_directories(folder);
    fs::create_directories(dir.path() / "data");
    {
      // The inner scope closes the stream, so the whole text is on disk before the import reads
      // it. Binary mode keeps the line ends as written.
      std::ofstream out(folder / c.file, std::ios::binary);
      out << c.text;
    }
    HeadlessImport import((dir.path() / "data").string(), {folder.string() + "/"});
    ASSERT_TRUE(import.run(ImportDriver::Sender::Menu, -1));
    // The id is made by the import, so it is looked up among the entries without an error; exactly
    // one must be there.
    std::vector<std::string> ids;
    for (const auto& [id, entry] : import.supportDict().entries())
      if (!entry.hasError()) ids.push_back(id);
    ASSERT_EQ(ids.size(), 1u);
    HandQuery q;
    const std::vector<HandRow> hands = SessionReadHelpers(import.delegate().stores())
                                           .getAllHandsForSession(ids[0], ThreadCode::Hud, q);
    ASSERT_EQ(hands.size(), 1u);
    const HandRow& h = hands[0];

    // The blind all in by force: no call, no ratio.
    const TextSeat forced = readSeat(c.text, "Bodo");
    // The seat is used as an index below, so a name not found in the text has to end the test
    // here.
    ASSERT_GE(forced.seat, 0);
    EXPECT_EQ(forced.preflopCalls, 0);
    EXPECT_EQ(h.callsp[forced.seat], forced.preflopCalls);
    EXPECT_EQ(h.callsa[forced.seat], forced.preflopCalls);
    // The seat must have no ratio text at all, not one made of zeros.
    EXPECT_FALSE(h.betratio.has(forced.seat)) << h.betratio[forced.seat];

    // The small blind's call of her whole stack: one call, all of it.
    const TextSeat caller = readSeat(c.text, "Alma");
    ASSERT_EQ(caller.preflopCalls, 1);
    EXPECT_EQ(h.callsp[caller.seat], caller.preflopCalls);
    // The first group belongs to preflop. The ratio is taken of what Alma has left after her
    // blind: 470 of 470, or 480 of 480, gives 1.00, whereas 470 of her starting 490 would give
    // 0.96.
    EXPECT_EQ(h.betratio[caller.seat].substr(0, 5), "c1.00");
  }
}

}  // namespace
}  // namespace tarnwick
