#pragma once

// The values the session writer derives per hand while it walks the hand's
// actions: positions, flag strings, the counts of bets, calls and raises, bet
// ratios, pots and who took them, the win street, the all-in seats and the
// plays string. The hand loop of the writer (SessionWriter) calls these hooks
// in a fixed order; they write their results into the hand's row before it is
// inserted.
//
// Order of the calls for one hand:
//   startHand(facts)              after the hand's header values are set
//   for each street present:
//     startStreet(street)         street state cleared; street 0 books blinds
//     action(...)                 once per stored action, in record order
//     endStreet(street, row)      the street's flag strings
//   endHand(row)                  positions, counts, ratios, plays, all-ins
//                                 (a partial hand gets none of these)

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "database/BoardAnalysis.h"
#include "database/Rows.h"
#include "model/ActionCode.h"

namespace tarnwick {

// What the hand loop knows of a hand before its actions are walked. Seats
// outside 0..9 read from the session file are "none" (-1) here.
struct HandFacts {
  std::int64_t handId = 0;
  bool cash = false;
  // 1 limit (the hand header's "gt" is "lh"), 2 pot limit and no limit.
  int gameType = 2;
  int tableSeats = 0;  // the session header's "sc"
  int smallBlindSeat = -1;
  int bigBlindSeat = -1;
  int buttonSeat = -1;
  std::int64_t smallBlind = 0;  // hand header "sa"
  std::int64_t bigBlind = 0;    // hand header "ba"
  int playersDealt = 0;         // "pc"
  int activeCount = 0;
  std::array<bool, kSeatCount> holdsKey{};
  std::array<bool, kSeatCount> active{};
  std::array<std::int64_t, kSeatCount> stacks{};
  // Board cards dealt: ranks and suits of the five cards, '?' when unknown.
  std::array<char, 5> boardRanks{'?', '?', '?', '?', '?'};
  std::array<char, 5> boardSuits{'?', '?', '?', '?', '?'};
  // Hole-card ranks and suits per seat, '?' when not known.
  std::array<std::array<char, 2>, kSeatCount> holeRanks{};
  std::array<std::array<char, 2>, kSeatCount> holeSuits{};
  std::string riverMadeHands;  // hand header "mh3", empty when absent
  // Made-hand texts "mh0" .. "mh3" (one character per seat), empty when absent.
  std::array<std::string, 4> madeHands;
  bool partial = false;        // hand header "ph"
};

// The bet-ratio text of a seat: per street 0..3 one record of the bet kind
// ("b" bet, "r" raise, "c" call, "x" none) and the ratio with two decimals,
// kept within 0.00..1.00.
std::string betRatioText(const std::array<int, 4>& betKinds, const std::array<float, 4>& ratios);

// The whole-hand play code of a seat from its plays on streets 0..3 (-1 for
// none), or -1.
int playForStreets(int pre, int flop, int turn, int river);

// One instance per writer; it may keep state across the hands of a session.
class HandDerivations {
 public:
  HandDerivations();
  ~HandDerivations();

  void startSession(bool cash);
  void startHand(const HandFacts& facts);
  void startStreet(int street);
  // One stored action. `seat` is -1 when the record has no "pl" or names a
  // seat outside 0..9: such an action changes no per-seat value.
  void action(int street, int code, int seat, std::int64_t amount);
  void endStreet(int street, HandRow& hand);
  void endHand(HandRow& hand);

 private:
  static constexpr int kStreets = 4;
  static constexpr int kAll = 4;  // index of the whole-hand count
  static constexpr int kFlagCodes = 40;

  bool seatOk(int seat) const { return seat >= 0 && seat < kSeatCount; }
  void countFlag(int seat, int code);
  void facingCounts(int seat, int code);
  void playState(int street, int code, int seat, std::int64_t amount);
  void pots(int street, int code, int seat, std::int64_t amount);
  // `forcedAllIn`: the all-in mark of a blind or ante that took the whole
  // stack.
  void stacksAndRatios(int street, int code, int seat, std::int64_t amount, bool forcedAllIn);
  void appendPlay(int seat, char street, int playCode);
  void writePots(HandRow& hand) const;
  void writePositions(HandRow& hand) const;
  std::int64_t limpAmount() const;
  void blindsAndAggressor(int street, int code, int seat, std::int64_t amount);
  void squeezeTracking(int street, int code, int seat);
  void bluffTracking(int street, int code, int seat);
  bool holeCardTest(char madeHand, bool trapCheck, int seat) const;
  void endOfHandPlays();

  HandFacts facts_;
  int street_ = 0;

  // Per hand.
  std::array<std::array<std::array<std::uint8_t, kFlagCodes>, kStreets>, kSeatCount> flags_{};
  std::array<std::array<int, kStreets + 1>, kSeatCount> bets_{}, calls_{}, raises_{};
  std::array<int, kSeatCount> allinsBySeat_{};
  int allinCount_ = 0;
  std::array<std::int64_t, kSeatCount> stack_{};
  int lastAction_ = ac::kBigBlind;
  int prevCode_ = ac::kText, prevSeat_ = -1;  // the action before the current one
  int lastBetOrRaise_ = -1;
  bool showdown_ = false;
  std::array<bool, kSeatCount> folded_{};
  // Two players who never folded hold cards the history shows: the hand
  // went to a showdown, however its betting ended.
  bool cardsShownDown() const;
  bool allinSeen_ = false;
  int tiePots_ = 0;
  int sidePots_ = 0;
  std::array<std::array<int, kStreets>, kSeatCount> betKind_{};
  std::array<std::array<float, kStreets>, kSeatCount> ratio_{};
  std::array<std::array<int, kStreets>, kSeatCount> play_{};
  int playersIn_ = 0;
  std::string plays_;
  // Pot values met in the actions.
  std::optional<std::int64_t> winstreet_, totalpot_, mainpot_, mainpotwinnerseat_, uncalled_,
      totalrake_;
  SeatInts winpot_, tiepot_, sidepot_;

  // Play judgement.
  BoardAnalysis board_;
  int lastSortedStreet_ = 0;
  std::array<int, kSeatCount> bluffFirst_{}, bluffCount_{};
  // Per seat and street: all-in bet, all-in raise, coordinated-board,
  // rag-board, squeeze and steal bluffs.
  std::array<std::array<std::array<int, 6>, kStreets>, kSeatCount> bluffKinds_{};
  bool smallBlindCompleted_ = false;
  bool openPot_ = true;
  int aggressor_ = -1;
  bool steal_ = false;
  bool squeezeTracking_ = false;
  int squeezeState_ = -1;
  int smallBlindDefence_ = -1, bigBlindDefence_ = -1;

  // Per street.
  std::array<std::int64_t, kSeatCount> putIn_{};
  std::array<std::int64_t, kSeatCount> firstAmount_{};
  std::int64_t currentBet_ = 0;
  int raiseLevel_ = 0;
  bool continuationBet_ = false;
};

}  // namespace tarnwick
