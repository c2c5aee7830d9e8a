#!/usr/bin/env bash
# The cost of the running game against two floors: the least an SDL2 program costs that opens the
# same window and changes 8 rectangles of 48 x 20 every 16 ms (bench/Floor.cpp), and the same
# picture on plain Xlib with a shared-memory image (bench/FloorX11.cpp). Game and floors run
# interleaved, each repetition of each under an Xvfb of its own with no window manager, and for
# every figure the script prints the game's value, the SDL floor's and their ratio, the Xlib
# floor's and the game's ratio to it (medians of the repetitions), with the load average of the
# machine:
#   - processor time in play over a phase, of the program and of the X server, as a share of one
#     core (from /proc/PID/schedstat, summed over the program's threads);
#   - wake-ups per frame in play (voluntary and involuntary context switches of all threads,
#     divided by the frames the program presented in that time);
#   - allocations per frame in play (malloc, calloc, realloc counted by a preloaded library);
#   - peak resident memory (VmHWM);
#   - the window mapped and the first picture, in ms from the start of the program, seen from
#     the X server: its MapNotify, then the window read every 2 ms until it shows more than
#     black (build/cost/zolbarix_watch, which also gives the window the focus, as a window
#     manager would);
#   - the frames presented in play, and the intervals between them (median, 95th and 99th
#     percentile, the share over 20 ms), seen from the X server's damage reports
#     (build/cost/zolbarix_frames) in a phase of their own right after the one of the processor
#     time, so that the watching costs nothing there.
# The floors run in the C locale, as the game does.
# The game plays with unlimited lives; play starts with Space 1.5 s after the start (after the
# font has loaded).
#
#   bench/cost.sh [seconds-per-phase [repetitions]] [-- game options]
#       defaults: 10 s, 3 repetitions; e.g. bench/cost.sh 10 3 -- --scale 2
#
# ZOLBARIX_BUILD names the build folder (default build/, built first when something is
# missing); ZOLBARIX_COST_SCREEN the Xvfb screen (default 2560x1600, room for --scale 3).
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
PHASE=10 REPS=3
if [[ $# -gt 0 && $1 != -- ]]; then PHASE=$1; shift; fi
if [[ $# -gt 0 && $1 != -- ]]; then REPS=$1; shift; fi
[[ ${1:-} == -- ]] && shift
GAME_ARGS=("$@")
BUILD=${ZOLBARIX_BUILD:-$ROOT/build}
SCREEN=${ZOLBARIX_COST_SCREEN:-2560x1600}
BIN=$BUILD/run/zolbarix
FLOOR=$BUILD/cost/zolbarix_floor
XFLOOR=$BUILD/cost/zolbarix_floor_x11
WATCH=$BUILD/cost/zolbarix_watch
FRAMES=$BUILD/cost/zolbarix_frames
COUNTER=$BUILD/cost/libzx_alloccount.so

die() { echo "cost: $*" >&2; exit 2; }
# shellcheck source=../scripts/xvfb.sh
source "$ROOT/scripts/xvfb.sh"
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || die "$tool is not installed (apt-get install xvfb xdotool)"
done
if [[ ! -x $BIN || ! -f $BUILD/run/ZOLBA_PC.WAD || ! -x $FLOOR || ! -x $XFLOOR || ! -x $WATCH || ! -x $FRAMES || ! -f $COUNTER ]]; then
  echo "cost: building the game and the measuring tools into $BUILD"
  cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$BUILD" --target zolbarix wad zolbarix_floor zolbarix_floor_x11 zolbarix_watch zolbarix_frames zx_alloccount -j "$(nproc)" >/dev/null
fi

XVFB_PID= PROG_PID= WORK=$(mktemp -d /tmp/zolbarix-cost-XXXXXX)
cleanup() {
  [[ -n $PROG_PID ]] && kill "$PROG_PID" 2>/dev/null || true
  [[ -n $XVFB_PID ]] && kill "$XVFB_PID" 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

# An X server of its own: it picks a free display number and tells it.
start_xvfb() {
  start_own_xvfb "$WORK" "$SCREEN" -br || die "Xvfb did not start: $(cat "$WORK/xvfb.log")"
}
stop_xvfb() {
  kill "$XVFB_PID" 2>/dev/null || true
  wait "$XVFB_PID" 2>/dev/null || true
  XVFB_PID=
}

# Processor time of a process, all its threads, in ns.
# (%.0f: mawk's %d stops at 2^31, 2.1 s of processor time.)
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { printf "%.0f", s }'; }
switches() {
  cat /proc/"$1"/task/*/status 2>/dev/null |
    awk '/^(voluntary|nonvoluntary)_ctxt_switches:/ { s += $2 } END { printf "%d", s }'
}
now_ns() { date +%s%N; }
allocs() {
  : >"$WORK/allocs"
  kill -USR2 "$1"
  for _ in $(seq 100); do [[ -s $WORK/allocs ]] && break; sleep 0.01; done
  cat "$WORK/allocs"
}

# One run of the game, the floor or the Xlib floor; appends "figure value" lines to $WORK/<what>.
run_one() {
  local what=$1 dir=$WORK/$1-run
  rm -rf "$dir"
  mkdir -p "$dir"
  local cmd=("$FLOOR")
  [[ $what == xfloor ]] && cmd=("$XFLOOR")
  if [[ $what == game ]]; then
    cp "$BUILD/run/ZOLBA_PC.WAD" "$dir/"
    # Unlimited lives: with nobody playing, five lives would be gone before the phase ends.
    printf 'unlim_lives ON\r\n' >"$dir/StartUp.Ini"
    cmd=("$BIN" "${GAME_ARGS[@]}")
  fi
  start_xvfb
  local line
  line=$(cd "$dir" && ZX_ALLOC_LOG=$WORK/allocs LD_PRELOAD=$COUNTER "$WATCH" "${cmd[@]}" 2>"$dir/watch.err") ||
    die "$what: $(cat "$dir/watch.err")"
  read -r _ PROG_PID _ window _ mapped _ picture <<<"$line"
  if [[ $what == game ]]; then
    sleep 1.5
    xdotool key --window "$window" space
  fi
  sleep 1
  local c0 x0 s0 a0 t0 c1 x1 s1 a1 t1
  a0=$(allocs "$PROG_PID"); c0=$(cpu_ns "$PROG_PID"); x0=$(cpu_ns "$XVFB_PID"); s0=$(switches "$PROG_PID"); t0=$(now_ns)
  sleep "$PHASE"
  c1=$(cpu_ns "$PROG_PID"); x1=$(cpu_ns "$XVFB_PID"); s1=$(switches "$PROG_PID"); t1=$(now_ns); a1=$(allocs "$PROG_PID")
  kill -0 "$PROG_PID" 2>/dev/null || die "$what ended during the measurement"
  local frames
  frames=$("$FRAMES" "$window" "$PHASE") || die "$what: the frames could not be watched"
  kill -0 "$PROG_PID" 2>/dev/null || die "$what ended during the measurement"
  local hwm
  hwm=$(awk '/^VmHWM:/ { print $2 }' "/proc/$PROG_PID/status")
  kill "$PROG_PID" 2>/dev/null || true
  PROG_PID=
  stop_xvfb
  local shown median p95 p99 over
  read -r _ shown _ median _ p95 _ p99 _ over <<<"$frames"
  awk -v c=$((c1 - c0)) -v x=$((x1 - x0)) -v s=$((s1 - s0)) -v a=$((a1 - a0)) -v t=$((t1 - t0)) \
      -v hwm="$hwm" -v mapped="$mapped" -v picture="$picture" -v shown="$shown" -v phase="$PHASE" \
      -v median="$median" -v p95="$p95" -v p99="$p99" -v over="$over" 'BEGIN {
    rate = shown / phase
    # The frames presented in the processor phase, at the rate the server saw right after it.
    frames = rate * t / 1e9
    if (frames < 1) frames = 1
    printf "cpu %.3f\nxcpu %.3f\nwakeups %.3f\nallocs %.3f\nhwm %.2f\nmapped %.1f\npicture %.1f\n",
      100 * c / t, 100 * x / t, s / frames, a / frames, hwm / 1024, mapped, picture
    printf "fps %.2f\nmedian %.2f\np95 %.2f\np99 %.2f\nover20 %.2f\n", rate, median, p95, p99, over }' >>"$WORK/$what"
  echo "load $(cut -d' ' -f1 /proc/loadavg)" >>"$WORK/$what"
}

: >"$WORK/game"
: >"$WORK/floor"
: >"$WORK/xfloor"
LOAD_BEFORE=$(cut -d' ' -f1-3 /proc/loadavg)
for rep in $(seq 1 "$REPS"); do
  echo "cost: repetition $rep of $REPS" >&2
  run_one game
  run_one floor
  run_one xfloor
done
LOAD_AFTER=$(cut -d' ' -f1-3 /proc/loadavg)

median() { awk -v k="$1" '$1 == k { print $2 }' "$2" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
echo "cost: game ${GAME_ARGS[*]:-(no options)} against the floors; $REPS repetitions of ${PHASE} s in play, each under its own Xvfb ${SCREEN}, no window manager"
echo "cost: $(nproc) processors ($(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)), load average $LOAD_BEFORE before, $LOAD_AFTER after"
printf '%-36s %10s %10s %8s %10s %8s\n' figure game floor ratio 'xlib floor' ratio
for row in "cpu:CPU in play, process (% of a core)" "xcpu:CPU in play, X server (% of a core)" \
           "wakeups:wake-ups per frame in play" "allocs:allocations per frame in play" \
           "hwm:peak memory (MB)" "mapped:window mapped (ms)" "picture:first picture (ms)" \
           "fps:frames presented per second" "median:frame interval, median (ms)" \
           "p95:frame interval, 95th percentile (ms)" "p99:frame interval, 99th percentile (ms)" \
           "over20:intervals over 20 ms (%)"; do
  key=${row%%:*}
  g=$(median "$key" "$WORK/game")
  f=$(median "$key" "$WORK/floor")
  x=$(median "$key" "$WORK/xfloor")
  ratio() { awk -v g="$1" -v f="$2" 'BEGIN { if (f > 0) printf "%.2f", g / f; else print "-" }'; }
  printf '%-36s %10s %10s %8s %10s %8s\n' "${row#*:}" "$g" "$f" "$(ratio "$g" "$f")" "$x" "$(ratio "$g" "$x")"
done
echo "cost: every repetition (game / floor / xlib floor):"
values() { awk -v k="$1" '$1 == k { printf "%s ", $2 }' "$2"; }
for key in cpu xcpu wakeups allocs hwm mapped picture fps median p95 p99 over20 load; do
  echo "  $key: $(values "$key" "$WORK/game")/ $(values "$key" "$WORK/floor")/ $(values "$key" "$WORK/xfloor")"
done
