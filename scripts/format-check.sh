#!/usr/bin/env bash
# Checks that the C++ sources are formatted as .clang-format says: clang-format --dry-run -Werror
# on every file, several at a time. Lists each file clang-format would change and fails when
# there is one; changes nothing.
#
#   scripts/format-check.sh              every .cpp, .h and .c file of the tree
#   scripts/format-check.sh FILE...      only these
#   scripts/format-check.sh -v [FILE...] with clang-format's own account of each difference
#
# clang-format -i FILE formats a file in place.
set -euo pipefail
cd "$(dirname "$0")/.."

verbose=0
if [[ ${1:-} == -v ]]; then
  verbose=1
  shift
fi

command -v clang-format >/dev/null || { echo "format-check: clang-format is missing (scripts/setup.sh installs it)" >&2; exit 2; }

files=()
if (($# > 0)); then
  files=("$@")
elif git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files -- '*.cpp' '*.h' '*.c')
else
  # A tree without git (an unpacked source archive): the same folders.
  mapfile -t files < <(find src tests tools fuzz bench assets \( -name '*.cpp' -o -name '*.h' -o -name '*.c' \) -type f | sort)
fi
((${#files[@]} > 0)) || { echo "format-check: no files to check" >&2; exit 2; }

# One clang-format per file, as many at once as there are processors; each prints the name of a
# file it would change.
unformatted=$(printf '%s\0' "${files[@]}" |
  xargs -0 -n 1 -P "$(nproc)" sh -c 'clang-format --dry-run -Werror "$1" >/dev/null 2>&1 || echo "$1"' sh |
  sort)

if [[ -z $unformatted ]]; then
  echo "format-check: ${#files[@]} files, all formatted"
  exit 0
fi
count=$(wc -l <<<"$unformatted")
echo "format-check: $count of ${#files[@]} files are not formatted as .clang-format says:"
while IFS= read -r f; do
  echo "  $f"
  ((verbose)) && clang-format --dry-run "$f" 2>&1 | sed 's/^/    /'
done <<<"$unformatted"
echo "format-check: clang-format -i FILE formats one in place"
exit 1
