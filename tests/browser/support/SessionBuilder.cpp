/*
 * Turns a hand-written plan into a complete session in memory. The header and players come first,
 * because bust hands and seats refer to players by index. Each planned hand is then stored under
 * the next id and its seats linked to players, and the stretches are read back from that seating
 * before the session is finished.
 */
#include "browser/support/SessionBuilder.h"

namespace tarnwick::testing {

std::shared_ptr<SessionFile> buildSession(const SessionPlan& plan,
                                          const std::vector<HandPlan>& hands) {
  auto f = std::make_shared<SessionFile>();
  f->header.st = plan.st;
  f->header.sc = plan.sc;
  f->header.pn = plan.hero;
  f->header.rm = plan.rm;
  f->header.sd = plan.sd;
  f->header.cs = plan.cs;
  f->header.ft = plan.ft;
  f->header.dt = "2010/05/12 14:30";
  f->header.sn = "PS";
  for (const auto& name : plan.players) f->addPlayer(name);
  for (const auto& [player, hand] : plan.bustHand) f->players[player].bo = hand;

  for (const HandPlan& hs : hands) {
    SessionHand h;
    h.header.hn = hs.hn;
    h.header.bt = hs.bt;
    h.header.si = hs.si;
    h.header.bi = hs.bi;
    h.header.sa = hs.sa;
    h.header.ba = hs.ba;
    h.header.ph = hs.ph;
    h.header.gt = hs.gt;
    for (int s = 0; s < plan.sc; ++s) h.header.seats[s].present = true;
    for (const auto& [seat, ss] : hs.seats) {
      auto& sh = h.header.seats[seat];
      sh.h0 = ss.c0;
      sh.h1 = ss.c1;
      sh.f = ss.fold;
      sh.ch = ss.ch;
    }
    h.streets.clear();
    for (const auto& street : hs.streets) {
      std::vector<SessionAction> acts;
      for (const ActPlan& a : street) {
        SessionAction sa;
        sa.ac = a.ac;
        sa.pl = a.pl;
        sa.am = a.am;
        sa.ch = a.ch;
        acts.push_back(sa);
      }
      // Added even to an empty street, so a plan's default of one empty street gives one street
      // holding just this record.
      SessionAction end;
      end.ac = 99;
      acts.push_back(end);
      h.streets.push_back(std::move(acts));
    }
    // Ids run from 1 in plan order; the stretch loop below counts on hand n sitting at index n -
    // 1.
    const int id = static_cast<int>(f->hands.size()) + 1;
    f->putHand(id, std::move(h));
    for (const auto& [seat, ss] : hs.seats)
      if (ss.player >= 0) f->setSeatPlayer(id, seat, ss.player);
  }

  // Stretches: a player's consecutive hands in one seat.
  for (std::size_t p = 0; p < f->players.size(); ++p) {
    const std::string key = SessionFile::playerKey(static_cast<int>(p));
    SessionStretch* open = nullptr;
    for (std::size_t k = 0; k < f->hands.size(); ++k) {
      const int hand = static_cast<int>(k) + 1;
      int seat = -1;
      for (int s = 0; s < kSessionMaxSeats; ++s)
        if (f->hands[k].seatPlayers[s] == key) seat = s;
      // A missed hand or a change of seat starts a new stretch: seat 2 in hands 1, 2 and 4 gives 1
      // to 2 and 4 to 4.
      if (seat >= 0 && open && open->si == seat && open->hl == hand - 1) {
        open->hl = hand;
      } else if (seat >= 0) {
        f->players[p].stretches.push_back({hand, hand, 0, seat, "T"});
        open = &f->players[p].stretches.back();
      }
    }
  }
  f->finish();
  return f;
}

}  // namespace tarnwick::testing
