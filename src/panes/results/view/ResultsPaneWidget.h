#pragma once

// The results pane as the main window's Results tab hosts it (empty for now).

#include "panes/view/EmptyPane.h"

namespace tarnwick::panes {

class ResultsPaneWidget : public EmptyPane {
 public:
  explicit ResultsPaneWidget(QWidget* parent = nullptr) : EmptyPane("results", parent) {}
};

}  // namespace tarnwick::panes
