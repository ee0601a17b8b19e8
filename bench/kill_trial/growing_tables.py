#!/usr/bin/env python3
"""The growing-table kill trial: PokerStars cash tables that grow while
the headless imports of their folder are killed (SIGKILL) early in their
run, as a table the client is still writing meets the kills of a logout,
the out-of-memory killer or `timeout -s KILL`. A kill is a stop, not a
crash: once the tables have grown a last time, a plain import must store
every hand of their text and give up no file.

    growing_tables.py [--tables 1] [--hands 380] [--kills 30] [--grow 2]
                      [--then 20] [--from-ms 10] [--to-ms 90] [--seed 5]
                      [--out DIR] [--build DIR]

Each table's file is written with all but its last kills*grow+then hands,
grows by `grow` hands before each import, which is killed at a moment
spread evenly from --from-ms to --to-ms after its start; then the files
grow by `then` hands to their whole text and a plain import runs. Prints
one line per kill and, for the last import, what it said, its exit status,
the files it lists as skipped, and the hands stored against the hands the
text holds (counted from the hand titles, read here with Python). Exit
status 1 when a hand of the text is not stored or a file is skipped.
"""

import argparse
import os
import re
import shutil
import signal
import sqlite3
import subprocess
import sys
import time

TITLE = re.compile(r"^PokerStars (?:Hand|Game) #", re.M)


def hands_of(text):
    """The text split before each hand title: (head, [hand, ...])."""
    starts = [m.start() for m in TITLE.finditer(text)]
    if not starts:
        return text, []
    return text[:starts[0]], [text[a:b] for a, b in zip(starts, starts[1:] + [len(text)])]


def write_first(tables, dest, less):
    """Each table's file in `dest` with all but its last `less` hands."""
    for name, (head, hands) in tables.items():
        with open(os.path.join(dest, name), "w", encoding="utf-8", newline="") as f:
            f.write(head + "".join(hands[:max(0, len(hands) - less)]))


def stored_hands(data):
    total = 0
    for root, _, names in os.walk(data):
        for n in names:
            if n.startswith("s1") and n.endswith(".qvdb"):
                con = sqlite3.connect("file:%s?mode=ro" % os.path.join(root, n), uri=True)
                try:
                    total += con.execute("SELECT COUNT(*) FROM Hands").fetchone()[0]
                finally:
                    con.close()
    return total


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    root = os.path.dirname(os.path.dirname(here))
    p = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    p.add_argument("--tables", type=int, default=1)
    p.add_argument("--hands", type=int, default=380, help="hands of each table at the end")
    p.add_argument("--kills", type=int, default=30)
    p.add_argument("--grow", type=int, default=2)
    p.add_argument("--then", type=int, default=20)
    p.add_argument("--from-ms", type=float, default=10)
    p.add_argument("--to-ms", type=float, default=90)
    p.add_argument("--seed", type=int, default=5)
    p.add_argument("--out", default="/tmp/growing_tables")
    p.add_argument("--build", default=os.path.join(root, "build"))
    a = p.parse_args()
    tool = os.path.join(a.build, "tarnwick-import")
    writer = os.path.join(a.build, "bench_write_history")
    for prog in (tool, writer):
        if not os.access(prog, os.X_OK):
            sys.exit("no %s: build first" % prog)
    os.environ.setdefault("TZ", "Europe/Paris")

    shutil.rmtree(a.out, ignore_errors=True)
    full, hh, data = (os.path.join(a.out, d) for d in ("full", "hh", "data"))
    for d in (full, hh):
        os.makedirs(d)
    paths = subprocess.run([writer, "--folder", full, "--site", "ps", "--sessions",
                            str(a.tables), "--hands", str(a.tables * a.hands), "--seed",
                            str(a.seed)], check=True, capture_output=True,
                           text=True).stdout.splitlines()
    tables = {}
    for path in paths:
        with open(path, encoding="utf-8", newline="") as f:
            tables[os.path.basename(path)] = hands_of(f.read())
    text_hands = sum(len(h) for _, h in tables.values())

    def run(args, **kw):
        return subprocess.Popen([tool, "--data", data, "--folder", hh] + args,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, **kw)

    for k in range(a.kills):
        write_first(tables, hh, (a.kills - 1 - k) * a.grow + a.then)
        moment = a.from_ms if a.kills == 1 else \
            a.from_ms + (a.to_ms - a.from_ms) * k / (a.kills - 1)
        proc = run([])
        time.sleep(moment / 1000.0)
        if proc.poll() is None:
            proc.send_signal(signal.SIGKILL)
            state = "killed"
        else:
            state = "ended before"
        proc.communicate()
        print("kill %d at %.0f ms: %s" % (k + 1, moment, state))

    write_first(tables, hh, 0)
    proc = run(["--skipped"])
    out, err = proc.communicate()
    stored = stored_hands(data)
    print("last import said: %s" % " / ".join(out.strip().split("\n")))
    print("exit status %d" % proc.returncode)
    print("hands stored: %d of the %d the text holds (%d tables)" % (stored, text_hands,
                                                                      len(tables)))
    skipped = [l for l in out.split("\n") if l.startswith("skipped (")]
    return 0 if stored == text_hands and not skipped and proc.returncode == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
