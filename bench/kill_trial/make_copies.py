#!/usr/bin/env python3
"""Copies of a hand-history folder for the kill trial: each copy in a
sub-folder of its own with the folder's own relative paths (so every file
name stands once in each copy), its hands and tournaments renumbered and
its cash tables renamed, so that every copy's sessions are sessions of
their own.

    make_copies.py --source DIR --dest DIR [--copies 5]

Hand numbers gain the copy's number, tournament numbers the copy's number
times a step chosen so that no two copies share one, and a cash table's
name has its first letter or digit replaced by the copy's letter. Every change keeps
the file's size, so a copy's file is as long as the original (as the files
of one name in two folders often are). The text keeps its encoding
(byte-order mark, UTF-16, 8-bit) and line ends; every copy is dated
2020-01-01, so that none is taken for a file still being written.
"""

import argparse
import os
import re
import sys

LETTERS = "QXZJKVWY"
OLD = 1577880000  # 2020-01-01

HAND = re.compile(r"((?:Game|Hand) #)(\d+)")
PS_TOURNAMENT = re.compile(r"Tournament #(\d+)")
FT_TOURNAMENT = re.compile(r"\((\d{7,})\)")
NUMBER = re.compile(r"(?<![\d.,$])(\d{6,})(?![\d])")
PS_TABLE = re.compile(r"^(Table ')([^']+)(')", re.M)
FT_TABLE = re.compile(r"^(Full Tilt Poker(?:\.fr)? Game #\d+: Table )([^\n]*)", re.M)


def decode(raw):
    """(text, encode) where encode(text) gives the bytes back."""
    if raw.startswith(b"\xff\xfe") or raw.startswith(b"\xfe\xff"):
        codec = "utf-16-le" if raw[0] == 0xFF else "utf-16-be"
        body, tail = raw[2:], b""
        if len(body) % 2:
            body, tail = body[:-1], body[-1:]
        text = body.decode(codec, "surrogatepass")
        return text, lambda t: raw[:2] + t.encode(codec, "surrogatepass") + tail
    # 8-bit and UTF-8 text alike, byte for byte: only ASCII is changed.
    text = raw.decode("latin-1")
    return text, lambda t: t.encode("latin-1")


def tournaments(text):
    found = set(PS_TOURNAMENT.findall(text))
    for line in text.splitlines():
        if line.lstrip("\ufeff").startswith("Full Tilt Poker"):
            found.update(FT_TOURNAMENT.findall(line))
    return found


def rename(name, letter):
    # A tournament's table ("<tournament> <table>") is renamed by its number.
    if re.match(r"\d{6,} ", name):
        return name
    for i, c in enumerate(name):
        if c.isascii() and c.isalnum():
            new = letter.lower() if c.islower() else letter
            return name[:i] + new + name[i + 1:]
    return name


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--source", required=True)
    ap.add_argument("--dest", required=True)
    ap.add_argument("--copies", type=int, default=5)
    args = ap.parse_args()
    if args.copies > len(LETTERS):
        sys.exit("at most %d copies" % len(LETTERS))

    files = []
    for root, _, names in os.walk(args.source):
        for n in sorted(names):
            files.append(os.path.relpath(os.path.join(root, n), args.source))
    files.sort()
    texts = {}
    numbers = set()
    for rel in files:
        with open(os.path.join(args.source, rel), "rb") as f:
            raw = f.read()
        text, encode = decode(raw)
        texts[rel] = (raw, text, encode)
        numbers |= tournaments(text)

    # A step that keeps every number's digits and gives no two copies (nor a
    # copy and another number) the same tournament number.
    ints = sorted(int(n) for n in numbers)
    for step in range(7919, 10**6, 7919):
        mapped = {}
        ok = True
        for k in range(1, args.copies + 1):
            for n in numbers:
                m = str(int(n) + k * step)
                if len(m) != len(n):  # at the top of its digits: downwards
                    m = str(int(n) - k * step)
                if len(m) != len(n) or m in mapped.values() or m in numbers:
                    ok = False
                    break
                mapped[(k, n)] = m
            if not ok:
                break
        if ok:
            break
    else:
        sys.exit("no tournament step found")

    for k in range(1, args.copies + 1):
        letter = LETTERS[k - 1]
        for rel in files:
            raw, text, encode = texts[rel]
            t = HAND.sub(lambda m: m.group(1) + str(int(m.group(2)) + k).zfill(len(m.group(2))), text)
            t = NUMBER.sub(lambda m: mapped.get((k, m.group(1)), m.group(1)), t)
            t = PS_TABLE.sub(lambda m: m.group(1) + rename(m.group(2), letter) + m.group(3), t)
            t = FT_TABLE.sub(lambda m: m.group(1) + rename(m.group(2), letter), t)
            out = encode(t)
            dest = os.path.join(args.dest, "copy%d" % k, rel)
            os.makedirs(os.path.dirname(dest), exist_ok=True)
            with open(dest, "wb") as f:
                f.write(out)
            # Dated long ago: no file is live (still being written), so
            # that every import of the trial reads the folder alike.
            os.utime(dest, (OLD, OLD))
    print("%d files in %d copies (tournament step %d)" % (len(files) * args.copies, args.copies, step))


if __name__ == "__main__":
    main()
