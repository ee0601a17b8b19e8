// The statistics accumulator over hands built in memory: flag decoding,
// the streets a seat reached, the cells an event reaches, uncalled bets,
// skipped hands and the range checks.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "statistics/StatisticsAccumulator.h"

namespace tarnwick {
namespace {

using statistics::Acc;
using statistics::HandIndex;
using statistics::StatisticsAccumulator;

// Indexes of the street dimension. Index 0 holds the sum over the streets, so preflop is 1 here,
// while fold and win streets in a hand count preflop as 0.
constexpr int kAll = 0, kPre = 1, kFlop = 2, kTurn = 3, kRiver = 4, kShow = 5;
// Indexes of the position dimension, not the position codes a hand stores: code 16 lands in kBT
// and range code 22 in kLP. Index 7 has no name here because no case expects a count in it.
constexpr int kAP = 0, kSB = 1, kBB = 2, kUG = 3, kEP = 4, kMP = 5, kLP = 6, kCO = 8, kBT = 9;
// Table size classes: every hand counts in kA, and in at most one of the others, chosen by the
// number of players dealt.
constexpr int kA = 0, kF = 1, kS = 2, kH = 3;

// Seat 3 on the button of a full table (range group late), with chips, not
// folded, at a hand that went to showdown.
HandRow buttonHand() {
  // The tests change one or a few fields of this hand, so each result can be traced to those
  // fields. The 99 in both winstreet and fold lets the seat reach every street up to showdown.
  HandRow h;
  h.handid = 1;
  h.pcount = 9;
  h.winstreet = 99;
  h.stack.set(3, 1000);
  h.position.set(3, 16);
  h.positionrange.set(3, 22);
  h.fold.set(3, 99);
  return h;
}

// Starts from an empty accumulator, so every number read from the result comes from this one hand.
StatisticsAccumulator counted(const HandRow& hand, int seat = 3) {
  StatisticsAccumulator acc;
  acc.countHand(hand, seat);
  return acc;
}

// Puts a flag string on one street and compares every table but thpcount, so a character that
// feeds a table it should not is found as well as one that is missed.
TEST(StatisticsAccumulator, FlagStringsFeedTheirTablesOnTheirStreet) {
  struct Expect {
    Acc table;
    int value;
  };
  struct Case {
    std::string name;
    int street;  // 0 preflop .. 3 river
    std::string flags;
    std::vector<Expect> expect;  // every other table stays 0 on that street
  };
  // In "34" the 3 gives the all-in and the 4 the raise and its level; both belong to the raising
  // group, yet handsraised and vpcount stay at 1. In "0077" betcount and callcount reach 2, while
  // handsbet, handscalled and vpcount stay at 1, since they count hands and not actions.
  const std::vector<Case> cases = {
      // A continuation bet beside its open bet, then a call of the raise
      // that followed: the bet counts once (the mended BR), the c-bet apart.
      {"c-bet then call of a 2-bet", 1, "067FP",
       {{Acc::betcount, 1}, {Acc::bet1count, 1}, {Acc::cbetcount, 1}, {Acc::callcount, 1},
        {Acc::bet2faced, 1}, {Acc::call2count, 1}, {Acc::handsbet, 1}, {Acc::handscalled, 1},
        {Acc::vpcount, 1}}},
      {"c-bet faced and folded to", 1, "DEIL",
       {{Acc::cbetfaced, 1}, {Acc::bet1faced, 1}, {Acc::foldccount, 1}, {Acc::fold1count, 1}}},
      // An all-in raise is marked beside its level and counts as an all-in only.
      {"all-in 3-bet", 0, "34",
       {{Acc::aicount, 1}, {Acc::raisecount, 1}, {Acc::bet3count, 1}, {Acc::handsraised, 1},
        {Acc::vpcount, 1}}},
      {"all-in 2-bet", 0, "23",
       {{Acc::aicount, 1}, {Acc::raisecount, 1}, {Acc::bet2count, 1}, {Acc::handsraised, 1},
        {Acc::vpcount, 1}}},
      {"every occurrence counts, pairs once", 2, "0077",
       {{Acc::betcount, 2}, {Acc::bet1count, 2}, {Acc::callcount, 2}, {Acc::handsbet, 1},
        {Acc::handscalled, 1}, {Acc::vpcount, 1}}},
      {"all-in bet and all-in call", 3, "18",
       {{Acc::betcount, 1}, {Acc::bet1count, 1}, {Acc::aicount, 2}, {Acc::callcount, 1},
        {Acc::handsbet, 1}, {Acc::handscalled, 1}, {Acc::vpcount, 1}}},
      {"4-bet raised, facing levels", 0, "5GHTW",
       {{Acc::raisecount, 1}, {Acc::bet4count, 1}, {Acc::bet3faced, 1}, {Acc::bet4faced, 1},
        {Acc::raise3count, 1}, {Acc::raise4count, 1}, {Acc::handsraised, 1}, {Acc::vpcount, 1}}},
      {"characters that feed nothing", 0, "9ABCXYZabcd", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HandRow h = buttonHand();
    SeatTexts* family[] = {&h.flagp, &h.flagf, &h.flagt, &h.flagr};
    family[c.street]->set(3, c.flags);
    const StatisticsAccumulator acc = counted(h);
    // Case streets start at 0 for preflop, accumulator streets at 1, as 0 is AllStreets: a flop
    // case with street 1 is read at index 2.
    const int street = c.street + 1;
    for (int t = 0; t < statistics::kAccTableCount; ++t) {
      const Acc table = static_cast<Acc>(t);
      if (table == Acc::thpcount) continue;
      int want = 0;
      for (const Expect& e : c.expect)
        if (e.table == table) want = e.value;
      SCOPED_TRACE("table " + std::to_string(t));
      // The street, AllStreets, for the seat's position, range group and
      // AnyPosition, class F and A.
      for (int s : {street, kAll})
        for (int p : {kBT, kLP, kAP})
          for (int cls : {kF, kA}) EXPECT_EQ(acc.at(table, s, p, cls), want) << s << " " << p;
      // Nothing elsewhere.
      EXPECT_EQ(acc.at(table, street, kCO, kA), 0);
      EXPECT_EQ(acc.at(table, street, kBT, kS), 0);
      // Starts at kPre because AllStreets rightly holds the same count; Showdown is included and
      // must stay 0.
      for (int s = kPre; s <= kShow; ++s) {
        if (s == street) continue;
        EXPECT_EQ(acc.at(table, s, kBT, kA), 0) << s;
      }
    }
  }
}

// Complements the strings above: with one character per hand, no effect can hide behind that of
// another character.
TEST(StatisticsAccumulator, EachCharacterFeedsExactlyItsTables) {
  // Every ASCII character alone on the flop: the tables it feeds, as bits.
  auto bit = [](Acc a) { return std::uint64_t{1} << static_cast<int>(a); };
  // Each betting, raising or calling character also marks the hand once in its group and in
  // vpcount. The c-bet '6' has the betting pair without betcount, and the all-in '3' the raising
  // pair without raisecount.
  const std::uint64_t pairB = bit(Acc::handsbet) | bit(Acc::vpcount);
  const std::uint64_t pairR = bit(Acc::handsraised) | bit(Acc::vpcount);
  const std::uint64_t pairC = bit(Acc::handscalled) | bit(Acc::vpcount);
  std::map<char, std::uint64_t> expected = {
      {'0', bit(Acc::betcount) | bit(Acc::bet1count) | pairB},
      {'1', bit(Acc::betcount) | bit(Acc::bet1count) | bit(Acc::aicount) | pairB},
      {'2', bit(Acc::raisecount) | bit(Acc::bet2count) | pairR},
      {'3', bit(Acc::aicount) | pairR},
      {'4', bit(Acc::raisecount) | bit(Acc::bet3count) | pairR},
      {'5', bit(Acc::raisecount) | bit(Acc::bet4count) | pairR},
      {'6', bit(Acc::cbetcount) | pairB},
      {'7', bit(Acc::callcount) | pairC},
      {'8', bit(Acc::callcount) | bit(Acc::aicount) | pairC},
      {'D', bit(Acc::cbetfaced)},   {'E', bit(Acc::bet1faced)},   {'F', bit(Acc::bet2faced)},
      {'G', bit(Acc::bet3faced)},   {'H', bit(Acc::bet4faced)},   {'I', bit(Acc::foldccount)},
      {'J', bit(Acc::callccount)},  {'K', bit(Acc::raiseccount)}, {'L', bit(Acc::fold1count)},
      {'M', bit(Acc::call1count)},  {'N', bit(Acc::raise1count)}, {'O', bit(Acc::fold2count)},
      {'P', bit(Acc::call2count)},  {'Q', bit(Acc::raise2count)}, {'R', bit(Acc::fold3count)},
      {'S', bit(Acc::call3count)},  {'T', bit(Acc::raise3count)}, {'U', bit(Acc::fold4count)},
      {'V', bit(Acc::call4count)},  {'W', bit(Acc::raise4count)},
  };
  // Covers control characters, punctuation and unused letters too; those missing from the map must
  // feed nothing. 0 is left out, and 127 is the last ASCII code.
  for (int ch = 1; ch < 128; ++ch) {
    HandRow h = buttonHand();
    h.flagf.set(3, std::string(1, static_cast<char>(ch)));
    const StatisticsAccumulator acc = counted(h);
    // A bit is set only for a count of exactly 1, so an expected table that was fed twice lacks
    // its bit and fails as well. Table numbers must stay below 64 to fit.
    std::uint64_t fed = 0;
    for (int t = 0; t < statistics::kAccTableCount; ++t)
      if (static_cast<Acc>(t) != Acc::thpcount && acc.at(static_cast<Acc>(t), kFlop, kAP, kA) == 1)
        fed |= std::uint64_t{1} << t;
    const auto it = expected.find(static_cast<char>(ch));
    EXPECT_EQ(fed, it == expected.end() ? 0u : it->second) << "character " << ch;
  }
}

// Two rules that differ: the hand counts need both the fold and the win street, while the flags
// are read up to the fold street whatever the win street is.
TEST(StatisticsAccumulator, StreetsReachedAndFlagStreetsRead) {
  struct Case {
    std::string name;
    std::optional<std::int64_t> fold;  // fold3
    std::optional<std::int64_t> winstreet;
    bool tie;                          // tiepot3 = 0
    std::array<int, 6> handCounts;     // AllStreets .. Showdown, BT class A
    int showdowns, wins;
    std::array<int, 4> flagStreetsRead;  // a "0" on every street: read or not
  };
  // Without a win street the hand counts stop at preflop, though the flags of all four streets are
  // read. A missing fold street acts as preflop for both; a negative one still counts the hand
  // preflop but reads no flags at all. A fold on street 1 gives hand counts up to the flop and
  // flags for preflop and flop.
  const std::vector<Case> cases = {
      {"won on the turn", 99, 2, false, {1, 1, 1, 1, 0, 0}, 0, 0, {1, 1, 1, 1}},
      {"tie at showdown", 99, 99, true, {1, 1, 1, 1, 1, 1}, 1, 1, {1, 1, 1, 1}},
      {"showdown lost", 99, 99, false, {1, 1, 1, 1, 1, 1}, 1, 0, {1, 1, 1, 1}},
      {"folded on the flop", 1, 99, false, {1, 1, 1, 0, 0, 0}, 0, 0, {1, 1, 0, 0}},
      {"no win street, not folded", 99, std::nullopt, false, {1, 1, 0, 0, 0, 0}, 0, 0,
       {1, 1, 1, 1}},
      {"no fold street: preflop", std::nullopt, 99, false, {1, 1, 0, 0, 0, 0}, 0, 0,
       {1, 0, 0, 0}},
      {"negative fold street reads no flags", -1, 99, false, {1, 1, 0, 0, 0, 0}, 0, 0,
       {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HandRow h = buttonHand();
    h.fold.assign(3, c.fold);
    h.winstreet = c.winstreet;
    // A tiepot of 0 is a value, not an absence: it turns the lost showdown into a win, and sdcount
    // is 1 either way.
    if (c.tie) h.tiepot.set(3, 0);
    // One "0" on each street makes bet1count on that street 1 exactly when its flags were read.
    for (SeatTexts* f : {&h.flagp, &h.flagf, &h.flagt, &h.flagr}) f->set(3, "0");
    const StatisticsAccumulator acc = counted(h);
    for (int s = 0; s < 6; ++s) EXPECT_EQ(acc.handCount(s, kBT, kA), c.handCounts[s]) << s;
    EXPECT_EQ(acc.sdcount(kBT, kA), c.showdowns);
    EXPECT_EQ(acc.swcount(kBT, kA), c.wins);
    for (int t = 0; t < 4; ++t)
      EXPECT_EQ(acc.at(Acc::bet1count, t + 1, kBT, kA), c.flagStreetsRead[t]) << t;
  }
}

// An event goes to the seat's position, its range group and AnyPosition, each in the size class
// and in all hands. Where two of these are the same cell, it must count once.
TEST(StatisticsAccumulator, EventsReachEachDistinctCellOnce) {
  struct Case {
    std::string name;
    std::optional<std::int64_t> pcount, position, range;
    std::vector<int> positions;  // cells that get 1 (every other stays 0)
    std::vector<int> classes;
  };
  // Nine players in position 13, group 20, give three positions times two classes, six cells. With
  // code 21 for both position and group, kMP is one cell and must hold 1, not 2. An unlisted
  // position code leaves AnyPosition alone, and a player count of 1 or none leaves only the
  // all-hands class.
  const std::vector<Case> cases = {
      {"UG in the early group", 9, 13, 20, {kUG, kEP, kAP}, {kF, kA}},
      {"MP whose group is MP", 9, 21, 21, {kMP, kAP}, {kF, kA}},
      {"small blind, early group", 6, 11, 20, {kSB, kEP, kAP}, {kS, kA}},
      {"no position, a group", 7, std::nullopt, 22, {kLP, kAP}, {kF, kA}},
      {"position code not listed", 2, 40, 40, {kAP}, {kH, kA}},
      {"three players: short", 3, 12, 21, {kBB, kMP, kAP}, {kS, kA}},
      {"one player dealt: all hands only", 1, 16, 22, {kBT, kLP, kAP}, {kA}},
      {"no player count", std::nullopt, 14, 22, {kCO, kLP, kAP}, {kA}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HandRow h = buttonHand();
    h.pcount = c.pcount;
    h.position.assign(3, c.position);
    h.positionrange.assign(3, c.range);
    // Win and fold street 0 end the hand preflop, so only AllStreets and Preflop can hold counts.
    h.winstreet = 0;
    h.fold.set(3, 0);
    h.flagp.set(3, "2");
    const StatisticsAccumulator acc = counted(h);
    for (int p = 0; p < statistics::kAccPositions; ++p)
      for (int cls = 0; cls < statistics::kAccClasses; ++cls) {
        // The hand count and the raise share one expectation, since both must spread over the same
        // cells.
        const bool reached =
            std::count(c.positions.begin(), c.positions.end(), p) &&
            std::count(c.classes.begin(), c.classes.end(), cls);
        for (int s : {kAll, kPre}) {
          EXPECT_EQ(acc.handCount(s, p, cls), reached ? 1 : 0) << s << " " << p << " " << cls;
          EXPECT_EQ(acc.at(Acc::bet2count, s, p, cls), reached ? 1 : 0) << p << " " << cls;
        }
      }
  }
}

TEST(StatisticsAccumulator, UncalledBetsAndSkippedHands) {
  struct Case {
    std::string name;
    std::optional<std::int64_t> uncalled, winstreet;
    std::array<int, 6> ub;  // UB by street, BT class A
  };
  // uncalled names the seat whose bet was not called, here seat 3. A win on street 1 is counted at
  // index 2 and in AllStreets; a showdown has no street of its own for it, so only AllStreets gets
  // 1.
  const std::vector<Case> cases = {
      {"won on the flop", 3, 1, {1, 0, 1, 0, 0, 0}},
      {"won preflop", 3, 0, {1, 1, 0, 0, 0, 0}},
      {"showdown", 3, 99, {1, 0, 0, 0, 0, 0}},
      {"another seat's bet", 4, 1, {0, 0, 0, 0, 0, 0}},
      {"no uncalled bet", std::nullopt, 1, {0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HandRow h = buttonHand();
    h.uncalled = c.uncalled;
    h.winstreet = c.winstreet;
    const StatisticsAccumulator acc = counted(h);
    for (int s = 0; s < 6; ++s) EXPECT_EQ(acc.at(Acc::ubcount, s, kBT, kA), c.ub[s]) << s;
  }

  // A seat that sat out, or had no chips, counts nothing at all.
  HandRow sat = buttonHand();
  sat.sittingout.set(3, 1);
  HandRow broke = buttonHand();
  broke.stack.set(3, 0);
  // A missing stack has to act like a stack of 0, not like an unknown one that still counts.
  HandRow noStack = buttonHand();
  noStack.stack.clear(3);
  for (HandRow* h : {&sat, &broke, &noStack}) {
    // The raise and the uncalled bet would both count for a seat in play, so the zeros below show
    // that the hand was skipped and not merely empty.
    h->flagp.set(3, "2");
    h->uncalled = 3;
    const StatisticsAccumulator acc = counted(*h);
    EXPECT_EQ(acc.handCount(kAll, kAP, kA), 0);
    EXPECT_EQ(acc.at(Acc::bet2count, kAll, kAP, kA), 0);
    EXPECT_EQ(acc.at(Acc::ubcount, kAll, kAP, kA), 0);
    EXPECT_EQ(acc.sdcount(kAP, kA), 0);
  }
}

TEST(StatisticsAccumulator, RangesAreCheckedAndStopAtTheLastHand) {
  // Hands 1, 2, 3, 5, 6 (hand 4 missing) and one numbered past the limit;
  // seat 3 holds chips in each.
  std::vector<HandRow> hands;
  // Out of order on purpose: the index has to find hands by number, not by their place in the
  // vector. Hand 20000 must not become the last one.
  for (std::int64_t id : {6, 1, 3, 2, 5, 20000}) {
    HandRow h = buttonHand();
    h.handid = id;
    hands.push_back(h);
  }
  const HandIndex index(hands);
  EXPECT_EQ(index.last(), 6);
  struct Case {
    std::string name;
    std::int64_t first, last, seat;
    bool accepted;
    int handsCounted;
  };
  // A range with no hands in it is still accepted and counts 0; only a first hand below 1 or a
  // seat outside the table is refused. From 5 to 8, hands 5 and 6 count; from 3 to 5, hands 3 and
  // 5, as 4 is missing.
  const std::vector<Case> cases = {
      {"whole session", 1, 6, 3, true, 5},
      {"past the last hand", 5, 8, 3, true, 2},
      {"over the gap", 3, 5, 3, true, 2},
      {"starts past the hands", 7, 9, 3, true, 0},
      {"ends before it starts", 5, 2, 3, true, 0},
      {"first hand 0", 0, 6, 3, false, 0},
      {"seat 10", 1, 6, 10, false, 0},
      {"negative seat", 1, 6, -1, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StatisticsAccumulator acc;
    EXPECT_EQ(acc.countRange(index, c.first, c.last, c.seat), c.accepted);
    EXPECT_EQ(acc.handCount(kAll, kAP, kA), c.handsCounted);
  }

  // A player's ranges add up; the bad one is reported as skipped.
  PlayerRow player;
  // Hands 1 to 2 and 5 to 6 give two hands each, 4 together; the third range starts at hand 0 and
  // is refused.
  player.ranges = {{0, 1, 2, 3, 0, "", {}}, {1, 5, 6, 3, 0, "", {}}, {2, 0, 3, 3, 0, "", {}}};
  StatisticsAccumulator acc;
  // The result is the number of ranges skipped, not of hands counted, and a refused range does not
  // undo the others.
  EXPECT_EQ(acc.countPlayer(index, player), 1);
  EXPECT_EQ(acc.handCount(kAll, kAP, kA), 4);
  // Clearing must bring the sums back to 0, so that one accumulator can be used for another count.
  acc.clearStatisticsData();
  EXPECT_EQ(acc.handCount(kAll, kAP, kA), 0);
}

}  // namespace
}  // namespace tarnwick
