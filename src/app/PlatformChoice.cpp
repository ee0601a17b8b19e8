// The Qt platform the program asks for (see PlatformChoice.h).

#include "app/PlatformChoice.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <mutex>

namespace tarnwick {

namespace {

std::optional<std::string> environmentValue(const char* name) {
  if (const char* v = std::getenv(name)) return std::string(v);
  return std::nullopt;
}

// "-platform NAME", "--platform NAME" or either with "=NAME".
bool namesAPlatform(const std::vector<std::string>& arguments) {
  // Index 0 is the program name, so the search starts after it.
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::string& a = arguments[i];
    // Arguments after "--" are not options: in `prog -- -platform xcb` no platform is named.
    if (a == "--") break;
    for (const char* form : {"-platform", "--platform"}) {
      const std::string f = form;
      // Searching backwards from position 0 can match only at the start, so "-platform=xcb" counts
      // and "-platformtheme" does not.
      if (a == f || a.rfind(f + "=", 0) == 0) return true;
    }
  }
  return false;
}

std::mutex choiceLock;
std::optional<PlatformChoice> choiceOfRun;

}  // namespace

PlatformChoice choosePlatform(const PlatformInputs& in) {
  PlatformChoice c;
  // An empty $QT_QPA_PLATFORM is no choice: Qt passes over it too.
  if ((in.qpaPlatform && !in.qpaPlatform->empty()) || namesAPlatform(in.arguments)) {
    c.why = PlatformChoice::Why::player;
    return c;
  }
  // The function object is tested before it is called, since calling an empty std::function
  // throws.
  if (in.display && !in.display->empty() && in.xReachable && in.xReachable(*in.display)) {
    c.why = PlatformChoice::Why::x11;
    c.platform = "xcb";
  }
  return c;
}

bool xDisplayReachable(const std::string& display) {
  if (display.empty()) return false;
  int screen = 0;
  xcb_connection_t* c = xcb_connect(display.c_str(), &screen);
  // xcb_connect returns a connection object even when connecting failed, so only the error code
  // tells success, and a failed connection still has to be released with xcb_disconnect.
  const bool ok = c && xcb_connection_has_error(c) == 0;
  if (c) xcb_disconnect(c);
  return ok;
}

PlatformInputs processPlatformInputs(int argc, char** argv) {
  PlatformInputs in;
  in.qpaPlatform = environmentValue("QT_QPA_PLATFORM");
  in.display = environmentValue("DISPLAY");
  for (int i = 0; i < argc && argv[i]; ++i) in.arguments.emplace_back(argv[i]);
  in.xReachable = xDisplayReachable;
  return in;
}

QtArguments::QtArguments(int argc, char** argv, const PlatformChoice& choice) {
  for (int i = 0; i < argc && argv[i]; ++i) {
    strings_.emplace_back(argv[i]);
    // The pair goes directly behind the program name and the other arguments keep their order:
    // {"app", "-x"} becomes {"app", "-platform", "xcb", "-x"}.
    if (i == 0 && !choice.platform.empty()) {
      strings_.emplace_back("-platform");
      strings_.push_back(choice.platform);
    }
  }
  // Pointers are taken only once strings_ is complete: growing the vector may move the strings,
  // and a short string keeps its characters inside the object itself.
  for (std::string& s : strings_) pointers_.push_back(s.data());
  // The count is taken before the terminating null is added, so it is 4 in the example above while
  // pointers_ ends up with 5 entries.
  argc_ = static_cast<int>(pointers_.size());
  pointers_.push_back(nullptr);
}

void rememberPlatformChoice(const std::optional<PlatformChoice>& choice) {
  std::lock_guard g(choiceLock);
  choiceOfRun = choice;
}

std::optional<PlatformChoice> platformChoiceOfRun() {
  std::lock_guard g(choiceLock);
  return choiceOfRun;
}

// Without a remembered choice, or with one for x11, neither case below matches and the closing
// sentence names the platform without giving a cause.
std::string hudOffPlatformReason(const std::string& platform,
                                 const std::optional<PlatformChoice>& choice) {
  const std::string lead =
      "The Tarnwick HUD draws its panels over the poker tables' windows, which needs the X11 "
      "window system (the Qt platform \"xcb\"). ";
  const std::string quoted = "\"" + platform + "\"";
  if (choice && choice->why == PlatformChoice::Why::player)
    return lead + "This run uses the " + quoted +
           " platform, as QT_QPA_PLATFORM or -platform asks, so the HUD stays off.";
  if (choice && choice->why == PlatformChoice::Why::qtDefault)
    return lead + "No X display could be reached (DISPLAY is not set, or its server refused the "
                  "connection; in a Wayland session XWayland provides one), so this run uses the " +
           quoted + " platform and the HUD stays off.";
  return lead + "This run uses the " + quoted + " platform, so the HUD stays off.";
}

}  // namespace tarnwick
