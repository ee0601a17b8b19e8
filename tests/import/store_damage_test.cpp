// A store file damaged or taken away between runs: the next start names it
// (the sentence the player reads) for the rebuild, and so does each import
// after it, whatever the damage; a shard no session was ever stored into is
// not told.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "common/FifoWatchdog.h"
#include "common/TestSupport.h"
#include "database/StoreContexts.h"
#include "import/HeadlessImport.h"
#include "import/HistoryFolders.h"
#include "support/ImportTestSupport.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;
using testing::psHand;
using testing::ScratchDir;
using testing::writeText;

class StoreDamageTest : public testing::QuietImportTest {};

void exec(const fs::path& file, const std::string& sqlText) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  const int rc = sqlite3_exec(db, sqlText.c_str(), nullptr, nullptr, &error);
  sqlite3_close(db);
  ASSERT_EQ(rc, SQLITE_OK) << (error ? error : "");
}

// Zeroes every page of a store file after the first (the schema's), so the
// file still opens and names its tables but their rows are gone.
void zeroPagesAfterTheFirst(const fs::path& file) {
  std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
  unsigned char header[18];
  f.read(reinterpret_cast<char*>(header), sizeof header);
  const std::size_t page = header[16] << 8 | header[17];
  const std::size_t size = fs::file_size(file);
  ASSERT_GT(size, page);
  f.seekp(static_cast<std::streamoff>(page));
  const std::string zeros(size - page, '\0');
  f.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
}

// The sessions stored at a first run: two cash tables on 12 May 2009, both
// in the shard of its second week.
// A run of the command-line import: what it printed (both streams, as the
// command joins them) and how it ended.
struct ToolRun {
  bool started = false;
  std::string out;
  int status = -1;
};
ToolRun runTool(const std::string& command) {
  ToolRun run;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return run;
  run.started = true;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    run.out.append(buffer, n);
  run.status = ::pclose(pipe);
  return run;
}

struct StoredFolder {
  ScratchDir dir;
  fs::path data = dir / "data";
  fs::path histories = dir / "hh";

  StoredFolder() {
    writeText(histories / "a.txt", psHand(1, "Aludra IV") + psHand(2, "Aludra IV"));
    writeText(histories / "b.txt", psHand(3, "Canopus") + psHand(4, "Canopus"));
    HeadlessImport imp(data.string(), {histories.string()});
    EXPECT_TRUE(imp.storeProblems().empty());
    imp.run(ImportDriver::Sender::Menu);
    EXPECT_EQ(imp.lastCounts().newSessions, 2);
  }
};

std::vector<std::string> told(const std::vector<StoreProblem>& problems, const fs::path& data) {
  std::vector<std::string> out;
  for (const StoreProblem& p : problems) out.push_back(describeStore(p, data));
  return out;
}

TEST_F(StoreDamageTest, EachStoreDamagedInEachWayIsToldAtStartAndAtEachImport) {
  using Damage = std::function<void(const fs::path& file)>;
  const Damage deleted = [](const fs::path& f) { fs::remove(f); };
  const Damage emptied = [](const fs::path& f) { fs::resize_file(f, 0); };
  const Damage folder = [](const fs::path& f) {
    fs::remove(f);
    fs::create_directories(f / "inside");
  };
  const Damage fifo = [](const fs::path& f) {
    fs::remove(f);
    ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0);
  };
  const Damage loop = [](const fs::path& f) {
    fs::remove(f);
    fs::create_symlink(f.filename().string() + ".other", f);
    fs::create_symlink(f.filename(), f.string() + ".other");
  };
  const Damage zeroedHeader = [](const fs::path& f) {
    std::fstream(f, std::ios::in | std::ios::out | std::ios::binary).write(
        std::string(100, '\0').data(), 100);
  };
  const Damage zeroedPages = zeroPagesAfterTheFirst;
  auto zeroedPage = [](int page) {
    return Damage([page](const fs::path& f) {
      ASSERT_GT(fs::file_size(f), static_cast<std::uintmax_t>(page) * 4096);
      std::fstream(f, std::ios::in | std::ios::out | std::ios::binary)
          .seekp((page - 1) * 4096)
          .write(std::string(4096, '\0').data(), 4096);
    });
  };
  auto sql = [](std::string text) {
    return Damage([text](const fs::path& f) { exec(f, text); });
  };
  // The first page of a table's own rows (its root), zeroed: its index
  // still holds its keys.
  auto zeroedRootOf = [](std::string table) {
    return Damage([table](const fs::path& f) {
      sqlite3* db = nullptr;
      ASSERT_EQ(sqlite3_open(f.c_str(), &db), SQLITE_OK);
      sqlite3_stmt* s = nullptr;
      sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_master WHERE name = ?1", -1, &s,
                         nullptr);
      sqlite3_bind_text(s, 1, table.c_str(), -1, SQLITE_TRANSIENT);
      const int page = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int(s, 0) : 0;
      sqlite3_finalize(s);
      sqlite3_close(db);
      ASSERT_GT(page, 1);
      std::fstream(f, std::ios::in | std::ios::out | std::ios::binary)
          .seekp((page - 1) * 4096)
          .write(std::string(4096, '\0').data(), 4096);
    });
  };

  const std::string shard = "2009/5/s12.qvdb";
  const char* missing = " is missing.";
  const char* lost = " has lost sessions stored in it.";
  const char* damaged = " is damaged.";
  struct Case {
    const char* what;
    std::string file;   // relative to the data folder
    const char* store;  // as told
    Damage damage;
    const char* how;    // the end of the sentence
  };
  const Case cases[] = {
      {"shard deleted", shard, "sessions", deleted, missing},
      {"shard emptied", shard, "sessions", emptied, lost},
      {"shard a folder", shard, "sessions", folder, damaged},
      {"shard a FIFO", shard, "sessions", fifo, damaged},
      {"shard a link in a loop", shard, "sessions", loop, damaged},
      {"shard header zeroed", shard, "sessions", zeroedHeader, damaged},
      {"shard pages zeroed", shard, "sessions", zeroedPages, damaged},
      {"shard sessions deleted", shard, "sessions", sql("DELETE FROM Sessions"), lost},
      {"shard column dropped", shard, "sessions",
       sql("ALTER TABLE Hands DROP COLUMN madehandsriver"), damaged},
      {"shard a Hands page zeroed", shard, "sessions", zeroedRootOf("Hands"), damaged},
      {"shard half its Hands rows deleted", shard, "sessions",
       sql("DELETE FROM Hands WHERE rowid % 2 = 1"), lost},
      {"shard a session's Hands rows deleted", shard, "sessions",
       sql("DELETE FROM Hands WHERE session_fk = 1"), lost},
      {"index deleted", "s2/s2.qvdb", "index", deleted, lost},
      {"index emptied", "s2/s2.qvdb", "index", emptied, lost},
      {"index a FIFO", "s2/s2.qvdb", "index", fifo, damaged},
      {"index a link in a loop", "s2/s2.qvdb", "index", loop, damaged},
      {"index pages zeroed", "s2/s2.qvdb", "index", zeroedPages, damaged},
      {"index column dropped", "s2/s2.qvdb", "index",
       sql("ALTER TABLE DateSessions DROP COLUMN timeZoneString"), damaged},
      {"index rows deleted", "s2/s2.qvdb", "index",
       sql("DELETE FROM DateSessions WHERE rowid = 1"), lost},
      {"index one page zeroed", "s2/s2.qvdb", "index", zeroedPage(4), damaged},
      {"index a table's page zeroed", "s2/s2.qvdb", "index", zeroedRootOf("PlayerSessions"),
       damaged},
      {"results deleted", "s4/s4.qvdb", "results", deleted, lost},
      {"results emptied", "s4/s4.qvdb", "results", emptied, lost},
      {"results a folder", "s4/s4.qvdb", "results", folder, damaged},
      {"results pages zeroed", "s4/s4.qvdb", "results", zeroedPages, damaged},
      {"results column dropped", "s4/s4.qvdb", "results",
       sql("ALTER TABLE ResultsSessions DROP COLUMN sessionTZString"), damaged},
      {"results rows deleted", "s4/s4.qvdb", "results",
       sql("DELETE FROM ResultsSessions WHERE sessionName LIKE 'Canopus%'"), lost},
      {"results half its rows deleted", "s4/s4.qvdb", "results",
       sql("DELETE FROM ResultsSessions WHERE rowid % 2 = 0"), lost},
      {"results one page zeroed", "s4/s4.qvdb", "results", zeroedPage(3), damaged},
      {"statistics a FIFO", "s3/s3.qvdb", "statistics", fifo, damaged},
      {"statistics deleted", "s3/s3.qvdb", "statistics", deleted, lost},
      {"statistics emptied", "s3/s3.qvdb", "statistics", emptied, lost},
      {"statistics half its records deleted", "s3/s3.qvdb", "statistics",
       sql("DELETE FROM StatisticsRecords WHERE rowid % 2 = 0"), lost},
      {"statistics a session's records deleted", "s3/s3.qvdb", "statistics",
       sql("DELETE FROM StatisticsRecords WHERE session = 1"), lost},
      {"statistics half its players' names deleted", "s3/s3.qvdb", "statistics",
       sql("DELETE FROM StatisticsPlayers WHERE rowid % 2 = 0"), lost},
      {"statistics one page zeroed", "s3/s3.qvdb", "statistics", zeroedPage(4), damaged},
      {"statistics pages zeroed", "s3/s3.qvdb", "statistics", zeroedPages, damaged},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StoredFolder stored;
    const fs::path file = stored.data / c.file;
    c.damage(file);
    const std::string sentence = std::string("The ") + c.store + " store (" + c.file + ")" + c.how;
    // Nothing waits on a FIFO in a store's place.
    testing::FifoWatchdog watchdog({file});

    HeadlessImport start(stored.data.string(), {stored.histories.string()});
    EXPECT_EQ(told(start.storeProblems(), stored.data), std::vector<std::string>{sentence});
    // The import that follows stores a session of June (a shard not made
    // before) and tells the damage again.
    std::string june = psHand(5, "Mira");
    june.replace(june.find("2009/05/12"), 10, "2009/06/12");
    writeText(stored.histories / "c.txt", june);
    start.run(ImportDriver::Sender::Menu);
    EXPECT_EQ(start.lastCounts().newSessions, 1);
    EXPECT_EQ(start.lastCounts().damagedStores, std::vector<std::string>{sentence});
    start.finish();
    EXPECT_FALSE(watchdog.fired());
  }
}

// Whether `table` is in the store file `file`.
bool hasTable(const fs::path& file, const std::string& table) {
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1", -1,
                     &s, nullptr);
  sqlite3_bind_text(s, 1, table.c_str(), -1, SQLITE_TRANSIENT);
  const bool found = sqlite3_step(s) == SQLITE_ROW;
  sqlite3_finalize(s);
  sqlite3_close(db);
  return found;
}

// A store that lost one of its tables (dropped by hand, say) is damaged:
// named at the start, with the rebuild offered, and by the command-line
// import, which ends with status 1; the table is not made anew, empty,
// in its place, and what is imported meanwhile is not skipped for it. A
// fresh folder still gets every table.
TEST_F(StoreDamageTest, AStoreThatLostATableIsNamedAndNotMadeAgain) {
  const fs::path tool = fs::read_symlink("/proc/self/exe").parent_path() / "tarnwick-import";
  ASSERT_TRUE(fs::exists(tool)) << tool;
  const struct {
    const char* file;   // relative to the data folder
    const char* store;  // as told
    const char* table;
  } cases[] = {
      {"s2/s2.qvdb", "index", "PlayerSessions"},
      {"s2/s2.qvdb", "index", "LimitStakesSessions"},
      {"s3/s3.qvdb", "statistics", "StatisticsTotals"},
      {"s3/s3.qvdb", "statistics", "StatisticsPlayers"},
      {"s4/s4.qvdb", "results", "ResultsHeroes"},
      {"2009/5/s12.qvdb", "sessions", "Actions"},
      {"2009/5/s12.qvdb", "sessions", "Ranges"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " without " + c.table);
    StoredFolder stored;
    const fs::path file = stored.data / c.file;
    ASSERT_TRUE(hasTable(file, c.table));
    exec(file, std::string("DROP TABLE ") + c.table);
    const std::string sentence =
        std::string("The ") + c.store + " store (" + c.file + ") is damaged.";
    {
      HeadlessImport start(stored.data.string(), {stored.histories.string()});
      EXPECT_EQ(told(start.storeProblems(), stored.data), std::vector<std::string>{sentence});
    }
    const std::string command = tool.string() + " --data '" + stored.data.string() +
                                "' --folder '" + stored.histories.string() + "' 2>&1";
    const ToolRun run = runTool(command);
    ASSERT_TRUE(run.started);
    const std::string& out = run.out;
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 1) << run.status;
    EXPECT_NE(out.find(sentence + "\nRebuild the database"), std::string::npos) << out;
    EXPECT_FALSE(hasTable(file, c.table));
  }
  // A session of the month part whose store lost a table is not skipped
  // for good meanwhile: each import reads its file again, and stores it
  // once the store is made anew (as the rebuild makes it).
  {
    StoredFolder stored;
    const fs::path shard = stored.data / "2009/5/s12.qvdb";
    exec(shard, "DROP TABLE Actions");
    writeText(stored.histories / "c.txt", psHand(5, "Mira"));
    {
      HeadlessImport imp(stored.data.string(), {stored.histories.string()});
      imp.run(ImportDriver::Sender::Menu);
      EXPECT_EQ(imp.lastCounts().newSessions, 0);
      EXPECT_EQ(imp.lastCounts().skippedSessions, 0);
      EXPECT_TRUE(listSkippedFiles(imp.supportDict()).empty());
    }
    fs::remove(shard);
    HeadlessImport imp(stored.data.string(), {stored.histories.string()});
    imp.run(ImportDriver::Sender::Menu);
    EXPECT_EQ(imp.lastCounts().newSessions, 1);
  }
  // Nothing stored yet: every table is made.
  ScratchDir fresh;
  HeadlessImport(fresh.path().string(), {}).finish();
  for (const auto& c : cases) {
    if (std::string(c.file).starts_with("s")) {
      EXPECT_TRUE(hasTable(fresh.path() / c.file, c.table)) << c.file << " " << c.table;
    }
  }
}

// The session list that lost entries of stored sessions, and stored
// sessions whose files are missing or cannot be read: told at the start,
// with the rebuild offered as for a store. The import that follows goes on
// (it lists again the sessions of the files it reads again) and leaves the
// telling to the start.
TEST_F(StoreDamageTest, ALostListEntryAndStoredSessionsWithoutTheirFilesAreTold) {
  // The session file of the Aludra IV table (in the folder of May 2009).
  auto aludraFile = [](const StoredFolder& f) {
    for (const auto& e : fs::directory_iterator(f.data / "2009" / "5"))
      if (e.path().filename().string().starts_with("Aludra IV")) return e.path();
    ADD_FAILURE() << "no session file of Aludra IV";
    return fs::path();
  };
  auto fileSentence = [&](const StoredFolder& f, const char* how) {
    return "The file of a stored session (2009/5/" + aludraFile(f).filename().string() + ")" + how;
  };
  struct Case {
    const char* what;
    // Damages the folder and gives the sentence told.
    std::function<std::string(StoredFolder&)> damage;
  };
  const Case cases[] = {
      {"an entry gone from the list",
       [](StoredFolder& f) {
         const std::string path = (f.data / "sessions.plist").string();
         PlistValue sd = PlistValue::readFile(path).value();
         std::string id;
         for (const auto& [key, value] : sd.dictItems())
           if (key.starts_with("Aludra IV")) id = key;
         EXPECT_TRUE(sd.erase(id));
         EXPECT_TRUE(sd.writeFile(path));
         return "The session list (sessions.plist) has lost a session the stores hold: " + id +
                ".";
       }},
      {"both entries gone from the list",
       [](StoredFolder& f) {
         const std::string path = (f.data / "sessions.plist").string();
         PlistValue sd = PlistValue::readFile(path).value();
         std::vector<std::string> ids;
         for (const auto& [key, value] : sd.dictItems())
           if (value.isDict() && !SupportDict::isSpecialKey(key)) ids.push_back(key);
         EXPECT_EQ(ids.size(), 2u);
         for (const std::string& id : ids) EXPECT_TRUE(sd.erase(id));
         EXPECT_TRUE(sd.writeFile(path));
         // Named in the order of their ids.
         std::sort(ids.begin(), ids.end());
         return "The session list (sessions.plist) has lost 2 sessions the stores hold: " +
                ids[0] + ", " + ids[1] + ".";
       }},
      {"a session file deleted",
       [&](StoredFolder& f) {
         const std::string told = fileSentence(f, " is missing.");
         fs::remove(aludraFile(f));
         return told;
       }},
      {"a session file emptied",
       [&](StoredFolder& f) {
         fs::resize_file(aludraFile(f), 0);
         return fileSentence(f, " cannot be read.");
       }},
      {"a session file cut",
       [&](StoredFolder& f) {
         fs::resize_file(aludraFile(f), fs::file_size(aludraFile(f)) / 2);
         return fileSentence(f, " cannot be read.");
       }},
      {"a session file overwritten",
       [&](StoredFolder& f) {
         writeText(aludraFile(f), std::string(300, 'x'));
         return fileSentence(f, " cannot be read.");
       }},
      {"a session file's end overwritten",
       [&](StoredFolder& f) {
         const fs::path file = aludraFile(f);
         std::fstream(file, std::ios::in | std::ios::out | std::ios::binary)
             .seekp(static_cast<std::streamoff>(fs::file_size(file) - 20))
             .write(std::string(20, 'x').data(), 20);
         return fileSentence(f, " cannot be read.");
       }},
      {"a folder in a session file's place",
       [&](StoredFolder& f) {
         const fs::path file = aludraFile(f);
         fs::remove(file);
         fs::create_directory(file);
         return fileSentence(f, " cannot be read.");
       }},
      {"both session files deleted",
       [](StoredFolder& f) {
         std::vector<fs::path> files;
         for (const auto& e : fs::directory_iterator(f.data / "2009" / "5"))
           if (e.path().extension() == ".plist") files.push_back(e.path());
         EXPECT_EQ(files.size(), 2u);
         for (const fs::path& p : files) fs::remove(p);
         return std::string("The files of 2 stored sessions are missing (2009/5/");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StoredFolder stored;
    const std::string sentence = c.damage(stored);
    HeadlessImport start(stored.data.string(), {stored.histories.string()});
    const std::vector<std::string> sentences = told(start.storeProblems(), stored.data);
    ASSERT_EQ(sentences.size(), 1u);
    EXPECT_TRUE(sentences[0].starts_with(sentence)) << sentences[0];
    writeText(stored.histories / "c.txt", psHand(5, "Mira"));
    start.run(ImportDriver::Sender::Menu);
    EXPECT_GE(start.lastCounts().newSessions, 1);
    EXPECT_TRUE(start.lastCounts().damagedStores.empty());
  }
}

// Shards never made (no session stored in their month part), files that
// yield no session, and sessions whose records an import left to write
// again (as a stop leaves them) are not taken for lost ones.
TEST_F(StoreDamageTest, WhatWasNeverStoredIsNotTold) {
  StoredFolder stored;
  writeText(stored.histories / "bad.txt", "PokerStars Game #1: nothing else\n");
  {
    HeadlessImport again(stored.data.string(), {stored.histories.string()});
    EXPECT_TRUE(again.storeProblems().empty());
    again.run(ImportDriver::Sender::Menu);
    EXPECT_TRUE(again.lastCounts().damagedStores.empty());
    for (const std::string& id : again.supportDict().sessionIds())
      again.supportDict().updateEntry(id, [](SessionEntry& e) { e.setWritersPending(); });
  }
  exec(stored.data / "s2/s2.qvdb", "DELETE FROM DateSessions");
  exec(stored.data / "s4/s4.qvdb", "DELETE FROM ResultsSessions");
  HeadlessImport third(stored.data.string(), {stored.histories.string()});
  EXPECT_TRUE(third.storeProblems().empty());
}


// The command-line import tells each store problem in the sentence the
// window shows, says how to rebuild, and ends with status 1.
TEST_F(StoreDamageTest, TheCommandLineImportTellsEachProblemAsTheWindowDoes) {
  const fs::path tool = fs::read_symlink("/proc/self/exe").parent_path() / "tarnwick-import";
  ASSERT_TRUE(fs::exists(tool)) << tool;
  struct Case {
    const char* what;
    std::function<std::string(StoredFolder&)> damage;  // gives the sentence told
  };
  auto sessionFile = [](const StoredFolder& f) {
    for (const auto& e : fs::directory_iterator(f.data / "2009" / "5"))
      if (e.path().extension() == ".plist") return e.path();
    return fs::path();
  };
  std::vector<Case> cases = {
      {"index store with a zeroed page",
       [](StoredFolder& f) {
         std::fstream(f.data / "s2/s2.qvdb", std::ios::in | std::ios::out | std::ios::binary)
             .seekp(3 * 4096)
             .write(std::string(4096, '\0').data(), 4096);
         return std::string("The index store (s2/s2.qvdb) is damaged.");
       }},
      {"shard with half its hands deleted",
       [](StoredFolder& f) {
         exec(f.data / "2009/5/s12.qvdb", "DELETE FROM Hands WHERE rowid % 2 = 1");
         return std::string("The sessions store (2009/5/s12.qvdb) has lost sessions stored in it.");
       }},
      {"a folder in a session file's place",
       [&](StoredFolder& f) {
         const fs::path file = sessionFile(f);
         fs::remove(file);
         fs::create_directory(file);
         return "The file of a stored session (2009/5/" + file.filename().string() +
                ") cannot be read.";
       }},
  };
  // A file without the right to read it (which root has whatever the mode).
  if (::geteuid() != 0)
    cases.push_back({"a session file without the right to read it", [&](StoredFolder& f) {
                       const fs::path file = sessionFile(f);
                       fs::permissions(file, fs::perms::none);
                       return "The file of a stored session (2009/5/" +
                              file.filename().string() + ") cannot be read.";
                     }});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StoredFolder stored;
    const std::string sentence = c.damage(stored);
    const std::string command = tool.string() + " --data '" + stored.data.string() +
                                "' --folder '" + stored.histories.string() + "' 2>&1";
    const ToolRun run = runTool(command);
    ASSERT_TRUE(run.started);
    const std::string& out = run.out;
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 1) << run.status;
    EXPECT_NE(out.find(sentence + "\nRebuild the database (Tarnwick's File menu, Rebuild "
                                  "Database...) to make it again.\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("store problem"), std::string::npos) << out;
  }
}


// The session list's lost sessions are named: the first few by their ids
// and the number of the others.
TEST_F(StoreDamageTest, TheLostSessionsOfTheListAreNamedAFewAndACount) {
  const fs::path data = "/d";
  const std::string start = "The session list (sessions.plist) has lost ";
  struct Case {
    int lost;
    std::vector<std::string> names;
    std::string told;
  };
  const Case cases[] = {
      {1, {"PS 1"}, "a session the stores hold: PS 1."},
      {3, {"A", "B", "C"}, "3 sessions the stores hold: A, B, C."},
      {4, {"A", "B", "C"}, "4 sessions the stores hold: A, B, C and 1 other."},
      {47, {"A", "B", "C"}, "47 sessions the stores hold: A, B, C and 44 others."},
  };
  for (const Case& c : cases)
    EXPECT_EQ(describeStore({"/d/sessions.plist", StoreStatus::Lost, c.lost, c.names}, data),
              start + c.told);
}


// Many stores with one problem are told in one sentence, with a few of
// them named and the others counted; a kind with one store as before.
TEST_F(StoreDamageTest, StoresWithOneProblemAreToldInOneSentence) {
  const fs::path data = "/d";
  auto shard = [](int year, int month, int part, StoreStatus status, std::int64_t version = 0) {
    return StoreProblem{"/d/" + std::to_string(year) + "/" + std::to_string(month) + "/s1" +
                            std::to_string(part) + ".qvdb",
                        status, 0, {}, version};
  };
  auto single = [](const char* relative, StoreStatus status, std::int64_t version = 0) {
    return StoreProblem{std::string("/d/") + relative, status, 0, {}, version};
  };
  // An earlier version's folder: 110 months of play and the three stores.
  std::vector<StoreProblem> earlier;
  for (int m = 0; m < 110; ++m)
    earlier.push_back(shard(2005 + m / 12, m % 12 + 1, 1, StoreStatus::VersionMismatch, 1));
  for (const char* s : {"s2/s2.qvdb", "s3/s3.qvdb", "s4/s4.qvdb"})
    earlier.push_back(single(s, StoreStatus::VersionMismatch, 1));
  std::vector<StoreProblem> damaged = {shard(2003, 4, 1, StoreStatus::Damaged),
                                       shard(2003, 4, 2, StoreStatus::Damaged),
                                       single("s3/s3.qvdb", StoreStatus::Lost),
                                       shard(2005, 1, 3, StoreStatus::Damaged)};
  for (int m = 2; m <= 6; ++m) damaged.push_back(shard(2006, m, 1, StoreStatus::Damaged));
  const StoreProblem list{"/d/sessions.plist", StoreStatus::Lost, 2, {"A", "B"}};
  struct Case {
    const char* what;
    std::vector<StoreProblem> problems;
    std::vector<std::string> told;
  };
  const std::vector<Case> cases = {
      {"an earlier version", earlier,
       {"The data folder was made by an earlier version of Tarnwick; its 113 stores are rebuilt "
        "once."}},
      {"a later version",
       {single("s2/s2.qvdb", StoreStatus::VersionMismatch, 99),
        shard(2010, 1, 1, StoreStatus::VersionMismatch, 99)},
       {"The data folder was made by a later version of Tarnwick; its 2 stores are rebuilt "
        "once."}},
      {"one store of another version",
       {single("s4/s4.qvdb", StoreStatus::VersionMismatch, 1)},
       {"The results store (s4/s4.qvdb) was made by another version of Tarnwick."}},
      {"damaged shards of seven months, the list and a lost store", [&] {
         std::vector<StoreProblem> all = damaged;
         all.insert(all.begin() + 1, list);
         return all;
       }(),
       {"The sessions stores of 2003/4, 2005/1 and 5 others are damaged.",
        "The session list (sessions.plist) has lost 2 sessions the stores hold: A, B.",
        "The statistics store (s3/s3.qvdb) has lost sessions stored in it."}},
      {"shards of three months, all named",
       {shard(2004, 2, 1, StoreStatus::Missing), shard(2004, 3, 1, StoreStatus::Missing),
        shard(2004, 5, 4, StoreStatus::Missing)},
       {"The sessions stores of 2004/2, 2004/3 and 2004/5 are missing."}},
      {"two single stores",
       {single("s2/s2.qvdb", StoreStatus::Damaged), single("s4/s4.qvdb", StoreStatus::Damaged)},
       {"The index and results stores (s2/s2.qvdb, s4/s4.qvdb) are damaged."}},
      {"one shard", {shard(2009, 3, 2, StoreStatus::Lost)},
       {"The sessions store (2009/3/s12.qvdb) has lost sessions stored in it."}},
  };
  for (const Case& c : cases) EXPECT_EQ(describeStores(c.problems, data), c.told) << c.what;
}

// The command-line import's total is the session list's: with a history of
// the user's own (15 sessions or more), the demonstration sessions are left
// out of both.
TEST_F(StoreDamageTest, TheCommandLineImportsTotalIsTheSessionLists) {
  const fs::path tool = fs::read_symlink("/proc/self/exe").parent_path() / "tarnwick-import";
  ScratchDir dir;
  const fs::path data = dir / "data", own = dir / "hh", demos = dir / "demos";
  const int ownTables = 16;
  for (int t = 0; t < ownTables; ++t)
    writeText(own / ("t" + std::to_string(t) + ".txt"), psHand(t + 1, "Table " + std::to_string(t)));
  fs::create_directories(demos);
  int demoFiles = 0;
  for (const auto& e :
       fs::directory_iterator(fs::path(TARNWICK_SOURCE_DIR) / "resources" / "demosessions")) {
    fs::copy_file(e.path(), demos / e.path().filename());
    ++demoFiles;
  }
  ASSERT_GT(demoFiles, 0);
  ASSERT_LE(demoFiles, 9);  // all of them left out
  // The data folder knows the demonstration folder, as the program's start
  // makes it know it.
  fs::create_directories(data);
  PlistValue sd = PlistValue::dict();
  PlistValue folders = PlistValue::dict();
  folders.set("5", PlistValue((demos.string() + "/")));
  sd.set("folders", std::move(folders));
  ASSERT_TRUE(sd.writeFile((data / "sessions.plist").string()));

  const std::string command = tool.string() + " --data '" + data.string() + "' --folder '" +
                              own.string() + "' --folder '" + demos.string() + "' 2>&1";
  const ToolRun run = runTool(command);
  ASSERT_TRUE(run.started);
  const std::string& out = run.out;
  EXPECT_NE(out.find(", " + std::to_string(ownTables) + " total sessions\n"), std::string::npos)
      << out;
}

}  // namespace
}  // namespace tarnwick
