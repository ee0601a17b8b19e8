#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "../common/TestSupport.h"
#include "database/HandDerivations.h"
#include "database/PlayCodes.h"
#include "database/SessionReadHelpers.h"
#include "database/SessionWriter.h"
#include "database/StoreContexts.h"
#include "model/SupportDict.h"
#include "platform/log/Log.h"
#include "support/SessionFixture.h"

namespace tarnwick {
namespace {

using testing::FixtureAction;
using testing::FixtureHand;
using testing::FixtureSeat;
using testing::ScratchDir;
using testing::SessionFileBuilder;
using testing::sessionEntry;
using testing::writeSessionFile;

void quietLog(std::string_view, std::string_view) {}

using I = std::optional<std::int64_t>;
using S = std::optional<std::string>;

// A hand on the given seats (seat n holds player n), blinds 1 and 2.
FixtureHand handOn(std::vector<int> seats, int sb, int bb, int bt, std::int64_t stack = 1000) {
  FixtureHand h;
  for (int s : seats) h.seats[s] = FixtureSeat{s, stack};
  h.smallBlindSeat = sb;
  h.bigBlindSeat = bb;
  h.buttonSeat = bt;
  return h;
}

class HandDerivationsTest : public ::testing::Test {
 protected:
  HandDerivationsTest() : contexts_(dir_.path()), support_(dir_.str()), writer_(contexts_, support_) {
    setLogSink(quietLog);
    contexts_.initializeAllManagedObjectContexts();
  }
  ~HandDerivationsTest() override { setLogSink(nullptr); }

  // Stores the hands as one cash session of a 10-seat table and reads them back.
  std::vector<HandRow> storeHands(const std::vector<FixtureHand>& hands, int tableSeats = 10,
                                  const std::string& type = "Cash") {
    SessionFileBuilder b(tableSeats);
    for (int p = 0; p < 10; ++p) b.player({"Player" + std::to_string(p), -1, {}});
    for (const FixtureHand& h : hands) b.hand(h);
    const std::string id = "D" + std::to_string(++sessions_);
    const PlistValue entry = sessionEntry("2009/03/08 21:15", type);
    support_.setEntry(id, SessionEntry(entry));
    writeSessionFile(dir_.str(), id, entry.str("dt"), b.build());
    bool updated = false, added = false;
    EXPECT_TRUE(writer_.updateSessionsDatabase(id, &updated, &added));
    HandQuery q;
    return SessionReadHelpers(contexts_).getAllHandsForSession(id, ThreadCode::Hud, q);
  }
  HandRow storeHand(const FixtureHand& hand, int tableSeats = 10) {
    std::vector<HandRow> rows = storeHands({hand}, tableSeats);
    EXPECT_EQ(rows.size(), 1u);
    return rows.empty() ? HandRow{} : rows[0];
  }

  ScratchDir dir_;
  StoreContexts contexts_;
  SupportDict support_;
  SessionWriter writer_;
  int sessions_ = 0;
};

std::vector<std::string> records(const S& plays) {
  std::vector<std::string> out;
  if (!plays) return out;
  for (std::size_t i = 0; i + 3 <= plays->size(); i += 3) out.push_back(plays->substr(i, 3));
  return out;
}

TEST(PlayCodes, LettersOfPlayAndFlagCodes) {
  struct Case {
    int code;
    char play;
  };
  for (const Case& c : std::vector<Case>{{30, 'a'}, {55, 'z'}, {56, 'A'}, {66, 'K'}, {81, 'Z'},
                                         {82, '0'}, {89, '7'}, {29, '?'}, {90, '?'}})
    EXPECT_EQ(playCodeLetter(c.code), c.play) << c.code;
  for (const Case& c : std::vector<Case>{{0, '0'}, {9, '9'}, {10, 'A'}, {13, 'D'}, {32, 'W'},
                                         {35, 'Z'}, {36, 'a'}, {39, 'd'}, {40, '?'}, {-1, '?'}})
    EXPECT_EQ(flagCodeChar(c.code), c.play) << c.code;
  const PlayCodeTables& t = playCodeTables();
  EXPECT_EQ(t.seatnumstrings[7], "7");
  EXPECT_EQ(t.streetstrings[3], "r");
}

TEST(BetRatioText, RecordsStayFiveCharactersEach) {
  const float nan = std::nanf("");
  struct Case {
    std::array<int, 4> kinds;
    std::array<float, 4> ratios;
    std::string text;
  };
  const std::vector<Case> cases = {
      {{5, -1, -1, -1}, {0.5f, 0, 0, 0}, "c0.50x0.00x0.00x0.00"},
      {{8, 7, 5, 7}, {0.06f, 0.106f, 1.0f, 0.004f}, "r0.06b0.11c1.00b0.00"},
      {{7, -1, 8, -1}, {nan, 0, -0.0f, 0}, "b0.00x0.00r0.00x0.00"},  // 0/0 and -0
      {{8, 5, -1, -1}, {3.5f, -2.0f, 0, 0}, "r1.00c0.00x0.00x0.00"},
  };
  const std::regex form("^([brcx][01]\\.[0-9]{2}){4}$");
  for (const Case& c : cases) {
    const std::string text = betRatioText(c.kinds, c.ratios);
    EXPECT_EQ(text, c.text);
    EXPECT_TRUE(std::regex_match(text, form)) << text;
  }
}

TEST(WholeHandPlay, FirstMatchingRule) {
  struct Case {
    int pre, flop, turn, river, play;
  };
  for (const Case& c : std::vector<Case>{{19, 4, 4, 4, -1},
                                         {5, 18, -1, -1, 50},
                                         {5, 4, 4, 4, 52},
                                         {4, 5, 4, 5, 53},
                                         {8, 7, -1, -1, 54},
                                         {7, 8, 7, 8, 54},
                                         {47, 7, -1, -1, -1},
                                         {8, 7, 4, -1, -1},
                                         {5, 5, 5, -1, -1}})
    EXPECT_EQ(playForStreets(c.pre, c.flop, c.turn, c.river), c.play)
        << c.pre << " " << c.flop << " " << c.turn << " " << c.river;
}

TEST_F(HandDerivationsTest, PositionsByTableSize) {
  struct Seat {
    int seat;
    int position, range;
    I other;
  };
  struct Case {
    std::string name;
    std::vector<int> seats;
    int sb, bb, bt, tableSeats;
    std::vector<Seat> expected;
  };
  const std::vector<Case> cases = {
      {"six-handed", {0, 1, 2, 3, 4, 5}, 2, 3, 1, 6,
       {{2, 11, 20, {}}, {3, 12, 20, {}}, {4, 13, 21, {}}, {5, 15, 21, {}}, {0, 14, 22, {}},
        {1, 16, 22, {}}}},
      {"heads-up starts at the big blind", {1, 4}, 1, 4, 1, 6, {{4, 12, 20, 40}, {1, 16, 22, 11}}},
      {"three-handed", {0, 1, 2}, 0, 1, 2, 6, {{0, 11, 20, 40}, {1, 12, 21, 14}, {2, 16, 22, 13}}},
      {"no small blind: after the button", {0, 1, 2, 3, 4, 5}, -1, 3, 1, 6,
       {{2, 11, 20, {}}, {3, 12, 20, {}}, {4, 13, 21, {}}, {5, 15, 21, {}}, {0, 14, 22, {}},
        {1, 16, 22, {}}}},
      {"walk wraps at the table's last seat", {0, 2, 4, 7, 8}, 7, 8, 4, 9,
       {{7, 11, 20, {}}, {8, 12, 20, {}}, {0, 13, 21, {}}, {2, 14, 22, {}}, {4, 16, 22, {}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FixtureHand h = handOn(c.seats, c.sb, c.bb, c.bt);
    h.streets = {{{2, c.bb, 2}, {13, -1, 2}}};
    const HandRow row = storeHand(h, c.tableSeats);
    for (const Seat& s : c.expected) {
      EXPECT_EQ(row.position.opt(s.seat), I(s.position)) << "seat " << s.seat;
      EXPECT_EQ(row.positionrange.opt(s.seat), I(s.range)) << "seat " << s.seat;
      EXPECT_EQ(row.positionother.opt(s.seat), s.other) << "seat " << s.seat;
    }
    EXPECT_EQ(__builtin_popcount(row.position.mask()), static_cast<int>(c.expected.size()));
  }
}

// Seat 2 raises preflop and bets first on the flop and the turn; seat 5 folds
// to the flop bet, seat 7 calls it and folds to the turn bet.
FixtureHand continuationBetHand() {
  FixtureHand h = handOn({2, 5, 7}, 2, 5, 7, 100);
  h.streets = {
      {{1, 2, 1}, {2, 5, 2}, {5, 7, 2}, {8, 2, 6}, {5, 5, 4}, {5, 7, 4}},
      {{7, 2, 10}, {3, 5}, {5, 7, 10}},
      {{7, 2, 20}, {3, 7}, {14, 2, 20}, {10, 2, 38}, {13, -1, 38}},
  };
  return h;
}

TEST_F(HandDerivationsTest, ContinuationBetHand) {
  const HandRow row = storeHand(continuationBetHand());
  // Flag strings.
  EXPECT_EQ(row.flagp.opt(2), S("2"));
  EXPECT_EQ(row.flagp.opt(5), S("7FP"));
  EXPECT_EQ(row.flagp.opt(7), S("77FP"));
  EXPECT_EQ(row.flagf.opt(2), S("06"));
  EXPECT_EQ(row.flagf.opt(5), S("DEIL"));
  EXPECT_EQ(row.flagf.opt(7), S("7EM"));
  EXPECT_EQ(row.flagt.opt(2), S("06C"));
  EXPECT_EQ(row.flagt.opt(7), S("DEIL"));
  EXPECT_FALSE(row.flagt.has(5));  // nothing counted: no string
  EXPECT_FALSE(row.flagr.has(2));
  // Counts.
  EXPECT_EQ(row.raisesp.opt(2), I(1));
  EXPECT_EQ(row.betsf.opt(2), I(1));
  EXPECT_EQ(row.betst.opt(2), I(1));
  EXPECT_EQ(row.betsa.opt(2), I(2));
  EXPECT_FALSE(row.betsp.has(2));
  EXPECT_EQ(row.callsp.opt(7), I(2));
  EXPECT_EQ(row.callsf.opt(7), I(1));
  EXPECT_EQ(row.callsa.opt(7), I(3));
  EXPECT_FALSE(row.raisesa.has(7));
  // Bet ratios: seat 7's limp leaves its stack and put-in as they were.
  EXPECT_EQ(row.betratio.opt(2), S("r0.06b0.11b0.24x0.00"));
  EXPECT_EQ(row.betratio.opt(5), S("c0.06x0.00x0.00x0.00"));
  EXPECT_EQ(row.betratio.opt(7), S("c0.06c0.10x0.00x0.00"));
  // Pots.
  EXPECT_EQ(row.winstreet, I(2));
  EXPECT_EQ(row.totalpot, I(38));
  EXPECT_EQ(row.uncalled, I(2));
  EXPECT_EQ(row.winpot.opt(2), I(38));
  EXPECT_FALSE(row.allins.has_value());
  // Plays: seat 7 limped and called the raise; seat 2 bet every street it saw
  // and, from the small blind, took the lead preflop (a possible steal).
  EXPECT_EQ(row.plays, S("7pf2xy2pA"));
}

TEST_F(HandDerivationsTest, AllInRaiseIsMarkedBesideItsLevel) {
  // Seat 3 raises, seat 7 re-raises all-in (a 3-bet), seat 3 calls all-in.
  FixtureHand h = handOn({3, 7}, 3, 7, 3);
  h.streets = {{{1, 3, 1}, {2, 7, 2}, {8, 3, 6}, {20, 7, 1000}, {19, 3, 994}}};
  const HandRow row = storeHand(h);
  EXPECT_EQ(row.flagp.opt(7), S("34FQ"));
  EXPECT_EQ(row.flagp.opt(3), S("28GS"));
}

TEST_F(HandDerivationsTest, MoreThanTwentyCodesKeepTheLowestTwenty) {
  FixtureHand h = handOn({0, 1}, 0, 1, 0);
  h.streets = {{{1, 0, 1}, {2, 1, 2}, {5, 0, 1}, {4, 1}}, {}};
  // Eleven bets and calls: 22 counted codes for seat 0 ("0" x11, "E"/"M"...).
  for (int i = 0; i < 11; ++i) {
    h.streets[1].push_back({7, 0, 2});
    h.streets[1].push_back({5, 1, 2});
  }
  const HandRow row = storeHand(h);
  EXPECT_EQ(row.flagf.opt(0), S(std::string(11, '0')));
  // Seat 1: 11 calls ("7") and 11 times facing a bet ("E"), then "M" cut off.
  EXPECT_EQ(row.flagf.opt(1), S(std::string(11, '7') + std::string(9, 'E')));
}

TEST_F(HandDerivationsTest, WinStreetPotsAndAllins) {
  struct Case {
    std::string name;
    std::vector<std::vector<FixtureAction>> streets;
    I winstreet;
    S allins;
    I uncalled;
    bool cardsKnown = false;  // both seats' hole cards in the history
  };
  const std::vector<FixtureAction> pre = {{1, 3, 1}, {2, 7, 2}, {5, 3, 1}, {4, 7}};
  const std::vector<FixtureAction> checks = {{4, 3}, {4, 7}};
  // Seat 3 goes all-in, seat 7 raises over it without going all-in and takes
  // back what seat 3 could not match (code 22: others still in); nobody acts
  // again and the board is dealt out.
  const std::vector<FixtureAction> overAllin = {
      {1, 3, 1}, {2, 7, 2}, {20, 3, 320}, {8, 7, 590}, {22, 7, 270}};
  const std::vector<Case> cases = {
      {"fold to a river bet", {pre, checks, checks, {{7, 3, 4}, {3, 7}, {14, 3, 4}, {13, -1, 4}}},
       3, {}, 3},
      {"fold to a river bet, both hands known",
       {pre, checks, checks, {{7, 3, 4}, {3, 7}, {14, 3, 4}, {13, -1, 4}}}, 3, {}, 3, true},
      {"river checked down", {pre, checks, checks, {{4, 3}, {4, 7}, {13, -1, 4}}}, 99, {}, {}},
      {"flop all-in called", {pre, {{18, 3, 998}, {19, 7, 998}}, {}, {{13, -1, 2000}}}, 99, "37", {}},
      {"all-in raised over, showdown line",
       {overAllin, {}, {}, {{82, -1}, {10, 3, 640}, {13, -1, 640}}}, 99, "3", 7},
      {"all-in raised over, both hands shown",
       {overAllin, {}, {}, {{10, 3, 640}, {13, -1, 640}}}, 99, "3", 7, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FixtureHand h = handOn({3, 7}, 3, 7, 3);
    h.streets = c.streets;
    if (c.cardsKnown) {
      h.seats[3].card0 = "Tc", h.seats[3].card1 = "Td";
      h.seats[7].card0 = "Kd", h.seats[7].card1 = "Ks";
    }
    const HandRow row = storeHand(h);
    EXPECT_EQ(row.winstreet, c.winstreet);
    EXPECT_EQ(row.allins, c.allins);
    EXPECT_EQ(row.uncalled, c.uncalled);
  }

  FixtureHand split = handOn({3, 7}, 3, 7, 3);
  split.streets = {pre, checks, checks,
                   {{4, 3}, {4, 7}, {15, 3, 1}, {15, 3, 2}, {15, 7, 2}, {10, 3, 5}, {10, 3, 6},
                    {12, 7, 3}, {12, 7, 4}, {11, 3, 9}, {25, -1, 1}, {13, -1, 4}}};
  const HandRow row = storeHand(split);
  EXPECT_EQ(row.tiepot.opt(3), I(2));  // the last one only
  EXPECT_EQ(row.tiepotcount, I(3));
  EXPECT_EQ(row.winpot.opt(3), I(11));
  EXPECT_EQ(row.sidepot.opt(7), I(7));
  EXPECT_EQ(row.sidepotcount, I(2));
  EXPECT_EQ(row.mainpot, I(9));
  EXPECT_EQ(row.mainpotwinnerseat, I(3));
  EXPECT_EQ(row.mainpotwinnername, S(""));
  EXPECT_EQ(row.totalrake, I(1));
}

TEST_F(HandDerivationsTest, BetRatiosAndCountsOfCallsLimpsAndBlinds) {
  // Seat 1 small blind, 2 big blind, 3 limps, 4 raises to 500, 5 (stack
  // 1000) calls it, the blinds and the limper fold.
  FixtureHand h = handOn({1, 2, 3, 4, 5}, 1, 2, 5);
  h.streets = {{{1, 1, 1}, {2, 2, 2}, {5, 3, 2}, {8, 4, 500}, {5, 5, 500}, {3, 1}, {3, 2}, {3, 3}},
               {{4, 4}, {4, 5}},
               {{7, 4, 100}, {3, 5}}};
  const HandRow row = storeHand(h);
  EXPECT_EQ(row.betratio.opt(5), S("c0.50x0.00x0.00x0.00"));
  EXPECT_EQ(row.callsp.opt(5), I(1));
  EXPECT_EQ(row.callsa.opt(5), I(1));
  EXPECT_FALSE(row.betsa.has(5));
  EXPECT_FALSE(row.raisesa.has(5));
  EXPECT_FALSE(row.betratio.has(1));  // posted and folded
  EXPECT_FALSE(row.betratio.has(2));
  EXPECT_FALSE(row.betratio.has(3));  // limped, no more money preflop
  EXPECT_EQ(row.callsp.opt(3), I(1));  // a limp is still a call
  EXPECT_EQ(row.betratio.opt(4), S("r0.50x0.00b0.20x0.00"));
}

TEST_F(HandDerivationsTest, PlaysOfTheWalk) {
  struct Case {
    std::string name;
    std::vector<std::vector<FixtureAction>> streets;
    std::vector<std::string> present, absent;
  };
  // Blinds 1/2: seat 1 small blind, seat 3 big blind, seat 5 raiser.
  const std::vector<FixtureAction> blinds = {{1, 1, 1}, {2, 3, 2}};
  auto with = [&](std::vector<FixtureAction> more) {
    std::vector<FixtureAction> s = blinds;
    s.insert(s.end(), more.begin(), more.end());
    return s;
  };
  const std::vector<Case> cases = {
      {"call of 4 then fold to a re-raise",
       {with({{8, 5, 6}, {3, 1}, {5, 3, 4}, {8, 5, 20}, {3, 3}})}, {"3pi"}, {"3pe"}},
      {"call of the big blind then fold",
       {with({{8, 5, 4}, {3, 1}, {5, 3, 2}, {8, 5, 20}, {3, 3}})}, {"3pe"}, {"3pi"}},
      {"check-call on the flop, then a raise takes nothing more",
       {with({{5, 5, 2}, {3, 1}, {4, 3}}), {{4, 3}, {7, 5, 4}, {5, 3, 4}, {8, 5, 20}, {8, 3, 40}}},
       {"3fb"}, {"3fc", "3fk"}},
      {"limp-raise", {with({{5, 5, 2}, {5, 1, 1}, {8, 3, 8}, {8, 5, 20}})}, {"5pg"}, {}},
      {"small blind completes then raises",
       {with({{5, 5, 2}, {5, 1, 1}, {8, 3, 8}, {8, 1, 20}})}, {"1pk"}, {"1pg"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FixtureHand h = handOn({1, 3, 5}, 1, 3, 5);
    h.streets = c.streets;
    const HandRow row = storeHand(h);
    const std::vector<std::string> got = records(row.plays);
    for (const std::string& r : c.present)
      EXPECT_NE(std::find(got.begin(), got.end(), r), got.end()) << r << " in " << *row.plays;
    for (const std::string& r : c.absent)
      EXPECT_EQ(std::find(got.begin(), got.end(), r), got.end()) << r << " in " << *row.plays;
  }
}

TEST_F(HandDerivationsTest, PlaysJudgedByTheCards) {
  struct Case {
    std::string name;
    std::map<int, std::string> cards;  // seat -> hole cards
    std::map<std::string, std::string> header;
    std::vector<std::vector<FixtureAction>> streets;
    S plays;
  };
  const std::vector<Case> cases = {
      {"button steal with two different ranks",
       {{5, "7C2D"}},
       {},
       {{{1, 1, 1}, {2, 3, 2}, {8, 5, 6}, {3, 1}, {3, 3}}},
       "5pA5pB5pK"},
      {"big blind checks pocket aces",
       {{3, "AHAD"}},
       {{"mh0", "hhh1hh"}},
       {{{1, 1, 1}, {2, 3, 2}, {5, 5, 2}, {3, 1}, {4, 3}}},
       "3pz"},
      {"pocket pair bets the river for value",
       {{3, "9H9D"}},
       {{"bc", "2C5DKHJS7C"}, {"mh3", "hhh1hh"}},
       {{{1, 1, 1}, {2, 3, 2}, {3, 5}, {5, 1, 1}, {4, 3}},
        {{4, 1}, {4, 3}},
        {{4, 1}, {4, 3}},
        {{4, 1}, {7, 3, 2}, {51, 3}, {3, 1}}},
       "3rv1ra"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FixtureHand h = handOn({1, 3, 5}, 1, 3, 5);
    for (const auto& [seat, cards] : c.cards) {
      h.seats[seat].card0 = cards.substr(0, 2);
      h.seats[seat].card1 = cards.substr(2, 2);
    }
    for (const auto& [k, v] : c.header) h.extraHeader[k] = v;
    h.streets = c.streets;
    EXPECT_EQ(storeHand(h).plays, c.plays);
  }
}

TEST_F(HandDerivationsTest, SeatlessOpeningActionLeavesSeatZerosPlay) {
  // A hand opening with code 98 without a seat: seat 0's preflop play is its
  // own call, so its later fold makes a call-fold record.
  FixtureHand h = handOn({0, 1, 2}, 1, 2, 0);
  h.streets = {{{98}, {1, 1, 1}, {2, 2, 2}, {5, 0, 4}, {3, 1}, {8, 2, 12}, {3, 0}}};
  const HandRow row = storeHand(h);
  EXPECT_EQ(row.plays, S("0pi"));
}

TEST_F(HandDerivationsTest, GameTypeIsTakenPerHand) {
  // A limit hand after a no-limit one in the same session: the call of "sa"
  // is a limp only in the limit hand.
  auto hand = [](bool limit) {
    FixtureHand h = handOn({1, 3, 5}, 1, 3, 5);
    h.smallBlind = 2;
    h.bigBlind = 4;
    if (limit) h.extraHeader["gt"] = "lh";
    h.streets = {{{1, 1, 1}, {5, 5, 2}, {5, 1, 1}, {8, 3, 4}, {8, 5, 6}}};
    return h;
  };
  const std::vector<HandRow> rows = storeHands({hand(false), hand(true), hand(false)});
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].plays, S("5pk3pA"));
  EXPECT_EQ(rows[1].plays, S("5pg3pA"));
  EXPECT_EQ(rows[2].plays, S("5pk3pA"));
}

TEST_F(HandDerivationsTest, PartialHandKeepsFlagsAndPotsOnly) {
  FixtureHand h = continuationBetHand();
  h.extraHeader["ph"] = "1";
  const HandRow row = storeHand(h);
  EXPECT_EQ(row.flagf.opt(5), S("DEIL"));
  EXPECT_EQ(row.winstreet, I(2));
  EXPECT_FALSE(row.plays.has_value());
  EXPECT_EQ(row.position.mask(), 0);
  EXPECT_EQ(row.betratio.mask(), 0);
  EXPECT_EQ(row.betsa.mask(), 0);
}

}  // namespace
}  // namespace tarnwick
