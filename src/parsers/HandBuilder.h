#pragma once

// The hand under construction: the per-hand values a site parser fills while
// it reads one hand, turned into a session-file hand record by
// storeHand()/addHandToDict(). The import owns one HandBuilder per import
// run and passes it to the parser it calls; it is used by one thread, one
// parser at a time (no process-wide state).
//
// A parser's session loop:
//
//   HandBuilder& hand = ...;          // given by the import
//   SessionFile session;
//   hand.resetSession();               // bust-out order, has-cents, partial list
//   hand.table_seat_count = 9; hand.session_type = 1; ...
//   for each hand:
//     hand.resetHand();                // street 0, "??" cards, empty actions...
//     hand.hand_number_text = "27853167512";
//     hand.addText(titleLine);         // first record of street "0" (ac::kText)
//     ... seats: hand.seat_names[i], seat_status[i] = 1, start_stacks[i],
//         running_stacks[i], still_in_hand[i] ...
//     hand.addAction(seat, ac::kSmallBlind, amount, id, line);   // posts, actions...
//     hand.getFlopCards(afterBracket, 3); hand.nextStreet();
//     hand.addAction(-1, ac::kDeal, 0, -1, line);
//     ... hand.addAction(-1, ac::kEndOfHand, 0, -1, summaryText);
//     hand.addAction(-1, ac::kEndOfStreet);
//     if (tournament && hand.busted_count > 0) hand.updateBustoutStack();
//     int handId = hand.storeHand(session);        // "mh0".."mh3" computed here
//     session.setSeatPlayer(handId, seat, session.addPlayer(name));  // per seat
//
// Amounts: readCashAmount()/readIntAmount() read at a Scanner and keep the
// has-cents flag (`amounts_have_cents`) for the session header's "sd".
//
// Field names follow the hand-history model; seat arrays are indexed by seat
// index 0-9 (seat number - 1). Every index taken from text is range-checked
// by the operations here; parsers must check their own before indexing.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "model/ActionCode.h"
#include "model/SessionFile.h"
#include "parsers/ParseUtils.h"
#include "parsers/Scanner.h"

namespace tarnwick {

inline constexpr int kMaxSeats = 10;
inline constexpr int kStreetHandOver = 99;
inline constexpr const char* kEmptySeatName = "empty seat";

// seat_status values.
inline constexpr int kSeatDealtIn = 1;
inline constexpr int kSeatBusted = 2;
inline constexpr int kSeatEmpty = 3;
inline constexpr int kSeatSittingOut = 4;
inline constexpr int kSeatJoinedDuringHand = 8;

// One action record of the hand under construction.
struct HandAction {
  int seat = -1;         // "pl"; -1 none, -2 observer chat
  int code = ac::kText;  // "ac"
  int64_t amount = 0;    // "am"
  int id = -1;           // "id"; -1 none
  std::string text;      // "tx" (ends in "\n" when not empty)
  std::string chat;      // "ch"
  bool operator==(const HandAction&) const = default;
};

class HandBuilder {
 public:
  HandBuilder() { resetSession(); }

  // ---- session-level values (kept across hands; reset by resetSession) ----
  int table_seat_count = 9;          // 2..10; bound of the seat keys
  int session_type = 1;              // 1 cash, 2 tournament, 3 sit-and-go, 4 shootout
  bool real_money = false;
  bool amounts_have_cents = false;   // some cash amount had decimals -> header "sd"
  int session_game_type = 2;         // 1 limit, 2 no limit, 3 pot limit, 4 mixed
  std::vector<std::string> partial_hand_numbers;  // hands found partial/cancelled earlier
  // Bust-out order, newest first (see updateBustoutStack).
  std::array<std::string, kMaxSeats> bustout_names;
  std::array<int, kMaxSeats> bustout_places;

  // ---- per-hand values (reset by resetHand) ----
  int current_street = 0;            // 0..3, 99 hand over
  std::string hand_number_text;      // "hn"
  int hand_limit_type = 2;           // 1 limit, 2 no limit, 3 pot limit -> "gt"
  bool partial_hand = false;         // "ph"
  int button_seat = 0;
  int small_blind_seat = -1;         // -1: no small blind ("si" absent)
  int big_blind_seat = -1;
  int64_t small_blind_amount = 0, big_blind_amount = 0, ante_amount = 0;
  int players_dealt = 0;             // "pc"
  std::array<std::string, kMaxSeats> seat_names;     // "empty seat" when empty
  std::array<std::string, kMaxSeats> pending_names;  // Full Tilt: sat down, no seat yet
  std::array<int, kMaxSeats> seat_status;            // kSeat* values
  std::array<bool, kMaxSeats> still_in_hand;
  std::array<int64_t, kMaxSeats> start_stacks;
  std::array<int64_t, kMaxSeats> running_stacks;
  std::array<int, kMaxSeats> fold_streets;           // 99 none
  std::array<std::array<std::string, 2>, kMaxSeats> hole_cards;  // "??", "es"
  std::string flop_card1, flop_card2, flop_card3, turn_card, river_card;
  std::array<int64_t, kMaxSeats> collected_amounts;
  int64_t total_pot = 0, rake_amount = 0;
  std::array<std::string, 4> made_hands;             // 10 characters each
  std::array<int, 4> made_hand_counts;
  int busted_count = 0;
  std::array<int, kMaxSeats> busted_seats;
  // The finishing place the hand's text states for a seat ("... finished
  // the tournament in 3rd place"), 0 when it states none.
  std::array<int, kMaxSeats> stated_places;

  // Resets the session-level values and every per-hand value.
  void resetSession();
  // Resets the per-hand values: street 0, no actions, seats empty ("empty
  // seat", status 3), stacks 0, folds 99, cards "??", made hands "0"s.
  void resetHand();

  // ---- actions ----
  // Appends an action record to the current street. `text` gets a line feed
  // appended when it does not end in one. A street keeps at most 99 records:
  // when full, a new action displaces the oldest text-only record (ac::kText;
  // never the title line) and a new text-only record is dropped. False when
  // the record was dropped (street full or current_street outside 0..3).
  bool addAction(int seat, int code, int64_t amount = 0, int id = -1,
                 std::string_view text = {}, std::string_view chat = {});
  // A text-only record (ac::kText) for a line; `seat` when it belongs to one.
  bool addText(std::string_view line, int seat = -1) {
    return addAction(seat, ac::kText, 0, -1, line);
  }
  // The records of street 0..3 so far.
  const std::vector<HandAction>& streetActions(int street) const;

  // ---- amounts ----
  // getCashAmount at the scanner; sets amounts_have_cents when it had cents.
  int64_t readCashAmount(const Scanner& scanner);
  int64_t readIntAmount(Scanner& scanner) { return ParseUtils::getIntAmount(scanner); }

  // ---- storing ----
  // Builds the hand record (header, streets up to the one with code 9,
  // made hands) and stores it as hand `handId` of the session: replaces an
  // existing hand, appends at hands.size() + 1, refuses any other id (false).
  // Running stacks are set back to the start stacks; current_street ends at
  // the street of code 9, or 99.
  bool addHandToDict(SessionFile& session, int handId);
  // Stores the hand: in place of an earlier hand with the same hand number
  // (a duplicate), else as the next hand. Answers the hand id used.
  int storeHand(SessionFile& session);
  // The lowest id of a hand that storeHand replaced since the last call (a
  // hand of a number stored before), 0 for none; starts counting anew.
  int takeLowestReplacedHand() { return std::exchange(lowest_replaced_, 0); }
  // The hand numbers of the session stored to, with their hand ids, taken
  // out and put back: a copy of the builder made in between (to parse a
  // hand on trial and put the state back) does not copy every number of a
  // long session. Put back, the number `dropped` goes when its hand came
  // after hand `lastId`.
  std::unordered_map<std::string, int> takeHandNumbers() { return std::move(hand_ids_); }
  void putHandNumbersBack(std::unordered_map<std::string, int>&& numbers,
                          const std::string& dropped, int lastId) {
    hand_ids_ = std::move(numbers);
    if (auto it = hand_ids_.find(dropped); it != hand_ids_.end() && it->second > lastId)
      hand_ids_.erase(it);
  }
  // The hand record that addHandToDict would store (made hands computed).
  SessionHand buildHand();

  // ---- streets and seats ----
  // 0 -> 1 -> 2 -> 3, anything else -> 99.
  void nextStreet();
  // Seats 0-9 whose still_in_hand flag is set.
  int playersStillIn() const;
  // Lowest seat whose name equals `name`; -1 none.
  int seatFromName(std::string_view name) const;
  // Seat of the player who wrote a chat line ("<name>: text" or "<name> is
  // feeling ..."), -2 for an observer's chat, -1 for no chat line.
  int chatLine(std::string_view line) const;
  // From lines[index] until "Dealt to " (start) or " posts the big blind of ":
  // every "Seat <n>" line adds a player dealt in and marks seat n-1 dealt in.
  // `index` ends after the line that stopped the walk.
  void findOccupiedFirstHandSeats(std::span<const std::string> lines, size_t& index);
  // Counts the "Seat <n>" lines from lines[index] to the end (players_dealt,
  // seat_status); answers the highest seat number, 9 once above 7, 0 none.
  int getFTSeatCountFromLines(std::span<const std::string> lines, size_t& index);

  // ---- cards (text is the part after "[") ----
  // Two cards at 0 and gap + 1 (the text read up to its "]"); seat 0..9,
  // gap 0..3, else nothing. A text of one card fills the seat's first
  // unknown card and leaves the other "??". Suits s/h/d/c become S/H/D/C,
  // any other suit "?".
  void getHoleCards(std::string_view text, int seat, int gap);
  // Three cards at k * gap (k = 0, 1, 2) into the flop; other suits "C".
  void getFlopCards(std::string_view text, int gap);
  // One card into turn_card when current_street is 2, else river_card.
  void getTurnOrRiverCard(std::string_view text);
  // A bet nobody matched that went back without a line: what the seats put
  // in (stack spent plus `won`) exceeds the summary's `totalPot` by it. Only
  // the part of the largest stake nobody matched can have gone back, so the
  // excess must be no more than that stake's lead over the next; otherwise
  // seat is -1 and the hand is left as written.
  struct UnwrittenReturn {
    int seat = -1;
    int64_t amount = 0;
  };
  UnwrittenReturn unwrittenReturn(const std::array<int64_t, kMaxSeats>& won,
                                  int64_t totalPot) const;
  // The seat that put in the most of `put` (by seat index) and what it put
  // in above the next highest seat: nobody matched that part. Seat -1 and
  // amount 0 when no seat put in more than another.
  static UnwrittenReturn unmatchedStake(const std::array<int64_t, kMaxSeats>& put);

  // Board of a summary line from `offset` (cards every 3 characters, up to 5):
  // 3 cards set the flop, 4 the turn too, 5 the river too.
  void getFTBoardCards(std::string_view line, size_t offset) { readBoard(line, offset); }
  void getPSBoardCards(std::string_view line, size_t offset) { readBoard(line, offset); }
  void getLPBoardCards(std::string_view line, size_t offset) { readBoard(line, offset); }

  // ---- made hands ----
  // Recomputes made_hands ("0" for seats not evaluated) and made_hand_counts
  // for the seats dealt in with known cards (those knocked out in the hand
  // too).
  void getMadeHands();
  // Whether seat's cards on the street pass the made-hand test of `code`.
  bool madeHand(char code, int street, int seat) const;

  // ---- bust-out order ----
  void initBustoutStack();
  // Pushes the seat's name as the newest entry; its place is kept when
  // busted_count >= 2 or the place is the one the text states, else -1 (the
  // place follows from the position).
  void pushBustoutStack(int seat, int place, bool stated = false);
  // Enters busted_seats[0..busted_count) into the bust-out order (status 2).
  // Of seats out in the same hand, the one that had more chips at its start
  // finishes higher; a place the text states is that place.
  void updateBustoutStack();
  // Finishing place of entry k (0 newest): its stored place, or
  // k + lastHandPlayersDealt when none was stored. 0 for an empty entry.
  int finishingPlace(int k, int lastHandPlayersDealt) const;

 private:
  void readBoard(std::string_view line, size_t offset);
  std::array<std::vector<HandAction>, 4> actions_;
  // The hand numbers of the session storeHand stores to, each with its
  // hand id: a long session's duplicate test is then one look-up, not a
  // walk over every hand stored before it. Rebuilt from the session when
  // it is another one or was changed outside storeHand.
  const SessionFile* numbered_session_ = nullptr;
  std::size_t numbered_hands_ = 0;
  std::unordered_map<std::string, int> hand_ids_;
  int lowest_replaced_ = 0;
};

}  // namespace tarnwick
