// The graph pane over every session of the real hand histories, imported
// into a private store: each chosen player's stack after each hand on the
// graph equals the stack the replayer reaches at the end of that hand and,
// while the player stays in his seat, his starting stack of the next hand
// as the hand-history text gives it (read here from the text on its own).

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "common/TestSupport.h"
#include "import/HeadlessImport.h"
#include "panes/graph/WickGraph.h"
#include "platform/log/Log.h"
#include "platform/text/Decode.h"
#include "replayer/Replayer.h"
#include "replayer/ReplayerState.h"

namespace tarnwick::panes {
namespace {

namespace fs = std::filesystem;

void quietLog(std::string_view, std::string_view) {}

// Starting stacks from the text: by the site's hand number, each seated
// name's amount as written ("$1,234.56" -> 1234.56, "2,840" -> 2840).
using TextStarts = std::map<std::string, std::map<std::string, double>>;

TextStarts startsFromText(const fs::path& corpus) {
  static const std::regex handLine(R"((?:Hand|Game) #(\d+))");
  static const std::regex seatLine(R"(^Seat \d+: (.+) \([$€£]?([\d,]+(?:\.\d+)?)(?: in chips)?[^()]*\))");
  TextStarts starts;
  for (const auto& e : fs::recursive_directory_iterator(corpus)) {
    if (!e.is_regular_file() || e.path().extension() != ".txt") continue;
    std::ifstream f(e.path(), std::ios::binary);
    std::stringstream bytes;
    bytes << f.rdbuf();
    std::string hand;
    bool seats = false;
    for (const std::string& line : splitLines(decodeHandHistoryText(bytes.str()))) {
      std::smatch m;
      if ((line.rfind("PokerStars", 0) == 0 || line.rfind("Full Tilt", 0) == 0) &&
          std::regex_search(line, m, handLine)) {
        hand = m[1];
        seats = true;
      } else if (line.rfind("***", 0) == 0) {
        seats = false;
      } else if (seats && std::regex_search(line, m, seatLine)) {
        std::string amount = m[2];
        amount.erase(std::remove(amount.begin(), amount.end(), ','), amount.end());
        starts[hand].emplace(m[1], std::stod(amount));
      }
    }
  }
  return starts;
}

TEST(GraphCorpus, StacksAfterEachHandMatchTheReplayerAndTheNextHandsText) {
  TARNWICK_REQUIRE_CORPUS(shared);
  setLogSink(quietLog);
  testing::ScratchDir dir;
  // A private copy: other test programs read the shared corpus at the same
  // time.
  const fs::path corpus = dir.path() / "corpus";
  fs::copy(shared, corpus, fs::copy_options::recursive);
  const fs::path data = dir.path() / "data";
  fs::create_directories(data);
  HeadlessImport import(data.string(), {corpus.string() + "/"});
  ASSERT_TRUE(import.storeProblems().empty());
  import.withoutStatistics();
  ASSERT_TRUE(import.run(ImportDriver::Sender::Menu, -1));
  const TextStarts text = startsFromText(corpus);

  auto source = makeStoreGraphSource(import.delegate().stores());
  QueuedMainThread main;
  WickGraph graph(*source, main);
  int sessions = 0, checked = 0, checkedWithText = 0, failures = 0;
  // Hands after which the text's next starting stack is not the end of the
  // hand: chips that came between the hands (rebuys, add-ons) or hands the
  // history leaves out. The graph draws a riser there.
  std::map<std::string, int> between;
  for (const auto& [id, entry] : import.supportDict().entries()) {
    if (entry.hasError()) continue;
    replayer::Replayer r;
    if (r.loadFile(sessionFilePath(data.string(), entry.get("dt"), id)) !=
        replayer::LoadError::None)
      continue;
    const auto& session = *r.session();
    int stored = 0;
    source->hands(id, [&stored](const HandRow&) { ++stored; });
    if (stored == 0) continue;  // not stored
    ++sessions;
    SCOPED_TRACE(id);
    // The replayer's stacks at the end of every hand, with the chips of a
    // player who left the table during the hand counted as his.
    std::vector<std::array<std::int64_t, kGraphSeats>> ends(static_cast<std::size_t>(r.handCount()) + 1);
    for (int h = 1; h <= r.handCount(); ++h) {
      const replayer::HandSetup setup = replayer::setUpHand(session, h);
      const replayer::ReplayerState end =
          replayer::replay(session, setup, setup.entry.lastStreet, setup.entry.handLastStep);
      for (int s = 0; s < kGraphSeats; ++s)
        ends[static_cast<std::size_t>(h)][static_cast<std::size_t>(s)] =
            end.seats[static_cast<std::size_t>(s)].stack - end.seats[static_cast<std::size_t>(s)].broughtIn;
    }
    const int players = static_cast<int>(session.file->players.size());
    for (int first = 0; first < players; first += kGraphPlayers) {
      GraphSettings s;
      s.sessionId = id;
      s.hero = r.heroName();
      s.maxhand = s.xmaxvalue = r.handCount();
      s.sessionType = r.sessionType();
      s.cashgame = session.cash();
      s.file = session.file;
      for (int k = 0; k < kGraphPlayers && first + k < players; ++k)
        s.playerindex[static_cast<std::size_t>(k)] = first + k + 1;
      const auto result = graph.generateData(s, [] { return false; });
      ASSERT_TRUE(result);
      for (const GraphPlayer& p : result->players) {
        if (p.index <= 0 || !p.name) continue;
        for (const PlayerHand& ph : p.hands) {
          ++checked;
          const auto replayed = ends[static_cast<std::size_t>(ph.hand)][static_cast<std::size_t>(ph.seat)];
          if (ph.after != replayed && ++failures <= 10)
            ADD_FAILURE() << *p.name << " hand " << ph.hand << " seat " << ph.seat
                          << ": graph " << ph.after << ", replayer " << replayed;
          // The next hand, where he stays in his seat.
          if (ph.lastOfRange || ph.hand >= r.handCount()) continue;
          const std::string& hn = session.hand(ph.hand + 1)->header.hn;
          const auto hand = text.find(hn);
          if (hand == text.end()) continue;
          const auto start = hand->second.find(*p.name);
          if (start == hand->second.end()) continue;
          const auto written = std::llround(start->second * (session.cash() ? 100 : 1));
          if (written != replayed) {
            ++between[id];
            // The line rises to the next hand's start.
            const PlayerHand* next = p.at(ph.hand + 1);
            if (next && next->start != written && ++failures <= 10)
              ADD_FAILURE() << *p.name << " hand " << ph.hand + 1 << ": graph starts at "
                            << next->start << ", text " << written;
            continue;
          }
          ++checkedWithText;
          if (ph.after != written && ++failures <= 10)
            ADD_FAILURE() << *p.name << " hand " << ph.hand << " (next #" << hn
                          << "): graph " << ph.after << ", text " << written;
        }
      }
    }
  }
  setLogSink(nullptr);
  std::string gaps;
  int betweenHands = 0;
  for (const auto& [id, n] : between) gaps += " " + id + ":" + std::to_string(n), betweenHands += n;
  std::printf("graph corpus: %d sessions, %d stacks after a hand checked against the replayer, "
              "%d also against the next hand's text; %d where chips moved between hands (%s )\n",
              sessions, checked, checkedWithText, betweenHands, gaps.c_str());
  RecordProperty("between_hands", betweenHands);
  EXPECT_GT(sessions, 40);
  EXPECT_GT(checkedWithText, 5000);
  EXPECT_EQ(failures, 0);
}

}  // namespace
}  // namespace tarnwick::panes
