// The graph pane widget under the offscreen platform: it draws a cash
// session and a long tournament with rising blinds in the player colours of
// each theme, turns a click into the replayer's hand and moves the 10-hand
// window at its edges, and keeps the label mode and the check boxes in the
// preferences. With TARNWICK_RENDERS set to a folder, the pane is written
// there as PNG files (graph-<session>-<kind>-theme<k>.png).

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QElapsedTimer>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <cstdlib>
#include <filesystem>

#include "common/QtTestApp.h"
#include "panes/ChartBackground.h"
#include "panes/controls/GraphControls.h"
#include "panes/controls/PaneTargetRouter.h"
#include "panes/graph/view/GraphPaneWidget.h"
#include "panes/support/GraphFixtures.h"
#include "panes/view/QtCanvas.h"
#include "panes/view/SegmentedControl.h"
#include "platform/qt/QtMainThread.h"
#include "settings/Preferences.h"

namespace tarnwick::panes {
namespace {

using testing::FakeGraphSource;

// A deterministic walk of small numbers.
struct Walk {
  // Walk's one piece of state: the same seed gives the same numbers in the same order, so an
  // added, removed or reordered draw changes every later value of a fixture.
  std::uint32_t state;
  int next(int lo, int hi) {
    // Unsigned arithmetic wraps at 32 bits by definition; a signed state would overflow here,
    // which is undefined.
    state = state * 1103515245u + 12345u;
    // Both ends are included: next(0, 3) takes the remainder by 4 and gives 0 to 3. The low 8 bits
    // are dropped because they repeat after short periods in such a generator. hi must not be
    // below lo: hi = lo - 1 would divide by zero.
    return lo + static_cast<int>((state >> 8) % static_cast<std::uint32_t>(hi - lo + 1));
  }
};

// A real-money 6-max cash session at $0.05/$0.10, 60 hands, with cents and
// rake: Hero, Vélo_Rouge, shark.88 and a fourth who leaves after hand 35.
struct CashSession : FakeGraphSource {
  CashSession() : FakeGraphSource("CASH", 6, "Cash") {
    player(0, "Hero", {{1, 60, 0}});
    player(1, "Vélo_Rouge", {{1, 60, 1}});
    player(2, "shark.88", {{1, 60, 2}});
    player(3, "PotLimitPete", {{1, 35, 3}});
    std::array<std::int64_t, 4> stack = {1000, 1250, 940, 1500};
    Walk w{7};
    for (int h = 1; h <= 60; ++h) {
      // From hand 36 the fourth player's stack is left out, so the 1000 pushed next moves from
      // index 4 to index 3, where no player is registered any more.
      std::vector<std::int64_t> stacks(stack.begin(), stack.begin() + (h <= 35 ? 4 : 3));
      stacks.push_back(1000);
      HandRow& r = hand(stacks, 5, 10);
      const int winner = w.next(0, h <= 35 ? 3 : 2);
      std::int64_t pot = 0;
      for (int p = 0; p < (h <= 35 ? 4 : 3); ++p) {
        if (p == winner) continue;
        // One loss in seven is drawn from 60 to 300, the rest from 0 to 25, and the cap at the
        // stack keeps it from going negative.
        const std::int64_t lost = std::min<std::int64_t>(stack[static_cast<std::size_t>(p)],
                                                         w.next(0, 6) == 0 ? w.next(60, 300) : w.next(0, 25));
        r.change.set(p, -lost);
        r.fold.set(p, w.next(0, 3));
        stack[static_cast<std::size_t>(p)] -= lost;
        pot += lost;
      }
      // Whole cents, rounded down: a pot of 130 gives a rake of 6 and 124 to the winner, and a pot
      // below 20 gives none. The changes of a hand therefore add up to minus the rake.
      const std::int64_t rake = pot / 20;
      r.change.set(winner, pot - rake);
      r.winpot.set(winner, pot - rake);
      r.totalpot = pot;
      r.totalrake = rake;
      r.winstreet = w.next(0, 4) == 4 ? 99 : w.next(0, 3);
      stack[static_cast<std::size_t>(winner)] += pot - rake;
    }
  }
};

// A 300-hand tournament at 9 seats, 1500 chips each: blinds rise every 30
// hands (antes from the fifth level), players bust, the hero moves to
// another table at hand 150.
struct LongTournament : FakeGraphSource {
  // Filled in step with the source's rows, hand h at index h - 1. It is shared because the tests
  // also hand it to ViewRig as the session's file.
  std::shared_ptr<SessionFile> file = std::make_shared<SessionFile>();
  LongTournament() : FakeGraphSource("MTT", 9, "MTT") {
    static const std::int64_t blinds[][3] = {{10, 20, 0},   {15, 30, 0},    {25, 50, 0},
                                             {50, 100, 0},  {75, 150, 10},  {100, 200, 20},
                                             {150, 300, 25}, {200, 400, 50}, {300, 600, 75},
                                             {400, 800, 100}};
    std::array<std::int64_t, 9> stack;
    stack.fill(1500);
    std::array<int, 9> bust;
    // A seat that never busts keeps 300, so its span below runs to the last hand.
    bust.fill(300);
    Walk w{11};
    file->hands.resize(300);
    for (int h = 1; h <= 300; ++h) {
      // Integer division picks the level: hands 1 to 30 give row 0, hand 31 gives row 1 and hand
      // 300 gives row 9, the last one. More hands would need more rows.
      const auto& b = blinds[(h - 1) / 30];
      std::vector<std::int64_t> stacks(stack.begin(), stack.end());
      // The row is made before the pot is played, so it holds the stacks the hand starts with.
      HandRow& r = hand(stacks, b[0], b[1], b[2]);
      int live = 0;
      for (int s = 0; s < 9; ++s) live += stack[static_cast<std::size_t>(s)] > 0;
      r.pcount = live;
      SessionHand& fh = file->hands[static_cast<std::size_t>(h - 1)];
      // One winner takes a pot from a few others; now and then someone
      // is all in. The hero (seat 0) risks at most a third of his stack.
      int winner;
      // Draws again until the seat has chips. This ends because no chips leave the table: the nine
      // stacks always add up to 13,500, so one of them is above zero.
      do winner = w.next(0, 8);
      while (stack[static_cast<std::size_t>(winner)] <= 0);
      std::int64_t pot = 0;
      for (int s = 0; s < 9; ++s) {
        auto& st = stack[static_cast<std::size_t>(s)];
        fh.header.seats[static_cast<std::size_t>(s)].present = true;
        // The order of the tests matters to the walk: a number is drawn only for a seat that still
        // has chips and is not the winner. One such seat in three pays into the pot.
        if (s == winner || st <= 0 || w.next(0, 2) != 0) continue;
        std::int64_t lost = std::min<std::int64_t>(st, b[1] * w.next(1, 3) + b[2]);
        if (s != 0 && w.next(0, 14) == 0) lost = st;
        // Applied last, so it limits whatever was drawn above. With 1500 chips he loses at most
        // 500, and as the division rounds down, his stack never reaches zero.
        if (s == 0) lost = std::min(lost, st / 3);
        st -= lost;
        pot += lost;
        fh.header.seats[static_cast<std::size_t>(s)].ch = -lost;
        // Set once for a seat at most: with no chips it can neither win nor lose again.
        if (st == 0) bust[static_cast<std::size_t>(s)] = h;
      }
      stack[static_cast<std::size_t>(winner)] += pot;
      fh.header.seats[static_cast<std::size_t>(winner)].ch = pot;
    }
    // The hero (seat 0) never busts here: he moves at hand 150.
    player(0, "Hero", {{1, 149, 0, "Alpha 3"}, {150, 300, 0, "Alpha 7"}});
    const char* names[] = {"Vélo_Rouge", "shark.88", "PotLimitPete", "nits_rus", "Q-Ball",
                           "dealer's choice", "Mme Bovary", "xXx"};
    // Registered after the hands are played, since the span of each seat ends at the hand where it
    // bust.
    for (int s = 1; s < 9; ++s)
      player(s, names[s - 1], {{1, bust[static_cast<std::size_t>(s)], s, "Alpha 3"}});
  }
};

// Puts a pane and its controls around a source and returns from construction once the first result
// is shown. The source is held by reference, so it must be declared before the rig in a test.
struct ViewRig {
  QtMainThread main;
  Preferences prefs;
  int writes = 0;
  PlayerSlots players;
  PaneTargetRouter router;
  PaneControls controls{router};
  // Members are built in the order declared: router has to precede controls, and prefs and
  // controls have to precede this one. The callback stands for saving the preferences and only
  // counts the calls.
  GraphControls graphControls{prefs, [this] { ++writes; }, controls};
  std::unique_ptr<GraphPaneWidget> widget;

  ViewRig(FakeGraphSource& source, int theme, int seats, std::shared_ptr<const SessionFile> file,
          int type, std::vector<int> chosen) {
    // A widget cannot be made before the application object exists, which is why the pane is held
    // by pointer and built further down.
    tarnwick::testing::qtTestApp();
    // Set before the pane is built, so that its check box starts out checked.
    prefs.graph_playercount_on = true;
    controls.startUp();
    widget = std::make_unique<GraphPaneWidget>(
        source, main, GraphPaneWidget::Models{players, controls, graphControls});
    widget->registerWith(router);
    widget->setTheme(theme);
    std::vector<std::string> names;
    for (const PlayerRow& p : source.sessionRow.players) names.push_back(p.name);
    players.initializePlayerPopups(names);
    players.populatePlayerPopups(std::string("Hero"), theme);
    // Starts at slot 1, so chosen[0] is not read: {1, 2, 3} selects 2 in slot 1 and 3 in slot 2.
    // The names must be in the pop-ups by now.
    for (std::size_t k = 1; k < chosen.size(); ++k)
      players.popupmenuselection(static_cast<int>(k), chosen[k], theme);
    WickGraph::SessionChoice c;
    c.sessionId = source.sessionRow.sessionid;
    c.hero = "Hero";
    c.handCount = static_cast<int>(source.rows.size());
    c.sessionType = type;
    c.showDecimal = c.realMoney = type == 1;
    c.file = std::move(file);
    widget->setSession(c, seats);
    widget->resize(widget->sizeHint());
    widget->show();
    widget->setInFront(true);
    settle();
  }
  // The pane goes first, while the controls, preferences and main thread it was given still exist.
  ~ViewRig() { widget.reset(); }

  // Runs the event loop until the pane shows what was last asked of it. Call it after a change to
  // the settings and before reading published(), which may still hold the earlier result.
  void settle() {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 30000) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      auto p = widget->pane().published();
      // Being idle is not enough: the settings are compared too, so a result for earlier settings
      // does not end the wait.
      if (widget->pane().idle() && p && p->settings == widget->pane().requested()) {
        QCoreApplication::processEvents();
        return;
      }
    }
    // The failure is recorded but does not stop the test, which goes on with whatever is
    // published.
    ADD_FAILURE() << "the pane did not publish";
  }
};

// Pixels of a colour, as drawn (antialiasing aside).
int pixelsOf(const QImage& image, Rgba colour) {
  const QColor q = toQColor(colour);
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      // Up to 4 levels off in each channel still counts, so 100 matches 96 to 104; alpha is not
      // compared. Blended edge pixels mostly fall outside, so the tests ask for a minimum and not
      // an exact count.
      n += std::abs(c.red() - q.red()) <= 4 && std::abs(c.green() - q.green()) <= 4 &&
           std::abs(c.blue() - q.blue()) <= 4;
    }
  return n;
}

void save(GraphPaneWidget& w, const std::string& name) {
  const char* renders = std::getenv("TARNWICK_RENDERS");
  if (!renders) return;
  std::filesystem::create_directories(renders);
  const auto file = std::filesystem::path(renders) / (name + ".png");
  EXPECT_TRUE(w.render().save(QString::fromStdString(file.string())));
}

TEST(GraphView, CashAndTournamentInEveryTheme) {
  for (int theme = 0; theme < 4; ++theme) {
    SCOPED_TRACE("theme " + std::to_string(theme));
    const ThemeColours colours(theme);
    {
      CashSession cash;
      ViewRig rig(cash, theme, 6, nullptr, 1, {1, 2, 3});
      rig.widget->setCurHand(23, {"Hero", "Vélo_Rouge", "shark.88", "PotLimitPete"});
      QCoreApplication::processEvents();
      const QImage chart = rig.widget->chart()->grab().toImage();
      for (int k = 0; k < 3; ++k) EXPECT_GT(pixelsOf(chart, colours.playerColor(k)), 40) << k;
      // rfind from position 0 can match only at the start, so this checks the prefix.
      EXPECT_EQ(rig.widget->infoText().rfind("hand 23: ", 0), 0u) << rig.widget->infoText();
      save(*rig.widget, "graph-cash-stacks-theme" + std::to_string(theme));
      rig.graphControls.setgraph(0);
      rig.settle();
      EXPECT_GT(pixelsOf(rig.widget->chart()->grab().toImage(), colours.getLightGrayBarColor()), 500);
      save(*rig.widget, "graph-cash-pots-theme" + std::to_string(theme));
    }
    {
      LongTournament mtt;
      ViewRig rig(mtt, theme, 9, mtt.file, 2, {1, 2, 3, 4});
      rig.widget->setCurHand(171, {});
      QCoreApplication::processEvents();
      const QImage chart = rig.widget->chart()->grab().toImage();
      for (int k = 0; k < 4; ++k) EXPECT_GT(pixelsOf(chart, colours.playerColor(k)), 40) << k;
      save(*rig.widget, "graph-tournament-stacks-theme" + std::to_string(theme));
      rig.graphControls.sethandsgraph(1);
      rig.settle();
      auto shown = rig.widget->pane().published();
      // The window is ten hands with four before the current one: 171 - 4 = 167, and 167 + 9 =
      // 176.
      EXPECT_EQ(shown->settings.minhand, 167);
      EXPECT_EQ(shown->settings.maxhand, 176);
      save(*rig.widget, "graph-tournament-10hands-theme" + std::to_string(theme));
    }
  }
}

// The chart as drawn here, on the main thread, from what the pane shows.
QImage drawnHere(const WickGraphChart& chart, const GraphPublished& shown, int theme) {
  QImage image(chart.size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  QtCanvas c(p, chart.width(), chart.height());
  // The chart's own view keeps its current hand and other choices; only the theme is replaced, so
  // any difference comes from the drawing.
  GraphView view = chart.view();
  view.theme = theme;
  drawChartBackground(c, BackgroundKind::Full, theme);
  drawGraph(c, shown, view);
  return image;
}

// The largest difference in red, green or blue, with alpha left out. The loops follow a's size, so
// b must be at least as large.
int worstDistance(const QImage& a, const QImage& b) {
  int worst = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                        std::abs(qBlue(p) - qBlue(q))});
    }
  return worst;
}

// The worker draws each result's chart in the theme shown and the view
// shows that picture; after a theme change the view draws the chart itself
// until a result comes with a picture of the new theme.
TEST(GraphView, TheWorkerDrawsTheChartInTheThemeShown) {
  LongTournament mtt;
  ViewRig rig(mtt, 0, 9, mtt.file, 2, {1, 2, 3, 4});
  rig.widget->setCurHand(171, {});
  QCoreApplication::processEvents();
  auto pictureOf = [](const GraphPublishedPtr& shown) {
    // Gives null when there is no picture or it is of another type, hence the ASSERT before each
    // use.
    return std::dynamic_pointer_cast<const ChartPicture>(shown->picture);
  };
  GraphPublishedPtr shown = rig.widget->pane().published();
  ASSERT_TRUE(pictureOf(shown));
  EXPECT_EQ(pictureOf(shown)->theme, 0);
  const QImage theme0 = rig.widget->chart()->grab().toImage();
  EXPECT_LE(worstDistance(theme0, drawnHere(*rig.widget->chart(), *shown, 0)), 2);

  // No settle here, and shown is still the result drawn in theme 0: this checks the stretch in
  // which the view has to draw for itself.
  rig.widget->setTheme(2);
  QCoreApplication::processEvents();
  const QImage theme2 = rig.widget->chart()->grab().toImage();
  EXPECT_GT(worstDistance(theme2, theme0), 40);
  EXPECT_LE(worstDistance(theme2, drawnHere(*rig.widget->chart(), *shown, 2)), 2);

  // Any changed setting would do: it makes the pane produce a new result, this time with theme 2
  // in force.
  rig.graphControls.setblindsgraph(false);
  rig.settle();
  shown = rig.widget->pane().published();
  ASSERT_TRUE(pictureOf(shown));
  EXPECT_EQ(pictureOf(shown)->theme, 2);
  EXPECT_LE(worstDistance(rig.widget->chart()->grab().toImage(),
                          drawnHere(*rig.widget->chart(), *shown, 2)),
            2);
}

TEST(GraphView, AClickChoosesTheHandAndTheWindowEdgeMovesTheWindow) {
  LongTournament mtt;
  ViewRig rig(mtt, 0, 9, mtt.file, 2, {1});
  QSignalSpy chosen(rig.widget.get(), &GraphPaneWidget::handChosen);
  WickGraphChart* chart = rig.widget->chart();
  const double perHand = chart->width() / 300.0;
  // Hand 42 covers 41 to 42 hand widths from the left, so 41.5 is its middle and rounding down
  // cannot slip into a neighbour. On a chart 600 wide that is pixel 83.
  QTest::mouseClick(chart, Qt::LeftButton, {}, QPoint(static_cast<int>(41.5 * perHand), 100));
  ASSERT_EQ(chosen.count(), 1);
  EXPECT_EQ(chosen.takeFirst().at(0).toInt(), 42);
  EXPECT_EQ(rig.widget->pane().curhand(), 42);

  rig.graphControls.sethandsgraph(1);
  rig.settle();
  // Four hands before the clicked one: 42 - 4 = 38, so the window ends at 47.
  EXPECT_EQ(rig.widget->pane().published()->settings.minhand, 38);
  // The window's last column: the window moves on to start there.
  chart->releaseAt(chart->width() - 1);
  rig.settle();
  // The old window's last hand, 38 + 9 = 47, is now both the first hand shown and the current one.
  EXPECT_EQ(rig.widget->pane().published()->settings.minhand, 47);
  EXPECT_EQ(rig.widget->pane().curhand(), 47);
}

TEST(GraphView, LabelModeAndCheckBoxesAreKeptInThePreferences) {
  CashSession cash;
  ViewRig rig(cash, 0, 6, nullptr, 1, {1});
  // Any check box will do at first, to show that there is one; the loop then picks the right one
  // by its text.
  auto* playerCount = rig.widget->findChild<QCheckBox*>(QString(), Qt::FindChildrenRecursively);
  ASSERT_TRUE(playerCount);
  for (QCheckBox* box : rig.widget->findChildren<QCheckBox*>())
    if (box->text() == "Player count") playerCount = box;
  EXPECT_TRUE(playerCount->isChecked());  // from the preferences
  playerCount->click();
  EXPECT_FALSE(rig.prefs.graph_playercount_on);
  rig.graphControls.setinflectionsgraph(1);
  rig.graphControls.setblindsgraph(false);
  EXPECT_EQ(rig.prefs.graph_m_display, 1);
  EXPECT_FALSE(rig.prefs.graph_drawblinds_on);
  // One write for each of the three changes: the click, the label mode and the blinds.
  EXPECT_EQ(rig.writes, 3);
  rig.settle();
  const GraphSettings s = rig.widget->pane().published()->settings;
  EXPECT_FALSE(s.showplayercount);
  EXPECT_TRUE(s.showbigblinds);
  EXPECT_FALSE(s.showblinds);
  // What the preferences file holds comes back at the next launch.
  MemoryPrefStore store;
  writePublicPreferences(store, rig.prefs);
  // A fresh object, so the values checked below can come only from the store or from its defaults.
  Preferences again;
  readPublicPreferences(store, again);
  EXPECT_EQ(again.graph_m_display, 1);
  EXPECT_FALSE(again.graph_drawblinds_on);
  EXPECT_FALSE(again.graph_playercount_on);
  EXPECT_TRUE(again.graph_results_on);
}

}  // namespace
}  // namespace tarnwick::panes
