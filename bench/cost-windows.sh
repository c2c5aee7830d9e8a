#!/usr/bin/env bash
# The Windows program's processor time in play under wine, against the floor program built for
# Windows (bench/Floor.cpp, build-win/cost/zolbarix_floor.exe), in one run under one private Xvfb:
# wine's own cost (its server included) is in both.
#
# Only the processes it started are measured: each program (wine runs it in the process it was
# started as) and the wine server of the build's prefix (found by its folder, which wine names
# after the prefix), never a process of the same name another user started.
#
#   bench/cost-windows.sh [SECONDS] [ROUNDS]   (default 20 s of play each, 1 round; after make
#                                              windows; the rounds take turns: game, floor, ...)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
WIN=${ZOLBARIX_WIN_BUILD:-$ROOT/build-win}
PHASE=${1:-20}
ROUNDS=${2:-1}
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
# The wine server of the prefix: it works in a folder named server-DEVICE-INODE of the prefix.
PREFIX=${WINEPREFIX:-$WIN/wine}
server() {
  local tag pid
  tag=$(printf 'server-%x-%x' $(stat -L -c '%d %i' "$PREFIX"))
  for pid in $(pgrep -x wineserver64; pgrep -x wineserver); do
    [[ $(readlink "/proc/$pid/cwd" 2>/dev/null) == */"$tag" ]] && { echo "$pid"; return 0; }
  done
  echo 0
}

# measure NAME TITLE PROGRAM: the program's, wine's server's and the X server's share of a core
# over PHASE seconds once it runs (the game in play: Space pressed on its title).
measure() {
  local name=$1 title=$2 program=$3 id= pid=
  # The game keeps its files in its own folder: a copy of it beside its files.
  cp "$WIN/run/ZOLBA_PC.WAD" "$WIN/run/StartUp.Ini" "$program" "$TMP/"
  (cd "$TMP" && exec "$WINE" "$TMP/$(basename "$program")" >/dev/null 2>&1) &
  pid=$!
  PIDS+=("$pid")
  for _ in $(seq 300); do
    id=$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | head -n 1 || true)
    [[ -n $id ]] && break
    sleep 0.1
  done
  [[ -n $id ]] || { echo "cost-windows: $name opened no window" >&2; exit 1; }
  # wine runs the program in the process it was started as.
  [[ $(readlink "/proc/$pid/exe" 2>/dev/null) == */wine64 ]] || { echo "cost-windows: $name is not running under wine as $pid" >&2; exit 1; }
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
  wait "$pid" 2>/dev/null || true
  sleep 1
}

for round in $(seq "$ROUNDS"); do
  measure game "Zolbarix for PC" "$GAME"
  measure floor "Zolbarix floor" "$FLOOR"
done
echo "cost-windows: $PHASE s in play (the floor: $PHASE s running) under wine and one Xvfb, $ROUNDS round(s), $(nproc) processors"
# Each row: the median of the rounds, and with more than one round their least and most.
awk -v rounds="$ROUNDS" '
  function sorted(a, n,    i, j, t) { for (i = 2; i <= n; ++i) for (j = i; j > 1 && a[j - 1] > a[j]; --j) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t } }
  function median(a, n) { sorted(a, n); return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2 }
  function row(label, a, n,    m, lo, hi) {
    m = median(a, n); lo = a[1]; hi = a[n]
    if (n > 1) return sprintf("%8.2f (%.2f-%.2f)", m, lo, hi)
    return sprintf("%8.2f", m)
  }
  { n[$1]++; k = n[$1]; v[$1, 1, k] = $2; v[$1, 2, k] = $3; v[$1, 3, k] = $4; v[$1, 4, k] = $2 + $3 }
  END {
    split("the program|wine'"'"'s server|the X server|the program and wine'"'"'s server", what, "|")
    printf "%-36s %-22s %-22s %s\n", "CPU (% of a core)", "game", "floor", "ratio"
    for (i = 1; i <= 4; ++i) {
      delete g; delete f; delete r
      for (k = 1; k <= rounds; ++k) { g[k] = v["game", i, k]; f[k] = v["floor", i, k]; r[k] = f[k] > 0 ? g[k] / f[k] : 0 }
      printf "%-36s %-22s %-22s %s\n", what[i], row("", g, rounds), row("", f, rounds), row("", r, rounds)
    }
  }' "$TMP/figures"
