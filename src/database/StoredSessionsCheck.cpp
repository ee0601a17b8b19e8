#include "database/StoredSessionsCheck.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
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

// A big-endian number of `n` bytes.
std::uint64_t bigEndian(const unsigned char* p, int n) {
  std::uint64_t v = 0;
  for (int i = 0; i < n; ++i) v = v << 8 | p[i];
  return v;
}

// Whether the first bytes and the trailer of a session file of `size` bytes
// are those of a binary property list, as the property-list reader checks
// them: a file cut or overwritten fails here without being read whole.
bool sessionFileLooksWhole(int fd, std::uint64_t size) {
  constexpr std::uint64_t kHeader = 8, kTrailer = 32;
  if (size < kHeader + kTrailer) return false;
  unsigned char head[kHeader], tail[kTrailer];
  if (::pread(fd, head, kHeader, 0) != static_cast<ssize_t>(kHeader) ||
      std::memcmp(head, "bplist00", kHeader) != 0)
    return false;
  const std::uint64_t trailer = size - kTrailer;
  if (::pread(fd, tail, kTrailer, static_cast<off_t>(trailer)) != static_cast<ssize_t>(kTrailer))
    return false;
  const int offsetSize = tail[6], refSize = tail[7];
  const std::uint64_t count = bigEndian(tail + 8, 8), top = bigEndian(tail + 16, 8);
  const std::uint64_t table = bigEndian(tail + 24, 8);
  return offsetSize >= 1 && offsetSize <= 8 && refSize >= 1 && refSize <= 8 && table >= kHeader &&
         table <= trailer && count > 0 && count <= (trailer - table) / offsetSize && top < count;
}

// Whether a session file is there and can be read (a regular file whose
// first bytes and trailer are whole), without reading it whole (nor
// waiting on what is not a regular file).
FileState sessionFileState(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? FileState::Missing : FileState::Unreadable;
  struct stat st {};
  const bool usable = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                      sessionFileLooksWhole(fd, static_cast<std::uint64_t>(st.st_size));
  ::close(fd);
  return usable ? FileState::Readable : FileState::Unreadable;
}

// How many ids of sessions a message names before it counts the rest.
constexpr std::size_t kNamed = 3;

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
        out.unlistedIds.push_back(id);
        logMessage(kTag, id + ": stored, and not in the session list");
      }
  });
  // The first few by their ids, the same ones at every start.
  std::sort(out.unlistedIds.begin(), out.unlistedIds.end());
  if (out.unlistedIds.size() > kNamed) out.unlistedIds.resize(kNamed);
  for (const ShardKey& key : registry.shards()) out.shards.push_back(registry.pathOf(key));
  for (std::string& file : files) {
    const FileState state = sessionFileState(file);
    if (state == FileState::Missing) out.filesMissing.push_back(std::move(file));
    if (state == FileState::Unreadable) out.filesUnreadable.push_back(std::move(file));
  }
  return out;
}

namespace {

// SQLite's quick check of an open store: every page of it holds together
// (a page lost or overwritten is found here, wherever it lies).
bool pagesHoldTogether(sql::Connection& connection, const std::string& path) {
  sql::Statement check = connection.prepare("PRAGMA quick_check(1)", kTag);
  if (check && check.step() && check.text(0) == "ok") return true;
  logMessage(kTag, path + ": " + (check ? check.text(0) : std::string("not checked")));
  return false;
}

// The one number a count gives; nullopt when the store cannot be read, or,
// with `checked`, when its pages do not hold together.
std::optional<std::int64_t> count(const std::string& path, StoreKind kind, const char* sqlText,
                                  bool checked = false) {
  StoreOpenResult r = openStoreFile(path, kind, false, kTag);
  if (r.status == StoreStatus::Missing) return 0;
  if (r.status != StoreStatus::Ok) return std::nullopt;
  if (checked && !pagesHoldTogether(r.connection, path)) return std::nullopt;
  sql::Statement s = r.connection.prepare(sqlText, kTag);
  if (!s || !s.step()) return std::nullopt;
  return s.int64(0);
}

// A sessions-store shard against the hands of the sessions it holds: its
// Hands rows, counted on the table itself (not an index of it, so that a
// page of the table lost or overwritten is met), are as many as its
// sessions' hand counts. A session whose later hands could not be stored
// keeps its first hands, numbered from 1 without a gap; a gap, or a session
// without any hand, is a loss. Damaged when the shard cannot be read.
std::optional<StoreStatus> shardProblem(const std::string& path) {
  StoreOpenResult r = openStoreFile(path, StoreKind::Sessions, false, kTag);
  if (r.status == StoreStatus::Missing) return std::nullopt;
  if (r.status != StoreStatus::Ok) return StoreStatus::Damaged;
  sql::Statement rows = r.connection.prepare("SELECT count(*) FROM Hands NOT INDEXED", kTag);
  sql::Statement counted =
      r.connection.prepare("SELECT coalesce(sum(lasthand), 0) FROM Sessions NOT INDEXED", kTag);
  if (!rows || !rows.step() || !counted || !counted.step()) return StoreStatus::Damaged;
  if (rows.int64(0) >= counted.int64(0)) return std::nullopt;
  sql::Statement gaps = r.connection.prepare(
      "SELECT count(*) FROM Sessions LEFT JOIN (SELECT session_fk, count(*) AS n, "
      "max(handid) AS last FROM Hands GROUP BY session_fk) ON session_fk = Sessions.id "
      "WHERE n IS NULL OR n <> last",
      kTag);
  if (!gaps || !gaps.step()) return StoreStatus::Damaged;
  if (gaps.int64(0) == 0) return std::nullopt;
  logMessage(kTag, path + ": " + std::to_string(rows.int64(0)) + " hands of " +
                       std::to_string(counted.int64(0)) + "; sessions lacking hands: " +
                       std::to_string(gaps.int64(0)));
  return StoreStatus::Lost;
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
  if (!pagesHoldTogether(r.connection, path)) return StoreStatus::Damaged;
  sql::Statement records = r.connection.prepare(
      "SELECT count(*), count(DISTINCT session) FROM StatisticsRecords NOT INDEXED", kTag);
  sql::Statement named =
      r.connection.prepare("SELECT count(*) FROM StatisticsSessions NOT INDEXED", kTag);
  // Every player a record is of has his name (the search by name finds
  // his records through it).
  sql::Statement nameless = r.connection.prepare(
      "SELECT count(*) FROM (SELECT DISTINCT player FROM StatisticsRecords NOT INDEXED) "
      "WHERE player NOT IN (SELECT id FROM StatisticsPlayers NOT INDEXED)",
      kTag);
  if (!records || !records.step() || !named || !named.step() || !nameless || !nameless.step())
    return StoreStatus::Damaged;
  const std::int64_t recordCount = records.int64(0);
  const std::int64_t recordSessions = std::min(records.int64(1), named.int64(0));
  if (recordSessions >= sessions && (!pairs || recordCount >= *pairs) && nameless.int64(0) == 0)
    return std::nullopt;
  if (nameless.int64(0) > 0)
    logMessage(kTag, path + ": " + std::to_string(nameless.int64(0)) + " players without a name");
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
  for (const std::string& path : expected.shards) {
    if (told(path)) continue;
    if (const auto status = shardProblem(path)) problems.push_back({path, *status});
  }

  // Every indexed session has one dated row; every real-money cash session
  // given results has its hero's row of cash results. The stores' pages are
  // checked first, and the counts read the tables themselves, so pages of
  // them that were lost are found too.
  struct Counted {
    StoreKind kind;
    const char* sqlText;
    int expected;
  };
  const Counted counted[] = {
      {StoreKind::Index, "SELECT count(DISTINCT sessionName) FROM DateSessions NOT INDEXED",
       expected.withRecords},
      {StoreKind::Results,
       "SELECT count(DISTINCT sessionID) FROM ResultsSessions NOT INDEXED "
       "WHERE sessionType = 4 AND sessionPlayerIsHero = 1",
       expected.realCashWithRecords},
  };
  for (const Counted& c : counted) {
    if (c.expected == 0) continue;
    const std::string path = (dataFolder / std::string(storeRelativePath(c.kind))).string();
    if (told(path)) continue;
    const std::optional<std::int64_t> n = count(path, c.kind, c.sqlText, true);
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
                        expected.unlisted, expected.unlistedIds});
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
