#pragma once

// The Full Tilt parser following a table's file as it grows: each read parses
// only the lines added on top of the state the earlier reads left.

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "parsers/HandBuilder.h"
#include "parsers/HandParser.h"
#include "parsers/LiveParser.h"

namespace tarnwick {

class FullTiltOpenSession;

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
  std::unique_ptr<FullTiltOpenSession> session_;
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

}  // namespace tarnwick
