#!/usr/bin/env bash
# Builds the libFuzzer targets (fuzz/) with clang, AddressSanitizer and UndefinedBehaviorSanitizer
# into build-fuzz/ and runs each of them for the given time:
#
#   scripts/fuzz.sh [seconds-per-target]      (default 60)
#
# Targets: archive, sprites, font, level, settings, leveldoc (the editor's level file). Each starts from the seeds kept in
# fuzz/corpus/<target>/, seeds cut from the real archive (build/run/ZOLBA_PC.WAD, built when
# missing) and what earlier runs found (build-fuzz/corpus/<target>/). A crash, a sanitizer report,
# a broken invariant, a hang or running out of memory fails the run: the exit status is 1 and the
# input is kept as build-fuzz/artifacts/<target>-crash-... (reproduce: build-fuzz/fuzz_<target> FILE).
#
# Environment: ZOLBARIX_FUZZ_CXX (default clang++), ZOLBARIX_FUZZ_BUILD (default build-fuzz),
# ZOLBARIX_WAD (default build/run/ZOLBA_PC.WAD), ZOLBARIX_FUZZ_TARGETS (default all six).
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
SECS=${1:-60}
[[ $SECS =~ ^[0-9]+$ && $SECS -gt 0 ]] || { echo "usage: scripts/fuzz.sh [seconds-per-target]" >&2; exit 2; }
CXX_FUZZ=${ZOLBARIX_FUZZ_CXX:-clang++}
BUILD=${ZOLBARIX_FUZZ_BUILD:-$ROOT/build-fuzz}
WAD=${ZOLBARIX_WAD:-$ROOT/build/run/ZOLBA_PC.WAD}
TARGETS=(${ZOLBARIX_FUZZ_TARGETS:-archive sprites font level settings leveldoc})

command -v "$CXX_FUZZ" >/dev/null || { echo "fuzz: $CXX_FUZZ is not installed (apt-get install clang)" >&2; exit 2; }

echo "fuzz: building into $BUILD"
mkdir -p "$BUILD"
cmake -S "$ROOT/fuzz" -B "$BUILD" -DCMAKE_CXX_COMPILER="$CXX_FUZZ" >"$BUILD/configure.log" 2>&1 ||
  { cat "$BUILD/configure.log" >&2; exit 2; }
cmake --build "$BUILD" -j "$(nproc)" >"$BUILD/build.log" 2>&1 || { tail -n 40 "$BUILD/build.log" >&2; exit 2; }

# Seeds from the real archive.
if [[ ! -f $WAD && -z ${ZOLBARIX_WAD:-} ]]; then
  echo "fuzz: building the real archive for seeds"
  { cmake -S "$ROOT" -B "$ROOT/build" && cmake --build "$ROOT/build" --target wad -j "$(nproc)"; } \
    >"$BUILD/wad.log" 2>&1 || echo "fuzz: could not build the archive (see $BUILD/wad.log); going on without its seeds"
fi
SEEDS=$BUILD/seeds
rm -rf "$SEEDS"
mkdir -p "$SEEDS"
if [[ -f $WAD ]]; then
  "$BUILD/wad_seeds" "$WAD" "$SEEDS" || echo "fuzz: could not cut seeds from $WAD; going on without them"
fi

mkdir -p "$BUILD/artifacts" "$BUILD/logs"
run_target() {
  local t=$1
  mkdir -p "$BUILD/corpus/$t" "$SEEDS/$t"
  # The first folder receives what the run finds; the others are only read.
  local rc=0
  "$BUILD/fuzz_$t" -max_total_time="$SECS" -timeout=30 -rss_limit_mb=3072 -close_fd_mask=2 \
    -print_final_stats=1 -artifact_prefix="$BUILD/artifacts/$t-" \
    "$BUILD/corpus/$t" "$SEEDS/$t" "$ROOT/fuzz/corpus/$t" >"$BUILD/logs/$t.log" 2>&1 || rc=$?
  echo "$rc" >"$BUILD/logs/$t.status"
}

echo "fuzz: running ${TARGETS[*]} for $SECS s each"
JOBS=$(nproc)
running=0
touch "$BUILD/logs/started"
for t in "${TARGETS[@]}"; do
  [[ -x $BUILD/fuzz_$t ]] || { echo "fuzz: no target $t" >&2; exit 2; }
  rm -f "$BUILD/logs/$t.status"
  if (( running >= JOBS )); then wait -n || true; running=$((running - 1)); fi
  run_target "$t" &
  running=$((running + 1))
done
wait
failed=0
declare -A STATUS
for t in "${TARGETS[@]}"; do
  STATUS[$t]=$(cat "$BUILD/logs/$t.status" 2>/dev/null || echo 125)
  log=$BUILD/logs/$t.log
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -n 1 || true)
  if [[ ${STATUS[$t]} -eq 0 ]]; then
    echo "fuzz: $t: ok, ${runs:-?} inputs (${speed:-?}/s), ${cov:-cov: ?}"
  else
    failed=1
    echo "fuzz: $t: FAILED with status ${STATUS[$t]} after ${runs:-?} inputs; log $log"
    grep -E '^(==[0-9]+==ERROR|SUMMARY|broken invariant|.*runtime error)' "$log" | head -n 5 | sed 's/^/fuzz:   /' || true
    find "$BUILD/artifacts" -name "$t-*" -newer "$BUILD/logs/started" | sed 's/^/fuzz:   input kept: /' || true
  fi
done
exit $failed
