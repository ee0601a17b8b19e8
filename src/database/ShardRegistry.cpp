/*
 * Keeps the shared picture of the sessions store in memory: the usable shards, the shards that
 * hold each session id, the identity of each shard file and the problems met. A scan of the data
 * folder fills it by opening the shards and reading their ids, and the writer's calls then keep it
 * current without another scan. Queries hand out copies made under the mutex, so a caller can go
 * through a result while the writer changes the registry.
 */
#include "database/ShardRegistry.h"

#include <algorithm>

#include "platform/log/Log.h"

namespace tarnwick {

namespace fs = std::filesystem;

ShardRegistry::ShardRegistry(fs::path dataFolder) : dataFolder_(std::move(dataFolder)) {}

std::string ShardRegistry::pathOf(const ShardKey& key) const {
  return (dataFolder_ / key.relativePath()).string();
}

void ShardRegistry::discover() {
  std::vector<ShardKey> found;
  std::vector<StoreProblem> problems;
  std::error_code ec;
  // With the error code given, a folder that is missing or cannot be opened yields an empty range,
  // so a new data folder simply gives an empty registry.
  for (const auto& yearDir : fs::directory_iterator(dataFolder_, ec)) {
    if (!yearDir.is_directory(ec)) continue;
    std::error_code ec2;
    for (const auto& monthDir : fs::directory_iterator(yearDir.path(), ec2)) {
      if (!monthDir.is_directory(ec2)) continue;
      for (int part = 1; part <= 4; ++part) {
        std::string rel = yearDir.path().filename().string() + "/" +
                          monthDir.path().filename().string() + "/s1" + std::to_string(part) +
                          ".qvdb";
        // Going through the parser drops folders that are not a year or month in the spelling
        // relativePath() writes, such as "2009/03". Otherwise pathOf() would later build a
        // different path for the same key.
        auto key = shardFromRelativePath(rel);
        if (!key) continue;
        std::error_code ec3;
        const fs::path path = dataFolder_ / rel;
        // The status of the link itself is read, so a link whose target is gone still counts as
        // present and goes on to the check below.
        if (fs::symlink_status(path, ec3).type() == fs::file_type::not_found) continue;
        // Something other than a store file in a shard's place (a folder, a
        // FIFO, a link in a loop) is told, never opened.
        if (isStoreFileOrAbsent(path.string()))
          found.push_back(*key);
        else
          problems.push_back({path.string(), StoreStatus::Damaged});
      }
    }
  }
  // Directory order is unspecified. Sorting by year, month and part makes each session's list end
  // with its latest shard, which stands for "newest last" until the writer stores something.
  std::sort(found.begin(), found.end());

  std::set<ShardKey> shards;
  std::unordered_map<std::string, std::vector<ShardKey>> sessions;
  std::map<ShardKey, StoreFileIdentity> files;
  for (const ShardKey& key : found) {
    std::string path = pathOf(key);
    StoreOpenResult r = openStoreFile(path, StoreKind::Sessions, false, "shard discover");
    if (r.status != StoreStatus::Ok) {
      // A file whose making was interrupted before its schema existed holds
      // nothing; the writer completes it when it next stores into it.
      if (r.status != StoreStatus::Missing) problems.push_back({path, r.status, 0, {}, r.version});
      continue;
    }
    sql::Statement s = r.connection.prepare("SELECT sessionid FROM Sessions ORDER BY id",
                                            "shard discover");
    while (s.step()) sessions[s.text(0)].push_back(key);
    if (s.failed()) {
      problems.push_back({path, StoreStatus::Damaged});
      continue;
    }
    shards.insert(key);
    if (auto file = storeFileIdentity(path)) files[key] = *file;
  }

  // The files were read without the lock, so queries went on answering from the old picture. The
  // four members are replaced together, not merged, and no reader sees a mix of two scans.
  std::lock_guard lock(mutex_);
  shards_ = std::move(shards);
  sessions_ = std::move(sessions);
  files_ = std::move(files);
  problems_ = std::move(problems);
}

std::vector<ShardKey> ShardRegistry::shards() const {
  std::lock_guard lock(mutex_);
  return {shards_.begin(), shards_.end()};
}

bool ShardRegistry::knows(const ShardKey& key) const {
  std::lock_guard lock(mutex_);
  return shards_.count(key) != 0;
}

std::vector<ShardKey> ShardRegistry::shardsOfSession(const std::string& sessionId) const {
  std::lock_guard lock(mutex_);
  auto it = sessions_.find(sessionId);
  if (it == sessions_.end()) return {};
  std::vector<ShardKey> out;
  // Walks from the newest entry back and keeps the first sight of each shard, since a shard with
  // two rows of one session was listed twice. A list A, B, B gives B, A.
  for (auto k = it->second.rbegin(); k != it->second.rend(); ++k)
    if (std::find(out.begin(), out.end(), *k) == out.end()) out.push_back(*k);
  return out;
}

std::vector<std::string> ShardRegistry::sessionIds() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> ids;
  ids.reserve(sessions_.size());
  for (const auto& [id, shards] : sessions_)
    if (!shards.empty()) ids.push_back(id);
  return ids;
}

std::vector<StoreProblem> ShardRegistry::problems() const {
  std::lock_guard lock(mutex_);
  return problems_;
}

void ShardRegistry::registerShard(const ShardKey& key) {
  const std::optional<StoreFileIdentity> file = storeFileIdentity(pathOf(key));
  std::lock_guard lock(mutex_);
  shards_.insert(key);
  // The first identity recorded for a key stays. Registering a file made anew in the same place
  // therefore does not hide from replacedShards() that the earlier one is gone.
  if (file) files_.try_emplace(key, *file);
}

std::vector<std::string> ShardRegistry::replacedShards() const {
  std::map<ShardKey, StoreFileIdentity> files;
  {
    std::lock_guard lock(mutex_);
    files = files_;
  }
  std::vector<std::string> replaced;
  // The files are looked at outside the lock, on a copy. A deleted file has no identity, which
  // also compares unequal, so it is reported like a replaced one.
  for (const auto& [key, file] : files)
    if (storeFileIdentity(pathOf(key)) != file) replaced.push_back(pathOf(key));
  return replaced;
}

void ShardRegistry::sessionStored(const std::string& sessionId, const ShardKey& key) {
  std::lock_guard lock(mutex_);
  shards_.insert(key);
  auto& list = sessions_[sessionId];
  // Taking the key out before adding it moves it to the end, so storing again into an older shard
  // makes that shard the newest.
  list.erase(std::remove(list.begin(), list.end(), key), list.end());
  list.push_back(key);
}

void ShardRegistry::sessionRemoved(const std::string& sessionId, const ShardKey& key) {
  std::lock_guard lock(mutex_);
  auto it = sessions_.find(sessionId);
  if (it == sessions_.end()) return;
  auto& list = it->second;
  list.erase(std::remove(list.begin(), list.end(), key), list.end());
  // The shard itself stays known even when its last session goes, because its file still exists.
  if (list.empty()) sessions_.erase(it);
}

void ShardRegistry::clear() {
  std::lock_guard lock(mutex_);
  shards_.clear();
  sessions_.clear();
  problems_.clear();
  files_.clear();
}

}  // namespace tarnwick
