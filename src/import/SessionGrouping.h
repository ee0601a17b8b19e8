#pragma once

// How the hands of hand-history files are grouped into sessions: the session
// ids of a file's hand titles (one per tournament or cash table sitting), the
// order of a session's files, the hand order of multi-file Full Tilt
// sessions, and the table groups of a session's joined lines. One function
// names the session of a hand title, for the scan and for the groups alike.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

// Appends to `ids` every session id found in the hand titles of `lines` that
// `ids` does not hold yet, in the order of the lines. `fileName` is the
// file's last path component (PokerStars "fast" tables); `summary` reads Full
// Tilt tournament summary titles instead (PokerStars summaries give none).
// A title whose session id would be longer than kMaxNameBytes names no
// session (its hand is left out); `overLong`, when given, counts them.
// A cash table's hold'em hands make a session of each stakes and game
// their titles state (a mixed-game table deals several); a hand of another
// game belongs to the session of the table's hold'em hand before it (or,
// before any, after it), and only a table without hold'em hands makes a
// session of such hands.
void getSessionIds(std::vector<std::string>& ids, const std::vector<std::string>& lines, int site,
                   std::string_view fileName, bool summary, int* overLong = nullptr);

// One file of a session: its full path and the first hand id it holds
// (empty for a tournament summary filed with the session).
struct SessionFileSlot {
  std::string file;
  std::string hand;
  bool operator==(const SessionFileSlot&) const = default;
};
// Orders by first hand id in plain character order, each id once; slots
// without a hand id go last and keep their order.
std::vector<SessionFileSlot> sortArrayByHandNumber(std::vector<SessionFileSlot> slots);

// Puts the hands of a multi-file Full Tilt session in hand-number order when
// the numbers rise anywhere (a stable sort of whole hands, each once);
// lines before the first title stay in front.
void orderFullTiltHands(std::vector<std::string>& lines, int site);

// A table group: the hands of one tournament or cash table sitting.
struct TableGroup {
  std::string name;  // the session id it is parsed and stored under
  std::vector<std::string> lines;
  bool cash = false;
};
// Splits a session's joined lines into table groups, in the order their
// names first occur. `lastFileName` is the name of the session's last file.
// The hands of titles that name no session are left out (a damaged title,
// a PokerStars hand without its table line); `unnamed`, when given, counts
// them.
std::vector<TableGroup> tableGroups(std::vector<std::string> lines, int site,
                                    std::string_view lastFileName, int* unnamed = nullptr);

// Whether every hand title of `lines` names a session and joins the table
// group `groupName` as tableGroups puts a table's later hands with its first
// (a cash table's hold'em hands by the table's name and their stakes and
// game, its other hands by the table's name, a tournament's by its number).
bool handsJoinGroup(const std::vector<std::string>& lines, int site, std::string_view lastFileName,
                    const std::string& groupName);

// The hand title prefix of a site ("" for an unknown site).
std::string_view handTitlePrefix(int site);

}  // namespace tarnwick
