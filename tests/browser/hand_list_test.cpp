// The hand list: filled by the hand search and by the panes' clicks,
// cleared, and kept on the replayer's hand; a fake replayer and view record
// what the list asks of them.

#include <gtest/gtest.h>

#include "browser/HandList.h"
#include "browser/support/SearchFixtures.h"

namespace tarnwick {
namespace {

// setCurrentHand only moves the number, while replayCurrentHand appends whatever hand is current
// at that moment, so a test can tell a hand that was merely set from one that was replayed. A test
// that sets the hand to 0 stands for a replayer showing none.
struct FakeReplayer : HandListReplayer {
  int current = 1;
  std::vector<int> replayed;
  int noHand = 0;
  int currentHand() const override { return current; }
  void setCurrentHand(int hand) override { current = hand; }
  void replayCurrentHand() override { replayed.push_back(current); }
  void noHandShown() override { ++noHand; }
};

// Selections are kept as a history, so back() is the last row reported, with -1 for none. The
// field keeps just the latest text, which a test may preset to see it replaced.
struct FakeView : HandListView {
  int reloads = 0;
  std::vector<int> selected;
  std::string field;
  void handRowsChanged() override { ++reloads; }
  void handRowSelected(int row, bool) override { selected.push_back(row); }
  void handSearchFieldTextChanged(const std::string& text) override { field = text; }
};

std::vector<int> hands(const HandList& list) {
  std::vector<int> out;
  for (const auto& r : list.rows()) out.push_back(r.hand);
  return out;
}

class HandListTest : public ::testing::Test {
 protected:
  void SetUp() override { list.setSession(ReplayedSession::of(testing::cashFixture())); }
  FakeReplayer replayer;
  FakeView view;
  MemoryPrefStore prefs;
  // Member order matters: recents is built on prefs, and the list below is given the replayer, the
  // view and recents, so these must be constructed before it and destroyed after it.
  RecentSearches recents{prefs, kHandSearchRecentsKey};
  HandList list{replayer, view, &recents};
};

TEST_F(HandListTest, PaneListShowsItsFirstValidHand) {
  replayer.current = 1;
  // The session's hands run from 1 to 6, so 0, 99 and -3 drop out and 5, 2, 4 stay in the order
  // given, unsorted. The replayer then leaves hand 1 for the first row, hand 5.
  list.setHandList({5, 0, 2, 99, 4, -3}, "Bob: calls a raise");
  EXPECT_EQ(hands(list), (std::vector<int>{5, 2, 4}));
  for (const auto& r : list.rows()) EXPECT_EQ(r.desc.text(), "Bob: calls a raise");
  EXPECT_EQ(replayer.current, 5);
  EXPECT_EQ(replayer.replayed, std::vector<int>{5});
  EXPECT_EQ(list.selectedRow(), 0);
  EXPECT_EQ(view.field, " ");
}

TEST_F(HandListTest, EmptyPaneListListsTheHeroInstead) {
  replayer.current = 3;
  list.setHandList({}, "label");
  EXPECT_EQ(hands(list), (std::vector<int>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(replayer.current, 1);       // the hero's list starts at hand 1
  EXPECT_TRUE(replayer.replayed.empty());  // row 0 is hand 1, already current
  EXPECT_EQ(list.selectedRow(), 0);
  list.setHandList({0, 7}, "label");   // none inside the session
  EXPECT_EQ(hands(list).size(), 6u);
  EXPECT_EQ(view.field, "");
}

TEST_F(HandListTest, SelectionFollowsTheReplayer) {
  // Hand 4 is given twice and keeps both rows, which makes its row ambiguous below. Showing the
  // list already replays hand 4, so the record is cleared before the selection is tested.
  list.setHandList({4, 2, 4}, "x");
  replayer.replayed.clear();
  replayer.current = 4;
  list.selectCurrentSearchRow();
  EXPECT_EQ(list.selectedRow(), 0);  // the upper of two rows of hand 4
  replayer.current = 3;
  list.selectCurrentSearchRow();
  EXPECT_EQ(list.selectedRow(), -1);
  EXPECT_EQ(view.selected.back(), -1);

  list.setHandFromSessionWindow(3);  // already shown
  list.setHandFromSessionWindow(0);  // outside the session
  list.setHandFromSessionWindow(7);
  EXPECT_TRUE(replayer.replayed.empty());
  list.setHandFromSessionWindow(2);
  EXPECT_EQ(replayer.replayed, std::vector<int>{2});
  EXPECT_EQ(list.selectedRow(), 1);

  list.rowChosen(1);  // the hand already shown
  EXPECT_EQ(replayer.replayed.size(), 1u);
  list.rowChosen(2);
  EXPECT_EQ(replayer.replayed, (std::vector<int>{2, 4}));
  list.rowChosen(9);
  EXPECT_EQ(list.selectedRow(), -1);
}

TEST_F(HandListTest, FieldSearchJumpsToTheFirstHandFound) {
  replayer.current = 6;
  list.searchhands(std::string("  wins bob "), HandList::Source::Field);
  EXPECT_EQ(hands(list), std::vector<int>{2});
  EXPECT_EQ(list.searchString(), "wins bob");
  EXPECT_EQ(replayer.current, 2);
  EXPECT_EQ(replayer.replayed, std::vector<int>{2});
  EXPECT_EQ(list.selectedRow(), 0);
  EXPECT_EQ(recents.items(), std::vector<std::string>{"wins bob"});

  // Terms that find nothing: an empty list, the hand replayed again.
  list.searchhands(std::string("limit"), HandList::Source::Field);
  EXPECT_TRUE(list.rows().empty());
  EXPECT_EQ(replayer.replayed, (std::vector<int>{2, 2}));

  // Nothing to look for: an empty list and the replayer left alone.
  list.searchhands(std::string("AAs"), HandList::Source::Field);
  EXPECT_TRUE(list.rows().empty());
  EXPECT_EQ(replayer.replayed.size(), 2u);
}

TEST_F(HandListTest, EmptyFieldListsTheHeroAndStaysOnItsHand) {
  replayer.current = 4;
  view.field = "old";
  // Blanks alone count as an empty field and are not remembered. The hero's list has a row for
  // hand 4, so the replayer stays there, replays it once and selects row index 3. An empty pane
  // list, by contrast, goes to hand 1.
  list.searchhands(std::string("  "), HandList::Source::Field);
  EXPECT_EQ(hands(list).size(), 6u);
  EXPECT_EQ(view.field, "");
  EXPECT_EQ(replayer.current, 4);
  EXPECT_EQ(replayer.replayed, std::vector<int>{4});
  EXPECT_EQ(list.selectedRow(), 3);
  EXPECT_TRUE(recents.items().empty());
}

TEST_F(HandListTest, NoSessionShownLeavesTheListAlone) {
  list.setHandList({2}, "x");
  // Current hand 0 means that no hand is shown: the search reports that to the replayer, and the
  // earlier row for hand 2 remains.
  replayer.current = 0;
  list.searchhands(std::string("bob"), HandList::Source::Field);
  EXPECT_EQ(replayer.noHand, 1);
  EXPECT_EQ(hands(list), std::vector<int>{2});
}

TEST_F(HandListTest, TableClicksLeaveTheReplayerOnItsHand) {
  replayer.current = 1;
  // Seats are counted from 0 here, so 3 is the seat labelled Seat 4 further down. A table click
  // fills the field and the rows but selects nothing, even though hand 1 is both current and
  // listed.
  list.holeCardClicked(3);  // Bob
  EXPECT_EQ(view.field, "Bob");
  EXPECT_EQ(hands(list), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(list.selectedRow(), -1);
  EXPECT_EQ(replayer.current, 1);
  EXPECT_TRUE(replayer.replayed.empty());
  EXPECT_TRUE(recents.items().empty());

  list.searchFromTable("wins");  // the pot: Winston's hands here
  EXPECT_EQ(view.field, "wins");
  EXPECT_EQ(hands(list), (std::vector<int>{1, 3, 4}));

  list.setOptions({2, false});
  list.holeCardClicked(3);
  EXPECT_EQ(view.field, "Seat 4");
  EXPECT_EQ(list.rows().front().desc.text().rfind("Seat 4 is dealt", 0), 0u);
  list.setOptions({1, false});
  list.holeCardClicked(0);
  EXPECT_EQ(view.field, "Hero");
  list.holeCardClicked(3);
  EXPECT_EQ(view.field, "Bob");

  // An empty seat lists the hero's hands.
  list.holeCardClicked(5);
  EXPECT_EQ(view.field, "");
  EXPECT_EQ(hands(list).size(), 6u);
}

TEST_F(HandListTest, ClearAndRerun) {
  list.searchhands(std::string("showdown"), HandList::Source::Field);
  ASSERT_FALSE(list.rows().empty());
  // Listing again (new suit colours) runs the field's search again.
  const std::vector<int> found = hands(list);
  list.relist();
  EXPECT_EQ(hands(list), found);
  EXPECT_EQ(list.fieldText(), "showdown");
  view.field = "showdown";
  list.clearSearch();
  EXPECT_TRUE(list.rows().empty());
  EXPECT_EQ(list.searchString(), "");
  EXPECT_EQ(view.field, "");

  // A re-run with the field's text, keeping the hand shown.
  list.searchFromTable("sits");
  // The search for sits finds hand 4 alone. With true the rerun stays on hand 2 and replays it
  // although no row has it; with false it goes to the hand of the first row.
  replayer.current = 2;
  replayer.replayed.clear();
  list.rerunSearch(true);
  EXPECT_EQ(hands(list), std::vector<int>{4});
  EXPECT_EQ(replayer.current, 2);
  EXPECT_EQ(replayer.replayed.back(), 2);
  list.rerunSearch(false);
  EXPECT_EQ(replayer.current, 4);
}

TEST(HandListHeroLine, KeyedByHandEvenWhenTheHeroSatOut) {
  testing::SessionPlan plan;
  plan.hero = "Ann";
  plan.players = {"Bob", "Ann"};
  testing::HandPlan h1, h2, h3;
  // Each entry maps a seat to a player index, two cards and, last, a result in cents, so 250 reads
  // +$2.50. Ann is player 1 and has no seat in this first hand.
  h1.seats = {{0, {0, "2C", "3C"}}};
  h2.seats = {{0, {0}}, {1, {1, "AS", "KH", 99, 250}}};
  h3.seats = {{0, {0}}, {1, {1, "QD", "QC", 0, -100}}};
  h2.bi = h3.bi = 1;  // Ann's seat: she waits for no button
  FakeReplayer replayer;
  FakeView view;
  HandList list(replayer, view);
  list.setSession(ReplayedSession::of(testing::buildSession(plan, {h1, h2, h3})));
  list.populateSearchList();
  EXPECT_EQ(hands(list), (std::vector<int>{2, 3}));
  // Row 0 is hand 2, which the selection then shows.
  EXPECT_EQ(replayer.current, 2);
  EXPECT_EQ(replayer.replayed, std::vector<int>{2});
  // These lookups take the session's hand counted from 0, not a row: index 0 is hand 1, where Ann
  // has no cards to show, although row 0 of the list is hand 2.
  EXPECT_EQ(list.sessionHandInfoText(0).text(), "hand 1");
  EXPECT_EQ(list.sessionHandInfoText(1).text(), "hand 2:  A\xE2\x99\xA0K\xE2\x99\xA5 (+$2.50)");
  EXPECT_EQ(list.sessionHandInfoText(2).runs().at(1).colour, TextColour::Red);
  EXPECT_FALSE(list.sessionHand(3));
  // Another search keeps the hero's line; a new session drops it.
  list.searchhands(std::string("bob"), HandList::Source::Field);
  EXPECT_TRUE(list.sessionHand(1));
  list.setSession(ReplayedSession::of(testing::cashFixture()));
  EXPECT_FALSE(list.sessionHand(1));
}

TEST(RecentSearchesTest, NewestFirstOnePerTextKeptInThePreferences) {
  MemoryPrefStore prefs;
  {
    RecentSearches r(prefs, kSessionSearchRecentsKey, 3);
    // With a limit of 3: a, then b a; the trimmed a moves back to the front, giving a b; c makes
    // it c a b, and d pushes b out, leaving d c a. Empty and blank texts are not added.
    for (const char* t : {"a", "b", " a ", "c", "d", "", "   "}) r.add(t);
    EXPECT_EQ(r.items(), (std::vector<std::string>{"d", "c", "a"}));
    r.add("two\nlines");
  }
  RecentSearches again(prefs, kSessionSearchRecentsKey, 3);
  EXPECT_EQ(again.items(), (std::vector<std::string>{"two lines", "d", "c"}));
  EXPECT_GT(prefs.syncs, 0);
  again.clear();
  // Clearing stores an empty value under the key rather than removing it: at() would throw for an
  // absent key.
  EXPECT_EQ(prefs.values.at(kSessionSearchRecentsKey), "");
  EXPECT_TRUE(RecentSearches(prefs, kSessionSearchRecentsKey).items().empty());
}

}  // namespace
}  // namespace tarnwick
