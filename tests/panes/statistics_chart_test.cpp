// The statistics chart as drawn on the recording canvas: bar heights,
// captions and where they stand, the aggression factor's marks and
// infinite bars, the fold-to statistics' "n/a", narrow bars, colours by
// theme, the axes and the view message.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "panes/ChartBackground.h"
#include "panes/RecordingCanvas.h"
#include "panes/ViewMessage.h"
#include "panes/statistics/StatisticsChart.h"
#include "panes/statistics/StatisticsClick.h"
#include "panes/support/Charts.h"

namespace tarnwick::panes {
namespace {

// A published chart of `players` players (popups 1..n named P1..Pn) and
// the statistics chosen, laid out for a chart `width` wide.
using testing::chart;

TEST(StatisticsChart, BarLayoutByPlayersAndGroupWidth) {
  struct Case {
    int groupwidth, players, barwidth, gap;
  } cases[] = {{170, 3, 50, 10}, {300, 1, 70, 115}, {220, 4, 50, 10}, {150, 4, 32, 10}, {0, 0, 70, 10}};
  for (const Case& c : cases) {
    int gap = 0, bar = 0;
    layoutBars(c.groupwidth, c.players, gap, bar);
    EXPECT_EQ(bar, c.barwidth) << c.groupwidth << " " << c.players;
    EXPECT_EQ(gap, c.gap) << c.groupwidth << " " << c.players;
  }
}

TEST(StatisticsChart, SingleBarsStandAtTheirValueWithTheCaptionInsideOrAbove) {
  auto p = chart(1, {1, 2, 0, 0, 0}, 800);
  p.result.players[0].thp = 1000;
  p.result.players[0][Counts::VPP][1] = 254;  // 25.4%: inside the bar
  p.result.players[0][Counts::PRP][1] = 30;   // 3.0%: above it
  RecordingCanvas c(800, 400);
  BarHeights h;
  graphStatistics(c, &p, 0, h);
  EXPECT_EQ(h.at(0, 0, 0), static_cast<int>(0.254f * 400));
  EXPECT_EQ(h.at(0, 1, 0), static_cast<int>(0.03f * 400));
  const Shape* vpp = c.findText("25.4%");
  ASSERT_TRUE(vpp);
  EXPECT_NEAR(vpp->at.y, 0.254f * 400 - 15, 1e-3);
  EXPECT_EQ(vpp->colour, StatisticsChartColours::inside(0, 0));
  const Shape* prp = c.findText("3.0%");
  ASSERT_TRUE(prp);
  EXPECT_NEAR(prp->at.y, 0.03f * 400 + 2, 1e-3);
  EXPECT_EQ(prp->colour, StatisticsChartColours::above(0, 0, false));
  // Player 1 is black in the light themes; the bar stands on the baseline.
  const auto fills = c.fillsOf(kBlack);
  ASSERT_FALSE(fills.empty());
  EXPECT_EQ(fills[0].y, 1);
  EXPECT_EQ(fills[0].w, 70);
  // Nine grid lines at 10% .. 90%.
  int grid = 0;
  for (const Shape* s : c.ofKind(Shape::Kind::Frame))
    if (s->colour == ThemeColours(0).getGridColor()) ++grid;
  EXPECT_EQ(grid, 9);
}

TEST(StatisticsChart, TheAggressionFactorWithAndWithoutThePreflop) {
  // All streets 30 / 10, preflop 10 / 5, flop 8 / 2, turn 7 / 0, river 5 / 3.
  for (bool preflop : {false, true}) {
    auto p = chart(1, {3, 0, 0, 0, 0}, 400);
    p.settings.afIncludesPreflop = preflop;
    PlayerBars& b = p.result.players[0];
    b[Counts::BetRaise] = {preflop ? 30 : 20, 10, 8, 7, 5, 0};
    b[Counts::Call] = {preflop ? 10 : 5, 5, 2, 0, 3, 0};
    RecordingCanvas c(400, 400);
    BarHeights h;
    graphStatistics(c, &p, 0, h);
    const double x = p.result.groupgap, sw = 70 / 4;
    // The mark: its caption and its span.
    const Shape* mark = nullptr;  // the level text; the flop bar reads 4.00 too
    for (const Shape* t : c.ofKind(Shape::Kind::Text))
      if (t->text == (preflop ? "3.00" : "4.00")) mark = t;
    ASSERT_TRUE(mark) << preflop;
    EXPECT_EQ(mark->colour, kWhite);
    // Its box holds the caption, centred on the span: the whole block, or
    // the flop to the river without the preflop.
    const auto boxes = c.fillsOf(StatisticsChartColours::markBox(0, 0));
    ASSERT_EQ(boxes.size(), 1u);
    const double spanX = preflop ? x : x + sw, spanW = preflop ? 70 : 3 * sw;
    EXPECT_GE(boxes[0].x, spanX);
    EXPECT_LE(boxes[0].x + boxes[0].w, spanX + spanW);
    EXPECT_NEAR(boxes[0].x + boxes[0].w / 2, spanX + spanW / 2, 1e-9);
    EXPECT_LE(boxes[0].x, mark->at.x);
    EXPECT_GE(boxes[0].x + boxes[0].w, mark->at.x + RecordingCanvas::modelWidth(mark->text, mark->size));
    const auto line = c.framesOf(StatisticsChartColours::markLine(0));
    ASSERT_EQ(line.size(), 1u);
    EXPECT_EQ(line[0].x, spanX);
    EXPECT_EQ(line[0].w, spanW);
    // The street bars.
    for (const char* caption : {"2.00", "inf", "1.67"}) EXPECT_TRUE(c.findText(caption)) << caption;
    // The turn has bets but no calls: a bar in the infinite colour capped
    // below the chart's top, with its top edge, and an arrow over it in the
    // player's colour pointing out of the scale.
    const auto infinite = c.fillsOf(StatisticsChartColours::infinite(0));
    ASSERT_EQ(infinite.size(), 1u);
    EXPECT_EQ(infinite[0].x, x + 2 * sw);
    EXPECT_NEAR(infinite[0].h, 400 - 14, 1e-9);
    EXPECT_EQ(StatisticsChartColours::infinite(0).a, 0.4f);
    int topEdges = 0;
    for (const Shape* s : c.ofKind(Shape::Kind::Frame))
      topEdges += s->rect.x == x + 2 * sw && s->rect.h == 1 && s->rect.w == sw + 1 &&
                  s->rect.y == 400 - 14 + 1;
    EXPECT_EQ(topEdges, 1);
    const auto arrows = c.ofKind(Shape::Kind::Polygon);
    ASSERT_EQ(arrows.size(), 1u);
    EXPECT_EQ(arrows[0]->colour, ThemeColours(0).playerColor(0));
    for (const PointF& pt : arrows[0]->points) {
      EXPECT_GE(pt.x, x + 2 * sw);
      EXPECT_LE(pt.x, x + 3 * sw);
      EXPECT_GT(pt.y, 400 - 14);
      EXPECT_LE(pt.y, 400 - 2);
    }
    // The average's box keeps off the capped bar's top and its arrow.
    EXPECT_TRUE(boxes[0].y + boxes[0].h < 400 - 14 || boxes[0].y > 400 - 2);
    EXPECT_EQ(h.at(0, 0, 0), preflop ? 120 : 160);
    EXPECT_EQ(h.at(0, 0, 3), 400 - 14);

    // A click on the mark inside the preflop bar.
    int clicked = 0;
    const StatisticsClick click =
        statisticsClick(p, h, 400, x + 5, h.at(0, 0, 0), clicked);
    EXPECT_TRUE(click.markHit);
    EXPECT_EQ(click.infoText, preflop
                                  ? "Aggression factor (average) for P1: (30 bets + raises) / 10 calls = 3.00"
                                  : "Aggression factor (preflop) for P1: (10 bets + raises) / 5 calls = 2.00");
    EXPECT_EQ(click.streetClicked, -1);
  }
}

// A player who bets and raises on the turn but never calls there: the turn
// bar stands capped near the chart's top, see-through, and says "inf" (also where
// the bars are too narrow for the other captions), readable against the
// bar as it shows over the chart's background, for every player colour in
// every theme (the colour meant for captions on a solid bar is not).
TEST(StatisticsChart, AnInfiniteAggressionFactorReadsInfOverItsSeeThroughBar) {
  auto luminance = [](Rgba c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; };
  auto over = [](Rgba top, Rgba under) {
    return rgb(top.r * top.a + under.r * (1 - top.a), top.g * top.a + under.g * (1 - top.a),
               top.b * top.a + under.b * (1 - top.a));
  };
  for (int theme = 0; theme < 4; ++theme) {
    for (int width : {800, 150}) {
      auto p = chart(4, {3, 0, 0, 0, 0}, width);
      for (PlayerBars& b : p.result.players) {
        b[Counts::BetRaise] = {9, 4, 3, 2, 0, 0};
        b[Counts::Call] = {6, 4, 2, 0, 0, 0};
      }
      RecordingCanvas c(width, 400);
      BarHeights h;
      graphStatistics(c, &p, theme, h);
      std::vector<const Shape*> infs;
      for (const Shape* t : c.ofKind(Shape::Kind::TurnedText))
        if (t->text == "inf") infs.push_back(t);
      ASSERT_EQ(infs.size(), 4u) << "theme " << theme << ", width " << width;
      for (int player = 0; player < 4; ++player) {
        SCOPED_TRACE("theme " + std::to_string(theme) + ", width " + std::to_string(width) +
                     ", player " + std::to_string(player));
        EXPECT_EQ(h.at(player, 0, 3), 400 - 14);
        const Shape* inf = infs[static_cast<std::size_t>(player)];
        EXPECT_GE(inf->along, 2);
        EXPECT_LE(inf->along + RecordingCanvas::modelWidth("inf", inf->size), 400 - 2);
        const Rgba bar = StatisticsChartColours::infinite(player);
        for (Rgba background : {backgroundTop(theme), backgroundBottom(theme)})
          EXPECT_GE(std::abs(luminance(inf->colour) - luminance(over(bar, background))), 0.25f);
      }
    }
  }
}

TEST(StatisticsChart, AFoldToStatisticWithNothingFacedReadsNotAvailable) {
  auto p = chart(1, {16, 0, 0, 0, 0}, 400);  // fold to 2-bet
  PlayerBars& b = p.result.players[0];
  b[Counts::F2P] = {2, 1, 0, 1, 0, 0};
  b[Counts::B2Faced] = {5, 2, 0, 3, 0, 0};  // nothing faced on the flop and river
  RecordingCanvas c(400, 400);
  BarHeights h;
  graphStatistics(c, &p, 0, h);
  int na = 0;
  for (const Shape* s : c.ofKind(Shape::Kind::TurnedText)) na += s->text == "n/a";
  EXPECT_EQ(na, 2);
  const double sw = 70 / 4;
  const auto fills = c.fillsOf(kBlack);
  const RectF flop = {p.result.groupgap + sw, 1, sw, 1.0};
  EXPECT_NE(std::find(fills.begin(), fills.end(), flop), fills.end());
  EXPECT_EQ(h.at(0, 0, 2), 0);
  EXPECT_TRUE(c.findText("40.0%"));  // the all-streets mark, 2 of 5
}

TEST(StatisticsChart, NarrowBarsTurnTheirCaptionsAndVeryNarrowOnesDropThem) {
  struct Case {
    int width;      // chart width for one group
    int barwidth;   // four players
    bool turnedSingle;
    double streetFont;  // 0: no street captions
  } cases[] = {{150, 32, true, 0}, {212, 48, false, 8}, {100, 20, true, 0}, {300, 70, false, 10}};
  for (const Case& cs : cases) {
    for (int id : {1, 7}) {  // VPP (single bars), 2-bets (street bars)
      auto p = chart(4, {id, 0, 0, 0, 0}, cs.width);
      ASSERT_EQ(p.result.barwidth, cs.barwidth);
      for (int i = 0; i < 4; ++i) {
        p.result.players[static_cast<std::size_t>(i)].thp = 10;
        p.result.players[static_cast<std::size_t>(i)][Counts::VPP][1] = 3;
        p.result.players[static_cast<std::size_t>(i)][Counts::SSP] = {10, 10, 5, 4, 3, 2};
        p.result.players[static_cast<std::size_t>(i)][Counts::B2P] = {0, 2, 1, 0, 1, 0};
      }
      RecordingCanvas c(cs.width, 400);
      BarHeights h;
      graphStatistics(c, &p, 0, h);
      const auto turned = c.ofKind(Shape::Kind::TurnedText);
      if (id == 1) {
        EXPECT_EQ(turned.empty(), !cs.turnedSingle) << cs.width;
        EXPECT_EQ(c.ofKind(Shape::Kind::Text).empty(), cs.turnedSingle) << cs.width;
      } else if (cs.streetFont == 0) {
        EXPECT_TRUE(turned.empty()) << cs.width;
      } else {
        ASSERT_EQ(turned.size(), 16u) << cs.width;
        EXPECT_EQ(turned[0]->size, cs.streetFont);
      }
    }
  }
}

// Every caption drawn (level and turned) as a rectangle in chart
// coordinates, its height the line box of the model font.
struct CaptionBox {
  double left, right, bottom, top;
  std::string text;
  bool overlaps(const CaptionBox& o) const {
    return left < o.right && o.left < right && bottom < o.top && o.bottom < top;
  }
};

std::vector<CaptionBox> captionBoxes(const RecordingCanvas& c) {
  std::vector<CaptionBox> boxes;
  for (const Shape& s : c.shapes()) {
    const double length = RecordingCanvas::modelWidth(s.text, s.size), line = s.size * 1.15;
    if (s.kind == Shape::Kind::Text)
      boxes.push_back({s.at.x, s.at.x + length, s.at.y, s.at.y + line, s.text});
    else if (s.kind == Shape::Kind::TurnedText)
      boxes.push_back({s.at.x - s.across - line, s.at.x - s.across, s.along, s.along + length, s.text});
  }
  return boxes;
}

TEST(StatisticsChart, CaptionsNeverOverlapOneAnotherOrLeaveTheChart) {
  // Per street (all, preflop .. river, showdown): bets and raises, calls
  // and streets seen. The first profile is the demonstration's cash
  // session, whose all-streets aggression mark at 0.33 lay across the
  // street captions; the others are tall, infinite, empty and full bars.
  struct Profile {
    StreetCounts bets, calls, seen, bet1;
    std::int64_t vpp;
  } profiles[] = {
      {{2, 1, 2, 0, 0, 0}, {6, 5, 2, 2, 2, 0}, {20, 20, 6, 4, 2, 1}, {0, 0, 1, 0, 0, 0}, 10},
      {{90, 9, 40, 30, 20, 0}, {3, 1, 0, 2, 1, 0}, {20, 20, 20, 20, 20, 9}, {0, 0, 20, 20, 20, 0}, 20},
      {{0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {20, 20, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, 0},
      {{40, 4, 4, 4, 4, 0}, {4, 1, 1, 1, 1, 0}, {20, 20, 10, 5, 3, 1}, {0, 0, 10, 5, 3, 0}, 1},
  };
  for (int players = 1; players <= 4; ++players) {
    for (int width : {760, 1100}) {
      for (bool preflop : {false, true}) {
        for (std::size_t k = 0; k < std::size(profiles); ++k) {
          SCOPED_TRACE(std::to_string(players) + " players, width " + std::to_string(width) +
                       ", profile " + std::to_string(k) + (preflop ? ", preflop AF" : ""));
          auto p = chart(players, {1, 3, 6, 7, 4}, width);
          p.settings.afIncludesPreflop = preflop;
          for (int i = 0; i < players; ++i) {
            // Each player a little different, so that neighbours differ.
            const Profile& pr = profiles[(k + static_cast<std::size_t>(i)) % std::size(profiles)];
            PlayerBars& b = p.result.players[static_cast<std::size_t>(i)];
            b.thp = 20;
            b[Counts::VPP][1] = pr.vpp;
            b[Counts::BetRaise] = pr.bets;
            b[Counts::Call] = pr.calls;
            b[Counts::SSP] = pr.seen;
            b[Counts::B1P] = pr.bet1;
            b[Counts::B2P] = pr.bets;
          }
          RecordingCanvas c(width, 400);
          BarHeights h;
          graphStatistics(c, &p, 0, h);
          const auto boxes = captionBoxes(c);
          ASSERT_FALSE(boxes.empty());
          // No mark's box hides the top edge of a bar under it.
          for (int i = 0; i < players; ++i)
            for (const RectF& box : c.fillsOf(StatisticsChartColours::markBox(i, 0)))
              for (const RectF& edge : c.framesOf(kWhite)) {
                if (edge.h != 1 || edge.x >= box.x + box.w || box.x >= edge.x + edge.w) continue;
                EXPECT_FALSE(edge.y + 1 > box.y && edge.y < box.y + box.h)
                    << "a box at " << box.y << " covers a bar's top at " << edge.y;
              }
          for (std::size_t a = 0; a < boxes.size(); ++a) {
            const CaptionBox& x = boxes[a];
            EXPECT_TRUE(x.left >= 0 && x.right <= width && x.bottom >= 0 && x.top <= 400)
                << x.text << " leaves the chart";
            for (std::size_t o = a + 1; o < boxes.size(); ++o)
              EXPECT_FALSE(x.overlaps(boxes[o])) << x.text << " overlaps " << boxes[o].text;
          }
        }
      }
    }
  }
}

TEST(StatisticsChart, CaptionColoursFollowTheTheme) {
  for (int theme = 0; theme < 4; ++theme) {
    auto p = chart(1, {2, 7, 0, 0, 0}, 800);
    p.result.players[0].thp = 100;
    p.result.players[0][Counts::PRP][1] = 3;  // a low bar: the caption above
    p.result.players[0][Counts::SSP] = {100, 100, 50, 0, 0, 0};
    p.result.players[0][Counts::B2P] = {0, 2, 0, 0, 0, 0};
    RecordingCanvas c(800, 400);
    BarHeights h;
    graphStatistics(c, &p, theme, h);
    const Shape* single = c.findText("3.0%");
    const Shape* street = c.findText("2.0%");
    ASSERT_TRUE(single && street);
    if (theme >= 2) {
      EXPECT_EQ(single->colour, rgb(0.7f, 0.7f, 0.0f));
      EXPECT_EQ(street->colour, rgb(0.7f, 0.7f, 0.7f));
      EXPECT_FALSE(c.fillsOf(cmyk(0, 0, 1.0f, 0.1f)).empty());  // player 1 yellow
    } else {
      EXPECT_EQ(single->colour, rgb(0.2f, 0.2f, 0.2f));
      EXPECT_FALSE(c.fillsOf(kBlack).empty());
    }
  }
}

TEST(StatisticsChart, EverySecondGroupIsShadedWhenSeveralPlayersTakePart) {
  auto p = chart(2, {1, 2, 3, 0, 0}, 900);
  RecordingCanvas c(900, 400);
  BarHeights h;
  graphStatistics(c, &p, 0, h);
  const auto shades = c.fillsOf(StatisticsChartColours::groupShade(0));
  ASSERT_EQ(shades.size(), 1u);
  EXPECT_EQ(shades[0], (RectF{300, 1, 300, 398}));
  // One player: no shading.
  auto one = chart(1, {1, 2, 3, 0, 0}, 900);
  RecordingCanvas c1(900, 400);
  graphStatistics(c1, &one, 0, h);
  EXPECT_TRUE(c1.fillsOf(StatisticsChartColours::groupShade(0)).empty());
}

TEST(StatisticsChart, TheAxesWriteTheCaptionsOfTheGroupsAndThePercentages) {
  // Slots 1 and 3 chosen: two captions, in groups 0 and 1.
  auto p = chart(1, {1, 0, 3, 0, 0}, 800);
  RecordingCanvas x(800, 36);
  drawStatisticsXAxis(x, &p, 0, 0);
  const auto texts = x.texts();
  // Each line twice: the embossed copy, then the text.
  EXPECT_EQ(texts, (std::vector<std::string>{"Chips in pot", "Chips in pot", "preflop", "preflop",
                                             "Aggression", "Aggression", "factor", "factor"}));
  const Shape* agg = nullptr;
  for (const Shape& s : x.shapes())
    if (s.text == "Aggression" && s.colour == ThemeColours(0).getAxisTextColor()) agg = &s;
  ASSERT_TRUE(agg);
  const int w = static_cast<int>(RecordingCanvas::modelWidth("Aggression", 12));
  EXPECT_EQ(agg->at.x, 200 - w / 2 + 400);
  EXPECT_EQ(agg->at.y, 18);

  RecordingCanvas y(60, 400);
  drawStatisticsYAxis(y, 400, 0);
  const Shape* hundred = nullptr;
  for (const Shape& s : y.shapes())
    if (s.text == "100%" && s.colour == ThemeColours(0).getAxisTextColor()) hundred = &s;
  ASSERT_TRUE(hundred);
  // Right-aligned 6 from the chart, kept inside at the top.
  EXPECT_NEAR(hundred->at.x + RecordingCanvas::modelWidth("100%", 12), 54, 1e-9);
  EXPECT_LE(hundred->at.y + 15, 400);
  EXPECT_TRUE(y.findText("0%"));
  EXPECT_TRUE(y.findText("50%"));
}

TEST(StatisticsChart, TheViewMessageBox) {
  struct Case {
    std::optional<std::string> line1, line2;
    int theme;
    double height;
    std::vector<double> lineYs;
    Rgba fill;
  } cases[] = {
      {"Importing sessions...", std::nullopt, 0, 25, {375}, kWhite.withAlpha(0.7f)},
      {"12 new sessions", "3 updated sessions", 2, 40, {375, 360}, grey(0.2f, 0.7f)},
      {std::nullopt, "only the second", 1, 25, {375}, kWhite.withAlpha(0.7f)},
  };
  for (const Case& cs : cases) {
    ViewMessage m;
    EXPECT_TRUE(m.set(cs.line1, cs.line2));
    RecordingCanvas c(800, 420);
    EXPECT_TRUE(drawViewMessage(c, m, cs.theme));
    const auto boxes = c.fillsOf(cs.fill);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].h, cs.height);
    EXPECT_EQ(boxes[0].y + boxes[0].h, 395);
    EXPECT_EQ(boxes[0].x + boxes[0].w, 800 - 5);
    std::vector<double> ys;
    for (const Shape* s : c.ofKind(Shape::Kind::Text)) ys.push_back(s->at.y);
    EXPECT_EQ(ys, cs.lineYs);
  }
  // Two none lines clear the message without a redraw; an erased message
  // draws nothing.
  ViewMessage m;
  m.set("a", std::nullopt);
  EXPECT_FALSE(m.set(std::nullopt, std::nullopt));
  m.set("a", "b");
  m.erase();
  RecordingCanvas c(800, 420);
  EXPECT_FALSE(drawViewMessage(c, m, 0));
  EXPECT_TRUE(c.shapes().empty());
}

}  // namespace
}  // namespace tarnwick::panes
