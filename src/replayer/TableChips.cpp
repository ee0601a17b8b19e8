// The replayer table's chips and pots (see TableChips.h).

#include "replayer/TableChips.h"

#include "replayer/ReplayerTexts.h"
#include "replayer/TableImages.h"

namespace tarnwick::replayer {

namespace {

using L = TableLayers::Transaction;

}  // namespace

// The timers' functions hold `this`, so none may fire once the object is gone. Handles that are 0
// need no check, as cancelling 0 does nothing.
TableChips::~TableChips() {
  for (Scheduler::Handle* h :
       {&move_chips_to_pot_delay_timer_, &pot_chip_erase_timer_, &win_chip_prepare_timer_,
        &pot_chip_reset_timer_, &win_chip_award_timer_, &win_chip_hide_timer_,
        &win_chip_reset_timer_})
    cancelTimer(scheduler_, *h);
  for (auto& h : player_chip_reset_timers_) cancelTimer(scheduler_, h);
  for (auto& h : more_chip_reset_timers_) cancelTimer(scheduler_, h);
}

// Brings chip movements still under way to their end before the replay goes on. Bets waiting for
// the sweep are swept at once and stacks on their way are put to rest, while the timers of the
// winners' sequence are dropped without running.
void TableChips::cancelStepTimers() {
  // Must come before the loop: with animation on, the sweep starts new player chip timers, and the
  // loop then finishes those too.
  if (move_chips_to_pot_delay_timer_) {
    cancelTimer(scheduler_, move_chips_to_pot_delay_timer_);
    moveAllPlayerChipsToPotDelayed();
  }
  for (int d = 0; d < kSeats; ++d) {
    const SeatPlaces& p = layout_.places[static_cast<size_t>(d)];
    auto& chips = player_chip_reset_timers_[static_cast<size_t>(d)];
    if (chips) {
      cancelTimer(scheduler_, chips);
      L t(layers_, 0.01, true);
      layers_.setPosition(layer::kChipImage + d, p.chipsNoBet);
      layers_.setContents(layer::kChipImage + d, "");
      layers_.setOpacity(layer::kChipImage + d, 0);
    }
    auto& more = more_chip_reset_timers_[static_cast<size_t>(d)];
    if (more) {
      cancelTimer(scheduler_, more);
      L t(layers_, 0.01, true);
      layers_.setPosition(layer::kMoreChipsImage + d, p.chipsNoBet);
      layers_.setOpacity(layer::kMoreChipsImage + d, 0);
    }
  }
  // Cancelled without doing their work, so the win chips and pot stay as the last step that ran
  // left them.
  for (Scheduler::Handle* h :
       {&pot_chip_erase_timer_, &win_chip_prepare_timer_, &pot_chip_reset_timer_,
        &win_chip_award_timer_, &win_chip_hide_timer_, &win_chip_reset_timer_})
    cancelTimer(scheduler_, *h);
}

void TableChips::showBetChips(const ReplayerState& state, int i, int d) {
  // What each seat put in on the street lies before it (a seat that folded
  // keeps its bet there until the sweep). A seat with nothing before it at
  // this position (a jump to a later street, a bet returned whole) has its
  // stack put back at rest. Without animation the street's end shows every
  // bet in the pot at once, as the animated sweep leaves it.
  const SeatState& seat = state.seats[static_cast<size_t>(i)];
  const int street = state.position.street;
  const bool endOfStreet = state.currentActionCode == ac::kEndOfStreet;
  if (!endOfStreet) {
    // Before the flop the blind seats push out their chips even if neither amount below has been
    // set.
    if (((i == state.smallBlindSeat || i == state.bigBlindSeat) && street == 0) ||
        seat.streetBet >= 1 || seat.postAmount >= 1)
      pushOutPlayerChips(i);
    else
      restPlayerChips(d);
  } else if (settings_.animate && state.streetClosingCode == ac::kCall &&
             i == state.currentActionSeat) {
    // The call that closes the street is first shown in front of its seat; startEndOfStreetTimers
    // sweeps it into the pot half a second later.
    pushOutPlayerChips(i);
  } else {
    // Does nothing for a slot whose stack is not out on its bet place.
    movePlayerChipsToPot(d);
  }
}

void TableChips::startEndOfStreetTimers(const ReplayerState& state) {
  // Without animation the end of the hand shows at once what its sequence
  // leaves: the pot paid out, no chips.
  const bool animate = settings_.animate;
  const bool endOfStreet = state.currentActionCode == ac::kEndOfStreet;
  const int street = state.position.street;
  if (!animate && endOfStreet && street == state.lastStreet) {
    resetPotChips();
    resetWinChips();
  }
  if (animate && endOfStreet) {
    if (state.streetClosingCode == ac::kCall) {
      // A repeated call restarts the wait, so just one sweep is pending.
      cancelTimer(scheduler_, move_chips_to_pot_delay_timer_);
      move_chips_to_pot_delay_timer_ = scheduler_.after(0.5, [this] {
        // Cleared first, because cancelStepTimers takes a handle other than 0 as a sweep still to
        // be done.
        move_chips_to_pot_delay_timer_ = 0;
        moveAllPlayerChipsToPotDelayed();
      });
    }
    if (street == state.lastStreet) {
      cancelTimer(scheduler_, pot_chip_erase_timer_);
      pot_chip_erase_timer_ = scheduler_.after(0.3, [this] {
        pot_chip_erase_timer_ = 0;
        finishTheHand();
      });
    }
  }
}

// The number beside a stack, without a currency sign. An amount of 1250 gives "1250" in a
// tournament, "12.50" in a cash game with cents and "12" in one without. With no session the plain
// number is written.
std::string TableChips::chipAmountText(int64_t amount) const {
  if (!session_ || !session_->money.cash) return std::to_string(amount);
  if (session_->money.cents) {
    MoneyFormat m = session_->money;
    m.realMoney = false;
    return amountText(m, amount);
  }
  return std::to_string(amount / 100);
}

std::string TableChips::chipImage(int64_t amount) const {
  return chipImageForAmount(amount, settings_.theme);
}

// Puts a seat's bet in front of it, with amount and chip picture, and hides the win chips of that
// slot. movePlayerChipsToPot later recognises the stack by its standing exactly on `chipsBet`.
void TableChips::pushOutPlayerChips(int seat) {
  const ReplayerState& s = state_;
  const int d = slotOf(s, seat);
  if (d < 0) return;
  const SeatState& st = s.seats[static_cast<size_t>(seat)];
  // The post counts only while there is no street bet. A street bet of 400 with an ante of 50
  // shows 450; a post of 200 alone with that ante shows 250.
  const int64_t amount = (st.streetBet != 0 ? st.streetBet : st.postAmount) + s.ante;
  const SeatPlaces& p = layout_.places[static_cast<size_t>(d)];
  const int text = layer::kChipText + d, image = layer::kChipImage + d,
            more = layer::kMoreChipsImage + d;
  layers_.setText(text, {TextSpan{"", settings_.allWhite ? TableColours::white : TableColours::lightGray},
                         TextSpan{chipAmountText(amount), chipTextColour(settings_.theme)}});
  layers_.setOpacity(text, 1);
  layers_.setPosition(text, p.chipsBet + TablePoint{0, 12});
  const std::string picture = chipImage(amount);
  // The second stack keeps its last picture after it is hidden, so it plays again only when the
  // new amount needs a different picture.
  const bool grew = settings_.animate && layers_[more].contents != picture;
  layers_.setContents(image, picture);
  layers_.setOpacity(image, 1);
  layers_.setPosition(image, p.chipsBet);
  if (grew) {
    layers_.setContents(more, picture);
    layers_.setOpacity(more, 1);
    layers_.setPosition(more, p.chipsBet);
    // Without this, the timer of an earlier bet could hide the second stack before its own half
    // second is over.
    cancelTimer(scheduler_, more_chip_reset_timers_[static_cast<size_t>(d)]);
    more_chip_reset_timers_[static_cast<size_t>(d)] = scheduler_.after(0.5, [this, d] {
      more_chip_reset_timers_[static_cast<size_t>(d)] = 0;
      L t(layers_, 0.01);
      layers_.setPosition(layer::kMoreChipsImage + d, layout_.places[static_cast<size_t>(d)].chipsNoBet);
      layers_.setOpacity(layer::kMoreChipsImage + d, 0);
    });
  }
  layers_.setOpacity(layer::kWinChipsImage + d, 0);
  layers_.setOpacity(layer::kWinChipsText + d, 0);
}

// Sends one slot's chips to the pot: the amount vanishes first, then the stack travels to the pot,
// and 0.2 seconds later it is emptied and returned to its resting place. Callers must pass a slot
// from 0 to 9.
void TableChips::sweep(int d) {
  const SeatPlaces& p = layout_.places[static_cast<size_t>(d)];
  {
    L t(layers_, 0.01);
    layers_.setString(layer::kChipText + d, "");
    layers_.setOpacity(layer::kChipText + d, 0);
    layers_.setPosition(layer::kChipText + d, p.chipsNoBet + TablePoint{0, 12});
  }
  // An older timer would empty the stack in the middle of the new move.
  cancelTimer(scheduler_, player_chip_reset_timers_[static_cast<size_t>(d)]);
  if (!settings_.animate) {
    restPlayerChips(d);
    // The pot is drawn from the state's total, not added up from the stacks swept, so sweeping
    // several slots in a row gives the same pot.
    setPotChips(state_.pot);
    return;
  }
  layers_.setPosition(layer::kChipImage + d, kPotTarget);
  player_chip_reset_timers_[static_cast<size_t>(d)] = scheduler_.after(0.2, [this, d] {
    player_chip_reset_timers_[static_cast<size_t>(d)] = 0;
    L t(layers_, 0.01);
    layers_.setPosition(layer::kChipImage + d, layout_.places[static_cast<size_t>(d)].chipsNoBet);
    layers_.setContents(layer::kChipImage + d, "");
    layers_.setOpacity(layer::kChipImage + d, 0);
  });
  setPotChips(state_.pot);
}

// Puts a slot's chips away without sending them to the pot. If stack and amount are both invisible
// it returns early.
void TableChips::restPlayerChips(int d) {
  if (d < 0 || d >= kSeats) return;
  const int image = layer::kChipImage + d, text = layer::kChipText + d;
  if (layers_[image].opacity <= 0 && layers_[text].opacity <= 0) return;
  const SeatPlaces& p = layout_.places[static_cast<size_t>(d)];
  L t(layers_, 0.01, true);
  layers_.setPosition(image, p.chipsNoBet);
  layers_.setContents(image, "");
  layers_.setOpacity(image, 0);
  layers_.setPosition(text, p.chipsNoBet + TablePoint{0, 12});
  layers_.setString(text, "");
  layers_.setOpacity(text, 0);
}

// The stack's position tells whether a bet is out, so a second call after the sweep has begun
// changes nothing.
void TableChips::movePlayerChipsToPot(int d) {
  if (d < 0 || d >= kSeats) return;
  if (layers_[layer::kChipImage + d].position != layout_.places[static_cast<size_t>(d)].chipsBet)
    return;
  sweep(d);
}

// Sweeps by position alone, whichever seats bet, so bets left by folded players go in too.
void TableChips::moveAllPlayerChipsToPotDelayed() {
  for (int d = 0; d < kSeats; ++d)
    if (layers_[layer::kChipImage + d].position == layout_.places[static_cast<size_t>(d)].chipsBet)
      sweep(d);
}

// Goes through all ten slots, seated or not, so no stack remains from a hand with more players.
void TableChips::resetAllPlayerChips() {
  for (int d = 0; d < kSeats; ++d) {
    const SeatPlaces& p = layout_.places[static_cast<size_t>(d)];
    layers_.setPosition(layer::kChipImage + d, p.chipsNoBet);
    layers_.setContents(layer::kChipImage + d, "");
    layers_.setOpacity(layer::kChipImage + d, 0);
    layers_.setPosition(layer::kChipText + d, p.chipsNoBet);
    layers_.setString(layer::kChipText + d, "");
    layers_.setOpacity(layer::kChipText + d, 0);
  }
}

// Splits the total into up to four stacks. `place` says where each stands, so layer k need not be
// at place k.
void TableChips::setPotChips(int64_t total) {
  const PotStacks stacks = potStacksForTotal(total, settings_.theme);
  for (int k = 0; k < 4; ++k) {
    const int l = layer::kPotChips + k;
    layers_.setContents(l, stacks.image[static_cast<size_t>(k)]);
    layers_.setPosition(l, kPotStackPlaces[static_cast<size_t>(stacks.place[static_cast<size_t>(k)])]);
  }
}

// Cancels its own timer first, so a direct call is not followed by a second reset.
void TableChips::resetPotChips() {
  cancelTimer(scheduler_, pot_chip_reset_timer_);
  L t(layers_, 0.3);
  for (int k = 0; k < 4; ++k) {
    layers_.setContents(layer::kPotChips + k, "");
    layers_.setPosition(layer::kPotChips + k, kPotStackPlaces[static_cast<size_t>(k)]);
  }
}

// Also puts the depth back, undoing the raise prepareWinChips gives the largest win.
void TableChips::resetWinChips() {
  L t(layers_, 0.01);
  for (int d = 0; d < kSeats; ++d) {
    layers_.setPosition(layer::kWinChipsImage + d, kPotTarget);
    layers_.setContents(layer::kWinChipsImage + d, "");
    layers_.setOpacity(layer::kWinChipsImage + d, 0);
    layers_.setZ(layer::kWinChipsImage + d, -230);
    layers_.setPosition(layer::kWinChipsText + d, kPotTarget + TablePoint{0, 12});
    layers_.setString(layer::kWinChipsText + d, "");
    layers_.setOpacity(layer::kWinChipsText + d, 0);
    layers_.setZ(layer::kWinChipsText + d, 230);
  }
}

// Pays out the pot in timed steps counted from this call: the win stacks get their pictures and
// the pot is reset at 0.1 seconds, the stacks go to the winners at 0.5, fade at 2.0 and are
// cleared at 2.5. Started 0.3 seconds after the street ends, the last step comes at 2.8.
void TableChips::finishTheHand() {
  const ReplayerState& s = state_;
  {
    L t(layers_, 0.6);
    for (int d = 0; d < kSeats; ++d) {
      if (!hand_winners_[static_cast<size_t>(d)]) continue;
      layers_.setOpacity(layer::kWinChipsImage + d, 1);
      // The tie's slot is used when the main pot has no single winner. If both are -1 no slot
      // matches and no amount is shown yet.
      const int textSlot = s.mainPotWinnerSlot >= 0 ? s.mainPotWinnerSlot : s.tiePotWinnerSlot;
      if (d == textSlot) layers_.setOpacity(layer::kWinChipsText + d, 1);
    }
    for (int k = 0; k < 4; ++k) layers_.setContents(layer::kPotChips + k, "");
  }
  win_chip_prepare_timer_ = scheduler_.after(0.1, [this] {
    win_chip_prepare_timer_ = 0;
    prepareWinChips();
  });
  pot_chip_reset_timer_ = scheduler_.after(0.1, [this] {
    pot_chip_reset_timer_ = 0;
    resetPotChips();
  });
  win_chip_award_timer_ = scheduler_.after(0.5, [this] {
    win_chip_award_timer_ = 0;
    awardWinChips();
  });
  win_chip_hide_timer_ = scheduler_.after(2.0, [this] {
    win_chip_hide_timer_ = 0;
    hideWinChips();
  });
  win_chip_reset_timer_ = scheduler_.after(2.5, [this] {
    win_chip_reset_timer_ = 0;
    resetWinChips();
  });
}

// Gives the stacks their picture and amount while they still lie at the pot, one over another. The
// largest win is raised to the front so that its amount can be read.
void TableChips::prepareWinChips() {
  const ReplayerState& s = state_;
  L t(layers_, 0.4);
  int top = 0;
  int64_t largest = 0;
  for (int d = 0; d < kSeats; ++d) {
    if (!hand_winners_[static_cast<size_t>(d)]) continue;
    const int64_t amount = s.totalWon[static_cast<size_t>(d)];
    layers_.setContents(layer::kWinChipsImage + d, chipImage(amount));
    layers_.setText(layer::kWinChipsText + d,
                    {TextSpan{"", settings_.allWhite ? TableColours::white : TableColours::lightGray},
                     TextSpan{chipAmountText(amount), chipTextColour(settings_.theme)}});
    layers_.setOpacity(layer::kWinChipsText + d, 1);
    // Wins of 300 in slot 2 and 900 in slot 5 put slot 5 on top. Equal wins keep the lower slot,
    // since only a larger amount replaces it.
    if (amount > largest) {
      largest = amount;
      top = d;
    }
  }
  layers_.setZ(layer::kWinChipsImage + top, 299);
  layers_.setZ(layer::kWinChipsText + top, 300);
}

// Moves the stacks prepareWinChips filled, so it has to run after it.
void TableChips::awardWinChips() {
  L t(layers_, 0.6);
  for (int d = 0; d < kSeats; ++d) {
    if (!hand_winners_[static_cast<size_t>(d)]) continue;
    const SeatPlaces& p = layout_.places[static_cast<size_t>(d)];
    layers_.setPosition(layer::kWinChipsImage + d, p.chipsBet);
    layers_.setPosition(layer::kWinChipsText + d, p.chipsBet + TablePoint{0, 12});
  }
}

// The stacks drift on to the winners' resting places as they fade. Pictures and texts stay until
// resetWinChips, or the stacks would vanish at once.
void TableChips::hideWinChips() {
  L t(layers_, 0.4);
  for (int d = 0; d < kSeats; ++d) {
    if (!hand_winners_[static_cast<size_t>(d)]) continue;
    const SeatPlaces& p = layout_.places[static_cast<size_t>(d)];
    layers_.setPosition(layer::kWinChipsImage + d, p.chipsNoBet);
    layers_.setPosition(layer::kWinChipsText + d, p.chipsNoBet + TablePoint{0, 12});
    layers_.setOpacity(layer::kWinChipsImage + d, 0);
    layers_.setOpacity(layer::kWinChipsText + d, 0);
  }
}

void TableChips::changeChipColors() {
  const ReplayerState& s = state_;
  for (int i = 0; i < s.seatCount && i < kSeats; ++i) {
    const int d = slotOf(s, i);
    if (d < 0) continue;
    // Stacks at rest are invisible and hold no picture; giving them one here would leave chips
    // behind on an unused slot.
    if (layers_[layer::kChipImage + d].opacity > 0)
      layers_.setContents(layer::kChipImage + d, chipImage(s.seats[static_cast<size_t>(i)].streetBet));
  }
  // The pot stacks as they stand.
  bool anyPot = false;
  // An empty pot is not redrawn, so a theme change after the payout does not bring the paid chips
  // back.
  for (int k = 0; k < 4; ++k) anyPot = anyPot || !layers_[layer::kPotChips + k].contents.empty();
  if (anyPot) setPotChips(s.pot);
}

}  // namespace tarnwick::replayer
