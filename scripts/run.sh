#!/usr/bin/env bash
# Installs what is missing, builds, and starts the viewer on the bundled EU demo dossier.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc 2>/dev/null || echo 2)" --target quellon quellon-cli

DOSSIER="${1:-$PWD/samples/eu-demo}"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: starting the viewer on a virtual X server (xvfb-run)." >&2
  exec xvfb-run -a -s "-screen 0 1280x900x24" build/bin/quellon "$DOSSIER"
fi
exec build/bin/quellon "$DOSSIER"
