#!/usr/bin/env bash
# Builds the project and runs the whole test suite, twice: a normal build and a
# build with AddressSanitizer and UndefinedBehaviorSanitizer. Then a third build
# (clang, only the fuzz targets) fuzzes every reader of outside data briefly,
# starting from the inputs kept under tests/data/fuzz and the fixtures.
# Does its own set-up on a fresh Debian 12 machine (run as root).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

JOBS=$(nproc)

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$JOBS"
(cd build && ctest --output-on-failure -j "$JOBS")

# The sanitizer build skips the windowed program and the benchmarks: it is there
# to catch memory faults in the code that reads customer files and databases.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DHNX_SANITIZE=ON \
  -DHNX_BUILD_GUI=OFF -DHNX_BUILD_BENCH=OFF
cmake --build build-asan -j "$JOBS"
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --output-on-failure -j "$JOBS")

# Ten seconds per target: enough to read every kept input again and to find
# what a change broke on the surface; the long runs are scripts/fuzz.sh.
bash scripts/fuzz.sh --ci -t "${HNX_CI_FUZZ_SECONDS:-10}"

echo "All tests passed (normal and sanitizer builds, fuzz targets)."
