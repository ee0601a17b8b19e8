#pragma once

// What the import driver's three source files share: the work of one
// session as it goes from its files to its stores (the session loop in
// ImportDriver.cpp, the storing in SessionStoring.cpp), and the small file
// helpers that the folder scan (FolderScan.cpp) uses too. Only those files
// include it.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "import/ImportDriver.h"
#include "import/SessionGrouping.h"
#include "model/SessionEntry.h"
#include "model/SessionFile.h"
#include "parsers/ParserErrors.h"
#include "platform/fs/AtomicFile.h"

namespace tarnwick {
namespace import_files {

// The size and modification time (seconds) of the file at `path`; false
// when it cannot be read.
bool statFile(const std::string& path, int64_t& size, int64_t& mtime);
// The last part of `path`.
std::string fileNameOf(const std::string& path);
int64_t nowSeconds();

}  // namespace import_files

// ------------------------------------------------------- the session loop

struct ImportDriver::GroupParse {
  ParseError code = kParseOk;
  SessionEntry entry;    // the parser's session entry (code kParseOk)
  std::string hud;
  SessionFile session;   // as the session file is written (code kParseOk)
  int dropped = 0;       // damaged hands stepped over
  // Hands of another game passed over, by their game's code.
  std::map<ParseError, int> otherGames;
  bool cut = false;      // kept only its first maxSessionHands hands
  bool waiting = false;  // only the hand a live file's client is still writing
  // The hands are a followed live table's, given back once stored.
  bool lent = false;
};

struct ImportDriver::GroupWork {
  std::string name;
  bool cash = false;
  GroupParse parse;
  // What the hand builder learnt of the session.
  int sessionGameType = 0, sessionType = 0;
  bool realMoney = false;
  // The session file, staged when the parse gave one (else why not).
  std::optional<StagedFiles::Staged> staged;
  std::string stageError;
  std::shared_ptr<const PreparedStores> prepared;
  // Stored (new or updated): a followed table goes on from this session.
  bool stored = false;
};

struct ImportDriver::SessionWork {
  std::string id;
  bool needsUpdate = true;
  std::vector<SessionFileSlot> listed;     // the files as scanned
  std::vector<SessionFileSlot> handFiles;  // in hand order, hand text only
  bool marked = false;  // handFiles are in the guard's mark while it is stored
  // Read, of a site this import reads, with a hand title: the groups below
  // were made.
  bool read = false;
  std::vector<FileInfo> infos;
  int64_t bytesRead = 0;
  int site = 0;
  bool live = false;
  int unnamed = 0;
  std::vector<GroupWork> groups;
};

// What became of the files of a session being stored: the session they are
// filed under, whether a group was stored, refused or is waiting for the
// rest of a live file, or left for the next scan.
struct ImportDriver::FilesFate {
  const std::vector<FileInfo>& infos;
  std::string owner;
  bool anyStored = false, anyFailed = false, waiting = false, unwritten = false;
};

// A group of the session as SupportDict knew it before the session step.
struct ImportDriver::GroupState {
  std::string name;
  std::optional<SessionEntry> existing;
  bool isNew = false;
  bool stored = false;  // stored before, without an error
  // The index and statistics writers of an earlier store never finished.
  bool writersPending = false;
  // The kind ("type0".."type3") the new session was counted under, -1 when
  // it was not.
  int countedKind = -1;
};

}  // namespace tarnwick
