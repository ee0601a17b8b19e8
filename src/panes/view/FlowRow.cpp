// A row of controls that wraps when narrow (see FlowRow.h).

#include "panes/view/FlowRow.h"

#include <QSpacerItem>
#include <QStyle>
#include <QWidget>
#include <algorithm>

namespace tarnwick::panes {

FlowRow::FlowRow(QWidget* parent) : QLayout(parent) { setContentsMargins(0, 0, 0, 0); }

// Deletes the layout items only. A QWidgetItem does not own its widget, so the controls stay with
// their parent widget.
FlowRow::~FlowRow() {
  for (const Entry& e : entries_) delete e.item;
}

void FlowRow::addControl(QWidget* control, bool withPrevious) {
  insertControl(count(), control, withPrevious);
}

// The index counts spacings and stretches as well as controls and must lie between 0 and count();
// it is not checked here.
void FlowRow::insertControl(int index, QWidget* control, bool withPrevious) {
  addChildWidget(control);
  entries_.insert(entries_.begin() + index, {new QWidgetItem(control), Kind::Control, withPrevious});
  invalidate();
}

void FlowRow::addSpacing(int pixels) { insertSpacing(count(), pixels); }

void FlowRow::insertSpacing(int index, int pixels) {
  entries_.insert(entries_.begin() + index,
                  {new QSpacerItem(pixels, 0, QSizePolicy::Fixed, QSizePolicy::Minimum),
                   Kind::Spacing, false});
  invalidate();
}

void FlowRow::addStretch() {
  entries_.push_back({new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum),
                      Kind::Stretch, false});
  invalidate();
}

void FlowRow::setHangingIndent(bool on) {
  hanging_ = on;
  invalidate();
}

// Takes ownership of the item and treats it as a control that may start a new line.
void FlowRow::addItem(QLayoutItem* item) {
  entries_.push_back({item, Kind::Control, false});
  invalidate();
}

int FlowRow::count() const { return static_cast<int>(entries_.size()); }

QLayoutItem* FlowRow::itemAt(int index) const {
  return index >= 0 && index < count() ? entries_[static_cast<std::size_t>(index)].item : nullptr;
}

// The caller owns the returned item from here on; the entry is erased, so the destructor will not
// delete it too. Out of range gives null, as in itemAt().
QLayoutItem* FlowRow::takeAt(int index) {
  if (index < 0 || index >= count()) return nullptr;
  QLayoutItem* item = entries_[static_cast<std::size_t>(index)].item;
  entries_.erase(entries_.begin() + index);
  invalidate();
  return item;
}

// A negative spacing() means none was set; the style then decides, or 6 without a parent. The same
// gap is used between controls and between lines.
int FlowRow::gap() const {
  if (spacing() >= 0) return spacing();
  const QWidget* parent = parentWidget();
  return parent ? parent->style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, parent)
                : 6;
}

namespace {

// A shown control with what comes before it.
struct Unit {
  QLayoutItem* item;
  int before;      // fixed spacing before it
  int stretches;   // stretches before it
  bool joined;     // no break before it
  int hint, least, height;
};

}  // namespace

// Does both the measuring and the placing, so the height promised for a width is the height used.
// It collects the shown controls, breaks them into lines by their smallest widths, then shares out
// each line's room. With apply false nothing is moved.
int FlowRow::arrange(const QRect& rect, bool apply) const {
  const int sp = gap();
  std::vector<Unit> units;
  int space = 0, stretches = 0;
  for (const Entry& e : entries_) {
    // Spacings and stretches are saved up for the next shown control. Those around a hidden
    // control therefore add up, and spacing after the last one has no effect.
    if (e.kind == Kind::Spacing) {
      space += e.item->sizeHint().width();
    } else if (e.kind == Kind::Stretch) {
      ++stretches;
    } else if (!e.item->isEmpty()) {
      const QSize hint = e.item->sizeHint();
      units.push_back({e.item, space, stretches, e.withPrevious && !units.empty(), hint.width(),
                       std::min(hint.width(), e.item->minimumSize().width()), hint.height()});
      space = stretches = 0;
    }
  }
  // Stretches after the last control belong to no unit; they count on the last line and keep their
  // share empty at its right.
  const int trailingStretches = stretches;
  if (units.empty()) return 0;
  // Where the run of controls kept together that starts at `k` ends.
  auto runEnd = [&](std::size_t k) {
    while (k + 1 < units.size() && units[k + 1].joined) ++k;
    return k;
  };
  // The spacing before the first control of a line is left out, so a line never starts with a gap.
  auto leastOf = [&](std::size_t from, std::size_t to) {
    int w = units[from].least;
    for (std::size_t k = from + 1; k <= to; ++k) w += sp + units[k].before + units[k].least;
    return w;
  };

  const QRect r = rect.marginsRemoved(contentsMargins());
  // Later lines start under the second control.
  const int indent =
      hanging_ && units.size() > 1 && !units[1].joined ? units[0].hint + sp + units[1].before : 0;
  int y = r.y();
  std::size_t first = 0;
  while (first < units.size()) {
    const int x0 = r.x() + (first == 0 ? 0 : indent);
    // QRect::right() is the last pixel inside: from x 0 and width 300 it is 299, so 1 is added to
    // get a room of 300.
    const int room = r.right() + 1 - x0;
    // As many runs as fit at their smallest.
    std::size_t last = runEnd(first);
    // The first run is taken even if it is too wide, so every pass places something and the outer
    // loop ends.
    while (last + 1 < units.size()) {
      const std::size_t end = runEnd(last + 1);
      if (leastOf(first, end) > room) break;
      last = end;
    }
    const bool final = last + 1 == units.size();
    int gaps = 0, hints = 0, leasts = 0, lineStretches = units[first].stretches, height = 0;
    for (std::size_t k = first; k <= last; ++k) {
      if (k > first) {
        gaps += sp + units[k].before;
        lineStretches += units[k].stretches;
      }
      hints += units[k].hint;
      leasts += units[k].least;
      height = std::max(height, units[k].height);
    }
    if (final) lineStretches += trailingStretches;
    if (apply) {
      // Each control between its smallest and preferred width; what is
      // left goes to the line's stretches.
      const double f =
          gaps + hints <= room || hints == leasts
              ? 1.0
              : std::clamp(double(room - gaps - leasts) / (hints - leasts), 0.0, 1.0);
      // Above 0 only if all controls have their preferred widths.
      const int spare = std::max(0, room - gaps - hints);
      int stretchSeen = 0;
      // Shares are differences of running totals, so rounding loses no pixel: 10 spare pixels over
      // three single stretches give 3, 3 and 4.
      auto stretchShare = [&](int n) {
        if (lineStretches == 0 || n == 0) return 0;
        const int before = spare * stretchSeen / lineStretches;
        stretchSeen += n;
        return spare * stretchSeen / lineStretches - before;
      };
      int x = x0;
      for (std::size_t k = first; k <= last; ++k) {
        if (k > first) x += sp + units[k].before;
        x += stretchShare(units[k].stretches);
        const Unit& u = units[k];
        // With room 300, gaps 12, preferred widths totalling 340 and smallest 240, f is (300 - 12
        // - 240) / 100 = 0.48. A control between 80 and 100 then gets 80 + 9 = 89, rounded down so
        // the line cannot overrun.
        const int w = u.least + static_cast<int>((u.hint - u.least) * f);
        u.item->setGeometry(QRect(x, y, w, height));
        x += w;
      }
    }
    y += height + (final ? 0 : sp);
    first = last + 1;
  }
  return y - r.y() + contentsMargins().top() + contentsMargins().bottom();
}

// The size with everything on one line at preferred widths; stretches add nothing.
QSize FlowRow::sizeHint() const {
  const int sp = gap();
  int width = 0, height = 0, space = 0;
  bool any = false;
  for (const Entry& e : entries_) {
    if (e.kind == Kind::Spacing) space += e.item->sizeHint().width();
    if (e.kind != Kind::Control || e.item->isEmpty()) continue;
    const QSize hint = e.item->sizeHint();
    width += (any ? sp + space : 0) + hint.width();
    height = std::max(height, hint.height());
    any = true;
    space = 0;
  }
  const QMargins m = contentsMargins();
  return {width + m.left() + m.right(), height + m.top() + m.bottom()};
}

QSize FlowRow::minimumSize() const {
  // The widest run of controls kept together, on a later line; the height
  // of one line, the rest follows the width.
  const int sp = gap();
  int widest = 0, height = 0, run = 0, space = 0, indent = 0, runs = 0, firstHint = 0;
  bool any = false, secondJoined = false;
  // A run on a later line also needs the hanging indent; the first run does not.
  auto endRun = [&] {
    if (runs > 0) widest = std::max(widest, (runs > 1 ? indent : 0) + run);
  };
  for (const Entry& e : entries_) {
    if (e.kind == Kind::Spacing) space += e.item->sizeHint().width();
    if (e.kind != Kind::Control || e.item->isEmpty()) continue;
    const QSize hint = e.item->sizeHint();
    const int least = std::min(hint.width(), e.item->minimumSize().width());
    if (e.withPrevious && any) {
      run += sp + space + least;
      // A second control joined to the first rules the indent out, as in arrange().
      if (runs == 1 && !indent) secondJoined = true;
    } else {
      endRun();
      // With a first control of 62, a gap of 6 and no spacing the indent is 68; a second control
      // of at least 96 then makes the widest 164.
      if (runs == 1 && hanging_ && !secondJoined) indent = firstHint + sp + space;
      run = least;
      ++runs;
    }
    if (!any) firstHint = hint.width();
    any = true;
    height = std::max(height, hint.height());
    space = 0;
  }
  endRun();
  const QMargins m = contentsMargins();
  return {widest + m.left() + m.right(), height + m.top() + m.bottom()};
}

Qt::Orientations FlowRow::expandingDirections() const { return Qt::Horizontal; }

bool FlowRow::hasHeightForWidth() const { return true; }

// The rectangle's height of 0 does not matter, since arrange() reads only its position and width.
int FlowRow::heightForWidth(int width) const { return arrange(QRect(0, 0, width, 0), false); }

// The base class records the rectangle; arrange() then moves the controls.
void FlowRow::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  arrange(rect, true);
}

}  // namespace tarnwick::panes
