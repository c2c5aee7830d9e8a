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
# shellcheck source=../../scripts/xvfb.sh
source "$HERE/../../scripts/xvfb.sh"

CAPTION="Zolbarix for PC"
EDITOR_CAPTION="Zolbarix for PC level editor"
GAME_ARGS=()
FACE="212,208,200"   # the window's face colour
TMP=$(mktemp -d "${TMPDIR:-/tmp}/zolbarix-e2e.XXXXXX")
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
  # Leak reports of the sanitizer build leave out the desktop libraries' own allocations.
  export LSAN_OPTIONS="suppressions=$HERE/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
  (cd "$WORK" && exec "$GAME" "${GAME_ARGS[@]}" "$@" >"$TMP/stdout" 2>"$TMP/stderr") &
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

# The id of the main window (captioned $1, the game's caption by default), waiting up to 15 s.
find_window() {
  local id caption=${1:-$CAPTION}
  id=$(timeout 15 xdotool search --sync --name "^${caption}\$" 2>/dev/null | head -1) || true
  [[ -n $id ]] || fail "no window captioned '$caption' appeared within 15 s"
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
paddle_x() { paddle_x_shown 1 0 0; }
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

# Starts the game with unlimited lives and plays level 1 ("START").
play_level_one() {
  printf 'unlim_lives ON\r\n' >"$WORK/StartUp.Ini"
  start_game
  WIN=$(find_window)
  focus "$WIN"
  wait_text 34 1 5 SCORE 5
  press space
  wait_text 34 5 5 START 3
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

  # A scale too large for the desktop says so and takes the largest that fits.
  start_game --scale 3
  WIN=$(find_window)
  wait_geometry "$WIN" 1384x964+69+22
  grep -qxF "zolbarix: scale 3 does not fit the desktop's usable area of 1920 x 1080; using scale 2" "$TMP/stderr" ||
    fail "--scale 3 on 1920 x 1080 did not say it takes scale 2"
  kill "$GAME_PID"
  wait "$GAME_PID" 2>/dev/null || true
  GAME_PID=
}

# --fullscreen: the screen black but for the 640 x 400 display, as large as fits and centred
# (no face strips: a fullscreen has no window); F11 and Alt+Enter switch between window and
# fullscreen while the game runs.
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
  # 1920 x 1080 holds the display twice (three times would take 1200 rows): 1280 x 800 at
  # (320, 140), and black all around it, where a window would have its face strips too.
  expect_pixel "$TMP/full.png" 10 10 "0,0,0"
  expect_pixel "$TMP/full.png" 319 500 "0,0,0"
  expect_pixel "$TMP/full.png" 1600 500 "0,0,0"
  expect_pixel "$TMP/full.png" 1650 1000 "0,0,0"
  expect_pixel "$TMP/full.png" 900 940 "0,0,0"
  expect_pixel "$TMP/full.png" 320 140 "$(pixel "$TMP/plain.png" 0 0)"
  local face
  face=$(convert "$TMP/full.png" -fill black +opaque "rgb($FACE)" -fill white -opaque "rgb($FACE)" -format "%[fx:int(mean*w*h+0.5)]" info:)
  ((face == 0)) || fail "$face pixels of the fullscreen have the face colour"
  convert "$TMP/full.png" -crop 1280x800+320+140 +repage "$TMP/display.png"
  convert "$TMP/plain.png" -crop 640x400+0+0 +repage "$TMP/plain-display.png"
  expect_scaled "$TMP/display.png" 2 "$TMP/plain-display.png"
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
  play_level_one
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

# A game played in the window for a few seconds and ended with Escape, kept as
# $ZOLBARIX_E2E_RECORDING for other builds to verify (make test-cross plays it on ARM64); it must
# verify here first.
case_record() {
  local keep=${ZOLBARIX_E2E_RECORDING:?the file to keep the recording in}
  need_reader
  start_xvfb
  make_workdir
  start_game --record run.zxr
  WIN=$(find_window)
  focus "$WIN"
  wait_text 34 1 5 SCORE 5
  press space
  local key
  for key in Right Left Right Left; do
    xdotool keydown "$key"
    sleep 0.7
    xdotool keyup "$key"
    sleep 0.4
  done
  press Escape
  wait_exit 10
  ((GAME_RC == 0)) || fail "the recording run ended with status $GAME_RC"
  local out
  out=$(cd "$WORK" && "$GAME" --verify run.zxr) || fail "--verify refused the recording: $out"
  [[ ${out##*$'\n'} =~ ^end\ frame\ [0-9]+\ score ]] || fail "--verify printed '$out'"
  cp "$WORK/run.zxr" "$keep"
  note "kept $(stat -c %s "$keep") bytes in $keep: ${out##*$'\n'}"
}

# A disk that fills up while a run is recorded: the program says so on standard error when it
# happens, play goes on, and the exit status is 1. The recording lies on a small tmpfs (the case
# needs root to mount it and says so when it cannot).
case_record_full() {
  need_reader
  DISK=$TMP/disk
  mkdir -p "$DISK"
  if ! mount -t tmpfs -o size=1m tmpfs "$DISK" 2>/dev/null; then
    DISK=
    note "skipped: cannot mount a small tmpfs here (not root?)"
    return
  fi
  [[ -f ${ZX_BUILD_DIR:-}/LEVELS.DAT ]] || fail "no LEVELS.DAT in the build folder"
  start_xvfb
  make_workdir
  cp "$ZX_BUILD_DIR/LEVELS.DAT" "$WORK/PALYAK.DAT"
  start_game --record "$DISK/run.zxr"
  WIN=$(find_window)
  focus "$WIN"
  wait_text 34 1 5 SCORE 5
  press space
  wait_text 34 5 5 START 3
  # The disk fills up; then the level file changes, so the next level start puts the whole file
  # into the recording, more than the last page of the recording still holds.
  dd if=/dev/zero of="$DISK/fill" bs=4k 2>/dev/null || true
  printf '; changed\r\n' >>"$WORK/PALYAK.DAT"
  press KP_Add
  for _ in $(seq 50); do
    grep -q "could not be written further" "$TMP/stderr" && break
    sleep 0.1
  done
  grep -qF "zolbarix: $DISK/run.zxr: the replay file could not be written further (No space left on device)" \
    "$TMP/stderr" || fail "the full disk was not said when it happened: $(cat "$TMP/stderr")"
  running || fail "the game did not go on after the recording failed"
  press Escape
  wait_exit 10
  ((GAME_RC == 1)) || fail "a recording that could not be written whole ended with status $GAME_RC, not 1"
  umount -l "$DISK"
  DISK=
}

# The command line without a window: --help and --version answer on standard output with status
# 0, an unknown option is refused on standard error with status 2; none of them needs a display
# or touches the working directory.
case_command_line() {
  make_workdir
  unset DISPLAY
  local out err rc
  run_cli() {
    set +e
    (cd "$WORK" && "$GAME" "$@" >"$TMP/stdout" 2>"$TMP/stderr")
    rc=$?
    set -e
    out=$(cat "$TMP/stdout")
    err=$(cat "$TMP/stderr")
  }
  run_cli --help
  ((rc == 0)) || fail "--help ended with status $rc"
  [[ -z $err ]] || fail "--help wrote on standard error: $err"
  [[ $out == "Usage: zolbarix [OPTION]..."* ]] || fail "--help does not start with the usage line: ${out:0:200}"
  local want
  for want in "--record FILE" "--play FILE" "--headless" "--verify FILE" "--help" "--version" \
    "Keys:" "Escape" "F12" "Files, in the working directory:" "StartUp.Ini" "CR LF" "Exit status:"; do
    grep -qF -- "$want" <<<"$out" || fail "--help does not mention '$want'"
  done

  run_cli --version
  ((rc == 0)) || fail "--version ended with status $rc"
  [[ $out == "Zolbarix for PC ${ZX_VERSION:?the version set in CMake}" ]] ||
    fail "--version printed '$out', expected 'Zolbarix for PC $ZX_VERSION'"

  run_cli --no-such-option
  ((rc == 2)) || fail "an unknown option ended with status $rc, not 2"
  [[ -z $out ]] || fail "an unknown option wrote on standard output: $out"
  [[ $err == *"unknown option '--no-such-option'"*"zolbarix --help"* ]] ||
    fail "an unknown option gave the message '$err'"
  run_cli --record
  ((rc == 2)) || fail "--record without its file ended with status $rc, not 2"

  [[ $(ls "$WORK" | sort | tr '\n' ' ') == "StartUp.Ini ZOLBA_PC.WAD " ]] ||
    fail "the command line left files behind: $(ls "$WORK")"
}

# The installed launcher: staged into a temporary DESTDIR that nobody may write, started from an
# unrelated folder as a player who owns nothing of it (nobody, when the test runs as root). It
# makes the player's folder with the default StartUp.Ini and the archive, shows the title screen
# and plays; a second start keeps the player's own StartUp.Ini and PALYAK.DAT and uses them.
case_launcher() {
  need_reader
  [[ -d ${ZX_BUILD_DIR:-} ]] || fail "ZX_BUILD_DIR names no build folder"
  start_xvfb
  chmod 755 "$TMP"
  local stage=$TMP/stage prefix=/usr/local
  DESTDIR=$stage cmake --install "$ZX_BUILD_DIR" --prefix "$prefix" >"$TMP/install.log" 2>&1 ||
    fail "the staged install failed: $(tail -5 "$TMP/install.log")"
  local launcher=$stage$prefix/bin/zolbarix data=$stage$prefix/share/zolbarix/data
  [[ -x $launcher ]] || fail "no launcher at $launcher"
  chmod -R a-w "$stage"
  local before
  before=$(cd "$stage" && find . -printf '%p %s %T@\n' | sort)

  # Blanks and a quote in the paths: the launcher must quote everything.
  local home="$TMP/the player's home" elsewhere="$TMP/some other folder"
  mkdir -p "$home" "$elsewhere"
  local as_player=()
  if ((EUID == 0)); then
    chown nobody "$home"
    as_player=(setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups --)
  fi
  local folder="$home/.local/share/zolbarix"
  export LSAN_OPTIONS="suppressions=$HERE/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
  # XDG_DATA_HOME as the launcher is to see it: unset (the default), or the given value.
  local xdg=(-u XDG_DATA_HOME)
  launch() {
    (cd "$elsewhere" && exec "${as_player[@]}" env "${xdg[@]}" HOME="$home" "$launcher" "$@" \
      >"$TMP/stdout" 2>"$TMP/stderr") &
    GAME_PID=$!
  }

  # Options go through as they are, a blank inside one included; the game refuses this one once
  # the folder is ready. An absolute XDG_DATA_HOME is used, a relative one is not.
  local xdg_home="$TMP/xdg data"
  mkdir -p "$xdg_home"
  ((EUID == 0)) && chown nobody "$xdg_home"
  xdg=("XDG_DATA_HOME=$xdg_home")
  launch "--no such option"
  wait_exit 10
  ((GAME_RC == 2)) || fail "an unknown option through the launcher ended with status $GAME_RC"
  grep -qF "unknown option '--no such option'" "$TMP/stderr" || fail "the option did not reach the game whole"
  [[ -f $xdg_home/zolbarix/StartUp.Ini && -f $xdg_home/zolbarix/ZOLBA_PC.WAD ]] ||
    fail "the launcher did not prepare \$XDG_DATA_HOME/zolbarix"
  xdg=(XDG_DATA_HOME=relative/data)
  launch --bad
  wait_exit 10
  [[ -f $folder/StartUp.Ini && ! -e $elsewhere/relative ]] || fail "a relative XDG_DATA_HOME was not ignored"
  rm -rf "$folder"
  xdg=(-u XDG_DATA_HOME)

  launch
  WIN=$(find_window)
  focus "$WIN"
  wait_text 34 1 5 SCORE 5
  press space
  wait_text 34 5 5 START 3
  press Escape
  wait_exit 15
  ((GAME_RC == 0)) || fail "the game started by the launcher ended with status $GAME_RC"
  [[ -f $folder/LOG_FILE.TXT ]] || fail "the game did not run in $folder"
  if ((EUID == 0)); then
    [[ $(stat -c %U "$folder/LOG_FILE.TXT") == nobody ]] || fail "the game did not run as nobody"
  fi
  cmp -s "$data/StartUp.Ini" "$folder/StartUp.Ini" || fail "the player's folder lacks the default StartUp.Ini"
  [[ $(grep -c $'\r$' "$folder/StartUp.Ini") == $(wc -l <"$folder/StartUp.Ini") ]] ||
    fail "the default StartUp.Ini has lines that do not end in CR LF"
  cmp -s "$data/ZOLBA_PC.WAD" "$folder/ZOLBA_PC.WAD" || fail "the player's folder lacks the archive"
  [[ -z $(ls -A "$elsewhere") ]] || fail "the game wrote into the folder it was started from: $(ls -A "$elsewhere")"

  # The player's own settings and levels: level 1 renamed, three lives.
  printf 'lives 3\r\n' >"$folder/StartUp.Ini"
  sed '1s/^1,START,/1,MINE,/' "$data/LEVELS.DAT" >"$folder/PALYAK.DAT"
  cp "$folder/StartUp.Ini" "$TMP/own.ini"
  cp "$folder/PALYAK.DAT" "$TMP/own.dat"
  launch
  WIN=$(find_window)
  focus "$WIN"
  wait_text 38 7 1 3 5
  press space
  wait_text 34 5 5 " MINE" 3
  press Escape
  wait_exit 15
  ((GAME_RC == 0)) || fail "the second start ended with status $GAME_RC"
  cmp -s "$TMP/own.ini" "$folder/StartUp.Ini" || fail "the player's StartUp.Ini was replaced"
  cmp -s "$TMP/own.dat" "$folder/PALYAK.DAT" || fail "the player's PALYAK.DAT was replaced"
  [[ $(cd "$stage" && find . -printf '%p %s %T@\n' | sort) == "$before" ]] || fail "the installed files changed"
  note "played from $folder"
}

# F12 saves the display as a PNG in the working directory and names it on standard error: on
# the title screen and in the pause the file equals the window's 640 x 400 display pixel for
# pixel, but for the high-score table, whose colours cycle from frame to frame (the off-screen
# tests compare every pixel); in play it is taken too and the game goes on; the pause stays.
case_screenshot() {
  need_reader
  start_xvfb
  make_workdir
  printf 'unlim_lives ON\r\n' >"$WORK/StartUp.Ini"
  start_game
  WIN=$(find_window)
  focus "$WIN"
  wait_text 34 1 5 SCORE 5
  sleep 0.5
  f12_matches() {  # $1: what the screen is
    local count before
    before=$(ls "$WORK" | grep -c '^zolbarix-.*\.png$' || true)
    press F12
    local file
    for _ in $(seq 30); do
      file=$(sed -n 's/^zolbarix: screenshot saved as //p' "$TMP/stderr" | tail -1)
      count=$(ls "$WORK" | grep -c '^zolbarix-.*\.png$' || true)
      ((count > before)) && break
      sleep 0.1
    done
    ((count == before + 1)) || fail "F12 $1 made $((count - before)) file(s)"
    # The line names the whole path.
    [[ $file == "$WORK"/* ]] || fail "F12 $1: standard error names '$file', not the whole path"
    file=${file#"$WORK"/}
    [[ $file =~ ^zolbarix-[0-9]{8}-[0-9]{6}(-[0-9]+)?\.png$ && -f $WORK/$file ]] ||
      fail "F12 $1: standard error names '$file'"
    [[ $(convert "$WORK/$file" -format "%wx%h" info:) == 640x400 ]] || fail "the picture $1 is not 640 x 400"
    shot
    convert "$TMP/shot.ppm" -crop 640x400+0+0 +repage "$TMP/display.png"
    SHOT=$WORK/$file
  }
  # The pixels in which the picture and the display differ, the high-score table left out.
  differing() {
    local table=(-fill black -draw "rectangle 512,176 639,399")
    convert "$SHOT" "${table[@]}" "$TMP/a.png"
    convert "$TMP/display.png" "${table[@]}" "$TMP/b.png"
    compare -metric AE "$TMP/a.png" "$TMP/b.png" null: 2>&1 || true
  }
  f12_matches "on the title screen"
  local diff
  diff=$(differing)
  [[ $diff == 0 ]] || fail "the picture of the title screen differs from the display in $diff pixels"

  press space
  wait_text 34 5 5 START 3
  f12_matches "in play"
  running || fail "the program ended after F12 in play"

  press p
  wait_text 14 22 5 PAUSE 2
  f12_matches "in the pause"
  diff=$(differing)
  [[ $diff == 0 ]] || fail "the picture of the pause differs from the display in $diff pixels"
  [[ $(read_text 14 22 5) == PAUSE ]] || fail "F12 ended the pause"
  press p
  press Escape
  wait_exit 15
  ((GAME_RC == 0)) || fail "the exit status after Escape in play is $GAME_RC"
}

# The window's display, shown at scale $1, taken down to 640 x 400 into $TMP/shot.ppm; fails when
# a pixel of it is not in a block of $1 x $1.
shot_display() {
  local s=$1 d
  import -window "$WIN" "$TMP/window.png" 2>/dev/null || fail "no screenshot of window $WIN"
  convert "$TMP/window.png" -crop "$((640 * s))x$((400 * s))+0+0" +repage "$TMP/display-big.png"
  convert "$TMP/display-big.png" -sample "$((100 / s))%" -depth 8 "ppm:$TMP/shot.ppm"
  if ((s > 1)); then
    convert "$TMP/shot.ppm" -scale "$((100 * s))%" "$TMP/up.png"
    d=$(differing "$TMP/display-big.png" "$TMP/up.png")
    [[ $d == 0 ]] || fail "$d pixels of the display at scale $s are not in blocks of $s x $s"
  fi
}
# Waits up to $6 seconds for cells of the display at scale $1 to read "$5" (as wait_text).
wait_display_text() {
  local s=$1 got=
  for _ in $(seq $(($6 * 5))); do
    shot_display "$s"
    got=$("$READ" "$WAD" "$TMP/shot.ppm" text "$2" "$3" "$4")
    [[ $got == "$5" ]] && return 0
    running || fail "the program ended while waiting for '$5'"
    sleep 0.2
  done
  fail "cells ($2, $3) + $4 read '$got', expected '$5'"
}

# What the window shows is exactly the game's own picture (the F12 screenshot), pixel for pixel
# but for the high-score table, whose colours cycle from frame to frame also in the pause: after
# frames of play with the paddle on the move, after the window was unmapped and mapped (its pixels
# lost and drawn again before any new frame), and with frames again, at scale 1 and at scale 2.
case_window_pixels() {
  need_reader
  start_xvfb 1920x1080
  make_workdir
  printf 'unlim_lives ON\r\n' >"$WORK/StartUp.Ini"
  local s diff file table=(-fill black -draw "rectangle 512,176 639,399")
  # The pixels in which the game's picture and the window's display differ, the table left out.
  differing_display() {
    convert "$file" "${table[@]}" "$TMP/a.png"
    convert "$TMP/shot.ppm" "${table[@]}" "$TMP/b.png"
    differing "$TMP/a.png" "$TMP/b.png"
  }
  for s in 1 2; do
    start_game --scale "$s"
    WIN=$(find_window)
    focus "$WIN"
    wait_display_text "$s" 34 1 5 SCORE 5
    press space
    wait_display_text "$s" 34 5 5 START 3
    xdotool keydown Right
    sleep 0.6
    xdotool keyup Right
    xdotool keydown Left
    sleep 0.4
    xdotool keyup Left
    press p
    wait_display_text "$s" 14 22 5 PAUSE 2
    rm -f "$WORK"/zolbarix-*.png
    press F12
    for _ in $(seq 30); do
      file=$(ls "$WORK"/zolbarix-*.png 2>/dev/null | head -1)
      [[ -n $file ]] && break
      sleep 0.1
    done
    [[ -n $file ]] || fail "F12 saved no picture at scale $s"
    sleep 0.3  # the file is written whole before its name is said
    shot_display "$s"
    diff=$(differing_display)
    [[ $diff == 0 ]] || fail "at scale $s the window's display differs from the game's picture in $diff pixels"
    # Unmapped, the window loses the focus and the frames stop: what it shows when mapped
    # again is what the window drew again of the picture it showed last.
    xdotool windowunmap --sync "$WIN"
    sleep 0.3
    xdotool windowmap --sync "$WIN"
    sleep 0.5
    shot_display "$s"
    diff=$(differing_display)
    [[ $diff == 0 ]] ||
      fail "at scale $s after an unmap and map the window's display differs from the game's picture in $diff pixels"
    focus "$WIN"
    sleep 0.5
    shot_display "$s"
    diff=$(differing_display)
    [[ $diff == 0 ]] ||
      fail "at scale $s with frames again after the map the window's display differs from the game's picture in $diff pixels"
    press p
    press Escape
    wait_exit 15
    ((GAME_RC == 0)) || fail "the exit status after Escape in play is $GAME_RC"
  done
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

# The samples of a raw 16-bit audio file that are not zero: all of them, or those from byte $2 to
# byte $3.
loud_samples() {
  local from=${2:-0} to=${3:-$(stat -c %s "$1")}
  # od reads the byte range itself: a reader cut off in a pipe (the file still grows as the
  # device plays) would fail the pipeline.
  od -An -v -t d2 -j "$from" -N "$((to - from))" "$1" |
    awk '{ for (i = 1; i <= NF; i++) if ($i != 0) n++ } END { print n + 0 }'
}

# Sound through SDL's disk audio driver, which writes the mixed stream into a file at the
# device's pace: without --sound no device is opened, so no file appears; with it, the ball's
# bounces in play are heard, and the file is silence until then; M silences them until it is
# pressed again.
case_sound() {
  start_xvfb
  make_workdir
  printf 'unlim_lives ON\r\n' >"$WORK/StartUp.Ini"
  export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$TMP/audio.raw"
  local run
  for run in silent heard; do
    [[ $run == heard ]] && GAME_ARGS=(--sound --volume 80)
    start_game
    WIN=$(find_window)
    focus "$WIN"
    sleep 1
    if [[ $run == heard ]]; then
      [[ -s $TMP/audio.raw ]] || fail "with --sound no audio device was opened"
      (($(loud_samples "$TMP/audio.raw") == 0)) || fail "the title screen made a sound"
    fi
    press space
    sleep 3
    if [[ $run == heard ]]; then
      local loud off_from off_to
      loud=$(loud_samples "$TMP/audio.raw")
      ((loud > 1000)) || fail "3 s of play with --sound gave only $loud samples that are not silence"
      note "$loud samples of sound in 3 s of play"
      press m
      off_from=$(stat -c %s "$TMP/audio.raw")
      sleep 2
      off_to=$(stat -c %s "$TMP/audio.raw")
      loud=$(loud_samples "$TMP/audio.raw" "$off_from" "$off_to")
      ((loud == 0)) || fail "with the sound turned off by M, $loud samples were not silence"
      press m
      sleep 3
      loud=$(loud_samples "$TMP/audio.raw" "$off_to")
      ((loud > 1000)) || fail "the second M did not bring the sound back ($loud samples)"
    fi
    press Escape
    wait_exit 15
    ((GAME_RC == 0)) || fail "the exit status is $GAME_RC ($run)"
    if [[ $run == silent ]]; then
      [[ ! -e $TMP/audio.raw ]] || fail "without --sound an audio device was opened"
    fi
  done
}

# The level editor in the window: a mouse stroke paints four grey bricks into row 1 of level 1 and
# a right click empties a cell of row 4; a walled-in brick shows in the checker's findings and
# Ctrl+Z takes it back; T plays the level and Escape returns; Ctrl+S saves the file whole, the previous one kept as
# PALYAK.DAT.bak and every other level byte for byte; levelcheck passes it, and the game then
# shows exactly the painted bricks.
case_editor() {
  need_reader
  local levelcheck=${LEVELCHECK:-$(dirname "$GAME")/../tools/levelcheck}
  [[ -x $levelcheck ]] || fail "the level checker $levelcheck is missing: build it first"
  start_xvfb
  make_workdir
  sed 's/$/\r/' "$HERE/../../assets/levels.txt" >"$WORK/PALYAK.DAT"
  cp "$WORK/PALYAK.DAT" "$TMP/original.dat"
  GAME_ARGS=(--edit)
  start_game
  WIN=$(find_window "$EDITOR_CAPTION")
  focus "$WIN"
  wait_text 34 1 5 LEVEL 5
  wait_text 33 14 7 "SAVED  " 2
  press 5
  # Cell (column c, row r) has its middle at (32 c + 16, 16 (r + 2) + 8).
  xdotool mousemove --window "$WIN" 112 56 mousedown 1
  sleep 0.2
  xdotool mousemove --window "$WIN" 170 56
  sleep 0.2
  xdotool mousemove --window "$WIN" 208 56
  sleep 0.2
  xdotool mouseup 1
  sleep 0.2
  xdotool mousemove --window "$WIN" 48 104 click 3
  wait_text 33 14 7 CHANGED 2
  wait_text 2 21 8 "CHECK OK" 1
  # A grey brick at the side wall, walled in by a stroke of unbreakable ones around it, shows in
  # the findings; Ctrl+Z twice takes the stroke and the brick back again.
  press 9
  xdotool mousemove --window "$WIN" 464 232 click 1
  press f
  xdotool mousemove --window "$WIN" 464 216 mousedown 1
  sleep 0.2
  for at in "432 216" "432 248" "464 248"; do
    xdotool mousemove --window "$WIN" $at
    sleep 0.2
  done
  xdotool mouseup 1
  wait_text 2 22 18 "1 BRICK WALLED OFF" 2
  for _ in 1 2; do
    xdotool keydown Control_L
    sleep 0.1
    xdotool key z
    sleep 0.1
    xdotool keyup Control_L
    sleep 0.2
  done
  wait_text 2 21 8 "CHECK OK" 2
  # Test play in the window and back.
  press t
  wait_text 34 1 5 SCORE 2
  press Escape
  wait_text 34 1 5 LEVEL 2
  running || fail "Escape in test play ended the editor"
  xdotool keydown Control_L
  sleep 0.1
  xdotool key s
  sleep 0.1
  xdotool keyup Control_L
  wait_text 33 14 7 "SAVED  " 3

  cmp -s "$TMP/original.dat" "$WORK/PALYAK.DAT.bak" || fail "PALYAK.DAT.bak is not the previous file"
  cmp -s <(sed -n '18,$p' "$TMP/original.dat") <(sed -n '18,$p' "$WORK/PALYAK.DAT") ||
    fail "levels 2 to 32 changed: $(diff <(sed -n '18,$p' "$TMP/original.dat" | cat -A) <(sed -n '18,$p' "$WORK/PALYAK.DAT" | cat -A) | head -5)"
  # Row 1 holds the painted bricks; the right click emptied the first cell of row 4, which must
  # have held a brick for the click to show anything.
  [[ $(sed -n 5p "$TMP/original.dat") != .* ]] || fail "level 1 has no brick at column 1 of row 4 to empty"
  local expected
  expected=$(sed -n '1,17p' "$TMP/original.dat" | sed '2s/.*/..5555........\r/; 5s/^./\./')
  [[ $(sed -n '1,17p' "$WORK/PALYAK.DAT") == "$expected" ]] ||
    fail "level 1 reads $(sed -n '1,17p' "$WORK/PALYAK.DAT" | cat -A | head -6)"
  "$levelcheck" "$WORK/PALYAK.DAT" >"$TMP/check.txt" || fail "levelcheck refuses the saved file: $(tail -3 "$TMP/check.txt")"
  press Escape
  wait_exit 10
  ((GAME_RC == 0)) || fail "the editor ended with status $GAME_RC"

  # The game plays the saved level: grey bricks at columns 3 to 6 of row 1 and nowhere else.
  GAME_ARGS=()
  play_level_one
  shot
  local x
  for want in 96 128 160 192 none; do
    x=$("$READ" "$WAD" "$TMP/shot.ppm" find t_szurke 48) || true
    [[ $x == "$want" ]] || fail "a grey brick of row 1 shows at X '$x', expected $want"
    [[ $want == none ]] || convert "$TMP/shot.ppm" -fill black -draw "rectangle $x,48 $((x + 31)),63" "$TMP/shot.ppm"
  done
  press Escape
  wait_exit 15
}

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

# Where the paddle must stop for a pointer at display X $1: its centre within a step (two
# pixels) short of the pointer, coming from $2 (the centre before).
paddle_stop() {
  local pointer=$1 from=$2 centre=$2
  while ((pointer >= centre + 2)); do centre=$((centre + 2)); done
  while ((pointer <= centre - 2)); do centre=$((centre - 2)); done
  echo "$centre"
}

# Checks that the paddle, last centred at $1 with sprite $SPRITE, stands with its centre where a
# pointer at display X $2 stops it; $3 to $5 say where the display is shown (paddle_x_shown).
# Sets CENTRE and SPRITE.
expect_paddle_follows() {
  local at sprite x width want
  sleep 2
  at=$(paddle_x_shown "$3" "$4" "$5")
  sprite=${at% *}
  x=${at#* }
  [[ $sprite == u_* ]] || fail "no paddle to be seen"
  width=$([[ $sprite == u_szeles ]] && echo 96 || echo 64)
  CENTRE=$((x + width / 2))
  if [[ $sprite == "$SPRITE" ]]; then
    want=$(paddle_stop "$2" "$1")
    ((CENTRE == want)) || fail "with the pointer at X $2 the paddle's centre is at $CENTRE ($at), not $want"
  else
    # A capsule caught on the way widened or narrowed the paddle about its left edge, so its
    # centre jumped and it may have come at the pointer from either side: it still stops within
    # a step of it.
    ((CENTRE >= $2 - 1 && CENTRE <= $2 + 1)) ||
      fail "with the pointer at X $2 the paddle ($at, it was $SPRITE) has its centre at $CENTRE, more than a step away"
  fi
  SPRITE=$sprite
}

# --mouse: a click on the title starts a game (the left button is Space), the paddle follows the
# pointer and stops short of passing it, a pointer outside the window leaves it still; in a
# window at scale 1 and in fullscreen (the display at scale 2, centred).
case_mouse() {
  need_reader
  start_xvfb 1920x1080
  make_workdir
  printf 'unlim_lives ON\r\n' >"$WORK/StartUp.Ini"
  local mode s left top
  for mode in window fullscreen; do
    if [[ $mode == window ]]; then
      s=1 left=0 top=0
      start_game --mouse
    else
      s=2 left=320 top=140
      start_game --mouse --fullscreen
    fi
    WIN=$(find_window)
    focus "$WIN"
    [[ $mode == fullscreen ]] && wait_geometry "$WIN" 1920x1080+0+0
    xdotool mousemove --window "$WIN" $((left + s * 239)) $((top + s * 300))
    sleep 2
    xdotool click 1
    sleep 1
    local at
    at=$(paddle_x_shown "$s" "$left" "$top")
    [[ $at != none ]] || fail "$mode: a click on the title did not start a game"
    CENTRE=$((${at#* } + 32)) SPRITE=${at% *}
    local x
    for x in 100 400 150; do
      xdotool mousemove --window "$WIN" $((left + s * x)) $((top + s * 300))
      expect_paddle_follows "$CENTRE" "$x" "$s" "$left" "$top"
    done
    # Past the wall the paddle stops at the wall, as with the keys.
    xdotool mousemove --window "$WIN" $((left + s * 5)) $((top + s * 300))
    sleep 2
    at=$(paddle_x_shown "$s" "$left" "$top")
    [[ $at == *" 31" ]] || fail "$mode: with the pointer beyond the left wall the paddle is at '$at', not X 31"
    # Off the window (in the window mode) the paddle stays where it is, on its way or not.
    if [[ $mode == window ]]; then
      xdotool mousemove --window "$WIN" 300 300
      sleep 0.2
      xdotool mousemove 1500 900
      sleep 0.3
      local before after
      before=$(paddle_x_shown 1 0 0)
      sleep 1.5
      after=$(paddle_x_shown 1 0 0)
      # (A capsule caught meanwhile may change its kind, never its X here.)
      [[ ${before#* } == "${after#* }" ]] || fail "with the pointer outside the window the paddle moved from $before to $after"
    fi
    press Escape
    wait_exit 15
    ((GAME_RC == 0)) || fail "$mode: the exit status after Escape is $GAME_RC"
  done
}

# Ctrl+Q ends the program on the title screen, in play and in the editor; the editor asks first
# about unsaved changes, with the whole question on screen.
case_ctrl_q() {
  need_reader
  start_xvfb
  make_workdir
  start_game
  WIN=$(find_window)
  focus "$WIN"
  wait_text 34 1 5 SCORE 5
  xdotool key ctrl+q
  wait_exit 10
  ((GAME_RC == 0)) || fail "Ctrl+Q on the title ended with status $GAME_RC"

  play_level_one
  xdotool key ctrl+q
  wait_exit 10
  ((GAME_RC == 0)) || fail "Ctrl+Q in play ended with status $GAME_RC"

  start_game --edit MY.DAT
  WIN=$(find_window "$EDITOR_CAPTION")
  focus "$WIN"
  wait_text 34 1 5 LEVEL 5
  press 5
  press space
  wait_text 33 14 7 CHANGED 2
  xdotool key ctrl+q
  wait_text 2 20 23 "NOT SAVED  QUIT  Y OR N" 2
  press n
  running || fail "N ended the editor"
  xdotool key ctrl+q
  wait_text 2 20 23 "NOT SAVED  QUIT  Y OR N" 2
  press y
  wait_exit 10
  ((GAME_RC == 0)) || fail "Ctrl+Q and Y in the editor ended with status $GAME_RC"
  [[ ! -e $WORK/MY.DAT && ! -e $WORK/MY.DAT.unsaved ]] || fail "quitting without saving wrote a file"
}

# The preferences from the installed launcher, started with no option: sound on, the mouse on,
# the left command on A; a bad line is named on standard error with the file and its number,
# and the rest still holds.
case_preferences() {
  need_reader
  [[ -d ${ZX_BUILD_DIR:-} ]] || fail "ZX_BUILD_DIR names no build folder"
  start_xvfb
  local stage=$TMP/stage
  DESTDIR=$stage cmake --install "$ZX_BUILD_DIR" --prefix /usr/local >"$TMP/install.log" 2>&1 ||
    fail "the staged install failed: $(tail -5 "$TMP/install.log")"
  local home=$TMP/home
  local conf=$home/.config/zolbarix/zolbarix.conf
  mkdir -p "${conf%/*}"
  printf '# mine\nsound = on\nmouse = on\nvolume = loud\nleft = A\n' >"$conf"
  export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$TMP/audio.raw"
  export LSAN_OPTIONS="suppressions=$HERE/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
  (cd "$TMP" && exec env -u XDG_CONFIG_HOME -u XDG_DATA_HOME HOME="$home" "$stage/usr/local/bin/zolbarix" \
    >"$TMP/stdout" 2>"$TMP/stderr") &
  GAME_PID=$!
  WIN=$(find_window)
  focus "$WIN"
  wait_text 34 1 5 SCORE 5
  grep -qxF "zolbarix: $conf: line 4: 'volume' takes a number from 0 to 100, not 'loud'" "$TMP/stderr" ||
    fail "the bad line is not named on standard error"
  (($(grep -c zolbarix.conf "$TMP/stderr") == 1)) || fail "more than the one warning about the preferences"
  [[ -s $TMP/audio.raw ]] || fail "sound = on opened no audio device"
  # The mouse: a click starts the game.
  xdotool mousemove --window "$WIN" 271 300
  sleep 0.5
  xdotool click 1
  wait_text 34 5 5 START 3
  # The pointer away, A moves the paddle to the left wall.
  xdotool mousemove 1000 700
  sleep 0.3
  xdotool keydown a
  sleep 1.5
  local at
  at=$(paddle_x)
  xdotool keyup a
  [[ $at == *" 31" ]] || fail "held A leaves the paddle at '$at', not at X 31"
  xdotool key ctrl+q
  wait_exit 10
  ((GAME_RC == 0)) || fail "the game ended with status $GAME_RC"
}

case "$CASE" in
  screenshot) case_screenshot ;;
  launcher) case_launcher ;;
  command-line) case_command_line ;;
  window) case_window ;;
  missing-wad) case_missing_wad ;;
  title-font) case_title_font ;;
  play) case_play ;;
  missing-ini) case_missing_ini ;;
  no-sprites) case_no_sprites ;;
  replay) case_replay ;;
  record) case_record ;;
  record-full) case_record_full ;;
  no-display) case_no_display ;;
  signals) case_signals ;;
  two-copies) case_two_copies ;;
  sound) case_sound ;;
  editor) case_editor ;;
  scale) case_scale ;;
  fullscreen) case_fullscreen ;;
  mouse) case_mouse ;;
  ctrl-q) case_ctrl_q ;;
  window-pixels) case_window_pixels ;;
  preferences) case_preferences ;;
  *) fail "unknown case (known: screenshot, launcher, command-line, window, missing-wad, title-font, play, missing-ini, no-sprites, replay, record, record-full, no-display, signals, two-copies, sound, editor, scale, fullscreen, mouse, ctrl-q, window-pixels, preferences)" ;;
esac
note "passed"
