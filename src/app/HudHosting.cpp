// The HUD as the main window hosts it (see HudHosting.h).

#include "app/HudHosting.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QMetaObject>

#include "app/AppDelegateDatabase.h"
#include "app/MainWindow.h"
#include "app/PlatformChoice.h"
#include "hud/view/HudController.h"
#include "model/SupportDict.h"
#include "platform/log/Log.h"
#include "replayer/PlaybackTable.h"
#include "replayer/view/ReplayerPane.h"
#include "settings/Preferences.h"
#include "statistics/StatisticQueries.h"

namespace tarnwick {

namespace {

constexpr int kFollowMs = 500;

// The window list of a run whose windows cannot be placed over other
// programs' windows (no X11 platform): the HUD stays off.
class NoWindowList : public hud::WindowSource {
 public:
  hud::WindowScan scan() override { return {}; }
};

bool onX11() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

bool headless() {
  const QString p = QGuiApplication::platformName();
  return p == QLatin1String("offscreen") || p == QLatin1String("minimal");
}

}  // namespace

HudHosting::HudHosting(MainWindow& window, Preferences& prefs,
                       std::function<void()> writePreferences,
                       std::function<std::shared_ptr<SupportDict>()> supportDict, QObject* parent)
    : QObject(parent),
      window_(window),
      prefs_(prefs),
      write_(std::move(writePreferences)),
      support_dict_(std::move(supportDict)) {
  follow_.setInterval(kFollowMs);
  connect(&follow_, &QTimer::timeout, this, &HudHosting::followReplayer);
  // The two options of the control panel are in the HUD menu as well; the
  // menu hosting sends their commands here.
  on_playback_item_ = window_.menus().hud_on_playback_option;
  gray_text_item_ = window_.menus().gray_hud_text_option;
  checkItems();
}

HudHosting::~HudHosting() { terminate(); }

void HudHosting::setWindowSourceForTesting(std::unique_ptr<hud::WindowSource> source) {
  test_source_ = std::move(source);
}

void HudHosting::start(DatabaseServices* database) {
  if (hud_) return;
  auto* stores = dynamic_cast<AppDelegateDatabase*>(database);
  if (!stores) {
    // Without the application's stores (the shell's tests) there is no HUD.
    checkItems();
    launched_ = true;
    return;
  }
  // Off the X11 platform the HUD's windows cannot be placed over other
  // programs' windows: it gets an empty window list and says why.
  std::unique_ptr<hud::WindowSource> source = std::move(test_source_);
  const bool noDisplay = !source && !onX11();
  if (noDisplay) source = std::make_unique<NoWindowList>();
  queries_ = std::make_unique<statistics::StatisticQueries>(stores->delegate().stores());
  hud_ = std::make_unique<hud::HudController>(stores->delegate(), *queries_, prefs_, write_,
                                              std::move(source));
  hud_->setExplain([this, noDisplay](const QString& text) {
    explain(noDisplay ? QString::fromStdString(hudOffPlatformReason(
                            QGuiApplication::platformName().toStdString(), platformChoiceOfRun()))
                      : text);
  });
  connect(hud_.get(), &hud::HudController::hudStateChanged, this, [this](bool on) {
    window_.setOptionChecked(MainWindow::Command::Hud, on);
    if (on) {
      follow_.start();
      handOver();
      followReplayer();
    } else {
      follow_.stop();
    }
  });
  connect(hud_.get(), &hud::HudController::controlPanelStateChanged, this,
          [this](bool on) { window_.setOptionChecked(MainWindow::Command::HudControl, on); });
  connect(hud_.get(), &hud::HudController::updateIntervalChanged, this,
          &HudHosting::updateIntervalChanged);
  hud::HudControlPanel& panel = hud_->controlPanel();
  connect(&panel, &hud::HudControlPanel::onPlaybackChosen, this, &HudHosting::checkItems);
  connect(&panel, &hud::HudControlPanel::grayTextChosen, this, &HudHosting::checkItems);
  // The program's own windows stand above the control panel while they are
  // in use.
  connect(qApp, &QGuiApplication::focusWindowChanged, this, &HudHosting::followFocus);
  followFocus(QGuiApplication::focusWindow());
  // A session shown before the HUD existed is handed over now.
  handOver();
  hud_->start();
  checkItems();
  if (hud_->isOn()) follow_.start();
  launched_ = true;
}

void HudHosting::terminate() {
  follow_.stop();
  if (!hud_) return;
  hud_->terminate();
  hud_->overlay().clear();
  hud_->controlPanel().hide();
  hud_->dataPanels().hidePlayerPanel();
  hud_->dataPanels().hideTablePanel();
}

void HudHosting::explain(const QString& text) {
  logMessage("hud", text.toStdString());
  if (explain_) {
    explain_(text);
    return;
  }
  // The first run's windows stand alone: a reason the user did not ask
  // for waits until the HUD menu is used.
  if (!launched_ && !window_.isVisible()) return;
  if (headless()) {
    // No one to read a dialog: the status line says it when the user asked.
    if (launched_) window_.setTableMessage(QStringLiteral("\n") + text);
    return;
  }
  auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("Tarnwick HUD"), text,
                              QMessageBox::Ok, &window_);
  box->setTextFormat(Qt::PlainText);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setObjectName("hud_explanation");
  box->open();
}

void HudHosting::checkItems() {
  const bool on = hud_ && hud_->isOn();
  window_.setOptionChecked(MainWindow::Command::Hud, on);
  window_.setOptionChecked(MainWindow::Command::HudControl,
                           hud_ ? hud_->controlPanelTicked() : prefs_.hud_control_is_on);
  if (on_playback_item_) on_playback_item_->setChecked(prefs_.hud_on_playback_is_on);
  if (gray_text_item_) gray_text_item_->setChecked(prefs_.gray_hud_text_option_is_on);
}

void HudHosting::toggleHUD() {
  if (!hud_) {
    explain(QStringLiteral("The HUD needs the statistics stores, which this run has not opened."));
    checkItems();
    return;
  }
  hud_->toggleHUD();
  checkItems();
}

void HudHosting::toggleControlPanel() {
  if (hud_) hud_->toggleControlPanel();
  else checkItems();
}

void HudHosting::toggleOnPlayback() {
  if (hud_) hud_->toggleOnPlayback();
  checkItems();
}

void HudHosting::toggleGrayText() {
  if (hud_) hud_->toggleGrayText();
  checkItems();
}

void HudHosting::turnedOff() {
  // The preference is off already; the HUD's windows go as when its menu
  // item turns it off.
  if (hud_ && !prefs_.hud_is_on && hud_->isOn()) hud_->setHUDOn(false);
  checkItems();
}

void HudHosting::replayerPlaceChanged() { followReplayer(); }

void HudHosting::followFocus(QWindow* focus) {
  if (!hud_) return;
  bool inUse = false;
  if (focus) {
    const QWidget* used = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->windowHandle() == focus) used = w;
    // A menu or a pop-up list opened in a window leaves that window in use.
    if (used && (used->windowType() == Qt::Popup || used->windowType() == Qt::ToolTip)) return;
    // The main window and the HUD's panels (tool windows) are used with the
    // control panel beside them; any other window of the program is used
    // on its own.
    inUse = used && used != &window_ && used->windowType() != Qt::Tool;
  }
  hud_->setOwnWindowInUse(inUse);
}

void HudHosting::setPreflopAF(bool includesPreflop) {
  if (hud_) hud_->setPreflopAF(includesPreflop);
}

void HudHosting::holdForDownload(bool held) {
  if (hud_) hud_->holdControlPanel(hud::HudController::PanelHold::Download, held);
}

void HudHosting::holdForFirstRun(bool held) {
  if (hud_) hud_->holdControlPanel(hud::HudController::PanelHold::FirstRun, held);
}

void HudHosting::holdForProgress(bool held) {
  if (hud_) hud_->holdControlPanel(hud::HudController::PanelHold::Progress, held);
}

void HudHosting::setHideNames(int hideNames) {
  if (!hud_) return;
  hud_->hud().setHideHeroName(hideNames == 1);
  hud_->hud().setHideAllNames(hideNames == 2);
}

void HudHosting::unHide() {
  if (!hud_ || !hud_->isOn()) return;
  followReplayer();
  hud_->showControlPanel();
}

void HudHosting::replayerSessionShown() {
  handOver();
  followReplayer();
}

void HudHosting::takeImport(const LiveSessions& live) {
  QMetaObject::invokeMethod(
      this,
      [this, live] {
        live_.takeImport(live);
        handOver();
      },
      Qt::QueuedConnection);
}

bool HudHosting::sessionIsLive(const std::string& sessionId) const {
  return !sessionId.empty() && sessionId != hud::kReplayerKey && live_.snapshot().count(sessionId);
}

// The replayer's entry (its session and hand) and the whole dictionary to
// the HUD.
void HudHosting::handOver() {
  replayer::Replayer& r = window_.replayerPane().replayer();
  shown_session_ = r.hasSession() ? r.sessionId() : std::string();
  shown_hand_ = r.currentHand();
  if (r.hasSession()) {
    const std::shared_ptr<SupportDict> sd = support_dict_ ? support_dict_() : nullptr;
    if (std::optional<SessionEntry> entry = sd ? sd->entry(r.sessionId()) : std::nullopt)
      live_.setReplayerEntry(r.liveEntry(*entry));
  }
  if (!hud_) return;
  hud_->hud().setPlaybackSession(r.hasSession() ? r.session()->file : nullptr);
  hud_->hud().setLiveSessionsParsed(live_.snapshot());
}

// The replayer's table as the HUD sees it: its place on screen and whether
// it is in front; its session and hand when they changed.
void HudHosting::followReplayer() {
  if (!hud_ || !hud_->isOn()) return;
  replayer::Replayer& r = window_.replayerPane().replayer();
  if ((r.hasSession() ? r.sessionId() : std::string()) != shown_session_ ||
      r.currentHand() != shown_hand_)
    handOver();
  // The welcome banner fills the table: the HUD joins it once the banner
  // goes.
  const bool bannerUp =
      window_.replayerPane().table().layers()[replayer::layer::kWelcomeBanner].opacity > 0;
  const bool inFront = window_.isVisible() && !window_.isMinimized() &&
                       window_.currentPane() == MainWindow::ReplayerPane && !bannerUp;
  // Told every time: a pass that finds the program in front without its
  // table clears it.
  hud_->hud().setPlaybackPaneInFront(inFront);
  std::optional<hud::ClientWindowInfo> table = inFront ? replayerWindow() : std::nullopt;
  if (table != shown_window_) {
    shown_window_ = table;
    hud_->hud().setReplayerWindow(std::move(table));
    hud_->hud().recalculate();
  }
}

std::optional<hud::ClientWindowInfo> HudHosting::replayerWindow() const {
  replayer::ReplayerPane& pane = window_.replayerPane();
  if (!pane.replayer().hasSession() || !pane.isVisible()) return std::nullopt;
  // The table as drawn: the scene fitted into its view.
  replayer::TableView& view = pane.view();
  const QRect drawn = view.mapFromScene(view.sceneRect()).boundingRect();
  const QPoint at = view.viewport()->mapToGlobal(drawn.topLeft());
  hud::ClientWindowInfo w;
  w.id = static_cast<std::uint32_t>(window_.effectiveWinId());
  w.title = pane.replayerWindowTitle().toStdString();
  w.x = at.x();
  w.y = at.y();
  w.w = drawn.width();
  w.h = drawn.height();
  w.active = window_.isActiveWindow();
  return w;
}

}  // namespace tarnwick
