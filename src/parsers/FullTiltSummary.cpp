#include "parsers/FullTiltSummary.h"

#include <time.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "parsers/ParseUtils.h"

namespace tarnwick {
namespace {

constexpr std::string_view kTitlePrefix = "Full Tilt Poker Tournament Summary ";

// "Contains" as the text utilities test it: found after the first character.
bool contains(std::string_view s, std::string_view p) {
  size_t at = s.find(p);
  return at != std::string_view::npos && at >= 1;
}
bool containsAny(std::string_view s, std::initializer_list<std::string_view> ps) {
  for (auto p : ps)
    if (contains(s, p)) return true;
  return false;
}

// Money amount in hundredths: "$", "€" (3 UTF-8 bytes) and "," are passed
// over, "." starts the decimals (at most two), a blank, ")" or the end stops.
// Whole amounts are multiplied by 100, one decimal by 10. -1 when there are no
// digits or the value would overflow.
int64_t readMoney(std::string_view s) {
  int64_t value = 0;
  int decimals = -1;
  bool digits = false;
  size_t i = 0;
  while (i < s.size()) {
    char c = s[i];
    if (c == '$' || c == ',') {
      ++i;
      continue;
    }
    if (s.substr(i, 3) == "\xE2\x82\xAC") {
      i += 3;
      continue;
    }
    if (c == '.') {
      if (decimals >= 0) break;
      decimals = 0;
      ++i;
      continue;
    }
    if (c < '0' || c > '9') break;
    if (decimals == 2) break;
    if (value > (INT64_MAX - 9) / 10) return -1;
    value = value * 10 + (c - '0');
    digits = true;
    if (decimals >= 0) ++decimals;
    ++i;
  }
  if (!digits) return -1;
  int scale = decimals <= 0 ? 100 : (decimals == 1 ? 10 : 1);
  if (value > INT64_MAX / scale) return -1;
  return value * scale;
}

// Leading integer after optional blanks; false when there is none.
bool leadingInteger(std::string_view s, int64_t& out) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  size_t start = i;
  int64_t v = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
    if (v > (INT64_MAX - 9) / 10) return false;
    v = v * 10 + (s[i] - '0');
    ++i;
  }
  if (i == start) return false;
  out = v;
  return true;
}

// The calendar fields of a start or end line read as local time.
bool localDateOf(struct tm tm, double& unixSeconds, int& hour) {
  tm.tm_isdst = -1;
  time_t t = mktime(&tm);
  if (t == static_cast<time_t>(-1)) return false;
  unixSeconds = static_cast<double>(t);
  struct tm local {};
  localtime_r(&t, &local);
  hour = local.tm_hour;
  return true;
}

// The worded layout of older clients, " Wed, July 21, 2010 22:40 ET": the
// weekday, the month's English name, the day, the year and the time to the
// minute (seconds when written). Month names are read here rather than by
// the C library, whose names follow the user's locale.
bool readWordedDate(std::string_view rest, struct tm& tm) {
  static constexpr std::string_view kMonths[] = {"January", "February", "March",     "April",
                                                 "May",     "June",     "July",      "August",
                                                 "September", "October", "November", "December"};
  size_t comma = rest.find(", ");
  if (comma == std::string_view::npos) return false;
  rest.remove_prefix(comma + 2);
  int month = 0;
  for (int m = 0; m < 12 && month == 0; ++m)
    if (startsWith(rest, kMonths[m]) && rest.substr(kMonths[m].size(), 1) == " ") {
      month = m + 1;
      rest.remove_prefix(kMonths[m].size() + 1);
    }
  if (month == 0) return false;
  std::string text(rest);
  int day = 0, year = 0, hourOfDay = 0, minute = 0, second = 0, used = 0;
  if (std::sscanf(text.c_str(), "%2d, %4d %2d:%2d%n", &day, &year, &hourOfDay, &minute, &used) !=
      4)
    return false;
  if (text.size() > static_cast<size_t>(used) + 1 && text[static_cast<size_t>(used)] == ':')
    std::sscanf(text.c_str() + used + 1, "%2d", &second);
  if (day < 1 || day > 31 || year < 1970 || hourOfDay > 23 || minute > 59 || second > 59)
    return false;
  tm = {};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hourOfDay;
  tm.tm_min = minute;
  tm.tm_sec = second;
  return true;
}

// " %Y/%m/%d %H:%M:%S" in the local time zone, or the worded layout; text
// after the time (a zone name, a second time in brackets) is accepted and
// ignored.
bool readLocalDate(std::string_view rest, double& unixSeconds, int& hour) {
  std::string text(rest);
  struct tm tm {};
  if (!strptime(text.c_str(), " %Y/%m/%d %H:%M:%S", &tm) && !readWordedDate(rest, tm))
    return false;
  return localDateOf(tm, unixSeconds, hour);
}

int gameFromTitle(std::string_view title) {
  for (auto e : {"Hold'em No Limit", "No Limit Hold'em"})
    if (endsWith(title, e)) return 1;
  for (auto e : {"Pot Limit Hold'em", "Pot-Limit Limit Hold'em", "Hold'em Pot Limit",
                 "Hold'em Pot-Limit"})
    if (endsWith(title, e)) return 3;
  for (auto e : {"Mixed Hold'em", "Hold'em Mixed"})
    if (endsWith(title, e)) return 4;
  for (auto e : {"Hold'em", "Limit Hold'em", "Hold'em Limit"})
    if (endsWith(title, e)) return 2;
  return 0;
}

// Tournament number and name from the title: the first parenthesis whose text
// starts with an integer above 1,000,000 holds the number; the name is the
// text before its " (", earlier parentheses kept (an integer at their start
// written back in plain decimal). A Matrix match's number carries its match.
bool numberAndName(std::string_view title, std::string& id, std::string& name) {
  std::string_view rest = title.substr(kTitlePrefix.size());
  std::string built;
  size_t open = rest.find(" (");
  built.append(rest.substr(0, open == std::string_view::npos ? rest.size() : open));
  while (open != std::string_view::npos) {
    size_t inner = open + 2;
    size_t next = rest.find(" (", inner);
    std::string_view piece =
        rest.substr(inner, (next == std::string_view::npos ? rest.size() : next) - inner);
    int64_t number = 0;
    size_t digitsEnd = 0;
    while (digitsEnd < piece.size() && piece[digitsEnd] >= '0' && piece[digitsEnd] <= '9')
      ++digitsEnd;
    bool hasNumber = digitsEnd > 0 && leadingInteger(piece, number);
    if (hasNumber && number > 1000000) {
      id = std::to_string(number) + matrixMatchOfSummaryTitle(title, piece.substr(digitsEnd));
      name = built;
      return true;
    }
    built += " (";
    if (hasNumber) {
      built += std::to_string(number);
      built.append(piece.substr(digitsEnd));
    } else {
      built.append(piece);
    }
    open = next;
  }
  return false;
}

// What the title says of the tournament's format.
struct TitleFormat {
  int speed = 1;  // 1 regular, 2 turbo, 3 super turbo
  int depth = 1;  // 1 regular, 2 deep, 3 shallow
  bool shootout = false;
  int seats = 9;
};

TitleFormat formatFromTitle(std::string_view title) {
  TitleFormat f;
  if (contains(title, " (Turbo) "))
    f.speed = 2;
  else if (contains(title, " (Super Turbo) "))
    f.speed = 3;
  if (containsAny(title, {"(deep", ", deep"}))
    f.depth = 2;
  else if (containsAny(title, {"(shallow", ", shallow"}))
    f.depth = 3;
  f.shootout = containsAny(title, {"Shootout", "shootout", "Shoot out", "shoot out"});
  if (containsAny(title, {"6-max", "6 max", "6-Max", "6 Max"}))
    f.seats = 6;
  else if (containsAny(title,
                       {"Heads-Up", "Heads Up", "Headsup", "heads-up", "heads up", "headsup"}))
    f.seats = 2;
  return f;
}

// The header lines after the title: buy-in, entries, prize pool, start and
// end.
struct SummaryHeader {
  int64_t buyin = 0, fee = 0, prizePool = 0, entries = 0;
  int currency = 0;  // 0 play chips, 1 dollars, 2 euros
  bool hasSign = false;
  bool sawStartLine = false, haveStart = false, haveEnd = false;
  double start = 0, end = 0;
  int startHour = 0;
  // What one rebuy, one add-on and one knock-out bounty are worth, and the
  // counts the lines "<name> performed 2 Rebuys", "<name> performed 1
  // Add-On" and "<name> received 3 Knockout Bounty Awards" give their
  // player (the client writes them for the hero alone).
  int64_t rebuy = 0, addOn = 0, bounty = 0;
  struct Count {
    std::string name;
    int64_t rebuys = 0, addOns = 0, bounties = 0;
  };
  std::vector<Count> counts;
  Count& countOf(std::string_view name) {
    for (Count& c : counts)
      if (c.name == name) return c;
    counts.push_back({std::string(name)});
    return counts.back();
  }
};

// "<name> performed <n> Rebuy(s)" / "... Add-On(s)", "<name> received <n>
// Knockout Bounty Award(s)": the player's count of each.
void readCountLine(std::string_view line, SummaryHeader& h) {
  for (std::string_view verb : {std::string_view(" performed "), std::string_view(" received ")}) {
    size_t at = line.find(verb);
    if (at == std::string_view::npos || at < 1) continue;
    std::string_view rest = line.substr(at + verb.size());
    int64_t n = 0;
    if (!leadingInteger(rest, n)) return;
    size_t word = rest.find(' ');
    if (word == std::string_view::npos) return;
    rest.remove_prefix(word + 1);
    SummaryHeader::Count& c = h.countOf(line.substr(0, at));
    if (verb == " performed " && startsWith(rest, "Rebuy"))
      c.rebuys = n;
    else if (verb == " performed " && startsWith(rest, "Add-On"))
      c.addOns = n;
    else if (verb == " received " && startsWith(rest, "Knockout Bounty Award"))
      c.bounties = n;
    return;
  }
}

// The money amount after a line's prefix; 0 when none reads.
int64_t moneyAfter(std::string_view line, size_t prefix) {
  int64_t v = readMoney(line.substr(prefix));
  return v > 0 ? v : 0;
}

// "Buy-In: <amount>[ + <fee>]", "... Play Chips" or "... FTP".
void readBuyIn(std::string_view line, SummaryHeader& h) {
  std::string_view rest = line.substr(8);
  // Play chips and the client's points ("25 FTP + 0 FTP") are no money:
  // summing them as euros would put points into the euro results.
  bool noMoney = endsWith(line, "Play Chips") || endsWith(line, " FTP");
  if (noMoney) {
    h.currency = 0;
    h.hasSign = false;
  } else if (!rest.empty()) {
    h.hasSign = true;
    if (rest[0] == '$') {
      h.currency = 1;
      rest.remove_prefix(1);
    } else {
      h.currency = 2;
      // The euro sign is one character: three bytes in UTF-8.
      size_t len = startsWith(rest, "\xE2\x82\xAC") ? 3 : 1;
      rest.remove_prefix(len);
    }
  }
  int64_t b = readMoney(rest);
  h.buyin = b > 0 ? b : 0;
  size_t plus = line.find(" + ");
  if (plus != std::string_view::npos && plus >= 1) {
    std::string_view after = line.substr(plus + 3);
    if (h.hasSign) {
      size_t sign = after.find(h.currency == 1 ? "$" : "\xE2\x82\xAC");
      if (sign != std::string_view::npos)
        after = after.substr(sign);
      else
        after = {};
    }
    int64_t f = after.empty() ? -1 : readMoney(after);
    h.fee = f > 0 ? f : 0;
  }
}

bool blank(std::string_view line) {
  return line.find_first_not_of(" \t") == std::string_view::npos;
}

// Reads the header from line `i` on; `i` moves past its last line. False
// when the header never ends (no finish line, no "still in progress" line
// and no short line that is not blank).
bool readHeader(const std::vector<std::string>& lines, size_t& i, SummaryHeader& h) {
  bool headerDone = false;
  for (; i < lines.size() && !headerDone; ++i) {
    std::string_view line = lines[i];
    if (startsWith(line, "Buy-In: ")) {
      readBuyIn(line, h);
    } else if (endsWith(line, " Entries")) {
      int64_t n = 0;
      if (leadingInteger(line, n)) h.entries = n;
    } else if (startsWith(line, "Rebuy: ")) {
      h.rebuy = moneyAfter(line, 7);
    } else if (startsWith(line, "Add-On: ")) {
      h.addOn = moneyAfter(line, 8);
    } else if (startsWith(line, "Knockout Bounty: ")) {
      h.bounty = moneyAfter(line, 17);
    } else if (contains(line, " performed ") || contains(line, " received ")) {
      readCountLine(line, h);
    } else if (startsWith(line, "Total Prize Pool: ")) {
      int64_t p = readMoney(line.substr(18));
      h.prizePool = p > 0 ? p : 0;
    } else if (startsWith(line, "Tournament started: ")) {
      // A start line whose date cannot be read gives the hour 0 and no date.
      int hour = 0;
      h.sawStartLine = true;
      h.haveStart = readLocalDate(line.substr(19), h.start, hour);
      h.startHour = h.haveStart ? hour : 0;
    } else if (startsWith(line, "Tournament finished: ")) {
      int hour = 0;
      h.haveEnd = readLocalDate(line.substr(20), h.end, hour);
      headerDone = true;
    } else if (startsWith(line, "Tournament is still in progress") ||
               (line.size() <= 4 && !blank(line))) {
      // A blank line is no end: some clients write one after every line,
      // and others one inside the header.
      headerDone = true;
    }
  }
  return headerDone;
}

// The hero's own line: "<hero> finished in 890th place", with the prize when
// the line states one after the place.
struct HeroLine {
  std::string name;
  int64_t place = 0;
  int64_t prize = 0;
};

// Finishing places from line `i` up to the hero's line ("<hero> finished in
// <n>..."), as player records "p0", "p1", ... of `players`; `k` is the
// number of records. False when the hero's line is missing or names no
// place.
bool readPlaces(const std::vector<std::string>& lines, size_t i, PlistValue& players, int& k,
                HeroLine& hero) {
  k = 0;
  for (; i < lines.size(); ++i) {
    std::string_view line = lines[i];
    size_t fin = line.find(" finished in ");
    if (fin != std::string_view::npos && fin >= 1) {
      std::string_view after = line.substr(fin + 13);
      if (!leadingInteger(after, hero.place) || after[0] < '0' || after[0] > '9') return false;
      hero.name = std::string(line.substr(0, fin));
      size_t sign = after.find_first_of("$\xE2");
      if (sign != std::string_view::npos) hero.prize = moneyAfter(after, sign);
      return true;
    }
    if (startsWith(line, "Still ")) continue;
    int64_t place = 0;
    if (!leadingInteger(line, place)) continue;
    size_t colon = line.find(": ");
    if (colon == std::string_view::npos) continue;
    std::string_view rest = line.substr(colon + 2);
    size_t comma = rest.find(", ");
    std::string playerName(rest.substr(0, comma));
    int64_t prize = 0;
    if (comma != std::string_view::npos) {
      std::string_view amount = rest.substr(comma + 2);
      int64_t p = readMoney(amount);
      prize = p > 0 ? p : 0;
    }
    PlistValue record = PlistValue::dict();
    record.set("pn", playerName);
    record.set("fp", std::to_string(place));
    record.set("pw", std::to_string(prize));
    players.set("p" + std::to_string(k++), std::move(record));
  }
  return false;
}

}  // namespace

// The match follows the number's parenthesis: ") Match <n> ".
std::string matrixMatchOfSummaryTitle(std::string_view title, std::string_view afterNumber) {
  constexpr std::string_view kMatch = ") Match ";
  if (!contains(title, " Matrix ") || !startsWith(afterNumber, kMatch)) return {};
  std::string_view rest = afterNumber.substr(kMatch.size());
  size_t digits = 0;
  while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') ++digits;
  if (digits == 0 || digits > 3) return {};
  return " Match " + std::string(rest.substr(0, digits));
}

bool fileIsASummaryFile(const std::vector<std::string>& lines, int& errCode) {
  for (size_t i = 0; i < 10; ++i) {
    if (i >= lines.size()) {
      errCode = -1;
      return false;
    }
    if (lines[i].find("Full Tilt Poker Tournament Summary") != std::string::npos) return true;
  }
  errCode = 0;
  return false;
}

void parseFTSummary(const std::vector<std::string>& lines, PlistValue& resultsDict, int& errCode) {
  errCode = 0;
  size_t i = 0;
  while (i < lines.size() && !startsWith(lines[i], kTitlePrefix)) ++i;
  if (i >= lines.size()) {
    errCode = -1;
    return;
  }
  const std::string& title = lines[i++];
  if (!contains(title, "Hold'em")) {
    // The game's own code: -31 stud, -32 razz, -33 Omaha, -30 another.
    ParseUtils::unSupportedGame(title, &errCode);
    if (errCode == 0) errCode = -30;
    return;
  }
  const TitleFormat format = formatFromTitle(title);
  std::string id, name;
  if (!numberAndName(title, id, name)) {
    // No tournament number: nothing could be filed or stored under it.
    errCode = -1;
    return;
  }
  int game = gameFromTitle(title);

  SummaryHeader h;
  if (!readHeader(lines, i, h)) {
    errCode = -1;
    return;
  }
  PlistValue players = PlistValue::dict();
  HeroLine heroLine;
  int count = 0;
  if (!readPlaces(lines, i, players, count, heroLine)) {
    errCode = -1;
    return;
  }
  const std::string& hero = heroLine.name;
  // The hero's record: the listed one, or the hero's own line when the list
  // leaves the hero out (a large tournament's summary lists no places, or
  // only the places the client had loaded).
  PlistValue* heroRecord = nullptr;
  for (int k = 0; k < count && !heroRecord; ++k) {
    PlistValue* r = players.find("p" + std::to_string(k));
    if (r && r->str("pn") == hero) heroRecord = r;
  }
  if (!heroRecord) {
    PlistValue record = PlistValue::dict();
    record.set("pn", hero);
    record.set("fp", std::to_string(heroLine.place));
    record.set("pw", std::to_string(heroLine.prize));
    const std::string key = "p" + std::to_string(count);
    players.set(key, std::move(record));
    heroRecord = players.find(key);
  }
  // What the hero paid beyond the buy-in and fee, and won beyond the prize.
  for (const SummaryHeader::Count& c : h.counts) {
    if (c.name != hero || !heroRecord) continue;
    const int64_t cost = h.buyin + h.fee + c.rebuys * h.rebuy + c.addOns * h.addOn;
    heroRecord->set("co", std::to_string(cost));
    heroRecord->set("kb", std::to_string(c.bounties * h.bounty));
  }

  int type = h.entries > 9 ? 2 : (format.shootout ? 3 : 1);
  PlistValue& d = resultsDict;
  d.set("id", id);
  d.set("sn", name);
  d.set("ss", "FT");
  d.set("hn", hero);
  if (h.haveStart) d.set("ds", PlistValue::date(h.start));
  if (h.haveEnd) d.set("de", PlistValue::date(h.end));
  d.set("pd", std::move(players));
  if (h.sawStartLine) d.set("td", PlistValue::integer(h.startHour));
  d.set("gt", PlistValue::integer(game));
  d.set("st", PlistValue::integer(type));
  d.set("sc", PlistValue::integer(format.seats));
  d.set("m1", PlistValue::integer(format.depth));
  d.set("m2", PlistValue::integer(format.speed));
  d.set("ci", PlistValue::integer(h.currency));
  d.set("bi", PlistValue::integer(h.buyin));
  d.set("fe", PlistValue::integer(h.fee));
  if (h.prizePool > 0) d.set("pp", PlistValue::integer(h.prizePool));
}

}  // namespace tarnwick
