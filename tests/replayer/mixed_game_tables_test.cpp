// Tables that deal several games, or hold'em at several stakes (the mixed
// games of both clients): whatever game a table deals first, every hold'em
// hand is stored, listed and replayed at the stakes and the limit its own
// title states, a session for each stakes and game; the hands of the other
// games are passed over and counted under their game's word. The expected
// figures are read from the hand titles and posts of the text.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "common/TestSupport.h"
#include "database/SessionReadHelpers.h"
#include "database/Tarnwick_AppDelegate.h"
#include "import/HeadlessImport.h"
#include "model/SessionFile.h"
#include "parsers/ParseUtils.h"
#include "replayer/Replayer.h"
#include "replayer/ReplayerTexts.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;

// A hand of a Full Tilt cash table in the client's layout; `game` as its
// title writes it ("Limit Hold'em", "Limit Omaha H/L", "Limit Razz").
std::string tiltHand(const std::string& table, long long number, const std::string& stakes,
                     const std::string& game, int minute, const std::string& sb,
                     const std::string& bb) {
  const std::string title = "Full Tilt Poker Game #" + std::to_string(number) + ": Table " +
                            table + " (6 max) - " + stakes + " - " + game + " - 20:" +
                            std::to_string(10 + minute) + ":00 ET - 2011/04/02\n";
  const std::string seats = "Seat 1: Hero ($100)\nSeat 2: Villain ($100)\n";
  if (game.find("Razz") != std::string::npos)
    return title + seats +
           "Hero antes $0.50\nVillain antes $0.50\n*** 3RD STREET ***\n"
           "Dealt to Hero [Ah 2d 5c]\nDealt to Villain [Kc]\nVillain brings in for $0.75\n"
           "Hero folds\nUncalled bet of $0.75 returned to Villain\nVillain mucks\n"
           "Villain wins the pot ($1)\n*** SUMMARY ***\nTotal pot $1 | Rake $0\n"
           "Seat 1: Hero folded on 3rd St.\nSeat 2: Villain collected ($1), mucked\n\n";
  const std::string cards = game.find("Omaha") != std::string::npos ? "[Ah Kd 5c 2s]" : "[Ah Kd]";
  return title + seats + "Hero posts the small blind of " + sb +
         "\nVillain posts the big blind of " + bb +
         "\nThe button is in seat #1\n*** HOLE CARDS ***\nDealt to Hero " + cards +
         "\nHero folds\nUncalled bet of " + sb + " returned to Villain\nVillain mucks\n"
         "Villain wins the pot (" + sb + ")\n*** SUMMARY ***\nTotal pot " + sb +
         " | Rake $0\nSeat 1: Hero (small blind) folded before the Flop\n"
         "Seat 2: Villain (big blind) collected (" + sb + "), mucked\n\n";
}

// A hand of a PokerStars mixed cash table; `game` as its title writes it
// ("Hold'em Limit, $0.10/$0.20").
std::string starsHand(const std::string& table, long long number, const std::string& game,
                      int minute, const std::string& sb, const std::string& bb) {
  const std::string title = "PokerStars Game #" + std::to_string(number) + ":  HORSE (" + game +
                            ") - 2009/05/12 14:" + (minute < 10 ? "0" : "") +
                            std::to_string(minute) + ":00 ET\n"
                            "Table '" + table + "' 6-max Seat #1 is the button\n"
                            "Seat 1: Anna ($20 in chips)\nSeat 2: Bob ($20 in chips)\n";
  if (game.find("Razz") != std::string::npos)
    return title +
           "Anna: posts the ante $0.02\nBob: posts the ante $0.02\n*** 3rd STREET ***\n"
           "Dealt to Anna [Ah 2d 5c]\nDealt to Bob [Kc]\nBob: brings in for $0.05\nAnna: folds\n"
           "Uncalled bet ($0.05) returned to Bob\nBob collected $0.04 from pot\n"
           "*** SUMMARY ***\nTotal pot $0.04 | Rake $0\n"
           "Seat 1: Anna (button) folded on the 3rd Street\nSeat 2: Bob collected ($0.04)\n\n";
  const std::string cards = game.find("Omaha") != std::string::npos ? "[Ah Kd 5c 2s]" : "[Ah Kd]";
  return title + "Anna: posts small blind " + sb + "\nBob: posts big blind " + bb +
         "\n*** HOLE CARDS ***\nDealt to Anna " + cards + "\nAnna: folds\nUncalled bet (" + sb +
         ") returned to Bob\nBob collected " + bb + " from pot\n*** SUMMARY ***\nTotal pot " +
         bb + " | Rake $0\nSeat 1: Anna (button) (small blind) folded before Flop\n"
         "Seat 2: Bob (big blind) collected (" + bb + ")\n\n";
}

// Cents of a money text ("$2.50" -> 250, "$5" -> 500).
int64_t cents(const std::string& money) {
  std::string t = money.substr(money.find('$') + 1);
  const size_t dot = t.find('.');
  if (dot == std::string::npos) return std::stoll(t) * 100;
  return std::stoll(t.substr(0, dot)) * 100 + std::stoll((t.substr(dot + 1) + "0").substr(0, 2));
}

// What the text says of one hold'em hand: its number, the stakes and limit
// of its title, and the blinds posted.
struct TextHand {
  std::string number, stakes;  // stakes as the title writes them: "$2.50/$5"
  bool limit = false;
  int64_t bigBlindPosted = 0;
};

// The hold'em hands of a text in order, and the other games' hands by the
// word of their game.
void readText(const std::string& text, std::vector<TextHand>& holdem,
              std::map<std::string, int>& others) {
  static const std::regex title(R"(Game #(\d+):.* - (\$[\d.]+/\$[\d.]+) - ([^-]*Hold'em) - )");
  static const std::regex mixedTitle(R"(Game #(\d+):  HORSE \((Hold'em [^,]*), (\$[\d.]+/\$[\d.]+)\))");
  static const std::regex bigBlind(R"((posts the big blind of |: posts big blind )(\$[\d.]+))");
  std::istringstream lines(text);
  for (std::string l; std::getline(lines, l);) {
    std::smatch m;
    if (std::regex_search(l, m, title)) {
      holdem.push_back({m[1], m[2], m[3].str().find("No Limit") == std::string::npos});
    } else if (std::regex_search(l, m, mixedTitle)) {
      holdem.push_back({m[1], m[3], m[2].str().find("No Limit") == std::string::npos});
    } else if (l.find(" Game #") != std::string::npos) {
      ++others[l.find("Omaha") != std::string::npos  ? "omaha"
               : l.find("Razz") != std::string::npos ? "razz"
                                                      : "game"];
    } else if (std::regex_search(l, m, bigBlind) && !holdem.empty() &&
               holdem.back().bigBlindPosted == 0) {
      holdem.back().bigBlindPosted = cents(m[2]);
    }
  }
}

TEST(MixedGameTables, EveryHoldemHandIsStoredListedAndReplayedAtItsOwnStakes) {
  testing::ZoneScope zone("UTC");
  // L limit hold'em at $2.50/$5, N no-limit hold'em at $0.50/$1, O Omaha
  // H/L and R razz at $2.50/$5, as a 10-Game table deals them.
  auto tilt = [](const std::string& table, std::initializer_list<char> games) {
    std::string text;
    int k = 0;
    for (char g : games) {
      const long long n = 30000000000LL + k;
      if (g == 'N')
        text += tiltHand(table, n, "$0.50/$1", "No Limit Hold'em", k, "$0.50", "$1");
      else
        text += tiltHand(table, n, "$2.50/$5",
                         g == 'L' ? "Limit Hold'em" : g == 'O' ? "Limit Omaha H/L" : "Limit Razz", k,
                         "$1.25", "$2.50");
      ++k;
    }
    return text;
  };
  // The same at a PokerStars HORSE or 8-Game table: $0.10/$0.20 limit,
  // $0.05/$0.10 no limit.
  auto stars = [](const std::string& table, std::initializer_list<char> games) {
    std::string text;
    int k = 0;
    for (char g : games) {
      const long long n = 27853167501LL + k;
      if (g == 'N')
        text += starsHand(table, n, "Hold'em No Limit, $0.05/$0.10", k, "$0.05", "$0.10");
      else
        text += starsHand(table, n,
                          g == 'L'   ? "Hold'em Limit, $0.10/$0.20"
                          : g == 'O' ? "Omaha Hi/Lo Limit, $0.10/$0.20"
                                     : "Razz Limit, $0.10/$0.20",
                          k, "$0.05", "$0.10");
      ++k;
    }
    return text;
  };
  const struct {
    const char* what;
    const char* table;
    const char* file;
    std::string text;
  } cases[] = {
      {"Full Tilt, Omaha first", "Snowy", "FT20110402 Snowy (6 max) - 10-Game - $2.50-$5.txt",
       tilt("Snowy", {'O', 'L', 'N', 'R', 'L', 'O', 'N', 'L'})},
      {"Full Tilt, no-limit hold'em first", "Rainy",
       "FT20110402 Rainy (6 max) - 10-Game - $2.50-$5.txt", tilt("Rainy", {'N', 'L', 'O', 'N', 'L'})},
      {"Full Tilt, no hold'em", "Misty", "FT20110402 Misty (6 max) - $2.50-$5 - Limit Omaha H-L.txt",
       tilt("Misty", {'O', 'O'})},
      {"PokerStars, razz first", "Aludra IV", "HH20090512 Aludra IV - $0.10-$0.20 - USD HORSE.txt",
       stars("Aludra IV", {'R', 'L', 'O', 'L', 'N'})},
      {"PokerStars, hold'em first", "Bellatrix", "HH20090512 Bellatrix - $0.10-$0.20 - USD HORSE.txt",
       stars("Bellatrix", {'L', 'N', 'R', 'N'})},
  };
  testing::ScratchDir dir;
  const fs::path folder = dir.path() / "hh";
  const std::string data = (dir.path() / "data").string();
  fs::create_directories(folder);
  fs::create_directories(data);
  for (const auto& c : cases) std::ofstream(folder / c.file, std::ios::binary) << c.text;
  HeadlessImport import(data, {folder.string() + "/"});
  import.withoutStatistics();
  ASSERT_TRUE(import.run(ImportDriver::Sender::Menu, -1));
  const ImportCounts counts = import.lastCounts();
  SessionReadHelpers reads(import.delegate().stores());

  int sessionsInText = 0, tablesWithoutHoldem = 0;
  std::map<std::string, int> othersInText;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<TextHand> holdem;
    std::map<std::string, int> others;
    readText(c.text, holdem, others);
    // A session per stakes and limit, its hands in the order of the text.
    std::map<std::pair<std::string, bool>, std::vector<const TextHand*>> sessions;
    for (const TextHand& h : holdem) sessions[{h.stakes, h.limit}].push_back(&h);
    sessionsInText += static_cast<int>(sessions.size());
    // The hands of a table without hold'em fail as a session of their game.
    if (holdem.empty()) ++tablesWithoutHoldem;
    for (const auto& [word, count] : others)
      if (!holdem.empty()) othersInText[word] += count;

    // The session list: an entry of each stakes and limit, as its hands'
    // titles write them.
    int listed = 0, failed = 0;
    for (const auto& [id, entry] : import.supportDict().entries()) {
      if (id.rfind(std::string(c.table) + " ", 0) != 0) continue;
      SCOPED_TRACE(id);
      if (holdem.empty()) {
        EXPECT_EQ(entry.error(), others.begin()->first);
        ++failed;
        continue;
      }
      ASSERT_FALSE(entry.hasError()) << entry.error();
      ++listed;
      HandQuery query;
      const std::vector<HandRow> rows = reads.getAllHandsForSession(id, ThreadCode::Hud, query);
      ASSERT_FALSE(rows.empty());
      replayer::Replayer replayer;
      ASSERT_EQ(replayer.loadFile(sessionFilePath(data, entry.date(), id)),
                replayer::LoadError::None);
      const replayer::ReplayerSession& session = *replayer.session();
      ASSERT_EQ(session.handCount, static_cast<int>(rows.size()));
      const TextHand* first = nullptr;
      for (int n = 1; n <= session.handCount; ++n) {
        replayer.selecthand(n);
        const std::string title = replayer::handTitle(session, replayer.state());
        auto it = std::find_if(holdem.begin(), holdem.end(), [&](const TextHand& h) {
          return title.find("#" + h.number) != std::string::npos;
        });
        ASSERT_NE(it, holdem.end()) << title;
        if (!first) first = &*it;
        // Every hand of the session at the first one's stakes and limit.
        EXPECT_EQ(it->stakes, first->stakes) << title;
        EXPECT_EQ(it->limit, first->limit) << title;
        // Replayed at the title's stakes ("Limits: $2.50 / $5"), the big
        // blind posted to call.
        const std::string slash = it->stakes.substr(0, it->stakes.find('/')) + " / " +
                                  it->stakes.substr(it->stakes.find('/') + 1);
        EXPECT_EQ(replayer::blindsText(session, replayer.state()),
                  (it->limit ? "Limits: " : "Blinds: ") + slash);
        EXPECT_EQ(replayer.state().currentBet, it->bigBlindPosted) << title;
        // Stored at them: the limit game's small and big bet, the no-limit
        // game's blinds.
        const HandRow& row = rows[static_cast<size_t>(n - 1)];
        EXPECT_EQ(row.sbamount.value_or(0), cents(it->stakes.substr(0, it->stakes.find('/'))));
        EXPECT_EQ(row.bbamount.value_or(0), cents(it->stakes.substr(it->stakes.find('/') + 1)));
      }
      ASSERT_TRUE(first);
      EXPECT_EQ(session.handCount,
                static_cast<int>(sessions.at({first->stakes, first->limit}).size()));
      // The session's own record: its game and its stakes.
      const std::vector<SessionRow> stored =
          reads.getSessionsObjectArrayForSession(id, ThreadCode::Hud);
      ASSERT_EQ(stored.size(), 1u);
      EXPECT_EQ(stored[0].game, first->limit ? "LHE" : "NLH");
      const std::string stakesText =
          ParseUtils::getBlindsText(cents(first->stakes.substr(0, first->stakes.find('/'))),
                                    cents(first->stakes.substr(first->stakes.find('/') + 1)));
      EXPECT_EQ(first->limit ? stored[0].limitlimits.value_or("")
                             : stored[0].nolimitblinds.value_or(""),
                stakesText);
      EXPECT_EQ(first->limit ? entry.limitStakes().value_or("") : entry.noLimitBlinds().value_or(""),
                stakesText);
    }
    EXPECT_EQ(listed, static_cast<int>(sessions.size()));
    EXPECT_EQ(failed, holdem.empty() ? 1 : 0);
  }
  EXPECT_EQ(counts.newSessions, sessionsInText);
  EXPECT_EQ(counts.skippedSessions, tablesWithoutHoldem);
  // The other games' hands at the hold'em tables, passed over by their word.
  for (const auto& [word, count] : othersInText)
    EXPECT_EQ(counts.otherGameHands.count(word) ? counts.otherGameHands.at(word) : 0, count) << word;
}

}  // namespace
}  // namespace tarnwick
