/*
 * Poker sessions are written through the parser thread's writer context and read back through the
 * read helpers, to pin down order, projection, absent values and awkward names. The fixture opens
 * the stores in a scratch directory, and a test has to call store() before its reads can find a
 * session. A read names a ThreadCode, which picks the context it goes through, and a few checks
 * bypass the helpers with raw SQL on the day's shard file. Two plain tests need no store: they
 * replay actions and look up positions on HandRow values built in memory.
 */
#include <gtest/gtest.h>

#include "common/TestSupport.h"
#include "database/Tarnwick_AppDelegate.h"
#include "database/support/StoreFixtures.h"

namespace tarnwick {
namespace {

using testing::kAllThreads;
using testing::makeSampleSession;
using testing::queryInt;
using testing::ScratchDir;
using testing::storeSample;

// The date decides the shard file: 2009/05/12 lands in 2009/5/s12.qvdb, with no leading zero in
// the month. shardPath() spells that path out by hand, so the two have to change together.
constexpr const char* kDate = "2009/05/12 14:23";

class ReadHelpersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app_ = std::make_unique<Tarnwick_AppDelegate>(dir_.path());
    // An empty result means that the contexts opened. A fatal failure in SetUp keeps GoogleTest
    // from running the test body, so no test goes on with stores that did not open.
    ASSERT_TRUE(app_->initializeAllManagedObjectContexts().empty());
  }
  // Stores the sample with its hands and players in the order given (not
  // sorted), as a writer may.
  void store(const testing::SampleSession& s) {
    ASSERT_TRUE(storeSample(app_->stores().parserThreadSessionsWriterMOC(), s));
  }
  SessionReadHelpers& reads() { return app_->readHelpers(); }
  std::string shardPath() { return (dir_.path() / "2009/5/s12.qvdb").string(); }

  // Declared before app_ because members are destroyed in reverse order: the delegate goes first,
  // while its directory object still exists.
  ScratchDir dir_;
  std::unique_ptr<Tarnwick_AppDelegate> app_;
};

TEST_F(ReadHelpersTest, HandsComeSortedByHandidAndPlayersByPxkey) {
  auto s = makeSampleSession("S", kDate, 12, 4);
  // Hands stored out of order; hand names whose text order differs from
  // the hand order ("9" < "10" only as numbers).
  std::vector<int> order = {3, 1, 12, 2, 10, 4, 5, 6, 7, 8, 9, 11};
  testing::SampleSession shuffled = s;
  // Slot 0 takes order[0] = 3, so it gets s.hands[2], the hand with handid 3, and the name "3".
  // Sorting by name would put "10" before "2", which the handid check below would catch.
  for (std::size_t i = 0; i < order.size(); ++i) {
    shuffled.hands[i] = s.hands[static_cast<std::size_t>(order[i] - 1)];
    shuffled.hands[i].handname = std::to_string(order[i]);
    // The action list moves with its hand, since hands and actions are parallel vectors matched by
    // index.
    shuffled.actions[i] = s.actions[static_cast<std::size_t>(order[i] - 1)];
  }
  // Players p0..p11 stored as p10, p2, p0, p1, ...; p1 with three ranges.
  shuffled.session.players.clear();
  for (int n : {10, 2, 0, 1, 11, 3, 4, 5, 6, 7, 8, 9}) {
    PlayerRow p;
    p.pxkey = "p" + std::to_string(n);
    p.name = "name" + std::to_string(n);
    p.site = "PS";
    // p2 alone gets a bust hand; -1 is what the other players carry, and both values are read back
    // below.
    p.busthand = n == 2 ? 7 : -1;
    // p1 gets hands 1 to 4, 5 to 8 and 9 to 12 as ranges 0, 1 and 2; the others get the first
    // range alone. The modulo keeps the seat within 0 to 9, so p11 sits in seat 1.
    for (int r = 0; r < (n == 1 ? 3 : 1); ++r)
      p.ranges.push_back({r, 1 + r * 4, 4 + r * 4, (n + r) % 10, 1000 * (r + 1), "T", {}});
    shuffled.session.players.push_back(p);
  }
  store(shuffled);

  // The same order is expected through each thread's context, so sorting may not depend on which
  // one reads.
  for (ThreadCode code : kAllThreads) {
    auto hands = reads().getAllHandsForSession("S", code);
    ASSERT_EQ(hands.size(), 12u) << static_cast<int>(code);
    for (std::size_t i = 0; i < hands.size(); ++i) EXPECT_EQ(hands[i].handid, (int)i + 1);

    auto sessions = reads().getSessionsObjectArrayForSession("S", code);
    ASSERT_EQ(sessions.size(), 1u);
    const SessionRow& session = sessions[0];
    EXPECT_EQ(reads().playerCountForSession(session), 12);
    // Numeric order of the key is meant here: p2 comes before p10, although "p10" is the smaller
    // text.
    for (int n = 0; n < 12; ++n) EXPECT_EQ(session.players[n].pxkey, "p" + std::to_string(n));
  }

  auto session = reads().getSessionsObjectArrayForSession("S", ThreadCode::StatisticsPane).at(0);
  EXPECT_EQ(session.hero, "player0");
  EXPECT_EQ(session.nolimitblinds, "0.25/0.50");
  // The sample has no-limit blinds, so the limit stakes and the buy-in must come back absent and
  // not as empty values.
  EXPECT_FALSE(session.limitlimits);
  EXPECT_FALSE(session.buyin);
  auto p2 = reads().getPlayersObjectWithPxKey("p2", session);
  ASSERT_TRUE(p2);
  EXPECT_EQ(p2->name, "name2");
  EXPECT_EQ(p2->busthand, 7);
  EXPECT_EQ(reads().getPlayersObjectWithPxKey("p3", session)->busthand, -1);
  // The stored keys end at p11, so p12 is the first one past the end and finds no player.
  EXPECT_FALSE(reads().getPlayersObjectWithPxKey("p12", session));
  EXPECT_FALSE(reads().getPlayersObjectWithPxKey("", session));

  auto p1 = *reads().getPlayersObjectWithPxKey("p1", session);
  // The callers' walk: 0, 1, 2, ... until nothing comes back.
  std::vector<std::int64_t> firsts;
  for (int r = 0;; ++r) {
    auto range = reads().getRange(r, p1);
    if (!range) break;
    firsts.push_back(range->firsthand);
  }
  // The walk asks for ranges 0, 1 and 2 and stops at 3, which p1 lacks. The first hands follow
  // from 1 + r * 4.
  EXPECT_EQ(firsts, (std::vector<std::int64_t>{1, 5, 9}));
}

TEST_F(ReadHelpersTest, OtherThreadCodesAndUnknownSessionsGiveNothing) {
  store(makeSampleSession("S", kDate, 2));
  // Values outside the enumeration (a cast from a bad number) select no
  // context.
  for (int value : {0, 6, -1, 99}) {
    const auto code = static_cast<ThreadCode>(value);
    EXPECT_TRUE(reads().getAllHandsForSession("S", code).empty()) << value;
    EXPECT_TRUE(reads().getSessionsObjectArrayForSession("S", code).empty()) << value;
  }
  // Valid codes with a session id that was not stored give empty lists and no error; "S" is in the
  // store, so the id is what makes the difference.
  for (ThreadCode code : kAllThreads) {
    EXPECT_TRUE(reads().getAllHandsForSession("T", code).empty());
    EXPECT_TRUE(reads().getSessionsObjectArrayForSession("T", code).empty());
  }
  // Graph has no statistics context of its own and yields null, while Hud must yield the very
  // object that the named accessor returns, hence the comparison of addresses.
  EXPECT_EQ(app_->stores().statisticsContextForThread(ThreadCode::Graph), nullptr);
  EXPECT_EQ(app_->stores().statisticsContextForThread(ThreadCode::Hud),
            &app_->stores().hudThreadStatisticsReaderMOC());
}

TEST_F(ReadHelpersTest, ProjectionLaterHandsAndActions) {
  store(makeSampleSession("S", kDate, 6));
  HandQuery q;
  q.fields = {HandField::stack, HandField::winpot};
  // The bound is exclusive: of hands 1 to 6, those after 4 are 5 and 6. handid comes back although
  // the field list does not name it.
  q.afterHandId = 4;
  q.withActions = true;
  auto hands = reads().getAllHandsForSession("S", ThreadCode::Hud, q);
  ASSERT_EQ(hands.size(), 2u);
  EXPECT_EQ(hands[0].handid, 5);
  // Sample stacks are 5000 plus the seat number, so seat 3 holds 5003.
  EXPECT_EQ(hands[0].stack[3], 5003);
  EXPECT_EQ(hands[0].winpot[0], 150);
  EXPECT_FALSE(hands[0].board);                // not asked for
  EXPECT_FALSE(hands[0].position.has(0));
  ASSERT_TRUE(hands[1].actionsLoaded);
  ASSERT_EQ(hands[1].actions.size(), 15u);
  // An ActionRow lists actionid, street, code, amount and seat. Action ids start again at 1 on a
  // new street, as the last row shows, so the order must go by street first and by id within it.
  EXPECT_EQ(hands[1].actions.front(), (ActionRow{1, 0, 1, 25, 1}));
  EXPECT_EQ(hands[1].actions.back(), (ActionRow{1, 1, 10, 150, 0}));
  // The same actions one hand at a time.
  auto one = reads().getActionsForHand(hands[1], ThreadCode::Analysis);
  EXPECT_EQ(one, hands[1].actions);
}

TEST_F(ReadHelpersTest, ColumnsKeepTheirNamesAndNullStaysApartFromZero) {
  auto s = makeSampleSession("S", kDate, 1, 4);
  HandRow& h = s.hands[0];
  h.position.set(3, 16);
  h.positionrange.set(3, 22);
  // In the three position columns the seat digit stands in the middle: positionrange for seat 3 is
  // stored as position3range, not positionrange3.
  h.positionother.set(3, 40);
  h.flagp.set(2, "06");
  h.flagf.set(2, "DEIL");
  h.flagt.set(2, "7EM");
  h.betsa.set(1, 2);
  h.callsa.set(1, 3);
  h.raisesa.set(1, 4);
  h.winpot.set(1, 0);   // a split pot entry: present with 0
  h.tiepot.set(1, 0);
  h.sidepot.set(5, 77);
  h.mainpot = 140;
  // Seat 0 is a real winner seat and must be stored as 0, apart from NULL.
  h.mainpotwinnerseat = 0;
  h.mainpotwinnername = "";
  h.madehandsflop = "0r000xxx00";
  h.uncalled = 3;
  h.plays = "3pi";
  store(s);

  // None of the stored values is negative, which leaves -1 free to mark a column that must be
  // NULL.
  struct Case {
    const char* column;
    std::int64_t value;  // -1: NULL expected
  } cases[] = {
      {"position3", 16},  {"position3range", 22}, {"position3other", 40}, {"betsa1", 2},
      {"callsa1", 3},     {"raisesa1", 4},        {"winpot1", 0},         {"tiepot1", 0},
      {"sidepot5", 77},   {"winpot2", -1},        {"tiepot0", -1},        {"mainpot", 140},
      {"mainpotwinnerseat", 0}, {"uncalled", 3},  {"change0", -1},        {"stack3", 5003},
      {"sittingout0", -1},
  };
  for (const auto& c : cases) {
    std::string col = c.column;
    // NULL is asked for separately because an integer result has no value of its own for it. The
    // shard holds a single hand, so the query needs no WHERE.
    std::int64_t isNull = queryInt(shardPath(), "SELECT " + col + " IS NULL FROM Hands");
    if (c.value < 0) {
      EXPECT_EQ(isNull, 1) << col;
    } else {
      EXPECT_EQ(isNull, 0) << col;
      EXPECT_EQ(queryInt(shardPath(), "SELECT " + col + " FROM Hands"), c.value) << col;
    }
  }
  EXPECT_EQ(queryInt(shardPath(), "SELECT flagf2 = 'DEIL' AND flagt2 = '7EM' AND flagp2 = '06' "
                                  "AND madehandsflop = '0r000xxx00' FROM Hands"),
            1);

  HandRow r = reads().getAllHandsForSession("S", ThreadCode::Graph).at(0);
  EXPECT_EQ(r.position[3], 16);
  EXPECT_EQ(r.positionrange[3], 22);
  EXPECT_EQ(r.positionother[3], 40);
  EXPECT_EQ(r.flagf[2], "DEIL");
  // has() is what tells the two apart: the index operator reads 0 for an absent seat as well as
  // for a stored 0.
  EXPECT_TRUE(r.winpot.has(1));
  EXPECT_EQ(r.winpot[1], 0);
  EXPECT_FALSE(r.winpot.has(2));
  EXPECT_TRUE(r.tiepot.has(1));
  EXPECT_FALSE(r.change.has(0));
  EXPECT_EQ(r.mainpotwinnername, "");
  EXPECT_FALSE(r.allins);
  EXPECT_EQ(r.plays, "3pi");
  EXPECT_EQ(r.betratio[0], "c0.50x0.00x0.00x0.00");
}

TEST_F(ReadHelpersTest, NamesWithQuotesPercentAndUnicodeGoThroughUnharmed) {
  const std::vector<std::string> ids = {
      "O'Brien's \"50%\" table_1 ' OR 1=1 --",
      "O_Brien_s _50X_ table%1 ' OR 1=1 --",  // what a LIKE or a bad escape would confuse
      "Jos\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC; DROP TABLE Sessions;",
  };
  // The whole set is stored before the first read, so a lookup that also matched a neighbour's id
  // would return more than one session below.
  for (const std::string& id : ids) {
    auto s = makeSampleSession(id, kDate, 2, 2, id + " player ");
    s.session.players[1].ranges[0].tablename = "\xE2\x99\xA0 '%_\" table";
    store(s);
  }
  for (const std::string& id : ids) {
    auto sessions = reads().getSessionsObjectArrayForSession(id, ThreadCode::Hud);
    ASSERT_EQ(sessions.size(), 1u) << id;
    EXPECT_EQ(sessions[0].sessionid, id);
    EXPECT_EQ(sessions[0].hero, id + " player 0");
    EXPECT_EQ(sessions[0].players[1].name, id + " player 1");
    EXPECT_EQ(sessions[0].players[1].ranges[0].tablename, "\xE2\x99\xA0 '%_\" table");
    EXPECT_EQ(reads().getAllHandsForSession(id, ThreadCode::StatisticsPane).size(), 2u);
  }
  // The ids share one date and therefore one shard. Three rows show that the DROP TABLE text was
  // kept as data and that no session replaced another.
  EXPECT_EQ(queryInt(shardPath(), "SELECT count(*) FROM Sessions"), 3);
}

// One replay: the stacks before the hand, its actions in order, and the stacks expected
// afterwards. Seats beyond the end of after are expected to be 0.
struct StackCase {
  const char* name;
  std::vector<std::int64_t> start;  // seats 0.. (the rest empty)
  std::vector<ActionRow> actions;   // {actionid, street, code, amount, seat}
  std::vector<std::int64_t> after;
};

TEST(StacksAfterHand, ReplaysEveryStreet) {
  // Calls and bets carry the chips added, raises the total for the street. In the second case seat
  // 0 posts 10 and raises to 60, which takes 50 more, and seat 1 posts 20 and calls 40, so both
  // end at 940. In the pots case seat 0 pays 100 and collects 150 for 1050, and seat 1 pays 100
  // and gets back 50 and 5 for 955.
  const StackCase cases[] = {
      {"no actions: the starting stacks, empty seats 0", {1000, 500}, {}, {1000, 500, 0}},
      {"big blind calls a raise to 60",
       {1000, 1000},
       {{1, 0, 1, 10, 0}, {2, 0, 2, 20, 1}, {3, 0, 8, 60, 0}, {4, 0, 5, 40, 1}},
       {940, 940}},
      {"a call of the whole stack is all in", {1000, 30}, {{1, 0, 7, 100, 0}, {2, 0, 19, 30, 1}},
       {900, 0}},
      {"a raise amount is the street total",
       {1000, 1000},
       {{1, 0, 2, 20, 0}, {2, 0, 7, 50, 1}, {3, 0, 8, 100, 0}},
       {900, 950}},
      {"a raise beyond the stack puts the stack in",
       {1000, 200},
       {{1, 0, 2, 20, 1}, {2, 0, 7, 300, 0}, {3, 0, 20, 500, 1}},
       {700, 0}},
      {"put-in starts again on each street",
       {1000, 1000},
       {{1, 0, 2, 20, 0}, {2, 0, 5, 20, 1}, {1, 1, 7, 50, 1}, {2, 1, 5, 50, 0}},
       {930, 930}},
      {"pots, returns and split entries add; 11 and 12 add nothing",
       {1000, 1000, 1000},
       {{1, 0, 7, 100, 0}, {2, 0, 5, 100, 1}, {3, 0, 18, 300, 2}, {4, 0, 14, 200, 2},
        {5, 0, 10, 150, 0}, {6, 0, 11, 150, 0}, {7, 0, 15, 50, 1}, {8, 0, 22, 5, 1},
        {9, 0, 12, 999, 1}},
       {1050, 955, 900}},
      {"99 ends the street; -1, seat -1 and seats past 9 are skipped",
       {1000, 1000},
       {{1, 0, 7, 100, 0}, {2, 0, -1, 500, 1}, {3, 0, 7, 100, -1}, {4, 0, 7, 100, 12},
        {5, 0, 99, 0, 0}, {6, 0, 7, 300, 1}, {1, 1, 7, 10, 1}},
       {900, 990}},
      {"antes and both blinds leave the stack", {100, 100}, {{1, 0, 90, 5, 0}, {2, 0, 26, 15, 1}},
       {95, 85}},
  };
  for (const auto& c : cases) {
    HandRow hand;
    for (std::size_t n = 0; n < c.start.size(); ++n) hand.stack.set((int)n, c.start[n]);
    Stacks got = stacksAfterActions(hand, c.actions);
    // The loop covers the whole table and not just the seats in play, so chips credited to an
    // empty seat show up too.
    for (int n = 0; n < kSeatCount; ++n) {
      std::int64_t want = n < (int)c.after.size() ? c.after[(std::size_t)n] : 0;
      EXPECT_EQ(got[(std::size_t)n], want) << c.name << ", seat " << n;
    }
  }
}

TEST_F(ReadHelpersTest, StacksAfterAStoredHandReadItsActions) {
  store(makeSampleSession("S", kDate, 1, 3));
  HandRow hand = reads().getAllHandsForSession("S", ThreadCode::Graph).at(0);
  // The hand was read without actions, so the helper has to fetch them itself; this check keeps
  // that path under test.
  ASSERT_FALSE(hand.actionsLoaded);
  // Seat 1 posts 25, seat 2 posts 50, seat 0 collects 150 on the flop.
  Stacks got = reads().getStacksAfterHand(hand);
  EXPECT_EQ(got[0], 5000 + 150);
  EXPECT_EQ(got[1], 5001 - 25);
  EXPECT_EQ(got[2], 5002 - 50);
  EXPECT_EQ(got[3], 0);
  // The second route hands over a row that already carries its actions and must reach the same
  // stacks.
  HandQuery q;
  q.withActions = true;
  EXPECT_EQ(
      reads().getStacksAfterHand(reads().getAllHandsForSession("S", ThreadCode::Hud, q).at(0)),
      got);
}

TEST(IsSeatInPosition, AnyOfTheThreeValuesAndSeatNineForOthers) {
  HandRow hand;
  hand.position.set(3, 16);
  hand.positionrange.set(3, 22);
  hand.positionother.set(3, 14);
  hand.position.set(9, 12);
  hand.positionrange.set(9, 20);
  hand.positionother.set(9, 40);
  // Seats outside 0 to 9 are looked up as seat 9: 12 with code 20 matches positionrange[9], and -1
  // with 12 matches position[9]. Code 16 belongs to seat 3, so seat 12 does not match it.
  struct Case {
    int seat;
    std::int64_t code;
    bool yes;
  } cases[] = {
      {3, 16, true},  {3, 22, true},  {3, 14, true},   {3, 11, false}, {3, 20, false},
      {9, 12, true},  {12, 20, true}, {12, 40, true},  {-1, 12, true}, {12, 16, false},
      {4, 21, false}, {4, 0, true},  // absent values read 0
  };
  for (const auto& c : cases)
    EXPECT_EQ(isSeatInPosition(c.seat, c.code, hand), c.yes) << c.seat << " " << c.code;
}

}  // namespace
}  // namespace tarnwick
