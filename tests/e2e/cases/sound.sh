#!/usr/bin/env bash
# Sound through SDL's disk audio driver: --sound, --volume and M.
# shellcheck source=../lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../lib.sh" "$@"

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

run_case
