/*
 * Computes the bar data of the statistics pane on a worker and hands the outcome to a listener
 * through the main thread. Setters store a changed setting and, in part, ask for a new run;
 * compute then picks either the current session's stored rows or queries over an interval. Both
 * paths first pass prepareRun, which publishes an emptied result, then fill one PlayerBars per
 * chosen slot and publish again with complete set. A run asks startOver between steps and gives up
 * its partial result when the answer is true. Listener calls go through post, so they stay
 * harmless after the pane is gone.
 */
#include "panes/statistics/WickStatistics.h"

#include <algorithm>

namespace tarnwick::panes {

namespace {

using statistics::Kind;
using statistics::kindDef;

// Indexed by table class in the order all, full ring, short-handed, heads-up; kHandCount must keep
// the same order.
const char* const kClassSuffix[] = {"A", "F", "S", "H"};
const char* const kHandCount[] = {"handCount", "handCountFull", "handCountShort",
                                  "handCountHeadsup"};

// Streets seen has no stem of its own and is read from the hand counters, so class 2 gives
// "handCountShort"; another kind appends the suffix, so a stem "VC" with class 0 gives "VCA". cls
// indexes both tables unchecked and must be 0 to 3.
std::string counterKey(Kind kind, int cls) {
  if (kind == Kind::SSP) return kHandCount[cls];
  return std::string(kindDef(kind).stem) + kClassSuffix[cls];
}

// The first player slot holding a player; -1 when none.
int firstPlayerSlot(const StatisticsSettings& s) {
  // Answers a zero-based index: with names in the second and fourth slots only, the result is 1.
  for (int p = 0; p < kPlayerSlots; ++p)
    if (s.playerNames[static_cast<std::size_t>(p)]) return p;
  return -1;
}

// Sets `flag` while alive.
class Busy {
 public:
  // Tying the flag to a scope clears it on every return path of a run. The flag is held by
  // reference and must outlive this object.
  explicit Busy(std::atomic<bool>& flag) : flag_(flag) { flag_ = true; }
  ~Busy() { flag_ = false; }

 private:
  std::atomic<bool>& flag_;
};

}  // namespace

// The listener pointer sits in a shared holder that starts as null, so anything posted before
// setListener is dropped.
WickStatistics::WickStatistics(StatisticsSource& source, MainThread& mainThread,
                               double xpixelsize, double ypixelsize)
    : source_(source), main_(mainThread), xpixelsize_(xpixelsize), ypixelsize_(ypixelsize),
      listener_(std::make_shared<StatisticsPaneListener*>(nullptr)) {}

WickStatistics::~WickStatistics() {
  // The worker is stopped before the holder is emptied. Tasks still queued on the main thread keep
  // the holder alive themselves and find null in it.
  terminate();
  *listener_ = nullptr;
}

// Replaces the pointer inside the shared holder, so tasks already queued reach the new listener
// too.
void WickStatistics::setListener(StatisticsPaneListener* listener) { *listener_ = listener; }

// Stores the size without asking for a run; the worker loads the width when it next lays out the
// groups.
void WickStatistics::setPixelSize(double xpixelsize, double ypixelsize) {
  xpixelsize_.store(xpixelsize);
  ypixelsize_.store(ypixelsize);
}

void WickStatistics::start() {
  // The second callback only posts a redisplay, which keeps listener code out of the worker's own
  // call.
  worker_.start([this](Run& run) { compute(run); }, [this] { post([](auto& l) { l.redisplay(); }); });
}

void WickStatistics::terminate() { worker_.stop(); }

template <class F>
void WickStatistics::post(F&& f) {
  // The task copies the shared holder instead of capturing this, so it may run after the pane is
  // destroyed. The pointer is read when the task runs, not when it is posted.
  main_.post([slot = listener_, f = std::forward<F>(f)] {
    if (*slot) f(**slot);
  });
}

// ---------------------------------------------------------------------------
// Setters

template <class T>
void WickStatistics::setAndRecalculate(T StatisticsSettings::*field, const T& value) {
  bool changed = false;
  // Comparing and storing happen in one update, so the value compared is the one replaced. Setting
  // an equal value asks for no run.
  worker_.update([&](StatisticsSettings& s) {
    changed = !(s.*field == value);
    s.*field = value;
  });
  if (changed) recalculate();
}

void WickStatistics::setInterval(int interval) {
  setAndRecalculate(&StatisticsSettings::interval, interval);
}

void WickStatistics::setPosition(int position) {
  setAndRecalculate(&StatisticsSettings::position, position);
}

void WickStatistics::setPlayersLeft(int playersLeft) {
  setAndRecalculate(&StatisticsSettings::playersleft, playersLeft);
}

// Both fields change in one update and lead to one recalculation, where two separate setters could
// ask for two.
void WickStatistics::setGameType(int gameType, int moneyType) {
  bool changed = false;
  worker_.update([&](StatisticsSettings& s) {
    changed = s.gametype != gameType || s.moneytype != moneyType;
    s.gametype = gameType;
    s.moneytype = moneyType;
  });
  if (changed) recalculate();
}

void WickStatistics::setPrevOrNextInterval() {
  // Moving to a neighbouring interval leaves the interval setting itself unchanged, so a
  // comparison would see nothing new. The pending flag is raised before the recalculation it
  // belongs to.
  worker_.setPending(kPrevNextInterval);
  recalculate();
}

void WickStatistics::setPreflopAF(bool on) {
  worker_.update([&](StatisticsSettings& s) { s.afIncludesPreflop = on; });
  recalculate();
}

// Like the setters below, this only stores; a caller can set several of these and then ask for a
// single recalculation.
void WickStatistics::setHeroName(const std::string& hero) {
  worker_.update([&](StatisticsSettings& s) { s.heroname = hero; });
}

void WickStatistics::setPlayerIndices(
    const std::array<int, kPlayerSlots>& indices,
    const std::array<std::optional<std::string>, kPlayerSlots>& names) {
  worker_.update([&](StatisticsSettings& s) {
    s.playerIndex = indices;
    // A slot takes part when its index is above 0; its name goes with it.
    for (std::size_t i = 0; i < indices.size(); ++i)
      s.playerNames[i] = indices[i] > 0 ? names[i] : std::nullopt;
  });
}

void WickStatistics::setStatisticsIndex(const std::array<int, kStatisticSlots>& ids) {
  worker_.update([&](StatisticsSettings& s) { s.statisticIds = ids; });
}

void WickStatistics::setSessionTotalCount(int count) {
  worker_.update([&](StatisticsSettings& s) { s.sessionTotalCount = count; });
}

void WickStatistics::setCurrentSession(const std::string& sessionId) {
  worker_.update([&](StatisticsSettings& s) { s.currentSessionId = sessionId; });
}

// Both ends go into one update, so that a new first date is not paired with an old last date.
void WickStatistics::setIntervalDates(std::int64_t firstDate, std::int64_t lastDate) {
  worker_.update([&](StatisticsSettings& s) {
    s.intervalFirstDate = firstDate;
    s.intervalLastDate = lastDate;
  });
}

// ---------------------------------------------------------------------------
// Runs

void WickStatistics::compute(Run& run) {
  // A game filter always shows the current session.
  if (run.settings().interval != 0 && run.settings().gametype == 0)
    generateStatisticsDataOverInterval(run);
  else
    generateStatisticsDataForCurrentSession(run);
}

// Resets everything but the chart layout input: with a width of 1000 and three groups, each group
// is 333 wide, the fraction being cut off.
void WickStatistics::clearThreadGlobals(const StatisticsSettings& s, StatisticsResult& r) const {
  r = StatisticsResult{};
  r.graphcount = groupCodes(s.statisticIds, r.graphids);
  // No statistic: the run stops before the width is used.
  r.groupwidth = r.graphcount > 0 ? static_cast<int>(xpixelsize_.load() / r.graphcount) : 0;
}

// Returns true only when there are sessions, players and at least one statistic. On false the
// result with its message is already published, and the caller must simply return.
bool WickStatistics::prepareRun(Run& run, StatisticsResult& r) {
  const StatisticsSettings& s = run.settings();
  if (s.sessionTotalCount == 0) {
    r = StatisticsResult{};
    r.message = "No sessions found";
    run.publish(r);
    return false;
  }
  if (s.playercount() == 0) {
    clearThreadGlobals(s, r);
    r.message = "Please choose some players";
    run.publish(r);
    return false;
  }
  // The chart shows the emptied data of the new choice while the run
  // computes.
  clearThreadGlobals(s, r);
  // The player count divides the group width here, so the check for zero players has to come
  // first.
  layoutBars(r.groupwidth, s.playercount(), r.groupgap, r.barwidth);
  run.publish(r);
  // This test follows the publish above, so the emptied chart goes out before the message does.
  if (r.graphcount == 0) {
    r.message = "Please choose at least one statistic";
    run.publish(r);
    return false;
  }
  return true;
}

void WickStatistics::generateStatisticsDataForCurrentSession(Run& run) {
  const StatisticsSettings& s = run.settings();
  StatisticsResult r;
  if (!prepareRun(run, r)) return;
  // Set only after prepareRun succeeds, so a run that ends in a message never raises the flag.
  Busy busy(calculating_);
  r.sessioncount = 1;
  r.sessionName = s.currentSessionId;
  post([](auto& l) { l.startStatisticsProgressIndicatorAnimation(); });

  // The table class selects the counter key within a row, while the position selects which row is
  // read.
  const int cls = statistics::classIndex(s.playersleft);
  const int pos = positionIndexForCode(s.position);
  // The showdown rows hold the showdowns and the hands that reached the
  // showdown (the last entry of the streets seen, which every per-street
  // statistic keeps beside its bars).
  bool showdownRows = s.on(StatisticId::SDP) || s.on(StatisticId::SWP);
  for (int id : s.statisticIds)
    showdownRows = showdownRows || (isStatistic(id) && statisticDef(statisticIdFromInt(id)).needsStreetsSeen);
  int sessionsRead = 0;
  // From here an abandoned run is carried in a flag instead of returning, because the progress
  // indicator has been started and its stop must still be posted.
  bool abandoned = run.startOver();
  if (!abandoned) {
    // Without a session record the bars stay zero and sessionsRead stays 0, yet the run still
    // completes and is published.
    if (auto facts = source_.sessionFacts(s.currentSessionId)) {
      r.maxSeatcount = std::max<int>(r.maxSeatcount, static_cast<int>(facts->seats));
      ++sessionsRead;
      std::array<std::array<std::optional<CounterRow>, kStreets>, kPlayerSlots> rows;
      int found = 0;
      // The search ends once as many players were found as were chosen.
      for (int p = 0; p < kPlayerSlots && found < s.playercount(); ++p) {
        const auto& name = s.playerNames[static_cast<std::size_t>(p)];
        if (!name) continue;
        auto& pr = rows[static_cast<std::size_t>(p)];
        pr[0] = source_.sessionRow(*name, s.currentSessionId, 0, pos);
        // The all-streets row decides whether a player has data in this session; without it the
        // other streets are not read and the player's bars stay zero.
        if (!pr[0]) continue;
        for (int street = 1; street <= 4; ++street)
          pr[static_cast<std::size_t>(street)] =
              source_.sessionRow(*name, s.currentSessionId, street, pos);
        if (showdownRows) pr[5] = source_.sessionRow(*name, s.currentSessionId, 5, pos);
        ++found;
      }
      // All rows are read before any are added up, and this check lets a changed choice skip the
      // adding.
      abandoned = run.startOver();
      for (int p = 0; p < kPlayerSlots && !abandoned; ++p) {
        const auto& pr = rows[static_cast<std::size_t>(p)];
        if (!pr[0]) continue;
        PlayerBars& b = r.players[static_cast<std::size_t>(p)];
        auto read = [&](int street, const std::string& key) -> std::int64_t {
          const auto& row = pr[static_cast<std::size_t>(street)];
          // A missing street row, or a showdown row that was not requested, counts as 0.
          return row ? (*row)(key) : 0;
        };
        const std::int64_t h = read(0, kHandCount[cls]);
        if (h > 0) {
          b.thp += h;
          b.sessions += 1;
        }
        bool streetsSeen = false;
        for (int id : s.statisticIds) {
          if (!isStatistic(id)) continue;
          const StatisticDef& def = statisticDef(statisticIdFromInt(id));
          for (const auto& f : def.fills) {
            if (!f || (f->unlessSDP && s.on(StatisticId::SDP))) continue;
            const std::string key = counterKey(f->kind, cls);
            for (std::int8_t street : f->streets) {
              // A negative entry ends the street list, so 1, 2, -1 reads streets 1 and 2.
              if (street < 0) break;
              const std::int64_t v = read(street, key);
              // Fills marked added gather their streets in entry 0: values 3 and 4 on two streets
              // add 7 there. Others go to the entry of their own street.
              b[f->into][f->added ? 0 : static_cast<std::size_t>(street)] += v;
            }
          }
          // Entry 0 covers all streets, so the preflop share in entry 1 is taken out after the
          // fills: 9 bets and raises with 4 preflop leave 5.
          if (def.id == StatisticId::AF && !s.afIncludesPreflop) {
            b[Counts::BetRaise][0] -= b[Counts::BetRaise][1];
            b[Counts::Call][0] -= b[Counts::Call][1];
          }
          // Several chosen statistics may need the streets seen; the flag lets the additions below
          // happen once per player, as repeating them would double the counts.
          if (def.needsStreetsSeen && !streetsSeen) {
            b[Counts::SSP][0] = b.thp;
            for (int street = 1; street <= 5; ++street)
              b[Counts::SSP][static_cast<std::size_t>(street)] += read(street, kHandCount[cls]);
            streetsSeen = true;
          }
        }
      }
    }
  }

  layoutBars(r.groupwidth, s.playercount(), r.groupgap, r.barwidth);
  post([](auto& l) { l.stopStatisticsProgressIndicatorAnimation(); });
  if (abandoned) return;
  r.complete = true;
  if (!run.publish(r)) return;
  // The heads-up class gives two seats whatever the session's own seat count is.
  const int seats = s.playersleft == 3 ? 2 : r.maxSeatcount;
  post([seats, sessionsRead](auto& l) {
    l.setSessionIntervalCount(sessionsRead);
    l.enablePositionButtonsDependingOnSeatCount(seats);
    l.enablePlayerCountButtons();
  });
}

void WickStatistics::generateStatisticsDataOverInterval(Run& run) {
  const StatisticsSettings& s = run.settings();
  StatisticsResult r;
  if (!prepareRun(run, r)) return;
  Busy busy(calculating_);

  statistics::StatsInterval interval;
  interval.earliest = s.intervalFirstDate;
  interval.latest = s.intervalLastDate;
  interval.tableClass = s.playersleft;
  interval.careerMode = s.interval == 5;
  interval.calcType = 0;
  // Streets seen is always announced, since it can be queried below as a fallback for hands played
  // even when no chosen statistic lists it.
  std::uint32_t kinds = statistics::kindBit(Kind::SSP);
  for (int id : s.statisticIds)
    for (const auto& f : statisticDef(statisticIdFromInt(id)).fills)
      if (f) kinds |= statistics::kindBit(f->kind);

  // Ends the interval run on every return, including the early one just below.
  struct RunScope {
    StatisticsSource& source;
    ~RunScope() { source.endIntervalRun(); }
  };
  source_.beginIntervalRun(interval, kinds);
  RunScope scope{source_};
  if (run.startOver()) return;

  // Started only after the early return above, so that path needs no matching stop.
  post([](auto& l) { l.startStatisticsProgressIndicatorAnimation(); });
  const statistics::Pos pos = statistics::positionForPaneCode(s.position);
  // The session count shown for the whole run comes from this player alone.
  const int first = firstPlayerSlot(s);
  bool abandoned = false;
  for (int p = 0; p < kPlayerSlots && !abandoned; ++p) {
    const auto& name = s.playerNames[static_cast<std::size_t>(p)];
    if (!name) continue;
    PlayerBars& b = r.players[static_cast<std::size_t>(p)];
    bool streetsSeen = false;
    for (int id : s.statisticIds) {
      if (!isStatistic(id)) continue;
      if ((abandoned = run.startOver())) break;
      const StatisticDef& def = statisticDef(statisticIdFromInt(id));
      struct Pair {
        std::int32_t sessions = 0, hands = 0;
      };
      // Fresh zeros for each statistic, because a query fills the counts only when they hold 0.
      // Fills that share a street therefore keep the first non-zero counts.
      std::array<Pair, kStreets> pairs{};
      for (const auto& f : def.fills) {
        if (!f || (f->unlessSDP && s.on(StatisticId::SDP))) continue;
        for (std::int8_t street : f->streets) {
          if (street < 0) break;
          Pair& pair = pairs[static_cast<std::size_t>(street)];
          const std::int32_t v = source_.query(f->kind, pos, *name, street, pair.sessions, pair.hands);
          if (f->added)
            b[f->into][0] += v;
          else
            b[f->into][static_cast<std::size_t>(street)] = v;
        }
      }
      if (def.id == StatisticId::AF && !s.afIncludesPreflop) {
        b[Counts::BetRaise][0] -= b[Counts::BetRaise][1];
        b[Counts::Call][0] -= b[Counts::Call][1];
      }
      if (def.needsStreetsSeen && !streetsSeen) {
        b[Counts::SSP][0] = b.thp;
        for (int street = 1; street <= 5; ++street) {
          // Streets seen counts only its own slot's sessions; for the other
          // statistics these queries leave the slot's counts alone.
          Pair scratch;
          Pair& pair = def.id == StatisticId::SSP ? pairs[static_cast<std::size_t>(street)] : scratch;
          b[Counts::SSP][static_cast<std::size_t>(street)] =
              source_.query(Kind::SSP, pos, *name, street, pair.sessions, pair.hands);
        }
        streetsSeen = true;
      }
      std::int32_t slotSessions = 0, slotHands = 0;
      // Each statistic names the street whose query supplies its session and hand counts. Showdown
      // and streets seen give sessions only, leaving hands played to another statistic or to the
      // fallback below.
      switch (def.referenceStreet) {
        case 1: slotSessions = pairs[1].sessions, slotHands = pairs[1].hands; break;
        case 0: slotSessions = pairs[0].sessions, slotHands = pairs[0].hands; break;
        case 5: slotSessions = pairs[5].sessions; break;
        default: slotSessions = pairs[1].sessions; break;  // streets seen, preflop query
      }
      if (p == first && r.sessioncount == 0) r.sessioncount = slotSessions;
      // The first non-zero value wins, so the order of the statistic slots decides which statistic
      // supplies the player's sessions and hands.
      if (b.sessions == 0) b.sessions = slotSessions;
      if (b.thp == 0) b.thp = slotHands;
    }
    // Only streets seen, SDP or SWP chosen: no query gave the hands played,
    // which are the hands that saw the preflop.
    if (!abandoned && b.thp == 0) {
      if (streetsSeen) {
        // The preflop entry already holds the answer the query in the other branch would fetch.
        b.thp = b[Counts::SSP][1];
      } else {
        std::int32_t sessions = 0, hands = 0;
        b.thp = source_.query(Kind::SSP, pos, *name, 1, sessions, hands);
      }
    }
    // The streets seen start from the hands played, as in a session's bars.
    if (streetsSeen) b[Counts::SSP][0] = b.thp;
  }

  layoutBars(r.groupwidth, s.playercount(), r.groupgap, r.barwidth);
  post([](auto& l) { l.stopStatisticsProgressIndicatorAnimation(); });
  // Checked once more because the settings may have changed during the last player's queries,
  // after the loop's final test.
  if (abandoned || run.startOver()) return;
  r.complete = true;
  if (!run.publish(r)) return;
  // Copied out because the posted task runs later, when the result of this run is gone.
  const int sessions = r.sessioncount;
  post([sessions](auto& l) {
    l.setSessionIntervalCount(sessions);
    if (sessions == 0)
      l.setNoSessionsFoundMode();
    else if (sessions == 1)
      l.enablePlayerCountButtons();
    else
      l.enableAllPlayerCountButtons();
  });
}

}  // namespace tarnwick::panes
