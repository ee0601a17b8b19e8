// The graph pane's drawings on the recording canvas: a tournament's stack
// lines with a table move, a seat change, a sat-out hand and rising blinds;
// M-zone and big-blind labels; a cash session's segments and results box;
// the pots graph's views and filters; the current hand, window pointers and
// player-count marks; the axes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "panes/RecordingCanvas.h"
#include "panes/graph/GraphChart.h"
#include "panes/graph/WickGraph.h"
#include "panes/support/GraphFixtures.h"
#include "panes/support/TextBoxes.h"
#include "settings/ThemeColours.h"

namespace tarnwick::panes {
namespace {

using testing::FakeGraphSource;
using Kind = Shape::Kind;

constexpr double kW = 860, kH = 420;
const ThemeColours kColours(0);

GraphSettings settingsFor(const std::string& id, int hands, std::array<int, 4> players,
                          int type = 2) {
  GraphSettings s = testing::graphSettings(id, hands, players, type);
  s.showinflections = false;
  return s;
}

GraphPublished publish(FakeGraphSource& source, const GraphSettings& s) {
  QueuedMainThread main;
  WickGraph pane(source, main);
  auto r = pane.generateData(s, [] { return false; });
  EXPECT_TRUE(r);
  return {s, r ? *r : GraphResult{}};
}

struct Drawn {
  RecordingCanvas canvas{kW, kH};
  GraphDrawn out;
};

std::unique_ptr<Drawn> draw(const GraphPublished& p, int curhand = 1) {
  auto d = std::make_unique<Drawn>();
  GraphView v;
  v.curhand = curhand;
  d->out = drawGraph(d->canvas, p, v);
  return d;
}

std::vector<const Shape*> paths(const RecordingCanvas& c, Rgba colour, double width) {
  std::vector<const Shape*> out;
  for (const Shape* s : c.ofKind(Kind::Path))
    if (s->pen.colour == colour && s->pen.width == width) out.push_back(s);
  return out;
}

bool hasFill(const RecordingCanvas& c, Rgba colour, RectF r) {
  for (const RectF& f : c.fillsOf(colour))
    if (std::fabs(f.x - r.x) < 1e-6 && std::fabs(f.y - r.y) < 1e-6 &&
        std::fabs(f.w - r.w) < 1e-6 && std::fabs(f.h - r.h) < 1e-6)
      return true;
  return false;
}

// A tournament of 80 hands at 9 seats: the hero moves from table Alpha to
// Beta at hand 57; A changes seat at hand 31 and sits out hand 20, losing
// 10 chips a hand; blinds 10/20, then 15/30 with ante 5 from hand 40.
struct Tournament : FakeGraphSource {
  Tournament() : FakeGraphSource("T80", 9) {
    player(0, "Hero", {{1, 56, 0, "Alpha"}, {57, 80, 4, "Beta"}});
    player(1, "A", {{1, 30, 1, "Alpha"}, {31, 80, 5, "Alpha"}});
    for (int h = 1; h <= 80; ++h) {
      std::vector<std::int64_t> stacks(9, 1500);
      const std::int64_t a = 3000 - 10 * (h - 1);
      stacks[h <= 30 ? 1 : 5] = a;
      stacks[h <= 56 ? 0 : 4] = 1500;
      HandRow& r = h < 40 ? hand(stacks, 10, 20) : hand(stacks, 15, 30, 5);
      r.change.set(h <= 30 ? 1 : 5, -10);
      if (h == 20) r.sittingout.set(1, 1);
    }
  }
};

TEST(GraphStacks, TournamentLinesTableLabelsAndBlindLevels) {
  Tournament source;
  const GraphPublished p = publish(source, settingsFor("T80", 80, {1, 2, 0, 0}));
  const auto d = draw(p);
  const double w = kW / 80;
  const double s = kH / static_cast<double>(p.result.maxchips + 1);
  const Rgba aColour = kColours.getPlayer2Color();

  // A's solid line: up to the sat-out hand, on from its end and, after the
  // seat change at hand 31, on from the same point: no gap, ending at the
  // stack after hand 80.
  const auto solid = paths(d->canvas, aColour, 3.0);
  ASSERT_EQ(solid.size(), 3u);
  EXPECT_EQ(solid[0]->points.back(), (PointF{std::trunc(19 * w), (3000 - 10 * 19) * s}));
  EXPECT_EQ(solid[1]->points.front(), (PointF{std::trunc(20 * w), (3000 - 10 * 20) * s}));
  EXPECT_EQ(solid[2]->points.front(), solid[1]->points.back());
  EXPECT_EQ(solid[2]->points.front(), (PointF{std::trunc(30 * w), (3000 - 10 * 30) * s}));
  EXPECT_EQ(solid[2]->points.back(), (PointF{std::trunc(80 * w), (3000 - 10 * 80) * s}));
  // The sat-out hand on the dashed line, 1.5 wide, 3 on 3 off.
  const auto dashed = paths(d->canvas, aColour, 1.5);
  ASSERT_EQ(dashed.size(), 1u);
  EXPECT_EQ(dashed[0]->pen.dashes, (std::vector<double>{3.0, 3.0}));
  EXPECT_EQ(dashed[0]->points,
            (std::vector<PointF>{{std::trunc(19 * w), (3000 - 190) * s},
                                 {std::trunc(20 * w), (3000 - 200) * s}}));

  // "table" labels at hand 1 and at the move, turned, right of the column.
  std::vector<std::pair<std::string, double>> turned;
  for (const Shape* t : d->canvas.ofKind(Kind::TurnedText)) turned.emplace_back(t->text, t->at.x);
  EXPECT_EQ(turned, (std::vector<std::pair<std::string, double>>{{"table Alpha", w + 10},
                                                                   {"table Beta", 57 * w + 10}}));

  // Blind texts at the first hand and at the rise, with a riser from level
  // 30 to level 50.
  EXPECT_TRUE(d->canvas.findText("10/20"));
  const Shape* rise = d->canvas.findText("5/15/30");
  ASSERT_TRUE(rise);
  // Just right of the riser (1 point wide at the column's edge), clear of it.
  EXPECT_GE(rise->at.x, std::trunc(39 * w) + 2);
  EXPECT_LE(rise->at.x, std::trunc(39 * w) + 5);
  const double lo = std::trunc(30 * s), hi = std::trunc(50 * s);
  bool riser = false;
  for (const Shape* f : d->canvas.ofKind(Kind::Frame))
    riser |= f->rect == RectF{std::trunc(39 * w), lo, 1.0, hi - lo + 1.0};
  EXPECT_TRUE(riser);
}

TEST(GraphStacks, ChipsBetweenHandsRiseAtTheColumnEdge) {
  // Hand 1 ends at 1400 (its recorded change -100); an add-on of 2000
  // before hand 2. The hand's change stays -100 and the line rises to
  // hand 2's start.
  FakeGraphSource source("R", 6);
  source.player(0, "Hero", {{1, 2, 0}});
  source.hand({1500, 1500});
  source.hand({3400, 1500});
  auto file = std::make_shared<SessionFile>();
  file->hands.resize(2);
  for (SessionHand& h : file->hands) h.header.seats[0].present = true;
  file->hands[0].header.seats[0].ch = -100;
  file->hands[1].header.seats[0].ch = 50;
  GraphSettings s = settingsFor("R", 2, {1, 0, 0, 0});
  s.file = file;
  const GraphPublished p = publish(source, s);
  EXPECT_EQ(p.result.players[0].at(1)->change, -100);
  EXPECT_EQ(p.result.players[0].at(2)->after, 3450);
  const auto d = draw(p);
  const double w = kW / 2, sc = kH / static_cast<double>(p.result.maxchips + 1);
  const auto line = paths(d->canvas, kColours.getPlayer1Color(), 3.0);
  ASSERT_EQ(line.size(), 1u);
  EXPECT_EQ(line[0]->points, (std::vector<PointF>{{0, 1500 * sc},
                                                  {w, 1400 * sc},
                                                  {w, 3400 * sc},
                                                  {2 * w, 3450 * sc}}));
}

TEST(GraphStacks, NoTableLabelsWithoutAMoveOrAHero) {
  Tournament source;
  source.sessionRow.players[0].ranges.pop_back();
  source.sessionRow.players[0].ranges[0].lasthand = 80;
  const auto d = draw(publish(source, settingsFor("T80", 80, {1, 2, 0, 0})));
  EXPECT_TRUE(d->canvas.ofKind(Kind::TurnedText).empty());
  GraphSettings nobody = settingsFor("T80", 80, {0, 2, 0, 0});
  nobody.hero = "Nobody";
  const auto e = draw(publish(source, nobody));
  EXPECT_TRUE(e->canvas.ofKind(Kind::TurnedText).empty());
  EXPECT_EQ(paths(e->canvas, kColours.getPlayer2Color(), 3.0).size(), 3u);
}

std::vector<std::string> texts(const RecordingCanvas& c, Rgba colour) {
  std::vector<std::string> out;
  for (const Shape* s : c.ofKind(Kind::Text))
    if (s->colour == colour) out.push_back(s->text);
  return out;
}

TEST(GraphStacks, MZoneAndBigBlindLabels) {
  // B: 3000 chips at 25/50, the same next hand, then 1000 after losing
  // 2000, then unchanged.
  FakeGraphSource source("M", 6);
  source.player(0, "B", {{1, 4, 0}});
  const std::int64_t stacks[] = {3000, 3000, 1000, 1000};
  for (std::int64_t st : stacks) source.hand({st, 1500}, 25, 50);
  GraphSettings s = settingsFor("M", 4, {1, 0, 0, 0});
  s.hero = "";
  s.showinflections = true;
  const Rgba b = kColours.getPlayer1Color();
  EXPECT_EQ(texts(draw(publish(source, s))->canvas, b), (std::vector<std::string>{"m=40", "m>10"}));

  // Big-blind labels: the first hand, the fall to 20 bb; 40 bb to 37 bb
  // under the same blinds gets none, a blind rise labels again.
  FakeGraphSource bb("B", 6);
  bb.player(0, "B", {{1, 4, 0}});
  bb.hand({2000, 1500}, 25, 50);
  bb.hand({1850, 1500}, 25, 50);
  bb.hand({1000, 1500}, 25, 50);
  bb.hand({1000, 1500}, 50, 100);
  s = settingsFor("B", 4, {1, 0, 0, 0});
  s.showbigblinds = true;
  EXPECT_EQ(texts(draw(publish(bb, s))->canvas, b),
            (std::vector<std::string>{"40 bb", "20 bb", "10 bb"}));
}

TEST(GraphStacks, LabelsOfOneHandAvoidEachOther) {
  FakeGraphSource source("L", 6);
  source.player(0, "P", {{1, 2, 0}});
  source.player(1, "Q", {{1, 2, 1}});
  source.hand({3000, 3010}, 25, 50);
  source.hand({3000, 3010}, 25, 50);
  GraphSettings s = settingsFor("L", 2, {1, 2, 0, 0});
  s.showinflections = true;
  const auto d = draw(publish(source, s));
  const Shape* p = d->canvas.findText("m=40");
  ASSERT_TRUE(p);
  std::vector<const Shape*> labels;
  for (const Shape* t : d->canvas.ofKind(Kind::Text))
    if (t->text == "m=40") labels.push_back(t);
  ASSERT_EQ(labels.size(), 2u);  // Q (player 2) first, then P moved 12 beyond it
  EXPECT_EQ(labels[1]->at.y - labels[0]->at.y, 12);
}

// The line boxes of the texts drawn in the given colours.
std::vector<RectF> labelBoxes(const RecordingCanvas& c, const std::vector<Rgba>& colours) {
  std::vector<RectF> out;
  for (const Shape* t : c.ofKind(Kind::Text))
    if (std::find(colours.begin(), colours.end(), t->colour) != colours.end())
      out.push_back({t->at.x, t->at.y, RecordingCanvas::modelWidth(t->text, t->size), 12});
  return out;
}

// Every label inside the chart, none overlapping another.
void expectInsideAndApart(const std::vector<RectF>& boxes) {
  for (std::size_t a = 0; a < boxes.size(); ++a) {
    const RectF& p = boxes[a];
    EXPECT_TRUE(p.x >= 0 && p.x + p.w <= kW && p.y >= 0 && p.y + p.h <= kH)
        << "label at " << p.x << "," << p.y << " leaves the chart";
    for (std::size_t b = 0; b < a; ++b) {
      const RectF& q = boxes[b];
      EXPECT_FALSE(p.x < q.x + q.w && q.x < p.x + p.w && p.y < q.y + q.h && q.y < p.y + p.h)
          << "labels at " << p.x << "," << p.y << " and " << q.x << "," << q.y << " overlap";
    }
  }
}

TEST(GraphStacks, LabelsKeepOffTheStackLine) {
  // A climb as steep as a column, a stack near the top of the chart and a
  // fall: each label and its player's line keep apart, inside the chart,
  // the labels clear of each other.
  FakeGraphSource source("S", 6);
  source.player(0, "P", {{1, 12, 0}});
  const std::int64_t stacks[] = {2500, 3300, 3400, 3200, 5700, 5700, 5700,
                                 5650, 5650, 5900, 5900, 900, 900};
  for (int h = 0; h < 12; ++h) {
    HandRow& r = source.hand({stacks[h], 1500}, 10, 25);
    r.change.set(0, stacks[h + 1] - stacks[h]);
  }
  const Rgba colour = kColours.getPlayer1Color();
  for (bool bigBlinds : {false, true}) {
    SCOPED_TRACE(bigBlinds ? "big blinds" : "M-zone");
    GraphSettings s = settingsFor("S", 12, {1, 0, 0, 0});
    s.hero = "";
    s.showinflections = !bigBlinds;
    s.showbigblinds = bigBlinds;
    const auto d = draw(publish(source, s));
    std::vector<std::pair<PointF, PointF>> segments;
    for (const Shape* line : paths(d->canvas, colour, 3.0))
      for (std::size_t k = 1; k < line->points.size(); ++k)
        segments.emplace_back(line->points[k - 1], line->points[k]);
    ASSERT_FALSE(segments.empty());
    int labels = 0;
    for (const Shape* t : d->canvas.ofKind(Kind::Text)) {
      if (t->colour != colour) continue;
      ++labels;
      // The label's line box, widened by half the line's width.
      const double l = t->at.x - 1.5, r = t->at.x + RecordingCanvas::modelWidth(t->text, t->size) + 1.5;
      const double b = t->at.y - 1.5, top = t->at.y + 12 + 1.5;
      EXPECT_TRUE(t->at.x >= 0 && r <= kW && t->at.y >= 0 && t->at.y + 12 <= kH) << t->text;
      for (const auto& [from, to] : segments)
        for (int i = 0; i <= 100; ++i) {
          const double x = from.x + (to.x - from.x) * i / 100, y = from.y + (to.y - from.y) * i / 100;
          EXPECT_FALSE(x > l && x < r && y > b && y < top)
              << t->text << " at " << t->at.x << "," << t->at.y << " meets the line at " << x << "," << y;
        }
    }
    EXPECT_GE(labels, 3);
    expectInsideAndApart(labelBoxes(d->canvas, {colour}));
  }
}

TEST(GraphStacks, DenseGraphKeepsTheLabelsThatFit) {
  // 2,000 hands of four players whose stacks swing across the chart, the
  // blinds rising: far more label places than there is room for. The
  // labels drawn lie inside the chart, none over another, each clear of
  // every player's line.
  FakeGraphSource source("DL", 6);
  std::array<std::int64_t, 4> stack{3000, 3000, 3000, 3000};
  for (int k = 0; k < 4; ++k) source.player(k, "P" + std::to_string(k), {{1, 2000, k}});
  std::uint32_t state = 3;
  auto next = [&state](int lo, int hi) {
    state = state * 1103515245u + 12345u;
    return lo + static_cast<int>((state >> 8) % static_cast<std::uint32_t>(hi - lo + 1));
  };
  for (int h = 1; h <= 2000; ++h) {
    const std::int64_t bb = 20 << std::min(5, h / 350);
    HandRow& r = source.hand({stack[0], stack[1], stack[2], stack[3], 1500}, bb / 2, bb);
    const int winner = next(0, 3);
    std::int64_t pot = 0;
    for (int k = 0; k < 4; ++k) {
      if (k == winner) continue;
      auto& st = stack[static_cast<std::size_t>(k)];
      const std::int64_t lost = std::min<std::int64_t>(st / 2, next(0, 5) == 0 ? next(500, 2500) : next(0, 200));
      st -= lost;
      pot += lost;
      r.change.set(k, -lost);
    }
    stack[static_cast<std::size_t>(winner)] += pot;
    r.change.set(winner, pot);
  }
  const std::vector<Rgba> colours{kColours.getPlayer1Color(), kColours.getPlayer2Color(),
                                  kColours.getPlayer3Color(), kColours.getPlayer4Color()};
  for (bool bigBlinds : {false, true}) {
    SCOPED_TRACE(bigBlinds ? "big blinds" : "M-zone");
    GraphSettings s = settingsFor("DL", 2000, {1, 2, 3, 4});
    s.hero = "";
    s.showinflections = !bigBlinds;
    s.showbigblinds = bigBlinds;
    s.showplayercount = true;
    const GraphPublished shown = publish(source, s);
    const auto d = draw(shown);
    const std::vector<RectF> boxes = labelBoxes(d->canvas, colours);
    EXPECT_GE(boxes.size(), 20u);
    expectInsideAndApart(boxes);
    // Clear of every player's line: a hand's piece runs from its start at
    // the column's left edge to its stack after the hand at its right edge
    // (whole units), so the line over a label's width, widened by half the
    // line's width, lies between the lowest and highest of those stacks.
    const GraphResult& r = shown.result;
    const double w = kW / 2000, sc = kH / static_cast<double>(r.maxchips + 1);
    for (const RectF& b : boxes)
      for (const GraphPlayer& p : r.players)
        for (const PlayerHand& ph : p.hands) {
          const double left = std::trunc((ph.hand - 1) * w), right = std::trunc(ph.hand * w);
          if (right < b.x - 1.5 || left > b.x + b.w + 1.5) continue;
          const double lo = std::min(ph.start, ph.after) * sc - 1.5, hi = std::max(ph.start, ph.after) * sc + 1.5;
          EXPECT_FALSE(lo < b.y + b.h && hi > b.y)
              << "label at " << b.x << "," << b.y << " meets " << *p.name << "'s line at hand " << ph.hand;
        }
  }
}

// A real-money cash session with cents: Hero and V over four hands.
struct Cash : FakeGraphSource {
  Cash() : FakeGraphSource("C", 6, "Cash") {
    player(0, "Hero", {{1, 4, 0}});
    player(1, "V", {{1, 4, 1}});
    const std::int64_t hero[] = {2000, 2450, 2300, 2100};
    const std::int64_t change[] = {450, -150, -200, 125};
    for (int h = 0; h < 4; ++h) {
      HandRow& r = hand({hero[h], 1000}, 5, 10);
      r.change.set(0, change[h]);
      r.change.set(1, -change[h]);
      r.totalrake = 10;
    }
  }
};

GraphSettings cashSettings() {
  GraphSettings s = settingsFor("C", 4, {1, 2, 0, 0}, 1);
  s.realmoney = true;
  s.showdecimal = true;
  return s;
}

TEST(GraphStacks, CashSegmentsAndResultsBox) {
  Cash source;
  const GraphPublished p = publish(source, cashSettings());
  // Largest stack 2,450 cents: step 500, the top 2,500.
  EXPECT_EQ(p.result.startstack, 500);
  EXPECT_EQ(p.result.maxchips, 2500);
  const auto d = draw(p);
  // Every hand a segment of its own, from its start to start + change.
  const auto hero = paths(d->canvas, kColours.getPlayer1Color(), 3.0);
  ASSERT_EQ(hero.size(), 4u);
  for (const Shape* seg : hero) EXPECT_EQ(seg->points.size(), 2u);
  // The box: two players and the rake, 55 high, its top 5 below the
  // chart's (from y 340 to 395 in a chart 400 high).
  EXPECT_TRUE(hasFill(d->canvas, grey(1.0f, 0.7f),
                      {5, kH - 5 - 55, d->canvas.fillsOf(grey(1.0f, 0.7f)).at(0).w, 55}));
  const auto heroTexts = texts(d->canvas, kColours.getPlayer1Color());
  EXPECT_NE(std::find(heroTexts.begin(), heroTexts.end(), "+$2.25"), heroTexts.end());
  EXPECT_NE(std::find(heroTexts.begin(), heroTexts.end(), "+22.5 bb"), heroTexts.end());
  const auto vTexts = texts(d->canvas, kColours.getPlayer2Color());
  EXPECT_NE(std::find(vTexts.begin(), vTexts.end(), "-$2.25"), vTexts.end());
  const Shape* rake = d->canvas.findText("total rake");
  ASSERT_TRUE(rake);
  EXPECT_EQ(rake->at.y, kH - 25 - 30);
  EXPECT_TRUE(d->canvas.findText("$0.40"));
  // Drawing the same result twice gives the same picture: drawings keep no
  // state of their own.
  const auto again = draw(p);
  ASSERT_EQ(again->canvas.shapes().size(), d->canvas.shapes().size());
  for (std::size_t i = 0; i < d->canvas.shapes().size(); ++i) {
    EXPECT_EQ(again->canvas.shapes()[i].rect, d->canvas.shapes()[i].rect) << i;
    EXPECT_EQ(again->canvas.shapes()[i].text, d->canvas.shapes()[i].text) << i;
  }
  EXPECT_EQ(d->out.minY, 0);
  EXPECT_EQ(d->out.maxY, 2500);
  EXPECT_DOUBLE_EQ(d->out.yPerUnit, kH / 2501);
}

TEST(GraphMarks, CurrentHandWindowPointersAndPlayerCounts) {
  FakeGraphSource source("W", 9);
  source.player(0, "Hero", {{1, 30, 0}});
  for (int h = 1; h <= 30; ++h) source.hand(std::vector<std::int64_t>(h < 5 ? 9 : 8, 1500));
  const Rgba highlight = cmyk(0, 0, 1, 0, 0.5f);
  const struct {
    int first, last, cur;
    RectF column;
    bool left, right;
  } cases[] = {
      {1, 10, 1, {1.0, 1.0, 86 - 1.0, kH - 2}, false, true},
      {21, 30, 30, {86 * 9, 1.0, 86 - 1.0, kH - 2}, true, false},
      {11, 20, 15, {86 * 4, 1.0, 86, kH - 2}, true, true},
  };
  for (const auto& c : cases) {
    GraphSettings s = settingsFor("W", 30, {1, 0, 0, 0});
    s.allhands = false;
    s.minhand = c.first;
    s.maxhand = c.last;
    s.showplayercount = true;
    const auto d = draw(publish(source, s), c.cur);
    EXPECT_EQ(d->canvas.fillsOf(highlight), (std::vector<RectF>{c.column})) << c.first;
    std::vector<double> tips;
    for (const Shape* t : d->canvas.ofKind(Kind::Polygon)) tips.push_back(t->points[1].x);
    std::vector<double> expected;
    if (c.left) expected.push_back(10);
    if (c.right) expected.push_back(kW);
    EXPECT_EQ(tips, expected) << c.first;
  }
  // 9 players, then 8 from hand 5: marks at hand 1 and hand 5, 12 below
  // the top edge, centred in the column.
  GraphSettings s = settingsFor("W", 30, {1, 0, 0, 0});
  s.allhands = false;
  s.maxhand = 10;
  s.showplayercount = true;
  const auto d = draw(publish(source, s));
  const Shape* eight = d->canvas.findText("8 players");
  ASSERT_TRUE(eight);
  const double tw = RecordingCanvas::modelWidth("8 players", 10);
  EXPECT_EQ(eight->at.x, std::trunc(std::trunc(4 * 86 + 1.0) + 43 - 0.5 * tw));
  EXPECT_EQ(eight->at.y, kH - 12);
  EXPECT_TRUE(d->canvas.findText("9 players"));
}

TEST(GraphMarks, InfoLineEntriesOfTheCurrentHand) {
  Cash source;
  GraphSettings s = cashSettings();
  s.showdecimal = false;
  const GraphPublished p = publish(source, s);
  RecordingCanvas c(kW, kH);
  GraphView v;
  v.curhand = 3;
  v.seatNames[0] = "Hero";
  v.seatNames[1] = "V";
  EXPECT_EQ(drawGraph(c, p, v).infoLine, " Hero (-$2) V (+$2) ");
  GraphSettings none = s;
  none.playerindex = {};
  EXPECT_EQ(drawGraph(c, publish(source, none), v).infoLine, "Please choose some players");
  GraphSettings noSession;
  EXPECT_EQ(drawGraph(c, publish(source, noSession), v).infoLine, "No sessions found");
}

// Pots: one hand, pot 900, P1 won 600, P2 lost 200.
struct OnePot : FakeGraphSource {
  OnePot() : FakeGraphSource("P", 6, "Cash") {
    player(0, "P1", {{1, 1, 0}});
    player(1, "P2", {{1, 1, 1}});
    HandRow& r = hand({2000, 2000});
    r.totalpot = 900;
    r.winpot.set(0, 600);
    r.change.set(0, 300);
    r.change.set(1, -200);
  }
};

TEST(GraphPots, AllPotsViewOfOneHand) {
  OnePot source;
  GraphSettings s = settingsFor("P", 1, {1, 2, 0, 0}, 1);
  s.graphtype = kPotsGraph;
  const GraphPublished p = publish(source, s);
  const auto d = draw(p);
  const double scale = kH / (p.result.maxchips + 1) * 0.5;
  const double base = 210;
  EXPECT_TRUE(hasFill(d->canvas, kColours.getLightGrayBarColor(), {0, base, kW, 900 * scale}));
  EXPECT_TRUE(hasFill(d->canvas, kColours.getPlayer1Color(), {0, base, kW, 600 * scale}));
  const double L = std::trunc(200 * scale);
  EXPECT_TRUE(hasFill(d->canvas, kColours.getPlayer2Color(), {0, std::trunc(base - L), kW, L}));
  // The grey loss bar behind it: shadow 5, spanning the loss.
  EXPECT_TRUE(hasFill(d->canvas, kColours.getLightGrayBarColor(), {0, base - (5 + L) + 5, kW, L}));
}

// Three hands won by P1 on the preflop, river and at showdown, and lost by
// P2 and P4 who fold on the flop and reach the showdown.
struct ThreePots : FakeGraphSource {
  ThreePots() : FakeGraphSource("P3", 6, "Cash") {
    player(0, "P1", {{1, 3, 0}});
    player(1, "P2", {{1, 3, 1}});
    player(2, "P3", {{1, 3, 2}});
    player(3, "P4", {{1, 3, 3}});
    const int streets[] = {0, 3, 99};
    for (int street : streets) {
      HandRow& r = hand({2000, 2000, 2000, 2000});
      r.totalpot = 400;
      r.winstreet = street;
      r.winpot.set(0, 400);
      r.change.set(0, 200);
      r.change.set(1, -100);
      r.fold.set(1, 1);
      r.change.set(3, -100);
      r.fold.set(3, 99);
    }
  }
};

TEST(GraphPots, WonAndLostViewsWithStreetFilters) {
  ThreePots source;
  GraphSettings s = settingsFor("P3", 3, {1, 2, 0, 4}, 1);
  s.graphtype = kPotsGraph;
  s.wonorlost = 1;
  s.winstreet = 3;
  s.showplayercount = true;
  auto d = draw(publish(source, s));
  EXPECT_EQ(d->canvas.fillsOf(kColours.getLightGrayBarColor()).size(), 3u);
  ASSERT_EQ(d->canvas.fillsOf(kColours.getPlayer1Color()).size(), 1u);
  EXPECT_EQ(d->canvas.fillsOf(kColours.getPlayer1Color())[0].x, kW / 3);
  EXPECT_EQ(d->out.highestStreet, 99);

  // Lost view: no pot bars, no rake marks, no player counts; the losses
  // hang from the top, player 4 nearest the edge. Showdown filter: only the
  // losses of players who did not fold.
  s.wonorlost = 2;
  s.winstreet = kAnyStreet;
  d = draw(publish(source, s));
  EXPECT_TRUE(d->canvas.fillsOf(rgb(1, 1, 0)).empty());
  EXPECT_FALSE(d->canvas.findText("4 players"));
  const auto p4 = d->canvas.fillsOf(kColours.getPlayer4Color());
  const auto p2 = d->canvas.fillsOf(kColours.getPlayer2Color());
  ASSERT_EQ(p4.size(), 3u);
  ASSERT_EQ(p2.size(), 3u);
  EXPECT_EQ(p4[0].y + p4[0].h, kH);
  EXPECT_EQ(p2[0].y + p2[0].h, p4[0].y);
  s.winstreet = kShowdownStreet;
  d = draw(publish(source, s));
  EXPECT_EQ(d->canvas.fillsOf(kColours.getPlayer4Color()).size(), 3u);
  EXPECT_TRUE(d->canvas.fillsOf(kColours.getPlayer2Color()).empty());

  // A filter above the highest street shown draws as any street.
  GraphSettings window = settingsFor("P3", 3, {1, 2, 0, 4}, 1);
  window.graphtype = kPotsGraph;
  window.maxhand = 1;
  window.winstreet = 2;
  d = draw(publish(source, window));
  EXPECT_EQ(d->out.highestStreet, 0);
  EXPECT_EQ(d->canvas.fillsOf(kColours.getPlayer1Color()).size(), 1u);
}

TEST(GraphPots, WhiteOutlinesUpToAHundredHands) {
  for (auto [hands, outlined] : {std::pair{100, true}, std::pair{101, false}}) {
    FakeGraphSource source("O", 6, "Cash");
    source.player(0, "P1", {{1, hands, 0}});
    for (int h = 0; h < hands; ++h) source.hand({2000, 2000}).totalpot = 300;
    GraphSettings s = settingsFor("O", hands, {1, 0, 0, 0}, 1);
    s.graphtype = kPotsGraph;
    s.wonorlost = 1;
    const auto d = draw(publish(source, s));
    bool white = false;
    for (const Shape* f : d->canvas.ofKind(Kind::Frame)) white |= f->colour == kWhite;
    EXPECT_EQ(white, outlined) << hands;
  }
}

std::vector<std::string> axisNumbers(int first, int last) {
  RecordingCanvas c(kW, 26);
  drawGraphXAxis(c, {first, last, false}, 0);
  std::vector<std::string> out;
  const auto all = c.texts();
  for (std::size_t i = 1; i < all.size(); i += 2) out.push_back(all[i]);  // the embossed copies first
  return out;
}

TEST(GraphAxes, HandNumbersAndValues) {
  // Every hand of ten numbered under its column; longer sessions in round
  // steps with room between two numbers.
  EXPECT_EQ(axisNumbers(1, 10),
            (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}));
  const auto every20 = axisNumbers(1, 300);
  EXPECT_EQ(every20[0], "20");
  EXPECT_EQ(every20[1], "40");
  EXPECT_EQ(every20.back(), "300");
  EXPECT_EQ(axisNumbers(1, 240).size(), 12u);
  EXPECT_EQ(axisNumbers(1, 341)[0], "20");
  // The caption stands in its own view left of the axis, right-aligned
  // there as the y axis's caption: the first column's place is its
  // number's.
  RecordingCanvas caption(60, 26);
  drawGraphXAxisCaption(caption, {1, 10, false}, 0);
  const Shape* hands = caption.findText("hands");
  ASSERT_TRUE(hands);
  EXPECT_NEAR(hands->at.x + RecordingCanvas::modelWidth("hands", hands->size), 56, 1);
  RecordingCanvas first(kW, 26);
  drawGraphXAxis(first, {1, 10, false}, 0);
  ASSERT_FALSE(first.texts().empty());
  EXPECT_EQ(first.texts().front(), "1");

  auto labels = [](std::int64_t maxY, bool cash, std::int64_t minY) {
    RecordingCanvas c(60, kH);
    GraphYAxisState a;
    a.minY = minY;
    a.maxY = maxY;
    a.yZero = minY < 0 ? kH / 2 : 0;
    a.yPerUnit = (minY < 0 ? kH / 2 : kH) / static_cast<double>(maxY + 1);
    a.cashgame = a.realmoney = a.showdecimal = cash;
    drawGraphYAxis(c, a, 0);
    std::vector<std::string> out;
    const auto all = c.texts();
    for (std::size_t i = 3; i < all.size(); i += 2) out.push_back(all[i]);
    return out;
  };
  // From the foot up; the label at the foot gives way to the caption.
  const auto six = labels(600, false, 0);
  EXPECT_EQ(six, (std::vector<std::string>{"50", "100", "150", "200", "250", "300", "350", "400",
                                           "450", "500", "550", "600"}));
  const auto tournament = labels(450000, false, 0);
  EXPECT_EQ(tournament.front(), "50000");
  EXPECT_EQ(tournament.back(), "450000");
  // Money: the sign on every label, one format (whole units for a step of
  // whole units, else two decimals), a negative value's "-" before the sign.
  EXPECT_EQ(labels(400, true, -400),
            (std::vector<std::string>{"-$3", "-$2", "-$1", "$0", "$1", "$2", "$3", "$4"}));
  EXPECT_EQ(labels(40, true, 0).back(), "$0.40");
  // The caption says what the numbers are.
  struct CaptionCase {
    bool cash, realmoney;
    int currency;
    const char* caption;
  } captions[] = {{false, false, 1, "chips"}, {true, true, 1, "dollars"},
                  {true, true, 2, "euros"}, {true, true, 3, "pounds"},
                  {true, false, 1, "chips"}};
  for (const CaptionCase& cc : captions) {
    RecordingCanvas axis(60, kH);
    GraphYAxisState a;
    a.maxY = 400;
    a.yPerUnit = kH / 401;
    a.cashgame = cc.cash;
    a.realmoney = a.showdecimal = cc.realmoney;
    a.currency_type = cc.currency;
    drawGraphYAxis(axis, a, 0);
    const Shape* caption = axis.findText(cc.caption);
    ASSERT_TRUE(caption) << cc.caption;
    EXPECT_LE(caption->at.x + RecordingCanvas::modelWidth(cc.caption, caption->size), 60);
    EXPECT_GE(caption->at.x, 0);
  }
  // Erased: no caption and no numbers.
  RecordingCanvas c(kW, 26);
  drawGraphXAxis(c, {1, 10, true}, 0);
  EXPECT_EQ(c.texts(), std::vector<std::string>{});
  RecordingCanvas erasedCaption(60, 26);
  drawGraphXAxisCaption(erasedCaption, {1, 10, true}, 0);
  EXPECT_EQ(erasedCaption.texts(), std::vector<std::string>{});
}

// A long tournament with blinds that rise every twelve hands over deep
// stacks, players who bust, and a hero who changes seats at his table after
// five hands and moves to another table at hand 300.
struct LongTournament : FakeGraphSource {
  explicit LongTournament(int hands) : FakeGraphSource("LONG", 9) {
    player(0, "Hero", {{1, 5, 0, "18"}, {6, 299, 3, "18"}, {300, hands, 5, "19"}});
    std::array<int, 9> bust{};
    for (int k = 1; k < 9; ++k) bust[static_cast<std::size_t>(k)] = std::min(hands, 60 * k);
    player(1, "Vilain_1", {{1, bust[1], 1, "18"}});
    player(2, "Vilain_2", {{1, bust[2], 2, "18"}});
    player(3, "Vilain_3", {{1, bust[3], 4, "18"}});
    for (int h = 1; h <= hands; ++h) {
      const std::int64_t level = (h - 1) / 12;
      const std::int64_t bb = 20 + 10 * level + 10 * level * level;
      std::vector<std::int64_t> stacks(9, 0);
      int live = 0;
      for (int k = 0; k < 9; ++k) {
        if (k > 0 && h > bust[static_cast<std::size_t>(k)]) continue;
        stacks[static_cast<std::size_t>(k)] = 30000 - 40 * h + (h * (k + 3) * 37) % 9000;
        ++live;
      }
      HandRow& r = hand(stacks, bb / 2, bb, level >= 4 ? bb / 10 : 0);
      r.pcount = live;
    }
  }
};

// No line is drawn over a blind level's text: the first level's text at
// the chart's left edge stands beside the step up from the foot, and each
// rise's beside its riser; in both graphs, at small and large sizes.
TEST(GraphTexts, BlindTextsStandClearOfTheLevelLines) {
  LongTournament source(400);
  for (int type : {kStacksGraph, kPotsGraph}) {
    GraphSettings s = settingsFor("LONG", 400, {1, 2, 3, 4});
    s.graphtype = type;
    s.showblinds = true;
    const GraphPublished p = publish(source, s);
    for (const auto& [w, h] : {std::pair{760.0, 400.0}, std::pair{1390.0, 850.0}}) {
      SCOPED_TRACE("graph " + std::to_string(type) + " at " + std::to_string(int(w)));
      RecordingCanvas c(w, h);
      GraphView v;
      v.curhand = 1;
      drawGraph(c, p, v);
      // Each text and the upright lines (one point wide) drawn after it.
      int blindTexts = 0;
      const auto& shapes = c.shapes();
      for (std::size_t i = 0; i < shapes.size(); ++i) {
        const Shape& t = shapes[i];
        if (t.kind != Kind::Text || t.text.find('/') == std::string::npos) continue;
        ++blindTexts;
        const RectF box{t.at.x, t.at.y, c.textWidth(t.text, t.size), testing::fontLine(t.size)};
        for (std::size_t k = 0; k < shapes.size(); ++k) {
          const Shape& f = shapes[k];
          if (f.kind != Kind::Frame || f.rect.w > 1.0 || f.rect.h <= 1.0) continue;
          auto crosses = [&](double from, double to) {
            return f.rect.x + f.rect.w > from && f.rect.x < to && f.rect.y + f.rect.h > box.y &&
                   f.rect.y < box.y + box.h;
          };
          if (k > i) {
            EXPECT_FALSE(crosses(box.x, box.x + box.w))
                << t.text << " at " << box.x << " drawn over by the line at " << f.rect.x;
          }
          // Nor does it start on a line (its level's step).
          EXPECT_FALSE(crosses(box.x - 1, box.x + 2))
              << t.text << " at " << box.x << " starts on the line at " << f.rect.x;
        }
      }
      EXPECT_GE(blindTexts, 2);
    }
  }
}

// Every text of the graph (blind levels, player counts, table labels, M
// labels, results) and of its axes, in the smallest chart and in larger
// ones, over short and long stretches: none cut, none over another.
TEST(GraphTexts, NeitherOverlapNorLeaveTheirViews) {
  const std::pair<double, double> sizes[] = {{760, 400}, {860, 420}, {1390, 850}};
  for (int hands : {40, 400, 1500}) {
    LongTournament source(hands);
    for (int type : {kStacksGraph, kPotsGraph}) {
      GraphSettings s = settingsFor("LONG", hands, {1, 2, 3, 4});
      s.graphtype = type;
      s.showblinds = s.showplayercount = s.showinflections = true;
      const GraphPublished p = publish(source, s);
      for (const auto& [w, h] : sizes) {
        SCOPED_TRACE(std::to_string(hands) + " hands, graph " + std::to_string(type) + " at " +
                     std::to_string(int(w)) + "x" + std::to_string(int(h)));
        RecordingCanvas c(w, h);
        GraphView v;
        v.curhand = 1;
        const GraphDrawn out = drawGraph(c, p, v);
        const auto boxes = testing::textBoxes(c);
        EXPECT_EQ(testing::crowdedTexts(boxes, w, h), std::vector<std::string>{});
        // The table is named once at the start, once at the move.
        int tables = 0;
        for (const auto& b : boxes) tables += b.text == "table 18";
        EXPECT_EQ(tables, 1);

        GraphYAxisState a;
        a.minY = out.minY;
        a.maxY = out.maxY;
        a.yZero = out.yZero;
        a.yPerUnit = out.yPerUnit;
        const double yw = graphYAxisWidth(a, h, RecordingCanvas(0, 0), 60);
        RecordingCanvas y(yw, h);
        drawGraphYAxis(y, a, 0);
        EXPECT_EQ(testing::crowdedTexts(testing::textBoxes(y), yw, h), std::vector<std::string>{});
      }
    }
  }
  // The axes alone over more ranges and scales.
  for (const double w : {760.0, 1390.0}) {
    for (const auto& [first, last] : {std::pair{1, 10}, {57, 66}, {1, 99}, {1, 121}, {1, 300},
                                      {1, 2000}, {1, 9999}}) {
      SCOPED_TRACE("hands " + std::to_string(first) + "-" + std::to_string(last));
      RecordingCanvas x(w, 26);
      drawGraphXAxis(x, {first, last, false}, 0);
      const auto boxes = testing::textBoxes(x);
      EXPECT_EQ(testing::crowdedTexts(boxes, w, 26), std::vector<std::string>{});
      EXPECT_GE(boxes.size(), 3u);
    }
  }
  for (const double h : {400.0, 850.0}) {
    for (const std::int64_t top : {7, 600, 1400, 450000, 10'000'000, 500'000'000}) {
      for (const bool cash : {false, true}) {
        SCOPED_TRACE(std::to_string(top) + (cash ? " cents" : " chips"));
        GraphYAxisState a;
        a.maxY = top;
        a.yPerUnit = h / static_cast<double>(top + 1);
        a.cashgame = a.realmoney = a.showdecimal = cash;
        const double yw = graphYAxisWidth(a, h, RecordingCanvas(0, 0), 60);
        RecordingCanvas y(yw, h);
        drawGraphYAxis(y, a, 0);
        const auto boxes = testing::textBoxes(y);
        EXPECT_EQ(testing::crowdedTexts(boxes, yw, h), std::vector<std::string>{});
        EXPECT_GE(boxes.size(), 3u);
      }
    }
  }
}

}  // namespace
}  // namespace tarnwick::panes
