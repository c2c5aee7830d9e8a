#!/usr/bin/env bash
# The display made larger: --scale, --fullscreen, and F11 and Alt+Enter between the two.
# shellcheck source=../lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../lib.sh" "$@"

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
  # The panel's text shows once the font has loaded, about a second after the start.
  wait_display_text 2 34 1 5 SCORE 5
  import -window "$WIN" "$TMP/scaled.png"
  expect_scaled "$TMP/scaled.png" 2 "$TMP/plain.png"
  convert "$TMP/down.png" -depth 8 "ppm:$TMP/down.ppm"
  "$READ" "$WAD" "$TMP/down.ppm" text 34 1 5 | grep -qx SCORE || fail "the panel does not read SCORE"
  press space
  running || fail "the program ended on Space"
  wait_display_text 2 34 5 5 START 3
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
  DISPLAY_AT=+320+140 wait_display_text 2 34 1 5 SCORE 5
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
  wait_text 34 1 5 SCORE 5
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

run_case
