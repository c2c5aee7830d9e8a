#!/usr/bin/env bash
# make test-windows: the Windows build's tests under one private Xvfb for the whole run. A wine
# session shows every window on the display its first one went to, and the game starts a hidden
# window of its own in every run (it hears of log-off there): so every program of the run,
# headless ones too, gets the same display.
#
#   run.sh BUILD-WIN JOBS
set -euo pipefail
build=${1:?build folder}
jobs=${2:-4}
tmp=$(mktemp -d)
# shellcheck source=../../scripts/xvfb.sh
source "$(dirname "$0")/../../scripts/xvfb.sh"
XVFB_PID=
trap '[[ -z $XVFB_PID ]] || { kill "$XVFB_PID" 2>/dev/null; wait "$XVFB_PID" 2>/dev/null; } || true; rm -rf "$tmp"' EXIT
start_own_xvfb "$tmp" 1024x768 ||
  { echo "run.sh: Xvfb gave no display number: $(cat "$tmp/xvfb.log")" >&2; exit 1; }
export ZOLBARIX_WINE_DISPLAY=$DISPLAY
# What a test that builds (same-bytes.sh) may use.
export ZOLBARIX_TEST_JOBS=$jobs
# The prefix made, and wine's first start over, before programs start side by side.
timeout 300 bash "$(dirname "$0")/../../scripts/wine.sh" "$build/run/zolbarix.exe" --version >/dev/null
ctest --test-dir "$build" --output-on-failure -j "$jobs" --output-junit ctest.xml
