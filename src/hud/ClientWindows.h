#pragma once

// The poker clients' table windows: which client is in front, which of the
// clients' windows are tables (table window records), which live session
// each table shows, which table is in front and whether tables overlap.
//
// The windows come from a WindowSource: on Linux the X11 window list (see
// hud/view/X11WindowSource), in tests a fake. A source reports only the
// windows of poker clients, identified by their window class before
// anything else of them is read, so no other application's title is ever
// looked at. The program's own replayer table is added by the user
// interface as a window of the application "Tarnwick".
//
// Coordinates: a window's content top-left corner and size in screen pixels,
// y measured down from the top of the screen.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "hud/LiveSessions.h"

namespace tarnwick::hud {

inline constexpr const char* kProgramName = "Tarnwick";

// The front client code: the application in front.
enum FrontClient : int {
  kFrontOther = -1,
  kFrontFullTilt = 0,     // name begins "Full Tilt Poker"
  kFrontFullTiltNet = 1,  // "FullTiltPoker.Net"
  kFrontPokerStars = 2,   // "PokerStars"
  kFrontFullTiltFr = 3,   // "FullTiltPoker.Fr"
  kFrontSelf = 99,        // the program itself
};

// The front window code beside a table index 0..n-1.
enum FrontWindow : int {
  kFrontWindowUnmatched = -1,  // a table window in front that shows no live session
  kFrontWindowNone = -2,       // no table window in front while a client is (a lobby)
  kFrontWindowSelf = -3,       // the same while the program itself is in front
};

// One top-level window of a poker client (or the program's replayer table).
struct ClientWindowInfo {
  std::uint32_t id = 0;
  std::string app;    // the client's application name (see ClientClassTable)
  std::string title;  // UTF-8
  double x = 0, y = 0, w = 0, h = 0;
  bool minimized = false;
  bool active = false;  // the window has the input focus
  bool operator==(const ClientWindowInfo&) const = default;
};

// What keeps a display from telling its windows.
enum class WindowListGap {
  none,
  noDisplay,        // no X11 display could be reached
  noWindowManager,  // no window manager runs on the display
  noWindowList,     // its window manager does not publish the window list (EWMH)
};

struct WindowScan {
  // False when the display cannot tell its windows (no X11 display, or one
  // without a window manager's window list): the HUD then shows nothing.
  bool available = false;
  // The application of the active window: a client's name, "Tarnwick" for
  // the program itself, "" for any other.
  std::string activeApp;
  std::vector<ClientWindowInfo> windows;  // in the display's order
  // The active window is one of the program's own floating panels (a
  // utility window: the HUD control panel, the data panels). Such a panel
  // is used over the window in front and does not take its place (see
  // keepFrontBehindOwnPanel).
  bool activeIsOwnPanel = false;
  // The display's active window (its X11 id); 0 when the display does not
  // say.
  std::uint32_t activeWindow = 0;
  // No window is in front as far as the display tells: none is active, or
  // the one named active is gone (between a window's closing and the
  // window manager's choice of the next one). Nothing says another
  // application came to the front (see keepFrontBehindOwnPanel).
  bool frontUnknown = false;
  // Why the display cannot tell its windows, when it cannot.
  WindowListGap gap = WindowListGap::noDisplay;
};

// The sentence that tells the player why the HUD stays off on an X11
// display that cannot tell its windows, naming the display (`display`, as
// DISPLAY gives it) and what it lacks.
std::string windowListGapReason(WindowListGap gap, const std::string& display);

class WindowSource {
 public:
  virtual ~WindowSource() = default;
  // One look at the display; called once per HUD pass, on the HUD worker.
  virtual WindowScan scan() = 0;
};

// Poker client application names from X11 window classes. A class named in
// the table (case-insensitive, the instance or the class part of WM_CLASS)
// gives its name; otherwise a class (less a ".exe") whose name begins with
// "PokerStars", "FullTiltPoker" or "Full Tilt Poker" in any case is taken
// as that client: "pokerstars.exe" is "PokerStars", "PokerStarsIT.exe"
// "PokerStarsIT", "FullTiltPoker.exe" "Full Tilt Poker", "FullTiltPoker.Net"
// "FullTiltPoker.Net". Anything else is no client.
class ClientClassTable {
 public:
  void add(std::string windowClass, std::string appName);
  std::string appNameFor(std::string_view instance, std::string_view windowClass) const;

 private:
  std::vector<std::pair<std::string, std::string>> entries_;  // lower-case class, name
};

// The front client code of an application name; `ftIsDotcom` is set for the
// Full Tilt .com and .fr clients, cleared for .net, left alone otherwise.
int frontClientCode(const std::string& appName, bool& ftIsDotcom);

// Which clients run, in which language (it picks their settings files).
struct SiteIdentity {
  int ftSiteId = -1;  // -1 none, 0 .com, 1 .net, 3 .fr
  int psSiteId = -1;  // -1 none, 2, 4 French, 5 Italian, 6 Czech, 7 Spanish, 8 Estonian, 9 Finnish
  int locale = 0;     // 0 default, 1 Czech, 2 Spanish, 3 Estonian, 4 Finnish, 5 Italian, 6 French
  std::string ftAppName, psAppName;  // the first found; kept for the run
  bool operator==(const SiteIdentity&) const = default;
};
// From the running clients' names, in order; the application names of
// `previous` are kept once set.
SiteIdentity siteIdentity(const std::vector<std::string>& appNames, const SiteIdentity& previous);

// A table window record.
struct TableWindow {
  std::string title;
  std::string app;
  double x = 0, y = 0, w = 0, h = 0;
  // The window is in front and belongs to the client in front.
  bool main = false;
  // The display's window (its X11 id; 0 unknown): the HUD's panels of the
  // table are stacked with it.
  std::uint32_t id = 0;
  bool operator==(const TableWindow&) const = default;
};

// Titles that are never tables: lobbies, cashiers, chats, preferences.
bool isExcludedTitle(const std::string& title);
// The six title prefixes of the program's own replayer table.
bool isReplayerTitle(const std::string& title);

// The table windows among the clients' windows: titled, not excluded, not
// minimized, at least 200 high; one record per title (the first wins).
std::vector<TableWindow> tableWindows(const std::vector<ClientWindowInfo>& windows,
                                      int frontClient);

// A live session matched to a table window.
struct TableMatch {
  std::string key;         // the live sessions key ("Tarnwick" for the replayer)
  std::string sessionId;   // the session shown
  std::size_t window = 0;  // index into the table windows
  std::string prefix;      // the session's title prefix
  std::string tableText;   // the text a tournament title must hold ("" none)
  bool replayer = false;
  bool tournament = false;
  std::string site;  // "ft" or "ps"
  bool operator==(const TableMatch&) const = default;
};

// The key a window title must begin with (cash) or hold as a whole word
// (tournament) for a live session.
std::string matchKey(const std::string& sessionId, const LiveSession& entry);
// The title prefix of a live session: "Tarnwick" for the replayer entry;
// Full Tilt: the id up to " - "; others: the id up to its first blank.
std::string titlePrefix(const std::string& key, const LiveSession& entry);

// Matches the live sessions to the table windows: a cash table's title
// begins with the table name and goes on with no letter or digit; a
// tournament title holds the tournament as a whole word and the table text
// (", Table 3 " Full Tilt, " Table 3 - " others); the replayer entry takes
// the program's own table window. A window shows at most one session: of
// sessions that could show at one window (a table's session being played
// and an older one of the same table name), the one with the newest hand.
// The matches come in key order.
std::vector<TableMatch> matchLiveSessions(const LiveSessions& live,
                                          const std::vector<TableWindow>& windows);

// The front window code: the index of the match whose window is in front,
// or kFrontWindowUnmatched / kFrontWindowNone / kFrontWindowSelf.
int frontWindowCode(const std::vector<TableWindow>& windows, const std::vector<TableMatch>& matches,
                    int frontClient);

// What was in front when a scan found it: the active application and the
// title of its active window among the scan's windows ("" none).
struct ScanFront {
  std::string app;
  std::string title;
  bool operator==(const ScanFront&) const = default;
};

// The program's own floating panel in front leaves the front where it was:
// a scan whose active window is such a panel is read as if `held`, the
// front of the last scan with a client's or the program's window in front,
// still were (its application active, the window of its title the active
// one), so that the HUD keeps drawing over the table the panel is used
// for; after another application it stays as it is (the program in front).
// So is a scan without a window in front (frontUnknown), which also leaves
// another application in front: closing one of the program's windows
// leaves the program in front, not another application. Before any front
// was held the scan stays as it is, and one without a window in front is
// read as the program in front. Any other scan sets `held` to its own
// front (another application's with no application and no title).
void keepFrontBehindOwnPanel(WindowScan& scan, std::optional<ScanFront>& held);

// Two table windows overlap when their top-left corners are closer, in both
// directions, than the left (upper) one's width (height) minus 300. The
// program's own windows (its replayer table, cash or tournament) take no
// part, on either side of a pair: they are stacked below or above the
// clients' tables, never among them.
bool windowsOverlap(const std::vector<TableWindow>& windows);

}  // namespace tarnwick::hud
