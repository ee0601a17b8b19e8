#pragma once

// The results pane's ten filters: how a results row gets its code for each
// (game, session type, seats, buy-in band, big-blind band, site, stack,
// speed, third modifier, time band), which codes the rows of a run hold,
// the lists the filter pop-ups offer and their item titles, and the codes
// the pop-up choices save in the preferences. Also the three sites of the
// results and the bankroll file.

#include <array>
#include <bitset>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "database/ResultsStore.h"

namespace tarnwick::panes {

// Site codes of the results rows, the hero list and the bankroll file.
enum class Site { FT = 1, PS = 2, FF = 3 };
// "FT" 1, "FF" 3, any other text 2 (the results rows' site codes).
int siteCodeForText(std::string_view abbreviation);
// 1 "FT", 3 "FF", anything else "PS".
std::string siteAbbreviation(int code);
// The bankroll table's suffix: " (FT)", " (PS)", " (FT.fr)", " (??)".
std::string bankrollSiteLabel(int code);
// Hero `index` (0-based) of the store's `count` heroes while names are
// hidden: "Hero", numbered by his place in the list when there are several
// ("Hero 3"), so that the heroes of one site stay apart without their names.
std::string hiddenHeroName(std::size_t index, std::size_t count);

// The filters, in the order a row goes through them.
enum Filter { Game, SessionType, Seats, Buyin, Blinds, SiteFilter, Stack, Speed, Mod3, Time };
inline constexpr int kFilterCount = 10;
// The nine filters with a pop-up (all but the third modifier).
inline constexpr std::array<Filter, 9> kPopupFilters = {Game,       SessionType, Seats,
                                                        Buyin,      Blinds,      SiteFilter,
                                                        Stack,      Speed,       Time};
using FilterCodes = std::array<int, kFilterCount>;

// Seat code (the pop-up's) of a seat count: 10 → 1, 9 → 2, 8 → 3, 6 → 4,
// 2 → 5, any other count 0; and back (0 for a code outside 1-5).
int seatCodeForCount(std::int64_t seats);
int seatCountForCode(int code);
int buyinBand(std::int64_t cents);
int blindsBand(std::int64_t cents);
int timeBand(std::int64_t hour);

// The row's codes for the ten filters in order (for seats: the seat code),
// worked out together in one pass over the row; and its code for one.
using RowCodes = std::array<int, kFilterCount>;
RowCodes rowCodes(const ResultsPaneRow& row);
int rowCode(Filter f, const ResultsPaneRow& row);

// Which codes (0-29) the rows of a run hold, per filter.
struct Presence {
  std::array<std::bitset<30>, kFilterCount> marks;
};

// Whether a row passes the requested filters (seats as a seat count, the
// others as codes; 0 any). Marks the codes it meets in `presence`, up to
// and including the filter that stops it.
bool passesFilters(const ResultsPaneRow& row, const FilterCodes& requested,
                   Presence& presence);

// The codes a filter's pop-up offers: 0, the codes present ascending (the
// site 1, 3, 2), then the requested code when it is missing, so the pop-up
// always shows the active filter. `requested` is a code (seats: a seat
// code).
std::vector<int> popupList(Filter f, const Presence& presence, int requested);
// The item of a list that shows the requested code; 0 for "any".
int popupIndexOf(const std::vector<int>& list, int requested);

// Titles: item 0 ("any hold'em", ...) and the title of a code ("" when the
// code has none).
std::string anyTitle(Filter f);
std::string codeTitle(Filter f, int code);
// The pop-up's item titles for a list.
std::vector<std::string> popupTitles(Filter f, const std::vector<int>& list);
// The saved code of a chosen title (0 for any other title).
int savedCodeForTitle(Filter f, std::string_view title);

// The graph types' titles, items 0-2.
inline constexpr std::array<const char*, 3> kGraphTypeTitles = {"results + BR", "results",
                                                                "bankroll"};
// The preference keys of the nine filters, in kPopupFilters order, and of
// the graph type.
inline constexpr std::array<const char*, 9> kFilterPreferenceKeys = {
    "resultsgame",  "resultssession", "resultsseats", "resultsbuyin", "resultsblinds",
    "resultssite",  "resultsstack",   "resultsspeed", "resultstime"};

}  // namespace tarnwick::panes
