// The import against what goes wrong in real use: damaged and cut files,
// files that yield nothing, sizes nothing bounds, money on old and odd
// files, a refused session, and a damaged data folder (a FIFO in a file's
// place, an entry renamed in "sessions.plist"). A stop of the program in the middle of an
// import has tests of its own (import_stop_test.cpp). Hands and money are
// checked against the hand text, read here in a few lines of their own.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "common/FifoWatchdog.h"
#include "common/TestSupport.h"
#include "import/HeadlessImport.h"
#include "import/HistoryFolders.h"
#include "import/ImportDriver.h"
#include "import/support/ImportTestSupport.h"
#include "model/SessionFile.h"
#include "parsers/ParseUtils.h"
#include "platform/fs/AtomicFile.h"
#include "platform/log/Log.h"
#include "platform/sql/Sql.h"
#include "platform/text/Decode.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;
using testing::psHand;
using testing::writeText;

// ---------------------------------------------------------------------------
// The hand text, read independently of the parsers.

// A hand of a file's bytes: its number and the bytes from its title to the
// next title (or the end).
struct TextHand {
  std::string number;
  size_t begin = 0, end = 0;
};

// The hands of 8-bit or UTF-8 bytes, by their titles at the start of a line.
std::vector<TextHand> handsOf(std::string_view bytes) {
  std::vector<TextHand> hands;
  for (size_t at = 0; at < bytes.size();) {
    size_t eol = bytes.find('\n', at);
    std::string_view line = bytes.substr(at, eol == std::string_view::npos ? eol : eol - at);
    if (line.substr(0, 3) == "\xEF\xBB\xBF") line.remove_prefix(3);
    for (std::string_view prefix : {"PokerStars Game #", "Full Tilt Poker Game #"}) {
      if (line.substr(0, prefix.size()) != prefix) continue;
      if (!hands.empty()) hands.back().end = at;
      std::string_view rest = line.substr(prefix.size());
      hands.push_back({std::string(rest.substr(0, rest.find(':'))), at, bytes.size()});
    }
    if (eol == std::string_view::npos) break;
    at = eol + 1;
  }
  return hands;
}

// The hand numbers stored: those of every session file of the sessions
// SupportDict lists without an error.
std::set<std::string> storedHands(const SupportDict& sd, const std::string& data) {
  std::set<std::string> out;
  for (const auto& [id, entry] : sd.entries()) {
    if (entry.hasError()) continue;
    auto session = SessionFile::read(sessionFilePath(data, entry.get("dt"), id));
    if (!session) continue;
    for (const SessionHand& h : session->hands) out.insert(h.header.hn);
  }
  return out;
}

// The session writer's part as the import sees it: every session stored,
// its "to be stored" mark taken away.
class StoringStores : public ImportStores {
 public:
  explicit StoringStores(SupportDict& sd) : sd_(sd) {}
  SessionStored updateSessionsDatabase(const std::string& id, const SessionFile*) override {
    sd_.eraseEntryValue(id, "ps");
    return {true, false, true};
  }

 private:
  SupportDict& sd_;
};

// One import of `folder` into a fresh data folder under `dir`, through
// `stores` (by default every session is stored).
struct OneImport {
  explicit OneImport(const fs::path& dir, const fs::path& folder, ImportStores* stores = nullptr)
      : data((dir / "data").string()), sd(data), storing(sd) {
    sd.setFolder("101", folder.string());
    driver = std::make_unique<ImportDriver>(sd, data, stores ? *stores : storing, noUi);
    // Files written by the test are not being played.
    driver->liveWindowSeconds = -1;
  }
  ImportCounts run() {
    driver->parseHistoryFiles(ImportDriver::Sender::Menu);
    return driver->lastCounts();
  }
  std::set<std::string> hands() const { return storedHands(sd, data); }
  std::string data;
  SupportDict sd;
  StoringStores storing;
  ImportUi noUi;
  std::unique_ptr<ImportDriver> driver;
};


// ---------------------------------------------------------------------------
// Damaged hands

// A few corpus files of both sites, cash and tournaments, in 8-bit text.
const char* const kDamageFiles[] = {
    "tour/Stars/Flop/NLHE-Play-STT-20110405.txt",
    "tour/Stars/Flop/NLHE-9max-MTT-USD-201112.3.merged.sessions.txt",
    "cash/Stars/Flop/NLHE-6max-USD-0.05-0.10-200911.txt",
    "tour/FTP/Flop/NLHE-6max-SnG-USD-5-201305.txt",
    "tour/FTP/Flop/NLHE-6max-Matrix-USD-26-201211.match4.txt",
};

using HandTest = testing::QuietImportTest;

// A damaged hand is left out: a cut keeps every hand before it, a damaged
// byte every hand but the one it is in (the parse takes up again at the
// next title). A first hand cut short leaves nothing: the file is skipped
// with its session's error word.
TEST_F(HandTest, DamageLosesOnlyTheDamagedHand) {
  TARNWICK_REQUIRE_CORPUS(corpus);
  enum Kind { Cut, Flip };
  const struct {
    const char* file;
    int hand;            // 1-based, of the file's hands
    Kind kind;
    const char* marker;  // where in that hand
    int offset;          // bytes after the marker's start
    int dropped;         // damaged hands counted
  } cases[] = {
      {kDamageFiles[0], 5, Cut, "*** HOLE CARDS ***", 4, 1},
      {kDamageFiles[0], 9, Cut, "*** SUMMARY ***", 0, 1},
      {kDamageFiles[0], 4, Flip, "*** SUMMARY ***", 4, 1},
      // A PokerStars title no longer a title: its hand runs into the summary
      // of the hand before, which is complete.
      {kDamageFiles[0], 3, Flip, "Game #", 0, 0},
      {kDamageFiles[1], 3, Flip, "*** SUMMARY ***", 5, 1},
      {kDamageFiles[2], 40, Cut, "Seat ", 2, 1},
      {kDamageFiles[2], 1, Flip, "*** SUMMARY ***", 4, 1},
      {kDamageFiles[2], 77, Flip, "Table '", 0, 1},
      {kDamageFiles[3], 10, Cut, "Dealt to ", 6, 1},
      {kDamageFiles[3], 11, Flip, "*** SUMMARY ***", 4, 1},
      {kDamageFiles[3], 7, Flip, "Game #", 1, 1},
      {kDamageFiles[4], 20, Cut, "Dealt to ", 3, 1},
      {kDamageFiles[4], 2, Flip, "Game #", 2, 1},
      {kDamageFiles[4], 1, Cut, "Seat ", 3, 1},
  };
  int row = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " hand " + std::to_string(c.hand) +
                 (c.kind == Cut ? " cut at " : " flipped at ") + c.marker);
    const std::string bytes = *readWholeFile((corpus / c.file).string());
    const std::vector<TextHand> hands = handsOf(bytes);
    ASSERT_LE(c.hand, static_cast<int>(hands.size()));
    const TextHand& hit = hands[static_cast<size_t>(c.hand - 1)];
    const size_t marker = bytes.find(c.marker, hit.begin);
    ASSERT_LT(marker, hit.end);
    const size_t at = marker + static_cast<size_t>(c.offset);
    std::string damaged = bytes;
    if (c.kind == Cut)
      damaged.resize(at);
    else
      damaged[at] = static_cast<char>(damaged[at] ^ 0x01);

    std::set<std::string> expected;
    for (int k = 0; k < static_cast<int>(hands.size()); ++k)
      if (k + 1 < c.hand || (c.kind == Flip && k + 1 > c.hand))
        expected.insert(hands[static_cast<size_t>(k)].number);

    testing::ScratchDir dir;
    const fs::path folder = dir.path() / ("hh" + std::to_string(row++));
    fs::create_directories(folder);
    writeText(folder / fs::path(c.file).filename(), damaged);
    OneImport imp(dir.path(), folder);
    const ImportCounts counts = imp.run();
    EXPECT_EQ(imp.hands(), expected);
    if (expected.empty()) {
      // Nothing complete: the file is skipped with its session's word.
      const auto skipped = listSkippedFiles(imp.sd);
      ASSERT_EQ(skipped.size(), 1u);
      EXPECT_EQ(skipped[0].word, "truncated");
    } else {
      EXPECT_EQ(counts.droppedHands, c.dropped);
      EXPECT_TRUE(listSkippedFiles(imp.sd).empty());
    }
  }
}

// Hands stored in the sessions store of `data`, counted over its shards.
int storeHandCount(const std::string& data) {
  int count = 0;
  for (const auto& e : fs::recursive_directory_iterator(data)) {
    const std::string name = e.path().filename().string();
    if (name.rfind("s1", 0) != 0 || e.path().extension() != ".qvdb") continue;
    sql::Connection c = sql::Connection::open(e.path().string(), {}, "test");
    auto st = c.prepare("SELECT count(*) FROM Hands", "test");
    if (st.step()) count += static_cast<int>(st.int64(0));
  }
  return count;
}

// A hand the parser reads but whose numbers contradict one another costs
// that hand only: with the real stores it is left out and counted with the
// damaged hands, and the rest of its session is stored.
TEST_F(HandTest, AHandTheStoreCannotTakeIsLeftOutAlone) {
  TARNWICK_REQUIRE_CORPUS(corpus);
  const char* const matrix = "tour/FTP/Flop/NLHE-6max-Matrix-USD-26-201211.match3.txt";
  const struct {
    const char* name;
    const char* file;
    int hand;  // 1-based, of the file's hands
    const char* from;
    const char* to;  // every "from" of the hand becomes "to"
  } cases[] = {
      {"seat line written twice", matrix, 38, "Seat 1: Player3 (835)\n",
       "Seat 1: Player3 (835)\nSeat 1: Player3 (835)\n"},
      {"player named like a seat", matrix, 38, "Player3", "Seat 1"},
      {"tournament stack of 0", matrix, 38, "Player3 (835)", "Player3 (0)"},
      {"PokerStars tournament stack of 0", kDamageFiles[0], 4, "Jerry4rt (1490 in chips)",
       "Jerry4rt (0 in chips)"},
      {"PokerStars seat line written twice", kDamageFiles[0], 4,
       "Seat 3: pokermom2121 (3300 in chips)\n",
       "Seat 3: pokermom2121 (3300 in chips)\nSeat 3: pokermom2121 (3300 in chips)\n"},
  };
  int row = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bytes = *readWholeFile((corpus / c.file).string());
    const std::vector<TextHand> hands = handsOf(bytes);
    ASSERT_LE(c.hand, static_cast<int>(hands.size()));
    const TextHand& hit = hands[static_cast<size_t>(c.hand - 1)];
    std::string hand = bytes.substr(hit.begin, hit.end - hit.begin);
    int replaced = 0;
    for (size_t at = 0; (at = hand.find(c.from, at)) != std::string::npos; ++replaced) {
      hand.replace(at, std::string_view(c.from).size(), c.to);
      at += std::string_view(c.to).size();
    }
    ASSERT_GT(replaced, 0);
    const std::string damaged = bytes.substr(0, hit.begin) + hand + bytes.substr(hit.end);
    std::set<std::string> expected;
    for (const TextHand& h : hands)
      if (h.number != hit.number) expected.insert(h.number);

    testing::ScratchDir dir;
    const fs::path folder = dir.path() / ("hh" + std::to_string(row++));
    fs::create_directories(folder);
    writeText(folder / fs::path(c.file).filename(), damaged);
    const std::string data = (dir.path() / "data").string();
    HeadlessImport imp(data, {folder.string()});
    ASSERT_TRUE(imp.run(ImportDriver::Sender::Menu, -1));
    const ImportCounts counts = imp.lastCounts();
    EXPECT_EQ(counts.newSessions, 1);
    EXPECT_EQ(counts.skippedSessions, 0);
    EXPECT_EQ(counts.droppedHands, 1);
    EXPECT_TRUE(listSkippedFiles(imp.supportDict()).empty());
    EXPECT_EQ(storedHands(imp.supportDict(), data), expected);
    imp.finish();
    EXPECT_EQ(storeHandCount(data), static_cast<int>(hands.size()) - 1);
  }
}

// The Full Tilt hand numbered `number` at a two-player cash table, stamped
// `time` on `date`: Hero folds his small blind, Villain takes the blinds.
std::string ftHand(const std::string& number, const std::string& time,
                   const std::string& date = "2010/05/02",
                   const std::string& table = "Acorn (6 max)") {
  return "Full Tilt Poker Game #" + number + ": Table " + table +
         " - $1/$2 - No Limit Hold'em - " + time + " ET - " + date +
         "\nSeat 1: Hero ($100)\nSeat 2: Villain ($100)\nHero posts the small blind of $1\n"
         "Villain posts the big blind of $2\nThe button is in seat #1\n*** HOLE CARDS ***\n"
         "Dealt to Hero [Ah Kd]\nHero folds\nUncalled bet of $1 returned to Villain\n"
         "Villain mucks\nVillain wins the pot ($2)\n*** SUMMARY ***\nTotal pot $2 | Rake $0\n"
         "Seat 1: Hero (small blind) folded before the Flop\n"
         "Seat 2: Villain (big blind) collected ($2), mucked\n\n";
}

// Whether a title's "YYYY/MM/DD" and "H:MM:SS" name a moment: the calendar
// gives back the same fields once it has made a time of them.
bool momentExists(const std::string& date, const std::string& time) {
  std::tm tm{};
  if (std::sscanf(date.c_str(), "%d/%d/%d", &tm.tm_year, &tm.tm_mon, &tm.tm_mday) != 3 ||
      std::sscanf(time.c_str(), "%d:%d:%d", &tm.tm_hour, &tm.tm_min, &tm.tm_sec) != 3)
    return false;
  const std::tm written = tm;
  tm.tm_year -= 1900;
  tm.tm_mon -= 1;
  const time_t t = timegm(&tm);
  std::tm back{};
  gmtime_r(&t, &back);
  return back.tm_year + 1900 == written.tm_year && back.tm_mon + 1 == written.tm_mon &&
         back.tm_mday == written.tm_mday && back.tm_hour == written.tm_hour &&
         back.tm_min == written.tm_min && back.tm_sec == written.tm_sec;
}

// A hand stamped with a moment no calendar has (25:61:61, February 30th) is
// damaged, on both sites alike: that hand is left out and counted, the
// session keeps the others and starts at its first hand that has a moment.
TEST_F(HandTest, AHandStampedWithAMomentNoCalendarHasCostsThatHandOnBothSites) {
  struct Stamp {
    std::string date, time;
  };
  const struct {
    const char* what;
    bool fullTilt;
    int hand;  // 0-based, of three
    Stamp stamp;
  } cases[] = {
      {"Full Tilt, first hand at 25:61:61", true, 0, {"2010/05/02", "25:61:61"}},
      {"Full Tilt, second hand at 25:61:61", true, 1, {"2010/05/02", "25:61:61"}},
      {"Full Tilt, last hand on February 30th", true, 2, {"2010/02/30", "21:50:00"}},
      {"PokerStars, first hand at 25:61:61", false, 0, {"2009/05/12", "25:61:61"}},
      {"PokerStars, second hand at 24:00:00", false, 1, {"2009/05/12", "24:00:00"}},
      {"PokerStars, last hand in month 13", false, 2, {"2009/13/12", "14:03:00"}},
  };
  int folder = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Stamp> stamps;
    std::string text;
    for (int k = 0; k < 3; ++k) {
      Stamp s = c.fullTilt ? Stamp{"2010/05/02", "21:4" + std::to_string(k) + ":00"}
                           : Stamp{"2009/05/12", "14:0" + std::to_string(k + 1) + ":00"};
      if (k == c.hand) s = c.stamp;
      stamps.push_back(s);
      if (c.fullTilt) {
        text += ftHand(std::to_string(20000000001LL + k), s.time, s.date);
      } else {
        std::string hand = psHand(k + 1);
        const std::string title = "2009/05/12 14:0" + std::to_string(k + 1) + ":00";
        hand.replace(hand.find(title), title.size(), s.date + " " + s.time);
        text += hand;
      }
    }
    // From the text: the hands with a moment, and the first of them.
    std::set<std::string> expected;
    std::string firstDate;
    const std::vector<TextHand> hands = handsOf(text);
    ASSERT_EQ(hands.size(), stamps.size());
    for (size_t k = 0; k < hands.size(); ++k) {
      if (!momentExists(stamps[k].date, stamps[k].time)) continue;
      expected.insert(hands[k].number);
      if (firstDate.empty()) firstDate = stamps[k].date + " " + stamps[k].time.substr(0, 5);
    }
    ASSERT_EQ(expected.size(), 2u);

    testing::ScratchDir dir;
    const fs::path hh = dir.path() / ("hh" + std::to_string(folder++));
    fs::create_directories(hh);
    writeText(hh / (c.fullTilt ? "FT20100502 Acorn (6 max) - $1-$2 - No Limit Hold'em.txt"
                               : "HH20090512 Aludra IV - $0.01-$0.02 - USD No Limit Hold'em.txt"),
              text);
    OneImport imp(dir.path(), hh);
    const ImportCounts counts = imp.run();
    EXPECT_EQ(counts.newSessions, 1);
    EXPECT_EQ(counts.skippedSessions, 0);
    EXPECT_EQ(counts.droppedHands, 1);
    EXPECT_EQ(imp.hands(), expected);
    ASSERT_EQ(imp.sd.entries().size(), 1u);
    EXPECT_EQ(imp.sd.entries().begin()->second.date(), firstDate);
  }
}

// Full Tilt cash hands all numbered "#1": the title is too short for the
// client's layout of a cash table and reads as a tournament's without its
// table. That is damaged text, told with the word "corrupted" (not a
// store's refusal of what the parse made of it), and every hand is counted
// as left out.
TEST_F(HandTest, FullTiltHandsNumberedOneAreDamagedText) {
  for (const char* table : {"Acorn (6 max)", "Acorn"}) {
    SCOPED_TRACE(table);
    std::string text;
    for (int k = 0; k < 3; ++k)
      text += ftHand("1", "21:4" + std::to_string(k) + ":00", "2010/05/02", table);
    testing::ScratchDir dir;
    const fs::path hh = dir.path() / "hh";
    fs::create_directories(hh);
    const fs::path file = hh / "FT20100502 Acorn (6 max) - $1-$2 - No Limit Hold'em.txt";
    writeText(file, text);
    const std::string data = (dir.path() / "data").string();
    HeadlessImport imp(data, {hh.string()});
    ASSERT_TRUE(imp.run(ImportDriver::Sender::Menu, -1));
    EXPECT_EQ(imp.lastCounts().newSessions, 0);
    EXPECT_EQ(imp.lastCounts().skippedSessions, 1);
    EXPECT_EQ(imp.lastCounts().droppedHands, static_cast<int>(handsOf(text).size()));
    const std::vector<SkippedFile> skipped = listSkippedFiles(imp.supportDict());
    ASSERT_EQ(skipped.size(), 1u);
    EXPECT_EQ(skipped[0].path, file.string());
    EXPECT_EQ(skipped[0].word, "corrupted");
  }
}

// Every hand of a hostile file is stored or counted as left out: titles
// counted in the text here (anywhere in the bytes, however the file is
// marked) are the hands stored plus the damaged hands told plus the hands
// of a file skipped with its word.
TEST_F(HandTest, EveryHandIsStoredOrToldLeftOut) {
  TARNWICK_REQUIRE_CORPUS(corpus);
  auto titles = [](std::string_view bytes) {
    int n = 0;
    for (std::string_view prefix : {"Full Tilt Poker Game #", "PokerStars Game #"})
      for (size_t at = bytes.find(prefix); at != std::string_view::npos;
           at = bytes.find(prefix, at + 1))
        ++n;
    return n;
  };
  const std::string ft =
      *readWholeFile((corpus / "tour/FTP/Flop/NLHE-6max-Matrix-USD-26-201211.match2.txt").string());
  const std::string ps =
      *readWholeFile((corpus / "cash/Stars/Flop/NLHE-6max-USD-0.05-0.10-200911.txt").string());
  const std::string bom =
      *readWholeFile((corpus / "tour/Stars/Flop/LHE-FR-FPP-20100710.txt").string());
  auto all = [](std::string text, const std::string& from, const std::string& to) {
    for (size_t p = text.find(from); p != std::string::npos; p = text.find(from, p + to.size()))
      text.replace(p, from.size(), to);
    return text;
  };
  auto once = [](std::string text, const std::string& from, const std::string& to) {
    const size_t p = text.find(from);
    EXPECT_NE(p, std::string::npos) << from;
    return p == std::string::npos ? text : text.replace(p, from.size(), to);
  };
  // The first hand of the Full Tilt file alone.
  const std::string ftFirst = ft.substr(0, ft.find("Full Tilt Poker Game #", 1));
  const struct {
    const char* name;
    std::string bytes;
    int stored;
    int dropped;
    const char* skippedWord;  // the file is skipped with this word
  } cases[] = {
      {"ft name with a parenthesis", all(ft, "Player4", "paren (x)"), 46, 0, nullptr},
      {"ps name with a parenthesis", all(ps, "Gles65", "paren (x)"), 78, 0, nullptr},
      {"ft hero with a bracket", all(ft, "Hero", "a [b]"), 46, 0, nullptr},
      {"ps hero with a bracket", all(ps, "Hero", "a [b]"), 78, 0, nullptr},
      {"ft stack NaN, first seat", once(ft, "Seat 1: Player4 (285)", "Seat 1: Player4 (NaN)"),
       45, 1, nullptr},
      {"ft stack out of range, later seat",
       once(ft, "Seat 4: Player3 (255)", "Seat 4: Player3 (99999999999999999999)"), 45, 1,
       nullptr},
      {"ft first title without its number", once(ft, "Game #31493005894:", "Game #:"), 45, 1,
       nullptr},
      {"ps title without its number", once(ps, "Game #35824123646:", "Game #:"), 77, 1, nullptr},
      {"ft one hand without its number", once(ftFirst, "Game #31493005894:", "Game #:"), 0, 0,
       "corrupted"},
      {"two byte-order marks", "\xEF\xBB\xBF" + bom, 40, 0, nullptr},
  };
  int row = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::ScratchDir dir;
    const fs::path folder = dir.path() / ("hh" + std::to_string(row++));
    fs::create_directories(folder);
    writeText(folder / "file.txt", c.bytes);
    OneImport imp(dir.path(), folder);
    const ImportCounts counts = imp.run();
    const int stored = static_cast<int>(imp.hands().size());
    const auto skipped = listSkippedFiles(imp.sd);
    EXPECT_EQ(stored, c.stored);
    EXPECT_EQ(counts.droppedHands, c.dropped);
    if (c.skippedWord) {
      ASSERT_EQ(skipped.size(), 1u);
      EXPECT_EQ(skipped[0].word, c.skippedWord);
      EXPECT_EQ(counts.skippedFiles, 1);
    } else {
      EXPECT_TRUE(skipped.empty());
    }
    // A skipped file's hands are told by the file's word.
    const int told = c.skippedWord ? titles(c.bytes) : counts.droppedHands;
    EXPECT_EQ(titles(c.bytes), stored + told);
  }
}

// The bounded sweep: cuts at even steps and damaged bytes at seeded places
// of a handful of corpus files. Nothing crashes, every hand that ends
// before the damage is stored, nothing is stored that the text does not
// hold, and every file is imported or skipped with a word that says why.
TEST_F(HandTest, SweepOfCutsAndDamagedBytes) {
  TARNWICK_REQUIRE_CORPUS(corpus);
  std::mt19937 rng(36);
  int variant = 0;
  for (const char* file : kDamageFiles) {
    const std::string bytes = *readWholeFile((corpus / file).string());
    std::vector<std::pair<size_t, bool>> damage;  // offset, cut
    for (int k = 1; k <= 4; ++k) damage.push_back({bytes.size() * k / 5, true});
    for (int k = 0; k < 4; ++k) damage.push_back({rng() % bytes.size(), false});
    for (const auto& [at, cut] : damage) {
      SCOPED_TRACE(std::string(file) + (cut ? " cut at " : " flipped at ") + std::to_string(at));
      std::string damaged = bytes;
      if (cut)
        damaged.resize(at);
      else
        damaged[at] = static_cast<char>(damaged[at] ^ (1 << (rng() % 8)));
      std::set<std::string> before, inText;
      for (const TextHand& h : handsOf(bytes))
        if (h.end <= at) before.insert(h.number);
      for (const TextHand& h : handsOf(damaged)) inText.insert(h.number);

      testing::ScratchDir dir;
      const fs::path folder = dir.path() / ("hh" + std::to_string(variant++));
      fs::create_directories(folder);
      writeText(folder / fs::path(file).filename(), damaged);
      OneImport imp(dir.path(), folder);
      imp.run();
      const std::set<std::string> stored = imp.hands();
      for (const std::string& n : before) EXPECT_TRUE(stored.count(n)) << "hand " << n;
      for (const std::string& n : stored) EXPECT_TRUE(inText.count(n)) << "hand " << n;
      if (stored.empty()) {
        const auto skipped = listSkippedFiles(imp.sd);
        ASSERT_EQ(skipped.size(), 1u);
        EXPECT_NE(skipped[0].word, "unfinished");
      }
    }
  }
}

// ---------------------------------------------------------------------------
// Files that yield nothing

// Every file that yields no session is skipped with a word that says why,
// counted, listed, and not read again until it changes; once it holds hands
// it is imported.
TEST_F(HandTest, FilesThatYieldNothingSayWhy) {
  testing::ScratchDir dir;
  const fs::path hh = dir.path() / "hh";
  fs::create_directories(hh);
  std::string utf16;  // a PokerStars hand in UTF-16LE without a byte-order mark
  for (char ch : psHand(1)) {
    utf16.push_back(ch);
    utf16.push_back('\0');
  }
  std::string noise(4096, '\0');
  std::mt19937 rng(3);
  for (char& ch : noise) ch = static_cast<char>(rng());
  const struct {
    const char* name;
    std::string bytes;
    const char* word;
  } cases[] = {
      {"newer.txt", "PokerStars Hand #230000000001:  Hold'em No Limit ($0.01/$0.02 USD) - "
                    "2021/05/12 14:30:00 ET\nTable 'Aludra IV' 6-max Seat #3 is the button\n",
       "format"},
      {"home.txt", "PokerStars Home Game Hand #99631756108: {Dazzle's Room} Tournament "
                   "#743144019, 100+9 Hold'em No Limit - Level I (20/40) - 2013/06/05 23:30:00 ET\n"
                   "Table '743144019 1' 2-max Seat #1 is the button\n",
       "format"},
      {"archive.txt", "FullTiltPoker Game #10861300000: Table Vero (6 max) - $1/$2 - No Limit "
                      "Hold'em - 0:03:34 ET - 2009/10/11\nSeat 1: Ann ($20)\n",
       "format"},
      // Full Tilt's later client, in PokerStars' layout: one of its sites.
      {"rush.txt", "Full Tilt Rush Hand #153580762880:  Hold'em No Limit (25/50) - 2016/05/20 "
                   "8:39:15 ET\nTable 'NLHE 25/50 6 max' 6-max Seat #1 is the button\n",
       "format"},
      // Other sites, whose files look like PokerStars'.
      {"rio.txt", "Run It Once Poker Hand #30266126:  Hold'em No Limit (\xE2\x82\xAC" "0.05/"
                  "\xE2\x82\xAC" "0.10) - 2019/06/25 16:12 UTC [2019/06/25 17:12 CET]\n"
                  "Table ID '3026326' 6-Max Seat #1 is the button\n",
       "site"},
      {"rio-summary.txt", "Run It Once Poker Tournament #158168, Cubed SNG No Limit Hold'em\n"
                          "Buy-In: \xE2\x82\xAC" "4.60/\xE2\x82\xAC" "0.40\n",
       "site"},
      {"master.txt", "PokerMaster Hand #1905261509100000: Hold'em No Limit ($15/$30 USD) - "
                     "2019/05/26 12:53:33 UTC\nTable 'PPP' 6-max Seat #6 is the button\n",
       "site"},
      // Another program's export: one blank after the colon.
      {"export.txt", "PokerStars Game #1003659126: Hold'em No Limit ($1/$2) - 2009/10/12 - "
                     "23:45:12 (ET)\nTable 'Waikiki' 10-max Seat #1 is the button\n",
       "format"},
      {"utf16.txt", utf16, "encoding"},
      {"noise.txt", noise, "encoding"},
      {"empty.txt", "", "empty"},
      {"blank.txt", "\n  \n\t\n", "empty"},
      {"summary.txt", "PokerStars Tournament #1531000000, No Limit Hold'em\nBuy-In: $3.00/$0.30\n",
       "summary"},
      // A title of a megabyte names no session.
      {"long.txt", "PokerStars Game #27853167501:  Hold'em No Limit ($0.01/$0.02) - " +
                       std::string(1 << 20, 'x') + "\nTable 'A' 9-max Seat #3 is the button\n",
       "length"},
      // More lines than any session's file holds: turned away before they
      // are made.
      {"lines.txt", std::string(kMaxHandHistoryLines + 1, '\n'), "size"},
  };
  std::map<std::string, std::string> expected;
  for (const auto& c : cases) {
    writeText(hh / c.name, c.bytes);
    expected[(hh / c.name).string()] = c.word;
  }
  // A gigabyte without a title (sparse: nothing is written): read no
  // further than a session's file can be long.
  writeText(hh / "huge.txt", "no hand here\n");
  fs::resize_file(hh / "huge.txt", uintmax_t{1} << 30);
  expected[(hh / "huge.txt").string()] = "size";
  OneImport imp(dir.path(), hh);
  const ImportCounts counts = imp.run();
  EXPECT_EQ(counts.skippedFiles, static_cast<int>(std::size(cases)) + 1);
  std::map<std::string, std::string> listed;
  for (const SkippedFile& f : listSkippedFiles(imp.sd)) listed[f.path] = f.word;
  EXPECT_EQ(listed, expected);
  // No session id of a megabyte anywhere.
  for (const auto& [id, entry] : imp.sd.entries()) EXPECT_LE(id.size(), kMaxNameBytes);

  // Unchanged, none is opened again or counted again.
  testing::OpenedFiles opened(hh);
  ImportDriver next(imp.sd, imp.data, imp.storing, imp.noUi);
  next.liveWindowSeconds = -1;
  next.parseHistoryFiles(ImportDriver::Sender::Launch);
  EXPECT_EQ(next.lastCounts().skippedFiles, 0);
  EXPECT_EQ(opened.names(), std::vector<std::string>{});

  // The empty file receives its hands: read again, imported, no longer
  // skipped; a changed file of an unknown layout is read and skipped again,
  // but not counted twice.
  writeText(hh / "empty.txt", psHand(1) + psHand(2));
  writeText(hh / "newer.txt", cases[0].bytes + cases[0].bytes);
  next.parseHistoryFiles(ImportDriver::Sender::Menu);
  EXPECT_EQ(next.lastCounts().newSessions, 1);
  EXPECT_EQ(next.lastCounts().skippedFiles, 0);
  EXPECT_FALSE(imp.sd.isSkipped("empty.txt"));
  EXPECT_EQ(imp.sd.skipReason((hh / "newer.txt").string())->word, "format");
  EXPECT_EQ(imp.hands(), (std::set<std::string>{"27853167501", "27853167502"}));
}

// ---------------------------------------------------------------------------
// Money and counts on old and odd files

// One hand of each fault, checked in its stored session file: the net
// results of the seats and what else the fault lost.
TEST_F(HandTest, MoneyOnOldAndOddFiles) {
  testing::ScratchDir dir;
  const fs::path hh = dir.path() / "hh";
  fs::create_directories(hh);
  // A 2005 walk: the big blind's unmatched half goes back without an
  // "Uncalled bet" line.
  writeText(hh / "walk.txt",
            "PokerStars Game #2428142440:  Hold'em Limit ($0.50/$1 USD) - 2005/08/26 16:12:22 ET\n"
            "Table 'Teucer II' Seat #1 is the button\n"
            "Seat 1: Ann ($24 in chips)\n"
            "Seat 2: Bob ($64 in chips)\n"
            "Seat 3: Hero ($26 in chips)\n"
            "Bob: posts small blind $0.50\n"
            "Hero: posts big blind $1\n"
            "*** HOLE CARDS ***\n"
            "Dealt to Hero [8c Kd]\n"
            "Ann: folds\n"
            "Bob: folds\n"
            "Hero collected $1 from pot\n"
            "Hero: doesn't show hand\n"
            "*** SUMMARY ***\n"
            "Total pot $1 | Rake $0\n"
            "Seat 1: Ann (button) folded before Flop (didn't bet)\n"
            "Seat 2: Bob (small blind) folded before Flop\n"
            "Seat 3: Hero (big blind) collected ($1)\n");
  // A capped no-limit table: the date stands after the stakes' own "- ".
  writeText(hh / "cap.txt",
            "PokerStars Game #40000000001:  Hold'em No Limit ($0.25/$0.50 - $10 Cap - USD) - "
            "2010/03/04 12:34:56 ET\n"
            "Table 'Capella' 6-max Seat #1 is the button\n"
            "Seat 1: Ann ($10 in chips)\n"
            "Seat 2: Hero ($10 in chips)\n"
            "Ann: posts small blind $0.25\n"
            "Hero: posts big blind $0.50\n"
            "*** HOLE CARDS ***\n"
            "Dealt to Hero [Ah Ad]\n"
            "Ann: raises $0.50 to $1\n"
            "Hero: calls $0.50\n"
            "*** FLOP *** [2c 7d Js]\n"
            "Hero: bets $1\n"
            "Ann: folds\n"
            "Uncalled bet ($1) returned to Hero\n"
            "Hero collected $1.90 from pot\n"
            "*** SUMMARY ***\n"
            "Total pot $2 | Rake $0.10\n"
            "Board [2c 7d Js]\n"
            "Seat 1: Ann (button) (small blind) folded on the Flop\n"
            "Seat 2: Hero (big blind) collected ($1.90)\n");
  // Full Tilt with an empty line after every line, and a button that sat
  // out (no blind, no cards) without saying so in its seat line.
  const std::string ft =
      "Full Tilt Poker Game #26321049583: Table Slaw - $1/$2 - Limit Hold'em - 20:26:12 ET - "
      "2010/12/11\n"
      "Seat 1: Ann ($21)\nSeat 3: Cy ($19.50)\nSeat 5: Dee ($23)\nSeat 9: Hero ($78.75)\n"
      "Hero posts the small blind of $0.50\nAnn posts the big blind of $1\n"
      "The button is in seat #5\n*** HOLE CARDS ***\nDealt to Hero [9s Th]\n"
      "Cy calls $1\nHero calls $0.50\nAnn checks\n"
      "*** FLOP *** [Tc 3s As]\nHero checks\nAnn checks\nCy bets $1\nHero calls $1\nAnn folds\n"
      "*** TURN *** [Tc 3s As] [5d]\nHero checks\nCy bets $2\nHero calls $2\n"
      "*** RIVER *** [Tc 3s As 5d] [4c]\nHero checks\nCy bets $2\nHero folds\n"
      "Uncalled bet of $2 returned to Cy\nCy mucks\nCy wins the pot ($8.50)\n"
      "*** SUMMARY ***\nTotal pot $9 | Rake $0.50\nBoard: [Tc 3s As 5d 4c]\n"
      "Seat 1: Ann (big blind) folded on the Flop\n"
      "Seat 3: Cy collected ($8.50), mucked\n"
      "Seat 5: Dee (button) is sitting out\n"
      "Seat 9: Hero (small blind) folded on the River\n";
  std::string blanks;
  for (size_t at = 0, eol; (eol = ft.find('\n', at)) != std::string::npos; at = eol + 1)
    blanks += ft.substr(at, eol - at) + "\n\n";
  writeText(hh / "slaw.txt", blanks);
  // Full Tilt: the small blind times out (no fold line) and the big blind's
  // unmatched half goes back without an "Uncalled bet" line.
  writeText(hh / "moss.txt",
            "Full Tilt Poker Game #26321049600: Table Moss - $0.25/$0.50 - No Limit Hold'em - "
            "20:30:00 ET - 2010/12/11\n"
            "Seat 2: Ann ($20)\nSeat 5: Hero ($25)\nSeat 6: Bob ($30)\n"
            "Hero posts the small blind of $0.25\nBob posts the big blind of $0.50\n"
            "The button is in seat #2\n*** HOLE CARDS ***\nDealt to Hero [Ts 8s]\n"
            "Ann folds\nHero has 15 seconds left to act\n"
            "*** SUMMARY ***\nTotal pot $0.50 | Rake $0\n"
            "Seat 2: Ann (button) didn't bet (folded)\n"
            "Seat 5: Hero (small blind) folded before the Flop\n"
            "Seat 6: Bob (big blind) collected ($0.50), mucked\n");

  OneImport imp(dir.path(), hh);
  EXPECT_EQ(imp.run().newSessions, 4);
  auto hand = [&](const std::string& idStart) -> SessionHand {
    for (const auto& [id, entry] : imp.sd.entries()) {
      if (id.rfind(idStart, 0) != 0) continue;
      auto s = SessionFile::read(sessionFilePath(imp.data, entry.get("dt"), id));
      if (s && !s->hands.empty()) return s->hands[0];
    }
    ADD_FAILURE() << "no session " << idStart;
    return {};
  };
  auto net = [](const SessionHand& h) {
    std::vector<int64_t> out;
    for (const auto& s : h.header.seats)
      if (s.present) out.push_back(s.ch);
    return out;
  };
  // Walk: Ann 0, Bob -$0.50, Hero +$0.50 (a table line without its size
  // gives the largest table).
  const std::vector<int64_t> walk = net(hand("Teucer II"));
  ASSERT_EQ(walk.size(), 10u);
  EXPECT_EQ(walk[0], 0);
  EXPECT_EQ(walk[1], -50);
  EXPECT_EQ(walk[2], 50);
  // Cap: stored at its date; Ann -$1, Hero +$0.90 (rake $0.10).
  EXPECT_EQ(imp.sd.entry(imp.sd.fileSession("cap.txt").value_or(""))->get("dt"),
            "2010/03/04 12:34");
  const std::vector<int64_t> cap = net(hand("Capella"));
  ASSERT_EQ(cap.size(), 6u);
  EXPECT_EQ(cap[0], -100);
  EXPECT_EQ(cap[1], 90);
  // Full Tilt: the summary is read past the blank lines (rake and its share,
  // the river), and the button that sat out was not dealt in.
  const SessionHand slaw = hand("Slaw");
  const std::vector<int64_t> n = net(slaw);
  ASSERT_EQ(n.size(), 9u);
  EXPECT_EQ(n[0], -100);
  EXPECT_EQ(n[2], 450);
  EXPECT_EQ(n[4], 0);
  EXPECT_EQ(n[8], -400);
  EXPECT_EQ(slaw.header.seats[2].ra, 50);
  EXPECT_TRUE(slaw.header.seats[4].so);
  EXPECT_FALSE(slaw.header.seats[0].so);
  EXPECT_EQ(slaw.streets.size(), 4u);  // the hand ended on the river
  // Timed out: Ann 0, Hero -$0.25, Bob +$0.25.
  const std::vector<int64_t> moss = net(hand("Moss"));
  ASSERT_GE(moss.size(), 6u);
  EXPECT_EQ(moss[1], 0);
  EXPECT_EQ(moss[4], -25);
  EXPECT_EQ(moss[5], 25);
}

// Every cash hand the corpus import stores: the players' stored net results
// sum to minus the hand's rake as its text gives it.
TEST(ImportCorpusMoney, NetResultsOfEveryCashHandSumToMinusTheRake) {
  TARNWICK_REQUIRE_CORPUS(corpus);
  setLogSink([](std::string_view, std::string_view) {});
  // The rake of every hand of the corpus text, by hand number: the amount
  // after "Rake " on the hand's "Total pot" line, in cents.
  std::map<std::string, int64_t> rakes;
  for (const auto& e : fs::recursive_directory_iterator(corpus)) {
    if (e.path().extension() != ".txt") continue;
    auto lines = readHandHistoryLines(e.path().string());
    if (!lines) continue;
    std::string number;
    for (const std::string& l : *lines) {
      for (std::string_view prefix : {"PokerStars Game #", "Full Tilt Poker Game #"})
        if (l.compare(0, prefix.size(), prefix) == 0)
          number = l.substr(prefix.size(), l.find(':') - prefix.size());
      size_t r = l.find("Rake ");
      if (number.empty() || l.compare(0, 10, "Total pot ") != 0 || r == std::string::npos) continue;
      int64_t cents = 0, scale = -1;
      for (size_t i = r + 5; i < l.size() && l[i] != ' '; ++i) {
        if (l[i] == '.') scale = 0;
        if (l[i] < '0' || l[i] > '9') continue;
        cents = cents * 10 + (l[i] - '0');
        if (scale >= 0) ++scale;
      }
      rakes[number] = cents * (scale <= 0 ? 100 : scale == 1 ? 10 : 1);
    }
  }

  // The hold'em cash files, imported with the real stores.
  testing::ScratchDir dir;
  const std::string data = (dir / "data").string();
  {
    HeadlessImport imp(data, {(corpus / "cash/Stars/Flop").string(),
                              (corpus / "cash/FTP/Flop").string()});
    imp.run(ImportDriver::Sender::Menu, -1);
  }
  int checked = 0;
  for (const auto& e : fs::recursive_directory_iterator(data)) {
    const std::string name = e.path().filename().string();
    if (name.rfind("s1", 0) != 0 || e.path().extension() != ".qvdb") continue;
    sql::Connection c = sql::Connection::open(e.path().string(), {}, "test");
    ASSERT_TRUE(c);
    std::string q = "SELECT h.handname";
    for (int s = 0; s < 10; ++s) q += ", h.change" + std::to_string(s);
    q += " FROM Hands h JOIN Sessions s ON h.session_fk = s.id WHERE s.type = 'Cash'";
    auto st = c.prepare(q, "test");
    while (st.step()) {
      const std::string number = st.text(0);
      SCOPED_TRACE("hand " + number);
      auto rake = rakes.find(number);
      ASSERT_NE(rake, rakes.end());
      int64_t sum = 0;
      for (int s = 0; s < 10; ++s) sum += st.int64(s + 1);
      EXPECT_EQ(sum, -rake->second);
      ++checked;
    }
  }
  EXPECT_GT(checked, 250);
  setLogSink(nullptr);
}

// A play-money table whose stacks pass 1,000,000,000 in cents (199,000,000
// chips) is stored, and its net results are those of the text: what each
// player won less what it put in, read here street by street.
TEST_F(HandTest, PlayMoneyStacksPastAThousandMillionAreStored) {
  TARNWICK_REQUIRE_CORPUS(corpus);
  const fs::path file = corpus / "cash/FTP/Flop/NLHE-2max-play-500k-1000k-201104.large.pot.txt";
  auto lines = readHandHistoryLines(file.string());
  ASSERT_TRUE(lines.has_value());
  // The text's chips: seats, what each put in (a street total per street),
  // what came back and what it won.
  std::map<std::string, int> seat;
  std::map<std::string, int64_t> stack, net, street;
  auto chips = [](std::string_view text) {
    int64_t v = 0;
    for (char ch : text) {
      if (ch == ',') continue;
      if (ch < '0' || ch > '9') break;
      v = v * 10 + (ch - '0');
    }
    return v;
  };
  int titles = 0;
  for (const std::string& l : *lines) {
    if (l.rfind("Full Tilt Poker Game #", 0) == 0) ++titles;
    if (l.rfind("*** FLOP", 0) == 0 || l.rfind("*** TURN", 0) == 0 ||
        l.rfind("*** RIVER", 0) == 0 || l.rfind("*** SHOW DOWN", 0) == 0 ||
        l.rfind("*** SUMMARY", 0) == 0) {
      for (auto& [name, put] : street) net[name] -= put;
      street.clear();
      if (l.rfind("*** SUMMARY", 0) == 0) break;
      continue;
    }
    if (l.rfind("Seat ", 0) == 0) {
      const size_t colon = l.find(": "), open = l.rfind(" (");
      const std::string name = l.substr(colon + 2, open - colon - 2);
      seat[name] = std::stoi(l.substr(5, colon - 5)) - 1;
      stack[name] = chips(l.substr(open + 2));
      continue;
    }
    for (const auto& [name, at] : seat) {
      if (l.rfind(name + " ", 0) != 0) continue;
      const std::string what = l.substr(name.size() + 1);
      for (const char* adds : {"posts the small blind of ", "posts the big blind of ", "calls ",
                               "bets "})
        if (what.rfind(adds, 0) == 0) street[name] += chips(what.substr(std::strlen(adds)));
      if (what.rfind("raises to ", 0) == 0) street[name] = chips(what.substr(10));
      if (what.rfind("wins ", 0) == 0) net[name] += chips(what.substr(what.find('(') + 1));
    }
    if (l.rfind("Uncalled bet of ", 0) == 0)
      net[l.substr(l.find(" returned to ") + 13)] += chips(l.substr(16));
  }
  ASSERT_EQ(titles, 1);
  ASSERT_GT(stack["Player0"] * 100, 1'000'000'000);
  ASSERT_EQ(net.size(), 2u);

  testing::ScratchDir dir;
  const fs::path hh = dir.path() / "hh";
  fs::create_directories(hh);
  fs::copy_file(file, hh / file.filename());
  const std::string data = (dir.path() / "data").string();
  {
    HeadlessImport imp(data, {hh.string()});
    ASSERT_TRUE(imp.run(ImportDriver::Sender::Menu, -1));
    EXPECT_EQ(imp.lastCounts().newSessions, 1);
    EXPECT_TRUE(listSkippedFiles(imp.supportDict()).empty());
  }
  EXPECT_EQ(storeHandCount(data), titles);
  int rows = 0;
  for (const auto& e : fs::recursive_directory_iterator(data)) {
    const std::string name = e.path().filename().string();
    if (name.rfind("s1", 0) != 0 || e.path().extension() != ".qvdb") continue;
    sql::Connection c = sql::Connection::open(e.path().string(), {}, "test");
    for (const auto& [player, at] : seat) {
      SCOPED_TRACE(player);
      const std::string n = std::to_string(at);
      auto st = c.prepare("SELECT change" + n + ", stack" + n + " FROM Hands", "test");
      ASSERT_TRUE(st.step());
      EXPECT_EQ(st.int64(0), net[player] * 100);  // cents
      EXPECT_EQ(st.int64(1), stack[player] * 100);
      ++rows;
    }
    auto ranges = c.prepare("SELECT max(stack) FROM Ranges", "test");
    ASSERT_TRUE(ranges.step());
    EXPECT_EQ(ranges.int64(0), stack["Player0"] * 100);
  }
  EXPECT_EQ(rows, 2);
}

// ---------------------------------------------------------------------------
// Sizes nothing bounds

TEST_F(HandTest, OverLongNamesAndTablesAreBounded) {
  testing::ScratchDir dir;
  const fs::path hh = dir.path() / "hh";
  fs::create_directories(hh);
  // The second hand's player has a name of 300 bytes: that hand is refused.
  std::string second = psHand(2);
  const std::string longName(300, 'n');
  for (size_t at; (at = second.find("Anna")) != std::string::npos;)
    second.replace(at, 4, longName);
  writeText(hh / "names.txt", psHand(1) + second + psHand(3));
  // A table of 8 hands where a session keeps at most 5.
  std::string table;
  for (int n = 1; n <= 8; ++n) table += psHand(n, "Long Table");
  writeText(hh / "long table.txt", table);

  OneImport imp(dir.path(), hh);
  imp.driver->maxSessionHands = 5;
  const ImportCounts counts = imp.run();
  EXPECT_EQ(counts.newSessions, 2);
  EXPECT_EQ(counts.droppedHands, 1);
  EXPECT_EQ(counts.cutSessions, 1);
  auto handsOfSession = [&](const std::string& file) {
    const std::string id = imp.sd.fileSession(file).value_or("");
    auto s = SessionFile::read(sessionFilePath(imp.data, imp.sd.entry(id)->get("dt"), id));
    std::vector<std::string> out;
    for (const auto& h : s->hands) out.push_back(h.header.hn.substr(9));
    return out;
  };
  EXPECT_EQ(handsOfSession("names.txt"), (std::vector<std::string>{"01", "03"}));
  EXPECT_EQ(handsOfSession("long table.txt"),
            (std::vector<std::string>{"01", "02", "03", "04", "05"}));
}

// ---------------------------------------------------------------------------
// Amounts out of range

// An amount beyond any real one (near 2^63, or with digits past it) reads as
// unreadable; a file whose hands all hold one is skipped with the word
// "amount" and counted, also while it is live (a hand cut short would be
// waited for); such a hand among good ones is left out as damaged.
TEST_F(HandTest, AmountsOutOfRangeAreToldAndCounted) {
  testing::ScratchDir dir;
  const fs::path hh = dir.path() / "hh";
  fs::create_directories(hh);
  const std::string huge = "92233720368547758.07";  // 2^63 - 1 cents
  auto ps = [](int n, const std::string& table, const std::string& from, const std::string& to) {
    std::string text = psHand(n, table);
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
  };
  const std::string ft =
      "Full Tilt Poker Game #20000000002: Table Mesa (6 max) - $0.50/$1 - No Limit Hold'em - "
      "16:00:00 ET - 2009/05/13\n"
      "Seat 1: Ann ($" + huge + ")\n"
      "Seat 2: Bob ($20)\n"
      "Ann posts the small blind of $0.50\n"
      "Bob posts the big blind of $1\n"
      "The button is in seat #1\n"
      "*** HOLE CARDS ***\n"
      "Dealt to Bob [Ah Kd]\n"
      "Ann folds\n"
      "Uncalled bet of $0.50 returned to Bob\n"
      "Bob mucks\n"
      "Bob wins the pot ($1)\n"
      "*** SUMMARY ***\n"
      "Total pot $1 | Rake $0\n"
      "Seat 1: Ann (small blind) folded before the Flop\n"
      "Seat 2: Bob (big blind) collected ($1), mucked\n\n";
  const std::string tournament =
      "PokerStars Game #60000000001: Tournament #777000111, $5.00+$0.50 USD Hold'em No Limit - "
      "Level I (10/20) - 2011/06/10 21:00:00 ET\n"
      "Table '777000111 1' 9-max Seat #1 is the button\n"
      "Seat 1: Hero (1500 in chips)\n"
      "Seat 2: Ann (9223372036854775808 in chips)\n"
      "Hero: posts small blind 10\n"
      "Ann: posts big blind 20\n"
      "*** HOLE CARDS ***\n"
      "Dealt to Hero [Ac Ad]\n"
      "Hero: folds\n"
      "Uncalled bet (10) returned to Ann\n"
      "Ann collected 20 from pot\n"
      "*** SUMMARY ***\n"
      "Total pot 20 | Rake 0\n"
      "Seat 1: Hero (button) (small blind) folded before Flop\n"
      "Seat 2: Ann (big blind) collected (20)\n\n";
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"stack.txt", ps(1, "Alpha", "$2 in chips", "$" + huge + " in chips")},
      {"post.txt", ps(2, "Beta", "big blind $0.02", "big blind $" + huge)},
      {"pot.txt", ps(3, "Gamma", "collected $0.02", "collected $99999999999999")},
      {"title.txt", ps(4, "Delta", "($0.01/$0.02)", "($0.01/$" + huge + ")")},
      {"chips.txt", tournament},
      {"ft.txt", ft},
  };
  std::map<std::string, std::string> expected;
  for (const auto& c : cases) {
    writeText(hh / c.name, c.text);
    expected[(hh / c.name).string()] = "amount";
  }
  // One such hand after a good one: only it is left out.
  writeText(hh / "mixed.txt", psHand(5, "Epsilon") + ps(6, "Epsilon", "$2 in chips",
                                                         "$" + huge + " in chips"));
  OneImport imp(dir.path(), hh);
  imp.driver->liveWindowSeconds = 3600;  // just written: live
  const ImportCounts counts = imp.run();
  EXPECT_EQ(counts.skippedSessions, static_cast<int>(std::size(cases)));
  EXPECT_EQ(counts.newSessions, 1);
  // The hand of every skipped session is left out as well.
  EXPECT_EQ(counts.droppedHands, 1 + static_cast<int>(std::size(cases)));
  std::map<std::string, std::string> listed;
  for (const SkippedFile& f : listSkippedFiles(imp.sd)) listed[f.path] = f.word;
  EXPECT_EQ(listed, expected);
  EXPECT_EQ(imp.hands(), std::set<std::string>{"27853167505"});
}

// With no file live, a table whose last hand is cut short loses that hand
// and says so, also when the file is dated a second ahead of the clock (file
// times are finer than the clock's seconds, so a file written just before a
// second turns carries the next one).
TEST_F(HandTest, ACutLastHandIsToldWhenNoFileIsLiveWhateverTheFilesDate) {
  const std::string cut = psHand(2).substr(0, psHand(2).find("Anna: folds"));
  for (int ahead : {0, 1, 30}) {
    SCOPED_TRACE("dated " + std::to_string(ahead) + " s ahead");
    testing::ScratchDir dir;
    const fs::path hh = dir.path() / "hh";
    fs::create_directories(hh);
    const fs::path file = hh / "a.txt";
    writeText(file, psHand(1) + cut);
    const auto when = fs::file_time_type::clock::now() + std::chrono::seconds(ahead);
    fs::last_write_time(file, when);
    OneImport imp(dir.path(), hh);
    const ImportCounts counts = imp.run();
    EXPECT_EQ(counts.newSessions, 1);
    EXPECT_EQ(counts.droppedHands, 1);
  }
}

// ---------------------------------------------------------------------------
// A refused session

TEST_F(HandTest, ARefusedSessionLeavesNoSessionFile) {
  testing::ScratchDir dir;
  const fs::path hh = dir.path() / "hh";
  fs::create_directories(hh);
  writeText(hh / "a.txt", psHand(1) + psHand(2));
  // The sessions store refuses every session (as the port does by default).
  ImportStores refuse;
  OneImport imp(dir.path(), hh, &refuse);
  EXPECT_EQ(imp.run().skippedSessions, 1);
  EXPECT_TRUE(imp.sd.sessionIds().empty());
  int sessionFiles = 0;
  for (const auto& e : fs::recursive_directory_iterator(imp.data))
    if (e.path().extension() == ".plist" && e.path().filename() != "sessions.plist") ++sessionFiles;
  EXPECT_EQ(sessionFiles, 0);
  const auto skipped = listSkippedFiles(imp.sd);
  ASSERT_EQ(skipped.size(), 1u);
  EXPECT_EQ(skipped[0].word, "store");
}


// A FIFO in the place of a file the import reads from its data folder:
// opening it for reading would wait for a writer for good. Each is refused
// at once as not a regular file; the import runs to its end on what else is
// there, and the sessions already stored stay as they are.
TEST_F(HandTest, AFifoInTheDataFolderNeverHoldsTheImport) {
  const std::string id = "Aludra IV Hold'em No Limit ($0.01/$0.02) - 2009/05/12 14:01:00 ET";
  struct Case {
    const char* what;
    std::function<fs::path(const std::string& data)> place;  // the file the FIFO takes
    bool stored;  // the session stays listed and stored
  };
  const Case cases[] = {
      {"sessions.plist (its backup is read)",
       [](const std::string& data) { return fs::path(data) / "sessions.plist"; }, true},
      {"the import's mark",
       [](const std::string& data) { return fs::path(data) / "importing-a.mark"; }, true},
      {"the session file",
       [&](const std::string& data) {
         return fs::path(sessionFilePath(data, "2009/05/12 14:01", id));
       },
       true},
      {"the index store",
       [](const std::string& data) { return fs::path(data) / "s2" / "s2.qvdb"; }, true},
      {"the sessions store's journal",
       [](const std::string& data) { return fs::path(data) / "2009/5/s12.qvdb-wal"; }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::ScratchDir dir;
    const fs::path hh = dir.path() / "hh";
    const std::string data = (dir.path() / "data").string();
    writeText(hh / "a.txt", psHand(1) + psHand(2));
    {
      HeadlessImport imp(data, {hh.string()});
      ASSERT_TRUE(imp.run(ImportDriver::Sender::Menu));
      // A second write keeps the first as the backup.
      imp.supportDict().setCurrent(id);
      ASSERT_TRUE(imp.supportDict().flushSupportDict());
    }
    const fs::path fifo = c.place(data);
    fs::remove(fifo);
    fs::create_directories(fifo.parent_path());
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // One more hand: the session is read again.
    writeText(hh / "a.txt", psHand(1) + psHand(2) + psHand(3));
    testing::FifoWatchdog watchdog({fifo});
    {
      HeadlessImport imp(data, {hh.string()});
      imp.run(ImportDriver::Sender::Menu);
      EXPECT_EQ(imp.supportDict().hasEntry(id), c.stored);
    }
    EXPECT_FALSE(watchdog.fired()) << "the import waited on the FIFO";
  }
}

// ---------------------------------------------------------------------------
// A damaged "sessions.plist"

// An entry renamed in "sessions.plist" with its files record ("14.01:00"
// for "14:01:00") names the same session file as the stored session; the
// next import stores the results of that session once, under the id the
// sessions store holds, and none under the renamed one.
TEST_F(HandTest, ARenamedEntryDoesNotDoubleACashSessionsResults) {
  testing::ScratchDir dir;
  const fs::path hh = dir.path() / "hh";
  const std::string data = (dir.path() / "data").string();
  writeText(hh / "a.txt", psHand(1) + psHand(2));
  const std::string id = "Aludra IV Hold'em No Limit ($0.01/$0.02) - 2009/05/12 14:01:00 ET";
  const std::string renamed = "Aludra IV Hold'em No Limit ($0.01/$0.02) - 2009/05/12 14.01:00 ET";
  auto results = [&] {
    std::map<std::string, int> rows;  // session id -> player rows
    sql::Connection c = sql::Connection::open(data + "/s4/s4.qvdb", {false, true}, "test");
    sql::Statement st =
        c.prepare("SELECT sessionID, COUNT(*) FROM ResultsSessions GROUP BY sessionID", "test");
    while (st.step()) rows[st.text(0)] = static_cast<int>(st.int64(1));
    return rows;
  };
  {
    HeadlessImport imp(data, {hh.string()});
    ASSERT_TRUE(imp.run(ImportDriver::Sender::Menu));
  }
  const std::map<std::string, int> once = {{id, 2}};  // Anna and Bob
  ASSERT_EQ(results(), once);
  {
    SupportDict sd(data);
    sd.readSupportDict();
    std::optional<SessionEntry> entry = sd.entry(id);
    ASSERT_TRUE(entry);
    sd.removeEntry(id);
    sd.setEntry(renamed, *entry);
    sd.setFileSession("a.txt", renamed);
    ASSERT_TRUE(sd.flushSupportDict());
  }
  ASSERT_EQ(sessionFilePath(data, "2009/05/12 14:01", renamed),
            sessionFilePath(data, "2009/05/12 14:01", id));
  {
    HeadlessImport imp(data, {hh.string()});
    ASSERT_TRUE(imp.run(ImportDriver::Sender::Menu));
  }
  EXPECT_EQ(results(), once);
}

// ---------------------------------------------------------------------------
// A machine that stops between imports

// The rows of every table of a store file, read from the file alone or
// with its log.
std::map<std::string, std::int64_t> rowCounts(const std::string& path) {
  std::map<std::string, std::int64_t> counts;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return counts;
  }
  std::vector<std::string> tables;
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table'", -1, &st, nullptr);
  while (sqlite3_step(st) == SQLITE_ROW)
    tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
  sqlite3_finalize(st);
  for (const std::string& t : tables) {
    const std::string sql = "SELECT COUNT(*) FROM \"" + t + "\"";
    sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
    if (sqlite3_step(st) == SQLITE_ROW) counts[t] = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return counts;
}

// An import of the update timer leaves the statistics, index and results
// stores' files holding all it stored: a crash of the machine that loses
// the logs beside them loses nothing (the logs are written back while the
// import is idle, not only once they are large).
TEST(IdleStores, TheStoreFilesHoldTheImportWithoutTheirLogs) {
  testing::ScratchDir dir;
  const fs::path hh = dir.path() / "hh";
  fs::create_directories(hh);
  writeText(hh / "a.txt", psHand(1) + psHand(2));
  const std::string data = (dir.path() / "data").string();
  HeadlessImport import(data, {hh.string()});
  ASSERT_TRUE(import.run(ImportDriver::Sender::Timer));
  ASSERT_EQ(import.lastCounts().newSessions, 1);
  // The program runs on (its connections open: the last one to close writes
  // its log back itself); the machine stops. Only the files are left.
  for (const char* store : {"s2/s2.qvdb", "s3/s3.qvdb", "s4/s4.qvdb"}) {
    SCOPED_TRACE(store);
    const fs::path file = fs::path(data) / store;
    const fs::path left = dir.path() / "left" / store;
    fs::create_directories(left.parent_path());
    fs::copy_file(file, left);
    const std::map<std::string, std::int64_t> stored = rowCounts(file.string());
    std::int64_t rows = 0;
    for (const auto& [table, n] : stored) rows += n;
    EXPECT_GT(rows, 0);
    EXPECT_EQ(rowCounts(left.string()), stored);
  }
}

}  // namespace
}  // namespace tarnwick
