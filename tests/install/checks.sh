#!/usr/bin/env bash
# Checks of the installed desktop files and manual page, each on a fresh staged install:
#
#   checks.sh CASE BUILD-DIR
#
#   desktop    desktop-file-validate passes the desktop entry; every icon size is there
#   metainfo   appstream-util validate-relax passes the AppStream metainfo, with and without
#              --nonet (it names nothing to fetch); no placeholder address in it or the copyright
#   manpage    man --warnings renders the manual page without a warning
#   layout     a home install (prefix ~/.local) keeps its data apart from the player's folder, a
#              reinstall touches no file of the player's, the launcher refuses a player's folder
#              that is the data folder, and takes file names where the player typed them
set -euo pipefail

CASE=${1:?case}
BUILD=$(realpath "${2:?build folder}")
TMP=$(mktemp -d "${TMPDIR:-/tmp}/zolbarix-install.XXXXXX")
trap 'rm -rf "$TMP"' EXIT
fail() {
  echo "install $CASE: FAIL: $*" >&2
  exit 1
}
need() {
  command -v "$1" >/dev/null || fail "'$1' is not installed: scripts/setup.sh installs $2"
}

DESTDIR=$TMP/stage cmake --install "$BUILD" --prefix /usr >"$TMP/log" 2>&1 || fail "$(tail -5 "$TMP/log")"
SHARE=$TMP/stage/usr/share

case "$CASE" in
  desktop)
    need desktop-file-validate desktop-file-utils
    out=$(desktop-file-validate "$SHARE/applications/zolbarix.desktop" 2>&1) || fail "$out"
    [[ -z $out ]] || fail "desktop-file-validate says: $out"
    # The menu's actions: play with sound, and the level editor.
    for action in "sound:zolbarix --sound" "editor:zolbarix --edit"; do
      exec=$(sed -n "/^\[Desktop Action ${action%%:*}\]/,/^\[/s/^Exec=//p" "$SHARE/applications/zolbarix.desktop")
      [[ $exec == "${action#*:}" ]] || fail "the action ${action%%:*} runs '$exec'"
    done
    icon=$(sed -n 's/^Icon=//p' "$SHARE/applications/zolbarix.desktop")
    for size in 32 48 64 128 256; do
      png=$SHARE/icons/hicolor/${size}x${size}/apps/$icon.png
      [[ -f $png ]] || fail "no $size pixel icon"
      file -b "$png" | grep -q "^PNG image data, $size x $size, 8-bit/color RGBA" ||
        fail "the $size pixel icon is $(file -b "$png")"
    done
    ;;
  metainfo)
    need appstream-util appstream-util
    out=$(appstream-util validate-relax --nonet "$SHARE/metainfo/zolbarix.metainfo.xml" 2>&1) || fail "$out"
    # Without --nonet the validator fetches every address the file names: it names none.
    if grep -n 'http' "$SHARE/metainfo/zolbarix.metainfo.xml"; then fail "the metainfo names an address"; fi
    out=$(appstream-util validate-relax "$SHARE/metainfo/zolbarix.metainfo.xml" 2>&1) || fail "$out"
    if grep -rn 'example\.\(org\|com\|net\)' "$SHARE/metainfo" "$SHARE/doc/zolbarix/copyright"; then
      fail "a placeholder address is installed"
    fi
    ;;
  manpage)
    need man man-db
    page=$SHARE/man/man6/zolbarix.6.gz
    [[ -f $page ]] || fail "no manual page in section 6"
    warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
    [[ -z $warnings ]] || fail "man --warnings says: $warnings"
    MANWIDTH=80 man -l "$page" 2>/dev/null | grep -q "^EXIT STATUS" || fail "the page has no EXIT STATUS section"
    ;;
  layout)
    # The README's own home install, started as the player would.
    home=$TMP/home
    prefix=$home/.local
    cmake --install "$BUILD" --prefix "$prefix" >"$TMP/log" 2>&1 || fail "$(tail -5 "$TMP/log")"
    golden=$(ls "$(dirname "$0")"/../replay/*.zxr | head -1)
    mkdir -p "$TMP/elsewhere"
    cp "$golden" "$TMP/elsewhere/run.zxr"
    launch() { (cd "$TMP/elsewhere" && env -u XDG_DATA_HOME HOME="$home" "$prefix/bin/zolbarix" "$@"); }
    folder=$prefix/share/zolbarix
    data=$(cd "$prefix/share/zolbarix/data" && pwd -P)
    # A file named relative to the folder the launcher is started in is found there.
    launch --verify run.zxr >"$TMP/out" 2>&1 || fail "--verify run.zxr through the launcher: $(cat "$TMP/out")"
    launch --verify=run.zxr >"$TMP/out" 2>&1 || fail "--verify=run.zxr through the launcher: $(cat "$TMP/out")"
    [[ -f $folder/StartUp.Ini && -f $folder/ZOLBA_PC.WAD ]] || fail "the launcher did not prepare $folder"
    [[ $(cd "$folder" && pwd -P) != "$data" ]] || fail "the player's folder is the installed data folder"
    [[ ! -e $folder/LOG_FILE.TXT ]] || fail "headless playback wrote the log"
    # The player's own settings survive a second install; the installed files stay where they were.
    printf 'lives 3\r\n' >"$folder/StartUp.Ini"
    before=$(cd "$data" && md5sum -- *)
    cmake --install "$BUILD" --prefix "$prefix" >"$TMP/log" 2>&1 || fail "$(tail -5 "$TMP/log")"
    [[ $(cat "$folder/StartUp.Ini") == $'lives 3\r' ]] || fail "a reinstall replaced the player's StartUp.Ini"
    [[ $(cd "$data" && md5sum -- *) == "$before" ]] || fail "the reinstall changed the installed data"
    # A player's folder that is the data folder (here through a link) is refused, and nothing is
    # written there.
    mkdir -p "$TMP/xdg"
    ln -s "$data" "$TMP/xdg/zolbarix"
    listing=$(ls -A "$data")
    if (cd "$TMP/elsewhere" && XDG_DATA_HOME=$TMP/xdg "$prefix/bin/zolbarix" --verify run.zxr) >"$TMP/out" 2>&1; then
      fail "the launcher ran in the installed data folder"
    fi
    grep -q "is the installed data folder" "$TMP/out" || fail "the refusal says: $(cat "$TMP/out")"
    [[ $(ls -A "$data") == "$listing" ]] || fail "the refused start wrote into the data folder"
    [[ -z $(ls -A "$TMP/elsewhere" | grep -v '^run.zxr$') ]] || fail "the game wrote where it was started"
    ;;
  *) fail "unknown case (known: desktop, metainfo, manpage, layout)" ;;
esac
echo "install $CASE: passed"
