// A session as the replayer loads it: the header's codes, the money texts,
// the place of every seat on the table, and the hero's seat.

#include <gtest/gtest.h>

#include "replayer/ReplayerSession.h"
#include "replayer/ReplayerState.h"
#include "replayer/ReplayerTexts.h"
#include "replayer/support/SessionBuilder.h"

namespace tarnwick::replayer {
namespace {

using testing::HandPlan;
using testing::SessionBuilder;

// Several texts share a code, so a code does not lead back to its text: "HU" and "MTT" both give
// 2. An empty variant counts as "nl", and the site text "XX" gives 0.
TEST(ReplayerSession, HeaderCodes) {
  EXPECT_EQ(getSessionType("Cash"), 1);
  EXPECT_EQ(getSessionType("SNG"), 3);
  EXPECT_EQ(getSessionType("SO"), 4);
  EXPECT_EQ(getSessionType("HU"), 2);
  EXPECT_EQ(getSessionType("MTT"), 2);
  EXPECT_EQ(gameVariantOf("mh"), 4);
  EXPECT_EQ(gameVariantOf("lh"), 1);
  EXPECT_EQ(gameVariantOf("ph"), 3);
  EXPECT_EQ(gameVariantOf("nl"), 2);
  EXPECT_EQ(gameVariantOf(""), 2);
  EXPECT_EQ(siteCodeOf("FT"), 1);
  EXPECT_EQ(siteCodeOf("PS"), 2);
  EXPECT_EQ(siteCodeOf("FF"), 3);
  EXPECT_EQ(siteCodeOf("LP"), 90);
  EXPECT_EQ(siteCodeOf("XX"), 0);
}

TEST(ReplayerSession, EuroSessionsWriteEuros) {
  SessionBuilder euro(2);
  euro.realMoney(true, true).hand(testing::basicHand(2));
  auto s = ReplayerSession::make(euro.build());
  ASSERT_TRUE(s);
  EXPECT_EQ(s->currencyCode, 2);
  // The literal is in two parts because a hex escape takes in every hex digit that follows:
  // written as one, the digits of "12" would become part of the last escape.
  EXPECT_EQ(amountText(s->money, 1250), "\xE2\x82\xAC" "12.50");

  SessionBuilder dollar(2);
  dollar.realMoney(true).hand(testing::basicHand(2));
  s = ReplayerSession::make(dollar.build());
  EXPECT_EQ(s->currencyCode, 1);
  EXPECT_EQ(amountText(s->money, 1250), "$12.50");
}

// Amounts are in hundredths when the first flag of the format is set, else they are written as
// they stand (1250 stays "1250"). The second flag adds the currency sign, the third the cents.
// Cents of zero are dropped (1200 gives 12), and without the third flag they are cut, not rounded:
// 199 gives "$1". The minus stands after the sign and must survive a whole part of 0, as in
// "$-0.50".
TEST(ReplayerTexts, Amounts) {
  const MoneyFormat euroCents{true, true, true, 2};
  const MoneyFormat poundCents{true, true, true, 3};
  const MoneyFormat dollarWhole{true, true, false, 1};
  const MoneyFormat dollarCents{true, true, true, 1};
  const MoneyFormat playCents{true, false, true, 1};
  const MoneyFormat tournament{false, false, false, 1};
  struct Case {
    MoneyFormat money;
    int64_t amount;
    const char* text;
  } cases[] = {
      {euroCents, 1250, "\xE2\x82\xAC" "12.50"},
      {euroCents, 1200, "\xE2\x82\xAC" "12"},
      {poundCents, 1250, "\xC2\xA3" "12.50"},
      {dollarWhole, 1250, "$12"},
      {dollarWhole, 199, "$1"},
      {playCents, 1250, "12.50"},
      {tournament, 1250, "1250"},
      {dollarCents, -50, "$-0.50"},
      {dollarCents, -150, "$-1.50"},
      {dollarCents, 5, "$0.05"},
      {dollarCents, 13107301, "$131073.01"},
  };
  for (const Case& c : cases) EXPECT_EQ(amountText(c.money, c.amount), c.text) << c.amount;
}

// The last digit picks the ending, except that 11, 12 and 13 take "th" in every hundred: 101 is
// "101st" but 111 is "111th".
TEST(ReplayerTexts, Ordinals) {
  const std::pair<int, const char*> cases[] = {
      {1, "1st"},   {2, "2nd"},   {3, "3rd"},   {4, "4th"},     {11, "11th"},   {12, "12th"},
      {13, "13th"}, {21, "21st"}, {22, "22nd"}, {23, "23rd"},   {101, "101st"}, {111, "111th"},
      {112, "112th"}};
  for (auto [n, text] : cases) EXPECT_EQ(ordinalText(n), text);
}

// The index is the seat, the value its place on the table, -1 for none. With ten seats the hero
// gets place 9 and the next seats count up from 0, wrapping round: for hero 3, seat 4 gets 0 and
// seat 0 gets 6. Five seats use the layout of six and three that of four, so those rows fill one
// entry past the last seat.
TEST(ReplayerSession, SeatsTakeTheirPlacesAroundTheHero) {
  struct Case {
    int seats, hero;
    std::array<int8_t, 10> slots;
  } cases[] = {
      {10, 0, {9, 0, 1, 2, 3, 4, 5, 6, 7, 8}},
      {10, 3, {6, 7, 8, 9, 0, 1, 2, 3, 4, 5}},
      {9, 4, {5, 6, 7, 8, 0, 1, 2, 3, 4, -1}},
      {7, 0, {0, 1, 2, 3, 4, 5, 6, -1, -1, -1}},
      {6, 3, {4, 5, 7, 9, 0, 2, -1, -1, -1, -1}},
      {5, 3, {4, 5, 7, 9, 0, 2, -1, -1, -1, -1}},
      {4, 2, {9, 0, 4, 5, -1, -1, -1, -1, -1, -1}},
      {3, 0, {9, 0, 4, 5, -1, -1, -1, -1, -1, -1}},
      {2, 0, {0, 4, -1, -1, -1, -1, -1, -1, -1, -1}},
      {2, 1, {4, 0, -1, -1, -1, -1, -1, -1, -1, -1}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(arrangePlayerSeats(c.hero, c.seats), c.slots) << c.seats << " seats, hero " << c.hero;
}

TEST(ReplayerSession, TheHeroSeatFollowsTheHeroFromHandToHand) {
  SessionBuilder b(6);
  HandPlan h = testing::basicHand(6);  // the hero at seat 5
  b.hand(h);
  HandPlan moved = h;
  // The builder gave Hero a single stretch at seat 5 with hand 1 and does not change it here, so
  // seat 3 comes only from this hand's own list of players.
  moved.players = {{0, "Ann"}, {1, "Bob"}, {3, "Hero"}};
  moved.stacks = {{0, 1000}, {1, 1000}, {3, 1000}};
  b.hand(moved);
  HandPlan away = moved;
  away.players = {{0, "Ann"}, {1, "Bob"}};
  away.stacks = {{0, 1000}, {1, 1000}};
  b.hand(away);
  auto s = ReplayerSession::make(b.build());
  ASSERT_TRUE(s);
  EXPECT_EQ(s->hands[0].heroSeat, 5);
  EXPECT_EQ(s->hands[1].heroSeat, 3);
  EXPECT_EQ(s->hands[2].heroSeat, 3);  // kept while the hero sits out of the hand
  // Position counts hands from 1 while the vector starts at 0, so this is hands[1], with the hero
  // at seat 3. The places match the row for six seats and hero 3 above.
  const ReplayerState st = replayPosition(*s, Position{2, 0, 0});
  EXPECT_EQ(st.seatSlots[3], 9);
  EXPECT_EQ(st.seatSlots[4], 0);
}

TEST(ReplayerSession, ATournamentRecordWithoutChipsInHandOneIsPassedOver) {
  // Record "p2" is the hero, seated at seat 4 in hand 1; hand 1 gives seat
  // 2 (the record's number) no chips, so the record does not place the hero.
  SessionBuilder b(6, "SNG");
  HandPlan h;
  h.players = {{0, "Ann"}, {1, "Bob"}, {4, "Hero"}};
  h.stacks = {{0, 1000}, {1, 1000}, {4, 1000}};
  h.streets = {{{1, 0, 1}, {2, 1, 2}}};
  SessionFile f = b.hand(h).file();
  // The case rests on Hero being record 2 while seat 2 is the one without chips; any other
  // numbering would test nothing, so the test stops here.
  ASSERT_EQ(f.players[2].pn, "Hero");
  auto s = ReplayerSession::make(std::make_shared<const SessionFile>(f));
  // Seat 0 is Ann's: 0 is what remains when no record places the hero.
  EXPECT_EQ(s->initialHeroSeat, 0);
  // The same hand in a cash game places the hero.
  f.header.st = "Cash";
  // The session gets its own copy of f, so changing the header type is the only difference between
  // the two runs.
  s = ReplayerSession::make(std::make_shared<const SessionFile>(f));
  EXPECT_EQ(s->initialHeroSeat, 4);
}

TEST(ReplayerTexts, HandInformation) {
  SessionBuilder b(3, "MTT");
  HandPlan h = testing::basicHand(3);
  h.sb = 50;
  h.bb = 100;
  h.ante = 10;
  h.gt = "lh";
  h.streets = {{{1, 0, 50}}};
  b.hand(h);
  auto s = ReplayerSession::make(b.build());
  const ReplayerState st = replayPosition(*s, Position{1, 0, 0});
  EXPECT_EQ(blindsText(*s, st), "Limits: 50 / 100 Ante: 10");
  EXPECT_EQ(playerCountText(st), "3 players");
  EXPECT_EQ(handTitle(*s, st), "Hand #1001");
  EXPECT_EQ(handCountText(1), "1 hand");
  EXPECT_EQ(handCountText(2), "2 hands");
  // The flag replaces the player's name with "Hero". Here the name is "Hero" already, so both
  // calls agree; the cash session played by Bob tells them apart.
  EXPECT_EQ(playingAsText(*s, false), "Playing as Hero");
  EXPECT_EQ(playingAsText(*s, true), "Playing as Hero");

  SessionBuilder cash(3);
  cash.realMoney(true).hero("Bob");
  h.gt = "";
  h.sb = 5;
  h.bb = 10;
  h.ante = 0;
  cash.hand(h);
  s = ReplayerSession::make(cash.build());
  EXPECT_EQ(blindsText(*s, replayPosition(*s, Position{1, 0, 0})), "Blinds: $0.05 / $0.10");
  EXPECT_EQ(playingAsText(*s, false), "Playing as Bob");
  EXPECT_EQ(playingAsText(*s, true), "Playing as Hero");
}

}  // namespace
}  // namespace tarnwick::replayer
