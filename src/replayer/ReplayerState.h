#pragma once

// The replayer's model of one position: everything the table shows of a
// hand at a street and step (stacks, bets, pots, seat states and texts,
// cards, winners, who acted last). A value computed from scratch from the
// session and the position, never edited step by step: the same position
// always gives the same state, so a step back is a replay to the smaller
// step.
//
// Two stages:
//   HandSetup setup = setUpHand(session, hand);   // the hand's header, seats and action table
//   ReplayerState s = replay(session, setup, street, step);
// The set-up is the same for every step of a hand; a navigator keeps it
// while it moves inside the hand.

#include <array>
#include <cstdint>

#include "odds/Equity.h"
#include "replayer/ReplayerSession.h"
#include "replayer/ReplayerTypes.h"

namespace tarnwick::replayer {

struct SeatState {
  SeatStatus status = SeatStatus::InHand;
  int16_t player = -1;           // player record shown at the seat; -1 "empty seat"
  bool inHand = false;           // dealt in and not folded by the street shown
  bool acted = false;            // acted somewhere in this hand (blinds, bets, folds ...)
  int8_t allInStreet = -1;       // street on which the seat went all-in, -1 none
  int foldStreet = kNeverFolds;  // hand header "f<i>"
  int bustOutHand = -1;          // player record "bo"
  int betCount = 0;              // bet level of the seat's last chip action on the street
  int64_t startingStack = 0;
  int64_t stack = 0;
  int64_t streetBet = 0;         // put in on the street shown
  int64_t postAmount = 0;        // posted (code 26) on the street shown
  int64_t broughtIn = 0;         // chips brought to the table during the hand (a player who
                                 // sits down), less the chips of a player who left with them
  std::array<CardFace, 2> dealt; // hole cards dealt in this hand
  std::array<CardFace, 2> hole;  // hole cards shown on the street
  SeatText text;                 // text under the seat

  bool operator==(const SeatState&) const = default;
};

struct ReplayerState {
  Position position;             // hand, street shown, step id
  int seatCount = 0;
  int lastStreet = 0;            // highest street the hand has
  std::array<int, kStreets> streetLastStep{};  // step id of each street's last record
  int handLastStep = 0;

  int buttonSeat = kNoSeat;
  int smallBlindSeat = kNoSeat;  // -1: no small blind in this hand
  int bigBlindSeat = kNoSeat;
  int64_t smallBlind = 0, bigBlind = 0, ante = 0;
  int playerCount = 0;           // players dealt in
  bool partial = false;          // the history held only part of the hand
  int handGameType = 2;          // 1 limit, 3 pot limit, 2 no limit
  bool finalTable = false;       // from the session's first final-table hand on
  bool damaged = false;          // a record or seat of this hand was out of range and left out

  int heroSeat = 0;
  std::array<int8_t, kSeats> seatSlots{};  // display slot of each seat, -1 none

  std::array<CardFace, 5> handBoard;   // the hand's board: flop 1-3, turn, river
  std::array<CardFace, 5> board;       // shown on the street
  std::array<SeatState, kSeats> seats;

  // Chips in the middle. The pot counts everything put in and not
  // returned; code 12 moves a side pot out of it; chips paid to winners stay
  // counted until the hand ends (the pot text shows the whole pot).
  int64_t currentBet = 0;        // amount to call on the street
  int64_t pot = 0;               // the pot (the main pot once side pots are paid)
  int sidePotCount = 0;
  std::array<int64_t, kSidePots> sidePots{};  // side pot n at n - 1
  int64_t sidePotTotal = 0;      // every side pot paid, also when numbers repeat
  int64_t rake = 0;
  int64_t paidOut = 0;           // chips credited from the pot to stacks so far

  // Code of the last record replayed; ac::kEndOfStreet once the street is complete.
  int currentActionCode = ac::kDeal;
  int streetClosingCode = ac::kDeal;  // code before the street's end
  int lastAggressor = kNoSeat;
  int lastActor = kNoSeat;
  int currentActionSeat = kNoSeat;  // seat of the last player decision
  int liveCount = 0;             // seats in the hand (status 1, in-hand)
  int allInCount = 0;            // status 1 or 4 seats all-in with no chips
  bool showdownSeen = false;
  int mainPotWinnerSlot = -1, sidePotWinnerSlot = -1, tiePotWinnerSlot = -1;
  std::array<int64_t, kSeats> totalWon{};  // won in this hand, by display slot
  int streetRecords = 0;         // records of the street shown that the replay reached

  // Chips on the table: stacks plus what is in the middle and not yet paid
  // out.
  int64_t chipsOnTable() const;
  // The whole pot: main pot and side pots.
  int64_t wholePot() const { return pot + sidePotTotal; }
  bool streetComplete() const { return currentActionCode == ac::kEndOfStreet; }
  // The hand's last step has been replayed.
  bool handFinished() const {
    return position.street == lastStreet && currentActionCode == ac::kEndOfStreet;
  }

  bool operator==(const ReplayerState&) const = default;
};

// One record of a street's action table, its values checked.
struct ActionEntry {
  int16_t code = ac::kText;
  int8_t seat = kNoSeat;   // 0 .. seats - 1, else -1
  bool seatRefused = false;// "pl" named a seat out of range
  int16_t arg = -1;        // joins: player record of the name in "ch"; side pot: its number 1-9
  int step = 0;
  int64_t amount = 0;
};

struct HandSetup {
  ReplayerState entry;     // the state every replay of the hand starts from
  std::array<std::array<ActionEntry, kStreetRecords>, kStreets> actions;
  bool operator==(const HandSetup&) const = default;
};

// The hand set-up of hand `hand` (1 .. hand count; another number gives an
// empty hand).
HandSetup setUpHand(const ReplayerSession& session, int hand);
// The state at `street`, replayed to step id `step`.
ReplayerState replay(const ReplayerSession& session, const HandSetup& setup, int street, int step);
// Both at once.
ReplayerState replayPosition(const ReplayerSession& session, Position position);

// The seat that acts next, -1 none.
int nextToAct(const ReplayerSession& session, const ReplayerState& state);
// Seat i lies strictly after the button and before the big blind.
bool newPlayerSeatIsBetweenBBandBT(const ReplayerState& state, int seat);

// The seat of an action record: 0 .. seats - 1, else -1 (observer chat "-2"
// included).
int recordSeat(const SessionAction& action, int seatCount);

// The equity calculator's input for the state: the live seats' hole cards,
// statuses and the board shown.
odds::EquityInput equityInput(const ReplayerSession& session, const ReplayerState& state,
                              int dealCount);

}  // namespace tarnwick::replayer
