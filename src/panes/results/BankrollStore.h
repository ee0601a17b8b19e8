#pragma once

// The bankroll adjustments: deposits and withdrawals per hero, kept in
// "s4.plist" in the data folder, an XML property list (hero name →
// {"0", "1", ... → {"v" amount in currency units, "d" date, "c" currency,
// "s" site}}). The bankroll window edits them through BankrollStore; the
// results pane's worker reads them with readBankrollAdjustments.
//
// The file is outside input. One that cannot be read as that structure
// (cut, of other types, too large, with amounts beyond any bankroll) is
// refused with a message, and the store then never writes over it. So is
// one holding what the window could not show and would drop at the next
// save (keys that are not entry numbers, a key held twice, entries lacking
// a field or holding others), or values that would come back changed. An
// empty file holds no adjustments. Every entry the window leaves unchanged
// is saved again exactly as it was read (an amount of 1.234 or a 32-bit
// float's 0.28999999165534973, a site of 99, no site). Every save is atomic
// (temporary file, fsync, rename) and keeps the previous file as
// "s4.plist.bak".
//
// A save keeps the format the file had (XML for a new file); a list whose
// XML would exceed the size the reader accepts is saved in the binary
// format, and one too large even then is not saved.

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "platform/plist/PlistValue.h"

namespace tarnwick::panes {

struct Adjustment {
  std::string hero;          // the player name, no site suffix
  int site = 2;              // 1 Full Tilt, 2 PokerStars, 3 Full Tilt .fr; others listed " (??)"
  std::time_t when = 0;      // to the minute
  std::int64_t cents = 0;    // signed: a deposit above zero
  int currency = 1;          // 1 dollar, 2 euro
  std::uint64_t id = 0;      // identity in memory (not stored)
  // The entry as the file held it, saved again in its place while the
  // fields above keep the values read from it; none for a new entry.
  PlistValue stored{};
  bool operator==(const Adjustment&) const = default;
};

// The file's name in the data folder.
inline constexpr const char* kBankrollFileName = "s4.plist";
// Larger files are refused, and no larger file is written. Entries take
// about 220 bytes in XML and 85 in our binary format (others' binary
// writers share equal values and need less): 8 MiB keep some 38,000 entries
// in XML and 100,000 in binary, and every file the former 4 MiB limit let
// in is saved again within it.
inline constexpr std::size_t kBankrollFileLimit = 8u << 20;
// The dates an entry may have: those both formats hold (XML dates are
// 32-bit seconds from 2001-01-01), 1932-12-14 00:00 to 2069-01-18 00:00 UTC.
inline constexpr double kBankrollFirstDate = -1169164800.0;
inline constexpr double kBankrollLastDate = 3125692800.0;

// Parses the file's bytes (XML or binary). nullopt with `message` set when
// they are refused. Entries are taken in numeric order of their keys.
std::optional<std::vector<Adjustment>> parseBankrollAdjustments(const std::string& bytes,
                                                                std::string* message);
// The file's bytes for a list of adjustments (entries of a hero numbered
// from "0" in list order; an entry read from the file as it was, a new one
// with "v" = cents / 100), as XML or binary.
std::string serializeBankrollAdjustments(const std::vector<Adjustment>& adjustments,
                                         bool binary = false);

// Reads the file of a data folder for the results pane: a missing or
// refused file gives no adjustments (a refusal is logged).
std::vector<Adjustment> readBankrollAdjustments(const std::string& dataFolder);

class BankrollStore {
 public:
  explicit BankrollStore(std::string dataFolder);

  // Reads the file. A missing file is an empty, writable list; a refused
  // one leaves the list empty and the store read-only.
  void load();
  bool readOnly() const { return readOnly_; }
  // Why the store is read-only, or the last save failed; "" when neither.
  const std::string& message() const { return message_; }

  const std::vector<Adjustment>& adjustments() const { return list_; }
  // Adjustments changed in memory and not yet saved.
  bool unsaved() const { return unsaved_; }

  // The changes; each saves at once and answers whether the file now
  // holds the change. On failure the change stays in memory, unsaved.
  bool add(Adjustment a, std::uint64_t* id = nullptr);
  bool replace(std::uint64_t id, Adjustment a);
  bool remove(std::uint64_t id);
  // Saves the list (nothing is written while read-only).
  bool save();

  const std::string& path() const { return path_; }
  // Whether the next save writes the binary format.
  bool binary() const { return binary_; }

 private:
  std::string path_;
  bool binary_ = false;
  std::vector<Adjustment> list_;
  std::uint64_t nextId_ = 1;
  bool readOnly_ = false;
  bool unsaved_ = false;
  std::string message_;
};

// The rows of the bankroll table: grouped by hero (in name order), each
// group newest first.
struct BankrollRow {
  std::string hero, date, value;  // the hero with his site, as "Name (PS)"
  std::uint64_t id = 0;
  int site = 0;  // the hero's site code
};
std::vector<BankrollRow> bankrollRows(const std::vector<Adjustment>& adjustments,
                                      const char* decimalSep = ".", const char* groupSep = ",");

}  // namespace tarnwick::panes
