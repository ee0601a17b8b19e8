#pragma once

// The stores as the import uses them: the session writer, the index,
// statistics and results writers, behind the import's port to the stores.

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "database/IndexStore.h"
#include "database/ResultsStore.h"
#include "database/SessionWriter.h"
#include "database/Tarnwick_AppDelegate.h"
#include "import/ImportDriver.h"
#include "statistics/StatisticsWriter.h"

namespace tarnwick {

// A parsed session's Hands and Actions records and its players' statistics
// counters, made on an import worker thread before the session is stored.
struct PreparedStores {
  std::string id;
  PreparedHands hands;
  std::vector<PlayerRow> players;
  statistics::SessionCounts counts;  // empty when statistics are left out
};

// What preparing a growing session's rows keeps from one import to the next,
// so that the next preparation goes on from the last one: the rows of the
// hands that may still change (the newest hand, mostly) and the
// fingerprints of the others, the players, their counts packed, and where
// the hands stopped. None of it grows with the session's hands but the
// fingerprints. One per session that grows (a live table); used by one
// thread at a time.
class StoresPreparation {
 public:
  // Forgets the last preparation: the next one prepares everything.
  void clear() { *this = StoresPreparation(); }
  // Hands of the last preparation whose rows the next one can keep.
  std::size_t resumableHands() const { return kept_ ? hands_.derived : 0; }

 private:
  friend class ImportDatabase;
  struct Kept {
    std::string id;
    bool withStatistics = false;
    PreparedHands hands;
    std::vector<PlayerRow> players;
    statistics::PackedSessionCounts counts;
  };
  std::optional<Kept> kept_;
  HandsResume hands_;
};

class ImportDatabase : public ImportStores {
 public:
  ImportDatabase(Tarnwick_AppDelegate& delegate, SupportDict& supportDict);

  // Whether the statistics records are written and counted ahead (on
  // unless left out); without them the index and results records are not
  // held for a shared commit either.
  void setWithStatistics(bool with) { withStatistics_ = with; }
  // The work of prepareStores (any thread).
  std::shared_ptr<const PreparedStores> prepare(const std::string& id, const SessionEntry& entry,
                                                const SessionFile& parsed) const;
  // The same, going on from the last preparation of the session that
  // `reuse` kept (see ImportStores::prepareStores).
  std::shared_ptr<const PreparedStores> prepare(const std::string& id, const SessionEntry& entry,
                                                const SessionFile& parsed,
                                                StoresPreparation& reuse,
                                                std::size_t unchangedHands,
                                                const WholeSession& whole = {}) const;

  SessionWriter& sessionWriter() { return writer_; }
  IndexStore& indexStore() { return index_; }
  ResultsStore& resultsStore() { return results_; }
  statistics::StatisticsWriter& statisticsWriter() { return statistics_; }

  // ImportStores
  std::shared_ptr<const PreparedStores> prepareStores(const std::string& id,
                                                      const SessionEntry& entry,
                                                      const SessionFile& parsed) override {
    return prepare(id, entry, parsed);
  }
  std::shared_ptr<const PreparedStores> prepareStores(const std::string& id,
                                                      const SessionEntry& entry,
                                                      const SessionFile& parsed,
                                                      StoresPreparation& reuse,
                                                      std::size_t unchangedHands,
                                                      const WholeSession& whole) override {
    return prepare(id, entry, parsed, reuse, unchangedHands, whole);
  }
  bool holdsWriterCommits() const override { return withStatistics_; }
  std::vector<std::string> damagedStores() override;
  void holdWriterCommits(bool hold) override;
  bool commitHeldWriters() override;
  void writeBack() override;
  void updateResultsDatabase(const PlistValue& results) override;
  bool alreadyAddedToResultsDatabase(const std::string& id) override;
  bool holdsSession(const std::string& id) override { return writer_.holdsSession(id); }
  void usePreparedStores(const PreparedStores* prepared) override { prepared_ = prepared; }
  SessionStored updateSessionsDatabase(const std::string& id, const SessionFile* parsed) override;
  bool writesRecords() const override { return true; }
  bool getAndRetainSessionsObjectFor(const std::string& id) override;
  void releaseSessionsObject() override;
  // The statistics writers report failure as a status (logged with their
  // tags); the import goes on with the next session either way.
  void updateIndexDatabase(const std::string& id) override;
  void updateStatisticsDatabase(const std::string& id) override;
  void addAnyNewPlayersToStatisticsDatabase(const std::string& id) override;
  void addAnyNewPlayersToIndexDatabase(const std::string& id) override;
  void regenerateStatisticsDataForCurrentSession() override;

 private:
  StoreContexts& stores_;
  SessionWriter writer_;
  IndexStore index_;
  ResultsStore results_;
  statistics::StatisticsWriter statistics_;
  StoreContexts& contexts_;
  std::atomic<bool> withStatistics_{true};
  // The prepared work of the session being stored (import thread).
  const PreparedStores* prepared_ = nullptr;
};

}  // namespace tarnwick
