// The wrapping row of pane controls: where it fits it places its controls
// exactly as a horizontal box layout does, and where it does not it breaks
// onto further lines that start under the second control, keeps a control
// on the line of the one it goes with, leaves nothing past the right edge
// and reports the height it takes for a width.

#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QWidget>
#include <memory>
#include <vector>

#include "common/QtTestApp.h"
#include "panes/view/FlowRow.h"

namespace tarnwick::panes {
namespace {

// A label 60 wide, four controls of 100 with a spacing of 10 between the
// second and third, a stretch, then a 40-wide control kept with a 30-wide
// one: the shape of the panes' rows.
struct Row {
  QWidget box;
  std::vector<QWidget*> w;
  FlowRow* flow = nullptr;

  explicit Row(bool flowing) {
    for (const int width : {60, 100, 100, 100, 100, 30, 40}) {
      auto* c = new QWidget(&box);
      c->setFixedSize(width, 24);
      w.push_back(c);
    }
    if (flowing) {
      flow = new FlowRow(&box);
      flow->addControl(w[0]);
      flow->addControl(w[1]);
      flow->addControl(w[2]);
      flow->addSpacing(10);
      flow->addControl(w[3]);
      flow->addControl(w[4]);
      flow->addStretch();
      flow->addControl(w[5]);
      flow->addControl(w[6], true);
    } else {
      auto* box = new QHBoxLayout(&this->box);
      box->setContentsMargins(0, 0, 0, 0);
      for (int k = 0; k < 3; ++k) box->addWidget(w[static_cast<std::size_t>(k)]);
      box->addSpacing(10);
      box->addWidget(w[3]);
      box->addWidget(w[4]);
      box->addStretch(1);
      box->addWidget(w[5]);
      box->addWidget(w[6]);
    }
  }
  void layOut(int width) {
    const int height = flow ? flow->heightForWidth(width) : 24;
    box.resize(width, height);
    box.layout()->activate();
    box.layout()->setGeometry(QRect(0, 0, width, height));
  }
};

TEST(FlowRow, WhereTheRowFitsItIsLaidOutAsABoxLayoutDoes) {
  tarnwick::testing::qtTestApp();
  for (const int width : {600, 620, 900}) {
    Row flowing(true), boxed(false);
    flowing.layOut(width);
    boxed.layOut(width);
    EXPECT_EQ(flowing.flow->heightForWidth(width), 24) << width;
    for (std::size_t k = 0; k < flowing.w.size(); ++k)
      EXPECT_EQ(flowing.w[k]->geometry(), boxed.w[k]->geometry()) << width << " control " << k;
  }
  // Its preferred width is the box's: one line with every control.
  Row flowing(true), boxed(false);
  EXPECT_EQ(flowing.flow->sizeHint(), boxed.box.layout()->sizeHint());
}

TEST(FlowRow, WhereItDoesNotTheControlsWrapInsideTheWidth) {
  tarnwick::testing::qtTestApp();
  struct Case {
    int width;
    int lines;
  };
  // The narrowest a line can be: the indent (66) and a 100-wide control.
  for (const Case c : {Case{560, 2}, Case{400, 2}, Case{300, 3}, Case{280, 3}, Case{166, 5}}) {
    SCOPED_TRACE(c.width);
    Row r(true);
    EXPECT_LE(r.flow->minimumSize().width(), c.width);
    r.layOut(c.width);
    int bottom = 0, lines = 0, lastY = -1;
    for (QWidget* w : r.w) {
      EXPECT_LE(w->geometry().right(), c.width - 1) << "past the edge";
      bottom = std::max(bottom, w->geometry().bottom() + 1);
      if (w->y() != lastY) {
        ++lines;
        lastY = w->y();
        // A later line starts under the second control.
        if (lines > 1 && w != r.w[5]) {
          EXPECT_EQ(w->x(), r.w[1]->x());
        }
      }
    }
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(r.flow->heightForWidth(c.width), bottom);
    // The pair stays together, and the stretch before it puts it at the right.
    EXPECT_EQ(r.w[6]->y(), r.w[5]->y());
    EXPECT_EQ(r.w[6]->geometry().right(), c.width - 1);
  }
  EXPECT_EQ(Row(true).flow->minimumSize().width(), 166);
}

}  // namespace
}  // namespace tarnwick::panes
