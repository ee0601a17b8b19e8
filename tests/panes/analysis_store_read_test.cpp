// The analysis pane's read-ahead of a run's sessions from a sessions store
// (reader threads, one snapshot per run of a shard's sessions, rows reused
// from session to session) against the reads one session at a time: the
// same records, the same hands field by field, and the same bars of every
// analysis type. The store holds sessions over many shards, a player who
// changes seats inside a session, another hero's session, a session the
// player is not in and an id that is not stored.

#include <gtest/gtest.h>

#include "common/TestSupport.h"
#include "database/Tarnwick_AppDelegate.h"
#include "panes/analysis/AnalysisEngine.h"
#include "panes/analysis/AnalysisSource.h"
#include "panes/support/AnalysisFixture.h"
#include "panes/support/AnalysisSample.h"

namespace tarnwick::panes {
namespace {

using testing::player;
using testing::sampleSession;

constexpr const char* kPlayer = "Ann";

// Session i: Ann in seat i % 6, from every third session on moving to seat
// (i + 3) % 6 halfway; some hands with positions, side and tied pots.
testing::SampleSession storedSession(int i) {
  const int seat = i % 6;
  const int hands = 6 + i % 5;
  testing::SampleSession s = sampleSession("S" + std::to_string(i), kPlayer, seat, hands, 100 + i);
  for (HandRow& h : s.hands) {
    h.position.set(seat, 11 + h.handid % 6);
    if (h.handid % 4 == 1) h.sidepot.set(seat, 120);
    if (h.handid % 5 == 2) h.tiepot.set(seat, 40);
  }
  if (i % 3 == 0) {
    const int other = (seat + 3) % 6;
    const auto half = static_cast<std::size_t>(hands / 2);
    for (std::size_t k = half; k < s.hands.size(); ++k) {
      HandRow& h = s.hands[k];
      h.cards.set(other, h.cards[seat]);
      h.fold.set(other, h.fold[seat]);
      h.betratio.set(other, h.betratio[seat]);
      h.position.set(other, h.position[seat]);
      h.cards.set(seat, "????");
    }
    s.session.players = {player(kPlayer, 0,
                                {{1, static_cast<std::int64_t>(half), seat},
                                 {static_cast<std::int64_t>(half) + 1, hands, other}}),
                         player("Bob", 1, {{1, hands, (seat + 1) % 6}})};
  }
  if (i % 17 == 5) s.session.hero = "Bob";  // not the hero's: no hands read
  if (i % 19 == 7) s.session.players = {player("Cid", 0, {{1, hands, seat}})};
  s.session.sessiondate = 1199181600 + static_cast<std::int64_t>(i) * 3 * 86400;
  return s;
}

// One store for the suite: writing it is most of the time.
class AnalysisStoreRead : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new tarnwick::testing::ScratchDir;
    delegate_ = new Tarnwick_AppDelegate(dir_->path());
    delegate_->initializeAllManagedObjectContexts();
    SessionsContext& writer = delegate_->stores().parserThreadSessionsWriterMOC();
    std::optional<ShardKey> open;
    for (int i = 0; i < kSessions; ++i) {
      const testing::SampleSession s = storedSession(i);
      const ShardKey shard = shardForUnixTime(s.session.sessiondate);
      if (open && !(*open == shard)) {
        ASSERT_TRUE(writer.save());
      }
      open = shard;
      SessionsUnit* unit = writer.beginUnit(shard);
      ASSERT_NE(unit, nullptr);
      const std::int64_t sr = unit->insertSession(s.session);
      for (const PlayerRow& p : s.session.players) {
        const std::int64_t pr = unit->insertPlayer(sr, p);
        for (const RangeRow& r : p.ranges) unit->insertRange(pr, r);
      }
      for (const HandRow& h : s.hands) unit->insertHand(sr, h);
    }
    ASSERT_TRUE(writer.save());
  }
  static void TearDownTestSuite() {
    delete delegate_;
    delete dir_;
  }

  void SetUp() override {
    // Latest first, as the pane asks, with an id that is not stored.
    for (int i = kSessions - 1; i >= 0; --i) {
      ids_.push_back("S" + std::to_string(i));
      if (i == kSessions / 2) ids_.push_back("missing");
    }
    source_ = makeStoreAnalysisSource(delegate_->stores());
  }

  static constexpr int kSessions = 60;
  static inline tarnwick::testing::ScratchDir* dir_ = nullptr;
  static inline Tarnwick_AppDelegate* delegate_ = nullptr;
  std::vector<std::string> ids_;
  std::unique_ptr<AnalysisSource> source_;
};

AnalysisSettings settingsFor(int type, int street, int position) {
  AnalysisSettings s;
  s.analysisType = type;
  s.street = street;
  s.position = position;
  s.interval = 5;
  s.playername = kPlayer;
  s.heroname = kPlayer;
  return s;
}

TEST_F(AnalysisStoreRead, ReadAheadGivesTheRecordsAndHandsOfTheOneByOneReads) {
  AnalysisResult unused;
  const AnalysisEngine engine(settingsFor(kDraws, -1, 40), unused);
  auto seatsFor = [&](const SessionRow& r) {
    return r.hero == kPlayer ? engine.playerSeats(r) : std::uint16_t{0};
  };
  // The stream read to its end first: its first reader shares the
  // analysis context with the one-by-one reads.
  std::vector<std::pair<std::optional<SessionRow>, std::vector<HandRow>>> streamed;
  {
    auto stream = source_->readSessions(ids_, seatsFor);
    while (const SessionHands* read = stream->next())
      streamed.push_back({read->record, {read->hands().begin(), read->hands().end()}});
  }
  ASSERT_EQ(streamed.size(), ids_.size());
  int withHands = 0, twoSeats = 0;
  for (std::size_t i = 0; i < ids_.size(); ++i) {
    const std::string& id = ids_[i];
    SCOPED_TRACE(id);
    const auto& [readRecord, readHands] = streamed[i];
    const std::optional<SessionRow> record = source_->session(id);
    EXPECT_EQ(readRecord, record);
    const std::uint16_t seats = record ? seatsFor(*record) : 0;
    if (seats == 0) {
      EXPECT_TRUE(readHands.empty());
      continue;
    }
    ++withHands;
    if (seats & (seats - 1)) ++twoSeats;
    EXPECT_EQ(readHands, source_->hands(id, seats));
  }
  // The fixture reaches what it means to: hands of most sessions, and
  // sessions of two seats among them.
  EXPECT_GT(withHands, kSessions / 2);
  EXPECT_GT(twoSeats, 5);
}

TEST_F(AnalysisStoreRead, EveryAnalysisCountsTheSameAsFromTheOneByOneReads) {
  struct Case {
    int type, street, position;
  };
  const Case cases[] = {{kDraws, -1, 40},    {kDraws, 1, 40},     {kPlays, -1, 40},
                        {kBluffs, 2, 40},    {kBets, -1, 40},     {kCalls, 3, 40},
                        {kHandTypes, -1, 40}, {kHoleCards, -1, 40}, {kHoleCards, -1, 14}};
  for (const Case& c : cases) {
    SCOPED_TRACE("type " + std::to_string(c.type) + " street " + std::to_string(c.street) +
                 " position " + std::to_string(c.position));
    const AnalysisSettings s = settingsFor(c.type, c.street, c.position);
    AnalysisResult oneByOne, readAhead;
    {
      AnalysisEngine engine(s, oneByOne);
      for (const std::string& id : ids_) {
        const auto record = source_->session(id);
        if (!record || record->hero != kPlayer) continue;
        const std::uint16_t seats = engine.playerSeats(*record);
        if (seats == 0) continue;
        engine.analyzeSession(*record, source_->hands(id, seats));
        if (c.type == kHoleCards) engine.getTheoreticalCounts();
      }
      engine.finish();
    }
    {
      AnalysisEngine engine(s, readAhead);
      // Only the columns of the run's analysis, against every column above.
      auto stream = source_->readSessions(
          ids_,
          [&](const SessionRow& r) {
            return r.hero == kPlayer ? engine.playerSeats(r) : std::uint16_t{0};
          },
          analysisHandFields(s));
      while (const SessionHands* read = stream->next()) {
        if (read->handCount == 0) continue;
        engine.analyzeSession(*read->record, read->hands());
        if (c.type == kHoleCards) engine.getTheoreticalCounts();
      }
      engine.finish();
    }
    EXPECT_GT(oneByOne.thpcount, 0);
    EXPECT_EQ(readAhead, oneByOne);
  }
}

TEST_F(AnalysisStoreRead, AStreamLeftEarlyStopsItsReaders) {
  for (int taken : {0, 1, 40}) {
    auto stream = source_->readSessions(ids_, [](const SessionRow& r) {
      return r.players.empty() ? std::uint16_t{0} : std::uint16_t{0x3F};
    });
    for (int k = 0; k < taken; ++k) ASSERT_NE(stream->next(), nullptr);
    stream.reset();  // joins its readers; a hang here fails by the test's time limit
  }
  // The analysis context serves one-by-one reads again afterwards.
  EXPECT_TRUE(source_->session("S3").has_value());
}

}  // namespace
}  // namespace tarnwick::panes
