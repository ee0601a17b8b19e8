/*
 * Runs hand-history files through a headless import into a scratch data folder and reads the
 * resulting statistics back as plain rows. A test writes files, imports them, then calls rows,
 * which opens the store file on a connection of its own. rowValue searches the returned map and
 * does not touch the store.
 */
#include "statistics/support/ImportRig.h"

#include "database/Schema.h"
#include "import/HeadlessImport.h"
#include "platform/fs/AtomicFile.h"
#include "platform/sql/Sql.h"
#include "statistics/StatisticsStore.h"
#include "statistics/StatisticsWriter.h"

namespace tarnwick::testing {

namespace fs = std::filesystem;

// Both paths are built from dir_, which the class declares first so that it exists by then.
ImportRig::ImportRig() : data_(dir_.path() / "data"), history_(dir_.path() / "history") {
  fs::create_directories(data_);
  fs::create_directories(history_);
}

void ImportRig::write(const std::string& name, const std::string& text) {
  EXPECT_TRUE(writeFileAtomically((history_ / name).string(), text));
}

ImportCounts ImportRig::import(bool withStatistics) { return importFolder(history_, withStatistics); }

ImportCounts ImportRig::importFolder(const fs::path& folder, bool withStatistics) {
  HeadlessImport import(data_.string(), {folder.string() + "/"});
  EXPECT_TRUE(import.storeProblems().empty());
  if (!withStatistics) import.withoutStatistics();
  EXPECT_TRUE(import.run(ImportDriver::Sender::Menu, -1));
  return import.lastCounts();
}

StatsRows ImportRig::rows(int* duplicates) const {
  StatsRows out;
  // Zeroed before the open, so a failed open still leaves a defined count.
  if (duplicates) *duplicates = 0;
  sql::Connection c = sql::Connection::open(statisticsPath(), {false, true}, "test");
  EXPECT_TRUE(c.valid());
  if (!c) return out;
  // Every entity row of every record, as the row lookup reads it.
  statistics::StatisticsStore store(c, "test");
  EXPECT_TRUE(store.forEachRecord([&](const std::string& player, const std::string& session,
                                      const statistics::StoredRecord& record) {
    for (int s = 0; s < kStatisticsStreetCount; ++s)
      for (int p = 0; p < kStatisticsPositionCount; ++p) {
        const int entity = statistics::entityOf(s, p);
        if (!record.counters.present(entity)) continue;
        const StatsRow r{record.date, statistics::statisticsRowValues(record, s, p)};
        // emplace keeps the first row of a key; three rows with one key leave the first one's
        // values and a count of 2.
        auto [it, inserted] = out.emplace(std::make_tuple(s, p, player, session), r);
        if (!inserted && duplicates) ++*duplicates;
      }
  }));
  return out;
}

std::optional<std::int64_t> rowValue(const StatsRows& rows, int street, int position,
                                     const std::string& player, const std::string& key,
                                     const std::string& session) {
  // An empty session sorts before any other, so this lands on the player's first session in string
  // order, not by date: "10" comes before "9".
  const auto it = rows.lower_bound(std::make_tuple(street, position, player, session));
  // lower_bound may stop at the next player or table, so the key found is compared again.
  if (it == rows.end() || std::get<0>(it->first) != street ||
      std::get<1>(it->first) != position || std::get<2>(it->first) != player ||
      (!session.empty() && std::get<3>(it->first) != session))
    return std::nullopt;
  const auto& cols = statistics::statisticsRecordColumns(street, position);
  for (std::size_t i = 0; i < cols.size(); ++i)
    if (cols[i] == key) return it->second.values[i];
  // An unknown key fails the test, while a missing row is a quiet nullopt.
  ADD_FAILURE() << "no key " << key;
  return std::nullopt;
}

}  // namespace tarnwick::testing
