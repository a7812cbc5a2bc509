#!/usr/bin/env python3
"""Generate a large synthetic eCTD application for benchmarks.

The application has N sequences ("0000" ... ) of M document leaves each, in the regional
Module 1 and in Modules 2 to 5; the leaf of index.xml that points at the regional backbone
comes on top, as the viewer does not count it among the documents. From the second sequence on, leaves replace,
append to or delete leaves of earlier sequences (modified-file="../0000/index.xml#ID"),
and replacements of replacements form chains. Modules 4 and 5 carry studies with a study
tagging file (ICH STF 2.2). Every sequence has its DTDs in util/dtd, so
"xmllint --noout --valid" accepts its backbones, and an index-md5.txt; every leaf checksum
matches its file.

Documents are tiny PDF stubs that share their content: by default each document file is a
hard link to one of a few stub files (--copy writes real copies), so a 90 000-leaf dossier
costs little disk space.

The ICH sections come from the ICH DTD itself: every section that holds leaves directly
receives documents, in DTD order. Output is deterministic for a given --seed.

Usage: bench/make-dossier.py OUT_DIR [--sequences N] [--leaves M] [--region us|eu]
                             [--seed S] [--copy] [--dtd-dir DIR] [--force] [--cross-references P]
"""

import argparse
import hashlib
import os
import random
import re
import shutil
import sys
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
DEFAULT_DTD_DIR = HERE / "dtd"  # the public DTDs the generated backbones name, kept with the generator

XLINK_ECTD = "http://www.w3c.org/1999/xlink"  # the namespace the eCTD backbone DTDs fix
XLINK_STF = "http://www.w3.org/1999/xlink"  # the one the STF DTD fixes

# Share of lifecycle operations among the leaves of the second and later sequences.
P_REPLACE, P_APPEND, P_DELETE = 0.30, 0.10, 0.05
STUDY_DOCS = 3  # documents per study besides its tagging file
M1_SHARE = 0.08  # share of a sequence's leaves placed in the regional backbone

REGIONS = {
    "eu": {
        "regional": "m1/eu/eu-regional.xml",
        "dtd_files": ["eu-m1-3.1.1/dtd/eu-regional.dtd", "eu-m1-3.1.1/dtd/eu-envelope.mod",
                      "eu-m1-3.1.1/dtd/eu-leaf.mod"],
        "regional_dtd": "eu-regional.dtd",
        "root": "eu:eu-backbone",
        "root_attrs": [("xmlns:eu", "http://europa.eu.int"), ("xmlns:xlink", XLINK_ECTD), ("dtd-version", "3.1")],
        # Module 1 sections that receive documents, in DTD order; the first one is mandatory.
        "m1_slots": [
            [("m1-eu", ()), ("m1-0-cover", ()), ("specific", (("country", "ema"),))],
            [("m1-eu", ()), ("m1-2-form", ()), ("specific", (("country", "ema"),))],
            [("m1-eu", ()), ("m1-3-pi", ()), ("m1-3-1-spc-label-pl", ()),
             ("pi-doc", (("xml:lang", "en"), ("type", "combined"), ("country", "ema")))],
            [("m1-eu", ()), ("m1-3-pi", ()), ("m1-3-1-spc-label-pl", ()),
             ("pi-doc", (("xml:lang", "fr"), ("type", "combined"), ("country", "ema")))],
            [("m1-eu", ()), ("m1-3-pi", ()), ("m1-3-2-mockup", ()), ("specific", (("country", "ema"),))],
            [("m1-eu", ()), ("m1-4-expert", ()), ("m1-4-1-quality", ())],
            [("m1-eu", ()), ("m1-4-expert", ()), ("m1-4-3-clinical", ())],
            [("m1-eu", ()), ("m1-8-pharmacovigilance", ()), ("m1-8-2-risk-management-system", ())],
            [("m1-eu", ()), ("m1-responses", ()), ("specific", (("country", "ema"),))],
            [("m1-eu", ()), ("m1-additional-data", ()), ("specific", (("country", "ema"),))],
        ],
    },
    "us": {
        "regional": "m1/us/us-regional.xml",
        "dtd_files": ["us-m1-3.3/dtd/us-regional-v3-3.dtd"],
        "regional_dtd": "us-regional-v3-3.dtd",
        "root": "fda-regional:fda-regional",
        "root_attrs": [("xmlns:fda-regional", "http://www.ich.org/fda"), ("xmlns:xlink", XLINK_ECTD),
                       ("dtd-version", "3.3")],
        "m1_slots": [
            [("m1-regional", ()), ("m1-2-cover-letters", ())],
            [("m1-regional", ()), ("m1-3-administrative-information", ()), ("m1-3-2-field-copy-certification", ())],
            [("m1-regional", ()), ("m1-3-administrative-information", ()), ("m1-3-3-debarment-certification", ())],
            [("m1-regional", ()), ("m1-4-references", ()), ("m1-4-1-letter-of-authorization", ())],
            [("m1-regional", ()), ("m1-6-meetings", ()), ("m1-6-1-meeting-request", ())],
            [("m1-regional", ()), ("m1-11-information-amendment-information-not-covered-under-modules-2-to-5", ()),
             ("m1-11-1-quality-information-amendment", ())],
            [("m1-regional", ()), ("m1-12-other-correspondence", ()),
             ("m1-12-4-request-for-comments-and-advice", ())],
            [("m1-regional", ()), ("m1-14-labeling", ()), ("m1-14-1-draft-labeling", ()),
             ("m1-14-1-3-draft-labeling-text", ())],
            [("m1-regional", ()), ("m1-16-risk-management-plan", ()), ("m1-16-1-risk-management-non-rems", ())],
        ],
    },
}

# Values for the attributes the ICH DTD declares on sections.
ATTR_VALUES = {
    "substance": "benchmarkine",
    "manufacturer": "Manufacturer A",
    "product-name": "Benchmarkol",
    "dosageform": "film-coated tablet",
    "indication": "Hypertension",
    "excipient": "lactose monohydrate",
}
# Sections repeated with different attribute values (the first instance uses ATTR_VALUES).
INSTANCES = {
    "m3-2-s-drug-substance": [{}, {"manufacturer": "Manufacturer B"}],
}
# Sections that hold the studies, with the study categories they carry.
STUDY_SECTIONS = {
    "m4-2-3-2-repeat-dose-toxicity": ("pre-clinical-study-report", [("species", "rat"), ("route-of-admin", "oral")]),
    "m5-3-5-1-study-reports-of-controlled-clinical-studies-pertinent-to-the-claimed-indication":
        ("study-report-body", [("type-of-control", "placebo"), ("route-of-admin", "oral")]),
}

NON_SECTIONS = {"leaf", "node-extension", "title", "link-text", "xref", "#PCDATA"}


def esc(s, attr=False):
    s = s.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
    return s.replace('"', "&quot;") if attr else s


def attrs_text(attrs):
    return "".join(f' {k}="{esc(v, True)}"' for k, v in attrs)


def md5(data):
    return hashlib.md5(data).hexdigest()


# --------------------------------------------------------------------------
# The ICH section tree, read from the DTD
# --------------------------------------------------------------------------

class IchTree:
    def __init__(self, dtd_text):
        t = re.sub(r"<!--.*?-->", "", dtd_text, flags=re.S)
        self.models = dict(re.findall(r"<!ELEMENT\s+(\S+)\s+(.*?)>", t, flags=re.S))
        self.attrs = {}
        for name, body in re.findall(r"<!ATTLIST\s+(\S+)(.*?)>", t, flags=re.S):
            declared = re.findall(r"^\s*([\w:.-]+)\s+(?:CDATA|\([^)]*\))\s+(#REQUIRED|#IMPLIED|#FIXED)", body,
                                  flags=re.M)
            self.attrs[name] = [a for a, kind in declared if kind != "#FIXED" and a not in ("ID", "xml:lang")]
        self.children = {}
        for name, model in self.models.items():
            toks = [x for x in re.findall(r"[\w:.#-]+", model) if x in self.models and x not in NON_SECTIONS]
            self.children[name] = list(dict.fromkeys(toks))

    def section_attrs(self, name, instance):
        values = dict(ATTR_VALUES)
        values.update(instance)
        return tuple((a, values.get(a, "value")) for a in self.attrs.get(name, []))

    def slots(self):
        """Paths from a module element to every section that holds leaves directly, in DTD order."""
        out = []

        def walk(name, prefix):
            for inst in INSTANCES.get(name, [{}]):
                node = prefix + ((name, self.section_attrs(name, inst)),)
                kids = self.children.get(name, [])
                if kids:
                    for k in kids:
                        walk(k, node)
                else:
                    out.append(node)

        for module in self.children["ectd:ectd"]:
            if module.startswith("m1-"):
                continue  # the Module 1 element only points at the regional backbone
            walk(module, ())
        return out


# --------------------------------------------------------------------------
# Files
# --------------------------------------------------------------------------

def pdf_stub(text):
    """A minimal valid one-page PDF whose page shows text."""
    content = f"BT /F1 12 Tf 72 720 Td ({text}) Tj ET".encode("latin-1")
    objs = [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R "
        b"/Resources << /Font << /F1 5 0 R >> >> >>",
        b"<< /Length " + str(len(content)).encode() + b" >>\nstream\n" + content + b"\nendstream",
        b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    ]
    out = bytearray(b"%PDF-1.4\n")
    offsets = []
    for i, body in enumerate(objs, 1):
        offsets.append(len(out))
        out += f"{i} 0 obj\n".encode() + body + b"\nendobj\n"
    xref = len(out)
    out += f"xref\n0 {len(objs) + 1}\n0000000000 65535 f \n".encode()
    for off in offsets:
        out += f"{off:010d} 00000 n \n".encode()
    out += f"trailer\n<< /Size {len(objs) + 1} /Root 1 0 R >>\nstartxref\n{xref}\n%%EOF\n".encode()
    return bytes(out)


class FileWriter:
    """Writes documents; identical stubs become hard links to the first copy unless copying is asked for."""

    def __init__(self, copy):
        self.copy = copy
        self.first = {}  # stub key -> first path written
        self.dirs = set()
        self.files = 0

    def _mkdir(self, path):
        d = path.parent
        if d not in self.dirs:
            d.mkdir(parents=True, exist_ok=True)
            self.dirs.add(d)

    def write(self, path, data):
        self._mkdir(path)
        path.write_bytes(data)
        self.files += 1

    def shared(self, path, key, data):
        self._mkdir(path)
        src = self.first.get(key)
        if src is not None and not self.copy:
            try:
                os.link(src, path)
                self.files += 1
                return
            except OSError:
                self.copy = True  # file system without hard links: copy from now on
        path.write_bytes(data)
        self.files += 1
        self.first.setdefault(key, path)


# --------------------------------------------------------------------------
# Backbone writing
# --------------------------------------------------------------------------

def render_tree(groups, base_depth, out):
    """groups: list of (path, [leaf line lists]) in document order; opens and closes the path elements."""
    stack = []
    for path, leaves in groups:
        common = 0
        while common < len(stack) and common < len(path) and stack[common] == path[common]:
            common += 1
        while len(stack) > common:
            name, _ = stack.pop()
            out.append("  " * (base_depth + len(stack)) + f"</{name}>\n")
        for node in path[common:]:
            name, attrs = node
            out.append("  " * (base_depth + len(stack)) + f"<{name}{attrs_text(attrs)}>\n")
            stack.append(node)
        pad = "  " * (base_depth + len(stack))
        for leaf in leaves:
            out.extend(pad + line for line in leaf)
    while stack:
        name, _ = stack.pop()
        out.append("  " * (base_depth + len(stack)) + f"</{name}>\n")


def leaf_lines(lid, op, title, href=None, checksum="", modified=None, app_version="PDF 1.4"):
    attrs = [("ID", lid), ("operation", op)]
    if modified:
        attrs.append(("modified-file", modified))
    attrs += [("checksum-type", "md5"), ("checksum", checksum)]
    if href:
        attrs += [("xlink:type", "simple"), ("xlink:href", href)]
        if app_version:
            attrs.append(("application-version", app_version))
    return [f"<leaf{attrs_text(attrs)}>\n", f"  <title>{esc(title)}</title>\n", "</leaf>\n"]


def eu_envelope(seq, applicant):
    desc = "Initial marketing authorisation application" if seq == 0 else f"Supplementary information {seq:04d}"
    lines = [
        "<eu-envelope>",
        '  <envelope country="ema">',
        f"    <identifier>bench-{seq:04d}</identifier>",
        f'    <submission type="{"maa" if seq == 0 else "var-type2"}">',
        "      <number>EMEA/H/C/009999</number>",
        "      <procedure-tracking>",
        "        <number>EMEA/H/C/009999</number>",
        "      </procedure-tracking>",
        "    </submission>",
        f'    <submission-unit type="{"initial" if seq == 0 else "response"}"/>',
        f"    <applicant>{esc(applicant)}</applicant>",
        '    <agency code="EU-EMA"/>',
        '    <procedure type="centralised"/>',
        "    <invented-name>Benchmarkol</invented-name>",
        "    <inn>benchmarkine</inn>",
        f"    <sequence>{seq:04d}</sequence>",
        f"    <related-sequence>{0:04d}</related-sequence>",
        f"    <submission-description>{esc(desc)}</submission-description>",
        "  </envelope>",
        "</eu-envelope>",
    ]
    return ["  " + line + "\n" for line in lines]


def us_admin(seq, applicant):
    lines = [
        "<admin>",
        "  <applicant-info>",
        "    <id>123456789</id>",
        f"    <company-name>{esc(applicant)}</company-name>",
        f"    <submission-description>Benchmark submission {seq:04d}</submission-description>",
        "    <applicant-contacts>",
        "      <applicant-contact>",
        '        <applicant-contact-name applicant-contact-type="fdaact1">Bench Contact</applicant-contact-name>',
        "        <telephones>",
        '          <telephone telephone-number-type="fdatnt1">+1-555-0100</telephone>',
        "        </telephones>",
        "        <emails>",
        "          <email>bench@example.invalid</email>",
        "        </emails>",
        "      </applicant-contact>",
        "    </applicant-contacts>",
        "  </applicant-info>",
        "  <application-set>",
        '    <application application-containing-files="true">',
        "      <application-information>",
        '        <application-number application-type="fdaat1">999999</application-number>',
        "      </application-information>",
        "      <submission-information>",
        '        <submission-id submission-type="fdast1">0000</submission-id>',
        f'        <sequence-number submission-sub-type="{"fdasst3" if seq == 0 else "fdasst4"}">{seq:04d}'
        "</sequence-number>",
        "      </submission-information>",
        "    </application>",
        "  </application-set>",
        "</admin>",
    ]
    return ["  " + line + "\n" for line in lines]


def xml_head(doctype, dtd_rel):
    return ['<?xml version="1.0" encoding="UTF-8"?>\n', f'<!DOCTYPE {doctype} SYSTEM "{dtd_rel}">\n']


def stf_document(study_id, title, categories, docs):
    """docs: list of (leaf ID, title, file-tag)."""
    out = xml_head("ectd:study", "../../util/dtd/ich-stf-v2-2.dtd")
    out.append(f'<ectd:study xmlns:ectd="http://www.ich.org/ectd" xmlns:xlink="{XLINK_STF}" xml:lang="en" '
               'dtd-version="2.2">\n')
    out.append("  <study-identifier>\n")
    out.append(f"    <title>{esc(title)}</title>\n")
    out.append(f"    <study-id>{esc(study_id)}</study-id>\n")
    for name, value in categories:
        out.append(f'    <category name="{name}" info-type="ich">{esc(value)}</category>\n')
    out.append("  </study-identifier>\n  <study-document>\n")
    for lid, dtitle, tag in docs:
        out.append(f'    <doc-content xlink:href="../../index.xml#{lid}">\n')
        out.append(f"      <title>{esc(dtitle)}</title>\n")
        out.append(f'      <file-tag name="{tag}" info-type="ich"/>\n')
        out.append("    </doc-content>\n")
    out.append("  </study-document>\n</ectd:study>\n")
    return "".join(out).encode("utf-8")


# --------------------------------------------------------------------------
# Generation
# --------------------------------------------------------------------------

def generate(args):
    out_root = Path(args.out_dir)
    dtd_dir = Path(args.dtd_dir)
    region = REGIONS[args.region]
    ich_dtd = dtd_dir / "ich" / "ich-ectd-3-2.dtd"
    stf_dtd = dtd_dir / "ich" / "ich-stf-v2-2.dtd"
    for f in [ich_dtd, stf_dtd] + [dtd_dir / x for x in region["dtd_files"]]:
        if not f.is_file():
            sys.exit(f"make-dossier: missing DTD file {f} (use --dtd-dir)")

    if out_root.exists():
        if not args.force and any(out_root.iterdir()):
            sys.exit(f"make-dossier: {out_root} is not empty (use --force to replace it)")
        shutil.rmtree(out_root)
    out_root.mkdir(parents=True)

    tree = IchTree(ich_dtd.read_text(encoding="utf-8"))
    slots = tree.slots()
    slot_index = {s[-1][0]: i for i, s in enumerate(slots)}
    study_slots = [slot_index[name] for name in STUDY_SECTIONS if name in slot_index]
    m1_slots = region["m1_slots"]
    regional_rel = region["regional"]
    regional_dir = posixpath_dir(regional_rel)
    up_from_regional = "../" * (regional_rel.count("/"))  # from the regional file to the sequence folder

    writer = FileWriter(args.copy)
    stubs = [pdf_stub(f"Benchmark document {i}") for i in range(8)]
    stub_md5 = [md5(s) for s in stubs]
    dtd_sources = [ich_dtd, stf_dtd] + [dtd_dir / x for x in region["dtd_files"]]
    dtd_bytes = {p.name: p.read_bytes() for p in dtd_sources}

    rng = random.Random(args.seed)
    # Cross-references draw from a stream of their own, so the dossier without them stays the same.
    xref_rng = random.Random(args.seed + 1)
    shared_docs = []  # (sequence folder, path inside it, stub) of documents referenced from index.xml
    # Live documents per slot: (sequence folder, leaf ID) of the newest version, for lifecycle targets.
    live_ich = [[] for _ in slots]
    live_m1 = [[] for _ in m1_slots]
    counts = {"new": 0, "replace": 0, "append": 0, "delete": 0}
    total_leaves = 0
    studies = 0
    applicant = "Benchmark Pharma Ltd."

    n_m1 = max(1, round(args.leaves * M1_SHARE))
    with_studies = args.leaves >= n_m1 + len(study_slots) * (STUDY_DOCS + 1) + 10

    for seq in range(args.sequences):
        folder = f"{seq:04d}"
        sdir = out_root / folder
        leaf_no = 0
        pending = []

        def next_id():
            nonlocal leaf_no
            leaf_no += 1
            return f"s{folder}-{leaf_no:05d}"

        def doc_leaf(live, slot, href_prefix, target_file, up):
            """One document leaf of a section; its operation is drawn for sequences after the first."""
            lid = next_id()
            op = "new"
            target = None
            if seq > 0 and live[slot]:
                r = rng.random()
                if r < P_DELETE:
                    op = "delete"
                elif r < P_DELETE + P_APPEND:
                    op = "append"
                elif r < P_DELETE + P_APPEND + P_REPLACE:
                    op = "replace"
                if op != "new":
                    target = rng.randrange(len(live[slot]))
            counts[op] += 1
            modified = None
            if target is not None:
                # A document is the target of one operation per sequence at most.
                tseq, tid = live[slot].pop(target)
                modified = f"{up}../{tseq}/{target_file}#{tid}"
                if op == "append":
                    pending.append((live, slot, (tseq, tid)))
            title = f"Document {lid}" if op != "delete" else f"Deletion of {modified.rsplit('#', 1)[1]}"
            if op == "delete":
                return leaf_lines(lid, op, title, modified=modified)
            if (op == "new" and target_file == "index.xml" and shared_docs and args.cross_references > 0
                    and xref_rng.random() < args.cross_references):
                # A new leaf that refers to a document an earlier sequence submitted.
                oseq, orel, ok = shared_docs[xref_rng.randrange(len(shared_docs))]
                return leaf_lines(lid, op, title, href=f"../{oseq}/{orel}", checksum=stub_md5[ok])
            k = rng.randrange(len(stubs))
            rel = f"{href_prefix}{lid}.pdf"
            writer.shared(sdir / posixpath_join(href_dir_of(target_file), rel), k, stubs[k])
            if op in ("new", "replace"):
                pending.append((live, slot, (folder, lid)))  # a target from the next sequence on
            if target_file == "index.xml" and args.cross_references > 0:
                shared_docs.append((folder, rel, k))
            return leaf_lines(lid, op, title, href=rel, checksum=stub_md5[k], modified=modified)

        # Regional backbone: Module 1 leaves, the first in the mandatory section.
        m1_groups = {}
        for i in range(n_m1):
            slot = 0 if i == 0 else rng.randrange(len(m1_slots))
            m1_groups.setdefault(slot, []).append(
                doc_leaf(live_m1, slot, "docs/", regional_rel, up_from_regional))
        out = xml_head(region["root"], up_from_regional + "util/dtd/" + region["regional_dtd"])
        out.append(f"<{region['root']}{attrs_text(region['root_attrs'])}>\n")
        out.extend(eu_envelope(seq, applicant) if args.region == "eu" else us_admin(seq, applicant))
        render_tree([(tuple(m1_slots[s]), m1_groups[s]) for s in sorted(m1_groups)], 1, out)
        out.append(f"</{region['root']}>\n")
        regional_bytes = "".join(out).encode("utf-8")
        writer.write(sdir / regional_rel, regional_bytes)

        # index.xml: the pointer to the regional file, studies, then documents spread over the ICH sections.
        groups = {}
        remaining = args.leaves - n_m1
        if with_studies:
            for slot in study_slots:
                studies += 1
                sid = f"BM-{folder}-{slot}"
                tag, categories = STUDY_SECTIONS[slots[slot][-1][0]]
                sfolder = f"m{slots[slot][0][0][1]}/study-{sid.lower()}/"
                docs = []
                doc_leaves = []
                for d in range(STUDY_DOCS):
                    lid = next_id()
                    k = rng.randrange(len(stubs))
                    rel = f"{sfolder}{lid}.pdf"
                    writer.shared(sdir / rel, k, stubs[k])
                    dtitle = f"{sid} {'synopsis' if d == 0 and tag != 'pre-clinical-study-report' else 'report'} {d}"
                    dtag = "synopsis" if d == 0 and tag != "pre-clinical-study-report" else tag
                    docs.append((lid, dtitle, dtag))
                    doc_leaves.append(leaf_lines(lid, "new", dtitle, href=rel, checksum=stub_md5[k]))
                stf = stf_document(sid, f"Study {sid}", categories, docs)
                stf_rel = f"{sfolder}stf-{sid.lower()}.xml"
                writer.write(sdir / stf_rel, stf)
                stf_leaf = leaf_lines(next_id(), "new", f"Study tagging file {sid}", href=stf_rel,
                                      checksum=md5(stf), app_version=None)
                groups.setdefault(slot, []).extend([stf_leaf] + doc_leaves)
                counts["new"] += STUDY_DOCS + 1
                remaining -= STUDY_DOCS + 1
        offset = (seq * 37) % len(slots)
        for i in range(max(0, remaining)):
            slot = (offset + i) % len(slots)
            module = slots[slot][0][0][1]  # "m3-quality" -> "3"
            groups.setdefault(slot, []).append(doc_leaf(live_ich, slot, f"m{module}/", "index.xml", ""))

        out = xml_head("ectd:ectd", "util/dtd/ich-ectd-3-2.dtd")
        out.append(f'<ectd:ectd xmlns:ectd="http://www.ich.org/ectd" xmlns:xlink="{XLINK_ECTD}" dtd-version="3.2">\n')
        out.append("  <m1-administrative-information-and-prescribing-information>\n")
        out.extend("    " + line for line in leaf_lines(next_id(), "new", "Regional Module 1", href=regional_rel,
                                                          checksum=md5(regional_bytes), app_version=None))
        out.append("  </m1-administrative-information-and-prescribing-information>\n")
        render_tree([(slots[s], groups[s]) for s in sorted(groups)], 1, out)
        out.append("</ectd:ectd>\n")
        index_bytes = "".join(out).encode("utf-8")
        writer.write(sdir / "index.xml", index_bytes)
        writer.write(sdir / "index-md5.txt", md5(index_bytes).encode())
        for name, data in dtd_bytes.items():
            writer.shared(sdir / "util" / "dtd" / name, "dtd:" + name, data)
        for live, slot, entry in pending:
            live[slot].append(entry)
        total_leaves += leaf_no - 1  # the regional pointer is not a document
        if args.verbose and (seq + 1) % 50 == 0:
            print(f"  {seq + 1} sequences written", file=sys.stderr)

    return {"sequences": args.sequences, "leaves": total_leaves, "files": writer.files, "studies": studies,
            "operations": counts, "regional_dir": regional_dir}


def posixpath_dir(rel):
    return rel.rsplit("/", 1)[0] if "/" in rel else ""


def href_dir_of(backbone_rel):
    """Folder that hrefs of a backbone are relative to."""
    return posixpath_dir(backbone_rel)


def posixpath_join(a, b):
    return f"{a}/{b}" if a else b


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("out_dir", help="application folder to create (its sequences go inside)")
    ap.add_argument("--sequences", "-n", type=int, default=300, help="number of sequences (default 300)")
    ap.add_argument("--leaves", "-m", type=int, default=300,
                    help="document leaves per sequence, the regional pointer not counted (default 300)")
    ap.add_argument("--region", choices=sorted(REGIONS), default="us", help="Module 1 region (default us)")
    ap.add_argument("--seed", type=int, default=1, help="random seed for the lifecycle operations")
    ap.add_argument("--copy", action="store_true", help="write every document instead of hard-linking stubs")
    ap.add_argument("--dtd-dir", default=str(DEFAULT_DTD_DIR), help=f"public DTD folder (default {DEFAULT_DTD_DIR})")
    ap.add_argument("--force", action="store_true", help="replace OUT_DIR when it exists")
    ap.add_argument("--cross-references", type=float, default=0.0, metavar="P",
                    help="share of new Module 2-5 leaves (from the second sequence on) that refer to a document "
                         "of an earlier sequence (default 0)")
    ap.add_argument("--verbose", "-v", action="store_true")
    args = ap.parse_args()
    if args.sequences < 1 or args.sequences > 10000:
        ap.error("--sequences must be between 1 and 10000")
    if args.leaves < 1:
        ap.error("--leaves must be at least 1 (the mandatory Module 1 document)")
    started = time.monotonic()
    info = generate(args)
    ops = info["operations"]
    print(f"{args.out_dir}: {info['sequences']} sequences, {info['leaves']} document leaves "
          f"(new {ops['new']}, replace {ops['replace']}, append {ops['append']}, delete {ops['delete']}), "
          f"{info['studies']} studies, {info['files']} files, {time.monotonic() - started:.1f} s")


if __name__ == "__main__":
    main()
