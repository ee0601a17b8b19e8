// The currency of the results an import stores. Only sessions played for
// dollars or euros reach the results store: a play-money table whose name
// carries no currency (Full Tilt's "King of the Hill ... - 500K/1000K")
// must not be summed as euros, and rows an earlier import left for such a
// session go at the next import. The currency each stored row carries is
// checked against the hand titles of its session's file, read here.

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/TestSupport.h"
#include "database/ResultsStore.h"
#include "database/Tarnwick_AppDelegate.h"
#include "import/HeadlessImport.h"
#include "platform/text/Decode.h"
#include "support/ImportTestSupport.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;

constexpr std::int64_t kEver = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::min();

constexpr const char* kPlayTable = "cash/FTP/Flop/NLHE-2max-play-500k-1000k-201104.large.pot.txt";

std::vector<ResultsSessionRow> allRows(HeadlessImport& import) {
  std::vector<ResultsSessionRow> rows;
  ResultsStore(import.delegate().stores()).getSessionsResultsObjectArrayFromStartDate(kNever, kEver, rows);
  return rows;
}

// The currency a cash session's hand titles name: 1 for "$", 2 for the
// euro sign, 0 when its titles name no money (play chips). -1 when the file
// holds no hand of the session. A Full Tilt session id is the title's text
// after "Table "; a PokerStars id ends with the title's text after ":  ".
int currencyOfTitles(const std::string& path, const std::string& sessionId) {
  const auto lines = readHandHistoryLines(path);
  if (!lines) return -1;
  for (const std::string& line : *lines) {
    if (line.rfind("Full Tilt Poker Game #", 0) != 0 && line.rfind("PokerStars Game #", 0) != 0)
      continue;
    const size_t game = line.find(":  ");
    const bool mine = line.find(sessionId) != std::string::npos ||
                      (game != std::string::npos && sessionId.ends_with(line.substr(game + 3)));
    if (!mine) continue;
    if (line.find('$') != std::string::npos) return 1;
    if (line.find("\xE2\x82\xAC") != std::string::npos) return 2;
    return 0;
  }
  return -1;
}

class ResultsCurrency : public testing::QuietImportTest {
 protected:
  testing::ScratchDir dir_;
};

TEST_F(ResultsCurrency, TheCorpusStoresResultsOnlyForRealMoneyInTheCurrencyOfItsTitles) {
  TARNWICK_REQUIRE_CORPUS(corpus);
  const fs::path data = dir_.path() / "data";
  fs::create_directories(data);
  HeadlessImport import(data.string(), {corpus.string() + "/"});
  ASSERT_TRUE(import.storeProblems().empty());
  ASSERT_TRUE(import.run(ImportDriver::Sender::Menu, -1));

  std::map<std::string, std::int64_t> currencyOf;  // cash session id -> stored currency
  int cashRows = 0;
  for (const ResultsSessionRow& row : allRows(import)) {
    EXPECT_TRUE(row.sessionCurrency == 1 || row.sessionCurrency == 2)
        << row.sessionID << ": " << row.sessionCurrency;
    if (row.sessionType != 4) continue;
    ++cashRows;
    currencyOf.emplace(row.sessionID, row.sessionCurrency);
    EXPECT_EQ(currencyOf[row.sessionID], row.sessionCurrency) << row.sessionID;
  }
  EXPECT_GT(cashRows, 0);

  // Every cash session of the corpus: rows in the currency its titles name,
  // none for play money.
  int play = 0, real = 0;
  for (const auto& [id, entry] : import.supportDict().entries()) {
    if (entry.hasError() || !entry.isCash()) continue;
    SCOPED_TRACE(id);
    const int text = currencyOfTitles(entry.filePath(0), id);
    ASSERT_GE(text, 0) << entry.filePath(0);
    const auto stored = currencyOf.find(id);
    if (text == 0) {
      ++play;
      EXPECT_EQ(stored, currencyOf.end()) << "currency " << stored->second;
    } else {
      ++real;
      ASSERT_NE(stored, currencyOf.end());
      EXPECT_EQ(stored->second, text);
    }
  }
  EXPECT_GT(play, 0);
  EXPECT_GT(real, 0);
}

// A results store that holds rows for a play-money session (as an earlier
// version stored them, in euros) loses them at the next import, even though
// the file did not change; a second import finds nothing more to do.
TEST_F(ResultsCurrency, RowsStoredForAPlayMoneySessionGoAtTheNextImport) {
  TARNWICK_REQUIRE_CORPUS(corpus);
  const fs::path history = dir_.path() / "hh";
  fs::create_directories(history);
  fs::copy_file(corpus / kPlayTable, history / fs::path(kPlayTable).filename());
  const fs::path data = dir_.path() / "data";
  fs::create_directories(data);

  std::string id;
  {
    HeadlessImport import(data.string(), {history.string() + "/"});
    ASSERT_TRUE(import.run(ImportDriver::Sender::Menu, -1));
    EXPECT_TRUE(allRows(import).empty());
    for (const auto& [key, entry] : import.supportDict().entries())
      if (!entry.hasError()) id = key;
    ASSERT_FALSE(id.empty());
    const auto entry = import.supportDict().entry(id);
    ASSERT_TRUE(entry);
    EXPECT_FALSE(entry->realMoney());

    // The rows the old rule stored: euros, the hero's loss.
    PlistValue old = PlistValue::dict();
    old.set("id", id);
    old.set("sn", id);
    old.set("ss", "FT");
    old.set("hn", entry->heroName());
    old.set("st", PlistValue::integer(4));
    old.set("ci", PlistValue::integer(2));
    old.set("ds", PlistValue::date(1300000000));
    PlistValue hero = PlistValue::dict();
    hero.set("pn", entry->heroName());
    hero.set("rs", "-11955650000");
    PlistValue pd = PlistValue::dict();
    pd.set("p0", hero);
    old.set("pd", pd);
    import.database().updateResultsDatabase(old);
    ASSERT_EQ(allRows(import).size(), 1u);
  }
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    HeadlessImport import(data.string(), {history.string() + "/"});
    ASSERT_TRUE(import.run(ImportDriver::Sender::Menu, -1));
    EXPECT_EQ(import.lastCounts().newSessions, 0);
    EXPECT_TRUE(allRows(import).empty());
  }
}

}  // namespace
}  // namespace tarnwick
