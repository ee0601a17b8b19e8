#pragma once

// Everything an import leaves in a data folder, as rows of names and values
// that two folders can be compared by whatever row ids their stores gave:
// the sessions stores' records, the index, statistics and results rows, the
// SupportDict entries and the session files. For the tests that check that
// a data folder grown import after import ends as a fresh import of the
// same files makes it.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "model/SupportDict.h"

namespace tarnwick::testing {

// The rows a query returns, each as its columns' values in one text (blobs
// byte for byte), sorted: the rows' order and row ids do not matter.
inline std::multiset<std::string> rowsOf(const std::filesystem::path& store,
                                         const std::string& query) {
  std::multiset<std::string> rows;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(store.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << "cannot open " << store;
    sqlite3_close(db);
    return rows;
  }
  sqlite3_stmt* st = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(db, query.c_str(), -1, &st, nullptr), SQLITE_OK)
      << query << ": " << sqlite3_errmsg(db);
  while (st && sqlite3_step(st) == SQLITE_ROW) {
    std::string row;
    for (int c = 0; c < sqlite3_column_count(st); ++c) {
      const auto* bytes = static_cast<const char*>(sqlite3_column_blob(st, c));
      const int n = sqlite3_column_bytes(st, c);
      row += sqlite3_column_type(st, c) == SQLITE_NULL ? std::string("<null>")
                                                       : std::string(bytes, bytes + n);
      row += '|';
    }
    rows.insert(row);
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return rows;
}

// Every column of `table` but those named in `leaveOut` (row ids and the
// links made of them), with the names of the parents they link to.
inline std::string columnsOf(const std::filesystem::path& store, const std::string& table,
                             const std::set<std::string>& leaveOut, const std::string& alias) {
  std::string cols;
  for (const std::string& row :
       rowsOf(store, "SELECT name FROM pragma_table_info('" + table + "')")) {
    const std::string name = row.substr(0, row.size() - 1);
    if (leaveOut.count(name)) continue;
    cols += (cols.empty() ? "" : ", ") + alias + ".\"" + name + "\"";
  }
  return cols;
}

// Everything an import leaves in a data folder, named so that two folders
// compare whatever row ids their stores gave.
inline std::map<std::string, std::multiset<std::string>> contents(
    const std::filesystem::path& data) {
  std::map<std::string, std::multiset<std::string>> out;
  const std::set<std::string> links = {"id", "session_fk", "player_fk", "hand_fk"};
  for (const auto& e : std::filesystem::recursive_directory_iterator(data)) {
    const std::filesystem::path p = e.path();
    const std::string name = p.filename().string();
    const std::string where = std::filesystem::relative(p, data).string();
    if (p.extension() == ".plist" && name != "sessions.plist" &&
        name.find(".bak") == std::string::npos) {
      std::ifstream in(p, std::ios::binary);
      std::stringstream bytes;
      bytes << in.rdbuf();
      out["session file " + where].insert(bytes.str());
    }
    if (p.extension() != ".qvdb") continue;
    if (name.rfind("s1", 0) == 0) {
      out["Sessions"].merge(
          rowsOf(p, "SELECT " + columnsOf(p, "Sessions", links, "s") + " FROM Sessions s"));
      out["Players"].merge(rowsOf(p, "SELECT s.sessionid, " + columnsOf(p, "Players", links, "p") +
                                         " FROM Players p JOIN Sessions s ON p.session_fk = s.id"));
      out["Ranges"].merge(rowsOf(p, "SELECT s.sessionid, p.pxkey, " +
                                        columnsOf(p, "Ranges", links, "r") +
                                        " FROM Ranges r JOIN Players p ON "
                                        "r.player_fk = p.id JOIN Sessions s ON "
                                        "p.session_fk = s.id"));
      out["Hands"].merge(rowsOf(p, "SELECT s.sessionid, " + columnsOf(p, "Hands", links, "h") +
                                       " FROM Hands h JOIN Sessions s ON h.session_fk = s.id"));
      out["Actions"].merge(rowsOf(p, "SELECT s.sessionid, h.handid, " +
                                         columnsOf(p, "Actions", links, "a") +
                                         " FROM Actions a JOIN Hands h ON "
                                         "a.hand_fk = h.id JOIN Sessions s ON "
                                         "h.session_fk = s.id"));
    } else if (name == "s3.qvdb") {
      out["StatisticsRecords"] =
          rowsOf(p, "SELECT pl.name, se.name, se.date, " +
                        columnsOf(p, "StatisticsRecords", {"id", "player", "session"}, "r") +
                        " FROM StatisticsRecords r JOIN StatisticsPlayers pl "
                        "ON r.player = pl.id JOIN "
                        "StatisticsSessions se ON r.session = se.id");
      out["StatisticsPeriods"] =
          rowsOf(p, "SELECT pl.name, " + columnsOf(p, "StatisticsPeriods", {"id", "player"}, "r") +
                        " FROM StatisticsPeriods r JOIN StatisticsPlayers pl ON "
                        "r.player = pl.id");
      out["StatisticsTotals"] =
          rowsOf(p, "SELECT " + columnsOf(p, "StatisticsTotals", {"id"}, "t") +
                        " FROM StatisticsTotals t");
    } else {
      // The index and results stores: rows of names and values only.
      for (const std::string& row :
           rowsOf(p, "SELECT name FROM sqlite_master WHERE type = 'table'")) {
        const std::string table = row.substr(0, row.size() - 1);
        out[name + " " + table] = rowsOf(p, "SELECT * FROM \"" + table + "\"");
      }
    }
  }
  SupportDict sd(data.string());
  sd.readSupportDict();
  for (const auto& [id, entry] : sd.entries()) out["entry " + id].insert(entry.plist().toXml());
  for (const auto& [file, id] : sd.files()) out["files"].insert(file + " " + id);
  for (const auto& [file, path] : sd.skipped()) out["skipped"].insert(file + " " + path);
  return out;
}

inline void expectSameContents(const std::filesystem::path& grown,
                               const std::filesystem::path& fresh) {
  const auto a = contents(grown);
  const auto b = contents(fresh);
  for (const auto& [what, rows] : b) {
    auto it = a.find(what);
    if (it == a.end()) {
      ADD_FAILURE() << what << " missing after the imports of the growing file";
      continue;
    }
    EXPECT_EQ(it->second.size(), rows.size()) << what;
    EXPECT_TRUE(it->second == rows) << what << " differs";
  }
  for (const auto& [what, rows] : a)
    if (!b.count(what)) ADD_FAILURE() << what << " only after the imports of the growing file";
}

}  // namespace tarnwick::testing
