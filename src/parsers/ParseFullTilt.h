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
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/SessionFile.h"
#include "parsers/HandBuilder.h"
#include "parsers/HandParser.h"
#include "parsers/LiveParser.h"
#include "parsers/ParserErrors.h"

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

class FullTiltSession;

// A Full Tilt table followed as its file grows (see LiveParser): the parse's
// state after the complete hands is kept from one call to the next, and each
// call reads only the lines added. Its result is what
// ParseFullTilt::parse(lines so far, {liveFile = true}) gives, but for the
// hands let go of. Where that cannot be had from the kept state (a line that
// changes what was read before it, such as a larger table), it says so
// (liveBroken) and the file is to be read whole.
//
// What the first hands decide waits for them: until the lines hold the
// hero's first "Dealt to " line and settle the currency sign (one is written
// in the first 100 lines, or 100 lines came), every call parses the lines so
// far whole. A partial hand at the end of the complete ones is rebuilt from
// the hand after it, so it is read with that hand.
class FullTiltLive : public LiveParser {
 public:
  // `site`: kSiteFullTilt or kSiteFullTiltFr.
  explicit FullTiltLive(int site);
  ~FullTiltLive() override;
  FullTiltLive(const FullTiltLive&) = delete;
  FullTiltLive& operator=(const FullTiltLive&) = delete;

  ParseResult parseLive(std::span<const std::string> sealed, std::span<const std::string> open,
                        const std::string& sessionName, bool lend = false) override;
  bool liveGiveBack(std::vector<SessionHand>&& hands) override;
  bool liveLent() const override { return lent_ >= 0; }
  bool liveBroken() const override { return broken_; }
  std::size_t liveHands() const override { return kept_.session.handCount(); }
  const SessionFile& liveSession() const override { return kept_.session; }
  bool liveLetGo(HandsNotHeld notHeld) override;
  std::size_t liveUnchangedHands() const override { return unchanged_; }
  HandBuilder& liveHandBuilder() override { return hand_; }

 private:
  struct Attempt;
  // Reads complete lines on top of the kept state: 0, or the error that
  // leaves the kept state unable to go on (broken_ is then set).
  int readSealed(std::vector<std::string> raw, const std::string& sessionName,
                 std::string& failedTitle);
  // The result for the kept hands and `raw` (the held-back lines and the
  // newest hand's), parsed on a copy of the state.
  ParseResult withNewest(std::vector<std::string> raw, const std::string& sessionName,
                         bool lend);
  // One parse of `raw` on a copy of the kept state.
  void attempt(const std::vector<std::string>& raw, Attempt& a, bool lend);
  // What the rebuilt lines add to the table's seat count; false when the
  // table size they give is not the one read with.
  bool countSeats(const std::vector<std::string>& lines, bool first, int& highest,
                  std::size_t& seatLines) const;

  HandBuilder hand_;
  std::string locale_;
  // The state after the kept hands, null until the first hands are read.
  std::unique_ptr<FullTiltSession> session_;
  ParseResult kept_;
  // Complete lines not read yet: before the first hands, all of them; after,
  // a partial hand waiting for the hand after it.
  std::vector<std::string> pending_;
  // The table size read with, and what gives it: the highest seat number
  // and the number of seat lines so far.
  int tableSeats_ = 0;
  int highestSeat_ = 0;
  std::size_t seatLines_ = 0;
  bool broken_ = false;
  long lent_ = -1;
  std::size_t unchanged_ = 0;
  // Fix-ups the newest hand made to kept hands, in a result lent (they are
  // in the kept hands once given back) or in the last result (the first
  // hand they changed), until the hand that made them is read as complete.
  struct OpenFixUp {
    int hand = 0;
    std::string name;
    int seat = -1;
    int by = 0;  // the hand whose seat line made it
  };
  std::vector<OpenFixUp> keptFixUps_;
  std::vector<OpenFixUp> lentFixUps_;
  int lastResultChanged_ = 0;
};

// Reads a whole hand-history file and parses it as one session: the site
// (Full Tilt or .fr) is taken from its titles. For tests, tools and the
// benchmark; the import parses its table groups through the interface.
FullTiltParseResult parseFullTiltFile(const std::string& path, std::string_view sessionId,
                                      const FullTiltParseOptions& options = {});

}  // namespace tarnwick
