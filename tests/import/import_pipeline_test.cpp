// The import that reads and parses sessions on worker threads ahead of the
// thread that stores them must store exactly what the import that reads one
// session at a time stores: every row of every store file, the support
// dictionary, the session files, and what a cancel keeps. The two imports
// run side by side into two data folders and their stores are compared row
// by row.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/TestSupport.h"
#include "import/HeadlessImport.h"
#include "platform/fs/AtomicFile.h"
#include "support/ImportTestSupport.h"
#include "../../bench/support/HistoryGenerator.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;

std::string cellText(sqlite3_stmt* s, int col) {
  switch (sqlite3_column_type(s, col)) {
    case SQLITE_NULL:
      return "NULL";
    case SQLITE_BLOB: {
      const auto* p = static_cast<const unsigned char*>(sqlite3_column_blob(s, col));
      const int n = sqlite3_column_bytes(s, col);
      static const char* hex = "0123456789abcdef";
      std::string out = "x'";
      for (int i = 0; i < n; ++i) {
        out += hex[p[i] >> 4];
        out += hex[p[i] & 15];
      }
      return out + "'";
    }
    default: {
      const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, col));
      return t ? "'" + std::string(t) + "'" : "NULL";
    }
  }
}

// Every row of every table of one store file, rowids included, in rowid
// order: table name -> rows.
std::map<std::string, std::vector<std::string>> tableRows(const fs::path& file) {
  std::map<std::string, std::vector<std::string>> out;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << "cannot open " << file;
    sqlite3_close(db);
    return out;
  }
  std::vector<std::pair<std::string, bool>> tables;  // name, has a rowid
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db,
                     "SELECT name, sql LIKE '%WITHOUT ROWID%' FROM sqlite_master "
                     "WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name",
                     -1, &s, nullptr);
  while (sqlite3_step(s) == SQLITE_ROW)
    tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)),
                        sqlite3_column_int(s, 1) == 0);
  sqlite3_finalize(s);
  for (const auto& [name, rowid] : tables) {
    // Table names come from the file's own schema.
    const std::string sql = "SELECT " + std::string(rowid ? "rowid, " : "") + "* FROM \"" +
                            name + "\" ORDER BY 1";
    EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr), SQLITE_OK) << sql;
    auto& rows = out[name];
    while (sqlite3_step(s) == SQLITE_ROW) {
      std::string row;
      for (int c = 0; c < sqlite3_column_count(s); ++c) row += cellText(s, c) + "|";
      rows.push_back(std::move(row));
    }
    sqlite3_finalize(s);
  }
  sqlite3_close(db);
  return out;
}

// What an import leaves in a data folder, to compare: the rows of every
// store file, the bytes of every other file below the top folder (the
// session files), and the support dictionary less the measured import rate.
struct Stored {
  std::map<std::string, std::map<std::string, std::vector<std::string>>> stores;
  std::map<std::string, std::string> files;
  PlistValue supportDict;
  int sessions = 0;
};

Stored stored(const fs::path& data, SupportDict& sd) {
  Stored out;
  for (const auto& e : fs::recursive_directory_iterator(data)) {
    if (!e.is_regular_file()) continue;
    const std::string rel = fs::relative(e.path(), data).string();
    const std::string name = e.path().filename().string();
    EXPECT_NE(name.front(), '.') << "a temporary file was left: " << rel;
    if (name.ends_with(".qvdb"))
      out.stores[rel] = tableRows(e.path());
    else if (rel.find('/') != std::string::npos && !name.ends_with("-wal") &&
             !name.ends_with("-shm"))
      out.files[rel] = readWholeFile(e.path().string()).value_or("unreadable");
  }
  out.supportDict = sd.snapshot();
  out.supportDict.erase(SupportDict::kImportRate);
  for (const auto& [id, entry] : sd.entries())
    if (!entry.hasError()) ++out.sessions;
  return out;
}

void expectSame(const Stored& serial, const Stored& pipelined) {
  EXPECT_EQ(serial.sessions, pipelined.sessions);
  EXPECT_TRUE(serial.supportDict == pipelined.supportDict)
      << serial.supportDict.toXml() << "\n---\n" << pipelined.supportDict.toXml();
  ASSERT_EQ(serial.stores.size(), pipelined.stores.size());
  for (const auto& [file, tables] : serial.stores) {
    auto other = pipelined.stores.find(file);
    ASSERT_NE(other, pipelined.stores.end()) << file;
    for (const auto& [table, rows] : tables) {
      auto it = other->second.find(table);
      ASSERT_NE(it, other->second.end()) << file << " " << table;
      ASSERT_EQ(rows.size(), it->second.size()) << file << " " << table;
      for (std::size_t r = 0; r < rows.size(); ++r)
        ASSERT_EQ(rows[r], it->second[r]) << file << " " << table << " row " << r;
    }
  }
  EXPECT_EQ(serial.files.size(), pipelined.files.size());
  for (const auto& [file, bytes] : serial.files) {
    auto it = pipelined.files.find(file);
    ASSERT_NE(it, pipelined.files.end()) << file;
    EXPECT_TRUE(bytes == it->second) << file;
  }
}

// One import of `history` into `data`: `threads` reading ahead with the
// stores' work prepared on them, or 0 for the serial import, where the
// import thread reads each session in turn and the stores derive and count
// it from what they stored. A cancel, when asked, comes while the
// `cancelAt`-th session (counting from 1) is being stored, just after the
// sessions store took it.
Stored importWith(const fs::path& history, const fs::path& data, int threads,
                  std::optional<int> cancelAt = std::nullopt, int* newSessions = nullptr) {
  fs::create_directories(data);
  HeadlessImport import(data.string(), {history.string() + "/"});
  EXPECT_TRUE(import.storeProblems().empty());
  // The serial import prepares nothing ahead.
  struct Serial : ForwardingImportStores {
    using ForwardingImportStores::ForwardingImportStores;
    std::shared_ptr<const PreparedStores> prepareStores(const std::string&, const SessionEntry&,
                                                        const SessionFile&) override {
      return nullptr;
    }
  };
  Serial serial(import.database());
  ImportStores& stores = threads == 0 ? static_cast<ImportStores&>(serial) : import.database();
  if (threads == 0) threads = 1;
  // Cancels the import when the session list takes its `cancelAt`-th session.
  struct Cancelling : ImportUi {
    ImportDriver* running = nullptr;
    std::optional<int> cancelAt;
    int added = 0;
    void addNewSessionToAllSessionsDict(const std::string&) override {
      if (++added == cancelAt) running->endadding();
    }
  } ui;
  ui.cancelAt = cancelAt;
  {
    ImportDriver driver(import.supportDict(), data.string(), stores, ui);
    driver.importThreads = threads;
    driver.liveWindowSeconds = -1;
    ui.running = &driver;
    EXPECT_TRUE(driver.parseHistoryFiles(ImportDriver::Sender::Menu));
    if (newSessions) *newSessions = driver.lastCounts().newSessions;
  }
  import.finish();
  return stored(data, import.supportDict());
}

class PipelineTest : public testing::QuietImportTest {
 protected:
  // Imports `history` serially and with four threads ahead, with each
  // cancel point, and compares the stores.
  void compareImports(const fs::path& history, int minimumSessions) {
    for (std::optional<int> cancelAt : {std::optional<int>(), std::optional<int>(1),
                                        std::optional<int>(7)}) {
      SCOPED_TRACE(cancelAt ? "cancel in session " + std::to_string(*cancelAt) : "no cancel");
      const std::string tag = cancelAt ? std::to_string(*cancelAt) : "all";
      int serialNew = 0, pipelinedNew = 0;
      const Stored serial =
          importWith(history, dir_.path() / ("serial-" + tag), 0, cancelAt, &serialNew);
      const Stored pipelined =
          importWith(history, dir_.path() / ("pipelined-" + tag), 4, cancelAt, &pipelinedNew);
      EXPECT_EQ(serialNew, pipelinedNew);
      if (cancelAt)
        EXPECT_EQ(serialNew, *cancelAt);
      else
        EXPECT_GE(serial.sessions, minimumSessions);
      expectSame(serial, pipelined);
    }
  }
  testing::ScratchDir dir_;
};

TEST_F(PipelineTest, CorpusStoresEqualTheSerialImport) {
  TARNWICK_REQUIRE_CORPUS(corpus);
  compareImports(corpus, 20);
}

TEST_F(PipelineTest, GeneratedFolderStoresEqualTheSerialImport) {
  bench::HistoryOptions options;
  options.totalHands = 2400;
  options.sessions = 40;
  options.cutShare = 0.1;  // files cut inside their last hand too
  const fs::path history = dir_.path() / "history";
  bench::generateHistory(history.string(), options);
  compareImports(history, 36);
}

}  // namespace
}  // namespace tarnwick
