#!/usr/bin/env python3
"""Check that a language file holds every message key the design document uses.

Usage:
    check-lang-keys.py DESIGN_DOC [LANGUAGE_FILE]

The keys are the quoted (or back-quoted) dotted names beginning with "msg.",
"str.", "ectd." or "log.", plus "application.title". LANGUAGE_FILE defaults to
data/languages/language_en.xml next to this script's parent folder.

The language file is read the way the program reads it: children named
"category" of the root element; in the one named "common", every child element
with a "name" attribute is one string (the first of two equal names wins).

Exit status: 0 when no key is missing, 1 when some are, 2 on bad input.
"""

import re
import sys
import xml.etree.ElementTree as ET
from pathlib import Path

KEY_RE = re.compile(r'["`]((?:msg|str|ectd|log)\.[A-Za-z0-9_-]+(?:\.[A-Za-z0-9_-]+)*)["`]')
EXTRA_KEYS = ("application.title",)
COMMON = "common"


def keys_in_document(text):
    keys = set(KEY_RE.findall(text))
    keys.update(k for k in EXTRA_KEYS if k in text)
    return keys


def common_strings(lang_path):
    """Return (ordered list of (key, value), set of duplicate keys)."""
    root = ET.parse(lang_path).getroot()
    items = []
    seen = set()
    duplicates = set()
    for category in root:
        if category.tag != "category" or category.get("name") != COMMON:
            continue
        for child in category:
            if not isinstance(child.tag, str):
                continue  # comments and processing instructions
            key = child.get("name")
            if key is None:
                continue
            if key in seen:
                duplicates.add(key)
            else:
                seen.add(key)
                items.append((key, child.text or ""))
    return items, duplicates


def main(argv):
    if len(argv) < 2 or argv[1] in ("-h", "--help"):
        print(__doc__.strip())
        return 2
    doc_path = Path(argv[1])
    if len(argv) > 2:
        lang_path = Path(argv[2])
    else:
        lang_path = Path(__file__).resolve().parent.parent / "data" / "languages" / "language_en.xml"

    try:
        doc_text = doc_path.read_text(encoding="utf-8")
    except OSError as err:
        print(f"cannot read {doc_path}: {err}", file=sys.stderr)
        return 2
    try:
        items, duplicates = common_strings(lang_path)
    except (OSError, ET.ParseError) as err:
        print(f"cannot read {lang_path}: {err}", file=sys.stderr)
        return 2

    wanted = keys_in_document(doc_text)
    present = {key for key, _ in items}
    missing = sorted(wanted - present)
    empty = sorted(key for key, value in items if key in wanted and not value.strip())
    unused = sorted(present - wanted)

    print(f"keys used by the document: {len(wanted)}")
    print(f"keys in {lang_path.name} (common): {len(present)}")
    for title, keys in (("missing", missing), ("empty", empty),
                        ("duplicated (first wins)", sorted(duplicates)),
                        ("not used by the document", unused)):
        print(f"{title}: {len(keys)}")
        for key in keys:
            print(f"  {key}")
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
