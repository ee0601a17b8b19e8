// The live following of a Full Tilt table file (FullTiltLive): the complete
// hands are read once into a held-open parse, and each call reads the lines
// added since, with the newest hand parsed on a copy of that state.

#include "parsers/FullTiltLive.h"

#include <algorithm>
#include <iterator>

#include "parsers/FullTiltOpenSession.h"
#include "parsers/FullTiltPartialHands.h"
#include "parsers/FullTiltText.h"
#include "parsers/ParseFullTilt.h"
#include "parsers/ParseUtils.h"

namespace tarnwick {

using namespace fttext;

namespace {

constexpr std::string_view kTitlePrefix = "Full Tilt Poker";
constexpr int kSeats = kMaxSeats;

// The lines as the parse reads them (marks and blank lines removed), with
// the index in `raw` of each when `from` is given.
std::vector<std::string> cleanedLines(std::span<const std::string> raw,
                                      std::vector<size_t>* from) {
  std::vector<std::string> out;
  out.reserve(raw.size());
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i].empty()) continue;
    std::string l = raw[i];
    removeLeadingMark(l);
    if (isBlankLine(l)) continue;
    out.push_back(std::move(l));
    if (from) from->push_back(i);
  }
  return out;
}

// Where the partial hand starts that the rebuilding pass would pair with a
// hand after the last of `lines` (it is rebuilt once that hand is there);
// lines.size() when there is none.
size_t heldBackFrom(const std::vector<std::string>& lines) {
  const size_t n = lines.size();
  auto blockEnd = [&](size_t from) {
    size_t j = from + 1;
    while (j < n && !startsWith(lines[j], kTitlePrefix)) ++j;
    return j;
  };
  size_t i = 0;
  while (i < n && !startsWith(lines[i], kTitlePrefix)) ++i;
  while (i < n) {
    const size_t j = blockEnd(i);
    const HandBlock block(lines.begin() + std::ptrdiff_t(i), lines.begin() + std::ptrdiff_t(j));
    int err = 0;
    const bool complete = handStartsWithStackInfo(block, err);
    if (err != 0) return n;  // the pass fails there, as the whole one does
    if (complete) {
      i = j;
      continue;
    }
    if (j >= n) return i;
    i = blockEnd(j);
  }
  return n;
}

}  // namespace

struct FullTiltLive::Attempt {
  ParseResult result;
  HandBuilder hand;
  std::unique_ptr<FullTiltOpenSession> session;
  int err = 0;
  bool ranOut = false;
  bool sizeChanged = false;
  bool lent = false;
  std::size_t kept = 0;
  // Kept hands a waiting player's fix-up may change, as they were.
  std::vector<std::pair<int, SessionHand>> saved;
};

FullTiltLive::FullTiltLive(int site) {
  ParseFullTilt parser(hand_);
  parser.setLocaleFromSite(site);
  locale_ = parser.localeString();
}

FullTiltLive::~FullTiltLive() = default;

bool FullTiltLive::countSeats(const std::vector<std::string>& lines, bool first, int& highest,
                              std::size_t& seatLines) const {
  // As the set-up counts them: from the first title's seat line to the end,
  // and the first hand's seats once more.
  HandBuilder scratch;
  size_t idx = 0;
  if (first) {
    size_t at = 0;
    while (at < lines.size() && lines[at].size() <= 2) ++at;
    idx = at + 1;
    while (idx < lines.size() && !startsWith(lines[idx], "Seat ")) ++idx;
  }
  const int n = scratch.getFTSeatCountFromLines(lines, idx);
  seatLines += static_cast<std::size_t>(scratch.players_dealt);
  if (first) {
    scratch.players_dealt = 0;
    size_t k = 0;
    scratch.findOccupiedFirstHandSeats(lines, k);
    seatLines += static_cast<std::size_t>(scratch.players_dealt);
  }
  highest = std::max(highest, n);
  const int size = static_cast<std::size_t>(highest) == seatLines ? highest
                   : highest > 6                                 ? 9
                   : highest > 2                                 ? 6
                                                                 : 2;
  return std::clamp(size, 2, kSeats) == tableSeats_;
}

int FullTiltLive::readSealed(std::vector<std::string> raw, const std::string& sessionName,
                             std::string& failedTitle) {
  std::vector<size_t> from;
  std::vector<std::string> cleaned = cleanedLines(raw, &from);
  const size_t cut = heldBackFrom(cleaned);
  const size_t rawCut = cut < cleaned.size() ? from[cut] : raw.size();
  auto brokenWith = [&](int err) {
    broken_ = true;
    if (session_) failedTitle = session_->failedTitle();
    return err != 0 ? err : int(kParseCorrupted);
  };

  if (!session_) {
    // The first hands are read once they settle the hero and the currency
    // sign as the lines so far do.
    const std::span<const std::string> first(raw.data(), rawCut);
    std::string hero;
    const bool titled = std::any_of(first.begin(), first.end(), [](const std::string& l) {
      return startsWith(l, kTitlePrefix);
    });
    bool settled = cut >= 100;
    if (!settled) {
      const std::vector<std::string> head(cleaned.begin(), cleaned.begin() + std::ptrdiff_t(cut));
      settled = ParseFullTilt::getCurrencySymbolInFileLines(head) != 0;
    }
    if (!titled || !settled || !findHero(first, hero)) {
      pending_ = std::move(raw);
      return 0;
    }
    std::vector<std::string> input(std::make_move_iterator(raw.begin()),
                                   std::make_move_iterator(raw.begin() + std::ptrdiff_t(rawCut)));
    pending_.assign(std::make_move_iterator(raw.begin() + std::ptrdiff_t(rawCut)),
                    std::make_move_iterator(raw.end()));
    kept_ = ParseResult{};
    session_ = std::make_unique<FullTiltOpenSession>(hand_, locale_, sessionName, kept_);
    if (int err = session_->begin(input); err != 0) return brokenWith(err);
    tableSeats_ = hand_.table_seat_count;
    if (!countSeats(session_->lines(), true, highestSeat_, seatLines_)) return brokenWith(0);
    session_->dropLines();
    return 0;
  }

  std::vector<std::string> added(std::make_move_iterator(cleaned.begin()),
                                 std::make_move_iterator(cleaned.begin() + std::ptrdiff_t(cut)));
  pending_.assign(std::make_move_iterator(raw.begin() + std::ptrdiff_t(rawCut)),
                  std::make_move_iterator(raw.end()));
  if (added.empty()) return 0;
  const auto keptBefore = static_cast<int>(kept_.session.handCount());
  const auto held = static_cast<int>(kept_.session.notHeld.count);
  session_->fixUps().clear();
  if (int err = session_->more(added); err != 0) return brokenWith(err);
  if (!countSeats(session_->lines(), false, highestSeat_, seatLines_)) return brokenWith(0);
  session_->dropLines();
  // A waiting player's seat line gives his records in an earlier hand his
  // seat: a kept hand changed, or a hand let go of would have.
  for (const FullTiltFixUp& f : session_->fixUps()) {
    if (f.hand > keptBefore) continue;
    auto known = std::find_if(keptFixUps_.begin(), keptFixUps_.end(), [&](const OpenFixUp& k) {
      return k.hand == f.hand && k.name == f.name && k.seat == f.seat;
    });
    if (known != keptFixUps_.end()) {
      keptFixUps_.erase(known);  // made again, and now by a complete hand
      continue;
    }
    if (f.hand <= held || f.changed)
      unchanged_ = std::min(unchanged_, static_cast<std::size_t>(f.hand - 1));
  }
  // A fix-up the newest hand made to the kept hands that the same hand, read
  // complete, did not make: the kept hands hold what the whole parse does not.
  for (const OpenFixUp& k : keptFixUps_)
    if (k.by <= static_cast<int>(kept_.session.handCount())) return brokenWith(0);
  return 0;
}

void FullTiltLive::attempt(const std::vector<std::string>& raw, Attempt& a, bool lend) {
  const std::size_t keptCount = kept_.session.hands.size();
  const auto held = static_cast<int>(kept_.session.notHeld.count);
  std::vector<SessionHand> hands = std::move(kept_.session.hands);
  kept_.session.hands.clear();
  a.result = kept_;  // all but the hands
  a.hand = hand_;
  a.session = std::make_unique<FullTiltOpenSession>(*session_);
  a.session->rebind(a.hand, a.result);
  a.kept = keptCount;
  a.lent = lend;
  if (lend) {
    for (const WaitingPlayer& w : session_->waiting())
      if (w.hand > held && w.hand <= held + static_cast<int>(keptCount))
        a.saved.emplace_back(w.hand, hands[size_t(w.hand - held - 1)]);
    a.result.session.hands = std::move(hands);
  } else {
    a.result.session.hands = hands;
    kept_.session.hands = std::move(hands);
  }
  a.session->fixUps().clear();
  std::vector<std::string> cleaned = cleanedLines(raw, nullptr);
  a.err = a.session->more(cleaned);
  a.ranOut = a.session->ranOut();
  if (a.err == 0) {
    int highest = highestSeat_;
    std::size_t seatLines = seatLines_;
    a.sizeChanged = !countSeats(a.session->lines(), false, highest, seatLines);
    a.err = a.session->finish();
  }
  a.result.failedTitle = a.err != 0 ? a.session->failedTitle() : std::string();
  a.session->dropLines();
}

ParseResult FullTiltLive::withNewest(std::vector<std::string> raw, const std::string& sessionName,
                                     bool lend) {
  (void)sessionName;
  const auto held = static_cast<int>(kept_.session.notHeld.count);
  // The kept hands an attempt took, back as they were.
  auto takeBack = [&](Attempt& a) {
    if (!a.lent) return;
    std::vector<SessionHand> hands = std::move(a.result.session.hands);
    hands.resize(a.kept);
    for (auto& [id, hand] : a.saved) hands[size_t(id - held - 1)] = std::move(hand);
    kept_.session.hands = std::move(hands);
    a.lent = false;
  };
  auto fail = [&](Attempt& a, int err) {
    takeBack(a);
    ParseResult r;
    r.error = static_cast<ParseError>(err);
    r.failedTitle = a.result.failedTitle;
    return r;
  };

  auto a = std::make_unique<Attempt>();
  attempt(raw, *a, lend);
  // A newest hand the client is still writing is left out, as the whole
  // parse of a live file leaves it.
  bool lastCut = false;
  size_t last = raw.size();
  while (last > 0 && !startsWith(raw[last - 1], kTitlePrefix)) --last;
  if (a->err == kParseTruncated && a->ranOut && last > 0 &&
      !ParseUtils::handWrittenWhole(std::span<const std::string>(raw).subspan(last - 1))) {
    takeBack(*a);
    raw.resize(last - 1);
    auto b = std::make_unique<Attempt>();
    attempt(raw, *b, lend);
    if (b->err == 0) {
      a = std::move(b);
      lastCut = true;
    } else {
      takeBack(*b);
    }
  }
  if (a->sizeChanged) {
    // The newest lines make the table larger than the kept hands were read at.
    broken_ = true;
    return fail(*a, kParseCorrupted);
  }
  if (a->err != 0) return fail(*a, a->err);

  // What the newest hand's seat lines changed in the kept hands.
  const auto keptCount = static_cast<int>(a->kept);
  std::vector<OpenFixUp> made;
  std::vector<bool> confirmed(keptFixUps_.size(), false);
  int lowest = 0;
  for (const FullTiltFixUp& f : a->session->fixUps()) {
    if (f.hand > held + keptCount) continue;
    bool known = false;
    for (size_t k = 0; k < keptFixUps_.size(); ++k)
      if (keptFixUps_[k].hand == f.hand && keptFixUps_[k].name == f.name &&
          keptFixUps_[k].seat == f.seat) {
        confirmed[k] = true;
        known = true;
      }
    if (known) continue;
    if (f.hand <= held || f.changed) lowest = lowest == 0 ? f.hand : std::min(lowest, f.hand);
    if (f.hand > held && f.changed) made.push_back({f.hand, f.name, f.seat, f.by});
  }
  if (std::find(confirmed.begin(), confirmed.end(), false) != confirmed.end()) {
    // The kept hands hold a fix-up this reading of the newest hand does not make.
    broken_ = true;
    return fail(*a, kParseCorrupted);
  }
  if (lowest > 0) unchanged_ = std::min(unchanged_, static_cast<std::size_t>(lowest - 1));

  ParseResult r = std::move(a->result);
  r.lastHandCutOff = lastCut;
  if (lend) {
    lent_ = static_cast<long>(a->kept);
    lentFixUps_ = std::move(made);
  } else {
    lastResultChanged_ = lowest;
  }
  return r;
}

ParseResult FullTiltLive::parseLive(std::span<const std::string> sealed,
                                    std::span<const std::string> open,
                                    const std::string& sessionName, bool lend) {
  ParseResult failed;
  if (broken_ || lent_ >= 0) {
    broken_ = true;
    failed.error = kParseCorrupted;
    return failed;
  }
  unchanged_ = kept_.session.handCount();
  if (lastResultChanged_ > 0)
    unchanged_ = std::min(unchanged_, static_cast<std::size_t>(lastResultChanged_ - 1));
  lastResultChanged_ = 0;
  if (!sealed.empty()) {
    std::vector<std::string> raw = std::move(pending_);
    pending_.clear();
    raw.insert(raw.end(), sealed.begin(), sealed.end());
    if (int err = readSealed(std::move(raw), sessionName, failed.failedTitle); err != 0) {
      failed.error = static_cast<ParseError>(err);
      return failed;
    }
  }
  std::vector<std::string> newest = pending_;
  newest.insert(newest.end(), open.begin(), open.end());
  if (!session_) {
    // Before the first hands are read, the lines so far are parsed whole.
    ParseFullTilt whole(hand_);
    whole.setLocaleFromSite(locale_ == "fr_FR" ? kSiteFullTiltFr : kSiteFullTilt);
    FullTiltParseOptions options;
    options.liveFile = true;
    ParseResult r = whole.parse(std::move(newest), sessionName, options);
    if (lend && r.ok()) lent_ = 0;
    return r;
  }
  return withNewest(std::move(newest), sessionName, lend);
}

bool FullTiltLive::liveGiveBack(std::vector<SessionHand>&& hands) {
  if (lent_ < 0 || hands.size() < static_cast<std::size_t>(lent_)) return false;
  hands.resize(static_cast<std::size_t>(lent_));
  kept_.session.hands = std::move(hands);
  lent_ = -1;
  // The newest hand's fix-ups are in the kept hands now, as stored.
  for (OpenFixUp& f : lentFixUps_) keptFixUps_.push_back(std::move(f));
  lentFixUps_.clear();
  return true;
}

bool FullTiltLive::liveLetGo(HandsNotHeld notHeld) {
  if (lent_ >= 0 || notHeld.count != kept_.session.handCount()) return false;
  kept_.session.notHeld = std::move(notHeld);
  kept_.session.hands.clear();
  kept_.session.hands.shrink_to_fit();
  return true;
}

}  // namespace tarnwick
