/*
 * Writes invented no-limit hold'em histories in the text formats of PokerStars and Full Tilt, one
 * file per session. generateHistory shares the hands out over the sessions, seats a Table for each
 * and calls playHand hand by hand, which appends the text and settles the stacks for the next
 * hand. One Rng is passed through all of it, so a seed repeats its files, and an added, dropped or
 * moved draw changes what comes after it. Callers run settleHistoryOptions first if the session
 * count is to follow from the hands; generateHistory itself turns a count below 1 into one
 * session.
 */
#include "HistoryGenerator.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace tarnwick::bench {
namespace {

// splitmix64: small, fast and the same on every compiler (the standard
// distributions are not).
class Rng {
 public:
  explicit Rng(uint64_t seed) : s_(seed) {}
  uint64_t next() {
    uint64_t z = (s_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // An n of 1 or less returns 0 without drawing, so the sequence does not advance then. Otherwise
  // the result lies in 0..n-1.
  int below(int n) { return n <= 1 ? 0 : static_cast<int>(next() % static_cast<uint64_t>(n)); }
  // Both ends are included: range(2, 3) is 2 + below(2), so 2 or 3.
  int range(int lo, int hi) { return lo + below(hi - lo + 1); }
  // The top 53 bits, scaled by 2^-53, give a number from 0 up to but not including 1. A share of 0
  // is therefore never met and a share of 1 always is, which oneTableOptions relies on.
  bool chance(double p) { return (next() >> 11) * (1.0 / 9007199254740992.0) < p; }

 private:
  uint64_t s_;
};

// A rank is an index from 0 (two) to 12 (ace) into this string and both name tables below, so the
// three must keep the same order.
const char* const kRanks = "23456789TJQKA";
const char* const kSuits = "cdhs";
const char* const kRankNames[] = {"Twos", "Threes", "Fours", "Fives", "Sixes", "Sevens", "Eights",
                                  "Nines", "Tens", "Jacks", "Queens", "Kings", "Aces"};
const char* const kHighNames[] = {"Two", "Three", "Four", "Five", "Six", "Seven", "Eight",
                                  "Nine", "Ten", "Jack", "Queen", "King", "Ace"};

// A card is a number from 0 to 51: rank c / 4, suit c % 4. Card 51 is rank 12 and suit 3, "As".
std::string cardText(int c) { return std::string{kRanks[c / 4], kSuits[c % 4]}; }

// playerName draws an index below 18 for this table and generateHistory one below 16 for the next,
// so those literals must follow the lengths of the arrays.
const char* const kSyllables[] = {"ka", "ren", "mo", "tal", "vi", "dor", "su", "bel", "ny",
                                  "ro", "fin", "ga", "lo", "mer", "pa", "zu", "tor", "wen"};
const char* const kTableWords[] = {"Aldebaran", "Bellatrix", "Castor", "Deneb", "Electra",
                                   "Fomalhaut", "Gienah", "Hadar", "Izar", "Jabbah", "Kochab",
                                   "Lesath", "Mirach", "Nashira", "Okul", "Procyon"};
const char* const kRoman[] = {"I", "II", "III", "IV", "V", "VI", "VII", "VIII"};

// Joins two or three syllables, capitalises the first letter and, in two of four cases, adds a
// number or an underscore with a letter, as in "Tormo_K". Names can repeat; the caller checks for
// that.
std::string playerName(Rng& rng) {
  std::string name;
  int parts = rng.range(2, 3);
  for (int i = 0; i < parts; ++i) name += kSyllables[rng.below(18)];
  name[0] = static_cast<char>(name[0] - 'a' + 'A');
  switch (rng.below(4)) {
    case 0: name += std::to_string(rng.range(1, 999)); break;
    case 1: name += "_" + std::string(1, static_cast<char>('A' + rng.below(26))); break;
    default: break;
  }
  return name;
}

// Civil date from days since 1970-01-01.
void civil(int64_t days, int& y, int& m, int& d) {
  // Counts from 1 March of year 0, so that a leap day falls at the end of its year, and splits the
  // days into 400-year eras of 146,097 days. Day 0 becomes 719468: era 4, day 135080 of the era,
  // year 369 of it, day 306 of that year.
  days += 719468;
  int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  int64_t doe = days - era * 146097;
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Months are numbered from March here, so January and February are 10 and 11 and belong to the
  // next civil year. Day 306 gives mp 10 and d 1, hence month 1 and year 369 + 1600 + 1: 1 January
  // 1970.
  int64_t mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yoe + era * 400 + (m <= 2 ? 1 : 0));
}

struct Stamp {
  int y, mo, d, h, mi, s;
};
// Splits seconds since 1970 into date and time without any time-zone shift; the titles simply
// label the result ET. Needs a value of 0 or more, as the remainder would otherwise be negative.
Stamp stampOf(int64_t seconds) {
  Stamp st{};
  civil(seconds / 86400, st.y, st.mo, st.d);
  int64_t rest = seconds % 86400;
  st.h = static_cast<int>(rest / 3600);
  st.mi = static_cast<int>(rest / 60 % 60);
  st.s = static_cast<int>(rest % 60);
  return st;
}
// `f` must hold six integer conversions in the order that `dateFirst` picks: date then time for
// PokerStars titles, time then date for Full Tilt ones.
std::string fmt(const char* f, const Stamp& st, bool dateFirst) {
  char buf[64];
  if (dateFirst)
    std::snprintf(buf, sizeof buf, f, st.y, st.mo, st.d, st.h, st.mi, st.s);
  else
    std::snprintf(buf, sizeof buf, f, st.h, st.mi, st.s, st.y, st.mo, st.d);
  return buf;
}

struct Player {
  std::string name;
  int seat = 0;  // 1-based
  int64_t stack = 0;
};

// One session's table and how its amounts are written.
struct Table {
  HistorySite site = HistorySite::PokerStars;
  bool tournament = false;
  int maxSeats = 6;
  std::string name;
  std::string tourneyId;
  int64_t sb = 1, bb = 2;  // cents for cash, chips for tournaments
  int level = 0;
  // Button, blinds and hero are indexes into this vector, not seat numbers; a table with empty
  // seats has fewer players than maxSeats.
  std::vector<Player> players;  // in seat order
  int hero = 0;                 // index into players

  // Tournament chips are written as a bare number. Cash drops the cents when they are zero: 200
  // becomes "$2", 205 becomes "$2.05". Expects amounts of 0 or more.
  std::string money(int64_t v) const {
    if (tournament) return std::to_string(v);
    char buf[32];
    if (v % 100 == 0)
      std::snprintf(buf, sizeof buf, "$%lld", static_cast<long long>(v / 100));
    else
      std::snprintf(buf, sizeof buf, "$%lld.%02lld", static_cast<long long>(v / 100),
                    static_cast<long long>(v % 100));
    return buf;
  }
};

// The best five-card hand of hole and board cards: its category (0 high
// card .. 8 straight flush) and the ranks (0 two .. 12 ace) that break ties,
// compared in order.
struct Made {
  // Hands of one category fill the same leading places of `ranks` and leave the rest 0, so
  // comparing the arrays in order is enough. Suits are not kept: two hands that differ in suits
  // alone are equal, which is a tie.
  int category = 0;
  std::array<int, 5> ranks{};
  bool operator<(const Made& o) const {
    return category != o.category ? category < o.category : ranks < o.ranks;
  }
  bool operator==(const Made& o) const = default;
};

// The top rank of the highest straight in a set of ranks (bit r = rank r;
// the ace also plays low, so 3 is a five-high straight), or -1.
int straightTop(unsigned mask) {
  for (int top = 12; top >= 3; --top) {
    bool all = true;
    // For top 3 the ranks tried are 3, 2, 1, 0 and -1, and -1 stands for the ace's bit 12. The
    // search starts at the ace, so the first straight found is the highest.
    for (int r = top; r > top - 5 && all; --r) all = (mask >> (r < 0 ? 12 : r)) & 1u;
    if (all) return top;
  }
  return -1;
}

// Counts the seven cards by rank and by suit, then tests the categories from the strongest down
// and returns at the first that fits.
Made bestHand(const std::array<int, 2>& hole, const std::vector<int>& board) {
  std::array<int, 13> counts{};
  std::array<unsigned, 4> suitMask{};
  std::array<int, 4> suitCount{};
  auto add = [&](int c) {
    ++counts[c / 4];
    suitMask[c % 4] |= 1u << (c / 4);
    ++suitCount[c % 4];
  };
  for (int c : hole) add(c);
  for (int c : board) add(c);
  unsigned rankMask = 0;
  for (int r = 0; r < 13; ++r)
    if (counts[r]) rankMask |= 1u << r;
  // Ranks from the highest, each as often as `times` allows, skipping `used`.
  auto highest = [](unsigned mask, int n, std::initializer_list<int> used) {
    // Places that find no rank stay 0.
    std::array<int, 5> out{};
    int k = 0;
    for (int r = 12; r >= 0 && k < n; --r)
      if ((mask >> r & 1u) && std::find(used.begin(), used.end(), r) == used.end()) out[k++] = r;
    return out;
  };
  Made m;
  for (int s = 0; s < 4; ++s) {
    // Of seven cards, only one suit can hold five, so at most one pass gets beyond this line.
    if (suitCount[s] < 5) continue;
    const int top = straightTop(suitMask[s]);
    if (top >= 0) return {8, {top}};
    // A plain flush waits in `m` until four of a kind and the full house, which beat it, have been
    // tested.
    m = {5, highest(suitMask[s], 5, {})};
  }
  int quads = -1, trips = -1, pair = -1, pair2 = -1;
  // Goes down from the ace, so the first rank found of each kind is the highest. A second set of
  // three counts as the pair: KKK777 gives trips 11 and pair 5, a full house.
  for (int r = 12; r >= 0; --r) {
    if (counts[r] == 4 && quads < 0) quads = r;
    else if (counts[r] == 3 && trips < 0) trips = r;
    else if (counts[r] >= 2) {
      if (pair < 0) pair = r;
      else if (pair2 < 0) pair2 = r;
    }
  }
  if (quads >= 0) return {7, {quads, highest(rankMask, 1, {quads})[0]}};
  if (trips >= 0 && pair >= 0) return {6, {trips, pair}};
  if (m.category == 5) return m;
  if (const int top = straightTop(rankMask); top >= 0) return {4, {top}};
  if (trips >= 0) {
    const auto k = highest(rankMask, 2, {trips});
    return {3, {trips, k[0], k[1]}};
  }
  // The kicker may come from a third pair: with AAKKQQJ the pairs are 12 and 11 and the kicker is
  // the queen, 10.
  if (pair >= 0 && pair2 >= 0) return {2, {pair, pair2, highest(rankMask, 1, {pair, pair2})[0]}};
  if (pair >= 0) {
    const auto k = highest(rankMask, 3, {pair});
    return {1, {pair, k[0], k[1], k[2]}};
  }
  return {0, highest(rankMask, 5, {})};
}

// The made hand as the clients name it at the showdown.
std::string describe(const Made& m, bool ps) {
  // Kickers are left out of the words, so two hands that compare as different can read the same.
  const auto& r = m.ranks;
  auto plural = [](int rank) { return std::string(kRankNames[rank]); };
  auto name = [](int rank) { return std::string(kHighNames[rank]); };
  // PokerStars names both ends and Full Tilt the top: rank 8 is "Six to Ten" or "Ten high". The
  // bottom is top - 4, except that the five-high straight, top 3, starts at the ace.
  auto straight = [&](int top) {
    return ps ? (top == 3 ? std::string("Ace") : name(top - 4)) + " to " + name(top)
              : name(top) + " high";
  };
  switch (m.category) {
    case 8: return "a straight flush, " + straight(r[0]);
    case 7: return "four of a kind, " + plural(r[0]);
    case 6: return "a full house, " + plural(r[0]) + " full of " + plural(r[1]);
    case 5: return "a flush, " + name(r[0]) + " high";
    case 4: return "a straight, " + straight(r[0]);
    case 3: return "three of a kind, " + plural(r[0]);
    case 2: return "two pair, " + plural(r[0]) + " and " + plural(r[1]);
    case 1: return "a pair of " + plural(r[0]);
    default: return "high card " + name(r[0]);
  }
}

// How a player's hand ended, which picks the wording of the summary line. Everybody starts as
// Folded, and those still active at the end are changed.
enum class Fate { Folded, Won, ShowedLost, ShowedWon };

// Plays and writes one hand; updates the stacks.
void playHand(Table& t, Rng& rng, int button, const std::string& title, std::string& out) {
  // Runs blinds, deal, betting, showdown and summary in the order a client prints them. `button`
  // is an index into the players. The stacks keep their values from the start of the hand until
  // the last lines, so the betting limits are worked out against those.
  const bool ps = t.site == HistorySite::PokerStars;
  const int n = static_cast<int>(t.players.size());
  auto line = [&out](const std::string& s) {
    out += s;
    out += '\n';
  };
  auto act = [&](int p, const std::string& what) {
    line(t.players[p].name + (ps ? ": " : " ") + what);
  };

  // Seats in table order starting after the button.
  const bool headsUp = n == 2;
  // With two players the button itself posts the small blind. Otherwise the blinds are the next
  // two players: of six with the button at 5, indexes 0 and 1.
  const int sbIdx = headsUp ? button : (button + 1) % n;
  const int bbIdx = (sbIdx + 1) % n;

  line(title);
  if (ps) {
    line("Table '" + t.name + "' " + std::to_string(t.maxSeats) + "-max Seat #" +
         std::to_string(t.players[button].seat) + " is the button");
  }
  for (const Player& p : t.players) {
    line("Seat " + std::to_string(p.seat) + ": " + p.name + " (" + t.money(p.stack) +
         (ps ? " in chips)" : ")"));
  }

  // `inv` is what a player has put in over the whole hand, `street` the part of it on the current
  // street; the two must be raised together. foldStreet stays -1 for a player who never folds.
  std::vector<int64_t> inv(n, 0), street(n, 0);
  std::vector<bool> active(n, true);
  std::vector<Fate> fate(n, Fate::Folded);
  std::vector<int> foldStreet(n, -1);

  street[sbIdx] = inv[sbIdx] = t.sb;
  street[bbIdx] = inv[bbIdx] = t.bb;
  if (ps) {
    act(sbIdx, "posts small blind " + t.money(t.sb));
    act(bbIdx, "posts big blind " + t.money(t.bb));
  } else {
    act(sbIdx, "posts the small blind of " + t.money(t.sb));
    act(bbIdx, "posts the big blind of " + t.money(t.bb));
    line("The button is in seat #" + std::to_string(t.players[button].seat));
  }
  line("*** HOLE CARDS ***");

  // Deals until no two players would hold equal hands at a showdown, so a
  // pot always has one winner.
  std::vector<std::array<int, 2>> hole(n);
  std::vector<int> board;
  std::vector<Made> made(n);
  // Both hole cards and the full board are fixed before any betting. The tie test therefore covers
  // all seats, as it is not yet known who will fold.
  for (bool tied = true; tied;) {
    std::array<int, 52> deck;
    for (int i = 0; i < 52; ++i) deck[i] = i;
    // Shuffles from the top down, each card swapped with one at or below it. Ten players and the
    // board take 25 cards, well within the deck.
    for (int i = 51; i > 0; --i) std::swap(deck[i], deck[rng.below(i + 1)]);
    int dealt = 0;
    for (int i = 0; i < n; ++i) hole[i] = {deck[dealt], deck[dealt + 1]}, dealt += 2;
    board.assign(deck.begin() + dealt, deck.begin() + dealt + 5);
    tied = false;
    for (int i = 0; i < n; ++i) {
      made[i] = bestHand(hole[i], board);
      for (int j = 0; j < i; ++j) tied = tied || made[i] == made[j];
    }
  }
  line("Dealt to " + t.players[t.hero].name + " [" + cardText(hole[t.hero][0]) + " " +
       cardText(hole[t.hero][1]) + "]");

  // Bets and raises are rounded down to this step: five chips in tournaments, one cent in cash
  // games.
  const int64_t unit = t.tournament ? 5 : 1;
  auto activeCount = [&] { return static_cast<int>(std::count(active.begin(), active.end(), true)); };
  int streetNo = 0;
  const char* streetNames[] = {"Flop", "Turn", "River"};

  for (; streetNo < 4 && activeCount() > 1; ++streetNo) {
    if (streetNo > 0) {
      std::fill(street.begin(), street.end(), 0);
      std::string cards = "[" + cardText(board[0]) + " " + cardText(board[1]) + " " +
                          cardText(board[2]);
      if (streetNo == 1) line("*** FLOP *** " + cards + "]");
      if (streetNo == 2) line("*** TURN *** " + cards + "] [" + cardText(board[3]) + "]");
      if (streetNo == 3)
        line("*** RIVER *** " + cards + " " + cardText(board[3]) + "] [" + cardText(board[4]) +
             "]");
    }
    // Largest street level every active player can still pay without going all in.
    int64_t invBefore = 0;
    int64_t minStack = INT64_MAX;
    for (int i = 0; i < n; ++i) {
      if (!active[i]) continue;
      invBefore = std::max(invBefore, inv[i] - street[i]);
      minStack = std::min(minStack, t.players[i].stack);
    }
    // The street amount that leaves the shortest active stack one unit. With a stack of 200 of
    // which 30 went in on earlier streets, cash bets go up to 200 - 30 - 1 = 169. Nobody is ever
    // all in, so no side pots arise.
    const int64_t cap = minStack - invBefore - unit;
    // Before the flop the big blind is already the amount to match, and it is also the smallest
    // raise step.
    int64_t level = streetNo == 0 ? t.bb : 0;
    int64_t lastRaise = t.bb;
    int raises = 0;
    std::vector<bool> toAct(n, false);
    // Posting a blind does not count as acting, so the blinds still get their turn.
    for (int i = 0; i < n; ++i) toAct[i] = active[i];
    // Before the flop the player after the big blind begins, or the button when there are two;
    // later streets begin after the button. A folded player here is passed over by the search
    // below.
    int p = streetNo == 0 ? (headsUp ? button : (bbIdx + 1) % n) : (button + 1) % n;
    if (streetNo > 0 && headsUp) p = bbIdx;
    while (true) {
      int guard = 0;
      while (!toAct[p] && guard++ < n) p = (p + 1) % n;
      // The search gives up after n steps, so an unset flag here means that nobody has to act any
      // more. The street also ends once a single player is left.
      if (!toAct[p] || activeCount() < 2) break;
      toAct[p] = false;
      const int64_t owe = level - street[p];
      int64_t pot = 0;
      for (int64_t v : inv) pot += v;
      if (owe > 0) {
        // A raise the size of the pot after calling, but no smaller than the last raise. With
        // blinds of 1 and 2 the first player owes 2 into a pot of 3 and raises to 2 + 5 = 7.
        int64_t raiseTo = level + std::max(lastRaise, (pot + owe) / unit * unit);
        raiseTo = raiseTo / unit * unit;
        bool canRaise = raises < 3 && raiseTo <= cap;
        int roll = rng.below(100);
        // Before the flop rolls 0 to 54 fold, 55 to 64 raise and the rest call; later 0 to 44 fold
        // and 45 to 64 raise. A raise that is over the cap, or that would follow three bets and
        // raises on the street, turns into a call.
        if (roll < (streetNo == 0 ? 55 : 45)) {
          active[p] = false;
          foldStreet[p] = streetNo;
          act(p, "folds");
        } else if (roll < 65 + (streetNo == 0 ? 0 : 0) && canRaise) {
          const int64_t by = raiseTo - level;
          if (ps)
            act(p, "raises " + t.money(by) + " to " + t.money(raiseTo));
          else
            act(p, "raises to " + t.money(raiseTo));
          inv[p] += raiseTo - street[p];
          street[p] = raiseTo;
          lastRaise = by;
          level = raiseTo;
          ++raises;
          // A raise reopens the betting for the other active players, including those who had
          // already called.
          for (int i = 0; i < n; ++i) toAct[i] = active[i] && i != p;
        } else {
          act(p, "calls " + t.money(owe));
          inv[p] += owe;
          street[p] = level;
        }
      } else {
        // Between 40% and 90% of the pot, rounded down to the unit, and at least a big blind. A
        // tournament pot of 90 at 55% gives 49, cut to 45.
        int64_t bet = std::max(t.bb, (pot * rng.range(40, 90) / 100) / unit * unit);
        bool canBet = bet <= cap && level == 0;
        // Nothing owed at a level above 0 is the big blind's option before the flop, when the
        // others only called. With a big blind of 2 the raise goes to 2 + 2 * 2 = 6.
        bool canRaise = level > 0 && level + std::max(lastRaise, t.bb) * 2 <= cap;
        if (canBet && rng.chance(0.3)) {
          act(p, "bets " + t.money(bet));
          inv[p] += bet;
          street[p] = bet;
          level = bet;
          lastRaise = bet;
          ++raises;
          for (int i = 0; i < n; ++i) toAct[i] = active[i] && i != p;
        } else if (canRaise && rng.chance(0.15)) {
          const int64_t raiseTo = level + std::max(lastRaise, t.bb) * 2;
          if (ps)
            act(p, "raises " + t.money(raiseTo - level) + " to " + t.money(raiseTo));
          else
            act(p, "raises to " + t.money(raiseTo));
          inv[p] += raiseTo - street[p];
          street[p] = raiseTo;
          lastRaise = raiseTo - level;
          level = raiseTo;
          ++raises;
          for (int i = 0; i < n; ++i) toAct[i] = active[i] && i != p;
        } else {
          act(p, "checks");
        }
      }
      p = (p + 1) % n;
    }
    // Leaves before the loop's increment, so streetNo stays at the street where the hand ended;
    // rake and shown board depend on that. After a showdown it is 4.
    if (activeCount() < 2) break;
  }

  // An uncalled bet goes back to its maker.
  const bool showdown = activeCount() > 1;
  if (!showdown) {
    int last = static_cast<int>(std::find(active.begin(), active.end(), true) - active.begin());
    // What the others matched on the last street: a raise to 70 over a big blind of 20 gets 50
    // back. The refund must leave `inv` before the pot is summed, or rake and winnings would
    // include it.
    int64_t second = 0;
    for (int i = 0; i < n; ++i)
      if (i != last) second = std::max(second, street[i]);
    if (street[last] > second) {
      const int64_t back = street[last] - second;
      inv[last] -= back;
      if (ps)
        line("Uncalled bet (" + t.money(back) + ") returned to " + t.players[last].name);
      else
        line("Uncalled bet of " + t.money(back) + " returned to " + t.players[last].name);
    }
  }

  int64_t pot = 0;
  for (int64_t v : inv) pot += v;
  // No flop, no rake.
  int64_t rake = 0;
  // Five percent, rounded down and capped at three big blinds: with a big blind of 2, a pot of 150
  // would give 7 and pays 6. Tournament pots pay none.
  if (!t.tournament && streetNo >= 1) rake = std::min(pot * 5 / 100, t.bb * 3);
  const int64_t won = pot - rake;
  // A hand that ended without a showdown shows the cards dealt so far: streets 0, 1, 2 and 3 give
  // 0, 3, 4 and 5.
  const int shownBoard = showdown ? 5 : std::min(streetNo, 3) == 0 ? 0 : std::min(streetNo, 3) + 2;

  int winner = -1;
  if (showdown) {
    line("*** SHOW DOWN ***");
    // The deal ruled out equal hands, so a strict comparison finds the single winner.
    for (int i = 0; i < n; ++i)
      if (active[i] && (winner < 0 || made[winner] < made[i])) winner = i;
    for (int i = 0; i < n; ++i) {
      if (!active[i]) continue;
      fate[i] = i == winner ? Fate::ShowedWon : Fate::ShowedLost;
      const std::string cards = "[" + cardText(hole[i][0]) + " " + cardText(hole[i][1]) + "]";
      if (ps)
        act(i, "shows " + cards + " (" + describe(made[i], ps) + ")");
      else
        act(i, "shows " + cards + " " + describe(made[i], ps));
    }
    if (ps)
      line(t.players[winner].name + " collected " + t.money(won) + " from pot");
    else
      line(t.players[winner].name + " wins the pot (" + t.money(won) + ") with " +
           describe(made[winner], ps));
  } else {
    winner = static_cast<int>(std::find(active.begin(), active.end(), true) - active.begin());
    fate[winner] = Fate::Won;
    if (ps) {
      line(t.players[winner].name + " collected " + t.money(won) + " from pot");
      if (rng.chance(0.5)) act(winner, "doesn't show hand");
    } else {
      act(winner, "mucks");
      line(t.players[winner].name + " wins the pot (" + t.money(won) + ")");
    }
  }

  line("*** SUMMARY ***");
  line("Total pot " + t.money(pot) + " | Rake " + t.money(rake));
  if (shownBoard > 0) {
    std::string b = ps ? "Board [" : "Board: [";
    for (int i = 0; i < shownBoard; ++i) b += (i ? " " : "") + cardText(board[i]);
    line(b + "]");
  }
  for (int i = 0; i < n; ++i) {
    const Player& pl = t.players[i];
    std::string s = "Seat " + std::to_string(pl.seat) + ": " + pl.name;
    // With two players one seat gets both the button and the small blind mark.
    if (i == button) s += " (button)";
    if (i == sbIdx) s += " (small blind)";
    if (i == bbIdx) s += " (big blind)";
    const std::string cards = "[" + cardText(hole[i][0]) + " " + cardText(hole[i][1]) + "]";
    switch (fate[i]) {
      case Fate::Folded:
        if (foldStreet[i] == 0) {
          // Separates a player who folded after putting chips in, be it a blind or a call, from
          // one who put in nothing; each site words the two cases differently.
          const bool paid = inv[i] > 0;
          if (ps)
            s += paid ? " folded before Flop" : " folded before Flop (didn't bet)";
          else
            s += paid ? " folded before the Flop" : " didn't bet (folded)";
        } else {
          // foldStreet is 1 for the flop, while the names start at index 0.
          s += std::string(" folded on the ") + streetNames[foldStreet[i] - 1];
        }
        break;
      case Fate::Won:
        s += " collected (" + t.money(won) + ")" + (ps ? "" : ", mucked");
        break;
      case Fate::ShowedLost:
        s += " showed " + cards + " and lost with " + describe(made[i], ps);
        break;
      case Fate::ShowedWon:
        s += " showed " + cards + " and won (" + t.money(won) + ") with " +
             describe(made[i], ps);
        break;
    }
    line(s);
  }
  line("");
  line("");
  line("");

  // Refunds have already left `inv`. In a tournament the chips taken equal the chips won, so the
  // total at the table stays the same, which the topping up in generateHistory counts on.
  for (int i = 0; i < n; ++i) t.players[i].stack -= inv[i];
  t.players[winner].stack += won;
}

// Appends the text as little-endian UTF-16 after its byte order mark, decoding the UTF-8 by hand.
// Expects well-formed UTF-8; a sequence broken off at the end is not read past the end of the
// string.
void appendUtf16(const std::string& utf8, std::string& out) {
  out += "\xFF\xFE";
  for (size_t i = 0; i < utf8.size();) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    uint32_t cp = c;
    int len = 1;
    if (c >= 0xF0) cp = c & 0x07, len = 4;
    else if (c >= 0xE0) cp = c & 0x0F, len = 3;
    else if (c >= 0xC0) cp = c & 0x1F, len = 2;
    for (int k = 1; k < len && i + k < utf8.size(); ++k)
      cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    i += len;
    auto unit = [&out](uint32_t u) {
      out += static_cast<char>(u & 0xFF);
      out += static_cast<char>((u >> 8) & 0xFF);
    };
    if (cp >= 0x10000) {
      // Characters above U+FFFF take two units: U+1F600 leaves 0xF600, which becomes 0xD83D and
      // 0xDE00.
      cp -= 0x10000;
      unit(0xD800 + (cp >> 10));
      unit(0xDC00 + (cp & 0x3FF));
    } else {
      unit(cp);
    }
  }
}

}  // namespace

int64_t sessionStartDay(int index, int sessions) {
  const int64_t firstDay = 14376;             // 2009/05/12
  const int64_t days = 20453 - firstDay + 1;  // up to 2025/12/31
  // Three sessions a day from the first day on, as long as that fits: 6,078 days hold 18,234
  // sessions. Index 3 thus falls on the second day.
  if (sessions <= 3 * days) return firstDay + index / 3;
  // More sessions than that are spread evenly over the whole span. The index is widened first so
  // that the product cannot overflow an int.
  return firstDay + int64_t{index} * days / sessions;
}

GeneratedHistory generateHistory(const std::string& folder, const HistoryOptions& opt) {
  namespace fs = std::filesystem;
  fs::create_directories(folder);
  Rng rng(opt.seed * 0x2545F4914F6CDD1DULL + 7);
  GeneratedHistory result;
  const int sessions = std::max(1, opt.sessions);
  // Raises the total where needed so that each session gets at least one hand.
  int64_t handsLeft = std::max<int64_t>(opt.totalHands, sessions);
  int64_t psHand = 30000000000LL + rng.below(1000000);
  int64_t ftHand = 20000000000LL + rng.below(1000000);
  int64_t tourney = 400000000LL + rng.below(1000000);
  for (int s = 0; s < sessions; ++s) {
    const int left = sessions - s;
    // Takes the average of what is left, varied between half and one and a half times; the limit
    // then keeps one hand for each later session. The last session takes the remainder, so the
    // shares add up exactly. With 1,000 hands in 10 sessions the first gets 50 to 150.
    int hands = static_cast<int>(handsLeft / left);
    if (left > 1) hands = std::max(1, hands * rng.range(50, 150) / 100);
    hands = static_cast<int>(std::min<int64_t>(hands, handsLeft - (left - 1)));
    handsLeft -= hands;

    Table t;
    t.site = rng.chance(opt.fullTiltShare) ? HistorySite::FullTilt : HistorySite::PokerStars;
    t.tournament = rng.chance(opt.tournamentShare);
    const bool ps = t.site == HistorySite::PokerStars;
    // The size 6 stands twice, so it is drawn twice as often as the others. Ten seats occur at
    // PokerStars tables only.
    static const int kPsSizes[] = {2, 6, 6, 9, 10};
    static const int kFtSizes[] = {2, 6, 6, 9, 9};
    t.maxSeats = ps ? kPsSizes[rng.below(5)] : kFtSizes[rng.below(5)];
    // At most three seats stay empty: a six-seat table gets 3 to 6 players.
    const int seated = t.maxSeats == 2 ? 2 : rng.range(std::max(2, t.maxSeats - 3), t.maxSeats);
    std::vector<int> seats(t.maxSeats);
    for (int i = 0; i < t.maxSeats; ++i) seats[i] = i + 1;
    // Shuffling the seat numbers, keeping the first few and sorting them leaves the empty seats at
    // random places while the players stay in seat order, as playHand needs.
    for (int i = t.maxSeats - 1; i > 0; --i) std::swap(seats[i], seats[rng.below(i + 1)]);
    seats.resize(seated);
    std::sort(seats.begin(), seats.end());
    t.hero = rng.below(seated);
    static const int64_t kCashBlinds[][2] = {{1, 2}, {2, 5}, {5, 10}, {10, 25}, {25, 50}, {50, 100}};
    int blindIdx = rng.below(6);
    if (t.tournament) {
      t.sb = 10, t.bb = 20;
    } else {
      t.sb = kCashBlinds[blindIdx][0], t.bb = kCashBlinds[blindIdx][1];
    }
    for (int i = 0; i < seated; ++i) {
      Player p;
      p.seat = seats[i];
      do {
        p.name = i == t.hero ? opt.heroName : playerName(rng);
      } while (std::any_of(t.players.begin(), t.players.end(),
                           [&p](const Player& o) { return o.name == p.name; }));
      p.stack = t.tournament ? 1500 : t.bb * rng.range(40, 150);
      t.players.push_back(p);
    }
    // The session number in the name, and for tournaments the rising tournament number, keep file
    // names apart when sessions share a day.
    t.name = std::string(kTableWords[rng.below(16)]) + " " + std::to_string(s + 1);
    t.tourneyId = std::to_string(tourney += rng.range(1, 5000));
    const int buyin = std::array<int, 4>{5, 10, 20, 50}[rng.below(4)];
    // A tenth of the buy-in, but at least 1: 5 and 10 give 1, 20 gives 2 and 50 gives 5.
    const int fee = buyin / 10 ? buyin / 10 : 1;

    int64_t clock = sessionStartDay(s, sessions) * 86400 + rng.range(8, 22) * 3600 + rng.below(3600);
    Stamp day = stampOf(clock);
    // Taken from the session's start, so the file name keeps that day even when play runs past
    // midnight.
    char dayText[16];
    std::snprintf(dayText, sizeof dayText, "%04d%02d%02d", day.y, day.mo, day.d);
    std::string fileName;
    // substr(1) drops the dollar sign: blinds of 50 and 100 cents read "0.50-1".
    const std::string stakes =
        t.tournament ? "" : t.money(t.sb).substr(1) + "-" + t.money(t.bb).substr(1);
    auto dec = [](int v) { return std::to_string(v) + ".00"; };
    if (ps) {
      fileName = t.tournament ? "HH" + std::string(dayText) + " T" + t.tourneyId +
                                    " No Limit Hold'em " + dec(buyin) + " + " + dec(fee) + ".txt"
                              : "HH" + std::string(dayText) + " " + t.name + " - " + stakes +
                                    " - USD No Limit Hold'em.txt";
    } else {
      std::string size = t.maxSeats == 2 ? " (heads up)" : t.maxSeats == 6 ? " (6 max)" : "";
      fileName = t.tournament ? "FT" + std::string(dayText) + " Sit & Go (" + t.tourneyId +
                                    "), No Limit Hold'em.txt"
                              : "FT" + std::string(dayText) + " " + t.name + size + " - " +
                                    stakes + " - No Limit Hold'em.txt";
      // The file name above already has the size after the table name. Adding it to the name any
      // earlier would put it there twice; from here on it shows in the hand titles.
      if (!t.tournament) t.name += size;
    }
    if (ps && t.tournament) t.name = t.tourneyId + " 1";

    std::string text;
    int button = rng.below(seated);
    size_t lastHandStart = 0;
    for (int h = 0; h < hands; ++h) {
      if (t.tournament) {
        static const int64_t kLevels[][2] = {{10, 20}, {15, 30}, {25, 50}, {50, 100}};
        // The blinds go up every 12 hands and stay at the fourth level from hand 36 on, counted
        // from 0.
        t.level = std::min(3, h / 12);
        t.sb = kLevels[t.level][0], t.bb = kLevels[t.level][1];
        // Nobody busts: a stack below six big blinds is topped up towards
        // twelve from the biggest stacks, each keeping twelve. The chips
        // average 1,500 a seat, above twelve big blinds at every level, so
        // every stack starts the hand with six big blinds or more; a hand
        // never takes a player's last chip (see the betting cap).
        for (Player& p : t.players) {
          while (p.stack < t.bb * 6) {
            auto big = std::max_element(
                t.players.begin(), t.players.end(),
                [](const Player& a, const Player& b) { return a.stack < b.stack; });
            // At blinds of 50/100 a stack of 400 wants 800; a largest stack of 1,700 can spare
            // 500, which brings it to 900 and ends the loop.
            const int64_t give = std::min(t.bb * 12 - p.stack, big->stack - t.bb * 12);
            if (give <= 0) break;
            big->stack -= give, p.stack += give;
          }
        }
      } else {
        for (Player& p : t.players)
          if (p.stack < t.bb * 30) p.stack = t.bb * 100;  // the player reloads between hands
      }
      Stamp st = stampOf(clock);
      std::string title;
      if (ps) {
        const std::string when = fmt("%04d/%02d/%02d %02d:%02d:%02d ET", st, true);
        if (t.tournament)
          title = "PokerStars Game #" + std::to_string(psHand) + ": Tournament #" + t.tourneyId +
                  ", $" + std::to_string(buyin) + "+$" + std::to_string(fee) +
                  " Hold'em No Limit - Level " + kRoman[t.level] + " (" + t.money(t.sb) + "/" +
                  t.money(t.bb) + ") - " + when;
        else
          title = "PokerStars Game #" + std::to_string(psHand) + ":  Hold'em No Limit (" +
                  t.money(t.sb) + "/" + t.money(t.bb) + ") - " + when;
        // Numbers rise with gaps and run on from session to session, so no two PokerStars hands
        // share one.
        psHand += rng.range(1, 40);
      } else {
        const std::string when = fmt("%02d:%02d:%02d ET - %04d/%02d/%02d", st, false);
        if (t.tournament)
          title = "Full Tilt Poker Game #" + std::to_string(ftHand) + ": $" +
                  std::to_string(buyin) + " Sit & Go (" + t.tourneyId + "), Table 1 - " +
                  t.money(t.sb) + "/" + t.money(t.bb) + " - No Limit Hold'em - " + when;
        else
          title = "Full Tilt Poker Game #" + std::to_string(ftHand) + ": Table " + t.name +
                  " - " + t.money(t.sb) + "/" + t.money(t.bb) + " - No Limit Hold'em - " + when;
        ftHand += rng.range(1, 40);
      }
      // After the loop this points at the last hand, the only one that may be cut below.
      lastHandStart = text.size();
      playHand(t, rng, button, title, text);
      button = (button + 1) % seated;
      clock += rng.range(25, 120);
    }

    GeneratedFile file;
    file.site = t.site;
    file.tournament = t.tournament;
    file.hands = hands;
    // A file of one hand is never cut, so a cut file still holds at least one whole hand.
    if (hands > 1 && rng.chance(opt.cutShare)) {
      // Cut a little after the hole cards of the last hand, mid-line.
      size_t holeAt = text.find("*** HOLE CARDS ***", lastHandStart);
      // The marker has 18 characters and a line end, so the search starts on the "Dealt to" line
      // and finds its end. The next one ends the first action, and the cut keeps that line end and
      // three characters of the line after it.
      size_t cutAt = text.find('\n', holeAt + 19);
      if (cutAt != std::string::npos) cutAt = text.find('\n', cutAt + 1);
      if (cutAt != std::string::npos && cutAt + 4 < text.size()) {
        text.resize(cutAt + 4);
        file.cut = true;
        // The hand broken off does not count, here or in result.hands, so the sum can be lower
        // than the hands asked for.
        file.hands = hands - 1;
      }
    }
    file.utf16 = rng.chance(opt.utf16Share);
    file.path = (fs::path(folder) / fileName).string();
    std::string bytes;
    if (file.utf16)
      appendUtf16(text, bytes);
    else
      bytes.swap(text);
    // Binary mode keeps the bytes as built, which the UTF-16 text needs. A failed open also shows
    // in the check after the write.
    std::ofstream f(file.path, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!f) throw std::runtime_error("cannot write " + file.path);
    result.hands += file.hands;
    result.files.push_back(std::move(file));
  }
  return result;
}

// On a match `i` is moved on to the value, so the caller's loop continues behind it. An unknown
// option, or a last argument with no value after it, returns false and leaves `i` alone for the
// caller to judge.
bool readHistoryOption(int argc, char** argv, int& i, HistoryOptions& options) {
  const std::string a = argv[i];
  if (i + 1 >= argc) return false;
  if (a == "--hands")
    options.totalHands = std::atoll(argv[++i]);
  else if (a == "--sessions")
    options.sessions = std::atoi(argv[++i]);
  else if (a == "--seed")
    options.seed = std::strtoull(argv[++i], nullptr, 10);
  else
    return false;
  return true;
}

// Shares of exactly 0 and 1 leave nothing to chance: one PokerStars table of the wanted kind,
// written as UTF-8.
HistoryOptions oneTableOptions(int64_t hands, bool tournament) {
  HistoryOptions options;
  options.totalHands = hands;
  options.sessions = 1;
  options.fullTiltShare = 0;
  options.tournamentShare = tournament ? 1 : 0;
  options.utf16Share = 0;
  return options;
}

// "100,600,1300" gives three numbers and an empty text none. A piece that is not a number becomes
// 0.
std::vector<int> readNumberList(const std::string& text) {
  std::vector<int> out;
  std::stringstream list(text);
  for (std::string n; std::getline(list, n, ',');) out.push_back(std::atoi(n.c_str()));
  return out;
}

// Hands are settled first because the session count is derived from them, at about 100 a session:
// 20,000 hands give 200 sessions, and 50 hands give one.
void settleHistoryOptions(HistoryOptions& options) {
  if (options.totalHands < 1) options.totalHands = 1;
  if (options.sessions < 1)
    options.sessions = static_cast<int>(std::max<int64_t>(1, options.totalHands / 100));
}

}  // namespace tarnwick::bench
