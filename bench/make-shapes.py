#!/usr/bin/env python3
"""Generate the three lopsided dossiers that show whether a scan grows faster than its input.

  xref     S sequences of L document leaves (default 300 x 300 = 90 000) that all refer to one
           file, m2/shared.pdf of sequence 0000: the cross-reference list and report.
  studies  one sequence whose study tagging file lists N documents (default 100 000), each with
           a file tag of its own: the study view's tag nodes.
  nees     a NeeS folder whose sequence 0000 holds N files (default 100 000) beside its
           ctd-toc.pdf: the folder and NeeS views.

The eCTD shapes name the public DTDs of bench/dtd/ (copied into util/dtd), so xmllint --valid
accepts their backbones. Documents are hard links to one small PDF.

Usage: bench/make-shapes.py SHAPE OUT_DIR [--count N] [--sequences S] [--force]
"""

import argparse
import errno
import importlib.util
import os
import shutil
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
_spec = importlib.util.spec_from_file_location("make_dossier", HERE / "make-dossier.py")
md = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(md)

ICH_HEAD = ('<ectd:ectd xmlns:ectd="http://www.ich.org/ectd" xmlns:xlink="%s" dtd-version="3.2">\n'
            % md.XLINK_ECTD)


def slot_path(tree, name):
    for s in tree.slots():
        if s[-1][0] == name:
            return s
    sys.exit(f"make-shapes: no section {name} in the ICH DTD")


def hard_link(first, path, data):
    """A hard link to first, or a new copy (returned as the next first) when there is none yet
    or first has as many links as the file system allows."""
    if first is not None:
        try:
            os.link(first, path)
            return first
        except OSError as e:
            if e.errno != errno.EMLINK:
                raise
    path.write_bytes(data)
    return path


class Sequence:
    """One US sequence: the regional backbone with one cover letter, and the writer of index.xml."""

    def __init__(self, root, number, dtd_dir, stub):
        self.folder = f"{number:04d}"
        self.dir = root / self.folder
        self.number = number
        self.stub = stub
        self.stub_md5 = md.md5(stub)
        self.first = None
        region = md.REGIONS["us"]
        self.regional_rel = region["regional"]
        up = "../" * self.regional_rel.count("/")
        out = md.xml_head(region["root"], up + "util/dtd/" + region["regional_dtd"])
        out.append(f"<{region['root']}{md.attrs_text(region['root_attrs'])}>\n")
        out.extend(md.us_admin(number, "Shape Pharma Ltd."))
        cover = md.leaf_lines(f"s{self.folder}-m1", "new", "Cover letter", href="docs/cover.pdf",
                              checksum=self.stub_md5)
        md.render_tree([(tuple(region["m1_slots"][0]), [cover])], 1, out)
        out.append(f"</{region['root']}>\n")
        self.regional = "".join(out).encode("utf-8")
        self.link(self.dir / "m1" / "us" / "docs" / "cover.pdf")
        (self.dir / self.regional_rel).write_bytes(self.regional)
        dtd_files = [dtd_dir / "ich" / "ich-ectd-3-2.dtd", dtd_dir / "ich" / "ich-stf-v2-2.dtd"] + \
                    [dtd_dir / x for x in region["dtd_files"]]
        (self.dir / "util" / "dtd").mkdir(parents=True, exist_ok=True)
        for f in dtd_files:
            shutil.copyfile(f, self.dir / "util" / "dtd" / f.name)

    def link(self, path):
        path.parent.mkdir(parents=True, exist_ok=True)
        self.first = hard_link(self.first, path, self.stub)

    def write_index(self, groups):
        out = md.xml_head("ectd:ectd", "util/dtd/ich-ectd-3-2.dtd")
        out.append(ICH_HEAD)
        out.append("  <m1-administrative-information-and-prescribing-information>\n")
        out.extend("    " + line for line in md.leaf_lines(
            f"s{self.folder}-regional", "new", "Regional Module 1", href=self.regional_rel,
            checksum=md.md5(self.regional), app_version=None))
        out.append("  </m1-administrative-information-and-prescribing-information>\n")
        md.render_tree(groups, 1, out)
        out.append("</ectd:ectd>\n")
        data = "".join(out).encode("utf-8")
        (self.dir / "index.xml").write_bytes(data)
        (self.dir / "index-md5.txt").write_bytes(md.md5(data).encode())


def make_xref(out, args, tree, stub):
    path = slot_path(tree, "m2-2-introduction")
    for s in range(args.sequences):
        seq = Sequence(out, s, Path(args.dtd_dir), stub)
        if s == 0:
            seq.link(seq.dir / "m2" / "shared.pdf")
        href = "m2/shared.pdf" if s == 0 else "../0000/m2/shared.pdf"
        leaves = [md.leaf_lines(f"s{seq.folder}-{i:05d}", "new", f"Shared document {i}", href=href,
                                checksum=seq.stub_md5) for i in range(args.count)]
        seq.write_index([(path, leaves)])
    return f"{args.sequences} sequences x {args.count} leaves refer to 0000/m2/shared.pdf"


def make_studies(out, args, tree, stub):
    path = slot_path(tree, "m5-3-5-1-study-reports-of-controlled-clinical-studies-pertinent-to-the-claimed-indication")
    seq = Sequence(out, 0, Path(args.dtd_dir), stub)
    folder = "m5/study-shape/"
    docs = []
    leaves = []
    for i in range(args.count):
        lid = f"d{i:06d}"
        rel = f"{folder}{lid}.pdf"
        seq.link(seq.dir / rel)
        docs.append((lid, f"Document {i}", f"tag-{i:06d}"))
        leaves.append(md.leaf_lines(lid, "new", f"Document {i}", href=rel, checksum=seq.stub_md5))
    stf = md.stf_document("SHAPE-1", "Study with one tag per document", [("type-of-control", "placebo")], docs)
    # The study file sits two folders deep, so its links reach index.xml as ../../index.xml.
    (seq.dir / folder / "stf-shape.xml").write_bytes(stf)
    stf_leaf = md.leaf_lines("stf-shape", "new", "Study tagging file SHAPE-1", href=f"{folder}stf-shape.xml",
                             checksum=md.md5(stf), app_version=None)
    seq.write_index([(path, [stf_leaf] + leaves)])
    return f"one study tagging file with {args.count} documents, each with its own file tag"


def make_nees(out, args, tree, stub):
    seq = out / "0000"
    (seq / "m1").mkdir(parents=True)
    (seq / "ctd-toc.pdf").write_bytes(stub)
    (seq / "m1" / "m1-toc.pdf").write_bytes(stub)
    first = seq / "ctd-toc.pdf"
    for i in range(args.count):
        first = hard_link(first, seq / f"doc-{i:06d}.pdf", stub)
    return f"NeeS sequence 0000 with {args.count} files beside its tables of contents"


SHAPES = {"xref": (make_xref, 300), "studies": (make_studies, 100000), "nees": (make_nees, 100000)}


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("shape", choices=sorted(SHAPES))
    ap.add_argument("out_dir")
    ap.add_argument("--count", "-m", type=int, help="leaves per sequence (xref), documents (studies) or files (nees)")
    ap.add_argument("--sequences", "-n", type=int, default=300, help="sequences of the xref shape (default 300)")
    ap.add_argument("--dtd-dir", default=str(md.DEFAULT_DTD_DIR))
    ap.add_argument("--force", action="store_true", help="replace OUT_DIR when it exists")
    args = ap.parse_args()
    make, default_count = SHAPES[args.shape]
    if args.count is None:
        args.count = default_count
    out = Path(args.out_dir)
    if out.exists():
        if not args.force and any(out.iterdir()):
            sys.exit(f"make-shapes: {out} is not empty (use --force to replace it)")
        shutil.rmtree(out)
    out.mkdir(parents=True)
    stub = md.pdf_stub("Shape document")
    tree = md.IchTree((Path(args.dtd_dir) / "ich" / "ich-ectd-3-2.dtd").read_text(encoding="utf-8"))
    print(f"{out}: {make(out, args, tree, stub)}")


if __name__ == "__main__":
    main()
