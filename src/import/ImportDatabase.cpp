#include "import/ImportDatabase.h"

namespace tarnwick {

ImportDatabase::ImportDatabase(Tarnwick_AppDelegate& delegate, SupportDict& supportDict)
    : writer_(delegate.stores(), supportDict),
      index_(delegate.stores()),
      results_(delegate.stores()),
      statistics_(delegate.stores(), delegate.readHelpers()) {}

std::shared_ptr<const PreparedStores> ImportDatabase::prepare(const std::string& id,
                                                             const SessionEntry& entry,
                                                             const SessionFile& parsed) const {
  auto out = std::make_shared<PreparedStores>();
  out->id = id;
  out->hands = SessionWriter::prepareHands(parsed, entry.get("st") == "Cash");
  out->players = SessionWriter::preparePlayers(parsed);
  if (countStatistics_ && !out->hands.sessionFailure)
    out->counts = statistics::countSessionHands(id, out->hands.hands, out->players);
  return out;
}

void ImportDatabase::fillHooks(ImportHooks& h) {
  h.updateSessionsDatabase = [this](const std::string& id, bool* updated, bool* added,
                                    const SessionFile* parsed) {
    const PreparedHands* hands = prepared_ && prepared_->id == id ? &prepared_->hands : nullptr;
    return writer_.updateSessionsDatabase(id, updated, added, parsed, hands);
  };
  h.prepareStores = [this](const std::string& id, const SessionEntry& entry,
                           const SessionFile& parsed) { return prepare(id, entry, parsed); };
  h.usePreparedStores = [this](const PreparedStores* p) { prepared_ = p; };
  h.holdWriterCommits = [this](bool hold) {
    statistics_.holdCommits(hold);
    index_.holdCommits(hold);
  };
  h.commitHeldWriters = [this] {
    const bool statistics = statistics_.commitHeld();
    const bool index = index_.commitHeld();
    return statistics && index;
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
      statistics_.updateStatisticsDatabase(id, *s, prepared_ ? &prepared_->counts : nullptr);
  };
  h.addAnyNewPlayersToStatisticsDatabase = [this](const std::string& id) {
    if (const SessionRow* s = writer_.currentSessionsObject())
      statistics_.addAnyNewPlayersToStatisticsDatabase(id, *s);
  };
  h.regenerateStatisticsDataForCurrentSession = [this] {
    if (const SessionRow* s = writer_.currentSessionsObject())
      statistics_.regenerateStatisticsDataForCurrentSession(
          *s, prepared_ ? &prepared_->counts : nullptr);
  };
  h.updateResultsDatabase = [this](const PlistValue& d) { results_.updateResultsDatabase(&d); };
  h.alreadyAddedToResultsDatabase = [this](const std::string& id) {
    return results_.alreadyAddedToResultsDatabase(id);
  };
}

}  // namespace tarnwick
