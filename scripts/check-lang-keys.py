#!/usr/bin/env python3
"""Check that a language file holds every message key the design document uses.

Usage:
    check-lang-keys.py DESIGN_DOC [LANGUAGE_FILE...]

The keys are the quoted (or back-quoted) dotted names beginning with "msg.",
"str.", "ectd." or "log.", plus "application.title". LANGUAGE_FILE defaults to
every data/languages/language_*.xml next to this script's parent folder.

A file other than the English one must also translate everything the English
file holds: each common key and each window string (window, component and
property), with the same number of "%s" marks in each common text.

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


def window_strings(lang_path):
    """Return the set of (window, component, property) the file gives a text, plus window captions."""
    root = ET.parse(lang_path).getroot()
    found = set()
    for category in root:
        if category.tag != "category" or category.get("name") in (None, COMMON):
            continue
        name = category.get("name")
        if category.get("caption"):
            found.add((name, "", "caption"))
        for child in category:
            if isinstance(child.tag, str) and child.get("componentname") is not None:
                found.add((name, child.get("componentname"), child.get("attrname") or ""))
    return found


def compare_with_english(english_path, lang_path):
    """Problems of a translation measured against the English file; empty when it is complete."""
    problems = []
    en_items, _ = common_strings(english_path)
    items, _ = common_strings(lang_path)
    texts = dict(items)
    for key, value in en_items:
        if key not in texts:
            problems.append(f"common key not translated: {key}")
        elif value.count("%s") != texts[key].count("%s"):
            problems.append(f"%s marks differ: {key}")
    for window, component, prop in sorted(window_strings(english_path) - window_strings(lang_path)):
        problems.append(f"window string not translated: {window}/{component}/{prop}")
    return problems


def check_file(doc_text, lang_path, english_path):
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

    print(f"== {lang_path.name}")
    print(f"keys used by the document: {len(wanted)}")
    print(f"keys in {lang_path.name} (common): {len(present)}")
    for title, keys in (("missing", missing), ("empty", empty),
                        ("duplicated (first wins)", sorted(duplicates)),
                        ("not used by the document", unused)):
        print(f"{title}: {len(keys)}")
        for key in keys:
            print(f"  {key}")
    failed = bool(missing)
    if lang_path.resolve() != english_path.resolve():
        try:
            problems = compare_with_english(english_path, lang_path)
        except (OSError, ET.ParseError) as err:
            print(f"cannot compare with {english_path}: {err}", file=sys.stderr)
            return 2
        print(f"differences from {english_path.name}: {len(problems)}")
        for problem in problems:
            print(f"  {problem}")
        failed = failed or bool(problems)
    return 1 if failed else 0


def main(argv):
    if len(argv) < 2 or argv[1] in ("-h", "--help"):
        print(__doc__.strip())
        return 2
    doc_path = Path(argv[1])
    languages = Path(__file__).resolve().parent.parent / "data" / "languages"
    english_path = languages / "language_en.xml"
    lang_paths = [Path(a) for a in argv[2:]] or sorted(languages.glob("language_*.xml"))

    try:
        doc_text = doc_path.read_text(encoding="utf-8")
    except OSError as err:
        print(f"cannot read {doc_path}: {err}", file=sys.stderr)
        return 2
    status = 0
    for lang_path in lang_paths:
        status = max(status, check_file(doc_text, lang_path, english_path))
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv))
