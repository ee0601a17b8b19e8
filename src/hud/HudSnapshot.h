#pragma once

// What one HUD pass publishes: an immutable snapshot of the HUD's settings,
// the table windows found, the tables matched to live sessions with every
// seat's statistics, and what the window and panels should do. Drawing,
// clicks and the data panels read one snapshot; the next pass publishes a
// new one.

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "hud/ClientStyles.h"
#include "hud/ClientWindows.h"
#include "hud/HudStatistics.h"
#include "hud/LiveSessions.h"
#include "hud/SessionStats.h"

namespace tarnwick::hud {

// The player data panel's player: a seat's player at a table.
struct PlayerPanelTarget {
  std::string tableKey;  // live sessions key of the table
  std::string playerName;
  bool operator==(const PlayerPanelTarget&) const = default;
};

// The user's HUD settings, as the user interface sets them.
struct HudSettings {
  StatSlots statSlots = StatSlots::fromPreferences({0, 0, 0, 0, 0, 0});
  int interval = kDefaultInterval;
  bool afIncludesPreflop = false;
  int tableHandedness = 0;  // table-size class of the long-term queries
  bool hudOnPlayback = false;
  bool hideHeroName = false;
  bool hideAllNames = false;
  bool showGraphs = false;
  bool grayText = false;
  std::optional<PlayerPanelTarget> playerPanel;  // the player data panel, when on
  std::optional<std::string> tablePanel;         // the table data panel's table, when on
  // Full Tilt nine-seat tables the user marked as eight-seat tables.
  std::set<std::string> eightMax;
  bool operator==(const HudSettings&) const = default;
};

// One table matched to a live session.
struct HudTable {
  std::string key;        // live sessions key; "Tarnwick" for the replayer table
  std::string sessionId;  // the session shown
  TableWindow window;
  std::string prefix;  // the session's title prefix
  bool replayer = false;
  bool tournament = false;
  std::string site;      // "ft" or "ps"
  LiveSession entry;     // a copy of the live record
  int sessionSeats = 0;  // the session's seat count
  // The seat count the table is drawn with: the live record's seats, 8 for a
  // Full Tilt nine-seat table marked as eight-seat.
  int seatCount = 0;
  int heroSeat = -1;  // the hero's seat index, -1 when not seated
  std::string heroName;
  std::array<SeatStats, kHudSeats> seats{};
  int handCount = 0;      // the end of the window of hands counted
  bool computed = false;  // statistics were computed for the table
  // For the table of an open data panel.
  std::optional<TableTotals> totals;  // the table data panel's table
  std::optional<int> sessionSeconds;  // the player data panel's table, -1 unknown

  // The currency of the table's amounts: its own session's (1 dollar, 2
  // euro), the replayed session's for the replayer table.
  int currency() const { return entry.currency.value_or(1); }

  // The seat index of a player among the seated names, -1 when he has none.
  int seatOf(const std::string& name) const {
    for (int i = 0; i < kHudSeats; ++i)
      if (!name.empty() && seats[i].name == name) return i;
    return -1;
  }
};

enum class Visibility { Keep, Show, Hide };

struct HudSnapshot {
  std::uint64_t pass = 0;
  HudSettings settings;
  int frontClient = kFrontOther;
  bool ftIsDotcom = true;
  int frontWindow = kFrontWindowNone;  // a table index, or kFrontWindow*
  bool windowsOverlap = false;
  Visibility window = Visibility::Hide;  // the HUD window
  Visibility panels = Visibility::Hide;  // the control and data panels
  bool newData = false;                  // statistics were recomputed in this pass
  bool redraw = true;
  std::vector<TableWindow> windows;  // every table window record
  std::vector<HudTable> tables;      // tables matched to live sessions
  ClientStyleState styles;
  SiteIdentity sites;
  ReplayerValues replayer;
  int replayerHandCount = 0;  // hands of the replayed session (stored)
  bool playbackPaneVisible = false;

  // The table of a live sessions key, nullptr when it is not matched.
  const HudTable* table(const std::string& key) const {
    for (const HudTable& t : tables)
      if (t.key == key) return &t;
    return nullptr;
  }
  // The table drawn over the window of a title, nullptr when none is.
  const HudTable* tableOfWindow(const std::string& title) const {
    for (const HudTable& t : tables)
      if (t.window.title == title) return &t;
    return nullptr;
  }
};

}  // namespace tarnwick::hud
