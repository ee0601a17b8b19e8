#pragma once

// The analysis pane's own controls as a core model: the analysis type
// control (draws .. hole cards) and the street control (any, preflop,
// flop, turn, river), which enable and select each other's segments as the
// type allows. The view mirrors the state and sends the clicks; the pane
// is told through the two callbacks.

#include <functional>

#include "panes/controls/PaneControls.h"

namespace tarnwick::panes {

inline constexpr int kAnalysisTypeSegments = 7;

class AnalysisControls {
 public:
  AnalysisControls();

  // setanalysisgraph: a segment of the type control chosen.
  void setanalysisgraph(int type);
  // setanalysisstreet: a segment of the street control (0-4), or -1 when
  // none is selected.
  void setanalysisstreet(int segment);

  const Segments& typeControl() const { return type_; }
  const Segments& streetControl() const { return street_; }
  int analysisGraphType() const { return graphType_; }
  int analysisCurrentStreet() const { return currentStreet_; }

  std::function<void(int)> setStreet;  // the pane's setStreet:
  std::function<void(int)> setGraph;   // the pane's setGraph:

 private:
  void selectStreetSegment(int segment);

  Segments type_;
  Segments street_;
  int graphType_ = 0;
  int currentStreet_ = -1;
};

}  // namespace tarnwick::panes
