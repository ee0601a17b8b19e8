// The real hand histories through the PokerStars and Full Tilt parsers into
// session files, stored by the session writer and read back through the
// shared read helpers: the same hands, players, seat stretches and stacks.

#include <gtest/gtest.h>

#include <regex>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "common/TestSupport.h"
#include "database/SessionReadHelpers.h"
#include "database/SessionWriter.h"
#include "database/StoreContexts.h"
#include "import/SiteParsers.h"
#include "model/SessionFile.h"
#include "model/SupportDict.h"
#include "parsers/HandBuilder.h"
#include "parsers/ParseFullTilt.h"
#include "parsers/ParsePokerStars.h"
#include "parsers/ParseUtils.h"
#include "platform/log/Log.h"
#include "platform/text/Decode.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;

// Log sink that drops its text; the corpus test installs it while it parses and stores.
void quietLog(std::string_view, std::string_view) {}

// Collects the .txt files below the given subfolders of the corpus. A subfolder that doesn't exist
// makes the iterator throw.
std::vector<fs::path> corpusFiles(const fs::path& corpus, std::initializer_list<const char*> dirs) {
  std::vector<fs::path> files;
  for (const char* dir : dirs)
    for (const auto& e : fs::recursive_directory_iterator(corpus / dir))
      if (e.is_regular_file() && e.path().extension() == ".txt") files.push_back(e.path());
  // Directory order is unspecified, and the session ids are numbered in this order, so sorting
  // gives a file the same id on every run over the same corpus.
  std::sort(files.begin(), files.end());
  return files;
}

// Compares what the writer stored with the session file it read.
void expectStoredAsWritten(SessionReadHelpers& helpers, const std::string& id,
                           const SessionFile& file) {
  std::vector<SessionRow> sessions =
      helpers.getSessionsObjectArrayForSession(id, ThreadCode::Import);
  // The code below indexes sessions[0]. A failed ASSERT leaves only this function, and the caller
  // carries on with the next session.
  ASSERT_EQ(sessions.size(), 1u);
  const SessionRow& s = sessions[0];
  EXPECT_EQ(s.lasthand, file.header.hc.value_or(0));
  EXPECT_EQ(s.seats, file.header.sc.value_or(0));
  EXPECT_EQ(s.hero, file.header.pn);
  // At most 900 players of a session are stored: a file with 950 must give 900 rows, which is why
  // the loop runs over the stored rows and not over the file's players.
  ASSERT_EQ(s.players.size(), std::min<size_t>(file.players.size(), 900));
  for (size_t p = 0; p < s.players.size(); ++p) {
    SCOPED_TRACE(file.players[p].pn);
    EXPECT_EQ(s.players[p].pxkey, SessionFile::playerKey(static_cast<int>(p)));
    EXPECT_EQ(s.players[p].name, file.players[p].pn);
    EXPECT_EQ(s.players[p].busthand, file.players[p].bo);
    // The ranges must come back in the file's order, since row r is compared with stretch r.
    ASSERT_EQ(s.players[p].ranges.size(), file.players[p].stretches.size());
    for (size_t r = 0; r < s.players[p].ranges.size(); ++r) {
      const RangeRow& row = s.players[p].ranges[r];
      const SessionStretch& st = file.players[p].stretches[r];
      EXPECT_EQ(row.firsthand, st.hf);
      EXPECT_EQ(row.lasthand, st.hl);
      EXPECT_EQ(row.seatind, st.si);
      EXPECT_EQ(row.stack, st.ss);
      EXPECT_EQ(row.tablename, st.tn);
    }
  }

  HandQuery query;
  query.withActions = true;
  std::vector<HandRow> hands = helpers.getAllHandsForSession(id, ThreadCode::Hud, query);
  ASSERT_EQ(hands.size(), file.hands.size());
  for (size_t k = 0; k < hands.size(); ++k) {
    const HandRow& h = hands[k];
    const SessionHand& fh = file.hands[k];
    SCOPED_TRACE("hand " + fh.header.hn);
    // Hand ids count from 1 in file order, so the hand at index 2 has id 3.
    EXPECT_EQ(h.handid, static_cast<std::int64_t>(k + 1));
    EXPECT_EQ(h.handname, fh.header.hn);
    // Players dealt in: a cash player sitting out is not.
    int sittingOut = 0;
    for (int seat = 0; seat < kSeatCount; ++seat)
      if (file.header.st == "Cash" && !fh.seatPlayers[seat].empty() && fh.header.seats[seat].so)
        ++sittingOut;
    // The header's count includes players sitting out. A cash hand with pc 6 and one seated player
    // marked `so` must be stored as 5; in any other session type it stays 6.
    EXPECT_EQ(h.pcount, fh.header.pc - sittingOut);
    size_t stored = 0;
    for (int seat = 0; seat < kSeatCount; ++seat) {
      const SessionSeatHeader& fs = fh.header.seats[seat];
      // A seat that the header lacks is stored with stack 0, while the fold value is compared only
      // where a player is mapped to the seat.
      EXPECT_EQ(h.stack[seat], fs.present ? fs.s : 0) << "seat " << seat;
      if (!fh.seatPlayers[seat].empty()) {
        EXPECT_EQ(h.fold[seat], fs.f) << "seat " << seat;
      }
    }
    // Actions with these six codes get no row of their own. A street with codes 1, 2, 23 and 99
    // adds 2 to the expected count.
    for (const auto& street : fh.streets)
      for (const SessionAction& a : street)
        if (a.ac != 99 && a.ac != -1 && a.ac != 0 && a.ac != 23 && a.ac != 24 && a.ac != 29)
          ++stored;
    EXPECT_EQ(h.actions.size(), stored);
    // Derived texts keep the form their readers scan.
    static const std::regex ratioForm("^([brcx][01]\\.[0-9]{2}){4}$");
    // A ratio text is 20 characters, one group of five for each of four streets, as in
    // "c1.00x0.00x0.00x0.00". Seats without a ratio are passed over.
    for (int seat = 0; seat < kSeatCount; ++seat)
      if (h.betratio.has(seat)) {
        EXPECT_TRUE(std::regex_match(h.betratio[seat], ratioForm)) << h.betratio[seat];
      }
    // The text is optional; when present, its length must be a multiple of three.
    if (h.plays) {
      EXPECT_EQ(h.plays->size() % 3, 0u) << *h.plays;
    }
  }
}

struct Parsed {
  std::string id;
  std::string path;  // the session file
};

// Every session is stored twice: from its session file, and (in a second
// data folder) from the parser's records in memory, as the import does.
// Both give the same rows, and the file reads back as those records.
TEST(CorpusStore, ParsedSessionsAreStoredAndReadBackWhole) {
  TARNWICK_REQUIRE_CORPUS(corpus);
  setLogSink(quietLog);
  // Declared ahead of the contexts that use it, so that it is destroyed after them and the folder
  // is removed last.
  testing::ScratchDir data;
  StoreContexts contexts(data.path());
  contexts.initializeAllManagedObjectContexts();
  SupportDict support(data.str());
  SessionWriter writer(contexts, support);
  SessionReadHelpers helpers(contexts);
  testing::ScratchDir memoryData;
  StoreContexts memoryContexts(memoryData.path());
  memoryContexts.initializeAllManagedObjectContexts();
  SupportDict memorySupport(memoryData.str());
  SessionWriter memoryWriter(memoryContexts, memorySupport);
  SessionReadHelpers memoryHelpers(memoryContexts);

  int stored = 0, handsStored = 0, n = 0;
  // Stores one parsed session both ways and compares the results. A return or a failed ASSERT in
  // here ends only this call, so the loops below go on with the next file.
  auto storeParsed = [&](const fs::path& source, const std::string& id, const ParseResult& result) {
    SCOPED_TRACE(source.string());
    const SessionFile& parsed = result.session;
    // Both writers were built on these dictionaries, so the entry is put in under its id before
    // either is asked to store that id.
    support.setEntry(id, result.entry);
    memorySupport.setEntry(id, result.entry);
    // The session file as the import writes it.
    const std::string sessionPath = writeParsedSession(data.str(), id, result);
    std::optional<PlistValue> plist = PlistValue::readFile(sessionPath);
    ASSERT_TRUE(plist.has_value());
    EXPECT_EQ(*plist, parsed.toPlist());
    // This second reading, through the typed reader, is the expected side for
    // expectStoredAsWritten, so the stored rows are checked against the file and not against the
    // parser's memory.
    std::optional<SessionFile> file = SessionFile::read(sessionPath);
    ASSERT_TRUE(file.has_value());
    bool updated = false, added = false;
    EXPECT_TRUE(writer.updateSessionsDatabase(id, &updated, &added));
    EXPECT_FALSE(updated);
    bool memoryUpdated = false, memoryAdded = false;
    // The session file was written only under the first data folder, so the records passed here
    // are what this writer has to work from.
    EXPECT_TRUE(memoryWriter.updateSessionsDatabase(id, &memoryUpdated, &memoryAdded, &parsed));
    EXPECT_EQ(memoryUpdated, updated);
    EXPECT_EQ(memoryAdded, added);
    EXPECT_EQ(memoryHelpers.getSessionsObjectArrayForSession(id, ThreadCode::Import),
              helpers.getSessionsObjectArrayForSession(id, ThreadCode::Import));
    HandQuery everything;
    everything.withActions = true;
    // Compared inside EXPECT_TRUE, so a mismatch reports a plain false instead of printing every
    // hand of the session.
    EXPECT_TRUE(memoryHelpers.getAllHandsForSession(id, ThreadCode::Hud, everything) ==
                helpers.getAllHandsForSession(id, ThreadCode::Hud, everything));
    // Every session of the corpus is stored, play-money tables whose
    // stacks pass 1,000,000,000 in cents too.
    EXPECT_TRUE(added);
    // Leaves before the counters rise. The loops count the session anyway, so the totals at the
    // end of the test no longer match.
    if (!added) return;
    expectStoredAsWritten(helpers, id, *file);
    ++stored;
    handsStored += static_cast<int>(file->hands.size());
  };

  int pokerStars = 0;
  for (const fs::path& path : corpusFiles(corpus, {"cash/Stars", "tour/Stars"})) {
    std::optional<std::vector<std::string>> lines = readHandHistoryLines(path.string());
    if (!lines || ParseUtils::getSite(*lines) != 2) continue;
    // The counter is shared by both loops and moves on before the parse, so ids stay unique but
    // have gaps where a file is then passed over.
    const std::string id = "ps " + std::to_string(n++);
    ParsePokerStars parser;
    const ParseResult r = parser.parse({*lines, id});
    if (!r.ok()) continue;  // other games and damaged files
    storeParsed(path, id, r);
    ++pokerStars;
  }

  int fullTilt = 0;
  for (const fs::path& path : corpusFiles(corpus, {"cash/FTP", "tour/FTP"})) {
    std::optional<std::vector<std::string>> lines = readHandHistoryLines(path.string());
    if (!lines) continue;
    const int site = ParseUtils::getSite(*lines);
    if (site != 1 && site != 3) continue;
    const std::string id = "ft " + std::to_string(n++);
    // The parser is built on this builder, so the builder is declared first and outlives it. Both
    // are new for each file, and nothing carries over from the last one.
    HandBuilder hand;
    ParseFullTilt parser(hand);
    parser.setLocaleFromSite(site);
    const ParseResult r = parser.parse({*lines, id});
    if (!r.ok()) continue;
    storeParsed(path, id, r);
    ++fullTilt;
  }
  // Reached even after failed ASSERTs, since those stand in the lambda and the helper and end only
  // these.
  setLogSink(nullptr);

  // The corpus holds hold'em sessions of both sites.
  EXPECT_GT(pokerStars, 10);
  // The lower bounds keep the test from passing when hardly a file was found or parsed.
  EXPECT_GT(fullTilt, 10);
  EXPECT_EQ(stored, pokerStars + fullTilt);
  EXPECT_GT(handsStored, 500);
}

}  // namespace
}  // namespace tarnwick
