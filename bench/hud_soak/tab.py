#!/usr/bin/env python3
"""Shows a tab of the program's main window for the HUD soak: a click on the
tab's title, sent through the X server's test extension, as a player's
click would be; with --session first the newest session (a click on a row
of the session list, then Home); with --follow, the newest session and
Replayer > Follow the Newest Hand (its key, Ctrl+L) turned on.

    tab.py [--session] [--follow] NAME   (Replayer, Graph, Statistics, Analysis or Results)

The main window is the program's largest window on the display named by
$DISPLAY; it must not be covered where its tabs are (the soak runs this
before the stand-in tables open). The places of the tab titles are those
of the window as it opens (its session list 300 pixels wide, DejaVu Sans).
"""

import ctypes
import datetime
import re
import subprocess
import sys
import time

# The middle of each tab title, from the main window's top-left corner.
TABS = {"Replayer": 341, "Graph": 410, "Statistics": 481, "Analysis": 557, "Results": 628}
TAB_Y = 31
# A row of the session list below the HUD's control panel, and its first row
# (the newest session) where the control panel stands elsewhere.
SESSION_ROW = (109, 221)
FIRST_ROW = (109, 78)


def window_named(title):
    # The id of the program's window of that title, or None.
    tree = subprocess.run(["xwininfo", "-root", "-tree"], capture_output=True, text=True,
                          check=True).stdout
    for line in tree.splitlines():
        m = re.search(r'(0x[0-9a-f]+) "%s": \("tarnwick"' % re.escape(title), line)
        if m:
            return int(m.group(1), 16)
    return None


def window_shown(title):
    # Whether a window of the program of that title is on screen (its
    # windows stay, hidden, once closed).
    window = window_named(title)
    if window is None:
        return False
    info = subprocess.run(["xwininfo", "-id", hex(window)], capture_output=True, text=True).stdout
    return "IsViewable" in info


def main_window():
    tree = subprocess.run(["xwininfo", "-root", "-tree"], capture_output=True, text=True,
                          check=True).stdout
    best = None
    for line in tree.splitlines():
        m = re.search(r'\("tarnwick" "Tarnwick"\)\s+(\d+)x(\d+)\S*\s+\+(-?\d+)\+(-?\d+)', line)
        if not m:
            continue
        w, h, x, y = (int(v) for v in m.groups())
        if best is None or w * h > best[0] * best[1]:
            best = (w, h, x, y)
    return best


try:
    from zoneinfo import ZoneInfo
    EASTERN = ZoneInfo("America/New_York")
except Exception:
    EASTERN = None


def main_window_title(want_id=False):
    # The title (or the id) of the program's largest window.
    tree = subprocess.run(["xwininfo", "-root", "-tree"], capture_output=True, text=True,
                          check=True).stdout
    best, title, window = 0, None, None
    for line in tree.splitlines():
        m = re.search(r'(0x[0-9a-f]+) "(.*)": \("tarnwick" "Tarnwick"\)\s+(\d+)x(\d+)', line)
        if m and int(m.group(3)) * int(m.group(4)) > best:
            best, title, window = int(m.group(3)) * int(m.group(4)), m.group(2), int(m.group(1), 16)
    return window if want_id else title


class Display:
    def __init__(self):
        self.xlib = ctypes.CDLL("libX11.so.6")
        self.xtst = ctypes.CDLL("libXtst.so.6")
        self.xlib.XOpenDisplay.restype = ctypes.c_void_p
        self.xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                                   ctypes.c_int, ctypes.c_ulong]
        self.xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                                   ctypes.c_ulong]
        self.xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                                ctypes.c_ulong]
        self.xlib.XStringToKeysym.argtypes = [ctypes.c_char_p]
        self.xlib.XStringToKeysym.restype = ctypes.c_ulong
        self.xlib.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.xlib.XKeysymToKeycode.restype = ctypes.c_ubyte
        self.xlib.XFlush.argtypes = [ctypes.c_void_p]
        self.d = self.xlib.XOpenDisplay(None)
        if not self.d:
            sys.exit("no X display")

    def click(self, x, y):
        self.xtst.XTestFakeMotionEvent(self.d, -1, x, y, 0)
        self.xlib.XFlush(self.d)
        time.sleep(0.2)
        self.xtst.XTestFakeButtonEvent(self.d, 1, 1, 0)
        self.xtst.XTestFakeButtonEvent(self.d, 1, 0, 30)
        self.xlib.XFlush(self.d)
        time.sleep(0.5)

    def front(self, window):
        # Brings the window in front, with the keyboard's focus.
        self.xlib.XRaiseWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.xlib.XSetInputFocus.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int,
                                             ctypes.c_ulong]
        self.xlib.XRaiseWindow(self.d, window)
        self.xlib.XSetInputFocus(self.d, window, 1, 0)
        self.xlib.XFlush(self.d)
        time.sleep(0.5)

    def answer(self, window, key):
        # A question's default button answers Return.
        self.front(window)
        self.keys(key)

    def keys(self, *names):
        codes = [self.xlib.XKeysymToKeycode(self.d, self.xlib.XStringToKeysym(n.encode()))
                 for n in names]
        for c in codes:
            self.xtst.XTestFakeKeyEvent(self.d, c, 1, 0)
        for c in reversed(codes):
            self.xtst.XTestFakeKeyEvent(self.d, c, 0, 0)
        self.xlib.XFlush(self.d)
        time.sleep(0.5)


def main():
    args = sys.argv[1:]
    follow = "--follow" in args
    session = "--session" in args or follow
    args = [a for a in args if a not in ("--session", "--follow")]
    if len(args) != 1 or args[0] not in TABS:
        sys.exit("usage: tab.py [--session] [--follow] " + "|".join(TABS))
    name = args[0]
    window = None
    for _ in range(20):
        window = main_window()
        if window and window[0] >= 800:
            break
        time.sleep(0.5)
    if not window:
        sys.exit("the program's main window was not found")
    _, _, x, y = window
    display = Display()
    # A launch that found new hands asks first: "Import Now".
    prompt = window_named("New Sessions") if window_shown("New Sessions") else None
    if prompt:
        display.answer(prompt, "Return")
        print("answered Import Now")
        time.sleep(2)
        # The import shows its progress until it is done.
        for _ in range(360):
            if not window_shown("Importing Sessions"):
                break
            time.sleep(0.5)
        time.sleep(3)
    if session:
        # A click on a row of the session list (its top lies under the HUD's
        # control panel), then Home: the newest session, a live one, played
        # today (the window's title names the session shown). The list may
        # take the sessions of a long launch import a while: asked again.
        today = {datetime.datetime.now().strftime("%Y/%m/%d"),
                 datetime.datetime.now(datetime.timezone.utc).strftime("%Y/%m/%d")}
        if EASTERN:
            today.add(datetime.datetime.now(EASTERN).strftime("%Y/%m/%d"))
        for _ in range(24):
            # The stand-in tables, once open, take the focus now and then.
            display.front(main_window_title(want_id=True))
            display.click(x + TABS["Replayer"], y + TAB_Y)
            display.click(x + SESSION_ROW[0], y + SESSION_ROW[1])
            display.keys("Home")
            time.sleep(1)
            title = main_window_title() or ""
            if not any(d in title for d in today):
                display.click(x + FIRST_ROW[0], y + FIRST_ROW[1])
                time.sleep(1)
                title = main_window_title() or ""
            if any(d in title for d in today):
                break
            time.sleep(5)
        print("shown: %s" % main_window_title())
    if follow:
        display.keys("Control_L", "l")
        print("turned on Follow the Newest Hand")
    display.click(x + TABS[name], y + TAB_Y)
    print("clicked %s at %d, %d" % (name, x + TABS[name], y + TAB_Y))


if __name__ == "__main__":
    main()
