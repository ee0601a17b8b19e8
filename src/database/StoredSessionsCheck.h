#pragma once

// Whether the stores still hold what the session list says was stored in
// them, and the other way round. A sessions-store shard deleted, emptied or
// put aside leaves its sessions listed with nothing behind them; an index,
// statistics or results store made anew, or one that lost rows or pages,
// leaves earlier sessions out of the search, the statistics, the HUD and
// the results; a session list that lost entries leaves stored sessions out
// of the session table, and a stored session whose file is gone cannot be
// replayed. Told at start-up, as a damaged store is, so that the rebuild
// can make them again.
//
// Each store is also read for damage inside it: SQLite's quick check of
// the index, statistics and results stores, and in each sessions-store
// shard a count of its Hands rows against the hand counts of its sessions.
// A session file is looked at, not read: its first bytes and its trailer
// tell whether it was cut or overwritten.
//
// The check costs a look-up per session in the shard registry, two small
// reads of each stored session's file, a few counts, one pass over the
// pages of the index, statistics and results stores and one over the
// Hands tables' pages (their rows' cells, not their overflow).

#include <filesystem>
#include <vector>

#include "database/ShardRegistry.h"

namespace tarnwick {

class SupportDict;

// What the session list expects of the stores: the sessions stored
// (neither new, being stored, nor refused) and, of those whose index and
// results records were written, how many and how many cash sessions the
// results store keeps rows of (real money in dollars or euros).
struct StoredSessions {
  struct Missing {
    std::string id;
    std::string date;  // the entry's "%Y/%m/%d %H:%M"
  };
  // Stored sessions the shard registry does not hold.
  std::vector<Missing> notInShards;
  int withRecords = 0;
  int realCashWithRecords = 0;
  // Some stored session's index and statistics records are still to be
  // written (their writers were cut short): the stores may differ by them.
  bool writersPending = false;
  // Sessions the shards hold that the list does not name, and the first
  // few of their ids.
  int unlisted = 0;
  std::vector<std::string> unlistedIds;
  // The shards the registry holds.
  std::vector<std::string> shards;
  // Stored sessions whose file is not there, or cannot be read (for want
  // of permission, or cut or overwritten).
  std::vector<std::string> filesMissing;
  std::vector<std::string> filesUnreadable;
};

StoredSessions storedSessions(const SupportDict& supportDict, const ShardRegistry& registry);

// The stores that lack sessions the list says they hold: the shard a
// missing session belongs in (StoreStatus::Missing when no file is there,
// Lost when the file lost them), a shard with fewer Hands rows than its
// sessions' hands (Lost; Damaged when its pages do not hold together), the index store with fewer dated sessions
// than were indexed, the results store with fewer real-money cash sessions
// with the hero's row than were given results, the statistics store with fewer sessions than
// were given statistics or fewer players' records than the index has
// players in sessions. A store that cannot be read, or whose pages do not
// hold together, is Damaged. Then the session list ("sessions.plist", Lost,
// with the number of sessions it lost and the first few of their ids) and the stored sessions' files (the
// first one's path, Missing when none of them is there, else Damaged; with
// their number). Paths in `known` (already told) are not told again.
std::vector<StoreProblem> storesLackingSessions(const StoredSessions& expected,
                                                const std::filesystem::path& dataFolder,
                                                const std::vector<StoreProblem>& known);

}  // namespace tarnwick
