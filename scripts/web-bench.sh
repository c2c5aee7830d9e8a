#!/usr/bin/env bash
# The browser build's figures, each beside the native one it is held against, in one run:
#   - the page's transfer size: every file of the page's folder as make web precompresses it
#     (gzip -9, brotli -q 11; a file without a copy counts whole);
#   - navigation to the game's first picture in headless chromium from our server on 127.0.0.1
#     (a fresh profile each time), against the native program's start to its first picture
#     under Xvfb (build/cost/zolbarix_watch);
#   - the headless replay speed, node build-web/zolbarix.js against the native program, on the
#     longest golden replay (--verify, frames a second), and node's own start (node -e 0),
#     which every run of it pays;
#   - chromium's processor time in play (unlimited lives) against the floor page
#     (web/floor.html: the same canvas, 8 rectangles drawn on every animation frame).
# Medians of RUNS runs (default 3); the processor time over SECONDS seconds (default 10).
#
#   scripts/web-bench.sh [SECONDS] [RUNS]     (after make web; make web-bench does both)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
native_build=${ZOLBARIX_BUILD:-$root/build}
web_build=${ZOLBARIX_WEB_BUILD:-$root/build-web}
seconds=${1:-10}
runs=${2:-3}
work=$(mktemp -d)
xvfb=
cleanup() {
  [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

echo "== the page's transfer size (the precompressed copies of build-web/site) =="
total=0 raw=0 brs=0
csize() { if [[ -f $1 ]]; then stat -c %s "$1"; else echo "$2"; fi; }
for f in index.html page.js page.css zolbarix-page.js zolbarix-page.wasm ZOLBA_PC.WAD StartUp.Ini; do
  size=$(stat -c %s "$web_build/site/$f")
  gz=$(csize "$web_build/site/$f.gz" "$size")
  br=$(csize "$web_build/site/$f.br" "$size")
  printf '  %-20s %9d bytes, gzip %9d, brotli %9d\n' "$f" "$size" "$gz" "$br"
  total=$((total + gz)) raw=$((raw + size)) brs=$((brs + br))
done
printf '  %-20s %9d bytes, gzip %9d, brotli %9d (%.2f MB as sent to a browser that takes brotli)\n' "all" "$raw" \
  "$total" "$brs" "$(ratio "$brs" 1048576)"

echo "== start to the first picture =="
cmake --build "$native_build" --target zolbarix_watch >/dev/null
# shellcheck source=xvfb.sh
source "$root/scripts/xvfb.sh"
start_own_xvfb "$work" 1280x1024 -br || { echo "web-bench: Xvfb did not start: $(cat "$work/xvfb.log")" >&2; exit 2; }
xvfb=$XVFB_PID
mkdir "$work/run" && cp "$native_build/run/ZOLBA_PC.WAD" "$root/assets/StartUp.Ini" "$work/run/"
for _ in $(seq "$runs"); do
  line=$(cd "$work/run" && "$native_build/cost/zolbarix_watch" "$native_build/run/zolbarix" 2>/dev/null)
  pid=$(awk '{ print $2 }' <<<"$line")
  kill "$pid" 2>/dev/null || true
  awk '{ print $8 }' <<<"$line"
  sleep 0.3
done | median >"$work/native_first"
node "$root/tests/web/measure.js" "$web_build" "$seconds" "$runs" >"$work/browser"
value() { awk -v k="$1" '$1 == k { print $2 }' "$work/browser"; }
native_first=$(cat "$work/native_first")
page_first=$(value first_picture_ms)
page_again=$(value first_picture_again_ms)
printf '  native %.1f ms, page %.1f ms: %sx native (goals: 1000 ms, 3x); second visit %.1f ms: %sx\n' \
  "$native_first" "$page_first" "$(ratio "$page_first" "$native_first")" "$page_again" \
  "$(ratio "$page_again" "$native_first")"
printf '  spread of the page (lowest-highest of the runs): %s ms, second visit %s ms\n' \
  "$(value first_picture_spread_ms)" "$(value first_picture_again_spread_ms)"

echo "== headless replay speed =="
replay=$(ls -S "$root"/tests/replay/*.zxr | head -n 1)
frames=$(cd "$work/run" && "$native_build/run/zolbarix" --verify "$replay" | awk '{ print $3 }')
timed() {  # the seconds of the fastest of the runs
  for _ in $(seq "$runs"); do
    start=$(date +%s.%N)
    (cd "$work/run" && "$@" --verify "$replay" >/dev/null)
    end=$(date +%s.%N)
    awk -v a="$start" -v b="$end" 'BEGIN { print b - a }'
  done | median
}
native_s=$(timed "$native_build/run/zolbarix")
node_s=$(timed node "$web_build/zolbarix.js")
native_fps=$(awk -v f="$frames" -v s="$native_s" 'BEGIN { printf "%.0f", f / s }')
node_fps=$(awk -v f="$frames" -v s="$node_s" 'BEGIN { printf "%.0f", f / s }')
printf '  %s (%d frames): native %d frames/s, node %d frames/s: %s of native (goal: 0.5)\n' \
  "$(basename "$replay")" "$frames" "$native_fps" "$node_fps" "$(ratio "$node_fps" "$native_fps")"
# Node's own start, which every run of the node flavour pays before any of its script runs. Node
# reads every certificate of the file NODE_EXTRA_CA_CERTS names as it starts (tens of ms for a
# large bundle), which no script can spare it: where the variable is set, the run is timed
# without it as well.
bare() {
  for _ in $(seq "$runs"); do
    start=$(date +%s.%N)
    "$@" -e 0
    end=$(date +%s.%N)
    awk -v a="$start" -v b="$end" 'BEGIN { print (b - a) * 1000 }'
  done | median
}
printf '  node alone (node -e 0) starts in %.1f ms' "$(bare node)"
if [[ -n ${NODE_EXTRA_CA_CERTS:-} ]]; then
  plain_s=$(timed env -u NODE_EXTRA_CA_CERTS node "$web_build/zolbarix.js")
  plain_fps=$(awk -v f="$frames" -v s="$plain_s" 'BEGIN { printf "%.0f", f / s }')
  printf ', %.1f ms without NODE_EXTRA_CA_CERTS, which is set here; without it node %d frames/s: %s of native' \
    "$(bare env -u NODE_EXTRA_CA_CERTS node)" "$plain_fps" "$(ratio "$plain_fps" "$native_fps")"
fi
echo

echo "== chromium's processor time over $seconds s =="
printf '  in play %s ms (%s frames/s), floor page %s ms (%s frames/s): %sx the floor (goal: 1.3)\n' \
  "$(value play_cpu_ms)" "$(value play_fps)" "$(value floor_cpu_ms)" "$(value floor_fps)" \
  "$(ratio "$(value play_cpu_ms)" "$(value floor_cpu_ms)")"
