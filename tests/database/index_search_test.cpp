#include <gtest/gtest.h>

#include <cstdlib>

#include "common/TestSupport.h"
#include "database/IndexStore.h"
#include "database/SessionSearch.h"
#include "database/Tarnwick_AppDelegate.h"
#include "platform/text/TextMatch.h"

namespace tarnwick {
namespace {

SessionRow session(const std::string& id, std::int64_t date, std::vector<std::string> players,
                   const std::string& site = "PS", const std::string& type = "Cash",
                   const std::string& game = "NLH", std::int64_t seats = 6) {
  SessionRow s;
  s.sessionid = id;
  s.sessiondate = date;
  s.site = site;
  s.type = type;
  s.game = game;
  s.seats = seats;
  for (size_t i = 0; i < players.size(); ++i) {
    PlayerRow p;
    p.pxkey = "p" + std::to_string(i);
    p.name = players[i];
    s.players.push_back(p);
  }
  return s;
}

class IndexTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tz = std::getenv("TZ");
    oldTz_ = tz ? std::optional<std::string>(tz) : std::nullopt;
    setenv("TZ", "Europe/Paris", 1);
    tzset();
    app_ = std::make_unique<Tarnwick_AppDelegate>(dir_.path());
    ASSERT_TRUE(app_->initializeAllManagedObjectContexts().empty());
    index_ = std::make_unique<IndexStore>(app_->stores());
    search_ = std::make_unique<SessionSearch>(app_->stores(), 2026);
  }
  void TearDown() override {
    if (oldTz_)
      setenv("TZ", oldTz_->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }
  int count(const char* table) {
    sql::Connection* c = app_->stores().mainThreadIndexReaderMOC().connection();
    auto s = c->prepare(std::string("SELECT COUNT(*) FROM ") + table, "test");
    s.step();
    return static_cast<int>(s.int64(0));
  }
  std::vector<std::string> find(std::vector<std::optional<std::string>> t, int* n = nullptr) {
    t.resize(4);
    std::vector<std::string> out;
    int r = search_->getSessionsWithKeywordsTerm1(t[0], t[1], t[2], t[3], out);
    if (n) *n = r;
    return out;
  }

  testing::ScratchDir dir_;
  std::optional<std::string> oldTz_;
  std::unique_ptr<Tarnwick_AppDelegate> app_;
  std::unique_ptr<IndexStore> index_;
  std::unique_ptr<SessionSearch> search_;
};

// 2009/05/12 14:23 in Paris (UTC+2 in May).
constexpr std::int64_t kMay12 = 1242130980;

TEST_F(IndexTest, NewCashSessionGetsItsPlayerAndFacetRows) {
  SessionRow s = session("cash", kMay12, {"A", "B", "C", "D", "E"});
  s.nolimitblinds = "0.25/0.50";
  index_->updateIndexDatabase("cash", s);
  EXPECT_EQ(count("PlayerSessions"), 5);
  for (const char* t : {"DateSessions", "SiteSessions", "TypeSessions", "GameSessions",
                        "SeatMaxSessions", "AnyBlindsSessions", "NoLimitBlindsSessions"})
    EXPECT_EQ(count(t), 1) << t;
  EXPECT_EQ(count("TourneyBuyinSessions"), 0);
  EXPECT_EQ(count("LimitStakesSessions"), 0);
  sql::Connection* c = app_->stores().mainThreadIndexReaderMOC().connection();
  {
    auto d = c->prepare("SELECT dateString, timeString, timeZoneString FROM DateSessions", "test");
    ASSERT_TRUE(d.step());
    EXPECT_EQ(d.text(0), "2009/05/12");
    EXPECT_EQ(d.text(1), "14:23:00");
    EXPECT_EQ(d.text(2), "+0200");
    auto b = c->prepare("SELECT sessionBlinds FROM AnyBlindsSessions", "test");
    ASSERT_TRUE(b.step());
    EXPECT_EQ(b.text(0), "0.25/0.50");
  }

  // Limit games and tournaments with a buy-in but no fee.
  SessionRow lim = session("limit", kMay12 + 60, {"A"}, "FT", "Cash", "LHE");
  lim.limitlimits = "1/2";
  index_->updateIndexDatabase("limit", lim);
  SessionRow tour = session("tour", kMay12 + 120, {"A"}, "PS", "MTT");
  tour.buyin = 10;
  index_->updateIndexDatabase("tour", tour);
  EXPECT_EQ(count("LimitStakesSessions"), 1);
  EXPECT_EQ(count("NoLimitBlindsSessions"), 2);
  auto t = c->prepare("SELECT tourneyBuyin, tourneyFee FROM TourneyBuyinSessions", "test");
  ASSERT_TRUE(t.step());
  EXPECT_EQ(t.int64(0), 10);
  EXPECT_TRUE(t.isNull(1));
}

TEST_F(IndexTest, FilingASessionAgainReplacesItsRows) {
  // The import files a session again when the program stopped before the
  // session's bookkeeping was saved: one set of rows, of the latest filing,
  // and the other sessions' rows untouched.
  SessionRow s = session("cash", kMay12, {"A", "B", "C"});
  s.nolimitblinds = "0.25/0.50";
  index_->updateIndexDatabase("cash", s);
  index_->updateIndexDatabase("other", session("other", kMay12, {"A"}, "FT", "MTT"));
  s.players.pop_back();
  index_->updateIndexDatabase("cash", s);
  index_->updateIndexDatabase("cash", s);
  EXPECT_EQ(count("PlayerSessions"), 3);
  for (const char* t : {"DateSessions", "SiteSessions", "TypeSessions", "GameSessions",
                        "SeatMaxSessions", "AnyBlindsSessions", "NoLimitBlindsSessions"})
    EXPECT_EQ(count(t), 2) << t;
  StoreContext& w = app_->stores().parserThreadIndexWriterMOC();
  EXPECT_FALSE(index_->player("C", "cash", w));
  EXPECT_TRUE(index_->player("A", "other", w));
}

TEST_F(IndexTest, UpdatedSessionAddsOnlyNewPlayers) {
  index_->updateIndexDatabase("s", session("s", kMay12, {"Bob", "Ann"}));
  index_->addAnyNewPlayersToIndexDatabase("s", session("s", kMay12, {"Bob", "Ann"}));
  EXPECT_EQ(count("PlayerSessions"), 2);
  index_->addAnyNewPlayersToIndexDatabase("s", session("s", kMay12, {"Bob", "Ann", "bob", "Cy"}));
  EXPECT_EQ(count("PlayerSessions"), 4);
  EXPECT_EQ(count("SiteSessions"), 1);
  StoreContext& w = app_->stores().parserThreadIndexWriterMOC();
  EXPECT_TRUE(index_->player("bob", "s", w));
  EXPECT_FALSE(index_->player("BOB", "s", w));
  EXPECT_FALSE(index_->player("Bob", "other", w));
}

class SearchTest : public IndexTest {
 protected:
  void SetUp() override {
    IndexTest::SetUp();
    struct S {
      const char* id;
      std::int64_t date;
      std::vector<std::string> players;
      const char *site, *type, *game;
      std::int64_t seats;
      std::optional<std::int64_t> buyin;
      std::optional<std::string> blinds;
    } rows[] = {
        {"old", kMay12 - 86400 * 400, {"Smith", "x"}, "PS", "Cash", "NLH", 6, {}, "0.25/0.50"},
        {"may", kMay12, {"SMITHY", "blacksmith", "a%b"}, "PS", "Cash", "NLH", 9, {}, "0.25/0.50"},
        {"ft", kMay12 + 3600, {"Smith", "O'Brien"}, "FT", "Cash", "LHE", 6, {}, "0.25/0.50"},
        {"tbi", kMay12 + 7200, {"JOS\xC3\x89", "axb"}, "PS", "MTT", "NLH", 10, 10, {}},
        {"2019", 1552000000, {"Smith"}, "PS", "SNG", "NLH", 2, 5, {}},
    };
    for (const auto& r : rows) {
      SessionRow s = session(r.id, r.date, r.players, r.site, r.type, r.game, r.seats);
      s.buyin = r.buyin;
      if (std::string(r.game) == "LHE")
        s.limitlimits = r.blinds;
      else
        s.nolimitblinds = r.blinds;
      index_->updateIndexDatabase(r.id, s);
    }
  }
  using V = std::vector<std::string>;
};

TEST_F(SearchTest, TermsAloneAndCombined) {
  struct Case {
    std::vector<std::optional<std::string>> terms;
    V expected;
  } cases[] = {
      {{"smith"}, {"2019", "ft", "may", "old"}},
      {{"Smith", "PS", "NLH"}, {"2019", "may", "old"}},
      {{"Smith", "PS", "NLH", "6"}, {"old"}},
      {{"Smith", "FT", "NLH"}, {}},
      {{"2009.05"}, {"tbi", "ft", "may"}},
      {{"2009-05"}, {"tbi", "ft", "may"}},
      {{"2009/05/12", "LHE"}, {"ft"}},
      {{"2019/03"}, {"2019"}},
      {{"2026"}, {}},
      {{"2000"}, {}},  // a date term: nothing in 2000
      {{"TBI", "10"}, {"tbi"}},
      {{"TBI"}, {}},
      {{"PS", "TBI"}, {}},
      {{"TBI", "ten"}, {}},
      {{"6"}, {"ft", "old"}},
      {{"10"}, {"tbi"}},
      {{"Cash", "9"}, {"may"}},
      {{"0.25/0.50"}, {"ft", "may", "old"}},
      {{"0.25/0.5"}, {"ft", "may", "old"}},
      {{"/0.50"}, {}},
      {{"TOP3"}, {}},
      {{"CW"}, {}},
      {{"a%b"}, {"may"}},
      {{"o'bri"}, {"ft"}},
      {{"jos\xC3\xA9"}, {"tbi"}},
      {{"a?b"}, {"tbi", "may"}},
      {{"FF"}, {}},
      {{"CG"}, {"ft", "may", "old"}},  // cash games
      {{"CG", "LHE"}, {"ft"}},
      {{"SO"}, {}},
      {{}, {}},
  };
  for (const auto& c : cases) {
    std::string label;
    for (const auto& t : c.terms) label += (t ? *t : "-") + " ";
    EXPECT_EQ(find(c.terms), c.expected) << label;
  }
}

TEST_F(SearchTest, AppendsToTheCallersListAndCountsTheLastQuery) {
  std::vector<std::string> out = {"kept"};
  int n = search_->getSessionsWithKeywordsTerm1(std::string("smith"), std::nullopt, std::nullopt,
                                                std::nullopt, out);
  EXPECT_EQ(n, 5);  // five matching player records, four sessions
  EXPECT_EQ(out, (V{"kept", "2019", "ft", "may", "old"}));
  n = search_->getSessionsWithKeywordsTerm1(std::string("nobody"), std::nullopt, std::nullopt,
                                            std::nullopt, out);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(out.size(), 5u);
}

TEST_F(SearchTest, CancelEndsTheSearchBetweenTermQueries) {
  std::vector<size_t> queried;
  search_->setBeforeTermQueryForTesting([&](size_t i) {
    queried.push_back(i);
    if (i == 1) search_->cancelSessionSearch();
  });
  EXPECT_TRUE(find({"Smith", "PS", "NLH"}).empty());
  EXPECT_EQ(queried, (std::vector<size_t>{0, 1}));
  EXPECT_FALSE(search_->quitRequested());
  // A cancel with no search running does not stop the next one.
  search_->setBeforeTermQueryForTesting({});
  search_->cancelSessionSearch();
  EXPECT_EQ(find({"Smith", "PS", "NLH"}), (V{"2019", "may", "old"}));
}

TEST(TermTests, DatesAndBlinds) {
  testing::ScratchDir dir;
  StoreContexts contexts(dir.path());
  SessionSearch search(contexts, 2026);
  struct D {
    const char* term;
    bool date;
  } dates[] = {{"2000", true}, {"2027", true}, {"2028", false}, {"1999", false},
               {"2009/05", true}, {"2009-05", true}, {"2009.05", true}, {"2009x", false},
               {"200", false}, {"20a9", false}};
  for (const auto& d : dates) EXPECT_EQ(search.looksLikeADate(d.term), d.date) << d.term;
  struct B {
    const char* term;
    bool blinds;
  } blinds[] = {{"0.25/0.50", true}, {"1/2", true},        {"/50", true},
                {"abc/def", false},  {"1234567890/1", false}, {"12", false}};
  for (const auto& b : blinds)
    EXPECT_EQ(SessionSearch::looksLikeBlindsOrLimits(b.term), b.blinds) << b.term;
}

TEST(TextMatch, WildcardsAndCaseFolding) {
  struct M {
    const char *pattern, *text;
    bool ignoreCase, match;
  } cases[] = {
      {"*smith*", "Blacksmith", true, true},
      {"*smith*", "Blacksmith", false, true},
      {"*Smith*", "blacksmith", false, false},
      {"*jos\xC3\xA9*", "JOS\xC3\x89", true, true},
      {"*stra\xC3\x9F" "e*", "STRASSE", true, true},
      {"*a%b*", "xa%by", true, true},
      {"*a%b*", "axxb", true, false},
      {"*a_b*", "axb", true, false},
      {"0.25/*", "0.25/0.50", false, true},
      {"a?c", "abc", false, true},
      {"a?c", "a\xC3\xA9" "c", false, true},
      {"[a]*", "[a]b", false, true},
      {"*o'bri*", "O'Brien", true, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(wildcardMatch(c.pattern, c.text, c.ignoreCase), c.match)
        << c.pattern << " ~ " << c.text;
}

}  // namespace
}  // namespace tarnwick
