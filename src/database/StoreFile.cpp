#include "database/StoreFile.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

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
  }
  return "?";
}

namespace {

bool createSchema(sql::Connection& c, StoreKind kind, std::string_view tag) {
  for (const std::string& ddl : schemaStatements(kind))
    if (!c.exec(ddl, tag)) return false;
  return true;
}

}  // namespace

StoreOpenResult openStoreFile(const std::string& path, StoreKind kind, bool create,
                              std::string_view tag) {
  StoreOpenResult result;
  // A file that cannot be opened or made for want of room or of the right
  // to write is not damaged.
  const std::uint64_t faults = writeFaultCount();
  auto damaged = [&] {
    return writeFaultSince(faults) != WriteFault::None ? StoreStatus::CannotWrite
                                                        : StoreStatus::Damaged;
  };
  // SQLite would open a FIFO in the place of the file or of its journal and
  // wait in its first read for good: anything but a regular file there is
  // refused.
  for (const char* side : {"", "-wal", "-shm", "-journal"}) {
    std::error_code typeEc;
    const fs::file_status st = fs::status(path + side, typeEc);
    if (fs::exists(st) && !fs::is_regular_file(st)) {
      logMessage(tag, path + side + ": it is not a regular file");
      result.status = StoreStatus::CannotOpen;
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
    return result;
  } else if (create) {
    // Tables this build knows and the file lacks are added.
    if (!createSchema(c, kind, tag)) {
      result.status = damaged();
      return result;
    }
  }
  result.connection = std::move(c);
  result.status = StoreStatus::Ok;
  return result;
}

}  // namespace tarnwick
