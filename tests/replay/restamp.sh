#!/usr/bin/env bash
# Restamping a golden replay with the archive it was recorded with changes not one byte: the
# run is kept input for input and every picture hash is the one it had.
#
#   restamp.sh GOLDENREPLAYS ZOLBA_PC.WAD REPLAY...
set -euo pipefail
tool=$(realpath "$1") wad=$(realpath "$2")
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for replay in "$@"; do
  cp "$replay" "$work/"
  "$tool" --restamp "$wad" "$work/$(basename "$replay")"
  cmp "$replay" "$work/$(basename "$replay")" || { echo "restamping $(basename "$replay") changed it" >&2; exit 1; }
done
