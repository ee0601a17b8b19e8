#pragma once

// Tells a crash of the program in the middle of an import from a stop (a
// kill, a logout, the out-of-memory killer, `timeout`, a power cut). Before
// the files of a session are parsed, their paths are marked in the data
// folder; the mark goes again once the session is done. Found by the next
// import, the mark names the files that were in progress: each is imported
// again, however often the program was stopped while it was. Only a crash
// counts against a file: a fatal signal caught in the process (a bad memory
// access, an illegal instruction, an arithmetic fault, an abort) writes a
// "crashed" flag into the mark before the process dies. A file in progress
// at two crashes, and not imported in between, is skipped with the word
// "crash", so that a file that brings the program down cannot do so at every
// launch.
//
// The mark changes twice for every session, so it is cheap to change: two
// files, "importing-a.mark" and "importing-b.mark", kept open and written in
// turn in place, each record numbered and checksummed. A record cut short
// by the stop fails its checksum and the other file's, one change older,
// holds; a stop in the middle of writing a mark was before the parse of the
// files the mark adds. Not synced to disk: after a power cut the guard may
// miss a file once, which then gets one more try. An "importing.plist" left
// by an earlier version of the program is read too; marks without the flag
// (those of earlier versions among them) are stops.
//
// The record that says "crashed" is made with each mark, the next one in
// turn: the signal handler only writes those bytes to the file already open
// for them, which is all it may safely do there.

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "database/ShardRegistry.h"

namespace tarnwick {

class SupportDict;

class ImportGuard {
 public:
  explicit ImportGuard(const std::string& dataFolder);
  ~ImportGuard();
  ImportGuard(const ImportGuard&) = delete;
  ImportGuard& operator=(const ImportGuard&) = delete;

  // Takes what a stopped import left. After a crash its files become
  // "interrupted", or, when they already were, skipped with "crash"; after
  // a stop they are simply imported again. Writes SupportDict when anything
  // changed. Returns the number of files skipped.
  int recover(SupportDict& supportDict);

  // The files (full paths) about to be read; replaces an earlier mark.
  // Marked by path: two folders may hold files of one name.
  void begin(const std::vector<std::string>& paths);
  // No file is in progress any more.
  void end();
  // The import is over: the mark's files go.
  void finish();

  // What a stop in `dataFolder` left: the files (full paths) in progress,
  // and whether the program crashed.
  struct Mark {
    std::set<std::string> files;
    bool crashed = false;
  };
  static Mark lastMark(const std::string& dataFolder);
  // The files of the last mark.
  static std::set<std::string> marked(const std::string& dataFolder) {
    return lastMark(dataFolder).files;
  }
  // Whether a mark is in `dataFolder` at all.
  static bool present(const std::string& dataFolder);

  // The last recover found files in progress: the program stopped in the
  // middle of an import; foundCrash: it crashed there.
  bool foundStop() const { return foundStop_; }
  bool foundCrash() const { return foundCrash_; }

  // Gives the calling thread a stack of its own for the crash handler, so
  // that a crash by a stack overflow is caught too (once per thread; kept
  // until the thread ends). The import's threads call it before they parse.
  static void protectThisThread();

  // The record made ahead for a crash (defined in the source file).
  struct CrashRecord;

 private:
  // Writes `payload`; with `crashPayload`, makes the record a crash writes
  // in its place from then on, else none.
  void write(const std::string& payload, const std::string& crashPayload);
  bool openMarkFiles();
  void unpublish();

  std::string folder_;
  int fds_[2] = {-1, -1};
  std::uint64_t sequence_ = 0;  // of the last record written
  bool marked_ = false;         // files are marked now
  bool written_ = false;        // the mark's files exist
  bool foundStop_ = false;
  bool foundCrash_ = false;
  std::unique_ptr<CrashRecord> crash_;
};

// Leaves out of the stores' problems found at start-up what the next import
// mends itself: after an import stopped in the middle (its mark is in
// `dataFolder`), the sessions it stored and had not yet listed in the
// session list, which the next import reads and lists again.
void leaveOutWhatTheNextImportMends(std::vector<StoreProblem>& problems,
                                    const std::string& dataFolder);

}  // namespace tarnwick
