#pragma once

// Hands written as the clients write them for the amounts that are hard to
// get right: side pots won outright beside tied ones, a pound table, blinds
// posted out of turn before a raise, and an uncalled raise. Tests read the
// amounts they expect from these texts (HandLedger.h), never through the
// parsers.

namespace tarnwick::testing {

// Side pot 1 won outright, then side pot 2 tied (the issue's layout).
inline constexpr const char* kTiltSidePotWonThenTied = R"(Full Tilt Poker Game #20000000001: Table Cedar - $1/$2 - No Limit Hold'em - 10:00:00 ET - 2011/03/04
Seat 1: Alpha ($10)
Seat 2: Bravo ($30)
Seat 3: Hero ($100)
Seat 4: Delta ($100)
Alpha posts the small blind of $1
Bravo posts the big blind of $2
The button is in seat #4
*** HOLE CARDS ***
Dealt to Hero [Ah Kd]
Hero raises to $50
Delta calls $50
Alpha calls $9, and is all in
Bravo calls $28, and is all in
*** FLOP *** [2c 7d Ts]
*** TURN *** [2c 7d Ts] [Qh]
*** RIVER *** [2c 7d Ts Qh] [3s]
*** SHOW DOWN ***
Alpha shows [Qc Qd] three of a kind, Queens
Bravo shows [Tc Td] three of a kind, Tens
Hero shows [Ah Kd] Ace King high
Delta shows [Ac Kc] Ace King high
Bravo wins side pot #1 ($60) with three of a kind, Tens
Hero ties for side pot #2 ($20) with Ace King high
Delta ties for side pot #2 ($20) with Ace King high
Alpha wins the main pot ($37) with three of a kind, Queens
*** SUMMARY ***
Total pot $140 Main pot $37. Side pot 1 $60. Side pot 2 $40. | Rake $3
Board: [2c 7d Ts Qh 3s]
Seat 1: Alpha (small blind) showed [Qc Qd] and won ($37) with three of a kind, Queens
Seat 2: Bravo (big blind) showed [Tc Td] and won ($60) with three of a kind, Tens
Seat 3: Hero showed [Ah Kd] and won ($20) with Ace King high
Seat 4: Delta (button) showed [Ac Kc] and won ($20) with Ace King high

)";

// The same pots with the tie lines first.
inline constexpr const char* kTiltSidePotTiedThenWon = R"(Full Tilt Poker Game #20000000002: Table Cedar - $1/$2 - No Limit Hold'em - 10:02:00 ET - 2011/03/04
Seat 1: Alpha ($10)
Seat 2: Bravo ($30)
Seat 3: Hero ($100)
Seat 4: Delta ($100)
Alpha posts the small blind of $1
Bravo posts the big blind of $2
The button is in seat #4
*** HOLE CARDS ***
Dealt to Hero [Ah Kd]
Hero raises to $50
Delta calls $50
Alpha calls $9, and is all in
Bravo calls $28, and is all in
*** FLOP *** [2c 7d Ts]
*** TURN *** [2c 7d Ts] [Qh]
*** RIVER *** [2c 7d Ts Qh] [3s]
*** SHOW DOWN ***
Alpha shows [Qc Qd] three of a kind, Queens
Bravo shows [Tc Td] three of a kind, Tens
Hero shows [Ah Kd] Ace King high
Delta shows [Ac Kc] Ace King high
Hero ties for side pot #2 ($20) with Ace King high
Delta ties for side pot #2 ($20) with Ace King high
Bravo wins side pot #1 ($60) with three of a kind, Tens
Alpha wins the main pot ($37) with three of a kind, Queens
*** SUMMARY ***
Total pot $140 Main pot $37. Side pot 1 $60. Side pot 2 $40. | Rake $3
Board: [2c 7d Ts Qh 3s]
Seat 1: Alpha (small blind) showed [Qc Qd] and won ($37) with three of a kind, Queens
Seat 2: Bravo (big blind) showed [Tc Td] and won ($60) with three of a kind, Tens
Seat 3: Hero showed [Ah Kd] and won ($20) with Ace King high
Seat 4: Delta (button) showed [Ac Kc] and won ($20) with Ace King high

)";

// Three side pots: two won outright, the third tied.
inline constexpr const char* kTiltThreeSidePots = R"(Full Tilt Poker Game #20000000003: Table Cedar - $1/$2 - No Limit Hold'em - 10:05:00 ET - 2011/03/04
Seat 1: Alpha ($10)
Seat 2: Bravo ($30)
Seat 3: Charlie ($50)
Seat 4: Hero ($100)
Seat 5: Delta ($100)
Alpha posts the small blind of $1
Bravo posts the big blind of $2
The button is in seat #5
*** HOLE CARDS ***
Dealt to Hero [Ah Kd]
Charlie raises to $50, and is all in
Hero raises to $100, and is all in
Delta calls $100, and is all in
Alpha calls $9, and is all in
Bravo calls $28, and is all in
*** FLOP *** [2c 7d Ts]
*** TURN *** [2c 7d Ts] [Qh]
*** RIVER *** [2c 7d Ts Qh] [3s]
*** SHOW DOWN ***
Alpha shows [Qc Qd] three of a kind, Queens
Bravo shows [Tc Td] three of a kind, Tens
Charlie shows [7c 7s] three of a kind, Sevens
Hero shows [Ah Kd] Ace King high
Delta shows [Ac Kc] Ace King high
Hero ties for side pot #3 ($50) with Ace King high
Delta ties for side pot #3 ($50) with Ace King high
Charlie wins side pot #2 ($60) with three of a kind, Sevens
Bravo wins side pot #1 ($80) with three of a kind, Tens
Alpha wins the main pot ($47) with three of a kind, Queens
*** SUMMARY ***
Total pot $290 Main pot $47. Side pot 1 $80. Side pot 2 $60. Side pot 3 $100. | Rake $3
Board: [2c 7d Ts Qh 3s]
Seat 1: Alpha (small blind) showed [Qc Qd] and won ($47) with three of a kind, Queens
Seat 2: Bravo (big blind) showed [Tc Td] and won ($80) with three of a kind, Tens
Seat 3: Charlie showed [7c 7s] and won ($60) with three of a kind, Sevens
Seat 4: Hero showed [Ah Kd] and won ($50) with Ace King high
Seat 5: Delta (button) showed [Ac Kc] and won ($50) with Ace King high

)";

// A PokerStars cash table played for pounds.
inline constexpr const char* kStarsPoundTable = R"(PokerStars Game #40000000001:  Hold'em No Limit (£0.25/£0.50 GBP) - 2010/03/04 12:00:00 ET
Table 'Lupus III' 6-max Seat #1 is the button
Seat 1: Hero (£50 in chips)
Seat 2: Villain (£48.60 in chips)
Seat 3: Third (£25 in chips)
Villain: posts small blind £0.25
Third: posts big blind £0.50
*** HOLE CARDS ***
Dealt to Hero [Ah Kd]
Hero: raises £1 to £1.50
Villain: calls £1.25
Third: folds
*** FLOP *** [2c 7d Ts]
Villain: checks
Hero: bets £2
Villain: calls £2
*** TURN *** [2c 7d Ts] [Qh]
Villain: checks
Hero: checks
*** RIVER *** [2c 7d Ts Qh] [3s]
Villain: bets £4
Hero: calls £4
*** SHOW DOWN ***
Villain: shows [5c 5d] (a pair of Fives)
Hero: shows [Ah Kd] (high card Ace)
Villain collected £14.90 from pot
*** SUMMARY ***
Total pot £15.50 | Rake £0.60
Board [2c 7d Ts Qh 3s]
Seat 1: Hero (button) showed [Ah Kd] and lost with high card Ace
Seat 2: Villain (small blind) showed [5c 5d] and won (£14.90) with a pair of Fives
Seat 3: Third (big blind) folded before Flop

)";

// Echo posts both blinds out of turn, raises, and everyone folds.
inline constexpr const char* kStarsBothBlindsRaiseFolded = R"(PokerStars Game #40000000002:  Hold'em No Limit ($0.50/$1 USD) - 2010/03/05 12:00:00 ET
Table 'Lupus IV' 6-max Seat #1 is the button
Seat 1: Alpha ($100 in chips)
Seat 2: Bravo ($100 in chips)
Seat 3: Charlie ($100 in chips)
Seat 4: Echo ($51 in chips)
Bravo: posts small blind $0.50
Charlie: posts big blind $1
Echo: posts small & big blinds $1.50
*** HOLE CARDS ***
Dealt to Echo [Ah Kd]
Echo: raises $3 to $4
Alpha: folds
Bravo: folds
Charlie: folds
Uncalled bet ($3) returned to Echo
Echo collected $3 from pot
*** SUMMARY ***
Total pot $3 | Rake $0
Seat 1: Alpha (button) folded before Flop (didn't bet)
Seat 2: Bravo (small blind) folded before Flop
Seat 3: Charlie (big blind) folded before Flop
Seat 4: Echo collected ($3)

)";

// The same raise called and taken to a showdown that Echo loses.
inline constexpr const char* kStarsBothBlindsRaiseCalled = R"(PokerStars Game #40000000003:  Hold'em No Limit ($0.50/$1 USD) - 2010/03/06 12:00:00 ET
Table 'Lupus V' 6-max Seat #1 is the button
Seat 1: Alpha ($100 in chips)
Seat 2: Bravo ($100 in chips)
Seat 3: Charlie ($100 in chips)
Seat 4: Echo ($51 in chips)
Bravo: posts small blind $0.50
Charlie: posts big blind $1
Echo: posts small & big blinds $1.50
*** HOLE CARDS ***
Dealt to Echo [Ah Kd]
Echo: raises $3 to $4
Alpha: folds
Bravo: folds
Charlie: calls $3
*** FLOP *** [2c 7d Ts]
Charlie: checks
Echo: checks
*** TURN *** [2c 7d Ts] [Qh]
Charlie: checks
Echo: checks
*** RIVER *** [2c 7d Ts Qh] [3s]
Charlie: checks
Echo: checks
*** SHOW DOWN ***
Charlie: shows [5c 5d] (a pair of Fives)
Echo: shows [Ah Kd] (high card Ace)
Charlie collected $8.55 from pot
*** SUMMARY ***
Total pot $9 | Rake $0.45
Board [2c 7d Ts Qh 3s]
Seat 1: Alpha (button) folded before Flop (didn't bet)
Seat 2: Bravo (small blind) folded before Flop
Seat 3: Charlie (big blind) showed [5c 5d] and won ($8.55) with a pair of Fives
Seat 4: Echo showed [Ah Kd] and lost with high card Ace

)";

// Full Tilt: a dead small blind and a live big blind, a raise, folds.
inline constexpr const char* kTiltDeadBlindRaiseFolded = R"(Full Tilt Poker Game #20000000011: Table Dogwood - $0.50/$1 - No Limit Hold'em - 10:00:00 ET - 2011/03/05
Seat 1: Alpha ($100)
Seat 2: Bravo ($100)
Seat 3: Charlie ($100)
Seat 4: Echo ($31.50)
Bravo posts the small blind of $0.50
Charlie posts the big blind of $1
Echo posts a dead small blind of $0.50
Echo posts $1
The button is in seat #1
*** HOLE CARDS ***
Dealt to Echo [Ah Kd]
Echo raises to $4
Alpha folds
Bravo folds
Charlie folds
Uncalled bet of $3 returned to Echo
Echo mucks
Echo wins the pot ($3)
*** SUMMARY ***
Total pot $3 | Rake $0
Seat 1: Alpha (button) didn't bet (folded)
Seat 2: Bravo (small blind) folded before the Flop
Seat 3: Charlie (big blind) folded before the Flop
Seat 4: Echo collected ($3), mucked

)";

// The same raise called and taken to a showdown that Echo loses.
inline constexpr const char* kTiltDeadBlindRaiseCalled = R"(Full Tilt Poker Game #20000000012: Table Elm - $0.50/$1 - No Limit Hold'em - 10:00:00 ET - 2011/03/06
Seat 1: Alpha ($100)
Seat 2: Bravo ($100)
Seat 3: Charlie ($100)
Seat 4: Echo ($31.50)
Bravo posts the small blind of $0.50
Charlie posts the big blind of $1
Echo posts a dead small blind of $0.50
Echo posts $1
The button is in seat #1
*** HOLE CARDS ***
Dealt to Echo [Ah Kd]
Echo raises to $4
Alpha folds
Bravo folds
Charlie calls $3
*** FLOP *** [2c 7d Ts]
Charlie checks
Echo checks
*** TURN *** [2c 7d Ts] [Qh]
Charlie checks
Echo checks
*** RIVER *** [2c 7d Ts Qh] [3s]
Charlie checks
Echo checks
*** SHOW DOWN ***
Charlie shows [5c 5d] a pair of Fives
Echo shows [Ah Kd] Ace King high
Charlie wins the pot ($8.55) with a pair of Fives
*** SUMMARY ***
Total pot $9 | Rake $0.45
Board: [2c 7d Ts Qh 3s]
Seat 1: Alpha (button) didn't bet (folded)
Seat 2: Bravo (small blind) folded before the Flop
Seat 3: Charlie (big blind) showed [5c 5d] and won ($8.55) with a pair of Fives
Seat 4: Echo showed [Ah Kd] and lost with Ace King high

)";

// A flop raise of $10 more than the bet it met, returned when the bettor folds.
inline constexpr const char* kStarsUncalledRaise = R"(PokerStars Game #40000000004:  Hold'em No Limit ($0.50/$1 USD) - 2010/03/07 12:00:00 ET
Table 'Lupus VI' 6-max Seat #1 is the button
Seat 1: Hero ($100 in chips)
Seat 2: Villain ($100 in chips)
Seat 3: Third ($100 in chips)
Villain: posts small blind $0.50
Third: posts big blind $1
*** HOLE CARDS ***
Dealt to Hero [Ah Kd]
Hero: raises $2 to $3
Villain: calls $2.50
Third: folds
*** FLOP *** [2c 7d Ts]
Villain: bets $6
Hero: raises $10 to $16
Villain: folds
Uncalled bet ($10) returned to Hero
Hero collected $18.50 from pot
*** SUMMARY ***
Total pot $19 | Rake $0.50
Board [2c 7d Ts]
Seat 1: Hero (button) collected ($18.50)
Seat 2: Villain (small blind) folded on the Flop
Seat 3: Third (big blind) folded before Flop

)";

}  // namespace tarnwick::testing
