#!/usr/bin/env bash
# The installed game: the launcher and the player's folder, and the preferences file it reads.
# shellcheck source=../lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../lib.sh" "$@"

# The installed launcher: staged into a temporary DESTDIR that nobody may write, started from an
# unrelated folder as a player who owns nothing of it (nobody, when the test runs as root). It
# makes the player's folder with the default StartUp.Ini and the archive, shows the title screen
# and plays; a second start keeps the player's own StartUp.Ini and PALYAK.DAT and uses them.
case_launcher() {
  need_reader
  [[ -d ${ZX_BUILD_DIR:-} ]] || fail "ZX_BUILD_DIR names no build folder"
  start_xvfb
  chmod 755 "$TMP"
  local stage=$TMP/stage prefix=/usr/local
  DESTDIR=$stage cmake --install "$ZX_BUILD_DIR" --prefix "$prefix" >"$TMP/install.log" 2>&1 ||
    fail "the staged install failed: $(tail -5 "$TMP/install.log")"
  local launcher=$stage$prefix/bin/zolbarix data=$stage$prefix/share/zolbarix/data
  [[ -x $launcher ]] || fail "no launcher at $launcher"
  chmod -R a-w "$stage"
  local before
  before=$(cd "$stage" && find . -printf '%p %s %T@\n' | sort)

  # Blanks and a quote in the paths: the launcher must quote everything.
  local home="$TMP/the player's home" elsewhere="$TMP/some other folder"
  mkdir -p "$home" "$elsewhere"
  local as_player=()
  if ((EUID == 0)); then
    chown nobody "$home"
    as_player=(setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups --)
  fi
  local folder="$home/.local/share/zolbarix"
  # XDG_DATA_HOME as the launcher is to see it: unset (the default), or the given value.
  local xdg=(-u XDG_DATA_HOME)
  launch() {
    (cd "$elsewhere" && exec "${as_player[@]}" env "${xdg[@]}" HOME="$home" "$launcher" "$@" \
      >"$TMP/stdout" 2>"$TMP/stderr") &
    GAME_PID=$!
  }

  # Options go through as they are, a blank inside one included; the game refuses this one once
  # the folder is ready. An absolute XDG_DATA_HOME is used, a relative one is not.
  local xdg_home="$TMP/xdg data"
  mkdir -p "$xdg_home"
  ((EUID == 0)) && chown nobody "$xdg_home"
  xdg=("XDG_DATA_HOME=$xdg_home")
  launch "--no such option"
  wait_exit 10
  ((GAME_RC == 2)) || fail "an unknown option through the launcher ended with status $GAME_RC"
  grep -qF "unknown option '--no such option'" "$TMP/stderr" || fail "the option did not reach the game whole"
  [[ -f $xdg_home/zolbarix/StartUp.Ini && -f $xdg_home/zolbarix/ZOLBA_PC.WAD ]] ||
    fail "the launcher did not prepare \$XDG_DATA_HOME/zolbarix"
  xdg=(XDG_DATA_HOME=relative/data)
  launch --bad
  wait_exit 10
  [[ -f $folder/StartUp.Ini && ! -e $elsewhere/relative ]] || fail "a relative XDG_DATA_HOME was not ignored"
  rm -rf "$folder"
  xdg=(-u XDG_DATA_HOME)

  launch
  WIN=$(find_window)
  focus "$WIN"
  wait_text 34 1 5 SCORE 5
  press space
  wait_text 34 5 5 START 3
  press Escape
  wait_exit 15
  ((GAME_RC == 0)) || fail "the game started by the launcher ended with status $GAME_RC"
  [[ -f $folder/LOG_FILE.TXT ]] || fail "the game did not run in $folder"
  if ((EUID == 0)); then
    [[ $(stat -c %U "$folder/LOG_FILE.TXT") == nobody ]] || fail "the game did not run as nobody"
  fi
  cmp -s "$data/StartUp.Ini" "$folder/StartUp.Ini" || fail "the player's folder lacks the default StartUp.Ini"
  [[ $(grep -c $'\r$' "$folder/StartUp.Ini") == $(wc -l <"$folder/StartUp.Ini") ]] ||
    fail "the default StartUp.Ini has lines that do not end in CR LF"
  cmp -s "$data/ZOLBA_PC.WAD" "$folder/ZOLBA_PC.WAD" || fail "the player's folder lacks the archive"
  [[ -z $(ls -A "$elsewhere") ]] || fail "the game wrote into the folder it was started from: $(ls -A "$elsewhere")"

  # The player's own settings and levels: level 1 renamed, three lives.
  printf 'lives 3\r\n' >"$folder/StartUp.Ini"
  sed '1s/^1,START,/1,MINE,/' "$data/LEVELS.DAT" >"$folder/PALYAK.DAT"
  cp "$folder/StartUp.Ini" "$TMP/own.ini"
  cp "$folder/PALYAK.DAT" "$TMP/own.dat"
  launch
  WIN=$(find_window)
  focus "$WIN"
  wait_text 38 7 1 3 5
  press space
  wait_text 34 5 5 " MINE" 3
  press Escape
  wait_exit 15
  ((GAME_RC == 0)) || fail "the second start ended with status $GAME_RC"
  cmp -s "$TMP/own.ini" "$folder/StartUp.Ini" || fail "the player's StartUp.Ini was replaced"
  cmp -s "$TMP/own.dat" "$folder/PALYAK.DAT" || fail "the player's PALYAK.DAT was replaced"
  [[ $(cd "$stage" && find . -printf '%p %s %T@\n' | sort) == "$before" ]] || fail "the installed files changed"
  note "played from $folder"
}

# The preferences from the installed launcher, started with no option: sound on, the mouse on,
# the left command on A; a bad line is named on standard error with the file and its number,
# and the rest still holds.
case_preferences() {
  need_reader
  [[ -d ${ZX_BUILD_DIR:-} ]] || fail "ZX_BUILD_DIR names no build folder"
  start_xvfb
  local stage=$TMP/stage
  DESTDIR=$stage cmake --install "$ZX_BUILD_DIR" --prefix /usr/local >"$TMP/install.log" 2>&1 ||
    fail "the staged install failed: $(tail -5 "$TMP/install.log")"
  local home=$TMP/home
  local conf=$home/.config/zolbarix/zolbarix.conf
  mkdir -p "${conf%/*}"
  printf '# mine\nsound = on\nmouse = on\nvolume = loud\nleft = A\n' >"$conf"
  export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$TMP/audio.raw"
  (cd "$TMP" && exec env -u XDG_CONFIG_HOME -u XDG_DATA_HOME HOME="$home" "$stage/usr/local/bin/zolbarix" \
    >"$TMP/stdout" 2>"$TMP/stderr") &
  GAME_PID=$!
  WIN=$(find_window)
  focus "$WIN"
  wait_text 34 1 5 SCORE 5
  grep -qxF "zolbarix: $conf: line 4: 'volume' takes a number from 0 to 100, not 'loud'" "$TMP/stderr" ||
    fail "the bad line is not named on standard error"
  (($(grep -c zolbarix.conf "$TMP/stderr") == 1)) || fail "more than the one warning about the preferences"
  [[ -s $TMP/audio.raw ]] || fail "sound = on opened no audio device"
  # The mouse: a click starts the game.
  xdotool mousemove --window "$WIN" 271 300
  sleep 0.5
  xdotool click 1
  wait_text 34 5 5 START 3
  # The pointer away, A moves the paddle to the left wall.
  xdotool mousemove 1000 700
  sleep 0.3
  hold_to_left_wall a 1.5
  xdotool key ctrl+q
  wait_exit 10
  ((GAME_RC == 0)) || fail "the game ended with status $GAME_RC"
}

run_case
