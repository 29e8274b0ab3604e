#!/usr/bin/env bash
# Conversion speed against two yardsticks, side by side in one run:
#  - the plain Python converter bench/reference_convert.py (csv module), which
#    writes the same job and material files;
#  - the copy floor (bench/copy_floor.cpp): read the input once and write the
#    same number of bytes into the same files, one open/write/close each.
# Then the same conversion with ten times the wires, for linearity and peak
# memory.
#
#   bash bench/convert_speed.sh [wires] [machine] [runs] [big wires]
#     defaults: 100000 "Kappa 240" 5 1000000 (big wires 0: no second size)
#   HNX_BIN=path/to/hnx uses another build (RelWithDebInfo or Release);
#   BIG_RUNS=n runs of the big size (default 3; the median counts, the peak
#   memory is the highest);
#   PYTHON=path/to/python3 another interpreter for the reference.
#
# Lists of 100 wires (MaxSequence of the example scheme); medians of the runs.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
WIRES=${1:-100000}
MACHINE=${2:-Kappa 240}
RUNS=${3:-5}
BIG=${4:-1000000}
BIG_RUNS=${BIG_RUNS:-3}
HNX=${HNX_BIN:-$ROOT/build/src/app/hnx}
[ -x "$HNX" ] || { echo "no hnx at $HNX (build the hnx target, or set HNX_BIN)" >&2; exit 1; }
command -v sqlite3 >/dev/null && [ -x /usr/bin/time ] && command -v python3 >/dev/null ||
  { echo "needs sqlite3, python3 and /usr/bin/time (bash scripts/install-deps.sh)" >&2; exit 1; }

# The interpreter itself, not a version manager's shim in front of it.
PY=${PYTHON:-$(python3 -c 'import sys; print(sys.executable)')}
WORK=$(mktemp -d "${TMPDIR:-/tmp}/hnx-speed-XXXXXX")
trap 'rm -rf "$WORK"' EXIT
export HNX_DATABASEPATH="$WORK/data" HNX_COMMON_DIR="$WORK/common" LC_ALL=C
OUT="$WORK/out/"
g++ -O2 -std=c++20 -o "$WORK/copy_floor" bench/copy_floor.cpp

# The example's columns; lengths, strips and texts vary, some wires carry the
# example's crimp contacts, a few have comma decimals and umlauts (Windows-1252).
generate() {  # wires, file
  head -n 1 examples/kabelliste.csv > "$2"
  awk -v n="$1" 'BEGIN {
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
  }' >> "$2"
}

"$HNX" -nogui 2>/dev/null || true   # creates the settings database
sed "s|@OUTDIR@|$OUT|g" examples/example-settings.sql | sqlite3 "$HNX_DATABASEPATH/hnx.sqb"
sqlite3 "$HNX_DATABASEPATH/hnx.sqb" "update convertschemes set MaxSequence = 100 where TABLENAME = 'Beispiel'"

timed() {  # output file, command...: wall seconds and peak KB into the file
  local file=$1
  shift
  # hnx ends with one syncfs: it must not pay for the dirty pages that the
  # run before it (another program's output) left on the same file system.
  sync
  /usr/bin/time -f "%e %M" -o "$file" "$@" > /dev/null 2> "$WORK/stderr.txt" ||
    { cat "$WORK/stderr.txt" >&2; exit 1; }
}
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
hnx_run() {  # input, time file
  rm -rf "$OUT" "$HNX_COMMON_DIR"
  timed "$2" "$HNX" -nogui -machine="$MACHINE" -import="$1" -schema=Beispiel -numtotal=20 -numbatch=5
}

INPUT="$WORK/wires.csv"
generate "$WIRES" "$INPUT"
hnx_run "$INPUT" "$WORK/t"   # warm-up; its files give the copy floor's manifest
( cd "$OUT" && find . -type f -printf '%s %P\n' ) > "$WORK/manifest"
files=$(wc -l < "$WORK/manifest")
bytes=$(awk '{ s += $1 } END { print s }' "$WORK/manifest")
REF=""
case "$MACHINE" in Kappa*) REF=1 ;; esac
if [ -n "$REF" ]; then
  rm -rf "$WORK/py"
  "$PY" bench/reference_convert.py "$INPUT" "$WORK/py" 100 20 5
  if diff -r -q -I '^Desc=red-erazedeve' "$OUT" "$WORK/py" > "$WORK/diff.txt"; then
    same="the same files"
  else
    same="$(wc -l < "$WORK/diff.txt") files differ: $(head -n 1 "$WORK/diff.txt")"
  fi
fi

: > "$WORK/hnx.s"; : > "$WORK/py.s"; : > "$WORK/floor.s"
for ((r = 0; r < RUNS; r++)); do
  hnx_run "$INPUT" "$WORK/t"; cut -d' ' -f1 "$WORK/t" >> "$WORK/hnx.s"
  hnx_mem=$(cut -d' ' -f2 "$WORK/t")
  if [ -n "$REF" ]; then
    rm -rf "$WORK/py"
    timed "$WORK/t" "$PY" bench/reference_convert.py "$INPUT" "$WORK/py" 100 20 5
    cut -d' ' -f1 "$WORK/t" >> "$WORK/py.s"
  fi
  rm -rf "$WORK/floor"; mkdir -p "$WORK/floor"
  timed "$WORK/t" "$WORK/copy_floor" "$INPUT" "$WORK/manifest" "$WORK/floor"
  cut -d' ' -f1 "$WORK/t" >> "$WORK/floor.s"
done
rm -rf "$WORK/py" "$WORK/floor"
t_hnx=$(median < "$WORK/hnx.s"); t_floor=$(median < "$WORK/floor.s")

echo "$MACHINE, $WIRES wires ($(($(wc -c < "$INPUT") / 1024)) KB input), $files files, $((bytes / 1048576)) MB out; medians of $RUNS runs ($(nproc) cores)"
printf '  hnx -nogui         %7.2f s   (runs: %s)\n' "$t_hnx" "$(tr '\n' ' ' < "$WORK/hnx.s")"
if [ -n "$REF" ]; then
  t_py=$(median < "$WORK/py.s")
  printf '  Python reference   %7.2f s   (runs: %s) %s\n' "$t_py" "$(tr '\n' ' ' < "$WORK/py.s")" "$same"
fi
printf '  copy floor         %7.2f s   (runs: %s)\n' "$t_floor" "$(tr '\n' ' ' < "$WORK/floor.s")"
[ -n "$REF" ] && awk -v p="$t_py" -v h="$t_hnx" 'BEGIN { printf "  Python / hnx       %7.1f x  (goal: at least 10)\n", p / h }'
awk -v f="$t_floor" -v h="$t_hnx" 'BEGIN { printf "  hnx / copy floor   %7.1f x  (goal: at most 3)\n", h / f }'

if [ "$BIG" -gt 0 ]; then
  in_small=$(wc -c < "$INPUT")
  generate "$BIG" "$WORK/big.csv"
  rm -f "$INPUT"
  # Medians here too: a single run of this size varies by half on a busy machine.
  : > "$WORK/big.s"; big_mem=0
  for ((r = 0; r < BIG_RUNS; r++)); do
    hnx_run "$WORK/big.csv" "$WORK/t"
    read -r t m < "$WORK/t"
    echo "$t" >> "$WORK/big.s"
    [ "$m" -gt "$big_mem" ] && big_mem=$m
  done
  rm -rf "$OUT"
  t_big=$(median < "$WORK/big.s")
  in_big=$(wc -c < "$WORK/big.csv")
  awk -v n="$WIRES" -v N="$BIG" -v t="$t_hnx" -v T="$t_big" -v m="$hnx_mem" -v M="$big_mem" \
      -v i="$in_small" -v I="$in_big" -v runs="$(tr '\n' ' ' < "$WORK/big.s")" 'BEGIN {
    printf "Linearity: %d wires %.2f s, peak %.0f MB (limit %.0f MB); %d wires %.2f s, peak %.0f MB (limit %.0f MB)\n",
      n, t, m / 1024, (1.5 * n + 3 * i / 1024) / 1024, N, T, M / 1024, (1.5 * N + 3 * I / 1024) / 1024
    printf "  time ratio %.1f for %.0f times the wires (goal: at most 11 for 10; big runs: %s)\n", T / t, N / n, runs
  }'
fi
