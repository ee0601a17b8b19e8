// The poker clients and their table windows (see ClientWindows.h).

#include "hud/ClientWindows.h"

#include <algorithm>
#include <cstdlib>

#include "platform/text/CForms.h"

namespace tarnwick::hud {

namespace {

bool startsWith(std::string_view s, std::string_view p) {
  return s.size() >= p.size() && s.compare(0, p.size(), p) == 0;
}

bool endsWith(std::string_view s, std::string_view p) {
  return s.size() >= p.size() && s.compare(s.size() - p.size(), p.size(), p) == 0;
}

// Window classes and instance names are ASCII words: lowered as such, so
// that "FULLTILTPOKER" is "fulltiltpoker" under a Turkish locale too.
std::string lower(std::string_view s) { return asciiLowered(s); }

bool isAlnum(char c) {
  const auto u = static_cast<unsigned char>(c);
  // Bytes of multi-byte UTF-8 characters count as letters.
  return u >= 0x80 || isAsciiAlnum(c);
}

// Text before the first occurrence of `mark`; nullopt-like empty flag.
bool before(const std::string& s, std::string_view mark, std::string& out) {
  const auto at = s.find(mark);
  if (at == std::string::npos) return false;
  out = s.substr(0, at);
  return true;
}

// Looks for `word` with no letter or digit on either side: "123" is found in "Tournament 123 Table
// 4" but not in "Tournament 1234". A hit inside a longer word does not end the search, which goes
// on one character further.
bool holdsWord(const std::string& text, const std::string& word) {
  if (word.empty()) return false;
  for (auto at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
    const bool leftOk = at == 0 || !isAlnum(text[at - 1]);
    const std::size_t end = at + word.size();
    const bool rightOk = end == text.size() || !isAlnum(text[end]);
    if (leftOk && rightOk) return true;
  }
  return false;
}

// The character after the name must not be a letter or digit, so a table "Vega" does not take the
// window of "Vegas".
bool beginsTable(const std::string& title, const std::string& name) {
  if (name.empty() || !startsWith(title, name)) return false;
  return title.size() == name.size() || !isAlnum(title[name.size()]);
}

const char* const kReplayerPrefixes[] = {"Full Tilt: ", "Full Tilt.fr: ", "Poker Stars: ",
                                         "Full Tilt #", "Full Tilt.fr #", "PokerStars #"};

}  // namespace

// The class is stored lowered because `appNameFor` compares it with lowered text. When a class is
// added twice, the first entry wins.
void ClientClassTable::add(std::string windowClass, std::string appName) {
  entries_.emplace_back(lower(windowClass), std::move(appName));
}

// Entries of the table come first, matched exactly by class or instance; then the known client
// names are tried, the class before the instance. The result has a fixed spelling at its start,
// since the functions below compare names with regard to case. "pokerstarsFR.exe" loses its ending
// and becomes "PokerStarsFR"; a name that is not recognised gives an empty string.
std::string ClientClassTable::appNameFor(std::string_view instance,
                                         std::string_view windowClass) const {
  const std::string li = lower(instance), lc = lower(windowClass);
  for (const auto& [cls, name] : entries_)
    if (cls == lc || cls == li) return name;
  for (std::string_view candidate : {windowClass, instance}) {
    std::string c(candidate);
    if (endsWith(lower(c), ".exe")) c.resize(c.size() - 4);
    const std::string l = lower(c);
    if (startsWith(l, "pokerstars")) return "PokerStars" + c.substr(10);
    if (startsWith(l, "full tilt poker")) return "Full Tilt Poker" + c.substr(15);
    if (startsWith(l, "fulltiltpoker")) {
      const std::string rest = lower(c.substr(13));
      if (rest.empty()) return "Full Tilt Poker";
      if (rest == ".net") return "FullTiltPoker.Net";
      if (rest == ".fr") return "FullTiltPoker.Fr";
      return "FullTiltPoker" + c.substr(13);
    }
  }
  return {};
}

// The `noDisplay` case leaves the switch, because its text depends on whether a display was named
// at all.
std::string windowListGapReason(WindowListGap gap, const std::string& display) {
  const std::string lead =
      "The Tarnwick HUD follows the poker tables through the X11 window system's list of "
      "windows, which the window manager publishes (EWMH). ";
  const std::string shown = "\"" + display + "\"";
  switch (gap) {
    case WindowListGap::none: return {};
    case WindowListGap::noWindowManager:
      return lead + "No window manager runs on the X display " + shown +
             ", so the HUD stays off. Once the desktop (or a window manager such as openbox) "
             "runs, switch the HUD on from its menu.";
    case WindowListGap::noWindowList:
      return lead + "The window manager of the X display " + shown +
             " does not publish that list (_NET_CLIENT_LIST and _NET_ACTIVE_WINDOW), so the "
             "HUD stays off. It works with the window managers of GNOME, KDE, Xfce, openbox "
             "and most others.";
    case WindowListGap::noDisplay: break;
  }
  if (display.empty())
    return lead + "No X display is named (DISPLAY is not set), so the HUD stays off.";
  return lead + "The X display " + shown + " could not be reached, so the HUD stays off.";
}

// `ftIsDotcom` is written only for a Full Tilt client; for other names the caller's value stays.
int frontClientCode(const std::string& name, bool& ftIsDotcom) {
  if (startsWith(name, "Full Tilt Poker")) {
    ftIsDotcom = true;
    return kFrontFullTilt;
  }
  if (startsWith(name, "FullTiltPoker.Fr")) {
    ftIsDotcom = true;
    return kFrontFullTiltFr;
  }
  if (startsWith(name, "FullTiltPoker.Net")) {
    ftIsDotcom = false;
    return kFrontFullTiltNet;
  }
  if (startsWith(name, "PokerStars")) return kFrontPokerStars;
  if (name == kProgramName) return kFrontSelf;
  return kFrontOther;
}

// The site ids are worked out afresh from the running clients, while the locale and the
// application names carry over from the previous pass. With several clients running, the last
// recognised name in the list sets the locale.
SiteIdentity siteIdentity(const std::vector<std::string>& appNames, const SiteIdentity& previous) {
  SiteIdentity id;
  id.locale = previous.locale;
  id.ftAppName = previous.ftAppName;
  id.psAppName = previous.psAppName;
  for (const std::string& name : appNames) {
    if (name.empty()) continue;
    if (startsWith(name, "Full Tilt Poker")) {
      id.ftSiteId = 0;
      id.locale = 0;
    } else if (startsWith(name, "FullTiltPoker.Net")) {
      id.ftSiteId = 1;
      id.locale = 0;
    } else if (endsWith(name, "ker.fr") || endsWith(name, "ker.Fr") || endsWith(name, "ker.FR")) {
      id.ftSiteId = 3;
      id.locale = 6;
    } else if (startsWith(name, "PokerStars")) {
      struct Lang {
        const char* ending;
        int site, locale;
      };
      // The first ending that fits decides: "PokerStars" ends in "ars" and gives site 2 with
      // locale 0, "PokerStarsES" gives site 7 with locale 2. An ending that is not listed keeps
      // the 2 and 0 set just below.
      static const Lang langs[] = {{"ars", 2, 0}, {"FR", 4, 6}, {"IT", 5, 5}, {"CZ", 6, 1},
                                   {"ES", 7, 2},  {"ET", 8, 3}, {"FI", 9, 4}};
      id.psSiteId = 2;
      id.locale = 0;
      for (const Lang& l : langs)
        if (endsWith(name, l.ending)) {
          id.psSiteId = l.site;
          id.locale = l.locale;
          break;
        }
    }
    // A name is taken only while none is held, and a held one comes back through `previous`, so
    // later passes do not replace it.
    if (id.ftAppName.empty() && id.ftSiteId != -1) id.ftAppName = name;
    if (id.psAppName.empty() && id.psSiteId != -1) id.psAppName = name;
  }
  return id;
}

// The replayer's titles pass this test: "Full Tilt: " does not begin with "Full Tilt Poker", nor
// "PokerStars #" with "PokerStars Lobby".
bool isExcludedTitle(const std::string& title) {
  if (title.empty()) return true;
  for (const char* p : {"Full Tilt Poker.NET - ", "Full Tilt Poker - ", "Chat: ", "Cashier",
                        "PokerStars Lobby", "FullTiltPoker", "Full Tilt Poker"})
    if (startsWith(title, p)) return true;
  return endsWith(title, " Lobby") || endsWith(title, " Preferences");
}

bool isReplayerTitle(const std::string& title) {
  for (const char* p : kReplayerPrefixes)
    if (startsWith(title, p)) return true;
  return false;
}

// Reduces the client windows to those that can be tables: titled, not minimized, at least 200 high
// and not a lobby or the like. The positions in the result matter, because `TableMatch::window` is
// an index into it.
std::vector<TableWindow> tableWindows(const std::vector<ClientWindowInfo>& windows,
                                      int frontClient) {
  std::vector<TableWindow> out;
  for (const ClientWindowInfo& w : windows) {
    if (isExcludedTitle(w.title) || w.minimized || w.h < 200.0) continue;
    // Sessions are matched by title, so of several windows with the same title only the first
    // listed is kept.
    if (std::any_of(out.begin(), out.end(),
                    [&](const TableWindow& t) { return t.title == w.title; }))
      continue;
    // An active window counts as the main one only if its application agrees with the front
    // client. For the codes not listed in the switch the active flag is taken as it is.
    bool main = w.active;
    if (main) {
      switch (frontClient) {
        case kFrontFullTilt:
        case kFrontFullTiltNet: main = startsWith(w.app, "Full"); break;
        case kFrontPokerStars: main = startsWith(w.app, "PokerStars"); break;
        case kFrontSelf: main = w.app == kProgramName; break;
        default: break;
      }
    }
    out.push_back({w.title, w.app, w.x, w.y, w.w, w.h, main, w.id});
  }
  return out;
}

// Gives the part of a session id that its window title must show. A tournament is matched by its
// whole id. For a PokerStars cash table the marks are tried in this order and the first one
// present cuts the id: "Vega II Hold'em 1-2" gives "Vega II", while "Vega 1-2", with none of the
// longer marks, is cut at its first blank and gives "Vega". An id without a mark is used whole.
std::string matchKey(const std::string& id, const LiveSession& entry) {
  if (entry.tournament) return id;
  std::string key;
  if (entry.fullTilt) return before(id, " - ", key) ? key : id;
  if (before(id, " fast ", key) || before(id, " (Play Money) ", key) ||
      before(id, " Hold'em ", key) || before(id, " ", key))
    return key;
  return id;
}

// Shorter than `matchKey` for PokerStars, since it cuts at the first blank: "Vega II Hold'em 1-2"
// gives "Vega" here.
std::string titlePrefix(const std::string& key, const LiveSession& entry) {
  if (key == kReplayerKey) return kReplayerKey;
  std::string prefix;
  if (entry.fullTilt) return before(key, " - ", prefix) ? prefix : key;
  return before(key, " ", prefix) ? prefix : key;
}

namespace {

// Whether hand number `a` was dealt after `b`: the sites number their hands
// in the order they deal them. A session without a number comes last.
bool dealtLater(const std::string& a, const std::string& b) {
  // Comparing the length first orders decimal text as numbers without converting it, so no number
  // is too long: "1000" comes after "999", though plain text order says otherwise. This holds for
  // numbers without leading zeros. An empty string is the shortest and so sorts last.
  if (a.size() != b.size()) return a.size() > b.size();
  return a > b;
}

}  // namespace

// Pairs each live session with at most one window and each window with at most one session. A
// session that finds no window is left out of the result.
std::vector<TableMatch> matchLiveSessions(const LiveSessions& live,
                                          const std::vector<TableWindow>& windows) {
  // A table name lasts for years: an older session of it read again (a
  // folder restored, a rebuild) must not take the window of the session
  // being played. The sessions with the newest hands choose their windows
  // first; the matches keep the dictionary's order.
  std::vector<std::pair<std::size_t, LiveSessions::const_iterator>> order;
  for (auto it = live.begin(); it != live.end(); ++it) order.emplace_back(order.size(), it);
  // The sort is stable, so sessions with equal newest hands, or with none, choose in the
  // dictionary's order.
  std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
    return dealtLater(a.second->second.newestHand, b.second->second.newestHand);
  });
  std::vector<std::pair<std::size_t, TableMatch>> found;  // (place in the dictionary, match)
  std::vector<bool> bound(windows.size(), false);
  for (const auto& [place, it] : order) {
    const std::string& key = it->first;
    const LiveSession& entry = it->second;
    TableMatch m;
    m.key = key;
    m.replayer = key == kReplayerKey;
    // The replayer's entry sits under a fixed key, so the session it shows has to come from the
    // entry's name. Without a name there is nothing to match.
    m.sessionId = m.replayer ? entry.sessionName : key;
    if (m.sessionId.empty()) continue;
    m.tournament = entry.tournament;
    m.site = entry.fullTilt ? "ft" : "ps";
    m.prefix = titlePrefix(key, entry);
    const std::string table = entry.table.value_or(std::string());
    // The text around the number keeps tables of one tournament apart: " Table 1 - " does not
    // occur in a title with " Table 12 - ".
    if (m.tournament && !m.replayer && !table.empty())
      m.tableText = m.site == "ft" ? ", Table " + table + " " : " Table " + table + " - ";
    const std::string k = matchKey(m.sessionId, entry);
    for (std::size_t i = 0; i < windows.size(); ++i) {
      if (bound[i]) continue;
      const std::string& title = windows[i].title;
      bool hit;
      // The program's own windows go only to the replayer's entry and client windows only to the
      // others. Otherwise a replayed session could take the window of the table being played, as
      // their titles may hold the same name.
      if (m.replayer)
        hit = windows[i].app == kProgramName && isReplayerTitle(title);
      else if (windows[i].app == kProgramName)
        hit = false;
      else if (m.tournament)
        hit = holdsWord(title, k) &&
              (m.tableText.empty() || title.find(m.tableText) != std::string::npos);
      else
        hit = beginsTable(title, k);
      if (!hit) continue;
      bound[i] = true;
      m.window = i;
      // `m` is moved from here, so the loop must end at once; the break also keeps the session to
      // a single window.
      found.emplace_back(place, std::move(m));
      break;
    }
  }
  // Puts the matches back in dictionary order. The places are distinct, so a plain sort is enough.
  std::sort(found.begin(), found.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<TableMatch> out;
  for (auto& f : found) out.push_back(std::move(f.second));
  return out;
}

// Returns the position in `matches` of the main window's match, or one of the special codes.
// `windows` must be the same list that was given to `matchLiveSessions`, as the matches refer to
// it by index.
int frontWindowCode(const std::vector<TableWindow>& windows, const std::vector<TableMatch>& matches,
                    int frontClient) {
  auto main =
      std::find_if(windows.begin(), windows.end(), [](const TableWindow& w) { return w.main; });
  if (main == windows.end()) return frontClient == kFrontSelf ? kFrontWindowSelf : kFrontWindowNone;
  const std::size_t index = static_cast<std::size_t>(main - windows.begin());
  for (std::size_t t = 0; t < matches.size(); ++t)
    if (matches[t].window == index) return static_cast<int>(t);
  return kFrontWindowUnmatched;
}

// Using a HUD panel must not look like leaving the table. While another window is in front, `held`
// records its application and title; when the program's own panel is active or the front is
// unknown, the scan is rewritten as if the held one were still in front. The same `held` has to be
// passed from scan to scan.
void keepFrontBehindOwnPanel(WindowScan& scan, std::optional<ScanFront>& held) {
  if (!scan.activeIsOwnPanel && !scan.frontUnknown) {
    ScanFront front{scan.activeApp, {}};
    bool ftIsDotcom = false;
    // Another application in front is held as such (no application, no
    // table).
    if (frontClientCode(scan.activeApp, ftIsDotcom) == kFrontOther) front.app.clear();
    else
      for (const ClientWindowInfo& w : scan.windows)
        if (w.active) {
          front.title = w.title;
          break;
        }
    held = std::move(front);
    return;
  }
  // Nothing in front yet: the program, just started, is.
  if (!held) {
    if (scan.frontUnknown) scan.activeApp = kProgramName;
    return;
  }
  // After another application, the program's own panel in use brings the
  // program to the front; no window in front leaves that application there.
  if (held->app.empty()) {
    if (scan.frontUnknown) scan.activeApp.clear();
    return;
  }
  // The window is found again by application and title. If it has closed or changed its title, or
  // none was held, no window is left active.
  scan.activeApp = held->app;
  for (ClientWindowInfo& w : scan.windows)
    w.active = !held->title.empty() && w.app == held->app && w.title == held->title;
}

namespace {

// A window of the program's own (its replayer table with a cash or a
// tournament title), or a client's note window.
bool leftOutOfOverlap(const TableWindow& w) {
  if (w.app == kProgramName) return true;
  for (const char* p : {"Player Note", kProgramName, "Full Tilt:", "Full Tilt.fr:", "Poker Stars:"})
    if (startsWith(w.title, p)) return true;
  return false;
}

}  // namespace

// Tells whether any two client tables cover each other by more than 300 units both across and
// down. Smaller overlaps do not count.
bool windowsOverlap(const std::vector<TableWindow>& windows) {
  for (std::size_t i = 0; i < windows.size(); ++i) {
    const TableWindow& a = windows[i];
    if (leftOutOfOverlap(a)) continue;
    const long ax = static_cast<long>(a.x), ay = static_cast<long>(a.y);
    const long aw = static_cast<long>(a.w), ah = static_cast<long>(a.h);
    for (std::size_t j = i + 1; j < windows.size(); ++j) {
      const TableWindow& b = windows[j];
      if (leftOutOfOverlap(b)) continue;
      const long bx = static_cast<long>(b.x), by = static_cast<long>(b.y);
      const long bw = static_cast<long>(b.w), bh = static_cast<long>(b.h);
      // The distance between the left edges is compared with the width of the window further left.
      // With b at 0 and 800 wide, a at 499 overlaps by 301 and counts, while a at 500 overlaps by
      // exactly 300 and does not. If the left window is 300 wide or less, the test never holds.
      // The vertical test works the same way with tops and heights.
      const bool horizontal = ax >= bx ? ax - bx < bw - 300 : bx - ax < aw - 300;
      const bool vertical = ay >= by ? ay - by < bh - 300 : by - ay < ah - 300;
      if (horizontal && vertical) return true;
    }
  }
  return false;
}

}  // namespace tarnwick::hud
