// Saving a hand or a session onto the Desktop under a temporary home: the
// Desktop from user-dirs.dirs or ~/Desktop, the hand found by its number
// (not a longer number, not a chat line quoting it), names from outside
// text kept inside the Desktop, existing files never replaced, failures
// named in the message; and every hand of a real session of each site saved
// exactly as its source file holds it.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>

#include "common/FifoWatchdog.h"
#include "common/TestSupport.h"
#include "platform/fs/AtomicFile.h"
#include "platform/text/Decode.h"
#include "replayer/DesktopExport.h"

namespace tarnwick::replayer {
namespace {

namespace fs = std::filesystem;
using testing::ScratchDir;

void write(const fs::path& p, const std::string& bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}

std::string read(const fs::path& p) { return readWholeFile(p.string()).value_or("<missing>"); }

std::vector<std::string> entries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

struct Home {
  ScratchDir dir;
  PathEnvironment env;
  Home() { env.home = dir.str() + "/home"; fs::create_directories(env.home); }
  fs::path desktop() const { return fs::path(env.home) / "Desktop"; }
};

SessionEntry entryOf(const std::vector<std::string>& files) {
  SessionEntry e;
  for (size_t i = 0; i < files.size(); ++i) e.setFileRecord(static_cast<int>(i), files[i], "1", "1");
  return e;
}

const std::string kTwoHands =
    "PokerStars Hand #1234: Hold'em No Limit ($0.01/$0.02)\n"
    "Table 'X' 6-max Seat #1 is the button\n"
    "Bob said, \"remember #123\"\n"
    "*** SUMMARY ***\n"
    "\n"
    "PokerStars Hand #123: Hold'em No Limit ($0.01/$0.02)\n"
    "Table 'X' 6-max Seat #2 is the button\n"
    "*** SUMMARY ***\n"
    "\n";

TEST(DesktopFolder, UserDirsOrHomeDesktop) {
  Home h;
  EXPECT_EQ(desktopFolder(h.env).path, h.env.home + "/Desktop");
  write(fs::path(h.env.home) / ".config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");
  EXPECT_EQ(desktopFolder(h.env).path, h.env.home + "/Schreibtisch");
  PathEnvironment noHome;
  EXPECT_FALSE(desktopFolder(noHome).ok());
}

TEST(SaveHand, FindsTheHandByItsNumberAndNeverReplacesAFile) {
  Home h;
  // "\r" line ends only; hand 123 must not be taken from hand 1234 nor
  // from the chat line quoting it.
  std::string cr = kTwoHands;
  std::replace(cr.begin(), cr.end(), '\n', '\r');
  const fs::path file = h.dir / "hh.txt";
  write(file, cr);
  const SaveResult first = saveHandToDesktop(h.env, entryOf({file.string()}), "Hand #123");
  ASSERT_TRUE(first.ok) << first.message;
  // The message says where the file went, the home as "~".
  EXPECT_EQ(first.message, "\nHand #123 written to desktop: ~/Desktop/Tarnwick Hand #123.txt");
  EXPECT_EQ(read(h.desktop() / "Tarnwick Hand #123.txt"),
            "PokerStars Hand #123: Hold'em No Limit ($0.01/$0.02)\n"
            "Table 'X' 6-max Seat #2 is the button\n*** SUMMARY ***\n\n");
  const SaveResult second = saveHandToDesktop(h.env, entryOf({file.string()}), "Hand #123");
  ASSERT_TRUE(second.ok);
  EXPECT_EQ(second.message, "\nHand #123 written to desktop: ~/Desktop/Tarnwick Hand #123 (2).txt");
  EXPECT_EQ(read(h.desktop() / "Tarnwick Hand #123 (2).txt"), read(h.desktop() / "Tarnwick Hand #123.txt"));
}

TEST(SaveHand, MissingHandsFilesAndFailuresAreReported) {
  Home h;
  const fs::path file = h.dir / "hh.txt";
  // The last hand without a blank line after it is saved to the end.
  write(file, "PokerStars Hand #77: x\nline two\n*** SUMMARY ***");
  const fs::path oneLine = h.dir / "one.txt";
  write(oneLine, "PokerStars Hand #88: a single line");
  struct Case {
    std::optional<SessionEntry> entry;
    std::string title;
    bool ok;
    std::string message;
  };
  const std::vector<Case> cases = {
      {entryOf({file.string()}), "Hand #77", true,
       "\nHand #77 written to desktop: ~/Desktop/Tarnwick Hand #77.txt"},
      {entryOf({file.string()}), "Hand #7", false, "\nNo current hand"},
      {entryOf({oneLine.string()}), "Hand #88", false, "\nNo current hand"},
      // An unreadable first file ends the reading, and is named.
      {entryOf({(h.dir / "gone.txt").string(), file.string()}), "Hand #77", false,
       "\nHand #77 not saved: the hand-history file gone.txt cannot be read (No such file or "
       "directory)"},
      {std::nullopt, "Hand #77", false, "Error writing hand Hand #77: the session's hand-history files are not known"},
  };
  for (const Case& c : cases) {
    const SaveResult r = saveHandToDesktop(h.env, c.entry, c.title);
    EXPECT_EQ(r.ok, c.ok) << c.title;
    EXPECT_EQ(r.message, c.message) << c.title;
  }
  EXPECT_EQ(read(h.desktop() / "Tarnwick Hand #77.txt"), "PokerStars Hand #77: x\nline two\n*** SUMMARY ***\n");

  // A Desktop that cannot be made (a file in its place).
  Home blocked;
  write(blocked.desktop(), "not a folder");
  const SaveResult r = saveHandToDesktop(blocked.env, entryOf({file.string()}), "Hand #77");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.message.rfind("Error writing hand Hand #77: ", 0), 0u) << r.message;
}

TEST(SaveHand, TitlesFromTheFileStayInsideTheDesktop) {
  const std::vector<std::string> numbers = {"1/../../../x", "\"quoted\" 'name'", std::string(300, '9'),
                                            "..", "a\\b:c\td"};
  for (const std::string& number : numbers) {
    Home h;
    const fs::path file = h.dir / "hh.txt";
    write(file, "Game #" + number + ": x\nmore\n\n");
    const SaveResult r = saveHandToDesktop(h.env, entryOf({file.string()}), "Hand #" + number);
    ASSERT_TRUE(r.ok) << number << ": " << r.message;
    EXPECT_EQ(entries(h.desktop()).size(), 1u) << number;
    EXPECT_EQ(fs::canonical(r.path).parent_path(), fs::canonical(h.desktop())) << number;
    EXPECT_LE(fs::path(r.path).filename().string().size(), 255u);
    // Nothing was written beside the home folder.
    EXPECT_EQ(entries(h.dir.path()), (std::vector<std::string>{"hh.txt", "home"})) << number;
  }
}

TEST(SaveSession, CopiesEveryFileIntoOneFolderAndCountsFailures) {
  Home h;
  const fs::path a = h.dir / "in/a.txt", b = h.dir / "in/b.txt", summary = h.dir / "in/sum.txt";
  write(a, "hand a\n");
  write(b, "hand b\n");
  write(summary, "summary\n");
  // A tournament id from the file holding "/../" stays one folder.
  const std::string id = "1/../../../x";
  SaveResult r = saveSessionToDesktop(h.env, entryOf({a.string(), b.string()}), id, summary.string());
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(r.message,
            "\nSession \"1/../../../x\" written to desktop: ~/Desktop/Tarnwick Session 1..........x");
  EXPECT_EQ(entries(h.desktop()), std::vector<std::string>{"Tarnwick Session 1..........x"});
  const fs::path folder = h.desktop() / "Tarnwick Session 1..........x";
  EXPECT_EQ(entries(folder), (std::vector<std::string>{"a.txt", "b.txt", "sum.txt"}));

  // Saved again: identical copies count as copied; a changed source goes
  // beside the old copy; a missing one is counted.
  write(b, "hand b, grown\n");
  r = saveSessionToDesktop(h.env, entryOf({a.string(), b.string(), (h.dir / "gone.txt").string()}),
                           id, "");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.message,
            "\nSession \"1/../../../x\": 2 of 3 files copied; not copied: gone.txt (No such file "
            "or directory)");
  EXPECT_EQ(entries(folder), (std::vector<std::string>{"a.txt", "b (2).txt", "b.txt", "sum.txt"}));
  EXPECT_EQ(read(folder / "b.txt"), "hand b\n");
  EXPECT_EQ(read(folder / "b (2).txt"), "hand b, grown\n");

  // A cash id with slashes and colons: dots in the name, the id in the message.
  r = saveSessionToDesktop(h.env, entryOf({a.string()}), "PS 2024/01/02 10:30", "");
  EXPECT_EQ(r.message, "\nSession \"PS 2024/01/02 10:30\" written to desktop: "
                       "~/Desktop/Tarnwick Session PS 2024.01.02 10.30");
  EXPECT_TRUE(fs::is_directory(h.desktop() / "Tarnwick Session PS 2024.01.02 10.30"));

  EXPECT_EQ(saveSessionToDesktop(h.env, std::nullopt, id, "").message,
            "\nError writing Session \"1/../../../x\": its hand-history files are not known");

  // Nothing copied: the folder made for the save goes again; one that was
  // there before (with earlier copies) stays.
  const std::string gone = (h.dir / "gone.txt").string();
  r = saveSessionToDesktop(h.env, entryOf({gone}), "PS 5", "");
  EXPECT_EQ(r.message, "\nSession \"PS 5\": 0 of 1 files copied; not copied: gone.txt (No such "
                       "file or directory)");
  EXPECT_FALSE(fs::exists(h.desktop() / "Tarnwick Session PS 5"));
  r = saveSessionToDesktop(h.env, entryOf({gone}), id, "");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(entries(folder), (std::vector<std::string>{"a.txt", "b (2).txt", "b.txt", "sum.txt"}));
}

// Runs `save`: a save that blocks (an open of a FIFO waits for a writer for
// good) fails the test, and is then let go by opening the FIFOs for writing.
SaveResult withoutBlocking(const std::function<SaveResult()>& save,
                           const std::vector<fs::path>& fifos) {
  testing::FifoWatchdog watchdog(fifos);
  SaveResult r = save();
  EXPECT_FALSE(watchdog.fired()) << "the save blocked";
  return r;
}

// Only regular files up to the size cap are read or copied: anything else
// among a session's files (or at a copy's place on the Desktop) is named
// with the reason, at once, and the other files are still copied.
TEST(SaveSession, FilesThatAreNotRegularAreNamedAndNeverHoldTheSave) {
  struct Case {
    const char* what;
    std::function<fs::path(const fs::path& in, const fs::path& desktop)> make;
    const char* reason;
  };
  const Case cases[] = {
      {"a FIFO",
       [](const fs::path& in, const fs::path&) {
         ::mkfifo((in / "pipe.txt").c_str(), 0644);
         return in / "pipe.txt";
       },
       "pipe.txt (it is not a regular file)"},
      {"a folder",
       [](const fs::path& in, const fs::path&) {
         fs::create_directories(in / "folder.txt");
         return in / "folder.txt";
       },
       "folder.txt (it is not a regular file)"},
      {"a file beyond 64 MB",
       [](const fs::path& in, const fs::path&) {
         write(in / "huge.txt", "x");
         fs::resize_file(in / "huge.txt", (64u << 20) + 1);
         return in / "huge.txt";
       },
       "huge.txt (it is larger than 64 MB)"},
      {"a FIFO in the copy's place",
       [](const fs::path& in, const fs::path& desktop) {
         write(in / "taken.txt", "hand\n");
         fs::create_directories(desktop / "Tarnwick Session 77");
         ::mkfifo((desktop / "Tarnwick Session 77" / "taken.txt").c_str(), 0644);
         return in / "taken.txt";
       },
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Home h;
    const fs::path in = h.dir / "in";
    write(in / "a.txt", "hand a\n");
    const fs::path odd = c.make(in, h.desktop());
    const std::vector<fs::path> fifos = {odd, h.desktop() / "Tarnwick Session 77" / "taken.txt"};
    const SaveResult r = withoutBlocking(
        [&] {
          return saveSessionToDesktop(h.env, entryOf({(in / "a.txt").string(), odd.string()}),
                                      "77", "");
        },
        fifos);
    const fs::path folder = h.desktop() / "Tarnwick Session 77";
    EXPECT_EQ(read(folder / "a.txt"), "hand a\n");
    if (c.reason) {
      EXPECT_FALSE(r.ok);
      EXPECT_EQ(r.message, std::string("\nSession \"77\": 1 of 2 files copied; not copied: ") +
                               c.reason);
    } else {
      // The copy goes beside what is there.
      EXPECT_TRUE(r.ok) << r.message;
      EXPECT_EQ(read(folder / "taken (2).txt"), "hand\n");
    }
  }
}

// A hand whose file cannot be read is not "no current hand": the message
// names the file and the reason.
TEST(SaveHand, AnUnreadableSourceIsNamed) {
  Home h;
  const fs::path pipe = h.dir / "in/pipe.txt", after = h.dir / "in/after.txt";
  write(after, kTwoHands);
  ::mkfifo(pipe.c_str(), 0644);
  const SaveResult r = withoutBlocking(
      [&] { return saveHandToDesktop(h.env, entryOf({pipe.string(), after.string()}), "Hand #123"); },
      {pipe});
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.message,
            "\nHand #123 not saved: the hand-history file pipe.txt cannot be read (it is not a "
            "regular file)");
  // A hand that is simply not there is still "no current hand".
  EXPECT_EQ(saveHandToDesktop(h.env, entryOf({after.string()}), "Hand #999").message,
            "\nNo current hand");
}

// Every hand of a real session of each site, saved, is the hand's text in
// its source file: the block from the hand's first line to the blank line
// after it.
TEST(SaveHand, CorpusHandsAreSavedAsTheirSourceHoldsThem) {
  TARNWICK_REQUIRE_CORPUS(corpus);
  const std::vector<fs::path> files = {
      corpus / "tour/Stars/Flop/NLHE-6max-STT-play-1000-201605.FullTilt.txt",
      corpus / "tour/FTP/Flop/NLHE-6max-SnG-USD-5-201305.txt",
  };
  for (const fs::path& file : files) {
    ASSERT_TRUE(fs::exists(file)) << file;
    // The source's hands, read here: blocks of non-blank lines.
    std::string text = decodeHandHistoryText(read(file));
    text = std::regex_replace(text, std::regex("\r\n?"), "\n");
    std::vector<std::pair<std::string, std::string>> hands;  // number, text
    std::stringstream in(text);
    std::string line, block, number;
    const std::regex header("^[^#]*#([0-9]+)[:, ]");
    auto close = [&](bool blank) {
      if (!block.empty()) hands.emplace_back(number, block + (blank ? "\n" : ""));
      block.clear();
    };
    while (std::getline(in, line)) {
      if (line.find_first_not_of(" \t") == std::string::npos) {
        close(true);
        continue;
      }
      std::smatch m;
      if (block.empty() && std::regex_search(line, m, header)) number = m[1];
      block += line + "\n";
    }
    close(false);
    ASSERT_GE(hands.size(), 2u) << file;
    Home h;
    for (const auto& [n, expected] : hands) {
      const SaveResult r = saveHandToDesktop(h.env, entryOf({file.string()}), "Hand #" + n);
      ASSERT_TRUE(r.ok) << file << " hand " << n << ": " << r.message;
      EXPECT_EQ(read(r.path), expected) << file << " hand " << n;
    }
  }
}

}  // namespace
}  // namespace tarnwick::replayer
