#pragma once

// Hands in which a player shows one of his two hole cards ("vikim08: shows
// [Qc]"), written as the PokerStars and Full Tilt clients write them, with a
// hand where both cards are shown at a showdown beside them; and a reading
// of the cards each player is seen to hold, made from the text alone for the
// tests to compare with what the program keeps.

#include <algorithm>
#include <cctype>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace tarnwick::testing {

// vikim08 bets the river, the hero folds, vikim08 shows one card.
inline constexpr const char* kStarsOneCardOnTheRiver = R"(PokerStars Game #41000000001:  Hold'em No Limit ($0.50/$1 USD) - 2010/04/01 12:00:00 ET
Table 'Vega II' 6-max Seat #1 is the button
Seat 1: Alpha ($100 in chips)
Seat 2: vikim08 ($100 in chips)
Seat 3: Hero ($100 in chips)
vikim08: posts small blind $0.50
Hero: posts big blind $1
*** HOLE CARDS ***
Dealt to Hero [9s 9h]
Alpha: folds
vikim08: calls $0.50
Hero: checks
*** FLOP *** [2c 7d Ts]
vikim08: checks
Hero: checks
*** TURN *** [2c 7d Ts] [Kh]
vikim08: checks
Hero: checks
*** RIVER *** [2c 7d Ts Kh] [3s]
vikim08: bets $2
Hero: folds
Uncalled bet ($2) returned to vikim08
vikim08 collected $1.90 from pot
vikim08: shows [Qc]
*** SUMMARY ***
Total pot $2 | Rake $0.10
Board [2c 7d Ts Kh 3s]
Seat 1: Alpha (button) folded before Flop (didn't bet)
Seat 2: vikim08 (small blind) collected ($1.90)
Seat 3: Hero (big blind) folded on the River



)";

// vikim08 folds to the hero's flop bet and then shows one card.
inline constexpr const char* kStarsOneCardAfterAFold = R"(PokerStars Game #41000000002:  Hold'em No Limit ($0.50/$1 USD) - 2010/04/01 12:02:00 ET
Table 'Vega II' 6-max Seat #2 is the button
Seat 1: Alpha ($100 in chips)
Seat 2: vikim08 ($100 in chips)
Seat 3: Hero ($100 in chips)
Hero: posts small blind $0.50
Alpha: posts big blind $1
*** HOLE CARDS ***
Dealt to Hero [Ad Jd]
vikim08: calls $1
Hero: calls $0.50
Alpha: checks
*** FLOP *** [Ac 8h 4s]
Hero: bets $2
Alpha: folds
vikim08: folds
Uncalled bet ($2) returned to Hero
Hero collected $2.85 from pot
vikim08: shows [8d]
*** SUMMARY ***
Total pot $3 | Rake $0.15
Board [Ac 8h 4s]
Seat 1: Alpha (big blind) folded on the Flop
Seat 2: vikim08 (button) folded on the Flop
Seat 3: Hero (small blind) collected ($2.85)



)";

// Both players show both cards at the showdown.
inline constexpr const char* kStarsTwoCardsAtTheShowdown = R"(PokerStars Game #41000000003:  Hold'em No Limit ($0.50/$1 USD) - 2010/04/01 12:04:00 ET
Table 'Vega II' 6-max Seat #3 is the button
Seat 1: Alpha ($100 in chips)
Seat 2: vikim08 ($100 in chips)
Seat 3: Hero ($100 in chips)
Alpha: posts small blind $0.50
vikim08: posts big blind $1
*** HOLE CARDS ***
Dealt to Hero [9s 9h]
Hero: calls $1
Alpha: folds
vikim08: checks
*** FLOP *** [2c 7d Ts]
vikim08: checks
Hero: checks
*** TURN *** [2c 7d Ts] [Kh]
vikim08: checks
Hero: checks
*** RIVER *** [2c 7d Ts Kh] [3s]
vikim08: checks
Hero: checks
*** SHOW DOWN ***
vikim08: shows [Qc Jd] (high card King)
Hero: shows [9s 9h] (a pair of Nines)
Hero collected $2.40 from pot
*** SUMMARY ***
Total pot $2.50 | Rake $0.10
Board [2c 7d Ts Kh 3s]
Seat 1: Alpha (small blind) folded before Flop
Seat 2: vikim08 (big blind) showed [Qc Jd] and lost with high card King
Seat 3: Hero (button) showed [9s 9h] and won ($2.40) with a pair of Nines



)";

// The one card stated by the summary only.
inline constexpr const char* kStarsOneCardInTheSummary = R"(PokerStars Game #41000000004:  Hold'em No Limit ($0.50/$1 USD) - 2010/04/01 12:06:00 ET
Table 'Vega II' 6-max Seat #1 is the button
Seat 1: Alpha ($100 in chips)
Seat 2: vikim08 ($100 in chips)
Seat 3: Hero ($100 in chips)
vikim08: posts small blind $0.50
Hero: posts big blind $1
*** HOLE CARDS ***
Dealt to Hero [5c 5d]
Alpha: folds
vikim08: raises $2 to $3
Hero: folds
Uncalled bet ($2) returned to vikim08
vikim08 collected $2 from pot
*** SUMMARY ***
Total pot $2 | Rake $0
Seat 1: Alpha (button) folded before Flop (didn't bet)
Seat 2: vikim08 (small blind) showed [Kh] and won ($2)
Seat 3: Hero (big blind) folded before Flop



)";

// Full Tilt: the river bet not called, one card shown before the pot.
inline constexpr const char* kTiltOneCardOnTheRiver = R"(Full Tilt Poker Game #20000000101: Table Cedar - $0.50/$1 - No Limit Hold'em - 12:00:00 ET - 2010/04/01
Seat 1: Alpha ($100)
Seat 2: vikim08 ($100)
Seat 3: Hero ($100)
vikim08 posts the small blind of $0.50
Hero posts the big blind of $1
The button is in seat #1
*** HOLE CARDS ***
Dealt to Hero [9s 9h]
Alpha folds
vikim08 calls $0.50
Hero checks
*** FLOP *** [2c 7d Ts]
vikim08 checks
Hero checks
*** TURN *** [2c 7d Ts] [Kh]
vikim08 checks
Hero checks
*** RIVER *** [2c 7d Ts Kh] [3s]
vikim08 bets $2
Hero folds
Uncalled bet of $2 returned to vikim08
vikim08 shows [Qc]
vikim08 wins the pot ($1.90)
*** SUMMARY ***
Total pot $2 | Rake $0.10
Board: [2c 7d Ts Kh 3s]
Seat 1: Alpha (button) didn't bet (folded)
Seat 2: vikim08 (small blind) collected ($1.90), mucked
Seat 3: Hero (big blind) folded on the River

)";

// Full Tilt: the one card stated by the summary line only.
inline constexpr const char* kTiltOneCardInTheSummary = R"(Full Tilt Poker Game #20000000102: Table Cedar - $0.50/$1 - No Limit Hold'em - 12:02:00 ET - 2010/04/01
Seat 1: Alpha ($100)
Seat 2: vikim08 ($100)
Seat 3: Hero ($100)
Hero posts the small blind of $0.50
Alpha posts the big blind of $1
The button is in seat #2
*** HOLE CARDS ***
Dealt to Hero [Ad Jd]
vikim08 raises to $3
Hero folds
Alpha folds
Uncalled bet of $2 returned to vikim08
vikim08 wins the pot ($2.50)
*** SUMMARY ***
Total pot $2.50 | Rake $0
Seat 1: Alpha (big blind) folded before the Flop
Seat 2: vikim08 (button) showed [Kh] and won ($2.50)
Seat 3: Hero (small blind) folded before the Flop

)";

// The text without its lines of one card shown, and with a summary's "showed
// [Kh] and won ($2)" written "collected ($2)": the hand as it is when
// nobody shows a card.
inline std::string withoutOneCardShows(const std::string& text) {
  static const std::regex oneCard(R"(^\S+:? shows \[\S\S\]$)");
  static const std::regex summaryCard(R"(showed \[\S\S\] and won \()");
  std::istringstream in(text);
  std::string out;
  for (std::string line; std::getline(in, line);)
    if (!std::regex_match(line, oneCard))
      out += std::regex_replace(line, summaryCard, "collected (") + "\n";
  return out;
}

// What the text says each player holds, by seat index (0-9): the cards he
// is dealt, shows or is said to have shown or mucked, as four characters
// with upper-case suits, "??" for a card never seen; "????" for a seat whose
// cards are never seen.
inline std::map<int, std::string> cardsSeenInText(const std::string& text) {
  static const std::regex seatLine(R"(^Seat (\d+): (\S+) \()");
  static const std::regex seen(
      R"(^(?:Dealt to (\S+)|(\S+?):? shows|Seat \d+: (\S+) .*(?:showed|mucked)) \[([^\]]+)\])");
  std::map<std::string, int> seatOf;
  std::map<std::string, std::vector<std::string>> held;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::smatch m;
    if (std::regex_search(line, m, seatLine) && !seatOf.count(m[2]))
      seatOf[m[2]] = std::stoi(m[1]) - 1;
    if (!std::regex_search(line, m, seen)) continue;
    const std::string name = m[1].matched ? m[1] : m[2].matched ? m[2] : m[3];
    std::istringstream cards(m[4]);
    for (std::string c; cards >> c;) {
      std::string card{c[0], static_cast<char>(std::toupper(static_cast<unsigned char>(c[1])))};
      auto& list = held[name];
      if (std::find(list.begin(), list.end(), card) == list.end()) list.push_back(card);
    }
  }
  std::map<int, std::string> out;
  for (const auto& [name, seat] : seatOf) {
    std::vector<std::string> list = held[name];
    list.resize(2, "??");
    out[seat] = list[0] + list[1];
  }
  return out;
}

}  // namespace tarnwick::testing
