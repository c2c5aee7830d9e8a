#!/usr/bin/env bash
# A start-up that stops on a missing or damaged file: the error box, standard error, the exit
# status.
# shellcheck source=../lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../lib.sh" "$@"

# One row a case: how the start-up's files are damaged; the line standard error holds (a whole
# line, or its beginning where it ends in "..."); the exit status ("not 0": any but 0); whether
# LOG_FILE.TXT may be left ("no log": it must not).
#   An archive without "SPRITES" ends the program with the missing-entry message and status 0,
# as the game always has.
START_ERRORS=(
  "missing-wad|remove ZOLBA_PC.WAD|zolbarix: ZOLBA_PC.WAD: File not found|not 0|no log"
  "missing-ini|remove StartUp.Ini|zolbarix: StartUp.Ini: File not found|1|"
  "no-sprites|drop SPRITES|zolbarix: ZOLBA_PC.WAD: Nem találom a következő bejegyzést : SPRITES (the archive has no entry SPRITES...|0|"
)

damage() {
  case $1 in
    remove\ *) rm "$WORK/${1#remove }" ;;
    # The packer writes SPRITES as the fourth and last directory record: a count of 3 drops it.
    "drop SPRITES") printf '\003' | dd of="$WORK/ZOLBA_PC.WAD" bs=1 seek=4 conv=notrunc status=none ;;
    *) fail "no such damage: $1" ;;
  esac
}

# Whether standard error holds the line $1 (its beginning when it ends in "...").
said() {
  if [[ $1 == *... ]]; then
    awk -v s="${1%...}" 'index($0, s) == 1 { found = 1 } END { exit !found }' "$TMP/stderr"
  else
    grep -qxF -- "$1" "$TMP/stderr"
  fi
}

start_error() {
  local row name how line status log
  for row in "${START_ERRORS[@]}"; do
    IFS='|' read -r name how line status log <<<"$row"
    [[ $name == "$CASE" ]] && break
  done
  [[ $name == "$CASE" ]] || fail "no row for the case"
  start_xvfb
  make_workdir
  damage "$how"
  start_game
  answer_boxes
  wait_exit 10
  said "$line" || fail "standard error does not hold the line '$line'"
  ((ANSWERED >= 1)) || fail "no error box appeared"
  if [[ $status == "not 0" ]]; then
    ((GAME_RC != 0)) || fail "the program ended with status 0 after a failed start-up"
  else
    ((GAME_RC == status)) || fail "the exit status is $GAME_RC, not $status"
  fi
  if [[ $log == "no log" ]]; then
    [[ ! -e $WORK/LOG_FILE.TXT ]] || fail "LOG_FILE.TXT was left behind"
  fi
  note "exit status $GAME_RC, $ANSWERED box(es) answered"
}

case_missing_wad() { start_error; }
case_missing_ini() { start_error; }
case_no_sprites() { start_error; }

# --- What the error box says ----------------------------------------------------------------

# The width of the error box when it shows (the game's box is as wide as its longest line), then
# the box answered; 0 when none came within 10 s.
box_width() {
  local title box
  title=$(basename "$GAME")
  title="${title:0:1}$(tr '[:upper:]' '[:lower:]' <<<"${title:1}")"
  for _ in $(seq 600); do
    box=$(find_box "$title")
    [[ -n $box ]] && break
    sleep 0.1
  done
  [[ -n $box ]] || { echo 0; return; }
  sleep 0.5
  xwininfo -id "$box" | awk '/Width:/ { print $2 }'
  xdotool windowfocus --sync "$box" 2>/dev/null || true
  xdotool key Return
}

# The box shows the whole message, accents and all (it stopped at "Nem tal", the first letter
# past ASCII, 200 pixels wide), and a file error's box keeps the game's own text.
case_box_text() {
  start_xvfb
  make_workdir
  # The archive's colour table under another name: the game's own missing-entry message.
  local at
  at=$(grep -obUaF PALETTA "$WORK/ZOLBA_PC.WAD" | head -1 | cut -d: -f1)
  printf X | dd of="$WORK/ZOLBA_PC.WAD" bs=1 seek="$at" conv=notrunc 2>/dev/null
  start_game
  local width
  width=$(box_width)
  wait_exit 10
  grep -qF "Nem találom a következő bejegyzést : PALETTA" "$TMP/stderr" || fail "not the missing-entry message"
  # 44 characters of the box's font are over 300 pixels.
  ((width >= 300)) || fail "the missing-entry box is $width pixels wide: the message is cut short"
  local entry=$width
  rm "$WORK/ZOLBA_PC.WAD"
  start_game
  width=$(box_width)
  wait_exit 10
  # On Linux the box keeps the game's own "File not found." (the Windows program and the page,
  # where nobody sees standard error, name the file on a second line); standard error names it.
  ((width > 0 && width < 280)) || fail "the box of the missing archive is $width pixels wide, not the game's text alone"
  grep -qF "ZOLBA_PC.WAD" "$TMP/stderr" || fail "standard error does not name the missing archive"
  note "box widths: missing entry $entry, missing archive $width pixels"
}

run_case
