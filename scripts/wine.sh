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
if [[ ! -f $WINEPREFIX/.zolbarix-ready ]]; then
  rm -rf "$WINEPREFIX"
  mkdir -p "$WINEPREFIX"
  if ! DISPLAY= timeout 180 "$wine" wineboot -i </dev/null >/dev/null 2>&1; then
    echo "wine.sh: making the wine prefix $WINEPREFIX failed or took over 180 s" >&2
    exit 1
  fi
  touch "$WINEPREFIX/.zolbarix-ready"
fi
# wine leaves its server running for the next program: started here on its own, it holds none of
# the caller's pipes open (a caller reading the program's output would wait for it otherwise).
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
[[ -x $wineserver ]] || wineserver=/usr/lib/wine/wineserver
"$wineserver" -p 30 </dev/null >/dev/null 2>&1 || true
exec "$wine" "$@"
