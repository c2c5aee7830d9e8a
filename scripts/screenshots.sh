#!/usr/bin/env bash
# Takes the README's screenshots on the off-screen platform: the title screen, levels 1, 8,
# 16 and 32 in play and the level editor, as PNG pictures of the whole 692 x 482 window in
# docs/screenshots/.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$(nproc)" --target screenshots wad
build/tools/screenshots build/run/ZOLBA_PC.WAD docs/screenshots "$@"
# ImageMagick, which the set-up installs, packs the pictures a little tighter still.
if command -v convert >/dev/null; then
  for png in docs/screenshots/*.png; do
    convert "$png" -define png:compression-level=9 "$png"
  done
fi
