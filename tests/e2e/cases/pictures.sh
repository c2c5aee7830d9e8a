#!/usr/bin/env bash
# What the window shows against the game's own picture: the F12 screenshot (each of 20 quick
# presses a file of its own, and a press let go and pressed again at once), and the window's
# display pixel for pixel at scales 1 and 2.
# shellcheck source=../lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../lib.sh" "$@"

# The pixels in which the pictures $1 and $2 of the display differ, the high-score table left out:
# its colours cycle from frame to frame, also in the pause.
differing_but_scores() {
  local table=(-fill black -draw "rectangle 512,176 639,399")
  convert "$1" "${table[@]}" "$TMP/a.png"
  convert "$2" "${table[@]}" "$TMP/b.png"
  differing "$TMP/a.png" "$TMP/b.png"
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
    for _ in $(seq 300); do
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
  f12_matches "on the title screen"
  local diff
  diff=$(differing_but_scores "$SHOT" "$TMP/display.png")
  [[ $diff == 0 ]] || fail "the picture of the title screen differs from the display in $diff pixels"

  press space
  wait_text 34 5 5 START 3
  f12_matches "in play"
  running || fail "the program ended after F12 in play"

  press p
  wait_text 14 22 5 PAUSE 2
  f12_matches "in the pause"
  diff=$(differing_but_scores "$SHOT" "$TMP/display.png")
  [[ $diff == 0 ]] || fail "the picture of the pause differs from the display in $diff pixels"
  [[ $(read_text 14 22 5) == PAUSE ]] || fail "F12 ended the pause"
  press p
  press Escape
  wait_exit 15
  ((GAME_RC == 0)) || fail "the exit status after Escape in play is $GAME_RC"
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
  local s diff file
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
    for _ in $(seq 300); do
      file=$(ls "$WORK"/zolbarix-*.png 2>/dev/null | head -1)
      [[ -n $file ]] && break
      sleep 0.1
    done
    [[ -n $file ]] || fail "F12 saved no picture at scale $s"
    sleep 0.3  # the file is written whole before its name is said
    shot_display "$s"
    diff=$(differing_but_scores "$file" "$TMP/shot.ppm")
    [[ $diff == 0 ]] || fail "at scale $s the window's display differs from the game's picture in $diff pixels"
    # Unmapped, the window loses the focus and the frames stop: what it shows when mapped
    # again is what the window drew again of the picture it showed last.
    xdotool windowunmap --sync "$WIN"
    sleep 0.3
    xdotool windowmap --sync "$WIN"
    sleep 0.5
    shot_display "$s"
    diff=$(differing_but_scores "$file" "$TMP/shot.ppm")
    [[ $diff == 0 ]] ||
      fail "at scale $s after an unmap and map the window's display differs from the game's picture in $diff pixels"
    focus "$WIN"
    sleep 0.5
    shot_display "$s"
    diff=$(differing_but_scores "$file" "$TMP/shot.ppm")
    [[ $diff == 0 ]] ||
      fail "at scale $s with frames again after the map the window's display differs from the game's picture in $diff pixels"
    press p
    press Escape
    wait_exit 15
    ((GAME_RC == 0)) || fail "the exit status after Escape in play is $GAME_RC"
  done
}

# The screenshots in the working directory and the lines of standard error that name one.
screenshot_files() { ls "$WORK" | grep -c '^zolbarix-.*\.png$' || true; }
screenshot_lines() { grep -c '^zolbarix: screenshot saved as ' "$TMP/stderr" || true; }

# 20 quick F12 presses on the title: 20 screenshots, each its own file.
case_quick_screenshots() {
  start_on_title
  # One stream of 20, each a press of a few milliseconds (SDL sees most of them as the key's
  # auto-repeat, the releases between them swallowed), then Space, which starts play.
  xdotool key --delay 0 $(printf 'F12 %.0s' $(seq 20)) space
  # Play shows once the game has read every press before Space; a screenshot still owed then is
  # taken with the next picture, and every one is written before the program ends.
  wait_text 34 5 5 START 30
  xdotool key ctrl+q
  wait_exit 30
  ((GAME_RC == 0)) || fail "the game ended with status $GAME_RC"
  local files lines
  files=$(screenshot_files)
  ((files == 20)) || fail "20 quick F12 presses made $files screenshot(s)"
  lines=$(screenshot_lines)
  ((lines == 20)) || fail "standard error names $lines files, not 20"
}

# A press held past several frames, then let go and pressed again at once (the release and the
# new press a fraction of a millisecond apart, which SDL takes for the key's auto-repeat), twice,
# then Space: four screenshots, however late the window reads the second press of each pair.
case_quick_repress() {
  start_on_title
  xdotool keydown F12 sleep 0.15 keyup --delay 0 F12 keydown --delay 0 F12 sleep 0.15 keyup F12 sleep 0.2 \
    keydown F12 sleep 0.15 keyup --delay 0 F12 keydown --delay 0 F12 sleep 0.15 keyup F12 key space
  wait_text 34 5 5 START 30
  xdotool key ctrl+q
  wait_exit 30
  ((GAME_RC == 0)) || fail "the game ended with status $GAME_RC"
  local files
  files=$(screenshot_files)
  ((files == 4)) || fail "two presses of F12, each let go and pressed again at once, made $files screenshot(s), not 4"
}

run_case
