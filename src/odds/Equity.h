#pragma once

// Win and tie percentages of the live seats of a hand: every unknown card is
// completed from the rest of the deck, every live seat's best hand is
// evaluated and the deal goes to the single best hand, or counts one tie for
// each seat sharing it.
//
// Card strings are read by their first two characters: rank "2".."9", "T",
// "J", "Q", "K", "A", "?" unknown, "X" matches no card, and on a first hole
// card "=" (any pocket pair), "c" (whole hand unknown), "e"/"f" (seat not in
// the hand); suit "S", "H", "D", "C", "?" unknown, "X", and on a first hole
// card "=" (any suited hand). "??" is a whole unknown hand; board strings
// that are not cards ("futurestreet", "nostreet") are dealt at random.
//
// When every completion can be counted within the deal count (completions x
// live seats <= deal count) the result is exact; otherwise the deal count of
// random deals is played from a generator seeded by the input, so the same
// input always gives the same percentages.

#include <array>
#include <string>
#include <vector>

namespace tarnwick::odds {

constexpr int kMaxSeats = 10;

struct EquityInput {
  int seatCount = 0;  // seats 0 .. seatCount - 1 are read (at most 10)
  std::array<std::array<std::string, 2>, kMaxSeats> holeCards;
  // Replayer seat status: a seat is dealt in with status 1, or 4 (sitting
  // out) outside cash games.
  std::array<int, kMaxSeats> seatStatus{};
  int sessionType = 0;  // 1 = cash game
  std::array<std::string, 5> board;  // flop 1-3, turn, river
  int dealCount = 10000;
  // Cards known to be out of play (burned or folded). Specific cards leave
  // the deck; "A?", "?H", "="-pairs and "="-suited pairs are burned per deal.
  std::vector<std::string> deadCards;
};

struct EquityResults {
  std::array<float, kMaxSeats> win{};  // percent of the deals won alone
  std::array<float, kMaxSeats> tie{};  // percent of the deals shared
  bool approximate = false;            // some live seat's hand is entirely unknown
  bool exact = false;                  // every completion was counted
  long deals = 0;                      // deals played or completions counted
};

// The equity part of the message pair: an error code 1-6 (never written as 0)
// and the message text.
struct EquityMessage {
  int code = 0;
  std::string text;
};

// Error codes of a calculation stopped before any deal. The results keep
// their previous percentages; the approximate flag holds what was read.
enum EquityError {
  kEquityUnknownCard = 1,    // "Error: Unknown card: seat N"
  kEquitySameCardTwice = 2,  // "Error: Duplicate card: seat N" (a seat's two cards)
  kEquityNoPlayers = 3,      // "Error: no players"
  kEquityDuplicateCard = 4,  // "Error: Duplicate card: ace of spades at seats 1 and 2" ...
  kEquityTooManyOfRank = 5,  // "Error: Please choose fewer aces" ...
  kEquityTooManyOfSuit = 6,  // "Error: Please choose fewer spades" ...
};

// The replayer's entry: reading (codes 1-3), the duplicate-card check
// (code 4), then the deals. Returns true on failure, with the message written.
// A card that cannot be dealt (such as "X") stops the deals: every percentage
// is 0, the message names the dealer and the code is left as it was.
bool calculateEquity(const EquityInput& input, EquityResults& results, EquityMessage& message);

// The same with every input check: duplicates (4), more than four cards of a
// rank (5), more than thirteen of a suit (6).
bool calculateEquityChecked(const EquityInput& input, EquityResults& results,
                            EquityMessage& message);

}  // namespace tarnwick::odds
