#include "import/CashResultsDict.h"

#include <time.h>

#include <charconv>
#include <cstdio>
#include <string_view>

#include "database/CashResults.h"
#include "model/SessionFile.h"

namespace tarnwick {
namespace {


// Seconds of a broken-down calendar time taken as UTC: differences between
// two such values are free of daylight-saving jumps, as the calendar
// arithmetic of the title and the header is.
int64_t calendarSeconds(int year, int month, int day, int hour, int minute, int second) {
  struct tm tm {};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  return static_cast<int64_t>(timegm(&tm));
}

// Dates and times are read from the start of the text; what follows them
// (" ET", a second zone in brackets) is passed over.
bool readDate(std::string_view text, int& y, int& m, int& d) {
  std::string s(text);
  struct tm tm {};
  if (!strptime(s.c_str(), "%Y/%m/%d", &tm)) return false;
  y = tm.tm_year + 1900;
  m = tm.tm_mon + 1;
  d = tm.tm_mday;
  return true;
}

bool readTime(std::string_view text, int& h, int& mi, int& s) {
  std::string str(text);
  struct tm tm {};
  if (!strptime(str.c_str(), "%H:%M:%S", &tm)) return false;
  h = tm.tm_hour;
  mi = tm.tm_min;
  s = tm.tm_sec;
  return true;
}

// Finds the date and time of a hand title. Attempts start after each " - ".
bool titleDateTime(std::string_view title, bool fullTilt, int64_t& seconds) {
  size_t pos = 0;
  for (;;) {
    size_t dash = title.find(" - ", pos);
    pos = dash == std::string_view::npos ? title.size() : dash + 3;
    if (pos >= title.size()) return false;
    int y, mo, d, h, mi, s;
    if (fullTilt) {
      size_t next = title.find(" - ", pos);
      std::string_view timeText = title.substr(pos, next == std::string_view::npos ? title.npos : next - pos);
      if (!readTime(timeText, h, mi, s)) continue;
      if (next == std::string_view::npos) continue;
      std::string_view rest = title.substr(next + 3);
      if (rest.empty()) continue;
      if (!readDate(rest, y, mo, d)) return false;
    } else {
      size_t blank = title.find(' ', pos);
      std::string_view dateText =
          title.substr(pos, blank == std::string_view::npos ? title.npos : blank - pos);
      if (!readDate(dateText, y, mo, d)) continue;
      if (blank == std::string_view::npos) continue;
      size_t start = blank + 1;
      size_t end = title.find(' ', start);
      std::string_view timeText =
          title.substr(start, end == std::string_view::npos ? title.npos : end - start);
      if (timeText.empty() || !readTime(timeText, h, mi, s)) continue;
    }
    seconds = calendarSeconds(y, mo, d, h, mi, s);
    return true;
  }
}

}  // namespace

namespace {

// Seconds from the session header's "dt" to the time in a hand's title.
int durationToTitle(std::string title, const std::string& dt, bool fullTilt) {
  while (!title.empty() && (title.back() == '\n' || title.back() == '\r')) title.pop_back();
  int64_t handTime = 0;
  if (!titleDateTime(title, fullTilt, handTime)) return -1;

  int y = 0, mo = 0, d = 0, h = 0, mi = 0;
  if (std::sscanf(dt.c_str(), "%d/%d/%d %d:%d", &y, &mo, &d, &h, &mi) != 5) return -1;
  int64_t startTime = calendarSeconds(y, mo, d, h, mi, 0);
  int64_t diff = handTime - startTime;
  if (diff > INT32_MAX || diff < INT32_MIN) return -1;
  return static_cast<int>(diff);
}

}  // namespace

int sessionDuration(const SessionFile& file, bool fullTilt) {
  return sessionDurationToHand(file, file.header.hc.value_or(0), fullTilt);
}

int sessionDurationToHand(const SessionFile& file, int handNumber, bool fullTilt) {
  const SessionHand* held = file.hand(handNumber);
  if (!held) return -1;
  const SessionHand& hand = *held;
  if (hand.streets.empty() || hand.streets[0].empty()) return -1;
  return durationToTitle(hand.streets[0][0].tx, file.header.dt, fullTilt);
}

std::string getTimeZoneString(time_t at) {
  struct tm local {};
  localtime_r(&at, &local);
  long offset = local.tm_gmtoff;
  char sign = offset < 0 ? '-' : '+';
  if (offset < 0) offset = -offset;
  // Room for a sign and the hours and minutes of any offset a long can
  // hold, so that no offset is ever cut.
  char buf[24];
  std::snprintf(buf, sizeof buf, "%c%02ld%02ld", sign, offset / 3600, (offset % 3600) / 60);
  return buf;
}

void createResultsDictForCashSession(const std::string& sessionId, const SessionEntry& entry,
                                     const SessionFile* sessionFile, int durationSeconds,
                                     PlistValue& dest) {
  // Start: the entry's clock time in the local time zone.
  struct tm tm {};
  const std::string& dt = entry.date();
  bool haveStart = strptime(dt.c_str(), "%Y/%m/%d %H:%M", &tm) != nullptr;
  if (haveStart) {
    tm.tm_sec = 0;
    tm.tm_isdst = -1;
    time_t start = mktime(&tm);
    struct tm local {};
    localtime_r(&start, &local);
    dest.set("ds", PlistValue::date(static_cast<double>(start)));
    dest.set("de", PlistValue::date(static_cast<double>(start) +
                                    (durationSeconds == -1 ? -1.0 : durationSeconds)));
    dest.set("td", PlistValue::integer(local.tm_hour));
  }

  const std::string& gt = entry.game();
  dest.set("gt", PlistValue::integer(gt == "nl" ? 1 : gt == "lh" ? 2 : gt == "ph" ? 3 : gt == "mh" ? 4 : 0));
  dest.set("sc", PlistValue::integer(entry.seats().value_or(0)));
  const std::string& m1 = entry.stackDepth();
  dest.set("m1", PlistValue::integer(m1 == "ds" ? 2 : m1 == "ss" ? 3 : 1));
  const std::string& m2 = entry.speed();
  dest.set("m2", PlistValue::integer(m2 == "tu" ? 2 : m2 == "st" ? 3 : 1));
  dest.set("st", PlistValue::integer(4));
  dest.set("ci", PlistValue::integer(cashResultsCurrency(sessionId, entry)));
  dest.set("id", sessionId);
  dest.set("sn", sessionId);
  dest.set("ss", entry.site());
  dest.set("hn", entry.heroName());

  PlistValue* pd = dest.find("pd");
  if (!pd) pd = &dest.set("pd", PlistValue::dict());
  if (sessionFile && entry.isCash())
    populateCashGamePlayerResultsFromSessionFile(*sessionFile, *pd);
}

}  // namespace tarnwick
