// Speed of the session writer: sessions and hands stored per second for one
// 10,000-hand session (stored new, then stored again over itself as a live
// session is) and for 1,000 short sessions of 20 hands.
//
// Each hand is a six-handed no-limit hand that goes to the river: blinds,
// a raise and a call before the flop, a bet and a call on the flop, checks on
// the turn, a bet and a fold on the river, and the pot lines: 22 stored
// actions per hand. Timing covers what the writer does: reading the session
// file, the inserts in one transaction, the commit and the SupportDict write.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "database/SessionWriter.h"
#include "database/StoreContexts.h"
#include "model/SessionFile.h"
#include "model/SupportDict.h"
#include "platform/plist/PlistValue.h"

using namespace tarnwick;

namespace {

constexpr int kSeats = 6;
const std::string kDate = "2009/05/12 14:30";

PlistValue action(int code, int seat = -1, int amount = 0) {
  PlistValue a = PlistValue::dict();
  a.set("ac", std::to_string(code));
  if (seat >= 0) a.set("pl", std::to_string(seat));
  if (amount) a.set("am", std::to_string(amount));
  return a;
}

PlistValue street(std::initializer_list<PlistValue> actions) {
  PlistValue s = PlistValue::dict();
  int k = 1;
  for (const PlistValue& a : actions) s.set(std::to_string(k++), a);
  s.set(std::to_string(k), action(99));
  return s;
}

PlistValue makeHand(int id) {
  const int button = id % kSeats, sb = (button + 1) % kSeats, bb = (button + 2) % kSeats;
  const int raiser = (button + 3) % kSeats;
  PlistValue header = PlistValue::dict();
  header.set("bt", std::to_string(button));
  header.set("si", std::to_string(sb));
  header.set("bi", std::to_string(bb));
  header.set("sa", "1");
  header.set("ba", "2");
  header.set("hn", std::to_string(20000000000LL + id));
  header.set("pc", std::to_string(kSeats));
  header.set("bc", "AH7D2C9SKH");
  for (int s = 0; s < kSeats; ++s) {
    const std::string n = std::to_string(s);
    header.set("s" + n, "1000");
    header.set("f" + n, s == raiser || s == bb ? (s == bb ? "3" : "99") : "0");
    header.set("h" + n + "0", s == raiser ? "AS" : "??");
    header.set("h" + n + "1", s == raiser ? "AD" : "??");
  }
  header.set("ch" + std::to_string(raiser), "33");
  header.set("ch" + std::to_string(bb), "-33");

  PlistValue pre = street({action(-1), action(1, sb, 1), action(2, bb, 2), action(0),
                           action(8, raiser, 6), action(3, (raiser + 1) % kSeats),
                           action(3, (raiser + 2) % kSeats), action(3, button), action(3, sb),
                           action(5, bb, 4)});
  for (int s = 0; s < kSeats; ++s) pre.set("s" + std::to_string(s), "p" + std::to_string(s));
  pre.set("0", header);
  PlistValue hand = PlistValue::dict();
  hand.set("0", pre);
  hand.set("1", street({action(0), action(7, bb, 8), action(5, raiser, 8)}));
  hand.set("2", street({action(0), action(4, bb), action(4, raiser)}));
  hand.set("3", street({action(0), action(4, bb), action(7, raiser, 20), action(3, bb),
                        action(14, raiser, 20), action(10, raiser, 47), action(11, raiser, 47),
                        action(13, -1, 47), action(25, -1, 0), action(9)}));
  return hand;
}

PlistValue makeSessionFile(int hands) {
  PlistValue file = PlistValue::dict();
  PlistValue header = PlistValue::dict();
  header.set("ti", "Bench table");
  header.set("hc", std::to_string(hands));
  header.set("sc", std::to_string(kSeats));
  header.set("bu", "0");
  header.set("fe", "0");
  header.set("gt", "nl");
  header.set("dt", kDate);
  header.set("sn", "PS");
  file.set("0", header);
  for (int p = 0; p < kSeats; ++p) {
    PlistValue player = PlistValue::dict();
    player.set("pn", "Player " + std::to_string(p));
    player.set("bo", "-1");
    PlistValue range = PlistValue::dict();
    range.set("hf", "1");
    range.set("hl", std::to_string(hands));
    range.set("si", std::to_string(p));
    range.set("ss", "1000");
    range.set("tn", "Bench table");
    player.set("0", range);
    file.set("p" + std::to_string(p), player);
  }
  for (int h = 1; h <= hands; ++h) file.set(std::to_string(h), makeHand(h));
  return file;
}

void addSession(SupportDict& support, const std::string& dataFolder, const std::string& id,
                const PlistValue& file) {
  SessionEntry entry;
  entry.set("dt", kDate);
  entry.set("pn", "Player 0");
  entry.set("sn", "PS");
  entry.set("st", "Cash");
  entry.set("ps", "N");
  support.setEntry(id, entry);
  file.writeFile(sessionFilePath(dataFolder, kDate, id));
}

double seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

void report(const char* what, int sessions, int hands, double secs) {
  std::printf("%-44s %5d sessions %6d hands %8.3f s  %9.1f sessions/s  %9.0f hands/s\n", what,
              sessions, hands, secs, sessions / secs, hands / secs);
}

}  // namespace

int main() {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("tarnwick_bench_writer_" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  {
    StoreContexts contexts(dir);
    contexts.initializeAllManagedObjectContexts();
    SupportDict support(dir.string());
    SessionWriter writer(contexts, support);

    // One long session, stored new and then again over itself.
    const int longHands = 10000;
    addSession(support, dir.string(), "Long session", makeSessionFile(longHands));
    for (const char* what : {"10,000-hand session, new", "10,000-hand session, stored again"}) {
      support.setEntryValue("Long session", "ps", "N");
      bool updated = false, added = false;
      auto t0 = std::chrono::steady_clock::now();
      bool ok = writer.updateSessionsDatabase("Long session", &updated, &added);
      auto t1 = std::chrono::steady_clock::now();
      if (!ok || !(updated || added)) {
        std::fprintf(stderr, "store failed\n");
        return 1;
      }
      report(what, 1, longHands, seconds(t1 - t0));
    }

    // Of which: reading the session file into memory.
    {
      const std::string path = sessionFilePath(dir.string(), kDate, "Long session");
      auto t0 = std::chrono::steady_clock::now();
      std::optional<PlistValue> file = PlistValue::readFile(path);
      auto t1 = std::chrono::steady_clock::now();
      if (!file) return 1;
      report("  of which reading the session file", 1, longHands, seconds(t1 - t0));
    }

    // Many short sessions.
    const int shortSessions = 1000, shortHands = 20;
    const PlistValue shortFile = makeSessionFile(shortHands);
    for (int i = 0; i < shortSessions; ++i)
      addSession(support, dir.string(), "Short " + std::to_string(i), shortFile);
    // Each stored session rewrites SupportDict, which grows with the sessions.
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < shortSessions; ++i) {
      bool updated = false, added = false;
      if (!writer.updateSessionsDatabase("Short " + std::to_string(i), &updated, &added) ||
          !added) {
        std::fprintf(stderr, "store failed\n");
        return 1;
      }
    }
    auto t1 = std::chrono::steady_clock::now();
    report("1,000 sessions of 20 hands, new", shortSessions, shortSessions * shortHands,
           seconds(t1 - t0));
  }
  std::filesystem::remove_all(dir);
  return 0;
}
