#include "panes/analysis/AnalysisControls.h"

namespace tarnwick::panes {

AnalysisControls::AnalysisControls() {
  type_.enabled.assign(kAnalysisTypeSegments, true);
  type_.selected = 0;
  street_.enabled.assign(5, true);
  street_.selected = 0;
  // Draws at launch: no preflop or river draws.
  street_.enabled[1] = street_.enabled[4] = false;
}

void AnalysisControls::selectStreetSegment(int segment) { street_.selected = segment; }

void AnalysisControls::setanalysisgraph(int type) {
  if (type < 0 || type >= kAnalysisTypeSegments) return;
  graphType_ = type;
  type_.selected = type;
  street_.enabled.assign(5, true);
  auto toAny = [this] {
    currentStreet_ = -1;
    if (setStreet) setStreet(-1);
  };
  if (type == 0) {
    // Draws are held on the flop and the turn only.
    if (currentStreet_ == 0 || currentStreet_ == 3 || currentStreet_ == 99) toAny();
    street_.enabled[1] = street_.enabled[4] = false;
    selectStreetSegment(currentStreet_ + 1);
  } else if (type <= 5) {
    if (currentStreet_ == 99) toAny();
    selectStreetSegment(currentStreet_ + 1);
  } else {
    // Hole cards have no street: nothing selected, nothing enabled, the
    // street kept for the other types.
    selectStreetSegment(-1);
    if (setStreet) setStreet(currentStreet_);
    street_.enabled.assign(5, false);
  }
  if (setGraph) setGraph(graphType_);
}

void AnalysisControls::setanalysisstreet(int segment) {
  const int street = segment >= 0 && segment <= 4 ? segment - 1 : 99;
  if (street == currentStreet_) return;
  currentStreet_ = street;
  street_.selected = segment >= 0 && segment <= 4 ? segment : -1;
  if (setStreet) setStreet(street);
}

}  // namespace tarnwick::panes
