// The draw analysis: the detectors on sorted ranks, the draw table of whole
// hands (the cases that once dropped missed draws, analysed streets never
// dealt or rewrote completions are here with the answers they must give),
// and the draws bars that one hand adds.

#include <gtest/gtest.h>

#include "panes/analysis/AnalysisEngine.h"
#include "panes/analysis/DrawAnalyzer.h"
#include "panes/support/AnalysisFixture.h"

namespace tarnwick::panes {
namespace {

using testing::hand;
using testing::player;
using testing::session;

// --- the straight detector on sorted ranks ---

struct StraightCase {
  const char* what;
  std::array<int, 7> ranks;
  int street;
  int result;
  DrawStatus status;
  int kind0First, kind1First, kind2First;
};

TEST(DrawAnalysis, StraightDetectorOnSortedRanks) {
  const StraightCase cases[] = {
      {"open-ended on the flop", {2, 9, 10, 11, 12, 99, 99}, 1, 0, DrawStatus::Draw, 1, -1, -1},
      {"four to the ace (ace high)", {3, 11, 12, 13, 14, 99, 99}, 1, 1, DrawStatus::Draw, -1, 1, 1},
      {"four to the 4 with the ace low", {1, 2, 3, 4, 9, 99, 99}, 1, 1, DrawStatus::Draw, -1, 1, -1},
      {"2-3-4-5 with the ace high is no draw", {2, 3, 4, 5, 14, 99, 99}, 1, -1, DrawStatus::None,
       -1, -1, -1},
      {"gutshot", {5, 6, 8, 9, 13, 99, 99}, 1, 1, DrawStatus::Draw, -1, 1, -1},
      {"made on the flop counts nothing", {5, 6, 7, 8, 9, 99, 99}, 1, -1, DrawStatus::Made, -1, -1,
       -1},
      {"no draw on the river", {2, 4, 9, 10, 11, 12, 99}, 3, -1, DrawStatus::None, -1, -1, -1},
  };
  for (const StraightCase& c : cases) {
    SCOPED_TRACE(c.what);
    DrawAnalyzer a;
    a.setRanks(c.ranks);
    a.sortUniqueRanks();
    DrawStatus status;
    EXPECT_EQ(a.findStraightDraws(c.street, status), c.result);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(a.table()[kOpenEnded].first, c.kind0First);
    EXPECT_EQ(a.table()[kGutshot].first, c.kind1First);
    EXPECT_EQ(a.table()[kAceHighStraight].first, c.kind2First);
  }
}

TEST(DrawAnalysis, AnAceEndDrawHeldAlreadyIsNotReportedAgain) {
  DrawAnalyzer a;
  DrawStatus status;
  a.setRanks({3, 11, 12, 13, 14, 99, 99});
  a.sortUniqueRanks();
  a.findStraightDraws(1, status);
  a.setRanks({3, 5, 11, 12, 13, 14, 99});
  a.sortUniqueRanks();
  EXPECT_EQ(a.findStraightDraws(2, status), -1);
  EXPECT_EQ(status, DrawStatus::None);
  EXPECT_EQ(a.table()[kGutshot].first, 1);
}

// --- whole hands ---

struct HandCase {
  const char* what;
  const char* hole;
  const char* board;
  int fold;
  // Expected rows: kind, first, completed, superseded.
  std::vector<std::array<int, 4>> rows;
  int lastStreet;
};

TEST(DrawAnalysis, DrawTableOfWholeHands) {
  const HandCase cases[] = {
      {"flush draw completed on the turn", "KH7H", "2H9HJC3H8S", 99, {{kBigFlush, 1, 2, -1}}, 3},
      {"gutshot missed", "9C8D", "5S6HKC2DJS", 99, {{kGutshot, 1, -1, -1}}, 3},
      {"open-ended draw missed is still a draw", "JCQD", "9STH2C3D4S", 99,
       {{kOpenEnded, 1, -1, -1}}, 3},
      {"a straight made on the turn stays made on the turn", "JCQD", "9STH2CKD4S", 99,
       {{kOpenEnded, 1, 2, -1}}, 3},
      {"a made flush is classed by the hole card of its suit", "ASKH", "2H7H9H3HJC", 99,
       {{kBigFlush, 1, 2, -1}}, 3},
      {"no river after a fold on the turn", "AH5H", "KH9H2C8S7H", 2, {{kAceFlush, 1, -1, -1}}, 2},
      {"a hand over on the flop ends there", "KH7H", "2H9HJC????", 99, {{kBigFlush, 1, -1, -1}}, 1},
      {"open-ended with a flush draw, flush on the turn", "9H8H", "7H6C2HKH3D", 99,
       {{kOpenEnded, 1, -1, 2}, {kSmallFlush, 1, 2, -1}, {kOpenCombo, 1, 2, -1}}, 3},
  };
  for (const HandCase& c : cases) {
    SCOPED_TRACE(c.what);
    DrawAnalyzer a;
    a.setCards(c.hole, c.board);
    EXPECT_TRUE(a.findDrawsForHand(c.fold));
    EXPECT_EQ(a.lastStreet(), c.lastStreet);
    DrawTable expected{};
    for (const auto& r : c.rows)
      expected[static_cast<std::size_t>(r[0])] = {r[1], r[2], r[3]};
    for (int k = 0; k < kDrawKinds; ++k) {
      SCOPED_TRACE(k);
      EXPECT_EQ(a.table()[static_cast<std::size_t>(k)], expected[static_cast<std::size_t>(k)]);
    }
  }
}

TEST(DrawAnalysis, NoDrawAndUnreadableCardsAnswerNo) {
  for (const auto& [hole, board] : std::vector<std::pair<std::string, std::string>>{
           {"KH7D", "2C9HJC3S8S"}, {"??", "2H9HJC3H8S"}, {"KH7H", "2H9H"}, {"", ""}}) {
    SCOPED_TRACE(hole + " " + board);
    DrawAnalyzer a;
    a.setCards(hole, board);
    EXPECT_FALSE(a.findDrawsForHand(99));
  }
}

TEST(DrawAnalysis, TheDrawTestStartsFromAClearedTable) {
  DrawAnalyzer a;
  a.setCards("JCQD", "9STH2C3D4S");
  ASSERT_TRUE(a.findDrawsForHand(99));
  // The open-ended draw is on the table already; the test still sees it.
  EXPECT_TRUE(a.hasDrawOnStreet(1));
  EXPECT_TRUE(a.hasDrawOnStreet(2));
  EXPECT_FALSE(a.hasDrawOnStreet(3));  // the river holds no draw
  a.setCards("KH7D", "2C9HJC3S8S");
  EXPECT_FALSE(a.hasDrawOnStreet(1));
}

// --- the draws bars of one hand ---

AnalysisResult analyseOne(HandRow h, int street = -1) {
  AnalysisSettings s;
  s.analysisType = kDraws;
  s.street = street;
  s.playername = "Ann";
  AnalysisResult r;
  AnalysisEngine engine(s, r);
  engine.analyzeSession(session("S", {player("Ann", 0, {{1, 1, 4}})}), {std::move(h)});
  engine.finish();
  return r;
}

TEST(DrawAnalysis, BarsOfOneHand) {
  struct Case {
    const char* what;
    HandRow h;
    int bar, hits, completed, won, missedWon;
    double expected;
  };
  HandRow flush = hand(1, 4, "KH7H", "2H9HJC3H8S");
  flush.mainpotwinnerseat = 4;
  HandRow gutshot = hand(1, 4, "9C8D", "5S6HKC2DJS");
  gutshot.mainpotwinnerseat = 2;
  HandRow overOnFlop = hand(1, 4, "KH7H", "2H9HJC????");
  const Case cases[] = {
      {"completed and won", flush, kBigFlush, 1, 1, 1, 0, 9.0 / 47},
      {"missed and lost", gutshot, kGutshot, 1, 0, 0, 0, 4.0 / 47 + 4.0 / 46},
      {"missed on the last street dealt", overOnFlop, kBigFlush, 1, 0, 0, 0, 0.0},
      {"folded on the turn", hand(1, 4, "AH5H", "KH9H2C8S7H", 2), kAceFlush, 1, 0, 0, 0, 9.0 / 47},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const AnalysisResult r = analyseOne(c.h);
    const auto b = static_cast<std::size_t>(c.bar);
    EXPECT_EQ(r.thpcount, 1);
    EXPECT_EQ(r.ptfcount, 1);
    EXPECT_EQ(r.bars.hitcounts[b], c.hits);
    EXPECT_EQ(r.bars.drawhitcounts[b], c.completed);
    EXPECT_EQ(r.bars.wincounts[b][0], c.won);
    EXPECT_EQ(r.bars.wincounts[b][1], c.missedWon);
    EXPECT_NEAR(r.bars.oddstotal[b], c.expected, 1e-6);
    EXPECT_EQ(r.bars.handlists[b], std::vector<int>{1});
    for (std::size_t k = 0; k < kDrawKinds; ++k)
      if (k != b) {
        EXPECT_EQ(r.bars.hitcounts[k], 0) << "bar " << k;
      }
  }
}

TEST(DrawAnalysis, FoldsAndTheStreetSetting) {
  // Folded preflop: not in ptfcount; folded on the flop: in it, no bar.
  EXPECT_EQ(analyseOne(hand(1, 4, "KH7H", "2H9HJC3H8S", 0)).ptfcount, 0);
  const AnalysisResult flop = analyseOne(hand(1, 4, "KH7H", "2H9HJC3H8S", 1));
  EXPECT_EQ(flop.ptfcount, 1);
  EXPECT_EQ(flop.bars.hitcounts[kBigFlush], 0);
  // A flop draw counts with the street "flop", not with "turn".
  EXPECT_EQ(analyseOne(hand(1, 4, "KH7H", "2H9HJC3H8S"), 1).bars.hitcounts[kBigFlush], 1);
  EXPECT_EQ(analyseOne(hand(1, 4, "KH7H", "2H9HJC3H8S"), 2).bars.hitcounts[kBigFlush], 0);
  // A player who showed one card draws to nothing: the king of hearts and
  // three hearts on the board by the turn are no flush draw without his
  // other card.
  const AnalysisResult oneCard = analyseOne(hand(1, 4, "KH??", "2H9HJC3H8S"));
  EXPECT_EQ(oneCard.ptfcount, 1);
  for (std::size_t k = 0; k < kDrawKinds; ++k) EXPECT_EQ(oneCard.bars.hitcounts[k], 0) << k;
  // The straight-flush bar has no outs.
  const AnalysisResult sf = analyseOne(hand(1, 4, "9H8H", "7H6H2CKD3S"));
  EXPECT_EQ(sf.bars.hitcounts[kStraightFlush], 1);
  EXPECT_EQ(sf.bars.oddstotal[kStraightFlush], 0.0);
}

TEST(DrawAnalysis, WinTest) {
  HandRow h;
  EXPECT_FALSE(wonMainOrSidePot(0, h));  // no main-pot winner stored
  h.tiepot.set(3, 150);
  EXPECT_TRUE(wonMainOrSidePot(3, h));
  h.sidepot.set(5, 20);
  EXPECT_TRUE(wonMainOrSidePot(5, h));
  h.mainpotwinnerseat = 0;
  EXPECT_TRUE(wonMainOrSidePot(0, h));
  EXPECT_FALSE(wonMainOrSidePot(1, h));
}

}  // namespace
}  // namespace tarnwick::panes
