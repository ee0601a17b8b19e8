#pragma once

// How the statistics pane draws, on any Canvas: the chart (background,
// group shading, grid, one group of bars per statistic, one bar or block of
// street bars per player, the all-streets marks), and the pane's small
// views: the x axis with the two caption lines of each group, the y axis
// with its percentages, the info line and the title. Everything is drawn
// from one published object and the theme; the chart also gives back the
// drawn bar heights, which the bar click tests.

#include <array>
#include <string>

#include "panes/Canvas.h"
#include "panes/statistics/StatisticsModel.h"

namespace tarnwick::panes {

// Drawn heights in pixels [player][group][street]: index 0 of a single bar
// or of the all-streets mark, index s of street bar s.
struct BarHeights {
  std::array<std::array<std::array<int, kStreets>, 10>, kPlayerSlots> h{};
  int at(int player, int group, int street) const;
  void set(int player, int group, int street, int value);
};

// Fixed colours of the chart by player slot (0-3) and theme.
struct StatisticsChartColours {
  static Rgba above(int player, int theme, bool streetBars);
  static Rgba inside(int player, int theme);
  static Rgba zeroEdge(int player, int theme);
  static Rgba markBox(int player, int theme);
  static Rgba markLine(int player);
  static Rgba infinite(int player);
  static Rgba groupShade(int theme);
};

inline constexpr double kCaptionFontSize = 10;
inline constexpr double kAxisFontSize = 12;

// graphStatistics: the whole chart, background first. `shown` may be null
// (nothing computed yet): background and grid only. Fills `heights`.
void graphStatistics(Canvas& canvas, const StatisticsPublished* shown, int theme,
                     BarHeights& heights);

// The bars of the chart (for tests and the benchmark): drawBar and
// drawPerStreetBar as the chart calls them.
void drawBar(Canvas& canvas, const StatisticsResult& r, int player, float fraction,
             const std::string& caption, int group, double x, Rgba colour, int theme,
             BarHeights& heights);
void drawPerStreetBar(Canvas& canvas, const StatisticsPublished& shown, int player, int group,
                      double x, Rgba colour, int chartCode, int theme, BarHeights& heights);

// The x axis (captions of the groups of the shown chart).
void drawStatisticsXAxis(Canvas& canvas, const StatisticsPublished* shown, int margin, int theme);
// The y axis: "0%" .. "100%" over `pixelheight`, in the round steps that
// keep its labels apart.
void drawStatisticsYAxis(Canvas& canvas, int pixelheight, int theme);
// The info line and the title: the text centred, embossed.
void drawStatisticsInfoText(Canvas& canvas, const std::string& text, int theme);

}  // namespace tarnwick::panes
