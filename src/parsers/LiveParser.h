#pragma once

// What a site parser offers for a table still being played: the hands of a
// growing file parsed as they come, without the earlier ones being parsed
// again. The import's live following (import/LiveTables) meets every site
// through this one shape; a parser that cannot go on from where it left off
// says so (liveBroken), and its file is then read whole, as a fresh import
// reads it.
//
//   std::unique_ptr<LiveParser> p = ...;         // one per followed table
//   ParseResult r = p->parseLive(sealed, open, id, true);
//   ... store r.session ...
//   p->liveGiveBack(std::move(r.session.hands)); // then, once stored,
//   p->liveLetGo(notHeld);                       // keep only what is needed

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "model/SessionFile.h"
#include "parsers/HandParser.h"

namespace tarnwick {

class HandBuilder;

class LiveParser {
 public:
  virtual ~LiveParser() = default;

  // Parses what the file gained. `sealed`: the lines of hands that are
  // complete and will not change (the first call: from the session's first
  // title; each later call: from the title after the hands given before; may
  // be empty). `open`: the lines of the newest hand, which the client may
  // still be writing (may be empty); it is parsed on top of the kept hands
  // for this result only. The result is what a whole parse of all the lines
  // so far gives for a live file, but for the hands let go of (liveLetGo).
  // A failure in the sealed lines leaves nothing to go on (liveBroken()); a
  // failure in the open hand leaves the kept hands as they were.
  // With `lend`, the result's session takes the kept hands rather than a
  // copy of them: they must be given back with liveGiveBack() before the
  // next call.
  virtual ParseResult parseLive(std::span<const std::string> sealed,
                                std::span<const std::string> open,
                                const std::string& sessionName, bool lend = false) = 0;
  // The hands of a session that parseLive lent, back (the newest hand's is
  // dropped); false when none were lent or these are not all of them.
  virtual bool liveGiveBack(std::vector<SessionHand>&& hands) = 0;
  // Hands were lent and not given back: the kept state is incomplete.
  virtual bool liveLent() const = 0;
  // The parser cannot go on from what it kept: the file is to be read whole.
  virtual bool liveBroken() const = 0;
  // Hands kept from the sealed lines so far, held or let go.
  virtual std::size_t liveHands() const = 0;
  // The session kept from the sealed lines (between parseLive calls).
  virtual const SessionFile& liveSession() const = 0;
  // Lets go of the hands kept, keeping `notHeld` (what the readers read of
  // every hand up to the last kept one) instead: the next results hold only
  // the hands parsed after. False while hands are lent.
  virtual bool liveLetGo(HandsNotHeld notHeld) = 0;
  // The number of first kept hands the last parseLive() left as they were
  // (a later line that changes a kept hand lowers it).
  virtual std::size_t liveUnchangedHands() const = 0;
  // The hand builder of the parse: the session's game type, type and
  // real-money flag once a session was given.
  virtual HandBuilder& liveHandBuilder() = 0;
};

}  // namespace tarnwick
