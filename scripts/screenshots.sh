#!/usr/bin/env bash
# Takes the README's screenshots on the off-screen platform: the title screen and levels 1, 8,
# 16 and 32 in play, as PNG pictures in docs/screenshots/.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$(nproc)" --target screenshots wad
build/tools/screenshots build/run/ZOLBA_PC.WAD docs/screenshots "$@"
