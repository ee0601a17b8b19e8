/*
 * Makes sample sessions in memory, stores them through a writer context and reads single numbers
 * back from a database file. makeSampleSession fills rows with fixed values that follow from its
 * arguments, so tests can work out the counts to expect. storeSample writes such a sample as one
 * unit, parents before children, because each child row needs the row id its parent's insert
 * returned.
 */
#include "StoreFixtures.h"

#include "database/ShardKey.h"
#include "platform/sql/Sql.h"
#include "platform/time/LocalTime.h"

namespace tarnwick::testing {

SampleSession makeSampleSession(const std::string& sessionId, const std::string& dt,
                                int handCount, int seats, const std::string& namePrefix) {
  SampleSession s;
  s.dt = dt;
  s.session.sessionid = sessionId;
  s.session.hero = namePrefix + "0";
  s.session.site = "PS";
  s.session.type = "Cash";
  s.session.real = "1";
  s.session.sessiondate = parseSessionDate(dt).value_or(0);
  s.session.lasthand = handCount;
  s.session.seats = seats;
  s.session.game = "NLH";
  s.session.nolimitblinds = "0.25/0.50";
  for (int n = 0; n < kSeatCount; ++n) s.session.bust.set(n, 0);
  for (int p = 0; p < seats; ++p) {
    PlayerRow pr;
    pr.pxkey = "p" + std::to_string(p);
    pr.name = namePrefix + std::to_string(p);
    pr.site = "PS";
    pr.busthand = -1;
    RangeRow r;
    r.rangeid = 0;
    r.firsthand = 1;
    r.lasthand = handCount;
    r.seatind = p;
    r.stack = 5000;
    r.tablename = "Aludra IV";
    pr.ranges.push_back(r);
    s.session.players.push_back(pr);
  }
  for (int h = 1; h <= handCount; ++h) {
    HandRow hand;
    hand.handid = h;
    hand.handname = std::to_string(25000000000LL + h);
    hand.sbamount = 25;
    hand.bbamount = 50;
    hand.pcount = seats;
    hand.board = "AhKd7c2s9h";
    hand.winstreet = 1;
    hand.totalpot = 150;
    for (int n = 0; n < seats; ++n) {
      hand.stack.set(n, 5000 + n);
      hand.cards.set(n, "????");
      hand.fold.set(n, n == 0 ? 99 : 0);
      hand.position.set(n, 11 + n);
      hand.positionrange.set(n, 20 + n % 3);
      hand.betratio.set(n, "c0.50x0.00x0.00x0.00");
    }
    hand.winpot.set(0, 150);
    s.hands.push_back(hand);
    // The entry at index i in s.actions belongs to hand i, and storeSample relies on that pairing.
    // Each hand gets 15 actions: two blinds, eleven from the loop (3 to 13), and two more. Tests
    // multiply by this number.
    std::vector<ActionRow> actions;
    actions.push_back({1, 0, 1, 25, 1});
    actions.push_back({2, 0, 2, 50, 2});
    for (int a = 3; a < 14; ++a) actions.push_back({a, 0, 3, 0, (a % seats)});
    actions.push_back({14, 0, 99, 0, 0});
    actions.push_back({1, 1, 10, 150, 0});
    s.actions.push_back(actions);
  }
  return s;
}

// Returns false when the date has no shard, the unit cannot begin or the save fails. Insert
// results are not checked one by one, since a failed insert marks the unit and save() then refuses
// it.
bool storeSample(SessionsContext& writer, const SampleSession& sample) {
  auto shard = shardForSessionDate(sample.dt);
  if (!shard) return false;
  SessionsUnit* unit = writer.beginUnit(*shard);
  if (!unit) return false;
  std::int64_t s = unit->insertSession(sample.session);
  for (const PlayerRow& p : sample.session.players) {
    std::int64_t pid = unit->insertPlayer(s, p);
    for (const RangeRow& r : p.ranges) unit->insertRange(pid, r);
  }
  for (std::size_t i = 0; i < sample.hands.size(); ++i) {
    std::int64_t h = unit->insertHand(s, sample.hands[i]);
    for (const ActionRow& a : sample.actions[i]) unit->insertAction(h, a);
  }
  return writer.save();
}

std::int64_t queryInt(const std::string& path, const std::string& sqlText) {
  sql::Connection c = sql::Connection::open(path, {}, "test");
  sql::Statement s = c.prepare(sqlText, "test");
  // The -1 tells a missing row apart from a stored or counted 0.
  return s.step() ? s.int64(0) : -1;
}

}  // namespace tarnwick::testing
