/*
 * Turns a hand into per-player totals in one pass over its lines, where the first branch to match
 * a line's wording decides what the line does. ledgerAmount reads the money, and a map of bets on
 * the current street turns a raise "to" an amount into the cents it adds. The header must come
 * before a post of both blinds, since the big blind read there splits that post into its dead and
 * live parts.
 */
#pragma once

// What each player of one hand put in and took out, read straight from the
// hand's text (PokerStars or Full Tilt cash lines, dollars, euros or
// pounds) without the parsers, so that tests can hold the program's amounts
// against the text. A dead blind goes into the pot and toward no bet; a
// live blind counts toward the player's bet on the street.

#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <string_view>

namespace tarnwick::testing {

struct HandLedger {
  std::map<std::string, std::int64_t> start, put, won;  // cents, by name
  std::map<std::string, int> seat;                       // "Seat 3:" is 2
  std::int64_t totalPut = 0, totalWon = 0;
  std::int64_t net(const std::string& name) const {
    // A name absent from the map counts as 0, so a player who won nothing nets minus what he put
    // in.
    auto get = [&](const auto& m) { auto it = m.find(name); return it == m.end() ? 0 : it->second; };
    return get(won) - get(put);
  }
  // Throws std::out_of_range for a name that had no seat line, where net() would give 0.
  std::int64_t end(const std::string& name) const { return start.at(name) + net(name); }
  // In kTiltSidePotWonThenTied 14000 went in and 13700 came out, which leaves 300.
  std::int64_t rake() const { return totalPut - totalWon; }
};

// The cents of the first amount at or after `from` ("$1.50", "£0.25", "€3").
inline std::int64_t ledgerAmount(std::string_view line, size_t from) {
  auto digit = [&](size_t i) { return i < line.size() && line[i] >= '0' && line[i] <= '9'; };
  size_t at = line.find_first_of("0123456789", from);
  if (at == std::string_view::npos) return -1;
  std::int64_t units = 0;
  for (; digit(at) || (at < line.size() && line[at] == ','); ++at)
    if (line[at] != ',') units = units * 10 + (line[at] - '0');
  std::int64_t cents = 0;
  // A point counts only with a digit after it, and a lone decimal is tens of cents: "1.5" gives
  // 150.
  if (at < line.size() && line[at] == '.' && digit(at + 1))
    cents = (line[at + 1] - '0') * 10 + (digit(at + 2) ? line[at + 2] - '0' : 0);
  return units * 100 + cents;
}

inline HandLedger readHandLedger(const std::string& text) {
  HandLedger l;
  std::map<std::string, std::int64_t> street;  // what each put in on this street
  std::int64_t bigBlind = 0;
  std::istringstream in(text);
  bool summary = false;
  for (std::string line; std::getline(in, line);) {
    // A name read to the end of the line, as after "returned to ", would otherwise keep the
    // carriage return and count as another player.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    auto after = [&](std::string_view marker) {
      const size_t at = line.find(marker);
      return at == std::string::npos ? std::string::npos : at + marker.size();
    };
    auto name = [&](std::string_view marker) { return line.substr(0, line.find(marker)); };
    auto putIn = [&](const std::string& who, std::int64_t a, bool live) {
      l.put[who] += a;
      l.totalPut += a;
      if (live) street[who] += a;
    };
    if (line.find(" Game #") != std::string::npos) {
      bigBlind = ledgerAmount(line, line.find('/') + 1);
    } else if (line.rfind("Seat ", 0) == 0 && !summary) {
      const size_t colon = line.find(": "), paren = line.find(" (");
      const std::string who = line.substr(colon + 2, paren - colon - 2);
      l.start[who] = ledgerAmount(line, paren);
      l.seat[who] = std::stoi(line.substr(5)) - 1;
    } else if (line.rfind("*** SUMMARY", 0) == 0) {
      summary = true;
    } else if (summary) {
      // Summary lines such as "Echo collected ($3)" repeat winnings that were already added.
      continue;
    } else if (line.rfind("*** FLOP", 0) == 0 || line.rfind("*** TURN", 0) == 0 ||
               line.rfind("*** RIVER", 0) == 0) {
      // Bets start from nothing on a new street: Hero's flop raise to $16 in kStarsUncalledRaise
      // adds 1600, not 1600 less his 300 from before the flop.
      street.clear();
    } else if (size_t at = after(": posts small & big blinds "); at != std::string::npos) {
      // This branch stands before the plain " posts " one, which would match too and take it all
      // as live. With a $1 big blind, $1.50 splits into 50 dead and 100 live.
      const std::int64_t a = ledgerAmount(line, at);
      putIn(name(":"), a - bigBlind, false);  // the small blind is dead
      putIn(name(":"), bigBlind, true);
    } else if (size_t at = after(" posts a dead small blind of "); at != std::string::npos) {
      putIn(name(" posts"), ledgerAmount(line, at), false);
    } else if (size_t at = after(" posts "); at != std::string::npos) {
      putIn(name(line.find(": posts") != std::string::npos ? ":" : " posts"),
            ledgerAmount(line, at), true);
    } else if (size_t at = after(" calls "); at != std::string::npos) {
      putIn(name(line.find(": calls") != std::string::npos ? ":" : " calls"),
            ledgerAmount(line, at), true);
    } else if (size_t at = after(" bets "); at != std::string::npos) {
      putIn(name(line.find(": bets") != std::string::npos ? ":" : " bets"),
            ledgerAmount(line, at), true);
    } else if (size_t at = after(" raises "); at != std::string::npos) {
      const std::string who = name(line.find(": raises") != std::string::npos ? ":" : " raises");
      // Searching from one character back lets "raises to $4" match on the space that ended the
      // marker.
      const std::int64_t to = ledgerAmount(line, line.find(" to ", at - 1) + 4);
      // With a live 100 already in, a raise to 400 adds 300; a dead blind is not in `street` and
      // so lowers nothing.
      putIn(who, to - street[who], false);
      street[who] = to;
    } else if (line.rfind("Uncalled bet ", 0) == 0) {
      const std::string who = line.substr(after("returned to "));
      const std::int64_t a = ledgerAmount(line, 13);
      l.put[who] -= a;
      l.totalPut -= a;
      street[who] -= a;
    } else if (size_t at = after(" collected "); at != std::string::npos) {
      const std::int64_t a = ledgerAmount(line, at);
      l.won[name(" collected")] += a;
      l.totalWon += a;
    } else if (line.find(" wins ") != std::string::npos || line.find(" ties for ") != std::string::npos) {
      // Reading starts at the parenthesis because the 1 in "side pot #1 ($60)" would otherwise be
      // taken as the amount.
      const std::int64_t a = ledgerAmount(line, line.find('('));
      const bool wins = line.find(" wins ") != std::string::npos;
      l.won[name(wins ? " wins " : " ties for ")] += a;
      l.totalWon += a;
    }
  }
  return l;
}

}  // namespace tarnwick::testing
