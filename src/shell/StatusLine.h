#pragma once

// The main window's status line repeats the replayer table's message on one
// line. The table message is written in lines ("49 new sessions", "63
// skipped sessions, 141 skipped files", "49 total sessions"); run together
// they would read as one phrase, so each line becomes a sentence of its own.

#include <string>

namespace tarnwick {

// The table message `text` as one line: blanks within a line collapsed,
// empty lines dropped; a single line as it stands, several lines each
// ending in a full stop (or the stop it has) and joined by a blank.
std::string statusLineText(const std::string& text);

}  // namespace tarnwick
