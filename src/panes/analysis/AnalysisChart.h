#pragma once

// How the analysis pane draws, on any Canvas: the scale, the grid and one
// bar group per bar of the analysis type (single bars, the draws' double
// bars of completed and missed draws with the expected-completions line,
// the bets' and calls' triple bars of won, called and folded), the won/lost
// marks, the counts; the x axis with two caption lines per bar, the y axis,
// and the texts of a click on a bar. Everything is drawn from one published
// object and the theme.

#include <string>
#include <vector>

#include "panes/Canvas.h"
#include "panes/analysis/AnalysisModel.h"

namespace tarnwick::panes {

struct AnalysisScale {
  int ymaxvalue = 0;
  int levelcount = 0;
  int levelincrement = 0;
  bool percent = false;
  bool operator==(const AnalysisScale&) const = default;
};

// setUpYAxis: bets and calls 0-100% in ten levels; otherwise the step by
// the largest count (hole cards: or expected count).
AnalysisScale analysisScale(const AnalysisPublished& shown);
// The scale step and levels of a largest value m.
AnalysisScale scaleForMaximum(int m);

struct AnalysisLayout {
  int groupwidth = 0;
  int margin = 10;
  int barwidth = 0;
};
AnalysisLayout analysisLayout(double width, int graphcount);

// The count a bar shows (the plays' value-bet bar is 0 unless the street
// is the river or any).
int displayedCount(const AnalysisPublished& shown, int bar);

// graphAnalysis: background, then, when the player was found in a session,
// grid and bars. `shown` may be null (nothing computed yet).
void graphAnalysis(Canvas& canvas, const AnalysisPublished* shown, int theme);
void drawAnalysisXAxis(Canvas& canvas, const AnalysisPublished* shown, int theme);
void drawAnalysisYAxis(Canvas& canvas, const AnalysisPublished* shown, int theme);

// A click on the chart at (x, y), y-up, in a chart of the given size: the
// info line, and for the current session the bar's hands and the hand-list
// label.
struct AnalysisClick {
  std::string infoText;
  bool listHands = false;
  std::vector<int> hands;
  std::string label;
};
AnalysisClick analysisClick(const AnalysisPublished& shown, double width, double height, double x,
                            double y);

}  // namespace tarnwick::panes
