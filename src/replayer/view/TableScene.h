#pragma once

// The replayer table as a QGraphicsScene: one item per layer of the table's
// layer tree, in the tree's order and at its depths, and the pieces outside
// the tree (the felt, the pot panel and pot texts, the information texts,
// the banner, the status line and the playback buttons). It mirrors what
// the table logic wrote: every change is played back in order, places,
// sizes and opacities move over the change's time with a
// QPropertyAnimation, a new picture fades in over the old one. Nothing is
// decided here.
//
// Scene coordinates are the table's points with y turned downwards.

#include <QGraphicsObject>
#include <QGraphicsScene>
#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QStringList>
#include <array>
#include <memory>
#include <utility>
#include <vector>

#include "replayer/PlaybackTable.h"
#include "replayer/TableLayers.h"
#include "replayer/view/TableArt.h"

class QVariantAnimation;

namespace tarnwick::replayer {

class LayerItem;
class TextBoxItem;

class TableScene : public QGraphicsScene {
  Q_OBJECT
 public:
  TableScene(const TableArt& art, QObject* parent = nullptr);
  ~TableScene() override;

  // Everything as the table logic last left it, at once (start-up, a
  // render).
  void sync(const TableLayers& layers, const TableExtras& extras);
  // Plays back the changes the table logic made since the last call.
  void apply(const TableLayers& layers, const std::vector<LayerChange>& changes);
  void applyExtras(const TableExtras& extras);
  // Every move and fade jumps to its end (no animation is left running).
  void finishAnimations();
  // With instant on, changes never animate (renders, tests of the end state).
  void setInstant(bool instant) { instant_ = instant; }
  bool instant() const { return instant_; }
  // Animations running now.
  int runningAnimations() const;
  // The least font size (scene units) the table's texts are drawn at: the
  // view that shows the table small raises it so that its texts stay
  // legible on screen. 0: every text at its own size.
  void setLeastTextSize(double size);
  double leastTextSize() const { return least_text_size_; }
  // The seats' compact arrangement, for a table shown small: the name, the
  // stack and the action each on a line of its own at the top of the
  // plate, the hole cards below them, closer together, and the win and tie
  // lines in a wider column beside the cards; each line as tall as the
  // least text size needs.
  void setCompactSeats(bool compact);
  bool compactSeats() const { return compact_seats_; }
  // Where a layer's text lines are drawn, in the layer's own item
  // coordinates: its box, or in the compact arrangement a seat text's line
  // (two for a name with its stack; the second holds the stack).
  std::vector<QRectF> textBoxes(int index, QSizeF size) const;
  // Where a layer's picture is drawn, in its item coordinates: its box, or
  // in the compact arrangement a hole card's smaller place below the
  // seat's lines, and a made-hand box under the cards at the plate's foot.
  QRectF pictureRect(int index, QSizeF size) const;
  // The way a bet's or a win's amount (layer `index`) grows when it is
  // drawn larger than its own size: away from its seat's picture, up or
  // down when it lies above or below it, else sideways (item coordinates,
  // y down); none for any other layer.
  QPointF awayFromSeat(int index) const;

  LayerItem* layerItem(int index) const { return layers_[static_cast<size_t>(index)]; }
  // A text outside the layer tree as drawn: its lines (wrapped to its box),
  // their font and height, and the box.
  struct DrawnText {
    QStringList lines;
    QFont font;
    QRectF box;
    double lineHeight = 0;
  };
  // The status line under the table as painted (raised to the least size,
  // wrapped again to its box and cut where it would leave the table).
  DrawnText statusLine() const;
  // The hand's title in the header as painted (raised to the least size).
  DrawnText handTitle() const;
  // The banner in the header as painted (its line cut with an ellipsis
  // when it is).
  DrawnText banner() const;
  // The header's texts: the hand's title and blinds, the hero's line and
  // the counts, the banner (a text left out is hidden).
  std::vector<QGraphicsItem*> headerItems() const;
  // The pot's lines as drawn, labels then amounts (each line's box, scene
  // coordinates, and its text), and the panel drawn under them (empty
  // without one).
  std::vector<std::pair<QRectF, QString>> potLines() const;
  QRectF potPanelRect() const;
  // Scene rectangle of a table rectangle.
  static QRectF toScene(const TableRect& r);
  static QPointF toScene(TablePoint p, double height);

 signals:
  // A playback button on the table was clicked (0 play or pause, 1
  // previous, 2 next, 3 start, 4 end).
  void tableButtonClicked(int button);
  // A board card (0-2 the flop, 3 the turn, 4 the river), a hole card of a
  // display slot, the pot's panel or texts, or the dealer button was clicked.
  void boardCardClicked(int card);
  void holeCardClicked(int slot);
  void potClicked();
  void dealerButtonClicked();

 protected:
  void mousePressEvent(QGraphicsSceneMouseEvent* event) override;

 private:
  // Every item drawn anew, its kept drawing dropped: after a change of what
  // the items read from the scene (the least text size, the compact seats).
  void redrawItems();
  QPointF madeHandShift(int index) const;

  const TableArt& art_;
  bool instant_ = false;
  double least_text_size_ = 0;
  bool compact_seats_ = false;
  std::array<LayerItem*, layer::kCount> layers_{};
  QGraphicsPixmapItem* felt_ = nullptr;
  void placePotPanel();
  void placeHeader();
  QGraphicsPixmapItem* pot_panel_ = nullptr;
  TextBoxItem* pot_labels_ = nullptr;
  TextBoxItem* pot_amounts_ = nullptr;
  TextBoxItem* hand_name_ = nullptr;
  TextBoxItem* blinds_ = nullptr;
  TextBoxItem* player_name_ = nullptr;
  TextBoxItem* counts_ = nullptr;
  TextBoxItem* banner_ = nullptr;
  TextBoxItem* status_ = nullptr;
  std::array<QGraphicsPixmapItem*, 5> buttons_{};
  TableExtras extras_;
  bool extras_synced_ = false;
};

// One layer of the table.
class LayerItem : public QGraphicsObject {
  Q_OBJECT
  Q_PROPERTY(QSizeF size READ size WRITE setSize)
  Q_PROPERTY(qreal fade READ fade WRITE setFade)
 public:
  LayerItem(const TableArt& art, int index, QGraphicsItem* parent = nullptr);

  // The layer as it is now (place, size, depth, opacity, picture, text,
  // style), at once.
  void setLayer(const Layer& layer);
  void setTablePosition(TablePoint p, double seconds);
  void setLayerSize(double w, double h, double seconds);
  void setLayerOpacity(double opacity, double seconds);
  void setContents(const std::string& picture, double seconds);
  void setStyle(const Layer& layer);
  void finishAnimations();
  bool animating() const;
  // The scene is about to change the seats' arrangement.
  void compactChanged();

  QRectF boundingRect() const override;
  void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override;

  QSizeF size() const { return size_; }
  void setSize(QSizeF s);
  qreal fade() const { return fade_; }
  void setFade(qreal f);
  TablePoint tablePosition() const { return table_pos_; }
  // The opacity the layer shows at once its changes have run.
  double finalOpacity() const { return layer_.opacity; }
  const std::string& contents() const { return contents_; }
  QString text() const;
  // The text's lines as drawn: each box (item coordinates), its text and
  // the font it is drawn at (empty when the layer shows no text).
  struct DrawnLine {
    QRectF box;       // the line's box
    QRectF textRect;  // the ink of the text as drawn
    double left = 0, baseline = 0;  // where the text starts
    QFont font;
    std::vector<std::pair<QString, QColor>> runs;  // the text in its colours
    bool cut = false;  // cut with an ellipsis
  };
  std::vector<DrawnLine> drawnLines() const;
  // Nothing of the layer shows: no picture, fill, border or text.
  bool blank() const;

 private:
  void startAnimation(QVariantAnimation*& slot, const QByteArray& property, const QVariant& from,
                      const QVariant& to, double seconds);
  void updateScenePos();

  const TableArt& art_;
  int index_;
  Layer layer_;
  TablePoint table_pos_;
  QSizeF size_;
  std::string contents_;
  QPixmap pixmap_, previous_;
  qreal fade_ = 1;
  QVariantAnimation* move_ = nullptr;
  QVariantAnimation* resize_ = nullptr;
  QVariantAnimation* opacity_ = nullptr;
  QVariantAnimation* crossfade_ = nullptr;
};

}  // namespace tarnwick::replayer
