#pragma once

// The poker clients' windows on an X11 display (the clients run under Wine
// as ordinary X11 windows), read with xcb and the window manager's EWMH
// properties: the window list (_NET_CLIENT_LIST, or the root's mapped
// children without one), each window's class (WM_CLASS), and only for the
// windows of a poker client its title (_NET_WM_NAME, else WM_NAME), its
// content position and size, whether it is minimized (_NET_WM_STATE_HIDDEN,
// WM_STATE iconic, or not viewable) and whether it is _NET_ACTIVE_WINDOW.
// Of the active window its process (_NET_WM_PID): the program's own window
// when it is this process, and then one of its floating panels when its
// type (_NET_WM_WINDOW_TYPE) is a utility window, as Qt makes tool windows.
// No active window, or one that is gone, leaves the front unknown. A
// display without the window list says what it lacks: a window manager (no
// client selects the root's substructure redirection, as a window manager
// does), or only its EWMH list.
// Other applications' titles are never read. One look costs three round
// trips: every request of a step is sent before the first reply is read.
//
// The source has its own connection; scan() runs on the HUD worker, and
// takeChanges() may run on another thread (the user interface watching the
// connection's file descriptor).

#include <cstdint>
#include <mutex>
#include <set>
#include <string>

#include "hud/ClientWindows.h"

struct xcb_connection_t;

namespace tarnwick::hud {

class X11WindowSource : public WindowSource {
 public:
  // Connects to `display` ("" for $DISPLAY). A failed connection leaves a
  // source whose scans find nothing.
  explicit X11WindowSource(ClientClassTable classes, const std::string& display = {});
  ~X11WindowSource() override;
  X11WindowSource(const X11WindowSource&) = delete;
  X11WindowSource& operator=(const X11WindowSource&) = delete;

  bool connected() const;
  // The display as named to the connection ($DISPLAY when none was given).
  const std::string& displayName() const { return displayName_; }
  WindowScan scan() override;

  // The connection's file descriptor (-1 when not connected), to watch for
  // window changes.
  int fileDescriptor() const;
  // Reads the events that came in: true when a client window seen by a scan
  // moved, changed size, was mapped, unmapped, minimized or retitled, or the
  // active window or the window list changed. Never waits.
  bool takeChanges();

 private:
  void watch(std::uint32_t window, bool root);

  ClientClassTable classes_;
  std::string displayName_;
  mutable std::mutex m_;
  xcb_connection_t* c_ = nullptr;
  int screen_ = 0;
  std::uint32_t root_ = 0;
  struct Ewmh;
  Ewmh* ewmh_ = nullptr;
  std::uint32_t wmState_ = 0;  // the WM_STATE atom
  bool rootWatched_ = false;
  std::set<std::uint32_t> watched_;
};

}  // namespace tarnwick::hud
