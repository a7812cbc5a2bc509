#!/usr/bin/env bash
# Unpacks a built package into a throw-away root and runs the programs from there:
# scripts/check-package.sh PACKAGE.deb
set -euo pipefail
DEB=$(realpath "$1")
ROOT=$(mktemp -d)
SCRATCH=$(mktemp -d)
trap 'rm -rf "$ROOT" "$SCRATCH"' EXIT
export XDG_DATA_HOME="$SCRATCH/xdg" HOME="$SCRATCH/home"
mkdir -p "$HOME"

fail() { echo "package check: $*" >&2; exit 1; }

dpkg-deb -x "$DEB" "$ROOT"
depends=$(dpkg-deb -f "$DEB" Depends)
echo "Depends: $depends"
[[ $depends == *libqt6core6* && $depends == *libxml2* ]] || fail "dependencies were not computed"

for f in usr/bin/quellon usr/bin/quellon-cli \
         usr/share/quellon/languages/language_en.xml usr/share/quellon/samples/eu-demo/0000/index.xml \
         usr/share/applications/com.tarnwick.Quellon.desktop usr/share/metainfo/com.tarnwick.Quellon.metainfo.xml \
         usr/share/icons/hicolor/scalable/apps/com.tarnwick.Quellon.svg \
         usr/share/icons/hicolor/16x16/apps/com.tarnwick.Quellon.png \
         usr/share/icons/hicolor/256x256/apps/com.tarnwick.Quellon.png \
         usr/share/man/man1/quellon-cli.1.gz usr/share/quellon/docs/en/guide/user-guide.md usr/share/quellon/docs/en/guide/screenshots/toc.png; do
  [ -e "$ROOT/$f" ] || fail "missing $f"
done
grep -q '^Exec=quellon %f$' "$ROOT/usr/share/applications/com.tarnwick.Quellon.desktop" || fail "desktop Exec line"
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$ROOT/usr/share/metainfo/com.tarnwick.Quellon.metainfo.xml"
fi

"$ROOT/usr/bin/quellon-cli" --version
# The unpacked programs find the data of their own prefix, not the build tree's.
"$ROOT/usr/bin/quellon-cli" info "$ROOT/usr/share/quellon/samples/eu-demo" | tee "$SCRATCH/info.txt"
grep -q '^Region:  eu$' "$SCRATCH/info.txt" || fail "quellon-cli info on the bundled sample"
"$ROOT/usr/bin/quellon-cli" toc "$ROOT/usr/share/quellon/samples/eu-demo" --view current >"$SCRATCH/toc.txt"
grep -q '1.0 Cover Letter' "$SCRATCH/toc.txt" || fail "node titles not found from the unpacked data folder"
QT_QPA_PLATFORM=offscreen QUELLON_STARTUP_PROBE=1 QUELLON_NO_DIALOGS=1 \
  timeout 60 "$ROOT/usr/bin/quellon" --no-splash "$ROOT/usr/share/quellon/samples/eu-demo" >"$SCRATCH/viewer.txt" 2>&1 \
  || fail "the viewer ended with an error: $(cat "$SCRATCH/viewer.txt")"
grep -q '^first-paint-ns ' "$SCRATCH/viewer.txt" || fail "the viewer did not show its window"
echo "package check: $(basename "$DEB") passed"
