#!/usr/bin/env bash
# The browser build's node flavour against the native program on every golden replay:
# `--verify`, `--play --headless` and `--inspect`, each in a fresh folder holding only the
# archive, must print the very same lines (the JSON of --inspect with its timing fields aside)
# and end with the same status, and the verification must pass; and its --help speaks of the page.
#
#   scripts/web-node.sh [REPLAY...]     (default: tests/replay/*.zxr, and the *.zxr of the folder
#                                        ZOLBARIX_CROSS_REPLAYS names, which make test-cross sets)
#
# Builds what is missing first: the native program (build/, or ZOLBARIX_BUILD) and the node
# flavour (build-web/zolbarix.js, or ZOLBARIX_WEB_BUILD). Exits 0 when every replay agrees.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
native_build=${ZOLBARIX_BUILD:-$root/build}
web_build=${ZOLBARIX_WEB_BUILD:-$root/build-web}
if [[ ! -x $native_build/run/zolbarix || ! -f $web_build/zolbarix.js ]]; then
  make -C "$root" --no-print-directory web-node >&2
fi
native=$native_build/run/zolbarix
wad=$native_build/run/ZOLBA_PC.WAD
node_program=$web_build/zolbarix.js

if (($# == 0)); then
  set -- "$root"/tests/replay/*.zxr
  if [[ -n ${ZOLBARIX_CROSS_REPLAYS:-} && -d $ZOLBARIX_CROSS_REPLAYS ]]; then
    shopt -s nullglob
    set -- "$@" "$ZOLBARIX_CROSS_REPLAYS"/*.zxr
    shopt -u nullglob
  fi
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# run NAME PROGRAM... : the lines and the status of one run in a fresh folder.
run() {
  local name=$1
  shift
  rm -rf "$work/$name" && mkdir "$work/$name" && cp "$wad" "$work/$name/ZOLBA_PC.WAD"
  local status=0
  (cd "$work/$name" && "$@" >"$work/$name.out" 2>"$work/$name.err") || status=$?
  echo "$status" >"$work/$name.status"
}

failed=0
for replay in "$@"; do
  replay=$(cd "$(dirname "$replay")" && pwd)/$(basename "$replay")
  base=$(basename "$replay" .zxr)
  for mode in verify play inspect; do
    case $mode in
      verify) args=(--verify "$replay") ;;
      play) args=(--play "$replay" --headless) ;;
      inspect) args=(--inspect "$replay") ;;
    esac
    run native "$native" "${args[@]}"
    run node node "$node_program" "${args[@]}"
    end=$(tail -n 1 "$work/node.out")
    if [[ $mode == inspect ]]; then
      # Only the timing fields may differ between machines.
      for side in native node; do sed -i 's/"seconds":[0-9.]*//' "$work/$side.out"; done
      end="$(grep -o '"status":"[^"]*"' "$work/node.out") $(grep -o '"category":"[^"]*"' "$work/node.out" | tr '\n' ' ')"
    fi
    if cmp -s "$work/native.out" "$work/node.out" && cmp -s "$work/native.status" "$work/node.status" &&
       [[ $(cat "$work/node.status") == 0 ]]; then
      echo "web-node: $base --$mode: $end"
    else
      failed=1
      echo "web-node: $base --$mode: DIFFERS (native status $(cat "$work/native.status"), node status $(cat "$work/node.status"))"
      diff "$work/native.out" "$work/node.out" | head -n 20 | sed 's/^/web-node:   /'
      sed 's/^/web-node:   node: /' "$work/node.err" | head -n 5
    fi
  done
done

# The browser build's --help names where the page keeps the player's files, not a machine's
# configuration folder, nor a file of the node program's own (it reads no preferences).
help=$(node "$node_program" --help)
if [[ $help == *"/player/zolbarix.conf"* && $help == *IndexedDB* && $help != *XDG_CONFIG_HOME* &&
      $help != *"man zolbarix"* && $help != *"Here that file is"* ]]; then
  echo "web-node: --help names the page's folder for the preferences"
else
  failed=1
  echo "web-node: --help does not name the page's folder for the preferences:"
  grep -n -i 'preferences' <<<"$help" | sed 's/^/web-node:   /'
fi
exit "$failed"
