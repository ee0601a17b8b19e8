// Stores and reads back one 10,000-hand session (10 seats, about 15 actions
// a hand) through the sessions store, and prints the time of each step.
//
//   build/bench_stores [hands]

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "database/Tarnwick_AppDelegate.h"
#include "platform/time/LocalTime.h"

using namespace tarnwick;

namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds with their fraction. The steady clock never runs backwards, so a change of the
// system time during a step cannot bend its figure.
double msSince(Clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// One session held in memory, built before any clock starts so that the store timings leave out
// its making. `actions` runs parallel to `hands`: actions[i] belongs to hands[i], and store()
// indexes both with the same i.
struct Session {
  SessionRow row;
  std::vector<HandRow> hands;
  std::vector<std::vector<ActionRow>> actions;
};

// A full-ring cash session whose hands fill the columns a real one does.
Session makeSession(const std::string& id, int handCount) {
  Session s;
  s.row.sessionid = id;
  s.row.hero = "Hero";
  s.row.site = "PS";
  s.row.type = "Cash";
  s.row.real = "1";
  // store() picks its shard from this same date text, so the two literals have to change together.
  s.row.sessiondate = parseSessionDate("2009/03/10 21:15").value_or(0);
  s.row.lasthand = handCount;
  s.row.seats = 10;
  s.row.game = "NLH";
  s.row.nolimitblinds = "0.50/1";
  for (int n = 0; n < kSeatCount; ++n) s.row.bust.set(n, 0);
  for (int p = 0; p < 10; ++p) {
    // The hands below refer to these ids: p1 in sbplayer, p2 in bbplayer and p0 in btplayer.
    PlayerRow pr{"p" + std::to_string(p), "player " + std::to_string(p), "PS", -1, {}, {}};
    pr.ranges.push_back({0, 1, handCount, p, 10000, "Aludra IV", {}});
    s.row.players.push_back(pr);
  }
  for (int h = 1; h <= handCount; ++h) {
    HandRow hand;
    // Ids run from 1 to handCount without gaps; the query for the last hands in main counts on it
    // when it expects ten rows above handCount - 10.
    hand.handid = h;
    hand.handname = std::to_string(25000000000LL + h);
    hand.anamount = 0;
    hand.sbamount = 50;
    hand.bbamount = 100;
    hand.sbplayer = "p1";
    hand.bbplayer = "p2";
    hand.btplayer = "p0";
    hand.pcount = 10;
    hand.board = "AhKd7c2s9h";
    hand.madehandspreflop = "hhhh1hhhhh";
    hand.madehandsflop = "0r000xxx00";
    hand.winstreet = 1;
    hand.totalpot = 450;
    hand.mainpot = 450;
    hand.mainpotwinnerseat = 3;
    hand.mainpotwinnername = "";
    hand.sidepotcount = 0;
    hand.tiepotcount = 0;
    hand.totalrake = 20;
    hand.plays = "3pe5fb";
    // Seat index 3 wins each hand (change 230, rake 20, and winpot 450 after the loop) while the
    // others lose 100. The stacks vary with hand and seat: hand 1 gives index 3 a stack of 10000 +
    // 1 + 3 = 10004.
    for (int n = 0; n < kSeatCount; ++n) {
      hand.stack.set(n, 10000 + h + n);
      hand.cards.set(n, n == 3 ? "AsKs" : "????");
      hand.change.set(n, n == 3 ? 230 : -100);
      hand.rake.set(n, n == 3 ? 20 : 0);
      hand.fold.set(n, n == 3 ? 99 : 0);
      hand.position.set(n, 11 + n % 6);
      hand.positionrange.set(n, 20 + n % 3);
      hand.flagp.set(n, "06");
      hand.flagf.set(n, "DEIL");
      hand.betsp.set(n, 1);
      hand.betsa.set(n, 1);
      hand.callsp.set(n, 1);
      hand.callsa.set(n, 1);
      hand.betratio.set(n, "c0.50x0.00x0.00x0.00");
    }
    hand.winpot.set(3, 450);
    s.hands.push_back(hand);
    std::vector<ActionRow> a;
    // The first number counts up from 1 within each value of the second: 1 to 13 under 0, then
    // again from 1 to 3 under 1.
    a.push_back({1, 0, 1, 50, 1});
    a.push_back({2, 0, 2, 100, 2});
    int id = 3;
    for (int seat : {3, 4, 5, 6, 7, 8, 9, 0}) a.push_back({id++, 0, seat == 3 ? 8 : 3, 300, seat});
    a.push_back({id++, 0, 3, 0, 1});
    a.push_back({id++, 0, 5, 200, 2});
    a.push_back({id++, 0, 99, 0, 0});
    a.push_back({1, 1, 7, 150, 3});
    a.push_back({2, 1, 3, 0, 2});
    a.push_back({3, 1, 10, 450, 3});
    s.actions.push_back(a);  // 15 actions
  }
  return s;
}

// Writes the session as one unit that save() completes; false when no unit could be begun or
// save() says so. Parents go in before their children because each insert returns the id the next
// level needs: the session's for players and hands, a player's for its ranges, a hand's for its
// actions.
bool store(SessionsContext& writer, const Session& s) {
  SessionsUnit* unit = writer.beginUnit(*shardForSessionDate("2009/03/10 21:15"));
  if (!unit) return false;
  std::int64_t sid = unit->insertSession(s.row);
  for (const PlayerRow& p : s.row.players) {
    std::int64_t pid = unit->insertPlayer(sid, p);
    for (const RangeRow& r : p.ranges) unit->insertRange(pid, r);
  }
  for (std::size_t i = 0; i < s.hands.size(); ++i) {
    std::int64_t h = unit->insertHand(sid, s.hands[i]);
    for (const ActionRow& a : s.actions[i]) unit->insertAction(h, a);
  }
  return writer.save();
}

}  // namespace

int main(int argc, char** argv) {
  int handCount = argc > 1 ? std::atoi(argv[1]) : 10000;
  // atoi gives 0 for text that is not a number, so such text, zero and negative counts end up as
  // 10,000 hands.
  if (handCount < 1) handCount = 10000;
  // mkdtemp overwrites the six X in place, so the template must be a writable array, not a pointer
  // to a literal.
  char tmpl[] = "/tmp/tarnwick_bench_XXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  std::filesystem::path folder(tmpl);

  // A wrong result is counted and the later steps still run; the count decides the exit code at
  // the end.
  int failures = 0;
  {
    // The inner block ends the delegate's life before remove_all deletes the folder it works in.
    Tarnwick_AppDelegate app(folder);
    if (!app.initializeAllManagedObjectContexts().empty()) return 1;
    Session s = makeSession("Aludra IV 2009/03/10", handCount);
    std::size_t actionCount = 0;
    for (const auto& a : s.actions) actionCount += a.size();
    std::printf("session: %d hands, 10 seats, %zu actions\n", handCount, actionCount);

    auto t0 = Clock::now();
    if (!store(app.stores().parserThreadSessionsWriterMOC(), s)) ++failures;
    std::printf("store (one transaction, new shard)        %9.1f ms\n", msSince(t0));

    t0 = Clock::now();
    // Same session, same id: the read below expects exactly one session back, so a second copy
    // left by this step would count as a failure.
    if (!store(app.stores().parserThreadSessionsWriterMOC(), s)) ++failures;
    std::printf("store again (replaces the older record)   %9.1f ms\n", msSince(t0));

    t0 = Clock::now();
    auto sessions =
        app.readHelpers().getSessionsObjectArrayForSession(s.row.sessionid, ThreadCode::Graph);
    std::printf("read session, players and ranges          %9.1f ms\n", msSince(t0));
    if (sessions.size() != 1 || sessions[0].players.size() != 10) ++failures;

    t0 = Clock::now();
    auto hands = app.readHelpers().getAllHandsForSession(s.row.sessionid, ThreadCode::Graph);
    std::printf("read all columns of every hand            %9.1f ms\n", msSince(t0));
    if (hands.size() != static_cast<std::size_t>(handCount)) ++failures;

    HandQuery withActions;
    withActions.withActions = true;
    t0 = Clock::now();
    auto full =
        app.readHelpers().getAllHandsForSession(s.row.sessionid, ThreadCode::Analysis, withActions);
    std::printf("read every hand with its actions          %9.1f ms\n", msSince(t0));

    HandQuery hud;
    hud.fields = {HandField::stack, HandField::winpot, HandField::tiepot, HandField::fold,
                  HandField::sittingout, HandField::pcount, HandField::winstreet};
    t0 = Clock::now();
    auto projected = app.readHelpers().getAllHandsForSession(s.row.sessionid, ThreadCode::Hud, hud);
    std::printf("read 7 fields of every hand               %9.1f ms\n", msSince(t0));
    // With 10,000 hands this is 9,990, which leaves hands 9,991 to 10,000.
    hud.afterHandId = handCount - 10;
    t0 = Clock::now();
    auto last = app.readHelpers().getAllHandsForSession(s.row.sessionid, ThreadCode::Hud, hud);
    std::printf("read 7 fields of the last 10 hands        %9.3f ms\n", msSince(t0));
    if (last.size() != 10 || projected.size() != hands.size()) ++failures;

    t0 = Clock::now();
    std::int64_t sum = 0;
    // Index 3 of each result is summed so that the two passes can be compared: `hands` was read
    // without asking for actions and `full` with them, and both must give the same total.
    for (const HandRow& h : hands) sum += app.readHelpers().getStacksAfterHand(h)[3];
    std::printf("stacks after every hand (action fetches)  %9.1f ms\n", msSince(t0));
    t0 = Clock::now();
    std::int64_t sum2 = 0;
    for (const HandRow& h : full) sum2 += app.readHelpers().getStacksAfterHand(h)[3];
    std::printf("stacks after every hand (loaded actions)  %9.1f ms\n", msSince(t0));
    if (sum != sum2) ++failures;
  }
  std::filesystem::remove_all(folder);
  if (failures) std::printf("FAILED: %d checks\n", failures);
  return failures ? 1 : 0;
}
