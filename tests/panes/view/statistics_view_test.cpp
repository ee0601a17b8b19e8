// The statistics pane widget under the offscreen platform: it draws the
// published chart in the player colours of each theme, mirrors the shared
// control models, turns a bar click into a hand list, repaints a partial
// expose from the published chart, and shows its spinner and view message
// as told. With TARNWICK_RENDERS set to a folder, the pane with one and
// with four players in each theme is written there as PNG files.

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "common/QtTestApp.h"
#include "panes/controls/PaneTargetRouter.h"
#include "panes/statistics/view/StatisticsPaneWidget.h"
#include "panes/statistics/view/StatisticsViews.h"
#include "panes/support/FakeStatistics.h"
#include "panes/view/PanePopup.h"
#include "panes/view/ProgressSpinner.h"
#include "panes/view/QtCanvas.h"
#include "platform/qt/QtMainThread.h"

namespace tarnwick::panes {
namespace {

using testing::FakeSource;


// Four players of one session, with the figures of a real evening: hands,
// VPIP and PFR, aggression by street, continuation bets, showdowns.
struct Player {
  const char* name;
  int hands, vpip, pfr;
  std::array<int, 5> betsRaises, calls;  // all streets, preflop .. river
  std::array<int, 3> cbets;              // flop .. river
  std::array<int, 4> seen;               // flop, turn, river, showdown
};
const Player kPlayers[] = {
    {"Hero", 240, 62, 44, {70, 40, 14, 9, 7}, {26, 18, 4, 3, 1}, {22, 9, 4}, {70, 45, 30, 28}},
    {"Vélo_Rouge", 236, 98, 21, {41, 20, 11, 6, 4}, {55, 31, 14, 7, 3}, {6, 2, 1}, {96, 61, 44, 37}},
    {"shark.88", 151, 30, 25, {39, 26, 8, 4, 1}, {8, 5, 2, 1, 0}, {11, 5, 0}, {31, 17, 10, 8}},
    {"PotLimitPete", 98, 45, 7, {12, 6, 4, 2, 0}, {30, 14, 8, 5, 3}, {1, 0, 0}, {40, 22, 15, 14}},
};

void storePlayer(FakeSource& s, const Player& p) {
  const std::string n = p.name;
  s.row(n, "S1", 0, 0,
        {{"handCount", p.hands}, {"VCA", p.vpip}, {"RA", p.pfr}, {"BRA", p.betsRaises[0]},
         {"CCA", p.calls[0]}, {"BCA", p.cbets[0] + p.cbets[1] + p.cbets[2]}});
  s.row(n, "S1", 1, 0,
        {{"handCount", p.hands}, {"VCA", p.vpip}, {"RA", p.pfr}, {"BRA", p.betsRaises[1]},
         {"CCA", p.calls[1]}});
  for (int street = 2; street <= 4; ++street)
    s.row(n, "S1", street, 0,
          {{"handCount", p.seen[static_cast<std::size_t>(street - 2)]},
           {"BRA", p.betsRaises[static_cast<std::size_t>(street)]},
           {"CCA", p.calls[static_cast<std::size_t>(street)]},
           {"BCA", p.cbets[static_cast<std::size_t>(street - 2)]}});
  s.row(n, "S1", 5, 0, {{"handCount", p.seen[3]}, {"SCA", p.seen[3]}, {"SWA", p.seen[3] / 2}});
}

// Hands of the session for the hand lists: Hero raises preflop in hands
// 2 and 5.
class FakeHands : public StatisticsHandSource {
 public:
  std::optional<SessionRow> session(const std::string& id) override {
    if (id != "S1") return std::nullopt;
    SessionRow s;
    PlayerRow hero;
    hero.name = "Hero";
    RangeRow r;
    r.firsthand = 1, r.lasthand = 6, r.seatind = 3;
    hero.ranges = {r};
    s.players = {hero};
    return s;
  }
  std::vector<HandRow> hands(const std::string&) override {
    std::vector<HandRow> out;
    for (int k = 1; k <= 6; ++k) {
      HandRow h;
      h.handid = k;
      h.pcount = 6;
      h.stack.set(3, 500);
      h.flagp.set(3, k == 2 || k == 5 ? "2" : "7");
      out.push_back(h);
    }
    return out;
  }
};

struct ViewRig {
  FakeSource source;
  FakeHands hands;
  QtMainThread main;
  MemoryPrefStore prefs;
  StatisticChooser chooser{prefs};
  PlayerSlots players;
  PaneTargetRouter router;
  PaneControls controls{router};
  std::unique_ptr<StatisticsPaneWidget> widget;

  ViewRig(int theme, int playerCount) {
    tarnwick::testing::qtTestApp();
    source.seats["S1"] = 6;
    std::vector<std::string> names;
    for (const Player& p : kPlayers) {
      storePlayer(source, p);
      names.emplace_back(p.name);
    }
    widget = std::make_unique<StatisticsPaneWidget>(
        source, main, StatisticsPaneWidget::Models{chooser, players, controls}, &hands);
    widget->registerWith(router);
    controls.startUp();
    // The session shown: six seats, its last hand dealt to six players.
    controls.setCurrentSessionShape(0, 6, 6);
    widget->setTheme(theme);
    widget->pane().setSessionTotalCount(1);
    widget->pane().setCurrentSession("S1");
    widget->pane().setHeroName("Hero");
    // A session chosen: the hero goes into slot 1; the others are chosen
    // in their pop-ups.
    players.initializePlayerPopups(names);
    players.populatePlayerPopups(std::string("Hero"), theme);
    widget->setPlayerIndices();
    for (int k = 1; k < playerCount; ++k) players.popupmenuselection(k, k + 1, theme);
    widget->resize(widget->sizeHint());
    widget->show();
    widget->setInFront(true);
    settle();
  }
  ~ViewRig() { widget.reset(); }

  void settle() {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 30000) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      auto p = widget->pane().published();
      if (widget->pane().idle() && p && p->result.complete &&
          p->settings == widget->pane().requested()) {
        QCoreApplication::processEvents();
        return;
      }
    }
    ADD_FAILURE() << "the pane did not publish";
  }
};

// The colour of a pixel, as drawn (antialiasing aside, well inside a shape).
QColor at(const QImage& image, int x, int yUp) { return image.pixelColor(x, image.height() - 1 - yUp); }

bool near(const QColor& a, Rgba b) {
  const QColor q = toQColor(b);
  return std::abs(a.red() - q.red()) <= 6 && std::abs(a.green() - q.green()) <= 6 &&
         std::abs(a.blue() - q.blue()) <= 6;
}

TEST(StatisticsView, BarsInThePlayerColoursOfEveryThemeAndRenders) {
  const char* renders = std::getenv("TARNWICK_RENDERS");
  if (renders) std::filesystem::create_directories(renders);
  for (int playerCount : {1, 4}) {
    for (int theme = 0; theme < 4; ++theme) {
      ViewRig rig(theme, playerCount);
      SCOPED_TRACE("theme " + std::to_string(theme) + ", players " + std::to_string(playerCount));
      auto shown = rig.widget->pane().published();
      ASSERT_TRUE(shown);
      EXPECT_EQ(shown->settings.playercount(), playerCount);
      const QImage chart = rig.widget->chart()->grab().toImage();
      const StatisticsResult& r = shown->result;
      // The middle of each player's VPP bar (group 0), low down.
      for (int p = 0; p < playerCount; ++p) {
        const int x = r.groupgap + p * r.barwidth + r.barwidth / 2;
        EXPECT_TRUE(near(at(chart, x, 20), ThemeColours(theme).playerColor(p)))
            << "player " << p << " " << at(chart, x, 20).name().toStdString();
      }
      EXPECT_EQ(rig.widget->infoText(),
                playerCount == 1 ? "Statistics for Hero"
                                 : "Statistics for Hero, Vélo_Rouge, shark.88, PotLimitPete");
      if (renders) {
        const auto file = std::filesystem::path(renders) /
                          ("statistics-" + std::to_string(playerCount) + "player" +
                           (playerCount > 1 ? "s" : "") + "-theme" + std::to_string(theme) + ".png");
        EXPECT_TRUE(rig.widget->render().save(QString::fromStdString(file.string())));
      }
    }
  }
}

TEST(StatisticsView, ABarClickExplainsTheBarAndListsItsHands) {
  ViewRig rig(0, 4);
  QSignalSpy lists(rig.widget.get(), &StatisticsPaneWidget::handListRequested);
  auto shown = rig.widget->pane().published();
  const StatisticsResult& r = shown->result;
  // Hero's PRP bar: group 1.
  const int x = r.groupwidth + r.groupgap + 5;
  const QPoint press(x, rig.widget->chart()->height() - 10);
  QTest::mouseClick(rig.widget->chart(), Qt::LeftButton, {}, press);
  EXPECT_EQ(rig.widget->infoText(), "Preflop raise % for Hero: 44 of 240 hands = 18.3%");
  ASSERT_EQ(lists.count(), 1);
  EXPECT_EQ(lists[0][0].value<std::vector<int>>(), (std::vector<int>{2, 5}));
  EXPECT_EQ(lists[0][1].toString(), "Hero PRP");
  // Between the groups' bars: the description, no list.
  QTest::mouseClick(rig.widget->chart(), Qt::LeftButton, {}, QPoint(r.groupwidth + 2, 300));
  EXPECT_EQ(rig.widget->infoText(), "Percentage of hands played in which player raised preflop");
  EXPECT_EQ(lists.count(), 1);
}

TEST(StatisticsView, ThePopupsMirrorTheChooserAndTheSlots) {
  ViewRig rig(0, 2);
  auto popups = rig.widget->findChildren<PanePopup*>();
  ASSERT_GE(popups.size(), 10);
  // Statistic pop-up 2 shows PRP; VPP, the choice of pop-up 1, is disabled
  // while it is open.
  PanePopup* stat2 = popups[1];
  EXPECT_EQ(stat2->currentText(), "PRP");
  emit stat2->aboutToShowPopup();
  auto* items = qobject_cast<QStandardItemModel*>(stat2->model());
  ASSERT_TRUE(items);
  EXPECT_FALSE(items->item(1)->isEnabled());
  EXPECT_EQ(items->item(0)->text(), "(no statistic)");
  emit stat2->popupHidden();
  EXPECT_EQ(items->item(0)->text(), "(none)");
  // Choosing SSP there replaces PRP in the chart and the preferences.
  emit stat2->itemChosen(4);
  rig.settle();
  EXPECT_EQ(rig.widget->pane().published()->settings.statisticIds[1], 4);
  EXPECT_EQ(rig.prefs.values["stat2"], "4");
  // Player pop-up 2 shows the player chosen in slot 2.
  PanePopup* slot2 = popups[6];
  EXPECT_EQ(slot2->currentText(), "Vélo_Rouge");
}

TEST(StatisticsView, APartialExposeRepaintsThePublishedChart) {
  ViewRig rig(2, 4);
  WickStatisticsChart* chart = rig.widget->chart();
  QImage whole = chart->grab().toImage();
  QImage part(chart->size(), QImage::Format_ARGB32_Premultiplied);
  part.fill(Qt::transparent);
  const QRect exposed(0, chart->height() - 150, 120, 150);
  chart->render(&part, exposed.topLeft(), QRegion(exposed));
  for (int y = exposed.top(); y <= exposed.bottom(); y += 7)
    for (int x = exposed.left(); x <= exposed.right(); x += 7)
      ASSERT_EQ(part.pixel(x, y), whole.pixel(x, y)) << x << "," << y;
}

TEST(StatisticsView, TheViewMessageComesFromAnyThreadAndTheSpinnerOnlyForLongRuns) {
  ViewRig rig(0, 1);
  std::thread importer(
      [&] { rig.widget->setViewMessageLine1(std::string("Importing sessions..."), std::nullopt); });
  importer.join();
  EXPECT_FALSE(rig.widget->chart()->viewMessage().show);  // not yet on the GUI thread
  QCoreApplication::processEvents();
  EXPECT_EQ(rig.widget->chart()->viewMessage().line1, "Importing sessions...");
  rig.widget->chart()->grab();
  EXPECT_TRUE(rig.widget->chart()->eraseTimerActive());

  ProgressSpinner spinner;
  spinner.start();
  EXPECT_TRUE(spinner.isHidden());
  EXPECT_TRUE(spinner.pending());
  QTest::qWait(300);
  spinner.stop();
  QTest::qWait(900);
  EXPECT_TRUE(spinner.isHidden());
  // A long run: the spinner appears once its second is up (waited for, as a
  // loaded machine may be late with the timer).
  spinner.start();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !spinner.isHidden(); }, 30000));
  spinner.stop();
  EXPECT_TRUE(spinner.isHidden());
  EXPECT_FALSE(spinner.pending());
}

}  // namespace
}  // namespace tarnwick::panes
