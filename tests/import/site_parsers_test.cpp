// The import's choice of parser by site and game: each site and game the
// import reads gets its own parser (the Full Tilt one with the locale of
// its site), and every other session the error it is recorded with.

#include <gtest/gtest.h>

#include <typeinfo>

#include "import/SiteParsers.h"
#include "parsers/HandBuilder.h"
#include "parsers/ParseFullTilt.h"
#include "parsers/ParseOmaha.h"
#include "parsers/ParsePokerStars.h"
#include "parsers/ParseTheta.h"
#include "parsers/ParseUtils.h"

namespace tarnwick {
namespace {

TEST(SiteParsers, EachSiteAndGameGetsItsParserOrItsError) {
  struct Case {
    int site;
    int gameType;
    const std::type_info* parser;  // null: refused
    ParseError refused;
    const char* locale;  // Full Tilt parsers only
  } cases[] = {
      // Hold'em: limit, no-limit, pot-limit.
      {kSitePokerStars, 1, &typeid(ParsePokerStars), kParseOk, nullptr},
      {kSitePokerStars, 2, &typeid(ParsePokerStars), kParseOk, nullptr},
      {kSitePokerStars, 3, &typeid(ParsePokerStars), kParseOk, nullptr},
      {kSiteFullTilt, 2, &typeid(ParseFullTilt), kParseOk, "en_US"},
      {kSiteFullTiltFr, 1, &typeid(ParseFullTilt), kParseOk, "fr_FR"},
      // Omaha, of either site.
      {kSitePokerStars, 11, &typeid(ParsePSOmaha), kParseOk, nullptr},
      {kSitePokerStars, 14, &typeid(ParsePSOmaha), kParseOk, nullptr},
      {kSiteFullTilt, 12, &typeid(ParseFTOmaha), kParseOk, nullptr},
      {kSiteFullTiltFr, 11, &typeid(ParseFTOmaha), kParseOk, nullptr},
      // Games without a parser.
      {kSitePokerStars, -31, nullptr, kParseStud, nullptr},
      {kSiteFullTilt, -32, nullptr, kParseRazz, nullptr},
      {kSiteFullTiltFr, -30, nullptr, kParseGame, nullptr},
      {kSitePokerStars, 5, nullptr, kParseNoParser, nullptr},
      // THETA files are recognised, not read, whatever their game.
      {kSiteTheta, 2, nullptr, kParseSite, nullptr},
      {kSiteTheta, 11, nullptr, kParseSite, nullptr},
      {kSiteTheta, -31, nullptr, kParseSite, nullptr},
      {kSiteNone, 2, nullptr, kParseSite, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("site " + std::to_string(c.site) + " game " + std::to_string(c.gameType));
    HandBuilder hand;
    ParserChoice choice = chooseParser(c.site, c.gameType, hand);
    if (!c.parser) {
      EXPECT_EQ(choice.parser, nullptr);
      EXPECT_EQ(choice.refused, c.refused);
      continue;
    }
    ASSERT_NE(choice.parser, nullptr);
    const HandParser& made = *choice.parser;
    EXPECT_EQ(typeid(made), *c.parser);
    if (c.locale) {
      EXPECT_EQ(dynamic_cast<const ParseFullTilt&>(made).localeString(), c.locale);
    }
  }
}

}  // namespace
}  // namespace tarnwick
