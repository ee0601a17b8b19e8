#include "import/ImportDatabase.h"

namespace tarnwick {

ImportDatabase::ImportDatabase(Tarnwick_AppDelegate& delegate, SupportDict& supportDict)
    : writer_(delegate.stores(), supportDict),
      index_(delegate.stores()),
      results_(delegate.stores()),
      statistics_(delegate.stores(), delegate.readHelpers()) {}

void ImportDatabase::fillHooks(ImportHooks& h) {
  h.updateSessionsDatabase = [this](const std::string& id, bool* updated, bool* added,
                                    const SessionFile* parsed) {
    return writer_.updateSessionsDatabase(id, updated, added, parsed);
  };
  h.getAndRetainSessionsObjectFor = [this](const std::string& id) {
    return writer_.getAndRetainSessionsObjectFor(id);
  };
  h.releaseSessionsObject = [this] { writer_.releaseSessionsObject(); };
  h.updateIndexDatabase = [this](const std::string& id) {
    if (const SessionRow* s = writer_.currentSessionsObject()) index_.updateIndexDatabase(id, *s);
  };
  h.addAnyNewPlayersToIndexDatabase = [this](const std::string& id) {
    if (const SessionRow* s = writer_.currentSessionsObject())
      index_.addAnyNewPlayersToIndexDatabase(id, *s);
  };
  // The statistics writers report failure as a status (logged with their
  // tags); the import goes on with the next session either way.
  h.updateStatisticsDatabase = [this](const std::string& id) {
    if (const SessionRow* s = writer_.currentSessionsObject())
      statistics_.updateStatisticsDatabase(id, *s);
  };
  h.addAnyNewPlayersToStatisticsDatabase = [this](const std::string& id) {
    if (const SessionRow* s = writer_.currentSessionsObject())
      statistics_.addAnyNewPlayersToStatisticsDatabase(id, *s);
  };
  h.regenerateStatisticsDataForCurrentSession = [this] {
    if (const SessionRow* s = writer_.currentSessionsObject())
      statistics_.regenerateStatisticsDataForCurrentSession(*s);
  };
  h.updateResultsDatabase = [this](const PlistValue& d) { results_.updateResultsDatabase(&d); };
  h.alreadyAddedToResultsDatabase = [this](const std::string& id) {
    return results_.alreadyAddedToResultsDatabase(id);
  };
}

}  // namespace tarnwick
