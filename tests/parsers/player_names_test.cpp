// Player names hold whatever characters a poker client allows: parentheses,
// brackets, colons, commas, digits after a blank. A file in which one
// player (the hero or another) is renamed so must parse exactly as the
// original does, every hand kept and only the name changed, in both the
// Full Tilt and the PokerStars parser.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/TestSupport.h"
#include "parsers/ParseFullTilt.h"
#include "parsers/ParsePokerStars.h"
#include "platform/text/Decode.h"

namespace tarnwick {
namespace {

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

std::vector<std::string> renamed(std::vector<std::string> lines, const std::string& from,
                                 const std::string& to) {
  for (std::string& l : lines) replaceAll(l, from, to);
  return lines;
}

ParseResult parseLines(bool fullTilt, const std::vector<std::string>& lines) {
  HandBuilder hand;
  if (fullTilt) {
    ParseFullTilt parser(hand);
    parser.setLocaleFromSite(ParseUtils::getSite(lines));
    return parser.parse({lines, "session"});
  }
  ParsePokerStars parser;
  return parser.parse({lines, "session"});
}

TEST(PlayerNames, AnyNameParsesAsTheOriginalDoes) {
  TARNWICK_REQUIRE_CORPUS(corpus);
  const struct {
    const char* file;
    bool fullTilt;
    const char* player;  // a player of every hand or many
  } files[] = {
      {"tour/FTP/Flop/NLHE-6max-Matrix-USD-26-201211.match2.txt", true, "Player4"},
      {"tour/FTP/Flop/NLHE-6max-Matrix-USD-26-201211.match2.txt", true, "Hero"},
      {"cash/Stars/Flop/NLHE-6max-USD-0.05-0.10-200911.txt", false, "Gles65"},
      {"cash/Stars/Flop/NLHE-6max-USD-0.05-0.10-200911.txt", false, "Hero"},
  };
  // XML-safe names, so that the session files compare as text.
  const char* const names[] = {"paren (x)", "x (1,500)", "q (3) (4)", "a [b]",
                               "c [d] [e]", "c: d",      "Jos\xC3\xA9"};
  for (const auto& f : files) {
    auto lines = readHandHistoryLines((corpus / f.file).string());
    ASSERT_TRUE(lines) << f.file;
    const ParseResult original = parseLines(f.fullTilt, *lines);
    ASSERT_TRUE(original.ok()) << f.file;
    for (const char* name : names) {
      SCOPED_TRACE(std::string(f.file) + ": " + f.player + " as \"" + name + "\"");
      const ParseResult r = parseLines(f.fullTilt, renamed(*lines, f.player, name));
      ASSERT_TRUE(r.ok());
      EXPECT_EQ(r.session.hands.size(), original.session.hands.size());
      EXPECT_EQ(r.handsLeftOut, 0);
      std::string expected = original.session.toPlist().toXml();
      replaceAll(expected, f.player, name);
      EXPECT_EQ(r.session.toPlist().toXml(), expected);
    }
  }
}

}  // namespace
}  // namespace tarnwick
