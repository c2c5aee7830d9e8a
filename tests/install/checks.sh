#!/usr/bin/env bash
# Checks of the installed desktop files and manual page, each on a fresh staged install:
#
#   checks.sh CASE BUILD-DIR
#
#   desktop    desktop-file-validate passes the desktop entry; every icon size is there
#   metainfo   appstream-util validate-relax passes the AppStream metainfo, with and without
#              --nonet (it names nothing to fetch); no placeholder address in it or the copyright
#   manpage    man --warnings renders the manual page without a warning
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
  *) fail "unknown case (known: desktop, metainfo, manpage)" ;;
esac
echo "install $CASE: passed"
