// The replayer table's blinking highlights (see TableHighlights.h).

#include "replayer/TableHighlights.h"

namespace tarnwick::replayer {

namespace {

using L = TableLayers::Transaction;

}  // namespace

// The timers' callbacks capture this, so none may stay scheduled once the object is gone.
TableHighlights::~TableHighlights() {
  for (Scheduler::Handle* h : {&next_to_act_timer_, &flashing_winner_bg_timer_,
                               &flashing_action_text_timer_, &queued_action_flash_,
                               &queued_winner_flash_})
    cancelTimer(scheduler_, *h);
}

// The next-to-act blink is left running here, since it lasts across steps; shownexttoact() ends it
// when it picks the next seat.
void TableHighlights::cancelStepTimers() {
  for (Scheduler::Handle* h : {&flashing_winner_bg_timer_, &flashing_action_text_timer_,
                               &queued_action_flash_, &queued_winner_flash_})
    cancelTimer(scheduler_, *h);
  // A flash cut short leaves its text shown.
  if (flashing_action_text_layer_ >= 0) layers_.setOpacity(flashing_action_text_layer_, 1);
  // With no layer recorded, a later cancel cannot change the opacity of a text that is no longer
  // flashing.
  flashing_action_text_layer_ = -1;
}

// The action text flashes only when the acting seat differs from the one recorded by the previous
// call, so redrawing the same position does not flash it again. A position with no acting seat is
// recorded too, so the same seat acting after it flashes anew.
void TableHighlights::queueFlashes(const ReplayerState& state, bool winnerFlash) {
  if (state.currentActionSeat != kNoSeat && state.currentActionSeat != prev_action_seat_index_) {
    // Two redisplays before the scheduler runs leave one queued flash, not two.
    cancelTimer(scheduler_, queued_action_flash_);
    queued_action_flash_ = scheduler_.after(0, [this] {
      // The one-shot timer has fired, so its handle is dropped before a later cancel could use it.
      queued_action_flash_ = 0;
      startFlashingActionTextTimer();
    });
  }
  if (winnerFlash) {
    cancelTimer(scheduler_, queued_winner_flash_);
    queued_winner_flash_ = scheduler_.after(0, [this] {
      queued_winner_flash_ = 0;
      startFlashingWinnerBackground();
    });
  }
  prev_action_seat_index_ = state.currentActionSeat;
}

void TableHighlights::stopNextToActTimer() { cancelTimer(scheduler_, next_to_act_timer_); }

void TableHighlights::shownexttoact(const ReplayerState& state) {
  stopNextToActTimer();
  const int was = slotOf(state, next_to_act_index_);
  // The old plate goes back to normal only if it still shows the Next picture; one that has since
  // been given another look, such as Win, keeps it.
  if (was >= 0 && layers_[layer::kBackground + was].contents == seatImage(SeatLook::Next, was))
    layers_.setContents(layer::kBackground + was, seatImage(SeatLook::Normal, was));
  // Forgotten before the early returns, so with no session or no next seat the blink functions do
  // not act on the previous seat.
  next_to_act_index_ = kNoSeat;
  if (!session_) return;
  const int seat = nextToAct(*session_, state);
  const int d = slotOf(state, seat);
  if (d < 0) return;
  layers_.setContents(layer::kBackground + d, seatImage(SeatLook::Next, d));
  next_to_act_index_ = seat;
  next_to_act_lit_ = true;
  // Out of sight the plate is just lit; setInSight(true) starts the timer later.
  if (in_sight_) next_to_act_timer_ = scheduler_.every(0.5, [this] { changebackground(); });
}

void TableHighlights::changebackground() {
  const int d = slotOf(state_, next_to_act_index_);
  if (d < 0) return;
  // The plate's picture switches at once, as a picture does: no cross-fade
  // redraws the table through half of every blink.
  L t(layers_, 0.0);
  // The flag still describes the picture on show: a lit plate gets Normal, an unlit one Next, and
  // then the flag flips.
  layers_.setContents(layer::kBackground + d,
                      seatImage(next_to_act_lit_ ? SeatLook::Normal : SeatLook::Next, d));
  next_to_act_lit_ = !next_to_act_lit_;
}

// With no next seat only the flag is stored, and shownexttoact() reads it when a seat turns up.
void TableHighlights::setInSight(bool inSight) {
  if (inSight == in_sight_) return;
  in_sight_ = inSight;
  const int d = slotOf(state_, next_to_act_index_);
  if (d < 0) return;
  if (!inSight) {
    stopNextToActTimer();
    // Stopping in the dark half of a blink would leave the plate unlit, so one more toggle lights
    // it.
    if (!next_to_act_lit_) changebackground();
    return;
  }
  // A second repeating timer would overwrite the handle of the first, which could then no longer
  // be cancelled.
  if (!next_to_act_timer_)
    next_to_act_timer_ = scheduler_.every(0.5, [this] { changebackground(); });
}

// Starts in the on state, so the first tick shows Normal. The ticks run Normal at 0.2 s, Win at
// 0.4, Normal at 0.6 and Win at 0.8, where the count reaches 2 and the winners stay lit.
void TableHighlights::startFlashingWinnerBackground() {
  cancelTimer(scheduler_, flashing_winner_bg_timer_);
  flashing_winner_bg_count_ = 0;
  flashing_winner_bg_on_ = true;
  flashing_winner_bg_timer_ = scheduler_.every(0.2, [this] { toggleWinnerBackground(); });
}

void TableHighlights::toggleWinnerBackground() {
  flashing_winner_bg_on_ = !flashing_winner_bg_on_;
  for (int i = 0; i < kSeats; ++i) {
    // The loop runs over seats, while hand_winners_ and the layers go by slot, hence the
    // conversion before the lookup.
    const int d = slotOf(state_, i);
    if (d < 0 || !hand_winners_[static_cast<size_t>(d)]) continue;
    layers_.setContents(layer::kBackground + d,
                        seatImage(flashing_winner_bg_on_ ? SeatLook::Win : SeatLook::Normal, d));
  }
  if (flashing_winner_bg_on_ && ++flashing_winner_bg_count_ >= 2)
    cancelTimer(scheduler_, flashing_winner_bg_timer_);
}

void TableHighlights::startFlashingActionTextTimer() {
  // The running flash may be in its hidden half and the layer index is about to change, so the old
  // text is shown again first.
  if (flashing_action_text_timer_) {
    cancelTimer(scheduler_, flashing_action_text_timer_);
    if (flashing_action_text_layer_ >= 0) layers_.setOpacity(flashing_action_text_layer_, 1);
  }
  const int d = slotOf(state_, state_.currentActionSeat);
  if (d < 0) return;
  flashing_action_text_layer_ = layer::kBet + d;
  flashing_action_text_count_ = 0;
  flashing_action_text_visible_ = true;
  flashing_action_text_timer_ = scheduler_.every(0.2, [this] { toggleActionTextVisibility(); });
}

void TableHighlights::toggleActionTextVisibility() {
  flashing_action_text_visible_ = !flashing_action_text_visible_;
  if (flashing_action_text_layer_ >= 0) {
    // The fade lasts as long as the tick, so each one ends about when the next begins.
    L t(layers_, 0.2);
    layers_.setOpacity(flashing_action_text_layer_, flashing_action_text_visible_ ? 1 : 0);
  }
  // Counted only when the text comes back, so the flash ends with the text visible.
  if (flashing_action_text_visible_ && ++flashing_action_text_count_ >= 2) {
    cancelTimer(scheduler_, flashing_action_text_timer_);
    flashing_action_text_layer_ = -1;
  }
}

}  // namespace tarnwick::replayer
