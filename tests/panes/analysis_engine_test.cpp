// The analyzers of the analysis pane on small sessions: the hand walk over
// a player's stretches of seats, the hole-card classes and their expected
// counts, bets and calls by made-hand class, plays and bluffs, hand types,
// and strings too short to hold what they should.

#include <gtest/gtest.h>

#include "panes/analysis/AnalysisEngine.h"
#include "panes/support/AnalysisFixture.h"

namespace tarnwick::panes {
namespace {

using testing::hand;
using testing::player;
using testing::session;

// Feeds hand-built sessions to AnalysisEngine and checks what it adds to the AnalysisResult it was
// given; each run starts with a fresh result. The settings pick the analysis, the player and the
// street, where -1 means any street. analyzeSession walks the player's seat ranges over the stored
// hands and fills counts and bars. getTheoreticalCounts and finish, where a test uses them, come
// after the walk and before the result is read. The made-hand strings hold one character per seat,
// so the seat from the range decides which one counts.
AnalysisSettings settingsFor(int type, const std::string& name = "Bob", int street = -1) {
  AnalysisSettings s;
  s.analysisType = type;
  s.street = street;
  s.playername = name;
  return s;
}

// The tournament of the walk: Bob sits in seat 3 for hands 1-4 and in
// seat 7 for hands 7-10, and busts out in hand 9.
SessionRow bobsTournament() {
  // Each range is first hand, last hand, seat, and the trailing 9 is the hand Bob busts out in.
  // Hands 5 and 6 lie in neither range and hand 10 comes after the bust, which leaves 4 + 3 = 7
  // hands to count.
  return session("T", {player("Al", 0, {{1, 10, 1}}),
                       player("Bob", 1, {{1, 4, 3}, {7, 10, 7}}, 9)},
                 "Al", "SNG");
}

// Both seats hold cards in all ten hands, so a hand counted outside Bob's ranges would show up in
// the totals.
std::vector<HandRow> tenHands(const std::string& seat3Cards, const std::string& seat7Cards) {
  std::vector<HandRow> hands;
  for (int n = 1; n <= 10; ++n) {
    HandRow h = hand(n, 3, seat3Cards);
    h.cards.set(7, seat7Cards);
    hands.push_back(h);
  }
  return hands;
}

TEST(AnalysisWalk, StretchesOfSeatsAndTheBustOut) {
  AnalysisResult r;
  AnalysisEngine engine(settingsFor(kHoleCards), r);
  engine.analyzeSession(bobsTournament(), tenHands("KHQD", "JSTC"));
  engine.getTheoreticalCounts();
  EXPECT_EQ(r.sessionsplayed, 1);
  EXPECT_EQ(r.thpcount, 7);
  EXPECT_EQ(r.bars.hitcounts[9], 7);
  EXPECT_EQ(r.bars.handlists[9], (std::vector<int>{1, 2, 3, 4, 7, 8, 9}));
  // Class 9 holds 96 of the 1,326 two-card hands, so seven known hands should bring 7 * 96 / 1326,
  // about 0.507 hits.
  EXPECT_NEAR(r.bars.theoreticalcounts[9], 7 * 96.0 / 1326, 1e-9);
  EXPECT_NEAR(r.bars.theoreticalcounts[9], 0.5068, 1e-3);

  // Unknown cards in seat 3: still walked, not expected.
  AnalysisResult unknown;
  AnalysisEngine e2(settingsFor(kHoleCards), unknown);
  e2.analyzeSession(bobsTournament(), tenHands("????", "JSTC"));
  e2.getTheoreticalCounts();
  EXPECT_EQ(unknown.thpcount, 7);
  // Only hands 7, 8 and 9, played in seat 7, have known cards; the expected count scales with
  // these three, not with the seven walked.
  EXPECT_EQ(unknown.knownHoleCards, 3);
  EXPECT_NEAR(unknown.bars.theoreticalcounts[9], 3 * 96.0 / 1326, 1e-9);

  // The stored hands stop at 4 although the session says 10.
  AnalysisResult cut;
  AnalysisEngine e3(settingsFor(kHoleCards), cut);
  auto hands = tenHands("KHQD", "JSTC");
  hands.resize(4);
  e3.analyzeSession(bobsTournament(), hands);
  EXPECT_EQ(cut.thpcount, 4);

  // A player who is not in the session adds nothing, not even a session.
  AnalysisResult absent;
  AnalysisEngine e4(settingsFor(kHoleCards, "Cy"), absent);
  e4.analyzeSession(bobsTournament(), tenHands("KHQD", "JSTC"));
  EXPECT_EQ(absent.sessionsplayed, 0);
  EXPECT_EQ(absent.thpcount, 0);
}

TEST(AnalysisWalk, PositionAndTableSizeFilters) {
  std::vector<HandRow> hands;
  for (int n = 1; n <= 4; ++n) {
    HandRow h = hand(n, 3, "AHAD");
    h.position.set(3, n <= 2 ? 16 : 11);  // button in hands 1-2
    h.pcount = n % 2 ? 9 : 4;             // full ring in hands 1 and 3
    hands.push_back(h);
  }
  const SessionRow s = session("S", {player("Bob", 0, {{1, 4, 3}})});
  // Position 40 and table class 0 let every hand through. Button alone leaves hands 1 and 2, one
  // table class leaves two of the four, and both filters together leave one. Neither 9 nor 4
  // players falls in class 3.
  struct Case {
    int position, playersleft, thp;
  } cases[] = {{40, 0, 4}, {16, 0, 2}, {40, 1, 2}, {40, 2, 2}, {16, 1, 1}, {40, 3, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.position) + " class " + std::to_string(c.playersleft));
    AnalysisSettings settings = settingsFor(kHoleCards);
    settings.position = c.position;
    settings.playersleft = c.playersleft;
    AnalysisResult r;
    AnalysisEngine(settings, r).analyzeSession(s, hands);
    EXPECT_EQ(r.thpcount, c.thp);
  }
}

TEST(AnalysisHoleCards, Classes) {
  const std::pair<const char*, int> cases[] = {
      {"AHKH", 3},  {"ADKC", 4},  {"TH9H", 10}, {"9HTH", 10}, {"KHQH", 9},  {"8H6H", -1},
      {"7D6D", 10}, {"JDTS", 9},  {"3C2C", 10}, {"????", -1}, {"AHAS", 0},  {"JCJD", 0},
      {"7S7H", 1},  {"2D2C", 2},  {"AS9S", 5},  {"9DAC", 6},  {"A2", -1},
      {"5SAS", 7},  {"AH3D", 8},  {"K8", -1},   {"K8H", -1},  {"KS8S", -1}, {"QSJS", 9},
  };
  for (const auto& [cards, bar] : cases) EXPECT_EQ(holeCardClass(cards), bar) << cards;
}

// Starting j after i visits each unordered pair once, 52 * 51 / 2 = 1,326 in all. The swapped call
// checks that card order does not matter, and hands of no class (-1) are left out of the tally.
TEST(AnalysisHoleCards, EveryTwoCardHandFallsInItsCombinations) {
  // All 1,326 hands: each class holds exactly its combinations.
  const std::string ranks = "23456789TJQKA", suits = "SHDC";
  std::array<int, 11> counted{};
  std::vector<std::string> deck;
  for (char r : ranks)
    for (char s : suits) deck.push_back(std::string{r, s});
  for (std::size_t i = 0; i < deck.size(); ++i)
    for (std::size_t j = i + 1; j < deck.size(); ++j) {
      const int bar = holeCardClass(deck[i] + deck[j]);
      EXPECT_EQ(bar, holeCardClass(deck[j] + deck[i]));
      if (bar >= 0) ++counted[static_cast<std::size_t>(bar)];
    }
  for (int k = 0; k < 11; ++k) EXPECT_EQ(counted[static_cast<std::size_t>(k)], holeCardCombinations(k)) << k;
}

// --- bets and calls ---

HandRow betHand(const std::string& betratio, int fold = 99) {
  HandRow h = hand(1, 3, "KH7D", "2C9HJC3S8S", fold);
  h.betratio.set(3, betratio);
  h.madehandspreflop = "hhhh";
  h.madehandsflop = "hhh1";
  return h;
}

AnalysisResult betsAndCalls(int type, int street, const std::vector<HandRow>& hands,
                            int interval = 0) {
  AnalysisSettings s = settingsFor(type, "Bob", street);
  s.interval = interval;
  AnalysisResult r;
  AnalysisEngine engine(s, r);
  // The range promises ten hands while the callers pass one; the walk ends with the stored hands.
  engine.analyzeSession(session("S", {player("Bob", 0, {{1, 10, 3}})}), hands);
  engine.finish();
  return r;
}

TEST(AnalysisBetsAndCalls, ClassesOutcomesAndFractions) {
  const HandRow h = betHand("b0.50c1.00x0.00x0.00");
  // The same record feeds both analyses: c1.00 on the flop is a call in class 1, b0.50 preflop a
  // bet in class 0.
  const AnalysisResult calls = betsAndCalls(kCalls, -1, {h});
  EXPECT_EQ(calls.bars.hitcounts[1], 1);
  EXPECT_EQ(calls.bars.betcallcounts[1], 1);
  EXPECT_DOUBLE_EQ(calls.bars.percentages[1], 1.0);
  EXPECT_EQ(calls.bars.handcounts[1], 1);
  EXPECT_EQ(calls.ptfcount, 1);
  const AnalysisResult bets = betsAndCalls(kBets, -1, {h});
  EXPECT_EQ(bets.bars.hitcounts[0], 1);
  EXPECT_EQ(bets.bars.betcallcounts[0], 1);
  EXPECT_DOUBLE_EQ(bets.bars.percentages[0], 0.5);
  // Outside the current session the hands are still counted per bar.
  EXPECT_EQ(betsAndCalls(kBets, -1, {h}, 1).bars.handcounts[0], 1);
  EXPECT_TRUE(betsAndCalls(kBets, -1, {h}, 1).bars.handlists[0].empty());
}

TEST(AnalysisBetsAndCalls, OutcomesOfABet) {
  HandRow uncalled = betHand("x0.00b0.30x0.00x0.00");
  // The uncalled field names the bettor's seat and winstreet the flop, the street of the bet, so
  // the bet counts as won at once.
  uncalled.uncalled = 3;
  uncalled.winstreet = 1;
  EXPECT_EQ(betsAndCalls(kBets, -1, {uncalled}).bars.betwincounts[1], 1);
  // A raise counts as a bet, and folding on that same street, 1, makes it a bet that was folded.
  HandRow folded = betHand("x0.00r0.40x0.00x0.00", 1);
  EXPECT_EQ(betsAndCalls(kBets, -1, {folded}).bars.betfoldcounts[1], 1);
  // A bet counted on two streets in one class enters its list once.
  HandRow twice = betHand("x0.00b0.20b0.40x0.00");
  twice.madehandsturn = "hhh1";
  const AnalysisResult r = betsAndCalls(kBets, -1, {twice});
  EXPECT_EQ(r.bars.hitcounts[1], 2);
  EXPECT_EQ(r.bars.handlists[1], std::vector<int>{1});
  // The bar shows the mean fraction of its bets: (0.20 + 0.40) / 2 = 0.30.
  EXPECT_NEAR(r.bars.percentages[1], 0.3, 1e-9);
}

TEST(AnalysisBetsAndCalls, RiverBetsCountTheirWins) {
  HandRow river = betHand("x0.00x0.00x0.00b0.25");
  river.madehandsriver = "hhh2";
  river.mainpotwinnerseat = 3;
  EXPECT_EQ(betsAndCalls(kBets, 3, {river}).bars.wincounts[2][0], 1);
  HandRow turn = betHand("x0.00x0.00b0.25x0.00");
  turn.madehandsturn = "hhh2";
  turn.mainpotwinnerseat = 3;
  const AnalysisResult r = betsAndCalls(kBets, 2, {turn});
  EXPECT_EQ(r.bars.hitcounts[2], 1);
  // Bob wins this pot too, but a turn bet adds nothing to the wins; the river bet above does.
  EXPECT_EQ(r.bars.wincounts[2][0], 0);
}

TEST(AnalysisBetsAndCalls, DrawsAndBrokenStrings) {
  // No code on the flop but a flush draw: class 9.
  HandRow draw = betHand("x0.00b0.50x0.00x0.00");
  // Two hearts in hand and two on the flop, 2H and 9H, make the four to a flush.
  draw.cards.set(3, "KH7H");
  draw.board = "2H9HJC3S8S";
  draw.madehandsflop = "hhh";  // stops before seat 3
  EXPECT_EQ(betsAndCalls(kBets, 1, {draw}).bars.hitcounts[9], 1);
  // Short records and seats out of range count nothing.
  for (const char* br : {"b0.5", "", "x0.00b0"}) {
    SCOPED_TRACE(br);
    const AnalysisResult r = betsAndCalls(kBets, -1, {betHand(br)});
    for (int k = 0; k < 10; ++k) EXPECT_EQ(r.bars.hitcounts[static_cast<std::size_t>(k)], 0);
  }
  EXPECT_DOUBLE_EQ(stackFraction("b0.5", 0), 0.0);
  // Only the decimals of 2.35 remain, whereas c1.00 above counts as a full 1.0.
  EXPECT_DOUBLE_EQ(stackFraction("c2.35", 0), 0.35);
  AnalysisResult r;
  AnalysisEngine(settingsFor(kBets), r)
      .analyzeSession(session("S", {player("Bob", 0, {{1, 1, 12}})}), {betHand("b0.50")});
  EXPECT_EQ(r.thpcount, 0);
}

// --- plays, bluffs and hand types ---

AnalysisResult plays(int type, int street, const std::string& record, int seat = 3) {
  // The hand's id is 41 but the range is 1 to 1: ranges go by place in the session, while the hand
  // lists hold ids.
  HandRow h = hand(41, seat, "KH7D", "2C9HJC3S8S");
  h.plays = record;
  h.mainpotwinnerseat = seat;
  AnalysisResult r;
  AnalysisEngine(settingsFor(type, "Bob", street), r)
      .analyzeSession(session("S", {player("Bob", 0, {{1, 1, seat}})}), {h});
  return r;
}

TEST(AnalysisPlays, RecordsBySeatStreetAndPlay) {
  // A play record is three characters: seat, street letter, play letter. In 3fc, f is the flop and
  // c goes to bar 0.
  EXPECT_EQ(plays(kPlays, 1, "3fc").bars.hitcounts[0], 1);
  EXPECT_EQ(plays(kPlays, 2, "3fc").bars.hitcounts[0], 0);
  EXPECT_EQ(plays(kPlays, 1, "3fc").bars.handlists[0], std::vector<int>{41});
  // The street letter x matches any street, preflop and flop, but not turn or river.
  for (int street : {-1, 0, 1}) EXPECT_EQ(plays(kPlays, street, "5xu", 5).bars.hitcounts[2], 1);
  for (int street : {2, 3}) EXPECT_EQ(plays(kPlays, street, "5xu", 5).bars.hitcounts[2], 0);
  const AnalysisResult folded = plays(kPlays, -1, "3pm");
  EXPECT_EQ(folded.bars.hitcounts[7], 1);
  // The helper names Bob's seat as main pot winner, yet this play records no win.
  EXPECT_EQ(folded.bars.wincounts[7][0], 0);
  // Two records in one string: the first belongs to seat 2, so only seat 3's C counts, in bar 1.
  EXPECT_EQ(plays(kBluffs, -1, "2fB3tC").bars.hitcounts[1], 1);
  EXPECT_EQ(plays(kBluffs, -1, "2fB3tC").bars.hitcounts[0], 0);
  EXPECT_EQ(plays(kBluffs, -1, "3tC").bars.wincounts[1][0], 1);
  // A record cut short counts nothing.
  EXPECT_EQ(plays(kPlays, -1, "3f").bars.hitcounts[0], 0);
  EXPECT_EQ(plays(kPlays, 99, "3fc").bars.hitcounts[0], 0);
}

TEST(AnalysisHandTypes, EachBarOncePerHand) {
  HandRow h = hand(1, 3, "9H9D", "2C9HJC3S8S");
  h.madehandspreflop = "hhh1";
  h.madehandsflop = "hhh3";
  h.madehandsturn = "hhh3";
  // The river string ends before seat 3 and adds nothing. Flop and turn both say 3, yet with any
  // street chosen bar 3 goes up once for the hand.
  h.madehandsriver = "hh";
  HandRow none = hand(2, 3, "KH7D");
  const SessionRow s = session("S", {player("Bob", 0, {{1, 2, 3}})});
  AnalysisResult any;
  AnalysisEngine(settingsFor(kHandTypes), any).analyzeSession(s, {h, none});
  EXPECT_EQ(any.thpcount, 1);  // hand 2 has no made-hand strings
  EXPECT_EQ(any.bars.hitcounts[1], 1);
  EXPECT_EQ(any.bars.hitcounts[3], 1);
  AnalysisResult flop;
  AnalysisEngine(settingsFor(kHandTypes, "Bob", 1), flop).analyzeSession(s, {h, none});
  // With the flop chosen, the preflop pair in bar 1 no longer counts.
  EXPECT_EQ(flop.bars.hitcounts[1], 0);
  EXPECT_EQ(flop.bars.hitcounts[3], 1);
}

}  // namespace
}  // namespace tarnwick::panes
