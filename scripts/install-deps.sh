#!/usr/bin/env bash
# Installs the Debian packages needed to build, test and run the viewer.
# The one place the package list lives; the README commands and CI call it.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-qpa-plugins qt6-image-formats-plugins
  libxml2-dev libxml2-utils libxslt1-dev libzip-dev libpcre2-dev
  libpoppler-qt6-dev libxlsxwriter-dev libinih-dev libreadstat-dev
  libgtest-dev libgmock-dev
  xvfb xauth fonts-dejavu-core
  python3 qpdf
  clang
  help2man appstream
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
