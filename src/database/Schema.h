#pragma once

// Compiled-in tables of every store: table and column names, foreign keys
// and indexes. SQL text is built only from these names; values are always
// bound. Names are those of the program's entities and attributes, so the
// sqlite3 shell reads the files directly; the statistics store keeps its
// counters packed (see below).

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "database/Rows.h"

namespace tarnwick {

enum class StoreKind { Sessions, Index, Statistics, Results };

enum class ColumnType { Integer, Text, Blob };

struct ColumnDef {
  std::string name;
  ColumnType type = ColumnType::Integer;
};

struct TableDef {
  std::string name;
  // With a row-id key column "id" (the tables that children point to).
  bool hasIdColumn = false;
  std::vector<ColumnDef> columns;  // besides "id"
  // Foreign key: column of this table -> "id" of the parent, deleted with it.
  std::string parentColumn;
  std::string parentTable;
  std::vector<std::vector<std::string>> indexes;
  std::vector<std::string> unique;  // one UNIQUE constraint over these columns
  // When set, the table is stored WITHOUT ROWID and clustered on these
  // columns, so the rows of one key prefix lie together on disk.
  std::vector<std::string> primaryKey = {};
};

struct StoreSchema {
  StoreKind kind;
  std::vector<TableDef> tables;
};

const StoreSchema& storeSchema(StoreKind kind);
// CREATE TABLE / CREATE INDEX statements (IF NOT EXISTS), in order.
std::vector<std::string> schemaStatements(StoreKind kind);
// The file of a single-file store relative to the data folder ("s3/s3.qvdb");
// empty for the sessions store.
std::string_view storeRelativePath(StoreKind kind);

// ---------------------------------------------------------------------------
// Hands

struct HandFieldInfo {
  HandField field;
  std::string_view prefix;  // "stack", "position", "handid"
  std::string_view suffix;  // "range" in "position3range"
  bool perSeat;
  bool text;
};

const std::array<HandFieldInfo, kHandFieldCount>& handFields();
const HandFieldInfo& handFieldInfo(HandField field);
// Column name of a field; `seat` is used by the per-seat families only.
std::string handColumnName(HandField field, int seat = 0);

// ---------------------------------------------------------------------------
// Statistics store.
//
// The sixty entities PlayerStatistics<street><position> (street 0-5, position
// 0-9) with their keys are what the statistics writer fills and the queries
// read: one row per player and session in every entity. The store keeps
// them compactly:
//
// - StatisticsPlayers (id, name) and StatisticsSessions (id, name, date):
//   integer ids of the names (exact, case-sensitive), and each session's
//   date, the sessionDate of all its rows.
// - StatisticsRecords: one row per player and session (unique per session
//   and player), with every counter of the sixty entities packed in ten
//   blobs, one per position column (named after the positions), each holding
//   that position's six streets; `counted` is 0 while the row was only
//   created and its counters were never written. Indexed by (player, date),
//   so a player's rows in a date range are one index range.
// - StatisticsPeriods: the sums of a player's records per period of
//   kStatisticsPeriodSeconds (period = floor(date / span)), packed the same
//   way, with the number of records summed. A period has a row once it holds
//   kStatisticsPeriodMinimum records, and from then on the row always sums
//   every record of the player in that period; a query reads the whole
//   periods of its range from here and only the records at its edges (and
//   those of periods without a row).
// - StatisticsTotals: the sums of all of a player's records (its id is the
//   player's id), packed the same way, with the number of records summed.
//   A player has the row once there are kStatisticsTotalsMinimum records,
//   and from then on it always sums every record of the player; a career
//   query reads this one row (or the few records of a player without it).
//   The writer keeps it, and the period sums, in the transaction that
//   writes the records.
// The packing is in statistics/PackedCounters.h.

inline constexpr int kStatisticsStreetCount = 6;
inline constexpr int kStatisticsPositionCount = 10;
inline constexpr std::array<std::string_view, kStatisticsStreetCount> kStatisticsStreets = {
    "AllStreets", "Preflop", "Flop", "Turn", "River", "Showdown"};
inline constexpr std::array<std::string_view, kStatisticsPositionCount> kStatisticsPositions = {
    "AnyPosition", "SB", "BB", "UG", "EP", "MP", "LP", "HJ", "CO", "BT"};
// The 33 counter stems of the street tables (each with suffixes A, F, S, H).
inline constexpr std::array<std::string_view, 33> kStatisticsStreetStems = {
    "VC",  "B",   "R",   "C",   "BR",  "CC",  "AI",  "UB",  "BC",  "B1",  "B2",
    "B3",  "B4",  "SCB", "S1",  "S2",  "S3",  "S4",  "FC",  "F1",  "F2",  "F3",
    "F4",  "CCB", "C1B", "C2B", "C3B", "C4B", "RCB", "R1B", "R2B", "R3B", "R4B"};
inline constexpr std::array<std::string_view, 3> kStatisticsShowdownStems = {"AI", "SC", "SW"};
inline constexpr std::array<std::string_view, 4> kStatisticsSuffixes = {"A", "F", "S", "H"};
inline constexpr std::array<std::string_view, 4> kStatisticsHandCounts = {
    "handCount", "handCountFull", "handCountShort", "handCountHeadsup"};

inline constexpr std::string_view kStatisticsPlayersTable = "StatisticsPlayers";
inline constexpr std::string_view kStatisticsSessionsTable = "StatisticsSessions";
inline constexpr std::string_view kStatisticsRecordsTable = "StatisticsRecords";
inline constexpr std::string_view kStatisticsPeriodsTable = "StatisticsPeriods";
inline constexpr std::string_view kStatisticsTotalsTable = "StatisticsTotals";
inline constexpr std::int64_t kStatisticsPeriodSeconds = 14 * 86400;
inline constexpr std::int64_t kStatisticsPeriodMinimum = 4;
inline constexpr std::int64_t kStatisticsTotalsMinimum = 4;

// The change log of the statistics store: one row per (session, date)
// written, with the sequence number of its latest write (larger than every
// number before it); a record moved to another date logs both. Triggers on
// StatisticsRecords keep it, so every writer is covered. A reader that kept
// sums asks it which dates the commits since its last look touched.
inline constexpr std::string_view kStatisticsChangesTable = "StatisticsChanges";

// The ResultsSessions columns the results pane reads (its dots, filters and
// bankroll lines), start first: the two indexes the pane reads through
// (player and start, hero flag and start) carry them all.
inline constexpr std::array<std::string_view, 14> kResultsPaneColumns = {
    "sessionDateStart", "sessionSite",  "sessionTOD",      "sessionType",   "sessionGame",
    "sessionSeats",     "sessionMod1",  "sessionMod2",     "sessionMod3",   "sessionBB",
    "sessionCurrency",  "sessionBuyin", "sessionCost",     "sessionResult"};

// The entity name "PlayerStatisticsFlopBB" for street 2, position 2; empty
// outside the ranges.
std::string_view statisticsTableName(int street, int position);
// The counter keys of an entity (132 for a street entity, 12 for Showdown;
// PlayerStatisticsShowdownBT also has "SSS"), without identity keys and
// hand counts. Empty outside the ranges.
const std::vector<std::string>& statisticsCounterColumns(int street, int position);

}  // namespace tarnwick
