// How a followed table reads its file between timer imports: only the bytes
// after the hands it keeps, decoded as the whole file is (UTF-8 with or
// without its mark, UTF-16 of either order), with the file's first bytes and
// the last ones it kept checked against what it read before. Whatever it
// gives is what a whole parse of the file gives; a file changed anywhere it
// checks is not followed, and the import reads it whole.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../../bench/support/HistoryGenerator.h"
#include "common/TestSupport.h"
#include "import/LiveTables.h"
#include "parsers/ParsePokerStars.h"
#include "platform/text/Decode.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;
using Encoding = LiveTable::Encoding;

// The bytes of UTF-8 `text` in `encoding` (UTF-16 without its mark).
std::string encoded(const std::string& text, Encoding encoding) {
  if (encoding != Encoding::Utf16LE && encoding != Encoding::Utf16BE) return text;
  std::string out;
  auto unit = [&](char16_t u) {
    const char lo = static_cast<char>(u & 0xFF), hi = static_cast<char>(u >> 8);
    out += encoding == Encoding::Utf16LE ? std::string{lo, hi} : std::string{hi, lo};
  };
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    const int len = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
    char32_t cp = len == 1 ? b : b & (0x7F >> len);
    for (int k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    i += static_cast<std::size_t>(len);
    if (cp >= 0x10000) {
      unit(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
      unit(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
    } else {
      unit(static_cast<char16_t>(cp));
    }
  }
  return out;
}

std::vector<std::string> handsOf(const std::string& path, const std::string& title) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  const std::string all = text.str();
  std::vector<std::string> hands;
  for (std::size_t at = all.find(title), next; at != std::string::npos; at = next) {
    next = all.find(title, at + 1);
    hands.push_back(all.substr(at, next == std::string::npos ? next : next - at));
  }
  return hands;
}

class LiveReadingTest : public ::testing::Test {
 protected:
  void SetUp() override { path_ = (dir_.path() / "table.txt").string(); }

  void writeBytes(const std::string& bytes, bool append = true) {
    std::ofstream out(path_, std::ios::binary | (append ? std::ios::app : std::ios::trunc));
    out << bytes;
  }

  // Reads the table once: true when it gave its session, which must then be
  // the one a whole parse of the file gives; the session is stored (its
  // hands given back, the table lets go of them).
  bool readAndCompare(LiveTables& tables, SessionFile& shown) {
    std::unique_ptr<LiveTable> t = tables.take(path_, 0);
    if (!LiveTables::read(*t, 10000)) {
      tables.put(std::move(t));
      return false;
    }
    const SessionFile given = t->result.session;
    std::optional<SessionFile> whole = given.notHeld.count ? given.madeWhole(shown) : given;
    EXPECT_TRUE(whole);
    if (!whole) return false;
    std::optional<std::vector<std::string>> lines = readHandHistoryLines(path_);
    EXPECT_TRUE(lines);
    ParsePokerStars parser;
    const ParseResult r = parser.parse({*lines, t->groupName, true});
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(*whole, r.session);
    SessionFile lent = std::move(t->result.session);
    t->result = ParseResult{};
    tables.put(std::move(t));
    tables.giveBack(path_, std::move(lent.hands));
    shown = *whole;
    return true;
  }

  Encoding encodingOfTable(LiveTables& tables) {
    std::unique_ptr<LiveTable> t = tables.take(path_, 0);
    const Encoding e = t->encoding;
    tables.put(std::move(t));
    return e;
  }

  testing::ScratchDir dir_;
  std::string path_;
};

// Each encoding a client writes is followed hand by hand and in pieces (a
// hand cut inside a character's bytes): every session is the whole parse's.
TEST_F(LiveReadingTest, EveryEncodingIsFollowedFromWhereItLeftOff) {
  const auto history =
      bench::generateHistory((dir_.path() / "gen").string(), bench::oneTableOptions(40));
  ASSERT_EQ(history.files.size(), 1u);
  // A name beyond the first plane and one of two-byte characters.
  std::vector<std::string> hands;
  for (std::string h : handsOf(history.files.front().path, "PokerStars Game #")) {
    for (std::size_t at; (at = h.find("Hero_Tarn")) != std::string::npos;)
      h.replace(at, 9, "H\xC3\xA9ro_\xF0\x9F\x82\xA1");
    hands.push_back(std::move(h));
  }
  ASSERT_GT(hands.size(), 30u);

  struct Case {
    const char* name;
    std::string mark;
    Encoding encoding;
  };
  const Case cases[] = {
      {"UTF-8", "", Encoding::Utf8},
      {"UTF-8 with its mark", "\xEF\xBB\xBF", Encoding::Utf8},
      {"UTF-8 with its mark twice", "\xEF\xBB\xBF\xEF\xBB\xBF", Encoding::Utf8},
      {"UTF-16LE", "\xFF\xFE", Encoding::Utf16LE},
      {"UTF-16BE", "\xFE\xFF", Encoding::Utf16BE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LiveTables tables;
    SessionFile shown;
    writeBytes(c.mark, false);
    std::size_t next = 0;
    while (next < 3) writeBytes(encoded(hands[next++], c.encoding));
    ASSERT_TRUE(readAndCompare(tables, shown));
    EXPECT_EQ(encodingOfTable(tables), c.encoding);
    for (const int step : {1, 2, 0, 5, 1, 3}) {
      for (int k = 0; k < step; ++k) writeBytes(encoded(hands[next++], c.encoding));
      SCOPED_TRACE(std::to_string(next) + " hands");
      ASSERT_TRUE(readAndCompare(tables, shown));
    }
    // The next hand in two pieces: cut inside a line, then inside the
    // bytes of a character of more than one.
    const std::string hand = encoded(hands[next++], c.encoding);
    const std::string name = encoded("\xF0\x9F\x82\xA1", c.encoding);
    const std::size_t cut = hand.find(name) + 1;
    writeBytes(hand.substr(0, cut));
    // A hand cut inside its seat lines may be left to the whole read, which
    // leaves its cut line out; what was kept goes on once it is written.
    readAndCompare(tables, shown);
    writeBytes(hand.substr(cut) + encoded(hands[next++], c.encoding));
    ASSERT_TRUE(readAndCompare(tables, shown));
  }
}

// A file changed at its start or where the kept hands end, cut, or given a
// byte that is not UTF-8 after the hands kept, is not followed: the import
// reads it whole.
TEST_F(LiveReadingTest, AFileChangedWhereItIsCheckedIsReadWhole) {
  const auto history =
      bench::generateHistory((dir_.path() / "gen").string(), bench::oneTableOptions(60));
  ASSERT_EQ(history.files.size(), 1u);
  const std::vector<std::string> hands = handsOf(history.files.front().path, "PokerStars Game #");
  ASSERT_GT(hands.size(), 50u);

  struct Case {
    const char* name;
    // Changes the file as written so far (`kept`: where the kept hands end).
    std::function<void(std::string& text, std::size_t kept)> change;
  };
  const Case cases[] = {
      {"a byte at its start", [](std::string& t, std::size_t) { t[20] = static_cast<char>(t[20] ^ 1); }},
      {"a byte before the kept hands end",
       [](std::string& t, std::size_t kept) { t[kept - 10] = static_cast<char>(t[kept - 10] ^ 1); }},
      {"cut before the kept hands end", [](std::string& t, std::size_t kept) { t.resize(kept - 1); }},
      {"8-bit text after the kept hands",
       [](std::string& t, std::size_t kept) { t.insert(kept + 30, "\xE9"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LiveTables tables;
    SessionFile shown;
    std::string text;
    std::size_t next = 0;
    // Past the bytes printed at the start, so that the two checks differ.
    while (text.size() < 12000) text += hands[next++];
    writeBytes(text, false);
    ASSERT_TRUE(readAndCompare(tables, shown));
    text += hands[next++];
    writeBytes(hands[next - 1]);
    ASSERT_TRUE(readAndCompare(tables, shown));
    // The kept hands end before the newest one.
    const std::size_t kept = text.size() - hands[next - 1].size();
    c.change(text, kept);
    text += hands[next++];
    // Written in place: the same file, not another one at the path.
    {
      std::fstream out(path_, std::ios::binary | std::ios::in | std::ios::out | std::ios::trunc);
      out << text;
    }
    SessionFile ignored;
    EXPECT_FALSE(readAndCompare(tables, ignored));
  }
}

// A tournament that moves to another table goes on in the same file: it is
// one session, followed across the move.
TEST_F(LiveReadingTest, ATournamentMovingTablesInItsFileIsFollowedAcrossTheMove) {
  const auto history =
      bench::generateHistory((dir_.path() / "gen").string(), bench::oneTableOptions(40, true));
  ASSERT_EQ(history.files.size(), 1u);
  std::vector<std::string> hands = handsOf(history.files.front().path, "PokerStars Game #");
  ASSERT_GT(hands.size(), 30u);
  // From the 12th hand on, the hands are played at the tournament's table 2.
  const std::size_t quote = hands[0].find("Table '");
  ASSERT_NE(quote, std::string::npos);
  const std::size_t end = hands[0].find('\'', quote + 7);
  const std::string table = hands[0].substr(quote, end - quote + 1);
  std::string moved = table;
  moved.insert(moved.size() - 1, "2");
  for (std::size_t i = 11; i < hands.size(); ++i) {
    const std::size_t at = hands[i].find(table);
    ASSERT_NE(at, std::string::npos);
    hands[i].replace(at, table.size(), moved);
  }
  LiveTables tables;
  SessionFile shown;
  std::size_t next = 0;
  while (next < 5) writeBytes(hands[next++]);
  ASSERT_TRUE(readAndCompare(tables, shown));
  while (next < 20) {
    writeBytes(hands[next++]);
    SCOPED_TRACE(std::to_string(next) + " hands");
    ASSERT_TRUE(readAndCompare(tables, shown));
  }
}

}  // namespace
}  // namespace tarnwick
