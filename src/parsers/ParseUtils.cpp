/*
 * Turns pieces of hand history text into values: amounts, site, game and session codes, dates and
 * card terms, and formats amounts back into text. The functions keep no state between calls except
 * a per-thread count of amounts that were too large. Most title checks go through scanForString,
 * whose -1 for "not found" is compared with 0 or an offset. Amounts that cannot be represented
 * come back as kUnreadableAmount, so callers have to test for it before calculating.
 */
#include "parsers/ParseUtils.h"

#include <cstdio>

#include "platform/text/CForms.h"

namespace tarnwick {

namespace {

// Compares the byte itself, so no locale plays a part and the bytes of a UTF-8 currency sign are
// not taken for digits.
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Reads the digits at `i` into `value`; false on overflow or when none.
// `i` ends after the digits in both cases.
bool readDigits(std::string_view s, size_t& i, int64_t& value, bool& overflow) {
  // The result only tells whether there was a digit. Overflow is reported through the flag, which
  // is set but not cleared here, so one flag can cover several calls; value is meaningless once it
  // is set.
  value = 0;
  size_t start = i;
  for (; i < s.size() && isDigit(s[i]); ++i) {
    if (__builtin_mul_overflow(value, 10, &value) ||
        __builtin_add_overflow(value, s[i] - '0', &value))
      overflow = true;
  }
  return i > start;
}

// One count per thread, so outOfRangeAmounts reports what the calling thread has met.
thread_local uint64_t tOutOfRangeAmounts = 0;

size_t codePointCount(std::string_view s) {
  size_t n = 0;
  // UTF-8 continuation bytes have the form 10xxxxxx and are left out: "€5" has four bytes and
  // counts as 2.
  for (char c : s)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

}  // namespace

int ParseUtils::scanForString(std::string_view needle, std::string_view line, int offset) {
  // An empty needle is "not found" here, unlike with find, which would match at the offset. The
  // index returned counts from the start of the line, not from the offset.
  if (needle.empty() || line.empty() || offset < 0 || static_cast<size_t>(offset) >= line.size())
    return -1;
  size_t at = line.find(needle, static_cast<size_t>(offset));
  return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

int ParseUtils::stackParenthesis(std::string_view line, size_t nameStart) {
  if (nameStart > line.size()) return -1;
  // Goes from right to left until a " (" is followed by a number: in "Bob (1500) (button)" the
  // last one is passed over and the blank before "(1500" is returned. The test for 0 keeps at - 1
  // from wrapping round.
  for (size_t at = line.rfind(" ("); at != std::string_view::npos && at >= nameStart;
       at = at == 0 ? std::string_view::npos : line.rfind(" (", at - 1)) {
    size_t p = at + 2;
    while (p < line.size() && (line[p] == '$' || static_cast<unsigned char>(line[p]) >= 0x80)) ++p;
    if (p < line.size() && line[p] >= '0' && line[p] <= '9') return static_cast<int>(at);
  }
  return -1;
}

int ParseUtils::cardsBracket(std::string_view line, size_t nameStart) {
  const size_t at = line.rfind(" [");
  // Only the last " [" is looked at. If it lies before nameStart, there is no second try further
  // left.
  return at == std::string_view::npos || at < nameStart ? -1 : static_cast<int>(at);
}

// Skips blanks only if the scanner itself does. The scanner is const and does not move, unlike in
// getIntAmount.
Amount ParseUtils::getCashAmount(const Scanner& scanner) {
  std::string_view s = scanner.text();
  size_t i = scanner.location();
  if (scanner.skipsBlanks())
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  return getCashAmount(s, i);
}

// The result is in hundredths: "1,234.5" collects "12345" with one decimal, which the scale of 10
// turns into 123450.
Amount ParseUtils::getCashAmount(std::string_view line, size_t pos) {
  size_t i = pos;
  bool negative = false;
  if (i < line.size() && (line[i] == '-' || line[i] == '+')) negative = line[i++] == '-';
  std::string digits;
  int decimals = 0;
  bool inDecimals = false;
  bool closedByParen = false;
  while (i < line.size()) {
    char c = line[i];
    if (c == '$' || c == ',') {
      ++i;
      continue;
    }
    if (line.substr(i).starts_with(kEuroSign)) {
      i += kEuroSign.size();
      continue;
    }
    if (line.substr(i).starts_with(kPoundSign)) {
      i += kPoundSign.size();
      continue;
    }
    if (c == '.') {
      inDecimals = true;
      ++i;
      continue;
    }
    if (c == ' ') break;
    if (c == ')') {
      closedByParen = true;
      break;
    }
    // Other characters are collected too and cut off later, when only the leading digits are read:
    // "50abc" gives 5000.
    digits.push_back(c);
    ++i;
    // Stops after the second decimal, so "0.255" gives 25 with no rounding.
    if (inDecimals && ++decimals == 2) break;
  }
  // The digit text's value: its leading digits.
  size_t k = 0;
  int64_t value = 0;
  bool overflow = false;
  // The result is not checked: text without any digit gives the amount 0, not kUnreadableAmount.
  readDigits(digits, k, value, overflow);
  int64_t scale = decimals == 0 ? 100 : decimals == 1 ? 10 : 1;
  // The limit is tested before the sign is applied, so it holds for negative amounts as well.
  if (overflow || __builtin_mul_overflow(value, scale, &value) || value > kMaxAmount) {
    ++tOutOfRangeAmounts;
    return Amount{kUnreadableAmount, false};
  }
  // The second field is true when decimals were read or a ")" ended the amount.
  return Amount{negative ? -value : value, decimals > 0 || closedByParen};
}

// Reads a whole number without scaling it. If there is no digit the scanner stays where it was; an
// amount that is too large is still passed over before kUnreadableAmount is returned.
int64_t ParseUtils::getIntAmount(Scanner& scanner) {
  if (scanner.isAtEnd()) return kUnreadableAmount;
  std::string_view s = scanner.text();
  size_t i = scanner.location();
  if (scanner.skipsBlanks())
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  if (i < s.size() && s[i] == '$')
    ++i;
  else if (s.substr(i).starts_with(kEuroSign))
    i += kEuroSign.size();
  else if (s.substr(i).starts_with(kPoundSign))
    i += kPoundSign.size();
  int64_t last = 0;
  bool overflow = false;
  if (!readDigits(s, i, last, overflow)) return kUnreadableAmount;
  // The newest group is held back in last until another follows. For "1,234,567" total goes from 0
  // to 1000 and then to 1234000, and the final sum adds 567.
  int64_t total = 0;
  // Thousands groups: "," followed by something other than a blank, with at
  // least three characters left from the comma.
  while (s.size() - i >= 3 && s[i] == ',' && s[i + 1] != ' ') {
    size_t j = i + 1;
    int64_t group = 0;
    // A comma without a digit behind it belongs to the text, so i stays on the comma and the
    // amount ends there.
    if (!readDigits(s, j, group, overflow)) break;
    if (__builtin_add_overflow(total, last, &total) ||
        __builtin_mul_overflow(total, 1000, &total))
      overflow = true;
    last = group;
    i = j;
  }
  scanner.setLocation(i);
  int64_t result = 0;
  if (overflow || __builtin_add_overflow(total, last, &result) || result > kMaxAmount) {
    ++tOutOfRangeAmounts;
    return kUnreadableAmount;
  }
  return result;
}

uint64_t ParseUtils::outOfRangeAmounts() { return tOutOfRangeAmounts; }

const char* ParseUtils::getFloatFormat(double value) {
  static const char* const kFormats[8][2] = {
      {"%0.0f", "%0.2f"}, {"%1.0f", "%1.2f"}, {"%2.0f", "%2.2f"}, {"%3.0f", "%3.2f"},
      {"%4.0f", "%4.2f"}, {"%5.0f", "%5.2f"}, {"%6.0f", "%6.2f"}, {"%7.0f", "%7.2f"}};
  // The width is only a minimum for printf, so values on a boundary still print in full: 10 uses
  // width 1 and gives "10". 1234.5 uses width 4 and gives "1234.50".
  int width = value >= 1000000 ? 7
              : value > 100000 ? 6
              : value > 10000  ? 5
              : value > 1000   ? 4
              : value > 100    ? 3
              : value > 10     ? 2
              : value > 1      ? 1
                               : 0;
  bool whole = value == static_cast<double>(static_cast<int64_t>(value));
  return kFormats[width][whole ? 0 : 1];
}

std::string ParseUtils::formatFloat(double value) {
  char buf[64];
  snprintfC(buf, sizeof buf, getFloatFormat(value), value);
  return buf;
}

std::string ParseUtils::getBlindsText(int64_t sb, int64_t bb) {
  char buf[96];
  // Blinds are in hundredths. Both must be whole for the short form: 100 and 200 give "1/2", while
  // 50 and 100 give "0.50/1.00".
  if (sb % 100 == 0 && bb % 100 == 0) {
    std::snprintf(buf, sizeof buf, "%lld/%lld", static_cast<long long>(sb / 100),
                  static_cast<long long>(bb / 100));
  } else {
    auto part = [](int64_t c, char* out, size_t n) {
      // The sign is printed separately because -50 / 100 is 0 and would lose it.
      int64_t a = c < 0 ? -c : c;
      std::snprintf(out, n, "%s%lld.%02lld", c < 0 ? "-" : "", static_cast<long long>(a / 100),
                    static_cast<long long>(a % 100));
    };
    char a[40], b[40];
    part(sb, a, sizeof a);
    part(bb, b, sizeof b);
    std::snprintf(buf, sizeof buf, "%s/%s", a, b);
  }
  return buf;
}

int ParseUtils::getSite(std::span<const std::string> lines) {
  for (const std::string& line : lines) {
    // A line never has more code points than bytes, so the cheap size test comes first and the
    // count is needed only for longer lines.
    if (line.size() < 30 || codePointCount(line) < 30) continue;
    std::string_view l = line;
    if (l.starts_with(kPokerStarsPrefix)) return kSitePokerStars;
    if (l.starts_with(kFullTiltFrPrefix)) return kSiteFullTiltFr;
    // THETA titles begin like Full Tilt ones, so only the text further on tells the two apart. The
    // first line with a known prefix decides for the whole input.
    if (l.starts_with(kFullTiltPrefix) || l.starts_with(kFullTiltSummaryPrefix))
      return scanForString("THETA Poker ", l, 10) >= 10 ? kSiteTheta : kSiteFullTilt;
  }
  return kSiteNone;
}

std::optional<std::string> ParseUtils::getHandIdIn(std::span<const std::string> lines,
                                                   int site) {
  std::string_view prefix;
  switch (site) {
    case kSiteFullTilt:
    case kSiteTheta: prefix = kFullTiltPrefix; break;
    case kSiteFullTiltFr: prefix = kFullTiltFrPrefix; break;
    case kSitePokerStars: prefix = kPokerStarsPrefix; break;
    default: return std::nullopt;
  }
  for (const std::string& line : lines) {
    // The prefix may stand anywhere in the line, so text in front of it does no harm.
    size_t at = line.find(prefix);
    if (at == std::string::npos) continue;
    std::string_view rest = std::string_view(line).substr(at + prefix.size());
    size_t end = rest.find(": ");
    // An empty id sends the search on to the next line. Without a ": " the whole rest of the line
    // is the id, since substr accepts npos as a length.
    if (end == 0 || rest.empty()) continue;
    return std::string(rest.substr(0, end));
  }
  return std::nullopt;
}

namespace {
// The number of `digits` to `maxDigits` digits at the start of `text`, which
// then moves past them; -1 when there are fewer.
int leadingNumber(std::string_view& text, size_t digits, size_t maxDigits) {
  // Reads at most maxDigits digits and moves text only on success: with limits 4 and 4, "2009/05"
  // gives 2009 and leaves "/05". The small limits the callers pass keep value from overflowing.
  size_t n = 0;
  int value = 0;
  while (n < text.size() && n < maxDigits && text[n] >= '0' && text[n] <= '9')
    value = value * 10 + (text[n++] - '0');
  if (n < digits) return -1;
  text.remove_prefix(n);
  return value;
}
bool eat(std::string_view& text, char c) {
  if (text.empty() || text.front() != c) return false;
  text.remove_prefix(1);
  return true;
}
}  // namespace

bool ParseUtils::possibleDateAndTime(std::string_view date, std::string_view time) {
  // An empty date or time counts as possible, so either can be checked alone.
  if (!date.empty() && !possibleDate(date)) return false;
  if (time.empty()) return true;
  const int hour = leadingNumber(time, 1, 2);
  if (hour < 0 || hour > 23 || !eat(time, ':')) return false;
  // Minutes and seconds need two digits but the hour only one: "9:05" passes and "9:5" does not.
  // The seconds may be missing.
  const int minute = leadingNumber(time, 2, 2);
  if (minute < 0 || minute > 59) return false;
  if (eat(time, ':')) {
    const int second = leadingNumber(time, 2, 2);
    if (second < 0 || second > 59) return false;
  }
  // Leftover text makes the time impossible, so a zone such as " ET" must be cut off beforehand.
  return time.empty();
}

bool ParseUtils::possibleDate(std::string_view date) {
  const int year = leadingNumber(date, 4, 4);
  if (year < 0 || !eat(date, '/')) return false;
  const int month = leadingNumber(date, 1, 2);
  if (month < 1 || month > 12 || !eat(date, '/')) return false;
  const int day = leadingNumber(date, 1, 2);
  static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  // The table holds 29 for February, and years that are not leap years use 28: 2000/02/29 passes,
  // 1900/02/29 does not. Nothing may follow the day.
  return day >= 1 && day <= (month == 2 && !leap ? 28 : kDays[month - 1]) && date.empty();
}

bool ParseUtils::unSupportedGame(std::string_view title, int* error) {
  // A mixed-game title names the hand's game in parentheses: "HORSE (Razz
  // Limit, $0.10/$0.20)".
  auto names = [&](std::string_view game) {
    // The game must stand between a blank or "(" and a blank, so a table called "Studio" is not
    // taken for Stud.
    return scanForString(" " + std::string(game) + " ", title, 0) > 0 ||
           scanForString("(" + std::string(game) + " ", title, 0) > 0;
  };
  int code;
  if (scanForString("Hold'em", title, 0) > 0)
    code = 0;
  else if (names("Stud"))
    code = -31;
  else if (names("Razz"))
    code = -32;
  else if (names("Omaha"))
    code = -33;
  else
    code = -30;
  // The code is written for supported games too, as 0. The function returns true when the game is
  // not hold'em.
  if (error) *error = code;
  return code != 0;
}

int ParseUtils::getGameType(std::string_view title) {
  auto has = [&](std::string_view s) { return scanForString(s, title, 0) > 0; };
  // The limit is tested before the game, since the codes for no limit and pot limit cover both.
  // The plain game names below are reached only when neither limit is in the title.
  if (has("No Limit")) return has("Hold'em") ? 2 : 14;
  if (has("Pot Limit")) return has("Hold'em") ? 3 : 12;
  if (has("Hold'em")) return 1;
  if (has("Omaha")) return 11;
  if (has("Stud")) return -31;
  if (has("Razz")) return -32;
  return -30;
}

int ParseUtils::getPSSessionTypeFromTitle(std::string_view title) {
  return scanForString(": Tournament #", title, 20) >= 0 ? 2 : 1;
}

int ParseUtils::getTHSessionTypeFromTitle(std::string_view title) {
  return scanForString(" Tourney (", title, 20) >= 0 ? 2 : 1;
}

int ParseUtils::getLPSessionTypeFromTitle(std::string_view title) {
  return getPSSessionTypeFromTitle(title);
}

int ParseUtils::getFTSessionTypeFromTitle(std::string_view title) {
  // Tested before "Tournament", so a title holding both texts gives 3. A title with none of the
  // three texts gives 2.
  if (scanForString("Sit & Go", title, 30) >= 0) return 3;
  if (scanForString("Tournament", title, 30) >= 0) return 2;
  if (scanForString(": Table ", title, 30) >= 0) return 1;
  return 2;
}

bool ParseUtils::isRankChar(char c) {
  // Only capital letters count. '?' and 'X' both stand for an open rank.
  return (c >= '2' && c <= '9') || c == 'A' || c == 'K' || c == 'Q' || c == 'J' || c == 'T' ||
         c == '?' || c == 'X' || c == '=';
}

bool ParseUtils::isSuitChar(char c) {
  // '=' and '-' are the suit marks that getCardRanksAndSuits stores for terms such as "AKS" and
  // "AKO".
  return c == 'S' || c == 'H' || c == 'D' || c == 'C' || c == '?' || c == 'X' || c == '=' ||
         c == '-';
}

std::string ParseUtils::finishingPlaceString(int place) {
  static const char* const kPlaces[] = {"second place", "third place",   "fourth place",
                                        "fifth place",  "sixth place",   "seventh place",
                                        "eighth place", "ninth place",   "tenth place"};
  // Place 2 is at index 0. Places outside 2 to 10 give "first".
  if (place >= 2 && place <= 10) return kPlaces[place - 2];
  return "first";
}

// Returns the number of cards, 1 or 2; 0 when the term is not a card term, and -1 when its parts
// contradict each other or, with four characters, leave everything open. out is filled only for 1
// and 2 and may be null.
int ParseUtils::getCardRanksAndSuits(std::string_view term, CardTerm* out) {
  CardTerm t;
  auto anyCard = [](char c) { return c == '?' || c == 'X'; };
  if (term.size() == 2) {
    char c0 = term[0], c1 = term[1];
    if (anyCard(c0) && anyCard(c1)) return 0;
    // The second character decides: "AK" is two ranks with open suits, while "AX" goes on to the
    // next branch and is one ace of any suit.
    if (isRankChar(c0) && isRankChar(c1) && !anyCard(c1)) {
      t = {c0, '?', c1, '?'};
    } else if (isRankChar(c0) && isSuitChar(c1)) {
      t.rank1 = c0;
      t.suit1 = c1 == 'X' ? '?' : c1;
      if (out) *out = t;
      return 1;
    } else if (term == "--") {
      t = {'?', '=', '?', '='};
    } else {
      return 0;
    }
    if (out) *out = t;
    return 2;
  }
  if (term.size() == 3) {
    char c0 = term[0], c1 = term[1], c2 = term[2];
    if (!isRankChar(c0) || !isRankChar(c1)) return 0;
    char suit;
    if (c2 == 'S' || c2 == '=') {
      // Two cards of the same rank cannot share a suit, so "AAS" is refused while "AAO" is
      // accepted.
      if (c0 == c1) return -1;
      suit = '=';
    } else if (c2 == 'O' || c2 == '-') {
      suit = '-';
    } else {
      return 0;
    }
    t = {c0, suit, c1, suit};
    if (out) *out = t;
    return 2;
  }
  if (term.size() == 4) {
    auto norm = [](char c) { return c == 'X' ? '?' : c; };
    char r1 = norm(term[0]), s1 = norm(term[1]), r2 = norm(term[2]), s2 = norm(term[3]);
    if (r1 == '?' && s1 == '?' && r2 == '?' && s2 == '?') return -1;
    // '=' relates one card to the other, so it must be on both ranks or on both suits, and one
    // card cannot have it for rank and suit at once.
    if ((r1 == '=' && s1 == '=') || (r2 == '=' && s2 == '=')) return -1;
    if ((r1 == '=') != (r2 == '=')) return -1;
    if ((s1 == '=') != (s2 == '=')) return -1;
    // The same card twice, as in "AHAH". Open ranks and suits are left out, since they need not be
    // equal.
    if (r1 != '?' && r1 != '=' && r1 == r2 && s1 != '?' && s1 == s2) return -1;
    if (isRankChar(r1) && isRankChar(r2) && isSuitChar(s1) && isSuitChar(s2)) {
      t = {r1, s1, r2, s2};
      if (out) *out = t;
      return 2;
    }
    return 0;
  }
  return 0;
}

bool ParseUtils::handWrittenWhole(std::span<const std::string> hand) {
  // Seat lines also occur before the summary, so they count only after the summary heading was
  // seen. A hand cut off right after the heading gives false.
  bool summary = false;
  for (const std::string& line : hand) {
    if (!summary)
      summary = line.find("*** SUMMARY ***") != std::string::npos;
    else if (line.compare(0, 5, "Seat ") == 0)
      return true;
  }
  return false;
}

bool ParseUtils::amountTextWellFormed(std::string_view line, size_t pos) {
  // Checks the characters without working out a value: "$1,200)" passes, "12a" and "$" do not.
  // This tells text without digits from a real 0, which getCashAmount does not. The positions of
  // commas and dots are not checked.
  size_t i = pos;
  while (i < line.size() && (line[i] == '$' || static_cast<unsigned char>(line[i]) >= 0x80)) ++i;
  bool digit = false;
  for (; i < line.size() && line[i] != ' ' && line[i] != ')'; ++i) {
    const char c = line[i];
    if (c >= '0' && c <= '9')
      digit = true;
    else if (c != ',' && c != '.')
      return false;
  }
  return digit;
}

}  // namespace tarnwick
