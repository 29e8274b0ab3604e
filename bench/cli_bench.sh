#!/usr/bin/env bash
# Command-line conversion benchmark: generates a wire list of N wires (default
# 100,000) in the example's format, converts it with "hnx -nogui" into each
# machine format, and prints wires per second and peak memory beside the time cat needs
# to read the same input and write an output of the same size.
#
#   bash bench/cli_bench.sh [wires]        (HNX_BIN=path/to/hnx to use another build)
#
# Kappa twice: all wires in one job file, and the example scheme's 50 wires
# per job file (many small files); then the same list into the EasyNet
# (CrimpCenter 36) and Metzner AM1000 files. Everything happens in a
# temporary folder.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
WIRES=${1:-100000}
HNX=${HNX_BIN:-$ROOT/build/src/app/hnx}
if [ ! -x "$HNX" ]; then
  [ -f build/CMakeCache.txt ] || cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build -j "$(nproc)" --target hnx
fi
command -v sqlite3 >/dev/null && [ -x /usr/bin/time ] || { echo "needs sqlite3 and /usr/bin/time (bash scripts/install-deps.sh)" >&2; exit 1; }

WORK=$(mktemp -d "${TMPDIR:-/tmp}/hnx-bench-XXXXXX")
trap 'rm -rf "$WORK"' EXIT
export HNX_DATABASEPATH="$WORK/data" HNX_COMMON_DIR="$WORK/common" LC_ALL=C
OUT="$WORK/out/"

# The example's columns; lengths, strips and texts vary, some wires carry the
# example's crimp contacts, a few have comma decimals and umlauts (Windows-1252).
INPUT="$WORK/bench.csv"
head -n 1 examples/kabelliste.csv > "$INPUT"
awk -v n="$WIRES" 'BEGIN {
  split("FLRY-0,35-SW FLRY-0,5-RT FLRY-0,75-BL FLRY-1,5-GN FLRY-2,5-WS", mat, " ");
  split("0,35 0,5 0,75 1,5 2,5", qs, " ");
  split("sw rt bl gn ws", col, " ");
  split("|AMP 925590|KOSTAL 1234|amp 925590 |", contact, "|");
  ue = sprintf("%c", 252);  # u umlaut in Windows-1252
  for (i = 1; i <= n; i++) {
    m = (i % 5) + 1;
    printf "A%05d;%d;Leitung %d K" ue "hler;%s;FLRY-B;%s;%s;%d,%d;%d;%d;%s;%s;X%d:%d;Y%d:%d;%d\r\n",
      int(i / 37), i, i, mat[m], qs[m], col[m], 200 + (i * 7) % 3000, i % 10,
      (i % 9) + 3, (i % 61) + 2, contact[(i % 4) + 1], contact[((i + 1) % 4) + 1],
      i % 40, i % 12, i % 30, i % 8, (i % 3) + 1
  }
}' >> "$INPUT"

"$HNX" -nogui 2>/dev/null || true   # creates the settings database
sed "s|@OUTDIR@|$OUT|g" examples/example-settings.sql | sqlite3 "$HNX_DATABASEPATH/hnx.sqb"

seconds() { awk '/Elapsed \(wall clock\)/ { n = split($NF, t, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + t[i]; print s }' "$1"; }
cpu_s() { awk '/User time|System time/ { s += $NF } END { printf "%.2f", s }' "$1"; }
peak_mb() { awk '/Maximum resident set size/ { printf "%.1f", $NF / 1024 }' "$1"; }

run() {  # label, MaxSequence of the scheme, export class and machine type of the machine
  local label=$1 max=$2 class=${3:-TKappa240} type=${4:-3}
  rm -rf "$OUT" "$HNX_COMMON_DIR"
  sqlite3 "$HNX_DATABASEPATH/hnx.sqb" "update convertschemes set MaxSequence = $max where TABLENAME = 'Beispiel';
    update machines set ExportClass = '$class', MachineType = $type where MachineName = 'Kappa 240'"
  /usr/bin/time -v -o "$WORK/time.txt" "$HNX" -nogui -machine="Kappa 240" -import="$INPUT" \
    -schema=Beispiel -numtotal=1 2> "$WORK/summary.txt" || { cat "$WORK/summary.txt" >&2; exit 1; }
  local t out_bytes files cat_t
  t=$(seconds "$WORK/time.txt")
  out_bytes=$(find "$OUT" -type f ! -name '.hnx-append.lock' -exec cat {} + | wc -c)
  files=$(find "$OUT" -type f ! -name '.hnx-append.lock' | wc -l)
  # cat: read the same input and write an output of the same size.
  /usr/bin/time -v -o "$WORK/cattime.txt" sh -c "cat '$INPUT' > /dev/null; head -c $out_bytes /dev/zero > '$WORK/cat.out'"
  cat_t=$(seconds "$WORK/cattime.txt")
  printf '%-24s %7.2f s (cpu %5s s) %8.0f wires/s  peak %6s MB  %5d files, %3d MB out   cat: %.2f s\n' \
    "$label" "$t" "$(cpu_s "$WORK/time.txt")" \
    "$(awk -v n="$WIRES" -v t="$t" 'BEGIN { print (t > 0 ? n / t : 0) }')" \
    "$(peak_mb "$WORK/time.txt")" "$files" $((out_bytes / 1048576)) "$cat_t"
}

echo "hnx -nogui, $WIRES wires, input $(($(wc -c < "$INPUT") / 1024)) KB ($(nproc) cores, $(uname -m))"
run "Kappa, one job file" 0
run "Kappa, 50 wires per job" 50
run "EasyNet CrimpCenter 36" 0 TExportEasyNetCC36 7
run "Metzner AM1000" 0 TExportMetznerAM1000 9
