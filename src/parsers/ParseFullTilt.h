#pragma once

// The Full Tilt Poker and Full Tilt Poker .fr hold'em parser: turns the lines
// of one session (a cash table sitting or one tournament) into a session file
// and the session's entry for SupportDict.
//
//   HandBuilder hand;
//   ParseFullTilt parser(hand);
//   parser.setLocaleFromSite(site);                 // 1 Full Tilt, 3 .fr
//   FullTiltParseResult r = parser.parse(lines, sessionId, dataFolder);
//   if (r.errorCode == 0) supportDict.set(sessionId, r.entry);
//
// Error codes: 0 success; -1 truncated (no hero, no title, the lines end
// inside a hand); -2 corrupted (unreadable blinds, a hand with fewer than two
// players); -30..-33 not hold'em; -34 a euro tournament whose buy-in cannot be
// read; kFullTiltWriteFailed when the session file could not be written.

#include <string>
#include <string_view>
#include <vector>

#include "model/SessionFile.h"
#include "parsers/HandBuilder.h"
#include "parsers/ParserErrors.h"
#include "platform/plist/PlistValue.h"

namespace tarnwick {

// The session file could not be serialised or written.
inline constexpr int kFullTiltWriteFailed = kParseSession;

struct FullTiltParseOptions {
  // The session's newest file may still be growing: when the lines end inside
  // the last hand, that hand is left for a later import and the hands before
  // it are stored (with no complete hand the session still fails with -1).
  bool liveFile = false;
  // Write the session file (off: parse only, for tests and benchmarks).
  bool writeFile = true;
};

struct FullTiltParseResult {
  int errorCode = 0;
  SessionFile session;          // the parsed session (code 0)
  PlistValue entry;             // the session's SupportDict entry (code 0)
  std::string sessionFilePath;  // where the session file was written
  std::string tableName;        // the table of the last hand (HUD table name)
  bool lastHandCutOff = false;  // live file: the unfinished last hand was left out
  // A failure: the title of the hand it happened in, "" when the session as
  // a whole could not be read. Without that hand the rest may parse.
  std::string failedTitle;
};

class ParseFullTilt {
 public:
  explicit ParseFullTilt(HandBuilder& hand) : hand_(hand) {}

  // "fr_FR" for site 3, "it_IT" for 4, "en_US" for every other code. The
  // locale decides the decimal separator of the buy-in and the display title.
  void setLocaleFromSite(int site);
  // Off: parseFullTilt writes no session file and leaves the writing to its
  // caller (the import), taking the session from `session`.
  void setWriteFile(bool write) { writeFile_ = write; }
  const std::string& localeString() const { return parser_locale_string_; }

  // Parses `lines` (the session's lines in hand order) as the session
  // `sessionId`; writes the session file under `dataFolder` when
  // options.writeFile is set.
  FullTiltParseResult parse(std::vector<std::string> lines, std::string_view sessionId,
                            const std::string& dataFolder,
                            const FullTiltParseOptions& options = {});

  // The import driver's call, shaped like the other site parsers': on success
  // (errCode 0) the session file is written under dataFolder, the session
  // entry stored under sessionName in sessionsDict (replacing an older one)
  // and the table name appended to hudTableName; on failure errCode is
  // negative and nothing is written or stored. The hand under construction
  // keeps the session's type, real-money flag and game type for the driver.
  // With `session`, a success leaves there the session written.
  void parseFullTilt(std::vector<std::string> lines, const std::string& sessionName,
                     const std::string& dataFolder, PlistValue& sessionsDict,
                     std::string& hudTableName, int& errCode, bool liveFile = false,
                     SessionFile* session = nullptr);

  // The failed hand's title of the last parseFullTilt (see
  // FullTiltParseResult::failedTitle).
  const std::string& failedHandTitle() const { return failedTitle_; }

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
  std::string failedTitle_;
  bool writeFile_ = true;
};

// Reads a whole hand-history file and parses it as one session: the site
// (Full Tilt or .fr) is taken from its titles. For tests, tools and the
// benchmark; the import driver calls ParseFullTilt::parse with its table
// groups.
FullTiltParseResult parseFullTiltFile(const std::string& path, std::string_view sessionId,
                                      const std::string& dataFolder,
                                      const FullTiltParseOptions& options = {});

}  // namespace tarnwick
