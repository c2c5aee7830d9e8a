#!/usr/bin/env bash
# End-to-end cases: the real zolbarix in a real window under a private Xvfb with no window
# manager, driven with xdotool and looked at with xwininfo and ImageMagick.
#
#   e2e.sh CASE ZOLBARIX ZOLBA_PC.WAD STARTUP.INI [SCREENREAD]
#
# SCREENREAD is the helper that reads texts and sprites off a screenshot with the archive's own
# font, colours and sprites (tests/e2e/screenread.cpp).
#
# Each case runs the program in a fresh temporary working directory holding copies of the
# archive and the settings file (a case may remove them). A case fails with a message naming
# what it saw; nothing is skipped.
set -euo pipefail

CASE=${1:?case}
GAME=$(realpath -m "${2:?zolbarix}")
WAD=$(realpath -m "${3:?ZOLBA_PC.WAD}")
INI=$(realpath -m "${4:?StartUp.Ini}")
READ=${5:+$(realpath -m "$5")}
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
  local pid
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
# Waits up to $5 seconds for the cells to read "$4"; fails with what they showed last.
wait_text() {
  local got=
  for _ in $(seq $(($5 * 5))); do
    got=$(read_text "$1" "$2" "$3")
    [[ $got == "$4" ]] && return 0
    running || fail "the program ended while waiting for '$4'"
    sleep 0.2
  done
  fail "cells ($1, $2) + $3 read '$got', expected '$4'"
}
# The X at which the paddle stands, whichever its kind (a capsule caught on the way may have
# changed it), tried on a few screenshots: a ball may pass in front of it.
paddle_x() {
  local x sprite
  for _ in 1 2 3 4 5 6 7 8; do
    shot
    for sprite in u_normal u_fire u_szeles; do
      x=$("$READ" "$WAD" "$TMP/shot.ppm" find "$sprite" 383) && { echo "$sprite $x"; return 0; }
    done
    sleep 0.1
  done
  echo "none"
}
# Answers every error box captioned with the application title while the program runs; sets
# ANSWERED to the number of boxes answered.
answer_boxes() {
  local title
  title=$(basename "$GAME")
  title=${title%%.*}
  title="${title:0:1}$(tr '[:upper:]' '[:lower:]' <<<"${title:1}")"
  ANSWERED=0
  for _ in $(seq 200); do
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

# ---- cases ----

# The window, the files after start-up, and the keys that end a game: Space starts play, P
# pauses, Escape does nothing on the title screen or in the pause, and ends the program in play.
case_window() {
  start_xvfb
  make_workdir
  start_game
  WIN=$(find_window)
  local win=$WIN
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
  answer_boxes
  wait_exit 10
  grep -qxF "zolbarix: ZOLBA_PC.WAD: File not found" "$TMP/stderr" ||
    fail "standard error does not hold the line 'zolbarix: ZOLBA_PC.WAD: File not found'"
  ((ANSWERED >= 1)) || fail "no error box appeared"
  ((GAME_RC != 0)) || fail "the program ended with status 0 after a failed start-up"
  [[ ! -e $WORK/LOG_FILE.TXT ]] || fail "LOG_FILE.TXT was left behind"
  note "exit status $GAME_RC, $ANSWERED box(es) answered"
}

# The title screen shows the panel's boxes at once and their glyphs once the font has loaded,
# about a second after start; the extracted files are gone and "lives 3" shows 3 lives.
case_title_font() {
  need_reader
  start_xvfb
  make_workdir
  printf 'lives 3\r\n' >"$WORK/StartUp.Ini"
  local started=$SECONDS
  start_game
  WIN=$(find_window)
  focus "$WIN"
  shot
  local first
  first=$("$READ" "$WAD" "$TMP/shot.ppm" boxes 34 1 5)
  local early=$((SECONDS - started))
  if ((early < 1)); then
    [[ $first == plain ]] || fail "the SCORE box shows '$first' before the font has loaded"
  fi
  wait_text 34 1 5 SCORE 5
  wait_text 34 4 5 LEVEL 1
  wait_text 38 7 1 3 1
  wait_text 33 12 6 "VIRK  " 1
  wait_text 33 13 6 007000 1
  for gone in Sprites.DXG Plusi.PAL CHARSET.BMP PALYAK.DAT; do
    [[ ! -e $WORK/$gone ]] || fail "$gone was left in the working directory"
  done
  printf 'Zolbarix PC log file.\r\n\r\n' | cmp -s - "$WORK/LOG_FILE.TXT" || fail "LOG_FILE.TXT is wrong"
  note "first picture: boxes '$first'"
}

# Play: Space starts level 1, the paddle stops at its limits, P pauses and resumes, the keypad
# keys change the level within 1..32, Escape ends the program with status 0.
case_play() {
  need_reader
  start_xvfb
  make_workdir
  printf 'unlim_lives ON\r\n' >"$WORK/StartUp.Ini"
  start_game
  WIN=$(find_window)
  focus "$WIN"
  wait_text 34 1 5 SCORE 5
  press space
  wait_text 34 5 5 START 3
  local fps
  fps=$(read_text 0 1 8)
  # About 62 frames a second; a loaded machine (or a sanitizer build) may make fewer.
  [[ $fps =~ ^FPS\ =\ [1-6][0-9]$ ]] || fail "the frame rate line reads '$fps'"

  xdotool keydown Right
  sleep 1.2
  local at
  at=$(paddle_x)
  xdotool keyup Right
  [[ $at == "u_normal 415" || $at == "u_fire 415" || $at == "u_szeles 383" ]] ||
    fail "held Right leaves the paddle at '$at', not at X 415 (383 when wide)"
  xdotool keydown Left
  sleep 1.2
  at=$(paddle_x)
  xdotool keyup Left
  [[ $at == *" 31" ]] || fail "held Left leaves the paddle at '$at', not at X 31"

  xdotool keydown p
  wait_text 14 22 5 PAUSE 2
  sleep 1
  [[ $(read_text 14 22 5) == PAUSE ]] || fail "a held P ended the pause"
  xdotool keyup p
  sleep 0.3
  [[ $(read_text 14 22 5) == PAUSE ]] || fail "releasing P ended the pause"
  press p
  [[ $(read_text 14 22 5) != PAUSE ]] || fail "a second press of P did not end the pause"

  press KP_Subtract
  wait_text 34 5 5 START 2
  for _ in $(seq 33); do
    xdotool keydown KP_Add
    sleep 0.06
    xdotool keyup KP_Add
    sleep 0.06
  done
  wait_text 34 5 5 FINAL 3
  press KP_Subtract
  wait_text 34 5 5 " NOVA" 2

  press Escape
  wait_exit 15
  ((GAME_RC == 0)) || fail "the exit status after Escape in play is $GAME_RC"
}

# Without "StartUp.Ini" the start-up stops with "File not found.", status 1.
case_missing_ini() {
  start_xvfb
  make_workdir
  rm "$WORK/StartUp.Ini"
  start_game
  answer_boxes
  wait_exit 10
  grep -qxF "zolbarix: StartUp.Ini: File not found" "$TMP/stderr" ||
    fail "standard error does not hold 'zolbarix: StartUp.Ini: File not found'"
  ((ANSWERED >= 1)) || fail "no error box appeared"
  ((GAME_RC == 1)) || fail "the exit status is $GAME_RC, not 1"
}

# An archive without "SPRITES" ends the program with the missing-entry message and status 0.
case_no_sprites() {
  start_xvfb
  make_workdir
  # The packer writes SPRITES as the fourth and last directory record: a count of 3 drops it.
  printf '\003' | dd of="$WORK/ZOLBA_PC.WAD" bs=1 seek=4 conv=notrunc status=none
  start_game
  answer_boxes
  wait_exit 10
  grep -qF "zolbarix: ZOLBA_PC.WAD: Nem találom a következő bejegyzést : SPRITES (the archive has no entry SPRITES" "$TMP/stderr" ||
    fail "standard error does not hold the missing-entry message"
  ((ANSWERED >= 1)) || fail "no message box appeared"
  ((GAME_RC == 0)) || fail "the exit status is $GAME_RC, not 0"
}

# Without a display (none, or one that no X server answers) the program says so on standard
# error and ends with status 1 at once, having read and written nothing.
case_no_display() {
  make_workdir
  local display
  for display in "" ":97"; do
    (cd "$WORK" && exec env -u SDL_VIDEODRIVER -u WAYLAND_DISPLAY DISPLAY="$display" "$GAME" \
       >"$TMP/stdout" 2>"$TMP/stderr") &
    GAME_PID=$!
    wait_exit 10
    ((GAME_RC == 1)) || fail "with DISPLAY='$display' the exit status is $GAME_RC, not 1"
    grep -q "^zolbarix: no display: " "$TMP/stderr" || fail "with DISPLAY='$display' no message on standard error"
    [[ ! -e $WORK/LOG_FILE.TXT ]] || fail "a log file was written without a display"
  done
  note "$(grep '^zolbarix: no display' "$TMP/stderr")"
  # A driver named on purpose is used, even one that shows nothing.
  (cd "$WORK" && exec env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen "$GAME" \
     >"$TMP/stdout" 2>"$TMP/stderr") &
  GAME_PID=$!
  for _ in $(seq 50); do
    [[ -e $WORK/LOG_FILE.TXT ]] && break
    sleep 0.1
  done
  sleep 0.5
  running || fail "with SDL_VIDEODRIVER=offscreen the program ended: $(cat "$TMP/stderr")"
  kill -s TERM "$GAME_PID"
  wait_exit 5
}

# SIGTERM and SIGINT end the program while an error box is up and in play, and no temporary
# file is left.
case_signals() {
  start_xvfb
  make_workdir
  local title
  title=$(basename "$GAME")
  title=${title%%.*}
  local sig
  for sig in TERM INT; do
    rm -f "$WORK/StartUp.Ini"
    start_game
    local box=
    for _ in $(seq 150); do
      box=$(find_box "$title")
      [[ -n $box ]] && break
      sleep 0.1
    done
    [[ -n $box ]] || fail "no error box appeared"
    kill -s "$sig" "$GAME_PID"
    wait_exit 5
    ((GAME_RC == 128 + $(kill -l "$sig"))) || fail "SIG$sig in the error box: exit status $GAME_RC"
    # The box (shown by a process of its own) goes with the program.
    for _ in $(seq 50); do
      [[ -z $(find_box "$title") ]] && break
      sleep 0.1
    done
    [[ -z $(find_box "$title") ]] || fail "the error box stayed after SIG$sig"
  done
  cp "$INI" "$WORK/StartUp.Ini"
  start_game
  WIN=$(find_window)
  focus "$WIN"
  press space
  kill -s TERM "$GAME_PID"
  wait_exit 5
  ((GAME_RC == 143)) || fail "SIGTERM in play: exit status $GAME_RC"
  local left
  left=$(find "$WORK" -name '.zolbarix-*')
  [[ -z $left ]] || fail "temporary files were left: $left"
}

# Two copies started at once in one folder both start (their windows show, no error), five
# times over; nothing of theirs is left but the log.
case_two_copies() {
  start_xvfb
  make_workdir
  export LSAN_OPTIONS="suppressions=$HERE/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
  local round
  for round in 1 2 3 4 5; do
    (cd "$WORK" && exec "$GAME" >/dev/null 2>"$TMP/stderr.1") &
    MORE_PIDS=$!
    (cd "$WORK" && exec "$GAME" >/dev/null 2>"$TMP/stderr.2") &
    MORE_PIDS="$MORE_PIDS $!"
    local shown=0
    for _ in $(seq 150); do
      shown=$({ xdotool search --name "^${CAPTION}\$" 2>/dev/null || true; } | wc -l)
      if ((shown >= 2)); then break; fi
      sleep 0.1
    done
    sleep 1.5  # the font loads about a second after start
    local box pid
    box=$(find_box "$(basename "$GAME")")
    cat "$TMP"/stderr.* >"$TMP/stderr"
    ((shown >= 2)) || fail "round $round: $shown window(s) showed, not 2"
    [[ -z $box ]] || fail "round $round: an error box showed"
    # Nothing on standard error but what the desktop libraries say about the session.
    ! grep -qv "XDG_RUNTIME_DIR" "$TMP/stderr" || fail "round $round: a copy reported an error"
    for pid in $MORE_PIDS; do
      kill -0 "$pid" 2>/dev/null || fail "round $round: a copy ended early"
      kill -s TERM "$pid"
    done
    for pid in $MORE_PIDS; do wait "$pid" 2>/dev/null || true; done
    MORE_PIDS=
  done
  local left
  left=$(cd "$WORK" && ls -A | tr '\n' ' ')
  [[ $left == "LOG_FILE.TXT StartUp.Ini ZOLBA_PC.WAD " ]] || fail "the folder holds: $left"
}

case "$CASE" in
  window) case_window ;;
  missing-wad) case_missing_wad ;;
  title-font) case_title_font ;;
  play) case_play ;;
  missing-ini) case_missing_ini ;;
  no-sprites) case_no_sprites ;;
  no-display) case_no_display ;;
  signals) case_signals ;;
  two-copies) case_two_copies ;;
  *) fail "unknown case (known: window, missing-wad, title-font, play, missing-ini, no-sprites, no-display, signals, two-copies)" ;;
esac
note "passed"
