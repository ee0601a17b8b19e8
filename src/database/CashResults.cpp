/*
 * Sums the net result and hand count of each player in a cash session and writes them as text
 * records into a player dictionary. The entry is checked and its session file read first; the sums
 * then start from the tallies kept for hands the file has let go of, and the hands it still holds
 * are added. Seats are tied to players through their numbered keys, and a seat with an unusable
 * key is left out of both sums.
 */
#include "database/CashResults.h"

#include <array>
#include <charconv>
#include <cstdint>

#include "model/SessionFile.h"

namespace tarnwick {
namespace {

constexpr int kMaxPlayers = 1000;


// Player number of a key "p<n>", or -1 when it is not one in range.
int playerNumber(const std::string& key) {
  if (key.size() < 2 || key[0] != 'p') return -1;
  int n = -1;
  auto [ptr, ec] = std::from_chars(key.data() + 1, key.data() + key.size(), n);
  if (ec != std::errc() || ptr != key.data() + key.size() || n < 0 || n >= kMaxPlayers) return -1;
  return n;
}

}  // namespace

void tallyCashResults(const SessionFile& file, std::int64_t upTo, HandsNotHeld& tally) {
  // Player numbers run below kMaxPlayers: the tallies grow to the highest
  // one met.
  auto add = [&](std::vector<int64_t>& v, int player, int64_t amount) {
    // Grows the list with zeros when needed. A negative player would turn into a huge size here,
    // so callers test for that first.
    if (v.size() <= static_cast<size_t>(player)) v.resize(static_cast<size_t>(player) + 1);
    v[static_cast<size_t>(player)] += amount;
  };
  // Hands count from 1, so the first one not yet tallied follows notHeld.count: with 40 let go,
  // reading starts at 41. Running the same range twice into one tally would count it twice.
  for (int64_t n = static_cast<int64_t>(file.notHeld.count) + 1; n <= upTo; ++n) {
    const SessionHand* held = file.hand(n);
    if (!held) break;
    const SessionHand& hand = *held;
    if (hand.streets.empty()) continue;

    int seatPlayer[10];
    for (int seat = 0; seat < 10; ++seat) seatPlayer[seat] = playerNumber(hand.seatPlayers[seat]);
    for (int seat = 0; seat < 10; ++seat) {
      const SessionSeatHeader& s = hand.header.seats[seat];
      if (s.present && s.ch != 0 && seatPlayer[seat] >= 0)
        add(tally.cashWon, seatPlayer[seat], s.ch);
    }

    // Seats marked sitting out before the blinds are not dealt in.
    bool sittingOut[10] = {};
    // The scan stops at the first blind, deal or end of street, so a player who sits out later in
    // the hand still has it counted.
    const auto& street = hand.streets[0];
    for (size_t a = 0; a < street.size() && a < size_t(kSessionReaderMaxStreetRecords); ++a) {
      const int code = street[a].ac;
      if (code == ac::kSmallBlind || code == ac::kBigBlind || code == ac::kDeal ||
          code == ac::kEndOfStreet)
        break;
      if (code == ac::kSitsOut) {
        const int seat = street[a].pl == -1 ? 0 : street[a].pl;
        if (seat >= 0 && seat <= 9) sittingOut[seat] = true;
      }
    }
    for (int seat = 0; seat < 10; ++seat)
      if (!sittingOut[seat] && seatPlayer[seat] >= 0) add(tally.cashHands, seatPlayer[seat], 1);
  }
}

void populateCashGamePlayerResultsFromSessionFile(const SessionFile& file, PlistValue& playerDict) {
  // The hands the session no longer holds were tallied as it let go of them.
  HandsNotHeld tally = file.notHeld;
  // Without a hand count in the header the upper bound is 0, and just the stored tallies are used.
  tallyCashResults(file, file.header.hc.value_or(0), tally);
  auto at = [](const std::vector<int64_t>& v, size_t i) { return i < v.size() ? v[i] : 0; };
  for (size_t i = 0; i < file.players.size() && i < size_t(kMaxPlayers); ++i) {
    PlistValue record = PlistValue::dict();
    record.set("pn", file.players[i].pn);
    record.set("rs", std::to_string(at(tally.cashWon, i)));
    record.set("hc", std::to_string(at(tally.cashHands, i)));
    playerDict.set(SessionFile::playerKey(static_cast<int>(i)), std::move(record));
  }
}

void populateCashGamePlayerResultsDict(const std::string& dataFolder, const std::string& sessionId,
                                       const PlistValue* entry, PlistValue& playerDict) {
  if (!entry || entry->str("st") != "Cash") return;
  std::string path = sessionFilePath(dataFolder, entry->str("dt"), sessionId);
  if (path.empty()) return;
  std::optional<SessionFile> file = SessionFile::read(path);
  if (!file) return;
  populateCashGamePlayerResultsFromSessionFile(*file, playerDict);
}

}  // namespace tarnwick
