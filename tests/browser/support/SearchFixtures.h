#pragma once

// Two small sessions for the hand search and hand list tests.
//
// Cash, six seats, real money with cents ($0.05/$0.10), hero Ann:
//   hand 1 "1001": button Ann (0), blinds Winston (1) and Cleo (2); Bob (3)
//     raises, Ann raises all-in, Bob calls all-in; showdown Ann AS KD
//     (+$40) against Bob QH QD (-$39.85), Ann takes $40.15.
//   hand 2 "1002": button Winston; Bob (big blind) bets the flop, his bet
//     comes back uncalled, he takes $12.50 (+$6) and shows 7D 7S.
//   hand 3 "12345": button Cleo; Bob raises all-in, Ann calls all-in;
//     showdown Ann AH AC (+$20) against Bob KS KD; Winston 5D 5S folds.
//   hand 4 "1004": button Winston; Bob gets a walk in the big blind; Dave
//     sits down; Ann AD KS and Winston AH KH fold.
//   hand 5 "1005": Dave in seat 4 waits for the button (button 2, blinds 3
//     and 0); marked partial; Cleo and Bob see the end.
//   hand 6 "1006": button Bob; Dave (big blind) against Ann to the end;
//     Cleo stands up; Bob busts, then Winston busts.
//
// Tournament (chips), four seats, hero Ann, first final-table hand 3:
//   hand 1 "2001": Cleo and Dave bust out; Bob wins the pot (1500).
//   hand 2 "2002": the button is on Cleo's seat, who busted in hand 1.
//   hand 3 "2003": Ann and Bob only.

#include <memory>

#include "browser/support/SessionBuilder.h"

namespace tarnwick::testing {

std::shared_ptr<SessionFile> cashFixture();
std::shared_ptr<SessionFile> tournamentFixture();

}  // namespace tarnwick::testing
