#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/TestSupport.h"
#include "platform/fs/AtomicFile.h"
#include "platform/text/Decode.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;

// One short hand as the client writes it, in UTF-8, lines without endings.
const std::vector<std::string> kLines = {
    "PokerStars Game #27853167512:  Hold'em No Limit (\xE2\x82\xAC" "0.01/\xE2\x82\xAC" "0.02) - "
    "2009/05/12 14:30:00 ET",
    "Table 'Aludra IV' 9-max Seat #3 is the button",
    "Seat 1: Jos\xC3\xA9 (\xE2\x82\xAC" "2 in chips)",
    "Jos\xC3\xA9: posts small blind \xE2\x82\xAC" "0.01",
    "",
    "*** SUMMARY ***",
};

std::string joined(const std::string& eol) {
  std::string s;
  for (const auto& l : kLines) s += l + eol;
  return s;
}

// UTF-8 to UTF-16 (the test text is in the basic plane).
std::string utf16(const std::string& utf8, bool littleEndian) {
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    auto b = static_cast<unsigned char>(utf8[i]);
    char32_t cp;
    if (b < 0x80) {
      cp = b;
      i += 1;
    } else if (b < 0xE0) {
      cp = ((b & 0x1F) << 6) | (utf8[i + 1] & 0x3F);
      i += 2;
    } else {
      cp = ((b & 0x0F) << 12) | ((utf8[i + 1] & 0x3F) << 6) | (utf8[i + 2] & 0x3F);
      i += 3;
    }
    char lo = static_cast<char>(cp & 0xFF), hi = static_cast<char>(cp >> 8);
    out += littleEndian ? std::string{lo, hi} : std::string{hi, lo};
  }
  return out;
}

// Windows-1252: "€" is 0x80, "é" 0xE9.
std::string cp1252(const std::string& utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size(); ++i) {
    if (utf8.compare(i, 3, "\xE2\x82\xAC") == 0) {
      out += '\x80';
      i += 2;
    } else if (utf8.compare(i, 2, "\xC3\xA9") == 0) {
      out += '\xE9';
      i += 1;
    } else {
      out += utf8[i];
    }
  }
  return out;
}

TEST(Decode, EveryEncodingGivesTheSameLines) {
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"UTF-8, LF", joined("\n")},
      {"UTF-8 with BOM, CRLF", "\xEF\xBB\xBF" + joined("\r\n")},
      // A mark written twice must not hide the first line's start.
      {"UTF-8 with two BOMs", "\xEF\xBB\xBF\xEF\xBB\xBF" + joined("\n")},
      {"UTF-16LE with two BOMs", "\xFF\xFE" + utf16("\xEF\xBB\xBF" + joined("\n"), true)},
      {"UTF-16LE with BOM, CRLF", "\xFF\xFE" + utf16(joined("\r\n"), true)},
      {"UTF-16LE with BOM, odd last byte", "\xFF\xFE" + utf16(joined("\n"), true) + "\n"},
      {"UTF-16BE with BOM, LF", std::string("\xFE\xFF") + utf16(joined("\n"), false)},
      {"Windows-1252, CRLF", cp1252(joined("\r\n"))},
      {"UTF-8, CR only", joined("\r")},
      {"UTF-8, no final newline", joined("\n").substr(0, joined("\n").size() - 1)},
  };
  for (const auto& c : cases) {
    std::string text = decodeHandHistoryText(c.bytes);
    EXPECT_TRUE(isValidUtf8(text)) << c.name;
    EXPECT_EQ(splitLines(text), kLines) << c.name;
  }
}

TEST(Decode, FileCutInsideACharacterStaysUtf8) {
  // A live file read while the client writes "José": the complete lines keep
  // their UTF-8 and only the cut character goes.
  std::string whole = joined("\n") + "Jos\xC3\xA9: folds\n";
  size_t cut = whole.rfind("\xC3\xA9") + 1;
  std::vector<std::string> expected = kLines;
  expected.push_back("Jos");
  EXPECT_EQ(splitLines(decodeHandHistoryText(whole.substr(0, cut))), expected);

  // Cut inside the three bytes of "€", and inside a UTF-16 surrogate pair.
  std::string euro = "a\n\xE2\x82\xAC";
  EXPECT_EQ(decodeHandHistoryText(euro.substr(0, 4)), "a\n");
  EXPECT_EQ(decodeHandHistoryText(euro.substr(0, 3)), "a\n");
  EXPECT_EQ(decodeHandHistoryText(std::string("\xFF\xFE" "a\0\x3D\xD8", 6)), "a");
  // A byte that is no UTF-8 anywhere else makes the file Windows-1252.
  EXPECT_EQ(decodeHandHistoryText("Jos\xE9\n\xC3"), "Jos\xC3\xA9\n\xC3\x83");
}

TEST(Decode, ReadsAFileFromDisk) {
  testing::ScratchDir dir;
  std::string path = (dir / "HH.txt").string();
  ASSERT_TRUE(writeFileAtomically(path, "\xFF\xFE" + utf16(joined("\r\n"), true)));
  auto lines = readHandHistoryLines(path);
  ASSERT_TRUE(lines);
  EXPECT_EQ(*lines, kLines);
  EXPECT_FALSE(readHandHistoryLines((dir / "missing.txt").string()).has_value());
}

// Read with a limit of titles, a file gives its lines up to the title past
// the limit, in every encoding; a big 8-bit file is read no further.
TEST(Decode, LimitedReadStopsAtTheTitlePastTheLimit) {
  testing::ScratchDir dir;
  std::string hands;
  for (int n = 1; n <= 5; ++n)
    hands += "PokerStars Game #" + std::to_string(n) + ": Hold'em\nSeat 1: A\n\n";
  const std::vector<std::string> firstTwo = {"PokerStars Game #1: Hold'em", "Seat 1: A", "",
                                             "PokerStars Game #2: Hold'em", "Seat 1: A", ""};
  const TitleLimit limit{{"Full Tilt Poker Game #", "PokerStars Game #"}, 2};
  // A title split over two reads of the file is still seen: a long first
  // line puts the third title's start across the read size.
  const std::string pad(65536 - 30, 'x');
  const struct {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"UTF-8", hands, firstTwo},
      {"UTF-8 with BOM, CRLF", "\xEF\xBB\xBF" + hands, firstTwo},
      {"UTF-8 with two BOMs", "\xEF\xBB\xBF\xEF\xBB\xBF" + hands, firstTwo},
      {"UTF-16LE", "\xFF\xFE" + utf16(hands, true), firstTwo},
      {"no title past the limit", hands.substr(0, hands.find("PokerStars Game #3")), firstTwo},
  };
  for (const auto& c : cases) {
    const std::string path = (dir / "f.txt").string();
    ASSERT_TRUE(writeFileAtomically(path, c.bytes));
    EXPECT_EQ(readHandHistoryLines(path, limit), c.lines) << c.name;
  }
  std::string padded = pad + "\n" + hands;
  ASSERT_TRUE(writeFileAtomically((dir / "p.txt").string(), padded));
  std::vector<std::string> withPad = {pad};
  withPad.insert(withPad.end(), firstTwo.begin(), firstTwo.end());
  EXPECT_EQ(readHandHistoryLines((dir / "p.txt").string(), limit), withPad);
}

// The real files: UTF-16LE with BOM, UTF-8 with and without BOM,
// Windows-1252, CRLF. Every one decodes to UTF-8 lines without "\r" or a
// byte-order mark, and the UTF-16 files start with their hand title.
TEST(Decode, CorpusFiles) {
  TARNWICK_REQUIRE_CORPUS(corpus);
  int files = 0, utf16Files = 0, euroFiles = 0;
  for (const auto& e : fs::recursive_directory_iterator(corpus)) {
    if (!e.is_regular_file() || e.path().extension() != ".txt") continue;
    auto bytes = readWholeFile(e.path().string());
    ASSERT_TRUE(bytes) << e.path();
    ++files;
    std::string text = decodeHandHistoryText(*bytes);
    ASSERT_TRUE(isValidUtf8(text)) << e.path();
    auto lines = splitLines(text);
    ASSERT_FALSE(lines.empty()) << e.path();
    for (const auto& line : lines) {
      ASSERT_EQ(line.find('\r'), std::string::npos) << e.path();
      ASSERT_NE(line.rfind("\xEF\xBB\xBF", 0), 0u) << e.path();
    }
    if (bytes->rfind("\xFF\xFE", 0) == 0) {
      ++utf16Files;
      EXPECT_EQ(lines[0].rfind("Full Tilt Poker ", 0), 0u) << e.path() << ": " << lines[0];
    }
    if (!isValidUtf8(*bytes) && bytes->find('\x80') != std::string::npos) {
      ++euroFiles;
      EXPECT_NE(text.find("\xE2\x82\xAC"), std::string::npos) << e.path();
    }
  }
  EXPECT_GT(files, 200);
  EXPECT_GT(utf16Files, 30);
  EXPECT_GT(euroFiles, 0);

  // One UTF-16LE file in detail.
  auto lines = readHandHistoryLines(
      (corpus / "cash/FTP/Flop/LHE-9max-USD-1-2.201012.Button.Player4.Sitting.out.txt").string());
  ASSERT_TRUE(lines);
  EXPECT_EQ(lines->at(0),
            "Full Tilt Poker Game #26321049583: Table Slaw - $1/$2 - Limit Hold'em - 20:26:12 ET "
            "- 2010/12/11");
  EXPECT_EQ(lines->at(1), "");  // these files hold a blank line after every line
  EXPECT_EQ(lines->at(2), "Seat 1: Player1 ($21)");
}

}  // namespace
}  // namespace tarnwick
