#!/usr/bin/env python3
"""What an import left in a data folder, and how two data folders differ:
the session entries of "sessions.plist" (and its "files", "skipped",
"interrupted" keys, its game-type counts "type0".."type3" and whether it
keeps an "importrate"), each session's records and hands in the sessions
store's month files, the rows of every table of the index (s2), statistics
(s3) and results (s4) stores, and the temporary files (names beginning
with ".") left in the folder. Read with Python's own SQLite and
property-list readers, not with the program's.

    compare.py EXPECTED ACTUAL      prints the figures of both and what differs;
                                    exit status 1 when they differ
    compare.py DATA                 prints the figures of one
"""

import collections
import os
import plistlib
import sqlite3
import sys

SPECIAL = {"folders", "files", "skipped", "sfiles", "current", "dbversion", "ffversion",
           "rebuilding", "addingcancelled", "type0", "type1", "type2", "type3", "reasons",
           "interrupted", "importrate"}
# Bookkeeping of the stores' own, not what an import stored.
PASSED_OVER = {"StatisticsChanges", "sqlite_sequence", "sqlite_stat1"}


def rows(path, query):
    con = sqlite3.connect("file:%s?mode=ro" % path, uri=True)
    try:
        return con.execute(query).fetchall()
    finally:
        con.close()


def tables(path):
    return [r[0] for r in rows(path, "SELECT name FROM sqlite_master WHERE type='table'")
            if r[0] not in PASSED_OVER]


def columns(path, table):
    return [r[1] for r in rows(path, "PRAGMA table_info(\"%s\")" % table)]


def figures(data):
    f = {}
    with open(os.path.join(data, "sessions.plist"), "rb") as fh:
        sd = plistlib.load(fh)
    entries = {k: v for k, v in sd.items() if k not in SPECIAL and isinstance(v, dict)}
    f["entries"] = entries
    f["files"] = sd.get("files", {})
    f["skipped"] = sd.get("skipped", {})
    f["interrupted"] = "interrupted" in sd
    f["counts"] = {k: sd.get(k) for k in ("type0", "type1", "type2", "type3")}
    f["importrate"] = "importrate" in sd
    f["temporary"] = sorted(os.path.join(root, n) for root, _, names in os.walk(data)
                            for n in names if n.startswith("."))
    # Session id -> (records, hands) over every month file of the sessions store.
    sessions = collections.defaultdict(lambda: [0, 0])
    shard_rows = collections.Counter()
    for root, _, names in os.walk(data):
        for n in names:
            if not (n.startswith("s1") and n.endswith(".qvdb")):
                continue
            p = os.path.join(root, n)
            for sid, hands in rows(p, "SELECT s.sessionid, (SELECT COUNT(*) FROM Hands h "
                                      "WHERE h.session_fk = s.id) FROM Sessions s"):
                sessions[sid][0] += 1
                sessions[sid][1] += hands
            for t in tables(p):
                shard_rows[t] += rows(p, "SELECT COUNT(*) FROM \"%s\"" % t)[0][0]
    f["sessions"] = {k: tuple(v) for k, v in sessions.items()}
    f["shard rows"] = dict(shard_rows)
    for store in ("s2", "s3", "s4"):
        p = os.path.join(data, store, store + ".qvdb")
        counts, content = {}, {}
        if os.path.exists(p):
            for t in tables(p):
                cols = [c for c in columns(p, t) if c != "id" and not c.endswith("_fk")]
                got = rows(p, "SELECT %s FROM \"%s\"" % (", ".join('"%s"' % c for c in cols), t))
                counts[t] = len(got)
                content[t] = collections.Counter(got)
        f[store] = counts
        f[store + " content"] = content
    return f


def summary(f):
    ok = [k for k, v in f["entries"].items() if "error" not in v]
    return ("%d sessions (%d records), %d hands, %d entries (%d with an error), "
            "index %d, statistics %d, results %d rows%s" % (
                len(ok), sum(r for r, _ in f["sessions"].values()),
                sum(h for _, h in f["sessions"].values()), len(f["entries"]),
                len(f["entries"]) - len(ok), sum(f["s2"].values()), sum(f["s3"].values()),
                sum(f["s4"].values()), ", \"interrupted\" key" if f["interrupted"] else "")
            + ", counts %s" % "/".join(str(v) for v in f["counts"].values())
            + ("" if f["importrate"] else ", no import rate")
            + (", %d temporary files" % len(f["temporary"]) if f["temporary"] else ""))


def differences(a, b):
    out = []

    def keyed(what, x, y):
        missing = [k for k in x if k not in y]
        extra = [k for k in y if k not in x]
        changed = [k for k in x if k in y and x[k] != y[k]]
        if missing or extra or changed:
            out.append("%s: %d missing, %d extra, %d differ%s" % (
                what, len(missing), len(extra), len(changed),
                (" (e.g. %s)" % (missing + extra + changed)[0]) if missing + extra + changed else ""))

    keyed("entries", a["entries"], b["entries"])
    keyed("files", a["files"], b["files"])
    keyed("skipped", a["skipped"], b["skipped"])
    if a["interrupted"] != b["interrupted"]:
        out.append("\"interrupted\" key: %s / %s" % (a["interrupted"], b["interrupted"]))
    if a["counts"] != b["counts"]:
        out.append("game-type counts: %s / %s" % (a["counts"], b["counts"]))
    if a["importrate"] != b["importrate"]:
        out.append("\"importrate\" key: %s / %s" % (a["importrate"], b["importrate"]))
    if b["temporary"]:
        out.append("%d temporary files left (e.g. %s)" % (len(b["temporary"]), b["temporary"][0]))
    keyed("sessions store", a["sessions"], b["sessions"])
    keyed("sessions store rows", a["shard rows"], b["shard rows"])
    for store, name in (("s2", "index"), ("s3", "statistics"), ("s4", "results")):
        for t in sorted(set(a[store]) | set(b[store])):
            x = a[store + " content"].get(t, collections.Counter())
            y = b[store + " content"].get(t, collections.Counter())
            if x != y:
                out.append("%s %s: %d rows / %d rows, %d missing, %d extra" % (
                    name, t, sum(x.values()), sum(y.values()), sum((x - y).values()),
                    sum((y - x).values())))
    return out


def main():
    if len(sys.argv) == 2:
        print(summary(figures(sys.argv[1])))
        return 0
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    a, b = figures(sys.argv[1]), figures(sys.argv[2])
    print("expected: " + summary(a))
    print("actual:   " + summary(b))
    diff = differences(a, b)
    for d in diff:
        print("  " + d)
    print("equal" if not diff else "DIFFERENT")
    return 1 if diff else 0


if __name__ == "__main__":
    sys.exit(main())
