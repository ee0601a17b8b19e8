// A followed table between timer imports: once its session is stored it lets
// go of its hands, and the next session it gives holds only the hands read
// since, with what the readers of every hand read of the others. Made whole
// from the session given before, each is the session a whole parse of the
// file gives; a hand of the number of one let go is left to a whole read.
// PokerStars and Full Tilt tables, cash and tournament, are followed alike,
// and so are tables that deal hold'em and Omaha in turn.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "../../bench/support/HistoryGenerator.h"
#include "common/TestSupport.h"
#include "database/CashResults.h"
#include "database/SessionWriter.h"
#include "import/ImportDriver.h"
#include "import/LiveTables.h"
#include "import/SiteParsers.h"
#include "parsers/ParseUtils.h"
#include "platform/text/Decode.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;

struct TableKind {
  const char* name;
  bool fullTilt, tournament;
  bool mixed = false;  // every other hand Omaha
};

class LiveTablesTest : public ::testing::TestWithParam<TableKind> {
 protected:
  void SetUp() override {
    bench::HistoryOptions options = bench::oneTableOptions(40, GetParam().tournament);
    options.fullTiltShare = GetParam().fullTilt ? 1 : 0;
    const auto history = bench::generateHistory((dir_.path() / "gen").string(), options);
    ASSERT_EQ(history.files.size(), 1u);
    std::ifstream in(history.files.front().path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string all = text.str();
    const std::string title = GetParam().fullTilt ? "Full Tilt Poker Game #" : "PokerStars Game #";
    for (std::size_t at = 0, next; at != std::string::npos; at = next) {
      next = all.find(title, at + 1);
      hands_.push_back(all.substr(at, next == std::string::npos ? next : next - at));
    }
    ASSERT_GT(hands_.size(), 30u);
    if (GetParam().mixed)
      for (std::size_t i = 1; i < hands_.size(); i += 2)
        for (const auto& [holdem, omaha] :
             {std::pair<std::string, std::string>{" Hold'em No Limit (", " Omaha Pot Limit ("},
              {" - No Limit Hold'em - ", " - Pot Limit Omaha Hi - "}}) {
          const std::size_t at = hands_[i].find(holdem);
          if (at < hands_[i].find('\n')) hands_[i].replace(at, holdem.size(), omaha);
        }
    path_ = (dir_.path() / fs::path(history.files.front().path).filename()).string();
  }

  // The hold'em hands among the first `n` hands.
  std::size_t holdemOf(std::size_t n) const {
    auto holdem = [](const std::string& h) {
      return h.substr(0, h.find('\n')).find("Omaha") == std::string::npos;
    };
    return static_cast<std::size_t>(std::count_if(hands_.begin(), hands_.begin() + n, holdem));
  }

  void append(const std::string& text) {
    std::ofstream out(path_, std::ios::binary | std::ios::app);
    out << text;
    written_ += text;
  }

  // What a whole parse of the file as written gives.
  SessionFile wholeParse(const std::string& name) const {
    const std::vector<std::string> lines = splitLines(written_);
    HandBuilder hand;
    ParserChoice choice =
        chooseParser(ParseUtils::getSite(lines), importGameType(lines.front()), hand);
    EXPECT_TRUE(choice.parser);
    if (!choice.parser) return {};
    ParseResult r = choice.parser->parse({lines, name, true});
    EXPECT_TRUE(r.ok());
    return r.session;
  }

  testing::ScratchDir dir_;
  std::vector<std::string> hands_;
  std::string path_;
  std::string written_;
};

TEST_P(LiveTablesTest, AStoredSessionsHandsAreLetGoAndTheNextHoldsOnlyTheNewOnes) {
  LiveTables tables;
  std::size_t next = 0;
  while (next < 5) append(hands_[next++]);
  SessionFile shown;  // the whole session as given last
  for (const int step : {0, 1, 3, 1, 2}) {
    const std::size_t before = next;
    for (int k = 0; k < step; ++k) append(hands_[next++]);
    SCOPED_TRACE(std::to_string(next) + " hands written");
    std::unique_ptr<LiveTable> t = tables.take(path_, 0);
    ASSERT_TRUE(LiveTables::read(*t, 10000));
    const SessionFile given = t->result.session;
    const std::string name = t->groupName;
    // The newest hand may still be written: it is read again each time.
    EXPECT_EQ(given.notHeld.count, step == 0 ? 0 : holdemOf(before - 1));
    EXPECT_EQ(t->unchangedHands, given.notHeld.count);
    std::optional<SessionFile> whole = given.notHeld.count ? given.madeWhole(shown) : given;
    ASSERT_TRUE(whole);
    const SessionFile expected = wholeParse(name);
    EXPECT_EQ(*whole, expected);

    // What the cash results and the session record read of every hand comes
    // out as from the whole session's first hands.
    HandsNotHeld read;
    tallyCashResults(expected, static_cast<std::int64_t>(given.notHeld.count), read);
    SessionWriter::readSeatsSeen(expected, static_cast<std::int64_t>(given.notHeld.count), read);
    read.count = given.notHeld.count;
    EXPECT_EQ(given.notHeld, read);

    // Stored: the hands go back, and the table lets go of them.
    SessionFile lent = std::move(t->result.session);
    t->result = ParseResult{};
    tables.put(std::move(t));
    tables.giveBack(path_, std::move(lent.hands));
    t = tables.take(path_, 0);
    EXPECT_TRUE(t->parser->liveSession().hands.empty());
    EXPECT_EQ(t->parser->liveHands(), holdemOf(next - 1));
    tables.put(std::move(t));
    shown = *whole;
  }

  // A copy of a hand let go, sealed or still being written, is not followed:
  // the file is read whole.
  if (GetParam().fullTilt) return;  // the Full Tilt parser reads a copy as another hand
  for (const bool sealed : {false, true}) {
    SCOPED_TRACE(sealed ? "sealed" : "newest");
    append(hands_[2]);
    if (sealed) append(hands_[next++]);
    std::unique_ptr<LiveTable> t = tables.take(path_, 0);
    EXPECT_FALSE(LiveTables::read(*t, 10000));
    tables.put(std::move(t));
  }
}

INSTANTIATE_TEST_SUITE_P(Tables, LiveTablesTest,
                         ::testing::Values(TableKind{"StarsCash", false, false},
                                           TableKind{"FullTiltCash", true, false},
                                           TableKind{"FullTiltTournament", true, true},
                                           TableKind{"StarsHoldemAndOmaha", false, false, true},
                                           TableKind{"FullTiltHoldemAndOmaha", true, false, true}),
                         [](const ::testing::TestParamInfo<TableKind>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace tarnwick
