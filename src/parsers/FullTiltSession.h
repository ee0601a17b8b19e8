#pragma once

// The Full Tilt parser's reading of one table file, shared by the files that
// hold its parts: ParseFullTilt.cpp (the session's set-up, the seats, the
// posts, the summary and the session's end) and FullTiltActions.cpp (the
// streets' actions). Private to those files; the parser's interface is
// ParseFullTilt.h and FullTiltOpenSession.h.

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "parsers/FullTiltOpenSession.h"
#include "parsers/FullTiltPartialHands.h"
#include "parsers/FullTiltText.h"
#include "parsers/ParseFullTilt.h"
#include "parsers/ParseUtils.h"

namespace tarnwick {

// The names of the Full Tilt text (fttext) and the helpers below are used
// unqualified throughout the parser's files.
using namespace fttext;

namespace ftsession {

inline constexpr std::string_view kTitlePrefix = "Full Tilt Poker";
inline constexpr std::string_view kHoleCards = "*** HOLE CARDS ***";
inline constexpr std::string_view kSummary = "*** SUMMARY ***";
inline constexpr int kSeats = kMaxSeats;
inline constexpr size_t kStretchTableLength = 30;
inline constexpr size_t kWaitingListSize = 10;

inline bool isSummaryLine(std::string_view line) {
  return contains(line, kSummary) || startsWith(line, "\"*** SUMMARY");
}

// A summary header that begins with a double quote is written plainly.
inline std::string_view writtenSummary(std::string_view line) {
  return startsWith(line, "\"*** SUMMARY") ? kSummary : line;
}

inline bool isPlayerName(const std::string& name) {
  return !name.empty() && name != kEmptySeatName;
}

// The text before `marker` (its first occurrence after the first column).
inline std::string_view nameBefore(std::string_view line, std::string_view marker) {
  int p = ParseUtils::scanForString(marker, line, 0);
  return p > 0 ? line.substr(0, size_t(p)) : std::string_view();
}

}  // namespace ftsession

using namespace ftsession;

class FullTiltSession {
 public:
  FullTiltSession(HandBuilder& hand, const std::string& locale, std::string_view sessionId,
                  FullTiltParseResult& result)
      : hand_(&hand),
        locale_(locale),
        sessionId_(sessionId),
        result_(&result),
        session_(&result.session) {}

  int run(std::vector<std::string>& input);
  bool ranOut() const { return ranOut_; }

  // ---- a table followed as it grows (FullTiltLive) ----
  // The set-up and the hands of run() without the session's end: `input`
  // holds the first complete hands.
  int begin(std::vector<std::string>& input) {
    live_ = true;
    if (int err = setUp(input); err != 0) return err;
    return handLoop();
  }
  // The hands of more lines (BOMs and blank lines removed, from a title on)
  // on top of those read.
  int more(std::vector<std::string>& cleaned) {
    lines_.clear();
    pos_ = 0;
    line_ = {};
    ranOut_ = false;
    failedTitle_.clear();
    if (int err = reconstructPartialHandStacks(cleaned, lines_, partialOptions(),
                                              hand_->partial_hand_numbers, &failedTitle_,
                                              &result_->handsLeftOut);
        err != 0)
      return err;
    return handLoop();
  }
  // The session's end (its header, entry and table name) for the hands read.
  int finish() { return sessionEnd(); }
  // The lines of the last begin() or more(), partial hands rebuilt.
  const std::vector<std::string>& lines() const { return lines_; }
  void dropLines() {
    lines_ = {};
    pos_ = 0;
    line_ = {};
  }
  // The state is to go on with another hand builder and result (a copy of
  // it parses the newest hand).
  void rebind(HandBuilder& hand, FullTiltParseResult& result) {
    hand_ = &hand;
    result_ = &result;
    session_ = &result.session;
  }
  using FixUp = FullTiltFixUp;
  std::vector<FixUp>& fixUps() { return fixUps_; }
  const std::vector<WaitingPlayer>& waiting() const { return waiting_; }
  int handsRead() const { return handIndex_; }
  // After a failure: the title of the hand it happened in ("" when the
  // session as a whole could not be read).
  const std::string& failedTitle() const { return failedTitle_; }

 private:
  // ---- line cursor ----
  bool next() {
    if (pos_ >= lines_.size()) {
      ranOut_ = true;
      return false;
    }
    line_ = lines_[pos_++];
    return true;
  }
  // Whether every line after the current one is blank (or there is none).
  bool onlyBlankLinesLeft() const {
    for (size_t i = pos_; i < lines_.size(); ++i)
      if (lines_[i].find_first_not_of(" \t\r") != std::string::npos) return false;
    return true;
  }
  // A hand ends at the next title: true when the line just read is one (it
  // is then read again by the hand loop). A hand cut short there is damaged.
  bool atNextTitle() {
    if (!startsWith(line_, kTitlePrefix)) return false;
    --pos_;
    return true;
  }

  // ---- records ----
  void rec(int seat, int code, int64_t amount, int id, std::string_view text = {},
           std::string_view chat = {}) {
    hand_->addAction(seat, code, amount, id, text, chat);
    lastCode_ = code;
  }
  void textRec(std::string_view text, int seat = -1, int id = 0) {
    rec(seat, ac::kText, 0, id, text);
  }
  void chatRec(std::string_view chat, int seat = -1, int id = 0) {
    rec(seat, ac::kText, 0, id, {}, chat);
  }

  bool cash() const { return hand_->session_type == 1; }
  bool tournament() const { return !cash(); }
  int64_t amountAt(std::string_view line, size_t pos) {
    if (pos > line.size()) return kUnreadableAmount;
    if (cash()) return hand_->readCashAmount(Scanner(line, pos));
    return readIntAt(line, pos);
  }
  int64_t amountAfter(std::string_view line, std::string_view word) {
    int p = ParseUtils::scanForString(word, line, 0);
    if (p < 0) return kUnreadableAmount;
    return amountAt(line, size_t(p) + word.size());
  }

  // The seat whose player's name begins the line followed by a blank; the
  // longest name wins ("Bob" never takes the lines of "Bob Smith").
  int seatOfLine(std::string_view line, bool seatedOnly) const {
    int best = -1;
    size_t bestLen = 0;
    for (int s = 0; s < kSeats; ++s) {
      const std::string& n = hand_->seat_names[size_t(s)];
      if (!isPlayerName(n) || n.size() <= bestLen) continue;
      if (seatedOnly && hand_->seat_status[size_t(s)] != kSeatDealtIn &&
          hand_->seat_status[size_t(s)] != kSeatSittingOut)
        continue;
      if (line.size() > n.size() && startsWith(line, n) && line[n.size()] == ' ') {
        best = s;
        bestLen = n.size();
      }
    }
    return best;
  }
  bool validSeat(int s) const { return s >= 0 && s < kSeats; }

  // ---- players and stretches ----
  SessionPlayer* player(std::string_view name) {
    int i = session_->findPlayer(name);
    return i < 0 ? nullptr : &session_->players[size_t(i)];
  }
  static SessionStretch* openStretch(SessionPlayer* p) {
    if (!p) return nullptr;
    for (SessionStretch& s : p->stretches)
      if (s.hl == -1) return &s;
    return nullptr;
  }
  void closeOpenStretch(std::string_view name, int hl) {
    if (SessionStretch* s = openStretch(player(name))) s->hl = hl;
  }

  // ---- waiting list ----
  bool onWaitingList(std::string_view name) const {
    for (const WaitingPlayer& w : waiting_)
      if (w.name == name) return true;
    return false;
  }
  void addWaiting(std::string_view name, int hand, int code) {
    // The list is bounded; names beyond it are simply not fixed up later.
    if (waiting_.size() >= kWaitingListSize) return;
    waiting_.push_back({std::string(name), hand, code});
    for (std::string& p : hand_->pending_names) {
      if (p.empty()) {
        p = std::string(name);
        break;
      }
    }
  }
  void serveWaiting(std::string_view name, int seat) {
    for (auto it = waiting_.begin(); it != waiting_.end();) {
      if (it->name == name) {
        // A fix-up that finds no stored record changes nothing.
        if (it->hand > 0) fixUpSeat(seat, name, it->hand);
        it = waiting_.erase(it);
      } else {
        ++it;
      }
    }
  }

  // In the live mode the session may hold only the hands after those let go
  // of: the fix-up is noted for the follower to judge.
  void fixUpSeat(int seat, std::string_view name, int handId) {
    if (!live_) {
      ParseFullTilt::updateSeat(seat, name, *session_, handId);
      return;
    }
    const auto held = static_cast<int>(session_->notHeld.count);
    bool changed = false;
    if (handId > held) {
      if (const SessionHand* h = session_->hand(handId))
        for (const auto& street : h->streets)
          for (const SessionAction& a : street)
            if ((a.ac == ac::kJoins || a.ac == ac::kAddsChips) && a.ch == name && a.pl != seat)
              changed = true;
      ParseFullTilt::updateSeat(seat, name, *session_, handId - held);
    }
    fixUps_.push_back({handId, std::string(name), seat, changed, handIndex_});
  }
  PartialHandOptions partialOptions() const {
    PartialHandOptions options;
    options.cash = cash();
    options.currencySign = currencySymbol_ == 1   ? "$"
                           : currencySymbol_ == 2 ? std::string(kEuroSign)
                                                  : "";
    options.hero = hero_;
    return options;
  }

  bool playerWonOrTied(int seat) const {
    for (int k = 0; k < handWinnerCount_; ++k)
      if (handWinners_[size_t(k)] == seat) return true;
    return false;
  }
  void addWinner(int seat) {
    if (handWinnerCount_ < kSeats) handWinners_[size_t(handWinnerCount_++)] = seat;
  }
  void setAllIn(int s) {
    if (!validSeat(s) || allIn_[size_t(s)]) return;
    allIn_[size_t(s)] = true;
    ++allInCount_;
  }
  void clearAllIn(int s) {
    if (!validSeat(s) || !allIn_[size_t(s)]) return;
    allIn_[size_t(s)] = false;
    --allInCount_;
  }
  void addBusted(int s) {
    if (hand_->busted_count < kSeats) hand_->busted_seats[size_t(hand_->busted_count++)] = s;
  }
  bool isBusted(int s) const {
    for (int k = 0; k < hand_->busted_count; ++k)
      if (hand_->busted_seats[size_t(k)] == s) return true;
    return false;
  }
  void markPartialNumber() {
    auto& list = hand_->partial_hand_numbers;
    if (std::find(list.begin(), list.end(), hand_->hand_number_text) == list.end())
      list.push_back(hand_->hand_number_text);
  }
  bool inPartialNumbers() const {
    const auto& list = hand_->partial_hand_numbers;
    return std::find(list.begin(), list.end(), hand_->hand_number_text) != list.end();
  }

  int setUp(std::vector<std::string>& input);
  int readTitleStakesAndDate(const std::string& title);
  // A tournament hand's blinds from its title, the scanner at the stakes.
  void readTitleBlinds(Scanner& sc) {
    const size_t sbAt = sc.location();
    hand_->small_blind_amount =
        withThousandsWrittenK(titleText_, sbAt, ParseUtils::getIntAmount(sc));
    sc.scanPast("/");
    const size_t bbAt = sc.location();
    hand_->big_blind_amount =
        withThousandsWrittenK(titleText_, bbAt, ParseUtils::getIntAmount(sc));
  }
  int handLoop();
  // Per hand; answer 0, an error code, or kDropHand.
  int handSetUp(std::string_view title, bool& skip);
  int seatSection();
  int posts();
  int linesBeforeHoleCards();
  void headsUp();
  int actionSection();
  // Steps of the action section.
  void startActionSection();
  // Records the line the section stands on at a pass's start; true when
  // that line is to be examined again as a line of the section.
  bool openingLine(bool firstPass, bool partialAtStart, size_t& examined);
  // A line before the deal; true when it is done with (the deal line, or
  // a chat line), false when it is to be read on as a header or action.
  bool lineBeforeDeal(std::string_view line, bool header);
  // A "*** " header at `headerAt`; true when the section ends with
  // `answer` (the summary's).
  bool streetHeader(std::string_view line, int headerAt, int& answer);
  void actionLine(int s);
  void standingUp(int s);
  void otherLine();
  int summary();
  void summaryCollection(std::string_view line, int seat);
  void summarySittingOut(std::string_view line, int seat);
  void returnUnwrittenUncalledBet();
  int endOfHand();
  int sessionEnd();

  HandBuilder* hand_;
  std::string locale_;
  std::string sessionId_;
  FullTiltParseResult* result_;
  SessionFile* session_;

  std::vector<std::string> lines_;
  size_t pos_ = 0;
  std::string_view line_;
  bool ranOut_ = false;
  std::string failedTitle_;
  int lastCode_ = ac::kDeal;
  bool live_ = false;
  std::vector<FixUp> fixUps_;

  // Session.
  std::string hero_;
  std::string title_;
  std::string tableName_;
  std::string tournamentName_;
  std::string sessionDate_;
  std::string blindsText_;
  std::string displayTitle_;
  int limitType_ = 1;
  bool mixedLimits_ = false;  // a hand played at another limit than the first
  int currencySymbol_ = 0;
  double buyin_ = 0, fee_ = 0;
  bool turbo_ = false, superTurbo_ = false, deepStack_ = false, shallowStack_ = false;
  int tierPosition_ = -1;
  bool matrix_ = false;
  int64_t sessionSmallBlind_ = 0, sessionBigBlind_ = 0;
  int handIndex_ = 0;
  int heroSeat_ = -1, heroFirstSeat_ = -1, winnerSeat_ = -1, finalTableHand_ = 0;
  std::array<std::string, kSeats> previousSeatNames_;
  std::vector<std::string> rejoinNames_;
  std::vector<WaitingPlayer> waiting_;
  // The hand set up is one of another game (its game's code), to be passed
  // over.
  int otherGame_ = 0;

  // Hand.
  std::string titleText_;
  bool tableChanged_ = false;
  std::string newPlayerName_;
  std::array<int64_t, kSeats> currentBets_{};
  int64_t currentBetAmount_ = 0;
  std::array<int, kSeats> handWinners_{};
  int handWinnerCount_ = 0;
  std::array<bool, kSeats> seen_{};
  std::array<bool, kSeats> allIn_{};
  int allInCount_ = 0;
  std::array<bool, kSeats> leavesAtEnd_{};
  bool seatLineRead_ = false;
  bool noButtonLine_ = true;
  bool buttonLineSeen_ = false;
  int64_t lastAnte_ = 0;
  int64_t potSoFar_ = 0;
  int actionId_ = 1;
  bool dealt_ = false;
  bool uncalledToLast_ = false;
  bool uncalledWritten_ = false;        // an "Uncalled bet" line in this hand
  std::array<int64_t, kSeats> won_{};   // what each seat took from the pots
  int sidePotCount_ = 0;
  // Numbered side pots won outright ("wins side pot #2"): the total pot
  // line's list of side pots, read for the tied ones, passes them over.
  std::string sidePotsWon_;
  bool cancelled_ = false;
  int returnedSeat_ = -1;
  bool actionEnded_ = false;  // the action section reached its normal end
};

inline constexpr int kDropHand = 1;


}  // namespace tarnwick
