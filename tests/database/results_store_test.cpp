/*
 * Session results arrive as property-list dictionaries and are kept as one row per named player,
 * keyed by session id and site. Storing the same session again replaces its rows, or removes them
 * when its currency is no longer one that is kept. The tests build dictionaries with tournament()
 * and cash(), pass them to updateResultsDatabase and read them back as whole rows or as the
 * narrower pane rows. The reads take a half-open interval of start times. leaveOut() narrows the
 * pane reads and the hero list, while the whole rows stay complete.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include "common/TestSupport.h"
#include "database/ResultsStore.h"
#include "database/Tarnwick_AppDelegate.h"

namespace tarnwick {
namespace {

// Builds one entry of the "pd" dictionary. The values go in as text, so the numeric ones also
// exercise the store's parsing of decimal strings.
PlistValue player(const std::string& name, std::vector<std::pair<const char*, std::string>> kv) {
  PlistValue p = PlistValue::dict();
  p.set("pn", name);
  for (auto& [k, v] : kv) p.set(k, v);
  return p;
}

// A finished tournament with four player entries, of which three have a name. The numbers differ
// from field to field where it matters, so that a value landing in the wrong column shows up.
PlistValue tournament() {
  PlistValue d = PlistValue::dict();
  d.set("id", "123456789");
  d.set("sn", "$10 + $1 Sit & Go");
  d.set("ss", "FT");
  d.set("hn", "Hero");
  d.set("ds", PlistValue::date(1000));
  d.set("de", PlistValue::date(5000));
  d.set("td", PlistValue::integer(21));
  d.set("gt", PlistValue::integer(1));
  d.set("st", PlistValue::integer(2));
  d.set("sc", PlistValue::integer(9));
  d.set("m1", PlistValue::integer(1));
  d.set("m2", PlistValue::integer(2));
  d.set("ci", PlistValue::integer(1));
  d.set("bi", PlistValue::integer(1000));
  d.set("fe", "100");  // numbers may come as decimal text
  d.set("pp", PlistValue::integer(50000));
  PlistValue pd = PlistValue::dict();
  pd.set("p0", player("A", {{"fp", "1"}, {"pw", "25000"}}));
  pd.set("p1", player("Hero", {{"fp", "2"}, {"pw", "15000"}}));
  pd.set("p2", player("O'Brien 100%", {{"fp", "3"}, {"pw", "10000"}}));
  // This entry has a finish but no "pn"; the row count of 3 below shows that it is skipped without
  // spoiling the others.
  PlistValue noName = PlistValue::dict();
  noName.set("fp", "4");
  pd.set("p3", noName);
  d.set("pd", pd);
  return d;
}

// A cash session with a hero and one opponent. It carries no buy-in, fee or prize pool, which must
// read back as 0, and "hc" is given for the hero alone, so the default hand count shows on B.
PlistValue cash(const std::string& id, int64_t start, const std::string& site) {
  PlistValue d = PlistValue::dict();
  d.set("id", id);
  d.set("sn", id);
  d.set("ss", site);
  d.set("hn", "Hero");
  d.set("ds", PlistValue::date(static_cast<double>(start)));
  d.set("st", PlistValue::integer(4));
  d.set("ci", PlistValue::integer(2));
  PlistValue pd = PlistValue::dict();
  pd.set("p0", player("Hero", {{"rs", "-350"}, {"hc", "12"}}));
  pd.set("p1", player("B", {{"rs", "350"}}));
  d.set("pd", pd);
  return d;
}

class ResultsStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app_ = std::make_unique<Tarnwick_AppDelegate>(dir_.path());
    ASSERT_TRUE(app_->initializeAllManagedObjectContexts().empty());
    // The contexts have to be open before the results store is built on them.
    store_ = std::make_unique<ResultsStore>(app_->stores());
  }
  // Reads the whole table by asking for the widest interval. It goes through the whole-row query,
  // so leaveOut() does not affect what it returns.
  std::vector<ResultsSessionRow> all() {
    std::vector<ResultsSessionRow> rows;
    store_->getSessionsResultsObjectArrayFromStartDate(INT64_MIN, INT64_MAX, rows);
    return rows;
  }
  testing::ScratchDir dir_;
  std::unique_ptr<Tarnwick_AppDelegate> app_;
  // Declared last and so destroyed first, because it was built on the stores that app_ owns.
  std::unique_ptr<ResultsStore> store_;
};

TEST_F(ResultsStoreTest, TournamentRowsOncePerPlayerAndOneHero) {
  PlistValue d = tournament();
  EXPECT_FALSE(store_->alreadyAddedToResultsDatabase("123456789"));
  store_->updateResultsDatabase(&d);
  store_->updateResultsDatabase(&d);  // a second store replaces
  EXPECT_TRUE(store_->alreadyAddedToResultsDatabase("123456789"));

  auto rows = all();
  ASSERT_EQ(rows.size(), 3u);
  struct Expect {
    const char* name;
    int64_t hero, finish, result;
  } expected[] = {{"A", 0, 1, 25000}, {"Hero", 1, 2, 15000}, {"O'Brien 100%", 0, 3, 10000}};
  for (const auto& e : expected) {
    // Rows are found by player name, since the tournament's players share one start time and the
    // test does not rely on an order among them.
    auto it = std::find_if(rows.begin(), rows.end(),
                           [&](const ResultsSessionRow& r) { return r.sessionPlayer == e.name; });
    // Must be fatal: the lines below dereference the iterator.
    ASSERT_NE(it, rows.end()) << e.name;
    EXPECT_EQ(it->sessionPlayerIsHero, e.hero) << e.name;
    EXPECT_EQ(it->sessionFinish, e.finish) << e.name;
    EXPECT_EQ(it->sessionResult, e.result) << e.name;
    // The cost is the buy-in plus the fee, 1000 + 100, the fee having been given as the text
    // "100". Each player's row repeats it.
    EXPECT_EQ(it->sessionCost, 1100) << e.name;
    EXPECT_EQ(it->sessionBuyin, 1000) << e.name;
    EXPECT_EQ(it->sessionPrizePool, 50000) << e.name;
    // Without "hc" a tournament counts 0 hands, whereas a cash session counts 1.
    EXPECT_EQ(it->sessionHandCount, 0) << e.name;
    EXPECT_EQ(it->sessionType, 2);
    EXPECT_EQ(it->sessionCurrency, 1);
    EXPECT_EQ(it->sessionMod2, 2);
    EXPECT_EQ(it->sessionTOD, 21);
    EXPECT_EQ(it->sessionDateStart, 1000);
    EXPECT_EQ(it->sessionDateEnd, 5000);
    // The dictionary has no value for this field or the next one, and absent numbers are stored as
    // 0.
    EXPECT_EQ(it->sessionMod3, 0);
    EXPECT_EQ(it->sessionBB, 0);
  }
  std::vector<std::string> heroes, sites;
  // Names and sites come back as two parallel lists, matched by index. A and O'Brien have rows but
  // are not heroes, so they are not listed.
  store_->getAllHeroes(heroes, sites);
  EXPECT_EQ(heroes, std::vector<std::string>{"Hero"});
  EXPECT_EQ(sites, std::vector<std::string>{"FT"});
}

// Currency codes 1 and 2 are stored in the other tests; 0, 3 and a missing code store nothing
// here, and neither does a dictionary without its player list.
TEST_F(ResultsStoreTest, NothingStoredWithoutCurrencyOrPlayers) {
  PlistValue play = tournament();
  play.set("ci", PlistValue::integer(0));
  PlistValue noPlayers = tournament();
  noPlayers.erase("pd");
  PlistValue noCurrency = tournament();
  noCurrency.erase("ci");
  PlistValue pounds = tournament();
  pounds.set("ci", PlistValue::integer(3));
  for (PlistValue* d : {&play, &noPlayers, &noCurrency, &pounds}) store_->updateResultsDatabase(d);
  // A null dictionary is accepted and changes nothing.
  store_->updateResultsDatabase(nullptr);
  EXPECT_TRUE(all().empty());
  std::vector<std::string> heroes, sites;
  store_->getAllHeroes(heroes, sites);
  EXPECT_TRUE(heroes.empty());
}

// A session stored in euros and stored again as play money, or in a
// currency that is not summed, keeps no rows on its site; the same id on
// another site keeps its own.
TEST_F(ResultsStoreTest, AStoreThatMayNotBeKeptRemovesTheEarlierRows) {
  // The second pass needs the empty table that the first one leaves behind, or the count of four
  // would not hold.
  for (const int currency : {0, 3}) {
    SCOPED_TRACE(currency);
    PlistValue ft = cash("King of the Hill - 500K/1000K", 100, "FT");
    PlistValue ps = cash("King of the Hill - 500K/1000K", 100, "PS");
    store_->updateResultsDatabase(&ft);
    store_->updateResultsDatabase(&ps);
    ASSERT_EQ(all().size(), 4u);
    PlistValue again = ft;
    again.set("ci", PlistValue::integer(currency));
    store_->updateResultsDatabase(&again);
    const auto rows = all();
    // The two rows stored for FT are gone. PS keeps its two although the session id is the same,
    // so the removal goes by id and site together.
    ASSERT_EQ(rows.size(), 2u);
    for (const auto& r : rows) EXPECT_EQ(r.sessionSite, "PS");
    // Without any rows of its own it changes nothing.
    store_->updateResultsDatabase(&again);
    EXPECT_EQ(all().size(), 2u);
    // Pointing the same dictionary at PS now removes the remaining pair.
    again.set("ss", "PS");
    store_->updateResultsDatabase(&again);
    EXPECT_TRUE(all().empty());
  }
}

TEST_F(ResultsStoreTest, CashRowsAndGrownSessionsReplaceEarlierOnes) {
  PlistValue first = cash("T - $0.05/$0.10", 100, "PS");
  store_->updateResultsDatabase(&first);
  PlistValue grown = first;
  // find() gives a pointer into the nested dictionary, so the change is made in place within
  // grown.
  grown.find("pd")->find("p0")->set("rs", "-500");
  store_->updateResultsDatabase(&grown);
  auto rows = all();
  // Two rows and not four: the second store replaced the first for both players.
  ASSERT_EQ(rows.size(), 2u);
  for (const auto& r : rows) {
    EXPECT_EQ(r.sessionType, 4);
    EXPECT_EQ(r.sessionCost, 0);
    EXPECT_EQ(r.sessionFinish, 0);
    EXPECT_EQ(r.sessionPrizePool, 0);
    if (r.sessionPlayer == "Hero") {
      // The latest value counts. Adding the two stores together would give -850.
      EXPECT_EQ(r.sessionResult, -500);
      EXPECT_EQ(r.sessionHandCount, 12);
    } else {
      EXPECT_EQ(r.sessionResult, 350);
      EXPECT_EQ(r.sessionHandCount, 1);  // "hc" absent
    }
  }
}

// The sessions the session list leaves out (the demonstration sessions)
// leave the pane's reads, and their heroes the hero list when they hold
// all that hero's rows; the other reads keep them.
TEST_F(ResultsStoreTest, SessionsLeftOutLeaveThePanesReadsAndTheirOnlyHeroes) {
  // Stores a cash session under a chosen hero. The name goes into "hn" and into p0's "pn" alike,
  // because a row is marked as the hero's when the two agree; the second player stays B.
  auto stored = [&](const std::string& id, int64_t start, const std::string& site,
                    const std::string& hero) {
    PlistValue d = cash(id, start, site);
    d.set("hn", hero);
    d.find("pd")->find("p0")->set("pn", hero);
    store_->updateResultsDatabase(&d);
  };
  stored("Demo Kepler", 100, "PS", "Wickster");
  stored("Demo Lyra", 200, "FT", "Wickster");
  stored("Aludra", 300, "PS", "Bob");
  stored("Wickster's own", 400, "FT", "Wickster");  // a hero of the same name, another session
  stored("Demo Lyra", 500, "PS", "Bob");            // the same id on another site

  // In the second case Wickster/PS drops out, since Demo Kepler was his one session there, but
  // Wickster/FT stays because of the session at 400. The start at 500 also stays: its id is left
  // out for FT and not for PS.
  struct Case {
    const char* label;
    ResultsSessionKeys leftOut;
    std::vector<std::int64_t> allHeroes;  // the starts of every hero's rows
    std::vector<std::string> heroes;      // name/site of the hero list
  } cases[] = {
      {"none", {}, {100, 200, 300, 400, 500},
       {"Wickster/PS", "Wickster/FT", "Bob/PS"}},
      {"the demonstrations", {{"Demo Kepler", "PS"}, {"Demo Lyra", "FT"}}, {300, 400, 500},
       {"Wickster/FT", "Bob/PS"}},
      {"a session of another site's id", {{"Demo Lyra", "PS"}}, {100, 200, 300, 400},
       {"Wickster/PS", "Wickster/FT", "Bob/PS"}},
      {"every session", {{"Demo Kepler", "PS"}, {"Demo Lyra", "FT"}, {"Aludra", "PS"},
                         {"Wickster's own", "FT"}, {"Demo Lyra", "PS"}}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // A new call replaces the earlier set and does not add to it: the third case sees the starts
    // 100 and 200 again, which the second had left out.
    store_->leaveOut(c.leftOut);
    std::vector<ResultsPaneRow> pane;
    // With "all heroes" and no site the read gives one row per session, because B's rows are not
    // marked as a hero's.
    store_->paneRowsOfHero(0, 1000, "all heroes", "", pane);
    std::vector<std::int64_t> starts;
    for (const ResultsPaneRow& r : pane) starts.push_back(r.sessionDateStart);
    EXPECT_EQ(starts, c.allHeroes);
    // By player and by hero on a site, the same rule.
    pane.clear();
    store_->paneRowsOfPlayer(0, 1000, "Wickster", pane);
    // 300 and 500 are Bob's sessions; whatever else the case keeps belongs to Wickster.
    const auto wickster = std::count_if(c.allHeroes.begin(), c.allHeroes.end(),
                                        [](std::int64_t t) { return t != 300 && t != 500; });
    EXPECT_EQ(static_cast<long>(pane.size()), wickster);
    pane.clear();
    store_->paneRowsOfHero(0, 1000, "Bob", "PS", pane);
    EXPECT_EQ(static_cast<long>(pane.size()),
              std::count(c.allHeroes.begin(), c.allHeroes.end(), 300) +
                  std::count(c.allHeroes.begin(), c.allHeroes.end(), 500));

    std::vector<std::string> names, sites, heroes;
    store_->getAllHeroes(names, sites);
    for (size_t i = 0; i < names.size(); ++i) heroes.push_back(names[i] + "/" + sites[i]);
    EXPECT_EQ(heroes, c.heroes);
    // The whole rows are every row, whatever the pane leaves out.
    EXPECT_EQ(all().size(), 10u);
  }
}

TEST_F(ResultsStoreTest, IntervalQueriesAreHalfOpenAndOldestFirst) {
  struct S {
    const char* id;
    int64_t start;
    const char* site;
  } sessions[] = {{"s300", 300, "PS"}, {"s100", 100, "FT"}, {"s200", 200, "PS"}, {"s400", 400, "FT"}};
  // Stored out of order on purpose, so that oldest first cannot come from the order of insertion.
  for (const auto& s : sessions) {
    PlistValue d = cash(s.id, s.start, s.site);
    store_->updateResultsDatabase(&d);
  }
  auto ids = [](const std::vector<ResultsSessionRow>& rows) {
    std::vector<std::string> out;
    for (const auto& r : rows) out.push_back(r.sessionID + "/" + r.sessionPlayer);
    return out;
  };
  std::vector<ResultsSessionRow> rows;
  // The start at 100 is included and the one at 400 is not.
  store_->getSessionsResultsObjectArrayFromStartDate(100, 400, "all heroes", rows);
  EXPECT_EQ(ids(rows), (std::vector<std::string>{"s100/Hero", "s200/Hero", "s300/Hero"}));

  rows.clear();
  // Moving both ends by one drops s100 and lets in s400. B is not a hero, so a name here selects
  // that player's rows whether or not they are a hero's.
  store_->getSessionsResultsObjectArrayFromStartDate(101, 401, "B", rows);
  EXPECT_EQ(ids(rows), (std::vector<std::string>{"s200/B", "s300/B", "s400/B"}));

  // Appends: the earlier rows stay.
  store_->getSessionsResultsObjectArrayFromStartDate(0, 1000, "Hero", "FT", rows);
  // The three rows of B plus the hero's two sessions on FT, s100 and s400.
  EXPECT_EQ(rows.size(), 5u);
  rows.clear();
  store_->getSessionsResultsObjectArrayFromStartDate(0, 1000, "Hero", "all sites", rows);
  EXPECT_EQ(rows.size(), 4u);
  rows.clear();
  store_->getSessionsResultsObjectArrayFromStartDate(0, 1000, "all heroes", "PS", rows);
  EXPECT_EQ(rows.size(), 4u);

  // The template-free query empties its list first.
  store_->getSessionsResultsObjectArrayFromStartDate(200, 300, rows);
  // This overload filters by time alone, so it returns both players of s200. s300 starts at the
  // exclusive end and stays out.
  EXPECT_EQ(ids(rows), (std::vector<std::string>{"s200/Hero", "s200/B"}));

  // The pane's reads: the same rows, of the pane's columns.
  auto paneRows = [](const std::vector<ResultsSessionRow>& whole) {
    std::vector<std::tuple<std::int64_t, int, std::int64_t, std::int64_t>> out;
    for (const auto& r : whole) {
      const ResultsPaneRow p = paneColumnsOf(r);
      out.emplace_back(p.sessionDateStart, p.siteCode, p.sessionResult, p.sessionCurrency);
    }
    return out;
  };
  auto fromPane = [](const std::vector<ResultsPaneRow>& pane) {
    std::vector<std::tuple<std::int64_t, int, std::int64_t, std::int64_t>> out;
    for (const auto& p : pane)
      out.emplace_back(p.sessionDateStart, p.siteCode, p.sessionResult, p.sessionCurrency);
    return out;
  };
  for (const auto& [hero, site] : {std::pair{"Hero", "FT"}, {"Hero", "all sites"}, {"B", ""},
                                   {"all heroes", ""}}) {
    SCOPED_TRACE(std::string(hero) + "/" + site);
    std::vector<ResultsSessionRow> whole;
    std::vector<ResultsPaneRow> pane;
    store_->getSessionsResultsObjectArrayFromStartDate(100, 400, hero, site, whole);
    store_->paneRowsOfHero(100, 400, hero, site, pane);
    EXPECT_EQ(fromPane(pane), paneRows(whole));
    // Both lists are emptied before the second pair of reads, because these queries append.
    whole.clear(), pane.clear();
    store_->getSessionsResultsObjectArrayFromStartDate(100, 400, hero, whole);
    store_->paneRowsOfPlayer(100, 400, hero, pane);
    EXPECT_EQ(fromPane(pane), paneRows(whole));
    // Two empty lists would compare equal, so the read by player must also have found something.
    EXPECT_FALSE(pane.empty());
  }

  std::vector<std::string> heroes, sites;
  store_->getAllHeroes(heroes, sites);
  // The hero is listed once for each site, PS first, as the first session stored was on PS.
  EXPECT_EQ(heroes, (std::vector<std::string>{"Hero", "Hero"}));
  EXPECT_EQ(sites, (std::vector<std::string>{"PS", "FT"}));

  // The pane's reads give the site as its code, as a whole row's site maps:
  // "FT" 1, "FF" 3, any other text (another site's, a case variant) 2.
  const std::pair<const char*, int> siteCodes[] = {{"FT", 1}, {"FF", 3}, {"PS", 2}, {"ft", 2},
                                                   {"Other site", 2}};
  // Starting at 1000 keeps these sessions clear of the earlier ones, which end at 400.
  std::int64_t when = 1000;
  for (const auto& [site, code] : siteCodes) {
    PlistValue d = cash("site " + std::string(site), when++, site);
    store_->updateResultsDatabase(&d);
  }
  std::vector<ResultsPaneRow> pane;
  // After the loop when is 1005, one past the last start, so the interval holds exactly the five
  // new sessions. Their rising start times keep the rows in the order of siteCodes.
  store_->paneRowsOfPlayer(1000, when, "B", pane);
  ASSERT_EQ(pane.size(), std::size(siteCodes));
  for (std::size_t i = 0; i < pane.size(); ++i) {
    EXPECT_EQ(pane[i].siteCode, siteCodes[i].second) << siteCodes[i].first;
    // The free function and the code computed by the pane read must agree; a change to one mapping
    // needs the same change in the other.
    EXPECT_EQ(resultsSiteCode(siteCodes[i].first), siteCodes[i].second) << siteCodes[i].first;
  }
}

}  // namespace
}  // namespace tarnwick
