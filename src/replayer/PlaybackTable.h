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
// It draws nothing itself: it writes the layer tree (TableLayers) and a few
// texts and pictures outside it (TableExtras), which the view mirrors.
// Timed steps run on a Scheduler, so tests drive them with a fake clock.
// Main thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "odds/Equity.h"
#include "odds/MadeHandLayout.h"
#include "replayer/ReplayerSession.h"
#include "replayer/ReplayerState.h"
#include "replayer/Scheduler.h"
#include "replayer/TableImages.h"
#include "replayer/TableLayers.h"
#include "replayer/TableLayout.h"

namespace tarnwick::replayer {

// The width of a text in points, in DejaVu Sans (bold or not) at a pixel
// size.
using TextMeasure = std::function<double(std::string_view text, double size, bool bold)>;

// The table's settings (preferences and menu switches).
struct TableSettings {
  int theme = 0;
  bool fourColourSuits = false;
  bool learningMode = false;   // other players' cards and the percentages hidden
  bool allWhite = false;       // every table text white
  int hideNames = 0;           // 0 none, 1 the hero's, 2 all
  bool animate = true;         // chips, made hands, card flights and the button slide
  bool operator==(const TableSettings&) const = default;
};

// What the table asks of the rest of the program.
struct TableHost {
  // The sessions in the session list (the status line stays while there is
  // none; the welcome banner waits for the first).
  std::function<int()> sessionTotalCount;
  // The four other panes' two-line messages (both empty: cleared).
  std::function<void(const std::string&, const std::string&)> paneMessages;
  // The welcome banner is gone: the HUD may show again.
  std::function<void()> unHideHUD;
};

// Texts and pictures of the table outside the layer tree.
struct TableExtras {
  std::string tablePicture;                 // the felt and rail
  std::string potPanel;                     // behind the pot texts
  std::string potLabels, potAmounts;        // line by line, "\n" between lines
  Rgba potLabelColour = TableColours::white;
  std::string playerName, handName, playerCount, handCount, blindsAnte;
  Rgba infoColour = TableColours::lightGray;
  std::string historyText, chatText;        // the street's hand-history and chat lines
  std::string statusText;                   // the status line
  std::string bannerText;
  Rgba bannerColour = TableColours::white;
  std::array<std::string, 5> buttons;       // play or pause, prev, next, start, end
  bool playing = false;
  bool operator==(const TableExtras&) const = default;
};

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
  ~PlaybackTable();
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
  void showWelcomeBannerLayer();
  void hideWelcomeBannerLayer();

  // -- session and settings ----------------------------------------------
  // A session was chosen (null: none). Lays the seats out when the seat
  // count differs from the one laid out.
  void setSession(std::shared_ptr<const ReplayerSession> session);
  const std::shared_ptr<const ReplayerSession>& session() const { return session_; }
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
  // Every step cancels the chip, end-of-hand and flash timers.
  void cancelStepTimers();
  // A new hand is set up: chips, pots and won chips at rest, made hands
  // hidden; the banner shows "Final Table" or the banner message.
  void initHand(const ReplayerState& state);
  // What the replay does to the table: folded cards fly to the muck,
  // cards come back when stepping backward, the pot stacks at the end of a
  // street, chips at rest when stepping backward.
  void afterReplay(const ReplayerState& state, bool steppingBackward);
  // The whole table drawn for the state with the equity results (win and
  // tie percent per seat).
  void displayall(const ReplayerState& state, const odds::EquityResults& equity,
                  bool steppingBackward);
  const ReplayerState& shownState() const { return state_; }

  // Dealing (Part of the moves: the caller picks the street's deal).
  void animatedealpreflop(const ReplayerState& state);
  void animatedealflop(const ReplayerState& state);
  void animatedealturn(const ReplayerState& state);
  void animatedealriver(const ReplayerState& state);
  void setButtonImage(const ReplayerState& state);
  void moveDealerButtonTo(TablePoint place, int buttonSlot);
  void resetHoleCards();
  void resetBoardCards();
  void dealHoleCardsForDisplayIndex(int slot, int seat, const ReplayerState& state);
  void foldHoleCardsforDisplayIndex(int slot);
  void unFoldHoleCardsForDisplayIndex(int slot, int seat, const ReplayerState& state);

  // Chips and pots.
  void pushOutPlayerChips(int seat);
  void movePlayerChipsToPot(int slot);
  // A slot's bet stack and its text hidden at rest, at once.
  void restPlayerChips(int slot);
  void moveAllPlayerChipsToPotDelayed();
  void resetAllPlayerChips();
  void setPotChips(int64_t total);
  void resetPotChips();
  void resetWinChips();
  void changeChipColors();
  std::string chipImage(int64_t amount) const;

  // Made hands.
  void showhandsmade(const ReplayerState& state);
  void hidehandsmade();
  void showwinningcards(const ReplayerState& state, const odds::EquityResults& equity);
  const std::array<std::string, kSeats>& madeHandTexts() const { return made_hand_texts_; }
  // The made-hand text of a layout and the seat's hole cards ("" when the
  // category is none).
  static std::string madeHandText(const odds::MadeHandLayout& hand,
                                  const std::array<odds::Card, 2>& hole);

  // Messages.
  void setTableMessage(const std::string& text);
  void eraseTableMessage();
  // The banner message (shown at every hand unless it is a final table);
  // empty erases it.
  void setTableBannerMessage(const std::string& text);
  void startEraseBannerTimer();
  void eraseBannerMessage();
  const std::string& bannerMessage() const { return banner_message_; }
  void showPlaybackMessage(const std::string& text);
  void hidePlaybackMessage();

  // Highlights.
  void shownexttoact(const ReplayerState& state);
  int nextToActSeat() const { return next_to_act_index_; }
  const std::array<bool, kSeats>& handWinners() const { return hand_winners_; }

  // -- texts ----------------------------------------------------------------
  NameAndStack generateTruncatedPlayerNameAndStack(int seat, const ReplayerState& state) const;
  // The chip amount text (no currency sign).
  std::string chipAmountText(int64_t amount) const;

 private:
  struct Seat;  // per seat texts of the last redisplay

  int slotOf(const ReplayerState& state, int seat) const;
  std::string seatImage(SeatLook look, int slot) const;
  std::string money(int64_t amount) const;
  void setPercentVisible(int slot, bool win, bool tie);
  void hidePercentages(int slot);
  void placeLayout();
  void changeCardColors();
  void rebuildNameTexts(const ReplayerState& state);
  void setNameLayer(int slot, const NameAndStack& text);
  void drawhandmade(int slot);
  // A board card: dealt (sliding in from its start place) or the
  // placeholder of a street still to come.
  void showBoardCard(int card, const ReplayerState& state, bool dealt);
  void highlightCardsForPlayerIndex(int seat, const ReplayerState& state,
                                    std::array<bool, 5>& boardLit,
                                    std::array<std::array<bool, 2>, kSeats>& holeLit);
  void updateExtras(const ReplayerState& state);
  void setExtrasButtons();
  void touchExtras() { ++extras_revision_; }
  void finishTheHand();
  void prepareWinChips();
  void awardWinChips();
  void hideWinChips();
  void startFlashingActionTextTimer();
  void toggleActionTextVisibility();
  void startFlashingWinnerBackground();
  void toggleWinnerBackground();
  void stopNextToActTimer();
  void changebackground();
  void sweep(int slot);
  void seatTextsFor(const ReplayerState& state);

  Scheduler& scheduler_;
  TextMeasure measure_;
  TableHost host_;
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

  std::array<bool, kSeats> hand_winners_{};
  int prev_action_seat_index_ = kNoSeat;
  std::array<std::string, kSeats> action_texts_;  // by seat, as drawn
  std::array<std::string, kSeats> made_hand_texts_;  // by slot
  std::array<odds::MadeHandLayout, kSeats> winning_hand_cards_;  // by seat
  std::string banner_message_;

  // Timers.
  Scheduler::Handle move_chips_to_pot_delay_timer_ = 0, pot_chip_erase_timer_ = 0,
                    win_chip_prepare_timer_ = 0, pot_chip_reset_timer_ = 0,
                    win_chip_award_timer_ = 0, win_chip_hide_timer_ = 0,
                    win_chip_reset_timer_ = 0;
  std::array<Scheduler::Handle, kSeats> player_chip_reset_timers_{}, more_chip_reset_timers_{};
  Scheduler::Handle playback_generic_timer_ = 0, welcome_banner_timer_ = 0,
                    message_erase_timer_ = 0, banner_erase_timer_ = 0,
                    playback_message_timer_ = 0;
  Scheduler::Handle next_to_act_timer_ = 0;
  int next_to_act_index_ = kNoSeat;
  bool next_to_act_lit_ = false;
  Scheduler::Handle flashing_winner_bg_timer_ = 0;
  bool flashing_winner_bg_on_ = false;
  int flashing_winner_bg_count_ = 0;
  Scheduler::Handle flashing_action_text_timer_ = 0;
  int flashing_action_text_layer_ = -1;
  bool flashing_action_text_visible_ = false;
  int flashing_action_text_count_ = 0;
  Scheduler::Handle queued_action_flash_ = 0, queued_winner_flash_ = 0;
  int button_slot_ = -1;  // the slot the dealer button was sent to
};

}  // namespace tarnwick::replayer
