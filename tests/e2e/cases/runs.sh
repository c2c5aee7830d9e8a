#!/usr/bin/env bash
# Every game kept: keep_runs = on in the preferences records a game played in the window into
# runs/, says its game over on standard error, and the kept run inspects and heads the hall.
# shellcheck source=../lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../lib.sh" "$@"

# The game started in its window and its first ball served.
start_and_serve() {
  start_game
  WIN=$(find_window)
  focus "$WIN"
  wait_text 34 1 5 SCORE 5
  press space
}

# A game ended by a game over leaves one file in runs/; --inspect names its game over, its score
# and the standard category; --hall lists it first. A run that holds only the title is not kept.
case_keep_runs() {
  need_reader
  start_xvfb
  make_workdir
  mkdir -p "$XDG_CONFIG_HOME/zolbarix"
  printf 'keep_runs = on\n' >"$XDG_CONFIG_HOME/zolbarix/zolbarix.conf"
  start_and_serve
  # The paddle stands still: five balls are lost, and the game is over.
  for _ in $(seq 900); do
    grep -q "game over" "$TMP/stderr" && break
    sleep 0.1
  done
  local said
  said=$(grep "game over" "$TMP/stderr") || fail "no game over on standard error: $(cat "$TMP/stderr")"
  [[ $said =~ ^zolbarix:\ game\ over:\ score\ ([0-9]+),\ level\ 1,\ standard:\ place\ 1\ of\ 1\ standard\ games$ ]] ||
    fail "the game over reads '$said'"
  local score=${BASH_REMATCH[1]}
  xdotool key ctrl+q
  wait_exit 20
  ((GAME_RC == 0)) || fail "the game ended with status $GAME_RC"
  local runs
  mapfile -t runs < <(cd "$WORK/runs" && ls -- *.zxr)
  ((${#runs[@]} == 1)) || fail "runs/ holds ${#runs[@]} runs: ${runs[*]}"
  [[ ${runs[0]} =~ ^[0-9]{8}-[0-9]{6}\.zxr$ ]] || fail "the run is named '${runs[0]}'"
  local json
  json=$(cd "$WORK" && "$GAME" --inspect "runs/${runs[0]}") || fail "--inspect refused the kept run: $json"
  grep -q '"verified":true' <<<"$json" || fail "the kept run does not verify: $json"
  grep -q "\"end\":\"game-over\",\"score\":$score,\"level\":1,.*\"category\":\"standard\"" <<<"$json" ||
    fail "--inspect does not name the game over with score $score as standard: $json"
  local hall
  hall=$(cd "$WORK" && "$GAME" --hall) || fail "--hall failed: $hall"
  grep -A1 '^standard$' <<<"$hall" | grep -qE "^ +1\. score +$score .* runs/${runs[0]}$" ||
    fail "--hall does not list the run first: $hall"
  note "kept runs/${runs[0]}: score $score, standard"

  # The title only: nothing is kept.
  start_game
  WIN=$(find_window)
  focus "$WIN"
  wait_text 34 1 5 SCORE 5
  xdotool key ctrl+q
  wait_exit 20
  mapfile -t runs < <(cd "$WORK/runs" && ls -- *.zxr)
  ((${#runs[@]} == 1)) || fail "a run of the title only was kept: ${runs[*]}"
}

# The score server of the build on port $1 (0: a free one), its database in the case's folder,
# run as the user nobody when the case runs as root; SERVER_PORT is the port it took.
start_server() {
  local program
  program=$(dirname "$GAME")/zolbarix-server
  [[ -x $program ]] || fail "the score server $program is missing: build it first"
  # Under the case's folder, which the server's user may pass through.
  SERVER_DIR=$TMP/server
  mkdir -p "$SERVER_DIR"
  chmod 711 "$TMP"
  local args=(--db "$SERVER_DIR/scores.db" --work-dir "$SERVER_DIR" --port "$1" --memory 0)
  if (($(id -u) == 0)); then
    chown nobody "$SERVER_DIR"
    args+=(--user nobody)
  fi
  "$program" "${args[@]}" >"$TMP/server.out" 2>"$TMP/server.err" &
  SERVER_PID=$!
  MORE_PIDS="${MORE_PIDS:-} $SERVER_PID"
  for _ in $(seq 600); do
    [[ $(head -1 "$TMP/server.out") =~ listening\ on\ http://127\.0\.0\.1:([0-9]+) ]] && break
    kill -0 "$SERVER_PID" 2>/dev/null || fail "the server ended: $(cat "$TMP/server.err")"
    sleep 0.1
  done
  SERVER_PORT=${BASH_REMATCH[1]:-}
  [[ -n $SERVER_PORT ]] || fail "the server printed no port within 60 s: $(cat "$TMP/server.err")"
}

# A game of one life played to its game over in the window, then Ctrl+Q.
play_one_game() {
  start_and_serve
  for _ in $(seq 600); do
    grep -q "game over" "$TMP/stderr" && break
    running || fail "the game ended before its game over"
    sleep 0.1
  done
  grep -q "game over" "$TMP/stderr" || fail "no game over on standard error"
  xdotool key ctrl+q
  wait_exit 20
  ((GAME_RC == 0)) || fail "the game ended with status $GAME_RC"
}

# How many games of NAME the server's lives-1 board holds: 0 while it holds none or does not
# answer (a failing pipeline would end the case there and then, without a word).
games_of() {
  { curl -sf "http://127.0.0.1:$SERVER_PORT/api/boards/lives-1" || true; } | { grep -o "\"name\":\"$1\"" || true; } | wc -l
}
# Waits for the board to hold $2 games of $1: the server verifies each run as its turn comes.
wait_games() {
  local got
  for _ in $(seq 600); do
    got=$(games_of "$1")
    ((got == $2)) && return 0
    sleep 0.2
  done
  fail "the server's lives-1 board holds $got games of $1, expected $2"
}

# submit = on: a kept game reaches the server's board on its own. With the server down the next
# game plays to its end all the same, says on standard error that its run was not sent, and the
# start after that sends it.
case_submit_runs() {
  need_reader
  need curl
  start_xvfb
  make_workdir
  printf 'lives 1\r\n' >"$WORK/StartUp.Ini"
  start_server 0
  mkdir -p "$XDG_CONFIG_HOME/zolbarix"
  printf 'keep_runs = on\nsubmit = on\nserver = http://127.0.0.1:%s/\nname = Ann\n' "$SERVER_PORT" \
    >"$XDG_CONFIG_HOME/zolbarix/zolbarix.conf"
  play_one_game
  grep -qE "^zolbarix: runs/[0-9-]+\.zxr: sent to http://127\.0\.0\.1:$SERVER_PORT as run [0-9]+$" "$TMP/stderr" ||
    fail "the kept run was not sent"
  wait_games Ann 1
  grep -q "http://127.0.0.1:$SERVER_PORT" "$WORK/runs/submitted.txt" || fail "runs/submitted.txt names no run sent"
  note "the first game is on the board"

  kill "$SERVER_PID"
  wait "$SERVER_PID" 2>/dev/null || true
  play_one_game
  grep -qE "^zolbarix: runs/[0-9-]+\.zxr: not taken by http://127\.0\.0\.1:$SERVER_PORT: .*; it is sent again at the next start$" \
    "$TMP/stderr" || fail "the game does not say that its run was not sent"
  note "with the server down: $(grep 'not taken' "$TMP/stderr")"

  start_server "$SERVER_PORT"
  # The next start sends it while the title shows; a quit before it is taken would leave it for
  # the start after.
  start_game
  WIN=$(find_window)
  for _ in $(seq 600); do
    grep -q "sent to" "$TMP/stderr" && break
    running || break
    sleep 0.1
  done
  running || fail "the game ended at its start"
  grep -q "sent to" "$TMP/stderr" || fail "the start did not send the run left within 60 s"
  xdotool key ctrl+q
  wait_exit 20
  ((GAME_RC == 0)) || fail "the game ended with status $GAME_RC"
  (($(grep -c "sent to" "$TMP/stderr") == 1)) || fail "the start sent other than the one run left"
  wait_games Ann 2
}

run_case
