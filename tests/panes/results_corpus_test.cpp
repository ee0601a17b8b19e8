// The results pane on real hand histories: PokerStars cash sessions of the
// corpus (dollars and euros, an all-in before the flop, a pot split four
// ways with an uneven rake) imported into a private store. Each session's
// stored result for each seated player equals a sum made here from the
// hand-history text, whose money must add up hand by hand; the pane shows
// those results as the dots of the hero and three compared players; and
// each bankroll line ends at the sum of the player's dots plus the
// adjustments.

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <filesystem>

#include "database/Tarnwick_AppDelegate.h"
#include "import/HeadlessImport.h"
#include "panes/results/BankrollStore.h"
#include "panes/results/ResultsInterval.h"
#include "panes/results/ResultsMoney.h"
#include "panes/results/WickResults.h"
#include "panes/support/ImportedCorpus.h"
#include "platform/threads/MainThread.h"

namespace tarnwick::panes {
namespace {

struct File {
  const char* path;
  int currency;
};
const File kFiles[] = {
    {"cash/Stars/Flop/NLHE-FR-USD-0.01-0.02-201005.microgrind.txt", kDollar},
    {"cash/Stars/Flop/NLHE-6max-USD-0.05-0.10-200911.txt", kDollar},
    {"cash/Stars/Flop/NLHE-6max-EUR-0.05-0.10-200911.txt", kEuro},
    {"cash/Stars/Flop/NLHE-9max-USD-0.25-0.50-200801.4.way.split.unequal.rake.txt", kDollar},
    {"cash/Stars/Flop/NLHE-6max-USD-0.05-0.10-200912.Allin-pre.txt", kDollar},
};

// ---------------------------------------------------------------------------
// The sum from the text: per hand, what each player collected less what
// they put in (posts, bets, calls, a raise over what they already had in
// on the street) plus a bet returned uncalled. The collected amounts are
// after the rake, so the pot must equal what was put in, and what was
// collected plus the rake must equal the pot.

std::int64_t centsAt(const std::string& line, std::size_t at) {
  while (at < line.size() && !(line[at] >= '0' && line[at] <= '9')) ++at;  // "$", "€"
  std::int64_t whole = 0, frac = 0;
  while (at < line.size() && line[at] >= '0' && line[at] <= '9') whole = whole * 10 + (line[at++] - '0');
  if (at + 2 < line.size() && line[at] == '.') frac = (line[at + 1] - '0') * 10 + (line[at + 2] - '0');
  return whole * 100 + frac;
}

struct TextSums {
  std::map<std::string, std::int64_t> net;  // every seated player
  int hands = 0;
  std::vector<std::string> unbalanced;      // hands whose money does not add up
};

TextSums sumFromText(const std::string& text) {
  TextSums out;
  std::istringstream in(text);
  std::string line, hand;
  std::map<std::string, std::int64_t> putIn, collected, street;
  std::int64_t pot = -1, rake = 0;
  bool summary = false;
  auto finish = [&] {
    if (hand.empty()) return;
    std::int64_t in = 0, got = 0;
    for (const auto& [name, v] : putIn) in += v, out.net[name] -= v;
    for (const auto& [name, v] : collected) got += v, out.net[name] += v;
    if (in != pot || got + rake != pot) out.unbalanced.push_back(hand);
    ++out.hands;
  };
  auto actor = [&](std::size_t verb) { return line.substr(0, verb); };
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);  // a byte-order mark
    if (line.rfind("PokerStars ", 0) == 0) {
      finish();
      hand = line, putIn.clear(), collected.clear(), street.clear();
      pot = -1, rake = 0, summary = false;
    } else if (line.rfind("*** ", 0) == 0) {
      if (line != "*** HOLE CARDS ***") street.clear();  // the blinds count preflop
      summary = summary || line.find("SUMMARY") != std::string::npos;
    } else if (summary) {
      if (line.rfind("Total pot ", 0) == 0) {
        pot = centsAt(line, 10);
        if (const auto r = line.find("| Rake "); r != std::string::npos) rake = centsAt(line, r + 7);
      }
    } else if (line.rfind("Seat ", 0) == 0 && line.find(" in chips)") != std::string::npos) {
      const auto colon = line.find(": "), paren = line.rfind(" (");
      out.net.try_emplace(line.substr(colon + 2, paren - colon - 2), 0);
    } else if (auto v = line.find(": posts "); v != std::string::npos) {
      const std::int64_t x = centsAt(line, line.rfind(' '));
      putIn[actor(v)] += x, street[actor(v)] += x;
    } else if (auto b = line.find(": bets "); b != std::string::npos) {
      const std::int64_t x = centsAt(line, b + 7);
      putIn[actor(b)] += x, street[actor(b)] += x;
    } else if (auto c = line.find(": calls "); c != std::string::npos) {
      const std::int64_t x = centsAt(line, c + 8);
      putIn[actor(c)] += x, street[actor(c)] += x;
    } else if (auto r = line.find(": raises "); r != std::string::npos) {
      const std::int64_t to = centsAt(line, line.find(" to ", r) + 4);
      putIn[actor(r)] += to - street[actor(r)], street[actor(r)] = to;
    } else if (line.rfind("Uncalled bet (", 0) == 0) {
      const auto to = line.find(") returned to ");
      putIn[line.substr(to + 14)] -= centsAt(line, 14);
    } else if (auto k = line.find(" collected "); k != std::string::npos &&
                                                  line.find(" from ", k) != std::string::npos) {
      collected[line.substr(0, k)] += centsAt(line, k + 11);
    }
  }
  finish();
  return out;
}

// ---------------------------------------------------------------------------

constexpr std::int64_t kEver = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::min();

class ResultsCorpus : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::vector<std::string> paths;
    for (const File& f : kFiles) paths.push_back(f.path);
    c_ = testing::ImportedCorpus::import(paths).release();
    if (!c_) return;
    for (const std::string& text : c_->texts) sums_.push_back(sumFromText(text));
  }
  static void TearDownTestSuite() {
    delete c_;
    c_ = nullptr;
    sums_.clear();
  }
  void SetUp() override {
    if (!c_) GTEST_SKIP() << "hand-history corpus not found (set TARNWICK_CORPUS)";
    problems_ = delegate_.initializeAllManagedObjectContexts();
    ASSERT_TRUE(problems_.empty());
    source_ = makeStoreResultsSource(delegate_.stores(), c_->data.string());
  }

  // Every stored row of a player, whole, oldest first.
  std::vector<ResultsSessionRow> storedRows(const std::string& name) {
    std::vector<ResultsSessionRow> rows;
    ResultsStore(delegate_.stores())
        .getSessionsResultsObjectArrayFromStartDate(kNever, kEver, name, rows);
    return rows;
  }

  // The file a stored session came from; -1 for none.
  static int fileOf(const std::string& sessionId) {
    const auto& ids = c_->sessionIds;
    const auto at = std::find(ids.begin(), ids.end(), sessionId);
    return at == ids.end() ? -1 : static_cast<int>(at - ids.begin());
  }

  static testing::ImportedCorpus* c_;
  static std::vector<TextSums> sums_;
  Tarnwick_AppDelegate delegate_{c_ ? c_->data : std::filesystem::path()};
  std::vector<StoreProblem> problems_;
  std::unique_ptr<ResultsSource> source_;
};

testing::ImportedCorpus* ResultsCorpus::c_ = nullptr;
std::vector<TextSums> ResultsCorpus::sums_;

TEST_F(ResultsCorpus, EachSessionsResultForEachPlayerEqualsTheSumOfTheText) {
  for (std::size_t f = 0; f < std::size(kFiles); ++f) {
    SCOPED_TRACE(kFiles[f].path);
    const TextSums& text = sums_[f];
    ASSERT_GT(text.hands, 0);
    EXPECT_TRUE(text.unbalanced.empty()) << text.unbalanced.front();
    ASSERT_FALSE(c_->sessionIds[f].empty());
    for (const auto& [name, net] : text.net) {
      std::vector<ResultsSessionRow> mine;
      for (ResultsSessionRow& row : storedRows(name))
        if (row.sessionID == c_->sessionIds[f]) mine.push_back(std::move(row));
      ASSERT_EQ(mine.size(), 1u) << name;
      EXPECT_EQ(mine[0].sessionResult - mine[0].sessionCost, net) << name;
      EXPECT_EQ(mine[0].sessionCurrency, kFiles[f].currency) << name;
      EXPECT_EQ(mine[0].sessionPlayerIsHero, name == "Hero") << name;
    }
  }
}

TEST_F(ResultsCorpus, TheDotsAreTheSessionsResultsAndEachLineEndsAtTheirSumPlusTheAdjustments) {
  // The three other players seated in the most sessions.
  std::map<std::string, int> seatedIn;
  for (const TextSums& s : sums_)
    for (const auto& [name, net] : s.net)
      if (name != "Hero") ++seatedIn[name];
  std::vector<std::pair<int, std::string>> order;
  for (const auto& [name, n] : seatedIn) order.emplace_back(-n, name);
  std::sort(order.begin(), order.end());
  ASSERT_GE(order.size(), 3u);

  // A deposit before the first session and a withdrawal after the last.
  {
    BankrollStore bankroll(c_->data.string());
    bankroll.load();
    ASSERT_TRUE(bankroll.add({"Hero", 2, localTime(2000, 1, 1, 12), 10000, kDollar, 0}));
    ASSERT_TRUE(bankroll.add({"Hero", 2, localTime(2030, 1, 1, 12), -2550, kDollar, 0}));
    ASSERT_TRUE(bankroll.add({"Hero", 1, localTime(2000, 1, 1, 12), 777, kDollar, 0}));  // Full Tilt: not this line
  }

  QueuedMainThread main;
  WickResults pane(*source_, main, 720, 400);
  pane.setClock([] { return localTime(2031, 1, 1); });
  ResultsSettings s;
  s.sessionTotalCount = static_cast<int>(std::size(kFiles));
  s.interval = kAll;
  s.startDate = localTime(2010, 1, 1);
  s.heroName = "Hero";
  s.heroSite = "PS";
  for (int p = 0; p < 3; ++p) s.playerNames[static_cast<std::size_t>(p)] = order[static_cast<std::size_t>(p)].second;

  for (const int currency : {kDollar, kEuro}) {
    s.currency = currency;
    SCOPED_TRACE(currency == kDollar ? "in dollars" : "in euros");
    std::uint32_t marks = kBankrollUpdated | kCurrencyChanged;
    for (int p = 0; p < kResultsPlayers; ++p) marks |= resultsMark(p) | bankrollMark(p);
    const ResultsResult r = pane.computeResult(s, marks, nullptr);
    for (int p = 0; p < kResultsPlayers; ++p) {
      const std::string name = *s.name(p);
      SCOPED_TRACE(name);
      const PlayerResults& shown = r.players[static_cast<std::size_t>(p)];
      // Every session the player sat in is a dot showing the text's sum as
      // it stands, in the display currency as the line takes it; the line
      // adds them up (a cash session costs nothing).
      std::vector<std::pair<std::time_t, std::int64_t>> expected;
      std::int64_t sum = 0;
      for (const ResultsSessionRow& row : storedRows(name)) {
        const int f = fileOf(row.sessionID);
        ASSERT_GE(f, 0) << row.sessionID;
        const std::int64_t net =
            convertCents(sums_[static_cast<std::size_t>(f)].net.at(name), kFiles[f].currency, currency);
        expected.emplace_back(*row.sessionDateStart, net);
        sum += net;
      }
      ASSERT_EQ(shown.dots.size(), expected.size());
      for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(shown.dots[i].date, expected[i].first);
        EXPECT_EQ(shown.dots[i].net, expected[i].second) << i;
      }
      if (p == 0) sum += convertCents(10000, kDollar, currency) + convertCents(-2550, kDollar, currency);
      ASSERT_EQ(shown.line.values.size(), shown.dots.size() + (p == 0 ? 2 : 0));
      EXPECT_EQ(shown.line.values.back(), sum);
    }
  }
}

// Full Tilt tournament summaries in the pane: each tournament's dot is what
// the hero received less what the hero paid, as the summary states them.
// The rebuy tournament: "Buy-In: $10 + $1", one "Rebuy: $10" and one
// "Add-On: $10" performed, "37: Hero, $61.25": paid $31, +$30.25. The
// knock-out one: "Buy-In: $70 + $5", "Hero received 3 Knockout Bounty
// Awards" of "$15", no prize: paid $75, received $45, -$30.
TEST(ResultsSummaries, EachTournamentsDotIsWhatTheHeroReceivedLessWhatTheHeroPaid) {
  const auto corpus = tarnwick::testing::corpusDir();
  if (!corpus) GTEST_SKIP() << "hand-history corpus not found (set TARNWICK_CORPUS)";
  struct Tournament {
    const char* file;
    std::int64_t net;
  } const tournaments[] = {
      {"NLHE-9max-MTT-USD-70-2013.ko.guar", 4500 - 7500},
      {"NLHE-9max-MTT-USD-10-201301.rush.rebuy.17K.guar", 6125 - 3100},
  };
  tarnwick::testing::ScratchDir dir;
  const std::filesystem::path history = dir / "history", data = dir / "data";
  std::filesystem::create_directories(history);
  for (const Tournament& t : tournaments)
    std::filesystem::copy_file(*corpus / "summaries" / "FTP" / (std::string(t.file) + ".txt"),
                               history / (std::string(t.file) + " Summary.txt"));
  {
    HeadlessImport import(data.string(), {history.string() + "/"});
    ASSERT_TRUE(import.run(ImportDriver::Sender::Menu, -1));
    import.finish();
  }
  Tarnwick_AppDelegate delegate(data);
  ASSERT_TRUE(delegate.initializeAllManagedObjectContexts().empty());
  const std::unique_ptr<ResultsSource> source = makeStoreResultsSource(delegate.stores(), data.string());
  QueuedMainThread main;
  WickResults pane(*source, main, 720, 400);
  pane.setClock([] { return localTime(2031, 1, 1); });
  ResultsSettings s;
  s.sessionTotalCount = 2;
  s.interval = kAll;
  s.startDate = localTime(2010, 1, 1);
  s.heroName = "Hero";
  s.heroSite = "FT";
  s.currency = kDollar;
  const ResultsResult r = pane.computeResult(s, resultsMark(0), nullptr);
  const PlayerResults& hero = r.players[0];
  ASSERT_EQ(hero.dots.size(), std::size(tournaments));  // oldest first: the knock-out one
  for (std::size_t i = 0; i < std::size(tournaments); ++i)
    EXPECT_EQ(hero.dots[i].net, tournaments[i].net) << tournaments[i].file;
}

}  // namespace
}  // namespace tarnwick::panes
