// The Qt platform the program asks for at start: the X11 platform wherever
// an X display answers (XWayland in a Wayland session), the player's own
// choice when he named one, Qt's choice with no X display; the command
// line Qt is then given; and whether a display answers, on a real X
// server.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/PlatformChoice.h"
#include "hud/view/support/XServer.h"

namespace tarnwick {
namespace {

using Why = PlatformChoice::Why;

TEST(PlatformChoice, TheX11PlatformWhereverAnXDisplayAnswersUnlessThePlayerChose) {
  const std::optional<std::string> unset;
  struct Case {
    const char* session;
    std::optional<std::string> qpa, display;
    std::vector<std::string> args;
    bool reachable;  // the display's server accepts connections
    Why why;
    const char* platform;
  };
  const Case cases[] = {
      // GNOME or KDE on Wayland: XWayland's display answers.
      {"wayland session, XWayland", unset, ":0", {}, true, Why::x11, "xcb"},
      {"wayland session, empty QT_QPA_PLATFORM", "", ":0", {}, true, Why::x11, "xcb"},
      {"wayland session, player's wayland", "wayland", ":0", {}, true, Why::player, ""},
      {"wayland session, player's list", "wayland;xcb", ":0", {}, true, Why::player, ""},
      {"-platform wayland", unset, ":0", {"-platform", "wayland"}, true, Why::player, ""},
      {"--platform=wayland", unset, ":0", {"--platform=wayland"}, true, Why::player, ""},
      {"after --, an argument of the program", unset, ":0", {"--", "-platform"}, true, Why::x11,
       "xcb"},
      // Wayland without XWayland, or DISPLAY left behind by a closed session.
      {"wayland session, no XWayland", unset, unset, {}, false, Why::qtDefault, ""},
      {"empty DISPLAY", unset, "", {}, false, Why::qtDefault, ""},
      {"DISPLAY of a server that is gone", unset, ":7", {}, false, Why::qtDefault, ""},
      // An X11 session, and the tests' offscreen platform.
      {"x11 session", unset, ":0", {}, true, Why::x11, "xcb"},
      {"offscreen", "offscreen", ":0", {}, true, Why::player, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.session);
    std::vector<std::string> asked;
    PlatformInputs in;
    in.qpaPlatform = c.qpa;
    in.display = c.display;
    in.arguments = {"tarnwick"};
    in.arguments.insert(in.arguments.end(), c.args.begin(), c.args.end());
    in.xReachable = [&](const std::string& d) {
      asked.push_back(d);
      return c.reachable;
    };
    const PlatformChoice choice = choosePlatform(in);
    EXPECT_EQ(choice.why, c.why);
    EXPECT_EQ(choice.platform, c.platform);
    // The display is tried only when its answer decides.
    const bool decides = c.why != Why::player && c.display && !c.display->empty();
    EXPECT_EQ(asked, decides ? std::vector<std::string>{*c.display} : std::vector<std::string>{});
  }
}

TEST(PlatformChoice, QtIsGivenThePlatformAfterTheProgramName) {
  std::string name = "tarnwick", file = "--data", folder = "/tmp/d";
  char* argv[] = {name.data(), file.data(), folder.data(), nullptr};
  PlatformChoice x11;
  x11.why = Why::x11;
  x11.platform = "xcb";
  QtArguments withX11(3, argv, x11);
  ASSERT_EQ(withX11.argc(), 5);
  const std::vector<std::string> seen(withX11.argv(), withX11.argv() + withX11.argc());
  EXPECT_EQ(seen, (std::vector<std::string>{"tarnwick", "-platform", "xcb", "--data", "/tmp/d"}));
  EXPECT_EQ(withX11.argv()[5], nullptr);

  QtArguments asGiven(3, argv, PlatformChoice{});
  ASSERT_EQ(asGiven.argc(), 3);
  EXPECT_EQ(std::string(asGiven.argv()[2]), "/tmp/d");
}

TEST(PlatformChoice, AnXDisplayAnswersOnlyWhileItsServerRuns) {
  EXPECT_FALSE(xDisplayReachable(""));
  std::string display;
  {
    hud::testing::Xvfb x;
    if (x.display().empty()) GTEST_SKIP() << "no X server can start: " << x.why();
    display = x.display();
    EXPECT_TRUE(xDisplayReachable(display));
  }
  EXPECT_FALSE(xDisplayReachable(display)) << display << " after its server ended";
}

}  // namespace
}  // namespace tarnwick
