/*
 * Builds poker sessions in memory and stores them through the application's own writers, so HUD
 * tests read records rather than mocks. plainSession assembles a FixtureSession from plainHand
 * rows, and HudStores::store turns it into rows, saves them and then has the statistics made from
 * what was saved. liveEntry and replayerEntry describe that same session to the HUD as an open
 * table, and HudHarness runs a WickHUD over the stores with a fake window source and itself as
 * host. Hands are expected to be numbered from 1 without gaps, since store takes their count as
 * the last hand.
 */
#include "HudFixture.h"

#include "database/ShardKey.h"
#include "platform/time/LocalTime.h"
#include "statistics/StatisticsWriter.h"

namespace tarnwick::hud::testing {

ClientWindowInfo clientWindow(std::string title, double x, double y, double w, double h,
                              std::string app, bool active) {
  ClientWindowInfo info;
  info.app = std::move(app);
  info.title = std::move(title);
  info.x = x;
  info.y = y;
  info.w = w;
  info.h = h;
  info.active = active;
  return info;
}

HandRow plainHand(std::int64_t handid, int seats) {
  HandRow h;
  h.handid = handid;
  h.handname = std::to_string(1000000 + handid);
  h.sbamount = 1;
  h.bbamount = 2;
  h.pcount = seats;
  // The two blinds, 1 + 2.
  h.totalpot = 3;
  for (int s = 0; s < seats; ++s) {
    h.stack.set(s, 1000);
    h.fold.set(s, 0);
  }
  return h;
}

FixtureSession plainSession(std::string id, int seats, int hands, std::string prefix) {
  FixtureSession s;
  s.id = std::move(id);
  s.seats = seats;
  s.hero = prefix + "0";
  // Each player gets a single range from hand 1 to the last, with the seat equal to the player's
  // index, so player 0, the hero, sits at seat 0.
  for (int p = 0; p < seats; ++p)
    s.players.push_back({prefix + std::to_string(p), {{1, hands, p}}});
  for (int h = 1; h <= hands; ++h) s.hands.push_back(plainHand(h, seats));
  return s;
}

// Initialisation follows the member order in the class: the folder must exist before the delegate
// uses it, and the delegate before the queries take its stores. Destruction runs the other way
// round.
HudStores::HudStores()
    : folderPath_(dir_.str()), delegate_(dir_.path()), queries_(delegate_.stores()) {
  delegate_.initializeAllManagedObjectContexts();
}

bool HudStores::store(const FixtureSession& f, bool withStatistics) {
  SessionRow row;
  row.sessionid = f.id;
  row.hero = f.hero;
  row.site = f.site;
  row.type = f.type;
  row.real = "1";
  // An unreadable date becomes 0 here; whether the session is refused is decided below, by the
  // shard lookup on the same text.
  row.sessiondate = parseSessionDate(f.dt).value_or(0);
  row.lasthand = static_cast<std::int64_t>(f.hands.size());
  row.seats = f.seats;
  row.game = "NLH";
  for (std::size_t p = 0; p < f.players.size(); ++p) {
    PlayerRow pr;
    pr.pxkey = "p" + std::to_string(p);
    pr.name = f.players[p].name;
    pr.site = f.site;
    for (std::size_t r = 0; r < f.players[p].ranges.size(); ++r) {
      RangeRow rr;
      rr.rangeid = static_cast<std::int64_t>(r);
      rr.firsthand = f.players[p].ranges[r].first;
      rr.lasthand = f.players[p].ranges[r].last;
      rr.seatind = f.players[p].ranges[r].seat;
      rr.stack = 1000;
      rr.tablename = "T";
      pr.ranges.push_back(rr);
    }
    row.players.push_back(std::move(pr));
  }
  auto shard = shardForSessionDate(f.dt);
  if (!shard) return false;
  SessionsContext& writer = delegate_.stores().parserThreadSessionsWriterMOC();
  SessionsUnit* unit = writer.beginUnit(*shard);
  if (!unit) return false;
  // The returned keys link the rows: players and hands hang on the session's key, ranges on their
  // player's.
  const std::int64_t s = unit->insertSession(row);
  for (const PlayerRow& p : row.players) {
    const std::int64_t pid = unit->insertPlayer(s, p);
    for (const RangeRow& r : p.ranges) unit->insertRange(pid, r);
  }
  for (const HandRow& h : f.hands) unit->insertHand(s, h);
  if (!writer.save()) return false;
  if (!withStatistics) return true;

  // The statistics work on the session as read back, so the save has to come first. A false from
  // here on leaves the session and its hands stored.
  std::vector<SessionRow> stored =
      delegate_.readHelpers().getSessionsObjectArrayForSession(f.id, ThreadCode::Import);
  if (stored.empty()) return false;
  statistics::StatisticsWriter stats(delegate_.stores(), delegate_.readHelpers());
  return stats.updateStatisticsDatabase(f.id, stored.front());
}

LiveSession liveEntry(const FixtureSession& s, bool updated) {
  LiveSession e;
  // Any site but "PS" counts as Full Tilt, and any type but "Cash" as a tournament.
  e.fullTilt = s.site != "PS";
  e.tournament = s.type != "Cash";
  e.heroName = s.hero;
  e.seats = s.seats;
  e.date = s.dt;
  e.updated = updated;
  return e;
}

LiveSession replayerEntry(const FixtureSession& s, int hand) {
  LiveSession e = liveEntry(s);
  e.sessionName = s.id;
  e.heroIndex = 0;
  e.hand = hand;
  return e;
}

HudHarness::HudHarness(HudStores& stores, std::int64_t now) {
  HudServices services{stores.delegate(), stores.queries(), source};
  services.host = this;
  // A zero keeps the default clock, so time 0 itself cannot be simulated.
  if (now) services.now = [now] { return now; };
  // hud_ is the last member declared, so the HUD is destroyed before the source and the host state
  // it was given.
  hud_ = std::make_unique<WickHUD>(std::move(services));
}

}  // namespace tarnwick::hud::testing
