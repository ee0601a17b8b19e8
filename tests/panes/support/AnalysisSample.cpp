/*
 * Deals hands one after another from a single seeded generator and derives the columns of a hand
 * from the same cards and fold street, so that they agree. Streets count 0 for preflop to 3 for
 * the river, with 99 for no fold. The draws share one sequence: adding, dropping or reordering one
 * changes what follows it, and with it the pictures.
 */
#include "panes/support/AnalysisSample.h"

#include <algorithm>
#include <random>

#include "model/Cards.h"
#include "odds/HandEvaluator.h"
#include "panes/support/AnalysisFixture.h"

namespace tarnwick::panes::testing {

namespace {

using odds::Card;
using odds::cardFromIndex;
using odds::cardString;

const char kCodes[] = {'h', '1', '2', '3', 's', 'f', 'b', '4', 'x', 'r'};

// Needs at least two cards. With fewer than five it compares just the first two ranks, so a pocket
// pair gives '1' and other hole cards 'h'. From five cards on the evaluator's category indexes the
// table, and the range check keeps the index inside it.
char madeCode(const std::vector<Card>& cards) {
  const odds::HandRank r = odds::evaluateHand(cards.data(), static_cast<int>(cards.size()));
  if (cards.size() < 5) return cards[0].rank == cards[1].rank ? '1' : 'h';
  return r.category >= 0 && r.category <= 9 ? kCodes[r.category] : 'h';
}

}  // namespace

SampleSession sampleSession(const std::string& id, const std::string& name, int seat, int count,
                            std::uint64_t seed) {
  SampleSession out;
  out.session = session(id, {player(name, 0, {{1, count, seat}})}, name, "Cash");
  out.session.lasthand = count;
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> u(0, 1);
  const char* playLetters = "cgmquvwxyzABCDEFGHIJK";
  for (int n = 1; n <= count; ++n) {
    std::vector<int> deck(52);
    for (int i = 0; i < 52; ++i) deck[static_cast<std::size_t>(i)] = i;
    // The deck is refilled for each hand, so its seven cards are distinct: places 0 and 1 are the
    // hole cards, 2 to 6 the board.
    std::shuffle(deck.begin(), deck.end(), rng);
    std::vector<Card> hole = {cardFromIndex(deck[0]), cardFromIndex(deck[1])};
    std::vector<Card> board;
    for (int i = 0; i < 5; ++i) board.push_back(cardFromIndex(deck[static_cast<std::size_t>(2 + i)]));
    // Where the hand ended for the player: preflop folds are common.
    const double x = u(rng);
    // The bounds are cumulative: 45% fold preflop, 15% on the flop, 8% on the turn, 4% on the
    // river, and 28% stay in. A draw of 0.65 gives 2.
    const int fold = x < 0.45 ? 0 : x < 0.6 ? 1 : x < 0.68 ? 2 : x < 0.72 ? 3 : 99;
    const int streetsDealt = u(rng) < 0.3 ? 0 : 3;  // hands over preflop have no board
    HandRow h = hand(n, seat, cardString(hole[0]) + cardString(hole[1]));
    h.fold.set(seat, fold);
    h.pcount = 6;
    // Codes are indexed by seat, so lower seats are padded: for seat 2 the string is "hh" and then
    // the player's code.
    std::string seatPad(static_cast<std::size_t>(seat), 'h');
    std::vector<Card> seen = hole;
    h.madehandspreflop = seatPad + madeCode(seen);
    if (streetsDealt > 0 || fold >= 1) {
      std::string b;
      for (const Card& c : board) b += cardString(c);
      h.board = b;
      // A preflop fold with a board still gets a flop code, hence the lower bound of 1.
      const int last = fold == 99 ? 3 : std::max(1, fold);
      for (int street = 1; street <= last; ++street) {
        seen.assign(hole.begin(), hole.end());
        // Street 1 takes three board cards, street 3 all five, so the evaluator sees five to seven
        // cards.
        seen.insert(seen.end(), board.begin(), board.begin() + 2 + street);
        const std::string code = seatPad + madeCode(seen);
        if (street == 1) h.madehandsflop = code;
        if (street == 2) h.madehandsturn = code;
        if (street == 3) h.madehandsriver = code;
      }
    }
    // Bet ratios: one record per street the player saw.
    std::string br;
    const int lastStreet = !h.board ? 0 : fold == 99 ? 3 : fold;
    for (int street = 0; street <= lastStreet; ++street) {
      const double a = u(rng);
      const char letter = a < 0.3 ? 'b' : a < 0.4 ? 'r' : a < 0.75 ? 'c' : 'x';
      char buf[8];
      // Each record is five characters, such as "b0.32" for a draw of 0.5, and fits the buffer
      // with its terminator. An 'x' makes no second draw.
      std::snprintf(buf, sizeof buf, "%c%1.2f", letter, letter == 'x' ? 0.0 : std::min(1.0, u(rng) * 0.6 + 0.02));
      br += buf;
    }
    h.betratio.set(seat, br);
    if (u(rng) < 0.15) {
      h.uncalled = seat;
      h.winstreet = lastStreet;
    }
    if (fold == 99 && u(rng) < 0.55) h.mainpotwinnerseat = seat;
    // Plays: a record or two of the player.
    std::string plays;
    for (int k = 0; k < 2; ++k) {
      if (u(rng) < 0.35) continue;
      const char street = "pftrx"[static_cast<int>(u(rng) * 5)];
      // Three characters per record, with the seat as one digit, so `seat` must stay within 0 to
      // 9.
      plays += std::string{static_cast<char>('0' + seat), street,
                           playLetters[static_cast<int>(u(rng) * 21)]};
    }
    if (!plays.empty()) h.plays = plays;
    out.hands.push_back(std::move(h));
  }
  return out;
}

}  // namespace tarnwick::panes::testing
