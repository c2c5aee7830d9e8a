#!/usr/bin/env bash
# Builds the libFuzzer targets (fuzz/) with clang, AddressSanitizer and UndefinedBehaviorSanitizer
# into build-fuzz/ and runs each of them, all at once on as many processors as there are:
#
#   scripts/fuzz.sh [seconds-per-target]                     (default 60)
#   scripts/fuzz.sh --runs N [--max-seconds S]               N inputs per target (make fuzz-long)
#
# Every fuzz/fuzz_<name>.cpp is a target <name>. Each starts from the seeds kept in
# fuzz/corpus/<name>/, seeds cut from the real archive (build/run/ZOLBA_PC.WAD, built when
# missing) and what earlier runs found (build-fuzz/corpus/<name>/). A file fuzz/fuzz_<name>.options
# may hold more libFuzzer flags for that target (one line). A crash, a sanitizer report, a broken
# invariant, a hang or running out of memory fails the run: the exit status is 1 and the input
# is kept as build-fuzz/artifacts/<name>-crash-... (reproduce: build-fuzz/fuzz_<name> FILE).
# At the end one line per target gives its inputs, their rate, the coverage and the findings;
# the same lines are kept in build-fuzz/logs/summary.txt.
#
# Environment: ZOLBARIX_BUILD (the main build, default build; the Makefile passes its own),
# ZOLBARIX_FUZZ_CXX (default clang++), ZOLBARIX_FUZZ_BUILD (default build-fuzz),
# ZOLBARIX_WAD (default $ZOLBARIX_BUILD/run/ZOLBA_PC.WAD), ZOLBARIX_FUZZ_TARGETS (default: all of fuzz/),
# ZOLBARIX_FUZZ_TMPDIR (where the targets make their working folders; default /dev/shm where it
# can be written, which spares the targets that write files the cost of a disk).
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
usage() { echo "usage: scripts/fuzz.sh [seconds-per-target] | --runs N [--max-seconds S]" >&2; exit 2; }
SECS=60
RUNS=
if [[ ${1:-} == --runs ]]; then
  RUNS=${2:-}
  [[ $RUNS =~ ^[0-9]+$ && $RUNS -gt 0 ]] || usage
  SECS=0
  if [[ ${3:-} == --max-seconds ]]; then
    SECS=${4:-}
    [[ $SECS =~ ^[0-9]+$ ]] || usage
  elif [[ -n ${3:-} ]]; then
    usage
  fi
elif [[ -n ${1:-} ]]; then
  SECS=$1
  [[ $SECS =~ ^[0-9]+$ && $SECS -gt 0 ]] || usage
fi
CXX_FUZZ=${ZOLBARIX_FUZZ_CXX:-clang++}
BUILD=${ZOLBARIX_FUZZ_BUILD:-$ROOT/build-fuzz}
MAIN_BUILD=${ZOLBARIX_BUILD:-$ROOT/build}
WAD=${ZOLBARIX_WAD:-$MAIN_BUILD/run/ZOLBA_PC.WAD}
if [[ -n ${ZOLBARIX_FUZZ_TARGETS:-} ]]; then
  read -r -a TARGETS <<<"$ZOLBARIX_FUZZ_TARGETS"
else
  TARGETS=()
  for f in "$ROOT"/fuzz/fuzz_*.cpp; do
    t=${f##*/fuzz_}
    TARGETS+=("${t%.cpp}")
  done
fi

FUZZ_TMP=${ZOLBARIX_FUZZ_TMPDIR:-/dev/shm}
if [[ -d $FUZZ_TMP && -w $FUZZ_TMP ]]; then export TMPDIR=$FUZZ_TMP; fi

command -v "$CXX_FUZZ" >/dev/null || { echo "fuzz: $CXX_FUZZ is not installed (apt-get install clang)" >&2; exit 2; }

echo "fuzz: building into $BUILD"
mkdir -p "$BUILD"
cmake -S "$ROOT/fuzz" -B "$BUILD" -DCMAKE_CXX_COMPILER="$CXX_FUZZ" >"$BUILD/configure.log" 2>&1 ||
  { cat "$BUILD/configure.log" >&2; exit 2; }
cmake --build "$BUILD" -j "$(nproc)" >"$BUILD/build.log" 2>&1 || { tail -n 40 "$BUILD/build.log" >&2; exit 2; }

# Seeds from the real archive.
if [[ ! -f $WAD && -z ${ZOLBARIX_WAD:-} ]]; then
  echo "fuzz: building the real archive for seeds"
  { cmake -S "$ROOT" -B "$MAIN_BUILD" && cmake --build "$MAIN_BUILD" --target wad -j "$(nproc)"; } \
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
  mkdir -p "$BUILD/corpus/$t" "$SEEDS/$t" "$ROOT/fuzz/corpus/$t"
  local limits=()
  [[ -n $RUNS ]] && limits+=(-runs="$RUNS")
  ((SECS > 0)) && limits+=(-max_total_time="$SECS")
  local extra=()
  [[ -f $ROOT/fuzz/fuzz_$t.options ]] && read -r -a extra <"$ROOT/fuzz/fuzz_$t.options"
  # The first folder receives what the run finds; the others are only read.
  local rc=0
  "$BUILD/fuzz_$t" "${limits[@]}" "${extra[@]}" -timeout=30 -rss_limit_mb=3072 -close_fd_mask=2 \
    -print_final_stats=1 -artifact_prefix="$BUILD/artifacts/$t-" \
    "$BUILD/corpus/$t" "$SEEDS/$t" "$ROOT/fuzz/corpus/$t" >"$BUILD/logs/$t.log" 2>&1 || rc=$?
  echo "$rc" >"$BUILD/logs/$t.status"
}

if [[ -n $RUNS ]]; then
  echo "fuzz: running ${TARGETS[*]} to $RUNS inputs each$( ((SECS > 0)) && echo " (at most $SECS s)")"
else
  echo "fuzz: running ${TARGETS[*]} for $SECS s each"
fi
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
: >"$BUILD/logs/summary.txt"
for t in "${TARGETS[@]}"; do
  STATUS[$t]=$(cat "$BUILD/logs/$t.status" 2>/dev/null || echo 125)
  log=$BUILD/logs/$t.log
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)
  cov=$(grep -o 'cov: [0-9]* ft: [0-9]*' "$log" | tail -n 1 || true)
  findings=$(find "$BUILD/artifacts" -name "$t-*" -newer "$BUILD/logs/started" | wc -l)
  if [[ ${STATUS[$t]} -eq 0 ]]; then
    line="fuzz: $t: ok, ${runs:-?} inputs (${speed:-?}/s), ${cov:-cov: ?}, $findings findings"
  else
    failed=1
    line="fuzz: $t: FAILED with status ${STATUS[$t]} after ${runs:-?} inputs (${speed:-?}/s), ${cov:-cov: ?}, $findings findings; log $log"
  fi
  echo "$line" | tee -a "$BUILD/logs/summary.txt"
  if [[ ${STATUS[$t]} -ne 0 ]]; then
    grep -E '^(==[0-9]+==ERROR|SUMMARY|broken invariant|.*runtime error)' "$log" | head -n 5 | sed 's/^/fuzz:   /' || true
    find "$BUILD/artifacts" -name "$t-*" -newer "$BUILD/logs/started" | sed 's/^/fuzz:   input kept: /' || true
  fi
done
exit $failed
