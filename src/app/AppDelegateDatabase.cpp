#include "app/AppDelegateDatabase.h"

#include "platform/log/Log.h"

namespace tarnwick {

AppDelegateDatabase::AppDelegateDatabase(const std::string& dataFolder)
    : delegate_(std::filesystem::path(dataFolder)) {}

void AppDelegateDatabase::initializeAllManagedObjectContexts(const SupportDict* sessionList) {
  for (const StoreProblem& problem : delegate_.initializeAllManagedObjectContexts(sessionList)) {
    logMessage("stores", problem.path + ": " + std::string(storeStatusText(problem.status)));
    if (storeNeedsRebuild(problem.status))
      damaged_.push_back(describeStore(problem, delegate_.stores().dataFolder()));
  }
}

void AppDelegateDatabase::applicationShouldTerminate() {
  delegate_.applicationShouldTerminate();
  delegate_.stores().closeAll();
}

}  // namespace tarnwick
