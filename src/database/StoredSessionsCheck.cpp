#include "database/StoredSessionsCheck.h"

#include <algorithm>
#include <optional>

#include "model/CashCurrency.h"
#include "model/SessionEntry.h"
#include "model/SupportDict.h"
#include "platform/log/Log.h"

namespace tarnwick {

namespace fs = std::filesystem;

StoredSessions storedSessions(const SupportDict& supportDict, const ShardRegistry& registry) {
  StoredSessions out;
  supportDict.inspect([&](const PlistValue& root) {
    for (const auto& [key, value] : root.dictItems()) {
      if (SupportDict::isSpecialKey(key) || !value.isDict()) continue;
      const SessionEntryView entry(value);
      if (entry.hasError() || entry.hasParseState() || !entry.hasStoreFacts()) continue;
      if (registry.shardsOfSession(key).empty()) out.notInShards.push_back({key, entry.date()});
      if (entry.writersPending()) continue;
      ++out.withRecords;
      if (entry.isCash() && resultsStoreKeeps(cashResultsCurrency(key, entry)))
        ++out.realCashWithRecords;
    }
  });
  return out;
}

namespace {

constexpr std::string_view kTag = "store check";

// The one number a count gives; nullopt when the store cannot be read.
std::optional<std::int64_t> count(const std::string& path, StoreKind kind, const char* sqlText) {
  StoreOpenResult r = openStoreFile(path, kind, false, kTag);
  if (r.status == StoreStatus::Missing) return 0;
  if (r.status != StoreStatus::Ok) return std::nullopt;
  sql::Statement s = r.connection.prepare(sqlText, kTag);
  if (!s || !s.step()) return std::nullopt;
  return s.int64(0);
}

}  // namespace

std::vector<StoreProblem> storesLackingSessions(const StoredSessions& expected,
                                                const fs::path& dataFolder,
                                                const std::vector<StoreProblem>& known) {
  std::vector<StoreProblem> problems;
  auto told = [&](const std::string& path) {
    auto same = [&](const StoreProblem& p) { return p.path == path; };
    return std::any_of(known.begin(), known.end(), same) ||
           std::any_of(problems.begin(), problems.end(), same);
  };

  for (const StoredSessions::Missing& m : expected.notInShards) {
    const std::optional<ShardKey> key = shardForSessionDate(m.date);
    if (!key) continue;
    const std::string path = (dataFolder / key->relativePath()).string();
    if (told(path)) continue;
    logMessage(kTag, m.id + ": stored, and not in " + path);
    std::error_code ec;
    const bool absent = fs::symlink_status(path, ec).type() == fs::file_type::not_found;
    problems.push_back({path, absent ? StoreStatus::Missing : StoreStatus::Lost});
  }

  // Every indexed session has one dated row; every real-money cash session
  // given results has rows of cash results. The counts read the tables
  // themselves, so pages of them that were lost are found too.
  struct Counted {
    StoreKind kind;
    const char* sqlText;
    int expected;
  };
  const Counted counted[] = {
      {StoreKind::Index, "SELECT count(DISTINCT sessionName) FROM DateSessions NOT INDEXED",
       expected.withRecords},
      {StoreKind::Results,
       "SELECT count(DISTINCT sessionID) FROM ResultsSessions NOT INDEXED WHERE sessionType = 4",
       expected.realCashWithRecords},
  };
  for (const Counted& c : counted) {
    if (c.expected == 0) continue;
    const std::string path = (dataFolder / std::string(storeRelativePath(c.kind))).string();
    if (told(path)) continue;
    const std::optional<std::int64_t> n = count(path, c.kind, c.sqlText);
    if (n && *n >= c.expected) continue;
    if (n)
      logMessage(kTag, path + ": " + std::to_string(*n) + " sessions, " +
                           std::to_string(c.expected) + " stored");
    problems.push_back({path, n ? StoreStatus::Lost : StoreStatus::Damaged});
  }
  return problems;
}

}  // namespace tarnwick
