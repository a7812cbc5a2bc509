#!/usr/bin/env python3
"""Start-up time of the viewer: from starting the process to the main window's first paint.

Usage: bench/bench-startup.py BUILD_DIR [--repeat N] [--splash]

Runs BUILD_DIR/bin/quellon without a dossier under the offscreen platform (or the X display in
$DISPLAY with --x11), with QUELLON_STARTUP_PROBE set: the viewer prints the wall-clock time of its
first paint and quits. The user's configuration is never touched (temporary XDG_DATA_HOME/HOME).
Prints every run and the median.
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build_dir")
    ap.add_argument("--repeat", type=int, default=7)
    ap.add_argument("--splash", action="store_true", help="show the splash window (default: --no-splash)")
    ap.add_argument("--x11", action="store_true", help="use the X display in $DISPLAY instead of offscreen")
    args = ap.parse_args()

    exe = os.path.join(args.build_dir, "bin", "quellon")
    if not os.access(exe, os.X_OK):
        sys.exit(f"not found: {exe} (build the quellon target first)")

    times = []
    with tempfile.TemporaryDirectory() as scratch:
        env = dict(os.environ)
        env.update(XDG_DATA_HOME=os.path.join(scratch, "xdg"), HOME=os.path.join(scratch, "home"),
                   QUELLON_STARTUP_PROBE="1", QUELLON_NO_DIALOGS="1")
        if not args.x11:
            env["QT_QPA_PLATFORM"] = "offscreen"
        os.makedirs(env["HOME"], exist_ok=True)
        cmd = [exe] + ([] if args.splash else ["--no-splash"])
        # One untimed run: it writes the first configuration and warms the file cache.
        for i in range(args.repeat + 1):
            start = time.time_ns()
            out = subprocess.run(cmd, env=env, capture_output=True, text=True, timeout=60).stdout
            shown = [int(l.split()[1]) for l in out.splitlines() if l.startswith("first-paint-ns ")]
            if not shown:
                sys.exit("the viewer printed no first-paint time:\n" + out)
            if i == 0:
                continue
            ms = (shown[0] - start) / 1e6
            times.append(ms)
            print(f"run {i}: {ms:.0f} ms")
    print(f"median start-up to first paint: {statistics.median(times):.0f} ms over {len(times)} runs")


if __name__ == "__main__":
    main()
