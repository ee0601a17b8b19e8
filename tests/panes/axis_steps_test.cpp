// The charts' value axes: for a table of value ranges and axis lengths the
// labels step in round numbers (1, 2 or 5 times a power of ten), as many as
// the axis has room for, every label of an axis in one format with its
// currency sign, and none overlapping another when the graph, statistics
// and results axes draw them.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "panes/AxisSteps.h"
#include "panes/RecordingCanvas.h"
#include "panes/graph/GraphChart.h"
#include "panes/graph/GraphModel.h"
#include "panes/results/ResultsChart.h"
#include "panes/statistics/StatisticsChart.h"
#include "panes/support/TextBoxes.h"

namespace tarnwick::panes {
namespace {

bool isRound(std::int64_t step) {
  if (step < 1) return false;
  while (step % 10 == 0) step /= 10;
  return step == 1 || step == 2 || step == 5;
}

// The figures after the decimal point ("" for none), with the sign and the
// suffix taken off.
std::string decimalsOf(const std::string& label) {
  const auto dot = label.find('.');
  if (dot == std::string::npos) return "";
  std::string out;
  for (std::size_t i = dot + 1; i < label.size() && std::isdigit(static_cast<unsigned char>(label[i])); ++i)
    out += 'd';
  return out;
}

struct Range {
  std::int64_t lo, hi;
  double length;
  bool money;
  const char* sign;
};

// From a 9-hand sit-and-go's few thousand chips to a long career's
// bankroll, on short and tall axes, a cents-sized day and a symmetric
// results range.
const Range kRanges[] = {
    {0, 10, 400, false, ""},          {0, 600, 400, false, ""},
    {0, 1500, 400, false, ""},        {0, 1500, 120, false, ""},
    {0, 3000, 700, false, ""},        {0, 450000, 400, false, ""},
    {0, 450000, 180, false, ""},      {0, 450000, 760, false, ""},
    {-450000, 450000, 400, false, ""}, {0, 100, 400, false, ""},
    {0, 100, 150, false, ""},         {-15000, 15000, 400, true, "$"},
    {-18, 18, 400, true, "$"},        {-18, 18, 150, true, "€"},
    {0, 1250, 300, true, "$"},        {-250000000, 250000000, 500, true, "$"},
    {0, 7, 40, false, ""},            {1, 341, 700, false, ""},
};

TEST(AxisSteps, RoundStepsEnoughLabelsOneFormat) {
  for (const Range& r : kRanges) {
    SCOPED_TRACE(std::to_string(r.lo) + ".." + std::to_string(r.hi) + " over " +
                 std::to_string(r.length));
    const AxisScale a = axisScale(r.lo, r.hi, r.length);
    ASSERT_TRUE(isRound(a.step)) << a.step;
    ASSERT_FALSE(a.values.empty());
    const double perUnit = r.length / static_cast<double>(r.hi - r.lo);
    // Labels apart by the spacing, and no fewer than that allows: the
    // round step below would crowd them.
    EXPECT_GE(static_cast<double>(a.step) * perUnit, kAxisLabelSpacing - 1e-9);
    if (a.step > 1) {
      std::int64_t below = 1;
      while (nextRoundStep(below) < a.step) below = nextRoundStep(below);
      EXPECT_LT(static_cast<double>(below) * perUnit, kAxisLabelSpacing);
    }
    for (std::size_t i = 0; i < a.values.size(); ++i) {
      EXPECT_EQ(a.values[i] % a.step, 0);
      EXPECT_GE(a.values[i], r.lo);
      EXPECT_LE(a.values[i], r.hi);
      if (i > 0) {
        EXPECT_EQ(a.values[i] - a.values[i - 1], a.step);
      }
    }
    EXPECT_LT(a.values.front() - a.step, r.lo);
    EXPECT_GT(a.values.back() + a.step, r.hi);
    // One format on the axis, the sign on each money label.
    const AxisFormat f = r.money ? moneyAxisFormat(a.step, r.sign) : AxisFormat{};
    const std::string decimals = decimalsOf(axisLabel(a.values.front(), f));
    for (std::int64_t v : a.values) {
      const std::string label = axisLabel(v, f);
      EXPECT_EQ(decimalsOf(label), decimals) << label;
      if (r.money) {
        EXPECT_NE(label.find(r.sign), std::string::npos) << label;
      }
      if (v < 0) {
        EXPECT_EQ(label[0], '-') << label;
      }
    }
  }
}

TEST(AxisSteps, LabelTexts) {
  struct Case {
    std::int64_t value, step;
    const char* sign;
    bool after;
    const char* text;
  } cases[] = {
      {15000, 2500, "$", false, "$150"},     {-12500, 2500, "$", false, "-$125"},
      {0, 2500, "$", false, "$0"},           {16, 2, "$", false, "$0.16"},
      {0, 2, "$", false, "$0.00"},           {-250, 50, "€", false, "-€2.50"},
      {15000, 5000, "€", true, "150€"},      {-150, 50, "€", true, "-1.50€"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(axisLabel(c.value, moneyAxisFormat(c.step, c.sign, c.after)), c.text);
  AxisFormat percent;
  percent.suffix = "%";
  EXPECT_EQ(axisLabel(40, percent), "40%");
  EXPECT_EQ(axisLabel(400000, {}), "400000");
  EXPECT_EQ(roundStep(0), 1);
  EXPECT_EQ(roundStep(1.5), 2);
  EXPECT_EQ(roundStep(2), 2);
  EXPECT_EQ(roundStep(2.01), 5);
  EXPECT_EQ(roundStep(33750), 50000);
  EXPECT_EQ(nextRoundStep(5), 10);
  EXPECT_EQ(nextRoundStep(200), 500);
}

// The labels the graph's y axis draws for the chips and money of the
// sessions a player meets, at the chart's heights from the smallest window
// up: round steps, one format, clear of each other and inside the view.
TEST(AxisSteps, GraphYAxisLabelsAreRoundAndApart) {
  struct Case {
    std::int64_t maximum;
    bool cash, realmoney;
    int currency;
  } cases[] = {
      {400775, false, false, 1},  // a 341-hand tournament's biggest stack
      {600, false, false, 1},     // a 30-hand match
      {1500, false, false, 1},    // a 9-hand sit-and-go
      {1234, true, true, 1},      // a micro-stakes cash session, cents
      {98765, true, true, 2},     // euros
      {7, false, false, 1},
  };
  for (const Case& c : cases) {
    for (const double height : {160.0, 250.0, 400.0, 700.0}) {
      SCOPED_TRACE(std::to_string(c.maximum) + " at " + std::to_string(height));
      const std::int64_t top = roundUpToStep(c.maximum, getYAxisIncrementFromMax(c.maximum));
      ASSERT_GE(top, c.maximum);
      GraphYAxisState a;
      a.minY = 0;
      a.maxY = top;
      a.yPerUnit = height / static_cast<double>(top + 1);
      a.cashgame = c.cash;
      a.realmoney = a.showdecimal = c.realmoney;
      a.currency_type = c.currency;
      const auto labels = graphYAxisLabels(a, height);
      ASSERT_GE(labels.size(), 3u);
      const std::int64_t step = labels[1].value - labels[0].value;
      EXPECT_TRUE(isRound(c.cash ? (step % 100 == 0 ? step / 100 : step) : step)) << step;
      const std::string decimals = decimalsOf(labels.front().text);
      for (const AxisLabel& l : labels) {
        EXPECT_EQ(decimalsOf(l.text), decimals) << l.text;
        if (c.realmoney) {
          EXPECT_NE(l.text.find(c.currency == 2 ? "€" : "$"), std::string::npos);
        }
      }
      RecordingCanvas canvas(graphYAxisWidth(a, height, RecordingCanvas(0, 0), 60), height);
      drawGraphYAxis(canvas, a, 0);
      EXPECT_TRUE(testing::crowdedTexts(testing::textBoxes(canvas), canvas.width(), height).empty());
      // Most labels drawn: only the one at the foot may give way to the caption.
      EXPECT_GE(canvas.texts().size() / 2 + 1, labels.size());
    }
  }
}

TEST(AxisSteps, StatisticsAxisStepsWithItsHeight) {
  for (const double height : {120.0, 200.0, 400.0, 700.0}) {
    RecordingCanvas canvas(60, height);
    drawStatisticsYAxis(canvas, static_cast<int>(height), 0);
    const auto boxes = testing::textBoxes(canvas);
    EXPECT_TRUE(testing::crowdedTexts(boxes, 60, height).empty()) << height;
    ASSERT_GE(boxes.size(), 3u);
    EXPECT_EQ(boxes.front().text, "0%");
    EXPECT_EQ(boxes.back().text, "100%");
  }
}

}  // namespace
}  // namespace tarnwick::panes
