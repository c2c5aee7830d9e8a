#!/usr/bin/env bash
# The program among other processes: signals that end it, and two copies in one folder.
# shellcheck source=../lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../lib.sh" "$@"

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
    for _ in $(seq 600); do
      box=$(find_box "$title")
      [[ -n $box ]] && break
      sleep 0.1
    done
    [[ -n $box ]] || fail "no error box appeared"
    kill -s "$sig" "$GAME_PID"
    wait_exit 5
    ((GAME_RC == 128 + $(kill -l "$sig"))) || fail "SIG$sig in the error box: exit status $GAME_RC"
    # The box (shown by a process of its own) goes with the program.
    for _ in $(seq 300); do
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
  local round
  for round in 1 2 3 4 5; do
    (cd "$WORK" && exec "$GAME" >/dev/null 2>"$TMP/stderr.1") &
    MORE_PIDS=$!
    (cd "$WORK" && exec "$GAME" >/dev/null 2>"$TMP/stderr.2") &
    MORE_PIDS="$MORE_PIDS $!"
    local shown=0
    for _ in $(seq 600); do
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

run_case
