/*
 * Sets up the stores' contexts through the delegate, keeps a sentence in damaged_ for problems
 * that call for a rebuild, which damagedStores() hands out, and closes the stores at termination.
 */
#include "app/AppDelegateDatabase.h"

#include "import/ImportGuard.h"
#include "platform/log/Log.h"

namespace tarnwick {

AppDelegateDatabase::AppDelegateDatabase(const std::string& dataFolder)
    : delegate_(std::filesystem::path(dataFolder)) {}

void AppDelegateDatabase::initializeAllManagedObjectContexts(const SupportDict* sessionList) {
  std::vector<StoreProblem> problems = delegate_.initializeAllManagedObjectContexts(sessionList);
  leaveOutWhatTheNextImportMends(problems, delegate_.stores().dataFolder().string());
  std::vector<StoreProblem> unusable;
  for (const StoreProblem& problem : problems) {
    // Logged before the status is tested, so a problem that needs no rebuild still leaves a trace
    // in the log.
    logMessage("stores", problem.path + ": " + std::string(storeStatusText(problem.status)));
    if (storeNeedsRebuild(problem.status)) unusable.push_back(problem);
  }
  // One sentence for each kind of problem, however many stores share it.
  for (std::string& sentence : describeStores(unusable, delegate_.stores().dataFolder()))
    damaged_.push_back(std::move(sentence));
}

void AppDelegateDatabase::applicationShouldTerminate() {
  // The delegate goes first, as its own shutdown may still need the stores that closeAll closes.
  delegate_.applicationShouldTerminate();
  delegate_.stores().closeAll();
}

}  // namespace tarnwick
