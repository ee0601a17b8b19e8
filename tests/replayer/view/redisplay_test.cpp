// What the replayer draws again and what it leaves alone: new hands after
// the hand shown change nothing on the table but its hand count (no deal
// again, no animation), the next seat to act blinks only while the table is
// in sight, and a blink repaints only the part of that seat's plate that
// changed, nothing else of the pane.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGraphicsItem>
#include <QImage>
#include <QPaintEvent>
#include <QScreen>
#include <map>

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

// The paint events a widget and its children receive: what each repaints.
class PaintSpy : public QObject {
 public:
  explicit PaintSpy(QWidget& top) {
    top.installEventFilter(this);
    for (QWidget* w : top.findChildren<QWidget*>()) w->installEventFilter(this);
  }
  std::map<QObject*, QRegion> painted;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) painted[watched] += static_cast<QPaintEvent*>(event)->region();
    return false;
  }
};

long long areaOf(const QRegion& r) {
  long long a = 0;
  for (const QRect& rect : r) a += 1LL * rect.width() * rect.height();
  return a;
}

TEST(ReplayerRedisplay, ABlinkRepaintsOnlyWhatChangedOfTheSeatsPlate) {
  Rig rig;
  ReplayerPane& pane = *rig.pane;
  pane.resize(1200, 800);
  pane.show();
  auto drain = [] {
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
  };
  // At rest: the move's chips, flashes and messages over, the welcome
  // banner gone, and a blink on and off since (an even number of blinks:
  // the seat is lit).
  constexpr double kRest = 21;
  rig.clock.advance(kRest - 1);
  pane.scene().finishAnimations();
  drain();
  rig.clock.advance(1);
  drain();
  const int seat = pane.table().nextToActSeat();
  ASSERT_GE(seat, 0);
  const int slot = pane.replayer().state().seatSlots[static_cast<size_t>(seat)];
  QWidget* viewport = pane.view().viewport();
  const QRect plate =
      pane.view()
          .mapFromScene(pane.scene().layerItem(layer::kBackground + slot)->sceneBoundingRect())
          .boundingRect();
  // What the window shows of the table, as the screen has it.
  auto shown = [&] {
    const QPoint at = viewport->mapTo(viewport->window(), QPoint(0, 0));
    return viewport->screen()
        ->grabWindow(viewport->window()->winId(), at.x(), at.y(), viewport->width(),
                     viewport->height())
        .toImage();
  };
  // The same table after as long, drawn whole for the first time by a pane
  // of its own.
  auto drawnAnew = [&](double seconds) {
    FakeScheduler clock;
    ReplayerPaneHost host;
    host.sessionTotalCount = [] { return 1; };
    ReplayerPane other(host, nullptr, &clock);
    other.setEquitySynchronous(true);
    EXPECT_TRUE(other.showSession(handsOf(2)));
    other.resize(pane.size());
    clock.advance(seconds);
    other.scene().finishAnimations();
    return other.view().viewport()->grab().toImage();
  };
  PaintSpy spy(pane);
  const std::string lit = rig.background(slot);
  for (int blink = 1; blink <= 4; ++blink) {
    SCOPED_TRACE("blink " + std::to_string(blink));
    spy.painted.clear();
    rig.clock.advance(0.5);
    drain();
    EXPECT_EQ(rig.background(slot) == lit, blink % 2 == 0);
    // Only the table's view repainted, inside the plate and less than it
    // (its name plate changes, not the panel under its cards); the control
    // bar, the hand field among it, not at all.
    ASSERT_EQ(spy.painted.size(), 1u);
    ASSERT_EQ(spy.painted.begin()->first, viewport);
    const QRegion repainted = spy.painted.begin()->second;
    EXPECT_TRUE(plate.adjusted(-3, -3, 3, 3).contains(repainted.boundingRect()))
        << repainted.boundingRect().x() << "," << repainted.boundingRect().y() << " "
        << repainted.boundingRect().width() << "x" << repainted.boundingRect().height();
    EXPECT_GT(areaOf(repainted), 0);
    EXPECT_LT(areaOf(repainted), 1LL * plate.width() * plate.height() * 2 / 3);
    // And the screen shows what the whole table drawn anew shows.
    const QImage onScreen = shown();
    const QImage whole = drawnAnew(kRest + 0.5 * blink);
    ASSERT_EQ(onScreen.size(), whole.size());
    int apart = 0;
    for (int y = 0; y < onScreen.height(); ++y)
      for (int x = 0; x < onScreen.width(); ++x) apart += onScreen.pixel(x, y) != whole.pixel(x, y);
    EXPECT_EQ(apart, 0);
  }
}

}  // namespace
}  // namespace tarnwick::replayer
