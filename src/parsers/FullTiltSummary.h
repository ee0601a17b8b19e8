#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/plist/PlistValue.h"

namespace tarnwick {

// Full Tilt tournament summary files: the text the client saves when a
// tournament ends, listing its buy-in, entries, dates and every finishing
// place and prize. Parsed into a results dictionary for the results store.

// Fills `resultsDict` (which should be empty) from a summary file's lines
// and sets `errCode`: 0 on success; -1 when the lines end before the title,
// inside the header or the place list, or the hero line has no place; -31
// stud, -32 razz, -33 Omaha or -30 another game when the title names no
// hold'em game. On failure the dictionary is left untouched. Amounts are
// integers in hundredths of the currency unit.
//
// The hero always has a player record: the listed one, or else one made
// from the hero's own line ("Hero finished in 890th place", with the prize
// when the line states one). The hero's record also says what the hero paid
// in all ("co": buy-in, fee, rebuys and add-ons) when the summary counts the
// hero's rebuys, add-ons or knock-out bounties, and what the bounties
// brought ("kb"); the other players' records have "pn", "fp" and "pw".
void parseFTSummary(const std::vector<std::string>& lines, PlistValue& resultsDict, int& errCode);

// A Matrix tournament's match summary ("... Matrix (244669447) Match 1
// Hold'em ...") is the result of that match alone, as the match's hand
// history is a session of its own ("244669447 Match 1"). Given a summary's
// title and its text from the ")" that closes the tournament number on,
// answers the match to append to the number (" Match 1"), or "" for any
// other title (the overall summary of a Matrix tournament among them).
std::string matrixMatchOfSummaryTitle(std::string_view title, std::string_view afterNumber);

// True when one of the first ten lines holds "Full Tilt Poker Tournament
// Summary"; false with `errCode` 0 when ten lines pass without it, or -1
// when the lines end first.
bool fileIsASummaryFile(const std::vector<std::string>& lines, int& errCode);

}  // namespace tarnwick
