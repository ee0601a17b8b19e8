// What the replayer pane draws after its moves (offscreen, fake clock): a
// move to a position by any way (a step, a jump to a street or to the end,
// Home, another hand, the animation switch) leaves the chips, pots, hole
// cards and made hands the position has when it is reached step by step
// with animation on;
// animation off draws that end state at once; the street's hand-history
// lines show beside the table; the status line shows a long message whole.

#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QPlainTextEdit>
#include <sstream>

#include "common/QtTestApp.h"
#include "replayer/ReplayerTexts.h"
#include "replayer/support/SessionBuilder.h"
#include "replayer/view/ReplayerPane.h"
#include "replayer/view/TableScene.h"

namespace tarnwick::replayer {
namespace {

using testing::HandPlan;
using testing::Rec;
using testing::SessionBuilder;

// Two hands of three seats: Cid folds preflop; Ann and Bob bet on every
// street and show down on the river. Every record carries its line.
std::shared_ptr<const SessionFile> twoHands() {
  SessionBuilder b(3, "SNG");
  HandPlan h = testing::basicHand(3);
  h.board = "AS7H2DKC9C";
  h.cards = {{0, {"QS", "QH"}}, {1, {"JD", "TD"}}, {2, {"8C", "8D"}}};
  h.folds = {{2, 0}};
  h.streets = {{{1, 0, 50, {}, "Ann: posts small blind 50\n"},
                {2, 1, 100, {}, "Bob: posts big blind 100\n"},
                {0, -1, 0, {}, "*** HOLE CARDS ***\n"},
                {3, 2, 0, {}, "Cid: folds\n"},
                {8, 0, 300, {}, "Ann: raises 200 to 300\n"},
                {5, 1, 200, {}, "Bob: calls 200\n"}},
               {{0, -1, 0, {}, "*** FLOP *** [As 7h 2d]\n"},
                {7, 1, 100, {}, "Bob: bets 100\n"},
                {5, 0, 100, {}, "Ann: calls 100\n"}},
               {{0, -1, 0, {}, "*** TURN *** [As 7h 2d] [Kc]\n"},
                {7, 1, 100, {}, "Bob: bets 100\n"},
                {5, 0, 100, {}, "Ann: calls 100\n"}},
               {{0, -1, 0, {}, "*** RIVER *** [As 7h 2d Kc] [9c]\n"},
                {4, 1, 0, {}, "Bob: checks\n"},
                {4, 0, 0, {}, "Ann: checks\n"},
                {82},
                {10, 0, 1000, {}, "Ann collected 1000 from pot\n"},
                {11, 0, 1000},
                {13, -1, 1000},
                {9}}};
  b.hand(h).hand(h).hero(h.players[2]);
  return b.build();
}

struct Pane {
  FakeScheduler clock;
  std::unique_ptr<ReplayerPane> pane;
  explicit Pane(bool animate, std::shared_ptr<const SessionFile> s = twoHands()) {
    testing::qtTestApp();
    ReplayerPaneHost host;
    host.sessionTotalCount = [] { return 1; };
    pane = std::make_unique<ReplayerPane>(host, nullptr, &clock);
    pane->setEquitySynchronous(true);
    pane->scene().setInstant(true);
    TableSettings settings;
    settings.animate = animate;
    pane->setSettings(settings);
    EXPECT_TRUE(pane->showSession(std::move(s)));
  }
  Position pos() const { return pane->replayer().position(); }
  // Every timed step of the table runs out.
  void settle() {
    clock.advance(4.0);
    pane->flush();
  }
};

// The chips, pots, hole cards and made hands on the screen: each visible
// item's picture or text and its place.
std::string drawnChipsAndCards(Pane& p) {
  const TableScene& scene = p.pane->scene();
  std::ostringstream out;
  auto item = [&](const char* what, int index) {
    const LayerItem* i = scene.layerItem(index);
    const bool empty = i->contents().empty() || i->contents() == "nocards";
    if (i->opacity() <= 0.01 || (empty && i->text().isEmpty())) return;
    out << what << ' ' << i->contents() << i->text().toStdString() << " @" << i->tablePosition().x
        << ',' << i->tablePosition().y << '\n';
  };
  for (int d = 0; d < kSeats; ++d) {
    const std::string slot = std::to_string(d);
    item(("bet chips " + slot).c_str(), layer::kChipImage + d);
    item(("bet text " + slot).c_str(), layer::kChipText + d);
    item(("more chips " + slot).c_str(), layer::kMoreChipsImage + d);
    item(("won chips " + slot).c_str(), layer::kWinChipsImage + d);
    item(("won text " + slot).c_str(), layer::kWinChipsText + d);
    item(("card 1 " + slot).c_str(), layer::kHoleCard1 + d);
    item(("card 2 " + slot).c_str(), layer::kHoleCard2 + d);
    item(("made hand " + slot).c_str(), layer::kMadeHandText + d);
  }
  for (int k = 0; k < 4; ++k) item("pot", layer::kPotChips + k);
  return out.str();
}

// The drawing of `at` reached step by step from the hand's start with
// animation on, once every timed step has run out.
std::string steppedTo(Position at) {
  Pane p(true);
  if (at.hand != 1) p.pane->selecthand(at.hand);
  while (!(p.pos() == at)) {
    const Position was = p.pos();
    p.pane->nextprevaction(1);
    p.settle();
    if (p.pos() == was || p.pos().hand != at.hand) {
      ADD_FAILURE() << "position not reached by stepping";
      return {};
    }
  }
  p.settle();
  return drawnChipsAndCards(p);
}

TEST(TableDrawing, EveryMoveDrawsThePositionsChipsPotsCardsAndMadeHands) {
  struct Case {
    const char* name;
    std::function<void(Pane&)> moves;
  };
  const std::vector<Case> cases = {
      {"the flop's first card clicked on preflop", [](Pane& p) { p.pane->boardCardClicked(0); }},
      {"Home after playing to the flop",
       [](Pane& p) {
         while (p.pos().street < 1 || p.pos().step < 2) p.pane->nextprevaction(1);
         p.pane->gotostartofhand();
       }},
      {"the end of the preflop stepped back to",
       [](Pane& p) {
         p.pane->nextprevstreet(1);
         p.pane->nextprevaction(0);
       }},
      {"the end of the hand", [](Pane& p) { p.pane->gotoendofhand(); }},
      {"the turn from the end of the hand",
       [](Pane& p) {
         p.pane->gotoendofhand();
         p.pane->gotoprevstreet();
       }},
      {"the next hand in the middle of the last one's end",
       [](Pane& p) {
         p.pane->gotoendofhand();
         p.clock.advance(1.0);
         p.pane->nextprevhand(1);
         for (int k = 0; k < 4; ++k) p.pane->nextprevaction(1);
       }},
      {"the animation switched after chips went out",
       [](Pane& p) {
         for (int k = 0; k < 5; ++k) p.pane->nextprevaction(1);
         p.pane->keyanimateplaybackpressed();
       }},
      {"the next hand after the animation switch",
       [](Pane& p) {
         for (int k = 0; k < 5; ++k) p.pane->nextprevaction(1);
         p.pane->keyanimateplaybackpressed();
         p.pane->nextprevhand(1);
       }},
  };
  for (const Case& c : cases) {
    for (bool animate : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (animate ? ", animation on" : ", animation off"));
      Pane p(animate);
      c.moves(p);
      // Without animation the end state is there at once.
      if (p.pane->animate()) p.settle();
      p.pane->flush();
      EXPECT_EQ(drawnChipsAndCards(p), steppedTo(p.pos()));
    }
  }
}

TEST(TableDrawing, WithoutAnimationFoldsAndBetsShowAsTheyEnd) {
  Pane p(false);
  const ReplayerState& s = p.pane->replayer().state();
  const int cid = s.seatSlots[2], ann = s.seatSlots[0];
  // Cid folds: his cards leave his seat (they covered the name plate).
  p.pane->nextprevaction(1);
  ASSERT_FALSE(p.pane->replayer().state().seats[2].inHand);
  for (int family : {layer::kHoleCard1, layer::kHoleCard2}) {
    const LayerItem* card = p.pane->scene().layerItem(family + cid);
    EXPECT_TRUE(card->contents().empty() || card->contents() == "nocards") << card->contents();
  }
  // Ann's raise lies before her at once, and goes into the pot when the
  // street closes.
  p.pane->nextprevaction(1);
  EXPECT_EQ(p.pane->scene().layerItem(layer::kChipText + ann)->text(), "300");
  EXPECT_GT(p.pane->scene().layerItem(layer::kChipImage + ann)->opacity(), 0.5);
  p.pane->nextprevaction(1);
  ASSERT_TRUE(p.pane->replayer().state().streetComplete());
  EXPECT_LT(p.pane->scene().layerItem(layer::kChipImage + ann)->opacity(), 0.01);
  EXPECT_EQ(p.pane->scene().layerItem(layer::kPotChips)->contents(), "pot600g");
}

TEST(TableDrawing, TheStreetsHandHistoryShowsBesideTheTable) {
  Pane p(true);
  auto* view = p.pane->findChild<QPlainTextEdit*>("actiontext");
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(view->isVisibleTo(p.pane.get()));
  EXPECT_TRUE(view->isReadOnly());
  struct Step {
    std::function<void()> move;
    std::string lines;
  };
  const std::vector<Step> steps = {
      {[] {}, "Ann: posts small blind 50\nBob: posts big blind 100\n*** HOLE CARDS ***"},
      {[&] { p.pane->nextprevaction(1); },
       "Ann: posts small blind 50\nBob: posts big blind 100\n*** HOLE CARDS ***\nCid: folds"},
      // A new street shows its own lines only.
      {[&] { p.pane->nextprevstreet(1); }, "*** FLOP *** [As 7h 2d]"},
      {[&] { p.pane->nextprevaction(1); }, "*** FLOP *** [As 7h 2d]\nBob: bets 100"},
      {[&] { p.pane->gotoendofhand(); },
       "*** RIVER *** [As 7h 2d Kc] [9c]\nBob: checks\nAnn: checks\nAnn collected 1000 from pot"},
  };
  for (const Step& s : steps) {
    s.move();
    // The view ends with the street's last line (the text's final line
    // feed makes no line of its own).
    QString shown = view->toPlainText();
    while (shown.endsWith('\n')) shown.chop(1);
    EXPECT_EQ(shown.toStdString(), s.lines);
  }
  // Its end is in sight.
  EXPECT_EQ(view->textCursor().position(), view->document()->characterCount() - 1);
}

TEST(TableDrawing, TheStatusLineShowsAPartialHandsWarningWhole) {
  SessionBuilder b(3, "SNG");
  HandPlan h = testing::basicHand(3);
  h.partial = true;
  h.streets = {{{1, 0, 50}, {2, 1, 100}, {0}, {3, 2}, {3, 0}}};
  b.hand(h).hero(h.players[2]);
  Pane p(true, b.build());
  const std::string warning =
      "The history file contained only partial information for this hand.  Some of the "
      "information may be incorrect.";
  ASSERT_EQ(p.pane->tableMessage().toStdString(), warning);
  const TableScene::DrawnText drawn = p.pane->scene().statusLine();
  ASSERT_FALSE(drawn.lines.isEmpty());
  // Every line fits the box, the lines fit its height, and together they
  // are the whole message.
  const QFontMetricsF metrics(drawn.font);
  for (const QString& line : drawn.lines)
    EXPECT_LE(metrics.horizontalAdvance(line), drawn.box.width()) << line.toStdString();
  EXPECT_LE(drawn.lines.size() * drawn.lineHeight, drawn.box.height() + 0.5);
  EXPECT_EQ(drawn.lines.join(' ').toStdString(), warning);
}

}  // namespace
}  // namespace tarnwick::replayer
