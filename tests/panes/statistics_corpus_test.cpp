// The statistics pane on real hand histories: three PokerStars cash
// sessions of the corpus imported into a private store; for three players
// of each, the pane's hands, VPIP, PFR, aggression factor, preflop 3-bets,
// flop c-bets and showdowns over the session equal a count made here from
// the hand-history text itself; and a day that holds only that session
// gives the same bars and click texts as the session. A sit-and-go whose
// player posted a blind all-in counts that blind as no choice of his.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <chrono>
#include <map>
#include <sstream>
#include <atomic>
#include <thread>

#include "common/TestSupport.h"
#include "database/Tarnwick_AppDelegate.h"
#include "panes/statistics/StatisticsClick.h"
#include "panes/statistics/StatisticsSource.h"
#include "panes/statistics/WickStatistics.h"
#include "panes/support/ImportedCorpus.h"
#include "statistics/StatisticQueries.h"

namespace tarnwick::panes {
namespace {

namespace fs = std::filesystem;

// A file's position in this list is the index s under which the tests find its text's tally,
// session id and date. The HUD test picks entry 1 by number, so reordering the list changes the
// session it runs on.
const char* const kFiles[] = {
    "cash/Stars/Flop/NLHE-FR-USD-0.01-0.02-201005.microgrind.txt",
    "cash/Stars/Flop/NLHE-6max-USD-0.05-0.10-200911.txt",
    "cash/Stars/Flop/NLHE-6max-EUR-0.05-0.10-200911.txt",
};

// ---------------------------------------------------------------------------
// The count from the text: one pass over the lines of each hand.

struct Tally {
  // These three, like flopsSeen and showdowns, grow by at most one per hand, when the hand is
  // closed. The bet, call, 3-bet and c-bet counts grow while the lines are being read.
  int hands = 0, vpip = 0, pfr = 0;
  int postflopBetsRaises = 0, postflopCalls = 0;  // the aggression factor, flop to river
  int preflopThreeBets = 0;                       // the second raise of the preflop
  int flopsSeen = 0, flopContinuationBets = 0;
  int showdowns = 0;
};

// Keeps an InHand for each seated player and adds it to the totals when the next header, or the
// end of the text, closes the hand. Text without a header gives an empty map.
std::map<std::string, Tally> countFromText(const std::string& text) {
  std::map<std::string, Tally> out;
  std::istringstream in(text);
  std::string line;
  std::vector<std::string> seated;
  struct InHand {
    bool vpip = false, raised = false, foldedPreflop = false, folded = false;
    // Folds and checks are counted here too, so that onlyRaise can tell a lone raise from a raise
    // followed by any further action.
    int preflopVoluntary = 0;
    bool onlyRaise = false;  // the one voluntary preflop action was a raise, not all-in
    bool actedOnFlop = false;
  };
  std::map<std::string, InHand> hand;
  int street = -1, preflopRaises = 0;
  bool flop = false, showdown = false, inHand = false;
  // Does nothing at the first header, when no hand is open yet. A player who went all-in before
  // the flop has not folded, so he counts as having seen the flop, and likewise the showdown.
  auto finish = [&] {
    if (!inHand) return;
    for (const auto& [name, h] : hand) {
      Tally& t = out[name];
      ++t.hands;
      t.vpip += h.vpip;
      t.pfr += h.raised;
      if (flop && !h.foldedPreflop) ++t.flopsSeen;
      if (showdown && !h.folded) ++t.showdowns;
    }
    hand.clear();
    seated.clear();
    inHand = false;
  };
  while (std::getline(in, line)) {
    // getline splits at the line feed only, so text with CRLF line ends would leave a carriage
    // return on every line.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The header is searched for anywhere in the line, so bytes in front of it, such as a byte
    // order mark, do not hide it.
    if (line.find("PokerStars Game #") != std::string::npos) {
      finish();
      inHand = true;
      street = -1, preflopRaises = 0, flop = false, showdown = false;
      continue;
    }
    if (!inHand) continue;
    // Seats are read only before the hole cards. The " in chips)" test keeps out other lines that
    // begin with "Seat ".
    if (street < 0 && line.rfind("Seat ", 0) == 0 && line.find(" in chips)") != std::string::npos) {
      const auto colon = line.find(": ");
      // Searching backwards from " in chips)" finds the bracket of the stack, not one inside the
      // name: "Seat 3: Al (x) ($2 in chips)" has its colon at 6 and that bracket at 14, which
      // gives the six characters "Al (x)".
      const auto paren = line.rfind(" (", line.find(" in chips)"));
      const std::string name = line.substr(colon + 2, paren - colon - 2);
      seated.push_back(name);
      // Creates the entry even if the player never acts, so that finish still counts the hand for
      // him.
      hand[name];
      continue;
    }
    // The street stays at -1 until this line, so blinds and antes posted before it are never
    // looked at as actions.
    if (line.rfind("*** HOLE CARDS ***", 0) == 0) street = 0;
    else if (line.rfind("*** FLOP ***", 0) == 0) street = 1, flop = true;
    else if (line.rfind("*** TURN ***", 0) == 0) street = 2;
    else if (line.rfind("*** RIVER ***", 0) == 0) street = 3;
    else if (line.rfind("*** SHOW DOWN ***", 0) == 0) showdown = true;
    else if (line.rfind("*** SUMMARY ***", 0) == 0) street = 9;
    // The show-down line leaves the street at 3, while the summary sets 9, which stops the reading
    // of actions until the next header.
    if (street < 0 || street > 3) continue;
    for (const std::string& name : seated) {
      // The ": " after the name keeps a name that begins another from matching: "Al: " does not
      // match "Alb: folds". The first match ends the search.
      if (line.rfind(name + ": ", 0) != 0) continue;
      const std::string act = line.substr(name.size() + 2);
      InHand& h = hand[name];
      Tally& t = out[name];
      const bool bets = act.rfind("bets ", 0) == 0, raises = act.rfind("raises ", 0) == 0;
      const bool calls = act.rfind("calls ", 0) == 0, folds = act.rfind("folds", 0) == 0;
      const bool allIn = act.find("and is all-in") != std::string::npos;
      if (folds) {
        h.folded = true;
        if (street == 0) h.foldedPreflop = true;
      }
      if (street == 0 && (bets || raises || calls || folds || act.rfind("checks", 0) == 0)) {
        if (bets || raises || calls) h.vpip = true;
        if (raises) {
          h.raised = true;
          // Blinds are not raises, so the opening raise is number 1 and the re-raise number 2.
          // Only the player who makes number 2 is credited; a later raise takes the count to 3 and
          // adds nothing here.
          if (++preflopRaises == 2) ++t.preflopThreeBets;
        }
        // Worked out again at each preflop action, so a later action clears it: a raise gives 1
        // and true, and calling a re-raise gives 2 and false. A raise that is all-in never sets
        // it.
        h.onlyRaise = ++h.preflopVoluntary == 1 && raises && !allIn;
      }
      if (street >= 1) {
        t.postflopBetsRaises += bets || raises;
        t.postflopCalls += calls;
        // A c-bet is a bet as the player's first flop action, not all-in, after a single preflop
        // raise. Had somebody re-raised, he would have had to act again, so onlyRaise also means
        // that his was the last raise. Checking first and betting later does not count.
        if (street == 1 && !h.actedOnFlop && bets && !allIn && h.onlyRaise)
          ++t.flopContinuationBets;
        // Set after the test above; set before it, no flop bet could ever count as a first action.
        if (street == 1) h.actedOnFlop = true;
      }
      break;
    }
  }
  // No header follows the last hand, so it is closed here.
  finish();
  return out;
}

// ---------------------------------------------------------------------------
// The pane over the imported store.

class Pane {
 public:
  // The stores are opened by the initializer of problems_, before queries_ and source_ are built
  // on them. The session total must not be zero, because the pane then reports that no sessions
  // were found instead of computing.
  explicit Pane(const fs::path& data)
      : delegate_(data), problems_(delegate_.initializeAllManagedObjectContexts()),
        queries_(delegate_.stores()),
        source_(makeStoreStatisticsSource(delegate_.stores(), queries_)),
        pane_(*source_, main_, 800, 400) {
    EXPECT_TRUE(problems_.empty());
    pane_.start();
    pane_.setInFront(true);
    pane_.setSessionTotalCount(3);
    pane_.setPosition(40);
  }
  // Runs before any member is destroyed, so the pane is terminated while its source and
  // main-thread queue still exist.
  ~Pane() { pane_.terminate(); }

  WickStatistics& operator*() { return pane_; }
  // The HUD's reader of the same queries (its own thread and settings).
  statistics::StatsReader& hudReader() { return queries_.hudReader(); }
  statistics::StatisticQueries& queries() { return queries_; }
  WickStatistics* operator->() { return &pane_; }

  // Waits for a published chart of the requested settings (other than
  // `previous`).
  StatisticsPublishedPtr settle(const StatisticsPublishedPtr& previous = nullptr) {
    // Drains the main-thread queue in steps of 2 ms while polling, for at most 20 seconds. On a
    // timeout it records a failure and returns null, so callers check the pointer before using it.
    pane_.recalculate();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end) {
      main_.drainFor(std::chrono::milliseconds(2));
      auto p = pane_.published();
      // Matching settings rule out a chart left over from an earlier request. When a rerun keeps
      // the same settings, only the comparison with previous tells the new chart from the old one.
      if (pane_.idle() && p && p != previous && p->settings == pane_.requested() &&
          p->result.complete) {
        main_.drain();
        return p;
      }
    }
    ADD_FAILURE() << "no result";
    return nullptr;
  }

  void players(const std::vector<std::string>& names) {
    std::array<int, kPlayerSlots> idx{};
    std::array<std::optional<std::string>, kPlayerSlots> n;
    // Indices count from 1, and 0 with no name marks an empty slot. Names after the fourth are
    // ignored.
    for (std::size_t i = 0; i < names.size() && i < 4; ++i) idx[i] = static_cast<int>(i) + 1, n[i] = names[i];
    pane_.setPlayerIndices(idx, n);
  }

 private:
  // The order of the members matters: each is built from those above it, and destruction runs in
  // reverse, so pane_ goes first and the stores' owner last.
  Tarnwick_AppDelegate delegate_;
  std::vector<StoreProblem> problems_;
  statistics::StatisticQueries queries_;
  std::unique_ptr<StatisticsSource> source_;
  QueuedMainThread main_;
  WickStatistics pane_;
};

// The import is done once and shared by all tests of the suite. If it yields nothing, c_ stays
// null and SetUp skips each test before it can touch c_ or tallies_.
class StatisticsCorpus : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    c_ = testing::ImportedCorpus::import({std::begin(kFiles), std::end(kFiles)}).release();
    if (!c_) return;
    for (const std::string& text : c_->texts) tallies_.push_back(countFromText(text));
  }
  static void TearDownTestSuite() {
    delete c_;
    c_ = nullptr;
    tallies_.clear();
  }
  void SetUp() override {
    if (!c_) GTEST_SKIP() << "hand-history corpus not found (set TARNWICK_CORPUS)";
  }

  // The three players of a session with the most hands.
  static std::vector<std::string> topPlayers(const std::map<std::string, Tally>& t) {
    std::vector<std::pair<int, std::string>> v;
    // The negated hand count makes an ascending sort put the most hands first. Equal counts fall
    // back to the name, so the choice is the same on every run.
    for (const auto& [name, tally] : t) v.emplace_back(-tally.hands, name);
    std::sort(v.begin(), v.end());
    std::vector<std::string> out;
    for (std::size_t i = 0; i < 3 && i < v.size(); ++i) out.push_back(v[i].second);
    return out;
  }

  static testing::ImportedCorpus* c_;
  static std::vector<std::map<std::string, Tally>> tallies_;
};

testing::ImportedCorpus* StatisticsCorpus::c_ = nullptr;
std::vector<std::map<std::string, Tally>> StatisticsCorpus::tallies_;

// Takes two charts per session because the pane has five statistic slots and six are needed. In
// the counts, index 0 stands for all streets, 1 for preflop and 2 for the flop.
TEST_F(StatisticsCorpus, SessionStatisticsEqualACountOfTheHandHistoryText) {
  Pane pane(c_->data);
  for (std::size_t s = 0; s < c_->sessionIds.size(); ++s) {
    ASSERT_FALSE(c_->sessionIds[s].empty());
    const auto players = topPlayers(tallies_[s]);
    ASSERT_EQ(players.size(), 3u);
    pane->setCurrentSession(c_->sessionIds[s]);
    pane.players(players);
    // VPIP, PFR, AF, 3-bets, C-bets; then showdowns.
    pane->setStatisticsIndex({1, 2, 3, 8, 5});
    auto first = pane.settle();
    pane->setStatisticsIndex({10, 0, 0, 0, 0});
    auto second = pane.settle();
    ASSERT_TRUE(first && second);
    for (int p = 0; p < 3; ++p) {
      const Tally& t = tallies_[s].at(players[static_cast<std::size_t>(p)]);
      SCOPED_TRACE(players[static_cast<std::size_t>(p)] + " in " + kFiles[s]);
      const PlayerBars& b = first->result.players[static_cast<std::size_t>(p)];
      EXPECT_EQ(b.thp, t.hands);
      EXPECT_EQ(b[Counts::VPP][1], t.vpip);
      EXPECT_EQ(b[Counts::PRP][1], t.pfr);
      // setPreflopAF is not called here, so the all-streets entry leaves the preflop out, just as
      // the text count starts at the flop.
      EXPECT_EQ(b[Counts::BetRaise][0], t.postflopBetsRaises);
      EXPECT_EQ(b[Counts::Call][0], t.postflopCalls);
      EXPECT_EQ(b[Counts::B3P][1], t.preflopThreeBets);
      EXPECT_EQ(b[Counts::SSP][2], t.flopsSeen);
      EXPECT_EQ(b[Counts::BCP][2], t.flopContinuationBets);
      const PlayerBars& sd = second->result.players[static_cast<std::size_t>(p)];
      EXPECT_EQ(sd.sd(), t.showdowns);
      // The values the chart shows and the click explains.
      EXPECT_EQ(singleBarValue(b, 90).caption, percentText(float(t.vpip) / float(t.hands)));
      const auto af = perStreetValues(b, 92);
      if (t.postflopCalls > 0) {
        EXPECT_FLOAT_EQ(af[0], float(t.postflopBetsRaises) / float(t.postflopCalls));
      }
      const int shown = t.showdowns;
      // Stays empty for a player without hands, whose text then ends after the counts. With 3
      // showdowns in 20 hands it becomes " = 15.0%".
      char value[32] = "";
      if (t.hands > 0)
        std::snprintf(value, sizeof value, " = %.1f%%",
                      static_cast<double>(float(shown) / float(t.hands) * 100.0f));
      EXPECT_EQ(statisticsClickText(*second, 93, p, 0, false),
                "Showdown percentage for " + players[static_cast<std::size_t>(p)] + ": " +
                    std::to_string(shown) + " of " + std::to_string(t.hands) + " hand" +
                    (t.hands == 1 ? "" : "s") + value);
    }
  }
}

// Each pass changes nothing but the interval between its two charts, 0 for the session and 1 for
// the day, so any difference comes from the path the numbers took. The four groups together cover
// statistics 1 to 18.
TEST_F(StatisticsCorpus, ADayHoldingOnlyTheSessionShowsTheSessionsNumbers) {
  Pane pane(c_->data);
  const std::array<std::array<int, kStatisticSlots>, 4> groups = {{
      {1, 2, 3, 4, 5}, {6, 7, 8, 9, 10}, {11, 12, 13, 14, 15}, {16, 17, 18, 0, 0}}};
  struct Filter {
    int position, playersleft;
  } filters[] = {{40, 0}, {16, 2}};
  for (std::size_t s = 0; s < c_->sessionIds.size(); ++s) {
    const auto players = topPlayers(tallies_[s]);
    pane->setCurrentSession(c_->sessionIds[s]);
    // The same date at both ends narrows the interval to the day of this session.
    pane->setIntervalDates(c_->sessionDates[s], c_->sessionDates[s]);
    pane.players(players);
    for (const Filter& f : filters) {
      pane->setPosition(f.position);
      pane->setPlayersLeft(f.playersleft);
      for (const auto& ids : groups) {
        pane->setStatisticsIndex(ids);
        pane->setInterval(0);
        auto session = pane.settle();
        pane->setInterval(1);
        auto day = pane.settle();
        ASSERT_TRUE(session && day);
        for (int p = 0; p < 3; ++p) {
          SCOPED_TRACE(players[static_cast<std::size_t>(p)] + " position " +
                       std::to_string(f.position) + " first statistic " + std::to_string(ids[0]));
          const PlayerBars& a = session->result.players[static_cast<std::size_t>(p)];
          const PlayerBars& b = day->result.players[static_cast<std::size_t>(p)];
          EXPECT_EQ(a.counts, b.counts);
          EXPECT_EQ(a.thp, b.thp);
          // Every bar's text: a single bar, each street bar, the mark.
          for (int code : day->result.graphids) {
            const StatisticDef* def = statisticForChart(code);
            if (!def) continue;
            // Pairs of street and mark, as statisticsClickText takes them: a single bar is street
            // 0 without the mark, and the any-street mark is street 0 with it.
            std::vector<std::pair<int, bool>> bars;
            if (def->shape == ChartShape::Single) bars.emplace_back(0, false);
            for (int k = 0; k < streetBarCount(def->shape); ++k)
              bars.emplace_back(firstStreetBar(def->shape) + k, false);
            if (hasMark(def->shape)) bars.emplace_back(0, true);
            for (const auto& [street, mark] : bars)
              EXPECT_EQ(statisticsClickText(*session, code, p, street, mark),
                        statisticsClickText(*day, code, p, street, mark))
                  << code << " street " << street;
          }
        }
        EXPECT_EQ(day->result.sessioncount, 1);
      }
    }
  }
}

TEST_F(StatisticsCorpus, TheHudQueryingWithOtherSettingsChangesNoFigure) {
  Pane pane(c_->data);
  const auto players = topPlayers(tallies_[1]);
  pane->setCurrentSession(c_->sessionIds[1]);
  pane->setIntervalDates(c_->sessionDates[1], c_->sessionDates[1]);
  pane.players(players);
  pane->setStatisticsIndex({1, 2, 3, 7, 11});
  pane->setInterval(4);
  auto alone = pane.settle();
  ASSERT_TRUE(alone);

  // The HUD's worker sets its own interval (live, heads-up, another date)
  // and queries in a loop while the pane runs again.
  std::atomic<bool> stop{false};
  // Works on the reader meant for the HUD and passes ThreadCode::Hud with each query. Its results
  // are dropped; the queries are there only to run alongside the pane's.
  std::thread hud([&] {
    statistics::StatsReader& reader = pane.hudReader();
    reader.setStatisticsCalculationType(2);
    reader.setStatisticsIntervalPlayersLeft(3);
    reader.setStatisticsIntervalEarliestDate(0);
    while (!stop.load())
      for (const auto& name : players) {
        std::int32_t sessions = 0, hands = 0;
        pane.queries().query(statistics::Kind::VCP, statistics::Pos::BT, name, 1, sessions, hands,
                             ThreadCode::Hud);
      }
  });
  // Forces a new run without changing a setting, so settle needs the old chart to know when the
  // new one has arrived.
  pane->setPrevOrNextInterval();
  auto together = pane.settle(alone);
  // The thread is joined before the assertion below, because a failed ASSERT returns at once, and
  // destroying a thread that is still joinable ends the program.
  stop = true;
  hud.join();
  ASSERT_TRUE(together);
  for (int p = 0; p < 3; ++p) {
    EXPECT_EQ(together->result.players[static_cast<std::size_t>(p)],
              alone->result.players[static_cast<std::size_t>(p)]);
  }
}

// A blind that takes a player's whole stack ("steffen780: posts small blind
// 10 and is all-in", and he never acts after it) is put in by force, not by
// choice: VPIP counts only the hands in which the player called, bet or
// raised himself, as the count of the text does.
TEST(StatisticsOfAForcedPost, AnAllInBlindIsNotAVoluntaryCall) {
  const char* file = "tour/Stars/Flop/NLHE-Play-STT-20110405.txt";
  auto c = testing::ImportedCorpus::import({file});
  if (!c) GTEST_SKIP() << "hand-history corpus not found (set TARNWICK_CORPUS)";
  const std::string& text = c->texts[0];
  // Makes sure the text really holds the forced post; without it the comparisons below would prove
  // nothing about blinds.
  ASSERT_NE(text.find("steffen780: posts small blind 10 and is all-in"), std::string::npos);
  // countFromText leaves the post out twice over: it comes before the hole cards, and "posts" is
  // none of the verbs it looks for.
  const Tally t = countFromText(text).at("steffen780");
  Pane pane(c->data);
  pane->setCurrentSession(c->sessionIds[0]);
  pane.players({"steffen780"});
  pane->setStatisticsIndex({1, 2, 3, 8, 5});
  auto shown = pane.settle();
  ASSERT_TRUE(shown);
  const PlayerBars& b = shown->result.players[0];
  EXPECT_EQ(b.thp, t.hands);
  EXPECT_EQ(b[Counts::VPP][1], t.vpip);
  EXPECT_EQ(singleBarValue(b, 90).caption, percentText(float(t.vpip) / float(t.hands)));
}

}  // namespace
}  // namespace tarnwick::panes
