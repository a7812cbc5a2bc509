#!/usr/bin/env python3
"""Regenerate the demo dossiers under samples/ (eu-demo and us-demo).

Everything is written from the data in this file, so two runs give identical
bytes: no clocks, no random numbers, fixed document dates. The DTDs that the
backbones need are copied from the public standard files (default
../shared/dtd next to the repository; --dtd-dir to point elsewhere).

Only samples/eu-demo and samples/us-demo are removed and rewritten.

Usage: scripts/make-samples.py [--dtd-dir DIR] [--out DIR]
"""

import argparse
import hashlib
import math
import posixpath
import shutil
import struct
import sys
import textwrap
import xml.etree.ElementTree as ET
import zlib
from pathlib import Path

REPO = Path(__file__).resolve().parent.parent

XLINK_ECTD = "http://www.w3c.org/1999/xlink"  # the (misspelt) namespace the eCTD DTDs fix
XLINK_W3C = "http://www.w3.org/1999/xlink"  # the one the STF DTD fixes

DEMO_NOTE = "Demonstration document generated for a test dossier. It contains no real data."


# --------------------------------------------------------------------------
# XML writing
# --------------------------------------------------------------------------

class E:
    """A small XML element: tag, ordered attributes, children or text."""

    def __init__(self, tag, attrs=(), children=(), text=None):
        self.tag = tag
        self.attrs = list(attrs)
        self.children = [c for c in children if c is not None]
        self.text = text

    def add(self, *children):
        self.children.extend(c for c in children if c is not None)
        return self


def _esc(s, attr=False):
    s = s.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
    return s.replace('"', "&quot;") if attr else s


def _render(e, depth, out):
    pad = "  " * depth
    attrs = "".join(f' {k}="{_esc(v, True)}"' for k, v in e.attrs)
    if e.text is not None:
        out.append(f"{pad}<{e.tag}{attrs}>{_esc(e.text)}</{e.tag}>\n")
    elif not e.children:
        out.append(f"{pad}<{e.tag}{attrs}/>\n")
    else:
        out.append(f"{pad}<{e.tag}{attrs}>\n")
        for c in e.children:
            _render(c, depth + 1, out)
        out.append(f"{pad}</{e.tag}>\n")


def xml_document(root, doctype_name, dtd_path):
    out = ['<?xml version="1.0" encoding="UTF-8"?>\n',
           f'<!DOCTYPE {doctype_name} SYSTEM "{dtd_path}">\n']
    _render(root, 0, out)
    return "".join(out).encode("utf-8")


def md5(data):
    return hashlib.md5(data).hexdigest()


# --------------------------------------------------------------------------
# PDF writing: small hand-made PDF 1.4 files (Helvetica, uncompressed)
# --------------------------------------------------------------------------

A4 = (595, 842)
LETTER = (612, 792)


def _pdf_str(s):
    """A PDF literal string in WinAnsi bytes; non-ASCII as octal escapes."""
    out = bytearray(b"(")
    for byte in s.encode("cp1252"):
        if byte in (0x28, 0x29, 0x5C):
            out += b"\\" + bytes([byte])
        elif byte < 0x20 or byte > 0x7E:
            out += b"\\%03o" % byte
        else:
            out.append(byte)
    out += b")"
    return bytes(out)


# Helvetica advance widths (1/1000 em) from the standard font metrics, enough to size a link box.
_HELV = dict(zip("abcdefghijklmnopqrstuvwxyz",
                 (556, 556, 500, 556, 556, 278, 556, 556, 222, 222, 500, 222, 833,
                  556, 556, 556, 556, 333, 500, 278, 556, 500, 722, 500, 500, 500)))
_HELV.update(zip("ABCDEFGHIJKLMNOPQRSTUVWXYZ",
                 (667, 667, 722, 722, 667, 611, 778, 722, 278, 500, 667, 556, 833,
                  722, 778, 667, 778, 722, 667, 611, 722, 667, 944, 667, 667, 611)))
_HELV.update({" ": 278, ".": 278, ",": 278, ":": 278, ";": 278, "/": 278, "-": 333,
              "(": 333, ")": 333})


def text_width(s, size):
    return sum(_HELV.get(ch, 556) for ch in s) * size / 1000


def _text(font, size, x, y, s, rgb=None):
    colour = b"%s rg " % " ".join(f"{c:g}" for c in rgb).encode() if rgb else b""
    return (b"BT " + colour + b"/%s %d Tf %d %d Td " % (font.encode(), size, x, y)
            + _pdf_str(s) + b" Tj ET\n")


class PdfDoc:
    """What one document shows: a title, some labelled facts and body text."""

    def __init__(self, title, section, body=(), pages=1, link=None):
        self.title = title
        self.section = section  # e.g. "2.5 Clinical Overview"
        self.body = list(body)
        self.pages = pages
        # link: (text, relative path from this PDF's folder, "GoToR" | "Launch")
        self.link = link


def build_pdf(doc, product, applicant, sequence, date, page_size):
    width, height = page_size
    left = 72
    wrap = int((width - 2 * left) / 5.6)  # about 0.51 em per Helvetica character at 11 pt
    n_pages = doc.pages

    # Object numbers: 1 catalog, 2 page tree, 3-4 fonts, 5 info, then page/content pairs, then the link.
    first_page = 6
    page_nums = [first_page + 2 * i for i in range(n_pages)]
    link_num = first_page + 2 * n_pages if doc.link else None
    total = (link_num or first_page + 2 * n_pages - 1)

    objs = {}
    objs[1] = b"<< /Type /Catalog /Pages 2 0 R /PageMode /UseNone >>"
    kids = b" ".join(b"%d 0 R" % n for n in page_nums)
    objs[2] = b"<< /Type /Pages /Kids [%s] /Count %d >>" % (kids, n_pages)
    objs[3] = b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"
    objs[4] = b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding >>"
    pdf_date = "D:" + date.replace("-", "") + "090000Z"
    objs[5] = (b"<< /Title " + _pdf_str(doc.title) + b" /Author " + _pdf_str(applicant)
               + b" /Subject " + _pdf_str(doc.section) + b" /Creator (make-samples.py)"
               + b" /Producer (make-samples.py) /CreationDate " + _pdf_str(pdf_date)
               + b" /ModDate " + _pdf_str(pdf_date) + b" >>")

    link_rect = None
    for i in range(n_pages):
        ops = bytearray()
        top = height - 56
        ops += _text("F1", 9, left, top, product, (0.35, 0.35, 0.35))
        ops += b"0.6 G 0.5 w %d %d m %d %d l S\n" % (left, top - 8, width - left, top - 8)
        y = top - 50
        if i == 0:
            for line in textwrap.wrap(doc.title, 46):
                ops += _text("F2", 18, left, y, line)
                y -= 24
            y -= 8
            for label, value in (("CTD section", doc.section), ("Applicant", applicant),
                                 ("Sequence", sequence), ("Date", date)):
                ops += _text("F2", 10, left, y, label + ":")
                ops += _text("F1", 10, left + 80, y, value)
                y -= 14
            y -= 14
            paragraphs = doc.body or [f"This document provides the {doc.section} information "
                                      f"for {product}."]
        else:
            ops += _text("F2", 14, left, y, f"{doc.title} (continued)")
            y -= 30
            paragraphs = [f"Page {i + 1} continues the {doc.section} document. Tables, figures and "
                          "appendices that a real document would hold here are left out of this "
                          "demonstration file."]
        for para in paragraphs:
            for line in textwrap.wrap(para, wrap):
                ops += _text("F1", 11, left, y, line)
                y -= 15
            y -= 7
        if i == 0 and doc.link:
            text, target, _ = doc.link
            y -= 6
            ops += _text("F1", 11, left, y, text, (0, 0, 0.8))
            text_w = min(round(text_width(text, 11)), width - 2 * left)
            ops += b"0 0 0.8 RG 0.6 w %d %d m %d %d l S\n" % (left, y - 2, left + text_w, y - 2)
            link_rect = (left - 2, y - 4, left + text_w + 2, y + 12)
            y -= 20
        ops += _text("F1", 8, left, 40, f"{DEMO_NOTE}  Page {i + 1} of {n_pages}",
                     (0.35, 0.35, 0.35))
        content = bytes(ops)
        page, cnum = page_nums[i], page_nums[i] + 1
        annots = b" /Annots [%d 0 R]" % link_num if (i == 0 and link_num) else b""
        objs[page] = (b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 %d %d] "
                      b"/Resources << /Font << /F1 3 0 R /F2 4 0 R >> /ProcSet [/PDF /Text] >> "
                      b"/Contents %d 0 R%s >>" % (width, height, cnum, annots))
        objs[cnum] = b"<< /Length %d >>\nstream\n" % len(content) + content + b"\nendstream"

    if link_num:
        _, target, kind = doc.link
        if kind == "GoToR":
            action = b"<< /S /GoToR /F " + _pdf_str(target) + b" /D [0 /Fit] /NewWindow false >>"
        else:
            action = b"<< /S /Launch /F " + _pdf_str(target) + b" >>"
        objs[link_num] = (b"<< /Type /Annot /Subtype /Link /Rect [%d %d %d %d] /Border [0 0 0] "
                          % link_rect + b"/A " + action + b" >>")

    out = bytearray(b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n")
    offsets = {}
    for num in range(1, total + 1):
        offsets[num] = len(out)
        out += b"%d 0 obj\n" % num + objs[num] + b"\nendobj\n"
    xref_at = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (total + 1)
    for num in range(1, total + 1):
        out += b"%010d 00000 n \n" % offsets[num]
    file_id = md5((doc.title + sequence + product).encode("utf-8")).encode()
    out += (b"trailer\n<< /Size %d /Root 1 0 R /Info 5 0 R /ID [<%s> <%s>] >>\n"
            % (total + 1, file_id, file_id))
    out += b"startxref\n%d\n%%%%EOF\n" % xref_at
    return bytes(out)


# --------------------------------------------------------------------------
# SAS transport files (XPORT version 5): 80-byte card images, big-endian,
# numbers as IBM System/370 doubles
# --------------------------------------------------------------------------

XPT_MISSING = b"\x2e" + bytes(7)  # the ordinary missing value "."


def ibm_double(value):
    """The 8 bytes of an IBM System/370 double for a float; None is the missing value."""
    if value is None:
        return XPT_MISSING
    if value != value or value in (float("inf"), float("-inf")):
        raise ValueError(f"no IBM double for {value}")
    if value == 0:
        return bytes(8)
    mant, exp2 = math.frexp(abs(value))  # abs(value) = mant * 2**exp2, 0.5 <= mant < 1
    bits = int(mant * (1 << 53))  # exact: an IEEE double has 53 significant bits
    # IBM keeps abs(value) = fraction * 2**-56 * 16**e with the first hex digit of the 56-bit
    # fraction non-zero; shifting the 53 bits left by 0..3 gets there without losing any.
    shift = (exp2 + 3) % 4
    e16 = (exp2 + 3 - shift) // 4
    if not -64 <= e16 <= 63:
        raise ValueError(f"{value} is out of the IBM double range")
    top = (0x80 if value < 0 else 0) | (e16 + 64)
    return bytes([top]) + (bits << shift).to_bytes(7, "big")


def ibm_to_float(b):
    """Back from IBM to a float (None for a missing value), to check what was written."""
    if b[0] in b"._ABCDEFGHIJKLMNOPQRSTUVWXYZ" and not any(b[1:]):
        return None
    sign = -1.0 if b[0] & 0x80 else 1.0
    return sign * math.ldexp(int.from_bytes(b[1:], "big"), 4 * ((b[0] & 0x7F) - 64) - 56)


def _xpt_text(s, size):
    data = s.encode("ascii")
    if len(data) > size:
        raise ValueError(f"{s!r} is longer than {size} bytes")
    return data.ljust(size, b" ")


def _xpt_header(kind, numbers="0" * 30):
    rec = (b"HEADER RECORD*******" + _xpt_text(kind, 8) + b"HEADER RECORD!!!!!!!"
           + numbers.encode("ascii") + b"  ")
    assert len(rec) == 80
    return rec


def _xpt_pad(data):
    return data + b" " * (-len(data) % 80)


def _xpt_datetime(date):
    """2025-06-02 -> 02JUN25:09:00:00, the 16-character stamp of the headers."""
    year, month, day = date.split("-")
    months = "JAN FEB MAR APR MAY JUN JUL AUG SEP OCT NOV DEC".split()
    return f"{day}{months[int(month) - 1]}{year[2:]}:09:00:00"


def build_xpt(member, label, columns, rows, date):
    """One-member transport file. columns: (name, label, "num" | char length); rows: tuples."""
    stamp = _xpt_text(_xpt_datetime(date), 16)
    sas_version, sas_os = _xpt_text("9.4", 8), _xpt_text("LINUX", 8)
    out = bytearray()
    out += _xpt_header("LIBRARY")
    out += b"SAS     SAS     SASLIB  " + sas_version + sas_os + b" " * 24 + stamp
    out += stamp + b" " * 64
    # 0160: member header descriptor size; 0140: the size of one namestr record.
    out += _xpt_header("MEMBER", "000000000000000001600000000140")
    out += _xpt_header("DSCRPTR")
    out += b"SAS     " + _xpt_text(member, 8) + b"SASDATA " + sas_version + sas_os + b" " * 24 + stamp
    out += stamp + b" " * 16 + _xpt_text(label, 40) + b" " * 8
    out += _xpt_header("NAMESTR", f"000000{len(columns):04d}" + "0" * 20)

    namestrs = bytearray()
    position = 0
    widths = []
    for number, (name, var_label, kind) in enumerate(columns, 1):
        numeric = kind == "num"
        width = 8 if numeric else kind
        namestrs += struct.pack(
            ">hhhh8s40s8shhh2s8shhi52s",
            1 if numeric else 2, 0, width, number, _xpt_text(name, 8), _xpt_text(var_label, 40),
            b" " * 8, 0, 0, 0, bytes(2), b" " * 8, 0, 0, position, bytes(52))
        widths.append((numeric, width))
        position += width
    out += _xpt_pad(bytes(namestrs))

    out += _xpt_header("OBS")
    obs = bytearray()
    for row in rows:
        for (numeric, width), value in zip(widths, row, strict=True):
            if numeric:
                cell = ibm_double(value)
                if ibm_to_float(cell) != value:
                    raise ValueError(f"{value} does not survive the IBM conversion")
                obs += cell
            else:
                obs += _xpt_text(value, width)
    # A blank tail as long as a whole row would read back as an extra observation.
    if position <= 80 and -len(obs) % 80 >= position:
        raise ValueError("the padding after the last row would look like another row")
    out += _xpt_pad(bytes(obs))
    return bytes(out)


# Study ZV-301 demographics: screening-visit data, collected before the first dose (negative
# study days). Subject 101-005 failed screening, so has no first dose to count days from.
ZV301_DM_COLUMNS = [
    ("STUDYID", "Study Identifier", 8),
    ("DOMAIN", "Domain Abbreviation", 2),
    ("USUBJID", "Unique Subject Identifier", 16),
    ("AGE", "Age", "num"),
    ("SEX", "Sex", 1),
    ("ARM", "Description of Planned Arm", 20),
    ("DMDY", "Study Day of Collection", "num"),
    ("BMIBL", "Body Mass Index at Baseline (kg/m2)", "num"),
]
ZV301_DM_ROWS = [
    ("ZV-301", "DM", f"ZV-301-{site}-{subject}", age, sex, arm, day, bmi)
    for site, subject, age, sex, arm, day, bmi in [
        ("101", "001", 34.0, "M", "Quelarstat 10 mg", -14.0, 24.6),
        ("101", "002", 52.0, "F", "Placebo", -12.0, 31.25),
        ("101", "003", 45.0, "M", "Quelarstat 20 mg", -10.0, 27.9),
        ("101", "004", 29.0, "F", "Quelarstat 10 mg", -7.0, 21.4),
        ("101", "005", 61.0, "M", "Screen Failure", None, 29.3),
        ("102", "001", 38.0, "F", "Quelarstat 20 mg", -13.0, 23.8),
        ("102", "002", 47.0, "M", "Placebo", -9.0, 33.05),
        ("102", "003", 66.0, "F", "Quelarstat 10 mg", -1.0, 26.7),
        ("102", "004", 23.0, "M", "Quelarstat 20 mg", -21.0, 19.85),
        ("103", "001", 55.0, "M", "Placebo", -6.0, 28.4),
        ("103", "002", 41.0, "F", "Quelarstat 20 mg", -11.0, 35.6),
        ("103", "003", 72.0, "M", "Quelarstat 10 mg", -8.0, 25.15),
    ]
]


# --------------------------------------------------------------------------
# PNG writing: an RGB canvas with anti-aliased lines, discs and a tiny bitmap font
# --------------------------------------------------------------------------

_GLYPHS = {  # 5 x 7, one string per row
    "N": ("10001", "11001", "10101", "10101", "10011", "10001", "10001"),
    "O": ("01110", "10001", "10001", "10001", "10001", "10001", "01110"),
    "F": ("11111", "10000", "10000", "11110", "10000", "10000", "10000"),
}


class Canvas:
    def __init__(self, width, height, background=(255, 255, 255)):
        self.width, self.height = width, height
        self.pixels = bytearray(bytes(background) * (width * height))

    def _blend(self, x, y, rgb, alpha):
        if 0 <= x < self.width and 0 <= y < self.height and alpha > 0:
            i = 3 * (y * self.width + x)
            for k in range(3):
                self.pixels[i + k] = round(self.pixels[i + k] * (1 - alpha) + rgb[k] * alpha)

    def line(self, x0, y0, x1, y1, width, rgb):
        half = width / 2
        dx, dy = x1 - x0, y1 - y0
        length2 = dx * dx + dy * dy
        for y in range(int(min(y0, y1) - half - 1), int(max(y0, y1) + half + 2)):
            for x in range(int(min(x0, x1) - half - 1), int(max(x0, x1) + half + 2)):
                px, py = x + 0.5, y + 0.5
                t = max(0.0, min(1.0, ((px - x0) * dx + (py - y0) * dy) / length2))
                d = math.hypot(px - (x0 + t * dx), py - (y0 + t * dy))
                self._blend(x, y, rgb, max(0.0, min(1.0, half + 0.5 - d)))

    def disc(self, cx, cy, r, rgb):
        for y in range(int(cy - r - 1), int(cy + r + 2)):
            for x in range(int(cx - r - 1), int(cx + r + 2)):
                d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
                self._blend(x, y, rgb, max(0.0, min(1.0, r + 0.5 - d)))

    def glyph(self, ch, cx, cy, scale, rgb):
        rows = _GLYPHS[ch]
        left, top = round(cx - 2.5 * scale), round(cy - 3.5 * scale)
        for j, row in enumerate(rows):
            for i, bit in enumerate(row):
                if bit == "1":
                    for y in range(top + j * scale, top + (j + 1) * scale):
                        for x in range(left + i * scale, left + (i + 1) * scale):
                            self._blend(x, y, rgb, 1.0)

    def png(self, text=()):
        """PNG bytes (8-bit RGB, filter 0 on every row); text: (keyword, value) tEXt chunks."""
        def chunk(tag, data):
            return (struct.pack(">I", len(data)) + tag + data
                    + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF))

        stride = 3 * self.width
        raw = b"".join(b"\x00" + self.pixels[y * stride:(y + 1) * stride] for y in range(self.height))
        out = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", self.width, self.height,
                                                                   8, 2, 0, 0, 0))
        for key, value in text:
            out += chunk(b"tEXt", key.encode("latin-1") + b"\0" + value.encode("latin-1"))
        return out + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def build_structure_png():
    """A skeletal formula: fluorophenyl ring, carbonyl, piperazine ring, N-methyl."""
    c = Canvas(400, 300)
    ink, frame = (35, 35, 35), (170, 170, 170)
    colours = {"N": (30, 70, 200), "O": (200, 30, 30), "F": (20, 140, 60)}
    for x0, y0, x1, y1 in ((4, 4, 396, 4), (396, 4, 396, 296), (396, 296, 4, 296), (4, 296, 4, 4)):
        c.line(x0, y0, x1, y1, 1.0, frame)

    def ring(cx, cy, r):
        return [(cx + r * math.cos(math.radians(60 * k)), cy + r * math.sin(math.radians(60 * k)))
                for k in range(6)]

    bond, y_mid = 42.0, 160.0
    phenyl = ring(105.0, y_mid, bond)  # vertex 0 points right, vertex 3 left
    carbonyl = (phenyl[0][0] + bond * math.cos(math.radians(-30)), y_mid - bond / 2)
    amide_n = (carbonyl[0] + bond * math.cos(math.radians(30)), y_mid)
    piperazine = ring(amide_n[0] + bond, y_mid, bond)  # vertex 3 is amide_n
    methyl = (piperazine[0][0] + bond * math.cos(math.radians(-30)), y_mid - bond / 2)
    oxygen = (carbonyl[0], carbonyl[1] - bond)
    fluorine = (phenyl[3][0] - bond * math.cos(math.radians(-30)), y_mid - bond / 2)

    def draw(a, b, width=2.6):
        c.line(a[0], a[1], b[0], b[1], width, ink)

    for points in (phenyl, piperazine):
        for k in range(6):
            draw(points[k], points[(k + 1) % 6])
    # Alternate inner bonds mark the aromatic ring, drawn short of the corners.
    for k in (0, 2, 4):
        (ax, ay), (bx, by) = phenyl[k], phenyl[(k + 1) % 6]
        inner = [(105.0 + 0.78 * (px - 105.0), y_mid + 0.78 * (py - y_mid)) for px, py in ((ax, ay), (bx, by))]
        (ix, iy), (jx, jy) = inner
        draw((ix + 0.15 * (jx - ix), iy + 0.15 * (jy - iy)), (jx - 0.15 * (jx - ix), jy - 0.15 * (jy - iy)))
    draw(phenyl[0], carbonyl)
    draw(carbonyl, amide_n)
    draw((carbonyl[0] - 3.5, carbonyl[1]), (oxygen[0] - 3.5, oxygen[1]))
    draw((carbonyl[0] + 3.5, carbonyl[1]), (oxygen[0] + 3.5, oxygen[1]))
    draw(piperazine[0], methyl)
    draw(phenyl[3], fluorine)
    for atom, (x, y) in (("N", piperazine[3]), ("N", piperazine[0]), ("O", oxygen), ("F", fluorine)):
        c.disc(x, y, 11, (255, 255, 255))
        c.glyph(atom, x, y, 2, colours[atom])
    return c.png([("Title", "Structure of quelarstat"), ("Comment", DEMO_NOTE)])


# --------------------------------------------------------------------------
# Dossier building
# --------------------------------------------------------------------------

class Application:
    def __init__(self, folder, product, applicant, page_size):
        self.folder = folder
        self.product = product
        self.applicant = applicant
        self.page_size = page_size
        self.links = []  # (pdf path, target path), both relative to the application folder


class Sequence:
    """One sequence folder; leaves write their files as they are declared."""

    def __init__(self, app, number, date):
        self.app = app
        self.number = number
        self.date = date
        self.dir = app.folder / number

    def write(self, rel, data):
        path = self.dir / rel
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(data)
        return md5(data)

    def leaf(self, lid, title, href=None, doc=None, data=None, container="", op="new",
             modified=None, app_version="PDF 1.4"):
        """A backbone leaf. href is relative to the folder of the XML file (container)."""
        attrs = [("ID", lid), ("operation", op)]
        if modified:
            attrs.append(("modified-file", modified))
        checksum = ""
        if href:
            rel = posixpath.normpath(posixpath.join(container, href))
            if doc is not None:
                data = build_pdf(doc, self.app.product, self.app.applicant,
                                 self.number, self.date, self.app.page_size)
                if doc.link:
                    target = posixpath.normpath(posixpath.join(posixpath.dirname(rel), doc.link[1]))
                    self.app.links.append((f"{self.number}/{rel}",
                                           posixpath.normpath(f"{self.number}/{target}")))
            checksum = self.write(rel, data)
        # A delete leaf points at no file, so it has nothing to checksum.
        attrs += [("checksum-type", "md5"), ("checksum", checksum)]
        if href:
            attrs += [("xlink:type", "simple"), ("xlink:href", href)]
            if app_version:
                attrs.append(("application-version", app_version))
        return E("leaf", attrs, [E("title", text=title)])

    def copy_dtds(self, files):
        for src, name in files:
            self.write(f"util/dtd/{name}", src.read_bytes())

    def write_index(self, module_elements):
        root = E("ectd:ectd", [("xmlns:ectd", "http://www.ich.org/ectd"),
                               ("xmlns:xlink", XLINK_ECTD), ("dtd-version", "3.2")],
                 module_elements)
        data = xml_document(root, "ectd:ectd", "util/dtd/ich-ectd-3-2.dtd")
        checksum = self.write("index.xml", data)
        # Published dossiers carry the bare digest, without a line end.
        self.write("index-md5.txt", checksum.encode("ascii"))


def index_ref(seq, lid):
    return f"../{seq}/index.xml#{lid}"


def rel_to_root(folder):
    """The "../" prefix that leads from a folder inside a sequence back to its root."""
    depth = len([p for p in folder.split("/") if p])
    return "../" * depth


# --------------------------------------------------------------------------
# EU centralised application: Zorvanta (quelarstat)
# --------------------------------------------------------------------------

EU_PRODUCT = "Zorvanta 10 mg and 20 mg film-coated tablets (quelarstat)"
EU_APPLICANT = "Norbridge Pharma B.V."
EU_UUID = "3f6c2a1e-8b4d-4c7a-9e25-71d0b6a4c9f3"
EU_NUMBER = "EMEA/H/C/006123"
EU_INDICATION = "Plaque psoriasis"
EU_SUBSTANCE = [("substance", "quelarstat"), ("manufacturer", "Castellan Fine Chemicals S.p.A.")]
EU_PRODUCT_ATTRS = [("product-name", "Zorvanta"), ("dosageform", "film-coated tablet"),
                    ("manufacturer", "Norbridge Pharma B.V.")]

EU_DS = "m3/32-body-data/32s-drug-sub/substance-quelarstat-castellan"
EU_DP = "m3/32-body-data/32p-drug-prod/product-zorvanta-tablets"
EU_M5 = "m5/53-clin-stud-rep/535-rep-effic-safety-stud/plaque-psoriasis"
EU_REGIONAL = "m1/eu"


def eu_regional_ref(seq, lid):
    return f"../../../{seq}/m1/eu/eu-regional.xml#{lid}"


def eu_envelope(seq, sub_type, unit, related, description, tracking):
    return E("eu-envelope", children=[E("envelope", [("country", "ema")], [
        E("identifier", text=EU_UUID),
        E("submission", [("type", sub_type)], [
            E("number", text=tracking),
            E("procedure-tracking", children=[E("number", text=EU_NUMBER)]),
        ]),
        E("submission-unit", [("type", unit)]),
        E("applicant", text=EU_APPLICANT),
        E("agency", [("code", "EU-EMA")]),
        E("procedure", [("type", "centralised")]),
        E("invented-name", text="Zorvanta"),
        E("inn", text="quelarstat"),
        E("sequence", text=seq),
        E("related-sequence", text=related),
        E("submission-description", text=description),
    ])])


def eu_write_regional(s, envelope, m1_sections):
    root = E("eu:eu-backbone", [("xmlns:eu", "http://europa.eu.int"),
                                ("xmlns:xlink", XLINK_ECTD), ("dtd-version", "3.1")],
             [envelope, E("m1-eu", children=m1_sections)])
    data = xml_document(root, "eu:eu-backbone", "../../util/dtd/eu-regional.dtd")
    s.write(f"{EU_REGIONAL}/eu-regional.xml", data)
    return s.leaf(f"eu-{s.number}-regional", "EU regional Module 1", "m1/eu/eu-regional.xml",
                  data=data, app_version=None)


def eu_ema(*leaves):
    return E("specific", [("country", "ema")], leaves)


def eu_pi(s, lang, lid, title, op="new", modified=None, body=()):
    href = f"13-pi/131-spclabelpl/ema/{lang}/ema-combined-{lang}.pdf"
    doc = PdfDoc(title, "1.3.1 SmPC, Labelling and Package Leaflet", body, pages=2)
    return E("pi-doc", [("xml:lang", lang), ("type", "combined"), ("country", "ema")],
             [s.leaf(lid, title, href, doc, container=EU_REGIONAL, op=op, modified=modified)])


def eu_m2(*sections):
    return E("m2-common-technical-document-summaries", children=sections)


def eu_m3(*sections):
    return E("m3-quality", children=[E("m3-2-body-of-data", children=sections)])


def eu_ds(*sections):
    return E("m3-2-s-drug-substance", EU_SUBSTANCE, sections)


def eu_dp(*sections):
    return E("m3-2-p-drug-product", EU_PRODUCT_ATTRS, sections)


def eu_m5(*sections):
    return E("m5-clinical-study-reports", children=[E("m5-3-clinical-study-reports", children=[
        E("m5-3-5-reports-of-efficacy-and-safety-studies", [("indication", EU_INDICATION)],
          sections)])])


def build_eu(app, dtd_dir):
    eu_dtds = [(dtd_dir / "eu-m1-3.1.1/dtd" / n, n) for n in
               ("ich-ectd-3-2.dtd", "eu-regional.dtd", "eu-envelope.mod", "eu-leaf.mod")]

    # ---- 0000: initial marketing authorisation application ----
    s = Sequence(app, "0000", "2024-03-04")
    s.copy_dtds(eu_dtds)
    regional = eu_write_regional(s, eu_envelope(
        "0000", "maa", "initial", "0000",
        "Initial marketing authorisation application for Zorvanta", EU_NUMBER), [
        E("m1-0-cover", children=[eu_ema(s.leaf(
            "eu-0000-cover", "Cover letter", "10-cover/ema/ema-cover.pdf",
            PdfDoc("Cover letter - initial marketing authorisation application", "1.0 Cover Letter",
                   ["Norbridge Pharma B.V. submits the initial marketing authorisation application "
                    "for Zorvanta (quelarstat) 10 mg and 20 mg film-coated tablets under the "
                    "centralised procedure."]), container=EU_REGIONAL))]),
        E("m1-2-form", children=[eu_ema(s.leaf(
            "eu-0000-form", "Application form", "12-form/ema/ema-form.pdf",
            PdfDoc("Application form", "1.2 Application Form", pages=2), container=EU_REGIONAL))]),
        E("m1-3-pi", children=[E("m1-3-1-spc-label-pl", children=[
            eu_pi(s, "en", "eu-0000-pi-en", "Product information - English",
                  body=["Proposed summary of product characteristics, Annex II, labelling and "
                        "package leaflet in English."])])]),
        E("m1-8-pharmacovigilance", children=[E("m1-8-2-risk-management-system", children=[
            s.leaf("eu-0000-rmp", "EU risk management plan version 1.0",
                   "18-pharmacovigilance/182-riskmgt/ema-rmp.pdf",
                   PdfDoc("EU risk management plan version 1.0", "1.8.2 Risk Management Plan",
                          pages=2), container=EU_REGIONAL)])]),
    ])
    s.write_index([
        E("m1-administrative-information-and-prescribing-information", children=[regional]),
        eu_m2(
            E("m2-3-quality-overall-summary", children=[
                E("m2-3-introduction", children=[s.leaf(
                    "eu-0000-qos-intro", "Introduction", "m2/23-qos/introduction.pdf",
                    PdfDoc("Quality overall summary - introduction", "2.3 Introduction"))]),
                E("m2-3-s-drug-substance", EU_SUBSTANCE, [s.leaf(
                    "eu-0000-qos-s", "Drug substance - quelarstat", "m2/23-qos/drug-substance.pdf",
                    PdfDoc("Quality overall summary - drug substance", "2.3.S Drug Substance",
                           pages=2))]),
                E("m2-3-p-drug-product", EU_PRODUCT_ATTRS, [s.leaf(
                    "eu-0000-qos-p", "Drug product - Zorvanta film-coated tablets",
                    "m2/23-qos/drug-product.pdf",
                    PdfDoc("Quality overall summary - drug product", "2.3.P Drug Product",
                           pages=2))]),
            ]),
            E("m2-5-clinical-overview", children=[s.leaf(
                "eu-0000-clin-over", "Clinical overview", "m2/25-clin-over/clinical-overview.pdf",
                PdfDoc("Clinical overview", "2.5 Clinical Overview",
                       ["Quelarstat was studied in adults with moderate to severe plaque psoriasis. "
                        "The pivotal evidence comes from the placebo-controlled study ZV-301.",
                        "Efficacy and safety results are summarised below; the full study report "
                        "is in Module 5."], pages=2,
                       link=("Study ZV-301 clinical study report (Module 5.3.5.1)",
                             "../../" + EU_M5 + "/5351-stud-rep-contr/zv-301/zv-301-report-body.pdf",
                             "GoToR")))]),
            E("m2-7-clinical-summary", children=[
                E("m2-7-3-summary-of-clinical-efficacy", [("indication", EU_INDICATION)], [s.leaf(
                    "eu-0000-sce", "Summary of clinical efficacy - plaque psoriasis",
                    "m2/27-clin-sum/summary-clin-efficacy-plaque-psoriasis.pdf",
                    PdfDoc("Summary of clinical efficacy - plaque psoriasis",
                           "2.7.3 Summary of Clinical Efficacy"))]),
                E("m2-7-4-summary-of-clinical-safety", children=[s.leaf(
                    "eu-0000-scs", "Summary of clinical safety", "m2/27-clin-sum/summary-clin-safety.pdf",
                    PdfDoc("Summary of clinical safety", "2.7.4 Summary of Clinical Safety"))]),
            ]),
        ),
        eu_m3(
            eu_ds(
                E("m3-2-s-1-general-information", children=[
                    E("m3-2-s-1-1-nomenclature", children=[s.leaf(
                        "eu-0000-s11", "Nomenclature",
                        EU_DS + "/32s1-gen-info/nomenclature.pdf",
                        PdfDoc("Nomenclature - quelarstat", "3.2.S.1.1 Nomenclature"))])]),
                E("m3-2-s-4-control-of-drug-substance", children=[
                    E("m3-2-s-4-1-specification", children=[s.leaf(
                        "eu-0000-s41", "Specification",
                        EU_DS + "/32s4-contr-drug-sub/32s41-spec/specification.pdf",
                        PdfDoc("Specification - quelarstat", "3.2.S.4.1 Specification"))])]),
            ),
            eu_dp(
                E("m3-2-p-1-description-and-composition-of-the-drug-product", children=[s.leaf(
                    "eu-0000-p1", "Description and composition",
                    EU_DP + "/32p1-desc-comp/description-and-composition.pdf",
                    PdfDoc("Description and composition of the drug product",
                           "3.2.P.1 Description and Composition"))]),
                E("m3-2-p-3-manufacture", children=[E("m3-2-p-3-1-manufacturers", children=[
                    s.leaf("eu-0000-p31-main", "Manufacturers - Norbridge Pharma, Leiden",
                           EU_DP + "/32p3-manuf/manufacturers-leiden.pdf",
                           PdfDoc("Manufacturers - Norbridge Pharma, Leiden", "3.2.P.3.1 Manufacturers")),
                    s.leaf("eu-0000-p31-alt", "Manufacturers - alternative packaging site Valmont",
                           EU_DP + "/32p3-manuf/manufacturers-valmont.pdf",
                           PdfDoc("Manufacturers - alternative packaging site Valmont",
                                  "3.2.P.3.1 Manufacturers")),
                ])]),
                E("m3-2-p-5-control-of-drug-product", children=[
                    E("m3-2-p-5-1-specifications", children=[s.leaf(
                        "eu-0000-p51", "Specifications",
                        EU_DP + "/32p5-contr-drug-prod/32p51-spec/specifications.pdf",
                        PdfDoc("Specifications - Zorvanta film-coated tablets",
                               "3.2.P.5.1 Specifications"))])]),
            ),
        ),
        eu_m5(E("m5-3-5-1-study-reports-of-controlled-clinical-studies-pertinent-to-the-claimed-indication",
                children=[E("node-extension", children=[
                    E("title", text="Study ZV-301"),
                    s.leaf("eu-0000-zv301-synopsis", "ZV-301 synopsis",
                           EU_M5 + "/5351-stud-rep-contr/zv-301/zv-301-synopsis.pdf",
                           PdfDoc("Study ZV-301 - synopsis", "5.3.5.1 Study Reports of Controlled "
                                  "Clinical Studies")),
                    s.leaf("eu-0000-zv301-body", "ZV-301 clinical study report",
                           EU_M5 + "/5351-stud-rep-contr/zv-301/zv-301-report-body.pdf",
                           PdfDoc("Study ZV-301 - clinical study report",
                                  "5.3.5.1 Study Reports of Controlled Clinical Studies",
                                  ["A randomised, double-blind, placebo-controlled, 16-week study of "
                                   "quelarstat 10 mg and 20 mg once daily in adults with moderate to "
                                   "severe plaque psoriasis."], pages=2)),
                ])])),
    ])

    # ---- 0001: responses to the day 120 list of questions ----
    s = Sequence(app, "0001", "2024-07-15")
    s.copy_dtds(eu_dtds)
    regional = eu_write_regional(s, eu_envelope(
        "0001", "maa", "response", "0000", "Responses to the day 120 list of questions", EU_NUMBER), [
        E("m1-0-cover", children=[eu_ema(s.leaf(
            "eu-0001-cover", "Cover letter", "10-cover/ema/ema-cover.pdf",
            PdfDoc("Cover letter - responses to the day 120 list of questions", "1.0 Cover Letter"),
            container=EU_REGIONAL))]),
        E("m1-responses", children=[eu_ema(s.leaf(
            "eu-0001-resp-d120", "Responses to the day 120 list of questions",
            "responses/ema/responses-d120.pdf",
            PdfDoc("Responses to the day 120 list of questions", "1 Responses to Questions", pages=2),
            container=EU_REGIONAL))]),
    ])
    s.write_index([
        E("m1-administrative-information-and-prescribing-information", children=[regional]),
        eu_m2(E("m2-5-clinical-overview", children=[s.leaf(
            "eu-0001-clin-over-add", "Clinical overview - addendum (day 120 responses)",
            "m2/25-clin-over/clinical-overview-addendum.pdf",
            PdfDoc("Clinical overview - addendum (day 120 responses)", "2.5 Clinical Overview",
                   ["This addendum answers the clinical questions of the day 120 list and adds "
                    "the 52-week follow-up of study ZV-301."],
                   link=("Study ZV-301 synopsis (sequence 0000)",
                         "../../../0000/" + EU_M5 + "/5351-stud-rep-contr/zv-301/zv-301-synopsis.pdf",
                         "Launch")),
            op="append", modified=index_ref("0000", "eu-0000-clin-over"))])),
        eu_m3(
            eu_ds(E("m3-2-s-4-control-of-drug-substance", children=[
                E("m3-2-s-4-1-specification", children=[s.leaf(
                    "eu-0001-s41", "Specification (revised limits for impurity B)",
                    EU_DS + "/32s4-contr-drug-sub/32s41-spec/specification.pdf",
                    PdfDoc("Specification - quelarstat (revised limits for impurity B)",
                           "3.2.S.4.1 Specification"),
                    op="replace", modified=index_ref("0000", "eu-0000-s41"))]),
                E("m3-2-s-4-3-validation-of-analytical-procedures", children=[s.leaf(
                    "eu-0001-s43", "Validation of the impurity method",
                    EU_DS + "/32s4-contr-drug-sub/32s43-val-analyt-proc/validation-impurity-method.pdf",
                    PdfDoc("Validation of the impurity method",
                           "3.2.S.4.3 Validation of Analytical Procedures"))]),
            ])),
            eu_dp(E("m3-2-p-5-control-of-drug-product", children=[
                E("m3-2-p-5-6-justification-of-specifications", children=[s.leaf(
                    "eu-0001-p56", "Justification of specifications",
                    EU_DP + "/32p5-contr-drug-prod/32p56-justif-spec/justification-of-specifications.pdf",
                    PdfDoc("Justification of specifications",
                           "3.2.P.5.6 Justification of Specifications"))])])),
        ),
    ])

    # ---- 0002: responses to the day 180 list of outstanding issues ----
    s = Sequence(app, "0002", "2024-10-21")
    s.copy_dtds(eu_dtds)
    regional = eu_write_regional(s, eu_envelope(
        "0002", "maa", "response", "0000",
        "Responses to the day 180 list of outstanding issues and product information translations",
        EU_NUMBER), [
        E("m1-0-cover", children=[eu_ema(s.leaf(
            "eu-0002-cover", "Cover letter", "10-cover/ema/ema-cover.pdf",
            PdfDoc("Cover letter - responses to the day 180 list of outstanding issues",
                   "1.0 Cover Letter"), container=EU_REGIONAL))]),
        E("m1-3-pi", children=[E("m1-3-1-spc-label-pl", children=[
            eu_pi(s, "en", "eu-0002-pi-en", "Product information - English (day 180)",
                  op="replace", modified=eu_regional_ref("0000", "eu-0000-pi-en")),
            eu_pi(s, "de", "eu-0002-pi-de", "Produktinformation - Deutsch",
                  body=["Zusammenfassung der Merkmale des Arzneimittels, Anhang II, "
                        "Etikettierung und Packungsbeilage."]),
            eu_pi(s, "fr", "eu-0002-pi-fr", "Information sur le produit - Fran\u00e7ais",
                  body=["R\u00e9sum\u00e9 des caract\u00e9ristiques du produit, annexe II, "
                        "\u00e9tiquetage et notice."]),
        ])]),
        E("m1-responses", children=[eu_ema(s.leaf(
            "eu-0002-resp-d180", "Responses to the day 180 list of outstanding issues",
            "responses/ema/responses-d180.pdf",
            PdfDoc("Responses to the day 180 list of outstanding issues", "1 Responses to Questions"),
            container=EU_REGIONAL))]),
    ])
    s.write_index([
        E("m1-administrative-information-and-prescribing-information", children=[regional]),
        eu_m3(
            eu_ds(E("m3-2-s-4-control-of-drug-substance", children=[
                E("m3-2-s-4-1-specification", children=[s.leaf(
                    "eu-0002-s41", "Specification (limits agreed at day 180)",
                    EU_DS + "/32s4-contr-drug-sub/32s41-spec/specification.pdf",
                    PdfDoc("Specification - quelarstat (limits agreed at day 180)",
                           "3.2.S.4.1 Specification"),
                    op="replace", modified=index_ref("0001", "eu-0001-s41"))])])),
            eu_dp(E("m3-2-p-3-manufacture", children=[E("m3-2-p-3-1-manufacturers", children=[
                s.leaf("eu-0002-p31-alt-del", "Manufacturers - alternative packaging site Valmont",
                       op="delete", modified=index_ref("0000", "eu-0000-p31-alt"))])])),
        ),
    ])

    # ---- 0003: type II variation after approval ----
    s = Sequence(app, "0003", "2025-06-02")
    s.copy_dtds(eu_dtds)
    tracking = EU_NUMBER + "/II/0001"
    regional = eu_write_regional(s, eu_envelope(
        "0003", "var-type2", "initial", "0003",
        "Type II variation: update of sections 4.8 and 5.1 of the SmPC with long-term data "
        "from study ZV-305", tracking), [
        E("m1-0-cover", children=[eu_ema(s.leaf(
            "eu-0003-cover", "Cover letter", "10-cover/ema/ema-cover.pdf",
            PdfDoc("Cover letter - type II variation " + tracking, "1.0 Cover Letter"),
            container=EU_REGIONAL))]),
        E("m1-2-form", children=[eu_ema(s.leaf(
            "eu-0003-form", "Variation application form", "12-form/ema/ema-form.pdf",
            PdfDoc("Variation application form", "1.2 Application Form"), container=EU_REGIONAL))]),
        E("m1-3-pi", children=[E("m1-3-1-spc-label-pl", children=[
            eu_pi(s, "en", "eu-0003-pi-en", "Product information - English (variation II/0001)",
                  op="replace", modified=eu_regional_ref("0002", "eu-0002-pi-en")),
            eu_pi(s, "de", "eu-0003-pi-de", "Produktinformation - Deutsch (Variation II/0001)",
                  op="replace", modified=eu_regional_ref("0002", "eu-0002-pi-de")),
            eu_pi(s, "fr", "eu-0003-pi-fr", "Information sur le produit - Fran\u00e7ais (variation II/0001)",
                  op="replace", modified=eu_regional_ref("0002", "eu-0002-pi-fr")),
        ])]),
    ])
    s.write_index([
        E("m1-administrative-information-and-prescribing-information", children=[regional]),
        eu_m2(
            E("m2-5-clinical-overview", children=[s.leaf(
                "eu-0003-clin-over-zv305", "Clinical overview - addendum for variation II/0001",
                "m2/25-clin-over/clinical-overview-addendum-zv-305.pdf",
                PdfDoc("Clinical overview - addendum for variation II/0001", "2.5 Clinical Overview",
                       ["Long-term safety and maintenance of response over 104 weeks in the open-label "
                        "extension study ZV-305."]))]),
            E("m2-7-clinical-summary", children=[
                E("m2-7-4-summary-of-clinical-safety", children=[s.leaf(
                    "eu-0003-scs", "Summary of clinical safety (including ZV-305)",
                    "m2/27-clin-sum/summary-clin-safety.pdf",
                    PdfDoc("Summary of clinical safety (including ZV-305)",
                           "2.7.4 Summary of Clinical Safety", pages=2),
                    op="replace", modified=index_ref("0000", "eu-0000-scs"))])]),
        ),
        eu_m3(eu_ds(E("m3-2-s-1-general-information", children=[
            E("m3-2-s-1-2-structure", children=[s.leaf(
                "eu-0003-s12-figure", "Structure of quelarstat (figure)",
                EU_DS + "/32s1-gen-info/structure.png", data=build_structure_png(),
                app_version=None)])]))),
        eu_m5(E("m5-3-5-1-study-reports-of-controlled-clinical-studies-pertinent-to-the-claimed-indication",
                children=[E("node-extension", children=[
                    # Same title as the 0000 node extension, so the dataset shows next to the report.
                    E("title", text="Study ZV-301"),
                    s.leaf("eu-0003-zv301-sdtm-dm", "ZV-301 SDTM demographics (DM) dataset",
                           "m5/datasets/zv-301/tabulations/sdtm/dm.xpt",
                           data=build_xpt("DM", "Demographics", ZV301_DM_COLUMNS, ZV301_DM_ROWS,
                                          s.date), app_version=None),
                ])]),
              E("m5-3-5-2-study-reports-of-uncontrolled-clinical-studies", children=[s.leaf(
                  "eu-0003-zv305-body", "ZV-305 clinical study report",
                  EU_M5 + "/5352-stud-rep-uncontr/zv-305/zv-305-report-body.pdf",
                  PdfDoc("Study ZV-305 - clinical study report",
                         "5.3.5.2 Study Reports of Uncontrolled Clinical Studies",
                         ["An open-label, 104-week extension study of quelarstat in adults with "
                          "plaque psoriasis who completed study ZV-301."], pages=2))])),
    ])


# --------------------------------------------------------------------------
# US application: NDA 219876, Lumotrel (bexaprolan)
# --------------------------------------------------------------------------

US_PRODUCT = "Lumotrel (bexaprolan) tablets, 5 mg and 10 mg"
US_APPLICANT = "Halvern Therapeutics, Inc."
US_APP_NUMBER = "219876"
US_INDICATION = "Generalized anxiety disorder"
US_SUBSTANCE = [("substance", "bexaprolan hydrochloride"), ("manufacturer", "Orsini Chemical Co.")]
US_PRODUCT_ATTRS = [("product-name", "Lumotrel"), ("dosageform", "tablet"),
                    ("manufacturer", "Halvern Therapeutics, Inc.")]
US_DS = "m3/32-body-data/32s-drug-sub/bexaprolan-hydrochloride-orsini"
US_DP = "m3/32-body-data/32p-drug-prod/lumotrel-tablets"
US_STUDY = "m5/53-clin-stud-rep/535-rep-effic-safety-stud/gad/5351-stud-rep-contr/htx-302"
US_REGIONAL = "m1/us"


def us_regional_ref(seq, lid):
    return f"../../../{seq}/m1/us/us-regional.xml#{lid}"


def us_write_regional(s, submission_id, submission_type, sub_type, description, form_leaves,
                      m1_sections):
    admin = E("admin", children=[
        E("applicant-info", children=[
            E("id", text="079412358"),
            E("company-name", text=US_APPLICANT),
            E("submission-description", text=description),
            E("applicant-contacts", children=[E("applicant-contact", children=[
                E("applicant-contact-name", [("applicant-contact-type", "fdaact1")],
                  text="Dana Whitfield"),
                E("telephones", children=[
                    E("telephone", [("telephone-number-type", "fdatnt1")], text="+1-609-555-0142")]),
                E("emails", children=[E("email", text="regulatory@halvern.example")]),
            ])]),
        ]),
        E("application-set", children=[E("application", [("application-containing-files", "true")], [
            E("application-information", children=[
                E("application-number", [("application-type", "fdaat1")], text=US_APP_NUMBER)]),
            E("submission-information", children=[
                E("submission-id", [("submission-type", submission_type)], text=submission_id),
                E("sequence-number", [("submission-sub-type", sub_type)], text=s.number),
                E("form", [("form-type", "fdaft2")], form_leaves) if form_leaves else None,
            ]),
        ])]),
    ])
    root = E("fda-regional:fda-regional", [("xmlns:fda-regional", "http://www.ich.org/fda"),
                                          ("xmlns:xlink", XLINK_ECTD), ("dtd-version", "3.3")],
             [admin, E("m1-regional", children=m1_sections)])
    data = xml_document(root, "fda-regional:fda-regional", "../../util/dtd/us-regional-v3-3.dtd")
    s.write(f"{US_REGIONAL}/us-regional.xml", data)
    return s.leaf(f"us-{s.number}-regional", "US regional Module 1", "m1/us/us-regional.xml",
                  data=data, app_version=None)


def us_cover(s, title):
    return E("m1-2-cover-letters", children=[s.leaf(
        f"us-{s.number}-cover", "Cover letter", "cover-letter.pdf",
        PdfDoc(title, "1.2 Cover Letter"), container=US_REGIONAL)])


def us_form(s, title):
    return [s.leaf(f"us-{s.number}-356h", "Form FDA 356h", "fda-form-356h.pdf",
                   PdfDoc(title, "1.1 Forms - Form FDA 356h", pages=2), container=US_REGIONAL)]


def us_m3(*sections):
    return E("m3-quality", children=[E("m3-2-body-of-data", children=sections)])


def us_ds(*sections):
    return E("m3-2-s-drug-substance", US_SUBSTANCE, sections)


def us_dp(*sections):
    return E("m3-2-p-drug-product", US_PRODUCT_ATTRS, sections)


def write_stf(folder, study_id, title, categories, documents):
    """An ICH study tagging file 2.2 in folder; documents are (leaf ID, title, file tag)."""
    up = rel_to_root(folder)
    root = E("ectd:study", [("xmlns:ectd", "http://www.ich.org/ectd"), ("xmlns:xlink", XLINK_W3C),
                            ("xml:lang", "en"), ("dtd-version", "2.2")], [
        E("study-identifier", children=[E("title", text=title), E("study-id", text=study_id)]
          + [E("category", [("name", n), ("info-type", "ich")], text=v) for n, v in categories]),
        E("study-document", children=[
            E("doc-content", [("xlink:href", f"{up}index.xml#{lid}")],
              [E("title", text=doc_title), E("file-tag", [("name", tag), ("info-type", "ich")])])
            for lid, doc_title, tag in documents]),
    ])
    return xml_document(root, "ectd:study", f"{up}util/dtd/ich-stf-v2-2.dtd")


def build_us(app, dtd_dir):
    us_dtds = [(dtd_dir / "ich/ich-ectd-3-2.dtd", "ich-ectd-3-2.dtd"),
               (dtd_dir / "us-m1-3.3/dtd/us-regional-v3-3.dtd", "us-regional-v3-3.dtd"),
               (dtd_dir / "ich/ich-stf-v2-2.dtd", "ich-stf-v2-2.dtd")]
    study_title = ("A Randomized, Double-Blind, Placebo-Controlled, 12-Week Study of Bexaprolan "
                   "in Adults with Generalized Anxiety Disorder")

    # ---- 0000: original application ----
    s = Sequence(app, "0000", "2024-02-12")
    s.copy_dtds(us_dtds)
    regional = us_write_regional(
        s, "0000", "fdast1", "fdasst3", "Original new drug application for Lumotrel",
        us_form(s, "Form FDA 356h - original application"), [
            us_cover(s, "Cover letter - original new drug application"),
            E("m1-3-administrative-information", children=[
                E("m1-3-2-field-copy-certification", children=[s.leaf(
                    "us-0000-field-copy", "Field copy certification", "field-copy-certification.pdf",
                    PdfDoc("Field copy certification", "1.3.2 Field Copy Certification"),
                    container=US_REGIONAL)]),
                E("m1-3-3-debarment-certification", children=[s.leaf(
                    "us-0000-debarment", "Debarment certification", "debarment-certification.pdf",
                    PdfDoc("Debarment certification", "1.3.3 Debarment Certification"),
                    container=US_REGIONAL)]),
            ]),
            E("m1-14-labeling", children=[E("m1-14-1-draft-labeling", children=[
                E("m1-14-1-3-draft-labeling-text", children=[s.leaf(
                    "us-0000-draft-label", "Draft labeling text", "draft-labeling-text.pdf",
                    PdfDoc("Draft labeling text - prescribing information",
                           "1.14.1.3 Draft Labeling Text", pages=2), container=US_REGIONAL)])])]),
        ])
    stf_folder = US_STUDY
    synopsis_id, body_id = "us-0000-htx302-synopsis", "us-0000-htx302-body"
    stf = write_stf(stf_folder, "HTX-302", study_title,
                    [("type-of-control", "placebo"), ("route-of-admin", "oral")],
                    [(synopsis_id, "HTX-302 synopsis", "synopsis"),
                     (body_id, "HTX-302 clinical study report", "study-report-body")])
    s.write_index([
        E("m1-administrative-information-and-prescribing-information", children=[regional]),
        E("m2-common-technical-document-summaries", children=[
            E("m2-3-quality-overall-summary", children=[
                E("m2-3-s-drug-substance", US_SUBSTANCE, [s.leaf(
                    "us-0000-qos-s", "Quality overall summary - drug substance",
                    "m2/23-qos/qos-drug-substance.pdf",
                    PdfDoc("Quality overall summary - drug substance", "2.3.S Drug Substance"))]),
                E("m2-3-p-drug-product", US_PRODUCT_ATTRS, [s.leaf(
                    "us-0000-qos-p", "Quality overall summary - drug product",
                    "m2/23-qos/qos-drug-product.pdf",
                    PdfDoc("Quality overall summary - drug product", "2.3.P Drug Product"))]),
            ]),
            E("m2-5-clinical-overview", children=[s.leaf(
                "us-0000-clin-over", "Clinical overview", "m2/25-clin-over/clinical-overview.pdf",
                PdfDoc("Clinical overview", "2.5 Clinical Overview",
                       ["Bexaprolan was evaluated in adults with generalized anxiety disorder. "
                        "Study HTX-302 is the pivotal placebo-controlled trial."], pages=2,
                       link=("Study HTX-302 clinical study report (Module 5.3.5.1)",
                             "../../" + US_STUDY + "/htx-302-report-body.pdf", "GoToR")))]),
            E("m2-7-clinical-summary", children=[
                E("m2-7-3-summary-of-clinical-efficacy", [("indication", US_INDICATION)], [s.leaf(
                    "us-0000-sce", "Summary of clinical efficacy - generalized anxiety disorder",
                    "m2/27-clin-sum/summary-clin-efficacy-gad.pdf",
                    PdfDoc("Summary of clinical efficacy - generalized anxiety disorder",
                           "2.7.3 Summary of Clinical Efficacy"))])]),
        ]),
        us_m3(
            us_ds(E("m3-2-s-4-control-of-drug-substance", children=[
                E("m3-2-s-4-1-specification", children=[s.leaf(
                    "us-0000-s41", "Specification",
                    US_DS + "/32s4-contr-drug-sub/32s41-spec/specification.pdf",
                    PdfDoc("Specification - bexaprolan hydrochloride", "3.2.S.4.1 Specification"))])])),
            us_dp(
                E("m3-2-p-1-description-and-composition-of-the-drug-product", children=[s.leaf(
                    "us-0000-p1", "Description and composition",
                    US_DP + "/32p1-desc-comp/description-and-composition.pdf",
                    PdfDoc("Description and composition of the drug product",
                           "3.2.P.1 Description and Composition"))]),
                E("m3-2-p-5-control-of-drug-product", children=[
                    E("m3-2-p-5-1-specifications", children=[s.leaf(
                        "us-0000-p51", "Specifications",
                        US_DP + "/32p5-contr-drug-prod/32p51-spec/specifications.pdf",
                        PdfDoc("Specifications - Lumotrel tablets", "3.2.P.5.1 Specifications"))])]),
            ),
        ),
        E("m5-clinical-study-reports", children=[E("m5-3-clinical-study-reports", children=[
            E("m5-3-5-reports-of-efficacy-and-safety-studies", [("indication", US_INDICATION)], [
                E("m5-3-5-1-study-reports-of-controlled-clinical-studies-pertinent-to-the-claimed-"
                  "indication", children=[
                    s.leaf("us-0000-htx302-stf", "Study tagging file HTX-302",
                           stf_folder + "/stf-htx-302.xml",
                           data=stf, app_version=None),
                    s.leaf(synopsis_id, "HTX-302 synopsis", US_STUDY + "/htx-302-synopsis.pdf",
                           PdfDoc("Study HTX-302 - synopsis", "5.3.5.1 Study Reports of Controlled "
                                  "Clinical Studies")),
                    s.leaf(body_id, "HTX-302 clinical study report", US_STUDY + "/htx-302-report-body.pdf",
                           PdfDoc("Study HTX-302 - clinical study report",
                                  "5.3.5.1 Study Reports of Controlled Clinical Studies",
                                  [study_title + "."], pages=2)),
                ])])])]),
    ])

    # ---- 0001: amendment answering an information request ----
    s = Sequence(app, "0001", "2024-05-20")
    s.copy_dtds(us_dtds)
    regional = us_write_regional(
        s, "0000", "fdast1", "fdasst4", "Amendment: response to the information request of 2024-04-30",
        us_form(s, "Form FDA 356h - amendment"), [
            us_cover(s, "Cover letter - amendment to the original application"),
            E("m1-11-information-amendment-information-not-covered-under-modules-2-to-5", children=[
                E("m1-11-1-quality-information-amendment", children=[s.leaf(
                    "us-0001-ir-response", "Response to information request (quality)",
                    "ir-response-quality.pdf",
                    PdfDoc("Response to information request of 2024-04-30 (quality)",
                           "1.11.1 Quality Information Amendment"), container=US_REGIONAL)])]),
        ])
    s.write_index([
        E("m1-administrative-information-and-prescribing-information", children=[regional]),
        E("m2-common-technical-document-summaries", children=[
            E("m2-5-clinical-overview", children=[s.leaf(
                "us-0001-clin-over-add", "Clinical overview - addendum",
                "m2/25-clin-over/clinical-overview-addendum.pdf",
                PdfDoc("Clinical overview - addendum", "2.5 Clinical Overview",
                       ["Additional subgroup analyses of study HTX-302 requested by the division."]),
                op="append", modified=index_ref("0000", "us-0000-clin-over"))])]),
        us_m3(
            us_ds(E("m3-2-s-4-control-of-drug-substance", children=[
                E("m3-2-s-4-1-specification", children=[s.leaf(
                    "us-0001-s41", "Specification (tightened assay limits)",
                    US_DS + "/32s4-contr-drug-sub/32s41-spec/specification.pdf",
                    PdfDoc("Specification - bexaprolan hydrochloride (tightened assay limits)",
                           "3.2.S.4.1 Specification"),
                    op="replace", modified=index_ref("0000", "us-0000-s41"))]),
                E("m3-2-s-4-4-batch-analyses", children=[s.leaf(
                    "us-0001-s44", "Batch analyses",
                    US_DS + "/32s4-contr-drug-sub/32s44-batch-analys/batch-analyses.pdf",
                    PdfDoc("Batch analyses - bexaprolan hydrochloride", "3.2.S.4.4 Batch Analyses"))]),
            ])),
        ),
    ])

    # ---- 0002: second amendment ----
    s = Sequence(app, "0002", "2024-08-26")
    s.copy_dtds(us_dtds)
    regional = us_write_regional(
        s, "0000", "fdast1", "fdasst4", "Amendment: final drug substance specification", [], [
            us_cover(s, "Cover letter - second amendment to the original application"),
            E("m1-3-administrative-information", children=[
                E("m1-3-2-field-copy-certification", children=[s.leaf(
                    "us-0002-field-copy-del", "Field copy certification", container=US_REGIONAL,
                    op="delete", modified=us_regional_ref("0000", "us-0000-field-copy"))])]),
        ])
    s.write_index([
        E("m1-administrative-information-and-prescribing-information", children=[regional]),
        us_m3(
            us_ds(E("m3-2-s-4-control-of-drug-substance", children=[
                E("m3-2-s-4-1-specification", children=[s.leaf(
                    "us-0002-s41", "Specification (final)",
                    US_DS + "/32s4-contr-drug-sub/32s41-spec/specification.pdf",
                    PdfDoc("Specification - bexaprolan hydrochloride (final)", "3.2.S.4.1 Specification"),
                    op="replace", modified=index_ref("0001", "us-0001-s41"))])])),
            us_dp(E("m3-2-p-1-description-and-composition-of-the-drug-product", children=[s.leaf(
                "us-0002-p1-del", "Description and composition", op="delete",
                modified=index_ref("0000", "us-0000-p1"))])),
        ),
    ])

    # ---- 0003: labeling supplement after approval ----
    s = Sequence(app, "0003", "2025-03-10")
    s.copy_dtds(us_dtds)
    regional = us_write_regional(
        s, "0003", "fdast4", "fdasst3", "Labeling supplement: updated adverse reactions section",
        us_form(s, "Form FDA 356h - labeling supplement"), [
            us_cover(s, "Cover letter - labeling supplement"),
            E("m1-14-labeling", children=[E("m1-14-1-draft-labeling", children=[
                E("m1-14-1-2-annotated-draft-labeling-text", children=[s.leaf(
                    "us-0003-annotated-label", "Annotated draft labeling text",
                    "annotated-draft-labeling-text.pdf",
                    PdfDoc("Annotated draft labeling text", "1.14.1.2 Annotated Draft Labeling Text",
                           pages=2), container=US_REGIONAL)]),
                E("m1-14-1-3-draft-labeling-text", children=[s.leaf(
                    "us-0003-draft-label", "Draft labeling text (adverse reactions update)",
                    "draft-labeling-text.pdf",
                    PdfDoc("Draft labeling text - prescribing information (adverse reactions update)",
                           "1.14.1.3 Draft Labeling Text", pages=2), container=US_REGIONAL,
                    op="replace", modified=us_regional_ref("0000", "us-0000-draft-label"))]),
            ])]),
        ])
    s.write_index([
        E("m1-administrative-information-and-prescribing-information", children=[regional]),
    ])


# --------------------------------------------------------------------------
# Self-check: hrefs, checksums, lifecycle targets, STF links, PDF links
# --------------------------------------------------------------------------

def _leaves(path):
    return [el for el in ET.parse(path).iter() if el.tag == "leaf"]


def self_check(app):
    problems = []
    xl = "{%s}" % XLINK_ECTD
    for seq_dir in sorted(p for p in app.folder.iterdir() if (p / "index.xml").exists()):
        index = seq_dir / "index.xml"
        if (seq_dir / "index-md5.txt").read_text() != md5(index.read_bytes()):
            problems.append(f"{index}: index-md5.txt does not match")
        files = [index] + sorted(seq_dir.glob("m1/*/*-regional.xml"))
        for xml_file in files:
            for leaf in _leaves(xml_file):
                lid, href = leaf.get("ID"), leaf.get(xl + "href")
                if href:
                    target = xml_file.parent / href
                    if not target.exists():
                        problems.append(f"{xml_file}: {lid}: missing {href}")
                    elif md5(target.read_bytes()) != leaf.get("checksum"):
                        problems.append(f"{xml_file}: {lid}: checksum mismatch")
                    if target.name.startswith("stf-"):
                        for dc in ET.parse(target).iter("doc-content"):
                            ref = dc.get("{%s}href" % XLINK_W3C)
                            ref_file, ref_id = ref.split("#")
                            ids = {x.get("ID") for x in _leaves(target.parent / ref_file)}
                            if ref_id not in ids:
                                problems.append(f"{target}: dangling {ref}")
                mod = leaf.get("modified-file")
                if mod:
                    ref_file, ref_id = mod.split("#")
                    ref_path = xml_file.parent / ref_file
                    if not ref_path.exists() or ref_id not in {x.get("ID") for x in _leaves(ref_path)}:
                        problems.append(f"{xml_file}: {lid}: dangling modified-file {mod}")
    for pdf, target in app.links:
        if not (app.folder / target).exists():
            problems.append(f"{pdf}: link target {target} missing")
    return problems


def main():
    parser = argparse.ArgumentParser(description="Regenerate the demo dossiers under samples/.")
    parser.add_argument("--dtd-dir", type=Path, default=REPO.parent / "shared" / "dtd",
                        help="folder holding the public DTD packages (ich/, eu-m1-3.1.1/, us-m1-3.3/)")
    parser.add_argument("--out", type=Path, default=REPO / "samples",
                        help="folder that receives eu-demo/ and us-demo/")
    args = parser.parse_args()

    if not (args.dtd_dir / "ich" / "ich-ectd-3-2.dtd").exists():
        sys.exit(f"make-samples: no DTD packages under {args.dtd_dir} (use --dtd-dir)")

    apps = [
        (Application(args.out / "eu-demo", EU_PRODUCT, EU_APPLICANT, A4), build_eu),
        (Application(args.out / "us-demo", US_PRODUCT, US_APPLICANT, LETTER), build_us),
    ]
    failed = False
    for app, build in apps:
        if app.folder.exists():
            shutil.rmtree(app.folder)
        build(app, args.dtd_dir)
        for problem in self_check(app):
            print("make-samples:", problem, file=sys.stderr)
            failed = True
        print(f"wrote {app.folder}")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
