/*
 * Maps a site code and game type to a newly built hand parser through a constant table whose rows
 * carry a factory function. chooseParser checks that the site has a row, turns the game type into
 * a ParsedGame, then looks up the exact pair and calls its factory, so an unknown site is reported
 * before anything about the game. writeParsedSession stands apart from the table: it writes an
 * already parsed result to the path derived from its date and session id.
 */
#include "import/SiteParsers.h"

#include <optional>

#include "parsers/ParseFullTilt.h"
#include "parsers/ParseOmaha.h"
#include "parsers/ParsePokerStars.h"
#include "parsers/ParseUtils.h"

namespace tarnwick {

namespace {

std::unique_ptr<HandParser> makePokerStars(HandBuilder& hand, int) {
  auto p = std::make_unique<ParsePokerStars>();
  p->setHandBuilder(&hand);
  return p;
}

std::unique_ptr<HandParser> makeFullTilt(HandBuilder& hand, int site) {
  auto p = std::make_unique<ParseFullTilt>(hand);
  // Both Full Tilt sites share this factory, so the site code has to be passed on for the parser
  // to tell them apart.
  p->setLocaleFromSite(site);
  return p;
}

// The arguments go unused; they are there so that the signature fits the table's function pointer.
std::unique_ptr<HandParser> makePSOmaha(HandBuilder&, int) {
  return std::make_unique<ParsePSOmaha>();
}

std::unique_ptr<HandParser> makeFTOmaha(HandBuilder&, int) {
  return std::make_unique<ParseFTOmaha>();
}

struct SiteParser {
  int site;
  ParsedGame game;
  std::unique_ptr<HandParser> (*make)(HandBuilder& hand, int site);
};

// THETA files are recognised but not read: the site has no row.
constexpr SiteParser kSiteParsers[] = {
    {kSitePokerStars, ParsedGame::Holdem, makePokerStars},
    {kSiteFullTilt, ParsedGame::Holdem, makeFullTilt},
    {kSiteFullTiltFr, ParsedGame::Holdem, makeFullTilt},
    {kSitePokerStars, ParsedGame::Omaha, makePSOmaha},
    {kSiteFullTilt, ParsedGame::Omaha, makeFTOmaha},
    {kSiteFullTiltFr, ParsedGame::Omaha, makeFTOmaha},
};

// With no game given, the first row of the site matches, which is how chooseParser asks whether a
// site is known at all.
const SiteParser* findRow(int site, std::optional<ParsedGame> game) {
  for (const SiteParser& row : kSiteParsers)
    if (row.site == site && (!game || row.game == *game)) return &row;
  return nullptr;
}

}  // namespace

ParserChoice chooseParser(int site, int gameType, HandBuilder& hand) {
  ParserChoice choice;
  if (!findRow(site, std::nullopt)) {
    choice.refused = kParseSite;
    return choice;
  }
  ParsedGame game;
  if (gameType >= 11 && gameType <= 14) {
    game = ParsedGame::Omaha;
  } else if (gameType < 0 || gameType > 3) {
    // A negative type already is an error code and passes through unchanged; a gap such as 7
    // becomes kParseNoParser.
    choice.refused = gameType < 0 ? static_cast<ParseError>(gameType) : kParseNoParser;
    return choice;
  } else {
    game = ParsedGame::Holdem;
  }
  const SiteParser* row = findRow(site, game);
  // Reached only when a site has a row for one game but not the other.
  if (!row) {
    choice.refused = kParseNoParser;
    return choice;
  }
  choice.parser = row->make(hand, site);
  return choice;
}

std::string writeParsedSession(const std::string& dataFolder, const std::string& sessionId,
                               const ParseResult& parsed, std::string* error) {
  const std::string path = sessionFilePath(dataFolder, parsed.entry.date(), sessionId);
  if (path.empty()) {
    if (error) *error = "no session file path for " + sessionId;
    return {};
  }
  if (!parsed.session.write(path, error)) return {};
  return path;
}

}  // namespace tarnwick
