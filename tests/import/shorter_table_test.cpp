// A table's file rewritten shorter, and what a data folder holds whichever
// import wrote it. A real six-seat table of 15 hands is imported, then its
// file is rewritten with its first 3 hands and imported again: the stores
// must be those a fresh import of the file as it now stands makes, without
// the players who sat only in the hands that are gone (no index row that a
// search by their names finds, no statistics record, and no statistics name
// unless they have records of another session). And a tournament's entry is
// the same whether the command-line import or the program's own imports
// (at launch, by the timer) stored it.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "common/DataFolderContents.h"
#include "common/TestSupport.h"
#include "import/HeadlessImport.h"
#include "import/support/ImportTestSupport.h"
#include "model/SupportDict.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;

using testing::expectSameContents;
using testing::rowsOf;

constexpr const char* kTitle = "PokerStars Game #";

std::string readText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The hands of a hand history, each from its title to the next.
std::vector<std::string> handsOf(const std::string& text) {
  std::vector<std::string> hands;
  for (std::size_t at = text.find(kTitle); at != std::string::npos;) {
    const std::size_t next = text.find(kTitle, at + 1);
    hands.push_back(text.substr(at, next == std::string::npos ? next : next - at));
    at = next;
  }
  return hands;
}

std::string joined(const std::vector<std::string>& hands, std::size_t from, std::size_t to) {
  std::string text;
  for (std::size_t k = from; k < to && k < hands.size(); ++k) text += hands[k];
  return text;
}

// The players seated in the hands: the seat lines above each hand's hole
// cards.
std::set<std::string> seated(const std::string& text) {
  std::set<std::string> names;
  for (const std::string& hand : handsOf(text)) {
    const std::string head = hand.substr(0, hand.find("*** HOLE CARDS ***"));
    static const std::regex seat(R"((^|\n)Seat \d+: (.+?) \(\$?[0-9.,]+ in chips\))");
    for (std::sregex_iterator m(head.begin(), head.end(), seat), end; m != end; ++m)
      names.insert((*m)[2]);
  }
  return names;
}

// The names a column of a store's rows holds.
std::set<std::string> namesIn(const fs::path& store, const std::string& query) {
  std::set<std::string> names;
  for (const std::string& row : rowsOf(store, query)) names.insert(row.substr(0, row.size() - 1));
  return names;
}

class ShorterTableTest : public testing::QuietImportTest {
 protected:
  testing::ScratchDir dir_;
};

TEST_F(ShorterTableTest, ATableRewrittenShorterEndsAsAFreshImportOfIt) {
  TARNWICK_REQUIRE_CORPUS(corpus);
  const std::vector<std::string> hands =
      handsOf(readText(corpus / "cash/Stars/Flop/NLHE-6max-USD-0.05-0.10-200911.txt"));
  ASSERT_GE(hands.size(), 15u);
  const std::string whole = joined(hands, 0, 15), shorter = joined(hands, 0, 3);
  // The same players at another table at the same time (other game
  // numbers, another table's name): those who leave the first keep these
  // records, and their names.
  std::string elsewhere = joined(hands, 3, 15);
  for (const auto& [from, to] : {std::pair<std::string, std::string>{"Game #3582", "Game #3592"},
                                 {"Table 'May IV'", "Table 'May V'"}})
    for (std::size_t at = 0; (at = elsewhere.find(from, at)) != std::string::npos; at += to.size())
      elsewhere.replace(at, from.size(), to);
  // The fixture holds what the case is about: two players sat only in the
  // hands the file loses.
  std::set<std::string> gone;
  for (const std::string& name : seated(whole))
    if (!seated(shorter).count(name)) gone.insert(name);
  ASSERT_EQ(gone, (std::set<std::string>{"DSOR65", "Dragsta03"}));

  const std::string fileName = "HH20091125 May IV - $0.05-$0.10 - USD No Limit Hold'em.txt";
  struct Case {
    const char* name;
    ImportDriver::Sender sender;
    bool withElsewhere;
  };
  const Case cases[] = {
      {"the command-line import", ImportDriver::Sender::Menu, false},
      {"the timer's import", ImportDriver::Sender::Timer, false},
      {"the command-line import, the leavers seated elsewhere", ImportDriver::Sender::Menu, true},
      {"the timer's import, the leavers seated elsewhere", ImportDriver::Sender::Timer, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path history = dir_.path() / c.name / "history",
                   grown = dir_.path() / c.name / "grown", fresh = dir_.path() / c.name / "fresh";
    for (const auto& d : {history, grown, fresh}) fs::create_directories(d);
    if (c.withElsewhere)
      testing::writeText(history / "HH20091125 May V - $0.05-$0.10 - USD No Limit Hold'em.txt",
                         elsewhere);
    testing::writeText(history / fileName, whole);
    {
      HeadlessImport import(grown.string(), {history.string()});
      ASSERT_TRUE(import.run(c.sender));
      ASSERT_EQ(namesIn(grown / "s2/s2.qvdb", "SELECT playerName FROM PlayerSessions"),
                seated(whole));
      testing::writeText(history / fileName, shorter);
      ASSERT_TRUE(import.run(c.sender));
      EXPECT_EQ(import.lastCounts().updatedSessions, 1);
    }
    {
      HeadlessImport import(fresh.string(), {history.string()});
      ASSERT_TRUE(import.run(ImportDriver::Sender::Menu));
    }
    // Every store's rows, the entries and the session files, figures and
    // all, as the fresh import made them.
    expectSameContents(grown, fresh);

    // By the names the hands' seat lines give.
    const std::set<std::string> stillSeated =
        c.withElsewhere ? seated(shorter + elsewhere) : seated(shorter);
    SupportDict sd(grown.string());
    sd.readSupportDict();
    const std::optional<std::string> id = sd.fileSession(fileName);
    ASSERT_TRUE(id.has_value());
    std::string quoted;  // the id as an SQL string
    for (const char ch : *id) quoted += ch == '\'' ? "''" : std::string(1, ch);
    EXPECT_EQ(namesIn(grown / "s2/s2.qvdb",
                      "SELECT playerName FROM PlayerSessions WHERE sessionName = '" + quoted + "'"),
              seated(shorter));
    EXPECT_EQ(namesIn(grown / "s3/s3.qvdb", "SELECT name FROM StatisticsPlayers"), stillSeated);
    EXPECT_EQ(namesIn(grown / "s3/s3.qvdb",
                      "SELECT DISTINCT p.name FROM StatisticsRecords r JOIN StatisticsPlayers p "
                      "ON p.id = r.player"),
              stillSeated);
  }
}

// The entries of a data folder, as property-list text by session id, the
// folder's own path written "<data>".
std::map<std::string, std::string> entriesOf(const fs::path& data) {
  SupportDict sd(data.string());
  sd.readSupportDict();
  std::map<std::string, std::string> out;
  for (const auto& [id, entry] : sd.entries()) {
    std::string xml = entry.plist().toXml();
    for (std::size_t at = 0; (at = xml.find(data.string(), at)) != std::string::npos;)
      xml.replace(at, data.string().size(), "<data>");
    out[id] = xml;
  }
  return out;
}

TEST_F(ShorterTableTest, EveryImportWritesATournamentsEntryAlike) {
  TARNWICK_REQUIRE_CORPUS(corpus);
  const std::string text =
      readText(corpus / "tour/Stars/Flop/NLHE-USD-STT-20-201006.DONturbo.txt");
  // The table the last hand was dealt at: "Table '<tournament> <table>'".
  std::string lastTable;
  const std::regex table(R"(Table '\d+ (\d+)')");
  for (std::sregex_iterator m(text.begin(), text.end(), table), end; m != end; ++m)
    lastTable = (*m)[1];
  ASSERT_EQ(lastTable, "1");

  // A file being played (written a moment ago) and one of the day before.
  for (const bool playing : {true, false}) {
    SCOPED_TRACE(playing ? "a file being played" : "a file of the day before");
    const fs::path history = dir_.path() / (playing ? "playing" : "played");
    const fs::path file = history / "HH20100605 T999999999 No Limit Hold'em $20 + $0.80.txt";
    fs::create_directories(history);
    testing::writeText(file, text);
    if (!playing)
      fs::last_write_time(file, fs::file_time_type::clock::now() - std::chrono::hours(26));
    std::map<std::string, std::string> first;
    const std::pair<const char*, ImportDriver::Sender> imports[] = {
        {"the command line's", ImportDriver::Sender::Menu},
        {"the launch's", ImportDriver::Sender::Launch},
        {"the timer's", ImportDriver::Sender::Timer}};
    for (const auto& [what, sender] : imports) {
      SCOPED_TRACE(what);
      const fs::path data = history.string() + "-data-" + std::to_string(static_cast<int>(sender));
      fs::create_directories(data);
      {
        HeadlessImport import(data.string(), {history.string()});
        ASSERT_TRUE(import.run(sender));
        ASSERT_EQ(import.lastCounts().newSessions, 1);
      }
      const std::map<std::string, std::string> entries = entriesOf(data);
      ASSERT_EQ(entries.size(), 1u);
      SupportDict sd(data.string());
      sd.readSupportDict();
      const std::optional<SessionEntry> entry = sd.entry(entries.begin()->first);
      ASSERT_TRUE(entry.has_value());
      // The table of the last live record, kept while the file is played.
      EXPECT_EQ(entry->liveTable(), playing ? std::optional<std::string>(lastTable) : std::nullopt);
      if (first.empty())
        first = entries;
      else
        EXPECT_EQ(entries, first);
    }
  }
}

}  // namespace
}  // namespace tarnwick
