// The replayer's controls on a fake clock: timed playback at the five
// speeds (the slider replacing a running timer, the pause after a finished
// hand, nothing moving at the last step), the keys, the control bar, the
// session control, name hiding, learning mode, the chat drawer, the
// four-colour switch, the window title, and the clicks on the table's
// cards, buttons, pot and dealer button.

#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QSlider>
#include <QToolButton>

#include "common/QtTestApp.h"
#include "replayer/support/SessionBuilder.h"
#include "replayer/view/PlaybackControls.h"
#include "replayer/view/ReplayerPane.h"
#include "replayer/view/TableScene.h"

namespace tarnwick::replayer {
namespace {

using testing::HandPlan;
using testing::Rec;
using testing::SessionBuilder;

// Two hands of three seats, played to the river with a showdown; the
// second hand also ends on the river.
std::shared_ptr<const SessionFile> twoHands(const std::string& type = "SNG",
                                            const std::string& title = "PokerStars #1") {
  // The two hands are the same plan used twice, so tests tell them apart by hand number alone.
  // Callers pass another type and title to get a different window title.
  SessionBuilder b(3, type);
  HandPlan h = testing::basicHand(3);
  h.board = "AS7H2DKC9C";
  // Keyed by seat index. Later checks rely on these values: seat 0's first card is QS and seat
  // 2's, the hero's, is 8C.
  h.cards = {{0, {"QS", "QH"}}, {1, {"JD", "TD"}}, {2, {"8C", "8D"}}};
  // One inner list per street, preflop first. The preflop has six records and the later streets
  // begin with three, which leaves room for the step numbers that the key tests expect.
  h.streets = {{{1, 0, 50}, {2, 1, 100}, {0}, {3, 2}, {5, 0, 50}, {4, 1}},
               {{0}, {4, 0}, {4, 1}},
               {{0}, {4, 0}, {4, 1}},
               {{0}, {4, 0}, {4, 1}, {82}, {10, 0, 200}, {11, 0, 200}}};
  // The key is the seat and the value the street index of the fold, so seat 2 is out preflop. This
  // has to agree with the {3, 2} record in the first street above.
  h.folds[2] = 0;
  b.hand(h).hand(h).hero(h.players[2]);
  SessionFile f = b.file();
  f.header.ti = title;
  f.header.sn = "PS";
  // The session is handed out as a shared const object, so header fields have to be set on the
  // local copy before this point.
  return std::make_shared<const SessionFile>(f);
}

// Holds a pane together with the fake clock and the session-list answers it works from. The clock
// is declared before the pane so that it is destroyed after it, since the pane was given its
// address. The host callbacks capture this, so a Rig must stay where it was built and not be
// moved.
struct Rig {
  FakeScheduler clock;
  int rows = 3, selected = 0;
  bool live = false;
  std::unique_ptr<ReplayerPane> pane;
  explicit Rig(std::shared_ptr<const SessionFile> s = twoHands()) {
    // Qt needs its application object before a widget is made, so this comes ahead of the pane.
    testing::qtTestApp();
    ReplayerPaneHost host;
    host.sessionTotalCount = [] { return 1; };
    // The callbacks read the fields when they are called, so a test can change rows, selected or
    // live on a running pane without telling it.
    host.sessionRowCount = [this] { return rows; };
    host.selectedSessionRow = [this] { return selected; };
    host.selectSessionRow = [this](int r) { selected = r; };
    host.currentSessionIsLive = [this] { return live; };
    pane = std::make_unique<ReplayerPane>(host, nullptr, &clock);
    // Both modes are set before the session is shown, so that its first position is already drawn
    // with them.
    pane->setEquitySynchronous(true);
    pane->scene().setInstant(true);
    EXPECT_TRUE(pane->showSession(std::move(s)));
  }
  Position pos() const { return pane->replayer().position(); }
  // Sets the flag through a copy of the current settings, leaving the others as they were. Unlike
  // keyanimateplaybackpressed, which toggles, the result does not depend on the earlier value.
  void animate(bool on) {
    TableSettings s = pane->settings();
    s.animate = on;
    pane->setSettings(s);
  }
};

// Each tick is bracketed: nothing may move 1 ms before the interval ends, and the last millisecond
// must bring the move. The next round then starts exactly at a tick, so three rounds also show
// that the timer repeats.
TEST(ReplayerPlayback, StepsComeAtEachSpeedsInterval) {
  for (int speed : {0, 25, 50, 75, 100}) {
    Rig rig;
    rig.animate(false);
    rig.pane->playbackSliderMoved(speed);
    const double interval = rig.pane->playbackIntervalSeconds();
    rig.pane->keyplaypausepressed();
    ASSERT_TRUE(rig.pane->playing());
    // Three ticks from the start stay inside the six preflop records, so no change of street or
    // hand takes part.
    for (int step = 1; step <= 3; ++step) {
      const Position before = rig.pos();
      rig.clock.advance(interval - 0.001);
      EXPECT_EQ(rig.pos(), before) << "speed " << speed << " step " << step;
      rig.clock.advance(0.001);
      EXPECT_NE(rig.pos(), before) << "speed " << speed << " step " << step;
    }
    // Pause: the timer is gone.
    rig.pane->keyplaypausepressed();
    // Taken after the second press, so that a move made by pausing itself would not be mistaken
    // for a tick.
    const Position paused = rig.pos();
    rig.clock.advance(10);
    EXPECT_EQ(rig.pos(), paused);
    EXPECT_FALSE(rig.pane->playing());
  }
}

TEST(ReplayerPlayback, SliderReplacesTheRunningTimer) {
  Rig rig;
  rig.animate(false);
  QSignalSpy prefs(rig.pane.get(), &ReplayerPane::preferenceChanged);
  rig.pane->keyplaypausepressed();
  // Leaves the old timer partway through its interval. The position is read only after this, so it
  // does not matter whether a step has come by now.
  rig.clock.advance(0.6);
  const Position before = rig.pos();
  // Goes through the slider widget instead of calling the pane, so the connection between the two
  // is covered as well.
  rig.pane->controls().speedSlider()->setValue(100);
  EXPECT_EQ(rig.pane->playbackSpeed(), 100);
  ASSERT_EQ(prefs.count(), 1);
  EXPECT_EQ(prefs.at(0).at(0).toString(), "playbackspeed");
  // The new interval, 0.25 s at speed 100, counts from the slider move. A surviving old timer or
  // time carried over from the 0.6 s could bring a step too early here.
  rig.clock.advance(0.249);
  EXPECT_EQ(rig.pos(), before);
  rig.clock.advance(0.001);
  const Position one = rig.pos();
  EXPECT_NE(one, before);
  rig.clock.advance(0.25);
  EXPECT_NE(rig.pos(), one);
  // The same speed again changes nothing.
  rig.pane->playbackSliderMoved(100);
  EXPECT_EQ(prefs.count(), 1);
}

// With animation on, a finished hand waits until 2.2 s after the tick that
// found it finished (at intervals of 2.0 s or less).
TEST(ReplayerPlayback, PauseAfterAFinishedHand) {
  struct Case {
    int speed;
    bool animate;
    double nextHandAfter;
  };
  // The wait ends on the first tick at or after 2.2 s. At speed 100 ticks come every 0.25 s, so
  // 2.0 is too early and 2.25 moves on; at speed 25 they come every 2 s, so 2.0 is too early and
  // 4.0 moves on. Speed 0, or animation off, gives no wait.
  for (const Case c : {Case{100, true, 2.25}, Case{25, true, 4.0}, Case{0, true, 4.0},
                       Case{100, false, 0.25}}) {
    Rig rig;
    rig.animate(c.animate);
    rig.pane->playbackSliderMoved(c.speed);
    rig.pane->gotoendofhand();
    ASSERT_TRUE(rig.pane->replayer().state().handFinished());
    rig.pane->keyplaypausepressed();
    const double interval = rig.pane->playbackIntervalSeconds();
    rig.clock.advance(interval);  // the tick that finds the hand finished
    // With a wait the first tick leaves hand 1 in place; without one the same tick already opens
    // hand 2, and the case is done.
    EXPECT_EQ(rig.pos().hand, c.animate && c.speed != 0 ? 1 : 2) << c.speed;
    if (!(c.animate && c.speed != 0)) continue;
    // Counted from the tick above, not from the moment play was pressed.
    rig.clock.advance(c.nextHandAfter - 0.001);
    EXPECT_EQ(rig.pos().hand, 1) << c.speed;
    rig.clock.advance(0.001);
    EXPECT_EQ(rig.pos().hand, 2) << c.speed;
  }
}

TEST(ReplayerPlayback, LastStepOfLastHandIdlesAndThemeShowsPause) {
  Rig rig;
  rig.pane->nextprevhand(1);
  rig.pane->gotoendofhand();
  const Position last = rig.pos();
  // In this theme the table's button pictures have names ending in g. Entry 0 is the play or pause
  // button and shows what a click would do, so it reads pause while playing.
  rig.pane->settheme(2);
  rig.pane->keyplaypausepressed();
  EXPECT_EQ(rig.pane->table().extras().buttons[0], "pauseg");
  rig.clock.advance(10);
  EXPECT_EQ(rig.pos(), last);
  // Running out of steps leaves the mode playing, which is why the next press pauses instead of
  // starting again.
  EXPECT_TRUE(rig.pane->playing());
  rig.pane->keyplaypausepressed();
  EXPECT_EQ(rig.pane->table().extras().buttons[0], "playg");
}

// Hiding the playback buttons stops the timer but leaves the mode playing:
// the next play or pause click stops playback.
TEST(ReplayerPlayback, HidingTheControlsStopsTheTimer) {
  Rig rig;
  rig.pane->keyplaypausepressed();
  rig.pane->showOrHidePlaybackControls();
  EXPECT_FALSE(rig.pane->playbackControlsShown());
  const Position at = rig.pos();
  rig.clock.advance(5);
  EXPECT_EQ(rig.pos(), at);
  EXPECT_TRUE(rig.pane->playing());
  rig.pane->showOrHidePlaybackControls();
  // The mode was still playing, so this press turns it off. The five seconds that follow confirm
  // that showing the controls and pressing once left no timer running.
  rig.pane->keyplaypausepressed();
  EXPECT_FALSE(rig.pane->playing());
  rig.clock.advance(5);
  EXPECT_EQ(rig.pos(), at);
}

TEST(ReplayerKeys, EachKeyMovesAsItsControl) {
  struct Case {
    int key;
    Qt::KeyboardModifiers mods;
    Position expected;  // from hand 1, flop, step 2
  };
  // Positions are hand, street, step, with hands counted from 1 and streets from 0. Moving on to a
  // street lands on its step 1, not 0, as the Down row shows; a new hand starts at street 0, step
  // 0.
  const std::vector<Case> cases = {
      {Qt::Key_Right, Qt::NoModifier, {1, 1, 3}},
      {Qt::Key_Left, Qt::NoModifier, {1, 1, 1}},
      {Qt::Key_Down, Qt::NoModifier, {1, 2, 1}},
      {Qt::Key_Up, Qt::NoModifier, {1, 0, -1}},  // step: the preflop's last
      {Qt::Key_PageDown, Qt::NoModifier, {2, 0, 0}},
      {Qt::Key_Home, Qt::NoModifier, {1, 0, 0}},
  };
  for (const Case& c : cases) {
    Rig rig;
    // The street move lands on flop step 1 and the action move makes it step 2, so Left and Right
    // both have a step to go to within the street.
    rig.pane->nextprevstreet(1);
    rig.pane->nextprevaction(1);
    ASSERT_EQ(rig.pos(), (Position{1, 1, 2}));
    EXPECT_TRUE(rig.pane->handleKey(c.key, c.mods));
    EXPECT_EQ(rig.pos().hand, c.expected.hand) << c.key;
    EXPECT_EQ(rig.pos().street, c.expected.street) << c.key;
    // A step of -1 in the table means that the step is not compared, only the hand and street.
    if (c.expected.step >= 0) {
      EXPECT_EQ(rig.pos().step, c.expected.step) << c.key;
    }
  }
  Rig rig;
  EXPECT_TRUE(rig.pane->handleKey(Qt::Key_End, Qt::NoModifier));
  EXPECT_TRUE(rig.pane->replayer().state().handFinished());
  EXPECT_TRUE(rig.pane->handleKey(Qt::Key_Space, Qt::NoModifier));
  EXPECT_TRUE(rig.pane->playing());
  // False tells the caller that the key was not used. A key that is normally handled is also
  // refused when Alt is held.
  EXPECT_FALSE(rig.pane->handleKey(Qt::Key_Q, Qt::NoModifier));
  EXPECT_FALSE(rig.pane->handleKey(Qt::Key_Right, Qt::AltModifier));
}

TEST(ReplayerKeys, SessionControlWalksTheSessionRows) {
  struct Case {
    int rows, selected;
    ReplayerKey key;
    int after;
  };
  // The previous session is one row further down and the next one row up. At either end, with a
  // single row, or with no rows and a selection of -1, the selection stays as it is.
  const std::vector<Case> cases = {
      {3, 0, ReplayerKey::PrevSession, 1}, {3, 2, ReplayerKey::PrevSession, 2},
      {3, 2, ReplayerKey::NextSession, 1}, {3, 0, ReplayerKey::NextSession, 0},
      {1, 0, ReplayerKey::PrevSession, 0}, {0, -1, ReplayerKey::NextSession, -1},
  };
  Rig rig;
  for (const Case& c : cases) {
    rig.rows = c.rows;
    rig.selected = c.selected;
    rig.pane->keyPressed(c.key);
    EXPECT_EQ(rig.selected, c.after) << c.rows << " rows, row " << c.selected;
  }
  // The control bar's buttons do the same; the bar is refreshed when the
  // table changes, each button enabled while its row exists.
  PlaybackControls& bar = rig.pane->controls();
  rig.rows = 3;
  rig.selected = 1;
  // The last case left no rows, and the bar learns of new ones only at a refresh. Without it the
  // button could still be disabled, and Qt ignores click() on a disabled button.
  bar.refresh();
  bar.sessionButton(0)->click();
  EXPECT_EQ(rig.selected, 2);
  bar.refresh();
  // Row 2 is the last of three, so there is no previous session left, while button 1 can still
  // lead back to row 1.
  EXPECT_FALSE(bar.sessionButton(0)->isEnabled());
  bar.sessionButton(1)->click();
  EXPECT_EQ(rig.selected, 1);
}

// Clicks real buttons and reads the bar straight afterwards with no call to refresh, so it also
// checks that a move made through the pane updates the bar. In each pair, index 0 goes back and
// index 1 forward.
TEST(ReplayerControlsBar, ButtonsFollowThePosition) {
  Rig rig;
  PlaybackControls& bar = rig.pane->controls();
  EXPECT_FALSE(bar.actionButton(0)->isEnabled());  // hand 1, start
  EXPECT_TRUE(bar.actionButton(1)->isEnabled());
  EXPECT_FALSE(bar.handButton(0)->isEnabled());
  EXPECT_TRUE(bar.streetButton(0)->isChecked());
  bar.streetButton(2)->click();
  EXPECT_EQ(rig.pos().street, 2);
  EXPECT_TRUE(bar.streetButton(2)->isChecked());
  bar.handButton(1)->click();
  EXPECT_EQ(rig.pos().hand, 2);
  EXPECT_FALSE(bar.handButton(1)->isEnabled());
  bar.playbackButton(4)->click();
  EXPECT_TRUE(rig.pane->replayer().state().handFinished());
  EXPECT_FALSE(bar.actionButton(1)->isEnabled());  // the last step of the last hand
  bar.playbackButton(2)->click();
  EXPECT_TRUE(rig.pane->playing());
  EXPECT_EQ(bar.playbackButton(2)->toolTip(), "Pause");
}

// The bar is refreshed at every move and after every import: the play
// button keeps its icon until playing starts or stops (an icon made anew
// each time left another drawing of the button in Qt's pixmap cache at
// each paint, for as long as the program ran).
TEST(ReplayerControlsBar, RefreshesKeepThePlayIconUntilPlayingChanges) {
  Rig rig;
  PlaybackControls& bar = rig.pane->controls();
  QToolButton* play = bar.playbackButton(2);
  // icon() returns a copy that shares the icon's data and so its cache key. A newly built icon
  // gets another key even if it looks the same, so equal keys mean the icon was kept.
  const qint64 playIcon = play->icon().cacheKey();
  for (int i = 0; i < 3; ++i) bar.refresh();
  EXPECT_EQ(play->icon().cacheKey(), playIcon);
  play->click();
  ASSERT_TRUE(rig.pane->playing());
  const qint64 pauseIcon = play->icon().cacheKey();
  EXPECT_NE(pauseIcon, playIcon);
  bar.refresh();
  EXPECT_EQ(play->icon().cacheKey(), pauseIcon);
  EXPECT_EQ(play->toolTip(), "Pause");
}

TEST(ReplayerSwitches, NameHidingSwitchesBetweenTheTwoModes) {
  Rig rig;
  QSignalSpy hidden(rig.pane.get(), &ReplayerPane::hideNamesChanged);
  const std::string hero = rig.pane->replayer().heroName();
  struct Step {
    bool all;
    int hideNames;
    std::string playerName;
  };
  // Modes are 0 for no hiding, 1 for the hero and 2 for everyone. A toggle goes to its own mode,
  // or to 0 if that mode is already on: hiding all from 0 gives 2, the hero toggle then gives 1,
  // and again gives 0.
  const std::vector<Step> steps = {{true, 2, "Playing as Hero"}, {false, 1, "Playing as Hero"},
                                   {false, 0, "Playing as " + hero}, {false, 1, "Playing as Hero"},
                                   {true, 2, "Playing as Hero"}, {true, 0, "Playing as " + hero}};
  for (const Step& s : steps) {
    s.all ? rig.pane->toggleHideAllNames() : rig.pane->toggleHideHeroName();
    EXPECT_EQ(rig.pane->hideNames(), s.hideNames);
    EXPECT_EQ(rig.pane->table().extras().playerName, s.playerName);
  }
  // Each step changes the mode, so there is one signal per step.
  EXPECT_EQ(hidden.count(), static_cast<int>(steps.size()));
  // With all names hidden the other seats read "Seat n".
  rig.pane->toggleHideAllNames();
  // Layers are indexed by table slot, not by seat, so seat 0 is first mapped to its slot. The
  // rfind call tests only the start of the text, which may go on after the label.
  const int slot = rig.pane->replayer().state().seatSlots[0];
  EXPECT_EQ(rig.pane->table().layers()[layer::kName + slot].plainText().rfind("Seat 1", 0), 0u);
}

TEST(ReplayerSwitches, LearningChatFourColourAndAnimation) {
  Rig rig;
  QSignalSpy prefs(rig.pane.get(), &ReplayerPane::preferenceChanged);
  rig.pane->togglelearningmode();
  EXPECT_TRUE(rig.pane->learningMode());
  // Other players' cards face down, the hero's shown.
  const ReplayerState& s = rig.pane->replayer().state();
  // Seat 0 stands for the other players; the hero's slot is looked up through heroSeat.
  const int other = s.seatSlots[0], hero = s.seatSlots[static_cast<size_t>(s.heroSeat)];
  EXPECT_NE(rig.pane->table().layers()[layer::kHoleCard1 + other].contents, "QS");
  EXPECT_EQ(rig.pane->table().layers()[layer::kHoleCard1 + hero].contents, "8C");
  rig.pane->togglelearningmode();
  EXPECT_EQ(rig.pane->table().layers()[layer::kHoleCard1 + other].contents, "QS");

  rig.pane->settextchatdrawer();
  EXPECT_TRUE(rig.pane->chatDrawerOpen());
  // The pane is not shown in this test, so isVisible() would be false either way. isVisibleTo asks
  // whether the drawer would appear if the pane did.
  EXPECT_TRUE(rig.pane->findChild<QPlainTextEdit*>("chatdrawer")->isVisibleTo(rig.pane.get()));
  rig.pane->settextchatdrawer();
  EXPECT_FALSE(rig.pane->findChild<QPlainTextEdit*>("chatdrawer")->isVisibleTo(rig.pane.get()));

  // Three streets on is the river, so the turn card at board index 3 is on the table. It is the KC
  // of the plan, and the four-colour switch changes its picture name to KCG.
  rig.pane->nextprevstreet(3);
  rig.pane->togglefourcolorsuits();
  EXPECT_TRUE(rig.pane->settings().fourColourSuits);
  EXPECT_EQ(rig.pane->table().layers()[layer::kBoardCard + 3].contents, "KCG");
  rig.pane->togglefourcolorsuits();
  EXPECT_EQ(rig.pane->table().layers()[layer::kBoardCard + 3].contents, "KC");

  rig.pane->keyanimateplaybackpressed();
  EXPECT_FALSE(rig.pane->animate());
  EXPECT_EQ(rig.pane->table().layers()[layer::kMessageText].plainText(), "animation off");

  // Compares names, values and order in one go. The two learning-mode toggles at the start were
  // spied on too and are absent from the list: that switch reports no preference.
  std::vector<std::pair<QString, int>> got;
  for (const auto& args : prefs) got.emplace_back(args.at(0).toString(), args.at(1).toInt());
  const std::vector<std::pair<QString, int>> want = {
      {"text", 1}, {"text", 0}, {"fourcolor", 1}, {"fourcolor", 0}, {"animateplayback", 0}};
  EXPECT_EQ(got, want);
}

TEST(ReplayerSwitches, LastLiveHandModeGoesToTheNewestHand) {
  Rig rig;
  rig.pane->keylastlivehandpressed();  // not live: stays
  EXPECT_TRUE(rig.pane->lastHandMode());
  EXPECT_EQ(rig.pos().hand, 1);
  rig.pane->keylastlivehandpressed();
  // The pane asks the host about this when the key is pressed, so setting the field is enough. The
  // press that follows goes to hand 2, the last in the session.
  rig.live = true;
  rig.pane->keylastlivehandpressed();
  EXPECT_EQ(rig.pos().hand, 2);
}

TEST(ReplayerTitle, TheWindowTitleFollowsTheSession) {
  Rig rig;
  EXPECT_EQ(rig.pane->replayerWindowTitle(), "PokerStars #1 Table: T");
  QSignalSpy title(rig.pane.get(), &ReplayerPane::replayerWindowTitleChanged);
  // The type changes the form of the title: the SNG title is followed by the table, while the cash
  // title has the site's name in front. The spy was made after the first session, so it counts
  // just this change.
  rig.pane->showSession(twoHands("Cash", "Ring X"));
  ASSERT_EQ(title.count(), 1);
  EXPECT_EQ(title.at(0).at(0).toString(), "Poker Stars: Ring X");
  rig.pane->nextprevhand(1);  // same title: no signal
  EXPECT_EQ(title.count(), 1);
  // A null session is accepted and leaves an empty title.
  rig.pane->showSession(nullptr);
  EXPECT_EQ(rig.pane->replayerWindowTitle(), "");
}

TEST(ReplayerClicks, BoardCardsGoToTheirStreetAndBackOne) {
  Rig rig;
  struct Click {
    int card, street;
  };
  // The clicks build on each other. Cards 0 to 2 belong to street 1, card 3 to street 2 and card 4
  // to street 3. Clicking a card goes to its street, or one street back when already there: card 3
  // gives 2, then card 3 again gives 1.
  for (const Click c : {Click{0, 1}, Click{2, 0}, Click{3, 2}, Click{3, 1}, Click{4, 3}, Click{4, 2}}) {
    rig.pane->boardCardClicked(c.card);
    EXPECT_EQ(rig.pos().street, c.street) << "card " << c.card;
  }
  // A hand that never reaches the turn: its turn card does nothing.
  SessionBuilder b(3, "SNG");
  HandPlan h = testing::basicHand(3);
  h.board = "AS7H2D";
  h.streets = {{{1, 0, 50}, {2, 1, 100}, {0}, {3, 2}, {5, 0, 50}, {4, 1}}, {{0}, {7, 0, 100}, {3, 1}}};
  // Matches the {3, 2} record preflop and {3, 1} on the flop. With both folded the hand ends
  // there, and the board holds three cards.
  h.folds = {{1, 1}, {2, 0}};
  b.hand(h).hero(h.players[0]);
  Rig short_(b.build());
  short_.pane->boardCardClicked(3);
  EXPECT_EQ(short_.pos().street, 0);
}

TEST(ReplayerClicks, TablePlaybackButtons) {
  Rig rig;
  rig.pane->tablePlaybackButtonClicked(2);
  EXPECT_EQ(rig.pos(), (Position{1, 0, 1}));
  rig.pane->tablePlaybackButtonClicked(1);
  EXPECT_EQ(rig.pos(), (Position{1, 0, 0}));
  rig.pane->tablePlaybackButtonClicked(4);  // below the last street: next street
  EXPECT_EQ(rig.pos().street, 1);
  rig.pane->tablePlaybackButtonClicked(3);  // not preflop: previous street
  EXPECT_EQ(rig.pos().street, 0);
  // Puts the hand on its last street, where button 4 has no street to go to. The same button thus
  // does three things in this test: next street, end of hand, next hand.
  rig.pane->nextprevstreet(3);
  rig.pane->tablePlaybackButtonClicked(4);  // on the last street: its end
  EXPECT_TRUE(rig.pane->replayer().state().handFinished());
  rig.pane->tablePlaybackButtonClicked(4);  // finished: the next hand
  EXPECT_EQ(rig.pos().hand, 2);
  rig.pane->tablePlaybackButtonClicked(0);
  EXPECT_TRUE(rig.pane->playing());
}

TEST(ReplayerClicks, HoleCardsPotAndButtonStartAHandSearch) {
  Rig rig;
  QSignalSpy search(rig.pane.get(), &ReplayerPane::handSearchRequested);
  const ReplayerState& s = rig.pane->replayer().state();
  const std::string name2(rig.pane->replayer().seatNames()[1]);
  const std::string hero = rig.pane->replayer().heroName();
  struct Case {
    int hideNames;
    int seat;
    std::string shown;
  };
  // Seats count from 0 but their labels from 1, so seat 1 reads "Seat 2". Seat 2 is the hero, and
  // in mode 1 the other players keep their names.
  const std::vector<Case> cases = {{0, 1, name2}, {2, 1, "Seat 2"}, {2, 2, "Hero"}, {1, 2, "Hero"},
                                   {1, 1, name2}};
  for (const Case& c : cases) {
    // Toggles until the wanted mode is reached, whatever the last case left. Going from mode 2 to
    // 1 takes one hero toggle.
    while (rig.pane->hideNames() != c.hideNames)
      c.hideNames == 1 ? rig.pane->toggleHideHeroName() : rig.pane->toggleHideAllNames();
    search.clear();
    rig.pane->holeCardClicked(s.seatSlots[static_cast<size_t>(c.seat)]);
    ASSERT_EQ(search.count(), 1);
    // The signal carries two names: the player's real one to search by, whatever is hidden, and
    // the one on show. The search text uses the second, so a hidden name does not appear there.
    EXPECT_EQ(search.at(0).at(0).toString().toStdString(),
              std::string(rig.pane->replayer().seatNames()[static_cast<size_t>(c.seat)]));
    EXPECT_EQ(search.at(0).at(1).toString().toStdString(), c.shown);
    EXPECT_EQ(rig.pane->searchText().toStdString(), c.shown);
  }
  // A slot without cards does nothing.
  int empty = -1;
  // Three players leave slots unfilled. The loop keeps the last empty one it meets; which one does
  // not matter.
  for (int slot = 0; slot < kSeats; ++slot)
    if (rig.pane->table().layers()[layer::kHoleCard1 + slot].contents == "nocards") empty = slot;
  ASSERT_GE(empty, 0);
  search.clear();
  rig.pane->holeCardClicked(empty);
  EXPECT_EQ(search.count(), 0);
  rig.pane->potClicked();
  rig.pane->dealerButtonClicked();
  ASSERT_EQ(search.count(), 2);
  EXPECT_EQ(search.at(0).at(0).toString(), "wins");
  EXPECT_EQ(search.at(1).at(0).toString(), "button");
  (void)hero;
}

// A click on the scene reaches the pane through the card's picture.
TEST(ReplayerClicks, SceneClicksReachThePane) {
  Rig rig;
  rig.pane->resize(900, 760);
  // Shown and sized first so that the view has its real layout before scene coordinates are mapped
  // to it.
  rig.pane->show();
  const QRectF flop = rig.pane->scene().layerItem(layer::kBoardCard)->sceneBoundingRect();
  QSignalSpy board(&rig.pane->scene(), &TableScene::boardCardClicked);
  TableView& view = rig.pane->view();
  const QPoint at = view.mapFromScene(flop.center());
  QMouseEvent press(QEvent::MouseButtonPress, at, view.viewport()->mapToGlobal(at), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  // A graphics view gets its mouse events through its viewport, so the press is sent there.
  // sendEvent delivers before it returns, and the results can be checked at once; the press alone
  // is enough, with no release.
  QCoreApplication::sendEvent(view.viewport(), &press);
  ASSERT_EQ(board.count(), 1);
  EXPECT_EQ(board.at(0).at(0).toInt(), 0);
  EXPECT_EQ(rig.pos().street, 1);
}

// The pane with its control bar and open chat drawer, kept as a PNG when
// TARNWICK_RENDER_DIR names a folder.
TEST(ReplayerControlsBar, RendersBesideTheTable) {
  for (int theme : {0, 2}) {
    Rig rig;
    rig.pane->settheme(theme);
    rig.pane->resize(1000, 820);
    rig.pane->setChatDrawerOpen(true);
    rig.clock.advance(5.5);  // the welcome banner gone
    rig.pane->nextprevstreet(1);
    // Pressed after the clock has been advanced, so the picture has the bar in its playing state
    // while the table stays at the start of the flop.
    rig.pane->keyplaypausepressed();
    // grab() draws the widget without its being shown on a screen.
    const QImage image = rig.pane->grab().toImage();
    EXPECT_FALSE(image.isNull());
    // An unset variable gives null and an empty one an empty string; in both cases no file is
    // written and the test ends with the check above.
    if (const char* dir = std::getenv("TARNWICK_RENDER_DIR"); dir && *dir)
      image.save(QString("%1/controls-theme%2.png").arg(dir).arg(theme));
  }
}

}  // namespace
}  // namespace tarnwick::replayer
