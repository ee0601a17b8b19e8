/*
 * Counts a player's hands into in-memory tables by street, position and table-size class, and
 * reads the statistics counters back from them. HandIndex gives a hand row by number; countPlayer
 * walks the player's ranges, and countRange passes each hand found to countHand. That method first
 * sets the position and class lists, which every bump then reads, so no bump may come before them.
 * Counts add up until clearStatisticsData, which has to run before counting starts for another
 * result, and counterValue turns the tables into column values.
 */
#include "statistics/StatisticsAccumulator.h"

#include <algorithm>
#include <cstring>

namespace tarnwick::statistics {

namespace {

// The table masks are 64 bits wide, so an Acc value must stay below 64.
constexpr std::uint64_t bit(Acc a) { return std::uint64_t{1} << static_cast<int>(a); }

// Per (hand, street) pair kinds of a flag character.
constexpr std::uint8_t kPairBet = 1, kPairRaise = 2, kPairCall = 4;

struct FlagDecode {
  std::uint64_t tables = 0;  // bit per Acc table fed by each occurrence
  std::uint8_t pair = 0;     // kPair* bits
};

// The flag alphabet: the character of flag code k is "0"-"9" for 0-9,
// "A"-"Z" for 10-35. A continuation bet ("6") stands beside its bet's own
// "0" or "1" and counts only as a continuation bet; an all-in raise ("3")
// stands beside its raise level "2", "4" or "5" and counts only as an all-in.
constexpr std::array<FlagDecode, 128> makeFlagDecoder() {
  // Characters not set below keep an empty entry and count nothing.
  std::array<FlagDecode, 128> d{};
  using A = Acc;
  d['0'] = {bit(A::betcount) | bit(A::bet1count), kPairBet};
  d['1'] = {bit(A::betcount) | bit(A::bet1count) | bit(A::aicount), kPairBet};
  d['2'] = {bit(A::raisecount) | bit(A::bet2count), kPairRaise};
  d['3'] = {bit(A::aicount), kPairRaise};
  d['4'] = {bit(A::raisecount) | bit(A::bet3count), kPairRaise};
  d['5'] = {bit(A::raisecount) | bit(A::bet4count), kPairRaise};
  d['6'] = {bit(A::cbetcount), kPairBet};
  d['7'] = {bit(A::callcount), kPairCall};
  d['8'] = {bit(A::callcount) | bit(A::aicount), kPairCall};
  // Faced: continuation bet, open bet, 2-bet, 3-bet, 4+bet.
  const A faced[] = {A::cbetfaced, A::bet1faced, A::bet2faced, A::bet3faced, A::bet4faced};
  const A fold[] = {A::foldccount, A::fold1count, A::fold2count, A::fold3count, A::fold4count};
  const A call[] = {A::callccount, A::call1count, A::call2count, A::call3count, A::call4count};
  const A raise[] = {A::raiseccount, A::raise1count, A::raise2count, A::raise3count,
                     A::raise4count};
  // Faced letters run D to H one per level, while fold, call and raise interleave in threes from
  // I. Level 2 gives F for faced, O for fold, P for call and Q for raise.
  for (int level = 0; level < 5; ++level) {
    d[static_cast<std::size_t>('D' + level)] = {bit(faced[level]), 0};
    d[static_cast<std::size_t>('I' + 3 * level)] = {bit(fold[level]), 0};
    d[static_cast<std::size_t>('J' + 3 * level)] = {bit(call[level]), 0};
    d[static_cast<std::size_t>('K' + 3 * level)] = {bit(raise[level]), 0};
  }
  return d;
}

constexpr std::array<FlagDecode, 128> kFlagDecoder = makeFlagDecoder();
// W is the last letter the loop fills (K + 3 * 4), so this pins both the start and the stride.
static_assert(kFlagDecoder['W'].tables == bit(Acc::raise4count));
static_assert(kFlagDecoder['X'].tables == 0 && kFlagDecoder['9'].tables == 0);

using S = CounterSource;
// The Acc of an entry is read only when its source is Table; for the other sources counterValue
// picks the tables itself.
constexpr std::array<CounterStem, kStatisticsStreetStems.size()> kStreetStems = {{
    {"VC", S::Table, Acc::vpcount},        {"B", S::Table, Acc::handsbet},
    {"R", S::Table, Acc::handsraised},     {"C", S::Table, Acc::handscalled},
    {"BR", S::BetsRaises, Acc::betcount},  {"CC", S::Table, Acc::callcount},
    {"AI", S::Table, Acc::aicount},        {"UB", S::Table, Acc::ubcount},
    {"BC", S::ContBets, Acc::cbetcount},   {"B1", S::Table, Acc::bet1count},
    {"B2", S::Table, Acc::bet2count},      {"B3", S::Table, Acc::bet3count},
    {"B4", S::Table, Acc::bet4count},      {"SCB", S::Table, Acc::cbetfaced},
    {"S1", S::Table, Acc::bet1faced},      {"S2", S::Table, Acc::bet2faced},
    {"S3", S::Table, Acc::bet3faced},      {"S4", S::Table, Acc::bet4faced},
    {"FC", S::Table, Acc::foldccount},     {"F1", S::Table, Acc::fold1count},
    {"F2", S::Table, Acc::fold2count},     {"F3", S::Table, Acc::fold3count},
    {"F4", S::Table, Acc::fold4count},     {"CCB", S::Table, Acc::callccount},
    {"C1B", S::Table, Acc::call1count},    {"C2B", S::Table, Acc::call2count},
    {"C3B", S::Table, Acc::call3count},    {"C4B", S::Table, Acc::call4count},
    {"RCB", S::Table, Acc::raiseccount},   {"R1B", S::Table, Acc::raise1count},
    {"R2B", S::Table, Acc::raise2count},   {"R3B", S::Table, Acc::raise3count},
    {"R4B", S::Table, Acc::raise4count},
}};
constexpr std::array<CounterStem, kStatisticsShowdownStems.size()> kShowdownStems = {{
    {"AI", S::Table, Acc::aicount},
    {"SC", S::Showdowns, Acc::thpcount},
    {"SW", S::ShowdownsWon, Acc::thpcount},
}};

// Compares names and order only, at compile time. A correct stem paired with the wrong Acc would
// still pass.
template <std::size_t N, std::size_t M>
constexpr bool sameStems(const std::array<CounterStem, N>& a,
                         const std::array<std::string_view, M>& b) {
  if (N != M) return false;
  for (std::size_t i = 0; i < N; ++i)
    if (a[i].stem != b[i]) return false;
  return true;
}
// The sources follow the schema's column order exactly.
static_assert(sameStems(kStreetStems, kStatisticsStreetStems));
static_assert(sameStems(kShowdownStems, kStatisticsShowdownStems));

}  // namespace

const std::array<CounterStem, kStatisticsStreetStems.size()>& streetCounterStems() {
  return kStreetStems;
}
const std::array<CounterStem, kStatisticsShowdownStems.size()>& showdownCounterStems() {
  return kShowdownStems;
}

// The results must agree with the index fields of kPositionDefs, or queries would read other
// tables than the ones filled here. They do not rise with the codes: 14 gives 8, but 20 gives 4.
// Code 40, like any other unlisted one, gives 0, the any-position table.
int statisticsPositionOfCode(std::int64_t code) {
  switch (code) {
    case 11: return 1;
    case 12: return 2;
    case 13: return 3;
    case 14: return 8;
    case 15: return 7;
    case 16: return 9;
    case 20: return 4;
    case 21: return 5;
    case 22: return 6;
    default: return 0;
  }
}

// Seven or more players are full ring, three to six short-handed, two heads-up. Anything lower has
// no class and counts under all hands only.
int tableSizeClass(std::int64_t pcount) {
  if (pcount >= 7) return 1;
  if (pcount >= 3) return 2;
  if (pcount == 2) return 3;
  return 0;
}

// Keeps pointers into the given rows, so these must outlive the index and not move. The first pass
// finds the highest usable number, the second fills the slots: hands 2 and 5 give six slots with
// 0, 1, 3 and 4 null. Of two rows with one number the later wins, and empty input leaves a single
// null slot.
void HandIndex::assign(std::span<const HandRow> hands) {
  std::int64_t last = 0;
  for (const HandRow& h : hands)
    if (h.handid >= 1 && h.handid <= kMaxHandNumber && h.handid > last) last = h.handid;
  slots_.assign(static_cast<std::size_t>(last) + 1, nullptr);
  for (const HandRow& h : hands)
    if (h.handid >= 1 && h.handid <= last) slots_[static_cast<std::size_t>(h.handid)] = &h;
}

void StatisticsAccumulator::clearStatisticsData() {
  std::memset(tables_, 0, sizeof tables_);
  std::memset(sdcount_, 0, sizeof sdcount_);
  std::memset(swcount_, 0, sizeof swcount_);
}

// Adds one in every pairing of the current positions and classes, at most three by two cells. The
// lists hold no duplicates, so one event never reaches a cell twice.
void StatisticsAccumulator::bump(Cube& table, int street) {
  for (int i = 0; i < positionCount_; ++i)
    for (int j = 0; j < classCount_; ++j) ++table[street][positions_[i]][classes_[j]];
}

void StatisticsAccumulator::bumpPlane(Plane& table) {
  for (int i = 0; i < positionCount_; ++i)
    for (int j = 0; j < classCount_; ++j) ++table[positions_[i]][classes_[j]];
}

// Table counters rise per character, pair counters at most once per street of a hand. The string
// "77" adds 2 to callcount but 1 each to handscalled and vpcount.
void StatisticsAccumulator::countFlags(const std::string& flags, int street) {
  std::uint8_t pairs = 0;
  for (char ch : flags) {
    const auto u = static_cast<unsigned char>(ch);
    if (u >= kFlagDecoder.size()) continue;
    const FlagDecode& d = kFlagDecoder[u];
    pairs |= d.pair;
    // Visits the set bits from the lowest up, clearing one each round; the loop test also keeps
    // zero away from the bit scan, whose result would be undefined. Flag "1" reaches three tables.
    for (std::uint64_t t = d.tables; t; t &= t - 1) {
      Cube& table = tables_[__builtin_ctzll(t)];
      bump(table, street);
      bump(table, 0);
    }
  }
  auto pairEvent = [&](Acc a) {
    bump(tables_[static_cast<int>(a)], street);
    bump(tables_[static_cast<int>(a)], 0);
  };
  if (pairs & kPairBet) pairEvent(Acc::handsbet);
  if (pairs & kPairRaise) pairEvent(Acc::handsraised);
  if (pairs & kPairCall) pairEvent(Acc::handscalled);
  // Any bet, raise or call bit is enough. Letters for faced bets and the answers to them carry no
  // pair bits, so a string of those alone adds nothing here.
  if (pairs) pairEvent(Acc::vpcount);
}

void StatisticsAccumulator::countHand(const HandRow& hand, int n) {
  if (n < 0 || n >= kSeatCount) return;
  // 1-2. A seat that sat out, or had no chips, does not count the hand.
  if (hand.sittingout.has(n)) return;
  if (hand.stack[n] == 0) return;

  // The cells every event of this hand reaches.
  const int c = tableSizeClass(hand.pcount.value_or(0));
  const int p = statisticsPositionOfCode(hand.position[n]);
  int r = p;
  // Only the group codes 20-22 give a second position; any other range value is ignored and r
  // stays equal to p.
  if (hand.positionrange.has(n)) {
    const std::int64_t range = hand.positionrange[n];
    if (range >= 20 && range <= 22) r = statisticsPositionOfCode(range);
  }
  positionCount_ = 0;
  // Position code 16 with range 22 gives the list 9, 6, 0. The two tests keep 0 from being listed
  // twice when the seat has no position of its own.
  positions_[positionCount_++] = p;
  if (r != p) positions_[positionCount_++] = r;
  if (p != 0 && r != 0) positions_[positionCount_++] = 0;
  classCount_ = 0;
  classes_[classCount_++] = c;
  // A hand without a class already has 0 in the list, and a second 0 would double its counts.
  if (c != 0) classes_[classCount_++] = 0;

  Cube& hands = tables_[static_cast<int>(Acc::thpcount)];
  // 3. The hand counts.
  bump(hands, 1);
  // Street 0 is raised once per hand, not once per street reached, so it counts hands.
  bump(hands, 0);

  const std::int64_t w = hand.winstreet.value_or(0);
  const std::int64_t f = hand.fold[n];  // absent: 0
  // 4. Showdown seen, and won or shared.
  if (w == 99 && f == 99) {
    bumpPlane(sdcount_);
    if (hand.winpot.has(n) || hand.tiepot.has(n)) bumpPlane(swcount_);
  }
  // 5. An uncalled bet that went back to this seat.
  if (hand.uncalled && *hand.uncalled == n) {
    Cube& ub = tables_[static_cast<int>(Acc::ubcount)];
    // Street numbers in the hand row start at 0 for preflop, the tables' at 1. A winstreet of 99
    // has no street of its own and goes to the all-streets total alone.
    if (w >= 0 && w <= 3) bump(ub, static_cast<int>(w) + 1);
    bump(ub, 0);
  }
  // 6. The flag strings of the streets the seat played.
  const SeatTexts* flags[4] = {&hand.flagp, &hand.flagf, &hand.flagt, &hand.flagr};
  // A seat that folded on street 1 has its preflop and flop strings read; one with fold 99 has all
  // four.
  const std::int64_t lastFlagStreet = f < 3 ? f : 3;
  for (std::int64_t t = 0; t <= lastFlagStreet; ++t) {
    const SeatTexts& family = *flags[t];
    if (family.has(n)) countFlags(family[n], static_cast<int>(t) + 1);
  }
  // 7. The streets reached.
  const std::int64_t seen = f == 99 && w <= 98 ? w : f;
  if (seen > 0) {
    bump(hands, 2);
    if (seen != 1) {
      bump(hands, 3);
      if (seen != 2) {
        bump(hands, 4);
        if (seen == 99) bump(hands, 5);
      }
    }
  }
}

// False means the range was refused and nothing was counted; a range that merely matches no hand
// returns true.
bool StatisticsAccumulator::countRange(const HandIndex& hands, std::int64_t firsthand,
                                       std::int64_t lasthand, std::int64_t seat) {
  if (!countable(firsthand, seat)) return false;
  // Clipping to the last indexed hand bounds the loop when a range runs far past the data. Gaps in
  // the numbering come back null and are passed over.
  const std::int64_t end = lasthand < hands.last() ? lasthand : hands.last();
  for (std::int64_t k = firsthand; k <= end; ++k)
    if (const HandRow* h = hands.hand(k)) countHand(*h, static_cast<int>(seat));
  return true;
}

// Returns how many ranges were refused. Nothing remembers which hands were counted, so a hand
// covered by two ranges of one seat adds twice.
int StatisticsAccumulator::countPlayer(const HandIndex& hands, const PlayerRow& player) {
  int skipped = 0;
  for (const RangeRow& r : player.ranges)
    if (!countRange(hands, r.firsthand, r.lasthand, r.seatind)) ++skipped;
  return skipped;
}

// Applies the same test as countRange without touching the tables, so it gives the number
// countPlayer would return.
int StatisticsAccumulator::skippedRanges(const PlayerRow& player) {
  return static_cast<int>(std::count_if(player.ranges.begin(), player.ranges.end(),
                                        [](const RangeRow& r) { return !countable(r.firsthand, r.seatind); }));
}

// The street index only matters in part for some sources: the showdown planes have no street
// dimension and answer for street 5 alone.
std::int32_t StatisticsAccumulator::counterValue(const CounterStem& stem, int street,
                                                 int position, int cls) const {
  switch (stem.source) {
    case CounterSource::Table: return at(stem.table, street, position, cls);
    case CounterSource::BetsRaises: {
      // Widened before adding, since two large 32-bit counts could overflow; 2,000,000,000 plus
      // 1,000,000,000 is then capped at INT32_MAX.
      const std::int64_t sum = static_cast<std::int64_t>(at(Acc::betcount, street, position, cls)) +
                               at(Acc::raisecount, street, position, cls);
      return sum > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(sum);
    }
    case CounterSource::ContBets:
      // The preflop column is 0 whatever the table holds.
      return street == 1 ? 0 : at(Acc::cbetcount, street, position, cls);
    case CounterSource::Showdowns: return street == 5 ? sdcount(position, cls) : 0;
    case CounterSource::ShowdownsWon: return street == 5 ? swcount(position, cls) : 0;
    case CounterSource::None: return 0;
  }
  return 0;
}

}  // namespace tarnwick::statistics
