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
# A timed run gives every target one process. A run to N inputs cuts each target's N into parts
# (ZOLBARIX_FUZZ_PART inputs at most, default 500,000) and keeps ZOLBARIX_FUZZ_JOBS processes busy
# (default: one per processor), the targets taking turns, so a slow target gets several at once;
# the parts of a target share its corpus folder and pick up what the others found. With
# --max-seconds S no part starts, and none goes on, after S seconds.
# At the end one line per target gives its inputs (all its parts together), their rate per
# process, the coverage and the findings; the same lines are kept in build-fuzz/logs/summary.txt.
#
# Environment: ZOLBARIX_BUILD (the main build, default build; the Makefile passes its own),
# ZOLBARIX_FUZZ_CXX (default clang++), ZOLBARIX_FUZZ_BUILD (default build-fuzz),
# ZOLBARIX_WAD (default $ZOLBARIX_BUILD/run/ZOLBA_PC.WAD), ZOLBARIX_FUZZ_TARGETS (default: all of
# fuzz/), ZOLBARIX_FUZZ_PART and ZOLBARIX_FUZZ_JOBS (above), ZOLBARIX_FUZZ_TMPDIR (where the targets
# make their working folders; default /dev/shm where it can be written, which spares the targets
# that write files the cost of a disk).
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
# The fuzz build compiles the rules too: each floating-point operation rounded on its own.
cmake -DCOMMANDS="$BUILD/compile_commands.json" -P "$ROOT/cmake/CheckFloatingPoint.cmake" >"$BUILD/fpcheck.log" 2>&1 ||
  { cat "$BUILD/fpcheck.log" >&2; exit 2; }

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
rm -f "$BUILD"/logs/*.log "$BUILD"/logs/*.status "$BUILD"/logs/*.failed

# One run of a target: part $2 of its inputs ($3 of them, or none for a timed run). All parts of
# a target share its corpus folder, so what one finds the others pick up (-reload).
run_part() {
  local t=$1 part=$2 runs=$3
  local log=$BUILD/logs/$t.$part.log
  local limits=()
  [[ -n $runs ]] && limits+=(-runs="$runs")
  if [[ -z $runs ]]; then
    limits+=(-max_total_time="$SECS")
  elif [[ -n $DEADLINE ]]; then
    local left=$((DEADLINE - SECONDS))
    if ((left <= 0)); then echo "skipped" >"$BUILD/logs/$t.$part.status"; return; fi
    limits+=(-max_total_time="$left")
  fi
  local extra=()
  [[ -f $ROOT/fuzz/fuzz_$t.options ]] && read -r -a extra <"$ROOT/fuzz/fuzz_$t.options"
  # The first folder receives what the run finds; the others are only read.
  local rc=0 began=${EPOCHREALTIME/./}
  "$BUILD/fuzz_$t" "${limits[@]}" "${extra[@]}" -timeout=30 -rss_limit_mb=3072 -close_fd_mask=2 \
    -reload=1 -print_final_stats=1 -artifact_prefix="$BUILD/artifacts/$t-" \
    "$BUILD/corpus/$t" "$SEEDS/$t" "$ROOT/fuzz/corpus/$t" >"$log" 2>&1 || rc=$?
  echo "$rc $((${EPOCHREALTIME/./} - began))" >"$BUILD/logs/$t.$part.status"
  ((rc == 0)) || touch "$BUILD/logs/$t.failed"
}

PART=${ZOLBARIX_FUZZ_PART:-500000}
[[ $PART =~ ^[0-9]+$ && $PART -gt 0 ]] || { echo "fuzz: ZOLBARIX_FUZZ_PART must be a number" >&2; exit 2; }
DEADLINE=
QUEUE=()
for t in "${TARGETS[@]}"; do
  [[ -x $BUILD/fuzz_$t ]] || { echo "fuzz: no target $t" >&2; exit 2; }
  mkdir -p "$BUILD/corpus/$t" "$SEEDS/$t" "$ROOT/fuzz/corpus/$t"
done
if [[ -n $RUNS ]]; then
  ((SECS > 0)) && DEADLINE=$((SECONDS + SECS))
  parts=$(((RUNS + PART - 1) / PART))
  for ((p = 1; p <= parts; ++p)); do
    n=$PART
    ((p == parts)) && n=$((RUNS - (parts - 1) * PART))
    for t in "${TARGETS[@]}"; do QUEUE+=("$t $p $n"); done
  done
  echo "fuzz: running ${TARGETS[*]} to $RUNS inputs each, in parts of at most $PART$( ((SECS > 0)) && echo " (at most $SECS s)")"
else
  for t in "${TARGETS[@]}"; do QUEUE+=("$t 1 "); done
  echo "fuzz: running ${TARGETS[*]} for $SECS s each"
fi
JOBS=${ZOLBARIX_FUZZ_JOBS:-$(nproc)}
running=0
touch "$BUILD/logs/started"
for job in "${QUEUE[@]}"; do
  read -r t p n <<<"$job"
  if ((running >= JOBS)); then wait -n || true; running=$((running - 1)); fi
  # A target that failed runs no more parts: its finding is kept and reported.
  [[ -e $BUILD/logs/$t.failed ]] && continue
  run_part "$t" "$p" "$n" &
  running=$((running + 1))
done
wait

failed=0
: >"$BUILD/logs/summary.txt"
for t in "${TARGETS[@]}"; do
  runs=0 busy=0 parts=0 bad= cov= best=-1
  for status in "$BUILD"/logs/"$t".*.status; do
    [[ -e $status ]] || continue
    part=${status%.status}
    log=$part.log
    read -r rc micros <"$status"
    [[ $rc == skipped ]] && continue
    parts=$((parts + 1))
    busy=$((busy + micros))
    n=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    runs=$((runs + ${n:-0}))
    [[ $rc -eq 0 ]] || bad="${bad:+$bad, }status $rc (log $log)"
    # The coverage of the part that reached the most.
    c=$(grep -o 'cov: [0-9]* ft: [0-9]*' "$log" | tail -n 1 || true)
    if [[ -n $c ]]; then
      v=${c#cov: }; v=${v%% *}
      ((v > best)) && { best=$v; cov=$c; }
    fi
  done
  speed=$((busy > 0 ? runs * 1000000 / busy : runs))
  procs=
  ((parts > 1)) && procs=" per process, $parts parts"
  findings=$(find "$BUILD/artifacts" -name "$t-*" -newer "$BUILD/logs/started" | wc -l)
  if ((parts == 0)); then
    failed=1
    line="fuzz: $t: FAILED: it did not run (out of time)"
  elif [[ -z $bad ]]; then
    line="fuzz: $t: ok, $runs inputs ($speed/s$procs), ${cov:-cov: ?}, $findings findings"
  else
    failed=1
    line="fuzz: $t: FAILED with $bad after $runs inputs ($speed/s$procs), ${cov:-cov: ?}, $findings findings"
  fi
  echo "$line" | tee -a "$BUILD/logs/summary.txt"
  if [[ -n $bad ]]; then
    cat "$BUILD"/logs/"$t".*.log | grep -E '^(==[0-9]+==ERROR|SUMMARY|broken invariant|.*runtime error)' | head -n 5 | sed 's/^/fuzz:   /' || true
    find "$BUILD/artifacts" -name "$t-*" -newer "$BUILD/logs/started" | sed 's/^/fuzz:   input kept: /' || true
  fi
done
exit $failed
