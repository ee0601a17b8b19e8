/*
 * Joins the replayer's model to the table on screen. A move changes the position in the replayer;
 * perform then readies the table, gets the percentages, at once or from a worker, and redisplay
 * draws the new state. The table writes to its layers and extras, and flushTable carries what
 * changed to the scene, after a move as well as after a timer. Keys, the control bar, the playback
 * timer and clicks on board cards go through the same moves, so perform is the one place where
 * their order is kept.
 */
#include "replayer/view/ReplayerPane.h"

#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QTextCursor>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/paths/Paths.h"
#include "replayer/DesktopExport.h"
#include "replayer/Playback.h"
#include "replayer/ReplayerTexts.h"
#include "replayer/view/PlaybackControls.h"
#include "replayer/view/QtScheduler.h"
#include "replayer/view/TableArt.h"
#include "replayer/view/TableScene.h"
#include "shell/view/ThemeFonts.h"

namespace tarnwick::replayer {

namespace {

const QColor kRoom[] = {QColor(0x12, 0x15, 0x14), QColor(0x16, 0x13, 0x10), QColor(0x0f, 0x12, 0x18),
                        QColor(0x13, 0x14, 0x16)};

// A theme outside 0 to 3 takes the fourth colour, which keeps the index inside the array.
QColor roomColour(int theme) { return kRoom[theme >= 0 && theme < 4 ? theme : 3]; }

// The least size of the table's texts on screen, in pixels; where the
// table is shown small the seats take their compact arrangement, whose
// lines have room for a larger least size.
constexpr double kLeastTextPixels = 9;
constexpr double kCompactLeastTextPixels = 10.5;
// Below this scale the seats take their compact arrangement.
constexpr double kCompactScale = 0.75;

// The history column's width, and the least it yields to the table.
constexpr int kSideWidth = 240, kLeastSideWidth = 120;

// The table's texts at a scale.
void fitTextsToScale(TableScene& table, double scale) {
  // The least size is given in the scene's units, which the view then scales: at scale 0.5 the
  // compact 10.5 pixels become 21 units, at scale 1 the normal 9 stay 9. A scale of 0 or less sets
  // no least size and no compact seats.
  const bool compact = scale > 0 && scale < kCompactScale;
  table.setCompactSeats(compact);
  table.setLeastTextSize(scale > 0 ? (compact ? kCompactLeastTextPixels : kLeastTextPixels) / scale : 0);
}

}  // namespace

TableView::TableView(QGraphicsScene* scene, QWidget* parent) : QGraphicsView(scene, parent) {
  setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
  setFrameShape(QFrame::NoFrame);
  // The table is fitted to the view, so there is nothing to scroll, and a bar coming up would
  // shrink the viewport and set off another fit.
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setViewportUpdateMode(QGraphicsView::BoundingRectViewportUpdate);
  // The view does not restore the painter between items, so an item that changes the painter's
  // state has to put it back itself.
  setOptimizationFlags(QGraphicsView::DontSavePainterState);
  setMinimumSize(300, 260);
}

void TableView::setRoomColour(const QColor& c) { setBackgroundBrush(c); }

void TableView::resizeEvent(QResizeEvent* event) {
  QGraphicsView::resizeEvent(event);
  // The fit comes first: the scale the texts are fitted to is read from the transform it sets.
  fitInView(sceneRect(), Qt::KeepAspectRatio);
  // A table shown small keeps its texts legible: none under
  // kLeastTextPixels on screen, and none under kCompactLeastTextPixels in
  // the compact arrangement.
  if (auto* table = dynamic_cast<TableScene*>(scene())) fitTextsToScale(*table, transform().m11());
}

// The order matters: the scheduler comes before the table that starts timers on it, the table and
// scene before the controls that read the pane, and the table is started once all of them and the
// worker are there.
ReplayerPane::ReplayerPane(ReplayerPaneHost host, std::shared_ptr<const TableArt> art,
                           Scheduler* scheduler, QWidget* parent)
    : QWidget(parent), host_(std::move(host)), art_(std::move(art)) {
  setObjectName("replayer");
  if (!art_) art_ = TableArt::shared();
  Scheduler* inner = scheduler;
  // Stays null when the pane makes a scheduler of its own, which own_scheduler_ then holds.
  inner_scheduler_ = scheduler;
  if (!inner) {
    own_scheduler_ = std::make_unique<QtScheduler>();
    inner = own_scheduler_.get();
  }
  // The table's timers run through this wrapper, so what they change reaches the scene without a
  // call of flush. The hook is flushTable: the control bar is left alone.
  scheduler_ = std::make_unique<FlushingScheduler>(*inner, [this] { flushTable(); });
  TableHost tableHost;
  // The host's functions may be empty. These wrappers are set in any case, so a host that counts
  // no sessions reads as 0 and the welcome banner keeps waiting.
  tableHost.sessionTotalCount = [this] {
    return host_.sessionTotalCount ? host_.sessionTotalCount() : 0;
  };
  tableHost.paneMessages = [this](const std::string& a, const std::string& b) {
    if (host_.paneMessages) host_.paneMessages(a, b);
  };
  tableHost.unHideHUD = [this] {
    if (host_.unHideHUD) host_.unHideHUD();
  };
  table_ = std::make_unique<PlaybackTable>(*scheduler_, &themeTextWidth, std::move(tableHost));
  scene_ = new TableScene(*art_, this);
  connect(scene_, &TableScene::tableButtonClicked, this, &ReplayerPane::tableButtonClicked);
  connect(scene_, &TableScene::tableButtonClicked, this, &ReplayerPane::tablePlaybackButtonClicked);
  connect(scene_, &TableScene::boardCardClicked, this, &ReplayerPane::boardCardClicked);
  connect(scene_, &TableScene::holeCardClicked, this, &ReplayerPane::holeCardClicked);
  connect(scene_, &TableScene::potClicked, this, &ReplayerPane::potClicked);
  connect(scene_, &TableScene::dealerButtonClicked, this, &ReplayerPane::dealerButtonClicked);
  view_ = new TableView(scene_, this);
  // The view receives the keys and resizes; eventFilter sees them before it does.
  view_->installEventFilter(this);
  // At the table's right: the street's hand-history lines, and below them
  // the chat drawer when it is open. Both are plain text.
  const QString sideStyle =
      "QPlainTextEdit { background: #1b1f1e; color: #e4e6e5; border-left: 1px solid #313836;"
      " padding: 6px; }";
  history_ = new QPlainTextEdit(this);
  history_->setObjectName("actiontext");
  history_->setReadOnly(true);
  history_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  history_->setFrameShape(QFrame::NoFrame);
  history_->setFocusPolicy(Qt::NoFocus);
  history_->setStyleSheet(sideStyle);
  chat_ = new QPlainTextEdit(this);
  chat_->setObjectName("chatdrawer");
  chat_->setReadOnly(true);
  chat_->setPlaceholderText("No chat on this street");
  chat_->setVisible(false);
  chat_->setFrameShape(QFrame::NoFrame);
  chat_->setStyleSheet(
      "QPlainTextEdit { background: #1b1f1e; color: #e4e6e5; border-left: 1px solid #313836;"
      " border-top: 1px solid #313836; padding: 6px; }");
  auto* side = new QWidget(this);
  side_ = side;
  // The history beside the table: 240 wide, and in a small window no wider
  // than the room the table's height leaves (fitSideColumn), down to 120.
  side->setMinimumWidth(kLeastSideWidth);
  side->setMaximumWidth(kSideWidth);
  auto* sideColumn = new QVBoxLayout(side);
  sideColumn->setContentsMargins(0, 0, 0, 0);
  sideColumn->setSpacing(0);
  sideColumn->addWidget(history_, 3);
  sideColumn->addWidget(chat_, 2);
  auto* tableRow = new QHBoxLayout;
  tableRow->setContentsMargins(0, 0, 0, 0);
  tableRow->setSpacing(0);
  tableRow->addWidget(view_, 3);
  tableRow->addWidget(side, 1);
  controls_ = new PlaybackControls(*this, this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addLayout(tableRow, 1);
  layout->addWidget(controls_);
  // The result is queued to the pane's event loop, so equityArrived runs in the pane's own thread
  // and not in the middle of another move.
  equity_worker_ = std::make_unique<EquityWorker>([this](EquityOutcome outcome) {
    QMetaObject::invokeMethod(
        this, [this, outcome = std::move(outcome)]() mutable { equityArrived(std::move(outcome)); },
        Qt::QueuedConnection);
  });
  table_->start(TableSettings{});
  view_->setRoomColour(roomColour(0));
  // The scene takes the whole table once. The changes noted during the start are already in it and
  // are dropped, and from here on flushTable passes on differences.
  scene_->sync(table_->layers(), table_->extras());
  table_->layers().clearChanges();
  extras_revision_ = table_->extrasRevision();
  // The welcome banner fades in.
  flush();
}

ReplayerPane::~ReplayerPane() {
  // The timer's work captures the pane, so it must go while the scheduler still stands.
  cancelTimer(*scheduler_, playback_timer_);
  // The worker's last result must not reach a pane being destroyed.
  equity_worker_.reset();
  // The table goes before the members do, because its messages cancel their timers on the
  // scheduler as they are destroyed.
  table_.reset();
}

void ReplayerPane::flush() {
  flushTable();
  if (controls_) controls_->refresh();
}

void ReplayerPane::flushTable() {
  std::vector<LayerChange> changes = table_->layers().takeChanges();
  if (!changes.empty()) scene_->apply(table_->layers(), changes);
  // One counter tells whether any text or picture outside the layers changed, which saves
  // comparing them all.
  if (table_->extrasRevision() != extras_revision_) {
    extras_revision_ = table_->extrasRevision();
    scene_->applyExtras(table_->extras());
    // Each view shows its street's lines with the last one in sight.
    auto showLines = [](QPlainTextEdit* view, const std::string& text) {
      const QString lines = QString::fromStdString(text);
      // Setting the same text again would throw away the reader's scroll position and selection
      // whenever some other extra changed.
      if (!view || view->toPlainText() == lines) return;
      view->setPlainText(lines);
      view->moveCursor(QTextCursor::End);
      view->ensureCursorVisible();
    };
    showLines(history_, table_->extras().historyText);
    showLines(chat_, table_->extras().chatText);
  }
}

// ---------------------------------------------------------------------------
// Session and settings

bool ReplayerPane::showSession(std::shared_ptr<const SessionFile> session) {
  // The percentages of the session shown before must not appear with the new one. If there is no
  // session or it fails to load, the table is emptied and flushed, or the old hand would stay on
  // screen.
  equity_code_ = 0;
  equity_ = {};
  if (!session) {
    replayer_.clear();
    table_->setSession(nullptr);
    updateWindowTitle();
    flush();
    return false;
  }
  if (replayer_.load(std::move(session)) != LoadError::None) {
    table_->setSession(nullptr);
    updateWindowTitle();
    flush();
    return false;
  }
  table_->setSession(replayer_.session());
  // Nothing was stepped, so the move is written out by hand. The last argument marks a hand set up
  // anew, which makes perform send handShown and prepare the table as for a new hand.
  perform(Move{false, true, true, true}, Deal::Preflop, true);
  return true;
}

bool ReplayerPane::updateCurrentSession(std::shared_ptr<const SessionFile> session) {
  if (!session || !replayer_.hasSession()) return false;
  // A copy, to compare with the state after the update. In last-hand mode the update is told so,
  // and the hand shown may then be another one.
  const ReplayerState before = replayer_.state();
  const int seatsBefore = replayer_.session()->seatCount;
  if (replayer_.updateCurrentSession(std::move(session), last_hand_mode_is_on_) !=
      LoadError::None)
    return false;
  // New hands after the one shown, which stays as it was: the table stays as
  // drawn (its deal, percentages and timers go on), only the hand count and
  // the controls change.
  if (replayer_.state() == before && replayer_.session()->seatCount == seatsBefore &&
      !waiting_for_equity_) {
    table_->sessionGrew(replayer_.session());
    flush();
    return true;
  }
  // Also reached when the hand is unchanged but its percentages are still awaited, or when the
  // number of seats differs; the table then gets the session and the hand in full.
  table_->setSession(replayer_.session());
  // The hand is set up again at the position kept.
  perform(Move{false, true, true, true}, Deal::Preflop, true);
  return true;
}

void ReplayerPane::setSettings(const TableSettings& settings) {
  table_->setSettings(settings);
  // The room around the table is painted by the view, not by the table's layers, so a theme has to
  // be set in both places.
  view_->setRoomColour(roomColour(settings.theme));
  flush();
}

void ReplayerPane::settheme(int theme) {
  table_->settheme(theme);
  view_->setRoomColour(roomColour(theme));
  flush();
}

void ReplayerPane::setFourColourSuits(bool on) {
  table_->setFourColourSuits(on);
  flush();
}

void ReplayerPane::setTableMessage(const QString& text) {
  table_->setTableMessage(text.toStdString());
  flush();
}

QString ReplayerPane::tableMessage() const { return QString::fromStdString(table_->extras().statusText); }

void ReplayerPane::setTableBannerMessage(const QString& text) {
  table_->setTableBannerMessage(text.toStdString());
  flush();
}

QString ReplayerPane::tableBannerMessage() const {
  return QString::fromStdString(table_->extras().bannerText);
}

// Needs no flush: nothing changes until the timer fires, and the scheduler's hook flushes then.
void ReplayerPane::startEraseBannerTimer() { table_->startEraseBannerTimer(); }

// ---------------------------------------------------------------------------
// Moves

void ReplayerPane::perform(Move move, Deal deal, bool newHandSetUp) {
  // Every move ends here. Without a session the code is noted and nothing is redrawn.
  if (move.noSession) {
    equity_code_ = -4;
    return;
  }
  // A move that led nowhere leaves a running calculation alone, since the hand it is for is still
  // shown.
  if (!move.moved) return;
  if (move.newHand || newHandSetUp) {
    updateWindowTitle();
    emit handShown(replayer_.currentHand());
  }
  const ReplayerState& s = replayer_.state();
  // The table is prepared and flushed before the percentages are asked for, so the move shows on
  // screen and in the controls while the worker is still calculating.
  table_->prepareMove(s, move.newHand || newHandSetUp, deal, replayer_.steppingBackward());
  flush();
  if (move.equity) {
    const odds::EquityInput input = equityInput(*replayer_.session(), s, deal_count_);
    // Calculates on the spot and draws before perform returns; equityArrived then skips its check
    // for late answers.
    if (equity_sync_) {
      equityArrived(EquityWorker::calculate(input, equity_, equity_worker_->generation()));
      return;
    }
    // From here the move is half done: equityArrived calls redisplay when the answer comes.
    waiting_for_equity_ = true;
    equity_worker_->request(input, equity_);
    return;
  }
  // A move without a new calculation drops one still running.
  if (waiting_for_equity_) {
    waiting_for_equity_ = false;
    // An empty request takes the place of the old one. Whatever comes back is turned away, as
    // waiting_for_equity_ is already false.
    equity_worker_->request(odds::EquityInput{}, equity_);
  }
  redisplay();
}

void ReplayerPane::equityArrived(EquityOutcome outcome) {
  if (!equity_sync_) {
    // An answer counts if one is awaited and it belongs to the latest request. After two quick
    // steps the first step's answer has an old generation and is dropped, so its percentages are
    // not drawn on the second step's cards.
    if (!waiting_for_equity_ || outcome.generation != equity_worker_->generation()) return;
    waiting_for_equity_ = false;
  }
  equity_ = outcome.results;
  // A failure is noted but still drawn: the move was prepared already and would otherwise stay
  // half shown.
  if (outcome.failed) {
    equity_message_ = outcome.message;
    equity_code_ = outcome.message.code;
  }
  redisplay();
}

void ReplayerPane::redisplay() {
  if (!replayer_.hasSession()) return;
  table_->displayall(replayer_.state(), equity_, replayer_.steppingBackward());
  // The flag is read by prepareMove and again by displayall, which may run much later when a
  // calculation lies between; so it is cleared here and not in perform.
  replayer_.clearSteppingBackward();
  // The redisplay clears every equity code but 0 and -1.
  if (equity_code_ != -1) equity_code_ = 0;
  flush();
}

// Marked as newly set up, so the table starts over although the hand number may be the same. The
// switches that change what a hand shows use this.
void ReplayerPane::playhand() { perform(replayer_.playhand(), Deal::Preflop, true); }

void ReplayerPane::nextprevaction(int segment) {
  const Position before = replayer_.position();
  const Move move = replayer_.nextprevaction(segment);
  const Position after = replayer_.position();
  Deal deal = Deal::None;
  // Cards are dealt when the step crosses into another street of the same hand. A step within the
  // street deals none, and a step into another hand is told to the table by newHand.
  if (!move.newHand && after.street != before.street) deal = Deal::Street;
  perform(move, deal, false);
}

void ReplayerPane::playbackTick() {
  using namespace std::chrono;
  PlaybackTick tick;
  // The scheduler's seconds are laid over the zero point of steady_clock, so 2.5 seconds become a
  // time 2.5 seconds after it. Playback thus keeps the time of the scheduler it was given, not of
  // the real clock.
  tick.now = steady_clock::time_point{} +
             duration_cast<steady_clock::duration>(duration<double>(scheduler_->now()));
  tick.intervalSeconds = playback_interval_;
  tick.animate = table_->settings().animate;
  const Position before = replayer_.position();
  const Move move = replayer_.gotonextaction(tick);
  const Position after = replayer_.position();
  Deal deal = Deal::None;
  if (!move.newHand && after.street != before.street) deal = Deal::Street;
  perform(move, deal, false);
}

void ReplayerPane::nextprevstreet(int street) {
  perform(replayer_.nextprevstreet(street), Deal::Street, false);
}

void ReplayerPane::gotonextstreet() {
  perform(replayer_.gotonextstreet(), Deal::Street, false);
}

void ReplayerPane::gotoprevstreet() {
  const Position before = replayer_.position();
  const Move move = replayer_.gotoprevstreet();
  // Going back may end at the start of the street already shown; its cards lie on the table, so
  // nothing is dealt.
  perform(move, move.newHand || replayer_.position().street != before.street ? Deal::Street : Deal::None,
          false);
}

void ReplayerPane::gotoendofhand() { perform(replayer_.gotoendofhand(), Deal::EveryStreet, false); }

void ReplayerPane::gotostartofhand() {
  perform(replayer_.gotostartofhand(), Deal::Street, false);
}

void ReplayerPane::nextprevhand(int segment) {
  perform(replayer_.nextprevhand(segment), Deal::Preflop, false);
}

void ReplayerPane::selecthand(int hand) { perform(replayer_.selecthand(hand), Deal::Preflop, false); }

// Hands count from 1, and clicks are steps forward. True means every step was taken.
bool ReplayerPane::goToStep(int hand, int clicks) {
  if (!replayer_.hasSession() || hand < 1 || hand > replayer_.handCount()) return false;
  // Another hand is selected; the one already shown is set up again through playhand.
  if (hand != replayer_.currentHand()) selecthand(hand);
  else playhand();
  for (int k = 0; k < clicks; ++k) {
    // Asked before each step, so none is taken from a finished hand. If the hand ends after 2
    // steps and 3 were asked for, the third round returns false and the table stays at the end.
    if (replayer_.state().handFinished()) return false;
    nextprevaction(1);
  }
  return true;
}

QImage ReplayerPane::render(int width) {
  const QRectF source = scene_->sceneRect();
  // The height follows the scene's proportions: a scene of 1000 by 700 drawn 800 wide is 560 high.
  const int height = static_cast<int>(std::lround(width * source.height() / source.width()));
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  image.fill(roomColour(table_->settings().theme));
  QPainter p(&image);
  p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform |
                   QPainter::TextAntialiasing);
  // The texts legible at the picture's own scale, as on screen.
  const double shown = scene_->leastTextSize();
  const bool compact = scene_->compactSeats();
  // A width of 0 counts as 1, which keeps the scale above 0.
  fitTextsToScale(*scene_, static_cast<double>(std::max(1, width)) / source.width());
  scene_->render(&p, QRectF(0, 0, width, height), source, Qt::KeepAspectRatio);
  scene_->setCompactSeats(compact);
  scene_->setLeastTextSize(shown);
  p.end();
  return image;
}

// ---------------------------------------------------------------------------
// Playback

void ReplayerPane::setPlaybackMode(int mode) {
  // Sets the look and tells the listeners, but leaves the timer to the caller. The same mode again
  // sends no signal.
  if (playback_mode_ == mode) return;
  playback_mode_ = mode;
  table_->setPlaying(mode == 1);
  flush();
  emit playingChanged(mode == 1);
}

void ReplayerPane::startPlaybackTimer() {
  // An old timer goes first, or two would step the hand at once. The first step comes one full
  // interval after the start.
  cancelTimer(*scheduler_, playback_timer_);
  playback_timer_ = scheduler_->every(playback_interval_, [this] { playbackTick(); });
}

void ReplayerPane::stopPlaybackTimer() { cancelTimer(*scheduler_, playback_timer_); }

void ReplayerPane::setPlaybackSpeed(int speed) {
  playback_speed_ = speed;
  playback_interval_ = playbackInterval(speed);
  // A running timer keeps the interval it was made with, so it is started again; a stopped one
  // stays stopped.
  if (playback_timer_) startPlaybackTimer();
  if (controls_) controls_->refresh();
}

void ReplayerPane::playbackSliderMoved(int speed) {
  // The preference is sent when the user picks another speed. Speeds set through setPlaybackSpeed
  // send none.
  if (speed == playback_speed_) return;
  setPlaybackSpeed(speed);
  emit preferenceChanged("playbackspeed", speed);
}

void ReplayerPane::playbackControlClicked(int segment) {
  emit showReplayerRequested();
  switch (segment) {
    case 0: gotostartofhand(); return;
    case 1: gotoprevstreet(); return;
    case 3: gotonextstreet(); return;
    case 4: gotoendofhand(); return;
    // Segment 2, play or pause, goes on below; the moves above leave the playing mode as it is.
    default: break;
  }
  if (playback_mode_ == 1) {
    stopPlaybackTimer();
    setPlaybackMode(0);
  } else {
    startPlaybackTimer();
    setPlaybackMode(1);
  }
}

SessionControl ReplayerPane::sessionControl() const {
  // A host without a session list reads as 0 rows with none selected, -1.
  const int rows = host_.sessionRowCount ? host_.sessionRowCount() : 0;
  const int r = host_.selectedSessionRow ? host_.selectedSessionRow() : -1;
  return sessionControlFor(rows, r);
}

void ReplayerPane::playbackSessionControlClicked(int segment) {
  const int r = host_.selectedSessionRow ? host_.selectedSessionRow() : -1;
  if (!host_.selectSessionRow) return;
  const SessionControl control = sessionControl();
  if (segment == 1) {
    // Newer means one row up: with row 2 selected, segment 1 selects row 1 and segment 0 selects
    // row 3.
    if (control.newer) host_.selectSessionRow(r - 1);
  } else if (control.older) {
    host_.selectSessionRow(r + 1);
  }
}

void ReplayerPane::showOrHidePlaybackControls() {
  playback_control_up_ = !playback_control_up_;
  // Hidden controls stop the timer; the mode stays playing, so the next
  // play or pause click stops it for good.
  if (!playback_control_up_) stopPlaybackTimer();
  controls_->setPlaybackButtonsVisible(playback_control_up_);
  emit preferenceChanged("playbackup", playback_control_up_ ? 1 : 0);
}

void ReplayerPane::setInFront(bool inFront) {
  table_->setInSight(inFront);
  flush();
  if (!inFront) {
    // A timer that is not running was not stopped here, so it is not noted as paused out of sight.
    if (!playback_timer_) return;
    stopPlaybackTimer();
    paused_out_of_sight_ = true;
    return;
  }
  // Playback goes on if the mode is still playing and the timer was stopped by going out of sight,
  // or the controls are shown. If it was stopped by hiding the controls, it stays stopped on
  // coming back while they are hidden.
  const bool resume = playback_mode_ == 1 && (paused_out_of_sight_ || playback_control_up_);
  paused_out_of_sight_ = false;
  if (resume && !playback_timer_) startPlaybackTimer();
}

void ReplayerPane::updateWindowTitle() {
  const auto& session = replayer_.session();
  const QString title =
      session ? QString::fromStdString(replayer::replayerWindowTitle(*session, replayer_.currentHand()))
              : QString();
  if (title == window_title_) return;
  window_title_ = title;
  emit replayerWindowTitleChanged(title);
}

// ---------------------------------------------------------------------------
// Keys

std::optional<ReplayerKey> ReplayerPane::keyFor(int key, Qt::KeyboardModifiers modifiers) {
  // Keys on the number pad carry this modifier and count as their plain twins. The other modifiers
  // must match exactly, so Shift with Left is bound to nothing.
  modifiers &= ~Qt::KeypadModifier;
  struct Binding {
    int key;
    Qt::KeyboardModifiers modifiers;
    ReplayerKey action;
  };
  static const Binding kBindings[] = {
      {Qt::Key_Space, Qt::NoModifier, ReplayerKey::PlayPause},
      {Qt::Key_Left, Qt::NoModifier, ReplayerKey::PrevAction},
      {Qt::Key_Right, Qt::NoModifier, ReplayerKey::NextAction},
      {Qt::Key_Up, Qt::NoModifier, ReplayerKey::PrevStreet},
      {Qt::Key_Down, Qt::NoModifier, ReplayerKey::NextStreet},
      {Qt::Key_Home, Qt::NoModifier, ReplayerKey::StartOfHand},
      {Qt::Key_End, Qt::NoModifier, ReplayerKey::EndOfHand},
      {Qt::Key_PageUp, Qt::NoModifier, ReplayerKey::PrevHand},
      {Qt::Key_PageDown, Qt::NoModifier, ReplayerKey::NextHand},
      // The session list runs newest first: the previous session is the row below.
      {Qt::Key_PageDown, Qt::ControlModifier, ReplayerKey::PrevSession},
      {Qt::Key_PageUp, Qt::ControlModifier, ReplayerKey::NextSession},
      {Qt::Key_A, Qt::NoModifier, ReplayerKey::Animation},
      {Qt::Key_L, Qt::NoModifier, ReplayerKey::LastLiveHand},
      {Qt::Key_U, Qt::NoModifier, ReplayerKey::Update},
  };
  for (const Binding& b : kBindings)
    if (b.key == key && b.modifiers == modifiers) return b.action;
  return std::nullopt;
}

// False tells the caller the key is not the replayer's, so the event filter lets it through.
bool ReplayerPane::handleKey(int key, Qt::KeyboardModifiers modifiers) {
  const std::optional<ReplayerKey> k = keyFor(key, modifiers);
  if (!k) return false;
  keyPressed(*k);
  return true;
}

void ReplayerPane::keyPressed(ReplayerKey key) {
  switch (key) {
    case ReplayerKey::PlayPause: keyplaypausepressed(); break;
    case ReplayerKey::PrevAction: nextprevaction(0); break;
    case ReplayerKey::NextAction: nextprevaction(1); break;
    case ReplayerKey::PrevStreet: gotoprevstreet(); break;
    case ReplayerKey::NextStreet: gotonextstreet(); break;
    case ReplayerKey::StartOfHand: gotostartofhand(); break;
    case ReplayerKey::EndOfHand: gotoendofhand(); break;
    case ReplayerKey::PrevHand: nextprevhand(0); break;
    case ReplayerKey::NextHand: nextprevhand(1); break;
    case ReplayerKey::PrevSession: {
      const int rows = host_.sessionRowCount ? host_.sessionRowCount() : 0;
      const int r = host_.selectedSessionRow ? host_.selectedSessionRow() : -1;
      // The last row has no older session below it. With none selected, -1, the key passes this
      // test and sessionControl decides.
      if (rows > 0 && r != rows - 1) playbackSessionControlClicked(0);
      break;
    }
    case ReplayerKey::NextSession: {
      const int rows = host_.sessionRowCount ? host_.sessionRowCount() : 0;
      const int r = host_.selectedSessionRow ? host_.selectedSessionRow() : -1;
      if (rows > 0 && r != 0) playbackSessionControlClicked(1);
      break;
    }
    case ReplayerKey::Animation: keyanimateplaybackpressed(); break;
    case ReplayerKey::LastLiveHand: keylastlivehandpressed(); break;
    case ReplayerKey::Update:
      emit updateRequested();
      break;
  }
}

// In a narrow pane the history column gives the table the width its height
// can use, so the table is drawn as large as the pane's height allows.
void ReplayerPane::fitSideColumn() {
  const QRectF scene = scene_->sceneRect();
  // The width the table can fill at the view's height; the history gets the rest, between 120 and
  // 240. With a scene of 3 to 2 and a height of 600 the table takes 900: a pane of 1100 leaves
  // 200, one of 1000 leaves 100 and so 120, one of 1300 gives 240.
  const int tableWidth = static_cast<int>(std::ceil(view_->height() * scene.width() / scene.height()));
  const int side = std::clamp(width() - tableWidth, kLeastSideWidth, kSideWidth);
  // A new width lays the row out again and resizes the view, which leads back here; an unchanged
  // width ends the round.
  if (side_->maximumWidth() != side) side_->setMaximumWidth(side);
}

bool ReplayerPane::eventFilter(QObject* watched, QEvent* event) {
  // The resize is still passed on, as the view has to refit its scene.
  if (watched == view_ && event->type() == QEvent::Resize) fitSideColumn();
  if (watched == view_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // A bound key stops here, before the view could use it for scrolling.
    if (handleKey(key->key(), key->modifiers())) return true;
  }
  return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------
// Switches

void ReplayerPane::setHideNames(int hideNames, bool /*fromAll*/) {
  TableSettings s = table_->settings();
  s.hideNames = hideNames;
  table_->setSettings(s);
  flush();
  emit hideNamesChanged(hideNames);
  emit preferenceChanged("hidenames", hideNames);
}

// From 0 or 1 this goes to 2, and from 2 to 0, so a hero name hidden before is shown again after
// two presses.
void ReplayerPane::toggleHideAllNames() { setHideNames(hideNames() == 2 ? 0 : 2, true); }

void ReplayerPane::toggleHideHeroName() { setHideNames(hideNames() == 1 ? 0 : 1, false); }

void ReplayerPane::togglelearningmode() {
  TableSettings s = table_->settings();
  s.learningMode = !s.learningMode;
  table_->setSettings(s);
  // Other players' cards and the percentages change with the mode, so the hand is set up again.
  playhand();
  // If playhand made no move, perform returned before its own flush, and the new setting still has
  // to reach the scene.
  flush();
}

// Sends no preference, unlike settextchatdrawer, so the drawer can be set without being written
// back as the user's choice.
void ReplayerPane::setChatDrawerOpen(bool open) {
  textchat_drawer_open_ = open;
  chat_->setVisible(open);
}

void ReplayerPane::settextchatdrawer() {
  setChatDrawerOpen(!textchat_drawer_open_);
  emit preferenceChanged("text", textchat_drawer_open_ ? 1 : 0);
}

void ReplayerPane::togglefourcolorsuits() {
  const bool on = !table_->settings().fourColourSuits;
  setFourColourSuits(on);
  emit preferenceChanged("fourcolor", on ? 1 : 0);
}

void ReplayerPane::keyanimateplaybackpressed() {
  TableSettings s = table_->settings();
  s.animate = !s.animate;
  table_->setSettings(s);
  table_->showPlaybackMessage(s.animate ? "animation on" : "animation off");
  playhand();
  flush();
  emit preferenceChanged("animateplayback", s.animate ? 1 : 0);
}

void ReplayerPane::keylastlivehandpressed() {
  last_hand_mode_is_on_ = !last_hand_mode_is_on_;
  // Switching on jumps to the last hand at once, but only for a live session. Later updates are
  // passed the mode by updateCurrentSession.
  if (last_hand_mode_is_on_ && host_.currentSessionIsLive && host_.currentSessionIsLive() &&
      replayer_.hasSession())
    selecthand(replayer_.handCount());
  emit preferenceChanged("lastlivehand", last_hand_mode_is_on_ ? 1 : 0);
}

// ---------------------------------------------------------------------------
// Saving

void ReplayerPane::savecurrenthand() {
  if (!replayer_.hasSession()) {
    setTableMessage("\nNo current hand");
    return;
  }
  const std::string id = replayer_.sessionId();
  std::optional<SessionEntry> entry;
  // Without this function, or without an entry for the session, the save gets an empty entry, and
  // its message tells the user the result.
  if (host_.sessionEntry) entry = host_.sessionEntry(id);
  const SaveResult r = saveHandToDesktop(PathEnvironment::fromProcess(), entry,
                                         handTitle(*replayer_.session(), replayer_.state()));
  setTableMessage(QString::fromStdString(r.message));
}

void ReplayerPane::savecurrentsession() {
  if (!replayer_.hasSession()) {
    setTableMessage("\nNo session to save");
    return;
  }
  const std::string id = replayer_.sessionId();
  std::optional<SessionEntry> entry;
  if (host_.sessionEntry) entry = host_.sessionEntry(id);
  std::string summary;
  // A summary is asked for when the session is not a cash one; otherwise the text stays empty.
  if (!replayer_.session()->cash() && host_.summaryFile) summary = host_.summaryFile(id);
  const SaveResult r = saveSessionToDesktop(PathEnvironment::fromProcess(), entry, id, summary);
  setTableMessage(QString::fromStdString(r.message));
}

// ---------------------------------------------------------------------------
// Table clicks

void ReplayerPane::boardCardClicked(int card) {
  if (!replayer_.hasSession() || card < 0 || card > 4) return;
  // Cards 0 to 2 belong to street 1, card 3 to street 2 and card 4 to street 3.
  const int street = card < 3 ? 1 : card - 1;
  if (!replayer_.controls().streets[static_cast<size_t>(street)]) return;
  // A second click on the street's card goes back one street.
  nextprevstreet(replayer_.position().street == street ? street - 1 : street);
}

void ReplayerPane::tablePlaybackButtonClicked(int button) {
  const ReplayerState& s = replayer_.state();
  switch (button) {
    case 0: keyplaypausepressed(); break;
    case 1: nextprevaction(0); break;
    case 2: nextprevaction(1); break;
    case 3:
      // Before the flop there is no earlier street in the hand, so the button goes back one
      // action.
      if (s.position.street == 0) nextprevaction(0);
      else gotoprevstreet();
      break;
    case 4:
      // One button leads through the whole hand: with street 2 as the last, a click on street 1
      // goes to 2, the next to the end of the hand, and one more to the next hand.
      if (s.position.street < s.lastStreet) gotonextstreet();
      else if (s.handFinished()) nextprevhand(1);
      else gotoendofhand();
      break;
    default: break;
  }
}

void ReplayerPane::requestSearch(const std::string& query, const std::string& shown) {
  // The query keeps the real name for searching, while the shown text may hide it. It is stored
  // before the signal, so a listener that asks the pane finds the new text.
  search_text_ = QString::fromStdString(shown);
  emit handSearchRequested(QString::fromStdString(query), search_text_);
}

void ReplayerPane::holeCardClicked(int slot) {
  if (!replayer_.hasSession() || slot < 0 || slot >= kSeats) return;
  if (table_->layers()[layer::kHoleCard1 + slot].contents == "nocards") return;
  const ReplayerState& s = replayer_.state();
  int seat = -1;
  // The state maps seats to slots, so the seat behind a clicked slot is looked for the other way
  // round. If no seat has the slot, an empty search is requested.
  for (int i = 0; i < s.seatCount && i < kSeats; ++i)
    if (s.seatSlots[static_cast<size_t>(i)] == slot) seat = i;
  if (seat < 0) {
    requestSearch("", "");
    return;
  }
  const std::string name(seatName(*replayer_.session(), s, seat));
  std::string shown = name;
  // Any hiding covers the hero; at 2 the others are hidden too and named by seat from 1, so seat
  // index 3 shows as "Seat 4".
  if (hideNames() != 0 && seat == s.heroSeat) shown = "Hero";
  else if (hideNames() == 2) shown = "Seat " + std::to_string(seat + 1);
  requestSearch(name, shown);
}

void ReplayerPane::potClicked() {
  if (replayer_.hasSession()) requestSearch("wins", "wins");
}

void ReplayerPane::dealerButtonClicked() {
  const Layer& button = table_->layers()[layer::kDealerButton];
  // A button that is not drawn, or is fully transparent, does not count as clicked.
  if (!replayer_.hasSession() || button.contents.empty() || button.contents == "nobutton" ||
      button.opacity <= 0)
    return;
  requestSearch("button", "button");
}

}  // namespace tarnwick::replayer
