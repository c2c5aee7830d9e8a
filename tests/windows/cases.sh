#!/usr/bin/env bash
# The Windows program's cases under wine (make test-windows runs them through CTest):
#
#   cases.sh replay ZOLBARIX.EXE ZOLBA_PC.WAD REPLAY [LINUX-ZOLBARIX]
#       --verify of a golden replay in a fresh folder; with the Linux program, its output (every
#       level start, the end line and its picture hash) must be the Linux program's to the byte
#   cases.sh window ZOLBARIX.EXE ZOLBA_PC.WAD STARTUP.INI [LINUX-ZOLBARIX]
#       the window opens under a private Xvfb; its title picture is the Linux program's, pixel
#       for pixel (both window pictures are kept as window-*.png beside the test's log)
#   cases.sh disk-full ZOLBARIX.EXE ZOLBA_PC.WAD REPLAY
#       in a folder on a small tmpfs, room for the archive but not for its copies: the run stops
#       with "Disk full" and leaves only the archive, the replay and the log (needs root to mount)
#   cases.sh two-copies ZOLBARIX.EXE ZOLBA_PC.WAD REPLAY
#       two copies in one folder at once both verify the replay, and leave no copy behind
#
# Each case works in a temporary folder of its own, and wine in the build's prefix
# (scripts/wine.sh). A case fails with a message naming what it saw.
set -euo pipefail

CASE=${1:?case}
shift
HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
WINE=$HERE/../../scripts/wine.sh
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
  dir=$(folder win "$wad" "$replay")
  verify "$dir" "$WINE" "$(basename "$replay")" "$exe" >"$TMP/win.out"
  out=$(cat "$TMP/win.out")
  ((STATUS == 0)) || fail "$(basename "$replay") does not verify (status $STATUS): $out $(cat "$dir.stderr")"
  note "${out##*$'\n'}"
  if [[ -n $linux ]]; then
    local ldir lout
    ldir=$(folder linux "$wad" "$replay")
    lout=$(cd "$ldir" && "$linux" --verify "$(basename "$replay")")
    [[ $out == "$lout" ]] || fail "the Windows program says"$'\n'"$out"$'\n'"the Linux one"$'\n'"$lout"
    note "the same lines as the Linux program"
  fi
}

start_xvfb() {
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$TMP/display" 2>"$TMP/xvfb.log" &
  PIDS+=($!)
  for _ in $(seq 100); do
    [[ -s $TMP/display ]] && break
    sleep 0.1
  done
  [[ -s $TMP/display ]] || fail "Xvfb gave no display number within 10 s"
  export DISPLAY=":$(tr -dc 0-9 <"$TMP/display")"
  unset XAUTHORITY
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
  dir=$(folder win "$wad" "$ini")
  open_window "$dir" "$WINE" "$exe"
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
  local exe=$1 wad=$2 replay=$3
  [[ $(id -u) -eq 0 ]] || { note "SKIPPED: mounting a small tmpfs needs root"; return 0; }
  local disk=$TMP/disk size
  mkdir -p "$disk"
  # Room for the archive, the replay and a few pages more, not for the sprite collection's copy.
  size=$(($(stat -c %s "$wad") + $(stat -c %s "$replay") + 64 * 1024))
  mount -t tmpfs -o "size=$size" tmpfs "$disk" 2>/dev/null || { note "SKIPPED: cannot mount a tmpfs here"; return 0; }
  MOUNTED=$disk
  cp "$wad" "$replay" "$disk/"
  local out
  verify "$disk" "$WINE" "$(basename "$replay")" "$exe" >"$TMP/disk.out"
  out=$(cat "$TMP/disk.out")
  ((STATUS != 0)) || fail "the run went on on a full disk: $out"
  grep -q "Disk full" "$disk.stderr" || fail "no 'Disk full' on standard error: $(cat "$disk.stderr")"
  local left
  left=$(cd "$disk" && ls -A | grep -v -x -e LOG_FILE.TXT -e "$(basename "$replay")" -e ZOLBA_PC.WAD || true)
  [[ -z $left ]] || fail "left behind on the full disk: $left"
  left=$(cd "$disk" && ls -A | tr '\n' ' ')
  note "$(head -n 1 "$disk.stderr" | tr -d '\r'); the folder holds $left"
}

case_two_copies() {
  local exe=$1 wad=$2 replay=$3
  local dir name
  dir=$(folder shared "$wad" "$replay")
  name=$(basename "$replay")
  local a=$TMP/a.out b=$TMP/b.out
  (cd "$dir" && timeout 300 "$WINE" "$exe" --verify "$name" >"$a" 2>&1; echo "status $?" >>"$a") &
  local first=$!
  (cd "$dir" && timeout 300 "$WINE" "$exe" --verify "$name" >"$b" 2>&1; echo "status $?" >>"$b") &
  local second=$!
  wait "$first" "$second" || true
  for out in "$a" "$b"; do
    grep -q "^status 0" "$out" || fail "a copy failed: $(cat "$out")"
  done
  local left
  left=$(cd "$dir" && ls -A | grep -v -x -e LOG_FILE.TXT -e "$name" -e ZOLBA_PC.WAD || true)
  [[ -z $left ]] || fail "left behind: $left"
  note "both copies verified: $(grep '^end' "$a" | tr -d '\r')"
}

case $CASE in
  replay) case_replay "$@" ;;
  window) case_window "$@" ;;
  disk-full) case_disk_full "$@" ;;
  two-copies) case_two_copies "$@" ;;
  *) fail "unknown case (known: replay, window, disk-full, two-copies)" ;;
esac
note "passed"
