/*
 * Holds the graph pane's choices and passes each change on to the graph target, to the shared pane
 * controls where they show it, and to the observers of `changed`. startUp pushes the whole state
 * once; after that most actions first compare with the kept choice and drop a repeat, then store,
 * tell the graph to recalculate and notify. Label mode and check boxes live in the preferences and
 * are written after each change, while graph type, hand window and pots filters last only as long
 * as this object.
 */
#include "panes/controls/GraphControls.h"

namespace tarnwick::panes {

GraphControls::GraphControls(Preferences& prefs, std::function<void()> writePreferences,
                             PaneControls& shared)
    : prefs_(prefs), writePreferences_(std::move(writePreferences)), shared_(shared) {}

// Without a target the call is dropped, but the action has already kept its choice, so a later
// startUp can still hand it over.
void GraphControls::tell(const std::function<void(GraphControlTarget&)>& f) {
  if (graph_) f(*graph_);
}

void GraphControls::stored() {
  if (writePreferences_) writePreferences_();
}

// Keeps a pointer to `graph`, which must therefore stay alive until setTarget replaces it. No run
// is asked for here.
void GraphControls::startUp(GraphControlTarget& graph) {
  graph_ = &graph;
  // Brings a stored mode outside 0 and 1 to 2, so that setinflectionsgraph can compare modes
  // directly; a stored 7 becomes 2.
  if (prefs_.graph_m_display != 0 && prefs_.graph_m_display != 1) prefs_.graph_m_display = 2;
  graph.setWinStreet(graph_streetwon_street);
  graph.setWonOrLost(graph_won_or_lost);
  graph.setAllHands(graph_allhands_on);
  graph.setGraphType(graph_graph_type);
  graph.setDrawBlinds(prefs_.graph_drawblinds_on);
  graph.setShowResults(prefs_.graph_results_on);
  graph.setDrawPlayerCount(prefs_.graph_playercount_on);
  graph.setDrawInflections(prefs_.graph_m_display);
  shared_.setGraphType(graph_graph_type);
  shared_.setGraphWonLostCells(graph_wonlost_cell, graph_streetwon_cell);
  changed.notify();
}

BackgroundKind GraphControls::background() const {
  if (graph_graph_type == 1 || graph_won_or_lost == 1) return BackgroundKind::Full;
  return graph_won_or_lost == 2 ? BackgroundKind::Flipped : BackgroundKind::Split;
}

void GraphControls::setgraph(int type) {
  const int t = type == 1 ? 1 : 0;
  if (t == graph_graph_type) {
    changed.notify();  // the clicked button shows pressed again
    return;
  }
  graph_graph_type = t;
  tell([t](GraphControlTarget& g) {
    g.setGraphType(t);
    g.recalculate();
  });
  // The type goes first, because the shared calls below choose by it which segments to show and
  // enable.
  shared_.setGraphType(t);
  shared_.setGraphWonLostCells(graph_wonlost_cell, graph_streetwon_cell);
  const PositionChoice& p = shared_.positions(ControlPane::Graph);
  shared_.selectPositionSegment(ControlPane::Graph, p.positionCell);
  shared_.selectRangeSegment(ControlPane::Graph, p.rangeCell);
  // Comes after the two selections: with two seats it moves a position highlight on segment 3, 4
  // or 5 to segment 0, which selecting afterwards would undo.
  shared_.enableGraphButtonsDependingOnSeatCount(seatCount_);
  changed.notify();
}

void GraphControls::sethandsgraph(int segment) {
  if ((segment == 0 && graph_allhands_on) || (segment == 1 && !graph_allhands_on)) return;
  graph_allhands_on = segment == 0;
  tell([all = graph_allhands_on](GraphControlTarget& g) {
    g.setAllHands(all);
    g.recalculate();
  });
  changed.notify();
}

void GraphControls::showAllHands() {
  graph_allhands_on = true;
  changed.notify();
}

void GraphControls::potswononstreet(int segment) {
  if (segment == graph_streetwon_cell) return;
  graph_streetwon_cell = segment;
  static constexpr int kStreet[] = {-1, 0, 1, 2, 3};
  // The cell is what the control shows, the street what the graph filters by: segment 4 gives 3,
  // segment 5 gives 99.
  graph_streetwon_street = segment >= 0 && segment <= 4 ? kStreet[segment] : 99;
  shared_.setGraphWonLostCells(graph_wonlost_cell, graph_streetwon_cell);
  tell([s = graph_streetwon_street](GraphControlTarget& g) {
    g.setWinStreet(s);
    g.recalculate();
  });
  changed.notify();
}

void GraphControls::potswonorlost(int segment) {
  const int filter = segment == 1 ? 1 : segment == 2 ? 2 : 0;
  if (filter == graph_won_or_lost) return;
  graph_won_or_lost = filter;
  graph_wonlost_cell = filter;
  shared_.setGraphWonLostCells(graph_wonlost_cell, graph_streetwon_cell);
  tell([filter](GraphControlTarget& g) {
    g.setWonOrLost(filter);
    g.recalculate();
  });
  changed.notify();
}

void GraphControls::setinflectionsgraph(int segment) {
  const int mode = segment == 0 || segment == 1 ? segment : 2;
  if (mode == prefs_.graph_m_display) return;
  prefs_.graph_m_display = mode;
  tell([mode](GraphControlTarget& g) {
    g.setDrawInflections(mode);
    g.recalculate();
  });
  stored();
  changed.notify();
}

void GraphControls::setblindsgraph(bool on) {
  prefs_.graph_drawblinds_on = on;
  tell([on](GraphControlTarget& g) {
    g.setDrawBlinds(on);
    g.recalculate();
  });
  stored();
  changed.notify();
}

void GraphControls::setresults(bool on) {
  prefs_.graph_results_on = on;
  tell([on](GraphControlTarget& g) {
    g.setShowResults(on);
    g.recalculate();
  });
  stored();
  changed.notify();
}

void GraphControls::setplayercountgraph(bool on) {
  prefs_.graph_playercount_on = on;
  tell([on](GraphControlTarget& g) {
    g.setDrawPlayerCount(on);
    g.recalculate();
  });
  stored();
  changed.notify();
}

void GraphControls::setSession(bool cash, int seatCount) {
  cash_ = cash;
  // Kept because setgraph needs it again to enable the segments after a change of type.
  seatCount_ = seatCount;
  shared_.enableGraphButtonsDependingOnSeatCount(seatCount);
  changed.notify();
}

}  // namespace tarnwick::panes
