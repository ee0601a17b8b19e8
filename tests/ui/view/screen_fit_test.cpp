// Every window of the real main window fits a laptop's screen: on one X
// server of the test's own with four screens (1366x768, 1280x720, 2732x1536
// at a scale of 2, and 1600x1000 with larger text), each with the openbox
// window manager, the program is started as a new user would (a fresh
// home, the demonstration sessions, the welcome window, the relaunch), and
// every window it opens (main window, welcome, new-sessions and progress
// windows, HUD control and data panels, preferences, bankroll and its
// deposit and withdrawal dialogs) lies wholly inside the screen's free area;
// places kept on a 1600x1000 screen are brought inside 1366x768; and a data
// folder of an earlier database version with 110 month stores asks its
// rebuild question in one sentence, in a window that fits. On 1366x768 with
// larger text and a German desktop, the main window at its smallest shows
// the replayer's hand title and pot lines whole, the print dialog stays on
// the screen as its options open, and the deposit window's refusal of a
// negative amount is shown whole. On 1600x1000, with ordinary and with
// larger text, the replayer's header keeps its texts clear of one another
// and shows the welcome title whole, and the hero's seat stays clear of bet
// amounts and HUD boxes, with the main window at its smallest and larger.
//
// Scale and text size are fixed when Qt starts, so each screen's cases run
// in a process of their own: this program started again on that screen
// (the test DISABLED_ScreenFitRun.OnThisScreen below), one after the other.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QFontMetricsF>
#include <QPixmap>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTest>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QStyleOptionGraphicsItem>
#include <QTableView>
#include <QPainter>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "app/HudHosting.h"
#include "app/MenuHosting.h"
#include "app/ImportWindows.h"
#include "app/MainWindow.h"
#include "app/PaneHosting.h"
#include "app/PreferencesWindow.h"
#include "browser/view/SessionBrowser.h"
#include "app/WickController.h"
#include "browser/Launch.h"
#include "common/WaitFor.h"
#include "database/ShardKey.h"
#include "database/StoreFile.h"
#include "hud/view/HudControlPanel.h"
#include "hud/view/HudController.h"
#include "hud/view/HudDataPanels.h"
#include "hud/view/HudOverlay.h"
#include "hud/view/support/XServer.h"
#include "panes/results/view/BankrollWindow.h"
#include "panes/results/view/ResultsPaneWidget.h"
#include "replayer/view/ReplayerPane.h"
#include "replayer/view/TableScene.h"
#include "shell/view/ThemeFonts.h"
#include "common/ProcessLocale.h"
#include "ui/support/ControllerFixture.h"
#include "ui/support/QtTestApp.h"
#include "ui/support/RunAgain.h"

extern char** environ;

namespace tarnwick::testing {
namespace {

namespace fs = std::filesystem;

void drain() { QCoreApplication::processEvents(QEventLoop::AllEvents, 20); }

const char* env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

QRect available() { return QGuiApplication::primaryScreen()->availableGeometry(); }

// The test's own look at the X server: what the player sees, in the
// screen's pixels. The toolkit's frameGeometry() is a copy taken when the
// window last moved, which can be a step of the window manager's framing
// (its client still at the frame's corner) and is not taken again.
class XView {
 public:
  XView() : c_(xcb_connect(nullptr, &screen_)) {}
  ~XView() { xcb_disconnect(c_); }
  XView(const XView&) = delete;
  XView& operator=(const XView&) = delete;

  // The screen's free area: the window manager's work area.
  QRect freeArea() const {
    if (xcb_connection_has_error(c_)) return {};
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c_));
    for (int i = 0; i < screen_ && it.rem; ++i) xcb_screen_next(&it);
    const xcb_atom_t workArea = hud::testing::internAtom(c_, "_NET_WORKAREA");
    xcb_get_property_reply_t* r = xcb_get_property_reply(
        c_, xcb_get_property(c_, 0, it.data->root, workArea, XCB_ATOM_CARDINAL, 0, 4), nullptr);
    QRect area(0, 0, it.data->width_in_pixels, it.data->height_in_pixels);
    if (r && xcb_get_property_value_length(r) == 16) {
      const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(r));
      area = QRect(static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2]),
                   static_cast<int>(v[3]));
    }
    std::free(r);
    return area;
  }

  // The window manager's frame around a window (the window's ancestor that
  // is a child of the root); empty when there is none.
  QRect frame(const QWidget& window) const {
    if (!window.windowHandle() || xcb_connection_has_error(c_)) return {};
    auto w = static_cast<xcb_window_t>(window.windowHandle()->winId());
    for (;;) {
      xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c_, xcb_query_tree(c_, w), nullptr);
      if (!tree) return {};
      const xcb_window_t parent = tree->parent, root = tree->root;
      std::free(tree);
      if (parent == root || parent == XCB_NONE) break;
      w = parent;
    }
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c_, xcb_get_geometry(c_, w), nullptr);
    if (!g) return {};
    const QRect r(g->x, g->y, g->width + 2 * g->border_width, g->height + 2 * g->border_width);
    std::free(g);
    return r;
  }

 private:
  int screen_ = 0;
  xcb_connection_t* c_;
};

const XView& xView() {
  static const XView x;
  return x;
}

// Waits until the window is on the screen, drawn, and wholly inside the
// screen's free area, frame and title bar included (the window manager
// may take a moment to carry out a move).
void expectOnScreen(QWidget* window, const char* what) {
  ASSERT_NE(window, nullptr) << what;
  QRect frame, area;
  const bool inside = waitUntil(
      [&] {
        if (!window->isVisible() || !window->windowHandle() ||
            !window->windowHandle()->isExposed())
          return false;
        frame = xView().frame(*window);
        area = xView().freeArea();
        return area.contains(frame);
      },
      drain);
  EXPECT_TRUE(inside) << what << ": frame " << frame.x() << "," << frame.y() << " "
                      << frame.width() << "x" << frame.height() << " on a free area of "
                      << area.width() << "x" << area.height() << " (screen pixels)"
                      << (window->isVisible() ? "" : " (not shown)");
}

// Looks at the next modal dialog once it is drawn, then closes it; the
// dialog runs its own event loop meanwhile.
void whenModal(const std::function<void(QDialog&)>& look) {
  auto* timer = new QTimer;
  QObject::connect(timer, &QTimer::timeout, [timer, look] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dialog || !dialog->windowHandle() || !dialog->windowHandle()->isExposed()) return;
    timer->stop();
    timer->deleteLater();
    look(*dialog);
    dialog->reject();
  });
  timer->start(20);
}

void click(QMessageBox* box, const QString& text) {
  ASSERT_NE(box, nullptr);
  for (QAbstractButton* b : box->buttons())
    if (b->text() == text) return b->click();
  ADD_FAILURE() << "no button " << text.toStdString();
}

// The preferences kept by one run, handed to the next process.
void writePrefs(const std::map<std::string, std::string>& values, const std::string& path) {
  std::ofstream out(path);
  for (const auto& [key, value] : values) out << key << '\t' << value << '\n';
}

std::map<std::string, std::string> readPrefs(const std::string& path) {
  std::map<std::string, std::string> values;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line))
    if (const auto tab = line.find('\t'); tab != std::string::npos)
      values[line.substr(0, tab)] = line.substr(tab + 1);
  return values;
}

// A first launch on the demonstration sessions: the welcome window, the
// import, the relaunch; the windows on the way fit.
WickController& firstLaunch(ControllerRig& rig) {
  rig.realImport = true;
  rig.resourceDir = std::string(TARNWICK_SOURCE_DIR) + "/resources";
  WickController& first = rig.launch();
  EXPECT_TRUE(waitUntil([&] { return first.importWindows().openPrompt() != nullptr; }, drain));
  expectOnScreen(first.importWindows().openPrompt(), "welcome window");
  click(first.importWindows().openPrompt(), "Continue");
  EXPECT_TRUE(waitUntil([&] { return !rig.exits.empty(); }, drain));
  return rig.relaunchRun();
}

// Every window the menus and the panes open, one after the other.
void everyWindowFits(WickController& c) {
  MainWindow& window = *c.mainWindow();
  expectOnScreen(&window, "main window");
  // The replayer's table keeps a legible size.
  EXPECT_GE(window.replayerPane().width(), 600);
  EXPECT_GE(window.replayerPane().height(), 400);
  // The HUD puts its panels away while another program, or none, is in
  // front: the player is at the main window.
  window.activateWindow();
  EXPECT_TRUE(waitUntil([&] { return window.isActiveWindow(); }, drain));

  hud::HudController* hud = c.hudHosting().controller();
  ASSERT_NE(hud, nullptr);
  expectOnScreen(&hud->controlPanel(), "HUD control panel");
  // The HUD control panel leaves the menus, the session and hand lists and
  // the middle of the replayer's table (its board and pot) in view.
  const QRect panel = hud->controlPanel().frameGeometry();
  const QWidget& lists = window.sessionBrowser();
  EXPECT_FALSE(panel.intersects(QRect(lists.mapToGlobal(QPoint()), lists.size())));
  EXPECT_FALSE(panel.intersects(
      QRect(window.menuBar()->mapToGlobal(QPoint()), window.menuBar()->size())));
  const QRect pane(window.replayerPane().mapToGlobal(QPoint()), window.replayerPane().size());
  EXPECT_GE(panel.left(), pane.left() + pane.width() / 2)
      << "over the table (panel at " << panel.left() << ", pane " << pane.left() << "+"
      << pane.width() << ")";

  // The HUD's data panels, placed where a click at the screen's far corner
  // puts them.
  hud::HudDataPanels& panels = hud->dataPanels();
  panels.placePlayerPanel(available().bottomRight() - QPoint(5, 5));
  panels.updatePlayer({}, true);
  expectOnScreen(panels.averageWindow(), "player panel");
  panels.turnOffPlayerPanel();
  panels.placeTablePanel(QPoint(available().right() + 200, available().bottom() - 5));
  panels.updateTable({}, true);
  expectOnScreen(panels.tableWindow(), "table panel");
  panels.turnOffTablePanel();

  window.trigger(MainWindow::Command::ShowPreferences);
  expectOnScreen(c.preferencesWindow(), "preferences window");
  c.preferencesWindow()->hide();

  // The question before a large import, asked from the import's side.
  std::atomic<bool> answered{false};
  std::thread asker([&] {
    c.importWindows().promptUserToAddNewSessions(360, 3600);
    answered = true;
  });
  EXPECT_TRUE(waitUntil([&] { return c.importWindows().openPrompt() != nullptr; }, drain));
  expectOnScreen(c.importWindows().openPrompt(), "new-sessions question");
  click(c.importWindows().openPrompt(), "Later");
  EXPECT_TRUE(waitUntil([&] { return answered.load(); }, drain));
  asker.join();

  c.importWindows().showAddingWindow(120);
  expectOnScreen(c.importWindows().addingWindow(), "progress window");
  c.importWindows().endAdding();

  window.showPane(MainWindow::ResultsPane);
  ASSERT_NE(c.paneHosting(), nullptr);
  panes::ResultsPaneWidget& results = c.paneHosting()->resultsPane();
  // The results pane's Bankroll... button.
  for (QToolButton* b : results.findChildren<QToolButton*>())
    if (b->text() == "Bankroll...") b->click();
  panes::BankrollWindow& bankroll = results.bankrollWindow();
  expectOnScreen(&bankroll, "bankroll window");
  whenModal([](QDialog& d) { expectOnScreen(&d, "deposit window"); });
  bankroll.deposit();
  whenModal([](QDialog& d) { expectOnScreen(&d, "withdrawal window"); });
  bankroll.withdraw();
  bankroll.hide();
  window.showPane(MainWindow::ReplayerPane);
}

// File > Print... on the pane in front, then its "Options >>": the dialog
// grows, and stays on the screen as it does, its buttons in view.
void printDialogFits(WickController& c) {
  bool grown = false;
  whenModal([&](QDialog& d) {
    expectOnScreen(&d, "print dialog");
    QAbstractButton* options = nullptr;
    for (QAbstractButton* b : d.findChildren<QAbstractButton*>())
      if (b->isVisible() && b->text().contains("Options")) options = b;
    ASSERT_NE(options, nullptr) << "no Options button";
    const QSize before = d.size();
    options->click();
    grown = waitUntil([&] { return d.height() > before.height(); }, drain);
    expectOnScreen(&d, "print dialog with its options");
    if (const char* renders = std::getenv("TARNWICK_RENDERS")) {
      fs::create_directories(renders);
      QGuiApplication::primaryScreen()->grabWindow(0).save(
          QString::fromStdString((fs::path(renders) / "print-options.png").string()));
    }
    for (QAbstractButton* b : d.findChildren<QAbstractButton*>()) {
      if (!b->isVisible() || b->text().remove('&') != "Cancel") continue;
      expectOnScreen(b->window(), "print dialog's buttons");
      const QRect button(b->mapToGlobal(QPoint()), b->size());
      EXPECT_TRUE(available().contains(button))
          << "Cancel at " << button.y() << "+" << button.height();
    }
  });
  c.menuHosting().printwindow();
  EXPECT_TRUE(grown) << "the options did not show";
}

// A negative amount typed in the deposit window, as the player types it
// ("-25,5" on a German desktop): the window stays open and says, whole and
// in view, what to type instead.
void negativeDepositSaysWhatToType(WickController& c) {
  MainWindow& window = *c.mainWindow();
  window.showPane(MainWindow::ResultsPane);
  panes::ResultsPaneWidget& results = c.paneHosting()->resultsPane();
  // The heroes the bankroll offers come with the pane's run.
  ASSERT_TRUE(waitUntil(
      [&] {
        auto p = results.pane().published();
        return p && !p->result.heroNames.empty() && results.pane().pending() == 0 &&
               results.displayed() == p;
      },
      drain));
  for (QToolButton* b : results.findChildren<QToolButton*>())
    if (b->text() == "Bankroll...") b->click();
  panes::BankrollWindow& bankroll = results.bankrollWindow();
  std::string said;
  whenModal([&](QDialog& d) {
    auto* dialog = dynamic_cast<panes::AdjustmentDialog*>(&d);
    ASSERT_NE(dialog, nullptr);
    QLineEdit* amount = dialog->amountField();
    amount->setFocus();
    QTest::keyClicks(amount, QLocale().decimalPoint() == "," ? "-25,5" : "-25.5");
    QPushButton* ok = nullptr;
    for (QPushButton* b : d.findChildren<QPushButton*>())
      if (b->text().remove('&') == "OK") ok = b;
    ASSERT_NE(ok, nullptr);
    ok->click();
    drain();
    EXPECT_TRUE(d.isVisible());
    const QString text = dialog->shownMessage();
    said = text.toStdString();
    QLabel* shown = nullptr;
    for (QLabel* l : d.findChildren<QLabel*>())
      if (l->isVisible() && l->text() == text) shown = l;
    ASSERT_NE(shown, nullptr) << said;
    // Every line of it in the window.
    const QRect need = shown->fontMetrics().boundingRect(
        QRect(0, 0, shown->width(), 10000), Qt::TextWordWrap | Qt::AlignLeft, text);
    EXPECT_LE(need.height(), shown->height()) << said;
    EXPECT_TRUE(d.rect().contains(QRect(shown->mapTo(&d, QPoint()), shown->size()))) << said;
    expectOnScreen(&d, "deposit window with its refusal");
    if (const char* renders = std::getenv("TARNWICK_RENDERS")) {
      fs::create_directories(renders);
      QGuiApplication::primaryScreen()->grabWindow(0).save(
          QString::fromStdString((fs::path(renders) / "deposit-refusal.png").string()));
    }
  });
  bankroll.deposit();
  EXPECT_NE(said.find("without"), std::string::npos) << said;
  EXPECT_NE(said.find("Withdraw"), std::string::npos) << said;
  bankroll.hide();
  window.showPane(MainWindow::ReplayerPane);
}

// The main window at its smallest, the replayer's table at the end of a
// street: the hand's title and the pot's lines read whole, and the status
// line stays on the table. With
// TARNWICK_RENDERS set to a folder, the screen is written there as
// replayer-smallest-<screen>.png.
void replayerReadsAtTheSmallestWindow(WickController& c, const std::string& screenName) {
  MainWindow& window = *c.mainWindow();
  window.showPane(MainWindow::ReplayerPane);
  window.resize(window.minimumSizeHint().expandedTo(window.minimumSize()));
  expectOnScreen(&window, "main window at its smallest");
  window.activateWindow();
  replayer::ReplayerPane& pane = window.replayerPane();
  // The welcome banner gone (it fades a few seconds after the start).
  ASSERT_TRUE(waitUntil(
      [&] { return pane.table().layers()[replayer::layer::kWelcomeBanner].opacity == 0; },
      [] { QTest::qWait(50); }));
  window.sessionBrowser().selectSessionRow(0, false);
  ASSERT_TRUE(waitUntil([&] { return pane.replayer().hasSession(); }, drain));
  pane.selecthand(1);
  pane.nextprevstreet(1);
  ASSERT_TRUE(waitUntil([&] { return !pane.equityPending(); }, drain));
  pane.scene().finishAnimations();
  for (int k = 0; k < 10; ++k) drain();
  replayer::TableScene& scene = pane.scene();
  const double least = scene.leastTextSize();

  const replayer::TableScene::DrawnText title = scene.handTitle();
  ASSERT_FALSE(title.lines.isEmpty());
  EXPECT_EQ(title.lines.join(' ').toStdString(), pane.table().extras().handName);
  for (const QString& line : title.lines)
    EXPECT_LE(QFontMetricsF(title.font).horizontalAdvance(line), title.box.width())
        << "the title \"" << line.toStdString() << "\" is cut at " << title.font.pixelSize()
        << " pixels";
  int potLines = 0;
  const QFontMetricsF pot(themeFont(std::max(11.0, std::ceil(least)), true));
  for (const auto& [box, text] : scene.potLines()) {
    if (text.isEmpty()) continue;
    ++potLines;
    EXPECT_LE(pot.horizontalAdvance(text), box.width()) << "the pot line \"" << text.toStdString()
                                                       << "\" is cut";
  }
  EXPECT_GT(potLines, 0);
  // The status line under the table (the launch's import) ends on the
  // table: a message longer than its box loses its end, not half a line.
  const replayer::TableScene::DrawnText status = scene.statusLine();
  ASSERT_FALSE(pane.tableMessage().isEmpty());
  ASSERT_FALSE(status.lines.isEmpty());
  EXPECT_LE(status.box.top() + status.lines.size() * status.lineHeight,
            scene.sceneRect().bottom() + 0.5)
      << status.lines.size() << " lines of the status line \""
      << status.lines.join(' ').toStdString() << "\" reach past the table's bottom";

  // The HUD's boxes on this table leave every player's name in view: no
  // box lies over the ink of a name, on the screen.
  hud::HudController* hud = c.hudHosting().controller();
  ASSERT_NE(hud, nullptr);
  const hud::HudOverlay& overlay = hud->overlay();
  ASSERT_TRUE(waitUntil(
      [&] {
        const auto* snap = overlay.snapshot().get();
        return snap && !snap->tables.empty() && snap->tables[0].replayer &&
               !overlay.scene().panelRects().empty();
      },
      drain))
      << "no HUD over the replayer's table";
  replayer::TableView& view = pane.view();
  std::vector<std::pair<std::string, QRectF>> names;
  for (int slot = 0; slot < replayer::kSeats; ++slot) {
    const replayer::LayerItem* item = scene.layerItem(replayer::layer::kName + slot);
    if (!item || !item->isVisible() || item->opacity() == 0 || item->blank()) continue;
    const std::vector<replayer::LayerItem::DrawnLine> lines = item->drawnLines();
    if (lines.empty()) continue;
    QString name;
    for (const auto& run : lines.front().runs) name += run.first;
    const QRectF ink = item->mapRectToScene(lines.front().textRect);
    const QRect onView = view.mapFromScene(ink).boundingRect();
    names.emplace_back(name.trimmed().toStdString(),
                       QRectF(view.viewport()->mapToGlobal(onView.topLeft()), onView.size()));
  }
  std::vector<std::string> seen;
  for (const auto& n : names) seen.push_back(n.first);
  for (const char* expected : {"sable_fox", "mintleaf"})
    EXPECT_NE(std::find(seen.begin(), seen.end(), expected), seen.end())
        << expected << " not among the names drawn";
  for (const hud::RectF& r : overlay.scene().panelRects()) {
    const QRectF box(r.x, r.y, r.w, r.h);
    for (const auto& [name, ink] : names)
      EXPECT_FALSE(box.intersects(ink))
          << "a HUD box at " << r.x << "," << r.y << " " << r.w << "x" << r.h << " lies over \""
          << name << "\" at " << ink.x() << "," << ink.y() << " " << ink.width() << "x"
          << ink.height();
  }

  if (const char* renders = std::getenv("TARNWICK_RENDERS")) {
    fs::create_directories(renders);
    std::string file = "replayer-smallest-" + screenName + ".png";
    for (char& ch : file)
      if (ch == ' ' || ch == ',') ch = '-';
    QGuiApplication::primaryScreen()->grabWindow(0).save(
        QString::fromStdString((fs::path(renders) / file).string()));
  }
}

// What an item of the replayer's table draws, alone, as its view shows
// it: the rectangle round its pixels, on the screen (empty when it draws
// nothing there).
QRect inkOnScreen(QGraphicsItem& item, QGraphicsView& view) {
  QWidget* viewport = view.viewport();
  const QRect within =
      view.mapFromScene(item.sceneBoundingRect()).boundingRect().adjusted(-2, -2, 2, 2) &
      viewport->rect();
  if (within.isEmpty()) return {};
  QImage image(viewport->size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHints(view.renderHints());
  p.setTransform(item.sceneTransform() * view.viewportTransform());
  QStyleOptionGraphicsItem option;
  option.exposedRect = item.boundingRect();
  item.paint(&p, &option, viewport);
  p.end();
  QRect ink;
  for (int y = within.top(); y <= within.bottom(); ++y)
    for (int x = within.left(); x <= within.right(); ++x)
      if (qAlpha(image.pixel(x, y)) > 16) ink |= QRect(x, y, 1, 1);
  if (ink.isEmpty()) return {};
  return QRect(viewport->mapToGlobal(ink.topLeft()), ink.size());
}

bool drawnOnTable(const QGraphicsItem* item) {
  const auto* layer = dynamic_cast<const replayer::LayerItem*>(item);
  return item && item->isVisible() && item->opacity() > 0.01 && !(layer && layer->blank());
}

std::string rectText(const QRect& r) {
  return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) +
         "x" + std::to_string(r.height());
}

// The replayer's header and the hero's seat, the main window at its
// smallest and at 960x600, 1366x768 and 1600x1000 (as far as the screen lets it),
// through the first hands of every demonstration session: the header's
// texts lie clear of one another, in screen pixels, and so do the seats'
// texts and the header's; no bet amount, no text
// of another seat and no HUD box lies over the hero's seat; and the welcome
// title, shown as the start-up shows it, reads whole at every size. With
// TARNWICK_RENDERS set to a folder, each size's table with the welcome
// title is written there as replayer-header-<screen>-<size>.png.
void replayerHeaderAndHeroSeatStayClear(WickController& c, const std::string& screenName) {
  MainWindow& window = *c.mainWindow();
  window.showPane(MainWindow::ReplayerPane);
  window.activateWindow();
  replayer::ReplayerPane& pane = window.replayerPane();
  replayer::TableScene& scene = pane.scene();
  replayer::TableView& view = pane.view();
  hud::HudController* hud = c.hudHosting().controller();
  ASSERT_NE(hud, nullptr);
  const hud::HudOverlay& overlay = hud->overlay();
  auto* sessions = window.findChild<QTableView*>("session_table");
  ASSERT_NE(sessions, nullptr);
  const int sessionCount = static_cast<int>(sessions->model()->rowCount());
  ASSERT_GE(sessionCount, 4);
  const QSize least = window.minimumSizeHint().expandedTo(window.minimumSize());
  const struct {
    const char* name;
    QSize size;
  } sizes[] = {{"smallest", least}, {"960x600", {960, 600}}, {"1366x768", {1366, 768}}, {"1600x1000", {1600, 1000}}};
  auto settle = [] {
    for (int k = 0; k < 10; ++k) drain();
  };
  auto resizeTo = [&](QSize size) {
    window.resize(size);
    expectOnScreen(&window, "main window");
    settle();
  };
  auto headerIsClear = [&] {
    std::vector<std::pair<QString, QRect>> texts;
    for (QGraphicsItem* item : scene.headerItems()) {
      if (!drawnOnTable(item)) continue;
      const QRect ink = inkOnScreen(*item, view);
      if (!ink.isEmpty()) texts.emplace_back(QString::number(texts.size()), ink);
    }
    EXPECT_GE(texts.size(), 2u) << "the header shows less than the hand's title and the hero's";
    for (std::size_t i = 0; i < texts.size(); ++i)
      for (std::size_t j = i + 1; j < texts.size(); ++j)
        EXPECT_FALSE(texts[i].second.intersects(texts[j].second))
            << "header texts " << i << " and " << j << " overlap: " << rectText(texts[i].second)
            << " and " << rectText(texts[j].second);
  };

  // The seats' texts (names and stacks, actions, chances, bet and won
  // amounts, made hands) lie clear of one another and of the header's: two
  // inks may touch at a corner (by two pixels at most, as the compact
  // seat's lines are set), never cross.
  auto tableTextsAreClear = [&] {
    std::vector<std::pair<std::string, QRect>> inks;
    const std::pair<const char*, int> families[] = {
        {"name", replayer::layer::kName},         {"action", replayer::layer::kBet},
        {"win %", replayer::layer::kWinPercent},  {"tie %", replayer::layer::kTiePercent},
        {"win", replayer::layer::kWinLabel},      {"tie", replayer::layer::kTieLabel},
        {"bet", replayer::layer::kChipText},      {"won", replayer::layer::kWinChipsText},
        {"made hand", replayer::layer::kMadeHandText}};
    for (const auto& [family, first] : families)
      for (int slot = 0; slot < replayer::kSeats; ++slot) {
        replayer::LayerItem* item = scene.layerItem(first + slot);
        if (!drawnOnTable(item)) continue;
        for (const auto& line : item->drawnLines()) {
          const QRect r = view.mapFromScene(item->mapRectToScene(line.textRect)).boundingRect();
          if (!r.isEmpty())
            inks.emplace_back(std::string(family) + " of slot " + std::to_string(slot),
                              QRect(view.viewport()->mapToGlobal(r.topLeft()), r.size()));
        }
      }
    int header = 0;
    for (QGraphicsItem* item : scene.headerItems()) {
      ++header;
      if (!drawnOnTable(item)) continue;
      const QRect ink = inkOnScreen(*item, view);
      if (!ink.isEmpty()) inks.emplace_back("header text " + std::to_string(header), ink);
    }
    for (std::size_t i = 0; i < inks.size(); ++i)
      for (std::size_t j = i + 1; j < inks.size(); ++j) {
        const QRect both = inks[i].second & inks[j].second;
        if (inks[i].first == inks[j].first) continue;  // a name's two lines
        EXPECT_FALSE(both.width() > 2 && both.height() > 2)
            << "the " << inks[i].first << " at " << rectText(inks[i].second) << " and the "
            << inks[j].first << " at " << rectText(inks[j].second) << " overlap";
      }
  };

  for (const auto& [sizeName, size] : sizes) {
    SCOPED_TRACE(sizeName);
    resizeTo(size);
    for (int row = 0; row < sessionCount; ++row) {
      SCOPED_TRACE("session " + std::to_string(row));
      window.sessionBrowser().selectSessionRow(row, false);
      ASSERT_TRUE(waitUntil([&] { return pane.replayer().hasSession(); }, drain));
      // The HUD over this table, as large as it is drawn now.
      const QRect drawn = view.mapFromScene(view.sceneRect()).boundingRect();
      ASSERT_TRUE(waitUntil(
          [&] {
            const auto* snap = overlay.snapshot().get();
            if (!snap || snap->tables.empty() || !snap->tables[0].replayer) return false;
            const hud::HudTable& t = snap->tables[0];
            return t.sessionId == pane.replayer().sessionId() &&
                   std::lround(t.window.w) == drawn.width() &&
                   std::lround(t.window.h) == drawn.height() &&
                   !overlay.scene().panelRects().empty();
          },
          drain))
          << "no HUD over the replayer's table";
      const int hands = std::min(6, pane.replayer().handCount());
      for (int hand = 1; hand <= hands; ++hand) {
        for (int at = 0; at < (hand == 1 ? 3 : 1); ++at) {
          SCOPED_TRACE("hand " + std::to_string(hand) + " position " + std::to_string(at));
          if (at == 0) pane.selecthand(hand);
          if (at == 1) pane.nextprevstreet(1);
          if (at == 2) pane.gotoendofhand();
          ASSERT_TRUE(waitUntil([&] { return !pane.equityPending(); }, drain));
          scene.finishAnimations();
          settle();
          headerIsClear();
          tableTextsAreClear();
          // The hero's seat, and what may not lie over it.
          const replayer::ReplayerState& state = pane.replayer().state();
          ASSERT_GE(state.heroSeat, 0);
          const int hero = state.seatSlots[static_cast<std::size_t>(state.heroSeat)];
          ASSERT_GE(hero, 0);
          QGraphicsItem* plate = scene.layerItem(replayer::layer::kBackground + hero);
          const QRect seat = inkOnScreen(*plate, view);
          ASSERT_FALSE(seat.isEmpty());
          std::vector<std::pair<std::string, QGraphicsItem*>> others;
          for (int slot = 0; slot < replayer::kSeats; ++slot) {
            others.emplace_back("bet amount of slot " + std::to_string(slot),
                                scene.layerItem(replayer::layer::kChipText + slot));
            others.emplace_back("amount won by slot " + std::to_string(slot),
                                scene.layerItem(replayer::layer::kWinChipsText + slot));
            if (slot == hero) continue;
            others.emplace_back("name of slot " + std::to_string(slot),
                                scene.layerItem(replayer::layer::kName + slot));
            others.emplace_back("action of slot " + std::to_string(slot),
                                scene.layerItem(replayer::layer::kBet + slot));
          }
          for (const auto& [what, item] : others) {
            if (!drawnOnTable(item)) continue;
            const QRect ink = inkOnScreen(*item, view);
            EXPECT_FALSE(ink.intersects(seat))
                << "the " << what << " at " << rectText(ink) << " lies over the hero's seat at "
                << rectText(seat);
          }
          for (const hud::RectF& r : overlay.scene().panelRects()) {
            const QRectF box(r.x, r.y, r.w, r.h);
            EXPECT_FALSE(box.intersects(QRectF(seat)))
                << "a HUD box at " << r.x << "," << r.y << " " << r.w << "x" << r.h
                << " lies over the hero's seat at " << rectText(seat);
          }
        }
      }
    }
  }

  // The welcome title as the start-up shows it (once the start-up's own has
  // been erased, 15 seconds after the launch), whole at every size.
  ASSERT_TRUE(waitUntil([&] { return pane.tableBannerMessage().isEmpty(); },
                        [] { QTest::qWait(100); }, std::chrono::seconds(30)));
  window.setTableBannerMessage(QString::fromUtf8(kWelcomeBanner));
  window.sessionBrowser().selectSessionRow(0, false);
  pane.selecthand(1);
  ASSERT_TRUE(waitUntil([&] { return !pane.equityPending(); }, drain));
  for (const auto& [sizeName, size] : sizes) {
    SCOPED_TRACE(std::string("welcome, ") + sizeName);
    resizeTo(size);
    scene.finishAnimations();
    settle();
    headerIsClear();
    const replayer::TableScene::DrawnText banner = scene.banner();
    EXPECT_EQ(banner.lines.join('\n').toStdString(), kWelcomeBanner);
    for (const QString& line : banner.lines)
      EXPECT_LE(QFontMetricsF(banner.font).horizontalAdvance(line), banner.box.width())
          << "the welcome title is cut";
    QGraphicsItem* bannerItem = scene.headerItems().back();
    EXPECT_TRUE(drawnOnTable(bannerItem));
    const QRect ink = inkOnScreen(*bannerItem, view);
    const QRect shown(view.viewport()->mapToGlobal(QPoint()), view.viewport()->size());
    EXPECT_FALSE(ink.isEmpty());
    EXPECT_TRUE(shown.contains(ink)) << rectText(ink) << " outside " << rectText(shown);
    if (const char* renders = std::getenv("TARNWICK_RENDERS")) {
      fs::create_directories(renders);
      std::string file = "replayer-header-" + screenName + "-" + sizeName + ".png";
      for (char& ch : file)
        if (ch == ' ' || ch == ',') ch = '-';
      window.grab().save(QString::fromStdString((fs::path(renders) / file).string()));
    }
  }
}

// A data folder left by an earlier database version: 110 months of
// sessions-store shards and the three single-file stores, each stamped with
// the version before this one.
void earlierVersionFolder(const fs::path& data) {
  std::vector<std::string> paths;
  for (int m = 0; m < 110; ++m)
    paths.push_back((data / ShardKey{2005 + m / 12, m % 12 + 1, 1}.relativePath()).string());
  const StoreKind singles[] = {StoreKind::Index, StoreKind::Statistics, StoreKind::Results};
  for (StoreKind k : singles) paths.push_back((data / std::string(storeRelativePath(k))).string());
  for (std::size_t i = 0; i < paths.size(); ++i) {
    const StoreKind kind = i < 110 ? StoreKind::Sessions : singles[i - 110];
    StoreOpenResult r = openStoreFile(paths[i], kind, true, "test");
    ASSERT_EQ(r.status, StoreStatus::Ok) << paths[i];
    ASSERT_TRUE(r.connection.setUserVersion(databaseVersion() - 1, "test"));
  }
}

void rebuildQuestionFits(ControllerRig& rig) {
  fs::create_directories(rig.dataFolder);
  earlierVersionFolder(rig.dataFolder);
  rig.realStores = true;
  rig.realRebuildQuestion = true;
  std::string text, status;
  MainWindow* window = nullptr;
  whenModal([&](QDialog& d) {
    expectOnScreen(&d, "rebuild question");
    if (auto* box = qobject_cast<QMessageBox*>(&d)) text = box->text().toStdString();
    if (window) status = window->statusBar()->currentMessage().toStdString();
  });
  WickController& c = rig.launch();
  window = c.mainWindow();
  ASSERT_TRUE(waitUntil([&] { return !text.empty(); }, drain));
  const std::string sentence =
      "The data folder was made by an earlier version of Tarnwick; its 113 stores are rebuilt "
      "once.";
  EXPECT_EQ(text, sentence);
  // The status line tells it once.
  EXPECT_NE(status.find(sentence), std::string::npos) << status;
  EXPECT_EQ(status.find(sentence), status.rfind(sentence)) << status;
  c.quit();
}

struct Screen {
  const char* name;
  int number;  // the X screen of the server
  const char* scale;
  const char* fontDpi;
  std::vector<const char*> cases;
  const char* language = nullptr;  // the desktop's (LANG and LC_ALL)
};

}  // namespace

// One screen's cases, in this process (started by the test below).
TEST(DISABLED_ScreenFitRun, OnThisScreen) {
  const std::string cases = env("TARNWICK_FIT_CASES");
  if (cases.empty()) GTEST_SKIP() << "started by ScreenFit.EveryWindowFitsTheScreen";
  qtTestApp();
  auto has = [&](const char* c) { return cases.find(c) != std::string::npos; };
  if (has("keep")) {
    // A place kept on a large screen: the main window far right and low,
    // the preferences window beside it.
    ControllerRig rig;
    WickController& c = rig.launch();
    c.mainWindow()->setGeometry(QRect(60, 70, 1520, 900));
    expectOnScreen(c.mainWindow(), "main window on the large screen");
    c.mainWindow()->trigger(MainWindow::Command::ShowPreferences);
    c.preferencesWindow()->move(available().right() - c.preferencesWindow()->width() - 20,
                                available().bottom() - c.preferencesWindow()->height() - 30);
    expectOnScreen(c.preferencesWindow(), "preferences window on the large screen");
    c.quit();
    writePrefs(rig.prefs->values, env("TARNWICK_FIT_PREFS"));
  }
  if (has("first")) {
    ControllerRig rig;
    WickController& c = firstLaunch(rig);
    everyWindowFits(c);
    c.quit();
  }
  if (has("kept")) {
    ControllerRig rig;
    rig.storedPrefs = readPrefs(env("TARNWICK_FIT_PREFS"));
    ASSERT_TRUE(rig.storedPrefs.count("NSWindow Frame main"));
    WickController& c = rig.launch();
    expectOnScreen(c.mainWindow(), "main window kept on a larger screen");
    c.mainWindow()->trigger(MainWindow::Command::ShowPreferences);
    expectOnScreen(c.preferencesWindow(), "preferences window kept on a larger screen");
    c.quit();
  }
  if (has("rebuild")) {
    ControllerRig rig;
    rebuildQuestionFits(rig);
  }
  if (has("print") || has("deposit") || has("replayer") || has("header")) {
    ControllerRig rig;
    WickController& c = firstLaunch(rig);
    expectOnScreen(c.mainWindow(), "main window");
    if (has("replayer")) replayerReadsAtTheSmallestWindow(c, env("TARNWICK_FIT_SCREEN"));
    if (has("header")) replayerHeaderAndHeroSeatStayClear(c, env("TARNWICK_FIT_SCREEN"));
    if (has("print")) printDialogFits(c);
    if (has("deposit")) negativeDepositSaysWhatToType(c);
    c.quit();
  }
}

// The screens and their cases, each screen's in a process of its own on one
// X server; a failing process's output is shown.
TEST(ScreenFit, EveryWindowFitsTheScreen) {
  using hud::testing::Openbox;
  const std::vector<Screen> screens = {
      {"1600x1000", 3, nullptr, nullptr, {"keep", "header"}},
      {"1366x768", 0, nullptr, nullptr, {"first", "kept", "rebuild"}},
      {"1280x720", 1, nullptr, nullptr, {"first", "rebuild"}},
      {"2732x1536 at a scale of 2", 2, "2", nullptr, {"first"}},
      {"1600x1000 with larger text", 3, nullptr, "144", {"first", "header"}},
      {"1366x768 with larger text, in German", 0, nullptr, "144", {"replayer", "print", "deposit"},
       kGermanLocale},
  };
  const char* sizes[] = {"1366x768x24", "1280x720x24", "2732x1536x24", "1600x1000x24"};
  // The server with four screens.
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  std::vector<std::string> args = {"/usr/bin/Xvfb", "-displayfd", std::to_string(fds[1]),
                                   "+extension", "COMPOSITE", "-nolisten", "tcp", "-noreset"};
  for (int s = 0; s < 4; ++s) {
    args.push_back("-screen");
    args.push_back(std::to_string(s));
    args.push_back(sizes[s]);
  }
  if (::access(args[0].c_str(), X_OK) != 0) GTEST_SKIP() << "Xvfb is not installed";
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t server = -1;
  ASSERT_EQ(posix_spawn(&server, argv[0], &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  std::string number;
  char buf[16];
  ssize_t n;
  while (number.find('\n') == std::string::npos && (n = ::read(fds[0], buf, sizeof buf)) > 0)
    number.append(buf, static_cast<std::size_t>(n));
  ::close(fds[0]);
  struct StopServer {
    pid_t pid;
    ~StopServer() {
      ::kill(pid, SIGTERM);
      int status = 0;
      ::waitpid(pid, &status, 0);
    }
  } stop{server};
  while (!number.empty() && (number.back() == '\n' || number.back() == ' ')) number.pop_back();
  ASSERT_FALSE(number.empty()) << "Xvfb did not come up";
  const std::string display = ":" + number;
  std::vector<std::unique_ptr<Openbox>> managers;
  for (int s = 0; s < 4; ++s) {
    managers.push_back(std::make_unique<Openbox>(display + "." + std::to_string(s)));
    ASSERT_TRUE(managers.back()->running()) << managers.back()->why();
  }

  ScratchDir dir;
  const std::string prefs = (dir / "kept.prefs").string();
  for (const Screen& screen : screens) {
    SCOPED_TRACE(screen.name);
    std::string cases;
    for (const char* c : screen.cases) cases += std::string(c) + " ";
    std::vector<std::string> e = environmentWithout([&](const std::string& v) {
      return startsWith(v, "DISPLAY=") || startsWith(v, "QT_") ||
             (screen.language && (startsWith(v, "LANG=") || startsWith(v, "LC_")));
    });
    e.push_back("DISPLAY=" + display + "." + std::to_string(screen.number));
    e.push_back("QT_QPA_PLATFORM=xcb");
    e.push_back("TARNWICK_FIT_CASES=" + cases);
    e.push_back(std::string("TARNWICK_FIT_SCREEN=") + screen.name);
    e.push_back("TARNWICK_FIT_PREFS=" + prefs);
    if (screen.scale) e.push_back(std::string("QT_SCALE_FACTOR=") + screen.scale);
    if (screen.fontDpi) e.push_back(std::string("QT_FONT_DPI=") + screen.fontDpi);
    if (screen.language) {
      e.push_back(std::string("LANG=") + screen.language);
      e.push_back(std::string("LC_ALL=") + screen.language);
    }
    runAgainWith("DISABLED_ScreenFitRun.OnThisScreen", std::move(e), dir / "run.out");
  }
}

}  // namespace tarnwick::testing
