#!/usr/bin/env python3
"""Stand-in poker clients for the HUD soak: three table windows with the
clients' window classes and real table titles, and a writer that appends a
new hand to each table's hand-history file every few seconds.

The hands are real ones from the hand-history corpus, cycled, each given a
new hand number and the current time (US Eastern, as the clients write it),
so the program imports every one as a new hand of a live session. Now and
then a seat changes hands (a player's name is replaced by a new one), as at
a real table.

    feed.py --corpus DIR --folder DIR [--min 2] [--max 5] [--speed 1]
            [--hands-log FILE] [--seed-only] [--seed-hands N]

--seed-hands N writes N hands to each table's file first (with
--seed-only, and nothing more), so that a run starts at tables that have
been played for a while.

Runs until killed. Needs Tk (python3-tk) and an X display with a window
manager; the window in front is rotated among the tables every minute.
"""

import argparse
import datetime
import os
import random
import re
import sys
import tkinter as tk

try:
    from zoneinfo import ZoneInfo
    EASTERN = ZoneInfo("America/New_York")
except Exception:  # no time-zone data: the local time stands in
    EASTERN = None

# The corpus files, the window class, the window title, place and size.
TABLES = [
    {
        "file": "cash/Stars/Flop/NLHE-6max-USD-0.05-0.10-200911.txt",
        "name": "HH{date} May IV - $0.05-$0.10 - USD No Limit Hold'em.txt",
        "title": "May IV - $0.05/$0.10 USD - No Limit Hold'em",
        "cls": "PokerStars.exe",
        "geometry": (20, 40, 760, 548),
        "site": "ps",
    },
    {
        "file": "tour/Stars/Flop/NLHE-USD-STT-20-201006.DONturbo.txt",
        "name": "HH{date} T999999999 No Limit Hold'em $20 + $0.80.txt",
        "title": "$20+$0.80 NL Hold'em - Tournament 999999999 Table 1 - Logged In as Hero",
        "cls": "PokerStars.exe",
        "geometry": (800, 40, 760, 548),
        "site": "ps",
    },
    {
        "file": "cash/Stars/Flop/NLHE-6max-EUR-0.05-0.10-200911.txt",
        "name": "HH{date} Lampland - \u20ac0.05-\u20ac0.10 - EUR No Limit Hold'em.txt",
        "title": "Lampland - \u20ac0.05/\u20ac0.10 EUR - No Limit Hold'em",
        "cls": "PokerStars.exe",
        "geometry": (400, 420, 760, 548),
        "site": "ps",
    },
]

HAND_START = re.compile(r"^(PokerStars (?:Game|Hand) #|Full Tilt Poker Game #)", re.M)
PS_TIME = re.compile(r"\d{4}/\d{2}/\d{2} \d{1,2}:\d{2}:\d{2}")
FT_TIME = re.compile(r"\d{2}:\d{2}:\d{2} (ET|UTC) - \d{4}/\d{2}/\d{2}")
NUMBER = re.compile(r"#(\d+):")


def read_text(path):
    data = open(path, "rb").read()
    if data[:2] == b"\xff\xfe":
        text = data[2:len(data) - (len(data) % 2)].decode("utf-16-le")
        # These files have a blank line after every line.
        text = text.replace("\r\n", "\n").replace("\n\n", "\n")
    else:
        text = data.decode("utf-8-sig").replace("\r\n", "\n")
    return text


def split_hands(text):
    starts = [m.start() for m in HAND_START.finditer(text)]
    hands = []
    for i, s in enumerate(starts):
        e = starts[i + 1] if i + 1 < len(starts) else len(text)
        hand = text[s:e].strip("\n")
        if hand:
            hands.append(hand)
    return hands


def seated_names(hand):
    # The seat lines above the hole cards (the summary's "Seat 3: Ann
    # collected (25)" names no new player).
    head = hand.split("*** HOLE CARDS ***")[0]
    return set(re.findall(r"^Seat \d+: (.+?) \((?:\$|€)?[\d.,]+(?: in chips)?\)", head, re.M))


class Table:
    def __init__(self, kind, corpus, folder, serial):
        self.kind = kind
        self.hands = split_hands(read_text(os.path.join(corpus, kind["file"])))
        if not self.hands:
            sys.exit("no hands in " + kind["file"])
        names = set()
        for h in self.hands:
            names |= seated_names(h)
        names.discard("Hero")
        self.players = sorted(names)
        self.aliases = {}
        self.count = 0
        self.serial = serial
        self.number = 90000000000 + serial * 1000000000
        stamp = now().strftime("%Y%m%d")
        self.path = os.path.join(folder, kind["name"].format(date=stamp))
        # A file seeded before goes on with the hands after its own.
        if os.path.exists(self.path):
            written = len(HAND_START.findall(read_text(self.path)))
            self.count += written
            self.number += written

    def next_hand(self):
        text = self.hands[self.count % len(self.hands)]
        self.count += 1
        self.number += 1
        text = NUMBER.sub("#%d:" % self.number, text, count=1)
        t = now()
        if self.kind["site"] == "ft":
            text = FT_TIME.sub(t.strftime("%H:%M:%S ET - %Y/%m/%d"), text)
        else:
            text = PS_TIME.sub(t.strftime("%Y/%m/%d ") + "%d:%s" % (t.hour, t.strftime("%M:%S")), text)
        # A seat changes hands every 25 hands.
        if self.count % 25 == 0 and self.players:
            who = random.choice(self.players)
            self.aliases[who] = "%s_%d" % (who[:8], self.count)
        for old, new in self.aliases.items():
            text = re.sub(r"(?<![\w])%s(?![\w])" % re.escape(old), new, text)
        return text

    def append(self):
        hand = self.next_hand()
        with open(self.path, "a", encoding="utf-8") as f:
            f.write(hand + "\n\n\n")


def now():
    return datetime.datetime.now(EASTERN) if EASTERN else datetime.datetime.now()


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--corpus", required=True)
    p.add_argument("--folder", required=True)
    p.add_argument("--min", type=float, default=2.0)
    p.add_argument("--max", type=float, default=5.0)
    p.add_argument("--speed", type=float, default=1.0)
    p.add_argument("--hands-log")
    p.add_argument("--seed-only", action="store_true",
                   help="write the first hands of each table and exit (no windows)")
    p.add_argument("--seed-hands", type=int, default=1,
                   help="hands written to each table's file before the feed starts")
    a = p.parse_args()
    os.makedirs(a.folder, exist_ok=True)
    tables = [Table(s, a.corpus, a.folder, i) for i, s in enumerate(TABLES)]
    if a.seed_only:
        for t in tables:
            for _ in range(max(a.seed_hands, 1)):
                t.append()
        return

    root = tk.Tk()
    root.withdraw()
    windows = []
    for i, t in enumerate(tables):
        cls = t.kind["cls"]
        w = tk.Toplevel(root, class_=cls, name="table%d" % i, background="#1d5e2e")
        w.title(t.kind["title"])
        x, y, width, height = t.kind["geometry"]
        w.geometry("%dx%d+%d+%d" % (width, height, x, y))
        windows.append(w)

    def write(i):
        tables[i].append()
        if a.hands_log:
            with open(a.hands_log, "w") as f:
                f.write("%d\n" % sum(t.count for t in tables))
        schedule(i)

    def schedule(i):
        delay = random.uniform(a.min, a.max) / a.speed
        root.after(int(delay * 1000), write, i)

    front = [0]

    def rotate():
        w = windows[front[0] % len(windows)]
        w.lift()
        w.focus_force()
        front[0] += 1
        root.after(60000, rotate)

    for i in range(len(tables)):
        schedule(i)
    root.after(2000, rotate)
    root.mainloop()


if __name__ == "__main__":
    main()
