#pragma once

// A row of controls that wraps onto further lines when its width runs out.
// Where the row fits its width it lays its controls out as a horizontal box
// layout would (the style's spacing between controls, fixed spacings where
// asked, the room left over given to its stretches); where it does not, the
// controls that no longer fit go to a next line, lined up under the second
// control (the first is the row's label) unless the row has no label. A
// control added "with the one before" (a colour bar's pop-up, a progress
// spinner) never starts a line: it goes where that control goes, a stretch
// between them still pushing it to the right.

#include <QLayout>
#include <vector>

namespace tarnwick::panes {

class FlowRow : public QLayout {
 public:
  explicit FlowRow(QWidget* parent = nullptr);
  ~FlowRow() override;

  // A control at the end, or at `index` among the row's items; a line may
  // break before it unless `withPrevious`.
  void addControl(QWidget* control, bool withPrevious = false);
  void insertControl(int index, QWidget* control, bool withPrevious = false);
  // `pixels` more between the controls either side; nothing at a break.
  void addSpacing(int pixels);
  void insertSpacing(int index, int pixels);
  // Takes the room left over on its line.
  void addStretch();
  // Whether later lines start under the second control (the default) or
  // at the row's left.
  void setHangingIndent(bool on);

  void addItem(QLayoutItem* item) override;
  int count() const override;
  QLayoutItem* itemAt(int index) const override;
  QLayoutItem* takeAt(int index) override;
  QSize sizeHint() const override;
  QSize minimumSize() const override;
  Qt::Orientations expandingDirections() const override;
  bool hasHeightForWidth() const override;
  int heightForWidth(int width) const override;
  void setGeometry(const QRect& rect) override;

 private:
  enum class Kind { Control, Spacing, Stretch };
  struct Entry {
    QLayoutItem* item;
    Kind kind;
    bool withPrevious;
  };
  // Lays the items out in `rect`, moving them only when `apply`; returns
  // the height used.
  int arrange(const QRect& rect, bool apply) const;
  int gap() const;

  std::vector<Entry> entries_;
  bool hanging_ = true;
};

}  // namespace tarnwick::panes
