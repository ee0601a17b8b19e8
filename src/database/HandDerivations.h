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
#include <string>

#include "database/Rows.h"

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
  bool partial = false;        // hand header "ph"
};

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
  HandFacts facts_;
};

}  // namespace tarnwick
