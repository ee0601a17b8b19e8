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

void populateCashGamePlayerResultsFromSessionFile(const PlistValue& file, PlistValue& playerDict) {
  std::array<int64_t, kMaxPlayers> result{};
  std::array<int64_t, kMaxPlayers> hands{};
  const PlistValue* header = file.find("0");
  int64_t handCount = header ? sessionFileNumber(header->find("hc")) : 0;

  for (int64_t n = 1; n <= handCount; ++n) {
    const PlistValue* hand = file.find(std::to_string(n));
    if (!hand) continue;
    const PlistValue* street = hand->find("0");
    if (!street) continue;
    const PlistValue* handHeader = street->find("0");

    int seatPlayer[10];
    for (int seat = 0; seat < 10; ++seat)
      seatPlayer[seat] = playerNumber(street->str("s" + std::to_string(seat)));

    if (handHeader) {
      for (int seat = 0; seat < 10; ++seat) {
        const PlistValue* change = handHeader->find("ch" + std::to_string(seat));
        if (change && seatPlayer[seat] >= 0) result[seatPlayer[seat]] += sessionFileNumber(change);
      }
    }

    // Seats marked sitting out before the blinds are not dealt in.
    bool sittingOut[10] = {};
    for (int a = 1;; ++a) {
      const PlistValue* action = street->find(std::to_string(a));
      if (!action) break;
      int64_t code = sessionFileNumber(action->find("ac"));
      if (code == 1 || code == 2 || code == 0 || code == 99) break;
      if (code == 23) {
        int64_t seat = sessionFileNumber(action->find("pl"));
        if (seat >= 0 && seat <= 9) sittingOut[seat] = true;
      }
    }
    for (int seat = 0; seat < 10; ++seat)
      if (!sittingOut[seat] && seatPlayer[seat] >= 0) ++hands[seatPlayer[seat]];
  }

  for (int i = 0; i < kMaxPlayers; ++i) {
    std::string key = "p" + std::to_string(i);
    const PlistValue* player = file.find(key);
    if (!player) break;
    PlistValue record = PlistValue::dict();
    record.set("pn", player->str("pn"));
    record.set("rs", std::to_string(result[i]));
    record.set("hc", std::to_string(hands[i]));
    playerDict.set(key, std::move(record));
  }
}

void populateCashGamePlayerResultsFromSessionFile(const SessionFile& file, PlistValue& playerDict) {
  std::array<int64_t, kMaxPlayers> result{};
  std::array<int64_t, kMaxPlayers> hands{};
  const int64_t handCount = file.header.hc.value_or(0);

  for (int64_t n = 1; n <= handCount && static_cast<size_t>(n) <= file.hands.size(); ++n) {
    const SessionHand& hand = file.hands[static_cast<size_t>(n) - 1];
    if (hand.streets.empty()) continue;

    int seatPlayer[10];
    for (int seat = 0; seat < 10; ++seat) seatPlayer[seat] = playerNumber(hand.seatPlayers[seat]);
    for (int seat = 0; seat < 10; ++seat) {
      const SessionSeatHeader& s = hand.header.seats[seat];
      if (s.present && s.ch != 0 && seatPlayer[seat] >= 0) result[seatPlayer[seat]] += s.ch;
    }

    // Seats marked sitting out before the blinds are not dealt in.
    bool sittingOut[10] = {};
    const auto& street = hand.streets[0];
    for (size_t a = 0; a < street.size() && a < size_t(kSessionReaderMaxStreetRecords); ++a) {
      const int code = street[a].ac;
      if (code == 1 || code == 2 || code == 0 || code == 99) break;
      if (code == 23) {
        const int seat = street[a].pl == -1 ? 0 : street[a].pl;
        if (seat >= 0 && seat <= 9) sittingOut[seat] = true;
      }
    }
    for (int seat = 0; seat < 10; ++seat)
      if (!sittingOut[seat] && seatPlayer[seat] >= 0) ++hands[seatPlayer[seat]];
  }

  for (size_t i = 0; i < file.players.size() && i < size_t(kMaxPlayers); ++i) {
    PlistValue record = PlistValue::dict();
    record.set("pn", file.players[i].pn);
    record.set("rs", std::to_string(result[i]));
    record.set("hc", std::to_string(hands[i]));
    playerDict.set(SessionFile::playerKey(static_cast<int>(i)), std::move(record));
  }
}

void populateCashGamePlayerResultsDict(const std::string& dataFolder, const std::string& sessionId,
                                       const PlistValue* entry, PlistValue& playerDict) {
  if (!entry || entry->str("st") != "Cash") return;
  std::string path = sessionFilePath(dataFolder, entry->str("dt"), sessionId);
  if (path.empty()) return;
  auto file = PlistValue::readFile(path);
  if (!file) return;
  populateCashGamePlayerResultsFromSessionFile(*file, playerDict);
}

}  // namespace tarnwick
