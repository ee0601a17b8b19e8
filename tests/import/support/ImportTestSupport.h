#pragma once

// Helpers shared by the import tests: a small PokerStars hand of a cash
// table, file writing, and a watch that tells which files a folder tree
// had opened.

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/fs/AtomicFile.h"
#include "platform/log/Log.h"

namespace tarnwick::testing {

inline void writeText(const std::filesystem::path& p, const std::string& t) {
  ASSERT_TRUE(writeFileAtomically(p.string(), t));
}

// The PokerStars hand numbered 27853167500 + `n` at a two-player cash
// table: Anna folds her small blind, Bob wins the blinds.
inline std::string psHand(int n, const std::string& table = "Aludra IV") {
  std::string id = std::to_string(27853167500LL + n);
  return "PokerStars Game #" + id +
         ":  Hold'em No Limit ($0.01/$0.02) - 2009/05/12 14:" + (n < 10 ? "0" : "") +
         std::to_string(n) + ":00 ET\n"
         "Table '" + table + "' 9-max Seat #3 is the button\n"
         "Seat 3: Anna ($2 in chips)\n"
         "Seat 4: Bob ($2 in chips)\n"
         "Anna: posts small blind $0.01\n"
         "Bob: posts big blind $0.02\n"
         "*** HOLE CARDS ***\n"
         "Dealt to Bob [Ah Kd]\n"
         "Anna: folds\n"
         "Uncalled bet ($0.01) returned to Bob\n"
         "Bob collected $0.02 from pot\n"
         "*** SUMMARY ***\n"
         "Total pot $0.02 | Rake $0\n"
         "Seat 3: Anna (button) (small blind) folded before Flop\n"
         "Seat 4: Bob (big blind) collected ($0.02)\n\n\n\n";
}

// A file of hands the import stores nothing of, as a launch finds it beside
// the player's tables: a table whose only hand was cut short (while its
// client may still be writing it, or long after), a table of another game,
// or a table watched. Each is one session by its title, at the table "Mira".
struct UnstoredHistory {
  const char* what;
  std::string text;
  int ageSeconds;  // since it was last written
  bool waiting;    // passed over as still being written, not skipped
};

inline std::vector<UnstoredHistory> unstoredHistories() {
  const std::string hand = psHand(7, "Mira");
  const std::string cut = hand.substr(0, hand.find("Anna: folds"));
  auto game = [&](const std::string& title) {
    std::string text = hand;
    text.replace(text.find("Hold'em No Limit"), 16, title);
    return text;
  };
  return {
      {"cut, written a minute ago", cut, 60, true},
      {"cut, written three hours ago", cut, 3 * 3600, false},
      {"stud", game("7 Card Stud Limit"), 60, false},
      {"draw", game("5 Card Draw No Limit"), 60, false},
      {"omaha", game("Omaha Pot Limit"), 60, false},
      // A table watched: whole hands, none dealt to the player.
      {"watched", std::string(hand).erase(hand.find("Dealt to Bob"), 21), 60, false},
  };
}

// Writes `history` as `path`, dated as long ago as it says.
inline void writeUnstored(const std::filesystem::path& path, const UnstoredHistory& history) {
  writeText(path, history.text);
  std::filesystem::last_write_time(
      path, std::filesystem::file_time_type::clock::now() -
                std::chrono::seconds(history.ageSeconds));
}

// A test of imports that write many small files: quiet, and without the
// fsyncs of the files written (the process may die in a test, the machine
// does not).
class QuietImportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setLogSink([](std::string_view, std::string_view) {});
    setAtomicWriteSyncForTesting(false);
  }
  void TearDown() override {
    setAtomicWriteSyncForTesting(true);
    setLogSink(nullptr);
  }
};

// The names of the files (not folders) opened under a folder tree while it
// watches, through inotify.
class OpenedFiles {
 public:
  explicit OpenedFiles(const std::filesystem::path& root)
      : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    watch(root);
    for (const auto& e : std::filesystem::recursive_directory_iterator(root))
      if (e.is_directory()) watch(e.path());
  }
  ~OpenedFiles() {
    if (fd_ >= 0) ::close(fd_);
  }
  OpenedFiles(const OpenedFiles&) = delete;
  OpenedFiles& operator=(const OpenedFiles&) = delete;

  std::vector<std::string> names() {
    alignas(inotify_event) char buf[64 * 1024];
    for (ssize_t n; (n = ::read(fd_, buf, sizeof buf)) > 0;) {
      for (char* p = buf; p < buf + n;) {
        const auto* ev = reinterpret_cast<const inotify_event*>(p);
        if (!(ev->mask & IN_ISDIR) && ev->len > 0) names_.push_back(ev->name);
        p += sizeof(inotify_event) + ev->len;
      }
    }
    return names_;
  }

 private:
  void watch(const std::filesystem::path& dir) {
    ASSERT_GE(inotify_add_watch(fd_, dir.c_str(), IN_OPEN), 0) << dir;
  }
  int fd_;
  std::vector<std::string> names_;
};

}  // namespace tarnwick::testing
