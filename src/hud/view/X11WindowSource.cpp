// The poker clients' windows on an X11 display (see X11WindowSource.h).

#include "hud/view/X11WindowSource.h"

#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/log/Log.h"
#include "platform/text/Decode.h"

namespace tarnwick::hud {

// Reads the poker clients' windows from an X server over a connection of its own. The constructor
// connects and looks up the atoms; if either fails the connection stays null, which scan and
// takeChanges test first. A scan sends its requests in batches, collects the replies, and selects
// events on the windows it reports. takeChanges then drains those events and tells whether a
// watched window or the window list has changed. Both use the connection and the watched set under
// one mutex, so one waits while the other runs.
struct X11WindowSource::Ewmh {
  xcb_ewmh_connection_t e{};
};

namespace {

// Titles are read up to 1 KiB (256 units of 32 bits).
constexpr std::uint32_t kTitleUnits = 256;
constexpr std::uint32_t kIconicState = 3;

template <class R>
using Reply = std::unique_ptr<R, decltype(&std::free)>;

// Takes over a reply that xcb allocated with malloc. A null reply is fine: the deleter is not run
// for it.
template <class R>
Reply<R> own(R* r) {
  return Reply<R>(r, &std::free);
}

// A property the window lacks comes back as a reply of format 0, so it reads as empty, just as a
// missing reply does.
std::string propertyBytes(xcb_get_property_reply_t* r) {
  if (!r || r->format != 8) return {};
  const int len = xcb_get_property_value_length(r);
  if (len <= 0) return {};
  return std::string(static_cast<const char*>(xcb_get_property_value(r)),
                     static_cast<std::size_t>(len));
}

// A title as UTF-8: taken as it is when it is UTF-8, else as Latin-1 (the
// encoding of a STRING property); NULs and other control characters become
// blanks, and a title cut at 1 KiB loses its broken last character.
std::string titleText(std::string bytes, bool utf8) {
  std::string out;
  if (utf8 && isValidUtf8(bytes, true)) {
    out = std::move(bytes);
    // Drop an incomplete character at the end.
    std::size_t end = out.size();
    // Stepping back over continuation bytes (10xxxxxx) brings i - 1 to the first byte of the last
    // character.
    std::size_t i = end;
    while (i > 0 && (static_cast<unsigned char>(out[i - 1]) & 0xC0) == 0x80) --i;
    if (i > 0) {
      const auto lead = static_cast<unsigned char>(out[i - 1]);
      // The lead byte tells the length needed. A title ending in E2 82 has 2 of 3 bytes, so both
      // are dropped; one ending in E2 82 AC stays whole.
      const std::size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
      if (end - (i - 1) < need) out.resize(i - 1);
    }
  } else {
    // A Latin-1 byte is its own code point: E9 is U+00E9.
    for (unsigned char ch : bytes) appendUtf8(out, ch);
  }
  // The cast matters where char is signed: bytes of multi-byte characters would be negative and
  // count as control characters.
  for (char& ch : out)
    if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f) ch = ' ';
  return out;
}

bool hasAtom(const xcb_ewmh_get_atoms_reply_t& atoms, xcb_atom_t atom) {
  for (std::uint32_t i = 0; i < atoms.atoms_len; ++i)
    if (atoms.atoms[i] == atom) return true;
  return false;
}

}  // namespace

X11WindowSource::X11WindowSource(ClientClassTable classes, const std::string& display)
    : classes_(std::move(classes)), displayName_(display) {
  if (displayName_.empty())
    if (const char* d = std::getenv("DISPLAY")) displayName_ = d;
  // Given null, xcb reads $DISPLAY itself; the name found above is only kept for displayName().
  c_ = xcb_connect(display.empty() ? nullptr : display.c_str(), &screen_);
  // A failed xcb_connect still returns a connection object, in an error state, and that too has to
  // be released.
  if (!c_ || xcb_connection_has_error(c_)) {
    logMessage("hud x11", "no X11 display: the HUD finds no table windows");
    if (c_) xcb_disconnect(c_);
    c_ = nullptr;
    return;
  }
  ewmh_ = new Ewmh;
  xcb_intern_atom_cookie_t* cookies = xcb_ewmh_init_atoms(c_, &ewmh_->e);
  // On failure both pointers go back to null together. Other methods rely on this: they test c_
  // alone and then use ewmh_.
  if (!xcb_ewmh_init_atoms_replies(&ewmh_->e, cookies, nullptr)) {
    logMessage("hud x11", "the display's window-manager atoms cannot be read");
    delete ewmh_;
    ewmh_ = nullptr;
    xcb_disconnect(c_);
    c_ = nullptr;
    return;
  }
  const char name[] = "WM_STATE";
  // The length leaves out the terminating NUL: 9 - 1 = 8. The 0 asks the server to create the atom
  // if no client has yet.
  auto atom = own(xcb_intern_atom_reply(
      c_, xcb_intern_atom(c_, 0, static_cast<std::uint16_t>(sizeof name - 1), name), nullptr));
  if (atom) wmState_ = atom->atom;
  // Kept within the range of the screens before it is used as an index.
  if (screen_ < 0 || screen_ >= ewmh_->e.nb_screens) screen_ = 0;
  root_ = ewmh_->e.screens[screen_]->root;
}

X11WindowSource::~X11WindowSource() {
  if (ewmh_) {
    // Frees what the atom lookup allocated inside the struct, which delete alone would leave
    // behind.
    xcb_ewmh_connection_wipe(&ewmh_->e);
    delete ewmh_;
  }
  if (c_) xcb_disconnect(c_);
}

bool X11WindowSource::connected() const {
  std::lock_guard g(m_);
  return c_ && !xcb_connection_has_error(c_);
}

int X11WindowSource::fileDescriptor() const {
  std::lock_guard g(m_);
  return c_ ? xcb_get_file_descriptor(c_) : -1;
}

// An event mask belongs to one connection, so this leaves the client's own selection alone. The
// request is unchecked: if the window is already gone, the error arrives as an event that
// takeChanges() passes over. The caller holds m_.
void X11WindowSource::watch(std::uint32_t window, bool root) {
  const std::uint32_t mask =
      root ? XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY
           : XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
  xcb_change_window_attributes(c_, window, XCB_CW_EVENT_MASK, &mask);
}

WindowScan X11WindowSource::scan() {
  std::lock_guard g(m_);
  WindowScan out;
  if (!c_ || xcb_connection_has_error(c_)) return out;
  xcb_ewmh_connection_t* e = &ewmh_->e;
  // Selected before the lists are read, so a change made after the reading still raises an event.
  if (!rootWatched_) {
    watch(root_, true);
    rootWatched_ = true;
  }

  // Step 1: what the window manager lists.
  auto supportedCookie = xcb_ewmh_get_supported(e, screen_);
  auto listCookie = xcb_ewmh_get_client_list(e, screen_);
  auto activeCookie = xcb_ewmh_get_active_window(e, screen_);
  // Whether a window manager runs: it alone redirects the root's children.
  auto rootCookie = xcb_get_window_attributes(c_, root_);
  xcb_ewmh_get_atoms_reply_t supported{};
  const bool haveSupported = xcb_ewmh_get_supported_reply(e, supportedCookie, &supported, nullptr);
  xcb_ewmh_get_windows_reply_t list{};
  const bool haveList = xcb_ewmh_get_client_list_reply(e, listCookie, &list, nullptr);
  xcb_window_t active = XCB_NONE;
  if (!xcb_ewmh_get_active_window_reply(e, activeCookie, &active, nullptr)) active = XCB_NONE;
  // Both properties have to be announced, or the scan does not count as available. The atoms are
  // read before the wipe below frees them.
  out.available = haveSupported && hasAtom(supported, e->_NET_CLIENT_LIST) &&
                  hasAtom(supported, e->_NET_ACTIVE_WINDOW);
  if (haveSupported) xcb_ewmh_get_atoms_reply_wipe(&supported);
  auto rootAttributes = own(xcb_get_window_attributes_reply(c_, rootCookie, nullptr));
  // all_event_masks joins the selections of all clients, so another connection's redirection shows
  // here.
  const bool managed =
      rootAttributes && (rootAttributes->all_event_masks & XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT);
  // If the list is not announced but someone redirects the root's children, the gap is
  // noWindowList; if nobody does, it is noWindowManager.
  out.gap = out.available ? WindowListGap::none
            : managed     ? WindowListGap::noWindowList
                          : WindowListGap::noWindowManager;
  out.frontUnknown = active == XCB_NONE;

  std::vector<xcb_window_t> windows;
  if (haveList) {
    windows.assign(list.windows, list.windows + list.windows_len);
    xcb_ewmh_get_windows_reply_wipe(&list);
  } else {
    auto tree = own(xcb_query_tree_reply(c_, xcb_query_tree(c_, root_), nullptr));
    if (tree) {
      const xcb_window_t* children = xcb_query_tree_children(tree.get());
      windows.assign(children, children + xcb_query_tree_children_length(tree.get()));
    }
  }
  const bool activeListed =
      active == XCB_NONE || std::find(windows.begin(), windows.end(), active) != windows.end();
  // Added for step 2 only, so that its class is asked along with the others; it is taken off again
  // before step 3 and never reported as a client window.
  if (!activeListed) windows.push_back(active);

  // Step 2: every window's class, and the active window's process and type.
  std::vector<xcb_get_property_cookie_t> classCookies;
  classCookies.reserve(windows.size());
  // The length counts units of four bytes: 64 of them read up to 256 bytes of WM_CLASS.
  for (xcb_window_t w : windows)
    classCookies.push_back(xcb_get_property(c_, 0, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 64));
  xcb_get_property_cookie_t pidCookie{}, typeCookie{};
  if (active != XCB_NONE) {
    pidCookie = xcb_ewmh_get_wm_pid(e, active);
    typeCookie = xcb_ewmh_get_wm_window_type(e, active);
  }
  std::vector<std::string> apps(windows.size());
  bool activeGone = false;
  for (std::size_t i = 0; i < windows.size(); ++i) {
    auto r = own(xcb_get_property_reply(c_, classCookies[i], nullptr));
    // No reply at all (not an empty one): the window no longer exists.
    if (!r && windows[i] == active) activeGone = true;
    const std::string bytes = propertyBytes(r.get());
    // WM_CLASS holds two strings, each ended by a NUL: "foo\0Foo\0" gives the instance "foo" and
    // the class "Foo". Without any NUL the whole text is the instance and the class stays empty.
    const std::size_t nul = bytes.find('\0');
    const std::string instance = bytes.substr(0, nul);
    std::string cls;
    if (nul != std::string::npos) {
      cls = bytes.substr(nul + 1);
      if (const std::size_t end = cls.find('\0'); end != std::string::npos) cls.resize(end);
    }
    apps[i] = classes_.appNameFor(instance, cls);
  }
  if (activeGone) {
    // Named active after it was destroyed: the window manager has yet to
    // name the next one.
    out.frontUnknown = true;
    // The two requests are already sent; unless discarded, their replies would stay queued in the
    // connection.
    xcb_discard_reply(c_, pidCookie.sequence);
    xcb_discard_reply(c_, typeCookie.sequence);
  } else if (active != XCB_NONE) {
    out.activeWindow = active;
    std::uint32_t pid = 0;
    xcb_ewmh_get_atoms_reply_t types{};
    const bool haveTypes = xcb_ewmh_get_wm_window_type_reply(e, typeCookie, &types, nullptr);
    // The process decides before the class does. Without a readable process id the window is named
    // by its class.
    if (xcb_ewmh_get_wm_pid_reply(e, pidCookie, &pid, nullptr) &&
        pid == static_cast<std::uint32_t>(::getpid())) {
      out.activeApp = kProgramName;
      // The program's tool windows (its floating panels) are utility windows.
      out.activeIsOwnPanel = haveTypes && hasAtom(types, e->_NET_WM_WINDOW_TYPE_UTILITY);
    } else {
      // Always found: the active window was either listed or appended above.
      const auto at = std::find(windows.begin(), windows.end(), active);
      out.activeApp = apps[static_cast<std::size_t>(at - windows.begin())];
    }
    if (haveTypes) xcb_ewmh_get_atoms_reply_wipe(&types);
  }
  if (!activeListed) {
    windows.pop_back();
    apps.pop_back();
  }

  // Step 3: title, place, size and state of the clients' windows only.
  struct Asked {
    // Place in windows and apps, needed because windows without a client name are skipped and the
    // two orders differ.
    std::size_t index;
    xcb_get_property_cookie_t netName, name, wmState;
    xcb_get_geometry_cookie_t geometry;
    xcb_translate_coordinates_cookie_t origin;
    xcb_get_property_cookie_t netState;
    xcb_get_window_attributes_cookie_t attributes;
  };
  std::vector<Asked> asked;
  for (std::size_t i = 0; i < windows.size(); ++i) {
    if (apps[i].empty()) continue;
    const xcb_window_t w = windows[i];
    Asked a{};
    a.index = i;
    a.netName = xcb_get_property(c_, 0, w, e->_NET_WM_NAME, e->UTF8_STRING, 0, kTitleUnits);
    a.name =
        xcb_get_property(c_, 0, w, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, kTitleUnits);
    a.wmState = xcb_get_property(c_, 0, w, wmState_, wmState_, 0, 2);
    a.geometry = xcb_get_geometry(c_, w);
    // Geometry gives a position relative to the parent, which may be the window manager's frame.
    // Translating the window's (0, 0) to the root gives the content's place on the screen.
    a.origin = xcb_translate_coordinates(c_, w, root_, 0, 0);
    a.netState = xcb_ewmh_get_wm_state(e, w);
    a.attributes = xcb_get_window_attributes(c_, w);
    asked.push_back(a);
    // insert() reports true only for a window not yet in the set, so events are selected once per
    // window and not at each scan.
    if (watched_.insert(w).second) watch(w, false);
  }
  for (const Asked& a : asked) {
    ClientWindowInfo info;
    info.id = windows[a.index];
    info.app = apps[a.index];
    info.active = info.id == active;
    auto netName = own(xcb_get_property_reply(c_, a.netName, nullptr));
    auto name = own(xcb_get_property_reply(c_, a.name, nullptr));
    auto wmState = own(xcb_get_property_reply(c_, a.wmState, nullptr));
    auto geometry = own(xcb_get_geometry_reply(c_, a.geometry, nullptr));
    auto origin = own(xcb_translate_coordinates_reply(c_, a.origin, nullptr));
    xcb_ewmh_get_atoms_reply_t netState{};
    const bool haveState = xcb_ewmh_get_wm_state_reply(e, a.netState, &netState, nullptr);
    auto attributes = own(xcb_get_window_attributes_reply(c_, a.attributes, nullptr));

    std::string title = propertyBytes(netName.get());
    // _NET_WM_NAME was asked for as UTF8_STRING; with another type the server returns no value,
    // and WM_NAME is used. That one may have any type, so its own type tells the encoding.
    info.title = !title.empty()
                     ? titleText(std::move(title), true)
                     : titleText(propertyBytes(name.get()), name && name->type == e->UTF8_STRING);
    // Any one sign is enough: not viewable, hidden, or iconic. Attributes that could not be read
    // count as minimized.
    bool minimized = !attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE;
    if (haveState) {
      minimized = minimized || hasAtom(netState, e->_NET_WM_STATE_HIDDEN);
      xcb_ewmh_get_atoms_reply_wipe(&netState);
    }
    // The property has to hold at least one 32-bit value before four bytes are copied from it.
    if (wmState && wmState->format == 32 && xcb_get_property_value_length(wmState.get()) >= 4) {
      std::uint32_t state = 0;
      std::memcpy(&state, xcb_get_property_value(wmState.get()), sizeof state);
      minimized = minimized || state == kIconicState;
    }
    info.minimized = minimized;
    // Stands after all replies of this window are collected and netState is wiped, so skipping it
    // leaves nothing behind.
    if (!geometry || !origin) continue;  // the window went away meanwhile
    info.x = origin->dst_x;
    info.y = origin->dst_y;
    info.w = geometry->width;
    info.h = geometry->height;
    out.windows.push_back(std::move(info));
  }
  // Windows that are gone are no longer watched.
  for (auto it = watched_.begin(); it != watched_.end();)
    it = std::find(windows.begin(), windows.end(), *it) == windows.end() ? watched_.erase(it)
                                                                         : std::next(it);
  // Event selections have no reply to wait for, so without this they could stay in the output
  // buffer and no events would come.
  xcb_flush(c_);
  return out;
}

bool X11WindowSource::takeChanges() {
  std::lock_guard g(m_);
  if (!c_) return false;
  xcb_ewmh_connection_t* e = &ewmh_->e;
  bool changed = false;
  // Drains the queue to its end even once a change is found, so one call answers for all events
  // that came in.
  while (xcb_generic_event_t* ev = xcb_poll_for_event(c_)) {
    // The high bit marks an event sent by another client. Window managers send such configure
    // events for moved windows, and they count like the server's own.
    const std::uint8_t type = ev->response_type & 0x7f;
    switch (type) {
      case XCB_CONFIGURE_NOTIFY: {
        auto* n = reinterpret_cast<xcb_configure_notify_event_t*>(ev);
        // The root selection brings events for all its children, so those of windows no scan has
        // reported are ignored here.
        changed = changed || watched_.count(n->window) > 0;
        break;
      }
      case XCB_MAP_NOTIFY: {
        auto* n = reinterpret_cast<xcb_map_notify_event_t*>(ev);
        changed = changed || watched_.count(n->window) > 0;
        break;
      }
      case XCB_UNMAP_NOTIFY: {
        auto* n = reinterpret_cast<xcb_unmap_notify_event_t*>(ev);
        changed = changed || watched_.count(n->window) > 0;
        break;
      }
      case XCB_DESTROY_NOTIFY: {
        auto* n = reinterpret_cast<xcb_destroy_notify_event_t*>(ev);
        changed = changed || watched_.count(n->window) > 0;
        break;
      }
      case XCB_PROPERTY_NOTIFY: {
        auto* n = reinterpret_cast<xcb_property_notify_event_t*>(ev);
        // Of the root only the active window and the list matter; of a client window, its title
        // and minimized state. Other property changes call for no new scan.
        if (n->window == root_)
          changed = changed || n->atom == e->_NET_ACTIVE_WINDOW || n->atom == e->_NET_CLIENT_LIST;
        else if (watched_.count(n->window))
          changed = changed || n->atom == e->_NET_WM_STATE || n->atom == e->_NET_WM_NAME ||
                    n->atom == XCB_ATOM_WM_NAME || n->atom == wmState_;
        break;
      }
      // Errors of unchecked requests have type 0 and end here too.
      default: break;
    }
    std::free(ev);
  }
  return changed;
}

}  // namespace tarnwick::hud
