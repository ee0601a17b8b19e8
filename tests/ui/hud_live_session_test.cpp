// The HUD over a table being played follows the session whose file the
// client is writing. A table name lasts for years: an old session of the
// same table read again while the table is played (a folder of old files
// restored into the hand-history folder) becomes a live session too, and
// must not take the table's window: the HUD keeps drawing the figures of
// the session being played, and goes on following it as it grows.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QImage>
#include <QMessageBox>
#include <QPainter>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "app/HudHosting.h"
#include "app/ImportController.h"
#include "app/WickController.h"
#include "common/WaitFor.h"
#include "hud/HudScene.h"
#include "hud/view/HudController.h"
#include "hud/view/HudOverlay.h"
#include "ui/support/ControllerFixture.h"
#include "ui/support/HistoryTables.h"

namespace tarnwick::testing {
namespace {

namespace fs = std::filesystem;

void drain() { QCoreApplication::processEvents(QEventLoop::AllEvents, 10); }

// A display listing the client tables the test sets, a client in front.
class TablesOnDisplay : public hud::WindowSource {
 public:
  hud::WindowScan scan() override {
    std::lock_guard g(m_);
    return scan_;
  }
  void set(std::vector<hud::ClientWindowInfo> windows) {
    std::lock_guard g(m_);
    scan_ = hud::WindowScan{true, "PokerStars", std::move(windows)};
  }

 private:
  std::mutex m_;
  hud::WindowScan scan_{true, hud::kProgramName, {}};
};

long finishedImports(const WickController& c) {
  return std::count(c.trace().begin(), c.trace().end(), "importFinished");
}

void timerImport(WickController& c) {
  ASSERT_TRUE(waitUntil([&] { return !c.importController().running(); }, drain));
  const long before = finishedImports(c);
  c.newfiles(true);
  ASSERT_TRUE(waitUntil([&] { return finishedImports(c) > before; }, drain));
  drain();
}

// A table's file as its client writes it: `hands` hands from game `first`.
std::string tableText(const HistoryTable& t, long long first) {
  std::string s;
  for (int h = 0; h < static_cast<int>(t.heroCards.size()); ++h)
    s += historyTableHand(t, first + h, h);
  return s;
}

// What the HUD draws over the table window: the live sessions key of the
// session it shows and the hand count of its table panel ("" none).
struct Drawn {
  std::string key;
  std::string handCount;
  bool operator==(const Drawn&) const = default;
};
Drawn drawnOver(const hud::HudOverlay& overlay) {
  const hud::HudScene scene = overlay.scene();
  for (const hud::SceneTable& t : scene.tables) {
    if (t.replayer) continue;
    Drawn d{t.key, {}};
    for (std::size_t i = t.firstItem; i < t.endItem && i < scene.items.size(); ++i) {
      const std::string& text = scene.items[i].text;
      if (text.ends_with(" hands") || text.ends_with(" hand")) d.handCount = text;
    }
    return d;
  }
  return {};
}

TEST(HudLiveSession, AnOldSessionOfTheTableReadDuringPlayLeavesTheHudOnTheLiveOne) {
  ControllerRig rig;
  launchOnDemonstrations(rig);
  rig.storedPrefs = rig.prefs->values;
  rig.storedPrefs["hudstate"] = "1";
  rig.controller.reset();
  WickController& c = rig.make();
  auto source = std::make_unique<TablesOnDisplay>();
  TablesOnDisplay& display = *source;
  c.hudHosting().setWindowSourceForTesting(std::move(source));
  c.hudHosting().setExplain([](const QString&) {});
  c.applicationDidFinishLaunching();
  ASSERT_TRUE(waitUntil([&] { return finishedImports(c) > 0; }, drain));
  hud::HudController* hud = c.hudHosting().controller();
  ASSERT_NE(hud, nullptr);
  ASSERT_TRUE(hud->isOn());

  // The table being played, written now; years ago the player sat at a
  // table of the same name, whose file comes back with a folder restored.
  const fs::path history = fs::path(rig.home) / "Documents" / "HandHistory";
  HistoryTable live{"Aquila", "2011/04/01 12:00:00", "Bob", "Anna",
                    std::vector<std::string>(12, "Ah Kd")};
  const HistoryTable old{"Aquila", "2009/05/12 14:01:00", "Bob", "Anna", {"Qs Qh", "Ah Kd"}};
  const long long liveFirst = 27853300000LL, oldFirst = 26100000000LL;
  fs::create_directories(history);
  std::ofstream(history / historyTableFileName(live), std::ios::binary)
      << tableText(live, liveFirst);
  display.set({{1, "PokerStars", "Aquila - $0.01/$0.02 USD - No Limit Hold'em", 100, 100, 760,
                548, false, true}});
  timerImport(c);
  // The hands the HUD must count: the titles of the file the client writes.
  auto handsIn = [](const std::string& text) {
    int n = 0;
    for (std::size_t at = 0; (at = text.find("PokerStars Game #", at)) != std::string::npos; ++at)
      ++n;
    return std::to_string(n) + " hands";
  };
  std::string liveKey;
  ASSERT_TRUE(waitUntil(
      [&] {
        hud->hud().recalculate();
        const Drawn d = drawnOver(hud->overlay());
        liveKey = d.key;
        return d.handCount == handsIn(tableText(live, liveFirst));
      },
      drain))
      << "the live table is drawn: " << drawnOver(hud->overlay()).handCount;

  const struct {
    const char* step;
    std::function<void()> make;
  } steps[] = {
      {"the old session read again from a restored folder",
       [&] {
         fs::create_directories(history / "restored");
         std::ofstream(history / "restored" / historyTableFileName(old), std::ios::binary)
             << tableText(old, oldFirst);
       }},
      {"the live table grows by a hand",
       [&] {
         live.heroCards.push_back("7c 2d");
         std::ofstream(history / historyTableFileName(live), std::ios::binary)
             << tableText(live, liveFirst);
       }},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.step);
    step.make();
    timerImport(c);
    const Drawn expected{liveKey, handsIn(tableText(live, liveFirst))};
    ASSERT_TRUE(waitUntil(
        [&] {
          hud->hud().recalculate();
          return drawnOver(hud->overlay()) == expected;
        },
        drain))
        << "drawn: " << drawnOver(hud->overlay()).key << ", "
        << drawnOver(hud->overlay()).handCount;
  }
  // Both sessions are live; the old one shows at no window.
  const auto oldId = c.supportDict()->fileSession(historyTableFileName(old));
  ASSERT_TRUE(oldId);
  EXPECT_NE(*oldId, liveKey);
  EXPECT_TRUE(c.hudHosting().sessionIsLive(*oldId));
  EXPECT_TRUE(c.hudHosting().sessionIsLive(liveKey));
  if (const char* renders = std::getenv("TARNWICK_RENDERS")) {
    QImage image(1000, 700, QImage::Format_ARGB32);
    image.fill(Qt::darkGreen);
    QPainter painter(&image);
    hud->overlay().painter().paint(painter, hud->overlay().scene());
    painter.end();
    image.save(QString::fromStdString(std::string(renders) + "/hud-live-session.png"));
  }
  c.quit();
}

}  // namespace
}  // namespace tarnwick::testing
