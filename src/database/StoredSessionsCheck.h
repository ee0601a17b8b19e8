#pragma once

// Whether the stores still hold what the session list says was stored in
// them. A sessions-store shard deleted, emptied or put aside leaves its
// sessions listed with nothing behind them; an index or results store made
// anew, or one that lost rows, leaves earlier sessions out of the search and
// the results. Told at start-up, as a damaged store is, so that the rebuild
// can make them again.
//
// The check costs a look-up per session in the shard registry and two
// counts, never a pass over the stored hands.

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
};

StoredSessions storedSessions(const SupportDict& supportDict, const ShardRegistry& registry);

// The stores that lack sessions the list says they hold: the shard a
// missing session belongs in (StoreStatus::Missing when no file is there,
// Lost when the file lost them), the index store with fewer dated sessions
// than were indexed, the results store with fewer real-money cash sessions
// than were given results. A store that cannot be read is Damaged. Paths in
// `known` (already told) are not told again.
std::vector<StoreProblem> storesLackingSessions(const StoredSessions& expected,
                                                const std::filesystem::path& dataFolder,
                                                const std::vector<StoreProblem>& known);

}  // namespace tarnwick
