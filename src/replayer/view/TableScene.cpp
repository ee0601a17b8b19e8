#include "replayer/view/TableScene.h"

#include <algorithm>

#include <QCursor>
#include <QFontMetricsF>
#include <QGraphicsPixmapItem>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QVariantAnimation>
#include <QPropertyAnimation>
#include <cmath>
#include <map>
#include <optional>

#include "shell/view/ThemeFonts.h"

namespace tarnwick::replayer {

namespace {

constexpr double kTableTop = kTableArea.y + kTableArea.h;

QColor qcolor(Rgba c) { return QColor::fromRgbF(c.r, c.g, c.b, c.a); }

QString qs(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// A tooltip that shows its text as it stands: a tooltip that looks like
// markup would be drawn as rich text.
QString plainToolTip(const std::string& text) {
  if (text.empty()) return {};
  return QStringLiteral("<span style=\"white-space:pre\">%1</span>").arg(qs(text).toHtmlEscaped());
}

// The font of a text layer: DejaVu Sans at its size, bold or not; cached.
const QFont& layerFont(double size, bool bold) {
  static std::map<std::pair<int, bool>, QFont> fonts;
  const auto key = std::make_pair(static_cast<int>(std::lround(size * 4)), bold);
  auto it = fonts.find(key);
  if (it == fonts.end()) it = fonts.emplace(key, themeFont(size, bold)).first;
  return it->second;
}

// Plain text drawn in a box, line by line, cut with an ellipsis to the
// box's width; never rich text.
void drawTextLines(QPainter& p, const QRectF& box, const QStringList& lines, const QFont& font,
                   Qt::Alignment align, const QColor& colour, double lineHeight, bool shadow) {
  const QFontMetricsF m(font);
  p.setFont(font);
  double y = box.top();
  for (const QString& line : lines) {
    const QString shown = m.horizontalAdvance(line) > box.width()
                              ? m.elidedText(line, Qt::ElideRight, box.width())
                              : line;
    const QRectF r(box.left(), y, box.width(), lineHeight);
    if (shadow) {
      p.setPen(QColor(0, 0, 0, 150));
      p.drawText(r.translated(0, 1), align | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    }
    p.setPen(colour);
    p.drawText(r, align | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    y += lineHeight;
  }
}

// A picture drawn into `r` (item coordinates). Where the painter only
// scales and moves, the picture is copied from a copy made once at the
// size it shows at on the device, at the nearest whole device pixel: a
// seat that blinks, or the table drawn again around it, then copies
// pixels instead of scaling its picture anew each time (Qt hands a scaled
// picture of a hundred rows or more to its worker threads, and their
// waking costs more than the scaling). The copies are kept in Qt's pixmap
// cache. `scaleAsDrawn`: the picture's size is changing (each frame would
// make a copy of its own).
void drawPicture(QPainter& p, const QRectF& r, const QPixmap& picture, bool scaleAsDrawn) {
  const QTransform device = p.deviceTransform();
  if (scaleAsDrawn || device.type() > QTransform::TxScale || device.m11() <= 0 || device.m22() <= 0) {
    p.drawPixmap(r, picture, picture.rect());
    return;
  }
  const QRectF at = device.mapRect(r);
  const QPoint topLeft(static_cast<int>(std::lround(at.left())), static_cast<int>(std::lround(at.top())));
  const QSize size(static_cast<int>(std::lround(at.right())) - topLeft.x(),
                   static_cast<int>(std::lround(at.bottom())) - topLeft.y());
  if (size.isEmpty()) return;
  const QString key = QStringLiteral("tarnwick-shown-%1-%2x%3")
                          .arg(picture.cacheKey())
                          .arg(size.width())
                          .arg(size.height());
  QPixmap shown;
  if (!QPixmapCache::find(key, &shown)) {
    QPixmap source = picture;
    source.setDevicePixelRatio(1);
    shown = source.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QPixmapCache::insert(key, shown);
  }
  // Drawn in device pixels: no transformation left, so Qt copies the
  // pixels (a smooth-scaling hint would send even an unscaled copy the
  // slow way).
  const double ratio = p.device() ? p.device()->devicePixelRatio() : 1.0;
  shown.setDevicePixelRatio(ratio);
  p.save();
  p.setRenderHint(QPainter::SmoothPixmapTransform, false);
  p.setWorldTransform(QTransform());
  p.drawPixmap(QPointF(topLeft) / ratio, shown);
  p.restore();
}

// Where two pictures of one size differ, in their pixels: the smallest
// rectangle round every pixel that is not the same in both (empty when they
// are alike); none when they cannot be compared (a size differs, one is
// missing). Worked out once for each pair and kept: a seat that blinks
// switches between the same two.
std::optional<QRect> changedPixels(const QPixmap& a, const QPixmap& b) {
  if (a.isNull() || b.isNull() || a.size() != b.size()) return std::nullopt;
  if (a.cacheKey() == b.cacheKey()) return QRect();
  static std::map<std::pair<qint64, qint64>, QRect> known;
  const std::pair<qint64, qint64> key{std::min(a.cacheKey(), b.cacheKey()),
                                      std::max(a.cacheKey(), b.cacheKey())};
  if (const auto it = known.find(key); it != known.end()) return it->second;
  const QImage x = a.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
  const QImage y = b.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QRect changed;
  for (int row = 0; row < x.height(); ++row) {
    const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
    const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
    int first = -1, last = -1;
    for (int col = 0; col < x.width(); ++col)
      if (p[col] != q[col]) {
        if (first < 0) first = col;
        last = col;
      }
    if (first >= 0) changed |= QRect(first, row, last - first + 1, 1);
  }
  // The pictures of a run are few; a table whose theme changes often makes
  // new ones, and the old pairs are forgotten.
  if (known.size() > 256) known.clear();
  known.emplace(key, changed);
  return changed;
}

// The seats' compact arrangement (TableScene::setCompactSeats): where each
// seat text's line goes, from the layer's own place, in table points (x
// right, y up): a box's offset and size. The name line at the top of the
// plate, the stack and the action lines below it, each kCompactLineHeight
// tall; beside the hole cards, which move below them, the win and tie
// lines in a column from x 64 to the plate's right edge.
constexpr double kCompactLineHeight = 18;
struct CompactBox {
  double dx, dy, w, h;
};
constexpr double kColumnLine = 14.75;
// Baselines, at an 18-pixel font: the name's at 111 above the plate's
// foot (its ascenders below the top edge), the stack's near 92 and the
// action's near 76, so that a descender of one line clears the capitals of
// the next; the cards' tops at 72, and in the column four lines 14.75
// apart from 58 down to 14.
constexpr CompactBox kCompactName{0, 1.2, kSeatWidth, kCompactLineHeight};
constexpr CompactBox kCompactStack{0, -18.3, kSeatWidth, kCompactLineHeight};
constexpr CompactBox kCompactAction{0, -22, kSeatWidth, kCompactLineHeight};
constexpr CompactBox kCompactWinLabel{-20, -15.85, 64, kColumnLine};
constexpr CompactBox kCompactWinPercent{-14, -17.6, 64, kColumnLine};
constexpr CompactBox kCompactTieLabel{-20, -17.35, 64, kColumnLine};
constexpr CompactBox kCompactTiePercent{-14, -19.1, 64, kColumnLine};
// The hole cards, from their places (6, 31) and (36, 31) on the plate:
// smaller, from 20 up to 72, the second over more of the first; the
// made-hand boxes under them 10 points lower, at the plate's foot.
constexpr double kCompactCardWidth = kCardWidth * 52 / kCardHeight;
constexpr CompactBox kCompactHole1{-2, -11, kCompactCardWidth, 52};
constexpr CompactBox kCompactHole2{-14, -11, kCompactCardWidth, 52};
constexpr double kCompactMadeHandDrop = 10;
// A made-hand box above its plate rises a little, clear of the name line.
constexpr double kCompactMadeHandRise = 4;

int familyOf(int index, int first) {
  return index >= first && index < first + kSeats ? first : -1;
}

bool seatText(int index) {
  for (int family : {layer::kName, layer::kBet, layer::kWinPercent, layer::kTiePercent,
                     layer::kWinLabel, layer::kTieLabel})
    if (familyOf(index, family) >= 0) return true;
  return false;
}

// The least text size of the scene an item stands in.
double leastTextSize(const QGraphicsScene* scene) {
  const auto* table = dynamic_cast<const TableScene*>(scene);
  return table ? table->leastTextSize() : 0;
}

}  // namespace

// A box of plain text outside the layer tree.
class TextBoxItem : public QGraphicsItem {
 public:
  TextBoxItem(QRectF box, double size, bool bold, Qt::Alignment align, double lineHeight)
      : box_(box), font_(themeFont(size, bold)), align_(align), line_height_(lineHeight) {}
  // A wrapping box breaks its lines at the spaces to its width, and takes a
  // smaller font while they do not fit its height, so a message is read
  // whole instead of cut.
  void setWrapping(bool wrap) { wrap_ = wrap; }
  // A block of lines (the pot's) keeps its middle where it is at its own
  // size when the lines are raised, so that it stays on its panel, which
  // grows with it (TableScene::placePotPanel).
  void setKeepsMiddle(bool keep) { keeps_middle_ = keep; }
  // The width its lines may take when they are raised to the scene's least
  // size (0: the box's own): a raised line reaches past its box, on the
  // side away from its alignment (or about its middle), rather than being
  // cut.
  void setRaisedWidth(double width) {
    if (width == raised_width_) return;
    prepareGeometryChange();
    raised_width_ = width;
    update();
  }
  // Where a single line is drawn instead of its box, at the font its size
  // and the scene's least size give (the header's lines on a table shown
  // small, TableScene::placeHeader); none: the box, its lines raised in
  // place. A line wider than its place is cut with an ellipsis.
  void setPlace(std::optional<QRectF> place) {
    if (place == place_) return;
    prepareGeometryChange();
    place_ = place;
    update();
  }
  // The font its lines are drawn at with the scene's least size.
  QFont fontAt(double least) const {
    QFont font = shown_font_;
    if (least > font.pixelSize()) font.setPixelSize(static_cast<int>(std::ceil(least)));
    return font;
  }
  // The box the raised lines are laid in.
  QRectF raisedBox() const {
    const double w = raised_width_ > 0 ? raised_width_ : box_.width();
    double x = box_.left();
    if (align_ & Qt::AlignRight) x = box_.right() - w;
    else if (align_ & Qt::AlignHCenter) x = box_.center().x() - w / 2;
    return QRectF(x, box_.top(), w, box_.height());
  }
  // How far a raised line's top moves down for lines `lineHeight` apart,
  // and the first and last lines that show text.
  double raisedShift(double lineHeight) const {
    if (!keeps_middle_) return 0;
    const auto [first, count] = textRows();
    return (first + count / 2.0) * (line_height_ - lineHeight);
  }
  std::pair<int, int> textRows() const {
    int first = 0;
    while (first < lines_.size() && lines_[first].isEmpty()) ++first;
    return {first, static_cast<int>(lines_.size()) - first};
  }
  // The line height the lines are drawn at with the scene's least size.
  double raisedLineHeight(double least) const {
    if (least <= shown_font_.pixelSize()) return shown_line_height_;
    return std::max<double>(shown_line_height_, std::ceil(least));
  }
  // The widest line as drawn with the scene's least size.
  double widestLine(double least) const {
    QFont font = shown_font_;
    if (least > font.pixelSize()) font.setPixelSize(static_cast<int>(std::ceil(least)));
    const QFontMetricsF m(font);
    double widest = 0;
    for (const QString& line : lines_) widest = std::max(widest, m.horizontalAdvance(line));
    return widest;
  }
  // Each line's box as drawn (scene coordinates) and its text.
  std::vector<std::pair<QRectF, QString>> drawnLines(double least) const {
    std::vector<std::pair<QRectF, QString>> out;
    const double height = raisedLineHeight(least);
    const bool raised = least > shown_font_.pixelSize();
    const QRectF box = raised ? raisedBox() : box_;
    double y = box.top() + (raised ? raisedShift(height) : 0);
    for (const QString& line : lines_) {
      out.push_back({QRectF(box.left(), y, box.width(), height), line});
      y += height;
    }
    return out;
  }
  void setText(const std::string& text, Rgba colour) {
    QString t = qs(text);
    // Control characters never reach the screen as such.
    for (QChar& c : t)
      if (c.category() == QChar::Other_Control && c != '\n') c = ' ';
    if (t == text_ && colour == colour_) return;
    text_ = t;
    colour_ = colour;
    lines_ = text_.split('\n');
    shown_font_ = font_;
    shown_line_height_ = line_height_;
    if (wrap_) wrapLines();
    update();
  }
  const QString& text() const { return text_; }
  // The lines as drawn (wrapped) and their font.
  const QStringList& lines() const { return lines_; }
  TableScene::DrawnText drawn() const { return {lines_, shown_font_, box_, shown_line_height_}; }
  // The lines as painted with the scene's least size: raised to it, each
  // line centred where it stands at its own size (a wrapping box wraps
  // again to its width).
  TableScene::DrawnText drawnAt(double least) const {
    if (place_) {
      const QFont font = fontAt(least);
      const QFontMetricsF m(font);
      QStringList lines;
      for (const QString& line : lines_)
        lines << (m.horizontalAdvance(line) > place_->width()
                      ? m.elidedText(line, Qt::ElideRight, place_->width())
                      : line);
      return {lines, font, *place_, place_->height()};
    }
    if (least <= shown_font_.pixelSize()) return drawn();
    QFont font = shown_font_;
    font.setPixelSize(static_cast<int>(std::ceil(least)));
    const QRectF box = raisedBox();
    QStringList lines =
        wrap_ ? wrapped(text_.split('\n'), QFontMetricsF(font), box.width()) : lines_;
    // Lines (the pot's) as far apart as the raised size needs.
    const double lineHeight = wrap_ ? shown_line_height_ * font.pixelSize() / shown_font_.pixelSize()
                                    : std::max<double>(shown_line_height_, font.pixelSize());
    // Wrapped lines that would run past the table's bottom end with the
    // last that fits, its end cut with an ellipsis.
    if (wrap_ && scene()) {
      const double room = std::max(box.height(), scene()->sceneRect().bottom() - box.top());
      const auto fit = std::max<qsizetype>(1, static_cast<qsizetype>((room + 0.5) / lineHeight));
      if (lines.size() > fit) {
        const QString rest = lines.mid(fit - 1).join(' ');
        lines = lines.mid(0, fit - 1);
        lines << QFontMetricsF(font).elidedText(rest, Qt::ElideRight, box.width());
      }
    }
    return {lines, font, box.translated(0, raisedShift(lineHeight)), lineHeight};
  }
  // Room for the lines raised to the scene's least size.
  QRectF boundingRect() const override {
    if (place_) return place_->adjusted(-2, -2, 2, 3);
    return raisedBox().adjusted(-1, -box_.height() / 2 - 1, 1, box_.height() / 2 + 2);
  }
  void paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) override {
    if (text_.isEmpty()) return;
    const TableScene::DrawnText d = drawnAt(leastTextSize(scene()));
    drawTextLines(*p, d.box, d.lines, d.font, align_, qcolor(colour_), d.lineHeight, true);
  }

 private:
  static QStringList wrapped(const QStringList& lines, const QFontMetricsF& m, double width) {
    QStringList out;
    for (const QString& line : lines) {
      QString current;
      for (const QString& word : line.split(' ')) {
        const QString joined = current.isEmpty() ? word : current + ' ' + word;
        if (current.isEmpty() || m.horizontalAdvance(joined) <= width) {
          current = joined;
          continue;
        }
        out << current;
        current = word;
      }
      out << current;
    }
    return out;
  }
  void wrapLines() {
    const QStringList given = lines_;
    const int full = font_.pixelSize();
    for (int size = full;; --size) {
      shown_font_ = font_;
      shown_font_.setPixelSize(size);
      shown_line_height_ = line_height_ * size / full;
      lines_ = wrapped(given, QFontMetricsF(shown_font_), box_.width());
      if (lines_.size() * shown_line_height_ <= box_.height() + 0.5 || size <= full * 3 / 4) return;
    }
  }

  QRectF box_;
  QFont font_, shown_font_;
  Qt::Alignment align_;
  double line_height_, shown_line_height_;
  bool wrap_ = false;
  bool keeps_middle_ = false;
  double raised_width_ = 0;
  std::optional<QRectF> place_;
  QString text_;
  QStringList lines_;
  Rgba colour_;
};

// A playback button on the table.
class ButtonItem : public QGraphicsPixmapItem {
 public:
  ButtonItem(TableScene& scene, int index) : scene_(scene), index_(index) {
    setAcceptedMouseButtons(Qt::LeftButton);
    setCursor(Qt::PointingHandCursor);
  }

 protected:
  void mousePressEvent(QGraphicsSceneMouseEvent* e) override { e->accept(); }
  void mouseReleaseEvent(QGraphicsSceneMouseEvent* e) override {
    if (boundingRect().contains(e->pos())) emit scene_.tableButtonClicked(index_);
  }

 private:
  TableScene& scene_;
  int index_;
};

// ---------------------------------------------------------------------------
// LayerItem

LayerItem::LayerItem(const TableArt& art, int index, QGraphicsItem* parent)
    : QGraphicsObject(parent), art_(art), index_(index) {
  setCacheMode(QGraphicsItem::DeviceCoordinateCache);  // see TableScene's constructor
  setAcceptedMouseButtons(Qt::NoButton);
}

QString LayerItem::text() const { return qs(layer_.plainText()); }

bool LayerItem::blank() const {
  return pixmap_.isNull() && previous_.isNull() && !layer_.background &&
         !(layer_.border && layer_.borderWidth > 0) &&
         (layer_.kind != LayerKind::Text || layer_.text.empty());
}

void LayerItem::updateScenePos() {
  setPos(TableScene::toScene(table_pos_, size_.height()));
}

void LayerItem::setLayer(const Layer& l) {
  layer_ = l;
  finishAnimations();
  size_ = QSizeF(l.width, l.height);
  table_pos_ = l.position;
  prepareGeometryChange();
  updateScenePos();
  setZValue(l.z);
  setOpacity(l.opacity);
  contents_ = l.contents;
  pixmap_ = art_.image(contents_);
  setToolTip(plainToolTip(l.toolTip));
  previous_ = QPixmap();
  fade_ = 1;
  update();
}

void LayerItem::startAnimation(QVariantAnimation*& slot, const QByteArray& property,
                               const QVariant& from, const QVariant& to, double seconds) {
  if (slot) {
    slot->stop();
    delete slot;
    slot = nullptr;
  }
  auto* a = new QPropertyAnimation(this, property, this);
  a->setDuration(std::max(1, static_cast<int>(std::lround(seconds * 1000))));
  a->setEasingCurve(QEasingCurve::InOutQuad);
  a->setStartValue(from);
  a->setEndValue(to);
  slot = a;
  QObject::connect(a, &QAbstractAnimation::finished, this, [this, &slot, a] {
    if (slot == a) {
      slot = nullptr;
      a->deleteLater();
    }
  });
  a->start();
}

void LayerItem::setTablePosition(TablePoint p, double seconds) {
  table_pos_ = p;
  layer_.position = p;
  const QPointF target = TableScene::toScene(p, size_.height());
  if (seconds <= 0) {
    if (move_) {
      move_->stop();
      delete move_;
      move_ = nullptr;
    }
    setPos(target);
    return;
  }
  startAnimation(move_, "pos", pos(), target, seconds);
}

void LayerItem::setLayerSize(double w, double h, double seconds) {
  layer_.width = w;
  layer_.height = h;
  const QSizeF target(w, h);
  if (seconds <= 0) {
    if (resize_) {
      resize_->stop();
      delete resize_;
      resize_ = nullptr;
    }
    setSize(target);
    return;
  }
  startAnimation(resize_, "size", size_, target, seconds);
}

void LayerItem::setSize(QSizeF s) {
  if (s == size_) return;
  prepareGeometryChange();
  // The lower left corner stays where it is.
  const QPointF bottomLeft = pos() + QPointF(0, size_.height());
  size_ = s;
  setPos(bottomLeft - QPointF(0, size_.height()));
  update();
}

void LayerItem::setLayerOpacity(double o, double seconds) {
  layer_.opacity = o;
  if (seconds <= 0) {
    if (opacity_) {
      opacity_->stop();
      delete opacity_;
      opacity_ = nullptr;
    }
    setOpacity(o);
    return;
  }
  startAnimation(opacity_, "opacity", opacity(), o, seconds);
}

void LayerItem::setContents(const std::string& picture, double seconds) {
  if (picture == contents_) return;
  contents_ = picture;
  layer_.contents = picture;
  const QPixmap next = art_.image(picture);
  if (seconds <= 0 || opacity() <= 0 || (pixmap_.isNull() && next.isNull())) {
    // Switched at once, from a picture shown whole: only where the two
    // differ is drawn again (a seat that blinks changes its name plate, not
    // the panel under its cards).
    const bool whole = !crossfade_ && previous_.isNull();
    if (crossfade_) {
      crossfade_->stop();
      delete crossfade_;
      crossfade_ = nullptr;
    }
    const QPixmap was = pixmap_;
    pixmap_ = next;
    previous_ = QPixmap();
    fade_ = 1;
    if (!whole) {
      update();
      return;
    }
    const auto* table = dynamic_cast<const TableScene*>(scene());
    const QRectF r = table ? table->pictureRect(index_, size_) : QRectF(QPointF(0, 0), size_);
    const std::optional<QRect> changed = changedPixels(was, next);
    if (!changed) {
      update();
    } else if (!changed->isEmpty()) {
      const double kx = r.width() / next.width(), ky = r.height() / next.height();
      // A pixel or so more on every side: the picture is copied at whole
      // device pixels.
      update(QRectF(r.left() + changed->left() * kx, r.top() + changed->top() * ky,
                    changed->width() * kx, changed->height() * ky)
                 .adjusted(-2, -2, 2, 2));
    }
    return;
  }
  previous_ = pixmap_;
  pixmap_ = next;
  fade_ = 0;
  startAnimation(crossfade_, "fade", 0.0, 1.0, seconds);
  update();
}

void LayerItem::setFade(qreal f) {
  fade_ = f;
  if (f >= 1) previous_ = QPixmap();
  update();
}

void LayerItem::setStyle(const Layer& l) {
  layer_.text = l.text;
  layer_.foreground = l.foreground;
  layer_.fontSize = l.fontSize;
  layer_.bold = l.bold;
  layer_.align = l.align;
  layer_.background = l.background;
  layer_.border = l.border;
  layer_.borderWidth = l.borderWidth;
  layer_.cornerRadius = l.cornerRadius;
  layer_.shadowOpacity = l.shadowOpacity;
  layer_.shadowRadius = l.shadowRadius;
  if (layer_.toolTip != l.toolTip) {
    layer_.toolTip = l.toolTip;
    setToolTip(plainToolTip(l.toolTip));
  }
  if (layer_.z != l.z) {
    layer_.z = l.z;
    setZValue(l.z);
  }
  update();
}

void LayerItem::finishAnimations() {
  for (QVariantAnimation** slot : {&move_, &resize_, &opacity_, &crossfade_}) {
    if (!*slot) continue;
    QVariantAnimation* a = *slot;
    *slot = nullptr;
    a->stop();
    setProperty(static_cast<QPropertyAnimation*>(a)->propertyName().constData(), a->endValue());
    delete a;
  }
  previous_ = QPixmap();
  fade_ = 1;
}

bool LayerItem::animating() const { return move_ || resize_ || opacity_ || crossfade_; }

QRectF LayerItem::boundingRect() const {
  // Texts of chips may spread beyond their layer; shadows and borders too;
  // in the compact arrangement a seat's lines, cards and made-hand box
  // lie where the scene puts them, a text's glyphs a little beyond its
  // line.
  const auto* table = dynamic_cast<const TableScene*>(scene());
  const bool compact = table && table->compactSeats();
  if (layer_.kind == LayerKind::Text) {
    QRectF r(-size_.width(), -2, size_.width() * 3, size_.height() + 4);
    // An amount raised on a table shown small may move away from its seat
    // by up to its own height.
    if (familyOf(index_, layer::kChipText) >= 0 || familyOf(index_, layer::kWinChipsText) >= 0)
      r.adjust(0, -size_.height(), 0, size_.height());
    // A made-hand label may move clear of its seat's winning chances by up
    // to their lines' height.
    if (compact && familyOf(index_, layer::kMadeHandText) >= 0) r.adjust(0, -2 * kCompactLineHeight, 0, 2 * kCompactLineHeight);
    if (compact)
      for (const QRectF& box : table->textBoxes(index_, size_)) r |= box.adjusted(-2, -8, 2, 8);
    return r;
  }
  QRectF r(-3, -3, size_.width() + 6, size_.height() + 6);
  if (compact) {
    // A made-hand box takes its label's width: anywhere across the table.
    if (familyOf(index_, layer::kMadeHandImage) >= 0)
      return QRectF(kTableArea.x - table_pos_.x, -12 - kCompactMadeHandRise - 2 * kCompactLineHeight,
                    kTableArea.w,
                    size_.height() + 24 + kCompactMadeHandRise + kCompactMadeHandDrop +
                        4 * kCompactLineHeight);
    r |= table->pictureRect(index_, size_).adjusted(-3, -3, 3, 3);
  }
  return r;
}

void LayerItem::compactChanged() { prepareGeometryChange(); }

void LayerItem::paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) {
  const auto* table = dynamic_cast<const TableScene*>(scene());
  const QRectF r = table ? table->pictureRect(index_, size_) : QRectF(QPointF(0, 0), size_);
  p->setRenderHint(QPainter::Antialiasing, true);
  p->setRenderHint(QPainter::SmoothPixmapTransform, true);
  if (layer_.background || (layer_.border && layer_.borderWidth > 0)) {
    QPainterPath path;
    path.addRoundedRect(r, layer_.cornerRadius, layer_.cornerRadius);
    if (layer_.shadowOpacity > 0) {
      for (int i = 1; i <= static_cast<int>(std::ceil(layer_.shadowRadius)); ++i) {
        QPainterPath s;
        s.addRoundedRect(r.adjusted(-i, -i + 1, i, i + 1), layer_.cornerRadius + i,
                         layer_.cornerRadius + i);
        p->fillPath(s, QColor(0, 0, 0, static_cast<int>(40 * layer_.shadowOpacity)));
      }
    }
    if (layer_.background) p->fillPath(path, qcolor(*layer_.background));
    if (layer_.border && layer_.borderWidth > 0) {
      p->setPen(QPen(qcolor(*layer_.border), layer_.borderWidth));
      p->drawPath(path);
    }
  }
  // While the layer grows or shrinks its pictures are scaled as drawn;
  // otherwise each is copied at the size it shows at.
  const bool resizing = resize_ != nullptr;
  if (!previous_.isNull() && fade_ < 1) {
    p->setOpacity(p->opacity() * (1 - fade_));
    drawPicture(*p, r, previous_, resizing);
    p->setOpacity(p->opacity() / std::max(0.001, 1 - fade_));
  }
  if (!pixmap_.isNull()) {
    if (fade_ < 1) p->setOpacity(p->opacity() * fade_);
    drawPicture(*p, r, pixmap_, resizing);
    if (fade_ < 1) p->setOpacity(p->opacity() / std::max(0.001, fade_));
  }
  if (layer_.kind != LayerKind::Text || layer_.text.empty()) return;
  for (const DrawnLine& line : drawnLines()) {
    p->setFont(line.font);
    const QFontMetricsF m(line.font);
    double x = line.left;
    for (const auto& [text, colour] : line.runs) {
      p->setPen(QColor(0, 0, 0, 140));
      p->drawText(QPointF(x, line.baseline + 1), text);
      p->setPen(colour);
      p->drawText(QPointF(x, line.baseline), text);
      x += m.horizontalAdvance(text);
    }
  }
}

std::vector<LayerItem::DrawnLine> LayerItem::drawnLines() const {
  std::vector<DrawnLine> out;
  if (layer_.kind != LayerKind::Text || layer_.text.empty()) return out;
  const auto* table = dynamic_cast<const TableScene*>(scene());
  const bool compact = table && table->compactSeats();
  const std::vector<QRectF> boxes =
      table ? table->textBoxes(index_, size_) : std::vector<QRectF>{QRectF(QPointF(0, 0), size_)};
  // The runs of each box: a name's stack (the runs after the name) on its
  // own line where there is a second box.
  std::vector<std::vector<TextSpan>> parts(boxes.size());
  for (size_t k = 0; k < layer_.text.size(); ++k) parts[std::min(k, boxes.size() - 1)].push_back(layer_.text[k]);
  const bool chip = layer_.z >= 30 && layer_.height == kChipTextHeight;
  // At the layer's size, or the scene's least size where the table is shown
  // small; a compact seat's line no larger than its box.
  double fontSize = std::max(layer_.fontSize, leastTextSize(scene()));
  if (boxes.size() > 1 || (compact && seatText(index_)))
    fontSize = std::min(fontSize, std::max(layer_.fontSize, kCompactLineHeight));
  for (size_t b = 0; b < boxes.size(); ++b) {
    const QRectF& box = boxes[b];
    QString whole;
    std::vector<std::pair<QString, QColor>> runs;
    for (const TextSpan& s : parts[b]) {
      QString t = qs(s.text);
      for (QChar& c : t)
        if (c.category() == QChar::Other_Control) c = ' ';
      runs.emplace_back(t, qcolor(s.colour.value_or(layer_.foreground)));
    }
    // A line of its own drops the spaces that parted it from the rest, and
    // a compact right-aligned figure its leading space.
    if (boxes.size() > 1 && b == 0 && !runs.empty())
      while (runs.back().first.endsWith(' ')) runs.back().first.chop(1);
    if (compact && layer_.align == TextAlign::Right && !runs.empty())
      while (runs.front().first.startsWith(' ')) runs.front().first.remove(0, 1);
    for (const auto& r : runs) whole += r.first;
    if (whole.trimmed().isEmpty()) continue;
    // Seat texts keep clear of the plate's rounded ends.
    const double room = chip ? box.width() * 3
                        : layer_.align == TextAlign::Centre ? box.width() - 8
                                                            : box.width();
    // A text too wide for its plate at the raised size is written smaller,
    // down to its own size, and a seat text down to 9 pixels, before it is
    // cut: a small table never cuts more than a large one.
    const QFont* fontUsed = &layerFont(fontSize, layer_.bold);
    double width = QFontMetricsF(*fontUsed).horizontalAdvance(whole);
    const double smallest = std::min(layer_.fontSize, 9.0);
    for (double size = fontSize - 0.5;
         width > room && size >= smallest && (!chip || size >= layer_.fontSize); size -= 0.5) {
      fontUsed = &layerFont(size, layer_.bold);
      width = QFontMetricsF(*fontUsed).horizontalAdvance(whole);
    }
    DrawnLine line;
    line.box = box;
    line.font = *fontUsed;
    const QFontMetricsF m(line.font);
    line.cut = width > room;
    if (line.cut) {
      const QString shown = m.elidedText(whole, Qt::ElideRight, room);
      runs = {{shown, runs.front().second}};
      width = m.horizontalAdvance(shown);
    }
    double x = box.left();
    switch (layer_.align) {
      case TextAlign::Left: break;
      case TextAlign::Centre: x += (box.width() - std::min(width, room)) / 2; break;
      case TextAlign::Right: x += box.width() - std::min(width, room); break;
    }
    // A made-hand label drawn larger than its own size in the compact
    // arrangement keeps its middle where it was, and stays on the table.
    if (compact && familyOf(index_, layer::kMadeHandText) >= 0 && layer_.align == TextAlign::Left) {
      x -= (width - QFontMetricsF(layerFont(layer_.fontSize, layer_.bold)).horizontalAdvance(whole)) / 2;
      x = std::clamp(x, kTableArea.x + 4 - table_pos_.x,
                     std::max(kTableArea.x + 4, kTableArea.right() - 4 - width) - table_pos_.x);
    }
    line.baseline = box.top() + (box.height() + m.ascent() - m.descent()) / 2;
    // A bet's or a win's amount drawn larger than its own size grows away
    // from its seat, not over the seat's plate: its edge toward the seat
    // stays where it is at its own size.
    if (table && fontUsed->pixelSize() > layer_.fontSize) {
      const QPointF away = table->awayFromSeat(index_);
      const QFontMetricsF own(layerFont(layer_.fontSize, layer_.bold));
      const double grown = std::max(0.0, (m.height() - own.height()) / 2);
      const double wider = std::max(0.0, (width - std::max(box.width(), own.horizontalAdvance(whole))) / 2);
      x += away.x() * wider;
      line.baseline += away.y() * grown;
      line.box.translate(away.x() * wider, away.y() * grown);
    }
    line.left = x;
    // The ink of the line's glyphs.
    QString drawn;
    for (const auto& r : runs) drawn += r.first;
    line.textRect = m.tightBoundingRect(drawn).translated(x, line.baseline);
    // A made-hand label of the compact arrangement, raised larger than its
    // own size, moves clear of its seat's winning chances where it would
    // reach them: down when it lies below them, up when above.
    if (compact && familyOf(index_, layer::kMadeHandText) >= 0 && table) {
      const int slot = index_ - layer::kMadeHandText;
      for (int family : {layer::kWinPercent, layer::kTiePercent, layer::kWinLabel, layer::kTieLabel}) {
        const LayerItem* other = table->layerItem(family + slot);
        if (!other || !other->isVisible() || other->finalOpacity() <= 0.01) continue;
        for (const DrawnLine& o : other->drawnLines()) {
          const QRectF ink = other->mapRectToItem(this, o.textRect);
          if (ink.right() <= line.textRect.left() || ink.left() >= line.textRect.right()) continue;
          double shift = 0;
          if (line.textRect.center().y() >= ink.center().y())
            shift = std::max(0.0, ink.bottom() + 3 - line.textRect.top());
          else
            shift = std::min(0.0, ink.top() - 3 - line.textRect.bottom());
          line.baseline += shift;
          line.box.translate(0, shift);
          line.textRect.translate(0, shift);
        }
      }
    }
    line.runs = std::move(runs);
    out.push_back(std::move(line));
  }
  return out;
}

// ---------------------------------------------------------------------------
// TableScene

void TableScene::setCompactSeats(bool compact) {
  if (compact == compact_seats_) return;
  for (LayerItem* item : layers_) item->compactChanged();
  compact_seats_ = compact;
  redrawItems();
}

// A made-hand box under a seat's cards (the bottom row and the sides) goes
// down to the plate's foot, below the compact cards; one above its plate
// (the top row) rises clear of the name line.
QPointF TableScene::madeHandShift(int index) const {
  int slot = -1;
  if (familyOf(index, layer::kMadeHandText) >= 0) slot = index - layer::kMadeHandText;
  if (familyOf(index, layer::kMadeHandImage) >= 0) slot = index - layer::kMadeHandImage;
  if (slot < 0 || !compact_seats_) return {};
  const TablePoint box = layers_[static_cast<size_t>(index)]->tablePosition();
  const TablePoint plate = layers_[static_cast<size_t>(layer::kBackground + slot)]->tablePosition();
  if (box.y < plate.y) return {};
  // Above the plate, clear of the name's ascenders.
  if (box.y > plate.y + kSeatHeight / 2) return {0, -kCompactMadeHandRise};
  return {0, kCompactMadeHandDrop};
}

QPointF TableScene::awayFromSeat(int index) const {
  int slot = -1;
  if (familyOf(index, layer::kChipText) >= 0) slot = index - layer::kChipText;
  if (familyOf(index, layer::kWinChipsText) >= 0) slot = index - layer::kWinChipsText;
  if (slot < 0) return {};
  const LayerItem* text = layers_[static_cast<size_t>(index)];
  const LayerItem* seat = layers_[static_cast<size_t>(layer::kBackground + slot)];
  const TablePoint t = text->tablePosition(), s = seat->tablePosition();
  const double middle = t.y + text->size().height() / 2;
  // Above or below the seat's picture (y up on the table, down here), or
  // beside it.
  if (middle >= s.y + seat->size().height()) return {0, -1};
  if (middle <= s.y) return {0, 1};
  return {t.x + text->size().width() / 2 >= s.x + seat->size().width() / 2 ? 1.0 : -1.0, 0};
}

std::vector<QRectF> TableScene::textBoxes(int index, QSizeF size) const {
  if (!compact_seats_ || !seatText(index))
    return {QRectF(QPointF(0, 0), size).translated(madeHandShift(index))};
  // A table box from the layer's place, in item coordinates (y down from
  // the layer's top).
  auto box = [&](const CompactBox& b) { return QRectF(b.dx, size.height() - b.dy - b.h, b.w, b.h); };
  if (familyOf(index, layer::kName) >= 0) return {box(kCompactName), box(kCompactStack)};
  if (familyOf(index, layer::kBet) >= 0) return {box(kCompactAction)};
  if (familyOf(index, layer::kWinLabel) >= 0) return {box(kCompactWinLabel)};
  if (familyOf(index, layer::kWinPercent) >= 0) return {box(kCompactWinPercent)};
  if (familyOf(index, layer::kTieLabel) >= 0) return {box(kCompactTieLabel)};
  return {box(kCompactTiePercent)};
}

QRectF TableScene::pictureRect(int index, QSizeF size) const {
  const QRectF whole(QPointF(0, 0), size);
  if (!compact_seats_) return whole;
  auto card = [&](const CompactBox& b) { return QRectF(b.dx, size.height() - b.dy - b.h, b.w, b.h); };
  if (familyOf(index, layer::kHoleCard1) >= 0) return card(kCompactHole1);
  if (familyOf(index, layer::kHoleCard2) >= 0) return card(kCompactHole2);
  if (familyOf(index, layer::kMadeHandImage) >= 0) {
    // Round its label as drawn, 7 points either side.
    const LayerItem* image = layers_[static_cast<size_t>(index)];
    const LayerItem* text =
        layers_[static_cast<size_t>(index - layer::kMadeHandImage + layer::kMadeHandText)];
    const std::vector<LayerItem::DrawnLine> lines = text->drawnLines();
    const QRectF box = whole.translated(madeHandShift(index));
    if (lines.empty()) return box;
    const QRectF ink = text->mapRectToItem(image, lines.front().textRect);
    return QRectF(ink.left() - 7, std::min(box.top(), ink.top() - 1), ink.width() + 14,
                  std::max(box.bottom(), ink.bottom() + 1) - std::min(box.top(), ink.top() - 1));
  }
  return whole.translated(madeHandShift(index));
}

void TableScene::setLeastTextSize(double size) {
  size = std::round(size * 2) / 2;  // a new size only for a visible change
  if (size == least_text_size_) return;
  least_text_size_ = size;
  placePotPanel();
  placeHeader();
  redrawItems();
}

void TableScene::redrawItems() {
  // An item's update() also drops the drawing it keeps.
  for (QGraphicsItem* i : items()) i->update();
}

// The pot's panel under the pot's lines: drawn for lines kPotLineHeight
// apart; raised lines stand further apart, and the panel grows with them
// about the same middle.
// Room left between the panel's edge and its longest line.
constexpr double kPotPanelMargin = 6;

// The header's smallest text (the blinds and the counts), in points.
constexpr double kHeaderSmallestText = 11;

// The header's texts on a table shown small, raised to the least size: the
// hand's lines on the left and the hero's on the right, the banner between
// them, in the band from the scene's top to the table. Two rows where two
// raised lines fit in the band, else one: the hand's title and the hero's,
// the blinds and the counts left out. The banner is shown whole, centred
// where it can be; of the rest the hand's side takes the width it needs
// first and the hero's what is left, a line too long for its side is cut
// with an ellipsis, and a side left less than a few letters is left out.
// No text is drawn over another.
void TableScene::placeHeader() {
  TextBoxItem* const left[] = {hand_name_, blinds_};
  TextBoxItem* const right[] = {player_name_, counts_};
  const double least = least_text_size_;
  if (least <= kHeaderSmallestText) {
    for (TextBoxItem* i : {hand_name_, blinds_, player_name_, counts_, banner_}) {
      i->setPlace(std::nullopt);
      i->setVisible(true);
    }
    return;
  }
  const QRectF header = toScene(kHeaderArea);
  const double top = sceneRect().top() + 1;
  const QRectF band(header.left() + 4, top, header.width() - 8, header.bottom() + 2 - top);
  auto lineHeight = [&](const TextBoxItem* i) { return QFontMetricsF(i->fontAt(least)).height(); };
  auto need = [&](const TextBoxItem* i) { return i->text().isEmpty() ? 0.0 : i->widestLine(least); };
  const double titles = std::max(lineHeight(hand_name_), lineHeight(player_name_));
  const double counts = std::max(lineHeight(blinds_), lineHeight(counts_));
  const bool twoRows = titles + counts <= band.height();
  const int rows = twoRows ? 2 : 1;
  double a = 0, b = 0;
  for (int r = 0; r < rows; ++r) {
    a = std::max(a, need(left[r]));
    b = std::max(b, need(right[r]));
  }
  constexpr double kGap = 12;
  const double bannerWidth = std::min(need(banner_) > 0 ? need(banner_) + 1 : 0.0, band.width());
  const double room = std::max(0.0, band.width() - bannerWidth - (bannerWidth > 0 ? 2 : 1) * kGap);
  // Short of room, the hand's lines come first.
  a = std::min(a, room);
  b = std::min(b, room - a);
  const double fewLetters = 3 * std::ceil(least);
  const double y = band.top() + (band.height() - (twoRows ? titles + counts : titles)) / 2;
  for (int r = 0; r < 2; ++r) {
    const double rowTop = r == 0 ? y : y + titles, rowHeight = r == 0 ? titles : counts;
    left[r]->setPlace(QRectF(band.left(), rowTop, a, rowHeight));
    right[r]->setPlace(QRectF(band.right() - b, rowTop, b, rowHeight));
    left[r]->setVisible(r < rows && a >= fewLetters);
    right[r]->setVisible(r < rows && b >= fewLetters);
  }
  // The banner centred on the header, or as near as the sides let it.
  const double from = band.left() + (a > 0 ? a + kGap : 0);
  const double to = band.right() - (b > 0 ? b + kGap : 0) - bannerWidth;
  const double x = std::clamp(header.center().x() - bannerWidth / 2, from, std::max(from, to));
  const double bannerHeight = std::min(lineHeight(banner_), band.height());
  banner_->setPlace(
      QRectF(x, band.top() + (band.height() - bannerHeight) / 2, bannerWidth, bannerHeight));
  banner_->setVisible(true);
}

void TableScene::placePotPanel() {
  const auto [first, count] = pot_labels_->textRows();
  const double height = pot_labels_->raisedLineHeight(least_text_size_);
  QTransform t;
  if (count > 0 && height > kPotLineHeight) {
    const double panel = count * kPotLineHeight + 5;
    const double middle = 1 + first * kPotLineHeight + panel / 2;
    // Each half as wide as its longest line and a margin needs; the labels
    // end and the amounts start 3 points from the middle.
    const double half = (kPotTextArea.w - 16) / 2;
    const double need = 3 + kPotPanelMargin +
                        std::max(pot_labels_->widestLine(least_text_size_),
                                 pot_amounts_->widestLine(least_text_size_));
    t.translate(kPotTextArea.w / 2, middle);
    t.scale(std::max(1.0, need / half), (count * height + 5) / panel);
    t.translate(-kPotTextArea.w / 2, -middle);
  }
  pot_panel_->setTransform(t);
}

std::vector<std::pair<QRectF, QString>> TableScene::potLines() const {
  std::vector<std::pair<QRectF, QString>> out = pot_labels_->drawnLines(least_text_size_);
  for (auto& line : pot_amounts_->drawnLines(least_text_size_)) out.push_back(std::move(line));
  return out;
}

QRectF TableScene::potPanelRect() const {
  const auto [first, count] = pot_labels_->textRows();
  if (pot_panel_->pixmap().isNull() || count == 0) return {};
  // The panel as the art draws it: inset 8 at the sides, from the first
  // line's top for its lines and 5 more.
  const QRectF drawn(8, 1 + first * kPotLineHeight, kPotTextArea.w - 16, count * kPotLineHeight + 5);
  return pot_panel_->mapRectToScene(drawn);
}

QRectF TableScene::toScene(const TableRect& r) {
  return QRectF(r.x, kTableTop - r.y - r.h, r.w, r.h);
}

QPointF TableScene::toScene(TablePoint p, double height) {
  return QPointF(p.x, kTableTop - p.y - height);
}

TableScene::TableScene(const TableArt& art, QObject* parent) : QGraphicsScene(parent), art_(art) {
  setSceneRect(toScene(kSceneArea));
  setItemIndexMethod(QGraphicsScene::NoIndex);
  felt_ = addPixmap(QPixmap());
  felt_->setZValue(-1000);
  felt_->setTransformationMode(Qt::SmoothTransformation);
  pot_panel_ = addPixmap(QPixmap());
  pot_panel_->setZValue(-350);
  const QRectF pot = toScene(kPotTextArea);
  const double mid = kPotTextMiddle;
  // Raised to the least size, a long line reaches past the pot's area; the
  // panel widens with it (placePotPanel).
  const double reach = kPotTextArea.w / 2;
  pot_labels_ = new TextBoxItem(QRectF(mid - 3 - reach, pot.top() + 1, reach, pot.height()),
                                11, true, Qt::AlignRight, kPotLineHeight);
  pot_amounts_ = new TextBoxItem(QRectF(mid + 3, pot.top() + 1, reach, pot.height()),
                                 11, true, Qt::AlignLeft, kPotLineHeight);
  pot_labels_->setKeepsMiddle(true);
  pot_amounts_->setKeepsMiddle(true);
  // Raised on a table shown small, a label reaches further left and an
  // amount further right, over the felt, rather than being cut.
  pot_labels_->setRaisedWidth(2 * reach);
  pot_amounts_->setRaisedWidth(2 * reach);
  for (QGraphicsItem* i : {static_cast<QGraphicsItem*>(pot_labels_), static_cast<QGraphicsItem*>(pot_amounts_)}) {
    i->setZValue(-345);
    addItem(i);
  }
  // The header: hand and blinds on the left, the banner in the middle, the
  // hero and the counts on the right.
  const QRectF header = toScene(kHeaderArea);
  hand_name_ = new TextBoxItem(QRectF(header.left() + 4, header.top() + 3, 220, 16), 12, true,
                               Qt::AlignLeft, 16);
  blinds_ = new TextBoxItem(QRectF(header.left() + 4, header.top() + 20, 220, 16), 11, false,
                            Qt::AlignLeft, 16);
  player_name_ = new TextBoxItem(QRectF(header.right() - 224, header.top() + 3, 220, 16), 12, true,
                                 Qt::AlignRight, 16);
  counts_ = new TextBoxItem(QRectF(header.right() - 224, header.top() + 20, 220, 16), 11, false,
                            Qt::AlignRight, 16);
  banner_ = new TextBoxItem(QRectF(header.left() + 226, header.top() + 6, header.width() - 452, 28),
                            18, true, Qt::AlignHCenter, 28);
  const QRectF status = toScene(kStatusArea);
  status_ = new TextBoxItem(QRectF(status.left() + 150, status.top(), status.width() - 150, status.height()),
                            12, true, Qt::AlignHCenter, 14.5);
  status_->setWrapping(true);
  for (TextBoxItem* i : {hand_name_, blinds_, player_name_, counts_, banner_, status_}) {
    i->setZValue(500);
    addItem(i);
  }
  for (int b = 0; b < 5; ++b) {
    auto* item = new ButtonItem(*this, b);
    item->setTransformationMode(Qt::SmoothTransformation);
    item->setPos(status.left() - 34 + b * 34, status.top() + 8);
    item->setZValue(500);
    addItem(item);
    buttons_[static_cast<size_t>(b)] = item;
  }
  for (int i = 0; i < layer::kCount; ++i) {
    auto* item = new LayerItem(art_, i);
    addItem(item);
    layers_[static_cast<size_t>(i)] = item;
  }
  // Every item keeps its drawing at the view's scale and is drawn again only
  // when it changes: a repaint of part of the table (a seat that blinks, a
  // hand count that changed) copies what lies under it instead of scaling
  // the felt's and the plates' pictures and laying out the texts anew each
  // time. The items' copies of a large table take a few megabytes.
  for (QGraphicsItem* i : items()) i->setCacheMode(QGraphicsItem::DeviceCoordinateCache);
  constexpr int kItemCacheKb = 48 * 1024;
  if (QPixmapCache::cacheLimit() < kItemCacheKb) QPixmapCache::setCacheLimit(kItemCacheKb);
}

TableScene::~TableScene() = default;

void TableScene::mousePressEvent(QGraphicsSceneMouseEvent* event) {
  QGraphicsScene::mousePressEvent(event);  // the playback buttons take their own
  if (event->isAccepted() || event->button() != Qt::LeftButton) return;
  // The topmost clickable picture or text under the pointer; a layer that
  // shows nothing (a hole card without cards lies in the muck, over the
  // pot's texts) is passed over.
  for (QGraphicsItem* item : items(event->scenePos())) {
    if (!item->isVisible() || item->opacity() <= 0.01) continue;
    if (item == pot_panel_ || item == pot_labels_ || item == pot_amounts_) {
      event->accept();
      emit potClicked();
      return;
    }
    const auto it = std::find(layers_.begin(), layers_.end(), item);
    if (it == layers_.end() || (*it)->blank()) continue;
    const int index = static_cast<int>(it - layers_.begin());
    if (index == layer::kDealerButton) {
      event->accept();
      emit dealerButtonClicked();
      return;
    }
    if (index >= layer::kBoardCard && index < layer::kBoardCard + 5) {
      event->accept();
      emit boardCardClicked(index - layer::kBoardCard);
      return;
    }
    if (index >= layer::kHoleCard1 && index < layer::kHoleCard1 + kSeats) {
      event->accept();
      emit holeCardClicked(index - layer::kHoleCard1);
      return;
    }
    if (index >= layer::kHoleCard2 && index < layer::kHoleCard2 + kSeats) {
      event->accept();
      emit holeCardClicked(index - layer::kHoleCard2);
      return;
    }
  }
}

void TableScene::sync(const TableLayers& layers, const TableExtras& extras) {
  for (int i = 0; i < layer::kCount; ++i) layers_[static_cast<size_t>(i)]->setLayer(layers[i]);
  extras_synced_ = false;
  applyExtras(extras);
}

void TableScene::apply(const TableLayers& layers, const std::vector<LayerChange>& changes) {
  for (const LayerChange& c : changes) {
    LayerItem* item = layers_[static_cast<size_t>(c.layer)];
    const double seconds = instant_ ? 0 : c.seconds;
    const Layer& l = layers[c.layer];
    switch (c.property) {
      case LayerProperty::Position: item->setTablePosition({c.a, c.b}, seconds); break;
      case LayerProperty::Size: item->setLayerSize(c.a, c.b, seconds); break;
      case LayerProperty::Opacity: item->setLayerOpacity(c.a, seconds); break;
      case LayerProperty::Contents: item->setContents(l.contents, seconds); break;
      case LayerProperty::Z: item->setZValue(c.a); break;
      case LayerProperty::Text:
      case LayerProperty::Foreground:
      case LayerProperty::Style: item->setStyle(l); break;
    }
    // A compact made-hand label keeps clear of its seat's winning chances:
    // drawn again as they change.
    for (int family : {layer::kWinPercent, layer::kTiePercent, layer::kWinLabel, layer::kTieLabel}) {
      if (!compact_seats_ || familyOf(c.layer, family) < 0) continue;
      const int slot = c.layer - family;
      layers_[static_cast<size_t>(layer::kMadeHandText + slot)]->update();
      layers_[static_cast<size_t>(layer::kMadeHandImage + slot)]->update();
    }
  }
}

void TableScene::applyExtras(const TableExtras& e) {
  if (extras_synced_ && e == extras_) return;
  const bool first = !extras_synced_;
  if (first || e.tablePicture != extras_.tablePicture) {
    const QPixmap& felt = art_.image(e.tablePicture);
    felt_->setPixmap(felt);
    felt_->setPos(toScene(kTableArea).topLeft());
  }
  if (first || e.potPanel != extras_.potPanel || e.potLabels != extras_.potLabels) {
    pot_panel_->setPixmap(e.potLabels.empty() ? QPixmap() : art_.image(e.potPanel));
    pot_panel_->setPos(toScene(kPotTextArea).topLeft());
  }
  pot_labels_->setText(e.potLabels, e.potLabelColour);
  pot_amounts_->setText(e.potAmounts, TableColours::white);
  placePotPanel();
  hand_name_->setText(e.handName, e.infoColour);
  blinds_->setText(e.blindsAnte, e.infoColour);
  player_name_->setText(e.playerName, e.infoColour);
  std::string counts = e.playerCount;
  if (!e.playerCount.empty() && !e.handCount.empty()) counts += "  \xC2\xB7  ";
  counts += e.handCount;
  counts_->setText(counts, e.infoColour);
  banner_->setText(e.bannerText, e.bannerColour);
  placeHeader();
  // The status line without the empty lines its messages begin or end with.
  std::string status = e.statusText;
  while (!status.empty() && status.front() == '\n') status.erase(status.begin());
  while (!status.empty() && status.back() == '\n') status.pop_back();
  status_->setText(status, rgb(1.0f, 0.85f, 0.3f));
  for (size_t b = 0; b < buttons_.size(); ++b)
    if (first || e.buttons[b] != extras_.buttons[b]) buttons_[b]->setPixmap(art_.image(e.buttons[b]));
  extras_ = e;
  extras_synced_ = true;
}

TableScene::DrawnText TableScene::statusLine() const { return status_->drawnAt(least_text_size_); }

TableScene::DrawnText TableScene::handTitle() const {
  return hand_name_->drawnAt(least_text_size_);
}

TableScene::DrawnText TableScene::banner() const { return banner_->drawnAt(least_text_size_); }

std::vector<QGraphicsItem*> TableScene::headerItems() const {
  return {hand_name_, blinds_, player_name_, counts_, banner_};
}

void TableScene::finishAnimations() {
  for (LayerItem* item : layers_) item->finishAnimations();
}

int TableScene::runningAnimations() const {
  int n = 0;
  for (LayerItem* item : layers_) n += item->animating() ? 1 : 0;
  return n;
}

}  // namespace tarnwick::replayer
