/*
 * Packs the counters of one position into a short blob and adds such blobs up again. A blob is a
 * mask byte with one bit per street present, then for each of those streets a varint byte length
 * and pairs of a gap byte and a zigzag varint. Values that can be predicted are stored as
 * differences, which are mostly zero and left out. PositionSums adds blobs in this stored form and
 * undoes the differences when a cell is read; CounterSet holds the plain values.
 */
#include "statistics/PackedCounters.h"

#include <algorithm>

namespace tarnwick::statistics {

namespace {

constexpr int kShowdownEntityCells = 1 + 4 + static_cast<int>(kStatisticsShowdownStems.size()) * 4;

// An entity number is street * kStatisticsPositionCount + position. Streets 0 to 4 share one size;
// beyond them the showdown size applies, with one extra cell at position 9.
constexpr int cellCountOf(int entity) {
  const int street = entity / kStatisticsPositionCount;
  const int position = entity % kStatisticsPositionCount;
  if (street < 5) return kStreetEntityCells;
  return position == 9 ? kShowdownEntityCells + 1 : kShowdownEntityCells;  // SSS
}

// Running sums of the cell counts: entity e owns the cells from kOffsets[e] up to, but not
// including, kOffsets[e + 1], and the last entry is the total.
constexpr std::array<int, kEntityCount + 1> kOffsets = [] {
  std::array<int, kEntityCount + 1> out{};
  for (int e = 0; e < kEntityCount; ++e) out[e + 1] = out[e] + cellCountOf(e);
  return out;
}();

// One past the last cell of an entity's groups of four (hand counts, then
// each counter stem with suffixes A, F, S, H); SSS lies beyond.
constexpr int groupEnd(int entity) {
  return entity / kStatisticsPositionCount < 5 ? kStreetEntityCells : kShowdownEntityCells;
}

// The first cell of each group of four, that is 0, 4, 8 and so on after kFirstHandCountCell. The
// cell past the groups must not count, as it has no three cells behind it to subtract.
constexpr bool isAllHandsCell(int entity, int cell) {
  return cell >= kFirstHandCountCell && cell < groupEnd(entity) &&
         (cell - kFirstHandCountCell) % 4 == 0;
}

// Stored values use modular arithmetic, so any int64 values come back
// exactly; sums are exact whenever the true sum fits.
std::uint64_t u(std::int64_t v) { return static_cast<std::uint64_t>(v); }
std::int64_t s(std::uint64_t v) { return static_cast<std::int64_t>(v); }

// Seven bits per byte, lowest first, with the high bit set while more follow: 300 becomes 0xAC
// 0x02.
void putVarint(std::string& out, std::uint64_t v) {
  while (v >= 0x80) {
    out.push_back(static_cast<char>((v & 0x7f) | 0x80));
    v >>= 7;
  }
  out.push_back(static_cast<char>(v));
}

// Reads a varint at `pos`; false when the blob ends inside it or it is
// longer than ten bytes.
bool getVarint(std::string_view in, std::size_t& pos, std::uint64_t& v) {
  v = 0;
  for (int shift = 0; shift < 70; shift += 7) {
    if (pos >= in.size()) return false;
    const auto byte = static_cast<std::uint8_t>(in[pos++]);
    v |= static_cast<std::uint64_t>(byte & 0x7f) << shift;
    if (!(byte & 0x80)) return true;
  }
  return false;
}

// Interleaves the signs so that small negatives stay short too: 0, -1, 1, -2 become 0, 1, 2, 3,
// and -64 to 63 fit one varint byte.
std::uint64_t zigzag(std::int64_t v) { return (u(v) << 1) ^ (v < 0 ? ~0ull : 0ull); }
std::int64_t unzigzag(std::uint64_t v) { return s((v >> 1) ^ (0 - (v & 1))); }

// The stored value of a cell of an entity whose cells start at `cells`.
std::int64_t storedValue(int entity, const std::int64_t* cells, int cell, std::int64_t rowBase) {
  if (cell == kRowCell) return s(u(cells[kRowCell]) - u(rowBase));
  // The total is stored as what its three parts do not explain: 10 with parts 4, 5 and 1 is stored
  // as 0.
  if (isAllHandsCell(entity, cell))
    return s(u(cells[cell]) - u(cells[cell + 1]) - u(cells[cell + 2]) - u(cells[cell + 3]));
  return cells[cell];
}

// Adds the stored values of one street's cells, the bytes [p, end), to
// `stored` (cellCount cells); false when they are malformed. Nearly every
// stored value of a session's row is below 64 (one varint byte): that case
// takes no further branch; longer values and damage take the slow path.
bool addStored(const std::uint8_t* p, const std::uint8_t* end, int cellCount,
               std::int64_t* stored) {
  // Starting at -1 lets a gap byte of 0 mean cell 0; gaps 0 and 4 address cells 0 and 5.
  int cell = -1;
  while (p < end) {
    cell += 1 + *p++;
    if (cell >= cellCount || p == end) [[unlikely]]
      return false;
    std::uint64_t v = *p++;
    if (v & 0x80) [[unlikely]] {
      v &= 0x7f;
      for (int shift = 7;; shift += 7) {
        // Shifts 7 to 63 cover bytes two to ten; an eleventh byte is refused.
        if (p == end || shift >= 70) return false;
        const std::uint64_t byte = *p++;
        v |= (byte & 0x7f) << shift;
        if (!(byte & 0x80)) break;
      }
    }
    stored[cell] = s(u(stored[cell]) + u(unzigzag(v)));
  }
  return true;
}

}  // namespace

int entityCellCount(int entity) { return cellCountOf(entity); }
int entityCellOffset(int entity) { return kOffsets[static_cast<std::size_t>(entity)]; }

// Finds a key by linear search, hand counts before counter columns, and returns -1 for an unknown
// key or entity. The position in each list is the cell's offset, so reordering a list changes
// which cell a key means.
int cellOfKey(int entity, std::string_view key) {
  if (entity < 0 || entity >= kEntityCount) return -1;
  for (std::size_t h = 0; h < kStatisticsHandCounts.size(); ++h)
    if (kStatisticsHandCounts[h] == key) return kFirstHandCountCell + static_cast<int>(h);
  const auto& cols = statisticsCounterColumns(entity / kStatisticsPositionCount,
                                              entity % kStatisticsPositionCount);
  for (std::size_t i = 0; i < cols.size(); ++i)
    if (cols[i] == key) return kFirstCounterCell + static_cast<int>(i);
  return -1;
}

CounterSet::CounterSet() : cells_(static_cast<std::size_t>(totalCells()), 0) {}

int CounterSet::totalCells() { return kOffsets[kEntityCount]; }

void CounterSet::clear() { std::fill(cells_.begin(), cells_.end(), 0); }

// With a row count of 1 and zeros elsewhere, this set packs to nothing at a rowBase of 1.
void CounterSet::setAllPresent() {
  clear();
  for (int e = 0; e < kEntityCount; ++e) at(e, kRowCell) = 1;
}

// A sign of 1 adds and -1 subtracts: modulo 2^64, multiplying by the unsigned form of -1 negates.
void CounterSet::add(const CounterSet& other, std::int64_t sign) {
  for (std::size_t i = 0; i < cells_.size(); ++i)
    cells_[i] = s(u(cells_[i]) + u(sign) * u(other.cells_[i]));
}

// Returns nothing when all stored values are zero, which includes row cells equal to rowBase.
// Unpacking needs the same rowBase to restore them.
std::optional<std::string> CounterSet::pack(int position, std::int64_t rowBase) const {
  std::string out(1, '\0');
  std::string cells;
  std::uint8_t mask = 0;
  for (int st = 0; st < kStatisticsStreetCount; ++st) {
    const int e = entityOf(st, position);
    const std::int64_t* c = entity(e);
    cells.clear();
    int last = -1;
    for (int cell = 0, n = entityCellCount(e); cell < n; ++cell) {
      const std::int64_t v = storedValue(e, c, cell, rowBase);
      if (v == 0) continue;
      // The gap is a single byte, so no more than 255 cells may be skipped between two stored
      // ones.
      cells.push_back(static_cast<char>(cell - last - 1));
      putVarint(cells, zigzag(v));
      last = cell;
    }
    if (cells.empty()) continue;
    mask = static_cast<std::uint8_t>(mask | (1u << st));
    putVarint(out, cells.size());
    out += cells;
  }
  if (!mask) return std::nullopt;
  out[0] = static_cast<char>(mask);
  return out;
}

bool CounterSet::unpackAdd(int position, std::string_view blob, std::int64_t rowBase) {
  // Decoding into separate sums first leaves this set untouched when the blob is malformed.
  PositionSums sums(position);
  if (!sums.add(blob, rowBase)) return false;
  for (int st = 0; st < kStatisticsStreetCount; ++st) {
    const int e = entityOf(st, position);
    std::int64_t* c = entity(e);
    for (int cell = 0, n = entityCellCount(e); cell < n; ++cell)
      c[cell] = s(u(c[cell]) + u(sums.cell(st, cell)));
  }
  return true;
}

void PositionSums::reset(int position) {
  // Clamped so that the entity numbers derived from it stay within the tables.
  position_ = std::clamp(position, 0, kStatisticsPositionCount - 1);
  rowBase_ = 0;
  for (auto& street : stored_) street.fill(0);
}

bool PositionSums::add(std::string_view blob, std::int64_t rowBase) {
  // Added before the empty test, because an empty blob still stands for a row whose row cells
  // equal rowBase. On false the sums may already hold part of the blob, so they have to be reset
  // or dropped.
  rowBase_ = s(u(rowBase_) + u(rowBase));
  if (blob.empty()) return true;
  const auto mask = static_cast<std::uint8_t>(blob[0]);
  // A bit beyond the known streets marks the blob as malformed.
  if (mask >> kStatisticsStreetCount) return false;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(blob.data());
  std::size_t pos = 1;
  for (int st = 0; st < kStatisticsStreetCount; ++st) {
    if (!(mask & (1u << st))) continue;
    std::uint64_t length = 0;
    // Comparing with the bytes left, rather than adding length to pos, keeps a huge length from
    // wrapping around.
    if (!getVarint(blob, pos, length) || length > blob.size() - pos) return false;
    const std::size_t streetEnd = pos + static_cast<std::size_t>(length);
    if (!addStored(bytes + pos, bytes + streetEnd, entityCellCount(entityOf(st, position_)),
                   stored_[static_cast<std::size_t>(st)].data()))
      return false;
    pos = streetEnd;
  }
  return true;
}

std::int64_t PositionSums::cell(int street, int cell) const {
  if (street < 0 || street >= kStatisticsStreetCount) return 0;
  const int entity = entityOf(street, position_);
  if (cell < 0 || cell >= entityCellCount(entity)) return 0;
  const auto& stored = stored_[static_cast<std::size_t>(street)];
  std::uint64_t v = u(stored[static_cast<std::size_t>(cell)]);
  // The bases were summed apart: two blobs added with rowBase 1 and no stored row value read as 2.
  if (cell == kRowCell) v += u(rowBase_);
  // Adding the three parts back undoes storedValue(), and works on sums because the differences
  // add up linearly: stored 0 with parts 4, 5 and 1 reads 10.
  if (isAllHandsCell(entity, cell))
    for (int k = 1; k <= 3; ++k) v += u(stored[static_cast<std::size_t>(cell + k)]);
  return s(v);
}

}  // namespace tarnwick::statistics
