#pragma once

// The action codes of the session file: the integer "ac" of every action
// record a parser writes and the sessions-store writer, the derivations, the
// hand search, the results and the replayer read. The numbers are stored in
// session files and stores, so each keeps its value for good; a code is
// written ac::kCall, never 5.

namespace tarnwick {

namespace ac {

enum ActionCode : int {
  kText = -1,            // a line kept as text only ("tx"), or a chat line ("ch")
  kDeal = 0,             // street opening: the street's header line, "Dealt to "
  kSmallBlind = 1,       // posts the small blind
  kBigBlind = 2,         // posts the big blind
  kFold = 3,
  kCheck = 4,
  kCall = 5,             // amount: what the call adds
  kBet = 7,
  kRaise = 8,            // amount: the seat's total bet on the street after the raise
  kEndOfHand = 9,        // "tx": the hand's summary section
  kCollected = 10,       // collects from a pot (before its kMainPot or kSidePot)
  kMainPot = 11,         // collected the main pot, or the only pot
  kSidePot = 12,         // collected a side pot; "ch": the side pot's number
  kTotalPot = 13,
  kUncontested = 14,     // uncalled bet returned to the last player left in the hand
  kTie = 15,             // split pot
  kBustOut = 16,         // tournament: the seat busted out
  kCashBustOut = 17,     // cash game: the seat lost its whole stack
  kBetAllIn = 18,
  kCallAllIn = 19,       // also follows a blind or ante that put the seat all in
  kRaiseAllIn = 20,      // amount as kRaise
  kBigBlindWalk = 21,    // the big blind took the pot before the flop uncontested
  kBetReturned = 22,     // uncalled bet returned while others are still in the hand
  kSitsOut = 23,
  kReturns = 24,         // has returned, or has reconnected
  kRake = 25,
  kPosts = 26,           // posts the small and the big blind together
  // Written by no parser; the sessions-store writer passes it over like a
  // text line, so a session file that holds it still reads.
  kPassedOver = 29,
  // Follows a river bet (kBet, kBetAllIn) not larger than the pot counted so
  // far, the bet included: the river value-bet marker of the play codes.
  kRiverValueBet = 51,
  kShowdown = 82,        // the showdown line ("tx")
  kShowsUncalled = 83,   // shows cards after an uncalled bet (no showdown)
  kDoesNotShow = 87,
  kLeaves = 88,          // leaves the table or stands up
  kJoins = 89,           // joins the table or sits down; "ch": the player's name
  kAnte = 90,
  kAddsChips = 91,       // "ch": the player's name when he has no seat yet
  // Opens the action section of a hand whose lines before the deal did not
  // end at the button line.
  kActionsOpen = 98,
  kEndOfStreet = 99,
  kTournamentWon = 100,
};

}  // namespace ac

using ActionCode = ac::ActionCode;

}  // namespace tarnwick
