/*
 * Draws the replay table's pictures in code, for each theme, and keeps them as pixmaps under their
 * names. The constructor first draws the shared pieces (seat plates, a blank card, single chips),
 * then queues one named job per picture. A few threads run the jobs into plain images, and the
 * constructing thread turns the results into pixmaps once the threads have joined. The jobs hold
 * pointers to the shared pieces, so these must be finished before the threads start and stay alive
 * until the join. Afterwards pictures are looked up by name, usually through the one shared
 * instance, whose scale is set from the primary screen on first use.
 */
#include "replayer/view/TableArt.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <functional>
#include <thread>

#include "replayer/TableLayout.h"
#include "settings/Theme.h"
#include "shell/view/ThemeFonts.h"

namespace tarnwick::replayer {

namespace {

// The colours of one theme's table.
struct Palette {
  QColor feltCentre, feltEdge;      // the cloth
  QColor railTop, railBottom;       // the padded rail
  QColor trim;                      // the thin line between rail and cloth
  QColor accent;                    // buttons, highlights
  QColor backA, backB;              // card backs
  QColor plateTop, plateBottom;     // seat name plates
  QColor room;                      // round the table
};

// Any theme outside 0 to 3 gets the grey palette, so -1 and 7 both give index 3. The table is
// static, so the returned reference stays valid; the drawing jobs keep pointers into it.
const Palette& palette(int theme) {
  // Each row is filled by position, so its eleven colours must follow the order of Palette's
  // fields.
  static const std::array<Palette, 4> kPalettes = {{
      // Green.
      {QColor(0x2c, 0x8c, 0x57), QColor(0x0d, 0x46, 0x2a), QColor(0x3a, 0x2a, 0x20),
       QColor(0x15, 0x0f, 0x0b), QColor(0xc9, 0xa8, 0x5c), QColor(0x35, 0xc4, 0x77),
       QColor(0x1f, 0x7a, 0x4b), QColor(0x0f, 0x4a, 0x2c), QColor(0x2a, 0x33, 0x2e),
       QColor(0x15, 0x1a, 0x17), QColor(0x12, 0x15, 0x14)},
      // Gold.
      {QColor(0xb5, 0x8c, 0x4a), QColor(0x55, 0x3a, 0x16), QColor(0x2a, 0x22, 0x1c),
       QColor(0x0f, 0x0c, 0x0a), QColor(0xf0, 0xd0, 0x7a), QColor(0xf0, 0xbd, 0x45),
       QColor(0x8c, 0x24, 0x24), QColor(0x55, 0x12, 0x12), QColor(0x33, 0x2b, 0x1e),
       QColor(0x1a, 0x15, 0x0e), QColor(0x16, 0x13, 0x10)},
      // Blue.
      {QColor(0x2b, 0x6e, 0xb5), QColor(0x0e, 0x2c, 0x58), QColor(0x26, 0x2c, 0x38),
       QColor(0x0c, 0x0f, 0x15), QColor(0xa8, 0xc4, 0xe8), QColor(0x5c, 0xa6, 0xff),
       QColor(0x22, 0x58, 0xa8), QColor(0x12, 0x33, 0x6e), QColor(0x22, 0x2c, 0x3c),
       QColor(0x11, 0x17, 0x22), QColor(0x0f, 0x12, 0x18)},
      // Grey.
      {QColor(0x70, 0x77, 0x80), QColor(0x2e, 0x32, 0x38), QColor(0x2c, 0x2d, 0x30),
       QColor(0x0e, 0x0e, 0x10), QColor(0xb8, 0xbe, 0xc6), QColor(0xb0, 0xb8, 0xc4),
       QColor(0x4c, 0x52, 0x5c), QColor(0x2a, 0x2e, 0x34), QColor(0x2d, 0x30, 0x35),
       QColor(0x17, 0x18, 0x1b), QColor(0x13, 0x14, 0x16)},
  }};
  return kPalettes[static_cast<size_t>(theme >= 0 && theme < 4 ? theme : 3)];
}

// A transparent image of w x h points at the scale, and a painter on it.
struct Canvas {
  // Sizes are rounded up so that a fraction of a pixel is not cut off: 39 points at scale 1.25 are
  // 48.75 pixels, which gives 49.
  Canvas(double w, double h, double scale)
      : image(static_cast<int>(std::ceil(w * scale)), static_cast<int>(std::ceil(h * scale)),
              QImage::Format_ARGB32_Premultiplied) {
    // With the ratio set before the painter begins, all drawing code works in points and does not
    // need to know the scale.
    image.setDevicePixelRatio(scale);
    // A new QImage has undefined contents, so it has to be cleared before anything is blended onto
    // it.
    image.fill(Qt::transparent);
    painter.begin(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
  }
  // Ends painting before the image is handed over, as a painter must not stay active on an image
  // that is moved away. The canvas is spent after this call.
  QImage done() {
    painter.end();
    return std::move(image);
  }
  // The image is declared before the painter so that it is destroyed after it; a painter must not
  // outlive the device it paints on.
  QImage image;
  QPainter painter;
};

// Replaces the alpha of the colour and does not multiply it, so an already see-through colour can
// become more solid.
QColor withAlpha(QColor c, int alpha) {
  c.setAlpha(alpha);
  return c;
}

// -- cards --------------------------------------------------------------------

struct SuitStyle {
  QString glyph;
  QColor colour;
};

// Takes the suit as a capital letter; clubs are the default case, so an unknown letter also gives
// a club. Only diamonds and clubs depend on `fourColour`.
SuitStyle suitStyle(char suit, bool fourColour) {
  static const QColor kBlack(0x14, 0x16, 0x1a), kRed(0xd3, 0x1f, 0x2a), kGreen(0x12, 0x8a, 0x3c),
      kBlue(0x1c, 0x5c, 0xd0);
  switch (suit) {
    case 'S': return {QString(QChar(0x2660)), kBlack};
    case 'H': return {QString(QChar(0x2665)), kRed};
    case 'D': return {QString(QChar(0x2666)), fourColour ? kBlue : kRed};
    default: return {QString(QChar(0x2663)), fourColour ? kGreen : kBlack};
  }
}

QPainterPath cardShape() {
  QPainterPath p;
  // The inset of 0.75 leaves room for the outline: a pen one point wide reaches 0.5 beyond the
  // path, so the line ends 0.25 inside the picture and is not cut off.
  p.addRoundedRect(QRectF(0.75, 0.75, kCardWidth - 1.5, kCardHeight - 1.5), 4.5, 4.5);
  return p;
}

// The blank face of a card.
void drawBlankCard(QPainter& p) {
  const QPainterPath shape = cardShape();
  QLinearGradient face(0, 0, 0, kCardHeight);
  face.setColorAt(0, QColor(0xff, 0xff, 0xff));
  face.setColorAt(1, QColor(0xee, 0xef, 0xf1));
  p.fillPath(shape, face);
  p.setPen(QPen(QColor(0x9a, 0x9e, 0xa6), 1.0));
  p.drawPath(shape);
}

// The rank and suit on a blank card.
void drawCardIndex(QPainter& p, char rank, char suit, bool fourColour) {
  const SuitStyle s = suitStyle(suit, fourColour);
  // The ten is the one rank with two characters. It gets a smaller font and tighter spacing so
  // that "10" fits the 22 points the other ranks use.
  const QString rankText = rank == 'T' ? QStringLiteral("10") : QString(QChar(rank));
  p.setPen(s.colour);
  QFont rf = themeFont(rank == 'T' ? 15 : 17, true);
  if (rank == 'T') rf.setLetterSpacing(QFont::AbsoluteSpacing, -1.2);
  p.setFont(rf);
  // The text boxes are fixed in card points: rank at the top left, a small suit below it and a
  // large suit in the middle. Changing the font sizes means checking these boxes too.
  p.drawText(QRectF(2.5, 1.5, 22, 19), Qt::AlignLeft | Qt::AlignVCenter, rankText);
  p.setFont(themeFont(14, false));
  p.drawText(QRectF(2.5, 17.5, 16, 16), Qt::AlignLeft | Qt::AlignVCenter, s.glyph);
  p.setFont(themeFont(30, false));
  p.drawText(QRectF(12, 24, 30, 34), Qt::AlignCenter, s.glyph);
}

// Draws a whole face in one go, for cards that are scaled or turned. The plain card pictures copy
// a ready blank card and add only the index.
void drawCardFace(QPainter& p, char rank, char suit, bool fourColour) {
  drawBlankCard(p);
  drawCardIndex(p, rank, suit, fourColour);
}

void drawCardBack(QPainter& p, const Palette& pal) {
  const QPainterPath shape = cardShape();
  p.fillPath(shape, QColor(0xf7, 0xf7, 0xf5));
  p.setPen(QPen(QColor(0x8a, 0x8e, 0x96), 1.0));
  p.drawPath(shape);
  QPainterPath inner;
  const QRectF in(3.5, 3.5, kCardWidth - 7, kCardHeight - 7);
  inner.addRoundedRect(in, 3, 3);
  QLinearGradient g(0, 0, kCardWidth, kCardHeight);
  g.setColorAt(0, pal.backA);
  g.setColorAt(1, pal.backB);
  p.fillPath(inner, g);
  // The clip must go again after the pattern, otherwise the outline of the inner panel drawn at
  // the end would lose the half of its width that lies outside the path.
  p.save();
  p.setClipPath(inner);
  p.setPen(QPen(QColor(255, 255, 255, 46), 1.0));
  // Each pass draws one line of either slope at 45 degrees, from the top edge to the bottom edge.
  // Starting one card height to the left brings in the lines that enter through the left side;
  // without them the lower left corner would stay bare. The clip cuts off what runs over.
  for (double d = -kCardHeight; d < kCardWidth + kCardHeight; d += 5) {
    p.drawLine(QPointF(d, 0), QPointF(d + kCardHeight, kCardHeight));
    p.drawLine(QPointF(d + kCardHeight, 0), QPointF(d, kCardHeight));
  }
  p.restore();
  // An emblem in the middle.
  QPainterPath diamond;
  const QPointF c(kCardWidth / 2, kCardHeight / 2);
  diamond.moveTo(c + QPointF(0, -10));
  diamond.lineTo(c + QPointF(7, 0));
  diamond.lineTo(c + QPointF(0, 10));
  diamond.lineTo(c + QPointF(-7, 0));
  diamond.closeSubpath();
  p.fillPath(diamond, QColor(255, 255, 255, 210));
  p.setPen(QPen(pal.backB, 1.0));
  p.drawPath(diamond);
  p.setPen(QPen(QColor(255, 255, 255, 200), 1.0));
  p.drawPath(inner);
}

// Both kinds share the dark fill. A future street has a dashed and slightly fainter outline, alpha
// 60 against 74.
void drawBoardPlaceholder(QPainter& p, bool future) {
  QPainterPath shape = cardShape();
  p.fillPath(shape, QColor(0, 0, 0, 46));
  QPen pen(QColor(255, 255, 255, future ? 60 : 74), 1.0);
  if (future) pen.setStyle(Qt::DashLine);
  p.setPen(pen);
  p.drawPath(shape);
}

// -- seats --------------------------------------------------------------------

// The name plate of a seat, as a rectangle of the seat picture (y down), for
// a name line at height `nameY` above the seat's bottom.
QRectF plateRect(double nameY) {
  // Turns a height measured up from the bottom into a y measured down from the top. The plate runs
  // from 16 points above `nameY` to 15 below it, 31 in all: for 107 it covers the heights 123 down
  // to 92.
  const double top = kSeatHeight - (nameY + 16);
  return QRectF(3, top, kSeatWidth - 6, 31);
}

// The values also serve as indices: the constructor casts 0 to 5 to this type and stores the
// plates in that order. A new kind needs the array size and the loop there to grow with it.
enum class PlateKind { Normal, Next, Win, Lose, Folded, Busted };

void drawPlate(QPainter& p, const Palette& pal, PlateKind kind, QRectF r) {
  QPainterPath path;
  path.addRoundedRect(r, 9, 9);
  // A soft shadow below.
  {
    QPainterPath s;
    // The shadow reaches 2.5 points below the plate and one to each side, which must stay within
    // kPlateMargin and the 3 points left free at the sides.
    s.addRoundedRect(r.adjusted(-1, 1.5, 1, 2.5), 10, 10);
    p.fillPath(s, QColor(0, 0, 0, 60));
  }
  QColor top = pal.plateTop, bottom = pal.plateBottom, border(255, 255, 255, 46);
  // This alpha applies to the fill alone; the borders carry their own. Folded and busted plates
  // fade by it while keeping the theme's colours.
  int alpha = 240;
  switch (kind) {
    case PlateKind::Normal: break;
    case PlateKind::Next:
      top = top.lighter(135);
      border = QColor(0xff, 0xc8, 0x3a);
      break;
    case PlateKind::Win:
      top = QColor(0x1f, 0x5c, 0x36);
      bottom = QColor(0x10, 0x33, 0x1e);
      border = QColor(0x4c, 0xe0, 0x8a);
      break;
    case PlateKind::Lose:
      top = QColor(0x3a, 0x24, 0x24);
      bottom = QColor(0x22, 0x14, 0x14);
      border = QColor(0xc0, 0x4a, 0x42, 200);
      break;
    case PlateKind::Folded:
      alpha = 170;
      border = QColor(255, 255, 255, 30);
      break;
    case PlateKind::Busted:
      alpha = 110;
      border = QColor(255, 255, 255, 22);
      break;
  }
  QLinearGradient g(0, r.top(), 0, r.bottom());
  g.setColorAt(0, withAlpha(top, alpha));
  g.setColorAt(1, withAlpha(bottom, alpha));
  p.fillPath(path, g);
  // A fine divider between the name and the action line.
  if (kind != PlateKind::Busted) {
    p.setPen(QPen(QColor(255, 255, 255, kind == PlateKind::Folded ? 14 : 22), 1.0));
    // An offset of 15.5 is half the plate's height of 31, so the name and the action line get
    // equal room.
    p.drawLine(QPointF(r.left() + 12, r.top() + 15.5), QPointF(r.right() - 12, r.top() + 15.5));
  }
  const bool glow = kind == PlateKind::Next || kind == PlateKind::Win;
  // The halo is a wide faint stroke laid under the sharp border. Being 4 points wide it reaches 2
  // beyond the plate, again within the margin.
  if (glow) {
    p.setPen(QPen(withAlpha(border, 70), 4.0));
    p.drawPath(path);
  }
  p.setPen(QPen(border, glow ? 1.6 : 1.0));
  p.drawPath(path);
}

// A plate drawn once per theme and kind, copied to each row's height.
constexpr double kPlateMargin = 4;
// The plate sits kPlateMargin below the top of its sprite, so whoever copies it must move it up by
// the same amount, as seatPicture does.
QImage plateSprite(double scale, const Palette& pal, PlateKind kind) {
  Canvas c(kSeatWidth, 31 + 2 * kPlateMargin, scale);
  drawPlate(c.painter, pal, kind, QRectF(3, kPlateMargin, kSeatWidth - 6, 31));
  return c.done();
}

QImage seatPicture(double scale, const QImage& plate, double nameY, bool pad) {
  Canvas c(kSeatWidth, kSeatHeight, scale);
  QPainter& p = c.painter;
  if (pad) {
    // A quiet panel behind the cards and the percentages, joined to the
    // plate.
    const QRectF padRect(7, 30, kSeatWidth - 14, 66);
    QPainterPath padPath;
    padPath.addRoundedRect(padRect, 8, 8);
    // The canvas is still empty here, so writing the colour straight in gives the same result as
    // blending it and saves the work.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillPath(padPath, QColor(0, 0, 0, 60));
    // Blending must be back on before the plate is copied: its sprite has clear margins and
    // corners, which would otherwise erase the panel beneath them.
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
  }
  // The sprite must have been made at the same scale as this canvas, so that it is copied pixel
  // for pixel and stays sharp.
  p.drawImage(QPointF(0, plateRect(nameY).top() - kPlateMargin), plate);
  return c.done();
}

// -- chips --------------------------------------------------------------------

struct ChipColours {
  QColor body, stripe;
};

// Picks the colours for a decimal place, counted from 0. Places beyond 5 use the last colours and
// negative ones the first.
ChipColours chipColours(int place, bool silverSet) {
  static const std::array<ChipColours, 6> kClassic = {{
      {QColor(0xef, 0xef, 0xea), QColor(0x2a, 0x66, 0xd0)},
      {QColor(0xd0, 0x32, 0x35), QColor(0xfa, 0xfa, 0xfa)},
      {QColor(0x22, 0x94, 0x48), QColor(0xfa, 0xfa, 0xfa)},
      {QColor(0x24, 0x24, 0x26), QColor(0xe6, 0xc2, 0x5a)},
      {QColor(0x7e, 0x3c, 0xb8), QColor(0xfa, 0xfa, 0xfa)},
      {QColor(0xec, 0x8c, 0x1c), QColor(0x22, 0x1a, 0x10)},
  }};
  static const std::array<ChipColours, 6> kSilver = {{
      {QColor(0xd8, 0xdc, 0xe2), QColor(0x3c, 0x46, 0x58)},
      {QColor(0x3a, 0x8c, 0xe0), QColor(0xfa, 0xfa, 0xfa)},
      {QColor(0x1c, 0xa0, 0x96), QColor(0xfa, 0xfa, 0xfa)},
      {QColor(0x1e, 0x2a, 0x46), QColor(0x9c, 0xc4, 0xff)},
      {QColor(0xc4, 0x3a, 0x8a), QColor(0xfa, 0xfa, 0xfa)},
      {QColor(0xd8, 0xb0, 0x36), QColor(0x3a, 0x2a, 0x04)},
  }};
  return (silverSet ? kSilver : kClassic)[static_cast<size_t>(std::clamp(place, 0, 5))];
}

// One chip seen slightly from above: its edge of `thickness` and its top
// face, an ellipse w x h whose top is at `top`.
void drawChip(QPainter& p, double cx, double top, double w, double h, double thickness,
              const ChipColours& c) {
  const QRectF face(cx - w / 2, top, w, h);
  // The edge: the lower half of the face ellipse moved down.
  QPainterPath edge;
  // The path goes from the left end along the lower arc of the shifted ellipse to the right end,
  // then back along the lower arc of the face itself. Qt counts angles anticlockwise from the
  // right, hence 180 with a positive sweep going out and 0 with a negative one coming back.
  edge.moveTo(face.left(), face.center().y());
  edge.arcTo(face.translated(0, thickness), 180, 180);
  edge.lineTo(face.right(), face.center().y());
  edge.arcTo(face, 0, -180);
  edge.closeSubpath();
  p.fillPath(edge, c.body.darker(150));
  // Stripes on the edge.
  p.save();
  p.setClipPath(edge);
  p.setPen(Qt::NoPen);
  for (int k = 0; k < 6; ++k) {
    // The six stripes are spaced evenly round the front half of the chip, at 15, 45 up to 165
    // degrees. The cosine flattens them into the view, so they crowd together at the sides: on a
    // chip 19 wide the first lies about 9.2 left of the centre and the third about 2.5.
    const double a = M_PI * (k + 0.5) / 6.0;
    const double x = cx - std::cos(a) * w / 2;
    // Each stripe is drawn taller than needed; the clip trims it to the curved band.
    p.fillRect(QRectF(x - w * 0.04, top, w * 0.08, h + thickness + 1), c.stripe.darker(115));
  }
  p.restore();
  // The top face with its stripes, inner ring and a touch of light.
  p.setPen(Qt::NoPen);
  QRadialGradient g(face.center() - QPointF(w * 0.15, h * 0.2), w * 0.7);
  g.setColorAt(0, c.body.lighter(118));
  g.setColorAt(1, c.body);
  p.setBrush(g);
  p.drawEllipse(face);
  // The minimum keeps the stripes visible on small chips: a height of 5 would give 0.8 and is
  // raised to 0.9, while a height of 7 gives 1.12. Flat caps stop each arc at its exact angle.
  p.setPen(QPen(c.stripe, std::max(0.9, h * 0.16), Qt::SolidLine, Qt::FlatCap));
  const QRectF ring = face.adjusted(w * 0.07, h * 0.07, -w * 0.07, -h * 0.07);
  // Qt measures arcs in sixteenths of a degree, so 960 is a step of 60 degrees and 240 a stripe of
  // 15, the first starting at 7.5.
  for (int k = 0; k < 6; ++k) p.drawArc(ring, k * 960 + 120, 240);
  p.setPen(QPen(withAlpha(c.stripe, 150), 0.7));
  // Without this the inner ring would be filled with the face's gradient, covering parts of the
  // stripes.
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(face.adjusted(w * 0.24, h * 0.24, -w * 0.24, -h * 0.24));
  p.setPen(QPen(QColor(0, 0, 0, 90), 0.6));
  p.drawEllipse(face);
}

// One chip drawn once, to be copied into piles: the picture of a chip of
// w x (h + thickness) points with a margin of one point round it.
QImage chipSprite(double scale, const ChipColours& c, double w, double h, double thickness) {
  // The margin leaves room for the outline and the smoothed edges; drawPile takes it off again
  // when it places the sprite.
  Canvas canvas(w + 2, h + thickness + 2, scale);
  drawChip(canvas.painter, 1 + w / 2, 1, w, h, thickness, c);
  return canvas.done();
}

// A pile of n chips standing on `bottom`, centred on cx.
void drawPile(QPainter& p, const QImage& sprite, double cx, double bottom, int n, double w,
              double h, double thickness) {
  // Drawn from the bottom up, so each chip covers the face of the one below and leaves only its
  // edge showing. With the bet sizes and `bottom` at 19, the first sprite starts at y 9 and a
  // fifth at y 1, still inside the picture.
  for (int i = 0; i < n; ++i)
    p.drawImage(QPointF(cx - w / 2 - 1, bottom - h - thickness - i * thickness - 1), sprite);
}

// The sizes of bet chips and of the chips of the pot rows.
constexpr double kBetChipW = 19, kBetChipH = 7, kBetChipT = 2;
// The width equals the step between piles in potPicture, so neighbouring piles just touch.
constexpr double kPotChipW = 11.5, kPotChipH = 5, kPotChipT = 2;

// A bet: the digit's count of chips of its place in the top 18 points of
// the 50 x 50 picture (the amount is written below them).
QImage chipPicture(double scale, const QImage& sprite, int digit) {
  Canvas c(kChipSize, kChipSize, scale);
  QPainter& p = c.painter;
  const double w = kBetChipW, h = kBetChipH, t = kBetChipT, bottom = 19;
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 0, 0, 60));
  // Expects a digit from 1 to 9. Up to four chips make one pile in the middle; more are split over
  // two, so no pile is higher than five.
  if (digit <= 4) {
    p.drawEllipse(QRectF(25 - w / 2 - 1, bottom - h + 1, w + 2, h));
    drawPile(p, sprite, 25, bottom, digit, w, h, t);
  } else {
    // The left pile takes the extra chip of an odd count: 7 gives 4 and 3, 9 gives 5 and 4.
    const int left = (digit + 1) / 2, right = digit / 2;
    p.drawEllipse(QRectF(15 - w / 2 - 1, bottom - h + 1, w + 2, h));
    p.drawEllipse(QRectF(35 - w / 2 - 1, bottom - h + 1, w + 2, h));
    drawPile(p, sprite, 35, bottom, right, w, h, t);
    drawPile(p, sprite, 15, bottom, left, w, h, t);
  }
  return c.done();
}

// A pot row: the digit's count of small piles of its place, in a line.
QImage potPicture(double scale, const QImage& sprite, int digit) {
  Canvas c(kPotStackWidth, kPotStackHeight, scale);
  QPainter& p = c.painter;
  const double step = 11.5, w = kPotChipW, h = kPotChipH, t = kPotChipT;
  // Centres the row whatever its length: three piles stand 11.5 left of the middle, on it and 11.5
  // right of it.
  const double left = kPotStackWidth / 2 - step * (digit - 1) / 2;
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 0, 0, 55));
  for (int k = 0; k < digit; ++k) {
    const double cx = left + k * step;
    p.drawEllipse(QRectF(cx - w / 2 - 0.5, 24 - h + 0.5, w + 1, h));
    // Each pile has four chips whatever the digit; the value is told by the number of piles.
    drawPile(p, sprite, cx, 24, 4, w, h, t);
  }
  return c.done();
}

// -- other pieces ---------------------------------------------------------------

QImage dealerButtonPicture(double scale, const QColor& rim) {
  Canvas c(kButtonSize, kButtonSize, scale);
  QPainter& p = c.painter;
  const QPointF centre(15, 14.5);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 0, 0, 80));
  // The disc with its rim reaches 13.3 points from the centre, slightly more than the shadow.
  // Moved down by 1.2, the shadow therefore shows only along the lower side.
  p.drawEllipse(centre + QPointF(0, 1.2), 13, 13);
  QRadialGradient g(centre - QPointF(4, 5), 17);
  g.setColorAt(0, QColor(0xff, 0xff, 0xff));
  g.setColorAt(1, QColor(0xd8, 0xda, 0xde));
  p.setBrush(g);
  p.setPen(QPen(rim, 2.2));
  p.drawEllipse(centre, 12.2, 12.2);
  p.setPen(QPen(withAlpha(rim, 110), 0.8));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(centre, 9.4, 9.4);
  p.setPen(QColor(0x1c, 0x1e, 0x22));
  p.setFont(themeFont(14, true));
  p.drawText(QRectF(0, 0.5, 30, 28), Qt::AlignCenter, QStringLiteral("D"));
  return c.done();
}

QPainterPath pill(const QRectF& r) {
  QPainterPath path;
  // Half the shorter side as radius turns the two short ends into exact half circles.
  const double radius = std::min(r.width(), r.height()) / 2;
  path.addRoundedRect(r, radius, radius);
  return path;
}

QImage tablePicture(double scale, const Palette& pal) {
  // Large see-through fills are slow to blend; everything here but the
  // shadow (drawn onto the empty picture) and the betting line is opaque,
  // each layer drawn over the one below.
  const double W = kTableArea.w, H = kTableArea.h;
  Canvas c(W, H, scale);
  QPainter& p = c.painter;
  // The room round the table is the view's own colour: left clear. The
  // table's shadow on the floor.
  const QRectF rail(34, 56, W - 68, H - 112);
  p.setCompositionMode(QPainter::CompositionMode_Source);
  p.fillPath(pill(rail.adjusted(-6, 2, 6, 12)), QColor(0, 0, 0, 80));
  // From here on layers have to blend: in the source mode the faint betting line would replace the
  // cloth and leave a nearly clear stripe in it.
  p.setCompositionMode(QPainter::CompositionMode_SourceOver);
  // The rail, with a light edge.
  p.fillPath(pill(rail), pal.railTop.lighter(170));
  QLinearGradient railShade(0, rail.top(), 0, rail.bottom());
  railShade.setColorAt(0, pal.railTop);
  railShade.setColorAt(0.5, pal.railBottom);
  railShade.setColorAt(1, pal.railTop.darker(140));
  // Drawn 1.2 points smaller than the light shape beneath, so that a thin bright rim of that width
  // stays visible.
  p.fillPath(pill(rail.adjusted(1.2, 1.2, -1.2, -1.2)), railShade);
  // The trim line, the shade under the rail's edge, then the cloth with a
  // soft light in the middle.
  const QRectF felt = rail.adjusted(19, 19, -19, -19);
  p.fillPath(pill(felt.adjusted(-1.4, -1.4, 1.4, 1.4)), pal.trim.darker(125));
  // The cloth drawn next is 3 points smaller on every side, so this dark fill remains as a ring of
  // shade inside the trim.
  p.fillPath(pill(felt), pal.feltEdge.darker(160));
  // The radius is a little more than half the cloth's width, so the ends lie at about 0.91 of the
  // gradient, between the last two colours. The centre is 20 points above the middle of the table.
  QRadialGradient cloth(QPointF(W / 2, H / 2 - 20), felt.width() * 0.55);
  cloth.setColorAt(0, pal.feltCentre);
  cloth.setColorAt(0.75, pal.feltCentre.darker(125));
  cloth.setColorAt(1, pal.feltEdge);
  p.fillPath(pill(felt.adjusted(3, 3, -3, -3)), cloth);
  // The betting line.
  p.setPen(QPen(QColor(255, 255, 255, 26), 1.6));
  p.drawPath(pill(felt.adjusted(44, 44, -44, -44)));
  return c.done();
}

// `lines` is a case from 1 to 5 and indexes the two tables without a check, so other values must
// not be passed.
QImage potPanelPicture(double scale, const Palette& pal, int lines) {
  Canvas c(kPotTextArea.w, kPotTextArea.h, scale);
  QPainter& p = c.painter;
  // First line covered and the number of lines, as the pot texts place them
  // (two, one or no empty lines lead).
  static constexpr int kFirst[] = {2, 2, 1, 1, 0};
  static constexpr int kCount[] = {1, 2, 3, 4, 6};
  // The case is not always the number of lines: 3 skips one line and covers three, while 5 starts
  // at the very top and covers six.
  const int first = kFirst[lines - 1], count = kCount[lines - 1];
  const double top = 1 + first * kPotLineHeight, height = count * kPotLineHeight + 5;
  const QRectF r(8, top, kPotTextArea.w - 16, height);
  QPainterPath path;
  path.addRoundedRect(r, 7, 7);
  p.setCompositionMode(QPainter::CompositionMode_Source);
  p.fillPath(path, QColor(0, 0, 0, 78));
  p.setCompositionMode(QPainter::CompositionMode_SourceOver);
  p.setPen(QPen(withAlpha(pal.trim, 60), 1.0));
  p.drawPath(path);
  return c.done();
}

QImage bannerPicture(double scale, const Palette& pal, int theme) {
  Canvas c(kBannerWidth, kBannerHeight, scale);
  QPainter& p = c.painter;
  // The border of 20 points leaves room for the shadow, which reaches 7 below the panel.
  const QRectF r(20, 20, kBannerWidth - 40, kBannerHeight - 40);
  QPainterPath path;
  path.addRoundedRect(r, 26, 26);
  {
    QPainterPath s;
    s.addRoundedRect(r.adjusted(-4, -1, 4, 7), 30, 30);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillPath(s, QColor(0, 0, 0, 60));
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
  }
  QLinearGradient g(0, r.top(), 0, r.bottom());
  g.setColorAt(0, pal.feltCentre.darker(150));
  g.setColorAt(1, pal.room);
  p.fillPath(path, g);
  p.setPen(QPen(withAlpha(pal.trim, 170), 1.5));
  p.drawPath(path);
  // A fan of cards.
  const char* fan[] = {"AS", "KH", "QD", "JC"};
  for (int k = 0; k < 4; ++k) {
    // Saved and restored for each card, otherwise the turns and shifts would add up from card to
    // card.
    p.save();
    p.translate(350, 210);
    // The four cards are turned by -27, -9, 9 and 27 degrees about one shared point.
    p.rotate(-27 + k * 18);
    // The card is drawn 2.6 times its size, so this shift puts the middle of its bottom edge on
    // the turning point. It must come before the scaling, which would otherwise enlarge the shift
    // as well.
    p.translate(-kCardWidth * 1.3, -kCardHeight * 2.6);
    p.scale(2.6 / 2, 2.6 / 2);
    // The two scalings multiply: 1.3 times 2 gives the 2.6 that the shift above counts on.
    p.scale(2, 2);
    // The offset is in card units and grows with the card, to 3.9 and 5.2 points. It also turns
    // with it.
    QPainterPath shadow = cardShape().translated(1.5, 2);
    p.fillPath(shadow, QColor(0, 0, 0, 70));
    drawCardFace(p, fan[k][0], fan[k][1], false);
    p.restore();
  }
  p.setPen(QColor(0xf4, 0xf4, 0xf0));
  p.setFont(themeFont(54, true));
  p.drawText(QRectF(0, 232, kBannerWidth, 70), Qt::AlignCenter, QStringLiteral("Tarnwick"));
  p.setPen(withAlpha(theme == 1 ? pal.accent : pal.trim, 220));
  p.setFont(themeFont(17, false));
  p.drawText(QRectF(0, 300, kBannerWidth, 30), Qt::AlignCenter,
             QStringLiteral("Hand replayer  \u00b7  Statistics  \u00b7  HUD"));
  return c.done();
}

// The table's round playback buttons.
QImage tableButtonPicture(double scale, const Palette& pal, TableButton kind) {
  const double size = 28;
  Canvas c(size, size, scale);
  QPainter& p = c.painter;
  const QPointF centre(14, 14);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 0, 0, 90));
  p.drawEllipse(centre + QPointF(0, 1), 12.5, 12.5);
  QLinearGradient g(0, 2, 0, 26);
  g.setColorAt(0, pal.plateTop.lighter(130));
  g.setColorAt(1, pal.plateBottom);
  p.setBrush(g);
  p.setPen(QPen(withAlpha(pal.accent, 200), 1.3));
  p.drawEllipse(centre, 12, 12);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0xf2, 0xf2, 0xf2));
  // `x` is the left edge of the triangle whichever way it points; it is 7 wide and 10 high,
  // centred on y 14.
  auto triangle = [&](double x, bool right) {
    QPainterPath t;
    if (right) {
      t.moveTo(x, 9);
      t.lineTo(x + 7, 14);
      t.lineTo(x, 19);
    } else {
      t.moveTo(x + 7, 9);
      t.lineTo(x, 14);
      t.lineTo(x + 7, 19);
    }
    t.closeSubpath();
    p.drawPath(t);
  };
  switch (kind) {
    case TableButton::Play: triangle(11, true); break;
    case TableButton::Pause:
      p.drawRoundedRect(QRectF(9.5, 9, 3.2, 10), 0.8, 0.8);
      p.drawRoundedRect(QRectF(15.3, 9, 3.2, 10), 0.8, 0.8);
      break;
    case TableButton::Prev: triangle(10, false); break;
    case TableButton::Next: triangle(11, true); break;
    // Start and End mirror each other about x 14: a bar at 8 to 10 here becomes one at 18 to 20
    // there. The two triangles overlap by 3 points to fit the disc.
    case TableButton::Start:
      p.drawRect(QRectF(8, 9, 2, 10));
      triangle(10.5, false);
      triangle(14.5, false);
      break;
    case TableButton::End:
      triangle(6.5, true);
      triangle(10.5, true);
      p.drawRect(QRectF(18, 9, 2, 10));
      break;
  }
  return c.done();
}

// These icons have one fixed dark grey and no theme, so a single pair is stored.
QImage playbackIcon(double scale, bool pause) {
  Canvas c(20, 20, scale);
  QPainter& p = c.painter;
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x30, 0x33, 0x38));
  if (pause) {
    p.drawRoundedRect(QRectF(5, 4, 3.4, 12), 0.8, 0.8);
    p.drawRoundedRect(QRectF(11.6, 4, 3.4, 12), 0.8, 0.8);
  } else {
    QPainterPath t;
    t.moveTo(6, 4);
    t.lineTo(15.5, 10);
    t.lineTo(6, 16);
    t.closeSubpath();
    p.drawPath(t);
  }
  return c.done();
}

}  // namespace

TableArt::TableArt(double scale) : scale_(scale) {
  // Fonts are loaded once, here, before any picture is drawn on another
  // thread.
  themeFontFamily();
  using Job = std::pair<std::string, std::function<QImage()>>;
  std::vector<Job> jobs;
  std::array<std::array<QImage, 6>, kThemeCount> plates;
  // Drawn here, ahead of the threads, because the seat jobs only copy these plates and do not wait
  // for one another.
  for (int t = 0; t < kThemeCount; ++t)
    for (int k = 0; k < 6; ++k)
      plates[static_cast<size_t>(t)][static_cast<size_t>(k)] =
          plateSprite(scale, palette(t), static_cast<PlateKind>(k));
  static constexpr char kRanks[] = "23456789TJQKA";
  QImage blankCard;
  {
    Canvas c(kCardWidth, kCardHeight, scale);
    drawBlankCard(c.painter);
    blankCard = c.done();
  }
  // Cards, both colourings; the four-colour clubs and diamonds carry "G"
  // and "B".
  for (char suit : {'S', 'H', 'C', 'D'})
    for (const char* r = kRanks; *r; ++r)
      for (bool four : {false, true}) {
        // Spades and hearts look alike in both colourings, so they exist under the plain name
        // only. That makes 52 plain cards and 26 extra ones.
        if (four && (suit == 'S' || suit == 'H')) continue;
        // The braces matter: they build a string of these two characters, where round brackets
        // would read the first as a repeat count. The ace of clubs becomes "AC", and "ACG" in four
        // colours.
        std::string name{*r, suit};
        if (four) name += suit == 'C' ? 'G' : 'B';
        const char rank = *r;
        // The job captures the pointer, not the picture. It refers to a local of this constructor,
        // which is alive until after the threads have joined.
        const QImage* blank = &blankCard;
        jobs.push_back({name, [=] {
                          Canvas c(kCardWidth, kCardHeight, scale);
                          c.painter.drawImage(QPointF(0, 0), *blank);
                          drawCardIndex(c.painter, rank, suit, four);
                          return c.done();
                        }});
      }
  for (int t = 0; t < kThemeCount; ++t) {
    const Palette* pal = &palette(t);
    jobs.push_back({std::string(pictureKey(cardBackName(t))), [=] {
                      Canvas c(kCardWidth, kCardHeight, scale);
                      drawCardBack(c.painter, *pal);
                      return c.done();
                    }});
    for (bool future : {true, false})
      jobs.push_back({future ? futureStreetName(t, false) : noStreetName(t), [=] {
                        Canvas c(kCardWidth, kCardHeight, scale);
                        drawBoardPlaceholder(c.painter, future);
                        return c.done();
                      }});
    // Seats still in the hand have the plate at one height in all rows, so they need one picture
    // per look and theme.
    const double inHandY = 107;
    const std::pair<SeatLook, PlateKind> looks[] = {{SeatLook::Normal, PlateKind::Normal},
                                                    {SeatLook::Next, PlateKind::Next},
                                                    {SeatLook::Win, PlateKind::Win},
                                                    {SeatLook::Lose, PlateKind::Lose}};
    for (auto [look, kind] : looks) {
      const QImage* plate = &plates[static_cast<size_t>(t)][static_cast<size_t>(kind)];
      jobs.push_back({seatImageName(look, t), [=] { return seatPicture(scale, *plate, inHandY, true); }});
    }
    // Folded and busted seats by row: the plate where the row's name line
    // lies (rows 4 and 5 both low, at the bottom of the table).
    static constexpr int kRowNameOffset[] = {111, 56, 72, 42, 42};
    for (int row = 1; row <= 5; ++row) {
      // Row 1 gives 111 - 4 = 107, the same height as for seats in the hand; rows 4 and 5 both
      // give 38.
      const double y = kRowNameOffset[row - 1] - 4;
      const QImage* folded = &plates[static_cast<size_t>(t)][static_cast<size_t>(PlateKind::Folded)];
      const QImage* busted = &plates[static_cast<size_t>(t)][static_cast<size_t>(PlateKind::Busted)];
      jobs.push_back({seatImageName(SeatLook::Folded, t, row),
                      [=] { return seatPicture(scale, *folded, y, false); }});
      jobs.push_back({seatImageName(SeatLook::Busted, t, row),
                      [=] { return seatPicture(scale, *busted, y, false); }});
    }
    const QColor rim = pal->trim.darker(t == 0 ? 130 : 110);
    jobs.push_back({dealerButtonName(t), [=] { return dealerButtonPicture(scale, rim); }});
    // The banner is up for a few seconds at launch: it need not be as
    // sharp as the table.
    jobs.push_back({welcomeBannerName(t), [=] { return bannerPicture(std::min(scale, 1.25), *pal, t); }});
    jobs.push_back({tableBackgroundName(t), [=] { return tablePicture(scale, *pal); }});
    for (int lines = 1; lines <= 5; ++lines)
      jobs.push_back({potBackgroundName(lines, t), [=] { return potPanelPicture(scale, *pal, lines); }});
    for (int b = 0; b < kTableButtons; ++b) {
      const auto kind = static_cast<TableButton>(b);
      jobs.push_back({tableButtonName(kind, t), [=] { return tableButtonPicture(scale, *pal, kind); }});
    }
  }
  // Chip stacks and pot rows of the two sets, from one chip of each place.
  std::array<QImage, 12> betSprites, potSprites;
  // Entries 0 to 5 hold the classic set and 6 to 11 the silver one, which is the offset of 6 used
  // below.
  for (int k = 0; k < 12; ++k) {
    const ChipColours colours = chipColours(k % 6, k >= 6);
    betSprites[static_cast<size_t>(k)] = chipSprite(scale, colours, kBetChipW, kBetChipH, kBetChipT);
    potSprites[static_cast<size_t>(k)] = chipSprite(scale, colours, kPotChipW, kPotChipH, kPotChipT);
  }
  // Only two sets are drawn: the classic one is stored under the names for theme 0, the silver one
  // under those for theme 2.
  for (bool silver : {false, true}) {
    const int theme = silver ? 2 : 0;
    for (int index = 0; index < kChipAmounts; ++index) {
      // Nine amounts share each place: index 13 gives place 1 and digit 5. With six sprites per
      // set, kChipAmounts must not exceed 54.
      const int place = index / 9, digit = index % 9 + 1;
      const QImage* bet = &betSprites[static_cast<size_t>(place + (silver ? 6 : 0))];
      const QImage* pot = &potSprites[static_cast<size_t>(place + (silver ? 6 : 0))];
      jobs.push_back({chipImageName(index, theme), [=] { return chipPicture(scale, *bet, digit); }});
      jobs.push_back({potImageName(index, theme), [=] { return potPicture(scale, *pot, digit); }});
    }
  }
  jobs.push_back({"playback_play", [=] { return playbackIcon(scale, false); }});
  jobs.push_back({"playback_pause", [=] { return playbackIcon(scale, true); }});

  // Drawn on a few threads (QPainter on QImage is safe there), the largest
  // pictures first; then made pixmaps here.
  std::stable_partition(jobs.begin(), jobs.end(), [](const Job& j) {
    // A search that may match only at position 0 tests for a prefix. Starting the big pictures
    // early avoids one thread still working on a large one while the others have run out of jobs.
    return j.first.rfind("background", 0) == 0 || j.first.rfind("welcome", 0) == 0;
  });
  // Sized in full beforehand, so each job writes its own element and the threads need no lock.
  std::vector<QImage> drawn(jobs.size());
  std::atomic<size_t> next{0};
  auto work = [&] {
    // The atomic counter hands out each index once; a thread stops when it draws one past the end.
    for (size_t i = next++; i < jobs.size(); i = next++) drawn[i] = jobs[i].second();
  };
  // The count may be reported as 0 when it is unknown, hence the lower limit of 1. It includes
  // this thread, so four threads means three in the pool.
  const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
  std::vector<std::thread> pool;
  for (unsigned k = 1; k < threads; ++k) pool.emplace_back(work);
  work();
  // The join must come before the results are read and before the plates, sprites and jobs go out
  // of scope.
  for (std::thread& t : pool) t.join();
  // QPixmap belongs to the GUI thread, so the constructor has to run there, while the threads
  // handle QImage only. Moving each image out avoids keeping it in the list as well.
  for (size_t i = 0; i < jobs.size(); ++i) add(jobs[i].first, QPixmap::fromImage(std::move(drawn[i])));
  // These names are valid but show nothing. Storing null pixmaps makes has() find them, and dump()
  // skips them.
  add(std::string(kNoCardsImage), QPixmap());
  add("seatempty1", QPixmap());
  add(std::string(kNoButtonImage), QPixmap());
}

double TableArt::screenScale() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  const double dpr = screen ? screen->devicePixelRatio() : 1.0;
  // Pictures are drawn at one and a half times the screen's density, up to a limit of 3: a ratio
  // of 1 gives 1.5, 2 gives 3, and 3 is cut from 4.5 to 3. Without a screen the ratio counts as 1.
  return std::clamp(1.5 * dpr, 1.0, 3.0);
}

std::shared_ptr<const TableArt> TableArt::shared() {
  // Built on the first call, which therefore takes the drawing time and needs the application
  // object to exist. The scale stays as it was then, even if the screen changes later.
  static std::shared_ptr<const TableArt> art = std::make_shared<const TableArt>(screenScale());
  return art;
}

void TableArt::add(std::string name, QPixmap pixmap) { images_[std::move(name)] = std::move(pixmap); }

// An unknown or empty name gives a null pixmap and no error. That pixmap is static, so the
// returned reference is valid in this case too.
const QPixmap& TableArt::image(std::string_view name) const {
  static const QPixmap kNone;
  if (name.empty()) return kNone;
  auto it = images_.find(std::string(pictureKey(name)));
  return it == images_.end() ? kNone : it->second;
}

// True also for names stored with a null pixmap, so it does not promise that there is something to
// draw.
bool TableArt::has(std::string_view name) const {
  return images_.count(std::string(pictureKey(name))) != 0;
}

std::vector<std::string> TableArt::names() const {
  std::vector<std::string> out;
  out.reserve(images_.size());
  for (const auto& [name, pixmap] : images_) out.push_back(name);
  return out;
}

bool TableArt::dump(const QString& folder) const {
  // The result is not tested here; if the folder cannot be made, the saves below fail and the
  // method returns false.
  QDir().mkpath(folder);
  bool ok = true;
  for (const auto& [name, pixmap] : images_) {
    if (pixmap.isNull()) continue;
    QString file = QString::fromStdString(name);
    file.replace('?', 'Q');  // "??F" is no good file name
    // The save stands first in the condition so that it runs even after an earlier failure: one
    // bad file does not stop the rest, yet the result stays false.
    ok = pixmap.save(QDir(folder).filePath(file + ".png"), "PNG") && ok;
  }
  return ok;
}

}  // namespace tarnwick::replayer
