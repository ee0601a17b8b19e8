#pragma once

#include <memory>

#include "app/LaunchServices.h"
#include "database/Tarnwick_AppDelegate.h"

namespace tarnwick {

// The shell's services on the stores, through the application delegate.
class AppDelegateDatabase : public DatabaseServices {
 public:
  explicit AppDelegateDatabase(const std::string& dataFolder);

  void initializeAllManagedObjectContexts(const SupportDict* sessionList) override;
  std::vector<std::string> damagedStores() override { return damaged_; }
  void setSessionID(const std::string& sessionId) override { session_id_ = sessionId; }
  void applicationShouldTerminate() override;
  StoreContexts* stores() override { return &delegate_.stores(); }

  Tarnwick_AppDelegate& delegate() { return delegate_; }
  const std::string& sessionID() const { return session_id_; }

 private:
  Tarnwick_AppDelegate delegate_;
  std::string session_id_;
  // Found when the contexts were made.
  std::vector<std::string> damaged_;
};

}  // namespace tarnwick
