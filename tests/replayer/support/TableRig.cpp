/*
 * Replays a session to a position and draws it on the table, keeping the replayed state and the
 * percentages in the rig so that a test can read or alter them between moves. load has to come
 * first, because go and goEnd dereference the session it makes.
 */
#include "replayer/support/TableRig.h"

namespace tarnwick::testing {

using namespace replayer;

double fixedWidth(std::string_view text, double size, bool) {
  // Bytes that continue a UTF-8 character are skipped, so a three-byte ellipsis counts once: 6.5
  // points at size 11, not 19.5.
  size_t chars = 0;
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++chars;
  return static_cast<double>(chars) * (size >= 11 ? 6.5 : 5.5);
}

// The callbacks hold this rig's address and read sessionCount when called, so a test may change it
// later but must not copy or move the rig.
TableRig::TableRig(TableSettings settings, int sessions)
    : sessionCount(sessions),
      table(clock, &fixedWidth,
            TableHost{[this] { return sessionCount; },
                      [this](const std::string& a, const std::string& b) {
                        paneMessages.emplace_back(a, b);
                      },
                      [this] { ++unHideHUD; }}) {
  table.start(settings);
}

void TableRig::load(std::shared_ptr<const SessionFile> file) {
  session = ReplayerSession::make(std::move(file));
  table.setSession(session);
  go(1, 0, 0, PlaybackTable::Deal::Preflop, true);
}

const ReplayerState& TableRig::go(int hand, int street, int step, PlaybackTable::Deal deal,
                                  bool newHand, bool backward) {
  state = replayPosition(*session, Position{hand, street, step});
  table.prepareMove(state, newHand, deal, backward);
  // After setEquity the later moves skip the calculation, and seats it was not given keep their
  // last percentages.
  if (!fixedEquity) {
    odds::EquityMessage message;
    odds::calculateEquity(equityInput(*session, state, 10000), equity, message);
  }
  table.displayall(state, equity, backward);
  return state;
}

const ReplayerState& TableRig::goEnd(int hand) {
  const HandSetup setup = setUpHand(*session, hand);
  return go(hand, setup.entry.lastStreet, setup.entry.handLastStep,
            PlaybackTable::Deal::EveryStreet, false);
}

void TableRig::setEquity(int seat, float win, float tie) {
  fixedEquity = true;
  equity.win[static_cast<size_t>(seat)] = win;
  equity.tie[static_cast<size_t>(seat)] = tie;
}

int TableRig::slot(int seat) const { return state.seatSlots[static_cast<size_t>(seat)]; }

}  // namespace tarnwick::testing
