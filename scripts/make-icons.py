#!/usr/bin/env python3
"""Writes the tree icon set (16x16 SVG, indices fixed by the tree image list), the command icons of menus
and toolbars, and their Qt resource file."""
import os
import sys

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src", "ui", "icons")


def svg(body):
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 16 16">'
            + body + '</svg>\n')


def folder(fill, dark, open_=False, badge=""):
    if open_:
        b = (f'<path d="M1.5 3.5h4l1.5 1.5h6.5v2H4.2L1.5 13z" fill="{dark}"/>'
             f'<path d="M3.8 7.5H15.3l-2.6 6H1.2z" fill="{fill}" stroke="{dark}" stroke-width="0.8" '
             'stroke-linejoin="round"/>')
    else:
        b = (f'<path d="M1.5 3.5h4l1.5 1.5h7.5v8h-13z" fill="{fill}" stroke="{dark}" stroke-width="0.8" '
             'stroke-linejoin="round"/>'
             f'<path d="M1.5 6h13" stroke="{dark}" stroke-width="0.6" opacity="0.6"/>')
    return svg(b + badge)


def page(label_color, label="", extra=""):
    body = ('<path d="M3 1.5h6.5l3.5 3.5v9.5H3z" fill="#ffffff" stroke="#5f6b7a" stroke-width="0.9" '
            'stroke-linejoin="round"/>'
            '<path d="M9.5 1.5v3.5H13" fill="#e3e8ef" stroke="#5f6b7a" stroke-width="0.9" '
            'stroke-linejoin="round"/>')
    if label:
        size = 4.6 if len(label) >= 3 else 6
        body += (f'<rect x="1" y="8.2" width="12" height="5.6" rx="1" fill="{label_color}"/>'
                 f'<text x="7" y="12.6" font-family="DejaVu Sans, Arial, sans-serif" font-weight="bold" '
                 f'font-size="{size}" fill="#ffffff" text-anchor="middle">{label}</text>')
    return svg(body + extra)


def lines(color="#8a94a3"):
    return "".join(f'<path d="M5 {y}h6" stroke="{color}" stroke-width="0.9"/>' for y in (6.5, 8.5, 10.5, 12.5))


def circle(fill, inner):
    return svg(f'<circle cx="8" cy="8" r="6.6" fill="{fill}" stroke="#ffffff" stroke-width="0.8"/>' + inner)


CHECK = '<path d="M4.8 8.2l2.2 2.2 4.2-4.6" fill="none" stroke="#fff" stroke-width="1.8" stroke-linecap="round" stroke-linejoin="round"/>'
PLUS = '<path d="M8 4.6v6.8M4.6 8h6.8" stroke="#fff" stroke-width="1.8" stroke-linecap="round"/>'
CROSS = '<path d="M5.4 5.4l5.2 5.2M10.6 5.4l-5.2 5.2" stroke="#fff" stroke-width="1.8" stroke-linecap="round"/>'
MINUS = '<path d="M4.6 8h6.8" stroke="#fff" stroke-width="2" stroke-linecap="round"/>'
SWAP = ('<path d="M4.8 7a3.3 3.3 0 0 1 5.9-1.6M11.2 9a3.3 3.3 0 0 1-5.9 1.6" fill="none" stroke="#fff" '
        'stroke-width="1.4" stroke-linecap="round"/><path d="M11.4 3.6v2.4H9" fill="none" stroke="#fff" '
        'stroke-width="1.3" stroke-linecap="round" stroke-linejoin="round"/><path d="M4.6 12.4V10H7" fill="none" '
        'stroke="#fff" stroke-width="1.3" stroke-linecap="round" stroke-linejoin="round"/>')
SMALL_PLUS = ('<circle cx="12.6" cy="12.6" r="3" fill="#1f6fd1" stroke="#fff" stroke-width="0.7"/>'
              '<path d="M12.6 11v3.2M11 12.6h3.2" stroke="#fff" stroke-width="1.1" stroke-linecap="round"/>')


def badge(code, fill, text="#ffffff", edge="#ffffff"):
    return svg(f'<rect x="0.8" y="2.5" width="14.4" height="11" rx="2.2" fill="{fill}" stroke="{edge}" '
               'stroke-width="0.6"/>'
               f'<text x="8" y="10.9" font-family="DejaVu Sans, Arial, sans-serif" font-weight="bold" '
               f'font-size="7" fill="{text}" text-anchor="middle">{code}</text>')


def picture(label, color):
    extra = ('<path d="M4 12.5l2.6-3.3 2 2.2 1.4-1.6 2 2.7z" fill="#3d8f5c"/><circle cx="6" cy="5.8" r="1.2" '
             'fill="#f2b233"/>')
    body = ('<rect x="1.5" y="2" width="13" height="12" rx="1.2" fill="#ffffff" stroke="#5f6b7a" '
            'stroke-width="0.9"/>' + extra +
            f'<rect x="8.6" y="1" width="7" height="4.6" rx="1" fill="{color}"/>'
            f'<text x="12.1" y="4.5" font-family="DejaVu Sans, Arial, sans-serif" font-weight="bold" font-size="3.4" '
            f'fill="#fff" text-anchor="middle">{label}</text>')
    return svg(body)


def dossier(open_=False):
    back = '#2f6f9f' if not open_ else '#3f86bd'
    return svg('<rect x="4" y="1.5" width="10" height="12" rx="1" fill="#9fc3e0" stroke="#1e4f75" stroke-width="0.7"/>'
               f'<rect x="2" y="3" width="10" height="12" rx="1" fill="{back}" stroke="#1e4f75" stroke-width="0.7"/>'
               '<path d="M4 6h6M4 8.2h6M4 10.4h4" stroke="#ffffff" stroke-width="0.9"/>')


def flask(fill):
    return svg('<path d="M6 1.8h4M6.8 1.8v4.4L2.8 13a1 1 0 0 0 .9 1.4h8.6a1 1 0 0 0 .9-1.4L9.2 6.2V1.8" '
               'fill="#ffffff" stroke="#46505c" stroke-width="0.9" stroke-linejoin="round"/>'
               f'<path d="M4.7 10h6.6l1.6 3.2a.6.6 0 0 1-.5.8H3.6a.6.6 0 0 1-.5-.8z" fill="{fill}"/>')


ICONS = {
    0: folder("#f4c152", "#b7862a"),
    1: folder("#f8d27a", "#b7862a", open_=True),
    2: page("#d23b2f", "PDF"),
    3: page("#2b5fb8", "DOC"),
    4: page("#e07b1a", "XML"),
    5: page("#12857d", "SAS"),
    6: circle("#d23b2f", CROSS),
    8: circle("#2e9b4f", CHECK + SMALL_PLUS),
    9: circle("#1f6fd1", PLUS + '<circle cx="12.6" cy="12.6" r="2.4" fill="#2e9b4f" stroke="#fff" stroke-width="0.7"/>'),
    10: circle("#1f6fd1", PLUS),
    11: page("#8a5a2b", "ZIP", '<path d="M8 2v5" stroke="#8a5a2b" stroke-width="1.2" stroke-dasharray="1 1"/>'),
    12: page("#7a8594", "", lines()),
    15: page("#7a8594", "", lines("#4c5666")),
    16: circle("#8a94a3", SWAP),
    17: circle("#2e9b4f", SWAP),
    18: circle("#c0392b", MINUS),
    21: circle("#2e9b4f", CHECK),
    22: svg('<circle cx="8" cy="8" r="6.3" fill="#e7f1fb" stroke="#2b6cb0" stroke-width="0.9"/>'
            '<ellipse cx="8" cy="8" rx="2.6" ry="6.3" fill="none" stroke="#2b6cb0" stroke-width="0.8"/>'
            '<path d="M1.9 6h12.2M1.9 10h12.2" stroke="#2b6cb0" stroke-width="0.8"/>'),
    23: page("#1f8a4c", "XLS", '<path d="M4.5 3.5v4M7 3.5v4M4 5.5h5" stroke="#1f8a4c" stroke-width="0.6"/>'),
    24: picture("JPG", "#8e44ad"),
    25: picture("GIF", "#16a085"),
    26: picture("PNG", "#2c7fb8"),
    27: dossier(),
    28: dossier(open_=True),
    30: flask("#5fa8e8"),
    38: svg('<path d="M2 3.5a1 1 0 0 1 1-1h5.6l5.4 5.4a1 1 0 0 1 0 1.4l-4.3 4.3a1 1 0 0 1-1.4 0L2 8.3z" '
            'fill="#f0e0ff" stroke="#6d3fa8" stroke-width="0.9" stroke-linejoin="round"/>'
            '<circle cx="5" cy="5.5" r="1.2" fill="#6d3fa8"/>'),
    39: badge("US", "#1f3f7a"),
    40: badge("EU", "#1f4fb5", "#ffd42a"),
    41: badge("CA", "#d0202e"),
    42: badge("JP", "#ffffff", "#c8102e", "#9aa3ad"),
    44: badge("CH", "#d52b1e"),
    45: badge("TW", "#233e8b"),
    46: folder("#cdb4f0", "#6d3fa8", badge='<circle cx="12.5" cy="12" r="2.8" fill="#6d3fa8"/>'
               '<path d="M12.5 10.6v2.8M11.1 12h2.8" stroke="#fff" stroke-width="0.9"/>'),
    47: folder("#dcc8f5", "#6d3fa8", open_=True, badge='<circle cx="12.5" cy="12" r="2.8" fill="#6d3fa8"/>'
               '<path d="M11.1 12h2.8" stroke="#fff" stroke-width="0.9"/>'),
    48: badge("HR", "#1f4fb5", "#ffd42a"),
    49: folder("#9cc7ef", "#2b6cb0", open_=True),
    51: flask("#e0a040"),
    53: svg('<rect x="2" y="2" width="12" height="12" rx="2" fill="#eef3f8" stroke="#4c6a88" stroke-width="0.9"/>'
            '<path d="M4.5 5.5h7M4.5 8h7M4.5 10.5h4.5" stroke="#4c6a88" stroke-width="1"/>'),
    54: badge("GC", "#0b6e4f"),
    55: badge("ZA", "#007a4d", "#ffb612"),
}


def tree_rows(sign):
    """A small outline (three rows on a stem) with a plus or minus badge."""
    body = ('<path d="M3 2.5v9M3 5h3M3 8.5h3M3 11.5h3" fill="none" stroke="#5f6b7a" stroke-width="0.9"/>'
            '<rect x="6.5" y="3.8" width="5" height="2.4" rx="0.5" fill="#f4c152" stroke="#b7862a" stroke-width="0.6"/>'
            '<rect x="6.5" y="7.3" width="5" height="2.4" rx="0.5" fill="#f4c152" stroke="#b7862a" stroke-width="0.6"/>'
            '<rect x="6.5" y="10.3" width="5" height="2.4" rx="0.5" fill="#f4c152" stroke="#b7862a" stroke-width="0.6"/>'
            '<circle cx="12.4" cy="12.4" r="3.2" fill="#1f6fd1" stroke="#fff" stroke-width="0.7"/>')
    body += '<path d="M10.8 12.4h3.2" stroke="#fff" stroke-width="1.2" stroke-linecap="round"/>'
    if sign == "+":
        body += '<path d="M12.4 10.8v3.2" stroke="#fff" stroke-width="1.2" stroke-linecap="round"/>'
    return svg(body)


def stack(front):
    """Sheets behind each other: the cumulative view shows every version, the current view one."""
    back = ('<rect x="5" y="1.5" width="9" height="10" rx="1" fill="#e3e8ef" stroke="#5f6b7a" stroke-width="0.8"/>'
            '<rect x="3.5" y="3" width="9" height="10" rx="1" fill="#eef3f8" stroke="#5f6b7a" stroke-width="0.8"/>')
    return svg((back if front == "all" else "") +
               '<rect x="2" y="4.5" width="9" height="10" rx="1" fill="#ffffff" stroke="#2b6cb0" stroke-width="0.9"/>'
               '<path d="M4 7.5h5M4 9.5h5M4 11.5h3.5" stroke="#2b6cb0" stroke-width="0.9"/>')


COMMANDS = {
    "expand-all": tree_rows("+"),
    "collapse-all": tree_rows("-"),
    "properties": svg('<rect x="2" y="1.5" width="12" height="13" rx="1.2" fill="#ffffff" stroke="#5f6b7a" '
                      'stroke-width="0.9"/><path d="M4.5 5h7M4.5 8h7M4.5 11h4.5" stroke="#1f8a4c" stroke-width="1"/>'),
    "view-cumulative": stack("all"),
    "view-current": stack("one"),
    "pane-close": svg('<path d="M4.5 4.5l7 7M11.5 4.5l-7 7" stroke="#46505c" stroke-width="1.5" '
                      'stroke-linecap="round"/>'),
    "pane-restore": svg('<path d="M4 4l4 4-4 4M8.5 4l4 4-4 4" fill="none" stroke="#46505c" stroke-width="1.5" '
                        'stroke-linecap="round" stroke-linejoin="round"/>'),
}


def main():
    tree = os.path.join(OUT, "tree")
    os.makedirs(tree, exist_ok=True)
    for index, content in sorted(ICONS.items()):
        with open(os.path.join(tree, f"{index}.svg"), "w", encoding="utf-8") as f:
            f.write(content)
    cmd = os.path.join(OUT, "cmd")
    os.makedirs(cmd, exist_ok=True)
    for name, content in sorted(COMMANDS.items()):
        with open(os.path.join(cmd, f"{name}.svg"), "w", encoding="utf-8") as f:
            f.write(content)
    with open(os.path.join(OUT, "icons.qrc"), "w", encoding="utf-8") as f:
        f.write('<!DOCTYPE RCC><RCC version="1.0">\n<qresource prefix="/icons">\n')
        for index in sorted(ICONS):
            f.write(f'  <file>tree/{index}.svg</file>\n')
        for name in sorted(COMMANDS):
            f.write(f'  <file>cmd/{name}.svg</file>\n')
        f.write('</qresource>\n</RCC>\n')
    return 0


if __name__ == "__main__":
    sys.exit(main())
