#pragma once

// How the results pane draws a published run: the layout computed once
// per drawing (x-axis captions and time scale, bankroll ranges, extremes
// and scale, y-axis step and captions), the chart (scale box, grid,
// bankroll step lines, session dots), the two axis views, the info line
// and the title. Pure functions of the published object, the size, the
// theme and the currency sign, drawn on a Canvas.

#include <array>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "panes/Canvas.h"
#include "panes/results/ResultsMoney.h"
#include "panes/results/WickResults.h"

namespace tarnwick::panes {

struct XCaption {
  std::string line1 = " ", line2 = " ";
  bool grey = false;
  // The stretch of the axis it names, as fractions of the width ("all"
  // only, whose captions are thinned to what fits); else the captions
  // share the width evenly, one slot each.
  double from = 0, to = 0;
};

struct ResultsLayout {
  double width = 0, height = 0;
  int interval = 1;
  // The x axis: captions, the interval they are made for, centring, and
  // the time scale: the origin, the pixels per unit and the divisions.
  std::vector<XCaption> xcaptions;
  int captionInterval = 1;
  bool centerLine1 = false;
  std::time_t origin = 0;
  double pixelsPerUnit = 0;
  // A divider at every divisionStep-th of the divisions, counted from
  // divisionPhase (so that they stand where the captions do).
  int divisions = 0, divisionStep = 1, divisionPhase = 0;
  int daysInMonth = 0, monthsInCareer = 0, daysInCareer = 0;
  // The bankroll lines: each player's drawn range and extremes, the scale.
  std::array<int, kResultsPlayers> firstIndex{}, lastIndex{};
  std::array<std::int64_t, kResultsPlayers> bankrollMaxPositive{}, bankrollMaxNegative{};
  BankrollScale scale;
  // The y axis.
  std::int64_t maxpositivevalue = 0, maxnegativevalue = 0;
  std::int64_t yaxisincrement = 1;
  int ydivisions = 2;
  double ypixelsperdiv = 0;
  std::vector<std::string> ycaptions;
};

struct ResultsLook {
  int theme = 0;
  std::string currencySign = "$";
  std::string country = "US";
};

ResultsLayout layoutResults(const ResultsPublished& shown, double width, double height,
                            const ResultsLook& look);
// The width the y axis needs for its widest caption (at least `least`).
double resultsYAxisWidth(const ResultsLayout& layout, const Canvas& measure, double least);

// The chart: background, dividers, bankroll lines, dots, and the scale box
// on top.
void paintResultsChart(Canvas& canvas, const ResultsPublished& shown, const ResultsLayout& layout,
                       const ResultsLook& look);
void paintResultsXAxis(Canvas& canvas, const ResultsLayout& layout, const ResultsLook& look);
void paintResultsYAxis(Canvas& canvas, const ResultsLayout& layout, const ResultsLook& look);
// The info and title views: the text centred, embossed.
void paintResultsCentredText(Canvas& canvas, const std::string& text, const ResultsLook& look);

std::string resultsInfoText(const ResultsPublished& shown);
std::string resultsTitleText(const ResultsPublished& shown);

// Dates as the pane writes them: "Mar 10, 2010", and with the time.
std::string mediumDate(std::time_t t);

// The dot picture of a player (0 hero) in a theme.
std::string dotImageName(int player, int theme);

}  // namespace tarnwick::panes
