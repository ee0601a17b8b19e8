#pragma once

// The rebuild of the derived data (the stores, and the session files when
// their layout changed) and the relaunch that follows it. The dialogs are
// the shell's; everything here runs without a user interface.

#include <ctime>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

#include "model/SupportDict.h"

namespace tarnwick {

class StoreContexts;
class PrefStore;

// The store files a rebuild deletes, each relative to the data folder: the
// single-file sessions store of earlier versions, the index, statistics and
// results stores, and every sessions-store part "<year>/<month>/s1<part>.qvdb"
// from 2000 up to and including `currentYear`.
std::vector<std::string> oldStoreFilePaths(int currentYear);

// Deletes `files` (full paths) and their "-wal", "-shm" and "-journal"
// companions where they exist. Stops at the first file that cannot be
// deleted and returns its error text; "" when every file is gone.
std::string deleteStoreFiles(const std::vector<std::string>& files);

// Marks every session entry without "error" and not being stored ("ps" "S")
// for storing again ("ps" "N"). Returns how many entries were marked; the
// caller writes SupportDict.
int markAllSessionsForAdding(SupportDict& supportDict);

struct RebuildOptions {
  bool doRebuild = false;  // the database version changed
  bool doReparse = false;  // the session-file version changed
  std::string dbVersion;   // this build's versions
  std::string ffVersion;
  int currentYear = 0;     // 0: the current local year
};

struct RebuildResult {
  bool ok = false;
  std::string message;  // why it stopped (a table message), when !ok
};

// The confirmed rebuild. In order: stops and joins a running import
// (`stopAndJoinImport`), closes every store connection, deletes every store
// file with its journal files (a failure stops here with SupportDict
// unchanged), forgets "files", "sfiles" (so that every summary is read
// again), every session entry (deleting its session
// file when the session-file version changed), "type0".."type3" and
// "current", sets the versions ("dbversion" and "ffversion" both when
// neither changed: the user asked), sets "rebuilding" and writes SupportDict;
// marks the entries for storing when only the database version changed.
// "folders" stays; "skipped" stays when no version changed (the user asked),
// and is forgotten after a version change, so that the new version reads
// every skipped file again. The caller relaunches on success.
RebuildResult rebuildDerivedData(SupportDict& supportDict, StoreContexts* stores,
                                 const RebuildOptions& options,
                                 const std::function<void()>& stopAndJoinImport);

// ---- relaunch

// Starts `executable` with the arguments `args` (argv[0] is the executable)
// through posix_spawn, no shell. Returns the child's pid, or -1 with
// `error` set.
pid_t spawnProcess(const std::string& executable, const std::vector<std::string>& args,
                   std::string* error = nullptr);

// Sets the preference "relaunched" to "1" (synced), starts this program
// again (/proc/self/exe) with `arguments` (the arguments this run was given,
// without argv[0]) followed by this process's pid, then calls `quit`. A
// failed start removes the preference again (the next manual start then
// imports at launch) and is returned as an error text; `quit` runs either
// way, since the rebuild is already done. An empty `executable` starts
// nothing (the caller's successor is started otherwise).
std::string relaunch(PrefStore& prefs, const std::function<void()>& quit,
                     const std::string& executable = "/proc/self/exe",
                     const std::vector<std::string>& arguments = {});

// The pid a relaunched instance was given as its last argument (decimal
// digits only), or 0 when `argc`/`argv` hold none.
pid_t relaunchPredecessorPid(int argc, char** argv);

// The arguments a run passes on to its successor: argv[1..], less the
// predecessor's pid this run was itself given.
std::vector<std::string> relaunchArguments(int argc, char** argv);

// Waits until process `pid` has ended (or is a zombie), checking every
// 20 ms, for at most `timeoutMs`. True when it ended.
bool waitForProcessExit(pid_t pid, int timeoutMs);

}  // namespace tarnwick
