/*
 * Turns a results row into ten small codes, tests them against the requested ones and notes which
 * codes occur. passesFilters gets the codes from rowCodes and fills a Presence; popupList then
 * builds a pop-up's codes from those marks, popupTitles names them, and savedCodeForTitle leads
 * from a chosen title back to its code. The parts agree through the Filter order and the title
 * table, where the title at position i belongs to code i + 1, so the bounds, the highest codes and
 * the titles must change together.
 */
#include "panes/results/ResultsFilters.h"

#include <algorithm>

namespace tarnwick::panes {

int siteCodeForText(std::string_view abbreviation) { return resultsSiteCode(abbreviation); }

std::string siteAbbreviation(int code) {
  if (code == 1) return "FT";
  if (code == 3) return "FF";
  return "PS";
}

std::string bankrollSiteLabel(int code) {
  switch (code) {
    case 1: return " (FT)";
    case 2: return " (PS)";
    case 3: return " (FT.fr)";
    default: return " (?" "?)";  // split: no trigraph
  }
}

// An index outside the list gets the plain "Hero" too, the same as a store with fewer than two
// heroes.
std::string hiddenHeroName(std::size_t index, std::size_t count) {
  if (count < 2 || index >= count) return "Hero";
  return "Hero " + std::to_string(index + 1);
}

int seatCodeForCount(std::int64_t seats) {
  switch (seats) {
    case 10: return 1;
    case 9: return 2;
    case 8: return 3;
    case 6: return 4;
    case 2: return 5;
    default: return 0;
  }
}

int seatCountForCode(int code) {
  static constexpr int kCounts[] = {0, 10, 9, 8, 6, 2};
  return code >= 1 && code <= 5 ? kCounts[code] : 0;
}

namespace {

// The band of an amount: the number of lower bounds it reaches.
template <std::size_t N>
int band(std::int64_t v, const std::int64_t (&lower)[N]) {
  // A value on a bound belongs to the upper band: 250 cents reaches 1, 10 and 100, so buy-in band
  // 3, "1.00-10.00", while 1000 cents gives 4, "10-100". Zero or less reaches no bound and gives
  // 0, which has no title.
  int b = 0;
  for (std::int64_t bound : lower)
    if (v >= bound) ++b;
  return b;
}

constexpr std::int64_t kBuyinBounds[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
// Big blinds in cents, the second number of each title: 2 is "0.01-0.02". The last band has no
// upper end.
constexpr std::int64_t kBlindsBounds[] = {2,     5,     10,     20,     50,     100,
                                          200,   500,   1000,   2000,   5000,   10000,
                                          20000, 50000, 100000, 200000, 500000};

// The highest code of each filter that has a title (and a presence mark).
constexpr int kMaxCode[kFilterCount] = {4, 4, 5, 7, 17, 3, 3, 3, 0, 8};

const char* const kAny[kFilterCount] = {"any hold'em", "any type",  "any seats",
                                        "any buyin",   "any blinds", "any site",
                                        "any stack",   "any speed",  "",
                                        "any time"};

// Built once, on the first call. The outer order is that of Filter, so the third modifier keeps an
// empty list to hold its place.
const std::vector<std::vector<const char*>>& titleTable() {
  static const std::vector<std::vector<const char*>> t = {
      {"NLH", "LHE", "PLH", "MXH"},
      {"STT", "MTT", "shootout", "cash"},
      {"10-max", "9-max", "8-max", "6-max", "heads-up"},
      {"0.01-0.10", "0.10-1.00", "1.00-10.00", "10-100", "100-1k", "1k-10k", "10k+"},
      {"0.01-0.02", "0.02-0.05", "0.05-0.10", "0.10-0.20", "0.20-0.50", "0.50-1.00",
       "1.00-2.00", "2.00-5.00", "5.00-10.00", "10-20", "20-50", "50-100", "100-200",
       "200-500", "500-1k", "1k-2k", "2k-5k"},
      {"FT", "PS", "FF"},
      {"normal", "deep", "shallow"},
      {"normal", "turbo", "super turbo"},
      {},
      {"00:00-03:00", "03:00-06:00", "06:00-09:00", "09:00-12:00", "12:00-15:00",
       "15:00-18:00", "18:00-21:00", "21:00-00:00"},
  };
  return t;
}

}  // namespace

int buyinBand(std::int64_t cents) { return band(cents, kBuyinBounds); }
int blindsBand(std::int64_t cents) { return band(cents, kBlindsBounds); }

// Hour 14 gives 14 / 3 + 1 = 5, "12:00-15:00". The two tests keep hours outside 0-23 within bands
// 1 and 8.
int timeBand(std::int64_t hour) {
  if (hour < 3) return 1;
  if (hour >= 21) return 8;
  return static_cast<int>(hour / 3) + 1;
}

// The order must be that of Filter, since the codes are indexed by it here and in passesFilters.
RowCodes rowCodes(const ResultsPaneRow& row) {
  auto small = [](std::int64_t v) {
    return v >= 0 && v < 30 ? static_cast<int>(v) : -1;  // no title, no mark
  };
  return {small(row.sessionGame),         small(row.sessionType),    seatCodeForCount(row.sessionSeats),
          buyinBand(row.sessionBuyin),    blindsBand(row.sessionBB), row.siteCode,
          small(row.sessionMod1),         small(row.sessionMod2),    small(row.sessionMod3),
          timeBand(row.sessionTOD)};
}

int rowCode(Filter f, const ResultsPaneRow& row) {
  return rowCodes(row)[static_cast<std::size_t>(f)];
}

// A row marks codes until a filter stops it, so the marks of a later filter come from rows that
// passed the earlier ones. Marks are added to what `presence` already holds.
bool passesFilters(const ResultsPaneRow& row, const FilterCodes& requested,
                   Presence& presence) {
  const RowCodes codes = rowCodes(row);
  for (std::size_t i = 0; i < kFilterCount; ++i) {
    const int code = codes[i];
    // Marked before the comparison, so a pop-up still offers the codes its own filter turns away.
    // The range test also keeps -1 and untitled codes out of the bitset.
    if (code >= 1 && code <= kMaxCode[i]) presence.marks[i][static_cast<std::size_t>(code)] = true;
    const int want = requested[i];
    if (want == 0) continue;
    // Seats are compared as counts, so a 7-seat table passes only "any".
    const bool equal = i == static_cast<std::size_t>(Seats) ? row.sessionSeats == want : code == want;
    if (!equal) return false;
  }
  return true;
}

std::vector<int> popupList(Filter f, const Presence& presence, int requested) {
  std::vector<int> list{0};
  const auto& marks = presence.marks[static_cast<std::size_t>(f)];
  if (f == SiteFilter) {
    for (int c : {1, 3, 2})
      if (marks.test(static_cast<std::size_t>(c))) list.push_back(c);
  } else {
    for (int c = 1; c <= kMaxCode[f]; ++c)
      if (marks.test(static_cast<std::size_t>(c))) list.push_back(c);
  }
  // The requested code goes last, out of ascending order. One above the filter's highest code is
  // dropped, and popupIndexOf then falls back to item 0.
  if (requested > 0 && requested <= kMaxCode[f] &&
      std::find(list.begin(), list.end(), requested) == list.end())
    list.push_back(requested);
  return list;
}

int popupIndexOf(const std::vector<int>& list, int requested) {
  if (requested == 0) return 0;
  for (std::size_t i = 1; i < list.size(); ++i)
    if (list[i] == requested) return static_cast<int>(i);
  return 0;
}

std::string anyTitle(Filter f) { return kAny[f]; }

std::string codeTitle(Filter f, int code) {
  const auto& titles = titleTable()[static_cast<std::size_t>(f)];
  if (f == Stack || f == Speed) {
    // Any code other than 2 and 3 reads "normal".
    if (code == 2 || code == 3) return titles[static_cast<std::size_t>(code - 1)];
    // Speed code 7 reads "normal", but zero or less has no title.
    return code > 0 ? titles[0] : "";
  }
  if (code < 1 || code > static_cast<int>(titles.size())) return "";
  return titles[static_cast<std::size_t>(code - 1)];
}

std::vector<std::string> popupTitles(Filter f, const std::vector<int>& list) {
  // Item 0 of the list isn't looked at, so title i keeps matching code i of the list.
  std::vector<std::string> out{anyTitle(f)};
  for (std::size_t i = 1; i < list.size(); ++i) out.push_back(codeTitle(f, list[i]));
  return out;
}

// For seats this gives the seat code ("6-max" is 4), whereas passesFilters compares a seat count,
// so seatCountForCode has to come between.
int savedCodeForTitle(Filter f, std::string_view title) {
  const auto& titles = titleTable()[static_cast<std::size_t>(f)];
  for (std::size_t i = 0; i < titles.size(); ++i)
    if (title == titles[i]) return static_cast<int>(i) + 1;
  return 0;
}

}  // namespace tarnwick::panes
