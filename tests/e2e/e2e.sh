#!/usr/bin/env bash
# End-to-end cases: the real zolbarix in a real window under a private Xvfb with no window
# manager, driven with xdotool and looked at with xwininfo and ImageMagick.
#
#   e2e.sh CASE ZOLBARIX ZOLBA_PC.WAD STARTUP.INI
#
# Each case runs the program in a fresh temporary working directory holding copies of the
# archive and the settings file (a case may remove them). A case fails with a message naming
# what it saw; nothing is skipped.
set -euo pipefail

CASE=${1:?case}
GAME=$(realpath -m "${2:?zolbarix}")
WAD=$(realpath -m "${3:?ZOLBA_PC.WAD}")
INI=$(realpath -m "${4:?StartUp.Ini}")
HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

CAPTION="Zolbarix for PC"
FACE="212,208,200"   # the window's face colour
TMP=$(mktemp -d "${TMPDIR:-/tmp}/zolbarix-e2e.XXXXXX")
WORK=$TMP/work
XVFB_PID=
GAME_PID=
GAME_RC=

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

need() {
  for tool in "$@"; do
    command -v "$tool" >/dev/null ||
      fail "'$tool' is not installed: scripts/setup.sh installs xvfb, xdotool, x11-utils and imagemagick"
  done
}

# Starts a private X server on a free display number of its own choosing.
start_xvfb() {
  need Xvfb xdotool xwininfo import convert
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$TMP/display" \
    2>"$TMP/xvfb.log" &
  XVFB_PID=$!
  for _ in $(seq 100); do
    [[ -s $TMP/display ]] && break
    kill -0 "$XVFB_PID" 2>/dev/null || fail "Xvfb did not start: $(cat "$TMP/xvfb.log")"
    sleep 0.1
  done
  [[ -s $TMP/display ]] || fail "Xvfb gave no display number within 10 s"
  export DISPLAY=":$(tr -dc 0-9 <"$TMP/display")"
  unset XAUTHORITY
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
  # Leak reports of the sanitizer build leave out the desktop libraries' own allocations.
  export LSAN_OPTIONS="suppressions=$HERE/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
  (cd "$WORK" && exec "$GAME" >"$TMP/stdout" 2>"$TMP/stderr") &
  GAME_PID=$!
}

running() { kill -0 "$GAME_PID" 2>/dev/null; }

# Waits up to $1 seconds for the program to end and sets GAME_RC; fails when it does not end.
wait_exit() {
  local limit=$(($1 * 10))
  for _ in $(seq "$limit"); do
    running || break
    sleep 0.1
  done
  if running; then
    kill "$GAME_PID" 2>/dev/null || true
    fail "the program did not end within $1 s"
  fi
  set +e
  wait "$GAME_PID"
  GAME_RC=$?
  set -e
  GAME_PID=
}

# The id of the main window, waiting up to 15 s for it.
find_window() {
  local id
  id=$(timeout 15 xdotool search --sync --name "^${CAPTION}\$" 2>/dev/null | head -1) || true
  [[ -n $id ]] || fail "no window captioned '$CAPTION' appeared within 15 s"
  echo "$id"
}

focus() {
  timeout 10 xdotool windowfocus --sync "$1" || fail "window $1 did not take the focus"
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

# Waits up to $1 seconds for a file to appear in the working directory.
wait_file() {
  for _ in $(seq $(($2 * 10))); do
    [[ -e $WORK/$1 ]] && return 0
    running || break
    sleep 0.1
  done
  fail "$1 did not appear in the working directory"
}

# ---- cases ----

# The window, the files after start-up, and the keys that end a game: Space starts play, P
# pauses, Escape does nothing on the title screen or in the pause, and ends the program in play.
case_window() {
  start_xvfb
  make_workdir
  start_game
  local win
  win=$(find_window)
  focus "$win"

  local name
  name=$(xdotool getwindowname "$win")
  [[ $name == "$CAPTION" ]] || fail "the caption is '$name'"
  local info
  info=$(xwininfo -id "$win")
  grep -q "Width: 692$" <<<"$info" || fail "the client area is not 692 wide: $info"
  grep -q "Height: 482$" <<<"$info" || fail "the client area is not 482 high: $info"
  grep -q "Absolute upper-left X:  69$" <<<"$info" || fail "the window is not at X 69: $info"
  grep -q "Absolute upper-left Y:  22$" <<<"$info" || fail "the window is not at Y 22: $info"

  wait_file LOG_FILE.TXT 10
  sleep 1.5  # the title screen runs; the font loads after about a second
  running || fail "the program ended on its own"
  printf 'Zolbarix PC log file.\r\n\r\n' | cmp -s - "$WORK/LOG_FILE.TXT" ||
    fail "LOG_FILE.TXT holds $(od -c "$WORK/LOG_FILE.TXT" | head -5)"
  for gone in Sprites.DXG Plusi.PAL; do
    [[ ! -e $WORK/$gone ]] || fail "$gone was left in the working directory"
  done

  import -window "$win" "$TMP/title.png"
  local size
  size=$(convert "$TMP/title.png" -format "%wx%h" info:)
  [[ $size == 692x482 ]] || fail "the screenshot of the window is $size"
  expect_pixel "$TMP/title.png" 660 200 "$FACE"  # the strip right of the display
  expect_pixel "$TMP/title.png" 300 450 "$FACE"  # the strip below it
  expect_pixel "$TMP/title.png" 691 481 "$FACE"
  local colours
  colours=$(convert "$TMP/title.png" -crop 640x400+0+0 +repage -unique-colors -format "%w" info:)
  ((colours > 8)) || fail "the title screen shows only $colours colours"

  press Escape
  running || fail "Escape on the title screen ended the program"
  press space
  press p
  press Escape
  running || fail "Escape in the pause ended the program"
  press p
  running || fail "the program ended during play"
  press Escape
  wait_exit 15
  ((GAME_RC == 0)) || fail "the exit status after Escape in play is $GAME_RC"
  printf 'Zolbarix PC log file.\r\n\r\n' | cmp -s - "$WORK/LOG_FILE.TXT" ||
    fail "LOG_FILE.TXT changed by the end of the program"
}

# Without the archive the start-up stops with "File not found." in the error box and on
# standard error, no log file is left and the program ends with a non-zero status.
case_missing_wad() {
  start_xvfb
  make_workdir
  rm "$WORK/ZOLBA_PC.WAD"
  start_game
  # The box's caption is the application title made from the program's file name.
  local title
  title=$(basename "$GAME")
  title=${title%%.*}
  title="${title:0:1}$(tr '[:upper:]' '[:lower:]' <<<"${title:1}")"
  local answered=0
  for _ in $(seq 200); do
    running || break
    local box
    box=$(find_box "$title")
    if [[ -n $box ]]; then
      xdotool windowfocus --sync "$box" 2>/dev/null || true
      sleep 0.2
      xdotool key Return
      answered=$((answered + 1))
      sleep 0.5
    else
      sleep 0.1
    fi
  done
  wait_exit 10
  grep -qxF "File not found." "$TMP/stderr" ||
    fail "standard error does not hold the line 'File not found.'"
  ((answered >= 1)) || fail "no error box captioned '$title' appeared"
  ((GAME_RC != 0)) || fail "the program ended with status 0 after a failed start-up"
  [[ ! -e $WORK/LOG_FILE.TXT ]] || fail "LOG_FILE.TXT was left behind"
  note "exit status $GAME_RC, $answered box(es) answered"
}

case "$CASE" in
  window) case_window ;;
  missing-wad) case_missing_wad ;;
  *) fail "unknown case (known: window, missing-wad)" ;;
esac
note "passed"
