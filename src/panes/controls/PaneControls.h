#pragma once

// The controls that the graph, statistics and analysis panes share, as a
// core model: the game pop-ups of the statistics and analysis panes (one
// filter for both), their table-size controls (one class for both), the
// position and range controls of the three panes (one position code per
// pane), and the enabling of segments by the seat and player counts of the
// sessions shown. The views mirror the state (selected segment, enabled
// segments, selection mode) and send the user's actions; the panes are told
// through PaneControlTargets. None of these choices is kept in the
// preferences: every launch starts with all sessions, all table sizes and
// any position.

#include <array>
#include <functional>
#include <vector>

#include "panes/controls/Observers.h"

namespace tarnwick::panes {

enum class ControlPane { Graph = 0, Statistics = 1, Analysis = 2 };

// One segmented control.
struct Segments {
  int selected = -1;           // the segment shown; -1 none
  std::vector<bool> enabled;   // per segment
  bool singleSelection = true; // false: momentary, showing no segment
  bool operator==(const Segments&) const = default;
};

// The position and range controls of one pane and their fields.
struct PositionChoice {
  Segments position;        // any, SB, BB, UG, HJ, CO, BT
  Segments range;           // EP, MP, LP
  int playerPosition = 40;  // code of the position control; -2 when the range holds the choice
  int positionCell = 0;     // remembered position segment; -2 none
  int playerRange = -2;     // code of the range control; -2 when the position holds it
  int rangeCell = -2;
};

struct GamePopup {
  int selected = 0;  // "All Sessions", "Cash Games", "Tournaments"
  std::array<bool, 3> enabled = {true, true, true};
  bool popupEnabled = false;
};

// The panes as the controls see them.
class PaneControlTargets {
 public:
  virtual ~PaneControlTargets() = default;
  // The graph pane also redraws (it draws from data it has).
  virtual void setPosition(ControlPane pane, int code) = 0;
  virtual void setPlayersLeft(ControlPane pane, int playersLeft) = 0;  // statistics, analysis
  virtual void setGameType(ControlPane pane, int gameType, int moneyType) = 0;
  virtual void recalculate(ControlPane pane) = 0;
  virtual void redrawAnalysisYAxis() {}
};

// The session navigation's services that the game pop-ups use.
class GameFilterNavigation {
 public:
  virtual ~GameFilterNavigation() = default;
  virtual bool currentSessionIsRightType(int gameType, int moneyType) = 0;
  virtual long currentSessionIndex() = 0;
  virtual long findNextSessionWithCorrectType() = 0;
  virtual long findPrevSessionWithCorrectType() = 0;
  // current_session_index := index (the session list then selects it).
  virtual void setCurrentSessionIndex(long index) = 0;
  virtual void updateIntervalInfo() = 0;
  virtual bool prevIntervalRemaining() = 0;
  virtual bool nextIntervalRemaining() = 0;
};

// Position codes of the segments.
int positionCodeOfSegment(int segment);  // 40, 11, 12, 13, 15, 14, 16
int rangeCodeOfSegment(int segment);     // 20, 21, 22 (any other segment 22)

class PaneControls {
 public:
  explicit PaneControls(PaneControlTargets& targets);

  void setNavigation(GameFilterNavigation* navigation) { navigation_ = navigation; }

  // The launch state, told to the panes (positions 40, class 0).
  void startUp();

  // State read by the views.
  const PositionChoice& positions(ControlPane pane) const { return pos_[idx(pane)]; }
  const Segments& tableSize(ControlPane pane) const { return table_[tableIdx(pane)]; }
  const GamePopup& gamePopup(ControlPane pane) const { return game_[tableIdx(pane)]; }
  // The previous/next interval segments of the statistics and analysis
  // panes: enabled or not.
  std::array<bool, 2> prevNext() const { return prevNext_; }
  int globalPlayersLeft() const { return globalPlayersLeft_; }
  int statisticsGameType() const { return gameType_; }
  int statisticsMoneyType() const { return moneyType_; }
  const Segments& graphWonLost() const { return wonLost_; }
  const Segments& graphStreetWon() const { return streetWon_; }

  // Actions of the controls.
  void playercount(ControlPane sender, int segment);
  void playerposition(ControlPane pane, int segment);
  void playerrange(ControlPane pane, int segment);
  void statisticspopupgameselection(int item);
  void analysispopupgameselection(int item);

  // Selections made by the operations below and the start-up; a segment
  // outside the control deselects all.
  void selectPositionSegment(ControlPane pane, int segment);
  void selectRangeSegment(ControlPane pane, int segment);
  void selectPositionSegmentForAllPanes(int segment);
  void selectRangeSegmentForAllPanes(int segment);

  // Game pop-ups.
  void initializeGameTypePopUps();
  // The sessions of each kind in the session list: cash, tournaments,
  // play-money cash, play-money tournaments (an item whose count is 0 is
  // disabled when the menu opens).
  void setGameTypeCounts(const std::array<int, 4>& counts) { gameTypeCounts_ = counts; }
  // The session navigation cleared the game filter (a session step): both
  // pop-ups show "All Sessions" and the panes compute without a filter.
  void resetGameFilterPopups();
  void prepareGameTypeMenu();
  void setCurrentGameType(int sessionTypeCode);
  // The interval control: the game pop-ups work for intervals only.
  void sessiontocareer(int intervalType);

  // Segments by the sessions shown.
  void setCurrentSessionShape(int intervalType, int seatCount, int lastHandPlayers);
  void enablePlayerCountButtons();
  void enableAllPlayerCountButtons();
  void enablePositionButtonsDependingOnSeatCount(int seats);
  void setGraphType(int graphType) { graphType_ = graphType; }
  void setGraphWonLostCells(int wonLostCell, int streetWonCell);
  void enableGraphButtonsDependingOnSeatCount(int seats);
  void enableSessionStreetButtons(int street);
  void setNoSessionsFoundMode();
  void initStatisticsAndAnalysisPanes();
  // The navigation's answers for the previous/next interval segments of
  // the statistics and analysis panes, after each of its refreshes.
  void setPrevNext(bool previous, bool next);

  // The session navigation's share of the table-size controls (its
  // listener): a segment shown or enabled in both controls, and the class
  // it set (the panes are told by the navigation itself).
  void selectTableSizeSegment(int segment);
  void setTableSizeSegmentEnabled(int segment, bool enabled);
  void setGlobalPlayersLeft(int playersLeft);

  // The state changed (the views refresh).
  Observers changed;

 private:
  static std::size_t idx(ControlPane pane) { return static_cast<std::size_t>(pane); }
  // Statistics 0, analysis 1 (the graph has no table-size control).
  static std::size_t tableIdx(ControlPane pane) { return pane == ControlPane::Analysis ? 1 : 0; }
  static ControlPane paneOfTable(std::size_t i) {
    return i == 1 ? ControlPane::Analysis : ControlPane::Statistics;
  }
  void resetClassToAll();
  // Both pop-ups on "All Sessions", the panes told when a filter was set.
  void clearGameFilter();
  void updatePrevNext();
  void gameSelection(std::size_t sender, int item);
  void notifyChanged();

  PaneControlTargets& targets_;
  GameFilterNavigation* navigation_ = nullptr;
  std::array<PositionChoice, 3> pos_;
  std::array<Segments, 2> table_;
  std::array<GamePopup, 2> game_;
  std::array<bool, 2> prevNext_ = {false, false};
  std::array<int, 4> gameTypeCounts_{};
  int globalPlayersLeft_ = 0;
  int gameType_ = 0, moneyType_ = 0;
  int intervalType_ = 0, seatCount_ = 0, lastHandPlayers_ = 0;
  int graphType_ = 1;
  int wonLostCell_ = 0, streetWonCell_ = 0;
  Segments wonLost_, streetWon_;
};

}  // namespace tarnwick::panes
