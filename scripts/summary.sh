#!/usr/bin/env bash
# The closing lines of make test: for each CTest run whether its build passed and its tests,
# suites and failures (from the JUnit file CTest wrote), then the fuzz build and targets, and at
# the very end one line that counts every test, build and fuzz target:
#
#   N passed, N failed
#
#   scripts/summary.sh RELEASE_BUILD ASAN_BUILD
#
# Reads RELEASE_BUILD/ctest.xml and ASAN_BUILD/ctest.xml, the marks RELEASE_BUILD/build-ok and
# ASAN_BUILD/build-ok that the Makefile leaves once a build passed, and RELEASE_BUILD/fuzz.txt
# (what scripts/fuzz.sh printed; its lines for each target were shown as it ran and are not
# repeated, only the failed targets are named). A missing one counts as failed. Always exits 0.
set -uo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
PASSED=0
FAILED=0

ctest_line() {  # label, build folder
  local label=$1 dir=$2 file=$2/ctest.xml counts
  if [[ ! -e $dir/build-ok ]]; then
    printf '%-26s the build failed, no tests ran\n' "$label"
    FAILED=$((FAILED + 1))
    return
  fi
  PASSED=$((PASSED + 1))
  if [[ ! -s $file ]]; then
    printf '%-26s built, but no tests ran (no %s)\n' "$label" "$file"
    FAILED=$((FAILED + 1))
    return
  fi
  # One test per <testcase>; its suite is the name without a case prefix ("Table/"), up to the
  # first '.' (GoogleTest, e2e.) or '_' (replay_, soak_).
  counts=$(awk -v label="$label" '
    /<testcase / {
      match($0, /name="[^"]*"/); name = substr($0, RSTART + 6, RLENGTH - 7)
      tests++
      s = name; sub(/^[A-Za-z]+\//, "", s); sub(/[._].*/, "", s); suites[s] = 1
      if ($0 ~ /status="fail"/) failed[++nf] = name
    }
    END {
      n = 0; for (s in suites) n++
      printf "%-26s built, %d tests in %d suites, %d failed\n", label, tests, n, nf
      for (i = 1; i <= nf; i++) printf "%-26s   failed: %s\n", "", failed[i]
      printf "counts %d %d\n", tests - nf, nf
    }' "$file")
  grep -v '^counts ' <<<"$counts"
  read -r _ p f < <(grep '^counts ' <<<"$counts")
  PASSED=$((PASSED + p))
  FAILED=$((FAILED + f))
}

fuzz_line() {  # the fuzz output
  local file=$1 ok bad targets
  targets=$(find "$ROOT/fuzz" -maxdepth 1 -name 'fuzz_*.cpp' | wc -l)
  if [[ ! -s $file ]] || ! grep -q '^fuzz: running ' "$file"; then
    printf '%-26s the build failed, none of the %d targets ran\n' "fuzz:" "$targets"
    FAILED=$((FAILED + 1 + targets))
    return
  fi
  PASSED=$((PASSED + 1))
  ok=$(grep -c '^fuzz: [a-z_0-9]*: ok, ' "$file")
  bad=$(grep -c '^fuzz: [a-z_0-9]*: FAILED' "$file")
  printf '%-26s built, %d targets, %d failed\n' "fuzz:" $((ok + bad)) "$bad"
  grep '^fuzz: [a-z_0-9]*: FAILED' "$file" | sed 's/^fuzz: \([a-z_0-9]*\): .*/                             failed: \1/'
  PASSED=$((PASSED + ok))
  FAILED=$((FAILED + bad))
}

echo "== make test =="
ctest_line "release ($1):" "$1"
ctest_line "ASan+UBSan ($2):" "$2"
fuzz_line "$1/fuzz.txt"
echo "$PASSED passed, $FAILED failed"
exit 0
