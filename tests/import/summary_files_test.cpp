/*
 * Checks how tournament summary files are read into result records and how the support dictionary
 * keeps track of them. Each test writes summaries to a scratch folder and passes them, with a
 * tournament id and a site number, to parseAllSummaryFiles, which hands each parsed result to a
 * callback. The tests then compare the collected results with the dictionary's file names, skipped
 * names and tournament entries.
 */
#include <gtest/gtest.h>

#include "common/TestSupport.h"
#include "import/SummaryFiles.h"
#include "platform/fs/AtomicFile.h"

namespace tarnwick {
namespace {

// Three numbered places share the $90 pool (50 + 30 + 10); the closing line about Hero adds no
// fourth place to the parsed result.
const char* kSummary =
    "Full Tilt Poker Tournament Summary $10 + $1 Sit & Go (123456789) No Limit Hold'em\r\n"
    "Buy-In: $10 + $1\r\n"
    "9 Entries\r\n"
    "Total Prize Pool: $90\r\n"
    "Tournament started: 2010/05/02 21:42:27 ET\r\n"
    "Tournament finished: 2010/05/02 22:42:27 ET\r\n"
    "\r\n"
    "1: A, $50\r\n"
    "2: B, $30\r\n"
    "3: Hero, $10\r\n"
    "Hero finished in 3rd place\r\n";

class SummaryFiles : public ::testing::Test {
 protected:
  // Declared before the dictionary, which is built from this folder's path, and so also destroyed
  // after it.
  testing::ScratchDir dir;
  SupportDict sd{dir.str()};
  std::vector<PlistValue> stored;
  std::function<void(const PlistValue&)> store = [this](const PlistValue& d) { stored.push_back(d); };

  std::string write(const std::string& name, const std::string& text) {
    std::string path = dir.str() + "/hh/" + name;
    EXPECT_TRUE(writeFileAtomically(path, text));
    return path;
  }
};

TEST_F(SummaryFiles, StoresResultsAndFilesThePathUnderTheTournament) {
  SessionEntry entry;
  entry.set("sn", "FF");
  entry.setFileRecord(0, "/hh/a.txt", "10", "1");
  sd.setEntry("123456789", entry);
  std::string path = write("FT Summary.txt", kSummary);

  ASSERT_TRUE(parseAllSummaryFiles(sd, {{path, "123456789", 1}}, store));
  ASSERT_EQ(stored.size(), 1u);
  // The value comes from the entry's "sn"; with no entry for the tournament the same text gives
  // "FT".
  EXPECT_EQ(stored[0].str("ss"), "FF");
  EXPECT_EQ(stored[0].find("pd")->size(), 3u);
  EXPECT_FALSE(sd.isSkipped("FT Summary.txt"));
  EXPECT_EQ(sd.fileSession("FT Summary.txt"), "123456789");
  // Number 0 already holds the hand history, so the summary takes 1. Entries keep the full path,
  // while the name lookups use the bare file name.
  EXPECT_EQ(sd.entry("123456789")->filePath(1), path);

  // Known names are passed over without reading the file.
  EXPECT_FALSE(parseAllSummaryFiles(sd, {{path, "123456789", 1}}, store));
  EXPECT_EQ(stored.size(), 1u);

  // Forgetting summary names makes the next import read the file again;
  // hand-history names stay.
  sd.setFileSession("a.txt", "123456789");
  ASSERT_TRUE(sd.writeSupportDict());
  SupportDict reread(dir.str());
  reread.readSupportDict();
  removeSummaryFilesFromFilesDict(reread);
  EXPECT_FALSE(reread.fileSession("FT Summary.txt"));
  EXPECT_TRUE(reread.fileSession("a.txt"));
}

TEST_F(SummaryFiles, UnparsedFilesStayUnderSkipped) {
  struct Case {
    std::string name, text;
    int site;
  } cases[] = {
      {"cut Summary.txt", "Full Tilt Poker Tournament Summary T (2000001) Hold'em\nBuy-In: $1\n", 1},
      {"omaha Summary.txt", "Full Tilt Poker Tournament Summary T (2000001) Omaha\n\nx\n", 1},
      {"one line Summary.txt", "Full Tilt Poker Tournament Summary", 1},
      {"PS Summary.txt", "PokerStars Tournament #1, No Limit Hold'em\nBuy-In: $1\n", 2},
  };
  std::vector<PendingSummary> pending;
  for (const auto& c : cases) pending.push_back({write(c.name, c.text), "2000001", c.site});
  // This file is never written, so a failed read must be recorded like a failed parse.
  pending.push_back({dir.str() + "/hh/missing Summary.txt", "2000001", 1});
  EXPECT_FALSE(parseAllSummaryFiles(sd, pending, store));
  EXPECT_TRUE(stored.empty());
  for (const auto& p : pending) {
    std::string name = std::filesystem::path(p.path).filename().string();
    EXPECT_TRUE(sd.isSkipped(name)) << name;
    EXPECT_EQ(sd.fileSession(name), "2000001") << name;
  }
}

TEST_F(SummaryFiles, TournamentWithoutEntryGoesToSfiles) {
  std::string path = write("x Summary.txt", kSummary);
  ASSERT_TRUE(parseAllSummaryFiles(sd, {{path, "x", 1}}, store));
  EXPECT_EQ(stored[0].str("ss"), "FT");
  // The pending id was "x", yet the path is filed under the number in the summary's title.
  EXPECT_EQ(sd.summaryFiles().at("123456789"), path);

  // Entries with "f0" then "f0" and "f1" get the next free number.
  SessionEntry e;
  e.setFileRecord(0, "/a", "1", "1");
  sd.setEntry("7", e);
  ASSERT_TRUE(addSummaryFile(sd, "/s1", "7"));
  ASSERT_TRUE(addSummaryFile(sd, "/s2", "7"));
  EXPECT_EQ(sd.entry("7")->filePath(1), "/s1");
  EXPECT_EQ(sd.entry("7")->filePath(2), "/s2");
}

}  // namespace
}  // namespace tarnwick
