#pragma once

// Opening a store file: the connection settings of the data layer, the
// schema of its store, and the database version stamp (PRAGMA user_version).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "database/Schema.h"
#include "platform/sql/Sql.h"

namespace tarnwick {

// The database version compiled into the program; every store file carries
// it as its user_version.
std::int64_t databaseVersion();

enum class StoreStatus {
  Ok,
  Missing,          // no file (and not asked to create it)
  CannotOpen,       // SQLite could not open or create the file
  Damaged,          // not a database, or its schema cannot be read or made
  CannotWrite,      // the disk is full or the file or folder cannot be written
  VersionMismatch,  // made by another database version: rebuild needed
  Lost,             // lacks records of sessions the session list says it holds
};

std::string_view storeStatusText(StoreStatus status);
// A store found so (damaged, of another version, missing or lacking what
// was stored in it) is told to the user with the rebuild offered.
bool storeNeedsRebuild(StoreStatus status);

struct StoreOpenResult {
  sql::Connection connection;  // valid only with StoreStatus::Ok
  StoreStatus status = StoreStatus::CannotOpen;
  // The version the file carries, when it was read.
  std::int64_t version = 0;
};

// True when nothing is at `path` or a regular file (or a link to one) is:
// what else stands there cannot be opened as a store without waiting (a
// FIFO) or at all (a folder, a link to nothing or in a loop). Never opens it.
bool isStoreFileOrAbsent(const std::string& path);

// Which file a path names: its device and inode. A store file deleted or
// replaced while a connection has it open names another file (or none),
// and what the connection writes goes to the file it opened, unlinked.
struct StoreFileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const StoreFileIdentity&) const = default;
};
// nullopt when nothing can be found at `path`.
std::optional<StoreFileIdentity> storeFileIdentity(const std::string& path);

// Opens the store file at `path`. With `create`, a missing file (and its
// folder) is created, given the store's schema and stamped with the
// database version, and an existing file gains any index it lacks; the file
// is made readable by its owner only. Without `create` a missing file gives
// StoreStatus::Missing and nothing is written. An existing file of this
// database version that lacks one of its tables or columns is Damaged
// either way (nothing is made in it). A file under a data folder moved away
// from under this process (DataFolderLock.h) is not opened: CannotWrite.
StoreOpenResult openStoreFile(const std::string& path, StoreKind kind, bool create,
                              std::string_view tag);

}  // namespace tarnwick
