#!/usr/bin/env bash
# Builds the soak program into build/ and plays the given number of frames with random input,
# checking the game's bookkeeping after every frame and the memory as it goes:
#
#   scripts/soak.sh [frames [seed]]      (default 10000000 frames)
#
# Prints the frames per second reached. Exit status 1 when a check failed.
# ZOLBARIX_BUILD chooses another build folder.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
FRAMES=${1:-10000000}
BUILD=${ZOLBARIX_BUILD:-$ROOT/build}
[[ $FRAMES =~ ^[0-9]+$ && $FRAMES -gt 0 ]] || { echo "usage: scripts/soak.sh [frames [seed]]" >&2; exit 2; }

if [[ ! -f $BUILD/CMakeCache.txt ]]; then
  cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$BUILD" --target soak -j "$(nproc)" >/dev/null
exec "$BUILD/tests/soak/soak" "$FRAMES" ${2:+"$2"}
