/*
 * Builds session files in memory for the tests. The constructor and setters fill the header, and
 * each hand() turns a plan into a numbered hand with its records and enters its players. Stretches
 * are kept aside by name until file() writes them into a copy, so the builder can go on taking
 * hands afterwards.
 */
#include "replayer/support/SessionBuilder.h"

namespace tarnwick::testing {

namespace {

// The parsers count one step after a deal and after every decision.
bool endsStep(int ac) {
  switch (ac) {
    case 0: case 3: case 4: case 5: case 7: case 8: case 14: case 18: case 19: case 20:
      return true;
    default:
      return false;
  }
}

}  // namespace

SessionBuilder::SessionBuilder(int seats, std::string type) {
  file_.header.sc = seats;
  file_.header.st = std::move(type);
  file_.header.si = "test session";
  file_.header.ti = "Test";
  file_.header.sn = "PS";
  file_.header.dt = "2010/01/02 03:04";
  file_.header.pn = "Hero";
}

SessionBuilder& SessionBuilder::realMoney(bool cents, bool euro) {
  file_.header.rm = true;
  file_.header.sd = cents;
  file_.header.cs = euro ? 2 : 1;
  return *this;
}

// Stretches given here replace the default ones: hand() adds a stretch only for a name the file
// does not know yet.
SessionBuilder& SessionBuilder::player(const std::string& name, std::vector<Stretch> stretches,
                                       int bo, std::optional<int> fp) {
  int p = file_.addPlayer(name);
  file_.players[static_cast<size_t>(p)].bo = bo;
  file_.players[static_cast<size_t>(p)].fp = fp;
  stretches_[name] = std::move(stretches);
  return *this;
}

SessionBuilder& SessionBuilder::hand(const HandPlan& plan) {
  SessionHand hand;
  SessionHandHeader& h = hand.header;
  h.bt = plan.button;
  h.bi = plan.bigBlindSeat;
  if (plan.smallBlindSeat >= 0) h.si = plan.smallBlindSeat;
  h.sa = plan.sb;
  h.ba = plan.bb;
  h.aa = plan.ante;
  // Read before the hand is added, so the first hand is 1001.
  h.hn = std::to_string(1000 + file_.hands.size() + 1);
  h.bc = plan.board;
  h.gt = plan.gt;
  h.ph = plan.partial;
  h.pc = static_cast<int>(plan.players.size());
  const int seats = file_.header.sc.value_or(0);
  // Every seat of the table gets a header entry, even one the plan leaves out: it has 0 chips, and
  // "es" for cards if nobody sits there.
  for (int i = 0; i < seats; ++i) {
    SessionSeatHeader& s = h.seats[static_cast<size_t>(i)];
    s.present = true;
    auto st = plan.stacks.find(i);
    s.s = st == plan.stacks.end() ? 0 : st->second;
    auto f = plan.folds.find(i);
    s.f = f == plan.folds.end() ? 99 : f->second;
    auto c = plan.cards.find(i);
    if (c != plan.cards.end()) {
      s.h0 = c->second.first;
      s.h1 = c->second.second;
    } else if (!plan.players.count(i)) {
      s.h0 = s.h1 = "es";
    }
  }
  int id = 0;
  for (size_t st = 0; st < plan.streets.size(); ++st) {
    // The first street counts from 0, later ones from 1.
    if (st > 0) id = 1;
    std::vector<SessionAction> records;
    for (const Rec& r : plan.streets[st]) {
      SessionAction a;
      a.ac = r.ac;
      a.pl = r.pl;
      a.am = r.am;
      a.ch = r.ch;
      a.tx = r.tx;
      // The record that ends a step still carries that step's id. Codes 1, 2, 0, 5, 4 on the first
      // street get ids 0, 0, 0, 1, 2.
      a.id = id;
      if (endsStep(r.ac)) ++id;
      records.push_back(std::move(a));
    }
    // Added to every street, so even one planned without records holds this entry.
    SessionAction end;
    end.ac = 99;
    records.push_back(end);
    hand.streets.push_back(std::move(records));
  }
  file_.hands.push_back(std::move(hand));
  const int handId = static_cast<int>(file_.hands.size());
  for (const auto& [seat, name] : plan.players) {
    // Must run before addPlayer, which makes the name known. The default stretch starts at hand 1
    // even for a player who first appears later.
    if (file_.findPlayer(name) < 0) stretches_[name] = {{1, -1, seat}};
    file_.setSeatPlayer(handId, seat, file_.addPlayer(name));
  }
  return *this;
}

SessionFile SessionBuilder::file() const {
  SessionFile f = file_;
  for (SessionPlayer& p : f.players) {
    auto it = stretches_.find(p.pn);
    if (it == stretches_.end()) continue;
    p.stretches.clear();
    for (const Stretch& s : it->second) {
      SessionStretch st;
      st.hf = s.hf;
      st.hl = s.hl;
      st.si = s.si;
      st.tn = "T";
      p.stretches.push_back(st);
    }
    if (!p.si && !it->second.empty()) p.si = it->second.front().si;
  }
  f.finish();
  return f;
}

// Hero takes the last seat and the button, so with two seats Hero is also the big blind. The
// streets stay empty for the caller to fill.
HandPlan basicHand(int seats, int64_t stack) {
  HandPlan h;
  const char* names[] = {"Ann", "Bob", "Cid", "Dee", "Eve", "Fay", "Gus", "Hal", "Ivy", "Jon"};
  for (int i = 0; i < seats; ++i) {
    h.stacks[i] = stack;
    h.players[i] = i == seats - 1 ? "Hero" : names[i];
  }
  h.smallBlindSeat = 0;
  h.bigBlindSeat = 1;
  h.button = seats - 1;
  return h;
}

}  // namespace tarnwick::testing
