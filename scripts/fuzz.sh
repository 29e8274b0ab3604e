#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer, UndefinedBehaviorSanitizer)
# in build-fuzz/ and runs each for a given time, one after the other.
#
#   scripts/fuzz.sh [-t seconds] [--ci] [--nice n] [--timeout s] [target...]
#
# Targets: csv datapacket ini filterparams xlsx xls komax (default: all).
# -t        seconds per target (default 300; --ci: 10)
# --ci      fuzz a throw-away copy of the kept inputs and fixtures only, and
#           end with exit code 1 on any finding (used by scripts/test.sh)
# --nice n  run the fuzzers with that niceness (default 10)
# --timeout s  an input running longer counts as a hang (default 20). libFuzzer
#           measures it on the wall clock: a fuzzer at low priority on a busy
#           machine needs a larger value, or it reports the waits as hangs.
#
# Without --ci the corpora grow in build-fuzz/corpus/<target> from run to run.
# Findings (crash-*, leak-*, timeout-*, oom-*) land in build-fuzz/findings/<target>/;
# each one becomes a file under tests/data/fuzz/<target>/ once its fault is
# fixed, so the ordinary suite (test_fuzz) reads it again forever.
# Every run appends a line to build-fuzz/fuzz-runs.tsv: date, target, seconds,
# CPU seconds, executions, executions per second, coverage (edges and
# features), corpus size, findings.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)

SECONDS_PER_TARGET=""
CI=0
NICE=10
TIMEOUT=20
TARGETS=()
while [ $# -gt 0 ]; do
  case "$1" in
    -t) SECONDS_PER_TARGET="$2"; shift 2 ;;
    --ci) CI=1; shift ;;
    --nice) NICE="$2"; shift 2 ;;
    --timeout) TIMEOUT="$2"; shift 2 ;;
    -h|--help) sed -n '2,23p' "$0"; exit 0 ;;
    *) TARGETS+=("$1"); shift ;;
  esac
done
ALL_TARGETS=(csv datapacket ini filterparams xlsx xls komax)
[ ${#TARGETS[@]} -eq 0 ] && TARGETS=("${ALL_TARGETS[@]}")
if [ -z "$SECONDS_PER_TARGET" ]; then
  if [ $CI -eq 1 ]; then SECONDS_PER_TARGET=10; else SECONDS_PER_TARGET=300; fi
fi

BUILD="$ROOT/build-fuzz"
LAUNCHER=()
command -v ccache >/dev/null 2>&1 && LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
if [ ! -f "$BUILD/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DHNX_BUILD_FUZZ=ON "${LAUNCHER[@]}" >/dev/null
fi
cmake --build "$BUILD" -j "$(nproc)" --target hnx_fuzz

# Seeds: the inputs kept in the repository and the project's fixtures of the format.
seed_corpus() {
  local target="$1" dir="$2" data="$ROOT/tests/data"
  mkdir -p "$dir"
  if [ -d "$data/fuzz/$target" ]; then
    find "$data/fuzz/$target" -maxdepth 1 -type f -exec cp -n {} "$dir/" \;
  fi
  case "$target" in
    csv)
      cp -n "$data"/csv/*.csv "$data"/excel/wires.csv "$ROOT"/examples/*.csv "$dir/" ;;
    datapacket)
      cp -n "$data"/migration/*.xml "$dir/" ;;
    ini)
      find "$ROOT/examples" "$data" -name '*.ini' -exec cp -n {} "$dir/" \; ;;
    xlsx)
      cp -n "$data"/excel/*.xlsx "$dir/"
      "$BUILD/tests/fuzz/fuzz_seeds" xlsx "$dir" "$data"/excel/*.xlsx >/dev/null ;;
    xls)
      cp -n "$data"/excel/*.xls "$dir/"
      "$BUILD/tests/fuzz/fuzz_seeds" xls "$dir" "$data"/excel/*.xls >/dev/null ;;
    komax)
      # The first byte picks the reader: 0 Alpha .idc, 1 WPCS .dds, 2 Kappa .job.
      local i=0 file
      for file in "$data"/alpha/*.IDC; do { printf 0; cat "$file"; } >"$dir/seed-idc-$((i++))"; done
      for file in "$data"/wpcs/*/*.dds; do { printf 1; cat "$file"; } >"$dir/seed-dds-$((i++))"; done
      for file in "$data"/conversion/golden/*.job "$data"/kappa/golden/*/job/*.job; do
        { printf 2; cat "$file"; } >"$dir/seed-job-$((i++))"
      done ;;
  esac
}

# Temporary files on a memory file system where there is one: the targets
# write their inputs to files, and the program syncs what it saves.
TMP_BASE=${TMPDIR:-/tmp}
[ -d /dev/shm ] && [ -w /dev/shm ] && TMP_BASE=/dev/shm
TMP_ROOT=$(mktemp -d "$TMP_BASE/hnx-fuzz-XXXXXX")
trap 'rm -rf "$TMP_ROOT"' EXIT
LOG="$BUILD/fuzz-runs.tsv"
[ -f "$LOG" ] || printf 'date\ttarget\tseconds\tcpu_s\texecs\texec_per_s\tcov\tft\tcorpus\tfindings\n' >"$LOG"

printf '%-13s %7s %7s %10s %8s %7s %7s %7s %s\n' target seconds cpu_s execs exec/s cov ft corpus findings
FOUND=0
for target in "${TARGETS[@]}"; do
  binary="$BUILD/tests/fuzz/fuzz_$target"
  [ -x "$binary" ] || { echo "unknown target: $target" >&2; exit 2; }
  if [ $CI -eq 1 ]; then
    corpus="$TMP_ROOT/corpus-$target"
    findings="$BUILD/findings-ci/$target"
    rm -rf "$findings"
  else
    corpus="$BUILD/corpus/$target"
    findings="$BUILD/findings/$target"
  fi
  seed_corpus "$target" "$corpus"
  mkdir -p "$findings" "$TMP_ROOT/tmp-$target"
  before=$(find "$findings" -type f | wc -l)
  output="$TMP_ROOT/$target.log"
  dict=()
  [ -f "$ROOT/tests/fuzz/dict/$target.dict" ] && dict=(-dict="$ROOT/tests/fuzz/dict/$target.dict")
  asan=detect_leaks=1
  # libgsf is built without frame pointers: only the slow unwinder sees its
  # frames, which the leak suppressions name.
  [ "$target" = xls ] && asan="$asan:fast_unwind_on_malloc=0"
  set +e
  # The targets write their temporary files below TMPDIR; a crashed run's
  # leftovers go with TMP_ROOT.
  TMPDIR="$TMP_ROOT/tmp-$target" ASAN_OPTIONS="$asan" \
    LSAN_OPTIONS="suppressions=$ROOT/tests/fuzz/lsan.supp:print_suppressions=0" \
    /usr/bin/time -f '%U %S %e' -o "$TMP_ROOT/$target.time" \
    nice -n "$NICE" "$binary" "$corpus" "${dict[@]}" -max_total_time="$SECONDS_PER_TARGET" \
    -timeout="$TIMEOUT" -rss_limit_mb=2048 -max_len=65536 -print_final_stats=1 \
    -artifact_prefix="$findings/" >"$output" 2>&1
  status=$?
  set -e
  after=$(find "$findings" -type f | wc -l)
  new=$((after - before))
  cpu=$(tail -1 "$TMP_ROOT/$target.time" | awk '{printf "%.0f", $1 + $2}')
  wall=$(tail -1 "$TMP_ROOT/$target.time" | awk '{printf "%.0f", $3}')
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$output" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$output" | tail -1)
  last=$(grep -E '^#[0-9]+' "$output" | grep -E 'cov: ' | tail -1 || true)
  cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$last")
  ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$last")
  corp=$(sed -n 's/.* corp: \([0-9]*\).*/\1/p' <<<"$last")
  printf '%-13s %7s %7s %10s %8s %7s %7s %7s %s\n' "$target" "$wall" "$cpu" \
    "${execs:-?}" "${rate:-?}" "${cov:-?}" "${ft:-?}" "${corp:-?}" "$new"
  printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$(date -Is)" "$target" \
    "$wall" "$cpu" "${execs:-}" "${rate:-}" "${cov:-}" "${ft:-}" "${corp:-}" "$new" \
    >>"$LOG"
  if [ $status -ne 0 ] || [ $new -gt 0 ]; then
    FOUND=1
    echo "--- $target: finding (exit $status); the fuzzer's report:" >&2
    grep -E 'ERROR|SUMMARY|broken promise|Test unit written' "$output" | head -20 >&2 || true
    if [ $CI -eq 1 ]; then
      echo "--- full output:" >&2
      tail -60 "$output" >&2
    fi
  fi
done

if [ $FOUND -ne 0 ]; then
  if [ $CI -eq 1 ]; then
    echo "Findings are in $BUILD/findings-ci/." >&2
    exit 1
  fi
  echo "Findings are in $BUILD/findings/." >&2
fi
