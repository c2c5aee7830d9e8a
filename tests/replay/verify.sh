#!/usr/bin/env bash
# Verifies one golden replay: `zolbarix --verify` in a fresh working folder holding only the
# archive, so nothing beside the replay can feed the run.
#
#   verify.sh <zolbarix> <ZOLBA_PC.WAD> <replay>
set -euo pipefail
game=$1 wad=$2 replay=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$wad" "$work/ZOLBA_PC.WAD"
cd "$work"
set +e
out=$("$game" --verify "$replay")
status=$?
set -e
echo "$out"
if ((status != 0)); then
  echo "golden replay $(basename "$replay"): exit status $status." >&2
  echo "If a rule or a picture was changed on purpose, regenerate the set with 'make golden-replays'" >&2
  echo "(docs/behaviour.md); otherwise the change broke what the replay shows." >&2
fi
exit "$status"
