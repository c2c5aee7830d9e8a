#!/usr/bin/env bash
# Recording in the window and playing back: headless, verified, in the window, and a recording
# on a disk that fills up. The case record, a game kept for other builds to verify, is run by
# make test-cross (scripts/cross.sh), not by CTest.
# shellcheck source=../lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../lib.sh" "$@"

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
  ((lives == BASH_REMATCH[2])) || fail "playback ends with ${BASH_REMATCH[2]} lives, the window showed $lives"
  [[ $level == "START" ]] || fail "the window showed level '$level'"
  grep -q "^frame [0-9]* level 1 name START score 0 lives 3$" <<<"$out" || fail "no level start line in: $out"
  # Killed, the recording has no end: every checkpoint it holds matches, but its end cannot be
  # checked, and --verify says so with its own status.
  local rc=0
  (cd "$WORK" && "$GAME" --verify run.zxr >"$TMP/verify" 2>&1) || rc=$?
  ((rc == 4)) || fail "--verify of the killed recording ended with status $rc, not 4: $(cat "$TMP/verify")"
  grep -q "no end record.*every checkpoint up to frame [0-9]* matched" "$TMP/verify" ||
    fail "--verify of the killed recording says: $(cat "$TMP/verify")"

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
  for _ in $(seq 300); do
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

run_case
