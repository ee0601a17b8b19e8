/*
 * Exercises SupportDict by changing it through one object and then looking at "sessions.plist" and
 * its ".bak" directly, or through a second object that reads them as a launch would. Setters
 * change the dictionary in memory and writeSupportDict brings the file up to date, so what a test
 * sees on disk depends on the writes made before it looks. SessionEntry values are built apart and
 * copied in or compared by their plist keys. The fixture gives a test its own scratch folder and
 * catches log lines in a global list; the coalescing tests at the end do without it and make their
 * own folders.
 */
#include "model/SupportDict.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "common/TestSupport.h"
#include "platform/fs/AtomicFile.h"
#include "platform/log/Log.h"
#include "platform/time/LocalTime.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;

// Guards g_log, because the sink can be called from whichever thread is writing, and one test
// writes from four threads at once.
std::mutex g_logMutex;
std::vector<std::string> g_log;
void captureLog(std::string_view tag, std::string_view message) {
  std::lock_guard g(g_logMutex);
  g_log.push_back(std::string(tag) + ": " + std::string(message));
}

// Gives a test an empty data folder and routes the log into g_log, where the failed-write test
// looks for its message.
class SupportDictTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The list is global and outlives a test. Without clearing it, a check of the last line could
    // be met by a line an earlier test left.
    g_log.clear();
    setLogSink(&captureLog);
  }
  // Takes captureLog out again, so that later tests do not go on filling g_log.
  void TearDown() override { setLogSink(nullptr); }

  // An entry with one file record at index 0: path, size and hand number. An empty `ps` leaves the
  // key out altogether, which parseState() reads as Stored, whereas the default "N" reads as New.
  // The hero's name holds a two-byte UTF-8 letter, so tests that write and read the entry also
  // cover text beyond ASCII.
  static SessionEntry sampleEntry(const std::string& dt, const std::string& ps = "N") {
    SessionEntry e;
    e.set("dt", dt);
    e.set("sn", "PS");
    e.set("st", "Cash");
    e.set("pn", "Jos\xC3\xA9");
    if (!ps.empty()) e.set("ps", ps);
    e.setFileRecord(0, "/hh/a.txt", "1234", "27853167512");
    return e;
  }

  testing::ScratchDir dir_;
};

TEST_F(SupportDictTest, RoundTripThroughTheBinaryFile) {
  // The id is a key of the dictionary, so its spaces, apostrophe, dollar signs, slashes and colons
  // must come back unchanged.
  const std::string id = "Aludra IV Hold'em No Limit ($0.01/$0.02) - 2009/05/12 14:30:00 ET";
  {
    SupportDict sd(dir_.str());
    // No file yet is a state of its own, apart from Unreadable, and the object can be filled and
    // written after it.
    EXPECT_EQ(sd.readSupportDict(), SupportDict::ReadStatus::Missing);
    ASSERT_TRUE(sd.setEntry(id, sampleEntry("2009/05/12 14:30")));
    SessionEntry storing = sampleEntry("2010/01/02 03:04", "S");
    ASSERT_TRUE(sd.setEntry("123456789", storing));
    sd.setFileSession("HH20090512 Aludra IV.txt", id);
    sd.addSkipped("late.txt", "/hh/late.txt");
    sd.setSummaryFile("555555555", "/hh/summary.txt");
    sd.setFolder("101", "/data/Jos\xC3\xA9's \"hands\" 100%/");
    sd.setCurrent(id);
    sd.setDbVersion("7");
    sd.setFfVersion("3");
    sd.setTypeCount(0, 12);
    sd.setTypeCount(3, 0);
    // Entries sit at the top level of the dictionary beside maps such as "files". Accepting this
    // id would put a session where the file map is kept.
    EXPECT_FALSE(sd.setEntry("files", sampleEntry("2009/05/12 14:30")));  // special key
    ASSERT_TRUE(sd.writeSupportDict());
  }
  auto bytes = readWholeFile(dir_.str() + "/sessions.plist");
  ASSERT_TRUE(bytes);
  // These eight bytes open a binary property list, so this tells the binary form from the XML one.
  EXPECT_EQ(bytes->substr(0, 8), "bplist00");

  SupportDict back(dir_.str());
  EXPECT_EQ(back.readSupportDict(), SupportDict::ReadStatus::Loaded);
  // "123456789" comes first although it was set second, and the special keys of the same level,
  // "files" and "current" among them, are not listed as sessions.
  EXPECT_EQ(back.sessionIds(), (std::vector<std::string>{"123456789", id}));
  EXPECT_EQ(*back.entry(id), sampleEntry("2009/05/12 14:30"));
  // A store cut short ("S") is done again ("N").
  EXPECT_EQ(back.entryValue("123456789", "ps"), "N");
  EXPECT_EQ(back.fileSession("HH20090512 Aludra IV.txt"), id);
  EXPECT_FALSE(back.fileSession("other.txt").has_value());
  EXPECT_TRUE(back.isSkipped("late.txt"));
  EXPECT_EQ(back.summaryFiles().at("555555555"), "/hh/summary.txt");
  EXPECT_EQ(back.folders().at("101"), "/data/Jos\xC3\xA9's \"hands\" 100%/");
  EXPECT_EQ(back.current(), id);
  EXPECT_EQ(back.dbVersion(), "7");
  EXPECT_EQ(back.ffVersion(), "3");
  EXPECT_EQ(back.typeCount(0), 12);
  // A stored zero is a count and differs from a count that was not stored: type 3 gives 0, type 1
  // gives no value.
  EXPECT_EQ(back.typeCount(3), 0);
  EXPECT_FALSE(back.typeCount(1).has_value());
  EXPECT_FALSE(back.entry("files").has_value());
}

// File records are numbered from 0. Record 1 makes the count 2, and a summary added after it takes
// the next index, 2.
TEST_F(SupportDictTest, EntryFileRecords) {
  SessionEntry e = sampleEntry("2009/05/12 14:30");
  e.setFileRecord(1, "/hh/b.txt", "99", "27853167600");
  EXPECT_EQ(e.fileCount(), 2);
  EXPECT_EQ(e.filePath(1), "/hh/b.txt");
  EXPECT_EQ(e.fileSize(1), "99");
  EXPECT_EQ(e.fileHand(0), "27853167512");
  ASSERT_TRUE(e.addSummaryFile("/hh/summary.txt"));
  EXPECT_EQ(e.filePath(2), "/hh/summary.txt");
  // A summary adds a path but no size, so a reader of the records must expect an "f" key without
  // its "s" key.
  EXPECT_FALSE(e.has("s2"));

  SessionEntry summaryOnly;
  ASSERT_TRUE(summaryOnly.addSummaryFile("/hh/s.txt"));
  EXPECT_EQ(summaryOnly.get("f1"), "/hh/s.txt");  // counted from "f1"
  // The first summary took "f1", so this loop fills "f2" up to the index kMaxFiles - 1 and the
  // next one is refused. With a limit of 4, say, it would add "f2" and "f3", and "f4" would be one
  // too many.
  for (int n = 2; n < SessionEntry::kMaxFiles; ++n) ASSERT_TRUE(summaryOnly.addSummaryFile("x"));
  EXPECT_FALSE(summaryOnly.addSummaryFile("one too many"));
}

// The named accessors read and write the keys "sessions.plist" has always
// held; a file written by an earlier version reads the same.
TEST_F(SupportDictTest, EntryAccessorsKeepTheStoredKeys) {
  SessionEntry e;
  e.setDate("2010/05/02 21:42");
  e.setHeroName("Hero");
  e.setSeats(9);
  e.setTournamentWinner("Ann");
  e.setFinalTableHand(12);
  e.setStackDepth("ds");
  e.setSpeed("tu");
  e.setTier("ti");
  e.setSessionType("SNG");
  e.setSite("FF");
  e.setParseState(SessionEntry::ParseState::New);
  e.setPlayerCount(6);
  e.setLimitStakes("$1/$2");
  e.setRealMoney(true);
  e.setCurrency(2);
  e.setGame("nl");
  e.setLiveTable("3");
  e.setError("corrupted");
  e.setWritersPending();
  // The expected entry is spelled out with raw keys. A setter and getter that agreed on a wrong
  // key would pass a test of one against the other, but would not match this.
  PlistValue stored = PlistValue::dict();
  for (auto [k, v] : {std::pair{"dt", "2010/05/02 21:42"}, {"pn", "Hero"}, {"sc", "9"},
                      {"tw", "Ann"}, {"ft", "12"}, {"m1", "ds"}, {"m2", "tu"}, {"m3", "ti"},
                      {"st", "SNG"}, {"sn", "FF"}, {"ps", "N"}, {"pc", "6"}, {"ll", "$1/$2"},
                      {"rm", "1"}, {"cs", "2"}, {"gt", "nl"}, {"table", "3"},
                      {"error", "corrupted"}, {"ix", "1"}})
    stored.set(k, PlistValue(v));
  // Comparing whole dictionaries also catches a setter that writes a key besides its own.
  EXPECT_EQ(e.plist(), stored);

  // The hero's seat was not among the setters used above, so its key is put in by hand.
  stored.set("hs", PlistValue("4"));
  // Reads the hand-made dictionary rather than `e`, so the getters are checked against the stored
  // keys and not against the setters.
  const SessionEntryView read(stored);
  EXPECT_EQ(read.date(), "2010/05/02 21:42");
  EXPECT_EQ(read.heroName(), "Hero");
  EXPECT_EQ(read.sessionType(), "SNG");
  EXPECT_FALSE(read.isCash());
  EXPECT_EQ(read.site(), "FF");
  EXPECT_TRUE(read.isFullTilt());
  EXPECT_TRUE(read.hasStoreFacts());
  EXPECT_EQ(read.seats(), 9);
  EXPECT_TRUE(read.realMoney());
  EXPECT_EQ(read.currency(), 2);
  EXPECT_EQ(read.limitStakes(), "$1/$2");
  EXPECT_EQ(read.noLimitBlinds(), std::nullopt);
  EXPECT_EQ(read.stackDepth(), "ds");
  EXPECT_EQ(read.speed(), "tu");
  EXPECT_EQ(read.game(), "nl");
  EXPECT_EQ(read.heroSeat(), 4);
  EXPECT_EQ(read.liveTable(), "3");
  EXPECT_EQ(read.error(), "corrupted");
  EXPECT_TRUE(read.writersPending());

  // On an entry without keys the numbers come back as no value rather than 0, so a caller can tell
  // unknown from zero; the yes-or-no questions answer false.
  const SessionEntry empty;
  EXPECT_FALSE(empty.hasStoreFacts());
  EXPECT_EQ(empty.seats(), std::nullopt);
  EXPECT_EQ(empty.currency(), std::nullopt);
  EXPECT_EQ(empty.heroSeat(), std::nullopt);
  EXPECT_EQ(empty.liveTable(), std::nullopt);
  EXPECT_FALSE(empty.realMoney());
  EXPECT_FALSE(empty.hasError());
  EXPECT_FALSE(empty.writersPending());

  using PS = SessionEntry::ParseState;
  // The null row sets no "ps" at all: Stored is expressed by the key's absence. A mark that is not
  // known, such as "X", reads as Other instead of passing for one of the known states.
  const std::pair<const char*, PS> states[] = {
      {nullptr, PS::Stored}, {"N", PS::New}, {"S", PS::Storing}, {"", PS::Other}, {"X", PS::Other}};
  for (const auto& [mark, state] : states) {
    SessionEntry s;
    if (mark) s.set("ps", mark);
    EXPECT_EQ(s.parseState(), state) << (mark ? mark : "(none)");
  }
  e.setParseState(PS::Storing);
  EXPECT_EQ(e.get("ps"), "S");
  // Going back to Stored must erase the key. A leftover "S" would still read as Storing.
  e.setParseState(PS::Stored);
  EXPECT_FALSE(e.has("ps"));
  e.clearWritersPending();
  EXPECT_FALSE(e.has("ix"));
}

// Unlike setEntry, updateEntry does not create: for an unknown id it returns false and leaves no
// entry behind. A special key such as "files" is refused as well.
TEST_F(SupportDictTest, UpdateEntryChangesOnlyAnExistingEntry) {
  SupportDict sd(dir_.str());
  ASSERT_TRUE(sd.setEntry("T1", sampleEntry("2009/05/12 14:30")));
  auto storing = [](SessionEntry& e) { e.setParseState(SessionEntry::ParseState::Storing); };
  EXPECT_TRUE(sd.updateEntry("T1", storing));
  EXPECT_EQ(sd.entryValue("T1", "ps"), "S");
  EXPECT_EQ(sd.entryValue("T1", "pn"), "Jos\xC3\xA9");  // the rest stays
  EXPECT_FALSE(sd.updateEntry("Missing", storing));
  EXPECT_FALSE(sd.hasEntry("Missing"));
  EXPECT_FALSE(sd.updateEntry(SupportDict::kFiles, storing));
}

// Once asked to, the dictionary tells which keys each change touched (a
// reader brings what it made of them up to date from that), and only
// changes: the same value again is none.
TEST_F(SupportDictTest, TheChangesKeptAreTheKeysChanged) {
  SupportDict sd(dir_.str());
  sd.readSupportDict();
  ASSERT_TRUE(sd.setEntry("a", sampleEntry("2009/05/12 14:30")));
  sd.setFileSession("a.txt", "a");
  // Recording starts here. The entry and file set before it are not reported, which is why the
  // first case, doing nothing, expects no keys.
  sd.keepChanges();
  using Keys = std::set<std::string, std::less<>>;
  // The rows run in order on one dictionary and lean on each other: "b" is made, renamed to Bob,
  // renamed to Bob again without effect, then stripped of the name and removed. Moving a row can
  // change what later rows should report.
  const struct {
    const char* change;
    std::function<void()> make;
    Keys keys;
    // Set for modify(), whose callback gets the whole dictionary and could touch anything. No keys
    // are listed then, so a reader that looked at `keys` alone would miss the change.
    bool all;
  } cases[] = {
      {"nothing", [] {}, {}, false},
      {"an entry made", [&] { sd.setEntry("b", sampleEntry("2010/01/02 03:04")); }, {"b"}, false},
      {"an entry changed in place",
       [&] { sd.updateEntry("a", [](SessionEntry& e) { e.setError("format"); }); }, {"a"}, false},
      {"an entry's value", [&] { sd.setEntryValue("b", "pn", "Bob"); }, {"b"}, false},
      {"the same value again", [&] { sd.setEntryValue("b", "pn", "Bob"); }, {}, false},
      {"an entry's value erased", [&] { sd.eraseEntryValue("b", "pn"); }, {"b"}, false},
      {"an entry removed", [&] { sd.removeEntry("b"); }, {"b"}, false},
      {"a file's session", [&] { sd.setFileSession("b.txt", "a"); }, {"files"}, false},
      {"a file skipped",
       [&] { sd.addSkipped("c.txt", "/hh/c.txt", {"empty", 0, 1}); }, {"skipped", "reasons"},
       false},
      {"a skipped file let go", [&] { sd.removeSkippedFile("c.txt", "/hh/c.txt"); },
       {"skipped", "reasons"}, false},
      {"a summary's record", [&] { sd.setSummaryFile("123", "/hh/s.txt"); }, {"sfiles"}, false},
      {"the current session", [&] { sd.setCurrent("a"); }, {"current"}, false},
      {"a change of anything", [&] { sd.modify([](PlistValue&) {}); }, {}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.change);
    c.make();
    // Taking the changes also empties the record. Otherwise the "b" of one row would still be
    // there in the next, which expects none.
    const SupportDict::Changes changes = sd.takeChanges();
    EXPECT_EQ(changes.keys, c.keys);
    EXPECT_EQ(changes.all, c.all);
  }
}

TEST_F(SupportDictTest, UnreadableFileFallsBackToTheBackup) {
  const std::string main = dir_.str() + "/sessions.plist";
  const std::string bak = main + ".bak";
  {
    SupportDict sd(dir_.str());
    sd.readSupportDict();
    sd.setCurrent("first");
    ASSERT_TRUE(sd.writeSupportDict());
    EXPECT_FALSE(fs::exists(bak));  // nothing to keep yet
    sd.setCurrent("second");
    ASSERT_TRUE(sd.writeSupportDict());
    // This write must not touch the files either. If it went through the usual replacement, the
    // backup would become "second" and the check for "first" below would fail.
    EXPECT_TRUE(sd.writeSupportDict().ok);  // nothing changed: nothing to do
  }
  {
    // The backup is the previous good file.
    auto b = PlistValue::readFile(bak);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->str("current"), "first");
  }

  // A damaged file: the backup is read, and a later write keeps that backup
  // rather than replacing it with the damaged file.
  ASSERT_TRUE(writeFileAtomically(main, "bplist00 damaged"));
  {
    SupportDict sd(dir_.str());
    EXPECT_EQ(sd.readSupportDict(), SupportDict::ReadStatus::FromBackup);
    EXPECT_EQ(sd.current(), "first");
    sd.setCurrent("third");
    ASSERT_TRUE(sd.writeSupportDict());
    EXPECT_EQ(PlistValue::readFile(bak)->str("current"), "first");
    EXPECT_EQ(PlistValue::readFile(main)->str("current"), "third");
  }

  // Main file missing, backup present (a crash between the two renames).
  fs::remove(main);
  {
    SupportDict sd(dir_.str());
    EXPECT_EQ(sd.readSupportDict(), SupportDict::ReadStatus::FromBackup);
    EXPECT_EQ(sd.current(), "first");
  }

  // Neither readable: empty, and said so.
  ASSERT_TRUE(writeFileAtomically(main, "<plist><dict><key>a</key>"));
  // Both files have to be broken here, since a readable backup would give FromBackup.
  ASSERT_TRUE(writeFileAtomically(bak, "not a plist"));
  {
    SupportDict sd(dir_.str());
    EXPECT_EQ(sd.readSupportDict(), SupportDict::ReadStatus::Unreadable);
    // After Unreadable the dictionary is empty, with nothing kept from the part of the file that
    // could be parsed.
    EXPECT_TRUE(sd.snapshot().dictItems().empty());
  }
  // A top level that is not a dictionary is unreadable too.
  PlistValue array = PlistValue::array();
  // This file is well-formed, so the refusal comes from the kind of its top level. The backup is
  // removed so that it cannot stand in.
  array.append("x");
  ASSERT_TRUE(array.writeFile(main));
  fs::remove(bak);
  {
    SupportDict sd(dir_.str());
    EXPECT_EQ(sd.readSupportDict(), SupportDict::ReadStatus::Unreadable);
  }
}

TEST_F(SupportDictTest, FailedWriteIsReportedAndRetried) {
  SupportDict sd(dir_.str());
  sd.readSupportDict();
  sd.setCurrent("a");
  // A folder where the file must go: the rename fails (even as root).
  fs::create_directories(dir_ / "sessions.plist" / "blocker");
  SupportDict::WriteResult r = sd.writeSupportDict();
  EXPECT_FALSE(r.ok);
  EXPECT_FALSE(r.error.empty());
  {
    std::lock_guard g(g_logMutex);
    ASSERT_FALSE(g_log.empty());
    // Looks at the last line logged, so the write's failure must be reported after anything else
    // the attempt logs.
    EXPECT_NE(g_log.back().find("SupportDict write"), std::string::npos);
  }
  // Nothing changed since, but the failed state is not taken as written.
  fs::remove_all(dir_ / "sessions.plist");
  // An unchanged dictionary normally skips the write and still reports success. Had the failed
  // attempt marked the state as written, this call would succeed with no file there, so the file
  // itself is read next.
  ASSERT_TRUE(sd.writeSupportDict());
  EXPECT_EQ(PlistValue::readFile(sd.filePath())->str("current"), "a");

  // A data folder that cannot be created.
  ASSERT_TRUE(writeFileAtomically((dir_ / "file").string(), "x"));
  // "file" is a regular file, so no folder can be made below it. Constructing and changing the
  // object still works; the failure shows in the write's result.
  SupportDict nowhere((dir_ / "file" / "data").string());
  nowhere.setCurrent("b");
  EXPECT_FALSE(nowhere.writeSupportDict().ok);
}

// A write that failed after the backup was taken (a full disk) leaves the
// backup and the file one file: the next write keeps it as the backup and
// leaves nothing else behind.
TEST_F(SupportDictTest, AWriteAfterAFailedOneLeavesNoTemporaryFile) {
  SupportDict sd(dir_.str());
  sd.readSupportDict();
  sd.setCurrent("a");
  ASSERT_TRUE(sd.writeSupportDict());
  const std::string main = sd.filePath(), bak = sd.backupPath();
  fs::remove(bak);
  // Builds the state by hand: two names for one file. On POSIX, renaming one name of a file onto
  // another name of the same file succeeds but leaves both, so a backup put in place by such a
  // rename would leave its temporary name in the folder.
  fs::create_hard_link(main, bak);
  sd.setCurrent("b");
  ASSERT_TRUE(sd.writeSupportDict());
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir_.path())) names.insert(e.path().filename().string());
  EXPECT_EQ(names, (std::set<std::string>{"sessions.plist", "sessions.plist.bak"}));
  // The backup still holds "a" although both names shared one file before the write. That works
  // because the new content goes into a new file; writing in place would have changed the backup
  // too.
  EXPECT_EQ(PlistValue::readFile(bak)->str("current"), "a");
  EXPECT_EQ(PlistValue::readFile(main)->str("current"), "b");
}

// The files in progress at a stop: the key goes with the last of them, and
// an empty one found in the file goes when it is read.
TEST_F(SupportDictTest, NoEmptyInterruptedKeyIsKept) {
  SupportDict sd(dir_.str());
  sd.setInterrupted("/hh/one/x.txt");
  // Same file name, different folder: files in progress are told apart by their full path, which
  // is why clearing the bare "x.txt" below finds nothing and returns false.
  sd.setInterrupted("/hh/two/x.txt");
  EXPECT_TRUE(sd.clearInterrupted("/hh/one/x.txt"));
  EXPECT_TRUE(sd.snapshot().contains(SupportDict::kInterrupted));
  EXPECT_FALSE(sd.clearInterrupted("x.txt"));
  EXPECT_TRUE(sd.clearInterrupted("/hh/two/x.txt"));
  EXPECT_FALSE(sd.snapshot().contains(SupportDict::kInterrupted));

  PlistValue root = PlistValue::dict();
  // The empty map is written straight to the file, because clearing through SupportDict removes
  // the key with its last file and would not leave one.
  root.set(SupportDict::kInterrupted, PlistValue::dict());
  ASSERT_TRUE(root.writeFile(sd.filePath()));
  SupportDict read(dir_.str());
  read.readSupportDict();
  EXPECT_FALSE(read.snapshot().contains(SupportDict::kInterrupted));
}

// Three independent upkeep steps: dropping sessions that failed with the "euros" error, filling in
// the default folders and making the "s2" folder.
TEST_F(SupportDictTest, LaunchUpkeep) {
  SupportDict sd(dir_.str());
  sd.readSupportDict();
  SessionEntry parserError = sampleEntry("2009/05/12 14:30");
  parserError.set("error", "parser");
  SessionEntry euros = sampleEntry("2009/05/12 14:30");
  euros.set("error", "euros");
  sd.setEntry("kept", parserError);
  sd.setEntry("euro session", euros);
  // The result counts the sessions dropped: one, since the entry with the "parser" error stays.
  EXPECT_EQ(sd.clearEuroErrorSkippedFiles(), 1);
  EXPECT_TRUE(sd.hasEntry("kept"));
  EXPECT_FALSE(sd.hasEntry("euro session"));

  sd.setFolder("3", "/somewhere/else/");
  sd.setFolder("6", "/user/six/");
  sd.setFolder("101", "/user/hundred-one/");
  std::map<std::string, std::string> defaults = {
      {"1", "/h/HandHistory/"}, {"2", "/w/PokerStars/HandHistory/"},
      {"3", "/w/PokerStarsIT/HandHistory/"}, {"4", "/w/PokerStarsFR/HandHistory/"},
      {"5", "/r/demosessions/"}};
  sd.addDefaultHHFolders(defaults);
  auto folders = sd.folders();
  // Five defaults plus the user's "6" and "101" make seven. "3" is in both sets and counts once;
  // there the default replaces what the user's entry held.
  EXPECT_EQ(folders.size(), 7u);
  EXPECT_EQ(folders["3"], "/w/PokerStarsIT/HandHistory/");
  EXPECT_EQ(folders["6"], "/user/six/");
  EXPECT_EQ(folders["101"], "/user/hundred-one/");

  // "s2": created when missing, one level only.
  EXPECT_TRUE(sd.updateAppPrefDatabaseFolders());
  EXPECT_TRUE(fs::is_directory(dir_ / "s2"));
  // Calling it again with the folder already there counts as success, so it can run at each
  // launch.
  EXPECT_TRUE(sd.updateAppPrefDatabaseFolders());
  // Here the data folder's parent is missing as well. The call fails and does not build the chain
  // of folders.
  SupportDict deeper((dir_ / "missing" / "data").string());
  EXPECT_FALSE(deeper.updateAppPrefDatabaseFolders());
  EXPECT_FALSE(fs::exists(dir_ / "missing"));
}

TEST_F(SupportDictTest, RearrangeMovesFlatSessionFilesIntoYearAndMonthFolders) {
  // A fixed present keeps the outcome from depending on the year in which the test runs.
  const time_t now = *parseSessionDate("2012/06/01 12:00");
  // The target folder comes from "dt", with the month written without its leading zero:
  // "2009/05/12" goes to "2009/5". In file names the slashes and colons of an id become dots, so
  // "2010/01/02 03:04:05" ends as "2010.01.02 03.04.05".
  struct Case {
    std::string id, dt, flatName, movedTo;  // movedTo "" = stays flat
  } cases[] = {
      {"123456789", "2009/05/12 14:30", "123456789.plist", "2009/5/123456789.plist"},
      {"Table A 2010/01/02 03:04:05", "2010/01/02 03:04", "Table A 2010.01.02 03.04.05.plist",
       "2010/1/Table A 2010.01.02 03.04.05.plist"},
      // Earlier versions kept "\\" in the name; the file takes today's name.
      {"Back\\slash", "2011/03/04 05:06", "Back\\slash.plist", "2011/3/Back.slash.plist"},
      {"no date", "", "no date.plist", ""},
      {"bad date", "yesterday", "bad date.plist", ""},
  };
  SupportDict sd(dir_.str());
  sd.readSupportDict();
  for (const auto& c : cases) {
    SessionEntry e;
    if (!c.dt.empty()) e.set("dt", c.dt);
    sd.setEntry(c.id, e);
    sd.setFileSession(c.id + ".txt", c.id);
    // The content is the session's id, so the check after the move shows that the right file
    // arrived, not merely some file of that name.
    ASSERT_TRUE(writeFileAtomically((dir_ / c.flatName).string(), c.id));
  }
  // A second file of the first session: its move finds nothing left to move.
  sd.setFileSession("second.txt", "123456789");
  // A file named for a session without an entry is left alone.
  sd.setFileSession("orphan.txt", "orphan");
  ASSERT_TRUE(writeFileAtomically((dir_ / "orphan.plist").string(), "o"));

  sd.rearrangeAppPrefFolder(now);
  for (const auto& c : cases) {
    if (c.movedTo.empty()) {
      EXPECT_TRUE(fs::exists(dir_ / c.flatName)) << c.id;
    } else {
      EXPECT_FALSE(fs::exists(dir_ / c.flatName)) << c.id;
      EXPECT_EQ(readWholeFile((dir_ / c.movedTo).string()), c.id) << c.id;
    }
  }
  EXPECT_TRUE(fs::exists(dir_ / "orphan.plist"));

  // Once a year folder exists nothing moves any more, even flat files left over.
  ASSERT_TRUE(writeFileAtomically((dir_ / "123456789.plist").string(), "late"));
  sd.rearrangeAppPrefFolder(now);
  // The two files now differ in content, which shows both that the flat one stayed and that the
  // one moved earlier was not overwritten.
  EXPECT_EQ(readWholeFile((dir_ / "123456789.plist").string()), "late");
  EXPECT_EQ(readWholeFile((dir_ / "2009/5/123456789.plist").string()), "123456789");
}

TEST_F(SupportDictTest, RearrangeLeavesAFolderWithAnyYearFolderAlone) {
  const time_t now = *parseSessionDate("2012/06/01 12:00");
  // Tries 2000 and the year of `now`. Neither is 2009, the session's own year, so it is not the
  // move's target folder that holds it back.
  for (int year : {2000, 2012}) {
    // A folder for each pass: the year folder made in the first would otherwise also stop the
    // second and hide what 2012 does.
    testing::ScratchDir dir;
    fs::create_directories(dir / std::to_string(year));
    SupportDict sd(dir.str());
    SessionEntry e;
    e.set("dt", "2009/05/12 14:30");
    sd.setEntry("42424242", e);
    sd.setFileSession("a.txt", "42424242");
    ASSERT_TRUE(writeFileAtomically((dir / "42424242.plist").string(), "x"));
    sd.rearrangeAppPrefFolder(now);
    EXPECT_TRUE(fs::exists(dir / "42424242.plist")) << year;
    EXPECT_FALSE(fs::exists(dir / "2009")) << year;
  }
}

TEST_F(SupportDictTest, ConcurrentChangesAndWritesEndWithTheLatestState) {
  SupportDict sd(dir_.str());
  sd.readSupportDict();
  constexpr int kThreads = 4;
  constexpr int kChanges = 25;
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kChanges; ++i) {
        std::string id = "T" + std::to_string(t) + "-" + std::to_string(i);
        sd.setEntry(id, sampleEntry("2009/05/12 14:30"));
        sd.setFileSession(id + ".txt", id);
        // Every third step removes the entry of the step before: i = 3 removes "T0-2" in thread 0.
        // At i = 0 the id ends in "-1" after the dash and matches nothing, so that call is a
        // harmless miss.
        if (i % 3 == 0) sd.removeEntry("T" + std::to_string(t) + "-" + std::to_string(i - 1));
        sd.modify([&](PlistValue& root) { root.set("current", PlistValue(id)); });
        if (!sd.writeSupportDict()) ++failures;
      }
    });
  }
  // The threads use `sd` and `failures` by reference, and the comparison below needs the last
  // write finished.
  for (auto& th : threads) th.join();
  EXPECT_EQ(failures.load(), 0);
  auto onDisk = PlistValue::readFile(sd.filePath());
  ASSERT_TRUE(onDisk);
  // No write follows the join. Each thread writes after its last change, so the file matches only
  // if an older snapshot cannot land on top of a newer one when writes overlap.
  EXPECT_EQ(*onDisk, sd.snapshot());
  // Removing an entry leaves its file listed, so all 4 * 25 = 100 files remain although each
  // thread removed 8 entries (at i = 3, 6, ... 24).
  EXPECT_EQ(sd.files().size(), size_t(kThreads * kChanges));
  // No temporary files are left behind.
  for (auto& e : fs::directory_iterator(dir_.path())) {
    std::string name = e.path().filename().string();
    EXPECT_TRUE(name == "sessions.plist" || name == "sessions.plist.bak") << name;
  }
}

}  // namespace
}  // namespace tarnwick

namespace tarnwick {
namespace {

// Setting what is already there, or erasing what is not, or reading the
// file, leaves nothing to write: an import that finds nothing new does not rewrite a dictionary of
// thousands of sessions (the file is removed behind the object's back to
// see whether a write comes).
TEST(SupportDictCoalescing, UnchangedValuesLeaveNothingToWrite) {
  testing::ScratchDir dir;
  SupportDict sd(dir.str());
  SessionEntry e;
  e.set("dt", "2009/05/12 14:30");
  e.set("ps", "N");
  sd.setEntry("a", e);
  sd.setFolder("101", "/hh");
  sd.setFileSession("HH1.txt", "a");
  sd.setCurrent("a");
  ASSERT_TRUE(sd.writeSupportDict());
  {
    // Read back, it holds nothing the file does not.
    SupportDict again(dir.str());
    // The read has to come before the file is removed; from then on the object relies on what it
    // holds in memory.
    ASSERT_EQ(again.readSupportDict(), SupportDict::ReadStatus::Loaded);
    ASSERT_TRUE(std::filesystem::remove(sd.filePath()));
    again.setFolder("101", "/hh");
    ASSERT_TRUE(again.writeSupportDict());
    // The write reported success, yet the file is still gone: that is how a skipped write shows
    // here.
    EXPECT_FALSE(std::filesystem::exists(sd.filePath()));
  }

  sd.setFolder("101", "/hh");
  sd.setFileSession("HH1.txt", "a");
  sd.setCurrent("a");
  // Setting an equal value still returns true, while erasing or removing something absent returns
  // false. Neither result may be taken as a sign that there is something to write.
  EXPECT_TRUE(sd.setEntryValue("a", "ps", "N"));
  EXPECT_FALSE(sd.eraseEntryValue("a", "pc"));
  EXPECT_FALSE(sd.removeFile("HH2.txt"));
  EXPECT_FALSE(sd.removeFolder("102"));
  // Clearing what was not set, and setting a flag to false that was not there, must not add a key,
  // since that would count as a change.
  sd.clearAddingCancelled();
  sd.setRebuilding(false);
  ASSERT_TRUE(sd.writeSupportDict());
  EXPECT_FALSE(std::filesystem::exists(sd.filePath()));

  struct Change {
    const char* what;
    std::function<void()> apply;
    std::function<bool(const SupportDict&)> onDisk;
  };
  // The rows build on one another: the third erases the "ps" that the second set. The first also
  // has to bring back the file removed above.
  const Change changes[] = {
      {"folder", [&] { sd.setFolder("101", "/other"); },
       [](const SupportDict& d) { return d.folders().at("101") == "/other"; }},
      {"entry value", [&] { sd.setEntryValue("a", "ps", "S"); },
       [](const SupportDict& d) { return d.entryValue("a", "ps") == "N"; }},  // read back as N
      {"erased value", [&] { sd.eraseEntryValue("a", "ps"); },
       [](const SupportDict& d) { return d.entryValue("a", "ps").empty(); }},
      {"current", [&] { sd.clearCurrent(); },
       [](const SupportDict& d) { return d.current().empty(); }},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    c.apply();
    ASSERT_TRUE(sd.writeSupportDict());
    SupportDict onDisk(dir.str());
    // Loaded, rather than Missing, shows that the write really produced a file.
    ASSERT_EQ(onDisk.readSupportDict(), SupportDict::ReadStatus::Loaded);
    EXPECT_TRUE(c.onDisk(onDisk));
  }
}

TEST(SupportDictCoalescing, WritesAtMostOncePerIntervalAndFlushesPending) {
  testing::ScratchDir dir;
  SupportDict sd(dir.str());
  SessionEntry e;
  e.set("dt", "2009/05/12 14:30");
  sd.setEntry("a", e);
  // Writes "a" and starts the interval, so the next change falls inside it.
  ASSERT_TRUE(sd.setWriteCoalescing(3600));  // switching on writes what is pending
  sd.setEntry("b", e);
  // Success here means accepted, not on disk: "b" is held back until the interval ends or
  // coalescing is switched off. A separate object is needed to see that, as `sd` itself already
  // has "b".
  ASSERT_TRUE(sd.writeSupportDict());  // coalesced: still pending
  {
    SupportDict onDisk(dir.str());
    onDisk.readSupportDict();
    EXPECT_TRUE(onDisk.hasEntry("a"));
    EXPECT_FALSE(onDisk.hasEntry("b"));
  }
  // An interval of 0 turns coalescing off. What was held back must go out at this point, or "b"
  // would be lost if no later write came.
  ASSERT_TRUE(sd.setWriteCoalescing(0));  // flushes
  SupportDict onDisk(dir.str());
  onDisk.readSupportDict();
  EXPECT_TRUE(onDisk.hasEntry("b"));
}

}  // namespace
}  // namespace tarnwick
