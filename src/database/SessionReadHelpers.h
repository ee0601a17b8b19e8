#pragma once

// The shared read operations of the sessions store, called by the import
// thread, the HUD, the graph, the statistics pane and the analysis pane. The
// fetching ones read through one thread's context: a SessionReader is bound
// to it when made (a worker keeps its own), and SessionReadHelpers picks it
// by the caller's ThreadCode. The others work on rows the caller holds.
// Results are values owned by the caller; nothing found is an empty vector
// or an empty optional.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "database/Rows.h"
#include "database/StoreContexts.h"

namespace tarnwick {

using Stacks = std::array<std::int64_t, kSeatCount>;

// Replays a hand's actions (ordered by street and actionid) over its
// starting stacks (stack0 .. stack9, absent = 0) and returns the stacks
// after the hand.
Stacks stacksAfterActions(const HandRow& hand, const std::vector<ActionRow>& actions);

// True when the position code equals the seat's position, position group or
// second position in the hand (absent values read 0). Seats 0-8 read their
// own values, any other seat number those of seat 9.
bool isSeatInPosition(int seat, std::int64_t position, const HandRow& hand);

// The fetching reads through one thread's sessions context, used on that
// thread only. Without a context (a thread code that selects none) every
// read gives nothing.
class SessionReader {
 public:
  explicit SessionReader(SessionsContext* context) : context_(context) {}
  explicit SessionReader(SessionsContext& context) : context_(&context) {}

  // The hands of the session ordered by handid (with a column projection,
  // only hands after a handid, and their actions, when asked).
  std::vector<HandRow> getAllHandsForSession(const std::string& sessionId,
                                             const HandQuery& query = {}) const;
  // The session's records, the most recently stored first (one in
  // practice), each with its players ordered by pxkey and their ranges.
  std::vector<SessionRow> getSessionsObjectArrayForSession(const std::string& sessionId) const;
  // The actions of a hand.
  std::vector<ActionRow> getActionsForHand(const HandRow& hand) const;

 private:
  SessionsContext* context_;
};

class SessionReadHelpers {
 public:
  explicit SessionReadHelpers(StoreContexts& contexts) : contexts_(contexts) {}

  // The reader of a thread's context.
  SessionReader readerForThread(ThreadCode thread) {
    return SessionReader(contexts_.sessionsContextForThread(thread));
  }

  // The reads of SessionReader, through the context of the thread given.
  std::vector<HandRow> getAllHandsForSession(const std::string& sessionId, ThreadCode thread,
                                             const HandQuery& query = {}) {
    return readerForThread(thread).getAllHandsForSession(sessionId, query);
  }
  std::vector<SessionRow> getSessionsObjectArrayForSession(const std::string& sessionId,
                                                           ThreadCode thread) {
    return readerForThread(thread).getSessionsObjectArrayForSession(sessionId);
  }
  std::vector<ActionRow> getActionsForHand(const HandRow& hand, ThreadCode thread) {
    return readerForThread(thread).getActionsForHand(hand);
  }

  std::optional<PlayerRow> getPlayersObjectWithPxKey(const std::string& pxkey,
                                                     const SessionRow& session) const;
  std::optional<RangeRow> getRange(std::int64_t rangeid, const PlayerRow& player) const;
  int playerCountForSession(const SessionRow& session) const;
  bool isSeat(int seat, std::int64_t position, const HandRow& hand) const {
    return isSeatInPosition(seat, position, hand);
  }
  // The stacks after the hand. Uses the hand's loaded actions, else fetches
  // them through the graph worker's context (only the graph worker calls it
  // without loaded actions).
  Stacks getStacksAfterHand(const HandRow& hand);

 private:
  StoreContexts& contexts_;
};

}  // namespace tarnwick
