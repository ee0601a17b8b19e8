#pragma once

// The Full Tilt Poker and Full Tilt Poker .fr hold'em parser: turns the lines
// of one session (a cash table sitting or one tournament) into a session and
// the session's entry for SupportDict.
//
//   HandBuilder hand;
//   ParseFullTilt parser(hand);
//   parser.setLocaleFromSite(site);                 // 1 Full Tilt, 3 .fr
//   ParseResult r = parser.parse({lines, sessionId});
//   if (r.ok()) ... r.session, r.entry ...
//
// Errors: kParseTruncated (no hero, no title, the lines end inside a hand);
// kParseCorrupted (unreadable blinds, a hand with fewer than two players);
// kParseGame..kParseOmaha not hold'em; kParseEuroBuyin a euro tournament
// whose buy-in cannot be read.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/SessionFile.h"
#include "parsers/HandBuilder.h"
#include "parsers/HandParser.h"
#include "parsers/ParserErrors.h"
// The live following of a growing file, for the callers of the parser.
#include "parsers/FullTiltLive.h"

namespace tarnwick {

struct FullTiltParseOptions {
  // The session's newest file may still be growing: when the lines end inside
  // the last hand, that hand is left for a later import and the hands before
  // it are the session (with no complete hand the session still fails with
  // kParseTruncated).
  bool liveFile = false;
};

// The Full Tilt parser's result is the common one.
using FullTiltParseResult = ParseResult;

class ParseFullTilt : public HandParser {
 public:
  explicit ParseFullTilt(HandBuilder& hand) : hand_(hand) {}

  // "fr_FR" for site 3, "it_IT" for 4, "en_US" for every other code. The
  // locale decides the decimal separator of the buy-in and the display title.
  void setLocaleFromSite(int site);
  const std::string& localeString() const { return parser_locale_string_; }

  // Parses `lines` (the session's lines in hand order) as the session
  // `sessionId`. The hand under construction keeps the session's type,
  // real-money flag and game type for the caller.
  FullTiltParseResult parse(std::vector<std::string> lines, std::string_view sessionId,
                            const FullTiltParseOptions& options = {});
  // The same through the parser interface (the lines are copied).
  ParseResult parse(const ParseInput& input) override;

  // Empty lines become "\n"; a first character of U+FDE9 or above (a
  // byte-order mark or another mark) is dropped from each line.
  static void removeBOMcharacters(std::vector<std::string>& lines);
  // 1 when the first of the first 100 lines holding "$" or "€" after its
  // first character holds "$", 2 when it holds only "€", 0 when none does.
  static int getCurrencySymbolInFileLines(const std::vector<std::string>& lines);
  // In the stored hand `handId`, every record with code 89 or 91 whose chat
  // holds `name` gets the seat. True when one was changed.
  static bool updateSeat(int seat, std::string_view name, SessionFile& session, int handId);

 private:
  int parseOnce(std::vector<std::string>& lines, std::string_view sessionId,
                FullTiltParseResult& result, bool& ranOut);

  HandBuilder& hand_;
  std::string parser_locale_string_ = "en_US";
};

// Reads a whole hand-history file and parses it as one session: the site
// (Full Tilt or .fr) is taken from its titles. For tests, tools and the
// benchmark; the import parses its table groups through the interface.
FullTiltParseResult parseFullTiltFile(const std::string& path, std::string_view sessionId,
                                      const FullTiltParseOptions& options = {});

}  // namespace tarnwick
