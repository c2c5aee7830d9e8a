#!/usr/bin/env bash
# Builds the benchmarks (bench/) in a release build of their own (build-bench/) and runs them,
# then measures the running game with bench/cost.sh:
#
#   scripts/bench.sh [--no-cost] [repetitions]      (default 5 repetitions)
#
# The benchmark table ends with each benchmark's time per call as a multiple of the floor (one
# fill of the 640 x 400 surface plus one full copy of it); the medians of the repetitions are
# used. The raw results go to build-bench/bench.json. The cost script is skipped with --no-cost
# or when Xvfb or xdotool is missing.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
COST=1
if [[ ${1:-} == --no-cost ]]; then COST=0; shift; fi
REPS=${1:-5}
BUILD=${ZOLBARIX_BENCH_BUILD:-$ROOT/build-bench}

cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DZOLBARIX_BENCH=ON -DZOLBARIX_TESTS=OFF \
  -DZOLBARIX_WINDOW=OFF -DZOLBARIX_SANITIZE=OFF >/dev/null
cmake --build "$BUILD" --target zolbarix_bench -j "$(nproc)" >/dev/null

echo "bench: $(nproc) processors, $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)," \
  "$(awk '/^MemTotal:/ { printf "%.1f GiB", $2 / 1048576 }' /proc/meminfo) memory"
"$BUILD/bench/zolbarix_bench" --benchmark_repetitions="$REPS" --benchmark_report_aggregates_only=true \
  --benchmark_out="$BUILD/bench.json" --benchmark_out_format=json

if (( COST )); then
  if command -v Xvfb >/dev/null && command -v xdotool >/dev/null; then
    echo
    "$ROOT/bench/cost.sh"
  else
    echo "bench: Xvfb or xdotool missing: the cost of the running game was not measured"
  fi
fi
