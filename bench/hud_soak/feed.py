#!/usr/bin/env python3
"""Stand-in poker clients for the HUD soak: three table windows with the
clients' window classes and real table titles, and a writer that appends a
new hand to each table's hand-history file every few seconds.

The hands are real ones from the hand-history corpus, or for Full Tilt cash
tables generated ones (the corpus holds none longer than a hand; the soak
writes them with bench_write_history), cycled, each given a new hand number
and the current time (US Eastern, as the clients write it), so the program
imports every one as a new hand of a live session. Now and then a seat
changes hands (a player's name is replaced by a new one), as at a real
table.

    feed.py --corpus DIR --folder DIR [--scene ps|ft|mixed] [--generated DIR]
            [--min 2] [--max 5] [--speed 1] [--move-after 24]
            [--hands-log FILE] [--seed-only] [--seed-hands N] [--tables N]

Scenes: ps, two PokerStars cash tables and a tournament; ft, three Full
Tilt cash tables (from the files in --generated); mixed, a PokerStars cash
table, a Full Tilt cash table and a PokerStars tournament that moves to a
second table after --move-after hands of the feed: from then on its hands,
in the same file, are played at table 2, and its window shows table 2.

--seed-hands N writes N hands to each table's file first (with
--seed-only, and nothing more), so that a run starts at tables that have
been played for a while.

--tables N (more than three): the scene's tables and after them generated
Full Tilt cash tables (the files in --generated after those the scene
uses), N in all, their windows cascaded over the screen.

--hands-log FILE: after each hand, the hands written over all tables on
the first line, and each table's on the second (label=count; a moving
tournament's as count at table 1 + count at table 2).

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
PS_CASH = {
    "label": "ps-cash",
    "file": "cash/Stars/Flop/NLHE-6max-USD-0.05-0.10-200911.txt",
    "name": "HH{date} May IV - $0.05-$0.10 - USD No Limit Hold'em.txt",
    "title": "May IV - $0.05/$0.10 USD - No Limit Hold'em",
    "cls": "PokerStars.exe",
    "site": "ps",
}
PS_TOURNAMENT = {
    "label": "ps-tour",
    "file": "tour/Stars/Flop/NLHE-USD-STT-20-201006.DONturbo.txt",
    "name": "HH{date} T999999999 No Limit Hold'em $20 + $0.80.txt",
    "title": "$20+$0.80 NL Hold'em - Tournament 999999999 Table {table} - Logged In as Hero",
    "cls": "PokerStars.exe",
    "site": "ps",
}
PS_CASH_EUR = {
    "label": "ps-cash-eur",
    "file": "cash/Stars/Flop/NLHE-6max-EUR-0.05-0.10-200911.txt",
    "name": "HH{date} Lampland - \u20ac0.05-\u20ac0.10 - EUR No Limit Hold'em.txt",
    "title": "Lampland - \u20ac0.05/\u20ac0.10 EUR - No Limit Hold'em",
    "cls": "PokerStars.exe",
    "site": "ps",
}


def ft_cash(n):
    # The n-th generated Full Tilt file; its name and window title are the
    # table's, from its first hand.
    return {"label": "ft-cash-%d" % (n + 1), "generated": n, "cls": "FullTiltPoker.exe",
            "site": "ft"}


# Places and sizes of the three windows, in order; more tables are cascaded.
GEOMETRY = [(20, 40), (800, 40), (400, 420)]


def geometry(i):
    if i < len(GEOMETRY):
        return GEOMETRY[i]
    return (60 + 110 * (i - len(GEOMETRY)), 80 + 50 * (i - len(GEOMETRY)))


SIZE = {"ps": (760, 548), "ft": (794, 569)}

SCENES = {
    "ps": [PS_CASH, PS_TOURNAMENT, PS_CASH_EUR],
    "ft": [ft_cash(0), ft_cash(1), ft_cash(2)],
    "mixed": [PS_CASH, ft_cash(0), dict(PS_TOURNAMENT, label="ps-tour", moves=True)],
}

HAND_START = re.compile(r"^(PokerStars (?:Game|Hand) #|Full Tilt Poker Game #)", re.M)
PS_TIME = re.compile(r"\d{4}/\d{2}/\d{2} \d{1,2}:\d{2}:\d{2}")
FT_TIME = re.compile(r"\d{2}:\d{2}:\d{2} (ET|UTC) - \d{4}/\d{2}/\d{2}")
NUMBER = re.compile(r"#(\d+):")
FT_TABLE = re.compile(r"^Full Tilt Poker Game #\d+: Table (.+) - \d{1,2}:\d{2}:\d{2} \w+ - \d{4}/\d{2}/\d{2}")
# The table of a PokerStars tournament hand: its number in the tournament.
PS_TOURNAMENT_TABLE = re.compile(r"^(Table '\S+ )1'", re.M)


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
    def __init__(self, kind, corpus, generated, folder, serial):
        self.kind = kind
        if "generated" in kind:
            files = sorted(f for f in os.listdir(generated) if f.endswith(".txt")) if generated else []
            if len(files) <= kind["generated"]:
                sys.exit("no generated file %d in %s" % (kind["generated"], generated))
            self.hands = split_hands(read_text(os.path.join(generated, files[kind["generated"]])))
            m = FT_TABLE.match(self.hands[0]) if self.hands else None
            if not m:
                sys.exit("no Full Tilt cash table in " + files[kind["generated"]])
            self.title = m.group(1)
            name = "FT{date} " + self.title.replace("/", "-") + ".txt"
        else:
            self.hands = split_hands(read_text(os.path.join(corpus, kind["file"])))
            self.title = kind["title"]
            name = kind["name"]
        if not self.hands:
            sys.exit("no hands in " + kind.get("file", folder))
        names = set()
        for h in self.hands:
            names |= seated_names(h)
        names.discard("Hero")
        names.discard("Hero_Tarn")
        self.players = sorted(names)
        self.aliases = {}
        self.count = 0
        self.moved = 0  # hands written at the second table
        self.serial = serial
        self.number = 90000000000 + serial * 1000000000
        stamp = now().strftime("%Y%m%d")
        self.path = os.path.join(folder, name.format(date=stamp))
        # A file seeded before goes on with the hands after its own.
        if os.path.exists(self.path):
            written = len(HAND_START.findall(read_text(self.path)))
            self.count += written
            self.number += written

    def window_title(self):
        return self.title.format(table=2 if self.moved else 1)

    def counts(self):
        if self.kind.get("moves"):
            return "%s=%d+%d" % (self.kind["label"], self.count - self.moved, self.moved)
        return "%s=%d" % (self.kind["label"], self.count)

    def next_hand(self, second_table=False):
        text = self.hands[self.count % len(self.hands)]
        self.count += 1
        self.number += 1
        text = NUMBER.sub("#%d:" % self.number, text, count=1)
        if second_table:
            self.moved += 1
            text = PS_TOURNAMENT_TABLE.sub(r"\g<1>2'", text, count=1)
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

    def append(self, second_table=False):
        hand = self.next_hand(second_table)
        with open(self.path, "a", encoding="utf-8") as f:
            f.write(hand + "\n\n\n")


def now():
    return datetime.datetime.now(EASTERN) if EASTERN else datetime.datetime.now()


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--corpus", required=True)
    p.add_argument("--folder", required=True)
    p.add_argument("--scene", choices=sorted(SCENES), default="ps")
    p.add_argument("--generated", help="folder of generated Full Tilt cash files")
    p.add_argument("--min", type=float, default=2.0)
    p.add_argument("--max", type=float, default=5.0)
    p.add_argument("--speed", type=float, default=1.0)
    p.add_argument("--move-after", type=int, default=24,
                   help="hands of the feed after which a moving tournament changes tables")
    p.add_argument("--hands-log")
    p.add_argument("--seed-only", action="store_true",
                   help="write the first hands of each table and exit (no windows)")
    p.add_argument("--seed-hands", type=int, default=1,
                   help="hands written to each table's file before the feed starts")
    p.add_argument("--tables", type=int, default=3,
                   help="tables in all; past the scene's three, generated Full Tilt cash tables")
    a = p.parse_args()
    os.makedirs(a.folder, exist_ok=True)
    kinds = list(SCENES[a.scene])
    used = sum(1 for k in kinds if "generated" in k)
    for n in range(a.tables - len(kinds)):
        kinds.append(ft_cash(used + n))
    tables = [Table(s, a.corpus, a.generated, a.folder, i) for i, s in enumerate(kinds)]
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
        w.title(t.window_title())
        x, y = geometry(i)
        width, height = SIZE[t.kind["site"]]
        w.geometry("%dx%d+%d+%d" % (width, height, x, y))
        windows.append(w)
    fed = [0] * len(tables)

    def write(i):
        t = tables[i]
        moving = bool(t.kind.get("moves")) and fed[i] >= a.move_after
        if moving and not t.moved:
            # The client closes the table's window and opens the new table's
            # in its place: here the one window takes the new title.
            windows[i].title(t.title.format(table=2))
        t.append(second_table=moving)
        fed[i] += 1
        if a.hands_log:
            with open(a.hands_log, "w") as f:
                f.write("%d\n%s\n" % (sum(t.count for t in tables),
                                       " ".join(t.counts() for t in tables)))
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
