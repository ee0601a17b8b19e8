#pragma once

// The replayer's texts: amounts as the table writes them, the text under a
// seat, and the hand's information lines (players, blinds, hand count, hand
// title, the hand-history and chat lines of the street shown). The model
// keeps texts as kinds and amounts; they are written out here, when drawn.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "replayer/ReplayerSession.h"
#include "replayer/ReplayerTypes.h"

namespace tarnwick::replayer {

struct ReplayerState;

// An amount A (cents in cash sessions, chips in tournaments):
// tournaments "%d"; cash games the currency sign ("$", "€") when real money,
// then with cents A / 100 with two decimals unless whole ("12.50", "12",
// "-0.50"), without cents A / 100 truncated ("12").
std::string amountText(const MoneyFormat& money, int64_t amount);
void appendAmountText(std::string& out, const MoneyFormat& money, int64_t amount);

// "1st", "2nd", "3rd", "4th", "11th", "12th", "13th", "21st", "101st", ...
std::string ordinalText(int64_t n);

// The text under a seat ("raises to $4", "folds (-120)", "2nd place").
std::string seatTextString(const MoneyFormat& money, const SeatText& text);
// What the replay and the table ask of a seat text, as of the written text:
// whether it starts with or contains `part` (letters only; amounts never
// match).
bool textStartsWith(const SeatText& text, std::string_view part);
bool textContains(const SeatText& text, std::string_view part);

// Name shown at a seat: the player's name, or "empty seat".
std::string_view seatName(const ReplayerSession& session, const ReplayerState& state, int seat);

// "%d players" with the hand's player count.
std::string playerCountText(const ReplayerState& state);
// "Limits: " (limit hands) or "Blinds: ", then the small and big blind
// ("%d / %d" in tournaments, amount texts in cash games) and the ante when
// there is one (" Ante: ...").
std::string blindsText(const ReplayerSession& session, const ReplayerState& state);
// "%d hand" for one hand, else "%d hands".
std::string handCountText(int handCount);
// "Hand #" followed by the site's hand number.
std::string handTitle(const ReplayerSession& session, const ReplayerState& state);
// "Playing as " followed by the hero, or "Hero" when names are hidden.
std::string playingAsText(const ReplayerSession& session, bool namesHidden);
// "Final Table" from the first final-table hand on, else "".
std::string_view bannerText(const ReplayerState& state);

// A player's name and the name shown for it while names are hidden.
struct HiddenName {
  std::string name;
  std::string shown;
};
// The names hidden by `hideNames` (0 none, 1 the hero's, 2 all) in the hand
// shown, with the names the table shows for them: the hero "Hero" and, with
// all hidden, every other player of the session "Seat <n>", n its seat in
// this hand (or, out of it, in its stretch at the table around this hand).
std::vector<HiddenName> hiddenNames(const ReplayerSession& session, const ReplayerState& state,
                                    int hideNames);
// `text` with every hidden name replaced where it stands as a word of its
// own (not inside a longer word or name), the longest name first.
std::string withNamesHidden(std::string_view text, const std::vector<HiddenName>& names);

// The hand-history lines and the chat lines of the records replayed on the
// street shown (chat lines of two characters or more, joins left out).
std::string streetHistoryText(const ReplayerSession& session, const ReplayerState& state);
// With all names hidden (`hideNames` 2) an observer's line names the
// speaker "Observer".
std::string streetChatText(const ReplayerSession& session, const ReplayerState& state,
                           int hideNames = 0);

}  // namespace tarnwick::replayer
