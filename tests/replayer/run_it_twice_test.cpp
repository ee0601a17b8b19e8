// Full Tilt cash hands whose players agree to run the board twice: the
// first run is the hand's board, the hand is whole (not partial), its rake
// is stored as the text states, both pots go to their winners, and the
// replayer ends every seat on its net with the rake left in the middle. The
// expected figures are read from the hand text.

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "common/TestSupport.h"
#include "database/SessionReadHelpers.h"
#include "database/Tarnwick_AppDelegate.h"
#include "import/HeadlessImport.h"
#include "model/SessionFile.h"
#include "replayer/Replayer.h"
#include "replayer/support/HandWalk.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;

// All in before the flop; one player takes both runs.
constexpr const char* kBothRuns = R"(Full Tilt Poker Game #33000000001: Table Lynx (6 max) - $2/$4 - No Limit Hold'em - 14:02:11 ET - 2012/11/05
Seat 1: Player0 ($400)
Seat 2: Player1 ($420)
Seat 3: Player2 ($380)
Seat 4: Hero ($125.70)
Seat 5: Player3 ($180)
Seat 6: Player4 ($400)
Hero posts the small blind of $2
Player3 posts the big blind of $4
The button is in seat #3
*** HOLE CARDS ***
Dealt to Hero [Ah Ad]
Player4 folds
Player0 folds
Player1 folds
Player2 folds
Hero raises to $12
Player3 raises to $36
Hero raises to $125.70, and is all in
Player3 calls $89.70
Players agree to Run It Twice
Player3 shows [As Kd]
Hero shows [Ah Ad]
*** FLOP 1 *** [7c 4h 7d] (Total Pot: $251.40, 2 Players, 1 All-In)
*** TURN 1 *** [7c 4h 7d] [5c] (Total Pot: $251.40, 2 Players, 1 All-In)
*** RIVER 1 *** [7c 4h 7d 5c] [Th] (Total Pot: $251.40, 2 Players, 1 All-In)
*** FLOP 2 *** [Kc 7h 3h] (Total Pot: $251.40, 2 Players, 1 All-In)
*** TURN 2 *** [Kc 7h 3h] [Kh] (Total Pot: $251.40, 2 Players, 1 All-In)
*** RIVER 2 *** [Kc 7h 3h Kh] [6c] (Total Pot: $251.40, 2 Players, 1 All-In)
*** SHOW DOWN 1 ***
Player3 shows two pair, Sevens and Aces
Hero shows two pair, Aces and Sevens
*** SHOW DOWN 2 ***
Player3 shows two pair, Kings and Sevens
Hero shows two pair, Aces and Kings
Hero wins pot 1 ($124.20) with two pair, Aces and Sevens
Hero wins pot 2 ($124.20) with two pair, Aces and Kings
*** SUMMARY ***
Total pot $251.40 | Rake $3
*** SUMMARY 1 ***
Pot 1 $124.20
Board: [7c 4h 7d 5c Th]
Seat 1: Player0 didn't bet (folded)
Seat 2: Player1 didn't bet (folded)
Seat 3: Player2 (button) didn't bet (folded)
Seat 4: Hero (small blind) showed [Ah Ad] and won ($124.20) with two pair, Aces and Sevens
Seat 5: Player3 (big blind) showed [As Kd] and lost with two pair, Sevens and Aces
Seat 6: Player4 didn't bet (folded)
*** SUMMARY 2 ***
Pot 2 $124.20
Board: [Kc 7h 3h Kh 6c]
Seat 1: Player0 didn't bet (folded)
Seat 2: Player1 didn't bet (folded)
Seat 3: Player2 (button) didn't bet (folded)
Seat 4: Hero (small blind) showed [Ah Ad] and won ($124.20) with two pair, Aces and Kings
Seat 5: Player3 (big blind) showed [As Kd] and lost with two pair, Kings and Sevens
Seat 6: Player4 didn't bet (folded)

)";

// All in on the flop; each run goes to another player.
constexpr const char* kOneRunEach = R"(Full Tilt Poker Game #33000000002: Table Lynx (6 max) - $2/$4 - No Limit Hold'em - 14:05:40 ET - 2012/11/05
Seat 1: Player0 ($400)
Seat 2: Player1 ($420)
Seat 3: Player2 ($380)
Seat 4: Hero ($248.40)
Seat 5: Player3 ($54.30)
Seat 6: Player4 ($400)
Player3 posts the small blind of $2
Player4 posts the big blind of $4
The button is in seat #4
*** HOLE CARDS ***
Dealt to Hero [Kh Qh]
Player0 folds
Player1 folds
Player2 folds
Hero raises to $12
Player3 folds
Player4 calls $8
*** FLOP *** [Jh Th 2c] (Total Pot: $26, 2 Players)
Player4 bets $20
Hero raises to $236.40, and is all in
Player4 calls $216.40
Players agree to Run It Twice
Hero shows [Kh Qh]
Player4 shows [Jd Jc]
*** TURN 1 *** [Jh Th 2c] [Ah] (Total Pot: $498.80, 2 Players, 1 All-In)
*** RIVER 1 *** [Jh Th 2c Ah] [3s] (Total Pot: $498.80, 2 Players, 1 All-In)
*** TURN 2 *** [Jh Th 2c] [5d] (Total Pot: $498.80, 2 Players, 1 All-In)
*** RIVER 2 *** [Jh Th 2c 5d] [6c] (Total Pot: $498.80, 2 Players, 1 All-In)
*** SHOW DOWN 1 ***
Hero shows a royal flush
Player4 shows three of a kind, Jacks
*** SHOW DOWN 2 ***
Hero shows high card King
Player4 shows three of a kind, Jacks
Hero wins pot 1 ($247.90) with a royal flush
Player4 wins pot 2 ($247.90) with three of a kind, Jacks
*** SUMMARY ***
Total pot $498.80 | Rake $3
*** SUMMARY 1 ***
Pot 1 $247.90
Board: [Jh Th 2c Ah 3s]
Seat 1: Player0 didn't bet (folded)
Seat 2: Player1 didn't bet (folded)
Seat 3: Player2 didn't bet (folded)
Seat 4: Hero (button) showed [Kh Qh] and won ($247.90) with a royal flush
Seat 5: Player3 (small blind) folded before the Flop
Seat 6: Player4 (big blind) showed [Jd Jc] and lost with three of a kind, Jacks
*** SUMMARY 2 ***
Pot 2 $247.90
Board: [Jh Th 2c 5d 6c]
Seat 1: Player0 didn't bet (folded)
Seat 2: Player1 didn't bet (folded)
Seat 3: Player2 didn't bet (folded)
Seat 4: Hero (button) showed [Kh Qh] and lost with high card King
Seat 5: Player3 (small blind) folded before the Flop
Seat 6: Player4 (big blind) showed [Jd Jc] and won ($247.90) with three of a kind, Jacks

)";

// All in before the flop; the first run is split, the second won.
constexpr const char* kSplitRun = R"(Full Tilt Poker Game #33000000003: Table Lynx (6 max) - $2/$4 - No Limit Hold'em - 14:09:02 ET - 2012/11/05
Seat 1: Player0 ($400)
Seat 2: Player1 ($420)
Seat 3: Player2 ($380)
Seat 4: Hero ($247.90)
Seat 5: Player3 ($52.30)
Seat 6: Player4 ($151.60)
Player4 posts the small blind of $2
Player0 posts the big blind of $4
The button is in seat #5
*** HOLE CARDS ***
Dealt to Hero [Ad Kd]
Player1 folds
Player2 folds
Hero raises to $12
Player3 folds
Player4 raises to $151.60, and is all in
Player0 folds
Hero calls $139.60
Players agree to Run It Twice
Player4 shows [Ac Kc]
Hero shows [Ad Kd]
*** FLOP 1 *** [Qs 7h 2d] (Total Pot: $307.20, 2 Players, 1 All-In)
*** TURN 1 *** [Qs 7h 2d] [9c] (Total Pot: $307.20, 2 Players, 1 All-In)
*** RIVER 1 *** [Qs 7h 2d 9c] [4s] (Total Pot: $307.20, 2 Players, 1 All-In)
*** FLOP 2 *** [Qd 8d 3d] (Total Pot: $307.20, 2 Players, 1 All-In)
*** TURN 2 *** [Qd 8d 3d] [8c] (Total Pot: $307.20, 2 Players, 1 All-In)
*** RIVER 2 *** [Qd 8d 3d 8c] [2h] (Total Pot: $307.20, 2 Players, 1 All-In)
*** SHOW DOWN 1 ***
Player4 shows high card Ace
Hero shows high card Ace
*** SHOW DOWN 2 ***
Player4 shows a pair of Eights
Hero shows a flush, Ace high
Hero ties for pot 1 ($76.05) with high card Ace
Player4 ties for pot 1 ($76.05) with high card Ace
Hero wins pot 2 ($152.10) with a flush, Ace high
*** SUMMARY ***
Total pot $307.20 | Rake $3
*** SUMMARY 1 ***
Pot 1 $152.10
Board: [Qs 7h 2d 9c 4s]
Seat 1: Player0 (big blind) folded before the Flop
Seat 2: Player1 didn't bet (folded)
Seat 3: Player2 didn't bet (folded)
Seat 4: Hero showed [Ad Kd] and won ($76.05) with high card Ace
Seat 5: Player3 (button) didn't bet (folded)
Seat 6: Player4 (small blind) showed [Ac Kc] and won ($76.05) with high card Ace
*** SUMMARY 2 ***
Pot 2 $152.10
Board: [Qd 8d 3d 8c 2h]
Seat 1: Player0 (big blind) folded before the Flop
Seat 2: Player1 didn't bet (folded)
Seat 3: Player2 didn't bet (folded)
Seat 4: Hero showed [Ad Kd] and won ($152.10) with a flush, Ace high
Seat 5: Player3 (button) didn't bet (folded)
Seat 6: Player4 (small blind) showed [Ac Kc] and lost with a pair of Eights

)";

// Turns an amount from the text into whole cents without floating point, so sums compare exactly.
// Dollar signs and commas are dropped wherever they stand, which also removes a comma that follows
// the amount in the sentence. There must be a digit before any dot, or stoll throws.
int64_t cents(const std::string& money) {
  std::string t;
  for (char c : money)
    if (c != '$' && c != ',') t += c;
  const size_t dot = t.find('.');
  // No dot means whole dollars: "$3" gives 300.
  if (dot == std::string::npos) return std::stoll(t) * 100;
  // The added "0" makes a single decimal count as tens of cents, and substr keeps two digits:
  // "$251.40" gives 251 * 100 + 40 = 25140, and "1.5" would give 150.
  return std::stoll(t.substr(0, dot)) * 100 + std::stoll((t.substr(dot + 1) + "0").substr(0, 2));
}

// What the text says of the hand: each seat's net (what it won less what it
// put in), the total pot, the rake, and the first run's board.
struct TextHand {
  // Indexed by the seat number less one, in cents. Seats that are empty or put nothing in stay at
  // 0.
  std::array<int64_t, 10> net{};
  int64_t pot = 0, rake = 0;
  std::string board;  // "7C4H7D5CTH"
};

// Works out the expected figures from the text alone, with none of the import code, so the two can
// disagree. Money put in lowers a seat's net and money won raises it. In the first hand Hero puts
// in $125.70 and wins $124.20 twice, a net of 12270 cents; Player3 ends on -12570, and the 300
// between them is the rake.
TextHand readHand(const std::string& text) {
  // The closing anchor after the stack keeps out the summary's seat lines, which go on after the
  // name. Names are matched as one run without spaces, here and in the patterns below.
  static const std::regex seat(R"(^Seat (\d+): (\S+) \(\$[\d.,]+\)$)");
  static const std::regex put(R"(^(\S+) (posts the small blind of|posts the big blind of|calls|bets) (\$[\d.,]+))");
  // On "raises to $125.70, and is all in" the amount is captured with its comma, which cents()
  // then drops.
  static const std::regex raise(R"(^(\S+) raises to (\$[\d.,]+))");
  static const std::regex uncalled(R"(^Uncalled bet of (\$[\d.,]+) returned to (\S+))");
  // Only the lines that start with the player's name count. The summary repeats the same winnings
  // on its "Seat" lines, and counting those too would double them.
  static const std::regex won(R"(^(\S+) (wins|ties for) pot \d \((\$[\d.,]+)\))");
  static const std::regex total(R"(^Total pot (\$[\d.,]+) \| Rake (\$[\d.,]+))");
  static const std::regex board(R"(^Board: \[(.*)\])");
  TextHand h;
  std::map<std::string, int> seats;
  std::map<std::string, int64_t> street;  // each player's bets on the street
  std::istringstream lines(text);
  // at() throws for a name no seat line gave, so the seat lines have to come before the first
  // action.
  auto seatOf = [&](const std::string& name) { return seats.at(name); };
  for (std::string l; std::getline(lines, l);) {
    std::smatch m;
    // A raise states the player's total for the street, so bets of earlier streets must be
    // forgotten here. In the second hand Hero has $12 in before the flop and then raises to
    // $236.40: without the clear only $224.40 would be taken off. The blinds stay counted, since
    // the hole cards line clears nothing. The second run's headings clear again, which changes
    // nothing as the betting is over.
    if (l.starts_with("*** FLOP") || l.starts_with("*** TURN") || l.starts_with("*** RIVER"))
      street.clear();
    if (std::regex_search(l, m, seat) && h.board.empty()) {
      // Seat 4 in the text is index 3 here, the numbering of the stores.
      seats[m[2]] = std::stoi(m[1]) - 1;
    } else if (std::regex_search(l, m, put)) {
      h.net[seatOf(m[1])] -= cents(m[3]);
      // Blinds, calls and bets state the chips added, so they add to what the player already has
      // in on the street.
      street[m[1]] += cents(m[3]);
    } else if (std::regex_search(l, m, raise)) {
      // Only the difference leaves the stack: Hero's blind of $2 and raise to $12 cost 10 more,
      // and the later raise to $125.70 costs 113.70. A player with nothing in yet gets a fresh 0
      // from the map and pays the full amount. The street total is replaced only after this
      // subtraction, which needs the old one.
      h.net[seatOf(m[1])] -= cents(m[2]) - street[m[1]];
      street[m[1]] = cents(m[2]);
    } else if (std::regex_search(l, m, uncalled)) {
      h.net[seatOf(m[2])] += cents(m[1]);
    } else if (std::regex_search(l, m, won)) {
      // Each line holds the player's own share and both runs add up. In the third hand Hero gets
      // 7605 for the tie and 15210 for the second run, less the 15160 put in: 7655.
      h.net[seatOf(m[1])] += cents(m[3]);
    } else if (std::regex_search(l, m, total)) {
      h.pot = cents(m[1]);
      h.rake = cents(m[2]);
    } else if (std::regex_search(l, m, board) && h.board.empty()) {
      // Only the first board line gets here, because the board is no longer empty at the second
      // summary. Spaces go and letters are raised to match the stored form. The cast is there
      // because toupper is undefined for negative char values.
      for (char c : m[1].str())
        if (c != ' ') h.board += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
  }
  return h;
}

// Imports the three hands as one file, then holds the stores, the session file and the replayer in
// turn against what readHand finds in each hand's text.
TEST(RunItTwice, EachRunsPotGoesToItsWinnerAndTheRakeIsStoredAsWritten) {
  testing::ZoneScope zone("UTC");
  // Each text ends in a blank line, so the hands stay apart when joined.
  const std::string text = std::string(kBothRuns) + kOneRunEach + kSplitRun;
  testing::ScratchDir dir;
  const fs::path folder = dir.path() / "hh";
  const std::string data = (dir.path() / "data").string();
  fs::create_directories(folder);
  fs::create_directories(data);
  // The stream is a temporary: it is closed at the end of this statement, so the file is fully
  // written before the import reads it. Binary mode keeps the line ends as they are in the text.
  std::ofstream(folder / "FT20121105 Lynx (6 max) - $2-$4 - No Limit Hold'em.txt",
                std::ios::binary)
      << text;
  HeadlessImport import(data, {folder.string() + "/"});
  import.withoutStatistics();
  ASSERT_TRUE(import.run(ImportDriver::Sender::Menu, -1));
  // All three hands are from the same table, so they must land in a single session.
  ASSERT_EQ(import.lastCounts().newSessions, 1);
  EXPECT_EQ(import.lastCounts().droppedHands, 0);
  const auto entries = import.supportDict().entries();
  // The next line dereferences begin(), so the test has to stop here if there is no entry. The
  // local copy of the entries keeps id and entry valid to the end of the test.
  ASSERT_EQ(entries.size(), 1u);
  const auto& [id, entry] = *entries.begin();

  SessionReadHelpers reads(import.delegate().stores());
  HandQuery query;
  const std::vector<HandRow> rows = reads.getAllHandsForSession(id, ThreadCode::Hud, query);
  // The same file is read twice: here as plain data, and below by the replayer through its own
  // loading.
  const auto file = SessionFile::read(sessionFilePath(data, entry.date(), id));
  ASSERT_TRUE(file);
  replayer::Replayer replayer;
  ASSERT_EQ(replayer.loadFile(sessionFilePath(data, entry.date(), id)), replayer::LoadError::None);

  const char* const hands[] = {kBothRuns, kOneRunEach, kSplitRun};
  // The loop uses one index for the texts, the rows and the file's hands, so the counts must agree
  // first. It also relies on all three being in the order of play.
  ASSERT_EQ(rows.size(), std::size(hands));
  ASSERT_EQ(file->hands.size(), std::size(hands));
  for (size_t k = 0; k < std::size(hands); ++k) {
    SCOPED_TRACE("hand " + std::to_string(k + 1));
    const TextHand t = readHand(hands[k]);
    // The text itself: nets and rake make up the pot.
    int64_t nets = 0;
    for (int64_t n : t.net) nets += n;
    // Checks the reading of the text before anything is compared with it: 12270 - 12570 + 300 = 0
    // in the first hand. A misread line would make the comparisons below meaningless, so it stops
    // the test.
    ASSERT_EQ(nets + t.rake, 0);

    // The stores: the rake as written, each seat's net, the first run.
    const HandRow& row = rows[k];
    // A rake that was not stored counts as 0 and fails, as each of these hands has a rake of 300.
    EXPECT_EQ(row.totalrake.value_or(0), t.rake);
    // All ten seats are compared, so a change stored for an empty seat or for a player who never
    // bet fails too.
    for (size_t s = 0; s < 10; ++s) EXPECT_EQ(row.change[static_cast<int>(s)], t.net[s]) << "seat " << s;
    EXPECT_EQ(row.board.value_or(""), t.board);

    // The session file: a whole hand whose board is the first run; the
    // second run's lines are kept with it.
    const SessionHand& hand = file->hands[k];
    EXPECT_FALSE(hand.header.ph);
    EXPECT_EQ(hand.header.bc, t.board);
    bool secondRun = false;
    for (const auto& street : hand.streets)
      for (const SessionAction& a : street)
        if (a.tx.find(" 2 *** [") != std::string::npos) secondRun = true;
    // The searched piece fits the second run's flop, turn and river headings but not "SHOW DOWN 2"
    // or "SUMMARY 2", which have no bracket after the stars. It names no street because the second
    // hand, all in on the flop, has no second flop.
    EXPECT_TRUE(secondRun);

    // The replayer: no partial hand, every seat ends on its net, the pot is
    // the text's and the rake stays in the middle.
    testing::HandRecorded recorded;
    // Only seats whose net is not zero are entered. In these hands the others are the empty seats
    // and the players who folded without putting money in.
    for (size_t s = 0; s < 10; ++s)
      if (t.net[s] != 0) recorded.change[s] = t.net[s];
    recorded.totalPot = t.pot;
    recorded.totalRake = t.rake;
    // The replayer counts hands from 1, the loop from 0. The walk reports in three separate
    // strings, each empty when it has nothing to say, so one kind of difference does not hide
    // another.
    const testing::WalkResult walk = testing::walkHand(replayer, static_cast<int>(k) + 1, recorded);
    EXPECT_EQ(walk.failure, "");
    EXPECT_EQ(walk.resultDiffers, "");
    EXPECT_EQ(walk.fileFault, "");
    // Selects the hand anew, so the flag is read from this hand and not from wherever the walk
    // left the replayer.
    replayer.selecthand(static_cast<int>(k) + 1);
    EXPECT_FALSE(replayer.state().partial);
  }
}

}  // namespace
}  // namespace tarnwick
