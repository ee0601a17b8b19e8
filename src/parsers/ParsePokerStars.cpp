#include "parsers/ParsePokerStars.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <optional>

#include "model/SessionEntry.h"
#include "parsers/ParseUtils.h"
#include "parsers/ParserErrors.h"
#include "platform/log/Log.h"
#include "platform/text/CForms.h"
#include "platform/text/Decode.h"

namespace tarnwick {

namespace {

// The euro sign of a UTF-8 file that was read as Mac OS Roman: U+201A U+00C7
// U+00A8.
constexpr std::string_view kEuroMacRoman = "\xE2\x80\x9A\xC3\x87\xC2\xA8";

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}
// The text of `s` from `start` up to `end` (exclusive), or to its end.
std::string_view between(std::string_view s, size_t start, std::string_view end) {
  if (start > s.size()) return {};
  size_t e = s.find(end, start);
  return s.substr(start, e == std::string_view::npos ? std::string_view::npos : e - start);
}

// Card text with every byte of a multi-byte character made "?": a damaged
// card must not put half a character into a card string.
std::string cardText(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (static_cast<unsigned char>(c) >= 0x80) c = '?';
  return out;
}

// Money formats of the display title, from a fixed table.
std::string moneyText(double units, int currencyType) {
  char buf[64];
  snprintfC(buf, sizeof buf,
            currencyType == 1   ? "$%.2f "
            : currencyType == 3 ? "\xC2\xA3%.2f "
                                : "\xE2\x82\xAC%.2f ",
            units);
  return buf;
}

}  // namespace

ParsePokerStars::ParsePokerStars() { initParserKeywords(); }

void ParsePokerStars::initParserKeywords() { kw_ = Keywords{}; }

int ParsePokerStars::seatLimit() const { return std::clamp(h_->table_seat_count, 0, kMaxSeats); }

bool ParsePokerStars::isTitle(std::string_view line) const {
  return startsWith(line, kw_.hand_title_start) || startsWith(line, kw_.hand_title_start_newer);
}

int64_t ParsePokerStars::amountAt(std::string_view line, size_t pos) {
  if (pos > line.size()) return -1;
  Scanner sc(line, pos);
  sc.setSkipsBlanks(false);
  return tournament() ? h_->readIntAmount(sc) : h_->readCashAmount(sc);
}

int ParsePokerStars::playerIndex(const std::string& name) const {
  auto it = players_.find(name);
  return it == players_.end() ? -1 : it->second;
}

SessionStretch* ParsePokerStars::firstOpenStretch(const std::string& name) {
  int p = playerIndex(name);
  if (p < 0) return nullptr;
  for (SessionStretch& s : session_.players[p].stretches)
    if (s.hl == -1) return &s;
  return nullptr;
}

SessionStretch* ParsePokerStars::lastStretch(const std::string& name) {
  int p = playerIndex(name);
  if (p < 0 || session_.players[p].stretches.empty()) return nullptr;
  return &session_.players[p].stretches.back();
}

// ---------------------------------------------------------------------------
// Entry

ParseResult ParsePokerStars::parse(const ParseInput& input) {
  const std::span<const std::string> lines = input.lines;
  const std::string& sessionName = input.sessionName;
  liveFile_ = input.liveFile;
  ParseResult result;
  int err = 0;

  // The last hand title: a live file may end inside the hand it starts.
  size_t lastTitle = lines.size();
  for (size_t i = lines.size(); i-- > 0;)
    if (isTitle(lines[i])) {
      lastTitle = i;
      break;
    }

  auto parseAll = [&](std::span<const std::string> ls) {
    lines_ = ls;
    ran_out = false;
    failed_title_.clear();
    err = 0;
    if (startSession(sessionName, err)) return;
    // A hand record is large: the list is made once at the size of the
    // hands to come, not moved over and over as a long session fills it.
    session_.hands.reserve(
        static_cast<size_t>(std::count_if(ls.begin(), ls.end(), [&](const std::string& l) {
          return isTitle(l);
        })));
    pos_ = 0;
    while (!atEnd() && !isTitle(line())) ++pos_;
    if (atEnd()) {
      err = kParseTruncated;
      return;
    }
    parseHands(err);
  };

  parseAll(lines);
  // A last hand written whole that does not read is damaged, not unfinished.
  if (liveFile_ && (err == kParseTruncated || err == kParseCorrupted) && ran_out &&
      lastTitle < lines.size() && !ParseUtils::handWrittenWhole(lines.subspan(lastTitle))) {
    result.cutOff = true;
    // The last hand is not yet fully written: keep the hands before it.
    bool earlierHand = false;
    for (size_t i = 0; i < lastTitle && !earlierHand; ++i) earlierHand = isTitle(lines[i]);
    if (earlierHand) {
      parseAll(lines.first(lastTitle));
      result.lastHandCutOff = err == 0;
      result.cutOff = false;  // read without it, or damaged before it
    }
  }
  if (err != 0) {
    result.error = static_cast<ParseError>(err);
    result.failedTitle = failed_title_;
    return result;
  }

  finishResult(sessionName, result, false);
  return result;
}

bool ParsePokerStars::startSession(const std::string& sessionName, int& err) {
  initParserKeywords();
  initGlobals();
  h_->initBustoutStack();
  hero_seat_index = -1;
  if (getAllSessionInfo(sessionName, err)) return true;
  session_ = SessionFile{};
  players_.clear();
  other_game_hands.clear();
  parser_hand_number = 0;
  return false;
}

void ParsePokerStars::finishResult(const std::string& sessionName, ParseResult& result,
                                   bool keep, bool lend) {
  // Finishing closes the open stretches and sets the finishing places: the
  // players are put back afterwards when the state is kept.
  std::vector<SessionPlayer> players;
  if (keep) players = session_.players;
  addHeaderToSession(sessionName);
  session_.finish();

  const SessionHeader& hd = session_.header;
  SessionEntry& entry = result.entry;
  entry.setDate(session_date);
  entry.setHeroName(parser_hero_name);
  entry.setSeats(h_->table_seat_count);
  if (!hd.tw.empty()) entry.setTournamentWinner(hd.tw);
  if (final_table_hand > 0) entry.setFinalTableHand(final_table_hand);
  entry.setSessionType(hd.st);
  entry.setSite("PS");
  entry.setParseState(SessionEntry::ParseState::New);
  entry.setPlayerCount(static_cast<int>(session_.players.size()));
  if (h_->real_money) entry.setRealMoney(true);
  if (parser_currency_type != 1) entry.setCurrency(parser_currency_type);
  if (!hd.ll.empty()) entry.setLimitStakes(hd.ll);
  if (!hd.nb.empty()) entry.setNoLimitBlinds(hd.nb);
  result.hudTable = parser_table_name;
  result.otherGameHands = other_game_hands;
  if (keep) {
    if (lend) {
      std::vector<SessionHand> hands = std::move(session_.hands);
      session_.hands.clear();
      result.session = session_;
      result.session.hands = std::move(hands);
    } else {
      result.session = session_;
    }
    session_.players = std::move(players);
    session_.header = SessionHeader{};
  } else {
    result.session = std::move(session_);
    session_ = SessionFile{};
  }
}

ParseResult ParsePokerStars::parseLive(std::span<const std::string> sealed,
                                       std::span<const std::string> open,
                                       const std::string& sessionName, bool lend) {
  ParseResult result;
  liveFile_ = true;
  int err = 0;
  auto fail = [&](int e) {
    result.error = static_cast<ParseError>(e);
    result.failedTitle = failed_title_;
    return result;
  };
  const std::size_t before = session_.handCount();
  if (liveBroken_ || liveLent_ >= 0) {
    liveBroken_ = true;
    return fail(kParseCorrupted);
  }
  h_->takeLowestReplacedHand();
  if (!sealed.empty()) {
    lines_ = sealed;
    ran_out = false;
    failed_title_.clear();
    bool first = false;
    if (!liveStarted_) {
      // The session's values come from its first hand, as parse() reads them.
      if (startSession(sessionName, err)) {
        liveBroken_ = true;
        return fail(err);
      }
      liveStarted_ = true;
      first = true;
    }
    pos_ = 0;
    while (!atEnd() && !isTitle(line())) ++pos_;
    if (!atEnd()) parseHands(err, first);
    if (err != 0) {
      liveBroken_ = true;
      return fail(err);
    }
  }
  if (!liveStarted_) return fail(kParseTruncated);
  // The hands kept before that a hand of the same number replaced.
  liveUnchanged_ = before;
  if (const int replaced = h_->takeLowestReplacedHand(); replaced > 0)
    liveUnchanged_ = std::min(before, static_cast<std::size_t>(replaced) - 1);

  // The open hand is parsed on a copy of the state, which is put back after:
  // its hands are moved aside, not copied, and so are the builder's hand
  // numbers, which the copy of a builder of the parser's own would hold.
  const std::size_t kept = session_.hands.size();
  std::vector<SessionHand> hands = std::move(session_.hands);
  session_.hands.clear();
  HandBuilder* builder = h_;
  std::unordered_map<std::string, int> numbers = h_->takeHandNumbers();
  // The import's builder is outside the parser: it is saved on its own.
  std::optional<HandBuilder> builderSaved;
  if (builder != &ownHand_) builderSaved = *builder;
  ParsePokerStars saved(*this);
  h_->putHandNumbersBack(std::move(numbers), {}, 0);
  session_.hands = std::move(hands);
  const int lastId = static_cast<int>(session_.handCount());
  // Called once at most: the saved state is moved back.
  auto putBack = [&] {
    hands = std::move(session_.hands);
    if (hands.size() >= kept) hands.resize(kept);
    numbers = builder->takeHandNumbers();
    const std::string openNumber = builder->hand_number_text;
    *this = std::move(saved);
    if (builderSaved) *builder = std::move(*builderSaved);
    builder->putHandNumbersBack(std::move(numbers), openNumber, lastId);
    session_.hands = std::move(hands);
  };

  bool withOpen = false;
  if (!open.empty()) {
    lines_ = open;
    pos_ = 0;
    ran_out = false;
    failed_title_.clear();
    while (!atEnd() && !isTitle(line())) ++pos_;
    if (!atEnd()) {
      // The session's first hand is its first hand kept, even when the
      // hands kept were let go of.
      const int passedOver = otherGameHandCount();
      parseHands(err, session_.handCount() == 0);
      withOpen = true;
      // A newest hand of another game is passed over, as a whole parse
      // passes it over.
      const bool otherGame = err == 0 && session_.hands.size() == kept &&
                             otherGameHandCount() > passedOver;
      if (!otherGame && (err != 0 || session_.hands.size() != kept + 1)) {
        // A hand the client is still writing is left for a later import; a
        // damaged one, or one that replaced a kept hand, is the whole
        // parse's to tell.
        const bool cut = err != 0 && ran_out && !ParseUtils::handWrittenWhole(open);
        const std::string failedTitle = failed_title_;
        const bool replaced = err == 0;
        putBack();
        if (!cut) {
          failed_title_ = failedTitle;
          if (replaced) liveBroken_ = true;
          return fail(err != 0 ? err : kParseCorrupted);
        }
        result.lastHandCutOff = true;
        withOpen = false;
      }
    }
  }
  finishResult(sessionName, result, true, lend);
  if (withOpen) putBack();
  h_->session_game_type = sessionGameType();  // as finishing the session sets it
  if (lend) liveLent_ = static_cast<long>(kept);
  return result;
}

bool ParsePokerStars::liveGiveBack(std::vector<SessionHand>&& hands) {
  if (liveLent_ < 0 || hands.size() < static_cast<std::size_t>(liveLent_)) return false;
  hands.resize(static_cast<std::size_t>(liveLent_));
  session_.hands = std::move(hands);
  liveLent_ = -1;
  return true;
}

bool ParsePokerStars::liveLetGo(HandsNotHeld notHeld) {
  if (liveLent_ >= 0 || notHeld.count != session_.handCount()) return false;
  session_.notHeld = std::move(notHeld);
  session_.hands.clear();
  session_.hands.shrink_to_fit();
  return true;
}

int ParsePokerStars::getHeroSeat(std::span<const std::string> lines, size_t from) const {
  for (size_t i = from; i < lines.size(); ++i) {
    std::string_view l = lines[i];
    if (startsWith(l, kw_.hole_card_line)) return -1;
    if (!startsWith(l, kw_.seat_start)) continue;
    size_t colon = l.size() > 7 && l.substr(6, 2) == ": "   ? 6
                   : l.size() > 8 && l.substr(7, 2) == ": " ? 7
                                                            : 0;
    if (colon == 0) continue;
    Scanner sc(l, 5);
    sc.setSkipsBlanks(false);
    int64_t n = 0;
    if (!sc.scanInt(&n) || n < 1 || n > kMaxSeats) continue;
    const int paren = ParseUtils::stackParenthesis(l, colon + 2);
    if (paren >= 0 && l.substr(colon + 2, static_cast<size_t>(paren) - (colon + 2)) == parser_hero_name)
      return static_cast<int>(n) - 1;
  }
  return -1;
}

// ---------------------------------------------------------------------------
// Session information

void ParsePokerStars::initGlobals() {
  tourney_winner = -1;
  hero_first_hand_seat = -1;
  parser_buyin = parser_bounty = parser_fee = 0;
  parser_play_buyin_string.clear();
  parser_tournament_id.clear();
  parser_table_name.clear();
  parser_prev_table_name.clear();
  parser_currency_symbol = "$";
  parser_currency_type = 1;
  parser_limits_or_blinds.clear();
  final_table_hand = 0;
  mixed_limits = false;
  session_date.clear();
  prev_hand_names.fill(kEmptySeatName);
  prev_hero_seat = -1;
  prev_hero_stack = 0;
  h_->resetSession();
}

void ParsePokerStars::initSessionGlobals() {
  parser_current_bets.fill(0);
  h_->resetHand();
}

bool ParsePokerStars::getAllSessionInfo(const std::string& sessionName, int& err) {
  size_t i = 0;
  while (i < lines_.size() && !isTitle(lines_[i])) ++i;
  if (i == lines_.size()) {
    err = kParseTruncated;
    return true;
  }
  // A table dealing other games too is a session of its hold'em hands: the
  // first of them sets the session up (the others are passed over).
  for (size_t h = i; h < lines_.size(); ++h) {
    int game = 0;
    if (isTitle(lines_[h]) && !ParseUtils::unSupportedGame(lines_[h], &game)) {
      i = h;
      break;
    }
  }
  // Up to the hero's name, what fails here is the first hand's.
  auto firstHandFails = [&](int code) {
    err = code;
    failed_title_ = lines_[i];
    return true;
  };
  if (getSessionInfoFromFirstLine(lines_[i], err)) return firstHandFails(err);
  size_t t = i + 1;
  while (t < lines_.size() && !startsWith(lines_[t], kw_.table_start) && !isTitle(lines_[t])) ++t;
  if (t == lines_.size() || isTitle(lines_[t])) return firstHandFails(kParseTruncated);
  std::string_view tableLine = lines_[t];
  size_t end = 0;
  if (!getTableName(tableLine, &end)) return firstHandFails(kParseTruncated);
  if (!tournament()) h_->real_money = indexOf(tableLine, kw_.play_money) < 0;

  // Seat count: the number after the blank that follows the name ("9-max").
  // Tables written without it get the largest table, so every seat fits.
  Scanner sc(tableLine, end);
  sc.setSkipsBlanks(false);
  int64_t seats = 0;
  if (sc.scanPast(" ") && sc.scanInt(&seats)) {
    if (seats < 2 || seats > kMaxSeats) return firstHandFails(kParseCorrupted);
    h_->table_seat_count = static_cast<int>(seats);
  } else {
    h_->table_seat_count = kMaxSeats;
  }

  initTitleForSession(sessionName);
  h_->partial_hand_numbers.clear();
  initSessionGlobals();
  prev_hand_names.fill(kEmptySeatName);
  return getHeroName(t + 1, err);
}

int ParsePokerStars::sessionTypeFromTitle(std::string_view title) const {
  return ParseUtils::getPSSessionTypeFromTitle(title);
}

bool ParsePokerStars::getSessionInfoFromFirstLine(std::string_view title, int& err) {
  h_->session_type = sessionTypeFromTitle(title);
  int gameErr = 0;
  if (ParseUtils::unSupportedGame(title, &gameErr)) {
    err = gameErr;
    return true;
  }
  getCurrency(title);
  Scanner sc(title);
  sc.setSkipsBlanks(false);
  if (tournament()) getSessionIDandBuyinAndFee(title, sc);

  if (indexOf(title, "Mixed Hold'em") > 0) {
    game_type = 4;
    parser_game_name = "Mixed Hold'em";
  } else if (indexOf(title, "No Limit") > 0) {
    game_type = 2;
    parser_game_name = "No Limit Hold'em";
  } else if (indexOf(title, "Pot Limit") > 0) {
    game_type = 3;
    parser_game_name = "Pot Limit Hold'em";
  } else {
    game_type = 1;
    parser_game_name = "Limit Hold'em";
  }
  h_->session_game_type = game_type;

  // An unreadable blind fails the first hand itself, in the hand loop.
  getBlinds(sc);
  getDateAndTime(sc);
  return false;
}

void ParsePokerStars::getCurrency(std::string_view title) {
  if (indexOf(title, "$") > 0) {
    parser_currency_symbol = "$";
    parser_currency_type = 1;
    h_->real_money = true;
  } else if (indexOf(title, kEuroSign) > 0) {
    parser_currency_symbol = std::string(kEuroSign);
    parser_currency_type = 2;
    h_->real_money = true;
  } else if (indexOf(title, kEuroMacRoman) > 0) {
    parser_currency_symbol = std::string(kEuroMacRoman);
    parser_currency_type = 2;
    h_->real_money = true;
  } else if (indexOf(title, kPoundSign) > 0) {
    parser_currency_symbol = std::string(kPoundSign);
    parser_currency_type = 3;
    h_->real_money = true;
  } else {
    h_->real_money = false;
  }
}

void ParsePokerStars::getSessionIDandBuyinAndFee(std::string_view title, Scanner& sc) {
  if (sc.scanPast(kw_.tournament_start)) {
    std::string id;
    if (sc.scanUpTo(kw_.tournament_end, &id)) parser_tournament_id = id;
    sc.scanString(kw_.tournament_end);
  }
  parser_buyin = parser_bounty = parser_fee = 0;
  parser_play_buyin_string.clear();
  const std::string& sign = parser_currency_symbol;
  // A knock-out names three amounts: buy-in, bounty and fee
  // ("$1.00+$0.25+$0.15"); the third follows the second directly.
  auto knockOut = [&](std::string_view next) {
    double fee = 0;
    const size_t at = sc.location();
    if (sc.scanString(next) && sc.scanDecimal(&fee)) {
      parser_bounty = parser_fee;
      parser_fee = fee;
    } else {
      sc.setLocation(at);
    }
  };
  if (h_->real_money && indexOf(title, sign, sc.location()) >= 0) {
    sc.scanPast(sign);
    sc.scanDecimal(&parser_buyin);
    if (indexOf(title, sign, sc.location()) >= 0) {
      sc.scanPast(sign);
      sc.scanDecimal(&parser_fee);
      knockOut("+" + sign);
    }
    return;
  }
  if (indexOf(title, kw_.fpp, sc.location()) >= 0) {
    std::string points;
    sc.scanUpTo(" ", &points);
    parser_play_buyin_string = points;
  } else if (indexOf(title, kw_.freeroll, sc.location()) >= 0) {
    parser_play_buyin_string = "Freeroll";
  } else {
    sc.scanDecimal(&parser_buyin);
    sc.scanPast("+");
    sc.scanDecimal(&parser_fee);
    knockOut("+");
    char buf[128];
    if (parser_bounty > 0)
      std::snprintf(buf, sizeof buf, "%lld+%lld+%lld %s", static_cast<long long>(parser_buyin),
                    static_cast<long long>(parser_bounty), static_cast<long long>(parser_fee),
                    "(Play Money)");
    else
      std::snprintf(buf, sizeof buf, "%lld+%lld %s", static_cast<long long>(parser_buyin),
                    static_cast<long long>(parser_fee), "(Play Money)");
    parser_play_buyin_string = buf;
  }
}

int ParsePokerStars::getBlinds(Scanner& sc) {
  // Tournaments: the blinds follow the level ("Level IV (50/100)").
  if (tournament()) sc.scanPast(kw_.level_tourney);
  if (!sc.scanPast(kw_.blind_start)) return kParseTruncated;
  std::string_view title = sc.text();
  // A mixed-game table names the hand's game before its stakes
  // ("HORSE (Hold'em Limit, $0.10/$0.20)").
  if (const size_t at = sc.location(); at < title.size() &&
                                       ((title[at] >= 'A' && title[at] <= 'Z') ||
                                        (title[at] >= 'a' && title[at] <= 'z'))) {
    const size_t comma = title.find(", ", at);
    if (comma != std::string_view::npos && comma < title.find(')', at)) sc.setLocation(comma + 2);
  }
  int64_t small = amountAt(title, sc.location());
  if (tournament() && small >= 0) {
    // Chip amounts move past the number.
    Scanner num(title, sc.location());
    num.setSkipsBlanks(false);
    ParseUtils::getIntAmount(num);
    sc.setLocation(num.location());
  }
  if (small < 0 || !sc.scanPast(kw_.blind_divider)) return kParseTruncated;
  int64_t big = amountAt(title, sc.location());
  if (big < 0) return kParseTruncated;
  if (tournament()) {
    Scanner num(title, sc.location());
    num.setSkipsBlanks(false);
    ParseUtils::getIntAmount(num);
    sc.setLocation(num.location());
  }
  h_->small_blind_amount = small;
  h_->big_blind_amount = big;
  return 0;
}

void ParsePokerStars::getDateAndTime(Scanner& sc) {
  std::string date, timeText;
  if (readTitleDateAndTime(sc, date, timeText)) setSessionDate(date, timeText);
}

bool ParsePokerStars::readTitleDateAndTime(Scanner& sc, std::string& date, std::string& timeText) {
  // The title's own date field: "- " and a year ("- 2009/05/12"). The stakes
  // of a capped table hold "- " before it ("($0.25/$0.50 - $10 Cap - USD)").
  const std::string_view title = sc.text();
  auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  size_t field = sc.location();
  for (;; field += kw_.date_start.size()) {
    field = title.find(kw_.date_start, field);
    if (field == std::string_view::npos) return false;
    const size_t d = field + kw_.date_start.size();
    if (d + 5 <= title.size() && isDigit(title[d]) && isDigit(title[d + 1]) &&
        isDigit(title[d + 2]) && isDigit(title[d + 3]) && title[d + 4] == '/')
      break;
  }
  sc.setLocation(field);
  if (!sc.scanPast(kw_.date_start) || !sc.scanUpTo(" ", &date)) return false;
  // The time follows the date, or a second "- " ("2009/10/12 - 23:45:12").
  size_t mark = sc.location();
  std::string gap;
  if (!(sc.scanUpTo("- ", &gap) && gap.size() <= 9 && sc.scanString("- "))) {
    sc.setLocation(mark);
    sc.scanPast(" ");
  }
  sc.scanUpTo(" ", &timeText);
  return true;
}

// "dt": the title's date, and its time to the minute when the time reads.
void ParsePokerStars::setSessionDate(const std::string& date, const std::string& timeText) {
  struct tm tm {};
  const char* endp = strptime(timeText.c_str(), "%H:%M:%S", &tm);
  session_date = date;
  if (endp) {
    char buf[16];
    std::strftime(buf, sizeof buf, " %H:%M", &tm);
    session_date += buf;
  }
}

// The quoted name of a table line: a cash table's name; a tournament's
// "<tournament> <table>" gives the table number (a name without a blank is
// the table number itself).
bool ParsePokerStars::getTableName(std::string_view line, size_t* end) {
  Scanner sc(line);
  sc.setSkipsBlanks(false);
  if (!sc.scanString(kw_.table_start)) return false;
  std::string name;
  if (!sc.scanUpTo(kw_.table_end, &name) || sc.isAtEnd()) return false;
  if (end) *end = sc.location();
  if (tournament()) {
    size_t blank = name.find(' ');
    if (blank != std::string::npos) name.erase(0, blank + 1);
  }
  if (name.empty()) return false;
  parser_table_name = cutToCodePoints(name, 30);
  return true;
}

void ParsePokerStars::getNewTournamentTableName(std::string_view line) {
  if (startsWith(line, kw_.table_start)) getTableName(line, nullptr);
}

void ParsePokerStars::initTitleForSession(const std::string& sessionName) {
  if (!tournament()) {
    parser_display_title = sessionName;
    return;
  }
  std::string t = displayTitlePrefix() + sessionName + ": ";
  if (h_->real_money) {
    if (parser_buyin > 0) t += moneyText(parser_buyin, parser_currency_type);
    if (parser_bounty > 0) t += "+ " + moneyText(parser_bounty, parser_currency_type);
    if (parser_fee > 0) t += "+ " + moneyText(parser_fee, parser_currency_type);
  } else {
    t += parser_play_buyin_string + " ";
  }
  t += parser_game_name + " (" + session_date + ")";
  parser_display_title = t;
}

bool ParsePokerStars::getHeroName(size_t from, int& err) {
  for (size_t i = from; i < lines_.size(); ++i) {
    std::string_view l = lines_[i];
    if (!startsWith(l, kw_.dealt_to)) continue;
    int b = ParseUtils::cardsBracket(l, kw_.dealt_to.size());
    if (b <= 0) continue;
    parser_hero_name = std::string(l.substr(kw_.dealt_to.size(), b - kw_.dealt_to.size()));
    return false;
  }
  err = kParseTruncated;
  return true;
}

// ---------------------------------------------------------------------------
// Session header

void ParsePokerStars::addHeaderToSession(const std::string& sessionName) {
  SessionHeader& hd = session_.header;
  hd = SessionHeader{};
  hd.ti = parser_display_title;
  hd.sc = h_->table_seat_count;
  // The bounty is part of the buy-in: the header's buy-in and fee add up
  // to the whole cost.
  hd.bu = ParseUtils::formatFloat(parser_buyin + parser_bounty);
  hd.fe = ParseUtils::formatFloat(parser_fee);
  hd.dt = session_date;
  hd.pn = parser_hero_name;
  hd.hs = hero_first_hand_seat;
  hd.sn = "PS";
  hd.si = sessionName;
  hd.rm = h_->real_money;
  hd.sd = h_->amounts_have_cents;
  hd.cs = parser_currency_type;

  // Final table and finishing places, from the bust-out order.
  final_table_hand = 0;
  int dealt = h_->players_dealt;
  if (tournament() && dealt < h_->table_seat_count / 2) {
    int n = std::min(h_->table_seat_count + 1 - dealt, kMaxSeats);
    for (int k = 0; k < n; ++k) {
      const std::string& name = h_->bustout_names[k];
      int p = name.empty() ? -1 : playerIndex(name);
      if (p < 0) continue;
      SessionPlayer& player = session_.players[p];
      player.fp = h_->finishingPlace(k, dealt);
      if (!player.stretches.empty())
        final_table_hand = std::max(final_table_hand, player.stretches.back().hf);
    }
    if (final_table_hand == 1) final_table_hand = 0;
  }
  hd.ft = final_table_hand;

  hd.st = !tournament() ? "Cash" : h_->table_seat_count == 2 ? "HU" : "MTT";
  if (tourney_winner >= 0 && tourney_winner < kMaxSeats) hd.tw = h_->seat_names[tourney_winner];
  // A session whose hands are played at more than one limit is mixed.
  const int game = sessionGameType();
  hd.gt = game == 4 ? "mh" : game == 2 ? "nl" : game == 3 ? "ph" : "lh";
  h_->session_game_type = game;

  parser_limits_or_blinds.clear();
  if (!tournament()) {
    parser_limits_or_blinds =
        ParseUtils::getBlindsText(h_->small_blind_amount, h_->big_blind_amount);
    (game == 1 ? hd.ll : hd.nb) = parser_limits_or_blinds;
  }
}

void ParsePokerStars::putHeroInNewSeat() {
  if (!validSeat(hero_seat_index)) return;
  if (SessionStretch* s = lastStretch(h_->seat_names[hero_seat_index])) s->si = hero_seat_index;
}

// ---------------------------------------------------------------------------
// Hands

void ParsePokerStars::nextStreet(int street) {
  h_->current_street = street;
  action_index = 1;
  parser_current_bets.fill(0);
  street_start_stacks = h_->running_stacks;
}

void ParsePokerStars::record(int seat, int code, int64_t amount, std::string_view text,
                             std::string_view chat) {
  h_->addAction(seat, code, amount, action_index, text, chat);
  action_code = code;
  if (!before_deal) {
    switch (code) {
      case ac::kDeal: case ac::kFold: case ac::kCheck: case ac::kCall: case ac::kBet:
      case ac::kRaise: case ac::kUncontested: case ac::kBetAllIn: case ac::kCallAllIn:
      case ac::kRaiseAllIn:
        ++action_index;
        break;
      default:
        break;
    }
  }
}

int ParsePokerStars::otherGameHandCount() const {
  int n = 0;
  for (const auto& [game, count] : other_game_hands) n += count;
  return n;
}

void ParsePokerStars::parseHands(int& err, bool firstHand) {
  for (;;) {
    // Per-hand reset.
    hand_title = pos_;
    std::string_view title = line();
    // A hand of another game at the table is passed over, and counted as
    // what it is: the hands after it are read.
    if (int game = 0; ParseUtils::unSupportedGame(title, &game)) {
      ++other_game_hands[static_cast<ParseError>(game)];
      ++pos_;
      while (!atEnd() && !isTitle(line())) ++pos_;
      if (atEnd()) return;
      continue;
    }
    ++parser_hand_number;
    h_->resetHand();
    hand_winner_count = 0;
    hand_winners.fill(-1);
    main_pot_winners.clear();
    parser_main_pot = 0;
    parser_current_bet_amount = 0;
    action_index = 0;
    action_code = ac::kText;
    allin_count = 0;
    quit_count = 0;
    before_deal = true;
    section_ended = false;
    table_changed = false;
    uncalled_written = false;
    hand_writes_uncalled = false;
    for (size_t i = pos_ + 1; i < lines_.size() && !isTitle(lines_[i]); ++i)
      if (startsWith(lines_[i], kw_.uncalled_bet)) {
        hand_writes_uncalled = true;
        break;
      }
    dead_put.fill(0);
    parser_current_bets.fill(0);
    allin_players.fill(false);
    quitting_players.fill(0);
    overbet_returned.fill(false);
    pot_won.fill(0);

    // A failure names the hand it happened in.
    auto fail = [&](int e) {
      err = e;
      failed_title_ = lines_[hand_title];
    };
    int e = handSetUp(title);
    if (e != 0) return fail(e);
    if ((e = findPlayersAndStacks()) != 0) return fail(e);
    findMissingPlayers();
    updatePlayerRecords();

    hero_seat_index = h_->seatFromName(parser_hero_name);
    if (hero_seat_index < 0) return fail(kParseTruncated);
    if (firstHand) hero_first_hand_seat = hero_seat_index;

    if ((e = findBlindsAndPosts()) != 0) return fail(e);
    if (!tournament()) {
      if (!firstHand && hero_seat_index != prev_hero_seat) handleTableChange();
    } else if (table_changed) {
      putHeroInNewSeat();
    }

    if ((e = actionSection()) != 0) return fail(e);
    if (handlePotsWon()) return fail(kParseTruncated);
    if (!uncalled_written) returnUnwrittenUncalledBet();
    if (allin_count > 0 || quit_count > 0) handleBustoutsAndQuits();
    if (tournament() && h_->busted_count >= 1) h_->updateBustoutStack();
    if (doHandSummary()) return fail(kParseTruncated);

    int handId = h_->storeHand(session_);
    parser_hand_number = static_cast<int>(session_.handCount());
    if (addInfoDictToHand(handId)) return fail(kParseCorrupted);
    prev_hero_seat = hero_seat_index;
    prev_hero_stack = h_->start_stacks[hero_seat_index];
    firstHand = false;
    if (atEnd()) return;
  }
}

int ParsePokerStars::handSetUp(std::string_view title) {
  int gameErr = 0;
  if (ParseUtils::unSupportedGame(title, &gameErr)) return kParseGame;
  textRecord(-1, title);

  Scanner sc(title);
  sc.setSkipsBlanks(false);
  std::string number;
  if (!sc.scanString(kw_.hand_title_start)) sc.scanString(kw_.hand_title_start_newer);
  sc.scanUpTo(kw_.hand_title_end, &number);
  // A title without its hand number (or with an endless one) is damaged.
  if (number.empty() || number.size() > kMaxNameBytes) return kParseCorrupted;
  h_->hand_number_text = number;

  // Each hand is played at the limit its own title states (a tournament of
  // mixed games deals limit and no-limit hold'em).
  if (game_type == 4) {
    hand_type = indexOf(title, "No Limit") >= 0 ? 2 : 1;
  } else {
    hand_type = indexOf(title, "No Limit") > 0 ? 2 : indexOf(title, "Pot Limit") > 0 ? 3 : 1;
    if (hand_type != game_type) mixed_limits = true;
  }
  h_->hand_limit_type = hand_type;
  if (getBlinds(sc) != 0) return kParseTruncated;
  // A hand stamped with a moment no calendar has is damaged.
  if (std::string date, time; readTitleDateAndTime(sc, date, time) &&
                              !ParseUtils::possibleDateAndTime(date, time))
    return kParseCorrupted;

  ++pos_;
  while (!atEnd() && !startsWith(line(), kw_.table_start) && !isTitle(line())) ++pos_;
  if (atEnd()) {
    ran_out = true;
    return kParseTruncated;
  }
  // A hand ends at the next title: one without its table line is damaged.
  if (isTitle(line())) return kParseCorrupted;
  std::string_view tableLine = line();
  if (tournament()) {
    getNewTournamentTableName(tableLine);
    if (!parser_prev_table_name.empty() && parser_prev_table_name != parser_table_name) {
      table_changed = true;
      handleTableChange();
    }
    parser_prev_table_name = parser_table_name;
  }

  // Button.
  Scanner bs(tableLine);
  bs.setSkipsBlanks(false);
  int64_t button = 0;
  h_->button_seat = -1;
  if (bs.scanPast(kw_.button_seat_start) && bs.scanInt(&button) && button >= 1 &&
      button <= kMaxSeats)
    h_->button_seat = static_cast<int>(button) - 1;
  textRecord(h_->button_seat, tableLine);
  ++pos_;
  return 0;
}

int ParsePokerStars::findPlayersAndStacks() {
  h_->players_dealt = 0;
  for (int i = 0; i < kMaxSeats; ++i) {
    h_->seat_names[i] = kEmptySeatName;
    h_->seat_status[i] = kSeatEmpty;
    h_->still_in_hand[i] = false;
    h_->start_stacks[i] = h_->running_stacks[i] = 0;
  }
  for (;; ++pos_) {
    if (atEnd()) {
      ran_out = true;
      return kParseTruncated;
    }
    std::string_view l = line();
    int chatSeat = -1;
    if (isChatLine(l, &chatSeat)) {
      chatRecord(chatSeat, l);
      continue;
    }
    if (!startsWith(l, kw_.seat_start)) return 0;
    size_t colon = l.size() > 7 && l.substr(6, 2) == ": "   ? 6
                   : l.size() > 8 && l.substr(7, 2) == ": " ? 7
                                                            : 0;
    if (colon == 0) {
      chatRecord(-1, l);
      continue;
    }
    Scanner sc(l, kw_.seat_start.size());
    sc.setSkipsBlanks(false);
    int64_t number = 0;
    if (!sc.scanInt(&number) || number < 1 || number > kMaxSeats) return kParseCorrupted;
    int seat = static_cast<int>(number) - 1;
    // A seat beyond the size the table line gave widens the table to it.
    if (seat >= h_->table_seat_count) h_->table_seat_count = seat + 1;
    size_t nameStart = colon + 2;
    int paren = ParseUtils::stackParenthesis(l, nameStart);
    if (paren < 0) return kParseTruncated;
    if (static_cast<size_t>(paren) - nameStart > kMaxNameBytes) return kParseCorrupted;
    // "... (3216 in chips) out of hand (moved from another table into small
    // blind)": moved here from another table, seated with his chips and
    // sitting this hand out (the hand's sitting-out seats), not dealt in (the
    // players dealt leave him out, and he makes no record); dealt in from the
    // next hand. The line stays a text line.
    const bool outOfHand = indexOf(l, kw_.out_of_hand, paren) >= 0;
    const size_t stackAt = paren + kw_.stack_start.size();
    int64_t stack = ParseUtils::amountTextWellFormed(l, stackAt) ? amountAt(l, stackAt) : -1;
    if (outOfHand && stack <= 0) {
      textRecord(-1, l);
      continue;
    }
    h_->seat_names[seat] = std::string(l.substr(nameStart, paren - nameStart));
    if (outOfHand) {
      h_->seat_status[seat] = kSeatSittingOut;
      h_->still_in_hand[seat] = false;
      h_->start_stacks[seat] = h_->running_stacks[seat] = stack;
      textRecord(-1, l);
      continue;
    }
    h_->seat_status[seat] = kSeatDealtIn;
    h_->still_in_hand[seat] = true;
    ++h_->players_dealt;
    textRecord(seat, l);
    if (stack < 0) return kParseTruncated;
    h_->start_stacks[seat] = h_->running_stacks[seat] = stack;
    if (endsWith(l, kw_.sitting_out)) {
      // Not dealt in: an uncalled bet to the only other player left is
      // returned to the last player in the hand. The line's text is in the
      // seat's text record already.
      record(seat, ac::kSitsOut);
      h_->seat_status[seat] = kSeatSittingOut;
      h_->still_in_hand[seat] = false;
    }
  }
}

int ParsePokerStars::addPlayer(const std::string& name, int seat) {
  int p = playerIndex(name);
  if (p >= 0) return p;
  p = static_cast<int>(session_.players.size());
  SessionPlayer player;
  player.pn = name;
  player.bo = -1;
  if (parser_hand_number == 1) player.si = seat;
  session_.players.push_back(std::move(player));
  players_.emplace(name, p);
  return p;
}

// Player records and seat stretches of the seats just read. Runs after the
// stretches of the players who left were closed, so a player who changed seat
// gets a stretch for the new seat from this hand on.
void ParsePokerStars::updatePlayerRecords() {
  for (int seat = 0; seat < kMaxSeats; ++seat) {
    if (h_->seat_status[seat] == kSeatEmpty) continue;
    const std::string& name = h_->seat_names[seat];
    int p = addPlayer(name, seat);
    auto& stretches = session_.players[p].stretches;
    if (!stretches.empty() && stretches.back().hl == -1) continue;
    SessionStretch s;
    s.hf = parser_hand_number;
    s.hl = -1;
    s.ss = h_->start_stacks[seat];
    s.si = seat;
    s.tn = parser_table_name;
    stretches.push_back(std::move(s));
  }
}

void ParsePokerStars::findMissingPlayers() {
  for (int seat = 0; seat < seatLimit(); ++seat) {
    const std::string& prev = prev_hand_names[seat];
    if (prev == kEmptySeatName || prev == parser_hero_name || prev == h_->seat_names[seat])
      continue;
    if (SessionStretch* s = firstOpenStretch(prev)) s->hl = parser_hand_number - 1;
  }
}

void ParsePokerStars::handleTableChange() {
  int handsBefore = parser_hand_number > 1 ? parser_hand_number - 1 : 1;
  for (int seat = 0; seat < kMaxSeats; ++seat) {
    const std::string& name = tournament() ? prev_hand_names[seat] : h_->seat_names[seat];
    if (name == kEmptySeatName) continue;
    if (SessionStretch* s = firstOpenStretch(name)) s->hl = handsBefore;
  }
  int p = playerIndex(parser_hero_name);
  if (p < 0) return;
  SessionStretch s;
  s.hf = parser_hand_number;
  s.hl = -1;
  s.ss = tournament() ? prev_hero_stack
                      : (validSeat(hero_seat_index) ? h_->start_stacks[hero_seat_index] : 0);
  s.si = tournament() ? prev_hero_seat : hero_seat_index;
  if (s.si < 0) s.si = 0;
  s.tn = parser_table_name;
  session_.players[p].stretches.push_back(std::move(s));
}

bool ParsePokerStars::isPostsEnd(std::string_view l) const {
  return startsWith(l, kw_.hole_card_line);
}

int ParsePokerStars::findBlindsAndPosts() {
  h_->ante_amount = 0;
  bool smallPosted = false, bigPosted = false;
  auto allinPost = [&](int seat) {
    record(seat, ac::kCallAllIn);
    allin_players[seat] = true;
    h_->running_stacks[seat] = 0;
    ++allin_count;
  };
  for (;; ++pos_) {
    if (atEnd()) {
      ran_out = true;
      return kParseTruncated;
    }
    std::string_view l = line();
    if (isPostsEnd(l)) break;
    if (isTitle(l)) return kParseCorrupted;
    int chatSeat = -1;
    if (isChatLine(l, &chatSeat)) {
      chatRecord(chatSeat, l);
      continue;
    }
    auto post = [&](std::string_view keyword, int* seat, int64_t* amount) -> int {
      int k = indexOf(l, keyword);
      if (k < 1) return 0;
      *seat = h_->seatFromName(l.substr(0, k));
      if (*seat < 0) return 0;
      *amount = amountAt(l, k + keyword.size());
      return *amount < 0 ? -1 : 1;
    };
    int seat = -1;
    int64_t amount = 0;
    int r;
    if ((r = post(kw_.small_blind_post, &seat, &amount)) != 0) {
      if (r < 0) return kParseCorrupted;
      h_->small_blind_seat = seat;
      record(seat, ac::kSmallBlind, amount, l);
      parser_current_bets[seat] = amount;
      h_->running_stacks[seat] -= amount;
      parser_main_pot += amount;
      smallPosted = true;
      if (h_->small_blind_amount + h_->ante_amount >= h_->start_stacks[seat]) allinPost(seat);
    } else if ((r = post(kw_.big_blind_post, &seat, &amount)) != 0) {
      if (r < 0) return kParseCorrupted;
      if (!bigPosted) {
        h_->big_blind_seat = seat;
        bigPosted = true;
      }
      record(seat, ac::kBigBlind, amount, l);
      parser_current_bets[seat] = amount;
      h_->running_stacks[seat] -= amount;
      parser_main_pot += amount;
      parser_current_bet_amount = hand_type == 1 ? h_->small_blind_amount : h_->big_blind_amount;
      if (h_->big_blind_amount + h_->ante_amount >= h_->start_stacks[seat]) allinPost(seat);
    } else if ((r = post(kw_.both_blind_post, &seat, &amount)) != 0) {
      if (r < 0) return kParseCorrupted;
      record(seat, ac::kPosts, amount, l);
      // The small blind in it is dead money; the big blind is live and
      // counts toward the seat's bet.
      const int64_t live = std::min(amount, h_->big_blind_amount);
      dead_put[seat] += amount - live;
      h_->running_stacks[seat] -= amount;
      parser_main_pot += amount;
      parser_current_bets[seat] = live;
    } else if ((r = post(kw_.ante_post, &seat, &amount)) != 0) {
      if (r < 0) return kParseCorrupted;
      record(seat, ac::kAnte, amount, l);
      dead_put[seat] += amount;
      h_->running_stacks[seat] -= amount;
      parser_main_pot += amount;
      if (amount >= h_->start_stacks[seat]) allinPost(seat);
      h_->ante_amount = std::max(h_->ante_amount, amount);
    } else {
      textRecord(-1, l);
    }
  }

  if (smallPosted && bigPosted) return 0;
  if (allin_count > 0) {
    // A blind that an all-in player could not post: the first two seats
    // dealt in after the button.
    int n = seatLimit();
    if (n < 2) return kParseCorrupted;
    int found[2] = {-1, -1};
    int count = 0;
    int start = ((h_->button_seat + 1) % n + n) % n;
    for (int k = 0; k < n && count < 2; ++k) {
      int seat = (start + k) % n;
      if (h_->seat_status[seat] == kSeatDealtIn) found[count++] = seat;
    }
    if (count < 2) return kParseCorrupted;
    int sbSeat = n == 2 ? found[1] : found[0];
    int bbSeat = n == 2 ? found[0] : found[1];
    if (!smallPosted) {
      h_->small_blind_seat = sbSeat;
      record(sbSeat, ac::kSmallBlind);
    }
    if (!bigPosted) {
      h_->big_blind_seat = bbSeat;
      record(bbSeat, ac::kBigBlind);
      parser_current_bet_amount = hand_type == 1 ? h_->small_blind_amount : h_->big_blind_amount;
    }
    return 0;
  }
  // Nobody all in: a hand without a small blind is stored without one; a
  // hand without a big blind is corrupted.
  return bigPosted ? 0 : kParseCorrupted;
}

bool ParsePokerStars::isChatLine(std::string_view l, int* seat) const {
  if (indexOf(l, kw_.chat_line) < 0) {
    *seat = -1;
    return false;
  }
  int best = -2;
  size_t bestLen = 0;
  for (int i = 0; i < seatLimit(); ++i) {
    const std::string& name = h_->seat_names[i];
    if (h_->seat_status[i] == kSeatEmpty || name.empty()) continue;
    if (startsWith(l, name) && name.size() > bestLen) {
      best = i;
      bestLen = name.size();
    }
  }
  *seat = best;
  return true;
}

// The longest seated name that begins the line; it must be followed by ":"
// or a blank ("Bob" must not take the lines of "Bob Smith").
bool ParsePokerStars::lineStartsWithPlayerName(std::string_view l, int* seat) const {
  int best = -1;
  size_t bestLen = 0;
  for (int i = 0; i < seatLimit(); ++i) {
    const std::string& name = h_->seat_names[i];
    if (h_->seat_status[i] == kSeatEmpty || name.empty()) continue;
    if (name.size() > bestLen && startsWith(l, name)) {
      best = i;
      bestLen = name.size();
    }
  }
  *seat = -1;
  if (best < 0 || l.size() <= bestLen) return false;
  if (l[bestLen] != ':' && l[bestLen] != ' ') return false;
  *seat = best;
  return true;
}

bool ParsePokerStars::isPlayerActionLine(std::string_view l, int seat) const {
  size_t n = h_->seat_names[seat].size();
  if (l.size() > n && l[n] == ':') return true;
  return indexOf(l, kw_.leaves_table, n) >= 0 || indexOf(l, kw_.sitting_out, n) >= 0;
}

void ParsePokerStars::handlePlayerActionLine(std::string_view l, int seat) {
  size_t n = h_->seat_names[seat].size();
  std::string_view rest = l.substr(n);
  bool allin = indexOf(rest, kw_.allin) > 0;
  auto amountAfter = [&](std::string_view keyword) { return amountAt(l, n + keyword.size()); };

  if (beginsWithWord(rest, kw_.check_action)) {
    record(seat, ac::kCheck, 0, l);
  } else if (beginsWithWord(rest, kw_.fold_action) && h_->running_stacks[seat] > 0) {
    record(seat, ac::kFold, 0, l);
    h_->fold_streets[seat] = h_->current_street;
    h_->still_in_hand[seat] = false;
  } else if (startsWith(rest, kw_.doesnt_show)) {
    record(seat, ac::kDoesNotShow, 0, l);
  } else if (startsWith(rest, kw_.leaves_table)) {
    record(seat, ac::kLeaves, 0, l);
    quitting_players[seat] = 1;
    ++quit_count;
  } else if (startsWith(rest, kw_.sitting_out)) {
    record(seat, ac::kSitsOut, 0, l);
  } else if (startsWith(rest, kw_.shows_cards)) {
    textRecord(seat, l);
    handleCardsShown(rest, kw_.shows_cards.size(), seat);
  } else if (startsWith(rest, kw_.bet_action)) {
    int64_t amount = amountAfter(kw_.bet_action);
    if (amount < 0) return textRecord(seat, l);
    record(seat, allin ? ac::kBetAllIn : ac::kBet, amount, l);
    parser_current_bet_amount = amount;
    h_->running_stacks[seat] -= amount;
    parser_current_bets[seat] = amount;
    parser_main_pot += amount;
  } else if (startsWith(rest, kw_.call_action)) {
    int64_t amount = amountAfter(kw_.call_action);
    if (amount < 0) return textRecord(seat, l);
    record(seat, allin ? ac::kCallAllIn : ac::kCall, amount, l);
    h_->running_stacks[seat] -= amount;
    parser_current_bets[seat] = parser_current_bet_amount;
    parser_main_pot += amount;
  } else if (startsWith(rest, kw_.raise_action)) {
    int64_t raise = amountAfter(kw_.raise_action);
    if (raise < 0) return textRecord(seat, l);
    // "raises <increment> to <total>": the total is the new bet. The
    // increment is not always counted from the bet held here (a big blind
    // posted all-in below the blind; exports that write the total twice), so
    // it counts only when the line gives no total.
    int64_t newBet = parser_current_bet_amount + raise;
    if (int to = indexOf(l, kw_.raise_to, n + kw_.raise_action.size()); to >= 0) {
      int64_t total = amountAt(l, to + kw_.raise_to.size());
      if (total >= 0) newBet = total;
    }
    record(seat, allin ? ac::kRaiseAllIn : ac::kRaise, newBet, l);
    parser_current_bet_amount = newBet;
    int64_t put = newBet - parser_current_bets[seat];
    h_->running_stacks[seat] -= put;
    parser_main_pot += put;
    parser_current_bets[seat] = newBet;
  } else {
    return textRecord(seat, l);
  }
  if (action_code == ac::kBetAllIn || action_code == ac::kCallAllIn ||
      action_code == ac::kRaiseAllIn) {
    allin_players[seat] = true;
    ++allin_count;
  }
}

bool ParsePokerStars::handleUncalledBet(std::string_view l) {
  int64_t amount = amountAt(l, kw_.uncalled_bet.size());
  if (amount < 0) return true;
  // The player is the whole text after "returned to ".
  int r = indexOf(l, kw_.uncalled_returned_to, kw_.uncalled_bet.size());
  if (r < 0) return true;
  int seat = h_->seatFromName(trimmed(l.substr(r + kw_.uncalled_returned_to.size())));
  if (seat < 0) return true;
  record(seat, h_->playersStillIn() == 1 ? ac::kUncontested : ac::kBetReturned, amount, l);
  overbet_returned[seat] = true;
  uncalled_written = true;
  h_->running_stacks[seat] += amount;
  return false;
}

void ParsePokerStars::returnUncalledBetAtStreetEnd() {
  if (uncalled_written || hand_writes_uncalled) return;
  // What each seat put in on this street: its stack at the street's start
  // less its stack now, without the antes and dead blinds of the first.
  const bool first = h_->current_street == 0;
  const auto& before = first ? h_->start_stacks : street_start_stacks;
  std::array<int64_t, kMaxSeats> put{};
  for (int seat = 0; seat < seatLimit(); ++seat) {
    const size_t s = size_t(seat);
    put[s] = before[s] - h_->running_stacks[s] - (first ? dead_put[s] : 0);
  }
  const HandBuilder::UnwrittenReturn r = HandBuilder::unmatchedStake(put);
  if (r.seat < 0) return;
  record(r.seat, h_->playersStillIn() == 1 ? ac::kUncontested : ac::kBetReturned, r.amount);
  overbet_returned[r.seat] = true;
  uncalled_written = true;
  h_->running_stacks[r.seat] += r.amount;
}

void ParsePokerStars::returnUnwrittenUncalledBet() {
  // The hand's total pot, from its summary.
  int64_t total = -1;
  for (size_t i = pos_; i < lines_.size() && !isTitle(lines_[i]); ++i) {
    if (!startsWith(lines_[i], kw_.total_pot)) continue;
    total = amountAt(lines_[i], kw_.total_pot.size());
    break;
  }
  if (total < 0) return;
  const HandBuilder::UnwrittenReturn r = h_->unwrittenReturn(pot_won, total);
  if (r.seat < 0) return;
  record(r.seat, h_->playersStillIn() == 1 ? ac::kUncontested : ac::kBetReturned,
         r.amount);
  overbet_returned[r.seat] = true;
  h_->running_stacks[r.seat] += r.amount;
}

bool ParsePokerStars::handleStreetLine(std::string_view l) {
  if (startsWith(l, kw_.flop_line)) {
    returnUncalledBetAtStreetEnd();
    record(-1, ac::kEndOfStreet);
    nextStreet(1);
    int b = indexOf(l, kw_.flop_cards_start);
    if (b >= 0) {
      std::string_view cards = between(l, b + kw_.flop_cards_start.size(), kw_.cards_end);
      if (cards.size() >= 8) h_->getFlopCards(cardText(cards), 3);
    }
    record(-1, ac::kDeal, 0, l);
    return true;
  }
  if (startsWith(l, kw_.turn_line) || startsWith(l, kw_.river_line)) {
    returnUncalledBetAtStreetEnd();
    record(-1, ac::kEndOfStreet);
    nextStreet(startsWith(l, kw_.turn_line) ? 2 : 3);
    int b = indexOf(l, kw_.turn_card_start);
    if (b >= 0) {
      std::string_view card = between(l, b + kw_.turn_card_start.size(), kw_.cards_end);
      if (card.size() >= 2) h_->getTurnOrRiverCard(cardText(card));
    }
    record(-1, ac::kDeal, 0, l);
    return true;
  }
  return false;
}

void ParsePokerStars::handleDealtTo(std::string_view l) {
  // The cards belong to the player named (some files show every player's
  // cards this way, the hero's first).
  int b = ParseUtils::cardsBracket(l, kw_.dealt_to.size());
  if (b >= 0) {
    int to = h_->seatFromName(l.substr(kw_.dealt_to.size(), b - kw_.dealt_to.size()));
    if (to >= 0) h_->getHoleCards(cardText(between(l, b + kw_.hole_cards.size(), kw_.cards_end)), to, 2);
  }
  record(-1, ac::kDeal, 0, l);
}

void ParsePokerStars::handleCardsShown(std::string_view rest, size_t keywordSize, int seat) {
  h_->getHoleCards(cardText(between(rest, keywordSize, kw_.cards_end)), seat, 2);
}

int ParsePokerStars::actionSection() {
  for (;; ++pos_) {
    if (atEnd()) {
      ran_out = true;
      return kParseTruncated;
    }
    std::string_view l = line();
    if (isTitle(l)) return kParseCorrupted;
    int seat = -1;
    if (handleActionSectionPreamble(l) || handleStreetLine(l)) {
      continue;
    } else if (isPotLine(l)) {
      returnUncalledBetAtStreetEnd();
      section_ended = true;
      return 0;
    } else if (startsWith(l, kw_.dealt_to)) {
      handleDealtTo(l);
    } else if (isChatLine(l, &seat)) {
      chatRecord(seat, l);
    } else if (startsWith(l, kw_.hole_card_line)) {
      textRecord(-1, l);
      before_deal = false;
    } else if (lineStartsWithPlayerName(l, &seat)) {
      if (isPlayerActionLine(l, seat))
        handlePlayerActionLine(l, seat);
      else
        textRecord(seat, l);
    } else if (startsWith(l, kw_.uncalled_bet)) {
      if (handleUncalledBet(l)) return kParseTruncated;
    } else if (startsWith(l, kw_.showdown_line)) {
      returnUncalledBetAtStreetEnd();
      record(-1, ac::kShowdown, 0, l);
    } else if (!handleOtherActionLine(l)) {
      textRecord(-1, l);
    }
  }
}

bool ParsePokerStars::isPotLine(std::string_view l) const {
  return indexOf(l, kw_.collected) >= 1 && (indexOf(l, kw_.collected_from_pot) >= 1 ||
                                            indexOf(l, kw_.collected_from_side) >= 1 ||
                                            indexOf(l, kw_.collected_from_main) >= 1);
}

bool ParsePokerStars::handleOtherActionLine(std::string_view l) {
  const int j = indexOf(l, kw_.joins_table, 3);
  if (j < 1) return false;
  std::string_view name = l.substr(0, j);
  Scanner sc(l, j);
  sc.setSkipsBlanks(false);
  int64_t number = 0;
  if (!sc.scanPast(kw_.joins_at_seat) || !sc.scanInt(&number) || number < 1 ||
      number > seatLimit())
    return false;
  int s = static_cast<int>(number) - 1;
  record(s, ac::kJoins, 0, l, name);
  h_->seat_status[s] = kSeatJoinedDuringHand;
  return true;
}

void ParsePokerStars::addWinner(int seat) {
  if (playerWonOrTied(seat) || hand_winner_count >= kMaxSeats) return;
  hand_winners[hand_winner_count++] = seat;
}

bool ParsePokerStars::playerWonOrTied(int seat) const {
  for (int i = 0; i < hand_winner_count; ++i)
    if (hand_winners[i] == seat) return true;
  return false;
}

bool ParsePokerStars::handlePotsWon() {
  for (;; ++pos_) {
    if (atEnd()) {
      ran_out = true;
      return true;
    }
    std::string_view l = line();
    if (startsWith(l, kw_.summary_line)) break;
    if (isTitle(l)) return true;
    int seat = -1;
    if (isChatLine(l, &seat)) {
      chatRecord(seat, l);
      continue;
    }
    if (!lineStartsWithPlayerName(l, &seat)) {
      chatRecord(-1, l);
      continue;
    }
    if (isPlayerActionLine(l, seat)) {
      handlePlayerActionLine(l, seat);
      continue;
    }
    if (!readPotWon(l, seat)) return true;
  }
  if (main_pot_winners.size() >= 2)
    for (int seat : main_pot_winners) record(seat, ac::kTie);
  return false;
}

bool ParsePokerStars::readPotWon(std::string_view l, int seat) {
  size_t n = h_->seat_names[seat].size();
  int c = indexOf(l, kw_.collected, n);
  if (c < 1) {
    // Any other line of a player ("... finished the tournament in 8th
    // place", "... wins the $0.25 bounty for eliminating ...") is kept in
    // the hand's text; a place it states is the player's.
    readStatedPlace(l, seat);
    textRecord(seat, l);
    return true;
  }
  int64_t amount = amountAt(l, c + kw_.collected.size());
  if (amount < 0) return false;
  record(seat, ac::kCollected, amount);
  if (indexOf(l, kw_.collected_from_side) >= 1) {
    // The side pot's number: the digits after " from side pot-".
    std::string number = "1";
    int m = indexOf(l, kw_.multi_sidepot);
    if (m >= 1) {
      size_t d = m + kw_.multi_sidepot.size();
      size_t e = d;
      while (e < l.size() && l[e] >= '0' && l[e] <= '9') ++e;
      if (e > d) number = std::string(l.substr(d, e - d));
    }
    record(seat, ac::kSidePot, amount, l, number);
    parser_main_pot -= amount;
  } else {
    record(seat, ac::kMainPot, amount, l);
    main_pot_winners.push_back(seat);
  }
  creditPot(seat, amount);
  return true;
}

void ParsePokerStars::readStatedPlace(std::string_view l, int seat) {
  if (!tournament()) return;
  const std::string_view rest = l.substr(h_->seat_names[seat].size());
  if (!startsWith(rest, kw_.finished_tournament)) return;
  Scanner sc(rest, kw_.finished_tournament.size());
  sc.setSkipsBlanks(false);
  int64_t place = 0;
  // "<n>st", "<n>nd", "<n>rd" or "<n>th", then " place".
  if (!sc.scanInt(&place) || place < 1 || place > 1000000) return;
  const std::string_view after = rest.substr(sc.location());
  if (after.size() < 8 || after.substr(2, 6) != " place") return;
  h_->stated_places[seat] = static_cast<int>(place);
}

void ParsePokerStars::creditPot(int seat, int64_t amount) {
  addWinner(seat);
  pot_won[seat] += amount;
  if (seat == h_->big_blind_seat && h_->flop_card1 == "??" &&
      amount == parser_main_pot - h_->small_blind_amount)
    record(seat, ac::kBigBlindWalk, amount);
  h_->running_stacks[seat] += amount;
}

void ParsePokerStars::handleBustoutsAndQuits() {
  for (int seat = 0; seat < seatLimit(); ++seat) {
    // An all-in player who won nothing is out, unless chips came back to it
    // (its bet was not called in full).
    bool busted = allin_players[seat] && !playerWonOrTied(seat) && !overbet_returned[seat];
    if (busted) {
      if (tournament()) {
        if (h_->seat_status[seat] != kSeatSittingOut) h_->seat_status[seat] = kSeatBusted;
        record(seat, ac::kBustOut);
        int p = playerIndex(h_->seat_names[seat]);
        if (p >= 0) session_.players[p].bo = parser_hand_number;
        if (h_->busted_count < kMaxSeats) h_->busted_seats[h_->busted_count++] = seat;
      } else {
        record(seat, ac::kCashBustOut);
      }
    }
    if (busted || quitting_players[seat])
      if (SessionStretch* s = lastStretch(h_->seat_names[seat])) s->hl = parser_hand_number;
  }
  if (hand_winner_count > 0 && h_->players_dealt - 1 == h_->busted_count) {
    record(hand_winners[0], ac::kTournamentWon);
    tourney_winner = hand_winners[0];
  }
}

bool ParsePokerStars::doHandSummary() {
  std::string summary = std::string(line()) + "\n";
  ++pos_;
  int seat = -1;
  auto chatOrAppend = [&](std::string_view l) {
    if (isChatLine(l, &seat))
      chatRecord(seat, l);
    else {
      summary += l;
      summary += '\n';
    }
  };
  for (;; ++pos_) {
    if (atEnd()) {
      ran_out = true;
      return true;
    }
    std::string_view l = line();
    if (startsWith(l, kw_.total_pot)) break;
    if (isTitle(l)) return true;
    chatOrAppend(l);
  }
  std::string_view totalLine = line();
  int64_t total = amountAt(totalLine, kw_.total_pot.size());
  if (total < 0) return true;
  record(-1, ac::kTotalPot, total);
  int r = indexOf(totalLine, kw_.rake);
  if (r < 0) return true;
  int64_t rake = amountAt(totalLine, r + kw_.rake.size());
  if (rake < 0) return true;
  if (rake != 0) record(-1, ac::kRake, rake);
  summary += totalLine;
  summary += '\n';
  for (++pos_;; ++pos_) {
    if (atEnd()) {
      ran_out = true;
      return true;
    }
    std::string_view l = line();
    if (startsWith(l, kw_.seat_start)) break;
    if (isTitle(l)) return true;
    if (startsWith(l, kw_.board)) {
      summary += l;
      summary += '\n';
      h_->getPSBoardCards(cardText(l), kw_.board.size());
      continue;
    }
    chatOrAppend(l);
  }
  for (; !atEnd() && !isTitle(line()); ++pos_) {
    std::string_view l = line();
    if (!startsWith(l, kw_.seat_start)) {
      chatOrAppend(l);
      continue;
    }
    summary += l;
    summary += '\n';
    Scanner sc(l, kw_.seat_start.size());
    sc.setSkipsBlanks(false);
    int64_t number = 0;
    if (!sc.scanInt(&number) || number < 1 || number > kMaxSeats) continue;
    int s = static_cast<int>(number) - 1;
    int k = indexOf(l, kw_.summary_showed, 8);
    size_t keyLen = kw_.summary_showed.size();
    if (k < 1) {
      k = indexOf(l, kw_.mucked_cards, 8);
      keyLen = kw_.mucked_cards.size();
    }
    if (k >= 1) h_->getHoleCards(cardText(between(l, k + keyLen, kw_.cards_end)), s, 2);
  }
  record(-1, ac::kEndOfHand, 0, summary);
  record(-1, ac::kEndOfStreet);
  return false;
}

bool ParsePokerStars::addInfoDictToHand(int handId) {
  int named = 0;
  for (int seat = 0; seat < kMaxSeats; ++seat) {
    const std::string& name = h_->seat_names[seat];
    // Every seat, empty ones too, so a name seen here last is not taken for
    // a player who left when the seat has been empty since.
    prev_hand_names[seat] = name;
    if (seat >= seatLimit() || name == kEmptySeatName) continue;
    int p = playerIndex(name);
    if (p >= 0) session_.setSeatPlayer(handId, seat, p);
    ++named;
  }
  return named < 2;
}

ParseResult parsePokerStarsFile(const std::string& filePath, const std::string& sessionId,
                                bool liveFile) {
  std::optional<std::vector<std::string>> lines = readHandHistoryLines(filePath);
  if (!lines) {
    ParseResult failed;
    failed.error = kParseTruncated;
    return failed;
  }
  ParsePokerStars parser;
  return parser.parse({*lines, sessionId, liveFile});
}

}  // namespace tarnwick
