// What the replayer draws again and what it leaves alone: new hands after
// the hand shown change nothing on the table but its hand count (no deal
// again, no animation), and the next seat to act blinks only while the
// table is in sight.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>

#include "common/QtTestApp.h"
#include "replayer/support/SessionBuilder.h"
#include "replayer/view/ReplayerPane.h"
#include "replayer/view/TableScene.h"

namespace tarnwick::replayer {
namespace {

using testing::HandPlan;
using testing::SessionBuilder;

// `hands` hands of three seats; the preflop of each waits on the button.
std::shared_ptr<const SessionFile> handsOf(int hands) {
  SessionBuilder b(3, "SNG");
  HandPlan h = testing::basicHand(3);
  h.board = "AS7H2DKC9C";
  h.cards = {{0, {"QS", "QH"}}, {1, {"JD", "TD"}}, {2, {"8C", "8D"}}};
  h.streets = {{{1, 0, 50}, {2, 1, 100}, {0}, {3, 2}, {5, 0, 50}, {4, 1}},
               {{0}, {4, 0}, {4, 1}},
               {{0}, {4, 0}, {4, 1}},
               {{0}, {4, 0}, {4, 1}, {82}, {10, 0, 200}, {11, 0, 200}}};
  h.folds[2] = 0;
  for (int i = 0; i < hands; ++i) b.hand(h);
  b.hero(h.players[2]);
  return std::make_shared<const SessionFile>(b.file());
}

struct Rig {
  FakeScheduler clock;
  std::unique_ptr<ReplayerPane> pane;
  Rig() {
    testing::qtTestApp();
    ReplayerPaneHost host;
    host.sessionTotalCount = [] { return 1; };
    pane = std::make_unique<ReplayerPane>(host, nullptr, &clock);
    pane->setEquitySynchronous(true);
    EXPECT_TRUE(pane->showSession(handsOf(2)));
    settle();
  }
  void settle() {
    pane->scene().finishAnimations();
    QCoreApplication::processEvents();
  }
  const std::string& background(int slot) const {
    return pane->table().layers()[layer::kBackground + slot].contents;
  }
};

TEST(ReplayerRedisplay, NewHandsAfterTheHandShownRedrawOnlyTheHandCount) {
  Rig rig;
  const Position at = rig.pane->replayer().position();
  EXPECT_EQ(rig.pane->table().extras().handCount, "2 hands");
  constexpr int kWidth = 732;
  const QImage before = rig.pane->render(kWidth);

  ASSERT_TRUE(rig.pane->updateCurrentSession(handsOf(3)));
  EXPECT_EQ(rig.pane->replayer().position(), at);
  EXPECT_EQ(rig.pane->replayer().handCount(), 3);
  // Nothing dealt again, nothing moving.
  EXPECT_EQ(rig.pane->scene().runningAnimations(), 0);
  EXPECT_EQ(rig.pane->table().extras().handCount, "3 hands");
  // What the table shows differs only in the header, where the count is.
  const QImage after = rig.pane->render(kWidth);
  ASSERT_EQ(after.size(), before.size());
  QRect differs;
  for (int y = 0; y < after.height(); ++y)
    for (int x = 0; x < after.width(); ++x)
      if (after.pixel(x, y) != before.pixel(x, y)) differs |= QRect(x, y, 1, 1);
  const QRectF scene = rig.pane->scene().sceneRect();
  const double k = kWidth / scene.width();
  const QRectF header = TableScene::toScene(kHeaderArea);
  const QRectF headerPixels((header.x() - scene.x()) * k, (header.y() - scene.y()) * k,
                            header.width() * k, header.height() * k);
  EXPECT_FALSE(differs.isEmpty());
  EXPECT_TRUE(headerPixels.contains(QRectF(differs)))
      << differs.x() << ", " << differs.y() << " " << differs.width() << " x " << differs.height();

  // A grown session whose hand shown changed is set up again.
  SessionFile changedHand = *handsOf(4);
  changedHand.hands[0].header.seats[0].s += 100;
  ASSERT_TRUE(rig.pane->updateCurrentSession(std::make_shared<const SessionFile>(changedHand)));
  EXPECT_EQ(rig.pane->replayer().state().seats[0].startingStack,
            changedHand.hands[0].header.seats[0].s);
}

TEST(ReplayerRedisplay, TheNextSeatToActBlinksOnlyInSight) {
  Rig rig;
  const int seat = rig.pane->table().nextToActSeat();
  ASSERT_GE(seat, 0);
  const int slot = rig.pane->replayer().state().seatSlots[static_cast<size_t>(seat)];
  const std::string lit = rig.background(slot);
  // In sight: off and on every half second, switching at once.
  rig.clock.advance(0.5);
  rig.pane->flush();
  EXPECT_NE(rig.background(slot), lit);
  EXPECT_FALSE(rig.pane->scene().layerItem(layer::kBackground + slot)->animating());
  rig.clock.advance(0.5);
  rig.pane->flush();
  EXPECT_EQ(rig.background(slot), lit);
  rig.clock.advance(0.5);
  rig.pane->flush();
  EXPECT_NE(rig.background(slot), lit);

  // Another tab in front: lit, and it stays so while the tab is away.
  rig.pane->setInFront(false);
  EXPECT_EQ(rig.background(slot), lit);
  for (int i = 0; i < 6; ++i) {
    rig.clock.advance(0.5);
    rig.pane->flush();
    EXPECT_EQ(rig.background(slot), lit);
  }

  // Back in front: it blinks again.
  rig.pane->setInFront(true);
  rig.clock.advance(0.5);
  rig.pane->flush();
  EXPECT_NE(rig.background(slot), lit);
}

}  // namespace
}  // namespace tarnwick::replayer
