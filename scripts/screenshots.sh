#!/usr/bin/env bash
# Renders the main window and every dialog of the windowed program to PNG
# files (Qt's offscreen platform: no display needed), in English and German.
#
#   bash scripts/screenshots.sh [OUTDIR]      default: build/screenshots
#
# Works in a temporary data directory with the example settings, so a user's
# settings are never touched; the main window shows the example's conversion.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
OUTDIR=$(realpath -m "${1:-build/screenshots}")

if [ ! -f build/CMakeCache.txt ]; then
  bash scripts/install-deps.sh
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build build -j "$(nproc)" --target hnx hnx_screenshots

WORK=$(mktemp -d "${TMPDIR:-/tmp}/hnx-shots-XXXXXX")
trap 'rm -rf "$WORK"' EXIT
export HNX_DATABASEPATH="$WORK/data" HNX_COMMON_DIR="$WORK/common" QT_QPA_PLATFORM=offscreen
export XDG_DESKTOP_DIR="$WORK/desktop" XDG_RUNTIME_DIR="$WORK"

"$ROOT/build/src/app/hnx" -nogui 2>/dev/null || true   # creates the settings database
sed "s|@OUTDIR@|$WORK/out/|g" examples/example-settings.sql | sqlite3 "$HNX_DATABASEPATH/hnx.sqb"
cp examples/kabelliste.csv "$WORK/"

"$ROOT/build/src/app/hnx_screenshots" "$OUTDIR" "$WORK/kabelliste.csv" 2>"$WORK/messages.txt" ||
  { cat "$WORK/messages.txt" >&2; exit 1; }
