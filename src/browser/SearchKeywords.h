#pragma once

// The two keyword tables of the searches. The hand search turns the words a
// user types ("small blind", "wins", "showdown") into a category of what to
// look for and a phrase for the description of a found hand; the session
// search turns them ("sit'ngo", "6max", "pokerstars") into the codes that the
// index store's keyword search understands. Both tables are fixed and
// ordered: a lookup takes the first row that matches, so a keyword that
// stands twice keeps its first meaning ("cash" is "Cash", never "CG").
//
// Two ways to look a table up, both ignoring ASCII case ("€" words compare
// as their UTF-8 bytes):
//   - phrases: at a position of the typed text, the first row whose keyword
//     holds a blank and which the text continues with there ("heads upper"
//     continues with "heads up": there is no check that a word ends);
//   - words: the first row whose keyword equals the whole word.

#include <cstddef>
#include <span>
#include <string_view>

#include "model/ActionCode.h"

namespace tarnwick {

// What the hand search looks for (the category of a hand keyword). Most are
// the action code they look for, and are that code.
enum HandCategory : int {
  kCategoryNone = -1,
  kCategorySmallBlind = ac::kSmallBlind,
  kCategoryBigBlind = ac::kBigBlind,
  kCategoryWinsPot = ac::kCollected,
  kCategorySidePot = ac::kSidePot,
  kCategoryNotCalled = ac::kUncontested,
  kCategorySplitsPot = ac::kTie,
  kCategoryBustsTournament = ac::kBustOut,
  kCategoryBustsCash = ac::kCashBustOut,
  kCategoryBetsAllIn = ac::kBetAllIn,
  kCategoryCallsAllIn = ac::kCallAllIn,
  kCategoryRaisesAllIn = ac::kRaiseAllIn,
  kCategoryWalk = ac::kBigBlindWalk,
  kCategoryAnyBlind = 27,
  kCategoryAnyAllIn = 28,
  kCategoryButton = 29,
  kCategoryShowdown = ac::kShowdown,
  kCategoryShows = ac::kShowsUncalled,
  kCategoryKnownCards = 84,
  kCategoryPartial = 85,
  kCategoryStandsUp = ac::kLeaves,
  kCategorySitsDown = ac::kJoins,
  kCategoryFinalTable = 95,
  kCategoryLimit = 120,
  kCategoryNoLimit = 121,
  kCategoryPotLimit = 122,
};

struct HandKeyword {
  std::string_view keyword;
  std::string_view phrase;  // text for the description of a found hand
  bool multiWord;           // the keyword holds a blank
  int category;
};

struct SessionKeyword {
  std::string_view keyword;
  std::string_view code;  // the term passed to the keyword search instead
  bool multiWord;
};

// Room of each table; the tables use 122 and 136 rows.
inline constexpr std::size_t kKeywordTableCapacity = 200;

std::span<const HandKeyword> handKeywordTable();
std::span<const SessionKeyword> sessionKeywordTable();

// The row of the first multi-word keyword that `text` continues with at
// `pos`; -1 when none.
int handPhraseAt(std::string_view text, std::size_t pos);
int sessionPhraseAt(std::string_view text, std::size_t pos);

// The row of the first keyword equal to `word`; -1 when none.
int handKeywordRow(std::string_view word);
int sessionKeywordRow(std::string_view word);

// ASCII case-insensitive comparisons (other bytes compare as they are).
bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b);
bool startsWithIgnoringAsciiCase(std::string_view text, std::string_view prefix);

}  // namespace tarnwick
