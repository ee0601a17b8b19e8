#pragma once

// The per-thread contexts of the four stores, the shard registry they
// share, and the thread codes of the shared read operations (ThreadCode:
// import, HUD, graph, statistics pane, analysis). A code with no context of
// the store asked for selects none, and the read gives an empty result.
//
// initializeAllManagedObjectContexts() runs on the main thread before any
// worker starts; after it every context stays in place until the object
// dies, which must happen after the threads using them were joined.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "database/SessionsContext.h"
#include "database/ShardRegistry.h"
#include "database/StoreContext.h"

namespace tarnwick {

// The thread a shared read runs on; the values are the design's codes.
enum class ThreadCode : int { Import = 1, Hud = 2, Graph = 3, StatisticsPane = 4, Analysis = 5 };

enum class TerminateReply { TerminateNow };

class SupportDict;

class StoreContexts {
 public:
  explicit StoreContexts(std::filesystem::path dataFolder);
  ~StoreContexts();
  StoreContexts(const StoreContexts&) = delete;
  StoreContexts& operator=(const StoreContexts&) = delete;

  const std::filesystem::path& dataFolder() const { return dataFolder_; }
  ShardRegistry& shardRegistry() { return registry_; }

  // Creates the data folder's single-file stores when missing, discovers the
  // sessions-store shards and checks every file's open and version stamp,
  // and, given the session list, that the stores hold the sessions it says
  // were stored (StoredSessionsCheck.h). The files that cannot be used come
  // back, for a message that offers the rebuild; an empty list means every
  // store is ready.
  std::vector<StoreProblem> initializeAllManagedObjectContexts(
      const SupportDict* sessionList = nullptr);
  // The single-file stores the import's writers found damaged or made by
  // another database version, and the stores found lacking stored sessions
  // at start-up: what they lack stays missing until a rebuild makes them
  // again; and the store files deleted or replaced while the writers had
  // them open (their connections are closed: the next write makes them
  // anew). Import thread (or before it starts).
  std::vector<StoreProblem> unusableWriterStores();

  // The import thread's writers.
  SessionsContext& parserThreadSessionsWriterMOC() { return *sessionsWriter_; }
  StoreContext& parserThreadIndexWriterMOC() { return *indexWriter_; }
  StoreContext& parserThreadStatisticsWriterMOC() { return *statisticsWriter_; }
  StoreContext& parserThreadResultsWriterMOC() { return *resultsWriter_; }
  // Readers, by the thread that uses them.
  StoreContext& mainThreadIndexReaderMOC() { return *indexReader_; }  // session search
  SessionsContext& hudThreadSessionsReaderMOC() { return *hudSessions_; }
  SessionsContext& graphThreadSessionsReaderMOC() { return *graphSessions_; }
  SessionsContext& statisticsThreadSessionsReaderMOC() { return *statisticsSessions_; }
  SessionsContext& analysisThreadSessionsReaderMOC() { return *analysisSessions_; }
  StoreContext& hudThreadStatisticsReaderMOC() { return *hudStatistics_; }
  StoreContext& statisticsThreadStatisticsReaderMOC() { return *statisticsStatistics_; }
  StoreContext& mainThreadResultsReaderMOC() { return *resultsHeroReader_; }  // results worker
  StoreContext& resultsThreadResultsReaderMOC() { return *resultsReader_; }
  // The bankroll window's list of heroes, read on the main thread.
  StoreContext& mainThreadBankrollResultsReaderMOC() { return *bankrollResultsReader_; }

  // The sessions context of a thread (each of the five has one); nullptr
  // for a value outside the enumeration.
  SessionsContext* sessionsContextForThread(ThreadCode thread);
  // The statistics context of a thread (import, HUD, statistics pane);
  // nullptr for the others.
  StoreContext* statisticsContextForThread(ThreadCode thread);

  // The quit handler. It saves a writer's open unit only when called on the
  // thread that opened it; a unit of another thread (the import in the
  // middle of a session) is never committed from here: the import is
  // stopped at a session boundary before quitting, and a unit left open is
  // rolled back by SQLite when the connection closes or the process ends.
  TerminateReply applicationShouldTerminate();

  // Closes every connection of every context (before a rebuild deletes the
  // files) and forgets the shards.
  void closeAll();
  // Every store file of the data folder: the shards the registry knows or a
  // scan finds, and the three single-file stores that exist.
  std::vector<std::string> storeFiles();

 private:
  std::filesystem::path dataFolder_;
  ShardRegistry registry_;
  std::unique_ptr<SessionsContext> sessionsWriter_;
  std::unique_ptr<StoreContext> indexWriter_, statisticsWriter_, resultsWriter_;
  std::unique_ptr<StoreContext> indexReader_;
  std::unique_ptr<SessionsContext> hudSessions_, graphSessions_, statisticsSessions_,
      analysisSessions_;
  std::unique_ptr<StoreContext> hudStatistics_, statisticsStatistics_;
  std::unique_ptr<StoreContext> resultsHeroReader_, resultsReader_, bankrollResultsReader_;
  // Found lacking stored sessions at start-up (set before the import runs).
  std::vector<StoreProblem> lacking_;
};

// The store of a problem as the user is told of it, by its file in the data
// folder: "The statistics store (s3/s3.qvdb) is damaged."; the session list
// and the stored sessions' files with the number of sessions concerned (the
// session list's lost sessions named too, the first few by their ids).
std::string describeStore(const StoreProblem& problem, const std::filesystem::path& dataFolder);

// The stores of several problems as the user is told of them, one sentence
// for each kind of problem however many stores share it: the stores made
// by another database version together ("The data folder was made by an
// earlier version of Tarnwick; its 113 stores are rebuilt once."), the
// sessions-store shards of one state by their months, the first few named
// and the others counted ("The sessions stores of 2003/4, 2005/1 and 5
// others are damaged."), the single-file stores of one state together, and
// the session list and the sessions' files as describeStore tells them. A
// kind with one store is told as describeStore tells it. In the order in
// which each kind first comes.
std::vector<std::string> describeStores(const std::vector<StoreProblem>& problems,
                                        const std::filesystem::path& dataFolder);

}  // namespace tarnwick
