#pragma once

// Row structs of the sessions store: plain values, owned by whoever holds
// them. A column that is NULL in the store is kept apart from 0: single
// attributes that the writer sets only sometimes are optionals, per-seat
// families keep a presence mask beside their ten values.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "database/ShardKey.h"

namespace tarnwick {

inline constexpr int kSeatCount = 10;

// Ten per-seat values of one attribute family (stack0 .. stack9) with a mask
// of the seats whose value is present. An absent seat reads as T{} (0, "").
template <class T>
class PerSeat {
 public:
  bool has(int seat) const { return inRange(seat) && ((mask_ >> seat) & 1u); }
  const T& operator[](int seat) const {
    static const T empty{};
    return has(seat) ? values_[static_cast<std::size_t>(seat)] : empty;
  }
  std::optional<T> opt(int seat) const {
    if (!has(seat)) return std::nullopt;
    return values_[static_cast<std::size_t>(seat)];
  }
  void set(int seat, T value) {
    if (!inRange(seat)) return;
    values_[static_cast<std::size_t>(seat)] = std::move(value);
    mask_ |= static_cast<std::uint16_t>(1u << seat);
  }
  // Sets the value in place from anything T assigns from (a string keeps its
  // storage when it is long enough).
  template <class V>
  void setFrom(int seat, const V& value) {
    if (!inRange(seat)) return;
    values_[static_cast<std::size_t>(seat)] = value;
    mask_ |= static_cast<std::uint16_t>(1u << seat);
  }
  // Sets the value, or clears the seat for an empty optional.
  void assign(int seat, const std::optional<T>& value) {
    if (value)
      set(seat, *value);
    else
      clear(seat);
  }
  void clear(int seat) {
    if (!inRange(seat)) return;
    values_[static_cast<std::size_t>(seat)] = T{};
    mask_ &= static_cast<std::uint16_t>(~(1u << seat));
  }
  std::uint16_t mask() const { return mask_; }
  bool operator==(const PerSeat&) const = default;

 private:
  static bool inRange(int seat) { return seat >= 0 && seat < kSeatCount; }
  std::array<T, kSeatCount> values_{};
  std::uint16_t mask_ = 0;
};

using SeatInts = PerSeat<std::int64_t>;
using SeatTexts = PerSeat<std::string>;

// Where a record lives: its shard file and its row id there. Filled by the
// reads; the writer's inserts return the row id to link children to.
struct RecordRef {
  ShardKey shard;
  std::int64_t rowid = 0;
  bool operator==(const RecordRef&) const = default;
};

struct RangeRow {
  std::int64_t rangeid = 0;
  std::int64_t firsthand = 0;
  std::int64_t lasthand = 0;
  std::int64_t seatind = 0;
  std::int64_t stack = 0;
  std::string tablename;
  RecordRef ref;  // set by reads
  bool operator==(const RangeRow&) const = default;
};

struct PlayerRow {
  std::string pxkey;
  std::string name;
  std::string site;
  std::int64_t busthand = -1;  // -1: never busted out
  std::vector<RangeRow> ranges;  // by rangeid (filled by reads)
  RecordRef ref;
  bool operator==(const PlayerRow&) const = default;
};

struct SessionRow {
  std::string sessionid;
  std::string hero;
  std::string site;
  std::string type;                  // "Cash", "SNG", "HU", "MTT"
  std::optional<std::string> real;   // "1" for real money
  std::int64_t sessiondate = 0;      // Unix seconds
  std::int64_t lasthand = 0;
  std::int64_t seats = 0;
  std::optional<std::string> twinner;
  std::optional<std::int64_t> buyin;
  std::optional<std::int64_t> fee;
  std::string game;                  // "NLH", "LHE", "PLH", "MLH"
  std::optional<std::string> limitlimits;
  std::optional<std::string> nolimitblinds;
  SeatInts bust;                     // bust0 .. bust9
  std::vector<PlayerRow> players;    // by pxkey number (filled by reads)
  RecordRef ref;
  bool operator==(const SessionRow&) const = default;
};

struct ActionRow {
  std::int64_t actionid = 0;
  std::int64_t street = 0;
  std::int64_t action = 0;
  std::int64_t amount = 0;
  std::int64_t seat = 0;
  bool operator==(const ActionRow&) const = default;
};

// Every attribute of a hand, in the column order of the Hands table: 25
// single attributes, then 32 families of ten seats.
enum class HandField : int {
  handid, handname, anamount, sbamount, bbamount, sbplayer, bbplayer, btplayer, pcount, board,
  madehandspreflop, madehandsflop, madehandsturn, madehandsriver, winstreet, totalpot, mainpot,
  mainpotwinnerseat, mainpotwinnername, sidepotcount, tiepotcount, uncalled, totalrake, plays,
  allins,
  stack, cards, change, rake, fold, sittingout, position, positionrange, positionother,
  flagp, flagf, flagt, flagr,
  betsp, betsf, betst, betsr, betsa,
  callsp, callsf, callst, callsr, callsa,
  raisesp, raisesf, raisest, raisesr, raisesa,
  betratio, winpot, tiepot, sidepot,
};
inline constexpr int kHandFieldCount = static_cast<int>(HandField::sidepot) + 1;
inline constexpr int kHandSingleCount = static_cast<int>(HandField::allins) + 1;

// A set of hand fields, for reading only the columns a caller needs.
class HandFieldSet {
 public:
  HandFieldSet() = default;
  HandFieldSet(std::initializer_list<HandField> fields) {
    for (HandField f : fields) add(f);
  }
  static HandFieldSet all() {
    HandFieldSet s;
    s.bits_ = (std::uint64_t{1} << kHandFieldCount) - 1;
    return s;
  }
  HandFieldSet& add(HandField f) {
    bits_ |= std::uint64_t{1} << static_cast<int>(f);
    return *this;
  }
  bool has(HandField f) const { return (bits_ >> static_cast<int>(f)) & 1u; }
  bool empty() const { return bits_ == 0; }
  std::uint64_t bits() const { return bits_; }

 private:
  std::uint64_t bits_ = 0;
};

struct HandRow {
  std::int64_t handid = 0;
  std::optional<std::string> handname;
  std::optional<std::int64_t> anamount, sbamount, bbamount;
  std::optional<std::string> sbplayer, bbplayer, btplayer;
  std::optional<std::int64_t> pcount;
  std::optional<std::string> board;
  std::optional<std::string> madehandspreflop, madehandsflop, madehandsturn, madehandsriver;
  std::optional<std::int64_t> winstreet, totalpot, mainpot, mainpotwinnerseat;
  std::optional<std::string> mainpotwinnername;
  std::optional<std::int64_t> sidepotcount, tiepotcount, uncalled, totalrake;
  std::optional<std::string> plays, allins;

  SeatInts stack;
  SeatTexts cards;
  SeatInts change, rake, fold, sittingout, position, positionrange, positionother;
  SeatTexts flagp, flagf, flagt, flagr;
  SeatInts betsp, betsf, betst, betsr, betsa;
  SeatInts callsp, callsf, callst, callsr, callsa;
  SeatInts raisesp, raisesf, raisest, raisesr, raisesa;
  SeatTexts betratio;
  SeatInts winpot, tiepot, sidepot;

  // The hand's actions ordered by street and actionid, when the read asked
  // for them (HandQuery::withActions).
  std::vector<ActionRow> actions;
  bool actionsLoaded = false;

  RecordRef ref;  // set by reads
  bool operator==(const HandRow&) const = default;
};

// Options of a hand read: the columns wanted (handid always comes back) and
// the seats of the per-seat ones, only
// hands after a given handid (the HUD's one-second pass), and the actions.
struct HandQuery {
  HandFieldSet fields = HandFieldSet::all();
  std::int64_t afterHandId = 0;  // hands with handid > afterHandId
  bool withActions = false;
  // The seats whose per-seat columns are read (bit per seat); the others
  // come back absent.
  std::uint16_t seats = 0x3FF;
};

}  // namespace tarnwick
