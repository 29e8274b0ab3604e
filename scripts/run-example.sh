#!/usr/bin/env bash
# Quick start: converts the example wire list (examples/kabelliste.csv) into
# job files for the example machine "Kappa 240" and prints where they are.
# With --window it then opens the windowed program on the same settings, with
# the example list at hand in its "Open file" dialog (needs a display).
# On a fresh Debian 12 machine run it as root: it installs what is missing and
# builds first. It works in a temporary data directory of its own
# (HNX_DATABASEPATH), so a user's settings are never touched.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)

bash scripts/install-deps.sh

if [ ! -f build/CMakeCache.txt ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build build -j "$(nproc)" --target hnx
HNX="$ROOT/build/src/app/hnx"

WORK=$(mktemp -d "${TMPDIR:-/tmp}/hnx-example-XXXXXX")
export HNX_DATABASEPATH="$WORK/data"        # settings database and INI files
export HNX_COMMON_DIR="$WORK/common"        # the log: $WORK/common/hnx/hnx.log
OUT="$WORK/out/"                            # the example machine's output directory
# Not a fresh installation: no first-run set-up; "Open file" starts in $WORK.
mkdir -p "$HNX_DATABASEPATH"
printf '[harnex]\r\nJustInstalled=0\r\nLanguageID=2057\r\nXlsDir=%s/\r\n' "$WORK" > "$HNX_DATABASEPATH/hnx.ini"

# The first start creates the settings database (and ends with exit code 2,
# "Missing importfile." - there is nothing to convert yet).
"$HNX" -nogui 2>/dev/null || true
sed "s|@OUTDIR@|$OUT|g" examples/example-settings.sql | sqlite3 "$HNX_DATABASEPATH/hnx.sqb"

cp examples/kabelliste.csv "$WORK/"
set +e
"$HNX" -nogui -machine="Kappa 240" -import="$WORK/kabelliste.csv" -schema=Beispiel \
  -numtotal=20 -numbatch=5
status=$?
set -e

echo
if [ $status -ne 0 ]; then
  echo "hnx ended with exit code $status; the log is $HNX_COMMON_DIR/hnx/hnx.log" >&2
  exit $status
fi
echo "Job files:      ${OUT}job/"
ls -1 "${OUT}job/" | sed 's/^/  /'
echo "Material files: ${OUT}wire/"
ls -1 "${OUT}wire/" | sed 's/^/  /'
echo "Log:            $HNX_COMMON_DIR/hnx/hnx.log"
echo
echo "One job per article number instead:"
echo "  HNX_DATABASEPATH=$HNX_DATABASEPATH HNX_COMMON_DIR=$HNX_COMMON_DIR \\"
echo "    $HNX -nogui -machine=\"Kappa 240\" -import=$WORK/kabelliste.csv -schema=\"Beispiel nach Artikel\""
echo "The windowed program on these settings:"
echo "  HNX_DATABASEPATH=$HNX_DATABASEPATH HNX_COMMON_DIR=$HNX_COMMON_DIR $HNX"
if [ "${1:-}" = "--window" ]; then
  exec "$HNX"
fi
