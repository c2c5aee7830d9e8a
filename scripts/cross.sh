#!/usr/bin/env bash
# One game on every machine: builds the game with other compilers and for ARM64 and checks that
# each plays every replay to the very same end (make test-cross):
#
#   scripts/cross.sh
#
# The players:
#   g++          the main build (ZOLBARIX_BUILD, default build/; made by make build)
#   clang        a release build with clang (build-clang/)
#   clang-asan   clang with AddressSanitizer and UndefinedBehaviorSanitizer (build-clang-asan/)
#   arm64        a cross build with aarch64-linux-gnu-g++ against Debian's ARM64 libraries, without
#                the window (build-arm64/), run under qemu-aarch64
# The replays: the golden ones (tests/replay/), an hour of scripted play recorded on x86-64 and
# the same hour recorded on ARM64 (tools/replays: goldenreplays --hour), and a game recorded in
# the window under Xvfb (the end-to-end case record of tests/e2e/cases/replay.sh). Every player
# verifies every replay (`--verify`: every checkpoint's frame, score, level, lives and picture
# hash) with the main build's archive, the hour recorded on ARM64 by the x86-64 players, and
# every player's end line must be the same as every other's. Each build must also pack the
# very same archive, and the hour recorded on ARM64 must be the same file, byte for byte, as the
# one recorded on x86-64, but for the platform its header names. The game's suites of the rules and of the replay file run on ARM64 too.
#
# Then, when scripts/web-node.sh exists, it runs too (the WebAssembly build under node; it finds
# the replays made here in $ZOLBARIX_CROSS_REPLAYS).
#
# Everything made here goes to build-cross/ (ZOLBARIX_CROSS_DIR): the replays, each run's output
# and the table of end lines and times (summary.txt). The exit status is 1 when anything differs
# or fails, 2 when a build fails.
#
# Environment: ZOLBARIX_BUILD, JOBS (parallel builds and runs, default: the processors),
# ZOLBARIX_CROSS_DIR.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
MAIN=${ZOLBARIX_BUILD:-$ROOT/build}
OUT=${ZOLBARIX_CROSS_DIR:-$ROOT/build-cross}
JOBS=${JOBS:-$(nproc)}
WAD=$MAIN/run/ZOLBA_PC.WAD
QEMU=(qemu-aarch64 -L /usr/aarch64-linux-gnu)
START=$SECONDS

say() { echo "test-cross: $*"; }
die() {
  say "$*" >&2
  exit 2
}
for tool in clang++ aarch64-linux-gnu-g++ qemu-aarch64 Xvfb xdotool; do
  command -v "$tool" >/dev/null || die "$tool is missing: scripts/setup.sh --cross installs it"
done
[[ -x $MAIN/run/zolbarix && -x $MAIN/tools/goldenreplays && -x $MAIN/tests/e2e/screenread && -f $WAD ]] ||
  die "the main build ($MAIN) lacks zolbarix, goldenreplays, screenread or the archive: run make build first"

rm -rf "$OUT"
mkdir -p "$OUT/logs" "$OUT/replays" "$OUT/runs"

# build NAME FOLDER TARGETS -- CMAKE-OPTIONS...: configures and builds the targets, timed.
build() {
  local name=$1 dir=$2 targets=() t0=$SECONDS
  shift 2
  while [[ $1 != -- ]]; do
    targets+=("$1")
    shift
  done
  shift
  say "building $name in ${dir#"$ROOT"/}"
  { cmake -S "$ROOT" -B "$dir" -DZOLBARIX_TESTS=OFF -DZOLBARIX_BENCH=OFF "$@" &&
    cmake --build "$dir" -j "$JOBS" --target "${targets[@]}"; } >"$OUT/logs/build-$name.log" 2>&1 ||
    { tail -n 40 "$OUT/logs/build-$name.log" >&2; die "the $name build failed (build-cross/logs/build-$name.log)"; }
  # Every source of it rounds each floating-point operation on its own.
  cmake -DCOMMANDS="$dir/compile_commands.json" -P "$ROOT/cmake/CheckFloatingPoint.cmake" \
    >"$OUT/logs/fp-$name.log" 2>&1 || { cat "$OUT/logs/fp-$name.log" >&2; die "the $name build may fuse or reorder"; }
  echo "$name build $((SECONDS - t0))" >>"$OUT/times"
}

build clang "$ROOT/build-clang" zolbarix wad -- -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
build clang-asan "$ROOT/build-clang-asan" zolbarix wad -- -DCMAKE_BUILD_TYPE=Debug -DZOLBARIX_SANITIZE=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
build arm64 "$ROOT/build-arm64" zolbarix goldenreplays wad game_tests -- -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/aarch64-linux-gnu.cmake" -DZOLBARIX_WINDOW=OFF -DZOLBARIX_TESTS=ON

failures=0
fail() {
  say "FAIL: $*" >&2
  failures=$((failures + 1))
}

# The archive comes out the same from every build (the ARM64 one packed under qemu).
for dir in build-clang build-clang-asan build-arm64; do
  cmp -s "$WAD" "$ROOT/$dir/run/ZOLBA_PC.WAD" || fail "$dir packed another ZOLBA_PC.WAD than $MAIN"
done

# Runs a command in the background, at most JOBS at once.
spawn() {
  while (($(jobs -rp | wc -l) >= JOBS)); do wait -n || true; done
  "$@" &
}

# record NAME COMMAND...: makes the replay replays/NAME.zxr with the command, timed; leaves
# logs/NAME.done behind when it ends, and logs/NAME.failed when it failed.
record() {
  local name=$1 t0=$SECONDS
  shift
  "$@" >"$OUT/logs/record-$name.log" 2>&1 || touch "$OUT/logs/$name.failed"
  echo "$name record $((SECONDS - t0))" >>"$OUT/times"
  touch "$OUT/logs/$name.done"
}
# Waits for a recording; true when it was made.
recorded() {
  until [[ -e $OUT/logs/$1.done ]]; do sleep 0.5; done
  if [[ -e $OUT/logs/$1.failed ]]; then
    fail "recording $1 failed: $(tail -n 5 "$OUT/logs/record-$1.log")"
    return 1
  fi
}

# verify PLAYER REPLAY: one verification in a fresh folder holding only the archive.
verify() {
  local player=$1 replay=$2 name work t0 rc=0
  name=$(basename "$replay" .zxr)
  work=$(mktemp -d)
  cp "$WAD" "$work/ZOLBA_PC.WAD"
  t0=$(date +%s.%N)
  case $player in
    g++) (cd "$work" && exec "$MAIN/run/zolbarix" --verify "$replay") ;;
    clang) (cd "$work" && exec "$ROOT/build-clang/run/zolbarix" --verify "$replay") ;;
    clang-asan) (cd "$work" && ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 \
      UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 exec "$ROOT/build-clang-asan/run/zolbarix" --verify "$replay") ;;
    arm64) (cd "$work" && exec "${QEMU[@]}" "$ROOT/build-arm64/run/zolbarix" --verify "$replay") ;;
  esac >"$OUT/runs/$player.$name.out" 2>"$OUT/runs/$player.$name.err" || rc=$?
  echo "$rc $(awk -v a="$t0" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f", b - a }')" >"$OUT/runs/$player.$name.status"
  rm -rf "$work"
}
PLAYERS=(clang-asan arm64 clang g++)

# The suites of the rules (and of the replay file) on ARM64, a machine with a fused multiply-add:
# among them the heading table's pins and the test that a ball's step is rounded twice.
ARM64_SUITES='Heading*:*Balls*:*Bricks*:*Paddle*:*Capsule*:*Enemy*:*Progress*:*Frames*:*Replay*'
arm64_suites() {
  local t0=$SECONDS rc=0
  (cd "$OUT/logs" && exec "${QEMU[@]}" "$ROOT/build-arm64/tests/game_tests" --gtest_brief=1 \
    --gtest_filter="$ARM64_SUITES") >"$OUT/logs/arm64-suites.log" 2>&1 || rc=$?
  echo "$rc" >"$OUT/logs/arm64-suites.status"
  echo "arm64-suites run $((SECONDS - t0))" >>"$OUT/times"
}

# The slow runs start first: the hour recorded on x86-64 (which every player then verifies), the
# hour recorded on ARM64 and the game in the window; the golden replays fill the time between.
say "recording the hour on x86-64 and on ARM64 and a game in the window; verifying with ${PLAYERS[*]}"
spawn record hour-x86-64 "$MAIN/tools/goldenreplays" --hour "$WAD" "$OUT/replays/hour-x86-64.zxr"
spawn record hour-arm64 "${QEMU[@]}" "$ROOT/build-arm64/tools/goldenreplays" --hour "$WAD" "$OUT/replays/hour-arm64.zxr"
spawn record window env ZOLBARIX_E2E_RECORDING="$OUT/replays/window.zxr" bash "$ROOT/tests/e2e/cases/replay.sh" record \
  "$MAIN/run/zolbarix" "$WAD" "$MAIN/run/StartUp.Ini" "$MAIN/tests/e2e/screenread"
spawn arm64_suites
REPLAYS=()
if recorded hour-x86-64; then
  REPLAYS+=("$OUT/replays/hour-x86-64.zxr")
  for player in "${PLAYERS[@]}"; do spawn verify "$player" "$OUT/replays/hour-x86-64.zxr"; done
fi
for replay in "$ROOT"/tests/replay/*.zxr; do
  REPLAYS+=("$replay")
  for player in "${PLAYERS[@]}"; do spawn verify "$player" "$replay"; done
done
if recorded window; then
  REPLAYS+=("$OUT/replays/window.zxr")
  for player in "${PLAYERS[@]}"; do spawn verify "$player" "$OUT/replays/window.zxr"; done
fi
# A version 2 replay without the platform its header names (the last field of the header: the
# digest, a one-byte rules id, the program's version and the platform, each name a length byte and
# its bytes), on standard output.
without_platform() {
  local version platform
  version=$(od -An -tu1 -j18 -N1 "$1" | tr -d ' ')
  platform=$(od -An -tu1 -j$((19 + version)) -N1 "$1" | tr -d ' ')
  head -c $((19 + version)) "$1"
  tail -c +$((21 + version + platform)) "$1"
}
# The hour recorded on ARM64 must be the very file recorded on x86-64 (the platform it names
# aside); the x86-64 players verify it.
if recorded hour-arm64; then
  REPLAYS+=("$OUT/replays/hour-arm64.zxr")
  [[ -f $OUT/replays/hour-x86-64.zxr ]] &&
    ! cmp -s <(without_platform "$OUT/replays/hour-x86-64.zxr") <(without_platform "$OUT/replays/hour-arm64.zxr") &&
    fail "the hour recorded on ARM64 is not the same file as the one recorded on x86-64"
  for player in g++ clang; do spawn verify "$player" "$OUT/replays/hour-arm64.zxr"; done
fi
wait

read -r rc <"$OUT/logs/arm64-suites.status"
if ((rc == 0)); then
  say "ARM64: the rules' suites passed, $(grep -oE '^\[  PASSED  \] [0-9]+' "$OUT/logs/arm64-suites.log" | grep -oE '[0-9]+$') tests"
else
  fail "ARM64: the rules' suites failed (build-cross/logs/arm64-suites.log): $(grep -E '^\[  FAILED' "$OUT/logs/arm64-suites.log" | head -n 5)"
fi

# The table: one row per replay, every player's end line and time.
{
  printf '%-12s %-11s %7s  %s\n' replay player seconds "end line"
  for replay in "${REPLAYS[@]}"; do
    name=$(basename "$replay" .zxr)
    first=
    for player in g++ clang clang-asan arm64; do
      [[ -f $OUT/runs/$player.$name.status ]] || continue
      read -r rc secs <"$OUT/runs/$player.$name.status"
      end=$(tail -n 1 "$OUT/runs/$player.$name.out")
      printf '%-12s %-11s %7s  %s\n' "$name" "$player" "$secs" "$end"
      if ((rc != 0)); then
        fail "$player: $name: exit status $rc: $end $(head -c 2000 "$OUT/runs/$player.$name.err")"
      elif [[ -z $first ]]; then
        first=$end
      elif [[ $end != "$first" ]]; then
        fail "$player: $name ends '$end', g++ '$first'"
      fi
    done
  done
  echo
  for player in g++ clang clang-asan arm64; do
    awk -v p="$player" '{ t += $2 } END { printf "%-11s all replays %6.1f s of verifying\n", p, t }' "$OUT"/runs/"$player".*.status
  done
  sed 's/^\(.*\) \(build\|record\|run\) \([0-9]*\)$/\1 \2 \3 s/' "$OUT/times"
} >"$OUT/summary.txt"
cat "$OUT/summary.txt"

if [[ -f $ROOT/scripts/web-node.sh ]]; then
  say "the WebAssembly build under node (scripts/web-node.sh)"
  t0=$SECONDS
  ZOLBARIX_CROSS_REPLAYS=$OUT/replays bash "$ROOT/scripts/web-node.sh" || fail "scripts/web-node.sh failed"
  echo "web-node $((SECONDS - t0)) s" | tee -a "$OUT/summary.txt"
else
  say "scripts/web-node.sh is not there: the WebAssembly build is not checked"
fi

say "$((SECONDS - START)) s in all; $failures failure(s)"
((failures == 0))
