#!/usr/bin/env bash
# The level editor in the window (--edit), and its keys pressed for a few milliseconds each.
# shellcheck source=../lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../lib.sh" "$@"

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

# The editor on the built-in levels as PALYAK.DAT, its window focused.
start_editor_on_levels() {
  need_reader
  start_xvfb
  make_workdir
  sed 's/$/\r/' "$HERE/../../assets/levels.txt" >"$WORK/PALYAK.DAT"
  GAME_ARGS=(--edit)
  start_game
  WIN=$(find_window "$EDITOR_CAPTION")
  focus "$WIN"
  wait_text 34 1 5 LEVEL 5
}

# Waits up to 30 s for line $1 of PALYAK.DAT to read $2 (CR and all); fails naming $3.
wait_line() {
  local got=
  for _ in $(seq 300); do
    got=$(sed -n "${1}p" "$WORK/PALYAK.DAT" 2>/dev/null | tr -d '\r')
    [[ $got == "$2" ]] && return 0
    running || break
    sleep 0.1
  done
  fail "$3: line $1 of PALYAK.DAT reads '$got', expected '$2'"
}

# 20 changes each saved with Ctrl+S, every key a press of a few milliseconds: 20 saves.
case_quick_saves() {
  start_editor_on_levels
  local code
  for i in $(seq 20); do
    code=$((5 + i % 2))
    # The code, the paint at the cursor (the top-left cell) and Ctrl+S, with no pause between.
    xdotool key --delay 0 "$code" space ctrl+s
    wait_line 2 "${code}............." "save $i"
  done
  wait_text 33 14 7 "SAVED  " 2
  press Escape
  wait_exit 10
  ((GAME_RC == 0)) || fail "the editor ended with status $GAME_RC"
}

# In the name entry M (the sound's key elsewhere) types M: a level named MAZE, saved.
case_name_m() {
  start_editor_on_levels
  # The name entry and the name in one stream of presses a few milliseconds long.
  xdotool key --delay 0 n BackSpace BackSpace BackSpace BackSpace BackSpace m a z e Return ctrl+s
  wait_line 1 "1,MAZE,N" "the name typed with M"
  wait_text 34 5 5 " MAZE" 2
  press Escape
  wait_exit 10
  ((GAME_RC == 0)) || fail "the editor ended with status $GAME_RC"
}

# --- The level editor ended from outside ---------------------------------------------------

# Starts the editor on a copy of the built-in levels in a fresh display and paints one cell with
# Space, so that there are changes not saved.
editor_with_a_change() {
  start_xvfb
  sed 's/$/\r/' "$HERE/../../assets/levels.txt" >"$WORK/PALYAK.DAT"
  cp "$WORK/PALYAK.DAT" "$TMP/original.dat"
  rm -f "$WORK"/PALYAK.DAT.unsaved*
  GAME_ARGS=(--edit)
  start_game
  WIN=$(find_window "$EDITOR_CAPTION")
  focus "$WIN"
  wait_text 34 1 5 LEVEL 5
  press 5
  press space
  wait_text 33 14 7 CHANGED 3
}

# The file is as it was, and the change is in PALYAK.DAT.unsaved, said on standard error.
expect_change_kept() {
  cmp -s "$TMP/original.dat" "$WORK/PALYAK.DAT" || fail "$1: PALYAK.DAT changed"
  [[ -f $WORK/PALYAK.DAT.unsaved ]] || fail "$1: no PALYAK.DAT.unsaved: $(ls -A "$WORK" | tr '\n' ' ')"
  [[ $(sed -n 2p "$WORK/PALYAK.DAT.unsaved") == 5* ]] ||
    fail "$1: the unsaved copy lacks the painted cell: $(sed -n 2p "$WORK/PALYAK.DAT.unsaved" | cat -A)"
  grep -qF "the changes that were not saved are in PALYAK.DAT.unsaved" "$TMP/stderr" ||
    fail "$1: standard error does not name the unsaved copy"
  ls -A "$WORK" | grep -q '^\.zolbarix-' && fail "$1: a temporary was left: $(ls -A "$WORK" | tr '\n' ' ')"
  return 0
}

# The X server ends under the editor: the unsaved copy is kept, and the program ends with status 1
# saying why. Then the signals a desktop session's end sends, TERM, CONT and HUP in a row, a
# double Ctrl+C, HUP then TERM: the copy is written whole once, and the program ends by one of the
# signals (the one taken first: signals that arrive together are taken lowest number first).
case_editor_ended() {
  need_reader
  make_workdir
  editor_with_a_change
  kill "$XVFB_PID"
  wait "$XVFB_PID" 2>/dev/null || true
  XVFB_PID=
  wait_exit 10
  ((GAME_RC == 1)) || fail "the display gone, the editor ended with status $GAME_RC, not 1"
  grep -qF "the connection to the display is broken" "$TMP/stderr" || fail "standard error does not say the display went"
  expect_change_kept "display gone"

  local signals
  for signals in "TERM CONT HUP" "INT INT" "HUP TERM"; do
    editor_with_a_change
    for sig in $signals; do kill -s "$sig" "$GAME_PID"; done
    wait_exit 5
    local by=
    for sig in $signals; do ((GAME_RC == 128 + $(kill -l "$sig"))) && by=$sig; done
    [[ -n $by ]] || fail "$signals: the editor ended with status $GAME_RC, not by one of the signals"
    expect_change_kept "$signals"
    [[ $(ls "$WORK" | grep -c unsaved) == 1 ]] || fail "$signals: more than one unsaved copy: $(ls "$WORK")"
    kill "$XVFB_PID"
    wait "$XVFB_PID" 2>/dev/null || true
    XVFB_PID=
  done
}

run_case
