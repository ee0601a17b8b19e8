#include "odds/Showdown.h"

#include <vector>

namespace tarnwick::odds {

namespace {

// Boards are grouped into classes whose deals all end alike, each counted
// once with its number of boards as weight:
//  - ignoring suits, a board's outcome depends only on its ranks, so every
//    multiset of ranks for the unknown cards is one class, weighted by the
//    number of ways to pick its cards from the deck;
//  - that is wrong only for boards on which some seat makes a flush. A suit
//    needs some number of the unknown cards before any seat can flush in it:
//    at least 3 minus its known board cards, since a seat holds at most two.
//    For two suits together that is at least 6 minus the known board, more
//    than the cards to come, so on any board at most one suit reaches its
//    number. The boards that reach it are listed by that suit's cards (rank
//    bits) and the multiset of the other ranks, and each such class swaps
//    the outcome counted for its ranks for the outcome with the flushes.

constexpr uint64_t kRankPart = ~0xffffull;  // the rank sum of a key

uint64_t rankWeight(int rank) { return HandEvaluator::cardKey(4 * rank) & kRankPart; }

int64_t choose(int n, int k) {
  int64_t c = 1;
  for (int i = 0; i < k; ++i) c = c * (n - i) / (i + 1);
  return c;
}

struct RankChoice {
  uint64_t key;    // rank part of the cards' keys
  int64_t weight;  // ways to pick the cards
};

// Every multiset of `size` ranks taking at most available[r] cards of rank
// r (0 = deuce).
std::vector<RankChoice> rankChoices(const int* available, int size) {
  std::vector<RankChoice> out;
  auto next = [&](auto&& self, int rank, int left, uint64_t key, int64_t weight) -> void {
    if (left == 0) {
      out.push_back({key, weight});
      return;
    }
    if (rank == 13) return;
    for (int k = 0; k <= left && k <= available[rank]; ++k)
      self(self, rank + 1, left - k, key + rankWeight(rank) * k,
           weight * choose(available[rank], k));
  };
  next(next, 0, size, 0, 1);
  return out;
}

uint32_t suitRanks(uint64_t bits, int suit) {
  return static_cast<uint32_t>(bits >> (16 * suit)) & 0x1fff;
}

class BoardCounter {
 public:
  BoardCounter(const std::array<uint8_t, 2>* holes, int seats, const uint8_t* board, int known,
               uint64_t dead)
      : evaluator_(HandEvaluator::instance()), seats_(seats), unknown_(5 - known) {
    result_.counts = ShowdownCounts(seats);
    uint64_t boardKey = HandEvaluator::kKeyBase, boardBits = 0;
    for (int i = 0; i < known; ++i) {
      boardKey += HandEvaluator::cardKey(board[i]);
      boardBits += HandEvaluator::cardBits(board[i]);
    }
    for (int i = 0; i < seats; ++i) {
      seatKeys_[i] = boardKey + HandEvaluator::cardKey(holes[i][0]) +
                     HandEvaluator::cardKey(holes[i][1]);
      seatBits_[i] = boardBits + HandEvaluator::cardBits(holes[i][0]) +
                     HandEvaluator::cardBits(holes[i][1]);
    }
    for (int card = 0; card < 52; ++card) {
      if ((dead >> card) & 1) continue;
      ++available_[card >> 2];
      suitAvailable_[card & 3] |= 1u << (card >> 2);
    }
  }

  BoardCounts run() {
    countByRanks();
    for (int suit = 0; suit < 4; ++suit)
      if (needed(suit) <= std::min(unknown_, __builtin_popcount(suitAvailable_[suit])))
        correctFlushes(suit);
    return result_;
  }

 private:
  // Unknown cards of `suit` needed before some seat holds five of it.
  int needed(int suit) const {
    int least = 5;
    for (int i = 0; i < seats_; ++i)
      least = std::min(least, 5 - __builtin_popcount(suitRanks(seatBits_[i], suit)));
    return std::max(least, 0);
  }

  void countByRanks() {
    HandStrength strengths[kMaxSeats];
    for (const RankChoice& choice : rankChoices(available_, unknown_)) {
      for (int i = 0; i < seats_; ++i)
        strengths[i] = evaluator_.rankStrength(seatKeys_[i] + choice.key);
      result_.counts.add(strengths, choice.weight);
      result_.boards += choice.weight;
    }
  }

  // The boards with at least needed(suit) unknown cards of `suit`: counted by
  // their ranks above, recounted here with the flushes.
  void correctFlushes(int suit) {
    const uint32_t cards = suitAvailable_[suit];
    int others[13];
    for (int r = 0; r < 13; ++r) others[r] = available_[r] - ((cards >> r) & 1);
    const int least = needed(suit), most = std::min(unknown_, __builtin_popcount(cards));
    std::vector<std::vector<RankChoice>> rest(unknown_ + 1);
    for (int k = least; k <= most; ++k) rest[k] = rankChoices(others, unknown_ - k);

    HandStrength flushes[kMaxSeats], ranks[kMaxSeats], best[kMaxSeats];
    uint32_t held[kMaxSeats];
    for (int i = 0; i < seats_; ++i) held[i] = suitRanks(seatBits_[i], suit);
    for (uint32_t dealt = cards;; dealt = (dealt - 1) & cards) {
      const int k = __builtin_popcount(dealt);
      if (k >= least && k <= most) {
        bool anyFlush = false;
        for (int i = 0; i < seats_; ++i) {
          flushes[i] = evaluator_.flushStrength(held[i] | dealt);
          anyFlush |= flushes[i] != 0;
        }
        if (anyFlush) {
          uint64_t key = 0;
          for (int r = 0; r < 13; ++r)
            if ((dealt >> r) & 1) key += rankWeight(r);
          for (const RankChoice& choice : rest[k]) {
            for (int i = 0; i < seats_; ++i) {
              ranks[i] = evaluator_.rankStrength(seatKeys_[i] + key + choice.key);
              best[i] = std::max(ranks[i], flushes[i]);
            }
            result_.counts.add(best, choice.weight);
            result_.counts.add(ranks, -choice.weight);
          }
        }
      }
      if (dealt == 0) break;
    }
  }

  const HandEvaluator& evaluator_;
  int seats_;
  int unknown_;
  uint64_t seatKeys_[kMaxSeats] = {}, seatBits_[kMaxSeats] = {};  // hole and known board
  int available_[13] = {};            // cards left of each rank
  uint32_t suitAvailable_[4] = {};    // rank bits left of each suit
  BoardCounts result_;
};

}  // namespace

BoardCounts countEveryBoard(const std::array<uint8_t, 2>* holes, int seats, const uint8_t* board,
                            int known, uint64_t dead) {
  return BoardCounter(holes, seats, board, known, dead).run();
}

}  // namespace tarnwick::odds
