#!/usr/bin/env bash
# Play from the keyboard: moving, pausing, changing the level, and the keys that end the program.
# shellcheck source=../lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../lib.sh" "$@"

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

# Ctrl+Q ends the program on the title screen, in play and in the editor; the editor asks first
# about unsaved changes, with the whole question on screen.
case_ctrl_q() {
  start_on_title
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

run_case
