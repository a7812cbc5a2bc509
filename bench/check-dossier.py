#!/usr/bin/env python3
"""Check a generated application: index-md5.txt, leaf checksums, and that every
modified-file names a leaf of an earlier sequence in the same backbone file.

Usage: bench/check-dossier.py APP_DIR
Prints one line per problem and a summary; exit code 1 when a problem was found.
"""

import hashlib
import os
import sys
import xml.etree.ElementTree as ET

XLINK_HREF = "{http://www.w3c.org/1999/xlink}href"
REGIONAL = ["m1/us/us-regional.xml", "m1/eu/eu-regional.xml"]


def md5_file(path):
    h = hashlib.md5()
    with open(path, "rb") as f:
        for chunk in iter(lambda: f.read(1 << 16), b""):
            h.update(chunk)
    return h.hexdigest()


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    root = sys.argv[1]
    problems = []
    leaves = {}  # (sequence, backbone, ID) -> leaf element
    for seq in sorted(os.listdir(root)):
        sdir = os.path.join(root, seq)
        if not os.path.isfile(os.path.join(sdir, "index.xml")):
            continue
        with open(os.path.join(sdir, "index-md5.txt")) as f:
            if f.read().strip() != md5_file(os.path.join(sdir, "index.xml")):
                problems.append(f"{seq}: index-md5.txt does not match index.xml")
        for backbone in ["index.xml"] + [r for r in REGIONAL if os.path.isfile(os.path.join(sdir, r))]:
            for leaf in ET.parse(os.path.join(sdir, backbone)).iter("leaf"):
                leaves[(seq, backbone, leaf.get("ID"))] = leaf
    ops = {}
    for (seq, backbone, lid), leaf in leaves.items():
        base = os.path.join(root, seq, os.path.dirname(backbone))
        op = leaf.get("operation")
        ops[op] = ops.get(op, 0) + 1
        href = leaf.get(XLINK_HREF)
        if href:
            path = os.path.normpath(os.path.join(base, href))
            if not os.path.isfile(path):
                problems.append(f"{seq}/{backbone}#{lid}: missing file {href}")
            elif md5_file(path) != leaf.get("checksum"):
                problems.append(f"{seq}/{backbone}#{lid}: checksum differs from {href}")
        elif op != "delete":
            problems.append(f"{seq}/{backbone}#{lid}: {op} leaf without a file")
        modified = leaf.get("modified-file")
        if (op == "new") != (modified is None):
            problems.append(f"{seq}/{backbone}#{lid}: operation {op} with modified-file {modified!r}")
        if modified:
            target, _, tid = modified.partition("#")
            rel = os.path.relpath(os.path.normpath(os.path.join(base, target)), root).split(os.sep, 1)
            if len(rel) != 2 or (rel[0], rel[1], tid) not in leaves or rel[0] >= seq or rel[1] != backbone:
                problems.append(f"{seq}/{backbone}#{lid}: modified-file {modified} names no earlier leaf")
    for p in problems:
        print(p)
    summary = ", ".join(f"{k} {v}" for k, v in sorted(ops.items()))
    print(f"{root}: {len(leaves)} leaves ({summary}), {len(problems)} problems")
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
