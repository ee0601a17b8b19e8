#pragma once

// The hub of the database: it owns the store contexts (StoreContexts, with
// the shard registry of the sessions store) and the shared read operations
// (SessionReadHelpers), and forwards the names other code calls it by.
// The data folder is given by the caller (the application shell finds it).

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "database/SessionReadHelpers.h"
#include "database/StoreContexts.h"

namespace tarnwick {

class Tarnwick_AppDelegate {
 public:
  explicit Tarnwick_AppDelegate(std::filesystem::path dataFolder)
      : contexts_(std::move(dataFolder)), readers_(contexts_) {}

  const std::filesystem::path& applicationSupportFolder() const {
    return contexts_.dataFolder();
  }
  StoreContexts& stores() { return contexts_; }
  SessionReadHelpers& readHelpers() { return readers_; }

  std::vector<StoreProblem> initializeAllManagedObjectContexts() {
    return contexts_.initializeAllManagedObjectContexts();
  }
  TerminateReply applicationShouldTerminate() { return contexts_.applicationShouldTerminate(); }

  SessionsContext& parserThreadSessionsWriterMOC() {
    return contexts_.parserThreadSessionsWriterMOC();
  }
  StoreContext& parserThreadIndexWriterMOC() { return contexts_.parserThreadIndexWriterMOC(); }
  StoreContext& parserThreadStatisticsWriterMOC() {
    return contexts_.parserThreadStatisticsWriterMOC();
  }
  StoreContext& parserThreadResultsWriterMOC() {
    return contexts_.parserThreadResultsWriterMOC();
  }
  StoreContext& mainThreadIndexReaderMOC() { return contexts_.mainThreadIndexReaderMOC(); }
  SessionsContext& hudThreadSessionsReaderMOC() { return contexts_.hudThreadSessionsReaderMOC(); }
  SessionsContext& graphThreadSessionsReaderMOC() {
    return contexts_.graphThreadSessionsReaderMOC();
  }
  SessionsContext& statisticsThreadSessionsReaderMOC() {
    return contexts_.statisticsThreadSessionsReaderMOC();
  }
  SessionsContext& analysisThreadSessionsReaderMOC() {
    return contexts_.analysisThreadSessionsReaderMOC();
  }
  StoreContext& hudThreadStatisticsReaderMOC() {
    return contexts_.hudThreadStatisticsReaderMOC();
  }
  StoreContext& statisticsThreadStatisticsReaderMOC() {
    return contexts_.statisticsThreadStatisticsReaderMOC();
  }
  StoreContext& mainThreadResultsReaderMOC() { return contexts_.mainThreadResultsReaderMOC(); }
  StoreContext& resultsThreadResultsReaderMOC() {
    return contexts_.resultsThreadResultsReaderMOC();
  }

  // Shared read operations (see SessionReadHelpers).
  std::vector<HandRow> getAllHandsForSession(const std::string& sessionId, int threadCode,
                                             const HandQuery& query = {}) {
    return readers_.getAllHandsForSession(sessionId, threadCode, query);
  }
  std::vector<SessionRow> getSessionsObjectArrayForSession(const std::string& sessionId,
                                                           int threadCode) {
    return readers_.getSessionsObjectArrayForSession(sessionId, threadCode);
  }
  std::optional<PlayerRow> getPlayersObjectWithPxKey(const std::string& pxkey,
                                                     const SessionRow& session) const {
    return readers_.getPlayersObjectWithPxKey(pxkey, session);
  }
  std::optional<RangeRow> getRange(std::int64_t rangeid, const PlayerRow& player) const {
    return readers_.getRange(rangeid, player);
  }
  int playerCountForSession(const SessionRow& session) const {
    return readers_.playerCountForSession(session);
  }
  bool isSeat(int seat, std::int64_t position, const HandRow& hand) const {
    return readers_.isSeat(seat, position, hand);
  }
  Stacks getStacksAfterHand(const HandRow& hand) { return readers_.getStacksAfterHand(hand); }

  // The session id the session list selected last (main thread), read by
  // the graph worker to know the session to graph; none before the first
  // selection. The reader gets its own copy.
  std::optional<std::string> sessionID() const {
    std::lock_guard lock(session_id_mutex_);
    return session_id_;
  }
  void setSessionID(std::optional<std::string> sessionId) {
    std::lock_guard lock(session_id_mutex_);
    session_id_ = std::move(sessionId);
  }

 private:
  StoreContexts contexts_;
  SessionReadHelpers readers_;
  mutable std::mutex session_id_mutex_;
  std::optional<std::string> session_id_;
};

}  // namespace tarnwick
