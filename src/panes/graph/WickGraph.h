#pragma once

// The graph pane's core: its settings (requested by the controls, shown
// with the graph), the current hand and the 10-hand window around it, what
// a click on the graph does, and the worker with the data steps of the
// stacks and pots graphs.
//
// The setters, the current hand and the clicks belong to the main thread.
// The worker reads only its copy of the settings and the GraphSource; what
// it tells the view and the controls (redraw, spinner, the info line when
// there is no session, the segments for the seat count, the axes to blank)
// goes to the main thread as posts, never waiting, with values by copy.

#include <array>
#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "panes/graph/GraphModel.h"
#include "panes/graph/GraphSource.h"
#include "platform/threads/MainThread.h"

namespace tarnwick::panes {

// What the pane tells the main thread; every call comes on the main thread.
class GraphPaneListener {
 public:
  virtual ~GraphPaneListener() = default;
  // A run published its result: redraw.
  virtual void redisplay() {}
  virtual void startSessionProgressAnimation() {}
  virtual void stopSessionProgressAnimation() {}
  // The info line's text from the worker ("No sessions found").
  virtual void setGraphInfoText(const std::string& text) {}
  virtual void enableGraphButtonsDependingOnSeatCount(int seats) {}
  // A run starts whose window or players changed: blank the axes until it
  // is drawn.
  virtual void eraseXAxis() {}
  virtual void eraseYAxis() {}
};

class WickGraph {
 public:
  // The session shown, as the session choice hands it over.
  struct SessionChoice {
    std::string sessionId;
    std::string hero;
    int handCount = 0;
    int sessionType = 0;  // 1 cash
    bool showDecimal = false;
    bool realMoney = false;
    int currencyType = 1;
    // The session file the replayer loaded (may be null).
    std::shared_ptr<const SessionFile> file;
  };

  WickGraph(GraphSource& source, MainThread& mainThread);
  ~WickGraph();
  WickGraph(const WickGraph&) = delete;
  WickGraph& operator=(const WickGraph&) = delete;

  // Main thread; the listener must outlive the pane or be replaced by
  // nullptr first.
  void setListener(GraphPaneListener* listener);
  // Before start: the view's drawer of each new result's chart (worker
  // thread).
  void setPictureDrawer(GraphWorker::Drawer drawer) { worker_.setDrawer(std::move(drawer)); }
  void start();
  void terminate();

  // Setters of the controls (none asks for a run by itself).
  void setGraphType(int type);
  void setWonOrLost(int filter);
  void setWinStreet(int street);
  void setAllHands(bool all);
  void setDrawBlinds(bool on);
  void setShowResults(bool on);
  void setDrawPlayerCount(bool on);
  // 0 M-zone labels, 1 big-blind labels, anything else none.
  void setDrawInflections(int mode);
  void setPosition(int code);
  void setPlayerIndices(const std::array<int, kGraphPlayers>& indices);
  void setMaxHand(int handCount);
  void setCurrencyType(int currency);
  // A newly chosen session: current hand 1, all hands, the session's facts,
  // then a request.
  void setNewSessionHandCount(const SessionChoice& session);

  // The replayer moved to hand h. In the 10-hand window a hand at or past
  // an edge moves the window and asks for a run; true when the graph must
  // be redrawn (the hand changed).
  bool setCurHand(int h);
  void setCurHandReset10HandView(int h, bool reset);
  int curhand() const { return curhand_; }

  // A click released at x (graph coordinates) on a graph `width` wide:
  // the hand to make the replayer's (setHandFromSessionWindow:), or nullopt
  // when nothing happens. Moves the window and asks for a run when the
  // click is on an edge column of the 10-hand window.
  std::optional<int> mouseUp(double x, double width);
  // The hand under the pointer of a drag (for the hand line), clamped to
  // the hands shown; nullopt before any graph.
  std::optional<int> mouseDragged(double x, double width) const;

  // Axis blanking flags: set by the setters and clicks that change the
  // window or the players, cleared by each drawing.
  bool updateXAxis() const { return update_x_axis_.load(); }
  bool updateYAxis() const { return update_y_axis_.load(); }
  void clearAxisUpdates() {
    update_x_axis_ = false;
    update_y_axis_ = false;
  }

  // The protocol.
  void setInFront(bool front) { worker_.setInFront(front); }
  bool inFront() const { return worker_.inFront(); }
  bool recalculate() { return worker_.recalculate(); }
  bool settingsChangedSincePreviousDisplay() {
    return worker_.settingsChangedSincePreviousDisplay();
  }
  // The session is read again (an import grew it); also asks for a run.
  void setForceRecalculation();

  GraphSettings requested() const { return worker_.requested(); }
  GraphPublishedPtr published() const { return worker_.published(); }
  bool isCalculating() const { return calculating_.load(); }
  std::uint64_t runCount() const { return worker_.runCount(); }
  // Every run asked for has finished, its posts made (tests).
  bool idle() const { return worker_.idle(); }

  // The data steps, for a snapshot of the settings: the result, or nullopt
  // when the run was abandoned (`startOver` answered true). Public for the
  // benchmark and the tests; the worker calls them.
  template <class StartOver>
  std::optional<GraphResult> generateData(const GraphSettings& s, StartOver&& startOver);

 private:
  using Run = GraphWorker::Run;
  void compute(Run& run);
  std::optional<GraphResult> generateStackOrPotData(const GraphSettings& s,
                                                    const std::function<bool()>& startOver);
  // The steps of the data pass. The walk over the hands shown: each chosen
  // player's current stretch (-1 none), the next heads-up match, and the
  // largest stack or pot so far.
  struct HandWalk {
    std::array<int, kGraphPlayers> inUse{};
    std::size_t match = 0;
    std::int64_t maximum = 0;
  };
  // Reads the session into `read_` unless it holds it already; false when
  // nothing is stored.
  bool readSession(const GraphSettings& s);
  void sortReadByHandId();
  // Adds hand `h` and the chosen players' part in it.
  void addShownHand(const GraphSettings& s, int h, HandWalk& walk, GraphResult& r);
  // The stacks after hand `h` replayed from its stored actions, kept in `r`.
  const SeatAmounts& replayStacksAfter(const GraphHand& hand, int h, GraphResult& r);
  // The vertical scale from the largest stack or pot.
  void scaleYAxis(const GraphSettings& s, std::int64_t maximum, std::int64_t tournamentStart,
                  GraphResult& r);
  template <class F>
  void post(F&& f);
  template <class T>
  void set(T GraphSettings::*field, const T& value);
  void setMinAndMaxLocked(GraphSettings& s);

  GraphSource& source_;
  MainThread& main_;
  std::shared_ptr<GraphPaneListener*> listener_;
  std::atomic<bool> calculating_{false};
  std::atomic<bool> update_x_axis_{false}, update_y_axis_{false};
  // The session as last read (worker thread).
  struct SessionRead {
    std::string sessionId;
    int handCount = 0;
    std::uint64_t reloads = 0;
    SessionRow session;
    // By handid: the hands as the drawings read them, and where each is
    // stored (for a replay of its actions).
    std::vector<GraphHand> hands;
    std::vector<RecordRef> refs;
  };
  // Valid when `read_` holds a session; its lists are kept (and their
  // room reused) from one read to the next.
  SessionRead read_;
  bool readValid_ = false;
  std::atomic<std::uint64_t> reloads_{0};
  int curhand_ = 0;                          // main thread
  std::atomic<std::int64_t> prev_maxchips_{0};  // worker
  GraphWorker worker_;  // last: stopped first
};

template <class StartOver>
std::optional<GraphResult> WickGraph::generateData(const GraphSettings& s, StartOver&& startOver) {
  return generateStackOrPotData(s, std::function<bool()>(std::forward<StartOver>(startOver)));
}

}  // namespace tarnwick::panes
