// The session search thread over a real index store: what a typed text
// finds, that the window's thread never waits for it, that a newer search
// abandons an older one whose result never shows, and that hostile text
// finds nothing and changes nothing.

#include <gtest/gtest.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "browser/SessionSearcher.h"
#include "common/TestSupport.h"
#include "database/IndexStore.h"
#include "database/Tarnwick_AppDelegate.h"
#include "platform/log/Log.h"

namespace tarnwick {
namespace {

using Ids = std::vector<std::string>;

// Takes the window's place: it counts the searcher's calls and records their arguments, but
// changes no rows. update is the answer the searcher gets from updateParse.
struct FakeHost : SessionSearchHost {
  SessionList* list = nullptr;
  int listedAll = 0, replaced = 0, shownFirst = 0;
  std::vector<bool> progress;
  bool update = false;
  void listAllSessions() override { ++listedAll; }
  void sessionRowsReplaced() override { ++replaced; }
  void showFirstSessionRow() override { ++shownFirst; }
  void sessionSearchProgress(bool running) override { progress.push_back(running); }
  bool updateParse() const override { return update; }
};

Ids rowIds(const SessionList& list) {
  Ids out;
  for (const auto& r : list.rows()->records()) out.push_back(r->id);
  return out;
}

struct Row {
  const char* id;
  const char* dt;  // UTC
  const char* site;
  const char* type;
  const char* game;
  int seats;
  std::vector<std::string> players;
};

// The rows differ in what the texts below look for: two seats for heads up, a name with a quote,
// and names with %, _ and a backslash, which are special in SQL patterns and have to match
// literally. All dates differ, so newest first is a definite order: FF 4, FT 2, PS 1, PS 3.
const Row kRows[] = {
    {"PS 1", "2010/05/12 14:30", "PS", "Cash", "NLH", 6, {"Ann", "Bob", "O'Brien"}},
    {"FT 2", "2010/06/01 20:00", "FT", "SNG", "NLH", 9, {"Ann", "50%_off", "back\\slash"}},
    {"PS 3", "2009/01/11 09:15", "PS", "MTT", "LHE", 10, {"Cleo", "Zo\xC3\xAB"}},
    {"FF 4", "2011/03/03 23:59", "FF", "Cash", "PLH", 2, {"Ann", "Dan"}},
};

// timegm reads the fields as UTC whatever TZ says, unlike mktime. The struct starts zeroed because
// the format sets no seconds.
std::int64_t utc(const char* dt) {
  struct tm tm {};
  strptime(dt, "%Y/%m/%d %H:%M", &tm);
  return timegm(&tm);
}

class SessionSearcherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The optional keeps an unset TZ apart from one that is set, so that TearDown can restore
    // either. After setenv, tzset makes the C library take up the change.
    const char* tz = std::getenv("TZ");
    oldTz_ = tz ? std::optional<std::string>(tz) : std::nullopt;
    setenv("TZ", "UTC", 1);
    tzset();
    setLogSink([](std::string_view, std::string_view) {});
    app_ = std::make_unique<Tarnwick_AppDelegate>(dir_.path());
    ASSERT_TRUE(app_->initializeAllManagedObjectContexts().empty());
    IndexStore index(app_->stores());
    PlistValue support = PlistValue::dict();
    for (const Row& r : kRows) {
      SessionRow s;
      s.sessionid = r.id;
      s.sessiondate = utc(r.dt);
      s.site = r.site;
      s.type = r.type;
      s.game = r.game;
      s.seats = r.seats;
      s.nolimitblinds = s.limitlimits = "0.25/0.50";
      for (const auto& name : r.players) {
        PlayerRow p;
        p.name = name;
        s.players.push_back(p);
      }
      index.updateIndexDatabase(r.id, s);
      // The list gets the same ids as the index store, so that each id a search finds there has a
      // row to show.
      PlistValue e = PlistValue::dict();
      e.set("dt", r.dt);
      e.set("pn", r.players.front());
      e.set("sn", r.site);
      e.set("st", r.type);
      support.set(r.id, e);
    }
    list_.addAllSessionFilesToAllSessionsDict(&support);
    list_.sortAllSessionsArrayAndUpdateSessionTable(false);
    keywordSearch_ = std::make_unique<SessionSearch>(app_->stores(), 2026);
    host_.list = &list_;
    searcher_ = std::make_unique<SessionSearcher>(*keywordSearch_, list_, main_, host_, &recents_);
  }
  void TearDown() override {
    // The searcher goes first, while TZ and the log sink are still in place: changing the
    // environment while another thread may read it is a data race.
    searcher_.reset();
    setLogSink(nullptr);
    if (oldTz_)
      setenv("TZ", oldTz_->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

  // Serves the main thread's queue until no search runs.
  void settle() {
    // Results reach the host through main_, so this thread has to serve that queue while it waits.
    // The deadline turns a stuck search into a failure instead of a hang, and the last drain takes
    // calls still queued when the search ended.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (searcher_->session_search_running() && std::chrono::steady_clock::now() < until)
      main_.drainFor(std::chrono::milliseconds(5));
    main_.drain();
    ASSERT_FALSE(searcher_->session_search_running());
  }

  Ids find(const std::string& text) {
    searcher_->searchsessions(text);
    settle();
    return rowIds(list_);
  }

  // The order of declaration matters: app_ and list_ use dir_, recents_ is built from prefs_, and
  // searcher_ comes last because it is built on the members before it.
  testing::ScratchDir dir_;
  std::optional<std::string> oldTz_;
  std::unique_ptr<Tarnwick_AppDelegate> app_;
  SessionList list_{dir_.str()};
  QueuedMainThread main_;
  MemoryPrefStore prefs_;
  RecentSearches recents_{prefs_, kSessionSearchRecentsKey};
  FakeHost host_;
  std::unique_ptr<SessionSearch> keywordSearch_;
  std::unique_ptr<SessionSearcher> searcher_;
};

TEST_F(SessionSearcherTest, TypedTextFindsSessionsNewestFirstAndShowsTheFirst) {
  // A session has to match all terms: "ann 2010" leaves out FF 4, which has Ann but is from 2011,
  // and "pokerstars 2200" finds nothing because no session matches 2200.
  struct Case {
    const char* text;
    Ids found;
  } cases[] = {
      {"pokerstars", {"PS 1", "PS 3"}},
      {"ann 2010", {"FT 2", "PS 1"}},
      {"ANN", {"FF 4", "FT 2", "PS 1"}},
      {"heads up", {"FF 4"}},
      {"ft.fr", {"FF 4"}},
      {"sit'ngo ann", {"FT 2"}},
      {"tournament limit", {"PS 3"}},
      {"cash", {"FF 4", "PS 1"}},
      {"live 6max", {"PS 1"}},
      {"2009/01", {"PS 3"}},
      {"2010/5", {}},  // the stored date text has two-digit months
      {"zo\xC3\xAB", {"PS 3"}},
      {"ZO\xC3\x8B", {"PS 3"}},
      {"o'brien", {"PS 1"}},
      {"50%", {"FT 2"}},
      {"%", {"FT 2"}},
      {"_", {"FT 2"}},
      {"\\", {"FT 2"}},
      {"\\slash", {"FT 2"}},
      {"0.25/0.50 ps", {"PS 1", "PS 3"}},
      {"1999", {}},
      {"2200", {}},
      {"pokerstars 2200", {}},
      {"\xFF\xFE", {}},
      {"'; DROP TABLE PlayerSessions; --", {}},
      {"\" OR 1=1 --", {}},
  };
  // Grows only for cases with a result, as an empty result has no first row to show. The count of
  // replaced rows grows for empty results too, so old rows do not stay on view.
  int shown = 0;
  for (const auto& c : cases) {
    EXPECT_EQ(find(c.text), c.found) << c.text;
    if (!c.found.empty()) ++shown;
    EXPECT_EQ(host_.shownFirst, shown) << c.text;
  }
  EXPECT_EQ(host_.replaced, static_cast<int>(std::size(cases)));
  // The store is intact after the hostile texts.
  EXPECT_EQ(find("ann"), (Ids{"FF 4", "FT 2", "PS 1"}));
  EXPECT_EQ(searcher_->shownTerms(), Ids{"ann"});
  EXPECT_EQ(recents_.items().front(), "ann");
}

TEST_F(SessionSearcherTest, LongTextSearchesItsFirstFourTerms) {
  std::string text(10000, 'x');
  EXPECT_EQ(find(text), Ids{});
  std::string words = "ann ";
  for (int i = 0; i < 3000; ++i) words += "ps ";
  // Repeated words use up places: ann and three times ps make four terms, and the rest is ignored.
  // PS 1 is the one PS session with Ann.
  EXPECT_EQ(find(words), (Ids{"PS 1"}));
  EXPECT_EQ(searcher_->shownTerms(), (Ids{"ann", "PS", "PS", "PS"}));
}

TEST_F(SessionSearcherTest, ListingAllAndBlankText) {
  find("pokerstars");
  const int replaced = host_.replaced;
  for (const std::optional<std::string>& t :
       {std::optional<std::string>(), std::optional<std::string>(""),
        std::optional<std::string>("any"), std::optional<std::string>("all")})
    searcher_->searchsessions(t);
  EXPECT_EQ(host_.listedAll, 4);
  EXPECT_FALSE(searcher_->session_search_running());

  // Blanks only: a search that finds no term leaves the rows as they were.
  EXPECT_EQ(find("  \t "), (Ids{"PS 1", "PS 3"}));
  EXPECT_EQ(host_.replaced, replaced);
  // " any " is no listing of all: it searches for "any".
  EXPECT_EQ(find(" any "), Ids{});
  EXPECT_EQ(host_.listedAll, 4);
}

TEST_F(SessionSearcherTest, DuringATimerImportTheRowsChangeButNothingIsShown) {
  host_.update = true;
  EXPECT_EQ(find("cash"), (Ids{"FF 4", "PS 1"}));
  EXPECT_EQ(host_.replaced, 1);
  EXPECT_EQ(host_.shownFirst, 0);
  // The progress report has to end with false here as well, or the window would show a search that
  // is over.
  EXPECT_EQ(host_.progress, (std::vector<bool>{true, false}));
}

TEST_F(SessionSearcherTest, ANewSearchAbandonsTheRunningOne) {
  std::atomic<bool> release{false};
  std::atomic<int> queries{0};
  searcher_->setBeforeQueryForTesting([&] {
    // Only the first query is held. The count goes up before the wait, so the test can tell from
    // it that the thread has arrived. Both variables are atomic because two threads share them.
    if (queries++ == 0)
      while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  });
  searcher_->searchsessions(std::string("pokerstars"));
  while (queries == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // The first search is held inside its thread; the window's thread goes on.
  searcher_->searchsessions(std::string("heads up"));
  // Replaces the waiting "heads up", which never reaches a query; so two queries are counted at
  // the end, not three.
  searcher_->searchsessions(std::string("cash"));
  EXPECT_TRUE(searcher_->session_search_running());
  main_.drain();
  EXPECT_EQ(host_.replaced, 0);
  release = true;
  settle();
  // Only the newest search ran after the first, and only its rows showed.
  EXPECT_EQ(queries, 2);
  EXPECT_EQ(rowIds(list_), (Ids{"FF 4", "PS 1"}));
  EXPECT_EQ(host_.replaced, 1);
  EXPECT_EQ(host_.shownFirst, 1);
  // The terms are kept as they were recognised, here Cash, while sessionString keeps the text as
  // typed.
  EXPECT_EQ(searcher_->shownTerms(), Ids{"Cash"});
  EXPECT_EQ(searcher_->sessionString(), "cash");

  // A listing of all sessions also abandons a running search.
  queries = 0;
  // With the count back at 0 the hook holds the next search just as it held the first one.
  release = false;
  searcher_->searchsessions(std::string("pokerstars"));
  while (queries == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  searcher_->searchsessions(std::nullopt);
  release = true;
  settle();
  EXPECT_EQ(host_.replaced, 1);
  EXPECT_EQ(host_.listedAll, 1);
}

TEST_F(SessionSearcherTest, StoppingJoinsAHeldSearchWithoutServingIt) {
  std::atomic<bool> release{false};
  std::atomic<bool> entered{false};
  searcher_->setBeforeQueryForTesting([&] {
    entered = true;
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  });
  searcher_->searchsessions(std::string("ann"));
  while (!entered) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // stopAndJoin waits for the search thread, which in turn waits for release. The test's own
  // thread is blocked meanwhile, so another one has to set release or the test would hang.
  std::thread releaser([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    release = true;
  });
  searcher_->stopAndJoin();
  releaser.join();
  // Serves whatever the search thread may have queued before it ended; even then no rows may reach
  // the host.
  main_.drain();
  EXPECT_EQ(host_.replaced, 0);
  searcher_->searchsessions(std::string("ann"));  // ignored once stopped
  EXPECT_FALSE(searcher_->session_search_running());
}

TEST(SessionRowsForIds, KeepsTheOrderAndDropsUnknownIds) {
  std::vector<SessionRecordPtr> records;
  for (const char* id : {"a", "b", "c"}) {
    SessionRecord r;
    r.id = id;
    records.push_back(std::make_shared<const SessionRecord>(r));
  }
  SessionListSnapshot all(records);
  // The result follows the ids, not the records: c, x, a, c becomes c, a, c. The unknown x leaves
  // no gap, and the repeated c gives its row twice.
  auto rows = sessionRowsForIds(all, {"c", "x", "a", "c"});
  ASSERT_EQ(rows->size(), 3u);
  EXPECT_EQ((*rows)[0].id, "c");
  EXPECT_EQ((*rows)[1].id, "a");
  EXPECT_EQ((*rows)[2].id, "c");
}

}  // namespace
}  // namespace tarnwick
