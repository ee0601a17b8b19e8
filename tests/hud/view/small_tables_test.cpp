// The seat and table panels as the player reads them, with the panels'
// real font: at eight small tables of 390 x 470 on one screen, in every
// table style and seat count and with the usual statistic sets, every text
// is shown whole, inside its panel, in a font of at least the smallest
// size, and apart from its neighbours; at the clients' default table sizes
// the panels keep their size. With $TARNWICK_RENDER_DIR set, a picture per
// style and size (every seat count and statistic set) goes there.

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/QtTestApp.h"
#include "hud/HudScene.h"
#include "hud/HudTexts.h"
#include "hud/LiveSessions.h"
#include "hud/PanelGeometry.h"
#include "hud/view/HudPainter.h"

namespace tarnwick::hud {
namespace {

constexpr float kMinGap = 3;  // between two texts of a row, in pixels

struct Style {
  const char* name;
  const char* site;  // "ft", "ps"; "" the replayer table
  int style;
  bool avatars = false;
};
const Style kStyles[] = {
    {"fulltilt-0", "ft", 0},     {"fulltilt-0-avatars", "ft", 0, true}, {"fulltilt-1", "ft", 1},
    {"pokerstars-2", "ps", 2},   {"pokerstars-3", "ps", 3},   {"pokerstars-4", "ps", 4},
    {"pokerstars-5", "ps", 5},   {"pokerstars-6", "ps", 6},   {"pokerstars-7", "ps", 7},
    {"pokerstars-8", "ps", 8},   {"pokerstars-9", "ps", 9},   {"pokerstars-10", "ps", 10},
    {"pokerstars-11", "ps", 11}, {"pokerstars-12", "ps", 12}, {"replayer", "", 13},
};

// The figures of a seat: the "16%" beside "4.3%" over 608 hands,
// and the widest forms (100%, inf., 1.2K, a long name) at other seats.
SeatStats seatFigures(int i) {
  SeatStats s;
  SeatCounts& c = s.counts;
  const char* names[] = {"Hero", "xX_RiverRat_Xx", "Bob", "Ångström", "Gambit77",
                         "Lu",   "Nadia",          "WWWWWWWWWW", "Q", "Mmmmmm"};
  s.name = names[i % 10];
  if (i % 3 == 0) {
    c.thp = 608;
    c.at(Count::vpp, 1) = 97;  // 16%
    c.at(Count::prp, 1) = 26;  // 4.3%
    c.at(Count::betraise, 0) = 5;
    c.at(Count::calls, 0) = 2;  // 2.5
  } else if (i % 3 == 1) {
    c.thp = 1234;  // 1.2K
    c.at(Count::vpp, 1) = 1234;  // 100%
    c.at(Count::prp, 1) = 1234;
    c.at(Count::betraise, 0) = 7;  // inf.
  } else {
    c.thp = 88;
    c.at(Count::vpp, 1) = 7;  // 8.0%
    c.at(Count::prp, 1) = 7;
    c.at(Count::betraise, 0) = 100;
    c.at(Count::calls, 0) = 3;  // 33.3
  }
  s.afquotient = aggressionQuotients(c);
  s.holeCards = {i % 2 ? "AS" : "TD", i % 2 ? "KH" : "9C"};
  s.mvalue = 150.6f;
  s.bbcount = 48.5f;
  return s;
}

HudTable tableOf(const Style& st, int seats, double w, double h) {
  HudTable t;
  t.key = t.sessionId = std::string(st.name) + " " + std::to_string(seats);
  t.replayer = st.site[0] == '\0';
  t.site = t.replayer ? "ps" : st.site;
  if (t.replayer) t.key = kReplayerKey;
  t.entry.seats = seats;
  t.window = {t.key, t.site == "ft" ? "Full Tilt Poker" : "PokerStars", 0, 0, w, h, true};
  t.seatCount = t.sessionSeats = seats;
  t.computed = true;
  for (int i = 0; i < seats; ++i) t.seats[static_cast<std::size_t>(i)] = seatFigures(i);
  t.heroSeat = 0;
  t.heroName = "Hero";
  t.handCount = 608;
  return t;
}

int defaultWidth(const Style& st) {
  return st.site[0] == '\0' ? 712 : std::string(st.site) == "ft" ? 794 : 760;
}
int defaultHeight(const Style& st) {
  return st.site[0] == '\0' ? 654 : std::string(st.site) == "ft" ? 569 : 548;
}

HudSnapshot snapshotOf(const Style& st, HudTable table, const std::array<int, kPanelSlots>& ids) {
  HudSnapshot s;
  s.tables.push_back(std::move(table));
  s.settings.statSlots = StatSlots::fromPreferences(ids);
  s.settings.hudOnPlayback = true;
  s.playbackPaneVisible = true;
  s.window = s.panels = Visibility::Show;
  s.frontWindow = 0;
  s.ftIsDotcom = true;
  s.styles.ftTableStyle = st.style;
  s.styles.ftAvatarsOn = st.avatars;
  s.styles.psTableStyle = std::clamp(st.style, 2, 12);
  return s;
}

// The statistic sets: the default one (hole cards; VPIP, PFR; AF, hands),
// all six slots with the hole cards beside VPIP, and three over two rows.
const std::array<int, kPanelSlots> kSlotSets[] = {
    {0, 0, 0, 0, 0, 0},
    {17, 1, 2, 3, 20, 14},
    {1, 2, 0, 0, 3, 0},
};

QImage tablePicture(int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(QColor(22, 24, 28));
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(58, 40, 26));
  p.drawEllipse(QRectF(w * 0.07, h * 0.13, w * 0.86, h * 0.7));
  p.setBrush(QColor(24, 96, 56));
  p.drawEllipse(QRectF(w * 0.1, h * 0.17, w * 0.8, h * 0.62));
  return img;
}

QString renderFolder() {
  const QString folder = QString::fromLocal8Bit(qgetenv("TARNWICK_RENDER_DIR"));
  QDir().mkpath(folder);
  return folder;
}

struct Problems {
  std::ostringstream text;
  int count = 0;
  void add(const std::string& where, const std::string& what) {
    if (++count <= 40) text << where << ": " << what << "\n";
  }
};

// What a player could not read in one table's scene.
void check(const HudScene& scene, HudPainter& painter, const std::string& where, Problems& p) {
  // Each text follows the panel it is drawn in.
  std::vector<const SceneItem*> texts, homes;
  const SceneItem* panel = nullptr;
  for (const SceneItem& i : scene.items) {
    if (i.kind == SceneItem::Kind::seatPanel || i.kind == SceneItem::Kind::tablePanel) panel = &i;
    if (i.kind != SceneItem::Kind::text) continue;
    texts.push_back(&i);
    homes.push_back(panel);
    const std::string what = "\"" + i.text + "\"";
    if (i.pixelSize + 0.01f < kFontSizeMin)
      p.add(where, what + " in a font of " + std::to_string(i.pixelSize) + " px");
    const TextSize size = painter.measure(i.text, i.pixelSize);
    if (size.w > i.maxWidth + 0.5f)
      p.add(where, what + " cut: " + std::to_string(size.w) + " px in " +
                       std::to_string(i.maxWidth));
    const RectF& r = panel ? panel->rect : RectF{};
    if (!(i.rect.x >= r.x && i.rect.x + i.rect.w <= r.x + r.w && i.rect.y >= r.y &&
          i.rect.y + i.rect.h <= r.y + r.h))
      p.add(where, what + " outside its panel");
  }
  // Two texts of a panel: side by side, apart; one over the other, not on
  // each other.
  for (std::size_t a = 0; a < texts.size(); ++a)
    for (std::size_t b = a + 1; b < texts.size(); ++b) {
      if (!homes[a] || homes[a] != homes[b]) continue;
      const RectF& r = texts[a]->rect;
      const RectF& s = texts[b]->rect;
      const float vOverlap = std::min(r.y + r.h, s.y + s.h) - std::max(r.y, s.y);
      const float hGap = std::max(s.x - (r.x + r.w), r.x - (s.x + s.w));
      const bool sideBySide = vOverlap > std::min(r.h, s.h) / 2;
      if (sideBySide && hGap < kMinGap)
        p.add(where, "\"" + texts[a]->text + "\" and \"" + texts[b]->text + "\" " +
                         std::to_string(hGap) + " px apart");
      if (!sideBySide && vOverlap > 0 && hGap < 0)
        p.add(where, "\"" + texts[a]->text + "\" over \"" + texts[b]->text + "\" by " +
                         std::to_string(vOverlap) + " px");
    }
}

TEST(HudPanelsAtSmallTables, EveryTextIsWholeInsideItsPanelAndApartFromItsNeighbours) {
  testing::qtTestApp();
  HudPainter painter;
  const MeasureText measure = painter.measurer();
  Problems problems;
  // The pictures take most of the time: made when asked for.
  const bool render = !qgetenv("TARNWICK_RENDER_DIR").isEmpty();
  const QString folder = render ? renderFolder() : QString();
  for (const bool small : {true, false}) {
    for (const Style& st : kStyles) {
      const int w = small ? 390 : defaultWidth(st), h = small ? 470 : defaultHeight(st);
      // One picture per style and size: a row per statistic set, a column
      // per seat count 2-10.
      QImage sheet;
      QPainter sp;
      if (render) {
        sheet = QImage(w * 9, h * 3, QImage::Format_RGB32);
        sheet.fill(Qt::black);
        sp.begin(&sheet);
      }
      for (std::size_t set = 0; set < std::size(kSlotSets); ++set)
        for (int seats = 2; seats <= 10; ++seats) {
          const HudSnapshot snap = snapshotOf(st, tableOf(st, seats, w, h), kSlotSets[set]);
          const HudScene scene = buildScene(snap, measure);
          std::ostringstream where;
          where << st.name << " " << w << "x" << h << ", " << seats << " seats, set " << set;
          if (small) check(scene, painter, where.str(), problems);
          if (!small) {
            // The clients' own sizes: the panels as they always were.
            for (const SceneItem& i : scene.items)
              if (i.kind == SceneItem::Kind::seatPanel &&
                  (i.rect.w != 60 || (i.rect.h != 35 && i.rect.h != 50)))
                problems.add(where.str(), "a seat panel of " + std::to_string(i.rect.w) + " x " +
                                              std::to_string(i.rect.h));
          }
          if (!render) continue;
          QImage shot = tablePicture(w, h);
          QPainter tp(&shot);
          if (!scene.tables.empty()) painter.paint(tp, scene, scene.tables.front(), QPointF(0, 0));
          tp.end();
          sp.drawImage((seats - 2) * w, static_cast<int>(set) * h, shot);
        }
      if (!render) continue;
      sp.end();
      sheet.save(folder + QString("/hud-%1-%2.png").arg(st.name).arg(small ? "390x470" : "default"));
    }
  }
  EXPECT_EQ(problems.count, 0) << problems.text.str();
}

}  // namespace
}  // namespace tarnwick::hud
