#include <gtest/gtest.h>

#include <atomic>

#include <condition_variable>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

#include "common/TestSupport.h"
#include "import/support/ImportTestSupport.h"
#include "import/HistoryFolders.h"
#include "import/ImportDriver.h"
#include "import/ImportMessages.h"
#include "model/SessionFile.h"
#include "import/SessionGrouping.h"
#include "parsers/ParseUtils.h"
#include "platform/fs/AtomicFile.h"
#include "platform/text/Decode.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;

// A stand-in for the stores and the session list: records what was stored
// and, as the session writer does, takes the entry's "to be stored" mark
// away; the list holds `listed` sessions and those stored.
class FakeStores : public ImportStores, public ImportUi {
 public:
  explicit FakeStores(SupportDict& sd) : supportDict_(sd) {}
  std::vector<std::string> stored;
  std::set<std::string> known;
  bool refuse = false;
  // The stores read every stored session back for its writers.
  bool readBack = false;
  int listed = 0;

  SessionStored updateSessionsDatabase(const std::string& id, const SessionFile*) override {
    SessionStored s;
    if (refuse) return s;
    stored.push_back(id);
    s.ok = true;
    (known.insert(id).second ? s.added : s.updated) = true;
    supportDict_.eraseEntryValue(id, "ps");
    return s;
  }
  bool getAndRetainSessionsObjectFor(const std::string&) override { return readBack; }
  int sessionCount() override { return listed + static_cast<int>(known.size()); }

 private:
  SupportDict& supportDict_;
};

// Stores every session as new, counting them and the ends of imports.
class CountingStores : public ImportStores, public ImportUi {
 public:
  std::atomic<int> stored{0}, finished{0};
  SessionStored updateSessionsDatabase(const std::string&, const SessionFile*) override {
    ++stored;
    return {true, false, true};
  }
  void importFinished(const ImportCounts&, const LiveSessions&) override { ++finished; }
};

using testing::OpenedFiles;
using testing::psHand;
void write(const fs::path& p, const std::string& t) { testing::writeText(p, t); }

class DriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(hh_);
    sd_.setFolder("101", hh_.string() + "/");
  }
  std::unique_ptr<ImportDriver> driver() {
    return std::make_unique<ImportDriver>(sd_, data_.string(), stores_, stores_);
  }
  testing::ScratchDir dir_;
  fs::path data_ = dir_.path() / "data";
  fs::path hh_ = dir_.path() / "hh";
  SupportDict sd_{(dir_.path() / "data").string()};
  FakeStores stores_{sd_};
};

TEST_F(DriverTest, NewThenGrownThenUnchanged) {
  fs::path file = hh_ / "HH20090512 Aludra IV - $0.01-$0.02 - USD No Limit Hold'em.txt";
  write(file, psHand(1) + psHand(2));
  auto d = driver();
  ASSERT_TRUE(d->parseHistoryFiles(ImportDriver::Sender::Menu));
  ImportCounts c = d->lastCounts();
  EXPECT_EQ(c.newSessions, 1);
  EXPECT_EQ(c.updatedSessions, 0);
  const std::string id = "Aludra IV Hold'em No Limit ($0.01/$0.02) - 2009/05/12 14:01:00 ET";
  auto entry = sd_.entry(id);
  ASSERT_TRUE(entry);
  EXPECT_FALSE(entry->hasError());
  EXPECT_EQ(entry->get("sn"), "PS");
  EXPECT_EQ(entry->get("gt"), "nl");
  EXPECT_EQ(entry->filePath(0), file.string());
  EXPECT_EQ(entry->fileSize(0), std::to_string(fs::file_size(file)));
  EXPECT_EQ(entry->fileHand(0), "27853167501");
  EXPECT_FALSE(sd_.isSkipped(file.filename().string()));
  auto session = PlistValue::readFile(sessionFilePath(data_.string(), entry->get("dt"), id));
  ASSERT_TRUE(session);
  EXPECT_EQ(session->find("0")->str("hc"), "2");

  // One more hand: one updated session with one more hand.
  write(file, psHand(1) + psHand(2) + psHand(3));
  ASSERT_TRUE(d->parseHistoryFiles(ImportDriver::Sender::Menu));
  c = d->lastCounts();
  EXPECT_EQ(c.newSessions, 0);
  EXPECT_EQ(c.updatedSessions, 1);
  session = PlistValue::readFile(sessionFilePath(data_.string(), entry->get("dt"), id));
  EXPECT_EQ(session->find("0")->str("hc"), "3");
  EXPECT_EQ(sd_.entry(id)->fileSize(0), std::to_string(fs::file_size(file)));

  // Nothing changed: nothing is read or stored.
  PlistValue before = sd_.snapshot();
  size_t storedBefore = stores_.stored.size();
  OpenedFiles opened(hh_);
  ASSERT_TRUE(d->parseHistoryFiles(ImportDriver::Sender::Menu));
  EXPECT_FALSE(d->lastCounts().ran);
  EXPECT_EQ(stores_.stored.size(), storedBefore);
  EXPECT_EQ(sd_.snapshot(), before);
  EXPECT_EQ(opened.names(), std::vector<std::string>{});
}

TEST_F(DriverTest, SessionsAreStoredNewestFirstByFileDateAcrossFolders) {
  // One client's folder and another's: stored by the dates the files are
  // named by, not folder by folder; a file named by no date comes last.
  const fs::path other = dir_.path() / "other";
  fs::create_directories(other);
  sd_.setFolder("102", other.string() + "/");
  write(hh_ / "HH20090510 One.txt", psHand(1, "One"));
  write(hh_ / "HH20090512 Three.txt", psHand(3, "Three"));
  write(hh_ / "notes from a table.txt", psHand(5, "Undated"));
  write(other / "FT20090511 Two.txt", psHand(2, "Two"));
  write(other / "FT20090513 Four.txt", psHand(4, "Four"));
  auto d = driver();
  ASSERT_TRUE(d->parseHistoryFiles(ImportDriver::Sender::Menu));
  std::vector<std::string> tables;
  for (const std::string& id : stores_.stored) tables.push_back(id.substr(0, id.find(' ')));
  EXPECT_EQ(tables, (std::vector<std::string>{"Four", "Three", "Two", "One", "Undated"}));
}

TEST_F(DriverTest, HalfAHandInALiveFileWaitsForTheRest) {
  fs::path file = hh_ / "live.txt";
  std::string two = psHand(1) + psHand(2);
  write(file, two);
  auto d = driver();
  d->parseHistoryFiles(ImportDriver::Sender::Timer);
  ASSERT_EQ(d->lastCounts().newSessions, 1);
  const std::string id = "Aludra IV Hold'em No Limit ($0.01/$0.02) - 2009/05/12 14:01:00 ET";
  EXPECT_EQ(d->liveSessions().count(id), 1u);

  std::string third = psHand(3);
  write(file, two + third.substr(0, third.size() / 2));
  d->parseHistoryFiles(ImportDriver::Sender::Timer);
  EXPECT_FALSE(sd_.entry(id)->hasError());
  EXPECT_FALSE(sd_.isSkipped("live.txt"));
  // Still listed, with its two complete hands.
  EXPECT_EQ(stores_.known.count(id), 1u);
  auto kept = SessionFile::read(sessionFilePath(data_.string(), sd_.entry(id)->get("dt"), id));
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->hands.size(), 2u);

  write(file, two + third);
  d->parseHistoryFiles(ImportDriver::Sender::Timer);
  EXPECT_EQ(d->lastCounts().updatedSessions, 1);
  auto session = PlistValue::readFile(sessionFilePath(data_.string(), sd_.entry(id)->get("dt"), id));
  EXPECT_EQ(session->find("0")->str("hc"), "3");
}

// Hand `n` of a PokerStars tournament played at table `table` of
// tournament 294435598: Hero folds his big blind, Villain wins the blinds.
std::string tournamentHand(int n, int table) {
  const std::string at = "2010/07/26 4:" + std::string(n < 10 ? "0" : "") + std::to_string(n) + ":00";
  return "PokerStars Game #4728225" + std::to_string(1000 + n) +
         ": Tournament #294435598, $2.00+$0.20 USD Hold'em No Limit - Level I (10/20) - " + at +
         " ET\n"
         "Table '294435598 " + std::to_string(table) + "' 6-max Seat #1 is the button\n"
         "Seat 1: Villain (1500 in chips)\n"
         "Seat 2: Hero (1500 in chips)\n"
         "Villain: posts small blind 10\n"
         "Hero: posts big blind 20\n"
         "*** HOLE CARDS ***\n"
         "Dealt to Hero [7c 2d]\n"
         "Villain: raises 40 to 60\n"
         "Hero: folds\n"
         "Uncalled bet (40) returned to Villain\n"
         "Villain collected 40 from pot\n"
         "*** SUMMARY ***\n"
         "Total pot 40 | Rake 0\n"
         "Seat 1: Villain (button) (small blind) collected (40)\n"
         "Seat 2: Hero (big blind) folded before Flop\n\n\n\n";
}

// The live sessions of timer imports: a tournament whose player was moved
// to another table gets a new entry naming that table, so that the HUD
// follows the table; a cash session's entry has no table.
TEST_F(DriverTest, LiveEntriesFollowATournamentToItsNewTable) {
  fs::path tour = hh_ / "HH20100726 T294435598 No Limit Hold'em $2 + $0.20.txt";
  fs::path cash = hh_ / "live cash.txt";
  write(tour, tournamentHand(1, 1) + tournamentHand(2, 1));
  write(cash, psHand(1) + psHand(2));
  // The stores hold every session stored: its live entry is marked updated.
  stores_.readBack = true;
  auto d = driver();
  d->parseHistoryFiles(ImportDriver::Sender::Timer);
  ASSERT_EQ(d->lastCounts().newSessions, 2);
  const std::string cashId = "Aludra IV Hold'em No Limit ($0.01/$0.02) - 2009/05/12 14:01:00 ET";
  std::string tourId;
  for (const auto& [key, entry] : d->liveSessions())
    if (key != cashId) tourId = key;
  ASSERT_FALSE(tourId.empty());
  auto live = [&](const std::string& id) {
    const LiveSessions sessions = d->liveSessions();
    const auto e = sessions.find(id);
    EXPECT_NE(e, sessions.end()) << id;
    return e == sessions.end() ? LiveSession() : e->second;
  };
  EXPECT_TRUE(live(tourId).tournament);
  EXPECT_EQ(live(tourId).table, "1");
  EXPECT_FALSE(live(cashId).tournament);
  EXPECT_EQ(live(cashId).table, std::nullopt);

  // Still at table 1: the entry stays as it was.
  write(tour, tournamentHand(1, 1) + tournamentHand(2, 1) + tournamentHand(3, 1));
  write(cash, psHand(1) + psHand(2) + psHand(3));
  d->parseHistoryFiles(ImportDriver::Sender::Timer);
  EXPECT_EQ(d->lastCounts().updatedSessions, 2);
  EXPECT_EQ(live(tourId).table, "1");
  EXPECT_TRUE(live(cashId).updated);

  // Moved to table 7: the next timer import names the new table.
  write(tour, tournamentHand(1, 1) + tournamentHand(2, 1) + tournamentHand(3, 1) +
                  tournamentHand(4, 7));
  d->parseHistoryFiles(ImportDriver::Sender::Timer);
  EXPECT_EQ(d->lastCounts().updatedSessions, 1);
  EXPECT_EQ(live(tourId).table, "7");
  EXPECT_EQ(sd_.entry(tourId)->get("table"), "7");
  EXPECT_TRUE(live(tourId).updated);
  EXPECT_EQ(live(tourId).heroName, "Hero");
}

TEST_F(DriverTest, TwoTablesInOneFileAreTwoSessions) {
  write(hh_ / "two.txt", psHand(1, "Alpha") + psHand(2, "Beta") + psHand(3, "Alpha"));
  auto d = driver();
  d->parseHistoryFiles(ImportDriver::Sender::Menu);
  EXPECT_EQ(d->lastCounts().newSessions, 2);
  EXPECT_TRUE(sd_.entry("Alpha Hold'em No Limit ($0.01/$0.02) - 2009/05/12 14:01:00 ET"));
  EXPECT_TRUE(sd_.entry("Beta Hold'em No Limit ($0.01/$0.02) - 2009/05/12 14:02:00 ET"));
}

TEST_F(DriverTest, RefusedStoreKeepsTheFilesSkippedUntilTheyAreReadAgain) {
  write(hh_ / "a.txt", psHand(1));
  stores_.refuse = true;
  auto d = driver();
  d->parseHistoryFiles(ImportDriver::Sender::Menu);
  EXPECT_EQ(d->lastCounts().newSessions, 0);
  EXPECT_EQ(d->lastCounts().skippedSessions, 1);
  EXPECT_TRUE(sd_.sessionIds().empty());
  EXPECT_TRUE(sd_.isSkipped("a.txt"));

  // Later imports pass the file over, even once the store would take it.
  stores_.refuse = false;
  d->parseHistoryFiles(ImportDriver::Sender::Menu);
  EXPECT_FALSE(d->lastCounts().ran);
  // Read again on request, it is imported and leaves "skipped".
  EXPECT_EQ(rebuildSkipped(sd_, [&] { d->parseHistoryFiles(ImportDriver::Sender::Menu); }), "");
  EXPECT_EQ(d->lastCounts().newSessions, 1);
  EXPECT_EQ(stores_.stored.size(), 1u);
  EXPECT_FALSE(sd_.isSkipped("a.txt"));
}

TEST_F(DriverTest, OneImportAtATime) {
  for (int i = 0; i < 30; ++i) write(hh_ / ("f" + std::to_string(i) + ".txt"), psHand(1, "T" + std::to_string(i)));
  struct : FakeStores {
    using FakeStores::FakeStores;
    std::vector<std::string> messages;
    void setTableMessage(const std::string& m) override { messages.push_back(m); }
  } stores{sd_};
  const std::vector<std::string>& messages = stores.messages;
  ImportDriver d(sd_, data_.string(), stores, stores);
  ASSERT_TRUE(d.newfiles(ImportDriver::Sender::Menu));
  // While it runs, a timer tick is dropped silently and a menu request told to wait.
  bool second = d.newfiles(ImportDriver::Sender::Menu);
  bool tick = d.newfiles(ImportDriver::Sender::Timer);
  d.join();
  if (!second) {
    EXPECT_EQ(messages.front(), "\nPlease wait for importing to finish");
  }
  EXPECT_FALSE(tick && second);
  EXPECT_FALSE(d.running());
  EXPECT_EQ(static_cast<int>(stores.known.size()), 30);
}

TEST_F(DriverTest, LaunchImportAsksGreetsOrGoesOn) {
  enum Window { None, Prompt, Welcome, NoSessions };
  const struct {
    const char* name;
    bool file;            // a new hand-history file to import
    int listed;           // sessions in the session list
    const char* key;      // a SupportDict key present before the import
    bool later;           // the prompt's answer
    bool rebuildJustCalled, userClickedRebuild;
    ImportDriver::Sender sender;
    Window window;
    bool imported;
  } cases[] = {
      {"first run", true, 0, nullptr, false, false, false, ImportDriver::Sender::Launch, Welcome,
       true},
      {"first run after sessions were counted", true, 0, "type0", false, false, false,
       ImportDriver::Sender::Launch, None, true},
      {"first run of a rebuild at launch", true, 0, nullptr, false, true, false,
       ImportDriver::Sender::Launch, None, true},
      {"sessions listed, import now", true, 2, nullptr, false, false, false,
       ImportDriver::Sender::Launch, Prompt, true},
      {"sessions listed, later", true, 2, nullptr, true, false, false,
       ImportDriver::Sender::Launch, Prompt, false},
      {"after a rebuild", true, 2, "rebuilding", true, false, false,
       ImportDriver::Sender::Launch, None, true},
      {"an import cancelled by an older version", true, 0, "addingcancelled", false, false,
       false, ImportDriver::Sender::Launch, None, false},
      {"rebuild clicked in this run", true, 0, nullptr, false, false, true,
       ImportDriver::Sender::Launch, None, true},
      {"first run, nothing found", false, 0, nullptr, false, false, false,
       ImportDriver::Sender::Launch, NoSessions, false},
      {"nothing new for a listed history", false, 2, nullptr, false, false, false,
       ImportDriver::Sender::Launch, None, false},
      {"menu import on a first run", true, 0, nullptr, false, false, false,
       ImportDriver::Sender::Menu, None, true},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case in a folder of its own, on a SupportDict of its own.
    const fs::path hh = dir_.path() / ("case" + std::to_string(++n));
    fs::create_directories(hh);
    SupportDict sd((dir_.path() / ("data" + std::to_string(n))).string());
    sd.setFolder("101", hh.string());
    if (c.file) write(hh / "table.txt", psHand(1));
    if (c.key)
      sd.modify([&](PlistValue& root) { root.set(c.key, c.key == std::string("type0") ? "4" : "1"); });

    // The windows the import shows, with the answer the case gives.
    struct Launch : FakeStores {
      using FakeStores::FakeStores;
      bool later = false;
      std::vector<Window> shown;
      int promptTotal = 0, welcomeTotal = 0;
      bool promptUserToAddNewSessions(int total, double) override {
        shown.push_back(Prompt);
        promptTotal = total;
        return !later;
      }
      void showWelcomeWindow(int total, double) override {
        shown.push_back(Welcome);
        welcomeTotal = total;
      }
      void showNoSessionsWindow() override { shown.push_back(NoSessions); }
    } stores{sd};
    stores.listed = c.listed;
    stores.later = c.later;
    const std::vector<Window>& shown = stores.shown;
    const int& promptTotal = stores.promptTotal;
    const int& welcomeTotal = stores.welcomeTotal;
    ImportDriver d(sd, (dir_.path() / ("data" + std::to_string(n))).string(), stores, stores);
    d.rebuild_just_called = c.rebuildJustCalled;
    d.user_clicked_rebuild = c.userClickedRebuild;
    ASSERT_TRUE(d.parseHistoryFiles(c.sender));

    EXPECT_EQ(shown, c.window == None ? std::vector<Window>{} : std::vector<Window>{c.window});
    if (c.window == Prompt) {
      EXPECT_EQ(promptTotal, 1);
    }
    if (c.window == Welcome) {
      EXPECT_EQ(welcomeTotal, 1);
    }
    EXPECT_EQ(stores.stored.size(), c.imported ? 1u : 0u);
    // "Later" keeps nothing of the scan and reads only recent files from now on.
    EXPECT_EQ(d.new_sessions_only.load(), c.later && c.window == Prompt);
    if (!c.imported) {
      EXPECT_FALSE(sd.fileSession("table.txt"));
    }
    // The launch import takes these markers away.
    if (c.key && std::string(c.key) != "type0") {
      EXPECT_FALSE(sd.snapshot().contains(c.key));
    }
  }
}

TEST_F(DriverTest, OneMoreHandIsOneUpdatedSessionAtTheNextTick) {
  fs::path file = hh_ / "live.txt";
  write(file, psHand(1) + psHand(2));
  struct : FakeStores {
    using FakeStores::FakeStores;
    std::optional<ImportCounts> finished;
    void importFinished(const ImportCounts& c, const LiveSessions&) override { finished = c; }
  } stores{sd_};
  std::optional<ImportCounts>& finished = stores.finished;
  ImportDriver d(sd_, data_.string(), stores, stores);
  d.parseHistoryFiles(ImportDriver::Sender::Timer);
  ASSERT_TRUE(finished);
  ASSERT_EQ(finished->newSessions, 1);

  write(file, psHand(1) + psHand(2) + psHand(3));
  finished.reset();
  d.parseHistoryFiles(ImportDriver::Sender::Timer);
  ASSERT_TRUE(finished);
  EXPECT_EQ(finished->newSessions, 0);
  EXPECT_EQ(finished->updatedSessions, 1);
  EXPECT_EQ(finished->skippedSessions, 0);
  EndOfImportInput end;
  end.updatedSessions = finished->updatedSessions;
  end.totalSessions = static_cast<int>(stores.known.size());
  end.updateParse = true;
  EXPECT_EQ(endOfImportMessage(end).table, "\n1 updated session\n1 total session\n");
  const std::string id = "Aludra IV Hold'em No Limit ($0.01/$0.02) - 2009/05/12 14:01:00 ET";
  auto session = SessionFile::read(sessionFilePath(data_.string(), sd_.entry(id)->get("dt"), id));
  ASSERT_TRUE(session);
  EXPECT_EQ(session->hands.size(), 3u);
  EXPECT_EQ(sd_.entry(id)->fileSize(0), std::to_string(fs::file_size(file)));
}

// The client's last write lands after the timer's scan saw the file and
// before the import reads it: the session is stored whole and new, and the
// next ticks find the file as the import recorded it, nothing to update.
TEST_F(DriverTest, AFileFinishedBetweenTheScanAndItsReadIsNewOnlyOnce) {
  fs::path file = hh_ / "live.txt";
  write(file, psHand(1) + psHand(2));
  struct : FakeStores {
    using FakeStores::FakeStores;
    std::function<void()> afterScan;
    std::optional<ImportCounts> finished;
    bool holdsWriterCommits() const override {
      if (afterScan) afterScan();
      return false;
    }
    void importFinished(const ImportCounts& c, const LiveSessions&) override { finished = c; }
  } stores{sd_};
  stores.afterScan = [&] {
    write(file, psHand(1) + psHand(2) + psHand(3));
    stores.afterScan = nullptr;
  };
  ImportDriver d(sd_, data_.string(), stores, stores);
  d.parseHistoryFiles(ImportDriver::Sender::Timer);
  ASSERT_TRUE(stores.finished);
  EXPECT_EQ(stores.finished->newSessions, 1);
  const std::string id = "Aludra IV Hold'em No Limit ($0.01/$0.02) - 2009/05/12 14:01:00 ET";
  auto session = SessionFile::read(sessionFilePath(data_.string(), sd_.entry(id)->get("dt"), id));
  ASSERT_TRUE(session);
  EXPECT_EQ(session->hands.size(), 3u);

  for (auto sender : {ImportDriver::Sender::Timer, ImportDriver::Sender::Timer,
                      ImportDriver::Sender::Menu}) {
    stores.finished.reset();
    d.parseHistoryFiles(sender);
    ASSERT_TRUE(stores.finished);
    EXPECT_EQ(stores.finished->newSessions, 0);
    EXPECT_EQ(stores.finished->updatedSessions, 0);
  }
  EXPECT_EQ(stores.stored.size(), 1u);
}

// Requests in every order while an import is held inside its first store:
// none starts a second import, every request but a timer tick is told to
// wait, a cancel ends the import after that session, and once the import
// thread has ended the next tick starts one.
TEST_F(DriverTest, OneImportAtATimeWhateverTheOrderOfRequests) {
  enum Step { Menu, Timer, UpdateKey, Cancel, Direct };
  struct Case {
    ImportDriver::Sender first;
    std::vector<Step> then;
  };
  using S = ImportDriver::Sender;
  const Case cases[] = {
      {S::Menu, {Menu}},          {S::Menu, {Timer}},          {S::Timer, {Menu}},
      {S::Timer, {Timer}},        {S::Menu, {Cancel, Timer}},  {S::Menu, {Cancel, Menu}},
      {S::UpdateKey, {Timer, UpdateKey, Cancel, Menu}},       {S::Menu, {Direct}},
      {S::Timer, {Cancel, Direct, Timer}},
  };
  int row = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE("case " + std::to_string(row));
    testing::ScratchDir dir;
    const fs::path hh = dir.path() / "hh";
    fs::create_directories(hh);
    for (int i = 0; i < 3; ++i)
      write(hh / ("f" + std::to_string(i) + ".txt"), psHand(1, "T" + std::to_string(row * 10 + i)));
    ++row;
    SupportDict sd((dir.path() / "data").string());
    sd.setFolder("101", hh.string() + "/");

    // Each store waits until the test opens the gate.
    struct Gate : ImportStores, ImportUi {
      std::mutex m;
      std::condition_variable cv;
      bool inside = false, open = false;
      int active = 0, overlaps = 0, stored = 0, finished = 0;
      std::vector<std::string> messages;
      SessionStored updateSessionsDatabase(const std::string&, const SessionFile*) override {
        std::unique_lock lock(m);
        if (++active > 1) ++overlaps;
        inside = true;
        cv.notify_all();
        cv.wait(lock, [&] { return open; });
        --active;
        ++stored;
        return {true, false, true};
      }
      void importFinished(const ImportCounts&, const LiveSessions&) override {
        std::lock_guard lock(m);
        ++finished;
      }
      void setTableMessage(const std::string& t) override {
        std::lock_guard lock(m);
        messages.push_back(t);
      }
    } h;
    auto& m = h.m;
    auto& cv = h.cv;
    auto& inside = h.inside;
    auto& open = h.open;
    auto& overlaps = h.overlaps;
    auto& stored = h.stored;
    auto& finished = h.finished;
    auto& messages = h.messages;
    ImportDriver d(sd, (dir.path() / "data").string(), h, h);
    ASSERT_TRUE(d.newfiles(c.first));
    {
      std::unique_lock lock(m);
      cv.wait(lock, [&] { return inside; });
    }
    size_t toldToWait = 0;
    bool cancelled = false;
    for (Step step : c.then) {
      switch (step) {
        case Menu: EXPECT_FALSE(d.newfiles(S::Menu)); ++toldToWait; break;
        case UpdateKey: EXPECT_FALSE(d.newfiles(S::UpdateKey)); ++toldToWait; break;
        case Timer: EXPECT_FALSE(d.newfiles(S::Timer)); break;
        case Direct: EXPECT_FALSE(d.parseHistoryFiles(S::Menu)); break;
        case Cancel: d.endadding(); cancelled = true; break;
      }
      EXPECT_TRUE(d.running());
    }
    {
      std::lock_guard lock(m);
      open = true;
    }
    cv.notify_all();
    d.join();
    EXPECT_FALSE(d.running());
    EXPECT_EQ(overlaps, 0);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(stored, cancelled ? 1 : 3);
    EXPECT_EQ(messages, std::vector<std::string>(toldToWait, "\nPlease wait for importing to finish"));

    // The thread has ended: the next tick imports what the cancel left.
    EXPECT_TRUE(d.newfiles(S::Timer));
    d.join();
    EXPECT_EQ(finished, 2);
    EXPECT_EQ(stored, 3);
    EXPECT_EQ(overlaps, 0);
  }
}

// A cancel given right after the request, before the import thread has
// begun, is kept: nothing is stored, the end of the import still runs, and
// the import reads as running from the request on.
TEST_F(DriverTest, ACancelRightAfterTheRequestStoresNothing) {
  testing::ScratchDir dir;
  const fs::path hh = dir.path() / "hh";
  fs::create_directories(hh);
  for (int i = 0; i < 3; ++i)
    write(hh / ("f" + std::to_string(i) + ".txt"), psHand(1, "C" + std::to_string(i)));
  for (int round = 0; round < 20; ++round) {
    SupportDict sd((dir.path() / "data").string());
    sd.setFolder("101", hh.string() + "/");
    CountingStores h;
    const auto& stored = h.stored;
    const auto& finished = h.finished;
    ImportDriver d(sd, (dir.path() / "data").string(), h, h);
    ASSERT_TRUE(d.newfiles(ImportDriver::Sender::Menu));
    EXPECT_TRUE(d.running());
    d.endadding();
    d.join();
    EXPECT_FALSE(d.running());
    EXPECT_EQ(stored, 0) << "round " << round;
    EXPECT_EQ(finished, 1) << "round " << round;
  }
}

// A session file that cannot be written is a write error, not a parse
// failure: nothing is recorded against the session or its file, and the next
// import, with the disk usable again, stores it.
TEST_F(DriverTest, AFailedSessionFileWriteIsRetriedByTheNextScan) {
  testing::ScratchDir dir;
  const fs::path hh = dir.path() / "hh", data = dir.path() / "data";
  fs::create_directories(hh);
  fs::create_directories(data);
  write(hh / "f.txt", psHand(1) + "\n\n" + psHand(2));
  // The year folder cannot be made: a file holds its name.
  write(data / "2009", "in the way");
  SupportDict sd(data.string());
  sd.setFolder("101", hh.string() + "/");
  CountingStores h;
  const auto& stored = h.stored;
  ImportDriver d(sd, data.string(), h, h);
  ASSERT_TRUE(d.parseHistoryFiles(ImportDriver::Sender::Menu));
  EXPECT_EQ(stored, 0);
  EXPECT_EQ(d.lastCounts().unwrittenSessions, 1);
  EXPECT_EQ(d.lastCounts().skippedFiles, 0);
  EXPECT_TRUE(sd.skipped().empty());
  for (const auto& [id, entry] : sd.entries()) ADD_FAILURE() << "recorded: " << id;

  fs::remove(data / "2009");
  ASSERT_TRUE(d.parseHistoryFiles(ImportDriver::Sender::Menu));
  EXPECT_EQ(stored, 1);
  EXPECT_EQ(d.lastCounts().unwrittenSessions, 0);
  const auto entries = sd.entries();
  ASSERT_EQ(entries.size(), 1u);
  const auto& [id, entry] = entries[0];
  EXPECT_FALSE(entry.hasError());
  EXPECT_TRUE(fs::exists(sessionFilePath(data.string(), entry.get("dt"), id)));
}

// Games other than hold'em are skipped with the word of their game: a
// no-limit or pot-limit game is "omaha" only when it is Omaha.
TEST_F(DriverTest, OtherGamesAreSkippedWithTheWordOfTheirGame) {
  const struct {
    const char* game;
    const char* word;
  } cases[] = {
      {"5 Card Draw No Limit", "game"},     {"Single Draw 2-7 Lowball No Limit", "game"},
      {"Triple Draw 2-7 Lowball Pot Limit", "game"}, {"Omaha Pot Limit", "omaha"},
      {"Omaha Hi/Lo No Limit", "omaha"},    {"7 Card Stud Limit", "stud"},
      {"Razz Limit", "razz"},
  };
  int table = 0;
  for (const auto& c : cases) {
    std::string text = psHand(1, "Table " + std::to_string(++table));
    text.replace(text.find("Hold'em No Limit"), 16, c.game);
    write(hh_ / (std::to_string(table) + ".txt"), text);
  }
  ASSERT_TRUE(driver()->parseHistoryFiles(ImportDriver::Sender::Menu));
  table = 0;
  for (const auto& c : cases) {
    const auto why = sd_.skipReason((hh_ / (std::to_string(++table) + ".txt")).string());
    ASSERT_TRUE(why) << c.game;
    EXPECT_EQ(why->word, c.word) << c.game;
  }
}

// Damaged hands are left out and counted wherever they stand, and a session
// whose only hand is damaged is counted as skipped too; the hand a live
// file's client is still writing is neither: it waits for the rest.
TEST_F(DriverTest, DamagedHandsAreLeftOutAndCounted) {
  auto with = [](std::string hand, const std::string& from, const std::string& to) {
    hand.replace(hand.find(from), from.size(), to);
    return hand;
  };
  const std::string badStack = "($1.2x3 in chips)";
  const std::string cut = psHand(1, "Delta").substr(0, psHand(1, "Delta").find("*** SUMMARY"));
  const struct {
    const char* what;
    std::string text;
    int newSessions, skippedSessions, droppedHands;
  } cases[] = {
      {"the last hand of a live file, written whole without its winner",
       psHand(1, "Alpha") + with(psHand(2, "Alpha"), "Bob collected $0.02 from pot\n", ""), 1, 0,
       1},
      {"a stack that does not read", psHand(1, "Beta") + with(psHand(2, "Beta"), "($2 in chips)", badStack),
       1, 0, 1},
      {"the only hand of a session", with(psHand(1, "Gamma"), "($2 in chips)", badStack), 0, 1, 1},
      {"the only hand, still being written", cut, 0, 0, 0},
  };
  int file = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    write(hh_ / (std::to_string(++file) + ".txt"), c.text);
    auto d = driver();
    ASSERT_TRUE(d->parseHistoryFiles(ImportDriver::Sender::Menu));
    EXPECT_EQ(d->lastCounts().newSessions, c.newSessions);
    EXPECT_EQ(d->lastCounts().skippedSessions, c.skippedSessions);
    EXPECT_EQ(d->lastCounts().droppedHands, c.droppedHands);
  }
}

// A file recorded in its session's entry under a first hand id that is not
// its own, and missing from "files": grown, it is read once and each of its
// hands stored once.
TEST_F(DriverTest, AFileRecordedUnderADamagedHandIdIsReadOnce) {
  const fs::path file = hh_ / "a.txt";
  write(file, psHand(1) + psHand(2));
  ASSERT_TRUE(driver()->parseHistoryFiles(ImportDriver::Sender::Menu));
  const std::string id = "Aludra IV Hold'em No Limit ($0.01/$0.02) - 2009/05/12 14:01:00 ET";
  ASSERT_TRUE(sd_.updateEntry(id, [&](SessionEntry& e) {
    e.setFileRecord(0, file.string(), e.fileSize(0), "not a number");
  }));
  sd_.clearFiles();
  write(file, psHand(1) + psHand(2) + psHand(3));
  ASSERT_TRUE(driver()->parseHistoryFiles(ImportDriver::Sender::Menu));
  auto session = SessionFile::read(sessionFilePath(data_.string(), sd_.entry(id)->date(), id));
  ASSERT_TRUE(session);
  EXPECT_EQ(session->hands.size(), 3u);
  EXPECT_EQ(sd_.entry(id)->fileHand(0), "27853167501");
}

// A file that could not be read is read once it can be, though its time is
// unchanged; a folder that cannot be read is told as skipped until it can.
// Run as a user the rights apply to (root reads everything).
TEST_F(DriverTest, UnreadableFilesAndFoldersAreToldAndReadOnceReadable) {
  const fs::path file = hh_ / "a.txt", folder = hh_ / "sub";
  write(file, psHand(1));
  write(folder / "b.txt", psHand(2, "Beta"));
  fs::permissions(file, fs::perms::none);
  fs::permissions(folder, fs::perms::none);
  auto body = [&] {
    auto d = driver();
    ASSERT_TRUE(d->parseHistoryFiles(ImportDriver::Sender::Menu));
    EXPECT_EQ(d->lastCounts().newSessions, 0);
    EXPECT_EQ(d->lastCounts().skippedFiles, 2);
    std::map<std::string, std::string> listed;
    for (const SkippedFile& f : listSkippedFiles(sd_)) listed[f.path] = f.word;
    EXPECT_EQ(listed, (std::map<std::string, std::string>{{file.string(), "unreadable"},
                                                          {folder.string(), "unreadable"}}));
    // Told once.
    ASSERT_TRUE(d->parseHistoryFiles(ImportDriver::Sender::Menu));
    EXPECT_EQ(d->lastCounts().skippedFiles, 0);
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    fs::permissions(folder, fs::perms::owner_all);
    ASSERT_TRUE(d->parseHistoryFiles(ImportDriver::Sender::Menu));
    EXPECT_EQ(d->lastCounts().newSessions, 2);
    EXPECT_TRUE(listSkippedFiles(sd_).empty());
  };
  if (::geteuid() != 0) return body();
  // As root: in a child process of another user, the folders made its own.
  for (const auto& e : fs::recursive_directory_iterator(dir_.path()))
    ::lchown(e.path().c_str(), 65534, 65534);
  ::chown(dir_.path().c_str(), 65534, 65534);
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
    body();
    ::_exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST(SessionGrouping, IdsOrderAndGroups) {
  std::vector<std::string> lines = {
      "Full Tilt Poker Game #20000000001: $10 + $1 Sit & Go (Turbo) (123456789), Table 1 - 15/30 - "
      "No Limit Hold'em - 21:42:27 ET - 2010/05/02",
      "Full Tilt Poker Game #20000000002: Table Mesa (6 max) - $0.50/$1 - No Limit Hold'em - "
      "21:45:00 ET - 2010/05/02",
      "Full Tilt Poker Game #20000000003: Table Mesa (6 max) - $0.50/$1 - No Limit Hold'em - "
      "21:46:00 ET - 2010/05/02",
      "Full Tilt Poker Game #20000000004: $5 Matrix (234567890), Match 2, Table 1 - 10/20 - No "
      "Limit Hold'em - 21:47:00 ET - 2010/05/02"};
  std::vector<std::string> ids;
  getSessionIds(ids, lines, 1, "f.txt", false);
  EXPECT_EQ(ids, (std::vector<std::string>{
                     "123456789",
                     "Mesa (6 max) - $0.50/$1 - No Limit Hold'em - 21:45:00 ET - 2010/05/02",
                     "234567890 Match 2, Table 1"}));
  auto groups = tableGroups(lines, 1, "f.txt");
  ASSERT_EQ(groups.size(), 3u);
  EXPECT_EQ(groups[1].lines.size(), 2u);
  EXPECT_TRUE(groups[1].cash);
  EXPECT_FALSE(groups[0].cash);

  auto sorted = sortArrayByHandNumber(
      {{"b", "2000"}, {"s", ""}, {"a", "1000"}, {"a2", "1000"}, {"c", "99"}, {"d", "100"}});
  std::vector<std::string> files;
  for (const auto& s : sorted) files.push_back(s.file);
  EXPECT_EQ(files, (std::vector<std::string>{"d", "a", "b", "c", "s"}));

  std::vector<std::string> ft = {"Full Tilt Poker Game #12: x", "a", "Full Tilt Poker Game #10: y",
                                 "b", "Full Tilt Poker Game #11: z", "Full Tilt Poker Game #10: y",
                                 "b"};
  orderFullTiltHands(ft, 1);
  EXPECT_EQ(ft, (std::vector<std::string>{"Full Tilt Poker Game #10: y", "b",
                                          "Full Tilt Poker Game #11: z",
                                          "Full Tilt Poker Game #12: x", "a"}));
}

// A cash table dealing several games, or hold'em at several stakes, makes a
// session of each stakes and game of its hold'em hands; a hand of another
// game goes with the table's hold'em hand before it, or before any with the
// first after it, and the first id of the file is a hold'em session's. The
// expected groups are read from the titles.
TEST(SessionGrouping, AMixedTableMakesASessionOfEachStakesAndGameOfItsHoldemHands) {
  auto title = [](int n, const std::string& stakesAndGame) {
    return "Full Tilt Poker Game #2000000000" + std::to_string(n) + ": Table Snowy (6 max) - " +
           stakesAndGame + " - 20:1" + std::to_string(n) + ":00 ET - 2011/04/02";
  };
  const std::string limit = "$2.50/$5 - Limit Hold'em", noLimit = "$0.50/$1 - No Limit Hold'em",
                    omaha = "$2.50/$5 - Limit Omaha H/L";
  const std::vector<std::vector<std::string>> tables = {
      {omaha, limit, noLimit, omaha, limit, noLimit},
      {noLimit, omaha, limit, noLimit},
      {limit, limit, omaha},
  };
  for (const auto& games : tables) {
    std::vector<std::string> lines;
    for (size_t k = 0; k < games.size(); ++k) {
      lines.push_back(title(static_cast<int>(k), games[k]));
      lines.push_back("Seat 1: Hero ($100)");
    }
    SCOPED_TRACE(lines.front());
    // From the titles: the group of each hand (the stakes and game of its
    // own title, or of the hold'em hand before it, or of the first one).
    std::vector<std::string> expectedIds, handGroup;
    auto idOf = [&](size_t k) { return lines[2 * k].substr(lines[2 * k].find("Table ") + 6); };
    auto holdem = [&](size_t k) { return games[k].find("Hold'em") != std::string::npos; };
    size_t firstHoldem = 0;
    while (!holdem(firstHoldem)) ++firstHoldem;
    std::map<std::string, std::string> idOfStakes;
    std::string last;
    for (size_t k = 0; k < games.size(); ++k) {
      const size_t from = holdem(k) ? k : last.empty() ? firstHoldem : SIZE_MAX;
      if (from == SIZE_MAX) {
        handGroup.push_back(last);
        continue;
      }
      auto [it, made] = idOfStakes.emplace(games[from], idOf(from));
      if (made) expectedIds.push_back(it->second);
      last = it->second;
      handGroup.push_back(last);
    }

    std::vector<std::string> ids;
    getSessionIds(ids, lines, 1, "FT20110402 Snowy (6 max) - 10-Game - $2.50-$5.txt", false);
    EXPECT_EQ(ids, expectedIds);
    const std::vector<TableGroup> groups = tableGroups(lines, 1, "f.txt");
    ASSERT_EQ(groups.size(), expectedIds.size());
    for (size_t g = 0; g < groups.size(); ++g) {
      EXPECT_EQ(groups[g].name, expectedIds[g]);
      EXPECT_TRUE(groups[g].cash);
      std::vector<std::string> titles;
      for (size_t k = 0; k < games.size(); ++k)
        if (handGroup[k] == groups[g].name) titles.push_back(lines[2 * k]);
      std::vector<std::string> got;
      for (const std::string& l : groups[g].lines)
        if (l.rfind("Full Tilt Poker Game #", 0) == 0) got.push_back(l);
      EXPECT_EQ(got, titles);
    }
    // A followed table's new hands join its group only at its stakes and
    // game, or when of another game.
    const std::string& followed = groups.front().name;
    const std::string stakes = followed.substr(followed.find(" - ") + 3);
    for (const std::string& game : {limit, noLimit, omaha}) {
      const bool joins = game.find("Hold'em") == std::string::npos || stakes.rfind(game, 0) == 0;
      EXPECT_EQ(handsJoinGroup({title(7, game), "Seat 1: Hero ($100)"}, 1, "f.txt", followed), joins)
          << game;
    }
  }
}

TEST(ImportCorpus, EveryHoldemSessionParsesAndOtherGamesAreSkippedWithTheirWord) {
  TARNWICK_REQUIRE_CORPUS(shared);
  testing::ScratchDir dir;
  // A private copy: the files opened are watched below, and other test
  // programs read the shared corpus at the same time.
  const fs::path corpus = dir.path() / "corpus";
  fs::copy(shared, corpus, fs::copy_options::recursive);
  SupportDict sd((dir.path() / "data").string());
  sd.setFolder("101", corpus.string());
  FakeStores stores(sd);
  ImportDriver d(sd, (dir.path() / "data").string(), stores, stores);
  // The corpus was just checked out: its files are not being played.
  d.liveWindowSeconds = -1;
  ASSERT_TRUE(d.parseHistoryFiles(ImportDriver::Sender::Menu));
  ImportCounts c = d.lastCounts();
  EXPECT_GE(c.newSessions, 45);
  std::map<std::string, int> words;
  for (const auto& [id, entry] : sd.entries()) {
    if (entry.hasError()) {
      ++words[entry.error()];
      continue;
    }
    EXPECT_FALSE(entry.get("dt").empty()) << id;
    EXPECT_TRUE(entry.get("sn") == "PS" || entry.get("sn") == "FT" || entry.get("sn") == "FF")
        << id;
  }
  for (const char* w : {"omaha", "stud", "razz"}) EXPECT_GT(words[w], 0) << w;
  EXPECT_EQ(c.newSessions, static_cast<int>(stores.known.size()));

  // Every stored session holds each hand of its table in its files once.
  int checked = 0;
  for (const auto& [id, entry] : sd.entries()) {
    if (entry.hasError()) continue;
    SCOPED_TRACE(id);
    std::set<std::string> hands;
    for (int n = 0; !entry.filePath(n).empty(); ++n) {
      auto lines = readHandHistoryLines(entry.filePath(n));
      ASSERT_TRUE(lines);
      const int site = ParseUtils::getSite(*lines);
      const std::string_view prefix = handTitlePrefix(site);
      for (const TableGroup& g : tableGroups(*lines, site, fs::path(entry.filePath(n)).filename().string()))
        if (g.name == id)
          for (const std::string& l : g.lines)
            if (l.compare(0, prefix.size(), prefix) == 0)
              hands.insert(l.substr(prefix.size(), l.find(':') - prefix.size()));
    }
    auto session = SessionFile::read(sessionFilePath((dir.path() / "data").string(), entry.get("dt"), id));
    ASSERT_TRUE(session);
    EXPECT_EQ(session->hands.size(), hands.size());
    ++checked;
  }
  EXPECT_EQ(checked, c.newSessions);

  // The files of the other games stay skipped, each session with the word of
  // its game.
  int otherGames = 0;
  for (const auto& [name, path] : sd.skipped()) {
    SCOPED_TRACE(path);
    auto id = sd.fileSession(name);
    const auto why = sd.skipReason(path);
    // No session: the file says why.
    if (why && (why->word == "format" || why->word == "site" || why->word == "summary" ||
                why->word == "duplicate" || why->word == "store"))
      continue;
    ASSERT_TRUE(id);
    auto entry = sd.entry(*id);
    if (!entry) continue;  // a summary file
    // A session that failed: its files say why as its entry does.
    if (why) {
      EXPECT_EQ(why->word, entry->error());
    }
    auto lines = readHandHistoryLines(path);
    ASSERT_TRUE(lines);
    const int site = ParseUtils::getSite(*lines);
    const std::string_view prefix = handTitlePrefix(site);
    auto title = std::find_if(lines->begin(), lines->end(), [&](const std::string& l) {
      return l.compare(0, prefix.size(), prefix) == 0;
    });
    ASSERT_NE(title, lines->end());
    const int game = importGameType(*title);
    if (game >= 1 && game <= 3) continue;  // hold'em that failed: its own word
    const char* word = game >= 11 && game <= 14 ? "omaha" : errorWordForCode(game);
    EXPECT_EQ(entry->error(), word);
    ++otherGames;
  }
  EXPECT_EQ(otherGames, words["omaha"] + words["stud"] + words["razz"] + words["game"]);

  // A second import of the unchanged folder, at the next launch, asks
  // nothing, changes nothing and opens no hand-history file.
  PlistValue before = sd.snapshot();
  OpenedFiles opened(corpus);
  struct : ImportUi {
    FakeStores* stores = nullptr;
    int prompts = 0;
    int sessionCount() override { return static_cast<int>(stores->known.size()); }
    bool promptUserToAddNewSessions(int, double) override { return ++prompts > 0; }
  } ui;
  ui.stores = &stores;
  const int& prompts = ui.prompts;
  ImportDriver next(sd, (dir.path() / "data").string(), stores, ui);
  next.liveWindowSeconds = -1;
  ASSERT_TRUE(next.parseHistoryFiles(ImportDriver::Sender::Launch));
  EXPECT_FALSE(next.lastCounts().ran);
  EXPECT_EQ(prompts, 0);
  EXPECT_EQ(sd.snapshot(), before);
  EXPECT_EQ(opened.names(), std::vector<std::string>{});
}

}  // namespace
}  // namespace tarnwick
