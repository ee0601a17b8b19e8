/*
 * Models the table-size, position, range, game and pots-filter controls that the panes share. An
 * action turns a segment into a code, keeps it as the choice, updates the highlighted and enabled
 * segments, passes the code to the pane targets and notifies the observers. Position and range are
 * kept for each pane and exclude each other, while the table size and the game filter are one
 * value behind the statistics and analysis panes. Highlights and the choices behind them are
 * separate state, so several methods change only one of the two. The session's shape must be set
 * before the player-count buttons are enabled from it.
 */
#include "panes/controls/PaneControls.h"

namespace tarnwick::panes {

namespace {

Segments makeSegments(int count, int selected, bool single) {
  Segments s;
  s.enabled.assign(static_cast<std::size_t>(count), true);
  s.selected = selected;
  s.singleSelection = single;
  return s;
}

// A segment outside the control clears the selection to -1. Callers rely on this: a cell of -2,
// meaning the choice lies in the other control, ends up as no highlight. Whether the segment is
// enabled is not checked.
void select(Segments& s, int segment) {
  s.selected = segment >= 0 && segment < static_cast<int>(s.enabled.size()) ? segment : -1;
}

void enable(Segments& s, int segment, bool on) {
  if (segment >= 0 && segment < static_cast<int>(s.enabled.size()))
    s.enabled[static_cast<std::size_t>(segment)] = on;
}

void enableAll(Segments& s, bool on) { s.enabled.assign(s.enabled.size(), on); }

}  // namespace

// The codes do not rise with the segments: segment 4 gives 15 and segment 5 gives 14. Code 40 is
// any position, also for a segment out of range.
int positionCodeOfSegment(int segment) {
  static constexpr int codes[] = {40, 11, 12, 13, 15, 14, 16};
  return segment >= 0 && segment < 7 ? codes[segment] : 40;
}

int rangeCodeOfSegment(int segment) {
  return segment == 0 ? 20 : segment == 1 ? 21 : 22;
}

PaneControls::PaneControls(PaneControlTargets& targets) : targets_(targets) {
  for (PositionChoice& p : pos_) {
    // Position and range act as one choice spread over two controls. The one holding it has single
    // selection and a highlight; the other has neither, which is how the range control starts.
    p.position = makeSegments(7, 0, true);
    p.range = makeSegments(3, -1, false);
  }
  for (Segments& t : table_) t = makeSegments(4, 0, true);
  wonLost_ = makeSegments(3, 0, true);
  streetWon_ = makeSegments(6, 0, true);
}

void PaneControls::notifyChanged() { changed.notify(); }

void PaneControls::startUp() {
  for (std::size_t i = 0; i < pos_.size(); ++i) {
    PositionChoice& p = pos_[i];
    p.playerPosition = 40;
    p.positionCell = 0;
    // -2 marks a control that does not hold the choice; the position control holds it here, with
    // any position.
    p.playerRange = -2;
    p.rangeCell = -2;
    p.position.singleSelection = true;
    p.range.singleSelection = false;
  }
  selectPositionSegmentForAllPanes(0);
  selectRangeSegmentForAllPanes(-2);
  for (ControlPane pane : {ControlPane::Graph, ControlPane::Statistics, ControlPane::Analysis})
    targets_.setPosition(pane, 40);
  globalPlayersLeft_ = 0;
  for (Segments& t : table_) select(t, 0);
  targets_.setPlayersLeft(ControlPane::Statistics, 0);
  targets_.setPlayersLeft(ControlPane::Analysis, 0);
  initializeGameTypePopUps();
  // The pop-ups stay disabled until sessiontocareer reports an interval type other than 0.
  for (GamePopup& g : game_) g.popupEnabled = false;
  notifyChanged();
}

// ---------------------------------------------------------------------------
// Selections

void PaneControls::selectPositionSegment(ControlPane pane, int segment) {
  // Moves the highlight only; the choice in playerPosition and the targets are left alone, and the
  // caller notifies.
  select(pos_[idx(pane)].position, segment);
}

void PaneControls::selectRangeSegment(ControlPane pane, int segment) {
  select(pos_[idx(pane)].range, segment);
}

void PaneControls::selectPositionSegmentForAllPanes(int segment) {
  for (PositionChoice& p : pos_) select(p.position, segment);
}

void PaneControls::selectRangeSegmentForAllPanes(int segment) {
  for (PositionChoice& p : pos_) select(p.range, segment);
}

// ---------------------------------------------------------------------------
// Table size, position and range

void PaneControls::playercount(ControlPane sender, int c) {
  if (c < 0 || c > 3) return;
  if (sender == ControlPane::Graph) return;
  PositionChoice& p = pos_[idx(sender)];
  // Heads-up has no middle position, hijack or cutoff: such a choice of
  // the sender's pane goes back to any position.
  if (c == 3 && (p.playerRange == 21 || p.playerPosition == 15 || p.playerPosition == 14)) {
    p.playerRange = 40;
    p.playerPosition = 40;
    p.positionCell = 0;
    p.rangeCell = -2;
    select(p.range, -1);
    p.position.singleSelection = true;
    p.range.singleSelection = false;
    select(p.position, 0);
    targets_.setPosition(sender, 40);
  }
  for (Segments& t : table_) select(t, c);
  if (globalPlayersLeft_ != c)
    for (ControlPane pane : {ControlPane::Graph, ControlPane::Statistics, ControlPane::Analysis})
      targets_.recalculate(pane);
  globalPlayersLeft_ = c;
  targets_.setPlayersLeft(ControlPane::Statistics, c);
  targets_.setPlayersLeft(ControlPane::Analysis, c);
  targets_.redrawAnalysisYAxis();
  notifyChanged();
}

void PaneControls::playerposition(ControlPane pane, int segment) {
  if (segment < 0 || segment > 6) return;
  PositionChoice& p = pos_[idx(pane)];
  const int code = positionCodeOfSegment(segment);
  // A click on the position already chosen ends here, with no call to the target and no
  // notification.
  if (code == p.playerPosition) return;
  p.playerPosition = code;
  p.positionCell = segment;
  // Choosing a position gives up the range, as playerrange does the other way round, so at most
  // one of the two cells is a real segment.
  p.playerRange = -2;
  p.rangeCell = -2;
  // While the graph pane shows the pots graph, the choice is only kept: its highlight and target
  // stay as they are, and GraphControls::setgraph selects from the kept cells when the type
  // changes.
  if (pane != ControlPane::Graph || graphType_ == 1) {
    p.position.singleSelection = true;
    select(p.position, segment);
    p.range.singleSelection = false;
    select(p.range, -1);
    targets_.setPosition(pane, code);
  }
  notifyChanged();
}

void PaneControls::playerrange(ControlPane pane, int segment) {
  if (segment < 0 || segment > 2) return;
  PositionChoice& p = pos_[idx(pane)];
  const int code = rangeCodeOfSegment(segment);
  if (code == p.playerRange) return;
  if (pane != ControlPane::Graph && globalPlayersLeft_ == 3) {
    globalPlayersLeft_ = 0;
    targets_.setPlayersLeft(pane, 0);
    enable(p.range, 1, true);
    select(table_[tableIdx(pane)], 0);
  }
  p.playerRange = code;
  p.rangeCell = segment;
  p.playerPosition = -2;
  p.positionCell = -2;
  if (pane != ControlPane::Graph || graphType_ == 1) {
    p.range.singleSelection = true;
    select(p.range, segment);
    p.position.singleSelection = false;
    select(p.position, -1);
    targets_.setPosition(pane, code);
  }
  notifyChanged();
}

// ---------------------------------------------------------------------------
// Game pop-ups

void PaneControls::initializeGameTypePopUps() {
  // Resets the pop-ups and the filter without telling the panes; a caller that needs them to
  // follow must call clearGameFilter first.
  for (GamePopup& g : game_) {
    g.selected = 0;
    g.enabled = {true, true, true};
  }
  gameType_ = 0;
  moneyType_ = 0;
  notifyChanged();
}

void PaneControls::prepareGameTypeMenu() {
  for (GamePopup& g : game_) {
    g.enabled[0] = true;
    // The first count belongs to item 1 and the second to item 2: with counts 0 and 3, item 1 is
    // greyed and item 2 can be chosen. Item 0 has no condition.
    g.enabled[1] = gameTypeCounts_[0] >= 1;
    g.enabled[2] = gameTypeCounts_[1] >= 1;
  }
  notifyChanged();
}

void PaneControls::statisticspopupgameselection(int item) { gameSelection(0, item); }
void PaneControls::analysispopupgameselection(int item) { gameSelection(1, item); }

// `sender` is 0 for the statistics pop-up and 1 for the analysis one, so 1 - sender is the other.
void PaneControls::gameSelection(std::size_t sender, int item) {
  if (item < 0 || item > 2) return;
  GamePopup& other = game_[1 - sender];
  game_[sender].selected = item;
  // Both pop-ups normally show the same item, so if the other already has this one the filter is
  // unchanged and neither the navigation nor the panes need to be told.
  if (other.selected == item) {
    notifyChanged();
    return;
  }
  other.selected = item;
  gameType_ = item == 1 ? 1 : item == 2 ? 2 : 0;
  moneyType_ = 0;
  if (navigation_) {
    // Without a filter any session fits, so the current one stays and only the interval's info is
    // refreshed.
    if (gameType_ == 0) {
      navigation_->updateIntervalInfo();
    } else if (!navigation_->currentSessionIsRightType(gameType_, moneyType_)) {
      const long current = navigation_->currentSessionIndex();
      // Getting the current index back counts as nothing found that way. The later sessions are
      // tried first, then the earlier ones: from 4, a next of 4 and a previous of 2 moves to 2. If
      // both return 4, the session stays.
      long index = navigation_->findNextSessionWithCorrectType();
      if (index == current) index = navigation_->findPrevSessionWithCorrectType();
      if (index != current) {
        navigation_->setCurrentSessionIndex(index);
        navigation_->updateIntervalInfo();
      }
    }
  }
  // Asked after the possible move, so that the step buttons describe the session now current.
  updatePrevNext();
  targets_.setGameType(ControlPane::Statistics, gameType_, 0);
  targets_.setGameType(ControlPane::Analysis, gameType_, 0);
  notifyChanged();
}

void PaneControls::clearGameFilter() {
  for (GamePopup& g : game_) g.selected = 0;
  // The panes drop the filter with the pop-ups: a pane left on "Cash
  // Games" under "All Sessions" would count what the pop-up hides.
  if (gameType_ != 0 || moneyType_ != 0) {
    gameType_ = 0;
    moneyType_ = 0;
    targets_.setGameType(ControlPane::Statistics, 0, 0);
    targets_.setGameType(ControlPane::Analysis, 0, 0);
  }
  notifyChanged();
}

void PaneControls::resetGameFilterPopups() { clearGameFilter(); }

void PaneControls::setCurrentGameType(int sessionTypeCode) {
  // The statistics pop-up stands for both, since a choice in either sets the two alike.
  const int item = game_[0].selected;
  if (item == 0) return;
  if (item == 1 && sessionTypeCode == 1) return;
  // Every tournament kind keeps "Tournaments": other tournaments, sit-and-gos
  // and shoot-outs.
  if (item == 2 && (sessionTypeCode == 2 || sessionTypeCode == 3 || sessionTypeCode == 4)) return;
  // The session does not fit the chosen item, for example item 2 with a session of code 1, so the
  // filter is dropped rather than the session changed.
  clearGameFilter();
}

void PaneControls::sessiontocareer(int intervalType) {
  for (GamePopup& g : game_) g.popupEnabled = intervalType != 0;
  notifyChanged();
}

void PaneControls::updatePrevNext() {
  // Without a navigation the last answers stay. This method does not notify, so callers do that
  // after it.
  if (!navigation_) return;
  prevNext_ = {navigation_->prevIntervalRemaining(), navigation_->nextIntervalRemaining()};
}

// ---------------------------------------------------------------------------
// Segments by the sessions shown

void PaneControls::setCurrentSessionShape(int intervalType, int seatCount, int lastHandPlayers) {
  // Only stores the shape. enablePlayerCountButtons reads it, so this must be called first for the
  // buttons to match the session.
  intervalType_ = intervalType;
  seatCount_ = seatCount;
  lastHandPlayers_ = lastHandPlayers;
}

// Takes highlight, targets and shared value back to all sizes together. It neither notifies nor
// asks for a run.
void PaneControls::resetClassToAll() {
  for (Segments& t : table_) select(t, 0);
  targets_.setPlayersLeft(ControlPane::Statistics, 0);
  targets_.setPlayersLeft(ControlPane::Analysis, 0);
  globalPlayersLeft_ = 0;
}

void PaneControls::enablePlayerCountButtons() {
  // The seat and player limits below apply to interval type 0 only; other intervals offer every
  // table size.
  if (intervalType_ != 0) {
    enableAllPlayerCountButtons();
    return;
  }
  // Class 1 needs more than six seats, so it is given up before its segment is disabled.
  if (seatCount_ <= 6 && globalPlayersLeft_ == 1) resetClassToAll();
  const int pc = lastHandPlayers_;
  // With nine seats and five players in the last hand, segments 0, 1 and 2 are enabled and 3 is
  // not; with six seats and two players, only 0 and 3 are.
  for (Segments& t : table_) {
    enable(t, 0, true);
    enable(t, 1, seatCount_ > 6);
    enable(t, 2, pc >= 3 && pc <= 6);
    enable(t, 3, pc == 2);
  }
  // A class whose segment has just been disabled must not go on filtering: class 2 with two
  // players left goes back to all sizes.
  if ((globalPlayersLeft_ == 3 && pc != 2) || (globalPlayersLeft_ == 2 && !(pc >= 3 && pc <= 6)))
    resetClassToAll();
  notifyChanged();
}

void PaneControls::enableAllPlayerCountButtons() {
  for (Segments& t : table_) enableAll(t, true);
  notifyChanged();
}

void PaneControls::enablePositionButtonsDependingOnSeatCount(int n) {
  for (ControlPane pane : {ControlPane::Statistics, ControlPane::Analysis}) {
    PositionChoice& p = pos_[idx(pane)];
    // Segments fall away as seats do: 4 below six seats, 3 below five, 5 below four, and range 1
    // at two. With four seats, 4 and 3 are off and 5 remains. A count of 0 sets no limit.
    enable(p.position, 4, n == 0 || n >= 6);
    enable(p.position, 3, n == 0 || n >= 5);
    enable(p.position, 5, n == 0 || n >= 4);
    enable(p.range, 1, n == 0 || n > 2);
    // Highlights are taken again from the kept cells; the control whose cell is -2 shows none.
    select(p.position, p.positionCell);
    select(p.range, p.rangeCell);
  }
  notifyChanged();
}

void PaneControls::setGraphWonLostCells(int wonLostCell, int streetWonCell) {
  // Kept under the stacks graph too, so that enableGraphButtonsDependingOnSeatCount can show them
  // once the pots graph is in front.
  wonLostCell_ = wonLostCell;
  streetWonCell_ = streetWonCell;
  // The pots graph's filters show the choice they filter by.
  if (graphType_ != 1) {
    select(wonLost_, wonLostCell_);
    select(streetWon_, streetWonCell_);
  }
  notifyChanged();
}

void PaneControls::enableGraphButtonsDependingOnSeatCount(int n) {
  PositionChoice& p = pos_[idx(ControlPane::Graph)];
  const bool stacks = graphType_ == 1;
  // Position and range serve the stacks graph, the won/lost and street filters the pots graph.
  // Whole controls are switched first, and the seat count then narrows the enabled ones.
  enableAll(p.position, stacks);
  enableAll(p.range, stacks);
  enableAll(wonLost_, !stacks);
  enableAll(streetWon_, !stacks);
  if (n == 2) {
    if (p.positionCell == 3 || p.positionCell == 4 || p.positionCell == 5) {
      select(p.position, 0);
    } else if (p.rangeCell == 1) {
      select(p.range, -1);
      select(p.position, 0);
    }
  }
  if (!stacks) {
    select(wonLost_, wonLostCell_);
    select(streetWon_, streetWonCell_);
  } else {
    // The seat limits equal those of the other panes (n > 5 is n >= 6), but here they are applied
    // only to the control that holds the choice.
    if (p.positionCell != -2) {
      enable(p.position, 4, n == 0 || n > 5);
      enable(p.position, 3, n == 0 || n > 4);
      enable(p.position, 5, n == 0 || n > 3);
    }
    if (p.rangeCell != -2) enable(p.range, 1, n == 0 || n > 2);
  }
  notifyChanged();
}

void PaneControls::enableSessionStreetButtons(int s) {
  // `s` is the furthest street reached, with 99 for a showdown, and segment k from 2 to 4 needs s
  // of at least k - 1. With s = 2, segments 2 and 3 are enabled, and a highlight on 4 or 5 goes
  // back to 0 before its segment is disabled.
  const int sel = streetWon_.selected;
  if ((sel == 5 && s < 99) || (sel == 4 && s < 3) || (sel == 3 && s < 2) || (sel == 2 && s <= 0))
    select(streetWon_, 0);
  enable(streetWon_, 2, s >= 1);
  enable(streetWon_, 3, s >= 2);
  enable(streetWon_, 4, s >= 3);
  enable(streetWon_, 5, s == 99);
  notifyChanged();
}

void PaneControls::setNoSessionsFoundMode() {
  // The controls go back to all table sizes and any position, and so do the
  // choices behind them: controls that say "all" over panes that still
  // count one class or position would hide what the panes show.
  for (ControlPane pane : {ControlPane::Statistics, ControlPane::Analysis}) {
    Segments& t = table_[tableIdx(pane)];
    select(t, 0);
    enableAll(t, true);
    PositionChoice& p = pos_[idx(pane)];
    select(p.position, 0);
    enableAll(p.position, true);
    select(p.range, 0);
    enableAll(p.range, true);
    p.position.singleSelection = true;
    p.range.singleSelection = false;
    // Read before the choice is overwritten, so that the target hears only of a real change.
    const bool anyPosition = p.playerPosition == 40;
    p.playerPosition = 40;
    p.positionCell = 0;
    p.playerRange = -2;
    p.rangeCell = -2;
    if (!anyPosition) targets_.setPosition(pane, 40);
  }
  if (globalPlayersLeft_ != 0) {
    globalPlayersLeft_ = 0;
    targets_.setPlayersLeft(ControlPane::Statistics, 0);
    targets_.setPlayersLeft(ControlPane::Analysis, 0);
  }
  notifyChanged();
}

void PaneControls::selectTableSizeSegment(int segment) {
  // Moves the highlight on every table-size control; the class behind it is set by
  // setGlobalPlayersLeft, and neither call tells the targets.
  for (Segments& t : table_) select(t, segment);
  notifyChanged();
}

void PaneControls::setTableSizeSegmentEnabled(int segment, bool enabled) {
  for (Segments& t : table_) enable(t, segment, enabled);
  notifyChanged();
}

void PaneControls::setGlobalPlayersLeft(int playersLeft) {
  globalPlayersLeft_ = playersLeft;
  notifyChanged();
}

void PaneControls::setPrevNext(bool previous, bool next) {
  // Unchanged answers notify nobody, which spares the views a needless refresh.
  if (prevNext_ == std::array<bool, 2>{previous, next}) return;
  prevNext_ = {previous, next};
  notifyChanged();
}

void PaneControls::initStatisticsAndAnalysisPanes() {
  // The game pop-ups back to "All Sessions", the panes and the navigation
  // with them (as a choice of "All Sessions" does), so that the step
  // buttons below are answered without the old filter.
  const bool filtered = gameType_ != 0 || moneyType_ != 0;
  // Must come before initializeGameTypePopUps: it tells the panes only while the filter is
  // nonzero, and that call zeroes the filter silently. `filtered` is read earlier for the same
  // reason.
  clearGameFilter();
  initializeGameTypePopUps();
  if (filtered && navigation_) navigation_->updateIntervalInfo();
  updatePrevNext();
  notifyChanged();
}

}  // namespace tarnwick::panes
