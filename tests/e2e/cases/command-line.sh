#!/usr/bin/env bash
# The program without a window: the command line's answers, and no display to open one on.
# shellcheck source=../lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../lib.sh" "$@"

# The command line without a window: --help and --version answer on standard output with status
# 0, an unknown option or a bad value is refused on standard error with status 2; none of them
# needs a display or touches the working directory.
case_command_line() {
  make_workdir
  unset DISPLAY
  local out err rc
  run_cli() {
    set +e
    (cd "$WORK" && "$GAME" "$@" >"$TMP/stdout" 2>"$TMP/stderr")
    rc=$?
    set -e
    out=$(cat "$TMP/stdout")
    err=$(cat "$TMP/stderr")
  }
  run_cli --help
  ((rc == 0)) || fail "--help ended with status $rc"
  [[ -z $err ]] || fail "--help wrote on standard error: $err"
  [[ $out == "Usage: zolbarix [OPTION]..."* ]] || fail "--help does not start with the usage line: ${out:0:200}"
  local want
  for want in "--record FILE" "--play FILE" "--headless" "--verify FILE" "--help" "--version" \
    "Keys:" "Escape" "F12" "Files, in the working directory:" "StartUp.Ini" "CR LF" "Exit status:"; do
    grep -qF -- "$want" <<<"$out" || fail "--help does not mention '$want'"
  done

  run_cli --version
  ((rc == 0)) || fail "--version ended with status $rc"
  [[ $out == "Zolbarix for PC ${ZX_VERSION:?the version set in CMake}" ]] ||
    fail "--version printed '$out', expected 'Zolbarix for PC $ZX_VERSION'"

  run_cli --no-such-option
  ((rc == 2)) || fail "an unknown option ended with status $rc, not 2"
  [[ -z $out ]] || fail "an unknown option wrote on standard output: $out"
  [[ $err == *"unknown option '--no-such-option'"*"zolbarix --help"* ]] ||
    fail "an unknown option gave the message '$err'"
  run_cli --record
  ((rc == 2)) || fail "--record without its file ended with status $rc, not 2"

  # A name or an address the score server would refuse is a bad command line before anything is
  # sent; the option and its rule are named.
  local bad
  for bad in "--name=Ann Lee the Quick" "--name= Ann" "--server=scores.example"; do
    run_cli --submit run.zxr "$bad"
    ((rc == 2)) || fail "'$bad' ended with status $rc, not 2"
    [[ $err == *"option '${bad%%=*}' takes "*"zolbarix --help"* ]] || fail "'$bad' gave the message '$err'"
  done

  # A bad name in the preferences is named with its file and line and left out: --submit then
  # has no name, as with none, and the file stays as it was.
  mkdir -p "$XDG_CONFIG_HOME/zolbarix"
  local conf=$XDG_CONFIG_HOME/zolbarix/zolbarix.conf
  printf '# mine\nname = Ann Lee the Quick\n' >"$conf"
  run_cli --submit run.zxr
  ((rc == 1)) || fail "--submit with a bad name in the preferences ended with status $rc, not 1"
  [[ $err == *"$conf: line 2: 'name' takes 1 to 16 printable ASCII characters"*"longer than 16"* ]] ||
    fail "the bad name line gave the message '$err'"
  [[ $err == *"--submit needs your name"* ]] || fail "--submit without a good name said '$err'"
  [[ $(cat "$conf") == $'# mine\nname = Ann Lee the Quick' ]] || fail "the preferences file became: $(cat "$conf")"
  rm -r "$XDG_CONFIG_HOME/zolbarix"

  [[ $(ls "$WORK" | sort | tr '\n' ' ') == "StartUp.Ini ZOLBA_PC.WAD " ]] ||
    fail "the command line left files behind: $(ls "$WORK")"
}

# Without a display (none, or one that no X server answers) the program says so on standard
# error and ends with status 1 at once, having read and written nothing.
case_no_display() {
  make_workdir
  local display
  for display in "" ":97"; do
    (cd "$WORK" && exec env -u SDL_VIDEODRIVER -u WAYLAND_DISPLAY DISPLAY="$display" "$GAME" \
       >"$TMP/stdout" 2>"$TMP/stderr") &
    GAME_PID=$!
    wait_exit 10
    ((GAME_RC == 1)) || fail "with DISPLAY='$display' the exit status is $GAME_RC, not 1"
    grep -q "^zolbarix: no display: " "$TMP/stderr" || fail "with DISPLAY='$display' no message on standard error"
    [[ ! -e $WORK/LOG_FILE.TXT ]] || fail "a log file was written without a display"
  done
  note "$(grep '^zolbarix: no display' "$TMP/stderr")"
  # A driver named on purpose is used, even one that shows nothing.
  (cd "$WORK" && exec env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen "$GAME" \
     >"$TMP/stdout" 2>"$TMP/stderr") &
  GAME_PID=$!
  for _ in $(seq 300); do
    [[ -e $WORK/LOG_FILE.TXT ]] && break
    sleep 0.1
  done
  sleep 0.5
  running || fail "with SDL_VIDEODRIVER=offscreen the program ended: $(cat "$TMP/stderr")"
  kill -s TERM "$GAME_PID"
  wait_exit 5
}

run_case
