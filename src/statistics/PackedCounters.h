#pragma once

// The counters of the sixty statistics entities of one player and session
// (or their sums over many sessions), as the program holds them and as the
// statistics store keeps them packed.
//
// Every entity PlayerStatistics<street><position> has its cells: cell 0 the
// row count (1 when the player's session has a row in the entity, 0 when
// not; a sum counts rows), cells 1-4 the hand counts (handCount,
// handCountFull, handCountShort, handCountHeadsup), then one cell per
// counter column of the entity in column order (statisticsCounterColumns):
// cell k + 1 holds statisticsRecordColumns(street, position)[k].
//
// Packed, one blob per position holds the entity of every street at that
// position, so a query of one position reads one blob of a row:
//
//   blob    = mask (1 byte: bit s when street s has cells stored)
//             { length (varint), cells } for each street in the mask
//   cells   = { gap (1 byte: cell index - previous index - 1),
//               value (zigzag varint) } for each stored cell, ascending
//
// Only cells whose stored value is not 0 are kept. Stored values are those
// of the cells except:
//   - the row count is stored less a base the row holds apart (1 for one
//     session's row, the number of sessions for a sum), so it is 0 unless an
//     entity lacks a row;
//   - the all-hands value of a group (a hand count or counter with suffix A)
//     is stored less the values of its three classes (F, S, H): every event
//     adds to its class and to A, so what is left is the count of hands of
//     no class, nearly always 0.
// Both are linear, so stored values can be summed over rows and the cells
// recovered from the sums (PositionSums).

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "database/Schema.h"

namespace tarnwick::statistics {

inline constexpr int kEntityCount = kStatisticsStreetCount * kStatisticsPositionCount;  // 60

constexpr int entityOf(int street, int position) {
  return street * kStatisticsPositionCount + position;
}

// Cells of an entity: the row count, four hand counts and its counters.
inline constexpr int kStreetEntityCells = 1 + 4 + static_cast<int>(kStatisticsStreetStems.size()) * 4;
inline constexpr int kMaxEntityCells = kStreetEntityCells;  // 137
int entityCellCount(int entity);
// The first cell of an entity in a CounterSet.
int entityCellOffset(int entity);
inline constexpr int kRowCell = 0;
inline constexpr int kFirstHandCountCell = 1;
inline constexpr int kFirstCounterCell = 5;

// The cell of a key of an entity ("handCount", "B1A", "SSS"); -1 when the
// entity has no such key.
int cellOfKey(int entity, std::string_view key);

// Every cell of the sixty entities, dense.
class CounterSet {
 public:
  CounterSet();
  static int totalCells();

  std::int64_t* entity(int e) { return cells_.data() + entityCellOffset(e); }
  const std::int64_t* entity(int e) const { return cells_.data() + entityCellOffset(e); }
  std::int64_t& at(int e, int cell) { return entity(e)[cell]; }
  std::int64_t at(int e, int cell) const { return entity(e)[cell]; }

  void clear();
  // Every entity present (row count 1), every other cell 0.
  void setAllPresent();
  bool present(int e) const { return at(e, kRowCell) != 0; }

  // this += sign * other, cell by cell.
  void add(const CounterSet& other, std::int64_t sign = 1);
  bool operator==(const CounterSet& other) const { return cells_ == other.cells_; }

  // The blob of one position (nullopt when nothing is stored), with the row
  // counts stored less `rowBase`.
  std::optional<std::string> pack(int position, std::int64_t rowBase) const;
  // Adds the cells a position's blob holds (the row counts with `rowBase`
  // added back); false when the blob is malformed.
  bool unpackAdd(int position, std::string_view blob, std::int64_t rowBase);

 private:
  std::vector<std::int64_t> cells_;
};

// The stored values of the six entities of one position (one per street)
// summed over rows, and the cells they stand for.
class PositionSums {
 public:
  explicit PositionSums(int position = 0) { reset(position); }
  void reset(int position);
  int position() const { return position_; }

  // Adds the stored cells of a blob of this position; `rowBase` is the
  // row's base of the row counts. False when the blob is malformed.
  bool add(std::string_view blob, std::int64_t rowBase);

  // The value of a cell of the street's entity over every row added.
  std::int64_t cell(int street, int cell) const;
  std::int64_t rows(int street) const { return cell(street, kRowCell); }

 private:
  int position_ = 0;
  std::int64_t rowBase_ = 0;
  std::array<std::array<std::int64_t, kMaxEntityCells>, kStatisticsStreetCount> stored_{};
};

}  // namespace tarnwick::statistics
