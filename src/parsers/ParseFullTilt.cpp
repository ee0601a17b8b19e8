// The Full Tilt hand-history parser: a table file's session set-up from its
// first title, each hand's title, seats, posts, summary and end, the
// session's end, and the parser's entry points (ParseFullTilt, the held-open
// parse of a followed table). The streets' actions are in FullTiltActions.cpp.

#include "parsers/ParseFullTilt.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <ctime>
#include <optional>

#include "model/SessionEntry.h"
#include "parsers/FullTiltOpenSession.h"
#include "parsers/FullTiltPartialHands.h"
#include "parsers/FullTiltSession.h"
#include "parsers/FullTiltText.h"
#include "platform/log/Log.h"
#include "platform/text/CForms.h"
#include "platform/text/Decode.h"
#include "platform/time/CivilTime.h"

namespace tarnwick {

namespace {

// A date as read from the words of a title. Each field is checked against its own range only, so a
// 31st passes for whatever month stands before it.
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
  // Takes at most the given number of digits and leaves the rest in place. For "21, 2010" the day
  // stops at the comma; for "210," it takes 21 and the comma expected next is then missing, so the
  // date is refused. No digit at all fails even where 0 is in range.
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

// ---------------------------------------------------------------------------
// Session set-up

int FullTiltSession::run(std::vector<std::string>& input) {
  // A result other than 0 stops the run at once, so the session header and the list entry are
  // filled in only after the hand loop has reached the end of the lines without an error.
  if (int err = setUp(input); err != 0) return err;
  if (int err = handLoop(); err != 0) return err;
  return sessionEnd();
}

// Prepares what the hand loop relies on: the hero, the session's title and its flags, the
// currency, the cleaned lines in lines_ and the table size. The input is edited in place on the
// way, so a caller that needs the lines again must keep a copy. The order of the steps matters,
// since the later ones read fields set by the earlier ones.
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
  // With no hold'em title in the lines the first title is taken, so that its game code can be
  // returned below as the reason for the refusal. It is a copy, and so outlives the removal of
  // lines from input.
  title_ = firstHoldem != input.end() ? *firstHoldem : *firstTitle;

  hand_->resetSession();
  hand_->session_type = ParseUtils::getFTSessionTypeFromTitle(title_);
  if (int game = unsupportedGameCode(title_); game != 0) return game;

  // Title flags.
  const std::string& t = title_;
  superTurbo_ = containsAfterStart(t, "Super Turbo") || containsAfterStart(t, "super turbo");
  // "Super Turbo" contains "Turbo", so the longer flag is tested first and rules out the shorter
  // one. The two are never both set.
  turbo_ = !superTurbo_ && (containsAfterStart(t, "Turbo") || containsAfterStart(t, "turbo"));
  deepStack_ = containsAfterStart(t, "(deep") || containsAfterStart(t, ", deep");
  shallowStack_ = containsAfterStart(t, "(shallow") || containsAfterStart(t, ", shallow");
  tierPosition_ = ParseUtils::scanForString(" Tier ", t, 0);
  // Real money needs a currency sign in the title as well as the absence of the play-money words;
  // a title with neither counts as play money.
  hand_->real_money = !contains(t, "Play Chip") && !contains(t, "Play Money") &&
                     (contains(t, "$") || contains(t, kEuroSign));

  ParseFullTilt::removeBOMcharacters(input);
  // Blank lines carry nothing: some files have one after every line, and a
  // hand ends at the next title or the end of the lines, never at a blank.
  std::erase_if(input, isBlankLine);
  // Has to be known before the title is read for its amounts: the search for the fee looks for
  // this sign.
  currencySymbol_ = ParseFullTilt::getCurrencySymbolInFileLines(input);
  const PartialHandOptions options = partialOptions();
  lines_.reserve(input.size() + 16);
  // From here on the hands are read from lines_, not from input. Hands left out at this step are
  // counted in the same handsLeftOut that the hand loop adds to.
  if (int err = reconstructPartialHandStacks(input, lines_, options, hand_->partial_hand_numbers,
                                            &failedTitle_, &result_->handsLeftOut);
      err != 0)
    return err;

  // Up to the table size, what fails is the first hand's.
  if (int err = readTitleStakesAndDate(title_); err != 0) {
    // Only -2 says that this title is damaged. The other refusal, -34, leaves failedTitle_ as it
    // is.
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
  // If the seats up to the highest number are all taken, that number is the size: five players in
  // seats 1 to 5 give 5. Otherwise it is rounded up to 2, 6 or 9: three players with the highest
  // in seat 5 give 6, and a highest seat of 8 with seats free below it gives 9.
  int size = n == hand_->players_dealt ? n : n > 6 ? 9 : n > 2 ? 6 : 2;
  hand_->table_seat_count = std::clamp(size, 2, kSeats);

  // The first hand has no hand before it, so posts() must find no former player here whose stretch
  // it would close.
  previousSeatNames_.fill(kEmptySeatName);
  hand_->resetHand();
  return 0;
}

// Reads the title with a scanner that mostly moves forward: names, then stakes, then time and
// date. Each part starts where the one before it stopped, so a step added or left out shifts what
// follows. Returns 0, -2 for a title that cannot be read, or -34 for one priced in " EUR".
int FullTiltSession::readTitleStakesAndDate(const std::string& t) {
  // Limit.
  limitType_ = titleLimit(t);
  hand_->session_game_type = limitType_;

  // Buy-in and fee.
  bool free = false;
  // One of these words anywhere past the start of the title means that no buy-in or fee is read,
  // and the " EUR" refusal is passed over too.
  for (std::string_view w : {"Play Money", "Freeroll", "Giveaway", "Guarantee", "Play Chip", "FTP"})
    if (containsAfterStart(t, w)) free = true;
  if (!free) {
    if (containsAfterStart(t, " EUR")) return -34;
    if (tournament()) {
      const char separator = locale_ == "fr_FR" ? ',' : '.';
      Scanner sc(t);
      sc.setSkipsBlanks(false);
      // Moves past the currency sign and blanks to the next digit, or to the end of the title if
      // there is none.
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
        // In "$10 + $1" the scan stops just past the 10 and the plus is the next character but
        // one, within the three looked at. The fee is then the number after it, here 1. A plus
        // further along belongs to something else and is not taken for a fee.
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
    // The scanner went past the "), " in front of the word Match, so the name kept for the table
    // begins with that word.
    sc.scanUpTo(" - ", &tableName_);
    // The tournament name stands before the table name in the title, so the scanner goes back to
    // the start for it.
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
  // The stakes may stand before or after the game name. skipGameField moves the location only if a
  // game name is there, and gameFirst remembers that for the date below, where the number of
  // separators to pass depends on it.
  if (sc.scanPast("- ")) {
    size_t p = skipGameField(t, sc.location());
    gameFirst = p != sc.location();
    sc.setLocation(p);
  }
  int64_t sb, bb;
  // The places where the amounts start are kept, because withThousandsWrittenK looks at the
  // written text again after the scanner has moved past it.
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
  // Cash amounts are held in hundredths and tournament chips in whole units, so an amount written
  // in thousands has to be scaled differently for each.
  const int64_t unitsPerOne = cash() ? 100 : 1;
  sb = withThousandsWrittenK(t, sbAt, sb, unitsPerOne);
  bb = withThousandsWrittenK(t, bbAt, bb, unitsPerOne);
  // A negative amount stands for one that could not be read. Without both blinds the title is
  // taken as damaged.
  if (sb < 0 || bb < 0) return -2;
  sessionSmallBlind_ = sb;
  sessionBigBlind_ = bb;
  if (cash()) blindsText_ = ParseUtils::getBlindsText(sb, bb);

  // Date and time: past the stakes and the game name (only the stakes when
  // the game came first), the time, then "- " and the date.
  sc.scanPast("- ");
  // In "$1/$2 - No Limit Hold'em - 20:15:00 ET - 2009/03/05" the first separator ends the stakes
  // and this one ends the game name. With the game name in front it has been passed already, and a
  // second step would skip the time.
  if (!gameFirst) sc.scanPast("- ");
  std::string timeText;
  sc.scanUpTo(" ", &timeText);
  sc.scanPast("- ");
  std::string year, month;
  int64_t day = 0;
  std::string_view dateField = sc.rest();
  // A leading digit means year/month/day; any other start is tried as the worded date. Both end in
  // the same three values, with the month kept as text.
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
  // The time is tried with seconds first and then without. It is printed again from the numbers,
  // so "9:05:30" becomes "09:05", and a time that fits neither form leaves "00:00".
  if (strptime(timeText.c_str(), "%H:%M:%S", &tm) || strptime(timeText.c_str(), "%H:%M", &tm))
    std::snprintf(hm, sizeof hm, "%02d:%02d", tm.tm_hour, tm.tm_min);
  char dayText[24];
  // Pads the day to two digits, so the 5th is written "05" and a session date reads like
  // "2009/03/05 20:15".
  std::snprintf(dayText, sizeof dayText, "%s%lld", day < 10 ? "0" : "", (long long)day);
  sessionDate_ = year + "/" + month + "/" + dayText + " " + hm;
  return 0;
}

// ---------------------------------------------------------------------------
// Hand loop

int FullTiltSession::handLoop() {
  // Reads the hands one after another until no further title is found. The hand stages share line_
  // and pos_: each one starts on the line where the stage before it stopped, so they must run in
  // this order.
  pos_ = 0;
  for (;;) {
    // Counted up before the hand is read, because the stages store this number in stretches and
    // records. Each path that goes on without keeping the hand takes it back, so kept hands are
    // numbered from 1 without gaps.
    ++handIndex_;
    // The hand title.
    std::string_view title;
    bool found = false;
    // Whatever stands between the end of one hand and the next title is passed over, and so is the
    // body of a hand that was left out. The title is a view into lines_, which must not change
    // while the hand is being read.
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
      // Cleared at once; left set, it would make the next hold'em hand count as another game too.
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
    // Comes after the posts, since it needs the small blind's seat, and after the seat lines,
    // which tell whether a new player has come.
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

// Resets the state of a hand and reads its title. There are three outcomes besides an error: a
// hand to be read, with line_ on the first line after the title and its chat; otherGame_ set, for
// a hand of another game; and skip set, for a hand to be left out. The caller has to check the
// last two, since the return value is 0 for them as well.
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
    // The two halves become one title. What follows must therefore read titleText_ and not title,
    // and pos_ moves on so that the second half is not taken for a line of the hand.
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

  // The session's blinds are only the starting value. A cash game keeps them, while a tournament
  // title states its own level, which readTitleBlinds takes from it.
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
    // Both names must be known for a move to count. The first title has already set tableName_
    // during the set-up, so a session does not begin with a change of table.
    tableChanged_ = !tableName_.empty() && !table.empty() && table != tableName_;
    tableName_ = table;
    sc.scanPast(" - ");
    sc.setLocation(skipGameField(titleText_, sc.location()));
    readTitleBlinds(sc);
    // After a move the names still in the seats are those of the old table. Their stretches end
    // with the hand before, and the previous names are emptied so that posts() does not compare
    // the new table with the old one.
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
      // An ante that cannot be read would put each stack wrong, so the hand is left out and
      // counted, and the session goes on.
      skip = true;
      return 0;
    }
    hand_->ante_amount = a;
  }
  hand_->partial_hand = containsAfterStart(titleText_, "(partial)");
  // Each hand is played at the limit its own title states (a tournament of
  // mixed games deals limit and no-limit hold'em).
  hand_->hand_limit_type = titleLimit(titleText_);
  // limitType_ comes from the title that set the session up. One hand at another limit is enough
  // to make the whole session mixed in sessionEnd().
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
  // Reads up to the first post, ante or button line and leaves that line in line_ for posts(). A
  // new title before that point means that the hand was cut short, -2; the end of the lines gives
  // -1.
  hand_->players_dealt = 0;
  newPlayerName_.clear();
  seatLineRead_ = false;
  for (;;) {
    if (atNextTitle()) return -2;
    std::string_view line = line_;
    if (containsAfterStart(line, " sits down")) {
      std::string_view name = nameBefore(line, " sits down");
      // A player who sits down after the first seat line was too late to be listed in this hand.
      // He is held under this hand's number, and rejoinNames_ makes his next seat line open a new
      // stretch even if his name is known already.
      addWaiting(name, seatLineRead_ ? handIndex_ : 0, seatLineRead_ ? ac::kJoins : ac::kText);
      rec(-1, ac::kJoins, 0, 0, line, name);
      if (seatLineRead_) rejoinNames_.emplace_back(name);
    } else if (containsAfterStart(line, " adds ")) {
      std::string_view name = nameBefore(line, " adds ");
      int64_t amount = amountAfter(line, " adds ");
      if (amount < 0) return 0;  // the line opens the posts
      // Chips go to a seat if the name has one. A name that is waiting has no seat yet and is
      // recorded with -1 and the name; one not met before counts as a player joining with that
      // amount.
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
      // For "Seat 3: Ace77 ($10)" the number is 3 and the seat index 2. The colon is at 6, so the
      // name starts at 8; the blank before the parenthesis is at 13, which gives a name of 13 - 6
      // - 2 = 5 characters and an amount starting at 15.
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
      // The stack check comes first for a reason: a stack that was read proves that both the colon
      // and the parenthesis were found, so this subtraction cannot wrap around.
      if (size_t(paren - colon - 2) > kMaxNameBytes) return -2;
      std::string name(line.substr(size_t(colon) + 2, size_t(paren - colon - 2)));
      hand_->start_stacks[size_t(seat)] = stack;
      hand_->running_stacks[size_t(seat)] = stack;

      serveWaiting(name, seat);
      SessionPlayer* known = player(name);
      bool back = false;
      // A stretch with hl at -1 is still open. One that ended before this hand, say with hand 4
      // when this is hand 7, means that the player has come back and needs a new stretch.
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
        // A player who came along to the new table has his old stretch closed with the hand
        // before, so that only one stretch stays open. One that began in this very hand is left
        // alone.
        if (known && tableChanged_ && !known->stretches.empty()) {
          SessionStretch& last = known->stretches.back();
          if (last.hl == -1 && last.hf != handIndex_) last.hl = handIndex_ - 1;
        }
        SessionPlayer* p2 = known;
        if (!p2) {
          int index = session_->addPlayer(name);
          // Taken by index after the player has been added, since adding to the list may move the
          // players already in it.
          p2 = &session_->players[size_t(index)];
          if (handIndex_ == 1)
            p2->si = seat;
          else
            newPlayerName_ = name;
        }
        // Opened for this hand with hl at -1, which the code that closes stretches takes to mean
        // open. Someone who simply stays in his seat does not get here, so his stretch runs on
        // over many hands.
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
      // posts() empties the seats that have no mark here, and so removes players who left since
      // the last hand.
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
    // A stretch normally ends with the hand before this one, but never before it starts. In hand
    // 8, a stretch begun in hand 3 ends with 7, while one begun in hand 8 itself, by a player who
    // changed seats, ends with 8.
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
          // An ante as large as the stack puts the player all in. The stack is then set to 0
          // instead of keeping the difference, which would be below zero if the written ante were
          // larger than the stack.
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
        // Only the big blind sets the amount to be called; the small blind is counted for its own
        // seat alone.
        if (!small) currentBetAmount_ = amount;
        if (validSeat(seat)) {
          currentBets_[size_t(seat)] = amount;
          hand_->running_stacks[size_t(seat)] -= amount;
          // Compares with the full blind and not with the amount posted, since a short stack posts
          // less. With a blind of 100, an ante of 10 and a stack of 60, the player posts 50 after
          // the ante, and 110 >= 60 marks him as all in.
          int64_t blind = small ? hand_->small_blind_amount : hand_->big_blind_amount;
          if (blind + hand_->ante_amount >= hand_->start_stacks[size_t(seat)]) {
            setAllIn(seat);
            rec(seat, ac::kCallAllIn, amount, 0);
          }
        }
      }
    } else if (startsWith(line, "The button is in seat #")) {
      // The text before the number is 23 characters long. This line ends the posts: the next one
      // is fetched here, so the following stage does not see it. A number outside the seats leaves
      // the button where it was.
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
      // Chat is recognised before the general " posts " test below, so a player who writes that
      // word does not put chips in the pot.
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
          // A dead small blind leaves the stack but does not count towards the player's bet on
          // this street, so he still owes the whole amount to call. Other posts count as his bet.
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
      // The hand is not failed here: endOfHand() marks it as partial because of this flag, and it
      // can still be kept.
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
  // Passes over what stands between the posts and the hole cards. Meeting a later part of the hand
  // instead means that the hole cards line is absent: the hand is marked partial and the line is
  // left for the next stage.
  hand_->current_street = 0;
  // The pot starts with the antes alone, counted as the last ante read for each player dealt in:
  // 25 with nine players gives 225. Without antes it starts at 0.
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
        // A line that begins with a seated player's name and is neither a return, a departure nor
        // chat is taken as play that has already begun.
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

// Two-seat tables only. Without a button line the button is put on the small blind, as the rules
// of heads-up play have it. If a new player has come, whoever sat opposite the hero before must
// have gone, so the stretch of any name other than those two ends with the hand before.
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
// Summary

int FullTiltSession::summary() {
  // Reads the lines from the summary to the next title or the end. They are gathered as text for
  // the end-of-hand record, while pots, board, cards and collections are taken out of them.
  // Bust-outs are settled afterwards, because they depend on who won and on the final stacks.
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
      // Fetching the line has moved pos_ past the title. Stepping back lets the hand loop find it;
      // otherwise the next hand would be lost.
      --pos_;
      break;
    }
    if (int seat = hand_->chatLine(line); seat != -1) {
      // Chat that falls into the summary gets its own record and is kept out of the gathered text.
      chatRec(line, seat, actionId_);
      continue;
    }
    text += '\n';
    text += line;
    if (startsWith(line, "Total pot ")) {
      int64_t total = amountAt(line, 10);
      // totalRead stays false for a total that cannot be read, and without it no unwritten
      // uncalled bet is worked out below.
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
          // A single side pot has no number in the line and is recorded as "1". With several, "
          // Side pot 2 $35" gives the number "2", and the amount is read after the next blank.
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
      // The collection is booked before the test for sitting out, because that test leaves a seat
      // alone once it has won.
      summaryCollection(line, int(number - 1));
      summarySittingOut(line, int(number - 1));
      // Both markers are eight characters long, so the cards start right after the bracket in
      // either case.
      size_t cards = line.find("showed [");
      if (cards != std::string_view::npos)
        cards += 8;
      else if ((cards = line.find("mucked [")) != std::string_view::npos)
        cards += 8;
      if (cards != std::string_view::npos)
        hand_->getHoleCards(line.substr(cards), int(number - 1), 2);
    }
  }

  // Has to wait until the seat lines are read: the comparison uses won_, which summaryCollection()
  // may still have added to.
  if (totalRead) returnUnwrittenUncalledBet();
  bool first = true;
  for (int s = 0; s < kSeats; ++s) {
    if (!leavesAtEnd_[size_t(s)]) continue;
    // Players who leave at the end share one action number, so it goes up once and only if
    // somebody leaves.
    if (first) ++actionId_;
    first = false;
    hand_->seat_status[size_t(s)] = kSeatEmpty;
    rec(s, ac::kLeaves, 0, actionId_);
  }
  if (tournament() && allInCount_ > 0) {
    for (int s = 0; s < hand_->table_seat_count; ++s) {
      // In a tournament an all-in player who neither won nor tied is out with this hand.
      // isBusted() keeps someone already counted from being counted again.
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
    // When all players dealt in but one are out, for example two of three, the tournament is
    // decided. The seat that still has chips is the winner, which is why returned bets and
    // collections had to be added to the stacks first.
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
  // endOfHand() refuses a hand without this flag, so a hand whose summary was never reached does
  // not count as complete.
  actionEnded_ = true;
  return 0;
}

// A seat whose summary line says it "is sitting out" was not dealt in,
// even when its seat line did not say so (a button that sat out): it put
// nothing in and is no hand of its player.
void FullTiltSession::summarySittingOut(std::string_view line, int seat) {
  const size_t su = size_t(seat);
  if (!endsWith(line, " is sitting out") || hand_->seat_status[su] != kSeatDealtIn) return;
  // A stack that has changed shows that the seat did put chips in or got some, whatever its
  // summary line says. It then stays dealt in.
  if (hand_->running_stacks[su] != hand_->start_stacks[su] || playerWonOrTied(seat)) return;
  hand_->seat_status[su] = kSeatSittingOut;
  hand_->still_in_hand[su] = false;
}

// Some hands carry no "wins" line: the pot a seat took shows only in its
// summary line ("Seat 5: X collected ($41.80), mucked"). Such a collection
// counts as the seat's win, so its stack and the tournament bust-outs stay
// right.
void FullTiltSession::summaryCollection(std::string_view line, int seat) {
  // A win already booked from a "wins" line must not be added to the stack a second time.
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
  // Kept besides the stack because returnUnwrittenUncalledBet() compares what the seats won with
  // the total pot.
  won_[size_t(seat)] += amount;
  hand_->collected_amounts[size_t(seat)] = amount;
  addWinner(seat);
}

// Some hands give back the part of a bet nobody matched without an
// "Uncalled bet" line (a big blind whose caller timed out).
void FullTiltSession::returnUnwrittenUncalledBet() {
  // Nothing is worked out if the return was written, or if the hand is partial, where the bets may
  // not be complete. A seat below 0 in the answer means that nothing is owed.
  if (uncalledWritten_ || hand_->partial_hand) return;
  const HandBuilder::UnwrittenReturn r = hand_->unwrittenReturn(won_, hand_->total_pot);
  if (r.seat < 0) return;
  // With one player left the pot was not contested; with more, only the part of the bet that was
  // not matched goes back. The chips return to the stack in both cases.
  rec(r.seat, hand_->playersStillIn() == 1 ? ac::kUncontested : ac::kBetReturned, r.amount,
      actionId_);
  hand_->running_stacks[size_t(r.seat)] += r.amount;
}

// ---------------------------------------------------------------------------
// End of a hand, end of the session

int FullTiltSession::endOfHand() {
  // Checks the finished hand and stores it in the session. kDropHand leaves it out and lets the
  // session go on, while the other values that are not 0 end the parse: -1 without a finished
  // summary, -2 if it cannot be stored or seats fewer than two players without being partial.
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
  // Kept for the next hand, whose posts() compares them with its own seats to find out who has
  // gone.
  previousSeatNames_ = hand_->seat_names;
  if (occupied < 2 && !partial) return -2;
  // Overwritten by each later hand with a full table, so it ends up as the last one. sessionEnd()
  // starts from it when it looks for the final table.
  if (tournament() && hand_->table_seat_count == hand_->players_dealt) finalTableHand_ = handIndex_;
  return 0;
}

// Fills the session header and then the list entry from it. It runs after the last hand and relies
// on what that hand left behind, such as the players dealt, the seat names and the table name.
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
  // A final table is assumed if more players were met than the last hand dealt in and fewer than
  // half the seats were still taken: at nine seats, three players or fewer.
  if (tournament() && int(session_->players.size()) > hand_->players_dealt &&
      hand_->players_dealt < seats / 2) {
    finalTable = finalTableHand_;
    // The later of two hands is taken. If the table was last full in hand 40 and the hero's last
    // stretch began with hand 52, the answer is 52. Hand 1 counts as none, since nothing came
    // before it.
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
  // One flag for the whole session, the first that applies in this order. A turbo with deep stacks
  // has "tu" here, while m1 still says "ds".
  h.sf = turbo_ ? "tu" : superTurbo_ ? "st" : deepStack_ ? "ds" : tierPosition_ > 0 ? "ti" : "";
  if (winnerSeat_ >= 0 && validSeat(winnerSeat_) &&
      isPlayerName(hand_->seat_names[size_t(winnerSeat_)]))
    h.tw = hand_->seat_names[size_t(winnerSeat_)];
  // A session whose hands are played at more than one limit is mixed.
  const int game = mixedLimits_ ? 4 : limitType_;
  hand_->session_game_type = game;
  h.gt = game == 4 ? "mh" : game == 2 ? "nl" : game == 3 ? "ph" : "lh";
  // The choice names the field that is assigned to: fixed limit, game 1, puts the stakes in ll,
  // and the others, mixed games included, put them in nb.
  if (cash()) (game == 1 ? h.ll : h.nb) = blindsText_;

  SessionEntry e;
  e.setDate(h.dt);
  e.setHeroName(h.pn);
  e.setSeats(seats);
  if (!h.tw.empty()) e.setTournamentWinner(h.tw);
  if (finalTable > 0) e.setFinalTableHand(finalTable);
  // "ns" stands for no flag, so the entry receives only what sets the session apart from a plain
  // one.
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
  // Hands over the first letter of the game code alone: 'n' for "nl", 'm' for "mh".
  e.setGame(*h.gt);
  result_->entry = std::move(e);
  result_->hudTable = tableName_;
  return 0;
}

// ---------------------------------------------------------------------------
// ParseFullTilt

void ParseFullTilt::setLocaleFromSite(int site) {
  // The locale decides how a title is read: "fr_FR" makes the comma the decimal separator and
  // changes the display title and the site code. A site without a case of its own gets "en_US".
  parser_locale_string_ = site == 3 ? "fr_FR" : site == 4 ? "it_IT" : "en_US";
}

// Works on the lines in place. An empty line becomes a single newline, so no string is left empty;
// setUp() drops the blank lines right after this call.
void ParseFullTilt::removeBOMcharacters(std::vector<std::string>& lines) {
  for (std::string& line : lines) {
    if (line.empty()) {
      line = "\n";
      continue;
    }
    removeLeadingMark(line);
  }
}

// The first line that has a sign past its first character decides, within the first 100 lines.
// Returns 1 for dollar, 2 for euro and 0 for neither; dollar wins if one line has both.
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

// Gives the seat to actions that were recorded under a name before the seat was known, which are
// the joins and the added chips. handId counts from 1. Returns false for a hand or seat out of
// range, or if nothing matched.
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

// One run over the lines, which it edits. Session and entry start afresh, but the counters in
// result are not cleared, so a second try needs a result of its own.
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

// Parses a whole file. For a live file that ends in the middle of its last hand, it tries again
// without that hand, so the finished hands can be used already. Nothing is cut from a file that is
// not live.
FullTiltParseResult ParseFullTilt::parse(std::vector<std::string> lines, std::string_view sessionId,
                                         const FullTiltParseOptions& options) {
  FullTiltParseResult result;
  bool ranOut = false;
  // The parse takes the lines over; a live file keeps them for a second try.
  std::vector<std::string> kept;
  if (options.liveFile) kept = lines;
  result.error = static_cast<ParseError>(parseOnce(lines, sessionId, result, ranOut));
  // Ends as one more than the index of the last title, or 0 if there is none, which is why last -
  // 1 is used below as the place of that title.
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
    // There must be a hand before the last one. With titles at 0 and 40, last is 41, and cutting
    // to 40 lines keeps the first hand whole. With a single title nothing is left to try, and the
    // first error stands with cutOff set.
    if (last > 0 && last - 1 > firstTitle) {
      lines.resize(last - 1);
      FullTiltParseResult retry;
      bool again = false;
      retry.error = static_cast<ParseError>(parseOnce(lines, sessionId, retry, again));
      if (retry.ok()) {
        // The whole result is replaced, counters included, and only lastHandCutOff tells that a
        // hand is still to come.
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
  // The lines are copied because the parse edits what it is given.
  return parse(std::vector<std::string>(input.lines.begin(), input.lines.end()),
               input.sessionName, options);
}

FullTiltParseResult parseFullTiltFile(const std::string& path, std::string_view sessionId,
                                      const FullTiltParseOptions& options) {
  std::optional<std::vector<std::string>> lines = readHandHistoryLines(path);
  if (!lines) {
    FullTiltParseResult r;
    // A file that cannot be read is reported with the same error as one that breaks off.
    r.error = kParseTruncated;
    return r;
  }
  HandBuilder hand;
  ParseFullTilt parser(hand);
  // The site has to be found before the lines are moved into the parser, and the locale set before
  // it starts.
  parser.setLocaleFromSite(ParseUtils::getSite(*lines));
  return parser.parse(std::move(*lines), sessionId, options);
}

// ---------------------------------------------------------------------------
// The session held open for the live following

FullTiltOpenSession::FullTiltOpenSession(HandBuilder& hand, const std::string& locale,
                                         std::string_view sessionId, ParseResult& result)
    : session_(std::make_unique<FullTiltSession>(hand, locale, sessionId, result)) {}
// Copies the whole session instead of sharing it, so that reading on with one of the two leaves
// the lines and hand state held in the other as they were.
FullTiltOpenSession::FullTiltOpenSession(const FullTiltOpenSession& other)
    : session_(std::make_unique<FullTiltSession>(*other.session_)) {}
// Defined here, where FullTiltSession is a complete type, because std::unique_ptr needs that to
// delete it.
FullTiltOpenSession::~FullTiltOpenSession() = default;
int FullTiltOpenSession::begin(std::vector<std::string>& input) { return session_->begin(input); }
int FullTiltOpenSession::more(std::vector<std::string>& cleaned) { return session_->more(cleaned); }
int FullTiltOpenSession::finish() { return session_->finish(); }
bool FullTiltOpenSession::ranOut() const { return session_->ranOut(); }
const std::vector<std::string>& FullTiltOpenSession::lines() const { return session_->lines(); }
void FullTiltOpenSession::dropLines() { session_->dropLines(); }
// Sets which hand builder and which result the session works on from now on. Both must outlive
// their use by the session, which does not own them.
void FullTiltOpenSession::rebind(HandBuilder& hand, ParseResult& result) {
  session_->rebind(hand, result);
}
std::vector<FullTiltFixUp>& FullTiltOpenSession::fixUps() { return session_->fixUps(); }
const std::vector<WaitingPlayer>& FullTiltOpenSession::waiting() const {
  return session_->waiting();
}
const std::string& FullTiltOpenSession::failedTitle() const { return session_->failedTitle(); }

}  // namespace tarnwick
