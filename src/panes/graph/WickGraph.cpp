#include "panes/graph/WickGraph.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "panes/AxisSteps.h"

namespace tarnwick::panes {

namespace {

// Sets `flag` while alive.
class Busy {
 public:
  explicit Busy(std::atomic<bool>& flag) : flag_(flag) { flag_ = true; }
  ~Busy() { flag_ = false; }

 private:
  std::atomic<bool>& flag_;
};

int toInt(std::int64_t v) {
  return static_cast<int>(std::clamp<std::int64_t>(v, -2000000000, 2000000000));
}

GraphHand graphHandOf(const HandRow& row) {
  GraphHand h;
  h.handid = toInt(row.handid);
  h.pcount = toInt(row.pcount.value_or(0));
  h.anamount = row.anamount.value_or(0);
  h.sbamount = row.sbamount.value_or(0);
  h.bbamount = row.bbamount.value_or(0);
  h.totalpot = row.totalpot.value_or(0);
  h.totalrake = row.totalrake.value_or(0);
  h.winstreet = toInt(row.winstreet.value_or(0));
  for (int s = 0; s < kGraphSeats; ++s) {
    const auto i = static_cast<std::size_t>(s);
    h.stack[i] = row.stack[s];
    h.change[i] = row.change[s];
    h.winpot[i] = row.winpot[s];
    h.tiepot[i] = row.tiepot[s];
    h.fold[i] = toInt(row.fold[s]);
    h.position[i] = toInt(row.position[s]);
    h.positionrange[i] = toInt(row.positionrange[s]);
    h.positionother[i] = toInt(row.positionother[s]);
    if (row.sittingout.has(s)) h.sittingOut |= static_cast<std::uint16_t>(1u << s);
  }
  return h;
}

std::vector<GraphRange> rangesOf(const PlayerRow& player) {
  std::vector<GraphRange> out;
  out.reserve(player.ranges.size());
  for (const RangeRow& r : player.ranges)
    out.push_back({toInt(r.firsthand), toInt(r.lasthand), toInt(r.seatind), r.tablename});
  return out;
}

const PlayerRow* playerWithKey(const SessionRow& session, int n) {
  if (n < 0) return nullptr;
  const std::string key = "p" + std::to_string(n);
  for (const PlayerRow& p : session.players)
    if (p.pxkey == key) return &p;
  return nullptr;
}

// getAverageStartingStack: the mean of the stacks above 0, 0 when none.
std::int64_t averageStartingStack(const GraphHand& hand) {
  std::int64_t sum = 0, n = 0;
  for (std::int64_t stack : hand.stack)
    if (stack > 0) sum += stack, ++n;
  return n > 0 ? sum / n : 0;
}

// What a replay of a hand's actions reads: where it is stored and its
// starting stacks (and changes, which sources may use).
HandRow replayRowOf(const GraphHand& hand, const RecordRef& ref) {
  HandRow row;
  row.handid = hand.handid;
  row.ref = ref;
  for (int s = 0; s < kGraphSeats; ++s) {
    row.stack.set(s, hand.stack[static_cast<std::size_t>(s)]);
    row.change.set(s, hand.change[static_cast<std::size_t>(s)]);
  }
  return row;
}

std::int64_t seatOf(const SeatAmounts& values, int seat) {
  return seat >= 0 && seat < kGraphSeats ? values[static_cast<std::size_t>(seat)] : 0;
}


// The steps of the data pass that read only the session and the settings.

// The session's seat count, first hand and last hand, and the hands shown
// (stopping at the last hand stored). A heads-up stacks graph drops the
// position filters 13, 14, 15 and 21 and shows every position.
void describeSession(const GraphSettings& s, const SessionRow& session,
                     const std::vector<GraphHand>& rows, GraphResult& r) {
  r.seatcount = toInt(session.seats);
  if (s.graphtype == kStacksGraph && r.seatcount == 2 &&
      (s.position == 13 || s.position == 14 || s.position == 15 || s.position == 21))
    r.position = kAnyPosition;
  r.player_count_at_start = rows.front().pcount;
  r.xmaxvalue = toInt(session.lasthand);
  r.firstHandCostPerRound = rows.front().costPerRound();
  r.firstHandBigBlind = rows.front().bbamount;
  const int count = static_cast<int>(rows.size());
  r.firstShown = std::max(1, s.minhand);
  r.lastShown = std::min(s.maxhand, count);
}

// A tournament's starting stack: the first seat's at the first hand, else
// the mean of the stacks there.
std::int64_t tournamentStartingStack(const GraphHand& first) {
  std::int64_t start = first.stack[0];
  if (start == 0) start = averageStartingStack(first);
  return start;
}

// The hero's stretches, when a player of the session has his name, and his
// first seat; seat 0 otherwise.
int findHero(const GraphSettings& s, const SessionRow& session, GraphResult& r) {
  int heroSeat = 0;
  if (!s.hero.empty())
    for (const PlayerRow& p : session.players)
      if (p.name == s.hero) {
        r.heroRanges = rangesOf(p);
        if (!r.heroRanges.empty()) heroSeat = r.heroRanges.front().seat;
        break;
      }
  return heroSeat;
}

// Heads-up sessions: the opponents in player order from the one facing
// the hero's first seat, with the first hand of each.
void listHeadsUpOpponents(const SessionRow& session, int heroSeat, GraphResult& r) {
  for (int n = 1 - heroSeat;; n = n < 2 ? 2 : n + 1) {
    const PlayerRow* p = playerWithKey(session, n);
    if (!p) break;
    r.villain_names.push_back(p->name);
    r.headsup_match_hands.push_back(p->ranges.empty() ? 0 : toInt(p->ranges.front().firsthand));
  }
}

// The chosen players and the stretch each is in at the first hand shown
// (-1: none).
std::array<int, kGraphPlayers> chooseGraphPlayers(const GraphSettings& s,
                                                  const SessionRow& session, GraphResult& r) {
  std::array<int, kGraphPlayers> inUse{};
  for (int k = 0; k < kGraphPlayers; ++k) {
    GraphPlayer& gp = r.players[static_cast<std::size_t>(k)];
    gp.index = s.playerindex[static_cast<std::size_t>(k)];
    inUse[static_cast<std::size_t>(k)] = -1;
    if (gp.index <= 0) continue;
    const PlayerRow* p = playerWithKey(session, gp.index - 1);
    if (!p) continue;
    gp.ranges = rangesOf(*p);
    if (!gp.ranges.empty()) gp.name = p->name;
    for (std::size_t i = 0; i < gp.ranges.size(); ++i)
      if (gp.ranges[i].lasthand >= r.firstShown) {
        inUse[static_cast<std::size_t>(k)] = static_cast<int>(i);
        break;
      }
  }
  return inUse;
}

// Heads-up matches, recognised in order: the match that starts at hand `h`
// (-1 none), and whether the next match starts at the hand after it.
int headsUpMatchAt(const GraphResult& r, int h, std::size_t& match, bool& matchEnd) {
  int startsHere = -1;
  matchEnd = false;
  if (r.seatcount == 2 && match < r.headsup_match_hands.size()) {
    if (r.headsup_match_hands[match] == h) startsHere = static_cast<int>(match++);
    matchEnd = match < r.headsup_match_hands.size() && r.headsup_match_hands[match] == h + 1;
  }
  return startsHere;
}

// Whether a chosen player's current stretch ends at hand `h`.
bool aStretchEndsAt(const GraphResult& r, const std::array<int, kGraphPlayers>& inUse, int h) {
  bool ends = false;
  for (int k = 0; k < kGraphPlayers; ++k) {
    const int i = inUse[static_cast<std::size_t>(k)];
    if (i >= 0 &&
        r.players[static_cast<std::size_t>(k)].ranges[static_cast<std::size_t>(i)].lasthand == h)
      ends = true;
  }
  return ends;
}

// A chosen player's hand `h` in the stretch `range` (number `i`): his stack
// before it and after it. Cash: the stored change. A tournament: the
// recorded change when the session file is at hand; else the replayed
// stacks `after`, else the next hand's start within the stretch, else no
// change.
PlayerHand playerHandAt(const GraphSettings& s, int h, const GraphHand& hand,
                        const GraphHand* next, const SessionHand* recorded,
                        const SeatAmounts* after, const GraphRange& range, int i) {
  PlayerHand ph;
  ph.hand = h;
  ph.seat = range.seat;
  ph.range = i;
  ph.start = seatOf(hand.stack, range.seat);
  ph.sittingOut = hand.satOut(range.seat);
  ph.firstOfRange = h == range.firsthand;
  ph.lastOfRange = h == range.lasthand;
  if (s.cash()) {
    ph.change = seatOf(hand.change, range.seat);
    ph.after = ph.start + ph.change;
  } else if (recorded && range.seat >= 0 && range.seat < kGraphSeats &&
             recorded->header.seats[static_cast<std::size_t>(range.seat)].present) {
    ph.change = recorded->header.seats[static_cast<std::size_t>(range.seat)].ch;
    ph.after = ph.start + ph.change;
  } else {
    std::int64_t a = after ? seatOf(*after, range.seat) : -1;
    if (!after && h != range.lasthand && next) a = seatOf(next->stack, range.seat);
    if (a < 0) a = ph.start;
    ph.after = a;
    ph.change = a - ph.start;
  }
  return ph;
}

}  // namespace

// ---------------------------------------------------------------------------
// Model helpers

bool GraphHand::isSeatInPosition(int seat, int code) const {
  const auto n = static_cast<std::size_t>(seat >= 0 && seat <= 8 ? seat : 9);
  return code == position[n] || code == positionrange[n] || code == positionother[n];
}

const PlayerHand* GraphPlayer::at(int h) const {
  // Most players take part in every hand of their stretch: tried at its
  // place from the first hand before it is looked for.
  if (!hands.empty() && h >= hands.front().hand) {
    const auto k = static_cast<std::size_t>(h - hands.front().hand);
    if (k < hands.size() && hands[k].hand == h) return &hands[k];
  }
  auto it = std::lower_bound(hands.begin(), hands.end(), h,
                             [](const PlayerHand& p, int hand) { return p.hand < hand; });
  return it != hands.end() && it->hand == h ? &*it : nullptr;
}

std::int64_t getYAxisIncrementFromMax(std::int64_t m) {
  return roundStep(static_cast<double>(m) / 10);
}

std::int64_t roundUpToStep(std::int64_t m, std::int64_t step) {
  if (step <= 0 || m % step == 0) return m;
  return (m / step + 1) * step;
}

HandWindow setMinAndMax(HandWindow w, int c, int n, bool allhands) {
  if (allhands || n <= 10) return {1, n};
  if (c == w.first) {
    w = {c - 9, c};
  } else if (c == w.last) {
    w = {c, c + 9};
  } else if ((w.first == 1 && w.last == n) || c < w.first || c > w.last) {
    w = {c - 4, c + 5};
  }
  if (w.first < 1) w = {1, 10};
  if (w.last > n) w = {n - 9, n};
  return w;
}

// ---------------------------------------------------------------------------
// The pane

WickGraph::WickGraph(GraphSource& source, MainThread& mainThread)
    : source_(source), main_(mainThread),
      listener_(std::make_shared<GraphPaneListener*>(nullptr)) {}

WickGraph::~WickGraph() {
  terminate();
  *listener_ = nullptr;
}

void WickGraph::setListener(GraphPaneListener* listener) { *listener_ = listener; }

void WickGraph::start() {
  worker_.start([this](Run& run) { compute(run); },
                [this] { post([](GraphPaneListener& l) { l.redisplay(); }); });
}

void WickGraph::terminate() { worker_.stop(); }

template <class F>
void WickGraph::post(F&& f) {
  main_.post([slot = listener_, f = std::forward<F>(f)] {
    if (*slot) f(**slot);
  });
}

template <class T>
void WickGraph::set(T GraphSettings::*field, const T& value) {
  worker_.update([&](GraphSettings& s) { s.*field = value; });
}

void WickGraph::setGraphType(int type) { set(&GraphSettings::graphtype, type); }
void WickGraph::setWonOrLost(int filter) { set(&GraphSettings::wonorlost, filter); }
void WickGraph::setWinStreet(int street) { set(&GraphSettings::winstreet, street); }
void WickGraph::setDrawBlinds(bool on) { set(&GraphSettings::showblinds, on); }
void WickGraph::setShowResults(bool on) { set(&GraphSettings::showresults, on); }
void WickGraph::setDrawPlayerCount(bool on) { set(&GraphSettings::showplayercount, on); }
void WickGraph::setPosition(int code) { set(&GraphSettings::position, code); }
void WickGraph::setCurrencyType(int currency) { set(&GraphSettings::currency_type, currency); }

void WickGraph::setDrawInflections(int mode) {
  worker_.update([&](GraphSettings& s) {
    s.showinflections = mode == 0;
    s.showbigblinds = mode == 1;
  });
}

void WickGraph::setMinAndMaxLocked(GraphSettings& s) {
  const HandWindow w = setMinAndMax({s.minhand, s.maxhand}, curhand_, s.xmaxvalue, s.allhands);
  s.minhand = w.first;
  s.maxhand = w.last;
}

void WickGraph::setAllHands(bool all) {
  update_x_axis_ = true;
  update_y_axis_ = true;
  worker_.update([&](GraphSettings& s) {
    s.allhands = all;
    setMinAndMaxLocked(s);
  });
}

void WickGraph::setPlayerIndices(const std::array<int, kGraphPlayers>& indices) {
  set(&GraphSettings::playerindex, indices);
  update_y_axis_ = true;
}

void WickGraph::setMaxHand(int handCount) {
  worker_.update([&](GraphSettings& s) {
    s.xmaxvalue = handCount;
    // A grown session keeps the 10-hand window where it is.
    if (s.allhands)
      s.maxhand = handCount;
    else
      setMinAndMaxLocked(s);
  });
}

void WickGraph::setNewSessionHandCount(const SessionChoice& c) {
  setCurHandReset10HandView(1, false);
  worker_.update([&](GraphSettings& s) {
    s.minhand = 1;
    s.xmaxvalue = c.handCount;
    s.maxhand = c.handCount;
    s.sessionId = c.sessionId;
    s.hero = c.hero;
    s.sessionType = c.sessionType;
    s.cashgame = c.sessionType == kCashSessionType;
    s.showdecimal = c.showDecimal;
    s.realmoney = c.realMoney;
    s.currency_type = c.currencyType;
    s.file = c.file;
  });
  setAllHands(true);
  recalculate();
}

void WickGraph::setForceRecalculation() {
  ++reloads_;
  worker_.setForceRecalculation();
  recalculate();
}

void WickGraph::setCurHandReset10HandView(int h, bool reset) {
  curhand_ = h;
  if (!reset) return;
  worker_.update([&](GraphSettings& s) { setMinAndMaxLocked(s); });
  update_x_axis_ = true;
}

bool WickGraph::setCurHand(int h) {
  // The graph's own click already made h the current hand; the replayer's
  // echo of it must not move the window a second time.
  if (h == curhand_) return false;
  const GraphSettings req = worker_.requested();
  if (req.allhands) {
    setCurHandReset10HandView(h, false);
    return true;
  }
  // The window on the screen decides whether the hand is at an edge.
  const auto shown = published();
  const int first = shown ? shown->settings.minhand : req.minhand;
  const int last = shown ? shown->settings.maxhand : req.maxhand;
  const bool reset = (h <= first && h != 1) || (h >= last && h != req.xmaxvalue);
  setCurHandReset10HandView(h, reset);
  if (reset) recalculate();
  return true;
}

std::optional<int> WickGraph::mouseDragged(double x, double width) const {
  const auto shown = published();
  if (!shown || shown->settings.maxhand <= 0 || width <= 0) return std::nullopt;
  const int first = shown->settings.minhand, last = shown->settings.maxhand;
  const double perHand = width / (last - first + 1);
  const double k = std::floor(x / perHand);
  return static_cast<int>(std::clamp<double>(first + k, first, last));
}

std::optional<int> WickGraph::mouseUp(double x, double width) {
  const auto clicked = mouseDragged(x, width);
  if (!clicked) return std::nullopt;
  const int h = *clicked;
  const GraphSettings req = worker_.requested();
  if (h == curhand_ && req.allhands) return std::nullopt;
  const auto shown = published();
  const int first = shown->settings.minhand, last = shown->settings.maxhand;
  if (!req.allhands && ((h == first && h != 1) || (h == last && h != req.xmaxvalue))) {
    update_y_axis_ = true;
    setCurHandReset10HandView(h, true);
    post([](GraphPaneListener& l) {
      l.eraseXAxis();
      l.eraseYAxis();
    });
    recalculate();
  } else {
    update_y_axis_ = false;
    setCurHandReset10HandView(h, false);
  }
  return h;
}

// ---------------------------------------------------------------------------
// The worker pass

void WickGraph::compute(Run& run) {
  if (update_x_axis_) post([](GraphPaneListener& l) { l.eraseXAxis(); });
  if (update_y_axis_) post([](GraphPaneListener& l) { l.eraseYAxis(); });
  Busy busy(calculating_);
  post([](GraphPaneListener& l) { l.startSessionProgressAnimation(); });
  auto result = generateStackOrPotData(run.settings(), [&run] { return run.startOver(); });
  post([](GraphPaneListener& l) { l.stopSessionProgressAnimation(); });
  if (!result) return;
  if (!result->hasSession)
    post([](GraphPaneListener& l) { l.setGraphInfoText(kNoSessionsFound); });
  else if (run.settings().graphtype == kStacksGraph)
    post([seats = result->seatcount](GraphPaneListener& l) {
      l.enableGraphButtonsDependingOnSeatCount(seats);
    });
  run.publish(std::move(*result));
}

std::optional<GraphResult> WickGraph::generateStackOrPotData(
    const GraphSettings& s, const std::function<bool()>& startOver) {
  GraphResult r;
  r.position = s.position;
  if (s.sessionId.empty()) return r;  // no session: "No sessions found"
  r.hasSession = true;
  if (!readSession(s)) return r;  // nothing stored: an empty graph
  const SessionRow& session = read_.session;
  const std::vector<GraphHand>& rows = read_.hands;

  describeSession(s, session, rows, r);
  const std::int64_t tournamentStart = s.cash() ? 0 : tournamentStartingStack(rows.front());
  const int heroSeat = findHero(s, session, r);
  if (r.seatcount == 2) listHeadsUpOpponents(session, heroSeat, r);
  HandWalk walk;
  walk.inUse = chooseGraphPlayers(s, session, r);
  if (startOver()) return std::nullopt;

  if (r.lastShown >= r.firstShown)
    r.hands.reserve(static_cast<std::size_t>(r.lastShown - r.firstShown + 1));
  for (int h = r.firstShown; h <= r.lastShown; ++h) {
    if (startOver()) return std::nullopt;
    addShownHand(s, h, walk, r);
  }
  if (startOver()) return std::nullopt;

  scaleYAxis(s, walk.maximum, tournamentStart, r);
  return r;
}

bool WickGraph::readSession(const GraphSettings& s) {
  // The session is read once and kept while the graph shows it: a move of
  // the 10-hand window or another option reads nothing. A grown session
  // (another hand count) or a forced recalculation reads it again.
  const std::uint64_t reloads = reloads_.load();
  if (readValid_ && read_.sessionId == s.sessionId && read_.handCount == s.xmaxvalue &&
      read_.reloads == reloads)
    return true;
  readValid_ = false;
  std::optional<SessionRow> session = source_.session(s.sessionId);
  if (!session) return false;
  // Each row is turned into the graph's own small record as it is read:
  // no list of full rows is kept or sorted, and the lists keep their
  // room from the read before.
  SessionRead* read = &read_;
  read->hands.clear();
  read->refs.clear();
  read->hands.reserve(static_cast<std::size_t>(std::max(0, s.xmaxvalue)));
  read->refs.reserve(static_cast<std::size_t>(std::max(0, s.xmaxvalue)));
  const bool ok = source_.hands(s.sessionId, [read](const HandRow& row) {
    read->hands.push_back(graphHandOf(row));
    read->refs.push_back(row.ref);
  });
  if (!ok || read->hands.empty()) return false;
  sortReadByHandId();
  read->sessionId = s.sessionId;
  read->handCount = s.xmaxvalue;
  read->reloads = reloads;
  read->session = std::move(*session);
  readValid_ = true;
  return true;
}

void WickGraph::sortReadByHandId() {
  auto& hs = read_.hands;
  if (std::is_sorted(hs.begin(), hs.end(),
                     [](const GraphHand& a, const GraphHand& b) { return a.handid < b.handid; }))
    return;
  std::vector<std::size_t> order(hs.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&hs](std::size_t a, std::size_t b) { return hs[a].handid < hs[b].handid; });
  std::vector<GraphHand> sortedHands;
  std::vector<RecordRef> sortedRefs;
  sortedHands.reserve(hs.size());
  sortedRefs.reserve(hs.size());
  for (std::size_t i : order) {
    sortedHands.push_back(hs[i]);
    sortedRefs.push_back(read_.refs[i]);
  }
  hs = std::move(sortedHands);
  read_.refs = std::move(sortedRefs);
}

void WickGraph::addShownHand(const GraphSettings& s, int h, HandWalk& walk, GraphResult& r) {
  const std::vector<GraphHand>& rows = read_.hands;
  const bool stacks = s.graphtype == kStacksGraph;
  r.hands.push_back(rows[static_cast<std::size_t>(h - 1)]);
  const GraphHand& hand = r.hands.back();
  const GraphHand* next = h < r.lastShown ? &rows[static_cast<std::size_t>(h)] : nullptr;
  if (!stacks) walk.maximum = std::max(walk.maximum, hand.totalpot);

  bool matchEnd = false;
  r.matchStart.push_back(headsUpMatchAt(r, h, walk.match, matchEnd));

  // A tournament hand's stacks after it: its recorded changes when the
  // session file is at hand; otherwise they are replayed from the stored
  // actions where a stretch ends, at a match end and at the last hand
  // shown, and elsewhere taken from the next hand's start.
  const SessionHand* recorded = nullptr;
  if (!s.cash() && s.file && h <= static_cast<int>(s.file->hands.size()))
    recorded = &s.file->hands[static_cast<std::size_t>(h - 1)];
  const bool replayHere =
      !recorded && (h == r.lastShown || matchEnd || aStretchEndsAt(r, walk.inUse, h));
  const SeatAmounts* after = replayHere ? &replayStacksAfter(hand, h, r) : nullptr;

  for (int k = 0; k < kGraphPlayers; ++k) {
    GraphPlayer& gp = r.players[static_cast<std::size_t>(k)];
    int& i = walk.inUse[static_cast<std::size_t>(k)];
    if (i < 0) continue;
    const GraphRange& range = gp.ranges[static_cast<std::size_t>(i)];
    if (range.contains(h)) {
      const PlayerHand ph = playerHandAt(s, h, hand, next, recorded, after, range, i);
      if (stacks) {
        walk.maximum = std::max(walk.maximum, ph.start);
        if (ph.lastOfRange || h == r.lastShown) walk.maximum = std::max(walk.maximum, ph.after);
      }
      gp.hands.push_back(ph);
    }
    if (h == range.lasthand)
      i = i + 1 < static_cast<int>(gp.ranges.size()) ? i + 1 : -1;
  }
}

const SeatAmounts& WickGraph::replayStacksAfter(const GraphHand& hand, int h, GraphResult& r) {
  const Stacks replayed =
      source_.stacksAfterHand(replayRowOf(hand, read_.refs[static_cast<std::size_t>(h - 1)]));
  SeatAmounts& a = r.stacksAfter[h];
  for (std::size_t i = 0; i < a.size(); ++i) a[i] = replayed[i];
  return a;
}

void WickGraph::scaleYAxis(const GraphSettings& s, std::int64_t maximum,
                           std::int64_t tournamentStart, GraphResult& r) {
  // A stacks graph with nothing above 0 keeps the scale of the one before.
  if (s.graphtype == kStacksGraph) {
    if (maximum == 0)
      maximum = prev_maxchips_.load();
    else
      prev_maxchips_ = maximum;
  }
  // The chart's top: a whole number of starting stacks in a tournament,
  // else the round step of a tenth of the maximum. The axis labels its own
  // round steps inside it.
  r.startstack = s.cash() ? getYAxisIncrementFromMax(maximum) : tournamentStart;
  r.maxchips = roundUpToStep(maximum, r.startstack);
}

}  // namespace tarnwick::panes
