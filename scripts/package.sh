#!/usr/bin/env bash
# Builds the Debian package: scripts/package.sh [BUILD_DIR]   (default build-pkg, a Release build)
# An existing build folder (such as the test build) is reused; the package lands in BUILD_DIR.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

BUILD=${1:-build-pkg}
JOBS=$(nproc 2>/dev/null || echo 2)
if [ ! -f "$BUILD/CMakeCache.txt" ]; then
  cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
fi
cmake --build "$BUILD" -j "$JOBS"
rm -f "$BUILD"/quellon_*.deb
(cd "$BUILD" && cpack -G DEB >/dev/null)
ls "$BUILD"/quellon_*.deb
