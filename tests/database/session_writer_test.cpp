/*
 * Drives SessionWriter against a scratch directory: a SupportDict entry and a session file go in,
 * updateSessionsDatabase stores them in the shard file of the session's date, and the rows are
 * read back through SessionReadHelpers or plain SQL. The tests turn on the entry's "ps" mark,
 * which tells the writer that a session is due. A successful store or an unusable session file
 * clears the mark, while a failed commit leaves it for the next try. A test therefore has to
 * prepare an entry before it stores, and prepare it again before it expects a second store to do
 * something.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>

#include "../common/TestSupport.h"
#include "database/SessionWriter.h"
#include "database/SessionReadHelpers.h"
#include "database/StoreContexts.h"
#include "model/SupportDict.h"
#include "platform/log/Log.h"
#include "support/SessionFixture.h"
#include "support/StoreFixtures.h"

namespace tarnwick {
namespace {

using testing::FixtureAction;
using testing::FixtureHand;
using testing::FixturePlayer;
using testing::FixtureRange;
using testing::ScratchDir;
using testing::SessionFileBuilder;
using testing::foldedToBigBlindHand;
using testing::plainSession;
using testing::sessionEntry;
using testing::writeSessionFile;

// Swallows log messages. Many tests feed refused or broken input on purpose, and their results are
// judged by return values and rows, not by log text.
void quietLog(std::string_view, std::string_view) {}

// Joins the returned answer with the two out flags, so one comparison checks all three. The flags
// start as false, so a path that leaves them alone compares as neither updated nor added.
struct Outcome {
  bool answer = false;
  bool updated = false;
  bool added = false;
  bool operator==(const Outcome&) const = default;
};
// The values stand in the order answer, updated, added. A true answer does not mean that something
// was stored: kNothing is also the result for an unmarked session, an entry with "error" and an
// unusable session file. kRefused is the result for a missing or incomplete entry and for a failed
// commit.
constexpr Outcome kAdded{true, false, true};
constexpr Outcome kUpdated{true, true, false};
constexpr Outcome kNothing{true, false, false};
constexpr Outcome kRefused{false, false, false};

// GoogleTest finds this operator through the type's namespace and uses it to print a failed
// comparison. Without it the message would show raw bytes. The flags print as 0 and 1.
std::ostream& operator<<(std::ostream& os, const Outcome& o) {
  return os << "{answer " << o.answer << ", updated " << o.updated << ", added " << o.added << "}";
}

// Gives each test its own directory, stores and SupportDict, so the same session id and date can
// be used in many tests without one seeing another's rows.
class SessionWriterTest : public ::testing::Test {
 protected:
  SessionWriterTest() : contexts_(dir_.path()), support_(dir_.str()), writer_(contexts_, support_) {
    setLogSink(quietLog);
    // Runs in the constructor so the contexts are ready before a test body stores or reads.
    contexts_.initializeAllManagedObjectContexts();
  }
  // The log sink is global and would outlast the fixture, so it is reset here for whatever runs
  // next in the process.
  ~SessionWriterTest() override { setLogSink(nullptr); }

  // Puts the entry into SupportDict and the session file where the writer
  // reads it.
  void prepare(const std::string& id, const PlistValue& entry, const PlistValue& file) {
    // Changes SupportDict in memory only; a test that needs the new mark on disk calls
    // writeSupportDict itself. The date for the session file is taken from the entry, so the entry
    // must have a usable "dt". It also brings back the mark that an earlier store removed.
    support_.setEntry(id, SessionEntry(entry));
    writeSessionFile(dir_.str(), id, entry.str("dt"), file);
  }

  // Starts from a fresh Outcome on each call, so flags from an earlier store cannot leak into the
  // next comparison. It does not ask for the count of left-out hands; tests that need it call the
  // writer directly.
  Outcome store(const std::string& id) {
    Outcome o;
    o.answer = writer_.updateSessionsDatabase(id, &o.updated, &o.added);
    return o;
  }

  // What the HUD's reader sees.
  std::vector<SessionRow> storedSessions(const std::string& id) {
    return SessionReadHelpers(contexts_).getSessionsObjectArrayForSession(id, ThreadCode::Hud);
  }
  // Tests that compare actions must pass true for withActions; the others leave them out of the
  // query.
  std::vector<HandRow> storedHands(const std::string& id, bool withActions = false) {
    HandQuery q;
    q.withActions = withActions;
    return SessionReadHelpers(contexts_).getAllHandsForSession(id, ThreadCode::Hud, q);
  }

  // The parse state as SupportDict holds it, and as its file on disk holds it.
  std::string parseState(const std::string& id) { return support_.entryValue(id, "ps"); }
  // Loads a second SupportDict from the directory, so changes held only in support_'s memory do
  // not show. An empty optional means the file could not be loaded, which keeps that case apart
  // from an empty string, the value read once the mark is gone.
  std::optional<std::string> parseStateOnDisk(const std::string& id) {
    SupportDict fromDisk(dir_.str());
    if (fromDisk.readSupportDict() != SupportDict::ReadStatus::Loaded) return std::nullopt;
    return fromDisk.entryValue(id, "ps");
  }

  // The order of these members matters. The directory must exist before the contexts and
  // SupportDict are built on its path, registry_ is bound to a part of contexts_, and writer_ is
  // built from contexts_ and support_. Destruction runs in reverse, so the directory goes last.
  ScratchDir dir_;
  StoreContexts contexts_;
  ShardRegistry& registry_ = contexts_.shardRegistry();
  SupportDict support_;
  SessionWriter writer_;
};

// Day 8 falls into "2009/3/s12.qvdb". Several tests open or check that file by its path, so
// changing this date means changing those paths too.
const std::string kDate = "2009/03/08 21:15";

TEST_F(SessionWriterTest, NewSessionIsStoredIntoTheShardOfItsDate) {
  prepare("T1", sessionEntry(kDate), plainSession(3).build());
  EXPECT_EQ(store("T1"), kAdded);

  EXPECT_TRUE(std::filesystem::exists(dir_ / "2009/3/s12.qvdb"));
  // The month's other three shard files must not appear as a side effect of storing into s12.
  for (const char* other : {"2009/3/s11.qvdb", "2009/3/s13.qvdb", "2009/3/s14.qvdb"})
    EXPECT_FALSE(std::filesystem::exists(dir_ / other)) << other;
  std::vector<SessionRow> sessions = storedSessions("T1");
  // An ASSERT, since the lines below index into the result; with no row they would read past the
  // end.
  ASSERT_EQ(sessions.size(), 1u);
  const SessionRow& s = sessions[0];
  EXPECT_EQ(s.sessionid, "T1");
  EXPECT_EQ(s.hero, "Player0");
  EXPECT_EQ(s.site, "PS");
  EXPECT_EQ(s.type, "Cash");
  EXPECT_EQ(s.real, std::optional<std::string>("1"));
  EXPECT_EQ(s.lasthand, 3);
  EXPECT_EQ(s.seats, 3);
  EXPECT_EQ(s.game, "NLH");
  ASSERT_EQ(s.players.size(), 3u);
  EXPECT_EQ(s.players[1].pxkey, "p1");
  EXPECT_EQ(s.players[1].name, "Player1");
  EXPECT_EQ(s.players[1].site, "PS");
  ASSERT_EQ(s.players[1].ranges.size(), 1u);
  EXPECT_EQ(s.players[1].ranges[0].seatind, 1);
  EXPECT_EQ(s.players[1].ranges[0].lasthand, 3);
  // Every reader thread sees the new shard without a relaunch.
  for (ThreadCode code : testing::kReaderThreads)
    EXPECT_EQ(SessionReadHelpers(contexts_).getAllHandsForSession("T1", code).size(), 3u)
        << static_cast<int>(code);
  // Stored: the mark is gone, in memory and on disk.
  EXPECT_FALSE(support_.entry("T1")->has("ps"));
  EXPECT_EQ(parseStateOnDisk("T1"), std::optional<std::string>(""));
}

// The cases sit on the borders: days 7, 14 and 21 still belong to s11, s12 and s13, while day 22
// opens s14, which runs to the end of the month. The path takes the month without a leading zero,
// so "2010/01/01" leads to "2010/1/s11.qvdb".
TEST_F(SessionWriterTest, ShardFollowsTheDayOfTheMonth) {
  const struct {
    std::string dt;
    std::string file;
  } cases[] = {
      {"2009/03/07 10:00", "2009/3/s11.qvdb"}, {"2009/03/14 10:00", "2009/3/s12.qvdb"},
      {"2009/03/21 10:00", "2009/3/s13.qvdb"}, {"2009/03/22 10:00", "2009/3/s14.qvdb"},
      {"2009/03/31 23:59", "2009/3/s14.qvdb"}, {"2010/01/01 00:05", "2010/1/s11.qvdb"},
  };
  int n = 0;
  for (const auto& c : cases) {
    // A new id for each case keeps the session in one shard, so front() below can only be the
    // shard of this case.
    const std::string id = "S" + std::to_string(n++);
    prepare(id, sessionEntry(c.dt), plainSession(1).build());
    EXPECT_EQ(store(id), kAdded) << c.dt;
    EXPECT_EQ(registry_.shardsOfSession(id).front().relativePath(), c.file) << c.dt;
    EXPECT_TRUE(std::filesystem::exists(dir_ / c.file)) << c.dt;
  }
}

TEST_F(SessionWriterTest, MarkedSessionReplacesItsOlderRecordInOneSave) {
  prepare("T1", sessionEntry(kDate), plainSession(3).build());
  ASSERT_EQ(store("T1"), kAdded);

  // Stored again without a mark: nothing happens.
  EXPECT_EQ(store("T1"), kNothing);
  // The session file still holds the same three hands, so a second copy would show here as six.
  EXPECT_EQ(storedHands("T1").size(), 3u);

  // The session grew and the import marked it "N".
  prepare("T1", sessionEntry(kDate), plainSession(5, 4).build());
  // The session is known to the stores by now, so the result is updated and not added. The file
  // has grown from three hands to five and from three players to four.
  EXPECT_EQ(store("T1"), kUpdated);
  std::vector<SessionRow> sessions = storedSessions("T1");
  ASSERT_EQ(sessions.size(), 1u);
  EXPECT_EQ(sessions[0].lasthand, 5);
  EXPECT_EQ(sessions[0].players.size(), 4u);
  EXPECT_EQ(storedHands("T1").size(), 5u);
  EXPECT_FALSE(support_.entry("T1")->has("ps"));

  // No row of the older record is left behind.
  sql::Connection db = sql::Connection::open((dir_ / "2009/3/s12.qvdb").string(), {}, "test");
  ASSERT_TRUE(db);
  // Reads the tables directly, because rows whose parent is gone would not turn up in a query by
  // session. The first query expects the single session; the others look for children without a
  // parent, one link at a time: hands and players to their session, ranges to their player,
  // actions to their hand. Together they cover the whole tree below a session.
  for (const char* q : {"SELECT count(*) FROM Sessions",
                        "SELECT count(*) FROM Hands WHERE session_fk NOT IN (SELECT id FROM Sessions)",
                        "SELECT count(*) FROM Players WHERE session_fk NOT IN (SELECT id FROM Sessions)",
                        "SELECT count(*) FROM Ranges WHERE player_fk NOT IN (SELECT id FROM Players)",
                        "SELECT count(*) FROM Actions WHERE hand_fk NOT IN (SELECT id FROM Hands)"}) {
    sql::Statement st = db.prepare(q, "test");
    ASSERT_TRUE(st.step()) << q;
    EXPECT_EQ(st.int64(0), std::string(q) == "SELECT count(*) FROM Sessions" ? 1 : 0) << q;
  }
}

// A session that grew since it was stored (a table followed as it is
// played) keeps its record and the rows of the hands stored before: only
// its new hands are inserted, also when another session was stored in the
// shard after it (whose rows a record made anew would follow).
TEST_F(SessionWriterTest, GrownSessionKeepsTheRowsOfItsEarlierHands) {
  // Returns the session's row id with the pairs of row id and hand number, in hand order. It opens
  // the file anew on each call and so sees what the last store committed. If the file or the
  // session is missing, the session id is 0 and no hands are expected, which the size check on the
  // result catches.
  auto rowsOf = [&](const std::string& id) {
    sql::Connection db = sql::Connection::open((dir_ / "2009/3/s12.qvdb").string(), {}, "test");
    std::vector<std::pair<std::int64_t, std::int64_t>> rows;  // Hands: id, handid
    std::int64_t session = 0;
    if (!db) return std::make_pair(session, rows);
    sql::Statement s = db.prepare("SELECT id FROM Sessions WHERE sessionid = ?", "test");
    if (s.bind(1, id).step()) session = s.int64(0);
    sql::Statement h =
        db.prepare("SELECT id, handid FROM Hands WHERE session_fk = ? ORDER BY handid", "test");
    h.bind(1, session);
    while (h.step()) rows.emplace_back(h.int64(0), h.int64(1));
    return std::make_pair(session, rows);
  };
  prepare("T1", sessionEntry(kDate), plainSession(3).build());
  ASSERT_EQ(store("T1"), kAdded);
  prepare("T2", sessionEntry(kDate), plainSession(2).build());
  ASSERT_EQ(store("T2"), kAdded);
  const auto before = rowsOf("T1");
  ASSERT_EQ(before.second.size(), 3u);

  // Grows the session twice, from 3 to 5 to 6 hands. The second round compares with the rows as
  // the first round left them, so hands added by an update must keep their rows as well.
  for (int hands : {5, 6}) {
    SCOPED_TRACE(hands);
    const auto stored = rowsOf("T1");
    prepare("T1", sessionEntry(kDate), plainSession(hands).build());
    EXPECT_EQ(store("T1"), kUpdated);
    const auto grown = rowsOf("T1");
    EXPECT_EQ(grown.first, before.first);
    // Has to be an ASSERT: std::equal below reads as many elements from the grown list as the
    // stored one has, and this size guarantees that they exist (3 against 5, then 5 against 6).
    ASSERT_EQ(grown.second.size(), static_cast<std::size_t>(hands));
    // The rows stored before, as they were, then the new hands'.
    EXPECT_TRUE(std::equal(stored.second.begin(), stored.second.end(), grown.second.begin()));
    // Numbers running from 1 without a gap show that no hand was skipped or inserted twice.
    for (std::size_t k = 0; k < grown.second.size(); ++k)
      EXPECT_EQ(grown.second[k].second, static_cast<std::int64_t>(k + 1));
  }
  EXPECT_EQ(storedHands("T2").size(), 2u);
}

TEST_F(SessionWriterTest, SessionWhoseDateMovedLeavesOneRecord) {
  prepare("T1", sessionEntry(kDate), plainSession(2).build());
  ASSERT_EQ(store("T1"), kAdded);
  // Moves the session from day 8 to day 25, thus from s12 to s14. The writer has to remove the
  // record in the old shard as well as write the new one, and the result still counts as an
  // update.
  prepare("T1", sessionEntry("2009/03/25 09:00"), plainSession(4).build());
  EXPECT_EQ(store("T1"), kUpdated);
  std::vector<ShardKey> shards = registry_.shardsOfSession("T1");
  ASSERT_EQ(shards.size(), 1u);
  EXPECT_EQ(shards[0].relativePath(), "2009/3/s14.qvdb");
  EXPECT_EQ(storedSessions("T1").size(), 1u);
  EXPECT_EQ(storedHands("T1").size(), 4u);
}

// Entries that are refused or skipped: the entry and the stores stay as they were.
TEST_F(SessionWriterTest, RefusedAndSkippedEntriesChangeNothing) {
  // A missing or unreadable field makes the writer answer false. An entry carrying "error" is
  // complete but passed over, so there the answer is true with nothing stored.
  const struct {
    std::string name;
    std::function<void(PlistValue&)> change;
    Outcome expected;
  } cases[] = {
      {"no st", [](PlistValue& e) { e.erase("st"); }, kRefused},
      {"no dt", [](PlistValue& e) { e.erase("dt"); }, kRefused},
      {"no pn", [](PlistValue& e) { e.erase("pn"); }, kRefused},
      {"no sn", [](PlistValue& e) { e.erase("sn"); }, kRefused},
      {"dt not a date", [](PlistValue& e) { e.set("dt", "yesterday"); }, kRefused},
      {"error", [](PlistValue& e) { e.set("error", "parser"); }, kNothing},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string id = "X " + c.name;
    PlistValue entry = sessionEntry(kDate);
    c.change(entry);
    // Does not go through prepare(), which would take the file's date from the entry; some cases
    // have just removed or spoiled it. The session file is written under kDate, so a usable file
    // exists and the result comes from the entry alone.
    support_.setEntry(id, SessionEntry(entry));
    writeSessionFile(dir_.str(), id, kDate, plainSession(2).build());
    EXPECT_EQ(store(id), c.expected);
    // Compares the whole entry, which includes the mark. A refused entry keeps it, unlike an entry
    // whose session file proves unusable.
    EXPECT_EQ(support_.entry(id)->plist(), entry);
    EXPECT_TRUE(registry_.shardsOfSession(id).empty());
  }
  // Checked once after the loop: if one of the cases had stored something under kDate, this file
  // would exist.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "2009/3/s12.qvdb"));
  EXPECT_EQ(store("no entry at all"), kRefused);
}

// Session files the writer cannot use: nothing stored, the older record
// stays, the mark is removed so the session is not tried again and again.
TEST_F(SessionWriterTest, UnusableSessionFileIsAbandoned) {
  // The inner lambda captures by copy because it is called long after key and value have gone out
  // of scope.
  auto withHeader = [](std::string key, std::string value) {
    return [=](SessionFileBuilder& b) { b.header(key, value); };
  };
  auto without = [](std::string key) {
    return [=](SessionFileBuilder& b) { b.removeHeader(key); };
  };
  // Header faults leave stretch false, as playersStorable looks at the players' stretches and
  // still accepts those files. The writer has to abandon both kinds.
  const struct {
    std::string name;
    std::function<void(SessionFileBuilder&)> change;
    bool stretch = false;  // a seat stretch the store cannot take
  } cases[] = {
      {"hc 0", withHeader("hc", "0")},
      {"hc 10001", withHeader("hc", "10001")},
      {"no hc", without("hc")},
      {"sc 1", withHeader("sc", "1")},
      {"sc 16", withHeader("sc", "16")},
      {"no sc", without("sc")},
      {"no gt", without("gt")},
      {"empty table name of the last player",
       [](SessionFileBuilder& b) { b.player({"Late", -1, {{1, 2, 3, 500, ""}}}); }, true},
      {"seat 10 in a stretch",
       [](SessionFileBuilder& b) { b.player({"Ten", -1, {{1, 2, 10, 500, "T"}}}); }, true},
      {"stack above any amount a history holds",
       [](SessionFileBuilder& b) {
         // One above the limit, the smallest stack that is too large.
         b.player({"Rich", -1, {{1, 2, 3, SessionWriter::kMaxStack + 1, "T"}}});
       },
       true},
      {"first hand 0",
       [](SessionFileBuilder& b) { b.player({"Zero", -1, {{0, 2, 3, 500, "T"}}}); }, true},
  };
  // The older record has two hands and the broken files have three, so a count of two after each
  // case proves that the older record was kept.
  prepare("T1", sessionEntry(kDate), plainSession(2).build());
  ASSERT_EQ(store("T1"), kAdded);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SessionFileBuilder b = plainSession(3);
    c.change(b);
    // The import tells such stretches beforehand, as the text's fault.
    EXPECT_EQ(SessionWriter::playersStorable(SessionFile::fromPlist(b.build())), !c.stretch);
    // Needed in each round, since abandoning the file removed the mark; without a new one the next
    // case would return kNothing for the wrong reason.
    prepare("T1", sessionEntry(kDate), b.build());
    EXPECT_EQ(store("T1"), kNothing);
    EXPECT_FALSE(support_.entry("T1")->has("ps"));
    EXPECT_EQ(storedHands("T1").size(), 2u);  // the older record
  }

  // No file at all, and a file without a header, for a new session.
  support_.setEntry("Missing", SessionEntry(sessionEntry(kDate)));
  EXPECT_EQ(store("Missing"), kNothing);
  EXPECT_FALSE(support_.entry("Missing")->has("ps"));
  PlistValue noHeader = plainSession(2).build();
  // The header is kept under key "0" of the session file, next to the hands under "1", "2" and so
  // on.
  noHeader.erase("0");
  prepare("Headless", sessionEntry(kDate), noHeader);
  EXPECT_EQ(store("Headless"), kNothing);
  EXPECT_TRUE(registry_.shardsOfSession("Headless").empty());
}

// A hand whose numbers contradict one another ends the hands: the session
// is stored with the hands before it, the hands from it on are told as left
// out, and the mark is removed. The import finds the same hand beforehand.
TEST_F(SessionWriterTest, UnstorableHandEndsTheHandsAndIsToldAsLeftOut) {
  // Tournament and cash cases need different entries because the checks differ by type. A negative
  // rake share, for example, ends the hands of a cash session but does no harm in a tournament.
  auto tournamentEntry = sessionEntry(kDate, "MTT");
  const struct {
    std::string name;
    PlistValue entry;
    std::function<void(FixtureHand&)> change;
  } cases[] = {
      {"tournament hand with pc 6 and five stacks", tournamentEntry,
       [](FixtureHand& h) { h.playersDealt = 6; }},
      {"tournament hand with a zero stack", tournamentEntry,
       [](FixtureHand& h) { h.seats[1].stack = 0; }},
      {"negative rake share in a cash hand", sessionEntry(kDate),
       [](FixtureHand& h) { h.extraHeader["ra2"] = "-5"; }},
      {"pc 11", sessionEntry(kDate), [](FixtureHand& h) { h.playersDealt = 11; }},
      {"fewer active players than none", sessionEntry(kDate),
       [](FixtureHand& h) {
         // In a cash session the seats sitting out are taken off the players dealt: 1 - 3 gives -2
         // active players.
         h.playersDealt = 1;
         for (const char* so : {"so0", "so1", "so2"}) h.extraHeader[so] = "1";
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string id = c.name;
    // Stores the two sound hands first, so the store under test is an update of an existing
    // record.
    prepare(id, c.entry, plainSession(2, 5).build());
    ASSERT_EQ(store(id), kAdded);

    // Hands 1 and 2 sound, hand 3 not, hand 4 sound again.
    SessionFileBuilder b = plainSession(2, 5);
    FixtureHand bad = foldedToBigBlindHand(5);
    c.change(bad);
    b.hand(bad);
    b.hand(foldedToBigBlindHand(5));
    const PlistValue file = b.build();
    const bool cash = c.entry.str("st") == "Cash";
    // The session type is passed along because the same hand can be storable in one type and not
    // in the other. The result is the hand's number, counted from 1.
    EXPECT_EQ(SessionWriter::firstUnstorableHand(SessionFile::fromPlist(file), cash), 3);
    prepare(id, c.entry, file);
    Outcome o;
    // Starts at -1, a value that is no count, so the check shows that the writer really sets it.
    // Here it becomes 2: hand 3, which is bad, and hand 4, which is sound but comes after it.
    int leftOut = -1;
    o.answer = writer_.updateSessionsDatabase(id, &o.updated, &o.added, nullptr, nullptr, &leftOut);
    EXPECT_EQ(o, kUpdated);
    EXPECT_EQ(leftOut, 2);
    EXPECT_FALSE(support_.entry(id)->has("ps"));
    EXPECT_EQ(parseStateOnDisk(id), std::optional<std::string>(""));
    ASSERT_EQ(storedSessions(id).size(), 1u);
    EXPECT_EQ(storedHands(id).size(), 2u);
  }
  // A session whose hands are all sound has none left out.
  const PlistValue sound = plainSession(3, 5).build();
  // Hand numbers begin at 1, so 0 is free to mean that no hand is unstorable.
  EXPECT_EQ(SessionWriter::firstUnstorableHand(SessionFile::fromPlist(sound), true), 0);
  prepare("Sound", sessionEntry(kDate), sound);
  int leftOut = -1;
  // Passes null for the flags it has no use for; the writer must accept that and still fill in
  // leftOut, which is 0 when no hand was left out.
  EXPECT_TRUE(writer_.updateSessionsDatabase("Sound", nullptr, nullptr, nullptr, nullptr, &leftOut));
  EXPECT_EQ(leftOut, 0);
}

TEST_F(SessionWriterTest, SittingOutCountsOnlyInTournaments) {
  // Five seats dealt, seat 4 sitting out: a cash hand has four active
  // players dealt in (and passes), a tournament hand keeps five.
  for (const std::string type : {"Cash", "MTT"}) {
    SCOPED_TRACE(type);
    // Zero hands gives a session with five players and no hands, to which the test adds its own.
    // Later tests build their sessions the same way.
    SessionFileBuilder b = plainSession(0, 5);
    FixtureHand h = foldedToBigBlindHand(5);
    h.extraHeader["so4"] = "1";
    b.hand(h);
    prepare(type, sessionEntry(kDate, type), b.build());
    EXPECT_EQ(store(type), kAdded);
    std::vector<HandRow> hands = storedHands(type);
    ASSERT_EQ(hands.size(), 1u);
    EXPECT_EQ(hands[0].sittingout.opt(4), std::optional<std::int64_t>(1));
    EXPECT_FALSE(hands[0].sittingout.has(3));
    // The seat is recorded as sitting out in both types; only the count differs. Cash gives 5 - 1
    // = 4, the tournament keeps 5.
    EXPECT_EQ(hands[0].pcount, std::optional<std::int64_t>(type == "Cash" ? 4 : 5));
  }
}

TEST_F(SessionWriterTest, HandLoopEndsAtAMissingHandOrAPlayerCountOutsideItsRange) {
  // "hc" 8 with hand "5" missing: hands 1 to 4, the session keeps 8.
  PlistValue file = plainSession(8).build();
  // Hands "6" to "8" remain in the file, but the loop stops at the gap and does not look beyond
  // it. The session's lasthand comes from the header and not from the hands stored.
  file.erase("5");
  prepare("Gap", sessionEntry(kDate), file);
  EXPECT_EQ(store("Gap"), kAdded);
  EXPECT_EQ(storedSessions("Gap")[0].lasthand, 8);
  EXPECT_EQ(storedHands("Gap").size(), 4u);

  // Hand 3 with "pc" 0: stored up to it; hand 3 keeps only its header values.
  SessionFileBuilder b = plainSession(2);
  FixtureHand zero = foldedToBigBlindHand(3);
  zero.playersDealt = 0;
  b.hand(zero).hand(foldedToBigBlindHand(3));
  prepare("Zero", sessionEntry(kDate), b.build());
  EXPECT_EQ(store("Zero"), kAdded);
  std::vector<HandRow> hands = storedHands("Zero", true);
  // A count of 0 ends the loop after its own hand is stored, so there are three hands. A count of
  // 11 is handled differently: that hand is unstorable and is left out itself. The fourth hand is
  // not reached in either case.
  ASSERT_EQ(hands.size(), 3u);
  EXPECT_EQ(hands[2].handid, 3);
  // The count has no value at all, rather than 0, so a reader can tell that the hand was not read
  // through.
  EXPECT_FALSE(hands[2].pcount.has_value());
  EXPECT_FALSE(hands[2].stack.has(0));
  EXPECT_TRUE(hands[2].actions.empty());
  EXPECT_EQ(hands[1].pcount, std::optional<std::int64_t>(3));
}

TEST_F(SessionWriterTest, SessionRecordValues) {
  // Each case may change the session file, the entry or both, since the record draws on the two:
  // the game, buy-in and winner come from the file's header, the stakes texts and "rm" from the
  // entry.
  const struct {
    std::string name;
    std::function<void(SessionFileBuilder&, PlistValue&)> change;
    std::function<void(const SessionRow&)> check;
  } cases[] = {
      {"buy-in 10.50 and fee 0.50",
       [](SessionFileBuilder& b, PlistValue&) { b.header("bu", "10.50").header("fe", "0.50"); },
       [](const SessionRow& s) {
         // Amounts lose their fraction: "10.50" becomes 10, and "0.50" would become 0, which is
         // recorded as no value.
         EXPECT_EQ(s.buyin, std::optional<std::int64_t>(10));
         EXPECT_FALSE(s.fee.has_value());
       }},
      {"limit game with both stakes texts",
       [](SessionFileBuilder& b, PlistValue& e) {
         // Both texts are present, so the game type has to decide: a limit game takes "ll" and
         // leaves the no-limit field without a value.
         b.header("gt", "lh");
         e.set("ll", "2/4");
         e.set("nb", "1/2");
       },
       [](const SessionRow& s) {
         EXPECT_EQ(s.game, "LHE");
         EXPECT_EQ(s.limitlimits, std::optional<std::string>("2/4"));
         EXPECT_FALSE(s.nolimitblinds.has_value());
       }},
      {"no-limit blinds",
       [](SessionFileBuilder&, PlistValue& e) { e.set("nb", "0.25/0.50"); },
       [](const SessionRow& s) {
         EXPECT_EQ(s.nolimitblinds, std::optional<std::string>("0.25/0.50"));
         EXPECT_FALSE(s.limitlimits.has_value());
       }},
      {"pot limit", [](SessionFileBuilder& b, PlistValue&) { b.header("gt", "ph"); },
       [](const SessionRow& s) { EXPECT_EQ(s.game, "PLH"); }},
      {"mixed", [](SessionFileBuilder& b, PlistValue&) { b.header("gt", "mh"); },
       [](const SessionRow& s) { EXPECT_EQ(s.game, "MLH"); }},
      {"winner and play money",
       [](SessionFileBuilder& b, PlistValue& e) {
         b.header("tw", "Player2");
         e.erase("rm");
       },
       [](const SessionRow& s) {
         // The winner comes from the header's "tw". Without "rm" in the entry the real field has
         // no value, where the default entry gives "1".
         EXPECT_EQ(s.twinner, std::optional<std::string>("Player2"));
         EXPECT_FALSE(s.real.has_value());
       }},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string id = "V" + std::to_string(n++);
    SessionFileBuilder b = plainSession(1);
    PlistValue entry = sessionEntry(kDate);
    c.change(b, entry);
    prepare(id, entry, b.build());
    ASSERT_EQ(store(id), kAdded);
    c.check(storedSessions(id).at(0));
  }
}

TEST_F(SessionWriterTest, PlayersAndTheirStretches) {
  // The three players of the plain session take p0 to p2, so the one added below becomes p3. A
  // stretch lists first hand, last hand, seat, stack and table name.
  SessionFileBuilder b = plainSession(2);
  // A player who moved seat and table, with a long (non-ASCII) table name,
  // and who busted out in hand 2.
  b.player({"Mover", 2,
            {{1, 1, 4, 1500, "Table 1"},
             {2, 2, 5, 1400, "Ünïcödé table name that is far too long"}}});
  prepare("T1", sessionEntry(kDate), b.build());
  ASSERT_EQ(store("T1"), kAdded);
  std::vector<SessionRow> s = storedSessions("T1");
  ASSERT_EQ(s[0].players.size(), 4u);
  EXPECT_EQ(s[0].players[0].busthand, -1);
  const PlayerRow& mover = s[0].players[3];
  EXPECT_EQ(mover.pxkey, "p3");
  EXPECT_EQ(mover.busthand, 2);
  ASSERT_EQ(mover.ranges.size(), 2u);
  // Stretches are numbered from 0 within their player, in file order.
  EXPECT_EQ(mover.ranges[1].rangeid, 1);
  EXPECT_EQ(mover.ranges[1].firsthand, 2);
  EXPECT_EQ(mover.ranges[1].seatind, 5);
  EXPECT_EQ(mover.ranges[1].stack, 1400);
  // The cut counts characters, not bytes. The four accented letters take two bytes each in UTF-8,
  // so the kept text is 34 bytes long; a cut at 30 bytes would lose more of it and could split a
  // letter.
  EXPECT_EQ(mover.ranges[1].tablename, "Ünïcödé table name that is far");  // 30 code points

  // A player record without "bo" never busted out.
  PlistValue file = plainSession(1).build();
  file.find("p1")->erase("bo");
  prepare("T2", sessionEntry(kDate), file);
  ASSERT_EQ(store("T2"), kAdded);
  EXPECT_EQ(storedSessions("T2")[0].players[1].busthand, -1);
}

TEST_F(SessionWriterTest, AtMost900PlayersAreRead) {
  SessionFileBuilder b = plainSession(1);
  // Adds p3 to p900 to the three players already there, 901 in all. That is one more than is read,
  // so p900 is dropped and p899 is the last one stored.
  for (int p = 3; p < 901; ++p) b.player({"Railbird" + std::to_string(p), -1, {{1, 1, 0, 10, "T"}}});
  prepare("Crowd", sessionEntry(kDate), b.build());
  ASSERT_EQ(store("Crowd"), kAdded);
  std::vector<SessionRow> s = storedSessions("Crowd");
  ASSERT_EQ(s[0].players.size(), 900u);
  EXPECT_EQ(s[0].players.back().pxkey, "p899");
}

TEST_F(SessionWriterTest, HandValuesFromTheHandHeader) {
  // Sets one header value for each rule in the first hand, then leaves the small blind out of the
  // second. Values that are not set matter too: several checks below expect an absent field and
  // not a zero.
  SessionFileBuilder b = plainSession(0, 4);
  FixtureHand h = foldedToBigBlindHand(4);
  h.handNumber = "27853167512";
  h.seats[0].card0 = "AH";
  h.seats[0].card1 = "KD";
  h.seats[1].card0 = "??";
  h.extraHeader["aa"] = "5";
  h.extraHeader["ch2"] = "3";
  // A negative change is valid in a cash hand, unlike a negative rake share.
  h.extraHeader["ch1"] = "-1";
  h.extraHeader["ra2"] = "1";
  // The index selects the street: "mh0" ends up in the preflop field and "mh3" in the river field.
  // "mh1" is not set, so the flop field stays without a value.
  h.extraHeader["mh0"] = "h100000000";
  h.extraHeader["mh3"] = "r300000000";
  b.hand(h);
  FixtureHand noSmallBlind = foldedToBigBlindHand(4);
  noSmallBlind.smallBlindSeat = -1;
  noSmallBlind.extraHeader["bc"] = "THJHQH7S2C";
  b.hand(noSmallBlind);
  prepare("T1", sessionEntry(kDate), b.build());
  ASSERT_EQ(store("T1"), kAdded);
  std::vector<HandRow> hands = storedHands("T1");
  ASSERT_EQ(hands.size(), 2u);

  const HandRow& a = hands[0];
  EXPECT_EQ(a.handname, std::optional<std::string>("27853167512"));
  EXPECT_EQ(a.anamount, std::optional<std::int64_t>(5));
  EXPECT_EQ(a.sbamount, std::optional<std::int64_t>(1));
  EXPECT_EQ(a.bbamount, std::optional<std::int64_t>(2));
  EXPECT_EQ(a.sbplayer, std::optional<std::string>("p1"));
  EXPECT_EQ(a.bbplayer, std::optional<std::string>("p2"));
  EXPECT_EQ(a.btplayer, std::optional<std::string>("p0"));
  EXPECT_EQ(a.pcount, std::optional<std::int64_t>(4));
  // Five unknown cards at two characters each.
  EXPECT_EQ(a.board, std::optional<std::string>("??????????"));
  EXPECT_EQ(a.cards.opt(0), std::optional<std::string>("AHKD"));
  EXPECT_EQ(a.cards.opt(1), std::optional<std::string>("????"));
  EXPECT_EQ(a.cards.opt(9), std::optional<std::string>("????"));  // no such seat in the file
  EXPECT_EQ(a.change.opt(2), std::optional<std::int64_t>(3));
  EXPECT_EQ(a.change.opt(1), std::optional<std::int64_t>(-1));
  EXPECT_FALSE(a.change.has(0));
  EXPECT_EQ(a.rake.opt(2), std::optional<std::int64_t>(1));
  EXPECT_EQ(a.madehandspreflop, std::optional<std::string>("h100000000"));
  EXPECT_FALSE(a.madehandsflop.has_value());
  EXPECT_EQ(a.madehandsriver, std::optional<std::string>("r300000000"));
  for (int s = 0; s < 10; ++s) EXPECT_TRUE(a.stack.has(s)) << s;  // all ten written
  EXPECT_EQ(a.stack[3], 1000);
  // Seat 7 is not in the file, yet its stack is written as 0 because stacks are stored for all ten
  // seats. The fold values below behave differently and stay absent for an empty seat, since 0 is
  // a real value there.
  EXPECT_EQ(a.stack[7], 0);
  EXPECT_EQ(a.fold.opt(0), std::optional<std::int64_t>(0));
  EXPECT_EQ(a.fold.opt(2), std::optional<std::int64_t>(99));
  EXPECT_FALSE(a.fold.has(5));  // no player there

  const HandRow& c = hands[1];
  EXPECT_FALSE(c.sbplayer.has_value());
  EXPECT_EQ(c.board, std::optional<std::string>("THJHQH7S2C"));
}

TEST_F(SessionWriterTest, ChangesAndRakeOnlyInCashSessions) {
  SessionFileBuilder b = plainSession(0, 3);
  FixtureHand h = foldedToBigBlindHand(3);
  h.extraHeader["ch2"] = "1";
  h.extraHeader["ra2"] = "-3";  // would fail a cash session
  b.hand(h);
  prepare("Tour", sessionEntry(kDate, "SNG"), b.build());
  ASSERT_EQ(store("Tour"), kAdded);
  std::vector<HandRow> hands = storedHands("Tour");
  ASSERT_EQ(hands.size(), 1u);
  // An empty mask means that no seat has a value. In a cash session the same header would have
  // ended the hands, so storing at all shows that the rake was not checked here.
  EXPECT_EQ(hands[0].change.mask(), 0);
  EXPECT_EQ(hands[0].rake.mask(), 0);
}

TEST_F(SessionWriterTest, ActionsAreStoredStreetByStreet) {
  SessionFileBuilder b = plainSession(0, 3);
  FixtureHand h = foldedToBigBlindHand(3);
  // Each action is given as code, seat, amount, with the seat and amount optional. Its position in
  // the street, from 1, becomes its number.
  h.streets = {
      {{-1}, {1, 1, 1}, {2, 2, 2}, {0}, {23, 0}, {5, 0, 2}, {5, 1, 1}, {4, 2}, {29}, {24, 0}},
      {{0}, {7, 1, -5}, {3, 2}, {5, 0, 4}, {89}, {9}},
  };
  b.hand(h);
  // A street ends at a missing number even when later numbers exist.
  PlistValue file = b.build();
  // The first key selects hand 1, the second its street 1.
  PlistValue& flop = *file.find("1")->find("1");
  flop.erase("5");  // the code 89 record; "6" (9) and "7" (99) stay
  prepare("T1", sessionEntry(kDate), file);
  ASSERT_EQ(store("T1"), kAdded);
  std::vector<HandRow> hands = storedHands("T1", true);
  ASSERT_EQ(hands.size(), 1u);
  // The rows hold number, street, code, amount, seat, so the last two are swapped against the
  // input: {5, 0, 2} in sixth place becomes {6, 0, 5, 2, 0}. Numbers 4 and 5 are missing because
  // codes 0 and 23 make no record and later actions are not renumbered.
  const std::vector<ActionRow> expected = {
      // street 0: -1, 0, 23, 29 and 24 make no record; numbers keep their gaps
      {2, 0, 1, 1, 1}, {3, 0, 2, 2, 2}, {6, 0, 5, 2, 0}, {7, 0, 5, 1, 1}, {8, 0, 4, 0, 2},
      // street 1: a negative amount is stored as 0
      {2, 1, 7, 0, 1}, {3, 1, 3, 0, 2}, {4, 1, 5, 4, 0},
  };
  EXPECT_EQ(hands[0].actions, expected);
}

TEST_F(SessionWriterTest, ActionRecordLimits) {
  SessionFileBuilder b = plainSession(1, 3);
  PlistValue file = b.build();
  PlistValue& street0 = *file.find("1")->find("0");
  // 100 bets on the street (numbers 1..100), a 101st that is never read,
  // and no closing 99.
  for (int a = 1; a <= 101; ++a) {
    // Writing numbers 1 to 101 also replaces the records the plain hand had in those places.
    PlistValue rec = PlistValue::dict();
    rec.set("ac", "7");
    // The amount equals the action's number, so the checks can tell which record ended up in which
    // place.
    rec.set("am", std::to_string(a));
    rec.set("pl", "1");
    street0.set(std::to_string(a), rec);
  }
  // Street "1": the action without a code ends the street; one without "pl"
  // is seat 0.
  PlistValue flop = PlistValue::dict();
  PlistValue seatless = PlistValue::dict();
  seatless.set("ac", "98");
  flop.set("1", seatless);
  PlistValue noCode = PlistValue::dict();
  noCode.set("am", "5");
  flop.set("2", noCode);
  // A sound record after the broken one; it must not be stored, since the street has ended by
  // then.
  PlistValue after = PlistValue::dict();
  after.set("ac", "7");
  flop.set("3", after);
  file.find("1")->set("1", flop);
  prepare("T1", sessionEntry(kDate), file);
  ASSERT_EQ(store("T1"), kAdded);
  std::vector<HandRow> hands = storedHands("T1", true);
  ASSERT_EQ(hands.size(), 1u);
  const std::vector<ActionRow>& actions = hands[0].actions;
  // 100 from street 0 plus one from street 1. The limit ends the street and not the hand,
  // otherwise street 1 would be missing.
  ASSERT_EQ(actions.size(), 101u);
  EXPECT_EQ(actions[99].actionid, 100);
  EXPECT_EQ(actions[99].amount, 100);
  EXPECT_EQ(actions[100], (ActionRow{1, 1, 98, 0, 0}));
}

TEST_F(SessionWriterTest, SeatIndexesOutsideTheTableNameNoSeat) {
  SessionFileBuilder b = plainSession(0, 3);
  FixtureHand h = foldedToBigBlindHand(3);
  // Tries a blind above the ten seats, a negative one and a button far out of range. The hand is
  // still stored; these fields are merely left without a value.
  h.smallBlindSeat = 12;  // below 16 but no seat
  h.bigBlindSeat = -3;
  h.buttonSeat = 40;
  h.streets[0].push_back({88, -2});
  b.hand(h);
  prepare("T1", sessionEntry(kDate), b.build());
  ASSERT_EQ(store("T1"), kAdded);
  std::vector<HandRow> hands = storedHands("T1", true);
  ASSERT_EQ(hands.size(), 1u);
  EXPECT_FALSE(hands[0].sbplayer.has_value());
  EXPECT_FALSE(hands[0].bbplayer.has_value());
  EXPECT_FALSE(hands[0].btplayer.has_value());
  EXPECT_EQ(hands[0].actions.back().seat, -2);  // stored as read
}

// A commit that fails leaves the session marked "N", so the next import
// stores it; the older record is untouched.
TEST_F(SessionWriterTest, FailedCommitLeavesTheSessionMarkedForTheNextImport) {
  prepare("T1", sessionEntry(kDate), plainSession(2).build());
  ASSERT_EQ(store("T1"), kAdded);
  prepare("T1", sessionEntry(kDate), plainSession(4).build());
  // Puts the new "N" on disk before the failure. The first store left the file without a mark, so
  // without this line the check on the disk state would not find "N".
  ASSERT_TRUE(support_.writeSupportDict());

  // Makes the next save fail and no later one, so it must be set after the first store. The retry
  // further down then succeeds without being reset.
  contexts_.parserThreadSessionsWriterMOC().failNextSaveForTesting();
  EXPECT_EQ(store("T1"), kRefused);
  EXPECT_EQ(parseState("T1"), "N");
  EXPECT_EQ(parseStateOnDisk("T1"), std::optional<std::string>("N"));
  EXPECT_EQ(storedHands("T1").size(), 2u);

  // Nothing is prepared again: the mark that survived is enough for the same entry and file to be
  // stored.
  EXPECT_EQ(store("T1"), kUpdated);
  EXPECT_EQ(storedHands("T1").size(), 4u);
  EXPECT_EQ(parseState("T1"), "");

  // A new session whose commit fails is not stored at all, and is stored
  // by the next try.
  prepare("New", sessionEntry(kDate), plainSession(1).build());
  contexts_.parserThreadSessionsWriterMOC().failNextSaveForTesting();
  EXPECT_EQ(store("New"), kRefused);
  EXPECT_TRUE(storedSessions("New").empty());
  EXPECT_EQ(parseState("New"), "N");
  // Counts as added, not updated, since the failed try left no record behind.
  EXPECT_EQ(store("New"), kAdded);
}

// A crash while storing leaves "ps" "S" (in memory, and on disk when
// SupportDict was written meanwhile). That store is redone.
TEST_F(SessionWriterTest, StoreCutShortIsRedone) {
  prepare("T1", sessionEntry(kDate), plainSession(2).build());
  ASSERT_EQ(store("T1"), kAdded);
  // The third argument sets the mark to "S" in place of the default. The writer treats it as a
  // session still due, as it does "N".
  prepare("T1", sessionEntry(kDate, "Cash", "S"), plainSession(3).build());
  EXPECT_EQ(store("T1"), kUpdated);
  EXPECT_EQ(storedHands("T1").size(), 3u);
  EXPECT_EQ(parseState("T1"), "");

  // After a restart: SupportDict read from disk with the "S".
  prepare("T1", sessionEntry(kDate, "Cash", "S"), plainSession(5).build());
  ASSERT_TRUE(support_.writeSupportDict());
  // A separate SupportDict with its own memory, so the "S" can only have come from the file
  // written above. The stores stay open; just the dictionary and the writer are new.
  SupportDict restarted(dir_.str());
  ASSERT_EQ(restarted.readSupportDict(), SupportDict::ReadStatus::Loaded);
  SessionWriter writer(contexts_, restarted);
  Outcome o;
  o.answer = writer.updateSessionsDatabase("T1", &o.updated, &o.added);
  EXPECT_EQ(o, kUpdated);
  EXPECT_EQ(storedHands("T1").size(), 5u);
}

TEST_F(SessionWriterTest, CurrentSessionRecord) {
  prepare("T1", sessionEntry(kDate), plainSession(2).build());
  ASSERT_EQ(store("T1"), kAdded);
  // Storing a session does not make it the current one; getAndRetainSessionsObjectFor has to be
  // called for that.
  EXPECT_EQ(writer_.currentSessionsObject(), nullptr);
  EXPECT_FALSE(writer_.getAndRetainSessionsObjectFor("unknown"));
  EXPECT_EQ(writer_.currentSessionsObject(), nullptr);
  ASSERT_TRUE(writer_.getAndRetainSessionsObjectFor("T1"));
  ASSERT_NE(writer_.currentSessionsObject(), nullptr);
  EXPECT_EQ(writer_.currentSessionsObject()->sessionid, "T1");
  EXPECT_EQ(writer_.currentSessionsObject()->players.size(), 3u);
  // A second call replaces the first; a miss leaves none.
  EXPECT_FALSE(writer_.getAndRetainSessionsObjectFor("unknown"));
  EXPECT_EQ(writer_.currentSessionsObject(), nullptr);
  ASSERT_TRUE(writer_.getAndRetainSessionsObjectFor("T1"));
  // The pointer is null after the release, so a caller must not keep using a record it fetched
  // earlier.
  writer_.releaseSessionsObject();
  EXPECT_EQ(writer_.currentSessionsObject(), nullptr);
}

}  // namespace
}  // namespace tarnwick
