#pragma once

// Test support for the HUD's X11 tests: an Xvfb of the test's own, an
// openbox window manager on it for the tests of stacking, a compositing
// manager (xcompmgr) for the tests of what is seen through, and the test's
// own connection to it standing in for the poker clients' windows and,
// without openbox, for the window manager (the root's window list and
// active window, minimized windows marked as window managers mark them).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/WaitFor.h"

extern char** environ;

namespace tarnwick::hud::testing {

// An Xvfb of its own on a free display, with one screen of `size`
// ("WxHxDEPTH"); `display()` is empty when none could start.
class Xvfb {
 public:
  explicit Xvfb(const std::string& size = "1920x1200x24") {
    const char* candidates[] = {"/usr/bin/Xvfb", "/usr/local/bin/Xvfb"};
    const char* path = nullptr;
    for (const char* c : candidates)
      if (::access(c, X_OK) == 0) path = c;
    if (!path) {
      why_ = "Xvfb is not installed";
      return;
    }
    int fds[2];
    if (::pipe(fds) != 0) return;
    const std::string fd = std::to_string(fds[1]);
    std::vector<std::string> args = {path, "-displayfd", fd,    "-screen", "0",
                                     size, "-nolisten",  "tcp", "-noreset"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int rc = posix_spawn(&pid_, path, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (rc != 0) {
      ::close(fds[0]);
      pid_ = -1;
      why_ = "Xvfb could not be started";
      return;
    }
    // Xvfb writes its display number when it is ready.
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    const int limitMs =
        static_cast<int>(std::chrono::milliseconds(tarnwick::testing::kEventLimit).count());
    while (::poll(&p, 1, limitMs) > 0) {
      char buf[16];
      const ssize_t n = ::read(fds[0], buf, sizeof buf);
      if (n <= 0) break;
      number.append(buf, static_cast<std::size_t>(n));
      if (number.find('\n') != std::string::npos) break;
    }
    ::close(fds[0]);
    while (!number.empty() && (number.back() == '\n' || number.back() == ' ')) number.pop_back();
    if (number.empty()) {
      why_ = "Xvfb did not come up";
      return;
    }
    display_ = ":" + number;
  }
  ~Xvfb() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      int status = 0;
      ::waitpid(pid_, &status, 0);
    }
  }
  const std::string& display() const { return display_; }
  const std::string& why() const { return why_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
  std::string why_ = "no X server";
};

inline xcb_atom_t internAtom(xcb_connection_t* c, const std::string& name) {
  auto* a = xcb_intern_atom_reply(
      c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(name.size()), name.c_str()), nullptr);
  const xcb_atom_t atom = a ? a->atom : XCB_NONE;
  std::free(a);
  return atom;
}

// A helper program on a display (its output dropped), stopped at the end;
// running once `ready` holds on a connection to the display (within the
// limit of a wait on an event). `running()` is false when it could not
// start or get ready.
class DisplayHelper {
 public:
  using Ready = std::function<bool(xcb_connection_t*, xcb_window_t root)>;
  DisplayHelper(const std::string& display, const std::string& path,
                std::vector<std::string> args, const Ready& ready) {
    const std::string name = path.substr(path.rfind('/') + 1);
    if (display.empty() || ::access(path.c_str(), X_OK) != 0) {
      why_ = name + " is not installed";
      return;
    }
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
      if (std::strncmp(*e, "DISPLAY=", 8) != 0) env.emplace_back(*e);
    env.push_back("DISPLAY=" + display);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    args.insert(args.begin(), path);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int rc = posix_spawn(&pid_, path.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
      pid_ = -1;
      why_ = name + " could not be started";
      return;
    }
    xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
    if (!xcb_connection_has_error(c)) {
      const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
      // Ready once it took the display over; a helper that ended will not.
      bool ended = false;
      tarnwick::testing::waitUntil(
          [&] {
            running_ = ready(c, root);
            int status = 0;
            ended = !running_ && ::waitpid(pid_, &status, WNOHANG) == pid_;
            return running_ || ended;
          },
          [] { std::this_thread::sleep_for(std::chrono::milliseconds(20)); });
      if (ended) pid_ = -1;  // reaped already
    }
    xcb_disconnect(c);
    if (!running_) why_ = name + " did not take the display over";
  }
  ~DisplayHelper() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      int status = 0;
      ::waitpid(pid_, &status, 0);
    }
  }
  DisplayHelper(const DisplayHelper&) = delete;
  DisplayHelper& operator=(const DisplayHelper&) = delete;
  bool running() const { return running_; }
  const std::string& why() const { return why_; }

 private:
  pid_t pid_ = -1;
  bool running_ = false;
  std::string why_;
};

// An openbox window manager on a display, ready once it frames a window
// mapped on the display. The root names its check window before openbox
// takes map requests: a window mapped in between is dropped and never
// shown, so the probe window is mapped again until it is framed (it goes
// with the helper's connection).
class Openbox : public DisplayHelper {
 public:
  explicit Openbox(const std::string& display)
      : DisplayHelper(display, "/usr/bin/openbox", {"--sm-disable"},
                      [probe = std::make_shared<xcb_window_t>(XCB_NONE)](xcb_connection_t* c,
                                                                         xcb_window_t root) {
                        const xcb_atom_t check = internAtom(c, "_NET_SUPPORTING_WM_CHECK");
                        auto* r = xcb_get_property_reply(
                            c, xcb_get_property(c, 0, root, check, XCB_ATOM_WINDOW, 0, 1),
                            nullptr);
                        const bool named = r && xcb_get_property_value_length(r) == 4;
                        std::free(r);
                        if (!named) return false;
                        if (*probe == XCB_NONE) {
                          *probe = xcb_generate_id(c);
                          xcb_create_window(c, XCB_COPY_FROM_PARENT, *probe, root, 0, 0, 1, 1, 0,
                                            XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                                            0, nullptr);
                        }
                        auto* tree =
                            xcb_query_tree_reply(c, xcb_query_tree(c, *probe), nullptr);
                        const bool framed = tree && tree->parent != root;
                        std::free(tree);
                        if (!framed) {
                          xcb_map_window(c, *probe);
                          xcb_flush(c);
                        }
                        return framed;
                      }) {}
};

// A compositing manager (xcompmgr) on a display, ready once it owns the
// display's compositing manager selection.
class Compositor : public DisplayHelper {
 public:
  explicit Compositor(const std::string& display)
      : DisplayHelper(display, "/usr/bin/xcompmgr", {},
                      [](xcb_connection_t* c, xcb_window_t) {
                        auto* r = xcb_get_selection_owner_reply(
                            c, xcb_get_selection_owner(c, internAtom(c, "_NET_WM_CM_S0")),
                            nullptr);
                        const bool owned = r && r->owner != XCB_NONE;
                        std::free(r);
                        return owned;
                      }) {}
};

// The test's own connection: client windows and, unless a real window
// manager runs, the window manager's part.
class StandIn {
 public:
  // `windowManager`: the stand-in keeps the root's window list and active
  // window itself; without it a real window manager does.
  explicit StandIn(const std::string& display, bool windowManager = true)
      : windowManager_(windowManager) {
    c_ = xcb_connect(display.c_str(), nullptr);
    screen_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
    for (const char* name :
         {"_NET_SUPPORTED", "_NET_CLIENT_LIST", "_NET_ACTIVE_WINDOW", "_NET_WM_STATE",
          "_NET_WM_STATE_HIDDEN", "_NET_WM_NAME", "UTF8_STRING", "_NET_WM_PID", "WM_STATE",
          "WM_NORMAL_HINTS", "WM_SIZE_HINTS"})
      atoms_[name] = atom(name);
    if (!windowManager_) return;
    const std::vector<xcb_atom_t> supported = {
        atoms_["_NET_CLIENT_LIST"], atoms_["_NET_ACTIVE_WINDOW"], atoms_["_NET_WM_STATE"],
        atoms_["_NET_WM_STATE_HIDDEN"]};
    setAtoms(root(), "_NET_SUPPORTED", XCB_ATOM_ATOM, supported);
  }
  ~StandIn() { xcb_disconnect(c_); }

  xcb_window_t root() const { return screen_->root; }

  // A mapped top-level window with a class and a title.
  xcb_window_t window(const std::string& cls, const std::string& title, int x, int y, int w,
                      int h) {
    const xcb_window_t win = xcb_generate_id(c_);
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, win, root(), static_cast<std::int16_t>(x),
                      static_cast<std::int16_t>(y), static_cast<std::uint16_t>(w),
                      static_cast<std::uint16_t>(h), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen_->root_visual, 0, nullptr);
    std::string instance = cls;
    for (char& ch : instance) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    const std::string wmClass = instance + '\0' + cls + '\0';
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, win, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        static_cast<std::uint32_t>(wmClass.size()), wmClass.data());
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, win, atoms_["_NET_WM_NAME"],
                        atoms_["UTF8_STRING"], 8, static_cast<std::uint32_t>(title.size()),
                        title.data());
    // A place of the user's choice (USPosition, USSize): a window manager
    // keeps it.
    std::uint32_t hints[18] = {1 | 2, static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y),
                               static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h)};
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, win, atoms_["WM_NORMAL_HINTS"],
                        atoms_["WM_SIZE_HINTS"], 32, 18, hints);
    xcb_map_window(c_, win);
    clients_.push_back(win);
    if (windowManager_) publishClients();
    else sync();
    return win;
  }
  // The window's content on the screen: x, y, width, height (a window
  // manager's frame moves it).
  std::array<int, 4> content(xcb_window_t win) {
    auto* g = xcb_get_geometry_reply(c_, xcb_get_geometry(c_, win), nullptr);
    auto* t = xcb_translate_coordinates_reply(
        c_, xcb_translate_coordinates(c_, win, root(), 0, 0), nullptr);
    std::array<int, 4> r{};
    if (g && t) r = {t->dst_x, t->dst_y, g->width, g->height};
    std::free(g);
    std::free(t);
    return r;
  }
  // Asks the window manager to bring the window to the front, as a pager
  // does (with a real one); the stand-in's own only marks it active.
  void raise(xcb_window_t win) {
    if (windowManager_) return activate(win);
    xcb_client_message_event_t ev{};
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = win;
    ev.type = atoms_["_NET_ACTIVE_WINDOW"];
    ev.data.data32[0] = 2;
    xcb_send_event(c_, 0, root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&ev));
    sync();
  }
  // A window of this very process (the program itself).
  void markOwn(xcb_window_t win) {
    const std::uint32_t pid = static_cast<std::uint32_t>(::getpid());
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, win, atoms_["_NET_WM_PID"], XCB_ATOM_CARDINAL,
                        32, 1, &pid);
    sync();
  }
  // The root's active window, as the window manager (or the stand-in) set
  // it.
  xcb_window_t activeWindow() {
    auto* r = xcb_get_property_reply(
        c_, xcb_get_property(c_, 0, root(), atoms_["_NET_ACTIVE_WINDOW"], XCB_ATOM_WINDOW, 0, 1),
        nullptr);
    xcb_window_t w = XCB_NONE;
    if (r && xcb_get_property_value_length(r) == 4)
      w = *static_cast<const xcb_window_t*>(xcb_get_property_value(r));
    std::free(r);
    return w;
  }
  void activate(xcb_window_t win) {
    setAtoms(root(), "_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW, {win});
    sync();
  }
  // The window is destroyed; the window list and the active window are
  // left as they were (a window manager updates them a moment later).
  void destroy(xcb_window_t win) {
    xcb_destroy_window(c_, win);
    sync();
  }
  void move(xcb_window_t win, int x, int y, int w, int h) {
    const std::uint32_t values[] = {static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y),
                                    static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h)};
    xcb_configure_window(c_, win,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                             XCB_CONFIG_WINDOW_HEIGHT,
                         values);
    sync();
  }
  // As a window manager iconifies: hidden state, iconic WM_STATE, unmapped.
  void minimize(xcb_window_t win) {
    setAtoms(win, "_NET_WM_STATE", XCB_ATOM_ATOM, {atoms_["_NET_WM_STATE_HIDDEN"]});
    const std::uint32_t iconic[2] = {3, 0};
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, win, atoms_["WM_STATE"], atoms_["WM_STATE"], 32,
                        2, iconic);
    xcb_unmap_window(c_, win);
    sync();
  }
  void restore(xcb_window_t win) {
    xcb_delete_property(c_, win, atoms_["_NET_WM_STATE"]);
    xcb_delete_property(c_, win, atoms_["WM_STATE"]);
    xcb_map_window(c_, win);
    sync();
  }
  // The window reports its button presses to this connection.
  void selectButtons(xcb_window_t win) {
    const std::uint32_t mask = XCB_EVENT_MASK_BUTTON_PRESS;
    xcb_change_window_attributes(c_, win, XCB_CW_EVENT_MASK, &mask);
    sync();
  }
  // The windows that had a button pressed since the last look.
  std::vector<xcb_window_t> takeButtonPresses() {
    std::vector<xcb_window_t> pressed;
    while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) {
      if ((e->response_type & 0x7f) == XCB_BUTTON_PRESS)
        pressed.push_back(reinterpret_cast<xcb_button_press_event_t*>(e)->event);
      std::free(e);
    }
    return pressed;
  }
  // Gives the window a picture (w x h pixels of 0x00RRGGBB) that the
  // server repaints it with.
  void paint(xcb_window_t win, const std::uint32_t* pixels, int w, int h) {
    const xcb_pixmap_t pixmap = xcb_generate_id(c_);
    xcb_create_pixmap(c_, screen_->root_depth, pixmap, win, static_cast<std::uint16_t>(w),
                      static_cast<std::uint16_t>(h));
    const xcb_gcontext_t gc = xcb_generate_id(c_);
    xcb_create_gc(c_, gc, pixmap, 0, nullptr);
    // In bands of rows: a request has a size limit.
    for (int y = 0; y < h; y += 64) {
      const int rows = std::min(64, h - y);
      xcb_put_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, static_cast<std::uint16_t>(w),
                    static_cast<std::uint16_t>(rows), 0, static_cast<std::int16_t>(y), 0,
                    screen_->root_depth, static_cast<std::uint32_t>(w * rows * 4),
                    reinterpret_cast<const std::uint8_t*>(pixels + static_cast<std::size_t>(y) * w));
    }
    xcb_change_window_attributes(c_, win, XCB_CW_BACK_PIXMAP, &pixmap);
    xcb_clear_area(c_, 0, win, 0, 0, 0, 0);
    xcb_free_gc(c_, gc);
    xcb_free_pixmap(c_, pixmap);
    sync();
  }
  // The screen's pixels in a rectangle, 0x00RRGGBB, row by row.
  std::vector<std::uint32_t> grab(int x, int y, int w, int h) {
    auto* r = xcb_get_image_reply(
        c_,
        xcb_get_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, root(), static_cast<std::int16_t>(x),
                      static_cast<std::int16_t>(y), static_cast<std::uint16_t>(w),
                      static_cast<std::uint16_t>(h), ~0u),
        nullptr);
    std::vector<std::uint32_t> pixels;
    if (r && xcb_get_image_data_length(r) >= w * h * 4) {
      const auto* data = reinterpret_cast<const std::uint32_t*>(xcb_get_image_data(r));
      pixels.assign(data, data + static_cast<std::size_t>(w) * h);
    }
    std::free(r);
    return pixels;
  }
  // Every request done before the source looks.
  void sync() { std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr)); }

 private:
  xcb_atom_t atom(const char* name) {
    auto* r = xcb_intern_atom_reply(
        c_, xcb_intern_atom(c_, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : XCB_NONE;
    std::free(r);
    return a;
  }
  void setAtoms(xcb_window_t win, const char* property, xcb_atom_t type,
                const std::vector<std::uint32_t>& values) {
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, win, atoms_[property], type, 32,
                        static_cast<std::uint32_t>(values.size()), values.data());
  }
  void publishClients() {
    setAtoms(root(), "_NET_CLIENT_LIST", XCB_ATOM_WINDOW,
             std::vector<std::uint32_t>(clients_.begin(), clients_.end()));
    sync();
  }

  bool windowManager_ = true;
  xcb_connection_t* c_ = nullptr;
  xcb_screen_t* screen_ = nullptr;
  std::map<std::string, xcb_atom_t> atoms_;
  std::vector<xcb_window_t> clients_;
};

#define TARNWICK_REQUIRE_X(server) \
  Xvfb server;                     \
  if (server.display().empty()) GTEST_SKIP() << "no X server can start: " << server.why()

}  // namespace tarnwick::hud::testing
