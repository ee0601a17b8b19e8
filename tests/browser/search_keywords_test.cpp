// The keyword tables and the two ways the searches cut typed text with
// them: every keyword of both tables typed alone gives its meaning, phrases
// are tried before words and in row order, and the session search's text
// becomes the terms the index store's keyword search takes.

#include <gtest/gtest.h>

#include <set>

#include "browser/HandSearch.h"
#include "browser/SearchKeywords.h"
#include "browser/SessionSearcher.h"
#include "browser/support/SessionBuilder.h"

namespace tarnwick {
namespace {

using Terms = std::vector<std::string>;

TEST(KeywordTables, HoldTheirRowsWithBlanksFlagged) {
  EXPECT_EQ(handKeywordTable().size(), 122u);
  EXPECT_EQ(sessionKeywordTable().size(), 136u);
  for (const auto& row : handKeywordTable())
    EXPECT_EQ(row.multiWord, row.keyword.find(' ') != std::string_view::npos) << row.keyword;
  for (const auto& row : sessionKeywordTable())
    EXPECT_EQ(row.multiWord, row.keyword.find(' ') != std::string_view::npos) << row.keyword;
}

// A session whose players' names begin with no keyword, so that every
// keyword is read as a keyword.
ReplayedSession plainSession() {
  testing::SessionPlan plan;
  plan.players = {"Zed", "Quincy"};
  plan.hero = "Zed";
  testing::HandPlan hand;
  hand.seats = {{0, {0}}, {1, {1}}};
  return ReplayedSession::of(testing::buildSession(plan, {hand}));
}

std::string categoryOf(const std::string& typed, const ReplayedSession& shown) {
  HandSearchQuery q =
      classifyHandSearchTerms(readHandSearchTerms(typed, *shown.file), shown, HandSearchOptions{});
  return std::to_string(q.category) + " '" + q.phrase + "'";
}

TEST(KeywordTables, EveryHandKeywordTypedAloneGivesItsCategoryAndPhrase) {
  const ReplayedSession shown = plainSession();
  for (const auto& row : handKeywordTable()) {
    const std::string keyword(row.keyword);
    // A tournament session keeps category 16 as it is.
    const std::string expected = std::to_string(row.category) + " '" + std::string(row.phrase) + "'";
    ReplayedSession tournament = shown;
    tournament.sessionTypeCode = 2;
    EXPECT_EQ(categoryOf(keyword, tournament), expected) << keyword;
    std::string upper = keyword;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(categoryOf(upper, tournament), expected) << upper;
  }
}

TEST(KeywordTables, HandPhrasesComeFirstInRowOrder) {
  const ReplayedSession shown = plainSession();
  struct Case {
    const char* typed;
    Terms terms;
    int category;
  } cases[] = {
      {"SB", {"SB"}, 1},
      {"Sb", {"Sb"}, 1},
      {"any", {"any"}, 29},
      {"any blind", {"any blind"}, 27},
      {"any all in", {"any all in"}, 28},
      // "bet all" stands before "bet all in" and takes its beginning.
      {"bet all in", {"bet all", "in"}, 18},
      {"call all-in", {"call all", "-in"}, 19},
      {"no calls", {"no call"}, 14},  // "s" alone is no term
      // A phrase needs no word end after it.
      {"all index", {"all in", "dex"}, 28},
      {"small  blind", {"small", "blind"}, 27},  // two blanks: two words
      {"smal", {"smal"}, -1},
      {"wins showdown", {"wins", "showdown"}, 82},  // the last keyword counts
      {"a", {}, -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(readHandSearchTerms(c.typed, *shown.file), c.terms) << c.typed;
    EXPECT_EQ(classifyHandSearchTerms(c.terms, shown, {}).category, c.category) << c.typed;
  }
}

TEST(KeywordTables, BustsAreCashBustsInACashSession) {
  ReplayedSession shown = plainSession();
  shown.sessionTypeCode = 1;
  EXPECT_EQ(categoryOf("bust", shown), "17 ' busts'");
}

TEST(KeywordTables, EverySessionKeywordTypedAloneGivesItsCode) {
  std::set<std::string> seen;
  for (const auto& row : sessionKeywordTable()) {
    const std::string keyword(row.keyword);
    // A keyword that stands twice keeps its first row's code.
    const std::string expected = keyword == "cash" ? "Cash" : std::string(row.code);
    EXPECT_EQ(sessionSearchTerms(keyword, 2026), Terms{expected}) << keyword;
    seen.insert(keyword);
  }
  EXPECT_EQ(seen.size(), 134u);  // "cash" and "play" stand twice
}

TEST(SessionSearchText, CutsIntoAtMostFourTerms) {
  struct Case {
    const char* typed;
    Terms terms;
  } cases[] = {
      {"sit'ngo 6max pokerstars 2010", {"SNG", "6", "PS", "2010"}},
      {"heads up nlh", {"2", "NLH"}},
      {"heads upper", {"2", "per"}},
      {"deep hu", {"ds"}},
      {"a b c d e", {"a", "b", "c", "d"}},
      {"a b c heads up d", {"a", "b", "c", "2"}},
      {"2010/05 ftp", {"2010/05", "FT"}},
      {"2024/03", {"2024/03"}},
      {"cash", {"Cash"}},
      {"live $ \xE2\x82\xAC", {"CG", "CG", "CG"}},
      {"10th 10max 10 max 2nd", {"T10", "10", "10", "T2"}},
      {"lock poker", {"LP"}},
      {"lockpoker lock lp", {"LP", "LP", "LP"}},
      {"smal pokerstar", {"smal", "pokerstar"}},
      {"top3", {"TOP3"}},
      {"FT.fr ftp.FR", {"FF", "FF"}},
      {" any ", {"any"}},
      {"ANY", {"ANY"}},
      {"   ", {}},
      {"\t bob \t smith\t", {"bob", "smith"}},
      {"buy in 10", {"TBI", "10"}},
  };
  for (const auto& c : cases) EXPECT_EQ(sessionSearchTerms(c.typed, 2026), c.terms) << c.typed;
}

TEST(SessionSearchText, OnlyTheFirstDateIsTestedAndYearsRunToNextYear) {
  struct Case {
    const char* raw;
    bool date;
  } cases[] = {
      {"2010", true},       {"2010/05", true},  {"2010/5/3", true},   {"2027", true},
      {"2000/12/31", true}, {"1999", false},    {"2028", false},      {"2200", false},
      {"2010/13", false},   {"2010/05/32", false}, {"2010-05", false}, {"20100", false},
      {"201", false},       {"2010/", false},   {"ab10", false},      {"2010/05/12/1", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isSessionSearchDate(c.raw, 2026), c.date) << c.raw;

  // "1999" reads as a date but lies outside the years: it is searched as
  // typed, and no later term is tested as a date (the index store still
  // recognises "2010" itself).
  EXPECT_EQ(sessionSearchTerms("1999 2010 ten", 2026), (Terms{"1999", "2010", "10"}));
  EXPECT_EQ(sessionSearchTerms("2010/05 ten", 2026), (Terms{"2010/05", "10"}));
}

TEST(SessionSearchText, ListsAllOnlyForExactWords) {
  EXPECT_TRUE(listsAllSessions(std::nullopt));
  EXPECT_TRUE(listsAllSessions(std::string()));
  EXPECT_TRUE(listsAllSessions(std::string("any")));
  EXPECT_TRUE(listsAllSessions(std::string("all")));
  EXPECT_FALSE(listsAllSessions(std::string(" any ")));
  EXPECT_FALSE(listsAllSessions(std::string("ANY")));
  EXPECT_FALSE(listsAllSessions(std::string(" ")));
}

}  // namespace
}  // namespace tarnwick
