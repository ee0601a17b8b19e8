#pragma once

// The texts a widget draws, as the window shows them: the widget and its
// children are painted into a device that keeps every text drawn and
// nothing else. For the tests that check the forms the window prints
// numbers in, whatever part of the window draws them.

#include <QStringList>

class QWidget;

namespace tarnwick::testing {

// Every text `widget` and the children it shows draw, in drawing order;
// the items of a graphics scene that keep their drawing as a picture are
// drawn anew for it.
QStringList drawnTexts(QWidget& widget);

}  // namespace tarnwick::testing
