// The replayer table on screen (offscreen platform): every picture a theme
// can ask for exists, the pane plays the table logic's moves back as
// animations driven by a fake clock, a theme switch shows at once, and
// rendered tables keep their texts inside the seats and show the theme's
// cloth, cards and plates at chosen pixels.

#include <gtest/gtest.h>

#include <QAnimationDriver>
#include <QCoreApplication>
#include <QGraphicsItem>
#include <QImage>
#include <cmath>
#include <functional>

#include "common/QtTestApp.h"
#include "replayer/TableImages.h"
#include "replayer/support/SessionBuilder.h"
#include "replayer/view/ReplayerPane.h"
#include "replayer/view/TableArt.h"
#include "replayer/view/TableScene.h"
#include "settings/Theme.h"

namespace tarnwick::replayer {
namespace {

using testing::HandPlan;
using testing::Rec;
using testing::SessionBuilder;

// Qt's animations advance only when told, by the given milliseconds.
class FakeAnimationClock : public QAnimationDriver {
 public:
  FakeAnimationClock() { install(); }
  ~FakeAnimationClock() override { uninstall(); }
  void advanceMs(int ms) {
    for (int t = 0; t < ms; t += 10) {
      // Animations started since the last step register on the event loop.
      QCoreApplication::processEvents();
      elapsed_ += std::min(10, ms - t);
      advance();
    }
  }
  qint64 elapsed() const override { return elapsed_; }

 private:
  qint64 elapsed_ = 0;
};

// The table's timers and its animations on one fake clock.
struct Clocks {
  FakeScheduler timers;
  FakeAnimationClock animations;
  void advance(double seconds) {
    const int ms = static_cast<int>(std::lround(seconds * 1000));
    for (int t = 0; t < ms; t += 10) {
      timers.advance(0.01);
      animations.advanceMs(10);
    }
  }
};

// The pane's host: a session list of one session, nothing else behind it.
ReplayerPaneHost oneSessionHost() {
  ReplayerPaneHost host;
  host.sessionTotalCount = [] { return 1; };
  return host;
}

std::shared_ptr<const SessionFile> session(int seats, const std::string& type = "SNG") {
  SessionBuilder b(seats, type);
  HandPlan h = testing::basicHand(seats);
  h.board = "AS7H2DKC9C";
  h.cards = {{0, {"QS", "QH"}}, {1, {"JD", "TD"}}};
  std::vector<Rec> preflop = {{1, 0, 50}, {2, 1, 100}, {0}};
  for (int i = 2; i < seats; ++i) preflop.push_back({3, i});
  preflop.push_back({5, 0, 50});
  preflop.push_back({4, 1});
  h.streets = {preflop, {{0}, {4, 0}, {7, 1, 100}, {5, 0, 100}}, {{0}, {4, 0}, {4, 1}},
               {{0}, {4, 0}, {4, 1}, {82}, {10, 0, 400}, {11, 0, 400}, {13, -1, 400}, {9}}};
  for (int i = 2; i < seats; ++i) h.folds[i] = 0;
  b.hand(h).hero(h.players[static_cast<size_t>(seats - 1)]);
  return b.build();
}

// The pane draws at once, its odds counted on the spot over 500 deals.
void drawAtOnce(ReplayerPane& pane, int theme) {
  pane.setEquitySynchronous(true);
  pane.setDealCount(500);
  pane.scene().setInstant(true);
  pane.settheme(theme);
}

TEST(TableArtView, EveryPictureAThemeAsksForExists) {
  testing::qtTestApp();
  const TableArt& art = *TableArt::shared();
  std::vector<std::string> names;
  for (int theme = 0; theme < kThemeCount; ++theme) {
    for (bool four : {false, true}) {
      CardImageDict d;
      d.initCardDictionary(theme, four);
      for (const char* key : {"??", "futurestreet", "nostreet", "nocards"}) names.push_back(d[key]);
      d.applyTheme(theme);
      names.push_back(d["futurestreet"]);
      for (char suit : {'S', 'H', 'C', 'D'})
        for (char rank : std::string("23456789TJQKA")) names.push_back(d[std::string{rank, suit}]);
    }
    for (SeatLook look : {SeatLook::Empty, SeatLook::Normal, SeatLook::Next, SeatLook::Win, SeatLook::Lose})
      names.push_back(seatImageName(look, theme));
    for (int row = 1; row <= 5; ++row) {
      names.push_back(seatImageName(SeatLook::Folded, theme, row));
      names.push_back(seatImageName(SeatLook::Busted, theme, row));
    }
    for (int i = 0; i < kChipAmounts; ++i) {
      names.push_back(chipImageName(i, theme));
      names.push_back(potImageName(i, theme));
    }
    for (int lines = 1; lines <= 5; ++lines) names.push_back(potBackgroundName(lines, theme));
    for (int b = 0; b < kTableButtons; ++b)
      names.push_back(tableButtonName(static_cast<TableButton>(b), theme));
    names.push_back(dealerButtonName(theme));
    names.push_back(welcomeBannerName(theme));
    names.push_back(tableBackgroundName(theme));
  }
  for (const std::string& name : names) EXPECT_TRUE(art.has(name)) << name;
  // Pictures have the sizes of their layers (to the pixel).
  auto near = [&](const char* name, QSizeF want) {
    const QSizeF got = art.image(name).deviceIndependentSize();
    EXPECT_NEAR(got.width(), want.width(), 1.0 / art.scale()) << name;
    EXPECT_NEAR(got.height(), want.height(), 1.0 / art.scale()) << name;
  };
  near("AS", {42, 59});
  near("??F.png", {42, 59});
  near("seatnormal1", {130, 125});
  near("chips5kg", {50, 50});
  near("pot5kg", {105, 25});
  EXPECT_TRUE(art.image("nocards").isNull());
  EXPECT_TRUE(art.image("").isNull());
}

TEST(TableAnimations, CardsFlyAndChipsSlideOnTheClock) {
  testing::qtTestApp();
  Clocks clocks;
  ReplayerPane pane(oneSessionHost(), nullptr, &clocks.timers);
  pane.setEquitySynchronous(true);
  ASSERT_TRUE(pane.showSession(session(3)));
  TableScene& scene = pane.scene();
  const int slot = pane.replayer().state().seatSlots[0];
  LayerItem* card = scene.layerItem(layer::kHoleCard1 + slot);
  const QPointF muck = TableScene::toScene(kMuck1, kCardHeight);
  const QPointF seat =
      TableScene::toScene(pane.table().layout().places[static_cast<size_t>(slot)].hole[0], kCardHeight);
  // The deal starts at the muck and takes a quarter of a second.
  EXPECT_EQ(card->pos(), muck);
  clocks.advance(0.12);
  const QPointF half = card->pos();
  EXPECT_NE(half, muck);
  EXPECT_NE(half, seat);
  EXPECT_GT(std::hypot(half.x() - muck.x(), half.y() - muck.y()), 5);
  clocks.advance(0.2);
  EXPECT_EQ(card->pos(), seat);
  EXPECT_EQ(card->contents(), "QS");

  // The big blind's chips lie before the seat; at the end of preflop (a
  // check closes it) they fly to the pot and rest again.
  const int bb = pane.replayer().state().seatSlots[1];
  LayerItem* chips = scene.layerItem(layer::kChipImage + bb);
  const SeatPlaces& place = pane.table().layout().places[static_cast<size_t>(bb)];
  EXPECT_EQ(chips->pos(), TableScene::toScene(place.chipsBet, kChipSize));
  while (!pane.replayer().state().streetComplete()) pane.nextprevaction(1);
  clocks.advance(0.1);
  const QPointF flying = chips->pos();
  const QPointF pot = TableScene::toScene(kPotTarget, kChipSize);
  EXPECT_NE(flying, TableScene::toScene(place.chipsBet, kChipSize));
  EXPECT_NE(flying, pot);
  // Most of the way to the pot when it goes back to rest, 0.2 s after it
  // left.
  clocks.advance(0.08);
  const QPointF bet = TableScene::toScene(place.chipsBet, kChipSize);
  EXPECT_LT(std::hypot(chips->pos().x() - pot.x(), chips->pos().y() - pot.y()) * 3,
            std::hypot(chips->pos().x() - bet.x(), chips->pos().y() - bet.y()));
  clocks.advance(0.3);
  EXPECT_EQ(chips->pos(), TableScene::toScene(place.chipsNoBet, kChipSize));
  EXPECT_EQ(chips->opacity(), 0);

  // The flop spreads from the first flop place.
  pane.nextprevaction(1);
  LayerItem* flop3 = scene.layerItem(layer::kBoardCard + 2);
  EXPECT_EQ(flop3->pos(), TableScene::toScene(kBoardPlaces[0], kCardHeight));
  clocks.advance(0.3);
  EXPECT_EQ(flop3->pos(), TableScene::toScene(kBoardPlaces[2], kCardHeight));
  EXPECT_EQ(flop3->contents(), "2D");
  EXPECT_EQ(scene.runningAnimations(), 0);
}

TEST(TableAnimations, TheEndOfAHandPaysTheWinnerOnScreen) {
  testing::qtTestApp();
  Clocks clocks;
  ReplayerPane pane(oneSessionHost(), nullptr, &clocks.timers);
  pane.setEquitySynchronous(true);
  ASSERT_TRUE(pane.showSession(session(2)));
  pane.gotoendofhand();
  const int slot = pane.replayer().state().seatSlots[0];
  LayerItem* won = pane.scene().layerItem(layer::kWinChipsImage + slot);
  const SeatPlaces& place = pane.table().layout().places[static_cast<size_t>(slot)];
  clocks.advance(1.5);
  EXPECT_EQ(won->pos(), TableScene::toScene(place.chipsBet, kChipSize));
  EXPECT_EQ(won->opacity(), 1);
  EXPECT_EQ(won->contents(), "chips400g");
  clocks.advance(1.5);
  EXPECT_EQ(won->opacity(), 0);
  EXPECT_EQ(won->pos(), TableScene::toScene(kPotTarget, kChipSize));
}

// Rendering.

QColor at(const QImage& image, const QRectF& sceneRect, QPointF scenePoint) {
  const double s = image.width() / sceneRect.width();
  return image.pixelColor(static_cast<int>((scenePoint.x() - sceneRect.left()) * s),
                          static_cast<int>((scenePoint.y() - sceneRect.top()) * s));
}

QImage renderAt(ReplayerPane& pane, FakeScheduler& clock) {
  clock.advance(1.0);
  pane.flush();
  pane.scene().finishAnimations();
  return pane.render(732);
}

TEST(TableRender, EachThemeShowsItsClothCardsAndPlates) {
  testing::qtTestApp();
  // The cloth's main colour channel by theme: green, red (gold), blue,
  // grey.
  for (int theme = 0; theme < kThemeCount; ++theme) {
    FakeScheduler clock;
    ReplayerPane pane(oneSessionHost(), nullptr, &clock);
    pane.setEquitySynchronous(true);
    pane.scene().setInstant(true);
    pane.settheme(theme);
    ASSERT_TRUE(pane.showSession(session(6)));
    clock.advance(6);
    pane.nextprevstreet(1);
    const QImage image = renderAt(pane, clock);
    const QRectF scene = pane.scene().sceneRect();
    // The cloth, left of the board.
    const QColor cloth = at(image, scene, TableScene::toScene(TablePoint{180, 300}, 0));
    SCOPED_TRACE("theme " + std::to_string(theme) + " cloth " + cloth.name().toStdString());
    switch (theme) {
      case 0: EXPECT_GT(cloth.green(), cloth.red() + 30); break;
      case 1: EXPECT_GT(cloth.red(), cloth.blue() + 30); break;
      case 2: EXPECT_GT(cloth.blue(), cloth.red() + 30); break;
      default: EXPECT_LT(std::abs(cloth.red() - cloth.blue()), 20); break;
    }
    // The first flop card is white in its middle; a seat plate is dark.
    const QColor card = at(image, scene, TableScene::toScene(kBoardPlaces[0] + TablePoint{21, 40}, 0));
    EXPECT_GT(card.lightness(), 200);
    const SeatPlaces& seat = pane.table().layout().places[static_cast<size_t>(pane.replayer().state().seatSlots[0])];
    const QColor plate = at(image, scene, TableScene::toScene(seat.background + TablePoint{8, 100}, 0));
    EXPECT_LT(plate.lightness(), 90);
  }
}

TEST(TableRender, BadNamesAndHugeAmountsStayInsideTheirSeats) {
  testing::qtTestApp();
  // Two hundred letters, markup, control characters, stacks and pots up to
  // 999,999,999,999, ten side pots.
  SessionBuilder b(3, "Cash");
  b.realMoney(false);
  HandPlan h = testing::basicHand(3, 999999999999);
  h.players[0] = std::string(200, 'M');
  h.players[1] = "<b>bold</b>\x01\x1b[31m<script>";
  h.players[2] = "Hero";
  h.streets = {{{1, 0, 1}, {2, 1, 2}, {0}, {8, 2, 999999999990}}};
  b.hand(h).hero("Hero");
  FakeScheduler clock;
  ReplayerPane pane(oneSessionHost(), nullptr, &clock);
  pane.setEquitySynchronous(true);
  pane.scene().setInstant(true);
  ASSERT_TRUE(pane.showSession(b.build()));
  clock.advance(6);
  while (!pane.replayer().state().streetComplete()) pane.nextprevaction(1);
  ReplayerState st = pane.replayer().state();
  st.sidePotCount = 9;
  for (int k = 0; k < kSidePots; ++k) st.sidePots[static_cast<size_t>(k)] = 999999999999;
  pane.table().displayall(st, pane.equity(), false);
  const QImage image = renderAt(pane, clock);
  const QRectF scene = pane.scene().sceneRect();
  // The markup is drawn as it stands: the stack leaves room for no letter
  // of it, and its tooltip shows it whole.
  const int markup = st.seatSlots[1];
  const LayerItem* markupName = pane.scene().layerItem(layer::kName + markup);
  EXPECT_TRUE(markupName->text().startsWith(QString::fromUtf8("\u2026"))) << markupName->text().toStdString();
  EXPECT_TRUE(markupName->toolTip().contains("&lt;b&gt;bold&lt;/b&gt;")) << markupName->toolTip().toStdString();
  EXPECT_EQ(pane.table().extras().potLabels.find("Side pot 5"), std::string::npos);
  // Nothing bright beside a seat's name line: the names stay on the plate.
  for (int seat = 0; seat < 3; ++seat) {
    const SeatPlaces& p = pane.table().layout().places[static_cast<size_t>(st.seatSlots[static_cast<size_t>(seat)])];
    for (double dx : {-6.0, kSeatWidth + 6}) {
      for (double y = p.nameY(true); y < p.nameY(true) + 13; y += 2) {
        const QColor c = at(image, scene, TableScene::toScene(TablePoint{p.background.x + dx, y}, 0));
        EXPECT_LT(c.lightness(), 160) << "seat " << seat << " dx " << dx << " y " << y;
      }
    }
  }
}

// A hand at a full table of `seats`: everyone calls the big blind and a
// bet on the flop, checks to the river, and seat 0's set of kings takes the
// pot at the showdown. Every seat's cards are known. With `longNames` the
// players have names as long as players' names run, with descenders.
// With `everyButton` the hand is played once with each seat on the button
// (hand k with seat k - 1).
std::shared_ptr<const SessionFile> fullTable(int seats, bool longNames = false,
                                             bool everyButton = false) {
  SessionBuilder b(seats, "SNG");
  HandPlan h = testing::basicHand(seats);
  const char* names[] = {"Juniper_L", "sable_fox", "Brackwater", "Ashdown", "mintleaf",
                         "steffen780", "Quigley", "gypsy_jay", "Wickster", "pogoparty"};
  if (longNames)
    for (int i = 0; i < seats; ++i) h.players[i] = names[i];
  h.board = "AS7H2DKC9C";
  const char* holes[][2] = {{"KH", "KD"}, {"JD", "TD"}, {"8S", "8D"}, {"5C", "6C"}, {"QD", "JH"},
                            {"3S", "4S"}, {"AH", "JC"}, {"TH", "9H"}, {"2C", "2H"}, {"7S", "7C"}};
  std::vector<Rec> preflop = {{1, 0, 50}, {2, 1, 100}, {0}}, flop = {{0}, {7, 0, 100}};
  std::vector<Rec> turn = {{0}}, river = {{0}};
  for (int i = 0; i < seats; ++i) {
    h.cards[i] = {holes[i][0], holes[i][1]};
    if (i >= 2) preflop.push_back({5, i, 100});
    if (i >= 1) flop.push_back({5, i, 100});
    turn.push_back({4, i});
    river.push_back({4, i});
  }
  preflop.push_back({5, 0, 50});
  preflop.push_back({4, 1});
  const int64_t pot = 200 * seats;
  for (Rec r : {Rec{82}, Rec{10, 0, pot}, Rec{11, 0, pot}, Rec{13, -1, pot}, Rec{9}}) river.push_back(r);
  h.streets = {preflop, flop, turn, river};
  if (everyButton) {
    for (int button = 0; button < seats; ++button) {
      h.button = button;
      b.hand(h);
    }
  } else {
    b.hand(h);
  }
  b.hero(h.players[static_cast<size_t>(seats - 1)]);
  return b.build();
}

// The table in a pane of the size the smallest main window gives it
// (566 x 464): the history column yields the table room, and the seats
// take the compact arrangement, whose texts read at 10.5 pixels at least
// on screen, each line inside its plate, clear of the others and of the
// hole cards, and the made-hand labels in sight and clear of them too: at
// each seat count in two themes, on the flop with the bets and the odds
// out, at the end of the hand, and on the flop of a hand where all but two
// folded (their names low on their plates). A pane of the usual sizes
// keeps the seats as they are. With TARNWICK_RENDERS set the panes are
// written there as pane-<w>x<h>-<seats>-seats-theme-<k>-<when>.png.
TEST(TableRender, SeatTextsReadInTheSmallestWindow) {
  testing::qtTestApp();
  struct Case {
    int width, height;
    bool compact;
  };
  const QString renders = qEnvironmentVariable("TARNWICK_RENDERS");
  for (const Case& size : {Case{566, 464, true}, Case{959, 630, false}, Case{1279, 910, false}}) {
    for (const auto& [seats, theme] : {std::pair{2, 0}, std::pair{6, 1}, std::pair{9, 2}, std::pair{10, 3},
                                      std::pair{10, 0}, std::pair{9, 1}, std::pair{6, 2}, std::pair{2, 3}}) {
      SCOPED_TRACE(std::to_string(size.width) + " wide, " + std::to_string(seats) + " seats, theme " +
                   std::to_string(theme));
      FakeScheduler clock;
      ReplayerPane pane(oneSessionHost(), nullptr, &clock);
      drawAtOnce(pane, theme);
      pane.resize(size.width, size.height);
      pane.show();
      QCoreApplication::processEvents();
      ASSERT_TRUE(pane.showSession(fullTable(seats, true)));
      clock.advance(6);
      const double scale = pane.view().transform().m11();
      EXPECT_EQ(pane.scene().compactSeats(), size.compact) << "scale " << scale;
      if (size.compact) {
        EXPECT_GT(scale, 0.58) << "the history column takes the table's room";
      }
      // Every seat's lines as drawn now; at least `least` of them.
      auto check = [&](const std::string& when, int least) {
        SCOPED_TRACE(when);
        clock.advance(1.0);
        pane.flush();
        pane.scene().finishAnimations();
        if (!renders.isEmpty())
          pane.grab().save(QString("%1/pane-%2x%3-%4-seats-theme-%5-%6.png")
                               .arg(renders).arg(size.width).arg(size.height).arg(seats).arg(theme)
                               .arg(QString::fromStdString(when)));
        if (!size.compact) return;
        const ReplayerState& st = pane.replayer().state();
        const QRectF inSight = pane.scene().sceneRect();
        int lines = 0;
        for (int seat = 0; seat < seats; ++seat) {
          const int d = st.seatSlots[static_cast<size_t>(seat)];
          const QRectF plate =
              TableScene::toScene(pane.table().layout().places[static_cast<size_t>(d)].backgroundRect());
          std::vector<QRectF> cards;
          for (int family : {layer::kHoleCard1, layer::kHoleCard2}) {
            const LayerItem* card = pane.scene().layerItem(family + d);
            if (card->opacity() <= 0 || card->blank()) continue;
            cards.push_back(card->mapRectToScene(pane.scene().pictureRect(family + d, card->size())));
          }
          std::vector<std::pair<QRectF, QString>> drawn;
          // The seat's lines, then its made-hand label, which lies under
          // the cards or above the plate.
          for (int family : {layer::kName, layer::kBet, layer::kWinLabel, layer::kWinPercent,
                             layer::kTieLabel, layer::kTiePercent, layer::kMadeHandText}) {
            const LayerItem* item = pane.scene().layerItem(family + d);
            if (item->opacity() <= 0) continue;
            const bool madeHand = family == layer::kMadeHandText;
            for (const LayerItem::DrawnLine& line : item->drawnLines()) {
              QString text;
              for (const auto& run : line.runs) text += run.first;
              const QRectF ink = item->mapRectToScene(line.textRect);
              const std::string what = "seat " + std::to_string(seat) + " \"" + text.toStdString() + "\"";
              EXPECT_FALSE(line.cut) << what;
              EXPECT_GE(line.font.pixelSize() * scale, 10.5) << what;
              if (madeHand)
                EXPECT_TRUE(inSight.contains(ink)) << what << " leaves the picture";
              else
                EXPECT_TRUE(plate.contains(ink)) << what << " leaves its plate";
              for (const QRectF& card : cards) EXPECT_FALSE(card.intersects(ink)) << what << " on a card";
              for (const auto& [other, otherText] : drawn)
                EXPECT_FALSE(other.intersects(ink)) << what << " on \"" << otherText.toStdString() << "\"";
              drawn.emplace_back(ink, text);
              lines += madeHand ? 0 : 1;
            }
          }
        }
        EXPECT_GE(lines, least);
      };
      // The flop, up to the last call: every seat's bet and odds out.
      while (pane.replayer().state().position.street < 1 ||
             pane.replayer().state().currentActionSeat != seats - 2)
        pane.nextprevaction(1);
      check("flop", 4 * seats);  // name, stack, win label and figure
      pane.gotoendofhand();
      clock.advance(1.2);
      check("end", 3 * seats);  // name, stack, result
      ASSERT_TRUE(pane.showSession(session(seats)));
      clock.advance(6);
      pane.nextprevstreet(1);
      check("folds", 2 * seats);
    }
  }
}

// Every seat count in every theme, with the flop's bets out and again at
// the end of the hand: each seat's plate is where the layout puts it and
// nothing bright spills beside its name line. With TARNWICK_RENDER_DIR set
// the renders are written there to be looked at.
TEST(TableRender, EverySeatCountInEveryTheme) {
  testing::qtTestApp();
  const QString dir = qEnvironmentVariable("TARNWICK_RENDER_DIR");
  for (int seats = 2; seats <= kSeats; ++seats) {
    for (int theme = 0; theme < kThemeCount; ++theme) {
      SCOPED_TRACE(std::to_string(seats) + " seats, theme " + std::to_string(theme));
      FakeScheduler clock;
      ReplayerPane pane(oneSessionHost(), nullptr, &clock);
      drawAtOnce(pane, theme);
      ASSERT_TRUE(pane.showSession(fullTable(seats)));
      clock.advance(6);
      // The flop, up to the last call: every seat's bet lies before it.
      while (pane.replayer().state().position.street < 1 ||
             pane.replayer().state().currentActionSeat != seats - 2)
        pane.nextprevaction(1);
      for (const char* when : {"flop", "end"}) {
        if (std::string(when) == "end") {
          pane.gotoendofhand();
          clock.advance(1.2);
        }
        const QImage image = renderAt(pane, clock);
        if (!dir.isEmpty())
          image.save(QString("%1/table-%2-seats-theme-%3-%4.png").arg(dir).arg(seats).arg(theme).arg(when));
        const QRectF scene = pane.scene().sceneRect();
        const ReplayerState& st = pane.replayer().state();
        for (int seat = 0; seat < seats; ++seat) {
          const SeatPlaces& p = pane.table().layout().places[static_cast<size_t>(st.seatSlots[static_cast<size_t>(seat)])];
          ASSERT_TRUE(p.used);
          const double y = p.nameY(true) + 6;
          EXPECT_LT(at(image, scene, TableScene::toScene(TablePoint{p.background.x + 12, y}, 0)).lightness(), 110)
              << when << ": no plate at seat " << seat;
          for (double dx : {-6.0, kSeatWidth + 6}) {
            const QPointF beside = TableScene::toScene(TablePoint{p.background.x + dx, y}, 0);
            if (!scene.adjusted(0, 0, -1, -1).contains(beside)) continue;  // a seat at the edge of the scene
            EXPECT_LT(at(image, scene, beside).lightness(), 160) << when << ": text beside seat " << seat;
          }
        }
      }
    }
  }
}

// The dealer button is read against the seats' plates and cards: at every
// seat count, with each seat on the button in turn, the button as drawn is
// nearer its own seat's plate or cards than any other seat's, by 10 points
// at least, and on no card, in the table's usual and compact arrangements and every theme.
// With TARNWICK_RENDER_DIR set each table is written there as
// button-[compact-]theme-<t>-<seats>-seats-seat-<k>.png.
TEST(TableRender, EachButtonSitsByItsOwnSeat) {
  testing::qtTestApp();
  const QString dir = qEnvironmentVariable("TARNWICK_RENDER_DIR");
  auto gap = [](const QRectF& a, const QRectF& b) {
    const double dx = std::max({0.0, b.left() - a.right(), a.left() - b.right()});
    const double dy = std::max({0.0, b.top() - a.bottom(), a.top() - b.bottom()});
    return std::hypot(dx, dy);
  };
  // The table as a render draws it, and in the pane of the smallest main
  // window, whose seats take their compact arrangement; in every theme.
  for (const bool compact : {false, true}) {
    for (int theme = 0; theme < kThemeCount; ++theme) {
      for (int seats = 2; seats <= kSeats; ++seats) {
        FakeScheduler clock;
        ReplayerPane pane(oneSessionHost(), nullptr, &clock);
        drawAtOnce(pane, theme);
        if (compact) {
          pane.resize(566, 464);
          pane.show();
          QCoreApplication::processEvents();
        }
        ASSERT_TRUE(pane.showSession(fullTable(seats, false, true)));
        clock.advance(6);
        ASSERT_EQ(pane.scene().compactSeats(), compact);
        for (int button = 0; button < seats; ++button) {
          SCOPED_TRACE(std::string(compact ? "compact, " : "") + "theme " + std::to_string(theme) +
                       ", " + std::to_string(seats) + " seats, seat " + std::to_string(button + 1) +
                       " on the button");
          pane.selecthand(button + 1);
          pane.nextprevaction(1);  // the cards dealt
          const QImage image = renderAt(pane, clock);
          if (!dir.isEmpty())
            (compact ? pane.grab().toImage() : image)
                .save(QString("%1/button-%2theme-%3-%4-seats-seat-%5.png")
                          .arg(dir).arg(compact ? "compact-" : "").arg(theme).arg(seats).arg(button + 1));
          const ReplayerState& st = pane.replayer().state();
          ASSERT_EQ(st.buttonSeat, button);
          const TableScene& scene = pane.scene();
          // Where the scene draws a layer's picture and its text lines.
          auto size = [&](int index) {
            const Layer& l = pane.table().layers()[index];
            return QSizeF(l.width, l.height);
          };
          auto picture = [&](int index) {
            return scene.layerItem(index)->mapRectToScene(scene.pictureRect(index, size(index)));
          };
          auto lines = [&](int index) {
            QRectF all;
            for (const QRectF& r : scene.textBoxes(index, size(index)))
              all = all.united(scene.layerItem(index)->mapRectToScene(r));
            return all;
          };
          const QRectF d = picture(layer::kDealerButton);
          ASSERT_GT(scene.layerItem(layer::kDealerButton)->opacity(), 0);
          // A seat as drawn: its plate (round its name and action lines) and
          // its two cards.
          auto distance = [&](int seat) {
            const int slot = st.seatSlots[static_cast<size_t>(seat)];
            const QRectF plate = lines(layer::kName + slot).united(lines(layer::kBet + slot));
            double nearest = gap(d, plate);
            for (int card : {layer::kHoleCard1, layer::kHoleCard2})
              nearest = std::min(nearest, gap(d, picture(card + slot)));
            return nearest;
          };
          const double own = distance(button);
          for (int seat = 0; seat < seats; ++seat) {
            const int slot = st.seatSlots[static_cast<size_t>(seat)];
            for (int card : {layer::kHoleCard1, layer::kHoleCard2})
              EXPECT_FALSE(d.intersects(picture(card + slot))) << "on a card of seat " << seat + 1;
          }
          for (int seat = 0; seat < seats; ++seat)
            if (seat != button) {
              EXPECT_GE(distance(seat), own + 10)
                  << "as near seat " << seat + 1 << " as its own (" << own << ")";
            }
        }
      }
    }
  }
}

// Pixels of two pictures of one size whose colours differ by more than
// `by` in a channel.
int pixelsApart(const QImage& a, const QImage& b, int by) {
  int n = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
      if (std::max({std::abs(p.red() - q.red()), std::abs(p.green() - q.green()),
                    std::abs(p.blue() - q.blue())}) > by)
        ++n;
    }
  return n;
}

// The view's items keep their drawings between repaints: a change of what
// they read from the scene (the compact seats, the least text size) shows
// on screen as a view whose items keep nothing draws it. (A kept drawing
// stands on whole device pixels: its edges may shade a little otherwise.)
TEST(TableRender, TheViewRedrawsWhatTheItemsReadFromTheScene) {
  testing::qtTestApp();
  auto shown = [](const std::function<void(TableScene&)>& change, bool kept) {
    FakeScheduler clock;
    ReplayerPane pane(oneSessionHost(), nullptr, &clock);
    drawAtOnce(pane, 0);
    pane.resize(900, 620);
    EXPECT_TRUE(pane.showSession(session(9)));
    clock.advance(6);
    pane.nextprevstreet(1);
    clock.advance(1.0);
    pane.flush();
    pane.scene().finishAnimations();
    if (!kept)
      for (QGraphicsItem* i : pane.scene().items()) i->setCacheMode(QGraphicsItem::NoCache);
    pane.view().grab();  // laid out at its size, every item drawn
    change(pane.scene());
    return pane.view().grab().toImage();
  };
  const std::vector<std::pair<const char*, std::function<void(TableScene&)>>> changes = {
      {"compact seats", [](TableScene& t) { t.setCompactSeats(!t.compactSeats()); }},
      {"least text size", [](TableScene& t) { t.setLeastTextSize(t.leastTextSize() + 6); }},
  };
  for (const auto& [what, change] : changes) {
    SCOPED_TRACE(what);
    const QImage drawnAnew = shown(change, false);
    const QImage kept = shown(change, true);
    ASSERT_FALSE(drawnAnew.isNull());
    ASSERT_EQ(kept.size(), drawnAnew.size());
    EXPECT_EQ(pixelsApart(kept, drawnAnew, 60), 0);
  }
}

TEST(TableTheme, ASwitchShowsAtOnce) {
  testing::qtTestApp();
  FakeScheduler clock;
  ReplayerPane pane(oneSessionHost(), nullptr, &clock);
  pane.setEquitySynchronous(true);
  ASSERT_TRUE(pane.showSession(session(6)));
  pane.settheme(2);
  EXPECT_EQ(pane.table().extras().tablePicture, "background3");
  EXPECT_EQ(pane.scene().layerItem(layer::kDealerButton)->contents(), "buttong");
  const int bb = pane.replayer().state().seatSlots[1];
  EXPECT_EQ(pane.scene().layerItem(layer::kChipImage + bb)->contents(), "chips100s");
  // The four-colour deck.
  pane.setFourColourSuits(true);
  EXPECT_EQ(pane.scene().layerItem(layer::kHoleCard1 + bb)->contents(), "JDB");
}

}  // namespace
}  // namespace tarnwick::replayer
