#!/usr/bin/env bash
# The player's own screens: the help, the options and the question before Escape ends a game.
# shellcheck source=../lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../lib.sh" "$@"

# The pictures a case looked at stay beside its log when ZX_KEEP_SHOTS names a folder.
keep() { [[ -n ${ZX_KEEP_SHOTS:-} ]] && convert "$TMP/shot.ppm" "$ZX_KEEP_SHOTS/$1.png" || true; }

# Whether the sprite stands at that Y of the last screenshot, at that X.
sprite_at() {
  local x
  x=$("$READ" "$WAD" "$TMP/shot.ppm" find "$1" "$2") || true
  [[ $x == "$3" ]] || fail "the sprite $1 stands at X '$x' of Y $2, not at $3"
}

# The pixels in which the last screenshot's title differs from the first one's; the high-score
# table's colours cycle on their own, so its columns of the panel are left out.
same_title() {
  convert "$TMP/title.ppm" -crop 528x400+0+0 +repage "$TMP/title-a.ppm"
  convert "$TMP/shot.ppm" -crop 528x400+0+0 +repage "$TMP/title-b.ppm"
  differing "$TMP/title-a.ppm" "$TMP/title-b.ppm"
}

# F1 on the title shows the help, with each capsule's picture; F1 or Escape closes it and the
# title is as it was; the second page shows the three wheels.
case_help() {
  need_reader
  start_xvfb
  make_workdir
  show_title
  sleep 0.5
  shot
  cp "$TMP/shot.ppm" "$TMP/title.ppm"
  press F1
  wait_text 2 1 13 "ZOLBARIX HELP" 3
  shot
  keep help-keys
  local changed
  changed=$(differing "$TMP/title.ppm" "$TMP/shot.ppm")
  ((changed > 10000)) || fail "the help differs from the title in $changed pixels only"
  [[ $(read_text 1 4 4) == LEFT ]] || fail "the help's first key line reads '$(read_text 1 4 4)'"
  [[ $(read_text 12 4 16) == "LEFT  H  KEYPAD " ]] || fail "left's keys read '$(read_text 12 4 16)'"
  sprite_at hordo_p1 288 16
  sprite_at hordo_k1 320 16
  sprite_at hordo_l1 352 16
  press Right
  wait_text 2 3 14 "ROAMING WHEELS" 3
  shot
  keep help-world
  sprite_at Tk_p_1 96 16
  sprite_at Tk_c_1 128 16
  sprite_at Tk_t_1 160 16
  press Escape
  wait_text 34 1 5 SCORE 3
  sleep 0.5
  shot
  changed=$(same_title)
  ((changed == 0)) || fail "after the help the title differs from before in $changed pixels"
  press F1
  wait_text 2 1 13 "ZOLBARIX HELP" 3
  press F1
  wait_text 34 1 5 SCORE 3
  shot
  changed=$(same_title)
  ((changed == 0)) || fail "after F1 closed the help the title differs in $changed pixels"
  running || fail "the program ended"
}

# In the options, choosing the left key and pressing J binds J: the preferences file says so
# below the player's own comment line, which stays with their other lines, a key taken by
# another command is refused (a default key, and one the player's file put on a command), and J
# moves the paddle in play.
case_options() {
  need_reader
  start_xvfb
  make_workdir
  mkdir -p "$XDG_CONFIG_HOME/zolbarix"
  local conf=$XDG_CONFIG_HOME/zolbarix/zolbarix.conf
  printf '# my own keys\nfire = W\nshine = on\n' >"$conf"
  printf 'unlim_lives ON\r\n' >"$WORK/StartUp.Ini"
  show_title
  press F2
  wait_text 2 1 16 "ZOLBARIX OPTIONS" 3
  press Return
  wait_text 1 22 20 "PRESS A KEY FOR LEFT" 3
  # A key the player's own file put on a command is refused too, and as fire (Space) it
  # chooses a row: neither press is seen twice, once as W and once as Space.
  press w
  wait_text 1 22 18 "W IS TAKEN BY FIRE" 3
  [[ $(cat "$conf") == $'# my own keys\nfire = W\nshine = on' ]] ||
    fail "a refused key changed the file: $(cat "$conf")"
  press w
  sleep 0.3
  wait_text 1 22 20 "PRESS A KEY FOR LEFT" 3
  shot
  keep options-await
  press j
  wait_text 1 22 18 "J NOW LEFT  SAVED " 3
  [[ $(read_text 12 3 10) == "J  LEFT  H" ]] || fail "left's keys read '$(read_text 12 3 10)'"
  shot
  keep options-bound
  local want
  want=$(printf '# my own keys\nfire = W\nshine = on\nleft = J\n')
  [[ $(cat "$conf") == "$want" ]] || fail "the preferences file holds: $(cat "$conf")"
  press Return
  press l
  wait_text 1 22 19 "L IS TAKEN BY RIGHT" 3
  [[ $(cat "$conf") == "$want" ]] || fail "a refused key changed the file: $(cat "$conf")"
  press Escape
  wait_text 34 1 5 SCORE 3
  press space
  wait_text 34 5 5 START 3
  hold_to_left_wall j 1.2
  [[ $(cat "$TMP/stderr") == *"line 3: unknown setting 'shine'" ]] || fail "standard error: $(cat "$TMP/stderr")"
  running || fail "the program ended"
}

# Sound switched on in the options plays at once (SDL's disk audio driver writes what the device
# plays: the file appears and holds samples that are not silence), and the file says so.
case_options_sound() {
  need_reader
  start_xvfb
  make_workdir
  export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$TMP/audio.raw"
  show_title
  press F2
  wait_text 2 1 16 "ZOLBARIX OPTIONS" 3
  for _ in $(seq 8); do press Down; done
  press Right
  wait_text 1 22 15 "SOUND ON  SAVED" 3
  sleep 1
  [[ -s $TMP/audio.raw ]] || fail "the sound switched on opened no audio device"
  local loud
  loud=$(loud_samples "$TMP/audio.raw")
  ((loud > 100)) || fail "the sound switched on played only $loud samples that are not silence"
  note "$loud samples of sound once it was switched on"
  [[ $(cat "$XDG_CONFIG_HOME/zolbarix/zolbarix.conf") == "sound = on" ]] ||
    fail "the preferences file holds: $(cat "$XDG_CONFIG_HOME/zolbarix/zolbarix.conf")"
  running || fail "the program ended"
}

# The name typed in the options: Shift gives a capital, Backspace takes back, Enter writes it in
# place of the file's line; an address that is not http:// is refused and the file stays; a name
# given by --name is shown as such and not typed over.
case_options_name() {
  need_reader
  start_xvfb
  make_workdir
  mkdir -p "$XDG_CONFIG_HOME/zolbarix"
  local conf=$XDG_CONFIG_HOME/zolbarix/zolbarix.conf
  printf '# me\nname = Bob\nvolume = 50\n' >"$conf"
  show_title
  press F2
  wait_text 2 1 16 "ZOLBARIX OPTIONS" 3
  for _ in $(seq 15); do press Down; done
  wait_text 1 23 13 "ENTER TO TYPE" 3
  [[ $(read_text 1 19 4) == NAME && $(read_text 12 19 3) == BOB ]] ||
    fail "the name's line reads '$(read_text 1 19 16)'"
  press Return
  wait_text 1 22 13 "TYPE YOUR NAM" 3
  for key in BackSpace BackSpace BackSpace shift+a n n x BackSpace; do press "$key"; done
  press Return
  wait_text 1 22 23 "NAME  AT THE NEXT START" 3
  [[ $(read_text 12 19 4) == "ANN " ]] || fail "the name's line reads '$(read_text 12 19 4)'"
  [[ $(cat "$conf") == $'# me\nname = Ann\nvolume = 50' ]] || fail "the preferences file holds: $(cat "$conf")"
  shot
  keep options-name
  press Down
  press Return
  for key in f t p colon slash slash a Return; do press "$key"; done
  wait_text 1 22 31 "AN ADDRESS BEGINS HTTP OR HTTPS" 3
  [[ $(cat "$conf") == $'# me\nname = Ann\nvolume = 50' ]] || fail "a refused address changed the file: $(cat "$conf")"
  press Escape
  press Escape
  wait_text 34 1 5 SCORE 3
  press ctrl+q
  wait_exit 10
  show_title --name Zed
  press F2
  wait_text 2 1 16 "ZOLBARIX OPTIONS" 3
  [[ $(read_text 12 19 17) == "ZED  COMMAND LINE" ]] || fail "the name's line reads '$(read_text 12 19 17)'"
  for _ in $(seq 15); do press Down; done
  press Return
  wait_text 1 22 25 "GIVEN ON THE COMMAND LINE" 3
  [[ $(cat "$conf") == $'# me\nname = Ann\nvolume = 50' ]] || fail "a given name changed the file: $(cat "$conf")"
  running || fail "the program ended"
}

# F3 on the title shows the hall of fame as --hall prints it (none yet here); Escape closes it.
case_hall() {
  need_reader
  start_xvfb
  make_workdir
  show_title
  press F3
  wait_text 2 1 12 "HALL OF FAME" 3
  [[ $(read_text 1 4 18) == "NO VERIFIED GAMES " ]] || fail "the hall reads '$(read_text 1 4 18)'"
  shot
  keep hall
  press Escape
  wait_text 34 1 5 SCORE 3
  running || fail "the program ended"
}

# A game recorded in the window with visits to the help and the options before it and after it
# ended (Escape answered N, then Y, with confirm_quit) verifies to its end.
case_replay_visits() {
  need_reader
  start_xvfb
  make_workdir
  mkdir -p "$XDG_CONFIG_HOME/zolbarix"
  printf 'confirm_quit = on\n' >"$XDG_CONFIG_HOME/zolbarix/zolbarix.conf"
  printf 'lives 1\r\n' >"$WORK/StartUp.Ini"
  show_title --record visits.zxr
  press F1
  wait_text 2 1 13 "ZOLBARIX HELP" 3
  press Right
  press Escape
  wait_text 34 1 5 SCORE 3
  press F2
  wait_text 2 1 16 "ZOLBARIX OPTIONS" 3
  # The rules' keys typed into the name reach the screen alone.
  for _ in $(seq 15); do press Down; done
  press Return
  for key in p space Escape; do press "$key"; done
  press Escape
  wait_text 34 1 5 SCORE 3
  press space
  wait_text 34 5 5 START 3
  # One life: the game ends on its own, back to the title; the help again there.
  wait_text 34 1 5 SCORE 30
  for _ in $(seq 50); do [[ $(read_text 34 5 5) != START ]] && break; sleep 0.2; done
  press F1
  wait_text 2 1 13 "ZOLBARIX HELP" 3
  press F1
  press space
  wait_text 34 5 5 START 3
  press Escape
  wait_text 6 13 20 "END THE GAME  Y OR N" 3
  press n
  sleep 0.5
  running || fail "N ended the program"
  press Escape
  wait_text 6 13 20 "END THE GAME  Y OR N" 3
  press y
  wait_exit 15
  ((GAME_RC == 0)) || fail "the game ended with status $GAME_RC"
  local out status
  set +e
  out=$(cd "$WORK" && "$GAME" --verify visits.zxr 2>&1)
  status=$?
  set -e
  ((status == 0)) || fail "the recording does not verify (status $status): $out"
  note "${out##*$'\n'}"
}

run_case
