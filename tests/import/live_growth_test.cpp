// A live table's file grows hand by hand while timer imports run: whatever
// the imports along the way stored only of the new hands, the data folder at
// the end is the one a single import of the finished file makes: the same
// sessions, hands, actions, players and ranges, index, statistics and
// results rows, SupportDict entries and session files. A file replaced by
// other hands, or cut back, is imported whole again.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "../../bench/support/HistoryGenerator.h"
#include "common/DataFolderContents.h"
#include "common/TestSupport.h"
#include "import/HeadlessImport.h"
#include "import/support/ImportTestSupport.h"
#include "model/SessionFile.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;

using testing::contents;
using testing::expectSameContents;
using testing::rowsOf;

// The hands of a hand history: the text up to each title, then each hand.
std::vector<std::string> handsOf(const std::string& text, const std::string& title) {
  std::vector<std::string> parts;
  std::size_t at = 0;
  for (std::size_t next; (next = text.find(title, at + 1)) != std::string::npos; at = next)
    parts.push_back(text.substr(at, next - at));
  parts.push_back(text.substr(at));
  return parts;
}

std::string readText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct GeneratedGrowth;

class LiveGrowthTest : public testing::QuietImportTest {
 protected:
  // The file as it stood at each of `stages` (its whole text each time),
  // imported after each by a timer import of one data folder; the last
  // stage imported once into another.
  // The sessions store's save fails in the imports after the stages
  // `failedSaves` names. A stage that does not add to the one before
  // replaces the file, or rewrites it where it is with `inPlace`.
  // Before the import of stage `othersBefore`, other sessions, more than
  // the sessions store's writer remembers the hands of, are added and
  // imported. Before the imports of the stages `restartsBefore` the program
  // is started again on the data folder (it keeps nothing of the table).
  void growAndCompare(const std::string& fileName, const std::vector<std::string>& stages,
                      const std::set<std::size_t>& failedSaves = {}, bool inPlace = false,
                      std::size_t othersBefore = std::string::npos,
                      const std::set<std::size_t>& restartsBefore = {}) {
    const fs::path history = dir_.path() / "history";
    const fs::path grownData = dir_.path() / "grown-data", freshData = dir_.path() / "fresh-data";
    for (const auto& d : {history, grownData, freshData}) fs::create_directories(d);
    {
      auto running = std::make_unique<HeadlessImport>(grownData.string(),
                                                      std::vector<std::string>{history.string()});
      for (std::size_t i = 0; i < stages.size(); ++i) {
        if (restartsBefore.count(i)) {
          running.reset();
          running = std::make_unique<HeadlessImport>(grownData.string(),
                                                     std::vector<std::string>{history.string()});
        }
        HeadlessImport& import = *running;
        if (i == othersBefore) {
          bench::HistoryOptions others;
          others.seed = 7;
          others.sessions = 40;
          others.totalHands = 3 * others.sessions;
          others.utf16Share = 0;
          // Files of days before, no live tables.
          for (const auto& f : bench::generateHistory((history / "others").string(), others).files)
            fs::last_write_time(f.path, fs::file_time_type::clock::now() - std::chrono::hours(48));
          import.run(ImportDriver::Sender::Timer);
        }
        // A stage that adds to the one before is appended to the file, as
        // a client writes it; any other replaces the file.
        if (i > 0 && stages[i].compare(0, stages[i - 1].size(), stages[i - 1]) == 0) {
          std::ofstream out(history / fileName, std::ios::binary | std::ios::app);
          out << stages[i].substr(stages[i - 1].size());
        } else if (inPlace && i > 0) {
          std::ofstream out(history / fileName, std::ios::binary | std::ios::trunc);
          out << stages[i];
        } else {
          testing::writeText(history / fileName, stages[i]);
        }
        if (beforeImport_) beforeImport_(i, grownData, history);
        if (failedSaves.count(i))
          import.delegate().stores().parserThreadSessionsWriterMOC().failNextSaveForTesting();
        import.run(i == 0 ? ImportDriver::Sender::Launch : ImportDriver::Sender::Timer);
        // A followed table keeps the session file its last write replaced,
        // hidden beside it, for the next write: one for the table.
        EXPECT_LE(hiddenSessionFiles(grownData).size(), 1u) << "after stage " << i;
      }
    }
    // The program ended: nothing is left hidden.
    EXPECT_EQ(hiddenSessionFiles(grownData), std::vector<fs::path>{});
    {
      // The finished file, where it grew, imported once.
      HeadlessImport import(freshData.string(), {history.string()});
      import.run(ImportDriver::Sender::Launch);
    }
    expectSameContents(grownData, freshData);
  }

  // The hidden files beside the session files of `data`.
  static std::vector<fs::path> hiddenSessionFiles(const fs::path& data) {
    std::vector<fs::path> out;
    for (const auto& e : fs::recursive_directory_iterator(data))
      if (e.path().filename().string()[0] == '.' && e.path().parent_path() != data)
        out.push_back(e.path());
    return out;
  }

  // Grows a generated table of each kind (PokerStars and Full Tilt, cash
  // and tournament) by `steps` with `grow`, in a fresh data folder each.
  void forEachKind(const std::vector<int>& steps,
                   const std::function<void(const GeneratedGrowth&)>& grow);

  testing::ScratchDir dir_;
  // Called before the import of each stage, once the file holds it.
  std::function<void(std::size_t stage, const fs::path& data, const fs::path& history)>
      beforeImport_;
};

// A generated table of one kind, 20 hands at first, then grown by `steps`
// hands at a time: the file's text at each stage, and its name.
struct GeneratedGrowth {
  std::string fileName;
  std::vector<std::string> stages;
};

GeneratedGrowth generatedGrowth(
    const fs::path& folder, bool fullTilt, bool tournament, const std::vector<int>& steps,
    const std::function<void(std::vector<std::string>&)>& change = {}, int totalHands = 60) {
  bench::HistoryOptions options;
  options.sessions = 1;
  options.totalHands = totalHands;
  options.fullTiltShare = fullTilt ? 1 : 0;
  options.tournamentShare = tournament ? 1 : 0;
  options.utf16Share = 0;
  const auto history = bench::generateHistory(folder.string(), options);
  GeneratedGrowth out;
  if (history.files.size() != 1) return out;
  const fs::path file = history.files.front().path;
  out.fileName = file.filename().string();
  const std::string title = fullTilt ? "Full Tilt Poker Game #" : "PokerStars Game #";
  std::vector<std::string> hands = handsOf(readText(file), title);
  if (hands.size() <= 30) return out;
  if (change) change(hands);
  std::string text;
  std::size_t next = 0;
  while (next < 20) text += hands[next++];
  out.stages.push_back(text);
  for (int step : steps) {
    for (int k = 0; k < step && next < hands.size(); ++k) text += hands[next++];
    out.stages.push_back(text);
  }
  return out;
}

void LiveGrowthTest::forEachKind(const std::vector<int>& steps,
                                 const std::function<void(const GeneratedGrowth&)>& grow) {
  for (const bool fullTilt : {false, true})
    for (const bool tournament : {false, true}) {
      SCOPED_TRACE(std::string(fullTilt ? "full tilt " : "stars ") +
                   (tournament ? "tournament" : "cash"));
      testing::ScratchDir generated;
      const GeneratedGrowth g = generatedGrowth(generated.path(), fullTilt, tournament, steps);
      ASSERT_EQ(g.stages.size(), steps.size() + 1);
      grow(g);
      fs::remove_all(dir_.path());
      fs::create_directories(dir_.path());
    }
}

// One generated table of each kind (cash and tournament, PokerStars and
// Full Tilt), grown by one hand and by a few at a time.
TEST_F(LiveGrowthTest, AGrowingTableEndsAsAFreshImportOfItsFile) {
  struct Case {
    const char* name;
    bool fullTilt, tournament;
    std::vector<int> steps;  // hands appended before each timer import
  };
  const Case cases[] = {
      {"stars cash", false, false, {1, 1, 1, 3, 1, 7}},
      {"stars tournament", false, true, {1, 2, 1, 5}},
      {"full tilt cash", true, false, {1, 1, 4, 1}},
      {"full tilt tournament", true, true, {2, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::ScratchDir generated;
    const GeneratedGrowth g = generatedGrowth(generated.path(), c.fullTilt, c.tournament, c.steps);
    ASSERT_EQ(g.stages.size(), c.steps.size() + 1);
    growAndCompare(g.fileName, g.stages);
    fs::remove_all(dir_.path());
    fs::create_directories(dir_.path());
  }
}

// A reader that opened a followed table's session file and reads it slowly,
// across the next timer imports, reads the file it opened: the write that
// would have gone on from that file in place copies it instead.
TEST_F(LiveGrowthTest, ASessionFileBeingReadIsNotWrittenOver) {
  testing::ScratchDir generated;
  const GeneratedGrowth g = generatedGrowth(generated.path(), false, false, {1, 1, 1, 1, 1});
  ASSERT_EQ(g.stages.size(), 6u);
  int held = -1;
  std::string heldBytes;
  beforeImport_ = [&](std::size_t stage, const fs::path& data, const fs::path&) {
    if (stage != 2) return;
    for (const auto& e : fs::recursive_directory_iterator(data))
      if (e.path().extension() == ".plist" && e.path().parent_path() != data &&
          e.path().filename().string()[0] != '.') {
        // Opened, locked and read as every reader of a regular file does.
        held = ::open(e.path().c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_EQ(::flock(held, LOCK_SH), 0);
        heldBytes = readText(e.path());
      }
  };
  growAndCompare(g.fileName, g.stages);
  ASSERT_GE(held, 0);
  ASSERT_FALSE(heldBytes.empty());
  std::string now(heldBytes.size() + 1, '\0');
  now.resize(static_cast<std::size_t>(std::max<ssize_t>(0, ::pread(held, now.data(), now.size(), 0))));
  ::close(held);
  EXPECT_TRUE(now == heldBytes) << "the file read was written over";
}

// The UTF-16LE bytes (with the mark) of UTF-8 `text`, as a client writing
// UTF-16 writes it (the generated text is ASCII and two-byte characters).
std::string utf16(const std::string& text) {
  std::string out = "\xFF\xFE";
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    const int len = b < 0x80 ? 1 : b >= 0xE0 ? 3 : 2;
    char32_t cp = len == 1 ? b : b & (0x7F >> len);
    for (int k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    i += static_cast<std::size_t>(len);
    out += static_cast<char>(cp & 0xFF);
    out += static_cast<char>(cp >> 8);
  }
  return out;
}

// Files of other kinds: a tournament that moves from table to table inside
// its file, and files a client writes in UTF-16 (most Full Tilt files); in
// whole hands, in pieces that cut a hand, with a hand written twice, and
// with the program started again while the file grows.
TEST_F(LiveGrowthTest, AGrowingFileOfEveryKindEndsAsAFreshImportOfIt) {
  // From the 25th hand on, the tournament's hands are played at its table 2.
  auto moveTables = [](std::vector<std::string>& hands) {
    for (std::size_t i = 25; i < hands.size(); ++i) {
      const std::size_t quote = hands[i].find("Table '");
      const std::size_t end = quote == std::string::npos ? quote : hands[i].find('\'', quote + 7);
      if (end != std::string::npos) hands[i].insert(end, "2");
    }
  };
  enum class Way { Whole, Pieces, Twice, Restarts };
  struct Case {
    const char* name;
    bool fullTilt, tournament, utf16;
    Way way;
    std::function<void(std::vector<std::string>&)> change;
  };
  const Case cases[] = {
      {"stars tournament moving tables", false, true, false, Way::Whole, moveTables},
      {"stars tournament moving tables, in pieces", false, true, false, Way::Pieces, moveTables},
      {"stars tournament moving tables, a hand twice", false, true, false, Way::Twice, moveTables},
      {"stars tournament moving tables, restarts", false, true, false, Way::Restarts, moveTables},
      {"full tilt cash in UTF-16", true, false, true, Way::Whole, {}},
      {"full tilt tournament in UTF-16, in pieces", true, true, true, Way::Pieces, {}},
      {"full tilt cash in UTF-16, restarts", true, false, true, Way::Restarts, {}},
      {"stars cash in UTF-16, in pieces", false, false, true, Way::Pieces, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::ScratchDir generated;
    const GeneratedGrowth g =
        generatedGrowth(generated.path(), c.fullTilt, c.tournament, {1, 1, 3, 1, 1, 2}, c.change);
    ASSERT_EQ(g.stages.size(), 7u);
    std::vector<std::string> stages;
    for (std::size_t i = 0; i < g.stages.size(); ++i) {
      const std::size_t from = i > 0 ? g.stages[i - 1].size() : 0;
      // In pieces: half of each stage's new text first (cut inside a line).
      if (c.way == Way::Pieces && i > 0)
        stages.push_back(g.stages[i].substr(0, from + (g.stages[i].size() - from) / 2));
      stages.push_back(g.stages[i]);
      // The stage's new hands written again after them.
      if (c.way == Way::Twice && i == 3) stages.push_back(g.stages[i] + g.stages[i].substr(from));
    }
    if (c.way == Way::Twice)  // the next stages follow the copy
      for (std::size_t i = 5; i < stages.size(); ++i)
        stages[i] = stages[4] + stages[i].substr(stages[3].size());
    if (c.utf16)
      for (std::string& stage : stages) stage = utf16(stage);
    growAndCompare(g.fileName, stages, {}, false, std::string::npos,
                   c.way == Way::Restarts ? std::set<std::size_t>{2, 4, 6} : std::set<std::size_t>{});
    fs::remove_all(dir_.path());
    fs::create_directories(dir_.path());
  }
}

// A table dealing hold'em and Omaha in turn, more than sixty-four Omaha
// hands of it: every hold'em hand is stored, the Omaha hands are counted
// as Omaha hands (none as damaged), and the table grown import after import
// ends as a fresh import of its file.
TEST_F(LiveGrowthTest, ATableDealingTwoGamesKeepsEveryHoldemHand) {
  for (const bool fullTilt : {false, true}) {
    SCOPED_TRACE(fullTilt ? "full tilt" : "stars");
    // Every other hand's title names Omaha in place of hold'em.
    auto omahaInTurn = [](std::vector<std::string>& hands) {
      for (std::size_t i = 1; i < hands.size(); i += 2)
        for (const auto& [holdem, omaha] :
             {std::pair<std::string, std::string>{" Hold'em No Limit (", " Omaha Pot Limit ("},
              {" - No Limit Hold'em - ", " - Pot Limit Omaha Hi - "}}) {
          const std::size_t at = hands[i].find(holdem);
          if (at < hands[i].find('\n')) hands[i].replace(at, holdem.size(), omaha);
        }
    };
    testing::ScratchDir generated;
    const GeneratedGrowth g =
        generatedGrowth(generated.path(), fullTilt, false, {1, 1, 150, 1, 2}, omahaInTurn, 200);
    ASSERT_EQ(g.stages.size(), 6u);
    growAndCompare(g.fileName, g.stages);

    // Read from the file: its hold'em and Omaha hands.
    const std::string& text = g.stages.back();
    const std::string title = fullTilt ? "Full Tilt Poker Game #" : "PokerStars Game #";
    std::set<std::string> holdem;
    int omaha = 0;
    for (std::size_t at = text.find(title); at != std::string::npos;
         at = text.find(title, at + 1)) {
      const std::string line = text.substr(at, text.find('\n', at) - at);
      if (line.find("Omaha") != std::string::npos)
        ++omaha;
      else
        holdem.insert(line.substr(title.size(), line.find(':') - title.size()));
    }
    ASSERT_GT(omaha, 64);

    const fs::path history = dir_.path() / "history", fresh = dir_.path() / "counted";
    fs::create_directories(fresh);
    HeadlessImport import(fresh.string(), {history.string()});
    import.run(ImportDriver::Sender::Menu);
    const ImportCounts counts = import.lastCounts();
    EXPECT_EQ(counts.newSessions, 1);
    EXPECT_EQ(counts.droppedHands, 0);
    EXPECT_EQ(counts.otherGameHands, (std::map<std::string, int>{{"omaha", omaha}}));
    std::set<std::string> stored;
    for (const auto& e : fs::recursive_directory_iterator(fresh))
      if (e.path().filename().string().rfind("s1", 0) == 0 && e.path().extension() == ".qvdb")
        for (const std::string& row : rowsOf(e.path(), "SELECT handname FROM Hands"))
          stored.insert(row.substr(0, row.size() - 1));
    EXPECT_EQ(stored.size(), holdem.size());
    fs::remove_all(dir_.path());
    fs::create_directories(dir_.path());
  }
}

// A store that fails while a table grows (a full disk, a store locked): the
// hands it did not store are stored by the next import of the grown file,
// though the rows kept from one import to the next are only the new hands'.
TEST_F(LiveGrowthTest, AStoreThatFailsWhileATableGrowsIsMadeGoodByTheNext) {
  struct Case {
    const char* name;
    bool fullTilt, tournament;
    std::set<std::size_t> failedSaves;  // stages whose import fails to save
  };
  const Case cases[] = {
      {"cash, one failed store", false, false, {2}},
      {"cash, two in a row", false, false, {2, 3}},
      {"tournament", false, true, {1, 4}},
      {"full tilt cash", true, false, {2, 3}},
      {"full tilt tournament", true, true, {1, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::ScratchDir generated;
    const GeneratedGrowth g =
        generatedGrowth(generated.path(), c.fullTilt, c.tournament, {1, 1, 2, 1, 1, 1});
    ASSERT_EQ(g.stages.size(), 7u);
    growAndCompare(g.fileName, g.stages, c.failedSaves);
    fs::remove_all(dir_.path());
    fs::create_directories(dir_.path());
  }
}

// A table that grows while many other sessions are stored between two of
// its imports: the rows of its earlier hands are no longer remembered, and
// the session, which holds only its newer hands, is read whole from its
// file to store them.
TEST_F(LiveGrowthTest, ATableGrowingWhileManyOtherSessionsAreStored) {
  forEachKind({1, 1, 2, 1}, [&](const GeneratedGrowth& g) {
    growAndCompare(g.fileName, g.stages, {}, false, 3);
  });
}

// A file of three tournaments whose last one gets a hand: the tournament
// takes it though the file is filed under the first one (and though the
// hand's number is below that of the tournament's hand before it).
TEST_F(LiveGrowthTest, AHandOfTheLastSessionOfAFileIsStoredOnUpdate) {
  TARNWICK_REQUIRE_CORPUS(corpus);
  const fs::path file = corpus / "tour/Stars/Flop/NLHE-9max-MTT-USD-201112.3.merged.sessions.txt";
  const std::string whole = readText(file);
  std::size_t cut = 0;
  for (int line = 0; line < 160; ++line) cut = whole.find('\n', cut) + 1;
  growAndCompare("HH20111212 merged.txt", {whole.substr(0, cut), whole});

  // Independently of the code: the tournament holds both of its hands.
  std::size_t hands = 0;
  for (const auto& e : fs::recursive_directory_iterator(dir_.path() / "grown-data")) {
    if (e.path().filename().string().rfind("s1", 0) != 0 || e.path().extension() != ".qvdb")
      continue;
    hands += rowsOf(e.path(),
                    "SELECT h.handname FROM Hands h JOIN Sessions s ON h.session_fk = s.id "
                    "WHERE s.sessionid = '551010531'")
                 .size();
  }
  EXPECT_EQ(hands, 2u);
}

// A file that does not grow but changes (its hands after the first replaced
// by others, cut back to fewer, cut and grown again, a hand changed before
// its end) is imported whole again.
TEST_F(LiveGrowthTest, AReplacedOrCutFileIsImportedWholeAgain) {
  // The session of a cash table is named by its first hand: the other
  // files keep it.
  std::string first, other = testing::psHand(1);
  for (int n = 1; n <= 12; ++n) first += testing::psHand(n);
  for (int n = 30; n <= 36; ++n) other += testing::psHand(n);
  std::string cutBack;
  for (int n = 1; n <= 5; ++n) cutBack += testing::psHand(n);
  // Hand 3 dealt other cards, the file no longer nor shorter.
  std::string changed = first;
  const std::size_t third = changed.find("Dealt to Bob", changed.find(testing::psHand(3).substr(0, 30)));
  changed.replace(changed.find("[Ah Kd]", third), 7, "[Qs Qd]");
  struct Case {
    const char* name;
    std::vector<std::string> stages;
    bool inPlace = false;
  };
  const Case cases[] = {
      {"cut back", {first, cutBack}},
      {"cut back and grown", {first, cutBack, cutBack + testing::psHand(40)}},
      {"hands replaced", {first, first + testing::psHand(13), other + testing::psHand(13)}},
      {"a hand changed where the file is, and grown",
       {first, first + testing::psHand(13), changed + testing::psHand(13) + testing::psHand(14)},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    growAndCompare("HH20090512 Aludra IV - $0.01-$0.02 - USD No Limit Hold'em.txt", c.stages, {},
                   c.inPlace);
    fs::remove_all(dir_.path());
    fs::create_directories(dir_.path());
  }
}

// A table whose file the client writes a hand at a time, in pieces, and
// whatever else a file may be given along the way: each import reads what
// was added, and the stores end as a single import of the file makes them.
TEST_F(LiveGrowthTest, AFileWrittenInPiecesEndsAsAFreshImportOfIt) {
  std::string start;
  for (int n = 1; n <= 5; ++n) start += testing::psHand(n);
  // The sixth hand up to (and without) the line that starts with `upTo`.
  const std::string six = testing::psHand(6);
  auto sixUpTo = [&](const std::string& upTo) { return six.substr(0, six.find(upTo)); };
  std::string damaged = testing::psHand(6);
  damaged.replace(damaged.find("Bob: posts big blind $0.02"), 26, "Bob: posts big blind $0.0x");
  struct Case {
    const char* name;
    std::vector<std::string> added;  // appended before each import after the first
  };
  const Case cases[] = {
      {"a hand in pieces",
       {sixUpTo("Table '"), six.substr(sixUpTo("Table '").size(), sixUpTo("*** HOLE").size() -
                                                                    sixUpTo("Table '").size()),
        six.substr(sixUpTo("*** HOLE").size(),
                   sixUpTo("Seat 4: Bob (big").size() - sixUpTo("*** HOLE").size()),
        six.substr(sixUpTo("Seat 4: Bob (big").size()), testing::psHand(7)}},
      {"a hand whose summary is half written",
       {sixUpTo("Seat 4: Bob (big"), six.substr(sixUpTo("Seat 4: Bob (big").size()),
        testing::psHand(7)}},
      {"a hand written twice", {testing::psHand(5), testing::psHand(6)}},
      {"another table's hand", {testing::psHand(6, "Deneb"), testing::psHand(7)}},
      {"a damaged hand", {damaged, testing::psHand(7), testing::psHand(8)}},
      {"text after the last hand", {"stray text\n\n", testing::psHand(6)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> stages{start};
    for (const std::string& piece : c.added) stages.push_back(stages.back() + piece);
    growAndCompare("HH20090512 Aludra IV - $0.01-$0.02 - USD No Limit Hold'em.txt", stages);
    fs::remove_all(dir_.path());
    fs::create_directories(dir_.path());
  }
}

// The program started again while a table grows: the new one follows the
// table from a whole read of its file, the session stored before kept.
TEST_F(LiveGrowthTest, AProgramStartedAgainWhileATableGrowsGoesOnFromItsFile) {
  forEachKind({1, 1, 2, 1, 1}, [&](const GeneratedGrowth& g) {
    growAndCompare(g.fileName, g.stages, {}, false, std::string::npos, {2, 3, 5});
  });
}

// Two-player hands written for the values a followed table must end with
// as a fresh import stores them: hand `k` of a Full Tilt cash table, of a
// PokerStars tournament and of a Full Tilt tournament, the hero in seat
// `hero` and the other player in seat `other` of table `table`. The hero
// folds his small blind in each.
std::string tiltCashHand(int k, int hero, int other) {
  const std::string h = std::to_string(hero), o = std::to_string(other);
  return "Full Tilt Poker Game #2000000100" + std::to_string(k) +
         ": Table Acorn - $1/$2 - No Limit Hold'em - 21:4" + std::to_string(k) +
         ":27 ET - 2010/05/02\n"
         "Seat " + h + ": Hero ($100)\n"
         "Seat " + o + ": Villain ($100)\n"
         "Hero posts the small blind of $1\n"
         "Villain posts the big blind of $2\n"
         "The button is in seat #" + h + "\n"
         "*** HOLE CARDS ***\n"
         "Dealt to Hero [Ah Kd]\n"
         "Hero folds\n"
         "Uncalled bet of $1 returned to Villain\n"
         "Villain mucks\n"
         "Villain wins the pot ($2)\n"
         "*** SUMMARY ***\n"
         "Total pot $2 | Rake $0\n"
         "Seat " + h + ": Hero (small blind) folded before the Flop\n"
         "Seat " + o + ": Villain (big blind) collected ($2), mucked\n\n";
}

std::string starsTournamentHand(int k, int table, int hero, int other) {
  const std::string h = std::to_string(hero), o = std::to_string(other);
  const std::string heroChips = std::to_string(1500 - 10 * (k - 1));
  const std::string otherName = table == 1 ? "Villain" : "Wanda";
  return "PokerStars Game #6000000100" + std::to_string(k) +
         ": Tournament #555000222, $5.00+$0.50 USD Hold'em No Limit - Level I (10/20) - "
         "2011/06/10 21:4" + std::to_string(k) + ":00 ET\n"
         "Table '555000222 " + std::to_string(table) + "' 9-max Seat #" + h + " is the button\n"
         "Seat " + h + ": Hero (" + heroChips + " in chips)\n"
         "Seat " + o + ": " + otherName + " (1500 in chips)\n"
         "Hero: posts small blind 10\n" +
         otherName + ": posts big blind 20\n"
         "*** HOLE CARDS ***\n"
         "Dealt to Hero [9c 4d]\n"
         "Hero: folds\n"
         "Uncalled bet (10) returned to " + otherName + "\n" +
         otherName + " collected 20 from pot\n"
         "*** SUMMARY ***\n"
         "Total pot 20 | Rake 0\n"
         "Seat " + h + ": Hero (button) (small blind) folded before Flop\n"
         "Seat " + o + ": " + otherName + " (big blind) collected (20)\n\n\n";
}

std::string tiltTournamentHand(int k, int table, int hero, int other) {
  const std::string h = std::to_string(hero), o = std::to_string(other);
  const std::string heroChips = std::to_string(1500 - 15 * (k - 1));
  const std::string otherName = table == 1 ? "Villain" : "Wanda";
  return "Full Tilt Poker Game #2000000200" + std::to_string(k) +
         ": $10 + $1 Sit & Go (123456789), Table " + std::to_string(table) +
         " - 15/30 - No Limit Hold'em - 21:4" + std::to_string(k) + ":27 ET - 2010/05/02\n"
         "Seat " + h + ": Hero (" + heroChips + ")\n"
         "Seat " + o + ": " + otherName + " (1500)\n"
         "Hero posts the small blind of 15\n" +
         otherName + " posts the big blind of 30\n"
         "The button is in seat #" + h + "\n"
         "*** HOLE CARDS ***\n"
         "Dealt to Hero [Ah Kd]\n"
         "Hero folds\n"
         "Uncalled bet of 15 returned to " + otherName + "\n" +
         otherName + " mucks\n" +
         otherName + " wins the pot (30)\n"
         "*** SUMMARY ***\n"
         "Total pot 30 | Rake 0\n"
         "Seat " + h + ": Hero (small blind) folded before the Flop\n"
         "Seat " + o + ": " + otherName + " (big blind) collected (30), mucked\n\n";
}

// A followed table ends as a fresh import of its file in every stored row
// and in the values that change as it grows: a Full Tilt table whose later
// hands show a seat beyond its first hands' count files 9 seats in the index
// store as in the session file; a tournament whose hero moves to a seat of
// another table, with a line of other text after its last hand, keeps the
// hero's seat of its first hand.
TEST_F(LiveGrowthTest, AFollowedTableEndsWithTheSeatsAndHeroSeatOfAFreshImport) {
  struct Case {
    const char* name;
    const char* fileName;
    std::vector<std::string> stages;
  };
  auto grown = [](const std::vector<std::string>& adds) {
    std::vector<std::string> stages;
    std::string text;
    for (const std::string& a : adds) stages.push_back(text += a);
    return stages;
  };
  const Case cases[] = {
      {"full tilt cash, a seat beyond the first hands' count",
       "FT20100502 Acorn - $1-$2 - No Limit Hold'em.txt",
       grown({tiltCashHand(1, 1, 4) + tiltCashHand(2, 1, 4) + tiltCashHand(3, 1, 4),
              tiltCashHand(4, 1, 4), tiltCashHand(5, 1, 8), tiltCashHand(6, 1, 8)})},
      {"stars tournament, a new table and text after the last hand",
       "HH20110610 T555000222 No Limit Hold'em $5 + $0.50.txt",
       grown({starsTournamentHand(1, 1, 8, 3) + starsTournamentHand(2, 1, 8, 3),
              starsTournamentHand(3, 1, 8, 3), starsTournamentHand(4, 2, 1, 5),
              starsTournamentHand(5, 2, 1, 5), "This line is no hand\n"})},
      {"full tilt tournament, a new table and text after the last hand",
       "FT20100502 $10 + $1 Sit & Go (123456789), No Limit Hold'em.txt",
       grown({tiltTournamentHand(1, 1, 8, 3) + tiltTournamentHand(2, 1, 8, 3),
              tiltTournamentHand(3, 1, 8, 3), tiltTournamentHand(4, 2, 1, 5),
              tiltTournamentHand(5, 2, 1, 5), "This line is no hand\n"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    growAndCompare(c.fileName, c.stages);

    // Read from the text: the hero's seat in the first hand (an index from
    // 0), and the highest seat any hand shows.
    const std::string& text = c.stages.back();
    const std::size_t heroLine = text.find(": Hero (");
    const int heroSeat = std::stoi(text.substr(text.rfind("Seat ", heroLine) + 5)) - 1;
    int highest = 0;
    for (std::size_t at = text.find("\nSeat "); at != std::string::npos;
         at = text.find("\nSeat ", at + 1))
      highest = std::max(highest, std::stoi(text.substr(at + 6)));

    const fs::path data = dir_.path() / "grown-data";
    std::optional<SessionFile> session;
    for (const auto& e : fs::recursive_directory_iterator(data))
      if (e.path().extension() == ".plist" && e.path().filename() != "sessions.plist" &&
          e.path().filename().string().find(".bak") == std::string::npos)
        session = SessionFile::read(e.path().string());
    ASSERT_TRUE(session);
    EXPECT_EQ(session->header.hs, heroSeat);
    ASSERT_TRUE(session->header.sc);
    EXPECT_GE(*session->header.sc, highest);
    const std::multiset<std::string> seatMax =
        rowsOf(data / "s2" / "s2.qvdb", "SELECT sessionSeats FROM SeatMaxSessions");
    EXPECT_EQ(seatMax, (std::multiset<std::string>{std::to_string(*session->header.sc) + "|"}));
    fs::remove_all(dir_.path());
    fs::create_directories(dir_.path());
  }
}

// A Full Tilt table written in pieces that cut its lines, a hand written
// twice, text after the last hand: each import reads what was added, and
// the stores end as a single import of the file makes them.
TEST_F(LiveGrowthTest, AFullTiltFileWrittenInPiecesEndsAsAFreshImportOfIt) {
  for (const bool tournament : {false, true}) {
    testing::ScratchDir generated;
    const GeneratedGrowth g = generatedGrowth(generated.path(), true, tournament, {1, 1, 1});
    ASSERT_EQ(g.stages.size(), 4u);
    const std::string start = g.stages[0];
    const std::string next = g.stages[1].substr(start.size());
    const std::string after = g.stages[2].substr(g.stages[1].size());
    const std::string last = g.stages[3].substr(g.stages[2].size());
    const std::size_t third = next.size() / 3;
    struct Case {
      const char* name;
      std::vector<std::string> added;  // appended before each import after the first
    };
    const Case cases[] = {
        {"a hand in pieces",
         {next.substr(0, third), next.substr(third, third), next.substr(2 * third), after}},
        {"a hand cut after its title",
         {next.substr(0, next.find('\n') + 1), next.substr(next.find('\n') + 1), after}},
        {"a hand written twice", {next, next, after}},
        {"text after the last hand", {next, "stray text\n\n", after, last}},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (tournament ? ", tournament" : ", cash"));
      std::vector<std::string> stages{start};
      for (const std::string& piece : c.added) stages.push_back(stages.back() + piece);
      growAndCompare(g.fileName, stages);
      fs::remove_all(dir_.path());
      fs::create_directories(dir_.path());
    }
  }
}

// Runs `sql` on every sessions-store file of `data`.
void changeSessionsStores(const fs::path& data, const std::string& sql) {
  for (const auto& e : fs::recursive_directory_iterator(data)) {
    if (e.path().filename().string().rfind("s1", 0) != 0 || e.path().extension() != ".qvdb")
      continue;
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(e.path().c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
        << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
  }
}

// The stored record of a growing table stops being the one the import wrote
// between two of its imports: another import stored the grown table (a
// second program on the data folder), or a Hands row was deleted or
// changed. The import after it stores the session whole, every hand of it,
// and the stores end as a single import of the finished file makes them.
TEST_F(LiveGrowthTest, AStoredTableChangedBesideTheImportIsStoredWholeAgain) {
  struct Case {
    const char* name;
    std::size_t stage;  // before the import of this stage
    std::function<void(const fs::path& data, const fs::path& history)> change;
  };
  const Case cases[] = {
      {"another import stores the grown table", 2,
       [](const fs::path& data, const fs::path& history) {
         HeadlessImport other(data.string(), {history.string()});
         other.run(ImportDriver::Sender::Menu);
       }},
      {"another import stores it, twice", 3,
       [](const fs::path& data, const fs::path& history) {
         for (int k = 0; k < 2; ++k) {
           HeadlessImport other(data.string(), {history.string()});
           other.run(ImportDriver::Sender::Timer);
         }
       }},
      {"a Hands row deleted", 2,
       [](const fs::path& data, const fs::path&) {
         changeSessionsStores(data,
                              "DELETE FROM Actions WHERE hand_fk IN (SELECT id FROM Hands WHERE "
                              "handid = 2); DELETE FROM Hands WHERE handid = 2");
       }},
      {"the newest Hands row deleted", 4,
       [](const fs::path& data, const fs::path&) {
         changeSessionsStores(data,
                              "DELETE FROM Actions WHERE hand_fk = (SELECT MAX(id) FROM Hands); "
                              "DELETE FROM Hands WHERE id = (SELECT MAX(id) FROM Hands)");
       }},
      {"a Hands row changed", 2,
       [](const fs::path& data, const fs::path&) {
         changeSessionsStores(data, "UPDATE Hands SET pcount = 9 WHERE handid = 3");
       }},
  };
  for (const bool fullTilt : {false, true})
    for (const bool tournament : {false, true})
      for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (fullTilt ? ", full tilt" : ", stars") +
                     (tournament ? ", tournament" : ", cash"));
        testing::ScratchDir generated;
        const GeneratedGrowth g =
            generatedGrowth(generated.path(), fullTilt, tournament, {1, 2, 1, 1, 3});
        ASSERT_EQ(g.stages.size(), 6u);
        beforeImport_ = [&c](std::size_t stage, const fs::path& data, const fs::path& history) {
          if (stage == c.stage) c.change(data, history);
        };
        growAndCompare(g.fileName, g.stages);
        beforeImport_ = nullptr;
        fs::remove_all(dir_.path());
        fs::create_directories(dir_.path());
      }
}

}  // namespace
}  // namespace tarnwick
