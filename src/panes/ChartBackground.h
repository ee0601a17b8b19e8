#pragma once

// The chart backgrounds of the panes, by theme: "graph<k>" (values up from
// a zero line at the bottom), "graphsplit<k>" (zero line in the middle) and
// "graphflipped<k>" (values down from the top); theme 3 has one picture,
// "graph3", for all three. Drawn in code at the chart's size: a vertical
// gradient and the zero line.

#include <string>

#include "panes/Canvas.h"

namespace tarnwick::panes {

enum class BackgroundKind { Full, Split, Flipped };

// The picture name of a kind in a theme.
std::string backgroundName(BackgroundKind kind, int theme);

// The gradient's colours of a theme: top and bottom.
Rgba backgroundTop(int theme);
Rgba backgroundBottom(int theme);

void drawChartBackground(Canvas& canvas, BackgroundKind kind, int theme);

}  // namespace tarnwick::panes
