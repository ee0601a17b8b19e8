// What an import keeps of the hole cards players show: a player who shows
// one of his two cards (PokerStars and Full Tilt, on the river, after a
// fold, or stated by the summary line only) keeps that card, the other
// unknown, in the session file and in the sessions store; two cards shown
// at a showdown are kept as before. The cards expected are read from each
// hand's own text (OneCardHands.h). A card shown alone adds nothing else to
// the stored hand: no made hand, play or showdown comes of it.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "common/OneCardHands.h"
#include "common/TestSupport.h"
#include "database/SessionReadHelpers.h"
#include "database/Tarnwick_AppDelegate.h"
#include "import/HeadlessImport.h"
#include "model/SessionFile.h"
#include "support/ImportTestSupport.h"

namespace tarnwick {

// A stored hand as a failed comparison prints it: what a shown card could
// wrongly change (plays, showdown, made hands, each seat's flags).
void PrintTo(const HandRow& h, std::ostream* out) {
  auto text = [](const std::optional<std::string>& v) { return v ? *v : std::string("-"); };
  *out << "hand " << text(h.handname) << " winstreet " << h.winstreet.value_or(-1) << " plays "
       << text(h.plays) << " made " << text(h.madehandspreflop) << "/" << text(h.madehandsflop)
       << "/" << text(h.madehandsturn) << "/" << text(h.madehandsriver);
  for (int s = 0; s < 10; ++s)
    if (h.cards.has(s))
      *out << " | seat " << s << " " << h.cards[s] << " " << h.flagp[s] << "," << h.flagf[s] << ","
           << h.flagt[s] << "," << h.flagr[s] << " " << h.betratio[s];
}

namespace {

namespace fs = std::filesystem;

class ShownCards : public testing::QuietImportTest {
 protected:
  struct Imported {
    SessionFile file;
    HandRow stored;
  };

  // Imports one file holding `text` into a fresh data folder: the session
  // file and the stored hand.
  Imported import(const std::string& text) {
    const fs::path root = dir_.path() / std::to_string(++imports_);
    const fs::path history = root / "hh", data = root / "data";
    fs::create_directories(history);
    testing::writeText(history / "hand.txt", text);
    HeadlessImport import(data.string(), {history.string() + "/"});
    EXPECT_TRUE(import.storeProblems().empty());
    EXPECT_TRUE(import.run(ImportDriver::Sender::Menu, -1));
    Imported out;
    for (const auto& [id, entry] : import.supportDict().entries()) {
      if (entry.hasError()) continue;
      auto file = SessionFile::read(sessionFilePath(data.string(), entry.date(), id));
      EXPECT_TRUE(file) << id;
      if (file) out.file = *file;
      SessionReadHelpers helpers(import.delegate().stores());
      std::vector<HandRow> hands = helpers.getAllHandsForSession(id, ThreadCode::Hud, HandQuery{});
      EXPECT_EQ(hands.size(), 1u);
      if (!hands.empty()) out.stored = hands[0];
    }
    EXPECT_EQ(out.file.hands.size(), 1u);
    return out;
  }

  testing::ScratchDir dir_;
  int imports_ = 0;
};

struct Case {
  const char* what;
  const char* text;
  bool oneCard;  // a player shows one card only
};

const Case kCases[] = {
    {"PokerStars, one card shown on the river", testing::kStarsOneCardOnTheRiver, true},
    {"PokerStars, one card shown after a fold", testing::kStarsOneCardAfterAFold, true},
    {"PokerStars, one card in the summary", testing::kStarsOneCardInTheSummary, true},
    {"PokerStars, two cards at the showdown", testing::kStarsTwoCardsAtTheShowdown, false},
    {"Full Tilt, one card shown on the river", testing::kTiltOneCardOnTheRiver, true},
    {"Full Tilt, one card in the summary", testing::kTiltOneCardInTheSummary, true},
};

TEST_F(ShownCards, TheSessionFileAndTheStoreKeepEveryCardShown) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const auto seen = testing::cardsSeenInText(c.text);
    ASSERT_EQ(seen.size(), 3u);
    int oneCardSeats = 0;
    for (const auto& [seat, cards] : seen) oneCardSeats += cards.substr(2) == "??" && cards != "????";
    EXPECT_EQ(oneCardSeats, c.oneCard ? 1 : 0);

    const Imported got = import(c.text);
    ASSERT_EQ(got.file.hands.size(), 1u);
    const SessionHandHeader& header = got.file.hands[0].header;
    for (const auto& [seat, cards] : seen) {
      SCOPED_TRACE("seat " + std::to_string(seat + 1));
      const SessionSeatHeader& s = header.seats[static_cast<size_t>(seat)];
      EXPECT_EQ(s.h0 + s.h1, cards);
      EXPECT_EQ(got.stored.cards[seat], cards);
    }
  }
}

// The hand stored with the card shown is the hand stored without it, but
// for that seat's cards: the seat has no made hand, and its plays, flags,
// showdown and pots are those of a seat whose cards are unknown.
TEST_F(ShownCards, ACardShownAloneChangesNothingButTheSeatsCards) {
  for (const Case& c : kCases) {
    if (!c.oneCard) continue;
    SCOPED_TRACE(c.what);
    const std::string without = testing::withoutOneCardShows(c.text);
    ASSERT_NE(without, c.text);
    HandRow shown = import(c.text).stored;
    HandRow unseen = import(without).stored;
    for (const auto& [seat, cards] : testing::cardsSeenInText(c.text)) {
      if (cards.substr(2) != "??" || cards == "????") continue;
      EXPECT_EQ(unseen.cards[seat], "????");
      shown.cards.set(seat, "????");
      for (const auto* made : {&shown.madehandspreflop, &shown.madehandsflop,
                               &shown.madehandsturn, &shown.madehandsriver})
        if (*made) {
          EXPECT_EQ(made->value().at(static_cast<size_t>(seat)), '0');
        }
    }
    shown.ref = unseen.ref = {};
    EXPECT_EQ(shown, unseen);
  }
}

}  // namespace
}  // namespace tarnwick
