#!/usr/bin/env bash
# The cost of the running game: starts the real program under a private Xvfb (no window manager),
# focuses its window and reports
#   - the time from start to the window being mapped (median of several starts),
#   - its processor time as a percentage of one core over 10 s on the title screen, 10 s in play
#     with no key held and 10 s in play with Right held,
#   - its peak resident memory (VmHWM).
# Goals: under 2% of one core in play, under 30 MB peak, mapped within 100 ms.
#
#   bench/cost.sh [seconds-per-phase]     (default 10)
#
# The program is build/run/zolbarix (ZOLBARIX_BIN overrides it); it is built first when missing.
# ZOLBARIX_ARGS gives it options, e.g. ZOLBARIX_ARGS=--sound (with SDL_AUDIODRIVER=dummy on a
# machine without sound); the share of SDL's audio thread is then reported as well.
# The exit status is 0 when everything could be measured, whether or not the goals were met.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
PHASE=${1:-10}
STARTS=${ZOLBARIX_COST_STARTS:-5}
BIN=${ZOLBARIX_BIN:-$ROOT/build/run/zolbarix}
read -r -a GAME_ARGS <<<"${ZOLBARIX_ARGS:-}"
RUN_DIR=$(dirname "$BIN")

die() { echo "cost: $*" >&2; exit 2; }
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || die "$tool is not installed (apt-get install xvfb xdotool)"
done
if [[ ! -x $BIN || ! -f $RUN_DIR/ZOLBA_PC.WAD ]]; then
  [[ -n ${ZOLBARIX_BIN:-} ]] && die "$BIN or its ZOLBA_PC.WAD is missing"
  echo "cost: building the game into build/"
  cmake -S "$ROOT" -B "$ROOT/build" >/dev/null
  cmake --build "$ROOT/build" --target zolbarix wad -j "$(nproc)" >/dev/null
fi

XVFB_PID= GAME_PID= WORK=
cleanup() {
  [[ -n $GAME_PID ]] && kill "$GAME_PID" 2>/dev/null || true
  [[ -n $XVFB_PID ]] && kill "$XVFB_PID" 2>/dev/null || true
  [[ -n $WORK ]] && rm -rf "$WORK"
}
trap cleanup EXIT

# A display number nobody uses.
DISPLAY_NUMBER=
for n in $(seq 90 190); do
  if [[ ! -e /tmp/.X$n-lock && ! -e /tmp/.X11-unix/X$n ]]; then DISPLAY_NUMBER=$n; break; fi
done
[[ -n $DISPLAY_NUMBER ]] || die "no free display number"
export DISPLAY=:$DISPLAY_NUMBER
Xvfb "$DISPLAY" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
XVFB_PID=$!
for _ in $(seq 1 200); do
  xdotool getmouselocation >/dev/null 2>&1 && break
  sleep 0.05
done
xdotool getmouselocation >/dev/null 2>&1 || die "Xvfb did not start on $DISPLAY"

WORK=$(mktemp -d /tmp/zolbarix-cost-XXXXXX)
CLK_TCK=$(getconf CLK_TCK)
now_ns() { date +%s%N; }
# utime + stime of a process, in clock ticks (fields 14 and 15; the name may hold blanks).
cpu_ticks() { local s; s=$(<"/proc/$1/stat"); s=${s##*) }; set -- $s; echo $(( ${12} + ${13} )); }

# Starts the game in a fresh working directory; sets GAME_PID, WINDOW and MAPPED_MS.
start_game() {
  local dir=$WORK/run$1
  mkdir -p "$dir"
  cp "$RUN_DIR/ZOLBA_PC.WAD" "$dir/"
  # Unlimited lives: with nobody playing, five lives would be gone before the play phases end,
  # and the game would be back on its title screen.
  printf 'unlim_lives ON\r\n' >"$dir/StartUp.Ini"
  local t0 t1
  t0=$(now_ns)
  (cd "$dir" && exec "$BIN" "${GAME_ARGS[@]}" >"$dir/stdout" 2>"$dir/stderr") &
  GAME_PID=$!
  WINDOW=
  while [[ -z $WINDOW ]]; do
    WINDOW=$(xdotool search --onlyvisible --name '^Zolbarix for PC$' 2>/dev/null | head -n 1 || true)
    if [[ -z $WINDOW ]]; then
      kill -0 "$GAME_PID" 2>/dev/null || die "the game ended before its window was mapped: $(cat "$dir/stderr")"
      (( ($(now_ns) - t0) / 1000000 < 10000 )) || die "no window after 10 s"
    fi
  done
  t1=$(now_ns)
  MAPPED_MS=$(( (t1 - t0) / 1000000 ))
}

stop_game() {
  kill "$GAME_PID" 2>/dev/null || true
  wait "$GAME_PID" 2>/dev/null || true
  GAME_PID=
}

# The same for SDL's audio thread alone (0 when there is none).
audio_ticks() {
  local t sum=0
  for t in /proc/"$1"/task/*; do
    [[ $(<"$t/comm") == SDLAudio* ]] && sum=$((sum + $(cpu_ticks "$1/task/${t##*/}")))
  done
  echo "$sum"
}

# Processor time of the game over one phase, as a percentage of one core; then that of its
# audio thread.
measure() {
  local c0 c1 a0 a1 t0 t1
  c0=$(cpu_ticks "$GAME_PID"); a0=$(audio_ticks "$GAME_PID"); t0=$(now_ns)
  sleep "$PHASE"
  c1=$(cpu_ticks "$GAME_PID"); a1=$(audio_ticks "$GAME_PID"); t1=$(now_ns)
  awk -v c=$((c1 - c0)) -v a=$((a1 - a0)) -v hz="$CLK_TCK" -v ns=$((t1 - t0)) \
    'BEGIN { printf "%.2f %.2f", 100 * c / hz / (ns / 1e9), 100 * a / hz / (ns / 1e9) }'
}

# --- Time to the mapped window, over several starts.
times=()
for i in $(seq 1 "$STARTS"); do
  start_game "$i"
  times+=("$MAPPED_MS")
  stop_game
  sleep 0.2
done
sorted=($(printf '%s\n' "${times[@]}" | sort -n))
MAPPED_MEDIAN=${sorted[$(( ${#sorted[@]} / 2 ))]}

# --- Processor time on the title screen and in play, then the peak memory.
start_game main
xdotool windowfocus --sync "$WINDOW" 2>/dev/null || xdotool windowfocus "$WINDOW"
sleep 1.5  # the font loads one second after start
read -r TITLE TITLE_AUDIO <<<"$(measure)"
xdotool key --clearmodifiers space
sleep 0.5
read -r PLAY PLAY_AUDIO <<<"$(measure)"
xdotool keydown Right
read -r PLAY_RIGHT PLAY_RIGHT_AUDIO <<<"$(measure)"
xdotool keyup Right
kill -0 "$GAME_PID" 2>/dev/null || die "the game ended during the measurement"
HWM_KB=$(awk '/^VmHWM:/ { print $2 }' "/proc/$GAME_PID/status")
xdotool key Escape
for _ in $(seq 1 40); do kill -0 "$GAME_PID" 2>/dev/null || break; sleep 0.05; done
if kill -0 "$GAME_PID" 2>/dev/null; then
  ESCAPE="did not end the program"
  stop_game
else
  wait "$GAME_PID" && ESCAPE="ended the program with status 0" || ESCAPE="ended the program with status $?"
  GAME_PID=
fi

verdict() { if awk -v v="$1" -v g="$2" 'BEGIN { exit !(v < g) }'; then echo "goal met"; else echo "GOAL MISSED"; fi; }
HWM_MB=$(awk -v k="$HWM_KB" 'BEGIN { printf "%.1f", k / 1024 }')
echo "cost: program $BIN ${GAME_ARGS[*]} on Xvfb $DISPLAY, no window manager"
echo "cost: window mapped after ${MAPPED_MEDIAN} ms (median of ${STARTS} starts: ${times[*]} ms; goal under 100 ms: $(verdict "$MAPPED_MEDIAN" 100))"
echo "cost: title screen           ${TITLE}% of one core over ${PHASE} s"
echo "cost: play, no key held      ${PLAY}% of one core over ${PHASE} s (goal under 2%: $(verdict "$PLAY" 2))"
echo "cost: play, Right held       ${PLAY_RIGHT}% of one core over ${PHASE} s (goal under 2%: $(verdict "$PLAY_RIGHT" 2))"
if [[ ${ZOLBARIX_ARGS:-} == *--sound* ]]; then
  echo "cost: the audio thread       ${TITLE_AUDIO}% on the title screen, ${PLAY_AUDIO}% and ${PLAY_RIGHT_AUDIO}% in play (driver ${SDL_AUDIODRIVER:-the default})"
fi
echo "cost: peak resident memory   ${HWM_MB} MB (VmHWM ${HWM_KB} kB; goal under 30 MB: $(verdict "$HWM_MB" 30))"
echo "cost: Escape in play $ESCAPE"
