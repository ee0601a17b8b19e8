// The HUD as the application runs it (see HudController.h).

#include "hud/view/HudController.h"

#include <QMessageBox>
#include <QMetaObject>
#include <QSocketNotifier>

#include "hud/view/X11WindowSource.h"

namespace tarnwick::hud {

// Wires the HUD's parts together on the user interface thread. Choices from the control panel are
// stored in the preferences, passed to WickHUD and written out; ticks, window changes and clicks
// ask for passes; each pass comes back through hudPublished as a snapshot that follow() hands to
// the overlay and the data panels. No pass runs until start() has started the worker.
HudController::HudController(Tarnwick_AppDelegate& database, statistics::StatisticQueries& queries,
                             Preferences& prefs, std::function<void()> writePreferences,
                             std::unique_ptr<WindowSource> source, QObject* parent)
    : QObject(parent),
      prefs_(prefs),
      write_(std::move(writePreferences)),
      source_(std::move(source)),
      panels_(prefs.hud_data_per_street) {
  // The source must exist before the services are built, because WickHUD gets a reference to it.
  if (!source_) source_ = std::make_unique<X11WindowSource>(ClientClassTable{}, "");
  // Null when the source handed in is of another kind; the X11 steps below and in
  // windowsAvailable() are then skipped.
  x11_ = dynamic_cast<X11WindowSource*>(source_.get());
  HudServices services(database, queries, *source_, this);
  services.clientSettings = ClientSettingsPaths::inWinePrefix(PathEnvironment::fromProcess());
  hud_ = std::make_unique<WickHUD>(std::move(services));
  explain_ = [](const QString& text) {
    QMessageBox::information(nullptr, QStringLiteral("Tarnwick HUD"), text);
  };

  tick_.setInterval(1000);
  connect(&tick_, &QTimer::timeout, this, [this] { hud_->recalculate(); });
  // With a usable descriptor, a change among the windows can bring a pass at once instead of at
  // the next tick; without one the timer alone drives the passes.
  if (x11_ && x11_->fileDescriptor() >= 0) {
    notifier_ = new QSocketNotifier(x11_->fileDescriptor(), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
      if (running_ && x11_->takeChanges()) hud_->recalculate();
    });
  }
  for (QWidget* w : {panels_.averageWindow(), panels_.streetsWindow(), panels_.tableWindow(),
                     static_cast<QWidget*>(&control_)})
    overlay_.keepAbove(w);
  connect(&overlay_, &HudOverlay::panelClicked, this, &HudController::panelClicked);
  connect(&overlay_, &HudOverlay::eightMaxClicked, this,
          [this](const QString& title) { hud_->toggleEightMax(title.toStdString()); });
  connect(&panels_, &HudDataPanels::playerPanelClosed, this,
          [this] { hud_->setPlayerPanel(std::nullopt); });
  connect(&panels_, &HudDataPanels::tablePanelClosed, this,
          [this] { hud_->setTablePanel(std::nullopt); });
  connect(&panels_, &HudDataPanels::perStreetChanged, this, [this](bool perStreet) {
    prefs_.hud_data_per_street = perStreet;
    write_();
  });

  connect(&control_, &HudControlPanel::hudSwitched, this, &HudController::setHUDOn);
  // Put away by the user: off until the menu brings it back.
  connect(&control_, &HudControlPanel::closedByUser, this, [this] { setControlPanelOn(false); });
  connect(&control_, &HudControlPanel::statChosen, this, [this](int slot, int id) {
    // The pop-up's index is the statistic ID itself, since the separators occupy the places of the
    // IDs without a statistic. The signal also comes when the same entry is picked again, so
    // WickHUD is told just of a real change.
    auto& stored = prefs_.hud_stat_index[static_cast<std::size_t>(slot)];
    if (id != stored) {
      stored = id;
      hud_->setHUDStatID(id, slot);
    }
    write_();  // also when unchanged
  });
  connect(&control_, &HudControlPanel::intervalChosen, this, [this](int interval) {
    if (interval == prefs_.hud_interval) return;
    prefs_.hud_interval = interval;
    hud_->setHUDStatInterval(interval);
    write_();
  });
  connect(&control_, &HudControlPanel::graphsChosen, this, [this](bool on) {
    prefs_.hud_graphs_on = on;
    hud_->setShowGraphs(on);
    write_();
  });
  connect(&control_, &HudControlPanel::grayTextChosen, this, [this](bool on) {
    prefs_.gray_hud_text_option_is_on = on;
    hud_->setGrayHUDTextMode(on);
    write_();
  });
  connect(&control_, &HudControlPanel::onPlaybackChosen, this, [this](bool on) {
    prefs_.hud_on_playback_is_on = on;
    hud_->setHUDonPlayback(on);
    write_();
  });
}

HudController::~HudController() { terminate(); }

// The timer stops first so that no tick asks for another pass, then the worker is joined. The
// destructor relies on this: the worker calls back into this object and must have ended before its
// members go.
void HudController::terminate() {
  tick_.stop();
  if (hud_) hud_->terminate();
}

// The stored choices go in before the worker starts, so its first pass already works with them.
void HudController::start() {
  applyChoices();
  hud_->setUpHUD();
  hud_->start();
  if (prefs_.hud_is_on) {
    switchOn(true);
  } else {
    control_.hide();
  }
}

void HudController::applyChoices() {
  // The checked slots are written back to the preferences, so the pop-ups, the preferences and
  // WickHUD agree on the same six IDs. The interval below is treated the same way.
  const StatSlots chosen = StatSlots::fromPreferences(prefs_.hud_stat_index);
  for (int k = 0; k < kPanelSlots; ++k) {
    prefs_.hud_stat_index[static_cast<std::size_t>(k)] = chosen.id(k);
    hud_->setHUDStatID(chosen.id(k), k);
  }
  prefs_.hud_interval = validInterval(prefs_.hud_interval);
  hud_->setHUDStatInterval(prefs_.hud_interval);
  hud_->setShowGraphs(prefs_.hud_graphs_on);
  hud_->setGrayHUDTextMode(prefs_.gray_hud_text_option_is_on);
  hud_->setHUDonPlayback(prefs_.hud_on_playback_is_on);
  hud_->setPreflopAF(prefs_.statistics_preflop_af);
  hud_->setTableHandedness(0);
  hud_->setPlaybackPaneInFront(false);
  choices({});
}

// Refills the control panel from running_ and the preferences, so callers change those first.
// setChoices() holds back the panel's signals, so the refill does not come back as a user's
// choice.
void HudController::choices(const HudChoices&) {
  HudChoices c;
  c.hudOn = running_;
  c.stats = prefs_.hud_stat_index;
  c.interval = prefs_.hud_interval;
  c.graphs = prefs_.hud_graphs_on;
  c.grayText = prefs_.gray_hud_text_option_is_on;
  c.onPlayback = prefs_.hud_on_playback_is_on;
  control_.setChoices(c);
}

// Tries a real scan and leaves the reason for a failure in gap_, which unavailableReason() turns
// into text; call this one first.
bool HudController::windowsAvailable() {
  if (x11_ && !x11_->connected()) {
    gap_ = WindowListGap::noDisplay;
    return false;
  }
  const WindowScan scan = source_->scan();
  gap_ = scan.available ? WindowListGap::none : scan.gap;
  return scan.available;
}

QString HudController::unavailableReason() const {
  return QString::fromStdString(windowListGapReason(gap_, x11_ ? x11_->displayName() : ""));
}

void HudController::toggleHUD() { setHUDOn(!running_); }

void HudController::setHUDOn(bool on) {
  if (on == running_) return;
  if (on) {
    switchOn(false);
    return;
  }
  // Cleared before anything is hidden: a snapshot already queued from the worker is then dropped
  // by follow() and cannot bring the overlay back.
  running_ = false;
  prefs_.hud_is_on = false;
  tick_.stop();
  overlay_.clear();
  // hide() does not send closedByUser, so hud_control_is_on keeps its value and the panel returns
  // when the HUD is next switched on.
  control_.hide();
  panels_.hidePlayerPanel();
  panels_.hideTablePanel();
  choices({});
  write_();
  emit hudStateChanged(false);
}

// Shared by the launch and the user's switch. The two differ when imports are set to never: at
// launch that setting is respected and the timer slowed, while a switch by the user changes the
// import interval to 15 and ticks every 1000 ms.
void HudController::switchOn(bool atLaunch) {
  if (!windowsAvailable()) {
    // Makes controlPanelTicked() false whatever the preference says. running_ is still false here,
    // so the refill below also takes back the tick the user has just put in the HUD switch.
    unavailable_ = true;
    explain_(unavailableReason());
    // Where it cannot run it is off for this run only: whether it is on is
    // the player's choice, kept as it was for the next launch.
    choices({});
    emit hudStateChanged(false);
    emit controlPanelStateChanged(controlPanelTicked());
    return;
  }
  unavailable_ = false;
  const bool never = prefs_.update_interval == kUpdateIntervalNever;
  if (never && !atLaunch) {
    prefs_.update_interval = 15;
    prefs_.update_radio_column = 1;
    emit updateIntervalChanged(15);
  }
  running_ = true;
  prefs_.hud_is_on = true;
  // Launched with imports set to never, nothing new comes in: the HUD
  // follows the windows' changes and ticks only once in a long while.
  tick_.start(never && atLaunch ? kUpdateIntervalNever * 1000 : 1000);
  // Has to follow running_ = true, which showControlPanel() tests.
  showControlPanel();
  panels_.showPlayerPanel();
  panels_.showTablePanel();
  // Asks for the first pass now, not after the first timer interval.
  hud_->recalculate();
  choices({});
  write_();
  emit hudStateChanged(true);
}

bool HudController::controlPanelTicked() const {
  return prefs_.hud_control_is_on && !unavailable_;
}

void HudController::toggleControlPanel() {
  if (unavailable_) {
    // No panel in this run unless the display now tells its windows (a
    // window manager started since); the choice stays as it was.
    if (!windowsAvailable()) {
      explain_(unavailableReason());
      emit controlPanelStateChanged(controlPanelTicked());
      return;
    }
    unavailable_ = false;
  }
  setControlPanelOn(!prefs_.hud_control_is_on);
}

void HudController::setOwnWindowInUse(bool inUse) { control_.setKeptAbove(!inUse); }

// Stores the choice even while the HUD is off; showControlPanel() then shows nothing, and the
// panel appears at the next switch-on.
void HudController::setControlPanelOn(bool on) {
  prefs_.hud_control_is_on = on;
  if (on) showControlPanel();
  else control_.hide();
  write_();
  emit controlPanelStateChanged(controlPanelTicked());
}

void HudController::setPreflopAF(bool includesPreflop) { hud_->setPreflopAF(includesPreflop); }

// Each reason for keeping the panel hidden has its own bit in control_held_. With bits 1 and 2
// both held the value is 3; releasing 1 leaves 2 and the panel stays hidden until that is released
// too.
void HudController::holdControlPanel(PanelHold why, bool held) {
  const unsigned bit = static_cast<unsigned>(why);
  // Repeating a hold or a release does nothing. The toggle below depends on this, as a second hold
  // would otherwise clear the bit.
  if (held == ((control_held_ & bit) != 0)) return;
  control_held_ ^= bit;
  if (held) control_.hide();
  else showControlPanel();
}

// The common gate for showing the panel: HUD running, panel chosen, no hold. Callers may ask
// freely, since an unmet condition leaves the panel as it is.
void HudController::showControlPanel() {
  if (running_ && prefs_.hud_control_is_on && control_held_ == 0) control_.show();
}

void HudController::toggleOnPlayback() {
  prefs_.hud_on_playback_is_on = !prefs_.hud_on_playback_is_on;
  hud_->setHUDonPlayback(prefs_.hud_on_playback_is_on);
  choices({});
  write_();
}

void HudController::toggleGrayText() {
  prefs_.gray_hud_text_option_is_on = !prefs_.gray_hud_text_option_is_on;
  hud_->setGrayHUDTextMode(prefs_.gray_hud_text_option_is_on);
  choices({});
  write_();
}

// Called on the worker thread, where widgets must not be touched. The queued call moves the work
// to this object's thread and lets the pass go on without waiting; the shared pointer keeps the
// snapshot alive meanwhile.
void HudController::hudPublished(std::shared_ptr<const HudSnapshot> snapshot) {
  QMetaObject::invokeMethod(
      this, [this, snapshot = std::move(snapshot)]() mutable { follow(std::move(snapshot)); },
      Qt::QueuedConnection);
}

void HudController::longTermBusy(bool busy) {
  QMetaObject::invokeMethod(this, [this, busy] { panels_.setBusy(busy); }, Qt::QueuedConnection);
}

void HudController::follow(std::shared_ptr<const HudSnapshot> snapshot) {
  // A snapshot may have been queued before the HUD was switched off.
  if (!snapshot || !running_) return;
  last_ = snapshot;
  overlay_.showSnapshot(snapshot);
  // Hides the data panels but leaves their targets in the settings, so a later snapshot can fill
  // them again.
  if (snapshot->panels == Visibility::Hide) {
    control_.hide();
    panels_.hidePlayerPanel();
    panels_.hideTablePanel();
    return;
  }
  // Any value other than Hide or Show leaves the control panel as it stands, while the data panels
  // are still refreshed.
  if (snapshot->panels == Visibility::Show) showControlPanel();
  refreshPanels(*snapshot, false);
}

// The data panels from a snapshot; a live player no longer seated at his
// table closes the player panel.
void HudController::refreshPanels(const HudSnapshot& snap, bool click) {
  const HudSettings s = hud_->settings();
  if (s.playerPanel) {
    // A table absent from this snapshot leaves the panel and its target untouched.
    if (const HudTable* t = snap.table(s.playerPanel->tableKey)) {
      int seat = t->seatOf(s.playerPanel->playerName);
      // On the replayer table the hero stands in for a player who is not in the hand shown, so the
      // panel stays open there.
      if (seat < 0 && t->replayer) seat = t->heroSeat;
      if (seat >= 0) {
        panels_.updatePlayer(playerPanelDict(*t, seat, s), click);
      } else if (!t->replayer) {
        panels_.turnOffPlayerPanel();
        // The target is cleared as well, or the following passes would go on computing for a
        // closed panel.
        hud_->setPlayerPanel(std::nullopt);
      }
    }
  }
  if (s.tablePanel)
    if (const HudTable* t = snap.table(*s.tablePanel)) panels_.updateTable(tablePanelDict(*t, s), click);
}

void HudController::panelClicked(const PanelClick& c) {
  // Whether the click opens or closes a panel is decided against the
  // settings now in force: a second click may come before the pass that
  // follows the first one has published its snapshot.
  const HudSettings s = hud_->settings();
  const QPoint topLeft(static_cast<int>(c.hit.window.x), static_cast<int>(c.hit.window.y));
  const QPoint topRight(static_cast<int>(c.hit.window.x + c.hit.window.w),
                        static_cast<int>(c.hit.window.y));
  // A negative seat means the click concerns the table, not a player.
  const bool player = c.hit.seat >= 0;
  if (player) {
    // Table and name must both match to close the panel. The same player clicked at a second table
    // is a new target, and the panel moves there.
    const bool same = s.playerPanel && s.playerPanel->tableKey == c.hit.table &&
                      s.playerPanel->playerName == c.hit.player;
    if (same) {
      panels_.turnOffPlayerPanel();
      hud_->setPlayerPanel(std::nullopt);
      return;
    }
    // The target is set before refreshPanels() runs below, because that reads it back from the
    // settings.
    hud_->setPlayerPanel(PlayerPanelTarget{c.hit.table, c.hit.player});
    panels_.placePlayerPanel(topLeft);
    // Only a long-term pass (it says when it is over) makes the player wait.
    if (isLongTermInterval(s.interval)) panels_.setBusy(true);
  } else {
    const bool same = s.tablePanel && *s.tablePanel == c.hit.table;
    if (same) {
      panels_.turnOffTablePanel();
      hud_->setTablePanel(std::nullopt);
      return;
    }
    hud_->setTablePanel(c.hit.table);
    panels_.placeTablePanel(topRight);
  }
  // Shown at once from the snapshot in hand; the pass just asked for
  // brings the figures of the panel.
  if (last_) refreshPanels(*last_, true);
}

}  // namespace tarnwick::hud
