#pragma once

// A replayer table driven as the pane drives it, without a screen: the
// table logic on a fake clock, a session built in code, and moves to any
// position with given (or calculated) percentages. Text widths are 6.5
// points per character (5.5 in the made-hand font), so cut names can be
// counted.

#include <memory>
#include <string>
#include <vector>

#include "odds/Equity.h"
#include "replayer/PlaybackTable.h"
#include "replayer/ReplayerSession.h"
#include "replayer/ReplayerState.h"
#include "replayer/Scheduler.h"

namespace tarnwick::testing {

double fixedWidth(std::string_view text, double size, bool bold);

struct TableRig {
  explicit TableRig(replayer::TableSettings settings = {}, int sessions = 1);

  // Shows the session's hand 1 from its start.
  void load(std::shared_ptr<const SessionFile> file);
  // Moves to a position: a new hand sets the hand up; the percentages are
  // calculated unless given.
  const replayer::ReplayerState& go(int hand, int street, int step,
                                    replayer::PlaybackTable::Deal deal = replayer::PlaybackTable::Deal::None,
                                    bool newHand = false, bool backward = false);
  const replayer::ReplayerState& goEnd(int hand = 1);
  void setEquity(int seat, float win, float tie = 0);

  const replayer::Layer& layer(int index) const { return table.layers()[index]; }
  std::string text(int index) const { return layer(index).plainText(); }
  // The display slot of a seat in the state shown.
  int slot(int seat) const;

  replayer::FakeScheduler clock;
  int sessionCount;
  std::vector<std::pair<std::string, std::string>> paneMessages;
  int unHideHUD = 0;
  replayer::PlaybackTable table;
  std::shared_ptr<const replayer::ReplayerSession> session;
  replayer::ReplayerState state;
  odds::EquityResults equity;
  bool fixedEquity = false;
};

}  // namespace tarnwick::testing
