#pragma once

// The HUD: its worker thread and the pass it runs once per request (the HUD
// timer asks every second while the HUD is on; hand-overs, interval changes
// and clicks ask too). A pass:
//   1. takes the user's settings and any live sessions handed over;
//   2. finds the client in front (the program's own floating panel leaves
//      the front where it was) and the clients' table windows, and
//      matches the live sessions to them (ClientWindows);
//   3. re-reads the clients' table settings when they changed (ClientStyles);
//   4. recomputes the session statistics of the tables that need it
//      (SessionStats) and, for the long-term intervals, the long-term ones
//      (LongTermStats);
//   5. decides whether the HUD window and the panels are shown, and
//      publishes one immutable HudSnapshot for drawing, clicks and the data
//      panels, telling the host.
//
// Threads. The setters and the hand-over are called on any thread (the main
// thread, the import thread) and never wait for a pass: the settings are one
// value under a mutex, a hand-over waits in a slot until the next pass takes
// it (it is never lost), and a request during a pass brings one more pass
// (RequestWorker). Passes run one at a time on the worker, which alone uses
// the HUD's database contexts (ThreadCode::Hud) and the statistic queries'
// HUD reader. Tests and the benchmark call runPass() on their own thread
// instead of starting the worker.

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "hud/ClientStyles.h"
#include "hud/ClientWindows.h"
#include "hud/HudSnapshot.h"
#include "hud/LiveSessions.h"
#include "hud/SessionStats.h"
#include "platform/threads/RequestWorker.h"

namespace tarnwick {
class Tarnwick_AppDelegate;
class SessionFile;
namespace statistics {
class StatisticQueries;
}
}  // namespace tarnwick

namespace tarnwick::hud {

// What the HUD tells the user interface; called on the worker thread.
class HudHost {
 public:
  virtual ~HudHost() = default;
  // Every pass ends with a new snapshot: the host applies its visibility
  // and redraw requests on its own thread.
  virtual void hudPublished(std::shared_ptr<const HudSnapshot> snapshot) = 0;
  // The long-term pass runs (the player data panel shows a spinner).
  virtual void longTermBusy(bool busy) {}
};

struct HudServices {
  HudServices(Tarnwick_AppDelegate& database, statistics::StatisticQueries& queries,
              WindowSource& windows, HudHost* host = nullptr)
      : database(database), queries(queries), windows(windows), host(host) {}

  Tarnwick_AppDelegate& database;
  statistics::StatisticQueries& queries;
  WindowSource& windows;
  HudHost* host = nullptr;
  ClientSettingsPaths clientSettings;
  // The clock of the live long-term intervals (Unix seconds); none: time().
  std::function<std::int64_t()> now;
};

class WickHUD {
 public:
  explicit WickHUD(HudServices services);
  ~WickHUD();
  WickHUD(const WickHUD&) = delete;
  WickHUD& operator=(const WickHUD&) = delete;

  // One-time set-up, before the worker starts: the clients' settings.
  void setUpHUD();
  // Starts the worker; stops and joins it (also done by the destructor).
  void start();
  void terminate();
  // Asks for a pass; never waits.
  void recalculate();
  // One pass on the calling thread (the worker's body).
  void runPass();

  // The hand-over of the live sessions dictionary (any thread). A pass is
  // requested; the next pass takes it.
  void setLiveSessionsParsed(const LiveSessions& live);

  // The program's own replayer table as the user interface shows it: its
  // window title, screen rectangle and whether it is the active window;
  // none while it is not on screen.
  void setReplayerWindow(std::optional<ClientWindowInfo> window);
  // The session the replayer shows, for its duration.
  void setPlaybackSession(std::shared_ptr<const SessionFile> session);

  // Settings (main thread). Those that say so ask for a pass; the others
  // show at the next timer tick.
  void setHUDStatID(int statId, int slot);  // recomputes when no slot showed it
  void setHUDStatInterval(int interval);    // asks for a pass
  void setPreflopAF(bool includesPreflop);
  void setTableHandedness(int tableClass);
  void setPlaybackPaneInFront(bool visible);
  void setHUDonPlayback(bool on);
  void setHideHeroName(bool hide);
  void setHideAllNames(bool hide);
  void setShowGraphs(bool on);
  void setGrayHUDTextMode(bool on);
  // The data panels (a click opens, switches or closes them); each asks for
  // a pass that recomputes the statistics.
  void setPlayerPanel(std::optional<PlayerPanelTarget> target);
  void setTablePanel(std::optional<std::string> tableKey);
  // The right click on a table window: a Full Tilt nine-seat table is
  // marked as an eight-seat table, or unmarked. Asks for a pass.
  void toggleEightMax(const std::string& windowTitle);

  HudSettings settings() const;
  // The last published snapshot (never null).
  std::shared_ptr<const HudSnapshot> snapshot() const;

  // Tests: called by a pass at its stages ("windows" after the matching,
  // "statistics" before the session statistics).
  void setPassHookForTesting(std::function<void(const char* stage)> hook);
  // The hands read from the store so far.
  std::uint64_t handsReadForTesting() const;

 private:
  // What the worker keeps of a table between passes.
  struct ComputeKey {
    std::string sessionId;
    std::uint64_t version = 0;
    int start = 0, end = 0, interval = 0, currentHand = 0;
    bool afIncludesPreflop = false;
    bool operator==(const ComputeKey&) const = default;
  };
  struct TableState {
    bool computed = false;
    ComputeKey key;
    SessionTable session;  // the worker set
    std::string heroName;  // the session's hero
    int storedHands = 0;   // hands of the session in the store
    std::array<SeatCounts, kHudSeats> longTerm{};
    std::array<std::int32_t, kHudSeats> longTermSessions{};
    std::optional<TableTotals> totals;
    std::optional<int> seconds;
  };
  struct Pending {
    LiveSessions live;
    std::set<std::string> updated;  // keys of entries marked "updated"
  };

  // Sets one field of the settings under their lock.
  template <class T>
  void store(T HudSettings::*field, T value);
  void takeHandOver(bool& longTermDue);
  WindowScan scanWindows();
  // The session statistics of one table; true when recomputed. `aborted` is
  // set when a newer request stopped it.
  bool computeTable(const TableMatch& match, const HudSettings& s, TableState& state, bool force,
                    bool& aborted);
  void panelFigures(const TableMatch& match, const HudSettings& s, const SessionData& data,
                    TableState& state);
  // The long-term counts of the tables named; false when stopped.
  // The player data panel over the replayer shows the hero when its player
  // is not seated in the hand replayed: the target becomes the hero, in
  // `s` and in the settings, before the long-term pass computes every
  // figure of the panel's player.
  void followHeroWhenUnseated(const std::vector<TableMatch>& matches, HudSettings& s);
  bool computeLongTerm(const std::vector<const TableMatch*>& matches, const HudSettings& s,
                       std::int64_t now);
  HudTable tableSnapshot(const TableMatch& match, const std::vector<TableWindow>& windows,
                         const HudSettings& s, const TableState& state) const;
  void publish(std::shared_ptr<HudSnapshot> snapshot);
  void hook(const char* stage);

  HudServices services_;
  RequestWorker worker_;
  ClientStyles styles_;

  // Shared with the setters.
  mutable std::mutex settingsMutex_;
  HudSettings settings_;
  std::atomic<bool> settings_changed_{true};
  std::atomic<bool> needs_long_term_recalc_{false};
  std::atomic<bool> start_over_{false};
  std::atomic<bool> playback_pane_visible_{false};

  std::mutex pendingMutex_;
  std::unique_ptr<Pending> pending_;

  std::mutex replayerMutex_;
  std::optional<ClientWindowInfo> replayerWindow_;
  std::shared_ptr<const SessionFile> playbackSession_;

  mutable std::mutex snapshotMutex_;
  std::shared_ptr<const HudSnapshot> snapshot_;

  std::mutex hookMutex_;
  std::function<void(const char*)> hook_;

  // The worker's own state (one pass at a time).
  std::mutex passMutex_;
  std::uint64_t passes_ = 0;
  LiveSessions live_parser_sessions;
  std::set<std::string> dirty_;  // live keys marked updated by a hand-over
  ReplayerValues replayer_;
  bool playback_session_new_hero = false;
  SiteIdentity sites_;
  // The front kept while the program's own panel, or no window, is active.
  std::optional<ScanFront> heldFront_;
  std::map<std::string, TableState> tables_;
  std::set<std::string> matchedBefore_;
  std::set<std::string> loggedSeatCounts_;
  std::optional<PlayerPanelTarget> lastPlayerPanel_;
  std::optional<std::string> lastTablePanel_;
  SessionHandsCache hands_;
  std::atomic<std::uint64_t> handsRead_{0};
};

}  // namespace tarnwick::hud
