// A player who shows one of his two cards, as the main window shows him on
// a table imported from its hand-history file: the hand search finds the
// hand by the card shown, and the replayer table draws that card face up
// beside a card back, with no made hand under it. With TARNWICK_RENDERS
// set the table is written there as one-card-shown.png.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "app/HudHosting.h"
#include "app/MainWindow.h"
#include "app/SearchHosting.h"
#include "app/WickController.h"
#include "browser/view/HandListModel.h"
#include "browser/view/SessionBrowser.h"
#include "browser/view/SessionTableModel.h"
#include "common/OneCardHands.h"
#include "hud/ClientWindows.h"
#include "import/HeadlessImport.h"
#include "replayer/view/ReplayerPane.h"
#include "replayer/view/TableScene.h"
#include "ui/support/ControllerFixture.h"
#include "ui/support/SpinUntil.h"

namespace tarnwick::testing {
namespace {

namespace fs = std::filesystem;

// A display whose window manager lists no poker table.
class NoTablesOnDisplay : public hud::WindowSource {
 public:
  hud::WindowScan scan() override { return hud::WindowScan{true, "", {}}; }
};

// The share of a picture's pixels in a rectangle that are near white.
double whiteShare(const QImage& image, const QRect& r) {
  int white = 0, all = 0;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) {
      const QColor c = image.pixelColor(x, y);
      white += c.red() > 215 && c.green() > 215 && c.blue() > 215;
      ++all;
    }
  return all ? static_cast<double>(white) / all : 0;
}

TEST(ShownCardsWindow, ACardShownAloneIsFoundAndDrawnFaceUpBesideACardBack) {
  ControllerRig rig;
  rig.realStores = true;
  const fs::path history = rig.dir / "history";
  fs::create_directories(history);
  {
    std::ofstream out(history / "HH20100401 Vega II - $0.50-$1 - USD No Limit Hold'em.txt",
                      std::ios::binary);
    out << kStarsOneCardOnTheRiver << kStarsOneCardAfterAFold << kStarsTwoCardsAtTheShowdown;
  }
  std::string id;
  {
    HeadlessImport import(rig.dataFolder, {history.string() + "/"});
    ASSERT_TRUE(import.storeProblems().empty());
    ASSERT_TRUE(import.run(ImportDriver::Sender::Menu, -1));
    for (const auto& [key, entry] : import.supportDict().entries())
      if (!entry.hasError()) id = key;
    import.finish();
  }
  ASSERT_FALSE(id.empty());
  WickController& c = rig.make();
  c.hudHosting().setWindowSourceForTesting(std::make_unique<NoTablesOnDisplay>());
  c.applicationDidFinishLaunching();
  MainWindow& window = *c.mainWindow();
  SessionBrowser& browser = window.sessionBrowser();
  replayer::ReplayerPane& pane = window.replayerPane();
  pane.scene().setInstant(true);
  pane.setEquitySynchronous(true);
  const long row = browser.sessionModel().rows()->indexOf(id);
  ASSERT_GE(row, 0);
  browser.selectSessionRow(row, true);

  // The queen of clubs finds the hand where vikim08 showed it alone and the
  // one where he showed it with the jack of diamonds.
  QLineEdit* field = browser.handSearchField();
  field->setFocus();
  QTest::keyClicks(field, "Qc");
  QTest::keyClick(field, Qt::Key_Return);
  std::vector<int> hands;
  for (const HandListRow& r : c.searchHosting().handList().rows()) hands.push_back(r.hand);
  EXPECT_EQ(hands, (std::vector<int>{1, 3}));
  const QString first = browser.handTable()->model()->index(0, HandListModel::DescriptionColumn)
                            .data().toString();
  EXPECT_EQ(first, QString::fromUtf8("vikim08 is dealt Q\u2663??"));
  EXPECT_EQ(pane.replayer().currentHand(), 1);

  // Hand 1 on the river: his queen face up, a card back beside it, no made
  // hand under them; the hero's pair of nines has its own.
  const auto seen = cardsSeenInText(kStarsOneCardOnTheRiver);
  ASSERT_EQ(seen.at(1), "QC??");
  while (pane.replayer().state().position.street < 3) pane.nextprevaction(1);
  ASSERT_TRUE(spinUntil([&] { return !pane.equityPending(); }));
  pane.flush();
  pane.scene().finishAnimations();
  const replayer::ReplayerState& st = pane.replayer().state();
  const int vikim = st.seatSlots[1], hero = st.seatSlots[2];
  const auto& layers = pane.table().layers();
  EXPECT_EQ(layers[replayer::layer::kHoleCard1 + vikim].contents, "QC");
  EXPECT_EQ(layers[replayer::layer::kHoleCard2 + vikim].contents.substr(0, 2), "??");
  EXPECT_EQ(layers[replayer::layer::kMadeHandText + vikim].plainText(), "");
  EXPECT_EQ(layers[replayer::layer::kMadeHandText + hero].plainText(), "one pair: 9s");

  // As drawn, once the welcome banner over the table is gone: the queen's
  // face is white, the back beside it is not; the hero's two faces are white.
  ASSERT_TRUE(spinUntil([&] { return layers[replayer::layer::kWelcomeBanner].opacity == 0; }));
  pane.setTableBannerMessage("");
  pane.scene().finishAnimations();
  const int width = 1200;
  const QImage image = pane.render(width);
  const QString renders = qEnvironmentVariable("TARNWICK_RENDERS");
  if (!renders.isEmpty()) image.save(renders + "/one-card-shown.png");
  replayer::TableScene& scene = pane.scene();
  const double scale = width / scene.sceneRect().width();
  auto drawn = [&](int index) {
    replayer::LayerItem* item = scene.layerItem(index);
    const QRectF r = item->mapRectToScene(item->boundingRect());
    const QRectF s = r.translated(-scene.sceneRect().topLeft());
    return QRectF(s.left() * scale, s.top() * scale, s.width() * scale, s.height() * scale)
        .toAlignedRect()
        .adjusted(3, 3, -3, -3)
        .intersected(image.rect());
  };
  // The second card lies over the right of the first: the first is seen
  // by its left half.
  auto leftHalf = [](QRect r) { return r.adjusted(0, 0, -r.width() / 2, 0); };
  EXPECT_GT(whiteShare(image, leftHalf(drawn(replayer::layer::kHoleCard1 + vikim))), 0.5);
  EXPECT_LT(whiteShare(image, drawn(replayer::layer::kHoleCard2 + vikim)), 0.2);
  EXPECT_GT(whiteShare(image, leftHalf(drawn(replayer::layer::kHoleCard1 + hero))), 0.5);
  EXPECT_GT(whiteShare(image, drawn(replayer::layer::kHoleCard2 + hero)), 0.5);
}

}  // namespace
}  // namespace tarnwick::testing
