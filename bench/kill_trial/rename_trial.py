#!/usr/bin/env python3
"""The rename trial: a headless import writes data folder D; some way into
it D is renamed to D.moved and a second import is started on D. The lock
is on the folder, so the second import takes the new D; the first must
write nothing more into it. D then holds what a clean import of the same
text makes.

    rename_trial.py [--hands 40000] [--sessions 200] [--at 0.7] [--seed 3]
                    [--out DIR] [--build DIR]

--at: the moment of the rename, in seconds after the first import started.
Prints what each import said with its exit status, the hands stored in D
and in D.moved against the hands of the text (the text's count is what the
clean import stores), and how D differs from the clean import (compare.py).
Exit status 1 when D differs.
"""

import argparse
import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import compare  # noqa: E402


def hands(data):
    return sum(h for _, h in compare.figures(data)["sessions"].values())


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    root = os.path.dirname(os.path.dirname(here))
    p = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    p.add_argument("--hands", type=int, default=40000)
    p.add_argument("--sessions", type=int, default=200)
    p.add_argument("--at", type=float, default=0.7)
    p.add_argument("--seed", type=int, default=3)
    p.add_argument("--out", default="/tmp/rename_trial")
    p.add_argument("--build", default=os.path.join(root, "build"))
    a = p.parse_args()
    tool = os.path.join(a.build, "tarnwick-import")
    writer = os.path.join(a.build, "bench_write_history")
    os.environ.setdefault("TZ", "Europe/Paris")

    shutil.rmtree(a.out, ignore_errors=True)
    hh, clean, d = (os.path.join(a.out, x) for x in ("hh", "clean", "D"))
    os.makedirs(hh)
    subprocess.run([writer, "--folder", hh, "--sessions", str(a.sessions), "--hands",
                    str(a.hands), "--seed", str(a.seed)], check=True, capture_output=True)

    def start(data):
        return subprocess.Popen([tool, "--data", data, "--folder", hh], stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, text=True)

    def said(proc):
        out, _ = proc.communicate()
        lines = [l for l in out.strip().split("\n") if l and not l.startswith("[")]
        return "exit status %d: %s" % (proc.returncode, " / ".join(lines[-4:]))

    t0 = time.monotonic()
    print("clean import " + said(start(clean)) + " in %.1f s" % (time.monotonic() - t0))
    first = start(d)
    time.sleep(a.at)
    os.rename(d, d + ".moved")
    second = start(d)
    print("first import (D renamed at %.1f s) %s" % (a.at, said(first)))
    print("second import on D %s" % said(second))
    print("hands: clean %d, D %d, D.moved %d" % (hands(clean), hands(d), hands(d + ".moved")))
    diff = compare.differences(compare.figures(clean), compare.figures(d))
    for line in diff:
        print("  " + line)
    print("D equals the clean import" if not diff else "D DIFFERS from the clean import")
    return 1 if diff else 0


if __name__ == "__main__":
    sys.exit(main())
