#pragma once

// A pane that shows nothing yet: the tab of a pane whose drawing is still to
// come holds one, under the pane's own name.

#include <QWidget>

namespace tarnwick::panes {

class EmptyPane : public QWidget {
 public:
  EmptyPane(const char* name, QWidget* parent) : QWidget(parent) { setObjectName(name); }
};

}  // namespace tarnwick::panes
