#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the full suite, then the core tests
# again under AddressSanitizer and UBSan (in the fuzz build), then the fuzz targets briefly.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

JOBS=$(nproc 2>/dev/null || echo 2)

# Tests never see the real user's configuration, logs or bookmarks.
SCRATCH=$(mktemp -d)
trap 'rm -rf "$SCRATCH"' EXIT
export XDG_DATA_HOME="$SCRATCH/xdg" HOME="$SCRATCH/home" XDG_RUNTIME_DIR="$SCRATCH/run"
mkdir -p "$XDG_DATA_HOME" "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=offscreen QUELLON_NO_DIALOGS=1

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$JOBS"
ctest --test-dir build --output-on-failure -j "$JOBS"

# The Debian package, made from the same build and run from a throw-away root.
bash scripts/package.sh build
bash scripts/check-package.sh build/quellon_*.deb

# One clang build serves the core tests under AddressSanitizer + UBSan and the fuzz targets, so the
# core is compiled twice in all (here and for the viewer above), not three times.
fuzz/run --configure
FUZZ_TARGETS=()
for target in $(fuzz/run --list); do FUZZ_TARGETS+=("fuzz_$target"); done
cmake --build build-fuzz -j "$JOBS" --target quellon_core_tests quellon-cli quellon_data "${FUZZ_TARGETS[@]}"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
ctest --test-dir build-fuzz -L core --output-on-failure -j "$JOBS"

# The fuzz targets: a few seconds each over their seed corpus (built above).
# Long runs are made by hand with fuzz/run (see fuzz/README.md).
for target in $(fuzz/run --list); do
  QUELLON_FUZZ_NO_BUILD=1 nice -n 10 fuzz/run "$target" "${QUELLON_FUZZ_SECONDS:-10}"
done
