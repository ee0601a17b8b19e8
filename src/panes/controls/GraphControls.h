#pragma once

// The graph pane's own controls, as a core model: the stacks and pots
// buttons, the all-hands / 10-hand control, the pots graph's street and
// won/lost filters, the label mode (M-zone, big blinds, none) and the three
// check boxes (blinds, results, player count). Each action keeps the choice,
// hands it to the graph and asks for a run; the label mode and the three
// check boxes are kept in the preferences ("m-bb", "blinds", "results",
// "playercount"). The position and range controls and the segments' enabling
// are the shared pane controls'.

#include <functional>

#include "panes/ChartBackground.h"
#include "panes/controls/Observers.h"
#include "panes/controls/PaneControls.h"
#include "settings/Preferences.h"

namespace tarnwick::panes {

// What the controls call on the graph pane.
class GraphControlTarget {
 public:
  virtual ~GraphControlTarget() = default;
  virtual void setGraphType(int type) = 0;
  virtual void setAllHands(bool all) = 0;
  virtual void setWinStreet(int street) = 0;
  virtual void setWonOrLost(int filter) = 0;
  virtual void setDrawInflections(int mode) = 0;
  virtual void setDrawBlinds(bool on) = 0;
  virtual void setShowResults(bool on) = 0;
  virtual void setDrawPlayerCount(bool on) = 0;
  virtual void recalculate() = 0;
};

class GraphControls {
 public:
  // `prefs` holds the graph's four stored choices (read at launch);
  // `writePreferences` writes them (writePublicPreferences).
  GraphControls(Preferences& prefs, std::function<void()> writePreferences, PaneControls& shared);

  // The launch values, told to the graph.
  void startUp(GraphControlTarget& graph);
  void setTarget(GraphControlTarget* graph) { graph_ = graph; }

  // Actions.
  void setgraph(int type);                // 1 the stacks button, 0 the pots button
  void sethandsgraph(int segment);        // 0 all hands, 1 the 10-hand window
  void potswononstreet(int segment);      // 0 any, 1 preflop .. 4 river, 5 showdown
  void potswonorlost(int segment);        // 0 all, 1 won, 2 lost
  void setinflectionsgraph(int segment);  // 0 M-zone, 1 big blinds, 2 none
  void setblindsgraph(bool on);
  void setresults(bool on);
  void setplayercountgraph(bool on);
  // The session shown: the results box is for cash games; the seat count
  // sets the shared segments.
  void setSession(bool cash, int seatCount);
  // A new session shows all hands.
  void showAllHands();

  int graphType() const { return graph_graph_type; }
  bool allHands() const { return graph_allhands_on; }
  int streetCell() const { return graph_streetwon_cell; }
  int winStreet() const { return graph_streetwon_street; }
  int wonOrLost() const { return graph_won_or_lost; }
  int labelMode() const { return prefs_.graph_m_display; }
  bool drawBlinds() const { return prefs_.graph_drawblinds_on; }
  bool showResults() const { return prefs_.graph_results_on; }
  bool drawPlayerCount() const { return prefs_.graph_playercount_on; }
  bool labelControlEnabled() const { return graph_graph_type == 1; }
  bool blindsButtonEnabled() const { return graph_graph_type == 1 || graph_won_or_lost != 2; }
  bool resultsButtonEnabled() const { return cash_; }
  BackgroundKind background() const;

  // The state changed (the views refresh).
  Observers changed;

 private:
  void tell(const std::function<void(GraphControlTarget&)>& f);
  void stored();

  Preferences& prefs_;
  std::function<void()> writePreferences_;
  PaneControls& shared_;
  GraphControlTarget* graph_ = nullptr;
  int graph_graph_type = 1;
  bool graph_allhands_on = true;
  int graph_streetwon_cell = 0, graph_streetwon_street = -1;
  int graph_wonlost_cell = 0, graph_won_or_lost = 0;
  bool cash_ = false;
  int seatCount_ = 0;
};

}  // namespace tarnwick::panes
