#!/usr/bin/env bash
# Steering with the mouse (--mouse), in a window and in fullscreen.
# shellcheck source=../lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../lib.sh" "$@"

# Where the paddle must stop for a pointer at display X $1: its centre within a step (two
# pixels) short of the pointer, coming from $2 (the centre before).
paddle_stop() {
  local pointer=$1 from=$2 centre=$2
  while ((pointer >= centre + 2)); do centre=$((centre + 2)); done
  while ((pointer <= centre - 2)); do centre=$((centre - 2)); done
  echo "$centre"
}

# Checks that the paddle, last centred at $1 with sprite $SPRITE, comes to stand with its centre
# where a pointer at display X $2 stops it: there on two looks half a second apart, so that one
# passing by does not count (waiting half a minute at the most: it moves a step a frame); $3 to $5
# say where the display is shown (paddle_x_shown). Sets CENTRE and SPRITE.
expect_paddle_follows() {
  local at sprite x width want stands last=
  for _ in $(seq 60); do
    sleep 0.5
    at=$(paddle_x_shown "$3" "$4" "$5")
    sprite=${at% *}
    x=${at#* }
    [[ $sprite == u_* ]] || continue
    width=$([[ $sprite == u_szeles ]] && echo 96 || echo 64)
    CENTRE=$((x + width / 2))
    if [[ $sprite == "$SPRITE" ]]; then
      want=$(paddle_stop "$2" "$1")
      stands=$((CENTRE == want))
    else
      # A capsule caught on the way widened or narrowed the paddle about its left edge, so its
      # centre jumped and it may have come at the pointer from either side: it still stops
      # within a step of it.
      stands=$((CENTRE >= $2 - 1 && CENTRE <= $2 + 1))
    fi
    ((stands)) && [[ $last == "$at" ]] && break
    last=$at
  done
  [[ $sprite == u_* ]] || fail "no paddle to be seen"
  if [[ $sprite == "$SPRITE" ]]; then
    ((CENTRE == want)) || fail "with the pointer at X $2 the paddle's centre is at $CENTRE ($at), not $want"
  else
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
    DISPLAY_AT=+$left+$top wait_display_text "$s" 34 1 5 SCORE 5
    xdotool click 1
    local at
    for _ in $(seq 60); do
      at=$(paddle_x_shown "$s" "$left" "$top")
      [[ $at != none ]] && break
      sleep 0.5
    done
    [[ $at != none ]] || fail "$mode: a click on the title did not start a game"
    CENTRE=$((${at#* } + 32)) SPRITE=${at% *}
    local x
    for x in 100 400 150; do
      xdotool mousemove --window "$WIN" $((left + s * x)) $((top + s * 300))
      expect_paddle_follows "$CENTRE" "$x" "$s" "$left" "$top"
    done
    # Past the wall the paddle stops at the wall, as with the keys.
    xdotool mousemove --window "$WIN" $((left + s * 5)) $((top + s * 300))
    for _ in $(seq 60); do
      sleep 0.5
      at=$(paddle_x_shown "$s" "$left" "$top")
      [[ $at == *" 31" ]] && break
    done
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

run_case
