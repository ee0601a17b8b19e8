#pragma once

// The graph pane's drawings: the stacks graph (a line per chosen player,
// hand by hand, with M-zone or big-blind labels) and the pots graph (a bar
// per hand with the chosen players' won and lost parts), the marks both
// share (current-hand highlight, 10-hand window pointers, player-count
// marks, table and opponent labels, the blind-level line, the results box)
// and the graph's axes and number texts. They draw one published result on
// a Canvas and read nothing else but what the view hands them (the current
// hand, the theme, the replayer's seat names).

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "model/ShownNames.h"
#include "panes/Canvas.h"
#include "panes/graph/GraphModel.h"

namespace tarnwick::panes {

// What the view hands a drawing besides the published result.
struct GraphView {
  int curhand = 0;
  int theme = 0;
  // The names at the seats of the replayer's current hand (empty: none).
  std::array<std::string, kGraphSeats> seatNames;
  // How the players are named while names are hidden (the seat names come
  // already hidden).
  ShownNames names;
  // Draw every hand's shapes one by one even where several hands share a
  // pixel column. Otherwise such a graph is drawn by pixel columns (the
  // same picture, made much faster); tests compare the two.
  bool everyHand = false;
};

// What a drawing leaves for the views around the chart.
struct GraphDrawn {
  bool drawn = false;          // a graph was drawn (there is a session)
  std::string infoLine;        // the info line's own text ("Please choose some players", entries)
  double xpixelsperhand = 0;
  int highestStreet = -1;      // pots graph: the highest street seen (the street control)
  // The y axis: the value range drawn, the row of the value 0 and the
  // rows a unit of value takes (the chart's own, y up).
  std::int64_t minY = 0, maxY = 0;
  double yZero = 0, yPerUnit = 0;
};

// What a drawing draws: everything, or the two layers the view keeps apart
// so that a move of the current hand repaints only the lower one: the
// current hand's highlight and the grid (Under), and the rest (Over, drawn
// once per published result).
enum class GraphLayer { All, Under, Over };

// drawRect: the stacks or pots graph by the published graph type.
GraphDrawn drawGraph(Canvas& canvas, const GraphPublished& shown, const GraphView& view,
                     GraphLayer layer = GraphLayer::All);
GraphDrawn graphStacks(Canvas& canvas, const GraphPublished& shown, const GraphView& view,
                       GraphLayer layer = GraphLayer::All);
GraphDrawn graphPots(Canvas& canvas, const GraphPublished& shown, const GraphView& view,
                     GraphLayer layer = GraphLayer::All);
// The info line's own text: "No sessions found", "Please choose some
// players", or an entry per chosen player in the current hand (his seat's
// name and his result of the hand).
std::string graphInfoLine(const GraphPublished& shown, const GraphView& view);

// Texts.
// getFloatFormat: "%<w>.2f" with the width by the value.
std::string floatText(double value);
// getMoneyFormat applied: the currency sign and amount / 100 ("€" texts end
// with a blank).
std::string moneyText(std::int64_t cents, int currencyType);
// getBBFormat applied to a value in big blinds, the width by `reference`.
std::string bigBlindText(double bigBlinds, std::int64_t reference);
// A change in the info line: "+$2", "-$2.50", "+250", "-250".
std::string changeText(std::int64_t change, const GraphSettings& s);

// The axes (their own views; `erase` draws them blank).
struct GraphXAxisState {
  int minhand = 0, maxhand = 0;
  bool erase = false;
};
void drawGraphXAxis(Canvas& canvas, const GraphXAxisState& axis, int theme);
// The x axis's caption "hands", in its own view left of the axis, under the
// y axis.
void drawGraphXAxisCaption(Canvas& canvas, const GraphXAxisState& axis, int theme);

// The y axis stands beside the chart, as high as it: a value v's level is
// yZero + v × yPerUnit, its labels at the round steps of minY..maxY.
struct GraphYAxisState {
  std::int64_t minY = 0, maxY = 0;
  double yZero = 0, yPerUnit = 0;
  bool cashgame = false, showdecimal = false, realmoney = false;
  int currency_type = 1;
  bool erase = false;
};
void drawGraphYAxis(Canvas& canvas, const GraphYAxisState& axis, int theme);
// The width the y axis needs for its caption and its widest label, at
// least `least`, on an axis `height` high.
double graphYAxisWidth(const GraphYAxisState& axis, double height, const Canvas& measure,
                       double least);
// The labels of the y axis on an axis `height` high, from the foot up, and
// the value each stands for.
struct AxisLabel {
  std::int64_t value = 0;
  std::string text;
};
std::vector<AxisLabel> graphYAxisLabels(const GraphYAxisState& axis, double height);
// The y axis's caption: the money of a real-money cash session ("dollars",
// "euros", "pounds"), else "chips" (tournaments, play money).
std::string graphYAxisCaption(const GraphYAxisState& axis);

}  // namespace tarnwick::panes
