// What the stores keep of hands whose amounts are hard to get right, each
// imported from a file written as the client writes it: side pots won
// outright beside tied ones, blinds posted out of turn before a raise, and
// a cash table played for pounds. Every amount expected is read from the
// hand's own text (HandLedger.h).

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "common/HandLedger.h"
#include "common/HardHands.h"
#include "common/TestSupport.h"
#include "database/ResultsStore.h"
#include "database/SessionReadHelpers.h"
#include "database/Tarnwick_AppDelegate.h"
#include "import/HeadlessImport.h"
#include "support/ImportTestSupport.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;

class HandAmounts : public testing::QuietImportTest {
 protected:
  // Imports one file holding `text` into a fresh data folder; the session
  // id of the hand's table.
  std::string import(const std::string& text) {
    import_.reset();
    const fs::path root = dir_.path() / std::to_string(++imports_);
    history_ = root / "hh";
    data_ = root / "data";
    const fs::path history = history_;
    fs::create_directories(history);
    testing::writeText(history / "hand.txt", text);
    import_ = std::make_unique<HeadlessImport>(data_.string(), std::vector{history.string() + "/"});
    EXPECT_TRUE(import_->storeProblems().empty());
    EXPECT_TRUE(import_->run(ImportDriver::Sender::Menu, -1));
    std::string id;
    for (const auto& [key, entry] : import_->supportDict().entries())
      if (!entry.hasError()) id = key;
    EXPECT_FALSE(id.empty());
    return id;
  }
  HandRow storedHand(const std::string& id) {
    SessionReadHelpers helpers(import_->delegate().stores());
    std::vector<HandRow> hands = helpers.getAllHandsForSession(id, ThreadCode::Hud, HandQuery{});
    EXPECT_EQ(hands.size(), 1u);
    return hands.empty() ? HandRow{} : hands[0];
  }
  std::vector<ResultsSessionRow> results() {
    std::vector<ResultsSessionRow> rows;
    ResultsStore(import_->delegate().stores())
        .getSessionsResultsObjectArrayFromStartDate(std::numeric_limits<std::int64_t>::min(),
                                                     std::numeric_limits<std::int64_t>::max(), rows);
    return rows;
  }
  // Every player's net in the stored hand, as the text gives it.
  void expectNetsOfTheText(const HandRow& hand, const char* text) {
    const testing::HandLedger ledger = testing::readHandLedger(text);
    for (const auto& [name, seat] : ledger.seat)
      EXPECT_EQ(hand.change[seat], ledger.net(name)) << name;
  }

  testing::ScratchDir dir_;
  int imports_ = 0;
  fs::path history_, data_;
  std::unique_ptr<HeadlessImport> import_;
};

// One side pot record per side pot: the hand's side pot count is the
// number of side pots of its total pot line.
TEST_F(HandAmounts, ASidePotWonOutrightBesideATiedOneIsStoredOnce) {
  for (const char* text : {testing::kTiltSidePotWonThenTied, testing::kTiltSidePotTiedThenWon,
                           testing::kTiltThreeSidePots}) {
    const std::string hand(text);
    SCOPED_TRACE(hand.substr(0, hand.find('\n')));
    const std::string totalLine = hand.substr(hand.find("Total pot "));
    int sides = 0;
    for (size_t at = totalLine.find("Side pot "); at < totalLine.find('\n');
         at = totalLine.find("Side pot ", at + 1))
      ++sides;
    const std::string id = import(text);
    const HandRow stored = storedHand(id);
    EXPECT_EQ(stored.sidepotcount, sides);
    expectNetsOfTheText(stored, text);
  }
}

// "posts small & big blinds $1.50", a raise to $4, folds: the raise cost
// $3 over the live big blind, and Echo won the blinds' $1.50.
TEST_F(HandAmounts, ALiveBlindPostedOutOfTurnCountsTowardTheRaise) {
  const char* text = testing::kStarsBothBlindsRaiseFolded;
  const std::string id = import(text);
  expectNetsOfTheText(storedHand(id), text);
  const testing::HandLedger ledger = testing::readHandLedger(text);
  int players = 0;
  for (const ResultsSessionRow& row : results()) {
    ASSERT_TRUE(ledger.seat.count(row.sessionPlayer)) << row.sessionPlayer;
    EXPECT_EQ(row.sessionResult, ledger.net(row.sessionPlayer)) << row.sessionPlayer;
    EXPECT_EQ(row.sessionPlayerIsHero, row.sessionPlayer == "Echo") << row.sessionPlayer;
    ++players;
  }
  EXPECT_EQ(players, int(ledger.seat.size()));
}

// A pound table's amounts are read as any other currency's, its results are
// kept out of the dollar and euro sums, and the next start finds nothing
// missing from the stores.
TEST_F(HandAmounts, APoundTableKeepsItsAmountsAndLeavesTheResultsOut) {
  const char* text = testing::kStarsPoundTable;
  const std::string id = import(text);
  const HandRow stored = storedHand(id);
  expectNetsOfTheText(stored, text);
  const testing::HandLedger ledger = testing::readHandLedger(text);
  EXPECT_EQ(stored.totalpot, ledger.totalPut);
  EXPECT_EQ(stored.totalrake, ledger.rake());
  const auto entry = import_->supportDict().entry(id);
  ASSERT_TRUE(entry);
  EXPECT_TRUE(entry->realMoney());
  EXPECT_EQ(entry->currency(), 3);
  EXPECT_TRUE(results().empty());
  import_.reset();

  HeadlessImport again(data_.string(), {history_.string() + "/"});
  EXPECT_TRUE(again.storeProblems().empty());
}

}  // namespace
}  // namespace tarnwick
