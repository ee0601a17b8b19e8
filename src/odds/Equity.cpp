/*
 * Works out the percentage of showdowns each live seat wins and ties, for a poker position whose
 * cards may be given, partly given or unknown. Both entry points go through calculate, which reads
 * the input into a Position, refuses cards that cannot occur together and passes the Position to a
 * Dealer. checkRankCounts has to run before checkSuitCounts, and both before the Dealer, because
 * they fill the tables that the constrained dealers use up and run restores. Dealer::prepare comes
 * before Dealer::run, which either counts every completion or plays random deals. The random seed
 * is a hash of the input, so equal input gives equal results.
 */
#include "odds/Equity.h"

#include <algorithm>

#include "model/Cards.h"
#include "odds/HandEvaluator.h"
#include "odds/Showdown.h"

namespace tarnwick::odds {

namespace {

// xoshiro256** seeded through splitmix64, with Lemire's bounded integers.
class Random {
 public:
  explicit Random(uint64_t seed) {
    // The four seeds mixed here are distinct and the mixing is one-to-one, so at most one word can
    // be zero. The generator needs that: an all-zero state would produce zeros forever.
    for (uint64_t& word : s_) {
      seed += 0x9e3779b97f4a7c15ull;
      uint64_t z = seed;
      z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
      z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
      word = z ^ (z >> 31);
    }
  }
  uint64_t next() {
    const uint64_t result = rotl(s_[1] * 5, 7) * 9;
    const uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = rotl(s_[3], 45);
    return result;
  }
  // 32 random bits: the two halves of each output in turn.
  uint32_t next32() {
    // The flag flips first, so the first call draws a new output and returns its high half, and
    // the second call returns the low half of the same output.
    spare_ = !spare_;
    if (!spare_) return static_cast<uint32_t>(buffer_);
    buffer_ = next();
    return static_cast<uint32_t>(buffer_ >> 32);
  }
  // Uniform in [0, n), n >= 1.
  uint32_t below(uint32_t n) {
    // The product's high 32 bits are the result and its low 32 bits decide whether the draw is
    // biased. For n = 52, a draw of 2^31 gives 26.
    uint64_t m = static_cast<uint64_t>(next32()) * n;
    uint32_t low = static_cast<uint32_t>(m);
    // The division is needed only when low is below n, which is rare for small n. The threshold is
    // 2^32 mod n, 48 for n = 52; redrawing below it leaves every result the same number of draws.
    if (low < n) {
      const uint32_t threshold = (0u - n) % n;
      while (low < threshold) {
        m = static_cast<uint64_t>(next32()) * n;
        low = static_cast<uint32_t>(m);
      }
    }
    return static_cast<uint32_t>(m >> 32);
  }

 private:
  // Needs k from 1 to 63, since a shift by 64 is undefined.
  static uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
  uint64_t s_[4];
  uint64_t buffer_ = 0;
  bool spare_ = false;
};

// FNV-1a over everything that decides the result, so the same position
// always shows the same numbers.
class InputHash {
 public:
  void add(const std::string& text) {
    for (unsigned char c : text) byte(c);
    // The end mark keeps neighbouring texts apart: without it "A" then "BC" would hash like "AB"
    // then "C".
    byte(0xff);
  }
  void add(int64_t value) {
    // Takes the bytes from lowest to highest by shifting, so the hash does not depend on the
    // machine's byte order.
    for (int i = 0; i < 8; ++i) byte(static_cast<unsigned char>(value >> (8 * i)));
  }
  uint64_t value() const { return h_; }

 private:
  void byte(unsigned char c) {
    h_ ^= c;
    h_ *= 0x100000001b3ull;
  }
  uint64_t h_ = 0xcbf29ce484222325ull;
};

// placeCard passes suits as well as ranks, so this relies on the unknown suit having the same code
// as the unknown rank.
bool isUnknown(int16_t code) { return code == kRankUnknown; }  // "?" as rank or suit

// Seats count from 0 in the code and from 1 in messages.
std::string seatNumber(int seat) { return std::to_string(seat + 1); }

struct Failure {
  bool failed = false;
  std::string text;
};

// What the input says, once read.
struct Position {
  // Seats at or beyond this count are not read. The arrays below are indexed by seat number, while
  // liveSeats lists the seats that take part, in increasing order; the Dealer's results follow
  // that list.
  int seatCount = 0;
  std::array<bool, kMaxSeats> live{};
  std::array<std::array<Card, 2>, kMaxSeats> hole{};
  std::array<Card, 5> board{};
  std::vector<Card> dead;
  std::vector<int> liveSeats;

  // Tables of the constrained dealers: rank counts of the given cards (by
  // rank code, 2-14 used), the ranks of which all four cards are given, and
  // per suit how many more cards of it the wild cards may still take.
  std::array<int16_t, 20> rankCounts{};
  std::array<bool, 20> fullRank{};
  int fullRankCount = 0;
  std::array<int, 6> spareSuits{};
};

// A card of a seat's hand or of the board that the checks consider.
bool isSpecificHoleCard(Card c) {
  // Only a card with both a real rank and a real suit can be a duplicate. Two seats may both hold
  // "A?", for instance, because the dealer gives them different aces.
  return c.rank != kRankUnknown && c.rank != kRankAnyPair && c.suit != kSuitUnknown &&
         c.suit != kSuitAnySuited;
}
bool isSpecificBoardCard(Card c) { return c.rank != kRankUnknown && c.suit != kSuitUnknown; }

std::string cardName(Card c) {
  std::string text;
  appendRankName(text, c.rank);
  text += " of ";
  appendSuitName(text, c.suit);
  return text;
}

std::string boardPlace(int index) {
  if (index < 3) return "flop card " + std::to_string(index + 1);
  return index == 3 ? "turn card" : "river card";
}

// Code 4: the first card given twice.
bool checkDuplicateCards(const Position& p, std::string& message) {
  // Each card is compared only with those that come later in the order seats, board, dead cards,
  // so a clash is found once and the message names the earlier place first. Two equal cards within
  // one seat are not looked for here; readPosition has already refused them.
  const std::string prefix = "Error: Duplicate card: ";
  for (size_t a = 0; a < p.liveSeats.size(); ++a) {
    const int seat = p.liveSeats[a];
    for (const Card& card : p.hole[seat]) {
      if (!isSpecificHoleCard(card)) continue;
      for (size_t b = a + 1; b < p.liveSeats.size(); ++b)
        for (const Card& other : p.hole[p.liveSeats[b]])
          if (isSpecificHoleCard(other) && other == card) {
            message = prefix + cardName(card) + " at seats " + seatNumber(seat) + " and " +
                      seatNumber(p.liveSeats[b]);
            return true;
          }
      for (int i = 0; i < 5; ++i)
        if (isSpecificBoardCard(p.board[i]) && p.board[i] == card) {
          message = prefix + cardName(card) + " seat " + seatNumber(seat);
          if (i < 3)
            message += " and flop card " + std::to_string(i + 1);
          else
            message += i == 3 ? " and the turn" : " and the river";
          return true;
        }
      for (const Card& dead : p.dead)
        if (isSpecificHoleCard(dead) && dead == card) {
          message = prefix + cardName(card) + " seat " + seatNumber(seat) +
                    " and a burned or folded card";
          return true;
        }
    }
  }
  for (int i = 0; i < 5; ++i) {
    const Card card = p.board[i];
    if (!isSpecificBoardCard(card)) continue;
    for (const Card& dead : p.dead)
      if (isSpecificHoleCard(dead) && dead == card) {
        message = prefix + cardName(card) + " " + boardPlace(i) + " and a burn card";
        return true;
      }
    for (int j = i + 1; j < 5; ++j)
      if (isSpecificBoardCard(p.board[j]) && p.board[j] == card) {
        message = prefix + cardName(card);
        // Here i is less than j, so j below 3 means both are on the flop, i below 3 means one is,
        // and otherwise they are the turn and the river.
        if (j < 3)
          message += " on flop";
        else if (i < 3)
          message += j == 3 ? " on flop and turn" : " on flop and river";
        else
          message += " on turn and river";
        return true;
      }
  }
  for (size_t i = 0; i < p.dead.size(); ++i) {
    if (!isSpecificHoleCard(p.dead[i])) continue;
    for (size_t j = i + 1; j < p.dead.size(); ++j)
      if (p.dead[j] == p.dead[i]) {
        message = "Error: Duplicate burn card: " + cardName(p.dead[i]);
        return true;
      }
  }
  return false;
}

// Every given card: live seats' hole cards, the board, the dead cards.
template <typename F>
void forEachGivenCard(const Position& p, F&& f) {
  for (int seat : p.liveSeats) {
    f(p.hole[seat][0]);
    f(p.hole[seat][1]);
  }
  for (const Card& c : p.board) f(c);
  for (const Card& c : p.dead) f(c);
}

// Code 5 when more than four cards of a rank are given; marks the ranks of
// which all four are given.
bool checkRankCounts(Position& p, std::string& message) {
  p.rankCounts.fill(0);
  p.fullRank.fill(false);
  p.fullRankCount = 0;
  forEachGivenCard(p, [&](Card c) {
    // Special codes outside the table are skipped. A card with a rank but no suit counts too, so
    // "A?" reserves one of the four aces.
    if (c.rank >= 0 && c.rank < 20) ++p.rankCounts[c.rank];
  });
  bool failed = false;
  for (int r = 2; r <= 14; ++r) {
    // The loop goes on after a failure, because the unchecked entry ignores the error and still
    // needs the full ranks marked. Only the first offending rank is named.
    if (p.rankCounts[r] > 4 && !failed) {
      message = "Error: Please choose fewer ";
      appendRankPlural(message, r);
      failed = true;
    } else if (p.rankCounts[r] == 4) {
      p.fullRank[r] = true;
      ++p.fullRankCount;
    }
  }
  return failed;
}

// Code 6 when more than thirteen cards of a suit are given (a rank given
// four times takes one card of every suit).
bool checkSuitCounts(Position& p, std::string& message) {
  // Each full rank uses one card of every suit, so it is charged here once and its cards are
  // skipped below. With four aces and the king of spades given, every suit starts at 12 and spades
  // drop to 11. Needs fullRank from checkRankCounts.
  for (int s = kSpades; s <= kClubs; ++s) p.spareSuits[s] = 13 - p.fullRankCount;
  forEachGivenCard(p, [&](Card c) {
    const bool rankFull = c.rank >= 0 && c.rank < 20 && p.fullRank[c.rank];
    // A suit given without a rank, such as "?H", is charged here as well, which is why
    // dealSuitedWildCards does not charge it again.
    if (c.suit >= kSpades && c.suit <= kClubs && !rankFull) --p.spareSuits[c.suit];
  });
  static const char* const kSuits[] = {"spades", "hearts", "diamonds", "clubs"};
  for (int s = kSpades; s <= kClubs; ++s)
    if (p.spareSuits[s] < 0) {
      message = std::string("Error: Please choose fewer ") + kSuits[s - kSpades];
      return true;
    }
  return false;
}

// ---------------------------------------------------------------------------
// The deals.

constexpr uint8_t kNoCard = 0xff;

struct RankedWild {  // rank given, suit dealt ("A?")
  uint8_t* target;
  int16_t rank;
  char list;  // 'h', 'b', 'd' for the message
};
struct SuitedWild {  // suit given, rank dealt ("?H")
  uint8_t* target;
  int16_t suit;
  char list;
};
struct AnyPair {  // "=": a pocket pair, each suit given or "?"
  uint8_t* first;
  uint8_t* second;
  int16_t suit1, suit2;
};
struct AnySuited {  // suit "=": a suited hand, each rank given or "?"
  uint8_t* first;
  uint8_t* second;
  int16_t rank1, rank2;
  int seat;  // -1 for a dead hand
};

// Deals one Position many times. The wild card lists hold pointers into hole_, board_ and burned_,
// so a copied Dealer would still write to the original's cards. It also changes the rank and suit
// tables of the Position it refers to, which must outlive it.
class Dealer {
 public:
  Dealer(Position& p, int dealCount, uint64_t seed) : p_(p), deals_(dealCount), random_(seed) {
    // kNoCard marks a card still to be dealt. keySeats, dealBoards and countEveryKnownBoard use it
    // to tell given cards from missing ones.
    for (auto& h : hole_) h.fill(kNoCard);
    board_.fill(kNoCard);
  }

  // Places the given cards and lists the wild ones; false with a message
  // when a given card matches no card of the deck.
  bool prepare(std::string& message);
  // Plays the deals (or every completion); false with a message when a wild
  // card cannot be dealt.
  bool run(std::string& message);

  // Win and tie counts by live seat, in the order of Position::liveSeats.
  const ShowdownCounts& counts() const { return counts_; }
  long dealsCounted() const { return counted_; }
  bool exact() const { return exact_; }

 private:
  static uint64_t bit(int card) { return 1ull << card; }
  bool placeCard(Card c, uint8_t* target, char list);
  bool hasConstrained() const {
    return !anySuited_.empty() || !ranked_.empty() || !anyPairs_.empty() ||
           !deadPairs_.empty() || !suited_.empty() || !deadSuited_.empty();
  }

  // Takes the card at pool position `pos` out of this deal.
  uint8_t takeAt(uint32_t pos) {
    // Swaps the card with the last one in play and shortens the pool. In a, b, c, d, taking
    // position 1 gives a, d, c with b behind the end. Nothing is lost, so setting n_ back to
    // poolSize_ and inPool_ to poolMask_ restores the deck without rebuilding it.
    const uint8_t card = pool_[pos];
    pool_[pos] = pool_[--n_];
    pool_[n_] = card;
    inPool_ &= ~bit(card);
    return card;
  }
  void take(int card) {
    // The callers know a card but not its position, which changes with every takeAt. A card that
    // is not in play is ignored.
    for (uint32_t i = 0; i < n_; ++i)
      if (pool_[i] == card) {
        takeAt(i);
        return;
      }
  }
  bool available(int card) const { return (inPool_ >> card) & 1; }
  // A random card among those in the pool that satisfy `accept`, or -1.
  template <typename F>
  int pick(F&& accept) {
    // Copies the matching cards first, so that one draw is uniform among them. The card stays in
    // the pool until the caller takes it.
    uint8_t candidates[52];
    uint32_t count = 0;
    for (uint32_t i = 0; i < n_; ++i)
      if (accept(pool_[i])) candidates[count++] = pool_[i];
    return count ? candidates[random_.below(count)] : -1;
  }
  // A random first card with at least one acceptable second card, then a
  // random acceptable second card; false when there is no such pair.
  template <typename F, typename G>
  bool pickPair(F&& acceptFirst, G&& acceptSecond, int& first, int& second) {
    uint8_t firsts[52];
    uint32_t count = 0;
    for (uint32_t i = 0; i < n_; ++i)
      if (acceptFirst(pool_[i])) firsts[count++] = pool_[i];
    // A first card without a partner is dropped and another is drawn, so the search ends after at
    // most count tries and fails only when no pair exists. Neither card leaves the pool here,
    // hence the c != first test.
    while (count) {
      const uint32_t k = random_.below(count);
      first = firsts[k];
      second = pick([&](int c) { return c != first && acceptSecond(first, c); });
      if (second >= 0) return true;
      firsts[k] = firsts[--count];
    }
    return false;
  }

  // These two must undo cardIndex: card 0 is rank 2 in the first suit, and card 51 is rank 51 / 4
  // + 2 = 14 in the fourth.
  static int rankOf(int card) { return card / 4 + 2; }
  static int suitOf(int card) { return card % 4 + kSpades; }
  bool spareFor(int suit, int needed) const { return p_.spareSuits[suit] >= needed; }

  bool dealAnySuited(std::vector<AnySuited>& hands, std::string& message);
  bool dealRankedWildCards(std::string& message);
  bool dealAnyPaired(std::vector<AnyPair>& pairs, bool dead, std::string& message);
  bool dealSuitedWildCards(std::string& message);
  void dealConstrained();
  void keySeat(int i);
  void keySeats();
  void tally();
  void enumerate(size_t target, uint32_t start);
  void countEveryKnownBoard();
  void dealBoards();

  Position& p_;
  int deals_;
  Random random_;
  // Indexed by seat number, unlike seatKeys_ and seatBits_, which are indexed by position in
  // liveSeats.
  std::array<std::array<uint8_t, 2>, kMaxSeats> hole_{};
  std::array<uint8_t, 5> board_{};
  // Nothing reads this value. Dealing a dead card matters only because it leaves the pool.
  uint8_t burned_ = kNoCard;  // where dead wild cards are dealt to

  std::vector<uint8_t*> full_;  // unknown cards: hole cards in seat order, then board
  std::vector<int> fullGroup_;  // per unknown card: its seat, or 10 for the board
  std::vector<RankedWild> ranked_;
  std::vector<SuitedWild> suited_;
  std::vector<AnyPair> anyPairs_, deadPairs_;
  std::vector<AnySuited> anySuited_, deadSuited_;

  uint64_t removed_ = 0;  // given cards, out of the deck for the whole run
  // Cards below n_ are still in play for this deal; inPool_ holds the same set as bits, for tests
  // by card. enumerate is the exception and uses inPool_ alone.
  uint8_t pool_[52] = {};
  uint32_t poolSize_ = 0, n_ = 0;
  uint64_t poolMask_ = 0, inPool_ = 0;

  // Per live seat: the keys and bits of its hole cards, and the live seats
  // whose hole cards are dealt anew in every deal.
  std::array<uint64_t, kMaxSeats> seatKeys_{}, seatBits_{};
  // Holds positions in liveSeats, not seat numbers.
  std::vector<int> dealtSeats_;
  ShowdownCounts counts_;
  long counted_ = 0;
  bool exact_ = false;
};

bool Dealer::placeCard(Card c, uint8_t* target, char list) {
  // A wholly unknown dead card is not dealt at all: taking out a random unseen card leaves the
  // odds as they were.
  if (isUnknown(c.rank) && isUnknown(c.suit)) {
    if (list != 'd') full_.push_back(target);
  } else if (isUnknown(c.rank)) {
    suited_.push_back({target, c.suit, list});
  } else if (isUnknown(c.suit)) {
    ranked_.push_back({target, c.rank, list});
  } else {
    // Both parts are given, yet a code may still match no card of the deck. Checking first keeps
    // the index, and so the bit shift, within range.
    if (!isDeckCard(c)) return false;
    removed_ |= bit(cardIndex(c));
    *target = static_cast<uint8_t>(cardIndex(c));
  }
  return true;
}

bool Dealer::prepare(std::string& message) {
  for (int seat : p_.liveSeats) {
    const Card first = p_.hole[seat][0], second = p_.hole[seat][1];
    // The first card alone decides that the hand is a pair or suited; the second then only adds
    // its own suit or rank.
    if (first.rank == kRankAnyPair) {
      anyPairs_.push_back({&hole_[seat][0], &hole_[seat][1], first.suit, second.suit});
      continue;
    }
    if (first.suit == kSuitAnySuited) {
      anySuited_.push_back({&hole_[seat][0], &hole_[seat][1], first.rank, second.rank, seat});
      continue;
    }
    if (!placeCard(first, &hole_[seat][0], 'h')) {
      message = "Error: dealSpecificHoleCards: 1";
      return false;
    }
    if (!placeCard(second, &hole_[seat][1], 'h')) {
      message = "Error: dealSpecificHoleCards: 2";
      return false;
    }
    // Labels the unknown cards just added with this seat. Hands that left the loop body early
    // added none, so no label goes to the wrong seat.
    fullGroup_.resize(full_.size(), seat);
  }
  for (int i = 0; i < 5; ++i)
    if (!placeCard(p_.board[i], &board_[i], 'b')) {
      message = "Error: dealSpecificBoardCards";
      return false;
    }
  // The board's unknown cards get a label no seat can have, which makes them a group of their own.
  fullGroup_.resize(full_.size(), kMaxSeats);

  const auto& dead = p_.dead;
  for (size_t i = 0; i < dead.size(); ++i) {
    if (dead[i].rank == kRankAnyPair || dead[i].suit == kSuitAnySuited) {
      const bool pair = dead[i].rank == kRankAnyPair;
      // A dead pair or suited hand fills two entries in a row, so one at the very end lacks its
      // second card. The extra ++i below skips the entry already used.
      if (i + 1 >= dead.size()) {
        message = pair ? "Error: burnSpecificDeadCards 2" : "Error: burnSpecificDeadCards 3";
        return false;
      }
      if (pair)
        deadPairs_.push_back({&burned_, &burned_, dead[i].suit, dead[i + 1].suit});
      else
        deadSuited_.push_back({&burned_, &burned_, dead[i].rank, dead[i + 1].rank, -1});
      ++i;
      continue;
    }
    if (!placeCard(dead[i], &burned_, 'd')) {
      message = "Error: burnSpecificDeadCards 1";
      return false;
    }
  }

  // Given cards are left out for the whole run, dead ones included.
  for (int c = 0; c < 52; ++c)
    if (!(removed_ & bit(c))) pool_[poolSize_++] = static_cast<uint8_t>(c);
  poolMask_ = ~removed_ & ((1ull << 52) - 1);
  return true;
}

bool Dealer::dealAnySuited(std::vector<AnySuited>& hands, std::string& message) {
  auto& counts = p_.rankCounts;
  auto known = [](int16_t rank) { return !isUnknown(rank); };
  // Both ranks given.
  for (AnySuited& h : hands) {
    if (!known(h.rank1) || !known(h.rank2)) continue;
    auto full = [&](int16_t r) { return r >= 0 && r < 20 && p_.fullRank[r]; };
    // Counts the cards of this hand that still have to be charged to the suit, since a full rank
    // was charged in checkSuitCounts. With all four aces given, ace-king suited needs 1, not 2.
    const int needed = !full(h.rank1) + !full(h.rank2);
    // Picks the first card only where its partner in the same suit is still in play, so the second
    // needs no draw. Two equal ranks can never be suited and find no card.
    const int card = pick([&](int c) {
      return rankOf(c) == h.rank1 && spareFor(suitOf(c), needed) &&
             h.rank2 >= 2 && h.rank2 <= 14 && h.rank2 != h.rank1 &&
             available(cardIndex(Card{h.rank2, static_cast<int16_t>(suitOf(c))}));
    });
    if (card < 0) {
      message = "Error: Please choose fewer ";
      if (full(h.rank1) || full(h.rank2)) {
        appendRankName(message, full(h.rank1) ? h.rank1 : h.rank2);
        message += "s";
      }
      message += h.seat >= 0 ? " or different suits at seat " + seatNumber(h.seat)
                             : " or different suits in a folded 'any suited' hand";
      return false;
    }
    const int other = cardIndex(Card{h.rank2, static_cast<int16_t>(suitOf(card))});
    take(card);
    take(other);
    p_.spareSuits[suitOf(card)] -= needed;
    *h.first = static_cast<uint8_t>(card);
    *h.second = static_cast<uint8_t>(other);
  }
  // One rank given.
  for (AnySuited& h : hands) {
    if (known(h.rank1) == known(h.rank2)) continue;
    const int16_t rank = known(h.rank1) ? h.rank1 : h.rank2;
    const bool rankFull = rank >= 0 && rank < 20 && p_.fullRank[rank];
    const int needed = 1 + !rankFull;
    int first, second;
    // The first card has the given rank and the second is free. The limit of 3 protects ranks
    // promised to others: if four kings are given as "K?", the count is already 4 and no free card
    // may be a king, even while kings are in the pool.
    if (!pickPair([&](int c) { return rankOf(c) == rank && spareFor(suitOf(c), needed); },
                  [&](int f, int c) { return suitOf(c) == suitOf(f) && counts[rankOf(c)] <= 3; },
                  first, second)) {
      message = h.seat >= 0 ? "Error: dealAnySuited 2" : "Error: burnAnySuitedDead 2";
      return false;
    }
    take(first);
    take(second);
    // Only the free card raises a count; the given rank was counted by checkRankCounts.
    ++counts[rankOf(second)];
    p_.spareSuits[suitOf(first)] -= needed;
    *(known(h.rank1) ? h.first : h.second) = static_cast<uint8_t>(first);
    *(known(h.rank1) ? h.second : h.first) = static_cast<uint8_t>(second);
  }
  // No rank given.
  for (AnySuited& h : hands) {
    if (known(h.rank1) || known(h.rank2)) continue;
    int first, second;
    // Two different cards of one suit always differ in rank, so each rank needs room for just one
    // more card, while the suit needs room for two.
    if (!pickPair(
            [&](int c) { return spareFor(suitOf(c), 2) && counts[rankOf(c)] <= 3; },
            [&](int f, int c) { return suitOf(c) == suitOf(f) && counts[rankOf(c)] <= 3; },
            first, second)) {
      message = h.seat >= 0 ? "Error: dealAnySuited 3" : "Error: burnAnySuitedDead 3";
      return false;
    }
    take(first);
    take(second);
    ++counts[rankOf(first)];
    ++counts[rankOf(second)];
    p_.spareSuits[suitOf(first)] -= 2;
    *h.first = static_cast<uint8_t>(first);
    *h.second = static_cast<uint8_t>(second);
  }
  return true;
}

bool Dealer::dealRankedWildCards(std::string& message) {
  for (RankedWild& w : ranked_) {
    const bool rankFull = w.rank >= 0 && w.rank < 20 && p_.fullRank[w.rank];
    const int card =
        pick([&](int c) { return rankOf(c) == w.rank && (rankFull || spareFor(suitOf(c), 1)); });
    if (card < 0) {
      message = std::string("Error: dealRankedWildCards(") + w.list + ")";
      return false;
    }
    take(card);
    if (!rankFull) --p_.spareSuits[suitOf(card)];
    *w.target = static_cast<uint8_t>(card);
  }
  return true;
}

bool Dealer::dealAnyPaired(std::vector<AnyPair>& pairs, bool dead, std::string& message) {
  auto& counts = p_.rankCounts;
  const std::string name = dead ? "Error: burnAnyPairedDead " : "Error: dealAnyPaired ";
  // Both suits given, then one, then none.
  for (int given = 2; given >= 0; --given) {
    for (AnyPair& pair : pairs) {
      const int n = !isUnknown(pair.suit1) + !isUnknown(pair.suit2);
      if (n != given) continue;
      int first = -1, second = -1;
      bool found;
      if (given == 2) {
        // A pair adds two cards of a rank, so at most two may be counted already. Both suits were
        // charged when given, so no spare suit is asked for.
        found = pickPair(
            [&](int c) { return suitOf(c) == pair.suit1 && counts[rankOf(c)] <= 2; },
            [&](int f, int c) { return rankOf(c) == rankOf(f) && suitOf(c) == pair.suit2; },
            first, second);
      } else if (given == 1) {
        const int16_t suit = isUnknown(pair.suit1) ? pair.suit2 : pair.suit1;
        found = pickPair(
            [&](int c) { return suitOf(c) == suit && counts[rankOf(c)] <= 2; },
            [&](int f, int c) { return rankOf(c) == rankOf(f) && spareFor(suitOf(c), 1); },
            first, second);
        if (found) {
          --p_.spareSuits[suitOf(second)];
          // The search starts from the given suit. When that belongs to the second card, the two
          // are exchanged so each target receives its own suit.
          if (isUnknown(pair.suit1)) std::swap(first, second);
        }
      } else {
        found = pickPair(
            [&](int c) { return counts[rankOf(c)] <= 2 && spareFor(suitOf(c), 1); },
            [&](int f, int c) { return rankOf(c) == rankOf(f) && spareFor(suitOf(c), 1); },
            first, second);
        if (found) {
          // Cards of one rank differ in suit, so these two lines charge different suits and one
          // spare in each is enough.
          --p_.spareSuits[suitOf(first)];
          --p_.spareSuits[suitOf(second)];
        }
      }
      if (!found) {
        message = name + std::to_string(3 - given);
        return false;
      }
      take(first);
      take(second);
      counts[rankOf(first)] = static_cast<int16_t>(counts[rankOf(first)] + 2);
      *pair.first = static_cast<uint8_t>(first);
      *pair.second = static_cast<uint8_t>(second);
    }
  }
  return true;
}

bool Dealer::dealSuitedWildCards(std::string& message) {
  for (SuitedWild& w : suited_) {
    const int card = pick([&](int c) { return suitOf(c) == w.suit; });
    if (card < 0) {
      message = std::string("Error: dealSuitedWildCards(") + w.list + ")";
      return false;
    }
    take(card);
    // Dead suited hands are dealt after this step and read these counts.
    ++p_.rankCounts[rankOf(card)];
    *w.target = static_cast<uint8_t>(card);
  }
  return true;
}

void Dealer::keySeat(int i) {
  const auto& hole = hole_[p_.liveSeats[i]];
  // Keys are plain sums, so the order of the two cards does not matter and the board's key can be
  // added later.
  seatKeys_[i] = HandEvaluator::cardKey(hole[0]) + HandEvaluator::cardKey(hole[1]);
  seatBits_[i] = HandEvaluator::cardBits(hole[0]) + HandEvaluator::cardBits(hole[1]);
}

// Keys the live seats whose hole cards are all given, once per run.
void Dealer::keySeats() {
  // Must run before the first deal. Afterwards the dealt cards would have replaced kNoCard, and
  // these seats would keep the hand of one deal for the whole run.
  counts_ = ShowdownCounts(static_cast<int>(p_.liveSeats.size()));
  dealtSeats_.clear();
  for (size_t i = 0; i < p_.liveSeats.size(); ++i) {
    const auto& hole = hole_[p_.liveSeats[i]];
    if (hole[0] == kNoCard || hole[1] == kNoCard)
      dealtSeats_.push_back(static_cast<int>(i));
    else
      keySeat(static_cast<int>(i));
  }
}

void Dealer::tally() {
  for (int i : dealtSeats_) keySeat(i);
  // The base belongs in the sum once per showdown, so it goes with the board and not with the
  // seats.
  uint64_t boardKey = HandEvaluator::kKeyBase, boardBits = 0;
  for (uint8_t card : board_) {
    boardKey += HandEvaluator::cardKey(card);
    boardBits += HandEvaluator::cardBits(card);
  }
  const int live = static_cast<int>(p_.liveSeats.size());
  counts_.add(bestSeatsOnBoard(HandEvaluator::instance(), boardKey, boardBits, seatKeys_.data(),
                               seatBits_.data(), live),
              1);
}

// The deals when only board cards are unknown: each draws the missing board
// cards from the pool and adds their keys to those of the known ones.
void Dealer::dealBoards() {
  uint64_t knownKey = HandEvaluator::kKeyBase, knownBits = 0;
  for (uint8_t card : board_)
    if (card != kNoCard) {
      knownKey += HandEvaluator::cardKey(card);
      knownBits += HandEvaluator::cardBits(card);
    }
  const HandEvaluator& evaluator = HandEvaluator::instance();
  const int live = static_cast<int>(p_.liveSeats.size());
  const size_t unknown = full_.size();
  Random random = random_;  // a local copy stays in registers
  for (int deal = 0; deal < deals_; ++deal) {
    uint64_t key = knownKey, bits = knownBits;
    // Needs at least as many pool cards as unknown ones, which run checks. The swaps reorder the
    // pool but lose no card, so the next deal starts again from the full size. Hole cards keep the
    // keys from keySeats.
    uint32_t n = poolSize_;
    for (size_t i = 0; i < unknown; ++i) {
      const uint32_t pos = random.below(n);
      const uint8_t card = pool_[pos];
      pool_[pos] = pool_[--n];
      pool_[n] = card;
      key += HandEvaluator::cardKey(card);
      bits += HandEvaluator::cardBits(card);
    }
    counts_.add(bestSeatsOnBoard(evaluator, key, bits, seatKeys_.data(), seatBits_.data(), live),
                1);
  }
  random_ = random;
}

// Every board, when only board cards are unknown.
void Dealer::countEveryKnownBoard() {
  std::array<std::array<uint8_t, 2>, kMaxSeats> holes;
  const int live = static_cast<int>(p_.liveSeats.size());
  // Packs the hands in liveSeats order, so the counts that come back use the same index as those
  // of the random deals.
  for (int i = 0; i < live; ++i) holes[i] = hole_[p_.liveSeats[i]];
  uint8_t known[5];
  int knownCount = 0;
  for (uint8_t card : board_)
    if (card != kNoCard) known[knownCount++] = card;
  const BoardCounts all = countEveryBoard(holes.data(), live, known, knownCount, removed_);
  counts_ = all.counts;
  counted_ = static_cast<long>(all.boards);
}

// Every completion of the unknown cards: within one seat's hand, and within
// the board, the cards are chosen in increasing pool order (a combination).
void Dealer::enumerate(size_t target, uint32_t start) {
  if (target == full_.size()) {
    tally();
    ++counted_;
    return;
  }
  // Without groups the same hand would be counted in each order of its cards. Within a group the
  // search goes on after the last position; a new group starts at 0 and skips the cards in use.
  // Positions stay valid because the pool is not reordered here.
  const bool newGroup = target == 0 || fullGroup_[target] != fullGroup_[target - 1];
  for (uint32_t pos = newGroup ? 0 : start; pos < poolSize_; ++pos) {
    const uint8_t card = pool_[pos];
    if (!(inPool_ & bit(card))) continue;
    inPool_ &= ~bit(card);
    *full_[target] = card;
    enumerate(target + 1, pos + 1);
    inPool_ |= bit(card);
  }
}

bool Dealer::run(std::string& message) {
  // Count the completions; enumerate them when they fit in the deal count.
  if (!hasConstrained()) {
    // Multiplies the combinations of each group, as doubles because the product can exceed integer
    // range. Two given hands and a flop leave 45 cards and two unknown: 45 * 44 / 2 = 990 boards,
    // which times 2 seats is 1980, so a deal count of 1980 or more is answered exactly.
    double completions = 1;
    double remaining = poolSize_;
    for (size_t i = 0; i < full_.size();) {
      size_t j = i;
      while (j < full_.size() && fullGroup_[j] == fullGroup_[i]) ++j;
      double choose = 1;
      for (size_t k = 0; k < j - i; ++k) choose = choose * (remaining - k) / (k + 1);
      completions *= choose;
      remaining -= static_cast<double>(j - i);
      i = j;
    }
    // With too few cards left a factor becomes zero, and completions >= 1 then sends the case to
    // the deals below, which report it.
    if (completions * static_cast<double>(p_.liveSeats.size()) <= deals_ && completions >= 1) {
      keySeats();
      if (dealtSeats_.empty()) {
        countEveryKnownBoard();
      } else {
        inPool_ = poolMask_;
        enumerate(0, 0);
      }
      exact_ = true;
      return true;
    }
  }

  const bool constrained = hasConstrained();
  keySeats();
  if (!constrained && dealtSeats_.empty() && full_.size() <= poolSize_) {
    dealBoards();
    counted_ = deals_;
    return true;
  }
  // Dealing uses up these tables, so every deal starts from the state left by the checks.
  const auto savedCounts = p_.rankCounts;
  const auto savedSpare = p_.spareSuits;
  for (int deal = 0; deal < deals_; ++deal) {
    n_ = poolSize_;
    inPool_ = poolMask_;
    if (constrained) {
      p_.rankCounts = savedCounts;
      p_.spareSuits = savedSpare;
      // Wild cards with conditions are dealt before the unknown ones, which could otherwise take
      // the cards they need. One deal that cannot be completed ends the run; it is not tried
      // again.
      if ((!anySuited_.empty() && !dealAnySuited(anySuited_, message)) ||
          !dealRankedWildCards(message) || !dealAnyPaired(anyPairs_, false, message) ||
          !dealAnyPaired(deadPairs_, true, message) || !dealSuitedWildCards(message) ||
          (!deadSuited_.empty() && !dealAnySuited(deadSuited_, message)))
        return false;
    }
    for (size_t i = 0; i < full_.size(); ++i) {
      if (n_ == 0) {
        message = i < fullGroup_.size() && fullGroup_[i] < kMaxSeats
                      ? "Error: dealFullWildCards(1)"
                      : "Error: dealFullWildCards(2)";
        return false;
      }
      *full_[i] = takeAt(random_.below(n_));
    }
    tally();
  }
  counted_ = deals_;
  p_.rankCounts = savedCounts;
  p_.spareSuits = savedSpare;
  return true;
}

// Reads the seats, board and dead cards (codes 1-3). Returns the code, 0 when
// the input can be dealt.
int readPosition(const EquityInput& input, Position& p, EquityResults& results,
                 std::string& message) {
  results.approximate = false;
  // Keeps every seat index within the fixed arrays, whatever the input says.
  p.seatCount = std::clamp(input.seatCount, 0, kMaxSeats);
  for (int seat = 0; seat < p.seatCount; ++seat) {
    p.live[seat] = false;
    Card first = readCard(input.holeCards[seat][0]);
    // Folded, empty and inactive seats are passed over before unreadable cards are reported, so
    // bad text in such a seat does no harm.
    if (first.rank == kRankFolded || first.rank == kRankEmptySeat) continue;
    const int status = input.seatStatus[seat];
    if (!(status == 1 || (status == 4 && input.sessionType != 1))) continue;
    Card second = readCard(input.holeCards[seat][1]);
    if (first.rank == kRankNone || second.rank == kRankNone) {
      message = "Error: Unknown card: seat " + seatNumber(seat);
      return kEquityUnknownCard;
    }
    // "c", or "?" without a suit: the whole hand is unknown. ("?H" keeps
    // its suit and "?=" stays a suited hand.)
    if (first.rank == kRankHandUnknown ||
        (first.rank == kRankUnknown && (first.suit == kSuitUnknown || first.suit == kSuitNone))) {
      first = second = Card{kRankUnknown, kSuitUnknown};
      results.approximate = true;
    } else if (first == second && isSpecificHoleCard(first)) {
      message = "Error: Duplicate card: seat " + seatNumber(seat);
      return kEquitySameCardTwice;
    }
    p.hole[seat] = {first, second};
    p.live[seat] = true;
    p.liveSeats.push_back(seat);
  }
  if (p.liveSeats.empty()) {
    message = "Error: no players";
    return kEquityNoPlayers;
  }
  for (int i = 0; i < 5; ++i) {
    Card c = readCard(input.board[i]);
    // Unlike a hole card, an unreadable or incomplete board card is no error and counts as still
    // to come.
    if (c.rank == kRankNone || c.rank == kRankHandUnknown || c.suit == kSuitNone)
      c = Card{kRankUnknown, kSuitUnknown};
    p.board[i] = c;
  }
  // Dead cards are stored as read; Dealer::prepare refuses those that match no card.
  for (const std::string& text : input.deadCards) p.dead.push_back(readCard(text));
  return 0;
}

// Hashes every seat, even beyond seatCount, and the deal count too, so a change in any of them
// starts another random sequence. Changing the order or the set of fields changes all sampled
// results.
uint64_t seedOf(const EquityInput& input) {
  InputHash hash;
  hash.add(input.seatCount);
  for (int seat = 0; seat < kMaxSeats; ++seat) {
    hash.add(input.holeCards[seat][0]);
    hash.add(input.holeCards[seat][1]);
    hash.add(input.seatStatus[seat]);
  }
  hash.add(input.sessionType);
  for (const std::string& card : input.board) hash.add(card);
  for (const std::string& card : input.deadCards) hash.add(card);
  hash.add(input.dealCount);
  return hash.value();
}

// Returns true when the position is refused, the opposite of Dealer::prepare and Dealer::run. A
// refusal before the deals leaves the win and tie figures of the caller as they were.
bool calculate(const EquityInput& input, EquityResults& results, EquityMessage& message,
               bool checked) {
  Position p;
  std::string text;
  if (const int code = readPosition(input, p, results, text)) {
    message.code = code;
    message.text = text;
    return true;
  }
  // A lone seat wins without any deal, and the duplicate and count checks are not reached. Unknown
  // cards make no difference, so approximate is cleared again.
  if (p.liveSeats.size() == 1) {
    results.win.fill(0);
    results.tie.fill(0);
    results.win[p.liveSeats[0]] = 100;
    results.approximate = false;
    results.exact = true;
    results.deals = 0;
    return false;
  }
  // Cards given twice are refused by both entries; the rank and suit counts
  // are reported by the checked entry only, but both prepare their tables.
  int code = 0;
  // When there is no duplicate, checkRankCounts runs for both entries. An unchecked entry then
  // drops its error, which keeps code at 0 and lets checkSuitCounts fill the spare suits.
  if (checkDuplicateCards(p, text))
    code = kEquityDuplicateCard;
  else if (checkRankCounts(p, text))
    code = checked ? kEquityTooManyOfRank : 0;
  if (code == 0 && checkSuitCounts(p, text)) code = checked ? kEquityTooManyOfSuit : 0;
  if (code) {
    message.code = code;
    message.text = text;
    return true;
  }

  results.win.fill(0);
  results.tie.fill(0);
  results.exact = false;
  results.deals = 0;
  // At least one deal is played, so the division below has a non-zero count.
  const int dealCount = std::max(input.dealCount, 1);
  Dealer dealer(p, dealCount, seedOf(input));
  if (!dealer.prepare(text) || !dealer.run(text)) {
    message.text = text;
    return true;
  }
  const long counted = dealer.dealsCounted();
  for (size_t i = 0; i < p.liveSeats.size(); ++i) {
    const int seat = p.liveSeats[i];
    const ShowdownCounts& counts = dealer.counts();
    // Counts go by position in liveSeats and results by seat number; seats that are not live keep
    // the 0 filled in above. 495 wins in 990 boards give 50.
    results.win[seat] = static_cast<float>(counts.wins(static_cast<int>(i)) * 100.0 / counted);
    results.tie[seat] = static_cast<float>(counts.ties(static_cast<int>(i)) * 100.0 / counted);
  }
  results.exact = dealer.exact();
  results.deals = counted;
  return false;
}

}  // namespace

bool calculateEquity(const EquityInput& input, EquityResults& results, EquityMessage& message) {
  // Too many cards of a rank or suit are not reported under their own codes here; the position
  // goes on to the dealer, which fails only if a wild card finds no match.
  return calculate(input, results, message, false);
}

bool calculateEquityChecked(const EquityInput& input, EquityResults& results,
                            EquityMessage& message) {
  return calculate(input, results, message, true);
}

}  // namespace tarnwick::odds
