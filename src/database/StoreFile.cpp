#include "database/StoreFile.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <unordered_set>

#include "platform/fs/DataFolderLock.h"
#include "platform/fs/WriteFault.h"
#include "platform/log/Log.h"
#include "tarnwick_version.h"

namespace tarnwick {

namespace fs = std::filesystem;

std::int64_t databaseVersion() {
  static const std::int64_t version = std::strtoll(TARNWICK_DB_VERSION, nullptr, 10);
  return version;
}

std::string_view storeStatusText(StoreStatus status) {
  switch (status) {
    case StoreStatus::Ok: return "ok";
    case StoreStatus::Missing: return "missing";
    case StoreStatus::CannotOpen: return "cannot be opened";
    case StoreStatus::Damaged: return "damaged";
    case StoreStatus::CannotWrite: return "cannot be written";
    case StoreStatus::VersionMismatch: return "made by another database version";
    case StoreStatus::Lost: return "lacks records of stored sessions";
  }
  return "?";
}

bool storeNeedsRebuild(StoreStatus status) {
  return status == StoreStatus::Damaged || status == StoreStatus::VersionMismatch ||
         status == StoreStatus::Missing || status == StoreStatus::Lost;
}

namespace {

bool createSchema(sql::Connection& c, StoreKind kind, std::string_view tag) {
  for (const std::string& ddl : schemaStatements(kind))
    if (!c.exec(ddl, tag)) return false;
  return true;
}

// Every table of the store with every column this build reads and writes:
// a file that lost one (a table or column dropped by hand) would fail each
// statement that names it, and its records would be missing without a word.
// Read from the schema's table list, so that a start-up over hundreds of
// shards spends little on it.
bool hasEveryColumn(sql::Connection& c, StoreKind kind, std::string_view tag) {
  sql::Statement s = c.prepare("SELECT name FROM pragma_table_info(?)", tag);
  if (!s) return false;
  std::unordered_set<std::string> names;
  for (const TableDef& table : storeSchema(kind).tables) {
    names.clear();
    s.reset();
    s.bind(1, table.name);
    while (s.step()) names.insert(s.text(0));
    bool whole = !s.failed() && (!table.hasIdColumn || names.count("id"));
    for (const ColumnDef& column : table.columns) whole = whole && names.count(column.name);
    if (!whole) {
      logMessage(tag, "the table " + table.name + " or one of its columns is missing");
      return false;
    }
  }
  return true;
}

}  // namespace

std::optional<StoreFileIdentity> storeFileIdentity(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return StoreFileIdentity{static_cast<std::uint64_t>(st.st_dev),
                           static_cast<std::uint64_t>(st.st_ino)};
}

bool isStoreFileOrAbsent(const std::string& path) {
  // The link itself first: a link that leads nowhere is not absent, and one
  // that leads round in a loop is told by the status of what it names.
  std::error_code ec;
  const fs::file_status own = fs::symlink_status(path, ec);
  if (own.type() == fs::file_type::not_found) return true;
  if (ec) return false;
  if (own.type() == fs::file_type::regular) return true;
  const fs::file_status target = fs::status(path, ec);
  return !ec && target.type() == fs::file_type::regular;
}

StoreOpenResult openStoreFile(const std::string& path, StoreKind kind, bool create,
                              std::string_view tag) {
  StoreOpenResult result;
  // A data folder moved away from under the program: the file at the path
  // is another folder's, neither opened nor made (SQLite writes into what
  // it opens, also to read it).
  if (leavesLockedFolder(path)) {
    logMessage(tag, path + ": not opened, its data folder was moved");
    result.status = StoreStatus::CannotWrite;
    return result;
  }
  // A file that cannot be opened or made for want of room or of the right
  // to write is not damaged.
  const std::uint64_t faults = writeFaultCount();
  auto damaged = [&] {
    return writeFaultSince(faults) != WriteFault::None ? StoreStatus::CannotWrite
                                                        : StoreStatus::Damaged;
  };
  // SQLite would open a FIFO in the place of the file or of its journal and
  // wait in its first read for good: anything but a regular file there (a
  // folder, a FIFO, a link that leads nowhere or round in a loop) is a store
  // that cannot be used, and its making again is offered.
  for (const char* side : {"", "-wal", "-shm", "-journal"}) {
    if (!isStoreFileOrAbsent(path + side)) {
      logMessage(tag, path + side + ": it is not a regular file");
      result.status = StoreStatus::Damaged;
      return result;
    }
  }
  std::error_code ec;
  bool existed = fs::exists(path, ec);
  if (!existed) {
    if (!create) {
      result.status = StoreStatus::Missing;
      return result;
    }
    fs::path parent = fs::path(path).parent_path();
    if (!parent.empty()) {
      fs::create_directories(parent, ec);
      if (ec) {
        logMessage(tag, "cannot create folder " + parent.string() + ": " + ec.message());
        return result;
      }
    }
  }
  sql::Connection c = sql::Connection::open(path, {create, false}, tag);
  if (!c) {
    // An existing file that SQLite refuses is not a database we can use.
    result.status = existed ? damaged() : StoreStatus::CannotOpen;
    return result;
  }
  if (!existed) ::chmod(path.c_str(), 0600);

  auto version = c.userVersion(tag);
  if (!version) {
    result.status = damaged();
    return result;
  }
  if (*version == 0) {
    // A new file (or one whose making was interrupted): give it its schema
    // and the stamp in one transaction.
    if (!create) {
      result.status = StoreStatus::Missing;
      return result;
    }
    sql::Transaction t(c, sql::Transaction::Kind::Immediate, tag);
    if (!t.active() || !createSchema(c, kind, tag) || !c.setUserVersion(databaseVersion(), tag) ||
        !t.commit()) {
      result.status = damaged();
      return result;
    }
  } else if (*version != databaseVersion()) {
    logMessage(tag, path + ": database version " + std::to_string(*version) + ", expected " +
                        std::to_string(databaseVersion()));
    result.status = StoreStatus::VersionMismatch;
    result.version = *version;
    return result;
  } else if (!hasEveryColumn(c, kind, tag)) {
    // Made by this version, it had every table: one it lacks now was lost
    // with its rows, and an empty one in its place would hide that.
    result.status = StoreStatus::Damaged;
    return result;
  } else if (create) {
    // Indexes and the change log's triggers (which hold no records of
    // their own) are made again when they are missing.
    if (!createSchema(c, kind, tag)) {
      result.status = damaged();
      return result;
    }
  }
  if (*version == 0 && !hasEveryColumn(c, kind, tag)) {
    result.status = StoreStatus::Damaged;
    return result;
  }
  result.connection = std::move(c);
  result.status = StoreStatus::Ok;
  return result;
}

}  // namespace tarnwick
