#!/usr/bin/env bash
# Every game kept: keep_runs = on in the preferences records a game played in the window into
# runs/, says its game over on standard error, and the kept run inspects and heads the hall.
# shellcheck source=../lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../lib.sh" "$@"

# A game ended by a game over leaves one file in runs/; --inspect names its game over, its score
# and the standard category; --hall lists it first. A run that holds only the title is not kept.
case_keep_runs() {
  need_reader
  start_xvfb
  make_workdir
  mkdir -p "$XDG_CONFIG_HOME/zolbarix"
  printf 'keep_runs = on\n' >"$XDG_CONFIG_HOME/zolbarix/zolbarix.conf"
  start_game
  WIN=$(find_window)
  focus "$WIN"
  wait_text 34 1 5 SCORE 5
  press space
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

run_case
