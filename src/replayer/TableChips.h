#pragma once

// The replayer table's chips and pots: each seat's bet pushed out before
// it, swept into the pot (at once, or half a second after a closing call),
// the pot spelled out in up to four stacks, and the timed end of a hand that
// pays the winners (their chips come out of the pot, slide to the seats and
// fade). It reads the state last drawn and the hand's winners from the
// table.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "replayer/ReplayerSession.h"
#include "replayer/TablePart.h"

namespace tarnwick::replayer {

class TableChips : private TablePart {
 public:
  TableChips(const TablePart& table, const ReplayerState& shown,
             const std::array<bool, kSeats>& winners,
             const std::shared_ptr<const ReplayerSession>& session)
      : TablePart(table), state_(shown), hand_winners_(winners), session_(session) {}
  ~TableChips();
  TableChips(const TableChips&) = delete;
  TableChips& operator=(const TableChips&) = delete;

  // Chips on their way finish it at once: a sweep still due happens now,
  // and swept or grown stacks go back to rest; the end-of-hand timers end.
  void cancelStepTimers();
  // A seat's bet chips as the position shows them.
  void showBetChips(const ReplayerState& state, int seat, int slot);
  // The end of a street: the sweep after a closing call, the end of the
  // hand (at once without animation).
  void startEndOfStreetTimers(const ReplayerState& state);

  void pushOutPlayerChips(int seat);
  void movePlayerChipsToPot(int slot);
  // A slot's bet stack and its text hidden at rest, at once.
  void restPlayerChips(int slot);
  void resetAllPlayerChips();
  void setPotChips(int64_t total);
  void resetPotChips();
  void resetWinChips();
  // The chips on the table drawn again with the theme's pictures.
  void changeChipColors();

 private:
  void moveAllPlayerChipsToPotDelayed();
  void sweep(int slot);
  void finishTheHand();
  void prepareWinChips();
  void awardWinChips();
  void hideWinChips();
  std::string chipImage(int64_t amount) const;
  // The chip amount text (no currency sign).
  std::string chipAmountText(int64_t amount) const;

  const ReplayerState& state_;                   // the state last drawn
  const std::array<bool, kSeats>& hand_winners_; // by slot
  const std::shared_ptr<const ReplayerSession>& session_;

  Scheduler::Handle move_chips_to_pot_delay_timer_ = 0, pot_chip_erase_timer_ = 0,
                    win_chip_prepare_timer_ = 0, pot_chip_reset_timer_ = 0,
                    win_chip_award_timer_ = 0, win_chip_hide_timer_ = 0,
                    win_chip_reset_timer_ = 0;
  std::array<Scheduler::Handle, kSeats> player_chip_reset_timers_{}, more_chip_reset_timers_{};
};

}  // namespace tarnwick::replayer
