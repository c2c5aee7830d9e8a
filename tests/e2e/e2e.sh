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

# Starts a private X server on a free display number of its own choosing; $1 is the screen
# size (default 1024x768).
start_xvfb() {
  need Xvfb xdotool xwininfo import convert compare
  Xvfb -displayfd 3 -screen 0 "${1:-1024x768}x24" -nolisten tcp -noreset 3>"$TMP/display" \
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
  (cd "$WORK" && exec "$GAME" "$@" >"$TMP/stdout" 2>"$TMP/stderr") &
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

# The window's geometry "WxH+X+Y" as the server has it.
geometry() {
  xwininfo -id "$1" | awk '/Absolute upper-left X:/ { x = $4 } /Absolute upper-left Y:/ { y = $4 }
    /Width:/ { w = $2 } /Height:/ { h = $2 } END { printf "%dx%d+%d+%d", w, h, x, y }'
}
# Waits up to 5 s for the window to take the geometry $2.
wait_geometry() {
  local got
  for _ in $(seq 25); do
    got=$(geometry "$1")
    [[ $got == "$2" ]] && return 0
    sleep 0.2
  done
  fail "the window's geometry is $got, expected $2"
}
# The number of pixels in which two pictures of one size differ.
differing() { compare -metric AE "$1" "$2" null: 2>&1 || true; }

# Checks that the picture $1 shows the client area $2 times larger: every pixel a block of $2 x
# $2 pixels, and the picture taken down to scale 1 the same as the scale-1 picture $3 (but for
# the high-score names, whose colours move on every few frames). Leaves that picture in $TMP/down.png.
expect_scaled() {
  local n=$1 s=$2 plain=$3 d
  convert "$1" -sample "$((100 / s))%" "$TMP/down.png"
  convert "$TMP/down.png" -scale "$((100 * s))%" "$TMP/up.png"
  d=$(differing "$1" "$TMP/up.png")
  [[ $d == 0 ]] || fail "$d pixels of the scale-$s picture are not in blocks of $s x $s"
  local names="-fill black -draw 'rectangle 512,176 639,399'"
  eval convert "$TMP/down.png" "$names" "$TMP/down-masked.png"
  eval convert "$plain" "$names" "$TMP/plain-masked.png"
  d=$(differing "$TMP/down-masked.png" "$TMP/plain-masked.png")
  [[ $d == 0 ]] || fail "the scale-$s picture differs from the scale-1 picture in $d pixels"
}

# The title screen at scale 1, for the scale cases to compare with; left in $TMP/plain.png.
plain_title() {
  start_game
  WIN=$(find_window)
  focus "$WIN"
  wait_text 34 1 5 SCORE 5
  import -window "$WIN" "$TMP/plain.png"
  kill "$GAME_PID"
  wait "$GAME_PID" 2>/dev/null || true
  GAME_PID=
}

# ---- cases ----

# --scale 2: a 1384 x 964 client area whose every pixel is the scale-1 pixel it covers; the
# game plays as always.
case_scale() {
  need_reader
  start_xvfb 1920x1080
  make_workdir
  plain_title
  start_game --scale 2
  WIN=$(find_window)
  focus "$WIN"
  wait_geometry "$WIN" 1384x964+69+22
  sleep 2  # the font loads after about a second
  import -window "$WIN" "$TMP/scaled.png"
  expect_scaled "$TMP/scaled.png" 2 "$TMP/plain.png"
  convert "$TMP/down.png" -depth 8 "ppm:$TMP/down.ppm"
  "$READ" "$WAD" "$TMP/down.ppm" text 34 1 5 | grep -qx SCORE || fail "the panel does not read SCORE"
  press space
  running || fail "the program ended on Space"
  import -window "$WIN" "$TMP/play.png"
  convert "$TMP/play.png" -sample 50% -depth 8 "ppm:$TMP/down.ppm"
  "$READ" "$WAD" "$TMP/down.ppm" text 34 5 5 | grep -qx START || fail "the level start does not show"
  press Escape
  wait_exit 15
  ((GAME_RC == 0)) || fail "the exit status after Escape in play is $GAME_RC"
}

# --fullscreen: the screen black but for the client area, as large as fits and centred; F11
# and Alt+Enter switch between window and fullscreen while the game runs.
case_fullscreen() {
  start_xvfb 1920x1080
  make_workdir
  plain_title
  start_game --fullscreen
  WIN=$(find_window)
  focus "$WIN"
  wait_geometry "$WIN" 1920x1080+0+0
  sleep 2
  import -window "$WIN" "$TMP/full.png"
  # 1920 x 1080 holds the client area twice: 1384 x 964 at (268, 58).
  expect_pixel "$TMP/full.png" 10 10 "0,0,0"
  expect_pixel "$TMP/full.png" 267 500 "0,0,0"
  expect_pixel "$TMP/full.png" 1652 1022 "0,0,0"
  expect_pixel "$TMP/full.png" 268 58 "$(pixel "$TMP/plain.png" 0 0)"
  expect_pixel "$TMP/full.png" 1651 1021 "$FACE"
  convert "$TMP/full.png" -crop 1384x964+268+58 +repage "$TMP/client.png"
  expect_scaled "$TMP/client.png" 2 "$TMP/plain.png"
  xdotool key F11
  wait_geometry "$WIN" 692x482+69+22
  sleep 0.5
  import -window "$WIN" "$TMP/window.png"
  expect_pixel "$TMP/window.png" 660 200 "$FACE"
  expect_scaled "$TMP/window.png" 1 "$TMP/plain.png"
  xdotool key alt+Return
  wait_geometry "$WIN" 1920x1080+0+0
  xdotool key alt+Return
  wait_geometry "$WIN" 692x482+69+22
  running || fail "the program ended while switching"
  press space
  press Escape
  wait_exit 15
  ((GAME_RC == 0)) || fail "the exit status after Escape in play is $GAME_RC"
}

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
  grep -qxF "File not found." "$TMP/stderr" ||
    fail "standard error does not hold the line 'File not found.'"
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
  grep -qxF "File not found." "$TMP/stderr" || fail "standard error does not hold 'File not found.'"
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
  grep -qxF "Nem találom a következő bejegyzést : SPRITES" "$TMP/stderr" ||
    fail "standard error does not hold the missing-entry message"
  ((ANSWERED >= 1)) || fail "no message box appeared"
  ((GAME_RC == 0)) || fail "the exit status is $GAME_RC, not 0"
}

# A game recorded in the window plays back headless to what the window showed, and verifies.
case_replay() {
  need_reader
  start_xvfb
  make_workdir
  printf 'lives 3\r\n' >"$WORK/StartUp.Ini"
  start_game --record run.zxr
  WIN=$(find_window)
  focus "$WIN"
  wait_text 34 1 5 SCORE 5
  press space
  wait_text 34 5 5 START 3
  xdotool keydown Right
  sleep 1
  xdotool keyup Right
  xdotool keydown Left
  sleep 1.5
  xdotool keyup Left
  sleep 2
  # Paused, the game stands still: what the panel shows now is the run's end, for the recording
  # is killed here after more than a second of pause frames has reached the file.
  xdotool keydown p
  wait_text 14 22 5 PAUSE 2
  xdotool keyup p
  local score lives level
  score=$(read_text 33 2 6)
  lives=$(read_text 38 7 1)
  level=$(read_text 34 5 5)
  sleep 1.5
  kill -KILL "$GAME_PID"
  wait "$GAME_PID" 2>/dev/null || true
  GAME_PID=
  local out
  out=$(cd "$WORK" && "$GAME" --play run.zxr --headless) || fail "headless playback failed: $out"
  note "the window showed score $score lives $lives level ${level// /}; playback: ${out##*$'\n'}"
  [[ ${out##*$'\n'} =~ ^end\ frame\ [0-9]+\ score\ ([0-9]+)\ lives\ ([0-9]+)\ level\ 1\ picture\ [0-9a-f]{16}$ ]] ||
    fail "the end line reads '${out##*$'\n'}'"
  ((10#$score == BASH_REMATCH[1])) || fail "playback ends with score ${BASH_REMATCH[1]}, the window showed $score"
  ((lives == BASH_REMATCH[2])) || fail "playback ends with $BASH_REMATCH[2] lives, the window showed $lives"
  [[ $level == "START" ]] || fail "the window showed level '$level'"
  grep -q "^frame [0-9]* level 1 name START score 0 lives 3$" <<<"$out" || fail "no level start line in: $out"
  (cd "$WORK" && "$GAME" --verify run.zxr >"$TMP/verify" 2>&1) || fail "--verify refused the recording: $(cat "$TMP/verify")"

  # A run that ends normally carries its end, which --verify checks; Escape ends a playback in
  # the window.
  start_game --record whole.zxr
  WIN=$(find_window)
  focus "$WIN"
  wait_text 34 1 5 SCORE 5
  press space
  sleep 1
  press Escape
  wait_exit 10
  ((GAME_RC == 0)) || fail "the recording run ended with status $GAME_RC"
  out=$(cd "$WORK" && "$GAME" --verify whole.zxr) || fail "--verify refused the whole recording: $out"
  [[ $out =~ ^end\ frame ]] || fail "--verify printed '$out'"
  start_game --play run.zxr
  WIN=$(find_window)
  focus "$WIN"
  sleep 1
  xdotool key Escape
  wait_exit 5
  ((GAME_RC == 0)) || fail "the window playback ended with status $GAME_RC"
}

case "$CASE" in
  window) case_window ;;
  missing-wad) case_missing_wad ;;
  title-font) case_title_font ;;
  play) case_play ;;
  missing-ini) case_missing_ini ;;
  no-sprites) case_no_sprites ;;
  replay) case_replay ;;
  scale) case_scale ;;
  fullscreen) case_fullscreen ;;
  *) fail "unknown case (known: window, missing-wad, title-font, play, missing-ini, no-sprites, replay, scale, fullscreen)" ;;
esac
note "passed"
