// Full Tilt tournament summaries through the whole import into the results
// store: the layouts the client writes them in (a blank line after every
// line in UTF-16, a blank line inside the header, dates in words), a
// Matrix tournament's five summaries read in any order, the word a summary
// gets when it is not read, and every summary of the corpus. What the store
// must hold is read here from the summaries' text, in a few lines of the
// test's own.

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <tuple>
#include <vector>

#include "common/TestSupport.h"
#include "database/ResultsStore.h"
#include "database/Tarnwick_AppDelegate.h"
#include "import/HeadlessImport.h"
#include "import/Rebuild.h"
#include "platform/text/Decode.h"
#include "support/ImportTestSupport.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;

constexpr std::int64_t kEver = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::min();

// ---------------------------------------------------------------------------
// The test's own reading of a summary's text.

// "$85.80", "$1,126", "€5" -> cents.
std::int64_t cents(const std::string& amount) {
  std::string digits;
  for (char c : amount)
    if ((c >= '0' && c <= '9') || c == '.') digits += c;
  const size_t dot = digits.find('.');
  std::string whole = digits.substr(0, dot);
  std::string part = dot == std::string::npos ? "" : digits.substr(dot + 1);
  part = (part + "00").substr(0, 2);
  return std::stoll(whole.empty() ? "0" : whole) * 100 + std::stoll(part);
}

struct Reading {
  std::string id;            // the tournament number, with a Matrix match
  bool money = false;        // a hold'em tournament bought in with $ or €
  std::int64_t cost = 0;     // buy-in and fee
  int places = 0;            // lines "<place>: <name>[, <prize>]"
  std::string hero;          // the name before " finished in "
  std::int64_t heroPrize = 0;
  bool heroPlaced = false;   // the hero has a place line
  bool started = false;      // a "Tournament started: " line
  std::int64_t heroCost = 0;     // cost, and the hero's rebuys and add-ons
  std::int64_t heroBounties = 0; // the hero's knock-out bounties
  std::int64_t heroLinePrize = 0; // a prize the hero's own line states
};

Reading readSummary(const std::vector<std::string>& lines) {
  static const std::regex number(R"(\((\d{7,})\)( Match \d+)?)");
  static const std::regex buyIn(R"(^Buy-In: ([$]|\xE2\x82\xAC)([\d.,]+) \+ ([$]|\xE2\x82\xAC)([\d.,]+)$)");
  static const std::regex place(R"(^\s*\d+: ([^,]*)(, (.*))?$)");
  static const std::regex each(R"(^(Rebuy|Add-On|Knockout Bounty): [$]([\d.,]+)$)");
  static const std::regex count(
      R"(^(.+) (performed|received) (\d+) (Rebuy|Add-On|Knockout Bounty Award)s?$)");
  Reading r;
  std::string title;
  std::vector<std::pair<std::string, std::string>> placed;  // name, prize text
  std::map<std::string, std::int64_t> worth;                 // "Rebuy" -> cents
  std::vector<std::tuple<std::string, std::string, int>> counted;  // name, what, count
  for (const std::string& line : lines) {
    std::smatch m;
    if (title.empty()) {
      if (line.rfind("Full Tilt Poker Tournament Summary ", 0) == 0) title = line;
      continue;
    }
    if (std::regex_match(line, m, each)) {
      worth[m[1]] = cents(m[2]);
    } else if (std::regex_match(line, m, count)) {
      counted.emplace_back(m[1], m[4], std::stoi(m[3]));
    } else if (std::regex_match(line, m, buyIn)) {
      r.money = true;
      r.cost = cents(m[2]) + cents(m[4]);
    } else if (line.rfind("Tournament started: ", 0) == 0) {
      r.started = true;
    } else if (line.find(" finished in ") != std::string::npos) {
      r.hero = line.substr(0, line.find(" finished in "));
      const size_t sign = line.find('$', line.find(" finished in "));
      if (sign != std::string::npos) r.heroLinePrize = cents(line.substr(sign));
      break;
    } else if (std::regex_match(line, m, place)) {
      ++r.places;
      placed.emplace_back(m[1], m[3]);
    }
  }
  std::smatch m;
  if (std::regex_search(title, m, number)) r.id = m[1].str() + m[2].str();
  r.money = r.money && title.find("Hold'em") != std::string::npos;
  r.heroPrize = r.heroLinePrize;
  for (const auto& [name, prize] : placed)
    if (name == r.hero) {
      r.heroPlaced = true;
      r.heroPrize = prize.empty() ? 0 : cents(prize);
    }
  r.heroCost = r.cost;
  for (const auto& [name, what, n] : counted) {
    if (name != r.hero) continue;
    if (what == "Knockout Bounty Award")
      r.heroBounties += n * worth["Knockout Bounty"];
    else
      r.heroCost += n * worth[what];
  }
  return r;
}

// ---------------------------------------------------------------------------
// The layouts of one summary.

std::string utf16WithBlankLines(const std::string& text) {
  std::string crlf;
  for (char c : text) crlf += c == '\n' ? std::string("\r\n\r\n") : std::string(1, c);
  std::string out = "\xFF\xFE";
  for (char c : crlf) {
    out += c;
    out += '\0';
  }
  return out;
}

const char* kSitAndGo =
    "Full Tilt Poker Tournament Summary $22 + $2 Sit & Go (Turbo) (173750001) Hold'em No Limit\n"
    "Buy-In: $22 + $2\n"
    "Buy-In Chips: 1500\n"
    "6 Entries\n"
    "Total Prize Pool: $132\n"
    "Tournament started: 2010/07/21 22:40:00 ET\n"
    "Tournament finished: 2010/07/21 23:10:00 ET\n"
    "\n"
    "1: Hero, $85.80\n"
    "2: Villain, $46.20\n"
    "3: Player1\n"
    "4: Player2\n"
    "5: Player3\n"
    "6: Player4\n"
    "Hero finished in 1st place\n";

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  text.replace(text.find(from), from.size(), to);
  return text;
}

class TournamentSummaries : public testing::QuietImportTest {
 protected:
  void SetUp() override {
    QuietImportTest::SetUp();
    const char* tz = std::getenv("TZ");
    if (tz) oldTz_ = tz;
    setenv("TZ", "UTC", 1);
    tzset();
  }
  void TearDown() override {
    if (oldTz_)
      setenv("TZ", oldTz_->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
    QuietImportTest::TearDown();
  }

  // Every row of the results store that has a start (the results pane reads
  // no other).
  static std::vector<ResultsSessionRow> shownRows(HeadlessImport& import) {
    std::vector<ResultsSessionRow> rows;
    ResultsStore(import.delegate().stores())
        .getSessionsResultsObjectArrayFromStartDate(kNever, kEver, rows);
    return rows;
  }
  static std::vector<std::string> linesOf(const std::string& bytes) {
    return splitLines(decodeHandHistoryText(bytes));
  }

  testing::ScratchDir dir_;
  std::optional<std::string> oldTz_;
};

TEST_F(TournamentSummaries, EveryLayoutOfTheClientStoresEveryPlaceWithItsStart) {
  struct Layout {
    const char* name;
    std::string bytes;
  };
  const std::string plain = kSitAndGo;
  const std::string worded =
      replaced(replaced(plain, "2010/07/21 22:40:00 ET", "Wed, July 21, 2010 22:40 ET"),
               "2010/07/21 23:10:00 ET", "Wed, July 21, 2010 23:10 ET");
  const Layout layouts[] = {
      {"plain", plain},
      {"a blank line after every line, UTF-16", utf16WithBlankLines(plain)},
      {"a blank line before the start", replaced(plain, "Tournament started", "\nTournament started")},
      {"dates in words, a blank line after every line", utf16WithBlankLines(worded)},
  };
  std::tm start{};
  start.tm_year = 110, start.tm_mon = 6, start.tm_mday = 21, start.tm_hour = 22, start.tm_min = 40;
  for (const Layout& l : layouts) {
    SCOPED_TRACE(l.name);
    const Reading expected = readSummary(linesOf(l.bytes));
    ASSERT_EQ(expected.places, 6);
    ASSERT_TRUE(expected.heroPlaced);
    const fs::path folder = dir_.path() / l.name / "hh";
    const fs::path data = dir_.path() / l.name / "data";
    fs::create_directories(data);
    testing::writeText(folder / "FT20100721 $22 + $2 Sit & Go (173750001) Summary.txt", l.bytes);
    HeadlessImport import(data.string(), {folder.string() + "/"});
    ASSERT_TRUE(import.run(ImportDriver::Sender::Menu, -1));
    EXPECT_TRUE(import.supportDict().skipReasons().empty());

    const auto rows = shownRows(import);
    ASSERT_EQ(static_cast<int>(rows.size()), expected.places);
    for (const ResultsSessionRow& row : rows) {
      EXPECT_EQ(row.sessionID, expected.id);
      EXPECT_EQ(row.sessionDateStart, timegm(&start));
      EXPECT_EQ(row.sessionCurrency, 1);
      EXPECT_EQ(row.sessionCost, expected.cost);
      if (row.sessionPlayerIsHero) {
        EXPECT_EQ(row.sessionResult, expected.heroPrize);
      }
    }
    EXPECT_EQ(std::count_if(rows.begin(), rows.end(),
                            [](const ResultsSessionRow& r) { return r.sessionPlayerIsHero == 1; }),
              1);
  }
}

// A Matrix tournament: the overall summary and one per match, all under
// one tournament number.
std::string matrixSummary(int match, const std::vector<std::string>& placed, int heroPlace) {
  const std::string number = "(244669447)";
  std::string t = "Full Tilt Poker Tournament Summary $26 Super Turbo Matrix " + number +
                  (match ? " Match " + std::to_string(match) : std::string()) +
                  " Hold'em No Limit (Matrix, Super Turbo, 6 Handed)\n";
  t += match ? "Buy-In: $5 + $0\nBuy-In Chips: 300\n" : "Buy-In: $5 + $1\n";
  t += "6 Entries\nTotal Prize Pool: $150\n"
       "Tournament started: 2012/11/23 09:20:04 EET [2012/11/23 02:20:04 ET]\n"
       "Tournament finished: 2012/11/23 09:32:56 EET [2012/11/23 02:32:56 ET]\n\n";
  for (size_t i = 0; i < placed.size(); ++i) {
    t += std::to_string(i + 1) + ": " + placed[i];
    if (i == 0) t += ", $19.50";
    if (i == 1) t += ", $10.50";
    t += "\n";
  }
  const char* th[] = {"", "1st", "2nd", "3rd"};
  return t + "Hero finished in " + th[heroPlace] + " place\n";
}

TEST_F(TournamentSummaries, AMatrixTournamentCountsEachOfItsSummariesOnceInAnyOrder) {
  const std::vector<std::string> names = {"overall", "match 1", "match 2", "match 3", "match 4"};
  const std::vector<std::string> texts = {
      matrixSummary(0, {"Hero", "P0", "P1", "P2", "P3", "P4"}, 1),
      matrixSummary(1, {"P0", "P1", "Hero", "P2", "P4", "P3"}, 3),
      matrixSummary(2, {"P0", "Hero", "P2", "P1", "P3", "P4"}, 2),
      matrixSummary(3, {"Hero", "P3", "P1", "P4", "P0", "P2"}, 1),
      matrixSummary(4, {"Hero", "P1", "P4", "P3", "P2", "P0"}, 1),
  };
  std::int64_t cost = 0, prizes = 0;
  int places = 0;
  for (const std::string& t : texts) {
    const Reading r = readSummary(splitLines(t));
    cost += r.cost;
    prizes += r.heroPrize;
    places += r.places;
  }
  ASSERT_EQ(cost, 2600);    // the $26 of the tournament's name
  ASSERT_EQ(prizes, 6900);

  const std::vector<std::vector<int>> orders = {{0, 1, 2, 3, 4}, {4, 3, 2, 1, 0}, {2, 0, 4, 1, 3}};
  for (const auto& order : orders) {
    std::string label;
    for (int k : order) label += names[static_cast<size_t>(k)] + ", ";
    SCOPED_TRACE(label);
    const fs::path run = dir_.path() / label;
    const fs::path data = run / "data";
    fs::create_directories(data);
    // One summary more at each import: they are read in this order.
    for (int k : order) {
      testing::writeText(run / "hh" / ("FT20121123 Matrix " + names[static_cast<size_t>(k)] +
                                       " Summary.txt"),
                         texts[static_cast<size_t>(k)]);
      HeadlessImport import(data.string(), {(run / "hh").string() + "/"});
      ASSERT_TRUE(import.run(ImportDriver::Sender::Menu, -1));
    }
    HeadlessImport import(data.string(), {(run / "hh").string() + "/"});
    std::int64_t storedCost = 0, storedPrizes = 0;
    int heroRows = 0;
    const auto rows = shownRows(import);
    for (const ResultsSessionRow& row : rows) {
      if (!row.sessionPlayerIsHero) continue;
      ++heroRows;
      storedCost += row.sessionCost;
      storedPrizes += row.sessionResult;
    }
    EXPECT_EQ(static_cast<int>(rows.size()), places);
    EXPECT_EQ(heroRows, 5);
    EXPECT_EQ(storedCost, cost);
    EXPECT_EQ(storedPrizes, prizes);
    // Each match summary belongs to its match's session, as the match's
    // hand history does ("…(244669447), Match 2 - …").
    EXPECT_EQ(import.supportDict().fileSession("FT20121123 Matrix match 2 Summary.txt"),
              "244669447 Match 2");
    EXPECT_EQ(import.supportDict().fileSession("FT20121123 Matrix overall Summary.txt"),
              "244669447");
  }
}

// A summary that is not read says so with "summary", whichever client
// wrote it; one named as the client names it is read.
TEST_F(TournamentSummaries, ASummaryNotReadIsSkippedWithTheWordSummary) {
  const std::string dotCom = kSitAndGo;
  const std::string dotFr =
      replaced(dotCom, "Full Tilt Poker Tournament Summary", "Full Tilt Poker.fr Tournament Summary");
  struct Case {
    const char* name;
    std::string text;
    std::optional<std::string> word;  // none: read
  } cases[] = {
      {"FT 173750001.txt", dotCom, "summary"},
      {"FTFR 173750001.txt", dotFr, "summary"},
      {"FTFR 173750001 Summary.txt", dotFr, "summary"},
      {"FT 173750001 Summary.txt", dotCom, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path folder = dir_.path() / c.name / "hh";
    const fs::path data = dir_.path() / c.name / "data";
    fs::create_directories(data);
    testing::writeText(folder / c.name, c.text);
    HeadlessImport import(data.string(), {folder.string() + "/"});
    ASSERT_TRUE(import.run(ImportDriver::Sender::Menu, -1));
    const auto reason = import.supportDict().skipReason((folder / c.name).string());
    EXPECT_EQ(reason ? std::optional<std::string>(reason->word) : std::nullopt, c.word);
    EXPECT_EQ(shownRows(import).empty(), c.word.has_value());
  }
}

// A rebuild deletes the results with the stores: the import after it reads
// the summary again and stores every place of it once more, the summary of
// a tournament without hands (kept under "sfiles") too.
TEST_F(TournamentSummaries, TheImportAfterARebuildReadsTheSummaryAgain) {
  const fs::path folder = dir_.path() / "hh";
  const fs::path data = dir_.path() / "data";
  fs::create_directories(data);
  testing::writeText(folder / "FT20100721 $22 + $2 Sit & Go (173750001) Summary.txt", kSitAndGo);
  const Reading expected = readSummary(linesOf(kSitAndGo));
  auto heroResults = [](const std::vector<ResultsSessionRow>& rows) {
    std::vector<std::int64_t> results;
    for (const ResultsSessionRow& r : rows)
      if (r.sessionPlayerIsHero == 1) results.push_back(r.sessionResult);
    return results;
  };
  {
    HeadlessImport import(data.string(), {folder.string() + "/"});
    ASSERT_TRUE(import.run(ImportDriver::Sender::Menu, -1));
    ASSERT_EQ(static_cast<int>(shownRows(import).size()), expected.places);
    EXPECT_EQ(import.supportDict().summaryFiles().size(), 1u);
    RebuildOptions options;
    options.dbVersion = "db";
    options.ffVersion = "ff";
    const RebuildResult r =
        rebuildDerivedData(import.supportDict(), &import.delegate().stores(), options, {});
    ASSERT_TRUE(r.ok) << r.message;
  }
  HeadlessImport again(data.string(), {folder.string() + "/"});
  ASSERT_TRUE(shownRows(again).empty());
  ASSERT_TRUE(again.run(ImportDriver::Sender::Menu, -1));
  const auto rows = shownRows(again);
  EXPECT_EQ(static_cast<int>(rows.size()), expected.places);
  EXPECT_EQ(heroResults(rows), std::vector<std::int64_t>{expected.heroPrize});
}

// Every Full Tilt summary of the corpus, named as the client names them
// ("… Summary.txt"): a hold'em tournament bought in with dollars or euros
// stores one row per place line, and one for the hero from the hero's own
// line when no place line names the hero, each with its start; the hero's
// row holds what the hero paid (rebuys and add-ons too) and received (prize
// and bounties); play chips, the client's points and other games store
// nothing.
TEST_F(TournamentSummaries, EveryCorpusSummaryStoresARowForEachPlaceLine) {
  TARNWICK_REQUIRE_CORPUS(corpus);
  const fs::path folder = dir_.path() / "hh";
  const fs::path data = dir_.path() / "data";
  fs::create_directories(folder);
  fs::create_directories(data);
  std::map<std::string, Reading> expected;  // file name -> reading
  for (const auto& e : fs::directory_iterator(corpus / "summaries" / "FTP")) {
    const std::string name = e.path().stem().string() + " Summary.txt";
    fs::copy_file(e.path(), folder / name);
    const auto lines = readHandHistoryLines(e.path().string());
    ASSERT_TRUE(lines) << name;
    expected[name] = readSummary(*lines);
  }
  HeadlessImport import(data.string(), {folder.string() + "/"});
  ASSERT_TRUE(import.run(ImportDriver::Sender::Menu, -1));

  std::map<std::string, std::vector<ResultsSessionRow>> rowsOf;  // id -> rows
  for (ResultsSessionRow& row : shownRows(import)) rowsOf[row.sessionID].push_back(std::move(row));
  int withRows = 0, utf16WithRows = 0;
  size_t rowsExpected = 0;
  for (const auto& [name, r] : expected) {
    SCOPED_TRACE(name);
    ASSERT_FALSE(r.id.empty());
    const auto& rows = rowsOf[r.id];
    if (!r.money) {
      EXPECT_TRUE(rows.empty());
      continue;
    }
    ASSERT_TRUE(r.started);
    const int placesWithHero = r.places + (r.heroPlaced ? 0 : 1);
    rowsExpected += static_cast<size_t>(placesWithHero);
    EXPECT_EQ(static_cast<int>(rows.size()), placesWithHero);
    if (rows.empty()) continue;
    ++withRows;
    std::ifstream file(folder / name, std::ios::binary);
    char bom[2] = {};
    file.read(bom, 2);
    if (bom[0] == '\xFF' && bom[1] == '\xFE') ++utf16WithRows;
    for (const ResultsSessionRow& row : rows) {
      EXPECT_EQ(row.sessionCost, row.sessionPlayerIsHero ? r.heroCost : r.cost);
      if (row.sessionPlayerIsHero) {
        EXPECT_EQ(row.sessionResult, r.heroPrize + r.heroBounties);
      }
    }
    EXPECT_EQ(std::count_if(rows.begin(), rows.end(),
                            [](const ResultsSessionRow& row) { return row.sessionPlayerIsHero; }),
              1);
  }
  size_t rowsStored = 0;
  for (const auto& [id, rows] : rowsOf) rowsStored += rows.size();
  EXPECT_EQ(rowsStored, rowsExpected);
  EXPECT_GT(withRows, 15);
  EXPECT_GT(utf16WithRows, 5);
}

// What a summary says of the hero's own tournament reaches the hero's row:
// the place of the hero's own line when no place line names the hero, and
// the money the hero paid (buy-in, fee, rebuys, add-ons) and received
// (prize, knock-out bounties). The figures are the test's reading of each
// text.
TEST_F(TournamentSummaries, TheHerosRowHoldsWhatTheSummarySaysTheHeroPaidAndReceived) {
  const std::string head =
      "Tournament started: 2013/01/25 11:31:00 CT [2013/01/25 12:31:00 ET]\n"
      "Tournament is still in progress\n"
      "\n";
  struct Case {
    const char* name;
    std::string text;
    int heroPlace;  // the place the hero's row is to hold
  } cases[] = {
      {"hero's line alone",
       "Full Tilt Poker Tournament Summary $15K Super Turbo Knockout (123103916) Hold'em No "
       "Limit\n"
       "Buy-In: $14 + $1\nKnockout Bounty: $3\nBuy-In Chips: 300\n1741 Entries\n"
       "Total Prize Pool: $19,151\n" + head + "\n\nHero finished in 890th place\n",
       890},
      {"hero's line with a prize",
       "Full Tilt Poker Tournament Summary $5 Guarantee (123103917) Hold'em No Limit\n"
       "Buy-In: $5 + $0.50\n900 Entries\nTotal Prize Pool: $4,500\n" + head +
           "Hero finished in 12th place and received $31.50\n",
       12},
      {"rebuys and an add-on",
       "Full Tilt Poker Tournament Summary $17,500 Rush Guar (Rebuy) (248089208) Hold'em No "
       "Limit (Rush, Rebuy/Add-On)\n"
       "Buy-In: $10 + $1\nAdd-On: $10\nRebuy: $10\nHero performed 1 Add-On\n"
       "Hero performed 2 Rebuys\nBuy-In Chips: 1500\n472 Entries\nTotal Add-Ons: 200\n"
       "Total Rebuys: 983\nTotal Prize Pool: $17,500\n" + head +
           "36: Other, $61.25\n37: Hero, $61.25\n38: Third\nHero finished in 37th place\n",
       37},
      {"bounties won, no prize",
       "Full Tilt Poker Tournament Summary $9,000 KO Guarantee (247044470) Hold'em No Limit "
       "(Knockout, Double Stack)\n"
       "Buy-In: $70 + $5\nKnockout Bounty: $15\nHero received 3 Knockout Bounty Awards\n"
       "Buy-In Chips: 3000\n374 Entries\nTotal Prize Pool: $20,570\n" + head +
           "Still Playing - Someone\n79: Hero\n80: Other\nHero finished in 79th place\n",
       79},
      {"a list the client had not loaded whole",
       "Full Tilt Poker Tournament Summary Daily Dollar (205813247) Hold'em No Limit\n"
       "Buy-In: $1 + $0\n8869 Entries\nTotal Prize Pool: $10,000\n" + head +
           "Still Playing - Someone\n1: Winner, $2,000\n2: Second, $1,000\n"
           "JJman6 finished in 5559th place\n",
       5559},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Reading r = readSummary(splitLines(c.text));
    const fs::path folder = dir_.path() / c.name / "hh";
    const fs::path data = dir_.path() / c.name / "data";
    fs::create_directories(data);
    testing::writeText(folder / "FT20130125 Tournament Summary.txt", c.text);
    HeadlessImport import(data.string(), {folder.string() + "/"});
    ASSERT_TRUE(import.run(ImportDriver::Sender::Menu, -1));
    EXPECT_FALSE(import.supportDict().skipReason(
        (folder / "FT20130125 Tournament Summary.txt").string()));
    const auto rows = shownRows(import);
    EXPECT_EQ(static_cast<int>(rows.size()), r.places + (r.heroPlaced ? 0 : 1));
    const auto hero = std::find_if(rows.begin(), rows.end(), [](const ResultsSessionRow& row) {
      return row.sessionPlayerIsHero != 0;
    });
    ASSERT_NE(hero, rows.end());
    EXPECT_EQ(hero->sessionPlayer, r.hero);
    EXPECT_EQ(hero->sessionFinish, c.heroPlace);
    EXPECT_EQ(hero->sessionCost, r.heroCost);
    EXPECT_EQ(hero->sessionResult, r.heroPrize + r.heroBounties);
    for (const ResultsSessionRow& row : rows)
      if (!row.sessionPlayerIsHero) {
        EXPECT_EQ(row.sessionCost, r.cost);
      }
  }
}

// The corpus's rebuy and bounty tournaments, as their texts give them: the
// rebuy one "Buy-In: $10 + $1", one rebuy and one add-on of $10 each, "37:
// Hero, $61.25"; the bounty one "Buy-In: $70 + $5" and three bounties of $15.
TEST_F(TournamentSummaries, CorpusRebuyAndBountyTournamentsNetWhatTheTextSays) {
  TARNWICK_REQUIRE_CORPUS(corpus);
  struct Case {
    const char* file;
    std::int64_t paid, received;
  } cases[] = {
      {"NLHE-9max-MTT-USD-10-201301.rush.rebuy.17K.guar", 1000 + 100 + 1000 + 1000, 6125},
      {"NLHE-9max-MTT-USD-70-2013.ko.guar", 7000 + 500, 3 * 1500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const fs::path folder = dir_.path() / c.file / "hh";
    const fs::path data = dir_.path() / c.file / "data";
    fs::create_directories(folder);
    fs::create_directories(data);
    fs::copy_file(corpus / "summaries" / "FTP" / (std::string(c.file) + ".txt"),
                  folder / (std::string(c.file) + " Summary.txt"));
    HeadlessImport import(data.string(), {folder.string() + "/"});
    ASSERT_TRUE(import.run(ImportDriver::Sender::Menu, -1));
    const auto rows = shownRows(import);
    const auto hero = std::find_if(rows.begin(), rows.end(), [](const ResultsSessionRow& row) {
      return row.sessionPlayerIsHero != 0;
    });
    ASSERT_NE(hero, rows.end());
    EXPECT_EQ(hero->sessionCost, c.paid);
    EXPECT_EQ(hero->sessionResult, c.received);
  }
}

// A summary of another game than hold'em, named as the client names it, is
// skipped with that game's word, as its hand files are; a summary that
// gives no result at all is skipped with "summary".
TEST_F(TournamentSummaries, SummariesThatGiveNoResultAreSkippedWithTheirWord) {
  const std::string rest =
      "Buy-In: $10 + $1\n6 Entries\nTotal Prize Pool: $60\n"
      "Tournament started: 2012/11/23 10:00:00 ET\nTournament finished: 2012/11/23 11:00:00 ET\n"
      "\n1: Hero, $60\n2: Villain\nHero finished in 1st place\n";
  const std::string prefix = "Full Tilt Poker Tournament Summary $10 Sit & Go (243560420) ";
  struct Case {
    const char* game;
    std::string text;
    const char* word;
  } cases[] = {
      {"stud", prefix + "7 Card Stud Hi Limit\n" + rest, "stud"},
      {"razz", prefix + "Razz Limit (Super Turbo, Heads Up)\n" + rest, "razz"},
      {"omaha", prefix + "Omaha H/L Pot Limit\n" + rest, "omaha"},
      {"mixed", prefix + "10-Game  (Rebuy, Turbo, 6 Handed)\n" + rest, "game"},
      {"draw", prefix + "2-7 Triple Draw Limit\n" + rest, "game"},
      {"no hero line", prefix + "Hold'em No Limit\n" +
                           rest.substr(0, rest.find("Hero finished")), "summary"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.game);
    const fs::path folder = dir_.path() / c.game / "hh";
    const fs::path data = dir_.path() / c.game / "data";
    fs::create_directories(data);
    const fs::path file = folder / "FT20121123 Sit & Go Summary.txt";
    testing::writeText(file, c.text);
    HeadlessImport import(data.string(), {folder.string() + "/"});
    ASSERT_TRUE(import.run(ImportDriver::Sender::Menu, -1));
    const auto reason = import.supportDict().skipReason(file.string());
    ASSERT_TRUE(reason);
    EXPECT_EQ(reason->word, c.word);
    EXPECT_TRUE(shownRows(import).empty());
  }
}

}  // namespace
}  // namespace tarnwick
