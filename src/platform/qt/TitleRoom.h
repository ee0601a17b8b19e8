#pragma once

// Room for a small window's title: the window manager draws the title in
// the frame's title bar beside its buttons and cuts what does not fit, so a
// window narrower than its title shows it cut ("Impor... ssions"). These
// give a window, or a message box, at least the width its title needs.

class QMessageBox;
class QWidget;

namespace tarnwick {

// The width a title bar needs for `window`'s title: the text in the title
// font (taken a little larger than the window's own font) and room for the
// frame's icon and buttons.
int titleRoomWidth(const QWidget& window);

// Sets the window's minimum width to at least titleRoomWidth().
void fitWindowTitle(QWidget& window);

// A message box sizes itself to its texts: it is widened through its layout.
void fitWindowTitle(QMessageBox& box);

}  // namespace tarnwick
