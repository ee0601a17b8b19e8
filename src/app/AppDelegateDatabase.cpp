#include "app/AppDelegateDatabase.h"

#include "import/ImportGuard.h"
#include "platform/log/Log.h"

namespace tarnwick {

AppDelegateDatabase::AppDelegateDatabase(const std::string& dataFolder)
    : delegate_(std::filesystem::path(dataFolder)) {}

void AppDelegateDatabase::initializeAllManagedObjectContexts(const SupportDict* sessionList) {
  std::vector<StoreProblem> problems = delegate_.initializeAllManagedObjectContexts(sessionList);
  leaveOutWhatTheNextImportMends(problems, delegate_.stores().dataFolder().string());
  for (const StoreProblem& problem : problems) {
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
