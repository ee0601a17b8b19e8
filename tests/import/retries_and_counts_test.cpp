// What an import tells and what it tries again: a timer import that could
// not store reads the files again at the next tick; a live file's newest
// hand still being written is neither damaged nor skipped; copies of one
// file in two folders are stored once, from the fullest; the skipped files
// counted are the ones listed and copied; a followed file grown past the
// size limit is told; the new sessions' kinds are counted by every import.

#include <gtest/gtest.h>

#include <fstream>

#include "common/TestSupport.h"
#include "import/HeadlessImport.h"
#include "import/HistoryFolders.h"
#include "import/ImportDriver.h"
#include "import/support/ImportTestSupport.h"
#include "model/SessionFile.h"
#include "platform/fs/WriteFault.h"
#include "platform/text/Decode.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;
using testing::psHand;
using testing::writeText;

const std::string kTable = "Aludra IV Hold'em No Limit ($0.01/$0.02) - 2009/05/12 14:01:00 ET";

// The hands of the session file of `id` in `data` (0 when there is none).
std::size_t sessionHands(const std::string& data, SupportDict& sd, const std::string& id) {
  auto entry = sd.entry(id);
  if (!entry) return 0;
  auto file = SessionFile::read(sessionFilePath(data, entry->date(), id));
  return file ? file->hands.size() : 0;
}

class RetriesAndCountsTest : public testing::QuietImportTest {
 protected:
  testing::ScratchDir dir_;
  fs::path hh_ = dir_.path() / "hh";
  std::string data_ = (dir_.path() / "data").string();
  void TearDown() override {
    setWriteFailureForTesting(0);
    QuietImportTest::TearDown();
  }
};

// A full disk or a data folder that cannot be written, met by a timer import
// while it writes the session file or the sessions store: the next timer
// import, the fault gone and the file unchanged, stores the session whole;
// so does the program's, which follows the folders' changes (nothing
// changed).
TEST_F(RetriesAndCountsTest, ATimerImportThatCouldNotStoreIsTriedAgainAtTheNextTick) {
  enum class Where { SessionFile, Store };
  const struct {
    const char* name;
    Where where;
    int err;
    bool grown;  // a table stored before that grew
  } cases[] = {
      {"disk full, session file, new table", Where::SessionFile, ENOSPC, false},
      {"disk full, session file, grown table", Where::SessionFile, ENOSPC, true},
      {"read-only, session file, grown table", Where::SessionFile, EROFS, true},
      {"disk full, store, grown table", Where::Store, ENOSPC, true},
      {"read-only, store, grown table", Where::Store, EROFS, true},
  };
  int row = 0;
  for (bool follow : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (follow ? ", following the folders' changes" : ""));
      const fs::path hh = hh_ / std::to_string(row);
      const std::string data = data_ + std::to_string(row++);
      writeText(hh / "t.txt", psHand(1) + psHand(2));
      HeadlessImport imp(data, {hh.string()});
      imp.followFolderChanges(follow);
      struct Failing : ForwardingImportStores {
        using ForwardingImportStores::ForwardingImportStores;
        int err = 0;
        SessionStored updateSessionsDatabase(const std::string& id,
                                             const SessionFile* parsed) override {
          if (err) setWriteFailureForTesting(err);
          return inner_.updateSessionsDatabase(id, parsed);
        }
      } failing(imp.database());
      imp.setStores(failing);
      if (c.grown) {
        imp.run(ImportDriver::Sender::Timer);
        ASSERT_EQ(imp.lastCounts().newSessions, 1);
        writeText(hh / "t.txt", psHand(1) + psHand(2) + psHand(3));
      }
      if (c.where == Where::SessionFile)
        setWriteFailureForTesting(c.err);
      else
        failing.err = c.err;
      imp.run(ImportDriver::Sender::Timer);
      EXPECT_NE(imp.lastCounts().writeFault, WriteFault::None);
      EXPECT_EQ(imp.lastCounts().newSessions + imp.lastCounts().updatedSessions, 0);
      failing.err = 0;
      setWriteFailureForTesting(0);

      imp.run(ImportDriver::Sender::Timer);
      const ImportCounts counts = imp.lastCounts();
      EXPECT_EQ(counts.writeFault, WriteFault::None);
      EXPECT_EQ(counts.newSessions + counts.updatedSessions, 1);
      EXPECT_EQ(sessionHands(data, imp.supportDict(), kTable), c.grown ? 3u : 2u);
      EXPECT_FALSE(imp.supportDict().entry(kTable)->writersPending());
      EXPECT_TRUE(listSkippedFiles(imp.supportDict()).empty());
    }
  }
}

// A live file whose newest hand is cut anywhere (inside a line or at its
// end, LF or CRLF): the hands before it are stored, nothing is told as
// damaged or skipped, and the hand is stored once written.
TEST_F(RetriesAndCountsTest, ANewestHandStillBeingWrittenIsNeitherDamagedNorSkipped) {
  const std::string hand = psHand(3);
  const struct {
    const char* name;
    std::size_t cut;  // bytes of the newest hand written
    // Already read as a hand (a followed table's newest hand is read anew
    // at each import): only the last seat line of its summary is missing.
    bool reads = false;
  } cases[] = {
      {"inside the title's prefix", 17},
      {"inside the title", 25},
      {"after the title", hand.find("Table '")},
      {"inside the table line", hand.find("Table '") + 12},
      {"inside the actions", hand.find("Anna: folds") + 4},
      {"inside the summary's pot line", hand.find("| Rake") + 4},
      {"after the summary's title", hand.find("Total pot")},
      {"inside the last seat line", hand.find("collected ($0.02)"), true},
  };
  int row = 0;
  for (bool crlf : {false, true}) {
    auto text = [&](std::string t) {
      if (!crlf) return t;
      std::string out;
      for (char ch : t) out += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
      return out;
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (crlf ? " (CRLF)" : ""));
      const fs::path hh = hh_ / std::to_string(row);
      const std::string data = data_ + std::to_string(row++);
      const std::string before = text(psHand(1) + psHand(2));
      const std::string newest = text(hand.substr(0, c.cut));
      writeText(hh / "t.txt", before + newest);
      HeadlessImport imp(data, {hh.string()});
      imp.run(ImportDriver::Sender::Timer);
      ImportCounts counts = imp.lastCounts();
      EXPECT_EQ(counts.newSessions, 1);
      EXPECT_EQ(counts.droppedHands, 0);
      EXPECT_EQ(counts.skippedFiles, 0);
      EXPECT_EQ(sessionHands(data, imp.supportDict(), kTable), c.reads ? 3u : 2u);
      writeText(hh / "t.txt", before + text(hand));
      imp.run(ImportDriver::Sender::Timer);
      counts = imp.lastCounts();
      EXPECT_EQ(counts.updatedSessions, 1);
      EXPECT_EQ(counts.droppedHands, 0);
      EXPECT_EQ(sessionHands(data, imp.supportDict(), kTable), 3u);
      EXPECT_TRUE(listSkippedFiles(imp.supportDict()).empty());
    }
  }
}

// A file whose only hand is cut: while it may still be written it is a
// session still being written and no skipped file; once older than the live
// window it is a skipped session, and its file is counted and listed.
TEST_F(RetriesAndCountsTest, AFileWhoseOnlyHandIsCutIsCountedAsItIsListed) {
  const std::string hand = psHand(1);
  const struct {
    const char* name;
    int liveWindow;
    int waiting, skippedSessions, skippedFiles;
    std::vector<std::string> listed;
  } cases[] = {
      {"fresh", 3600, 1, 0, 0, {}},
      {"outside the live window", -1, 0, 1, 1, {"truncated"}},
  };
  int row = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path hh = hh_ / std::to_string(row);
    writeText(hh / "t.txt", hand.substr(0, hand.find("Anna: folds")));
    HeadlessImport imp(data_ + std::to_string(row++), {hh.string()});
    for (int run = 0; run < 2; ++run) {
      imp.run(ImportDriver::Sender::Menu, c.liveWindow);
      const ImportCounts counts = imp.lastCounts();
      std::vector<std::string> listed;
      for (const SkippedFile& f : listSkippedFiles(imp.supportDict())) listed.push_back(f.word);
      EXPECT_EQ(listed, c.listed);
      // The first import tells it; the second tells a waiting session again
      // and a skipped one no more.
      EXPECT_EQ(counts.waitingSessions, c.waiting);
      EXPECT_EQ(counts.skippedSessions, run == 0 ? c.skippedSessions : 0);
      EXPECT_EQ(counts.skippedFiles, run == 0 ? c.skippedFiles : 0);
    }
  }
}

// One table's file and a copy of it in another folder (a backup, older and
// shorter, or the same): the session is stored once, from the fullest copy,
// the other skipped as a copy; imports after it change nothing, and the
// table growing updates it.
TEST_F(RetriesAndCountsTest, ACopyOfAFileInAnotherFolderIsStoredOnceFromTheFullest) {
  const std::string two = psHand(1) + psHand(2), three = two + psHand(3);
  const struct {
    const char* name;
    const char* copyFolder;  // beside "main", in scan order before or after it
    std::string copy;
  } cases[] = {
      {"shorter backup scanned first", "a-backup", two},
      {"shorter backup scanned last", "z-backup", two},
      {"same copy scanned first", "a-backup", three},
      {"same copy scanned last", "z-backup", three},
  };
  int row = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path hh = hh_ / std::to_string(row);
    writeText(hh / "main" / "t.txt", three);
    writeText(hh / c.copyFolder / "t.txt", c.copy);
    const std::string data = data_ + std::to_string(row++);
    HeadlessImport imp(data, {(hh / "main").string(), (hh / c.copyFolder).string()});
    imp.run(ImportDriver::Sender::Menu);
    EXPECT_EQ(imp.lastCounts().newSessions, 1);
    EXPECT_EQ(sessionHands(data, imp.supportDict(), kTable), 3u);
    const std::vector<SkippedFile> skipped = listSkippedFiles(imp.supportDict());
    ASSERT_EQ(skipped.size(), 1u);
    EXPECT_EQ(skipped[0].word, "duplicate");
    for (int run = 0; run < 2; ++run) {
      imp.run(ImportDriver::Sender::Menu);
      EXPECT_EQ(imp.lastCounts().newSessions + imp.lastCounts().updatedSessions, 0);
    }
    writeText(hh / "main" / "t.txt", three + psHand(4));
    imp.run(ImportDriver::Sender::Menu);
    EXPECT_EQ(imp.lastCounts().updatedSessions, 1);
    EXPECT_EQ(sessionHands(data, imp.supportDict(), kTable), 4u);
  }
}

// A table's file and a copy of it of the same name in another folder: once
// the file the session was read from is deleted, the session names the copy
// that remains, as an import of the folders as they are does, without
// reading or storing it again; the copy is no longer listed as skipped.
TEST_F(RetriesAndCountsTest, ASessionWhoseFileIsDeletedNamesTheCopyThatRemains) {
  const std::string three = psHand(1) + psHand(2) + psHand(3);
  writeText(hh_ / "one" / "t.txt", three);
  writeText(hh_ / "two" / "t.txt", three);
  std::string recorded;
  {
    HeadlessImport imp(data_, {hh_.string()});
    imp.run(ImportDriver::Sender::Menu);
    ASSERT_EQ(imp.lastCounts().newSessions, 1);
    recorded = imp.supportDict().entry(kTable)->filePath(0);
    ASSERT_EQ(listSkippedFiles(imp.supportDict()).size(), 1u);
  }
  const std::string remaining =
      (hh_ / (fs::path(recorded).parent_path().filename() == "one" ? "two" : "one") / "t.txt")
          .string();
  fs::remove(recorded);
  std::string fresh;
  {
    HeadlessImport imp((dir_.path() / "fresh").string(), {hh_.string()});
    imp.run(ImportDriver::Sender::Menu);
    fresh = imp.supportDict().entry(kTable)->filePath(0);
  }
  EXPECT_EQ(fresh, remaining);
  HeadlessImport imp(data_, {hh_.string()});
  imp.followFolderChanges(true);
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    imp.run(ImportDriver::Sender::Menu);
    EXPECT_EQ(imp.lastCounts().newSessions + imp.lastCounts().updatedSessions, 0);
    EXPECT_EQ(imp.supportDict().entry(kTable)->filePath(0), remaining);
    EXPECT_EQ(listSkippedFiles(imp.supportDict()), std::vector<SkippedFile>{});
    EXPECT_EQ(sessionHands(data_, imp.supportDict(), kTable), 3u);
  }
}

// The asks of a launch: how many sessions it would ask about.
class LaunchAsks : public ImportUi {
 public:
  int sessionCount() override { return 1; }
  bool promptUserToAddNewSessions(int total, double) override {
    asked.push_back(total);
    return true;
  }
  std::vector<int> asked;
};

// A table's file kept in more copies than a session has places for files
// (a backup a day for months): it is one session, every other copy is
// skipped as a copy, and the imports after it, the command line's or a
// launch's of the program, read nothing, ask nothing and store nothing.
TEST_F(RetriesAndCountsTest, MoreCopiesOfAFileThanASessionHasFilesForAreStillCopies) {
  const std::string three = psHand(1) + psHand(2) + psHand(3);
  writeText(hh_ / "t.txt", three);
  const int copies = SessionEntry::kMaxFiles + 20;
  for (int k = 0; k < copies; ++k)
    writeText(hh_ / "backup" / ("day-" + std::to_string(1000 + k)) / "t.txt", three);
  {
    HeadlessImport imp(data_, {hh_.string()});
    imp.run(ImportDriver::Sender::Menu);
    EXPECT_EQ(imp.lastCounts().newSessions, 1);
    const std::vector<SkippedFile> skipped = listSkippedFiles(imp.supportDict());
    EXPECT_EQ(skipped.size(), static_cast<std::size_t>(copies));
    for (const SkippedFile& f : skipped) EXPECT_EQ(f.word, "duplicate") << f.path;
    imp.run(ImportDriver::Sender::Menu);
    EXPECT_EQ(imp.lastCounts().newSessions + imp.lastCounts().updatedSessions, 0);
  }
  for (int launch = 0; launch < 2; ++launch) {
    SCOPED_TRACE(launch);
    HeadlessImport imp(data_, {hh_.string()});
    imp.followFolderChanges(true);
    LaunchAsks ui;
    imp.setUi(ui);
    testing::OpenedFiles opened(hh_);
    imp.run(ImportDriver::Sender::Launch);
    EXPECT_EQ(ui.asked, std::vector<int>{});
    EXPECT_EQ(imp.lastCounts().newSessions + imp.lastCounts().updatedSessions, 0);
    EXPECT_EQ(opened.names(), std::vector<std::string>{});
  }
}

// Skipped files of one name in two folders: the import counts every skipped
// file it lists (those of skipped sessions too), and the copy to the Desktop
// copies each of them, apart.
TEST_F(RetriesAndCountsTest, TheSkippedFilesCountedAreTheFilesListedAndCopied) {
  std::string omaha = psHand(5, "Canopus");
  omaha.replace(omaha.find("Hold'em No Limit"), 16, "Omaha Pot Limit");
  std::string later = psHand(6, "Deneb");
  later.replace(later.find("PokerStars Game #"), 17, "PokerStars Hand #");
  for (const char* folder : {"one", "two"}) {
    writeText(hh_ / folder / "omaha.txt", omaha + "\n" + folder);
    writeText(hh_ / folder / "later.txt", later + "\n" + folder);
  }
  writeText(hh_ / "one" / "t.txt", psHand(1));
  HeadlessImport imp(data_, {hh_.string()});
  imp.run(ImportDriver::Sender::Menu, -1);
  const ImportCounts counts = imp.lastCounts();
  EXPECT_EQ(counts.newSessions, 1);
  const std::vector<SkippedFile> listed = listSkippedFiles(imp.supportDict());
  EXPECT_EQ(listed.size(), 4u);
  EXPECT_EQ(counts.skippedFiles, static_cast<int>(listed.size()));

  const fs::path desktop = dir_.path() / "Desktop";
  EXPECT_EQ(saveSkippedSessions(imp.supportDict(), desktop.string()),
            "\n4 skipped files were copied to the \"Tarnwick Skipped\" folder");
  for (const char* folder : {"one", "two"})
    for (const char* name : {"omaha.txt", "later.txt"}) {
      const fs::path copy = desktop / kSkippedFolderName / folder / name;
      ASSERT_TRUE(fs::exists(copy)) << copy;
      EXPECT_EQ(*readWholeFile(copy.string()), *readWholeFile((hh_ / folder / name).string()));
    }

  // Nothing new the next time.
  imp.run(ImportDriver::Sender::Menu, -1);
  EXPECT_EQ(imp.lastCounts().skippedFiles, 0);
}

// A followed table whose file grows past what a hand history may be is told
// as a skipped file with "size", as a new file of that size is; the session
// stored keeps its hands.
TEST_F(RetriesAndCountsTest, AFollowedFileGrownPastTheSizeLimitIsTold) {
  writeText(hh_ / "t.txt", psHand(1) + psHand(2));
  HeadlessImport imp(data_, {hh_.string()});
  imp.run(ImportDriver::Sender::Timer);
  ASSERT_EQ(imp.lastCounts().newSessions, 1);
  fs::resize_file(hh_ / "t.txt", kMaxHandHistoryBytes + 1);
  imp.run(ImportDriver::Sender::Timer);
  EXPECT_EQ(imp.lastCounts().skippedFiles, 1);
  const std::vector<SkippedFile> listed = listSkippedFiles(imp.supportDict());
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].word, "size");
  EXPECT_EQ(sessionHands(data_, imp.supportDict(), kTable), 2u);
}

// The kinds of the new sessions (real cash here) are counted in SupportDict
// by the import itself, so a data folder made without the program has them.
TEST_F(RetriesAndCountsTest, EveryImportCountsTheKindsOfItsNewSessions) {
  writeText(hh_ / "a.txt", psHand(1, "Alpha"));
  writeText(hh_ / "b.txt", psHand(2, "Beta"));
  {
    HeadlessImport imp(data_, {hh_.string()});
    imp.run(ImportDriver::Sender::Menu);
    writeText(hh_ / "c.txt", psHand(3, "Gamma"));
    imp.run(ImportDriver::Sender::Menu);
  }
  SupportDict sd(data_);
  sd.readSupportDict();
  EXPECT_EQ(sd.typeCount(0), 3);
  for (int type : {1, 2, 3}) EXPECT_EQ(sd.typeCount(type).value_or(0), 0) << type;
}

}  // namespace
}  // namespace tarnwick
