// The session list's journal beside stores it was not written for. Two live
// tables grow by 40 hands after a first import; then the data folder holds
// a "sessions.plist.journal" of those hands that its stores do not hold
// (the journal of a copy of the folder that went on importing, or one left
// beside a list and stores put back from a backup), or, for a copy of the
// whole folder, the journal that goes with its stores. After the next
// import the stores are the ones a fresh import of the same files makes,
// and every hand the tables' files hold is stored.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "common/DataFolderContents.h"
#include "common/TestSupport.h"
#include "import/HeadlessImport.h"
#include "import/support/ImportTestSupport.h"
#include "platform/log/Log.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;

std::mutex g_logMutex;
std::vector<std::string> g_log;

void keepLine(std::string_view tag, std::string_view message) {
  std::lock_guard g(g_logMutex);
  g_log.push_back(std::string(tag) + ": " + std::string(message));
}

const char* const kTables[] = {"Aludra IV", "Bellatrix II"};

// Hand `n` of table `t`: Bob (the player whose cards are dealt) against
// Anna in the first 100 hands and against Carl after them.
std::string hand(int t, int n) {
  const std::string id = std::to_string(27853100000LL + 1000LL * t + n);
  const std::string other = n <= 100 ? "Anna" : "Carl";
  auto twoDigits = [](int v) { return (v < 10 ? "0" : "") + std::to_string(v); };
  const std::string time = twoDigits(10 + n / 60) + ":" + twoDigits(n % 60) + ":00";
  return "PokerStars Game #" + id + ":  Hold'em No Limit ($0.01/$0.02) - 2009/05/12 " + time +
         " ET\nTable '" + kTables[t] + "' 9-max Seat #3 is the button\n"
         "Seat 3: " + other + " ($2 in chips)\n"
         "Seat 4: Bob ($2 in chips)\n" +
         other + ": posts small blind $0.01\n"
         "Bob: posts big blind $0.02\n"
         "*** HOLE CARDS ***\n"
         "Dealt to Bob [Ah Kd]\n" +
         other + ": folds\n"
         "Uncalled bet ($0.01) returned to Bob\n"
         "Bob collected $0.02 from pot\n"
         "*** SUMMARY ***\n"
         "Total pot $0.02 | Rake $0\n"
         "Seat 3: " + other + " (button) (small blind) folded before Flop\n"
         "Seat 4: Bob (big blind) collected ($0.02)\n\n\n\n";
}

std::string bytesOf(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The stored sessions (by id) and their hands.
std::map<std::string, int64_t> handsBySession(const fs::path& data) {
  std::map<std::string, int64_t> hands;
  for (const auto& e : fs::recursive_directory_iterator(data)) {
    const std::string name = e.path().filename().string();
    if (name.rfind("s1", 0) != 0 || e.path().extension() != ".qvdb") continue;
    for (const std::string& row : testing::rowsOf(
             e.path(), "SELECT s.sessionid, (SELECT COUNT(*) FROM Hands h WHERE h.session_fk = "
                       "s.id) FROM Sessions s")) {
      const auto bar = row.find('|');
      hands[row.substr(0, bar)] = std::stoll(row.substr(bar + 1));
    }
  }
  return hands;
}

class ForeignJournalTest : public testing::QuietImportTest {
 protected:
  void SetUp() override {
    QuietImportTest::SetUp();
    setLogSink(keepLine);
  }

 public:
  // (Public for the cases, which make their folders through them.)

  fs::path table(int t) const { return history_ / ("HH20090512 " + std::string(kTables[t]) + ".txt"); }

  void addHands(int from, int to) {
    for (int t = 0; t < 2; ++t) {
      std::ofstream out(table(t), std::ios::binary | std::ios::app);
      for (int n = from; n <= to; ++n) out << hand(t, n);
    }
  }

  // One import into `data`, whose list's changes go to its journal
  // whatever its size (as a long history's do). `whileOpen` runs after the
  // import and before its end folds the journal in (when a process killed
  // then would leave it).
  ImportCounts import(const fs::path& data, ImportDriver::Sender sender,
                      const std::function<void()>& whileOpen = {}) {
    HeadlessImport imp(data.string(), {history_.string()});
    imp.supportDict().setJournalFrom(0);
    EXPECT_TRUE(imp.run(sender));
    if (whileOpen) {
      EXPECT_TRUE(fs::exists(data / "sessions.plist.journal"));
      whileOpen();
    }
    return imp.lastCounts();
  }

  static void copyFolder(const fs::path& from, const fs::path& to) {
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  }

  testing::ScratchDir dir_;
  fs::path history_ = dir_.path() / "history";
  fs::path data_ = dir_.path() / "data";
};

TEST_F(ForeignJournalTest, TheNextImportStoresWhatAJournalOfOtherStoresClaims) {
  struct Case {
    const char* what;
    // Leaves in data_ the list, stores and journal of the case, with 140
    // hands in each table's file.
    std::function<void(ForeignJournalTest&)> make;
    bool journalBelongs;
  };
  const Case cases[] = {
      {"the journal of a copy that went on importing, put into the folder",
       [](ForeignJournalTest& t) {
         const fs::path copy = t.dir_.path() / "copy";
         copyFolder(t.data_, copy);
         t.addHands(101, 140);
         t.import(copy, ImportDriver::Sender::Timer, [&] {
           fs::copy_file(copy / "sessions.plist.journal", t.data_ / "sessions.plist.journal");
         });
       },
       false},
      {"a backup put back over the folder, beside the journal of the imports after it",
       [](ForeignJournalTest& t) {
         const fs::path backup = t.dir_.path() / "backup";
         copyFolder(t.data_, backup);
         t.addHands(101, 140);
         std::string journal;
         t.import(t.data_, ImportDriver::Sender::Timer,
                  [&] { journal = bytesOf(t.data_ / "sessions.plist.journal"); });
         copyFolder(backup, t.data_);
         testing::writeText(t.data_ / "sessions.plist.journal", journal);
       },
       false},
      {"a copy of the whole folder with its journal",
       [](ForeignJournalTest& t) {
         const fs::path original = t.dir_.path() / "original";
         fs::rename(t.data_, original);
         t.addHands(101, 140);
         t.import(original, ImportDriver::Sender::Timer,
                  [&] { copyFolder(original, t.data_); });
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir_.path());
    fs::create_directories(history_);
    addHands(1, 100);
    import(data_, ImportDriver::Sender::Launch);
    c.make(*this);
    {
      std::lock_guard g(g_logMutex);
      g_log.clear();
    }
    const ImportCounts counts = import(data_, ImportDriver::Sender::Launch);
    std::vector<std::string> logged;
    {
      std::lock_guard g(g_logMutex);
      logged.swap(g_log);
    }

    // Each table's session holds every hand its file holds.
    const auto stored = handsBySession(data_);
    for (int t = 0; t < 2; ++t) {
      const std::string text = bytesOf(table(t));
      int64_t written = 0;
      for (auto at = text.find("PokerStars Game #"); at != std::string::npos;
           at = text.find("PokerStars Game #", at + 1))
        ++written;
      ASSERT_EQ(written, 140);
      int64_t held = -1;
      for (const auto& [id, hands] : stored)
        if (id.rfind(kTables[t], 0) == 0) held = hands;
      EXPECT_EQ(held, written) << kTables[t];
    }
    const fs::path fresh = dir_.path() / "fresh";
    import(fresh, ImportDriver::Sender::Launch);
    testing::expectSameContents(data_, fresh);

    // A journal of other stores is passed over, and said so; the one of the
    // stores beside it is read back, and nothing is read again.
    bool passedOver = false;
    for (const std::string& line : logged)
      if (line.find("sessions.plist.journal") != std::string::npos &&
          line.find("passed over") != std::string::npos)
        passedOver = true;
    EXPECT_EQ(passedOver, !c.journalBelongs);
    if (c.journalBelongs) {
      EXPECT_EQ(counts.newSessions, 0);
      EXPECT_EQ(counts.updatedSessions, 0);
    } else {
      EXPECT_EQ(counts.updatedSessions, 2);
    }
  }
}

}  // namespace
}  // namespace tarnwick
