// The replayer table's logic on small hands, without a screen: what the
// layers show after each move (names and stacks, seat pictures, action
// texts and their colours, percentages, pot texts, made hands and lit
// cards), how chips and cards move and when (on a fake clock), and the
// status line, banner and highlights with their timers.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "replayer/PlaybackTable.h"
#include "replayer/ReplayerTexts.h"
#include "replayer/support/SessionBuilder.h"
#include "replayer/support/TableRig.h"
#include "settings/Theme.h"

namespace tarnwick::replayer {
namespace {

using testing::HandPlan;
using testing::Rec;
using testing::SessionBuilder;
using testing::TableRig;
using Deal = PlaybackTable::Deal;
namespace L = layer;

// Three seats, a sit-and-go: Ann (small blind) and Bob (big blind) and
// Hero on the button with 400. Bob folds on the flop, Hero goes all-in on
// the turn and wins at the river with aces.
std::shared_ptr<const SessionFile> threeStreets() {
  SessionBuilder b(3, "SNG");
  HandPlan h = testing::basicHand(3);
  h.stacks[2] = 400;
  h.board = "AS7H2DKC9C";
  h.cards = {{0, {"QS", "QH"}}, {1, {"JD", "TD"}}, {2, {"AH", "AD"}}};
  h.folds = {{1, 1}};
  h.streets = {
      {{1, 0, 50}, {2, 1, 100}, {0}, {5, 2, 100}, {5, 0, 50}, {4, 1}},
      {{0}, {4, 0}, {7, 1, 100}, {5, 2, 100}, {8, 0, 300}, {3, 1}, {5, 2, 100}},
      {{0}, {4, 0}, {18, 2, 100}, {5, 0, 100}},
      {{0}, {82}, {10, 2, 1100}, {11, 2, 1100}, {13, -1, 1100}, {9}},
  };
  b.hand(h);
  b.hand(testing::basicHand(3));
  return b.build();
}

// A cash hand at `seats` seats, blinds 1/2 cents... with one hand.
std::shared_ptr<const SessionFile> cashHand(int seats, const HandPlan& h, bool cents = true) {
  SessionBuilder b(seats, "Cash");
  b.realMoney(cents);
  b.hand(h);
  return b.build();
}

std::string slotText(const TableRig& r, int family, int seat) {
  return r.text(family + r.slot(seat));
}

// -- names and stacks -----------------------------------------------------------

TEST(TableNames, NameAndStackAreCutToTheSeatStackFirst) {
  struct Case {
    const char* name;
    bool cash, cents;
    int hide, theme;
    int64_t stack;
    std::string wantName, currency, stackText;  // wantName "": cut, checked by width
  };
  const std::string longName(200, 'W');
  const Case cases[] = {
      {"Bob", false, false, 0, 0, 1500, "Bob  ", "", "1500"},
      {"Bob", false, false, 0, 0, 0, "Bob", "", ""},
      {"Bob", true, true, 0, 0, 1250, "Bob  ", " $", "12.50"},
      {"Bob", true, false, 0, 0, 1250, "Bob  ", " $", "12"},
      {"Bob", true, true, 1, 0, 1250, "Hero  ", " $", "12.50"},
      {"Bob", true, true, 2, 0, 1250, "Hero  ", " $", "12.50"},
      {"<b>Bob</b>", false, false, 0, 0, 10, "<b>Bob</b>  ", "", "10"},
      {"Tab\tand\nline", false, false, 0, 0, 10, "Tab and line  ", "", "10"},
      {longName.c_str(), false, false, 0, 0, 1500, "", "", "1500"},
      {longName.c_str(), false, false, 0, 1, 1500, "", "", "1500"},
      {longName.c_str(), true, true, 0, 0, 99999999999999, "", " $", "999999999999.99"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + ", stack " + std::to_string(c.stack));
    SessionBuilder b(2, c.cash ? "Cash" : "SNG");
    if (c.cash) b.realMoney(c.cents);
    HandPlan h = testing::basicHand(2);
    h.players[1] = c.name;
    h.stacks[1] = c.stack;
    h.smallBlindSeat = -1;
    h.streets = {{}};
    b.hand(h).hero(c.name);
    TableRig rig(TableSettings{c.theme, false, false, false, c.hide});
    rig.load(b.build());
    const NameAndStack t = rig.table.generateTruncatedPlayerNameAndStack(1, rig.state);
    EXPECT_EQ(t.currency, c.currency);
    EXPECT_EQ(t.stack, c.stackText);
    if (!c.wantName.empty()) {
      EXPECT_EQ(t.name, c.wantName);
    } else {
      const double limit = c.theme == 1 ? 118 : 112;
      const double width = testing::fixedWidth(t.name + t.currency + t.stack, 11, true);
      EXPECT_LE(width, limit);
      // A cut name ends with an ellipsis before its two spaces; one more
      // letter would not have fitted (unless the name is gone).
      if (!t.name.empty()) {
        EXPECT_GT(width + 6.5, limit);
        EXPECT_EQ(t.name.substr(t.name.size() - 5), "\u2026  ") << t.name;
      }
      EXPECT_EQ(t.fullName, c.name) << "the whole name goes with a cut one";
    }
    // The seat's name layer holds the three parts in their colours.
    // A seat with chips: its name layer holds the three parts in their
    // colours.
    if (!t.stack.empty()) {
      const Layer& name = rig.layer(L::kName + rig.slot(1));
      EXPECT_EQ(name.plainText(), t.name + t.currency + t.stack);
      EXPECT_EQ(name.text.front().colour, TableColours::white);
      EXPECT_EQ(name.text.back().colour, TableColours::lightGreenStack);
    }
  }
  // A name cut at every stack width shows that it is cut, keeps the
  // longest beginning that fits beside the stack, and gives its whole self
  // to the seat's tooltip; one that fits has no tooltip.
  for (int64_t stack : {1, 90, 900, 9000, 90000, 900000, 9000000, 900000000}) {
    SCOPED_TRACE("stack " + std::to_string(stack));
    SessionBuilder b2(2, "SNG");
    HandPlan h = testing::basicHand(2);
    h.players[0] = "k1tt9nM1nDeLuxe_k1tt9nM1n";
    h.players[1] = "Bob";
    h.stacks[0] = h.stacks[1] = stack;
    h.smallBlindSeat = -1;
    h.streets = {{}};
    b2.hand(h).hero("Bob");
    TableRig rig(TableSettings{0, false, false, false, 0});
    rig.load(b2.build());
    const NameAndStack cut = rig.table.generateTruncatedPlayerNameAndStack(0, rig.state);
    ASSERT_GE(cut.name.size(), 5u);
    const std::string kept = cut.name.substr(0, cut.name.size() - 5);
    EXPECT_EQ(cut.name.substr(kept.size()), "\u2026  ");
    EXPECT_EQ(h.players[0].rfind(kept, 0), 0u) << kept;
    EXPECT_LE(testing::fixedWidth(cut.name + cut.stack, 11, true), 112);
    EXPECT_GT(testing::fixedWidth(h.players[0].substr(0, kept.size() + 1) + "\u2026  " + cut.stack, 11, true), 112);
    EXPECT_EQ(rig.layer(L::kName + rig.slot(0)).toolTip, h.players[0]);
    EXPECT_EQ(rig.layer(L::kName + rig.slot(1)).toolTip, "");
    EXPECT_EQ(rig.table.generateTruncatedPlayerNameAndStack(1, rig.state).name, "Bob  ");
  }

  // All names hidden: the other seats by their number, an empty seat as it
  // is.
  SessionBuilder b(4, "SNG");
  HandPlan h = testing::basicHand(4);
  h.players.erase(2);
  h.stacks.erase(2);
  h.streets = {{{1, 0, 10}, {2, 1, 20}, {0}}};
  b.hand(h).hero("Hero");
  TableRig rig(TableSettings{0, false, false, false, 2});
  rig.load(b.build());
  EXPECT_EQ(rig.table.generateTruncatedPlayerNameAndStack(0, rig.state).name, "Seat 1  ");
  EXPECT_EQ(rig.table.generateTruncatedPlayerNameAndStack(3, rig.state).name, "Hero  ");
  EXPECT_EQ(slotText(rig, L::kName, 2), "empty seat");
}

// -- the redisplay ---------------------------------------------------------------

class ThreeStreetsTable : public ::testing::Test {
 protected:
  void SetUp() override { rig.load(threeStreets()); }
  TableRig rig;
};

TEST_F(ThreeStreetsTable, SeatsShowTheirPlayAndTheFoldsTheirLoss) {
  // Preflop, step 0: blinds pushed out, Hero to act and highlighted.
  EXPECT_EQ(slotText(rig, L::kBet, 0), "small blind 50");
  EXPECT_EQ(rig.layer(L::kBackground + rig.slot(2)).contents, "seatnext1");
  EXPECT_EQ(rig.layer(L::kBackground + rig.slot(0)).contents, "seatnormal1");
  EXPECT_EQ(rig.layer(L::kChipImage + rig.slot(1)).contents, "chips100g");
  EXPECT_EQ(rig.layer(L::kChipImage + rig.slot(1)).position,
            rig.table.layout().places[static_cast<size_t>(rig.slot(1))].chipsBet);
  EXPECT_EQ(slotText(rig, L::kChipText, 1), "100");
  // Flop, Bob folds after betting: his text is orange, his seat folded,
  // his cards gone to the muck.
  rig.go(1, 1, 6, Deal::Street);
  const int bob = rig.slot(1);
  EXPECT_EQ(rig.text(L::kBet + bob), "folds (-200)");
  EXPECT_EQ(rig.layer(L::kBet + bob).foreground, TableColours::orange);
  EXPECT_EQ(rig.layer(L::kBackground + bob).contents, seatImageName(SeatLook::Folded, 0, rig.table.layout().places[static_cast<size_t>(bob)].row));
  EXPECT_EQ(rig.layer(L::kHoleCard1 + bob).position, kMuck1);
  EXPECT_EQ(rig.layer(L::kHoleCard1 + bob).contents, "nocards");
  // His name line drops to the folded seat's height.
  EXPECT_EQ(rig.layer(L::kName + bob).position.y,
            rig.table.layout().places[static_cast<size_t>(bob)].nameY(false));
  // No percentages for a folded seat.
  EXPECT_EQ(rig.text(L::kWinPercent + bob), " ");
  // Stepping back before the fold brings the cards back.
  rig.go(1, 1, 4, Deal::None, false, true);
  EXPECT_EQ(rig.layer(L::kHoleCard1 + bob).contents, "JD");
  EXPECT_EQ(rig.layer(L::kHoleCard1 + bob).position,
            rig.table.layout().places[static_cast<size_t>(bob)].hole[0]);
}

TEST_F(ThreeStreetsTable, TheEndOfTheHandPaysTheWinnerOnTime) {
  const ReplayerState& end = rig.goEnd();
  const int hero = rig.slot(2), ann = rig.slot(0);
  const SeatPlaces& place = rig.table.layout().places[static_cast<size_t>(hero)];
  EXPECT_EQ(rig.text(L::kBet + hero), "wins 1100");
  EXPECT_EQ(rig.layer(L::kBackground + hero).contents, "seatwin1");
  const SeatState& annSeat = end.seats[0];
  EXPECT_EQ(rig.text(L::kBet + ann),
            "(-" + std::to_string(annSeat.startingStack - annSeat.stack) + ")");
  EXPECT_EQ(rig.layer(L::kBackground + ann).contents, "seatlose1");
  EXPECT_TRUE(rig.table.handWinners()[static_cast<size_t>(hero)]);
  EXPECT_EQ(end.totalWon[static_cast<size_t>(hero)], 1100);
  const int image = L::kWinChipsImage + hero, text = L::kWinChipsText + hero;
  // The pot stacks spell the pot until the end of the hand starts.
  EXPECT_EQ(rig.layer(L::kPotChips).contents, "pot1kg");
  rig.clock.advance(0.3);
  EXPECT_EQ(rig.layer(image).opacity, 1);
  EXPECT_EQ(rig.layer(L::kPotChips).contents, "");
  rig.clock.advance(0.1);
  EXPECT_EQ(rig.layer(image).contents, "chips2kg");
  EXPECT_EQ(rig.text(text), "1100");
  EXPECT_EQ(rig.layer(image).z, 299);
  EXPECT_EQ(rig.layer(image).position, kPotTarget);
  rig.clock.advance(0.4);  // 0.8 s
  EXPECT_EQ(rig.layer(image).position, place.chipsBet);
  EXPECT_EQ(rig.layer(text).position, (place.chipsBet + TablePoint{0, 12}));
  rig.clock.advance(1.5);  // 2.3 s
  EXPECT_EQ(rig.layer(image).position, place.chipsNoBet);
  EXPECT_EQ(rig.layer(image).opacity, 0);
  rig.clock.advance(0.5);  // 2.8 s
  EXPECT_EQ(rig.layer(image).position, kPotTarget);
  EXPECT_EQ(rig.layer(image).z, -230);
  EXPECT_EQ(rig.text(text), "");
}

TEST_F(ThreeStreetsTable, ANewHandCutsTheEndOfTheLastShort) {
  rig.goEnd();
  const int hero = rig.slot(2);
  rig.clock.advance(1.0);
  ASSERT_EQ(rig.layer(L::kWinChipsImage + hero).opacity, 1);
  rig.go(2, 0, 0, Deal::Preflop, true);
  rig.clock.advance(2.0);
  // Nothing of hand 1's sequence moved the new hand's chips.
  for (int d = 0; d < kSeats; ++d) {
    EXPECT_EQ(rig.layer(L::kWinChipsImage + d).opacity, 0) << d;
    EXPECT_EQ(rig.layer(L::kWinChipsImage + d).position, kPotTarget) << d;
  }
}

TEST_F(ThreeStreetsTable, BetsSlideOutAndAreSweptWhenTheStreetCloses) {
  const int hero = rig.slot(2);
  const SeatPlaces& place = rig.table.layout().places[static_cast<size_t>(hero)];
  // Hero calls the flop's raise, closing the street: his chips stay out
  // half a second, then every bet flies to the pot.
  rig.go(1, 1, setUpHand(*rig.session, 1).entry.streetLastStep[1]);
  ASSERT_TRUE(rig.state.streetComplete());
  EXPECT_EQ(rig.layer(L::kChipImage + hero).position, place.chipsBet);
  rig.clock.advance(0.5);
  EXPECT_EQ(rig.layer(L::kChipImage + hero).position, kPotTarget);
  EXPECT_EQ(rig.text(L::kChipText + hero), "");
  rig.clock.advance(0.2);
  EXPECT_EQ(rig.layer(L::kChipImage + hero).position, place.chipsNoBet);
  EXPECT_EQ(rig.layer(L::kChipImage + hero).opacity, 0);
  // A sweep of chips at rest does nothing.
  rig.table.layers().clearChanges();
  rig.table.movePlayerChipsToPot(hero);
  EXPECT_TRUE(rig.table.layers().changes().empty());
}

TEST_F(ThreeStreetsTable, ASeatCertainToWinHasItsCardsLit) {
  // On the river (Hero all-in with aces against queens): aces win.
  rig.go(1, 3, 1, Deal::Street);
  const int hero = rig.slot(2), ann = rig.slot(0);
  ASSERT_EQ(rig.equity.win[2], 100.0f);
  EXPECT_EQ(rig.table.madeHandTexts()[static_cast<size_t>(hero)], "set of aces");
  EXPECT_EQ(rig.table.madeHandTexts()[static_cast<size_t>(ann)], "one pair: queens");
  // Hero's aces and the board's ace and king, 7 ... are lit: a set of
  // aces plays A A A K 9.
  EXPECT_EQ(rig.layer(L::kHoleCard1 + hero).opacity, 1.0);
  EXPECT_EQ(rig.layer(L::kHoleCard2 + hero).opacity, 1.0);
  EXPECT_EQ(rig.layer(L::kHoleCard1 + ann).opacity, 0.5);
  EXPECT_EQ(rig.layer(L::kBoardCard + 0).opacity, 1.0);  // AS
  EXPECT_EQ(rig.layer(L::kBoardCard + 1).opacity, 0.5);  // 7H
  EXPECT_EQ(rig.layer(L::kBoardCard + 2).opacity, 0.5);  // 2D
  EXPECT_EQ(rig.layer(L::kBoardCard + 3).opacity, 1.0);  // KC
  EXPECT_EQ(rig.layer(L::kBoardCard + 4).opacity, 1.0);  // 9C
  // The made-hand box holds its text: 5.5 points a letter and 14 more.
  const Layer& box = rig.layer(L::kMadeHandImage + hero);
  EXPECT_EQ(box.width, std::floor(std::string("set of aces").size() * 5.5) + 14);
  EXPECT_EQ(box.opacity, 0.5);
  // Preflop shows no made hand; learning mode none at all.
  rig.go(1, 0, 2, Deal::Street, false, true);
  EXPECT_EQ(rig.layer(L::kMadeHandText + hero).opacity, 0);
  TableSettings learning;
  learning.learningMode = true;
  rig.table.setSettings(learning);
  rig.go(1, 3, 1, Deal::Street);
  EXPECT_EQ(rig.layer(L::kMadeHandText + hero).opacity, 0);
  EXPECT_EQ(slotText(rig, L::kWinPercent, 0), " xx.x%");
  EXPECT_EQ(rig.layer(L::kWinPercent + ann).foreground, TableColours::dark);
}

TEST_F(ThreeStreetsTable, PercentagesShowTheirTieOnlyWhenThereIsOne) {
  rig.setEquity(0, 45.5f, 0);
  rig.setEquity(1, 20.0f, 1.5f);
  rig.setEquity(2, 33.0f, 1.5f);
  rig.go(1, 0, 0);
  EXPECT_EQ(slotText(rig, L::kWinPercent, 0), " 45.5%");
  EXPECT_EQ(rig.layer(L::kTiePercent + rig.slot(0)).opacity, 0);
  EXPECT_EQ(rig.layer(L::kTiePercent + rig.slot(1)).opacity, 1);
  EXPECT_EQ(slotText(rig, L::kWinLabel, 1), "win");
  EXPECT_EQ(rig.layer(L::kWinPercent + rig.slot(0)).foreground, TableColours::white);
  // An approximate result is drawn medium, or marked "~" in white text.
  rig.equity.approximate = true;
  rig.go(1, 0, 0);
  EXPECT_EQ(rig.layer(L::kWinPercent + rig.slot(0)).foreground, TableColours::medium);
  TableSettings white;
  white.allWhite = true;
  rig.table.setSettings(white);
  EXPECT_EQ(slotText(rig, L::kWinPercent, 0), " ~45.5%");
  // Certain: green; hopeless: orange.
  rig.equity.approximate = false;
  rig.table.setSettings(TableSettings{});
  rig.setEquity(0, 100.0f, 0);
  rig.setEquity(1, 0, 0);
  rig.go(1, 0, 0);
  EXPECT_EQ(rig.layer(L::kWinPercent + rig.slot(0)).foreground, TableColours::green);
  EXPECT_EQ(rig.layer(L::kWinPercent + rig.slot(1)).foreground, TableColours::orange);
}

TEST_F(ThreeStreetsTable, PotTextsListFourSidePotsAndTheRake) {
  struct Case {
    int sidePots;
    int64_t rake;
    std::string labels, panel;
  };
  const Case cases[] = {
      {0, 0, "\n\nPot size:", "potbackground1f"},
      {1, 0, "\n\nMain pot:\nSide pot:", "potbackground2f"},
      {1, 5, "\nMain pot:\nSide pot:\nRake:", "potbackground3f"},
      {2, 5, "\nMain pot:\nSide pot 1:\nSide pot 2:\nRake:", "potbackground4f"},
      {6, 0, "Main pot:\nSide pot 1:\nSide pot 2:\nSide pot 3:\nSide pot 4:", "potbackground5f"},
      {9, 5, "Main pot:\nSide pot 1:\nSide pot 2:\nSide pot 3:\nSide pot 4:\nRake:",
       "potbackground5f"},
  };
  for (const Case& c : cases) {
    ReplayerState st = rig.state;
    st.sidePotCount = c.sidePots;
    for (int k = 0; k < kSidePots; ++k) st.sidePots[static_cast<size_t>(k)] = 999999999999 - k;
    st.rake = c.rake;
    rig.table.displayall(st, rig.equity, false);
    EXPECT_EQ(rig.table.extras().potLabels, c.labels) << c.sidePots;
    EXPECT_EQ(rig.table.extras().potPanel, c.panel) << c.sidePots;
    const std::string& amounts = rig.table.extras().potAmounts;
    EXPECT_EQ(std::count(amounts.begin(), amounts.end(), '\n'),
              std::count(c.labels.begin(), c.labels.end(), '\n'));
    if (c.sidePots > 0) {
      EXPECT_NE(amounts.find("999999999999"), std::string::npos);
    }
  }
}

TEST(TableRedisplay, AWalkPaysTheBigBlindAndFoldsAreColouredByTheirLoss) {
  HandPlan h = testing::basicHand(3);
  h.sb = 1;
  h.bb = 2;
  // The button folds without putting chips in, the small blind after his.
  h.streets = {{{1, 0, 1}, {2, 1, 2}, {0}, {3, 2}, {3, 0}}};
  TableRig rig;
  rig.load(cashHand(3, h));
  rig.goEnd();
  EXPECT_EQ(slotText(rig, L::kBet, 2), "folds");
  EXPECT_EQ(rig.layer(L::kBet + rig.slot(2)).foreground, TableColours::dark);
  EXPECT_EQ(slotText(rig, L::kBet, 0), "folds (-$0.01)");
  EXPECT_EQ(rig.layer(L::kBet + rig.slot(0)).foreground, TableColours::orange);
  EXPECT_EQ(slotText(rig, L::kBet, 1).substr(0, 5), "wins ");
  EXPECT_EQ(rig.layer(L::kBackground + rig.slot(1)).contents, "seatwin1");
}

TEST(TableRedisplay, AChampionIsDrawnOnceThenAsASeatInTheHand) {
  SessionBuilder b(2, "SNG");
  HandPlan h = testing::basicHand(2);
  h.smallBlindSeat = -1;
  h.streets = {{{2, 1, 100}, {0}, {3, 0}, {100, 1}}};
  b.hand(h);
  TableRig rig;
  rig.load(b.build());
  rig.goEnd();
  const int slot = rig.slot(1);
  ASSERT_EQ(rig.state.seats[1].status, SeatStatus::Champion);
  EXPECT_EQ(rig.layer(L::kBet + slot).foreground, TableColours::yellow);
  EXPECT_EQ(rig.text(L::kBet + slot), "CHAMPION");
  EXPECT_EQ(rig.layer(L::kBackground + slot).contents, "seatwin1");
}

// -- dealing ---------------------------------------------------------------------

TEST(TableDealing, CardsGoOnlyToSeatsDealtInStartingAfterTheBigBlind) {
  // Ten seats, the big blind at seat 9: the deal starts at seat 0. Seat 4
  // sits out of a cash game and gets no cards.
  HandPlan h = testing::basicHand(10);
  h.button = 7;
  h.smallBlindSeat = 8;
  h.bigBlindSeat = 9;
  h.stacks[4] = 0;
  h.cards = {{9, {"AS", "KS"}}};
  // Everybody folds to the big blind.
  h.streets = {{{1, 8, 1}, {2, 9, 2}, {0}, {3, 0}, {3, 1}, {3, 2}, {3, 3}, {3, 5}, {3, 6}, {3, 7}, {3, 8}}};
  TableRig rig;
  SessionBuilder b(10, "Cash");
  b.realMoney(true);
  b.player(h.players[4], {{1, 5, 4}});
  b.hand(h).hero(h.players[9]);
  rig.table.layers().clearChanges();
  rig.load(b.build());
  ASSERT_EQ(rig.state.seats[4].status, SeatStatus::SittingOut);
  std::vector<int> order;  // slots in the order their first card flies out
  for (const LayerChange& c : rig.table.layers().changes())
    if (c.layer >= L::kHoleCard1 && c.layer < L::kHoleCard2 && c.property == LayerProperty::Position &&
        !(TablePoint{c.a, c.b} == kMuck1))
      order.push_back(c.layer - L::kHoleCard1);
  ASSERT_FALSE(order.empty());
  EXPECT_EQ(order.front(), rig.slot(0));
  EXPECT_EQ(std::count(order.begin(), order.end(), rig.slot(4)), 0);
  EXPECT_EQ(rig.layer(L::kHoleCard1 + rig.slot(4)).contents, "nocards");
  EXPECT_EQ(rig.layer(L::kHoleCard1 + rig.slot(9)).contents, "AS");
  EXPECT_EQ(rig.layer(L::kHoleCard1 + rig.slot(3)).contents, "??F.png");
}

TEST(TableDealing, TheBoardShowsTheStreetsTheHandReaches) {
  struct Case {
    int streets;  // records of preflop .. this street
    std::array<const char*, 5> preflop;
  };
  const Case cases[] = {
      {1, {"nocards", "nocards", "nocards", "nocards", "nocards"}},
      {3, {"nostreet", "nostreet", "nostreet", "nostreet", "nocards"}},
      {4, {"nostreet", "nostreet", "nostreet", "nostreet", "nostreet"}},
  };
  for (const Case& c : cases) {
    HandPlan h = testing::basicHand(2);
    h.smallBlindSeat = -1;
    h.board = "AS7H2DKC9C";
    h.streets.assign(static_cast<size_t>(c.streets), std::vector<Rec>{{0}});
    TableRig rig;
    rig.load(cashHand(2, h));
    for (size_t k = 0; k < 5; ++k)
      EXPECT_EQ(rig.layer(L::kBoardCard + static_cast<int>(k)).contents, c.preflop[k])
          << c.streets << " streets, card " << k + 1;
  }
  // The learning mode deals the hero face up and the others face down.
  HandPlan h = testing::basicHand(2);
  h.cards = {{0, {"QS", "QH"}}, {1, {"JD", "TD"}}};
  h.streets = {{{0}}};
  SessionBuilder b(2, "Cash");
  b.hand(h).hero(h.players[1]);
  TableSettings learning;
  learning.learningMode = true;
  TableRig rig(learning);
  rig.load(b.build());
  EXPECT_EQ(rig.layer(L::kHoleCard1 + rig.slot(1)).contents, "JD");
  EXPECT_EQ(rig.layer(L::kHoleCard1 + rig.slot(0)).contents, "??F.png");
}

// -- messages and highlights --------------------------------------------------------

TEST(TableMessages, TheStatusLineGoesSixSecondsAfterItsLastMessage) {
  TableRig rig;
  rig.table.setTableMessage("first");
  rig.clock.advance(4);
  rig.table.setTableMessage("second");
  rig.clock.advance(5);
  EXPECT_EQ(rig.table.extras().statusText, "second");
  rig.clock.advance(1);
  EXPECT_EQ(rig.table.extras().statusText, "");
  // Erasing clears the other panes' messages.
  ASSERT_EQ(rig.paneMessages.size(), 1u);
  EXPECT_EQ(rig.paneMessages[0], std::make_pair(std::string(), std::string()));
  // Without a session in the list the message stays.
  TableRig empty({}, 0);
  empty.table.setTableMessage("kept");
  empty.clock.advance(60);
  EXPECT_EQ(empty.table.extras().statusText, "kept");
}

TEST(TableMessages, TheBannerGoesAfterFifteenSecondsAndHandsThenShowNone) {
  TableRig rig;
  rig.load(threeStreets());
  rig.table.setTableBannerMessage("Welcome to Tarnwick");
  rig.table.startEraseBannerTimer();
  rig.go(2, 0, 0, Deal::Preflop, true);
  EXPECT_EQ(rig.table.extras().bannerText, "Welcome to Tarnwick");
  rig.clock.advance(15);
  EXPECT_EQ(rig.table.extras().bannerText, "");
  rig.go(1, 0, 0, Deal::Preflop, true);
  EXPECT_EQ(rig.table.extras().bannerText, "");
}

TEST(TableMessages, TheWelcomeBannerWaitsForTheFirstSession) {
  TableRig rig({}, 0);
  ASSERT_EQ(rig.layer(L::kWelcomeBanner).opacity, 1);
  EXPECT_EQ(rig.layer(L::kWelcomeBanner).contents, "welcomebackground1");
  rig.clock.advance(9);
  EXPECT_EQ(rig.layer(L::kWelcomeBanner).opacity, 1);
  EXPECT_EQ(rig.unHideHUD, 0);
  rig.sessionCount = 1;
  rig.clock.advance(2);
  EXPECT_EQ(rig.layer(L::kWelcomeBanner).opacity, 0);
  EXPECT_EQ(rig.unHideHUD, 1);
  // With sessions at launch it goes after four seconds, in the theme's
  // picture.
  TableRig blue(TableSettings{2});
  EXPECT_EQ(blue.layer(L::kWelcomeBanner).contents, "welcomebackground3");
  blue.clock.advance(3.9);
  EXPECT_EQ(blue.layer(L::kWelcomeBanner).opacity, 1);
  blue.clock.advance(0.1);
  EXPECT_EQ(blue.layer(L::kWelcomeBanner).opacity, 0);
}

TEST(TableMessages, APlaybackMessageShowsTwoSecondsFromItsOwnStart) {
  TableRig rig;
  rig.table.showPlaybackMessage("animation on");
  EXPECT_EQ(rig.layer(L::kMessageText).position.x, 15);
  EXPECT_EQ(rig.layer(L::kMessageBorder).position.x, 10);
  EXPECT_EQ(rig.layer(L::kMessageBorder).width, 12 * 5.5 + 14);
  rig.clock.advance(1);
  rig.table.showPlaybackMessage("animation off");
  rig.clock.advance(1.5);
  EXPECT_EQ(rig.text(L::kMessageText), "animation off");
  rig.clock.advance(0.5);
  EXPECT_EQ(rig.layer(L::kMessageText).opacity, 0);
  EXPECT_EQ(rig.layer(L::kMessageText).position.x, -100);
}

TEST_F(ThreeStreetsTable, TheSeatToActBlinksAndNobodyAtTheEndOfAStreet) {
  const int hero = rig.slot(2);
  const int background = L::kBackground + hero;
  EXPECT_EQ(rig.table.nextToActSeat(), 2);
  EXPECT_EQ(rig.layer(background).contents, "seatnext1");
  rig.clock.advance(0.5);
  EXPECT_EQ(rig.layer(background).contents, "seatnormal1");
  rig.clock.advance(0.5);
  EXPECT_EQ(rig.layer(background).contents, "seatnext1");
  rig.go(1, 0, setUpHand(*rig.session, 1).entry.streetLastStep[0]);
  ASSERT_TRUE(rig.state.streetComplete());
  EXPECT_EQ(rig.table.nextToActSeat(), kNoSeat);
  // Two live seats, one of them all-in: nobody either.
  rig.go(1, 3, 1, Deal::Street);
  EXPECT_EQ(rig.table.nextToActSeat(), kNoSeat);
}

TEST_F(ThreeStreetsTable, TheWinnerAndTheActionTextBlinkTwice) {
  // The action text of the seat that just acted: hidden, shown, hidden,
  // shown, every 0.2 s.
  rig.go(1, 0, 1);
  const int bet = L::kBet + rig.slot(2);
  const double expected[] = {1, 0, 1, 0, 1, 1};
  rig.clock.advance(0);
  for (double e : expected) {
    EXPECT_EQ(rig.layer(bet).opacity, e);
    rig.clock.advance(0.2);
  }
  // The winner's seat: normal, win, normal, win, and it stays on win.
  rig.goEnd();
  const int background = L::kBackground + rig.slot(2);
  rig.clock.advance(0);
  const char* seen[] = {"seatwin1", "seatnormal1", "seatwin1", "seatnormal1", "seatwin1", "seatwin1"};
  for (const char* e : seen) {
    EXPECT_EQ(rig.layer(background).contents, e);
    rig.clock.advance(0.2);
  }
}

TEST_F(ThreeStreetsTable, ANewThemeRedrawsChipsButtonAndCardBacks) {
  rig.go(1, 0, 1);
  const int bob = rig.slot(1);
  ASSERT_EQ(rig.layer(L::kChipImage + bob).contents, "chips100g");
  ASSERT_EQ(rig.layer(L::kHoleCard1 + bob).contents, "JD");
  rig.table.settheme(2);
  EXPECT_EQ(rig.layer(L::kChipImage + bob).contents, "chips100s");
  EXPECT_EQ(rig.layer(L::kDealerButton).contents, "buttong");
  EXPECT_EQ(rig.layer(L::kBackground + rig.slot(1)).contents, "seatnormal3");
  EXPECT_EQ(rig.table.extras().tablePicture, "background3");
  EXPECT_EQ(rig.table.extras().buttons[0], "playg");
  EXPECT_EQ(rig.table.cardImages()["??"], "??G.png");
  // The four-colour deck: clubs green, diamonds blue.
  rig.table.setFourColourSuits(true);
  EXPECT_EQ(rig.layer(L::kHoleCard1 + bob).contents, "JDB");
}

}  // namespace
}  // namespace tarnwick::replayer
