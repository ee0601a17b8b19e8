// A Full Tilt table followed as its file grows: at every timer import the
// follower is given what the file gained (the complete hands since its last
// call, and the newest hand, which the client may still be writing), and
// its result must be the whole parse of the file so far, whatever hands it
// let go of, whichever hands it says it left as they were. Real files,
// generated ones and small ones that hold partial hands and waiting players,
// grown a hand at a time and in pieces that cut lines.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../../bench/support/HistoryGenerator.h"
#include "common/TestSupport.h"
#include "parsers/ParseFullTilt.h"
#include "parsers/ParseUtils.h"
#include "platform/text/Decode.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kTitle = "Full Tilt Poker";

bool isTitle(const std::string& line) { return line.rfind(kTitle, 0) == 0; }

std::string fixtureText(const std::string& name) {
  std::optional<std::string> text =
      readHandHistoryText(std::string(TARNWICK_TEST_DIR) + "/fixtures/" + name);
  return text ? *text : std::string();
}

// The text's hands: what comes before the first title, then each hand.
std::vector<std::string> handsOf(const std::string& text) {
  std::vector<std::string> parts;
  std::size_t at = 0;
  for (std::size_t next; (next = text.find("\nFull Tilt Poker", at)) != std::string::npos;
       at = next + 1)
    parts.push_back(text.substr(at, next + 1 - at));
  parts.push_back(text.substr(at));
  return parts;
}

// `hand` with its game number made `number`.
std::string renumbered(std::string hand, long number) {
  const std::size_t at = hand.find("Game #") + 6;
  hand.replace(at, hand.find(':', at) - at, std::to_string(number));
  return hand;
}

// Hands of the fixture `name` written again and again, numbered on.
std::string repeated(const std::string& name, int times) {
  const std::vector<std::string> hands = handsOf(fixtureText(name));
  std::string text;
  long number = 30000000000;
  for (int k = 0; k < times; ++k)
    for (const std::string& h : hands)
      if (!h.empty() && isTitle(h)) text += renumbered(h, number++);
  return text;
}

// A heads-up hand at the waiting players' table.
std::string headsUpHand(long number) {
  return "Full Tilt Poker Game #" + std::to_string(number) +
         ": Table Birch - $1/$2 - No Limit Hold'em - 09:00:00 ET - 2011/03/04\n"
         "Seat 1: Hero ($200)\n"
         "Seat 2: Bob ($200)\n"
         "Hero posts the small blind of $1\n"
         "Bob posts the big blind of $2\n"
         "The button is in seat #1\n"
         "*** HOLE CARDS ***\n"
         "Dealt to Hero [7c 2d]\n"
         "Hero folds\n"
         "Uncalled bet of $1 returned to Bob\n"
         "Bob mucks\n"
         "Bob wins the pot ($2)\n"
         "*** SUMMARY ***\n"
         "Total pot $2 | Rake $0\n"
         "Seat 1: Hero (small blind) folded before the Flop\n"
         "Seat 2: Bob (big blind) collected ($2), mucked\n\n";
}

std::string generated(const fs::path& folder, bool tournament) {
  bench::HistoryOptions options;
  options.sessions = 1;
  options.totalHands = 45;
  options.fullTiltShare = 1;
  options.tournamentShare = tournament ? 1 : 0;
  options.utf16Share = 0;
  const auto history = bench::generateHistory(folder.string(), options);
  if (history.files.size() != 1) return {};
  std::optional<std::string> text = readHandHistoryText(history.files.front().path);
  return text ? *text : std::string();
}

// Where the text stands at each timer import: after each hand, or every
// `piece` bytes (lines cut anywhere).
std::vector<std::size_t> byHand(const std::string& text) {
  std::vector<std::size_t> ends;
  for (std::size_t at = text.find("\nFull Tilt Poker"); at != std::string::npos;
       at = text.find("\nFull Tilt Poker", at + 1))
    ends.push_back(at + 1);
  ends.push_back(text.size());
  return ends;
}

std::vector<std::size_t> inPieces(const std::string& text, std::size_t piece) {
  std::vector<std::size_t> ends;
  for (std::size_t at = piece; at < text.size(); at += piece) ends.push_back(at);
  ends.push_back(text.size());
  return ends;
}

// Follows `text` through the imports `ends`, as the live tables split it,
// comparing every result with a whole parse of the text so far. Hands are
// lent, given back and let go of at every other import. The number of
// imports answered without a whole read.
int followAndCompare(const std::string& text, const std::vector<std::size_t>& ends) {
  const std::string name = "session";
  const int site = ParseUtils::getSite(splitLines(text));
  std::unique_ptr<FullTiltLive> live;
  std::size_t sealedFrom = 0;  // the line the next complete hands start at
  std::optional<SessionFile> shown;  // the whole session given last
  bool given = false;                // and given by the import before
  int followed = 0;
  for (std::size_t call = 0; call < ends.size(); ++call) {
    SCOPED_TRACE("import " + std::to_string(call) + " at byte " + std::to_string(ends[call]));
    const std::vector<std::string> lines = splitLines(std::string_view(text).substr(0, ends[call]));
    std::size_t first = 0, last = lines.size();
    while (first < lines.size() && !isTitle(lines[first])) ++first;
    if (first == lines.size()) continue;
    for (std::size_t i = lines.size(); i-- > first;)
      if (isTitle(lines[i])) {
        last = i;
        break;
      }

    HandBuilder hand;
    ParseFullTilt parser(hand);
    parser.setLocaleFromSite(site);
    FullTiltParseOptions options;
    options.liveFile = true;
    const ParseResult whole = parser.parse(
        std::vector<std::string>(lines.begin() + std::ptrdiff_t(first), lines.end()), name,
        options);

    const bool lend = call % 2 == 0;
    ParseResult r;
    for (int start = 0; start < 2; ++start) {
      if (!live) {
        live = std::make_unique<FullTiltLive>(site);
        sealedFrom = first;
        shown.reset();
        given = false;
      }
      const std::span<const std::string> all(lines);
      r = live->parseLive(all.subspan(sealedFrom, last - sealedFrom), all.subspan(last), name,
                          lend);
      sealedFrom = last;
      // A hand let go of that changed, or hands let go of since a session
      // that was not given: the table is followed anew.
      const std::size_t unchanged = given ? live->liveUnchangedHands() : 0;
      if (r.ok() && unchanged < r.session.notHeld.count) {
        live.reset();
        continue;
      }
      break;
    }
    if (live->liveBroken()) {
      // Read whole from here on, which is always right.
      EXPECT_FALSE(r.ok());
      return followed;
    }
    ++followed;
    EXPECT_EQ(r.error, whole.error) << r.failedTitle << " / " << whole.failedTitle;
    if (!r.ok() || !whole.ok()) {
      given = false;
      continue;
    }
    std::optional<SessionFile> made = r.session;
    if (r.session.notHeld.count > 0) {
      EXPECT_TRUE(shown);
      if (!shown) return followed;
      made = r.session.madeWhole(*shown);
    }
    EXPECT_TRUE(made.has_value());
    if (!made.has_value()) return followed;
    EXPECT_EQ(*made, whole.session);
    EXPECT_EQ(r.entry, whole.entry);
    EXPECT_EQ(r.hudTable, whole.hudTable);
    EXPECT_EQ(r.lastHandCutOff, whole.lastHandCutOff);
    EXPECT_EQ(r.handsLeftOut, whole.handsLeftOut);
    // The hands it says it left as they were are the ones given last.
    if (given) {
      for (std::size_t k = 0; k < live->liveUnchangedHands() && k < shown->hands.size(); ++k)
        EXPECT_EQ(made->hands[k], shown->hands[k]) << "hand " << k + 1;
    }
    shown = *made;
    given = true;
    if (lend) {
      EXPECT_TRUE(live->liveGiveBack(std::move(r.session.hands)));
      HandsNotHeld notHeld = live->liveSession().notHeld;
      notHeld.count = live->liveSession().handCount();
      EXPECT_TRUE(live->liveLetGo(std::move(notHeld)));
    }
  }
  return followed;
}

TEST(FullTiltLive, EveryImportOfAGrowingFileIsTheWholeParseOfItSoFar) {
  testing::ScratchDir dir;
  // The first hands without the hero dealt in: the hero's name comes later.
  std::string heroLater = repeated("ft_waiting_players.txt", 4);
  for (int k = 0; k < 2; ++k) {
    const std::size_t dealt = heroLater.find("Dealt to Hero");
    heroLater.erase(dealt, heroLater.find('\n', dealt) + 1 - dealt);
  }
  // The same table as the .fr client writes its titles.
  std::string french = generated(dir.path() / "fr", false);
  for (std::size_t at = 0; (at = french.find("Full Tilt Poker Game #", at)) != std::string::npos;)
    french.insert(at += 15, ".fr");
  struct Case {
    std::string name;
    std::string text;
    bool everyImportFollowed;  // never read whole; false: read whole at some import
  };
  std::vector<Case> cases = {
      {"generated cash", generated(dir.path() / "cash", false), true},
      {"generated tournament", generated(dir.path() / "tournament", true), true},
      {"generated cash, .fr titles", french, true},
      // A partial hand rebuilt from the hand after it, first and between
      // complete hands.
      {"partial hands", repeated("ft_cash_partial_first_hand.txt", 5), true},
      {"a partial last hand", repeated("ft_tournament_partial_last_hand.txt", 4), true},
      // A player who sits down during a hand gets his seat in that hand once
      // his seat line comes in the next.
      {"waiting players", repeated("ft_waiting_players.txt", 6), true},
      {"the hero dealt in later", heroLater, true},
      // A table read as heads-up until a third seat's line comes: the kept
      // hands were read at the smaller size, and the file is read whole.
      {"a table that turns out larger",
       headsUpHand(29999999990) + headsUpHand(29999999991) + headsUpHand(29999999992) +
           repeated("ft_waiting_players.txt", 2),
       false},
  };
  if (std::optional<fs::path> corpus = testing::corpusDir())
    for (const char* file : {"tour/FTP/Flop/NLHE-6max-SnG-USD-5-201305.txt",
                             "tour/FTP/Flop/NLHE-6max-Matrix-USD-26-201211.match2.txt",
                             "tour/FTP/Flop/NLHE-6max-Matrix-USD-26-201211.match3.txt",
                             "tour/FTP/Flop/NLHE-6max-Matrix-USD-26-201211.match4.txt"}) {
      std::optional<std::string> text = readHandHistoryText((*corpus / file).string());
      if (text) cases.push_back({file, *text, true});
    }
  for (const Case& c : cases) {
    ASSERT_FALSE(c.text.empty()) << c.name;
    struct Growth {
      const char* name;
      std::vector<std::size_t> ends;
    };
    for (const Growth& g : {Growth{"a hand at a time", byHand(c.text)},
                            Growth{"in pieces", inPieces(c.text, 997)},
                            Growth{"in small pieces", inPieces(c.text, 211)}}) {
      SCOPED_TRACE(c.name + ", " + g.name);
      const int followed = followAndCompare(c.text, g.ends);
      if (c.everyImportFollowed)
        EXPECT_EQ(followed, static_cast<int>(g.ends.size()));
      else
        EXPECT_LT(followed, static_cast<int>(g.ends.size()));
    }
  }
}

}  // namespace
}  // namespace tarnwick
