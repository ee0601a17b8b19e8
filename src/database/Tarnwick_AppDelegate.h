#pragma once

// The hub of the database: it owns the store contexts (StoreContexts, with
// the shard registry of the sessions store) and the shared read operations
// (SessionReadHelpers). Callers use those two directly; the hub keeps only
// the members the application shell and the HUD call it by: the data
// folder, the contexts' set-up at launch and the quit handler.
// The data folder is given by the caller (the application shell finds it).

#include <filesystem>
#include <vector>

#include "database/SessionReadHelpers.h"
#include "database/StoreContexts.h"

namespace tarnwick {

class Tarnwick_AppDelegate {
 public:
  explicit Tarnwick_AppDelegate(std::filesystem::path dataFolder)
      : contexts_(std::move(dataFolder)), readers_(contexts_) {}

  StoreContexts& stores() { return contexts_; }
  SessionReadHelpers& readHelpers() { return readers_; }

  const std::filesystem::path& applicationSupportFolder() const {
    return contexts_.dataFolder();
  }
  std::vector<StoreProblem> initializeAllManagedObjectContexts(
      const SupportDict* sessionList = nullptr) {
    return contexts_.initializeAllManagedObjectContexts(sessionList);
  }
  TerminateReply applicationShouldTerminate() { return contexts_.applicationShouldTerminate(); }

 private:
  StoreContexts contexts_;
  SessionReadHelpers readers_;
};

}  // namespace tarnwick
