#!/usr/bin/env bash
# Takes the README's screenshots on the off-screen platform: the title screen, levels 1, 8,
# 16 and 32 in play and the level editor, as PNG pictures in docs/screenshots/.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$(nproc)" --target screenshots wad
build/tools/screenshots build/run/ZOLBA_PC.WAD docs/screenshots "$@"
# The pictures are written uncompressed; ImageMagick, which the set-up installs, packs them.
if command -v convert >/dev/null; then
  for png in docs/screenshots/*.png; do
    convert "$png" -define png:compression-level=9 "$png"
  done
fi
