/*
 * Reads hold'em session files whose game titles follow the Full Tilt layout, by replacing the
 * steps in which this layout differs from the base parser's. getAllSessionInfo takes the session
 * data from the first title and then looks for the hero. For a hand, handSetUp reads title,
 * blinds, table and button and moves pos_ to the seat lines; action lines then go through
 * handlePlayerActionLine and pot lines through readPotWon. These methods share the seat names and
 * running stacks in h_ and the parser_ bet and pot fields, so lines must be handled in file order.
 */
#include "parsers/ParseTheta.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "parsers/ParseUtils.h"
#include "parsers/ParserErrors.h"

namespace tarnwick {

namespace {

// These texts end in "(" or "#", so the position behind a match is where readPotWon starts reading
// the amount or the pot number. The leading blank separates them from the player's name.
constexpr std::string_view kWinsPot = " wins the pot (";
constexpr std::string_view kWinsMainPot = " wins the main pot (";
constexpr std::string_view kWinsSidePot = " wins side pot #";
constexpr std::string_view kWinsTheSidePot = " wins the side pot (";
constexpr std::string_view kTiesMainPot = " ties for the pot (";
constexpr std::string_view kTiesTheSidePot = " ties for the side pot (";
constexpr std::string_view kTiesSidePot = " ties for side pot #";
// Show lines of the Full Tilt layout, besides the keyword of the table.
constexpr std::string_view kShows = " shows [";


}  // namespace

// While the base class is being constructed, a virtual call does not reach this override, so the
// keywords have to be set here.
ParseTheta::ParseTheta() { initParserKeywords(); }

void ParseTheta::initParserKeywords() {
  // Starting from a fresh Keywords drops earlier settings. Keywords not assigned below, such as
  // blind_divider, date_start and hole_card_line, keep the defaults of that type.
  kw_ = Keywords{};
  kw_.hand_title_start = "Full Tilt Poker Game #";
  kw_.hand_title_start_newer = "Full Tilt Poker Game #";
  kw_.tournament_start = " Tourney (";
  kw_.tournament_end = "), ";
  kw_.table_start = ", Table";
  kw_.table_end = " - ";
  kw_.button_seat_start = "The button is in seat #";
  // The same text as table_end: the dash that closes the table name also opens the blinds, as in
  // ", Table Rio - 50/100".
  kw_.blind_start = " - ";
  kw_.small_blind_post = " posts the small blind of ";
  kw_.big_blind_post = " posts the big blind of ";
  kw_.check_action = " checks ";
  kw_.fold_action = " folds";
  kw_.call_action = " calls";
  kw_.bet_action = " bets ";
  kw_.raise_action = " raises to ";
  kw_.allin = "and is all-in";
  // This text and the next have no leading blank because they are compared with the result of
  // afterName, which has already removed it. The action keywords above are compared with the blank
  // still in place.
  kw_.leaves_table = "leaves the table";
  kw_.sitting_out = "is sitting out";
}

int ParseTheta::sessionTypeFromTitle(std::string_view title) const {
  return ParseUtils::getTHSessionTypeFromTitle(title);
}

// The title holds the table: there is no table line, and every table has
// nine seats.
bool ParseTheta::getAllSessionInfo(const std::string& sessionName, int& err) {
  // Returns true on failure, with the reason in err. Lines before the first title are passed over,
  // and a file without a title counts as truncated.
  size_t i = 0;
  while (i < lines_.size() && !isTitle(lines_[i])) ++i;
  if (i == lines_.size()) {
    err = kParseTruncated;
    return true;
  }
  std::string_view title = lines_[i];
  if (getSessionInfoFromFirstLine(title, err)) return true;
  if (!getTableName(title, nullptr)) {
    err = kParseTruncated;
    return true;
  }
  if (!tournament()) h_->real_money = indexOf(title, kw_.play_money) < 0;
  h_->table_seat_count = 9;
  initTitleForSession(sessionName);
  h_->partial_hand_numbers.clear();
  initSessionGlobals();
  // Each entry starts as the empty-seat name, so no name from a session parsed earlier is taken
  // for one of the previous hand.
  prev_hand_names.fill(kEmptySeatName);
  // The search for the hero starts on the line after the title.
  return getHeroName(i + 1, err);
}

void ParseTheta::getSessionIDandBuyinAndFee(std::string_view title, Scanner& sc) {
  parser_buyin = parser_fee = 0;
  parser_play_buyin_string.clear();
  const std::string& sign = parser_currency_symbol;
  // The currency sign is looked for only with real money and from offset 20 on; -1 leads to the
  // play-money branch.
  int at = h_->real_money ? indexOf(title, sign, 20) : -1;
  if (at >= 0) {
    sc.setLocation(at);
    sc.scanPast(sign);
    sc.scanDecimal(&parser_buyin);
    // The fee needs a currency sign of its own. When the title has no second sign, the fee stays
    // 0.
    if (indexOf(title, sign, sc.location()) >= 1) {
      sc.scanPast(sign);
      sc.scanDecimal(&parser_fee);
    }
  } else {
    // A play buy-in is the word before the tournament id ("50FPP",
    // "100+10", "Freeroll").
    int t = indexOf(title, kw_.tournament_start);
    // In "... 50FPP Tourney (77), " t is the blank before "Tourney". The search back from t - 1
    // finds the blank before "50FPP", so the word is "50FPP".
    if (t > 0) {
      size_t blank = title.rfind(' ', t - 1);
      size_t start = blank == std::string_view::npos ? 0 : blank + 1;
      std::string_view word = title.substr(start, t - start);
      if (indexOf(title, kw_.fpp, 20) >= 0 || indexOf(word, "FPP") >= 0) {
        parser_play_buyin_string = std::string(word);
      } else if (indexOf(title, kw_.freeroll, 20) >= 0) {
        parser_play_buyin_string = "Freeroll";
      } else {
        // The word gets its own scanner, so sc stays where the caller left it and the search for
        // the tournament id below is not affected.
        Scanner w(word);
        w.setSkipsBlanks(false);
        w.scanDecimal(&parser_buyin);
        w.scanPast("+");
        w.scanDecimal(&parser_fee);
        char buf[96];
        std::snprintf(buf, sizeof buf, "%lld+%lld %s", static_cast<long long>(parser_buyin),
                      static_cast<long long>(parser_fee), "(Play Money)");
        parser_play_buyin_string = buf;
      }
    }
  }
  // Reads on from the position of sc, which is behind the buy-in and fee in the real-money case.
  // "Tourney (77), " gives the id "77" and leaves sc behind the closing text.
  if (sc.scanPast(kw_.tournament_start)) {
    std::string id;
    if (sc.scanUpTo(kw_.tournament_end, &id)) parser_tournament_id = id;
    sc.scanString(kw_.tournament_end);
  }
}

// Returns 0 or kParseCorrupted. The scanner has to stand before the dash in front of the blinds;
// handSetUp calls this right after reading the hand number.
int ParseTheta::getBlinds(Scanner& sc) {
  if (!sc.scanPast(kw_.blind_start)) return kParseCorrupted;
  std::string_view title = sc.text();
  auto read = [&]() -> int64_t {
    int64_t v = amountAt(title, sc.location());
    if (v >= 0 && tournament()) {
      // Here getIntAmount serves only to find the end of the digits, and its value is dropped. In
      // a cash game sc stays at the start of the amount and scanPast moves on to the divider.
      Scanner num(title, sc.location());
      num.setSkipsBlanks(false);
      ParseUtils::getIntAmount(num);
      sc.setLocation(num.location());
    }
    return v;
  };
  int64_t small = read();
  if (small < 0 || !sc.scanPast(kw_.blind_divider)) return kParseCorrupted;
  int64_t big = read();
  if (big < 0) return kParseCorrupted;
  // Both blinds are stored only after both were read, so a damaged title leaves the former values
  // as they were.
  h_->small_blind_amount = small;
  h_->big_blind_amount = big;
  return 0;
}

// The time and then the date end the title: "... - 20:30:48 ET - 2009/05/12".
void ParseTheta::getDateAndTime(Scanner& sc) {
  std::string_view title = sc.text();
  // Only the last 30 bytes are searched, which keeps the dashes around the table and the blinds
  // out of the way. "- 20:30:48 ET - 2009/05/12" takes 26 bytes, so its first dash lies inside the
  // window.
  size_t mark = title.size() > 30 ? title.size() - 30 : 0;
  sc.setLocation(mark);
  std::string gap;
  if (!(sc.scanUpTo("- ", &gap) && sc.scanString("- "))) {
    // Without a dash in the window, the scan goes back to the mark and starts behind the next
    // blank instead.
    sc.setLocation(mark);
    sc.scanPast(" ");
  }
  std::string timeText, date;
  sc.scanUpTo(" ", &timeText);
  // The time text ends at the blank, so a zone such as "ET" is passed over here. With no date the
  // session date is not set at all.
  if (!sc.scanPast(kw_.date_start)) return;
  sc.scanUpTo(" ", &date);
  setSessionDate(date, timeText);
}

// ", Table <name> - " (the name keeps the blank after "Table"); tournaments
// ", Table <number> ".
bool ParseTheta::getTableName(std::string_view line, size_t* end) {
  // ", Table Rio - " gives " Rio" in a cash game, and ", Table 12 " gives "12" in a tournament. On
  // failure neither parser_table_name nor *end is changed.
  Scanner sc(line);
  sc.setSkipsBlanks(false);
  if (!sc.scanPast(kw_.table_start)) return false;
  std::string name;
  if (tournament()) {
    if (!sc.scanPast(" ") || !sc.scanUpTo(" ", &name)) return false;
  } else if (!sc.scanUpTo(kw_.table_end, &name)) {
    return false;
  }
  if (name.empty()) return false;
  parser_table_name = cutToCodePoints(name, 30);
  if (end) *end = sc.location();
  return true;
}

// The result is dropped on purpose of the flow in handSetUp: when no name is found the old one
// stays, and the comparison there sees no table change.
void ParseTheta::getNewTournamentTableName(std::string_view title) { getTableName(title, nullptr); }

// Returns 0 when the hand can be read on, otherwise an error code. pos_ is advanced only on
// success, so after an error it still points at the title.
int ParseTheta::handSetUp(std::string_view title) {
  int gameErr = 0;
  if (ParseUtils::unSupportedGame(title, &gameErr)) return kParseGame;
  textRecord(-1, title);
  Scanner sc(title);
  sc.setSkipsBlanks(false);
  std::string number;
  sc.scanString(kw_.hand_title_start);
  sc.scanUpTo(kw_.hand_title_end, &number);
  h_->hand_number_text = number;
  // With game type 4 the limit is chosen hand by hand: a title holding "No Limit" gives 2, any
  // other gives 1. Other game types are used as they are.
  hand_type = game_type == 4 ? (indexOf(title, "No Limit") >= 0 ? 2 : 1) : game_type;
  h_->hand_limit_type = hand_type;
  if (getBlinds(sc) != 0) return kParseCorrupted;

  if (tournament()) {
    getNewTournamentTableName(title);
    // The previous name is empty for the first hand, so that hand does not count as a table
    // change.
    if (!parser_prev_table_name.empty() && parser_prev_table_name != parser_table_name) {
      table_changed = true;
      handleTableChange();
    }
    parser_prev_table_name = parser_table_name;
  }
  // The button is written after the posts; it is read first so that a blind
  // that has to be inferred is looked for after this hand's button.
  h_->button_seat = -1;
  // Stopping at the next title keeps a hand without a button line from taking the button of the
  // hand after it.
  for (size_t i = pos_ + 1; i < lines_.size() && !isTitle(lines_[i]); ++i) {
    std::string_view l = lines_[i];
    if (startsWith(l, kw_.hole_card_line)) break;
    if (!startsWith(l, kw_.button_seat_start)) continue;
    Scanner bs(l, kw_.button_seat_start.size());
    bs.setSkipsBlanks(false);
    int64_t button = 0;
    // Files number seats from 1 and the parser from 0, so "seat #4" is stored as 3. A number out
    // of range leaves the button at -1.
    if (bs.scanInt(&button) && button >= 1 && button <= kMaxSeats)
      h_->button_seat = static_cast<int>(button) - 1;
    break;
  }
  ++pos_;  // the seat lines follow the title
  return 0;
}

bool ParseTheta::isPostsEnd(std::string_view l) const {
  // The button line follows the posts in this layout; the hole card line ends them when a hand has
  // no button line.
  return startsWith(l, kw_.button_seat_start) || startsWith(l, kw_.hole_card_line);
}

// Pots that are all ties end the action section too.
bool ParseTheta::isPotLine(std::string_view l) const {
  // A match must be at index 1 or later, since a player's name has to stand before it.
  for (std::string_view k : {kWinsPot, kWinsMainPot, kWinsTheSidePot, kWinsSidePot,
                             kTiesMainPot, kTiesTheSidePot, kTiesSidePot})
    if (indexOf(l, k) >= 1) return true;
  return false;
}

// The button line is kept as text of the button's seat.
bool ParseTheta::handleActionSectionPreamble(std::string_view l) {
  if (!startsWith(l, kw_.button_seat_start)) return false;
  // Without a readable button the seat is -1, the same value handSetUp passes for the title text.
  textRecord(h_->button_seat, l);
  return true;
}

std::string_view ParseTheta::afterName(std::string_view l, int seat) const {
  // The length is capped because substr throws when the start lies beyond the end. Only the length
  // of the name is used, so the caller must already know that the line begins with this seat's
  // name.
  std::string_view rest = l.substr(std::min(l.size(), h_->seat_names[seat].size()));
  if (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  return rest;
}

int64_t ParseTheta::amountAfter(std::string_view l, size_t pos) {
  while (pos < l.size() && l[pos] == ' ') ++pos;
  return amountAt(l, pos);
}

// Every action of the Full Tilt layout, not only folds and raises: checks,
// calls and bets keep their amounts, and leave and sitting-out lines count
// with the blank that follows the name.
bool ParseTheta::isPlayerActionLine(std::string_view l, int seat) const {
  size_t n = h_->seat_names[seat].size();
  std::string_view rest = l.substr(std::min(l.size(), n));
  for (std::string_view k : {kw_.fold_action, kw_.raise_action, kw_.call_action,
                             kw_.bet_action, kw_.doesnt_show, kw_.shows_cards, kShows})
    if (startsWith(rest, k)) return true;
  if (beginsWithWord(rest, kw_.check_action)) return true;
  std::string_view word = afterName(l, seat);
  return startsWith(word, kw_.leaves_table) || startsWith(word, kw_.sitting_out);
}

void ParseTheta::handlePlayerActionLine(std::string_view l, int seat) {
  size_t n = h_->seat_names[seat].size();
  std::string_view rest = l.substr(std::min(l.size(), n));
  std::string_view word = afterName(l, seat);
  bool allin = indexOf(rest, kw_.allin) > 0;
  // Keeps the recorded action, so that the all-in marking at the end works for bets, calls and
  // raises alike.
  int code = ac::kText;  // none yet
  if (beginsWithWord(rest, kw_.check_action)) {
    record(seat, code = ac::kCheck, 0, l);
  } else if (startsWith(rest, kw_.fold_action) && h_->running_stacks[seat] > 0) {
    // Reached only by a seat with chips left. The fold line of a seat with an empty stack falls
    // through to the last branch, is kept as text, and the seat stays in the hand.
    record(seat, code = ac::kFold, 0, l);
    h_->fold_streets[seat] = h_->current_street;
    h_->still_in_hand[seat] = false;
  } else if (startsWith(rest, kw_.doesnt_show)) {
    record(seat, code = ac::kDoesNotShow, 0, l);
  } else if (startsWith(word, kw_.leaves_table)) {
    record(seat, code = ac::kLeaves, 0, l);
    quitting_players[seat] = 1;
    ++quit_count;
  } else if (startsWith(word, kw_.sitting_out)) {
    record(seat, code = ac::kSitsOut, 0, l);
  } else if (startsWith(rest, kw_.shows_cards) || startsWith(rest, kShows)) {
    textRecord(seat, l);
    // The length of the keyword that matched is passed on, since the two forms differ in where the
    // cards begin.
    handleCardsShown(rest, startsWith(rest, kShows) ? kShows.size() : kw_.shows_cards.size(),
                     seat);
  } else if (startsWith(rest, kw_.bet_action)) {
    int64_t amount = amountAfter(l, n + kw_.bet_action.size());
    // An unreadable amount turns the line into plain text before any stack, bet or pot is touched.
    // Calls and raises do the same.
    if (amount < 0) return textRecord(seat, l);
    record(seat, code = allin ? ac::kBetAllIn : ac::kBet, amount, l);
    parser_current_bet_amount = amount;
    h_->running_stacks[seat] -= amount;
    parser_current_bets[seat] = amount;
    parser_main_pot += amount;
  } else if (startsWith(rest, kw_.call_action)) {
    int64_t amount = amountAfter(l, n + kw_.call_action.size());
    if (amount < 0) return textRecord(seat, l);
    record(seat, code = allin ? ac::kCallAllIn : ac::kCall, amount, l);
    h_->running_stacks[seat] -= amount;
    // The line names the chips added, while this field holds the seat's whole bet on the street.
    // With 100 already in and a bet of 400, "calls 300" takes 300 from the stack and sets 400
    // here.
    parser_current_bets[seat] = parser_current_bet_amount;
    parser_main_pot += amount;
  } else if (startsWith(rest, kw_.raise_action)) {
    // "raises to" names the seat's whole bet on the street.
    int64_t newBet = amountAfter(l, n + kw_.raise_action.size());
    if (newBet < 0) return textRecord(seat, l);
    record(seat, code = allin ? ac::kRaiseAllIn : ac::kRaise, newBet, l);
    parser_current_bet_amount = newBet;
    // Only the difference leaves the stack: a seat with 400 in that raises to 1200 puts in 800.
    // This must come before the seat's bet is overwritten below, or the difference would be 0.
    int64_t put = newBet - parser_current_bets[seat];
    h_->running_stacks[seat] -= put;
    parser_main_pot += put;
    parser_current_bets[seat] = newBet;
  } else {
    return textRecord(seat, l);
  }
  if (code == ac::kBetAllIn || code == ac::kCallAllIn || code == ac::kRaiseAllIn) {
    allin_players[seat] = true;
    ++allin_count;
  }
}

// "wins the pot", "wins side pot #2", "ties for the pot" ... lines. Main
// pots that are tied are marked by their own lines here, so no main-pot
// winners are collected for the common tie marking.
bool ParseTheta::readPotWon(std::string_view l, int seat) {
  // Returns false only when a pot line has no readable amount. Lines without a pot keyword give
  // true and change nothing.
  enum Kind { kWin, kSide, kTie };
  struct PotKeyword {
    std::string_view text;
    Kind kind;
  };
  static constexpr PotKeyword kPots[] = {
      {kWinsPot, kWin},          {kWinsMainPot, kWin},  {kWinsTheSidePot, kSide},
      {kWinsSidePot, kSide},     {kTiesMainPot, kTie},  {kTiesTheSidePot, kTie},
      {kTiesSidePot, kTie}};
  // The search starts behind the name, so a name that itself contains a pot text is not matched.
  size_t n = h_->seat_names[seat].size();
  const PotKeyword* found = nullptr;
  int at = -1;
  for (const PotKeyword& k : kPots)
    if ((at = indexOf(l, k.text, n)) >= 1) {
      found = &k;
      break;
    }
  if (!found) return true;  // another line of the player: nothing to count
  size_t pos = at + found->text.size();
  // Side pot lines that carry no number are recorded as pot "1".
  std::string number = "1";
  if (found->text.back() == '#') {
    // "wins side pot #2 (1,200)": the pot's number, then its amount.
    size_t e = pos;
    while (e < l.size() && l[e] >= '0' && l[e] <= '9') ++e;
    // For "#2 (1,200)" pos is at the "2" and e just behind it, so number becomes "2". pos then
    // moves behind the "(", to the "1,200".
    if (e > pos) number = std::string(l.substr(pos, e - pos));
    size_t open = l.find('(', e);
    if (open == std::string_view::npos) return false;
    pos = open + 1;
  }
  int64_t amount = amountAfter(l, pos);
  if (amount < 0) return false;
  if (found->kind == kWin) {
    record(seat, ac::kCollected, amount);
  } else if (found->kind == kSide) {
    record(seat, ac::kSidePot, amount, {}, number);
  } else {
    record(seat, ac::kTie, amount);
  }
  // Wins, side pots and ties are credited alike; the kinds differ only in the action recorded.
  creditPot(seat, amount);
  return true;
}

}  // namespace tarnwick
