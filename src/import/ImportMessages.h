#pragma once

// The texts the user reads about an import: the question asked before a
// large launch import, the progress window's count and time estimate, and
// the message at the end of an import. Pure functions of the numbers, so the
// driver, the windows and tests share one wording.

#include <optional>
#include <string>
#include <vector>

#include "platform/fs/WriteFault.h"

namespace tarnwick {

// "%d new or updated session(s) found.\n" and how long importing may take:
// `seconds`, estimated from the bytes to read at the rate this machine read
// them last. `count` is at least 1.
std::string newSessionsPromptText(int count, double seconds);

// The progress window's count: "<done> of <total>".
std::string addingCountText(int done, int total);

// "About ... remaining" for `seconds` left: hours and minutes past an hour,
// else minutes and the seconds raised to the next multiple of five (a
// remainder above 55 seconds counts as one more minute).
std::string remainingTimeText(long seconds);

// What the end of an import shows.
struct EndOfImportMessage {
  // The table message; none when there is nothing to say.
  std::optional<std::string> table;
  // The panes' two-line message (only meaningful when `table` is set).
  std::string paneLine1;
  std::string paneLine2;
};

struct EndOfImportInput {
  int newSessions = 0;
  int updatedSessions = 0;
  int skippedSessions = 0;
  int totalSessions = 0;  // sessions in the session list
  bool updateParse = false;    // started by the update timer
  bool keyboardParse = false;  // started by the update key
  // The import stopped on a full disk or a data folder it cannot write.
  WriteFault writeFault = WriteFault::None;
  // Stores found damaged, each in a sentence ("The statistics store
  // (s3/s3.qvdb) is damaged.").
  std::vector<std::string> damagedStores{};
  // Files that yielded no session at all (another game or layout, a copy).
  int skippedFiles = 0;
  // Sessions found whose only hand is still being written.
  int waitingSessions = 0;
  // Files given up: the program crashed twice while it imported them.
  int givenUpFiles = 0;
};

// "<n> file(s) given up after two crashes".
std::string givenUpFilesText(int files);

// The damaged stores' sentences, one a line, and what mends them (said for
// a user of the window, or, `headless`, for one at a command line). Empty
// for none.
std::string damagedStoresText(const std::vector<std::string>& damagedStores,
                              bool headless = false);

// What a write fault that stopped an import did, in two sentences: what
// happened, and that nothing is lost. Empty for none.
std::string writeFaultText(WriteFault fault);

EndOfImportMessage endOfImportMessage(const EndOfImportInput& in);

// The end of an import as the shell carries it out.
struct ImportEndInput {
  EndOfImportInput counts;
  bool firstLaunchMessageUp = false;  // the start-up message is showing
  bool newSessionLimit = false;       // "newsessionlimit": 500 sessions an import
  bool userClickedRebuild = false;    // a rebuild was started in this run
  bool noSessionsOnLaunch = false;    // the session list was empty at start-up
};

struct ImportEndPlan {
  // The message shown; `table` empty when nothing is shown.
  EndOfImportMessage message;
  // The start-up message stops holding back the end-of-import message.
  bool clearFirstLaunchMessage = false;
  // Start the program again: its readers know only the store files that
  // existed at launch, and the first import (or a rebuild) made new ones.
  bool relaunch = false;
};

// Only an import that found new, updated or skipped sessions, one asked
// for with the update key, one that gave a file up after crashes, one
// stopped by a write fault, or one not of the update timer that passed over
// a session still being written has a message;
// the first one after the start-up message is held back once when it has
// only skipped sessions to tell (unless the session limit is on). The program relaunches
// after a rebuild started in this run, or when a session list that was
// empty at start-up received new sessions.
ImportEndPlan planEndOfImport(const ImportEndInput& in);

// The progress window's state while an import of `total` sessions runs: the
// bar advances one step per stored session, the count after every session,
// and the time estimate at most every five seconds once a session is stored.
class AddingProgress {
 public:
  explicit AddingProgress(int total, double startSeconds = 0.0);

  struct Update {
    std::string countText;
    std::optional<std::string> timeText;  // none: leave the shown text
    double barValue = 0.0;                // 0 to 100
  };
  // One session handled; `stored` false for a skipped one. `nowSeconds` is
  // measured on the clock `startSeconds` was.
  Update sessionHandled(bool stored, double nowSeconds);
  // The end of the import: when something was stored, the sessions not
  // handled (a cancel) add their steps to the bar.
  double finish();

  int total() const { return total_; }
  int done() const { return done_; }
  double barValue() const { return bar_; }

  static constexpr double kTimeTextInterval = 5.0;

 private:
  int total_;
  int done_ = 0;     // sessions stored so far
  int handled_ = 0;  // sessions handled (stored or skipped)
  double bar_ = 0.0;
  double start_;
  double lastTimeText_;
};

inline constexpr const char* kEstimatingTimeText = "Estimating time remaining...";
inline constexpr const char* kImportingSessionsMessage = "\nImporting sessions...";
inline constexpr const char* kLookingForSessionsMessage = "\nLooking for sessions to add...";

}  // namespace tarnwick
