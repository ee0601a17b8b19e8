#pragma once

// Hand histories imported through the real import driver into a data folder
// with the real stores, and the statistics rows read back from the
// statistics store file.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "common/TestSupport.h"
#include "import/ImportDriver.h"

namespace tarnwick::testing {

// One statistics row: its identity and every counter column of its table
// (statisticsRecordColumns order), NULL kept apart.
struct StatsRow {
  std::int64_t sessionDate = 0;
  std::vector<std::optional<std::int64_t>> values;
  bool operator==(const StatsRow&) const = default;
};
// (street, position, player, session) -> row.
using StatsRows = std::map<std::tuple<int, int, std::string, std::string>, StatsRow>;

class ImportRig {
 public:
  ImportRig();
  const std::filesystem::path& data() const { return data_; }
  const std::filesystem::path& history() const { return history_; }

  // Writes a hand-history file into the history folder.
  void write(const std::string& name, const std::string& text);
  // Imports the history folder (a fresh driver and fresh stores each time,
  // as a new launch would). `withStatistics` false leaves the statistics
  // hooks out.
  ImportCounts import(bool withStatistics = true);
  // Imports `folder` instead of the rig's own history folder.
  ImportCounts importFolder(const std::filesystem::path& folder, bool withStatistics = true);

  // Every row of the sixty tables; the number of rows per (table, player,
  // session) beyond one goes to *duplicates.
  StatsRows rows(int* duplicates = nullptr) const;
  std::string statisticsPath() const { return (data_ / "s3" / "s3.qvdb").string(); }

 private:
  ScratchDir dir_;
  std::filesystem::path data_, history_;
};

// The value of a key of a player's row of a session (the player's first
// session when `session` is empty); nullopt when NULL or when the row is
// missing.
std::optional<std::int64_t> rowValue(const StatsRows& rows, int street, int position,
                                     const std::string& player, const std::string& key,
                                     const std::string& session = {});

}  // namespace tarnwick::testing
