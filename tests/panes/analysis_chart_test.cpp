// The analysis chart as drawn on the recording canvas (scale, layout, bar
// segments, labels and lines), the info line, and the texts of a click on
// a bar.

#include <gtest/gtest.h>

#include "panes/RecordingCanvas.h"
#include "panes/analysis/AnalysisChart.h"
#include "panes/support/TextBoxes.h"

namespace tarnwick::panes {
namespace {

AnalysisPublished shown(int type, std::vector<int> counts, int street = -1) {
  AnalysisPublished p;
  p.settings.analysisType = type;
  p.settings.street = street;
  p.settings.playername = "Ann";
  p.result.graphcount = analysisBarCount(type);
  p.result.sessionsplayed = 1;
  p.result.sessioncount = 1;
  p.result.complete = true;
  for (std::size_t k = 0; k < counts.size(); ++k) p.result.bars.hitcounts[k] = counts[k];
  return p;
}

const Rgba kLightBlue = ThemeColours(0).getLightBlueColor();

TEST(AnalysisChart, ScaleFromTheLargestCount) {
  const std::pair<int, int> tops[] = {{0, 5}, {3, 5}, {7, 10}, {37, 40}, {100, 100}, {101, 120},
                                      {12345, 14000}};
  for (const auto& [m, top] : tops) EXPECT_EQ(scaleForMaximum(m).ymaxvalue, top) << m;
  EXPECT_EQ(scaleForMaximum(37).levelcount, 8);
  EXPECT_EQ(scaleForMaximum(37).levelincrement, 5);
  EXPECT_EQ(analysisScale(shown(kBets, {3, 900})), (AnalysisScale{100, 10, 10, true}));
  // Hole cards: the expected counts count too.
  AnalysisPublished cards = shown(kHoleCards, {2});
  cards.result.bars.theoreticalcounts[9] = 11.2;
  EXPECT_EQ(analysisScale(cards).ymaxvalue, 15);
}

TEST(AnalysisChart, LayoutByBarCount) {
  struct Case {
    int bars, group, bar, margin;
  } cases[] = {{10, 60, 40, 10}, {11, 54, 34, 10}, {9, 66, 46, 10}, {9, 95, 70, 12}};
  for (const Case& c : cases) {
    const AnalysisLayout l = analysisLayout(c.group == 95 ? 860 : 600, c.bars);
    EXPECT_EQ(l.groupwidth, c.group);
    EXPECT_EQ(l.barwidth, c.bar);
    EXPECT_EQ(l.margin, c.margin);
  }
}

// Each kind's captions stay apart and inside the axis from the smallest
// chart (420, the pane beside a widened session list) and that of the
// smallest window (486) up; a wide chart keeps the axis font, and the
// eleven hole-card classes, too long in words for a narrow axis, are
// written there by their card ranges.
TEST(AnalysisChart, XAxisCaptionsStayApartAtEveryWidth) {
  for (int type = 0; type < kAnalysisTypes; ++type) {
    const AnalysisPublished p = shown(type, {});
    for (const double width : {420.0, 486.0, 600.0, 860.0, 1200.0}) {
      SCOPED_TRACE("type " + std::to_string(type) + " at " + std::to_string(int(width)));
      RecordingCanvas c(width, 36);
      drawAnalysisXAxis(c, &p, 0);
      const auto boxes = testing::textBoxes(c);
      ASSERT_FALSE(boxes.empty());
      // A caption's two lines stand one over the other by design; the
      // captions of one line must not meet.
      for (const bool upper : {true, false}) {
        std::vector<testing::TextBox> line;
        for (const auto& b : boxes)
          if ((b.r.y > 10) == upper) line.push_back(b);
        EXPECT_EQ(testing::crowdedTexts(line, width, 36), std::vector<std::string>{});
      }
      if (type == kHoleCards) {
        EXPECT_EQ(c.findText("AK-AJ") != nullptr, width < 860);
      }
      for (const Shape& s : c.shapes())
        if (s.kind == Shape::Kind::Text) {
          EXPECT_GE(s.size, 8);
          if (width >= 1200) {
            EXPECT_EQ(s.size, 12) << s.text;
          }
        }
    }
  }
}

TEST(AnalysisChart, SingleBarsOfTheHandTypes) {
  std::vector<int> counts(10, 0);
  counts[1] = 37;
  AnalysisPublished p = shown(kHandTypes, counts);
  p.result.bars.wincounts[1][0] = 20;
  RecordingCanvas c(600, 400);
  graphAnalysis(c, &p, 0);
  const auto blue = c.fillsOf(kLightBlue);
  ASSERT_EQ(blue.size(), 1u);
  EXPECT_EQ(blue[0], (RectF{70, 1, 40, 370}));
  // Count 37 labelled inside the bar; bar 0 reads "0" with a black top line.
  const Shape* label = c.findText("37");
  ASSERT_TRUE(label);
  EXPECT_EQ(label->colour, kWhite);
  EXPECT_NEAR(label->at.y, 355, 1);
  ASSERT_TRUE(c.findText("0"));
  bool blackTop = false;
  for (const Shape* s : c.ofKind(Shape::Kind::Frame))
    blackTop = blackTop || (s->colour == kBlack && s->rect == RectF{10, 1, 41, 1});
  EXPECT_TRUE(blackTop);
  // The won/lost line of bar 1 at the height of the 17 lost hands.
  EXPECT_TRUE(c.findText("+") && c.findText("-"));
  // Seven grid lines for eight levels.
  int grid = 0;
  for (const Shape* s : c.ofKind(Shape::Kind::Frame))
    if (s->rect.w == 600 && s->rect.h == 1) ++grid;
  EXPECT_EQ(grid, 7);
}

TEST(AnalysisChart, ElevenBarsWriteTheirCountsUpwards) {
  std::vector<int> counts(11, 4);
  RecordingCanvas c(600, 400);
  const AnalysisPublished p = shown(kPlays, counts, 1);
  graphAnalysis(c, &p, 0);
  EXPECT_EQ(c.ofKind(Shape::Kind::TurnedText).size(), 11u);
  // The value bet on the river reads "n/a" with the street on the flop.
  EXPECT_TRUE(c.findText("n/a"));
}

TEST(AnalysisChart, DrawBarsShowMissedCompletedAndExpected) {
  AnalysisPublished p = shown(kDraws, {12});
  p.result.bars.oddstotal[0] = 12 * (8.0 / 47 + 8.0 / 46);
  RecordingCanvas c(600, 400);
  graphAnalysis(c, &p, 0);
  const auto red = c.fillsOf(rgb(1, 0, 0));
  ASSERT_EQ(red.size(), 1u);
  EXPECT_NEAR(red[0].h, 400 * 12.0 / 15, 1e-6);
  EXPECT_TRUE(c.findText("12"));
  const auto yellow = c.fillsOf(rgb(1, 1, 0));
  ASSERT_EQ(yellow.size(), 1u);
  EXPECT_NEAR(yellow[0].y, 320 - 320 * (8.0 / 47 + 8.0 / 46) + 1, 1.0);
}

TEST(AnalysisChart, InfoLines) {
  AnalysisPublished p = shown(kDraws, {1});
  p.settings.position = 16;
  p.settings.playersleft = 2;
  p.settings.street = 1;
  p.settings.interval = 3;
  p.result.sessionsplayed = 12;
  EXPECT_EQ(analysisInfoText(p), "Draws for Ann (on the button, short-handed, on the flop, 12 sessions)");
  p.settings.gametype = 1;
  p.result.sessionsplayed = 0;
  EXPECT_EQ(analysisInfoText(p), "No cash game sessions found for Ann");
  AnalysisPublished cards = shown(kHoleCards, {1});
  cards.settings.street = 2;
  EXPECT_EQ(analysisInfoText(cards), "Hole cards for Ann");
}

TEST(AnalysisClicks, TextsOfTheChecks) {
  AnalysisPublished draw = shown(kDraws, {0, 1});
  draw.result.ptfcount = 1;
  AnalysisClick click = analysisClick(draw, 600, 400, 70, 10);
  EXPECT_EQ(click.infoText, "Inside straight draws: 1 of 1 hands (missed 1 and won 0)");
  EXPECT_TRUE(click.listHands);
  EXPECT_EQ(click.label, "Ann inside straight draw");
  // Above the bar: the count text and the qualifiers.
  draw.settings.street = 1;
  EXPECT_EQ(analysisClick(draw, 600, 400, 70, 390).infoText,
            "Inside straight draws: 1 of 1 hands (on the flop)");

  AnalysisPublished calls = shown(kCalls, {0, 1});
  calls.result.bars.betcallcounts[1] = 1;
  calls.result.bars.percentages[1] = 1.0;
  calls.result.bars.handcounts[1] = 1;
  EXPECT_EQ(analysisClick(calls, 600, 400, 70, 10).infoText,
            "One pair: called 100.0% of stack on 1 hand (saw next card: 1)");
  AnalysisPublished bets = shown(kBets, {1});
  bets.result.bars.betcallcounts[0] = 1;
  bets.result.bars.percentages[0] = 0.5;
  bets.result.bars.handcounts[0] = 1;
  bets.settings.interval = 1;
  const AnalysisClick b = analysisClick(bets, 600, 400, 5, 10);
  EXPECT_EQ(b.infoText, "No pair or draw: bet or raised to 50.0% of stack on 1 hand (got called: 1)");
  EXPECT_FALSE(b.listHands);

  AnalysisPublished folded = shown(kPlays, {0, 0, 0, 0, 0, 0, 0, 5});
  folded.result.thpcount = 40;
  EXPECT_EQ(analysisClick(folded, 600, 400, 7 * 54 + 3, 10).infoText,
            "Folded to a raise on 5 of 40 hands");
  // Right of the last group: the last bar; a bar of 0 sends an empty list.
  const AnalysisClick last = analysisClick(folded, 600, 400, 599, 10);
  EXPECT_EQ(last.infoText, "No blind steal attempts");
  EXPECT_TRUE(last.listHands);
  EXPECT_TRUE(last.hands.empty());
}

}  // namespace
}  // namespace tarnwick::panes
