#!/usr/bin/env python3
"""Check that a language file holds every message key the design document uses.

Usage:
    check-lang-keys.py [--skip-absent] DESIGN_DOC [LANGUAGE_FILE...]
    check-lang-keys.py --no-document [LANGUAGE_FILE...]

The keys are the quoted (or back-quoted) dotted names beginning with "msg.",
"str.", "ectd." or "log.", plus "application.title". LANGUAGE_FILE defaults to
every data/languages/language_*.xml next to this script's parent folder.

A file other than the English one must also translate everything the English
file holds: each common key and each window string (window, component and
property), with the same number of "%s" marks in each common text.

The language file is read the way the program reads it: children named
"category" of the root element; in the one named "common", every child element
with a "name" attribute is one string (the first of two equal names wins).

With --no-document only the comparison with the English file is made, so it
runs where the design document is not at hand. With --skip-absent a missing
DESIGN_DOC is not an error: the check is skipped with exit status 77.

Exit status: 0 when no key is missing, 1 when some are, 2 on bad input,
77 when skipped.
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

    present = {key for key, _ in items}
    print(f"== {lang_path.name}")
    print(f"keys in {lang_path.name} (common): {len(present)}")
    failed = False
    if doc_text is not None:
        wanted = keys_in_document(doc_text)
        missing = sorted(wanted - present)
        empty = sorted(key for key, value in items if key in wanted and not value.strip())
        unused = sorted(present - wanted)
        print(f"keys used by the document: {len(wanted)}")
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


SKIPPED = 77


def main(argv):
    args = argv[1:]
    if not args or args[0] in ("-h", "--help"):
        print(__doc__.strip())
        return 2
    use_document = True
    skip_absent = False
    if args[0] == "--no-document":
        use_document = False
        args = args[1:]
    elif args[0] == "--skip-absent":
        skip_absent = True
        args = args[1:]
    if use_document and not args:
        print(__doc__.strip())
        return 2
    languages = Path(__file__).resolve().parent.parent / "data" / "languages"
    english_path = languages / "language_en.xml"
    lang_args = args[1:] if use_document else args
    lang_paths = [Path(a) for a in lang_args] or sorted(languages.glob("language_*.xml"))

    doc_text = None
    if use_document:
        doc_path = Path(args[0])
        if skip_absent and not doc_path.exists():
            print(f"skipped: {doc_path} is not here")
            return SKIPPED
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
