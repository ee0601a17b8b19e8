#pragma once

// Which Qt platform the program asks for before its QApplication exists.
// The HUD places its panels inside the poker clients' table windows, which
// are X11 windows (the clients run under Wine); it can do so only on the
// X11 platform ("xcb"). In a Wayland session (GNOME, KDE) the clients run
// through XWayland and the session's X11 window manager lists their
// windows, but Qt would take its "wayland" platform there and the HUD
// would stay off. So wherever an X display is reachable the program runs
// on X11, unless the player named a platform ($QT_QPA_PLATFORM or
// "-platform" on the command line); with no X display Qt chooses as it
// would, and the HUD says why it stays off.

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tarnwick {

struct PlatformChoice {
  enum class Why {
    player,     // $QT_QPA_PLATFORM or "-platform": Qt takes the player's
    x11,        // an X display is reachable: "xcb"
    qtDefault,  // no X display: Qt's own choice
  };
  Why why = Why::qtDefault;
  std::string platform;  // "xcb" when the program asks for it, else empty
};

struct PlatformInputs {
  std::optional<std::string> qpaPlatform;  // $QT_QPA_PLATFORM, nullopt when unset
  std::optional<std::string> display;      // $DISPLAY, nullopt when unset
  std::vector<std::string> arguments;      // the command line, program name first
  // Whether an X server accepts a connection to this display.
  std::function<bool(const std::string& display)> xReachable;
};

PlatformChoice choosePlatform(const PlatformInputs& in);

// The inputs of this process: its environment, its command line and a
// real connection attempt.
PlatformInputs processPlatformInputs(int argc, char** argv);

// Whether an X server accepts a connection to `display` (connects and
// closes at once).
bool xDisplayReachable(const std::string& display);

// The command line Qt is given: the program's, with "-platform xcb" after
// the program name when the choice asks for X11. The strings live as long
// as the object; `argc` and `argv` are what QApplication takes (it may
// remove what it understands).
class QtArguments {
 public:
  QtArguments(int argc, char** argv, const PlatformChoice& choice);
  QtArguments(const QtArguments&) = delete;
  QtArguments& operator=(const QtArguments&) = delete;
  int& argc() { return argc_; }
  char** argv() { return pointers_.data(); }

 private:
  std::vector<std::string> strings_;
  std::vector<char*> pointers_;
  int argc_ = 0;
};

// The choice this run made (main sets it once, before the QApplication);
// nullopt in a process that did not choose (the tests, which may also set
// one and forget it again).
void rememberPlatformChoice(const std::optional<PlatformChoice>& choice);
std::optional<PlatformChoice> platformChoiceOfRun();

// Why the HUD stays off on `platform` (any platform but "xcb"), by the
// choice that led to it: the sentence the HUD shows.
std::string hudOffPlatformReason(const std::string& platform,
                                 const std::optional<PlatformChoice>& choice);

}  // namespace tarnwick
