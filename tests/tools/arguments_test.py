#!/usr/bin/env python3
# The command-line tools refuse what they cannot do: a step past the end of
# a hand, a theme, name mode or hand out of range, a wait too long to run.
# Each row is a command line, the exit status it must end with, and a text
# its error output must hold. Run with the build folder and the source folder.

import glob
import os
import subprocess
import sys
import tempfile

build, source = sys.argv[1], sys.argv[2]
failures = 0

with tempfile.TemporaryDirectory() as tmp:
    data = os.path.join(tmp, "data")
    folder = os.path.join(source, "tests", "ui", "fixtures", "first_run")
    subprocess.run([os.path.join(build, "tarnwick-import"), "--data", data, "--folder", folder],
                   check=True, stdout=subprocess.DEVNULL)
    sessions = sorted(p for p in glob.glob(os.path.join(data, "*", "*", "*.plist")))
    assert sessions, "the import wrote no session file"
    session = sessions[0]
    png = os.path.join(tmp, "table.png")
    replay = [os.path.join(build, "tarnwick-replay"), session]
    render = [os.path.join(build, "tarnwick-render-table"), session, "--out", png]

    cases = [
        (replay + ["--hand", "1", "--step", "0"], 0, ""),
        (replay + ["--hand", "1", "--step", "999"], 1, "not step 999"),
        (replay + ["--step", "999"], 1, "not step 999"),
        (replay + ["--hand", "99999"], 1, "the session has"),
        (replay + ["--hand", "0"], 2, "usage"),
    ]
    if os.path.exists(render[0]):
        cases += [
            (render + ["--theme", "3"], 0, ""),
            (render + ["--after", "600"], 0, ""),
            (render + ["--theme", "4"], 2, "--theme takes a whole number from 0 to 3"),
            (render + ["--theme", "-1"], 2, "--theme takes a whole number from 0 to 3"),
            (render + ["--after", "99999999"], 2, "--after takes seconds from 0 to 600"),
            (render + ["--after", "-1"], 2, "--after takes seconds"),
            (render + ["--after", "nan"], 2, "--after takes seconds"),
            (render + ["--hide-names", "3"], 2, "--hide-names takes a whole number from 0 to 2"),
            (render + ["--hand", "0"], 2, "--hand takes"),
            (render + ["--step", "-1"], 2, "--step takes"),
            (render + ["--width", "99"], 2, "--width takes"),
        ]
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    for argv, status, said in cases:
        try:
            run = subprocess.run(argv, capture_output=True, text=True, timeout=60, env=env)
        except subprocess.TimeoutExpired:
            print("FAIL (ran past a minute):", " ".join(argv[2:]))
            failures += 1
            continue
        if run.returncode != status or said not in run.stderr:
            print("FAIL:", " ".join(argv[2:]), "->", run.returncode, run.stderr.strip()[:200])
            failures += 1
        else:
            print("ok:", " ".join(argv[2:]), "->", run.returncode)

sys.exit(1 if failures else 0)
