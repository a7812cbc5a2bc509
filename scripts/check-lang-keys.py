#!/usr/bin/env python3
"""Check that a language file holds every message key the design document uses.

Usage:
    check-lang-keys.py [--no-sources] [--skip-absent] DESIGN_DOC [LANGUAGE_FILE...]
    check-lang-keys.py [--no-sources] --no-document [LANGUAGE_FILE...]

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

The program's sources are checked too (unless --no-sources is given), so that
no text reaches the screen without a language key:
  * every message key a source names must be a common key of the English file;
  * tr("...") is refused: no translator is installed, so its text never changes;
  * a literal that reads as prose (words with a blank between them, or one
    capitalised word) in the user interface and the display rules must be the
    English text of some language-file string (accelerator marks, placeholders
    and a trailing colon or ellipsis aside), or the fallback of a look-up by key.
    Literals handed to the log, to object and property names, style sheets,
    fonts, markup and file-type filters are not texts of the interface; the few
    remaining exceptions are listed in ALLOWED_LITERALS.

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


# --- Texts shown by the program's code -----------------------------------------------------

# Source folders (below the checkout) whose literals reach the screen: the windows, and the core
# rules that word tree nodes, popups, tabs, properties and verification rows.
SOURCE_DIRS = ("src/ui",)
SOURCE_FILES = ("src/core/nav/display.cpp", "src/core/nav/displayrules.cpp", "src/core/nav/popuprules.cpp",
                "src/core/nav/revisions.cpp", "src/core/nav/metadatanodes.cpp", "src/core/nav/activities.cpp",
                "src/core/nav/folderview.cpp", "src/core/nav/sequencedocs.cpp", "src/core/nav/population.cpp",
                "src/core/regional/metadata.cpp", "src/core/regional/properties.cpp", "src/core/regional/captions.cpp",
                "src/core/docs/doctabs.cpp", "src/core/docs/infobar.cpp", "src/core/verify/verifylist.cpp")

# Calls whose literals are not interface texts.
NOT_TEXT_CALLS = {
    "WriteLog", "qWarning", "qDebug", "qInfo", "qCritical", "qFatal", "Q_ASSERT", "Q_ASSERT_X",
    "setObjectName", "findChild", "findChildren", "setProperty", "property", "setStyleSheet", "QFont",
    "setFamily", "setFamilies", "QRegularExpression", "setAccessibleName", "fprintf", "printf",
}
# Statements that write to the log through a stream.
LOG_STREAM_RE = re.compile(r"\bq(?:C)?(?:Warning|Debug|Info|Critical)\s*\(")
# Wrappers that only make a string of a literal; the call around them decides.
LITERAL_WRAPPERS = {"QStringLiteral", "QLatin1String", "QLatin1StringView", "QString", "fromUtf8", "fromLatin1",
                    "u", "QStringView", "QByteArrayLiteral"}
# Property names of the language files and words the program shows as they are.
ALLOWED_LITERALS = {
    "Caption", "Hint", "Text", "Strings", "TitleCaptions", "TextHint",  # language-file property names
    "Lumivex Quellon", "Quellon", "eCTD Viewer", "Tarnwick Technologies",  # product and maker names
    "DejaVu Sans",  # font family
    "yyyy-MM-dd hh:mm:ss",  # date format pattern
    "Validation Results",  # a tab caption the tab control compares with, never shows
}

KEY_LITERAL_RE = re.compile(r'^(?:(?:msg|str|ectd|log|viewer)\.[A-Za-z0-9_-]+(?:\.[A-Za-z0-9_-]+)*|application\.title)$')
IDENTIFIER_RE = re.compile(r"^[A-Za-z_][A-Za-z0-9_]*$")
PROSE_RE = re.compile(r"[A-Za-z]{2,}[ ]+[A-Za-z&]{2,}|^&?[A-Z]&?[a-z]+$")
PLACEHOLDER_RE = re.compile(r"%(?:[1-9]|s|d)")


def normalised_text(text):
    """A text as compared: no accelerator marks, one kind of placeholder, no trailing colon or ellipsis."""
    text = text.replace("&&", "\0").replace("&", "").replace("\0", "&")
    text = PLACEHOLDER_RE.sub("%s", text)
    text = " ".join(text.split())
    text = re.sub(r"(?:\s*(?:\.\.\.|…|:|\.))+$", "", text)
    return text.strip()


def english_texts(english_path):
    """Every text of the English file (each part of a list value), normalised."""
    texts = set()
    for element in ET.parse(english_path).getroot().iter():
        if element.tag == "category" and element.get("caption"):
            texts.add(normalised_text(element.get("caption")))
        if isinstance(element.tag, str) and element.text:
            for part in element.text.split("|"):
                texts.add(normalised_text(part))
    return texts


def string_literals(source):
    """Yield (line, text, enclosing calls innermost first as (name, position), in tr(), is a name, on a
    logging line) for each string literal of C++ source; adjacent literals are joined. Comments and
    character literals are skipped."""
    i = 0
    n = len(source)
    line = 1
    stack = []  # (callee name, position) of open parentheses
    pending = None  # [line, text, calls, is_tr, end, is_name, logged]
    while i < n:
        c = source[i]
        if c == "\n":
            line += 1
            i += 1
            continue
        if source.startswith("//", i):
            j = source.find("\n", i)
            i = n if j < 0 else j
            continue
        if source.startswith("/*", i):
            j = source.find("*/", i + 2)
            j = n if j < 0 else j + 2
            line += source.count("\n", i, j)
            i = j
            continue
        if c == "'" and not (i > 0 and source[i - 1].isalnum()):
            j = i + 1
            while j < n and source[j] != "'":
                j += 2 if source[j] == "\\" else 1
            i = j + 1
            continue
        if c == '"':
            raw = i > 0 and source[i - 1] == "R"
            if raw:
                open_paren = source.find("(", i)
                delim = ")" + source[i + 1:open_paren] + '"'
                end = source.find(delim, open_paren)
                text = source[open_paren + 1:end]
                j = end + len(delim)
            else:
                j = i + 1
                chars = []
                while j < n and source[j] != '"':
                    if source[j] == "\\" and j + 1 < n:
                        escape = source[j + 1]
                        chars.append({"n": "\n", "t": "\t", '"': '"', "\\": "\\"}.get(escape, escape))
                        j += 2
                    else:
                        chars.append(source[j])
                        j += 1
                text = "".join(chars)
                j += 1
            start_line = line
            line += source.count("\n", i, j)
            calls = list(reversed(stack))
            before = source[max(0, i - 40):i]
            after = source[j:j + 40]
            # A name rather than a text: a subscript, or the first of a (name, caption) pair.
            is_name = (re.search(r"\[\s*(?:\w+\(\s*)?$", before) is not None
                       or re.match(r"\s*\)?\s*,\s*(?:\w+\(\s*)?\"", after) is not None)
            line_text = source[source.rfind("\n", 0, i) + 1:source.find("\n", i)]
            logged = LOG_STREAM_RE.search(line_text) is not None
            if pending and source[pending[4]:i].strip() == "":
                pending[1] += text
                pending[4] = j
            else:
                if pending:
                    yield tuple(pending[:4]) + tuple(pending[5:7])
                pending = [start_line, text, calls, bool(calls) and calls[0][0] == "tr", j, is_name, logged]
            i = j
            continue
        if c == "(":
            k = i
            while k > 0 and source[k - 1] in " \t":
                k -= 1
            m = re.search(r"([A-Za-z_][A-Za-z0-9_]*)$", source[max(0, k - 80):k])
            stack.append((m.group(1) if m else "", i))
        elif c == ")" and stack:
            stack.pop()
        i += 1
    if pending:
        yield tuple(pending[:4]) + tuple(pending[5:7])


def innermost_call(calls):
    """The innermost call around a literal that is more than a string wrapper: (name, position)."""
    for call in calls:
        if call[0] not in LITERAL_WRAPPERS:
            return call
    return None


def source_problems(root, english_path, common_keys):
    """Texts the code shows without a language key, as "file:line: problem" lines."""
    texts = english_texts(english_path)
    files = []
    for folder in SOURCE_DIRS:
        files += sorted((root / folder).rglob("*.cpp")) + sorted((root / folder).rglob("*.h"))
    files += [root / f for f in SOURCE_FILES if (root / f).exists()]
    problems = []
    for path in files:
        source = path.read_text(encoding="utf-8")
        literals = list(string_literals(source))
        # A call holding a key literal looks its text up; its other literals are fallbacks.
        keyed_calls = {innermost_call(calls) for _, text, calls, *_ in literals if KEY_LITERAL_RE.match(text)}
        where = path.relative_to(root)
        for line, text, calls, is_tr, is_name, logged in literals:
            if KEY_LITERAL_RE.match(text):
                if not text.startswith("log.") and text not in common_keys:
                    problems.append(f"{where}:{line}: key not in {english_path.name}: {text}")
                continue
            if is_tr:
                problems.append(f"{where}:{line}: tr() text never reaches the language files: \"{text}\"")
                continue
            if logged or any(name in NOT_TEXT_CALLS for name, _ in calls):
                continue
            if is_name and IDENTIFIER_RE.match(text):
                continue
            stripped = text.strip()
            if (stripped in ALLOWED_LITERALS or stripped.startswith("<") or "(*." in text
                    or not PROSE_RE.search(text)):
                continue
            if calls and innermost_call(calls) in keyed_calls - {None}:
                continue
            if all(normalised_text(part) in texts or not part.strip() for part in text.split("|")):
                continue
            problems.append(f"{where}:{line}: text without a language key: \"{text}\"")
    return problems


SKIPPED = 77


def main(argv):
    args = argv[1:]
    if not args or args[0] in ("-h", "--help"):
        print(__doc__.strip())
        return 2
    use_document = True
    skip_absent = False
    scan_sources = True
    if args[0] == "--no-sources":
        scan_sources = False
        args = args[1:]
    if not args:
        print(__doc__.strip())
        return 2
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
    source_root = languages.parent.parent
    if scan_sources and (source_root / "src").is_dir():
        try:
            keys = {key for key, _ in common_strings(english_path)[0]}
            problems = source_problems(source_root, english_path, keys)
        except (OSError, ET.ParseError, UnicodeDecodeError) as err:
            print(f"cannot check the sources: {err}", file=sys.stderr)
            return 2
        print(f"== sources: texts shown without a language key: {len(problems)}")
        for problem in problems:
            print(f"  {problem}")
        if problems:
            status = max(status, 1)
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv))
