// Which picture the table shows: the card-image dictionary by theme and
// suit colouring, the chip stack of an amount, the pot stacks that spell a
// pot, the pot panel for its lines, and the theme's picture names.

#include <gtest/gtest.h>

#include "odds/HandEvaluator.h"
#include "odds/MadeHandLayout.h"
#include "replayer/PlaybackTable.h"
#include "replayer/TableImages.h"
#include "settings/Theme.h"

namespace tarnwick::replayer {
namespace {

TEST(CardImages, TheDictionaryFollowsThemeAndSuitColouring) {
  CardImageDict d;
  d.initCardDictionary(3, true);
  // The count fits 52 cards and the four other keys looked up below: the card back, nostreet,
  // nocards and futurestreet.
  EXPECT_EQ(d.size(), 56u);
  EXPECT_EQ(d["??"], "??L.png");
  // Suit colouring adds a letter to clubs and diamonds; spades and hearts keep their plain names.
  EXPECT_EQ(d["KC"], "KCG");
  EXPECT_EQ(d["7D"], "7DB");
  EXPECT_EQ(d["AS"], "AS");
  EXPECT_EQ(d["2H"], "2H");
  EXPECT_EQ(d["nostreet"], "nostreetl");
  EXPECT_EQ(d["nocards"], "nocards");
  EXPECT_EQ(d["XX"], "");
  // Theme 0: "nostreet" is itself; "futurestreet" carries ".png" once the
  // theme has been applied.
  d.initCardDictionary(0, false);
  EXPECT_EQ(d["nostreet"], "nostreet");
  EXPECT_EQ(d["futurestreet"], "futurestreetf");
  // Filling the same dictionary again replaces what the first call left: KC loses its G.
  EXPECT_EQ(d["KC"], "KC");
  d.applyTheme(0);
  EXPECT_EQ(d["futurestreet"], "futurestreetf.png");
  d.applyTheme(2);
  EXPECT_EQ(d["??"], "??G.png");
  EXPECT_EQ(d.imageOf(CardFace::of(CardFace::Kind::FoldedNow)), "??G.png");
  EXPECT_EQ(d.imageOf(CardFace::of(CardFace::Kind::NoCards)), "nocards");
  // Another theme id reads as the last.
  d.applyTheme(7);
  EXPECT_EQ(d["??"], "??L.png");
}

TEST(ChipImages, AnAmountRoundsUpAtItsLeadingDigit) {
  struct Case {
    int64_t amount;
    const char* theme0;  // "" no chips
  };
  // The first digit goes up by one when anything but zeros follows it: 11 becomes 20 and 4500
  // becomes 5k, while 10 and 900000 stay. 99999 carries over to 100k; 950000 would carry to a
  // million, past the last picture, so it shows no chips.
  const Case cases[] = {{0, ""},        {-5, ""},          {1, "chips1g"},     {9, "chips9g"},
                        {10, "chips10g"}, {11, "chips20g"}, {95, "chips100g"}, {101, "chips200g"},
                        {4500, "chips5kg"}, {99999, "chips100kg"}, {900000, "chips900kg"},
                        {950000, ""},     {999999, ""},      {1000000, ""},     {999999999999, ""}};
  for (const Case& c : cases) EXPECT_EQ(chipImageForAmount(c.amount, 0), c.theme0) << c.amount;
  // The blue table has its own set.
  EXPECT_EQ(chipImageForAmount(4500, 2), "chips5ks");
  EXPECT_EQ(chipImageForAmount(4500, 3), "chips5kg");
}

TEST(PotImages, FourStacksSpellThePotAndCloseUp) {
  struct Case {
    int64_t pot;
    std::array<const char*, 4> images;
    std::array<int, 4> places;  // for the stacks shown
  };
  // The stacks take the first four digits in turn, and a zero leaves its stack empty: 34567 gives
  // 30k, 4k, 500 and 60, and the 7 is dropped. In 1205 the one gap moves the 5 up to place 2; in
  // 1005 two gaps move it to place 1.
  const Case cases[] = {
      {1205, {"pot1kg", "pot200g", "", "pot5g"}, {0, 1, 2, 2}},
      {1005, {"pot1kg", "", "", "pot5g"}, {0, 1, 2, 1}},
      {34567, {"pot30kg", "pot4kg", "pot500g", "pot60g"}, {0, 1, 2, 3}},
      {95, {"pot90g", "pot5g", "", ""}, {0, 1, 2, 3}},
      {7, {"pot7g", "", "", ""}, {0, 1, 2, 3}},
      // Millions reuse the pictures of 1 to 90.
      {52000000, {"pot50g", "pot2g", "", ""}, {0, 1, 2, 3}},
      {5000000, {"pot5g", "", "", ""}, {0, 1, 2, 3}},
      // Nine digits: no picture for the first stack.
      {123456789, {"", "pot20g", "pot3g", "pot400kg"}, {0, 1, 2, 3}},
      {0, {"", "", "", ""}, {0, 1, 2, 3}},
  };
  for (const Case& c : cases) {
    const PotStacks s = potStacksForTotal(c.pot, 0);
    for (size_t k = 0; k < 4; ++k) {
      EXPECT_EQ(s.image[k], c.images[k]) << c.pot << " stack " << k + 1;
      // The place of an empty stack is not compared, so the number the case gives for it has no
      // effect.
      if (!s.image[k].empty()) {
        EXPECT_EQ(s.place[k], c.places[k]) << c.pot << " stack " << k + 1;
      }
    }
  }
  EXPECT_EQ(potStacksForTotal(34567, 2).image[0], "pot30ks");
}

TEST(PotImages, ThePanelGrowsWithTheLines) {
  EXPECT_EQ(potPanelImage(0, 0, 0), "potbackground1f");
  // The number counts the main pot, the side pots and a line for a rake: two side pots and a rake
  // make 4. It stops at 5, so five side pots, which need six lines, still get panel 5.
  EXPECT_EQ(potPanelImage(2, 10, 0), "potbackground4f");
  EXPECT_EQ(potPanelImage(2, 0, 2), "potbackground3g");
  EXPECT_EQ(potPanelImage(5, 0, 0), "potbackground5f");
  EXPECT_EQ(potPanelImage(10, 10, 1), "potbackground5o");
}

TEST(ThemePictures, EachThemeNamesItsOwnPictures) {
  EXPECT_EQ(seatImageName(SeatLook::Normal, 2), "seatnormal3");
  EXPECT_EQ(seatImageName(SeatLook::Empty, 3), "seatempty1");
  EXPECT_EQ(seatImageName(SeatLook::Folded, 0, 4), "seatfoldedrow4");
  EXPECT_EQ(seatImageName(SeatLook::Busted, 3, 5), "seatbustedrow5-4");
  EXPECT_EQ(dealerButtonName(2), "buttong");
  // A theme id outside 0 to 3 still gives a name, here and in the calls with -1 and 7 below.
  EXPECT_EQ(dealerButtonName(9), "button");
  EXPECT_EQ(welcomeBannerName(2), "welcomebackground3");
  EXPECT_EQ(welcomeBannerName(-1), "welcomebackground1");
  EXPECT_EQ(tableButtonName(TableButton::Pause, 2), "pauseg");
  EXPECT_EQ(tableButtonName(TableButton::Play, 7), "playf");
  EXPECT_EQ(graphFlippedBackgroundName(3), "graph3");
  // Chip and pot pictures are numbered nine to a decade from 0: 53 is 5 * 9 + 8, the ninth of the
  // sixth decade, 900k, and 27 is 3 * 9, the first of the fourth, 1k.
  EXPECT_EQ(chipImageName(0, 0), "chips1g");
  EXPECT_EQ(chipImageName(53, 2), "chips900ks");
  EXPECT_EQ(potImageName(27, 1), "pot1kg");
  EXPECT_EQ(pictureKey("??F.png"), "??F");
}

TEST(MadeHands, TheTextNamesTheHandAsAPlayerWould) {
  struct Case {
    const char* hole;
    const char* board;
    int street;
    const char* text;
  };
  // Three of a kind is worded by where the cards lie: a pair in the hand makes a set, one hole
  // card with a pair on the board makes trips, and three on the board are just "three". That is
  // why madeHandText takes the hole cards beside the layout.
  const Case cases[] = {
      {"AS7D", "2C5H9DJSQC", 3, "high card: ace"},
      {"6S6D", "2C5H9D", 1, "one pair: 6s"},
      {"AS7D", "AC7H2D", 1, "aces up: aces 7s"},
      {"KS7D", "KC7H2D", 1, "two pair: kings 7s"},
      {"9S9D", "9C5H2D", 1, "set of 9s"},
      {"9S5D", "9C9H2D", 1, "trip 9s"},
      {"AS5D", "9C9H9D", 1, "three 9s"},
      {"AS2D", "3C4H5DKS", 2, "wheel"},
      {"ASKD", "", 0, ""},
      {"ASKD", "QCJHTD", 1, "broadway"},
      {"6S7D", "8C9HTD", 1, "10 high straight"},
      {"AH2H", "5H9HJH", 1, "nut flush"},
      {"KH2H", "5H9HJH", 1, "king high flush"},
      {"KSKD", "KC2H2D", 1, "kings full of 2s"},
      {"5S5D", "5C5H2D", 1, "quad 5s"},
      {"9H8H", "7H6H5H", 1, "9 high straight flush"},
      {"AHKH", "QHJHTH", 1, "royal flush"},
  };
  for (const Case& c : cases) {
    const std::string hole = c.hole, board = c.board;
    std::array<odds::Card, 2> h = {odds::readCard(hole.substr(0, 2)), odds::readCard(hole.substr(2, 2))};
    std::array<odds::Card, 5> b{};
    // Two letters make a card; places beyond the end of the board string keep the default card, as
    // on a flop or preflop.
    for (size_t i = 0; i * 2 < board.size() && i < 5; ++i) b[i] = odds::readCard(board.substr(i * 2, 2));
    const odds::MadeHandLayout made = odds::evaluateSeatMadeHand(c.street, h, b);
    EXPECT_EQ(PlaybackTable::madeHandText(made, h), c.text) << c.hole << " " << c.board;
  }
  // The wheel's ace plays low; a flush names its suit.
  const odds::MadeHandLayout wheel = odds::evaluateSeatMadeHand(
      2, {odds::readCard("AS"), odds::readCard("2D")},
      {odds::readCard("3C"), odds::readCard("4H"), odds::readCard("5D"), odds::readCard("KS"), {}});
  // The ace comes last as rank 1, and the king on the board is left out.
  EXPECT_EQ(wheel.ranks, (std::array<int16_t, 5>{5, 4, 3, 2, 1}));
  const odds::MadeHandLayout flush = odds::evaluateSeatMadeHand(
      1, {odds::readCard("AH"), odds::readCard("2H")},
      {odds::readCard("5H"), odds::readCard("9H"), odds::readCard("JH"), {}, {}});
  EXPECT_EQ(flush.suit, odds::kHearts);
  // Rank 1, which the wheel's layout uses for its ace, has no name here, and neither has 15.
  EXPECT_EQ(getcardname(1), "");
  EXPECT_EQ(getcardname(15), "");
  EXPECT_EQ(getcardname(10), "10");
}

}  // namespace
}  // namespace tarnwick::replayer
