#include "parsers/ParseFullTilt.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <ctime>
#include <optional>

#include "model/SessionEntry.h"
#include "parsers/FullTiltOpenSession.h"
#include "parsers/FullTiltPartialHands.h"
#include "parsers/FullTiltText.h"
#include "platform/log/Log.h"
#include "platform/text/CForms.h"
#include "platform/text/Decode.h"
#include "platform/time/CivilTime.h"

namespace tarnwick {

using namespace fttext;

namespace {

constexpr std::string_view kTitlePrefix = "Full Tilt Poker";
constexpr std::string_view kHoleCards = "*** HOLE CARDS ***";
constexpr std::string_view kSummary = "*** SUMMARY ***";
constexpr int kSeats = kMaxSeats;
constexpr size_t kStretchTableLength = 30;
constexpr size_t kWaitingListSize = 10;

bool isSummaryLine(std::string_view line) {
  return contains(line, kSummary) || startsWith(line, "\"*** SUMMARY");
}

// A summary header that begins with a double quote is written plainly.
std::string_view writtenSummary(std::string_view line) {
  return startsWith(line, "\"*** SUMMARY") ? kSummary : line;
}

bool isPlayerName(const std::string& name) { return !name.empty() && name != kEmptySeatName; }

// The text before `marker` (its first occurrence after the first column).
std::string_view nameBefore(std::string_view line, std::string_view marker) {
  int p = ParseUtils::scanForString(marker, line, 0);
  return p > 0 ? line.substr(0, size_t(p)) : std::string_view();
}

struct TitleDate {
  int year = 0;
  int month = 0;
  int day = 0;
};

// The short-lived worded date of the hand titles, "Wed, July 21, 2010": a
// weekday name, ", ", a month name, the day, ", " and the year, the names
// in English (whole or three letters, any case) whatever the process
// locale; what follows is not read. Blanks around the fields are passed
// over and a day has one or two digits, as strptime's "%a, %B %d, %Y"
// reads it in the "C" locale.
std::optional<TitleDate> readWordedTitleDate(std::string_view text) {
  size_t i = 0;
  auto blanks = [&] {
    while (i < text.size() && isAsciiSpace(text[i])) ++i;
  };
  auto literal = [&](char c) {
    if (i >= text.size() || text[i] != c) return false;
    ++i;
    return true;
  };
  auto number = [&](int from, int to, int digits, int& out) {
    blanks();
    int value = 0, read = 0;
    while (read < digits && i < text.size() && isAsciiDigit(text[i])) {
      value = value * 10 + (text[i++] - '0');
      ++read;
    }
    out = value;
    return read > 0 && value >= from && value <= to;
  };
  const EnglishName weekday = readEnglishWeekday(text);
  if (weekday.length == 0) return std::nullopt;
  i = weekday.length;
  if (!literal(',')) return std::nullopt;
  blanks();
  const EnglishName month = readEnglishMonth(text.substr(i));
  if (month.length == 0) return std::nullopt;
  i += month.length;
  blanks();
  TitleDate date;
  date.month = month.number;
  if (!number(1, 31, 2, date.day)) return std::nullopt;
  if (!literal(',')) return std::nullopt;
  blanks();
  if (!number(0, 9999, 4, date.year)) return std::nullopt;
  return date;
}

}  // namespace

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

constexpr int kDropHand = 1;

// ---------------------------------------------------------------------------
// Session set-up

int FullTiltSession::run(std::vector<std::string>& input) {
  if (int err = setUp(input); err != 0) return err;
  if (int err = handLoop(); err != 0) return err;
  return sessionEnd();
}

int FullTiltSession::setUp(std::vector<std::string>& input) {
  // The hero: the name in the first "Dealt to " line.
  if (!findHero(input, hero_)) return -1;
  auto isTitle = [](const std::string& l) { return startsWith(l, kTitlePrefix); };
  auto firstTitle = std::find_if(input.begin(), input.end(), isTitle);
  if (firstTitle == input.end()) return -1;
  // A table dealing other games too is a session of its hold'em hands: the
  // first of them sets the session up (the others are passed over).
  auto firstHoldem = std::find_if(firstTitle, input.end(), [&](const std::string& l) {
    return isTitle(l) && unsupportedGameCode(l) == 0;
  });
  title_ = firstHoldem != input.end() ? *firstHoldem : *firstTitle;

  hand_->resetSession();
  hand_->session_type = ParseUtils::getFTSessionTypeFromTitle(title_);
  if (int game = unsupportedGameCode(title_); game != 0) return game;

  // Title flags.
  const std::string& t = title_;
  superTurbo_ = containsAfterStart(t, "Super Turbo") || containsAfterStart(t, "super turbo");
  turbo_ = !superTurbo_ && (containsAfterStart(t, "Turbo") || containsAfterStart(t, "turbo"));
  deepStack_ = containsAfterStart(t, "(deep") || containsAfterStart(t, ", deep");
  shallowStack_ = containsAfterStart(t, "(shallow") || containsAfterStart(t, ", shallow");
  tierPosition_ = ParseUtils::scanForString(" Tier ", t, 0);
  hand_->real_money = !contains(t, "Play Chip") && !contains(t, "Play Money") &&
                     (contains(t, "$") || contains(t, kEuroSign));

  ParseFullTilt::removeBOMcharacters(input);
  // Blank lines carry nothing: some files have one after every line, and a
  // hand ends at the next title or the end of the lines, never at a blank.
  std::erase_if(input, isBlankLine);
  currencySymbol_ = ParseFullTilt::getCurrencySymbolInFileLines(input);
  const PartialHandOptions options = partialOptions();
  lines_.reserve(input.size() + 16);
  if (int err = reconstructPartialHandStacks(input, lines_, options, hand_->partial_hand_numbers,
                                            &failedTitle_, &result_->handsLeftOut);
      err != 0)
    return err;

  // Up to the table size, what fails is the first hand's.
  if (int err = readTitleStakesAndDate(title_); err != 0) {
    if (err == -2) failedTitle_ = title_;
    return err;
  }

  // Display title.
  if (cash()) {
    displayTitle_ = sessionId_;
  } else {
    displayTitle_ = locale_ == "fr_FR" ? "Full Tilt.fr #" : "Full Tilt #";
    displayTitle_ += sessionId_ + ": " + tournamentName_;
    if (turbo_)
      displayTitle_ += " (Turbo)";
    else if (superTurbo_)
      displayTitle_ += " (Super Turbo)";
    displayTitle_ += " (" + sessionDate_ + ")";
  }
  hand_->initBustoutStack();

  // A seat line must follow the first title.
  size_t first = 0;
  while (first < lines_.size() && lines_[first].size() <= 2) ++first;
  size_t seat = first + 1;
  while (seat < lines_.size() && !startsWith(lines_[seat], "Seat ")) ++seat;
  if (first >= lines_.size() || seat >= lines_.size()) {
    failedTitle_ = title_;
    return -1;
  }

  // Table size: the highest seat number, or the usual size above it.
  size_t idx = seat;
  int n = hand_->getFTSeatCountFromLines(lines_, idx);
  if (n == 0) {
    failedTitle_ = title_;
    return -1;
  }
  idx = 0;
  hand_->findOccupiedFirstHandSeats(lines_, idx);
  int size = n == hand_->players_dealt ? n : n > 6 ? 9 : n > 2 ? 6 : 2;
  hand_->table_seat_count = std::clamp(size, 2, kSeats);

  previousSeatNames_.fill(kEmptySeatName);
  hand_->resetHand();
  return 0;
}

int FullTiltSession::readTitleStakesAndDate(const std::string& t) {
  // Limit.
  limitType_ = titleLimit(t);
  hand_->session_game_type = limitType_;

  // Buy-in and fee.
  bool free = false;
  for (std::string_view w : {"Play Money", "Freeroll", "Giveaway", "Guarantee", "Play Chip", "FTP"})
    if (containsAfterStart(t, w)) free = true;
  if (!free) {
    if (containsAfterStart(t, " EUR")) return -34;
    if (tournament()) {
      const char separator = locale_ == "fr_FR" ? ',' : '.';
      Scanner sc(t);
      sc.setSkipsBlanks(false);
      auto toDigit = [&] {
        size_t p = sc.location();
        while (p < t.size() && !isDigit(t[p])) ++p;
        sc.setLocation(p);
      };
      if (sc.scanPast(": ")) {
        toDigit();
        double v = 0;
        if (sc.scanDecimal(&v, separator)) buyin_ = v;
        size_t p = sc.location();
        bool plus = false;
        for (size_t k = 1; k <= 3 && p + k < t.size(); ++k)
          if (t[p + k] == '+') plus = true;
        std::string_view sign = currencySymbol_ == 1 ? "$" : currencySymbol_ == 2 ? kEuroSign : "";
        if (plus && !sign.empty() && t.find(sign, p) != std::string::npos) {
          toDigit();
          if (sc.scanDecimal(&v, separator)) fee_ = v;
        }
      }
    }
  }

  // Table and tournament names.
  Scanner sc(t);
  sc.setSkipsBlanks(false);
  matrix_ = false;
  if (cash()) {
    sc.scanPast(": Table ");
    sc.scanUpTo(" - ", &tableName_);
  } else if (containsAfterStart(t, " Matrix ") && containsAfterStart(t, "), Match ")) {
    sc.scanUpTo("), Match ");
    sc.scanPast("), ");
    sc.scanUpTo(" - ", &tableName_);
    sc.setLocation(0);
    sc.scanPast(": ");
    sc.scanUpTo(" (", &tournamentName_);
    matrix_ = true;
  } else {
    // A tournament hand names its table.
    if (!sc.scanPast(", Table ")) return -2;
    sc.scanUpTo(" - ", &tableName_);
    sc.setLocation(0);
    sc.scanPast(": ");
    sc.scanUpTo(" (", &tournamentName_);
  }

  // Stakes.
  bool gameFirst = false;
  if (sc.scanPast("- ")) {
    size_t p = skipGameField(t, sc.location());
    gameFirst = p != sc.location();
    sc.setLocation(p);
  }
  int64_t sb, bb;
  const size_t sbAt = sc.location();
  size_t bbAt = 0;
  if (cash()) {
    sb = hand_->readCashAmount(sc);
    sc.scanPast("/");
    bbAt = sc.location();
    bb = sc.isAtEnd() ? kUnreadableAmount : hand_->readCashAmount(sc);
  } else {
    sb = ParseUtils::getIntAmount(sc);
    sc.scanPast("/");
    bbAt = sc.location();
    bb = ParseUtils::getIntAmount(sc);
  }
  const int64_t unitsPerOne = cash() ? 100 : 1;
  sb = withThousandsWrittenK(t, sbAt, sb, unitsPerOne);
  bb = withThousandsWrittenK(t, bbAt, bb, unitsPerOne);
  if (sb < 0 || bb < 0) return -2;
  sessionSmallBlind_ = sb;
  sessionBigBlind_ = bb;
  if (cash()) blindsText_ = ParseUtils::getBlindsText(sb, bb);

  // Date and time: past the stakes and the game name (only the stakes when
  // the game came first), the time, then "- " and the date.
  sc.scanPast("- ");
  if (!gameFirst) sc.scanPast("- ");
  std::string timeText;
  sc.scanUpTo(" ", &timeText);
  sc.scanPast("- ");
  std::string year, month;
  int64_t day = 0;
  std::string_view dateField = sc.rest();
  if (!dateField.empty() && isDigit(dateField[0])) {
    sc.scanUpTo("/", &year);
    sc.scanPast("/");
    sc.scanUpTo("/", &month);
    sc.scanPast("/");
    sc.scanInt(&day);
  } else {
    // The short-lived "Wed, July 21, 2010" form.
    if (auto date = readWordedTitleDate(dateField.substr(0, dateField.find(" [")))) {
      char buf[16];
      std::snprintf(buf, sizeof buf, "%d", date->year);
      year = buf;
      std::snprintf(buf, sizeof buf, "%02d", date->month);
      month = buf;
      day = date->day;
    }
  }
  struct tm tm {};
  char hm[16] = "00:00";
  if (strptime(timeText.c_str(), "%H:%M:%S", &tm) || strptime(timeText.c_str(), "%H:%M", &tm))
    std::snprintf(hm, sizeof hm, "%02d:%02d", tm.tm_hour, tm.tm_min);
  char dayText[24];
  std::snprintf(dayText, sizeof dayText, "%s%lld", day < 10 ? "0" : "", (long long)day);
  sessionDate_ = year + "/" + month + "/" + dayText + " " + hm;
  return 0;
}

// ---------------------------------------------------------------------------
// Hand loop

int FullTiltSession::handLoop() {
  pos_ = 0;
  for (;;) {
    ++handIndex_;
    // The hand title.
    std::string_view title;
    bool found = false;
    while (pos_ < lines_.size()) {
      std::string_view l = lines_[pos_++];
      if (startsWith(l, kTitlePrefix)) {
        title = l;
        found = true;
        break;
      }
    }
    if (!found) {
      --handIndex_;  // the hands read so far
      return 0;
    }
    // A failure names the hand it happened in.
    auto fail = [&](int err) {
      failedTitle_ = std::string(title);
      return err;
    };
    bool skip = false;
    int err = handSetUp(title, skip);
    if (err != 0) return fail(err);
    // A hand of another game at the table is passed over, and counted as
    // what it is: the hands after it are read.
    if (otherGame_ != 0) {
      --handIndex_;
      ++result_->otherGameHands[static_cast<ParseError>(otherGame_)];
      otherGame_ = 0;
      continue;
    }
    // A hand passed over is left out of the session, and told.
    if (skip) {
      --handIndex_;
      ++result_->handsLeftOut;
      continue;
    }
    if ((err = seatSection()) != 0) return fail(err);
    if ((err = posts()) != 0) return fail(err);
    if ((err = linesBeforeHoleCards()) != 0) return fail(err);
    headsUp();
    if ((err = actionSection()) != 0) return fail(err);
    err = endOfHand();
    if (err == kDropHand) {
      --handIndex_;
      ++result_->handsLeftOut;
      continue;
    }
    if (err != 0) return fail(err);
  }
}

int FullTiltSession::handSetUp(std::string_view title, bool& skip) {
  titleText_ = std::string(title);
  if (int game = unsupportedGameCode(title); game != 0) {
    if (game != -30) {
      otherGame_ = game;
      return 0;
    }
    if (pos_ >= lines_.size()) return game;
    // A title cut in two: the game may stand on the next line. When that
    // line does not name hold'em either, the hand is of another game.
    const std::string_view next = lines_[pos_];
    if (!contains(next, "Hold'em")) {
      otherGame_ = unsupportedGameCode(next);  // not 0: no "Hold'em" in it
      return 0;
    }
    titleText_ += next;
    ++pos_;
  }

  // Per-hand reset; the seat names carry over to this hand's seat lines.
  const std::array<std::string, kSeats> names = hand_->seat_names;
  hand_->resetHand();
  hand_->seat_names = names;
  handWinnerCount_ = 0;
  currentBets_.fill(0);
  seen_.fill(false);
  allIn_.fill(false);
  allInCount_ = 0;
  leavesAtEnd_.fill(false);
  tableChanged_ = false;
  cancelled_ = false;
  lastAnte_ = 0;
  buttonLineSeen_ = false;
  noButtonLine_ = true;

  Scanner sc(titleText_);
  sc.setSkipsBlanks(false);
  // A title without its hand number is damaged.
  if (!sc.scanPast(" Game #")) return -2;
  sc.scanUpTo(":", &hand_->hand_number_text);
  if (hand_->hand_number_text.empty() || hand_->hand_number_text.size() > kMaxNameBytes) return -2;
  // So is a hand stamped with a moment no calendar has.
  if (std::string_view time, date; titleTimeAndDate(titleText_, time, date) &&
                                   !ParseUtils::possibleDateAndTime(date, time))
    return -2;

  hand_->small_blind_amount = sessionSmallBlind_;
  hand_->big_blind_amount = sessionBigBlind_;
  if (matrix_) {
    sc.scanPast("), Match ");
    sc.scanPast(" - ");
    sc.setLocation(skipGameField(titleText_, sc.location()));
    readTitleBlinds(sc);
  } else if (tournament()) {
    // A tournament hand names its table.
    std::string table;
    if (!sc.scanPast(", Table ")) return -2;
    sc.scanUpTo(" - ", &table);
    tableChanged_ = !tableName_.empty() && !table.empty() && table != tableName_;
    tableName_ = table;
    sc.scanPast(" - ");
    sc.setLocation(skipGameField(titleText_, sc.location()));
    readTitleBlinds(sc);
    if (tableChanged_) {
      for (int s = 0; s < hand_->table_seat_count; ++s) {
        previousSeatNames_[size_t(s)] = kEmptySeatName;
        if (isPlayerName(hand_->seat_names[size_t(s)]))
          closeOpenStretch(hand_->seat_names[size_t(s)], handIndex_ - 1);
      }
    }
  }

  hand_->ante_amount = 0;
  if (tournament() && containsAfterStart(titleText_, " Ante ")) {
    Scanner ante(titleText_);
    ante.setSkipsBlanks(false);
    ante.scanPast("Ante ");
    const size_t at = ante.location();
    int64_t a = withThousandsWrittenK(titleText_, at, ParseUtils::getIntAmount(ante));
    if (a < 0) {
      skip = true;
      return 0;
    }
    hand_->ante_amount = a;
  }
  hand_->partial_hand = containsAfterStart(titleText_, "(partial)");
  // Each hand is played at the limit its own title states (a tournament of
  // mixed games deals limit and no-limit hold'em).
  hand_->hand_limit_type = titleLimit(titleText_);
  if (hand_->hand_limit_type != limitType_) mixedLimits_ = true;

  textRec(titleText_);
  currentBetAmount_ = 0;
  if (!next()) return -1;
  for (int seat; (seat = hand_->chatLine(line_)) != -1;) {
    chatRec(line_, seat);
    if (!next()) return -1;
  }
  return 0;
}

// ---------------------------------------------------------------------------
// Seat lines

int FullTiltSession::seatSection() {
  hand_->players_dealt = 0;
  newPlayerName_.clear();
  seatLineRead_ = false;
  for (;;) {
    if (atNextTitle()) return -2;
    std::string_view line = line_;
    if (containsAfterStart(line, " sits down")) {
      std::string_view name = nameBefore(line, " sits down");
      addWaiting(name, seatLineRead_ ? handIndex_ : 0, seatLineRead_ ? ac::kJoins : ac::kText);
      rec(-1, ac::kJoins, 0, 0, line, name);
      if (seatLineRead_) rejoinNames_.emplace_back(name);
    } else if (containsAfterStart(line, " adds ")) {
      std::string_view name = nameBefore(line, " adds ");
      int64_t amount = amountAfter(line, " adds ");
      if (amount < 0) return 0;  // the line opens the posts
      int seat = hand_->seatFromName(name);
      if (seat >= 0) {
        rec(seat, ac::kAddsChips, amount, 0, line, name);
      } else if (onWaitingList(name)) {
        rec(-1, ac::kAddsChips, amount, 0, line, name);
      } else {
        if (seatLineRead_) addWaiting(name, handIndex_, ac::kAddsChips);
        rec(-1, ac::kJoins, amount, 0, line, name);
        if (seatLineRead_) rejoinNames_.emplace_back(name);
      }
    } else if (!startsWith(line, "Seat ")) {
      if (containsAfterStart(line, " posts the small blind of ") ||
          containsAfterStart(line, " posts the big blind of ") ||
          containsAfterStart(line, " antes ") || startsWith(line, "The button is in seat #"))
        return 0;
      if (containsAfterStart(line, " seconds left to act")) {
        textRec(line);
      } else if (containsAfterStart(line, " is sitting out")) {
        int seat = hand_->seatFromName(nameBefore(line, " is sitting out"));
        rec(seat, ac::kSitsOut, 0, 0, line);
      } else if (containsAfterStart(line, " has returned") ||
                 containsAfterStart(line, " has reconnected")) {
        std::string_view name = containsAfterStart(line, " has returned")
                                    ? nameBefore(line, " has returned")
                                    : nameBefore(line, " has reconnected");
        int seat = hand_->seatFromName(name);
        rec(seat, ac::kReturns, 0, 0, line);
        if (validSeat(seat)) hand_->seat_status[size_t(seat)] = kSeatDealtIn;
      } else {
        chatRec(line);
      }
    } else {
      // "Seat 3: Ace77 ($10)"
      ++hand_->players_dealt;
      size_t p = 5;
      int64_t number = readPlainInt(line, p);
      if (number < 1 || number > kSeats) return -2;
      const int seat = int(number - 1);
      int colon = ParseUtils::scanForString(": ", line, 0);
      int paren = colon < 0 ? -1 : ParseUtils::stackParenthesis(line, size_t(colon) + 2);
      int64_t stack =
          paren < 0 || !ParseUtils::amountTextWellFormed(line, size_t(paren) + 2)
              ? kUnreadableAmount
              : amountAt(line, size_t(paren) + 2);
      // A seat whose stack cannot be read damages the hand: without it the
      // hand would be read on with a player missing.
      if (stack < 0) return -2;
      if (size_t(paren - colon - 2) > kMaxNameBytes) return -2;
      std::string name(line.substr(size_t(colon) + 2, size_t(paren - colon - 2)));
      hand_->start_stacks[size_t(seat)] = stack;
      hand_->running_stacks[size_t(seat)] = stack;

      serveWaiting(name, seat);
      SessionPlayer* known = player(name);
      bool back = false;
      if (known && !known->stretches.empty()) {
        int hl = known->stretches.back().hl;
        back = hl > 0 && hl < handIndex_;
      }
      hand_->seat_names[size_t(seat)] = name;
      bool rejoining =
          std::find(rejoinNames_.begin(), rejoinNames_.end(), name) != rejoinNames_.end();
      if (!known || back || rejoining || tableChanged_) {
        rejoinNames_.erase(std::remove(rejoinNames_.begin(), rejoinNames_.end(), name),
                           rejoinNames_.end());
        if (known && tableChanged_ && !known->stretches.empty()) {
          SessionStretch& last = known->stretches.back();
          if (last.hl == -1 && last.hf != handIndex_) last.hl = handIndex_ - 1;
        }
        SessionPlayer* p2 = known;
        if (!p2) {
          int index = session_->addPlayer(name);
          p2 = &session_->players[size_t(index)];
          if (handIndex_ == 1)
            p2->si = seat;
          else
            newPlayerName_ = name;
        }
        SessionStretch s;
        s.hf = handIndex_;
        s.hl = -1;
        s.ss = stack;
        s.si = seat;
        s.tn = cutToCodePoints(tableName_, kStretchTableLength);
        p2->stretches.push_back(std::move(s));
      }
      if (contains(line, "is sitting out")) {
        rec(seat, ac::kSitsOut, 0, 0, line);
        hand_->seat_status[size_t(seat)] = kSeatSittingOut;
      } else {
        textRec(line);
        hand_->seat_status[size_t(seat)] = kSeatDealtIn;
      }
      seen_[size_t(seat)] = true;
      seatLineRead_ = true;
    }
    if (!next()) return -1;
  }
}

// ---------------------------------------------------------------------------
// Posts

int FullTiltSession::posts() {
  // Seats not seen in this hand's seat lines are empty; stretches of players
  // whose seat changed hands end.
  if (handIndex_ > 1)
    for (int s = 0; s < kSeats; ++s)
      if (!seen_[size_t(s)]) hand_->seat_names[size_t(s)] = kEmptySeatName;
  for (int s = 0; s < hand_->table_seat_count; ++s) {
    const std::string& prev = previousSeatNames_[size_t(s)];
    if (!isPlayerName(prev) || prev == hand_->seat_names[size_t(s)]) continue;
    if (SessionStretch* st = openStretch(player(prev)))
      st->hl = st->hf == handIndex_ ? handIndex_ : handIndex_ - 1;
  }

  auto seatOf = [&](std::string_view name) { return hand_->seatFromName(name); };
  for (;;) {
    if (atNextTitle()) return -2;
    std::string_view line = line_;
    if (contains(line, kHoleCards)) return 0;
    if (tournament() && hand_->ante_amount >= 1 && containsAfterStart(line, " antes ")) {
      int64_t amount = amountAfter(line, " antes ");
      if (amount >= 0) {
        int seat = seatOf(nameBefore(line, " antes "));
        rec(seat, ac::kAnte, amount, 0, line);
        lastAnte_ = amount;
        if (validSeat(seat)) {
          hand_->running_stacks[size_t(seat)] -= amount;
          if (amount >= hand_->start_stacks[size_t(seat)]) {
            setAllIn(seat);
            rec(seat, ac::kCallAllIn, amount, 0);
            hand_->running_stacks[size_t(seat)] = 0;
          }
        }
      }
    } else if (containsAfterStart(line, " posts the small blind of ") ||
               containsAfterStart(line, " posts the big blind of ")) {
      const bool small = containsAfterStart(line, " posts the small blind of ");
      std::string_view marker = small ? " posts the small blind of " : " posts the big blind of ";
      int64_t amount = amountAfter(line, marker);
      if (amount >= 0) {
        int seat = seatOf(nameBefore(line, marker));
        if (small)
          hand_->small_blind_seat = seat;
        else
          hand_->big_blind_seat = seat;
        rec(seat, small ? ac::kSmallBlind : ac::kBigBlind, amount, 0, line);
        if (!small) currentBetAmount_ = amount;
        if (validSeat(seat)) {
          currentBets_[size_t(seat)] = amount;
          hand_->running_stacks[size_t(seat)] -= amount;
          int64_t blind = small ? hand_->small_blind_amount : hand_->big_blind_amount;
          if (blind + hand_->ante_amount >= hand_->start_stacks[size_t(seat)]) {
            setAllIn(seat);
            rec(seat, ac::kCallAllIn, amount, 0);
          }
        }
      }
    } else if (startsWith(line, "The button is in seat #")) {
      size_t p = 23;
      int64_t b = readPlainInt(line, p);
      if (b >= 1 && b <= kSeats) hand_->button_seat = int(b - 1);
      textRec(line);
      buttonLineSeen_ = true;
      noButtonLine_ = false;
      if (!next()) return -1;
      return 0;
    } else if (containsAfterStart(line, " sits down")) {
      std::string_view name = nameBefore(line, " sits down");
      addWaiting(name, handIndex_, ac::kJoins);
      rejoinNames_.emplace_back(name);
      rec(-1, ac::kJoins, 0, 0, line, name);
    } else if (containsAfterStart(line, " has returned") ||
               containsAfterStart(line, " has reconnected")) {
      std::string_view name = containsAfterStart(line, " has returned")
                                  ? nameBefore(line, " has returned")
                                  : nameBefore(line, " has reconnected");
      int seat = seatOf(name);
      rec(seat, ac::kReturns, 0, 0, line);
      if (validSeat(seat)) hand_->seat_status[size_t(seat)] = kSeatDealtIn;
    } else if (containsAfterStart(line, " is sitting out")) {
      rec(seatOf(nameBefore(line, " is sitting out")), ac::kSitsOut, 0, 0, line);
    } else if (containsAfterStart(line, " adds ")) {
      std::string_view name = nameBefore(line, " adds ");
      int64_t amount = amountAfter(line, " adds ");
      if (amount >= 0) {
        if (onWaitingList(name)) {
          rec(-1, ac::kAddsChips, amount, 0, line, name);
        } else {
          addWaiting(name, handIndex_, ac::kAddsChips);
          int seat = seatOf(name);
          if (seat < 0) {
            rec(-1, ac::kJoins, amount, 0, line, name);
            rejoinNames_.emplace_back(name);
          } else {
            rec(seat, ac::kAddsChips, amount, 0, line, name);
          }
        }
      }
    } else if (int chat = hand_->chatLine(line); chat != -1) {
      chatRec(line, chat);
    } else if (cash() && containsAfterStart(line, " posts ")) {
      int seat = seatOf(nameBefore(line, " posts "));
      const bool dead = contains(line, " posts a dead small blind of ");
      size_t p = size_t(ParseUtils::scanForString(" posts ", line, 0)) + 7;
      while (p < line.size() && !isDigit(line[p])) ++p;
      int64_t amount = p < line.size() ? amountAt(line, p) : kUnreadableAmount;
      if (amount >= 0) {
        rec(seat, ac::kPosts, amount, 0, line);
        if (validSeat(seat)) {
          currentBets_[size_t(seat)] = dead ? 0 : amount;
          hand_->running_stacks[size_t(seat)] -= amount;
        }
      }
    } else if (contains(line, " stands up")) {
      int seat = seatOf(nameBefore(line, " stands up"));
      rec(seat, ac::kLeaves, 0, 0, line);
      if (validSeat(seat) && hand_->seat_status[size_t(seat)] != kSeatSittingOut)
        hand_->seat_status[size_t(seat)] = kSeatBusted;
    } else if (contains(line, "is sitting out")) {
      rec(seatOf(nameBefore(line, " is sitting out")), ac::kSitsOut, 0, 0, line);
    } else if (contains(line, "has returned") || contains(line, "has reconnected")) {
      std::string_view name = contains(line, "has returned") ? nameBefore(line, " has returned")
                                                             : nameBefore(line, " has reconnected");
      int seat = seatOf(name);
      rec(seat, ac::kReturns, 0, 0, line);
      if (validSeat(seat)) hand_->seat_status[size_t(seat)] = kSeatDealtIn;
    } else if (containsAfterStart(line, " seconds left to act")) {
      textRec(line);
    } else if (containsAfterStart(line, " has been canceled") ||
               containsAfterStart(line, " has been cancelled")) {
      cancelled_ = true;
      markPartialNumber();
      return 0;
    } else {
      textRec(line);
    }
    if (!next()) return -1;
  }
}

// ---------------------------------------------------------------------------
// Before the hole cards

int FullTiltSession::linesBeforeHoleCards() {
  hand_->current_street = 0;
  potSoFar_ = lastAnte_ * hand_->players_dealt;
  returnedSeat_ = -1;
  if (hand_->partial_hand) return 0;
  for (;;) {
    if (atNextTitle()) return -2;
    std::string_view line = line_;
    if (contains(line, kHoleCards)) return 0;
    if (isSummaryLine(line)) {
      hand_->current_street = kStreetHandOver;
      hand_->partial_hand = true;
      return 0;
    }
    if (contains(line, "*** FLOP ***") || contains(line, "*** TURN ***") ||
        contains(line, "*** RIVER ***") || contains(line, "*** SHOW DOWN ***")) {
      hand_->current_street = contains(line, "*** FLOP ***")    ? 0
                             : contains(line, "*** TURN ***")  ? 1
                             : contains(line, "*** RIVER ***") ? 2
                                                               : 3;
      hand_->partial_hand = true;
      return 0;
    }
    if (contains(line, "Uncalled bet of ")) {
      hand_->partial_hand = true;
      return 0;
    }
    int seat = seatOfLine(line, true);
    if (seat >= 0) {
      std::string_view rest = line.substr(hand_->seat_names[size_t(seat)].size());
      if (contains(rest, " has returned") || contains(rest, " has reconnected")) {
        returnedSeat_ = seat;
      } else if (contains(rest, " stands up")) {
        rec(seat, ac::kLeaves, 0, 1, line);
        if (hand_->seat_status[size_t(seat)] != kSeatSittingOut)
          hand_->seat_status[size_t(seat)] = kSeatBusted;
      } else if (hand_->chatLine(line) == -1) {
        hand_->partial_hand = true;
        return 0;
      }
    }
    if (returnedSeat_ >= 0) {
      textRec(line, returnedSeat_);
      rec(returnedSeat_, ac::kReturns, 0, 0);
    } else {
      chatRec(line);
    }
    if (!next()) return -1;
  }
}

void FullTiltSession::headsUp() {
  if (hand_->table_seat_count != 2) return;
  if (!buttonLineSeen_) hand_->button_seat = hand_->small_blind_seat;
  if (newPlayerName_.empty()) return;
  for (int s = 0; s < kSeats; ++s) {
    const std::string& n = hand_->seat_names[size_t(s)];
    if (isPlayerName(n) && n != hero_ && n != newPlayerName_) closeOpenStretch(n, handIndex_ - 1);
  }
}

// ---------------------------------------------------------------------------
// Actions

namespace {
// Whether a street header is the one that follows the current street.
bool correctNextStreet(std::string_view header, int currentStreet) {
  switch (currentStreet) {
    case 0:
      return contains(header, "*** FLOP ***");
    case 1:
      return contains(header, "*** TURN ***");
    case 2:
      return contains(header, "*** RIVER ***");
    case 3:
      return contains(header, kSummary) || contains(header, "*** SHOW DOWN ***");
    default:
      return false;
  }
}

// The run a header of a board run twice names ("*** TURN 1 ***", "*** SHOW
// DOWN 2 ***"); 0 for any other header.
int runOfHeader(std::string_view header) {
  const size_t close = header.find(" ***", 4);
  if (close == std::string_view::npos || close < 6 || header[close - 2] != ' ') return 0;
  const char d = header[close - 1];
  return d >= '1' && d <= '9' ? d - '0' : 0;
}

// An action word of a seated player ("Bob folds", "Bob calls $2").
bool isActionWord(std::string_view rest) {
  return startsWith(rest, "folds") || startsWith(rest, "checks") || startsWith(rest, "calls ") ||
         startsWith(rest, "bets ") || startsWith(rest, "raises ");
}
}  // namespace

int FullTiltSession::actionSection() {
  startActionSection();
  const bool partialAtStart = hand_->partial_hand;
  bool firstPass = true;
  size_t examined = 0;  // the line last examined again: never twice
  for (;;) {
    const bool examineCurrent = openingLine(firstPass, partialAtStart, examined);
    firstPass = false;
    if (!examineCurrent) {
      if (!next()) return 0;  // the hand is cut off
      if (hand_->current_street == kStreetHandOver) {
        actionEnded_ = true;
        return 0;
      }
    }
    for (int seat; (seat = hand_->chatLine(line_)) != -1;) {
      chatRec(line_, seat, actionId_);
      if (!next()) return 0;
    }
    if (atNextTitle()) return -2;
    const std::string_view line = line_;
    if (containsAfterStart(line, " has been canceled") ||
        containsAfterStart(line, " has been cancelled"))
      cancelled_ = true;

    const int headerAt =
        startsWith(line, "\"*** SUMMARY") ? 1 : ParseUtils::scanForString("*** ", line, 0);
    const bool header = headerAt >= 0;
    if (!dealt_ && lineBeforeDeal(line, header)) continue;
    if (header) {
      int answer = 0;
      if (streetHeader(line, headerAt, answer)) return answer;
      continue;
    }

    // Action lines.
    const int s = seatOfLine(line, false);
    if (s < 0) {
      otherLine();
      continue;
    }
    const std::string& name = hand_->seat_names[size_t(s)];
    if (line.size() < name.size() + 3) {
      // A client that stopped writing after a name ("Hero ") leaves the
      // hand cut off; such a line inside the hand ends its actions.
      if (onlyBlankLinesLeft()) {
        ranOut_ = true;
        return 0;
      }
      actionEnded_ = true;
      return 0;
    }
    if (line[name.size()] == ':' || containsAfterStart(line, " (Observer): ")) {
      chatRec(line, s, actionId_);
      continue;
    }
    actionLine(s);
  }
}

void FullTiltSession::startActionSection() {
  actionId_ = 1;
  dealt_ = false;
  uncalledToLast_ = false;
  uncalledWritten_ = false;
  won_.fill(0);
  sidePotCount_ = 0;
  sidePotsWon_.clear();
  actionEnded_ = false;
}

bool FullTiltSession::openingLine(bool firstPass, bool partialAtStart, size_t& examined) {
  bool examineCurrent = false;
  std::string_view cur = line_;
  if (noButtonLine_ && firstPass) {
    rec(-1, ac::kActionsOpen, 0, 0);
    noButtonLine_ = false;
    if (partialAtStart) examineCurrent = true;
  } else if (contains(cur, kHoleCards)) {
    textRec(cur);
  } else if (isSummaryLine(cur)) {
    textRec(writtenSummary(cur));
    hand_->partial_hand = true;
    examineCurrent = true;
  } else if (firstPass && partialAtStart) {
    examineCurrent = true;
  }
  if (examineCurrent) {
    if (examined == pos_) examineCurrent = false;
    examined = pos_;
  }
  return examineCurrent;
}

bool FullTiltSession::lineBeforeDeal(std::string_view line, bool header) {
  const bool dealLine = startsWith(line, "Dealt to ");
  int seated = seatOfLine(line, true);
  // A hand without its deal line (the hero did not play it) is read on
  // from its first street header, summary or action, marked partial.
  const bool dealMissing =
      !dealLine &&
      ((header && !contains(line, kHoleCards)) ||
       (seated >= 0 && isActionWord(line.substr(hand_->seat_names[size_t(seated)].size() + 1))));
  if (!dealLine && (inPartialNumbers() || dealMissing)) {
    if (heroSeat_ == -1) heroSeat_ = hand_->seatFromName(hero_);
    if (seated >= 0 || dealMissing) {
      rec(-1, ac::kDeal, 0, 0);
      dealt_ = true;
      for (int s = 0; s < kSeats; ++s)
        hand_->still_in_hand[size_t(s)] = hand_->seat_status[size_t(s)] == kSeatDealtIn;
      markPartialNumber();
    }
    return false;
  }
  if (dealLine) {
    rec(-1, ac::kDeal, 0, 0, line);
    const int bracket = ParseUtils::cardsBracket(line, 9);
    size_t open = bracket < 0 ? std::string_view::npos : size_t(bracket) + 1;
    size_t close = open == std::string_view::npos ? open : line.find(']', open);
    heroSeat_ = hand_->seatFromName(hero_);
    if (heroFirstSeat_ == -1) heroFirstSeat_ = heroSeat_;
    if (close != std::string_view::npos)
      hand_->getHoleCards(line.substr(open + 1, close - open - 1), heroSeat_, 2);
    for (int s = 0; s < kSeats; ++s)
      hand_->still_in_hand[size_t(s)] = hand_->seat_status[size_t(s)] == kSeatDealtIn;
    dealt_ = true;
    noButtonLine_ = false;
    return true;
  }
  chatRec(line);
  noButtonLine_ = false;
  return true;
}

bool FullTiltSession::streetHeader(std::string_view line, int headerAt, int& answer) {
  std::string_view h = headerAt == 1 && line[0] == '"' ? kSummary : line.substr(size_t(headerAt));
  const char c5 = h.size() > 4 ? h[4] : 0;
  const char c6 = h.size() > 5 ? h[5] : 0;
  // A board run twice: the first run's streets are the hand's; the second
  // run's headers and showdown are kept as lines of the hand.
  const int run = runOfHeader(h);
  if (run >= 2 && c5 != 'H' && !(c5 == 'S' && c6 == 'U')) {
    textRec(line, -1, actionId_);
    return false;
  }
  if (c5 != 'S' && c5 != 'H') {
    const int street = hand_->current_street;
    const bool inOrder = run == 1 ? (c5 == 'F' && street == 0) || (c5 == 'T' && street == 1) ||
                                        (c5 == 'R' && street == 2)
                                  : correctNextStreet(h, street);
    if (inOrder) {
      rec(-1, ac::kEndOfStreet, 0, actionId_);
      hand_->nextStreet();
    } else {
      // Out of order (a board run twice, "*** TURN 1 ***"): the hand is
      // partial and stays on its street. The betting already recorded there
      // is kept; the header follows it as one more step of the street.
      hand_->partial_hand = true;
      markPartialNumber();
    }
    currentBets_.fill(0);
    if (hand_->current_street == kStreetHandOver) {
      hand_->partial_hand = true;
      return false;
    }
    if (inOrder) {
      rec(-1, ac::kDeal, 0, 1, line);
      actionId_ = 2;
    } else {
      rec(-1, ac::kDeal, 0, actionId_, line);
      ++actionId_;
    }
    if (c5 == 'F') {
      size_t p = line.find("*** [");
      if (p != std::string_view::npos) hand_->getFlopCards(line.substr(p + 5), 3);
    } else {
      size_t first = line.find('[');
      size_t second = first == std::string_view::npos ? first : line.find('[', first + 1);
      if (second != std::string_view::npos) {
        // The turn card when the header is the turn, the river otherwise.
        const int saved = hand_->current_street;
        hand_->current_street = c5 == 'T' ? 2 : 3;
        hand_->getTurnOrRiverCard(line.substr(second + 1));
        hand_->current_street = saved;
      }
    }
  } else if (c5 == 'H') {
    rec(-1, ac::kDeal, 0, actionId_, line);
    ++actionId_;
  } else if (c6 == 'H') {
    rec(-1, ac::kShowdown, 0, actionId_, line);
  } else {
    answer = summary();
    return true;
  }
  return false;
}

void FullTiltSession::actionLine(int s) {
  const std::string_view line = line_;
  const size_t su = size_t(s);
  const std::string_view rest = line.substr(hand_->seat_names[su].size() + 1);
  const bool allIn = contains(line, "and is all in");
  auto generic = [&](int code, int64_t amount) {
    rec(s, code, amount, actionId_, line);
    if (code != ac::kText) ++actionId_;
  };
  int64_t& running = hand_->running_stacks[su];
  switch (rest[0]) {
    case 'b': {
      int64_t bet = amountAfter(rest, "bets ");
      if (bet < 0) return;
      potSoFar_ = potSoFar_ - currentBets_[su] + bet;
      currentBetAmount_ = currentBets_[su] = bet;
      running -= bet;
      if (allIn) setAllIn(s);
      const int id = actionId_;
      generic(allIn ? ac::kBetAllIn : ac::kBet, bet);
      if (hand_->current_street == 3 && bet <= potSoFar_) rec(s, ac::kRiverValueBet, 0, id);
      return;
    }
    case 'c': {
      if (rest.size() > 1 && rest[1] == 'h') {
        generic(ac::kCheck, 0);
        return;
      }
      if (contains(rest, "calls ")) {
        int64_t amount = amountAfter(rest, "calls ");
        if (amount < 0) return;
        currentBets_[su] += amount;
        potSoFar_ += amount;
        running = amount >= running ? 0 : running - amount;
        if (allIn) setAllIn(s);
        generic(allIn ? ac::kCallAllIn : ac::kCall, amount);
        return;
      }
      generic(ac::kText, 0);
      hand_->partial_hand = true;
      return;
    }
    case 'f':
      generic(ac::kFold, 0);
      hand_->fold_streets[su] = hand_->current_street;
      hand_->still_in_hand[su] = false;
      return;
    case 'r': {
      int64_t to = amountAfter(rest, "raises to ");
      if (to < 0) return;
      const int64_t bet = currentBets_[su];
      const bool capped = running + bet <= to;
      const int64_t x = capped ? running + bet : to;
      running = capped ? 0 : running - (x - bet);
      potSoFar_ += x - bet;
      currentBetAmount_ = currentBets_[su] = x;
      if (allIn) setAllIn(s);
      generic(allIn ? ac::kRaiseAllIn : ac::kRaise, x);
      return;
    }
    case 's': {
      if (startsWith(rest, "shows [")) {
        textRec(line, s, actionId_);
        if (uncalledToLast_) rec(s, ac::kShowsUncalled, 0, actionId_);
        hand_->getHoleCards(rest.substr(7), s, 2);
      } else if (startsWith(rest, "stands up")) {
        standingUp(s);
      }
      return;  // any other "s" line is dropped
    }
    case 't':
    case 'w': {
      const bool tie = rest[0] == 't';
      if (!startsWith(rest, tie ? "ties for" : "wins")) {
        generic(ac::kText, 0);
        return;
      }
      // The amount's parenthesis follows the name, which may hold one.
      size_t paren = line.find('(', line.size() - rest.size());
      int64_t amount =
          paren == std::string_view::npos ? kUnreadableAmount : amountAt(line, paren + 1);
      if (amount < 0) return;
      if (tie) {
        rec(s, ac::kTie, amount, actionId_, line);
        if (contains(line, " ties for side pot #"))
          ++sidePotCount_;
        else if (contains(line, " ties for the side pot "))
          sidePotCount_ = 1;
      } else {
        rec(s, ac::kCollected, amount, actionId_);
        if (amount == hand_->big_blind_amount && s == hand_->big_blind_seat &&
            hand_->current_street == 0)
          rec(s, ac::kBigBlindWalk, amount, actionId_);
        if (int p = ParseUtils::scanForString(" wins side pot #", line, 0); p >= 0) {
          size_t at = size_t(p) + 16;
          std::string number = at < line.size() ? std::string(1, line[at]) : std::string();
          sidePotsWon_ += number;
          rec(s, ac::kSidePot, amount, actionId_, line, number);
        } else if (contains(line, " wins the side pot ")) {
          rec(s, ac::kSidePot, amount, actionId_, line, "1");
        } else {
          rec(s, ac::kMainPot, amount, actionId_, line);
        }
      }
      running += amount;
      won_[su] += amount;
      if (amount == 0) hand_->partial_hand = true;
      addWinner(s);
      // What the seat took from every pot it won or tied (its share of the
      // rake follows it).
      hand_->collected_amounts[su] += amount;
      return;
    }
    case 'i':
    case 'h': {
      if (contains(rest, "is sitting out")) {
        rec(s, ac::kSitsOut, 0, actionId_, line);
        if (cash() && hand_->start_stacks[su] > 0 && running < 1)
          rec(s, ac::kCashBustOut, 0, actionId_);
      } else if (contains(rest, "has returned") || contains(rest, "has reconnected")) {
        rec(s, ac::kReturns, 0, actionId_, line);
      } else if (contains(rest, "seconds left to act") || contains(rest, "has timed out") ||
                 contains(rest, "has requested")) {
        textRec(line, s, 0);
      } else {
        textRec(line, s, actionId_);
      }
      return;
    }
    default:
      generic(ac::kText, 0);
      return;
  }
}

void FullTiltSession::standingUp(int s) {
  const size_t su = size_t(s);
  SessionPlayer* p = player(hand_->seat_names[su]);
  if (p && !p->stretches.empty()) p->stretches.back().hl = handIndex_;
  if ((cash() || allIn_[su]) && !playerWonOrTied(s)) {
    if (tournament()) {
      rec(s, ac::kBustOut, 0, actionId_, line_);
      if (p) p->bo = handIndex_;
      if (hand_->seat_status[su] != kSeatSittingOut) hand_->seat_status[su] = kSeatBusted;
      addBusted(s);
    } else {
      rec(s, ac::kLeaves, 0, actionId_, line_);
      leavesAtEnd_[su] = false;
    }
  } else if (hand_->players_dealt - 1 != hand_->busted_count) {
    textRec(line_, -1, actionId_);
    leavesAtEnd_[su] = true;
    hand_->seat_status[su] = kSeatEmpty;
    if (s == heroSeat_) {
      for (int o = 0; o < kSeats; ++o) {
        if (o == s || hand_->seat_status[size_t(o)] == kSeatEmpty) continue;
        SessionPlayer* other = player(hand_->seat_names[size_t(o)]);
        if (other && !other->stretches.empty()) other->stretches.back().hl = handIndex_;
      }
    }
  } else {
    ++actionId_;
    rec(s, ac::kTournamentWon, 0, actionId_);
    winnerSeat_ = s;
    leavesAtEnd_[su] = false;
  }
}

void FullTiltSession::otherLine() {
  const std::string_view line = line_;
  if (containsAfterStart(line, " sits down")) {
    std::string_view name = nameBefore(line, " sits down");
    addWaiting(name, handIndex_, ac::kJoins);
    rejoinNames_.emplace_back(name);
    if (lastCode_ == ac::kBustOut) ++actionId_;
    rec(-1, ac::kJoins, 0, actionId_, line, name);
  } else if (containsAfterStart(line, " adds ")) {
    std::string_view name = nameBefore(line, " adds ");
    int64_t amount = amountAfter(line, " adds ");
    if (amount < 0) return;
    if (onWaitingList(name)) {
      rec(-1, ac::kAddsChips, amount, actionId_, line, name);
      return;
    }
    addWaiting(name, handIndex_, ac::kAddsChips);
    int seat = hand_->seatFromName(name);
    if (seat < 0) {
      rec(-1, ac::kJoins, amount, actionId_, line, name);
      rejoinNames_.emplace_back(name);
    } else {
      rec(seat, ac::kAddsChips, amount, actionId_, line, name);
    }
  } else if (startsWith(line, "Uncalled bet of ")) {
    uncalledWritten_ = true;
    int64_t amount = amountAt(line, 16);
    int to = ParseUtils::scanForString("returned to ", line, 0);
    if (amount < 0) return;
    std::string_view name = to < 0 ? std::string_view() : trimBlanks(line.substr(size_t(to) + 12));
    int seat = name.empty() ? -1 : hand_->seatFromName(name);
    const bool last = hand_->playersStillIn() == 1;
    if (seat < 0) {
      rec(-1, last ? ac::kUncontested : ac::kBetReturned, amount, actionId_, line);
      return;
    }
    if (last) {
      rec(seat, ac::kUncontested, amount, actionId_, line);
      uncalledToLast_ = true;
    } else {
      clearAllIn(seat);
      rec(seat, ac::kBetReturned, amount, actionId_, line);
    }
    hand_->running_stacks[size_t(seat)] += amount;
  } else if (contains(line, "Uncalled bet of ") && containsAfterStart(line, " (Observer): ")) {
    chatRec(line, -1, actionId_);
  } else {
    textRec(line, -1, actionId_);
  }
}

// ---------------------------------------------------------------------------
// Summary

int FullTiltSession::summary() {
  std::string text(writtenSummary(line_));
  bool totalRead = false;
  bool boardRead = false;
  for (;;) {
    // The end of the lines ends the summary like a blank line: a file's last
    // hand is complete once its summary has been written.
    if (!next()) break;
    const std::string_view line = line_;
    // The next hand's title ends the summary; it is read again from there.
    if (startsWith(line, kTitlePrefix)) {
      --pos_;
      break;
    }
    if (int seat = hand_->chatLine(line); seat != -1) {
      chatRec(line, seat, actionId_);
      continue;
    }
    text += '\n';
    text += line;
    if (startsWith(line, "Total pot ")) {
      int64_t total = amountAt(line, 10);
      if (total < 0) continue;
      totalRead = true;
      rec(-1, ac::kTotalPot, total, actionId_);
      hand_->total_pot = total;
      hand_->rake_amount = 0;
      if (total == 0 && !hand_->partial_hand && hand_->current_street == 0)
        rec(-1, ac::kBigBlindWalk, 0, actionId_);
      if (!hand_->partial_hand && cash()) {
        int64_t rake = amountAfter(line, "Rake ");
        if (rake < 0) continue;
        hand_->rake_amount = rake;
        if (rake != 0) rec(-1, ac::kRake, rake, actionId_);
      }
      if (sidePotCount_ > 0) {
        constexpr std::string_view kSidePot = " Side pot ";
        for (int p = ParseUtils::scanForString(kSidePot, line, 0); p >= 0;
             p = ParseUtils::scanForString(kSidePot, line, p + 1)) {
          size_t at = size_t(p) + kSidePot.size();
          std::string number = "1";
          if (sidePotCount_ != 1) {
            number = at < line.size() ? std::string(1, line[at]) : std::string();
            size_t blank = line.find(' ', at);
            at = blank == std::string_view::npos ? line.size() : blank + 1;
          }
          // A pot won outright has its record from the "wins" line.
          if (number.size() == 1 && sidePotsWon_.find(number[0]) != std::string::npos) continue;
          int64_t amount = amountAt(line, at);
          if (amount >= 0) rec(-1, ac::kSidePot, amount, actionId_, {}, number);
        }
      }
    } else if (startsWith(line, "Board: [")) {
      // A board run twice is written once a run: the hand's is the first.
      if (!boardRead) hand_->getFTBoardCards(line, 8);
      boardRead = true;
    } else if (startsWith(line, "Seat ")) {
      size_t p = 5;
      int64_t number = readPlainInt(line, p);
      if (number < 1 || number > kSeats) continue;
      summaryCollection(line, int(number - 1));
      summarySittingOut(line, int(number - 1));
      size_t cards = line.find("showed [");
      if (cards != std::string_view::npos)
        cards += 8;
      else if ((cards = line.find("mucked [")) != std::string_view::npos)
        cards += 8;
      if (cards != std::string_view::npos)
        hand_->getHoleCards(line.substr(cards), int(number - 1), 2);
    }
  }

  if (totalRead) returnUnwrittenUncalledBet();
  bool first = true;
  for (int s = 0; s < kSeats; ++s) {
    if (!leavesAtEnd_[size_t(s)]) continue;
    if (first) ++actionId_;
    first = false;
    hand_->seat_status[size_t(s)] = kSeatEmpty;
    rec(s, ac::kLeaves, 0, actionId_);
  }
  if (tournament() && allInCount_ > 0) {
    for (int s = 0; s < hand_->table_seat_count; ++s) {
      if (!allIn_[size_t(s)] || playerWonOrTied(s)) continue;
      SessionPlayer* p = player(hand_->seat_names[size_t(s)]);
      if (!p) continue;
      p->bo = handIndex_;
      if (!isBusted(s)) {
        if (hand_->seat_status[size_t(s)] != kSeatSittingOut)
          hand_->seat_status[size_t(s)] = kSeatBusted;
        addBusted(s);
        rec(s, ac::kBustOut, 0, actionId_);
      }
    }
    if (winnerSeat_ < 0 && hand_->players_dealt - 1 == hand_->busted_count) {
      for (int s = 0; s < kSeats; ++s) {
        if (hand_->running_stacks[size_t(s)] > 0) {
          rec(s, ac::kTournamentWon, 0, actionId_);
          winnerSeat_ = s;
          break;
        }
      }
    }
  }
  rec(-1, ac::kEndOfHand, 0, actionId_, text);
  rec(-1, ac::kEndOfStreet, 0, actionId_);
  hand_->current_street = kStreetHandOver;
  actionEnded_ = true;
  return 0;
}

// A seat whose summary line says it "is sitting out" was not dealt in,
// even when its seat line did not say so (a button that sat out): it put
// nothing in and is no hand of its player.
void FullTiltSession::summarySittingOut(std::string_view line, int seat) {
  const size_t su = size_t(seat);
  if (!endsWith(line, " is sitting out") || hand_->seat_status[su] != kSeatDealtIn) return;
  if (hand_->running_stacks[su] != hand_->start_stacks[su] || playerWonOrTied(seat)) return;
  hand_->seat_status[su] = kSeatSittingOut;
  hand_->still_in_hand[su] = false;
}

// Some hands carry no "wins" line: the pot a seat took shows only in its
// summary line ("Seat 5: X collected ($41.80), mucked"). Such a collection
// counts as the seat's win, so its stack and the tournament bust-outs stay
// right.
void FullTiltSession::summaryCollection(std::string_view line, int seat) {
  if (playerWonOrTied(seat) || !isPlayerName(hand_->seat_names[size_t(seat)])) return;
  int at = ParseUtils::scanForString(" collected (", line, 0);
  size_t from = at >= 0 ? size_t(at) + 12 : 0;
  if (at < 0) {
    at = ParseUtils::scanForString(" and won (", line, 0);
    if (at < 0) return;
    from = size_t(at) + 10;
  }
  int64_t amount = amountAt(line, from);
  if (amount <= 0) return;
  rec(seat, ac::kCollected, amount, actionId_);
  rec(seat, ac::kMainPot, amount, actionId_, line);
  hand_->running_stacks[size_t(seat)] += amount;
  won_[size_t(seat)] += amount;
  hand_->collected_amounts[size_t(seat)] = amount;
  addWinner(seat);
}

// Some hands give back the part of a bet nobody matched without an
// "Uncalled bet" line (a big blind whose caller timed out).
void FullTiltSession::returnUnwrittenUncalledBet() {
  if (uncalledWritten_ || hand_->partial_hand) return;
  const HandBuilder::UnwrittenReturn r = hand_->unwrittenReturn(won_, hand_->total_pot);
  if (r.seat < 0) return;
  rec(r.seat, hand_->playersStillIn() == 1 ? ac::kUncontested : ac::kBetReturned, r.amount,
      actionId_);
  hand_->running_stacks[size_t(r.seat)] += r.amount;
}

// ---------------------------------------------------------------------------
// End of a hand, end of the session

int FullTiltSession::endOfHand() {
  if (cancelled_) hand_->partial_hand = true;
  if (!actionEnded_) return -1;
  bool anyStack = false;
  for (int s = 0; s < kSeats; ++s)
    if (hand_->start_stacks[size_t(s)] >= 1) anyStack = true;
  if (!anyStack) return kDropHand;
  if (hand_->busted_count > 0) hand_->updateBustoutStack();
  const bool partial = hand_->partial_hand || inPartialNumbers();
  if (!hand_->addHandToDict(*session_, handIndex_)) return -2;
  int occupied = 0;
  for (int s = 0; s < hand_->table_seat_count; ++s) {
    const std::string& name = hand_->seat_names[size_t(s)];
    if (!isPlayerName(name)) continue;
    int index = session_->findPlayer(name);
    if (index >= 0 && session_->setSeatPlayer(handIndex_, s, index)) ++occupied;
  }
  previousSeatNames_ = hand_->seat_names;
  if (occupied < 2 && !partial) return -2;
  if (tournament() && hand_->table_seat_count == hand_->players_dealt) finalTableHand_ = handIndex_;
  return 0;
}

int FullTiltSession::sessionEnd() {
  SessionHeader& h = session_->header;
  const int seats = hand_->table_seat_count;
  h.ti = displayTitle_;
  h.sc = seats;
  h.bu = ParseUtils::formatFloat(buyin_);
  h.fe = ParseUtils::formatFloat(fee_);
  h.dt = sessionDate_;
  h.pn = hero_;
  h.hs = heroFirstSeat_;
  h.sn = locale_ == "fr_FR" ? "FF" : "FT";
  h.si = sessionId_;
  h.rm = hand_->real_money;
  h.sd = hand_->amounts_have_cents;
  h.cs = currencySymbol_ == 2 ? 2 : 1;
  session_->finish();

  int finalTable = 0;
  if (tournament() && int(session_->players.size()) > hand_->players_dealt &&
      hand_->players_dealt < seats / 2) {
    finalTable = finalTableHand_;
    if (SessionPlayer* hero = player(hero_); hero && !hero->stretches.empty())
      finalTable = std::max(finalTable, hero->stretches.back().hf);
    if (finalTable == 1) finalTable = 0;
  }
  h.st = hand_->session_type == 1   ? "Cash"
         : hand_->session_type == 3 ? "SNG"
         : seats == 2              ? "HU"
                                   : "MTT";
  h.m1 = deepStack_ ? "ds" : shallowStack_ ? "ss" : "ns";
  h.m2 = turbo_ ? "tu" : superTurbo_ ? "st" : "ns";
  h.m3 = tierPosition_ > 0 ? "ti" : "ns";
  h.sf = turbo_ ? "tu" : superTurbo_ ? "st" : deepStack_ ? "ds" : tierPosition_ > 0 ? "ti" : "";
  if (winnerSeat_ >= 0 && validSeat(winnerSeat_) &&
      isPlayerName(hand_->seat_names[size_t(winnerSeat_)]))
    h.tw = hand_->seat_names[size_t(winnerSeat_)];
  // A session whose hands are played at more than one limit is mixed.
  const int game = mixedLimits_ ? 4 : limitType_;
  hand_->session_game_type = game;
  h.gt = game == 4 ? "mh" : game == 2 ? "nl" : game == 3 ? "ph" : "lh";
  if (cash()) (game == 1 ? h.ll : h.nb) = blindsText_;

  SessionEntry e;
  e.setDate(h.dt);
  e.setHeroName(h.pn);
  e.setSeats(seats);
  if (!h.tw.empty()) e.setTournamentWinner(h.tw);
  if (finalTable > 0) e.setFinalTableHand(finalTable);
  if (h.m1 != "ns") e.setStackDepth(h.m1);
  if (h.m2 != "ns") e.setSpeed(h.m2);
  if (h.m3 != "ns") e.setTier(h.m3);
  e.setSessionType(h.st);
  e.setSite(h.sn);
  e.setParseState(SessionEntry::ParseState::New);
  e.setPlayerCount(static_cast<int>(session_->players.size()));
  if (!h.ll.empty()) e.setLimitStakes(h.ll);
  if (!h.nb.empty()) e.setNoLimitBlinds(h.nb);
  if (h.rm) e.setRealMoney(true);
  if (h.cs != 1) e.setCurrency(h.cs);
  e.setGame(*h.gt);
  result_->entry = std::move(e);
  result_->hudTable = tableName_;
  return 0;
}

// ---------------------------------------------------------------------------
// ParseFullTilt

void ParseFullTilt::setLocaleFromSite(int site) {
  parser_locale_string_ = site == 3 ? "fr_FR" : site == 4 ? "it_IT" : "en_US";
}

void ParseFullTilt::removeBOMcharacters(std::vector<std::string>& lines) {
  for (std::string& line : lines) {
    if (line.empty()) {
      line = "\n";
      continue;
    }
    removeLeadingMark(line);
  }
}

int ParseFullTilt::getCurrencySymbolInFileLines(const std::vector<std::string>& lines) {
  const size_t n = std::min<size_t>(lines.size(), 100);
  for (size_t i = 0; i < n; ++i) {
    const std::string& l = lines[i];
    bool dollar = ParseUtils::scanForString("$", l, 1) >= 1;
    bool euro = ParseUtils::scanForString(kEuroSign, l, 1) >= 1;
    if (dollar || euro) return dollar ? 1 : 2;
  }
  return 0;
}

bool ParseFullTilt::updateSeat(int seat, std::string_view name, SessionFile& session, int handId) {
  if (handId < 1 || size_t(handId) > session.hands.size() || seat < 0 || seat >= kMaxSeats)
    return false;
  bool changed = false;
  for (auto& street : session.hands[size_t(handId) - 1].streets)
    for (SessionAction& a : street)
      if ((a.ac == ac::kJoins || a.ac == ac::kAddsChips) && a.ch == name) {
        a.pl = seat;
        changed = true;
      }
  return changed;
}

int ParseFullTilt::parseOnce(std::vector<std::string>& lines, std::string_view sessionId,
                             FullTiltParseResult& result, bool& ranOut) {
  result.session = SessionFile();
  result.entry = SessionEntry();
  FullTiltSession session(hand_, parser_locale_string_, sessionId, result);
  int err = session.run(lines);
  ranOut = session.ranOut();
  result.failedTitle = err != 0 ? session.failedTitle() : std::string();
  return err;
}

FullTiltParseResult ParseFullTilt::parse(std::vector<std::string> lines, std::string_view sessionId,
                                         const FullTiltParseOptions& options) {
  FullTiltParseResult result;
  bool ranOut = false;
  // The parse takes the lines over; a live file keeps them for a second try.
  std::vector<std::string> kept;
  if (options.liveFile) kept = lines;
  result.error = static_cast<ParseError>(parseOnce(lines, sessionId, result, ranOut));
  size_t last = kept.size();
  while (last > 0 && !startsWith(kept[last - 1], kTitlePrefix)) --last;
  // A last hand written whole that does not read is damaged, not unfinished.
  if (result.error == kParseTruncated && ranOut && options.liveFile && last > 0 &&
      !ParseUtils::handWrittenWhole(std::span<const std::string>(kept).subspan(last - 1))) {
    result.cutOff = true;
    lines = std::move(kept);
    // The client may still be writing the last hand: parse the hands before
    // it and leave it for a later import.
    size_t firstTitle = 0;
    while (firstTitle < lines.size() && !startsWith(lines[firstTitle], kTitlePrefix)) ++firstTitle;
    if (last > 0 && last - 1 > firstTitle) {
      lines.resize(last - 1);
      FullTiltParseResult retry;
      bool again = false;
      retry.error = static_cast<ParseError>(parseOnce(lines, sessionId, retry, again));
      if (retry.ok()) {
        result = std::move(retry);
        result.lastHandCutOff = true;
      } else {
        result.cutOff = false;  // damaged before it
      }
    }
  }
  return result;
}

ParseResult ParseFullTilt::parse(const ParseInput& input) {
  FullTiltParseOptions options;
  options.liveFile = input.liveFile;
  return parse(std::vector<std::string>(input.lines.begin(), input.lines.end()),
               input.sessionName, options);
}

FullTiltParseResult parseFullTiltFile(const std::string& path, std::string_view sessionId,
                                      const FullTiltParseOptions& options) {
  std::optional<std::vector<std::string>> lines = readHandHistoryLines(path);
  if (!lines) {
    FullTiltParseResult r;
    r.error = kParseTruncated;
    return r;
  }
  HandBuilder hand;
  ParseFullTilt parser(hand);
  parser.setLocaleFromSite(ParseUtils::getSite(*lines));
  return parser.parse(std::move(*lines), sessionId, options);
}

// ---------------------------------------------------------------------------
// The session held open for the live following

FullTiltOpenSession::FullTiltOpenSession(HandBuilder& hand, const std::string& locale,
                                         std::string_view sessionId, ParseResult& result)
    : session_(std::make_unique<FullTiltSession>(hand, locale, sessionId, result)) {}
FullTiltOpenSession::FullTiltOpenSession(const FullTiltOpenSession& other)
    : session_(std::make_unique<FullTiltSession>(*other.session_)) {}
FullTiltOpenSession::~FullTiltOpenSession() = default;
int FullTiltOpenSession::begin(std::vector<std::string>& input) { return session_->begin(input); }
int FullTiltOpenSession::more(std::vector<std::string>& cleaned) { return session_->more(cleaned); }
int FullTiltOpenSession::finish() { return session_->finish(); }
bool FullTiltOpenSession::ranOut() const { return session_->ranOut(); }
const std::vector<std::string>& FullTiltOpenSession::lines() const { return session_->lines(); }
void FullTiltOpenSession::dropLines() { session_->dropLines(); }
void FullTiltOpenSession::rebind(HandBuilder& hand, ParseResult& result) {
  session_->rebind(hand, result);
}
std::vector<FullTiltFixUp>& FullTiltOpenSession::fixUps() { return session_->fixUps(); }
const std::vector<WaitingPlayer>& FullTiltOpenSession::waiting() const {
  return session_->waiting();
}
const std::string& FullTiltOpenSession::failedTitle() const { return session_->failedTitle(); }

}  // namespace tarnwick
