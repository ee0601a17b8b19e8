#pragma once

// Which parser reads a session: one table of the sites and games the import
// reads, each with the parser that reads it. A site or game with no row is
// refused with the error the import records for it.

#include <memory>

#include "parsers/HandParser.h"

namespace tarnwick {

class HandBuilder;

// The games a parser is chosen for.
enum class ParsedGame { Holdem, Omaha };

struct ParserChoice {
  std::unique_ptr<HandParser> parser;  // null when the session is refused
  ParseError refused = kParseOk;       // then why
};

// The parser of a session of `site` whose first hand title gave `gameType`
// (importGameType), building its hands with `hand`; or why there is none:
// kParseSite for a site without parsers, the game's own code for stud, razz
// and unknown games (negative game types), kParseNoParser for any other game.
ParserChoice chooseParser(int site, int gameType, HandBuilder& hand);

// Writes a parsed session's file where the import keeps it (the data folder,
// the year and month of the entry's "dt", the session id). The path, or ""
// with `error` set when the session's date or id names no file or the file
// could not be written. For tools, tests and benchmarks that parse without
// importing; the import stages its session files itself.
std::string writeParsedSession(const std::string& dataFolder, const std::string& sessionId,
                               const ParseResult& parsed, std::string* error = nullptr);

}  // namespace tarnwick
