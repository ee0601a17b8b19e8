#include "database/StoredSessionsCheck.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>

#include "model/CashCurrency.h"
#include "model/SessionEntry.h"
#include "model/SessionFile.h"
#include "model/SupportDict.h"
#include "platform/log/Log.h"

namespace tarnwick {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kTag = "store check";

enum class FileState { Readable, Missing, Unreadable };

// Whether a session file is there and can be opened for reading, without
// reading it (nor waiting on what is not a regular file).
FileState sessionFileState(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? FileState::Missing : FileState::Unreadable;
  struct stat st {};
  const bool usable = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
  ::close(fd);
  return usable ? FileState::Readable : FileState::Unreadable;
}

}  // namespace

StoredSessions storedSessions(const SupportDict& supportDict, const ShardRegistry& registry) {
  StoredSessions out;
  const std::string dataFolder = registry.dataFolder().string();
  std::vector<std::string> ids = registry.sessionIds();
  std::vector<std::string> files;
  supportDict.inspect([&](const PlistValue& root) {
    for (const auto& [key, value] : root.dictItems()) {
      if (SupportDict::isSpecialKey(key) || !value.isDict()) continue;
      const SessionEntryView entry(value);
      if (entry.hasError() || entry.hasParseState() || !entry.hasStoreFacts()) continue;
      if (registry.shardsOfSession(key).empty()) out.notInShards.push_back({key, entry.date()});
      std::string file = sessionFilePath(dataFolder, entry.date(), key);
      if (!file.empty()) files.push_back(std::move(file));
      if (entry.writersPending()) {
        out.writersPending = true;
        continue;
      }
      ++out.withRecords;
      if (entry.isCash() && resultsStoreKeeps(cashResultsCurrency(key, entry)))
        ++out.realCashWithRecords;
    }
    for (const std::string& id : ids)
      if (!root.find(id)) {
        ++out.unlisted;
        logMessage(kTag, id + ": stored, and not in the session list");
      }
  });
  for (std::string& file : files) {
    const FileState state = sessionFileState(file);
    if (state == FileState::Missing) out.filesMissing.push_back(std::move(file));
    if (state == FileState::Unreadable) out.filesUnreadable.push_back(std::move(file));
  }
  return out;
}

namespace {

// The one number a count gives; nullopt when the store cannot be read.
std::optional<std::int64_t> count(const std::string& path, StoreKind kind, const char* sqlText) {
  StoreOpenResult r = openStoreFile(path, kind, false, kTag);
  if (r.status == StoreStatus::Missing) return 0;
  if (r.status != StoreStatus::Ok) return std::nullopt;
  sql::Statement s = r.connection.prepare(sqlText, kTag);
  if (!s || !s.step()) return std::nullopt;
  return s.int64(0);
}

// The statistics store against what was given statistics: every page of it
// holds together (a page lost or overwritten is found here, wherever it
// lies), every session given statistics has a session and players' records,
// and there are as many players' records as the index has players in
// sessions (`pairs`, when known). Damaged when it cannot be read.
std::optional<StoreStatus> statisticsProblem(const std::string& path, int sessions,
                                             std::optional<std::int64_t> pairs) {
  StoreOpenResult r = openStoreFile(path, StoreKind::Statistics, false, kTag);
  if (r.status == StoreStatus::Missing) return StoreStatus::Lost;
  if (r.status != StoreStatus::Ok) return StoreStatus::Damaged;
  sql::Statement check = r.connection.prepare("PRAGMA quick_check(1)", kTag);
  if (!check || !check.step() || check.text(0) != "ok") {
    logMessage(kTag, path + ": " + (check ? check.text(0) : std::string("not checked")));
    return StoreStatus::Damaged;
  }
  sql::Statement records = r.connection.prepare(
      "SELECT count(*), count(DISTINCT session) FROM StatisticsRecords NOT INDEXED", kTag);
  sql::Statement named =
      r.connection.prepare("SELECT count(*) FROM StatisticsSessions NOT INDEXED", kTag);
  if (!records || !records.step() || !named || !named.step()) return StoreStatus::Damaged;
  const std::int64_t recordCount = records.int64(0);
  const std::int64_t recordSessions = std::min(records.int64(1), named.int64(0));
  if (recordSessions >= sessions && (!pairs || recordCount >= *pairs)) return std::nullopt;
  logMessage(kTag, path + ": " + std::to_string(recordSessions) + " sessions, " +
                       std::to_string(sessions) + " given statistics; " +
                       std::to_string(recordCount) + " players' records" +
                       (pairs ? ", " + std::to_string(*pairs) + " indexed" : std::string()));
  return StoreStatus::Lost;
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

  // The statistics store, whose records come from the stored sessions (the
  // index's players in sessions are the records it should hold, while the
  // index is whole and no session's writers were cut short).
  const std::string statistics =
      (dataFolder / std::string(storeRelativePath(StoreKind::Statistics))).string();
  if (expected.withRecords > 0 && !told(statistics)) {
    const std::string index =
        (dataFolder / std::string(storeRelativePath(StoreKind::Index))).string();
    std::optional<std::int64_t> pairs;
    if (!expected.writersPending && !told(index))
      pairs = count(index, StoreKind::Index,
                    "SELECT count(*) FROM (SELECT DISTINCT playerName, sessionName "
                    "FROM PlayerSessions NOT INDEXED)");
    if (const auto status = statisticsProblem(statistics, expected.withRecords, pairs))
      problems.push_back({statistics, *status});
  }

  if (expected.unlisted > 0)
    problems.push_back({(dataFolder / "sessions.plist").string(), StoreStatus::Lost,
                        expected.unlisted});
  const std::size_t files = expected.filesMissing.size() + expected.filesUnreadable.size();
  if (files > 0) {
    for (const std::string& f : expected.filesMissing) logMessage(kTag, f + ": missing");
    for (const std::string& f : expected.filesUnreadable) logMessage(kTag, f + ": unreadable");
    const bool allMissing = expected.filesUnreadable.empty();
    problems.push_back({allMissing ? expected.filesMissing.front()
                                   : expected.filesUnreadable.front(),
                        allMissing ? StoreStatus::Missing : StoreStatus::Damaged,
                        static_cast<int>(files)});
  }
  return problems;
}

}  // namespace tarnwick
