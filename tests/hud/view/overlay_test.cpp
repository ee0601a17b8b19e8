// The HUD's panels, its data panels and its switch on a real X server: an
// Xvfb of the test's own with stand-in poker tables (painted as tables),
// each table's panels in a window inside the table's own with its input
// mask, real clicks through XTest (xdotool) that reach the table outside
// the panels and open a data panel on them, the table seen around the
// panels without and with a compositing manager, renders of a 6-seat and a
// 9-seat table with their panels and of both data panels, the panels seen
// exactly where their table is under a real window manager (openbox) as
// windows cover the tables and tables come to the front, the HUD's own
// panels known as such when they are the active window, and the HUD switch
// without a usable display.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <memory>

#include "common/QtTestApp.h"
#include "common/WaitFor.h"
#include "hud/HudScene.h"
#include "hud/view/HudController.h"
#include "hud/view/HudControlPanel.h"
#include "hud/view/HudDataPanels.h"
#include "hud/view/HudOverlay.h"
#include "hud/view/X11WindowSource.h"
#include "hud/view/support/XServer.h"
#include "hud/support/HudFixture.h"

namespace tarnwick::hud {
namespace {

using testing::Compositor;
using testing::Openbox;
using testing::StandIn;
using testing::Xvfb;

// One X server for the test program (stopped at its exit); the
// application runs on it.
Xvfb& server() {
  static Xvfb x;
  static const bool set = [] {
    if (!x.display().empty()) {
      ::setenv("DISPLAY", x.display().c_str(), 1);
      ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    }
    return true;
  }();
  (void)set;
  return x;
}

#define REQUIRE_APP_ON_X()                                                                 \
  if (server().display().empty()) GTEST_SKIP() << "no X server can start: " << server().why(); \
  ::tarnwick::testing::qtTestApp();                                                        \
  if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "the application is not on X11"

void waitFor(int ms) { QTest::qWait(ms); }

// The limit of a wait on an event, for Qt's waits.
const int kEventLimitMs =
    static_cast<int>(std::chrono::milliseconds(tarnwick::testing::kEventLimit).count());

// Serves the application until `done` holds (the X server's answer, a
// paint, a picture on screen), within the limit of a wait on an event.
template <class Done>
bool waitOn(Done done) {
  return tarnwick::testing::waitUntil(done, [] { QTest::qWait(20); });
}

// A PokerStars table of `seats` with figures a player would see.
HudTable standInTable(int seats, int hero, double x, double y, const char* title) {
  HudTable t;
  t.key = t.sessionId = std::string(title) + " Hold'em No Limit ($0.05/$0.10 USD) - 2010/05/01";
  t.site = "ps";
  t.entry.seats = seats;
  t.window = {std::string(title) + " - $0.05/$0.10 USD - No Limit Hold'em", "PokerStars", x, y,
              760, 548, true};
  t.seatCount = seats;
  t.computed = true;
  const char* names[] = {"Hero", "Bob", "xX_RiverRat_Xx", "Ångström", "<b>mark</b>",
                         "Lu",   "Gambit77", "", "Nadia", "Q"};
  for (int i = 0; i < seats; ++i) {
    SeatStats& s = t.seats[i];
    s.name = i == hero ? "Hero" : (i == 7 ? std::string(200, 'W') : names[(i + 1) % 10]);
    SeatCounts& c = s.counts;
    c.thp = 12 + 9 * i;
    c.at(Count::vpp, 1) = 3 + 2 * i;
    c.at(Count::prp, 1) = 1 + i;
    c.at(Count::betraise, 0) = 2 + i;
    c.at(Count::calls, 0) = 1 + (i % 3);
    for (int k = 1; k <= 4; ++k) {
      c.at(Count::betraise, k) = (i + k) % 4;
      c.at(Count::calls, k) = (i + 2 * k) % 3;
      c.at(Count::ss, k) = c.thp / (k + 1);
    }
    c.sd = c.thp / 5;
    c.swp = c.sd / 2;
    s.afquotient = aggressionQuotients(c);
    s.holeCards = {i % 2 ? "AS" : "TD", i % 2 ? "KH" : "9C"};
    s.mvalue = 12.5f + static_cast<float>(i);
    s.bbcount = 48.0f + static_cast<float>(i);
    s.cashResults = (i - 3) * 1234;
  }
  t.heroSeat = hero;
  t.heroName = "Hero";
  t.handCount = 12 + 9 * seats;
  TableTotals totals;
  totals.handCount = totals.handsSummed = 120;
  totals.pot = 120 * 245;
  totals.rake = 1520;
  totals.showdowns = 31;
  totals.seconds = 5400;
  t.totals = totals;
  t.sessionSeconds = 5400;
  return t;
}

std::shared_ptr<HudSnapshot> snapshotOf(std::vector<HudTable> tables) {
  auto s = std::make_shared<HudSnapshot>();
  s->tables = std::move(tables);
  s->window = Visibility::Show;
  s->panels = Visibility::Show;
  s->frontWindow = 0;
  return s;
}

// The stand-in table's picture: felt, rail and seat plates.
QImage tablePicture(int seats, const char* title) {
  QImage img(760, 548, QImage::Format_RGB32);
  img.fill(QColor(24, 26, 30));
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(QColor(58, 40, 26));
  p.setPen(Qt::NoPen);
  p.drawEllipse(QRectF(60, 70, 640, 380));
  QRadialGradient felt(380, 260, 330);
  felt.setColorAt(0, QColor(36, 120, 70));
  felt.setColorAt(1, QColor(18, 78, 44));
  p.setBrush(felt);
  p.drawEllipse(QRectF(80, 90, 600, 340));
  p.setPen(QColor(230, 230, 230));
  p.drawText(QRectF(0, 6, 760, 20), Qt::AlignCenter, QString::fromLatin1(title));
  // Plates just inside the panels' places (spread on the same ellipse).
  const double start = seats % 2 == 0 && seats > 2 ? -M_PI / seats : 0;
  for (int i = 0; i < seats; ++i) {
    const double a = start + 2 * M_PI * i / seats;
    const QPointF c(380 - 250 * std::sin(a), 274 + 150 * std::cos(a));
    p.setBrush(QColor(40, 44, 52));
    p.setPen(QColor(90, 96, 110));
    p.drawRoundedRect(QRectF(c.x() - 45, c.y() - 14, 90, 28), 6, 6);
  }
  return img;
}

void saveRender(const QImage& image, const QString& name) {
  const QByteArray dir = qgetenv("TARNWICK_RENDER_DIR");
  const QString folder = dir.isEmpty() ? QDir::tempPath() + "/tarnwick-hud-renders" : QString(dir);
  QDir().mkpath(folder);
  image.save(folder + "/" + name);
}

QImage screen(StandIn& wm, int x, int y, int w, int h) {
  const std::vector<std::uint32_t> px = wm.grab(x, y, w, h);
  if (px.empty()) return {};
  QImage img(reinterpret_cast<const uchar*>(px.data()), w, h, QImage::Format_RGB32);
  return img.copy();
}

// Every panel window of the overlay is on screen.
bool exposed(const HudOverlay& overlay) {
  if (overlay.shownWindows().empty()) return false;
  for (QWindow* w : overlay.shownWindows())
    if (!QTest::qWaitForWindowExposed(w, kEventLimitMs)) return false;
  return true;
}

bool xdotool(const std::string& args) {
  const std::string cmd = "DISPLAY=" + server().display() + " xdotool " + args + " >/dev/null 2>&1";
  return std::system(cmd.c_str()) == 0;
}

TEST(HudOverlay, ClicksOutsideThePanelsReachTheTableBelow) {
  REQUIRE_APP_ON_X();
  if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xdotool";
  StandIn wm(server().display());
  HudTable t = standInTable(10, 6, 200, 100, "Aquila II");
  const xcb_window_t table = wm.window("PokerStars.exe", t.window.title, 200, 100, 760, 548);
  t.window.id = table;
  wm.selectButtons(table);
  HudOverlay overlay;
  std::vector<PanelClick> clicks;
  QObject::connect(&overlay, &HudOverlay::panelClicked,
                   [&](const PanelClick& c) { clicks.push_back(c); });
  auto snap = snapshotOf({t});
  snap->settings.statSlots = StatSlots::fromPreferences({17, 0, 1, 2, 3, 20});
  overlay.showSnapshot(snap);
  ASSERT_TRUE(exposed(overlay));
  waitFor(100);
  wm.takeButtonPresses();

  // Between panels, over the felt: the table gets the click, the HUD none.
  ASSERT_TRUE(xdotool("mousemove 580 350 click 1"));
  std::vector<xcb_window_t> pressed;
  waitOn([&] {
    pressed = wm.takeButtonPresses();
    return !pressed.empty();
  });
  ASSERT_EQ(pressed.size(), 1u);
  EXPECT_EQ(pressed[0], table);
  EXPECT_TRUE(clicks.empty());

  // On the hero's panel (drawn at 252, 430, 60 x 50): the HUD gets it.
  ASSERT_TRUE(xdotool("mousemove 280 460 click 1"));
  waitOn([&] { return !clicks.empty(); });
  ASSERT_EQ(clicks.size(), 1u);
  const PanelClick click = clicks[0];
  EXPECT_EQ(click.kind, PanelClick::Kind::openPlayer);
  EXPECT_EQ(click.hit.player, "Hero");
  EXPECT_TRUE(wm.takeButtonPresses().empty()) << "the table saw no click on a panel";

  // The table moves: the panels follow with the next snapshot.
  HudTable moved = t;
  moved.window.x = 400;
  overlay.showSnapshot(snapshotOf({moved}));
  EXPECT_EQ(overlay.scene().hits.back().window.x, 400);

  // The table gone: no panel, no window, every click reaches the desktop.
  auto none = snapshotOf({});
  none->window = Visibility::Hide;
  overlay.showSnapshot(none);
  EXPECT_FALSE(overlay.isVisible());
}

// A pass of the HUD that brings nothing new paints nothing: the panels are
// painted again only when a figure they show changed.
TEST(HudOverlay, APassThatBringsNothingNewPaintsNothing) {
  REQUIRE_APP_ON_X();
  StandIn wm(server().display());
  HudTable t = standInTable(6, 0, 200, 100, "May IV");
  t.window.id = wm.window("PokerStars.exe", t.window.title, 200, 100, 760, 548);
  HudOverlay overlay;
  overlay.showSnapshot(snapshotOf({t}));
  ASSERT_TRUE(exposed(overlay));
  auto* window = dynamic_cast<TablePanelsWindow*>(overlay.panelWindow(t.key));
  ASSERT_NE(window, nullptr);
  // Painted on its mapping (and let any paint the mapping brought come).
  ASSERT_TRUE(waitOn([&] { return window->paints() >= 1; }));
  waitFor(200);
  const int painted = window->paints();
  for (int pass = 0; pass < 5; ++pass) {
    overlay.showSnapshot(snapshotOf({t}));
    waitFor(40);
  }
  EXPECT_EQ(window->paints(), painted);
  // A hand more for a seat: painted again.
  t.seats[2].counts.thp += 1;
  overlay.showSnapshot(snapshotOf({t}));
  EXPECT_TRUE(waitOn([&] { return window->paints() > painted; }));
}

TEST(HudOverlay, RendersSixAndNineSeatTablesAndBothDataPanels) {
  REQUIRE_APP_ON_X();
  StandIn wm(server().display());
  HudTable six = standInTable(6, 0, 40, 60, "May IV");
  HudTable nine = standInTable(9, 6, 860, 60, "Aquila II");
  const xcb_window_t w6 = wm.window("PokerStars.exe", six.window.title, 40, 60, 760, 548);
  const xcb_window_t w9 = wm.window("PokerStars.exe", nine.window.title, 860, 60, 760, 548);
  six.window.id = w6;
  nine.window.id = w9;
  for (auto [win, seats, title] : {std::tuple{w6, 6, "May IV"}, std::tuple{w9, 9, "Aquila II"}}) {
    const QImage pic = tablePicture(seats, title);
    wm.paint(win, reinterpret_cast<const std::uint32_t*>(pic.constBits()), 760, 548);
  }
  // Texts over the six-seat table, bar graphs over the nine-seat one.
  HudOverlay texts, graphs;
  auto a = snapshotOf({six});
  a->settings.statSlots = StatSlots::fromPreferences({17, 0, 1, 2, 3, 20});
  auto b = snapshotOf({nine});
  b->settings.statSlots = StatSlots::fromPreferences({1, 2, 3, 7, 22, 20});
  b->settings.showGraphs = true;
  b->settings.grayText = true;
  texts.showSnapshot(a);
  graphs.showSnapshot(b);
  ASSERT_TRUE(exposed(texts));
  ASSERT_TRUE(exposed(graphs));
  // The panels are on screen: inside the first seat panel the picture is
  // the panel's dark plate, not the green felt.
  const RectF hero = texts.scene().hits[1].rect;
  QImage shot6;
  auto inside = [&] {
    return shot6.pixelColor(static_cast<int>(hero.x + 10) - 20, static_cast<int>(hero.y + 6) - 40);
  };
  waitOn([&] {
    shot6 = screen(wm, 20, 40, 800, 590);
    return !shot6.isNull() && inside().green() < 70;
  });
  ASSERT_FALSE(shot6.isNull());
  EXPECT_LT(inside().green(), 70) << "a panel is drawn over the table";
  const QImage shot9 = screen(wm, 840, 40, 800, 590);
  saveRender(shot6, "hud-6-seats.png");
  saveRender(shot9, "hud-9-seats.png");

  // Both data panels, filled from the tables' dictionaries.
  HudDataPanels panels(false);
  HudSettings s;
  panels.updatePlayer(playerPanelDict(nine, 6, s), true);
  panels.updateTable(tablePanelDict(nine, s), true);
  ASSERT_TRUE(panels.averageWindow()->isVisible());
  ASSERT_TRUE(panels.tableWindow()->isVisible());
  saveRender(panels.averageWindow()->grab().toImage(), "hud-player-panel.png");
  panels.showPerStreet(true);
  EXPECT_FALSE(panels.averageWindow()->isVisible());
  EXPECT_TRUE(panels.streetsWindow()->isVisible());
  saveRender(panels.streetsWindow()->grab().toImage(), "hud-player-panel-streets.png");
  saveRender(panels.tableWindow()->grab().toImage(), "hud-table-panel.png");
  // A pass with the panel off changes nothing; turning off hides both forms.
  panels.turnOffPlayerPanel();
  panels.updatePlayer(playerPanelDict(nine, 1, s), false);
  EXPECT_FALSE(panels.streetsWindow()->isVisible());
}

// The table data panel is placed by its top-right corner once it knows its
// width (filling it widens it), and the program's own panels stay readable
// above the HUD's panels, whichever was shown or raised last.
TEST(HudOverlay, DataPanelsArePlacedWhenFilledAndStayAboveThePanels) {
  REQUIRE_APP_ON_X();
  StandIn wm(server().display());
  HudTable t = standInTable(10, 6, 200, 100, "Aquila II");
  const xcb_window_t table = wm.window("PokerStars.exe", t.window.title, 200, 100, 760, 548);
  t.window.id = table;
  const QImage pic = tablePicture(10, "Aquila II");
  wm.paint(table, reinterpret_cast<const std::uint32_t*>(pic.constBits()), 760, 548);
  HudOverlay overlay;
  HudDataPanels panels(false);
  for (QWidget* w : {panels.averageWindow(), panels.streetsWindow(), panels.tableWindow()})
    overlay.keepAbove(w);
  auto snap = snapshotOf({t});
  snap->settings.statSlots = StatSlots::fromPreferences({17, 0, 1, 2, 3, 20});
  overlay.showSnapshot(snap);
  ASSERT_TRUE(exposed(overlay));

  // The table window's top-right corner is the table panel's.
  HudSettings s;
  const QPoint topRight(200 + 760, 100);
  panels.placeTablePanel(topRight);
  panels.updateTable(tablePanelDict(t, s), true);
  QWidget* tablePanel = panels.tableWindow();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(tablePanel, kEventLimitMs));
  const QRect frame = tablePanel->frameGeometry();
  EXPECT_EQ(frame.x() + frame.width(), topRight.x()) << "placed while empty, then widened";
  EXPECT_EQ(frame.y(), topRight.y());

  // The player panel over the hero's seat panel, then a pass raises the
  // HUD: the data panel is still what the screen shows there.
  const RectF hero = overlay.scene().hits[1].rect;
  panels.placePlayerPanel(QPoint(static_cast<int>(hero.x) - 20, static_cast<int>(hero.y) - 40));
  panels.updatePlayer(playerPanelDict(t, 6, s), true);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(panels.averageWindow(), kEventLimitMs));
  const QRect player = panels.averageWindow()->geometry();
  const QRect seat(static_cast<int>(hero.x), static_cast<int>(hero.y), static_cast<int>(hero.w),
                   static_cast<int>(hero.h));
  const QRect both = player.intersected(seat);
  ASSERT_FALSE(both.isEmpty());
  for (int pass = 0; pass < 2; ++pass) {
    overlay.showSnapshot(snapshotOf({t}));
    waitFor(200);
    const QImage shot = screen(wm, both.x(), both.y(), both.width(), both.height());
    ASSERT_FALSE(shot.isNull());
    int light = 0;
    for (int y = 0; y < shot.height(); ++y)
      for (int x = 0; x < shot.width(); ++x) light += shot.pixelColor(x, y).lightness() > 150;
    EXPECT_GT(light, shot.width() * shot.height() / 2)
        << "pass " << pass << ": the HUD's seat panel covers the data panel";
    saveRender(screen(wm, 180, 80, 800, 590), QString("hud-data-panels-above-%1.png").arg(pass));
  }
}

// ------------------------------------------------------------ stacking

constexpr std::uint32_t kStarsFelt = 0x1E8C3C, kTiltFelt = 0xAA2828, kOtherApp = 0x9CC8F0,
                        kOwnWindow = 0xE6C850;

// A window painted in one flat colour.
void flat(StandIn& x, xcb_window_t win, std::uint32_t colour, int w, int h) {
  const std::vector<std::uint32_t> px(static_cast<std::size_t>(w) * h, colour);
  x.paint(win, px.data(), w, h);
}

// What the screen shows at each point the test looks at: the windows from
// the top down, each with its content rectangle and flat colour; a table's
// panels are seen at a point when no window above the table holds it.
struct Layer {
  const char* name;
  QRect rect;
  std::uint32_t colour;
  std::string tableKey;  // a table: its panels
};

// Counts, over the panels of every table, the points (a grid 3 pixels
// inside each panel) where the screen is wrong: a covered point that
// does not show the window over it, or an uncovered one that shows the
// table's felt instead of its panel. `seen` and `covered` count the points
// of each kind looked at.
int wrongPoints(const QImage& shot, const HudScene& scene, const std::vector<Layer>& layers,
                int& seen, int& covered, std::string& first) {
  int wrong = 0;
  for (std::size_t li = 0; li < layers.size(); ++li) {
    const Layer& table = layers[li];
    if (table.tableKey.empty()) continue;
    for (const SceneTable& part : scene.tables) {
      if (part.key != table.tableKey) continue;
      for (const RectF& r : scene.panelRects(part))
        for (int y = static_cast<int>(r.y) + 3; y < static_cast<int>(r.y + r.h) - 3; y += 4)
          for (int x = static_cast<int>(r.x) + 3; x < static_cast<int>(r.x + r.w) - 3; x += 4) {
            // Another table's panel over this one: not looked at.
            bool otherPanel = false;
            for (const SceneTable& o : scene.tables)
              if (o.key != part.key)
                for (const RectF& q : scene.panelRects(o))
                  otherPanel = otherPanel || q.grown(2).contains(static_cast<float>(x),
                                                                 static_cast<float>(y));
            if (otherPanel) continue;
            const Layer* over = nullptr;
            for (std::size_t k = 0; k < li && !over; ++k)
              if (layers[k].rect.contains(x, y)) over = &layers[k];
            const std::uint32_t px = shot.pixel(x, y) & 0xFFFFFF;
            bool ok;
            if (over) {
              ++covered;
              ok = px == over->colour;
            } else {
              ++seen;
              ok = px != table.colour;
            }
            if (!ok && wrong++ == 0)
              first = std::string(table.name) + "'s panel at " + std::to_string(x) + ", " +
                      std::to_string(y) + (over ? std::string(" under ") + over->name : "");
          }
    }
  }
  return wrong;
}

// The panels of each table are stacked with it: seen exactly where the
// table is. A Full Tilt table in front partly covers a PokerStars table
// 320 pixels to its left, a window of another program covers a corner of
// the Full Tilt table and a window of the program's own a part of the
// PokerStars one; then the PokerStars table is brought to the front, and
// then a press on a panel of the Full Tilt table brings that one back.
TEST(HudOverlay, EachTablesPanelsAreSeenExactlyWhereTheirTableIs) {
  REQUIRE_APP_ON_X();
  Openbox openbox(server().display());
  if (!openbox.running()) GTEST_SKIP() << "no window manager: " << openbox.why();
  StandIn x(server().display(), false);
  const std::string starsTitle = "Aquila II - $0.01/$0.02 USD - No Limit Hold'em";
  const std::string tiltTitle = "Corona (6 max) - $0.05/$0.10 - No Limit Hold'em";
  const xcb_window_t stars = x.window("PokerStars.exe", starsTitle, 100, 120, 760, 548);
  flat(x, stars, kStarsFelt, 760, 548);
  const xcb_window_t tilt = x.window("FullTiltPoker.exe", tiltTitle, 420, 120, 794, 569);
  flat(x, tilt, kTiltFelt, 794, 569);
  const xcb_window_t other = x.window("XTerm", "a shell", 980, 400, 400, 300);
  flat(x, other, kOtherApp, 400, 300);
  QWidget own;
  own.setWindowTitle("Tarnwick");
  own.setAutoFillBackground(true);
  own.setPalette(QPalette(QColor::fromRgb(kOwnWindow)));
  own.setGeometry(0, 430, 330, 300);
  own.show();
  // The window manager may take a while to manage its first window; one
  // that never maps a plain window of ours cannot say where panels are seen.
  if (!QTest::qWaitForWindowExposed(&own, kEventLimitMs))
    GTEST_SKIP() << "the window manager did not map a plain test window";
  waitFor(300);

  // The windows where the window manager put their content.
  auto contentOf = [&](xcb_window_t win) {
    const std::array<int, 4> r = x.content(win);
    return QRect(r[0], r[1], r[2], r[3]);
  };
  const QRect starsRect = contentOf(stars), tiltRect = contentOf(tilt),
              otherRect = contentOf(other);
  ASSERT_FALSE(starsRect.isEmpty());
  ASSERT_FALSE(tiltRect.isEmpty());
  HudTable a = standInTable(10, 6, starsRect.x(), starsRect.y(), "Aquila II");
  a.window.title = starsTitle;
  a.window.id = stars;
  HudTable b = standInTable(9, 2, tiltRect.x(), tiltRect.y(), "Corona");
  b.key = b.sessionId = "Corona (6 max) - $0.05/$0.10 - 2010/05/01";
  b.site = "ft";
  b.window = {tiltTitle, "Full Tilt Poker", double(tiltRect.x()), double(tiltRect.y()),
              794, 569, false, tilt};
  auto snap = snapshotOf({a, b});
  snap->settings.statSlots = StatSlots::fromPreferences({17, 0, 1, 2, 3, 20});
  HudOverlay overlay;
  overlay.showSnapshot(snap);
  ASSERT_TRUE(exposed(overlay));
  ASSERT_EQ(overlay.shownWindows().size(), 2u);

  // The screen as the window manager stacks the windows once it has
  // taken the last change in.
  auto look = [&](const char* step, std::vector<Layer> layers) {
    QImage shot;
    int wrong = 0, seen = 0, covered = 0;
    std::string first;
    waitOn([&] {
      shot = screen(x, 0, 0, 1920, 1200);
      if (shot.isNull()) return false;
      seen = covered = 0;
      first.clear();
      wrong = wrongPoints(shot, overlay.scene(), layers, seen, covered, first);
      return wrong == 0 && seen > 0 && covered > 0;
    });
    ASSERT_FALSE(shot.isNull());
    saveRender(shot, QString("hud-stacking-%1.png").arg(step));
    EXPECT_EQ(wrong, 0) << step << ": " << first;
    EXPECT_GT(seen, 0) << step;
    EXPECT_GT(covered, 0) << step;
  };
  const QRect ownRect = own.geometry();
  const Layer ownLayer{"our window", ownRect, kOwnWindow, ""};
  const Layer otherLayer{"another program", otherRect, kOtherApp, ""};
  const Layer starsLayer{"PokerStars", starsRect, kStarsFelt, a.key};
  const Layer tiltLayer{"Full Tilt", tiltRect, kTiltFelt, b.key};
  look("tilt-in-front", {ownLayer, otherLayer, tiltLayer, starsLayer});

  x.raise(stars);
  look("stars-in-front", {starsLayer, ownLayer, otherLayer, tiltLayer});

  // A press on a panel of the Full Tilt table where it shows: a press on
  // the table for the window manager, which brings it to the front.
  const HitArea* press = nullptr;
  for (const HitArea& h : overlay.scene().hits) {
    const QRect r(int(h.rect.x), int(h.rect.y), int(h.rect.w), int(h.rect.h));
    if (h.table == b.key && h.seat >= 0 && !starsRect.intersects(r) && !otherRect.intersects(r))
      press = &h;
  }
  ASSERT_NE(press, nullptr);
  if (xdotool("mousemove " + std::to_string(int(press->rect.x + press->rect.w / 2)) + " " +
              std::to_string(int(press->rect.y + press->rect.h / 2)) + " click 1"))
    look("tilt-pressed", {tiltLayer, starsLayer, ownLayer, otherLayer});
}

// The table is seen around its panels, up to their rounded edges: the
// window that holds them is cut to the plates (a see-through pixel of a
// child window shows black), over a client's table and over the
// program's own window (its replayer table), without and with a
// compositing manager.
TEST(HudOverlay, TheTableIsSeenAroundItsPanels) {
  REQUIRE_APP_ON_X();
  StandIn x(server().display());
  struct Case {
    const char* name;
    bool ownWindow;
    bool compositor;
  };
  const Case cases[] = {{"a client's table", false, false},
                        {"the program's own window", true, false},
                        {"a client's table, compositing manager", false, true},
                        {"the program's own window, compositing manager", true, true}};
  constexpr int kX = 200, kY = 100, kW = 760, kH = 548;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<Compositor> compositor;
    if (c.compositor) {
      compositor = std::make_unique<Compositor>(server().display());
      if (!compositor->running()) {
        std::cerr << "skipped (" << c.name << "): " << compositor->why() << "\n";
        continue;
      }
    }
    HudTable t = standInTable(9, 3, kX, kY, "Aquila II");
    QWidget own;
    if (c.ownWindow) {
      own.setWindowTitle("Tarnwick");
      own.setAutoFillBackground(true);
      own.setPalette(QPalette(QColor::fromRgb(kStarsFelt)));
      own.setGeometry(kX, kY, kW, kH);
      own.show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(&own, kEventLimitMs));
      t.window.id = static_cast<std::uint32_t>(own.winId());
    } else {
      t.window.id = x.window("PokerStars.exe", t.window.title, kX, kY, kW, kH);
      flat(x, t.window.id, kStarsFelt, kW, kH);
    }
    auto snap = snapshotOf({t});
    snap->settings.statSlots = StatSlots::fromPreferences({17, 0, 1, 2, 3, 20});
    HudOverlay overlay;
    overlay.showSnapshot(snap);
    ASSERT_TRUE(exposed(overlay));
    const std::vector<RectF> panels = overlay.scene().panelRects(overlay.scene().tables.at(0));
    ASSERT_FALSE(panels.empty());
    // On screen once the middle of every panel shows it (with a compositing
    // manager, once it has composited them).
    QImage shot;
    waitOn([&] {
      shot = screen(x, kX, kY, kW, kH);
      if (shot.isNull()) return false;
      for (const RectF& r : panels) {
        const int px = static_cast<int>(r.x + r.w / 2) - kX;
        const int py = static_cast<int>(r.y + r.h / 2) - kY;
        if (shot.rect().contains(px, py) && (shot.pixel(px, py) & 0xFFFFFF) == kStarsFelt)
          return false;
      }
      return true;
    });
    ASSERT_FALSE(shot.isNull());
    saveRender(shot, QString("hud-seen-around-%1%2.png")
                         .arg(c.ownWindow ? "own" : "client")
                         .arg(c.compositor ? "-composited" : ""));

    // Every 5th pixel of the table: off the panels (and their edges) the
    // felt, on them the panels.
    int felt = 0, notFelt = 0, onPanels = 0, panelShown = 0;
    std::string first;
    for (int py = 0; py < kH; py += 5)
      for (int px = 0; px < kW; px += 5) {
        const float sx = static_cast<float>(kX + px), sy = static_cast<float>(kY + py);
        bool near = false, inside = false;
        for (const RectF& r : panels) {
          near = near || r.grown(2).contains(sx, sy);
          inside = inside || r.grown(-3).contains(sx, sy);
        }
        const bool isFelt = (shot.pixel(px, py) & 0xFFFFFF) == kStarsFelt;
        if (inside) {
          ++onPanels;
          panelShown += !isFelt;
        } else if (!near) {
          ++felt;
          if (!isFelt && notFelt++ == 0)
            first = std::to_string(kX + px) + ", " + std::to_string(kY + py) + " shows " +
                    QColor::fromRgb(shot.pixel(px, py)).name().toStdString();
        }
      }
    EXPECT_GT(felt, 1000);
    EXPECT_EQ(notFelt, 0) << "off the panels the table is hidden, first at " << first;
    EXPECT_GT(onPanels, 0);
    EXPECT_EQ(panelShown, onPanels) << "the panels show the table's felt";

    // Each plate is drawn at whole pixels from its rectangle's rounded
    // corner: the corner pixels outside the rounding and the pixels just
    // right of and below the plate are the felt's.
    int edgeWrong = 0;
    std::string firstEdge;
    for (const RectF& r : panels) {
      const QRect plate(static_cast<int>(std::round(r.x)), static_cast<int>(std::round(r.y)),
                        static_cast<int>(std::lround(r.w)), static_cast<int>(std::lround(r.h)));
      const QPoint around[] = {plate.topLeft(), plate.topRight(), plate.bottomLeft(),
                               plate.bottomRight(), QPoint(plate.right() + 1, plate.center().y()),
                               QPoint(plate.center().x(), plate.bottom() + 1)};
      for (const QPoint& at : around) {
        const QPoint local = at - QPoint(kX, kY);
        if (!shot.rect().contains(local)) continue;
        bool otherPlate = false;  // a neighbour's plate there
        for (const RectF& o : panels)
          otherPlate = otherPlate || (&o != &r && o.grown(1).contains(static_cast<float>(at.x()),
                                                                      static_cast<float>(at.y())));
        if (otherPlate || (shot.pixel(local) & 0xFFFFFF) == kStarsFelt) continue;
        if (edgeWrong++ == 0)
          firstEdge = std::to_string(at.x()) + ", " + std::to_string(at.y()) + " shows " +
                      QColor::fromRgb(shot.pixel(local)).name().toStdString();
      }
    }
    EXPECT_EQ(edgeWrong, 0) << "beside a plate the table is hidden, first at " << firstEdge;
  }
}

// The window list read from the display when one of the program's windows
// is the active one: the HUD control panel and the data panels are its
// floating panels (which leave the front where it was), a window such as
// its preferences is not.
TEST(HudControlPanel, TheDisplayTellsTheProgramsOwnPanelsInFront) {
  REQUIRE_APP_ON_X();
  StandIn wm(server().display());
  const xcb_window_t table =
      wm.window("PokerStars.exe", "Aquila II - $0.01/$0.02 USD", 200, 100, 760, 548);
  HudControlPanel control;
  HudDataPanels data(false);
  QWidget prefs;
  prefs.setWindowTitle("Preferences");
  prefs.resize(400, 300);
  for (QWidget* w : {static_cast<QWidget*>(&control), data.averageWindow(), &prefs}) {
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w, kEventLimitMs));
  }
  X11WindowSource source(ClientClassTable{}, server().display());
  const struct {
    const char* name;
    xcb_window_t window;
    const char* app;
    bool panel;
  } cases[] = {
      {"a poker table", table, "PokerStars", false},
      {"the HUD control panel", static_cast<xcb_window_t>(control.winId()), kProgramName, true},
      {"the player data panel", static_cast<xcb_window_t>(data.averageWindow()->winId()),
       kProgramName, true},
      {"the preferences window", static_cast<xcb_window_t>(prefs.winId()), kProgramName, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    wm.activate(c.window);
    const WindowScan scan = source.scan();
    EXPECT_EQ(scan.activeApp, c.app);
    EXPECT_EQ(scan.activeIsOwnPanel, c.panel);
  }
}

// Each statistic slot's pop-up shows its choice in the slot's colour on a
// dark ground, as the panels draw that statistic.
TEST(HudControlPanel, EachSlotsChoiceIsDrawnInTheSlotsColour) {
  tarnwick::testing::qtTestApp();
  HudControlPanel control;
  control.resize(control.sizeHint());
  for (int slot = 0; slot < 6; ++slot) {
    SCOPED_TRACE(slot);
    const QImage image = control.statPopup(slot)->grab().toImage();
    const Rgba c = slotColour(slot);
    const QColor want = QColor::fromRgbF(c.r, c.g, c.b);
    int inColour = 0, dark = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const QColor p = image.pixelColor(x, y);
        if (std::abs(p.red() - want.red()) + std::abs(p.green() - want.green()) +
                std::abs(p.blue() - want.blue()) < 40)
          ++inColour;
        if (p.lightness() < 60) ++dark;
      }
    EXPECT_GT(inColour, 10) << "the choice's text in the slot's colour";
    EXPECT_GT(dark, image.width() * image.height() / 2) << "on a dark ground";
  }
}

TEST(HudSwitch, StaysOffWithoutAWindowListAndKeepsTheChoices) {
  REQUIRE_APP_ON_X();
  testing::HudStores stores;
  Preferences prefs;
  prefs.hud_is_on = true;
  prefs.update_interval = kUpdateIntervalNever;
  int writes = 0;
  auto source = std::make_unique<testing::FakeWindowSource>();
  auto* fake = source.get();
  HudController hud(stores.delegate(), stores.queries(), prefs, [&] { ++writes; },
                    std::move(source));
  QString told;
  hud.setExplain([&](const QString& text) { told = text; });
  hud.start();
  // Off for this run, said why; the player's choice is neither changed nor
  // written.
  EXPECT_FALSE(hud.isOn());
  EXPECT_TRUE(prefs.hud_is_on);
  EXPECT_TRUE(told.contains("X11"));
  EXPECT_EQ(writes, 0);
  EXPECT_FALSE(hud.controlPanel().isVisible());

  // With a window list: on, imports moved from never to 15 seconds.
  fake->set(WindowScan{true, "", {}});
  QSignalSpy interval(&hud, &HudController::updateIntervalChanged);
  hud.toggleHUD();
  EXPECT_TRUE(hud.isOn());
  EXPECT_TRUE(prefs.hud_is_on);
  EXPECT_EQ(prefs.update_interval, 15);
  EXPECT_EQ(interval.count(), 1);
  EXPECT_TRUE(hud.controlPanel().isVisible());

  // The control panel's choices reach the preferences.
  const int before = writes;
  emit hud.controlPanel().statChosen(2, kStatAggression);
  EXPECT_EQ(prefs.hud_stat_index[2], kStatAggression);
  EXPECT_EQ(hud.hud().settings().statSlots.id(2), kStatAggression);
  emit hud.controlPanel().statChosen(2, kStatAggression);
  EXPECT_EQ(writes, before + 2) << "the same statistic again is still written";
  emit hud.controlPanel().intervalChosen(prefs.hud_interval);
  EXPECT_EQ(writes, before + 2) << "the same interval writes nothing";
  emit hud.controlPanel().intervalChosen(5);
  EXPECT_EQ(prefs.hud_interval, 5);
  hud.controlPanel().grayTextOption()->click();
  EXPECT_TRUE(prefs.gray_hud_text_option_is_on);

  // Off: the control panel hidden, its on flag kept.
  hud.toggleHUD();
  EXPECT_FALSE(hud.isOn());
  EXPECT_FALSE(prefs.hud_is_on);
  EXPECT_FALSE(hud.controlPanel().isVisible());
  EXPECT_TRUE(prefs.hud_control_is_on);
  hud.terminate();
}

// A click on a seat panel opens the player data panel. Its spinner turns
// while a long-term pass runs, which only the long-term intervals have: at
// the last-hands and session intervals it never turns.
TEST(HudDataPanel, TheSpinnerTurnsOnlyForALongTermPass) {
  REQUIRE_APP_ON_X();
  testing::HudStores stores;
  Preferences prefs;
  prefs.hud_is_on = false;
  auto source = std::make_unique<testing::FakeWindowSource>();
  source->set(WindowScan{true, "", {}});
  HudController hud(stores.delegate(), stores.queries(), prefs, [] {}, std::move(source));
  hud.start();
  QProgressBar* spinner = hud.dataPanels().averageWindow()->findChild<QProgressBar*>();
  ASSERT_NE(spinner, nullptr);
  PanelClick click;
  click.kind = PanelClick::Kind::openPlayer;
  click.hit.table = "Aquila II Hold'em No Limit ($0.05/$0.10 USD) - 2010/05/01";
  click.hit.player = "Villain";
  click.hit.seat = 3;
  const struct {
    int interval;
    bool turns;
  } cases[] = {{0, false}, {1, false}, {kIntervalSession, false}, {kIntervalSession + 1, true},
               {kIntervalCareer, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(hudIntervalTitle(c.interval));
    emit hud.controlPanel().intervalChosen(c.interval);
    emit hud.overlay().panelClicked(click);  // opens the panel
    waitFor(50);  // the passes the click asked for
    EXPECT_EQ(!spinner->isHidden(), c.turns);
    // The long-term pass ends as it began: through the HUD's host.
    static_cast<HudHost&>(hud).longTermBusy(false);
    QCoreApplication::sendPostedEvents();  // the word comes through the event queue
    EXPECT_TRUE(spinner->isHidden());
    emit hud.overlay().panelClicked(click);  // closes it
  }
  hud.terminate();
}

}  // namespace
}  // namespace tarnwick::hud
