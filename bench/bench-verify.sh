#!/usr/bin/env bash
# Times "quellon-cli verify" against "md5sum" over the same files, in one run, on two dossiers:
# the generated application of make-dossier.py (thousands of small documents, so per-file costs
# count) and a one-sequence dossier of a few large documents (streaming speed of the hashing).
set -euo pipefail

usage() {
    cat <<'EOF'
Usage: bench/bench-verify.sh BUILD_DIR [options]

  BUILD_DIR           a build folder holding bin/quellon-cli (measure a Release build)
  --region us|eu      Module 1 region of the generated application (default eu)
  --sequences N       sequences of the generated application (default 100)
  --leaves M          leaves per sequence (default 300)
  --dir DIR           application folder to use; generated there when missing or made with other
                      settings (default: $TMPDIR/quellon-bench-REGION-NxM)
  --large-files K     documents of the large-file dossier (default 8; 0 skips that dossier)
  --large-mib S       size of each of them in MiB (default 32)
  --jobs J            also time "quellon-cli verify --jobs J" (default 1: single job only)
  --repeat R          timed runs of each tool (default 5); ratios use the best run of each, which
                      a busy shared machine disturbs least
  --viewer-repeat V   runs of the viewer's verification of the generated application (default 2;
                      needs BUILD_DIR/bin/bench-verify-viewer; 0 skips it)
  -h, --help          this text
EOF
}

HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
BUILD=""
REGION=eu
SEQUENCES=100
LEAVES=300
DIR=""
LARGE_FILES=8
LARGE_MIB=32
JOBS=1
REPEAT=5
VIEWER_REPEAT=2

while [ $# -gt 0 ]; do
    case "$1" in
        --region) REGION="$2"; shift 2 ;;
        --sequences) SEQUENCES="$2"; shift 2 ;;
        --leaves) LEAVES="$2"; shift 2 ;;
        --dir) DIR="$2"; shift 2 ;;
        --large-files) LARGE_FILES="$2"; shift 2 ;;
        --large-mib) LARGE_MIB="$2"; shift 2 ;;
        --jobs) JOBS="$2"; shift 2 ;;
        --repeat) REPEAT="$2"; shift 2 ;;
        --viewer-repeat) VIEWER_REPEAT="$2"; shift 2 ;;
        -h|--help) usage; exit 0 ;;
        -*) echo "bench-verify: unknown option $1" >&2; usage >&2; exit 64 ;;
        *) if [ -z "$BUILD" ]; then BUILD="$1"; shift; else echo "bench-verify: unexpected argument $1" >&2; exit 64; fi ;;
    esac
done
[ -n "$BUILD" ] || { usage >&2; exit 64; }
case "$REGION" in us|eu) ;; *) echo "bench-verify: --region must be us or eu" >&2; exit 64 ;; esac
for n in "$SEQUENCES" "$LEAVES" "$REPEAT" "$JOBS" "$LARGE_MIB"; do
    [[ "$n" =~ ^[1-9][0-9]*$ ]] || { echo "bench-verify: counts must be positive numbers" >&2; exit 64; }
done
[[ "$LARGE_FILES" =~ ^[0-9]+$ ]] || { echo "bench-verify: --large-files must be a number" >&2; exit 64; }
[[ "$VIEWER_REPEAT" =~ ^[0-9]+$ ]] || { echo "bench-verify: --viewer-repeat must be a number" >&2; exit 64; }

CLI="$BUILD/bin/quellon-cli"
[ -x "$CLI" ] || { echo "bench-verify: $CLI not found (build the quellon-cli target first)" >&2; exit 1; }
command -v md5sum >/dev/null || { echo "bench-verify: md5sum not found (package coreutils)" >&2; exit 1; }
command -v python3 >/dev/null || { echo "bench-verify: python3 not found" >&2; exit 1; }

TMPROOT="${TMPDIR:-/tmp}"
[ -n "$DIR" ] || DIR="$TMPROOT/quellon-bench-$REGION-${SEQUENCES}x$LEAVES"
. "$HERE/bench-dossier.sh"
ensure_bench_dossier "$DIR" "$REGION" "$SEQUENCES" "$LEAVES"

WORK="$(mktemp -d "$TMPROOT/quellon-bench-verify.XXXXXX")"
trap 'rm -rf "$WORK"' EXIT
# quellon-cli keeps its configuration and logs in a private folder, never the user's own.
export XDG_DATA_HOME="$WORK/xdg" HOME="$WORK/home"
mkdir -p "$XDG_DATA_HOME" "$HOME"

export QB_VIEWER="$BUILD/bin/bench-verify-viewer" QB_VIEWER_REPEAT="$VIEWER_REPEAT"
export QB_CLI="$CLI" QB_APP="$DIR" QB_WORK="$WORK" QB_REPEAT="$REPEAT" QB_JOBS="$JOBS" \
    QB_LARGE_FILES="$LARGE_FILES" QB_LARGE_MIB="$LARGE_MIB"
python3 - <<'PY'
import hashlib
import json
import os
import re
import statistics
import subprocess
import sys
import time

cli, work = os.environ["QB_CLI"], os.environ["QB_WORK"]
repeat, jobs = int(os.environ["QB_REPEAT"]), int(os.environ["QB_JOBS"])
large_files, large_mib = int(os.environ["QB_LARGE_FILES"]), int(os.environ["QB_LARGE_MIB"])


def run(args, tag, stdout=subprocess.DEVNULL):
    """Runs args; returns (wall seconds, CPU seconds of it and its children, exit code, stderr)."""
    err = os.path.join(work, tag + ".err")
    with open(err, "wb") as errf:
        start = time.perf_counter()
        proc = subprocess.Popen(args, stdout=stdout, stderr=errf)
        _, status, usage = os.wait4(proc.pid, 0)
        seconds = time.perf_counter() - start
    with open(err, encoding="utf-8", errors="replace") as errf:
        text = errf.read()
    return seconds, usage.ru_utime + usage.ru_stime, os.waitstatus_to_exitcode(status), text


def verify_phase(stderr_text):
    """Seconds of the verify phase that "quellon-cli verify --timing" reports, or None."""
    m = re.search(r"timing: open [0-9.]+ s, list [0-9.]+ s, verify ([0-9.]+) s", stderr_text)
    return float(m.group(1)) if m else None


def make_large_dossier(root):
    """One sequence whose documents are large random files; every checksum matches."""
    seq = os.path.join(root, "0000")
    os.makedirs(os.path.join(seq, "m1", "eu"), exist_ok=True)
    os.makedirs(os.path.join(seq, "m3"), exist_ok=True)
    leaves = []
    chunk = 1 << 20
    for i in range(large_files):
        name = f"m3/large-{i:02d}.bin"
        h = hashlib.md5()
        with open(os.path.join(seq, name), "wb") as f:
            for _ in range(large_mib):
                block = os.urandom(chunk)
                h.update(block)
                f.write(block)
        leaves.append((f"large-{i:02d}", name, h.hexdigest()))
    regional = (
        '<?xml version="1.0" encoding="UTF-8"?>\n'
        '<eu:eu-backbone xmlns:eu="http://europa.eu.int" xmlns:xlink="http://www.w3c.org/1999/xlink"'
        ' dtd-version="3.1">\n<eu-envelope><envelope country="ema"><submission type="maa"/>'
        "<applicant>Benchmark</applicant><sequence>0000</sequence></envelope></eu-envelope>\n"
        "<m1-eu/>\n</eu:eu-backbone>\n").encode()
    with open(os.path.join(seq, "m1", "eu", "eu-regional.xml"), "wb") as f:
        f.write(regional)
    body = "".join(
        f'<leaf ID="{lid}" operation="new" checksum-type="md5" checksum="{digest}" xlink:type="simple"'
        f' xlink:href="{href}"><title>{lid}</title></leaf>\n' for lid, href, digest in leaves)
    index = (
        '<?xml version="1.0" encoding="UTF-8"?>\n'
        '<ectd:ectd xmlns:ectd="http://www.ich.org/ectd" xmlns:xlink="http://www.w3c.org/1999/xlink"'
        ' dtd-version="3.2">\n<m1-administrative-information-and-prescribing-information>\n'
        f'<leaf ID="regional" operation="new" checksum-type="md5" checksum="{hashlib.md5(regional).hexdigest()}"'
        ' xlink:type="simple" xlink:href="m1/eu/eu-regional.xml"><title>Regional</title></leaf>\n'
        "</m1-administrative-information-and-prescribing-information>\n"
        f"<m3-quality><m3-2-body-of-data><m3-2-r-regional-information>\n{body}"
        "</m3-2-r-regional-information></m3-2-body-of-data></m3-quality>\n</ectd:ectd>\n").encode()
    with open(os.path.join(seq, "index.xml"), "wb") as f:
        f.write(index)
    with open(os.path.join(seq, "index-md5.txt"), "w") as f:
        f.write(hashlib.md5(index).hexdigest())


def bench(label, app):
    # The files quellon-cli hashes, as it lists them; md5sum gets exactly these.
    listing = subprocess.run([cli, "verify", app, "--json"], capture_output=True, text=True)
    if listing.returncode not in (0, 1):
        sys.exit(f"quellon-cli verify failed on {app} (exit {listing.returncode}):\n{listing.stderr[-2000:]}")
    rows = json.loads(listing.stdout)
    files = [r["url"] for r in rows if os.path.isfile(r["url"])]
    failed = sum(1 for r in rows if r["status"] != "cvsVerifiedSucc")
    total_bytes = sum(os.path.getsize(f) for f in files)
    file_list = os.path.join(work, "files.txt")
    with open(file_list, "wb") as f:
        f.write(b"\0".join(os.fsencode(p) for p in files) + b"\0")
    md5sum = ["sh", "-c", 'xargs -0 md5sum < "$1" > /dev/null', "sh", file_list]

    tools = [("md5sum", md5sum), ("quellon-cli info", [cli, "info", app]),
             ("quellon-cli verify", [cli, "verify", app, "--timing"])]
    if jobs > 1:
        tools.append((f"quellon-cli verify --jobs {jobs}", [cli, "verify", app, "--jobs", str(jobs), "--timing"]))
    for name, args in tools:  # warm the file cache and check each tool runs
        _, _, code, _ = run(args, "warm")
        if code not in (0, 1):
            sys.exit(f"{name} failed (exit {code})")
    walls = {name: [] for name, _ in tools}
    cpus = {name: [] for name, _ in tools}
    phases = {name: [] for name, _ in tools}
    for _ in range(repeat):  # interleaved, so a busy moment of the machine hits every tool alike
        for name, args in tools:
            wall, cpu, _, err = run(args, "timed")
            walls[name].append(wall)
            cpus[name].append(cpu)
            phase = verify_phase(err)
            if phase is not None:
                phases[name].append(phase)
    best = {n: min(v) for n, v in walls.items()}
    cpu = {n: min(v) for n, v in cpus.items()}

    mib = total_bytes / (1 << 20)
    print(f"{label}: {app}")
    print(f"  {len(rows)} entries listed, {len(files)} files, {mib:.1f} MiB"
          + (f", {failed} not verified successfully" if failed else ""))
    for name, _ in tools:
        print(f"  {name:<28} {best[name]:7.3f} s wall  {cpu[name]:7.3f} s CPU  {mib / best[name]:8.1f} MiB/s  "
              f"(best of runs {', '.join(f'{t:.3f}' for t in walls[name])}; "
              f"median {statistics.median(walls[name]):.3f})")
    # Opening the dossier is the reader's cost (run-bench.sh measures it); the hashing part of a
    # verify run is what remains after the same opening alone.
    for name in [n for n, _ in tools if n.startswith("quellon-cli verify")]:
        hashing = max(best[name] - best["quellon-cli info"], 1e-6)
        hashing_cpu = max(cpu[name] - cpu["quellon-cli info"], 1e-6)
        print(f"  {name}: throughput {best['md5sum'] / best[name]:.2f} x md5sum for the whole run; "
              f"hashing part {best['md5sum'] / hashing:.2f} x md5sum by wall time, "
              f"{cpu['md5sum'] / hashing_cpu:.2f} x by CPU time")
        if phases[name]:
            # The phase quellon-cli times itself: hashing and printing every entry, against md5sum's
            # whole run (its start-up included, which favours quellon-cli slightly on tiny dossiers).
            print(f"  {name}: verify phase {min(phases[name]):.3f} s = {best['md5sum'] / min(phases[name]):.2f} x "
                  f"md5sum (goal with one job: at least 0.90)")
    print()
    return min(phases["quellon-cli verify"]) if phases["quellon-cli verify"] else None


def bench_viewer(app, cli_phase):
    """The viewer's verification of the whole dossier (bench-verify-viewer), against the CLI's."""
    viewer, repeat = os.environ["QB_VIEWER"], int(os.environ["QB_VIEWER_REPEAT"])
    if repeat == 0 or not os.access(viewer, os.X_OK):
        if repeat:
            print(f"viewer: {viewer} not built (target bench-verify-viewer); skipped")
        return
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    runs = []
    for _ in range(repeat):
        out = subprocess.run([viewer, app], capture_output=True, text=True, env=env)
        if out.returncode != 0:
            sys.exit(f"bench-verify-viewer failed (exit {out.returncode}):\n{out.stdout}\n{out.stderr[-2000:]}")
        num = lambda pattern: float(re.search(pattern, out.stdout).group(1))
        runs.append({"list": num(r"list the files \(GUI thread\)\s+([0-9.]+) ms"),
                     "run": num(r"verify run\s+([0-9.]+) ms"),
                     "list_gap": num(r"gap while listing\s+([0-9.]+) ms"),
                     "run_gap": num(r"gap during run\s+([0-9.]+) ms")})
    best = min(runs, key=lambda r: r["run"])
    print(f"viewer (main window, table of contents root): {app}")
    print(f"  listing on the GUI thread {best['list']:.0f} ms (largest gap {best['list_gap']:.0f} ms)")
    times = ", ".join(f"{r['run']:.0f}" for r in runs)
    print(f"  verify run {best['run']:.0f} ms (best of {times}); "
          f"largest event-loop gap during the run {max(r['run_gap'] for r in runs):.1f} ms (goal: at most 100)")
    if cli_phase:
        print(f"  viewer run / quellon-cli verify phase = {best['run'] / 1000 / cli_phase:.2f} (goal: at most 1.20)")
    print()


cli_phase = bench("generated application", os.environ["QB_APP"])
bench_viewer(os.environ["QB_APP"], cli_phase)
if large_files > 0:
    large = os.path.join(work, "large")
    make_large_dossier(large)
    bench(f"large documents ({large_files} x {large_mib} MiB)", large)
PY
