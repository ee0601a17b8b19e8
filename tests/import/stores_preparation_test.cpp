// Preparing a growing session's store rows again from the last preparation
// of it: whatever the growth (a hand at a time, several, a hand replaced,
// a hand that ends the hands), the rows equal those of a preparation of the
// whole session.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "../../bench/support/HistoryGenerator.h"
#include "common/TestSupport.h"
#include "database/SessionsContext.h"
#include "database/Tarnwick_AppDelegate.h"
#include "import/ImportDatabase.h"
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

std::uint64_t printOf(const PreparedHands& p, std::size_t k) {
  const std::span<const ActionRow> actions = p.actionsOf(k);
  return handRecordFingerprint(p.hands[k], actions.data(), actions.size());
}

// `got` may hold the rows of its newer hands only: the hands before them
// have the fingerprints of the whole preparation's rows.
void expectSameStores(const PreparedStores& got, const PreparedStores& whole) {
  EXPECT_EQ(got.id, whole.id);
  EXPECT_EQ(got.hands.cash, whole.hands.cash);
  EXPECT_EQ(got.hands.leftOut, whole.hands.leftOut);
  ASSERT_EQ(whole.hands.firstHand, 0u);
  ASSERT_EQ(got.hands.handCount(), whole.hands.hands.size());
  ASSERT_EQ(got.hands.priorPrints.size(), got.hands.firstHand);
  ASSERT_EQ(got.hands.actionEnds.size(), got.hands.hands.size());
  const std::size_t first = got.hands.firstHand;
  for (std::size_t h = 0; h < first; ++h)
    EXPECT_EQ(got.hands.priorPrints[h], printOf(whole.hands, h)) << "hand " << h + 1;
  for (std::size_t k = 0; k < got.hands.hands.size(); ++k) {
    EXPECT_TRUE(got.hands.hands[k] == whole.hands.hands[first + k]) << "hand " << first + k + 1;
    const std::span<const ActionRow> a = got.hands.actionsOf(k), b = whole.hands.actionsOf(first + k);
    EXPECT_TRUE(std::equal(a.begin(), a.end(), b.begin(), b.end())) << "hand " << first + k + 1;
  }
  EXPECT_TRUE(got.players == whole.players);
  EXPECT_EQ(got.counts.sessionId, whole.counts.sessionId);
  EXPECT_EQ(got.counts.players, whole.counts.players);
  EXPECT_TRUE(got.counts.counters == whole.counts.counters);
  EXPECT_EQ(got.counts.skippedRanges, whole.counts.skippedRanges);
  EXPECT_EQ(got.counts.noHands, whole.counts.noHands);
}

// A generated PokerStars table, its lines and where each hand starts.
struct Table {
  std::vector<std::string> lines;
  std::vector<std::size_t> handStarts;

  // The table's first `hands` hands, parsed.
  ParseResult first(std::size_t hands) const {
    const std::size_t end = hands < handStarts.size() ? handStarts[hands] : lines.size();
    ParsePokerStars parser;
    return parser.parse({std::span<const std::string>(lines.data(), end), "live"});
  }
};

Table generatedTable(const fs::path& folder, bool tournament, int hands) {
  bench::HistoryOptions options;
  options.seed = tournament ? 7 : 3;
  options.totalHands = hands;
  options.sessions = 1;
  options.fullTiltShare = 0;
  options.tournamentShare = tournament ? 1 : 0;
  options.utf16Share = 0;
  const auto generated = bench::generateHistory(folder.string(), options);
  Table t;
  if (generated.files.empty()) return t;
  t.lines = readHandHistoryLines(generated.files.front().path).value_or(t.lines);
  for (std::size_t i = 0; i < t.lines.size(); ++i)
    if (t.lines[i].rfind("PokerStars Game #", 0) == 0) t.handStarts.push_back(i);
  return t;
}

class StoresPreparationTest : public ::testing::Test {
 protected:
  testing::ScratchDir dir_;
  Tarnwick_AppDelegate delegate_{dir_.path() / "data"};
  SupportDict support_{(dir_.path() / "data").string()};
  ImportDatabase stores_{delegate_, support_};
};

// One preparation of the growth: the session's first `hands` hands (one
// of them changed by `change`, when given), of which the first `unchanged`
// are those of the last preparation.
struct Step {
  std::size_t hands;
  std::size_t unchanged;
  std::function<void(SessionFile&)> change = nullptr;
};

// Ends the hands at hand n: its player count cannot be stored (the hand
// and those after it are left out), or makes no sense (it is kept as read).
std::function<void(SessionFile&)> unstorableHand(std::size_t n) {
  return [n](SessionFile& f) { f.hands[n - 1].header.pc = 12; };
}
std::function<void(SessionFile&)> senselessCount(std::size_t n) {
  return [n](SessionFile& f) { f.hands[n - 1].header.pc = 0; };
}

TEST_F(StoresPreparationTest, AGrowingSessionIsPreparedAsAWholeOne) {
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  std::vector<Step> oneByOne;
  for (std::size_t n = 1; n <= 14; ++n) oneByOne.push_back({n, n - 1});
  const std::vector<Case> cases = {
      {"one hand at a time", oneByOne},
      {"several hands at once", {{5, 0}, {12, 5}, {30, 12}, {31, 30}}},
      {"a hand replaced: fewer unchanged hands than before",
       {{10, 0}, {20, 10}, {20, 15}, {24, 20}, {26, 3}, {27, 26}}},
      {"nothing unchanged", {{10, 0}, {20, 10}, {25, 0}, {26, 25}}},
      {"more unchanged hands than the session had", {{10, 0}, {12, 11}}},
      {"a hand that cannot be stored ends the hands",
       {{10, 0, unstorableHand(6)}, {14, 10, unstorableHand(6)}, {15, 14}, {18, 15}}},
      {"the last hand cannot be stored until it is replaced",
       {{10, 0}, {12, 10, unstorableHand(12)}, {13, 11}, {14, 13}}},
      {"a hand whose count makes no sense ends the hands",
       {{8, 0, senselessCount(4)}, {12, 8, senselessCount(4)}, {13, 3}}},
  };
  for (const bool tournament : {false, true}) {
    SCOPED_TRACE(tournament ? "tournament" : "cash");
    const Table table = generatedTable(dir_.path() / (tournament ? "tour" : "cash"), tournament, 40);
    ASSERT_GE(table.handStarts.size(), 31u);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      StoresPreparation reuse;
      for (const Step& step : c.steps) {
        SCOPED_TRACE(std::to_string(step.hands) + " hands, " + std::to_string(step.unchanged) +
                     " unchanged");
        ParseResult parsed = table.first(step.hands);
        ASSERT_TRUE(parsed.ok());
        ASSERT_EQ(parsed.session.hands.size(), step.hands);
        ASSERT_EQ(parsed.entry.isCash(), !tournament);
        if (step.change) step.change(parsed.session);
        const auto whole = stores_.prepare("live", parsed.entry, parsed.session);
        const auto grown =
            stores_.prepare("live", parsed.entry, parsed.session, reuse, step.unchanged);
        ASSERT_TRUE(whole && grown);
        expectSameStores(*grown, *whole);
        // The next preparation goes on after the hands derived whole.
        EXPECT_EQ(reuse.resumableHands(), whole->hands.hands.size() -
                                              (whole->hands.leftOut == 0 && step.change ? 1 : 0));
      }
    }
  }
}

// The rows kept are those of the last preparation, whoever still holds it
// (the import storing it, or nobody): the unchanged hands are not read
// again, and a preparation of another session or with the statistics
// switched starts over.
TEST_F(StoresPreparationTest, KeepsTheRowsOfTheUnchangedHands) {
  const Table table = generatedTable(dir_.path() / "cash", false, 12);
  ASSERT_GE(table.handStarts.size(), 12u);
  const ParseResult before = table.first(10);
  ParseResult after = table.first(12);
  ASSERT_TRUE(before.ok() && after.ok());
  // Hand 1 as the last preparation did not see it: kept as it was, it
  // shows the hands were not read again.
  after.session.hands[0].header.hn = "changed";

  // All ten hands unchanged, or the newest of them read again (a live
  // table's newest hand may still have been written).
  for (const std::size_t unchanged : {10u, 9u})
    for (const bool held : {true, false}) {
      SCOPED_TRACE(std::to_string(unchanged) + " unchanged, " +
                   (held ? "last preparation held" : "last preparation let go"));
      StoresPreparation reuse;
      auto last = stores_.prepare("live", before.entry, before.session, reuse, 0);
      const PreparedStores lastCopy = *last;
      if (!held) last.reset();
      const auto grown = stores_.prepare("live", after.entry, after.session, reuse, unchanged);
      // Only the hands after the unchanged ones have rows; the others keep
      // the prints of the rows made before.
      EXPECT_EQ(grown->hands.firstHand, unchanged);
      ASSERT_EQ(grown->hands.handCount(), 12u);
      EXPECT_EQ(grown->hands.priorPrints[0], printOf(lastCopy.hands, 0));
      if (held) expectSameStores(*last, lastCopy);
    }

  struct Restart {
    const char* name;
    std::string id;
    bool withStatistics;
  };
  for (const Restart& r : {Restart{"another session", "other", true},
                           Restart{"statistics left out", "live", false}}) {
    SCOPED_TRACE(r.name);
    StoresPreparation reuse;
    stores_.setWithStatistics(true);
    stores_.prepare("live", before.entry, before.session, reuse, 0);
    stores_.setWithStatistics(r.withStatistics);
    const auto grown = stores_.prepare(r.id, after.entry, after.session, reuse, 10);
    expectSameStores(*grown, *stores_.prepare(r.id, after.entry, after.session));
    EXPECT_EQ(grown->hands.hands[0].handname, "changed");
  }
  stores_.setWithStatistics(true);
}

// The real hand histories, each grown in three steps from its first hands,
// prepare as they do whole.
TEST_F(StoresPreparationTest, CorpusSessionsGrowAsTheyPrepareWhole) {
  TARNWICK_REQUIRE_CORPUS(corpus);
  setLogSink([](std::string_view, std::string_view) {});
  int sessions = 0;
  for (const char* dir : {"cash/Stars", "tour/Stars", "cash/FTP", "tour/FTP"}) {
    std::vector<fs::path> files;
    for (const auto& e : fs::recursive_directory_iterator(corpus / dir))
      if (e.is_regular_file() && e.path().extension() == ".txt") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    for (const fs::path& path : files) {
      std::optional<std::vector<std::string>> lines = readHandHistoryLines(path.string());
      if (!lines) continue;
      const int site = ParseUtils::getSite(*lines);
      ParseResult r;
      if (site == 2) {
        ParsePokerStars parser;
        r = parser.parse({*lines, "corpus"});
      } else if (site == 1 || site == 3) {
        HandBuilder hand;
        ParseFullTilt parser(hand);
        parser.setLocaleFromSite(site);
        r = parser.parse({*lines, "corpus"});
      } else {
        continue;
      }
      if (!r.ok() || r.session.hands.size() < 3) continue;
      SCOPED_TRACE(path.string());
      // The session's first n hands, as the file held them once.
      auto firstHands = [&](std::size_t n) {
        SessionFile f = r.session;
        f.hands.resize(n);
        f.header.hc = static_cast<std::int64_t>(n);
        return f;
      };
      const std::size_t all = r.session.hands.size();
      StoresPreparation reuse;
      std::size_t last = 0;
      for (const std::size_t n : {all / 3, all / 2, all - 1, all}) {
        if (n <= last) continue;
        const SessionFile f = firstHands(n);
        const auto grown = stores_.prepare("corpus", r.entry, f, reuse, last);
        expectSameStores(*grown, *stores_.prepare("corpus", r.entry, f));
        last = n;
      }
      ++sessions;
    }
  }
  setLogSink(nullptr);
  EXPECT_GT(sessions, 10);
}

}  // namespace
}  // namespace tarnwick
