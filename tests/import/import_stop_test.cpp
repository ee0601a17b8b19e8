// A stop of the program in the middle of an import (kill -9, a power cut, a
// crash): the import runs in a child process that is killed at chosen
// points of a session and at a moment of its own, then the folder is
// imported again and every store and SupportDict compared with a clean
// import of the same folder. Kills never give a file up, however many; a
// file whose parse crashes the program twice is skipped with "crash" and
// nothing worse.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "../../bench/support/HistoryGenerator.h"
#include "common/StatisticSums.h"
#include "common/TestSupport.h"
#include "import/HeadlessImport.h"
#include "import/HistoryFolders.h"
#include "import/ImportGuard.h"
#include "import/ImportMessages.h"
#include "import/support/ImportTestSupport.h"
#include "model/SessionFile.h"
#include "platform/fs/AtomicFile.h"
#include "platform/fs/WriteFault.h"
#include "platform/plist/PlistValue.h"
#include "platform/sql/Sql.h"
#include "statistics/StatisticQueries.h"
#include "statistics/StatisticsWriter.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;

// A 500-session import takes half a minute here, most of it in the
// statistics writer: the test stops a smaller one. The sanitizers make
// every step slower: fewer sessions and stops then.
#if defined(TARNWICK_SANITIZED)
constexpr int kSessions = 40;
constexpr bool kEveryStop = false;
#else
constexpr int kSessions = 200;
constexpr bool kEveryStop = true;
#endif

// Where in a session's store the child stops.
enum class Point {
  BeforeStore,
  AfterStore,
  AfterIndex,
  AfterStatistics,
  AfterWriters,
  CommitHeld,  // before the held index, statistics and results records are committed
};

// The real stores, telling the child each point of a session's store it
// reaches (`current`: the session last given to the sessions store).
class ObservedStores : public ForwardingImportStores {
 public:
  ObservedStores(ImportStores& inner, std::function<void(Point)> at)
      : ForwardingImportStores(inner), at_(std::move(at)) {}
  std::string current;

  SessionStored updateSessionsDatabase(const std::string& id, const SessionFile* parsed) override {
    current = id;
    at_(Point::BeforeStore);
    const SessionStored stored = inner_.updateSessionsDatabase(id, parsed);
    at_(Point::AfterStore);
    return stored;
  }
  void updateIndexDatabase(const std::string& id) override {
    inner_.updateIndexDatabase(id);
    at_(Point::AfterIndex);
  }
  void updateStatisticsDatabase(const std::string& id) override {
    inner_.updateStatisticsDatabase(id);
    at_(Point::AfterStatistics);
  }
  void releaseSessionsObject() override {
    inner_.releaseSessionsObject();
    at_(Point::AfterWriters);
  }
  bool commitHeldWriters() override {
    at_(Point::CommitHeld);
    return inner_.commitHeldWriters();
  }

 private:
  std::function<void(Point)> at_;
};

struct Stop {
  Point point;
  int nth;             // the nth session of the run that reaches the point and may stop
  bool flushed = false;  // SupportDict was written just before the stop
};

// Runs one import of `folder` into `data` in a child process and returns its
// process id. With `stop`, the child kills itself at that point of the nth
// session whose first file's name `may` accepts.
pid_t startChild(const std::string& data, const std::string& folder, std::optional<Stop> stop,
                 const std::function<bool(const std::string&)>& may) {
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  {
    HeadlessImport imp(data, {folder});
    int reached = 0;
    const std::string* current = nullptr;
    ObservedStores stores(imp.database(), [&](Point p) {
      if (!stop || stop->point != p) return;
      const auto entry = imp.supportDict().entry(*current);
      if (!entry || !may(fs::path(entry->filePath(0)).filename().string())) return;
      if (++reached != stop->nth) return;
      // SupportDict is written at most once a second while sessions are
      // stored: a stop finds it as it stood at the last write, which may be
      // just now.
      if (stop->flushed) imp.supportDict().flushSupportDict();
      ::kill(::getpid(), SIGKILL);
    });
    current = &stores.current;
    imp.setStores(stores);
    imp.run(ImportDriver::Sender::Menu, -1);
    imp.finish();
  }
  ::_exit(0);
}

// What a scripted child does when the import reaches a point of a session.
enum class Act { Flush, Kill, FlushAndKill, Wait };
struct Step {
  Point point;  // BeforeStore, AfterStore, AfterWriters or CommitHeld
  std::string session;  // the session whose id starts so (the one last stored, at CommitHeld)
  Act act;
};

// Runs one import of `folder` into `data` in a child process that takes
// each step once, in any order, when it is reached: SupportDict written
// (flushed, past the coalescing of its writes), the process killed, or
// a wait longer than that coalescing (so that the next write is made).
pid_t startScriptedChild(const std::string& data, const std::string& folder,
                         const std::vector<Step>& script) {
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  {
    HeadlessImport imp(data, {folder});
    std::vector<bool> taken(script.size());
    const std::string* current = nullptr;
    ObservedStores stores(imp.database(), [&](Point point) {
      for (size_t i = 0; i < script.size(); ++i) {
        const Step& s = script[i];
        if (taken[i] || s.point != point || current->rfind(s.session, 0) != 0) continue;
        taken[i] = true;
        if (s.act == Act::Flush || s.act == Act::FlushAndKill) imp.supportDict().flushSupportDict();
        if (s.act == Act::Kill || s.act == Act::FlushAndKill) ::kill(::getpid(), SIGKILL);
        if (s.act == Act::Wait) std::this_thread::sleep_for(std::chrono::milliseconds(1100));
      }
    });
    current = &stores.current;
    imp.setStores(stores);
    imp.run(ImportDriver::Sender::Menu, -1);
    imp.finish();
  }
  ::_exit(0);
}

// Waits for a child; true when it was killed.
bool killed(pid_t pid) {
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// The scripted imports of `runs` into `data`, each killed, then an import
// to its end; returns the files that one skipped as crashes (then read
// again on request): none, as kills are not crashes.
int stoppedThenImported(const std::string& data, const fs::path& hh,
                        const std::vector<std::vector<Step>>& runs) {
  for (const auto& script : runs)
    EXPECT_TRUE(killed(startScriptedChild(data, hh.string(), script)));
  HeadlessImport imp(data, {hh.string()});
  imp.run(ImportDriver::Sender::Menu, -1);
  const int crashed = imp.lastCounts().crashedFiles;
  if (crashed > 0) rebuildSkipped(imp.supportDict(), [&] { imp.run(ImportDriver::Sender::Menu, -1); });
  return crashed;
}

bool importInChild(const std::string& data, const std::string& folder, std::optional<Stop> stop,
                   const std::function<bool(const std::string&)>& may) {
  return killed(startChild(data, folder, stop, may));
}

// The names of the files an import was reading when it stopped.
std::set<std::string> inProgress(const std::string& data) {
  std::set<std::string> names;
  for (const std::string& path : ImportGuard::marked(data))
    names.insert(fs::path(path).filename().string());
  return names;
}

// Everything an import leaves, read without the code under test where the
// layout is fixed (SupportDict, the sessions, index and results stores) and
// through the statistics reader where it is not.
struct Snapshot {
  std::map<std::string, PlistValue> entries;
  std::map<std::string, std::string> files, skipped;
  bool interrupted = false;
  std::map<std::string, std::vector<int64_t>> hands;  // id -> hand count of each record
  std::map<std::string, int64_t> money;               // id -> sum of the seats' net results
  std::map<std::string, std::map<std::string, int64_t>> index;  // table -> id -> rows
  std::set<std::pair<std::string, std::string>> players;        // (id, player)
  std::map<std::tuple<std::string, std::string, int, int>, std::vector<std::optional<int64_t>>>
      statistics;  // (player, id, street, position) -> counters
  // player -> every kind's career sum and counts at each street (the
  // player's stored totals)
  std::map<std::string, std::vector<std::int32_t>> careers;
  std::multiset<std::tuple<std::string, std::string, int64_t, int64_t>> results;

  bool operator==(const Snapshot&) const = default;
};

void query(const std::string& path, const std::string& q,
           const std::function<void(sql::Statement&)>& row) {
  sql::Connection c = sql::Connection::open(path, {}, "test");
  ASSERT_TRUE(c) << path;
  auto st = c.prepare(q, "test");
  while (st.step()) row(st);
}

Snapshot snapshot(const std::string& data) {
  Snapshot s;
  SupportDict sd(data);
  sd.readSupportDict();
  for (const auto& [id, entry] : sd.entries()) s.entries[id] = entry.plist();
  for (const auto& [name, id] : sd.files()) s.files[name] = id;
  for (const auto& [name, path] : sd.skipped()) s.skipped[name] = path;
  s.interrupted = sd.snapshot().contains(SupportDict::kInterrupted) &&
                  sd.snapshot().find(SupportDict::kInterrupted)->size() > 0;

  for (const auto& e : fs::recursive_directory_iterator(data)) {
    const std::string name = e.path().filename().string();
    if (name.rfind("s1", 0) != 0 || e.path().extension() != ".qvdb") continue;
    std::string q = "SELECT s.sessionid, (SELECT COUNT(*) FROM Hands h WHERE h.session_fk = s.id)";
    q += ", (SELECT TOTAL(0";
    for (int seat = 0; seat < 10; ++seat) q += " + IFNULL(h.change" + std::to_string(seat) + ", 0)";
    q += ") FROM Hands h WHERE h.session_fk = s.id) FROM Sessions s";
    query(e.path().string(), q, [&](sql::Statement& st) {
      s.hands[st.text(0)].push_back(st.int64(1));
      s.money[st.text(0)] += st.int64(2);
    });
  }
  const std::string index = data + "/s2/s2.qvdb";
  for (const char* table :
       {"PlayerSessions", "DateSessions", "SiteSessions", "TypeSessions", "GameSessions",
        "SeatMaxSessions", "TourneyBuyinSessions", "AnyBlindsSessions", "NoLimitBlindsSessions",
        "LimitStakesSessions"})
    query(index, std::string("SELECT sessionName, COUNT(*) FROM ") + table + " GROUP BY sessionName",
          [&](sql::Statement& st) { s.index[table][st.text(0)] = st.int64(1); });
  query(index, "SELECT sessionName, playerName FROM PlayerSessions",
        [&](sql::Statement& st) { s.players.insert({st.text(0), st.text(1)}); });
  query(data + "/s4/s4.qvdb",
        "SELECT sessionID, sessionPlayer, sessionResult, sessionHandCount FROM ResultsSessions",
        [&](sql::Statement& st) {
          s.results.insert({st.text(0), st.text(1), st.int64(2), st.int64(3)});
        });

  Tarnwick_AppDelegate app(data);
  EXPECT_TRUE(app.initializeAllManagedObjectContexts().empty());
  for (const auto& [id, player] : s.players)
    for (auto [street, position] : {std::pair{0, 0}, {1, 9}, {2, 1}, {5, 0}}) {
      auto r = statistics::getPlayerStatisticsObjectForPlayer(app.stores(), player, id, street,
                                                               position, ThreadCode::Import);
      s.statistics[{player, id, street, position}] =
          r ? r->values : std::vector<std::optional<int64_t>>{};
    }
  {
    statistics::StatisticQueries queries(app.stores());
    const statistics::StatsInterval career{0, 0, 0, true, 0};
    for (const auto& [id, player] : s.players)
      if (!s.careers.count(player))
        s.careers[player] = testing::readEveryKind(queries.paneReader(), career, player);
  }
  app.applicationShouldTerminate();
  return s;
}

// The differences of two snapshots, for the failure message.
std::string differences(const Snapshot& a, const Snapshot& b) {
  std::string out;
  auto compare = [&](const char* what, const auto& x, const auto& y) {
    if (x != y) out += std::string(what) + " differ\n";
  };
  compare("entries", a.entries, b.entries);
  for (const auto& [id, e] : a.entries)
    if (!b.entries.count(id)) out += "  missing entry " + id + "\n";
  compare("files", a.files, b.files);
  compare("skipped", a.skipped, b.skipped);
  compare("hands", a.hands, b.hands);
  for (const auto& [id, h] : b.hands)
    if (h.size() != 1) out += "  " + std::to_string(h.size()) + " records of " + id + "\n";
  compare("money", a.money, b.money);
  compare("index", a.index, b.index);
  compare("players", a.players, b.players);
  compare("statistics", a.statistics, b.statistics);
  compare("careers", a.careers, b.careers);
  compare("results", a.results, b.results);
  return out;
}

class StopTest : public testing::QuietImportTest {
 protected:
  testing::ScratchDir dir_;
};

// Stopped at every step of a session and at a moment of its own, the import
// imported again ends as a clean import of the same folder does: the same
// entries and files, every hand once, the same index, statistics and results
// rows, nothing skipped. The file in progress at the last stop then grows
// by a hand, which the next import takes.
TEST_F(StopTest, KilledImportsEndAsACleanImport) {
  const std::string folder = (dir_.path() / "hh").string();
  bench::HistoryOptions options;
  options.seed = 36;
  options.sessions = kSessions;
  options.totalHands = kSessions * 3;
  const bench::GeneratedHistory history = bench::generateHistory(folder, options);

  // The clean import, beside the stopped ones.
  const std::string clean = (dir_.path() / "clean").string();
  const pid_t cleanImport = startChild(clean, folder, std::nullopt, {});

  // The sessions whose one file is in 8-bit text: the last stop is in one
  // of them, which then grows by a hand.
  std::set<std::string> plainFiles;
  for (const auto& f : history.files)
    if (!f.utf16) plainFiles.insert(fs::path(f.path).filename().string());

  // Stops, in turn, of one data folder, each in a file no stop was in
  // before (so that the stops fall in many files).
  const std::string data = (dir_.path() / "data").string();
  std::set<std::string> stoppedIn;  // files in progress at a stop
  auto inProgressAtAStop = [&] {
    for (const std::string& name : inProgress(data)) stoppedIn.insert(name);
  };
  auto may = [&](const std::string& file) { return !stoppedIn.count(file); };

  // At each step of a session, with its bookkeeping on disk as it stood
  // then (the stops before leave none unwritten, so the first session of
  // each run is a new one), and then as it stood at the run's start.
  const Stop stops[] = {{Point::BeforeStore, 1, true},    {Point::AfterStore, 1, true},
                        {Point::AfterIndex, 1, true},     {Point::AfterStatistics, 1, true},
                        {Point::AfterWriters, 1, true},   {Point::BeforeStore, 5},
                        {Point::AfterStore, 9},           {Point::AfterIndex, 7},
                        {Point::AfterStatistics, 11}};
  for (const Stop& stop : stops) {
    if (!stop.flushed && !kEveryStop) continue;
    SCOPED_TRACE("stop at point " + std::to_string(static_cast<int>(stop.point)));
    EXPECT_TRUE(importInChild(data, folder, stop, may));
    inProgressAtAStop();
  }
  auto mayLast = [&](const std::string& file) { return may(file) && plainFiles.count(file); };
  EXPECT_TRUE(importInChild(data, folder, Stop{Point::BeforeStore, 2, true}, mayLast));
  // In progress then: the file of the session being stored, an 8-bit one,
  // and those the import's threads were reading ahead.
  std::string atTheLastStop;
  for (const std::string& name : inProgress(data))
    if (plainFiles.count(name)) atTheLastStop = name;
  ASSERT_FALSE(atTheLastStop.empty());
  inProgressAtAStop();

  // A stop at a moment of its own, soon after the import began to store
  // (in a session stopped in before, maybe).
  {
    const pid_t pid = startChild(data, folder, std::nullopt, {});
    const auto began = fs::last_write_time(data + "/sessions.plist");
    while (fs::last_write_time(data + "/sessions.plist") == began)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ::kill(pid, SIGKILL);
    killed(pid);
  }

  ASSERT_FALSE(killed(cleanImport));
  const Snapshot expected = snapshot(clean);
  ASSERT_EQ(expected.hands.size(), static_cast<size_t>(kSessions));
  ASSERT_TRUE(expected.skipped.empty());
  const std::string last = expected.files.at(atTheLastStop);

  // Imported again to its end.
  {
    HeadlessImport imp(data, {folder});
    imp.run(ImportDriver::Sender::Menu, -1);
    // Kills are not crashes: no file is given up, not even one in
    // progress at two of them.
    EXPECT_EQ(imp.lastCounts().crashedFiles, 0);
  }
  const Snapshot got = snapshot(data);
  EXPECT_TRUE(got == expected) << differences(expected, got);
  EXPECT_FALSE(got.interrupted);
  EXPECT_FALSE(ImportGuard::present(data));

  // The file of the last stop grows by a hand (the copy of its last one
  // under a new number): one updated session, one hand more.
  const std::string file = expected.entries.at(last).str("f0");
  std::string text = *readWholeFile(file);
  size_t lastHand = text.rfind("PokerStars Game #");
  if (lastHand == std::string::npos) lastHand = text.rfind("Full Tilt Poker Game #");
  ASSERT_NE(lastHand, std::string::npos);
  std::string hand = text.substr(lastHand);
  const size_t number = hand.find('#') + 1;
  hand.replace(number, hand.find(':') - number, "99999999999");
  testing::writeText(file, text + hand);
  {
    HeadlessImport imp(data, {folder});
    imp.run(ImportDriver::Sender::Menu, -1);
    EXPECT_EQ(imp.lastCounts().updatedSessions, 1);
    EXPECT_EQ(imp.lastCounts().newSessions, 0);
  }
  const Snapshot grown = snapshot(data);
  EXPECT_EQ(grown.hands.at(last), std::vector<int64_t>{expected.hands.at(last)[0] + 1});
}

// A file holding several sessions (cash tables, tournaments) is filed under
// its first one, and the scan reads it again only when a session it is
// filed under asks for it. Stopped between the sessions of such a file,
// in two imports in a row, the import imported again to its end still ends
// as a clean import: every session of the file gets its index, statistics
// and results, however SupportDict stood on disk at each stop.
TEST_F(StopTest, EverySessionOfAFileIsFinishedAfterStopsBetweenThem) {
  const fs::path hh = dir_.path() / "hh";
  fs::create_directories(hh);
  // Stored in the order c, b, a (the import takes its list from the end);
  // Alpha's and Beta's tables share a file, filed under Alpha.
  testing::writeText(hh / "c.txt", testing::psHand(1, "Alpha") + testing::psHand(2, "Beta") +
                                       testing::psHand(3, "Beta"));
  testing::writeText(hh / "b.txt", testing::psHand(4, "Gamma"));
  testing::writeText(hh / "a.txt", testing::psHand(5, "Delta"));
  const std::string clean = (dir_.path() / "clean").string();
  ASSERT_FALSE(killed(startChild(clean, hh.string(), std::nullopt, {})));
  const Snapshot expected = snapshot(clean);
  ASSERT_EQ(expected.hands.size(), 4u);

  const struct {
    const char* what;
    std::vector<std::vector<Step>> runs;  // each ends in a kill
  } cases[] = {
      // Alpha stored, Beta not yet: Alpha is done again by the next import,
      // whose stop after the file leaves Alpha finished and Beta's index
      // and statistics records unwritten (held for a shared commit).
      {"Beta left marked beside a finished Alpha",
       {{{Point::AfterStore, "Alpha", Act::FlushAndKill}},
        {{Point::BeforeStore, "Gamma", Act::Kill}}}},
      // SupportDict on disk as it stood before Beta was recorded, at both
      // stops: after the first, Alpha is done again; its finish may reach
      // the disk before Beta's entry does, and the second stop comes before
      // that, when Beta's session is already stored.
      {"Beta stored, unrecorded beside a finished Alpha",
       {{{Point::BeforeStore, "Alpha", Act::Flush}, {Point::BeforeStore, "Gamma", Act::Kill}},
        {{Point::CommitHeld, "Alpha", Act::Wait}, {Point::BeforeStore, "Gamma", Act::Kill}}}},
  };
  int row = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string data = (dir_.path() / ("data" + std::to_string(row++))).string();
    // Gamma's file, in progress at both stops, is not given up.
    EXPECT_EQ(stoppedThenImported(data, hh, c.runs), 0);
    const Snapshot got = snapshot(data);
    EXPECT_TRUE(got == expected) << differences(expected, got);
  }
}

// Two folders holding files of the same names and sizes: stopped between
// the sessions of two such files, however SupportDict stood on disk at each
// stop, the import imported again to its end ends as a clean import. One
// file's record never stands for the other: neither a session stored nor a
// file skipped hides the other file of its name.
TEST_F(StopTest, FilesOfOneNameInTwoFoldersEndAsACleanImport) {
  const fs::path hh = dir_.path() / "hh";
  auto twoHands = [](int day, const std::string& table) {
    return testing::psHand(10 * day, table) + testing::psHand(10 * day + 1, table);
  };
  // Stored newest first by the date of the file names, in each day Bravo's
  // before Charlie's before Alpha's: day 3 (Bravo's file is Omaha,
  // skipped), day 2, day 1.
  for (int day = 1; day <= 3; ++day)
    for (const std::string table : {"Alpha", "Bravo"}) {
      std::string text = twoHands(day, table + " " + std::to_string(day));
      if (day == 3 && table == "Bravo")
        for (size_t at; (at = text.find("Hold'em No Limit")) != std::string::npos;)
          text.replace(at, 16, "Omaha Pot Limit");
      testing::writeText(hh / (table == "Alpha" ? "a" : "b") /
                             ("HH2009050" + std::to_string(day) + " T.txt"),
                         text);
    }
  // Charlie's file of day 2, imported before with its first hand, has grown:
  // its update commits the records of Bravo 2 before Alpha 2 is stored.
  const fs::path charlie = hh / "ab" / "HH20090502 T.txt";
  auto importedBefore = [&](const std::string& data) {
    testing::writeText(charlie, testing::psHand(22, "Charl 2"));
    HeadlessImport(data, {(hh / "ab").string()}).run(ImportDriver::Sender::Menu, -1);
    testing::writeText(charlie, testing::psHand(22, "Charl 2") + testing::psHand(23, "Charl 2"));
  };
  const std::string clean = (dir_.path() / "clean").string();
  importedBefore(clean);
  ASSERT_FALSE(killed(startChild(clean, hh.string(), std::nullopt, {})));
  const Snapshot expected = snapshot(clean);
  ASSERT_EQ(expected.hands.size(), 6u);
  ASSERT_EQ(expected.entries.size(), 7u);

  const struct {
    const char* what;
    std::vector<std::vector<Step>> runs;  // each ends in a kill
  } cases[] = {
      {"a file skipped beside one of its name not read yet",
       {{{Point::BeforeStore, "Alpha 3", Act::FlushAndKill}}}},
      {"a session finished beside one of its file's name not stored yet",
       {{{Point::BeforeStore, "Alpha 2", Act::FlushAndKill}}}},
      {"the last files, after the writers of one of them",
       {{{Point::AfterWriters, "Bravo 1", Act::FlushAndKill}}}},
  };
  int row = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string data = (dir_.path() / ("data" + std::to_string(row++))).string();
    importedBefore(data);
    EXPECT_EQ(stoppedThenImported(data, hh, c.runs), 0);
    const Snapshot got = snapshot(data);
    EXPECT_TRUE(got == expected) << differences(expected, got);
    EXPECT_FALSE(got.interrupted);
  }
}

// A full disk or a data folder that cannot be written, met while a session
// is stored: the import stops there, skips nothing and counts nothing
// against the hand histories, and says what happened; SupportDict cannot be
// written either, so the program ends with what it wrote before. Imported
// again with room to write, the folder ends as a clean import.
TEST_F(StopTest, AFullDiskOrAReadOnlyFolderStopsTheImportAndLosesNothing) {
  const fs::path hh = dir_.path() / "hh";
  fs::create_directories(hh);
  testing::writeText(hh / "c.txt", testing::psHand(1, "Alpha") + testing::psHand(2, "Beta"));
  testing::writeText(hh / "b.txt", testing::psHand(3, "Gamma"));
  testing::writeText(hh / "a.txt", testing::psHand(4, "Delta"));
  const std::string clean = (dir_.path() / "clean").string();
  ASSERT_FALSE(killed(startChild(clean, hh.string(), std::nullopt, {})));
  const Snapshot expected = snapshot(clean);
  ASSERT_EQ(expected.hands.size(), 4u);

  const struct {
    int err;
    WriteFault fault;
    const char* said;
  } cases[] = {
      {ENOSPC, WriteFault::DiskFull, "Importing stopped: the disk is full.\n"},
      {EROFS, WriteFault::ReadOnly, "Importing stopped: the data folder cannot be written.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.said);
    const std::string data = (dir_.path() / ("data" + std::to_string(c.err))).string();
    {
      HeadlessImport imp(data, {hh.string()});
      // From the third session on (Gamma's), nothing can be written.
      struct Failing : ForwardingImportStores {
        using ForwardingImportStores::ForwardingImportStores;
        int err = 0;
        int stores = 0;
        SessionStored updateSessionsDatabase(const std::string& id,
                                             const SessionFile* parsed) override {
          if (++stores == 3) setWriteFailureForTesting(err);
          return inner_.updateSessionsDatabase(id, parsed);
        }
      } failing(imp.database());
      failing.err = c.err;
      const int& stores = failing.stores;
      imp.setStores(failing);
      imp.run(ImportDriver::Sender::Menu, -1);
      const ImportCounts counts = imp.lastCounts();
      EXPECT_EQ(stores, 3);
      EXPECT_EQ(counts.writeFault, c.fault);
      EXPECT_EQ(counts.newSessions, 2);
      EXPECT_EQ(counts.skippedSessions, 0);
      EXPECT_EQ(counts.skippedFiles, 0);
      EXPECT_TRUE(listSkippedFiles(imp.supportDict()).empty());
      EndOfImportInput in;
      in.newSessions = counts.newSessions;
      in.writeFault = counts.writeFault;
      in.totalSessions = 2;
      const EndOfImportMessage message = endOfImportMessage(in);
      ASSERT_TRUE(message.table);
      EXPECT_NE(message.table->find(c.said), std::string::npos) << *message.table;
      EXPECT_NE(message.table->find("Nothing is lost"), std::string::npos);
      imp.finish();
    }
    setWriteFailureForTesting(0);
    {
      HeadlessImport imp(data, {hh.string()});
      imp.run(ImportDriver::Sender::Menu, -1);
      EXPECT_EQ(imp.lastCounts().writeFault, WriteFault::None);
    }
    const Snapshot got = snapshot(data);
    EXPECT_TRUE(got == expected) << differences(expected, got);
  }
}

// Runs one import of `folder` into `data` in a child process whose parse of
// Beta's table crashes the program (a bad memory access); true when the
// child ended by it.
bool crashesInChild(const std::string& data, const std::string& folder) {
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    const rlimit none{0, 0};
    ::setrlimit(RLIMIT_CORE, &none);
    setParseHookForTesting([](const std::string& name) {
      if (name.rfind("Beta", 0) == 0) ::raise(SIGSEGV);
    });
    HeadlessImport imp(data, {folder});
    imp.run(ImportDriver::Sender::Menu, -1);
    imp.finish();
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // The sanitizers' own handler may end it with a status after the crash.
  return !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// A file in progress at stops of the program (kills, however many) is
// imported again. One whose parse crashes the program twice is skipped with
// "crash" and told in the counts and words of the import, which goes on
// with the others; reading the skipped files again imports it.
TEST_F(StopTest, OnlyAFileWhoseParseCrashesTwiceIsGivenUp) {
  const fs::path hh = dir_.path() / "hh";
  fs::create_directories(hh);
  testing::writeText(hh / "a.txt", testing::psHand(1, "Alpha"));
  testing::writeText(hh / "b.txt", testing::psHand(2, "Beta"));
  testing::writeText(hh / "c.txt", testing::psHand(3, "Gamma"));
  const std::string data = (dir_.path() / "data").string();
  auto beta = [](const std::string& file) { return file == "b.txt"; };

  // Three kills in a row in Beta: imported at the next run.
  for (int kill = 0; kill < 3; ++kill) {
    EXPECT_TRUE(importInChild(data, hh.string(), Stop{Point::BeforeStore, 1}, beta));
    EXPECT_TRUE(inProgress(data).count("b.txt"));
  }
  {
    HeadlessImport imp(data, {hh.string()});
    imp.run(ImportDriver::Sender::Menu, -1);
    EXPECT_EQ(imp.lastCounts().crashedFiles, 0);
  }
  Snapshot s = snapshot(data);
  EXPECT_EQ(s.hands.size(), 3u);
  EXPECT_TRUE(s.skipped.empty());
  EXPECT_FALSE(s.interrupted);

  // Beta grows, and its parse crashes the program: once, it is read again;
  // twice, it is given up.
  testing::writeText(hh / "b.txt", testing::psHand(2, "Beta") + testing::psHand(4, "Beta"));
  EXPECT_TRUE(crashesInChild(data, hh.string()));
  EXPECT_TRUE(inProgress(data).count("b.txt"));
  EXPECT_TRUE(crashesInChild(data, hh.string()));
  {
    HeadlessImport imp(data, {hh.string()});
    imp.run(ImportDriver::Sender::Menu, -1);
    const ImportCounts counts = imp.lastCounts();
    EXPECT_EQ(counts.crashedFiles, 1);
    EXPECT_EQ(counts.updatedSessions, 0);
    const auto skipped = listSkippedFiles(imp.supportDict());
    ASSERT_EQ(skipped.size(), 1u);
    EXPECT_EQ(skipped[0].name, "b.txt");
    EXPECT_EQ(skipped[0].word, "crash");
    EndOfImportInput in;
    in.givenUpFiles = counts.crashedFiles;
    in.totalSessions = 3;
    EXPECT_EQ(endOfImportMessage(in).table,
              "\n1 file given up after two crashes\n3 total sessions\n");
    // Read again on request, it is imported.
    EXPECT_EQ(rebuildSkipped(imp.supportDict(), [&] { imp.run(ImportDriver::Sender::Menu, -1); }),
              "");
    EXPECT_EQ(imp.lastCounts().updatedSessions, 1);
    EXPECT_TRUE(listSkippedFiles(imp.supportDict()).empty());
  }
  s = snapshot(data);
  int betaHands = 0;
  for (const auto& [id, counts] : s.hands)
    if (id.rfind("Beta", 0) == 0) betaHands = static_cast<int>(counts.at(0));
  EXPECT_EQ(betaHands, 2);
}

}  // namespace
}  // namespace tarnwick
