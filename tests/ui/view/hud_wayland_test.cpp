// The HUD in a Wayland session, as GNOME gives one: the test starts GNOME's
// compositor (mutter) headless with a virtual monitor and XWayland, and runs
// itself again inside that session with QT_QPA_PLATFORM unset, as a
// player's desktop starts the program. Inside, the program's own platform
// choice is made as at start-up; three Full Tilt tables stand in for the
// client's windows (X11 windows with the client's class and real table
// titles, whose hand-history files grow), and the real main window starts
// beside them with the HUD on. Each table gets its panels, in a window
// inside the table's own, within the table and drawn: the pixels of the
// table window show them. Pictures of the three tables go to
// $TARNWICK_RENDER_DIR (default /tmp/tarnwick-hud-renders).
//
// Skipped, saying what to install, where mutter, XWayland, dbus-run-session
// or Qt's Wayland plugin is missing (scripts/hud-wayland installs them and
// runs this test).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPainter>
#include <QWindow>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/HudHosting.h"
#include "app/ImportWindows.h"
#include "app/MainWindow.h"
#include "app/PlatformChoice.h"
#include "app/WickController.h"
#include "common/WaitFor.h"
#include "hud/HudScene.h"
#include "hud/HudSnapshot.h"
#include "hud/view/HudController.h"
#include "hud/view/HudOverlay.h"
#include "hud/view/support/XServer.h"
#include "import/HeadlessImport.h"
#include "ui/support/ControllerFixture.h"
#include "ui/support/QtTestApp.h"

extern char** environ;

namespace tarnwick::testing {
namespace {

namespace fs = std::filesystem;
using hud::testing::StandIn;

constexpr const char* kInner = "TARNWICK_WAYLAND_INNER";

void drain() { QCoreApplication::processEvents(QEventLoop::AllEvents, 20); }

// Three Full Tilt cash tables the hero plays, at the client's default
// table size.
struct FullTiltTable {
  const char* name;
  const char* villain;
  int x, y;
};
const FullTiltTable kTables[] = {
    {"Aldo", "Anna", 20, 20},
    {"Brisa", "Carl", 820, 20},
    {"Corvo", "Dora", 20, 420},
};
constexpr int kTableWidth = 794, kTableHeight = 569;

std::string tableTitle(const FullTiltTable& t) {
  return std::string(t.name) + " - $0.05/$0.10 - No Limit Hold'em - Logged In As Hero";
}

// One hand as the Full Tilt client writes it: the villain on the button
// folds, the small blind folds, the hero's big blind takes the pot.
std::string fullTiltHand(const FullTiltTable& t, long long game, int hand) {
  char clock[32];
  std::snprintf(clock, sizeof clock, "20:%02d:%02d", 10 + hand / 60, hand % 60);
  const std::string v = t.villain;
  std::string s = "Full Tilt Poker Game #" + std::to_string(game) + ": Table " + t.name +
                  " - $0.05/$0.10 - No Limit Hold'em - " + clock + " ET - 2009/05/12\n";
  s += "Seat 1: Bob ($10)\nSeat 3: Hero ($10)\nSeat 5: " + v + " ($10)\n";
  s += "Bob posts the small blind of $0.05\nHero posts the big blind of $0.10\n";
  s += "The button is in seat #5\n*** HOLE CARDS ***\nDealt to Hero [Ah Kd]\n";
  s += v + " folds\nBob folds\nUncalled bet ($0.05) returned to Hero\nHero mucks\n";
  s += "Hero wins the pot ($0.10)\n*** SUMMARY ***\nTotal pot $0.10 | Rake $0\n";
  s += "Seat 1: Bob (small blind) folded before the Flop\n";
  s += "Seat 3: Hero (big blind) collected ($0.10), mucked\n";
  s += "Seat 5: " + v + " (button) didn't bet (folded)\n\n\n";
  return s;
}

// The client appends each hand to its table's file as it is played.
class Clients {
 public:
  explicit Clients(fs::path folder) : folder_(std::move(folder)) {
    fs::create_directories(folder_);
  }
  void play(std::size_t table, int hands) {
    const FullTiltTable& t = kTables[table];
    std::ofstream out(folder_ / ("FT20090512 " + std::string(t.name) +
                                 " - $0.05-$0.10 - No Limit Hold'em.txt"),
                      std::ios::binary | std::ios::app);
    for (int i = 0; i < hands; ++i, ++played_[table])
      out << fullTiltHand(t, 8100000000LL + 1000 * static_cast<long long>(table) + played_[table],
                          played_[table]);
  }

 private:
  fs::path folder_;
  int played_[3] = {};
};

// A table's picture: felt, rail and the table's name.
QImage tablePicture(const char* name) {
  QImage img(kTableWidth, kTableHeight, QImage::Format_RGB32);
  img.fill(QColor(20, 22, 26));
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(58, 40, 26));
  p.drawEllipse(QRectF(50, 70, 694, 420));
  p.setBrush(QColor(24, 96, 56));
  p.drawEllipse(QRectF(72, 92, 650, 376));
  p.setPen(QColor(230, 230, 230));
  p.drawText(QRectF(0, 8, kTableWidth, 20), Qt::AlignCenter, QString::fromLatin1(name));
  return img;
}

// A window's own pixels (with its child windows), 0x00RRGGBB.
QImage windowPixels(xcb_connection_t* c, xcb_window_t w, int width, int height) {
  auto* r = xcb_get_image_reply(
      c,
      xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, w, 0, 0, static_cast<std::uint16_t>(width),
                    static_cast<std::uint16_t>(height), ~0u),
      nullptr);
  QImage img;
  if (r && xcb_get_image_data_length(r) >= width * height * 4)
    img = QImage(xcb_get_image_data(r), width, height, QImage::Format_RGB32).copy();
  std::free(r);
  return img;
}

QString renderFolder() {
  const QByteArray dir = qgetenv("TARNWICK_RENDER_DIR");
  const QString folder = dir.isEmpty() ? QDir::tempPath() + "/tarnwick-hud-renders" : QString(dir);
  QDir().mkpath(folder);
  return folder;
}

// ---------------------------------------------------------------- inside

// The program as a Wayland desktop starts it: the platform is chosen as at
// start-up, before the application exists.
QApplication& applicationAsAtStartUp() {
  static char name[] = "tarnwick";
  static char* argv[] = {name, nullptr};
  static const PlatformChoice choice = choosePlatform(processPlatformInputs(1, argv));
  static QtArguments arguments(1, argv, choice);
  static QApplication* app = [] {
    rememberPlatformChoice(choice);
    auto* a = new QApplication(arguments.argc(), arguments.argv());
    QApplication::setQuitOnLastWindowClosed(false);
    return a;
  }();
  return *app;
}

void runInsideTheSession() {
  // The session the compositor made: Wayland, with XWayland's display.
  ASSERT_NE(std::getenv("WAYLAND_DISPLAY"), nullptr);
  ASSERT_STREQ(std::getenv("XDG_SESSION_TYPE"), "wayland");
  ASSERT_EQ(std::getenv("QT_QPA_PLATFORM"), nullptr);
  const char* display = std::getenv("DISPLAY");
  ASSERT_NE(display, nullptr) << "the compositor started no XWayland";
  applicationAsAtStartUp();
  qtTestApp();
  ASSERT_EQ(QGuiApplication::platformName(), "xcb");

  ControllerRig rig;
  rig.realImport = true;
  const fs::path history = fs::path(rig.home) / "Documents" / "HandHistory";
  Clients clients(history);
  for (std::size_t t = 0; t < 3; ++t) clients.play(t, 3);
  {
    HeadlessImport before(rig.dataFolder, {history.string() + "/"});
    ASSERT_TRUE(before.run(ImportDriver::Sender::Menu, -1));
    before.finish();
  }
  StandIn screen(display, false);
  std::vector<xcb_window_t> tables;
  for (std::size_t t = 0; t < 3; ++t) {
    tables.push_back(screen.window("FullTiltPoker.exe", tableTitle(kTables[t]), kTables[t].x,
                                   kTables[t].y, kTableWidth, kTableHeight));
    const QImage picture = tablePicture(kTables[t].name);
    screen.paint(tables.back(), reinterpret_cast<const std::uint32_t*>(picture.constBits()),
                 kTableWidth, kTableHeight);
    clients.play(t, 2);
  }
  rig.storedPrefs = {{"hudstate", "1"}, {"hudcontrolon", "0"}};
  WickController& c = rig.launch();
  for (std::size_t t = 0; t < 3; ++t) clients.play(t, 1);
  ASSERT_TRUE(waitUntil([&] { return c.importWindows().openPrompt() != nullptr; }, drain));
  if (QMessageBox* prompt = c.importWindows().openPrompt())
    for (QAbstractButton* b : prompt->buttons())
      if (b->text() == "Import Now") b->click();

  hud::HudController* hud = c.hudHosting().controller();
  ASSERT_TRUE(hud && hud->isOn());
  const hud::HudOverlay& overlay = hud->overlay();
  // A table of the client in front, as the player's click on it makes it.
  screen.raise(tables[0]);
  auto panelsOverEveryTable = [&] {
    const auto snap = overlay.snapshot();
    if (!snap) return false;
    std::set<WId> parents;
    for (const hud::HudTable& t : snap->tables) {
      QWindow* panels = overlay.panelWindow(t.key);
      if (t.replayer || !panels || !panels->isVisible() || !panels->parent()) continue;
      parents.insert(panels->parent()->winId());
    }
    return parents == std::set<WId>(tables.begin(), tables.end());
  };
  auto seen = [&] {
    std::ostringstream text;
    const auto snap = overlay.snapshot();
    if (!snap) return std::string("no snapshot");
    text << "front " << snap->frontClient << "/" << snap->frontWindow << ", windows "
         << snap->windows.size() << ", tables " << snap->tables.size();
    return text.str();
  };
  ASSERT_TRUE(waitUntil(panelsOverEveryTable, drain)) << seen();

  // Each table's panels lie within its window and are drawn there.
  xcb_connection_t* x = xcb_connect(display, nullptr);
  ASSERT_EQ(xcb_connection_has_error(x), 0);
  const auto snap = overlay.snapshot();
  const hud::HudScene& scene = overlay.scene();
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(kTables[i].name);
    const hud::HudTable* table = nullptr;
    for (const hud::HudTable& t : snap->tables)
      if (t.window.title == tableTitle(kTables[i])) table = &t;
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->window.w, kTableWidth);
    EXPECT_EQ(table->window.h, kTableHeight);
    const std::array<int, 4> content = screen.content(tables[i]);
    EXPECT_EQ(table->window.x, content[0]);
    EXPECT_EQ(table->window.y, content[1]);
    QWindow* panels = overlay.panelWindow(table->key);
    ASSERT_NE(panels, nullptr);
    const QRect g = panels->geometry();  // within the table window
    EXPECT_GE(g.left(), 0);
    EXPECT_GE(g.top(), 0);
    EXPECT_LE(g.right(), kTableWidth - 1);
    EXPECT_LE(g.bottom(), kTableHeight - 1);

    // The panels' pixels: a panel's plate is dark where the felt was green.
    QImage shot;
    int drawn = 0, rects = 0;
    ASSERT_TRUE(waitUntil(
        [&] {
          shot = windowPixels(x, tables[i], kTableWidth, kTableHeight);
          drawn = rects = 0;
          for (const hud::SceneTable& part : scene.tables) {
            if (part.key != table->key) continue;
            for (const hud::RectF& r : scene.panelRects(part)) {
              ++rects;
              const QPoint centre(static_cast<int>(r.x + r.w / 2) - content[0],
                                  static_cast<int>(r.y + r.h / 2) - content[1]);
              const QImage plain = tablePicture(kTables[i].name);
              if (!shot.isNull() && shot.valid(centre) && plain.valid(centre) &&
                  shot.pixel(centre) != plain.pixel(centre))
                ++drawn;
            }
          }
          return rects > 0 && drawn == rects;
        },
        drain))
        << drawn << " of " << rects << " panels drawn";
    shot.save(renderFolder() + QString("/wayland-table-%1.png").arg(i + 1));
  }
  xcb_disconnect(x);
  c.quit();
}

// --------------------------------------------------------------- outside

bool installed(const char* path) { return ::access(path, X_OK) == 0; }

std::string onPath(const char* program) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/bin:/bin");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    const std::string p = dir + "/" + program;
    if (installed(p.c_str())) return p;
  }
  return {};
}

TEST(HudInAWaylandSession, TheHudIsDrawnOverThreeFullTiltTables) {
  if (std::getenv(kInner)) {
    runInsideTheSession();
    return;
  }
  const std::string mutter = onPath("mutter"), dbus = onPath("dbus-run-session");
  const std::string waylandPlugin =
      QLibraryInfo::path(QLibraryInfo::PluginsPath).toStdString() +
      "/platforms/libqwayland-generic.so";
  if (mutter.empty() || dbus.empty() || onPath("Xwayland").empty() ||
      !fs::exists(waylandPlugin))
    GTEST_SKIP() << "a Wayland session needs mutter, Xwayland, dbus-run-session and Qt's Wayland "
                    "plugin (apt-get install mutter xwayland dbus qt6-wayland; "
                    "scripts/hud-wayland installs them and runs this test)";

  ScratchDir scratch;
  const fs::path runtime = scratch.path() / "run";
  fs::create_directories(runtime);
  ::chmod(runtime.c_str(), 0700);
  const fs::path log = scratch.path() / "session.log";

  // The environment of a Wayland desktop: no platform named.
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string v = *e;
    const std::string name = v.substr(0, v.find('='));
    if (name == "QT_QPA_PLATFORM" || name == "DISPLAY" || name == "WAYLAND_DISPLAY" ||
        name == "XAUTHORITY" || name == "XDG_RUNTIME_DIR" || name == "XDG_SESSION_TYPE" ||
        name == "DBUS_SESSION_BUS_ADDRESS")
      continue;
    env.push_back(v);
  }
  env.push_back("XDG_RUNTIME_DIR=" + runtime.string());
  env.push_back("XDG_SESSION_TYPE=wayland");
  // mutter numbers its X displays from 1024 (as under a display manager),
  // away from the X servers of the other tests.
  env.push_back("RUNNING_UNDER_GDM=1");
  env.push_back(std::string(kInner) + "=1");
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::vector<std::string> args = {
      dbus, "--", mutter, "--headless", "--wayland", "--virtual-monitor", "1600x1000",
      "--wayland-display", "wayland-tarnwick", "--",
      fs::read_symlink("/proc/self/exe").string(),
      std::string("--gtest_filter=") + info->test_suite_name() + "." + info->name()};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attr, 0);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, dbus.c_str(), &actions, &attr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  ASSERT_EQ(rc, 0) << "dbus-run-session could not be started";

  // The compositor ends with the run inside it.
  int status = 0;
  const bool ended = waitUntil(
      [&] { return ::waitpid(pid, &status, WNOHANG) == pid; },
      [] { std::this_thread::sleep_for(std::chrono::milliseconds(50)); }, 4 * kEventLimit);
  if (!ended) {
    ::kill(-pid, SIGTERM);
    ::waitpid(pid, &status, 0);
  }
  std::ifstream in(log);
  const std::string output((std::istreambuf_iterator<char>(in)), {});
  ASSERT_TRUE(ended) << "the session did not end\n" << output;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
  EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}

}  // namespace
}  // namespace tarnwick::testing
