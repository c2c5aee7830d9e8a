# shellcheck shell=bash
# The end-to-end cases' shared part: the real zolbarix in a real window under a private Xvfb with
# no window manager, driven with xdotool and looked at with xwininfo and ImageMagick. Each file of
# cases/ sources it with its own command line and ends with run_case:
#
#   cases/FILE.sh CASE ZOLBARIX ZOLBA_PC.WAD STARTUP.INI [SCREENREAD]
#
# CASE is one of the cases the file defines as a function case_NAME (a '-' of the case's name is
# a '_' in the function's). SCREENREAD is the helper that reads texts and sprites off a
# screenshot with the archive's own font, colours and sprites (tests/e2e/screenread.cpp).
#
# Each run has a temporary folder of its own (TMP), an X server of its own on a display number
# of the server's choosing, and runs the program in a fresh working directory (WORK) holding
# copies of the archive and the settings file (a case may remove them), so cases run side by
# side (ctest -j) share nothing. A case fails with a message naming it and what it saw.
set -euo pipefail

CASE=${1:?case}
GAME=$(realpath -m "${2:?zolbarix}")
WAD=$(realpath -m "${3:?ZOLBA_PC.WAD}")
INI=$(realpath -m "${4:?StartUp.Ini}")
READ=${5:+$(realpath -m "$5")}
HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=../../scripts/xvfb.sh
source "$HERE/../../scripts/xvfb.sh"

CAPTION="Zolbarix for PC"
EDITOR_CAPTION="Zolbarix for PC level editor"
FACE="212,208,200"   # the window's face colour
TMP=$(mktemp -d "${TMPDIR:-/tmp}/zolbarix-e2e-$CASE.XXXXXX")
WORK=$TMP/work
XVFB_PID=
GAME_PID=
GAME_RC=
GAME_ARGS=()

fail() {
  echo "e2e $CASE: FAIL: $*" >&2
  if [[ -s $TMP/stderr ]]; then
    echo "--- the program's standard error:" >&2
    head -c 4000 "$TMP/stderr" >&2
  fi
  exit 1
}
note() { echo "e2e $CASE: $*"; }

cleanup() {
  local pid
  [[ -n ${DISK:-} ]] && umount -l "$DISK" 2>/dev/null
  for pid in ${MORE_PIDS:-}; do kill -9 "$pid" 2>/dev/null || true; done
  if [[ -n $GAME_PID ]] && kill -0 "$GAME_PID" 2>/dev/null; then
    kill "$GAME_PID" 2>/dev/null || true
    wait "$GAME_PID" 2>/dev/null || true
  fi
  if [[ -n $XVFB_PID ]]; then
    kill "$XVFB_PID" 2>/dev/null || true
    wait "$XVFB_PID" 2>/dev/null || true
  fi
  rm -rf "$TMP"
}
trap cleanup EXIT
# The player's preferences of the machine never reach a case: a case writes its own.
export XDG_CONFIG_HOME=$TMP/config
# Leak reports of the sanitizer build leave out the desktop libraries' own allocations.
export LSAN_OPTIONS="suppressions=$HERE/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

need() {
  for tool in "$@"; do
    command -v "$tool" >/dev/null ||
      fail "'$tool' is not installed: scripts/setup.sh installs xvfb, xdotool, x11-utils and imagemagick"
  done
}

# Starts a private X server on a free display number of its own choosing; $1 is the screen
# size (default 1024x768).
start_xvfb() {
  need Xvfb xdotool xwininfo import convert compare
  start_own_xvfb "$TMP" "${1:-1024x768}" || fail "Xvfb did not start: $(cat "$TMP/xvfb.log")"
}

# Lays out the working directory with the archive and the settings file.
make_workdir() {
  mkdir -p "$WORK"
  [[ -f $WAD ]] || fail "the archive $WAD is missing: build the 'wad' target first"
  [[ -x $GAME ]] || fail "the program $GAME is missing: build it first"
  cp "$WAD" "$WORK/ZOLBA_PC.WAD"
  cp "$INI" "$WORK/StartUp.Ini"
}

start_game() {
  (cd "$WORK" && exec "$GAME" "${GAME_ARGS[@]}" "$@" >"$TMP/stdout" 2>"$TMP/stderr") &
  GAME_PID=$!
}
running() { kill -0 "$GAME_PID" 2>/dev/null; }

# The bound of a wait: $1 seconds, or $2 where that is less. A wait ends as soon as what it waits
# for is there, so its bound only ever decides a failure, and a loaded machine (two cores, the
# sanitizers' build) may take that long to start a program, draw a change or end.
bound() { echo $(($1 > $2 ? $1 : $2)); }

# Waits for the program to end and sets GAME_RC; fails when it has not ended after $1 seconds
# (a minute at the least).
wait_exit() {
  local limit=$(($(bound "$1" 60) * 10))
  for _ in $(seq "$limit"); do
    running || break
    sleep 0.1
  done
  if running; then
    kill "$GAME_PID" 2>/dev/null || true
    fail "the program did not end within $((limit / 10)) s"
  fi
  set +e
  wait "$GAME_PID"
  GAME_RC=$?
  set -e
  GAME_PID=
}

# The id of the main window (captioned $1, the game's caption by default), waiting up to 60 s.
find_window() {
  local id caption=${1:-$CAPTION}
  id=$(timeout 60 xdotool search --sync --name "^${caption}\$" 2>/dev/null | head -1) || true
  [[ -n $id ]] || fail "no window captioned '$caption' appeared within 60 s"
  echo "$id"
}

focus() {
  timeout 30 xdotool windowfocus --sync "$1" || fail "window $1 did not take the focus within 30 s"
}

# The id of an error box captioned $1, or nothing. The box's name is a UTF-8 property that
# xdotool does not match, so it is looked up in the window tree.
find_box() {
  xwininfo -root -tree | awk -v name="\"$1\":" '$2 == name { print $1; exit }'
}

# Presses and releases a key as a player does: held long enough for several frames to see it.
press() {
  xdotool keydown "$1"
  sleep 0.2
  xdotool keyup "$1"
  sleep 0.3
}

# "r,g,b" of one pixel of a screenshot.
pixel() {
  convert "$1" -format "%[fx:int(255*p{$2,$3}.r+0.5)],%[fx:int(255*p{$2,$3}.g+0.5)],%[fx:int(255*p{$2,$3}.b+0.5)]" info:
}

expect_pixel() {
  local got
  got=$(pixel "$1" "$2" "$3")
  [[ $got == "$4" ]] || fail "pixel ($2, $3) of the window is $got, expected $4"
}

# Waits up to $2 seconds (half a minute at the least) for a file to appear in the working
# directory.
wait_file() {
  for _ in $(seq $(($(bound "$2" 30) * 10))); do
    [[ -e $WORK/$1 ]] && return 0
    running || break
    sleep 0.1
  done
  fail "$1 did not appear in the working directory"
}

# Screenshots and what they show, read with the game's own font and sprites.
shot() {
  import -window "$WIN" -depth 8 "ppm:$TMP/shot.ppm" 2>/dev/null || fail "no screenshot of window $WIN"
}
need_reader() {
  [[ -n $READ && -x $READ ]] || fail "the screen reader is missing: build the 'screenread' target"
}
# The text in $3 cells from column $1, row $2 of a fresh screenshot.
read_text() {
  shot
  "$READ" "$WAD" "$TMP/shot.ppm" text "$1" "$2" "$3"
}
# Waits up to $5 seconds (half a minute at the least) for the cells to read "$4"; fails with
# what they showed last.
wait_text() {
  local got=
  for _ in $(seq $(($(bound "$5" 30) * 5))); do
    got=$(read_text "$1" "$2" "$3")
    [[ $got == "$4" ]] && return 0
    running || fail "the program ended while waiting for '$4'"
    sleep 0.2
  done
  fail "cells ($1, $2) + $3 read '$got', expected '$4'"
}
# The window's display, shown at scale $1 with its top-left corner at DISPLAY_AT of the window
# (+0+0 unless set), taken down to 640 x 400 into $TMP/shot.ppm; fails when a pixel of it is not
# in a block of $1 x $1.
shot_display() {
  local s=$1 d
  import -window "$WIN" "$TMP/window.png" 2>/dev/null || fail "no screenshot of window $WIN"
  convert "$TMP/window.png" -crop "$((640 * s))x$((400 * s))${DISPLAY_AT:-+0+0}" +repage "$TMP/display-big.png"
  convert "$TMP/display-big.png" -sample "$((100 / s))%" -depth 8 "ppm:$TMP/shot.ppm"
  if ((s > 1)); then
    convert "$TMP/shot.ppm" -scale "$((100 * s))%" "$TMP/up.png"
    d=$(differing "$TMP/display-big.png" "$TMP/up.png")
    [[ $d == 0 ]] || fail "$d pixels of the display at scale $s are not in blocks of $s x $s"
  fi
}

# Waits up to $6 seconds (half a minute at the least) for cells of the display at scale $1 to read
# "$5" (as wait_text).
wait_display_text() {
  local s=$1 got=
  for _ in $(seq $(($(bound "$6" 30) * 5))); do
    shot_display "$s"
    got=$("$READ" "$WAD" "$TMP/shot.ppm" text "$2" "$3" "$4")
    [[ $got == "$5" ]] && return 0
    running || fail "the program ended while waiting for '$5'"
    sleep 0.2
  done
  fail "cells ($2, $3) + $4 read '$got', expected '$5'"
}

# The samples of a raw 16-bit audio file that are not zero: all of them, or those from byte $2 to
# byte $3.
loud_samples() {
  local from=${2:-0} to=${3:-$(stat -c %s "$1")}
  # od reads the byte range itself: a reader cut off in a pipe (the file still grows as the
  # device plays) would fail the pipeline.
  od -An -v -t d2 -j "$from" -N "$((to - from))" "$1" |
    awk '{ for (i = 1; i <= NF; i++) if ($i != 0) n++ } END { print n + 0 }'
}

# Holds the key ($1) for $2 seconds and fails unless the paddle then stands at the left wall.
hold_to_left_wall() {
  xdotool keydown "$1"
  sleep "$2"
  local at
  at=$(paddle_x)
  xdotool keyup "$1"
  [[ $at == *" 31" ]] || fail "held $1 leaves the paddle at '$at', not at X 31"
}
# The X at which the paddle stands, whichever its kind (a capsule caught on the way may have
# changed it), tried on a few screenshots: a ball may pass in front of it.
paddle_x() { paddle_x_shown 1 0 0; }
# Answers every error box captioned with the application title while the program runs; sets
# ANSWERED to the number of boxes answered.
answer_boxes() {
  local title
  title=$(basename "$GAME")
  title=${title%%.*}
  title="${title:0:1}$(tr '[:upper:]' '[:lower:]' <<<"${title:1}")"
  ANSWERED=0
  for _ in $(seq 600); do
    running || break
    local box
    box=$(find_box "$title")
    if [[ -n $box ]]; then
      xdotool windowfocus --sync "$box" 2>/dev/null || true
      sleep 0.2
      xdotool key Return
      ANSWERED=$((ANSWERED + 1))
      sleep 0.5
    else
      sleep 0.1
    fi
  done
}

# Starts the game (with these options) and waits for its title screen, the window in WIN.
show_title() {
  start_game "$@"
  WIN=$(find_window)
  focus "$WIN"
  wait_text 34 1 5 SCORE 5
}

# The game in its window on the title screen, the window focused and the panel drawn.
start_on_title() {
  need_reader
  start_xvfb
  make_workdir
  show_title
}

# Starts the game with unlimited lives and plays level 1 ("START").
play_level_one() {
  printf 'unlim_lives ON\r\n' >"$WORK/StartUp.Ini"
  show_title
  press space
  wait_text 34 5 5 START 3
}

# The window's geometry "WxH+X+Y" as the server has it.
geometry() {
  xwininfo -id "$1" | awk '/Absolute upper-left X:/ { x = $4 } /Absolute upper-left Y:/ { y = $4 }
    /Width:/ { w = $2 } /Height:/ { h = $2 } END { printf "%dx%d+%d+%d", w, h, x, y }'
}
# Waits up to 30 s for the window to take the geometry $2.
wait_geometry() {
  local got
  for _ in $(seq 150); do
    got=$(geometry "$1")
    [[ $got == "$2" ]] && return 0
    sleep 0.2
  done
  fail "the window's geometry is $got, expected $2"
}
# The number of pixels in which two pictures of one size differ.
differing() { compare -metric AE "$1" "$2" null: 2>&1 || true; }

# The paddle's sprite and X read off the display shown at scale $1 with its top-left corner at
# ($2, $3) of the window, tried on a few screenshots: a ball may pass in front of it.
paddle_x_shown() {
  local s=$1 left=$2 top=$3 x sprite
  for _ in 1 2 3 4 5 6 7 8; do
    import -window "$WIN" "$TMP/big.png" 2>/dev/null || fail "no screenshot of window $WIN"
    convert "$TMP/big.png" -crop "$((640 * s))x$((400 * s))+$left+$top" +repage -sample "$((100 / s))%" \
      -depth 8 "ppm:$TMP/shot.ppm"
    for sprite in u_normal u_fire u_szeles; do
      x=$("$READ" "$WAD" "$TMP/shot.ppm" find "$sprite" 383) && { echo "$sprite $x"; return 0; }
    done
    sleep 0.1
  done
  echo "none"
}

# Runs the case named on the command line, one of the case_ functions the sourcing file defines.
run_case() {
  local fn=case_${CASE//-/_}
  if ! declare -F "$fn" >/dev/null; then
    local known
    known=$(compgen -A function case_ | sed 's/^case_//; s/_/-/g' | tr '\n' ' ')
    fail "unknown case (known here: ${known% })"
  fi
  "$fn"
  note "passed"
}
