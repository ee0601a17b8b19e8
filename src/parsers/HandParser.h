#pragma once

// The one shape of a site parser: the lines of one session in, a typed result
// out (the session, its SupportDict entry, the HUD table name, the error).
// A parser writes no file and touches no SupportDict: its caller (the import,
// a tool, a test) decides what to write and where.
//
//   HandBuilder hand;
//   ParseFullTilt parser(hand);
//   ParseResult r = parser.parse({lines, sessionId});
//   if (r.ok()) ... r.session, r.entry, r.hudTable ...

#include <map>
#include <span>
#include <string>

#include "model/SessionEntry.h"
#include "model/SessionFile.h"
#include "parsers/ParserErrors.h"

namespace tarnwick {

struct ParseInput {
  std::span<const std::string> lines;  // the session's lines in hand order
  std::string sessionName;             // the session id
  // The session's newest file may still be growing: when the lines end
  // inside the last hand, that hand is left for a later import and the
  // complete hands before it are the session.
  bool liveFile = false;
};

struct ParseResult {
  // kParseOk, or why the session could not be read (the codes of
  // ParserErrors.h; the import turns them into the entry's error word).
  ParseError error = kParseOk;
  // A failure: the title line of the hand it happened in, "" when the
  // session as a whole could not be read. Without that hand the rest may
  // parse.
  std::string failedTitle;
  SessionFile session;   // the parsed session (on success)
  SessionEntry entry;    // the session's SupportDict entry (on success)
  std::string hudTable;  // the table of the last hand (the HUD's table name)
  bool lastHandCutOff = false;  // live file: the unfinished last hand was left out
  // A failure at the end of a live file inside its last hand, which is
  // still being written: nothing is damaged, the hand is read once written.
  bool cutOff = false;
  // Damaged hands the parser stepped over on its own (the session is stored
  // without them); the caller tells them with the hands it left out.
  int handsLeftOut = 0;
  // Hands of another game in the session's lines, passed over (the session
  // is stored without them), by their game's code (kParseGame, kParseStud,
  // kParseRazz, kParseOmaha): the caller tells them as what they are.
  std::map<ParseError, int> otherGameHands;

  bool ok() const { return error == kParseOk; }
};

class HandParser {
 public:
  virtual ~HandParser() = default;
  // Parses one session. The hand builder the parser was made with keeps the
  // session's type, real-money flag and game type afterwards.
  virtual ParseResult parse(const ParseInput& input) = 0;
};

}  // namespace tarnwick
