// The session list's journal: beside a large "sessions.plist", a write that
// changes a few entries appends them to "sessions.plist.journal" instead of
// rewriting the file, a read folds the journal back in, a torn last record
// is passed over, a journal left from before the file's last whole write is
// never applied to it, a journal is read back only beside the stores it was
// written for (its mark), and the backup keeps working.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "common/TestSupport.h"
#include "model/SupportDict.h"
#include "platform/fs/AtomicFile.h"
#include "platform/log/Log.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;

std::string bytesOf(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void writeBytes(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
}

SessionEntry entryOf(const std::string& hands) {
  SessionEntry e;
  e.set("dt", "2012/01/01 12:00");
  e.set("sn", "PS");
  e.set("st", "Cash");
  e.setFileRecord(0, "/hh/table.txt", hands, "1325419200");
  return e;
}

class SupportDictJournalTest : public ::testing::Test {
 protected:
  // A list of 40 entries, each with its file, written whole by the object
  // the tests go on with; the journal is used whatever the file's size.
  void SetUp() override {
    sd_.setJournalFrom(0);
    for (int i = 0; i < 40; ++i) {
      const std::string id = "S" + std::to_string(i);
      sd_.setEntry(id, entryOf("100"));
      sd_.setFileSession("HH" + std::to_string(i) + ".txt", id);
    }
    sd_.addSkipped("old.txt", "/hh/old.txt", {"empty", 0, 1});
    sd_.setInterrupted("/hh/HH1.txt");
    ASSERT_TRUE(sd_.writeWhole());
    wholeFile_ = bytesOf(sd_.filePath());
  }

  // What a launch reads from the data folder.
  PlistValue readBack(SupportDict::ReadStatus expected = SupportDict::ReadStatus::Loaded) {
    SupportDict again(dir_.str());
    EXPECT_EQ(again.readSupportDict(), expected);
    return again.snapshot();
  }

  testing::ScratchDir dir_;
  SupportDict sd_{dir_.str()};
  std::string wholeFile_;
};

TEST_F(SupportDictJournalTest, ChangedEntriesAndRemovedKeysAreJournaledAndReadBack) {
  // One write unit of each kind of change: an entry grown and one removed,
  // values put in and taken out of the maps, a single value, a map removed.
  struct Step {
    const char* what;
    std::function<void(SupportDict&)> change;
  };
  const Step steps[] = {
      {"entry grown", [](SupportDict& sd) { sd.setEntryValue("S3", "s0", "180"); }},
      {"entry added and file listed",
       [](SupportDict& sd) {
         sd.setEntry("new", entryOf("20"));
         sd.setFileSession("HHnew.txt", "new");
       }},
      {"entry and file removed",
       [](SupportDict& sd) {
         sd.removeEntry("S7");
         sd.removeFile("HH7.txt");
       }},
      {"skipped file read", [](SupportDict& sd) { sd.removeSkipped("old.txt"); }},
      {"last interrupted file done", [](SupportDict& sd) { sd.clearInterrupted("/hh/HH1.txt"); }},
      {"current and a count", [](SupportDict& sd) {
         sd.setCurrent("S3");
         sd.setTypeCount(0, 41);
       }}};
  std::uint64_t journal = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.change(sd_);
    ASSERT_TRUE(sd_.writeSupportDict());
    // The file is not rewritten; the journal grows by a record of what
    // changed, far smaller than the file.
    EXPECT_EQ(bytesOf(sd_.filePath()), wholeFile_);
    EXPECT_GT(sd_.journalSize(), journal);
    EXPECT_LT(sd_.journalSize() - journal, wholeFile_.size() / 4);
    journal = sd_.journalSize();
    EXPECT_EQ(readBack(), sd_.snapshot());
  }
  const PlistValue read = readBack();
  EXPECT_EQ(read.find("S3")->str("s0"), "180");
  EXPECT_FALSE(read.contains("S7"));
  EXPECT_FALSE(read.find("files")->contains("HH7.txt"));
  EXPECT_EQ(read.find("files")->str("HHnew.txt"), "new");
  EXPECT_FALSE(read.find("skipped")->contains("old.txt"));
  EXPECT_FALSE(read.find("reasons")->contains("/hh/old.txt"));
  EXPECT_FALSE(read.contains("interrupted"));
  EXPECT_EQ(read.str("current"), "S3");

  // A read and a write with nothing changed leave the journal as it is. The
  // next change folds it into the file rather than going on with it; the
  // change after that begins a journal of the reader's own, with a mark
  // made for it.
  {
    SupportDict again(dir_.str());
    again.setJournalFrom(0);
    ASSERT_EQ(again.readSupportDict(), SupportDict::ReadStatus::Loaded);
    EXPECT_EQ(again.journalSize(), journal);
    ASSERT_TRUE(again.writeSupportDict());
    EXPECT_EQ(fs::file_size(again.journalPath()), journal);
    const std::string mark = bytesOf(again.markPath());
    again.setEntryValue("S4", "s0", "150");
    ASSERT_TRUE(again.writeSupportDict());
    EXPECT_FALSE(fs::exists(again.journalPath()));
    EXPECT_EQ(*PlistValue::readFile(again.filePath()), again.snapshot());
    again.setEntryValue("S5", "s0", "160");
    ASSERT_TRUE(again.writeSupportDict());
    EXPECT_GT(again.journalSize(), 0u);
    EXPECT_NE(bytesOf(again.markPath()), mark);
  }
  const PlistValue after = readBack();
  EXPECT_EQ(after.find("S3")->str("s0"), "180");
  EXPECT_EQ(after.find("S4")->str("s0"), "150");
  EXPECT_EQ(after.find("S5")->str("s0"), "160");
}

TEST_F(SupportDictJournalTest, ATornLastRecordIsPassedOverAndWrittenOver) {
  sd_.setEntryValue("S1", "s0", "200");
  ASSERT_TRUE(sd_.writeSupportDict());
  const std::uint64_t first = sd_.journalSize();
  sd_.setEntryValue("S2", "s0", "300");
  sd_.removeFile("HH5.txt");
  ASSERT_TRUE(sd_.writeSupportDict());
  const std::string journal = bytesOf(sd_.journalPath());
  ASSERT_EQ(journal.size(), sd_.journalSize());

  // The second record cut anywhere (in its header, in its payload, a byte
  // short), damaged, or followed by bytes of no record: the first one's
  // state is read, never half of the second.
  struct Case {
    const char* what;
    std::string bytes;
    bool secondApplies;
  };
  std::string flipped = journal;
  flipped[journal.size() - 3] ^= 0x20;
  const Case cases[] = {
      {"cut in the record's header", journal.substr(0, first + 6), false},
      {"cut in its payload", journal.substr(0, (first + journal.size()) / 2), false},
      {"a byte short", journal.substr(0, journal.size() - 1), false},
      {"a byte changed", flipped, false},
      {"zeros after it", journal + std::string(40, '\0'), true},
      {"half a record after it", journal + journal.substr(first, 10), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The file the journal was begun on (the case before folded its journal
    // into a new one).
    writeBytes(sd_.filePath(), wholeFile_);
    writeBytes(sd_.journalPath(), c.bytes);
    SupportDict again(dir_.str());
    again.setJournalFrom(0);
    ASSERT_EQ(again.readSupportDict(), SupportDict::ReadStatus::Loaded);
    const PlistValue read = again.snapshot();
    EXPECT_EQ(read.find("S1")->str("s0"), "200");
    EXPECT_EQ(read.find("S2")->str("s0"), c.secondApplies ? "300" : "100");
    EXPECT_EQ(read.find("files")->contains("HH5.txt"), !c.secondApplies);
    // The next write folds the whole records into the file, with its own
    // change: a launch after it reads them.
    again.setEntryValue("S9", "s0", "900");
    ASSERT_TRUE(again.writeSupportDict());
    EXPECT_FALSE(fs::exists(again.journalPath()));
    const PlistValue next = readBack();
    EXPECT_EQ(next.find("S9")->str("s0"), "900");
    EXPECT_EQ(next.find("S2")->str("s0"), c.secondApplies ? "300" : "100");
  }
}

TEST_F(SupportDictJournalTest, AWholeWriteFoldsTheJournalInAndAnOldJournalIsNeverReplayed) {
  sd_.setEntryValue("S1", "s0", "200");
  sd_.setInterrupted("/hh/HH2.txt");
  ASSERT_TRUE(sd_.writeSupportDict());
  const std::string oldJournal = bytesOf(sd_.journalPath());

  // Folded: the file alone holds everything; the journal is gone and the
  // file it replaced is the backup.
  sd_.setEntryValue("S1", "s0", "250");
  sd_.clearInterrupted("/hh/HH2.txt");
  ASSERT_TRUE(sd_.writeWhole());
  EXPECT_FALSE(fs::exists(sd_.journalPath()));
  EXPECT_EQ(sd_.journalSize(), 0u);
  EXPECT_EQ(bytesOf(sd_.backupPath()), wholeFile_);
  const auto file = PlistValue::readFile(sd_.filePath());
  ASSERT_TRUE(file);
  EXPECT_EQ(*file, sd_.snapshot());

  // A kill after the new file's rename and before the journal's removal
  // leaves the old journal beside it: it was begun on the file before, and
  // replaying it would take S1 back to 200 (its hands read twice) and mark
  // a finished file interrupted.
  writeBytes(sd_.journalPath(), oldJournal);
  EXPECT_EQ(readBack(), sd_.snapshot());
  EXPECT_EQ(readBack().find("S1")->str("s0"), "250");

  // A later journal begins anew on the new file.
  SupportDict again(dir_.str());
  again.setJournalFrom(0);
  ASSERT_EQ(again.readSupportDict(), SupportDict::ReadStatus::Loaded);
  again.setEntryValue("S1", "s0", "260");
  ASSERT_TRUE(again.writeSupportDict());
  EXPECT_LT(fs::file_size(again.journalPath()), oldJournal.size());
  EXPECT_EQ(readBack().find("S1")->str("s0"), "260");
}

TEST_F(SupportDictJournalTest, ChangesTakenBackLeaveTheFileAsItIs) {
  // The journal holds a value that is then taken back: folding leaves the
  // same bytes as the file, which stays (with its backup) while the journal
  // goes. A file rewritten with the bytes it had would make the journal of
  // the taken-back change look begun on it.
  sd_.setCurrent("S1");
  ASSERT_TRUE(sd_.writeSupportDict());
  sd_.clearCurrent();
  ASSERT_TRUE(sd_.writeWhole());
  EXPECT_FALSE(fs::exists(sd_.journalPath()));
  EXPECT_FALSE(fs::exists(sd_.backupPath()));
  EXPECT_EQ(bytesOf(sd_.filePath()), wholeFile_);
  EXPECT_EQ(readBack().str("current"), "");
}

TEST_F(SupportDictJournalTest, TheJournalIsFoldedInOnceItOutgrowsHalfTheFile) {
  int writes = 0;
  while (fs::exists(sd_.backupPath()) == false && writes < 1000) {
    sd_.setEntryValue("S" + std::to_string(writes % 40), "s0", std::to_string(1000 + writes));
    ASSERT_TRUE(sd_.writeSupportDict());
    ++writes;
    // Never past half the file and one record.
    EXPECT_LE(sd_.journalSize(), wholeFile_.size() / 2 + 1024);
  }
  EXPECT_GT(writes, 5);
  EXPECT_LT(writes, 1000);
  EXPECT_EQ(sd_.journalSize(), 0u);
  EXPECT_EQ(*PlistValue::readFile(sd_.filePath()), sd_.snapshot());
  EXPECT_EQ(readBack(), sd_.snapshot());
}

TEST_F(SupportDictJournalTest, AChangeOfAnythingIsWrittenWhole) {
  sd_.setEntryValue("S1", "s0", "200");
  ASSERT_TRUE(sd_.writeSupportDict());
  ASSERT_GT(sd_.journalSize(), 0u);
  sd_.modify([](PlistValue& root) { root.erase("S2"); });
  ASSERT_TRUE(sd_.writeSupportDict());
  EXPECT_FALSE(fs::exists(sd_.journalPath()));
  EXPECT_EQ(*PlistValue::readFile(sd_.filePath()), sd_.snapshot());
}

TEST_F(SupportDictJournalTest, TheBackupIsReadWithoutTheJournalOfTheFileItWasReplacedBy) {
  sd_.setCurrent("S1");
  ASSERT_TRUE(sd_.writeWhole());  // the file of SetUp is now the backup
  sd_.setEntryValue("S1", "s0", "200");
  ASSERT_TRUE(sd_.writeSupportDict());
  ASSERT_TRUE(fs::exists(sd_.journalPath()));

  // The file damaged: the backup is read as it is (the journal was begun
  // on the file and is not applied to the older backup).
  ASSERT_TRUE(writeFileAtomically(sd_.filePath(), "bplist00 damaged"));
  SupportDict again(dir_.str());
  again.setJournalFrom(0);
  ASSERT_EQ(again.readSupportDict(), SupportDict::ReadStatus::FromBackup);
  EXPECT_EQ(again.snapshot(), *PlistValue::parse(wholeFile_));

  // The next write is whole, over the damaged file; the backup stays.
  again.setEntryValue("S5", "s0", "500");
  ASSERT_TRUE(again.writeSupportDict());
  EXPECT_FALSE(fs::exists(again.journalPath()));
  EXPECT_EQ(bytesOf(again.backupPath()), wholeFile_);
  EXPECT_EQ(PlistValue::readFile(again.filePath())->find("S5")->str("s0"), "500");
}

std::vector<std::string> g_logged;
void keepLine(std::string_view, std::string_view message) { g_logged.emplace_back(message); }

TEST_F(SupportDictJournalTest, AJournalIsReadBackOnlyBesideTheStoresItWasWrittenFor) {
  // Each case leaves in the data folder a list of SetUp's bytes and a
  // journal whose one record sets S1's size to 200.
  const fs::path other = dir_.path() / "other";
  auto copyOf = [](const fs::path& from, const fs::path& to) {
    fs::create_directories(to);
    for (const auto& e : fs::directory_iterator(from))
      if (e.is_regular_file())
        fs::copy_file(e.path(), to / e.path().filename(), fs::copy_options::overwrite_existing);
  };
  // A reader of `folder` that changes S1 to 200 and writes, after `first`.
  auto writeIn = [](const fs::path& folder, const std::function<void(SupportDict&)>& first) {
    SupportDict sd(folder.string());
    sd.setJournalFrom(0);
    ASSERT_EQ(sd.readSupportDict(), SupportDict::ReadStatus::Loaded);
    first(sd);
    sd.setEntryValue("S1", "s0", "200");
    ASSERT_TRUE(sd.writeSupportDict());
    ASSERT_GT(sd.journalSize(), 0u);
  };
  struct Case {
    const char* what;
    std::function<void()> make;
    bool readBack;
  };
  const Case cases[] = {
      {"the whole folder copied with its journal",
       [&] {
         sd_.setEntryValue("S1", "s0", "200");
         ASSERT_TRUE(sd_.writeSupportDict());
         copyOf(dir_.path(), other);
         fs::remove(sd_.journalPath());
         copyOf(other, dir_.path());
       },
       true},
      {"the journal of a copy that went on writing",
       [&] {
         copyOf(dir_.path(), other);
         writeIn(other, [](SupportDict&) {});
         fs::copy_file(other / "sessions.plist.journal", sd_.journalPath());
       },
       false},
      {"the journal of a copy made beside a journal, that went on writing",
       [&] {
         sd_.setEntryValue("S2", "s0", "300");
         ASSERT_TRUE(sd_.writeSupportDict());
         copyOf(dir_.path(), other);
         writeIn(other, [](SupportDict& sd) {
           sd.setEntryValue("S3", "s0", "400");
           ASSERT_TRUE(sd.writeSupportDict());
         });
         fs::copy_file(other / "sessions.plist.journal", sd_.journalPath(),
                       fs::copy_options::overwrite_existing);
       },
       false},
      {"a backup put back beside the journal of the writes after it",
       [&] {
         copyOf(dir_.path(), other);
         sd_.setEntryValue("S1", "s0", "200");
         ASSERT_TRUE(sd_.writeSupportDict());
         copyOf(other, dir_.path());
       },
       false},
      {"a backup of a file read without a mark (an earlier version's), put back beside the "
       "journal of the writes after it",
       [&] {
         fs::remove(sd_.markPath());
         ASSERT_EQ(sd_.readSupportDict(), SupportDict::ReadStatus::Loaded);
         copyOf(dir_.path(), other);
         sd_.setEntryValue("S3", "s0", "400");
         ASSERT_TRUE(sd_.writeSupportDict());
         sd_.setEntryValue("S1", "s0", "200");
         ASSERT_TRUE(sd_.writeSupportDict());
         ASSERT_GT(sd_.journalSize(), 0u);
         copyOf(other, dir_.path());
       },
       false},
      {"the journal of an earlier version, which had no mark",
       [&] {
         sd_.setEntryValue("S1", "s0", "200");
         ASSERT_TRUE(sd_.writeSupportDict());
         // Its header was "TWJ1", the size and the digest of the file (here
         // those of the journal written now, without the mark after them).
         std::string journal = bytesOf(sd_.journalPath());
         journal = "TWJ1" + journal.substr(4, 16) + journal.substr(36);
         writeBytes(sd_.journalPath(), journal);
       },
       true},
  };
  const std::string setUpMark = bytesOf(sd_.markPath());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The folder as SetUp left it.
    fs::remove_all(other);
    fs::remove(sd_.journalPath());
    writeBytes(sd_.filePath(), wholeFile_);
    writeBytes(sd_.markPath(), setUpMark);
    ASSERT_EQ(sd_.readSupportDict(), SupportDict::ReadStatus::Loaded);
    ASSERT_TRUE(sd_.writeWhole());
    ASSERT_EQ(bytesOf(sd_.filePath()), wholeFile_);
    c.make();
    ASSERT_EQ(bytesOf(sd_.filePath()), wholeFile_);

    g_logged.clear();
    setLogSink(keepLine);
    const PlistValue read = readBack();
    setLogSink(nullptr);
    EXPECT_EQ(read.find("S1")->str("s0"), c.readBack ? "200" : "100");
    EXPECT_EQ(read.find("S3")->str("s0"), "100");
    bool passedOver = false;
    for (const std::string& line : g_logged)
      passedOver = passedOver || (line.find(sd_.journalPath()) != std::string::npos &&
                                  line.find("passed over") != std::string::npos);
    EXPECT_EQ(passedOver, !c.readBack);
  }
}

TEST_F(SupportDictJournalTest, AJournalFileThereFromBeforeIsMadePrivate) {
  // A journal of an earlier build, readable by all, replaced by the one
  // begun; and this object's own, whose mode was changed since.
  struct Case {
    const char* what;
    std::function<void()> before;
  };
  const Case cases[] = {
      {"left beside the file",
       [&] { writeBytes(sd_.journalPath(), "TWJ1 of another file"); }},
      {"gone on with",
       [&] {
         sd_.setEntryValue("S1", "s0", "200");
         ASSERT_TRUE(sd_.writeSupportDict());
       }},
  };
  int size = 300;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.before();
    ASSERT_EQ(::chmod(sd_.journalPath().c_str(), 0644), 0);
    sd_.setEntryValue("S2", "s0", std::to_string(++size));
    ASSERT_TRUE(sd_.writeSupportDict());
    struct stat st {};
    ASSERT_EQ(::stat(sd_.journalPath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(readBack().find("S2")->str("s0"), std::to_string(size));
    ASSERT_TRUE(sd_.writeWhole());
  }
  struct stat st {};
  ASSERT_EQ(::stat(sd_.markPath().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
}

TEST(SupportDictJournalSize, ASmallFileIsAlwaysWrittenWhole) {
  testing::ScratchDir dir;
  SupportDict sd(dir.str());
  sd.readSupportDict();
  sd.setEntry("a", entryOf("100"));
  ASSERT_TRUE(sd.writeSupportDict());
  sd.setEntryValue("a", "s0", "120");
  ASSERT_TRUE(sd.writeSupportDict());
  EXPECT_FALSE(fs::exists(sd.journalPath()));
  EXPECT_EQ(PlistValue::readFile(sd.filePath())->find("a")->str("s0"), "120");
}

}  // namespace
}  // namespace tarnwick
