// Small hands written as the clients write them, read by the site's parser
// and replayed on the table: a side pot split between two winners, the chat
// lines of a street, a cash seat whose seat line says it is sitting out but
// which then plays, side pots won outright beside tied ones, blinds posted
// out of turn before a raise, an uncalled raise, a pound table, and players
// who leave the table during a hand or arrive from another table. The
// amounts expected are counted from the text by hand in the comments, or
// read from it by HandLedger.h.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "common/HandLedger.h"
#include "common/HardHands.h"
#include "common/OneCardHands.h"
#include "model/SittingOut.h"
#include "parsers/HandBuilder.h"
#include "parsers/ParseFullTilt.h"
#include "parsers/ParsePokerStars.h"
#include "replayer/Replayer.h"
#include "replayer/ReplayerTexts.h"
#include "replayer/support/HandWalk.h"
#include "replayer/support/TableRig.h"

namespace tarnwick::replayer {
namespace {

std::vector<std::string> linesOf(const char* text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

SessionFile parseStars(const char* text) {
  const std::vector<std::string> lines = linesOf(text);
  ParsePokerStars parser;
  ParseResult r = parser.parse({lines, "ps test"});
  EXPECT_TRUE(r.ok()) << r.failedTitle;
  return std::move(r.session);
}

SessionFile parseTilt(const char* text) {
  const std::vector<std::string> lines = linesOf(text);
  HandBuilder hand;
  ParseFullTilt parser(hand);
  parser.setLocaleFromSite(1);
  ParseResult r = parser.parse({lines, "ft test"});
  EXPECT_TRUE(r.ok()) << r.failedTitle;
  return std::move(r.session);
}

testing::HandRecorded recorded(const SessionHand& hand) {
  testing::HandRecorded r;
  for (size_t i = 0; i < 10; ++i)
    if (hand.header.seats[i].present) r.change[i] = hand.header.seats[i].ch;
  for (const auto& street : hand.streets)
    for (const SessionAction& a : street) {
      if (a.ac == ac::kTotalPot) r.totalPot = a.am;
      if (a.ac == ac::kRake) r.totalRake = a.am;
    }
  return r;
}

// Cid is all in on the flop for 400 (main pot 3 x 400 = 1200); Ann and
// Bob bet 300 each on the river (side pot 600). All three hold kings and
// sixes with a ten: the side pot goes 300 / 300, the main pot 400 each.
constexpr const char* kSplitSidePot = R"(PokerStars Game #12640100001: Tournament #63850001, $5.00+$0.50 Hold'em No Limit - Level I (10/20) - 2007/10/15 - 10:44:56 (ET)
Table '63850001 1' 9-max Seat #1 is the button
Seat 1: Ann (1000 in chips)
Seat 2: Bob (1000 in chips)
Seat 3: Cid (400 in chips)
Bob: posts small blind 10
Cid: posts big blind 20
*** HOLE CARDS ***
Dealt to Ann [Kh Th]
Ann: calls 20
Bob: calls 10
Cid: checks
*** FLOP *** [Kd 6d 4h]
Bob: checks
Cid: bets 380 and is all-in
Ann: calls 380
Bob: calls 380
*** TURN *** [Kd 6d 4h] [6s]
Bob: checks
Ann: checks
*** RIVER *** [Kd 6d 4h 6s] [2c]
Bob: bets 300
Ann: calls 300
*** SHOW DOWN ***
Bob: shows [Kc Tc] (two pair, Kings and Sixes)
Ann: shows [Kh Th] (two pair, Kings and Sixes)
Ann collected 300 from side pot
Bob collected 300 from side pot
Cid: shows [Ks Td] (two pair, Kings and Sixes)
Ann collected 400 from main pot
Bob collected 400 from main pot
Cid collected 400 from main pot
Ann said, "lol"
Bob said, "lol"
*** SUMMARY ***
Total pot 1800 Main pot 1200. Side pot 600. | Rake 0
Board [Kd 6d 4h 6s 2c]
Seat 1: Ann (button) showed [Kh Th] and won (700) with two pair, Kings and Sixes
Seat 2: Bob (small blind) showed [Kc Tc] and won (700) with two pair, Kings and Sixes
Seat 3: Cid (big blind) showed [Ks Td] and won (400) with two pair, Kings and Sixes
)";

TEST(ParsedHands, ASidePotSplitBetweenTwoWinnersShowsAsOneSidePot) {
  auto file = std::make_shared<const SessionFile>(parseStars(kSplitSidePot));
  ASSERT_EQ(file->hands.size(), 1u);
  Replayer r;
  ASSERT_EQ(r.load(file), LoadError::None);
  // Chips are conserved at every step, and the hand ends as the text says.
  const testing::WalkResult w = testing::walkHand(r, 1, recorded(file->hands[0]));
  EXPECT_EQ(w.failure, "");
  EXPECT_EQ(w.resultDiffers, "");

  testing::TableRig rig;
  rig.load(file);
  const ReplayerState& end = rig.goEnd();
  EXPECT_EQ(end.sidePotCount, 1);
  EXPECT_EQ(end.sidePots[0], 600);
  EXPECT_EQ(rig.table.extras().potLabels, "\n\nMain pot:\nSide pot:");
  EXPECT_EQ(rig.table.extras().potAmounts, "\n\n1200\n600");
  // The two chat lines, each on its own line.
  EXPECT_EQ(rig.table.extras().chatText, "Ann said, \"lol\"\nBob said, \"lol\"\n");
}

// Player8's seat line says he is sitting out, yet he calls, raises the
// turn and takes the pot: 0.05 + 0.15 preflop and 0.22 on the turn put
// in, 0.89 won, 0.47 up. Player6 sits out and plays nothing.
constexpr const char* kSittingOutButPlays = R"(Full Tilt Poker Game #32709600001: Table Lakeview - $0.02/$0.05 - No Limit Hold'em - 18:30:23 UTC - 2013/06/01 [14:30:23 ET - 2013/06/01]
Seat 1: Hero ($5)
Seat 3: Player2 ($3)
Seat 5: Player4 ($2)
Seat 7: Player6 ($2.50), is sitting out
Seat 9: Player8 ($4.96), is sitting out
Hero posts the small blind of $0.02
Player2 posts the big blind of $0.05
The button is in seat #9
*** HOLE CARDS ***
Dealt to Hero [Ah Kd]
Player4 folds
Player8 calls $0.05
Hero raises to $0.20
Player2 folds
Player8 calls $0.15
*** FLOP *** [7c 8d 2s] (Total Pot: $0.45, 2 Players)
Hero checks
Player8 checks
*** TURN *** [7c 8d 2s] [9h] (Total Pot: $0.45, 2 Players)
Hero checks
Player8 bets $0.22
Hero calls $0.22
*** RIVER *** [7c 8d 2s 9h] [3c] (Total Pot: $0.89, 2 Players)
Hero checks
Player8 bets $0.40
Hero folds
Uncalled bet of $0.40 returned to Player8
Player8 mucks
Player8 wins the pot ($0.89)
*** SUMMARY ***
Total pot $0.89 | Rake $0
Board: [7c 8d 2s 9h 3c]
Seat 1: Hero (small blind) folded on the River
Seat 3: Player2 (big blind) folded before the Flop
Seat 5: Player4 didn't bet (folded)
Seat 7: Player6 is sitting out
Seat 9: Player8 (button) collected ($0.89), mucked
)";

// The seat plays as any seat dealt in: face-down cards, percentages, its
// name and stack on its plate, the pot won; the seat that only sits out
// stays out.
void expectPlayerEightPlays(const std::shared_ptr<const SessionFile>& file) {
  Replayer r;
  ASSERT_EQ(r.load(file), LoadError::None);
  const testing::WalkResult w = testing::walkHand(r, 1, recorded(file->hands[0]));
  EXPECT_EQ(w.failure, "");
  EXPECT_EQ(w.resultDiffers, "");

  testing::TableRig rig;
  rig.load(file);
  constexpr int kEight = 8, kSix = 6;
  // The flop, after both checked.
  const ReplayerState& flop = rig.go(1, 1, 2, PlaybackTable::Deal::None, true);
  const SeatState& eight = flop.seats[kEight];
  EXPECT_EQ(eight.status, SeatStatus::InHand);
  EXPECT_TRUE(eight.inHand);
  EXPECT_EQ(eight.stack, 496 - 20);
  EXPECT_EQ(flop.seats[kSix].status, SeatStatus::SittingOut);
  const odds::EquityInput in = equityInput(*rig.session, flop, 1000);
  EXPECT_EQ(in.seatStatus[kEight], 1);
  EXPECT_EQ(in.holeCards[kEight][0], "??");
  EXPECT_NE(in.seatStatus[kSix], 1);
  const int d = rig.slot(kEight);
  EXPECT_EQ(rig.layer(layer::kHoleCard1 + d).contents.substr(0, 2), "??");
  EXPECT_GT(rig.layer(layer::kHoleCard1 + d).opacity, 0);
  EXPECT_EQ(rig.layer(layer::kHoleCard1 + rig.slot(kSix)).contents, "nocards");
  EXPECT_NE(rig.text(layer::kName + d).find("Player8"), std::string::npos);

  const ReplayerState& end = rig.goEnd();
  EXPECT_EQ(end.seats[kEight].stack, 496 + 47);
  EXPECT_EQ(seatTextString(rig.session->money, end.seats[kEight].text), "wins $0.89");
  EXPECT_EQ(end.seats[kSix].status, SeatStatus::SittingOut);
}

TEST(ParsedHands, ACashSeatListedAsSittingOutThatPlaysIsDealtIn) {
  SessionFile parsed = parseTilt(kSittingOutButPlays);
  ASSERT_EQ(parsed.hands.size(), 1u);
  const SessionHand& hand = parsed.hands[0];
  // Stored as dealt in: no sitting-out flag, and no sit-out record before
  // its first decision; the seat that plays nothing keeps both.
  EXPECT_FALSE(hand.header.seats[8].so);
  EXPECT_TRUE(hand.header.seats[6].so);
  int sitOuts[10] = {};
  for (const SessionAction& a : hand.streets[0])
    if (a.ac == ac::kSitsOut && a.pl >= 0) ++sitOuts[a.pl];
  EXPECT_EQ(sitOuts[8], 0);
  EXPECT_GE(sitOuts[6], 1);
  expectPlayerEightPlays(std::make_shared<const SessionFile>(parsed));

  // A session file stored before, with the seat's sit-out record and flag,
  // replays the same.
  SessionFile stored = parsed;
  for (SessionAction& a : stored.hands[0].streets[0])
    if (a.pl == 8 && a.tx.find("is sitting out") != std::string::npos) a.ac = ac::kSitsOut;
  stored.hands[0].header.seats[8].so = true;
  ASSERT_NE(sittingOutSeatsThatPlay(stored.hands[0].streets).seats, 0);
  expectPlayerEightPlays(std::make_shared<const SessionFile>(stored));
}

// Seats that sit out after their last decision, or in a hand they never
// play, stay sitting out; only the sit-out lines before a seat's first
// decision are taken back.
TEST(ParsedHands, OnlySitOutLinesBeforeTheSeatsFirstDecisionAreTakenBack) {
  auto act = [](int code, int seat) {
    SessionAction a;
    a.ac = code;
    a.pl = seat;
    return a;
  };
  struct Case {
    const char* name;
    std::vector<std::vector<SessionAction>> streets;
    uint16_t seats;
    std::vector<std::size_t> records;
  };
  const Case cases[] = {
      {"sits out and never plays", {{act(ac::kSitsOut, 2), act(ac::kDeal, -1), act(ac::kFold, 1)}}, 0, {}},
      {"sits out, then calls", {{act(ac::kSitsOut, 2), act(ac::kDeal, -1), act(ac::kCall, 2)}}, 1u << 2, {0}},
      {"folds, then sits out", {{act(ac::kDeal, -1), act(ac::kFold, 2), act(ac::kSitsOut, 2)}}, 0, {}},
      {"sits out, first plays on the flop",
       {{act(ac::kSitsOut, 4), act(ac::kDeal, -1)}, {act(ac::kDeal, -1), act(ac::kBet, 4)}},
       1u << 4, {0}},
      {"a line of no seat", {{act(ac::kSitsOut, -1), act(ac::kDeal, -1), act(ac::kCheck, 0)}}, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SittingOutSeatsThatPlay got = sittingOutSeatsThatPlay(c.streets);
    EXPECT_EQ(got.seats, c.seats);
    EXPECT_EQ(got.records, c.records);
  }
}

// ---------------------------------------------------------------------------
// Amounts held against the text

// Every seat ends on its starting stack plus what the text gives it, and
// the chips stay on the table at every step.
void expectEndsAsTheText(const SessionFile& parsed, const char* text) {
  const testing::HandLedger ledger = testing::readHandLedger(text);
  ASSERT_EQ(parsed.hands.size(), 1u);
  auto file = std::make_shared<const SessionFile>(parsed);
  Replayer r;
  ASSERT_EQ(r.load(file), LoadError::None);
  const testing::WalkResult w = testing::walkHand(r, 1, recorded(file->hands[0]));
  EXPECT_EQ(w.failure, "");
  EXPECT_EQ(w.resultDiffers, "");
  EXPECT_EQ(w.fileFault, "");
  testing::TableRig rig;
  rig.load(file);
  const ReplayerState& end = rig.goEnd();
  for (const auto& [name, seat] : ledger.seat) {
    EXPECT_EQ(end.seats[size_t(seat)].stack, ledger.end(name)) << name;
    EXPECT_EQ(file->hands[0].header.seats[size_t(seat)].ch, ledger.net(name)) << name;
  }
}

// The side pots of a Full Tilt total pot line, in order.
std::vector<int64_t> sidePotsOfTotalLine(const std::string& text) {
  const std::string line = text.substr(text.find("Total pot "));
  std::vector<int64_t> pots;
  for (size_t at = line.find("Side pot "); at < line.find('\n'); at = line.find("Side pot ", at + 1))
    pots.push_back(testing::ledgerAmount(line, line.find(' ', at + 9)));
  return pots;
}

// A side pot won outright beside a tied one is one pot, recorded once:
// the main pot shown at the end is what the side pots leave of the total.
TEST(ParsedHands, SidePotsWonOutrightBesideTiedOnesAreEachCountedOnce) {
  for (const char* text : {testing::kTiltSidePotWonThenTied, testing::kTiltSidePotTiedThenWon,
                           testing::kTiltThreeSidePots}) {
    const std::string hand(text);
    SCOPED_TRACE(hand.substr(0, hand.find('\n')));
    const SessionFile parsed = parseTilt(text);
    expectEndsAsTheText(parsed, text);

    const std::vector<int64_t> sides = sidePotsOfTotalLine(hand);
    const int64_t total = testing::ledgerAmount(hand, hand.find("Total pot "));
    std::map<std::string, int> records;  // side pot records by number
    for (const auto& street : parsed.hands[0].streets)
      for (const SessionAction& a : street)
        if (a.ac == ac::kSidePot && a.pl == -1) ++records[a.ch];
    for (const auto& [number, count] : records) EXPECT_EQ(count, 1) << "side pot " << number;

    testing::TableRig rig;
    rig.load(std::make_shared<const SessionFile>(parsed));
    const ReplayerState& end = rig.goEnd();
    ASSERT_EQ(end.sidePotCount, int(sides.size()));
    int64_t inSides = 0;
    for (size_t i = 0; i < sides.size(); ++i) {
      EXPECT_EQ(end.sidePots[i], sides[i]) << "side pot " << i + 1;
      inSides += sides[i];
    }
    EXPECT_EQ(end.pot, total - inSides);
  }
}

// A blind posted out of turn: the dead part goes to the pot and toward no
// bet, the live part toward the raise that follows. No uncalled chips are
// made up when the raise is called.
TEST(ParsedHands, BlindsPostedOutOfTurnCountTheLivePartTowardTheRaise) {
  struct Case {
    const char* text;
    bool stars;
  };
  const Case cases[] = {
      {testing::kStarsBothBlindsRaiseFolded, true},
      {testing::kStarsBothBlindsRaiseCalled, true},
      {testing::kTiltDeadBlindRaiseFolded, false},
      {testing::kTiltDeadBlindRaiseCalled, false},
  };
  for (const Case& c : cases) {
    const std::string hand(c.text);
    SCOPED_TRACE(hand.substr(0, hand.find('\n')));
    const SessionFile parsed = c.stars ? parseStars(c.text) : parseTilt(c.text);
    expectEndsAsTheText(parsed, c.text);

    // A return only where the text has one.
    int returns = 0;
    for (const auto& street : parsed.hands[0].streets)
      for (const SessionAction& a : street)
        returns += a.ac == ac::kUncontested || a.ac == ac::kBetReturned;
    EXPECT_EQ(returns, hand.find("Uncalled bet") != std::string::npos ? 1 : 0);

    // Before anyone acts, Echo has the big blind in front of him and the
    // small blind is in the pot only.
    const testing::HandLedger ledger = testing::readHandLedger(c.text);
    const int echo = ledger.seat.at("Echo");
    testing::TableRig rig;
    rig.load(std::make_shared<const SessionFile>(parsed));
    const int64_t bigBlind = testing::ledgerAmount(hand, hand.find('/') + 1);
    const ReplayerState& posted = rig.go(1, 0, 0);
    EXPECT_EQ(posted.seats[size_t(echo)].streetBet, bigBlind);
    int64_t putIn = 0;
    for (const auto& [name, seat] : ledger.seat)
      putIn += ledger.start.at(name) - posted.seats[size_t(seat)].stack;
    EXPECT_EQ(posted.pot, putIn);
  }
}

// "Uncalled bet ($10) returned to Hero": the $10 leave the chips in front
// of Hero, what is left to call is the bet he met, and nothing is said won
// before the pot is collected.
TEST(ParsedHands, AnUncalledRaiseGoesBackFromTheChipsInFrontOfItsPlayer) {
  const char* text = testing::kStarsUncalledRaise;
  const std::string hand(text);
  const SessionFile parsed = parseStars(text);
  expectEndsAsTheText(parsed, text);

  const SessionAction* back = nullptr;
  for (const SessionAction& a : parsed.hands[0].streets[1])
    if (a.ac == ac::kUncontested) back = &a;
  ASSERT_TRUE(back);
  const size_t raise = hand.find("Hero: raises $10 to ");
  const int64_t raisedTo = testing::ledgerAmount(hand, raise + 20);
  const int64_t returned = testing::ledgerAmount(hand, hand.find("Uncalled bet ("));
  const int64_t met = testing::ledgerAmount(hand, hand.find("Villain: bets "));

  testing::TableRig rig;
  rig.load(std::make_shared<const SessionFile>(parsed));
  const ReplayerState& before = rig.go(1, 1, back->id - 1);
  EXPECT_EQ(before.seats[0].streetBet, raisedTo);
  const ReplayerState& at = rig.go(1, 1, back->id);
  EXPECT_EQ(at.seats[0].streetBet, raisedTo - returned);
  EXPECT_EQ(at.seats[0].streetBet, met);
  EXPECT_EQ(at.currentBet, met);
  EXPECT_NE(at.seats[0].text.kind, SeatTextKind::Wins);
  const ReplayerState& end = rig.goEnd();
  EXPECT_EQ(seatTextString(rig.session->money, end.seats[0].text),
            "wins $" + hand.substr(hand.find("Hero collected $") + 16, 5));
}

// A pound table replays with its own amounts, shown with the pound sign.
TEST(ParsedHands, APoundTableReplaysItsOwnAmounts) {
  const char* text = testing::kStarsPoundTable;
  const std::string hand(text);
  const SessionFile parsed = parseStars(text);
  expectEndsAsTheText(parsed, text);
  EXPECT_EQ(parsed.header.cs, 3);

  testing::TableRig rig;
  rig.load(std::make_shared<const SessionFile>(parsed));
  const ReplayerState& start = rig.go(1, 0, 0);
  const testing::HandLedger ledger = testing::readHandLedger(text);
  EXPECT_EQ(start.bigBlind, testing::ledgerAmount(hand, hand.find('/') + 1));
  for (const auto& [name, seat] : ledger.seat) {
    EXPECT_NE(start.seats[size_t(seat)].status, SeatStatus::SittingOut) << name;
    EXPECT_NE(rig.text(layer::kName + rig.slot(seat)).find("\xC2\xA3"), std::string::npos) << name;
  }
  const ReplayerState& end = rig.goEnd();
  const size_t won = hand.find("Villain collected ");
  EXPECT_EQ(seatTextString(rig.session->money, end.seats[1].text),
            "wins " + hand.substr(won + 18, hand.find(' ', won + 18) - won - 18));
}

// ---------------------------------------------------------------------------
// Players out in the same hand

// A sit-and-go's hand in which Alfa and Charl go all in and lose to the
// hero, four dealt in, then a hand of the last two, so that the session
// gives the players out their places. `stated`: the lines the client wrote
// after the pots ("Charl finished the tournament in 3rd place"); older
// files have none.
std::string twoOutInOneHand(int64_t alfa, int64_t charl, const std::string& stated) {
  const int64_t lo = std::min(alfa, charl), hi = std::max(alfa, charl);
  const int64_t mainPot = 3 * lo + 20, sidePot = 2 * (hi - lo), total = mainPot + sidePot;
  const auto n = [](int64_t v) { return std::to_string(v); };
  std::string t =
      "PokerStars Game #70000000001: Tournament #555000111, $5.00+$0.50 USD Hold'em No Limit - "
      "Level I (10/20) - 2011/06/10 21:00:00 ET\n"
      "Table '555000111 1' 9-max Seat #1 is the button\n"
      "Seat 1: Charl (" + n(charl) + " in chips)\n"
      "Seat 2: Hero (5000 in chips)\n"
      "Seat 3: Dex (1500 in chips)\n"
      "Seat 4: Alfa (" + n(alfa) + " in chips)\n"
      "Hero: posts small blind 10\n"
      "Dex: posts big blind 20\n"
      "*** HOLE CARDS ***\n"
      "Dealt to Hero [Ac Ad]\n"
      "Alfa: raises " + n(alfa - 20) + " to " + n(alfa) + " and is all-in\n" +
      (charl > alfa ? "Charl: raises " + n(charl - alfa) + " to " + n(charl) + " and is all-in\n"
                    : "Charl: calls " + n(charl) + " and is all-in\n") +
      "Hero: calls " + n(hi - 10) + "\n"
      "Dex: folds\n"
      "*** FLOP *** [2c 7h Ts]\n"
      "*** TURN *** [2c 7h Ts] [Jd]\n"
      "*** RIVER *** [2c 7h Ts Jd] [3s]\n"
      "*** SHOW DOWN ***\n"
      "Hero: shows [Ac Ad] (a pair of Aces)\n"
      "Alfa: shows [Kc Kd] (a pair of Kings)\n"
      "Charl: shows [Qc Qd] (a pair of Queens)\n" +
      (sidePot > 0 ? "Hero collected " + n(sidePot) + " from side pot\n" +
                         "Hero collected " + n(mainPot) + " from main pot\n"
                   : "Hero collected " + n(mainPot) + " from pot\n") +
      stated +
      "*** SUMMARY ***\n"
      "Total pot " + n(total) +
      (sidePot > 0 ? " Main pot " + n(mainPot) + ". Side pot " + n(sidePot) + "." : "") +
      " | Rake 0\n"
      "Board [2c 7h Ts Jd 3s]\n"
      "Seat 1: Charl (button) showed [Qc Qd] and lost with a pair of Queens\n"
      "Seat 2: Hero (small blind) showed [Ac Ad] and won (" + n(total) + ") with a pair of Aces\n"
      "Seat 3: Dex (big blind) folded before Flop\n"
      "Seat 4: Alfa showed [Kc Kd] and lost with a pair of Kings\n"
      "\n\n\n"
      "PokerStars Game #70000000002: Tournament #555000111, $5.00+$0.50 USD Hold'em No Limit - "
      "Level I (10/20) - 2011/06/10 21:02:00 ET\n"
      "Table '555000111 1' 9-max Seat #2 is the button\n"
      "Seat 2: Hero (" + n(5000 - hi + total) + " in chips)\n"
      "Seat 3: Dex (1480 in chips)\n"
      "Hero: posts small blind 10\n"
      "Dex: posts big blind 20\n"
      "*** HOLE CARDS ***\n"
      "Dealt to Hero [9c 4d]\n"
      "Hero: folds\n"
      "Uncalled bet (10) returned to Dex\n"
      "Dex collected 20 from pot\n"
      "*** SUMMARY ***\n"
      "Total pot 20 | Rake 0\n"
      "Seat 2: Hero (button) (small blind) folded before Flop\n"
      "Seat 3: Dex (big blind) collected (20)\n";
  return t;
}

// The places of players out in one hand, read from the hand's text: the
// places its lines state, else from the seat lines' stacks (four dealt in,
// two out: the larger stack 3rd, the smaller 4th, equal stacks both 3rd).
std::map<std::string, int> placesInText(const std::string& text) {
  std::map<std::string, int> places;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) {
    const size_t at = l.find(" finished the tournament in ");
    if (at != std::string::npos) places[l.substr(0, at)] = std::stoi(l.substr(at + 28));
  }
  if (!places.empty()) return places;
  auto stack = [&](const std::string& name) {
    const size_t at = text.find(": " + name + " (");
    return std::stoll(text.substr(at + name.size() + 4));
  };
  const int64_t alfa = stack("Alfa"), charl = stack("Charl");
  places["Alfa"] = alfa >= charl ? 3 : 4;
  places["Charl"] = charl >= alfa ? 3 : 4;
  return places;
}

// Players out in the same hand: the one who had more chips at the start
// of the hand finishes higher, and a place the text states is that place,
// in the session file and on the replayer's table at the end of the hand.
TEST(ParsedHands, PlayersOutInOneHandTakeTheirOwnPlaces) {
  struct Case {
    const char* name;
    int64_t alfa, charl;
    const char* stated;
  } const cases[] = {
      {"stated, smaller stack first in the text", 100, 2000,
       "Charl finished the tournament in 3rd place\nAlfa finished the tournament in 4th place\n"},
      {"stated, larger stack first in the text", 100, 2000,
       "Alfa finished the tournament in 4th place\nCharl finished the tournament in 3rd place\n"},
      {"not stated, the first to go all in smaller", 100, 2000, ""},
      {"not stated, the first to go all in larger", 2000, 100, ""},
      {"not stated, equal stacks share the place", 1000, 1000, ""},
      {"equal stacks, places stated", 1000, 1000,
       "Alfa finished the tournament in 3rd place\nCharl finished the tournament in 4th place\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = twoOutInOneHand(c.alfa, c.charl, c.stated);
    const std::map<std::string, int> want = placesInText(text);
    const SessionFile parsed = parseStars(text.c_str());
    ASSERT_EQ(parsed.hands.size(), 2u);

    testing::TableRig rig;
    rig.load(std::make_shared<const SessionFile>(parsed));
    const ReplayerState& end = rig.goEnd(1);
    for (const auto& [name, place] : want) {
      SCOPED_TRACE(name);
      const int p = parsed.findPlayer(name);
      ASSERT_GE(p, 0);
      EXPECT_EQ(parsed.players[size_t(p)].fp, place);
      const int seat = parsed.players[size_t(p)].stretches.at(0).si;
      const std::string shown = seatTextString(rig.session->money, end.seats[size_t(seat)].text);
      EXPECT_EQ(shown, std::to_string(place) + (place == 3 ? "rd" : "th") + " place");
    }
  }
}

// Oswood folds and leaves the table during the hand; Ann's raise is not
// called.
constexpr const char* kLeavesDuringTheHand = R"(PokerStars Game #35602847618:  Hold'em No Limit (€0.05/€0.10 EUR) - 2009/11/20 7:48:46 ET
Table 'Lampland' 6-max Seat #3 is the button
Seat 2: Bob (€13.15 in chips)
Seat 3: Oswood (€14.44 in chips)
Seat 4: Ann (€9.36 in chips)
Ann: posts small blind €0.05
Bob: posts big blind €0.10
*** HOLE CARDS ***
Dealt to Ann [Ad Th]
Oswood: folds
Oswood leaves the table
Ann: raises €0.20 to €0.30
Bob: folds
Uncalled bet (€0.20) returned to Ann
Ann collected €0.20 from pot
*** SUMMARY ***
Total pot €0.20 | Rake €0
Seat 2: Bob (big blind) folded before Flop
Seat 3: Oswood (button) folded before Flop (didn't bet)
Seat 4: Ann (small blind) collected (€0.20)
)";

// Bob is knocked out at seat 2 in the first hand; Dan, moved from another
// table, is seated there out of the second hand and plays the third.
constexpr const char* kMovedInAfterAKnockOut = R"(PokerStars Game #47653952453: Tournament #297808375, $1.00+$0.25+$0.15 USD Hold'em No Limit - Level III (20/40) - 2010/08/03 11:24:33 ET
Table '297808375 2' 9-max Seat #1 is the button
Seat 1: Ann (1000 in chips)
Seat 2: Bob (500 in chips)
Seat 3: Cid (1500 in chips)
Seat 4: Eve (1200 in chips)
Bob: posts small blind 20
Cid: posts big blind 40
*** HOLE CARDS ***
Dealt to Ann [3d 2c]
Eve: folds
Ann: folds
Bob: raises 460 to 500 and is all-in
Cid: calls 460
*** FLOP *** [9s 5h 7c]
*** TURN *** [9s 5h 7c] [7s]
*** RIVER *** [9s 5h 7c 7s] [Qd]
*** SHOW DOWN ***
Bob: shows [Ks Ad] (a pair of Sevens)
Cid: shows [Td 9c] (two pair, Nines and Sevens)
Cid collected 1000 from pot
Bob finished the tournament in 56th place
*** SUMMARY ***
Total pot 1000 | Rake 0
Board [9s 5h 7c 7s Qd]
Seat 1: Ann (button) folded before Flop (didn't bet)
Seat 2: Bob (small blind) showed [Ks Ad] and lost with a pair of Sevens
Seat 3: Cid (big blind) showed [Td 9c] and won (1000) with two pair, Nines and Sevens
Seat 4: Eve folded before Flop (didn't bet)



PokerStars Game #47654011118: Tournament #297808375, $1.00+$0.25+$0.15 USD Hold'em No Limit - Level III (20/40) - 2010/08/03 11:26:11 ET
Table '297808375 2' 9-max Seat #3 is the button
Seat 1: Ann (1000 in chips)
Seat 2: Dan (185 in chips) out of hand (moved from another table into small blind)
Seat 3: Cid (2000 in chips)
Seat 4: Eve (1200 in chips)
Eve: posts small blind 20
Ann: posts big blind 40
*** HOLE CARDS ***
Dealt to Ann [Qc Qs]
Cid: folds
Eve: folds
Uncalled bet (20) returned to Ann
Ann collected 40 from pot
*** SUMMARY ***
Total pot 40 | Rake 0
Seat 1: Ann (big blind) collected (40)
Seat 3: Cid (button) folded before Flop (didn't bet)
Seat 4: Eve (small blind) folded before Flop



PokerStars Game #47654056104: Tournament #297808375, $1.00+$0.25+$0.15 USD Hold'em No Limit - Level III (20/40) - 2010/08/03 11:27:27 ET
Table '297808375 2' 9-max Seat #4 is the button
Seat 1: Ann (1020 in chips)
Seat 2: Dan (185 in chips)
Seat 3: Cid (2000 in chips)
Seat 4: Eve (1180 in chips)
Ann: posts small blind 20
Dan: posts big blind 40
*** HOLE CARDS ***
Dealt to Ann [7d 2c]
Cid: folds
Eve: folds
Ann: folds
Uncalled bet (20) returned to Dan
Dan collected 40 from pot
*** SUMMARY ***
Total pot 40 | Rake 0
Seat 1: Ann (small blind) folded before Flop
Seat 2: Dan (big blind) collected (40)
Seat 3: Cid folded before Flop (didn't bet)
Seat 4: Eve (button) folded before Flop (didn't bet)
)";

// The chips at the table in each hand of a text, read from its seat lines
// (cents at a cash table): every seat listed, dealt in or not.
std::vector<int64_t> chipsListed(const std::string& text) {
  static const std::regex seatLine(R"(^Seat \d+: .*\(\D*(\d+)(?:\.(\d\d))? in chips\))");
  std::vector<int64_t> hands;
  std::istringstream in(text);
  bool seats = false;
  for (std::string l; std::getline(in, l);) {
    if (l.rfind("PokerStars Game #", 0) == 0) {
      hands.push_back(0);
      seats = true;
    } else if (l.rfind("*** HOLE CARDS ***", 0) == 0) {
      seats = false;
    }
    std::smatch m;
    if (!seats || !std::regex_search(l, m, seatLine)) continue;
    const bool cash = text.find(" in chips)") != std::string::npos && text.find("Tournament #") == std::string::npos;
    hands.back() += std::stoll(m[1]) * (cash ? 100 : 1) + (m[2].matched ? std::stoll(m[2]) : 0);
  }
  return hands;
}

// Players who leave during a hand or arrive from another table: at every
// step of every hand the stacks and the pot add up to the chips the seat
// lines list, and the seat shows the player who is there.
TEST(ParsedHands, PlayersWhoLeaveOrArriveKeepTheirChipsAtTheirSeats) {
  struct Seen {
    int hand;
    int seat;
    const char* name;           // shown at the seat, with the stack
    const char* stack;
    SeatStatus status;
    const char* text;           // under the seat
    const char* fromLine;       // from the step after this line ("" every step)
  };
  const struct Case {
    const char* title;
    const char* text;
    std::vector<Seen> seen;
  } cases[] = {
      {"leaves", kLeavesDuringTheHand,
       {{1, 2, "Oswood", "14.44", SeatStatus::LeftDuringHand, "quit", "Oswood leaves the table"}}},
      {"moved in", kMovedInAfterAKnockOut,
       {{2, 1, "Dan", "185", SeatStatus::JustSatDown, "sitting out", ""},
        {3, 1, "Dan", "", SeatStatus::InHand, "", ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    auto file = std::make_shared<const SessionFile>(parseStars(c.text));
    const std::vector<int64_t> listed = chipsListed(c.text);
    ASSERT_EQ(file->hands.size(), listed.size());
    testing::TableRig rig;
    rig.load(file);
    for (int h = 1; h <= static_cast<int>(listed.size()); ++h) {
      SCOPED_TRACE("hand " + std::to_string(h));
      Replayer r;
      ASSERT_EQ(r.load(file), LoadError::None);
      const testing::WalkResult w = testing::walkHand(r, h, recorded(file->hands[size_t(h) - 1]));
      EXPECT_EQ(w.failure, "");
      EXPECT_EQ(w.resultDiffers, "");

      const HandSetup setup = setUpHand(*rig.session, h);
      bool after = false;  // the line a case names has been replayed
      for (int street = 0; street <= setup.entry.lastStreet; ++street)
        for (int step = street == 0 ? 0 : 1; step <= setup.entry.streetLastStep[size_t(street)];
             ++step) {
          const ReplayerState& s = rig.go(h, street, step, PlaybackTable::Deal::None,
                                          street == 0 && step == 0);
          SCOPED_TRACE("street " + std::to_string(street) + " step " + std::to_string(step));
          int64_t onTable = s.pot + s.sidePotTotal - s.paidOut;
          for (int i = 0; i < s.seatCount; ++i) onTable += s.seats[size_t(i)].stack;
          EXPECT_EQ(onTable, listed[size_t(h) - 1]);
          for (const Seen& e : c.seen) {
            if (e.hand != h) continue;
            if (*e.fromLine && !after) {
              after = rig.table.extras().historyText.find(e.fromLine) != std::string::npos;
              if (!after) continue;
            }
            const int d = rig.slot(e.seat);
            const std::string name = rig.text(layer::kName + d);
            EXPECT_EQ(s.seats[size_t(e.seat)].status, e.status) << name;
            EXPECT_EQ(name.rfind(e.name, 0), 0u) << name;
            EXPECT_NE(name.find(e.stack), std::string::npos) << name;
            if (*e.text) {
              EXPECT_EQ(rig.text(layer::kBet + d), e.text);
            }
          }
        }
      for (const Seen& e : c.seen)
        if (e.hand == h && *e.fromLine) {
          EXPECT_TRUE(after) << e.fromLine << " not reached";
        }
    }
  }
}

// vikim08 shows one card, the queen of clubs, after his river bet is not
// called. Replayed, he holds it face up beside a card back from the deal
// on, with no made hand of his own; the percentages on the river deal his
// unknown card: against the hero's nines on 2c 7d Ts Kh 3s he wins with a
// queen, king or ten (3 of each left), 9 of the 44 cards nobody holds.
TEST(ParsedHands, ACardShownAloneIsHeldFaceUpBesideACardBack) {
  const char* text = testing::kStarsOneCardOnTheRiver;
  const SessionFile parsed = parseStars(text);
  const auto seen = testing::cardsSeenInText(text);
  constexpr int kVikim = 1, kHero = 2;
  ASSERT_EQ(seen.at(kVikim), "QC??");

  testing::TableRig rig;
  rig.load(std::make_shared<const SessionFile>(parsed));
  const int d = rig.slot(kVikim), hero = rig.slot(kHero);
  for (int street = 1; street <= 3; ++street) {
    SCOPED_TRACE("street " + std::to_string(street));
    const ReplayerState& at = rig.go(1, street, 1);
    EXPECT_EQ(at.seats[kVikim].hole[0], (CardFace{CardFace::Kind::Card, cards::readCard("QC")}));
    EXPECT_EQ(at.seats[kVikim].hole[1].kind, CardFace::Kind::Unknown);
    EXPECT_EQ(rig.layer(layer::kHoleCard1 + d).contents, "QC");
    EXPECT_EQ(rig.layer(layer::kHoleCard2 + d).contents.substr(0, 2), "??");
    EXPECT_EQ(rig.text(layer::kMadeHandText + d), "");
    EXPECT_NE(rig.text(layer::kMadeHandText + hero), "");
    const odds::EquityInput in = equityInput(*rig.session, at, 10000);
    EXPECT_EQ(in.holeCards[kVikim][0], "QC");
    EXPECT_EQ(in.holeCards[kVikim][1], "??");
    EXPECT_FALSE(rig.equity.approximate);
    EXPECT_NEAR(rig.equity.win[kVikim] + rig.equity.tie[kVikim] + rig.equity.win[kHero], 100, 0.01);
  }
  const ReplayerState& river = rig.go(1, 3, 1);
  ASSERT_EQ(river.position.street, 3);
  EXPECT_TRUE(rig.equity.exact);
  EXPECT_NEAR(rig.equity.win[kVikim], 100.0 * 9 / 44, 0.01);
  EXPECT_NEAR(rig.equity.win[kHero], 100.0 * 35 / 44, 0.01);

  const ReplayerState& end = rig.goEnd();
  EXPECT_EQ(end.seats[kVikim].dealt[0], (CardFace{CardFace::Kind::Card, cards::readCard("QC")}));
  EXPECT_EQ(rig.layer(layer::kHoleCard1 + d).contents, "QC");
  EXPECT_EQ(rig.layer(layer::kHoleCard2 + d).contents.substr(0, 2), "??");
}

}  // namespace
}  // namespace tarnwick::replayer
