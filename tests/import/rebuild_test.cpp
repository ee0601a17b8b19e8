#include "import/Rebuild.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sqlite3.h>
#include <signal.h>
#include <sys/wait.h>

#include "../../bench/support/HistoryGenerator.h"
#include "common/DataFolderContents.h"
#include "common/TestSupport.h"
#include "database/StoreContexts.h"
#include "database/StoreFile.h"
#include "import/HeadlessImport.h"
#include "model/SessionFile.h"
#include "platform/fs/DataFolderLock.h"
#include "settings/Preferences.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;

class RebuildTest : public ::testing::Test {
 protected:
  void SetUp() override {
    data_ = dir_.str();
    sd_ = std::make_unique<SupportDict>(data_);
    sd_->setFolder("1", "/hh/");
    sd_->setFolder("101", "/mine/");
    sd_->addSkipped("bad.txt", "/hh/bad.txt");
    sd_->setSummaryFile("123456789", "/hh/summary.txt");
    sd_->setFileSession("a.txt", "PS 1");
    sd_->setCurrent("PS 1");
    sd_->setTypeCount(0, 3);
    sd_->setDbVersion("old-db");
    sd_->setFfVersion("old-ff");
    SessionEntry e;
    e.set("dt", "2009/05/12 14:30");
    e.set("sn", "PS");
    sd_->setEntry("PS 1/2:3", e);
    sessionFile_ = sessionFilePath(data_, "2009/05/12 14:30", "PS 1/2:3");
    fs::create_directories(fs::path(sessionFile_).parent_path());
    touch(sessionFile_);
    ASSERT_TRUE(sd_->writeSupportDict());

    // Real single-file stores, and a sessions-store part with its journals.
    stores_ = std::make_unique<StoreContexts>(dir_.path());
    stores_->initializeAllManagedObjectContexts();
    for (const char* f : {"2009/5/s11.qvdb", "2009/5/s11.qvdb-wal", "2009/5/s11.qvdb-shm",
                          "s2/s2.qvdb-wal", "s3/s3.qvdb-journal", "sessions.qvdb"})
      touch(dir_ / f);
  }
  static void touch(const fs::path& p) { std::ofstream(p) << "x"; }
  std::vector<std::string> storeFilesLeft() {
    std::vector<std::string> left;
    for (const auto& e : fs::recursive_directory_iterator(dir_.path()))
      if (e.path().string().find(".qvdb") != std::string::npos)
        left.push_back(e.path().lexically_relative(dir_.path()).string());
    return left;
  }
  RebuildOptions options(bool rebuild, bool reparse) {
    return RebuildOptions{rebuild, reparse, "new-db", "new-ff", 2010};
  }

  testing::ScratchDir dir_;
  std::string data_;
  std::string sessionFile_;
  std::unique_ptr<SupportDict> sd_;
  std::unique_ptr<StoreContexts> stores_;
};

TEST_F(RebuildTest, StopsTheImportFirstThenDeletesEveryStoreFile) {
  bool storesPresentWhenStopped = false;
  RebuildResult r = rebuildDerivedData(*sd_, stores_.get(), options(false, false), [&] {
    storesPresentWhenStopped = fs::exists(dir_ / "s2/s2.qvdb") && fs::exists(dir_ / "2009/5/s11.qvdb-wal");
  });
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_TRUE(storesPresentWhenStopped);
  EXPECT_EQ(storeFilesLeft(), std::vector<std::string>{});

  SupportDict again(data_);
  ASSERT_EQ(again.readSupportDict(), SupportDict::ReadStatus::Loaded);
  EXPECT_EQ(again.folders().size(), 2u);
  EXPECT_EQ(again.skipped().size(), 1u);
  // The summaries go with the results they gave: all are read again.
  EXPECT_TRUE(again.summaryFiles().empty());
  EXPECT_TRUE(again.files().empty());
  EXPECT_TRUE(again.sessionIds().empty());
  EXPECT_FALSE(again.hasTypeCount(0));
  EXPECT_EQ(again.current(), "");
  EXPECT_TRUE(again.rebuilding());
  // Asked for by the user: both versions written, session files kept.
  EXPECT_EQ(again.dbVersion(), "new-db");
  EXPECT_EQ(again.ffVersion(), "new-ff");
  EXPECT_TRUE(fs::exists(sessionFile_));
}

TEST_F(RebuildTest, VersionChangesDecideVersionsAndSessionFiles) {
  const struct {
    bool rebuild, reparse;
    const char *db, *ff;
    bool sessionFileKept;
  } cases[] = {
      {true, false, "new-db", "old-ff", true},
      {false, true, "old-db", "new-ff", false},
      {true, true, "new-db", "new-ff", false},
  };
  for (const auto& c : cases) {
    SetUp();
    RebuildResult r = rebuildDerivedData(*sd_, stores_.get(), options(c.rebuild, c.reparse), {});
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(sd_->dbVersion(), c.db);
    EXPECT_EQ(sd_->ffVersion(), c.ff);
    EXPECT_EQ(fs::exists(sessionFile_), c.sessionFileKept) << c.rebuild << c.reparse;
    // Another version may read what this one skipped: every skipped file
    // is read again (the rebuild the user asks for keeps them skipped).
    EXPECT_TRUE(sd_->skipped().empty()) << c.rebuild << c.reparse;
  }
}

TEST_F(RebuildTest, AFailedDeletionStopsWithSupportDictUnchanged) {
  // A journal name taken by a non-empty folder cannot be deleted, even by root.
  fs::create_directories(dir_ / "2010/1/s12.qvdb-shm/inner");
  touch(dir_ / "2010/1/s12.qvdb-shm/inner/x");
  RebuildResult r = rebuildDerivedData(*sd_, stores_.get(), options(false, false), {});
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.message.find("s12.qvdb-shm"), std::string::npos) << r.message;
  EXPECT_EQ(r.message.substr(0, 1), "\n");
  EXPECT_EQ(sd_->sessionIds().size(), 1u);
  EXPECT_EQ(sd_->files().size(), 1u);
  EXPECT_FALSE(sd_->rebuilding());
}

// The data folder moved away from under the program (another folder made
// at its path, another program's maybe): the rebuild deletes nothing there.
TEST_F(RebuildTest, AFolderMovedAwayIsNotTakenApart) {
  DataFolderLock lock = DataFolderLock::take(data_);
  ASSERT_TRUE(lock.held());
  const fs::path moved = dir_.path().string() + ".moved";
  fs::rename(dir_.path(), moved);
  fs::create_directories(dir_ / "s2");
  touch(dir_ / "s2/s2.qvdb");
  RebuildResult r = rebuildDerivedData(*sd_, stores_.get(), options(false, false), {});
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.message.find("moved"), std::string::npos) << r.message;
  EXPECT_TRUE(fs::exists(dir_ / "s2/s2.qvdb"));
  EXPECT_FALSE(sd_->rebuilding());
  lock = DataFolderLock();
  fs::remove_all(moved);
}

TEST_F(RebuildTest, MarkingPassesOverErrorsAndSessionsBeingStored) {
  SessionEntry stored, storing, failed;
  storing.set("ps", "S");
  failed.set("error", "omaha");
  sd_->setEntry("stored", stored);
  sd_->setEntry("storing", storing);
  sd_->setEntry("failed", failed);
  EXPECT_EQ(markAllSessionsForAdding(*sd_), 2);  // "stored" and "PS 1/2:3"
  EXPECT_EQ(sd_->entryValue("stored", "ps"), "N");
  EXPECT_EQ(sd_->entryValue("storing", "ps"), "S");
  EXPECT_EQ(sd_->entryValue("failed", "ps"), "");
}

TEST(StoreFilePaths, EveryPartOfEveryYearFrom2000) {
  const std::vector<std::string> paths = oldStoreFilePaths(2001);
  ASSERT_EQ(paths.size(), 4u + 2 * 48);
  EXPECT_EQ(paths[4], "2000/1/s11.qvdb");
  EXPECT_EQ(paths.back(), "2001/12/s14.qvdb");
}

TEST(Relaunch, SetsThePreferenceStartsTheSuccessorAndQuits) {
  MemoryPrefStore prefs;
  int quits = 0;
  EXPECT_EQ(relaunch(prefs, [&] { ++quits; }, "/bin/true"), "");
  EXPECT_EQ(prefs.values["relaunched"], "1");
  EXPECT_GE(prefs.syncs, 1);
  EXPECT_EQ(quits, 1);
  while (waitpid(-1, nullptr, WNOHANG) > 0) {
  }

  // The successor gets this run's arguments followed by the pid (here a
  // program that writes its arguments down stands in for the successor).
  const fs::path out = fs::path(::testing::TempDir()) / ("relaunch-args-" + std::to_string(getpid()));
  MemoryPrefStore prefs1;
  EXPECT_EQ(relaunch(prefs1, [&] { ++quits; }, "/bin/sh",
                     {"-c", "printf '%s|' \"$@\" > \"$0\"", out.string(), "-platform", "xcb"}),
            "");
  int status = 0;
  while (waitpid(-1, &status, 0) > 0) {
  }
  std::ifstream written(out);
  std::string args;
  std::getline(written, args);
  EXPECT_EQ(args, "-platform|xcb|" + std::to_string(getpid()) + "|");
  fs::remove(out);

  // A successor that cannot start: reported, the preference taken back, quit anyway.
  MemoryPrefStore prefs2;
  const std::string error = relaunch(prefs2, [&] { ++quits; }, "/nonexistent/tarnwick");
  EXPECT_NE(error, "");
  EXPECT_EQ(prefs2.values.count("relaunched"), 0u);
  EXPECT_EQ(quits, 3);
}

TEST(Relaunch, SuccessorReadsAndWaitsForItsPredecessor) {
  // The pid comes last, after the arguments passed on.
  const struct {
    std::vector<const char*> args;
    pid_t pid;
    std::vector<std::string> passedOn;
  } cases[] = {{{"tarnwick", "1234"}, 1234, {}},
               {{"tarnwick"}, 0, {}},
               {{"tarnwick", "12a"}, 0, {"12a"}},
               {{"tarnwick", ""}, 0, {""}},
               {{"tarnwick", "99999999999"}, 0, {"99999999999"}},
               {{"tarnwick", "-platform", "xcb", "77"}, 77, {"-platform", "xcb"}},
               {{"tarnwick", "-platform", "xcb"}, 0, {"-platform", "xcb"}}};
  for (const auto& c : cases) {
    std::vector<char*> argv;
    for (const char* a : c.args) argv.push_back(const_cast<char*>(a));
    const int argc = static_cast<int>(argv.size());
    EXPECT_EQ(relaunchPredecessorPid(argc, argv.data()), c.pid) << c.args.back();
    EXPECT_EQ(relaunchArguments(argc, argv.data()), c.passedOn) << c.args.back();
  }

  pid_t quick = spawnProcess("/bin/sleep", {"sleep", "0.1"});
  ASSERT_GT(quick, 0);
  EXPECT_TRUE(waitForProcessExit(quick, 5000));  // ended, not yet reaped
  waitpid(quick, nullptr, 0);

  pid_t slow = spawnProcess("/bin/sleep", {"sleep", "5"});
  ASSERT_GT(slow, 0);
  EXPECT_FALSE(waitForProcessExit(slow, 100));
  kill(slow, SIGKILL);
  waitpid(slow, nullptr, 0);
}

// A data folder made by an earlier version of the program (its stores and
// session list stamped with the database version before this one, and its
// results stored otherwise) is named at start-up, store by store; rebuilt,
// the run after the rebuild imports everything again with its progress
// shown, and then the folder holds what a fresh import makes and is not
// named again.
TEST(EarlierVersionFolder, IsRebuiltOnceAndThenEqualsAFreshImport) {
  testing::ScratchDir dir;
  const fs::path history = dir / "history", fresh = dir / "fresh", old = dir / "old";
  bench::HistoryOptions options;
  options.seed = 76;
  options.sessions = 6;
  options.totalHands = 120;
  ASSERT_FALSE(bench::generateHistory(history.string(), options).files.empty());
  for (const fs::path& data : {fresh, old}) {
    fs::create_directories(data);
    HeadlessImport import(data.string(), {history.string()});
    ASSERT_TRUE(import.storeProblems().empty());
    ASSERT_TRUE(import.run(ImportDriver::Sender::Menu, -1));
  }

  // What the earlier version left.
  const std::string earlier = std::to_string(databaseVersion() - 1);
  std::vector<fs::path> stores;
  for (const auto& e : fs::recursive_directory_iterator(old))
    if (e.path().extension() == ".qvdb") stores.push_back(e.path());
  ASSERT_GE(stores.size(), 4u);
  for (const fs::path& store : stores) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(store.c_str(), &db), SQLITE_OK);
    std::string sqlText = "PRAGMA user_version = " + earlier + ";";
    if (store.filename() == "s4.qvdb") sqlText += "UPDATE ResultsSessions SET sessionResult = 0;";
    EXPECT_EQ(sqlite3_exec(db, sqlText.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  }
  {
    SupportDict sd(old.string());
    sd.readSupportDict();
    sd.setDbVersion(earlier);
    ASSERT_TRUE(sd.writeSupportDict());
  }

  // Named: every store, as one of another version.
  {
    HeadlessImport launch(old.string(), {history.string()});
    std::set<std::string> named;
    for (const StoreProblem& p : launch.storeProblems())
      if (p.status == StoreStatus::VersionMismatch) named.insert(p.path);
    for (const fs::path& store : stores) EXPECT_TRUE(named.count(store.string())) << store;
    EXPECT_NE(launch.supportDict().dbVersion(), std::to_string(databaseVersion()));
  }

  // The rebuild, and the run after it.
  {
    SupportDict sd(old.string());
    sd.readSupportDict();
    StoreContexts contexts(old);
    contexts.initializeAllManagedObjectContexts();
    RebuildOptions rebuild;
    rebuild.doRebuild = true;
    rebuild.dbVersion = std::to_string(databaseVersion());
    rebuild.ffVersion = sd.ffVersion();
    ASSERT_TRUE(rebuildDerivedData(sd, &contexts, rebuild, [] {}).ok);
  }
  struct ProgressUi : ImportUi {
    int shown = 0;
    void showAddingWindow(int) override { ++shown; }
  } progress;
  {
    HeadlessImport relaunched(old.string(), {history.string()});
    EXPECT_TRUE(relaunched.storeProblems().empty());
    relaunched.setUi(progress);
    ASSERT_TRUE(relaunched.run(ImportDriver::Sender::Launch, -1));
    EXPECT_GT(relaunched.lastCounts().newSessions, 1);
  }
  EXPECT_EQ(progress.shown, 1);
  testing::expectSameContents(old, fresh);

  // Once: the next start finds nothing to rebuild.
  HeadlessImport next(old.string(), {history.string()});
  EXPECT_TRUE(next.storeProblems().empty());
  EXPECT_EQ(next.supportDict().dbVersion(), std::to_string(databaseVersion()));
}

}  // namespace
}  // namespace tarnwick
