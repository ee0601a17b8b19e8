#pragma once

#include <string>

#include "model/CashCurrency.h"
#include "model/SessionEntry.h"
#include "platform/plist/PlistValue.h"

namespace tarnwick {

class SessionFile;

// Whole seconds from a session's start (header "dt", to the minute) to the
// date and time in the title line of the hand numbered `handNumber` (its
// street "0", action "1", "tx"); -1 when the hand, its title or either time
// cannot be read. `fullTilt` picks the title layout: Full Tilt writes
// " - HH:MM:SS ET - YYYY/MM/DD", PokerStars " - YYYY/MM/DD HH:MM:SS".
int sessionDurationToHand(const SessionFile& session, int handNumber, bool fullTilt);
// The same for the session's last hand (header "hc").
int sessionDuration(const SessionFile& session, bool fullTilt);


// The local time zone's offset as "+HHMM"/"-HHMM" at the given time.
std::string getTimeZoneString(time_t at);

// Fills the session-level keys of a cash session's results dictionary from
// its SupportDict entry and id ("id", "sn", "ss", "hn", "ds", "de", "td",
// "gt", "sc", "m1", "m2", "st" 4, "ci"), then its "pd" from the session
// file. `durationSeconds` is the session's duration (-1 when unknown, which
// puts "de" one second before "ds"); `sessionFile` may be null when the file
// could not be read, leaving "pd" empty. Stores nothing itself.
void createResultsDictForCashSession(const std::string& sessionId, const SessionEntry& entry,
                                     const SessionFile* sessionFile, int durationSeconds,
                                     PlistValue& destDict);

}  // namespace tarnwick
