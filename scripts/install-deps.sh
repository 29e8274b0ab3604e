#!/usr/bin/env bash
# Installs the Debian 12 packages that building and testing need.
# Quick when everything is present: apt runs only for missing packages.
set -euo pipefail

PACKAGES=(
  build-essential g++ cmake ninja-build pkg-config git
  libsqlite3-dev libzip-dev libpugixml-dev libgsf-1-dev libexpat1-dev
  gettext zip unzip
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-translations-l10n fonts-dejavu-core
  sqlite3 time
  # Independent readers of the Excel workbooks the tests write.
  python3 python3-xlrd libreoffice-calc-nogui
  # Independent check that the EasyNet files are well-formed XML.
  libxml2-utils
  # Regenerating the workbook fixtures (tests/data/excel/make_fixtures.py).
  python3-openpyxl
  # The libFuzzer targets (scripts/fuzz.sh, HNX_BUILD_FUZZ).
  clang libclang-rt-14-dev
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

if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then SUDO=sudo; else
    echo "Missing packages: ${missing[*]}; run this script as root." >&2
    exit 1
  fi
else
  SUDO=
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends "${missing[@]}"
