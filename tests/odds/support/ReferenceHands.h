#pragma once

// Brute-force hand ranking for the odds tests, written apart from the code
// under test: five cards are classified by grouping equal ranks, and a larger
// hand is the best of its five-card subsets.

#include <string>

#include "odds/HandEvaluator.h"

namespace tarnwick::odds::reference {

// Exactly five cards.
HandRank referenceFive(const Card* cards);
// The best five of 5-7 cards.
HandRank referenceBest(const Card* cards, int count);
// "category: r1 r2 r3 r4 r5", for failure messages.
std::string show(const HandRank& hand);

}  // namespace tarnwick::odds::reference
