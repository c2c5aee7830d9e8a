#!/usr/bin/env bash
# The Windows program's processor time in play under wine, against the floor program built for
# Windows (bench/Floor.cpp, build-win/cost/zolbarix_floor.exe), in one run under one private Xvfb:
# wine's own cost (its server included) is in both.
#
#   bench/cost-windows.sh [SECONDS]     (default 20 s of play each; after make windows)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
WIN=${ZOLBARIX_WIN_BUILD:-$ROOT/build-win}
PHASE=${1:-20}
GAME=$WIN/run/zolbarix.exe
FLOOR=$WIN/cost/zolbarix_floor.exe
WINE=$ROOT/scripts/wine.sh
for f in "$GAME" "$FLOOR"; do [[ -f $f ]] || { echo "cost-windows: $f is missing: make windows" >&2; exit 1; }; done

TMP=$(mktemp -d)
PIDS=()
cleanup() {
  local pid
  for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$TMP"
}
trap cleanup EXIT

# shellcheck source=../scripts/xvfb.sh
source "$ROOT/scripts/xvfb.sh"
start_own_xvfb "$TMP" 1024x768 || { echo "cost-windows: Xvfb did not start: $(cat "$TMP/xvfb.log")" >&2; exit 2; }
PIDS+=("$XVFB_PID")
XVFB=$XVFB_PID

# Processor time of a process (all its threads), in ns.
# (%.0f: mawk's %d stops at 2^31.)
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { printf "%.0f", s }'; }
server() { pgrep -n -x wineserver || pgrep -n wineserver64 || echo 0; }

# measure NAME TITLE PROGRAM: the program's, wine's server's and the X server's share of a core
# over PHASE seconds once it runs (the game in play: Space pressed on its title).
measure() {
  local name=$1 title=$2 program=$3 id= pid=
  cp "$WIN/run/ZOLBA_PC.WAD" "$WIN/run/StartUp.Ini" "$TMP/"
  (cd "$TMP" && exec "$WINE" "$program" >/dev/null 2>&1) &
  PIDS+=($!)
  for _ in $(seq 300); do
    id=$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | head -n 1 || true)
    [[ -n $id ]] && break
    sleep 0.1
  done
  [[ -n $id ]] || { echo "cost-windows: $name opened no window" >&2; exit 1; }
  pid=$(pgrep -n -f "$(basename "$program")")
  sleep 2
  [[ $name == game ]] && xdotool key --window "$id" space && sleep 1
  local ws t0 p0 s0 x0
  ws=$(server)
  t0=$(date +%s%N) p0=$(cpu_ns "$pid") s0=$(cpu_ns "$ws") x0=$(cpu_ns "$XVFB")
  sleep "$PHASE"
  local t1 p1 s1 x1
  t1=$(date +%s%N) p1=$(cpu_ns "$pid") s1=$(cpu_ns "$ws") x1=$(cpu_ns "$XVFB")
  awk -v n="$name" -v t=$((t1 - t0)) -v p=$((p1 - p0)) -v s=$((s1 - s0)) -v x=$((x1 - x0)) \
    'BEGIN { printf "%s %.2f %.2f %.2f\n", n, 100 * p / t, 100 * s / t, 100 * x / t }' >>"$TMP/figures"
  kill "$pid" 2>/dev/null || true
  sleep 1
}

measure game "Zolbarix for PC" "$GAME"
measure floor "Zolbarix floor" "$FLOOR"
echo "cost-windows: $PHASE s in play (the floor: $PHASE s running) under wine and one Xvfb, $(nproc) processors"
awk '{ v[$1, 1] = $2; v[$1, 2] = $3; v[$1, 3] = $4 }
     END {
       printf "%-40s %8s %8s %7s\n", "CPU (% of a core)", "game", "floor", "ratio"
       split("the program|wine'"'"'s server|the X server", what, "|")
       for (i = 1; i <= 3; ++i)
         printf "%-40s %8.2f %8.2f %7.2f\n", what[i], v["game", i], v["floor", i], (v["floor", i] > 0 ? v["game", i] / v["floor", i] : 0)
       g = v["game", 1] + v["game", 2]; f = v["floor", 1] + v["floor", 2]
       printf "%-40s %8.2f %8.2f %7.2f\n", "the program and wine'"'"'s server", g, f, (f > 0 ? g / f : 0)
     }' "$TMP/figures"
