#pragma once

// The replayer table's blinking highlights: the seat next to act blinks
// until the next move, the action text of the seat that just acted flashes
// twice, and the winners' seats flash twice at the end of a street. It
// reads the state last drawn and the hand's winners from the table.

#include <array>
#include <memory>

#include "replayer/ReplayerSession.h"
#include "replayer/TablePart.h"

namespace tarnwick::replayer {

class TableHighlights : private TablePart {
 public:
  TableHighlights(const TablePart& table, const ReplayerState& shown,
                  const std::array<bool, kSeats>& winners,
                  const std::shared_ptr<const ReplayerSession>& session)
      : TablePart(table), state_(shown), hand_winners_(winners), session_(session) {}
  ~TableHighlights();
  TableHighlights(const TableHighlights&) = delete;
  TableHighlights& operator=(const TableHighlights&) = delete;

  // A new session: the next action flashes whoever acts.
  void forgetActionSeat() { prev_action_seat_index_ = kNoSeat; }
  // The flashes end; a flash cut short leaves its text shown.
  void cancelStepTimers();
  // The flashes of a redisplay, started once it is done: the action text of
  // a seat that acted since the last one, the winners' seats.
  void queueFlashes(const ReplayerState& state, bool winnerFlash);
  void shownexttoact(const ReplayerState& state);
  int nextToActSeat() const { return next_to_act_index_; }
  // Out of sight the next seat to act stays lit without blinking: a table
  // nobody sees is not drawn again twice a second.
  void setInSight(bool inSight);

 private:
  void stopNextToActTimer();
  void changebackground();
  void startFlashingWinnerBackground();
  void toggleWinnerBackground();
  void startFlashingActionTextTimer();
  void toggleActionTextVisibility();

  const ReplayerState& state_;                   // the state last drawn
  const std::array<bool, kSeats>& hand_winners_; // by slot
  const std::shared_ptr<const ReplayerSession>& session_;

  int prev_action_seat_index_ = kNoSeat;
  Scheduler::Handle next_to_act_timer_ = 0;
  int next_to_act_index_ = kNoSeat;
  bool next_to_act_lit_ = false;
  bool in_sight_ = true;
  Scheduler::Handle flashing_winner_bg_timer_ = 0;
  bool flashing_winner_bg_on_ = false;
  int flashing_winner_bg_count_ = 0;
  Scheduler::Handle flashing_action_text_timer_ = 0;
  int flashing_action_text_layer_ = -1;
  bool flashing_action_text_visible_ = false;
  int flashing_action_text_count_ = 0;
  Scheduler::Handle queued_action_flash_ = 0, queued_winner_flash_ = 0;
};

}  // namespace tarnwick::replayer
