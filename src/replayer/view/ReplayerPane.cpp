#include "replayer/view/ReplayerPane.h"

#include <QImage>
#include <QPainter>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "replayer/view/QtScheduler.h"
#include "replayer/view/TableArt.h"
#include "replayer/view/TableScene.h"
#include "shell/view/ThemeFonts.h"

namespace tarnwick::replayer {

namespace {

const QColor kRoom[] = {QColor(0x12, 0x15, 0x14), QColor(0x16, 0x13, 0x10), QColor(0x0f, 0x12, 0x18),
                        QColor(0x13, 0x14, 0x16)};

QColor roomColour(int theme) { return kRoom[theme >= 0 && theme < 4 ? theme : 3]; }

}  // namespace

TableView::TableView(QGraphicsScene* scene, QWidget* parent) : QGraphicsView(scene, parent) {
  setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform |
                 QPainter::TextAntialiasing);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setViewportUpdateMode(QGraphicsView::BoundingRectViewportUpdate);
  setOptimizationFlags(QGraphicsView::DontSavePainterState);
  setMinimumSize(360, 330);
}

void TableView::setRoomColour(const QColor& c) { setBackgroundBrush(c); }

void TableView::resizeEvent(QResizeEvent* event) {
  QGraphicsView::resizeEvent(event);
  fitInView(sceneRect(), Qt::KeepAspectRatio);
}

ReplayerPane::ReplayerPane(ReplayerPaneHost host, std::shared_ptr<const TableArt> art,
                           Scheduler* scheduler, QWidget* parent)
    : QWidget(parent), host_(std::move(host)), art_(std::move(art)) {
  setObjectName("replayer");
  if (!art_) art_ = TableArt::shared();
  Scheduler* inner = scheduler;
  if (!inner) {
    own_scheduler_ = std::make_unique<QtScheduler>();
    inner = own_scheduler_.get();
  }
  scheduler_ = std::make_unique<FlushingScheduler>(*inner, [this] { flush(); });
  TableHost tableHost;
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
  // The previous and next buttons on the table step one action.
  connect(scene_, &TableScene::tableButtonClicked, this, [this](int button) {
    if (button == 1) nextprevaction(0);
    if (button == 2) nextprevaction(1);
  });
  view_ = new TableView(scene_, this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(view_);
  equity_worker_ = std::make_unique<EquityWorker>([this](EquityOutcome outcome) {
    QMetaObject::invokeMethod(
        this, [this, outcome = std::move(outcome)]() mutable { equityArrived(std::move(outcome)); },
        Qt::QueuedConnection);
  });
  table_->start(TableSettings{});
  view_->setRoomColour(roomColour(0));
  scene_->sync(table_->layers(), table_->extras());
  table_->layers().clearChanges();
  extras_revision_ = table_->extrasRevision();
  // The welcome banner fades in.
  flush();
}

ReplayerPane::~ReplayerPane() {
  // The worker's last result must not reach a pane being destroyed.
  equity_worker_.reset();
  table_.reset();
}

void ReplayerPane::flush() {
  std::vector<LayerChange> changes = table_->layers().takeChanges();
  if (!changes.empty()) scene_->apply(table_->layers(), changes);
  if (table_->extrasRevision() != extras_revision_) {
    extras_revision_ = table_->extrasRevision();
    scene_->applyExtras(table_->extras());
  }
}

// ---------------------------------------------------------------------------
// Session and settings

bool ReplayerPane::showSession(std::shared_ptr<const SessionFile> session) {
  equity_code_ = 0;
  equity_ = {};
  if (!session) {
    replayer_.clear();
    table_->setSession(nullptr);
    flush();
    return false;
  }
  if (replayer_.load(std::move(session)) != LoadError::None) {
    table_->setSession(nullptr);
    flush();
    return false;
  }
  table_->setSession(replayer_.session());
  perform(Move{false, true, true, true}, Deal::Preflop, true);
  return true;
}

void ReplayerPane::setSettings(const TableSettings& settings) {
  table_->setSettings(settings);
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

void ReplayerPane::startEraseBannerTimer() { table_->startEraseBannerTimer(); }

// ---------------------------------------------------------------------------
// Moves

void ReplayerPane::perform(Move move, Deal deal, bool newHandSetUp) {
  if (move.noSession) {
    equity_code_ = -4;
    return;
  }
  if (!move.moved) return;
  const ReplayerState& s = replayer_.state();
  table_->prepareMove(s, move.newHand || newHandSetUp, deal, replayer_.steppingBackward());
  flush();
  if (move.equity) {
    const odds::EquityInput input = equityInput(*replayer_.session(), s, deal_count_);
    if (equity_sync_) {
      equityArrived(EquityWorker::calculate(input, equity_, equity_worker_->generation()));
      return;
    }
    waiting_for_equity_ = true;
    equity_worker_->request(input, equity_);
    return;
  }
  // A move without a new calculation drops one still running.
  if (waiting_for_equity_) {
    waiting_for_equity_ = false;
    equity_worker_->request(odds::EquityInput{}, equity_);
  }
  redisplay();
}

void ReplayerPane::equityArrived(EquityOutcome outcome) {
  if (!equity_sync_) {
    if (!waiting_for_equity_ || outcome.generation != equity_worker_->generation()) return;
    waiting_for_equity_ = false;
  }
  equity_ = outcome.results;
  if (outcome.failed) {
    equity_message_ = outcome.message;
    equity_code_ = outcome.message.code;
  }
  redisplay();
}

void ReplayerPane::redisplay() {
  if (!replayer_.hasSession()) return;
  table_->displayall(replayer_.state(), equity_, replayer_.steppingBackward());
  replayer_.clearSteppingBackward();
  // The redisplay clears every equity code but 0 and -1.
  if (equity_code_ != -1) equity_code_ = 0;
  flush();
}

void ReplayerPane::playhand() { perform(replayer_.playhand(), Deal::Preflop, true); }

void ReplayerPane::nextprevaction(int segment) {
  const Position before = replayer_.position();
  const Move move = replayer_.nextprevaction(segment);
  const Position after = replayer_.position();
  Deal deal = Deal::None;
  if (!move.newHand && after.street != before.street) deal = Deal::Street;
  perform(move, deal, false);
}

void ReplayerPane::nextprevstreet(int street) {
  perform(replayer_.nextprevstreet(street), Deal::Street, false);
}

void ReplayerPane::gotoendofhand() { perform(replayer_.gotoendofhand(), Deal::EveryStreet, false); }

void ReplayerPane::gotostartofhand() {
  perform(replayer_.gotostartofhand(), Deal::Street, false);
}

void ReplayerPane::nextprevhand(int segment) {
  perform(replayer_.nextprevhand(segment), Deal::Preflop, false);
}

void ReplayerPane::selecthand(int hand) { perform(replayer_.selecthand(hand), Deal::Preflop, false); }

bool ReplayerPane::goToStep(int hand, int clicks) {
  if (!replayer_.hasSession() || hand < 1 || hand > replayer_.handCount()) return false;
  if (hand != replayer_.currentHand()) selecthand(hand);
  else playhand();
  for (int k = 0; k < clicks; ++k) {
    if (replayer_.state().handFinished()) return false;
    nextprevaction(1);
  }
  return true;
}

QImage ReplayerPane::render(int width) {
  const QRectF source = scene_->sceneRect();
  const int height = static_cast<int>(std::lround(width * source.height() / source.width()));
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  image.fill(roomColour(table_->settings().theme));
  QPainter p(&image);
  p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform |
                   QPainter::TextAntialiasing);
  scene_->render(&p, QRectF(0, 0, width, height), source, Qt::KeepAspectRatio);
  p.end();
  return image;
}

}  // namespace tarnwick::replayer
