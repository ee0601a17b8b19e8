#pragma once

// The sessions store is one SQLite file per year, month and part of month.
// Debian's SQLite attaches at most ten files to one connection, so instead
// of attaching, every sessions context keeps its own connections to the
// shard files it touches, and this registry, shared by all of them, knows
// which shards exist and which shard holds each session id. A reader thus
// finds a session stored into a shard created after launch.
//
// Thread-safe: every member takes the registry's mutex.

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "database/ShardKey.h"
#include "database/StoreFile.h"

namespace tarnwick {

struct StoreProblem {
  std::string path;
  StoreStatus status;
  // The sessions concerned, where a problem is told with their number (the
  // session list's lost entries, stored sessions without their files).
  int sessions = 0;
  // The first few of those sessions' ids, where they are named.
  std::vector<std::string> names = {};
  // The database version a store of another version was made by (0 when
  // not known).
  std::int64_t version = 0;
};

class ShardRegistry {
 public:
  explicit ShardRegistry(std::filesystem::path dataFolder);

  const std::filesystem::path& dataFolder() const { return dataFolder_; }
  std::string pathOf(const ShardKey& key) const;

  // Scans <data>/<year>/<month>/s1<part>.qvdb (any year) and reads the
  // session ids of every shard. Shards that cannot be used are left out and
  // reported in problems().
  void discover();

  std::vector<ShardKey> shards() const;
  bool knows(const ShardKey& key) const;
  // The shards holding a record of the session id, the most recently stored
  // first. Empty when the id is not stored.
  std::vector<ShardKey> shardsOfSession(const std::string& sessionId) const;
  std::vector<StoreProblem> problems() const;
  // Every session id a shard holds a record of.
  std::vector<std::string> sessionIds() const;
  // The shard files deleted or replaced since they were found or made: the
  // sessions they held are gone with them.
  std::vector<std::string> replacedShards() const;

  // Called by the writer: a shard file now exists with its schema; a
  // session's record was committed into a shard or deleted from it.
  void registerShard(const ShardKey& key);
  void sessionStored(const std::string& sessionId, const ShardKey& key);
  void sessionRemoved(const std::string& sessionId, const ShardKey& key);

  // Forgets everything (the rebuild removes every file).
  void clear();

 private:
  std::filesystem::path dataFolder_;
  mutable std::mutex mutex_;
  std::set<ShardKey> shards_;
  std::unordered_map<std::string, std::vector<ShardKey>> sessions_;  // newest last
  std::map<ShardKey, StoreFileIdentity> files_;  // as found or made
  std::vector<StoreProblem> problems_;
};

}  // namespace tarnwick
