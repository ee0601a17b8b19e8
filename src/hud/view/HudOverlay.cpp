// The HUD's panels on screen (see HudOverlay.h).

#include "hud/view/HudOverlay.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QWindow>
#include <cmath>
#include <set>

namespace tarnwick::hud {

namespace {

// The whole pixels a rectangle of the scene touches, one more each way
// for the antialiased edges.
QRect pixelsOf(const RectF& r) {
  const int left = static_cast<int>(std::floor(r.x)), top = static_cast<int>(std::floor(r.y));
  const int right = static_cast<int>(std::ceil(r.x + r.w)),
            bottom = static_cast<int>(std::ceil(r.y + r.h));
  return QRect(left, top, right - left + 1, bottom - top + 1);
}

// The program's own window with a display id, if it is one.
QWindow* ownWindow(std::uint32_t id) {
  for (QWindow* w : QGuiApplication::allWindows())
    if (w->handle() && w->type() != Qt::ForeignWindow && w->winId() == id) return w;
  return nullptr;
}

}  // namespace

// ------------------------------------------------------------ one table

TablePanelsWindow::TablePanelsWindow(HudOverlay& overlay, std::string key,
                                     std::uint32_t tableWindow)
    : overlay_(overlay), key_(std::move(key)), tableWindow_(tableWindow) {
  setFlags(Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
  // An opaque window: the display puts a child window's pixels on the
  // screen as they are, with or without a compositing manager (which only
  // blends top-level windows), so a see-through background would show as
  // black. What is not a panel is cut away by the window's shape instead.
  setTitle(QStringLiteral("Tarnwick HUD"));
  // A child of the table's window: clipped and moved with it.
  if (tableWindow_ != 0 && QGuiApplication::platformName() == QLatin1String("xcb")) {
    ownParent_ = ownWindow(tableWindow_);
    if (!ownParent_) tableHandle_ = QWindow::fromWinId(tableWindow_);
    if (QWindow* parent = ownParent_ ? ownParent_ : tableHandle_) setParent(parent);
  }
}

TablePanelsWindow::~TablePanelsWindow() {
  // The panels go before the stand-in for the client's window they are in
  // (it only names that window; nothing is done to it).
  destroy();
  setParent(nullptr);  // its children would go with it
  delete tableHandle_;
}

QPoint TablePanelsWindow::parentOrigin(const SceneTable& part) const {
  if (ownParent_) return ownParent_->mapToGlobal(QPoint(0, 0));
  // A client's window: the table's content is the whole window.
  if (tableHandle_) return QPoint(static_cast<int>(part.window.x), static_cast<int>(part.window.y));
  return {};
}

bool TablePanelsWindow::place(const SceneTable& part, const std::vector<QRect>& keepClear) {
  const QRect bounds = pixelsOf(part.bounds);
  QRegion mask;
  for (const RectF& r : overlay_.scene().panelRects(part))
    mask += panelRegion(r).translated(-bounds.topLeft());
  for (const QRect& clear : keepClear) mask -= clear.translated(-bounds.topLeft());
  if (mask.isEmpty()) return false;
  // Drawn again only when what it shows changed: a pass of the HUD that
  // brought nothing new paints nothing.
  const HudScene& scene = overlay_.scene();
  std::vector<SceneItem> items(scene.items.begin() + static_cast<std::ptrdiff_t>(part.firstItem),
                               scene.items.begin() + static_cast<std::ptrdiff_t>(part.endItem));
  const bool changed = items != drawn_ || origin_ != bounds.topLeft();
  origin_ = bounds.topLeft();
  const QRect local = bounds.translated(-parentOrigin(part));
  if (geometry() != local) setGeometry(local);
  // A shape given before the display has the window would be lost.
  if (!handle()) create();
  if (mask != mask_) {
    setMask(mask);
    mask_ = mask;
  }
  if (!isVisible()) show();
  if (changed) {
    drawn_ = std::move(items);
    update();
  }
  return true;
}

void TablePanelsWindow::paintEvent(QPaintEvent* event) {
  ++paints_;
  QPainter p(this);
  p.setCompositionMode(QPainter::CompositionMode_Source);
  for (const QRect& r : event->region()) p.fillRect(r, Qt::transparent);
  p.setCompositionMode(QPainter::CompositionMode_SourceOver);
  const HudScene& scene = overlay_.scene();
  for (const SceneTable& t : scene.tables)
    if (t.key == key_) overlay_.painter().paint(p, scene, t, QPointF(origin_));
}

void TablePanelsWindow::mousePressEvent(QMouseEvent* event) {
  const QPointF at = event->position() + QPointF(origin_);
  overlay_.pressed(*this, event->button(), static_cast<float>(at.x()),
                   static_cast<float>(at.y()));
}

// Drags on the panels are swallowed.
void TablePanelsWindow::mouseMoveEvent(QMouseEvent* event) { event->accept(); }

// ------------------------------------------------------------ every table

HudOverlay::HudOverlay(QObject* parent) : QObject(parent) {}

HudOverlay::~HudOverlay() = default;

void HudOverlay::showSnapshot(std::shared_ptr<const HudSnapshot> snapshot) {
  if (!snapshot) return;
  snapshot_ = std::move(snapshot);
  if (snapshot_->window == Visibility::Hide) {
    scene_ = {};
    hideAll();
    return;
  }
  if (snapshot_->window == Visibility::Keep && !shown_) return;
  scene_ = buildScene(*snapshot_, painter_.measurer());

  // Our own data panels and control panel stay readable: no panel is
  // drawn where they are, whatever the window manager stacks above.
  std::vector<QRect> keepClear;
  for (const QPointer<QWidget>& w : above_)
    if (w && w->isVisible()) keepClear.push_back(w->frameGeometry());

  std::set<std::string> drawn;
  for (const SceneTable& t : scene_.tables) {
    std::unique_ptr<TablePanelsWindow>& w = windows_[t.key];
    // Shown in another window now (a table closed and opened again): the
    // panels go with the new one.
    if (w && w->tableWindow() != t.windowId) w.reset();
    if (!w) w = std::make_unique<TablePanelsWindow>(*this, t.key, t.windowId);
    if (w->place(t, keepClear)) drawn.insert(t.key);
  }
  for (auto it = windows_.begin(); it != windows_.end();) {
    if (drawn.count(it->first)) {
      ++it;
      continue;
    }
    // A table still followed but not drawn now keeps its window, hidden.
    const HudTable* t = snapshot_->table(it->first);
    if (t && t->window.id == it->second->tableWindow()) {
      it->second->hide();
      ++it;
    } else {
      it = windows_.erase(it);
    }
  }
  shown_ = !drawn.empty();
}

void HudOverlay::hideAll() {
  for (auto& [key, w] : windows_) w->hide();
  shown_ = false;
}

void HudOverlay::keepAbove(QWidget* window) {
  if (window) above_.emplace_back(window);
}

void HudOverlay::clear() {
  scene_ = {};
  snapshot_.reset();
  windows_.clear();
  shown_ = false;
}

bool HudOverlay::isVisible() const {
  for (const auto& [key, w] : windows_)
    if (w->isVisible()) return true;
  return false;
}

QWindow* HudOverlay::panelWindow(const std::string& tableKey) const {
  const auto it = windows_.find(tableKey);
  return it == windows_.end() ? nullptr : it->second.get();
}

std::vector<QWindow*> HudOverlay::shownWindows() const {
  std::vector<QWindow*> out;
  for (const auto& [key, w] : windows_)
    if (w->isVisible()) out.push_back(w.get());
  return out;
}

void HudOverlay::pressed(const TablePanelsWindow& window, Qt::MouseButton button, float x,
                         float y) {
  if (!snapshot_) return;
  if (button == Qt::RightButton) {
    for (const HitArea& hit : scene_.hits)
      if (hit.table == window.key() && hit.window.contains(x, y)) {
        if (const HudTable* t = snapshot_->table(hit.table)) {
          emit eightMaxClicked(QString::fromStdString(t->window.title));
          break;
        }
      }
    return;
  }
  if (button != Qt::LeftButton) return;
  const PanelClick click = clickAt(scene_, snapshot_->settings, x, y, &window.key());
  if (click.kind != PanelClick::Kind::none) emit panelClicked(click);
}

}  // namespace tarnwick::hud
