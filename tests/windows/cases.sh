#!/usr/bin/env bash
# The Windows program's cases under wine (make test-windows runs them through CTest):
#
#   cases.sh replay ZOLBARIX.EXE ZOLBA_PC.WAD REPLAY [LINUX-ZOLBARIX]
#       --verify of a golden replay in a fresh folder; with the Linux program, its output (every
#       level start, the end line and its picture hash) must be the Linux program's to the byte,
#       and so must the JSON of --inspect, its timing fields aside
#   cases.sh window ZOLBARIX.EXE ZOLBA_PC.WAD STARTUP.INI [LINUX-ZOLBARIX]
#       the window opens under a private Xvfb; its title picture is the Linux program's, pixel
#       for pixel (both window pictures are kept as window-*.png beside the test's log)
#   cases.sh disk-full ZOLBARIX.EXE ZOLBA_PC.WAD STARTUP.INI
#       the game started in a folder on a small tmpfs, room for the archive but not for its
#       copies: "Disk full" on standard error and in the message box, status 1 once the box is
#       closed, and only the archive, the settings and the log left (needs root to mount)
#   cases.sh preferences ZOLBARIX.EXE ZOLBA_PC.WAD STARTUP.INI
#       with no HOME and no XDG_CONFIG_HOME, --help names zolbarix.conf in the application data
#       folder (%APPDATA%\Zolbarix) and the next start reads it from there
#   cases.sh options ZOLBARIX.EXE ZOLBA_PC.WAD STARTUP.INI LINUX-ZOLBARIX
#       with no HOME, a setting changed in the options screen is written into the application
#       data folder's zolbarix.conf and shown again by the next start (read off the window with
#       the Linux build's screen reader)
#   cases.sh two-copies ZOLBARIX.EXE ZOLBA_PC.WAD STARTUP.INI
#       two copies started at once in one folder both show the title, with nothing said on
#       standard error and no private copy left beside the files
#   cases.sh elsewhere ZOLBARIX.EXE ZOLBA_PC.WAD STARTUP.INI REPLAY
#       started from another folder (wine ..\game\zolbarix.exe): it verifies a replay named
#       where it was started, and its window shows the title with its log beside the program and
#       nothing written in the folder it was started in
#
# Each case works in a temporary folder of its own holding a copy of the program (which keeps its
# files in its own folder), and wine in the build's prefix (scripts/wine.sh). A case fails with a
# message naming what it saw.
set -euo pipefail

CASE=${1:?case}
shift
HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
WINE=$HERE/../../scripts/wine.sh
# shellcheck source=../../scripts/xvfb.sh
source "$HERE/../../scripts/xvfb.sh"
TMP=$(mktemp -d "${TMPDIR:-/tmp}/zolbarix-win.XXXXXX")
PIDS=()
MOUNTED=

fail() {
  echo "windows $CASE: FAIL: $*" >&2
  exit 1
}
note() { echo "windows $CASE: $*"; }

cleanup() {
  local pid
  for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
  [[ -n $MOUNTED ]] && umount "$MOUNTED" 2>/dev/null
  rm -rf "$TMP"
}
trap cleanup EXIT

# A fresh folder holding copies of the files given.
folder() {
  local dir=$TMP/$1
  shift
  mkdir -p "$dir"
  cp "$@" "$dir/"
  echo "$dir"
}

# The program's --verify output in a folder, carriage returns dropped; the exit status in $STATUS.
verify() {
  local dir=$1 runner=$2 replay=$3
  shift 3
  set +e
  (cd "$dir" && timeout 300 $runner "$@" --verify "$replay" 2>"$dir.stderr" | tr -d '\r')
  STATUS=${PIPESTATUS[0]}
  set -e
}

case_replay() {
  local exe=$1 wad=$2 replay=$3 linux=${4:-}
  local dir out
  dir=$(folder win "$exe" "$wad" "$replay")
  verify "$dir" "$WINE" "$(basename "$replay")" "$dir/zolbarix.exe" >"$TMP/win.out"
  out=$(cat "$TMP/win.out")
  ((STATUS == 0)) || fail "$(basename "$replay") does not verify (status $STATUS): $out $(cat "$dir.stderr")"
  note "${out##*$'\n'}"
  if [[ -n $linux ]]; then
    local ldir lout
    ldir=$(folder linux "$wad" "$replay")
    lout=$(cd "$ldir" && "$linux" --verify "$(basename "$replay")")
    [[ $out == "$lout" ]] || fail "the Windows program says"$'\n'"$out"$'\n'"the Linux one"$'\n'"$lout"
    note "the same lines as the Linux program"
    # What --inspect derives is the same JSON on both, its timing fields aside, and the file's
    # name: the Windows program names it by its whole path, made before it entered its folder.
    local wjson ljson wfile
    wjson=$(cd "$dir" && timeout 300 "$WINE" "$dir/zolbarix.exe" --inspect "$(basename "$replay")" | tr -d '\r' |
      sed 's/"seconds":[0-9.]*//') || fail "--inspect failed under wine: $wjson"
    ljson=$(cd "$ldir" && "$linux" --inspect "$(basename "$replay")" | sed 's/"seconds":[0-9.]*//')
    wfile=$(grep -o '"file":"[^"]*"' <<<"$wjson" || true)
    [[ $wfile == *':\\'*'\\win\\'"$(basename "$replay")"'"' ]] || fail "--inspect names the replay $wfile"
    wjson=${wjson/"$wfile"/} ljson=$(sed 's/"file":"[^"]*"//' <<<"$ljson")
    [[ $wjson == "$ljson" ]] || fail "--inspect of the Windows program says"$'\n'"$wjson"$'\n'"the Linux one"$'\n'"$ljson"
    note "the same --inspect as the Linux program, the replay named $wfile"
  fi
}

# The run's display (tests/windows/run.sh), or a private Xvfb.
start_xvfb() {
  if [[ -n ${ZOLBARIX_WINE_DISPLAY:-} ]]; then
    export DISPLAY=$ZOLBARIX_WINE_DISPLAY
    return 0
  fi
  local started=0
  start_own_xvfb "$TMP" 1024x768 && started=1
  PIDS+=("$XVFB_PID")
  ((started)) || fail "Xvfb gave no display number within 10 s: $(cat "$TMP/xvfb.log")"
}

# Starts a program in a folder and waits until its window shows: WINDOW is its id, PROGRAM the
# program's process.
open_window() {
  local dir=$1
  shift
  (cd "$dir" && exec "$@" >"$dir.stdout" 2>"$dir.stderr") &
  PROGRAM=$!
  PIDS+=("$PROGRAM")
  WINDOW=
  for _ in $(seq 600); do
    WINDOW=$(xdotool search --onlyvisible --name '^Zolbarix for PC$' 2>/dev/null | head -n 1 || true)
    [[ -n $WINDOW ]] && break
    sleep 0.1
  done
  [[ -n $WINDOW ]] || fail "no window within 60 s: $(cat "$dir.stderr")"
}

# The window's picture once it has stayed the same for half a second (the title is drawn).
settled_picture() {
  local id=$1 out=$2 last=
  for _ in $(seq 40); do
    sleep 0.5
    import -silent -window "$id" "$out" 2>/dev/null || continue
    local sum
    # The field and the panel's top: the high-score table's colours never settle.
    sum=$(convert "$out" -crop 512x482+0+0 +repage rgb:- | md5sum)
    [[ $sum == "$last" ]] && return 0
    last=$sum
  done
  fail "the window's picture did not settle within 20 s"
}

case_window() {
  local exe=$1 wad=$2 ini=$3 linux=${4:-}
  start_xvfb
  local dir
  dir=$(folder win "$exe" "$wad" "$ini")
  open_window "$dir" "$WINE" "$dir/zolbarix.exe"
  settled_picture "$WINDOW" "$TMP/window-windows.png"
  local size
  size=$(identify -format '%wx%h' "$TMP/window-windows.png")
  [[ $size == 692x482 ]] || fail "the window is $size, not 692x482"
  note "the window opened at 692x482"
  local keep=${ZOLBARIX_WINDOW_PICTURES:-}
  [[ -n $keep ]] && cp "$TMP/window-windows.png" "$keep/window-windows.png"
  if [[ -n $linux ]]; then
    # The Linux program under the same server, once the Windows one has gone.
    kill "$PROGRAM" 2>/dev/null || true
    wait "$PROGRAM" 2>/dev/null || true
    for _ in $(seq 50); do
      [[ -z $(xdotool search --onlyvisible --name '^Zolbarix for PC$' 2>/dev/null || true) ]] && break
      sleep 0.1
    done
    local ldir
    ldir=$(folder linux "$wad" "$ini")
    open_window "$ldir" "$linux"
    settled_picture "$WINDOW" "$TMP/window-linux.png"
    [[ -n $keep ]] && cp "$TMP/window-linux.png" "$keep/window-linux.png"
    # The high-score table's colours cycle on their own clock: the field, the face strips and
    # the panel's top must match.
    local region differ
    for region in 512x482+0+0 180x170+512+0; do
      convert "$TMP/window-windows.png" -crop "$region" +repage "$TMP/crop-windows.png"
      convert "$TMP/window-linux.png" -crop "$region" +repage "$TMP/crop-linux.png"
      differ=$(compare -metric AE "$TMP/crop-windows.png" "$TMP/crop-linux.png" null: 2>&1 || true)
      [[ $differ == 0 ]] || fail "the title pictures differ in $differ pixels of $region"
    done
    note "the title picture is the Linux program's, pixel for pixel (the high-score table's cycling colours aside)"
  fi
}

case_disk_full() {
  local exe=$1 wad=$2 ini=$3
  [[ $(id -u) -eq 0 ]] || { note "SKIPPED: mounting a small tmpfs needs root"; return 0; }
  local disk=$TMP/disk size
  mkdir -p "$disk"
  # Room for the program, the archive, the settings and a few pages more, not for the sprite
  # collection's copy.
  size=$(($(stat -c %s "$exe") + $(stat -c %s "$wad") + 64 * 1024))
  mount -t tmpfs -o "size=$size" tmpfs "$disk" 2>/dev/null || { note "SKIPPED: cannot mount a tmpfs here"; return 0; }
  MOUNTED=$disk
  cp "$exe" "$wad" "$ini" "$disk/"
  start_xvfb
  (cd "$disk" && exec "$WINE" "$disk/zolbarix.exe" >"$TMP/disk.stdout" 2>"$TMP/disk.stderr") &
  PROGRAM=$!
  PIDS+=("$PROGRAM")
  for _ in $(seq 600); do
    grep -q "Disk full" "$TMP/disk.stderr" 2>/dev/null && break
    kill -0 "$PROGRAM" 2>/dev/null || break
    sleep 0.1
  done
  grep -q "Disk full" "$TMP/disk.stderr" || fail "no 'Disk full' on standard error: $(cat "$TMP/disk.stderr")"
  # The message box says it too; once it is closed the program ends with status 1.
  local box=
  for _ in $(seq 600); do
    box=$(xdotool search --onlyvisible --name '^Zolbarix$' 2>/dev/null | head -n 1 || true)
    [[ -n $box ]] && break
    sleep 0.1
  done
  [[ -n $box ]] || fail "no message box"
  xdotool windowactivate --sync "$box" key Return 2>/dev/null || xdotool key --window "$box" Return
  local status=0
  for _ in $(seq 600); do kill -0 "$PROGRAM" 2>/dev/null || break; sleep 0.1; done
  wait "$PROGRAM" || status=$?
  ((status == 1)) || fail "the program ended with status $status, not 1"
  local left
  left=$(cd "$disk" && ls -A | grep -v -x -e LOG_FILE.TXT -e StartUp.Ini -e ZOLBA_PC.WAD -e zolbarix.exe || true)
  [[ -z $left ]] || fail "left behind on the full disk: $left"
  note "$(grep -m 1 "Disk full" "$TMP/disk.stderr" | tr -d '\r'); status 1; the folder holds $(cd "$disk" && ls -A | tr '\n' ' ')"
}

case_two_copies() {
  local exe=$1 wad=$2 ini=$3
  local dir
  dir=$(folder shared "$exe" "$wad" "$ini")
  start_xvfb
  # Both copies read the archive and make their private copies of its entries at the same time.
  local first second
  (cd "$dir" && exec "$WINE" "$dir/zolbarix.exe" >"$TMP/a.out" 2>&1) &
  first=$!
  (cd "$dir" && exec "$WINE" "$dir/zolbarix.exe" >"$TMP/b.out" 2>&1) &
  second=$!
  PIDS+=("$first" "$second")
  local windows=0
  for _ in $(seq 600); do
    windows=$(xdotool search --onlyvisible --name '^Zolbarix for PC$' 2>/dev/null | wc -l || true)
    ((windows >= 2)) && break
    kill -0 "$first" 2>/dev/null && kill -0 "$second" 2>/dev/null || break
    sleep 0.1
  done
  ((windows >= 2)) || fail "$windows windows: $(cat "$TMP/a.out" "$TMP/b.out")"
  local id
  for id in $(xdotool search --onlyvisible --name '^Zolbarix for PC$'); do
    settled_picture "$id" "$TMP/copy-$id.png"
  done
  [[ ! -s $TMP/a.out && ! -s $TMP/b.out ]] || fail "a copy complained: $(cat "$TMP/a.out" "$TMP/b.out")"
  local left
  left=$(cd "$dir" && ls -A | grep -v -x -e LOG_FILE.TXT -e StartUp.Ini -e ZOLBA_PC.WAD -e zolbarix.exe || true)
  [[ -z $left ]] || fail "left behind: $left"
  note "both copies show the title; the folder holds $(cd "$dir" && ls -A | tr '\n' ' ')"
}

case_elsewhere() {
  local exe=$1 wad=$2 ini=$3 replay=$4
  local game start name
  game=$(folder game "$exe" "$wad" "$ini" "$replay")
  start=$(folder start "$replay")
  name=$(basename "$replay")
  # The replay is named where it was typed; the archive it plays with is the one beside the
  # program (the start folder has none).
  verify "$start" "$WINE" "$name" '..\game\zolbarix.exe' >"$TMP/elsewhere.out"
  ((STATUS == 0)) || fail "$name does not verify from another folder (status $STATUS): $(cat "$TMP/elsewhere.out" "$start.stderr")"
  local here
  here=$(verify "$game" "$WINE" "$name" "$game/zolbarix.exe")
  [[ $(cat "$TMP/elsewhere.out") == "$here" ]] || fail "from another folder it says $(cat "$TMP/elsewhere.out"), in its own $here"
  note "verifies $name named in the folder it was started in: $(tail -n 1 "$TMP/elsewhere.out")"
  # The window from a working directory that holds none of the game's files.
  start_xvfb
  rm -f "$game/LOG_FILE.TXT"
  open_window "$start" "$WINE" '..\game\zolbarix.exe'
  settled_picture "$WINDOW" "$TMP/elsewhere.png"
  [[ ! -s $start.stderr ]] || fail "it complained: $(cat "$start.stderr")"
  [[ -f $game/LOG_FILE.TXT ]] || fail "no LOG_FILE.TXT beside the program"
  local left
  left=$(cd "$start" && ls -A | grep -v -x -F "$name" || true)
  [[ -z $left ]] || fail "written in the folder it was started in: $left"
  note "the title shows from another folder; the log is beside the program, the start folder untouched"
}

case_preferences() {
  local exe=$1 wad=$2 ini=$3
  local dir conf unix
  dir=$(folder win "$wad" "$ini")
  conf=$(cd "$dir" && env -u HOME -u XDG_CONFIG_HOME "$WINE" "$exe" --help | tr -d '\r' |
    sed -n 's/^Here that file is \(.*\)\.$/\1/p')
  [[ $conf == [A-Za-z]:\\*\\AppData\\Roaming\\Zolbarix\\zolbarix.conf ]] ||
    fail "--help names '$conf' for the preferences, not the application data folder's zolbarix.conf"
  note "--help names $conf"
  unix=$(env -u HOME "$WINE" winepath.exe -u "$conf" 2>/dev/null | tr -d '\r')
  [[ -n $unix ]] || fail "winepath gave no Unix name for $conf"
  mkdir -p "$(dirname "$unix")"
  printf '# mine\r\nvolume = loud\r\n' >"$unix"
  # The warning comes before the window opens; the game is ended once it is said.
  start_xvfb
  (cd "$dir" && exec env -u HOME -u XDG_CONFIG_HOME "$WINE" "$exe" >/dev/null 2>"$dir.stderr") &
  PROGRAM=$!
  PIDS+=("$PROGRAM")
  local want="zolbarix: $conf: line 2: 'volume' takes a number from 0 to 100, not 'loud'" said=
  for _ in $(seq 300); do
    said=$(tr -d '\r' <"$dir.stderr")
    [[ $said == *"$want"* ]] && break
    sleep 0.1
  done
  rm -f "$unix"
  [[ $said == *"$want"* ]] || fail "the start did not read $conf: $said"
  note "the start read it"
}

# The APPDATA file's Unix name, as --help names it.
appdata_conf() {
  local dir=$1 exe=$2 conf
  conf=$(cd "$dir" && env -u HOME -u XDG_CONFIG_HOME "$WINE" "$exe" --help | tr -d '\r' |
    sed -n 's/^Here that file is \(.*\)\.$/\1/p')
  env -u HOME "$WINE" winepath.exe -u "$conf" 2>/dev/null | tr -d '\r'
}

# Presses a key in the window, held for a few frames.
press_in() {
  xdotool keydown --window "$1" "$2"
  sleep 0.15
  xdotool keyup --window "$1" "$2"
  sleep 0.25
}

case_options() {
  local exe=$1 wad=$2 ini=$3 linux=${4:?the Linux zolbarix}
  local read
  read=$(dirname "$linux")/../tests/e2e/screenread
  [[ -x $read ]] || fail "no screen reader beside the Linux program ($read)"
  start_xvfb
  local dir unix
  dir=$(folder win "$wad" "$ini")
  unix=$(appdata_conf "$dir" "$exe")
  [[ -n $unix ]] || fail "no application data folder"
  rm -f "$unix"
  local run shown
  for run in set shown; do
    open_window "$dir" env -u HOME -u XDG_CONFIG_HOME "$WINE" "$exe"
    settled_picture "$WINDOW" "$TMP/title.png"
    xdotool windowfocus --sync "$WINDOW" 2>/dev/null || true
    press_in "$WINDOW" F2
    sleep 0.5
    for _ in $(seq 13); do press_in "$WINDOW" Down; done
    [[ $run == set ]] && press_in "$WINDOW" Right
    # The line shows ON (and, once set, the file says so) as soon as the program has drawn it.
    shown=
    for _ in $(seq 150); do
      if import -silent -window "$WINDOW" -depth 8 "ppm:$TMP/options.ppm" 2>/dev/null; then
        shown=$("$read" "$wad" "$TMP/options.ppm" text 12 17 3)
        [[ $shown == "ON " ]] && { [[ $run == shown ]] || [[ $(tr -d '\r' <"$unix" 2>/dev/null) == "confirm_quit = on" ]]; } &&
          break
      fi
      sleep 0.2
    done
    [[ $shown == "ON " ]] || fail "the options show confirm ($run) as '$shown'"
    kill "$PROGRAM" 2>/dev/null || true
    wait "$PROGRAM" 2>/dev/null || true
    if [[ $run == set ]]; then
      [[ $(tr -d '\r' <"$unix") == "confirm_quit = on" ]] || fail "$unix holds: $(cat "$unix" 2>&1)"
      note "the options wrote confirm_quit = on into the application data folder"
    fi
  done
  rm -f "$unix"
  note "the next start showed it"
}

case $CASE in
  replay) case_replay "$@" ;;
  options) case_options "$@" ;;
  preferences) case_preferences "$@" ;;
  window) case_window "$@" ;;
  disk-full) case_disk_full "$@" ;;
  two-copies) case_two_copies "$@" ;;
  elsewhere) case_elsewhere "$@" ;;
  *) fail "unknown case (known: replay, window, disk-full, two-copies, elsewhere, preferences, options)" ;;
esac
note "passed"
