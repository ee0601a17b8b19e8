#pragma once

// The keys that close a small window of the program: Escape and Ctrl+W
// close it as its close box does (its closeEvent decides what closing
// means for it). The main window's menu bar carries Ctrl+W for the main
// window only; the program's other windows get the keys here.

class QWidget;

namespace tarnwick {

// Escape and Ctrl+W, while `window` is the active window, close it.
void closeOnEscapeAndCtrlW(QWidget& window);

}  // namespace tarnwick
