// The HUD worker and its pass (see WickHUD.h).

#include "hud/WickHUD.h"

#include <algorithm>
#include <ctime>

#include "database/Tarnwick_AppDelegate.h"
#include "hud/LongTermStats.h"
#include "model/SessionFile.h"
#include "platform/log/Log.h"
#include "statistics/StatisticQueries.h"

namespace tarnwick::hud {

// styles_ and hands_ are built from the services_ member, because the parameter has already been
// moved from; services_ therefore has to be declared before both. snapshot_ starts as an empty
// snapshot, so toggleEightMax and the first pass can dereference it before anything was published.
WickHUD::WickHUD(HudServices services)
    : services_(std::move(services)),
      styles_(services_.clientSettings),
      snapshot_(std::make_shared<HudSnapshot>()),
      hands_(SessionReader(services_.database.stores().hudThreadSessionsReaderMOC())) {}

WickHUD::~WickHUD() { terminate(); }

// Takes passMutex_, so it waits for a running pass to end and no pass reads styles_ while they are
// set up. The flags make the next pass compute every matched table again.
void WickHUD::setUpHUD() {
  std::lock_guard pass(passMutex_);
  styles_.initStyles();
  settings_changed_ = true;
  needs_long_term_recalc_ = isLongTermInterval(settings().interval);
}

void WickHUD::start() {
  worker_.start([this](std::uint64_t) { runPass(); },
                [this](std::uint64_t) {
                  settings_changed_ = true;
                  needs_long_term_recalc_ = isLongTermInterval(settings().interval);
                });
}

// The flag goes up before the join: a pass busy counting gives up at its next hand, or at its next
// table in the long-term part, so the join need not wait for the whole computation.
void WickHUD::terminate() {
  start_over_ = true;
  worker_.stopAndJoin();
}

void WickHUD::recalculate() { worker_.request(); }

// ------------------------------------------------------------ settings

HudSettings WickHUD::settings() const {
  std::lock_guard g(settingsMutex_);
  return settings_;
}

// Flags go up only when the slots report a change. No pass is requested here; the new slots take
// effect in the next pass that something else asks for.
void WickHUD::setHUDStatID(int statId, int slot) {
  std::lock_guard g(settingsMutex_);
  if (settings_.statSlots.set(statId, slot)) {
    settings_changed_ = true;
    needs_long_term_recalc_ = isLongTermInterval(settings_.interval);
  }
}

void WickHUD::setHUDStatInterval(int interval) {
  interval = validInterval(interval);
  {
    std::lock_guard g(settingsMutex_);
    if (interval == settings_.interval) return;
    settings_.interval = interval;
    needs_long_term_recalc_ = isLongTermInterval(interval);
    // A change to a long-term interval stops the pass now computing, which then leaves its work to
    // the next one. For a session interval the running pass may finish with its own copy of the
    // old settings, and the pass requested below follows it.
    start_over_ = isLongTermInterval(interval);
    settings_changed_ = true;
  }
  recalculate();
}

void WickHUD::setPreflopAF(bool includesPreflop) {
  std::lock_guard g(settingsMutex_);
  if (includesPreflop == settings_.afIncludesPreflop) return;
  settings_.afIncludesPreflop = includesPreflop;
  settings_changed_ = true;
  // The long-term sums give the aggression factor too.
  needs_long_term_recalc_ = isLongTermInterval(settings_.interval);
}

// Shared by the setters that need no new statistics: it raises no flag and requests no pass, so
// the value reaches the display with the settings copy of the next pass.
template <class T>
void WickHUD::store(T HudSettings::*field, T value) {
  std::lock_guard g(settingsMutex_);
  settings_.*field = std::move(value);
}

void WickHUD::setTableHandedness(int tableClass) {
  store(&HudSettings::tableHandedness, tableClass);
}
void WickHUD::setPlaybackPaneInFront(bool visible) { playback_pane_visible_ = visible; }
void WickHUD::setHUDonPlayback(bool on) { store(&HudSettings::hudOnPlayback, on); }
void WickHUD::setHideHeroName(bool hide) { store(&HudSettings::hideHeroName, hide); }
void WickHUD::setHideAllNames(bool hide) { store(&HudSettings::hideAllNames, hide); }
void WickHUD::setShowGraphs(bool on) { store(&HudSettings::showGraphs, on); }
void WickHUD::setGrayHUDTextMode(bool on) { store(&HudSettings::grayText, on); }

void WickHUD::setPlayerPanel(std::optional<PlayerPanelTarget> target) {
  {
    std::lock_guard g(settingsMutex_);
    settings_.playerPanel = std::move(target);
    settings_changed_ = true;
    // The long-term part gathers more for the player of the open panel than for the others
    // (`everything` in computeLongTerm), so another target needs those sums again.
    needs_long_term_recalc_ = isLongTermInterval(settings_.interval);
  }
  recalculate();
}

// Raises only settings_changed_: the table panel's totals and duration come from the session's
// hands in panelFigures, not from the long-term sums.
void WickHUD::setTablePanel(std::optional<std::string> tableKey) {
  {
    std::lock_guard g(settingsMutex_);
    settings_.tablePanel = std::move(tableKey);
    settings_changed_ = true;
  }
  recalculate();
}

// Works on the last published snapshot, held by its shared pointer so that `t` stays valid if a
// pass replaces it meanwhile. Only a live Full Tilt table whose entry says 9 seats can be
// switched; tableSnapshot then reports 8 seats for it.
void WickHUD::toggleEightMax(const std::string& windowTitle) {
  const std::shared_ptr<const HudSnapshot> snap = snapshot();
  const HudTable* t = snap->tableOfWindow(windowTitle);
  if (!t || t->replayer || t->site != "ft" || t->entry.seats.value_or(0) != 9) return;
  {
    std::lock_guard g(settingsMutex_);
    // erase returns 0 when the key was not in the set, and then it is inserted, so each call flips
    // the table's state.
    if (!settings_.eightMax.erase(t->key)) settings_.eightMax.insert(t->key);
  }
  recalculate();
}

// ------------------------------------------------------------ hand-overs

void WickHUD::setLiveSessionsParsed(const LiveSessions& live) {
  {
    std::lock_guard g(pendingMutex_);
    // Hand-overs merge until a pass takes them: the newest `live` replaces the older one while the
    // updated keys add up. If A was updated in the first and B in the second, the pass gets the
    // second list with both A and B marked.
    if (!pending_) pending_ = std::make_unique<Pending>();
    pending_->live = live;
    // Updates of hand-overs no pass took yet are kept.
    for (const auto& [key, entry] : live)
      if (entry.updated) pending_->updated.insert(key);
  }
  recalculate();
}

void WickHUD::setReplayerWindow(std::optional<ClientWindowInfo> window) {
  std::lock_guard g(replayerMutex_);
  replayerWindow_ = std::move(window);
}

void WickHUD::setPlaybackSession(std::shared_ptr<const SessionFile> session) {
  std::lock_guard g(replayerMutex_);
  playbackSession_ = std::move(session);
}

// The caller shares ownership of one finished snapshot. Later passes publish a new object instead
// of changing this one, so it can be read without the lock.
std::shared_ptr<const HudSnapshot> WickHUD::snapshot() const {
  std::lock_guard g(snapshotMutex_);
  return snapshot_;
}

void WickHUD::setPassHookForTesting(std::function<void(const char*)> hook) {
  std::lock_guard g(hookMutex_);
  hook_ = std::move(hook);
}

std::uint64_t WickHUD::handsReadForTesting() const { return handsRead_.load(); }

void WickHUD::hook(const char* stage) {
  // The hook is copied so that it runs outside hookMutex_; it may then block, or set another hook,
  // without a deadlock.
  std::function<void(const char*)> h;
  {
    std::lock_guard g(hookMutex_);
    h = hook_;
  }
  if (h) h(stage);
}

void WickHUD::takeHandOver(bool& longTermDue) {
  std::unique_ptr<Pending> p;
  {
    std::lock_guard g(pendingMutex_);
    // Moving the pointer out under the lock leaves pending_ null, so each hand-over is taken once
    // and the parser can start a new one while this one is worked on.
    p = std::move(pending_);
  }
  if (!p) return;
  live_parser_sessions = std::move(p->live);
  // Keys gather in dirty_ until runPass reaches their table, so an update to a table that is not
  // matched to a window now is still remembered when it is.
  dirty_.insert(p->updated.begin(), p->updated.end());
  // A table gone from the live list loses its computed state and long-term sums; if its key
  // returns, it starts uncomputed and is counted afresh.
  for (auto it = tables_.begin(); it != tables_.end();)
    it = live_parser_sessions.count(it->first) ? std::next(it) : tables_.erase(it);

  auto rep = live_parser_sessions.find(kReplayerKey);
  if (rep == live_parser_sessions.end()) return;
  const ReplayerValues v = replayerValues(rep->second);
  const bool changed = replayer_.sessionName.empty() || v.sessionName != replayer_.sessionName ||
                       v.currentHand != replayer_.currentHand;
  // Held aside because replayer_ may be overwritten as a whole below. An entry without a hero name
  // keeps the earlier hero, and only a change from one known hero to another sets
  // playback_session_new_hero, not the first name to arrive.
  std::string hero = replayer_.heroName;
  if (rep->second.heroName) {
    if (!replayer_.heroName.empty()) playback_session_new_hero = v.heroName != replayer_.heroName;
    hero = v.heroName;
  }
  // An unchanged replayer entry leaves a long-term recomputation that
  // something else asked for in place.
  if (changed) {
    if (isLongTermInterval(settings().interval)) longTermDue = true;
    replayer_ = v;
  }
  replayer_.heroName = hero;
}

WindowScan WickHUD::scanWindows() {
  WindowScan scan = services_.windows.scan();
  std::lock_guard g(replayerMutex_);
  if (replayerWindow_) {
    ClientWindowInfo w = *replayerWindow_;
    // Under this name runPass leaves the window out of the client programs it hands to
    // siteIdentity.
    w.app = kProgramName;
    // Whether the replayer's window is in front, as the display says when
    // it can: the toolkit's own word lags behind it after a pop-up menu or
    // a panel of the program had the focus, until the next change of focus.
    if (scan.activeWindow != 0 && w.id != 0) w.active = scan.activeWindow == w.id;
    if (w.active) scan.activeApp = kProgramName;
    scan.windows.push_back(std::move(w));
  }
  return scan;
}

// ------------------------------------------------------------ statistics

bool WickHUD::computeTable(const TableMatch& match, const HudSettings& s, TableState& st,
                           bool force, bool& aborted) {
  const SessionData* data = hands_.refresh(match.sessionId);
  // A copy of the count that handsReadForTesting can load without touching hands_, which belongs
  // to the pass.
  handsRead_ = hands_.handsRead();
  if (!data) return false;  // the table keeps what it had
  const int currentHand = match.replayer ? replayer_.currentHand : 0;
  const HandWindow w =
      handWindow(static_cast<int>(data->hands.size()), s.interval, match.replayer, currentHand);
  // The key holds what the session counts depend on, so an equal key means equal figures. Over the
  // last 10 hands, a live table growing from 50 to 51 hands goes from [40, 50) to [41, 51) with a
  // higher version; a replayer at hand 12 of 40 covers [1, 11).
  const ComputeKey key{match.sessionId, data->version,      w.start, w.end, s.interval,
                       currentHand,     s.afIncludesPreflop};
  if (st.computed && st.key == key && !force) return false;
  // Counted into a local table, so that a stopped or refused computation leaves the figures
  // already in `st` untouched.
  SessionTable table;
  if (!computeSessionTable(*data, w, s.afIncludesPreflop, start_over_, table)) {
    // computeSessionTable returns false both when stopped and when it cannot use the session;
    // start_over_ tells the two apart. A refused session is logged once, since insert reports only
    // the first time its id is added.
    if (start_over_) {
      aborted = true;
    } else if (loggedSeatCounts_.insert(match.sessionId).second) {
      logMessage("hud session", "a session without a seat count of 2-10 gets no statistics");
    }
    return false;
  }
  st.session = std::move(table);
  st.key = key;
  st.computed = true;
  st.heroName = data->session.hero;
  st.storedHands = static_cast<int>(data->hands.size());
  panelFigures(match, s, *data, st);
  return true;
}

void WickHUD::panelFigures(const TableMatch& match, const HudSettings& s, const SessionData& data,
                           TableState& st) {
  const bool tablePanel = s.tablePanel && *s.tablePanel == match.key;
  const bool playerPanel = s.playerPanel && s.playerPanel->tableKey == match.key;
  // Cleared before the check for an open panel, so that figures of a panel since closed do not
  // stay in the snapshot.
  st.totals.reset();
  st.seconds.reset();
  if (!tablePanel && !playerPanel) return;
  int seconds = -1;
  if (match.replayer) {
    std::shared_ptr<const SessionFile> session;
    {
      std::lock_guard g(replayerMutex_);
      // Only the pointer is copied under the lock; the duration is worked out afterwards on a file
      // this copy keeps alive, even if setPlaybackSession replaces it.
      session = playbackSession_;
    }
    // The file loaded for playback may not be the session matched to the window; `seconds` then
    // stays -1, which means unknown.
    if (session && session->header.si == match.sessionId)
      seconds = replayerSessionDuration(*session, replayer_.currentHand, match.site == "ft");
  } else {
    auto entry = live_parser_sessions.find(match.key);
    if (entry != live_parser_sessions.end())
      seconds = liveSessionDuration(services_.database.applicationSupportFolder().string(),
                                    match.sessionId, entry->second);
  }
  if (tablePanel) {
    st.totals = tableTotals(data, s.interval, match.replayer, replayer_.currentHand);
    st.totals->seconds = seconds;
  }
  if (playerPanel) st.seconds = seconds;
}

// When the panel's player no longer sits at the replayed table but the hero does, the panel moves
// to the hero. It changes both the pass's copy `s` and, if still the same target, the stored
// settings. It needs the seat names of this pass, so it runs after computeTable.
void WickHUD::followHeroWhenUnseated(const std::vector<TableMatch>& matches, HudSettings& s) {
  if (!s.playerPanel || replayer_.heroName.empty()) return;
  for (const TableMatch& m : matches) {
    if (!m.replayer || m.key != s.playerPanel->tableKey) continue;
    const auto it = tables_.find(m.key);
    if (it == tables_.end() || !it->second.computed) return;
    const auto& names = it->second.session.names;
    const auto seated = [&](const std::string& name) {
      return std::find(names.begin(), names.end(), name) != names.end();
    };
    if (seated(s.playerPanel->playerName) || !seated(replayer_.heroName)) return;
    const PlayerPanelTarget clicked = *s.playerPanel;
    s.playerPanel->playerName = replayer_.heroName;
    std::lock_guard g(settingsMutex_);
    // Unless the user chose another panel meanwhile.
    if (settings_.playerPanel == clicked) settings_.playerPanel = s.playerPanel;
    return;
  }
}

bool WickHUD::computeLongTerm(const std::vector<const TableMatch*>& matches, const HudSettings& s,
                              std::int64_t now) {
  if (matches.empty()) return true;
  if (services_.host) services_.host->longTermBusy(true);
  statistics::StatisticQueries& queries = services_.queries;
  const std::uint32_t flags = s.statSlots.showFlags();
  statistics::StatsRun run(queries.hudReader(), longTermKinds(flags, s.playerPanel.has_value()));
  // The sums of the live tables' players are read ahead on several threads
  // (those of a replayed table, at most one, by its own queries).
  std::vector<std::string> livePlayers;
  for (const TableMatch* m : matches) {
    const auto it = tables_.find(m->key);
    if (m->replayer || it == tables_.end() || !it->second.computed) continue;
    // A player seated at several tables is listed once for each of them.
    for (const std::string& name : it->second.session.names)
      if (!name.empty()) livePlayers.push_back(name);
  }
  queries.hudReader().readAhead(liveInterval(s.interval, now, s.tableHandedness), statistics::Pos::AP,
                                livePlayers);
  bool finished = true;
  for (const TableMatch* m : matches) {
    // Looked at once per table, so a stop request waits for the players of the table in hand.
    // Tables not reached keep their old sums, and the false result makes runPass drop the pass
    // unpublished.
    if (start_over_) {
      finished = false;
      break;
    }
    TableState& st = tables_[m->key];
    // Emptied first, so that a table skipped just below, or a seat now vacant, shows no sums of an
    // earlier run.
    st.longTerm = {};
    st.longTermSessions = {};
    if (!st.computed) continue;  // no session record: no long-term counts
    if (m->replayer) {
      // Without the replayed session's date there is no end to look back from.
      if (!replayer_.date) continue;
      // Set anew for each table because the end differs: a replayed session looks back from its
      // own date, a live table from `now`.
      queries.hudReader().setInterval(
          replayerInterval(s.interval, *replayer_.date, s.tableHandedness));
    } else {
      queries.hudReader().setInterval(liveInterval(s.interval, now, s.tableHandedness));
    }
    for (int seat = 0; seat < kHudSeats; ++seat) {
      const std::string& name = st.session.names[seat];
      if (name.empty()) continue;
      const bool everything =
          s.playerPanel && s.playerPanel->tableKey == m->key && s.playerPanel->playerName == name;
      LongTermPlayer p = longTermCounts(queries, name, flags, everything, s.afIncludesPreflop);
      st.longTerm[seat] = p.counts;
      st.longTermSessions[seat] = p.sessions;
    }
  }
  // Reached after the early break too, so the busy state set above is also ended when the work was
  // stopped.
  if (services_.host) services_.host->longTermBusy(false);
  return finished;
}

// ------------------------------------------------------------ the pass

HudTable WickHUD::tableSnapshot(const TableMatch& m, const std::vector<TableWindow>& windows,
                                const HudSettings& s, const TableState& st) const {
  HudTable t;
  t.key = m.key;
  t.sessionId = m.sessionId;
  // m.window is an index into `windows`, so this must be the same list, in the same order, that
  // matchLiveSessions was given.
  t.window = windows[m.window];
  t.prefix = m.prefix;
  t.replayer = m.replayer;
  t.tournament = m.tournament;
  t.site = m.site;
  if (auto e = live_parser_sessions.find(m.key); e != live_parser_sessions.end())
    t.entry = e->second;
  t.computed = st.computed;
  t.sessionSeats = st.session.seats;
  // The live entry's seat count goes before the stored session's, which only fills in when the
  // entry has none.
  const int entrySeats = t.entry.seats.value_or(st.session.seats);
  t.seatCount = m.site == "ft" && entrySeats == 9 && s.eightMax.count(m.key) ? 8 : entrySeats;
  t.heroName = m.replayer ? replayer_.heroName : st.heroName;
  // The window's end, not the number of hands stored: a live table with 50 hands gives 50, a
  // replayer standing at hand 12 gives the 11 before it.
  t.handCount = st.key.end;
  for (int i = 0; i < kHudSeats; ++i) {
    SeatStats& seat = t.seats[i];
    seat.name = st.session.names[i];
    seat.key = st.session.keys[i];
    seat.holeCards = st.session.holeCards[i];
    seat.counts = displayCounts(st.session.counts[i], st.longTerm[i], s.interval, m.replayer);
    // Worked out from the counts chosen for display in the line above, so the quotients agree with
    // the interval shown.
    seat.afquotient = aggressionQuotients(seat.counts);
    seat.mvalue = st.session.m[i];
    seat.bbcount = st.session.bigBlinds[i];
    seat.cashResults = st.session.cash[i];
    seat.longTermSessions = st.longTermSessions[i];
  }
  t.heroSeat = t.seatOf(t.heroName);
  t.totals = st.totals;
  t.sessionSeconds = st.seconds;
  return t;
}

void WickHUD::runPass() {
  std::lock_guard pass(passMutex_);
  // Cleared before the settings are copied: a switch to a long-term interval that arrives after
  // the copy raises it again and still stops this pass.
  start_over_ = false;
  const std::int64_t now =
      services_.now ? services_.now() : static_cast<std::int64_t>(std::time(nullptr));
  HudSettings s = settings();
  // Flags set from here on belong to the next pass.
  const bool settingsChanged = settings_changed_.exchange(false);
  bool longTermDue = needs_long_term_recalc_.exchange(false);
  takeHandOver(longTermDue);

  auto snap = std::make_shared<HudSnapshot>();
  snap->pass = ++passes_;
  // Set here for the early return without matches; a pass that goes on sets it again once the
  // player panel may have moved to the hero.
  snap->settings = s;
  snap->replayer = replayer_;

  // The client in front, the table windows and their live sessions.
  WindowScan scan = scanWindows();
  keepFrontBehindOwnPanel(scan, heldFront_);
  // Starts from the last published value, so what was known about the client carries over from
  // pass to pass.
  bool dotcom = snapshot()->ftIsDotcom;
  const int front = frontClientCode(scan.activeApp, dotcom);
  snap->frontClient = front;
  snap->ftIsDotcom = dotcom;
  std::vector<std::string> apps;
  for (const ClientWindowInfo& w : scan.windows)
    if (w.app != kProgramName && std::find(apps.begin(), apps.end(), w.app) == apps.end())
      apps.push_back(w.app);
  sites_ = siteIdentity(apps, sites_);
  snap->sites = sites_;
  const std::vector<TableWindow> windows = tableWindows(scan.windows, front);
  snap->windows = windows;
  std::vector<TableMatch> matches;
  if (front != kFrontOther && !windows.empty() && !live_parser_sessions.empty())
    matches = matchLiveSessions(live_parser_sessions, windows);
  hook("windows");

  // The snapshot is filled in completely before the pointer is swapped under the lock, so readers
  // get either the old or the new one whole. The host is told only after the lock is released and
  // may call snapshot() at once.
  auto finish = [&] {
    snap->styles = styles_.state();
    snap->playbackPaneVisible = playback_pane_visible_;
    std::lock_guard g(snapshotMutex_);
    snapshot_ = snap;
  };
  if (matches.empty()) {
    // Settings changed now reach the tables when they are matched again
    // (otherwise a table coming back would show the old interval's figures).
    if (settingsChanged) settings_changed_ = true;
    if (longTermDue) needs_long_term_recalc_ = true;
    snap->window = Visibility::Hide;
    snap->panels = front == kFrontOther ? Visibility::Hide : Visibility::Keep;
    snap->redraw = true;
    finish();
    if (services_.host) services_.host->hudPublished(snap);
    return;
  }

  // A table seen for the first time, or another hero over the replayer.
  bool newTable = false;
  std::set<std::string> matched;
  for (const TableMatch& m : matches) {
    if (m.replayer) continue;
    matched.insert(m.key);
    if (!matchedBefore_.count(m.key)) newTable = true;
  }
  // Replaced rather than added to: a table missing from this pass counts as new when it comes
  // back. A pass without any match has returned above and leaves the set as it was.
  matchedBefore_ = matched;
  if (newTable || playback_session_new_hero) {
    if (sites_.psSiteId != -1) styles_.detectPSHeroPreferredSeat();
    if (isLongTermInterval(s.interval)) longTermDue = true;
    playback_session_new_hero = false;
  }
  styles_.detectStyleChange(sites_);
  hook("statistics");

  // Session statistics of the tables that need them.
  bool newData = false, aborted = false;
  const bool panelOpen = s.playerPanel || s.tablePanel;
  // Holds pointers into `matches`, as `due` does below, so that vector must not change from here
  // on.
  std::vector<const TableMatch*> grown;
  for (const TableMatch& m : matches) {
    TableState& st = tables_[m.key];
    const bool dirty = dirty_.count(m.key) > 0;
    if (!(settingsChanged || longTermDue || dirty || !st.computed)) continue;
    // Can be erased before the computation, because an aborted pass sets settings_changed_ and so
    // has every table computed again.
    dirty_.erase(m.key);
    const std::uint64_t version = st.key.version;
    // An open panel forces the computation even when the key is equal, since the key does not
    // cover the panels' totals and duration.
    if (computeTable(m, s, st, settingsChanged || panelOpen, aborted)) {
      newData = true;
      // A higher version means hands or the record changed, not just a setting. A table computed
      // for the first time starts from version 0 and so counts as grown too, which gets it
      // long-term sums.
      if (!m.replayer && st.key.version != version) grown.push_back(&m);
    }
    if (aborted) break;
  }
  // Stands between the two computations: it needs the seat names just computed, and
  // computeLongTerm compares the panel's player name to decide for whom everything is gathered.
  followHeroWhenUnseated(matches, s);
  snap->settings = s;
  // Long-term statistics: every table when they are due; otherwise the
  // live tables whose sessions grew, whose long-term sums include them.
  if (!aborted && isLongTermInterval(s.interval)) {
    std::vector<const TableMatch*> due;
    if (longTermDue)
      for (const TableMatch& m : matches) due.push_back(&m);
    else
      due = grown;
    if (!due.empty()) {
      aborted = !computeLongTerm(due, s, now);
      newData = true;
    }
  }
  if (aborted) {
    // A newer request stopped the pass: the next one does all of it again.
    settings_changed_ = true;
    if (longTermDue) needs_long_term_recalc_ = true;
    return;
  }

  // The front table and what is shown.
  snap->windowsOverlap = windowsOverlap(windows);
  snap->frontWindow = frontWindowCode(windows, matches, front);
  bool shown = true;
  if (snap->frontWindow >= kFrontWindowUnmatched) {
    snap->window = Visibility::Show;
    snap->panels = Visibility::Show;
  } else if (snap->frontWindow == kFrontWindowNone) {
    snap->window = Visibility::Hide;
    snap->panels = Visibility::Hide;
    shown = false;
  } else {
    // The program itself in front: the tables on screen beside it show
    // their panels (the tracker started or used beside the tables); the
    // control and data panels stay as they are.
    snap->window = Visibility::Show;
    snap->panels = Visibility::Keep;
    // Has to come before finish(), which copies this flag into the snapshot.
    playback_pane_visible_ = false;
  }
  snap->newData = newData;
  snap->redraw = shown || newData;

  std::set<std::string> sessions;
  for (const TableMatch& m : matches) {
    const TableState& st = tables_[m.key];
    snap->tables.push_back(tableSnapshot(m, windows, s, st));
    sessions.insert(m.sessionId);
    if (m.replayer) snap->replayerHandCount = st.storedHands;
  }
  // Drops the hands of sessions no matched table uses. One that returns later is read in full
  // again, since its last hand is no longer held to continue from.
  hands_.keepOnly(sessions);
  finish();
  if (services_.host) services_.host->hudPublished(snap);
}

}  // namespace tarnwick::hud
