// The searches on the real hand histories: a private copy of the corpus is
// imported once through the headless import, then session searches (site,
// game, table size, type, a player of the corpus, dates, combinations) and
// hand searches (card patterns in every session) must find exactly what a
// plain loop over the session entries and session files finds.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>

#include "browser/HandSearch.h"
#include "browser/SearchKeywords.h"
#include "browser/SessionSearcher.h"
#include "common/TestSupport.h"
#include "import/HeadlessImport.h"
#include "platform/log/Log.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;

struct StoredSession {
  std::string id, dt, site, type;
  int seats = 0;
  std::string game;
  std::vector<std::string> players;
  std::shared_ptr<const SessionFile> file;
};

std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

bool asciiName(const std::string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  });
}

struct NoSearchHost : SessionSearchHost {
  void listAllSessions() override {}
  void sessionRowsReplaced() override {}
  void showFirstSessionRow() override {}
  void sessionSearchProgress(bool) override {}
  bool updateParse() const override { return false; }
};

// The corpus imported once for every test of this file.
struct ImportedCorpus {
  testing::ScratchDir dir;
  std::unique_ptr<HeadlessImport> import;
  std::vector<StoredSession> stored;
  std::unique_ptr<SessionList> list;

  explicit ImportedCorpus(const fs::path& corpus) {
    const char* tz = std::getenv("TZ");
    const std::optional<std::string> oldTz = tz ? std::optional<std::string>(tz) : std::nullopt;
    setenv("TZ", "UTC", 1);
    tzset();
    // A private copy: other tests watch the corpus folder for files opened.
    const fs::path copy = dir.path() / "corpus";
    fs::copy(corpus, copy, fs::copy_options::recursive);
    const std::string data = (dir.path() / "data").string();
    fs::create_directories(data);
    import = std::make_unique<HeadlessImport>(data, std::vector<std::string>{copy.string() + "/"});
    import->withoutStatistics();
    EXPECT_TRUE(import->run(ImportDriver::Sender::Menu, -1));
    if (oldTz)
      setenv("TZ", oldTz->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();

    // The independent reading: every stored session's entry and file.
    for (const auto& [id, entry] : import->supportDict().entries()) {
      if (entry.hasError() || entry.hasParseState()) continue;
      StoredSession s;
      s.id = id;
      s.dt = entry.get("dt");
      s.site = entry.get("sn");
      s.type = entry.get("st");
      const std::optional<std::string> path = sessionFilePath(data, s.dt, id);
      auto file = path ? SessionFile::read(*path) : std::nullopt;
      if (!file) continue;
      s.seats = file->header.sc.value_or(0);
      const std::string gt = file->header.gt.value_or("");
      s.game = gt == "lh" ? "LHE" : gt == "ph" ? "PLH" : gt == "mh" ? "MLH" : "NLH";
      for (const auto& p : file->players) s.players.push_back(p.pn);
      s.file = std::make_shared<const SessionFile>(std::move(*file));
      stored.push_back(std::move(s));
    }
    list = std::make_unique<SessionList>(data);
    import->supportDict().inspect(
        [&](const PlistValue& root) { list->addAllSessionFilesToAllSessionsDict(&root); });
    // The session list leaves out the demonstration sessions of a history
    // of one's own; a search shows only listed sessions.
    std::set<std::string> listed;
    for (const auto& r : list->sorted()->records()) listed.insert(r->id);
    std::erase_if(stored, [&](const StoredSession& s) { return !listed.count(s.id); });
  }

  // The ids the session search finds for `text`, through its thread.
  std::vector<std::string> search(const std::string& text) {
    QueuedMainThread main;
    NoSearchHost host;
    SessionSearch keywordSearch(import->delegate().stores());
    SessionSearcher searcher(keywordSearch, *list, main, host);
    searcher.searchsessions(text);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (searcher.session_search_running() && std::chrono::steady_clock::now() < until)
      main.drainFor(std::chrono::milliseconds(5));
    std::vector<std::string> out;
    for (const auto& r : list->rows()->records()) out.push_back(r->id);
    return out;
  }
};

ImportedCorpus* importedCorpus() {
  auto dir = testing::corpusDir();
  if (!dir) return nullptr;
  static ImportedCorpus corpus(*dir);
  return &corpus;
}

#define REQUIRE_IMPORTED_CORPUS(var)                                                      \
  ImportedCorpus* var = importedCorpus();                                                 \
  if (!var) GTEST_SKIP() << "hand-history corpus not found (set TARNWICK_CORPUS)"

// Compares a search's ids with the sessions `keep` selects, and checks that
// they come newest first.
void expectFinds(ImportedCorpus& c, const std::string& text,
                 const std::function<bool(const StoredSession&)>& keep) {
  std::set<std::string> expected;
  std::map<std::string, std::string> dates;
  for (const auto& s : c.stored) {
    dates[s.id] = s.dt;
    if (keep(s)) expected.insert(s.id);
  }
  const std::vector<std::string> found = c.search(text);
  EXPECT_EQ(std::set<std::string>(found.begin(), found.end()), expected) << text;
  EXPECT_EQ(found.size(), expected.size()) << text << ": a session listed twice";
  for (std::size_t i = 1; i < found.size(); ++i)
    EXPECT_GE(dates[found[i - 1]], dates[found[i]]) << text << " at " << i;
}

TEST(CorpusSearch, SitesGamesTableSizesAndTypes) {
  REQUIRE_IMPORTED_CORPUS(c);
  ASSERT_GT(c->stored.size(), 40u);
  std::set<std::string> sites, games;
  std::set<int> seats;
  for (const auto& s : c->stored) {
    sites.insert(s.site);
    games.insert(s.game);
    seats.insert(s.seats);
  }
  EXPECT_TRUE(sites.count("PS") && sites.count("FT"));
  EXPECT_GE(games.size(), 2u);
  EXPECT_GE(seats.size(), 3u);

  const std::pair<const char*, const char*> siteWords[] = {
      {"pokerstars", "PS"}, {"fulltilt", "FT"}, {"ft.fr", "FF"}};
  for (auto [text, site] : siteWords)
    expectFinds(*c, text, [site = std::string(site)](const StoredSession& s) { return s.site == site; });
  const std::pair<const char*, const char*> gameWords[] = {
      {"nlh", "NLH"}, {"limit", "LHE"}, {"pot limit", "PLH"}, {"mixed", "MLH"}};
  for (auto [text, game] : gameWords)
    expectFinds(*c, text, [game = std::string(game)](const StoredSession& s) { return s.game == game; });
  const std::pair<const char*, int> seatWords[] = {
      {"heads up", 2}, {"6max", 6}, {"nine", 9}, {"10 max", 10}};
  for (auto [text, n] : seatWords)
    expectFinds(*c, text, [n = n](const StoredSession& s) { return s.seats == n; });
  const std::pair<const char*, const char*> typeWords[] = {
      {"ring", "Cash"}, {"sitngo", "SNG"}, {"tourney", "MTT"}, {"shootout", "SO"}};
  for (auto [text, type] : typeWords)
    expectFinds(*c, text, [type = std::string(type)](const StoredSession& s) { return s.type == type; });
  expectFinds(*c, "stars nlh 6max", [](const StoredSession& s) {
    return s.site == "PS" && s.game == "NLH" && s.seats == 6;
  });
}

TEST(CorpusSearch, PlayersAndDates) {
  REQUIRE_IMPORTED_CORPUS(c);
  // A player of the corpus who sits in several sessions, but not in most
  // (the heroes are).
  std::map<std::string, int> sessionsOf;
  for (const auto& s : c->stored)
    for (const auto& p : std::set<std::string>(s.players.begin(), s.players.end()))
      if (asciiName(p)) ++sessionsOf[p];
  std::string player;
  int best = 0;
  for (const auto& [name, n] : sessionsOf) {
    // A name the search would read as a keyword or a date is no test of
    // the name search.
    if (sessionKeywordRow(name) >= 0 || name.size() < 4 || (name[0] >= '0' && name[0] <= '9'))
      continue;
    if (n > best && n <= static_cast<int>(c->stored.size()) / 3) best = n, player = name;
  }
  ASSERT_GE(best, 2) << "no player in two sessions";
  const std::string fragment = lower(player).substr(0, std::max<std::size_t>(3, player.size() - 1));
  auto hasPlayer = [&](const StoredSession& s) {
    return std::any_of(s.players.begin(), s.players.end(), [&](const std::string& p) {
      return lower(p).find(fragment) != std::string::npos;
    });
  };
  expectFinds(*c, fragment, hasPlayer);
  expectFinds(*c, lower(player), [&](const StoredSession& s) {
    return std::any_of(s.players.begin(), s.players.end(),
                       [&](const std::string& p) { return lower(p).find(lower(player)) != std::string::npos; });
  });

  // A day, a month and a year that hold sessions.
  std::vector<std::string> dts;
  for (const auto& s : c->stored) dts.push_back(s.dt);
  std::sort(dts.begin(), dts.end());
  const std::string dt = dts[dts.size() / 2];
  for (std::size_t len : {10u, 7u, 4u}) {
    const std::string date = dt.substr(0, len);
    expectFinds(*c, date, [&](const StoredSession& s) { return s.dt.rfind(date, 0) == 0; });
  }
  const std::string year = dt.substr(0, 4);
  expectFinds(*c, fragment + " " + year, [&](const StoredSession& s) {
    return hasPlayer(s) && s.dt.rfind(year, 0) == 0;
  });
  // Years outside the search find nothing.
  expectFinds(*c, "1999", [](const StoredSession&) { return false; });
  expectFinds(*c, "2200/01", [](const StoredSession&) { return false; });
}

// The rows a card pattern should give, read straight from the session file:
// (hand, player's name) for every seated player whose known cards fit.
std::vector<std::pair<int, std::string>> dealt(
    const SessionFile& f, const std::function<bool(const std::string&, const std::string&)>& fits) {
  std::vector<std::pair<int, std::string>> out;
  const int hands = std::min<int>(f.header.hc.value_or(0), static_cast<int>(f.hands.size()));
  const int seats = std::clamp(f.header.sc.value_or(0), 0, kSessionMaxSeats);
  for (int h = 1; h <= hands; ++h) {
    const SessionHand& hand = f.hands[h - 1];
    for (int s = 0; s < seats; ++s) {
      const std::string& key = hand.seatPlayers[s];
      if (key.size() < 2 || key[0] != 'p') continue;
      const std::size_t index = std::stoul(key.substr(1));
      if (index >= f.players.size()) continue;
      const std::string& c0 = hand.header.seats[s].h0;
      const std::string& c1 = hand.header.seats[s].h1;
      if (c0.size() != 2 || c1.size() != 2 || c0[0] == '?') continue;
      if (fits(c0, c1)) out.emplace_back(h, f.players[index].pn);
    }
  }
  return out;
}

TEST(CorpusSearch, CardPatternsInEverySession) {
  REQUIRE_IMPORTED_CORPUS(c);
  auto ranks = [](const std::string& a, const std::string& b, char x, char y) {
    return (a[0] == x && b[0] == y) || (a[0] == y && b[0] == x);
  };
  const std::pair<const char*, std::function<bool(const std::string&, const std::string&)>>
      patterns[] = {
          {"AK", [&](auto& a, auto& b) { return ranks(a, b, 'A', 'K'); }},
          {"aks", [&](auto& a, auto& b) { return ranks(a, b, 'A', 'K') && a[1] == b[1]; }},
          {"AKo", [&](auto& a, auto& b) { return ranks(a, b, 'A', 'K') && a[1] != b[1]; }},
          {"==", [](auto& a, auto& b) { return a[0] == b[0]; }},
          {"--", [](auto& a, auto& b) { return a[1] == b[1]; }},
          {"Ts", [](auto& a, auto& b) { return a == "TS" || b == "TS"; }},
          {"AhKh", [](auto& a, auto& b) {
             return (a == "AH" && b == "KH") || (a == "KH" && b == "AH");
           }},
      };
  std::size_t total = 0;
  for (const auto& s : c->stored) {
    const ReplayedSession shown = ReplayedSession::of(s.file);
    for (const auto& [query, fits] : patterns) {
      // A player whose name begins with the query takes it as his name.
      if (std::any_of(s.players.begin(), s.players.end(), [&](const std::string& p) {
            return lower(p).rfind(lower(query), 0) == 0;
          }))
        continue;
      std::vector<std::pair<int, std::string>> found;
      for (const HandListRow& row : searchHands(shown, query, {}).rows) {
        const std::string text = row.desc.text();
        found.emplace_back(row.hand, text.substr(0, text.find(" is dealt ")));
      }
      EXPECT_EQ(found, dealt(*s.file, fits)) << s.id << " " << query;
      total += found.size();
    }
  }
  EXPECT_GT(total, 100u);
}

}  // namespace
}  // namespace tarnwick
