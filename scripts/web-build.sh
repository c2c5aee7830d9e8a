#!/usr/bin/env bash
# The browser build with Debian's emscripten, in build-web/ (or ZOLBARIX_WEB_BUILD), with the
# archive of the native build (build/, or ZOLBARIX_BUILD), which must have been built.
#
# Then the page's folder, build-web/site/ (scripts/web-site.sh): the page's files alone.
#
#   scripts/web-build.sh [--node]     --node: only the node flavour (build-web/zolbarix.js)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
native_build=${ZOLBARIX_BUILD:-$root/build}
web_build=${ZOLBARIX_WEB_BUILD:-$root/build-web}
jobs=${JOBS:-$(nproc)}
wad=$native_build/run/ZOLBA_PC.WAD
[[ -f $wad ]] || { echo "web-build: $wad is missing (make build makes it)" >&2; exit 1; }
# Debian's emscripten finds the parser of its optimizer (node-acorn) here.
export NODE_PATH=/usr/share/nodejs
emcmake cmake -S "$root" -B "$web_build" -DCMAKE_BUILD_TYPE=Release -DZOLBARIX_WEB_WAD="$wad" >/dev/null
if [[ ${1:-} == --node ]]; then
  cmake --build "$web_build" -j "$jobs" --target zolbarix
else
  cmake --build "$web_build" -j "$jobs"
  "$root/scripts/web-site.sh" "$web_build" "$native_build/icons"
fi
