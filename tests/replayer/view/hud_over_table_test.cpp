// The HUD's panels over the replayer's own table (offscreen): the table is
// drawn as the Replayer tab shows it at the end of a hand (made hands
// shown, the welcome text in the header), the HUD scene is built for it as
// the HUD builds it for the replayer's window, and no panel may cover the
// table's own texts and cards: the made-hand labels, the names and stacks,
// the hole cards, the dealer button at any seat, the header texts and the
// status line, at every seat count, in a window of the table's own size and
// in a wider one. With TARNWICK_RENDER_DIR set, each table is written there
// with its panels, in every theme and at both sizes.

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPainter>
#include <cmath>

#include "common/QtTestApp.h"
#include "hud/HudScene.h"
#include "hud/view/HudPainter.h"
#include "replayer/support/SessionBuilder.h"
#include "replayer/view/ReplayerPane.h"
#include "replayer/view/TableScene.h"
#include "settings/Theme.h"

namespace tarnwick::replayer {
namespace {

using testing::HandPlan;
using testing::Rec;
using testing::SessionBuilder;

// Every seat calls to a showdown; every seat's cards are known, so every
// seat shows its made hand at the end.
std::shared_ptr<const SessionFile> showdownTable(int seats, std::vector<std::string>& names) {
  SessionBuilder b(seats, "SNG");
  HandPlan h = testing::basicHand(seats);
  h.board = "AS7H2DKC9C";
  const char* holes[][2] = {{"KH", "KD"}, {"JD", "TD"}, {"8S", "8D"}, {"5C", "6C"}, {"QD", "JH"},
                            {"3S", "4S"}, {"AH", "JC"}, {"TH", "9H"}, {"2C", "2H"}, {"7S", "7C"}};
  std::vector<Rec> preflop = {{1, 0, 50}, {2, 1, 100}, {0}}, flop = {{0}}, turn = {{0}},
                   river = {{0}};
  for (int i = 0; i < seats; ++i) {
    h.cards[i] = {holes[i][0], holes[i][1]};
    h.players[i] = i == 1 ? "k1tt9nM1nDeLuxe" : h.players[i];
    if (i >= 2) preflop.push_back({5, i, 100});
    for (auto* street : {&flop, &turn, &river}) street->push_back({4, i});
  }
  preflop.push_back({5, 0, 50});
  preflop.push_back({4, 1});
  const int64_t pot = 100 * seats;
  for (Rec r : {Rec{82}, Rec{10, 0, pot}, Rec{11, 0, pot}, Rec{13, -1, pot}, Rec{9}})
    river.push_back(r);
  h.streets = {preflop, flop, turn, river};
  b.hand(h).hero(h.players[static_cast<size_t>(seats - 1)]);
  names.clear();
  for (int i = 0; i < seats; ++i) names.push_back(h.players[i]);
  return b.build();
}

// The replayer's table as the HUD gets it: the scene drawn `width` pixels
// wide at (0, 0), the session's players seated.
hud::HudTable hudTableOf(ReplayerPane& pane, const std::vector<std::string>& names, int width,
                         int height) {
  const int seats = static_cast<int>(names.size());
  hud::HudTable t;
  t.key = t.sessionId = hud::kReplayerKey;
  t.replayer = true;
  t.site = "ps";
  t.window = {"Poker Stars: test", "", 0, 0, static_cast<double>(width),
              static_cast<double>(height), true};
  t.seatCount = seats;
  t.heroSeat = pane.replayer().state().heroSeat;
  for (int i = 0; i < seats; ++i) {
    hud::SeatStats& s = t.seats[static_cast<size_t>(i)];
    s.name = names[static_cast<size_t>(i)];
    s.counts.thp = 40;
    s.counts.at(hud::Count::vpp, 1) = 10 + i;
    s.counts.at(hud::Count::prp, 1) = 4;
    s.holeCards = {"AS", "KH"};
    s.mvalue = 12.5f;
    s.bbcount = 40;
  }
  t.handCount = 40;
  t.computed = true;
  return t;
}

QString renderDir() {
  const QString dir = qEnvironmentVariable("TARNWICK_RENDER_DIR");
  if (!dir.isEmpty()) QDir().mkpath(dir);
  return dir;
}

TEST(HudOverTable, PanelsCoverNoTextOfTheTable) {
  testing::qtTestApp();
  const QString dir = renderDir();
  struct Slots {
    const char* name;
    std::array<int, 6> ids;
  };
  // Three rows of statistics (the tallest panels), and the name alone.
  const Slots sets[] = {{"stats", {17, 0, 1, 2, 3, 20}}, {"names", {0, 0, 0, 0, 0, 0}}};
  for (int seats = 2; seats <= 10; ++seats) {
    for (int theme = 0; theme < kThemeCount; ++theme) {
      SCOPED_TRACE(std::to_string(seats) + " seats, theme " + std::to_string(theme));
      FakeScheduler clock;
      ReplayerPaneHost host;
      host.sessionTotalCount = [] { return 1; };
      ReplayerPane pane(host, nullptr, &clock);
      pane.setEquitySynchronous(true);
      pane.setDealCount(200);
      pane.scene().setInstant(true);
      pane.settheme(theme);
      std::vector<std::string> names;
      ASSERT_TRUE(pane.showSession(showdownTable(seats, names)));
      clock.advance(6);
      pane.table().setTableBannerMessage("Welcome to Tarnwick");
      pane.gotoendofhand();
      clock.advance(1.2);
      pane.flush();
      pane.scene().finishAnimations();
      // 430: the table of the smallest main window, its seats compact.
      for (const int width : {430, 732, 1100}) {
        SCOPED_TRACE(width);
        const QImage table = pane.render(width);
        pane.scene().setCompactSeats(width == 430);
        const QRectF source = pane.scene().sceneRect();
        const double k = width / source.width();  // pixels per scene unit

        // The table's own texts that show, in render pixels.
        std::vector<QRectF> texts;
        for (int slot = 0; slot < kSeats; ++slot) {
          // A made-hand label is its box (its text layer is wider than the
          // text); a name is its line on the plate.
          for (int family : {layer::kMadeHandImage, layer::kName, layer::kHoleCard1, layer::kHoleCard2}) {
            const LayerItem* item = pane.scene().layerItem(family + slot);
            const Layer& l = pane.table().layers()[family + slot];
            if (l.opacity <= 0 || (family == layer::kName && l.plainText().empty())) continue;
            if (family == layer::kMadeHandImage && l.width <= 0) continue;
            if ((family == layer::kHoleCard1 || family == layer::kHoleCard2) &&
                (l.contents.empty() || l.contents == "nocards"))
              continue;
            // A picture as drawn (the compact arrangement moves cards and
            // made-hand boxes).
            QRectF r = family == layer::kName
                           ? item->sceneBoundingRect()
                           : item->mapRectToScene(pane.scene().pictureRect(family + slot, item->size()));
            // A name is centred on its seat's plate.
            if (family == layer::kName) {
              const SeatPlaces& place = pane.table().layout().places[static_cast<size_t>(slot)];
              r = r.intersected(TableScene::toScene(place.backgroundRect()));
            }
            texts.push_back(QRectF((r.x() - source.x()) * k, (r.y() - source.y()) * k, r.width() * k,
                                   r.height() * k));
          }
        }
        ASSERT_GE(texts.size(), static_cast<size_t>(4 * seats)) << "made hands, names and cards show";
        // The dealer button wherever it may stand: at every seat's place.
        for (int seat = 0; seat < seats; ++seat) {
          const int slot = pane.replayer().state().seatSlots[static_cast<size_t>(seat)];
          ASSERT_GE(slot, 0);
          const TablePoint b = pane.table().layout().places[static_cast<size_t>(slot)].dealerButton;
          const QRectF r = TableScene::toScene(TableRect{b.x, b.y, kButtonSize, kButtonSize});
          texts.push_back(QRectF((r.x() - source.x()) * k, (r.y() - source.y()) * k, r.width() * k,
                                 r.height() * k));
        }
        // The header's texts and the status line.
        const QRectF header = TableScene::toScene(kHeaderArea);
        const QRectF status = TableScene::toScene(kStatusArea);
        for (QRectF r : {QRectF(header.left() + 4, header.top() + 3, header.width() - 8, 33),
                         QRectF(status.left() + 150, status.top(), status.width() - 150,
                                status.height())})
          texts.push_back(QRectF((r.x() - source.x()) * k, (r.y() - source.y()) * k, r.width() * k,
                                 r.height() * k));

        for (const Slots& set : sets) {
          SCOPED_TRACE(set.name);
          hud::HudSnapshot snap;
          snap.settings.statSlots = std::string(set.name) == "names"
                                        ? hud::StatSlots{}
                                        : hud::StatSlots::fromPreferences(set.ids);
          snap.settings.hudOnPlayback = true;
          snap.playbackPaneVisible = true;
          snap.window = snap.panels = hud::Visibility::Show;
          snap.tables = {hudTableOf(pane, names, width, table.height())};
          hud::HudPainter painter;
          const hud::HudScene scene = hud::buildScene(snap, painter.measurer());
          const std::vector<hud::RectF> panels = scene.panelRects();
          ASSERT_EQ(panels.size(), static_cast<size_t>(seats + 1));
          for (const hud::RectF& p : panels) {
            const QRectF panel(p.x, p.y, p.w, p.h);
            EXPECT_TRUE(QRectF(0, 0, width, table.height()).contains(panel))
                << "a panel leaves the table at " << p.x << ", " << p.y;
            for (const QRectF& t : texts)
              EXPECT_FALSE(panel.intersects(t.adjusted(1, 1, -1, -1)))
                  << "panel at " << p.x << ", " << p.y << " " << p.w << " x " << p.h
                  << " covers the text at " << t.x() << ", " << t.y() << " " << t.width() << " x "
                  << t.height();
          }
          if (!dir.isEmpty()) {
            QImage shot = table;
            QPainter paint(&shot);
            painter.paint(paint, scene);
            paint.end();
            shot.save(QString("%1/hud-table-%2-seats-theme-%3-%4-%5.png")
                          .arg(dir)
                          .arg(seats)
                          .arg(theme)
                          .arg(set.name)
                          .arg(width));
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace tarnwick::replayer
