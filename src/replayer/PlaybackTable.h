#pragma once

// The replayer table's logic: what every layer of the table shows for the
// state the replay computed, and how it gets there. It sets the layers up,
// lays the seats out for the seat count, redraws the table after every move
// (names and stacks, seat backgrounds, hole and board cards, percentages,
// action texts, pot texts, made hands), moves the chips (bets pushed out,
// swept into the pot, the pot spelled out in stacks, the timed end of a
// hand that pays the winners), deals and folds the cards, slides the dealer
// button, and shows the status line, the banner, the welcome banner, the
// playback message and the blinking highlights.
//
// It owns the layer tree, the seat places and the settings, and draws the
// seats (names, plates, percentages, action texts) and the pot texts
// itself; its parts keep their own state and timers: the cards and the
// dealer button (TableCards), the chips and pots (TableChips), the made
// hands (TableMadeHands), the messages (TableMessages) and the blinking
// highlights (TableHighlights).
//
// It draws nothing on screen: it writes the layer tree (TableLayers) and a
// few texts and pictures outside it (TableExtras), which the view mirrors.
// Timed steps run on a Scheduler, so tests drive them with a fake clock.
// Main thread only.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "odds/Equity.h"
#include "odds/MadeHandLayout.h"
#include "replayer/ReplayerSession.h"
#include "replayer/ReplayerState.h"
#include "replayer/Scheduler.h"
#include "replayer/TableCards.h"
#include "replayer/TableChips.h"
#include "replayer/TableHighlights.h"
#include "replayer/TableImages.h"
#include "replayer/TableLayers.h"
#include "replayer/TableLayout.h"
#include "replayer/TableMadeHands.h"
#include "replayer/TableMessages.h"
#include "replayer/TablePart.h"

namespace tarnwick::replayer {

// A seat's name-and-stack text, cut to the seat's width: the name in white,
// then the currency sign and the stack (see generateTruncatedPlayerNameAndStack).
struct NameAndStack {
  std::string name;
  std::string currency;  // " $" or ""
  std::string stack;     // "" when the stack is 0 or below
  std::string fullName;  // the name as shown before it was cut; "" when not cut
};

class PlaybackTable {
 public:
  PlaybackTable(Scheduler& scheduler, TextMeasure measure, TableHost host = {});
  PlaybackTable(const PlaybackTable&) = delete;
  PlaybackTable& operator=(const PlaybackTable&) = delete;

  const TableLayers& layers() const { return layers_; }
  TableLayers& layers() { return layers_; }
  const TableExtras& extras() const { return extras_; }
  const TableLayout& layout() const { return layout_; }
  const CardImageDict& cardImages() const { return card_images_; }
  const TableSettings& settings() const { return settings_; }
  // Bumped whenever the extras change.
  uint64_t extrasRevision() const { return extras_revision_; }

  // -- start-up -----------------------------------------------------------
  // The layers' starting look (texts, fonts, colours, the button, cards and
  // chips at rest) for the settings; the welcome banner fades in.
  void start(const TableSettings& settings);

  // -- session and settings ----------------------------------------------
  // A session was chosen (null: none). Lays the seats out when the seat
  // count differs from the one laid out.
  void setSession(std::shared_ptr<const ReplayerSession> session);
  // The session shown grew and the position shown is as it was: only the
  // texts that tell the session's length are drawn again.
  void sessionGrew(std::shared_ptr<const ReplayerSession> session);
  // Whether the table can be seen (its tab in front): out of sight nothing
  // blinks.
  void setInSight(bool inSight) { highlights_.setInSight(inSight); }
  void setUpDisplayOffsets(int seatCount);
  // The theme menu: pictures, chip stacks, cut of the names, the button,
  // the layout; then the table is drawn again.
  void settheme(int theme);
  // The four-colour switch: the card pictures are chosen again.
  void setFourColourSuits(bool on);
  // Learning mode, white texts, hidden names, animation.
  void setSettings(const TableSettings& settings);
  void setPlaying(bool playing);

  // -- moves --------------------------------------------------------------
  // Which cards a move deals: none (a step inside a street), the hand's
  // hole cards, the street shown (the flop, turn or river slides in; on
  // preflop the hole cards are dealt again), or every street up to the one
  // shown (the end of a hand).
  enum class Deal { None, Preflop, Street, EveryStreet };
  // What a move does to the table before the redisplay: the step's timers
  // end, a new hand is set up (chips at rest, the button to the button
  // seat, the hole cards dealt), the deal, then what the replay did (folds,
  // unfolds when stepping backward, the pot stacks).
  void prepareMove(const ReplayerState& state, bool newHand, Deal deal, bool steppingBackward);
  // The whole table drawn for the state with the equity results (win and
  // tie percent per seat).
  void displayall(const ReplayerState& state, const odds::EquityResults& equity,
                  bool steppingBackward);

  // -- the parts, as the program and tests reach them ----------------------
  void movePlayerChipsToPot(int slot) { chips_.movePlayerChipsToPot(slot); }
  const std::array<std::string, kSeats>& madeHandTexts() const {
    return made_hands_.madeHandTexts();
  }
  static std::string madeHandText(const odds::MadeHandLayout& hand,
                                  const std::array<odds::Card, 2>& hole) {
    return TableMadeHands::madeHandText(hand, hole);
  }
  void setTableMessage(const std::string& text) { messages_.setTableMessage(text); }
  void setTableBannerMessage(const std::string& text) { messages_.setTableBannerMessage(text); }
  void startEraseBannerTimer() { messages_.startEraseBannerTimer(); }
  void showPlaybackMessage(const std::string& text) { messages_.showPlaybackMessage(text); }
  int nextToActSeat() const { return highlights_.nextToActSeat(); }
  const std::array<bool, kSeats>& handWinners() const { return hand_winners_; }

  // -- texts ----------------------------------------------------------------
  NameAndStack generateTruncatedPlayerNameAndStack(int seat, const ReplayerState& state) const;

 private:
  struct PercentTexts;  // the percentage texts of a redisplay, by seat
  struct ActionLook;    // how a seat's action text and plate are decorated

  // Moves.
  void cancelStepTimers();
  // A new hand is set up: chips, pots and won chips at rest, made hands
  // hidden; the banner shows "Final Table" or the banner message.
  void initHand(const ReplayerState& state);
  // The hand's hole cards dealt, the board's places shown, the button sent
  // to its seat.
  void animatedealpreflop(const ReplayerState& state);
  // What the replay does to the table: folded cards fly to the muck,
  // cards come back when stepping backward, the pot stacks at the end of a
  // street, chips at rest when stepping backward.
  void afterReplay(const ReplayerState& state, bool steppingBackward);

  // The steps of the redisplay, in order.
  void drawNamesAndBackgrounds(const ReplayerState& state, bool sameDrawing);
  void drawHoleAndBoardCards(const ReplayerState& state, bool steppingBackward);
  PercentTexts percentageTexts(const ReplayerState& state, const odds::EquityResults& equity) const;
  void updateExtras(const ReplayerState& state);
  void drawPercentages(const ReplayerState& state, const odds::EquityResults& equity,
                       const PercentTexts& texts);
  void updateHistoryTexts(const ReplayerState& state);
  bool drawActionTextsAndBets(const ReplayerState& state, const odds::EquityResults& equity);
  void drawPotTexts(const ReplayerState& state);
  void showNotices(const ReplayerState& state);
  void drawHighlightsAndMadeHands(const ReplayerState& state, const odds::EquityResults& equity,
                                  bool winnerFlash);

  // Pieces of the steps.
  std::string drawSeatName(const ReplayerState& state, int seat, int slot);
  bool drawSeatBackground(const ReplayerState& state, int seat, int slot,
                          const std::string& plainName, bool championShown);
  void drawSeatCards(const ReplayerState& state, int seat, int slot, bool steppingBackward);
  std::string actionText(const ReplayerState& state, int seat) const;
  // The decorations of an action text: results, departures, folds (false:
  // none of these), then the rest.
  bool decorateFinishedSeat(const ReplayerState& state, const odds::EquityResults& equity,
                            int seat, int slot, const std::string& text, ActionLook& look);
  void decorateActingSeat(const ReplayerState& state, int seat, int slot, const std::string& text,
                          ActionLook& look);
  void winLook(int slot, ActionLook& look);
  void loseLook(int slot);
  Rgba whiteOr(Rgba colour) const;

  std::string seatImage(SeatLook look, int slot) const;
  std::string money(int64_t amount) const;
  void setPercentVisible(int slot, bool win, bool tie);
  void hidePercentages(int slot);
  void placeLayout();
  void setNameLayer(int slot, const NameAndStack& text);
  void setExtrasButtons();
  void touchExtras() { ++extras_revision_; }

  TextMeasure measure_;
  TableLayers layers_;
  TableLayout layout_;
  CardImageDict card_images_;
  TableSettings settings_;
  TableExtras extras_;
  uint64_t extras_revision_ = 0;

  std::shared_ptr<const ReplayerSession> session_;
  ReplayerState state_;     // the state last drawn
  odds::EquityResults equity_;
  bool drawn_ = false;      // a state has been drawn
  Position champion_drawn_{-1, -1, -1};  // a champion is drawn once, then as a seat in the hand
  std::array<bool, kSeats> hand_winners_{};  // by slot
  std::array<std::string, kSeats> action_texts_;  // by seat, as drawn

  // The parts: each keeps its own state and timers, and works on the
  // layers, layout and settings above.
  TableCards cards_;
  TableChips chips_;
  TableMadeHands made_hands_;
  TableMessages messages_;
  TableHighlights highlights_;
};

}  // namespace tarnwick::replayer
