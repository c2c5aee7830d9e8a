#!/usr/bin/env bash
# The closing lines of make test: for each CTest run its tests, suites and failures (from the
# JUnit file CTest wrote), then the fuzz results.
#
#   scripts/summary.sh RELEASE_BUILD ASAN_BUILD
#
# Reads RELEASE_BUILD/ctest.xml, ASAN_BUILD/ctest.xml and RELEASE_BUILD/fuzz.txt (what
# scripts/fuzz.sh printed); a missing one is reported as not run. Always exits 0.
set -uo pipefail

ctest_line() {  # label, JUnit file
  local label=$1 file=$2
  if [[ ! -s $file ]]; then
    printf '%-26s not run (no %s)\n' "$label" "$file"
    return
  fi
  # One test per <testcase>; its suite is the name without a case prefix ("Table/"), up to the
  # first '.' (GoogleTest) or '_' (e2e_, replay_, soak_).
  awk -v label="$label" '
    /<testcase / {
      match($0, /name="[^"]*"/); name = substr($0, RSTART + 6, RLENGTH - 7)
      tests++
      s = name; sub(/^[A-Za-z]+\//, "", s); sub(/[._].*/, "", s); suites[s] = 1
      if ($0 ~ /status="fail"/) failed[++nf] = name
    }
    END {
      n = 0; for (s in suites) n++
      printf "%-26s %d tests in %d suites, %d failed\n", label, tests, n, nf
      for (i = 1; i <= nf; i++) printf "%-26s   failed: %s\n", "", failed[i]
    }' "$file"
}

echo "== make test =="
ctest_line "release ($1):" "$1/ctest.xml"
ctest_line "ASan+UBSan ($2):" "$2/ctest.xml"
if [[ -s $1/fuzz.txt ]] && grep -q '^fuzz: [a-z]*: ' "$1/fuzz.txt"; then
  grep '^fuzz: [a-z]*: \|^fuzz:   ' "$1/fuzz.txt"
else
  echo "fuzz:                      not run (no results in $1/fuzz.txt)"
fi
exit 0
