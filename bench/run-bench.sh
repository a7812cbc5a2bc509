#!/usr/bin/env bash
# Times "quellon-cli info" against "xmllint --noout --valid" over the same backbones
# (every index.xml and regional file of a generated application) and reports the peak
# resident memory of quellon-cli. See bench/README.md.
set -euo pipefail

usage() {
    cat <<'EOF'
Usage: bench/run-bench.sh BUILD_DIR [options]

  BUILD_DIR           a build folder holding bin/quellon-cli
  --region us|eu      Module 1 region of the generated application (default us)
  --sequences N       sequences (default 300)
  --leaves M          leaves per sequence (default 300)
  --dir DIR           application folder to use; generated there when missing or made with
                      other settings (default: $TMPDIR/quellon-bench-REGION-NxM)
  --regenerate        generate the application again even when it is up to date
  --repeat R          timed runs of each tool (default 3); the median is reported
  -h, --help          this text
EOF
}

HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
BUILD=""
REGION=us
SEQUENCES=300
LEAVES=300
DIR=""
REGENERATE=0
REPEAT=3

while [ $# -gt 0 ]; do
    case "$1" in
        --region) REGION="$2"; shift 2 ;;
        --sequences) SEQUENCES="$2"; shift 2 ;;
        --leaves) LEAVES="$2"; shift 2 ;;
        --dir) DIR="$2"; shift 2 ;;
        --regenerate) REGENERATE=1; shift ;;
        --repeat) REPEAT="$2"; shift 2 ;;
        -h|--help) usage; exit 0 ;;
        -*) echo "run-bench: unknown option $1" >&2; usage >&2; exit 64 ;;
        *) if [ -z "$BUILD" ]; then BUILD="$1"; shift; else echo "run-bench: unexpected argument $1" >&2; exit 64; fi ;;
    esac
done
[ -n "$BUILD" ] || { usage >&2; exit 64; }
case "$REGION" in us|eu) ;; *) echo "run-bench: --region must be us or eu" >&2; exit 64 ;; esac
for n in "$SEQUENCES" "$LEAVES" "$REPEAT"; do
    [[ "$n" =~ ^[1-9][0-9]*$ ]] || { echo "run-bench: counts must be positive numbers" >&2; exit 64; }
done

CLI="$BUILD/bin/quellon-cli"
[ -x "$CLI" ] || { echo "run-bench: $CLI not found (build the quellon-cli target first)" >&2; exit 1; }
command -v xmllint >/dev/null || { echo "run-bench: xmllint not found (package libxml2-utils)" >&2; exit 1; }
command -v python3 >/dev/null || { echo "run-bench: python3 not found" >&2; exit 1; }

TMPROOT="${TMPDIR:-/tmp}"
[ -n "$DIR" ] || DIR="$TMPROOT/quellon-bench-$REGION-${SEQUENCES}x$LEAVES"
. "$HERE/bench-dossier.sh"
ensure_bench_dossier "$DIR" "$REGION" "$SEQUENCES" "$LEAVES" "$REGENERATE"

WORK="$(mktemp -d "$TMPROOT/quellon-bench-run.XXXXXX")"
trap 'rm -rf "$WORK"' EXIT
# quellon-cli keeps its configuration and logs in a private folder, never the user's own.
export XDG_DATA_HOME="$WORK/xdg" HOME="$WORK/home"
mkdir -p "$XDG_DATA_HOME" "$HOME"

# The same backbones both tools read: index.xml and the regional file of every sequence.
FILES="$WORK/files.txt"
for seq in "$DIR"/*/; do
    [ -f "$seq/index.xml" ] || continue
    printf '%s\n' "${seq}index.xml"
    [ -f "${seq}m1/$REGION/$REGION-regional.xml" ] && printf '%s\n' "${seq}m1/$REGION/$REGION-regional.xml"
done > "$FILES"

# Baseline memory: the same program on a one-sequence application.
python3 "$HERE/make-dossier.py" "$WORK/tiny" --region "$REGION" --sequences 1 --leaves 1 --force >/dev/null

export QB_CLI="$CLI" QB_DIR="$DIR" QB_FILES="$FILES" QB_REPEAT="$REPEAT" QB_WORK="$WORK" \
    QB_EXPECTED_LEAVES=$((SEQUENCES * LEAVES)) QB_REGION="$REGION" QB_SEQUENCES="$SEQUENCES" QB_LEAVES="$LEAVES"
python3 - <<'PY'
import json
import os
import statistics
import subprocess
import sys
import time

cli, app, work = os.environ["QB_CLI"], os.environ["QB_DIR"], os.environ["QB_WORK"]
repeat = int(os.environ["QB_REPEAT"])
with open(os.environ["QB_FILES"]) as f:
    files = [line.rstrip("\n") for line in f if line.strip()]


def run(args, tag):
    """Runs args; returns (seconds, peak RSS in KiB, exit code, stderr path). The clock covers the child only."""
    err = os.path.join(work, tag + ".err")
    with open(err, "wb") as errf:
        start = time.perf_counter()
        proc = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=errf)
        _, status, usage = os.wait4(proc.pid, 0)
        seconds = time.perf_counter() - start
    proc.returncode = os.waitstatus_to_exitcode(status)
    return seconds, usage.ru_maxrss, proc.returncode, err


def tail(path, lines=5):
    with open(path, errors="replace") as f:
        return "".join(f.readlines()[-lines:])


xmllint = ["xmllint", "--noout", "--valid"] + files
quellon = [cli, "info", app]

# One untimed run each so both read from a warm file cache.
_, _, code, err = run(xmllint, "xmllint")
if code != 0:
    print(f"warning: xmllint reported errors (exit {code}):\n{tail(err)}", file=sys.stderr)
_, _, code, err = run(quellon, "quellon")
if code != 0:
    sys.exit(f"quellon-cli info failed (exit {code}); is the info command built?\n{tail(err)}")

x_times, q_times, q_rss = [], [], []
for _ in range(repeat):
    x_times.append(run(xmllint, "xmllint")[0])
    seconds, rss, code, err = run(quellon, "quellon")
    if code != 0:
        sys.exit(f"quellon-cli info failed (exit {code}):\n{tail(err)}")
    q_times.append(seconds)
    q_rss.append(rss)

# Leaf and sequence counts as quellon-cli reports them.
leaves = None
sequences = None
warnings = None
out = subprocess.run([cli, "info", app, "--json"], capture_output=True, text=True)
try:
    info = json.loads(out.stdout)
    leaves = sum(int(s.get("leaves", 0)) for s in info.get("sequences", []))
    sequences = len(info.get("sequences", []))
    warnings = len([w for w in info.get("warnings", []) if str(w).strip()])
except (ValueError, TypeError, AttributeError):
    pass
expected = int(os.environ["QB_EXPECTED_LEAVES"])
if not leaves:
    print(f"note: could not read the leaf count from 'quellon-cli info --json'; using the generated {expected}")
    leaves = expected

base_rss = run([cli, "info", os.path.join(work, "tiny")], "baseline")[1]

x_med, q_med = statistics.median(x_times), statistics.median(q_times)
peak = max(q_rss)
fmt = lambda ts: ", ".join(f"{t:.3f}" for t in ts)
print(f"application     {app}")
print(f"                region {os.environ['QB_REGION']}, {os.environ['QB_SEQUENCES']} sequences x "
      f"{os.environ['QB_LEAVES']} leaves generated; quellon-cli read "
      f"{sequences if sequences is not None else '?'} sequences, {leaves} leaves"
      + (f", {warnings} warnings" if warnings is not None else ""))
print(f"xmllint --valid {x_med:.3f} s median over {len(files)} files (runs {fmt(x_times)})")
print(f"quellon-cli     {q_med:.3f} s median (runs {fmt(q_times)})")
print(f"ratio           {q_med / x_med:.2f} x xmllint (goal: at most 1.00)")
print(f"peak RSS        {peak / 1024:.1f} MiB; {peak * 1024 / leaves / 1024:.2f} KiB per leaf (goal: under 2 KiB)")
print(f"                {base_rss / 1024:.1f} MiB for a one-sequence application; "
      f"{max(peak - base_rss, 0) * 1024 / leaves / 1024:.2f} KiB per leaf above it")
PY
