#!/usr/bin/env bash
# The window itself: its caption, size, place and face strips, the files of the start-up, the
# keys that end a game, and the title screen as the font loads.
# shellcheck source=../lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../lib.sh" "$@"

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

run_case
