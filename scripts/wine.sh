#!/usr/bin/env bash
# Runs a Windows program under wine in the Windows build's own prefix (build-win/wine, or
# $WINEPREFIX), made on the first use; wine's own messages are off.
# Usage: scripts/wine.sh PROGRAM.exe [ARGUMENTS...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export WINEPREFIX=${WINEPREFIX:-${ZOLBARIX_WIN_BUILD:-$root/build-win}/wine}
export WINEDEBUG=${WINEDEBUG:--all}
# No menu entries, file associations or browser hand-overs for the programs run here.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-winemenubuilder.exe=d;mscoree=d;mshtml=d}
wine=$(command -v wine64 || command -v wine)

# The prefix is made once; a half-made one (a start that was cut off) is made again. wineboot
# may wait for a display it does not need: the time limit keeps a first start from hanging.
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
[[ -x $wineserver ]] || wineserver=/usr/lib/wine/wineserver

# Programs started side by side (ctest -j) wait for the one that makes it.
make_prefix() {
  [[ -f $WINEPREFIX/.zolbarix-ready ]] && return 0
  rm -rf "$WINEPREFIX"
  mkdir -p "$WINEPREFIX"
  if ! DISPLAY= timeout 180 "$wine" wineboot -i </dev/null >/dev/null 2>&1; then
    echo "wine.sh: making the wine prefix $WINEPREFIX failed or took over 180 s" >&2
    return 1
  fi
  # Everything the first start set going has finished (a program started while the prefix is
  # still being settled may fail to make its window).
  timeout 60 "$wineserver" -w </dev/null >/dev/null 2>&1 || true
  touch "$WINEPREFIX/.zolbarix-ready"
}
if [[ ! -f $WINEPREFIX/.zolbarix-ready ]]; then
  mkdir -p "$(dirname "$WINEPREFIX")"
  exec 9>"$WINEPREFIX.lock"
  flock 9
  make_prefix || exit 1
  exec 9>&-
fi
# wine leaves its server running for the next program: started here on its own, it holds none of
# the caller's pipes open (a caller reading the program's output would wait for it otherwise).
"$wineserver" -p 30 </dev/null >/dev/null 2>&1 || true
exec "$wine" "$@"
