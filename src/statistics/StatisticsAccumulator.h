#pragma once

// The statistics accumulator: one player's counters for one session, built
// from the session's stored hands before they are written into the player's
// sixty statistics rows.
//
// Every counter kind is a fixed table of 32-bit cells indexed by statistics
// street (0 AllStreets, 1 Preflop, 2 Flop, 3 Turn, 4 River, 5 Showdown),
// statistics position (0 AnyPosition, 1 SB, 2 BB, 3 UG, 4 EP, 5 MP, 6 LP,
// 7 HJ, 8 CO, 9 BT) and table-size class (0 all hands, 1 full ring,
// 2 short-handed, 3 heads-up). The two showdown tables have no street axis.
// Counting is plain increments into these tables; nothing is allocated per
// hand or per event.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "database/Rows.h"
#include "database/Schema.h"

namespace tarnwick::statistics {

inline constexpr int kAccStreets = kStatisticsStreetCount;      // 6
inline constexpr int kAccPositions = kStatisticsPositionCount;  // 10
inline constexpr int kAccClasses = 4;
// Hand numbers of a session run from 1 to this at most.
inline constexpr std::int64_t kMaxHandNumber = 10000;

// The counter tables with a street axis, in their declared order.
enum class Acc : std::uint8_t {
  handsbet, handsraised, handscalled, vpcount, betcount, raisecount, callcount, ubcount, aicount,
  thpcount, cbetcount, bet1count, bet2count, bet3count, bet4count,
  cbetfaced, bet1faced, bet2faced, bet3faced, bet4faced,
  foldccount, fold1count, fold2count, fold3count, fold4count,
  callccount, call1count, call2count, call3count, call4count,
  raiseccount, raise1count, raise2count, raise3count, raise4count,
};
inline constexpr int kAccTableCount = static_cast<int>(Acc::raise4count) + 1;  // 35

// What a counter column of a statistics row is written from.
enum class CounterSource : std::uint8_t {
  Table,       // the cell of one Acc table
  BetsRaises,  // betcount + raisecount (BR)
  ContBets,    // cbetcount, never on Preflop rows (BC)
  Showdowns,   // sdcount (SC)
  ShowdownsWon,  // swcount (SW)
  None,        // never written (SSS)
};

struct CounterStem {
  std::string_view stem;
  CounterSource source;
  Acc table;  // for CounterSource::Table
};

// The source of the counters of the street tables, in the column order of
// kStatisticsStreetStems, and of the Showdown tables (kStatisticsShowdownStems).
const std::array<CounterStem, kStatisticsStreetStems.size()>& streetCounterStems();
const std::array<CounterStem, kStatisticsShowdownStems.size()>& showdownCounterStems();

// The session's hands by hand number: slot k holds hand k, or nullptr when
// the session has no such hand. Hands numbered outside 1..kMaxHandNumber are
// left out.
class HandIndex {
 public:
  HandIndex() = default;
  explicit HandIndex(std::span<const HandRow> hands) { assign(hands); }
  void assign(std::span<const HandRow> hands);
  const HandRow* hand(std::int64_t number) const {
    return number >= 1 && number <= last() ? slots_[static_cast<std::size_t>(number)] : nullptr;
  }
  // The highest hand number present (0 when none).
  std::int64_t last() const { return static_cast<std::int64_t>(slots_.size()) - 1; }
  bool empty() const { return slots_.size() <= 1; }

 private:
  std::vector<const HandRow*> slots_;
};

class StatisticsAccumulator {
 public:
  using Cube = std::int32_t[kAccStreets][kAccPositions][kAccClasses];
  using Plane = std::int32_t[kAccPositions][kAccClasses];

  StatisticsAccumulator() { clearStatisticsData(); }

  // Zeroes every cell of every table.
  void clearStatisticsData();

  // Counts the hands of one seat range: hands firsthand..lasthand of seat
  // `seat`, stopping at the last hand of the session. A range starting
  // before hand 1 or with a seat outside 0-9 is skipped (false, so the
  // caller can say so); a range ending before it starts adds nothing.
  bool countRange(const HandIndex& hands, std::int64_t firsthand, std::int64_t lasthand,
                  std::int64_t seat);
  // Counts seat `seat` (0-9) of one hand.
  void countHand(const HandRow& hand, int seat);
  // Counts all of a player's ranges; the number of ranges skipped comes back.
  int countPlayer(const HandIndex& hands, const PlayerRow& player);
  // Whether countRange counts a range of these bounds at all.
  static bool countable(std::int64_t firsthand, std::int64_t seat) {
    return firsthand >= 1 && seat >= 0 && seat < kSeatCount;
  }
  // The ranges of a player that countPlayer skips.
  static int skippedRanges(const PlayerRow& player);

  std::int32_t at(Acc table, int street, int position, int cls) const {
    return tables_[static_cast<int>(table)][street][position][cls];
  }
  std::int32_t sdcount(int position, int cls) const { return sdcount_[position][cls]; }
  std::int32_t swcount(int position, int cls) const { return swcount_[position][cls]; }

  // The value a row of (street, position) takes for a counter of that
  // source and class.
  std::int32_t counterValue(const CounterStem& stem, int street, int position, int cls) const;
  // The hand count of a row for a class (thpcount).
  std::int32_t handCount(int street, int position, int cls) const {
    return at(Acc::thpcount, street, position, cls);
  }

 private:
  // The distinct positions {p, r, 0} and classes {c, 0} of the hand being
  // counted; every event reaches each combination once.
  void bump(Cube& table, int street);
  void bumpPlane(Plane& table);
  void countFlags(const std::string& flags, int street);

  Cube tables_[kAccTableCount];
  Plane sdcount_;
  Plane swcount_;

  int positions_[3] = {0, 0, 0};
  int positionCount_ = 1;
  int classes_[2] = {0, 0};
  int classCount_ = 1;
};

// The statistics position index of a seat's position code: 11 SB, 12 BB,
// 13 UG, 14 CO, 15 HJ, 16 BT, 20 EP, 21 MP, 22 LP; any other 0.
int statisticsPositionOfCode(std::int64_t code);
// The table-size class of a hand's player count: 7 or more 1, 3-6 2, 2 3,
// any other 0.
int tableSizeClass(std::int64_t pcount);

}  // namespace tarnwick::statistics
